#include "MvStartup.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <chrono>
#include <cstdio>

// The program's own start-up with a root file named by MIRVALE_PROBE_ROOT (the program's
// main.qml when unset). It prints, on the monotonic clock the benchmark shares, when the first
// frame of any window was shown and when the workspace reported its screens settled, then ends.
namespace {

long long nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool g_frameSeen = false;
bool g_screensSeen = false;
bool g_waitForScreens = false;

void finishWhenDone()
{
    if (g_frameSeen && (g_screensSeen || !g_waitForScreens))
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
}

void screensSettled()
{
    if (g_screensSeen)
        return;
    g_screensSeen = true;
    std::printf("screens %lld\n", nowNs());
    std::fflush(stdout);
    finishWhenDone();
}

void frameShown()
{
    if (g_frameSeen)
        return;
    g_frameSeen = true;
    std::printf("frame %lld\n", nowNs());
    std::fflush(stdout);
    finishWhenDone();
}

} // namespace

// Receives the workspace's screenDetected, whose signature only QML knows.
class ScreensListener : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

public Q_SLOTS:
    void onScreenDetected() { screensSettled(); }
};

namespace {

// Watches the windows as they appear: their first frame, and the workspace's screenDetected.
void watch()
{
    auto *timer = new QTimer(qApp);
    auto *listener = new ScreensListener(qApp);
    timer->setInterval(1);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, listener] {
        const QWindowList windows = QGuiApplication::topLevelWindows();
        for (QWindow *window : windows) {
            auto *quick = qobject_cast<QQuickWindow *>(window);
            if (!quick || quick->property("mvProbeWatched").toBool())
                continue;
            quick->setProperty("mvProbeWatched", true);
            QObject::connect(quick, &QQuickWindow::frameSwapped, qApp, frameShown);
        }
        if (!g_waitForScreens || g_screensSeen) {
            if (g_frameSeen)
                timer->stop();
            return;
        }
        for (QWindow *window : windows) {
            if (window->property("readyToRead").toBool()) {
                screensSettled();  // settled before the watch came by
                return;
            }
            const QList<QQuickItem *> items = window->findChildren<QQuickItem *>();
            for (QQuickItem *item : items) {
                if (item->metaObject()->indexOfSignal("screenDetected()") < 0 || item->property("mvProbeWatched").toBool())
                    continue;
                item->setProperty("mvProbeWatched", true);
                QObject::connect(item, SIGNAL(screenDetected()), listener, SLOT(onScreenDetected()));
            }
        }
    });
    timer->start();
}

} // namespace

int main(int argc, char *argv[])
{
    const QString root = qEnvironmentVariable("MIRVALE_PROBE_ROOT");
    g_waitForScreens = root.isEmpty();
    qAddPreRoutine(watch);
    return MvStartup::run(argc, argv, root.isEmpty() ? QUrl(QStringLiteral("qrc:///qml/Mirvale/main.qml"))
                                                     : QUrl::fromLocalFile(root));
}

#include "StartupProbe.moc"
