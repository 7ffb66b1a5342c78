/*
 * Sends GET requests that carry the account's current access token, or holds them back while that
 * token is being renewed. get() hands out the id and either sends or queues; onRefreshFinished()
 * later empties the queue, sending what waited or answering it with an error.
 */
#include "O2Requestor.h"

#include "O2Google.h"

#include <QNetworkAccessManager>

#include <utility>  // for std::exchange

O2Requestor::O2Requestor(QNetworkAccessManager *network, O2Google *authenticator, QObject *parent)
    : QObject(parent)
    , m_network(network)
    , m_authenticator(authenticator)
{
    if (m_authenticator)
        connect(m_authenticator, &O2Google::refreshFinished, this, &O2Requestor::onRefreshFinished);
}

int O2Requestor::get(const QNetworkRequest &request, int timeoutMs)
{
    const Pending pending{++m_lastId, request, timeoutMs};
    if (m_authenticator && m_authenticator->needsRefresh()) {
        // Queued before refresh() is called, so the request is already in the list whenever
        // refreshFinished arrives.
        m_waitingForRefresh.append(pending);
        m_authenticator->refresh();
    } else {
        send(pending);
    }
    return pending.id;
}

void O2Requestor::send(const Pending &pending)
{
    QNetworkRequest authorised(pending.request);
    // Read at sending time, so a request that waited carries the renewed token. Without an
    // authenticator or token it goes out with no Authorization header.
    const QString token = m_authenticator ? m_authenticator->token() : QString();
    if (!token.isEmpty())
        authorised.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    authorised.setTransferTimeout(pending.timeoutMs);
    QNetworkReply *reply = m_network->get(authorised);
    const int id = pending.id;
    connect(reply, &QNetworkReply::finished, this, [this, reply, id] {
        reply->deleteLater();
        Q_EMIT finished(id, reply->error(), reply->readAll());
    });
}

void O2Requestor::onRefreshFinished(bool ok)
{
    // Emptied before the loop: a finished() slot may call get() and append to the member while the
    // loop runs.
    const QList<Pending> waiting = std::exchange(m_waitingForRefresh, {});
    for (const Pending &pending : waiting) {
        if (ok)
            send(pending);
        else
            Q_EMIT finished(pending.id, QNetworkReply::AuthenticationRequiredError, QByteArray());
    }
}
