/*
 * Works the program from command lines on stdin and reports answers and events on stdout. A timer
 * polls until the editor is usable; then a warm-up stroke is spent and the current page is
 * followed, while lines read earlier wait in a queue. The queue runs one line at a time, and a
 * shared busy flag holds it while a room step is open or a nested event loop spins. Page signals
 * become events and also tell a running stroke which item it made; received room messages are
 * reported straight from the transport's thread.
 */
#include "PeerConsole.h"

#include "KelboContext.h"
#include "MvAwsManager.h"
#include "MvCanvasView.h"
#include "MvCloudManager.h"
#include "MvItemModel.h"
#include "MvItemModelList.h"
#include "MvMqttTestSeam.h"
#include "MvPageModel.h"
#include "XEnvironment.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeySequence>
#include <QPointF>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTest>

#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

// The room steps through the room views' own flows, for the driving side that works the room
// without the pointer: each answers once the room is where the step leads.
const char *const StepsQml = R"QML(
import QtQuick
import Mirvale
import Mirvale.Models

QtObject {
    id: _steps

    readonly property var editor: Mirvale.editor
    readonly property var cloud: Mirvale.cloud

    signal finished(bool ok, string answer)

    // The step waited for: until its condition holds, then its answer; or its deadline.
    property var _waiting: null

    // Answers with answer() once condition() holds; fails when it has not within the time the
    // driving side waits for an answer.
    function waitUntil(condition, answer, what) {
        _waiting = { condition: condition, answer: answer, what: what, deadline: Date.now() + 55000 }
        _poll.start()
    }

    function check() {
        const waiting = _waiting
        if (!waiting)
            return _poll.stop()
        if (waiting.condition()) {
            _poll.stop()
            _waiting = null
            return finished(true, waiting.answer())
        }
        if (Date.now() < waiting.deadline)
            return
        _poll.stop()
        _waiting = null
        const told = editor.toolBar && editor.toolBar.dialogs ? editor.toolBar.dialogs.shown : null
        finished(false, waiting.what + " did not finish: mode " + cloud.mode + ", connection " + cloud.connectionState
                 + (told && told.visible ? ", told \"" + told.contentText + "\"" : ""))
    }

    property Timer poll: Timer {
        id: _poll
        interval: 100
        repeat: true
        onTriggered: _steps.check()
    }

    // Host: the room views' "Invite member". A new room shows its QR code dialog over the
    // board; a host that goes on drawing closes it.
    function host() {
        cloud.startHosting()
        waitUntil(() => cloud.mode === MVLCloud.ModeHost && cloud.isActive, () => {
            const dialog = editor.toolBar ? editor.toolBar.roomIdQRCodeDialog : null
            if (dialog && dialog.visible)
                dialog.close()
            return cloud.roomId
        }, "hosting")
    }

    // Member: the room views' "Join" with the room id as typed (the pop draws its "C") and the name.
    function join(roomId, name) {
        cloud.startJoining(roomId.startsWith("C") ? roomId.slice(1) : roomId, name, null)
        waitUntil(() => cloud.mode === MVLCloud.ModeClient && !cloud.dataSyncDialog.visible,
                  () => cloud.memberId, "joining")
    }
}
)QML";

QString elementIdsOf(const QString &body)
{
    // The queue body is the topic's envelope; its "Message" is the room message.
    const QJsonObject envelope = QJsonDocument::fromJson(body.toUtf8()).object();
    // "Message" is a string that itself holds JSON, so it takes a second parse. Bodies that do not
    // parse become empty objects here and end as "-"; elements with the ids a and b give "a,b".
    const QJsonObject message = QJsonDocument::fromJson(envelope.value(QStringLiteral("Message")).toString().toUtf8()).object();
    QStringList ids;
    for (const QJsonValue &element : message.value(QStringLiteral("elements")).toArray())
        ids << element.toObject().value(QStringLiteral("element_id")).toString();
    return ids.isEmpty() ? QStringLiteral("-") : ids.join(QLatin1Char(','));
}

// Whether the item belongs to a tool tip, which repeats the text of the button the pointer rests on.
bool inToolTip(const QQuickItem *item)
{
    // Two walks are needed: a popup is a QObject but not an item, so it is missing from the
    // parentItem() chain and turns up only among the QObject owners of an item inside it.
    for (; item; item = item->parentItem()) {
        for (const QObject *owner = item; owner; owner = owner->parent()) {
            if (owner->inherits("QQuickToolTip"))
                return true;
        }
    }
    return false;
}

// The first shown and enabled item, in the order of the item tree, that names the text as its
// text, tip, placeholder or object name.
QQuickItem *findShown(QQuickItem *item, const QString &text)
{
    // A hidden or fully transparent item ends the search of its whole subtree, since its children
    // are not seen either.
    if (!item || !item->isVisible() || item->opacity() <= 0.0)
        return nullptr;
    // A disabled or zero-sized item is only passed over itself; its children are still searched
    // below, as an empty container may hold visible items.
    if (item->isEnabled() && item->width() > 0 && item->height() > 0 && !inToolTip(item)) {
        for (const char *property : {"text", "tipText", "placeholderText"}) {
            const QVariant value = item->property(property);
            // An item without the property returns an invalid QVariant. The match is exact,
            // including case.
            if (value.isValid() && value.toString() == text)
                return item;
        }
        if (item->objectName() == text)
            return item;
    }
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findShown(child, text))
            return found;
    }
    return nullptr;
}

// Built on first use and shared by every caller of print(), which runs on the GUI thread and on
// the transport's thread.
QMutex &printLock()
{
    static QMutex lock;
    return lock;
}

}  // namespace

void PeerConsole::prepareProgram()
{
    // An unset or non-numeric variable reads as 0, which leaves the transport as it is.
    const int port = qEnvironmentVariableIntValue("MIRVALE_PEER_MQTT_WS_PORT");
    if (port > 0)
        MvMqttTestSeam::setTransport(QStringLiteral("ws"), port);

    QCoreApplication::setOrganizationName(QStringLiteral("Mirvale"));
    QCoreApplication::setApplicationName(QStringLiteral("Mirvale"));
    XEnvironment::initialize(QStringLiteral("Mirvale"));
    // A default QSettings takes its location from the organization and application names, so both
    // must be set before this line.
    QSettings settings;
    settings.setValue(QStringLiteral("EULAUpdatedDate"),
                      XEnvironment::var(QStringLiteral("EULA.updatedDate"), QString()).toString());
    // Privacy declined: the usage statistics stay off, so nothing but the stand-ins is reached.
    settings.setValue(QStringLiteral("agreePrivacyPolicy"), 1);
    settings.sync();
}

PeerConsole::PeerConsole(QObject *parent) : QObject(parent)
{
    // Input is read from the start, even before the window exists; runNext() leaves the lines
    // queued until m_ready is set.
    m_input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(m_input, &QSocketNotifier::activated, this, &PeerConsole::readInput);
    m_windowPoll.setInterval(50);
    connect(&m_windowPoll, &QTimer::timeout, this, &PeerConsole::waitForWindow);
    m_windowPoll.start();
}

PeerConsole::~PeerConsole()
{
    // The insertion handler writes members such as m_strokeItem. Those are destroyed before
    // QObject's own destructor would cut the connections, so they are cut here.
    for (const QMetaObject::Connection &connection : std::as_const(m_itemConnections))
        disconnect(connection);
}

qint64 PeerConsole::monotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The seconds are widened before the multiplication, so that it is done in 64 bits: 12 s and
    // 345 ns give 12000000345.
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void PeerConsole::print(const QString &line)
{
    // Held over all three calls, so that lines from two threads cannot mix.
    QMutexLocker locker(&printLock());
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    // Stdout into a pipe is block buffered; without the flush the driving side would wait for a
    // line still held in this process.
    std::fflush(stdout);
}

// Runs on each tick of m_windowPoll. A plain early return means "not yet" and leaves the timer to
// try again; a failed setup prints an event and exits with code 3.
void PeerConsole::waitForWindow()
{
    KelboContext *context = KelboContext::instance();
    QQmlEngine *engine = context ? context->engine() : nullptr;
    m_window = context ? context->window() : nullptr;
    if (!engine || !m_window)
        return;
    // The steps object outlives the tick that made it, so later ticks skip the QML compilation.
    if (!m_steps) {
        QQmlComponent component(engine);
        component.setData(StepsQml, QUrl(QStringLiteral("qrc:/peer/Steps.qml")));
        m_steps.reset(component.create());
        if (!m_steps) {
            print(QStringLiteral("event fail steps: ") + component.errorString().simplified());
            QCoreApplication::exit(3);
            return;
        }
        // The signal is declared in QML and has no C++ member pointer, hence the string-based
        // connect.
        connect(m_steps.get(), SIGNAL(finished(bool,QString)), this, SLOT(onStepsFinished(bool,QString)));
    }
    // Ready once the editor shows a page in the exposed window and the splash, which is modal
    // and so keeps input from the window, is gone.
    if (!m_window->isExposed() || QGuiApplication::modalWindow())
        return;
    // A script error makes eval() return the error's text, which is not "true" either, so a name
    // that cannot be resolved yet just means another tick.
    if (eval(QStringLiteral("!!editor && !!cloud && !!canvas && canvas.pageModel !== null")) != QLatin1String("true"))
        return;
    // Stopped before firstStroke(), whose wait spins the event loop; a tick in there would enter
    // this method again.
    m_windowPoll.stop();
    if (!setUpRoomClient()) {
        QCoreApplication::exit(3);
        return;
    }
    // Evaluated directly because eval() reduces an object to its name, and the pointer itself is
    // needed here.
    QQmlExpression canvas(qmlContext(m_steps.get()), m_steps->property("editor").value<QObject *>(),
                          QStringLiteral("canvas"));
    m_canvas = canvas.evaluate().value<MvCanvasView *>();
    // Comes before followPage(), so the warm-up stroke and the reset after it print no item
    // events.
    firstStroke();
    // The current page changes with its index, and with the scene (a reset, a room's board).
    connect(m_canvas, &MvCanvasView::pageIndexChanged, this, &PeerConsole::followPage);
    connect(m_canvas, &MvCanvasView::pageModelChanged, this, &PeerConsole::followPage);
    connect(m_canvas, &MvCanvasView::sceneModelChanged, this, &PeerConsole::followPage);
    // No change signal announces the page that is already current, so the first call is made by
    // hand.
    followPage();
    m_ready = true;
    // Printed before the queue starts, so "event ready" precedes the first answer.
    print(QStringLiteral("event ready"));
    runNext();
}

void PeerConsole::firstStroke()
{
    // The window's first pen gesture makes no stroke (later ones do). It is spent here, before
    // ready, on a stroke in a corner; then the board starts afresh, with nothing to undo.
    const QString mode = eval(QStringLiteral("mode"));
    eval(QStringLiteral("mode = MVLStyle.penMode"));
    const QPoint from(m_window->width() / 10, m_window->height() / 10);
    QTest::mouseMove(m_window.data(), from);
    QTest::mousePress(m_window.data(), Qt::LeftButton, Qt::NoModifier, from);
    // In a 1000x800 window the press is at (100,80); the moves run from (110,84) to (150,100),
    // which is also the release point.
    for (int step = 1; step <= 5; ++step)
        QTest::mouseMove(m_window.data(), from + QPoint(10 * step, 4 * step));
    QTest::mouseRelease(m_window.data(), Qt::LeftButton, Qt::NoModifier, from + QPoint(50, 20));
    // Lets the canvas handle the queued events of the stroke before the scene is reset.
    QTest::qWait(200);
    eval(QStringLiteral("finishEditing(false); resetScene(); commandStack.clear(); mode = ") + mode);
}

// Runs before any command can, so the endpoint override is in place before a room is hosted or
// joined.
bool PeerConsole::setUpRoomClient()
{
    auto *cloud = m_steps->property("cloud").value<QObject *>();
    auto *manager = cloud ? cloud->property("manager").value<MvCloudManager *>() : nullptr;
    if (!manager) {
        print(QStringLiteral("event fail the cloud has no room client"));
        return false;
    }
    const QString aws = qEnvironmentVariable("MIRVALE_PEER_AWS_URL");
    if (!aws.isEmpty())
        manager->aws()->setEndpointOverrideForTesting(QUrl(aws));
    watchReceived();
    return true;
}

void PeerConsole::watchReceived()
{
    auto *cloud = m_steps->property("cloud").value<QObject *>();
    // Used without a null check: setUpRoomClient() has just found this manager and is the only
    // caller.
    auto *manager = cloud->property("manager").value<MvCloudManager *>();
    // On the transport's thread, as soon as a poll brings something: the time the messages
    // reached this member.
    connect(manager->aws(), &MvAwsManager::sqsMessageReceived, manager->aws(), [](const QStringList &bodies) {
        // Read before the JSON is parsed, so decoding does not count in the reported time. The
        // handler touches no member of the console, as it runs outside the console's thread.
        const qint64 now = monotonicNs();
        QStringList ids;
        for (const QString &body : bodies)
            ids << elementIdsOf(body);
        // One event covers one poll: a body naming a and b followed by a body naming nothing
        // prints "a,b,-".
        print(QStringLiteral("event received %1 %2").arg(now).arg(ids.join(QLatin1Char(','))));
    }, Qt::DirectConnection);
}

// Moves the item connections to the current page's list. Several signals may lead here for one
// change, and dropping the old connections first keeps an item from being reported twice.
void PeerConsole::followPage()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_itemConnections))
        disconnect(connection);
    m_itemConnections.clear();
    auto *page = m_canvas ? m_canvas->property("pageModel").value<MvPageModel *>() : nullptr;
    // With no page this stays null, and the "items" command then answers a count of 0. Items
    // already on the page are not announced as added.
    m_items = page ? page->items() : nullptr;
    if (!m_items)
        return;
    m_itemConnections << connect(m_items, &MvItemModelList::itemInserted, this, [this](MvItemModel *item) {
        const qint64 now = monotonicNs();
        // Only the first item of a stroke is kept; later ones still print their event but leave
        // the stroke's answer alone.
        if (m_inStroke && m_strokeItem.isEmpty()) {
            m_strokeItem = item->objectName();
            m_strokeItemNs = now;
        }
        print(QStringLiteral("event added %1 %2").arg(item->objectName()).arg(now));
    });
    m_itemConnections << connect(m_items, &MvItemModelList::itemRemoved, this, [](MvItemModel *item) {
        print(QStringLiteral("event removed %1 %2").arg(item->objectName()).arg(monotonicNs()));
    });
}

void PeerConsole::readInput()
{
    char chunk[4096];
    // One read per activation: the notifier fires again while bytes remain, so the GUI thread does
    // not block on a second read.
    const ssize_t count = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (count <= 0) {
        // The driver went away: the program ends after the commands it left.
        m_input->setEnabled(false);
        // Appended behind the lines still queued, so those run first. An unfinished line left in
        // m_buffer is dropped.
        m_pending << QStringLiteral("quit");
        runNext();
        return;
    }
    m_buffer.append(chunk, count);
    qsizetype end;
    // A partial line stays in m_buffer: "it" followed by "ems\nqu" yields "items" and keeps "qu".
    // Cutting the bytes at the newline before decoding keeps a UTF-8 character split between two
    // reads whole.
    while ((end = m_buffer.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_buffer.left(end)).trimmed();
        m_buffer.remove(0, end + 1);
        // A blank line is skipped and gets no answer.
        if (!line.isEmpty())
            m_pending << line;
    }
    runNext();
}

// May be entered again from readInput() while a command spins a nested event loop; m_busy stops
// that inner call, and the outer loop goes on afterwards. The line leaves the queue before it
// runs, so it cannot run twice.
void PeerConsole::runNext()
{
    while (m_ready && !m_busy && !m_pending.isEmpty())
        run(m_pending.takeFirst());
}

void PeerConsole::answer(bool ok, const QString &text)
{
    print((ok ? QStringLiteral("ok") : QStringLiteral("fail")) + (text.isEmpty() ? QString() : QLatin1Char(' ') + text));
}

void PeerConsole::onStepsFinished(bool ok, const QString &answerText)
{
    // Without a command waiting, an answer here would be one too many and shift the driving side's
    // pairing of lines.
    if (!m_busy)
        return;
    m_busy = false;
    answer(ok, answerText);
    // Later lines go on from a turn of their own, not from inside the room's callback.
    QTimer::singleShot(0, this, &PeerConsole::runNext);
}

// Each branch gives one answer, at once or through onStepsFinished(). A known command with the
// wrong number of arguments falls through to "unknown command": "join C1 Ann Lee" has three words,
// not two.
void PeerConsole::run(const QString &line)
{
    const qsizetype space = line.indexOf(QLatin1Char(' '));
    // With no space the index is -1, and left(-1) returns the whole line. "stroke 1,2 3,4" gives
    // the command "stroke" and two words.
    const QString command = line.left(space);
    const QString rest = space < 0 ? QString() : line.mid(space + 1).trimmed();
    const QStringList words = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);

    if (command == QLatin1String("host")) {
        // Stays set after this returns; onStepsFinished() clears it and answers, so runNext()
        // stops here meanwhile.
        m_busy = true;
        QMetaObject::invokeMethod(m_steps.get(), "host");
    } else if (command == QLatin1String("join") && words.size() == 2) {
        m_busy = true;
        // Untyped QML function parameters are QVariant in the meta-object, so the strings must be
        // passed as such for the call to match.
        QMetaObject::invokeMethod(m_steps.get(), "join", Q_ARG(QVariant, words.at(0)), Q_ARG(QVariant, words.at(1)));
    } else if (command == QLatin1String("eval") && !rest.isEmpty()) {
        bool ok = false;
        // Kept apart from the answer() call, since the order in which arguments are evaluated is
        // unspecified and ok could be read too early.
        const QString result = eval(rest, &ok);
        answer(ok, result);
    } else if (command == QLatin1String("stroke") && words.size() >= 2) {
        stroke(words);
    } else if (command == QLatin1String("key") && words.size() == 1) {
        key(words.constFirst());
    } else if (command == QLatin1String("items")) {
        QStringList names;
        for (int i = 0; m_items && i < m_items->count(); ++i)
            names << m_items->at(i)->objectName();
        answer(true, QString::number(names.size()) + (names.isEmpty() ? QString() : QLatin1Char(' ') + names.join(QLatin1Char(' '))));
    } else if (command == QLatin1String("screenshot") && words.size() == 1) {
        screenshot(words.constFirst());
    } else if (command == QLatin1String("window")) {
        answer(true, QString::number(m_window->winId()));
    } else if (command == QLatin1String("locate") && !rest.isEmpty()) {
        locate(rest);
    } else if (command == QLatin1String("quit")) {
        // Answered before quit(), so the driving side has its line when the program ends.
        answer(true, {});
        QCoreApplication::quit();
    } else {
        answer(false, QStringLiteral("unknown command: ") + line);
    }
}

// Names resolve in the context of the steps object, with the editor as the scope object. On an
// error the result is the error's text and ok is false.
QString PeerConsole::eval(const QString &script, bool *ok) const
{
    QObject *editor = m_steps->property("editor").value<QObject *>();
    QQmlExpression expression(qmlContext(m_steps.get()), editor, script);
    const QVariant result = expression.evaluate();
    if (ok)
        *ok = !expression.hasError();
    if (expression.hasError())
        return expression.error().toString().simplified();
    // An object has no useful text form, so its object name stands for it, or its class name when
    // that is empty.
    if (auto *object = result.value<QObject *>())
        return object->objectName().isEmpty() ? QString::fromLatin1(object->metaObject()->className()) : object->objectName();
    return result.toString();
}

void PeerConsole::stroke(const QStringList &words)
{
    // All points are parsed before any input is sent, so a bad word leaves the board untouched.
    // "12,30" is a point; "12" leaves both flags false and "12,x" leaves okY false.
    QList<QPoint> points;
    for (const QString &word : words) {
        const QStringList xy = word.split(QLatin1Char(','));
        bool okX = false;
        bool okY = false;
        if (xy.size() == 2)
            points << QPoint(xy.at(0).toInt(&okX), xy.at(1).toInt(&okY));
        if (!okX || !okY) {
            answer(false, QStringLiteral("not a point: ") + word);
            return;
        }
    }
    // activateWindow() has already answered on failure; a second answer would break the one answer
    // per command.
    if (!activateWindow())
        return;
    // Set only once the window is active, so an item that arrives during the wait for the focus is
    // not taken for the stroke's.
    m_inStroke = true;
    m_strokeItem.clear();
    m_strokeItemNs = 0;
    // The pointer comes to the first point before it presses, as a real one does: a press out of
    // nowhere is not taken for the start of a stroke.
    QTest::mouseMove(m_window.data(), points.constFirst());
    QTest::mousePress(m_window.data(), Qt::LeftButton, Qt::NoModifier, points.constFirst());
    for (qsizetype i = 1; i < points.size(); ++i)
        QTest::mouseMove(m_window.data(), points.at(i));
    QTest::mouseRelease(m_window.data(), Qt::LeftButton, Qt::NoModifier, points.constLast());
    // Read before the wait below. The item's time is therefore earlier than this when the canvas
    // finishes within the release, and later when it finishes a turn afterwards.
    const qint64 released = monotonicNs();
    if (m_strokeItem.isEmpty()) {
        // A canvas that finishes the stroke a turn later: wait for it, taking no other command.
        m_busy = true;
        // Spins the event loop for up to 3 s until the insertion handler in followPage() fills
        // m_strokeItem.
        if (!QTest::qWaitFor([this] { return !m_strokeItem.isEmpty(); }, 3000))
            m_strokeItem.clear();
        m_busy = false;
    }
    m_inStroke = false;
    if (m_strokeItem.isEmpty())
        answer(false, QStringLiteral("the stroke made no item"));
    else
        answer(true, QStringLiteral("%1 %2 %3").arg(m_strokeItem).arg(m_strokeItemNs).arg(released));
}

void PeerConsole::key(const QString &sequence)
{
    const QKeySequence keys = QKeySequence::fromString(sequence);
    // Text that names no keys parses to an empty sequence and is refused before the focus is
    // moved.
    if (keys.isEmpty()) {
        answer(false, QStringLiteral("not a key sequence: ") + sequence);
        return;
    }
    if (!activateWindow())
        return;
    QTest::keySequence(m_window.data(), keys);
    answer(true, {});
}

// On failure this sends the "fail" answer itself, so a caller must return without answering.
bool PeerConsole::activateWindow()
{
    // Input reaches the canvas of the active window only, and the peers share one X server:
    // the window that is worked takes the focus first.
    if (m_window->isActive())
        return true;
    // The wait below runs the event loop, in which readInput() could otherwise start the next
    // queued command.
    m_busy = true;
    // Without a window manager the X server takes a focus request only when it is newer than
    // the last focus change, and this process's last event time may be older than the other
    // peer's request: ask for the focus at the server's current time.
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 && x11->connection()) {
        xcb_set_input_focus(x11->connection(), XCB_INPUT_FOCUS_PARENT, xcb_window_t(m_window->winId()), XCB_CURRENT_TIME);
        xcb_flush(x11->connection());
    } else {
        m_window->requestActivate();
    }
    const bool active = QTest::qWaitForWindowActive(m_window.data(), 10000);
    m_busy = false;
    if (!active)
        answer(false, QStringLiteral("the window did not become active"));
    return active;
}

void PeerConsole::screenshot(const QString &path)
{
    // The size answered is the image's, in device pixels: an 800x600 window at a device pixel
    // ratio of 2 gives 1600x1200.
    const QImage image = m_window->grabWindow();
    // save() picks the image format from the path's suffix.
    if (image.isNull() || !image.save(path))
        answer(false, QStringLiteral("cannot grab or save the window"));
    else
        answer(true, QStringLiteral("%1x%2").arg(image.width()).arg(image.height()));
}

void PeerConsole::locate(const QString &text)
{
    QQuickItem *item = findShown(m_window->contentItem(), text);
    if (!item) {
        answer(false, QStringLiteral("nothing shown is named ") + text);
        return;
    }
    // The centre is mapped from item to screen coordinates: an unscaled 80x30 item whose corner is
    // at (100,50) on the screen answers "140 65".
    const QPointF centre = item->mapToGlobal(QPointF(item->width() / 2, item->height() / 2));
    answer(true, QStringLiteral("%1 %2").arg(qRound(centre.x())).arg(qRound(centre.y())));
}
