// The page strip and the page navigator on the program's real canvas:
//  - opening the strip on a 20-page and a 200-page document: from open() to the first frame
//    that holds every visible cell's picture, and the memory that adds (resident set);
//  - a pan frame of a page of 200 shapes with the navigator open against closed.
// The goal ratios are printed after the table.
//
//   xvfb-run -a bench_navigation [--benchmark_filter=...]   (build with -DMIRVALE_BUILD_BENCH=ON)
// The scene graph draws through OpenGL (Mesa): the software one draws no strokes.

#include <QElapsedTimer>
#include <QImage>
#include <QQuickItem>
#include <QThread>

#include <benchmark/benchmark.h>

#include "BenchPeakMemory.h"
#include "BenchQmlStage.h"
#include "BenchRatioReporter.h"
#include "BenchRenderingApp.h"

#include <cstdio>
#include <memory>

namespace {

// Both goals are upper limits on a quotient of two times. With this one, ten times as many pages
// may at most double the opening time: 30 ms against 20 ms gives 1.5 and meets it.
constexpr double PagesGoal = 2.0;
constexpr double PanGoal = 1.5;

// A whiteboard as the program makes it, with the strip and the navigator beside the canvas.
constexpr const char *StageQml = R"QML(
import QtQuick
import Mirvale
import Mirvale.Models
import Mirvale.Views
import Mirvale.Toolbars

Item {
    id: root
    width: 1400
    height: 860
    readonly property alias canvas: canvas
    readonly property alias thumb: thumb
    readonly property alias navigator: navigator
    property int pageIndex: canvas.pageIndex

    function selectPage(at) { canvas.pageIndex = at }
    function movePage(from, to) { canvas.movePage(from, to) }
    function duplicatePage(from, to) { canvas.duplicatePage(from, to) }
    function insertPage(at) { canvas.insertPage(at) }
    function deletePage(at) { canvas.deletePage(at) }

    // `count` pages with `shapes` shapes each.
    function build(count, shapes) {
        loader.reset()
        const scene = loader.scene
        while (scene.pageCount < count)
            canvas.insertPage(scene.pageCount)
        for (let p = 0; p < count; ++p) {
            canvas.pageIndex = p
            for (let i = 0; i < shapes; ++i) {
                const x = (i * 97 + p * 31) % 1700
                const y = (i * 53 + p * 17) % 900
                if (i % 2)
                    canvas.insertRect(Qt.rect(x, y, 160, 120), { fillColor: "#3050a0", lineWidth: 4 })
                else
                    canvas.insertOval(Qt.rect(x, y, 140, 140), { lineColor: "#202020", lineWidth: 8 })
            }
        }
        canvas.pageIndex = 0
        commands.clear()
    }

    // Whether every cell in view has its picture.
    function picturesTaken() {
        const cells = thumb.grid.contentItem.children
        let seen = 0
        for (let i = 0; i < cells.length; ++i) {
            if (cells[i].snapshot === undefined)
                continue
            ++seen
            if (cells[i].snapshot.refreshCount === 0)
                return false
        }
        return seen > 0
    }

    // Shown and hidden at once (no animation), so that each run starts alike.
    function showStrip(shown) {
        if (shown) {
            thumb.visible = true
            thumb.state = "open"
        } else {
            thumb.state = ""
            thumb.visible = false
        }
    }

    function showNavigator(shown) {
        if (shown) {
            navigator.visible = true
            navigator.state = "open"
        } else {
            navigator.state = ""
            navigator.visible = false
        }
    }

    MirvaleModule { id: registry }
    MVLCommandStack { id: commands }
    MVLSceneLoader {
        id: loader
        module: registry
        commandStack: commands
        viewport: Qt.size(1920, 1080)
        canvasSize: Qt.size(canvas.width, canvas.height)
        onNewCompleted: (scene) => scene.insertPage(0)
    }
    MVLCanvasView {
        id: canvas
        width: 960
        height: 540
        module: registry
        mode: MVLCanvasView.ModeSelect
        defaultBackgroundColor: "white"
        sceneModel: loader.scene
    }
    MVLNavigatorView {
        id: navigator
        startX: 480; endX: 480; startY: 500; endY: 500
        canvas: canvas
    }
    MVLThumbView {
        id: thumb
        startX: 1040; endX: 1040; startY: 40; endY: 40
        editor: root
        canvas: canvas
    }
}
)QML";

// The functions in StageQml are reached by name at run time, so renaming one there means changing
// the strings in the benchmarks as well.
struct Stage : BenchQmlStage
{
    Stage()
        : BenchQmlStage(StageQml, QStringLiteral("qrc:/bench/navigation.qml"), QSize(1400, 860))
    {
    }

    // The result is received as a QVariant because that is what an untyped QML function returns.
    // If the call fails, the variant stays invalid and reads as false, so the caller goes on
    // waiting.
    bool picturesTaken()
    {
        QVariant taken;
        QMetaObject::invokeMethod(root.get(), "picturesTaken", Q_RETURN_ARG(QVariant, taken));
        return taken.toBool();
    }
};

// This covers the whole process, so a difference between two readings includes everything
// allocated in between, not just the pictures.
long residentKiB()
{
    return long(BenchPeakMemory::residentBytes() / 1024);
}

// From open() to the first frame with every visible cell's picture.
void openStrip(benchmark::State &state)
{
    // The stage and its document are made before the loop, so building the pages is not timed and
    // the iterations share one document.
    Stage stage;
    stage.call("build", int(state.range(0)), 6);
    // Drawing one frame with the strip hidden keeps the cost of the first rendering out of the
    // first iteration.
    stage.window.grabWindow();
    long added = 0;
    for (auto _ : state) {
        const long before = residentKiB();
        stage.call("showStrip", true);
        // This clock only limits the wait; the reported time is the benchmark library's own.
        QElapsedTimer clock;
        clock.start();
        // The check is also false while no cell exists yet, so the wait covers creating the cells.
        // Events are handled in slices of at most 5 ms to check again soon, and after 5 seconds
        // the wait ends with or without the pictures.
        while (!stage.picturesTaken() && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const QImage frame = stage.window.grabWindow();
        benchmark::DoNotOptimize(frame.constBits());
        // The largest growth is kept because a later opening may reuse memory that an earlier one
        // left resident: growths of 3000 and then 200 KiB report 3000.
        added = std::max(added, residentKiB() - before);
        // Hiding the strip and handling the events that follow only prepare the next iteration, so
        // they stay outside the measured time.
        state.PauseTiming();
        stage.call("showStrip", false);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["addedKiB"] = double(added);
}

// One pan step and its frame, with the navigator shown or not.
void pan(benchmark::State &state, bool navigatorShown)
{
    // Both variants build the same page of 200 shapes, so the navigator is the only intended
    // difference between them.
    Stage stage;
    stage.call("build", 1, 200);
    stage.call("showNavigator", navigatorShown);
    stage.window.grabWindow();
    QObject *page = stage.root->property("canvas").value<QObject *>()->property("pageModel").value<QObject *>();
    int step = 0;
    for (auto _ : state) {
        // The rectangle is read back each time, so a step starts from what the page model holds
        // now.
        const QRectF v = page->property("visibleRect").toRectF();
        // The direction turns every 20 steps so that the view does not drift away from the shapes.
        // Steps 1 to 19 ask for +12 each, 228 in all; steps 20 to 39 ask for -12, ending at -12;
        // step 40 returns to 0. Vertical moves are half as large.
        const double dx = (++step % 40) < 20 ? 12 : -12;
        page->setProperty("visibleRect", v.translated(dx, dx / 2));
        // Grabbing the window forces the frame to be rendered within the iteration, rather than at
        // some later time.
        const QImage frame = stage.window.grabWindow();
        benchmark::DoNotOptimize(frame.constBits());
    }
}

void BM_OpenStrip(benchmark::State &state) { openStrip(state); }
void BM_PanNavigatorClosed(benchmark::State &state) { pan(state, false); }
void BM_PanNavigatorOpen(benchmark::State &state) { pan(state, true); }

void printRatios(const std::map<std::string, double> &t)
{
    // A filtered run may lack either result, so a missing name or a divisor that is not positive
    // gives -1 instead of a quotient.
    const auto ratio = [&t](const char *a, const char *b) {
        const auto x = t.find(a), y = t.find(b);
        return x == t.end() || y == t.end() || y->second <= 0 ? -1.0 : x->second / y->second;
    };
    // These keys must match the registered names, with the argument after a slash.
    const double pages = ratio("OpenStrip/200", "OpenStrip/20");
    const double pan = ratio("PanNavigatorOpen", "PanNavigatorClosed");
    std::printf("\nGoals (ratio in this run):\n");
    // The test for a ratio of at least 0 is needed because the -1 of an absent result would
    // otherwise pass as within the goal.
    std::printf("  open the strip, 200 pages / 20 pages: %.2f (goal within %.1fx: %s)\n", pages,
                PagesGoal, pages >= 0 && pages <= PagesGoal ? "met" : "MISSED");
    std::printf("  pan frame, navigator open / closed: %.2f (goal within %.1fx: %s)\n", pan, PanGoal,
                pan >= 0 && pan <= PanGoal ? "met" : "MISSED");
}

} // namespace

BENCHMARK(BM_OpenStrip)->Name("OpenStrip")->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanNavigatorClosed)->Name("PanNavigatorClosed")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanNavigatorOpen)->Name("PanNavigatorOpen")->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The application object has to exist before the benchmarks run, since their stages open
    // windows.
    const BenchRenderingApp app(argc, argv);
    printRatios(BenchRatioReporter::runWithMedians(argc, argv));
    // A missed goal is only printed; the exit code stays 0.
    return 0;
}
