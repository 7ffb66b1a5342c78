/*
 * Turns a request and an instant into the Authorization header of Signature Version 4. sign()
 * fixes one UTC instant and calls authorization(), which refuses unsafe values first and then
 * joins the credential scope, the signed header names and the signature. The signature is an HMAC
 * over stringToSign(), which holds the hash of canonicalRequest(), under the key from
 * signingKey(). The service rebuilds the same text from what it receives, so the canonical helpers
 * have to agree with the sent request byte for byte.
 */
#include "MvAwsSigner.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QNetworkRequest>
#include <QTimeZone>

#include <algorithm>  // for std::sort and the character checks

namespace {

QByteArray sha256Hex(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

// Takes the key first, as the signing chain is written, while Qt's hash() takes the message first.
// The result is 32 raw bytes, which signingKey() uses as the next key.
QByteArray hmac(const QByteArray &key, const QByteArray &message)
{
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
}

}  // namespace

MvAwsSigner::MvAwsSigner(const QString &region, const QString &service,
                         const QString &accessKeyId, const QString &secretKey)
    : m_region(region)
    , m_service(service)
    , m_accessKeyId(accessKeyId)
    , m_secretKey(secretKey)
{
}

QDateTime MvAwsSigner::signingTime(qint64 msSinceEpoch)
{
    return QDateTime::fromMSecsSinceEpoch(msSinceEpoch, QTimeZone::utc());
}

QString MvAwsSigner::dateStamp(const QDateTime &utc)
{
    return utc.toUTC().toString(QStringLiteral("yyyyMMdd"));
}

QString MvAwsSigner::timeStamp(const QDateTime &utc)
{
    return utc.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

QString MvAwsSigner::canonicalHost(const QUrl &url)
{
    QString host = url.host(QUrl::FullyEncoded);
    if (url.port() != -1)
        host += QLatin1Char(':') + QString::number(url.port());
    return host;
}

QString MvAwsSigner::credentialScope(const QDateTime &utc) const
{
    return dateStamp(utc) + QLatin1Char('/') + m_region + QLatin1Char('/') + m_service
        + QStringLiteral("/aws4_request");
}

// An empty path is signed as "/". Otherwise the path is decoded and each segment encoded afresh,
// which leaves the slashes alone: "/a b/c" becomes "/a%20b/c". The empty segment before the
// leading slash brings that slash back on joining.
QByteArray MvAwsSigner::canonicalPath(const QUrl &url)
{
    const QString path = url.path(QUrl::FullyDecoded);
    if (path.isEmpty())
        return "/";
    QList<QByteArray> segments;
    for (const QString &segment : path.split(QLatin1Char('/')))
        segments.append(segment.toUtf8().toPercentEncoding());
    return segments.join('/');
}

QByteArray MvAwsSigner::canonicalQuery(const QUrl &url)
{
    const QByteArray query = url.query(QUrl::FullyEncoded).toLatin1();
    if (query.isEmpty())
        return {};
    QList<QPair<QByteArray, QByteArray>> parameters;
    for (const QByteArray &item : query.split('&')) {
        if (item.isEmpty())
            continue;
        const qsizetype equals = item.indexOf('=');
        const QByteArray name = equals < 0 ? item : item.left(equals);
        const QByteArray value = equals < 0 ? QByteArray() : item.mid(equals + 1);
        // '+' in a query means a space; AWS signs it as %20.
        auto encode = [](QByteArray text) {
            // The swap comes before the decoding, so a literal plus sent as "%2B" survives:
            // "a+b%2Bc" becomes "a%20b%2Bc".
            text.replace('+', ' ');
            return QByteArray::fromPercentEncoding(text).toPercentEncoding();
        };
        parameters.append({encode(name), encode(value)});
    }
    // Sorting follows the encoding, since the order is defined on the encoded bytes, by name and
    // then by value. "b=2&a=1&c" ends as "a=1&b=2&c=", where the name without "=" gets an empty
    // value.
    std::sort(parameters.begin(), parameters.end());
    QList<QByteArray> pairs;
    for (const auto &parameter : parameters)
        pairs.append(parameter.first + '=' + parameter.second);
    return pairs.join('&');
}

QByteArray MvAwsSigner::canonicalHeaderValue(const QByteArray &value)
{
    // Trimmed, inner runs of blanks as one.
    return value.simplified();
}

QList<MvAwsSigner::Header> MvAwsSigner::headersToSign(const Request &request,
                                                      const QString &timeStamp) const
{
    QList<Header> headers;
    headers.append({"host", canonicalHost(request.url).toUtf8()});
    headers.append({"x-amz-date", timeStamp.toLatin1()});
    for (const Header &header : request.headers) {
        const QByteArray name = header.first.toLower();
        // The signer's own host and date win; a caller's copy would otherwise be merged in by
        // comma and change the signed value.
        if (name == "host" || name == "x-amz-date")
            continue;
        headers.append({name, canonicalHeaderValue(header.second)});
    }
    // Stable, so values under the same name keep the caller's order: "X-A: 1" and "x-a: 2" merge
    // to "x-a:1,2".
    std::stable_sort(headers.begin(), headers.end(),
                     [](const Header &a, const Header &b) { return a.first < b.first; });
    // A name given more than once is signed once, its values joined by commas.
    QList<Header> merged;
    for (const Header &header : headers) {
        if (!merged.isEmpty() && merged.last().first == header.first)
            merged.last().second += ',' + header.second;
        else
            merged.append(header);
    }
    return merged;
}

QByteArray MvAwsSigner::signedHeaderNames(const QList<Header> &headers)
{
    QList<QByteArray> names;
    for (const Header &header : headers)
        names.append(header.first);
    return names.join(';');
}

QByteArray MvAwsSigner::canonicalRequest(const Request &request, const QString &timeStamp) const
{
    const QList<Header> headers = headersToSign(request, timeStamp);
    QByteArray canonicalHeaders;
    for (const Header &header : headers)
        canonicalHeaders += header.first + ':' + header.second + '\n';
    // canonicalHeaders already ends in a line break, so the extra one leaves the blank line the
    // format requires before the names. An empty payload still contributes its hash.
    return request.method + '\n' + canonicalPath(request.url) + '\n'
        + canonicalQuery(request.url) + '\n' + canonicalHeaders + '\n'
        + signedHeaderNames(headers) + '\n' + sha256Hex(request.payload);
}

QByteArray MvAwsSigner::canonicalRequestHash(const Request &request,
                                             const QString &timeStamp) const
{
    return sha256Hex(canonicalRequest(request, timeStamp));
}

QByteArray MvAwsSigner::stringToSign(const Request &request, const QDateTime &utc) const
{
    return QByteArray(Algorithm) + '\n' + timeStamp(utc).toLatin1() + '\n'
        + credentialScope(utc).toUtf8() + '\n' + canonicalRequestHash(request, timeStamp(utc));
}

// Narrows the secret step by step to one day, region and service, so a key made for one does not
// fit another. The steps pass raw bytes on; hex text in between would give a different key.
QByteArray MvAwsSigner::signingKey(const QString &secretKey, const QString &dateStamp,
                                   const QString &region, const QString &service)
{
    const QByteArray k1 = hmac("AWS4" + secretKey.toUtf8(), dateStamp.toUtf8());
    const QByteArray k2 = hmac(k1, region.toUtf8());
    const QByteArray k3 = hmac(k2, service.toUtf8());
    return hmac(k3, "aws4_request");
}

QByteArray MvAwsSigner::signature(const Request &request, const QDateTime &utc) const
{
    const QByteArray key = signingKey(m_secretKey, dateStamp(utc), m_region, m_service);
    return hmac(key, stringToSign(request, utc)).toHex();
}

bool MvAwsSigner::isHeaderSafe(QStringView text)
{
    return std::none_of(text.begin(), text.end(),
                        [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

bool MvAwsSigner::isScopePartSafe(QStringView part)
{
    // '/' separates the parts of the scope, so a region "a/b" would make five parts out of four.
    return isHeaderSafe(part)
        && std::none_of(part.begin(), part.end(),
                        [](QChar c) { return c == QLatin1Char('/') || c.isSpace(); });
}

// Reports the first problem found. The secret key is not checked, as it enters the HMAC and never
// the header text.
QString MvAwsSigner::refusal() const
{
    // Names only: the values are credentials or came with them.
    if (!isHeaderSafe(m_accessKeyId))
        return QStringLiteral("the access key id holds a control character");
    if (!isScopePartSafe(m_region))
        return QStringLiteral("the region holds a control character, '/' or white space");
    if (!isScopePartSafe(m_service))
        return QStringLiteral("the service holds a control character, '/' or white space");
    return {};
}

QByteArray MvAwsSigner::authorization(const Request &request, const QDateTime &utc) const
{
    const QString why = refusal();
    if (!why.isEmpty()) {
        qWarning().noquote() << "[FAIL] Request not signed:" << why;
        return {};
    }
    const QList<Header> headers = headersToSign(request, timeStamp(utc));
    // The four values go in with one arg() call, so a "%1" inside a value is not taken for a
    // placeholder.
    return QStringLiteral("%1 Credential=%2, SignedHeaders=%3, Signature=%4")
        .arg(QLatin1String(Algorithm), m_accessKeyId + QLatin1Char('/') + credentialScope(utc),
             QString::fromLatin1(signedHeaderNames(headers)),
             QString::fromLatin1(signature(request, utc)))
        .toUtf8();
}

bool MvAwsSigner::sign(QNetworkRequest &request, const QByteArray &method,
                       const QByteArray &payload, qint64 signingMs,
                       const QList<QByteArray> &signedRawHeaders) const
{
    // One instant serves both the signature and X-Amz-Date, which must carry the very time that
    // was signed.
    const QDateTime utc = signingTime(signingMs);
    Request signable{method, request.url(), {}, payload};
    // Header values are read here, so the caller sets them beforehand; changing one after signing
    // breaks the signature.
    for (const QByteArray &name : signedRawHeaders)
        signable.headers.append({name, request.rawHeader(name)});
    const QByteArray value = authorization(signable, utc);
    if (value.isEmpty())
        return false;
    request.setRawHeader("X-Amz-Date", timeStamp(utc).toLatin1());
    request.setRawHeader("Authorization", value);
    return true;
}
