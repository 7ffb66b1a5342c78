// Paint time of smoothed strokes, one eraser move over many strokes, and the calligraphy
// outline, with the ratio the stroke painting is held to printed at the end.
//
//   bench_strokes [--benchmark_filter=...]       (build with -DMIRVALE_BUILD_BENCH=ON, Release)

#include "MvCalligraphyShape.h"
#include "MvPathShape.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGNode>

#include <benchmark/benchmark.h>

#include "BenchRatioReporter.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// A handwriting-like stroke: points 2 units apart along a wave.
QPolygonF strokePoints(int n, qreal y = 100)
{
    QPolygonF points;
    points.reserve(n);
    for (int i = 0; i < n; ++i)
        points << QPointF(i * 2.0, y + 30.0 * std::sin(i * 0.05) + 5.0 * std::sin(i * 0.7));
    return points;
}

// Opens the paint entry to the benchmark.
class PaintedPath : public MvPathShape
{
public:
    using MvPathShape::MvPathShape;
    QSGNode *paint(QSGNode *old) { return updatePaintNode(old, nullptr); }
};

class PaintedBrush : public MvCalligraphyShape
{
public:
    using MvCalligraphyShape::MvCalligraphyShape;
    QSGNode *paint(QSGNode *old) { return updatePaintNode(old, nullptr); }
};

// A shown window: painting builds nodes only for items in one.
struct Scene
{
    QQuickWindow window;
    Scene()
    {
        window.resize(400, 400);
        window.show();
        window.grabWindow();  // initialises the scene graph
    }
};

// --- painting ------------------------------------------------------------------------------

// One full paint of a smoothed freehand stroke (what every pen move costs while drawing).
void BM_PathPaint(benchmark::State &state)
{
    Scene scene;
    PaintedPath shape(scene.window.contentItem());
    shape.setStrokeWidth(4);
    shape.setAutoSmoothDrawing(true);
    shape.polygon()->setPolygon(strokePoints(int(state.range(0))));
    QSGNode *node = nullptr;
    for (auto _ : state) {
        shape.markNodeDirty();
        node = shape.paint(node);
    }
    state.counters["nodes"] = node ? node->childCount() : 0;
    delete node;
}

// A colour change of the same stroke: the node is restyled, nothing is tessellated.
void BM_PathRestyle(benchmark::State &state)
{
    Scene scene;
    PaintedPath shape(scene.window.contentItem());
    shape.setStrokeWidth(4);
    shape.setAutoSmoothDrawing(true);
    shape.polygon()->setPolygon(strokePoints(int(state.range(0))));
    QSGNode *node = shape.paint(nullptr);
    bool red = false;
    for (auto _ : state) {
        red = !red;
        shape.setStrokeColor(red ? Qt::red : Qt::black);
        node = shape.paint(node);
    }
    delete node;
}

// --- wiping --------------------------------------------------------------------------------

// One eraser move of 200 units straight across 50 stacked strokes of 1,000 points, as the
// wiping eraser drives it: one step per unit, each step on every stroke.
void BM_EraserMove(benchmark::State &state)
{
    constexpr int kStrokes = 50;
    std::vector<std::unique_ptr<MvPathShape>> shapes;
    for (int i = 0; i < kStrokes; ++i) {
        auto shape = std::make_unique<MvPathShape>();
        shape->setStrokeWidth(4);
        shape->polygon()->setPolygon(strokePoints(1000, 20 + i * 4.0));
        shapes.push_back(std::move(shape));
    }
    int64_t steps = 0;
    for (auto _ : state) {
        for (int t = 0; t <= 200; ++t) {
            const QPointF centre(1000, t);
            for (auto &shape : shapes)
                benchmark::DoNotOptimize(shape->eraseAt(centre, 8));
            ++steps;
        }
        state.PauseTiming();
        for (auto &shape : shapes)
            shape->clearErasePieces();
        state.ResumeTiming();
    }
    state.counters["eraseAt_calls"] = benchmark::Counter(double(steps * kStrokes),
                                                         benchmark::Counter::kAvgIterations);
}

// The same move over calligraphy strokes, whose pieces are tested outline against circle.
void BM_EraserMoveCalligraphy(benchmark::State &state)
{
    const int strokes = int(state.range(0));
    std::vector<std::unique_ptr<MvCalligraphyShape>> shapes;
    for (int i = 0; i < strokes; ++i) {
        auto shape = std::make_unique<MvCalligraphyShape>();
        shape->setAutoSimplifyPath(false);
        const QPolygonF points = strokePoints(1000, 20 + i * 4.0);
        shape->addPolygonFrom(nullptr, points, QList<qreal>(points.size(), 1.5));
        shape->outline();
        shapes.push_back(std::move(shape));
    }
    for (auto _ : state) {
        for (int t = 0; t <= 200; ++t) {
            for (auto &shape : shapes)
                benchmark::DoNotOptimize(shape->eraseAt(QPointF(1000, t), 8));
        }
        state.PauseTiming();
        for (auto &shape : shapes)
            shape->clearErasePieces();
        state.ResumeTiming();
    }
}

// --- calligraphy outline -------------------------------------------------------------------

void BM_CalligraphyOutline(benchmark::State &state)
{
    const QPolygonF points = strokePoints(int(state.range(0)));
    const QList<qreal> radii(points.size(), 3.0);
    for (auto _ : state)
        benchmark::DoNotOptimize(MvCalligraphyShape::buildOutline(points, radii));
}

// The background task's work for one rebuild.
void BM_CalligraphySimplify(benchmark::State &state)
{
    const QPolygonF points = strokePoints(int(state.range(0)));
    const QPainterPath outline =
        MvCalligraphyShape::buildOutline(points, QList<qreal>(points.size(), 3.0));
    for (auto _ : state)
        benchmark::DoNotOptimize(outline.simplified());
}

// One full paint of a calligraphy stroke, raw outline.
void BM_CalligraphyPaint(benchmark::State &state)
{
    Scene scene;
    PaintedBrush shape(scene.window.contentItem());
    shape.setAutoSimplifyPath(false);
    const QPolygonF points = strokePoints(int(state.range(0)));
    shape.addPolygonFrom(nullptr, points, QList<qreal>(points.size(), 3.0));
    QSGNode *node = nullptr;
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        shape.setRadiuses(QList<qreal>(points.size(), wide ? 3.5 : 3.0));
        node = shape.paint(node);
    }
    delete node;
}

// --- the run -------------------------------------------------------------------------------

// Keeps every result so that the ratios can be printed after the table.
void printRatios(const std::map<std::string, double> &t)
{
    auto get = [&](const std::string &name) {
        const auto it = t.find(name);
        return it == t.end() ? 0.0 : it->second;
    };
    std::printf("\nGoals (ratios in this run):\n");
    const double t1k = get("PathPaint/1000");
    const double t8k = get("PathPaint/8000");
    if (t1k > 0 && t8k > 0) {
        std::printf("  smoothed stroke paint, 8,000 vs 1,000 points: %.2fx%s\n", t8k / t1k,
                    t8k / t1k <= 10.0 ? " (goal <= 10x: met)" : " (goal <= 10x: MISSED)");
    }
    const double restyle = get("PathRestyle/8000");
    if (restyle > 0 && t8k > 0) {
        std::printf("  colour change vs full paint, 8,000 points: %.3f%s\n", restyle / t8k,
                    restyle / t8k < 0.1 ? " (goal < 0.1: met)" : " (goal < 0.1: MISSED)");
    }
    const double move = get("EraserMove");
    if (move > 0)
        std::printf("  eraser move of 200 units over 50 strokes: %.2f ms\n", move / 1e6);
}

} // namespace

BENCHMARK(BM_PathPaint)->Name("PathPaint")->Arg(1000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PathRestyle)->Name("PathRestyle")->Arg(8000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EraserMove)->Name("EraserMove")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EraserMoveCalligraphy)->Name("EraserMoveCalligraphy")->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalligraphyOutline)->Name("CalligraphyOutline")->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CalligraphySimplify)->Name("CalligraphySimplify")->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalligraphyPaint)->Name("CalligraphyPaint")->Arg(1000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Painting needs a window; off screen with the software scene graph is enough to build nodes.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    printRatios(BenchRatioReporter::runWithMedians(argc, argv));
    return 0;
}
