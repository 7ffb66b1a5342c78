#include "MvStartup.h"

#include "KelboContext.h"
#include "MvContext.h"
#include "MvKeyboard.h"
#include "MvMessageLog.h"
#include "XDispatch.h"
#include "XEnvironment.h"
#include "XMallocTuning.h"
#include "XPlatform.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStandardPaths>

#ifdef MIRVALE_HAS_WEBENGINE
#include <QtWebEngineQuick/qtwebenginequickglobal.h>
#endif

#include <cstdio>
#include <memory>

namespace {

const QString OpenProjectTask = QStringLiteral("openProject");

// Runs after the event loop or after a failed start: the engine (and with it every QML object)
// goes first, then the context, the options and the application. The lock is released last,
// when run() returns.
void tearDown(std::unique_ptr<QQmlApplicationEngine> &engine, QVariantMap &options,
              std::unique_ptr<QApplication> &application)
{
    engine.reset();
    KelboContext::destroyInstance();
    options.clear();
    application.reset();
}

} // namespace

QString MvStartup::lockFilePath()
{
    // /tmp is shared by every user: another user's lock must not block this one. TMPDIR, when
    // set, is the user's own choice; otherwise the per-user runtime folder.
    QString folder;
    if (qEnvironmentVariableIsEmpty("TMPDIR"))
        folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("Mirvale.lock"));
}

int MvStartup::run(int argc, char *argv[], const QUrl &rootUrl)
{
    // Before anything else runs: it may start the program again.
    XMallocTuning::restartWithHugePages(argv);
    MvMessageLog::install();

    QLockFile lock(lockFilePath());
    if (!lock.tryLock(100)) {
        qWarning("prevent multiple application instances");
        return 1;
    }

    QQuickWindow::setDefaultAlphaBuffer(true);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    // Media plays through GStreamer, which also runs without a sound server; a user's choice stays.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "gstreamer");
    XPlatform::initializePlatform(argc, argv);
    MvKeyboard::prepareEnvironment();
    MvContext::installFactory();

    QCoreApplication::setOrganizationName(QStringLiteral("Mirvale"));
    QCoreApplication::setApplicationName(QStringLiteral("Mirvale"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Mirvale"));
#ifdef MIRVALE_HAS_WEBENGINE
    // The web engine shares its graphics context with Qt Quick: set up before the application.
    QtWebEngineQuick::initialize();
#endif
    auto application = std::make_unique<QApplication>(argc, argv);
    XEnvironment::initialize(QStringLiteral("Mirvale"));
    // Support receives this folder through takeLog.
    MvMessageLog::openFolder(QDir(XEnvironment::homeDirPath()).filePath(QStringLiteral("log")));
    QCoreApplication::setApplicationVersion(XEnvironment::versionName());

    QVariantMap options;
    std::unique_ptr<QQmlApplicationEngine> engine;
    switch (parseCommandLine(*application, options)) {
    case ParseResult::Run:
        break;
    case ParseResult::ExitSuccess:
        tearDown(engine, options, application);
        return 0;
    case ParseResult::ExitFailure:
        tearDown(engine, options, application);
        return 1;
    }

    XPlatform::initializeApplication(application.get(), options);
    XPlatform::requestKeepAwake(true);
    XPlatform::requestCustomUrlHandling(QString(), &MvStartup::acceptsHandOver);
    QObject::connect(XPlatform::notifications(), &XPlatformNotifications::customUrlIntent,
                     [](const QUrl &url) { openProject(url); });

    // The controls draw their own backgrounds; Linux would otherwise pick Fusion, which does
    // not take them.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    engine = std::make_unique<QQmlApplicationEngine>();
    XPlatform::initializeQmlEngine(engine.get(), options);
    KelboContext::instance()->setEngine(engine.get());
    engine->addImportPath(XPlatform::applicationResPath(QStringLiteral("qml")));
    engine->addImportPath(QStringLiteral("qrc:///qml"));
    engine->load(rootUrl);

    int result = 0;
    QQuickWindow *window = nullptr;
    if (engine->rootObjects().isEmpty()) {
        qWarning("fail to load main page");
        result = 1;
    } else if (!(window = qobject_cast<QQuickWindow *>(engine->rootObjects().constFirst()))) {
        qWarning("fail to get main window");
        result = 2;
    }

    if (window) {
        XPlatform::initializeWindow(window, options);
        KelboContext::instance()->setWindow(window);
        XPlatform::disableTouchFeedback(window);
        QObject::connect(application.get(), &QCoreApplication::aboutToQuit, window,
                         [window] { QMetaObject::invokeMethod(window, "release"); });
        requestPermissions();
        openProject(options.value(QStringLiteral("project")));
        result = application->exec();
    }

    tearDown(engine, options, application);
    return result;
}

MvStartup::ParseResult MvStartup::parseCommandLine(const QApplication &application, QVariantMap &options)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QGuiApplication::applicationDisplayName());
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption helpOption(QStringLiteral("help"), QStringLiteral("Displays this help."));
    const QCommandLineOption envOption(QStringLiteral("env"), QStringLiteral("Load environment settings."),
                                       QStringLiteral("file"));
    parser.addOption(helpOption);
    parser.addOption(envOption);
    parser.addPositionalArgument(QStringLiteral("project"), QStringLiteral("The project to open."));

    // parse() rather than process(): process() exits on its own and would skip the tear-down
    // that releases the instance lock.
    if (!parser.parse(application.arguments())) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.errorText()));
        return ParseResult::ExitFailure;
    }
    if (parser.isSet(versionOption)) {
        std::printf("%s %s\n", qPrintable(QCoreApplication::applicationName()),
                    qPrintable(QCoreApplication::applicationVersion()));
        return ParseResult::ExitSuccess;
    }
    if (parser.isSet(helpOption)) {
        std::printf("%s", qPrintable(parser.helpText()));
        return ParseResult::ExitSuccess;
    }
    if (parser.isSet(envOption))
        XEnvironment::loadVars(parser.value(envOption));

    const QStringList positional = parser.positionalArguments();
    if (!positional.isEmpty())
        options.insert(QStringLiteral("project"), positional.constFirst());
    return ParseResult::Run;
}

void MvStartup::requestPermissions()
{
    XPlatform::requestCameraPermission(qApp, [](bool granted) {
        if (!granted)
            qWarning("Camera permission is not granted!");
    });
}

bool MvStartup::acceptsHandOver(const QUrl &url)
{
    if (!url.isLocalFile())
        return false;
    const QString suffix = QFileInfo(url.toLocalFile()).suffix().toLower();
    return suffix == QLatin1String("iwb") || suffix == QLatin1String("notebook")
        || suffix == QLatin1String("mirvale");
}

QUrl MvStartup::projectUrl(const QVariant &project)
{
    if (!project.isValid())
        return {};
    if (project.metaType().id() == QMetaType::QUrl)
        return project.toUrl();

    const QString text = project.toString();
    if (text.startsWith(QLatin1String("file:")))
        return QUrl(text, QUrl::TolerantMode);
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon >= 0 && colon != 1) {
        qWarning().noquote() << "[SKIP] unsupported uri:" << text;
        return {};
    }
    // No colon, or a drive letter before it: a local path.
    return text.isEmpty() ? QUrl() : QUrl::fromLocalFile(text);
}

void MvStartup::openProject(const QVariant &project)
{
    if (!project.isValid() || XDispatch::main()->has(nullptr, OpenProjectTask))
        return;
    const QUrl url = projectUrl(project);
    if (url.isEmpty())
        return;

    qInfo().noquote() << "[OPEN]" << url.toString();
    XDispatch::main()->post(OpenProjectTask, [url] {
        QQuickWindow *window = KelboContext::instance()->window();
        if (!window)
            return;
        QMetaObject::invokeMethod(window, "openProject", Q_ARG(QVariant, QVariant::fromValue(url)));
        XPlatform::requestActivate(window);
    });
}
