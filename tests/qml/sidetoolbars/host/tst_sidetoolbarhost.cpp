/*
 * Drives one real editor through QML scripts and mouse clicks, then reads the outcome from the QML
 * properties, the command stack and the coordinator's record. The editor is loaded once for the
 * whole run, and init() brings it back to an empty scene before each test function and each data
 * row. Tests that count commands or notifications clear both records after building their shapes,
 * so that the set-up is not counted. Where the editor may react later the checks poll; where a
 * reaction must be immediate they look once.
 */
#include "EditorHarness.h"
#include "MvCanvasView.h"
#include "MvItemModel.h"
#include "MvItemModelList.h"
#include "MvPageModel.h"
#include "QmlWarnings.h"
#include "RecordingCoordinator.h"
#include "TestAppContext.h"
#include "XCommandStack.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>


// The side toolbar host in the real editor (registry, canvas, selection) with a recording
// coordinator: which bar a selection gets, where it goes, how it follows a drag, and the edits of
// the shared bars, clicked with the mouse as a user would.
class SideToolbarHost : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void barChoice_data();
    void barChoice();
    void groupBarFollowsGrouping();
    void distributeNeedsThreeItems();
    void placement_data();
    void placement();
    void placedBesideTheSelection();
    void followsADragWithoutFlicker();
    void edits_data();
    void edits();
    void refusedGrantChangesNothing();
    void linkTexts_data();
    void linkTexts();
    void presentationMode();
    void textBarGetsTheSpeechText();

private:
    QVariant eval(const QString &script) const { return m_harness.eval(script); }
    // The `under` item matters because names repeat: the group bar's More and the harness's own
    // More bar each have a "linkButton".
    QQuickItem *itemNamed(const QString &name, QQuickItem *under = nullptr) const
    {
        return m_harness.itemNamed(name, under);
    }
    void click(const QString &name, QQuickItem *under = nullptr) { m_harness.click(name, under); }
    MvPageModel *page() const { return m_canvas->pageModel(); }
    int itemCount() const { return page() ? page()->items()->count() : -1; }
    QStringList notifications() const { return m_harness.notifications(); }

    QTemporaryDir m_home;
    EditorHarness m_harness;
    // These five are borrowed from the harness, filled in by initTestCase() and not deleted here.
    // They must not be used after cleanupTestCase() has unloaded the scene.
    QQuickWindow *m_window = nullptr;
    QQuickItem *m_host = nullptr;
    MvCanvasView *m_canvas = nullptr;
    XCommandStack *m_stack = nullptr;
    RecordingCoordinator *m_coordinator = nullptr;
};

// The members below depend on these imports: place() calls the rules through the SideRules alias.
static const char *kImports = R"(
import Mirvale.SideToolbars
import "qrc:/qml/Mirvale/SideToolbars/MVLSideToolbarRules.js" as SideRules
)";

// QML members for the harness's root, which the test scripts call by bare name. The alias lets C++
// fetch the More bar with root()->property("more"). The rectangles differ in both x and y, so
// aligning them along either axis has a visible effect.
static const char *kRootMembers = R"(
    property alias more: _more

    function place(rect, handle, bar, screen) {
        return SideRules.placeBar(rect, handle, bar, screen)
    }
    // Two rectangles side by side, or three with `third`.
    function rects(third) {
        editor.canvas.insertRect(Qt.rect(100, 300, 200, 100))
        editor.canvas.insertRect(Qt.rect(500, 400, 200, 100))
        if (third)
            editor.canvas.insertRect(Qt.rect(900, 500, 200, 100))
    }
    function item(i) { return editor.canvas.pageModel.items.model[i] }
    function selectFirst() { editor.canvas.trySelectItems([item(0)]) }

    // A More bar of its own, as a single-item bar holds one, opened in the middle of the screen.
    Item {
        id: _owner
        x: 700
        y: 500
        width: 300
        height: 64
        MVLControlToolbar {
            id: _more
            objectName: "harnessMore"
            posX: 150
            parentX: _owner.x
        }
    }
)";


void SideToolbarHost::initTestCase()
{
    QVERIFY(m_home.isValid());
    // The home folder and the warning collector are set up before any QML loads, so that loading
    // already runs with them. A failed check in this function makes Qt Test skip the test
    // functions, which is why they use the pointers below without null checks.
    installTestAppContext(m_home.path());
    QmlWarnings::instance().install();

    QVERIFY2(m_harness.load(QStringLiteral("tst_sidetoolbarhost"), QString::fromLatin1(kImports),
                            QString::fromLatin1(kRootMembers)),
             qPrintable(m_harness.errorString()));
    m_window = m_harness.window();
    m_canvas = m_harness.canvas();
    m_stack = m_harness.stack();
    m_coordinator = m_harness.coordinator();
    // The C++ view of what the scripts call editor.controlMenu.
    m_host = m_harness.editor()->property("controlMenu").value<QQuickItem *>();
    QVERIFY(m_host);
}

void SideToolbarHost::cleanupTestCase()
{
    // Unloaded here, while the application object and the home folder still exist, rather than in
    // the destructors.
    m_harness.unload();
}

// A fresh scene in the select mode, nothing selected, recorded or to undo.
void SideToolbarHost::init()
{
    eval(QStringLiteral("Mirvale.cloud = null; Mirvale.isPresentationMode = false"));
    eval(QStringLiteral("more.hide()"));
    eval(QStringLiteral("editor.resetScene()"));
    eval(QStringLiteral("editor.mode = MVLStyle.selectMode"));
    m_coordinator->setAnswer(RecordingCoordinator::Answer::Grant);
    // The scene and its page may come after the reset call returns, and the old bar may go later
    // too, so both are awaited.
    QTRY_VERIFY(m_canvas->sceneModel() && m_canvas->pageModel());
    QTRY_COMPARE(eval(QStringLiteral("editor.controlMenu.tool")).value<QObject *>(), nullptr);
    // The pointer rests away from where the bars show, so no tooltip of a former test is up.
    QTest::mouseMove(m_window, QPoint(2, 2));
    // Cleared last, because the steps above may themselves push commands or send notifications.
    m_stack->clear();
    m_coordinator->clear();
    QmlWarnings::instance().take();
}

// One row per kind of selection: the set-up (not recorded) and the bar the host chooses. The
// bars of this folder are made and shown; the per-kind bars are chosen by name.
void SideToolbarHost::barChoice_data()
{
    // The script in "setup" is run as it stands. An empty "bar" means that no bar may be chosen.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("bar");

    const QString both = QStringLiteral("rects(); editor.canvas.trySelectAll();");
    // The rectangles exist but none is selected, so it is the selection and not the page's content
    // that brings up a bar.
    QTest::newRow("nothing selected") << "rects()" << "";
    QTest::newRow("one rectangle") << "rects(); selectFirst()" << "MVLShapeSideToolBar";
    QTest::newRow("one line")
        << "editor.canvas.insertLine(Qt.point(10, 10), Qt.point(300, 10)); selectFirst()"
        << "MVLLineSideToolBar";
    QTest::newRow("one table") << "editor.insertTable(2, 2); selectFirst()" << "MVLTableSideToolBar";
    QTest::newRow("two ungrouped") << both << "MVLGroupSideToolBar";
    QTest::newRow("a locked item") << "rects(); selectFirst(); editor.canvas.lockSelectedItems()"
                                   << "MVLUnlockSideToolBar";
    // The group is locked as a whole, then reselected through its first item alone, so the choice
    // is made from a fresh selection.
    QTest::newRow("a locked group")
        << both + "editor.canvas.groupSelectedItems(); editor.canvas.lockSelectedItems();"
                  "editor.canvas.tryDeselectAll(); selectFirst()"
        << "MVLUnlockSideToolBar";
    QTest::newRow("an infinite clone")
        << "rects(); selectFirst(); editor.canvas.makeSelectedItemsInfiniteClone(true)"
        << "MVLUnInfiniteCloneSideToolBar";
    // Both states apply at once and the unlock bar is expected, so a lock takes precedence over
    // the infinite clone.
    QTest::newRow("a locked infinite clone")
        << "rects(); selectFirst(); editor.canvas.makeSelectedItemsInfiniteClone(true);"
           "editor.canvas.lockSelectedItems()"
        << "MVLUnlockSideToolBar";
    // The set-up builds a minimal cloud object with only the three properties given here,
    // read-only among them. The same selection without it gets the group bar in the row "two
    // ungrouped", so the missing bar is due to the cloud object alone. init() sets the cloud back
    // to null.
    QTest::newRow("a member without control")
        << "Mirvale.cloud = Qt.createQmlObject('import QtQuick; Item { property int mode: 2;"
           " property bool isReadOnly: true; property bool isSuspended: false }', root);"
           + both
        << "";
}

void SideToolbarHost::barChoice()
{
    QFETCH(QString, setup);
    QFETCH(QString, bar);
    eval(setup);
    // Polled, since the choice may follow the selection with a delay. The tool is read only after
    // the name has settled.
    QTRY_COMPARE(eval(QStringLiteral("editor.controlMenu.chosenBarName()")).toString(), bar);
    QObject *tool = eval(QStringLiteral("editor.controlMenu.tool")).value<QObject *>();
    if (bar.isEmpty()) {
        QCOMPARE(tool, nullptr);
        // A disabled item receives no mouse input, so an empty host cannot take clicks meant for
        // the canvas.
        QCOMPARE(m_host->isEnabled(), false);
        return;
    }
    // The bars of this folder exist: the shown one is that bar, and no other bar is visible.
    if (bar.contains(QLatin1String("Group")) || bar.contains(QLatin1String("Unlock"))
        || bar.contains(QLatin1String("UnInfinite"))) {
        // Rows for the shape, line and table bars end with the name check above; for example,
        // "MVLShapeSideToolBar" contains none of the three fragments. The rows that do match must
        // also have a live, visible object of that name.
        QVERIFY(tool);
        QCOMPARE(tool->objectName(), bar);
        QTRY_VERIFY(qobject_cast<QQuickItem *>(tool)->isVisible());
        QCOMPARE(m_host->isEnabled(), true);
        // Bars shown earlier may still be children of the host, so each one other than the current
        // tool must be hidden.
        for (QQuickItem *child : m_host->childItems()) {
            if (child != tool)
                QVERIFY2(!child->isVisible(), qPrintable(child->objectName()));
        }
    }
}

// Two ungrouped items offer the alignment bar; once grouped (through the bar) it is gone.
void SideToolbarHost::groupBarFollowsGrouping()
{
    eval(QStringLiteral("rects(); editor.canvas.trySelectAll()"));
    // Inserting the rectangles may have pushed commands; after this, a count of 1 can only be the
    // grouping.
    m_stack->clear();
    QTRY_VERIFY(itemNamed(QStringLiteral("alignmentButton"), m_host));
    QQuickItem *align = itemNamed(QStringLiteral("alignmentButton"), m_host);
    QTRY_VERIFY(align->isVisible());
    click(QStringLiteral("groupButton"), m_host);
    QTRY_COMPARE(m_stack->count(), 1);
    QCOMPARE(m_stack->undoTitle(), QStringLiteral("Group selection"));
    // The pointer from before the grouping is reused, so this relies on the bar hiding its button
    // rather than destroying it.
    QTRY_VERIFY(!align->isVisible());
    QVERIFY(eval(QStringLiteral("editor.isSelectedItemsInOneGroup()")).toBool());
    // Choosing the two again shows them as the group they are.
    eval(QStringLiteral("editor.canvas.tryDeselectAll(); editor.canvas.trySelectAll()"));
    QTRY_VERIFY(itemNamed(QStringLiteral("MVLGroupSideToolBar"), m_host)->isVisible());
    QVERIFY(!align->isVisible());
}

void SideToolbarHost::distributeNeedsThreeItems()
{
    // Distributing evens out the gaps between items, and two items have only one gap. The buttons
    // are then expected to be visible but disabled, while aligning stays available for two as well
    // as three.
    for (bool three : {false, true}) {
        // init() runs once for both passes, so the second needs its own reset, or the first pass's
        // rectangles would be counted too.
        eval(QStringLiteral("editor.resetScene()"));
        // The bool is formatted as 0 or 1, which JavaScript reads as false or true for rects().
        eval(QStringLiteral("rects(%1); editor.canvas.trySelectAll()").arg(three));
        click(QStringLiteral("alignmentButton"), m_host);
        QQuickItem *distribute = itemNamed(QStringLiteral("distributeHButton"), m_host);
        QVERIFY(distribute);
        QTRY_VERIFY2(distribute->isVisible(), three ? "three items" : "two items");
        QCOMPARE(distribute->isEnabled(), three);
        QCOMPARE(itemNamed(QStringLiteral("distributeVButton"), m_host)->isEnabled(), three);
        QCOMPARE(itemNamed(QStringLiteral("alignLeftButton"), m_host)->isEnabled(), true);
    }
}

// The placement rule on a 1920 × 1080 screen; bars 300 × 64 with 48-wide buttons unless given.
void SideToolbarHost::placement_data()
{
    QTest::addColumn<QString>("args");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QPointF>("at");

    const QString bar = QStringLiteral("{ width: 300, height: 64, buttonWidth: 48 }");
    const QString screen = QStringLiteral("{ width: 1920, height: 1080 }");
    // Builds the argument text for place() in its order: rectangle, handle, bar, screen. Leaving
    // out the bar gives the default one. The expected point is the bar's top left corner.
    auto args = [&](const QString &rect, const QString &handle, const QString &b = QString()) {
        return QStringLiteral("%1, %2, %3, %4").arg(rect, handle, b.isEmpty() ? bar : b, screen);
    };
    // The bar is centred on the selection: 800 + 100 - 150 = 750. Its bottom keeps 24 above the
    // handle: 470 - 24 - 64 = 382.
    QTest::newRow("above the selection and its rotate handle")
        << args("Qt.rect(800, 500, 200, 100)", "Qt.point(910, 470)") << true << QPointF(750, 382);
    // Without a handle the selection's top counts: 500 - 24 - 64 = 412.
    QTest::newRow("above the selection without a handle")
        << args("Qt.rect(800, 500, 200, 100)", "null") << true << QPointF(750, 412);
    // Above would be 20 - 24 - 64 = -68, off the screen, so the bar goes 24 under the selection's
    // bottom: 140 + 24 = 164.
    QTest::newRow("near the top: below the selection")
        << args("Qt.rect(800, 40, 200, 100)", "Qt.point(910, 20)") << true << QPointF(750, 164);
    // Below would end at 1040 + 24 + 64 = 1128, past 1080, so the bar lies inside the selection at
    // 40 + 24 = 64.
    QTest::newRow("no room below: over the selection's top")
        << args("Qt.rect(800, 40, 200, 1000)", "null") << true << QPointF(750, 64);
    // Here 24 inside the selection's top would be -50 + 24 = -26, so the distance is kept from the
    // screen's edge instead.
    QTest::newRow("selection taller than the screen: at the margin")
        << args("Qt.rect(800, -50, 200, 1200)", "null") << true << QPointF(750, 24);
    // The centre is at 0, which would put the bar at -150; it is held at 0.
    QTest::newRow("kept inside the left edge")
        << args("Qt.rect(-50, 500, 100, 100)", "null") << true << QPointF(0, 412);
    // The centre is at 1900, which would put the bar at 1750 and its end at 2050; it is held at
    // 1920 - 300 = 1620.
    QTest::newRow("kept inside the right edge")
        << args("Qt.rect(1850, 500, 100, 100)", "null") << true << QPointF(1620, 412);
    // A narrower bar is centred by its own width, 900 - 24 = 876, and its height gives 500 - 24 -
    // 48 = 428.
    QTest::newRow("a single button keeps half its height")
        << args("Qt.rect(800, 500, 200, 100)", "null", "{ width: 48, height: 48, buttonWidth: 48 }")
        << true << QPointF(876, 428);
    // This selection ends at x = -100, so no part of it is on the screen. The next two rows do the
    // same below and above; their points are left empty because placement() does not read them.
    QTest::newRow("off the screen to the left")
        << args("Qt.rect(-300, 500, 200, 100)", "null") << false << QPointF();
    QTest::newRow("off the screen below")
        << args("Qt.rect(800, 1100, 200, 100)", "null") << false << QPointF();
    QTest::newRow("off the screen above")
        << args("Qt.rect(800, -300, 200, 100)", "null") << false << QPointF();
    // An upright bar that follows other rules. Its three rows share the selection's left edge and
    // width, and so the same x; only y varies.
    const QString revealer = QStringLiteral("{ width: 64, height: 300, buttonWidth: 48, isRevealer: true }");
    QTest::newRow("revealer: inside the right edge, below the top")
        << args("Qt.rect(800, 100, 400, 300)", "Qt.point(1010, 60)", revealer) << true
        << QPointF(1031.5, 373);
    // The lowest place that still shows the whole bar is 1080 - 300 = 780.
    QTest::newRow("revealer: kept above the screen's bottom")
        << args("Qt.rect(800, 700, 400, 300)", "null", revealer) << true << QPointF(1031.5, 780);
    QTest::newRow("revealer: never above the screen's top")
        << args("Qt.rect(800, -400, 400, 500)", "null", revealer) << true << QPointF(1031.5, 0);
}

void SideToolbarHost::placement()
{
    QFETCH(QString, args);
    QFETCH(bool, visible);
    QFETCH(QPointF, at);
    // The rule returns a JavaScript object, which arrives here as a map with visible, x and y.
    const QVariantMap place = eval(QStringLiteral("place(%1)").arg(args)).toMap();
    QCOMPARE(place.value(QStringLiteral("visible")).toBool(), visible);
    if (!visible)
        return;
    QCOMPARE(place.value(QStringLiteral("x")).toReal(), at.x());
    QCOMPARE(place.value(QStringLiteral("y")).toReal(), at.y());
}

// In the editor: a selection in the middle gets its bar above it, one at the top below it.
void SideToolbarHost::placedBesideTheSelection()
{
    eval(QStringLiteral("rects(); editor.canvas.trySelectAll()"));
    QTRY_VERIFY(eval(QStringLiteral("!!editor.controlMenu.tool && editor.controlMenu.tool.visible")).toBool());
    auto *bar = eval(QStringLiteral("editor.controlMenu.tool")).value<QQuickItem *>();
    auto *selection = eval(QStringLiteral("editor.selection")).value<QQuickItem *>();
    // The bar's position is relative to the host, so the selection is mapped into the host's
    // coordinates before the two are compared.
    QRectF box = selection->mapRectToItem(m_host, QRectF(0, 0, selection->width(), selection->height()));
    QVERIFY2(bar->y() + bar->height() <= box.top(), "the bar sits above the selection");
    QCOMPARE(bar->x() + bar->width() / 2, box.center().x());

    // At y = 10 there is no room left for a bar above the selection.
    eval(QStringLiteral("editor.selection.position = Qt.point(editor.selection.position.x, 10)"));
    // The box is a copy of the old geometry and must be taken again after the move.
    box = selection->mapRectToItem(m_host, QRectF(0, 0, selection->width(), selection->height()));
    QTRY_VERIFY2(bar->y() >= box.bottom(), "the bar moved below the selection");
}

// A drag moves the bar on every step and never hides and shows it on the way; leaving the screen
// hides it, coming back shows it again.
void SideToolbarHost::followsADragWithoutFlicker()
{
    eval(QStringLiteral("rects(); editor.canvas.trySelectAll()"));
    QTRY_VERIFY(eval(QStringLiteral("!!editor.controlMenu.tool && editor.controlMenu.tool.visible")).toBool());
    auto *bar = eval(QStringLiteral("editor.controlMenu.tool")).value<QQuickItem *>();
    // The spy starts once the bar is visible, so its first appearance is not counted and any later
    // hide or show is.
    QSignalSpy shown(bar, &QQuickItem::visibleChanged);
    const qreal x0 = bar->x();
    for (int step = 1; step <= 100; ++step) {
        eval(QStringLiteral("editor.selection.position = Qt.point(editor.selection.position.x + 3,"
                            " editor.selection.position.y)"));
        // Checked without waiting, so the bar must have moved before the script returns. After
        // step 100 it stands at x0 + 300.
        QCOMPARE(bar->x(), x0 + 3 * step);
    }
    QCOMPARE(shown.count(), 0);

    // The target is far beyond the right edge. Hiding and showing are also checked without
    // waiting, as in the drag.
    eval(QStringLiteral("editor.selection.position = Qt.point(5000, 300)"));
    QVERIFY(!bar->isVisible());
    eval(QStringLiteral("editor.selection.position = Qt.point(300, 300)"));
    QVERIFY(bar->isVisible());
}

// One row per edit through the shared bars: the set-up, the buttons clicked in order (under the
// host, or in the harness's More bar after "more:"), the command's title (empty: none), and a
// check that holds after the edit and fails after its undo.
void SideToolbarHost::edits_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("after");

    const QString both = QStringLiteral("rects(); editor.canvas.trySelectAll()");
    QTest::newRow("lock from the group bar")
        << both << QStringList{"lockButton"} << "Lock selection"
        << "item(0).isLocked && item(1).isLocked";
    QTest::newRow("group")
        << both << QStringList{"groupButton"} << "Group selection"
        << "item(0).groupName !== '' && item(0).groupName === item(1).groupName";
    // Grouped first, then reselected so that the selection is taken as a group. The same button
    // then offers the opposite command.
    QTest::newRow("ungroup")
        << both + "; editor.canvas.groupSelectedItems(); editor.canvas.tryDeselectAll();"
                  "editor.canvas.trySelectAll()"
        << QStringList{"groupButton"} << "Ungroup selection" << "item(0).groupName === ''";
    QTest::newRow("align left")
        << both << QStringList{"alignmentButton", "alignLeftButton"} << "Align selection"
        << "item(0).x === 100 && item(1).x === 100";
    // The third rectangle stays unselected, so there is another item to be brought in front of.
    // The check "true" holds regardless of the edit, and edits() takes it as the sign to leave out
    // undo and redo.
    QTest::newRow("bring to front from the group bar's More")
        << "rects(true); editor.canvas.trySelectItems([item(0), item(1)])"
        << QStringList{"moreButton", "bringToFrontButton"} << "Flip selection forward" << "true";
    QTest::newRow("unlock")
        << "rects(); selectFirst(); editor.canvas.lockSelectedItems()"
        << QStringList{"unlockButton"} << "Unlock selection" << "!item(0).isLocked";
    QTest::newRow("cancel the infinite clone")
        << "rects(); selectFirst(); editor.canvas.makeSelectedItemsInfiniteClone(true)"
        << QStringList{"cancelInfiniteCloneButton"} << "Uninfinite clone selection"
        << "!item(0).isInfiniteClone";
    // The set-up opens the More bar itself, as its buttons are clicked directly and not reached
    // through the host.
    QTest::newRow("infinite clone from the More bar")
        << "rects(); selectFirst(); more.aboutToOpen()" << QStringList{"more:infiniteCloneButton"}
        << "Infinite clone selection" << "item(0).isInfiniteClone";
    QTest::newRow("set a link")
        << "rects(); selectFirst(); more.aboutToOpen()"
        << QStringList{"more:linkButton", "type:example.org", "more:confirmLinkButton"}
        << "Set link" << "item(0).linkUrl.toString() === 'http://example.org'";
    // Confirming an unchanged link must leave no command and no notification, which the empty
    // title asks for.
    QTest::newRow("the same link again")
        << "rects(); item(0).linkUrl = 'https://example.org/a'; selectFirst(); more.aboutToOpen()"
        << QStringList{"more:linkButton", "type:https://example.org/a", "more:confirmLinkButton"}
        << "" << "item(0).linkUrl.toString() === 'https://example.org/a'";
    QTest::newRow("unlink")
        << "rects(); item(0).linkUrl = 'https://example.org/a'; selectFirst(); more.aboutToOpen()"
        << QStringList{"more:linkButton", "more:deleteLinkButton"} << "Unlink"
        << "item(0).linkUrl.toString() === ''";
}

void SideToolbarHost::edits()
{
    QFETCH(QString, setup);
    QFETCH(QStringList, clicks);
    QFETCH(QString, title);
    QFETCH(QString, after);

    eval(setup);
    // The set-up's own commands and notifications are dropped here, so that the counts below
    // belong to the clicks.
    m_stack->clear();
    m_coordinator->clear();
    auto *more = m_harness.root()->property("more").value<QQuickItem *>();
    for (const QString &step : clicks) {
        if (step.startsWith(QLatin1String("type:"))) {
            QQuickItem *field = itemNamed(QStringLiteral("linkField"), more);
            QTRY_VERIFY(field && field->isVisible());
            field->setProperty("text", step.mid(5));
        } else if (step.startsWith(QLatin1String("more:"))) {
            click(step.mid(5), more);
        } else {
            click(step, m_host);
        }
    }
    QTRY_VERIFY2(eval(after).toBool(), qPrintable(after));
    // The state already holds in such a row; what matters is that nothing was recorded or sent.
    if (title.isEmpty()) {
        QCOMPARE(m_stack->count(), 0);
        QVERIFY(notifications().isEmpty());
        return;
    }
    QCOMPARE(m_stack->count(), 1);
    QCOMPARE(m_stack->undoTitle(), title);
    QVERIFY2(!notifications().isEmpty(), "the room hears of the edit");
    // A check that is true regardless could not fail after the undo, so the row ends here.
    if (after == QLatin1String("true"))
        return;
    // Cleared again, or the edit's own notification would pass for the undo's.
    m_coordinator->clear();
    m_stack->undo();
    QVERIFY2(!eval(after).toBool(), "undo takes the edit back");
    QVERIFY2(!notifications().isEmpty(), "the room hears of the undo");
    m_stack->redo();
    QVERIFY2(eval(after).toBool(), "redo makes it again");
}

// When the room refuses the items, neither the bar's edit nor a link changes anything.
void SideToolbarHost::refusedGrantChangesNothing()
{
    eval(QStringLiteral("rects(); editor.canvas.trySelectAll()"));
    QTRY_VERIFY(itemNamed(QStringLiteral("lockButton"), m_host));
    m_stack->clear();
    m_coordinator->clear();
    // Refusal begins only after the rectangles are in place and selected, so it affects the lock
    // and the link but not the set-up.
    m_coordinator->setAnswer(RecordingCoordinator::Answer::Refuse);
    click(QStringLiteral("lockButton"), m_host);
    QVERIFY(!eval(QStringLiteral("item(0).isLocked || item(1).isLocked")).toBool());

    eval(QStringLiteral("more.aboutToOpen()"));
    auto *more = m_harness.root()->property("more").value<QQuickItem *>();
    click(QStringLiteral("linkButton"), more);
    itemNamed(QStringLiteral("linkField"), more)->setProperty("text", QStringLiteral("https://example.org"));
    // Two rectangles are selected, so the link editor is pointed at the first by hand; that is the
    // item whose link is read below.
    eval(QStringLiteral("more.linkToolbar.model = item(0)"));
    click(QStringLiteral("confirmLinkButton"), more);
    QCOMPARE(eval(QStringLiteral("item(0).linkUrl.toString()")).toString(), QString());
    // One check for both attempts: neither the lock nor the link may leave a command or a
    // notification.
    QCOMPARE(m_stack->count(), 0);
    QVERIFY(notifications().isEmpty());
}

// Texts typed into the link editor: only what completes to an http(s) address is stored; the
// rest keeps the editor open with its note and the item unchanged.
void SideToolbarHost::linkTexts_data()
{
    QTest::addColumn<QString>("text");
    // Empty means the text must be rejected. linkTexts() derives its other expectations from this
    // column as well.
    QTest::addColumn<QString>("stored");
    QTest::newRow("javascript") << "javascript:alert(document.cookie)" << "";
    QTest::newRow("file url") << "file:///etc/passwd" << "";
    QTest::newRow("bare path") << "/etc/passwd" << "";
    QTest::newRow("ftp") << "ftp://example.org/file" << "";
    QTest::newRow("data") << "data:text/html,<script>alert(1)</script>" << "";
    QTest::newRow("blank") << "   " << "";
    // The one row whose stored address differs from the text typed.
    QTest::newRow("host name") << "example.org" << "http://example.org";
    QTest::newRow("https") << "https://example.org/a?b=1" << "https://example.org/a?b=1";
}

void SideToolbarHost::linkTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, stored);
    eval(QStringLiteral("rects(); selectFirst(); more.aboutToOpen()"));
    m_stack->clear();
    auto *more = m_harness.root()->property("more").value<QQuickItem *>();
    click(QStringLiteral("linkButton"), more);
    QQuickItem *editor = itemNamed(QStringLiteral("linkToolbar"), more);
    itemNamed(QStringLiteral("linkField"), more)->setProperty("text", text);
    // Confirmed by calling the editor's function, without the button; the clicks on that button
    // are covered by edits().
    QMetaObject::invokeMethod(editor, "confirm");
    QTRY_COMPARE(eval(QStringLiteral("item(0).linkUrl.toString()")).toString(), stored);
    // A rejected text such as "/etc/passwd" shows the note, leaves the editor open and pushes no
    // command. An accepted one closes the editor without a note and pushes exactly one.
    QCOMPARE(editor->property("isNoteShown").toBool(), stored.isEmpty());
    QCOMPARE(editor->isVisible(), stored.isEmpty());
    QCOMPARE(m_stack->count(), stored.isEmpty() ? 0 : 1);
    if (stored.isEmpty()) {
        // Any edit of the text hides the note again.
        QQuickItem *field = itemNamed(QStringLiteral("linkField"), more);
        // Key events go to the item with focus, so without this the key press would not reach the
        // field.
        field->forceActiveFocus();
        QTest::keyClick(m_window, Qt::Key_A);
        QVERIFY(!editor->property("isNoteShown").toBool());
    }
}

// Presenting: nothing stays selected, the select mode, no long-tap menus, read-only text and
// note editors; the group bar keeps only More, as a single button. Leaving gives editing back.
void SideToolbarHost::presentationMode()
{
    // Starts with items selected and the pen active, so that the switch has both to undo.
    eval(QStringLiteral("rects(); editor.canvas.trySelectAll(); editor.mode = MVLStyle.penMode"));
    eval(QStringLiteral("Mirvale.isPresentationMode = true"));
    QTRY_COMPARE(eval(QStringLiteral("editor.selection.count")).toInt(), 0);
    QVERIFY(eval(QStringLiteral("editor.mode === MVLStyle.selectMode")).toBool());
    QCOMPARE(m_canvas->isLongTapEnabled(), false);
    QVERIFY(eval(QStringLiteral("editor.textEditor.readOnly && editor.memoEditor.readOnly")).toBool());

    // Selecting stays possible while presenting, and it brings up the reduced bar examined next.
    eval(QStringLiteral("editor.canvas.trySelectAll()"));
    QTRY_VERIFY(eval(QStringLiteral("!!editor.controlMenu.tool && editor.controlMenu.tool.visible")).toBool());
    auto *bar = eval(QStringLiteral("editor.controlMenu.tool")).value<QQuickItem *>();
    // The buttons must still exist, because the lookup's result is used at once; only their
    // visibility changes.
    for (const char *hidden : {"alignmentButton", "groupButton", "lockButton", "deleteButton"})
        QVERIFY2(!itemNamed(QString::fromLatin1(hidden), bar)->isVisible(), hidden);
    QVERIFY(itemNamed(QStringLiteral("moreButton"), bar)->isVisible());
    // The height of one button at the current scale, where the full bar would be taller.
    QCOMPARE(bar->height(), eval(QStringLiteral("48 * MVLStyle.uiScaleFactor")).toReal());
    // Its More bar offers Delete instead of the hyperlink.
    click(QStringLiteral("moreButton"), bar);
    QTRY_VERIFY(itemNamed(QStringLiteral("moreDeleteButton"), bar)->isVisible());
    QVERIFY(!itemNamed(QStringLiteral("linkButton"), bar)->isVisible());

    // Switched back within the test, since the return to editing is itself checked.
    eval(QStringLiteral("Mirvale.isPresentationMode = false"));
    QCOMPARE(m_canvas->isLongTapEnabled(), true);
    QVERIFY(!eval(QStringLiteral("editor.textEditor.readOnly || editor.memoEditor.readOnly")).toBool());
}

// Showing a text item's bar hands the editor's speech engine that item's text (the engine is
// made then if it is not yet), so that the bar reads that item aloud.
void SideToolbarHost::textBarGetsTheSpeechText()
{
    // Editing is finished before the item is selected, so the bar belongs to a selected item and
    // not to an open text editor.
    eval(QStringLiteral("editor.insertText('read this aloud'); editor.finishEditing(); selectFirst()"));
    QTRY_COMPARE(eval(QStringLiteral("editor.controlMenu.chosenBarName()")).toString(),
                 QStringLiteral("MVLTextSideToolBar"));
    QTRY_VERIFY(eval(QStringLiteral("!!editor.controlMenu.tool && editor.controlMenu.tool.visible")).toBool());
    // The substitute text makes a missing engine show up as such in the failure message, apart
    // from an engine holding the wrong text.
    QCOMPARE(eval(QStringLiteral("editor.tts ? editor.tts.text : '(no engine)'")).toString(),
             QStringLiteral("read this aloud"));
    // Compares object identity: the bar must use the editor's own engine, not a second one with
    // the same text.
    QCOMPARE(eval(QStringLiteral("editor.controlMenu.tool.tts === editor.tts")).toBool(), true);
}

QTEST_MAIN(SideToolbarHost)
#include "tst_sidetoolbarhost.moc"
