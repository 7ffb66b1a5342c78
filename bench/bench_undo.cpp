// Cost of undo recording: keyed property changes and list appends in one transaction against
// the same edits with no transaction open, and undo and redo of the recorded command. Prints
// the ratios the engine is held to after the runs.
// Everything measured runs on one thread, so its cost is that thread's CPU time: the wall clock
// also counts the time a shared machine gives other processes, which made the ratios swing
// twofold from run to run. Each benchmark runs five times and the median counts.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QObject>

#include <cstdio>
#include <malloc.h>
#include <map>
#include <memory>
#include <string>

#include "BenchRatioReporter.h"
#include "XCommandStack.h"
#include "XTransaction.h"
#include "XTransactionHost.h"
#include "XTransactionalListModel.h"

// An item with one undoable property, applied the way models apply theirs: assign, signal,
// revision bump.
class BenchItem : public QObject, public XTransactionStub
{
    Q_OBJECT
    Q_PROPERTY(double x READ x WRITE setX NOTIFY xChanged)

public:
    BenchItem() : XTransactionStub(this) {}

    double x() const { return m_x; }
    void setX(double value)
    {
        if (qFuzzyCompare(value, m_x))
            return;
        const double old = m_x;
        trackChange(QStringLiteral("x"), [this, old] { applyX(old); },
                    [this, value] { applyX(value); });
    }

Q_SIGNALS:
    void xChanged(double x);

private:
    void applyX(double value)
    {
        m_x = value;
        m_revision = m_revision == 0xFFFFFFFFu ? 1 : m_revision + 1;
        Q_EMIT xChanged(value);
    }

    double m_x = 1;
    quint32 m_revision = 0;
};

class BenchDocument : public QObject, public XTransactionHost
{
public:
    BenchDocument() : XTransactionHost(this) { setCommandStack(&stack); }
    XCommandStack stack;
};

using BenchList = XTransactionalListModel<BenchItem>;

// A document with a list of `count` items, linked as a page's items are.
struct Page
{
    explicit Page(int count)
    {
        list.setTransactionSource(&doc);
        for (int i = 0; i < count; ++i)
            list.append(new BenchItem);
    }
    BenchDocument doc;
    BenchList list;
};

static void setAll(BenchList &list, double base)
{
    int i = 0;
    for (BenchItem *item : list.items())
        item->setX(base + ++i);
}

static void BM_PropertyPlain(benchmark::State &state)
{
    Page page(int(state.range(0)));
    double base = 10;
    for (auto _ : state)
        setAll(page.list, base += state.range(0) + 1);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

static void BM_PropertyRecord(benchmark::State &state)
{
    Page page(int(state.range(0)));
    double base = 10;
    for (auto _ : state) {
        state.PauseTiming();
        XTransaction *t = page.doc.createTransaction("Move");
        state.ResumeTiming();
        setAll(page.list, base += state.range(0) + 1);
        state.PauseTiming();
        t->commit();
        page.doc.stack.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Undo (or redo) of one command holding range(0) property changes.
static void propertyReplay(benchmark::State &state, bool redo)
{
    Page page(int(state.range(0)));
    XTransaction *t = page.doc.createTransaction("Move");
    setAll(page.list, 100);
    t->commit();
    if (redo)
        page.doc.stack.undo();
    for (auto _ : state) {
        if (redo)
            page.doc.stack.redo();
        else
            page.doc.stack.undo();
        state.PauseTiming();
        if (redo)
            page.doc.stack.undo();
        else
            page.doc.stack.redo();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

static void BM_PropertyUndo(benchmark::State &state) { propertyReplay(state, false); }
static void BM_PropertyRedo(benchmark::State &state) { propertyReplay(state, true); }

static QList<BenchItem *> makeItems(qint64 count)
{
    QList<BenchItem *> items;
    items.reserve(count);
    for (qint64 i = 0; i < count; ++i)
        items.append(new BenchItem);
    return items;
}

static void appendAll(BenchList &list, const QList<BenchItem *> &items)
{
    for (BenchItem *item : items)
        list.append(item);
}

static void appendBench(benchmark::State &state, bool recording)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto page = std::make_unique<Page>(0);
        const QList<BenchItem *> items = makeItems(state.range(0));
        XTransaction *t = recording ? page->doc.createTransaction("Insert") : nullptr;
        state.ResumeTiming();
        appendAll(page->list, items);
        state.PauseTiming();
        if (t)
            t->commit();
        page.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

static void BM_AppendPlain(benchmark::State &state) { appendBench(state, false); }
static void BM_AppendRecord(benchmark::State &state) { appendBench(state, true); }

static void appendReplay(benchmark::State &state, bool redo)
{
    Page page(0);
    XTransaction *t = page.doc.createTransaction("Insert");
    appendAll(page.list, makeItems(state.range(0)));
    t->commit();
    if (redo)
        page.doc.stack.undo();
    for (auto _ : state) {
        if (redo)
            page.doc.stack.redo();
        else
            page.doc.stack.undo();
        state.PauseTiming();
        if (redo)
            page.doc.stack.undo();
        else
            page.doc.stack.redo();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

static void BM_AppendUndo(benchmark::State &state) { appendReplay(state, false); }
static void BM_AppendRedo(benchmark::State &state) { appendReplay(state, true); }

#define MV_BENCH(fn) BENCHMARK(fn)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)
MV_BENCH(BM_PropertyPlain);
MV_BENCH(BM_PropertyRecord);
MV_BENCH(BM_PropertyUndo);
MV_BENCH(BM_PropertyRedo);
MV_BENCH(BM_AppendPlain);
MV_BENCH(BM_AppendRecord);
MV_BENCH(BM_AppendUndo);
MV_BENCH(BM_AppendRedo);

// Prints the ratios the engine is held to, from the median CPU time of each benchmark by name.
void printRatios(const std::map<std::string, double> &times)
{
    std::printf("\nRatios in this run (goal):\n");
    bool met = true;
    for (const std::string kind : {"Property", "Append"}) {
        auto t = [&](const char *what, int n) {
            const auto found = times.find("BM_" + kind + what + "/" + std::to_string(n));
            return found == times.end() ? 0.0 : found->second;
        };
        const double record = t("Record", 10000) / t("Plain", 10000);
        const double undo = t("Undo", 10000) / t("Record", 10000);
        const double redo = t("Redo", 10000) / t("Record", 10000);
        const double undoScale = t("Undo", 10000) / t("Undo", 1000);
        const double redoScale = t("Redo", 10000) / t("Redo", 1000);
        std::printf("  %-8s record/plain %.2f (<= 3)  undo/record %.2f (<= 1)  "
                    "redo/record %.2f (<= 1)  undo 10x steps %.1fx (<= 12)  "
                    "redo 10x steps %.1fx (<= 12)\n",
                    kind.c_str(), record, undo, redo, undoScale, redoScale);
        met = met && record <= 3 && undo <= 1 && redo <= 1 && undoScale <= 12
              && redoScale <= 12;
    }
    std::printf("  goals %s\n", met ? "met" : "NOT met");
}

int main(int argc, char **argv)
{
    // A long-running program's heap stays grown; here every run frees its whole page, and the
    // allocator would hand the memory back and fault it in again on the next run, a kernel cost
    // that a shared machine makes vary many times over and that would swamp what is measured.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    QCoreApplication app(argc, argv);
    printRatios(BenchRatioReporter::runWithMedians(argc, argv));
    return 0;
}

#include "bench_undo.moc"
