// Pen latency: in the program's real window on an X server, synthetic pen moves are posted as
// input events carrying their timestamps, 125 a second, in strokes across the page; for each
// move, the time from its timestamp to the frame swap that first shows it (the first frame
// synchronised after the move was delivered). Median and 99th percentile, on an empty page, on
// a page of 10,000 strokes of 200 points, and on such a page in a document of 100 such pages;
// once with the software scene graph and once with OpenGL. Goals: the 10,000-stroke median
// within 1.2x of the empty page's, and each case's p99 within one frame interval of its median.
//
// The moves are not paced by the frames: each is due at a random point of its 8 ms slot (the
// same seeded sequence in every case), so every case meets the frames at all phases alike, and
// the event loop runs freely in between. The empty page is measured twice; the ratio of the two
// medians shows how far the benchmark itself scatters.
//
// Each pen release commits its stroke to the page. The commit figure is the time from the
// release to the first frame after which the main thread is idle again (the later of the first
// frame swapped after the release and the end of the last stretch in which the event loop did
// not come round within CommitBusyMs), median and p99 over the case's strokes; goal: within one
// frame interval.
//
//   bench_latency [--pages N]     (N pages in the large document, 100 by default; 0 leaves it out)
//
// Without a display it runs itself under xvfb-run (the X server on the processors outside its own
// when it was pinned with taskset); each renderer runs in a process of its own.
//
// Diagnostics, on stderr: MIRVALE_LATENCY_SLOW=ms (late frames with their phases and the items
// they synchronised, each case's largest latencies, median frame time, and the processor time of
// each thread during the strokes), MIRVALE_LATENCY_EVENTS=ms (slow events, and the events between
// two frames in each late frame's line), MIRVALE_LATENCY_NODES=1 and MIRVALE_LATENCY_SHOTS=folder.

#include "AppWindow.h"
#include "MvModule.h"
#include "MvModuleItem.h"
#include "MvPageModel.h"
#include "MvItemModelList.h"
#include "MvPolylineModel.h"
#include "MvSceneModel.h"
#include "XMallocTuning.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QProcess>
#include <QQuickWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtCore/private/qobject_p.h>
#include <QtCore/private/qthread_p.h>
#include <QtQuick/private/qquickitem_p.h>
#include <QtQuick/private/qquickwindow_p.h>
#include <QtQuick/private/qsgrenderer_p.h>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int StrokesPerPage = 10000;
constexpr int PointsPerStroke = 200;
constexpr int MovesPerStroke = 100;
constexpr int Strokes = 4;
constexpr int MoveIntervalMs = 8;
// Each move is due at a random point of its own MoveIntervalMs slot, so that the moves meet the
// frames at every phase alike instead of in a beat of the two rhythms that differs per case; the
// same seed gives every case the same schedule.
constexpr unsigned ScheduleSeed = 20261218;
// Short strokes drawn after the long ones, for more samples of the commit.
constexpr int CommitStrokes = 8;
constexpr int MovesPerCommitStroke = 12;
// The event loop counts as busy when it does not come round within this; it counts as idle
// again once it came round on time for CommitQuietMs.
constexpr double CommitBusyMs = 8;
constexpr double CommitQuietMs = 300;
constexpr double CommitTimeoutMs = 60000;
// Before a case's strokes, the event loop must have come round within SettleBusyMs for
// SettleQuietMs after the first frame that follows the preparation; it is given SettleTimeoutMs.
// The bound is looser than the commit's: only stalls that would hold back frames of the first
// stroke count, not the preemptions of a shared machine.
constexpr double SettleBusyMs = 50;
constexpr double SettleQuietMs = 1000;
constexpr double SettleTimeoutMs = 30000;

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

// Diagnostics: the events delivered since the last frame, keyed "type>receiver's class", with the
// time they took (only the outermost ones, so nothing counts twice).
struct EventTally
{
    struct Entry
    {
        int count = 0;
        double ms = 0;
    };
    QHash<QString, Entry> entries;
    double ms = 0;

    void add(const QString &key, double took)
    {
        Entry &entry = entries[key];
        ++entry.count;
        entry.ms += took;
        ms += took;
    }

    QString largest(int shown) const
    {
        QList<QPair<double, QString>> order;
        for (auto it = entries.cbegin(); it != entries.cend(); ++it)
            order.append({it.value().ms, QStringLiteral("%1 x%2 %3 ms")
                                             .arg(it.key())
                                             .arg(it.value().count)
                                             .arg(it.value().ms, 0, 'f', 1)});
        std::sort(order.begin(), order.end(), std::greater<>());
        QStringList text;
        for (qsizetype i = 0; i < std::min<qsizetype>(shown, order.size()); ++i)
            text << order.at(i).second;
        return text.join(QStringLiteral("; "));
    }

    void clear()
    {
        entries.clear();
        ms = 0;
    }
};

EventTally &eventTally()
{
    static EventTally tally;
    return tally;
}

// Events posted to this thread and not delivered yet.
qlonglong postedEvents()
{
    return QObjectPrivate::get(QCoreApplication::instance())->threadData.loadRelaxed()->postEventList.size();
}

double threadCpuMs()
{
    timespec cpu{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
    return cpu.tv_sec * 1e3 + cpu.tv_nsec / 1e6;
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
        if (m_logSlow)
            watchFramePhases();
    }

    Latencies run()
    {
        m_latencies.clear();
        m_swaps.clear();
        m_frameTimes.clear();
        m_syncTimes.clear();
        m_renderTimes.clear();
        m_commits.clear();
        m_schedule.seed(ScheduleSeed);
        m_shown = m_syncedMoves = m_delivered.size();
        const QRectF area(200, 150, m_window->width() - 400, m_window->height() - 300);
        const ThreadTimes threadsBefore = m_logSlow ? threadTimes() : ThreadTimes();
        if (m_logSlow)
            qInfo("strokes start; %lld posted events queued", postedEvents());
        for (int stroke = 0; stroke < Strokes; ++stroke) {
            if (m_logSlow)
                qInfo("stroke %d", stroke);
            const double y = area.top() + area.height() * (stroke + 0.5) / Strokes;
            drawStroke(QPointF(area.left(), y), area.width(), MovesPerStroke);
            runEventLoopUntil(nowMs() + 200);
        }
        runEventLoopUntil(nowMs() + 300);
        if (m_logSlow) {
            logLargest();
            qInfo("frames: median %.1f ms (sync %.1f, render %.1f), 90th percentile %.1f ms",
                  percentile(m_frameTimes, 0.5), percentile(m_syncTimes, 0.5), percentile(m_renderTimes, 0.5),
                  percentile(m_frameTimes, 0.9));
            logThreadTimes(threadsBefore, threadTimes());
        }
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

    // Runs the event loop until what preparing a case set off is over, so that the strokes meet
    // the page in its steady state: a frame swapped after the preparation (the first one builds
    // the nodes of every view just made, those of the hidden neighbour pages too, which takes
    // seconds with a document of full pages) and the loop on time again for SettleQuietMs (the
    // previous case's scene and views are deleted in the loop, after that frame). A fixed wait
    // could end inside that work and put it into the first stroke. False when it did not settle
    // in time.
    bool settle()
    {
        const double start = nowMs();
        m_window->update();
        const bool settled = waitUntilIdle(start, {SettleBusyMs, SettleQuietMs, SettleTimeoutMs}) >= 0;
        if (m_logSlow)
            qInfo("settled in %.0f ms; %lld posted events queued", nowMs() - start, postedEvents());
        return settled;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::UpdateRequest)
            m_phases[0] = nowMs();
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
    //
    // The moves keep to a clock of their own, as a pen's do: each is due in its slot of
    // MoveIntervalMs from the stroke's start, at a random point of it, and carries the time it
    // was due. Meanwhile the event loop runs as it would without this probe (no sleeps that
    // hold back frames), and a move due while the thread is busy waits in the queue, as the
    // pen's event would, with that wait counted.
    void drawStroke(QPointF from, double width, int moves)
    {
        std::uniform_real_distribution<double> phase(0, MoveIntervalMs);
        const double start = nowMs();
        double due = start;
        for (int i = 0; i <= moves; ++i) {
            due = start + i * MoveIntervalMs + phase(m_schedule);
            runEventLoopUntil(due);
            const double t = double(i) / moves;
            const QPointF at(from.x() + width * t, from.y() + 40 * std::sin(t * 12));
            post(i == 0 ? QEvent::MouseButtonPress : QEvent::MouseMove, at, due);
        }
        due = start + (moves + 1) * MoveIntervalMs + phase(m_schedule);
        runEventLoopUntil(due);
        post(QEvent::MouseButtonRelease, m_last, due);
        const double stall = waitUntilIdle(due, {CommitBusyMs, CommitQuietMs, CommitTimeoutMs});
        if (stall >= 0)
            m_commits.push_back(stall);
    }

    // Runs the event loop, without sleeping outside it, until the probe's clock reaches `until`.
    void runEventLoopUntil(double until)
    {
        const double remaining = until - nowMs();
        if (remaining <= 0)
            return;
        QEventLoop loop;
        QTimer::singleShot(int(std::ceil(remaining)), Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    }

    // When the event loop counts as idle: it came round within busyMs for quietMs; how long
    // it may take to get there.
    struct Idleness
    {
        double busyMs;
        double quietMs;
        double timeoutMs;
    };

    // Runs the event loop until it is idle; the time from `since` to the later of the first
    // frame swapped after it and the end of the last busy stretch, or -1 when the thread did not
    // become idle in time or no frame came.
    double waitUntilIdle(double since, Idleness idleness)
    {
        const size_t swapsBefore = m_swaps.size();
        double busyEnd = since;
        double last = nowMs();
        double quietSince = last;
        bool idle = false;
        QEventLoop loop;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(1);
        connect(&tick, &QTimer::timeout, &loop, [&] {
            const double now = nowMs();
            if (now - last > idleness.busyMs) {
                busyEnd = now;
                quietSince = now;
            }
            last = now;
            if (now - since > idleness.timeoutMs) {
                loop.quit();
            } else if (now - quietSince >= idleness.quietMs && m_swaps.size() > swapsBefore) {
                idle = true;
                loop.quit();
            }
        });
        tick.start();
        loop.exec();
        if (!idle)
            return -1;
        return std::max(busyEnd, m_swaps[swapsBefore]) - since;
    }

    // Posts a pen event stamped with `stamp` (the probe's clock, in milliseconds as input events
    // carry their timestamps).
    void post(QEvent::Type type, QPointF at, double stamp)
    {
        m_last = at;
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        auto *event = new QMouseEvent(type, at, at, m_window->mapToGlobal(at), button, buttons, Qt::NoModifier,
                                      QPointingDevice::primaryPointingDevice());
        event->setTimestamp(quint64(std::llround(stamp)));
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

    // The phases of each frame, stamped on the thread that renders (the basic render loop's is
    // the main thread): the window's update request, polish done, synchronised, rendered.
    void watchFramePhases()
    {
        connect(m_window, &QQuickWindow::afterAnimating, this, [this] { m_phases[1] = nowMs(); },
                Qt::DirectConnection);
        connect(m_window, &QQuickWindow::beforeSynchronizing, this, [this] { m_dirty = describeDirtyItems(); },
                Qt::DirectConnection);
        connect(m_window, &QQuickWindow::afterSynchronizing, this, [this] { m_phases[2] = nowMs(); },
                Qt::DirectConnection);
        connect(m_window, &QQuickWindow::afterRendering, this, [this] { m_phases[3] = nowMs(); },
                Qt::DirectConnection);
    }

    // The items this frame synchronises: the first few, by class and what changed in them.
    QString describeDirtyItems() const
    {
        QString text;
        int count = 0;
        for (QQuickItem *item = QQuickWindowPrivate::get(m_window)->dirtyItemList; item;
             item = QQuickItemPrivate::get(item)->nextDirtyItem) {
            if (++count <= 6) {
                const QQuickItem *parent = item->parentItem();
                text += QStringLiteral(" [%1 \"%2\" in %3: %4]")
                            .arg(QString::fromLatin1(item->metaObject()->className()), item->objectName(),
                                 QString::fromLatin1(parent ? parent->metaObject()->className() : "-"),
                                 QQuickItemPrivate::get(item)->dirtyToString());
            }
        }
        return QStringLiteral("%1 dirty:").arg(count) + text;
    }

    void logFramePhases(double swapped)
    {
        if (m_phases[0] <= m_phases[1]) {
            m_frameTimes.push_back(swapped - m_phases[0]);
            m_syncTimes.push_back(m_phases[2] - m_phases[1]);
            m_renderTimes.push_back(m_phases[3] - m_phases[2]);
        }
        if (swapped - m_phases[0] < FramePhasesLoggedMs || m_phases[0] > m_phases[1])
            return;
        qInfo("frame %.1f ms: polish %.1f, sync %.1f, render %.1f, swap %.1f; %s", swapped - m_phases[0],
              m_phases[1] - m_phases[0], m_phases[2] - m_phases[1], m_phases[3] - m_phases[2],
              swapped - m_phases[3], qPrintable(m_dirty));
    }

    // CPU time of each thread of this process, by the thread's name (/proc), in milliseconds.
    using ThreadTimes = QHash<QString, double>;
    static ThreadTimes threadTimes()
    {
        ThreadTimes times;
        const double tick = 1000.0 / sysconf(_SC_CLK_TCK);
        const QDir tasks(QStringLiteral("/proc/self/task"));
        for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile stat(tasks.filePath(task + QStringLiteral("/stat")));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray line = stat.readAll();
            const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
            if (open < 0 || close < open)
                continue;
            const QList<QByteArray> fields = line.mid(close + 2).split(' ');
            if (fields.size() < 13)
                continue;
            // utime and stime are fields 14 and 15 of the line, 12 and 13 after the name.
            const QString name = QString::fromLatin1(line.mid(open + 1, close - open - 1)) + QLatin1Char('/') + task;
            times[name] = (fields.at(11).toDouble() + fields.at(12).toDouble()) * tick;
        }
        return times;
    }

    static void logThreadTimes(const ThreadTimes &before, const ThreadTimes &after)
    {
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            const double spent = it.value() - before.value(it.key(), 0);
            if (spent >= 10)
                qInfo("thread %s: %.0f ms of CPU during the strokes", qPrintable(it.key()), spent);
        }
    }

    // A frame that shows a move older than MIRVALE_LATENCY_SLOW: the time since the last swap,
    // the processor time the main thread had in it (this frame's own included), and the events
    // delivered in it (timed only with MIRVALE_LATENCY_EVENTS; this frame's own not yet counted).
    void logSlowFrame(double now)
    {
        const double cpu = threadCpuMs();
        if (!m_swaps.empty() && m_shown < m_syncedMoves && now - m_delivered[m_shown] > m_slowMs) {
            qInfo("slow frame: move %.1f ms old, %.1f ms since the last swap (main thread cpu %.1f ms; "
                  "%lld posted events queued; events %.1f ms: %s)", now - m_delivered[m_shown],
                  now - m_swaps.back(), cpu - m_lastSwapCpu, postedEvents(), eventTally().ms,
                  qPrintable(eventTally().largest(4)));
        }
        eventTally().clear();
        m_lastSwapCpu = cpu;
    }

    void frameSwapped()
    {
        const double now = nowMs();
        if (m_logSlow) {
            logFramePhases(now);
            logSlowFrame(now);
        }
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
    static constexpr double FramePhasesLoggedMs = 20;
    double m_phases[4] = {0, 0, 0, 0};
    double m_lastSwapCpu = 0;
    std::vector<double> m_frameTimes;
    std::vector<double> m_syncTimes;
    std::vector<double> m_renderTimes;
    QString m_dirty;
    QElapsedTimer m_clock;
    QPointF m_last;
    std::mt19937 m_schedule;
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

// Diagnostics (MIRVALE_LATENCY_EVENTS=ms): each event whose delivery takes longer than that,
// nested ones indented under the event they ran in, with its receiver and type, and what the
// main thread did meanwhile: processor time, page faults, and how often it was preempted or
// waited (processor time well below the wall time means the thread did not run: another
// process on its cores, or a wait for the X server).
class TimedApplication : public QGuiApplication
{
public:
    using QGuiApplication::QGuiApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (m_slowMs <= 0)
            return QGuiApplication::notify(receiver, event);
        // The receiver may be gone afterwards (a deferred delete): what is logged is read first.
        const int type = event->type();
        const char *className = receiver ? receiver->metaObject()->className() : "-";
        const QString name = receiver ? receiver->objectName() : QString();
        const QObject *parent = receiver ? receiver->parent() : nullptr;
        const char *parentClass = parent ? parent->metaObject()->className() : "-";
        const Usage before = usage();
        QElapsedTimer took;
        took.start();
        ++m_depth;
        const bool result = QGuiApplication::notify(receiver, event);
        --m_depth;
        const double ms = took.nsecsElapsed() / 1e6;
        if (m_depth == 0)
            eventTally().add(QStringLiteral("%1>%2").arg(type).arg(QLatin1String(className)), ms);
        if (ms > m_slowMs) {
            const Usage after = usage();
            qInfo("event %*s%.1f ms (cpu %.1f ms, %ld faults, %ld major, %ld preempted, %ld waits): "
                  "type %d to %s \"%s\" (parent %s)",
                  2 * m_depth, "", ms, after.cpuMs - before.cpuMs, after.minorFaults - before.minorFaults,
                  after.majorFaults - before.majorFaults, after.preempted - before.preempted,
                  after.waits - before.waits, type, className, qPrintable(name), parentClass);
        }
        return result;
    }

private:
    struct Usage
    {
        double cpuMs = 0;
        long minorFaults = 0;
        long majorFaults = 0;
        long preempted = 0;
        long waits = 0;
    };

    static Usage usage()
    {
        Usage u;
        u.cpuMs = threadCpuMs();
        rusage r{};
        getrusage(RUSAGE_THREAD, &r);
        u.minorFaults = r.ru_minflt;
        u.majorFaults = r.ru_majflt;
        u.preempted = r.ru_nivcsw;
        u.waits = r.ru_nvcsw;
        return u;
    }

    const int m_slowMs = qEnvironmentVariableIntValue("MIRVALE_LATENCY_EVENTS");
    int m_depth = 0;
};

int runRenderer(int argc, char **argv, int largePages)
{
    TimedApplication application(argc, argv);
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
    // The empty page twice: how far two measurements of the same case differ (an A/A check of
    // the benchmark itself; the goals compare with the first).
    std::vector<Case> cases{{"empty page", 0}, {"empty page again", 0}, {"10,000 strokes", 1}};
    constexpr size_t AgainCase = 1;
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
        if (!probe.settle())
            std::fprintf(stderr, "%s: the window did not settle within %.0f s; the strokes start anyway\n",
                         c.name, SettleTimeoutMs / 1000);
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
        if (i == AgainCase) {
            std::printf("%-8s %s: median %.2fx the empty page's (A/A check: the benchmark's own spread)\n",
                        qPrintable(backend), cases[i].name, ratio);
            continue;
        }
        std::printf("%-8s %s: median %.2fx the empty page's (goal <= 1.2x: %s)\n", qPrintable(backend),
                    cases[i].name, ratio, ratio <= 1.2 ? "met" : "MISSED");
    }
    for (size_t i = 0; i < results.size(); ++i) {
        const double spread = results[i].p99Ms - results[i].medianMs;
        const double frame = results[i].frameIntervalMs > 0 ? results[i].frameIntervalMs : 1000.0 / 60;
        std::printf("%-8s %s: p99 - median %.1f ms, frame interval %.1f ms (goal within one frame: %s)\n",
                    qPrintable(backend), cases[i].name, spread, frame, spread <= frame ? "met" : "MISSED");
    }
    for (size_t i = AgainCase + 1; i < results.size(); ++i) {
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

// The processors this process may run on, and those of the machine it may not, as lists for
// taskset ("6,7"); the second is empty when it may run on all of them.
std::pair<QString, QString> processorSets()
{
    cpu_set_t own;
    CPU_ZERO(&own);
    if (sched_getaffinity(0, sizeof(own), &own) != 0)
        return {};
    QStringList inside;
    QStringList outside;
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    for (int cpu = 0; cpu < online && cpu < CPU_SETSIZE; ++cpu)
        (CPU_ISSET(cpu, &own) ? inside : outside) << QString::number(cpu);
    return {inside.join(QLatin1Char(',')), outside.join(QLatin1Char(','))};
}

// The command that runs `self` on an X server of its own. When this process was given some of
// the machine's processors (taskset), the X server gets the others and the program the given
// ones: on a real machine the display server does not queue for the board's cores, and a frame
// that waits for the server would otherwise measure the pinning.
QStringList xServerCommand(const QString &self)
{
    const QStringList xvfb{QStringLiteral("xvfb-run"), QStringLiteral("-a"), QStringLiteral("-s"),
                           QStringLiteral("-screen 0 1920x1080x24")};
    const auto [inside, outside] = processorSets();
    if (outside.isEmpty() || inside.isEmpty())
        return xvfb + QStringList{self};
    std::printf("X server on processors %s, the program on %s\n", qPrintable(outside),
                qPrintable(inside));
    std::fflush(stdout);
    return QStringList{QStringLiteral("taskset"), QStringLiteral("-c"), outside} + xvfb
           + QStringList{QStringLiteral("taskset"), QStringLiteral("-c"), inside, self};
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
    // As the application's start-up does: the heap on huge pages where the system has them.
    XMallocTuning::restartWithHugePages(argv);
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
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return runChild(xServerCommand(self), passed, {});
    int rc = 0;
    rc |= runChild({self}, passed + QStringList{QStringLiteral("--renderer=software")},
                   {QStringLiteral("QT_QPA_PLATFORM=xcb"), QStringLiteral("QT_QUICK_BACKEND=software"),
                    QStringLiteral("QSG_RENDER_LOOP=basic")});
    rc |= runChild({self}, passed + QStringList{QStringLiteral("--renderer=opengl")},
                   {QStringLiteral("QT_QPA_PLATFORM=xcb"), QStringLiteral("QT_QUICK_BACKEND="),
                    QStringLiteral("QSG_RHI_BACKEND=opengl"), QStringLiteral("QSG_RENDER_LOOP=basic")});
    return rc;
}
