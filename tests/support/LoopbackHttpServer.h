#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QUrl>

#include <functional>  // for the path handlers

class QTcpServer;
class QTcpSocket;

// A small HTTP/1.1 server on 127.0.0.1 for tests: it stands for the remote services the program
// talks to. It records every request that arrives and answers each from a queue of responses
// kept per path, else from the path's handler, else the path's default response (404 when
// there is none). Requests are read
// with Content-Length bodies; connections are kept alive as clients expect.
//
// With listenTls() it speaks HTTPS with the given certificate, so that tests can show that a
// client refuses a certificate it cannot verify.
class LoopbackHttpServer : public QObject
{
    Q_OBJECT

public:
    struct Request
    {
        QByteArray method;
        QByteArray target;  // as sent: path and raw query
        QString path;
        // Query pairs decoded as a server does for forms: "+" reads as a space.
        QList<QPair<QString, QString>> query;
        QHash<QByteArray, QByteArray> headers;  // names in lower case
        QByteArray body;

        QString queryValue(const QString &key) const;
        bool hasQueryKey(const QString &key) const;
        QJsonObject json() const;  // the body as a JSON object; empty when it is none
    };

    struct Response
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        QList<QPair<QByteArray, QByteArray>> headers;
        // Closes the connection instead of answering.
        bool drop = false;
        // Never answers (the client's own time limit ends the call).
        bool hang = false;
        // The Content-Length announced instead of the body's own (-1): a client then waits for
        // bytes that never come, which lets a test announce a huge body without sending it.
        qint64 declaredLength = -1;

        static Response json(const QJsonObject &object, int status = 200);
        static Response text(const QByteArray &body, int status = 200,
                             const QByteArray &contentType = "application/json");
        static Response dropped();
        static Response hanging();
    };

    // Computes the answer of one request (a stand-in with state of its own).
    using Handler = std::function<Response(const Request &request)>;

    // "a=1&b=x+y" as a server reads it: pairs in order, "+" as a space, then percent-decoded.
    static QList<QPair<QString, QString>> parseQuery(const QByteArray &query);

    explicit LoopbackHttpServer(QObject *parent = nullptr);
    ~LoopbackHttpServer() override;

    // Listens on 127.0.0.1 on a free port.
    bool listen();
    bool listenTls(const QSslCertificate &certificate, const QSslKey &key);
    quint16 port() const;
    // http(s)://127.0.0.1:<port><path>
    QUrl url(const QString &path = QStringLiteral("/")) const;

    void enqueue(const QString &path, const Response &response);
    // The answer when the path's queue is empty.
    void setDefaultResponse(const QString &path, const Response &response);
    // Answers the path's requests while its queue is empty; an empty handler removes it.
    void setHandler(const QString &path, Handler handler);

    QList<Request> requests() const;
    QList<Request> requests(const QString &path) const;
    void clearRequests();
    // Spins the event loop until at least count requests have arrived (any path), or ms pass.
    bool waitForRequests(int count, int ms = 5000);

Q_SIGNALS:
    void requestReceived(const LoopbackHttpServer::Request &request);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    bool takeRequest(QByteArray &buffer, Request &request) const;
    void answer(QTcpSocket *socket, const Request &request);
    Response nextResponse(const Request &request);

    QTcpServer *m_server = nullptr;
    bool m_tls = false;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QMap<QString, QList<Response>> m_queues;
    QMap<QString, Response> m_defaults;
    QMap<QString, Handler> m_handlers;
    QList<Request> m_requests;
};
