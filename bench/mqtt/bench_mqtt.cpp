// 10,000 small QoS 1 messages to a topic the sender subscribes to, all of them back:
//   ours:      QMqttClient over the broker's WebSocket listener, one client publishing and
//              receiving (every PUBACK and every delivery counted);
//   mosquitto: mosquitto_pub -q 1 -l feeding 10,000 lines to mosquitto_sub -C 10000 over the
//              plain MQTT listener (from the publisher's start to the subscriber's exit).
// Both on the broker that scripts/services.sh started (its services.env, or the file named by
// $MIRVALE_SERVICES_ENV). Wall time, since the mosquitto run spends its time in other processes.
// Prints the goal after the runs: ours within 3x of mosquitto's clients.

#include "QMqttClient.h"
#include "QMqttNetworkRequest.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryFile>
#include <QTimer>
#include <QUuid>

#include <cstdio>
#include <map>
#include <set>

namespace {

// Both sides send this many, and the waits and checks below compare exact counts against it, so
// one change here resizes both runs.
constexpr int MessageCount = 10000;

// Ports of the two listeners of one broker. 0 stands for a port that was not found, which
// loadBroker() refuses.
struct Broker
{
    int wsPort = 0;
    int mqttPort = 0;
};

// Filled once by loadBroker() before the benchmarks run, then only read by them.
Broker broker;

// Reads KEY=number lines; others are skipped, and the last of a repeated key wins. Both ports must
// come out above 0, as toInt() gives 0 for text that is no number.
bool loadBroker()
{
    // The environment variable wins over the path compiled in through MIRVALE_SERVICES_FILE.
    const QString path = qEnvironmentVariableIsSet("MIRVALE_SERVICES_ENV")
        ? qEnvironmentVariable("MIRVALE_SERVICES_ENV")
        : QStringLiteral(MIRVALE_SERVICES_FILE);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "no broker: run 'bash scripts/services.sh start <build folder>' (%s)\n",
                     qPrintable(path));
        return false;
    }
    for (const QByteArray &line : file.readAll().split('\n')) {
        // 13 and 10 are the lengths of the two prefixes with their equals sign:
        // "MQTT_WS_PORT=9001" leaves "9001". A new key needs its own length.
        if (line.startsWith("MQTT_WS_PORT="))
            broker.wsPort = line.mid(13).toInt();
        else if (line.startsWith("MQTT_PORT="))
            broker.mqttPort = line.mid(10).toInt();
    }
    return broker.wsPort > 0 && broker.mqttPort > 0;
}

// A fresh topic for each iteration keeps messages left from an earlier one out of the counts.
QString uniqueTopic()
{
    return QStringLiteral("mirvale/bench/") + QUuid::createUuid().toString(QUuid::Id128);
}

// Runs the event loop until done() or the time limit; false on the limit.
template<typename Done>
bool runUntil(Done done, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that already holds succeeds whatever the
    // limit.
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// Connecting happens before the timed loop and disconnecting after it, so neither is in the
// result.
void BM_OurClientOverWebSocket(benchmark::State &state)
{
    // The id is random because a broker drops a connected client when another arrives with the
    // same id.
    QMqttClient client(QStringLiteral("bench-") + QUuid::createUuid().toString(QUuid::Id128).left(12), {});
    int received = 0;
    QObject::connect(&client, &QMqttClient::messageReceived, [&](const QString &, const QByteArray &) { ++received; });
    QMqttNetworkRequest request;
    request.setUrl(QUrl(QStringLiteral("ws://127.0.0.1:%1/mqtt").arg(broker.wsPort)));
    client.connectToHost(request, QMqttWill(), QString(), QByteArray());
    if (!runUntil([&] { return client.state() == QMqttProtocol::CONNECTED; }, 10000)) {
        state.SkipWithError("no connection to the broker's WebSocket listener");
        return;
    }
    for (auto _ : state) {
        const QString topic = uniqueTopic();
        bool subscribed = false;
        client.subscribe(topic, QMqttProtocol::AT_LEAST_ONCE, [&](bool ok) { subscribed = ok; });
        // The wait for the broker's answer is not timed. It has to come before the first publish,
        // since a subscriber gets no ordinary messages sent before its subscription.
        state.PauseTiming();
        runUntil([&] { return subscribed; }, 10000);
        state.ResumeTiming();
        // This counter outlives the iteration, unlike the two below, so it is set back by hand.
        received = 0;
        int acknowledged = 0;
        int failed = 0;
        for (int i = 0; i < MessageCount; ++i) {
            client.publish(topic, QByteArray("message-") + QByteArray::number(i),
                           [&](bool ok) { ++(ok ? acknowledged : failed); });
        }
        // Deliveries and acknowledgements arrive independently, so both counts must be full:
        // 10,000 received with 9,998 acknowledged still waits. Failures count towards the total,
        // so 9,999 + 1 ends the wait at once and the run is then rejected.
        if (!runUntil([&] { return received == MessageCount && acknowledged + failed == MessageCount; }, 120000)
            || failed > 0) {
            state.SkipWithError("not every message came back acknowledged");
            return;
        }
        state.PauseTiming();
        bool unsubscribed = false;
        // Either answer ends the wait; the result is not looked at.
        client.unsubscribe(topic, [&](bool) { unsubscribed = true; });
        runUntil([&] { return unsubscribed; }, 10000);
        state.ResumeTiming();
    }
    client.disconnectFromHost();
    runUntil([&] { return client.state() == QMqttProtocol::OFFLINE; }, 5000);
}
// These settings become part of the run's name ("/iterations:1/real_time"), by which main() looks
// the time up; change both together.
BENCHMARK(BM_OurClientOverWebSocket)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_MosquittoClients(benchmark::State &state)
{
    const QString port = QString::number(broker.mqttPort);
    for (auto _ : state) {
        state.PauseTiming();
        const QString topic = uniqueTopic();
        // A retained message tells when the subscriber is subscribed; it counts as one more.
        QProcess::execute(QStringLiteral("mosquitto_pub"),
                          {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), port,
                           QStringLiteral("-q"), QStringLiteral("1"), QStringLiteral("-r"), QStringLiteral("-t"),
                           topic, QStringLiteral("-m"), QStringLiteral("ready")});
        // Leaving early destroys this object, which kills a subscriber still running.
        QProcess subscriber;
        subscriber.start(QStringLiteral("mosquitto_sub"),
                         {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), port,
                          QStringLiteral("-q"), QStringLiteral("1"), QStringLiteral("-t"), topic,
                          QStringLiteral("-C"), QString::number(MessageCount + 1)});
        // The first output is the retained message. It is not read here, so it stays buffered for
        // the count after the run.
        if (!subscriber.waitForReadyRead(10000)) {
            state.SkipWithError("mosquitto_sub did not subscribe");
            return;
        }
        // From a file: a pipe written by this process would stall while it waits below.
        QTemporaryFile lines;
        if (!lines.open()) {
            state.SkipWithError("no temporary file");
            return;
        }
        for (int i = 0; i < MessageCount; ++i)
            lines.write("message-" + QByteArray::number(i) + '\n');
        // Closing flushes the lines to disk for the publisher; the file itself stays until the
        // object goes out of scope.
        lines.close();
        QProcess publisher;
        publisher.setStandardInputFile(lines.fileName());
        state.ResumeTiming();
        publisher.start(QStringLiteral("mosquitto_pub"),
                        {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), port,
                         QStringLiteral("-q"), QStringLiteral("1"), QStringLiteral("-t"), topic, QStringLiteral("-l")});
        // The clock runs until both processes have ended, each with its own limit of 120 seconds.
        const bool done = subscriber.waitForFinished(120000) && publisher.waitForFinished(120000);
        state.PauseTiming();
        // The retained message goes (an empty retained one clears it), after the subscriber.
        QProcess::execute(QStringLiteral("mosquitto_pub"),
                          {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), port,
                           QStringLiteral("-r"), QStringLiteral("-n"), QStringLiteral("-t"), topic});
        // One line per message: 10,000 plus the retained one makes 10,001.
        const qsizetype count = subscriber.readAll().count('\n');
        if (!done || subscriber.exitCode() != 0 || count != MessageCount + 1) {
            state.SkipWithError("mosquitto_sub did not get every message");
            return;
        }
        // The clock must be running again when the iteration ends, because the library stops it
        // there itself.
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MosquittoClients)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Keeps the median wall time of each benchmark.
class WallTimeReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            const std::string name = run.run_name.str();
            // The adjusted time is in the run's own unit; dividing by units per second and
            // multiplying by 1,000 gives milliseconds whatever unit was chosen.
            const double ms = run.GetAdjustedRealTime() * 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            // A median replaces a single run's time, and no later single run overwrites it. With
            // one repetition there are no aggregates, so the plain time stands.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                msPerRun[name] = ms;
            else if (run.run_type == Run::RT_Iteration && !m_medians.count(name))
                msPerRun[name] = ms;
            if (run.run_type == Run::RT_Aggregate)
                m_medians.insert(name);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> msPerRun;

private:
    // Names that have had an aggregate of any kind reported.
    std::set<std::string> m_medians;
};

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!loadBroker())
        return 1;
    static char repetitions[] = "--benchmark_repetitions=3";
    static char aggregates[] = "--benchmark_report_aggregates_only=true";
    // The defaults go before the caller's arguments, so a repetition count given on the command
    // line is parsed later and wins.
    std::vector<char *> args{argv[0], repetitions, aggregates};
    args.insert(args.end(), argv + 1, argv + argc);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    WallTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // A name that was never reported yields 0 here, which the check below treats as not measured.
    const double ours = reporter.msPerRun["BM_OurClientOverWebSocket/iterations:1/real_time"];
    const double theirs = reporter.msPerRun["BM_MosquittoClients/iterations:1/real_time"];
    if (ours <= 0 || theirs <= 0) {
        std::printf("goal: not measured (a run failed)\n");
        return 1;
    }
    const double ratio = ours / theirs;
    std::printf("\n%d QoS 1 messages: ours %.0f ms over WebSocket, mosquitto_pub/sub %.0f ms over MQTT\n",
                MessageCount, ours, theirs);
    // Exactly 3.0 still meets the goal: 2,400 ms against 1,000 ms prints 2.40x met. A miss changes
    // only this text, not the exit code.
    std::printf("goal: ours within 3x of mosquitto's clients: %.2fx %s\n", ratio, ratio <= 3.0 ? "met" : "MISSED");
    return 0;
}
