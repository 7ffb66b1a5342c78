/*
 * Holds one process-wide set of connection values that the setters change and the getters read; a
 * value stays in force until it is set again or reset.
 */
#include "MvMqttTestSeam.h"

namespace {

struct Seam
{
    QString scheme = QStringLiteral("wss");
    int port = 443;
    QList<QSslCertificate> caCertificates;
};

Seam &seam()
{
    static Seam instance;
    return instance;
}

}  // namespace

void MvMqttTestSeam::setTransport(const QString &scheme, int port)
{
    seam().scheme = scheme;
    seam().port = port;
}

void MvMqttTestSeam::setCaCertificates(const QList<QSslCertificate> &certificates)
{
    seam().caCertificates = certificates;
}

void MvMqttTestSeam::reset()
{
    // A fresh Seam brings back the member defaults, so they are written down only once.
    seam() = Seam();
}

QString MvMqttTestSeam::scheme()
{
    return seam().scheme;
}

int MvMqttTestSeam::port()
{
    return seam().port;
}

QList<QSslCertificate> MvMqttTestSeam::caCertificates()
{
    return seam().caCertificates;
}
