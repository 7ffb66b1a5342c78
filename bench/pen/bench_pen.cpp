// The pen handler along a 50,000-point synthetic scribble: the cost of one move once the stroke
// holds 1,000, 8,000 and 20,000 input points, the single most expensive move of the whole
// scribble (the moves that simplify a long stroke), and the commit (finish) at the end, with the
// goals printed after the table.
//
//   bench_pen [--benchmark_filter=...]       (build with -DMIRVALE_BUILD_BENCH=ON, Release)

#include "MvCreatePathHandler.h"
#include "MvPathShape.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include "BenchRatioReporter.h"

#include <algorithm>  // for clamp, max, sort
#include <cmath>
#include <cstdio>
#include <ctime>      // for the thread's CPU clock
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int ScribblePoints = 50000;
// Moves timed around each measuring point.
constexpr int Window = 1000;
// No single move may cost more than this (a quarter of a 60 Hz frame).
constexpr double WorstMoveGoalMs = 4.0;

// Handwriting-like input: steps of 2 to 6 units, the direction turning smoothly and often,
// kept inside a 1600 x 900 area as a hand writing on a board would be.
const QPolygonF &scribble()
{
    static const QPolygonF points = [] {
        QRandomGenerator random(2024);
        QPolygonF out;
        out.reserve(ScribblePoints);
        QPointF p(800, 450);
        qreal angle = 0;
        qreal turn = 0.2;
        for (int i = 0; i < ScribblePoints; ++i) {
            out << p;
            turn = std::clamp(turn + random.bounded(0.16) - 0.08, -0.45, 0.45);
            angle += turn;
            const qreal step = 2 + random.bounded(4.0);
            QPointF next = p + QPointF(step * std::cos(angle), step * std::sin(angle));
            if (next.x() < 100 || next.x() > 1700 || next.y() < 100 || next.y() > 1000) {
                angle += M_PI;
                next = p + QPointF(step * std::cos(angle), step * std::sin(angle));
            }
            p = next;
        }
        return out;
    }();
    return points;
}

// One pen stroke drawn into plain path shapes under a root item (no canvas: the handler's own
// cost, without staging and the transaction of a real commit).
struct Pen
{
    Pen()
        : handler(nullptr, false, true, [this] {
              auto *view = new MvPathShape(&root);
              view->setStrokeWidth(4);
              view->setAutoSmoothDrawing(true);
              return view;
          })
    {
        MvTouchContext context;
        context.deviceType = 2;
        context.points.insert(1, scribble().first());
        handler.touchBegin(1, scribble().first(), 1, context);
    }

    void moveTo(int index) { handler.touchUpdate(1, scribble().at(index), 1, 0); }

    int pointCount() const
    {
        const MvPathStroke *stroke = handler.stroke(1);
        return stroke && stroke->view ? stroke->view->polygon()->count() : 0;
    }

    QQuickItem root;
    MvCreatePathHandler handler;
};

// One move, measured over the Window moves centred on the input point `state.range(0)`.
void BM_Move(benchmark::State &state)
{
    const int at = int(state.range(0));
    Pen pen;
    int next = 1;
    while (next < at - Window / 2)
        pen.moveTo(next++);
    for (auto _ : state)
        pen.moveTo(next++);
    state.counters["polygon"] = pen.pointCount();
}

// CPU time of this thread: a move preempted by other work on a shared machine is not charged
// for the time it waited.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The most expensive move of each run of the whole scribble, over every repetition.
std::vector<double> &worstMoves()
{
    static std::vector<double> worst;
    return worst;
}

// The whole scribble, every move timed on its own; the counters give the most expensive one and
// the polygon's size when it ran.
void BM_WorstMove(benchmark::State &state)
{
    for (auto _ : state) {
        Pen pen;
        double worst = 0;
        int worstAt = 0;
        for (int i = 1; i < ScribblePoints; ++i) {
            const double start = threadCpuMs();
            pen.moveTo(i);
            const double spent = threadCpuMs() - start;
            if (spent > worst) {
                worst = spent;
                worstAt = pen.pointCount();
            }
        }
        worstMoves().push_back(worst);
        state.counters["worst_ms"] = worst;
        state.counters["worst_at"] = worstAt;
    }
}

// finish(true) of the whole scribble: the commit-time simplification of the stroke.
void BM_Commit(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto pen = std::make_unique<Pen>();
        for (int i = 1; i < ScribblePoints; ++i)
            pen->moveTo(i);
        state.counters["polygon"] = pen->pointCount();
        state.ResumeTiming();
        pen->handler.finish(true);
        state.PauseTiming();
        pen.reset();
        state.ResumeTiming();
    }
}

void printRatios(const std::map<std::string, double> &t)
{
    auto get = [&](const std::string &name) {
        const auto it = t.find(name);
        return it == t.end() ? 0.0 : it->second;
    };
    std::printf("\nGoals (ratios in this run):\n");
    const double t1k = get("PenMove/1000/iterations:1000");
    const double t8k = get("PenMove/8000/iterations:1000");
    const double t20k = get("PenMove/20000/iterations:1000");
    if (t1k > 0 && t20k > 0) {
        std::printf("  pen move at 20,000 vs 1,000 points: %.2fx%s\n", t20k / t1k,
                    t20k / t1k <= 2.0 ? " (goal <= 2x: met)" : " (goal <= 2x: MISSED)");
    }
    if (t1k > 0 && t8k > 0)
        std::printf("  pen move at 8,000 vs 1,000 points: %.2fx\n", t8k / t1k);
    std::vector<double> worst = worstMoves();
    if (!worst.empty()) {
        std::sort(worst.begin(), worst.end());
        const double median = worst[worst.size() / 2];
        std::printf("  worst single move over the 50,000-point scribble: %.2f ms (median of %zu runs,"
                    " highest %.2f ms) vs goal %.1f ms: %.2fx%s\n",
                    median, worst.size(), worst.back(), WorstMoveGoalMs, median / WorstMoveGoalMs,
                    median <= WorstMoveGoalMs ? " (goal <= 1x: met)" : " (goal <= 1x: MISSED)");
    }
    const double commit = get("PenCommit/iterations:3");
    if (commit > 0)
        std::printf("  commit of the 50,000-point scribble: %.2f ms\n", commit / 1e6);
}

}  // namespace

BENCHMARK(BM_Move)->Name("PenMove")->Arg(1000)->Arg(8000)->Arg(20000)->Iterations(Window)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorstMove)->Name("PenWorstMove")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Commit)->Name("PenCommit")->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    printRatios(BenchRatioReporter::runWithMedians(argc, argv));
    return 0;
}
