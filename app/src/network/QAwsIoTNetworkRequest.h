#pragma once

#include "QMqttNetworkRequest.h"

#include <QString>

// The WebSocket upgrade request to an AWS IoT endpoint, signed with Signature Version 4 for the
// service "iotdata" at the given instant: wss on port 443, path "/mqtt", the headers X-Amz-Date
// and Authorization, and X-Amz-Security-Token (unsigned) when a session token is given. Nothing
// of the credentials stays in the object beyond those headers. Credentials or a region that
// cannot be written into a header (see MvAwsSigner) give a request without any of those headers,
// with "[FAIL]" logged: isSigned() is false and the request must not be sent.
class QAwsIoTNetworkRequest : public QMqttNetworkRequest
{
public:
    static constexpr const char *Service = "iotdata";

    QAwsIoTNetworkRequest(const QString &region, const QString &endpoint,
                          const QString &accessKeyId, const QString &secretKey,
                          const QString &sessionToken, qint64 signingMs);
    virtual ~QAwsIoTNetworkRequest();

    bool isSigned() const { return m_signed; }

private:
    bool sign(const QString &region, const QString &endpoint, const QString &accessKeyId,
              const QString &secretKey, const QString &sessionToken, qint64 signingMs);

    bool m_signed = false;
};
