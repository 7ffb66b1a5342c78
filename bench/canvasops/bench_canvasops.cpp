// Aligning the selection: 100 and 1,000 selected items (plain views through the registry),
// spread horizontally (sorted by centre) and lined up at the left, each as one "Align selection"
// edit of the page that is then undone (outside the timing). The goal is nothing worse than
// linear in the items: the coordinator hears once per step and no view is rebuilt per item.
//
//   bench_canvasops [--benchmark_filter=...]   (build with -DMIRVALE_BUILD_BENCH=ON, Release)

#include "MvCanvasView.h"
#include "MvItemModel.h"
#include "MvItemModelList.h"
#include "MvModule.h"
#include "MvPageModel.h"
#include "MvSceneModel.h"
#include "MvSelectionView.h"
#include "XCommandStack.h"
#include "XTransaction.h"

#include <QQmlEngine>
#include <QQuickWindow>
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

QQmlEngine *engine = nullptr;
MvModule *registry = nullptr;

// A shown page of `count` rectangles scattered over the viewport, all selected.
struct SelectedPage
{
    XCommandStack stack;
    std::unique_ptr<MvSceneModel> scene;
    QQuickWindow window;
    std::unique_ptr<MvCanvasView> canvas;
    std::unique_ptr<MvSelectionView> selection;

    explicit SelectedPage(int count)
    {
        scene = BenchCanvasApp::makeScene(registry, &stack);
        MvPageModel *page = scene->insertPage(0);
        for (int i = 0; i < count; ++i) {
            MvItemModel *item = registry->createItemModel(MvModuleItem::TypeRect, nullptr, {});
            item->setPosition((i * 7919) % 1800, (i * 104729) % 1000);
            item->setSize(20 + i % 13, 10 + i % 7);
            // Every tenth item in a group of three, so that some units hold several items.
            if (i % 10 < 3)
                item->setGroupName(QStringLiteral("g%1").arg(i / 10));
            item->setZ(i);
            page->items()->append(item);
        }
        canvas = BenchCanvasApp::makeCanvas(engine, window);
        canvas->setSceneModel(scene.get());
        selection = std::make_unique<MvSelectionView>();
        selection->setParentItem(canvas.get());
        canvas->setSelection(selection.get());
        selection->selectModels(page->items()->model(), false);
    }

    ~SelectedPage()
    {
        canvas->setSelection(nullptr);
        selection.reset();
        canvas.reset();
        scene.reset();
    }
};

void alignAndUndo(benchmark::State &state, int rule)
{
    SelectedPage shown(int(state.range(0)));
    MvPageModel *page = shown.canvas->pageModel();
    for (auto _ : state) {
        XTransaction *edit = page->createTransaction(QStringLiteral("Align selection"));
        benchmark::DoNotOptimize(shown.canvas->alignSelectedItems(rule));
        edit->commit();

        state.PauseTiming();
        shown.stack.undo();
        shown.stack.clear();
        BenchCanvasApp::settle();
        state.ResumeTiming();
    }
    state.counters["items"] = double(state.range(0));
}

void BM_AlignSpread(benchmark::State &state)
{
    alignAndUndo(state, MvCanvasView::DistHUniform);
}
BENCHMARK(BM_AlignSpread)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_AlignLeft(benchmark::State &state)
{
    alignAndUndo(state, MvCanvasView::AlignLeft);
}
BENCHMARK(BM_AlignLeft)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void printRatios(const std::map<std::string, double> &t)
{
    const auto ratio = [&t](const char *a, const char *b) {
        const auto x = t.find(a);
        const auto y = t.find(b);
        return x == t.end() || y == t.end() || y->second <= 0 ? -1.0 : x->second / y->second;
    };
    std::printf("\nGoals (ratios in this run):\n");
    for (const char *name : {"BM_AlignSpread", "BM_AlignLeft"}) {
        const std::string large = std::string(name) + "/1000";
        const std::string small = std::string(name) + "/100";
        const double r = ratio(large.c_str(), small.c_str());
        std::printf("  %s 1,000 items / 100 items: %.2f%s\n", name, r,
                    r >= 0 && r <= 12.0 ? " (goal <= 12: met)" : " (goal <= 12: MISSED)");
    }
}

} // namespace

int main(int argc, char **argv)
{
    BenchCanvasApp app(argc, argv);
    std::unique_ptr<MvModule> module = app.makeRegistry(
        BenchCanvasApp::registryQml("TypeRect", "MVLRectModel", BenchCanvasApp::PlainItemView));
    if (!module)
        return 1;
    engine = app.engine();
    registry = module.get();

    printRatios(BenchRatioReporter::runWithMedians(argc, argv));
    return 0;
}
