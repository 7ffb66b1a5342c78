// Opening a flipchart file of 200 pages of 1,000 items each (pen strokes, lines, shapes and text
// boxes, every one with a resource of its own), written at start by the test-only writer, and the
// same scene saved in the own format, both through the scene loader in one run. Prints after the
// runs:
//  - the flipchart open / the own-format open (goal: within 2x);
//  - the longest main-thread stall during the flipchart open / that open (goal: under 1/20);
//  - the peak memory the flipchart open adds / the file's size (goal: under 3x).
// Times are wall-clock medians: the reads run on the document queue and hand models to the main
// thread, so the CPU time of one thread would miss most of it. Peak memory is the process's
// high-water mark, reset before the first open of each format, which counts: later ones reuse its
// heap. The own format's peak, printed beside, is what the models of the scene take alone.

#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QQmlExtensionPlugin>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "BenchDocumentApp.h"
#include "BenchPeakMemory.h"
#include "BenchStallClock.h"
#include "FlipchartFixture.h"
#include "MvSceneLoader.h"
#include "MvSceneModel.h"

Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)

namespace {

using F = FlipchartFixture;

constexpr int Pages = 200;
constexpr int ItemsPerPage = 1000;

MvModule *registry = nullptr;
QString flipchartPath;
QString ownPath;
std::map<std::string, std::vector<double>> seconds;
std::map<std::string, double> firstOpenPeakMb; // by format

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

QByteArray styleObject(quint32 id, const QColor &color, double width)
{
    F::Record style(50, id);
    style.property(3, F::real(width)).property(7, F::color(color)).property(8, F::integer(1));
    style.property(9, F::color(QColor(250, 220, 120)));
    return F::object(style.bytes());
}

// Per page: 400 strokes of 30 points, 200 lines, 200 four-cornered shapes and 200 text boxes,
// each with a resource of its own (its id is its descriptor's id, as the reader looks them up).
QByteArray makeFlipchart()
{
    F::Document document;
    quint32 resource = 10;
    quint32 object = 1000000;
    for (int page = 0; page < Pages; ++page) {
        document.page({{6, F::sizeF(QSizeF(1920, 1080))}});
        for (int i = 0; i < ItemsPerPage; ++i) {
            const double x = 20 + (i % 40) * 45;
            const double y = 20 + (i / 40) * 40;
            const quint32 id = resource++;
            const quint32 objectId = object++;
            const QRectF box(x, y, 40, 30);
            F::Record item(3, objectId);
            switch (i % 5) {
            case 0:
            case 1: {
                QPolygonF points;
                for (int p = 0; p < 30; ++p)
                    points << QPointF(x + p * 1.3, y + (p % 7) * 4);
                item.property(10, styleObject(objectId, QColor(20, 40, 200), 3)).property(39, F::integer(int(id)));
                document.resource(5, id, F::Record(60, id).property(4, F::polygon(points)).bytes());
                break;
            }
            case 2:
                item = F::Record(5, objectId);
                item.property(10, styleObject(objectId, QColor(0, 0, 0), 2)).property(38, F::integer(int(id)));
                document.resource(7, id, F::Record(60, id).property(4, F::polygon(QPolygonF({box.topLeft(), box.bottomRight()}))).bytes());
                break;
            case 3:
                item = F::Record(7, objectId);
                item.property(10, styleObject(objectId, QColor(0, 0, 0), 2)).property(38, F::integer(int(id)));
                document.resource(8, id, F::Record(60, id).property(4, F::polygons({QPolygonF(box)})).bytes());
                break;
            default:
                item = F::Record(11, objectId);
                item.property(38, F::integer(int(id)));
                document.resource(9, id, F::Record(61, id).property(5, F::text(QStringLiteral("Text %1").arg(i))).bytes());
                break;
            }
            item.property(7, F::rectF(box)).property(9, F::real(i));
            document.item(item);
        }
    }
    return document.bytes();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool countsMatch(const MvSceneModel *scene)
{
    return scene && scene->pageCount() == Pages;
}

// The flipchart opened once and saved in the own format: the same scene for the comparison.
bool saveOwnFormat()
{
    MvSceneLoader loader;
    loader.setModule(registry);
    BenchStallClock::run(&loader, &MvSceneLoader::loadStopped, [&] { loader.load(QUrl::fromLocalFile(flipchartPath)); });
    if (!countsMatch(loader.scene()))
        return false;
    BenchStallClock::run(&loader, &MvSceneLoader::saveStopped, [&] { loader.save(QUrl::fromLocalFile(ownPath)); });
    return QFileInfo(ownPath).size() > 0;
}

void BM_Open(benchmark::State &state, const std::string &format)
{
    // Made once, before its first measure, from the flipchart's own scene.
    if (format == "mirvale" && !QFileInfo::exists(ownPath) && !saveOwnFormat()) {
        state.SkipWithError("the own-format copy could not be made");
        return;
    }
    const QUrl url = QUrl::fromLocalFile(format == "flipchart" ? flipchartPath : ownPath);
    for (auto _ : state) {
        MvSceneLoader loader;
        loader.setModule(registry);
        const bool measurePeak = firstOpenPeakMb.count(format) == 0;
        std::unique_ptr<BenchPeakMemory> peak;
        if (measurePeak)
            peak = std::make_unique<BenchPeakMemory>();
        const auto open = BenchStallClock::run(&loader, &MvSceneLoader::loadStopped, [&] { loader.load(url); });
        if (measurePeak)
            firstOpenPeakMb[format] = peak->addedMb();
        if (!countsMatch(loader.scene())) {
            state.SkipWithError("open failed");
            return;
        }
        seconds[format + " open"].push_back(open.first);
        seconds[format + " stall"].push_back(open.second);
        state.counters["stall_ms"] = open.second * 1e3;
        state.SetIterationTime(open.first);
    }
}

} // namespace

int main(int argc, char **argv)
{
    const BenchDocumentApp process(argc, argv,
                                   {{"TypePolyline", "MVLPolylineModel"}, {"TypePolygon", "MVLPolygonModel"},
                                    {"TypeLine", "MVLLineModel"}, {"TypeText", "MVLTextModel"}});
    registry = process.registry();
    if (!registry)
        return 1;
    flipchartPath = process.homeFilePath(QStringLiteral("lesson.flipchart"));
    ownPath = process.homeFilePath(QStringLiteral("lesson.mirvale"));
    const QByteArray bytes = makeFlipchart();
    if (!writeFile(flipchartPath, bytes))
        return 1;
    // Registered in this order: the first flipchart open counts for the peak, before anything
    // else has grown the heap.
    for (const std::string format : {"flipchart", "mirvale"}) {
        benchmark::RegisterBenchmark(("Open/" + format).c_str(), BM_Open, format)
            ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double flipchart = median(seconds["flipchart open"]);
    const double own = median(seconds["mirvale open"]);
    const double stall = median(seconds["flipchart stall"]);
    std::printf("\nflipchart file %.1f MB, own-format copy %.1f MB\n", bytes.size() / 1e6,
                QFileInfo(ownPath).size() / 1e6);
    std::printf("flipchart open %.0f ms (longest main-thread stall %.1f ms), own-format open %.0f ms (medians)\n",
                flipchart * 1e3, stall * 1e3, own * 1e3);
    if (flipchart > 0 && own > 0) {
        std::printf("ratio flipchart open / own-format open: %.2fx (goal within 2x)\n", flipchart / own);
        std::printf("ratio longest stall / flipchart open: 1/%.0f (goal under 1/20)\n",
                    flipchart / std::max(stall, 1e-9));
        std::printf("peak memory of the first open: flipchart %.0f MB, own format %.0f MB (its models alone)\n",
                    firstOpenPeakMb["flipchart"], firstOpenPeakMb["mirvale"]);
        std::printf("ratio peak memory of the first flipchart open / file size: %.2fx (goal under 3x)\n",
                    firstOpenPeakMb["flipchart"] * 1024.0 * 1024.0 / double(bytes.size()));
    }
    return 0;
}
