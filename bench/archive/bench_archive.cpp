// Packing and unpacking a document of 200 MB of media (JPEG, PNG and MP4 stored, the XML
// deflated) against copying the same bytes with `cp -r`. The media are made at start in a
// temporary folder. A save is synced to disk before it replaces the old file, while a plain
// `cp -r` leaves its data in the page cache, so each pack is held to the copy that does the
// same work, and the ratios printed after the runs say which with which:
//  - "pack (durable) vs cp -r + sync": the real pack, syncs and all, against a copy followed by
//    a sync of each copied file; goal at most 1.5x.
//  - "first pack (durable) vs cp -r + sync": the same for a first save, when no sum of the
//    media is known from an earlier one; goal at most 1.5x.
//  - "pack without syncs vs cp -r": the same pack with every sync skipped (the save's final one
//    and the writeback the archive starts per written range, by this program's own stand-ins
//    for the C library's sync calls) against the plain copy; goal at most 1.5x.
// The pack without only its final sync, the real pack against the plain copy and the unpack
// are printed without a goal. Times are wall-clock (the copy runs in a child process), medians
// of five repetitions.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "MvArchive.h"

namespace {

// Which syncs the stand-ins below skip, and how many they skipped: a run that meant to skip
// some and skipped none measured the real thing and is reported as failed.
enum class Skip { None, FinalSync, AllSyncs };
Skip skipping = Skip::None;
int skippedSyncs = 0;

template <typename Function>
Function nextDefinition(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

// The save file's syncs go through these: Qt's commit syncs the file (fdatasync, or fsync where
// that is missing) and the archive starts the writeback of each written block
// (sync_file_range). The program exports them, so they stand in for the C library's; each
// calls the library's own unless its sync is being skipped.
// Counts a skipped sync, or calls the library's own.
template <typename Real, typename... Args>
int syncUnlessSkipped(bool skip, Real real, Args... args)
{
    if (skip) {
        ++skippedSyncs;
        return 0;
    }
    return real(args...);
}

extern "C" int fdatasync(int handle)
{
    static const auto real = nextDefinition<int (*)(int)>("fdatasync");
    return syncUnlessSkipped(skipping != Skip::None, real, handle);
}

extern "C" int fsync(int handle)
{
    static const auto real = nextDefinition<int (*)(int)>("fsync");
    return syncUnlessSkipped(skipping != Skip::None, real, handle);
}

extern "C" int sync_file_range(int handle, off64_t offset, off64_t count, unsigned int flags)
{
    static const auto real = nextDefinition<int (*)(int, off64_t, off64_t, unsigned int)>("sync_file_range");
    return syncUnlessSkipped(skipping == Skip::AllSyncs, real, handle, offset, count, flags);
}

namespace {

struct Media
{
    const char *name;
    int count;
    int megabytes;
};

// 20 x 5 MB JPEG + 10 x 5 MB PNG + 2 x 25 MB MP4 = 200 MB.
const Media MediaSet[] = {{"photo%1.jpg", 20, 5}, {"shot%1.png", 10, 5}, {"clip%1.mp4", 2, 25}};

struct Document
{
    QTemporaryDir root;
    QString source;
    QStringList files; // relative to source
    QByteArray xml;

    Document()
    {
        source = root.filePath(QStringLiteral("source"));
        QDir().mkpath(source + QStringLiteral("/images"));
        QRandomGenerator random(42);
        for (const Media &media : MediaSet) {
            for (int i = 0; i < media.count; ++i) {
                // Random bytes: media files are compressed already.
                QByteArray bytes(media.megabytes << 20, Qt::Uninitialized);
                random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
                const QString name = QStringLiteral("images/") + QString::fromLatin1(media.name).arg(i);
                QFile file(source + QLatin1Char('/') + name);
                if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                    qFatal("can not write media");
                files.append(name);
            }
        }
        for (int i = 0; i < 20000; ++i)
            xml += "<polyline points=\"" + QByteArray::number(i) + ",1 2,3 4,5\" stroke=\"#ff4a6ee4\"/>\n";
        QFile text(source + QStringLiteral("/main.xml"));
        if (!text.open(QIODevice::WriteOnly) || text.write(xml) != xml.size())
            qFatal("can not write main.xml");
        files.append(QStringLiteral("main.xml"));
    }

    QString pack(const QString &target) const
    {
        QSaveFile file(target);
        MvArchive archive;
        if (!archive.openForWriting(&file))
            return archive.errorString();
        archive.addData(QStringLiteral("main.xml"), xml);
        archive.addDirectory(QStringLiteral("images"));
        for (const QString &name : files) {
            if (name.startsWith(QLatin1String("images/")))
                archive.addFile(name, source + QLatin1Char('/') + name);
        }
        return archive.commit() ? QString() : archive.errorString();
    }
};

Document &document()
{
    static Document instance;
    return instance;
}

void BM_CopyWithCp(benchmark::State &state)
{
    const QString target = document().root.filePath(QStringLiteral("copy"));
    for (auto _ : state) {
        QDir(target).removeRecursively();
        if (QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), document().source, target}) != 0)
            state.SkipWithError("cp failed");
    }
    QDir(target).removeRecursively();
}

// The same copy made durable (each file synced to disk), as a save must be: for comparison
// only, the goal is held against the plain copy.
void BM_CopyWithCpAndSync(benchmark::State &state)
{
    const QString target = document().root.filePath(QStringLiteral("copy"));
    QStringList copied;
    for (const QString &name : document().files)
        copied.append(target + QLatin1Char('/') + name);
    for (auto _ : state) {
        QDir(target).removeRecursively();
        if (QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), document().source, target}) != 0
            || QProcess::execute(QStringLiteral("sync"), copied) != 0)
            state.SkipWithError("cp or sync failed");
    }
    QDir(target).removeRecursively();
}

void BM_Pack(benchmark::State &state)
{
    const QString target = document().root.filePath(QStringLiteral("doc.mirvale"));
    for (auto _ : state) {
        const QString error = document().pack(target);
        if (!error.isEmpty())
            state.SkipWithError(error.toStdString().c_str());
    }
}

// A first save of the media: no sum from an earlier save holds for them, since their times are
// made new before each pack (outside the timing), as a save's media are in a new session.
void BM_PackFirst(benchmark::State &state)
{
    const QString target = document().root.filePath(QStringLiteral("first.mirvale"));
    const struct timespec touch[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
    for (auto _ : state) {
        state.PauseTiming();
        for (const QString &name : document().files) {
            const QByteArray path = QFile::encodeName(document().source + QLatin1Char('/') + name);
            if (::utimensat(AT_FDCWD, path.constData(), touch, 0) != 0)
                state.SkipWithError("can not touch the media");
        }
        state.ResumeTiming();
        const QString error = document().pack(target);
        if (!error.isEmpty())
            state.SkipWithError(error.toStdString().c_str());
    }
}

// The pack with the given syncs skipped (see the stand-ins above).
void packSkipping(benchmark::State &state, Skip skip)
{
    const QString target = document().root.filePath(QStringLiteral("unsynced.mirvale"));
    skippedSyncs = 0;
    for (auto _ : state) {
        skipping = skip;
        const QString error = document().pack(target);
        skipping = Skip::None;
        if (!error.isEmpty())
            state.SkipWithError(error.toStdString().c_str());
        // What was not synced goes to the disk outside the timing, so that every pack starts
        // with nothing waiting to be written, as after a synced one (unsynced megabytes piling
        // up from pack to pack would make the system hold later writes back).
        state.PauseTiming();
        QFile written(target);
        if (written.open(QIODevice::ReadOnly))
            ::fdatasync(written.handle());
        // ext4 starts writing a file back when it is renamed over another (auto_da_alloc), a
        // sync of its own that no stand-in can skip: without any sync, the pack writes a new
        // file, as the copy does.
        if (skip == Skip::AllSyncs)
            written.remove();
        state.ResumeTiming();
    }
    if (skippedSyncs == 0)
        state.SkipWithError("no sync was skipped: the stand-ins were not called");
}

void BM_PackWithoutFinalSync(benchmark::State &state)
{
    packSkipping(state, Skip::FinalSync);
}

void BM_PackWithoutSyncs(benchmark::State &state)
{
    packSkipping(state, Skip::AllSyncs);
}

void BM_Unpack(benchmark::State &state)
{
    const QString packed = document().root.filePath(QStringLiteral("unpack.mirvale"));
    document().pack(packed);
    const QString target = document().root.filePath(QStringLiteral("unpacked"));
    for (auto _ : state) {
        QDir(target).removeRecursively();
        QDir().mkpath(target);
        MvArchive archive;
        if (!archive.openForReading(packed) || !archive.extractTo(target))
            state.SkipWithError(archive.errorString().toStdString().c_str());
    }
    QDir(target).removeRecursively();
}

BENCHMARK(BM_CopyWithCp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_CopyWithCpAndSync)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_Pack)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_PackWithoutFinalSync)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_PackWithoutSyncs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_Unpack)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
// Last: the media it touches are not settled for the others' remembered sums for a while.
BENCHMARK(BM_PackFirst)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// Keeps the wall-clock time per iteration of each benchmark (the median when repeated).
class RealTimeReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            const double ms = run.GetAdjustedRealTime() * 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            const std::string name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                msPerIteration[name] = ms;
            else if (run.run_type == Run::RT_Iteration && !msPerIteration.count(name))
                msPerIteration[name] = ms;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> msPerIteration;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::vector<char *> args(argv, argv + argc);
    static char repetitions[] = "--benchmark_repetitions=5";
    static char aggregates[] = "--benchmark_report_aggregates_only=true";
    args.insert(args.begin() + 1, aggregates);
    args.insert(args.begin() + 1, repetitions);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    document(); // the media are made before any timing
    RealTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double cp = reporter.msPerIteration["BM_CopyWithCp"];
    const double pack = reporter.msPerIteration["BM_Pack"];
    const double first = reporter.msPerIteration["BM_PackFirst"];
    const double unpack = reporter.msPerIteration["BM_Unpack"];
    const double durable = reporter.msPerIteration["BM_CopyWithCpAndSync"];
    if (cp <= 0 || pack <= 0)
        return 0;
    const double noFinalSync = reporter.msPerIteration["BM_PackWithoutFinalSync"];
    const double noSyncs = reporter.msPerIteration["BM_PackWithoutSyncs"];
    constexpr double Goal = 1.5;
    std::printf("\nRatios in this run (goal):\n");
    bool met = durable > 0 && noSyncs > 0;
    if (durable > 0) {
        std::printf("  pack (durable) vs cp -r + sync: pack %.0f ms vs cp -r with each file synced %.0f ms: %.2fx (goal <= %.1fx)\n",
                    pack, durable, pack / durable, Goal);
        met = met && pack / durable <= Goal;
    }
    if (durable > 0 && first > 0) {
        std::printf("  first pack (durable) vs cp -r + sync: %.0f ms vs %.0f ms: %.2fx (goal <= %.1fx)\n",
                    first, durable, first / durable, Goal);
        met = met && first / durable <= Goal;
    }
    if (noSyncs > 0) {
        std::printf("  pack without syncs vs cp -r: pack with every sync skipped %.0f ms vs cp -r %.0f ms: %.2fx (goal <= %.1fx)\n",
                    noSyncs, cp, noSyncs / cp, Goal);
        met = met && noSyncs / cp <= Goal;
    }
    if (noFinalSync > 0)
        std::printf("  pack without the final sync vs cp -r: %.0f ms vs %.0f ms: %.2fx (no goal; the writeback per written range still started)\n",
                    noFinalSync, cp, noFinalSync / cp);
    std::printf("  pack (durable) vs cp -r: %.0f ms vs %.0f ms: %.2fx (no goal; the copy is not synced)\n", pack, cp,
                pack / cp);
    std::printf("  unpack vs cp -r: %.0f ms vs %.0f ms: %.2fx (no goal)\n", unpack, cp, unpack / cp);
    std::printf("  goals %s\n", met ? "met" : "NOT met");
    return 0;
}
