#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// The test side's own Signature Version 4 code, written apart from the program's signer so that
// a fault in one is not mirrored in the other. It is checked against the published reference
// vectors and used by AwsStandIn to verify every signed request it receives.
class AwsStandInSigV4
{
public:
    using Header = QPair<QByteArray, QByteArray>;  // as received: any case, raw value

    // The parts of "AWS4-HMAC-SHA256 Credential=AKID/date/region/service/aws4_request,
    // SignedHeaders=a;b, Signature=hex".
    struct Authorization
    {
        bool valid = false;
        QString accessKeyId;
        QString date;
        QString region;
        QString service;
        QList<QByteArray> signedHeaders;  // lower case, as listed
        QByteArray signature;
    };

    static Authorization parseAuthorization(const QByteArray &value);

    // HMAC chain "AWS4"+secret -> date -> region -> service -> "aws4_request" (raw bytes).
    static QByteArray signingKey(const QString &secret, const QString &date, const QString &region,
                                 const QString &service);
    // method, target ("/path?query" as sent), the headers as received, the names to sign.
    static QByteArray canonicalRequest(const QByteArray &method, const QByteArray &target,
                                       const QList<Header> &headers,
                                       const QList<QByteArray> &signedHeaders,
                                       const QByteArray &payload);
    static QByteArray stringToSign(const QByteArray &amzDate, const QString &scope,
                                   const QByteArray &canonicalRequest);
    // Lower-case hex signature.
    static QByteArray signature(const QString &secret, const QByteArray &amzDate,
                                const QString &region, const QString &service,
                                const QByteArray &canonicalRequest);
};
