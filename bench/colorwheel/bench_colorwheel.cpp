// The custom colour pop on its wheel tab, drawn frame by frame:
//  - a frame of the pop at rest;
//  - a frame after each of 1,000 pointer moves, half of them dragging the pointer around the
//    wheel and half dragging the brightness slider (each move picks a colour and updates the
//    pointer, the preview, the slider's gradient and the three fields).
// The goal ratio (a drag frame within 1.5x of a resting frame) is printed after the table.
//
//   QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software bench_colorwheel [--benchmark_filter=...]
// (build with -DMIRVALE_BUILD_BENCH=ON). On the virtual X server through Mesa a frame grab of
// this window takes too long for 1,000 frames on a loaded machine.

#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <benchmark/benchmark.h>

#include "BenchRatioReporter.h"
#include "BenchRenderingApp.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

constexpr int Moves = 1000;
constexpr double DragGoal = 1.5;

// The pop in a window of its own, opened to add a colour (the wheel tab).
struct Stage
{
    Stage()
    {
        engine.addImportPath(QStringLiteral("qrc:/qml"));
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Mirvale\n"
                          "MVLCustomColorPop { x: 10; y: 10 }", QUrl(QStringLiteral("qrc:/bench.qml")));
        pop.reset(qobject_cast<QQuickItem *>(component.create()));
        if (!pop)
            qFatal("[FAIL] pop: %s", qPrintable(component.errorString()));
        pop->setParentItem(window.contentItem());
        window.resize(int(pop->width()) + 20, int(pop->height()) + 20);
        window.show();
        QMetaObject::invokeMethod(pop.get(), "action", Q_ARG(QVariant, QStringLiteral("Add")),
                                  Q_ARG(QVariant, QStringLiteral("#8241ff")));
        wheel = pop->findChild<QQuickItem *>(QStringLiteral("wheelSquare"));
        slider = pop->findChild<QQuickItem *>(QStringLiteral("brightnessSlider"));
        if (!wheel || !slider)
            qFatal("[FAIL] no wheel or slider");
        window.grabWindow();
    }

    void send(QEvent::Type type, QQuickItem *item, const QPointF &local)
    {
        const QPointF scene = item->mapToScene(local);
        // As a real drag: a move names no button of its own (it only holds the left one down);
        // a move that named one would reach the window as a fresh press, hit-testing everything.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, scene, scene, window.mapToGlobal(scene), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &event);
    }

    // The i-th point of a drag: around the wheel at varying distance, or up and down the slider.
    QPointF wheelPoint(int i) const
    {
        const double r = wheel->width() / 2;
        const double a = i * 0.07;
        const double d = r * (0.2 + 0.75 * std::fabs(std::sin(i * 0.013)));
        return {r + d * std::cos(a), r + d * std::sin(a)};
    }

    // A frame drawn whole. The software renderer repaints only what changed, so a resting pop
    // would cost nothing at all; a background that alternates between two whites makes every frame
    // repaint the whole window, as a GPU renderer does, for the resting and the dragging frames
    // alike.
    QImage wholeFrame()
    {
        window.setColor((++frames % 2) ? QColor(255, 255, 255) : QColor(254, 254, 254));
        return window.grabWindow();
    }

    QPointF sliderPoint(int i) const
    {
        return {slider->width() / 2, slider->height() * (0.5 + 0.45 * std::sin(i * 0.05))};
    }

    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> pop;
    QQuickItem *wheel = nullptr;
    QQuickItem *slider = nullptr;
    int frames = 0;
};

void BM_RestingFrame(benchmark::State &state)
{
    Stage stage;
    for (auto _ : state) {
        const QImage frame = stage.wholeFrame();
        benchmark::DoNotOptimize(frame.constBits());
    }
}

void BM_DragFrame(benchmark::State &state)
{
    Stage stage;
    stage.send(QEvent::MouseButtonPress, stage.wheel, stage.wheelPoint(0));
    int i = 0;
    for (auto _ : state) {
        ++i;
        if (i == Moves / 2) {
            stage.send(QEvent::MouseButtonRelease, stage.wheel, stage.wheelPoint(i - 1));
            stage.send(QEvent::MouseButtonPress, stage.slider, stage.sliderPoint(i));
        }
        if (i < Moves / 2)
            stage.send(QEvent::MouseMove, stage.wheel, stage.wheelPoint(i));
        else
            stage.send(QEvent::MouseMove, stage.slider, stage.sliderPoint(i));
        const QImage frame = stage.wholeFrame();
        benchmark::DoNotOptimize(frame.constBits());
    }
    stage.send(QEvent::MouseButtonRelease, stage.slider, stage.sliderPoint(i));
}

void printRatios(const std::map<std::string, double> &t)
{
    // The names carry the fixed iteration count ("DragFrame/iterations:1000").
    const auto time = [&t](const std::string &name) {
        for (const auto &[key, ns] : t) {
            if (key.rfind(name, 0) == 0)
                return ns;
        }
        return -1.0;
    };
    const double drag = time("DragFrame"), rest = time("RestingFrame");
    const double ratio = drag < 0 || rest <= 0 ? -1.0 : drag / rest;
    std::printf("\nGoals (ratio in this run):\n");
    std::printf("  frame while dragging on the wheel and slider / resting frame: %.2f (goal within %.1fx: %s)\n",
                ratio, DragGoal, ratio >= 0 && ratio <= DragGoal ? "met" : "MISSED");
}

}  // namespace

BENCHMARK(BM_RestingFrame)->Name("RestingFrame")->Iterations(Moves)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragFrame)->Name("DragFrame")->Iterations(Moves)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    BenchRenderingApp app(argc, argv);
    printRatios(BenchRatioReporter::runWithMedians(argc, argv));
    return 0;
}
