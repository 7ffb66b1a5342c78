/*
 * Makes two JSON calls and turns their replies into typed results. Both methods build a request
 * object and hand it to call(), which prepares the HTTP call, sends it and blocks until the reply
 * is read. A failed outcome is passed on as it is, while a successful reply that lacks a needed
 * field is replaced by a malformed outcome. The identity id that getId finds is what
 * getCredentialsForIdentity takes.
 */
#include "MvAwsCognitoClient.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>  // for std::isfinite

#include "MvAwsHttp.h"
#include "MvAwsServiceCall.h"

namespace {

const QString CognitoService = QStringLiteral("cognito-identity");

// Empty logins give an empty object, which the callers still send under "Logins".
QJsonObject loginsObject(const MvAwsCognitoClient::Logins &logins)
{
    QJsonObject object;
    for (auto it = logins.cbegin(); it != logins.cend(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

// Sends one JSON 1.1 call; on success the reply's object is in result.
MvAwsOutcome call(const MvAwsClientConfiguration &configuration, const QString &operation,
                  const QJsonObject &request, QJsonObject &result)
{
    const QString action = QStringLiteral("cognito-identity:") + operation;
    MvAwsHttp::Call httpCall;
    const MvAwsOutcome prepared = MvAwsServiceCall::prepare(
        configuration, CognitoService, action, nullptr,
        MvAwsServiceCall::jsonHeaders("1.1", "AWSCognitoIdentityService", operation.toLatin1()),
        QJsonDocument(request).toJson(QJsonDocument::Compact), httpCall);
    // A call that could not be prepared ends here, before anything is sent, and result stays
    // untouched.
    if (!prepared.ok)
        return prepared;
    return MvAwsServiceCall::readJsonObject(action, MvAwsHttp::send(httpCall), result);
}

}  // namespace

MvAwsCognitoClient::MvAwsCognitoClient(const MvAwsClientConfiguration &configuration)
    : m_configuration(configuration)
{
}

const MvAwsClientConfiguration &MvAwsCognitoClient::configuration() const
{
    return m_configuration;
}

MvAwsCognitoClient::GetIdResult MvAwsCognitoClient::getId(const QString &identityPoolId,
                                                          const Logins &logins) const
{
    GetIdResult result;
    QJsonObject reply;
    result.outcome = call(m_configuration, QStringLiteral("GetId"),
                          {{QStringLiteral("IdentityPoolId"), identityPoolId},
                           {QStringLiteral("Logins"), loginsObject(logins)}},
                          reply);
    if (!result.outcome.ok)
        return result;
    result.identityId = reply.value(QStringLiteral("IdentityId")).toString();
    // toString() gives an empty text for a missing field and for one that is not a string, so this
    // one test covers both. The HTTP status is read from the old outcome before the assignment
    // replaces it.
    if (result.identityId.isEmpty())
        result.outcome = MvAwsServiceCall::malformed(QStringLiteral("cognito-identity:GetId"),
                                                     QStringLiteral("no IdentityId"),
                                                     result.outcome.httpStatus);
    return result;
}

MvAwsCognitoClient::CredentialsResult
MvAwsCognitoClient::getCredentialsForIdentity(const QString &identityId,
                                              const Logins &logins) const
{
    const QString action = QStringLiteral("cognito-identity:GetCredentialsForIdentity");
    CredentialsResult result;
    QJsonObject reply;
    result.outcome = call(m_configuration, QStringLiteral("GetCredentialsForIdentity"),
                          {{QStringLiteral("IdentityId"), identityId},
                           {QStringLiteral("Logins"), loginsObject(logins)}},
                          reply);
    if (!result.outcome.ok)
        return result;
    result.identityId = reply.value(QStringLiteral("IdentityId")).toString();
    const QJsonObject credentials = reply.value(QStringLiteral("Credentials")).toObject();
    MvAwsCredentials &out = result.credentials;
    out.accessKeyId = credentials.value(QStringLiteral("AccessKeyId")).toString();
    out.secretKey = credentials.value(QStringLiteral("SecretKey")).toString();
    out.sessionToken = credentials.value(QStringLiteral("SessionToken")).toString();
    // Epoch seconds, possibly with a fraction.
    const QJsonValue expiration = credentials.value(QStringLiteral("Expiration"));
    // A missing or non-numeric value reads as -1 and fails the range check, which leaves the
    // expiry invalid. The upper bound keeps the product at 1e14 at most, well inside qint64. A
    // value of 1700000000.5 becomes 1700000000500 ms.
    const double seconds = expiration.toDouble(-1);
    if (expiration.isDouble() && std::isfinite(seconds) && seconds >= 0 && seconds < 1e11)
        out.expiration = QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000.0), Qt::UTC);
    // The session token is not required here, and an expiry in the past is accepted; isUsable() is
    // what compares it with the clock. On failure the credentials are cleared, so no half-filled
    // set goes out, but identityId keeps what the reply said.
    if (out.accessKeyId.isEmpty() || out.secretKey.isEmpty() || !out.expiration.isValid()) {
        result.credentials.clear();
        result.outcome = MvAwsServiceCall::malformed(action, QStringLiteral("incomplete Credentials"),
                                                     result.outcome.httpStatus);
    }
    return result;
}
