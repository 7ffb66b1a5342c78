// One page of 2,000 pen strokes of 200 points each, with the pen widths and colours of a real
// lesson, sent to a room and saved as an own-format document. Measured in one run, each as the
// best wall-clock time of its repetitions:
//  - encode: the page and every item as element JSON, serialised as compact bytes, against the
//    own-format writer saving the scene into a folder (start() to the end of its job);
//  - decode: the bytes parsed, every element decoded and its item made through the registry,
//    against the own-format reader reading that folder into a scene.
// Prints the bytes of both forms and the goal: each side within 1.2x of its counterpart.
//
//   bench_room_codec [--benchmark_filter=...]     (build with -DMIRVALE_BUILD_BENCH=ON, Release)

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "BenchRegistry.h"
#include "MvElementJson.h"
#include "MvItemModelList.h"
#include "MvModule.h"
#include "MvMvlReader.h"
#include "MvMvlWriter.h"
#include "MvPageModel.h"
#include "MvPolylineModel.h"
#include "MvSceneModel.h"
#include "XCommandStack.h"
#include "XS.h"

// Times a room message and a saved document made from the same page, in both directions, and
// compares the fastest runs. main builds one Fixture that the four benchmarks share through a
// global pointer, and each leaves its best time in `best` for printRatio. Encoding leaves its
// bytes in the fixture for decoding, and writing leaves the folder that reading opens. Reading
// therefore needs the write benchmark to have run first, while decoding can make its own bytes.
Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)

namespace {

constexpr int Strokes = 2000;
constexpr int PointsPerStroke = 200;
constexpr double GoalRatio = 1.2;

// main sets this before it constructs the Fixture, whose constructor makes the registry with it.
QQmlEngine *engine = nullptr;

// A wavy stroke as a pen leaves it: fractional coordinates, a width and colour of the palette.
MvPolylineModel *stroke(int serial)
{
    static const double widths[] = {2, 3.5, 4, 6, 8, 12};
    static const QColor colours[] = {QColor(20, 20, 20), QColor(230, 40, 40), QColor(30, 90, 220),
                                     QColor(20, 160, 70), QColor(250, 200, 0, 128)};
    auto *line = new MvPolylineModel;
    line->setType(MvModuleItem::TypePolyline);
    line->setObjectName(XS::makeUuid());
    QPolygonF points;
    points.reserve(PointsPerStroke);
    // Lays the strokes out 40 to a row. Serial 41 is column 1 of row 1: left = 40 + 45.3 = 85.3,
    // top = 30 + 20.7 = 50.7. Integer division gives the row.
    const double left = 40 + (serial % 40) * 45.3;
    const double top = 30 + (serial / 40) * 20.7;
    // The i % 5 term makes the spacing uneven: x grows by 0.868 four times, then by 0.183 when the
    // remainder falls back to 0, so it never runs backwards.
    for (int i = 0; i < PointsPerStroke; ++i)
        points.append(QPointF(left + i * 0.731 + (i % 5) * 0.137, top + std::sin(i * 0.11 + serial) * 9.413));
    // Five colours and six widths share no factor, so a pair comes back only after 30 strokes.
    line->setLineColor(colours[serial % 5]);
    line->setLineWidth(widths[serial % 6]);
    line->setIsFreehand(true);
    line->fitToPoints(points, QPointF(0, 0));
    line->setZ(serial);
    return line;
}

struct Fixture
{
    Fixture()
    {
        QString error;
        module = BenchRegistry::make(engine, {{"TypePolyline", "MVLPolylineModel"}}, &error);
        if (!module)
            qFatal("registry: %s", qPrintable(error));
        scene.setViewport(QSizeF(1920, 1080));
        scene.setCommandStack(&stack);
        scene.setModule(module.get());
        page = scene.insertPage();
        page->setObjectName(QStringLiteral("page-1"));
        page->setBackgroundColor(Qt::white);
        for (int i = 0; i < Strokes; ++i)
            page->items()->append(stroke(i));
        // The slash at the end is needed: BM_WriteDocument appends main.xml to this string
        // directly.
        documentFolder = folder.path() + QStringLiteral("/doc/");
    }

    // Declared before the stack and the scene because members are destroyed in reverse order: the
    // scene, which was given pointers to both, goes first.
    std::unique_ptr<MvModule> module;
    XCommandStack stack;
    MvSceneModel scene;
    MvPageModel *page = nullptr;
    QTemporaryDir folder;
    QString documentFolder;
    // What encoding sent, for decoding.
    QByteArray roomBytes;
    qint64 documentBytes = 0;
};

Fixture *fixture = nullptr;

struct Best
{
    // Milliseconds; 0 means not measured yet.
    double encode = 0, write = 0, decode = 0, read = 0;
} best;

// Reads the timer on entry, so it must be called right after the timed work. With 0 in the slot,
// runs of 12, 13 and 11 ms leave 12, 12 and then 11.
void keepBest(double &slot, const QElapsedTimer &timer)
{
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (slot == 0 || ms < slot)
        slot = ms;
}

QByteArray encodePage()
{
    QJsonArray elements;
    for (MvItemModel *item : fixture->page->items()->model())
        elements.append(elementToJson(item));
    QJsonObject message;
    message.insert(QStringLiteral("page"), pageToJson(fixture->page));
    message.insert(QStringLiteral("elements"), elements);
    return XS::toByteArray(message);
}

void BM_EncodeRoom(benchmark::State &state)
{
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        fixture->roomBytes = encodePage();
        keepBest(best.encode, timer);
    }
    state.counters["bytes"] = double(fixture->roomBytes.size());
}

void BM_WriteDocument(benchmark::State &state)
{
    for (auto _ : state) {
        MvMvlWriter writer;
        QEventLoop loop;
        bool completed = false;
        QObject::connect(&writer, &MvDocumentWriter::completed, &loop, [&] { completed = true; });
        // Only stopped ends the wait; completed just sets the flag and has to come before it for
        // the save to count. stopped must not arrive before exec() is running, because a quit()
        // sent earlier has no effect and the loop would go on waiting.
        QObject::connect(&writer, &MvDocumentWriter::stopped, &loop, &QEventLoop::quit);
        QElapsedTimer timer;
        timer.start();
        writer.start(&fixture->scene, QUrl::fromLocalFile(fixture->documentFolder));
        loop.exec();
        keepBest(best.write, timer);
        if (!completed) {
            state.SkipWithError("save failed");
            break;
        }
    }
    fixture->documentBytes = QFileInfo(fixture->documentFolder + QStringLiteral("main.xml")).size();
    state.counters["bytes"] = double(fixture->documentBytes);
}

void BM_DecodeRoom(benchmark::State &state)
{
    // Needed when a filter leaves out the encode benchmark; done before the loop, so it is not
    // part of the decode time.
    if (fixture->roomBytes.isEmpty())
        fixture->roomBytes = encodePage();
    for (auto _ : state) {
        // Reserved before the timer starts, which keeps the vector's growth out of the
        // measurement.
        std::vector<std::unique_ptr<MvItemModel>> made;
        made.reserve(Strokes);
        QElapsedTimer timer;
        timer.start();
        const QJsonObject message = QJsonDocument::fromJson(fixture->roomBytes).object();
        const QVariantMap pageMap = applyPageJson(message.value(QStringLiteral("page")).toObject());
        std::unique_ptr<MvPageModel> page(fixture->module->createPageModel(nullptr, pageMap));
        for (const QJsonValue &element : message.value(QStringLiteral("elements")).toArray()) {
            const QVariantMap map = applyElementJson(element.toObject());
            const auto type = MvModuleItem::Type(map.value(QStringLiteral("type")).toInt());
            made.emplace_back(fixture->module->createItemModel(type, nullptr, map));
        }
        keepBest(best.decode, timer);
        // Bytes that do not parse give an empty object and so no elements. The size is compared
        // first, so back() is not called on an empty vector.
        if (made.size() != Strokes || !made.back()) {
            state.SkipWithError("decode failed");
            break;
        }
        // Destroying the items and the page here keeps it out of the library's time as well; the
        // timer behind `best` has already been read.
        state.PauseTiming();
        made.clear();
        page.reset();
        state.ResumeTiming();
    }
}

void BM_ReadDocument(benchmark::State &state)
{
    QObject context;
    for (auto _ : state) {
        MvMvlReader reader;
        reader.setModule(fixture->module.get());
        // Stays null unless completed delivers a scene, which is how a failed read is noticed
        // after the loop ends.
        MvSceneModel *scene = nullptr;
        QObject::connect(&reader, &MvMvlReader::completed, [&](MvSceneModel *made) { scene = made; });
        QEventLoop loop;
        QObject::connect(&reader, &MvMvlReader::stopped, &loop, &QEventLoop::quit);
        QElapsedTimer timer;
        timer.start();
        reader.start(QUrl::fromLocalFile(fixture->documentFolder), &context);
        loop.exec();
        keepBest(best.read, timer);
        if (!scene) {
            state.SkipWithError("read failed");
            break;
        }
        state.PauseTiming();
        // The scene handed over by completed is deleted in each round, so scenes do not pile up
        // across repetitions.
        delete scene;
        state.ResumeTiming();
    }
}

// Benchmarks run in the order of these lines, which puts write before read. One iteration with
// five repetitions calls each function five times, and `best` keeps the minimum across those
// calls. Real time is used because the work may wait in an event loop.
BENCHMARK(BM_EncodeRoom)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);
BENCHMARK(BM_WriteDocument)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);
BENCHMARK(BM_DecodeRoom)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);
BENCHMARK(BM_ReadDocument)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);

// Prints nothing if either side was not measured, which also avoids dividing by 0. For example, 55
// ms against 50 ms is 1.10 and met, 65 ms against 50 ms is 1.30 and MISSED.
void printRatio(const char *what, double ms, const char *against, double againstMs)
{
    if (ms <= 0 || againstMs <= 0)
        return;
    const double ratio = ms / againstMs;
    std::printf("%s %.1f ms / %s %.1f ms = %.2f (goal: at most %.1f) %s\n", what, ms, against, againstMs, ratio,
                GoalRatio, ratio <= GoalRatio ? "met" : "MISSED");
}

} // namespace

int main(int argc, char **argv)
{
    // Has to be set before QGuiApplication is constructed, which picks the platform; no display is
    // needed then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QQmlEngine qmlEngine;
    engine = &qmlEngine;
    // Declared after the engine, so the registry and scene are destroyed while the engine still
    // exists.
    Fixture made;
    fixture = &made;
    std::printf("page: %d strokes x %d points\n", Strokes, PointsPerStroke);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("room JSON: %lld bytes, own-format main.xml: %lld bytes\n",
                static_cast<long long>(fixture->roomBytes.size()), static_cast<long long>(fixture->documentBytes));
    printRatio("encode", best.encode, "document write", best.write);
    printRatio("decode", best.decode, "document read", best.read);
    return 0;
}
