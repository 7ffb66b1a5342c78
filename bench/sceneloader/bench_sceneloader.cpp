// Opening and saving a synthetic scene of 50 pages x 200 polylines x 200 points through the scene
// loader, in the IWB and the own format, against the format's reader and writer used alone on
// the same file. Prints, per format, after the runs:
//  - longest main-thread stall during an open / the whole open (goal: under 1/20);
//  - open-then-save through the loader / reader plus writer alone (goal: within 3x).
// Times are wall-clock medians: the work runs on the document queues and hands models to the
// main thread, so the CPU time of one thread would miss most of it.

#include <benchmark/benchmark.h>

#include <QQmlExtensionPlugin>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchDocumentApp.h"
#include "BenchStallClock.h"
#include "MvDocumentFormats.h"
#include "MvDocumentReader.h"
#include "MvDocumentWriter.h"
#include "MvItemModelList.h"
#include "MvPageModel.h"
#include "MvPageModelList.h"
#include "MvPolylineModel.h"
#include "MvSceneLoader.h"
#include "MvSceneModel.h"

// One synthetic scene is built in memory and pushed through two routes per format: writer then
// reader alone, and the scene loader's open then save. Each route appends its wall times to a
// shared map under a key made of format and measure, and the final report takes medians from that
// map. The registry, source scene and folder are globals that main must fill before the benchmarks
// run, and the report is only meaningful after they have run.
Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)

namespace {

constexpr int Pages = 50;
constexpr int PolylinesPerPage = 200;
constexpr int PointsPerPolyline = 200;

// Neither pointer owns its object: the registry comes from main's process object and the source
// scene from a unique_ptr in main, so both outlive the runs.
MvModule *registry = nullptr;
MvSceneModel *source = nullptr;
QString folder;
// The benchmarks and report() must spell the keys alike, since a misspelt key just yields an empty
// list and a median of 0.
std::map<std::string, std::vector<double>> seconds; // by measure, e.g. "iwb open"

// Takes a copy, so sorting leaves the recorded order alone. With three values it returns index 1,
// the middle one; an even count gives the upper of the two middle values.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The caller owns the returned scene, which is null when the registry cannot make one. It holds 50
// x 200 x 200 = 2,000,000 points.
MvSceneModel *makeScene()
{
    MvSceneModel *scene = registry->createSceneModel(nullptr);
    if (!scene)
        return nullptr;
    for (int p = 0; p < Pages; ++p) {
        MvPageModel *page = scene->insertPage();
        for (int line = 0; line < PolylinesPerPage; ++line) {
            auto *item = new MvPolylineModel;
            item->setType(MvModuleItem::TypePolyline);
            QPolygonF points;
            for (int point = 0; point < PointsPerPolyline; ++point)
                points << QPointF(100 + point * 7.25 + line, 50 + (point % 17) * 3.5 + line * 4);
            item->setPosition(QPointF(0, 0));
            item->setSize(QSizeF(1600, 900));
            item->setPolygon(points);
            item->setLineColor(QColor(20, 40, 200));
            item->setLineWidth(3);
            page->items()->append(item);
        }
    }
    return scene;
}

// The format name doubles as the file extension: "iwb" and "first" give first.iwb in the folder.
QString pathFor(const std::string &format, const char *name)
{
    return folder + QLatin1Char('/') + QLatin1String(name) + QLatin1Char('.')
           + QString::fromStdString(format);
}

// Every name but "iwb" selects the own format, so a new format needs a case here as well as in
// main's list.
MvDocumentFormats::Format formatOf(const std::string &format)
{
    return format == "iwb" ? MvDocumentFormats::FormatIwb : MvDocumentFormats::FormatMvl;
}

void BM_ReaderAndWriterAlone(benchmark::State &state, const std::string &format)
{
    const QUrl url = QUrl::fromLocalFile(pathFor(format, "alone"));
    for (auto _ : state) {
        std::unique_ptr<MvDocumentWriter> writer(MvDocumentFormats::createWriter(formatOf(format), nullptr));
        const auto write = BenchStallClock::run(writer.get(), &MvDocumentWriter::stopped,
                                 [&] { writer->start(source, url); });
        std::unique_ptr<MvDocumentReader> reader(MvDocumentFormats::createReader(formatOf(format), nullptr));
        reader->setModule(registry);
        // Stays null if the reader stops without completing, which the check after the run relies
        // on.
        MvSceneModel *scene = nullptr;
        QObject::connect(reader.get(), &MvDocumentReader::completed,
                         [&](MvSceneModel *made) { scene = made; });
        QObject context;
        const auto read = BenchStallClock::run(reader.get(), &MvDocumentReader::stopped,
                                [&] { reader->start(url, &context); });
        if (!scene || scene->pageCount() != Pages) {
            state.SkipWithError("read failed");
            return;
        }
        // The scene handed over by the reader is freed here, outside both timed spans, so the
        // iterations don't pile up models.
        delete scene;
        seconds[format + " write alone"].push_back(write.first);
        seconds[format + " read alone"].push_back(read.first);
        state.SetIterationTime(write.first + read.first);
    }
}

void BM_LoaderOpenThenSave(benchmark::State &state, const std::string &format)
{
    const QUrl first = QUrl::fromLocalFile(pathFor(format, "first"));
    const QUrl second = QUrl::fromLocalFile(pathFor(format, "second"));
    {
        // The document to open, written once outside the measure.
        std::unique_ptr<MvDocumentWriter> writer(MvDocumentFormats::createWriter(formatOf(format), nullptr));
        BenchStallClock::run(writer.get(), &MvDocumentWriter::stopped, [&] { writer->start(source, first); });
    }
    for (auto _ : state) {
        // A new loader each time, so every open starts without a scene from the iteration before.
        MvSceneLoader loader;
        loader.setModule(registry);
        const auto open = BenchStallClock::run(&loader, &MvSceneLoader::loadStopped, [&] { loader.load(first); });
        if (!loader.scene() || loader.scene()->pageCount() != Pages) {
            state.SkipWithError("open failed");
            return;
        }
        // Saving to a second path leaves the opened document as it was for the next iteration.
        const auto save = BenchStallClock::run(&loader, &MvSceneLoader::saveStopped, [&] { loader.save(second); });
        seconds[format + " open"].push_back(open.first);
        seconds[format + " stall"].push_back(open.second);
        seconds[format + " save"].push_back(save.first);
        // Overwritten by each iteration, so the counter shows the last stall, while the map keeps
        // them all for the median.
        state.counters["stall_ms"] = open.second * 1e3;
        state.SetIterationTime(open.first + save.first);
    }
}

void report(const std::string &format)
{
    const double open = median(seconds[format + " open"]);
    const double save = median(seconds[format + " save"]);
    const double stall = median(seconds[format + " stall"]);
    const double read = median(seconds[format + " read alone"]);
    const double write = median(seconds[format + " write alone"]);
    std::printf("\n%s: open %.0f ms (longest main-thread stall %.1f ms), save %.0f ms; reader alone "
                "%.0f ms, writer alone %.0f ms (medians)\n",
                format.c_str(), open * 1e3, stall * 1e3, save * 1e3, read * 1e3, write * 1e3);
    // A measure without values has median 0, for instance when a filter skipped its benchmark; the
    // ratios are then left out rather than divided by zero.
    if (open > 0 && read + write > 0) {
        // Printed as the divisor, so larger is better: an open of 2 s with a stall of 0.05 s gives
        // 1/40, which meets the goal. The floor of 1e-9 keeps a stall of zero from dividing by
        // zero.
        std::printf("ratio longest stall / open: 1/%.0f (goal under 1/20)\n", open / std::max(stall, 1e-9));
        std::printf("ratio open+save / reader+writer: %.2fx (goal within 3x)\n",
                    (open + save) / (read + write));
    }
}

} // namespace

int main(int argc, char **argv)
{
    const BenchDocumentApp process(argc, argv, {{"TypePolyline", "MVLPolylineModel"}});
    registry = process.registry();
    if (!registry)
        return 1;
    // Declared after the process object and so destroyed before it, while the registry that made
    // the scene still exists.
    const std::unique_ptr<MvSceneModel> scene(makeScene());
    if (!scene)
        return 1;
    source = scene.get();
    folder = process.homePath();

    for (const std::string format : {"iwb", "mirvale"}) {
        benchmark::RegisterBenchmark(("ReaderAndWriterAlone/" + format).c_str(), BM_ReaderAndWriterAlone, format)
            ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
        benchmark::RegisterBenchmark(("LoaderOpenThenSave/" + format).c_str(), BM_LoaderOpenThenSave, format)
            ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    report("iwb");
    report("mirvale");
    return 0;
}
