// PDF to page images: a 30-page PDF through PivraPdfTool (measuring run, full run, progress
// reading, pages moved into the target folder) against the same two rasteriser runs started by
// hand. Prints the goal after the runs: the converter within 1.2x of the two runs alone.
//
// The work happens in child processes, so the measure is CPU time of this process and its
// children together (getrusage), reported as manual time; wall time is printed beside it.

#include "PivraPdfTool.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImageReader>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <string>

#include <sys/resource.h>

namespace {

constexpr int kPages = 30;
constexpr double kMaxWidth = 1920;
constexpr double kMaxHeight = 1080;

QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

// A page with text and lines, so that rendering and PNG encoding cost what a document's do.
QString documentPath()
{
    static const QString path = [] {
        const QString file = workDir().filePath(QStringLiteral("thirty.pdf"));
        QPdfWriter writer(file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(300);
        QPainter painter(&writer);
        for (int page = 0; page < kPages; ++page) {
            if (page > 0)
                writer.newPage();
            QFont font = painter.font();
            font.setPixelSize(60);
            painter.setFont(font);
            for (int line = 0; line < 40; ++line)
                painter.drawText(150, 200 + line * 80, QStringLiteral("Page %1, line %2: the quick brown fox").arg(page + 1).arg(line));
            painter.setPen(QPen(QColor::fromHsv((page * 37) % 360, 200, 200), 12));
            for (int stroke = 0; stroke < 20; ++stroke)
                painter.drawLine(200 + stroke * 90, 3300, 400 + stroke * 70, 2400 + (stroke * 53 + page) % 600);
        }
        return file;
    }();
    return path;
}

double cpuSeconds()
{
    double total = 0;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        getrusage(who, &usage);
        total += double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                 + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    return total;
}

std::map<std::string, double> g_wallMs;

bool runRasteriser(const QStringList &args)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QStandardPaths::findExecutable(QStringLiteral("pdftoppm")), args);
    return process.waitForFinished(-1) && process.exitCode() == 0;
}

// The two runs the converter makes, with nothing around them.
void BM_RasteriserAlone(benchmark::State &state)
{
    const QString source = documentPath();
    double wall = 0;
    for (auto _ : state) {
        QTemporaryDir out;
        const double cpu = cpuSeconds();
        QElapsedTimer timer;
        timer.start();
        const QString root = out.filePath(QStringLiteral("page"));
        bool ok = runRasteriser({"-png", "-r", "150", "-l", "1", source, root});
        const QStringList first = QDir(out.path()).entryList({"*.png"}, QDir::Files, QDir::Name);
        ok = ok && !first.isEmpty();
        const QSize size = ok ? QImageReader(out.filePath(first.first())).size() : QSize();
        const double dpi = 150 * std::min(kMaxWidth / size.width(), kMaxHeight / size.height());
        ok = ok && runRasteriser({"-png", "-r", QString::number(dpi, 'g', 6), source, root});
        wall += double(timer.elapsed());
        state.SetIterationTime(cpuSeconds() - cpu);
        if (!ok) {
            state.SkipWithError("pdftoppm failed");
            return;
        }
    }
    g_wallMs["rasteriser alone"] = wall / double(state.iterations());
}

void BM_Converter(benchmark::State &state)
{
    const QString source = documentPath();
    double wall = 0;
    for (auto _ : state) {
        QTemporaryDir target;
        PivraPdfTool tool;
        tool.setSource(QUrl::fromLocalFile(source));
        tool.setTargetFolder(QUrl::fromLocalFile(target.path()));
        QEventLoop loop;
        int pages = -1;
        QObject::connect(&tool, &PivraPdfTool::convertCompleted, &loop, [&](const QList<QUrl> &images) {
            pages = int(images.size());
            loop.quit();
        });
        QObject::connect(&tool, &PivraPdfTool::convertFailed, &loop, &QEventLoop::quit);
        const double cpu = cpuSeconds();
        QElapsedTimer timer;
        timer.start();
        tool.startConvert(kMaxWidth, kMaxHeight);
        loop.exec();
        wall += double(timer.elapsed());
        state.SetIterationTime(cpuSeconds() - cpu);
        if (pages != kPages) {
            state.SkipWithError("conversion failed");
            return;
        }
    }
    g_wallMs["converter"] = wall / double(state.iterations());
}

BENCHMARK(BM_RasteriserAlone)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_Converter)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// Keeps the median manual time (CPU of this process and its children) of each benchmark.
class ManualTimeReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                msPerIteration[run.run_name.str()] =
                    run.GetAdjustedRealTime() * 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> msPerIteration;
};

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("MIRVALE_HOME", home.path().toUtf8());
    QGuiApplication app(argc, argv);
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()) {
        std::printf("[SKIP] pdftoppm is not installed\n");
        return 0;
    }
    // The converter logs each run; the numbers matter here.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    benchmark::Initialize(&argc, argv);
    ManualTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto median = [&reporter](const std::string &prefix) {
        for (const auto &[name, ms] : reporter.msPerIteration) {
            if (name.rfind(prefix, 0) == 0)
                return ms;
        }
        return 0.0;
    };
    const double alone = median("BM_RasteriserAlone");
    const double ours = median("BM_Converter");
    if (alone > 0 && ours > 0) {
        std::printf("30-page PDF, CPU with children: rasteriser alone %.0f ms, converter %.0f ms\n", alone, ours);
        std::printf("converter / rasteriser alone: %.2f (goal: within 1.2)\n", ours / alone);
    }
    for (const auto &[name, ms] : g_wallMs)
        std::printf("wall time, last repetition, %s: %.0f ms\n", name.c_str(), ms);
    return 0;
}
