#include "O2Requestor.h"

#include "O2Google.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>

O2Requestor::O2Requestor(QNetworkAccessManager *network, O2Google *authenticator, QObject *parent)
    : QObject(parent)
    , m_network(network)
    , m_authenticator(authenticator)
{
}

int O2Requestor::get(const QNetworkRequest &request, int timeoutMs)
{
    const int id = ++m_lastId;
    QNetworkRequest authorised(request);
    const QString token = m_authenticator ? m_authenticator->token() : QString();
    if (!token.isEmpty())
        authorised.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    authorised.setTransferTimeout(timeoutMs);
    QNetworkReply *reply = m_network->get(authorised);
    connect(reply, &QNetworkReply::finished, this, [this, reply, id] {
        reply->deleteLater();
        Q_EMIT finished(id, reply->error(), reply->readAll());
    });
    return id;
}
