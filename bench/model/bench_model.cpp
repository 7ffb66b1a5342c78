// Costs of the document model on large pages: stacking order, hit tests by point and by lasso,
// and a drag of many items recorded in one transaction. Prints the ratios the model is held to
// after the runs:
//  - findByPoint grows no worse than n log n: 5,000 items within 13x of 500;
//  - a drag's recorded command stays O(items): 60 frames cost at most 1.5x the memory of one
//    frame (keyed steps merge). Memory is measured in fresh child processes of this program
//    (`--drag-memory=<frames>`), so no earlier run's allocations or pooled steps blur it.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>

#include <malloc.h> // for mallinfo2

#include <cstdio>
#include <memory>

#include "KelboPolygon.h"
#include "MvItemModel.h"
#include "MvPageModel.h"
#include "MvSceneModel.h"
#include "XCommandStack.h"
#include "XTransaction.h"

namespace {

// A scene with a 1920 x 1080 viewport and one page of `count` items scattered over 4000 x 3000
// units, with distinct z values in shuffled order. Strokes are long thin items at any angle.
struct BenchPage
{
    enum Shape { Boxes, Strokes };

    explicit BenchPage(int count, Shape shape = Boxes)
    {
        scene.setViewport(QSizeF(1920, 1080));
        scene.setCommandStack(&stack);
        page = new MvPageModel;
        scene.pages()->append(page);
        QRandomGenerator random(42);
        QList<MvItemModel *> items;
        for (int i = 0; i < count; ++i) {
            auto *item = new MvItemModel;
            item->setPosition(random.bounded(4000.0), random.bounded(3000.0));
            if (shape == Strokes) {
                item->setSize(200, 4);
                item->setRotation(random.bounded(180.0));
            } else {
                item->setSize(40 + random.bounded(80.0), 40 + random.bounded(80.0));
            }
            item->setZ(i);
            items.append(item);
        }
        // Shuffled, so list order and stacking order differ as they do after edits.
        for (qsizetype i = items.size() - 1; i > 0; --i)
            items.swapItemsAt(i, random.bounded(int(i + 1)));
        page->items()->append(items);
        QCoreApplication::processEvents();
    }

    XCommandStack stack;
    MvSceneModel scene;
    MvPageModel *page;
};

QList<QPointF> queryPoints(int count)
{
    QRandomGenerator random(7);
    QList<QPointF> points;
    for (int i = 0; i < count; ++i)
        points.append(QPointF(random.bounded(4100.0), random.bounded(3100.0)));
    return points;
}

void BM_SortByZOrder(benchmark::State &state)
{
    BenchPage bench(int(state.range(0)));
    const QList<MvItemModel *> items = bench.page->items()->model();
    for (auto _ : state)
        benchmark::DoNotOptimize(sortByZOrder(items, true));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// All z level: every neighbour is a tie, decided by list order.
void BM_SortByZOrderLevel(benchmark::State &state)
{
    BenchPage bench(int(state.range(0)));
    const QList<MvItemModel *> items = bench.page->items()->model();
    for (MvItemModel *item : items)
        item->setZ(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(sortByZOrder(items, true));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Presses and hovers over a page whose stacking order did not change in between.
void BM_FindByPoint(benchmark::State &state)
{
    BenchPage bench(int(state.range(0)));
    const QList<QPointF> points = queryPoints(256);
    qsizetype next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench.page->findByPoint(points.at(next)));
        next = (next + 1) % points.size();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Each press after a restack: the stacking order is sorted again first.
void BM_FindByPointRestacked(benchmark::State &state)
{
    BenchPage bench(int(state.range(0)));
    const QList<QPointF> points = queryPoints(256);
    MvItemModel *moved = bench.page->items()->at(0);
    qsizetype next = 0;
    double z = moved->z();
    for (auto _ : state) {
        z = -z - 1; // alternates bottom and top
        moved->setZ(z);
        benchmark::DoNotOptimize(bench.page->findByPoint(points.at(next)));
        next = (next + 1) % points.size();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A 200-point lasso loop over a quarter of the strokes' area.
void BM_FindByPolygon(benchmark::State &state)
{
    BenchPage bench(int(state.range(0)), BenchPage::Strokes);
    KelboPolygon lasso(KelboPolygon::polygonFromOval(QRectF(1000, 700, 2000, 1500), 200));
    std::size_t found = 0;
    for (auto _ : state) {
        const QList<MvItemModel *> hits = bench.page->findByPolygon(&lasso);
        found = std::size_t(hits.size());
        benchmark::DoNotOptimize(hits);
    }
    state.counters["found"] = double(found);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Moves every item of the page once per frame, as the move handler does during a drag.
void dragFrames(MvPageModel *page, int frames)
{
    const QList<MvItemModel *> items = page->items()->model();
    for (int frame = 1; frame <= frames; ++frame) {
        for (MvItemModel *item : items)
            item->setPosition(item->position() + QPointF(1, 0.5));
    }
}

// A 60-frame drag of 500 items in one transaction, committed; undone outside the timing.
void BM_Drag(benchmark::State &state)
{
    BenchPage bench(int(state.range(0)));
    for (auto _ : state) {
        XTransaction *t = bench.scene.createTransaction(QStringLiteral("Move items"));
        dragFrames(bench.page, 60);
        benchmark::DoNotOptimize(t->commit());
        state.PauseTiming();
        bench.stack.undo();
        bench.stack.clear();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 60);
}

// Heap in use: arena chunks plus large blocks the allocator maps on their own.
long long heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return (long long)info.uordblks + (long long)info.hblkhd;
}

// Heap bytes held by the open transaction after `frames` frames of a 500-item drag.
long long dragMemory(int frames)
{
    BenchPage bench(500);
    // One frame outside any transaction first: Qt frees the signal tables it replaced while the
    // page connected to each item on the item's first emission, which would show as a gain.
    dragFrames(bench.page, 1);
    QCoreApplication::processEvents();
    const long long before = heapInUse();
    XTransaction *t = bench.scene.createTransaction(QStringLiteral("Move items"));
    dragFrames(bench.page, frames);
    const long long after = heapInUse();
    t->abandon();
    return after - before;
}

long long dragMemoryInChild(const QString &program, int frames)
{
    QProcess child;
    child.start(program, {QStringLiteral("--drag-memory=%1").arg(frames)});
    if (!child.waitForFinished(60000) || child.exitCode() != 0)
        return -1;
    return QString::fromUtf8(child.readAllStandardOutput()).trimmed().toLongLong();
}

#define MV_BENCH(fn) BENCHMARK(fn)->Unit(benchmark::kMicrosecond)

MV_BENCH(BM_SortByZOrder)->Arg(500)->Arg(5000);
MV_BENCH(BM_SortByZOrderLevel)->Arg(5000);
MV_BENCH(BM_FindByPoint)->Arg(500)->Arg(5000);
MV_BENCH(BM_FindByPointRestacked)->Arg(500)->Arg(5000);
MV_BENCH(BM_FindByPolygon)->Arg(2000);
MV_BENCH(BM_Drag)->Arg(500)->Iterations(20);

// Keeps the time per run of every benchmark, by name, for the ratios.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    QMap<QString, double> times; // "BM_FindByPoint/5000" -> microseconds per iteration

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            times.insert(QString::fromStdString(run.benchmark_name()), run.GetAdjustedRealTime());
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatios(const QString &program)
    {
        std::printf("\nRatios in this run (goal):\n");
        const double find = times.value("BM_FindByPoint/5000") / times.value("BM_FindByPoint/500");
        const double restacked = times.value("BM_FindByPointRestacked/5000")
                               / times.value("BM_FindByPointRestacked/500");
        const long long one = dragMemoryInChild(program, 1);
        const long long sixty = dragMemoryInChild(program, 60);
        const double memory = one > 0 && sixty >= 0 ? double(sixty) / double(one) : -1;
        std::printf("  findByPoint 5000 vs 500 items %.1fx (<= 13), after a restack %.1fx (<= 13)\n",
                    find, restacked);
        std::printf("  drag of 500 items: 1 frame %lld bytes, 60 frames %lld bytes, %.2fx (<= 1.5)\n",
                    one, sixty, memory);
        const bool met = find <= 13 && restacked <= 13 && memory >= 0 && memory <= 1.5;
        std::printf("  goals %s\n", met ? "met" : "NOT met");
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString memoryFlag = QStringLiteral("--drag-memory=");
    for (const QString &arg : QCoreApplication::arguments()) {
        if (arg.startsWith(memoryFlag)) {
            std::printf("%lld\n", dragMemory(arg.mid(memoryFlag.size()).toInt()));
            return 0;
        }
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios(QCoreApplication::applicationFilePath());
    benchmark::Shutdown();
    return 0;
}
