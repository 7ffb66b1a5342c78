// The wiping eraser and the deathray on a canvas with real page and stroke views. The same
// 1,500-unit wipe crosses the same 20 strokes on a page of 200 and of 2,000 strokes: the commit
// (its "Wipe polyline" transaction) and the 10th and 1,000th moves are timed on both, and the
// goal ratios printed at the end: a wipe costs what it touches, not the page. The deathray's
// cost per move is reported on a page of 500 strokes.
//
//   bench_eraser [--benchmark_filter=...]      (build with -DMIRVALE_BUILD_BENCH=ON, Release)

#include "KelboOvalShape.h"
#include "MvCanvasView.h"
#include "MvDeathrayHandler.h"
#include "MvEraserHandler.h"
#include "MvItemModelList.h"
#include "MvModule.h"
#include "MvPageModel.h"
#include "MvPathShape.h"
#include "MvPolylineModel.h"
#include "MvSceneModel.h"
#include "MvTouchContext.h"
#include "XCommandStack.h"

#include <QPolygonF>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

#include "BenchCanvasApp.h"
#include "BenchRatioReporter.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>

Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)
Q_IMPORT_QML_PLUGIN(Mirvale_ViewsPlugin)

namespace {

constexpr int Crossed = 20;
constexpr int PointsPerStroke = 20;
constexpr int Moves = 1000;
constexpr double WipeStart = 150;
constexpr double WipeLength = 1500;
constexpr double WipeY = 540;
// Moves timed together at each measuring point.
constexpr int Batch = 5;

// Strokes on the real path shape, following their model's points.
const char *const StrokeView = R"QML(
            MVLPathShape {
                property QtObject model
                property point frameMargins: Qt.point(0, 0)
                function onApplyFromModel(m) {
                    lineWidth = m.lineWidth
                    points = m.points
                }
                function onApplyToModel(m) {}
                Connections {
                    target: model
                    function onPointsChanged() { points = model.points }
                }
            })QML";

MvModule *registry = nullptr;

// A 1920 x 1080 canvas (page units are canvas units) on a page of `strokes` pen strokes: the
// 20 that the wipe crosses stand upright across its line, the others lie in bands above and
// below it, out of the eraser's reach.
struct Board
{
    explicit Board(int strokes)
    {
        window.resize(1920, 1080);
        canvas = new MvCanvasView(window.contentItem());
        canvas->setSize(QSizeF(1920, 1080));
        canvas->setModule(registry);
        auto *eraser = new MvPathShape(canvas);
        eraser->setStrokeWidth(32);
        auto *head = new KelboOvalShape;
        head->setParent(eraser); // owned like a QML `endItem: MVLOvalShape {}`
        head->setSize(QSizeF(32, 32));
        eraser->setEndItem(head);
        eraser->setVisible(false);
        canvas->setEraser(eraser);
        auto *ray = new MvPathShape(canvas);
        ray->setStrokeWidth(4);
        ray->setVisible(false);
        canvas->setDeathray(ray);

        scene = BenchCanvasApp::makeScene(registry, &stack);
        MvPageModel *page = scene->insertPage(0);
        QRandomGenerator random(7);
        for (int i = 0; i < strokes; ++i) {
            QPolygonF points;
            if (i < Crossed) {
                const double x = WipeStart + 15 + i * (WipeLength - 15) / (Crossed - 1);
                for (int j = 0; j < PointsPerStroke; ++j)
                    points << QPointF(x + (j % 2) * 3, WipeY - 95 + 10 * j);
            } else {
                const bool above = random.bounded(2) == 0;
                const QPointF corner(random.bounded(1860.0),
                                     above ? random.bounded(360.0) : 660 + random.bounded(380.0));
                for (int j = 0; j < PointsPerStroke; ++j)
                    points << corner + QPointF(2 * j, 20 * std::sin(j * 0.5));
            }
            auto *stroke = qobject_cast<MvPolylineModel *>(
                registry->createItemModel(MvModuleItem::TypePolyline, nullptr, {}));
            stroke->setLineWidth(4);
            stroke->fitToPoints(points, QPointF());
            stroke->setZ(i);
            page->items()->append(stroke);
        }
        canvas->setSceneModel(scene.get());
    }

    ~Board()
    {
        delete canvas;
        scene.reset();
    }

    QPointF wipePoint(int move) const { return QPointF(WipeStart + move * WipeLength / Moves, WipeY); }

    MvTouchHandler *handler(int mode)
    {
        if (canvas->mode() != mode)
            canvas->setMode(mode);
        return canvas->currentHandler().get();
    }

    void begin(MvTouchHandler *handler)
    {
        MvTouchContext context;
        context.points.insert(1, wipePoint(0));
        context.deviceType = 2;
        handler->touchBegin(1, wipePoint(0), 1, context);
    }

    XCommandStack stack;
    std::unique_ptr<MvSceneModel> scene;
    QQuickWindow window;
    MvCanvasView *canvas = nullptr;
};

Board &board(int strokes)
{
    static std::map<int, std::unique_ptr<Board>> boards;
    auto &made = boards[strokes];
    if (!made)
        made = std::make_unique<Board>(strokes);
    return *made;
}

// The finish of the whole wipe: the "Wipe polyline" commit of the 20 cut strokes. Undone
// (untimed) after each run, so every run wipes the same page.
void BM_WipeCommit(benchmark::State &state)
{
    Board &b = board(int(state.range(0)));
    MvTouchHandler *eraser = b.handler(MvCanvasView::ModeEraser);
    for (auto _ : state) {
        state.PauseTiming();
        b.begin(eraser);
        for (int i = 1; i <= Moves; ++i)
            eraser->touchUpdate(1, b.wipePoint(i), 1, 0);
        state.ResumeTiming();
        eraser->finish(true);
        state.PauseTiming();
        b.stack.undo();
        b.stack.clear();
        state.ResumeTiming();
    }
    state.counters["items"] = b.canvas->pageModel()->items()->count();
}

// Moves `at` to `at` + Batch - 1 of the wipe (1-based), each crossing the same ground.
void BM_WipeMove(benchmark::State &state)
{
    Board &b = board(int(state.range(0)));
    const int at = int(state.range(1));
    MvTouchHandler *eraser = b.handler(MvCanvasView::ModeEraser);
    for (auto _ : state) {
        state.PauseTiming();
        b.begin(eraser);
        for (int i = 1; i < at; ++i)
            eraser->touchUpdate(1, b.wipePoint(i), 1, 0);
        state.ResumeTiming();
        for (int i = at; i < at + Batch; ++i)
            eraser->touchUpdate(1, b.wipePoint(i), 1, 0);
        state.PauseTiming();
        for (int i = at + Batch; i <= Moves; ++i)
            eraser->touchUpdate(1, b.wipePoint(i), 1, 0);
        eraser->finish(true);
        b.stack.undo();
        b.stack.clear();
        state.ResumeTiming();
    }
}

// The deathray along the same line: 100 moves, each checking every stroke of the page.
void BM_DeathrayMoves(benchmark::State &state)
{
    Board &b = board(int(state.range(0)));
    MvTouchHandler *ray = b.handler(MvCanvasView::ModeDeathray);
    for (auto _ : state) {
        state.PauseTiming();
        b.begin(ray);
        state.ResumeTiming();
        for (int i = 1; i <= 100; ++i)
            ray->touchUpdate(1, b.wipePoint(i * Moves / 100), 1, 0);
        state.PauseTiming();
        ray->finish(false);
        state.ResumeTiming();
    }
}

void printRatios(const std::map<std::string, double> &t)
{
    auto get = [&](const std::string &name) {
        const auto it = t.find(name);
        return it == t.end() ? 0.0 : it->second;
    };
    auto goal = [](const char *what, double ratio, double limit) {
        std::printf("  %s: %.2fx (goal <= %.1fx: %s)\n", what, ratio, limit,
                    ratio <= limit ? "met" : "MISSED");
    };
    std::printf("\nGoals (ratios in this run):\n");
    const double commitSmall = get("WipeCommit/200/iterations:20");
    const double commitLarge = get("WipeCommit/2000/iterations:20");
    if (commitSmall > 0 && commitLarge > 0)
        goal("wipe commit, 2,000 vs 200 strokes", commitLarge / commitSmall, 2.0);
    const double m10s = get("WipeMove/200/10/iterations:40");
    const double m1000s = get("WipeMove/200/996/iterations:40");
    const double m10l = get("WipeMove/2000/10/iterations:40");
    const double m1000l = get("WipeMove/2000/996/iterations:40");
    if (m10s > 0 && m1000s > 0)
        goal("1,000th vs 10th move, 200 strokes", m1000s / m10s, 1.5);
    if (m10l > 0 && m1000l > 0)
        goal("1,000th vs 10th move, 2,000 strokes", m1000l / m10l, 1.5);
    if (m1000s > 0 && m1000l > 0)
        goal("1,000th move, 2,000 vs 200 strokes", m1000l / m1000s, 2.0);
    const double ray = get("DeathrayMoves/500/iterations:20");
    if (ray > 0)
        std::printf("  deathray: %.1f us per move on 500 strokes\n", ray / 100 / 1e3);
}

} // namespace

BENCHMARK(BM_WipeCommit)->Name("WipeCommit")->Arg(200)->Arg(2000)->Iterations(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WipeMove)->Name("WipeMove")->Args({200, 10})->Args({200, 996})->Args({2000, 10})
    ->Args({2000, 996})->Iterations(40)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeathrayMoves)->Name("DeathrayMoves")->Arg(500)->Iterations(20)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    BenchCanvasApp app(argc, argv);
    std::unique_ptr<MvModule> module =
        app.makeRegistry(BenchCanvasApp::registryQml("TypePolyline", "MVLPolylineModel", StrokeView));
    if (!module)
        return 1;
    registry = module.get();
    printRatios(BenchRatioReporter::runWithMedians(argc, argv));
    return 0;
}
