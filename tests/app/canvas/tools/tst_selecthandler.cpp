// The select mode on a real canvas dressed with the program's selection (MVLSelection and its
// handles): taps, Control-taps, long presses, double taps and lassos through the canvas's
// pointer pipeline, and the corner gestures' resize, rotate and move with their undo steps.

#include "MvLineModel.h"
#include "MvResizeByCorner.h"
#include "MvSelectHandler.h"
#include "MvToolAnalytics.h"
#include "ToolCanvas.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QStyleHints>
#include <QtTest>

#include <cmath>

namespace {

// An int, not the Qt enum, because the "modifiers" column is declared as int and QTest requires
// the streamed type to match the column.
constexpr int Ctrl = Qt::ControlModifier;

// Sorted, so a comparison does not depend on the order of selection. Expected strings must
// therefore list the names alphabetically, separated by single spaces; an empty list gives an
// empty string.
QString names(const QList<MvItemModel *> &models)
{
    QStringList result;
    for (const MvItemModel *model : models)
        result << model->objectName();
    result.sort();
    return result.join(QLatin1Char(' '));
}

// Four items side by side: a, b, a locked one and one whose content is not valid.
void addItems(ToolCanvas &c)
{
    // The items are 200 wide with gaps of 200, which leaves room for a lasso edge at x 900 between
    // b and the locked item. The names hold no spaces because select() splits its argument at
    // them.
    c.addItem("a", MvModuleItem::TypeRect, QRectF(200, 200, 200, 200));
    c.addItem("b", MvModuleItem::TypeRect, QRectF(600, 200, 200, 200));
    c.addItem("locked", MvModuleItem::TypeRect, QRectF(1000, 200, 200, 200))->setIsLocked(true);
    c.addItem("invalid", MvModuleItem::TypeRect, QRectF(1400, 200, 200, 200))->setIsContentValid(false);
}

// Sets the selection through the canvas without a gesture. An empty string passes an empty list,
// since empty parts are skipped.
void select(ToolCanvas &c, const QString &before)
{
    QList<MvItemModel *> models;
    for (const QString &name : before.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        models << c.page()->items()->findObject(name);
    c.canvas->trySelectItems(models);
}

// The name must belong to an item on the page, as the result of the lookup is dereferenced at
// once. The point is in page units.
QPointF centreOf(ToolCanvas &c, const QString &name)
{
    return c.page()->items()->findObject(name)->boundingRect().center();
}

// Press, release at the same place, then finishTouch(true) to end the gesture with commit. The
// press takes the page point itself, while the canvas's own methods need it converted.
void tap(ToolCanvas &c, const QPointF &pagePoint, int modifiers)
{
    c.press(pagePoint, modifiers);
    c.canvas->pointReleased(1, c.toCanvas(pagePoint), 1, modifiers);
    c.canvas->finishTouch(true);
}

// The canvas position of a handle's centre.
QPointF handleAt(ToolCanvas &c, MvSelectionView::Corner corner)
{
    // Mapping the centre through the proxy item takes in any rotation of the handle, so the result
    // also holds for a rotated selection.
    QQuickItem *proxy = c.selection()->cornerProxy(corner);
    return proxy->mapToItem(c.canvas, QPointF(proxy->width() / 2, proxy->height() / 2));
}

// One contact from a canvas point by canvas offsets (each a move).
void dragCanvas(ToolCanvas &c, const QPointF &from, const QList<QPointF> &offsets, bool commit = true)
{
    // The offsets are each measured from the starting point, not from the previous move, and there
    // must be at least one: the last is used again for the release. With commit false the gesture
    // ends as an interrupted one.
    MvTouchContext context;
    context.points.insert(1, from);
    c.canvas->pointPressed(1, from, 1, context);
    for (const QPointF &offset : offsets)
        c.canvas->pointMoved(1, from + offset, 1, 0);
    c.canvas->pointReleased(1, from + offsets.last(), 1, 0);
    c.canvas->finishTouch(commit);
}

// Compares by distance, as page positions that went through canvas mapping and rotation carry
// rounding errors.
bool near(const QPointF &a, const QPointF &b)
{
    return QLineF(a, b).length() < 0.01;
}

// Every view of the page stands where its model is, with no transform of its own left, and
// the views are stacked as `stacking` lists them.
void verifyViewsAtModels(ToolCanvas &c, const QList<QQuickItem *> &stacking)
{
    // A failed check here returns only from this helper: the calling test is marked as failed but
    // runs on.
    QQuickItem *layer = c.canvas->pageContentLayer();
    QCOMPARE(layer->childItems(), stacking);
    for (QQuickItem *view : stacking) {
        MvItemModel *model = MvItemModel::modelOfView(view);
        QVERIFY(model);
        QVERIFY2(near(view->mapToItem(layer, QPointF(0, 0)), model->position()),
                 qPrintable(model->objectName()));
        QQmlListProperty<QQuickTransform> transforms = view->transform();
        // In QQmlListProperty, count is a function pointer that takes the list itself, hence the
        // odd call. A transform left over from a drag would shift the view again once its model
        // has moved.
        QCOMPARE(transforms.count(&transforms), 0);
    }
}

} // namespace

// Each test builds its own ToolCanvas, so items, selection and undo stack start fresh. What
// outlives a test is the press-and-hold interval set in initTestCase() and the select reporter,
// which is installed through a static call and has to be taken out by the test that set it.
// Gestures run as pointPressed, pointMoved, pointReleased and finishTouch on the canvas; the
// checks then read the models, the undo stack and the coordinator's recorded calls.
class TestSelectHandler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Long presses after 20 ms: the real timer of the pipeline, without long waits.
        QGuiApplication::styleHints()->setMousePressAndHoldInterval(20);
    }

    // (selection before, gesture, target, modifiers) -> (selection after, item opened).
    void selectTable_data()
    {
        // The before and after columns are compared with the output of names(), so they must be in
        // sorted order. For a lasso the target only chooses how far right it reaches.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("opened");

        QTest::newRow("tap selects") << "" << "tap" << "a" << 0 << "a" << false;
        QTest::newRow("tap replaces") << "b" << "tap" << "a" << 0 << "a" << false;
        // A plain tap on a member keeps the whole selection; on an item outside it, as in the row
        // above, the tap replaces the selection.
        QTest::newRow("tap on selected changes nothing") << "a b" << "tap" << "a" << 0 << "a b" << false;
        QTest::newRow("ctrl tap adds") << "a" << "tap" << "b" << Ctrl << "a b" << false;
        QTest::newRow("ctrl tap on selected removes") << "a b" << "tap" << "a" << Ctrl << "b" << false;
        // For a plain tap a locked item counts as empty page: a is deselected and nothing takes
        // its place. Only the long press of the next row selects it.
        QTest::newRow("tap on locked") << "a" << "tap" << "locked" << 0 << "" << false;
        QTest::newRow("long press on locked") << "" << "long" << "locked" << 0 << "locked" << false;
        QTest::newRow("tap on invalid content") << "" << "tap" << "invalid" << 0 << "" << false;
        // Opening needs the tapped item to be the only one selected. The first of the two taps
        // hits a selected item and changes nothing, so the second finds the selection as it was
        // before.
        QTest::newRow("double tap opens the one selected") << "a" << "double" << "a" << 0 << "a" << true;
        QTest::newRow("double tap with two selected") << "a b" << "double" << "a" << 0 << "a b" << false;
        QTest::newRow("lasso") << "" << "lasso" << "a b" << 0 << "a b" << false;
        // The lasso encloses all four items and replaces the selection, b included, with the two
        // that can be selected this way.
        QTest::newRow("lasso leaves locked and invalid out") << "b" << "lasso" << "all" << 0 << "a b" << false;
        // Each enclosed item flips: a was selected and goes, b was not and comes in.
        QTest::newRow("ctrl lasso toggles") << "a" << "lasso" << "a b" << Ctrl << "b" << false;
        // No point is further than about 1.12 page units from the press, or 0.56 canvas units, so
        // no move counts. At y 700 the contact is below all items, which end at 400, and the
        // selection is cleared as by a tap on nothing.
        QTest::newRow("tiny lasso on nothing") << "a" << "tiny" << "" << 0 << "" << false;
    }
    void selectTable()
    {
        QFETCH(QString, before);
        QFETCH(QString, gesture);
        QFETCH(QString, target);
        QFETCH(int, modifiers);
        QFETCH(QString, after);
        QFETCH(bool, opened);

        ToolCanvas c(MvCanvasView::ModeSelect);
        addItems(c);
        select(c, before);
        // Guards the starting state: without it a row whose before and after are equal could pass
        // for the wrong reason.
        QCOMPARE(names(c.selection()->models()), before);
        // Created after the setup, so it counts only what the gesture emits.
        QSignalSpy open(c.canvas.data(), &MvCanvasView::aboutToOpenItem);

        if (gesture == QLatin1String("tap")) {
            tap(c, centreOf(c, target), modifiers);
        } else if (gesture == QLatin1String("double")) {
            // The taps follow each other with no wait and at the same point, so they fall within
            // the double tap interval.
            tap(c, centreOf(c, target), modifiers);
            tap(c, centreOf(c, target), modifiers);
        } else if (gesture == QLatin1String("long")) {
            c.press(centreOf(c, target));
            // The contact stays down while this check runs the event loop, which lets the
            // press-and-hold timer fire. Releasing earlier would make it a plain tap.
            QTRY_COMPARE(names(c.selection()->models()), after);
            c.canvas->pointReleased(1, c.toCanvas(centreOf(c, target)), 1, 0);
            c.canvas->finishTouch(true);
        } else if (gesture == QLatin1String("lasso")) {
            // 900 lies between b, which ends at 800, and the locked item, which starts at 1000;
            // 1700 is past the end of the last item at 1600.
            const double right = target == QLatin1String("all") ? 1700 : 900;
            c.drag({QPointF(150, 150), QPointF(right, 150), QPointF(right, 450), QPointF(150, 450),
                    QPointF(150, 160)},
                   modifiers);
        } else if (gesture == QLatin1String("tiny")) {
            // Moves shorter than 0.75 canvas units are not tracked: the lasso is a point.
            c.drag({QPointF(150, 700), QPointF(150.5, 700), QPointF(151, 700.5), QPointF(150, 701)});
        }

        QCOMPARE(names(c.selection()->models()), after);
        QCOMPARE(open.size(), opened ? 1 : 0);
        if (opened)
            QCOMPARE(open.first().first().value<MvItemModel *>()->objectName(), target);
        // Selecting records nothing; a tap on a selected item moved nothing.
        QCOMPARE(c.stack.count(), 0);
        // The selection has to be shown exactly when it holds something, also after a gesture that
        // emptied it.
        QCOMPARE(c.selection()->isVisible(), !after.isEmpty());
    }

    // Leaving the select mode deselects, disables the selection and gives the cursor back.
    void leavingSelectModeCleansUp()
    {
        ToolCanvas c(MvCanvasView::ModeSelect);
        addItems(c);
        select(c, "a");
        c.selection()->setVisible(true);
        // The cast gives null if the canvas runs another handler, which the next check catches
        // before the pointer is used.
        auto handler = std::dynamic_pointer_cast<MvSelectHandler>(c.canvas->currentHandler());
        QVERIFY(handler);
        QVERIFY(handler->acceptsHover());
        handler->hover(handleAt(c, MvSelectionView::CornerBottomRight), 0);
        QVERIFY(handler->isCursorOverridden());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::SizeFDiagCursor);
        // Moving from handle to handle must replace the cursor. Qt keeps override cursors on a
        // stack, so a second one pushed without removing the first would still be there at the
        // check after the mode change.
        handler->hover(handleAt(c, MvSelectionView::CornerRotate), 0);
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::OpenHandCursor);
        // Gives up the test's share in the handler, so that this pointer does not keep it alive
        // past the mode change.
        handler.reset();

        c.canvas->setMode(MvCanvasView::ModePolyline);
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(c.selection()->count(), 0);
        QVERIFY(!c.selection()->isEnabled());
    }

    // (handle, rotation, drag in canvas units) -> the item's page geometry. The item is
    // 400 x 200 at (200, 200); one canvas unit is two page units.
    void cornerTable_data()
    {
        QTest::addColumn<int>("corner");
        QTest::addColumn<double>("rotation");
        QTest::addColumn<QPointF>("drag");
        QTest::addColumn<QRectF>("expected");
        QTest::addColumn<double>("expectedRotation");

        // A drag of (40, 20) is (80, 40) on the page: 400 + 80 by 200 + 40 is 480 x 240, which
        // already has the ratio 2:1.
        QTest::newRow("bottom-right keeps ratio and top-left")
            << int(MvSelectionView::CornerBottomRight) << 0.0 << QPointF(40, 20)
            << QRectF(200, 200, 480, 240) << 0.0;
        // (50, 10) is (100, 20) on the page. The width alone would ask for a scale of 500 / 400 =
        // 1.25, the height alone for 220 / 200 = 1.1; the expected size follows the smaller
        // change, 440 x 220.
        QTest::newRow("bottom-right takes the nearer size")
            << int(MvSelectionView::CornerBottomRight) << 0.0 << QPointF(50, 10)
            << QRectF(200, 200, 440, 220) << 0.0;
        // The bottom-right corner stays at (600, 400), so a size of 480 x 240 puts the top-left at
        // (120, 160).
        QTest::newRow("top-left keeps bottom-right")
            << int(MvSelectionView::CornerTopLeft) << 0.0 << QPointF(-40, -20)
            << QRectF(120, 160, 480, 240) << 0.0;
        // An edge handle uses only the part of the drag along its own axis: 50 gives 100 page
        // units of width, the 30 downwards is ignored.
        QTest::newRow("right edge changes the width only")
            << int(MvSelectionView::CornerRight) << 0.0 << QPointF(50, 30)
            << QRectF(200, 200, 500, 200) << 0.0;
        // The right edge stays at 600, so 100 more width moves the left edge from 200 to 100.
        QTest::newRow("left edge keeps the right edge")
            << int(MvSelectionView::CornerLeft) << 0.0 << QPointF(-50, 0)
            << QRectF(100, 200, 500, 200) << 0.0;
        QTest::newRow("bottom edge") << int(MvSelectionView::CornerBottom) << 0.0 << QPointF(10, 25)
                                     << QRectF(200, 200, 400, 250) << 0.0;
        // The drag asks for 400 - 1000 = -600, a negative width. The size stops at a minimum of 64
        // instead of turning the item over.
        QTest::newRow("stops at twice the handle")
            << int(MvSelectionView::CornerRight) << 0.0 << QPointF(-500, 0)
            << QRectF(200, 200, 64, 200) << 0.0;
        // The drag runs 50 canvas units along the item's turned x axis, so the width grows by 100.
        // The left edge stays, which moves the centre by 50 along that axis, from (400, 300) to
        // (443.30, 325). The position is the unrotated top-left, the centre less half of 500 x
        // 200.
        const double a = qDegreesToRadians(30.0);
        QTest::newRow("rotated 30, right edge along its axis")
            << int(MvSelectionView::CornerRight) << 30.0 << QPointF(50 * std::cos(a), 50 * std::sin(a))
            << QRectF(443.30127 - 250, 325 - 100, 500, 200) << 30.0;
        // The drag column is empty because cornerTable() builds the arc for this handle itself.
        // Turning keeps position and size, as the item rotates about its centre.
        QTest::newRow("rotate handle") << int(MvSelectionView::CornerRotate) << 0.0 << QPointF()
                                       << QRectF(200, 200, 400, 200) << 30.0;
        // The 30 degrees of the gesture add to those the item already has.
        QTest::newRow("rotate handle from 30") << int(MvSelectionView::CornerRotate) << 30.0 << QPointF()
                                               << QRectF(200, 200, 400, 200) << 60.0;
        // (30, -10) on the canvas is (60, -20) on the page, which takes (200, 200) to (260, 180).
        QTest::newRow("move by the inside") << int(MvSelectionView::CornerContent) << 0.0
                                            << QPointF(30, -10) << QRectF(260, 180, 400, 200) << 0.0;
    }
    void cornerTable()
    {
        QFETCH(int, corner);
        QFETCH(double, rotation);
        QFETCH(QPointF, drag);
        QFETCH(QRectF, expected);
        QFETCH(double, expectedRotation);

        ToolCanvas c(MvCanvasView::ModeSelect);
        MvItemModel *item = c.addItem("a", MvModuleItem::TypeRect, QRectF(200, 200, 400, 200));
        // Set before the handle is located below, so the drag starts where the rotated frame has
        // it.
        item->setRotation(rotation);
        select(c, "a");
        c.selection()->setVisible(true);
        QList<std::pair<MvToolAnalytics::SelectAction, QString>> events;
        // The reporter keeps a reference to the local list, so it must be taken out before the
        // list goes out of scope.
        MvToolAnalytics::setSelectReporter(
            [&events](const QList<MvItemModel *> &, MvToolAnalytics::SelectAction action, const QString &value) {
                events.append({action, value});
            });

        QPointF from;
        QList<QPointF> offsets;
        if (corner == MvSelectionView::CornerRotate) {
            // Around the centre by 30 degrees, in three steps.
            from = handleAt(c, MvSelectionView::CornerRotate);
            const QPointF centre = c.toCanvas(item->boundingRect().center());
            for (int step = 1; step <= 3; ++step) {
                QTransform turn;
                // QTransform applies the last call first: the centre goes to the origin, the point
                // turns, and the centre goes back. Each step is an angle from the start, 10, 20
                // and 30 degrees, to match dragCanvas(), whose offsets count from the starting
                // point.
                turn.translate(centre.x(), centre.y()).rotate(10.0 * step).translate(-centre.x(), -centre.y());
                offsets << turn.map(from) - from;
            }
        } else {
            from = corner == MvSelectionView::CornerContent
                       ? c.toCanvas(item->boundingRect().center())
                       : handleAt(c, MvSelectionView::Corner(corner));
            // Halfway, then the full drag. A gesture that added up its moves would end at one and
            // a half times the drag and miss the expected geometry.
            offsets << drag / 2 << drag;
        }
        // Drops what the setup may have recorded, so the hooks checked below belong to the
        // gesture.
        c.coordinator.clear();
        dragCanvas(c, from, offsets);

        QVERIFY2(near(item->position(), expected.topLeft()),
                 qPrintable(QStringLiteral("position %1,%2").arg(item->x()).arg(item->y())));
        QVERIFY2(std::abs(item->width() - expected.width()) < 0.01
                     && std::abs(item->height() - expected.height()) < 0.01,
                 qPrintable(QStringLiteral("size %1x%2").arg(item->width()).arg(item->height())));
        QVERIFY(std::abs(item->rotation() - expectedRotation) < 0.01);
        // The moves of one contact make a single undo step, however many there were.
        QCOMPARE(c.stack.count(), 1);
        const QString title = corner == MvSelectionView::CornerRotate    ? "Rotate item"
                               : corner == MvSelectionView::CornerContent ? "Arrange item"
                                                                          : "Resize item";
        QCOMPARE(c.stack.undoTitle(), title);
        QVERIFY(c.coordinator.hooks().contains("notifyUpdateItems"));
        // A resize or a rotation is reported once for the whole gesture, not per move; moving the
        // items is not reported.
        QCOMPARE(events.size(), corner == MvSelectionView::CornerContent ? 0 : 1);
        if (!events.isEmpty())
            QCOMPARE(events.first().first, corner == MvSelectionView::CornerRotate
                                               ? MvToolAnalytics::SelectRotate
                                               : MvToolAnalytics::SelectResize);
        MvToolAnalytics::setSelectReporter({});
        // The selection must be out of its updating state once the touch has finished.
        QVERIFY(!c.selection()->isUpdating());
    }

    // Two items dragged by the inside past an unselected one stacked between them: on screen
    // they follow the contact at once; how the gesture ends decides where the models stay.
    // (how it ends) -> (where a and b are, steps recorded).
    void dragSeveralByTheInside_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QPointF>("a");
        QTest::addColumn<QPointF>("b");
        QTest::addColumn<int>("steps");
        // The drag of (20, 10) canvas units adds (40, 20) to both items and is recorded as one
        // step for the two.
        QTest::newRow("released") << "commit" << QPointF(240, 220) << QPointF(640, 220) << 1;
        // A pointer cancel or the application losing focus finishes without commit.
        QTest::newRow("interrupted") << "cancel" << QPointF(200, 200) << QPointF(600, 200) << 0;
        // The items keep the drag so far, b as it leaves the selection.
        QTest::newRow("selection changes mid-drag")
            << "deselect b" << QPointF(260, 230) << QPointF(640, 220) << 1;
    }
    void dragSeveralByTheInside()
    {
        QFETCH(QString, how);
        QFETCH(QPointF, a);
        QFETCH(QPointF, b);
        QFETCH(int, steps);
        ToolCanvas c(MvCanvasView::ModeSelect);
        c.canvas->setIsNavigationEnabled(false);
        MvItemModel *itemA = c.addItem("a", MvModuleItem::TypeRect, QRectF(200, 200, 200, 200));
        // Off the path of the drag but between a and b in the stacking order, so it shows whether
        // lifting the dragged views disturbs the order of the others.
        MvItemModel *between = c.addItem("between", MvModuleItem::TypeRect, QRectF(450, 600, 50, 50));
        MvItemModel *itemB = c.addItem("b", MvModuleItem::TypeRect, QRectF(600, 200, 200, 200));
        select(c, "a b");
        c.selection()->setVisible(true);
        QQuickItem *layer = c.canvas->pageContentLayer();
        // Taken before the press: the views must be back in this order after the gesture, after
        // undo and after redo.
        const QList<QQuickItem *> stacking = layer->childItems();
        const QList<double> zs{itemA->z(), between->z(), itemB->z()};

        // Canvas units are two page units: (20, 10) on the canvas is (40, 20) on the page.
        const QPointF from = c.toCanvas(QPointF(300, 300));
        MvTouchContext context;
        context.points.insert(1, from);
        c.canvas->pointPressed(1, from, 1, context);
        c.canvas->pointMoved(1, from + QPointF(10, 5), 1, 0);
        c.canvas->pointMoved(1, from + QPointF(20, 10), 1, 0);
        // value(0) gives null for an empty list instead of failing an assertion, and the next line
        // checks for it.
        QQuickItem *viewA = c.selection()->views().value(0);
        QVERIFY(viewA);
        // The touch is still open here. Mapping the view's origin into the layer finds where it
        // appears, whether it was moved by its position or by a transform.
        QVERIFY(near(viewA->mapToItem(layer, QPointF(0, 0)), QPointF(240, 220)));
        if (how == QLatin1String("deselect b")) {
            // From here b is out of the drag and keeps (640, 220). The next move takes a alone to
            // (30, 15) on the canvas, that is (60, 30) on the page, so it ends at (260, 230).
            select(c, "a");
            c.canvas->pointMoved(1, from + QPointF(30, 15), 1, 0);
        }
        // The release point does not move anything: in the deselect row it lies behind the last
        // move, and a still stays where that move put it.
        c.canvas->pointReleased(1, from + QPointF(20, 10), 1, 0);
        c.canvas->finishTouch(how != QLatin1String("cancel"));

        QVERIFY(!c.selection()->isUpdating());
        QVERIFY2(near(itemA->position(), a), qPrintable(QStringLiteral("a at %1,%2").arg(itemA->x()).arg(itemA->y())));
        QVERIFY2(near(itemB->position(), b), qPrintable(QStringLiteral("b at %1,%2").arg(itemB->x()).arg(itemB->y())));
        QCOMPARE(between->position(), QPointF(450, 600));
        // The extra parentheses keep the commas in the braces from splitting the macro's
        // arguments.
        QCOMPARE((QList<double>{itemA->z(), between->z(), itemB->z()}), zs);
        verifyViewsAtModels(c, stacking);
        QCOMPARE(c.stack.count(), steps);
        // Undo and redo are followed only for the plain release; the other rows end with their
        // positions and step count checked.
        if (how != QLatin1String("commit"))
            return;
        c.stack.undo();
        QCOMPARE(itemA->position(), QPointF(200, 200));
        QCOMPARE(itemB->position(), QPointF(600, 200));
        verifyViewsAtModels(c, stacking);
        c.stack.redo();
        QVERIFY(near(itemA->position(), a));
        QVERIFY(near(itemB->position(), b));
        verifyViewsAtModels(c, stacking);
    }

    // One undo step: undo writes the old geometry back and tells the room, redo the new one.
    void resizeUndoAndRedo()
    {
        ToolCanvas c(MvCanvasView::ModeSelect);
        MvItemModel *item = c.addItem("a", MvModuleItem::TypeRect, QRectF(200, 200, 400, 200));
        select(c, "a");
        c.selection()->setVisible(true);
        dragCanvas(c, handleAt(c, MvSelectionView::CornerBottomRight), {QPointF(40, 20)});
        QCOMPARE(item->size(), QSizeF(480, 240));
        // Without this the list compared below would also hold the calls of the drag itself.
        c.coordinator.clear();

        c.stack.undo();
        QCOMPARE(item->position(), QPointF(200, 200));
        QCOMPARE(item->size(), QSizeF(400, 200));
        // The whole list is compared: one undo sends exactly one notification.
        QCOMPARE(c.coordinator.hooks(), QStringList{"notifyUpdateItems"});
        QCOMPARE(c.coordinator.calls().first().items.first().data(), item);
        c.stack.redo();
        QCOMPARE(item->size(), QSizeF(480, 240));
        // Dragging the bottom-right corner keeps the top-left, so redo changes the size and leaves
        // the position.
        QCOMPARE(item->position(), QPointF(200, 200));
    }

    // A gesture finished without commit, or one that changed nothing, records nothing and
    // leaves the items where they started; so does a second finger.
    void cancelledAndEmptyGesturesRecordNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("no commit") << "cancel";
        QTest::newRow("no change") << "still";
        QTest::newRow("two fingers") << "two";
        QTest::newRow("locked selection") << "locked";
    }
    void cancelledAndEmptyGesturesRecordNothing()
    {
        QFETCH(QString, how);
        ToolCanvas c(MvCanvasView::ModeSelect);
        c.canvas->setIsNavigationEnabled(false);
        MvItemModel *item = c.addItem("a", MvModuleItem::TypeRect, QRectF(200, 200, 400, 200));
        select(c, "a");
        c.selection()->setVisible(true);
        int events = 0;
        // A generic lambda that takes any arguments, as only the number of reports matters here.
        MvToolAnalytics::setSelectReporter([&events](auto &&...) { ++events; });
        c.coordinator.clear();
        if (how == QLatin1String("cancel")) {
            dragCanvas(c, handleAt(c, MvSelectionView::CornerRight), {QPointF(50, 0)}, false);
        } else if (how == QLatin1String("still")) {
            // The contact is pressed, moved by nothing and finished with commit, so the empty
            // result comes from comparing the geometry and not from a cancel.
            dragCanvas(c, handleAt(c, MvSelectionView::CornerRight), {QPointF(0, 0)});
        } else if (how == QLatin1String("locked")) {
            c.selection()->setIsLocked(true);
            // Locking the selection has to reach the item itself.
            QVERIFY(item->isLocked());
            dragCanvas(c, c.toCanvas(QPointF(400, 300)), {QPointF(40, 40)});
        } else {
            MvTouchContext context;
            const QPointF inside = c.toCanvas(QPointF(400, 300));
            // Both contacts are in the context before the press is delivered, so the gesture
            // starts with two fingers. Even though it finishes with commit, the item must not
            // move.
            context.points.insert(1, inside);
            context.points.insert(2, inside + QPointF(20, 0));
            c.canvas->pointPressed(1, inside, 1, context);
            c.canvas->pointMoved(1, inside + QPointF(30, 30), 1, 0);
            c.canvas->pointMoved(2, inside + QPointF(50, 30), 1, 0);
            c.canvas->finishTouch(true);
        }
        MvToolAnalytics::setSelectReporter({});
        QCOMPARE(item->position(), QPointF(200, 200));
        QCOMPARE(item->size(), QSizeF(400, 200));
        QCOMPARE(c.stack.count(), 0);
        // An update sent for a gesture that left no change would tell others about geometry that
        // is the same as before.
        QVERIFY(!c.coordinator.hooks().contains("notifyUpdateItems"));
        QCOMPARE(events, 0);
        QVERIFY(!c.selection()->isUpdating());
    }

    // Only the contact that opened a resize drives it: a second finger on the same handle
    // moves nothing.
    void resizeFollowsItsOwnContact()
    {
        ToolCanvas c(MvCanvasView::ModeSelect);
        c.canvas->setIsNavigationEnabled(false);
        MvItemModel *item = c.addItem("a", MvModuleItem::TypeRect, QRectF(200, 200, 400, 200));
        select(c, "a");
        c.selection()->setVisible(true);
        const QPointF grip = handleAt(c, MvSelectionView::CornerRight);
        MvTouchContext first;
        first.points.insert(1, grip);
        c.canvas->pointPressed(1, grip, 1, first);
        // The second press lists both contacts, with the first still down on the handle.
        MvTouchContext second;
        second.points.insert(1, grip);
        second.points.insert(2, grip + QPointF(1, 1));
        c.canvas->pointPressed(2, grip + QPointF(1, 1), 1, second);
        c.canvas->pointMoved(2, grip + QPointF(200, 0), 1, 0);
        // The first contact's 50 canvas units make 100 page units, from 400 to 500. Had the second
        // contact's 200 counted, the width would be near 800.
        c.canvas->pointMoved(1, grip + QPointF(50, 0), 1, 0);
        c.canvas->finishTouch(true);
        QCOMPARE(item->size(), QSizeF(500, 200));
        QCOMPARE(item->position(), QPointF(200, 200));
    }

    // A frame without height keeps no ratio: a corner drag gives finite sizes.
    void cornerOfAFlatFrame()
    {
        // Needs no canvas, as the size is worked out by a static function. The points differ by
        // (50, 20), which added to 100 x 0 gives 150 x 20; a ratio taken from the zero height
        // would mean a division by zero.
        const QSizeF size = MvResizeByCorner::targetSize(
            MvSelectionView::CornerBottomRight, QSizeF(100, 0), QSizeF(100, 0), QPointF(100, 0),
            QPointF(150, 20), QSizeF(0, 0), QSizeF(1e6, 1e6));
        QCOMPARE(size, QSizeF(150, 20));
    }

    // Dragging an infinite-clone item: the first move makes the copies in place, later moves
    // drag them, and the finish commits them; begin, drag and end undo together.
    void infiniteCloneDrag()
    {
        ToolCanvas c(MvCanvasView::ModeSelect);
        MvItemModel *item = c.addItem("a", MvModuleItem::TypeRect, QRectF(200, 200, 400, 200));
        item->setIsInfiniteClone(true);
        select(c, "a");
        c.selection()->setVisible(true);
        // Waits for the selection to take over the item's flag, since the drag makes copies only
        // when the selection is an infinite clone.
        QTRY_VERIFY(c.selection()->isInfiniteClone());
        const QPointF inside = c.toCanvas(QPointF(400, 300));
        // The copy starts to follow from the first move, not from the press: (40, -10) less (10,
        // 0) is (30, -10) on the canvas, or (60, -20) on the page, which puts it at (260, 180).
        dragCanvas(c, inside, {QPointF(10, 0), QPointF(25, -5), QPointF(40, -10)});

        QCOMPARE(c.items().size(), 2);
        MvItemModel *copy = c.items().last();
        QVERIFY(copy != item);
        QCOMPARE(item->position(), QPointF(200, 200));
        // The copies follow the moves after the first, in page units.
        QVERIFY(near(copy->position(), QPointF(260, 180)));
        // The copy must be an ordinary item, or dragging it would make copies again.
        QVERIFY(!copy->isInfiniteClone());
        QCOMPARE(c.stack.count(), 1);
        QVERIFY(!c.canvas->isCloningInfinitely());
        c.stack.undo();
        QCOMPARE(c.items().size(), 1);
    }

    // A single line: its end handles move its end points, never closer than the handle's
    // diagonal.
    void singleLineEnds()
    {
        ToolCanvas c(MvCanvasView::ModeSelect);
        // Added with an empty rectangle: the line gets its geometry from the two end points set
        // next.
        auto *line = qobject_cast<MvLineModel *>(c.addItem("line", MvModuleItem::TypeLine, QRectF()));
        line->setStartPoint(QPointF(200, 600));
        line->setEndPoint(QPointF(600, 600));
        c.canvas->refreshPage(c.page());
        select(c, "line");
        c.selection()->setVisible(true);
        QVERIFY(c.selection()->isSingleLine());
        // The last offset, (-50, 10), is (-100, 20) on the page and takes the start from (200,
        // 600) to (100, 620). The other end stays.
        dragCanvas(c, handleAt(c, MvSelectionView::CornerLeft), {QPointF(-25, 0), QPointF(-50, 10)});
        QVERIFY(near(line->startPoint(), QPointF(100, 620)));
        QVERIFY(near(line->endPoint(), QPointF(600, 600)));

        // Towards the other end: the move that would leave it shorter than the diagonal is refused.
        const QPointF end = handleAt(c, MvSelectionView::CornerRight);
        // The first move puts the end at (120, 600), about 28.3 page units from the start at (100,
        // 620). The second would put it at (110, 600), only 22.4 away, and is refused, so the end
        // keeps the place of the first.
        dragCanvas(c, end, {QPointF(-240, 0), QPointF(-245, 0)});
        QVERIFY(near(line->endPoint(), QPointF(120, 600)));
    }
};

#include "MvTestFamily.h"
MV_TEST_MAIN(TestSelectHandler)
#include "tst_selecthandler.moc"
