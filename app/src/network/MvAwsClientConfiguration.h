#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

// What every AWS client of the network layer is built with: the region, timeouts, the optional
// CA bundle and the optional proxy. Copied into each client; nothing in it is secret.
//
// The endpoint override sends every service's calls to one base URL (scheme, host and port). It
// exists for test code only: product code never sets it, and nothing read from options or server
// replies may reach it.
class MvAwsClientConfiguration
{
public:
    QString region;
    int requestTimeoutMs = 25000;
    int connectTimeoutMs = 30000;
    // A PEM bundle that replaces the default trust store when set.
    QString caFile;
    // Empty host: no proxy (the system's proxy variables are not consulted by the clients).
    QString proxyHost;
    int proxyPort = 0;

    void setEndpointOverride(const QUrl &baseUrl);
    QUrl endpointOverride() const;

    // "eu-west-1", "us-gov-west-1", "cn-north-1": two letters, dash-separated words, a number.
    static bool isValidRegion(const QString &region);
    // The service's regional https endpoint ("https://sqs.eu-west-1.amazonaws.com/"), or the
    // override. Invalid when the region is invalid and no override is set.
    QUrl endpoint(const QString &service) const;

    bool operator==(const MvAwsClientConfiguration &other) const;
    bool operator!=(const MvAwsClientConfiguration &other) const { return !(*this == other); }

private:
    QUrl m_endpointOverride;
};
