// The item views as the program's registry makes them, drawn frame by frame:
//  - a frame of 200 strokes at alpha 0.5 (each painted opaque into a layer of its own) against
//    the same strokes opaque, every stroke changed before the frame;
//  - showing a page of 200 mixed items (shapes, texts, notes, pictures, tables, bookmarks; no
//    media) against a page of 200 strokes: page view, item views and the first frame.
// The goal ratios are printed after the table.
//
//   xvfb-run -a bench_itemviews [--benchmark_filter=...]   (build with -DMIRVALE_BUILD_BENCH=ON)
// The scene graph draws through OpenGL (Mesa): the software one draws no strokes.

#include "KelboPolygon.h"
#include "MvItemModel.h"
#include "MvItemModelList.h"
#include "MvModule.h"
#include "MvPageModel.h"
#include "MvPageView.h"
#include "MvSceneModel.h"

#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "BenchRatioReporter.h"
#include "BenchRenderingApp.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

constexpr int Items = 200;
constexpr double TranslucentGoal = 4.0;
constexpr double MixedGoal = 3.0;

// The program's registry and a 1920 x 1080 scene with one page, shown in a 960 x 540 window.
struct Stage
{
    Stage()
    {
        engine.addImportPath(QStringLiteral("qrc:/qml"));
        QQmlComponent style(&engine);
        style.setData("import QtQuick\nimport Mirvale\nQtObject { Component.onCompleted:"
                      " MVLStyle.screenGeometry = Qt.rect(0, 0, 1920, 1080) }", QUrl());
        std::unique_ptr<QObject> setter(style.create());
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qml/Mirvale/MirvaleModule.qml")));
        module.reset(qobject_cast<MvModule *>(component.create()));
        if (!module)
            qFatal("[FAIL] registry: %s", qPrintable(component.errorString()));
        scene.reset(module->createSceneModel(nullptr));
        scene->setViewport(QSizeF(1920, 1080));
        page = scene->insertPage(0);
        window.resize(960, 540);
        window.show();
    }

    // A wavy stroke with `points` points in a 300 x 200 box at a place of its own.
    MvItemModel *addStroke(int index, const QColor &colour, int points = 60)
    {
        MvItemModel *model = module->createItemModel(MvModuleItem::TypePolyline, nullptr,
                                                     {{"lineColor", colour}, {"lineWidth", 12.0}});
        QPolygonF polygon;
        for (int i = 0; i < points; ++i) {
            const qreal t = qreal(i) / (points - 1);
            // Loops back on itself so that the stroke crosses its own segments.
            polygon << QPointF(150 + 140 * std::sin(t * 9), 100 + 90 * std::sin(t * 5 + index));
        }
        model->property("points").value<KelboPolygon *>()->setPolygon(polygon);
        model->setPosition(QPointF((index % 20) * 90, (index / 20) * 100));
        model->setSize(QSizeF(300, 200), false);
        model->setZ(index);
        page->items()->append(model);
        return model;
    }

    QQmlEngine engine;
    std::unique_ptr<MvModule> module;
    std::unique_ptr<MvSceneModel> scene;
    MvPageModel *page = nullptr;
    QQuickWindow window;
};

// One frame of 200 strokes, each changed first (so that each layer is drawn again).
void strokeFrame(benchmark::State &state, int alpha)
{
    Stage stage;
    QList<QQuickItem *> views;
    for (int i = 0; i < Items; ++i) {
        MvItemModel *model = stage.addStroke(i, QColor(30, 60, 200, alpha));
        QQuickItem *view = stage.module->createItemView(MvModuleItem::TypePolyline, stage.window.contentItem());
        model->bindView(view);
        views << view;
    }
    stage.window.grabWindow();
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        for (QQuickItem *view : views)
            view->setProperty("lineWidth", wide ? 13.0 : 12.0);
        const QImage frame = stage.window.grabWindow();
        benchmark::DoNotOptimize(frame.constBits());
    }
    qDeleteAll(views);
}

void BM_OpaqueStrokes(benchmark::State &state) { strokeFrame(state, 255); }
void BM_TranslucentStrokes(benchmark::State &state) { strokeFrame(state, 128); }

// Shows a page of the given items: the page view makes every item view, then one frame.
void showPage(benchmark::State &state, Stage &stage)
{
    for (auto _ : state) {
        auto *view = qobject_cast<MvPageView *>(stage.module->createPageView(stage.window.contentItem()));
        view->setSize(QSizeF(1920, 1080));
        view->setModel(stage.page);
        const QImage frame = stage.window.grabWindow();
        benchmark::DoNotOptimize(frame.constBits());
        delete view;
    }
}

void BM_StrokePage(benchmark::State &state)
{
    Stage stage;
    for (int i = 0; i < Items; ++i)
        stage.addStroke(i, QColor(30, 60, 200));
    showPage(state, stage);
}

void BM_MixedPage(benchmark::State &state)
{
    Stage stage;
    QTemporaryDir dir;
    QImage picture(320, 200, QImage::Format_RGB32);
    picture.fill(QColor(200, 120, 40));
    const QString picturePath = dir.filePath("picture.png");
    picture.save(picturePath);

    using T = MvModuleItem;
    const QList<std::pair<T::Type, QVariantMap>> kinds = {
        {T::TypePolyline, {}},
        {T::TypeRect, {{"fillColor", QColor(250, 220, 120)}, {"lineWidth", 3.0}}},
        {T::TypeOval, {{"fillColor", QColor(120, 220, 250)}, {"lineWidth", 3.0}}},
        {T::TypeLine, {{"startPoint", QPointF(0, 0)}, {"endPoint", QPointF(200, 120)}, {"lineWidth", 4.0},
                       {"endTip", 1}}},
        {T::TypeText, {{"text", QStringLiteral("A line of text on the board")}}},
        {T::TypeMemo, {{"text", QStringLiteral("Remember the homework")}}},
        {T::TypeImage, {{"url", QUrl::fromLocalFile(picturePath)}}},
        {T::TypeTable, {{"rowNodes", QVariant::fromValue(QList<qreal>{60, 120})},
                        {"columnNodes", QVariant::fromValue(QList<qreal>{100, 200})},
                        {"contentTexts", QStringList{"1", "2", "3", "4"}}}},
        {T::TypeRevealer, {{"fillColor", QColor(80, 80, 80)}}},
        {T::TypeBookmark, {{"title", QStringLiteral("A page")}, {"description", QStringLiteral("About it")},
                           {"linkUrl", QUrl("https://example.org")},
                           {"thumbUrl", QUrl::fromLocalFile(picturePath)},
                           {"favIconUrl", QUrl::fromLocalFile(picturePath)}}},
    };
    for (int i = 0; i < Items; ++i) {
        const auto &[type, props] = kinds[i % kinds.size()];
        if (type == T::TypePolyline) {
            stage.addStroke(i, QColor(30, 60, 200));
            continue;
        }
        MvItemModel *model = stage.module->createItemModel(type, nullptr, props);
        model->setPosition(QPointF((i % 20) * 90, (i / 20) * 100));
        if (type != T::TypeLine && type != T::TypeMemo)
            model->setSize(type == T::TypeBookmark ? QSizeF(604, 224) : QSizeF(200, 120), false);
        model->setZ(i);
        stage.page->items()->append(model);
    }
    showPage(state, stage);
}

void printRatios(const std::map<std::string, double> &t)
{
    const auto ratio = [&t](const char *a, const char *b) {
        const auto x = t.find(a), y = t.find(b);
        return x == t.end() || y == t.end() || y->second <= 0 ? -1.0 : x->second / y->second;
    };
    const double translucent = ratio("TranslucentStrokes", "OpaqueStrokes");
    const double mixed = ratio("MixedPage", "StrokePage");
    std::printf("\nGoals (ratio in this run):\n");
    std::printf("  200 strokes at alpha 0.5 / opaque: %.2f (goal within %.0fx: %s)\n", translucent,
                TranslucentGoal, translucent >= 0 && translucent <= TranslucentGoal ? "met" : "MISSED");
    std::printf("  page of 200 mixed items / 200 strokes: %.2f (goal within %.0fx: %s)\n", mixed, MixedGoal,
                mixed >= 0 && mixed <= MixedGoal ? "met" : "MISSED");
}

}  // namespace

BENCHMARK(BM_OpaqueStrokes)->Name("OpaqueStrokes")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TranslucentStrokes)->Name("TranslucentStrokes")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrokePage)->Name("StrokePage")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixedPage)->Name("MixedPage")->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    const BenchRenderingApp app(argc, argv);
    printRatios(BenchRatioReporter::runWithMedians(argc, argv));
    return 0;
}
