/*
 * Starts a separate probe process for every iteration and turns the clock readings it prints into
 * manual benchmark times. startOnce prepares a throwaway environment, runs the probe and returns
 * its times, with -1 for a mark that was not reported. The benchmarks hand these times to the
 * library and also collect them in g_samples. printRatios works from g_samples alone, not from the
 * library's table, so it must run after the benchmarks have finished.
 */
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

// Process start to the first frame and to the workspace's screenDetected, with the first-run
// questions answered in the settings, against a bare ApplicationWindow started by the same
// start-up code. Wall-clock times (the work is in another process); the medians give the ratios.
namespace {

// Milliseconds from just before the probe was launched; -1 means that the probe did not report the
// mark.
struct Times
{
    double frameMs = -1;
    double screensMs = -1;
};

// Times in milliseconds under the names printRatios looks up. Repetitions of a benchmark add to
// the same list, so the medians cover all of them.
std::map<std::string, std::vector<double>> g_samples;

// The probe reads the same steady clock, so its readings can be subtracted from the ones taken
// here; a clock that can be set might jump between the two.
long long nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch()).count();
}

// One start of the probe in a fresh home and settings folder; `root` empty means main.qml.
Times startOnce(const QString &root)
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("config"));
    {
        // The inner block matters: QSettings writes its file at the latest when destroyed, so the
        // answers are on disk before the probe starts. The path lies under the folder passed on as
        // XDG_CONFIG_HOME.
        QSettings seeded(QDir(config).filePath(QStringLiteral("Mirvale/Mirvale.conf")), QSettings::IniFormat);
        seeded.setValue(QStringLiteral("EULAUpdatedDate"), QStringLiteral("20221214"));
        seeded.setValue(QStringLiteral("agreePrivacyPolicy"), 1);
    }
    const QString env = dir.filePath(QStringLiteral("bench.env"));
    QFile file(env);
    if (file.open(QIODevice::WriteOnly)) {
        file.write("<environment><option key=\"appupdate.server\">false</option></environment>");
        file.close();
    }
    // TMPDIR is only a name to the probe, so the folder has to exist beforehand.
    QDir().mkpath(dir.filePath(QStringLiteral("tmp")));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A platform or backend set by the caller is kept, so the same benchmark can be run on a real
    // display.
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!environment.contains(QStringLiteral("QT_QUICK_BACKEND")))
        environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    environment.insert(QStringLiteral("TMPDIR"), dir.filePath(QStringLiteral("tmp")));
    environment.insert(QStringLiteral("MIRVALE_HOME"), dir.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    if (!root.isEmpty())
        environment.insert(QStringLiteral("MIRVALE_PROBE_ROOT"), root);

    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.setProcessChannelMode(QProcess::SeparateChannels);
    // Read before start(), so that creating the process counts as start-up time.
    const long long started = nowNs();
    probe.start(QStringLiteral(STARTUP_PROBE), {QStringLiteral("--env"), env});
    Times times;
    // Also false when the probe could not be started. After kill() the second wait lets the
    // process end before its QProcess is destroyed.
    if (!probe.waitForFinished(120000)) {
        probe.kill();
        probe.waitForFinished();
        std::fprintf(stderr, "[FAIL] the start-up probe did not end\n");
        return times;
    }
    const QStringList lines = QString::fromLocal8Bit(probe.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QStringList parts = line.split(QLatin1Char(' '));
        // Passes over other output and the empty string after the last newline.
        if (parts.size() != 2)
            continue;
        // Nanoseconds to milliseconds: a start at 1,000,000,000 and a frame at 1,350,000,000 give
        // 350 ms.
        const double ms = (parts[1].toLongLong() - started) / 1e6;
        if (parts[0] == QLatin1String("frame"))
            times.frameMs = ms;
        else if (parts[0] == QLatin1String("screens"))
            times.screensMs = ms;
    }
    if (times.frameMs < 0)
        std::fprintf(stderr, "[FAIL] the probe reported no frame: %s\n", probe.readAllStandardError().constData());
    return times;
}

// A missing time ends the run with an error and is not stored, so it cannot pull the median down.
void record(benchmark::State &state, const std::string &name, double ms)
{
    if (ms < 0) {
        state.SkipWithError("no time reported");
        return;
    }
    g_samples[name].push_back(ms);
    // The library expects seconds: 350 ms is passed as 0.35.
    state.SetIterationTime(ms / 1000.0);
}

void BM_BareWindowFirstFrame(benchmark::State &state)
{
    for (auto _ : state)
        record(state, "bare frame", startOnce(QStringLiteral(BARE_ROOT)).frameMs);
}

void BM_MirvaleFirstFrameAndScreens(benchmark::State &state)
{
    for (auto _ : state) {
        const Times times = startOnce(QString());
        record(state, "mirvale frame", times.frameMs);
        // Only the first frame counts as the iteration's time. The screens time is kept for the
        // ratio alone; a -1 may be stored here because median() drops it.
        g_samples["mirvale screens"].push_back(times.screensMs);
    }
}

// Takes a copy, since it filters and sorts. Five values give the third smallest; an even number
// gives the upper of the middle two, and none left gives -1.
double median(std::vector<double> values)
{
    values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return v < 0; }), values.end());
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void printRatios()
{
    const double bare = median(g_samples["bare frame"]);
    const double frame = median(g_samples["mirvale frame"]);
    const double screens = median(g_samples["mirvale screens"]);
    std::printf("\nmedians: bare window first frame %.0f ms, Mirvale first frame %.0f ms, screenDetected %.0f ms\n",
                bare, frame, screens);
    // Without a bare window time, as when a filter left that benchmark out, there is nothing to
    // divide by.
    if (bare <= 0)
        return;
    // With a bare median of 200 ms, a first frame at 290 ms is 1.45x and met, while screens at 640
    // ms are 3.2x and missed.
    const auto verdict = [](double ratio, double goal) { return ratio <= goal ? "met" : "MISSED"; };
    std::printf("first frame ratio:     %.2fx (goal <= 1.5x: %s)\n", frame / bare, verdict(frame / bare, 1.5));
    std::printf("screenDetected ratio:  %.2fx (goal <= 3x: %s)\n", screens / bare, verdict(screens / bare, 3));
}

} // namespace

// Manual time makes the library use the value from SetIterationTime instead of its own
// measurement, which would include preparing the folders and the probe's exit.
BENCHMARK(BM_BareWindowFirstFrame)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MirvaleFirstFrameAndScreens)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // A core application is enough here, as the windows open in the probe's process.
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printRatios();
    return 0;
}
