/*
 * Runs HTTP calls on one network thread that counted users share. sendAsync queues a call to the
 * context object on that thread, startCall sends it and keeps its completion in pending, and
 * finishReply takes the completion out and runs it with the result. send goes the same way and
 * blocks on a semaphore until then. initApi has to come first, since without a context calls end
 * with "LayerStopped"; the shutdownApi that brings the count to zero aborts pending replies and
 * joins the thread.
 */
#include "MvAwsHttp.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QPointer>
#include <QSemaphore>
#include <QSslConfiguration>
#include <QThread>

#include <memory>  // for std::shared_ptr

// The default level is warning, so the debug line in startCall appears only when logging rules
// turn it on.
Q_LOGGING_CATEGORY(lcAwsHttp, "mirvale.aws.http", QtWarningMsg)

namespace {

// Everything the layer shares between threads. The network objects themselves are touched only
// on the network thread; the rest under the mutex.
struct LayerState
{
    QMutex mutex;
    int users = 0;
    QThread *thread = nullptr;
    QObject *context = nullptr;  // lives on the thread; owns the access managers
    // One access manager per trust store (in practice one): a connection keeps the trust store
    // it was opened with, so calls that trust differently must not share connections.
    QHash<QString, QNetworkAccessManager *> managers;
    QString logPrefix;
    QMutex logMutex;
    QFile logFile;
    // Network-thread only.
    QHash<QNetworkReply *, MvAwsHttp::Completion> pending;
    QHash<QString, QList<QSslCertificate>> caCertificates;
    bool stopping = false;
};

// Built on first use, with the language's thread-safe one-time initialisation.
LayerState &state()
{
    static LayerState layer;
    return layer;
}

MvAwsHttp::Reply layerFailure(const QString &reason)
{
    MvAwsHttp::Reply reply;
    reply.layerError = reason;
    reply.errorString = reason;
    return reply;
}

// Runs on the network thread.
bool applyTrustStore(const MvAwsClientConfiguration &configuration, QNetworkRequest &request,
                     QString &failure)
{
    if (configuration.caFile.isEmpty())
        return true;
    LayerState &layer = state();
    auto found = layer.caCertificates.constFind(configuration.caFile);
    // Each bundle is read once per path and kept, even when nothing was found in it; a changed
    // file is read again only after the layer has stopped and started.
    if (found == layer.caCertificates.constEnd())
        found = layer.caCertificates.insert(
            configuration.caFile, QSslCertificate::fromPath(configuration.caFile, QSsl::Pem));
    // A bundle without certificates refuses the call rather than falling back to the default trust
    // store.
    if (found->isEmpty()) {
        failure = QStringLiteral("no certificate in the CA bundle");
        return false;
    }
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setCaCertificates(*found);
    request.setSslConfiguration(ssl);
    return true;
}

// The access manager for the call's trust store, with the call's proxy. Runs on the network
// thread.
QNetworkAccessManager *managerFor(const MvAwsClientConfiguration &configuration)
{
    LayerState &layer = state();
    // A reference into the hash: a new path first gets a null slot, which the assignment below
    // then fills.
    QNetworkAccessManager *&manager = layer.managers[configuration.caFile];
    if (!manager) {
        manager = new QNetworkAccessManager(layer.context);
        manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        manager->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    }
    // The clients never consult the system's proxy variables: no proxy unless configured.
    const QNetworkProxy proxy = configuration.proxyHost.isEmpty()
        ? QNetworkProxy(QNetworkProxy::NoProxy)
        : QNetworkProxy(QNetworkProxy::HttpProxy, configuration.proxyHost,
                        quint16(configuration.proxyPort));
    // Calls with the same trust store share this manager even if their proxies differ, so the
    // proxy is switched before the call's request is sent.
    if (manager->proxy() != proxy)
        manager->setProxy(proxy);
    return manager;
}

void finishReply(QNetworkReply *reply, const QString &layerError)
{
    LayerState &layer = state();
    // Taking the entry out makes the completion run once: a second finish of the same reply finds
    // an empty function and returns.
    const MvAwsHttp::Completion completion = layer.pending.take(reply);
    if (!completion)
        return;
    MvAwsHttp::Reply result;
    result.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.error = reply->error();
    result.layerError = layerError;
    if (layer.stopping)
        result.layerError = QString::fromLatin1("LayerStopped");
    // Only layer errors skip the body. A reply with an HTTP error such as 400 is read too, so the
    // caller gets the service's error text.
    if (result.layerError.isEmpty() && reply->isOpen())
        result.body = reply->readAll();
    result.errorString = result.layerError.isEmpty() ? (result.error == QNetworkReply::NoError
                                                            ? QString()
                                                            : reply->errorString())
                                                     : result.layerError;
    // Deferred, because this may run inside one of the reply's own signals. The completion gets a
    // copy of the data and needs no access to the reply.
    reply->deleteLater();
    completion(result);
}

// Runs on the network thread.
void startCall(const MvAwsHttp::Call &call, const MvAwsHttp::Completion &completion)
{
    LayerState &layer = state();
    // A call still queued when stopThread clears the context ends here unsent. Its completion runs
    // all the same, otherwise a thread blocked in send would never wake.
    if (!layer.context || layer.stopping) {
        completion(layerFailure(QStringLiteral("LayerStopped")));
        return;
    }
    QNetworkRequest request(call.url);
    for (const MvAwsHttp::Header &header : call.headers)
        request.setRawHeader(header.first, header.second);
    // Limits the time without any transfer, not the length of the whole call: a reply that keeps
    // arriving may take longer than this.
    request.setTransferTimeout(call.configuration.requestTimeoutMs);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // A redirect is returned as the reply itself, so the call's headers and body are not sent on
    // to another address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    QString trustFailure;
    if (!applyTrustStore(call.configuration, request, trustFailure)) {
        qWarning().noquote() << "[FAIL] AWS call refused:" << call.action << trustFailure;
        completion(layerFailure(trustFailure));
        return;
    }
    qCDebug(lcAwsHttp).noquote() << "send" << call.action << "to" << call.url.host();
    QNetworkReply *reply =
        managerFor(call.configuration)->sendCustomRequest(request, call.method, call.body);
    // Must be in place before a handler runs, as finishReply ignores a reply that it does not find
    // here.
    layer.pending.insert(reply, completion);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received) {
        if (received > MvAwsHttp::MaxReplyBytes && state().pending.contains(reply)) {
            // abort() emits finished, and that handler would finish the reply without a layer
            // error. Disconnecting first lets the explicit call below report the reason.
            QObject::disconnect(reply, nullptr, nullptr, nullptr);
            reply->abort();
            finishReply(reply, QStringLiteral("reply too large"));
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, reply,
                     [reply]() { finishReply(reply, QString()); });
}

// Takes only logMutex, so logging does not wait for the layer's mutex. Each line is flushed at
// once, and without an open file it is dropped.
void writeLogLine(const QString &line)
{
    LayerState &layer = state();
    QMutexLocker locker(&layer.logMutex);
    if (!layer.logFile.isOpen())
        return;
    layer.logFile.write(
        (QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs) + QLatin1Char(' ') + line
         + QLatin1Char('\n'))
            .toUtf8());
    layer.logFile.flush();
}

void openLogFile(const QString &prefix)
{
    LayerState &layer = state();
    QMutexLocker locker(&layer.logMutex);
    // A file that is already open stays in use, so the prefix of a later initApi has no effect
    // until the layer stops. The name carries the local date of opening and does not change at
    // midnight, while the lines carry UTC times.
    if (prefix.isEmpty() || layer.logFile.isOpen())
        return;
    const QString path =
        prefix + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".log");
    QDir().mkpath(QFileInfo(path).absolutePath());
    layer.logFile.setFileName(path);
    if (!layer.logFile.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        qWarning().noquote() << "[FAIL] can not open the AWS log:" << path;
}

// Queues the stop on the network thread, joins it and closes the log. The caller must not hold the
// layer's mutex, which is taken here and is not recursive.
void stopThread()
{
    LayerState &layer = state();
    QThread *thread = nullptr;
    {
        QMutexLocker locker(&layer.mutex);
        thread = layer.thread;
        if (!thread)
            return;
        QObject *context = layer.context;
        QMetaObject::invokeMethod(
            context,
            [context]() {
                LayerState &inner = state();
                inner.stopping = true;
                // Aborting finishes every reply; its completion learns that the layer stopped.
                const QList<QNetworkReply *> replies = inner.pending.keys();
                // Walks a copy of the keys, since finishReply removes entries from pending.
                for (QNetworkReply *reply : replies) {
                    QObject::disconnect(reply, nullptr, nullptr, nullptr);
                    reply->abort();
                    finishReply(reply, QStringLiteral("LayerStopped"));
                }
                delete context;  // and the access managers with it
                // These plain pointers died with the context, so they must be gone before a new
                // thread looks up a manager.
                inner.managers.clear();
                inner.caCertificates.clear();
                QThread::currentThread()->quit();
            },
            Qt::QueuedConnection);
        layer.thread = nullptr;
        layer.context = nullptr;
    }
    // Waits without the mutex: completions run by the stop may call sendAsync, which needs it, and
    // would otherwise block the thread being joined.
    thread->wait();
    delete thread;
    // Closed only after the join, so that the log lines of the aborted calls are still written.
    QMutexLocker logLocker(&layer.logMutex);
    layer.logFile.close();
}

// Expects the caller to hold the layer's mutex, as initApi does.
void startThread()
{
    LayerState &layer = state();
    layer.stopping = false;
    layer.thread = new QThread;
    layer.thread->setObjectName(QStringLiteral("MvAwsNetwork"));
    layer.context = new QObject;
    // Qt lets an object be moved only from the thread it lives in, so this is done by its creator.
    // Calls queued before the event loop runs wait for it.
    layer.context->moveToThread(layer.thread);
    layer.thread->start();
    static bool cleanupRegistered = false;
    // Registered once per process; without an application object the next start tries again.
    if (!cleanupRegistered && QCoreApplication::instance()) {
        cleanupRegistered = true;
        // A layer still running when the application goes away stops with it.
        qAddPostRoutine([]() {
            {
                // The inner scope frees the mutex before stopThread locks it again. With the count
                // at 0, a late shutdownApi returns without effect.
                QMutexLocker locker(&state().mutex);
                state().users = 0;
            }
            stopThread();
        });
    }
}

}  // namespace

void MvAwsHttp::initApi(const QString &logFilePrefix)
{
    LayerState &layer = state();
    {
        QMutexLocker locker(&layer.mutex);
        ++layer.users;
        // Only a missing thread starts one; further users just raise the count, and each needs its
        // own shutdownApi.
        if (!layer.thread)
            startThread();
    }
    openLogFile(logFilePrefix);
}

void MvAwsHttp::shutdownApi()
{
    LayerState &layer = state();
    {
        QMutexLocker locker(&layer.mutex);
        // A surplus call is ignored, which keeps the count from going below zero. After two
        // initApi calls the first shutdownApi leaves 1 and returns, and the second goes on to stop
        // the thread.
        if (layer.users == 0)
            return;
        if (--layer.users > 0)
            return;
    }
    stopThread();
}

bool MvAwsHttp::isRunning()
{
    QMutexLocker locker(&state().mutex);
    return state().thread != nullptr;
}

QThread *MvAwsHttp::thread()
{
    QMutexLocker locker(&state().mutex);
    return state().thread;
}

// Locks the mutex through thread(), so it must not be called while holding it.
bool MvAwsHttp::isNetworkThread()
{
    QThread *network = thread();
    return network && network == QThread::currentThread();
}

MvAwsHttp::Reply MvAwsHttp::send(const Call &call)
{
    const QCoreApplication *application = QCoreApplication::instance();
    if (application && application->thread() == QThread::currentThread()) {
        qWarning().noquote() << "[FAIL] blocking AWS call refused on the main thread:"
                             << call.action;
        return layerFailure(QStringLiteral("WrongThread"));
    }
    // Blocking here would never end: the completion that releases the semaphore has to run on this
    // very thread.
    if (isNetworkThread()) {
        qWarning().noquote() << "[FAIL] blocking AWS call refused on the network thread:"
                             << call.action;
        return layerFailure(QStringLiteral("WrongThread"));
    }
    struct Waiter
    {
        QSemaphore done;
        Reply reply;
    };
    // Shared with the completion, because release() may still be running on the network thread
    // when acquire() returns and this function leaves.
    auto waiter = std::make_shared<Waiter>();
    sendAsync(call, [waiter](const Reply &reply) {
        waiter->reply = reply;
        waiter->done.release();
    });
    // When the layer is stopped, the completion has already run inside sendAsync; the semaphore
    // keeps that release and this returns at once.
    waiter->done.acquire();
    return waiter->reply;
}

void MvAwsHttp::sendAsync(const Call &call, Completion completion)
{
    LayerState &layer = state();
    QMutexLocker locker(&layer.mutex);
    if (!layer.context) {
        // Unlocked first, because the completion runs right here on the caller's thread and may
        // call back into functions that lock the mutex.
        locker.unlock();
        const Reply stopped = layerFailure(QStringLiteral("LayerStopped"));
        logToFile(call.action + QStringLiteral(" LayerStopped"));
        completion(stopped);
        return;
    }
    const QString action = call.action;
    // Wraps the completion so that the outcome is logged before the caller sees it:
    // "cognito-identity:GetId 200 0" for a success, or the layer error in place of the last
    // number.
    auto logged = [action, completion](const Reply &reply) {
        logToFile(QStringLiteral("%1 %2 %3")
                      .arg(action)
                      .arg(reply.httpStatus)
                      .arg(reply.layerError.isEmpty() ? QString::number(int(reply.error))
                                                      : reply.layerError));
        completion(reply);
    };
    // Queued while the mutex is held, so the context can not be cleared in between and the stop
    // lands behind this call in the queue. The call is captured by value and may outlive the
    // caller's object.
    QMetaObject::invokeMethod(
        layer.context, [call, logged]() { startCall(call, logged); }, Qt::QueuedConnection);
}

void MvAwsHttp::logToFile(const QString &line)
{
    writeLogLine(line);
}

// Empty while no log file is open, which includes the time after the layer has stopped.
QString MvAwsHttp::logFilePath()
{
    QMutexLocker locker(&state().logMutex);
    return state().logFile.isOpen() ? state().logFile.fileName() : QString();
}
