// Opening an own-format document whose main.xml is 20 MB: 40 pages of pen strokes and shapes
// with a few sticky notes each, made at start in a temporary folder. Measured:
//  - the repair pass alone (load, merge split characters, re-serialise into memory) and its
//    peak memory;
//  - the whole read: repair, parse and the models built on the main thread;
//  - the peak memory the whole read adds to the process, as a multiple of the file's size.
// Prints the goal after the runs: the read's peak memory stays under 4x the file size.
//
// Peak memory is the process's high-water mark (VmHWM), reset before each run through
// /proc/self/clear_refs, so it is measured per run in one process. The first read counts: later
// ones reuse heap the first one left behind.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "BenchOwnFormatRead.h"
#include "BenchPeakMemory.h"
#include "BenchRegistry.h"
#include "MvModule.h"
#include "MvMvlFormat.h"
#include "MvMvlRepair.h"

Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)

namespace {

constexpr qsizetype TargetSize = 20 << 20;
constexpr int PagesInDocument = 40;
constexpr int MemosPerPage = 5;

// One pen stroke of 100 points and a rectangle, as the editor writes them.
QByteArray itemGroup(int serial)
{
    QByteArray points;
    points.reserve(1400);
    for (int i = 0; i < 100; ++i) {
        points += QByteArray::number(100 + i * 3.25, 'f', 2) + ',' + QByteArray::number(200 + (i % 17) * 1.5, 'f', 2);
        points += ' ';
    }
    const QByteArray id = QByteArray::number(serial);
    return "<polyline id=\"s" + id + "\" points=\"" + points.trimmed()
           + "\" stroke=\"rgba(20,40,200,1.00)\" stroke-width=\"4\"/>\n"
             "<rect id=\"r" + id + "\" x=\"10\" y=\"20\" width=\"200\" height=\"100\" "
             "stroke=\"rgba(0,0,0,1.00)\" stroke-width=\"2\" fill=\"rgba(255,255,0,1.00)\"/>\n";
}

// A sticky note whose text holds an emoji split into two references, as old writers left it.
QByteArray memo(int serial)
{
    const QByteArray id = QByteArray::number(serial);
    return "<memo id=\"m" + id + "\" x=\"300\" y=\"200\" background=\"stickynote_03\" font-size=\"20\">"
           "<tspan>Note &#55357;&#56832; number " + id + "</tspan></memo>\n";
}

QByteArray makeDocument()
{
    const qsizetype groupSize = itemGroup(0).size();
    const int groupsPerPage = int(TargetSize / groupSize / PagesInDocument) + 1;
    QByteArray xml;
    xml.reserve(TargetSize + (1 << 20));
    xml += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<mvl xmlns=\"";
    xml += QByteArray(MvMvlFormat::Namespace.data(), MvMvlFormat::Namespace.size());
    xml += "\" version=\"1.3\">\n<meta editor=\"bench\" device=\"bench\"/>\n";
    int serial = 0;
    for (int page = 0; page < PagesInDocument; ++page) {
        xml += "<page id=\"p" + QByteArray::number(page)
               + "\" fill=\"rgba(255,255,255,1.00)\" viewbox=\"0 0 1920 1080\">\n";
        for (int i = 0; i < groupsPerPage; ++i)
            xml += itemGroup(serial++);
        for (int i = 0; i < MemosPerPage; ++i)
            xml += memo(serial++);
        xml += "</page>\n";
    }
    xml += "</mvl>\n";
    return xml;
}

struct Fixture
{
    QTemporaryDir root;
    QString folder;
    qint64 fileSize = 0;
    QQmlEngine engine;
    std::unique_ptr<MvModule> module;

    Fixture()
    {
        folder = root.filePath(QStringLiteral("doc"));
        QDir().mkpath(folder);
        const QByteArray xml = makeDocument();
        QFile file(folder + QStringLiteral("/main.xml"));
        if (!file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size())
            qFatal("can not write the document");
        fileSize = xml.size();
        QString error;
        module = BenchRegistry::make(&engine,
                                     {{"TypePolyline", "MVLPolylineModel"},
                                      {"TypeRect", "MVLRectModel"},
                                      {"TypeMemo", "MVLMemoModel"}},
                                     &error);
        if (!module)
            qFatal("registry: %s", qPrintable(error));
    }
};

Fixture *fixture = nullptr;
// The largest peak of the reads, and the fastest repair and read, in milliseconds.
double worstPeakRatio = 0;
double worstRepairPeakRatio = 0;
double bestRepairMs = 0;
double bestReadMs = 0;

void BM_Repair(benchmark::State &state)
{
    const QString path = fixture->folder + QStringLiteral("/main.xml");
    for (auto _ : state) {
        const qint64 before = BenchPeakMemory::residentBytes();
        BenchPeakMemory::resetPeak();
        QElapsedTimer timer;
        timer.start();
        QByteArray repaired = MvMvlRepair::prepareFile(path, MvMvlFormat::MaxMainFileSize);
        BenchOwnFormatRead::keepBest(bestRepairMs, timer.nsecsElapsed());
        worstRepairPeakRatio = std::max(worstRepairPeakRatio,
                                        double(BenchPeakMemory::peakBytes() - before) / double(fixture->fileSize));
        if (repaired.isEmpty())
            state.SkipWithError("repair failed");
        benchmark::DoNotOptimize(repaired);
    }
    state.SetBytesProcessed(state.iterations() * fixture->fileSize);
}

void BM_Read(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const qint64 before = BenchPeakMemory::residentBytes();
        BenchPeakMemory::resetPeak();
        auto read = std::make_unique<BenchOwnFormatRead>(fixture->module.get(), fixture->folder);
        state.ResumeTiming();

        BenchOwnFormatRead::keepBest(bestReadMs, read->run());
        if (!read->succeeded()) {
            state.SkipWithError("read failed");
            break;
        }

        state.PauseTiming();
        const double ratio = double(BenchPeakMemory::peakBytes() - before) / double(fixture->fileSize);
        worstPeakRatio = std::max(worstPeakRatio, ratio);
        state.counters["peak_x_file"] = ratio;
        read.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * fixture->fileSize);
}

} // namespace

BENCHMARK(BM_Repair)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Read)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Fixture data;
    fixture = &data;
    std::printf("main.xml: %.1f MB\n", double(data.fileSize) / (1 << 20));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("repair %.0f ms, parse and build %.0f ms, whole read %.0f ms\n", bestRepairMs,
                bestReadMs - bestRepairMs, bestReadMs);
    std::printf("peak memory of the repair pass in memory / file size: %.2f\n", worstRepairPeakRatio);
    std::printf("peak memory of a read / file size: %.2f (goal: under 4)\n", worstPeakRatio);
    return 0;
}
