// Opening the same strokes in Mirvale and in Xournal++: 20,000 strokes on 50 pages (pen widths and
// colours as people use them, a thick mark on page 1), written as a .mirvale through our writer
// and as a Xournal++ .xopp (gzipped XML) by this program. Each program is started with the file
// on the X display this program runs on, and timed from the start until page 1's mark is on
// screen (screenshots polled), less the same for a file holding the mark alone: what is left is
// the cost of the document. Five runs each, the two files of a run opened back to back; the
// median of the runs' costs, and each program's peak resident memory with the full file. Goal:
//  - Mirvale's cost at most 0.5x Xournal++'s.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" bench_openpeer
//
// "[SKIP]" when there is no X display or xournalpp is not installed (scripts/install-deps.sh
// installs it for this benchmark only). MIRVALE_OPENPEER_FILES=folder keeps a copy of the documents;
// MIRVALE_OPENPEER_PROGRAM=path runs another build of the program.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QRandomGenerator>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchPeakMemory.h"
#include "BenchRegistry.h"
#include "BenchStallClock.h"
#include "MvArchive.h"
#include "MvDocumentFormats.h"
#include "MvDocumentWriter.h"
#include "MvItemModelList.h"
#include "MvPageModel.h"
#include "MvPolylineModel.h"
#include "MvSceneModel.h"

Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)

namespace {

constexpr int Pages = 50;
constexpr int StrokesPerPage = 400;
constexpr double PageWidth = 1920;
constexpr double PageHeight = 1080;
constexpr int Runs = 5;
constexpr double Goal = 0.5;
constexpr qint64 TimeoutMs = 300000;

// The mark: one thick stroke over page 1, an L across the middle and up the centre, in a colour
// nothing else on either screen has.
const QColor MarkColour(0xd0, 0x12, 0x9a);
constexpr double MarkWidth = 40;
// Pixels of the mark's colour that count as the mark being on screen.
constexpr int MarkPixels = 400;

// Pen colours and widths as a class uses them (the widths of Xournal++'s pens among them).
const QColor PenColours[] = {QColor(0, 0, 0), QColor(0x1f, 0x4e, 0xd8), QColor(0xd6, 0x28, 0x28),
                             QColor(0x1a, 0x8f, 0x3c), QColor(0xf2, 0x9a, 0x0d)};
const double PenWidths[] = {0.85, 1.41, 2.26, 3.0, 5.67};

struct Stroke
{
    QPolygonF points;
    QColor colour;
    double width;
};

using Page = std::vector<Stroke>;

Stroke mark()
{
    const QPointF corners[] = {QPointF(200, PageHeight / 2), QPointF(PageWidth / 2, PageHeight / 2),
                               QPointF(PageWidth / 2, 150)};
    QPolygonF points;
    for (int leg = 0; leg < 2; ++leg) {
        for (int i = 0; i < 20; ++i)
            points << corners[leg] + (corners[leg + 1] - corners[leg]) * (i / 20.0);
    }
    points << corners[2];
    return {points, MarkColour, MarkWidth};
}

// Page 1 holds the mark, drawn last so that nothing covers it; `full` adds the 20,000 strokes of
// handwriting-like lines.
std::vector<Page> makePages(bool full)
{
    std::vector<Page> pages(full ? Pages : 1);
    if (!full) {
        pages[0].push_back(mark());
        return pages;
    }
    QRandomGenerator random(7);
    for (Page &page : pages) {
        for (int s = 0; s < StrokesPerPage; ++s) {
            Stroke stroke;
            stroke.colour = PenColours[random.bounded(int(std::size(PenColours)))];
            stroke.width = PenWidths[random.bounded(int(std::size(PenWidths)))];
            QPointF at(40 + random.bounded(int(PageWidth) - 200), 40 + random.bounded(int(PageHeight) - 80));
            const int count = 20 + random.bounded(40);
            for (int i = 0; i < count; ++i) {
                at += QPointF(2 + random.bounded(4.0), random.bounded(6.0) - 3);
                stroke.points << at;
            }
            page.push_back(stroke);
        }
    }
    pages[0].push_back(mark());
    return pages;
}

bool writeMirvale(MvModule *registry, const std::vector<Page> &pages, const QString &path)
{
    std::unique_ptr<MvSceneModel> scene(registry->createSceneModel(nullptr));
    if (!scene)
        return false;
    for (const Page &strokes : pages) {
        MvPageModel *page = scene->insertPage();
        for (const Stroke &stroke : strokes) {
            auto *item = new MvPolylineModel;
            item->setType(MvModuleItem::TypePolyline);
            item->setPosition(QPointF(0, 0));
            item->setSize(QSizeF(PageWidth, PageHeight));
            item->setPolygon(stroke.points);
            item->setLineColor(stroke.colour);
            item->setLineWidth(stroke.width);
            page->items()->append(item);
        }
    }
    std::unique_ptr<MvDocumentWriter> writer(MvDocumentFormats::createWriter(MvDocumentFormats::FormatMvl, nullptr));
    bool failed = false;
    QObject::connect(writer.get(), &MvDocumentWriter::failed, [&failed] { failed = true; });
    BenchStallClock::run(writer.get(), &MvDocumentWriter::stopped,
                         [&] { writer->start(scene.get(), QUrl::fromLocalFile(path)); });
    return !failed && QFile::exists(path);
}

// Xournal++'s file: gzipped XML, one layer per page, each stroke its points as "x y x y ...".
bool writeXopp(const std::vector<Page> &pages, const QString &path)
{
    QByteArray xml = "<?xml version=\"1.0\" standalone=\"no\"?>\n<xournal creator=\"bench\" fileversion=\"4\">\n"
                     "<title>Xournal++ document</title>\n";
    for (const Page &strokes : pages) {
        xml += "<page width=\"" + QByteArray::number(PageWidth) + "\" height=\"" + QByteArray::number(PageHeight)
               + "\">\n<background type=\"solid\" color=\"#ffffffff\" style=\"plain\"/>\n<layer>\n";
        for (const Stroke &stroke : strokes) {
            xml += "<stroke tool=\"pen\" color=\"" + stroke.colour.name(QColor::HexRgb).toLatin1() + "ff\" width=\""
                   + QByteArray::number(stroke.width, 'f', 2) + "\">";
            for (const QPointF &point : stroke.points)
                xml += QByteArray::number(point.x(), 'f', 2) + ' ' + QByteArray::number(point.y(), 'f', 2) + ' ';
            xml.chop(1);
            xml += "</stroke>\n";
        }
        xml += "</layer>\n</page>\n";
    }
    xml += "</xournal>\n";
    QFile file(path);
    const QByteArray packed = MvArchive::gzip(xml);
    return !packed.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(packed) == packed.size();
}

// How many pixels of the mark's colour the screen shows.
int markPixelsOnScreen()
{
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < shot.height(); y += 2) {
        const auto *line = reinterpret_cast<const QRgb *>(shot.constScanLine(y));
        for (int x = 0; x < shot.width(); x += 2) {
            const QRgb pixel = line[x];
            if (qAbs(qRed(pixel) - MarkColour.red()) < 8 && qAbs(qGreen(pixel) - MarkColour.green()) < 8
                && qAbs(qBlue(pixel) - MarkColour.blue()) < 8)
                ++count;
        }
    }
    return count * 4;
}

struct Opened
{
    double ms = -1;
    double peakMb = -1;
    QString error;
};

// Starts `program` with `file` in a fresh home and settings folder and waits for the mark.
Opened openOnce(const QString &program, const QStringList &arguments, bool mirvale)
{
    Opened opened;
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("config"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("TMPDIR"), dir.filePath(QStringLiteral("tmp")));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    QDir().mkpath(dir.filePath(QStringLiteral("home")));
    QDir().mkpath(dir.filePath(QStringLiteral("tmp")));
    QStringList args = arguments;
    if (mirvale) {
        environment.insert(QStringLiteral("MIRVALE_HOME"), dir.filePath(QStringLiteral("mirvale")));
        // The first-run questions answered, the update check off, as on a set-up board.
        QSettings seeded(QDir(config).filePath(QStringLiteral("Mirvale/Mirvale.conf")), QSettings::IniFormat);
        seeded.setValue(QStringLiteral("EULAUpdatedDate"), QStringLiteral("20221214"));
        seeded.setValue(QStringLiteral("agreePrivacyPolicy"), 1);
        seeded.sync();
        const QString env = dir.filePath(QStringLiteral("bench.env"));
        QFile file(env);
        if (file.open(QIODevice::WriteOnly))
            file.write("<environment><option key=\"appupdate.server\">false</option></environment>");
        args = QStringList{QStringLiteral("--env"), env} + args;
    }
    if (markPixelsOnScreen() >= MarkPixels) {
        opened.error = QStringLiteral("the mark is on screen before the start");
        return opened;
    }

    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(dir.filePath(QStringLiteral("stderr.txt")));
    QElapsedTimer clock;
    clock.start();
    process.start(program, args);
    if (!process.waitForStarted(10000)) {
        opened.error = QStringLiteral("%1 did not start").arg(program);
        return opened;
    }
    while (clock.elapsed() < TimeoutMs && process.state() == QProcess::Running) {
        if (markPixelsOnScreen() >= MarkPixels) {
            opened.ms = clock.nsecsElapsed() / 1e6;
            break;
        }
        QThread::msleep(10);
    }
    opened.peakMb = BenchPeakMemory::peakBytesOf(process.processId()) / (1024.0 * 1024.0);
    if (opened.ms < 0) {
        QFile log(dir.filePath(QStringLiteral("stderr.txt")));
        log.open(QIODevice::ReadOnly);
        opened.error = QStringLiteral("%1: no mark on screen (%2)")
                           .arg(program, QString::fromLocal8Bit(log.readAll().right(400)));
    }
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    return opened;
}

struct Program
{
    std::string name;
    QString executable;
    bool mirvale;
    QString fullFile;
    QString oneFile;
};

std::map<std::string, std::vector<double>> g_ms;       // by "<program> full|one"
std::map<std::string, std::vector<double>> g_costMs;   // by program: full less one, run by run
std::map<std::string, std::vector<double>> g_peakMb;   // by program, full file

// Each iteration opens both files, one after the other, the first of them taking turns: a
// shared machine's load drifts over the minutes of the runs, and so weighs on both files of a
// run alike, whose difference is that run's cost of the document.
void BM_Open(benchmark::State &state, const Program *program)
{
    int run = 0;
    for (auto _ : state) {
        const bool fullFirst = run++ % 2 == 1;
        double ms[2] = {-1, -1}; // the mark alone, the full file
        for (const bool full : {fullFirst, !fullFirst}) {
            const Opened opened = openOnce(program->executable, {full ? program->fullFile : program->oneFile},
                                           program->mirvale);
            if (opened.ms < 0) {
                state.SkipWithError(opened.error.toStdString().c_str());
                return;
            }
            ms[full ? 1 : 0] = opened.ms;
            if (full) {
                g_peakMb[program->name].push_back(opened.peakMb);
                state.counters["peak_mb"] = opened.peakMb;
            }
        }
        g_ms[program->name + " one"].push_back(ms[0]);
        g_ms[program->name + " full"].push_back(ms[1]);
        g_costMs[program->name].push_back(ms[1] - ms[0]);
        state.SetIterationTime(ms[1] / 1000.0);
        state.counters["cost_ms"] = ms[1] - ms[0];
    }
}

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void printGoal(bool peerPresent)
{
    const auto cost = [](const std::string &name) {
        return g_costMs[name].empty() ? -1.0 : median(g_costMs[name]);
    };
    std::printf("\n");
    for (const char *name : {"Mirvale", "Xournal++"}) {
        if (g_ms[std::string(name) + " full"].empty())
            continue;
        std::printf("%s: full file %.0f ms, mark alone %.0f ms, cost of the document %.0f ms (run by run); "
                    "peak memory with the full file %.0f MB (medians)\n",
                    name, median(g_ms[std::string(name) + " full"]), median(g_ms[std::string(name) + " one"]),
                    cost(name), median(g_peakMb[name]));
    }
    if (!peerPresent) {
        std::printf("[SKIP] xournalpp is not installed: no ratio\n");
        return;
    }
    const double theirs = cost("Xournal++");
    if (g_costMs["Mirvale"].empty() || theirs <= 0) {
        std::printf("ratio Mirvale / Xournal++: not measured\n");
        return;
    }
    // A full file that shows its first page no later than the mark alone costs nothing
    // measurable: the difference is noise, counted as 0.
    const double ours = std::max(0.0, cost("Mirvale"));
    std::printf("ratio Mirvale / Xournal++ (document cost): %.2fx (goal at most %.1fx: %s)\n", ours / theirs,
                Goal, ours / theirs <= Goal ? "met" : "NOT met");
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::printf("[SKIP] no X display: run under xvfb-run -a -s \"-screen 0 1920x1080x24\"\n");
        return 0;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QTemporaryDir home;
    qputenv("MIRVALE_HOME", home.path().toUtf8());
    QGuiApplication application(argc, argv);
    QQmlEngine engine;
    QString error;
    const std::unique_ptr<MvModule> registry = BenchRegistry::make(&engine, {{"TypePolyline", "MVLPolylineModel"}}, &error);
    if (!registry) {
        std::fprintf(stderr, "registry: %s\n", qPrintable(error));
        return 1;
    }

    const std::vector<Page> full = makePages(true);
    const std::vector<Page> one = makePages(false);
    // MIRVALE_OPENPEER_PROGRAM=path opens the documents in another build of the program, to
    // compare two builds under the same conditions.
    const QString program = qEnvironmentVariable("MIRVALE_OPENPEER_PROGRAM", QStringLiteral(MIRVALE_PROGRAM));
    Program ours{"Mirvale", program, true, home.filePath(QStringLiteral("strokes.mirvale")),
                 home.filePath(QStringLiteral("mark.mirvale"))};
    Program peer{"Xournal++", QStandardPaths::findExecutable(QStringLiteral("xournalpp")), false,
                 home.filePath(QStringLiteral("strokes.xopp")), home.filePath(QStringLiteral("mark.xopp"))};
    if (!writeMirvale(registry.get(), full, ours.fullFile) || !writeMirvale(registry.get(), one, ours.oneFile)
        || !writeXopp(full, peer.fullFile) || !writeXopp(one, peer.oneFile)) {
        std::fprintf(stderr, "[FAIL] could not write the documents\n");
        return 1;
    }
    std::printf(".mirvale %.1f MB, .xopp %.1f MB, %d strokes on %d pages\n", QFileInfo(ours.fullFile).size() / 1048576.0,
                QFileInfo(peer.fullFile).size() / 1048576.0, Pages * StrokesPerPage, Pages);
    // Diagnostics (MIRVALE_OPENPEER_FILES=folder): the four documents are copied there, to open
    // them by hand under a profiler.
    if (const QString kept = qEnvironmentVariable("MIRVALE_OPENPEER_FILES"); !kept.isEmpty()) {
        QDir().mkpath(kept);
        for (const QString &file : {ours.fullFile, ours.oneFile, peer.fullFile, peer.oneFile}) {
            const QString copy = QDir(kept).filePath(QFileInfo(file).fileName());
            QFile::remove(copy);
            QFile::copy(file, copy);
        }
    }

    if (!QFileInfo(ours.executable).isExecutable()) {
        std::printf("[SKIP] the program is not built: %s\n", qPrintable(ours.executable));
        return 0;
    }
    const bool peerPresent = !peer.executable.isEmpty();
    std::vector<const Program *> programs{&ours};
    if (peerPresent)
        programs.push_back(&peer);
    for (const Program *program : programs) {
        const std::string name = "Open/" + program->name + "/full-and-mark-alone";
        benchmark::RegisterBenchmark(name.c_str(), BM_Open, program)
            ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(Runs);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printGoal(peerPresent);
    return 0;
}
