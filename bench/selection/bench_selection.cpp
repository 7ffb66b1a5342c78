// Selecting items by rectangle (tracking plus the selection commit) and dragging the selection
// (one position write per frame, every selected item following), with 50 and 500 items on the
// page, and the ratio a drag frame is held to printed at the end.
//
//   bench_selection [--benchmark_filter=...]     (build with -DMIRVALE_BUILD_BENCH=ON, Release)

#include "MvItemModel.h"
#include "MvModule.h"
#include "MvPageModel.h"
#include "MvPageView.h"
#include "MvPathShape.h"
#include "MvSceneModel.h"
#include "MvSelectionView.h"
#include "XCommandStack.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

#include "BenchCanvasApp.h"
#include "BenchRatioReporter.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)
Q_IMPORT_QML_PLUGIN(Mirvale_ViewsPlugin)

namespace {

// Plain item views, so that the time is the selection's and the models', not painting.
const char *const PlainView = R"QML(
            Item { property QtObject model; function onApplyFromModel(m) {} })QML";

QQmlEngine *engine = nullptr;

// A page of n squares in rows of 25 inside (100, 100)-(1700, 1000), shown 1:1 by a page view
// beside an enabled selection, as on the canvas.
class SelectionPage
{
public:
    explicit SelectionPage(int n)
    {
        QString error;
        module = BenchCanvasApp::makeRegistry(
            engine, BenchCanvasApp::registryQml("TypeRect", "MVLItemModel", PlainView), &error);
        if (!module)
            qFatal("registry: %s", qPrintable(error));
        scene.setViewport(QSizeF(1920, 1080));
        scene.setCommandStack(&stack);
        scene.setModule(module.get());
        page = scene.insertPage();
        root.setSize(QSizeF(1920, 1080));
        pageView = qobject_cast<MvPageView *>(module->createPageView(&root));
        pageView->setSize(QSizeF(1920, 1080));
        pageView->setModel(page);
        const int rows = (n + 24) / 25;
        const double cell = 64;
        for (int i = 0; i < n; ++i) {
            MvItemModel *item = module->createItemModel(MvModuleItem::TypeRect, page);
            item->setPosition(QPointF(100 + (i % 25) * cell, 100 + (i / 25) * (900.0 / rows)));
            item->setSize(QSizeF(40, 900.0 / rows * 0.6));
            item->setZ(i);
            page->items()->append(item);
        }
        pageView->refresh();
        selection = new MvSelectionView(&root);
        selection->setEnabled(true);
        selection->setTrackingPathProxy(new MvPathShape(&root));
        selection->setPageView(pageView);
    }

    // The rectangle gesture of the select tool: track, then select what it answered.
    void selectAllByRectangle()
    {
        selection->beginTrackArea(&root, QPointF(50, 50));
        for (int step = 1; step <= 10; ++step)
            selection->updateTrackArea(&root, QPointF(50 + 170 * step, 50 + 100 * step), true);
        selection->selectModels(selection->endTrackArea());
    }

    std::unique_ptr<MvModule> module;
    XCommandStack stack;
    MvSceneModel scene;
    MvPageModel *page = nullptr;
    QQuickItem root;
    MvPageView *pageView = nullptr;
    MvSelectionView *selection = nullptr;
};

void BM_SelectByRectangle(benchmark::State &state)
{
    SelectionPage page(int(state.range(0)));
    for (auto _ : state) {
        page.selection->deselectAll();
        page.selectAllByRectangle();
    }
    if (page.selection->count() != state.range(0))
        state.SkipWithError("the rectangle did not select every item");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// One drag frame: the select tool opens its gesture (the selection is updating) and writes the
// selection's position once per pointer move; the models take the move when the gesture ends.
void BM_DragFrame(benchmark::State &state)
{
    SelectionPage page(int(state.range(0)));
    page.selectAllByRectangle();
    if (page.selection->count() != state.range(0))
        state.SkipWithError("the rectangle did not select every item");
    const QPointF start = page.selection->position();
    MvItemModel *first = page.page->items()->at(0);
    const QPointF firstStart = first->position();
    page.selection->setIsUpdating(true);
    int frame = 0;
    QPointF last = start;
    for (auto _ : state) {
        // Back and forth over 60 frames, as a drag of a second at 60 Hz.
        const int t = frame % 120;
        const double offset = t < 60 ? t : 120 - t;
        last = start + QPointF(3 * offset, 2 * offset + 1);
        page.selection->setPosition(last);
        ++frame;
    }
    page.selection->setIsUpdating(false);
    // The frame is shown 1:1 beside the page: the items moved by the frame's offset.
    const QPointF moved = first->position() - firstStart;
    if (std::abs(moved.x() - (last - start).x()) > 1e-6
        || std::abs(moved.y() - (last - start).y()) > 1e-6)
        state.SkipWithError("the items did not take the drag's offset when it ended");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void printRatios(const std::map<std::string, double> &t)
{
    const auto get = [&t](const std::string &name) {
        const auto it = t.find(name);
        return it == t.end() ? 0.0 : it->second;
    };
    std::printf("\nGoal (ratio in this run):\n");
    const double drag50 = get("DragFrame/50");
    const double drag500 = get("DragFrame/500");
    if (drag50 > 0 && drag500 > 0) {
        const double ratio = drag500 / drag50;
        std::printf("  drag frame, 500 vs 50 selected items: %.2fx%s\n", ratio,
                    ratio <= 10.0 ? " (goal <= 10x: met)" : " (goal <= 10x: MISSED)");
        std::printf("  a drag of 60 frames with 500 items: %.2f ms\n", drag500 * 60 / 1e6);
    }
    const double select50 = get("SelectByRectangle/50");
    const double select500 = get("SelectByRectangle/500");
    if (select50 > 0 && select500 > 0)
        std::printf("  select by rectangle, 500 vs 50 items: %.2fx (%.2f ms for 500)\n",
                    select500 / select50, select500 / 1e6);
}

} // namespace

BENCHMARK(BM_SelectByRectangle)->Name("SelectByRectangle")->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragFrame)->Name("DragFrame")->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    BenchCanvasApp app(argc, argv);
    engine = app.engine();
    printRatios(BenchRatioReporter::runWithMedians(argc, argv));
    return 0;
}
