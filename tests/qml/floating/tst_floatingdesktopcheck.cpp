#include "MvFloatingDesktop.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <sys/prctl.h>

// What the floating tool asks of the desktop, on an X server of the test's own that starts bare:
// a window manager and then a compositor join it, and the answer follows.
class TestFloatingDesktopCheck : public QObject
{
    Q_OBJECT

private:
    QProcess m_windowManager;
    QProcess m_compositor;

    static bool start(QProcess &process, const QString &name, const QStringList &arguments = {})
    {
        const QString program = QStandardPaths::findExecutable(name);
        if (program.isEmpty())
            return false;
        process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        process.start(program, arguments);
        return process.waitForStarted(5000);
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

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            QSKIP("needs an X server of its own (run under xvfb-run)");
    }

    void cleanupTestCase()
    {
        stop(m_compositor);
        stop(m_windowManager);
    }

    void followsTheDesktop()
    {
        MvFloatingDesktop desktop;
        QVERIFY(desktop.isX11());
        QCOMPARE(desktop.missingSupport(), QStringLiteral("no window manager runs"));

        if (!start(m_windowManager, QStringLiteral("openbox"), {QStringLiteral("--sm-disable")}))
            QSKIP("openbox is not installed");
        QTRY_COMPARE_WITH_TIMEOUT(desktop.missingSupport(), QStringLiteral("no compositor runs"), 10000);

        if (!start(m_compositor, QStringLiteral("xcompmgr")))
            QSKIP("xcompmgr is not installed");
        QTRY_COMPARE_WITH_TIMEOUT(desktop.missingSupport(), QString(), 10000);

        // A compositor that goes away is noticed on the next question.
        stop(m_compositor);
        QTRY_COMPARE_WITH_TIMEOUT(desktop.missingSupport(), QStringLiteral("no compositor runs"), 10000);
    }
};

QTEST_MAIN(TestFloatingDesktopCheck)
#include "tst_floatingdesktopcheck.moc"
