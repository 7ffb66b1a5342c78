// Cost of making items through the item-type registry: 1,000 x (createItemModel +
// createItemView) for pen strokes and text boxes, against constructing the same C++ model
// objects directly. The registry's cost per item is the budget for showing large pages, so the
// ratio is printed after the runs.
//
// The kinds' own model classes come with the item views; until then the registry below declares
// plain item models and plain items for both kinds, as the application's registry file will
// declare its components (a model component and a view component per kind).

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "MvItemModel.h"
#include "MvPolylineModel.h"
#include "MvTextModel.h"
#include "MvModule.h"

Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)

namespace {

constexpr int Batch = 1000;

const char RegistryQml[] = R"(
import QtQuick
import Mirvale.Models
MVLModule {
    MVLModuleItem {
        type: MVLModuleItem.TypePolyline
        model: Component { MVLPolylineModel {} }
        view: Component { Item {} }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeText
        model: Component { MVLTextModel {} }
        view: Component { Item {} }
    }
}
)";

MvModule *registry = nullptr;

// One batch through the registry: a model and a view of `type` per item, as a page view builds
// a page. The parents take everything with them afterwards.
void throughRegistry(MvModuleItem::Type type)
{
    QObject models;
    QQuickItem views;
    for (int i = 0; i < Batch; ++i) {
        MvItemModel *model = registry->createItemModel(type, &models, {});
        QQuickItem *view = registry->createItemView(type, &views);
        benchmark::DoNotOptimize(model);
        benchmark::DoNotOptimize(view);
    }
}

// The same model classes constructed directly, the cost the registry adds to.
template <typename Model>
void direct()
{
    QObject models;
    for (int i = 0; i < Batch; ++i) {
        auto *model = new Model;
        model->setParent(&models);
        benchmark::DoNotOptimize(model);
    }
}

void BM_RegistryPolyline(benchmark::State &state)
{
    for (auto _ : state)
        throughRegistry(MvModuleItem::TypePolyline);
    state.SetItemsProcessed(state.iterations() * Batch);
}
BENCHMARK(BM_RegistryPolyline)->Unit(benchmark::kMillisecond);

void BM_RegistryText(benchmark::State &state)
{
    for (auto _ : state)
        throughRegistry(MvModuleItem::TypeText);
    state.SetItemsProcessed(state.iterations() * Batch);
}
BENCHMARK(BM_RegistryText)->Unit(benchmark::kMillisecond);

void BM_DirectPolyline(benchmark::State &state)
{
    for (auto _ : state)
        direct<MvPolylineModel>();
    state.SetItemsProcessed(state.iterations() * Batch);
}
BENCHMARK(BM_DirectPolyline)->Unit(benchmark::kMillisecond);

void BM_DirectText(benchmark::State &state)
{
    for (auto _ : state)
        direct<MvTextModel>();
    state.SetItemsProcessed(state.iterations() * Batch);
}
BENCHMARK(BM_DirectText)->Unit(benchmark::kMillisecond);

// Best of several batches, in microseconds per item.
template <typename F>
double bestPerItem(F batch)
{
    double best = 1e300;
    for (int run = 0; run < 7; ++run) {
        QElapsedTimer timer;
        timer.start();
        batch();
        best = std::min(best, double(timer.nsecsElapsed()) / 1000.0 / Batch);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QQmlEngine qmlEngine;
    QQmlComponent component(&qmlEngine);
    component.setData(RegistryQml, QUrl(QStringLiteral("qrc:/BenchRegistry.qml")));
    std::unique_ptr<MvModule> module(qobject_cast<MvModule *>(component.create()));
    if (!module) {
        std::fprintf(stderr, "registry: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    registry = module.get();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double polyline = bestPerItem([] { throughRegistry(MvModuleItem::TypePolyline); });
    const double text = bestPerItem([] { throughRegistry(MvModuleItem::TypeText); });
    const double plainPolyline = bestPerItem(direct<MvPolylineModel>);
    const double plainText = bestPerItem(direct<MvTextModel>);
    std::printf("\nper item (best of 7 batches of %d): registry polyline %.2f us, registry text "
                "%.2f us, direct polyline model %.2f us, direct text model %.2f us\n",
                Batch, polyline, text, plainPolyline, plainText);
    std::printf("ratio registry/direct: polyline %.1fx, text %.1fx\n", polyline / plainPolyline,
                text / plainText);
    return 0;
}
