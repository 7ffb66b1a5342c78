// The host's room snapshot of a lesson of 30 pages x 300 items (pen strokes, shapes and texts):
//  - full: a snapshot object with an empty cache writes the whole board;
//  - one edit: one item moved, then the next snapshot, which encodes only its page again.
// For each, the best of its repetitions of: the main thread's CPU time (revisions compared,
// items cloned, cache taken over, clones freed), the wall time until the file is written, and
// the gzip file's size. The goal: the main-thread time after one edit at most 1/30 of a full
// snapshot's.
//
//   bench_room_snapshot [--benchmark_filter=...]     (build with -DMIRVALE_BUILD_BENCH=ON)

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <time.h> // for the main thread's CPU clock

#include <cmath>
#include <cstdio>
#include <memory>

#include "BenchRegistry.h"
#include "MvCloudManager.h"
#include "MvCloudSnapshot.h"
#include "MvItemModelList.h"
#include "MvModule.h"
#include "MvPageModel.h"
#include "MvSceneModel.h"
#include "XCommandStack.h"
#include "XS.h"

Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)

namespace {

constexpr int Pages = 30;
constexpr int ItemsPerPage = 300;
constexpr int PointsPerStroke = 120;
constexpr double GoalRatio = 1.0 / 30;

QQmlEngine *engine = nullptr;

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

QPolygonF wave(int serial)
{
    QPolygonF points;
    points.reserve(PointsPerStroke);
    for (int i = 0; i < PointsPerStroke; ++i)
        points.append(QPointF(i * 0.731 + (i % 5) * 0.137, 10 + std::sin(i * 0.11 + serial) * 9.413));
    return points;
}

// Two strokes in three, then shapes and texts; every item at a place of its own.
QVariantMap itemProps(int serial, MvModuleItem::Type *type)
{
    const QVariantMap box{{"x", 40.0 + (serial % 20) * 90.3}, {"y", 30.0 + (serial / 20) * 60.7},
                          {"width", 80.0}, {"height", 40.0}, {"z", double(serial)},
                          {"objectName", XS::makeUuid()}};
    QVariantMap props = box;
    switch (serial % 6) {
    case 0:
    case 1:
    case 2:
    case 3:
        *type = MvModuleItem::TypePolyline;
        props.insert("polygonData", QVariant::fromValue(wave(serial)));
        props.insert("lineWidth", 2.0 + serial % 4);
        props.insert("lineColor", QColor(20 * (serial % 10), 40, 200));
        break;
    case 4:
        *type = MvModuleItem::TypeRect;
        props.insert("fillColor", QColor(250, 200, 0, 128));
        break;
    default:
        *type = MvModuleItem::TypeText;
        props.insert("text", QStringLiteral("Step %1: add the two fractions").arg(serial));
        break;
    }
    return props;
}

struct Fixture
{
    Fixture()
    {
        qputenv("MIRVALE_HOME", home.path().toUtf8());
        QString error;
        module = BenchRegistry::make(engine,
                                     {{"TypePolyline", "MVLPolylineModel"}, {"TypeRect", "MVLRectModel"},
                                      {"TypeText", "MVLTextModel"}},
                                     &error);
        if (!module)
            qFatal("registry: %s", qPrintable(error));
        scene.setViewport(QSizeF(1920, 1080));
        scene.setCommandStack(&stack);
        scene.setModule(module.get());
        for (int p = 0; p < Pages; ++p) {
            MvPageModel *page = scene.insertPage(p);
            page->setObjectName(QStringLiteral("page-%1").arg(p));
            for (int i = 0; i < ItemsPerPage; ++i) {
                MvModuleItem::Type type = MvModuleItem::TypeNone;
                const QVariantMap props = itemProps(i, &type);
                page->items()->append(module->createItemModel(type, nullptr, props));
            }
        }
        manager = std::make_unique<MvCloudManager>();
    }

    QTemporaryDir home;
    std::unique_ptr<MvModule> module;
    XCommandStack stack;
    MvSceneModel scene;
    std::unique_ptr<MvCloudManager> manager;
    qint64 gzipBytes = 0;
};

Fixture *fixture = nullptr;

struct Times
{
    double main = 0;
    double update = 0;
    double wall = 0;
};
Times bestFull, bestEdit;

void keepBest(Times &best, const Times &run)
{
    if (best.main == 0 || run.main < best.main) {
        best.main = run.main;
        best.update = run.update;
    }
    if (best.wall == 0 || run.wall < best.wall)
        best.wall = run.wall;
}

// One snapshot asked for now, until its file is written and the clones are freed; false when
// no file came.
bool snapshotOnce(MvCloudSnapshot &snapshot, Times *times)
{
    QEventLoop loop;
    bool written = false;
    const auto done = QObject::connect(&snapshot, &MvCloudSnapshot::updated, &loop, [&](const QUrl &url) {
        written = true;
        fixture->gzipBytes = QFileInfo(url.toLocalFile()).size();
        loop.quit();
    });
    const auto failed = QObject::connect(&snapshot, &MvCloudSnapshot::updateFailed, &loop, &QEventLoop::quit);
    // What the edit itself left for the event loop (content and bounding rectangles) is not
    // the snapshot's.
    QCoreApplication::processEvents();
    QElapsedTimer wall;
    wall.start();
    const double cpu = threadCpuMs();
    snapshot.update();
    times->update = threadCpuMs() - cpu;
    loop.exec();
    // The clones go with the job that handed them over.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    times->main = threadCpuMs() - cpu;
    times->wall = double(wall.nsecsElapsed()) / 1e6;
    QObject::disconnect(done);
    QObject::disconnect(failed);
    return written;
}

MvCloudSnapshot *makeSnapshot(QObject *parent)
{
    auto *snapshot = new MvCloudSnapshot(parent);
    snapshot->setManager(fixture->manager.get());
    snapshot->setScene(&fixture->scene);
    return snapshot;
}

void BM_FullSnapshot(benchmark::State &state)
{
    for (auto _ : state) {
        QObject owner;
        MvCloudSnapshot *snapshot = makeSnapshot(&owner);
        Times run;
        if (!snapshotOnce(*snapshot, &run)) {
            state.SkipWithError("snapshot failed");
            break;
        }
        keepBest(bestFull, run);
        state.SetIterationTime(run.main / 1e3);
    }
    state.counters["gzip_bytes"] = double(fixture->gzipBytes);
}

void BM_SnapshotAfterOneEdit(benchmark::State &state)
{
    // One host snapshot across the repetitions, as in a room: its full first file and the
    // clean-up after it are behind it when the edits are measured.
    static QObject owner;
    static MvCloudSnapshot *snapshot = nullptr;
    if (!snapshot) {
        snapshot = makeSnapshot(&owner);
        Times first;
        if (!snapshotOnce(*snapshot, &first)) {
            state.SkipWithError("snapshot failed");
            return;
        }
    }
    MvItemModel *item = fixture->scene.page(Pages / 2)->items()->at(ItemsPerPage / 2);
    for (auto _ : state) {
        // A place it never had: every repetition's edit is a change.
        item->setX(item->x() + 1);
        Times run;
        if (!snapshotOnce(*snapshot, &run)) {
            state.SkipWithError("snapshot failed");
            break;
        }
        keepBest(bestEdit, run);
        state.SetIterationTime(run.main / 1e3);
    }
    state.counters["gzip_bytes"] = double(fixture->gzipBytes);
}

BENCHMARK(BM_FullSnapshot)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3);
BENCHMARK(BM_SnapshotAfterOneEdit)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QQmlEngine qmlEngine;
    engine = &qmlEngine;
    Fixture made;
    fixture = &made;
    std::printf("board: %d pages x %d items\n", Pages, ItemsPerPage);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("full snapshot: main thread %.2f ms (update %.2f ms), until written %.1f ms (worker about %.1f ms)\n",
                bestFull.main, bestFull.update, bestFull.wall, bestFull.wall - bestFull.main);
    std::printf("after one edit: main thread %.3f ms (update %.3f ms), until written %.1f ms (worker about %.1f ms)\n",
                bestEdit.main, bestEdit.update, bestEdit.wall, bestEdit.wall - bestEdit.main);
    std::printf("gzip file: %lld bytes\n", static_cast<long long>(fixture->gzipBytes));
    if (bestFull.main > 0 && bestEdit.main > 0) {
        const double ratio = bestEdit.main / bestFull.main;
        std::printf("main thread after one edit / full = %.4f (goal: at most %.4f) %s\n", ratio, GoalRatio,
                    ratio <= GoalRatio ? "met" : "MISSED");
        // The share of the snapshot's own comparison and cloning, without the event loop's and
        // the allocator's work while the worker writes.
        std::printf("update after one edit / full = %.4f\n", bestEdit.update / bestFull.update);
    }
    return 0;
}
