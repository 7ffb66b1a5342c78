#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>

class MvCanvasView;
class MvItemModel;
class MvItemModelList;
class QQuickItem;
class QQuickWindow;

// The command console of the peer program: the program started as it always starts, plus one
// line-oriented console on stdin and stdout through which a driving test or benchmark works it
// as a person in a room would.
//
// Every command line gets exactly one answer line, "ok ..." or "fail <why>", in command order
// (a command that waits for the room answers when it is done; later lines wait for it). Lines
// that start with "event " come unasked:
//   event ready                       the window shows the editor with a page
//   event added <name> <ns>           an item joined the current page
//   event removed <name> <ns>         an item left the current page
//   event received <ns> <ids>         the room client's queue poll brought room messages naming
//                                     these elements (comma separated, "-" when none)
// Times are CLOCK_MONOTONIC in nanoseconds, the clock every process of the machine shares.
//
// Commands:
//   host                              opens a room as its host through the room views' "Invite
//                                     member", closes its QR code dialog; ok <room id>
//   join <room id> <name>             joins the room as a member through the room views' "Join";
//                                     ok <member id>
//   eval <script>                     runs the script with the editor as its scope; ok <result>
//   stroke <x>,<y> <x>,<y> ...        presses the left button at the first point, moves through
//                                     the others and releases at the last (window coordinates);
//                                     ok <new item> <ns when it joined the page> <ns after release>
//   key <sequence>                    types the key sequence ("Ctrl+Z")
//   items                             ok <count> <names of the current page's items>
//   screenshot <png path>             ok <width>x<height>
//   window                            ok <X window id of the program's window, decimal>
//   locate <text>                     ok <x> <y>: the screen point at the centre of the shown,
//                                     enabled item whose text, tip, placeholder or object name is
//                                     <text> (the rest of the line), for a click from outside
//   quit                              ok, then the program ends
//
// The environment names the stand-ins (test code only; the program itself reads none of it):
// MIRVALE_PEER_AWS_URL (the AWS services) and MIRVALE_PEER_MQTT_WS_PORT (the broker's plain
// WebSocket listener).
class PeerConsole : public QObject
{
    Q_OBJECT

public:
    // Before the application starts: the broker seam, and the first-start questions answered as
    // by a user who has used the program before.
    static void prepareProgram();

    explicit PeerConsole(QObject *parent = nullptr);
    ~PeerConsole() override;

    static qint64 monotonicNs();
    // One whole line on stdout (any thread).
    static void print(const QString &line);

private Q_SLOTS:
    void onStepsFinished(bool ok, const QString &answer);

private:
    void waitForWindow();
    bool setUpRoomClient();
    void firstStroke();
    void readInput();
    void runNext();
    void run(const QString &line);
    void answer(bool ok, const QString &text);

    QString eval(const QString &script, bool *ok = nullptr) const;
    bool activateWindow();
    void stroke(const QStringList &points);
    void key(const QString &sequence);
    void screenshot(const QString &path);
    void locate(const QString &text);

    void followPage();
    void watchReceived();

    QSocketNotifier *m_input = nullptr;
    QByteArray m_buffer;
    QStringList m_pending;
    bool m_busy = false;
    bool m_ready = false;
    QTimer m_windowPoll;

    QPointer<QQuickWindow> m_window;
    std::unique_ptr<QObject> m_steps;
    QPointer<MvCanvasView> m_canvas;
    QPointer<MvItemModelList> m_items;
    QList<QMetaObject::Connection> m_itemConnections;
    // The first item that joined the page during a stroke, and when.
    QString m_strokeItem;
    qint64 m_strokeItemNs = 0;
    bool m_inStroke = false;
};
