// Showing a page of 2,000 pen strokes (polylines of 50 points): binding the scene to a new
// canvas, which builds the page view and one item view per stroke through the registry, and
// refreshing the shown page once every view exists (the reconcile that follows most edits).
//
// Zooming that page in a shown window: a frame during a run of wheel steps (the strokes' nodes
// are only scaled) against a frame of a pan, and the repaint once the zoom has settled with all
// 2,000 strokes in view against about 200 in view, with the goal ratios printed at the end.
//
//   bench_canvas [--benchmark_filter=...]      (build with -DMIRVALE_BUILD_BENCH=ON, Release)

#include "MvCanvasView.h"
#include "MvItemModelList.h"
#include "MvModule.h"
#include "MvPageModel.h"
#include "MvPageView.h"
#include "MvPolylineModel.h"
#include "MvScaleSettler.h"
#include "MvSceneModel.h"

#include <QElapsedTimer>
#include <QPolygonF>
#include <QQmlEngine>
#include <QQuickWindow>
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

constexpr int Strokes = 2000;
constexpr int PointsPerStroke = 50;

// Views that leave the shape empty.
const char *const BareView = R"QML(
                function onApplyFromModel(m) {}
)QML";

// Views that take the stroke from the model, as the program's views do, so that there is
// something to paint.
const char *const PaintingView = R"QML(
                autoSmoothDrawing: true
                function onApplyFromModel(m) {
                    lineWidth = m.lineWidth
                    lineColor = m.lineColor
                    points = m.points
                }
)QML";

// A registry of polyline strokes on the real path shape, as the pen draws them, with `members`
// as the view's own members.
QByteArray strokeRegistry(const char *members)
{
    return BenchCanvasApp::registryQml("TypePolyline", "MVLPolylineModel",
                                       QByteArray(R"QML(
            MVLPathShape {
                property QtObject model
                function onApplyToModel(m) {}
)QML") + members + "            }");
}

QQmlEngine *engine = nullptr;
MvModule *registry = nullptr;
MvModule *paintingRegistry = nullptr;

// A scene with one page of wavy strokes spread over the 1920 x 1080 viewport. Placed strokes
// have their box around their points, as drawn strokes do; the others keep page coordinates
// as item-local points.
std::unique_ptr<MvSceneModel> makeStrokeScene(MvModule *module = registry, bool placed = false)
{
    std::unique_ptr<MvSceneModel> scene = BenchCanvasApp::makeScene(module);
    MvPageModel *page = scene->insertPage(0);
    for (int i = 0; i < Strokes; ++i) {
        auto *stroke = qobject_cast<MvPolylineModel *>(
            module->createItemModel(MvModuleItem::TypePolyline, nullptr, {}));
        QPolygonF wave;
        const QPointF origin((i * 37) % 1800, (i * 53) % 1000);
        for (int p = 0; p < PointsPerStroke; ++p)
            wave << QPointF(p * 2.0, 20 * std::sin(p / 5.0));
        if (placed)
            stroke->fitToPoints(wave, origin);
        else
            stroke->setPolygon(wave.translated(origin));
        stroke->setIsFreehand(true);
        stroke->setZ(i);
        page->items()->append(stroke);
    }
    return scene;
}

MvCanvasView *makeCanvas(QQuickWindow &window)
{
    return BenchCanvasApp::makeCanvas(engine, window).release();
}

void BM_ShowStrokePage(benchmark::State &state)
{
    std::unique_ptr<MvSceneModel> scene = makeStrokeScene();
    QQuickWindow window;
    for (auto _ : state) {
        state.PauseTiming();
        MvCanvasView *canvas = makeCanvas(window);
        state.ResumeTiming();

        canvas->setSceneModel(scene.get());

        state.PauseTiming();
        QQuickItem *content = canvas->pageContentLayer();
        state.counters["views"] = content ? double(content->childItems().size()) : 0.0;
        delete canvas;
        BenchCanvasApp::flushDeletes();
        state.ResumeTiming();
    }
    state.counters["strokes"] = Strokes;
}
BENCHMARK(BM_ShowStrokePage)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RefreshShownPage(benchmark::State &state)
{
    std::unique_ptr<MvSceneModel> scene = makeStrokeScene();
    QQuickWindow window;
    std::unique_ptr<MvCanvasView> canvas(makeCanvas(window));
    canvas->setSceneModel(scene.get());
    for (auto _ : state)
        canvas->refresh();
    state.counters["strokes"] = Strokes;
}
BENCHMARK(BM_RefreshShownPage)->Unit(benchmark::kMillisecond);

// The stroke page on a canvas in a shown 1920 x 1080 window, every stroke painted once.
struct ShownPage
{
    std::unique_ptr<MvSceneModel> scene = makeStrokeScene(paintingRegistry, true);
    QQuickWindow window;
    std::unique_ptr<MvCanvasView> canvas;
    MvScaleSettler *settler = nullptr;

    ShownPage()
    {
        window.resize(1920, 1080);
        window.show();
        // The settle pass spreads its batches over the frames of an exposed window.
        QElapsedTimer waited;
        waited.start();
        while (!window.isExposed() && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        canvas.reset(makeCanvas(window));
        canvas->setSize(QSizeF(1920, 1080));
        canvas->setSceneModel(scene.get());
        settler = canvas->pageView()->scaleSettler();
        window.grabWindow();
    }

    MvPageModel *page() const { return canvas->pageModel(); }

    // Zooms about the view's centre to `scale`, as the wheel does, without letting it settle.
    void zoomTo(double scale)
    {
        page()->setVisibleRect(
            page()->bestVisibleRectForScale(canvas->size(), scale, QPointF(960, 540)));
    }

    // Frames until the pass has asked every stroke in view (and those strokes were painted);
    // *longest is the longest of those frames in milliseconds.
    int framesUntilVisibleSettled(double *longest)
    {
        int frames = 0;
        *longest = 0;
        settler->settleNow();
        QElapsedTimer clock;
        while (settler->pendingVisibleCount() > 0 || frames == 0) {
            clock.start();
            window.grabWindow();
            *longest = std::max(*longest, clock.nsecsElapsed() / 1e6);
            ++frames;
        }
        return frames;
    }

    void finishPass()
    {
        while (settler->isSettling())
            window.grabWindow();
    }
};

// A frame of a pan: the layers move, nothing is painted again.
void BM_PanFrame(benchmark::State &state)
{
    ShownPage shown;
    int direction = 1;
    for (auto _ : state) {
        shown.page()->setVisibleRect(shown.page()->visibleRect().translated(10 * direction, 0));
        direction = -direction;
        shown.window.grabWindow();
    }
}
BENCHMARK(BM_PanFrame)->Unit(benchmark::kMillisecond);

// A frame during a run of wheel steps: the layers scale, the strokes' nodes are only scaled.
void BM_ZoomStepFrame(benchmark::State &state)
{
    ShownPage shown;
    int direction = 1;
    for (auto _ : state) {
        shown.canvas->wheelTurned(QPointF(960, 540), QPointF(), QPointF(0, 120 * direction), 0);
        direction = -direction;
        shown.window.grabWindow();
    }
    shown.settler->cancel();
}
BENCHMARK(BM_ZoomStepFrame)->Unit(benchmark::kMillisecond);

// The repaint after a zoom settled, until every stroke in view is painted for the new scale:
// at scale 1 all 2,000 strokes are in view, at scale 3 (the largest) about a tenth of them.
void BM_SettleVisible(benchmark::State &state)
{
    const double scale = double(state.range(0)) / 10;
    ShownPage shown;
    int visible = 0;
    int frames = 0;
    double longest = 0;
    double longestOfAll = 0;
    bool nudged = false;
    for (auto _ : state) {
        state.PauseTiming();
        shown.zoomTo(nudged ? scale * 1.05 : scale);
        nudged = !nudged;
        shown.window.grabWindow();  // a frame of the zoom: the old nodes scaled
        shown.settler->settleNow();
        visible = shown.settler->pendingVisibleCount();
        shown.settler->cancel();
        state.ResumeTiming();

        frames = shown.framesUntilVisibleSettled(&longest);
        longestOfAll = std::max(longestOfAll, longest);

        state.PauseTiming();
        shown.finishPass();
        state.ResumeTiming();
    }
    state.counters["visible"] = visible;
    state.counters["frames"] = frames;
    state.counters["longest_frame_ms"] = longestOfAll;
}
BENCHMARK(BM_SettleVisible)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond);

void printRatios(const std::map<std::string, double> &t)
{
    const auto ratio = [&t](const char *a, const char *b) {
        const auto x = t.find(a);
        const auto y = t.find(b);
        return x == t.end() || y == t.end() || y->second <= 0 ? -1.0 : x->second / y->second;
    };
    const double zoom = ratio("BM_ZoomStepFrame", "BM_PanFrame");
    const double settle = ratio("BM_SettleVisible/30", "BM_SettleVisible/10");
    std::printf("\nGoals (ratios in this run):\n");
    std::printf("  zoom step frame / pan frame: %.3f%s\n", zoom,
                zoom >= 0 && zoom <= 2.0 ? " (goal <= 2: met)" : " (goal <= 2: MISSED)");
    std::printf("  settle with ~1/10 of the strokes in view / with all in view: %.3f%s\n", settle,
                settle >= 0 && settle <= 0.25 ? " (goal <= 0.25: met)" : " (goal <= 0.25: MISSED)");
}

} // namespace

int main(int argc, char **argv)
{
    BenchCanvasApp app(argc, argv, BenchCanvasApp::SoftwareRendering);
    std::unique_ptr<MvModule> module = app.makeRegistry(strokeRegistry(BareView));
    std::unique_ptr<MvModule> paintingModule = app.makeRegistry(strokeRegistry(PaintingView));
    if (!module || !paintingModule)
        return 1;
    engine = app.engine();
    registry = module.get();
    paintingRegistry = paintingModule.get();

    printRatios(BenchRatioReporter::runWithMedians(argc, argv));
    return 0;
}
