/*
 * Checks the item model from several sides: recorded property edits with their undo and redo,
 * coordinate mapping and hit tests, stacking order, bound views, and copies. A typical test puts
 * items on the page of a local scene fixture, edits them in a transaction, then steps the
 * fixture's undo stack and reads back values, signal counts and revisions. Items that are on no
 * page apply their edits directly, so tests that need no undo use a bare item on the stack. The
 * expectations often depend on the order of steps: spies are attached and revisions read just
 * before the action they measure, and warnings are announced before the call that causes them.
 */
#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtQml>
#include <QtTest>

#include <cmath>
#include <memory>
#include <limits>
#include <memory>
#include <utility> // for exchange

#include "KelboPolygon.h"
#include "MvItemModelList.h"
#include "ModelFixture.h"
#include "MvUndoable.h"

// References the plugin class of a statically linked QML module. Without such a reference the
// linker can drop the plugin, and its import is then not found at run time.
Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)

// An item whose content follows its size: records every content-resize call.
class ResizingItem : public MvItemModel
{
public:
    // Old and new size of each call in call order, so a test can tell an undo (sizes swapped) from
    // a redo.
    QList<QPair<QSizeF, QSizeF>> resizes;

protected:
    void resizeContent(const QSizeF &oldSize, const QSizeF &newSize) override
    {
        // The size is still the old one while the content follows.
        QCOMPARE(size(), oldSize);
        resizes.append({oldSize, newSize});
    }
};

class TestMvItemModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs a slot named x_data() first and then x() once for each row it added. The pair
    // is tied by name alone, so both have to be renamed together. There is no init() or cleanup()
    // in this class: a test function makes its own fixture, and no state passes from row to row.
    void propertyEditsUndoAndRedo_data();
    void propertyEditsUndoAndRedo();
    void geometryComparison_data();
    void geometryComparison();
    void unchangedValueEmitsAndRecordsNothing();
    void undoOfXEmitsXAndPositionNotY();
    void nonFiniteGeometryRefused_data();
    void nonFiniteGeometryRefused();
    void revisionCounter_data();
    void revisionCounter();
    void contentFollowsSizeOnDoUndoAndRedo();
    void dragMergesIntoOneStepPerProperty();
    void batchPositionsAsOneByOne_data();
    void batchPositionsAsOneByOne();
    void transactionChainFollowsPlace();
    void undoAfterOutsideDeletionIsHarmless();
    void setPageSignals();

    void mapToAndFromPage_data();
    void mapToAndFromPage();
    void mapsThroughScene();
    void itemWithoutPageMapsAsIdentity();
    void hitTests_data();
    void hitTests();

    void sortByZOrder_data();
    void sortByZOrder();
    void nextZOrder_data();
    void nextZOrder();
    void normalizeZOrderUndoneInOneStep();
    void cachedZOrderMatchesFreshSort_data();
    void cachedZOrderMatchesFreshSort();
    void zChangesReachOnlyTheCurrentList_data();
    void zChangesReachOnlyTheCurrentList();

    void bindViewFollowsItem();
    void boundViewFollowsUndoUntilDestroyed();
    void boundViewFollowsPropertiesThroughUndo_data();
    void boundViewFollowsPropertiesThroughUndo();
    void rebindingMovesViewToNewItemOnly();
    void destroyedViewIsForgotten_data();
    void destroyedViewIsForgotten();
    void viewWithoutApplyFunctionWarns();
    void applyFromViewIsUndoable();

    void applyToModelCopiesSharedProperties();
    void cloneThroughModule();
};

// ---- property edits ---------------------------------------------------------------------------

void TestMvItemModel::propertyEditsUndoAndRedo_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("value");
    // "recorded" says whether undo takes the edit back, "bumps" whether it changes the revision of
    // the item and of its page. The two are separate: an edit can be undoable without counting as
    // a change of revision.
    QTest::addColumn<bool>("recorded");
    QTest::addColumn<bool>("bumps");

    QTest::newRow("groupName") << "groupName" << QVariant("g1") << true << true;
    QTest::newRow("x") << "x" << QVariant(12.5) << true << true;
    QTest::newRow("y") << "y" << QVariant(-4.0) << true << true;
    QTest::newRow("z") << "z" << QVariant(7.0) << true << true;
    QTest::newRow("width") << "width" << QVariant(300.0) << true << true;
    QTest::newRow("height") << "height" << QVariant(30.0) << true << true;
    QTest::newRow("position") << "position" << QVariant(QPointF(5, 6)) << true << true;
    QTest::newRow("size") << "size" << QVariant(QSizeF(10, 20)) << true << true;
    QTest::newRow("rotation") << "rotation" << QVariant(45.0) << true << true;
    QTest::newRow("opacity") << "opacity" << QVariant(0.5) << true << true;
    QTest::newRow("linkUrl") << "linkUrl" << QVariant(QUrl("https://example.org")) << true << true;
    QTest::newRow("isInfiniteClone") << "isInfiniteClone" << QVariant(true) << true << true;
    QTest::newRow("isLocked") << "isLocked" << QVariant(true) << true << true;
    QTest::newRow("isReadOnly") << "isReadOnly" << QVariant(true) << true << true;
    QTest::newRow("isResizable") << "isResizable" << QVariant(false) << true << true;
    QTest::newRow("isRotatable") << "isRotatable" << QVariant(false) << true << true;
    QTest::newRow("isReplicable") << "isReplicable" << QVariant(true) << true << true;
    QTest::newRow("isFixedAspectRatio") << "isFixedAspectRatio" << QVariant(true) << true << true;
    QTest::newRow("isContentFlowable") << "isContentFlowable" << QVariant(true) << true << true;
    // The one row where the columns differ: validity of the content is restored by undo, but a
    // change of it leaves both revisions as they were.
    QTest::newRow("isContentValid") << "isContentValid" << QVariant(false) << true << false;
    // From here on the properties are plain state of the item: they emit their signal, but neither
    // the undo stack nor the revisions see them.
    QTest::newRow("tag") << "tag" << QVariant(QStringLiteral("note")) << false << false;
    QTest::newRow("isContentTransient") << "isContentTransient" << QVariant(true) << false << false;
    QTest::newRow("isContentStretchable") << "isContentStretchable" << QVariant(false) << false
                                          << false;
}

void TestMvItemModel::propertyEditsUndoAndRedo()
{
    QFETCH(QString, property);
    QFETCH(QVariant, value);
    QFETCH(bool, recorded);
    QFETCH(bool, bumps);

    SceneFixture f;
    // The starting geometry differs from the values in the rows, for example x is 100 and becomes
    // 12.5. A row whose value equalled the starting one would emit nothing and fail on the signal
    // count.
    MvItemModel *item = f.addItem(QRectF(100, 100, 200, 50));
    const QMetaProperty meta =
        item->metaObject()->property(item->metaObject()->indexOfProperty(property.toUtf8().constData()));
    // A misspelt property name gives index -1 and an invalid QMetaProperty, which is caught here
    // before its notify signal is used.
    QVERIFY(meta.isValid());
    const QVariant before = meta.read(item);
    QSignalSpy changed(item, meta.notifySignal());
    const quint32 itemRevision = item->revision();
    const quint32 pageRevision = f.page->revision();

    // A failing QVERIFY returns from the lambda, not from the test function, so the checks below
    // still run. The write goes through the meta property, which lets one body serve properties of
    // different types.
    f.inTransaction([&] { QVERIFY(meta.write(item, value)); });
    QCOMPARE(meta.read(item), value);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(item->revision() != itemRevision, bumps);
    QCOMPARE(f.page->revision() != pageRevision, bumps);

    // Read again after the edit, because undo has to produce a further change of revision and not
    // a return to the number from before the edit.
    const quint32 afterEdit = item->revision();
    // For an unrecorded property the stack has nothing to take back, since the fixture's item was
    // added outside a transaction. The value and the signal count then stay as the edit left them.
    f.stack.undo();
    if (recorded) {
        QCOMPARE(meta.read(item), before);
        QCOMPARE(changed.count(), 2);
        // Undo is seen by the revision too, so snapshots and views notice it.
        QCOMPARE(item->revision() != afterEdit, bumps);
        f.stack.redo();
        QCOMPARE(changed.count(), 3);
        QVERIFY(meta.read(item) != before);
    } else {
        QCOMPARE(meta.read(item), value);
        QCOMPARE(changed.count(), 1);
    }
}

void TestMvItemModel::geometryComparison_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("from");
    QTest::addColumn<QVariant>("to");
    QTest::addColumn<bool>("changes");

    // Near 0 a relative tolerance would shrink to nothing, so points are compared absolutely
    // there: a step of 1e-13 is no change, one of 1e-11 is.
    QTest::newRow("point 0 to 1e-13 is absolute: same")
        << "position" << QVariant(QPointF(0, 0)) << QVariant(QPointF(1e-13, 0)) << false;
    QTest::newRow("point 0 to 1e-11: changed")
        << "position" << QVariant(QPointF(0, 0)) << QVariant(QPointF(1e-11, 0)) << true;
    QTest::newRow("point 1 to 1+1e-13 is relative: same")
        << "position" << QVariant(QPointF(1, 0)) << QVariant(QPointF(1 + 1e-13, 0)) << false;
    // 1e-11 on 100 is a relative difference of 1e-13, so it counts as the same size. The same
    // 1e-11 starting from 0 is a change, as the next row shows.
    QTest::newRow("size relative: same")
        << "size" << QVariant(QSizeF(100, 50)) << QVariant(QSizeF(100 + 1e-11, 50)) << false;
    QTest::newRow("size 0 to 1e-11: changed")
        << "size" << QVariant(QSizeF(0, 50)) << QVariant(QSizeF(1e-11, 50)) << true;
    // Unlike a point, z has no absolute tolerance around 0, so even 1e-300 is a different value.
    QTest::newRow("z 0 equals only 0") << "z" << QVariant(0.0) << QVariant(1e-300) << true;
    QTest::newRow("z relative: same") << "z" << QVariant(5.0) << QVariant(5.0 + 1e-13) << false;
    QTest::newRow("rotation relative: same")
        << "rotation" << QVariant(90.0) << QVariant(90.0 + 1e-12) << false;
    // Doubles near 0.5 are about 1e-16 apart, so 0.5 + 1e-15 is a distinct number, and a
    // comparison without tolerance sees it.
    QTest::newRow("opacity is exact") << "opacity" << QVariant(0.5) << QVariant(0.5 + 1e-15)
                                      << true;
}

void TestMvItemModel::geometryComparison()
{
    QFETCH(QString, property);
    QFETCH(QVariant, from);
    QFETCH(QVariant, to);
    QFETCH(bool, changes);

    MvItemModel item;
    item.setProperty(property.toUtf8().constData(), from);
    // Taken after the first value is set, so that only the step from "from" to "to" is measured.
    // The item is on no page, and both writes take effect directly.
    const quint32 revision = item.revision();
    const QMetaProperty meta =
        item.metaObject()->property(item.metaObject()->indexOfProperty(property.toUtf8().constData()));
    QSignalSpy changed(&item, meta.notifySignal());
    item.setProperty(property.toUtf8().constData(), to);
    // Signal and revision have to agree: a difference within the tolerance must neither notify nor
    // count, or views and snapshots would react to rounding noise.
    QCOMPARE(changed.count(), changes ? 1 : 0);
    QCOMPARE(item.revision() != revision, changes);
}

void TestMvItemModel::unchangedValueEmitsAndRecordsNothing()
{
    SceneFixture f;
    MvItemModel *item = f.addItem(QRectF(10, 20, 30, 40));
    QSignalSpy x(item, &MvItemModel::xChanged);
    QSignalSpy position(item, &MvItemModel::positionChanged);
    const quint32 revision = item->revision();
    // The item is already at x 10. The setter has to stop before it records anything, although a
    // transaction is open.
    f.inTransaction([&] { item->setX(10); });
    QCOMPARE(x.count(), 0);
    QCOMPARE(position.count(), 0);
    QCOMPARE(item->revision(), revision);
    // Nothing was recorded: undoing the (empty) edit changes nothing either.
    f.stack.undo();
    QCOMPARE(position.count(), 0);
}

void TestMvItemModel::undoOfXEmitsXAndPositionNotY()
{
    SceneFixture f;
    MvItemModel *item = f.addItem(QRectF(10, 20, 30, 40));
    f.inTransaction([&] {
        item->setX(50);
        QCOMPARE(item->x(), 50.0); // in effect at once
    });
    // The spies are attached after the edit, so their counts belong to the undo alone.
    QSignalSpy x(item, &MvItemModel::xChanged);
    QSignalSpy y(item, &MvItemModel::yChanged);
    QSignalSpy position(item, &MvItemModel::positionChanged);
    const quint32 revision = item->revision();
    f.stack.undo();
    QCOMPARE(item->position(), QPointF(10, 20));
    QCOMPARE(x.count(), 1);
    // The first argument of the first signal: xChanged carries the new value, which for the undo
    // is the old place, 10.
    QCOMPARE(x.first().first().toDouble(), 10.0);
    // The edit touched x alone. Undo emits for the coordinate that really changes, plus the
    // combined position signal, and leaves y silent.
    QCOMPARE(y.count(), 0);
    QCOMPARE(position.count(), 1);
    QVERIFY(item->revision() != revision);
}

void TestMvItemModel::nonFiniteGeometryRefused_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("value");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("x NaN") << "x" << QVariant(nan);
    QTest::newRow("width inf") << "width" << QVariant(inf);
    QTest::newRow("z NaN") << "z" << QVariant(nan);
    // Negative infinity is covered here and positive infinity by the width row. Both are refused
    // just as NaN is.
    QTest::newRow("rotation inf") << "rotation" << QVariant(-inf);
    QTest::newRow("position NaN") << "position" << QVariant(QPointF(1, nan));
}

void TestMvItemModel::nonFiniteGeometryRefused()
{
    QFETCH(QString, property);
    QFETCH(QVariant, value);
    MvItemModel item;
    // Position and size get known finite values first, so that a refused write can be told from
    // one that resets the property.
    item.setPosition(1, 2);
    item.setSize(3, 4);
    const QVariant before = item.property(property.toUtf8().constData());
    // Has to come before the write that warns. Qt Test also fails the test when an announced
    // message never arrives, so this checks that the refusal is reported as well as silencing the
    // output.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[FAIL\\] non-finite value"));
    item.setProperty(property.toUtf8().constData(), value);
    QCOMPARE(item.property(property.toUtf8().constData()), before);
}

void TestMvItemModel::revisionCounter_data()
{
    QTest::addColumn<quint32>("from");
    QTest::addColumn<quint32>("to");
    QTest::newRow("first change") << 0u << 1u;
    QTest::newRow("counts up") << 41u << 42u;
    QTest::newRow("last value") << 0xFFFFFFFEu << 0xFFFFFFFFu;
    // Adding 1 to 0xFFFFFFFF gives 0 in 32 bits. The counter skips that value and goes on with 1,
    // so a revision that has been bumped is never 0.
    QTest::newRow("wraps to 1, never 0") << 0xFFFFFFFFu << 1u;
}

void TestMvItemModel::revisionCounter()
{
    QFETCH(quint32, from);
    QFETCH(quint32, to);
    quint32 revision = from;
    MvUndoable::bump(revision);
    QCOMPARE(revision, to);
}

void TestMvItemModel::contentFollowsSizeOnDoUndoAndRedo()
{
    SceneFixture f;
    auto *item = new ResizingItem;
    // The last argument, false, leaves the content alone, so giving the item its starting size
    // does not call the hook. The check after the append shows that joining a page does not call
    // it either.
    item->setSize(100, 50, false);
    f.page->items()->append(item);
    QVERIFY(item->resizes.isEmpty());

    f.inTransaction([&] { item->setSize(200, 100); });
    f.stack.undo();
    f.stack.redo();
    // The edit goes from 100 x 50 to 200 x 100, undo reports the same pair swapped, and redo
    // repeats the first. The content is thus told of the step in the direction in which it is
    // taken.
    const QList<QPair<QSizeF, QSizeF>> expected{{QSizeF(100, 50), QSizeF(200, 100)},
                                               {QSizeF(200, 100), QSizeF(100, 50)},
                                               {QSizeF(100, 50), QSizeF(200, 100)}};
    QCOMPARE(item->resizes, expected);

    // Without the content update the hook stays out, on undo too.
    item->resizes.clear();
    // The choice not to update the content belongs to the recorded step: its undo brings back 200
    // x 100 without calling the hook.
    f.inTransaction([&] { item->setSize(QSizeF(10, 10), false); });
    f.stack.undo();
    QVERIFY(item->resizes.isEmpty());
    QCOMPARE(item->size(), QSizeF(200, 100));
}

void TestMvItemModel::dragMergesIntoOneStepPerProperty()
{
    SceneFixture f;
    MvItemModel *item = f.addItem(QRectF(0, 0, 10, 10));
    // All 60 writes happen inside one transaction. They merge into a step from (0, 0) to (60,
    // 120), and the places in between are not kept.
    f.inTransaction([&] {
        for (int frame = 1; frame <= 60; ++frame)
            item->setPosition(frame, frame * 2);
    });
    QCOMPARE(item->position(), QPointF(60, 120));
    // Attached after the drag, so that the 60 signals of the frames do not count.
    QSignalSpy position(item, &MvItemModel::positionChanged);
    f.stack.undo();
    QCOMPARE(item->position(), QPointF(0, 0));
    QCOMPARE(position.count(), 1); // one merged step, not 60
    f.stack.redo();
    QCOMPARE(item->position(), QPointF(60, 120));
}

namespace {

// What a batch of position writes leaves: the positions, the signals heard, the page
// revisions, and the same after an undo and a redo.
struct PositionOutcome
{
    // Lists are in item order, except the page revisions, which hold the first page and then the
    // second. "undone" and "redone" stay empty when no step was recorded.
    QList<QPointF> after;
    QList<int> signalCounts;
    QList<quint32> pageRevisions;
    int steps = 0;
    QList<QPointF> undone;
    QList<QPointF> redone;
};

// Performs the same edit either as one batch or item by item, in a fixture of its own. Two calls
// with equal arguments otherwise therefore start from the same state, and their outcomes,
// including the plain revision numbers, can be compared directly.
PositionOutcome movePositions(bool batch, bool recorded, bool twoPages, const QList<QPointF> &targets)
{
    SceneFixture f;
    // With a single page "second" is the first page again, and its revision is simply listed
    // twice. The rest of the function needs no further case for it.
    MvPageModel *second = twoPages ? f.scene.insertPage() : f.page;
    QList<MvItemModel *> items;
    for (int i = 0; i < 3; ++i) {
        auto *item = new MvItemModel;
        // The items start at (0, 0), (10, 0) and (20, 0). They are placed before they join a page
        // and outside a transaction, so none of this appears on the undo stack.
        item->setPosition(QPointF(10 * i, 0));
        item->setSize(QSizeF(5, 5));
        (i == 1 ? second : f.page)->items()->append(item);
        items << item;
    }
    // QSignalSpy is a QObject and cannot be copied, so the list holds shared pointers. The spies
    // are made after the items are placed and hear the edit alone.
    QList<std::shared_ptr<QSignalSpy>> spies;
    for (MvItemModel *item : std::as_const(items))
        spies << std::make_shared<QSignalSpy>(item, &MvItemModel::positionChanged);
    const auto positions = [&items] {
        QList<QPointF> list;
        for (const MvItemModel *item : std::as_const(items))
            list << item->position();
        return list;
    };
    const auto edit = [&] {
        if (batch) {
            MvItemModel::setPositions(items, targets);
            return;
        }
        // Stops at the shorter list. With one target for three items, the first moves and the
        // others keep their places, which is what the batch has to match.
        for (qsizetype i = 0; i < std::min(items.size(), targets.size()); ++i)
            items[i]->setPosition(targets[i]);
    };
    // Without a transaction the writes apply directly and leave the stack empty. That is the
    // "outside a transaction" row.
    if (recorded)
        f.inTransaction(edit);
    else
        edit();
    PositionOutcome outcome;
    // Everything about the edit is collected before the undo and redo below, which emit signals
    // and change revisions themselves.
    outcome.after = positions();
    for (const auto &spy : std::as_const(spies))
        outcome.signalCounts << int(spy->count());
    outcome.pageRevisions << f.page->revision() << second->revision();
    outcome.steps = int(f.stack.count());
    if (outcome.steps > 0) {
        f.stack.undo();
        outcome.undone = positions();
        f.stack.redo();
        outcome.redone = positions();
    }
    return outcome;
}

} // namespace

void TestMvItemModel::batchPositionsAsOneByOne_data()
{
    QTest::addColumn<bool>("recorded");
    QTest::addColumn<bool>("twoPages");
    QTest::addColumn<QList<QPointF>>("targets");  // for items at (0, 0), (10, 0) and (20, 0)
    const QList<QPointF> moved{{5, 5}, {15, 6}, {25, 7}};
    QTest::newRow("outside a transaction") << false << false << moved;
    QTest::newRow("recorded") << true << false << moved;
    QTest::newRow("items on two pages") << true << true << moved;
    // The first item is already at (0, 0) and the second place is refused, so only the third
    // moves: the result is (0, 0), (10, 0), (30, 3). Neither of the first two may emit a signal or
    // spoil the step for the third.
    QTest::newRow("an unchanged and a non-finite place")
        << true << false << QList<QPointF>{{0, 0}, {qQNaN(), 1}, {30, 3}};
    QTest::newRow("fewer places than items") << true << false << QList<QPointF>{{5, 5}};
}

// A batch of position writes does what writing the positions one by one does: the same
// places, signals, page revisions and recorded steps, undone and redone alike.
void TestMvItemModel::batchPositionsAsOneByOne()
{
    QFETCH(bool, recorded);
    QFETCH(bool, twoPages);
    QFETCH(QList<QPointF>, targets);
    if (targets.size() > 1 && std::isnan(targets[1].x())) {
        // One announcement covers one message. The refused place warns once in each of the two
        // runs, hence two calls, both ahead of the runs.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("non-finite value ignored"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("non-finite value ignored"));
    }
    const PositionOutcome oneByOne = movePositions(false, recorded, twoPages, targets);
    const PositionOutcome batch = movePositions(true, recorded, twoPages, targets);
    QCOMPARE(batch.after, oneByOne.after);
    QCOMPARE(batch.signalCounts, oneByOne.signalCounts);
    QCOMPARE(batch.pageRevisions, oneByOne.pageRevisions);
    // Compared with a fixed number and not with the other run: a transaction is one step on the
    // stack however many items moved.
    QCOMPARE(batch.steps, recorded ? 1 : 0);
    QCOMPARE(batch.undone, oneByOne.undone);
    QCOMPARE(batch.redone, oneByOne.redone);
    // Anchors the comparison to a known place, since two runs that failed alike would still be
    // equal. Outside a transaction "undone" is empty, and first() must not be called on it.
    if (recorded)
        QCOMPARE(batch.undone.first(), QPointF(0, 0));
}

void TestMvItemModel::transactionChainFollowsPlace()
{
    SceneFixture f;
    auto *item = new MvItemModel;
    // The transaction stays open until commit() or abandon(). An item finds it through its place
    // in the scene, so an item on no page has none even while one is open.
    XTransaction *t = f.scene.createTransaction(QStringLiteral("Edit"));
    QCOMPARE(item->transaction(), nullptr); // not on a page yet
    item->setX(5); // applied directly, nothing recorded
    f.page->items()->append(item);
    // Joining the page in the middle of the transaction is enough: item, page and list now all
    // report the same one.
    QCOMPARE(item->transaction(), t);
    QCOMPARE(f.page->transaction(), t);
    QCOMPARE(f.page->items()->transaction(), t);
    t->commit();
    QCOMPARE(item->transaction(), nullptr);

    QVERIFY(f.page->items()->removeOne(item));
    XTransaction *t2 = f.scene.createTransaction(QStringLiteral("Later"));
    QCOMPARE(item->transaction(), nullptr); // left the page
    t2->abandon();
    // The removed item was still alive for the check above, because removal leaves the deletion to
    // the event loop. Deleting it here also drops a deletion that is still pending, as Qt discards
    // events posted to a destroyed object.
    delete item;
}

// A room member deletes the item outside any transaction; a later local undo must neither crash
// nor touch another item.
void TestMvItemModel::undoAfterOutsideDeletionIsHarmless()
{
    SceneFixture f;
    MvItemModel *gone = f.addItem(QRectF(0, 0, 10, 10));
    MvItemModel *other = f.addItem(QRectF(0, 0, 10, 10));
    // Both edits share one step, so the later undo meets a change of a deleted item and a change
    // of a living one together.
    f.inTransaction([&] {
        gone->setX(50);
        other->setX(60);
    });
    const QPointer<MvItemModel> watch(gone);
    QVERIFY(f.page->items()->removeOne(gone));
    // No event loop turns while a test function runs, so the deferred deletion has to be carried
    // out by hand. The QPointer then proves that the item is really gone before undo is tried.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(watch.isNull());
    // The part for the deleted item has to be skipped while the other item still returns to x 0.
    // The count below shows that undo does not bring the deleted item back.
    f.stack.undo();
    QCOMPARE(other->x(), 0.0);
    QCOMPARE(f.page->items()->count(), 1);
    f.stack.redo();
    QCOMPARE(other->x(), 60.0);
}

void TestMvItemModel::setPageSignals()
{
    SceneFixture f;
    MvPageModel *second = f.scene.insertPage();
    auto *item = new MvItemModel;
    QSignalSpy scene(item, &MvItemModel::sceneChanged);
    QSignalSpy page(item, &MvItemModel::pageChanged);
    QSignalSpy module(item, &MvItemModel::moduleChanged);

    // Appending sets page, scene and module in one go, and each of the three signals is heard
    // once.
    f.page->items()->append(item);
    QCOMPARE(item->page(), f.page);
    QCOMPARE(item->scene(), &f.scene);
    QCOMPARE(item->module(), &f.module);
    QCOMPARE(scene.count(), 1);
    QCOMPARE(page.count(), 1);
    QCOMPARE(module.count(), 1);

    // To another page of the same scene: page changes, scene does not.
    item->setPage(second);
    QCOMPARE(scene.count(), 1);
    QCOMPARE(page.count(), 2);
    // Back to the first page, because the item is taken out of that page's list next.
    item->setPage(f.page);

    // Leaving keeps the module.
    f.page->items()->takeOne(item, &f.scene);
    QCOMPARE(item->page(), nullptr);
    QCOMPARE(item->scene(), nullptr);
    QCOMPARE(item->module(), &f.module);
    // Two in total: one for joining the scene and one for leaving it. The moves between its pages
    // added none.
    QCOMPARE(scene.count(), 2);
}

// ---- mapping ----------------------------------------------------------------------------------

void TestMvItemModel::mapToAndFromPage_data()
{
    QTest::addColumn<double>("rotation");
    QTest::addColumn<QRectF>("geometry");
    QTest::addColumn<QPointF>("local");
    QTest::addColumn<QPointF>("onPage");

    QTest::newRow("unrotated is a translation")
        << 0.0 << QRectF(10, 20, 100, 50) << QPointF(1, 2) << QPointF(11, 22);
    // The centre is (50, 25), so the corner lies at (-50, -25) from it. A quarter turn clockwise,
    // with y pointing down, maps (x, y) to (-y, x), here (25, -50), and adding the centre gives
    // (75, -25).
    QTest::newRow("rotation 90 about the centre")
        << 90.0 << QRectF(0, 0, 100, 50) << QPointF(0, 0) << QPointF(75, -25);
    // The centre on the page is (60, 35). The opposite corner lies at (50, 25) from it, turns to
    // (-25, 50) and lands on (35, 85).
    QTest::newRow("rotation 90, offset")
        << 90.0 << QRectF(10, 10, 100, 50) << QPointF(100, 50) << QPointF(35, 85);
    QTest::newRow("rotation 180") << 180.0 << QRectF(0, 0, 100, 50) << QPointF(0, 0)
                                  << QPointF(100, 50);
    QTest::newRow("rotation 1e-13 is a translation")
        << 1e-13 << QRectF(5, 5, 100, 50) << QPointF(0, 0) << QPointF(5, 5);
}

void TestMvItemModel::mapToAndFromPage()
{
    QFETCH(double, rotation);
    QFETCH(QRectF, geometry);
    QFETCH(QPointF, local);
    QFETCH(QPointF, onPage);

    MvItemModel item;
    item.setPosition(geometry.topLeft());
    item.setSize(geometry.size());
    item.setRotation(rotation);
    const QPointF mapped = item.mapToPage(local);
    // The sine and cosine of 90 degrees are not exact in floating point, so the coordinates are
    // compared with an absolute margin instead of for equality.
    QVERIFY2(qAbs(mapped.x() - onPage.x()) < 1e-9 && qAbs(mapped.y() - onPage.y()) < 1e-9,
             qPrintable(QStringLiteral("(%1, %2)").arg(mapped.x()).arg(mapped.y())));
    // Maps the computed point back, not the expected one, so this checks that the two directions
    // undo each other.
    const QPointF back = item.mapFromPage(mapped);
    QVERIFY(qAbs(back.x() - local.x()) < 1e-9 && qAbs(back.y() - local.y()) < 1e-9);
}

void TestMvItemModel::mapsThroughScene()
{
    SceneFixture f;
    MvPageModel *zoomed = f.scene.insertPage();
    // A page point p shows at 2p + (-960, -540). Going the other way, scene (100, 100) becomes
    // ((100 + 960) / 2, (100 + 540) / 2) = (530, 320) on this page.
    zoomed->setVisibleRect(QRectF(480, 270, 960, 540)); // scale 2, translation (-960, -540)
    MvItemModel *a = f.addItem(QRectF(100, 100, 10, 10));
    auto *b = new MvItemModel;
    b->setPosition(500, 300);
    b->setSize(10, 10);
    zoomed->items()->append(b);

    // a's (0, 0) is (100, 100) on its page, which shows at scale 1: scene (100, 100).
    QCOMPARE(a->mapToScene(QPointF(0, 0)), QPointF(100, 100));
    // On the zoomed page that scene point is (530, 320).
    QCOMPARE(a->mapToPage(zoomed, QPointF(0, 0)), QPointF(530, 320));
    // Item b starts at (500, 300) on the zoomed page, so (530, 320) less that origin is (30, 20).
    // Going from item to item passes through both pages and the scene.
    QCOMPARE(a->mapToItem(b, QPointF(0, 0)), QPointF(30, 20));
    QCOMPARE(b->mapFromItem(a, QPointF(0, 0)), QPointF(30, 20));
    QCOMPARE(a->mapFromItem(b, QPointF(30, 20)), QPointF(0, 0));
    QCOMPARE(a->mapFromPage(zoomed, QPointF(530, 320)), QPointF(0, 0));
    QCOMPARE(a->mapToItem(a, QPointF(3, 4)), QPointF(3, 4));
}

void TestMvItemModel::itemWithoutPageMapsAsIdentity()
{
    SceneFixture f;
    MvItemModel loose;
    loose.setPosition(10, 10);
    loose.setSize(5, 5);
    MvItemModel *onPage = f.addItem(QRectF(20, 20, 5, 5));
    // Without a page there is no view transform to apply, but the item's own position still
    // counts: (1, 1) + (10, 10) = (11, 11). It is the page step that is the identity.
    QCOMPARE(loose.mapToScene(QPointF(1, 1)), QPointF(11, 11));
    QCOMPARE(loose.mapFromScene(QPointF(11, 11)), QPointF(1, 1));
    QCOMPARE(loose.mapToPage(f.page, QPointF(1, 1)), QPointF(11, 11));
    QCOMPARE(loose.mapToPage(nullptr, QPointF(1, 1)), QPointF(11, 11));
    // The point (0, 0) is (10, 10) in the scene, which is (-10, -10) seen from an item at (20,
    // 20). With no target item, the next line gets the scene point itself.
    QCOMPARE(loose.mapToItem(onPage, QPointF(0, 0)), QPointF(-10, -10));
    QCOMPARE(loose.mapToItem(nullptr, QPointF(0, 0)), QPointF(10, 10));
}

void TestMvItemModel::hitTests_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<QString>("test");
    QTest::addColumn<QRectF>("shape"); // a point is a rect of size 0
    QTest::addColumn<bool>("hit");

    const QSizeF unsized(-1, -1);
    // QRectF treats a negative width or height as a rectangle extending the other way, here from
    // -1 to 0, which would contain (-0.5, -0.5). An item without a size must be hit by nothing, so
    // it needs a test of its own.
    QTest::newRow("unsized: point") << unsized << "point" << QRectF(-0.5, -0.5, 0, 0) << false;
    QTest::newRow("unsized: rect") << unsized << "rect" << QRectF(-2, -2, 4, 4) << false;
    QTest::newRow("unsized: polygon") << unsized << "polygon" << QRectF(-2, -2, 4, 4) << false;
    QTest::newRow("origin inside") << QSizeF(100, 50) << "point" << QRectF(0, 0, 0, 0) << true;
    // The area includes its left and top edges and excludes the right and bottom ones, so a point
    // on the border between two adjoining items hits just one of them.
    QTest::newRow("right edge outside")
        << QSizeF(100, 50) << "point" << QRectF(100, 10, 0, 0) << false;
    QTest::newRow("bottom edge outside")
        << QSizeF(100, 50) << "point" << QRectF(10, 50, 0, 0) << false;
    QTest::newRow("rect overlapping") << QSizeF(100, 50) << "rect" << QRectF(90, 40, 20, 20)
                                      << true;
    QTest::newRow("rect only touching") << QSizeF(100, 50) << "rect" << QRectF(100, 0, 10, 10)
                                        << false;
    QTest::newRow("polygon inside") << QSizeF(100, 50) << "polygon" << QRectF(10, 10, 5, 5)
                                    << true;
    // No edge of this polygon crosses the item. Enclosing it has to count as a hit as well.
    QTest::newRow("polygon around") << QSizeF(100, 50) << "polygon"
                                    << QRectF(-10, -10, 200, 200) << true;
    QTest::newRow("polygon apart") << QSizeF(100, 50) << "polygon" << QRectF(200, 0, 5, 5)
                                   << false;
}

void TestMvItemModel::hitTests()
{
    QFETCH(QSizeF, size);
    QFETCH(QString, test);
    QFETCH(QRectF, shape);
    QFETCH(bool, hit);

    MvItemModel item;
    item.setSize(size);
    if (test == "point") {
        QCOMPARE(item.intersectsPoint(shape.x(), shape.y()), hit);
    } else if (test == "rect") {
        QCOMPARE(item.intersectsRect(shape), hit);
    } else {
        KelboPolygon polygon(KelboPolygon::polygonFromRect(shape));
        QCOMPARE(item.intersectsPolygon(&polygon), hit);
    }
    // A null polygon hits nothing, whatever the size of the item.
    QCOMPARE(item.intersectsPolygon(static_cast<KelboPolygon *>(nullptr)), false);
}

// ---- stacking order ---------------------------------------------------------------------------

using ZList = QList<double>;
using IndexList = QList<int>;

void TestMvItemModel::sortByZOrder_data()
{
    QTest::addColumn<ZList>("z");
    QTest::addColumn<IndexList>("ascending"); // indexes into z

    QTest::newRow("distinct") << ZList{3, 1, 2} << IndexList{1, 2, 0};
    // Equal values keep their order in the list, so the sort has to be stable: the item with 0
    // goes first, then 0, 2 and 3 follow as they stood.
    QTest::newRow("level keep list order") << ZList{1, 0, 1, 1} << IndexList{1, 0, 2, 3};
    // The first value is larger by 5e-13, which counts as level, so list order decides and nothing
    // moves.
    QTest::newRow("within 1e-12 is level") << ZList{1 + 5e-13, 1} << IndexList{0, 1};
    QTest::newRow("beyond 1e-12 is not") << ZList{1 + 1e-9, 1} << IndexList{1, 0};
    QTest::newRow("negative") << ZList{-1, -5, 0} << IndexList{1, 0, 2};
    QTest::newRow("empty") << ZList{} << IndexList{};
    QTest::newRow("in order with level runs") << ZList{0, 1, 1, 1 + 5e-13, 2}
                                              << IndexList{0, 1, 2, 3, 4};
    // One item out of place at the end: 1.5 belongs between 1 and 2, so index 4 moves to third
    // place while the others keep their order.
    QTest::newRow("in order but the last") << ZList{0, 1, 2, 3, 1.5} << IndexList{0, 1, 4, 2, 3};
    QTest::newRow("in order but the first") << ZList{5, 1, 2, 3} << IndexList{1, 2, 3, 0};
    QTest::newRow("one item") << ZList{7} << IndexList{0};
}

void TestMvItemModel::sortByZOrder()
{
    QFETCH(ZList, z);
    QFETCH(IndexList, ascending);

    // Keeps the items alive for the test. The raw pointers in "items" do not own them.
    QList<std::shared_ptr<MvItemModel>> owned;
    QList<MvItemModel *> items;
    for (double v : z) {
        owned.append(std::make_shared<MvItemModel>());
        owned.last()->setZ(v);
        items.append(owned.last().get());
    }
    QList<MvItemModel *> expected;
    for (int i : ascending)
        expected.append(items.at(i));
    const QList<MvItemModel *> before = items;
    // The leading :: is needed, because inside this class the plain name means the test slot and
    // hides the free function.
    QCOMPARE(::sortByZOrder(items, false), expected);
    // Descending order is the exact reverse, level items included: of two level items the later
    // one in the list comes first.
    std::reverse(expected.begin(), expected.end());
    QCOMPARE(::sortByZOrder(items, true), expected);
    QCOMPARE(items, before);
}

void TestMvItemModel::nextZOrder_data()
{
    QTest::addColumn<ZList>("z");
    QTest::addColumn<double>("next");
    QTest::newRow("empty") << ZList{} << 0.0;
    // With items present, the next value is at least 1 even if all of them lie below 0. Only an
    // empty list starts at 0.
    QTest::newRow("all below 0") << ZList{-3, -1} << 1.0;
    QTest::newRow("fraction") << ZList{2.5} << 3.0;
    QTest::newRow("whole") << ZList{1, 4} << 5.0;
    // Beyond 32 bits the integer conversion used to overflow.
    QTest::newRow("beyond 32 bits") << ZList{5e9} << 5e9 + 1;
    // At this magnitude adding 1 is lost to rounding, so the result is the same number. It has to
    // stay finite and must not pass through an integer type.
    QTest::newRow("huge") << ZList{1e300} << 1e300;
}

void TestMvItemModel::nextZOrder()
{
    QFETCH(ZList, z);
    QFETCH(double, next);
    SceneFixture f;
    for (double v : z)
        f.addItem(QRectF(0, 0, 1, 1), v);
    QCOMPARE(f.page->items()->nextZOrder(), next);
}

void TestMvItemModel::normalizeZOrderUndoneInOneStep()
{
    SceneFixture f;
    MvItemModel *a = f.addItem(QRectF(0, 0, 1, 1), 7);
    MvItemModel *b = f.addItem(QRectF(0, 0, 1, 1), -2);
    MvItemModel *c = f.addItem(QRectF(0, 0, 1, 1), 7);
    // The items a and c are level at 7 and so keep their list order. Ascending, that gives b, a,
    // c, which become 0, 1 and 2.
    f.inTransaction([&] { f.page->items()->normalizeZOrder(); });
    QCOMPARE(b->z(), 0.0);
    QCOMPARE(a->z(), 1.0);
    QCOMPARE(c->z(), 2.0);
    QCOMPARE(f.page->items()->toZOrderList(true), (QList<MvItemModel *>{c, a, b}));
    f.stack.undo();
    QCOMPARE(a->z(), 7.0);
    QCOMPARE(b->z(), -2.0);
    QCOMPARE(c->z(), 7.0);
    // The items were added outside a transaction, so after one undo nothing may be left. A further
    // step would mean that the z values were recorded apart.
    QVERIFY(!f.stack.canUndo());
}

void TestMvItemModel::cachedZOrderMatchesFreshSort_data()
{
    QTest::addColumn<int>("valueKind");
    QTest::addColumn<int>("readEvery"); // read the order after every n-th change
    // 0: any value; 1: few distinct values (many exact ties); 2: values nudged by less than the
    // level tolerance (chains of level items).
    QTest::newRow("distinct values, read each time") << 0 << 1;
    QTest::newRow("exact ties, read each time") << 1 << 1;
    QTest::newRow("near-level values, read each time") << 2 << 1;
    QTest::newRow("mixed, read every third change") << 1 << 3;
}

void TestMvItemModel::cachedZOrderMatchesFreshSort()
{
    QFETCH(int, valueKind);
    QFETCH(int, readEvery);
    SceneFixture f;
    // A fixed seed makes the sequence the same on every run, so a failing step can be reproduced.
    QRandomGenerator random(1234);
    for (int i = 0; i < 60; ++i)
        f.addItem(QRectF(0, 0, 1, 1), random.bounded(20));
    MvItemModelList *list = f.page->items();
    const auto randomZ = [&] {
        if (valueKind == 1)
            return double(random.bounded(6));
        // Nudges another item's value by -4e-13, 0 or 4e-13. Near 1, three nudges add up to
        // 1.2e-12: neighbours in such a chain are level while its ends are not, which makes
        // "level" depend on the order of comparison.
        if (valueKind == 2)
            return list->at(random.bounded(list->count()))->z() + (random.bounded(3) - 1) * 4e-13;
        return random.bounded(40.0) - 10;
    };
    // The list cannot run empty, which the random indexes rely on. One item is added every 4 steps
    // and one removed every 6, so from 60 items it grows to 60 + 150 - 100 = 110.
    for (int step = 1; step <= 600; ++step) {
        list->at(random.bounded(list->count()))->setZ(randomZ());
        if (step % 97 == 0)
            list->move(random.bounded(list->count()), random.bounded(list->count()));
        // Items come and go, alone or several between two reads, and one leaves and comes back.
        if (step % 4 == 0)
            f.addItem(QRectF(0, 0, 1, 1), randomZ());
        if (step % 6 == 0)
            list->removeAt(random.bounded(list->count()));
        if (step % 10 == 0) {
            MvItemModel *back = list->takeAt(random.bounded(list->count()), f.page);
            // The upper bound of bounded() is exclusive, so the + 1 allows insertion behind the
            // last item.
            list->insert(random.bounded(list->count() + 1), back);
        }
        // Skipping reads lets several changes pile up before the order is next asked for, which
        // exercises catching up with more than one change.
        if (step % readEvery != 0)
            continue;
        // A full sort of the list as it stands now is the reference. The cached order must equal
        // it exactly, level items included, and an item's rank must be its index there.
        const QList<MvItemModel *> fresh = ::sortByZOrder(list->model(), false);
        QCOMPARE(list->toZOrderList(), fresh);
        for (qsizetype i = 0; i < fresh.size(); ++i)
            QCOMPARE(list->zRank(fresh.at(i)), i);
        // Probes run from -12 up to 32, beyond the range of the random values on both sides, so
        // the case of no item above can come up too.
        const double probe = random.bounded(44.0) - 12;
        double above = qQNaN();
        // Looks for the smallest z strictly above the probe by visiting all items. Taking the
        // first one above it in "fresh" could be wrong, as level items may stand slightly out of
        // numeric order.
        for (const MvItemModel *item : fresh) {
            if (item->z() > probe && (qIsNaN(above) || item->z() < above))
                above = item->z();
        }
        // NaN stands for "nothing above". Whether both are NaN is settled first, since NaN does
        // not compare equal to itself.
        QCOMPARE(qIsNaN(list->zAbove(probe)), qIsNaN(above));
        if (!qIsNaN(above))
            QCOMPARE(list->zAbove(probe), above);
    }
}

// An item tells the list it is in of its z changes directly: after it left that list, or the
// list is gone, a z change reaches only the list it is in now (and under the sanitizer, no dead
// list). Items a, b and c (z 0, 1, 2) start in list `first`, owned by the test.
void TestMvItemModel::zChangesReachOnlyTheCurrentList_data()
{
    QTest::addColumn<QString>("move");  // what happens to item a before its z becomes 5
    QTest::addColumn<QString>("first"); // then the z order of `first` ("-" when it is gone)
    QTest::addColumn<QString>("second"); // and of `second`

    QTest::newRow("stays") << "none" << "b c a" << "";
    QTest::newRow("taken out") << "take" << "b c" << "";
    QTest::newRow("moved to another list") << "move" << "b c" << "a";
    QTest::newRow("its first list destroyed") << "destroy" << "-" << "";
}

void TestMvItemModel::zChangesReachOnlyTheCurrentList()
{
    QFETCH(QString, move);
    QFETCH(QString, first);
    QFETCH(QString, second);

    // Declared before the lists, so it is destroyed after "two" and the items outlive that list.
    QObject owner;
    auto *one = new MvItemModelList;
    MvItemModelList two;
    QList<MvItemModel *> items;
    for (const char *name : {"a", "b", "c"}) {
        auto *item = new MvItemModel;
        item->setObjectName(QString::fromLatin1(name));
        item->setZ(items.size());
        one->append(item);
        // Done after the append, so that this parent is the one that holds. Item a must survive
        // the destruction of list "one", because its z is still changed afterwards.
        item->setParent(&owner);
        items << item;
    }
    const auto names = [](const MvItemModelList *list) {
        QStringList order;
        for (MvItemModel *item : list->zOrder())
            order << item->objectName();
        return order.join(QLatin1Char(' '));
    };
    // Reading the order here also makes sure the list has worked it out before anything changes.
    // The later reads then show that a change reached it, not merely a first sort.
    QCOMPARE(names(one), QStringLiteral("a b c"));
    MvItemModel *a = items.first();
    if (move == "take" || move == "move") {
        QCOMPARE(one->takeOne(a, &owner), a);
        if (move == "move")
            two.append(a);
    } else if (move == "destroy") {
        // The exchange leaves "one" null, which the checks below show as "-" and which makes the
        // final delete do nothing.
        delete std::exchange(one, nullptr);
    }
    QCOMPARE(names(&two), move == "move" ? QStringLiteral("a") : QString());
    // Moves a from the bottom to above c, which is at 2. If a is still in the first list, the
    // order there turns from "a b c" into "b c a".
    a->setZ(5);
    QCOMPARE(one ? names(one) : QStringLiteral("-"), first);
    QCOMPARE(names(&two), second);
    if (move == "move") {
        // And the list it joined follows its later moves among others.
        auto *d = new MvItemModel(&owner);
        d->setObjectName(QStringLiteral("d"));
        d->setZ(4);
        two.append(d);
        d->setParent(&owner);
        QCOMPARE(names(&two), QStringLiteral("d a"));
        // Takes a from above d, which is at 4, to below it. The second list has to reorder on a
        // change made after a joined it.
        a->setZ(3);
        QCOMPARE(names(&two), QStringLiteral("a d"));
    }
    delete one;
}

// ---- views ------------------------------------------------------------------------------------

static const char *viewQml = R"(
import QtQuick
Item {
    property var model
    property int applied: 0
    property int read: 0
    function onApplyFromModel(m) { applied++ }
    function onApplyToModel(m) { read++; m.tag = "read" }
}
)";

// Returns null, after printing the errors, when the QML does not load or its root is not a
// QQuickItem, so callers check the result first. The engine has to outlive the returned view.
static std::unique_ptr<QQuickItem> makeView(QQmlEngine &engine)
{
    QQmlComponent component(&engine);
    component.setData(viewQml, QUrl());
    auto *view = qobject_cast<QQuickItem *>(component.create());
    if (!view)
        qWarning() << component.errors();
    return std::unique_ptr<QQuickItem>(view);
}

// An item of the scene fixture at (10, 20), 30 x 40, with a view from QML bound to it.
struct BoundItem
{
    // The order of the members matters twice. Destruction runs backwards, so the scene and its
    // item go first, then the view, and the engine it depends on last. The tests also unpack the
    // struct by position as engine, view, f, item, so a member added or moved here changes those
    // bindings.
    QQmlEngine engine;
    std::unique_ptr<QQuickItem> view = makeView(engine);
    SceneFixture f;
    MvItemModel *item = f.addItem(QRectF(10, 20, 30, 40));

    BoundItem()
    {
        // Without a view the item stays unbound, and the tests stop at their check of bound.view.
        if (view)
            item->bindView(view.get());
    }
};

void TestMvItemModel::bindViewFollowsItem()
{
    QQmlEngine engine;
    auto view = makeView(engine);
    QVERIFY(view);
    MvItemModel item;
    item.setPosition(10, 20);
    item.setSize(30, 40);
    item.setZ(3);

    item.bindView(view.get());
    QCOMPARE(MvItemModel::modelOfView(view.get()), &item);
    QVERIFY(MvItemModel::isModelView(view.get()));
    // Binding writes the current geometry and z to the view at once, without waiting for the next
    // change. The counter in the QML shows that its onApplyFromModel was called once for it.
    QCOMPARE(view->position(), QPointF(10, 20));
    QCOMPARE(view->size(), QSizeF(30, 40));
    QCOMPARE(view->z(), 3.0);
    QCOMPARE(view->property("applied").toInt(), 1);

    item.bindView(view.get()); // again: no second application, no second connection
    QCOMPARE(view->property("applied").toInt(), 1);
    QSignalSpy moved(view.get(), &QQuickItem::xChanged);
    item.setX(50);
    QCOMPARE(view->x(), 50.0);
    QCOMPARE(moved.count(), 1);

    // Flowing content gets only the width.
    item.setIsContentFlowable(true);
    // Flowing content sets its own height. The 99 stands for such a height, and the resize to 60 x
    // 70 must leave it alone.
    view->setHeight(99);
    item.setSize(60, 70);
    QCOMPARE(view->width(), 60.0);
    QCOMPARE(view->height(), 99.0);

    item.unbindView(view.get());
    QCOMPARE(MvItemModel::modelOfView(view.get()), nullptr);
    item.setX(80);
    // Unbinding leaves the view where it was last put, at 50, while the item goes on to 80.
    QCOMPARE(view->x(), 50.0);
}

void TestMvItemModel::boundViewFollowsUndoUntilDestroyed()
{
    BoundItem bound;
    QVERIFY(bound.view);
    // References to the members of "bound", not copies, so resetting "view" further down destroys
    // the view of the struct itself.
    auto &[engine, view, f, item] = bound;

    f.inTransaction([&] { item->setPosition(50, 60); });
    QCOMPARE(view->position(), QPointF(50, 60));
    f.stack.undo();
    QCOMPARE(view->position(), QPointF(10, 20));
    f.stack.redo();
    QCOMPARE(view->position(), QPointF(50, 60));

    // A view destroyed while bound is forgotten: the next move must not reach it.
    view.reset();
    // This move is outside a transaction and is not recorded. The undo below therefore takes back
    // the earlier edit and restores its old place, (10, 20), not (50, 60).
    item->setPosition(70, 80);
    QCOMPARE(item->position(), QPointF(70, 80));
    f.stack.undo();
    QCOMPARE(item->position(), QPointF(10, 20));
}

void TestMvItemModel::boundViewFollowsPropertiesThroughUndo_data()
{
    // A property the item and its view share, its value on the item (10, 20, 30 x 40, z 0,
    // no rotation, opaque) and the edited value.
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<double>("before");
    QTest::addColumn<double>("after");
    QTest::newRow("rotation") << QByteArray("rotation") << 0.0 << 30.0;
    QTest::newRow("z") << QByteArray("z") << 0.0 << 7.0;
    QTest::newRow("opacity") << QByteArray("opacity") << 1.0 << 0.25;
    QTest::newRow("width") << QByteArray("width") << 30.0 << 90.0;
    QTest::newRow("height") << QByteArray("height") << 40.0 << 5.0;
}

void TestMvItemModel::boundViewFollowsPropertiesThroughUndo()
{
    QFETCH(QByteArray, property);
    QFETCH(double, before);
    QFETCH(double, after);
    BoundItem bound;
    QVERIFY(bound.view);
    auto &[engine, view, f, item] = bound;
    // The binding has already brought the view to the item's values, so this also guards the
    // "before" column against a changed default.
    QCOMPARE(view->property(property.constData()).toDouble(), before);

    f.inTransaction([&] { QVERIFY(item->setProperty(property.constData(), after)); });
    QCOMPARE(view->property(property.constData()).toDouble(), after);
    f.stack.undo();
    QCOMPARE(view->property(property.constData()).toDouble(), before);
    f.stack.redo();
    QCOMPARE(view->property(property.constData()).toDouble(), after);

    // Unbound, the view keeps what it has.
    item->unbindView(view.get());
    // The item goes back to "before", but no longer takes the view along.
    f.stack.undo();
    QCOMPARE(view->property(property.constData()).toDouble(), after);
}

void TestMvItemModel::rebindingMovesViewToNewItemOnly()
{
    QQmlEngine engine;
    auto view = makeView(engine);
    QVERIFY(view);
    MvItemModel a, b;
    b.setPosition(5, 5);
    a.bindView(view.get());
    b.bindView(view.get());
    QCOMPARE(MvItemModel::modelOfView(view.get()), &b);
    // Binding to b has to end the connection with a. Otherwise two items would move one view, and
    // the last write would win.
    a.setPosition(100, 100); // the old item no longer moves the view
    QCOMPARE(view->position(), QPointF(5, 5));
    b.setPosition(7, 8);
    QCOMPARE(view->position(), QPointF(7, 8));
    // Unbinding through an item that does not hold the view must not cut the binding to b.
    a.unbindView(view.get()); // not bound to a: nothing happens
    QCOMPARE(MvItemModel::modelOfView(view.get()), &b);
}

void TestMvItemModel::destroyedViewIsForgotten_data()
{
    // What the view went through, between items a and b, before it is destroyed.
    QTest::addColumn<QStringList>("steps");

    QTest::newRow("bound to a") << QStringList{"bind a"};
    QTest::newRow("rebound to b") << QStringList{"bind a", "bind b"};
    QTest::newRow("unbound, then bound again") << QStringList{"bind a", "unbind a", "bind a"};
    QTest::newRow("back and forth") << QStringList{"bind a", "bind b", "bind a", "bind b"};
    // An item that goes first has to release its view, so that the view can be bound again and its
    // own destruction later does not reach back to the dead item.
    QTest::newRow("its item destroyed, then bound to b")
        << QStringList{"bind a", "destroy a", "bind b"};
    QTest::newRow("its item destroyed") << QStringList{"bind a", "destroy a"};
}

void TestMvItemModel::destroyedViewIsForgotten()
{
    QFETCH(QStringList, steps);
    QQmlEngine engine;
    auto view = makeView(engine);
    QVERIFY(view);
    // The map holds the sole reference to each item, so removing an entry destroys the item.
    QMap<QString, std::shared_ptr<MvItemModel>> items{{"a", std::make_shared<MvItemModel>()},
                                                      {"b", std::make_shared<MvItemModel>()}};
    // A step is a verb and an item name, such as "bind a", and a verb other than "bind" or
    // "unbind" destroys. A row must not name an item again after destroying it: operator[] would
    // insert a null pointer and the call would go through it.
    for (const QString &step : std::as_const(steps)) {
        const QStringList words = step.split(QLatin1Char(' '));
        if (words[0] == QLatin1String("bind"))
            items[words[1]]->bindView(view.get());
        else if (words[0] == QLatin1String("unbind"))
            items[words[1]]->unbindView(view.get());
        else
            items.remove(words[1]);
    }

    // Kept as an address to look up and never dereferenced after the reset. An entry left under it
    // could be mistaken for the binding of a later view at the same address.
    const QQuickItem *gone = view.get();
    view.reset();
    // No item holds the view any more: a move or a resize writes to no view.
    for (const auto &item : std::as_const(items)) {
        // The count shows directly that the binding was dropped. The move and resize after it
        // would write to a destroyed view if one were still held.
        QCOMPARE(item->boundViewCount(), 0);
        item->setPosition(70, 80);
        item->setSize(10, 10);
    }
    QCOMPARE(MvItemModel::boundItemOf(gone), nullptr);
}

void TestMvItemModel::viewWithoutApplyFunctionWarns()
{
    QQuickItem bare;
    MvItemModel item;
    // Announced before the call it belongs to. The dot has to match line breaks too, because the
    // text between the two parts of the pattern may span lines.
    QTest::ignoreMessage(
        QtWarningMsg,
        QRegularExpression("^\\[FAIL\\] need to implement Q_INVOKABLE void "
                           "onApplyFromModel\\(QVariant\\) for .*qml function with the same name"
                           " will also work",
                           QRegularExpression::DotMatchesEverythingOption));
    item.applyToView(&bare);
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^\\[FAIL\\] need to implement Q_INVOKABLE void "
                                            "onApplyToModel\\(QVariant\\)"));
    // A view lacking the functions gets a warning and the call returns normally. Neither direction
    // binds the view, as the last check confirms.
    item.applyFromView(&bare);
    QCOMPARE(MvItemModel::modelOfView(nullptr), nullptr);
    QVERIFY(!MvItemModel::isModelView(&bare));
}

void TestMvItemModel::applyFromViewIsUndoable()
{
    QQmlEngine engine;
    auto view = makeView(engine);
    QVERIFY(view);
    SceneFixture f;
    MvItemModel *item = f.addItem(QRectF(0, 0, 10, 10));
    // The view is not bound, so moving it does not affect the item until applyFromView() is
    // called.
    view->setPosition(QPointF(40, 50));
    view->setSize(QSizeF(60, 70));
    view->setRotation(30);
    f.inTransaction([&] { item->applyFromView(view.get()); });
    QCOMPARE(item->boundingRect(), QRectF(40, 50, 60, 70));
    QCOMPARE(item->rotation(), 30.0);
    // Besides copying geometry and rotation, the call runs the view's onApplyToModel once with the
    // item. The tag "read" was written from there, which shows that the QML function received the
    // item itself.
    QCOMPARE(view->property("read").toInt(), 1);
    QCOMPARE(item->tag().toString(), QStringLiteral("read"));
    // One undo takes back place, size and rotation together, since they were written in the same
    // transaction.
    f.stack.undo();
    QCOMPARE(item->boundingRect(), QRectF(0, 0, 10, 10));
    QCOMPARE(item->rotation(), 0.0);
}

// ---- copies -----------------------------------------------------------------------------------

void TestMvItemModel::applyToModelCopiesSharedProperties()
{
    // The values differ from those of a new item, so a property that is not copied shows up in the
    // checks. Resizable and stretchable are on by default, which is why they are turned off here.
    MvItemModel source;
    source.setPosition(1, 2);
    source.setSize(3, 4);
    source.setRotation(5);
    source.setZ(6);
    source.setOpacity(0.25);
    source.setLinkUrl(QUrl("https://example.org/a"));
    source.setIsInfiniteClone(true);
    source.setIsLocked(true);
    source.setGroupName("g");
    source.setIsContentFlowable(true);
    source.setIsContentValid(false);
    // Not shared:
    source.setTag(42);
    source.setIsReadOnly(true);
    source.setIsResizable(false);
    source.setIsContentStretchable(false);
    source.setObjectName("source");

    MvItemModel copy;
    // Called on the receiving item, with the source as argument; applyToModel() goes the other
    // way. Both report false when the other item is null.
    QVERIFY(copy.applyFromModel(&source));
    QCOMPARE(copy.boundingRect(), QRectF(1, 2, 3, 4));
    QCOMPARE(copy.rotation(), 5.0);
    QCOMPARE(copy.z(), 6.0);
    QCOMPARE(copy.opacity(), 0.25);
    QCOMPARE(copy.linkUrl(), QUrl("https://example.org/a"));
    QVERIFY(copy.isInfiniteClone());
    QVERIFY(copy.isLocked());
    QCOMPARE(copy.groupName(), QStringLiteral("g"));
    QVERIFY(copy.isContentFlowable());
    QVERIFY(!copy.isContentValid());
    // The checks from here on expect the values of a new item: what belongs to one particular
    // item, such as its tag or name, must not travel with a copy.
    QVERIFY(!copy.tag().isValid());
    QVERIFY(!copy.isReadOnly());
    QVERIFY(copy.isResizable());
    QVERIFY(copy.isContentStretchable());
    QVERIFY(copy.objectName().isEmpty());
    QVERIFY(!copy.applyFromModel(nullptr));
    QVERIFY(!source.applyToModel(nullptr));
}

void TestMvItemModel::cloneThroughModule()
{
    MvItemModel loose;
    // Cloning creates the new item through the registry of the item's module. An item that never
    // joined a page has no module, so the result is null.
    QCOMPARE(loose.clone(nullptr), nullptr); // no registry

    SceneFixture f;
    MvItemModel *item = f.addItem(QRectF(1, 2, 3, 4), 0, "original");
    item->setType(MvModuleItem::TypeText);
    item->setIsLocked(true);
    item->setTag("private");
    // The clone is given no parent, so the unique_ptr owns it. It is also on no page, as checked
    // below, until the caller puts it on one.
    std::unique_ptr<MvItemModel> copy(item->clone(nullptr));
    QVERIFY(copy);
    QCOMPARE(copy->type(), MvModuleItem::TypeText);
    QCOMPARE(copy->boundingRect(), QRectF(1, 2, 3, 4));
    QVERIFY(copy->isLocked());
    QVERIFY(!copy->tag().isValid());
    // The copy must not share the original's name, so that the two can be told apart by it.
    QVERIFY(copy->objectName() != item->objectName());
    QCOMPARE(copy->page(), nullptr);

    // With the entry for its type gone from the registry, the item can no longer be cloned,
    // although it is still on its page. The result is null and not an item of some other type.
    f.module.items()->remove(MvModuleItem::TypeText);
    QCOMPARE(item->clone(nullptr), nullptr);
}

#include "MvTestFamily.h"
MV_TEST_MAIN(TestMvItemModel)
#include "tst_mvitemmodel.moc"
