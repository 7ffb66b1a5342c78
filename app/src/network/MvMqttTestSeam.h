#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>

// What only test code may change about the IoT connection: the scheme and port of the broker
// (the product connects to wss on 443) and the certificate authorities the socket trusts (the
// product uses the system store). Nothing in the product calls the setters, and no option,
// setting or server reply reaches them.
class MvMqttTestSeam
{
public:
    MvMqttTestSeam() = delete;

    static void setTransport(const QString &scheme, int port);
    static void setCaCertificates(const QList<QSslCertificate> &certificates);
    // Back to wss, 443 and the system store.
    static void reset();

    static QString scheme();
    static int port();
    // Empty: the system store.
    static QList<QSslCertificate> caCertificates();
};
