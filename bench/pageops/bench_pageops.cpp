// Page operations on a bound canvas: inserting, moving and deleting a page, each followed by its
// undo, on scenes of 5 and 50 pages of 200 items each. Every step rebuilds the page views from
// the scene (refresh visits every page), so the cost may grow with the page count, but no worse
// than linearly: the goal is 50 pages within 12x of 5.
//
//   bench_pageops [--benchmark_filter=...]      (build with -DMIRVALE_BUILD_BENCH=ON, Release)

#include "MvCanvasView.h"
#include "MvItemModel.h"
#include "MvItemModelList.h"
#include "MvModule.h"
#include "MvPageModel.h"
#include "MvSceneModel.h"
#include "XCommandStack.h"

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

constexpr int ItemsPerPage = 200;

QQmlEngine *engine = nullptr;
MvModule *registry = nullptr;

// A canvas bound to a scene of `pages` pages of rectangles, with a command stack.
struct Board
{
    explicit Board(int pages)
    {
        scene = BenchCanvasApp::makeScene(registry, &stack);
        for (int p = 0; p < pages; ++p) {
            MvPageModel *page = scene->insertPage(p);
            for (int i = 0; i < ItemsPerPage; ++i) {
                MvItemModel *item = registry->createItemModel(MvModuleItem::TypeRect, nullptr, {});
                item->setPosition(QPointF((i * 37) % 1800, (i * 53) % 1000));
                item->setSize(QSizeF(60, 40));
                item->setZ(i);
                page->items()->append(item);
            }
        }
        canvas = BenchCanvasApp::makeCanvas(engine, window);
        canvas->setSceneModel(scene.get());
        canvas->setPageIndex(1);
    }

    ~Board()
    {
        canvas.reset();
        scene.reset();
        BenchCanvasApp::flushDeletes();
    }

    QQuickWindow window;
    XCommandStack stack;
    std::unique_ptr<MvSceneModel> scene;
    std::unique_ptr<MvCanvasView> canvas;
};

template <typename Operation>
void runWithUndo(benchmark::State &state, Operation operation)
{
    Board board(int(state.range(0)));
    for (auto _ : state) {
        operation(board.canvas.get());
        board.stack.undo();
        state.PauseTiming();
        // The undone edit's views go at the next event loop pass, not inside the step.
        BenchCanvasApp::flushDeletes();
        board.stack.clear();
        state.ResumeTiming();
    }
    state.counters["pages"] = double(state.range(0));
}

void BM_InsertPage(benchmark::State &state)
{
    runWithUndo(state, [](MvCanvasView *canvas) { canvas->insertPage(0); });
}

void BM_MovePage(benchmark::State &state)
{
    runWithUndo(state, [](MvCanvasView *canvas) { canvas->movePage(0, canvas->pageCount()); });
}

void BM_DeletePage(benchmark::State &state)
{
    runWithUndo(state, [](MvCanvasView *canvas) { canvas->deletePage(1); });
}

void printRatios(const std::map<std::string, double> &t)
{
    auto get = [&](const std::string &name) {
        const auto it = t.find(name);
        return it == t.end() ? 0.0 : it->second;
    };
    std::printf("\nGoals (ratios in this run):\n");
    for (const char *name : {"InsertPage", "MovePage", "DeletePage"}) {
        const double five = get(std::string(name) + "/5");
        const double fifty = get(std::string(name) + "/50");
        if (five <= 0 || fifty <= 0)
            continue;
        const double ratio = fifty / five;
        std::printf("  %s and undo, 50 vs 5 pages of %d items: %.2fx%s\n", name, ItemsPerPage,
                    ratio, ratio <= 12.0 ? " (goal <= 12x: met)" : " (goal <= 12x: MISSED)");
    }
}

} // namespace

BENCHMARK(BM_InsertPage)->Name("InsertPage")->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MovePage)->Name("MovePage")->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeletePage)->Name("DeletePage")->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond);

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
