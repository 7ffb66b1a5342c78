/*
 * Plays the Cognito Identity, SNS and SQS endpoints on one local HTTP or HTTPS port, with
 * credentials, topics, queues and log held in memory. onReadyRead() gathers bytes into a request,
 * handle() names its service and action and applies a fault or calls dispatch(), and send() writes
 * the answer. SNS and SQS calls must be signed with credentials that the Cognito part issued. A
 * published message goes to the topic's queues and can complete a waiting receive at once. The
 * work runs on this object's event loop, so a test must keep that loop turning.
 */
#include "AwsStandIn.h"

#include "AwsStandInSigV4.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QTimeZone>

namespace {

// 32 MiB, compared with the announced Content-Length before the body has been gathered; a larger
// request has its connection aborted.
constexpr qsizetype MaxRequestBytes = 32 * 1024 * 1024;
// The comparison is strictly less than: an id repeated after 299 seconds is a duplicate, after 300
// a new message.
constexpr int DedupWindowSeconds = 300;
// 900 seconds in either direction: a date 900 seconds off still passes, 901 is refused.
constexpr int MaxSkewSeconds = 15 * 60;

QString formDecode(QByteArray text)
{
    // Plus signs are turned into spaces before the percent codes are decoded. The other way round
    // an encoded plus would be lost: "a+b%2Bc" has to give "a b+c".
    text.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text));
}

// Splits each pair at its first "=", so "a=b=c" gives "b=c" for "a". A name without "=" gets an
// empty value, and of repeated names the last one wins.
QMap<QString, QString> parseForm(const QByteArray &body)
{
    QMap<QString, QString> fields;
    for (const QByteArray &pair : body.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype equals = pair.indexOf('=');
        fields.insert(formDecode(equals < 0 ? pair : pair.left(equals)),
                      equals < 0 ? QString() : formDecode(pair.mid(equals + 1)));
    }
    return fields;
}

QString xmlEscape(const QString &text)
{
    return text.toHtmlEscaped();
}

QString reasonPhrase(int status)
{
    switch (status) {
    case 200: return QStringLiteral("OK");
    case 400: return QStringLiteral("Bad Request");
    case 403: return QStringLiteral("Forbidden");
    case 404: return QStringLiteral("Not Found");
    case 500: return QStringLiteral("Internal Server Error");
    case 503: return QStringLiteral("Service Unavailable");
    default: return QStringLiteral("Status");
    }
}

// Adds one to a decimal number of any length.
QString incrementDecimal(QString number)
{
    // Works from the last digit, turning nines into zeros until one digit can be raised: "1299"
    // becomes "1300". When all were nines the loop runs out and a leading 1 is added: "999"
    // becomes "1000".
    for (qsizetype i = number.size() - 1; i >= 0; --i) {
        if (number[i] != QLatin1Char('9')) {
            number[i] = QChar(number[i].unicode() + 1);
            return number;
        }
        number[i] = QLatin1Char('0');
    }
    return QLatin1Char('1') + number;
}

}  // namespace

// Headers are kept twice. The list holds them in the order and spelling received, which the
// signature check passes on; the hash is keyed by lower-case name for lookups, where the last of
// repeated headers wins.
struct AwsStandIn::HttpRequest
{
    QByteArray method;
    QByteArray target;
    QList<QPair<QByteArray, QByteArray>> headers;
    QHash<QByteArray, QByteArray> lower;
    QByteArray body;
    // A reading of the monotonic clock, not a time of day, so it is of use only in comparison with
    // other readings of that clock.
    qint64 arrivedNs = 0;
};

// A default Answer is a 200 with an empty body. verifySignature() returns exactly that to say
// "accepted", so the default status must stay 200.
struct AwsStandIn::Answer
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QString errorCode;
    // Close the connection without sending a byte.
    bool drop = false;
    int delayMs = 0;  // on top of the response delay and the fault's
};

// There is no "in flight" flag: a message is hidden for as long as visibleAt lies in the future.
// Each delivery replaces the receipt handle, so an older handle no longer matches.
struct AwsStandIn::Message
{
    QString id;
    QString body;
    QString receiptHandle;
    QDateTime visibleAt;
};

struct AwsStandIn::Queue
{
    QString url;
    int visibilitySeconds = 30;
    QList<Message> messages;
};

// lastSequence stays empty until the first number is drawn. Entries in `dedup` are not removed
// when their window ends; a later publish with the same id overwrites them.
struct AwsStandIn::Topic
{
    QString arn;
    bool fifo = false;
    QString lastSequence;
    QStringList queues;
    struct Sent
    {
        QDateTime at;
        QString messageId;
        QString sequenceNumber;
    };
    QHash<QString, Sent> dedup;
};

// A receive that found no message and waits for one. m_parked owns the entry until wakeParked()
// answers or discards it, or the destructor runs. The QPointer turns null when the socket is
// deleted first.
struct AwsStandIn::Parked
{
    QPointer<QTcpSocket> socket;
    QString queueUrl;
    int max = 1;
    QDeadlineTimer deadline;
    LoggedRequest logged;
};

namespace {

AwsStandIn::Fault noFault()
{
    return {};
}

}  // namespace

AwsStandIn::AwsStandIn(QObject *parent)
    : QObject(parent)
{
}

// These three hold plain pointers. The server and the sockets are QObject children and are deleted
// by the base class afterwards.
AwsStandIn::~AwsStandIn()
{
    qDeleteAll(m_topics);
    qDeleteAll(m_queues);
    qDeleteAll(m_parked);
}

// Port 0 lets the system choose a free port, so several instances can run side by side. port() and
// url() give the chosen one once this has returned true.
bool AwsStandIn::listen()
{
    m_server = new QTcpServer(this);
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &AwsStandIn::onNewConnection);
    return m_server->listen(QHostAddress::LocalHost, 0);
}

// Needs a certificate and an RSA key in PEM form. Unusable files give false before any server
// exists, so port() then stays as it was.
bool AwsStandIn::listenTls(const QString &certificateFile, const QString &keyFile)
{
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(certificateFile);
    QFile keyData(keyFile);
    if (certificates.isEmpty() || !keyData.open(QIODevice::ReadOnly))
        return false;
    const QSslKey key(keyData.readAll(), QSsl::Rsa, QSsl::Pem);
    if (key.isNull())
        return false;
    auto *server = new QSslServer(this);
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(certificates.first());
    configuration.setPrivateKey(key);
    // The client is not asked for a certificate of its own.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    server->setSslConfiguration(configuration);
    m_server = server;
    m_tls = true;
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &AwsStandIn::onNewConnection);
    return m_server->listen(QHostAddress::LocalHost, 0);
}

QUrl AwsStandIn::url() const
{
    QUrl url;
    url.setScheme(m_tls ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(port());
    url.setPath(QStringLiteral("/"));
    return url;
}

quint16 AwsStandIn::port() const
{
    return m_server ? m_server->serverPort() : 0;
}

QString AwsStandIn::region() const
{
    return m_region;
}

void AwsStandIn::setRegion(const QString &region)
{
    m_region = region;
}

void AwsStandIn::setResponseDelayMs(int ms)
{
    m_responseDelayMs = ms;
}

int AwsStandIn::connectionsAccepted() const
{
    return m_connections;
}

int AwsStandIn::tlsHandshakes() const
{
    return m_handshakes;
}

// ---- Cognito Identity ----

void AwsStandIn::setIdentityPool(const QString &identityPoolId, const QString &loginsProvider,
                                 const QString &idToken)
{
    // All three must match what the client sends to cognito(). With an empty token no login is
    // accepted.
    m_poolId = identityPoolId;
    m_loginsProvider = loginsProvider;
    m_idToken = idToken;
}

void AwsStandIn::setCredentialsLifetime(int seconds)
{
    m_lifetimeSeconds = seconds;
}

void AwsStandIn::setCredentialsExpiration(const QDateTime &expiration)
{
    // A valid date takes the place of the lifetime for credentials issued from now on, so a past
    // date yields credentials that are expired from the start. An invalid date brings the lifetime
    // back.
    m_fixedExpiration = expiration;
}

// Makes a random set and stores it under its access key id, where verifySignature() later finds
// the secret to recompute a signature. Sets issued earlier stay known, so a client may go on using
// one until it expires.
AwsStandIn::IssuedCredentials AwsStandIn::issueCredentials()
{
    auto randomText = [](int length, const char *alphabet) {
        const int size = int(qstrlen(alphabet));
        QString text;
        for (int i = 0; i < length; ++i)
            text.append(QLatin1Char(alphabet[QRandomGenerator::global()->bounded(size)]));
        return text;
    };
    IssuedCredentials credentials;
    credentials.accessKeyId =
        QStringLiteral("ASIA") + randomText(16, "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567");
    credentials.secretKey = randomText(
        40, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/+");
    credentials.sessionToken = QStringLiteral("IQoJb3JpZ2lu") + randomText(
        120, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/+=");
    // Whole milliseconds, as the wire carries them.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    credentials.expiration = m_fixedExpiration.isValid()
        ? m_fixedExpiration.toUTC()
        : now.addSecs(m_lifetimeSeconds);
    credentials.expiration = QDateTime::fromMSecsSinceEpoch(
        credentials.expiration.toMSecsSinceEpoch(), QTimeZone::utc());
    m_credentials.insert(credentials.accessKeyId, credentials);
    return credentials;
}

void AwsStandIn::expireCredentials(const QString &accessKeyId)
{
    // Marks the id but keeps the credentials, so a request signed with them is answered with
    // ExpiredToken and not as an unknown token.
    m_expired.insert(accessKeyId);
}

QList<AwsStandIn::IssuedCredentials> AwsStandIn::issuedCredentials() const
{
    return m_credentials.values();
}

// ---- SNS ----

void AwsStandIn::createTopic(const QString &topicArn)
{
    // An existing topic is left alone, which keeps its subscriptions, sequence and duplicate ids.
    if (m_topics.contains(topicArn))
        return;
    auto *topic = new Topic;
    topic->arn = topicArn;
    topic->fifo = topicArn.endsWith(QLatin1String(".fifo"));
    m_topics.insert(topicArn, topic);
}

void AwsStandIn::setSequenceMode(SequenceMode mode)
{
    m_sequenceMode = mode;
}

void AwsStandIn::subscribe(const QString &topicArn, const QString &queueUrl)
{
    // Creates the topic when it is missing. The queue need not exist yet, but messages published
    // before it does are not kept for it. Subscribing the same queue twice delivers each message
    // twice.
    createTopic(topicArn);
    m_topics[topicArn]->queues.append(queueUrl);
}

QString AwsStandIn::nextSequenceNumber(Topic &topic)
{
    // The starting value is raised before its first use, so the first number handed out is
    // 18446744073709551617 in Above64Bits mode and 10000000000000000001 otherwise. The mode counts
    // only here: changing it later does not affect a topic that has already drawn a number.
    if (topic.lastSequence.isEmpty())
        topic.lastSequence = m_sequenceMode == SequenceMode::Above64Bits
            ? QStringLiteral("18446744073709551616")
            : QStringLiteral("10000000000000000000");
    topic.lastSequence = incrementDecimal(topic.lastSequence);
    return topic.lastSequence;
}

// ---- SQS ----

void AwsStandIn::createQueue(const QString &queueUrl, int visibilityTimeoutSeconds)
{
    // A reference to the map's own slot, null for a new URL, so assigning to it stores the queue.
    // Calling this again for an existing queue keeps its messages and changes the timeout.
    Queue *&queue = m_queues[queueUrl];
    if (!queue)
        queue = new Queue;
    queue->url = queueUrl;
    queue->visibilitySeconds = visibilityTimeoutSeconds;
}

// The message is visible from the start. Waiting receives are woken before this returns, so the
// message may already be on its way to a client when the caller gets the id. An unknown queue
// gives an empty string.
QString AwsStandIn::sendMessage(const QString &queueUrl, const QString &body)
{
    const QString id = newId();
    Queue *queue = m_queues.value(queueUrl);
    if (!queue)
        return {};
    queue->messages.append({id, body, QString(), QDateTime::currentDateTimeUtc()});
    wakeParked(queueUrl);
    return id;
}

void AwsStandIn::deliver(const QString &queueUrl, const QString &body)
{
    sendMessage(queueUrl, body);
}

int AwsStandIn::queueSize(const QString &queueUrl) const
{
    const Queue *queue = m_queues.value(queueUrl);
    return queue ? int(queue->messages.size()) : 0;
}

void AwsStandIn::failDeleteOf(const QString &messageId)
{
    // Stays in force: each attempt to delete this message fails from now on, unlike
    // failNextDeleteBatch(), which is used up by one batch.
    m_failingDeletes.insert(messageId);
}

void AwsStandIn::failNextDeleteBatch(const QString &queueUrl)
{
    m_failingDeleteBatches.insert(queueUrl);
}

bool AwsStandIn::takeDeleteBatchFailure(const QString &queueUrl)
{
    // remove() tells whether the queue was marked and clears the mark in the same step.
    return m_failingDeleteBatches.remove(queueUrl);
}

void AwsStandIn::delayNextReceive(const QString &queueUrl, int ms)
{
    m_receiveDelays.insert(queueUrl, ms);
}

int AwsStandIn::takeReceiveDelay(const QString &queueUrl, const QList<QJsonObject> &messages)
{
    // An empty reply leaves the delay in place for the first one that carries messages. take()
    // then removes it, and gives 0 when none was set.
    return messages.isEmpty() ? 0 : m_receiveDelays.take(queueUrl);
}

int AwsStandIn::waitingReceives() const
{
    return int(m_parked.size());
}

// ---- faults and log ----

void AwsStandIn::injectFault(const Fault &fault)
{
    m_faults.append(fault);
}

void AwsStandIn::clearFaults()
{
    m_faults.clear();
}

QList<AwsStandIn::LoggedRequest> AwsStandIn::requestLog() const
{
    return m_log;
}

QList<AwsStandIn::LoggedRequest> AwsStandIn::requestLog(const QString &action) const
{
    QList<LoggedRequest> found;
    for (const LoggedRequest &request : m_log) {
        if (request.action == action)
            found.append(request);
    }
    return found;
}

void AwsStandIn::clearRequestLog()
{
    m_log.clear();
}

QStringList AwsStandIn::secrets() const
{
    QStringList secrets;
    if (!m_idToken.isEmpty())
        secrets.append(m_idToken);
    for (const IssuedCredentials &credentials : m_credentials) {
        secrets.append(credentials.accessKeyId);
        secrets.append(credentials.secretKey);
        secrets.append(credentials.sessionToken);
    }
    return secrets;
}

// Counts what the log holds for the action, including requests from before the call, so clear the
// log first to wait for new ones. qWait() runs the event loop that serves the sockets; a plain
// sleep would block the server too. A receive enters the log when it is answered, not while it
// waits.
bool AwsStandIn::waitForRequests(const QString &action, int count, int ms)
{
    QDeadlineTimer deadline(ms);
    while (requestLog(action).size() < count && !deadline.hasExpired())
        QTest::qWait(5);
    return requestLog(action).size() >= count;
}

QString AwsStandIn::newId(const QString &prefix)
{
    ++m_idCounter;
    // The counter makes each seed differ within one object, the address and the random number
    // between objects and runs. The 32 hex digits of the hash are then cut into groups of 8, 4, 4,
    // 4 and 12.
    const QByteArray seed = QByteArray::number(m_idCounter) + QByteArray::number(quintptr(this))
        + QByteArray::number(QRandomGenerator::global()->generate64());
    const QByteArray hex = QCryptographicHash::hash(seed, QCryptographicHash::Md5).toHex();
    return prefix
        + QStringLiteral("%1-%2-%3-%4-%5")
              .arg(QString::fromLatin1(hex.mid(0, 8)), QString::fromLatin1(hex.mid(8, 4)),
                   QString::fromLatin1(hex.mid(12, 4)), QString::fromLatin1(hex.mid(16, 4)),
                   QString::fromLatin1(hex.mid(20, 12)));
}

// ---- HTTP ----

void AwsStandIn::onNewConnection()
{
    // One signal can stand for several connections, so the loop takes them until none is left.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        ++m_connections;
        if (m_tls)
            ++m_handshakes;  // a QSslServer hands sockets out once encrypted
        socket->setParent(this);
        // Answers go out at once, as a service's do (no waiting for the client's ACK).
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // Drops the state kept per socket. deleteLater() lets handlers that are still running
        // finish with the pointer; guards elsewhere turn null once it is deleted.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            m_arrivals.remove(socket);
            m_busy.remove(socket);
            socket->deleteLater();
        });
        // Bytes that came in before readyRead was connected raise no further signal of their own,
        // so they are read here.
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

// Takes at most one request from the buffer per call. It runs on new data, and again from send()
// when an answer is out and bytes are left over. An incomplete request simply stays in the buffer
// and is parsed anew when more arrives.
void AwsStandIn::onReadyRead(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    // A request starts with the first bytes read into an empty buffer.
    if (buffer.isEmpty())
        m_arrivals.insert(socket, QDeadlineTimer::current().deadlineNSecs());
    buffer.append(socket->readAll());
    // The bytes just read stay in the buffer, and send() returns to them after the current answer.
    if (m_busy.contains(socket))
        return;  // one request at a time per connection
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        // More than 64 KiB without the blank line that ends the headers closes the connection.
        if (buffer.size() > 64 * 1024)
            socket->abort();
        return;
    }
    HttpRequest request;
    // Split at the line feed alone; trimming each line removes the carriage return.
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    qsizetype contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.append({name, value});
        request.lower.insert(name.toLower(), value);
        if (name.toLower() == "content-length")
            contentLength = value.toLongLong();
    }
    if (contentLength < 0 || contentLength > MaxRequestBytes) {
        socket->abort();
        return;
    }
    // The 4 is the blank line's "\r\n\r\n". With the headers ending at byte 200 and a body of 50,
    // the request is complete at 254 bytes.
    if (buffer.size() < headerEnd + 4 + contentLength)
        return;
    request.body = buffer.mid(headerEnd + 4, contentLength);
    request.arrivedNs = m_arrivals.value(socket);
    buffer.remove(0, headerEnd + 4 + contentLength);
    // What is left belongs to the next request, whose first bytes were already here, so its
    // arrival is noted now; the check for an empty buffer above would miss it.
    if (!buffer.isEmpty())
        m_arrivals.insert(socket, QDeadlineTimer::current().deadlineNSecs());
    m_busy.insert(socket);
    // The last step on purpose: an answer that drops the connection aborts the socket at once, and
    // the disconnected handler then removes the entry `buffer` refers to.
    handle(socket, request);
}

namespace {

// The code goes out with a prefix for its service, as in "com.amazonaws.sqs#QueueDoesNotExist".
QByteArray jsonErrorBody(const QString &service, const QString &code, const QString &message)
{
    const QString prefix = service == QLatin1String("sqs")
        ? QStringLiteral("com.amazonaws.sqs#")
        : QStringLiteral("com.amazonaws.cognito.identity#");
    return QJsonDocument(QJsonObject{{QStringLiteral("__type"), prefix + code},
                                     {QStringLiteral("message"), message}})
        .toJson(QJsonDocument::Compact);
}

QByteArray xmlErrorBody(const QString &code, const QString &message, const QString &requestId)
{
    return QStringLiteral("<ErrorResponse xmlns=\"http://sns.amazonaws.com/doc/2010-03-31/\">"
                          "<Error><Type>Sender</Type><Code>%1</Code><Message>%2</Message></Error>"
                          "<RequestId>%3</RequestId></ErrorResponse>")
        .arg(xmlEscape(code), xmlEscape(message), requestId)
        .toUtf8();
}

}  // namespace

// SNS errors are XML, the others JSON. A request whose service was not recognised takes the same
// form as a Cognito error. The code is also stored in the answer, so that the log shows it without
// parsing the body.
AwsStandIn::Answer AwsStandIn::errorAnswer(const QString &service, int status,
                                           const QString &code, const QString &message)
{
    Answer answer;
    answer.status = status;
    answer.errorCode = code;
    if (service == QLatin1String("sns")) {
        answer.body = xmlErrorBody(code, message, newId());
        answer.contentType = "text/xml";
    } else {
        answer.body = jsonErrorBody(service, code, message);
        answer.contentType = service == QLatin1String("sqs") ? "application/x-amz-json-1.0"
                                                             : "application/x-amz-json-1.1";
    }
    return answer;
}

// Recognises the service by its x-amz-target prefix or, failing that, by a form body, which means
// SNS. When neither fits, service and action stay empty and dispatch() answers InvalidAction.
void AwsStandIn::handle(QTcpSocket *socket, const HttpRequest &request)
{
    LoggedRequest logged;
    logged.arrivedNs = request.arrivedNs;
    logged.headers = request.lower;
    logged.body = request.body;
    const QByteArray target = request.lower.value("x-amz-target");
    if (target.startsWith("AWSCognitoIdentityService.")) {
        logged.service = QStringLiteral("cognito-identity");
        logged.action = QString::fromLatin1(target.mid(target.indexOf('.') + 1));
    } else if (target.startsWith("AmazonSQS.")) {
        logged.service = QStringLiteral("sqs");
        logged.action = QString::fromLatin1(target.mid(target.indexOf('.') + 1));
    } else if (request.lower.value("content-type").startsWith("application/x-www-form-urlencoded")) {
        logged.service = QStringLiteral("sns");
        logged.fields = parseForm(request.body);
        logged.action = logged.fields.value(QStringLiteral("Action"));
        logged.target = logged.fields.value(QStringLiteral("TopicArn"));
    }
    if (logged.service != QLatin1String("sns")) {
        logged.json = QJsonDocument::fromJson(request.body).object();
        // Top-level strings and numbers are copied into `fields`, so that faults and log readers
        // can treat JSON and form requests alike. Arrays, objects and booleans are found in `json`
        // only.
        for (auto it = logged.json.constBegin(); it != logged.json.constEnd(); ++it) {
            if (it.value().isString())
                logged.fields.insert(it.key(), it.value().toString());
            else if (it.value().isDouble())
                logged.fields.insert(it.key(), QString::number(it.value().toDouble()));
        }
        logged.target = logged.fields.value(QStringLiteral("QueueUrl"));
    }

    Fault fault = noFault();
    // Copied, because the pointer leads into m_faults, and a slot connected to requestLogged may
    // change that list while the request is being handled.
    if (const Fault *found = matchFault(logged))
        fault = *found;
    const int delay = m_responseDelayMs + fault.delayMs;
    Answer answer;
    // The order sets which fault wins: drop, then raw body, then error status. None of these
    // reaches dispatch(), so neither the signature is checked nor a topic or queue changed.
    if (fault.drop) {
        answer.drop = true;
        answer.status = 0;
        answer.errorCode = QStringLiteral("dropped");
    } else if (fault.useRawBody) {
        answer.status = fault.status > 0 ? fault.status : 200;
        answer.body = fault.rawBody;
        answer.contentType = logged.service == QLatin1String("sns") ? "text/xml"
                                                                     : "application/json";
    } else if (fault.status > 0) {
        answer = errorAnswer(logged.service, fault.status, fault.errorCode, fault.errorMessage);
    } else {
        bool parked = false;
        answer = dispatch(request, logged, socket, parked);
        // wakeParked() will log and answer this request later, using the response delay alone.
        if (parked)
            return;  // answered when a message comes or the wait ends
        // The action has taken effect and the log shows its real result, but the client sees a
        // broken connection. A client that publishes again with the same deduplication id then
        // meets the duplicate check.
        if (fault.dropAfterHandling) {
            finishLog(logged, answer);
            Answer dropped;
            dropped.drop = true;
            send(socket, dropped, delay);
            return;
        }
    }
    finishLog(logged, answer);
    send(socket, answer, delay);
}

// The first fitting fault in the order of injection wins. An empty action or target fits anything.
// A positive count falls by one per match and the fault is skipped at 0: with `times` 2 the third
// request passes. A negative count does not run out.
const AwsStandIn::Fault *AwsStandIn::matchFault(const LoggedRequest &logged)
{
    for (qsizetype i = 0; i < m_faults.size(); ++i) {
        Fault &fault = m_faults[i];
        if (fault.times == 0)
            continue;
        if (!fault.action.isEmpty() && fault.action != logged.action)
            continue;
        if (!fault.target.isEmpty() && fault.target != logged.target)
            continue;
        if (fault.times > 0)
            --fault.times;
        return &fault;
    }
    return nullptr;
}

AwsStandIn::Answer AwsStandIn::dispatch(const HttpRequest &request, LoggedRequest &logged,
                                        QTcpSocket *socket, bool &parked)
{
    auto error = [&logged, this](int status, const QString &code, const QString &message) {
        return errorAnswer(logged.service, status, code, message);
    };
    if (request.method != "POST" || logged.action.isEmpty())
        return error(400, QStringLiteral("InvalidAction"), QStringLiteral("Unknown request."));
    // Cognito requests are handled before the signature check, since they are how a client gets
    // the credentials to sign with.
    if (logged.service == QLatin1String("cognito-identity"))
        return cognito(logged);
    const Answer refused = verifySignature(request, logged.service, logged);
    if (refused.status != 200)
        return refused;
    if (logged.service == QLatin1String("sns") && logged.action == QLatin1String("Publish"))
        return publish(logged);
    if (logged.service == QLatin1String("sqs") && logged.action == QLatin1String("ReceiveMessage"))
        return receive(logged, socket, parked);
    if (logged.service == QLatin1String("sqs")
        && logged.action == QLatin1String("DeleteMessageBatch"))
        return deleteBatch(logged);
    return error(400, QStringLiteral("InvalidAction"),
                 QStringLiteral("The action %1 is not valid for this endpoint.").arg(logged.action));
}

// Returns a default Answer, status 200, when the request is accepted and a 403 otherwise. The
// order of the checks decides which error a request with several defects gets. Expiry comes last,
// so ExpiredToken is reported only for a request that is otherwise correctly signed.
AwsStandIn::Answer AwsStandIn::verifySignature(const HttpRequest &request, const QString &service,
                                               const LoggedRequest &logged)
{
    auto refuse = [&service, this](const QString &code, const QString &message) {
        return errorAnswer(service, 403, code, message);
    };
    const QByteArray header = request.lower.value("authorization");
    if (header.isEmpty())
        return refuse(QStringLiteral("MissingAuthenticationToken"),
                      QStringLiteral("Request is missing Authentication Token"));
    const AwsStandInSigV4::Authorization authorization =
        AwsStandInSigV4::parseAuthorization(header);
    if (!authorization.valid)
        return refuse(QStringLiteral("IncompleteSignature"),
                      QStringLiteral("The request signature does not conform to AWS standards."));
    const QByteArray amzDate = request.lower.value("x-amz-date");
    const QDateTime signedAt =
        QDateTime::fromString(QString::fromLatin1(amzDate), QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    // The "Z" in the format is matched as plain text, so the parsed value counts as local time.
    // Setting the zone keeps the clock reading and declares it UTC; converting it would shift the
    // time.
    QDateTime signedUtc = signedAt;
    signedUtc.setTimeZone(QTimeZone::utc());
    if (!signedAt.isValid() || !authorization.signedHeaders.contains("x-amz-date")
        || !authorization.signedHeaders.contains("host"))
        return refuse(QStringLiteral("IncompleteSignature"),
                      QStringLiteral("Host and X-Amz-Date must be signed."));
    if (qAbs(signedUtc.secsTo(QDateTime::currentDateTimeUtc())) > MaxSkewSeconds)
        return refuse(QStringLiteral("RequestTimeTooSkewed"),
                      QStringLiteral("Signature expired or not yet current."));
    if (!m_credentials.contains(authorization.accessKeyId))
        return refuse(QStringLiteral("InvalidClientTokenId"),
                      QStringLiteral("The security token included in the request is invalid."));
    const IssuedCredentials credentials = m_credentials.value(authorization.accessKeyId);
    if (request.lower.value("x-amz-security-token") != credentials.sessionToken.toUtf8())
        return refuse(QStringLiteral("InvalidClientTokenId"),
                      QStringLiteral("The security token included in the request is invalid."));
    if (!authorization.signedHeaders.contains("x-amz-security-token"))
        return refuse(QStringLiteral("IncompleteSignature"),
                      QStringLiteral("The security token must be signed."));
    // The credential's scope must name the day of x-amz-date, its first eight characters:
    // "20240131T101500Z" gives "20240131". Region and service must be the ones being served.
    if (authorization.date != QString::fromLatin1(amzDate.left(8))
        || authorization.region != m_region || authorization.service != service)
        return refuse(QStringLiteral("SignatureDoesNotMatch"),
                      QStringLiteral("Credential should be scoped to a valid region, service "
                                     "and date."));
    const QByteArray canonical = AwsStandInSigV4::canonicalRequest(
        request.method, request.target, request.headers, authorization.signedHeaders,
        request.body);
    // The signature is computed anew from the stored secret and the request as received; any
    // difference in the signed parts gives another result.
    const QByteArray expected = AwsStandInSigV4::signature(credentials.secretKey, amzDate,
                                                           m_region, service, canonical);
    if (expected != authorization.signature)
        return refuse(QStringLiteral("SignatureDoesNotMatch"),
                      QStringLiteral("The request signature we calculated does not match the "
                                     "signature you provided."));
    if (m_expired.contains(credentials.accessKeyId)
        || credentials.expiration <= QDateTime::currentDateTimeUtc())
        return refuse(QStringLiteral("ExpiredToken"),
                      QStringLiteral("The security token included in the request is expired"));
    Q_UNUSED(logged);
    return {};
}

AwsStandIn::Answer AwsStandIn::cognito(const LoggedRequest &logged)
{
    auto error = [this](const QString &code, const QString &message) {
        return errorAnswer(QStringLiteral("cognito-identity"), 400, code, message);
    };
    auto ok = [](const QJsonObject &object) {
        Answer answer;
        answer.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
        answer.contentType = "application/x-amz-json-1.1";
        return answer;
    };
    const QJsonObject logins = logged.json.value(QStringLiteral("Logins")).toObject();
    // Exactly one login is accepted, under the configured provider and with the configured token.
    const bool loginsValid = !m_idToken.isEmpty() && logins.size() == 1
        && logins.value(m_loginsProvider).toString() == m_idToken;
    // Derived from the token alone, so the same token gives the same identity on each call without
    // anything being stored: the region, a colon and the first 32 hex digits of the hash.
    const QString identityId = m_region + QLatin1Char(':')
        + QString::fromLatin1(
              QCryptographicHash::hash(m_idToken.toUtf8(), QCryptographicHash::Sha1).toHex().left(32));
    if (logged.action == QLatin1String("GetId")) {
        const QString pool = logged.json.value(QStringLiteral("IdentityPoolId")).toString();
        if (pool.isEmpty() || pool != m_poolId)
            return error(QStringLiteral("ResourceNotFoundException"),
                         QStringLiteral("IdentityPool '%1' not found.").arg(pool.left(100)));
        if (!loginsValid)
            return error(QStringLiteral("NotAuthorizedException"),
                         QStringLiteral("Invalid login token."));
        return ok({{QStringLiteral("IdentityId"), identityId}});
    }
    if (logged.action == QLatin1String("GetCredentialsForIdentity")) {
        // Checked before the login. Because the id follows from the current token, an id obtained
        // before setIdentityPool() changed the token is answered as not found.
        if (logged.json.value(QStringLiteral("IdentityId")).toString() != identityId)
            return error(QStringLiteral("ResourceNotFoundException"),
                         QStringLiteral("Identity not found."));
        if (!loginsValid)
            return error(QStringLiteral("NotAuthorizedException"),
                         QStringLiteral("Invalid login token."));
        const IssuedCredentials credentials = issueCredentials();
        // The expiry goes out as seconds with the milliseconds as a fraction: 1700000000500 ms
        // becomes 1700000000.5.
        return ok({{QStringLiteral("IdentityId"), identityId},
                   {QStringLiteral("Credentials"),
                    QJsonObject{
                        {QStringLiteral("AccessKeyId"), credentials.accessKeyId},
                        {QStringLiteral("SecretKey"), credentials.secretKey},
                        {QStringLiteral("SessionToken"), credentials.sessionToken},
                        {QStringLiteral("Expiration"),
                         double(credentials.expiration.toMSecsSinceEpoch()) / 1000.0},
                    }}});
    }
    return error(QStringLiteral("InvalidAction"), QStringLiteral("Unknown operation."));
}

// Checks the parameters, settles the message id, hands the message to the queues and then builds
// the reply. FIFO topics require a group and a deduplication id, other topics refuse both.
AwsStandIn::Answer AwsStandIn::publish(const LoggedRequest &logged)
{
    auto error = [this](int status, const QString &code, const QString &message) {
        return errorAnswer(QStringLiteral("sns"), status, code, message);
    };
    const QString arn = logged.fields.value(QStringLiteral("TopicArn"));
    Topic *topic = m_topics.value(arn);
    if (!topic)
        return error(404, QStringLiteral("NotFound"), QStringLiteral("Topic does not exist"));
    const QString message = logged.fields.value(QStringLiteral("Message"));
    if (message.isEmpty())
        return error(400, QStringLiteral("InvalidParameter"),
                     QStringLiteral("Invalid parameter: Empty message"));
    const QString group = logged.fields.value(QStringLiteral("MessageGroupId"));
    const QString dedupId = logged.fields.value(QStringLiteral("MessageDeduplicationId"));
    QString messageId;
    QString sequenceNumber;
    bool fanOut = true;
    if (topic->fifo) {
        if (group.isEmpty())
            return error(400, QStringLiteral("InvalidParameter"),
                         QStringLiteral("Invalid parameter: The MessageGroupId parameter is "
                                        "required for FIFO topics"));
        if (dedupId.isEmpty())
            return error(400, QStringLiteral("InvalidParameter"),
                         QStringLiteral("Invalid parameter: The topic should either have "
                                        "ContentBasedDeduplication enabled or "
                                        "MessageDeduplicationId provided explicitly"));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const auto sent = topic->dedup.constFind(dedupId);
        // A duplicate gets the id and sequence number of the first sending and is not delivered
        // again. It does not renew the entry, so the window runs from the first sending however
        // often the id is repeated.
        if (sent != topic->dedup.constEnd() && sent->at.secsTo(now) < DedupWindowSeconds) {
            messageId = sent->messageId;
            sequenceNumber = sent->sequenceNumber;
            fanOut = false;
        } else {
            messageId = newId();
            sequenceNumber = nextSequenceNumber(*topic);
            topic->dedup.insert(dedupId, {now, messageId, sequenceNumber});
        }
    } else {
        if (!group.isEmpty() || !dedupId.isEmpty())
            return error(400, QStringLiteral("InvalidParameter"),
                         QStringLiteral("Invalid parameter: MessageGroupId and "
                                        "MessageDeduplicationId are valid for FIFO topics only"));
        messageId = newId();
    }
    // Happens before the reply is built, so a waiting receiver can get the message before the
    // publisher gets its answer.
    if (fanOut)
        fanOutToQueues(*topic, messageId, message, sequenceNumber);
    const QString requestId = newId();
    QString result = QStringLiteral("<MessageId>%1</MessageId>").arg(messageId);
    if (topic->fifo)
        result += QStringLiteral("<SequenceNumber>%1</SequenceNumber>").arg(sequenceNumber);
    Answer answer;
    answer.contentType = "text/xml";
    answer.body = QStringLiteral("<PublishResponse xmlns=\"http://sns.amazonaws.com/doc/2010-03-31/\">"
                                 "<PublishResult>%1</PublishResult>"
                                 "<ResponseMetadata><RequestId>%2</RequestId></ResponseMetadata>"
                                 "</PublishResponse>")
                      .arg(result, requestId)
                      .toUtf8();
    return answer;
}

void AwsStandIn::fanOutToQueues(const Topic &topic, const QString &messageId,
                                const QString &message, const QString &sequenceNumber)
{
    QJsonObject envelope{
        {QStringLiteral("Type"), QStringLiteral("Notification")},
        {QStringLiteral("MessageId"), messageId},
        {QStringLiteral("TopicArn"), topic.arn},
        {QStringLiteral("Message"), message},
        {QStringLiteral("Timestamp"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
        {QStringLiteral("UnsubscribeURL"), url().toString() + QStringLiteral("?Action=Unsubscribe")},
    };
    // Sent as text, since these numbers are too long for a JSON number to keep all their digits.
    if (topic.fifo)
        envelope.insert(QStringLiteral("SequenceNumber"), sequenceNumber);
    // The queue body is this envelope as JSON text, with the message inside it as a string. A
    // message that is itself JSON therefore has to be parsed a second time by the receiver.
    const QString text = QString::fromUtf8(QJsonDocument(envelope).toJson(QJsonDocument::Compact));
    for (const QString &queueUrl : topic.queues)
        deliver(queueUrl, text);
}

// Publishes without a request: no signature, fault, log entry or duplicate check is involved. A
// FIFO topic still draws its next sequence number, which is returned, so these messages share one
// sequence with those of the clients.
QString AwsStandIn::publishFromService(const QString &topicArn, const QString &message)
{
    Topic *topic = m_topics.value(topicArn);
    if (!topic || message.isEmpty())
        return {};
    const QString sequenceNumber = topic->fifo ? nextSequenceNumber(*topic) : QString();
    fanOutToQueues(*topic, newId(), message, sequenceNumber);
    return topic->fifo ? sequenceNumber : QStringLiteral("");
}

// Takes the oldest visible messages, up to `max`. They stay in the queue, hidden for the queue's
// visibility time, and come back unless deleteBatch() removes them before that. A time of 0 leaves
// them visible to the next receive.
QList<QJsonObject> AwsStandIn::takeVisible(Queue &queue, int max)
{
    QList<QJsonObject> taken;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (Message &message : queue.messages) {
        if (taken.size() >= max)
            break;
        if (message.visibleAt > now)
            continue;
        message.receiptHandle = newId(QStringLiteral("rh-"));
        message.visibleAt = now.addSecs(queue.visibilitySeconds);
        taken.append(QJsonObject{
            {QStringLiteral("MessageId"), message.id},
            {QStringLiteral("ReceiptHandle"), message.receiptHandle},
            {QStringLiteral("MD5OfBody"),
             QString::fromLatin1(
                 QCryptographicHash::hash(message.body.toUtf8(), QCryptographicHash::Md5).toHex())},
            {QStringLiteral("Body"), message.body},
        });
    }
    return taken;
}

namespace {

QByteArray receiveReply(const QList<QJsonObject> &messages)
{
    QJsonObject reply;
    // An empty result is "{}", without a "Messages" key, and not an empty array.
    if (!messages.isEmpty()) {
        QJsonArray array;
        for (const QJsonObject &message : messages)
            array.append(message);
        reply.insert(QStringLiteral("Messages"), array);
    }
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

}  // namespace

AwsStandIn::Answer AwsStandIn::receive(const LoggedRequest &logged, QTcpSocket *socket,
                                       bool &parked)
{
    auto error = [this](const QString &code, const QString &message) {
        return errorAnswer(QStringLiteral("sqs"), 400, code, message);
    };
    Queue *queue = m_queues.value(logged.target);
    if (!queue)
        return error(QStringLiteral("QueueDoesNotExist"),
                     QStringLiteral("The specified queue does not exist."));
    // Both defaults also apply when the value is not a whole number: one message and no waiting.
    const int max = logged.json.value(QStringLiteral("MaxNumberOfMessages")).toInt(1);
    const int wait = logged.json.value(QStringLiteral("WaitTimeSeconds")).toInt(0);
    if (max < 1 || max > 10)
        return error(QStringLiteral("InvalidParameterValue"),
                     QStringLiteral("MaxNumberOfMessages must be between 1 and 10."));
    if (wait < 0 || wait > 20)
        return error(QStringLiteral("InvalidParameterValue"),
                     QStringLiteral("WaitTimeSeconds must be between 0 and 20."));
    const QList<QJsonObject> messages = takeVisible(*queue, max);
    // Long polling: nothing is sent now, the request is parked with a deadline, and the caller
    // learns of it through `parked`. A wait of 20 gives a deadline of 20,000 ms. The Answer
    // returned on this path is not used.
    if (messages.isEmpty() && wait > 0) {
        auto *waiting = new Parked;
        waiting->socket = socket;
        waiting->queueUrl = logged.target;
        waiting->max = max;
        waiting->deadline = QDeadlineTimer(wait * 1000);
        waiting->logged = logged;
        m_parked.append(waiting);
        parked = true;
        // Also wakes receives whose in-flight messages became visible again.
        auto *tick = new QTimer(socket);
        // The tick also ends the wait: wakeParked() looks at the deadline only when it is called,
        // so an empty reply can come some 50 ms after it. As a child of the socket the timer
        // disappears with the connection.
        tick->setInterval(50);
        connect(tick, &QTimer::timeout, this, [this, queueUrl = logged.target] {
            wakeParked(queueUrl);
        });
        tick->start();
        return {};
    }
    Answer answer;
    answer.body = receiveReply(messages);
    answer.delayMs = takeReceiveDelay(logged.target, messages);
    return answer;
}

// Goes through the waiting receives from the oldest on, so that one gets the messages first. The
// index moves on only when an entry stays, because removing one shifts the next into its place.
void AwsStandIn::wakeParked(const QString &queueUrl)
{
    Queue *queue = m_queues.value(queueUrl);
    for (qsizetype i = 0; i < m_parked.size();) {
        Parked *waiting = m_parked[i];
        if (waiting->queueUrl != queueUrl) {
            ++i;
            continue;
        }
        // Tested before any message is taken; otherwise messages would be hidden for a client that
        // is no longer there.
        if (!waiting->socket || waiting->socket->state() != QAbstractSocket::ConnectedState) {
            m_parked.removeAt(i);
            delete waiting;
            continue;
        }
        const QList<QJsonObject> messages = queue ? takeVisible(*queue, waiting->max)
                                                  : QList<QJsonObject>();
        if (messages.isEmpty() && !waiting->deadline.hasExpired()) {
            ++i;
            continue;
        }
        // Taken off the list before the log signal and the answer go out, so a call of this method
        // from within them does not find the entry again.
        m_parked.removeAt(i);
        // Without this the timer would go on ticking on a connection kept open. deleteLater() is
        // needed because one of these timers may be the very one whose signal led here.
        for (QTimer *tick : waiting->socket->findChildren<QTimer *>(Qt::FindDirectChildrenOnly))
            tick->deleteLater();
        Answer answer;
        answer.body = receiveReply(messages);
        answer.delayMs = takeReceiveDelay(queueUrl, messages);
        finishLog(waiting->logged, answer);
        send(waiting->socket, answer, m_responseDelayMs);
        delete waiting;
    }
}

// Each entry succeeds or fails by itself, and the reply is a 200 even when all of them failed; the
// client has to read the "Failed" list.
AwsStandIn::Answer AwsStandIn::deleteBatch(const LoggedRequest &logged)
{
    auto error = [this](const QString &code, const QString &message) {
        return errorAnswer(QStringLiteral("sqs"), 400, code, message);
    };
    Queue *queue = m_queues.value(logged.target);
    if (!queue)
        return error(QStringLiteral("QueueDoesNotExist"),
                     QStringLiteral("The specified queue does not exist."));
    const QJsonArray entries = logged.json.value(QStringLiteral("Entries")).toArray();
    if (entries.isEmpty())
        return error(QStringLiteral("EmptyBatchRequest"),
                     QStringLiteral("There should be at least one entry in the request."));
    if (entries.size() > 10)
        return error(QStringLiteral("TooManyEntriesInBatchRequest"),
                     QStringLiteral("Maximum number of entries per request are 10."));
    // A batch refused above, for being empty or too long, leaves the mark for the next one. From
    // here on it is used up, also when the ids turn out not to be distinct.
    const bool failAll = takeDeleteBatchFailure(logged.target);
    QSet<QString> ids;
    for (const QJsonValue &entry : entries)
        ids.insert(entry.toObject().value(QStringLiteral("Id")).toString());
    // The set holds each id once, so a smaller size means a repeat. Missing ids read as empty
    // strings, and two of them count as a repeat as well.
    if (ids.size() != entries.size())
        return error(QStringLiteral("BatchEntryIdsNotDistinct"),
                     QStringLiteral("Id should be unique in a batch request."));
    QJsonArray successful;
    QJsonArray failed;
    for (const QJsonValue &value : entries) {
        const QJsonObject entry = value.toObject();
        const QString id = entry.value(QStringLiteral("Id")).toString();
        const QString handle = entry.value(QStringLiteral("ReceiptHandle")).toString();
        // Looks for the message whose latest handle this is. Messages not yet delivered have an
        // empty handle, so an empty one from the client must not be compared or it would match
        // them.
        qsizetype index = -1;
        for (qsizetype i = 0; i < queue->messages.size(); ++i) {
            if (!handle.isEmpty() && queue->messages[i].receiptHandle == handle)
                index = i;
        }
        // The message stays in the queue and becomes visible again when its time is up.
        if (index >= 0 && (failAll || m_failingDeletes.contains(queue->messages[index].id))) {
            failed.append(QJsonObject{{QStringLiteral("Id"), id},
                                      {QStringLiteral("Code"), QStringLiteral("InternalError")},
                                      {QStringLiteral("Message"),
                                       QStringLiteral("We encountered an internal error.")},
                                      {QStringLiteral("SenderFault"), false}});
        } else if (index < 0) {
            failed.append(QJsonObject{{QStringLiteral("Id"), id},
                                      {QStringLiteral("Code"),
                                       QStringLiteral("ReceiptHandleIsInvalid")},
                                      {QStringLiteral("Message"),
                                       QStringLiteral("The receipt handle is not valid.")},
                                      {QStringLiteral("SenderFault"), true}});
        } else {
            // Removed at once, so a second entry in the same batch with the same handle finds
            // nothing and fails as invalid.
            queue->messages.removeAt(index);
            successful.append(QJsonObject{{QStringLiteral("Id"), id}});
        }
    }
    Answer answer;
    answer.body = QJsonDocument(QJsonObject{{QStringLiteral("Successful"), successful},
                                            {QStringLiteral("Failed"), failed}})
                      .toJson(QJsonDocument::Compact);
    return answer;
}

// Entries are appended as requests finish, not as they arrive: a parked receive comes after
// requests handled while it waited. The log is filled before the signal, so a connected slot
// already finds the entry there.
void AwsStandIn::finishLog(LoggedRequest &logged, const Answer &answer)
{
    logged.status = answer.status;
    logged.errorCode = answer.errorCode;
    m_log.append(logged);
    Q_EMIT requestLogged(logged);
}

void AwsStandIn::send(QTcpSocket *socket, const Answer &answer, int extraDelayMs)
{
    // The client may disconnect during the delay. The guard is then null and the answer is
    // discarded.
    QPointer<QTcpSocket> guard(socket);
    auto write = [this, guard, answer] {
        if (!guard)
            return;
        // The busy mark is cleared first and the connection closed without a response, so the
        // client sees it break.
        if (answer.drop) {
            m_busy.remove(guard);
            guard->abort();
            return;
        }
        QByteArray head = QStringLiteral("HTTP/1.1 %1 %2\r\n")
                              .arg(answer.status)
                              .arg(reasonPhrase(answer.status))
                              .toLatin1();
        head += "Content-Type: " + answer.contentType + "\r\n";
        // The connection stays open after the answer, so the length is what tells the client where
        // the body ends.
        head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
        head += "x-amzn-RequestId: " + newId().toLatin1() + "\r\n";
        head += "Connection: keep-alive\r\n\r\n";
        guard->write(head + answer.body);
        m_busy.remove(guard);
        // These bytes have already been read from the socket and would raise no new signal. The
        // call is queued, so a run of requests sent back to back does not nest handle() and send()
        // ever deeper.
        if (!m_buffers.value(guard).isEmpty()) {
            QTcpSocket *socket = guard;
            QMetaObject::invokeMethod(this, [this, guard, socket] {
                if (guard)
                    onReadyRead(socket);
            }, Qt::QueuedConnection);
        }
    };
    // Delays add up: a response delay of 100 and a fault's 200 arrive here as 300, and an answer's
    // own 50 makes 350 ms. Without any delay the answer is written before this method returns.
    const int delayMs = extraDelayMs + answer.delayMs;
    if (delayMs > 0)
        QTimer::singleShot(delayMs, this, write);
    else
        write();
}
