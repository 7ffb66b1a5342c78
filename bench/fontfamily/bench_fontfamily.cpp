// The font family box's pop-up: from open() to its first frame, with 500 families against 20.
// Each entry is written in its own family, so an eager list would pay for every family's font;
// the list builds only the entries in view. The goal ratio is printed after the table.
//
//   xvfb-run -a bench_fontfamily [--benchmark_filter=...]   (build with -DMIRVALE_BUILD_BENCH=ON)

#include <QElapsedTimer>
#include <QFontDatabase>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <benchmark/benchmark.h>

#include "BenchRatioReporter.h"
#include "BenchRenderingApp.h"

#include <cstdio>
#include <memory>

namespace {

constexpr double FamiliesGoal = 2.0;

// The alias lets the C++ side set the model and reach the pop-up. isShown() holds once the pop-up
// has finished opening and its list counts as many entries as the model, so a half-open pop-up
// does not pass.
constexpr const char *StageQml = R"QML(
import QtQuick
import Mirvale.Controls

Item {
    id: root
    width: 800
    height: 600
    property alias box: box

    MVLFontFamilyComboBox {
        id: box
        x: 40
        y: 40
        width: 150
    }

    function isShown() { return box.popup.opened && box.listView.count === box.model.length }
}
)QML";

// `count` family names: the installed ones first, then made-up names (drawn in the fallback).
QStringList families(int count)
{
    // With 12 installed families and a count of 20, the loop adds "Bench Family 0" to "Bench
    // Family 7". With 60 installed it adds none, and mid() cuts the list to the first 20.
    QStringList names = QFontDatabase::families();
    for (int i = 0; names.size() < count; ++i)
        names.append(QStringLiteral("Bench Family %1").arg(i));
    return names.mid(0, count);
}

struct Stage
{
    explicit Stage(int count)
    {
        engine.addImportPath(QStringLiteral("qrc:/qml"));
        QQmlComponent component(&engine);
        component.setData(StageQml, QUrl(QStringLiteral("qrc:/bench/fontfamily.qml")));
        root.reset(qobject_cast<QQuickItem *>(component.create()));
        if (!root)
            qFatal("[FAIL] stage: %s", qPrintable(component.errorString()));
        box = root->property("box").value<QObject *>();
        box->setProperty("model", families(count));
        window.resize(800, 600);
        root->setParentItem(window.contentItem());
        window.show();
        // Renders the closed box once, so that the window's first-frame work falls before the
        // timed loop.
        window.grabWindow();
    }

    ~Stage() { root.reset(); }

    QObject *popup() const { return box->property("popup").value<QObject *>(); }

    bool isShown() const
    {
        // A QML function without type annotations returns a QVariant, so the return argument must
        // be of that type.
        QVariant shown;
        QMetaObject::invokeMethod(root.get(), "isShown", Q_RETURN_ARG(QVariant, shown));
        return shown.toBool();
    }

    // Declared before the window and root so that it is destroyed after them; the QML item must
    // not outlive its engine.
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
    QObject *box = nullptr;
};

void openPopup(benchmark::State &state)
{
    // Built outside the loop, so its cost is untimed and the iterations of a run share one window
    // and engine.
    Stage stage(int(state.range(0)));
    for (auto _ : state) {
        QMetaObject::invokeMethod(stage.popup(), "open");
        QElapsedTimer clock;
        clock.start();
        while (!stage.isShown() && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Part of the timed span: grabbing renders the scene with the open list.
        const QImage frame = stage.window.grabWindow();
        benchmark::DoNotOptimize(frame.constBits());
        // Closing is untimed, and the wait for visible to drop makes the next open() start from a
        // closed pop-up.
        state.PauseTiming();
        QMetaObject::invokeMethod(stage.popup(), "close");
        QElapsedTimer closing;
        closing.start();
        while (stage.popup()->property("visible").toBool() && closing.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.ResumeTiming();
    }
}

void printRatios(const std::map<std::string, double> &t)
{
    const auto x = t.find("OpenFamilyPopup/500"), y = t.find("OpenFamilyPopup/20");
    // -1 marks a missing result, as when a filter leaves out one size; the ratio >= 0 test below
    // keeps it from counting as met.
    const double ratio = x == t.end() || y == t.end() || y->second <= 0 ? -1.0 : x->second / y->second;
    std::printf("\nGoals (ratio in this run):\n");
    std::printf("  open the family pop-up, 500 families / 20 families: %.2f (goal within %.1fx: %s)\n",
                ratio, FamiliesGoal, ratio >= 0 && ratio <= FamiliesGoal ? "met" : "MISSED");
}

} // namespace

// The name and arguments form the keys that printRatios looks up, such as "OpenFamilyPopup/500";
// change them together.
BENCHMARK(openPopup)->Name("OpenFamilyPopup")->Arg(20)->Arg(500)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    const BenchRenderingApp app(argc, argv);
    printRatios(BenchRatioReporter::runWithMedians(argc, argv));
    return 0;
}
