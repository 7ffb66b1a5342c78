/*
 * Creates the process-wide context on demand and answers its calls, largely by passing them on to
 * Qt or the X helpers. instance() runs the stored factory, and one mutex guards both that factory
 * and the instance pointer. Settings pass through toPlain and convertSetting, so that a caller
 * gets back a value of its default's type. Posted work goes to the main XDispatch queue, with
 * script functions wrapped in XQmlCallback first. The window given to setWindow feeds eventFilter,
 * and the network state is fetched from the system on first use, before a value set by hand is
 * applied.
 */
#include "KelboContext.h"

#include "XClipboardContent.h"
#include "XDispatch.h"
#include "XEnvironment.h"
#include "XPlatform.h"
#include "XQmlCallback.h"
#include "XS.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMimeDatabase>
#include <QMutex>
#include <QNetworkInformation>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QSettings>
#include <QThread>

namespace {

// Guards contextFactory and contextInstance. It is not recursive, so code holding it must not
// delete a context, whose destructor locks it too.
QMutex instanceMutex;
KelboContext::Factory contextFactory;
KelboContext *contextInstance = nullptr;

bool isListType(int type)
{
    return type == QMetaType::QVariantList || type == QMetaType::QStringList;
}

// Values from QML arrive as QJSValue; settings and conversions want plain variants.
QVariant toPlain(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        return value.value<QJSValue>().toVariant();
    return value;
}

// The stored value as the default's type. The INI backend keeps only text ("false", "1") and
// reads a one-element list back as a single string, so both are mended here.
QVariant convertSetting(const QVariant &stored, const QVariant &def)
{
    // With no default there is no type to aim for, so the stored value goes back as it was read.
    if (!def.isValid())
        return stored;
    const int type = def.metaType().id();
    if (isListType(type)) {
        QVariant list = stored;
        // With a QStringList default, the stored text "a" becomes a list holding "a", and an empty
        // text becomes an empty list instead of a list with one empty string.
        if (!isListType(stored.metaType().id())) {
            const QString text = stored.toString();
            list = text.isEmpty() ? QVariant(QVariantList{}) : QVariant(QVariantList{stored});
        }
        // A failed convert() leaves a null value of the target type in the variant, so the default
        // is returned in its place.
        if (!list.convert(def.metaType()))
            return def;
        return list;
    }
    // Bool is settled ahead of the same-type and shape checks below, so a bool default sends any
    // stored value through XS::toBool.
    if (type == QMetaType::Bool)
        return XS::toBool(stored);
    if (stored.metaType() == def.metaType())
        return stored;
    if (isListType(stored.metaType().id()) || stored.metaType().id() == QMetaType::QVariantMap)
        return def;  // a list or map read with a scalar default: not this setting's shape
    QVariant value = stored;
    // Blanks around the text are dropped before conversion: " 12 " with an int default gives 12,
    // while "abc" fails to convert and gives the default.
    if (stored.metaType().id() == QMetaType::QString)
        value = stored.toString().trimmed();
    if (!value.convert(def.metaType()))
        return def;
    return value;
}

// Null, with a log line, unless the application object is a QGuiApplication. Each caller tests the
// result before using it.
QClipboard *clipboard()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        qWarning().noquote() << "[FAIL] no clipboard without a GUI application";
        return nullptr;
    }
    return QGuiApplication::clipboard();
}

// Makes `context` follow the system's reachability when a reachability service is available;
// without one the context keeps what it was told.
void watchNetworkReachability(KelboContext *context)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    // QNetworkInformation has no instance until a backend is loaded, so loading is tried only when
    // nothing in the process has done it yet.
    if (!QNetworkInformation::instance()
        && !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        qInfo("[SKIP] no network reachability service: the network counts as reachable");
        return;
    }
    QNetworkInformation *info = QNetworkInformation::instance();
    const auto follow = [context](QNetworkInformation::Reachability reachability) {
        context->setNetworkAccessible(reachability != QNetworkInformation::Reachability::Disconnected);
    };
    // With the context as receiver, Qt drops the connection when the context is destroyed, so the
    // captured pointer is not used after that.
    QObject::connect(info, &QNetworkInformation::reachabilityChanged, context, follow);
    // The signal reports changes only, so the present state is applied once here. Only
    // Disconnected counts as unreachable; Unknown, Local and Site leave the network reachable.
    follow(info->reachability());
}

} // namespace

// Clipboard changes are forwarded only if a QGuiApplication exists at construction; a context made
// earlier is not connected later.
KelboContext::KelboContext(QObject *parent)
    : QObject(parent)
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(QGuiApplication::clipboard(), &QClipboard::changed, this,
                [this](QClipboard::Mode mode) {
                    if (mode == QClipboard::Clipboard)
                        Q_EMIT clipboardChanged();
                });
    }
}

// The pointer is cleared only if it names this object: a context that lost the race in instance()
// is deleted too, and must not wipe out the winner's registration.
KelboContext::~KelboContext()
{
    if (m_window)
        m_window->removeEventFilter(this);
    QMutexLocker locker(&instanceMutex);
    if (contextInstance == this)
        contextInstance = nullptr;
}

void KelboContext::setFactory(Factory factory)
{
    QMutexLocker locker(&instanceMutex);
    contextFactory = std::move(factory);
}

// Creation runs in three steps: copy the factory under the lock, run it unlocked, then lock again
// to publish the result. Two threads may therefore both build a context, and the second lock
// decides which one is kept.
KelboContext *KelboContext::instance()
{
    QMutexLocker locker(&instanceMutex);
    if (contextInstance)
        return contextInstance;
    if (!XEnvironment::isInitialized())
        qWarning().noquote() << "[Warning] application context made before the environment";
    // The factory may construct objects that call instance() indirectly; do not hold the lock.
    const Factory factory = contextFactory;
    locker.unlock();
    KelboContext *made = factory ? factory() : nullptr;
    // A missing factory and a factory that returns null both end in the plain base context.
    if (!made)
        made = new KelboContext;
    locker.relock();
    if (contextInstance && contextInstance != made) {
        // Another thread won the race: keep its instance.
        locker.unlock();
        delete made;
        return contextInstance;
    }
    contextInstance = made;
    if (QCoreApplication *app = QCoreApplication::instance()) {
        // A QObject belongs to the thread that made it, and the first call may come from a worker.
        // Qt can not move an object that has a parent, so only a parentless context is handed to
        // the application's thread.
        if (made->thread() != app->thread() && !made->parent())
            made->moveToThread(app->thread());
    }
    locker.unlock();
    XS::initSingleton(made, &KelboContext::destroyInstance);
    return made;
}

bool KelboContext::hasInstance()
{
    QMutexLocker locker(&instanceMutex);
    return contextInstance != nullptr;
}

// The pointer is cleared under the lock, but the delete waits until the lock is released: the
// destructor takes the same mutex and would otherwise deadlock. Calling this with no instance does
// nothing.
void KelboContext::destroyInstance()
{
    KelboContext *context = nullptr;
    {
        QMutexLocker locker(&instanceMutex);
        context = contextInstance;
        contextInstance = nullptr;
    }
    delete context;
}

// The engine is not owned. The QPointer turns null when the engine is deleted, and script
// callbacks are given whichever engine is set when they are posted.
void KelboContext::setEngine(QQmlEngine *engine)
{
    m_engine = engine;
}

QQmlEngine *KelboContext::engine() const
{
    return m_engine;
}

// Only one window is watched at a time. The filter is taken off the old window first, so that its
// keys and clicks stop reaching eventFilter. Null just stops the watching.
void KelboContext::setWindow(QQuickWindow *window)
{
    if (m_window == window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
}

QQuickWindow *KelboContext::window() const
{
    return m_window;
}

// Looks up the stored value and shapes it after the default. For a key stored as the text "5", an
// int default of 3 gives 5; if the key is absent the result is 3.
QVariant KelboContext::setting(const QString &key, const QVariant &def) const
{
    // Without a default from the caller, the application's own default for the key gives the
    // type the stored text is read back as.
    const QVariant plainDefault = def.isValid() ? toPlain(def) : settingDefault(key);
    const QVariant stored = QSettings().value(key);
    if (!stored.isValid())
        return plainDefault;
    return convertSetting(toPlain(stored), plainDefault);
}

QVariant KelboContext::settingDefault(const QString &) const
{
    return {};
}

// A script value is unwrapped first, so QSettings receives an ordinary variant that setting() can
// convert back.
void KelboContext::setSetting(const QString &key, const QVariant &value)
{
    QSettings settings;
    settings.setValue(key, toPlain(value));
}

QVariant KelboContext::env(const QString &key, const QVariant &def) const
{
    return XEnvironment::var(key, toPlain(def));
}

QVariant KelboContext::envChoice(const QString &key, const QString &choiceKey,
                                 const QVariant &def) const
{
    return XEnvironment::varChoice(key, choiceKey, toPlain(def));
}

QVariant KelboContext::envDeviceChoice(const QString &key, const QVariant &def) const
{
    return XEnvironment::varDeviceChoice(key, toPlain(def));
}

void KelboContext::post(QObject *context, const QString &name, Task task)
{
    XDispatch::main()->post(context, name, std::move(task));
}

void KelboContext::postLater(QObject *context, const QString &name, int ms, Task task)
{
    XDispatch::main()->postLater(context, name, ms, std::move(task));
}

// Removing before posting keeps at most one pending task per context and name. The order matters:
// the other way round, the removal would take out the new task as well.
void KelboContext::postUnique(QObject *context, const QString &name, Task task)
{
    const XDispatchPtr queue = XDispatch::main();
    queue->remove(context, name);
    queue->post(context, name, std::move(task));
}

void KelboContext::postUniqueLater(QObject *context, const QString &name, int ms, Task task)
{
    const XDispatchPtr queue = XDispatch::main();
    queue->remove(context, name);
    queue->postLater(context, name, ms, std::move(task));
}

bool KelboContext::postContains(QObject *context, const QString &name) const
{
    return XDispatch::main()->has(context, name);
}

void KelboContext::postCancel(QObject *context, const QString &name)
{
    XDispatch::main()->remove(context, name);
}

void KelboContext::postLater(QObject *context, int ms, const QJSValue &fn)
{
    postLater(context, QString(), ms, fn);
}

// The lambda holds its own copy of the callback, because the task runs after this method has
// returned. The Task wrapper selects the native overload, which does the posting.
void KelboContext::postLater(QObject *context, const QString &name, int ms, const QJSValue &fn)
{
    const XQmlCallback callback(fn, m_engine);
    if (!callback)
        return;
    postLater(context, name, ms, Task([callback] { callback.call(); }));
}

// The callback is tested before the native form is called, so an unusable function leaves a task
// already pending under this name in place.
void KelboContext::postUniqueLater(QObject *context, const QString &name, int ms,
                                   const QJSValue &fn)
{
    const XQmlCallback callback(fn, m_engine);
    if (!callback)
        return;
    postUniqueLater(context, name, ms, Task([callback] { callback.call(); }));
}

QString KelboContext::preferredScreen() const
{
    return m_preferredScreen;
}

void KelboContext::setPreferredScreen(const QString &name)
{
    if (m_preferredScreen == name)
        return;
    m_preferredScreen = name;
    Q_EMIT preferredScreenChanged();
}

// The window is moved to the preferred screen before it is shown, so that it fills that screen. If
// XPlatform names none, it goes full screen where it is.
void KelboContext::enterFullScreen()
{
    if (!m_window)
        return;
    if (QScreen *screen = XPlatform::preferredScreen(); screen && m_window->screen() != screen)
        m_window->setScreen(screen);
    m_window->showFullScreen();
}

void KelboContext::exitFullScreen()
{
    if (m_window)
        m_window->showNormal();
}

// Only the last suffix is cut: "a.tar.gz" gives "a.tar" without its suffix, and urlFileSuffix
// gives "gz". The query and fragment are not part of the path and play no role.
QString KelboContext::urlFileName(const QUrl &url, bool withSuffix) const
{
    const QFileInfo info(url.path());
    return withSuffix ? info.fileName() : info.completeBaseName();
}

QString KelboContext::urlFileSuffix(const QUrl &url) const
{
    return QFileInfo(url.path()).suffix();
}

// An empty file also gives 0; urlFileExists tells it apart from a missing one.
qint64 KelboContext::urlFileSize(const QUrl &url) const
{
    const QString path = XS::resolveLocalFile(url);
    if (path.isEmpty())
        return 0;
    const QFileInfo info(path);
    return info.isFile() ? info.size() : 0;
}

bool KelboContext::urlFileExists(const QUrl &url) const
{
    const QString path = XS::resolveLocalFile(url);
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// Paths starting with ":" are Qt resources compiled into the program, which can not be deleted, so
// they are refused along with folders and missing files.
bool KelboContext::urlFileDelete(const QUrl &url) const
{
    const QString path = XS::resolveLocalFile(url);
    if (path.isEmpty() || path.startsWith(QLatin1Char(':')) || !QFileInfo(path).isFile())
        return false;
    return QFile::remove(path);
}

// The checks run from harmless to destructive: both paths are tested and the folder is made before
// an old target is removed.
bool KelboContext::urlFileCopy(const QUrl &from, const QUrl &to) const
{
    const QString source = XS::resolveLocalFile(from);
    const QString target = XS::resolveLocalFile(to);
    if (source.isEmpty() || target.isEmpty() || target.startsWith(QLatin1Char(':'))
        || !QFileInfo(source).isFile()) {
        qWarning().noquote() << "[FAIL] can not copy" << from.toString() << "to" << to.toString();
        return false;
    }
    const QFileInfo targetInfo(target);
    // Canonical paths see through links and "..", so two spellings of one file compare equal.
    // Without this early success, the removal below would delete the source itself. A target that
    // does not exist has an empty canonical path and never matches the existing source.
    if (QFileInfo(source).canonicalFilePath() == targetInfo.canonicalFilePath())
        return true;
    if (!XS::makePath(targetInfo.absolutePath()))
        return false;
    // QFile::copy does not overwrite, so an existing target has to go first. If the copy then
    // fails, the old target is already gone.
    if (targetInfo.exists() && !QFile::remove(target)) {
        qWarning().noquote() << "[FAIL] can not replace" << target;
        return false;
    }
    if (!QFile::copy(source, target)) {
        qWarning().noquote() << "[FAIL] can not copy" << source << "to" << target;
        return false;
    }
    // Copies of resources are read-only; the copy belongs to the user.
    QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
    return true;
}

QUrl KelboContext::urlFolder(const QUrl &url) const
{
    if (url.isEmpty())
        return {};
    return XS::baseUrl(url.adjusted(QUrl::RemoveFilename | QUrl::RemoveQuery | QUrl::RemoveFragment),
                       true);
}

QUrl KelboContext::urlFolderResolved(const QUrl &folder, const QString &relative) const
{
    return XS::baseUrl(folder, true).resolved(QUrl(relative));
}

QUrl KelboContext::urlResolved(const QUrl &url, const QString &name) const
{
    return url.resolved(QUrl(name));
}

// Judged by the name alone without opening the file, so it also works for remote URLs. An unknown
// suffix gives "application/octet-stream".
QString KelboContext::urlMimeType(const QUrl &url) const
{
    return QMimeDatabase().mimeTypeForFile(url.path(), QMimeDatabase::MatchExtension).name();
}

QUrl KelboContext::urlFromUserInput(const QString &text) const
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    const QUrl url = QUrl::fromUserInput(trimmed);
    return url.isValid() ? url : QUrl();
}

// Qt puts alpha first: half-transparent red gives "#80ff0000", opaque red "#ff0000".
QString KelboContext::colorHex(const QColor &color) const
{
    if (!color.isValid())
        return {};
    return color.alpha() < 255 ? color.name(QColor::HexArgb) : color.name(QColor::HexRgb);
}

// A variant already holding a QColor is returned directly, which keeps its exact components;
// anything else is read through its text form.
QColor KelboContext::asColor(const QVariant &value) const
{
    const QVariant plain = toPlain(value);
    if (plain.metaType() == QMetaType::fromType<QColor>())
        return plain.value<QColor>();
    const QString text = plain.toString().trimmed();
    if (text.isEmpty())
        return {};
    return QColor::fromString(text);
}

bool KelboContext::hasClipboardContent() const
{
    const QClipboard *board = clipboard();
    if (!board)
        return false;
    return XClipboardContent::isUsable(board->mimeData(QClipboard::Clipboard));
}

// A picture wins over a file list, and if saving it fails the result is empty, with no fall back
// to the files. Each call with a picture writes a new file, so hasClipboardContent is the one to
// use for a mere check.
QList<QUrl> KelboContext::clipboardImages() const
{
    const QClipboard *board = clipboard();
    if (!board)
        return {};
    const QMimeData *data = board->mimeData(QClipboard::Clipboard);
    if (XClipboardContent::hasPicture(data)) {
        const QUrl saved = XClipboardContent::savePicture(data, tempDir().absolutePath());
        return saved.isEmpty() ? QList<QUrl>() : QList<QUrl>{saved};
    }
    return XClipboardContent::imageFiles(data);
}

bool KelboContext::setClipboardImage(const QImage &image)
{
    if (image.isNull()) {
        qWarning().noquote() << "[FAIL] no picture to put on the clipboard";
        return false;
    }
    QClipboard *board = clipboard();
    if (!board)
        return false;
    board->setImage(image, QClipboard::Clipboard);
    return true;
}

QString KelboContext::clipboardText() const
{
    const QClipboard *board = clipboard();
    return board ? XClipboardContent::textOf(board->mimeData(QClipboard::Clipboard)) : QString();
}

void KelboContext::setClipboardText(const QString &text)
{
    if (QClipboard *board = clipboard())
        board->setText(text, QClipboard::Clipboard);
}

void KelboContext::clearClipboard()
{
    if (QClipboard *board = clipboard())
        board->clear();
}

QString KelboContext::makeUniqueName() const
{
    return XS::makeUniqueName(true);
}

QString KelboContext::version() const
{
    return XEnvironment::versionName();
}

QDir KelboContext::homeTempDir() const
{
    return QDir(XEnvironment::homeDirPath() + QStringLiteral("/temp"));
}

// Override this to move the saved clipboard pictures elsewhere. The QDir only names the folder;
// savePicture creates it when needed.
QDir KelboContext::tempDir() const
{
    return homeTempDir();
}

// The list is copied here, so selectors that an override adds after calling the base are missing
// from qmlFeatures().
void KelboContext::onQmlFeatures(QStringList &selectors)
{
    m_qmlFeatures = selectors;
}

QStringList KelboContext::qmlFeatures() const
{
    return m_qmlFeatures;
}

void KelboContext::onBackKeyEvent()
{
}

bool KelboContext::onBlockIntent(const QUrl &url)
{
    Q_UNUSED(url);
    return false;
}

// Observes without consuming: the base filter returns false, so the window still receives each
// event. Back acts on release, while its press counts as user interaction like any other key.
bool KelboContext::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyRelease
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Back) {
        onBackKeyEvent();
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
    case QEvent::KeyPress:
    case QEvent::Wheel:
        Q_EMIT userInteration();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// The flag is set before the watcher starts, because the watcher calls setNetworkAccessible, which
// calls back into this method; set afterwards, the calls would recurse without end. It also means
// that a first read without a GUI application or reachability service is not retried.
bool KelboContext::isNetworkAccessible() const
{
    if (!m_networkWatched) {
        m_networkWatched = true;
        watchNetworkReachability(const_cast<KelboContext *>(this));
    }
    return m_networkAccessible;
}

// If the system is disconnected and the first call passes true, the state first drops to false and
// then returns to true, with a signal for each change. Later system changes still replace a value
// set here.
void KelboContext::setNetworkAccessible(bool accessible)
{
    // The system's state is read first, so that a value set here is not overwritten by it.
    isNetworkAccessible();
    if (m_networkAccessible == accessible)
        return;
    m_networkAccessible = accessible;
    Q_EMIT isNetworkAccessibleChanged();
}
