// How long a stroke takes from one member's board to another's, against mosquitto's own clients.
//
// Two instances of the program (tests/support/peer) join one room on loopback services that run
// in this process: the room server and AWS stand-ins (edits travel as SNS publishes and SQS
// polls), a broker of its own with the shadow service (presence and editing rights). The host
// draws 200 strokes, 300 ms apart, with synthetic pointer events; each is timed from its commit
// on the host (the stroke joins the host's page) to its apply on the member (it joins the
// member's page). Every time is CLOCK_MONOTONIC, which the processes share; the peers print
// theirs. Where the time goes, in steps that follow each other:
//   compose  commit -> the publish request reaches the AWS stand-in (the host's part: the room
//            message made and queued, then signed and sent from the room client's queue)
//   publish  -> the stand-in handled it: numbered and delivered to the members' queues, which
//            wakes a waiting poll
//   transit  -> the member's transport received the message
//   apply    -> the stroke joined the member's page

// Baseline in the same run: 200 lines written to `mosquitto_pub -l`, 300 ms apart, each carrying
// its send time, read back from `mosquitto_sub` on the same broker.
//
// Goal: the median latency within 40x of the baseline's median.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" bench_room_latency [--strokes N] [--interval MS]

#include "AwsStandIn.h"
#include "PeerProcess.h"
#include "PeerRoomServices.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr double Goal = 40.0;

qint64 monotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

struct Stroke
{
    QString name;
    qint64 commit = 0;
    qint64 sent = 0;
    qint64 published = 0;
    qint64 received = 0;
    qint64 applied = 0;
};

double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return std::nan("");
    std::sort(values.begin(), values.end());
    const auto index = size_t(std::clamp(std::ceil(share * double(values.size())) - 1, 0.0, double(values.size() - 1)));
    return values[index];
}

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

void printRow(const char *label, const std::vector<double> &values)
{
    std::printf("  %-9s median %8.2f ms   p95 %8.2f ms\n", label, percentile(values, 0.5), percentile(values, 0.95));
}

// The element ids a room message names.
QStringList elementIds(const QString &message)
{
    QStringList ids;
    const QJsonObject object = QJsonDocument::fromJson(message.toUtf8()).object();
    for (const QJsonValue &element : object.value(QStringLiteral("elements")).toArray())
        ids << element.toObject().value(QStringLiteral("element_id")).toString();
    return ids;
}

// Strokes across the page, a little lower each time, wrapping within the page's middle.
QString strokeCommand(int index)
{
    const int top = 200 + (index * 23) % 600;
    const int left = 300 + (index * 37) % 700;
    QStringList words;
    for (int step = 0; step <= 12; ++step)
        words << QStringLiteral("%1,%2").arg(left + step * 25).arg(top + int(20 * std::sin(step / 2.0)));
    return QStringLiteral("stroke ") + words.join(QLatin1Char(' '));
}

bool fail(const QString &why)
{
    std::fprintf(stderr, "%s\n", qPrintable(why));
    return false;
}

// The room: services, the host, the member; the host holds the pen.
struct Room
{
    PeerRoomServices services;
    PeerProcess host{QStringLiteral("host")};
    PeerProcess member{QStringLiteral("member")};
    // Element id -> when its FIFO publish reached the stand-in, and when it was handled.
    QHash<QString, qint64> sent;
    QHash<QString, qint64> published;

    bool open()
    {
        if (!services.start())
            return fail(services.error());
        QObject::connect(services.stack().aws.get(), &AwsStandIn::requestLogged, services.stack().aws.get(),
                         [this](const AwsStandIn::LoggedRequest &request) {
                             if (request.action != QLatin1String("Publish") || request.target != RoomStack::FifoTopic)
                                 return;
                             const qint64 now = monotonicNs();
                             for (const QString &id : elementIds(request.fields.value(QStringLiteral("Message")))) {
                                 sent.insert(id, request.arrivedNs);
                                 published.insert(id, now);
                             }
                         });
        QString roomId;
        QString memberId;
        if (!host.start(PeerRoomServices::peerProgram(), services.envFile(), services.peerEnvironment()))
            return fail(host.report());
        if (!host.command(QStringLiteral("host"), &roomId, 60000))
            return fail(host.report());
        if (!member.start(PeerRoomServices::peerProgram(), services.envFile(), services.peerEnvironment()))
            return fail(member.report());
        if (!member.command(QStringLiteral("join %1 Ann").arg(roomId), &memberId, 60000))
            return fail(member.report());
        if (!host.command(QStringLiteral("eval mode = MVLStyle.penMode")))
            return fail(host.report());
        return true;
    }
};

bool drawStrokes(Room &room, int count, int intervalMs, std::vector<Stroke> &strokes)
{
    // One stroke first that is not counted: the first of anything pays for loading code.
    for (int index = -1; index < count; ++index) {
        QString answer;
        if (!room.host.command(strokeCommand(index + 1), &answer))
            return fail(room.host.report());
        const QStringList words = answer.split(QLatin1Char(' '));
        if (words.size() != 3)
            return fail(QStringLiteral("unexpected stroke answer: ") + answer);
        if (index >= 0)
            strokes.push_back({words.at(0), words.at(1).toLongLong()});
        QTest::qWait(intervalMs);
    }
    return true;
}

// Reads the member's events until every stroke was applied (or the time is up).
bool collect(Room &room, std::vector<Stroke> &strokes)
{
    QHash<QString, qint64> received;
    QHash<QString, qint64> applied;
    const auto take = [&] {
        for (const QString &event : room.member.events()) {
            const QStringList words = event.split(QLatin1Char(' '));
            if (words.size() == 3 && words.at(0) == QLatin1String("added"))
                applied.insert(words.at(1), words.at(2).toLongLong());
            else if (words.size() == 3 && words.at(0) == QLatin1String("received")) {
                for (const QString &id : words.at(2).split(QLatin1Char(',')))
                    received.insert(id, std::min(received.value(id, words.at(1).toLongLong()), words.at(1).toLongLong()));
            }
        }
        room.member.clearEvents();
        return std::all_of(strokes.begin(), strokes.end(), [&](const Stroke &s) { return applied.contains(s.name); });
    };
    const bool all = QTest::qWaitFor(take, 30000);
    for (Stroke &stroke : strokes) {
        stroke.sent = room.sent.value(stroke.name);
        stroke.published = room.published.value(stroke.name);
        stroke.received = received.value(stroke.name);
        stroke.applied = applied.value(stroke.name);
    }
    if (!all)
        std::fprintf(stderr, "not every stroke reached the member\n%s\n", qPrintable(room.member.stderrTail(3000)));
    return true;
}

// mosquitto_pub -l to mosquitto_sub on the room's broker: each line carries its send time.
std::vector<double> baseline(int port, int count, int intervalMs)
{
    std::vector<double> latencies;
    const QString pub = QStandardPaths::findExecutable(QStringLiteral("mosquitto_pub"));
    const QString sub = QStandardPaths::findExecutable(QStringLiteral("mosquitto_sub"));
    if (pub.isEmpty() || sub.isEmpty()) {
        fail(QStringLiteral("mosquitto_pub or mosquitto_sub is not installed"));
        return latencies;
    }
    const QString topic = QStringLiteral("bench/room-latency/") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QStringList where = {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                               QString::number(port), QStringLiteral("-t"), topic};
    QProcess subscriber;
    QProcess publisher;
    QByteArray buffer;
    QHash<QByteArray, qint64> arrived;
    QObject::connect(&subscriber, &QProcess::readyReadStandardOutput, &subscriber, [&] {
        const qint64 now = monotonicNs();
        buffer.append(subscriber.readAllStandardOutput());
        qsizetype end;
        while ((end = buffer.indexOf('\n')) >= 0) {
            arrived.insert(buffer.left(end), now);
            buffer.remove(0, end + 1);
        }
    });
    subscriber.start(sub, where);
    publisher.start(pub, where + QStringList{QStringLiteral("-l")});
    if (!subscriber.waitForStarted() || !publisher.waitForStarted()) {
        fail(QStringLiteral("mosquitto's clients did not start"));
        return latencies;
    }
    // Probes until the subscription stands.
    const bool subscribed = QTest::qWaitFor([&] {
        publisher.write("probe\n");
        publisher.waitForBytesWritten(1000);
        return QTest::qWaitFor([&] { return arrived.contains("probe"); }, 100);
    }, 10000);
    if (!subscribed) {
        fail(QStringLiteral("mosquitto_sub got nothing"));
        return latencies;
    }
    QList<QByteArray> sent;
    for (int index = 0; index < count; ++index) {
        const QByteArray line = QByteArray::number(index) + ' ' + QByteArray::number(monotonicNs());
        // Into the pipe at once, not when the event loop next turns.
        publisher.write(line + '\n');
        publisher.waitForBytesWritten(1000);
        sent << line;
        QTest::qWait(intervalMs);
    }
    if (!QTest::qWaitFor([&] { return arrived.contains(sent.constLast()); }, 5000))
        fail(QStringLiteral("mosquitto_sub did not get the last line"));
    for (const QByteArray &line : std::as_const(sent)) {
        if (arrived.contains(line))
            latencies.push_back(ms(arrived.value(line) - line.split(' ').at(1).toLongLong()));
    }
    publisher.closeWriteChannel();
    publisher.waitForFinished(5000);
    subscriber.terminate();
    subscriber.waitForFinished(5000);
    return latencies;
}

}  // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption strokesOption(QStringLiteral("strokes"), QStringLiteral("Strokes to draw (200)."),
                                           QStringLiteral("count"), QStringLiteral("200"));
    const QCommandLineOption intervalOption(QStringLiteral("interval"), QStringLiteral("Milliseconds between strokes (300)."),
                                            QStringLiteral("ms"), QStringLiteral("300"));
    parser.addOption(strokesOption);
    parser.addOption(intervalOption);
    parser.process(application);
    const int count = std::max(1, parser.value(strokesOption).toInt());
    const int intervalMs = std::max(0, parser.value(intervalOption).toInt());

    if (!PeerRoomServices::brokerInstalled()) {
        std::printf("[SKIP] mosquitto is not installed\n");
        return 0;
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::printf("[SKIP] no X display: run under xvfb-run\n");
        return 0;
    }

    Room room;
    if (!room.open())
        return 1;
    std::vector<Stroke> strokes;
    if (!drawStrokes(room, count, intervalMs, strokes) || !collect(room, strokes))
        return 1;
    const std::vector<double> base = baseline(room.services.mqttPort(), count, intervalMs);
    room.member.stop();
    room.host.stop();

    std::vector<double> total;
    std::vector<double> compose;
    std::vector<double> publish;
    std::vector<double> transit;
    std::vector<double> apply;
    int complete = 0;
    for (const Stroke &stroke : strokes) {
        if (!stroke.applied)
            continue;
        total.push_back(ms(stroke.applied - stroke.commit));
        if (!stroke.sent || !stroke.published || !stroke.received)
            continue;
        ++complete;
        compose.push_back(ms(stroke.sent - stroke.commit));
        publish.push_back(ms(stroke.published - stroke.sent));
        transit.push_back(ms(stroke.received - stroke.published));
        apply.push_back(ms(stroke.applied - stroke.received));
    }

    std::printf("room_latency: %d strokes %d ms apart; %zu applied on the member (%d with every step timed)\n",
                count, intervalMs, total.size(), complete);
    printRow("commit->apply", total);
    printRow("compose", compose);
    printRow("publish", publish);
    printRow("transit", transit);
    printRow("apply", apply);
    std::printf("baseline: %zu of %d lines mosquitto_pub -l -> mosquitto_sub\n", base.size(), count);
    printRow("pub->sub", base);
    const double ratio = percentile(total, 0.5) / percentile(base, 0.5);
    const bool met = total.size() == size_t(count) && ratio <= Goal;
    std::printf("goal: median within %.0fx of the baseline median: %.1fx -> %s\n", Goal, ratio, met ? "met" : "NOT met");
    return 0;
}
