/*
 * Signs in to an OAuth 2 server through the browser and renews the access token. link() opens a
 * listener on the loopback address and starts Qt's authorization code flow; the browser's redirect
 * passes through onCallback(), and onGranted() hands the tokens to the store. The store's
 * tokensChanged signal in turn sets m_linked, which link(), needsRefresh() and onRefreshReply()
 * rely on. Attempts end through endFlow(), which drops the listener and the flow together. The
 * store, the client id and both addresses need to be set before link().
 */
#include "O2Google.h"

#include "O0TokenStore.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QOAuth2AuthorizationCodeFlow>
#include <QOAuthHttpServerReplyHandler>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrlQuery>
#include <QtDebug>

namespace {

// A token this close to its end is renewed before use, so that it does not run out on the way.
constexpr int RefreshMarginSecs = 60;

QByteArray base64Url(const QByteArray &bytes)
{
    // 32 bytes encode to 44 characters ending in one "="; without the padding 43 remain, all of
    // them usable in a URL.
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// RFC 7636: 32 random bytes give a 43-character verifier of the unreserved alphabet.
QByteArray makeCodeVerifier()
{
    QByteArray bytes(32, Qt::Uninitialized);
    // The buffer starts uninitialized and is filled in 4-byte words: 32 / 4 = 8 words cover it. A
    // length that is not a multiple of 4 would leave its last bytes unset.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()),
                                          bytes.size() / int(sizeof(quint32)));
    return base64Url(bytes);
}

QByteArray codeChallenge(const QByteArray &verifier)
{
    // The hash is taken over the verifier's text, not over the 32 random bytes behind it, because
    // the text is what the server receives and hashes to compare.
    return base64Url(QCryptographicHash::hash(verifier, QCryptographicHash::Sha256));
}

QString callbackValue(const QVariantMap &values, const QString &key)
{
    // A missing key yields an empty string, so callers test for absence with isEmpty().
    return QUrl::fromPercentEncoding(values.value(key).toByteArray());
}

} // namespace

O2Google::O2Google(QNetworkAccessManager *network, QObject *parent)
    : QObject(parent)
    , m_network(network)
{
    // The flow uses this same manager for its code exchange, which is how onNetworkReplyFinished()
    // gets to see that reply.
    connect(m_network, &QNetworkAccessManager::finished, this, &O2Google::onNetworkReplyFinished);
}

O2Google::~O2Google()
{
    endFlow();
}

void O2Google::setClientId(const QString &clientId)
{
    m_clientId = clientId;
}

void O2Google::setClientSecret(const QString &clientSecret)
{
    m_clientSecret = clientSecret;
}

void O2Google::setScope(const QString &scope)
{
    m_scope = scope;
}

void O2Google::setLocalPort(quint16 port)
{
    m_localPort = port;
}

void O2Google::setGrantFlow(int flow)
{
    m_grantFlow = flow;
}

void O2Google::setAuthorizeUrl(const QUrl &url)
{
    m_authorizeUrl = url;
}

void O2Google::setTokenUrl(const QUrl &url)
{
    // Keep this unchanged during a sign-in: onNetworkReplyFinished() recognises the code exchange
    // by comparing the reply's address with it.
    m_tokenUrl = url;
}

void O2Google::setStore(O0TokenStore *store)
{
    if (m_store)
        m_store->disconnect(this);
    m_store = store;
    if (!m_store)
        return;
    // Takes ownership: the store is destroyed along with this object.
    m_store->setParent(this);
    connect(m_store, &O0TokenStore::tokensChanged, this, [this] {
        // Only a change between having and lacking an access token is announced. A renewal
        // replaces one token with another, so it emits tokensChanged but not linkedChanged.
        const bool linked = !m_store->tokens().isEmpty();
        if (linked == m_linked)
            return;
        m_linked = linked;
        Q_EMIT linkedChanged();
    });
}

bool O2Google::linked() const
{
    return m_linked;
}

QString O2Google::token() const
{
    return m_store ? m_store->tokens().accessToken : QString();
}

quint16 O2Google::replyPort() const
{
    return m_replyServer && m_replyServer->isListening() ? m_replyServer->port() : 0;
}

bool O2Google::needsRefresh() const
{
    if (!m_store || !m_linked)
        return false;
    const O0TokenStore::Tokens tokens = m_store->tokens();
    // With an end at 12:00:00 and the margin of 60 seconds this turns true at 11:59:00. Tokens
    // without a refresh token or a known end never ask for renewal.
    return !tokens.refreshToken.isEmpty() && tokens.expiresAt.isValid()
           && tokens.expiresAt.addSecs(-RefreshMarginSecs) <= QDateTime::currentDateTimeUtc();
}

void O2Google::refresh()
{
    // One renewal runs at a time; a second caller is served by the refreshFinished of the first.
    if (m_refreshReply)
        return;
    const QString refreshToken = m_store ? m_store->tokens().refreshToken : QString();
    if (refreshToken.isEmpty() || !m_tokenUrl.isValid()) {
        // Reported on the next turn, like an answer, so that callers hold their request ids first.
        QMetaObject::invokeMethod(this, [this] { Q_EMIT refreshFinished(false); }, Qt::QueuedConnection);
        return;
    }
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("refresh_token"));
    // QUrlQuery leaves "+" as it is, and a form decoder reads that as a space. Encoding beforehand
    // sends "a+b" as "a%2Bb", so the value arrives intact.
    form.addQueryItem(QStringLiteral("refresh_token"), QString::fromLatin1(QUrl::toPercentEncoding(refreshToken)));
    form.addQueryItem(QStringLiteral("client_id"), QString::fromLatin1(QUrl::toPercentEncoding(m_clientId)));
    if (!m_clientSecret.isEmpty())
        form.addQueryItem(QStringLiteral("client_secret"),
                          QString::fromLatin1(QUrl::toPercentEncoding(m_clientSecret)));
    QNetworkRequest request(m_tokenUrl);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    m_refreshReply = m_network->post(request, form.toString(QUrl::FullyEncoded).toLatin1());
    QNetworkReply *reply = m_refreshReply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onRefreshReply(reply); });
}

void O2Google::onRefreshReply(QNetworkReply *reply)
{
    reply->deleteLater();
    // Cleared before any signal goes out, so that a refreshFinished handler can call refresh()
    // again without being turned away by its guard.
    m_refreshReply = nullptr;
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    const QString accessToken = answer.value(QStringLiteral("access_token")).toString();
    // m_linked is checked again because unlink() may have run while the request was under way;
    // saving then would bring the sign-in back.
    if (reply->error() != QNetworkReply::NoError || accessToken.isEmpty() || !m_store || !m_linked) {
        qWarning().noquote() << "[FAIL] Google sign-in: the access token could not be renewed";
        Q_EMIT refreshFinished(false);
        return;
    }
    O0TokenStore::Tokens tokens = m_store->tokens();
    tokens.accessToken = accessToken;
    // Google sends a new refresh token only now and then; the old one stays valid otherwise.
    const QString refreshToken = answer.value(QStringLiteral("refresh_token")).toString();
    if (!refreshToken.isEmpty())
        tokens.refreshToken = refreshToken;
    // A missing or non-numeric lifetime becomes -1 and leaves the end invalid, which switches off
    // needsRefresh(). A lifetime of 3600 received at 12:00:00 gives 13:00:00, so renewal is due
    // from 12:59:00.
    const int lifetime = answer.value(QStringLiteral("expires_in")).toInt(-1);
    tokens.expiresAt = lifetime > 0 ? QDateTime::currentDateTimeUtc().addSecs(lifetime) : QDateTime();
    m_store->save(tokens);
    Q_EMIT refreshFinished(true);
}

void O2Google::link()
{
    if (m_linked) {
        Q_EMIT linkingSucceeded();
        return;
    }
    // Drops an unfinished earlier attempt, which also frees a fixed port for the new listener.
    endFlow();
    if (m_grantFlow != GrantFlowAuthorizationCode) {
        fail(QStringLiteral("only the authorization code flow is supported"));
        return;
    }
    if (m_clientId.isEmpty() || !m_authorizeUrl.isValid() || !m_tokenUrl.isValid()) {
        fail(QStringLiteral("no client id or sign-in address is configured"));
        return;
    }
    // startReplyServer() has already logged the failure and emitted linkingFailed.
    if (!startReplyServer())
        return;
    startFlow();
}

void O2Google::unlink()
{
    endFlow();
    // Aborting finishes the reply with an error, so whoever waits for the renewal gets
    // refreshFinished(false) through onRefreshReply().
    if (m_refreshReply)
        m_refreshReply->abort();
    if (m_store)
        m_store->clear();
}

bool O2Google::startReplyServer()
{
    // Loopback only: the redirect carries the authorization code, which no other host may send
    // us or read.
    m_replyServer = new QOAuthHttpServerReplyHandler(QHostAddress(QHostAddress::LocalHost),
                                                     m_localPort, this);
    if (m_replyServer->isListening())
        return true;
    qWarning().noquote() << "[FAIL] Google sign-in: port" << m_localPort
                         << "of 127.0.0.1 is taken, the sign-in cannot receive its answer";
    endFlow();
    Q_EMIT linkingFailed();
    return false;
}

void O2Google::startFlow()
{
    m_replyServer->setCallbackText(QStringLiteral("Mirvale received the sign-in. You may close this page."));
    m_codeVerifier = makeCodeVerifier();

    m_flow = new QOAuth2AuthorizationCodeFlow(this);
    m_flow->setNetworkAccessManager(m_network);
    m_flow->setAuthorizationUrl(m_authorizeUrl);
    m_flow->setAccessTokenUrl(m_tokenUrl);
    m_flow->setClientIdentifier(m_clientId);
    if (!m_clientSecret.isEmpty())
        m_flow->setClientIdentifierSharedKey(m_clientSecret);
    m_flow->setScope(m_scope);
    m_flow->setReplyHandler(m_replyServer);

    // Qt 6.4 has no PKCE of its own: the challenge goes with the authorization request, the
    // verifier with the code exchange.
    const QByteArray verifier = m_codeVerifier;
    m_flow->setModifyParametersFunction(
        [verifier](QAbstractOAuth::Stage stage, QMultiMap<QString, QVariant> *parameters) {
            if (stage == QAbstractOAuth::Stage::RequestingAuthorization) {
                parameters->insert(QStringLiteral("code_challenge"), codeChallenge(verifier));
                parameters->insert(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
            } else if (stage == QAbstractOAuth::Stage::RequestingAccessToken) {
                parameters->insert(QStringLiteral("code_verifier"), verifier);
            }
        });

    connect(m_flow, &QAbstractOAuth2::authorizationCallbackReceived, this, &O2Google::onCallback);
    connect(m_flow, &QAbstractOAuth::authorizeWithBrowser, this, &O2Google::openBrowser);
    connect(m_flow, &QAbstractOAuth::granted, this, &O2Google::onGranted);
    // Last, because grant() asks for the browser through authorizeWithBrowser: the listener, the
    // parameters and the connections have to be in place by then.
    m_flow->grant();
}

// Refuses a redirect that is not the answer to our own request before any code is exchanged.
void O2Google::onCallback(const QVariantMap &values)
{
    if (!m_flow)
        return;
    // The answer's own texts are not logged: anything on this computer can send them.
    if (!callbackValue(values, QStringLiteral("error")).isEmpty()) {
        fail(QStringLiteral("the sign-in was refused or cancelled in the browser"));
        return;
    }
    // The state ties the redirect to this attempt; an answer to an earlier link() carries another
    // value and ends the sign-in here.
    if (callbackValue(values, QStringLiteral("state")) != m_flow->state()) {
        fail(QStringLiteral("an answer whose state is not ours was refused"));
        return;
    }
    if (callbackValue(values, QStringLiteral("code")).isEmpty())
        fail(QStringLiteral("the answer holds no authorization code"));
}

void O2Google::onGranted()
{
    if (!m_flow || !m_store)
        return;
    // Copied out before endFlow(), which lets go of the flow that holds them.
    O0TokenStore::Tokens tokens;
    tokens.accessToken = m_flow->token();
    tokens.refreshToken = m_flow->refreshToken();
    tokens.expiresAt = m_flow->expirationAt();
    endFlow();
    m_store->save(tokens);
    Q_EMIT closeBrowser();
    // save() has emitted tokensChanged by now and the handler from setStore() has updated
    // m_linked. It is still false if the access token came back empty, and the attempt then counts
    // as failed.
    if (m_linked)
        Q_EMIT linkingSucceeded();
    else
        fail(QStringLiteral("no access token was received"));
}

// Qt's flow reports a failed code exchange only as a warning: once the exchange's reply is
// handled, a flow that is still not granted has failed.
void O2Google::onNetworkReplyFinished(QNetworkReply *reply)
{
    if (m_flow && reply->operation() == QNetworkAccessManager::PostOperation
        && reply->request().url() == m_tokenUrl)
        QTimer::singleShot(0, this, &O2Google::checkTokenExchange);
}

void O2Google::checkTokenExchange()
{
    // After a success onGranted() has already ended the flow, so m_flow is null and nothing
    // happens.
    if (m_flow && m_flow->status() != QAbstractOAuth::Status::Granted)
        fail(QStringLiteral("the code exchange was refused"));
}

void O2Google::fail(const QString &why)
{
    qWarning().noquote() << "[FAIL] Google sign-in:" << why;
    // Cleaned up before the signal, so that a linkingFailed handler can start link() afresh.
    endFlow();
    Q_EMIT linkingFailed();
}

void O2Google::endFlow()
{
    // Can be called at any time, also with nothing running. close() releases the port at once,
    // while deletion is deferred because the call may come from within a signal of the listener or
    // the flow.
    if (m_replyServer) {
        m_replyServer->close();
        m_replyServer->deleteLater();
        m_replyServer = nullptr;
    }
    if (m_flow) {
        // Stops late signals of the abandoned flow from reaching a newer attempt before the
        // deferred deletion happens.
        m_flow->disconnect(this);
        m_flow->deleteLater();
        m_flow = nullptr;
    }
    m_codeVerifier.clear();
}
