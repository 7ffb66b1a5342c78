// The canvas's bulk item edits, each timed together with its undo: duplicating the selected
// items, pasting them from the canvas clipboard and deleting the whole page, with 500 and 5,000
// items on the page. Printed at the end: how 5,000 items compare with 500 (goal: within 12x,
// a cost per item, never per item pair) and how often the page view was refreshed by one edit
// and by its undo (goal: once each, not once per item).
//
//   bench_editops [--benchmark_filter=...]     (build with -DMIRVALE_BUILD_BENCH=ON, Release)

#include "MvCanvasView.h"
#include "MvItemModel.h"
#include "MvItemModelList.h"
#include "MvModule.h"
#include "MvPageModel.h"
#include "MvPageView.h"
#include "MvSceneModel.h"
#include "MvSelectionView.h"
#include "XCommandStack.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

#include "BenchCanvasApp.h"
#include "BenchRatioReporter.h"

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>

Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)
Q_IMPORT_QML_PLUGIN(Mirvale_ViewsPlugin)

namespace {

QQmlEngine *engine = nullptr;

// A canvas showing one page of n small squares in a grid, all selected, as the editor has it.
class EditPage
{
public:
    explicit EditPage(int n)
    {
        // Plain item views, so that the time is the edit's, the undo engine's and the page
        // view's reconciling, not painting.
        QString error;
        module = BenchCanvasApp::makeRegistry(
            engine,
            BenchCanvasApp::registryQml("TypeRect", "MVLRectModel", BenchCanvasApp::PlainItemView),
            &error);
        if (!module)
            qFatal("registry: %s", qPrintable(error));
        window.resize(960, 540);
        canvas = BenchCanvasApp::makeCanvas(engine, window, QSizeF(960, 540));
        if (!canvas)
            qFatal("the canvas could not be made");
        selection = new MvSelectionView(canvas.get());
        selection->setParentItem(canvas.get());
        canvas->setSelection(selection);

        scene = BenchCanvasApp::makeScene(module.get(), &stack);
        page = scene->insertPage(0);
        for (int i = 0; i < n; ++i) {
            MvItemModel *item = module->createItemModel(MvModuleItem::TypeRect, nullptr, {});
            item->setPosition(QPointF(20 + (i % 100) * 18, 20 + (i / 100) * 18));
            item->setSize(QSizeF(12, 12));
            item->setZ(i);
            page->items()->append(item);
        }
        canvas->setSceneModel(scene.get());
        selection->selectModels(page->items()->items(), false);
    }

    ~EditPage()
    {
        canvas.reset();
        scene.reset();
        BenchCanvasApp::flushDeletes();
    }

    int refreshes() const { return canvas->pageView()->refreshCount(); }

    // The edit, then its undo; the history and the dropped copies are cleared away untimed.
    void editAndUndo(benchmark::State &state, const std::function<bool()> &edit)
    {
        for (auto _ : state) {
            if (!edit())
                state.SkipWithError("the edit was refused");
            stack.undo();
            state.PauseTiming();
            stack.clear();
            selection->selectModels(page->items()->items(), false);
            BenchCanvasApp::settle();
            state.ResumeTiming();
        }
    }

    // Page-view refreshes of one edit and of its undo.
    std::pair<int, int> countRefreshes(const std::function<bool()> &edit)
    {
        const int before = refreshes();
        edit();
        const int done = refreshes();
        stack.undo();
        const int undone = refreshes();
        stack.clear();
        selection->selectModels(page->items()->items(), false);
        BenchCanvasApp::flushDeletes();
        return {done - before, undone - done};
    }

    std::unique_ptr<MvModule> module;
    QQuickWindow window;
    std::unique_ptr<MvCanvasView> canvas;
    MvSelectionView *selection = nullptr;
    XCommandStack stack;
    std::unique_ptr<MvSceneModel> scene;
    MvPageModel *page = nullptr;
};

std::map<std::string, std::pair<int, int>> refreshCounts;

void run(benchmark::State &state, const std::string &name,
         const std::function<std::function<bool()>(EditPage &)> &prepare)
{
    EditPage page(int(state.range(0)));
    const std::function<bool()> edit = prepare(page);
    refreshCounts[name + "/" + std::to_string(state.range(0))] = page.countRefreshes(edit);
    page.editAndUndo(state, edit);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Duplicate(benchmark::State &state)
{
    run(state, "Duplicate", [](EditPage &page) {
        return [&page]() { return page.canvas->duplicateSelectedItems(); };
    });
}

void BM_Paste(benchmark::State &state)
{
    run(state, "Paste", [](EditPage &page) {
        page.canvas->copySelectedItemsToClipboard();
        return [&page]() { return page.canvas->pasteItemsFromClipboard(); };
    });
}

void BM_DeleteAll(benchmark::State &state)
{
    run(state, "DeleteAll", [](EditPage &page) {
        return [&page]() { return page.canvas->deleteAllItems(); };
    });
}

void printRatios(const std::map<std::string, double> &t)
{
    const auto get = [&t](const std::string &name) {
        const auto it = t.find(name);
        return it == t.end() ? 0.0 : it->second;
    };
    std::printf("\nGoals (ratios in this run):\n");
    for (const char *name : {"Duplicate", "Paste", "DeleteAll"}) {
        const double small = get(std::string(name) + "/500");
        const double large = get(std::string(name) + "/5000");
        if (small > 0 && large > 0) {
            const double ratio = large / small;
            std::printf("  %-9s with undo, 5,000 vs 500 items: %5.2fx%s (%.2f ms for 5,000)\n",
                        name, ratio, ratio <= 12.0 ? " (goal <= 12x: met)" : " (goal <= 12x: MISSED)",
                        large / 1e6);
        }
    }
    std::printf("\nPage-view refreshes per step (goal: 1 for the edit, 1 for its undo):\n");
    for (const auto &[name, counts] : refreshCounts)
        std::printf("  %-14s edit %d, undo %d\n", name.c_str(), counts.first, counts.second);
}

} // namespace

BENCHMARK(BM_Duplicate)->Name("Duplicate")->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Paste)->Name("Paste")->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteAll)->Name("DeleteAll")->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The clipboard's media folder goes under the home folder: a throw-away one.
    BenchCanvasApp app(argc, argv, BenchCanvasApp::PrivateHome);
    engine = app.engine();
    printRatios(BenchRatioReporter::runWithMedians(argc, argv));
    return 0;
}
