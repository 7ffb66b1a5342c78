// Two instances of the program in one room: the host and a member, each started as the program
// starts (its own lock, home and settings), both on the X server the test runs on, worked through
// their consoles. The room's services run in this process on loopback: the room server and its
// storage, the AWS stand-in that carries every edit, the broker and shadow service that carry
// presence and editing rights. The host opens the room and the member joins it through the room
// views' own flows, asked for through the consoles (tst_mvroomwindows clicks them).

#include "AwsStandIn.h"
#include "PeerProcess.h"
#include "PeerRoomServices.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRect>
#include <QtTest>

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <memory>

namespace {

// A wave across the upper middle of the page, and another lower down: window coordinates of both
// windows, which show the page alike.
QList<QPoint> wave(int top)
{
    QList<QPoint> points;
    for (int x = 600; x <= 1200; x += 20)
        points << QPoint(x, top + int(40 * std::sin((x - 600) / 90.0)));
    return points;
}

QString strokeCommand(const QList<QPoint> &points)
{
    QStringList words;
    for (const QPoint &point : points)
        words << QStringLiteral("%1,%2").arg(point.x()).arg(point.y());
    return QStringLiteral("stroke ") + words.join(QLatin1Char(' '));
}

QRect boundsOf(const QList<QPoint> &points, int margin)
{
    QRect bounds(points.constFirst(), QSize(1, 1));
    for (const QPoint &point : points)
        bounds |= QRect(point, QSize(1, 1));
    return bounds.adjusted(-margin, -margin, margin, margin);
}

// The share of pixels in the region whose colour differs by more than the tolerance in a channel.
double differingShare(const QImage &a, const QImage &b, const QRect &region, int tolerance)
{
    const QRect area = region & a.rect() & b.rect();
    const QImage left = a.convertToFormat(QImage::Format_RGB32);
    const QImage right = b.convertToFormat(QImage::Format_RGB32);
    qint64 differing = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = left.pixel(x, y);
            const QRgb q = right.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance
                || std::abs(qBlue(p) - qBlue(q)) > tolerance)
                ++differing;
        }
    }
    return area.isEmpty() ? 1.0 : double(differing) / (qint64(area.width()) * area.height());
}

// Pixels in the region that are not the page's (the stroke's ink), so that a comparison of two
// empty pages cannot pass for one of two strokes.
int inkPixels(const QImage &image, const QRect &region, QRgb page)
{
    const QImage picture = image.convertToFormat(QImage::Format_RGB32);
    int ink = 0;
    const QRect area = region & picture.rect();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = picture.pixel(x, y);
            ink += std::abs(qRed(p) - qRed(page)) + std::abs(qGreen(p) - qGreen(page)) + std::abs(qBlue(p) - qBlue(page)) > 96;
        }
    }
    return ink;
}

}  // namespace

// Checks a step of the peers; on failure their reports go to stderr and the first one's error is
// the message.
#define PEER_VERIFY(condition, ...)                                                                          \
    do {                                                                                                     \
        const std::initializer_list<PeerProcess *> peers_ = {__VA_ARGS__};                                 \
        QVERIFY2(told(bool(condition), peers_), qPrintable((*peers_.begin())->error()));                     \
    } while (false)

class RoomPeers : public QObject
{
    Q_OBJECT

private:
    // A failed step: the whole story of the peers, and where their rooms stand, goes to stderr
    // (a test message is cut short).
    static bool told(bool ok, std::initializer_list<PeerProcess *> peers)
    {
        if (ok)
            return true;
        for (PeerProcess *peer : peers) {
            const QString error = peer->report();
            QString state;
            peer->command(QStringLiteral("eval 'page ' + canvas.pageModel.objectName + ', mode ' + Mirvale.cloud.mode"
                                         " + ', active ' + Mirvale.cloud.isActive + ', read-only ' + Mirvale.cloud.isReadOnly"
                                         " + ', suspended ' + Mirvale.cloud.isSuspended + ', busy ' + Mirvale.cloud.isBusy()"),
                          &state, 5000);
            std::fprintf(stderr, "%s\n---- %s: room ----\n%s\n", qPrintable(error), qPrintable(peer->name()),
                         qPrintable(state));
        }
        return false;
    }

    // The room messages the host published so far (their FIFO copies), in order.
    QList<QJsonObject> published() const
    {
        QList<QJsonObject> messages;
        for (const auto &request : m_services->stack().aws->requestLog(QStringLiteral("Publish"))) {
            if (request.target == RoomStack::FifoTopic)
                messages << QJsonDocument::fromJson(request.fields.value(QStringLiteral("Message")).toUtf8()).object();
        }
        return messages;
    }

    // Whether a published message of the event names the element.
    bool wasPublished(const QString &event, const QString &elementId) const
    {
        for (const QJsonObject &message : published()) {
            if (message.value(QStringLiteral("event")).toString() != event)
                continue;
            for (const QJsonValue &element : message.value(QStringLiteral("elements")).toArray()) {
                if (element.toObject().value(QStringLiteral("element_id")).toString() == elementId)
                    return true;
            }
        }
        return false;
    }

    bool waitPublished(const QString &event, const QString &elementId)
    {
        return QTest::qWaitFor([&] { return wasPublished(event, elementId); }, 15000);
    }

    // Draws on the peer and gives the new item's name; a stroke that makes no item leaves the
    // peer's window in the output folder for the failure message.
    QString draw(PeerProcess &peer, const QList<QPoint> &stroke)
    {
        QString answer;
        if (peer.command(strokeCommand(stroke), &answer))
            return answer.section(QLatin1Char(' '), 0, 0);
        told(false, {&peer});
        const QString picture = m_output.filePath(peer.name() + QStringLiteral("-failed-stroke.png"));
        if (peer.command(QStringLiteral("screenshot ") + picture))
            std::fprintf(stderr, "the window: %s\n", qPrintable(picture));
        return {};
    }

    // Both windows, and the share of the stroke's region in which they differ.
    void compareWindows(const QList<QPoint> &stroke, const QString &name, QImage *sideBySide = nullptr)
    {
        const QString hostPicture = m_output.filePath(name + QStringLiteral(".host.png"));
        const QString memberPicture = m_output.filePath(name + QStringLiteral(".member.png"));
        PEER_VERIFY(m_host->command(QStringLiteral("screenshot ") + hostPicture), m_host.get());
        PEER_VERIFY(m_member->command(QStringLiteral("screenshot ") + memberPicture), m_member.get());
        const QImage host(hostPicture);
        const QImage member(memberPicture);
        QVERIFY(!host.isNull() && !member.isNull());
        QCOMPARE(member.size(), host.size());

        const QRect region = boundsOf(stroke, 30);
        const QRgb page = host.pixel(region.topLeft());
        QVERIFY2(inkPixels(host, region, page) > 300, "the host's window shows no stroke there");
        const double share = differingShare(host, member, region, 48);
        if (sideBySide) {
            QImage both(host.width() * 2, host.height(), QImage::Format_RGB32);
            QPainter painter(&both);
            painter.drawImage(0, 0, host);
            painter.drawImage(host.width(), 0, member);
            painter.end();
            *sideBySide = both;
        }
        QVERIFY2(share <= 0.02, qPrintable(QStringLiteral("%1: %2 of the stroke's region differs between the "
                                                           "windows (%3, %4)")
                                               .arg(name).arg(share).arg(hostPicture, memberPicture)));
        QFile::remove(hostPicture);
        QFile::remove(memberPicture);
    }

    std::unique_ptr<PeerRoomServices> m_services;
    std::unique_ptr<PeerProcess> m_host;
    std::unique_ptr<PeerProcess> m_member;
    QString m_roomId;
    QString m_memberId;
    QDir m_output{QStringLiteral(PEERS_OUTPUT_DIR)};

private Q_SLOTS:
    void initTestCase()
    {
        if (!PeerRoomServices::brokerInstalled())
            QSKIP("mosquitto is not installed");
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("the peers need an X server (run under xvfb-run, as scripts/test.sh does)");
        m_services = std::make_unique<PeerRoomServices>();
        QVERIFY2(m_services->start(), qPrintable(m_services->error()));

        m_host = std::make_unique<PeerProcess>(QStringLiteral("host"));
        PEER_VERIFY(m_host->start(PeerRoomServices::peerProgram(), m_services->envFile(),
                                  m_services->peerEnvironment()),
                    m_host.get());
        // Before the room: a stroke and Ctrl+Z stay on this board, nothing is published.
        PEER_VERIFY(m_host->command(QStringLiteral("eval mode = MVLStyle.penMode")), m_host.get());
        const QString local = draw(*m_host, wave(300));
        QVERIFY(!local.isEmpty());
        PEER_VERIFY(m_host->command(QStringLiteral("key Ctrl+Z")), m_host.get());
        PEER_VERIFY(m_host->waitForEvent(QStringLiteral("removed ") + local), m_host.get());
        QVERIFY(m_services->stack().aws->requestLog(QStringLiteral("Publish")).isEmpty());

        PEER_VERIFY(m_host->command(QStringLiteral("host"), &m_roomId, 60000), m_host.get());
        QVERIFY(m_roomId.startsWith(QLatin1Char('C')));
        QCOMPARE(m_services->stack().fixture.server.hostOf(m_roomId).isEmpty(), false);
        PEER_VERIFY(m_host->command(QStringLiteral("eval mode = MVLStyle.penMode")), m_host.get());
    }

    void cleanupTestCase()
    {
        if (m_member)
            m_member->stop();
        if (m_host)
            m_host->stop();
    }

    // Drawn, undone and redone on the host: each step is published as its room message, the
    // undo as the opposite event.
    void hostStrokeIsPublished()
    {
        const QString name = draw(*m_host, wave(300));
        QVERIFY(!name.isEmpty());
        QVERIFY2(waitPublished(QStringLiteral("addItems"), name), "the stroke was not published");

        PEER_VERIFY(m_host->command(QStringLiteral("eval undo()")), m_host.get());
        PEER_VERIFY(m_host->waitForEvent(QStringLiteral("removed ") + name), m_host.get());
        QVERIFY2(waitPublished(QStringLiteral("delItems"), name), "the undo was not published");

        PEER_VERIFY(m_host->command(QStringLiteral("eval redo()")), m_host.get());
        PEER_VERIFY(m_host->waitForEvent(QStringLiteral("added ") + name), m_host.get());
        QTRY_COMPARE_WITH_TIMEOUT(published().constLast().value(QStringLiteral("event")).toString(),
                                  QStringLiteral("addItems"), 15000);

        // The board starts empty for what follows.
        PEER_VERIFY(m_host->command(QStringLiteral("eval undo()")), m_host.get());
        PEER_VERIFY(m_host->waitForEvent(QStringLiteral("removed ") + name), m_host.get());
        QTRY_COMPARE_WITH_TIMEOUT(published().constLast().value(QStringLiteral("event")).toString(),
                                  QStringLiteral("delItems"), 15000);
    }

    void memberJoins()
    {
        m_member = std::make_unique<PeerProcess>(QStringLiteral("member"));
        PEER_VERIFY(m_member->start(PeerRoomServices::peerProgram(), m_services->envFile(),
                                    m_services->peerEnvironment()),
                    m_member.get());
        PEER_VERIFY(m_member->command(QStringLiteral("join %1 Ann").arg(m_roomId), &m_memberId, 60000),
                    m_member.get(), m_host.get());
        QVERIFY(!m_memberId.isEmpty());
        QCOMPARE(m_services->stack().fixture.server.membersOf(m_roomId).contains(m_memberId), true);
        // The host's board was empty when the member loaded it.
        QString items;
        PEER_VERIFY(m_member->command(QStringLiteral("items"), &items), m_member.get());
        QCOMPARE(items, QStringLiteral("0"));
    }

    // The host draws: the member's board shows the stroke; the host undoes: it leaves the member's.
    // The host grants the member editing: the member draws and the host sees it; the member
    // undoes: it leaves the host's board.
    void strokesTravelBothWays()
    {
        if (m_memberId.isEmpty())
            QSKIP("the member did not join");
        const QList<QPoint> hostWave = wave(300);
        const QString hostStroke = draw(*m_host, hostWave);
        QVERIFY(!hostStroke.isEmpty());
        PEER_VERIFY(m_member->waitForEvent(QStringLiteral("added ") + hostStroke), m_member.get(), m_host.get());

        QImage sideBySide;
        compareWindows(hostWave, QStringLiteral("host-stroke"), &sideBySide);
        QVERIFY(sideBySide.save(m_output.filePath(QStringLiteral("peers-side-by-side.png"))));

        // In a room the undo shortcut is off (a shared board's history is not the keyboard's to
        // rewind): Ctrl+Z leaves the stroke. The editor's undo still publishes the opposite edit.
        QString answer;
        PEER_VERIFY(m_host->command(QStringLiteral("key Ctrl+Z")), m_host.get());
        QTest::qWait(1000);
        PEER_VERIFY(m_host->command(QStringLiteral("items"), &answer), m_host.get());
        QCOMPARE(answer, QStringLiteral("1 ") + hostStroke);
        PEER_VERIFY(m_host->command(QStringLiteral("eval undo()")), m_host.get());
        PEER_VERIFY(m_member->waitForEvent(QStringLiteral("removed ") + hostStroke), m_member.get(), m_host.get());

        // Before the grant the member is read-only: it publishes nothing.
        PEER_VERIFY(m_member->command(QStringLiteral("eval Mirvale.cloud.isReadOnly"), &answer), m_member.get());
        QCOMPARE(answer, QStringLiteral("true"));
        PEER_VERIFY(m_host->command(QStringLiteral("eval Mirvale.cloud.publishEditable([\"%1\"], true)").arg(m_memberId)),
                    m_host.get());
        const bool editing = QTest::qWaitFor([&] {
            return m_member->command(QStringLiteral("eval Mirvale.cloud.isActive"), &answer) && answer == QLatin1String("true");
        }, 20000);
        PEER_VERIFY(editing, m_member.get(), m_host.get());

        const QList<QPoint> memberWave = wave(650);
        PEER_VERIFY(m_member->command(QStringLiteral("eval mode = MVLStyle.penMode")), m_member.get());
        const QString memberStroke = draw(*m_member, memberWave);
        QVERIFY(!memberStroke.isEmpty());
        PEER_VERIFY(m_host->waitForEvent(QStringLiteral("added ") + memberStroke), m_host.get(), m_member.get());
        compareWindows(memberWave, QStringLiteral("member-stroke"));

        PEER_VERIFY(m_member->command(QStringLiteral("eval undo()")), m_member.get());
        PEER_VERIFY(m_host->waitForEvent(QStringLiteral("removed ") + memberStroke), m_host.get(), m_member.get());
        PEER_VERIFY(m_host->command(QStringLiteral("items"), &answer), m_host.get());
        QCOMPARE(answer, QStringLiteral("0"));
    }
};

QTEST_MAIN(RoomPeers)

#include "tst_mvroompeers.moc"
