#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringView>
#include <QUrl>

class QNetworkRequest;

// AWS Signature Version 4 (AWS4-HMAC-SHA256) in header form: the signature travels in the
// Authorization header, never in the URL (which clients log). Works for any method, path, query,
// header set and payload.
//
// The canonical host is built from the same QUrl the request is sent with: the host, and
// ":port" exactly when the URL names a port, which is the Host header Qt writes.
//
// The access key id comes from the identity service's reply and goes into the Authorization
// header together with the region and service: a key id with a control character, or a region
// or service with a control character, '/' or white space, would inject a header or break the
// credential scope. Such a signer signs nothing: it logs "[FAIL]" and sets no header.
class MvAwsSigner
{
public:
    using Header = QPair<QByteArray, QByteArray>;

    static constexpr const char *Algorithm = "AWS4-HMAC-SHA256";

    // What is signed: the method, the URL (path and query), the headers to sign (besides host
    // and X-Amz-Date, which the signer adds) and the payload.
    struct Request
    {
        QByteArray method;
        QUrl url;
        QList<Header> headers;
        QByteArray payload;
    };

    MvAwsSigner(const QString &region, const QString &service, const QString &accessKeyId,
                const QString &secretKey);

    // The signing instant as UTC, whatever the local time zone.
    static QDateTime signingTime(qint64 msSinceEpoch);
    static QString dateStamp(const QDateTime &utc);
    static QString timeStamp(const QDateTime &utc);
    static QString canonicalHost(const QUrl &url);
    QString credentialScope(const QDateTime &utc) const;

    QByteArray canonicalRequest(const Request &request, const QString &timeStamp) const;
    QByteArray canonicalRequestHash(const Request &request, const QString &timeStamp) const;
    QByteArray stringToSign(const Request &request, const QDateTime &utc) const;
    static QByteArray signingKey(const QString &secretKey, const QString &dateStamp,
                                 const QString &region, const QString &service);
    // Lower-case hexadecimal signature of the request at the instant.
    QByteArray signature(const Request &request, const QDateTime &utc) const;
    // The Authorization header's value; empty (with "[FAIL]") when the credentials or the
    // scope are unsafe in a header.
    QByteArray authorization(const Request &request, const QDateTime &utc) const;

    // Signs a request in place: sets X-Amz-Date and Authorization. signedRawHeaders names the
    // request's raw headers that are signed too; every other header stays unsigned. False, with
    // the request left as it was, when authorization() refuses.
    bool sign(QNetworkRequest &request, const QByteArray &method, const QByteArray &payload,
              qint64 signingMs, const QList<QByteArray> &signedRawHeaders = {}) const;

    // Whether the text holds no control character (C0 or DEL), which in a header value would
    // end the line or the header block.
    static bool isHeaderSafe(QStringView text);

private:
    // Why the credentials or the scope cannot go into a header; empty when they can.
    QString refusal() const;
    static bool isScopePartSafe(QStringView part);
    static QByteArray canonicalPath(const QUrl &url);
    static QByteArray canonicalQuery(const QUrl &url);
    static QByteArray canonicalHeaderValue(const QByteArray &value);
    QList<Header> headersToSign(const Request &request, const QString &timeStamp) const;
    static QByteArray signedHeaderNames(const QList<Header> &headers);

    QString m_region;
    QString m_service;
    QString m_accessKeyId;
    QString m_secretKey;
};
