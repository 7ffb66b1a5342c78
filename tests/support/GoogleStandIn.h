#pragma once

#include "LoopbackHttpServer.h"

#include <QHash>
#include <QJsonArray>
#include <QObject>
#include <QString>
#include <QStringList>

// Google's sign-in and Classroom on loopback for tests, on a LoopbackHttpServer:
// - "/o/oauth2/auth" (authorize) redirects at once to the request's loopback redirect_uri with a
//   fresh code and the request's state (or as setRedirect chooses);
// - "/token" exchanges a code once for tokens, after checking the client id, the client secret,
//   the redirect address and the PKCE verifier against the S256 challenge of the authorization,
//   and renews an access token for a refresh token it issued;
// - "/oauth2/v1/userinfo", "/v1/courses", "/v1/courses/<id>/teachers" and ".../students" answer
//   requests that carry an issued access token, else 401 with Google's error object.
// Every code and token it issued or received is listed, so that tests can look for them in logs,
// settings files and keyrings.
class GoogleStandIn : public QObject
{
    Q_OBJECT

public:
    static const QString ClientId;
    static const QString ClientSecret;
    // The scopes the program asks for: profile, user info, courses and rosters.
    static const QString Scopes;

    explicit GoogleStandIn(QObject *parent = nullptr);

    bool listen();
    LoopbackHttpServer &server();
    QUrl authorizeUrl() const;
    QUrl tokenUrl() const;
    QUrl apiUrl() const;  // user info and Classroom on the same host
    // Loads the options a deployment gives with --env, pointed at this stand-in (written to
    // "google.env" in folder), for the Google managers made afterwards. False when it could not.
    bool loadEnvironment(const QString &folder, const QString &clientSecret = ClientSecret) const;

    // The courses: "c1" named "Error analysis" (the word "error" in its texts) with two teachers
    // and two students, "c2" named "Geometry" with neither.
    static QJsonArray courses();

    enum class Redirect {
        Code,          // a code with the request's state
        ForeignState,  // a code with a state the program did not send
        Denied,        // "error=access_denied", as when the user declines
    };
    void setRedirect(Redirect redirect);
    // The lifetime the token answers give (3599 s unless set).
    void setTokenLifetime(int seconds);
    // Refuses every refresh with "invalid_grant", as for a revoked sign-in.
    void refuseRefreshes(bool refuse);

    // Codes, verifiers and tokens issued or received so far.
    QStringList secretsSeen() const;
    QString lastAccessToken() const;
    int tokenExchanges() const;  // the successful ones
    int refreshes() const;       // the successful ones

private:
    struct Grant
    {
        QString challenge;
        QString redirectUri;
    };

    LoopbackHttpServer::Response authorize(const LoopbackHttpServer::Request &request);
    LoopbackHttpServer::Response token(const LoopbackHttpServer::Request &request);
    LoopbackHttpServer::Response refresh(const QHash<QString, QString> &form);
    LoopbackHttpServer::Response authorised(const LoopbackHttpServer::Request &request,
                                            const QJsonObject &answer) const;
    void addCourse(const QJsonObject &course, const QJsonArray &teachers, const QJsonArray &students);

    LoopbackHttpServer m_server;
    QHash<QString, Grant> m_grants;  // by code, until exchanged
    QStringList m_accessTokens;
    QStringList m_refreshTokens;
    QStringList m_secretsSeen;
    Redirect m_redirect = Redirect::Code;
    int m_tokenLifetime = 3599;
    bool m_refuseRefreshes = false;
    int m_tokenExchanges = 0;
    int m_refreshes = 0;
    int m_issued = 0;
};
