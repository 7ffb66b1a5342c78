// A room from start to end as two people see it, each at a program window on an X server of its
// own, worked only with the pointer and the keyboard through the X servers (xdotool): the host
// invites, the room id is read off the QR code on the host's screen (zbarimg), the member joins
// with it, the host lists the member and lets it edit, the member inserts a picture and draws,
// the host ends the room. The consoles of the programs only find where things are shown, take
// pictures and read state; they take no step. Every step leaves pictures of both windows in
// the output folder.

#include "PeerDisplay.h"
#include "PeerProcess.h"
#include "PeerRoomServices.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// The picture the member inserts: one colour that nothing else on a board has.
constexpr QRgb PictureColour = 0xffd2321e;

// The room id as the member types it: the join pop draws the "C" of a cloud room itself.
QString typedRoomId(const QString &roomId)
{
    return roomId.startsWith(QLatin1Char('C')) ? roomId.mid(1) : roomId;
}

// What a QR code in the picture says, or empty.
QString decodeQrCode(const QString &picture)
{
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"), picture});
    if (!zbar.waitForFinished(20000) || zbar.exitStatus() != QProcess::NormalExit || zbar.exitCode() != 0)
        return {};
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

// Pixels of about the colour in the picture.
int pixelsOf(const QImage &image, QRgb colour)
{
    const QImage picture = image.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < picture.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            count += std::abs(qRed(line[x]) - qRed(colour)) + std::abs(qGreen(line[x]) - qGreen(colour))
                         + std::abs(qBlue(line[x]) - qBlue(colour))
                     < 40;
        }
    }
    return count;
}

// Pixels in the region far from the page's colour there (ink).
int inkPixels(const QImage &image, const QRect &region)
{
    const QImage picture = image.convertToFormat(QImage::Format_RGB32);
    const QRect area = region & picture.rect();
    const QRgb page = picture.pixel(area.topLeft());
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = picture.pixel(x, y);
            ink += std::abs(qRed(p) - qRed(page)) + std::abs(qGreen(p) - qGreen(page)) + std::abs(qBlue(p) - qBlue(page)) > 96;
        }
    }
    return ink;
}

QRect boundsOf(const QList<QPoint> &points, int margin)
{
    QRect bounds(points.constFirst(), QSize(1, 1));
    for (const QPoint &point : points)
        bounds |= QRect(point, QSize(1, 1));
    return bounds.adjusted(-margin, -margin, margin, margin);
}

// A wave across the lower part of the board, away from the inserted picture at the centre.
QList<QPoint> wave()
{
    QList<QPoint> points;
    for (int x = 500; x <= 1100; x += 20)
        points << QPoint(x, 860 + int(40 * std::sin((x - 500) / 90.0)));
    return points;
}

}  // namespace

// One person at one window: the program, the X server it shows on and the hands on it.
struct Seat
{
    explicit Seat(const QString &name) : peer(name) {}

    PeerDisplay display;
    PeerProcess peer;
    QString window;
};

class RoomWindows : public QObject
{
    Q_OBJECT

private:
    // On a failed step: the peer's story and where its room stands to stderr, a picture of its
    // window in the output folder, and false.
    bool told(bool ok, Seat &seat)
    {
        if (ok)
            return true;
        const QString error = seat.peer.report();
        QString state;
        seat.peer.command(QStringLiteral("eval 'mode ' + Mirvale.cloud.mode + ', connection ' + Mirvale.cloud.connectionState"
                                         " + ', read-only ' + Mirvale.cloud.isReadOnly + ', waiting ' + Mirvale.cloud.dataSyncDialog.visible"
                                         " + ', told ' + (toolBar.dialogs.shown && toolBar.dialogs.shown.visible"
                                         " ? toolBar.dialogs.shown.contentText : '-')"),
                          &state, 5000);
        const QString picture = m_output.filePath(QStringLiteral("failed-%1.%2.png").arg(++m_failures).arg(seat.peer.name()));
        seat.peer.command(QStringLiteral("screenshot ") + picture, nullptr, 5000);
        std::fprintf(stderr, "%s\n%s\n---- %s: room ----\n%s\nthe window: %s\n", qPrintable(seat.display.error()),
                     qPrintable(error), qPrintable(seat.peer.name()), qPrintable(state), qPrintable(picture));
        return false;
    }

    // Where the window shows the text (a label, a tip, a placeholder), once it has stopped moving:
    // pops slide and grow into place.
    bool locate(Seat &seat, const QString &text, QPoint *point)
    {
        QString before;
        QString now;
        const bool settled = QTest::qWaitFor([&] {
            before = now;
            now.clear();
            QTest::qWait(150);
            seat.peer.command(QStringLiteral("locate ") + text, &now, 5000);
            return !now.isEmpty() && now == before;
        }, 20000);
        if (!settled)
            return told(false, seat);
        const QStringList xy = now.split(QLatin1Char(' '));
        *point = QPoint(xy.value(0).toInt(), xy.value(1).toInt());
        return true;
    }

    // Clicks what the window shows under that text.
    bool clickOn(Seat &seat, const QString &text)
    {
        QPoint point;
        return locate(seat, text, &point) && told(seat.display.click(point), seat);
    }

    // Waits until the window shows the text.
    bool waitShown(Seat &seat, const QString &text, int timeoutMs = 30000)
    {
        const bool shown = QTest::qWaitFor([&] { return seat.peer.command(QStringLiteral("locate ") + text, nullptr, 5000); },
                                           timeoutMs);
        return told(shown, seat);
    }

    QString evaluate(Seat &seat, const QString &script)
    {
        QString answer;
        if (!seat.peer.command(QStringLiteral("eval ") + script, &answer))
            told(false, seat);
        return answer;
    }

    bool waitTrue(Seat &seat, const QString &script, int timeoutMs = 60000)
    {
        const bool reached = QTest::qWaitFor([&] {
            QString answer;
            return seat.peer.command(QStringLiteral("eval ") + script, &answer, 5000) && answer == QLatin1String("true");
        }, timeoutMs);
        return told(reached, seat);
    }

    // Pictures of both windows for the step; the host's and the member's paths.
    void takePictures(const QString &step, QString *hostPicture = nullptr, QString *memberPicture = nullptr)
    {
        ++m_step;
        for (Seat *seat : {m_host.get(), m_member.get()}) {
            const QString path = m_output.filePath(QStringLiteral("%1-%2.%3.png").arg(m_step, 2, 10, QLatin1Char('0'))
                                                       .arg(step, seat->peer.name()));
            QVERIFY2(told(seat->peer.command(QStringLiteral("screenshot ") + path), *seat), qPrintable(seat->peer.error()));
            if (seat == m_host.get() && hostPicture)
                *hostPicture = path;
            if (seat == m_member.get() && memberPicture)
                *memberPicture = path;
        }
    }

    bool startSeat(Seat &seat)
    {
        if (!seat.display.start())
            return told(false, seat);
        QProcessEnvironment environment = m_services->peerEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), seat.display.display());
        if (!seat.peer.start(PeerRoomServices::peerProgram(), m_services->envFile(), environment))
            return told(false, seat);
        return told(seat.peer.command(QStringLiteral("window"), &seat.window), seat);
    }

    std::unique_ptr<PeerRoomServices> m_services;
    std::unique_ptr<Seat> m_host;
    std::unique_ptr<Seat> m_member;
    QTemporaryDir m_files;
    QDir m_output;
    int m_step = 0;
    int m_failures = 0;
    QString m_roomId;
    QString m_memberId;

private Q_SLOTS:
    void initTestCase()
    {
        if (!PeerRoomServices::brokerInstalled())
            QSKIP("mosquitto is not installed");
        if (!PeerDisplay::toolsInstalled() || QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
            QSKIP("the test needs Xvfb, xdotool and zbarimg");
        const QString output = QStringLiteral(PEERS_OUTPUT_DIR "/room-windows");
        QDir(output).removeRecursively();
        QVERIFY(QDir().mkpath(output));
        m_output.setPath(output);

        m_services = std::make_unique<PeerRoomServices>();
        QVERIFY2(m_services->start(), qPrintable(m_services->error()));
        m_host = std::make_unique<Seat>(QStringLiteral("host"));
        m_member = std::make_unique<Seat>(QStringLiteral("member"));
        QVERIFY2(startSeat(*m_host), qPrintable(m_host->peer.error()));
        QVERIFY2(startSeat(*m_member), qPrintable(m_member->peer.error()));
    }

    void cleanupTestCase()
    {
        for (Seat *seat : {m_member.get(), m_host.get()}) {
            if (seat) {
                seat->peer.stop();
                seat->display.stop();
            }
        }
    }

    // "Add member", "Invite member": the room opens and its QR code dialog shows the room's
    // link, whose end is the room id the room server gave.
    void hostOpensRoom()
    {
        QVERIFY(clickOn(*m_host, QStringLiteral("Add member")));
        QVERIFY(clickOn(*m_host, QStringLiteral("Invite member")));
        QVERIFY(waitTrue(*m_host, QStringLiteral("Mirvale.cloud.mode === MVLCloud.ModeHost && toolBar.roomIdQRCodeDialog.visible"
                                                 " && !toolBar.roomIdQRCodeDialog.isLoading")));
        // The dialog's opening has come to rest before the picture.
        QTest::qWait(1000);
        QString hostPicture;
        takePictures(QStringLiteral("room-opened"), &hostPicture);
        const QString link = decodeQrCode(hostPicture);
        QVERIFY2(!link.isEmpty(), qPrintable(QStringLiteral("no QR code in ") + hostPicture));
        const QRegularExpressionMatch id = QRegularExpression(QStringLiteral("/(C[0-9A-Za-z]+)$")).match(link);
        QVERIFY2(id.hasMatch(), qPrintable(QStringLiteral("the QR code says \"%1\"").arg(link)));
        m_roomId = id.captured(1);
        QVERIFY(!m_services->stack().fixture.server.hostOf(m_roomId).isEmpty());

        // A click beside the dialog closes it and the board is the host's again.
        QVERIFY(told(m_host->display.click(QPoint(960, 40)), *m_host));
        QVERIFY(waitTrue(*m_host, QStringLiteral("!toolBar.roomIdQRCodeDialog.visible")));
    }

    // "Add member", "Join whiteboard", the room id and a name, "Join": the member is in the room.
    void memberJoins()
    {
        QVERIFY(!m_roomId.isEmpty());
        QVERIFY(clickOn(*m_member, QStringLiteral("Add member")));
        QVERIFY(clickOn(*m_member, QStringLiteral("Join whiteboard")));
        QVERIFY(waitShown(*m_member, QStringLiteral("Enter room ID")));
        QVERIFY(told(m_member->display.focus(m_member->window), *m_member));
        QVERIFY(clickOn(*m_member, QStringLiteral("Enter room ID")));
        QVERIFY(told(m_member->display.type(typedRoomId(m_roomId)), *m_member));
        QVERIFY(clickOn(*m_member, QStringLiteral("Enter name")));
        QVERIFY(told(m_member->display.type(QStringLiteral("Ann")), *m_member));
        takePictures(QStringLiteral("join-filled-in"));
        QVERIFY(clickOn(*m_member, QStringLiteral("Join")));
        QVERIFY(waitTrue(*m_member, QStringLiteral("Mirvale.cloud.mode === MVLCloud.ModeClient && !Mirvale.cloud.dataSyncDialog.visible")));
        m_memberId = evaluate(*m_member, QStringLiteral("Mirvale.cloud.memberId"));
        QVERIFY(m_services->stack().fixture.server.membersOf(m_roomId).contains(m_memberId));
        QCOMPARE(evaluate(*m_member, QStringLiteral("Mirvale.cloud.roomId")), m_roomId);
        takePictures(QStringLiteral("member-joined"));
    }

    // The host's participants panel lists the member by name; its editable badge lets it edit.
    void hostListsAndEnablesMember()
    {
        QVERIFY(!m_memberId.isEmpty());
        QVERIFY(clickOn(*m_host, QStringLiteral("Member list")));
        QVERIFY(waitShown(*m_host, QStringLiteral("Ann")));
        QVERIFY(waitShown(*m_host, QStringLiteral("2 Participants")));
        takePictures(QStringLiteral("member-listed"));
        QCOMPARE(evaluate(*m_member, QStringLiteral("Mirvale.cloud.isReadOnly")), QStringLiteral("true"));

        QVERIFY(clickOn(*m_host, QStringLiteral("Editable")));
        QVERIFY(waitTrue(*m_member, QStringLiteral("!Mirvale.cloud.isReadOnly && Mirvale.cloud.isActive"), 30000));
        // The badge now offers taking the right back.
        QVERIFY(waitShown(*m_host, QStringLiteral("Not Editable")));
        takePictures(QStringLiteral("member-editable"));
    }

    // The member inserts a picture from a file and draws; the host's board shows both.
    void memberInsertsPictureAndDraws()
    {
        QVERIFY(waitTrue(*m_member, QStringLiteral("!Mirvale.cloud.isReadOnly")));
        QImage picture(320, 240, QImage::Format_RGB32);
        picture.fill(PictureColour);
        const QString file = m_files.filePath(QStringLiteral("red-card.png"));
        QVERIFY(picture.save(file));

        m_host->peer.clearEvents();
        QVERIFY(clickOn(*m_member, QStringLiteral("Import files")));
        QVERIFY(clickOn(*m_member, QStringLiteral("Image files")));
        // The file dialog is a window of its own: it takes the keyboard and the file's path.
        QStringList dialogs;
        QVERIFY2(QTest::qWaitFor([&] { return !(dialogs = m_member->display.windowsNamed(QStringLiteral("Select image"))).isEmpty(); },
                                 20000),
                 "no file dialog");
        QTest::qWait(500);
        QVERIFY(told(m_member->display.focus(dialogs.constLast()), *m_member));
        QVERIFY(told(m_member->display.key(QStringLiteral("ctrl+a")) && m_member->display.type(file)
                         && m_member->display.key(QStringLiteral("Return")),
                     *m_member));
        QStringList added;
        QVERIFY(told(m_host->peer.waitForEvent(QStringLiteral("added "), &added, 30000), *m_host));
        const QString image = added.value(1);
        QCOMPARE(evaluate(*m_host, QStringLiteral("canvas.pageModel.findByName(\"%1\").type === MVLModuleItem.TypeImage").arg(image)),
                 QStringLiteral("true"));

        // The file dialog's list of path completions outlives the dialog and takes the next
        // click for itself; a click on an empty spot of the board puts it away, as a person's does.
        QVERIFY(told(m_member->display.click(QPoint(1700, 200)), *m_member));
        // The member's picture is uploaded and selected again before the pen is taken up.
        QVERIFY(waitTrue(*m_member, QStringLiteral("canvas.pageModel.findByName(\"%1\").isContentValid").arg(image)));
        QTest::qWait(500);
        QVERIFY(clickOn(*m_member, QStringLiteral("Pen")));
        QVERIFY(waitTrue(*m_member, QStringLiteral("mode === MVLStyle.penMode")));
        // The pen's pop opened with it; a tap on the board closes it and draws nothing.
        QVERIFY(told(m_member->display.click(QPoint(1700, 200)), *m_member));
        QVERIFY(waitTrue(*m_member, QStringLiteral("!toolBar.isBarOpened")));
        const QList<QPoint> stroke = wave();
        QVERIFY(told(m_member->display.drag(stroke), *m_member));
        QVERIFY(told(m_host->peer.waitForEvent(QStringLiteral("added "), &added, 30000), *m_host));
        QVERIFY(added.value(1) != image);

        // The host's window shows the picture's colour and the stroke's ink.
        QTest::qWait(1000);
        QString hostPicture;
        QString memberPicture;
        takePictures(QStringLiteral("picture-and-stroke"), &hostPicture, &memberPicture);
        const QImage host(hostPicture);
        QVERIFY2(pixelsOf(host, PictureColour) > 5000, qPrintable(QStringLiteral("no picture on the host's board: ") + hostPicture));
        QVERIFY2(inkPixels(host, boundsOf(stroke, 20)) > 300,
                 qPrintable(QStringLiteral("no stroke on the host's board: ") + hostPicture));
    }

    // "End room", "OK": the member is told that the room has ended and keeps the board.
    void hostEndsRoom()
    {
        QVERIFY(!m_memberId.isEmpty());
        const QString items = evaluate(*m_member, QStringLiteral("canvas.pageModel.items.count"));
        QVERIFY(waitShown(*m_host, QStringLiteral("End room")));
        QVERIFY(clickOn(*m_host, QStringLiteral("End room")));
        QVERIFY(waitShown(*m_host, QStringLiteral("All members in the room will be drop out. Do you want to close Cloud whiteboard?")));
        QVERIFY(clickOn(*m_host, QStringLiteral("OK")));
        QVERIFY(waitShown(*m_member, QStringLiteral("The Cloud Whiteboard has ended. You can keep on editing contents on the whiteboard.")));
        QVERIFY(waitTrue(*m_member, QStringLiteral("Mirvale.cloud.mode === MVLCloud.ModeLocal")));
        QVERIFY(waitTrue(*m_host, QStringLiteral("Mirvale.cloud.mode === MVLCloud.ModeLocal")));
        QCOMPARE(evaluate(*m_member, QStringLiteral("canvas.pageModel.items.count")), items);
        takePictures(QStringLiteral("room-ended"));

        // Confirmed, the member's board shows what the room left on it: the picture and the stroke.
        QVERIFY(clickOn(*m_member, QStringLiteral("Confirm")));
        QVERIFY(waitTrue(*m_member, QStringLiteral("!toolBar.dialogs.shown || !toolBar.dialogs.shown.visible")));
        QTest::qWait(1000);
        QString memberPicture;
        takePictures(QStringLiteral("board-kept"), nullptr, &memberPicture);
        const QImage member(memberPicture);
        QVERIFY2(pixelsOf(member, PictureColour) > 5000, qPrintable(QStringLiteral("the picture left the member's board: ") + memberPicture));
        QVERIFY2(inkPixels(member, boundsOf(wave(), 20)) > 300, qPrintable(QStringLiteral("the stroke left the member's board: ") + memberPicture));
    }
};

QTEST_MAIN(RoomWindows)

#include "tst_mvroomwindows.moc"
