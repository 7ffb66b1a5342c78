/*
 * Carries out the platform layer on Linux: start-up hooks for application, engine and window, and
 * services reached over the session bus, /sys and /proc. State that can change later (URL filters,
 * keep-awake cookie, notifications object, log settings) sits in function-local statics, each
 * behind a mutex. A URL passes the filters, then the context's veto, and leaves as a signal. Log
 * packing copies its settings under the lock, runs the packer in the background and queues the
 * answer to the receiver's thread.
 */
#include "XPlatform.h"

#include "KelboContext.h"
#include "XEnvironment.h"
#include "XPlatformNotifications.h"
#include "XDispatch.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMutex>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlFileSelector>
#include <QQuickWindow>
#include <QScreen>
#include <QStorageInfo>
#include <QThread>

#include <vector>

namespace {

const char kScreenSaverService[] = "org.freedesktop.ScreenSaver";
const char kScreenSaverPath[] = "/org/freedesktop/ScreenSaver";
// Bounds every call to the session bus: keep-awake is a courtesy, never worth a hang.
const int kBusTimeoutMs = 1000;

struct UrlHandling
{
    QMutex mutex;
    std::vector<std::function<bool(const QUrl &)>> filters;
};

// Built on first use, so a filter can be registered however early in the program's start.
UrlHandling &urlHandling()
{
    static UrlHandling handling;
    return handling;
}

// Gives an empty string when the entry is absent or may not be read; trimming drops the newline
// that ends it.
QString readDmi(const char *name)
{
    QFile file(QStringLiteral("/sys/class/dmi/id/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).trimmed();
}

} // namespace

void XPlatform::initializePlatform(int &argc, char **argv)
{
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    // Web views and Quick windows share one GL context; must be set before the application.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void XPlatform::initializeApplication(QGuiApplication *app, QVariantMap &options)
{
    Q_UNUSED(options);
    if (!app)
        return;
    const QString name = XEnvironment::appName();
    // The desktop uses this name to match windows to their launcher entry; an empty one would say
    // nothing, so Qt's default stays.
    if (!name.isEmpty())
        QGuiApplication::setDesktopFileName(name);
}

void XPlatform::initializeQmlEngine(QQmlEngine *engine, QVariantMap &options)
{
    Q_UNUSED(options);
    if (!engine)
        return;
    QStringList selectors;
    KelboContext *context = KelboContext::instance();
    context->onQmlFeatures(selectors);
    const QStringList features = context->qmlFeatures();
    // A QQmlApplicationEngine brings its own file selector, which only needs the extra names. A
    // plain engine has none, so one is made below with the engine as parent, which also deletes
    // it.
    if (auto *appEngine = qobject_cast<QQmlApplicationEngine *>(engine)) {
        appEngine->setExtraFileSelectors(features);
        return;
    }
    auto *fileSelector = new QQmlFileSelector(engine, engine);
    fileSelector->setExtraSelectors(features);
}

void XPlatform::initializeWindow(QQuickWindow *window, QVariantMap &options)
{
    Q_UNUSED(options);
    if (!window)
        return;
    disableTouchFeedback(window);
}

QString XPlatform::applicationResPath(const QString &name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

QString XPlatform::applicationFile()
{
    return QCoreApplication::applicationFilePath();
}

// The cookie is the whole state: 0 means nothing is held, any other value names the inhibition to
// release. The lock is kept during the bus call, so two threads can not both inhibit and lose one
// of the cookies. Requests are not counted: after two calls with true, one call with false
// releases the display.
bool XPlatform::requestKeepAwake(bool keepAwake)
{
    static QMutex mutex;
    static uint cookie = 0;
    QMutexLocker locker(&mutex);

    if (!keepAwake && cookie == 0)
        return true;  // nothing held, nothing to release
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    if (!keepAwake) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QLatin1String(kScreenSaverService), QLatin1String(kScreenSaverPath),
            QLatin1String(kScreenSaverService), QStringLiteral("UnInhibit"));
        call << cookie;
        const QDBusMessage reply = bus.call(call, QDBus::Block, kBusTimeoutMs);
        // Forgotten even when the release failed, so that the next request asks for a new
        // inhibition instead of relying on an old cookie.
        cookie = 0;
        return reply.type() == QDBusMessage::ReplyMessage;
    }
    // A second Inhibit would overwrite the first cookie, and that inhibition could then no longer
    // be released.
    if (cookie != 0)
        return true;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QLatin1String(kScreenSaverService), QLatin1String(kScreenSaverPath),
        QLatin1String(kScreenSaverService), QStringLiteral("Inhibit"));
    const QString name = XEnvironment::appName().isEmpty() ? QCoreApplication::applicationName()
                                                           : XEnvironment::appName();
    call << name << QStringLiteral("presentation in progress");
    const QDBusMessage reply = bus.call(call, QDBus::Block, kBusTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        qInfo().noquote() << "[SKIP] keep-awake unavailable:" << reply.errorMessage();
        return false;
    }
    cookie = reply.arguments().constFirst().toUInt();
    // Since 0 stands for nothing held, a service answering 0 counts as not having granted the
    // request.
    return cookie != 0;
}

// Filters are only ever added, so whatever one captures must stay valid for as long as URLs can be
// delivered. The scheme is not stored: a filter is offered URLs of every scheme and has to check
// for its own.
bool XPlatform::requestCustomUrlHandling(const QString &scheme,
                                         std::function<bool(const QUrl &)> filter)
{
    Q_UNUSED(scheme);
    if (!filter)
        return false;
    UrlHandling &handling = urlHandling();
    QMutexLocker locker(&handling.mutex);
    handling.filters.push_back(std::move(filter));
    return true;
}

XPlatformNotifications *XPlatform::notifications()
{
    static QMutex mutex;
    static QPointer<XPlatformNotifications> instance;
    QMutexLocker locker(&mutex);
    // The QPointer turns null when the object is deleted, which is what lets a later call make a
    // new one.
    if (!instance) {
        instance = new XPlatformNotifications;
        if (QCoreApplication *app = QCoreApplication::instance()) {
            // The first call may come from a worker, and the new object then belongs to that
            // thread. Only the owning thread may move it away, so the move has to happen here.
            if (instance->thread() != app->thread())
                instance->moveToThread(app->thread());
            // Gone with the application; notifications() makes a new one for a later one.
            QObject::connect(app, &QObject::destroyed, instance.data(), &QObject::deleteLater);
        }
    }
    return instance;
}

bool XPlatform::deliverUrl(const QUrl &url)
{
    bool accepted = false;
    {
        UrlHandling &handling = urlHandling();
        QMutexLocker locker(&handling.mutex);
        // Filters are asked in the order of registration and the first to accept ends the search.
        // With none registered, every URL is dropped.
        for (const auto &filter : handling.filters) {
            if (filter(url)) {
                accepted = true;
                break;
            }
        }
    }
    // The filter lock is released by now, so a slot connected to customUrlIntent may register
    // another filter without a deadlock.
    if (!accepted) {
        qInfo().noquote() << "[SKIP] url not handled:" << url.toString();
        return false;
    }
    if (KelboContext::hasInstance() && KelboContext::instance()->onBlockIntent(url)) {
        qInfo().noquote() << "[SKIP] url blocked:" << url.toString();
        return false;
    }
    Q_EMIT notifications()->customUrlIntent(url);
    return true;
}

void XPlatform::requestActivate(QWindow *window)
{
    if (!window)
        return;
    // A hidden window has to be shown first, as raising and activating act on one that is on the
    // screen.
    if (!window->isVisible())
        window->show();
    window->raise();
    window->requestActivate();
}

QScreen *XPlatform::preferredScreen()
{
    if (KelboContext::hasInstance()) {
        const QString name = KelboContext::instance()->preferredScreen();
        if (!name.isEmpty()) {
            const QList<QScreen *> screens = QGuiApplication::screens();
            for (QScreen *screen : screens) {
                if (screen->name() == name)
                    return screen;
            }
        }
    }
    return QGuiApplication::primaryScreen();
}

QString XPlatform::deviceModel()
{
    // Initialised once, even when threads make the first call together. An unreadable entry is
    // remembered as an empty string and not tried again.
    static const QString model = readDmi("product_name");
    return model;
}

QString XPlatform::deviceManufacturer()
{
    static const QString manufacturer = readDmi("sys_vendor");
    return manufacturer;
}

QString XPlatform::platform()
{
    return QStringLiteral("linux");
}

void XPlatform::disableTouchFeedback(QWindow *window)
{
    Q_UNUSED(window);
}

void XPlatform::requestCameraPermission(QObject *context, std::function<void(bool granted)> done)
{
    if (!done)
        return;
    QObject *receiver = context ? context : QCoreApplication::instance();
    if (!receiver)
        return;
    // Queued although the answer is already known, so done never runs before this function
    // returns. With neither a context nor an application there is no event loop to use, and done
    // is dropped.
    QMetaObject::invokeMethod(receiver, [done = std::move(done)] { done(true); },
                              Qt::QueuedConnection);
}

// ---- hardware usage and logs ----

namespace {

// "MemTotal:       16318412 kB" -> bytes; -1 when the line is missing.
qint64 memoryTotalBytes()
{
    // /proc files report a size of 0, so read them to their end rather than by size.
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = meminfo.read(64 * 1024).split('\n');
    for (const QByteArray &raw : lines) {
        // simplified() folds each run of spaces into one, so the split gives "MemTotal:",
        // "16318412", "kB" and field 1 is the number: 16318412 * 1024 = 16710053888 bytes. A
        // missing number becomes an empty field, fails the conversion and ends as -1.
        const QByteArray line = raw.simplified();
        if (!line.startsWith("MemTotal:"))
            continue;
        const QList<QByteArray> fields = line.split(' ');
        bool ok = false;
        const qint64 kib = fields.value(1).toLongLong(&ok);
        return ok && kib > 0 ? kib * 1024 : -1;
    }
    return -1;
}

// The mutex guards both other fields; they are read and written only while it is held.
struct LogSettings
{
    QMutex mutex;
    QString folder;
    XPlatform::LogPacker packer;
};

LogSettings &logSettings()
{
    static LogSettings settings;
    return settings;
}

} // namespace

QVariantMap XPlatform::queryHardwareUsage()
{
    QVariantMap usage;
    const qint64 memory = memoryTotalBytes();
    if (memory > 0)
        usage.insert(QStringLiteral("memory_total_space"), memory);
    const QStorageInfo storage(XEnvironment::homeDirPath());
    if (storage.isValid() && storage.isReady())
        usage.insert(QStringLiteral("disk_left_space"), storage.bytesAvailable());
    return usage;
}

void XPlatform::queryHardwareUsage(const std::function<void(const QVariantMap &usage)> &done)
{
    if (done)
        done(queryHardwareUsage());
}

void XPlatform::setLogFolder(const QString &folder)
{
    QMutexLocker lock(&logSettings().mutex);
    logSettings().folder = folder;
}

QString XPlatform::logFolder()
{
    QMutexLocker lock(&logSettings().mutex);
    return logSettings().folder;
}

void XPlatform::setLogPacker(LogPacker packer)
{
    QMutexLocker lock(&logSettings().mutex);
    logSettings().packer = std::move(packer);
}

void XPlatform::takeLog(const QString &zipPath, QObject *context, std::function<void(bool ok)> done)
{
    QString folder;
    LogPacker packer;
    {
        // Both are copied under one lock, so the job keeps a matching folder and packer if the
        // settings change meanwhile, and the lock is not held during the packing.
        QMutexLocker lock(&logSettings().mutex);
        folder = logSettings().folder;
        packer = logSettings().packer;
    }
    QObject *receiver = context ? context : QCoreApplication::instance();
    const QPointer<QObject> guard(receiver);
    // Refusal and background job both answer through this. The call is queued to the receiver's
    // thread, so done does not run inside takeLog, and it is dropped once the receiver is gone.
    auto answer = [guard, done](bool ok) {
        if (!done || !guard)
            return;
        QMetaObject::invokeMethod(guard, [done, ok] { done(ok); }, Qt::QueuedConnection);
    };
    // A relative target would depend on the working directory at the moment the worker runs.
    if (folder.isEmpty() || !packer || zipPath.isEmpty() || !QDir::isAbsolutePath(zipPath)) {
        qWarning() << "[FAIL] can not take the log: no log folder, packer or absolute target";
        answer(false);
        return;
    }
    // The job captures copies, so nothing in it refers to the caller's arguments after takeLog has
    // returned.
    XDispatch::runInBackground(nullptr, [folder, packer, zipPath, answer] {
        const bool ok = packer(folder, zipPath);
        if (!ok)
            qWarning() << "[FAIL] can not pack the log into" << zipPath;
        answer(ok);
    });
}
