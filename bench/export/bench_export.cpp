// Export of pages to PDF: the memory saveAsPdf adds while joining 30 pages of 3840 x 2160 is
// compared with joining 3, since only one page image is held at a time.
// Prints the goal after the runs: the 30-page peak stays within 1.3x the 3-page peak.
//
// Peak memory is what a run adds at its highest to the resident size before it (BenchPeakMemory).

#include "BenchPeakMemory.h"
#include "BenchRatioReporter.h"
#include "MvExportService.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <map>

namespace {

// A page as the export flow renders it: a background with some strokes, so it compresses like
// a real page rather than a flat colour.
QImage pageImage(int index)
{
    QImage image(3840, 2160, QImage::Format_ARGB32);
    image.fill(QColor::fromHsv((index * 37) % 360, 40, 250));
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 6));
    for (int line = 0; line < 40; ++line)
        painter.drawLine(100 + line * 80, 200, 300 + line * 70, 1900 - (line * 13 + index * 7) % 900);
    return image;
}

// The page folders, written once: "pages-<count>/p000001.png"…
QString pageFolder(QTemporaryDir &dir, int count)
{
    const QString folder = dir.filePath(QStringLiteral("pages-%1").arg(count));
    if (QDir(folder).exists())
        return folder;
    QDir().mkpath(folder);
    for (int index = 0; index < count; ++index)
        pageImage(index).save(QDir(folder).filePath(QStringLiteral("p%1.png").arg(index + 1, 6, 10, QLatin1Char('0'))));
    return folder;
}

QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

std::map<int, double> worstPeakMb;

void BM_SaveAsPdf(benchmark::State &state)
{
    const int pages = int(state.range(0));
    const QString folder = pageFolder(workDir(), pages);
    // The source folder lies outside the service's temporary folder, so it is kept for the next
    // iteration.
    MvExportService service(workDir().filePath(QStringLiteral("temp")));
    const QString pdf = workDir().filePath(QStringLiteral("out.pdf"));
    for (auto _ : state) {
        const BenchPeakMemory memory;
        const bool ok = service.saveAsPdf(QUrl::fromLocalFile(pdf), QUrl::fromLocalFile(folder), true, 2,
                                          {}, {});
        const double peakMb = memory.addedMb();
        if (!ok)
            state.SkipWithError("saveAsPdf failed");
        state.counters["peak_mb"] = peakMb;
        worstPeakMb[pages] = std::max(worstPeakMb[pages], peakMb);
    }
}
BENCHMARK(BM_SaveAsPdf)->Arg(3)->Arg(30)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(2);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QDir().mkpath(workDir().filePath(QStringLiteral("temp")));
    // Messages about keeping the source folder are expected here.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    // Page folders written and the PDF engine's one-time set-up (fonts, tables) done before any
    // peak is taken, so that neither counts against the first measured run.
    MvExportService(workDir().filePath(QStringLiteral("temp")))
        .saveAsPdf(QUrl::fromLocalFile(workDir().filePath(QStringLiteral("warm.pdf"))),
                   QUrl::fromLocalFile(pageFolder(workDir(), 3)), true, 2, {}, {});
    pageFolder(workDir(), 30);
    const std::map<std::string, double> times = BenchRatioReporter::runWithMedians(argc, argv);
    Q_UNUSED(times);
    const double small = worstPeakMb[3];
    const double large = worstPeakMb[30];
    std::printf("saveAsPdf peak memory: 3 pages %.1f MB, 30 pages %.1f MB\n", small, large);
    if (small > 0)
        std::printf("saveAsPdf 30-page / 3-page peak: %.2f (goal: within 1.3)\n", large / small);
    return 0;
}
