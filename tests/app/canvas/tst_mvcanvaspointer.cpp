// The canvas's pointer pipeline driven by real input events: a canvas showing a one-page scene
// fills an offscreen window, and recording touch handlers installed through the handler factory
// write down every call the canvas makes. Gestures are written as small scripts:
//
//   mp X Y [ctrl|shift]   mouse press (left button)     mm X Y [..]  move     mr X Y [..]  release
//   sp X Y                pen down (pressure 0.5)       sm X Y       move     sr X Y       pen up
//   sh X Y                the pen hovering (no contact)
//   t p0 X Y, m1 X Y      one touch event: finger 0 pressed, finger 1 moved (r: released);
//                         fingers down but not named are sent as stationary
//   hover X Y             mouse move without buttons
//   space down|up [ctrl]  the space key; "space repeat" is an auto-repeated press
//   mode N                the canvas mode       nav on|off   navigation enabled
//   finishEditing [false] wait N (ms)           inactive / active   the application state

#include <QQuickWindow>
#include <QStyleHints>
#include <QtTest>

#include <qpa/qwindowsysteminterface.h>

#include <memory>

#include "MvCanvasPointerHandler.h"
#include "MvCanvasView.h"
#include "MvDrawingToolView.h"
#include "PageViewFixture.h"
#include "RecordingTouchHandler.h"

namespace {

// The device is made on the first call and then shared, so the many harnesses built over a run do
// not each register a touch screen of their own.
QPointingDevice *touchScreen()
{
    static QPointingDevice *device = QTest::createTouchDevice();
    return device;
}

// As with the touch screen, one pen serves the whole run. It is built without a unique id, so its
// point id comes from the device type, Stylus being 16: the logs show it as 16:0.
QPointingDevice *stylus()
{
    static QPointingDevice *device = [] {
        auto *pen = new QPointingDevice(QStringLiteral("test pen"), 4242,
                                        QInputDevice::DeviceType::Stylus,
                                        QPointingDevice::PointerType::Pen,
                                        QInputDevice::Capability::Position
                                            | QInputDevice::Capability::Pressure,
                                        1, 3);
        // Makes the pen known to Qt before its first event. It is never deleted here, so the
        // pointer stays good for later harnesses.
        QWindowSystemInterface::registerInputDevice(pen);
        return pen;
    }();
    return device;
}

// Gives the prefix of a handler's log lines. Modes without a name of their own still stay apart: 7
// becomes "mode7".
QString handlerName(int mode)
{
    switch (mode) {
    case MvCanvasView::ModePolyline:
        return QStringLiteral("pen");
    case MvCanvasView::ModeSelect:
        return QStringLiteral("select");
    default:
        return QStringLiteral("mode%1").arg(mode);
    }
}

// A stationery tool whose state the test sets.
class FakeDrawingTool : public MvDrawingToolView
{
    Q_OBJECT

public:
    bool isActive() const override { return active; }
    bool isDrawing() const override { return drawing; }

    // The two flags are independent, so wheel() can set up a tool that is active but idle.
    bool active = false;
    bool drawing = false;
};

// A canvas showing the fixture's page in an active offscreen window; its mode handlers and its
// navigate handler record into one log.
class CanvasHarness
{
public:
    // Both kinds of handler are installed before the module and the scene are set, and the window
    // is shown last. The canvas gets the focus at the end, so that the script's key steps reach
    // it.
    CanvasHarness()
    {
        window.resize(800, 600);
        canvas = new MvCanvasView(window.contentItem());
        canvas->setSize(QSizeF(800, 600));
        canvas->setNavigateHandler(navigate);
        // The answers are read when a handler is made, so changing consumes or acceptsHover later
        // does not touch a handler that exists. Each handler is also noted in made, where the
        // tests can find it.
        canvas->setTouchHandlerFactory([this](MvCanvasView *, int mode) {
            auto handler = std::make_shared<RecordingTouchHandler>(handlerName(mode), log);
            handler->clickAnswer = consumes;
            handler->longPressAnswer = consumes;
            handler->acceptsHoverAnswer = acceptsHover;
            made << handler;
            return std::static_pointer_cast<MvTouchHandler>(handler);
        });
        canvas->setModule(pages.module.get());
        canvas->setSceneModel(&pages.scene);
        window.show();
        window.requestActivate();
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("[FAIL] the test window did not become active");
        canvas->forceActiveFocus();
    }

    // Runs while the window still exists, since the members are destroyed after this body.
    // mouseDown is kept by runStep(), so a script that has let go of the button gets no second
    // release.
    ~CanvasHarness()
    {
        // Leave no button or finger down for the next test.
        if (mouseDown)
            QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(1, 1));
    }

    // The mode handler made last.
    RecordingTouchHandler *current() const
    {
        // The owner returned by lock() ends with this line, so the pointer is good only while
        // something else still holds the handler. The result is null when no handler was made or
        // the last one is gone.
        return made.isEmpty() ? nullptr : made.last().lock().get();
    }

    // Sets the mode and the answers of the handlers made from then on, then forgets the log.
    void prepare(int mode, bool consume, bool hover = false)
    {
        // The answers must be set before the mode, because the factory hands them to the handler
        // it makes during the change.
        consumes = consume;
        acceptsHover = hover;
        // Makes the next line a real change of mode even if the canvas is already there: asked for
        // 5 while in 5, it goes to 6 and back to 5.
        canvas->setMode(mode == canvas->mode() ? mode + 1 : mode);
        canvas->setMode(mode);
        // Whatever the mode change logged is dropped, so an expected list starts with the first
        // call the script causes.
        log->clear();
    }

    // The canvas's questions about hover are left out, so the expected lists hold gesture calls
    // alone.
    QStringList calls() const { return RecordingTouchHandler::without(*log, QStringLiteral("acceptsHover")); }

    // Returns the lines of one operation for whichever handler got them, in the order they were
    // logged.
    QStringList callsOf(const QString &operation) const
    {
        QStringList lines;
        for (const QString &line : *log) {
            // The dot and the bracket pin the whole name: "hover" finds "select.hover(55,60)" but
            // not a line of acceptsHover.
            if (line.contains(QLatin1Char('.') + operation + QLatin1Char('(')))
                lines << line;
        }
        return lines;
    }

    void run(const QString &script)
    {
        // A trailing semicolon does no harm, as empty parts are skipped. Steps run strictly one
        // after the other.
        for (const QString &step : script.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            runStep(step.trimmed());
    }

    // Declared before the window so that it is destroyed after it: the canvas in the window uses
    // this module and scene.
    PageViewFixture pages;
    QQuickWindow window;
    MvCanvasView *canvas = nullptr;
    // One list for all handlers, which is what makes the order of calls between a mode handler and
    // the navigate handler visible.
    RecordingTouchHandler::Log log = std::make_shared<QStringList>();
    // Exists from the start, unlike the mode handlers, so a test sets its answers directly. Its
    // initializer uses log, which must therefore be declared first.
    std::shared_ptr<RecordingTouchHandler> navigate =
        std::make_shared<RecordingTouchHandler>(QStringLiteral("nav"), log);
    // Weak, so that this list keeps no handler alive; modeChangeFinishesTheOldHandler() relies on
    // that to see the canvas let go.
    QList<std::weak_ptr<RecordingTouchHandler>> made;
    bool consumes = false;
    bool acceptsHover = false;

private:
    // Reads modifiers from the given word on: 3 after "mp X Y", 2 after "space down". Order does
    // not matter and unknown words are skipped.
    static Qt::KeyboardModifiers modifiersOf(const QStringList &words, int from)
    {
        Qt::KeyboardModifiers modifiers;
        for (int i = from; i < words.size(); ++i) {
            if (words[i] == QLatin1String("ctrl"))
                modifiers |= Qt::ControlModifier;
            else if (words[i] == QLatin1String("shift"))
                modifiers |= Qt::ShiftModifier;
        }
        return modifiers;
    }

    // Missing or unreadable numbers become 0, so "mp 10" means 10,0. Window and canvas coordinates
    // agree, as the canvas fills the window from its top left corner.
    static QPoint pointOf(const QStringList &words, int at)
    {
        return QPoint(words.value(at).toInt(), words.value(at + 1).toInt());
    }

    // Runs one step and hands its event over before returning, so the next step meets the canvas
    // in the state this one left.
    void runStep(const QString &step)
    {
        const QStringList words = step.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString verb = words.value(0);
        if (verb == QLatin1String("mp")) {
            QTest::mousePress(&window, Qt::LeftButton, modifiersOf(words, 3), pointOf(words, 1));
            mouseDown = true;
        } else if (verb == QLatin1String("mm")) {
            // QTest::mouseMove() takes no modifiers, so the move goes through the general call.
            QTest::mouseEvent(QTest::MouseMove, &window, Qt::NoButton, modifiersOf(words, 3),
                              pointOf(words, 1));
        } else if (verb == QLatin1String("mr")) {
            QTest::mouseRelease(&window, Qt::LeftButton, modifiersOf(words, 3), pointOf(words, 1));
            mouseDown = false;
        } else if (verb == QLatin1String("hover")) {
            // QTest sends moves with the buttons it has seen pressed, so this is a hover only when
            // no "mp" is still waiting for its "mr".
            QTest::mouseMove(&window, pointOf(words, 1));
        } else if (verb == QLatin1String("sp") || verb == QLatin1String("sm")) {
            // Pen down and pen move are the same event. Qt tells them apart by whether the button
            // was already down, so the first "sm" without an "sp" would be a press.
            sendPen(pointOf(words, 1), Qt::LeftButton, 0.5);
        } else if (verb == QLatin1String("sh")) {
            // Sends the same event as "sr" below: with the pen up it is a hover, with the pen down
            // it is the release.
            sendPen(pointOf(words, 1), Qt::NoButton, 0.0);
        } else if (verb == QLatin1String("sr")) {
            sendPen(pointOf(words, 1), Qt::NoButton, 0.0);
        } else if (verb == QLatin1String("t")) {
            // Cuts off the verb and leaves the list of finger actions, such as " p0 10 10, p1 200
            // 10".
            runTouch(step.mid(1));
        } else if (verb == QLatin1String("space")) {
            // The auto-repeated press goes through simulateEvent() because keyPress() cannot set
            // the repeat flag. A second word other than "down" or "repeat" counts as a release.
            const Qt::KeyboardModifiers modifiers = modifiersOf(words, 2);
            if (words.value(1) == QLatin1String("down"))
                QTest::keyPress(&window, Qt::Key_Space, modifiers);
            else if (words.value(1) == QLatin1String("repeat"))
                QTest::simulateEvent(&window, true, Qt::Key_Space, modifiers, QStringLiteral(" "),
                                     true);
            else
                QTest::keyRelease(&window, Qt::Key_Space, modifiers);
        } else if (verb == QLatin1String("mode")) {
            canvas->setMode(words.value(1).toInt());
        } else if (verb == QLatin1String("nav")) {
            canvas->setIsNavigationEnabled(words.value(1) == QLatin1String("on"));
        } else if (verb == QLatin1String("finishEditing")) {
            // A bare "finishEditing" commits; only the word "false" passes false.
            canvas->finishEditing(words.value(1) != QLatin1String("false"));
        } else if (verb == QLatin1String("wait")) {
            // Waits with the event loop running, so a long-press timer can fire meanwhile.
            QTest::qWait(words.value(1).toInt());
        } else if (verb == QLatin1String("inactive") || verb == QLatin1String("active")) {
            // Delivered synchronously, so the canvas has dealt with the new state before the next
            // step.
            QWindowSystemInterface::handleApplicationStateChanged<
                QWindowSystemInterface::SynchronousDelivery>(
                verb == QLatin1String("active") ? Qt::ApplicationActive : Qt::ApplicationInactive);
        } else {
            // A misspelt step fails the test instead of being passed over. By default QFAIL only
            // leaves this function, so run() still goes on with the steps that follow.
            QFAIL(qPrintable(QStringLiteral("unknown script step: ") + step));
        }
    }

    // Sends one pen event. The time stamp grows by one with each call, which keeps the events in
    // order without a real clock.
    void sendPen(const QPoint &pos, Qt::MouseButtons buttons, double pressure)
    {
        QWindowSystemInterface::handleTabletEvent(&window, ++penTime, stylus(), QPointF(pos),
                                                  window.mapToGlobal(QPointF(pos)), buttons,
                                                  pressure, 0, 0, 0, 0, 0, Qt::NoModifier);
        // The pen event is only queued by the call above. Without the flush the next step, say a
        // mouse press, could overtake it.
        QWindowSystemInterface::flushWindowSystemEvents();
    }

    // Turns one "t" step into one touch event, however many fingers it names.
    void runTouch(const QString &actions)
    {
        QSet<int> named;
        for (const QString &action : actions.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QStringList words = action.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
            const QChar kind = words.value(0).at(0);
            // All digits after the letter are the finger's number, so "p12" presses finger 12.
            const int finger = words.value(0).mid(1).toInt();
            const QPoint pos = pointOf(words, 1);
            named << finger;
            if (kind == QLatin1Char('p')) {
                touches.press(finger, pos, &window);
                fingersDown << finger;
            } else if (kind == QLatin1Char('m')) {
                touches.move(finger, pos, &window);
            } else {
                touches.release(finger, pos, &window);
                fingersDown.remove(finger);
            }
        }
        // A touch event has to carry every finger on the screen. For "t p1 200 10" after "t p0 10
        // 10", finger 0 is added here as stationary, which is why the canvas can list [2:0,2:1].
        // Fingers named in this step are skipped, or their press or move would be overwritten.
        for (int finger : std::as_const(fingersDown)) {
            if (!named.contains(finger))
                touches.stationary(finger);
        }
        // Nothing has gone out before this call, so fingers named in one step really land, move or
        // lift together.
        touches.commit();
    }

    // The false turns off automatic sending and leaves it to commit(). The initializer takes the
    // window's address, so this member must come after window.
    QTest::QTouchEventSequence touches = QTest::touchEvent(&window, touchScreen(), false);
    // Fingers pressed in an earlier or the current step and not yet released, kept between "t"
    // steps.
    QSet<int> fingersDown;
    ulong penTime = 1000;
    bool mouseDown = false;
};

} // namespace

// The id and contact size rules are called as plain functions. The gesture, tap, long-press,
// cursor and wheel tests build a new CanvasHarness for each data row, so no gesture state is
// carried over in the canvas from row to row.
class TestCanvasPointer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void pointIds_data();
    void pointIds();
    void contactSizes_data();
    void contactSizes();

    void gestures_data();
    void gestures();
    void taps_data();
    void taps();
    void longPress_data();
    void longPress();
    void modeChangeFinishesTheOldHandler();
    void hoverFollowsTheHandlerAfterEachFinish();
    void hoverWithoutPageIsIgnored();
    void spaceCursorAndReport_data();
    void spaceCursorAndReport();
    void wheel_data();
    void wheel();
    void noPageOrWindowNeverCrashes();
};

void TestCanvasPointer::init()
{
    // No timer of the platform decides a test: long presses and double taps are set per test.
    QGuiApplication::styleHints()->setMousePressAndHoldInterval(60000);
    // Long enough that taps in a script always fall within the interval. taps() and longPress()
    // set shorter values of their own, which this undoes before the next row.
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(60000);
    // Starts each row as an active application, whatever state the row before ended in.
    QWindowSystemInterface::handleApplicationStateChanged<QWindowSystemInterface::SynchronousDelivery>(
        Qt::ApplicationActive);
}

// Runs after each row, also after a failed one, and clears what is shared by the whole
// application.
void TestCanvasPointer::cleanup()
{
    // The reporter belongs to the class and not to one canvas, and the one set by
    // spaceCursorAndReport() writes into a local list that is gone by now.
    MvCanvasView::setHotkeyReporter({});
    // Override cursors form a stack. A test that failed halfway may have left several, so all are
    // taken off.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

// ---- ids and contact sizes ----

void TestCanvasPointer::pointIds_data()
{
    // -1 stands for a device without a unique id; pointIds() turns it into an invalid one.
    QTest::addColumn<qint64>("uniqueId");
    QTest::addColumn<int>("deviceType");
    QTest::addColumn<int>("pointId");
    QTest::addColumn<int>("expected");

    QTest::newRow("a valid unique id is kept") << qint64(77) << 16 << 0 << 77;
    // Zero counts as an id, so the result is 0 and not the combination of type 2 and point 5.
    QTest::newRow("unique id 0 is valid") << qint64(0) << 2 << 5 << 0;
    // Without a unique id the device type goes into the bits from 24 up and the point id below
    // them: 2 * 16777216 + 3 = 33554435. A mouse and a finger that both have point id 0 thus stay
    // distinct.
    QTest::newRow("finger 3 on a touch screen") << qint64(-1) << 2 << 3 << ((2 << 24) | 3);
    QTest::newRow("the mouse") << qint64(-1) << 1 << 0 << (1 << 24);
    QTest::newRow("a pen without unique id") << qint64(-1) << 16 << 1 << ((16 << 24) | 1);
}

void TestCanvasPointer::pointIds()
{
    QFETCH(qint64, uniqueId);
    QFETCH(int, deviceType);
    QFETCH(int, pointId);
    QFETCH(int, expected);

    // Only a default-made id is invalid; fromNumericId(0) is a valid one.
    const QPointingDeviceUniqueId unique = uniqueId >= 0
                                               ? QPointingDeviceUniqueId::fromNumericId(uniqueId)
                                               : QPointingDeviceUniqueId();
    QCOMPARE(MvCanvasPointerHandler::pointIdFor(unique, deviceType, pointId), expected);
}

void TestCanvasPointer::contactSizes_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("pressure");
    QTest::addColumn<double>("expected");

    QTest::newRow("an ellipse width wins") << 4.0 << 0.7 << 4.0;
    // 0.4 * 5.5 = 2.2. The same rule explains the sizes in the logs further down: w5.5 at full
    // pressure and w2.75 for the pen's 0.5.
    QTest::newRow("no width: pressure x 5.5") << 0.0 << 0.4 << 2.2;
    QTest::newRow("no width, no pressure") << 0.0 << 0.0 << 0.0;
    QTest::newRow("negative width with pressure") << -1.0 << 0.5 << 2.75;
    // Pressure replaces the width only when there is some pressure. Otherwise the width comes back
    // as it is, here -1 and not 0.
    QTest::newRow("negative width without pressure stays") << -1.0 << 0.0 << -1.0;
}

void TestCanvasPointer::contactSizes()
{
    QFETCH(double, width);
    QFETCH(double, pressure);
    QFETCH(double, expected);

    // QCOMPARE compares doubles with a small relative tolerance, so products such as 0.4 * 5.5
    // need not match to the last bit.
    QCOMPARE(MvCanvasPointerHandler::contactSizeFor(width, pressure), expected);
}

// ---- gestures: which handler gets which call ----

void TestCanvasPointer::gestures_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("consume");
    QTest::addColumn<QString>("script");
    // A line reads handler.call(device type:point x,y w and contact size). touchBegin adds the
    // points that are down in brackets and d with the device type: 1 mouse, 2 touch screen, 16
    // pen. The n of a click is the tap count, and the value of finish says whether to commit.
    QTest::addColumn<QStringList>("expected");

    const int select = MvCanvasView::ModeSelect;
    const int pen = MvCanvasView::ModePolyline;

    // Each gesture is framed by two finish calls, one before its first touchBegin and one after
    // the last release. The move of 50 pixels rules out a click.
    QTest::newRow("mouse drag: no click after a far move")
        << select << false << "mp 10 10; mm 60 10; mr 60 10"
        << QStringList{"select.finish(true)",
                       "select.touchBegin(1:0 10,10 w5.5 [1:0] d1)",
                       "select.touchUpdate(1:0 60,10 w5.5)",
                       "select.touchEnd(1:0 60,10 w5.5)",
                       "select.finish(true)"};
    // Each call carries the modifiers of its own event, not those of the press. The log writes
    // shift before ctrl whatever the order in the script.
    QTest::newRow("modifiers reach every call")
        << pen << false << "mp 10 10 ctrl; mm 60 10 shift; mr 60 10 ctrl shift"
        << QStringList{"pen.finish(true)",
                       "pen.touchBegin(1:0 10,10 w5.5 [1:0] ctrl d1)",
                       "pen.touchUpdate(1:0 60,10 w5.5 shift)",
                       "pen.touchEnd(1:0 60,10 w5.5 shift ctrl)",
                       "pen.finish(true)"};
    // The second finger joins the running gesture, so there is no finish between the two
    // touchBegin calls; the closing one waits for the last finger to lift. A touch release has
    // contact size 0, while a mouse release keeps 5.5.
    QTest::newRow("two fingers in the pen mode: one stroke each")
        << pen << false << "t p0 10 10; t p1 200 10; t m0 30 10, m1 220 10; t r0 30 10; t r1 220 10"
        << QStringList{"pen.finish(true)",
                       "pen.touchBegin(2:0 10,10 w5.5 [2:0] d2)",
                       "pen.touchBegin(2:1 200,10 w5.5 [2:0,2:1] d2)",
                       "pen.touchUpdate(2:0 30,10 w5.5)",
                       "pen.touchUpdate(2:1 220,10 w5.5)",
                       "pen.touchEnd(2:0 30,10 w0)",
                       "pen.touchEnd(2:1 220,10 w0)",
                       "pen.finish(true)"};
    // The select handler's work is discarded with finish(false). Navigation gets no touchBegin for
    // finger 0: it learns of it from the list [2:0,2:1], and then receives the updates and ends of
    // both fingers.
    QTest::newRow("a second finger in the select mode hands the gesture to navigation")
        << select << false << "t p0 10 10; t p1 200 10; t m0 30 10, m1 220 10; t r0 30 10; t r1 220 10"
        << QStringList{"select.finish(true)",
                       "select.touchBegin(2:0 10,10 w5.5 [2:0] d2)",
                       "select.finish(false)",
                       "nav.touchBegin(2:1 200,10 w5.5 [2:0,2:1] d2)",
                       "nav.touchUpdate(2:0 30,10 w5.5)",
                       "nav.touchUpdate(2:1 220,10 w5.5)",
                       "nav.touchEnd(2:0 30,10 w0)",
                       "nav.touchEnd(2:1 220,10 w0)",
                       "nav.finish(true)"};
    // Each release produces a click, and both clicks carry the position of the last press: lifting
    // finger 0 at 10,10 still reports 200,10.
    QTest::newRow("with navigation disabled two fingers stay with the select handler")
        << select << false << "nav off; t p0 10 10; t p1 200 10; t r0 10 10; t r1 200 10"
        << QStringList{"select.finish(true)",
                       "select.touchBegin(2:0 10,10 w5.5 [2:0] d2)",
                       "select.touchBegin(2:1 200,10 w5.5 [2:0,2:1] d2)",
                       "select.touchEnd(2:0 10,10 w0)",
                       "select.click(200,10 n1)",
                       "select.touchEnd(2:1 200,10 w0)",
                       "select.click(200,10 n1)",
                       "select.finish(true)"};
    // Both fingers arrive in one event, so the select handler never sees a touchBegin, and the
    // first touchBegin of navigation already lists both points.
    QTest::newRow("two fingers landing together start navigating at once")
        << select << false << "t p0 10 10, p1 200 10; t r0 10 10, r1 200 10"
        << QStringList{"select.finish(true)",
                       "select.finish(false)",
                       "nav.touchBegin(2:0 10,10 w5.5 [2:0,2:1] d2)",
                       "nav.touchBegin(2:1 200,10 w5.5 [2:0,2:1] d2)",
                       "nav.touchEnd(2:0 10,10 w0)",
                       "nav.click(200,10 n1)",
                       "nav.touchEnd(2:1 200,10 w0)",
                       "nav.click(200,10 n1)",
                       "nav.finish(true)"};
    // The pen handler is finished without commit before navigation takes the press. Letting go of
    // space after the gesture adds no call.
    QTest::newRow("space held: the pen's gesture goes to navigation")
        << pen << false << "space down; mp 10 10; mm 60 10; mr 60 10; space up"
        << QStringList{"pen.finish(true)",
                       "pen.finish(false)",
                       "nav.touchBegin(1:0 10,10 w5.5 [1:0] d1)",
                       "nav.touchUpdate(1:0 60,10 w5.5)",
                       "nav.touchEnd(1:0 60,10 w5.5)",
                       "nav.finish(true)"};
    // The mouse release leaves no trace either, because its press was never let in.
    QTest::newRow("a pen down drops mouse presses and moves")
        << pen << false << "sp 100 100; mp 10 10; mm 30 10; mr 30 10; sr 100 100"
        << QStringList{"pen.finish(true)",
                       "pen.touchBegin(16:0 100,100 w2.75 [16:0] d16)",
                       "pen.touchEnd(16:0 100,100 w0)",
                       "pen.click(100,100 n1)",
                       "pen.finish(true)"};
    // Here the mouse was down before the pen, so its release must still end the point, or the
    // gesture would stay open. The move to 30,10 is dropped, and the gesture closes only when the
    // pen lifts.
    QTest::newRow("a pen down lets a mouse release through")
        << pen << false << "mp 10 10; sp 100 100; mm 30 10; mr 30 10; sr 100 100"
        << QStringList{"pen.finish(true)",
                       "pen.touchBegin(1:0 10,10 w5.5 [1:0] d1)",
                       "pen.touchBegin(16:0 100,100 w2.75 [16:0] d16)",
                       "pen.touchEnd(1:0 30,10 w5.5)",
                       "pen.click(100,100 n1)",
                       "pen.touchEnd(16:0 100,100 w0)",
                       "pen.click(100,100 n1)",
                       "pen.finish(true)"};
    // If the hovering pen counted as down, the first mouse release would not close the gesture.
    // The two finish calls in a row are the end of the first gesture and the start of the second.
    QTest::newRow("a hovering pen does not hold the gesture open")
        << pen << false << "sh 300 300; mp 10 10; mr 10 10; mp 11 10; mr 11 10"
        << QStringList{"pen.finish(true)",
                       "pen.touchBegin(1:0 10,10 w5.5 [1:0] d1)",
                       "pen.touchEnd(1:0 10,10 w5.5)",
                       "pen.click(10,10 n1)",
                       "pen.finish(true)",
                       "pen.finish(true)",
                       "pen.touchBegin(1:0 11,10 w5.5 [1:0] d1)",
                       "pen.touchEnd(1:0 11,10 w5.5)",
                       "pen.click(11,10 n2)",
                       "pen.finish(true)"};
    // Finger 1 lands 2 pixels from finger 0, so its tap counts as the second. Once navigation
    // answers true, finish(false) ends the gesture and finger 0's later move and release reach
    // nobody.
    QTest::newRow("a consumed click cancels the rest and commits nothing")
        << select << true << "t p0 10 10; t p1 12 10; t r1 12 10; t m0 40 10; t r0 40 10"
        << QStringList{"select.finish(true)",
                       "select.touchBegin(2:0 10,10 w5.5 [2:0] d2)",
                       "select.finish(false)",
                       "nav.touchBegin(2:1 12,10 w5.5 [2:0,2:1] d2)",
                       "nav.touchEnd(2:1 12,10 w0)",
                       "nav.click(12,10 n2)",
                       "nav.finish(false)"};
    // finishEditing commits at once, so the move to 50,10 makes no touchUpdate. The release still
    // brings touchEnd and a closing finish.
    QTest::newRow("finishEditing mid-stroke: later moves are dropped, the release is not")
        << pen << false << "mp 10 10; mm 30 10; finishEditing; mm 50 10; mr 50 10"
        << QStringList{"pen.finish(true)",
                       "pen.touchBegin(1:0 10,10 w5.5 [1:0] d1)",
                       "pen.touchUpdate(1:0 30,10 w5.5)",
                       "pen.finish(true)",
                       "pen.touchEnd(1:0 50,10 w5.5)",
                       "pen.finish(true)"};
    // Only the finish caused by the step itself carries false; the one after the release commits
    // as usual.
    QTest::newRow("finishEditing(false) discards")
        << pen << false << "mp 10 10; mm 30 10; finishEditing false; mr 30 10"
        << QStringList{"pen.finish(true)",
                       "pen.touchBegin(1:0 10,10 w5.5 [1:0] d1)",
                       "pen.touchUpdate(1:0 30,10 w5.5)",
                       "pen.finish(false)",
                       "pen.touchEnd(1:0 30,10 w5.5)",
                       "pen.finish(true)"};
    // Stricter than finishEditing: after finish(false) neither the move nor the release reaches
    // the handler. The last step makes the application active again.
    QTest::newRow("the application going inactive mid-stroke: finish without commit")
        << pen << false << "mp 10 10; mm 30 10; inactive; mm 40 10; mr 40 10; active"
        << QStringList{"pen.finish(true)",
                       "pen.touchBegin(1:0 10,10 w5.5 [1:0] d1)",
                       "pen.touchUpdate(1:0 30,10 w5.5)",
                       "pen.finish(false)"};
}

void TestCanvasPointer::gestures()
{
    QFETCH(int, mode);
    QFETCH(bool, consume);
    QFETCH(QString, script);
    QFETCH(QStringList, expected);

    CanvasHarness harness;
    // prepare() sets the answers of mode handlers only; the navigate handler already exists and is
    // set by hand.
    harness.navigate->clickAnswer = consume;
    harness.prepare(mode, consume);
    harness.run(script);
    QCOMPARE(harness.calls(), expected);
}

// ---- taps and long presses ----

void TestCanvasPointer::taps_data()
{
    QTest::addColumn<int>("doubleClickInterval");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("clicks");

    QTest::newRow("double tap")
        << 60000 << "mp 10 10; mr 10 10; mp 12 10; mr 12 10"
        << QStringList{"select.click(10,10 n1)", "select.click(12,10 n2)"};
    // Each press is within a few pixels of the one before, so the count goes on past two.
    QTest::newRow("triple tap by touch")
        << 60000 << "t p0 10 10; t r0 10 10; t p0 14 10; t r0 14 10; t p0 10 14; t r0 10 14"
        << QStringList{"select.click(10,10 n1)", "select.click(14,10 n2)",
                       "select.click(10,14 n3)"};
    QTest::newRow("a far second press counts one")
        << 60000 << "mp 10 10; mr 10 10; mp 100 10; mr 100 10"
        << QStringList{"select.click(10,10 n1)", "select.click(100,10 n1)"};
    // The drag gives no click, and it also spoils the count: the next press starts at 1 although
    // it lands where the first one did.
    QTest::newRow("a far move between resets the count")
        << 60000 << "mp 10 10; mm 40 10; mr 40 10; mp 10 10; mr 10 10"
        << QStringList{"select.click(10,10 n1)"};
    // The wait of 30 ms exceeds the interval of 1 ms, so the same spot does not make a double tap.
    QTest::newRow("a second press after the interval counts one")
        << 1 << "mp 10 10; mr 10 10; wait 30; mp 10 10; mr 10 10"
        << QStringList{"select.click(10,10 n1)", "select.click(10,10 n1)"};
}

void TestCanvasPointer::taps()
{
    QFETCH(int, doubleClickInterval);
    QFETCH(QString, script);
    QFETCH(QStringList, clicks);

    // Replaces the long interval from init() before the canvas exists.
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(doubleClickInterval);
    CanvasHarness harness;
    harness.prepare(MvCanvasView::ModeSelect, false);
    harness.run(script);
    QCOMPARE(harness.callsOf(QStringLiteral("click")), clicks);
}

void TestCanvasPointer::longPress_data()
{
    QTest::addColumn<bool>("consume");
    QTest::addColumn<bool>("longTapEnabled");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("expected");

    // The wait of 150 ms is well above the 40 ms that longPress() sets. The move after it is only
    // 2 pixels, so it does not by itself rule out a click.
    const QString hold = QStringLiteral("mp 10 10; wait 150; mm 12 10; mr 12 10");
    QTest::newRow("a consumed long press drops the rest and commits nothing")
        << true << true << hold
        << QStringList{"select.finish(true)",
                       "select.touchBegin(1:0 10,10 w5.5 [1:0] d1)",
                       "select.longPress(10,10)",
                       "select.finish(false)"};
    // The click reports 10,10, the place of the press, although the button was released at 12,10.
    QTest::newRow("a long press answered false lets the gesture go on")
        << false << true << hold
        << QStringList{"select.finish(true)",
                       "select.touchBegin(1:0 10,10 w5.5 [1:0] d1)",
                       "select.longPress(10,10)",
                       "select.touchUpdate(1:0 12,10 w5.5)",
                       "select.touchEnd(1:0 12,10 w5.5)",
                       "select.click(10,10 n1)",
                       "select.finish(true)"};
    // The handler would have consumed the long press, so the click and the commit show that it was
    // not asked.
    QTest::newRow("long taps disabled")
        << true << false << hold
        << QStringList{"select.finish(true)",
                       "select.touchBegin(1:0 10,10 w5.5 [1:0] d1)",
                       "select.touchUpdate(1:0 12,10 w5.5)",
                       "select.touchEnd(1:0 12,10 w5.5)",
                       "select.click(10,10 n1)",
                       "select.finish(true)"};
    // The move of 40 pixels comes before the wait and stops the long press. The handler would have
    // consumed one, so the update and the commit show that none came.
    QTest::newRow("moved away before the interval")
        << true << true << "mp 10 10; mm 50 10; wait 150; mr 50 10"
        << QStringList{"select.finish(true)",
                       "select.touchBegin(1:0 10,10 w5.5 [1:0] d1)",
                       "select.touchUpdate(1:0 50,10 w5.5)",
                       "select.touchEnd(1:0 50,10 w5.5)",
                       "select.finish(true)"};
    // Only the second press is held for 150 ms. It ends as a click with count 2 and no longPress
    // line.
    QTest::newRow("the second press of a double tap is no long press")
        << false << true << "mp 10 10; mr 10 10; mp 10 10; wait 150; mr 10 10"
        << QStringList{"select.finish(true)",
                       "select.touchBegin(1:0 10,10 w5.5 [1:0] d1)",
                       "select.touchEnd(1:0 10,10 w5.5)",
                       "select.click(10,10 n1)",
                       "select.finish(true)",
                       "select.finish(true)",
                       "select.touchBegin(1:0 10,10 w5.5 [1:0] d1)",
                       "select.touchEnd(1:0 10,10 w5.5)",
                       "select.click(10,10 n2)",
                       "select.finish(true)"};
}

void TestCanvasPointer::longPress()
{
    QFETCH(bool, consume);
    QFETCH(bool, longTapEnabled);
    QFETCH(QString, script);
    QFETCH(QStringList, expected);

    // Set before the canvas is built, and short enough for the wait in the scripts to pass it.
    QGuiApplication::styleHints()->setMousePressAndHoldInterval(40);
    CanvasHarness harness;
    harness.canvas->setIsLongTapEnabled(longTapEnabled);
    // The click answer follows the long-press answer; only the long press may consume here.
    harness.prepare(MvCanvasView::ModeSelect, consume);
    // Must follow prepare(), which makes the handler that is changed here.
    harness.current()->clickAnswer = false;
    harness.run(script);
    QCOMPARE(harness.calls(), expected);
}

// ---- mode changes, hover ----

void TestCanvasPointer::modeChangeFinishesTheOldHandler()
{
    CanvasHarness harness;
    harness.prepare(MvCanvasView::ModePolyline, false);
    // A weak pointer, so that the test itself does not keep the handler alive and spoil the check
    // for expired().
    std::weak_ptr<RecordingTouchHandler> pen = harness.made.last();

    // The mode changes while the button is still down. Mode 5 is the select mode, as the calls
    // checked at the end show.
    harness.run(QStringLiteral("mp 10 10; mm 30 10; mode 5"));

    // The stroke in progress is finished with commit true, and the pen handler is let go.
    QCOMPARE(RecordingTouchHandler::without(*harness.log, QStringLiteral("acceptsHover")),
             (QStringList{"pen.finish(true)",
                          "pen.touchBegin(1:0 10,10 w5.5 [1:0] d1)",
                          "pen.touchUpdate(1:0 30,10 w5.5)",
                          "pen.finish(true)"}));
    QVERIFY(pen.expired());

    // The next gesture belongs to the new mode's handler.
    harness.log->clear();
    // The first two steps are the rest of the interrupted stroke, the last two a new tap.
    harness.run(QStringLiteral("mm 40 10; mr 40 10; mp 10 10; mr 10 10"));
    // What the select handler makes of the leftover move and release is left open. Fixed are that
    // the pen handler hears nothing and that the new press begins a gesture.
    const QStringList calls = harness.calls();
    QVERIFY(!calls.join(QLatin1Char('\n')).contains(QLatin1String("pen.")));
    QVERIFY(calls.contains(QLatin1String("select.touchBegin(1:0 10,10 w5.5 [1:0] d1)")));
}

void TestCanvasPointer::hoverFollowsTheHandlerAfterEachFinish()
{
    CanvasHarness harness;
    harness.prepare(MvCanvasView::ModeSelect, false, true);
    // Hover events are delivered only after a finish has asked the handler.
    QVERIFY(!harness.canvas->acceptHoverEvents());

    harness.run(QStringLiteral("mp 10 10"));
    // A press already brings one finish, as the gesture lists show, yet hover must stay off while
    // the button is down.
    QVERIFY(!harness.canvas->acceptHoverEvents());
    // (The first move over the canvas enters it; the next ones move.)
    harness.run(QStringLiteral("mr 10 10; hover 50 60; hover 55 60"));
    QVERIFY(harness.canvas->acceptHoverEvents());
    // Qt Quick may repeat the last hover position at a frame, so only the order is fixed: the
    // handler hears the pointer where it last moved.
    const QStringList hovers = harness.callsOf(QStringLiteral("hover"));
    // Checked first because last() needs a list that is not empty.
    QVERIFY(!hovers.isEmpty());
    QCOMPARE(hovers.last(), QStringLiteral("select.hover(55,60)"));

    // A handler that declines hover is asked at the next finish, and hover stops.
    harness.current()->acceptsHoverAnswer = false;
    // The changed answer takes effect only through this tap, whose finish asks the handler again.
    harness.run(QStringLiteral("mp 10 10; mr 10 10"));
    // Drops the earlier hover lines, so the check below sees only what the next moves cause.
    harness.log->clear();
    harness.run(QStringLiteral("hover 70 60; hover 75 60"));
    QVERIFY(!harness.canvas->acceptHoverEvents());
    QVERIFY(harness.callsOf(QStringLiteral("hover")).isEmpty());
}

void TestCanvasPointer::hoverWithoutPageIsIgnored()
{
    CanvasHarness harness;
    harness.prepare(MvCanvasView::ModeSelect, false, true);
    // The tap turns hover on. Without it the later checks would pass merely because the canvas
    // took no hover events at all.
    harness.run(QStringLiteral("mp 10 10; mr 10 10"));
    QVERIFY(harness.canvas->acceptHoverEvents());
    harness.canvas->setSceneModel(nullptr);
    QVERIFY(!harness.canvas->pageModel());
    harness.log->clear();

    // Sent straight to the canvas, so the result does not depend on whether the window would have
    // delivered it.
    QHoverEvent hover(QEvent::HoverMove, QPointF(50, 50), QPointF(50, 50), QPointF(40, 40));
    QCoreApplication::sendEvent(harness.canvas, &hover);
    // Events start out as accepted, so this shows that the canvas has turned the event down.
    QVERIFY(!hover.isAccepted());
    QVERIFY(harness.callsOf(QStringLiteral("hover")).isEmpty());
}

// ---- the space key: cursors and the usage report ----

void TestCanvasPointer::spaceCursorAndReport_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("cursor"); // the override cursor on top afterwards; -1: the test's own
    QTest::addColumn<int>("reports");

    const int own = -1;
    QTest::newRow("space held") << "space down" << int(Qt::OpenHandCursor) << 0;
    QTest::newRow("space held and let go") << "space down; space up" << own << 0;
    QTest::newRow("a release without a press pops nothing") << "space up; space up" << own << 0;
    // One release is enough after three presses, so only the first press may have pushed a cursor.
    QTest::newRow("a second press pushes nothing")
        << "space down; space down; space repeat; space up" << own << 0;
    QTest::newRow("space with a modifier is no panning") << "space down ctrl" << own << 0;
    QTest::newRow("navigation disabled") << "nav off; space down" << own << 0;
    // The hand cursor goes when the application does, and the late release must not take off
    // another one.
    QTest::newRow("the application going inactive lets go")
        << "space down; inactive; active; space up" << own << 0;
    QTest::newRow("pressing while space is held: closed hand")
        << "space down; mp 10 10" << int(Qt::ClosedHandCursor) << 0;
    QTest::newRow("after the gesture: open hand, one report")
        << "space down; mp 10 10; mm 60 10; mr 60 10" << int(Qt::OpenHandCursor) << 1;
    // The report belongs to the gesture and not to the key: one press of space covers two taps and
    // gives two reports.
    QTest::newRow("one report per gesture")
        << "space down; mp 10 10; mr 10 10; mp 10 10; mr 10 10; space up" << own << 2;
    // Space goes up while the button is still down, and by the end of the gesture neither hand
    // cursor may be left.
    QTest::newRow("space let go during the gesture: no report, nothing left")
        << "space down; mp 10 10; space up; mr 10 10" << own << 0;
}

void TestCanvasPointer::spaceCursorAndReport()
{
    QFETCH(QString, script);
    QFETCH(int, cursor);
    QFETCH(int, reports);

    QStringList reported;
    // The list is declared before the harness, so it outlives the canvas that reports into it.
    MvCanvasView::setHotkeyReporter([&reported](const QString &name) { reported << name; });
    CanvasHarness harness;
    harness.prepare(MvCanvasView::ModePolyline, false);
    // A cursor of someone else's that the canvas must neither take away nor cover for good.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);

    harness.run(script);

    QVERIFY(QGuiApplication::overrideCursor());
    QCOMPARE(int(QGuiApplication::overrideCursor()->shape()),
             cursor == -1 ? int(Qt::WaitCursor) : cursor);
    // Builds a list of that many equal names: 2 gives two "spacebar" entries, 0 an empty list.
    QCOMPARE(reported, QStringList(reports, QStringLiteral("spacebar")));
    // Taking off the test's own cursor must empty the stack, which proves that no hand is left
    // beneath it. Rows that end with a hand on top leave the clearing to cleanup().
    if (cursor == -1) {
        QGuiApplication::restoreOverrideCursor();
        QVERIFY(!QGuiApplication::overrideCursor());
    }
}

// ---- the wheel ----

void TestCanvasPointer::wheel_data()
{
    QTest::addColumn<double>("scaleBefore");
    QTest::addColumn<QPoint>("angleDelta");
    QTest::addColumn<QPoint>("pixelDelta");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("setup"); // "nav off", "tool drawing", "tool idle" or empty
    QTest::addColumn<double>("scaleAfter");
    QTest::addColumn<QPointF>("panned"); // the translation's change, for pans

    const int none = Qt::NoModifier;
    const int ctrl = Qt::ControlModifier;
    const QPoint noPixels;
    const QPointF noPan;
    QTest::newRow("one notch up from 1") << 1.0 << QPoint(0, 120) << noPixels << none << ""
                                         << 1.05 << noPan;
    // A notch of 120 is worth 0.05. The results fit a start rounded down to the 0.05 grid before
    // the step: 1.03 gives 1.00 + 0.05 = 1.05, and 1.07 below gives 1.05 - 0.05 = 1.00.
    QTest::newRow("one notch up from 1.03 lands on the grid")
        << 1.03 << QPoint(0, 120) << noPixels << none << "" << 1.05 << noPan;
    QTest::newRow("one notch down from 1") << 1.0 << QPoint(0, -120) << noPixels << none << ""
                                           << 0.95 << noPan;
    QTest::newRow("one notch down from 1.07 lands on the grid")
        << 1.07 << QPoint(0, -120) << noPixels << none << "" << 1.0 << noPan;
    // The step follows the angle, 60 / 120 * 0.05 = 0.025, and the result itself is not rounded to
    // the grid.
    QTest::newRow("half a notch") << 1.0 << QPoint(0, 60) << noPixels << none << "" << 1.025
                                  << noPan;
    QTest::newRow("no zoom beyond the maximum") << 3.0 << QPoint(0, 120) << noPixels << none << ""
                                                << 3.0 << noPan;
    QTest::newRow("a sideways notch does not zoom")
        << 1.0 << QPoint(120, 0) << noPixels << none << "" << 1.0 << noPan;
    // 10 pixels at scale 2 move the translation by 20.
    QTest::newRow("a touchpad scroll pans by pixels x scale")
        << 2.0 << QPoint(0, 0) << QPoint(10, 0) << none << "" << 2.0 << QPointF(20, 0);
    // When both deltas are given, the pixels win: -8 * 2 = -16, and the scale stays at 2.
    QTest::newRow("a touchpad scroll with its angle still pans")
        << 2.0 << QPoint(0, 120) << QPoint(0, -8) << none << "" << 2.0 << QPointF(0, -16);
    // Control turns the choice round: the pixels are ignored and the angle gives 2.0 + 0.05.
    QTest::newRow("control zooms by the angle instead")
        << 2.0 << QPoint(0, 120) << QPoint(10, 0) << ctrl << "" << 2.05 << noPan;
    QTest::newRow("navigation disabled") << 1.0 << QPoint(0, 120) << noPixels << none << "nav off"
                                         << 1.0 << noPan;
    QTest::newRow("swallowed while a drawing tool draws")
        << 1.0 << QPoint(0, 120) << noPixels << none << "tool drawing" << 1.0 << noPan;
    QTest::newRow("an active tool that is not drawing lets it through")
        << 1.0 << QPoint(0, 120) << noPixels << none << "tool idle" << 1.05 << noPan;
}

void TestCanvasPointer::wheel()
{
    QFETCH(double, scaleBefore);
    QFETCH(QPoint, angleDelta);
    QFETCH(QPoint, pixelDelta);
    QFETCH(int, modifiers);
    QFETCH(QString, setup);
    QFETCH(double, scaleAfter);
    QFETCH(QPointF, panned);

    CanvasHarness harness;
    MvPageModel *page = harness.pages.page;
    const QSizeF canvasSize = harness.canvas->size();
    // Start from the middle of the page, where panning has room in every direction.
    page->setVisibleRect(page->bestVisibleRectForScale(canvasSize, scaleBefore));
    // Makes sure the starting scale was really reached; otherwise the comparison at the end would
    // mean nothing.
    QVERIFY(qFuzzyCompare(page->scale(), scaleBefore));
    const QPointF translationBefore = page->translation();

    FakeDrawingTool tool;
    if (setup == QLatin1String("nav off"))
        harness.canvas->setIsNavigationEnabled(false);
    if (setup.startsWith(QLatin1String("tool"))) {
        tool.active = true;
        tool.drawing = setup == QLatin1String("tool drawing");
        harness.canvas->setTools({&tool});
    }

    // The middle of the 800 x 600 window.
    const QPointF pos(400, 300);
    // The constructor takes the pixel delta before the angle delta, the reverse of the order of
    // the columns.
    QWheelEvent event(pos, harness.window.mapToGlobal(pos), pixelDelta, angleDelta, Qt::NoButton,
                      Qt::KeyboardModifiers(modifiers), Qt::NoScrollPhase, false);
    // Sent to the window and not to the canvas, so the event takes Qt Quick's own way to the item
    // under the pointer.
    QCoreApplication::sendEvent(&harness.window, &event);

    QVERIFY2(qFuzzyCompare(page->scale(), scaleAfter), qPrintable(QString::number(page->scale())));
    QVERIFY(!harness.canvas->mouseWheelActive());
    // Rows that expect no pan leave the translation unchecked.
    if (!panned.isNull()) {
        const QPointF moved = page->translation() - translationBefore;
        // qFuzzyCompare is relative and of no use near 0. Adding 1 to both sides helps: an axis
        // that did not move compares 1 with 1, and a pan of 20 compares 21 with 21.
        QVERIFY2(qFuzzyCompare(moved.x() + 1, panned.x() + 1)
                     && qFuzzyCompare(moved.y() + 1, panned.y() + 1),
                 qPrintable(QStringLiteral("moved %1,%2").arg(moved.x()).arg(moved.y())));
    }
}

// ---- robustness ----

void TestCanvasPointer::noPageOrWindowNeverCrashes()
{
    // Without a window or a scene, every step is safe and the wheel is not taken.
    {
        // No window can deliver events here, so the canvas's entry points are called directly, in
        // the order of a normal gesture.
        MvCanvasView canvas;
        auto log = std::make_shared<QStringList>();
        canvas.setTouchHandlerFactory([log](MvCanvasView *, int mode) {
            return std::make_shared<RecordingTouchHandler>(handlerName(mode), log);
        });
        MvTouchContext context;
        context.points.insert(1, QPointF(5, 5));
        canvas.pointPressed(1, QPointF(5, 5), 1.0, context);
        canvas.pointMoved(1, QPointF(9, 5), 1.0, 0);
        canvas.pointReleased(1, QPointF(9, 5), 1.0, 0);
        canvas.finishTouch(true);
        canvas.finishEditing(true);
        QVERIFY(!canvas.wheelTurned(QPointF(5, 5), QPointF(), QPointF(0, 120), 0));
    }
    // A factory that makes no handler leaves the canvas working without one.
    {
        CanvasHarness harness;
        // Replaces the harness's factory, so steps that would reach a mode handler must cope with
        // a null one.
        harness.canvas->setTouchHandlerFactory(
            [](MvCanvasView *, int) { return std::shared_ptr<MvTouchHandler>(); });
        harness.run(QStringLiteral("mp 10 10; mm 40 10; mr 40 10; hover 20 20"));
    }
    // A window whose canvas shows no scene: input is ignored, keys push no cursor.
    {
        CanvasHarness harness;
        harness.canvas->setSceneModel(nullptr);
        harness.log->clear();
        harness.run(QStringLiteral("space down; mp 10 10; mm 40 10; mr 40 10; hover 20 20"));
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(harness.callsOf(QStringLiteral("hover")).isEmpty());
        // Nothing is checked after this event; getting through it without a crash is the test.
        QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&harness.window, &event);
    }
    // The canvas destroyed in the middle of a gesture.
    {
        CanvasHarness harness;
        harness.run(QStringLiteral("mp 10 10; mm 30 10"));
        // The pointer in the harness is not reset, so only steps that act on the window may
        // follow, not "mode", "nav" or "finishEditing". The harness does not delete the canvas
        // itself.
        delete harness.canvas;
        harness.run(QStringLiteral("mm 50 10; mr 50 10"));
    }
}

#include "MvTestFamily.h"
// The moc file included below is needed because the classes with Q_OBJECT are declared in this
// source file and not in a header.
MV_TEST_MAIN(TestCanvasPointer)
#include "tst_mvcanvaspointer.moc"
