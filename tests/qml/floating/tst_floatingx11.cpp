#include "FileDialogDriver.h"
#include "KelboContext.h"
#include "MvFloatingDesktop.h"
#include "TestAppContext.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QProcess>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWindow>
#include <QtQuickTest>

#include <csignal>
#include <sys/prctl.h>

// The desktop of the test's own X server, handed to QML as "desktop": a window manager and a
// compositor of the test's own, and the hands and eyes of a person in front of it. Pointer input
// goes in through the server (xdotool), so it reaches whichever window is on top there; the
// screen is read back from the server.
class FloatingDesk : public QObject
{
    Q_OBJECT
    // Both the window manager and the compositor run, as the floating tool needs them.
    Q_PROPERTY(bool isReady READ isReady CONSTANT)
    Q_PROPERTY(QString missing READ missing CONSTANT)

public:
    FloatingDesk(const QString &folder, const QString &missing)
        : m_folder(folder)
        , m_missing(missing)
    {
    }

    bool isReady() const { return m_missing.isEmpty(); }
    QString missing() const { return m_missing; }

    Q_INVOKABLE QUrl url(const QString &name) const { return QUrl::fromLocalFile(QDir(m_folder).filePath(name)); }
    Q_INVOKABLE bool exists(const QUrl &url) const { return QFile::exists(url.toLocalFile()); }

    // A top-level window of this program by its object name; null when there is none.
    Q_INVOKABLE QObject *window(const QString &name) const
    {
        const QWindowList windows = QGuiApplication::topLevelWindows();
        for (QWindow *window : windows) {
            if (window->objectName() == name)
                return window;
        }
        return nullptr;
    }

    Q_INVOKABLE bool click(int x, int y) const
    {
        if (!xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(x), QString::number(y)}))
            return false;
        QTest::qWait(100);
        return xdotool({QStringLiteral("click"), QStringLiteral("1")});
    }

    // Presses at the first point, moves through the others at a hand's pace, releases at the last.
    Q_INVOKABLE bool drag(const QVariantList &points) const
    {
        if (points.isEmpty())
            return false;
        const QPoint first = points.constFirst().toPoint();
        QStringList arguments{QStringLiteral("mousemove"), QString::number(first.x()), QString::number(first.y()),
                              QStringLiteral("sleep"), QStringLiteral("0.1"), QStringLiteral("mousedown"),
                              QStringLiteral("1")};
        for (qsizetype i = 1; i < points.size(); ++i) {
            const QPoint p = points.at(i).toPoint();
            arguments << QStringLiteral("sleep") << QStringLiteral("0.03") << QStringLiteral("mousemove")
                      << QString::number(p.x()) << QString::number(p.y());
        }
        arguments << QStringLiteral("sleep") << QStringLiteral("0.05") << QStringLiteral("mouseup") << QStringLiteral("1");
        return xdotool(arguments);
    }

    // Types the text on the keyboard: it goes to whichever window has the focus on the server.
    Q_INVOKABLE bool type(const QString &text) const
    {
        return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("80"), text});
    }

    // Whether the window manager stacks `upper` above `lower`, as it lists its windows on the
    // root window from the bottom up. False when either is not listed.
    Q_INVOKABLE bool isStackedAbove(QObject *upper, QObject *lower) const
    {
        auto *upperWindow = qobject_cast<QWindow *>(upper);
        auto *lowerWindow = qobject_cast<QWindow *>(lower);
        if (!upperWindow || !lowerWindow)
            return false;
        const QList<WId> stacking = clientStacking();
        const qsizetype upperAt = stacking.indexOf(upperWindow->winId());
        const qsizetype lowerAt = stacking.indexOf(lowerWindow->winId());
        return upperAt >= 0 && lowerAt >= 0 && upperAt > lowerAt;
    }

    // The colour on the screen at (x, y), as the X server shows it.
    Q_INVOKABLE QColor pixel(int x, int y) const
    {
        QScreen *screen = QGuiApplication::primaryScreen();
        const QImage image = screen ? screen->grabWindow(0, x, y, 1, 1).toImage() : QImage();
        return image.isNull() ? QColor() : image.pixelColor(0, 0);
    }

    Q_INVOKABLE bool answerFileDialog(const QUrl &url) const { return FileDialogDriver::answer(url.toLocalFile()); }

    // Makes `window` the program's window, as the program does with its root window, so that
    // going full screen and back acts on it; null lets it go again.
    Q_INVOKABLE bool adoptWindow(QObject *window) const
    {
        auto *quickWindow = qobject_cast<QQuickWindow *>(window);
        KelboContext *context = KelboContext::instance();
        if (!context || (window && !quickWindow))
            return false;
        context->setWindow(quickWindow);
        return true;
    }

private:
    // The managed windows from the bottom of the stack up, from the root window's
    // _NET_CLIENT_LIST_STACKING, which xprop prints as "…: window id # 0x400005, 0x600003".
    static QList<WId> clientStacking()
    {
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
        if (!xprop.waitForFinished(10000) || xprop.exitStatus() != QProcess::NormalExit || xprop.exitCode() != 0) {
            qWarning().noquote() << "[FAIL] xprop" << QString::fromLocal8Bit(xprop.readAllStandardError());
            return {};
        }
        const QString output = QString::fromLocal8Bit(xprop.readAllStandardOutput());
        const qsizetype hash = output.indexOf(QLatin1Char('#'));
        QList<WId> windows;
        if (hash < 0)
            return windows;
        const QStringList ids = output.mid(hash + 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString &id : ids) {
            bool ok = false;
            const WId window = id.trimmed().toULongLong(&ok, 16);
            if (ok)
                windows.append(window);
        }
        return windows;
    }

    bool xdotool(const QStringList &arguments) const
    {
        QProcess tool;
        tool.start(QStringLiteral("xdotool"), arguments);
        if (!tool.waitForFinished(20000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
            qWarning().noquote() << "[FAIL] xdotool" << arguments.join(QLatin1Char(' '))
                                 << QString::fromLocal8Bit(tool.readAllStandardError());
            return false;
        }
        return true;
    }

    QString m_folder;
    QString m_missing;
};

// Starts openbox and xcompmgr on the test's X server before the tests run, and ends them after.
class FloatingSetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        installQuickTestContext(m_home);
        QDir().mkpath(m_home.filePath(QStringLiteral("files")));
        XEnvironment::loadVars(QStringLiteral(RECORDER_ENV_FILE));
        start(m_windowManager, QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        start(m_compositor, QStringLiteral("xcompmgr"), {});
        // Both announce themselves on the root window a moment after they start.
        MvFloatingDesktop desktop;
        (void)QTest::qWaitFor([&] { return desktop.missingSupport().isEmpty(); }, 10000);
        m_missing = desktop.missingSupport();
        if (!m_missing.isEmpty())
            qWarning().noquote() << "[SKIP] the floating desktop is not ready:" << m_missing;
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        prepareQuickTestEngine(engine);
        auto *desk = new FloatingDesk(m_home.filePath(QStringLiteral("files")), m_missing);
        desk->setParent(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("desktop"), desk);
    }

    void cleanupTestCase()
    {
        stop(m_compositor);
        stop(m_windowManager);
    }

private:
    static void start(QProcess &process, const QString &name, const QStringList &arguments)
    {
        const QString program = QStandardPaths::findExecutable(name);
        if (program.isEmpty())
            return;
        // Nothing stays behind when the test dies.
        process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        process.start(program, arguments);
        process.waitForStarted(5000);
    }

    static void stop(QProcess &process)
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(3000))
            process.kill();
        process.waitForFinished(3000);
    }

    QTemporaryDir m_home;
    QProcess m_windowManager;
    QProcess m_compositor;
    QString m_missing;
};

int main(int argc, char **argv)
{
    // The recorder's save dialog is the widgets file dialog, which needs a QApplication.
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    FloatingSetup setup;
    return quick_test_main_with_setup(argc, argv, "floatingx11", QUICK_TEST_SOURCE_DIR, &setup);
}

#include "tst_floatingx11.moc"
