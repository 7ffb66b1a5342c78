#include "QAwsIoTNetworkRequest.h"

#include "MvAwsSigner.h"
#include "MvMqttTestSeam.h"

#include <QUrl>

QAwsIoTNetworkRequest::QAwsIoTNetworkRequest(const QString &region, const QString &endpoint,
                                             const QString &accessKeyId,
                                             const QString &secretKey,
                                             const QString &sessionToken, qint64 signingMs)
{
    sign(region, endpoint, accessKeyId, secretKey, sessionToken, signingMs);
}

QAwsIoTNetworkRequest::~QAwsIoTNetworkRequest() = default;

void QAwsIoTNetworkRequest::sign(const QString &region, const QString &endpoint,
                                 const QString &accessKeyId, const QString &secretKey,
                                 const QString &sessionToken, qint64 signingMs)
{
    QUrl url;
    url.setScheme(MvMqttTestSeam::scheme());
    url.setHost(endpoint, QUrl::DecodedMode);
    // Explicit, so the Host header the socket writes carries it as the signature does.
    url.setPort(MvMqttTestSeam::port());
    url.setPath(QStringLiteral("/mqtt"));
    setUrl(url);
    MvAwsSigner(region, QLatin1String(Service), accessKeyId, secretKey)
        .sign(*this, "GET", QByteArray(), signingMs);
    // Added after signing and not signed, as AWS IoT expects.
    if (!sessionToken.isEmpty())
        setRawHeader("X-Amz-Security-Token", sessionToken.toUtf8());
}
