#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>

class O2Google;
class QNetworkAccessManager;

// Authorised GET requests on behalf of a signed-in Google account: each request carries the
// account's access token as a bearer token and is answered by finished() with the id get()
// returned. A token that has run out is renewed first (requests wait for it; a failed renewal
// answers them with AuthenticationRequiredError). One requestor serves any number of requests
// over one network manager.
class O2Requestor : public QObject
{
    Q_OBJECT

public:
    O2Requestor(QNetworkAccessManager *network, O2Google *authenticator, QObject *parent = nullptr);

    // Sends the request; a reply that takes longer than timeoutMs ends with OperationCanceledError.
    // Returns the request's id (ids count up from 1).
    int get(const QNetworkRequest &request, int timeoutMs);

Q_SIGNALS:
    void finished(int id, QNetworkReply::NetworkError error, QByteArray data);

private:
    struct Pending
    {
        int id = 0;
        QNetworkRequest request;
        int timeoutMs = 0;
    };

    void send(const Pending &pending);
    void onRefreshFinished(bool ok);

    QNetworkAccessManager *m_network = nullptr;
    QPointer<O2Google> m_authenticator;
    int m_lastId = 0;
    QList<Pending> m_waitingForRefresh;
};
