// Document conversion against the outside programs alone.
// - A 30-page PDF through PivraPdfTool (page sizes, measuring run, full run, progress reading,
//   pages moved into the target folder) against the same two rasteriser runs started by hand,
//   in CPU time of this process and its children together (getrusage), reported as manual time;
//   wall time is printed beside it.
// - One run each, in pages per second of wall time: a 100-page PDF into full HD and into 4K
//   through PivraPdfTool against pdftoppm alone at the same resolution, and a 20-page docx
//   through PivraMsOfficeTool against `soffice --convert-to pdf` followed by pdftoppm.
// Prints each ratio after the runs; the goal is the converter within 1.2x of the programs alone.

#include "BenchCpuTime.h"
#include "PivraMsOfficeTool.h"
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
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <string>

#include <sys/resource.h>

namespace {

// Also the image count that BM_Converter must get back; any other count is reported as a failed
// conversion.
constexpr int kPages = 30;
// The target box is held as doubles so that dividing it by an integer image size gives a fraction,
// not a truncated scale.
constexpr double kMaxWidth = 1920;
constexpr double kMaxHeight = 1080;

// Created on first use and removed with its contents at program exit, so the source documents
// outlive each benchmark that shares them.
QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

// A page with text and lines, so that rendering and PNG encoding cost what a document's do.
QString documentPath()
{
    // The static initialiser runs once, so both CPU benchmarks convert the same file. The painter
    // and then the writer are destroyed when the lambda returns, which finishes the PDF before
    // anyone gets its path.
    static const QString path = [] {
        const QString file = workDir().filePath(QStringLiteral("thirty.pdf"));
        QPdfWriter writer(file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // At 300 dpi an A4 sheet is about 2480 x 3508 units, the scale in which the text and line
        // coordinates below are chosen.
        writer.setResolution(300);
        QPainter painter(&writer);
        for (int page = 0; page < kPages; ++page) {
            // The writer starts with a page already open, so a new one is needed only from the
            // second on; otherwise the file would hold 31 pages.
            if (page > 0)
                writer.newPage();
            QFont font = painter.font();
            font.setPixelSize(60);
            painter.setFont(font);
            for (int line = 0; line < 40; ++line)
                painter.drawText(150, 200 + line * 80, QStringLiteral("Page %1, line %2: the quick brown fox").arg(page + 1).arg(line));
            // The hue steps by 37 degrees and wraps, so page 10 gets 370 % 360 = 10 and no two of
            // the 30 pages share a colour.
            painter.setPen(QPen(QColor::fromHsv((page * 37) % 360, 200, 200), 12));
            for (int stroke = 0; stroke < 20; ++stroke)
                painter.drawLine(200 + stroke * 90, 3300, 400 + stroke * 70, 2400 + (stroke * 53 + page) % 600);
        }
        return file;
    }();
    return path;
}

// Wall time per iteration by label. Each repetition overwrites the entry, which is why main prints
// it as the last repetition's.
std::map<std::string, double> g_wallMs;

// Waits without a time limit and returns true when the process finished with exit code 0. Waiting
// matters for the CPU figures too: getrusage counts a child's time only once the child has ended
// and been waited for.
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
        const double cpu = benchCpuSeconds();
        QElapsedTimer timer;
        timer.start();
        const QString root = out.filePath(QStringLiteral("page"));
        // The measuring run: only page 1 at a known 150 dpi, to learn the page's size in pixels.
        bool ok = runRasteriser({"-png", "-r", "150", "-l", "1", source, root});
        // pdftoppm adds the page number to the root name and pads it itself, so the folder is
        // listed instead of the name being assumed.
        const QStringList first = QDir(out.path()).entryList({"*.png"}, QDir::Files, QDir::Name);
        ok = ok && !first.isEmpty();
        const QSize size = ok ? QImageReader(out.filePath(first.first())).size() : QSize();
        // Scales 150 dpi so that the page just fits the box. A4 measures about 1240 x 1754 here,
        // so the factors are 1.55 and 0.616; the smaller wins and gives about 92.4 dpi, an image
        // about 764 x 1080. After a failure the size is invalid, but the result is then unused
        // because ok short-circuits the next run.
        const double dpi = 150 * std::min(kMaxWidth / size.width(), kMaxHeight / size.height());
        ok = ok && runRasteriser({"-png", "-r", QString::number(dpi, 'g', 6), source, root});
        wall += double(timer.elapsed());
        // With manual time this value is what the library reports, in seconds. It is read before
        // the temporary folder goes out of scope, so deleting the images is not counted.
        state.SetIterationTime(benchCpuSeconds() - cpu);
        if (!ok) {
            state.SkipWithError("pdftoppm failed");
            return;
        }
    }
    // Reached only when no iteration failed, so a failed repetition stores no wall time.
    g_wallMs["rasteriser alone"] = wall / double(state.iterations());
}

void BM_Converter(benchmark::State &state)
{
    const QString source = documentPath();
    double wall = 0;
    for (auto _ : state) {
        QTemporaryDir target;
        // A new tool and target folder for each iteration, so that nothing carries over. The tool
        // is declared after the folder and is therefore destroyed before it.
        PivraPdfTool tool;
        tool.setSource(QUrl::fromLocalFile(source));
        tool.setTargetFolder(QUrl::fromLocalFile(target.path()));
        QEventLoop loop;
        // Stays -1 unless convertCompleted arrives, so the page check below catches a failure
        // signal as well as a wrong number of images.
        int pages = -1;
        QObject::connect(&tool, &PivraPdfTool::convertCompleted, &loop, [&](const QList<QUrl> &images) {
            pages = int(images.size());
            loop.quit();
        });
        QObject::connect(&tool, &PivraPdfTool::convertFailed, &loop, &QEventLoop::quit);
        // Read after the tool is set up and connected, so the figure covers the conversion from
        // startConvert until a signal ends the loop.
        const double cpu = benchCpuSeconds();
        QElapsedTimer timer;
        timer.start();
        tool.startConvert(kMaxWidth, kMaxHeight);
        loop.exec();
        wall += double(timer.elapsed());
        state.SetIterationTime(benchCpuSeconds() - cpu);
        if (pages != kPages) {
            state.SkipWithError("conversion failed");
            return;
        }
    }
    g_wallMs["converter"] = wall / double(state.iterations());
}

// One iteration is one whole conversion. The three repetitions make the library compute the median
// aggregate that ManualTimeReporter collects.
BENCHMARK(BM_RasteriserAlone)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_Converter)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// ---- pages per second: one run each ----

constexpr int kLongPages = 100;
// BM_OfficeTool must get exactly this many images, so the text on each generated page has to fit
// on one sheet.
constexpr int kDocxPages = 20;
// Pages per second of each run, by name ("pdf alone 1920", "pdf tool 1920", ...).
std::map<std::string, double> g_pagesPerSecond;

// A PDF of `pages` A4 pages like documentPath()'s.
QString writeTextPdf(const QString &name, int pages)
{
    const QString file = workDir().filePath(name);
    QPdfWriter writer(file);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(300);
    QPainter painter(&writer);
    QFont font = painter.font();
    font.setPixelSize(60);
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            writer.newPage();
        painter.setFont(font);
        for (int line = 0; line < 40; ++line)
            painter.drawText(150, 200 + line * 80, QStringLiteral("Page %1, line %2: the quick brown fox").arg(page + 1).arg(line));
    }
    // The painter and writer close on return, so the PDF is complete once the caller has the name.
    return file;
}

QString longPdfPath()
{
    static const QString path = writeTextPdf(QStringLiteral("hundred.pdf"), kLongPages);
    return path;
}

// A 20-page docx written by the suite from flat ODF (not measured); empty when the suite fails.
QString docxPath()
{
    // The result is kept even when it is empty, so a failed suite is not started again and both
    // office benchmarks skip.
    static const QString path = [] {
        QByteArray body;
        for (int page = 1; page <= kDocxPages; ++page) {
            // Pages 2 to 20 start with a paragraph that forces a page break: 19 breaks for 20
            // pages.
            body += page == 1 ? "<text:p>" : "<text:p text:style-name=\"NewPage\">";
            body += "Page " + QByteArray::number(page) + "</text:p>";
            for (int line = 0; line < 30; ++line)
                body += "<text:p>Line " + QByteArray::number(line) + ": the quick brown fox jumps over the lazy dog.</text:p>";
        }
        const QString fodt = workDir().filePath(QStringLiteral("twenty.fodt"));
        QFile file(fodt);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
    xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
    xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
    xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
    office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
  <office:automatic-styles>
    <style:style style:name="NewPage" style:family="paragraph">
      <style:paragraph-properties fo:break-before="page"/>
    </style:style>
  </office:automatic-styles>
  <office:body><office:text>)" + body + "</office:text></office:body></office:document>\n");
        // Closing flushes the buffered text, which has to be on disk before the suite opens the
        // file.
        file.close();
        QProcess suite;
        suite.setStandardOutputFile(QProcess::nullDevice());
        suite.setStandardErrorFile(QProcess::nullDevice());
        // A profile folder of its own keeps this run apart from a suite the user already has open,
        // which could otherwise take over the request.
        suite.start(QStandardPaths::findExecutable(QStringLiteral("soffice")),
                    {"--headless", "--norestore",
                     "-env:UserInstallation=" + QUrl::fromLocalFile(workDir().filePath(QStringLiteral("maker"))).toString(),
                     "--convert-to", "docx", "--outdir", workDir().path(), fodt});
        suite.waitForFinished(-1);
        const QString docx = workDir().filePath(QStringLiteral("twenty.docx"));
        // The exit state is not looked at; the presence of the output decides. It also covers a
        // suite that is not installed, since nothing is then started and no file appears.
        return QFile::exists(docx) ? docx : QString();
    }();
    return path;
}

// Runs `tool` on `source` to its end; the number of pages, or -1 on failure.
int convertWith(MvConvertTool *tool, const QString &source, const QString &target, double width, double height)
{
    tool->setSource(QUrl::fromLocalFile(source));
    tool->setTargetFolder(QUrl::fromLocalFile(target));
    QEventLoop loop;
    int pages = -1;
    // The loop is the context object, so the connection ends with it and the lambda cannot run
    // after the locals it captures by reference are gone.
    QObject::connect(tool, &MvConvertTool::convertCompleted, &loop, [&](const QList<QUrl> &images) {
        pages = int(images.size());
        loop.quit();
    });
    QObject::connect(tool, &MvConvertTool::convertFailed, &loop, &QEventLoop::quit);
    // Called by name through the meta-object, so the tool must expose an invokable startConvert
    // taking two doubles; a call that matched nothing would leave the loop below waiting.
    QMetaObject::invokeMethod(tool, "startConvert", Q_ARG(double, width), Q_ARG(double, height));
    loop.exec();
    return pages;
}

// The measuring run and the full run by hand: what the PDF tool does at its core.
bool rasteriseAlone(const QString &pdf, const QString &folder, double width, double height)
{
    // The folder must exist and hold no other PNG files, because the first one by name is taken as
    // the measured page.
    const QString root = QDir(folder).filePath(QStringLiteral("page"));
    if (!runRasteriser({"-png", "-r", "150", "-l", "1", pdf, root}))
        return false;
    const QStringList first = QDir(folder).entryList({"*.png"}, QDir::Files, QDir::Name);
    if (first.isEmpty())
        return false;
    const QSize size = QImageReader(QDir(folder).filePath(first.first())).size();
    // The same fit as in BM_RasteriserAlone, for a box given by the caller: A4 into 3840 x 2160
    // gives 150 * 2160 / 1754, about 185 dpi.
    const double dpi = 150 * std::min(width / size.width(), height / size.height());
    return runRasteriser({"-png", "-r", QString::number(dpi, 'g', 6), pdf, root});
}

void reportPagesPerSecond(benchmark::State &state, const std::string &name, int pages, qint64 ms)
{
    // 100 pages in 8,000 ms make 12.5 pages/s. A time of 0 ms gives 0, which main treats as no
    // result.
    const double perSecond = ms > 0 ? pages * 1000.0 / double(ms) : 0;
    state.counters["pages/s"] = perSecond;
    g_pagesPerSecond[name] = perSecond;
}

void BM_PdfAlone(benchmark::State &state)
{
    const double width = double(state.range(0));
    const double height = double(state.range(1));
    // Built before the loop, so writing the PDF is outside the timer.
    const QString pdf = longPdfPath();
    for (auto _ : state) {
        QTemporaryDir out;
        QElapsedTimer timer;
        timer.start();
        const bool ok = rasteriseAlone(pdf, out.path(), width, height);
        const qint64 ms = timer.elapsed();
        state.SetIterationTime(double(ms) / 1000);
        if (!ok) {
            state.SkipWithError("pdftoppm failed");
            return;
        }
        // The width is part of the key, so the full HD and 4K runs keep separate entries; main
        // looks them up by exactly these strings.
        reportPagesPerSecond(state, "pdf alone " + std::to_string(state.range(0)), kLongPages, ms);
    }
}

void BM_PdfTool(benchmark::State &state)
{
    const QString pdf = longPdfPath();
    for (auto _ : state) {
        QTemporaryDir target;
        PivraPdfTool tool;
        QElapsedTimer timer;
        timer.start();
        const int pages = convertWith(&tool, pdf, target.path(), double(state.range(0)), double(state.range(1)));
        const qint64 ms = timer.elapsed();
        state.SetIterationTime(double(ms) / 1000);
        // A short or failed conversion stores no rate, and main then prints no ratio for this
        // size.
        if (pages != kLongPages) {
            state.SkipWithError("conversion failed");
            return;
        }
        reportPagesPerSecond(state, "pdf tool " + std::to_string(state.range(0)), pages, ms);
    }
}

void BM_OfficeAlone(benchmark::State &state)
{
    const QString docx = docxPath();
    if (docx.isEmpty()) {
        state.SkipWithError("no office suite");
        return;
    }
    for (auto _ : state) {
        // Holds the suite's profile, the PDF and the images of one run. The profile is new each
        // time, so creating it is part of the measured time.
        QTemporaryDir job;
        QElapsedTimer timer;
        timer.start();
        QProcess suite;
        suite.setStandardOutputFile(QProcess::nullDevice());
        suite.setStandardErrorFile(QProcess::nullDevice());
        suite.start(QStandardPaths::findExecutable(QStringLiteral("soffice")),
                    {"--headless", "--norestore",
                     "-env:UserInstallation=" + QUrl::fromLocalFile(job.filePath(QStringLiteral("profile"))).toString(),
                     "--convert-to", "pdf", "--outdir", job.filePath(QStringLiteral("out")), docx});
        bool ok = suite.waitForFinished(-1) && suite.exitCode() == 0;
        // The suite names its output after the source, so this must follow the file name used in
        // docxPath().
        const QString pdf = job.filePath(QStringLiteral("out/twenty.pdf"));
        // pdftoppm does not create its output folder.
        QDir().mkpath(job.filePath(QStringLiteral("pages")));
        ok = ok && rasteriseAlone(pdf, job.filePath(QStringLiteral("pages")), kMaxWidth, kMaxHeight);
        const qint64 ms = timer.elapsed();
        state.SetIterationTime(double(ms) / 1000);
        if (!ok) {
            state.SkipWithError("soffice or pdftoppm failed");
            return;
        }
        reportPagesPerSecond(state, "office alone", kDocxPages, ms);
    }
}

void BM_OfficeTool(benchmark::State &state)
{
    const QString docx = docxPath();
    if (docx.isEmpty()) {
        state.SkipWithError("no office suite");
        return;
    }
    for (auto _ : state) {
        QTemporaryDir target;
        PivraMsOfficeTool tool;
        QElapsedTimer timer;
        timer.start();
        const int pages = convertWith(&tool, docx, target.path(), kMaxWidth, kMaxHeight);
        const qint64 ms = timer.elapsed();
        state.SetIterationTime(double(ms) / 1000);
        if (pages != kDocxPages) {
            state.SkipWithError("conversion failed");
            return;
        }
        reportPagesPerSecond(state, "office tool", pages, ms);
    }
}

// The two arguments are the box width and height, read through range(0) and range(1). Manual time
// here is wall time, unlike in the two CPU benchmarks above.
BENCHMARK(BM_PdfAlone)->Args({1920, 1080})->Args({3840, 2160})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PdfTool)->Args({1920, 1080})->Args({3840, 2160})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OfficeAlone)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OfficeTool)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// Keeps the median manual time (CPU of this process and its children) of each benchmark.
class ManualTimeReporter : public benchmark::ConsoleReporter
{
public:
    // Picks the medians out of the results and then passes all runs on, so the usual console table
    // still appears.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            // The adjusted time is in the benchmark's own unit and the multiplier is that unit's
            // count per second, so the result is in milliseconds for any unit: 2,500,000 us * 1e3
            // / 1e6 = 2,500 ms.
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
    // Has to come before the application object, which chooses its platform plugin on
    // construction. A platform set by the caller is kept.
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

    // Matches by prefix because the library appends settings such as the iteration count to the
    // name. Returns 0 when the benchmark was filtered out or has no median, and the lines below
    // are then not printed.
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
    // Rates are the inverse of times, so programs alone over converter is the converter's relative
    // time: 10 against 8 pages/s gives 1.25, just outside the goal. If either run is absent,
    // nothing is printed.
    const auto ratio = [](const std::string &alone, const std::string &ours, const char *what) {
        const double a = g_pagesPerSecond.count(alone) ? g_pagesPerSecond.at(alone) : 0;
        const double o = g_pagesPerSecond.count(ours) ? g_pagesPerSecond.at(ours) : 0;
        if (a > 0 && o > 0)
            std::printf("%s: programs alone %.2f pages/s, converter %.2f pages/s, time ratio %.2f (goal: within 1.2)\n",
                        what, a, o, a / o);
    };
    ratio("pdf alone 1920", "pdf tool 1920", "100-page PDF into 1920 x 1080");
    ratio("pdf alone 3840", "pdf tool 3840", "100-page PDF into 3840 x 2160");
    ratio("office alone", "office tool", "20-page docx into 1920 x 1080");
    // The goals are only printed; the exit code does not depend on the ratios.
    return 0;
}
