// The whole PDF export of the program's export view: pages copied onto its hidden canvas, each
// drawn by the snapshot view, grabbed, written as a page image, and the PDF joined from them.
// Runs 3 and 30 pages at FHD (1920 x 1080 pages) and UHD (3840 x 2160), and prints the goals
// after the table:
//  - the 30-page export's peak memory stays within 1.3x the 3-page export's (one frame at a
//    time, whatever the page count);
//  - a UHD page takes at most 5x an FHD page's time.
//
//   bench_pageexport [--benchmark_filter=...]   (offscreen, software scene graph by default)
//
// Peak memory is what a run adds at its highest to the resident size before it (BenchPeakMemory).

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

#include "BenchPeakMemory.h"
#include "BenchQmlStage.h"
#include "BenchRatioReporter.h"
#include "MvContext.h"
#include "XEnvironment.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr double MemoryGoal = 1.3;
constexpr double UhdGoal = 5.0;

// A whiteboard with the export view; `build` fills it with pages of strokes and shapes, and
// `exportPdf` runs the export as a person would (all pages, then the file).
constexpr const char *StageQml = R"QML(
import QtQuick
import Mirvale
import Mirvale.Models
import Mirvale.Views
import Mirvale.Toolbars

Item {
    id: root
    width: 1280
    height: 720
    readonly property bool busy: view.visible
    property int shapesPerPage: 24
    property alias canvasWidth: canvas.width
    property alias canvasHeight: canvas.height

    function build(count) {
        loader.reset()
        const scene = loader.scene
        while (scene.pageCount < count)
            canvas.insertPage(scene.pageCount)
        for (let p = 0; p < count; ++p) {
            canvas.pageIndex = p
            scene.page(p).backgroundColor = Qt.hsva((p * 37 % 360) / 360, 0.15, 1, 1)
            for (let i = 0; i < shapesPerPage; ++i) {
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

    function exportPdf(file) {
        view.exportToPDF()
        view.pagePicker.accept()
        view.exportToFile(file)
    }

    MirvaleModule { id: registry }
    MVLCommandStack { id: commands }
    MVLSceneLoader {
        id: loader
        module: registry
        commandStack: commands
        viewport: Qt.size(canvas.width, canvas.height)
        canvasSize: Qt.size(canvas.width, canvas.height)
        onNewCompleted: (scene) => scene.insertPage(0)
    }
    MVLCanvasView {
        id: canvas
        width: 1920
        height: 1080
        visible: false
        module: registry
        mode: MVLCanvasView.ModeSelect
        defaultBackgroundColor: "white"
        sceneModel: loader.scene
    }
    MVLFileExportView {
        id: view
        sourceCanvas: canvas
    }
    Component.onCompleted: {
        Mirvale.module = registry
        Mirvale.canvas = canvas
    }
}
)QML";

// The stage with the export view, set for FHD or UHD pages.
struct Stage : BenchQmlStage
{
    Stage()
        : BenchQmlStage(StageQml, QStringLiteral("qrc:/bench/pageexport.qml"), QSize(1280, 720))
    {
        if (qEnvironmentVariableIsSet("BENCH_SHAPES"))
            root->setProperty("shapesPerPage", qEnvironmentVariableIntValue("BENCH_SHAPES"));
    }

    void setQuality(bool uhd)
    {
        root->setProperty("canvasWidth", uhd ? 3840 : 1920);
        root->setProperty("canvasHeight", uhd ? 2160 : 1080);
        QQmlComponent quality(&engine);
        quality.setData(QByteArray("import QtQuick\nimport Mirvale\nQtObject { Component.onCompleted:"
                                   " Mirvale.exportQuality = ") + (uhd ? "1" : "0") + " }", QUrl());
        std::unique_ptr<QObject> setter(quality.create());
    }

    void build(int pages)
    {
        call("build", pages);
        QCoreApplication::processEvents();
    }

    // Runs one export to `file` and waits until the view is idle again; false on a time-out.
    bool exportPdf(const QString &file)
    {
        call("exportPdf", QUrl::fromLocalFile(file));
        QElapsedTimer clock;
        clock.start();
        while (root->property("busy").toBool()) {
            if (clock.elapsed() > 600000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return QFile::exists(file);
    }
};

Stage *stage = nullptr;
QTemporaryDir *outDir = nullptr;
std::map<std::string, double> peakMb;

void BM_PdfExport(benchmark::State &state)
{
    const int pages = int(state.range(0));
    const bool uhd = state.range(1) != 0;
    stage->setQuality(uhd);
    stage->build(pages);
    const QString file = outDir->filePath(QStringLiteral("export.pdf"));
    const std::string key = std::to_string(pages) + (uhd ? "/uhd" : "/fhd");
    for (auto _ : state) {
        QFile::remove(file);
        const BenchPeakMemory memory;
        QElapsedTimer clock;
        clock.start();
        if (!stage->exportPdf(file)) {
            state.SkipWithError("export failed");
            break;
        }
        const double peak = memory.addedMb();
        state.counters["peak_mb"] = peak;
        state.counters["ms_per_page"] = double(clock.elapsed()) / pages;
        peakMb[key] = std::max(peakMb[key], peak);
    }
}
BENCHMARK(BM_PdfExport)
    ->ArgNames({"pages", "uhd"})
    ->Args({3, 0})
    ->Args({30, 0})
    ->Args({3, 1})
    ->Args({30, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(1);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QTemporaryDir home;
    qputenv("MIRVALE_HOME", home.path().toLocal8Bit());
    QGuiApplication app(argc, argv);
    XEnvironment::initialize(QStringLiteral("Mirvale"));
    MvContext::installFactory();
    QTemporaryDir out;
    outDir = &out;
    {
        Stage warm;
        stage = &warm;
        // The PDF engine's and the scene graph's one-time set-up done before any peak is taken.
        warm.build(1);
        warm.exportPdf(out.filePath(QStringLiteral("warm.pdf")));
        const std::map<std::string, double> times = BenchRatioReporter::runWithMedians(argc, argv);
        stage = nullptr;

        // The run names carry the fixed counts after the arguments ("…/iterations:1/…").
        const auto time = [&times](const std::string &prefix) {
            for (const auto &[name, ns] : times) {
                if (name.rfind(prefix, 0) == 0)
                    return ns;
            }
            return 0.0;
        };
        const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
        for (const char *quality : {"fhd", "uhd"}) {
            const double small = peakMb[std::string("3/") + quality];
            const double large = peakMb[std::string("30/") + quality];
            std::printf("PDF export %s peak memory: 3 pages %.1f MB, 30 pages %.1f MB, 30/3: %.2f (goal: within %.1f)\n",
                        quality, small, large, ratio(large, small), MemoryGoal);
        }
        const double fhdPage = time("BM_PdfExport/pages:3/uhd:0/") / 3.0;
        const double uhdPage = time("BM_PdfExport/pages:3/uhd:1/") / 3.0;
        std::printf("PDF export per page: FHD %.1f ms, UHD %.1f ms, UHD/FHD: %.2f (goal: within %.1f)\n",
                    fhdPage / 1e6, uhdPage / 1e6, ratio(uhdPage, fhdPage), UhdGoal);
    }
    return 0;
}
