// Showing a page of 2,000 pen strokes (polylines of 50 points): binding the scene to a new
// canvas, which builds the page view and one item view per stroke through the registry, and
// refreshing the shown page once every view exists (the reconcile that follows most edits).
//
//   bench_canvas [--benchmark_filter=...]      (build with -DMIRVALE_BUILD_BENCH=ON, Release)

#include "MvCanvasView.h"
#include "MvItemModelList.h"
#include "MvModule.h"
#include "MvPageModel.h"
#include "MvPolylineModel.h"
#include "MvSceneModel.h"

#include <QGuiApplication>
#include <QPolygonF>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>

Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)
Q_IMPORT_QML_PLUGIN(Mirvale_ViewsPlugin)

namespace {

constexpr int Strokes = 2000;
constexpr int PointsPerStroke = 50;

// Strokes are drawn on the real path shape, as the pen draws them.
const char *const RegistryQml = R"QML(
import QtQuick
import Mirvale.Models
import Mirvale.Views

MVLModule {
    sceneModel: Component { MVLSceneModel {} }
    pageModel: Component { MVLPageModel {} }
    pageView: Component { MVLPageView {} }
    MVLModuleItem {
        type: MVLModuleItem.TypePolyline
        model: Component { MVLPolylineModel {} }
        view: Component {
            MVLPathShape {
                property QtObject model
                function onApplyFromModel(m) {}
                function onApplyToModel(m) {}
            }
        }
    }
}
)QML";

QQmlEngine *engine = nullptr;
MvModule *registry = nullptr;

// A scene with one page of wavy strokes spread over the 1920 x 1080 viewport.
std::unique_ptr<MvSceneModel> makeStrokeScene()
{
    std::unique_ptr<MvSceneModel> scene(registry->createSceneModel(nullptr, {}));
    scene->setViewport(QSizeF(1920, 1080));
    MvPageModel *page = scene->insertPage(0);
    for (int i = 0; i < Strokes; ++i) {
        auto *stroke = qobject_cast<MvPolylineModel *>(
            registry->createItemModel(MvModuleItem::TypePolyline, nullptr, {}));
        QPolygonF points;
        const QPointF origin((i * 37) % 1800, (i * 53) % 1000);
        for (int p = 0; p < PointsPerStroke; ++p)
            points << origin + QPointF(p * 2.0, 20 * std::sin(p / 5.0));
        stroke->setPolygon(points);
        stroke->setIsFreehand(true);
        stroke->setZ(i);
        page->items()->append(stroke);
    }
    return scene;
}

MvCanvasView *makeCanvas(QQuickWindow &window)
{
    QQmlComponent component(engine);
    component.setData("import Mirvale.Views\nMVLCanvasView {}", QUrl(QStringLiteral("qrc:/c.qml")));
    auto *canvas = qobject_cast<MvCanvasView *>(component.create());
    QQmlEngine::setObjectOwnership(canvas, QQmlEngine::CppOwnership);
    canvas->setParentItem(window.contentItem());
    canvas->setSize(QSizeF(1920, 1080));
    return canvas;
}

void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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
        flushDeletes();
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

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    QQmlEngine qmlEngine;
    qmlEngine.addImportPath(QStringLiteral("qrc:/qml"));
    QQmlComponent component(&qmlEngine);
    component.setData(RegistryQml, QUrl(QStringLiteral("qrc:/BenchCanvasRegistry.qml")));
    std::unique_ptr<MvModule> module(qobject_cast<MvModule *>(component.create()));
    if (!module) {
        std::fprintf(stderr, "registry: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    engine = &qmlEngine;
    registry = module.get();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
