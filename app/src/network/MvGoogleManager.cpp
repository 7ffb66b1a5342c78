/*
 * Signs the user in through an O2Google client and reads profile, course and roster data,
 * answering with signals that carry JSON. initialize() must come first, since it makes the client,
 * its token store and the requestor. start() then opens the sign-in page in the system browser,
 * and a completed sign-in leads straight to getUserInfo(). Requests go out through send(), which
 * keeps the kind and id of the latest one, and onRequestFinished() uses these to pick the handler.
 * A roster takes two requests in a row: the teachers wait in m_teachers until the students arrive.
 */
#include "MvGoogleManager.h"

#include "MvSecretStore.h"
#include "O0TokenStore.h"
#include "O2Google.h"
#include "O2Requestor.h"
#include "XEnvironment.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QProcess>
#include <QUrlQuery>
#include <QtDebug>

namespace {

// Passed with each request by send(): 60000 ms is one minute.
constexpr int RequestTimeoutMs = 60000;

// Trimmed, so that blanks around a value in the environment do not end up in an address, an id or
// a scope.
QString option(const char *key)
{
    return XEnvironment::var(QString::fromLatin1(key)).toString().trimmed();
}

// An address option without its trailing "/", so that the fixed paths can follow it.
QUrl baseUrl(const char *key)
{
    QString text = option(key);
    // A value ending in "/api//" loses both slashes and ends in "/api".
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return QUrl(text);
}

// Appends to the path the base already has, where setPath() alone would replace it: a base path
// "/api" with "/v1/courses" gives "/api/v1/courses". The path must begin with "/".
QUrl withPath(const QUrl &base, const QString &path)
{
    QUrl url(base);
    url.setPath(base.path() + path);
    return url;
}

// Data that is not a JSON object gives an empty object, so callers meet missing members and not a
// parse failure.
QJsonObject parseObject(const QByteArray &data)
{
    return QJsonDocument::fromJson(data).object();
}

} // namespace

MvGoogleManager::MvGoogleManager(QObject *parent)
    : QObject(parent)
{
}

void MvGoogleManager::initialize()
{
    // A second call keeps the first client: a new one would drop the sign-in state and leave the
    // old objects connected.
    if (m_client)
        return;
    m_network = new QNetworkAccessManager(this);
    m_client = new O2Google(m_network, this);
    m_client->setClientId(option("google.oauth.client.id"));
    m_client->setLocalPort(m_localPort);
    m_client->setScope(option("google.oauth.scopes"));
    m_client->setGrantFlow(m_grantFlow);
    // The implicit flow uses no client secret, so one is read and set only for the other flows.
    if (m_grantFlow != O2Google::GrantFlowImplicit)
        m_client->setClientSecret(option("google.oauth.client.secret"));
    m_client->setAuthorizeUrl(QUrl(option("google.oauth.authorize.url")));
    m_client->setTokenUrl(QUrl(option("google.oauth.token.url")));
    m_apiUrl = baseUrl("google.api.url");
    m_classroomUrl = baseUrl("google.classroom.url");

    auto *store = new O0TokenStore(MvSecretStore::system());
    // Keeps the Google tokens in a group of their own within the store.
    store->setGroupKey(QStringLiteral("google"));
    m_client->setStore(store);

    // Shares the client because the requestor adds that client's access token to each request.
    m_requestor = new O2Requestor(m_network, m_client, this);
    connect(m_requestor, &O2Requestor::finished, this, &MvGoogleManager::onRequestFinished);

    // Failure and closing pass straight on as this object's own signals; success and the opening
    // of the page are handled here.
    connect(m_client, &O2Google::linkingFailed, this, &MvGoogleManager::linkingFailed);
    connect(m_client, &O2Google::linkingSucceeded, this, &MvGoogleManager::onLinkingSucceeded);
    connect(m_client, &O2Google::openBrowser, this, &MvGoogleManager::openInBrowser);
    connect(m_client, &O2Google::closeBrowser, this, &MvGoogleManager::aboutToCloseWebview);
}

bool MvGoogleManager::isLinked() const
{
    return m_client && m_client->linked();
}

void MvGoogleManager::setLocalPort(quint16 port)
{
    // Kept even without a client, so that a port chosen before initialize() is handed over there.
    m_localPort = port;
    if (m_client)
        m_client->setLocalPort(port);
}

quint16 MvGoogleManager::replyPort() const
{
    return m_client ? m_client->replyPort() : 0;
}

void MvGoogleManager::start()
{
    // Answers by signal as a failed sign-in does, so that a waiting view learns of it.
    if (!m_client) {
        qWarning().noquote() << "[FAIL] Google sign-in is not set up";
        Q_EMIT linkingFailed();
        return;
    }
    // link() on a client that is still linked would report success at once, without asking the
    // user for an account.
    m_client->unlink();
    m_client->link();
}

void MvGoogleManager::cancel()
{
    // Also forgets a sign-in that has already completed. No linkingFailed() comes from here, so
    // callers that report a failure emit it themselves.
    if (m_client)
        m_client->unlink();
}

void MvGoogleManager::onLinkingSucceeded()
{
    // O2 emits linkingSucceeded after unlink() too, which start() and cancel() call. Without this
    // check getUserInfo() would then find no link and report a failed sign-in.
    if (isLinked())
        getUserInfo();
}

// Google refuses sign-ins in embedded web views (and RFC 8252 asks installed programs for the
// system browser): the page opens there, and the window only says where to continue.
void MvGoogleManager::openInBrowser(const QUrl &url)
{
    // Emitted before the checks, so a receiver may hear of an address that is then refused;
    // linkingFailed() follows in that case.
    Q_EMIT aboutToOpenUrl(url);
    const QString scheme = url.scheme().toLower();
    // xdg-open starts whichever program is registered for a scheme, so anything but a web page
    // stops here.
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http")) {
        qWarning().noquote() << "[FAIL] Google sign-in: only http(s) pages open in the browser";
        cancel();
        Q_EMIT linkingFailed();
        return;
    }
    // The address is one encoded argument and passes through no shell. The result tells only
    // whether xdg-open started, not whether a browser showed the page.
    if (!QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)})) {
        qWarning().noquote() << "[FAIL] Google sign-in: the system browser could not be started";
        cancel();
        Q_EMIT linkingFailed();
    }
}

// True means the caller must return without sending: the reason is logged and linkingFailed() is
// already emitted.
bool MvGoogleManager::refuseNotLinked(const char *text)
{
    if (isLinked())
        return false;
    qWarning().noquote() << text;
    Q_EMIT linkingFailed();
    return true;
}

// Kind and id are replaced together, so only the latest request is remembered and a reply with
// another id is dropped.
void MvGoogleManager::send(Request request, const QUrl &url)
{
    m_lastRequest = request;
    m_lastRequestId = m_requestor->get(QNetworkRequest(url), RequestTimeoutMs);
}

QUrl MvGoogleManager::classroomUrl(const QString &path) const
{
    // An empty path addresses the course list itself, as getClassInfo() needs.
    return withPath(m_classroomUrl, QStringLiteral("/v1/courses") + path);
}

void MvGoogleManager::getUserInfo()
{
    if (refuseNotLinked("[Fail] Application is not linked!"))
        return;
    QUrl url = withPath(m_apiUrl, QStringLiteral("/oauth2/v1/userinfo"));
    url.setQuery(QStringLiteral("alt=json"));
    send(Request::UserInfo, url);
}

void MvGoogleManager::getClassInfo()
{
    if (refuseNotLinked("[Fail] Application is not linked!"))
        return;
    send(Request::ClassInfo, classroomUrl(QString()));
}

void MvGoogleManager::getTeachersList(const QString &courseId)
{
    if (refuseNotLinked("[Fail] Google is not linked!"))
        return;
    // Forgets the previous course's teachers. Otherwise, after a failed request, a direct
    // getStudentsList() call could report them beside another course's students.
    m_teachers = QJsonArray();
    const QString id = QString::fromLatin1(QUrl::toPercentEncoding(courseId));
    send(Request::Teachers, classroomUrl(QLatin1Char('/') + id + QStringLiteral("/teachers")));
}

// The result is reported together with whatever m_teachers holds, so a full roster starts with
// getTeachersList(), which leads here.
void MvGoogleManager::getStudentsList(const QString &courseId)
{
    if (refuseNotLinked("[Fail] Google service is not linked!"))
        return;
    const QString id = QString::fromLatin1(QUrl::toPercentEncoding(courseId));
    send(Request::Students, classroomUrl(QLatin1Char('/') + id + QStringLiteral("/students")));
}

void MvGoogleManager::onRequestFinished(int id, QNetworkReply::NetworkError error, const QByteArray &data)
{
    if (id != m_lastRequestId)
        return;
    switch (m_lastRequest) {
    case Request::UserInfo:
        onGetUserInfoFinished(id, error, data);
        break;
    case Request::ClassInfo:
        onGetClassInfoFinished(id, error, data);
        break;
    case Request::Teachers:
        onGetTeachersFinished(id, error, data);
        break;
    case Request::Students:
        onGetStudentsFinished(id, error, data);
        break;
    case Request::None:
        break;
    }
}

bool MvGoogleManager::checkErrors(int id, QNetworkReply::NetworkError error, const QByteArray &data)
{
    // Tested here again because this method is public and can be called without
    // onRequestFinished().
    if (id != m_lastRequestId)
        return false;
    if (error != QNetworkReply::NoError) {
        // valueToKey() gives null for a value the enum does not name, hence the substitute text.
        const char *name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
        qWarning().noquote() << "[Fail] Reply error:" << (name ? name : "UnknownError");
        return false;
    }
    // Only the API's own error member marks a failure: a course may well be named "Error ...".
    if (parseObject(data).contains(QStringLiteral("error"))) {
        qWarning().noquote() << "[Fail] Request failed";
        return false;
    }
    return true;
}

void MvGoogleManager::onGetUserInfoFinished(int id, QNetworkReply::NetworkError error, const QByteArray &data)
{
    // A failed check leaves only its log line; no signal tells the receiver.
    if (checkErrors(id, error, data))
        Q_EMIT getUserInfoSucceeded(parseObject(data));
}

void MvGoogleManager::onGetClassInfoFinished(int id, QNetworkReply::NetworkError error, const QByteArray &data)
{
    if (checkErrors(id, error, data))
        Q_EMIT getClassInfoSucceeded(parseObject(data));
}

void MvGoogleManager::onGetTeachersFinished(int id, QNetworkReply::NetworkError error, const QByteArray &data)
{
    if (!checkErrors(id, error, data))
        return;
    // A missing or non-array "teachers" member gives an empty array, which ends the chain below.
    m_teachers = parseObject(data).value(QStringLiteral("teachers")).toArray();
    // at() answers an empty array with an undefined value, which gives the empty course id.
    const QString courseId = m_teachers.at(0).toObject().value(QStringLiteral("courseId")).toString();
    // Without a course id the students cannot be requested, so a course with no teachers ends here
    // and no member list is emitted.
    if (courseId.isEmpty()) {
        qWarning().noquote() << "[Fail] cannot get course id from teacher";
        return;
    }
    // The id comes from the reply because getTeachersList() does not keep it.
    getStudentsList(courseId);
}

void MvGoogleManager::onGetStudentsFinished(int id, QNetworkReply::NetworkError error, const QByteArray &data)
{
    if (!checkErrors(id, error, data))
        return;
    // A course without students gives an empty array and still reports its teachers.
    const QJsonArray students = parseObject(data).value(QStringLiteral("students")).toArray();
    Q_EMIT getMemberListSucceeded(QJsonObject{{QStringLiteral("teachers"), toMemberList(m_teachers)},
                                              {QStringLiteral("students"), toMemberList(students)}});
}

// An entry with userId "7" and full name "A B" but no photo becomes id "7", name "A B", type "G"
// and an empty "profile_photo". A missing name gives an empty string, while a missing userId
// leaves "id" out, since an undefined value is not inserted.
QJsonArray MvGoogleManager::toMemberList(const QJsonArray &entries)
{
    QJsonArray members;
    for (const QJsonValue &entry : entries) {
        const QJsonObject object = entry.toObject();
        const QJsonObject profile = object.value(QStringLiteral("profile")).toObject();
        members.append(QJsonObject{
            {QStringLiteral("id"), object.value(QStringLiteral("userId"))},
            {QStringLiteral("name"),
             profile.value(QStringLiteral("name")).toObject().value(QStringLiteral("fullName")).toString()},
            {QStringLiteral("type"), QStringLiteral("G")},
            {QStringLiteral("profile_photo"), profile.value(QStringLiteral("photoUrl")).toString()},
        });
    }
    return members;
}
