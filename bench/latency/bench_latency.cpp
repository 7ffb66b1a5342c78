// Pen latency: in the program's real window on an X server, synthetic pen moves are posted as
// input events carrying their timestamps, 120 a second, in strokes across the page; for each
// move, the time from its timestamp to the frame swap that first shows it (the first frame
// synchronised after the move was delivered). Median and 99th percentile, on an empty page, on
// a page of 10,000 strokes of 200 points, and on such a page in a document of 100 such pages;
// once with the software scene graph and once with OpenGL. Goals: the 10,000-stroke median
// within 1.2x of the empty page's, and each case's p99 within one frame interval of its median.
//
// Each pen release commits its stroke to the page. The commit figure is the time from the
// release to the first frame after which the main thread is idle again (the later of the first
// frame swapped after the release and the end of the last stretch in which the event loop did
// not come round within CommitBusyMs), median and p99 over the case's strokes; goal: within one
// frame interval.
//
//   bench_latency [--pages N]     (N pages in the large document, 100 by default; 0 leaves it out)
//
// Without a display it runs itself under xvfb-run; each renderer runs in a process of its own.

#include "AppWindow.h"
#include "MvModule.h"
#include "MvModuleItem.h"
#include "MvPageModel.h"
#include "MvItemModelList.h"
#include "MvPolylineModel.h"
#include "MvSceneModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QProcess>
#include <QQuickWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QtQuick/private/qquickwindow_p.h>
#include <QtQuick/private/qsgrenderer_p.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int StrokesPerPage = 10000;
constexpr int PointsPerStroke = 200;
constexpr int MovesPerStroke = 100;
constexpr int Strokes = 4;
constexpr int MoveIntervalMs = 8;
// Short strokes drawn after the long ones, for more samples of the commit.
constexpr int CommitStrokes = 8;
constexpr int MovesPerCommitStroke = 12;
// The event loop counts as busy when it does not come round within this; it counts as idle
// again once it came round on time for CommitQuietMs.
constexpr double CommitBusyMs = 8;
constexpr double CommitQuietMs = 300;
constexpr double CommitTimeoutMs = 60000;

struct Latencies
{
    double medianMs = -1;
    double p99Ms = -1;
    int frames = 0;
    double frameIntervalMs = -1;
    double commitMedianMs = -1;
    double commitP99Ms = -1;
    int commits = 0;
};

double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const size_t at = std::min(values.size() - 1, size_t(std::ceil(share * values.size())) - (share > 0 ? 1 : 0));
    return values[at];
}

// Posts pen input to the window and pairs each move with the frame that shows it.
class LatencyProbe : public QObject
{
public:
    explicit LatencyProbe(QQuickWindow *window) : m_window(window)
    {
        m_clock.start();
        window->installEventFilter(this);
        // The basic render loop synchronises and swaps on this thread.
        connect(window, &QQuickWindow::beforeSynchronizing, this, [this] { m_syncedMoves = m_delivered.size(); },
                Qt::DirectConnection);
        connect(window, &QQuickWindow::frameSwapped, this, [this] { frameSwapped(); }, Qt::DirectConnection);
    }

    Latencies run()
    {
        m_latencies.clear();
        m_swaps.clear();
        m_commits.clear();
        m_shown = m_syncedMoves = m_delivered.size();
        const QRectF area(200, 150, m_window->width() - 400, m_window->height() - 300);
        if (m_logSlow)
            qInfo("strokes start");
        for (int stroke = 0; stroke < Strokes; ++stroke) {
            if (m_logSlow)
                qInfo("stroke %d", stroke);
            const double y = area.top() + area.height() * (stroke + 0.5) / Strokes;
            drawStroke(QPointF(area.left(), y), area.width(), MovesPerStroke);
            QTest::qWait(200);
        }
        QTest::qWait(300);
        if (m_logSlow)
            logLargest();
        Latencies result;
        result.medianMs = percentile(m_latencies, 0.5);
        result.p99Ms = percentile(m_latencies, 0.99);
        result.frames = int(m_swaps.size());
        std::vector<double> gaps;
        for (size_t i = 1; i < m_swaps.size(); ++i)
            gaps.push_back(m_swaps[i] - m_swaps[i - 1]);
        result.frameIntervalMs = percentile(gaps, 0.5);

        // Short strokes across the middle, only for their commits.
        for (int stroke = 0; stroke < CommitStrokes; ++stroke) {
            const QPointF from(area.left() + area.width() * stroke / CommitStrokes, area.center().y());
            drawStroke(from, area.width() / (2 * CommitStrokes), MovesPerCommitStroke);
        }
        result.commitMedianMs = percentile(m_commits, 0.5);
        result.commitP99Ms = percentile(m_commits, 0.99);
        result.commits = int(m_commits.size());
        return result;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::MouseMove) {
            const auto *move = static_cast<QMouseEvent *>(event);
            if (move->buttons() & Qt::LeftButton)
                m_delivered.push_back(double(move->timestamp()));
        }
        return false;
    }

private:
    double nowMs() const { return m_clock.nsecsElapsed() / 1e6; }

    // A wavy stroke of `moves` moves from `from`, `width` wide, then its release; records how
    // long its commit kept the main thread from being idle.
    void drawStroke(QPointF from, double width, int moves)
    {
        for (int i = 0; i <= moves; ++i) {
            const double t = double(i) / moves;
            const QPointF at(from.x() + width * t, from.y() + 40 * std::sin(t * 12));
            post(i == 0 ? QEvent::MouseButtonPress : QEvent::MouseMove, at);
            QTest::qWait(MoveIntervalMs);
        }
        const double released = nowMs();
        post(QEvent::MouseButtonRelease, m_last);
        const double stall = waitUntilIdle(released);
        if (stall >= 0)
            m_commits.push_back(stall);
    }

    // Runs the event loop until it has come round on time for CommitQuietMs; the time from
    // `since` to the later of the first frame swapped after it and the end of the last busy
    // stretch, or -1 when the thread never became idle or no frame came.
    double waitUntilIdle(double since)
    {
        const size_t swapsBefore = m_swaps.size();
        double busyEnd = since;
        double last = nowMs();
        double quietSince = last;
        while (true) {
            QTest::qWait(1);
            const double now = nowMs();
            if (now - last > CommitBusyMs) {
                busyEnd = now;
                quietSince = now;
            }
            last = now;
            if (now - since > CommitTimeoutMs)
                return -1;
            if (now - quietSince >= CommitQuietMs && m_swaps.size() > swapsBefore)
                break;
        }
        return std::max(busyEnd, m_swaps[swapsBefore]) - since;
    }

    void post(QEvent::Type type, QPointF at)
    {
        m_last = at;
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        auto *event = new QMouseEvent(type, at, at, m_window->mapToGlobal(at), button, buttons, Qt::NoModifier,
                                      QPointingDevice::primaryPointingDevice());
        // The timestamp on the clock of this probe, in milliseconds as input events carry it.
        event->setTimestamp(quint64(std::llround(nowMs())));
        QCoreApplication::postEvent(m_window, event);
    }

    // The largest latencies of the strokes just drawn: the 99th percentile of their 400 moves
    // is the fifth largest, so a few moves held back by single long frames (such as the one
    // that shows a stroke's last moves together with its commit) decide it.
    void logLargest() const
    {
        std::vector<double> largest = m_latencies;
        std::sort(largest.begin(), largest.end(), std::greater<>());
        largest.resize(std::min<size_t>(largest.size(), 8));
        QString line;
        for (double ms : largest)
            line += QStringLiteral(" %1").arg(ms, 0, 'f', 1);
        qInfo("strokes end; largest latencies (ms):%s", qPrintable(line));
    }

    void frameSwapped()
    {
        const double now = nowMs();
        if (m_logSlow && !m_swaps.empty() && m_shown < m_syncedMoves && now - m_delivered[m_shown] > m_slowMs)
            qInfo("slow frame: move %.1f ms old, %.1f ms since the last swap", now - m_delivered[m_shown],
                  now - m_swaps.back());
        m_swaps.push_back(now);
        for (; m_shown < m_syncedMoves && m_shown < m_delivered.size(); ++m_shown)
            m_latencies.push_back(now - m_delivered[m_shown]);
    }

    QQuickWindow *m_window;
    // Diagnostics (MIRVALE_LATENCY_SLOW=ms): a line for each frame that shows a move older than
    // that, and each case's largest latencies, stamped as Qt's other messages are when
    // QT_MESSAGE_PATTERN has %{time process}, so that they line up with QV4_MM_STATS and the like.
    const int m_slowMs = qEnvironmentVariableIntValue("MIRVALE_LATENCY_SLOW");
    const bool m_logSlow = m_slowMs > 0;
    QElapsedTimer m_clock;
    QPointF m_last;
    std::vector<double> m_delivered; // timestamps of the delivered moves, in order
    size_t m_syncedMoves = 0;
    size_t m_shown = 0;
    std::vector<double> m_latencies;
    std::vector<double> m_swaps;
    std::vector<double> m_commits;
};

// Wavy strokes of PointsPerStroke points spread over the page, as a full board would hold.
void fillPage(MvModule *module, MvPageModel *page, int seed)
{
    QList<MvItemModel *> strokes;
    strokes.reserve(StrokesPerPage);
    for (int i = 0; i < StrokesPerPage; ++i) {
        auto *stroke = qobject_cast<MvPolylineModel *>(module->createItemModel(MvModuleItem::TypePolyline, nullptr, {}));
        QPolygonF wave;
        wave.reserve(PointsPerStroke);
        for (int p = 0; p < PointsPerStroke; ++p)
            wave << QPointF(p * 1.5, 15 * std::sin((p + seed) / 6.0));
        stroke->fitToPoints(wave, QPointF((i * 37 + seed) % 1600, (i * 53) % 1000));
        stroke->setIsFreehand(true);
        stroke->setZ(i);
        strokes << stroke;
    }
    page->items()->append(strokes);
}

// Replaces the editor's scene by an empty one, fills `pages` pages (the first shown) with
// strokes, and waits until the shown page has its views.
bool prepare(AppWindow &app, int pages)
{
    app.eval(QStringLiteral("finishEditing(false); toolBar.closeAllPop(); resetScene(); mode = MVLStyle.penMode"));
    if (!QTest::qWaitFor([&] { return app.eval(QStringLiteral("canvas.pageModel !== null")).toBool(); }, 30000))
        return false;
    if (pages == 0)
        return true;
    auto *module = app.eval(QStringLiteral("module")).value<MvModule *>();
    auto *scene = app.eval(QStringLiteral("canvas.sceneModel")).value<MvSceneModel *>();
    if (!module || !scene)
        return false;
    // The strokes go onto a page not shown yet, which is then shown: its views are made once.
    for (int i = 0; i < pages; ++i) {
        MvPageModel *page = scene->insertPage(i + 1);
        if (!page)
            return false;
        fillPage(module, page, i);
    }
    app.eval(QStringLiteral("selectPage(1); mode = MVLStyle.penMode"));
    return QTest::qWaitFor([&] {
        return app.eval(QStringLiteral("canvas.pageIndex === 1 && canvas.pageView !== null"
                                       " && canvas.pageView.contentLayer.children.length >= %1")
                            .arg(StrokesPerPage)).toBool();
    }, 600000);
}


// Diagnostics (MIRVALE_LATENCY_NODES=1): how many scene-graph nodes the window's renderer reaches
// from its root, and how many of them sit under a fully transparent opacity node or under a
// nested root (the source of a layer or an effect), where a renderer may still walk them.
struct NodeCensus
{
    int all = 0;
    int geometry = 0;
    int underTransparent = 0;
    int underNestedRoot = 0;
};

void countNodes(QSGNode *node, bool transparent, bool nested, NodeCensus &census)
{
    ++census.all;
    if (node->type() == QSGNode::GeometryNodeType || node->type() == QSGNode::RenderNodeType)
        ++census.geometry;
    if (transparent)
        ++census.underTransparent;
    if (nested)
        ++census.underNestedRoot;
    if (node->type() == QSGNode::OpacityNodeType && static_cast<QSGOpacityNode *>(node)->opacity() <= 0)
        transparent = true;
    for (QSGNode *child = node->firstChild(); child; child = child->nextSibling())
        countNodes(child, transparent, nested || child->type() == QSGNode::RootNodeType, census);
}

void printNodeCensus(QQuickWindow *window, const char *name)
{
    if (qEnvironmentVariableIsEmpty("MIRVALE_LATENCY_NODES"))
        return;
    QSGRenderer *renderer = QQuickWindowPrivate::get(window)->renderer;
    if (!renderer || !renderer->rootNode())
        return;
    NodeCensus census;
    countNodes(renderer->rootNode(), false, false, census);
    std::printf("nodes %-28s: %d reached, %d drawing, %d under transparent opacity, %d under nested roots\n",
                name, census.all, census.geometry, census.underTransparent, census.underNestedRoot);
    std::fflush(stdout);
}

int runRenderer(int argc, char **argv, int largePages)
{
    QGuiApplication application(argc, argv);
    QTemporaryDir home;
    AppWindow app(home.path());
    if (!app.open(QGuiApplication::primaryScreen()->size())) {
        std::fprintf(stderr, "[FAIL] window: %s\n", qPrintable(app.errorString()));
        return 1;
    }
    const QString backend = QQuickWindow::sceneGraphBackend() == QLatin1String("software")
        ? QStringLiteral("software") : QStringLiteral("OpenGL");
    LatencyProbe probe(app.window());
    struct Case { const char *name; int pages; };
    std::vector<Case> cases{{"empty page", 0}, {"10,000 strokes", 1}};
    if (largePages > 1)
        cases.push_back({"10,000 strokes, many pages", largePages});
    std::vector<Latencies> results;
    for (const Case &c : cases) {
        QElapsedTimer made;
        made.start();
        if (!prepare(app, c.pages)) {
            std::fprintf(stderr, "[FAIL] %s: the page was not made\n", c.name);
            return 1;
        }
        QTest::qWait(1000);
        printNodeCensus(app.window(), c.name);
        const Latencies l = probe.run();
        // Diagnostics (MIRVALE_LATENCY_SHOTS=folder): the window after the case's strokes.
        if (const QString shots = qEnvironmentVariable("MIRVALE_LATENCY_SHOTS"); !shots.isEmpty()) {
            QTest::qWait(500);
            app.window()->grabWindow().save(QStringLiteral("%1/%2-%3.png").arg(shots, backend).arg(results.size()));
        }
        results.push_back(l);
        std::printf("%-8s %-28s pages %3d: median %6.1f ms, p99 %6.1f ms (%d frames, frame interval %.1f ms; made in %.1f s)\n",
                    qPrintable(backend), c.name, std::max(1, c.pages), l.medianMs, l.p99Ms, l.frames,
                    l.frameIntervalMs, made.elapsed() / 1000.0);
        std::printf("%-8s %-28s pages %3d: commit median %6.1f ms, p99 %6.1f ms (%d strokes)\n",
                    qPrintable(backend), c.name, std::max(1, c.pages), l.commitMedianMs, l.commitP99Ms,
                    l.commits);
        std::fflush(stdout);
    }
    const Latencies &empty = results[0];
    for (size_t i = 1; i < results.size(); ++i) {
        const double ratio = empty.medianMs > 0 ? results[i].medianMs / empty.medianMs : -1;
        std::printf("%-8s %s: median %.2fx the empty page's (goal <= 1.2x: %s)\n", qPrintable(backend),
                    cases[i].name, ratio, ratio <= 1.2 ? "met" : "MISSED");
    }
    for (size_t i = 0; i < results.size(); ++i) {
        const double spread = results[i].p99Ms - results[i].medianMs;
        const double frame = results[i].frameIntervalMs > 0 ? results[i].frameIntervalMs : 1000.0 / 60;
        std::printf("%-8s %s: p99 - median %.1f ms, frame interval %.1f ms (goal within one frame: %s)\n",
                    qPrintable(backend), cases[i].name, spread, frame, spread <= frame ? "met" : "MISSED");
    }
    for (size_t i = 1; i < results.size(); ++i) {
        const double frame = results[i].frameIntervalMs > 0 ? results[i].frameIntervalMs : 1000.0 / 60;
        const bool met = results[i].commits > 0 && results[i].commitP99Ms <= frame;
        std::printf("%-8s %s: commit to idle median %.1f ms, p99 %.1f ms, frame interval %.1f ms "
                    "(goal p99 within one frame: %s)\n",
                    qPrintable(backend), cases[i].name, results[i].commitMedianMs, results[i].commitP99Ms,
                    frame, met ? "met" : "MISSED");
    }
    std::fflush(stdout);
    return 0;
}

// Runs this program again with `arguments` and `environment` added, its output passed on.
int runChild(const QStringList &program, const QStringList &arguments, const QStringList &environment)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &pair : environment)
        env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(program.first(), program.mid(1) + arguments);
    if (!child.waitForStarted() || !child.waitForFinished(-1))
        return 1;
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : 1;
}

} // namespace

int main(int argc, char **argv)
{
    int pages = 100;
    QString renderer;
    QStringList passed;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--pages") && i + 1 < argc) {
            pages = QString::fromLocal8Bit(argv[++i]).toInt();
            passed << arg << QString::number(pages);
        } else if (arg.startsWith(QLatin1String("--renderer="))) {
            renderer = arg.mid(11);
        }
    }
    if (!renderer.isEmpty())
        return runRenderer(argc, argv, pages);

    QCoreApplication application(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        return runChild({QStringLiteral("xvfb-run"), QStringLiteral("-a"), QStringLiteral("-s"),
                         QStringLiteral("-screen 0 1920x1080x24"), self}, passed, {});
    }
    int rc = 0;
    rc |= runChild({self}, passed + QStringList{QStringLiteral("--renderer=software")},
                   {QStringLiteral("QT_QPA_PLATFORM=xcb"), QStringLiteral("QT_QUICK_BACKEND=software"),
                    QStringLiteral("QSG_RENDER_LOOP=basic")});
    rc |= runChild({self}, passed + QStringList{QStringLiteral("--renderer=opengl")},
                   {QStringLiteral("QT_QPA_PLATFORM=xcb"), QStringLiteral("QT_QUICK_BACKEND="),
                    QStringLiteral("QSG_RHI_BACKEND=opengl"), QStringLiteral("QSG_RENDER_LOOP=basic")});
    return rc;
}
