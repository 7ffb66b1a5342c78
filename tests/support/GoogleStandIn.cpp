/*
 * Plays Google's sign-in, token, user info and Classroom endpoints on a loopback HTTP server. A
 * client goes to authorize() for a code, trades it in token() for an access and a refresh token,
 * and then sends the access token to the API paths, where authorised() checks it. Codes, tokens,
 * counters and the list of secrets are shared between the handlers, so each step depends on what
 * an earlier one stored. The setters change how later requests are answered, and loadEnvironment()
 * points the application's settings at this server.
 */
#include "GoogleStandIn.h"

#include "XEnvironment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <QUuid>

// The client gets these values through loadEnvironment(), and authorize() and token() compare
// requests with the same constants.
const QString GoogleStandIn::ClientId = QStringLiteral("mirvale-test.apps.example");
const QString GoogleStandIn::ClientSecret = QStringLiteral("Xk3RtPq9ZmW2vLb7NcY4sHd8");
const QString GoogleStandIn::Scopes = QStringLiteral(
    "profile email https://www.googleapis.com/auth/userinfo.profile "
    "https://www.googleapis.com/auth/classroom.courses "
    "https://www.googleapis.com/auth/classroom.rosters.readonly");

namespace {

using Response = LoopbackHttpServer::Response;

// The error is a plain string, the form OAuth uses. authorised() builds its own body because API
// errors nest an object there.
Response errorAnswer(int status, const QString &error)
{
    return Response::json(QJsonObject{{QStringLiteral("error"), error}}, status);
}

// Leaves a missing name or photo out of the profile instead of sending it empty. For t2 in course
// c1 the profile is just {"id": "t2"}, so a client has to cope without either.
QJsonObject rosterEntry(const QString &courseId, const QString &userId, const QString &fullName,
                        const QString &photo)
{
    QJsonObject profile{{QStringLiteral("id"), userId}};
    if (!fullName.isEmpty())
        profile.insert(QStringLiteral("name"), QJsonObject{{QStringLiteral("fullName"), fullName}});
    if (!photo.isEmpty())
        profile.insert(QStringLiteral("photoUrl"), photo);
    return {{QStringLiteral("courseId"), courseId}, {QStringLiteral("userId"), userId},
            {QStringLiteral("profile"), profile}};
}

// The Id128 form is 32 hex digits without braces or dashes, so the text can go into a URL or
// header unescaped and is new on every call.
QString randomText(const char *prefix)
{
    return QString::fromLatin1(prefix) + QUuid::createUuid().toString(QUuid::Id128);
}

} // namespace

GoogleStandIn::GoogleStandIn(QObject *parent)
    : QObject(parent)
{
    m_server.setHandler(QStringLiteral("/o/oauth2/auth"), [this](const auto &r) { return authorize(r); });
    m_server.setHandler(QStringLiteral("/token"), [this](const auto &r) { return token(r); });
    // The signed-in user has id t1, the same as the first teacher in the roster of c1 below, so
    // the two can be matched.
    m_server.setHandler(QStringLiteral("/oauth2/v1/userinfo"), [this](const auto &r) {
        return authorised(r, QJsonObject{{QStringLiteral("id"), QStringLiteral("t1")},
                                         {QStringLiteral("email"), QStringLiteral("teacher@school.example")},
                                         {QStringLiteral("name"), QStringLiteral("Ada Teacher")}});
    });
    m_server.setHandler(QStringLiteral("/v1/courses"), [this](const auto &r) {
        return authorised(r, QJsonObject{{QStringLiteral("courses"), courses()}});
    });
    // The positions rely on the order in courses(): 0 is c1, with two teachers and two students,
    // and 1 is c2, with both lists empty.
    const QJsonArray all = courses();
    addCourse(all.at(0).toObject(),
              {rosterEntry("c1", "t1", "Ada Teacher", "https://photos.example/ada.png"),
               rosterEntry("c1", "t2", QString(), QString())},
              {rosterEntry("c1", "s1", "Ben Student", "https://photos.example/ben.png"),
               rosterEntry("c1", "s2", "Cleo Student", QString())});
    addCourse(all.at(1).toObject(), {}, {});
}

bool GoogleStandIn::listen()
{
    return m_server.listen();
}

LoopbackHttpServer &GoogleStandIn::server()
{
    return m_server;
}

QUrl GoogleStandIn::authorizeUrl() const
{
    return m_server.url(QStringLiteral("/o/oauth2/auth"));
}

QUrl GoogleStandIn::tokenUrl() const
{
    return m_server.url(QStringLiteral("/token"));
}

QUrl GoogleStandIn::apiUrl() const
{
    return m_server.url(QString());
}

// The secret is a parameter, so a caller can configure a wrong one; token() then answers 401 with
// invalid_client. Returns false if the file can't be opened, otherwise what loading it reports.
bool GoogleStandIn::loadEnvironment(const QString &folder, const QString &clientSecret) const
{
    // Both API settings come from this one base, and the Classroom one has a slash added at the
    // end.
    const QString base = apiUrl().toString(QUrl::StripTrailingSlash);
    const QList<QPair<QString, QString>> options{
        {QStringLiteral("google.oauth.client.id"), ClientId},
        {QStringLiteral("google.oauth.client.secret"), clientSecret},
        {QStringLiteral("google.oauth.authorize.url"), authorizeUrl().toString()},
        {QStringLiteral("google.oauth.token.url"), tokenUrl().toString()},
        {QStringLiteral("google.oauth.scopes"), Scopes},
        {QStringLiteral("google.api.url"), base},
        {QStringLiteral("google.classroom.url"), base + QLatin1Char('/')},
    };
    QString xml = QStringLiteral("<environment>\n");
    // The two-argument arg() replaces both markers in a single pass, so a percent sign inside a
    // value isn't taken for a marker. Escaping keeps characters such as & from breaking the XML.
    for (const auto &[key, value] : options)
        xml += QStringLiteral("<option key=\"%1\">%2</option>\n").arg(key, value.toHtmlEscaped());
    xml += QStringLiteral("</environment>\n");
    const QString path = QDir(folder).filePath(QStringLiteral("google.env"));
    QFile file(path);
    // Truncating lets a second call replace the settings written earlier in the same folder.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(xml.toUtf8());
    // Closing flushes the buffered text, so loadVars() reads the complete file.
    file.close();
    return XEnvironment::loadVars(path);
}

QJsonArray GoogleStandIn::courses()
{
    return {QJsonObject{{QStringLiteral("id"), QStringLiteral("c1")},
                        {QStringLiteral("name"), QStringLiteral("Error analysis")},
                        {QStringLiteral("section"), QStringLiteral("measurement error and error bars")}},
            QJsonObject{{QStringLiteral("id"), QStringLiteral("c2")},
                        {QStringLiteral("name"), QStringLiteral("Geometry")}}};
}

void GoogleStandIn::setRedirect(Redirect redirect)
{
    m_redirect = redirect;
}

// Changes only the expires_in reported in later answers. authorised() doesn't look at it and goes
// on accepting issued tokens.
void GoogleStandIn::setTokenLifetime(int seconds)
{
    m_tokenLifetime = seconds;
}

// While set, refresh() turns down even tokens it has issued; exchanging a code still works.
void GoogleStandIn::refuseRefreshes(bool refuse)
{
    m_refuseRefreshes = refuse;
}

QStringList GoogleStandIn::secretsSeen() const
{
    return m_secretsSeen;
}

// The newest token, whether it came from a code exchange or a refresh, and a null string before
// the first one.
QString GoogleStandIn::lastAccessToken() const
{
    return m_accessTokens.isEmpty() ? QString() : m_accessTokens.last();
}

// Counts successful code exchanges only; refused requests and refreshes don't change it.
int GoogleStandIn::tokenExchanges() const
{
    return m_tokenExchanges;
}

int GoogleStandIn::refreshes() const
{
    return m_refreshes;
}

// Adds the two roster paths of one course, for example /v1/courses/c1/teachers. The course list
// itself comes from courses() and isn't changed by this.
void GoogleStandIn::addCourse(const QJsonObject &course, const QJsonArray &teachers,
                              const QJsonArray &students)
{
    const QString base = QStringLiteral("/v1/courses/") + course.value(QStringLiteral("id")).toString();
    // Classroom leaves an empty list out of its answer.
    const QJsonObject teachersAnswer = teachers.isEmpty() ? QJsonObject()
                                       : QJsonObject{{QStringLiteral("teachers"), teachers}};
    const QJsonObject studentsAnswer = students.isEmpty() ? QJsonObject()
                                       : QJsonObject{{QStringLiteral("students"), students}};
    // The answers are captured by value because the locals are gone by the time a request arrives.
    m_server.setHandler(base + QStringLiteral("/teachers"),
                        [this, teachersAnswer](const auto &r) { return authorised(r, teachersAnswer); });
    m_server.setHandler(base + QStringLiteral("/students"),
                        [this, studentsAnswer](const auto &r) { return authorised(r, studentsAnswer); });
}

Response GoogleStandIn::authorize(const LoopbackHttpServer::Request &request)
{
    const QUrl redirect(request.queryValue(QStringLiteral("redirect_uri")));
    if (request.queryValue(QStringLiteral("client_id")) != ClientId
        || request.queryValue(QStringLiteral("response_type")) != QLatin1String("code")
        || request.queryValue(QStringLiteral("code_challenge_method")) != QLatin1String("S256")
        || request.queryValue(QStringLiteral("code_challenge")).isEmpty()
        || request.queryValue(QStringLiteral("state")).isEmpty() || redirect.scheme() != QLatin1String("http")
        || redirect.host() != QLatin1String("127.0.0.1"))
        return errorAnswer(400, QStringLiteral("invalid_request"));

    QUrl target(redirect);
    QUrlQuery query;
    // With ForeignState the client gets a state it never sent, but a working code is still issued
    // and stored, so it is up to the client to notice the mismatch.
    query.addQueryItem(QStringLiteral("state"), m_redirect == Redirect::ForeignState
                                                    ? randomText("state-")
                                                    : request.queryValue(QStringLiteral("state")));
    if (m_redirect == Redirect::Denied) {
        query.addQueryItem(QStringLiteral("error"), QStringLiteral("access_denied"));
    } else {
        const QString code = randomText("code-");
        m_secretsSeen << code;
        // token() later compares both values: the challenge with the hash of the verifier, and the
        // redirect address as text.
        m_grants.insert(code, {request.queryValue(QStringLiteral("code_challenge")), redirect.toString()});
        query.addQueryItem(QStringLiteral("code"), code);
    }
    // Replaces any query the redirect address already had; its host, port and path are kept.
    target.setQuery(query);
    Response response = Response::text(QByteArray(), 302, "text/plain");
    response.headers.append({"Location", target.toEncoded()});
    return response;
}

// Serves both grant types. The grant type is checked first, then the client, and only then the
// code or refresh token, which decides the error a request with several mistakes gets.
Response GoogleStandIn::token(const LoopbackHttpServer::Request &request)
{
    const QList<QPair<QString, QString>> form = LoopbackHttpServer::parseQuery(request.body);
    QHash<QString, QString> values;
    // If a field is repeated, the last value wins.
    for (const auto &pair : form)
        values.insert(pair.first, pair.second);
    const QString code = values.value(QStringLiteral("code"));
    const QString verifier = values.value(QStringLiteral("code_verifier"));
    // Recorded before any check, so the verifier of a refused request is listed as well.
    if (!verifier.isEmpty())
        m_secretsSeen << verifier;
    const QString grantType = values.value(QStringLiteral("grant_type"));
    if (request.method != "POST"
        || (grantType != QLatin1String("authorization_code") && grantType != QLatin1String("refresh_token")))
        return errorAnswer(400, QStringLiteral("unsupported_grant_type"));
    if (values.value(QStringLiteral("client_id")) != ClientId
        || values.value(QStringLiteral("client_secret")) != ClientSecret)
        return errorAnswer(401, QStringLiteral("invalid_client"));
    if (grantType == QLatin1String("refresh_token"))
        return refresh(values);
    if (!m_grants.contains(code))
        return errorAnswer(400, QStringLiteral("invalid_grant"));
    // Taking the grant out makes a code good for one try. A wrong verifier or redirect address
    // uses it up too, and a second attempt gets invalid_grant.
    const Grant grant = m_grants.take(code);
    // This is the S256 rule of PKCE: the SHA-256 of the verifier in URL-safe base64 without
    // padding, so the 32 hash bytes become 43 characters.
    const QByteArray challenge = QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                     .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    // The empty check is needed because empty text has a valid hash too, which a challenge could
    // match.
    if (verifier.isEmpty() || QString::fromLatin1(challenge) != grant.challenge
        || values.value(QStringLiteral("redirect_uri")) != grant.redirectUri)
        return errorAnswer(400, QStringLiteral("invalid_grant"));

    const QString accessToken = randomText("ya29.");
    const QString refreshToken = randomText("1//");
    m_accessTokens << accessToken;
    m_refreshTokens << refreshToken;
    m_secretsSeen << accessToken << refreshToken;
    ++m_tokenExchanges;
    return Response::json({{QStringLiteral("access_token"), accessToken},
                           {QStringLiteral("refresh_token"), refreshToken},
                           {QStringLiteral("expires_in"), m_tokenLifetime},
                           {QStringLiteral("token_type"), QStringLiteral("Bearer")}});
}

// Google answers a refresh with a new access token only; the refresh token stays.
Response GoogleStandIn::refresh(const QHash<QString, QString> &form)
{
    if (m_refuseRefreshes || !m_refreshTokens.contains(form.value(QStringLiteral("refresh_token"))))
        return errorAnswer(400, QStringLiteral("invalid_grant"));
    // The new token joins the list without removing the earlier ones, so these are still accepted,
    // and lastAccessToken() now returns this one.
    const QString accessToken = randomText("ya29.");
    m_accessTokens << accessToken;
    m_secretsSeen << accessToken;
    ++m_refreshes;
    return Response::json({{QStringLiteral("access_token"), accessToken},
                           {QStringLiteral("expires_in"), m_tokenLifetime},
                           {QStringLiteral("token_type"), QStringLiteral("Bearer")}});
}

Response GoogleStandIn::authorised(const LoopbackHttpServer::Request &request, const QJsonObject &answer) const
{
    const QByteArray header = request.headers.value("authorization");
    // The prefix with its space is 7 characters, so mid(7) leaves the bare token. A different
    // scheme or a token not issued here gets the 401 below.
    if (!header.startsWith("Bearer ") || !m_accessTokens.contains(QString::fromLatin1(header.mid(7))))
        return Response::json(
            {{QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), 401},
                                                   {QStringLiteral("status"), QStringLiteral("UNAUTHENTICATED")}}}},
            401);
    return Response::json(answer);
}
