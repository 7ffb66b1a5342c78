/*
 * Builds, sends and completes one HTTP request through a network manager shared by the process.
 * execute() checks thread, state and URL, turns headers and options into a request, and lets the
 * virtual onNetworkRequest() send it; m_reply then marks the call as running. The finished signal,
 * the size check and the timer each clear m_reply before calling finish(), which stores the result
 * and hands the callback to the virtual onJsonResponse(). Refusals reach the callback through the
 * event queue. Headers and options are read inside execute(), so they must be set before it. URLs
 * and JSON pass through the redaction helpers before they are logged.
 */
#include "XNetworkCall.h"

#include "XEnvironment.h"
#include "XMainThread.h"
#include "XS.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <QUrlQuery>

#include <atomic>  // for std::atomic_bool

namespace {

// Atomic because the static accessors have no thread check and may be called from outside the main
// thread.
std::atomic_bool verboseLogging{false};

const QString formContentType = QStringLiteral("application/x-www-form-urlencoded");
const QString redactedText = QStringLiteral("<redacted>");

// One manager for the process, on the main thread, gone with the application object.
QNetworkAccessManager *networkManager()
{
    // The manager is a child of the application object, so a plain pointer would dangle once that
    // object is gone, while QPointer turns null. The test below takes no lock; it relies on
    // execute() having checked the thread first.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    return manager;
}

// requestUrl(), requestBody() and onNetworkRequest() share this one decision, so options land in
// either the query or the body. The comparison is case-sensitive and relies on the constructor
// having upper-cased the method.
bool optionsGoInQuery(const QString &method)
{
    return method == QLatin1String("GET") || method == QLatin1String("HEAD")
        || method == QLatin1String("DELETE");
}

QString optionText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        return XS::toString(value.toDouble());
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    // Null and undefined values become empty text, so the option is still sent, as "key=".
    default:
        return {};
    }
}

// key=value pairs joined by "&", each part percent-encoded; "+" is encoded too, since servers
// read a bare "+" in a query or form as a space.
QByteArray encodePairs(const QList<QPair<QString, QString>> &pairs)
{
    // Pairs a = "x y" and b = "1+1" give "a=x%20y&b=1%2B1". Even an empty pair adds "=", so the
    // text is empty only before the first pair.
    QByteArray text;
    for (const auto &[key, value] : pairs) {
        if (!text.isEmpty())
            text += '&';
        text += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    return text;
}

// Recurses together with XNetworkCall::redacted(): that one judges member names, this one looks
// inside values whose name raised no suspicion.
QJsonValue redactedValue(const QJsonValue &value)
{
    // Presigned transfer URLs travel as plain values ("upload_url"): their queries are secrets.
    if (value.isString()) {
        const QString text = value.toString();
        if ((text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
             || text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
            && text.contains(QLatin1Char('?')))
            return XNetworkCall::redactedUrl(QUrl(text));
        return value;
    }
    if (value.isObject())
        return XNetworkCall::redacted(value.toObject());
    if (value.isArray()) {
        QJsonArray array;
        // Array elements have no names, so only URLs and the members of nested objects can be
        // replaced here.
        for (const QJsonValue &element : value.toArray())
            array.append(redactedValue(element));
        return array;
    }
    return value;
}

}  // namespace

XNetworkCall::XNetworkCall(const QUrl &url, QObject *parent)
    : XNetworkCall(url, QStringLiteral("POST"), parent)
{
}

XNetworkCall::XNetworkCall(const QUrl &url, const QString &method, QObject *parent)
    : QObject(parent)
    , m_url(url)
    , m_method(method.trimmed().toUpper())
    , m_contentType(QStringLiteral("application/json"))
{
    // A blank method counts as not given; " get " has already become "GET" by now.
    if (m_method.isEmpty())
        m_method = QStringLiteral("POST");
}

XNetworkCall::~XNetworkCall()
{
    // The disconnect must come first: abort() emits finished(), which would otherwise enter
    // onReplyFinished() on an object being destroyed.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

// Run by the deleter that share() installs. An idle call is deleted right away; for a running one
// the flag makes finish() or abort() delete it later.
void XNetworkCall::release()
{
    m_released = true;
    if (!isRunning())
        deleteLater();
}

QUrl XNetworkCall::url() const
{
    return m_url;
}

QString XNetworkCall::method() const
{
    return m_method;
}

void XNetworkCall::setHeader(const QString &name, const QString &value)
{
    // Header names are compared without regard to case, so setting "accept" after "Accept" changes
    // the value and keeps the first spelling.
    for (auto &header : m_headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    }
    m_headers.append({name, value});
}

QString XNetworkCall::header(const QString &name) const
{
    for (const auto &header : m_headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return {};
}

void XNetworkCall::setOption(const QString &key, const QJsonValue &value)
{
    // QJsonObject sorts its keys, so the order of first insertion is kept separately for queries
    // and form bodies.
    if (!m_options.contains(key))
        m_optionOrder.append(key);
    m_options.insert(key, value);
}

QJsonObject XNetworkCall::options() const
{
    return m_options;
}

void XNetworkCall::setContentType(const QString &type)
{
    m_contentType = type;
}

QString XNetworkCall::contentType() const
{
    return m_contentType;
}

void XNetworkCall::setTimeout(int ms)
{
    m_timeoutMs = ms;
}

int XNetworkCall::timeout() const
{
    return m_timeoutMs;
}

void XNetworkCall::setMaxReplySize(qint64 bytes)
{
    m_maxReplySize = bytes;
}

qint64 XNetworkCall::maxReplySize() const
{
    return m_maxReplySize;
}

void XNetworkCall::setAutoDelete(bool autoDelete)
{
    m_autoDelete = autoDelete;
}

bool XNetworkCall::autoDelete() const
{
    return m_autoDelete;
}

void XNetworkCall::abort()
{
    if (m_timer)
        m_timer->stop();
    // Dropped even when no reply is pending, which also silences a refusal whose completion is
    // still queued.
    m_callback = nullptr;
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply.clear();
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
    // finish() is not reached on this path, so the deletion it would have done has to happen here.
    if (m_autoDelete || m_released)
        deleteLater();
}

bool XNetworkCall::isRunning() const
{
    return !m_reply.isNull();
}

int XNetworkCall::code() const
{
    return m_code;
}

QString XNetworkCall::errorString() const
{
    return m_error;
}

bool XNetworkCall::isVerbose()
{
    return verboseLogging;
}

void XNetworkCall::setVerbose(bool verbose)
{
    verboseLogging = verbose;
}

bool XNetworkCall::toNetworkError(int code)
{
    // finish() receives network errors negated: ConnectionRefusedError is 1 and arrives as -1. The
    // lower bound keeps out the class's own codes, which start at -1001.
    return code < 0 && code > CodeMalformedReply;
}

int XNetworkCall::toHttpStatus(int code)
{
    // The exact 2xx status is not kept, so a 204 also maps to 200; 404 stays 404 and -1 gives 0.
    if (code == CodeOk)
        return 200;
    return code > 0 ? code : 0;
}

bool XNetworkCall::isSecureOrLoopback(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host().toLower();
    return host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1")
        || host == QLatin1String("::1");
}

bool XNetworkCall::isSecretName(const QString &name)
{
    // Matched as lower-case substrings: "X-Api-Key" and "sessionId" are hidden, and so is
    // "monkey", because of "key". A broad match costs a readable log value, a narrow one could
    // print a secret.
    static const char *const words[] = {"auth", "token", "secret", "password", "passwd", "key",
                                        "signature", "credential", "cookie", "session"};
    const QString lower = name.toLower();
    for (const char *word : words) {
        if (lower.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

QString XNetworkCall::redactedUrl(const QUrl &url)
{
    QUrl shown = url.adjusted(QUrl::RemoveUserInfo);
    QUrlQuery query(shown);
    QList<QPair<QString, QString>> items = query.queryItems(QUrl::FullyDecoded);
    // Judged by name alone: token=abc&page=2 keeps page=2 and loses abc.
    for (auto &item : items) {
        if (isSecretName(item.first))
            item.second = redactedText;
    }
    query.setQueryItems(items);
    shown.setQuery(query);
    return shown.toString();
}

QJsonObject XNetworkCall::redacted(const QJsonObject &object)
{
    QJsonObject shown;
    // A secret name hides its whole value, even an object or array; other values are searched
    // further by redactedValue().
    for (auto it = object.begin(); it != object.end(); ++it)
        shown.insert(it.key(), isSecretName(it.key()) ? QJsonValue(redactedText)
                                                      : redactedValue(it.value()));
    return shown;
}

QUrl XNetworkCall::requestUrl() const
{
    if (!optionsGoInQuery(m_method) || m_optionOrder.isEmpty())
        return m_url;
    QList<QPair<QString, QString>> pairs;
    for (const QString &key : m_optionOrder)
        pairs.append({key, optionText(m_options.value(key))});
    QUrl url = m_url;
    // The URL's own query stays in front: "v=2" with option page = 3 gives "v=2&page=3". The added
    // text is already percent-encoded ASCII, so fromLatin1 loses nothing and StrictMode takes it
    // as it stands.
    QByteArray query = url.query(QUrl::FullyEncoded).toUtf8();
    if (!query.isEmpty())
        query += '&';
    query += encodePairs(pairs);
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

QByteArray XNetworkCall::requestBody() const
{
    if (optionsGoInQuery(m_method))
        return {};
    // A prefix match, so a type followed by "; charset=utf-8" still selects the form encoding.
    if (m_contentType.startsWith(formContentType, Qt::CaseInsensitive)) {
        QList<QPair<QString, QString>> pairs;
        for (const QString &key : m_optionOrder)
            pairs.append({key, optionText(m_options.value(key))});
        return encodePairs(pairs);
    }
    // Members come out sorted by key, not in the order they were set, and a call without options
    // sends "{}".
    return QJsonDocument(m_options).toJson(QJsonDocument::Compact);
}

bool XNetworkCall::execute(Callback callback)
{
    // Checked before anything else because the rest of the method reads and writes members that
    // belong to the main thread.
    if (!XMainThread::isApplicationThread() || thread() != QThread::currentThread()) {
        refuse(QStringLiteral("network calls run on the main thread"), std::move(callback));
        return false;
    }
    // Returns before m_callback is touched, so the running request keeps its own completion.
    if (isRunning()) {
        qWarning().noquote() << "[FAIL] network call already running:" << redactedUrl(m_url);
        return false;
    }
    const QString scheme = m_url.scheme().toLower();
    if (!m_url.isValid() || m_url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        refuse(QStringLiteral("invalid URL: ") + redactedUrl(m_url), std::move(callback));
        return false;
    }

    m_callback = std::move(callback);
    m_code = CodeOk;
    m_error.clear();

    QNetworkRequest request(requestUrl());
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      XEnvironment::appName().isEmpty()
                          ? QStringLiteral("Kelbo")
                          : XEnvironment::appName() + u'/' + XEnvironment::versionName());
    request.setRawHeader("Accept", "application/json");
    // Applied after the defaults above, so a caller's own Accept or User-Agent replaces them.
    for (const auto &[name, value] : std::as_const(m_headers))
        request.setRawHeader(name.toUtf8(), value.toUtf8());
    // Redirects may not downgrade https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);

    QNetworkReply *reply = onNetworkRequest(networkManager(), &request);
    // An overriding onNetworkRequest() may return null to send nothing; the stored callback then
    // moves on to refuse().
    if (!reply) {
        refuse(QStringLiteral("no request was sent"), std::move(m_callback));
        return false;
    }
    m_reply = reply;
    connect(reply, &QNetworkReply::finished, this, &XNetworkCall::onReplyFinished);
    // The total is -1 while the length is unknown, and qMax then falls back to the bytes received.
    // A declared length above the limit ends the call at the first progress signal, before the
    // body has been downloaded.
    connect(reply, &QNetworkReply::downloadProgress, this,
            [this](qint64 received, qint64 total) { onDownloadProgress(qMax(received, total)); });
    // TLS errors are deliberately left unanswered: the request then fails with the TLS error.
    if (m_timeoutMs > 0) {
        // Created once and reused; later executions only restart it with the current limit.
        if (!m_timer) {
            m_timer = new QTimer(this);
            m_timer->setSingleShot(true);
            connect(m_timer, &QTimer::timeout, this, [this] {
                if (!m_reply)
                    return;
                // Disconnected before abort() so that the finished signal cannot complete the call
                // a second time with a cancellation error.
                m_reply->disconnect(this);
                m_reply->abort();
                m_reply->deleteLater();
                m_reply.clear();
                finish(-int(QNetworkReply::TimeoutError), QStringLiteral("the call timed out"), {});
            });
        }
        m_timer->start(m_timeoutMs);
    }
    return true;
}

QNetworkReply *XNetworkCall::onNetworkRequest(QNetworkAccessManager *manager,
                                              QNetworkRequest *request)
{
    const QByteArray body = requestBody();
    // A Content-Type given through setHeader() wins on the wire, but requestBody() still picks the
    // format from m_contentType.
    if (!optionsGoInQuery(m_method)
        && request->header(QNetworkRequest::ContentTypeHeader).toString().isEmpty())
        request->setHeader(QNetworkRequest::ContentTypeHeader, m_contentType);
    logRequest(*request, body);
    if (m_method == QLatin1String("GET"))
        return manager->get(*request);
    if (m_method == QLatin1String("HEAD"))
        return manager->head(*request);
    if (m_method == QLatin1String("DELETE"))
        return manager->deleteResource(*request);
    return manager->sendCustomRequest(*request, m_method.toLatin1(), body);
}

void XNetworkCall::logRequest(const QNetworkRequest &request, const QByteArray &body) const
{
    if (!isVerbose())
        return;
    QStringList headers;
    for (const QByteArray &name : request.rawHeaderList()) {
        const QString text = QString::fromLatin1(name);
        headers << text + QStringLiteral(": ")
                       + (isSecretName(text) ? redactedText
                                             : QString::fromUtf8(request.rawHeader(name)));
    }
    QString bodyText;
    if (!body.isEmpty()) {
        const QJsonDocument document = QJsonDocument::fromJson(body);
        // Redaction needs JSON member names, so any other body, such as a form, is logged by size
        // only.
        bodyText = document.isObject()
                       ? QString::fromUtf8(QJsonDocument(redacted(document.object()))
                                               .toJson(QJsonDocument::Compact))
                       : QStringLiteral("<%1 bytes>").arg(body.size());
    }
    qDebug().noquote() << "[Network]" << m_method << redactedUrl(request.url())
                       << headers.join(QStringLiteral("; ")) << bodyText;
}

void XNetworkCall::onDownloadProgress(qint64 received)
{
    // A limit of 0 or less switches the check off, and a body of exactly the limit still passes.
    if (!m_reply || m_maxReplySize <= 0 || received <= m_maxReplySize)
        return;
    m_reply->disconnect(this);
    m_reply->abort();
    m_reply->deleteLater();
    m_reply.clear();
    qWarning().noquote() << "[FAIL] reply too large from" << redactedUrl(m_url);
    finish(CodeReplyTooLarge, QStringLiteral("the reply is too large"), {});
}

void XNetworkCall::onReplyFinished()
{
    QNetworkReply *reply = m_reply;
    // Cleared before any finish() below, so isRunning() is already false when the callback runs
    // and it may call execute() again.
    m_reply.clear();
    if (!reply)
        return;
    reply->deleteLater();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        // NoError is 0 and would read as CodeOk once negated, so a missing status without an error
        // is reported as an unknown network error.
        const int error = reply->error() == QNetworkReply::NoError
                              ? int(QNetworkReply::UnknownNetworkError) : int(reply->error());
        finish(-error, reply->errorString(), {});
        return;
    }
    const QByteArray body = reply->readAll();
    // Counts the bytes actually read, so the limit holds even if no progress signal reported them.
    if (m_maxReplySize > 0 && body.size() > m_maxReplySize) {
        finish(CodeReplyTooLarge, QStringLiteral("the reply is too large"), {});
        return;
    }
    const int httpStatus = status.toInt();
    const bool success = httpStatus >= 200 && httpStatus < 300;

    QJsonObject object;
    QString parseError;
    // An empty body is accepted and leaves the object empty. A valid JSON array is not: it sets
    // "not an object".
    if (!body.trimmed().isEmpty()) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(body, &error);
        if (document.isObject())
            object = document.object();
        else
            parseError = error.error != QJsonParseError::NoError ? error.errorString()
                                                                 : QStringLiteral("not an object");
    }
    if (isVerbose())
        qDebug().noquote() << "[Network] reply" << httpStatus << redactedUrl(m_url)
                           << QString::fromUtf8(QJsonDocument(redacted(object))
                                                    .toJson(QJsonDocument::Compact));
    // Parse errors matter only for 2xx. A 500 with an HTML page completes with code 500 and an
    // empty object.
    if (success && !parseError.isEmpty()) {
        qWarning().noquote() << "[FAIL] malformed JSON reply from" << redactedUrl(m_url) << ':'
                             << parseError;
        finish(CodeMalformedReply, QStringLiteral("malformed JSON reply: ") + parseError, {});
        return;
    }
    if (success)
        finish(CodeOk, {}, object);
    else
        finish(httpStatus, reply->errorString(), object);
}

void XNetworkCall::finish(int code, const QString &error, const QJsonObject &reply)
{
    if (m_timer)
        m_timer->stop();
    m_code = code;
    m_error = error;
    // Moved out first, since the callback may call execute(), which stores a new one in m_callback
    // while this one is still running.
    Callback callback = std::move(m_callback);
    m_callback = nullptr;
    // The completion may drop the caller's last reference or delete the parent: keep this
    // object alive until the next event loop turn through deleteLater only.
    QPointer<XNetworkCall> self(this);
    onJsonResponse(code, error, reply, std::move(callback));
    // The callback may have deleted the call, which self detects, or started it again, in which
    // case the next finish() decides about deletion.
    if (self && !self->isRunning() && (self->m_autoDelete || self->m_released))
        self->deleteLater();
}

void XNetworkCall::refuse(const QString &why, Callback callback)
{
    qWarning().noquote() << "[FAIL] network call refused:" << why;
    if (!callback)
        return;
    if (!XMainThread::isApplicationThread() || thread() != QThread::currentThread()) {
        // Not ours to touch from here: the completion alone goes to the main thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [callback = std::move(callback), why] { callback(CodeInvalidRequest, why, {}); },
            Qt::QueuedConnection);
        return;
    }
    // Queued on this object, so destroying the call first drops the completion. Passing through
    // finish() makes code() and errorString() report the refusal.
    m_callback = std::move(callback);
    QMetaObject::invokeMethod(
        this, [this, why] { finish(CodeInvalidRequest, why, {}); }, Qt::QueuedConnection);
}

void XNetworkCall::onJsonResponse(int code, const QString &error, const QJsonObject &reply,
                                  Callback callback)
{
    if (callback)
        callback(code, error, reply);
}
