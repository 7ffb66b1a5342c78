// 100 room messages through the publish path a member's program uses for every edit: a blocking
// FIFO publish (which assigns the sequence number) followed by the numbered publish to the
// standard topic, both from a background thread, as the room layer runs them on its queue.
// The stand-in adds 50 ms to every call, so 200 round trips cost at least 10 s: the goal is a
// total within 1.2x of that, which holds only when connections (and TLS sessions) are reused.
// Over HTTPS with the test CA of scripts/services.sh when its services.env is there (else HTTP,
// and the TLS count is not measured). Prints the ratio and the connections opened.
// MIRVALE_BENCH_AWS_DELAY_MS replaces the 50 ms (0 shows what a round trip costs besides it).

#include "AwsStandIn.h"
#include "MvAwsClientConfiguration.h"
#include "MvAwsCredentials.h"
#include "MvAwsHttp.h"
#include "MvAwsSnsClient.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QUuid>

#include <atomic>
#include <cstdio>

namespace {

constexpr int MessageCount = 100;
const int DelayMs = qEnvironmentVariableIsSet("MIRVALE_BENCH_AWS_DELAY_MS") ? qEnvironmentVariableIntValue("MIRVALE_BENCH_AWS_DELAY_MS") : 50;
const QString TopicArn = QStringLiteral("arn:aws:sns:eu-west-1:123456789012:room-B1.fifo");

AwsStandIn *standIn = nullptr;
MvAwsCredentials credentials;
MvAwsClientConfiguration configuration;
bool overTls = false;
double lastRunMs = 0;

QString servicesCaFile()
{
    QFile file(QStringLiteral(MIRVALE_SERVICES_FILE));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith("MQTT_CA="))
            return QString::fromUtf8(line.mid(8).trimmed());
    }
    return {};
}

bool startStandIn()
{
    standIn = new AwsStandIn;
    standIn->createTopic(TopicArn);
    standIn->createTopic(MvAwsSnsClient::standardTopicArn(TopicArn));
    const QString ca = servicesCaFile();
    if (!ca.isEmpty() && QFileInfo::exists(ca)) {
        const QDir dir = QFileInfo(ca).dir();
        overTls = standIn->listenTls(dir.filePath(QStringLiteral("server.crt")),
                                     dir.filePath(QStringLiteral("server.key")));
    }
    if (!overTls && !standIn->listen())
        return false;
    configuration.region = standIn->region();
    configuration.setEndpointOverride(standIn->url());
    if (overTls)
        configuration.caFile = ca;
    const AwsStandIn::IssuedCredentials issued = standIn->issueCredentials();
    credentials.accessKeyId = issued.accessKeyId;
    credentials.secretKey = issued.secretKey;
    credentials.sessionToken = issued.sessionToken;
    credentials.expiration = issued.expiration;
    return true;
}

// One message as the room layer sends it: FIFO first, then the numbered standard copy.
bool publishMessage(const MvAwsSnsClient &client, int index)
{
    const QJsonObject message{{QStringLiteral("event"), QStringLiteral("addItems")},
                              {QStringLiteral("room_id"), QStringLiteral("B1")},
                              {QStringLiteral("index"), index}};
    const QString text = QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
    const MvAwsSnsClient::PublishResult fifo = client.publish(
        {TopicArn, text, QStringLiteral("B1"), QUuid::createUuid().toString(QUuid::WithoutBraces)});
    if (!fifo.outcome.ok)
        return false;
    QJsonObject numbered = message;
    numbered.insert(QStringLiteral("sequence_number"), fifo.sequenceNumber);
    const MvAwsSnsClient::PublishResult standard = client.publish(
        {MvAwsSnsClient::standardTopicArn(TopicArn),
         QString::fromUtf8(QJsonDocument(numbered).toJson(QJsonDocument::Compact)), {}, {}});
    return standard.outcome.ok;
}

void BM_PublishFifoPath(benchmark::State &state)
{
    standIn->setResponseDelayMs(DelayMs);
    for (auto _ : state) {
        const MvAwsSnsClient client(configuration, credentials);
        std::atomic<int> published{0};
        std::atomic<bool> failed{false};
        QElapsedTimer clock;
        clock.start();
        QThread *worker = QThread::create([&] {
            for (int i = 0; i < MessageCount && !failed; ++i) {
                if (publishMessage(client, i))
                    ++published;
                else
                    failed = true;
            }
        });
        // The stand-in serves from this thread's event loop until the worker is done.
        QEventLoop loop;
        QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
        worker->start();
        loop.exec();
        worker->wait();
        delete worker;
        lastRunMs = double(clock.elapsed());
        if (failed || published != MessageCount) {
            state.SkipWithError("a publish failed");
            return;
        }
    }
    state.counters["connections"] = standIn->connectionsAccepted();
    state.counters["tls"] = standIn->tlsHandshakes();
}
BENCHMARK(BM_PublishFifoPath)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    MvAwsHttp::initApi(QString());
    if (!startStandIn()) {
        std::fprintf(stderr, "the AWS stand-in could not listen\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double floorMs = 2.0 * MessageCount * DelayMs;
    const int connections = standIn->connectionsAccepted();
    delete standIn;
    MvAwsHttp::shutdownApi();
    if (lastRunMs <= 0) {
        std::printf("goal: not measured (a run failed)\n");
        return 1;
    }
    std::printf("\n%d messages (%d round trips at %d ms) over %s: %.0f ms (%.2f ms a round trip)\n",
                MessageCount, 2 * MessageCount, DelayMs, overTls ? "HTTPS" : "HTTP", lastRunMs,
                lastRunMs / (2.0 * MessageCount));
    if (floorMs > 0) {
        const double ratio = lastRunMs / floorMs;
        std::printf("goal: within 1.2x of %d round trips: %.3fx %s\n", 2 * MessageCount, ratio,
                    ratio <= 1.2 ? "met" : "MISSED");
    }
    if (overTls)
        std::printf("TLS connections opened: %d (expected <= 2) %s\n", connections,
                    connections <= 2 ? "met" : "MISSED");
    else
        std::printf("connections opened: %d (TLS not measured: no test CA)\n", connections);
    return 0;
}
