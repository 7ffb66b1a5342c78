// Background paint of a page view: each pattern at layer scales 0.2, 1 and 3 (full paint, as on
// every pan or zoom step), against the restyle of a colour-only change, with the ratio the view
// is held to printed at the end.
//
//   bench_pageview [--benchmark_filter=...]      (build with -DMIRVALE_BUILD_BENCH=ON, Release)

#include "MvPageModel.h"
#include "MvPageModelList.h"
#include "MvPageView.h"
#include "MvSceneModel.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGNode>

#include <benchmark/benchmark.h>

#include "BenchRatioReporter.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace {

// Opens the protected paint steps to the benchmark.
class BenchPageView : public MvPageView
{
public:
    using MvPageView::MvPageView;
    QSGNode *fullPaint(QSGNode *node) { return paintBackground(node); }
    QSGNode *sync(QSGNode *node) { return updatePaintNode(node, nullptr); }
};

// A 1920 x 1080 view of a page of a 1920 x 1080 scene, shown at layer scale k.
struct Stage
{
    explicit Stage(MvPageModel::BackgroundStyle style, double k)
    {
        scene.setViewport(QSizeF(1920, 1080));
        page = new MvPageModel(&scene);
        scene.pages()->append(page);
        page->setBackgroundColor(Qt::white);
        page->setBackgroundStyle(style);
        const QSizeF size(1920 / k, 1080 / k);
        page->setVisibleRect(QRectF(QPointF(960 - size.width() / 2, 540 - size.height() / 2), size));
        window.resize(200, 200);
        view = new BenchPageView(window.contentItem());
        view->setSize(QSizeF(1920, 1080));
        view->setModel(page);
        window.show();
        window.grabWindow();  // initialises the scene graph
    }
    ~Stage() { delete view; }

    MvSceneModel scene;
    MvPageModel *page = nullptr;
    QQuickWindow window;
    BenchPageView *view = nullptr;
};

const char *const kStyleNames[] = {"none", "grid", "spot", "hline", "vline", "triangle", "wideruled"};

void BM_FullPaint(benchmark::State &state)
{
    const auto style = MvPageModel::BackgroundStyle(state.range(0));
    const double k = double(state.range(1)) / 10.0;
    Stage stage(style, k);
    QSGNode *root = stage.view->fullPaint(nullptr);
    for (auto _ : state) {
        root = stage.view->fullPaint(root);
        benchmark::DoNotOptimize(root);
    }
    state.counters["paths"] = root ? root->childCount() : 0;
    state.SetLabel(kStyleNames[state.range(0)]);
    delete root;
}

// Two light colours in turn: the pattern colour stays, so only "bgColor" is restyled.
void BM_ColourRestyle(benchmark::State &state)
{
    Stage stage(MvPageModel::StyleGrid, 1.0);
    QSGNode *root = stage.view->sync(nullptr);
    bool flip = false;
    for (auto _ : state) {
        stage.view->setBackgroundColor(flip ? QColor(Qt::white) : QColor(250, 250, 240));
        flip = !flip;
        root = stage.view->sync(root);
        benchmark::DoNotOptimize(root);
    }
    delete root;
}

void printRatios(const std::map<std::string, double> &t)
{
    const auto full = t.find("FullPaint/1/10");
    const auto restyle = t.find("ColourRestyle");
    if (full == t.end() || restyle == t.end() || full->second <= 0)
        return;
    const double ratio = restyle->second / full->second;
    std::printf("\nGoal (ratio in this run):\n  colour restyle / full grid paint at k 1: %.4f%s\n",
                ratio, ratio < 0.1 ? " (goal < 0.1: met)" : " (goal < 0.1: MISSED)");
}

} // namespace

BENCHMARK(BM_FullPaint)
    ->Name("FullPaint")
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {2, 10, 30}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ColourRestyle)->Name("ColourRestyle")->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    // Nodes are built without drawing: off screen with the software scene graph is enough.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    printRatios(BenchRatioReporter::runWithMedians(argc, argv));
    return 0;
}
