#pragma once

#include "MvAccessToken.h"
#include "XNetworkCall.h"

#include <QByteArray>
#include <QSharedPointer>
#include <QString>
#include <QUrl>

// One request to the room server. Just before it is sent it gets JSON content headers, the
// time ("Signature-Time", whole seconds since the epoch), the signature of that time
// ("Signature": HMAC-SHA256 keyed with the request-signing key, as lower-case hex) and the room
// client's access token ("mvl-access-token", empty before the server handed one out).
//
// The signature covers the time alone, not the method, path or body: that is the server's
// contract, so a captured request stays valid for the server's time window.
//
// The signing key is the environment option "mirvale.server.api.key", which the built-in
// options leave empty and an env file fills. Without it nothing is sent: the request fails at
// once with a "[FAIL]" log and the completion gets CodeInvalidRequest.
class MvServerCall : public XNetworkCall
{
    Q_OBJECT

public:
    static constexpr const char *SigningKeyOption = "mirvale.server.api.key";

    // A call with the given method ("POST", "GET"), or with the default method of XNetworkCall.
    static QSharedPointer<MvServerCall> create(const QUrl &url, const QString &method, QObject *parent);
    static QSharedPointer<MvServerCall> create(const QUrl &url, QObject *parent);

    // The process-wide token, sent by calls that were not given a token of their own.
    static void setAccessToken(const QString &token);
    static QString accessToken();
    static MvAccessToken::Ptr processAccessToken();

    // The token this call sends: a room client's own (so that one process can hold a host and a
    // member), or the process-wide one when null.
    void setAccessTokenHolder(const MvAccessToken::Ptr &token);

    // The request-signing key of the environment options; empty when not configured.
    static QByteArray signingKey();

protected:
    QNetworkReply *onNetworkRequest(QNetworkAccessManager *manager, QNetworkRequest *request) override;

private:
    MvServerCall(const QUrl &url, const QString &method, QObject *parent);
    explicit MvServerCall(const QUrl &url, QObject *parent);

    MvAccessToken::Ptr m_accessToken;
};
