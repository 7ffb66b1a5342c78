// A drag of a selection of two shapes in the real editor: each step moves the selection and
// draws a frame, 1,000 steps per run, with the selection's side toolbar shown (it follows every
// step) against hidden. The goal ratio is printed after the table.
//
//   xvfb-run -a bench_sidetoolbar [--benchmark_filter=...]   (build with -DMIRVALE_BUILD_BENCH=ON)

#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>

#include <benchmark/benchmark.h>

#include "BenchRatioReporter.h"
#include "BenchRenderingApp.h"

#include <cstdio>
#include <memory>

namespace {

// Largest allowed ratio of a drag frame with the bar shown to one with it hidden: 5.5 ms against 5
// ms gives 1.1 and is met, 6.5 ms gives 1.3 and is missed.
constexpr double DragGoal = 1.2;
// Fixed, so that both variants drag over the same path. The direction flips every 100 steps, so
// 1,000 steps make five whole cycles and end where the drag began.
constexpr int DragSteps = 1000;

// prepare() answers whether the control menu has a tool, which drag() compares with the state it
// asked for. step() moves by 4 across and 1 down, or back; counted from 1, the selection gets at
// most 396 right and 99 down of its start, which keeps both shapes inside 1280 x 720.
constexpr const char *StageQml = R"QML(
import QtQuick
import Mirvale

Item {
    id: root
    width: 1280
    height: 720
    property alias editor: _editor

    function prepare(barShown) {
        editor.resetScene()
        editor.mode = MVLStyle.selectMode
        editor.canvas.insertRect(Qt.rect(300, 400, 200, 120), { fillColor: "#3050a0" })
        editor.canvas.insertOval(Qt.rect(600, 450, 160, 160), { lineColor: "#202020", lineWidth: 6 })
        editor.canvas.trySelectAll()
        if (!barShown)
            editor.controlMenu.hide()
        return editor.controlMenu.tool !== null
    }

    // One step of the drag, back and forth so that the selection stays on the screen.
    function step(i) {
        const p = editor.selection.position
        const dx = (i % 200) < 100 ? 4 : -4
        editor.selection.position = Qt.point(p.x + dx, p.y + dx / 4)
    }

    MirvaleModule { id: _module }
    MVLEditor {
        id: _editor
        anchors.fill: parent
        module: _module
    }
    Component.onCompleted: {
        Mirvale.module = _module
        Mirvale.editor = _editor
        Mirvale.canvas = _editor.canvas
        Mirvale.selection = _editor.selection
    }
}
)QML";

// The editor in a shown window, built anew for each run so that no scene or menu state carries
// over from the other variant.
struct Stage
{
    Stage()
    {
        engine.addImportPath(QStringLiteral("qrc:/qml"));
        QQmlComponent component(&engine);
        component.setData(StageQml, QUrl(QStringLiteral("qrc:/bench/sidetoolbar.qml")));
        // A QML error leaves root null, and the component's error string then says why.
        root.reset(qobject_cast<QQuickItem *>(component.create()));
        if (!root)
            qFatal("[FAIL] stage: %s", qPrintable(component.errorString()));
        window.resize(1280, 720);
        // This sets the visual parent only; root remains the owner of the item.
        root->setParentItem(window.contentItem());
        window.show();
    }

    // The item has to go while the window showing it and the engine that made it still exist.
    ~Stage() { root.reset(); }

    // Calls a function of the stage's root item by name. Untyped QML functions take and return
    // QVariant, so the argument and the result must both be declared as QVariant for the call to
    // match.
    QVariant call(const char *name, const QVariant &a)
    {
        QVariant result;
        QMetaObject::invokeMethod(root.get(), name, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, a));
        return result;
    }

    // Declared first and so destroyed last, after the window and the item.
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
};

// One drag step and its frame.
void drag(benchmark::State &state, bool barShown)
{
    Stage stage;
    // After SkipWithError the timed loop below runs no iteration, so a run in the wrong state
    // gives no time.
    if (stage.call("prepare", barShown).toBool() != barShown)
        state.SkipWithError("the side toolbar is not in the state asked for");
    // The first frame also sets up the scene graph, so it is drawn before the timing starts.
    stage.window.grabWindow();
    int i = 0;
    for (auto _ : state) {
        stage.call("step", ++i);
        // grabWindow renders at once and reads the pixels back, so each iteration holds one whole
        // frame. Both variants pay for the read-back, which therefore weighs on both sides of the
        // ratio.
        const QImage frame = stage.window.grabWindow();
        benchmark::DoNotOptimize(frame.constBits());
    }
}

void BM_DragBarShown(benchmark::State &state) { drag(state, true); }
void BM_DragBarHidden(benchmark::State &state) { drag(state, false); }

void printRatios(const std::map<std::string, double> &t)
{
    // The names carry the fixed iteration count ("DragBarShown/iterations:1000").
    const auto time = [&t](const std::string &name) {
        for (const auto &[key, ns] : t) {
            // rfind at position 0 tests for a prefix; the added slash keeps a longer name that
            // merely begins alike from matching.
            if (key.rfind(name + '/', 0) == 0 || key == name)
                return ns;
        }
        return -1.0;
    };
    const double shown = time("DragBarShown"), hidden = time("DragBarHidden");
    // -1 stands for a missing time, as when a filter left one variant out; it also avoids a
    // division by zero and is not counted as met.
    const double ratio = shown < 0 || hidden <= 0 ? -1.0 : shown / hidden;
    std::printf("\nGoals (ratio in this run):\n");
    std::printf("  drag frame, side toolbar shown / hidden: %.2f (goal within %.1fx: %s)\n", ratio,
                DragGoal, ratio >= 0 && ratio <= DragGoal ? "met" : "MISSED");
}

} // namespace

BENCHMARK(BM_DragBarShown)->Name("DragBarShown")->Iterations(DragSteps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragBarHidden)->Name("DragBarHidden")->Iterations(DragSteps)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    const BenchRenderingApp app(argc, argv);
    printRatios(BenchRatioReporter::runWithMedians(argc, argv));
    return 0;
}
