/*
 * Recomputes the Signature Version 4 signature of a request, and splits an Authorization header
 * into the parts needed to check one. A checker first calls parseAuthorization(), passes the
 * header names it lists to canonicalRequest(), and gives that text to signature(). signature()
 * builds the scope, derives the key with signingKey() and signs the result of stringToSign(). The
 * functions keep no state between calls, so each result depends on the arguments alone.
 */
#include "AwsStandInSigV4.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>

#include <algorithm>  // for std::sort

namespace {

// Returns the raw 32 digest bytes, not hex, because signingKey() feeds each result back in as the
// next key.
QByteArray mac(const QByteArray &key, const QByteArray &data)
{
    QMessageAuthenticationCode code(QCryptographicHash::Sha256);
    code.setKey(key);
    code.addData(data);
    return code.result();
}

bool unreserved(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'
        || c == '_' || c == '.' || c == '~';
}

// Works byte by byte on UTF-8, so a two-byte character gives two escapes: C3 A9 becomes "%C3%A9".
// The hex digits must be upper case, or the canonical text hashes differently.
QByteArray uriEncode(const QByteArray &raw, bool keepSlash)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    for (char c : raw) {
        if (unreserved(c) || (keepSlash && c == '/')) {
            out.append(c);
        } else {
            // char may be signed; without the cast, C3 would be negative and index outside the hex
            // table.
            const auto byte = static_cast<unsigned char>(c);
            out.append('%');
            out.append(hex[byte >> 4]);
            out.append(hex[byte & 0xf]);
        }
    }
    return out;
}

QByteArray decodeComponent(QByteArray text)
{
    return QByteArray::fromPercentEncoding(text);
}

QByteArray trimAll(const QByteArray &value)
{
    // Leading and trailing blanks go, inner runs of blanks become one.
    QByteArray out;
    // Remembers a run of blanks until the next other byte arrives, so "a", three blanks and "b"
    // give "a b".
    bool blank = false;
    for (char c : value.trimmed()) {
        if (c == ' ' || c == '\t') {
            blank = true;
            continue;
        }
        if (blank)
            out.append(' ');
        blank = false;
        out.append(c);
    }
    return out;
}

}  // namespace

// An early return leaves valid false, though fields read before it may already be filled, so check
// valid before using the rest. The order of the three parts does not matter, and unknown keys are
// skipped.
AwsStandInSigV4::Authorization AwsStandInSigV4::parseAuthorization(const QByteArray &value)
{
    Authorization result;
    const QByteArray prefix = "AWS4-HMAC-SHA256 ";
    if (!value.startsWith(prefix))
        return result;
    for (QByteArray part : value.mid(prefix.size()).split(',')) {
        part = part.trimmed();
        const qsizetype equals = part.indexOf('=');
        if (equals < 0)
            return result;
        const QByteArray key = part.left(equals);
        const QByteArray item = part.mid(equals + 1);
        if (key == "Credential") {
            const QList<QByteArray> scope = item.split('/');
            if (scope.size() != 5 || scope[4] != "aws4_request")
                return result;
            result.accessKeyId = QString::fromUtf8(scope[0]);
            result.date = QString::fromUtf8(scope[1]);
            result.region = QString::fromUtf8(scope[2]);
            result.service = QString::fromUtf8(scope[3]);
        } else if (key == "SignedHeaders") {
            result.signedHeaders = item.split(';');
        } else if (key == "Signature") {
            result.signature = item;
        }
    }
    // 64 is the length of a SHA-256 digest in hex. Only the length is tested here, not the
    // characters.
    result.valid = !result.accessKeyId.isEmpty() && !result.signedHeaders.isEmpty()
        && result.signature.size() == 64;
    return result;
}

QByteArray AwsStandInSigV4::signingKey(const QString &secret, const QString &date,
                                       const QString &region, const QString &service)
{
    QByteArray key = QByteArray("AWS4").append(secret.toUtf8());
    for (const QString &step : {date, region, service, QStringLiteral("aws4_request")})
        key = mac(key, step.toUtf8());
    return key;
}

QByteArray AwsStandInSigV4::canonicalRequest(const QByteArray &method, const QByteArray &target,
                                             const QList<Header> &headers,
                                             const QList<QByteArray> &signedHeaders,
                                             const QByteArray &payload)
{
    const qsizetype question = target.indexOf('?');
    const QByteArray rawPath = question < 0 ? target : target.left(question);
    const QByteArray rawQuery = question < 0 ? QByteArray() : target.mid(question + 1);

    QByteArray path = uriEncode(decodeComponent(rawPath), true);
    // A target such as "?a=b" has nothing before the question mark and is signed with the path
    // "/".
    if (path.isEmpty())
        path = "/";

    QList<QPair<QByteArray, QByteArray>> pairs;
    for (const QByteArray &item : rawQuery.split('&')) {
        if (item.isEmpty())
            continue;
        const qsizetype equals = item.indexOf('=');
        QByteArray name = equals < 0 ? item : item.left(equals);
        QByteArray value = equals < 0 ? QByteArray() : item.mid(equals + 1);
        // The plus sign is replaced before decoding, so "a+b" becomes "a%20b" while an escaped
        // plus, "a%2Bb", stays "a%2Bb". Decoding before encoding also keeps "%20" from turning
        // into "%2520".
        pairs.append({uriEncode(decodeComponent(name.replace('+', ' ')), false),
                      uriEncode(decodeComponent(value.replace('+', ' ')), false)});
    }
    // Sorts the encoded pairs by name and then by value: "b=2&a=3&a=1" becomes "a=1&a=3&b=2". An
    // item without an equals sign still gets one, so "a" is written as "a=".
    std::sort(pairs.begin(), pairs.end());
    QByteArray query;
    for (const auto &pair : pairs) {
        if (!query.isEmpty())
            query.append('&');
        query.append(pair.first).append('=').append(pair.second);
    }

    QByteArray canonicalHeaders;
    // Follows the order of signedHeaders, and headers not listed there stay out. The listed names
    // must be lower case, as only the received name is lowered. Repeated headers are joined with
    // commas in the order received; a listed name that was not received gives "name:" with no
    // value.
    for (const QByteArray &name : signedHeaders) {
        QList<QByteArray> values;
        for (const Header &header : headers) {
            if (header.first.toLower() == name)
                values.append(trimAll(header.second));
        }
        canonicalHeaders.append(name).append(':').append(values.join(',')).append('\n');
    }
    // canonicalHeaders already ends in a line break, so the one added here makes the empty line
    // before the list of names.
    return method + '\n' + path + '\n' + query + '\n' + canonicalHeaders + '\n'
        + signedHeaders.join(';') + '\n'
        + QCryptographicHash::hash(payload, QCryptographicHash::Sha256).toHex();
}

QByteArray AwsStandInSigV4::stringToSign(const QByteArray &amzDate, const QString &scope,
                                         const QByteArray &canonicalRequest)
{
    return "AWS4-HMAC-SHA256\n" + amzDate + '\n' + scope.toUtf8() + '\n'
        + QCryptographicHash::hash(canonicalRequest, QCryptographicHash::Sha256).toHex();
}

QByteArray AwsStandInSigV4::signature(const QString &secret, const QByteArray &amzDate,
                                      const QString &region, const QString &service,
                                      const QByteArray &canonicalRequest)
{
    // The first eight characters of YYYYMMDDTHHMMSSZ are the day. Scope and key both take it from
    // here, so they cannot disagree.
    const QString date = QString::fromLatin1(amzDate.left(8));
    const QString scope = date + '/' + region + '/' + service + QStringLiteral("/aws4_request");
    return mac(signingKey(secret, date, region, service),
               stringToSign(amzDate, scope, canonicalRequest))
        .toHex();
}
