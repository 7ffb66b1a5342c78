/*
 * Accepts loopback connections, gathers each socket's bytes in a buffer of its own and cuts
 * complete requests out of it. Each request is recorded and announced with requestReceived before
 * its answer is chosen, so a slot connected directly can still queue the response for that very
 * request. All of this runs from socket signals, so a test has to keep the event loop turning, for
 * instance with waitForRequests. Plain and TLS listening differ only in the server object;
 * everything after the accepted connection is shared.
 */
#include "LoopbackHttpServer.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

// Requests past this size are refused: the server is for tests, not for uploads.
constexpr qsizetype maxRequestSize = 16 * 1024 * 1024;

// Plus signs are replaced before percent-decoding, so an encoded plus survives: "a+b%2Bc" becomes
// "a b+c". The other order would turn both into spaces.
QString formDecode(QByteArray text)
{
    text.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text));
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

}  // namespace

// The first pair with the key wins when it is repeated. A missing key and a key without a value
// both give an empty string; hasQueryKey tells them apart.
QString LoopbackHttpServer::Request::queryValue(const QString &key) const
{
    for (const auto &[name, value] : query) {
        if (name == key)
            return value;
    }
    return {};
}

bool LoopbackHttpServer::Request::hasQueryKey(const QString &key) const
{
    for (const auto &pair : query) {
        if (pair.first == key)
            return true;
    }
    return false;
}

QJsonObject LoopbackHttpServer::Request::json() const
{
    return QJsonDocument::fromJson(body).object();
}

LoopbackHttpServer::Response LoopbackHttpServer::Response::json(const QJsonObject &object,
                                                                int status)
{
    Response response;
    response.status = status;
    response.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return response;
}

LoopbackHttpServer::Response LoopbackHttpServer::Response::text(const QByteArray &body,
                                                                int status,
                                                                const QByteArray &contentType)
{
    Response response;
    response.status = status;
    response.body = body;
    response.contentType = contentType;
    return response;
}

LoopbackHttpServer::Response LoopbackHttpServer::Response::dropped()
{
    Response response;
    response.drop = true;
    return response;
}

LoopbackHttpServer::Response LoopbackHttpServer::Response::hanging()
{
    Response response;
    response.hang = true;
    return response;
}

QList<QPair<QString, QString>> LoopbackHttpServer::parseQuery(const QByteArray &query)
{
    QList<QPair<QString, QString>> pairs;
    for (const QByteArray &pair : query.split('&')) {
        if (pair.isEmpty())
            continue;
        // Only the first equals sign splits, so "a=1&&b&c=x=y" gives a with "1", b with an empty
        // value and c with "x=y"; the empty piece is skipped.
        const qsizetype equals = pair.indexOf('=');
        pairs.append({formDecode(equals < 0 ? pair : pair.left(equals)),
                      equals < 0 ? QString() : formDecode(pair.mid(equals + 1))});
    }
    return pairs;
}

LoopbackHttpServer::LoopbackHttpServer(QObject *parent)
    : QObject(parent)
{
}

LoopbackHttpServer::~LoopbackHttpServer() = default;

bool LoopbackHttpServer::listen()
{
    m_server = new QTcpServer(this);
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this,
            &LoopbackHttpServer::onNewConnection);
    return m_server->listen(QHostAddress::LocalHost, 0);
}

bool LoopbackHttpServer::listenTls(const QSslCertificate &certificate, const QSslKey &key)
{
    auto *server = new QSslServer(this);
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(certificate);
    configuration.setPrivateKey(key);
    // The server asks the client for no certificate; this does not affect how the client checks
    // the server's.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    server->setSslConfiguration(configuration);
    m_server = server;
    m_tls = true;
    // This signal comes once the socket is in the pending queue, which for TLS is after the
    // handshake, so nextPendingConnection() finds it.
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this,
            &LoopbackHttpServer::onNewConnection);
    return m_server->listen(QHostAddress::LocalHost, 0);
}

quint16 LoopbackHttpServer::port() const
{
    return m_server ? m_server->serverPort() : 0;
}

QUrl LoopbackHttpServer::url(const QString &path) const
{
    QUrl url;
    url.setScheme(m_tls ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(port());
    url.setPath(path);
    return url;
}

void LoopbackHttpServer::enqueue(const QString &path, const Response &response)
{
    m_queues[path].append(response);
}

void LoopbackHttpServer::setDefaultResponse(const QString &path, const Response &response)
{
    m_defaults.insert(path, response);
}

void LoopbackHttpServer::setHandler(const QString &path, Handler handler)
{
    if (handler)
        m_handlers.insert(path, std::move(handler));
    else
        m_handlers.remove(path);
}

QList<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const
{
    return m_requests;
}

QList<LoopbackHttpServer::Request> LoopbackHttpServer::requests(const QString &path) const
{
    QList<Request> found;
    for (const Request &request : m_requests) {
        if (request.path == path)
            found.append(request);
    }
    return found;
}

// Also restarts the count that waitForRequests compares with, since that counts everything
// recorded and not just what arrives during the wait.
void LoopbackHttpServer::clearRequests()
{
    m_requests.clear();
}

bool LoopbackHttpServer::waitForRequests(int count, int ms)
{
    QDeadlineTimer deadline(ms);
    while (m_requests.size() < count && !deadline.hasExpired())
        QTest::qWait(10);
    return m_requests.size() >= count;
}

void LoopbackHttpServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // Buffers are keyed by socket address, which a later socket could reuse, so the entry has
        // to go with the connection. The deletion is deferred because the socket is still emitting
        // this signal.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
        // Bytes that arrived before readyRead was connected may bring no further signal, so they
        // are read here.
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void LoopbackHttpServer::onReadyRead(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    if (buffer.size() > maxRequestSize) {
        // Aborting emits disconnected, which removes this socket's entry from m_buffers. The
        // buffer reference is then invalid, hence the immediate return.
        socket->abort();
        return;
    }
    Request request;
    // One read may hold several requests, or one and a half; the loop answers the complete ones in
    // order and leaves the rest in the buffer for the next read.
    while (takeRequest(buffer, request)) {
        m_requests.append(request);
        Q_EMIT requestReceived(request);
        answer(socket, request);
        // A dropped response has aborted the socket inside answer(), and its buffer is gone, so
        // takeRequest must not run again.
        if (socket->state() != QAbstractSocket::ConnectedState)
            return;
    }
}

// Returns false and leaves the buffer and the request as they were until the headers and the
// announced body are complete. For "POST /a HTTP/1.1" with the single header "Content-Length: 5",
// the blank line is found at 35 and the body starts at 39: with 42 bytes there it waits, with 44
// it takes them all.
bool LoopbackHttpServer::takeRequest(QByteArray &buffer, Request &request) const
{
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return false;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    Request parsed;
    parsed.method = requestLine.value(0);
    parsed.target = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            parsed.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                  lines[i].mid(colon + 1).trimmed());
    }
    const qsizetype length = parsed.headers.value("content-length", "0").toLongLong();
    const qsizetype bodyStart = headerEnd + 4;
    if (buffer.size() - bodyStart < length)
        return false;
    parsed.body = buffer.mid(bodyStart, length);
    // Removes just this request, so that a following one starts at the front of the buffer.
    buffer.remove(0, bodyStart + length);

    // The target is split at the question mark before decoding, so an encoded "%3F" stays part of
    // the path.
    const qsizetype mark = parsed.target.indexOf('?');
    parsed.path = QString::fromUtf8(QByteArray::fromPercentEncoding(parsed.target.left(
        mark < 0 ? parsed.target.size() : mark)));
    if (mark >= 0)
        parsed.query = parseQuery(parsed.target.mid(mark + 1));
    request = parsed;
    return true;
}

LoopbackHttpServer::Response LoopbackHttpServer::nextResponse(const Request &request)
{
    const QString &path = request.path;
    QList<Response> &queue = m_queues[path];
    // Queued responses are used up one by one and come before the handler and the default, so a
    // test can insert a single failure into a path that otherwise works.
    if (!queue.isEmpty())
        return queue.takeFirst();
    if (const auto handler = m_handlers.constFind(path); handler != m_handlers.constEnd())
        return (*handler)(request);
    if (m_defaults.contains(path))
        return m_defaults.value(path);
    return Response::text("{\"error\":\"not found\"}", 404);
}

void LoopbackHttpServer::answer(QTcpSocket *socket, const Request &request)
{
    const Response response = nextResponse(request);
    // The connection stays open and the request remains recorded, so a test can still see that it
    // arrived.
    if (response.hang)
        return;
    if (response.drop) {
        socket->abort();
        return;
    }
    QByteArray text = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
                      + reasonPhrase(response.status) + "\r\n";
    text += "Content-Type: " + response.contentType + "\r\n";
    // Zero counts as an announced length too; only a negative value falls back to the size of the
    // body.
    text += "Content-Length: "
            + QByteArray::number(response.declaredLength >= 0 ? response.declaredLength
                                                               : qint64(response.body.size()))
            + "\r\n";
    for (const auto &[name, value] : response.headers)
        text += name + ": " + value + "\r\n";
    text += "Connection: keep-alive\r\n\r\n";
    text += response.body;
    socket->write(text);
}
