// Opening an own-format document folder with 20,000 media files whose 5,000 image references
// differ from their files only in letter case (as documents written on systems that ignore case
// have them), against the same document whose references match exactly. Both are made at start
// in a temporary folder; the whole read is measured, the models built on the main thread
// included.
// Prints the goal after the runs: the case-only document reads in about the time of the
// exact one, within 1.5x.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

#include "BenchOwnFormatRead.h"
#include "BenchRegistry.h"
#include "MvModule.h"
#include "MvMvlFormat.h"

Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)

namespace {

constexpr int MediaFiles = 20000;
constexpr int References = 5000;
constexpr int ReferencesPerPage = 250;

QString fileName(int serial)
{
    return QStringLiteral("img%1.png").arg(serial, 5, 10, QLatin1Char('0'));
}

// A document folder holding every media file and main.xml; with caseOnly its references spell
// the files' names in upper case.
void makeDocument(const QString &folder, bool caseOnly)
{
    QDir().mkpath(folder + QStringLiteral("/images"));
    for (int i = 0; i < MediaFiles; ++i) {
        QFile file(folder + QStringLiteral("/images/") + fileName(i));
        if (!file.open(QIODevice::WriteOnly) || file.write("png") != 3)
            qFatal("can not write a media file");
    }
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<mvl xmlns=\"";
    xml += QByteArray(MvMvlFormat::Namespace.data(), MvMvlFormat::Namespace.size());
    xml += "\" version=\"1.3\">\n";
    for (int i = 0; i < References; ++i) {
        if (i % ReferencesPerPage == 0)
            xml += (i ? "</page>\n" : "") + QByteArray("<page id=\"p") + QByteArray::number(i) + "\">\n";
        // Every fourth file, so the references are spread over the folder.
        const QString name = fileName(i * (MediaFiles / References));
        const QByteArray reference = (caseOnly ? QStringLiteral("IMAGES/") + name.toUpper()
                                               : QStringLiteral("images/") + name).toUtf8();
        xml += "<image id=\"i" + QByteArray::number(i) + "\" src=\"" + reference
               + "\" x=\"10\" y=\"10\" width=\"40\" height=\"30\"/>\n";
    }
    xml += "</page>\n</mvl>\n";
    QFile main(folder + QStringLiteral("/main.xml"));
    if (!main.open(QIODevice::WriteOnly) || main.write(xml) != xml.size())
        qFatal("can not write main.xml");
}

struct Fixture
{
    QTemporaryDir root;
    QString exactFolder;
    QString caseOnlyFolder;
    QQmlEngine engine;
    std::unique_ptr<MvModule> module;

    Fixture()
    {
        exactFolder = root.filePath(QStringLiteral("exact"));
        caseOnlyFolder = root.filePath(QStringLiteral("caseonly"));
        makeDocument(exactFolder, false);
        makeDocument(caseOnlyFolder, true);
        QString error;
        module = BenchRegistry::make(&engine, {{"TypeImage", "MVLImageModel"}}, &error);
        if (!module)
            qFatal("registry: %s", qPrintable(error));
    }
};

Fixture *fixture = nullptr;
double bestExactMs = 0;
double bestCaseOnlyMs = 0;

void readFolder(benchmark::State &state, const QString &folder, double &best)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto read = std::make_unique<BenchOwnFormatRead>(fixture->module.get(), folder);
        state.ResumeTiming();

        BenchOwnFormatRead::keepBest(best, read->run());
        if (!read->succeeded()) {
            state.SkipWithError("read failed");
            break;
        }

        state.PauseTiming();
        // Every reference found its file: a warning means a lookup missed.
        if (!read->warnings().isEmpty())
            state.SkipWithError("a reference was not found");
        read.reset();
        state.ResumeTiming();
    }
}

void BM_ReadExactCase(benchmark::State &state)
{
    readFolder(state, fixture->exactFolder, bestExactMs);
}

void BM_ReadCaseOnly(benchmark::State &state)
{
    readFolder(state, fixture->caseOnlyFolder, bestCaseOnlyMs);
}

} // namespace

BENCHMARK(BM_ReadExactCase)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ReadCaseOnly)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Fixture data;
    fixture = &data;
    std::printf("%d media files, %d image references\n", MediaFiles, References);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double ratio = bestExactMs > 0 ? bestCaseOnlyMs / bestExactMs : 0;
    std::printf("exact-case read %.0f ms, case-only read %.0f ms\n", bestExactMs, bestCaseOnlyMs);
    std::printf("case-only / exact-case read time: %.2f (goal: about 1, within 1.5)\n", ratio);
    return 0;
}
