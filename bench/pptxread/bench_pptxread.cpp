// Opening a generated 30-slide PowerPoint package through the scene loader (the package read
// in-process, one office suite run for the slide pictures, poppler for the pictures), against
// the office suite converting the same file to PDF plus poppler drawing its pages, in one run.
// Prints the medians and the ratio import / conversion (goal: within 1.5x). Each slide holds a
// title, a bulleted body, four preset shapes, a picture, a table and a freeform. Times are
// wall-clock: the work runs in child processes and on the document queue.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QQmlExtensionPlugin>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "BenchDocumentApp.h"
#include "BenchStallClock.h"
#include "MvSceneLoader.h"
#include "MvSceneModel.h"
#include "PptxFixture.h"

// Builds a slide deck once, then times two ways of turning it into page pictures and compares
// their medians. main sets the globals registry and deckPath before the benchmark functions that
// read them run. Each successful iteration appends its seconds to a list in `seconds`, which main
// reads once the library has finished. A failed iteration appends nothing, and the ratio is
// printed only when both lists hold a time.
Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)

namespace {

namespace P = PptxFixture;

constexpr int Slides = 30;

MvModule *registry = nullptr;
QString deckPath;
std::map<std::string, std::vector<double>> seconds;

// Sorts its own copy, so the caller's list keeps its order. Three values give index 1, the middle
// one; four give index 2, the upper of the middle pair. An empty list gives 0, which main takes as
// no result.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A triangle on a 100 x 100 path grid that is stretched over the 120 x 120 box, so the apex at
// (50, 0) lands at x = 560 + 60 = 620, y = 380.
QByteArray freeform(int id)
{
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + QByteArray::number(id) + "\" name=\"Freeform\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>"
           "<p:spPr>" + P::xfrm(QRectF(560, 380, 120, 120))
           + "<a:custGeom><a:avLst/><a:gdLst/><a:ahLst/><a:cxnLst/><a:rect l=\"0\" t=\"0\" r=\"r\" b=\"b\"/><a:pathLst>"
             "<a:path w=\"100\" h=\"100\"><a:moveTo><a:pt x=\"50\" y=\"0\"/></a:moveTo><a:lnTo><a:pt x=\"100\" y=\"100\"/>"
             "</a:lnTo><a:lnTo><a:pt x=\"0\" y=\"100\"/></a:lnTo><a:close/></a:path></a:pathLst></a:custGeom>"
             "<a:solidFill><a:srgbClr val=\"00A000\"/></a:solidFill></p:spPr></p:sp>";
}

P::Package makeDeck()
{
    P::Package package;
    package.media = {{QStringLiteral("ppt/media/image1.png"), P::png(QSize(320, 200), Qt::red, Qt::blue)}};
    const QByteArray fill = "<a:solidFill><a:srgbClr val=\"4F81BD\"/></a:solidFill>";
    for (int i = 0; i < Slides; ++i) {
        QByteArray shapes = P::placeholder(2, "title", {}, P::textBody(P::paragraph("Slide " + QByteArray::number(i + 1))));
        shapes += P::placeholder(3, {}, "1",
                                 P::textBody(P::paragraph("First point") + P::paragraph("Second point")
                                             + P::paragraph("Third point")));
        // Shape ids must be unique within a slide: after title 2 and body 3 come presets 4 to 7,
        // picture 8, table 9 and freeform 10.
        int id = 4;
        for (const char *preset : {"rect", "ellipse", "hexagon", "roundRect"}) {
            // Uses id before the next line raises it: the first preset has id 4 and x = 40, the
            // last id 7 and x = 430, ending at 540, left of the freeform at 560.
            const QRectF box(40 + (id - 4) * 130, 380, 110, 80);
            shapes += P::shape(id++, preset, box, fill, P::textBody(P::paragraph("Shape")));
        }
        // The relationship id has to match the one appended with the slide below, which leads to
        // the single image part that the slides share.
        shapes += P::picture(id++, "rIdImage", QRectF(40, 470, 96, 60));
        shapes += P::table(id++, QRectF(200, 470, 300, 60), 2, 4);
        shapes += freeform(id++);
        package.slides.append({shapes, {}, false, P::relationship("rIdImage", "image", "../media/image1.png")});
    }
    return package;
}

// Blocks for up to ten minutes without an event loop. A program that is not found, crashes, runs
// out of time or returns a non-zero code gives false; the tool's error output goes to this
// program's own.
bool runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStandardPaths::findExecutable(program), arguments);
    return process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void BM_Import(benchmark::State &state)
{
    for (auto _ : state) {
        MvSceneLoader loader;
        loader.setModule(registry);
        const auto open = BenchStallClock::run(&loader, &MvSceneLoader::loadStopped,
                                               [&] { loader.load(QUrl::fromLocalFile(deckPath)); });
        if (!loader.scene() || loader.scene()->pageCount() != Slides) {
            state.SkipWithError("import failed");
            return;
        }
        seconds["import"].push_back(open.first);
        state.SetIterationTime(open.first);
    }
}

// What converting the file to page pictures takes without reading it: a fresh profile, as the
// import uses, then every page at the import's resolution.
void BM_Conversion(benchmark::State &state)
{
    for (auto _ : state) {
        // Created before the clock starts and removed after it is read, so neither counts.
        QTemporaryDir job;
        QElapsedTimer clock;
        clock.start();
        // The order matters: pdftoppm reads deck.pdf, which soffice names after deck.pptx, so &&
        // skips the drawing when the conversion failed.
        const bool ok =
            runTool(QStringLiteral("soffice"),
                    {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                     QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(job.filePath(QStringLiteral("profile"))).toString(),
                     QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"), job.path(), deckPath})
            && runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("144"),
                                                    job.filePath(QStringLiteral("deck.pdf")), job.filePath(QStringLiteral("page"))});
        const double elapsed = clock.nsecsElapsed() / 1e9;
        if (!ok) {
            state.SkipWithError("conversion failed");
            return;
        }
        seconds["conversion"].push_back(elapsed);
        state.SetIterationTime(elapsed);
    }
}

} // namespace

int main(int argc, char **argv)
{
    const BenchDocumentApp process(argc, argv,
                                   {{"TypeRect", "MVLRectModel"}, {"TypeOval", "MVLOvalModel"},
                                    {"TypePolygon", "MVLPolygonModel"}, {"TypeText", "MVLTextModel"},
                                    {"TypeImage", "MVLImageModel"}});
    registry = process.registry();
    if (!registry)
        return 1;
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()) {
        // Exit code 0 makes a machine without the tools count as skipped, not failed.
        std::printf("[SKIP] soffice or pdftoppm is not installed\n");
        return 0;
    }
    deckPath = process.homeFilePath(QStringLiteral("deck.pptx"));
    if (!P::write(deckPath, makeDeck()))
        return 1;
    // With manual time the library reports the values given to SetIterationTime. Three iterations
    // leave three entries in a list if all succeed.
    benchmark::RegisterBenchmark("Pptx/import", BM_Import)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("Pptx/conversion", BM_Conversion)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Looking up a list that a command-line filter left out creates it empty, so its median is 0
    // and the ratio below is skipped.
    const double import = median(seconds["import"]);
    const double conversion = median(seconds["conversion"]);
    std::printf("\n%d-slide package: import %.0f ms, soffice to PDF + pdftoppm %.0f ms (medians)\n", Slides,
                import * 1e3, conversion * 1e3);
    if (import > 0 && conversion > 0)
        std::printf("ratio import / conversion: %.2fx (goal within 1.5x)\n", import / conversion);
    return 0;
}
