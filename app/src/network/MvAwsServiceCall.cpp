/*
 * Turns an AWS operation into a ready HTTP call and turns the HTTP reply back into an outcome. On
 * the way out, the configuration and credentials are checked before the request is signed, so a
 * call that cannot succeed is refused locally. On the way back, transport failures are sorted out
 * first, then service errors in JSON or XML, and only then is a body parsed as a result. No state
 * is kept between calls; everything travels through the arguments and the returned outcome.
 */
#include "MvAwsServiceCall.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QTimeZone>
#include <QXmlStreamReader>

#include "MvAwsSigner.h"

namespace {

// The HTTP status stays 0, which tells a local refusal from an answer of the service.
MvAwsOutcome refuse(const QString &action, const char *code, const QString &why)
{
    qWarning().noquote() << "[FAIL] AWS call refused:" << action << why;
    return MvAwsOutcome::failure(QString::fromLatin1(code), why);
}

}  // namespace

MvAwsOutcome MvAwsServiceCall::prepare(const MvAwsClientConfiguration &configuration,
                                       const QString &service, const QString &action,
                                       const MvAwsCredentials *credentials,
                                       const QList<MvAwsHttp::Header> &headers,
                                       const QByteArray &body, MvAwsHttp::Call &call)
{
    const QUrl url = configuration.endpoint(service);
    if (!url.isValid() || url.isEmpty())
        return refuse(action, MvAwsOutcome::InvalidConfiguration,
                      QStringLiteral("invalid region \"%1\"").arg(configuration.region.left(40)));
    // Read once, so that the expiry check and the signature use the same instant.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // A null pointer asks for an unsigned call; a non-null one with an empty key is an error, not
    // a fallback to unsigned.
    if (credentials) {
        if (credentials->accessKeyId.isEmpty() || credentials->secretKey.isEmpty())
            return refuse(action, MvAwsOutcome::MissingCredentials,
                          QStringLiteral("no credentials"));
        if (credentials->isExpired(QDateTime::fromMSecsSinceEpoch(now, QTimeZone::utc())))
            return refuse(action, MvAwsOutcome::ExpiredCredentials,
                          QStringLiteral("the credentials expired"));
    }
    // The call is filled before signing, so after a later failure it holds an unsigned request and
    // must not be sent.
    call.action = action;
    call.method = "POST";
    call.url = url;
    call.headers = headers;
    call.body = body;
    call.configuration = configuration;
    if (!credentials)
        return MvAwsOutcome::success(0);

    // This request is never sent: it only carries the headers for the signer. Setting a header
    // name twice keeps the last value.
    QNetworkRequest request(url);
    QList<QByteArray> signedNames;
    for (const MvAwsHttp::Header &header : headers) {
        request.setRawHeader(header.first, header.second);
        signedNames.append(header.first);
    }
    // Without a session token the header is left out. When present it joins the signed names, so
    // it must be set before sign() runs.
    if (!credentials->sessionToken.isEmpty()) {
        // The token comes from the identity service's reply, as the key id does.
        if (!MvAwsSigner::isHeaderSafe(credentials->sessionToken))
            return refuse(action, MvAwsOutcome::InvalidCredentials,
                          QStringLiteral("the session token holds a control character"));
        request.setRawHeader("X-Amz-Security-Token", credentials->sessionToken.toUtf8());
        signedNames.append("X-Amz-Security-Token");
    }
    const QString region = configuration.region;
    MvAwsSigner signer(region, service, credentials->accessKeyId, credentials->secretKey);
    if (!signer.sign(request, call.method, body, now, signedNames)) {
        // The signer has logged why.
        return MvAwsOutcome::failure(QString::fromLatin1(MvAwsOutcome::InvalidCredentials),
                                     QStringLiteral("the credentials or the scope cannot be signed"));
    }
    // Take back everything the request holds now, including what signing added; the headers passed
    // in alone would go out without a signature.
    call.headers.clear();
    for (const QByteArray &name : request.rawHeaderList())
        call.headers.append({name, request.rawHeader(name)});
    // Status 0 because nothing has been sent yet.
    return MvAwsOutcome::success(0);
}

// For example, version "1.1", prefix "AWSCognitoIdentityService" and operation "GetId" give the
// type "application/x-amz-json-1.1" and the target "AWSCognitoIdentityService.GetId".
QList<MvAwsHttp::Header> MvAwsServiceCall::jsonHeaders(const QByteArray &version,
                                                      const QByteArray &targetPrefix,
                                                      const QByteArray &operation)
{
    return {{"Content-Type", "application/x-amz-json-" + version},
            {"X-Amz-Target", targetPrefix + '.' + operation}};
}

// Success here means only that an HTTP answer came: a 403 or 500 passes too, so the caller still
// has to check the status. Layer errors other than the two named ones are reported as
// MalformedReply.
MvAwsOutcome MvAwsServiceCall::transportOutcome(const MvAwsHttp::Reply &reply)
{
    if (!reply.layerError.isEmpty())
        return MvAwsOutcome::failure(reply.layerError == QLatin1String("WrongThread")
                                         ? QString::fromLatin1(MvAwsOutcome::WrongThread)
                                     : reply.layerError == QLatin1String("LayerStopped")
                                         ? QString::fromLatin1(MvAwsOutcome::LayerStopped)
                                         : QString::fromLatin1(MvAwsOutcome::MalformedReply),
                                     reply.errorString);
    if (!reply.hasHttpAnswer())
        return MvAwsOutcome::failure(QString::fromLatin1(MvAwsOutcome::NetworkError),
                                     reply.errorString);
    return MvAwsOutcome::success(reply.httpStatus);
}

MvAwsOutcome MvAwsServiceCall::jsonError(const MvAwsHttp::Reply &reply)
{
    // A body that is not a JSON object gives an empty object here, so the code ends up as, say,
    // "HTTP 502".
    const QJsonObject error = QJsonDocument::fromJson(reply.body).object();
    QString code = error.value(QStringLiteral("__type")).toString();
    // "com.amazonaws.cognito.identity#NotAuthorizedException" -> the part after '#'.
    code = code.mid(code.lastIndexOf(QLatin1Char('#')) + 1);
    QString message = error.value(QStringLiteral("message")).toString();
    // The key's spelling differs between replies, and JSON keys are case-sensitive.
    if (message.isEmpty())
        message = error.value(QStringLiteral("Message")).toString();
    if (code.isEmpty())
        code = QStringLiteral("HTTP %1").arg(reply.httpStatus);
    // The lengths are capped because the text comes from the reply and may end up in logs.
    return MvAwsOutcome::failure(code.left(200), message.left(1000), reply.httpStatus);
}

MvAwsOutcome MvAwsServiceCall::xmlError(const MvAwsHttp::Reply &reply)
{
    QXmlStreamReader xml(reply.body);
    QString code;
    QString message;
    // Code and Message count only once an Error element has opened; the enclosing ErrorResponse
    // does not match. The first non-empty value of each wins.
    bool inError = false;
    while (!xml.atEnd() && !xml.hasError()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("Error"))
            inError = true;
        else if (inError && xml.name() == QLatin1String("Code") && code.isEmpty())
            code = xml.readElementText();
        else if (inError && xml.name() == QLatin1String("Message") && message.isEmpty())
            message = xml.readElementText();
    }
    // Reached with an empty code when the body is empty, not XML or has no Error element; the
    // status then serves as the code.
    if (code.isEmpty())
        code = QStringLiteral("HTTP %1").arg(reply.httpStatus);
    return MvAwsOutcome::failure(code.left(200), message.left(1000), reply.httpStatus);
}

MvAwsOutcome MvAwsServiceCall::readJsonObject(const QString &action,
                                              const MvAwsHttp::Reply &reply, QJsonObject &object)
{
    // The order matters: without an HTTP answer there is no status or body to judge.
    MvAwsOutcome outcome = transportOutcome(reply);
    if (!outcome.ok)
        return outcome;
    if (reply.httpStatus != 200)
        return jsonError(reply);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply.body, &error);
    // Valid JSON with an array at the top is refused as well. The caller's object is written only
    // on success.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return malformed(action, QStringLiteral("no JSON object"), reply.httpStatus);
    object = document.object();
    return outcome;
}

MvAwsOutcome MvAwsServiceCall::malformed(const QString &action, const QString &what,
                                         int httpStatus)
{
    // Only the action and the reason are logged, not the body, since a reply can carry
    // credentials.
    qWarning().noquote() << "[FAIL] malformed AWS reply:" << action << what;
    return MvAwsOutcome::failure(QString::fromLatin1(MvAwsOutcome::MalformedReply), what,
                                 httpStatus);
}
