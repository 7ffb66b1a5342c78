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

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

#include "BenchRatioReporter.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>

Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)
Q_IMPORT_QML_PLUGIN(Mirvale_ViewsPlugin)

namespace {

const char *const Registry = R"QML(
import QtQuick
import Mirvale.Models
import Mirvale.Views

MVLModule {
    sceneModel: Component { MVLSceneModel {} }
    pageModel: Component { MVLPageModel {} }
    pageView: Component { MVLPageView {} }
    MVLModuleItem {
        type: MVLModuleItem.TypeRect
        model: Component { MVLRectModel {} }
        view: Component {
            Item {
                property QtObject model
                property point frameMargins: Qt.point(0, 0)
                function onApplyFromModel(m) {}
                function onApplyToModel(m) {}
            }
        }
    }
}
)QML";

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
        scene.reset(registry->createSceneModel(nullptr, {}));
        scene->setViewport(QSizeF(1920, 1080));
        scene->setCommandStack(&stack);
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
        QQmlComponent component(engine);
        component.setData("import Mirvale.Views\nMVLCanvasView {}", QUrl(QStringLiteral("qrc:/c.qml")));
        canvas.reset(qobject_cast<MvCanvasView *>(component.create()));
        QQmlEngine::setObjectOwnership(canvas.get(), QQmlEngine::CppOwnership);
        canvas->setParentItem(window.contentItem());
        canvas->setSize(QSizeF(1920, 1080));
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
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QQmlEngine qmlEngine;
    qmlEngine.addImportPath(QStringLiteral("qrc:/qml"));
    QQmlComponent component(&qmlEngine);
    component.setData(Registry, QUrl(QStringLiteral("qrc:/BenchCanvasOpsRegistry.qml")));
    std::unique_ptr<MvModule> module(qobject_cast<MvModule *>(component.create()));
    if (!module) {
        std::fprintf(stderr, "registry: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    engine = &qmlEngine;
    registry = module.get();

    printRatios(BenchRatioReporter::runWithMedians(argc, argv));
    return 0;
}
