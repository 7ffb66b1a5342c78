#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>

class O0TokenStore;
class QNetworkAccessManager;
class QNetworkReply;
class QOAuth2AuthorizationCodeFlow;
class QOAuthHttpServerReplyHandler;

// Google's OAuth 2.0 sign-in for an installed program: the authorization code flow with PKCE
// (S256) in the user's own browser, the redirect taken by a reply server on 127.0.0.1 only, the
// reply's state checked, and the code exchanged for tokens that go to the token store. Built on
// Qt's QOAuth2AuthorizationCodeFlow; a fresh flow (new state, new verifier) per link().
class O2Google : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool linked READ linked NOTIFY linkedChanged)

public:
    enum GrantFlow { GrantFlowAuthorizationCode = 0, GrantFlowImplicit = 1 };
    Q_ENUM(GrantFlow)

    // The network manager is the owner's and serves the token exchange.
    explicit O2Google(QNetworkAccessManager *network, QObject *parent = nullptr);
    ~O2Google() override;

    void setClientId(const QString &clientId);
    void setClientSecret(const QString &clientSecret);
    void setScope(const QString &scope);
    // Port of the reply server on 127.0.0.1; 0 takes any free port.
    void setLocalPort(quint16 port);
    void setGrantFlow(int flow);
    void setAuthorizeUrl(const QUrl &url);
    void setTokenUrl(const QUrl &url);
    // Takes the store over as a child; the sign-in's tokens go there.
    void setStore(O0TokenStore *store);

    bool linked() const;
    QString token() const;
    // The port the reply server listens on while a sign-in waits for its redirect, else 0.
    quint16 replyPort() const;
    // Whether the access token has run out (or is about to) and a refresh token can renew it.
    bool needsRefresh() const;
    // Renews the access token with the refresh token; refreshFinished(ok) follows. Calls made
    // while a refresh runs join it.
    void refresh();

public Q_SLOTS:
    // Opens the sign-in page (openBrowser) and waits for the redirect; when already linked,
    // reports linkingSucceeded at once.
    void link();
    // Forgets the tokens (also the stored ones) and ends a sign-in in progress.
    void unlink();

Q_SIGNALS:
    void linkedChanged();
    void linkingFailed();
    void linkingSucceeded();
    void openBrowser(const QUrl &url);
    void closeBrowser();
    void refreshFinished(bool ok);

private:
    bool startReplyServer();
    void startFlow();
    void onCallback(const QVariantMap &values);
    void onGranted();
    void onNetworkReplyFinished(QNetworkReply *reply);
    void checkTokenExchange();
    void onRefreshReply(QNetworkReply *reply);
    void fail(const QString &why);
    void endFlow();

    QNetworkAccessManager *m_network = nullptr;
    O0TokenStore *m_store = nullptr;
    QString m_clientId;
    QString m_clientSecret;
    QString m_scope;
    quint16 m_localPort = 8888;
    int m_grantFlow = GrantFlowAuthorizationCode;
    QUrl m_authorizeUrl;
    QUrl m_tokenUrl;
    bool m_linked = false;

    QPointer<QOAuth2AuthorizationCodeFlow> m_flow;
    QPointer<QOAuthHttpServerReplyHandler> m_replyServer;
    QByteArray m_codeVerifier;
    QPointer<QNetworkReply> m_refreshReply;
};
