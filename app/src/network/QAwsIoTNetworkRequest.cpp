#include "QAwsIoTNetworkRequest.h"

#include "MvAwsSigner.h"
#include "MvMqttTestSeam.h"

#include <QUrl>

QAwsIoTNetworkRequest::QAwsIoTNetworkRequest(const QString &region, const QString &endpoint,
                                             const QString &accessKeyId,
                                             const QString &secretKey,
                                             const QString &sessionToken, qint64 signingMs)
{
    m_signed = sign(region, endpoint, accessKeyId, secretKey, sessionToken, signingMs);
}

QAwsIoTNetworkRequest::~QAwsIoTNetworkRequest() = default;

bool QAwsIoTNetworkRequest::sign(const QString &region, const QString &endpoint,
                                 const QString &accessKeyId, const QString &secretKey,
                                 const QString &sessionToken, qint64 signingMs)
{
    // The token comes from the identity service's reply, as the key id does.
    if (!MvAwsSigner::isHeaderSafe(sessionToken)) {
        qWarning("[FAIL] Request not signed: the session token holds a control character");
        return false;
    }
    QUrl url;
    url.setScheme(MvMqttTestSeam::scheme());
    url.setHost(endpoint, QUrl::DecodedMode);
    // Explicit, so the Host header the socket writes carries it as the signature does.
    url.setPort(MvMqttTestSeam::port());
    url.setPath(QStringLiteral("/mqtt"));
    setUrl(url);
    if (!MvAwsSigner(region, QLatin1String(Service), accessKeyId, secretKey)
             .sign(*this, "GET", QByteArray(), signingMs))
        return false;
    // Added after signing and not signed, as AWS IoT expects.
    if (!sessionToken.isEmpty())
        setRawHeader("X-Amz-Security-Token", sessionToken.toUtf8());
    return true;
}
