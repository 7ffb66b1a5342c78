// The calligraphy brush along a 50,000-point scribble with varying widths that also grows the
// stroke's box to the left and upwards: the cost of one move once the stroke holds 1,000, 8,000
// and 20,000 points, and one frame's outline rebuild at those lengths.
//
// The navigate handler on a canvas showing a page of 500 strokes: a two-finger pinch move (pan,
// filters and zoom evaluations, the clock advancing 8 ms per move) against a one-finger pan
// move, and the pinch's 10,000th move against its 100th. The goal ratios are printed at the end.
//
//   bench_create [--benchmark_filter=...]      (build with -DMIRVALE_BUILD_BENCH=ON, Release)

#include "MvCalligraphyShape.h"
#include "MvCanvasView.h"
#include "MvCreateCalligraphyHandler.h"
#include "MvItemModelList.h"
#include "MvModule.h"
#include "MvNavigateHandler.h"
#include "MvPageModel.h"
#include "MvPolylineModel.h"
#include "MvSceneModel.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

#include "BenchCanvasApp.h"
#include "BenchRatioReporter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)
Q_IMPORT_QML_PLUGIN(Mirvale_ViewsPlugin)

namespace {

constexpr int ScribblePoints = 50000;
// Moves timed around each measuring point.
constexpr int Window = 1000;

struct Sample
{
    QPointF pos;
    double width;
};

// Handwriting-like input with widths from 2 to 12, steps of 2 to 5 units, drifting up and to the
// left so that the stroke's box keeps growing that way.
const std::vector<Sample> &scribble()
{
    static const std::vector<Sample> samples = [] {
        QRandomGenerator random(2025);
        std::vector<Sample> out;
        out.reserve(ScribblePoints);
        QPointF p(0, 0);
        qreal angle = 0;
        qreal width = 6;
        for (int i = 0; i < ScribblePoints; ++i) {
            out.push_back({p, width});
            angle += random.bounded(0.8) - 0.4;
            width = std::clamp(width + random.bounded(1.0) - 0.5, 2.0, 12.0);
            const qreal step = 2 + random.bounded(3.0);
            p += QPointF(step * std::cos(angle), step * std::sin(angle)) + QPointF(-0.6, -0.6);
        }
        return out;
    }();
    return samples;
}

// One brush stroke drawn into plain calligraphy shapes under a root item (no canvas: the
// handler's and the shape's own cost, without staging).
struct Brush
{
    Brush()
        : handler(nullptr, false, true, [this] {
              auto *view = new MvCalligraphyShape(&root);
              view->setAutoSimplifyPath(false);
              return view;
          })
    {
        MvTouchContext context;
        context.deviceType = 2;
        context.points.insert(1, scribble().front().pos);
        handler.touchBegin(1, scribble().front().pos, scribble().front().width, context);
    }

    void moveTo(int index)
    {
        const Sample &s = scribble().at(index);
        handler.touchUpdate(1, s.pos, s.width, 0);
    }

    int pointCount() const
    {
        const MvCalligraphyShape *view = handler.strokeView(1);
        return view ? view->points()->count() : 0;
    }

    QQuickItem root;
    MvCreateCalligraphyHandler handler;
};

// One move, measured over the Window moves centred on the input point `state.range(0)`.
void BM_BrushMove(benchmark::State &state)
{
    const int at = int(state.range(0));
    Brush brush;
    int next = 1;
    while (next < at - Window / 2)
        brush.moveTo(next++);
    for (auto _ : state)
        brush.moveTo(next++);
    state.counters["points"] = brush.pointCount();
}

// One frame's outline of the stroke's first `state.range(0)` points.
void BM_BrushOutline(benchmark::State &state)
{
    const int count = int(state.range(0));
    QPolygonF points;
    QList<qreal> radiuses;
    for (int i = 0; i < count; ++i) {
        points << scribble().at(i).pos;
        radiuses << scribble().at(i).width;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(MvCalligraphyShape::buildOutline(points, radiuses));
}

// ---- navigation ----

constexpr int PageStrokes = 500;
constexpr int PointsPerStroke = 50;

// Strokes on the real path shape, as the pen draws them.
const char *const StrokeView = R"QML(
            MVLPathShape {
                property QtObject model
                function onApplyToModel(m) {}
                function onApplyFromModel(m) {
                    lineWidth = m.lineWidth
                    lineColor = m.lineColor
                    points = m.points
                }
            })QML";

QQmlEngine *engine = nullptr;
MvModule *registry = nullptr;

// A 1920 x 1080 canvas in a window, showing one page of wavy strokes zoomed in to 2.
struct StrokePage
{
    StrokePage()
    {
        scene = BenchCanvasApp::makeScene(registry);
        MvPageModel *page = scene->insertPage(0);
        for (int i = 0; i < PageStrokes; ++i) {
            auto *stroke = qobject_cast<MvPolylineModel *>(
                registry->createItemModel(MvModuleItem::TypePolyline, nullptr, {}));
            QPolygonF wave;
            for (int p = 0; p < PointsPerStroke; ++p)
                wave << QPointF(p * 2.0, 20 * std::sin(p / 5.0));
            stroke->fitToPoints(wave, QPointF((i * 37) % 1800, (i * 53) % 1000));
            stroke->setZ(i);
            page->items()->append(stroke);
        }
        window.resize(1920, 1080);
        canvas = BenchCanvasApp::makeCanvas(engine, window);
        canvas->setSceneModel(scene.get());
        canvas->pageModel()->setVisibleRect(QRectF(480, 270, 960, 540));
        navigate = std::dynamic_pointer_cast<MvNavigateHandler>(canvas->navigateHandler());
        navigate->setClock([this] { return clock; });
    }

    ~StrokePage()
    {
        navigate.reset();
        canvas.reset();
    }

    // Two fingers about a slowly circling centre, their distance swinging between 80 and 320,
    // each move taking one finger and 8 ms.
    void pinchStart()
    {
        MvTouchContext context;
        context.points.insert(1, finger(1, 0));
        navigate->touchBegin(1, context.points[1], 1, context);
        context.points.insert(2, finger(2, 0));
        navigate->touchBegin(2, context.points[2], 1, context);
    }
    void pinchMove(int i)
    {
        clock += 8;
        const int id = 1 + i % 2;
        navigate->touchUpdate(id, finger(id, i), 1, 0);
    }
    static QPointF finger(int id, int i)
    {
        const QPointF centre = QPointF(960, 540) + 60 * QPointF(std::cos(i * 0.01), std::sin(i * 0.01));
        const double half = (200 + 120 * std::sin(i * 0.03)) / 2;
        return centre + QPointF(id == 1 ? -half : half, 0);
    }

    void panStart()
    {
        MvTouchContext context;
        context.points.insert(1, QPointF(1060, 540));
        navigate->touchBegin(1, context.points[1], 1, context);
    }
    void panMove(int i)
    {
        clock += 8;
        navigate->touchUpdate(1, QPointF(960, 540) + 100 * QPointF(std::cos(i * 0.02), std::sin(i * 0.02)), 1, 0);
    }

    std::unique_ptr<MvSceneModel> scene;
    QQuickWindow window;
    std::unique_ptr<MvCanvasView> canvas;
    std::shared_ptr<MvNavigateHandler> navigate;
    qint64 clock = 1000;
};

constexpr int NavigateWindow = 100;

// A pinch move, over the NavigateWindow moves from move `state.range(0)` on.
void BM_PinchMove(benchmark::State &state)
{
    StrokePage page;
    page.pinchStart();
    int next = 1;
    while (next < int(state.range(0)))
        page.pinchMove(next++);
    for (auto _ : state)
        page.pinchMove(next++);
}

void BM_PanMove(benchmark::State &state)
{
    StrokePage page;
    page.panStart();
    int next = 1;
    for (auto _ : state)
        page.panMove(next++);
}

void printRatios(const std::map<std::string, double> &t)
{
    auto get = [&](const std::string &name) {
        const auto it = t.find(name);
        return it == t.end() ? 0.0 : it->second;
    };
    const auto report = [](const char *what, double a, double b, double goal) {
        if (a <= 0 || b <= 0)
            return;
        std::printf("  %s: %.2fx%s\n", what, a / b,
                    a / b <= goal ? " (goal met)" : " (goal MISSED)");
    };
    std::printf("\nGoals (ratios in this run):\n");
    const double m1k = get("BrushMove/1000/iterations:1000");
    const double m8k = get("BrushMove/8000/iterations:1000");
    const double m20k = get("BrushMove/20000/iterations:1000");
    report("brush move at 20,000 vs 1,000 points (goal <= 2x)", m20k, m1k, 2.0);
    if (m1k > 0 && m8k > 0)
        std::printf("  brush move at 8,000 vs 1,000 points: %.2fx\n", m8k / m1k);
    for (const char *n : {"1000", "8000", "20000"}) {
        const double outline = get(std::string("BrushOutline/") + n);
        if (outline > 0)
            std::printf("  outline rebuild of one frame at %s points: %.3f ms\n", n, outline / 1e6);
    }
    report("pinch move vs pan move (goal <= 2x)", get("PinchMove/100/iterations:100"),
           get("PanMove/iterations:100"), 2.0);
    report("pinch move 10,000 vs 100 (goal <= 1.2x)", get("PinchMove/10000/iterations:100"),
           get("PinchMove/100/iterations:100"), 1.2);
}

}  // namespace

BENCHMARK(BM_BrushMove)->Name("BrushMove")->Arg(1000)->Arg(8000)->Arg(20000)->Iterations(Window)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BrushOutline)->Name("BrushOutline")->Arg(1000)->Arg(8000)->Arg(20000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PinchMove)->Name("PinchMove")->Arg(100)->Arg(10000)->Iterations(NavigateWindow)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PanMove)->Name("PanMove")->Iterations(NavigateWindow)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    BenchCanvasApp app(argc, argv, BenchCanvasApp::SoftwareRendering);
    std::unique_ptr<MvModule> module =
        app.makeRegistry(BenchCanvasApp::registryQml("TypePolyline", "MVLPolylineModel", StrokeView));
    if (!module)
        return 1;
    engine = app.engine();
    registry = module.get();
    printRatios(BenchRatioReporter::runWithMedians(argc, argv));
    return 0;
}
