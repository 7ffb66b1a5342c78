// Reading a synthetic IWB document of 50 pages x 200 polylines x 200 points with the IWB
// reader, against a bare QXmlStreamReader pass over the same content.xml, and the longest time
// the main thread was kept from its event loop during the read. Prints, after the runs:
//  - read time / bare XML pass (goal: within 3x);
//  - longest main-thread stall / whole read (goal: under 1/20).
// Times are wall-clock medians: the read runs on the reader's queue and hands work to the
// main thread, so the CPU time of one thread would miss most of it.
// The bare pass and the read take turns, one run each per round, so that both see the same
// machine: run back to back, a busy spell of the shared machine fell on one and not the other
// and moved the bare pass alone by half.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QQmlExtensionPlugin>
#include <QXmlStreamReader>

#include <algorithm>
#include <malloc.h>
#include <cstdio>
#include <memory>
#include <vector>

#include "BenchDocumentApp.h"
#include "BenchStallClock.h"
#include "MvIwbReader.h"
#include "MvModule.h"
#include "MvSceneModel.h"

Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)

namespace {

constexpr int Pages = 50;
constexpr int PolylinesPerPage = 200;
constexpr int PointsPerPolyline = 200;
constexpr int Rounds = 9;

MvModule *registry = nullptr;
QString documentFolder;
std::vector<double> readSeconds;
std::vector<double> bareSeconds;
std::vector<double> stallSeconds;

QByteArray makeContent()
{
    QByteArray xml;
    xml.reserve(32 << 20);
    xml += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<iwb xmlns=\"http://www.imsglobal.org/xsd/iwb_v1p0\" "
           "xmlns:svg=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
           "version=\"1.0\">\n<svg:svg width=\"1920\" height=\"1080\" viewbox=\"0 0 1920 1080\">"
           "<svg:pageset>\n";
    for (int page = 0; page < Pages; ++page) {
        xml += "<svg:page id=\"page" + QByteArray::number(page) + "\">\n";
        for (int line = 0; line < PolylinesPerPage; ++line) {
            xml += "<svg:polyline id=\"p" + QByteArray::number(page) + '_' + QByteArray::number(line)
                   + "\" stroke=\"#ff0000\" stroke-width=\"4\" points=\"";
            for (int point = 0; point < PointsPerPolyline; ++point) {
                xml += QByteArray::number(100 + point * 7.25 + line, 'f', 2) + ','
                       + QByteArray::number(50 + (point % 17) * 3.5 + line * 4, 'f', 2) + ' ';
            }
            xml += "\"/>\n";
        }
        xml += "</svg:page>\n";
    }
    xml += "</svg:pageset></svg:svg>\n</iwb>\n";
    return xml;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_BareXmlPass(benchmark::State &state)
{
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QFile file(documentFolder + QStringLiteral("/content.xml"));
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("can not open content.xml");
            return;
        }
        QXmlStreamReader xml(&file);
        qint64 tokens = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            ++tokens;
        }
        benchmark::DoNotOptimize(tokens);
        bareSeconds.push_back(clock.nsecsElapsed() / 1e9);
        state.SetIterationTime(bareSeconds.back());
    }
}

void BM_IwbRead(benchmark::State &state)
{
    for (auto _ : state) {
        MvIwbReader reader;
        reader.setModule(registry);
        MvSceneModel *scene = nullptr;
        QObject context;
        QObject::connect(&reader, &MvIwbReader::completed, [&](MvSceneModel *made) { scene = made; });
        const auto [seconds, stall] = BenchStallClock::run(&reader, &MvIwbReader::stopped, [&] {
            reader.start(QUrl::fromLocalFile(documentFolder), &context);
        });
        if (!scene || scene->pageCount() != Pages) {
            state.SkipWithError("read failed");
            return;
        }
        readSeconds.push_back(seconds);
        stallSeconds.push_back(stall);
        state.SetIterationTime(seconds);
        state.counters["stall_ms"] = stall * 1e3;
        delete scene;
    }
}

// Benchmarks run in the order they were registered: one of each per round.
void registerRounds()
{
    for (int round = 0; round < Rounds; ++round) {
        benchmark::RegisterBenchmark("BM_BareXmlPass", BM_BareXmlPass)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
        benchmark::RegisterBenchmark("BM_IwbRead", BM_IwbRead)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
}

// The spread of the runs beside their median, so that a noisy run shows as one.
void printSpread(const char *what, const std::vector<double> &seconds)
{
    if (seconds.empty())
        return;
    const auto [low, high] = std::minmax_element(seconds.cbegin(), seconds.cend());
    std::printf("%s: %zu runs, %.0f to %.0f ms\n", what, seconds.size(), *low * 1e3, *high * 1e3);
}

} // namespace

int main(int argc, char **argv)
{
    // A long-running program's heap stays grown; here every run frees its whole document, and the
    // allocator would hand the memory back and fault it in again on the next run, a kernel cost
    // that a shared machine makes vary many times over and that would swamp what is measured.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    const BenchDocumentApp process(argc, argv, {{"TypePolyline", "MVLPolylineModel"}});
    registry = process.registry();
    if (!registry)
        return 1;

    documentFolder = process.homeFilePath(QStringLiteral("document"));
    QDir().mkpath(documentFolder);
    QFile content(documentFolder + QStringLiteral("/content.xml"));
    const QByteArray xml = makeContent();
    if (!content.open(QIODevice::WriteOnly) || content.write(xml) != xml.size())
        return 1;
    content.close();

    registerRounds();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double read = median(readSeconds);
    const double bare = median(bareSeconds);
    const double stall = median(stallSeconds);
    std::printf("\ncontent.xml %.1f MB, %d pages x %d polylines x %d points\n", xml.size() / 1048576.0,
                Pages, PolylinesPerPage, PointsPerPolyline);
    std::printf("read %.0f ms, bare XML pass %.0f ms, longest main-thread stall %.1f ms (medians)\n",
                read * 1e3, bare * 1e3, stall * 1e3);
    printSpread("read", readSeconds);
    printSpread("bare XML pass", bareSeconds);
    if (bare > 0 && read > 0) {
        std::printf("ratio read / bare XML pass: %.2fx (goal within 3x)\n", read / bare);
        std::printf("ratio longest stall / read: 1/%.0f (goal under 1/20)\n", read / std::max(stall, 1e-9));
    }
    return 0;
}
