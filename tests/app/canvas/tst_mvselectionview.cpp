/*
 * Drives MvSelectionView against real models and views on the page of a SelectionFixture. A test
 * names items, selects them through models or views, edits the selection's frame, and reads the
 * result back from the models, the views and the frame. Selecting and editing the frame act at
 * once, while changes made directly to an item reach the selection later, from the event loop.
 * Tests therefore check the state before the loop runs and again after it, with QTRY macros or
 * turnEventLoop(). Moves made while isUpdating is set form a third path: the views follow at once
 * and the models are written when the move settles.
 */
#include "SelectionFixture.h"

#include "MvLineModel.h"
#include "XTransaction.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <cmath>

// A statically linked QML plugin has to be named in the executable, or the linker may leave it out
// and its types cannot be created.
Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)
Q_IMPORT_QML_PLUGIN(Mirvale_ViewsPlugin)

namespace {

constexpr double kTolerance = 1e-6;

// The comparison is absolute, which suits page coordinates in the hundreds. It is false when
// either side is NaN, so a broken geometry fails here instead of slipping through.
bool near(double a, double b) { return std::abs(a - b) < kTolerance; }
bool near(const QPointF &a, const QPointF &b) { return near(a.x(), b.x()) && near(a.y(), b.y()); }
bool near(const QRectF &a, const QRectF &b)
{
    return near(a.topLeft(), b.topLeft()) && near(a.width(), b.width())
           && near(a.height(), b.height());
}
bool near(const QSizeF &a, const QSizeF &b)
{
    return near(a.width(), b.width()) && near(a.height(), b.height());
}

// Used where a zero extent could lead to a division by zero: one NaN or infinity in place, size or
// rotation is enough to fail.
bool isFinite(const MvItemModel *item)
{
    return std::isfinite(item->x()) && std::isfinite(item->y()) && std::isfinite(item->width())
           && std::isfinite(item->height()) && std::isfinite(item->rotation());
}

// The box of a turned item is the one it has before turning, so this rectangle does not change
// when an item rotates in place. frame() reads the selection in the same way, and rotation is
// compared separately.
QRectF geometry(const MvItemModel *item) { return QRectF(item->position(), item->size()); }
QRectF frame(const MvSelectionView *selection)
{
    return QRectF(selection->position(), selection->size());
}

QString describe(const QRectF &r)
{
    return QStringLiteral("(%1, %2, %3 x %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}
QString describe(const QPointF &p) { return QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y()); }
QString describe(const QSizeF &s) { return QStringLiteral("%1 x %2").arg(s.width()).arg(s.height()); }

// Lets the selection's deferred refreshes run.
void turnEventLoop()
{
    // Several rounds, so that work posted while an earlier round runs gets its turn too. Tests use
    // this to show that nothing further happens, where a QTRY macro would pass at once and prove
    // nothing.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// The arguments are evaluated more than once, so they must have no side effects. Works for points,
// sizes and rectangles, which have both near() and describe(); plain numbers go through
// QVERIFY(near(...)). On failure QVERIFY2 returns from the enclosing function, so the macro does
// not fit into a lambda that returns a value.
#define VERIFY_NEAR(actual, expected)                                                              \
    QVERIFY2(near((actual), (expected)),                                                           \
             qPrintable(QStringLiteral("%1 is %2, expected %3")                                    \
                            .arg(QLatin1String(#actual), describe(actual), describe(expected))))

QStringList words(const QString &names)
{
    // Skipping empty parts turns an empty string into an empty list, so the rows with no names
    // need no special case.
    return names.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The page of the selection-rule cases: plain items, a group, locked and infinite-clone items
// alone and in groups, and an item whose content is not valid.
void addRulePage(SelectionFixture &f)
{
    // Validity has a default because one item alone needs it to be false.
    const auto add = [&f](const QString &name, const QString &group, bool locked, bool clone,
                          bool valid = true) {
        const int n = f.page->items()->count();
        // Six items to a row, 150 apart and 100 wide, so none overlap. The eighth item has n = 7
        // and lands at (250, 250).
        MvItemModel *item = f.add(name, QRectF(100 + 150 * (n % 6), 100 + 150 * (n / 6), 100, 100));
        item->setGroupName(group);
        item->setIsLocked(locked);
        item->setIsInfiniteClone(clone);
        item->setIsContentValid(valid);
    };
    add(QStringLiteral("a"), QString(), false, false);
    add(QStringLiteral("b"), QString(), false, false);
    add(QStringLiteral("g1"), QStringLiteral("G"), false, false);
    add(QStringLiteral("g2"), QStringLiteral("G"), false, false);
    // L is locked without a group, LG1 and LG2 are locked and share one. The infinite clones I,
    // IG1 and IG2 repeat this pattern, so that a single item and a whole group can be tried for
    // both flags.
    add(QStringLiteral("L"), QString(), true, false);
    add(QStringLiteral("LG1"), QStringLiteral("LG"), true, false);
    add(QStringLiteral("LG2"), QStringLiteral("LG"), true, false);
    add(QStringLiteral("I"), QString(), false, true);
    add(QStringLiteral("IG1"), QStringLiteral("IG"), false, true);
    add(QStringLiteral("IG2"), QStringLiteral("IG"), false, true);
    add(QStringLiteral("V"), QString(), false, false, false);
}

// Two squares side by side and a group of two below them; page units = root units.
void addTrackingPage(SelectionFixture &f)
{
    // a and b together span (100, 100, 300 x 100), the frame that many tests below start from. The
    // strip between y 200 and 300 and everything right of x 400 stay empty, for taps and lassos
    // that must miss.
    f.add(QStringLiteral("a"), QRectF(100, 100, 100, 100));
    f.add(QStringLiteral("b"), QRectF(300, 100, 100, 100));
    f.add(QStringLiteral("g1"), QRectF(100, 300, 100, 100))->setGroupName(QStringLiteral("G"));
    f.add(QStringLiteral("g2"), QRectF(300, 300, 100, 100))->setGroupName(QStringLiteral("G"));
}

} // namespace

// Has no fields: every case builds its own fixture or engine, so cases do not depend on each
// other's order and can be run alone.
class TestMvSelectionView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void selectionRules_data();
    void selectionRules();
    void toggles_data();
    void toggles();
    void listsAgree();
    void flags_data();
    void flags();
    void lockingAMemberDropsItLater();
    void lockFlagsFollowUndo();
    void writingLockReachesModels();
    void noPageSelectsNothing();

    void frameLayout_data();
    void frameLayout();
    void frameFollowsItemsLater();
    void findCorner_data();
    void findCorner();
    void replacedProxy_data();
    void replacedProxy();
    void qmlDeclaredProxyGoesWithTheSelection();
    void destroyedMember_data();
    void destroyedMember();

    void tracking_data();
    void tracking();
    void trackingNeedsPathAndPage();
    void trackingBlocksEdits();

    void move_data();
    void move();
    void moveEdgeCases();
    void gestureMoveSettles_data();
    void gestureMoveSettles();
    void moveFollowsReparentedView();
    void outsideGeometryMovesItems();
    void resize_data();
    void resize();
    void resizeLine_data();
    void resizeLine();
    void resizeFlowableText_data();
    void resizeFlowableText();
    void resizeRotatedItem_data();
    void resizeRotatedItem();
    void refusedResizeKeepsItemBoxes();
    void zeroExtents_data();
    void zeroExtents();
    void rotate_data();
    void rotate();
    void layoutEditsNothing();
};

// ---- selection rules --------------------------------------------------------------------------

void TestMvSelectionView::selectionRules_data()
{
    QTest::addColumn<QString>("candidates");
    QTest::addColumn<bool>("byViews");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("infiniteClone");

    // Candidates are first widened to whole groups, and the lock and clone rules then judge the
    // widened set. The order matters for LG1, which stays only because its partner comes along.
    QTest::newRow("one member selects its group") << "g1" << false << "g1 g2" << false << false;
    QTest::newRow("one member view selects its group") << "g2" << true << "g1 g2" << false << false;
    // Locked items give way as soon as an unlocked one is present. The selection left over is
    // unlocked, so the flag is false.
    QTest::newRow("locked beside unlocked is dropped") << "a L" << false << "a" << false << false;
    QTest::newRow("locked view beside unlocked is dropped") << "a L" << true << "a" << false << false;
    QTest::newRow("a single locked item stays") << "L" << false << "L" << true << false;
    QTest::newRow("a whole locked group stays") << "LG1" << false << "LG1 LG2" << true << false;
    QTest::newRow("locked group beside unlocked is dropped") << "LG1 a" << false << "a" << false << false;
    // All candidates are locked, but they are neither a single item nor one group. Nothing is
    // kept, and an empty selection does not count as locked.
    QTest::newRow("locked items of no one group are dropped") << "L LG1" << false << "" << false << false;
    QTest::newRow("a single infinite clone stays") << "I" << false << "I" << false << true;
    QTest::newRow("infinite clone beside plain is dropped") << "I a" << false << "a" << false << false;
    QTest::newRow("an infinite-clone group stays") << "IG2" << false << "IG1 IG2" << false << true;
    // V is unlocked and would otherwise push L out. Since its content is not valid it is ignored,
    // and L is judged as a single locked item.
    QTest::newRow("invalid content does not count") << "L V" << false << "L V" << true << false;
    QTest::newRow("a model without a view drops out") << "a off" << false << "a" << false << false;
}

void TestMvSelectionView::selectionRules()
{
    QFETCH(QString, candidates);
    QFETCH(bool, byViews);
    SelectionFixture f;
    addRulePage(f);
    // Created by the module but not added to the page, so the page view has no view for it. The
    // row that uses it goes through selectModels().
    MvItemModel *offPage = f.module->createItemModel(MvModuleItem::TypeRect, &f.root);
    offPage->setObjectName(QStringLiteral("off"));

    QList<MvItemModel *> models;
    QList<QQuickItem *> views;
    for (const QString &name : words(candidates)) {
        MvItemModel *model = name == QLatin1String("off") ? offPage : f.item(name);
        models << model;
        views << f.viewOf(model);
    }
    if (byViews)
        f.selection->selectViews(views);
    else
        f.selection->selectModels(models);

    // QTEST compares with the column of that name in the current row. The lock flag is read after
    // the selection was committed, so it describes what was kept and not what was asked for.
    QTEST(f.selected(), "kept");
    QTEST(f.selection->isLocked(), "locked");
    QTEST(f.selection->isInfiniteClone(), "infiniteClone");
    // count() must agree with the listed names, also when every candidate was dropped and the list
    // is empty.
    QCOMPARE(f.selection->count(), int(words(f.selected()).size()));
}

void TestMvSelectionView::toggles_data()
{
    // One step per word. "=a,b" selects the items alone, "+a,b" appends them, "-a,b" deselects
    // them, through the list operations on models; a leading "v" goes through the views, a
    // leading "1" through the single-item operations (one name); "0" deselects all.
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("changes");  // selectionChanged over the whole script

    // Each step that alters the set counts as one change, also when it replaces one item by
    // another.
    QTest::newRow("append one") << "1=a 1+b" << "a b" << 2;
    QTest::newRow("replace one") << "1=a 1=b" << "b" << 2;
    QTest::newRow("deselect one") << "1=a 1+b 1-a" << "b" << 3;
    QTest::newRow("one view at a time") << "1v=a 1v+b 1v-a" << "b" << 3;
    // The set goes a b, then b, then b g1 g2: three changes, although the last step brings in two
    // items.
    QTest::newRow("lists") << "=a,b -a +g1" << "b g1 g2" << 3;
    QTest::newRow("view lists") << "v=a,b v-b v+a,g2" << "a g1 g2" << 3;
    // Deselecting g2 takes g1 along, although g1 was the one named when selecting. A group is in
    // the selection as a whole or not at all.
    QTest::newRow("deselecting a member drops the group") << "=a,g1 1-g2" << "a" << 2;
    QTest::newRow("deselecting a member view drops the group") << "=g1 1v-g2" << "" << 2;
    // The order of the names and the route through models or views make no difference: the set is
    // compared, and one change is counted for three steps.
    QTest::newRow("the same set again changes nothing") << "=a,b =b,a v=a,b" << "a b" << 1;
    QTest::newRow("another member of the group changes nothing") << "=g1 =g2 v=g2" << "g1 g2" << 1;
    QTest::newRow("appending selected items changes nothing") << "=a,b +a v+b" << "a b" << 1;
    QTest::newRow("deselecting unselected items changes nothing")
        << "=a -b v-b 1-b 1v-b" << "a" << 1;
    QTest::newRow("deselect all") << "=a,g1 0" << "" << 2;
    // The selection starts empty, so there is nothing to announce.
    QTest::newRow("deselect all when empty changes nothing") << "0" << "" << 0;
}

void TestMvSelectionView::toggles()
{
    QFETCH(QString, script);
    SelectionFixture f;
    addTrackingPage(f);
    QSignalSpy changed(f.selection, &MvSelectionView::selectionChanged);
    // Each view hears that it joined and left in turn, once per change of its own.
    QHash<QQuickItem *, int> heard;
    // A view missing from the hash reads as 0, not selected. The flag goes up when a view joins
    // while already in or leaves while already out, and it stays up, so one stray signal anywhere
    // in the script is caught.
    bool heardTwice = false;
    connect(f.selection, &MvSelectionView::viewSelected, this, [&](QQuickItem *view) {
        heardTwice = heardTwice || heard.value(view) != 0;
        heard[view] = 1;
    });
    connect(f.selection, &MvSelectionView::viewDeselected, this, [&](QQuickItem *view) {
        heardTwice = heardTwice || heard.value(view) != 1;
        heard[view] = 0;
    });

    for (QString step : words(script)) {
        if (step == QLatin1String("0")) {
            f.selection->deselectAll();
            continue;
        }
        // The prefixes are peeled off in a fixed order: first the 1, then the v, then the
        // operator, and the rest is the list of names. For 1v-g2 this gives a single-item call on
        // a view, operator minus, name g2.
        const bool single = step.startsWith(QLatin1Char('1'));
        step = step.mid(single ? 1 : 0);
        const bool byView = step.startsWith(QLatin1Char('v'));
        step = step.mid(byView ? 1 : 0);
        const QChar op = step.at(0);
        // The models are looked up afresh for each step and the views derived from them, so the
        // same script can be written for either route.
        const QList<MvItemModel *> models = f.items(step.mid(1).split(QLatin1Char(',')));
        QList<QQuickItem *> views;
        for (MvItemModel *model : models)
            views << f.viewOf(model);
        MvSelectionView *s = f.selection;
        // An equals sign replaces the selection, a plus passes true to append, and anything else
        // deselects. The four branches differ only in which overload family they reach.
        if (single && byView)
            op == '=' ? s->selectView(views.first()) : op == '+' ? s->selectView(views.first(), true)
                                                                 : s->deselectView(views.first());
        else if (single)
            op == '=' ? s->selectModel(models.first()) : op == '+' ? s->selectModel(models.first(), true)
                                                                   : s->deselectModel(models.first());
        else if (byView)
            op == '=' ? s->selectViews(views) : op == '+' ? s->selectViews(views, true)
                                                          : s->deselectViews(views);
        else
            op == '=' ? s->selectModels(models) : op == '+' ? s->selectModels(models, true)
                                                            : s->deselectModels(models);
    }

    QTEST(f.selected(), "selected");
    QTEST(int(changed.count()), "changes");
    QVERIFY(!heardTwice);
    // After the script, the views last heard as joined must be exactly the selected ones. Items
    // the script did not touch are checked too and must have stayed at 0.
    for (MvItemModel *model : f.items(words(QStringLiteral("a b g1 g2"))))
        QCOMPARE(heard.value(f.viewOf(model)) == 1, f.selection->isSelected(model));
}

void TestMvSelectionView::listsAgree()
{
    SelectionFixture f;
    addTrackingPage(f);
    QList<QQuickItem *> joined;
    QList<QQuickItem *> left;
    connect(f.selection, &MvSelectionView::viewSelected, this,
            [&joined](QQuickItem *view) { joined << view; });
    connect(f.selection, &MvSelectionView::viewDeselected, this,
            [&left](QQuickItem *view) { left << view; });
    // Three names give four members, because g1 brings g2.
    f.selection->selectModels(f.items({"a", "b", "g1"}));
    // The views hear in the order the selection lists them.
    QCOMPARE(joined, f.selection->views());

    const QList<MvItemModel *> models = f.selection->models();
    const QList<QQuickItem *> views = f.selection->views();
    QCOMPARE(models.size(), 4);
    QCOMPARE(views.size(), 4);
    // Every way of asking must give the same pairing: by index, from model to view, from view to
    // model, and through the view's own model.
    for (int i = 0; i < models.size(); ++i) {
        QCOMPARE(f.selection->modelAt(i), models.at(i));
        QCOMPARE(f.selection->viewAt(i), views.at(i));
        QCOMPARE(MvItemModel::modelOfView(views.at(i)), models.at(i));
        QCOMPARE(f.selection->findView(models.at(i)), views.at(i));
        QCOMPARE(f.selection->findModel(views.at(i)), models.at(i));
        QVERIFY(f.selection->isSelected(models.at(i)));
        QVERIFY(f.selection->isSelected(views.at(i)));
        QVERIFY(f.selection->containsModel(models.at(i)));
    }
    // One before the first and one past the last of four members: both answer null.
    for (int at : {-1, 4}) {
        QCOMPARE(f.selection->modelAt(at), nullptr);
        QCOMPARE(f.selection->viewAt(at), nullptr);
    }
    // The page is an object like any other to isSelected(), but it is not a member of the
    // selection.
    QVERIFY(!f.selection->isSelected(f.page));
    QVERIFY(!f.selection->isSelected(nullptr));
    QVERIFY(!f.selection->containsModel(nullptr));

    f.selection->deselectAll();
    // The views leave in the order they were listed. The list was copied before, since
    // deselectAll() empties the selection's own.
    QCOMPARE(left, views);
    // findView() looks among the members only, so it answers null once a is deselected, although
    // the view still exists. findModel() below does not have that limit.
    QCOMPARE(f.selection->findView(f.item("a")), nullptr);
    // The model of any view, selected or not.
    QCOMPARE(f.selection->findModel(f.viewOf(f.item("a"))), f.item("a"));
}

void TestMvSelectionView::flags_data()
{
    QTest::addColumn<QString>("names");
    QTest::addColumn<QString>("flags");

    // With no members nothing speaks against resizing, rotating or recognizing, so these three
    // flags are on. The words in this column follow the order in which flags() appends them.
    QTest::newRow("nothing") << "" << "resizable rotatable recognizable";
    QTest::newRow("one line") << "line" << "resizable rotatable singleLine";
    QTest::newRow("a line and a rectangle") << "line a" << "resizable rotatable";
    // Polylines keep their aspect ratio.
    QTest::newRow("polylines") << "p1 p2" << "fixed resizable rotatable recognizable";
    QTest::newRow("a polyline and a rectangle") << "p1 a" << "fixed resizable rotatable";
    // Read-only counts when the item is alone. Next to an ordinary item the flag is off, as the
    // following row shows.
    QTest::newRow("one read-only item") << "ro" << "readOnly resizable rotatable";
    QTest::newRow("a read-only item among others") << "ro a" << "resizable rotatable";
    // The flags combine in different ways: one member with a fixed ratio fixes the whole frame,
    // while resizing and rotating need every member to allow them.
    QTest::newRow("one fixed ratio is enough") << "fixed a" << "fixed resizable rotatable";
    QTest::newRow("one rigid item stops resizing") << "rigid a" << "rotatable";
    QTest::newRow("one pinned item stops rotating") << "pinned a" << "resizable";
}

void TestMvSelectionView::flags()
{
    QFETCH(QString, names);
    SelectionFixture f;
    f.add(QStringLiteral("a"), QRectF(100, 100, 100, 100));
    f.add(QStringLiteral("line"), QRectF(100, 300, 200, 0), 0, MvModuleItem::TypeLine);
    f.add(QStringLiteral("p1"), QRectF(400, 100, 100, 100), 0, MvModuleItem::TypePolyline);
    f.add(QStringLiteral("p2"), QRectF(600, 100, 100, 100), 0, MvModuleItem::TypePolyline);
    f.add(QStringLiteral("ro"), QRectF(100, 500, 100, 100))->setIsReadOnly(true);
    f.add(QStringLiteral("fixed"), QRectF(300, 500, 100, 100))->setIsFixedAspectRatio(true);
    f.add(QStringLiteral("rigid"), QRectF(500, 500, 100, 100))->setIsResizable(false);
    f.add(QStringLiteral("pinned"), QRectF(700, 500, 100, 100))->setIsRotatable(false);

    // Select something else first, so that every flag comes from a commit.
    f.selection->selectModel(f.item("pinned"));
    // The first selection, pinned, is not rotatable. A flag left over from it would show in the
    // rows that expect rotatable.
    f.selection->selectModels(f.items(words(names)));
    // The row without names goes through deselectAll() as well, so the flags of an emptied
    // selection are what it reads.
    if (names.isEmpty())
        f.selection->deselectAll();

    QStringList actual;
    if (f.selection->isFixedAspectRatio())
        actual << QStringLiteral("fixed");
    if (f.selection->isReadOnly())
        actual << QStringLiteral("readOnly");
    if (f.selection->isResizable())
        actual << QStringLiteral("resizable");
    if (f.selection->isRotatable())
        actual << QStringLiteral("rotatable");
    if (f.selection->isRecognizable())
        actual << QStringLiteral("recognizable");
    if (f.selection->isSingleLine())
        actual << QStringLiteral("singleLine");
    QTEST(actual.join(QLatin1Char(' ')), "flags");
}

void TestMvSelectionView::lockingAMemberDropsItLater()
{
    SelectionFixture f;
    addTrackingPage(f);
    f.selection->selectModels(f.items({"a", "b"}));

    f.item("b")->setIsLocked(true);
    // The lock rules do not run inside the setter: right after it b is still selected although it
    // is locked. Code that reads the selection directly after an edit must expect this.
    QCOMPARE(f.selected(), QStringLiteral("a b"));
    QTRY_COMPARE(f.selected(), QStringLiteral("a"));
    QVERIFY(!f.selection->isLocked());
}

void TestMvSelectionView::lockFlagsFollowUndo()
{
    // Lock flags that come and go by undo and redo reach the selection as edits do.
    SelectionFixture f;
    addTrackingPage(f);
    f.selection->selectModel(f.item("a"));
    // Both flags are set in one transaction, so one undo takes back both and one redo brings both
    // back.
    XTransaction *transaction = f.scene.createTransaction(QStringLiteral("Lock"));
    f.item("a")->setIsLocked(true);
    f.item("a")->setIsInfiniteClone(true);
    transaction->commit();
    QTRY_VERIFY(f.selection->isLocked());
    // Needs no waiting of its own: once the lock flag has arrived, the refresh that brought it
    // must have brought the clone flag too.
    QVERIFY(f.selection->isInfiniteClone());

    f.stack.undo();
    QTRY_VERIFY(!f.selection->isLocked());
    QVERIFY(!f.selection->isInfiniteClone());
    QCOMPARE(f.selected(), QStringLiteral("a"));

    // Beside an unlocked member, a lock brought back by redo drops the item.
    f.selection->selectModels(f.items({"a", "b"}));
    // The redo locks a again while b is unlocked, so the rule for mixed selections applies and a
    // leaves. In the first half a was alone and could stay locked.
    f.stack.redo();
    QTRY_COMPARE(f.selected(), QStringLiteral("b"));
}

void TestMvSelectionView::writingLockReachesModels()
{
    SelectionFixture f;
    addTrackingPage(f);
    f.selection->selectModel(f.item("a"));
    QSignalSpy changed(f.selection, &MvSelectionView::selectionChanged);
    QSignalSpy lockChanged(f.selection, &MvSelectionView::isLockedChanged);

    // Writing the flag on the selection writes it to the members at once and counts as one
    // selection change. Writing the same value again must be silent.
    f.selection->setIsLocked(true);
    QVERIFY(f.item("a")->isLocked());
    QCOMPARE(lockChanged.count(), 1);
    QCOMPARE(changed.count(), 1);
    f.selection->setIsLocked(true);
    QCOMPARE(changed.count(), 1);

    f.selection->setIsInfiniteClone(true);
    QVERIFY(f.item("a")->isInfiniteClone());
    // Only members are written: b is on the same page but not selected.
    QVERIFY(!f.item("b")->isInfiniteClone());
    // A single locked infinite clone stays selected once the lock rules run again.
    turnEventLoop();
    QCOMPARE(f.selected(), QStringLiteral("a"));
}

void TestMvSelectionView::noPageSelectsNothing()
{
    SelectionFixture f;
    addTrackingPage(f);
    MvItemModel *a = f.item("a");
    MvItemModel *g1 = f.item("g1");
    // The models and views still exist, since the fixture keeps the page view. What is gone is the
    // page the selection looks its candidates up on.
    f.selection->setPageView(nullptr);
    QCOMPARE(f.selection->pageModel(), nullptr);
    QSignalSpy changed(f.selection, &MvSelectionView::selectionChanged);

    // The single and list forms are tried for both models and views, and none may select anything
    // or report a change.
    f.selection->selectModel(a);
    f.selection->selectModels({a, g1});
    f.selection->selectView(f.viewOf(a));
    f.selection->selectViews({f.viewOf(a)}, true);
    QCOMPARE(f.selection->count(), 0);
    QCOMPARE(changed.count(), 0);

    // Deselecting still empties: a group member takes its selected partners along.
    f.selection->setPageView(f.pageView);
    QCOMPARE(f.selection->pageModel(), f.page);
    // Selected while the page is there, then the page is taken away. The members stay, and
    // deselecting has to work from the selection's own list.
    f.selection->selectModels({a, g1});
    QCOMPARE(f.selected(), QStringLiteral("a g1 g2"));
    f.selection->setPageView(nullptr);
    // g2 leaves and takes g1 with it. Without a page the partner is found among the selected
    // members.
    f.selection->deselectModel(f.item("g2"));
    QCOMPARE(f.selected(), QStringLiteral("a"));
    f.selection->deselectAll();
    QCOMPARE(f.selection->count(), 0);

    // The members that stay keep their stacking order, each with its own view.
    f.selection->setPageView(f.pageView);
    // Named in the order g2, b, a, but listed in the stacking order of the page.
    f.selection->selectModels({f.item("g2"), f.item("b"), a});
    QCOMPARE(f.selected(), QStringLiteral("a b g1 g2"));
    f.selection->setPageView(nullptr);
    f.selection->deselectModel(f.item("g1"));
    QCOMPARE(f.selected(), QStringLiteral("a b"));
    // After g1 and g2 have left, models and views must still line up, so the views are compared in
    // order as well.
    QCOMPARE(f.selection->views(), (QList<QQuickItem *>{f.viewOf(a), f.viewOf(f.item("b"))}));
}

// ---- frame ------------------------------------------------------------------------------------

void TestMvSelectionView::frameLayout_data()
{
    // The rectangles and rotations are in page units, the expected frame is in the units of the
    // view, and the two differ when the page is drawn smaller. The page is 1920 x 1080, so the
    // full size means scale 1.
    QTest::addColumn<QSizeF>("viewSize");
    QTest::addColumn<QList<QRectF>>("rects");
    QTest::addColumn<QList<double>>("rotations");
    QTest::addColumn<QPointF>("margins");  // frameMargins of the first view
    QTest::addColumn<QRectF>("expected");
    QTest::addColumn<double>("rotation");

    const QSizeF full(1920, 1080);
    QTest::newRow("one item") << full << QList<QRectF>{{100, 100, 200, 100}} << QList<double>{0}
                              << QPointF() << QRectF(100, 100, 200, 100) << 0.0;
    // The union runs from 100 to 500 across and from 100 to 400 down.
    QTest::newRow("two items") << full << QList<QRectF>{{100, 100, 200, 100}, {400, 300, 100, 100}}
                               << QList<double>{0, 0} << QPointF() << QRectF(100, 100, 400, 300)
                               << 0.0;
    // A single item lends the frame its own rotation, so the frame is its unturned box and not the
    // larger upright box around it.
    QTest::newRow("one turned item keeps its own box")
        << full << QList<QRectF>{{100, 100, 200, 100}} << QList<double>{30} << QPointF()
        << QRectF(100, 100, 200, 100) << 30.0;
    // In the items' turned axes the second square lies 200 above the first: a 100 x 300 box
    // turned a quarter, centred between them.
    QTest::newRow("equal rotations give a turned frame")
        << full << QList<QRectF>{{0, 0, 100, 100}, {200, 0, 100, 100}} << QList<double>{90, 90}
        << QPointF() << QRectF(100, -100, 100, 300) << 90.0;
    // The second square turned 45 degrees reaches 50 * sqrt(2) from its centre (250, 50).
    QTest::newRow("mixed rotations give an upright frame")
        << full << QList<QRectF>{{0, 0, 100, 100}, {200, 0, 100, 100}} << QList<double>{0, 45}
        << QPointF() << QRectF(0, 50 - 50 * M_SQRT2, 250 + 50 * M_SQRT2, 100 * M_SQRT2) << 0.0;
    // The margins count on both sides: 200 + 2 * 10 by 100 + 2 * 5, starting 10 further left and 5
    // further up.
    QTest::newRow("frame margins widen the frame")
        << full << QList<QRectF>{{100, 100, 200, 100}} << QList<double>{0} << QPointF(10, 5)
        << QRectF(90, 95, 220, 110) << 0.0;
    // The margins are applied along the item's own axes, so the unturned frame is the same as in
    // the row above and only the rotation differs.
    QTest::newRow("frame margins turn with the item")
        << full << QList<QRectF>{{100, 100, 200, 100}} << QList<double>{90} << QPointF(10, 5)
        << QRectF(90, 95, 220, 110) << 90.0;
    // 960 / 1920 is 0.5, so place and size are both halved.
    QTest::newRow("a half-scale page gives a half-size frame")
        << QSizeF(960, 540) << QList<QRectF>{{100, 100, 200, 100}} << QList<double>{0}
        << QPointF() << QRectF(50, 50, 100, 50) << 0.0;
}

void TestMvSelectionView::frameLayout()
{
    QFETCH(QSizeF, viewSize);
    QFETCH(QList<QRectF>, rects);
    QFETCH(QList<double>, rotations);
    QFETCH(QPointF, margins);
    QFETCH(QRectF, expected);
    QFETCH(double, rotation);
    SelectionFixture f(viewSize);
    QList<MvItemModel *> items;
    for (int i = 0; i < rects.size(); ++i)
        items << f.add(QStringLiteral("i%1").arg(i), rects.at(i), rotations.at(i));
    // Set before selecting, because the frame is laid out during the selection and reads the
    // margins then. Rows without margins leave the property untouched.
    if (!margins.isNull())
        f.viewOf(items.first())->setProperty("frameMargins", margins);
    QVERIFY(!f.selection->isVisible());

    f.selection->selectModels(items);

    QVERIFY(f.selection->isVisible());
    VERIFY_NEAR(frame(f.selection), expected);
    QVERIFY(near(f.selection->rotation(), rotation));
    // Laying out the frame edits no item.
    for (int i = 0; i < rects.size(); ++i) {
        // Laying out sets the position, size and rotation of the same frame whose changes normally
        // move the items. Here those changes must not reach the models.
        VERIFY_NEAR(geometry(items.at(i)), rects.at(i));
        QCOMPARE(items.at(i)->rotation(), rotations.at(i));
    }

    f.selection->deselectAll();
    QVERIFY(!f.selection->isVisible());
}

void TestMvSelectionView::frameFollowsItemsLater()
{
    SelectionFixture f;
    addTrackingPage(f);
    f.selection->selectModels(f.items({"a", "b"}));
    VERIFY_NEAR(frame(f.selection), QRectF(100, 100, 300, 100));
    QSignalSpy moved(f.selection, &MvSelectionView::positionChanged);

    // Edits from elsewhere (undo, a peer) move the views; the frame follows once.
    f.item("a")->setPosition(QPointF(0, 50));
    f.item("a")->setSize(QSizeF(50, 50));
    VERIFY_NEAR(frame(f.selection), QRectF(100, 100, 300, 100));
    // Both edits are gathered into one relayout, so the position is reported once. The new frame
    // joins a at (0, 50, 50 x 50) with b at (300, 100, 100 x 100), which gives 400 x 150.
    QTRY_COMPARE(moved.count(), 1);
    VERIFY_NEAR(frame(f.selection), QRectF(0, 50, 400, 150));

    // A disabled selection is laid out but not shown.
    f.selection->deselectAll();
    f.selection->setEnabled(false);
    // The frame is still laid out while disabled, so it is already right if the selection is
    // enabled later.
    f.selection->selectModel(f.item("b"));
    QVERIFY(!f.selection->isVisible());
    VERIFY_NEAR(frame(f.selection), QRectF(300, 100, 100, 100));
}

void TestMvSelectionView::findCorner_data()
{
    QTest::addColumn<QString>("state");  // "shown", "hidden", "tracking"
    QTest::addColumn<QString>("hiddenProxy");
    QTest::addColumn<QPointF>("pos");
    QTest::addColumn<int>("corner");

    // Frame 0..300 x 0..100 in its own coordinates; the top-left and top proxies overlap at
    // (-5, -5), the right and rotate proxies at (305, 50).
    QTest::newRow("top-left proxy") << "shown" << "" << QPointF(-8, 5) << int(MvSelectionView::CornerTopLeft);
    QTest::newRow("lower value wins an overlap") << "shown" << "" << QPointF(-5, -5) << int(MvSelectionView::CornerTopLeft);
    QTest::newRow("top proxy") << "shown" << "" << QPointF(150, -5) << int(MvSelectionView::CornerTop);
    // Both proxies contain the point. As in the overlap at the top left, the corner with the lower
    // value is taken, so the rotate handle wins only where it sticks out beyond the right edge.
    QTest::newRow("right before rotate") << "shown" << "" << QPointF(305, 50) << int(MvSelectionView::CornerRight);
    QTest::newRow("rotate proxy") << "shown" << "" << QPointF(330, 50) << int(MvSelectionView::CornerRotate);
    // No proxy covers the middle, so the frame itself answers. That comes after the proxies: a
    // handle lying over the content is found first.
    QTest::newRow("inside the frame") << "shown" << "" << QPointF(150, 50) << int(MvSelectionView::CornerContent);
    QTest::newRow("outside") << "shown" << "" << QPointF(500, 500) << int(MvSelectionView::CornerNone);
    // With the right proxy hidden, the same point as in the overlap row falls through to the
    // rotate proxy.
    QTest::newRow("a hidden proxy is skipped") << "shown" << "right" << QPointF(305, 50) << int(MvSelectionView::CornerRotate);
    // The point (-8, 5) lies left of the frame and below the top proxy, so with the top-left proxy
    // gone nothing is left to find.
    QTest::newRow("a destroyed proxy is skipped") << "shown" << "deleted" << QPointF(-8, 5) << int(MvSelectionView::CornerNone);
    QTest::newRow("invisible selection") << "hidden" << "" << QPointF(-8, 5) << int(MvSelectionView::CornerNone);
    // An invisible selection has no content to hit either, although the point is inside its frame.
    QTest::newRow("invisible selection, inside") << "hidden" << "" << QPointF(150, 50) << int(MvSelectionView::CornerNone);
    QTest::newRow("tracking") << "tracking" << "" << QPointF(-8, 5) << int(MvSelectionView::CornerNone);
}

void TestMvSelectionView::findCorner()
{
    QFETCH(QString, state);
    QFETCH(QString, hiddenProxy);
    QFETCH(QPointF, pos);
    SelectionFixture f;
    addTrackingPage(f);
    f.selection->selectModels(f.items({"a", "b"}));
    // Positions are relative to the selection, because setCornerProxy() makes the proxy its child;
    // this is checked below.
    const auto proxy = [&f](MvSelectionView::Corner corner, const QRectF &rect) {
        // Owned by the selection, like the handles its own QML makes.
        auto *item = new QQuickItem(f.selection);
        item->setPosition(rect.topLeft());
        item->setSize(rect.size());
        f.selection->setCornerProxy(corner, item);
        return item;
    };
    QQuickItem *topLeft = proxy(MvSelectionView::CornerTopLeft, QRectF(-10, -10, 20, 20));
    proxy(MvSelectionView::CornerTop, QRectF(-10, -10, 320, 10));
    QQuickItem *right = proxy(MvSelectionView::CornerRight, QRectF(300, 0, 10, 100));
    proxy(MvSelectionView::CornerRotate, QRectF(300, 40, 40, 20));

    QCOMPARE(topLeft->parentItem(), f.selection);
    QCOMPARE(f.selection->cornerProxy(MvSelectionView::CornerRight), right);
    if (hiddenProxy == QLatin1String("right"))
        right->setVisible(false);
    if (hiddenProxy == QLatin1String("deleted")) {
        delete topLeft;
        // The selection notices by itself that a proxy was deleted: both getters answer null
        // instead of a stale pointer.
        QCOMPARE(f.selection->cornerProxy(MvSelectionView::CornerTopLeft), nullptr);
        QCOMPARE(f.selection->cornerTopLeftProxy(), nullptr);
    }
    if (state == QLatin1String("hidden"))
        f.selection->setVisible(false);
    // Tracking is started on empty canvas, at a point away from all items. The selection is
    // visible while tracking, so it is the tracking itself that must switch the handles off.
    if (state == QLatin1String("tracking"))
        f.selection->beginTrackArea(&f.root, QPointF(700, 700));

    QTEST(int(f.selection->findCorner(pos)), "corner");
}

void TestMvSelectionView::replacedProxy_data()
{
    QTest::addColumn<bool>("ownedBySelection");
    QTest::newRow("made by the selection's QML is deleted") << true;
    QTest::newRow("owned elsewhere is only unparented") << false;
}

void TestMvSelectionView::replacedProxy()
{
    QFETCH(bool, ownedBySelection);
    SelectionFixture f;
    QSignalSpy changed(f.selection, &MvSelectionView::cornerBottomProxyChanged);
    QSignalSpy otherChanged(f.selection, &MvSelectionView::cornerTopProxyChanged);
    QQuickItem owner;
    // The constructor argument becomes the QObject parent as well as the visual one, and it is the
    // QObject parent that decides what happens to the old proxy when it is replaced. The cast
    // gives both branches of the condition the same type.
    QPointer<QQuickItem> old =
        new QQuickItem(ownedBySelection ? static_cast<QQuickItem *>(f.selection) : &owner);
    f.selection->setCornerBottomProxy(old);
    // The named setter and the general one write the same slot, so the second call is no change
    // and the count stays at 1.
    f.selection->setCornerProxy(MvSelectionView::CornerBottom, old);
    QCOMPARE(changed.count(), 1);

    auto *next = new QQuickItem(&owner);
    f.selection->setCornerProxy(MvSelectionView::CornerBottom, next);
    QCOMPARE(changed.count(), 2);
    // Each corner has a signal of its own, and replacing the bottom proxy must not wake listeners
    // of another corner.
    QCOMPARE(otherChanged.count(), 0);
    QCOMPARE(f.selection->cornerBottomProxy(), next);
    QCOMPARE(next->parentItem(), f.selection);
    // A replaced proxy is deleted later, not on the spot. No event loop is running here to do
    // that, so the pending deletions are delivered by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(old.isNull(), ownedBySelection);
    if (!ownedBySelection)
        QCOMPARE(old->parentItem(), nullptr);

    // The lasso shape is never deleted, only unparented.
    QPointer<MvPathShape> lasso = f.path;
    QSignalSpy lassoChanged(f.selection, &MvSelectionView::trackingPathProxyChanged);
    // Clearing the lasso follows another rule than the corners. The fixture goes on using the
    // shape afterwards, so it must survive even once the pending deletions have run.
    f.selection->setTrackingPathProxy(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(lasso);
    QCOMPARE(lasso->parentItem(), nullptr);
    QCOMPARE(lassoChanged.count(), 1);
}

void TestMvSelectionView::qmlDeclaredProxyGoesWithTheSelection()
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qml"));
    QQmlComponent component(&engine);
    // Both proxies are declared as property values, the way a handle set would be written in QML.
    // The URL only gives the inline source a name and a base for its imports.
    component.setData(R"QML(
        import QtQuick
        import Mirvale.Views
        MVLSelectionView {
            cornerRotateProxy: Item { width: 20; height: 20 }
            trackingPathProxy: MVLPathShape {}
        }
    )QML", QUrl(QStringLiteral("qrc:/selectiontest/selection.qml")));
    // Declared after the engine, so that it is destroyed before the engine that created it.
    std::unique_ptr<QObject> object(component.create());
    auto *selection = qobject_cast<MvSelectionView *>(object.get());
    QVERIFY2(selection, qPrintable(component.errorString()));
    // A selection made by QML starts hidden and disabled: it is shown by selecting, and enabling
    // is left to the user of the type.
    QVERIFY(!selection->isVisible());
    QVERIFY(!selection->isEnabled());
    QPointer<QQuickItem> declared = selection->cornerRotateProxy();
    QVERIFY(declared);
    QCOMPARE(declared->parentItem(), selection);
    QCOMPARE(selection->trackingPathProxy()->parentItem(), selection);

    QQuickItem other;
    // The declared handle goes with the replacement, as the selection owns it. The new one lives
    // on the stack and must only be borrowed, so clearing the slot below may unparent it but not
    // delete it.
    selection->setCornerRotateProxy(&other);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(declared.isNull());
    selection->setCornerRotateProxy(nullptr);
    QCOMPARE(other.parentItem(), nullptr);
}

void TestMvSelectionView::destroyedMember_data()
{
    QTest::addColumn<bool>("destroyView");
    // Selected before the selection of a and b, so that a joins and these leave.
    QTest::addColumn<QString>("before");
    QTest::newRow("view destroyed") << true << QString();
    QTest::newRow("model destroyed") << false << QString();
    QTest::newRow("view of a joining member destroyed") << true << QStringLiteral("b g1");
    QTest::newRow("joining model destroyed") << false << QStringLiteral("b g1");
}

void TestMvSelectionView::destroyedMember()
{
    QFETCH(bool, destroyView);
    QFETCH(QString, before);
    SelectionFixture f;
    addTrackingPage(f);
    MvItemModel *a = f.item("a");
    QQuickItem *aView = f.viewOf(a);
    // With b g1 selected before, the selection of a and b has one member that stays, one that
    // joins and two that leave. That exercises the bookkeeping of all three kinds, not only of a
    // fresh selection.
    if (!before.isEmpty())
        f.selection->selectModels(f.items(words(before)));
    f.selection->selectModels(f.items({"a", "b"}));
    // The spies are made after the selecting, so they count only what the destruction causes.
    QSignalSpy changed(f.selection, &MvSelectionView::selectionChanged);
    QSignalSpy counted(f.selection, &MvSelectionView::countChanged);

    if (destroyView) {
        delete aView;
    } else {
        // The model is taken out of the page first and then deleted by the test, which owns it
        // from then on.
        MvItemModel *taken = f.page->items()->takeOne(a, nullptr);
        QCOMPARE(taken, a);
        delete taken;
    }

    // Gone at once from every list ...
    QCOMPARE(f.selected(), QStringLiteral("b"));
    QCOMPARE(f.selection->count(), 1);
    QCOMPARE(f.selection->views(), QList<QQuickItem *>{f.viewOf(f.item("b"))});
    QCOMPARE(f.selection->modelAt(1), nullptr);
    // The lists are already correct, but no signal has gone out. Listeners are not called in the
    // middle of a destruction, when the object is only half there.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(counted.count(), 0);
    // ... announced after the event ...
    QTRY_COMPARE(changed.count(), 1);
    QCOMPARE(counted.count(), 1);
    // The frame shrinks to b in the same deferred step that announces the change.
    VERIFY_NEAR(frame(f.selection), QRectF(300, 100, 100, 100));
    // ... and the survivor of the pair no longer reports to the selection.
    if (!destroyView) {
        aView->setX(0);
        turnEventLoop();
        QCOMPARE(changed.count(), 1);
        VERIFY_NEAR(frame(f.selection), QRectF(300, 100, 100, 100));
    }
    // Members that left earlier report nothing either.
    if (!before.isEmpty()) {
        // g1 and g2 were members before the second selection. If the selection still listened to
        // them, a lock or a move would cause another change, and the count would pass 1.
        f.item("g1")->setIsLocked(true);
        f.viewOf(f.item("g2"))->setX(0);
        turnEventLoop();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(f.selected(), QStringLiteral("b"));
    }
}

// ---- tracking ---------------------------------------------------------------------------------

void TestMvSelectionView::tracking_data()
{
    QTest::addColumn<QString>("prior");
    QTest::addColumn<bool>("toggle");
    QTest::addColumn<QList<QPointF>>("points");  // none: no beginTrackArea
    QTest::addColumn<bool>("isRect");
    QTest::addColumn<QString>("result");

    using Points = QList<QPointF>;
    // Points are in root coordinates, which equal page units here. (150, 150) is the middle of a.
    QTest::newRow("tap on an item") << "" << false << Points{{150, 150}} << false << "a";
    QTest::newRow("tap on a group member") << "" << false << Points{{350, 350}} << false << "g1 g2";
    QTest::newRow("tap on empty canvas") << "a" << false << Points{{700, 700}} << false << "";
    // A plain tap on empty canvas answers nothing, as in the row above. With toggle there is
    // nothing to flip, so the prior selection is the answer.
    QTest::newRow("toggle tap on empty canvas") << "a" << true << Points{{700, 700}} << false << "a";
    QTest::newRow("toggle tap adds") << "a" << true << Points{{350, 150}} << false << "a b";
    QTest::newRow("toggle tap removes") << "a b" << true << Points{{150, 150}} << false << "b";
    QTest::newRow("toggle tap adds a group") << "a" << true << Points{{350, 350}} << false << "a g1 g2";
    // Two points enclose no area. The end point at (700, 700) is ignored, and the item under the
    // start is taken.
    QTest::newRow("two-point lasso is a tap at its start")
        << "" << false << Points{{150, 150}, {700, 700}} << false << "a";
    QTest::newRow("lasso around two items")
        << "" << false << Points{{50, 50}, {450, 50}, {450, 250}, {50, 250}} << false << "a b";
    // The lasso encloses g1 alone, which spans 100 to 200 by 300 to 400. The partner comes with it
    // by the group rule.
    QTest::newRow("lasso over one group member")
        << "" << false << Points{{50, 280}, {220, 280}, {220, 420}, {50, 420}} << false << "g1 g2";
    // Everything the lasso catches is flipped: a leaves, b joins, and the group outside the lasso
    // stays as it was.
    QTest::newRow("toggle lasso")
        << "a g1 g2" << true << Points{{50, 50}, {450, 50}, {450, 250}, {50, 250}} << false
        << "b g1 g2";
    // The middle point (700, 700) must leave no trace. The final rectangle runs to (250, 250) and
    // catches a; b, which starts at x 300, would be inside if the rectangle had only grown.
    QTest::newRow("rectangle runs from the first to the last point")
        << "" << false << Points{{50, 50}, {700, 700}, {250, 250}} << true << "a";
    QTest::newRow("toggle rectangle")
        << "a" << true << Points{{50, 50}, {450, 250}} << true << "b";
    QTest::newRow("end without begin answers the selection") << "a b" << false << Points{} << false << "a b";
}

void TestMvSelectionView::tracking()
{
    QFETCH(QString, prior);
    QFETCH(bool, toggle);
    QFETCH(QList<QPointF>, points);
    QFETCH(bool, isRect);
    SelectionFixture f;
    addTrackingPage(f);
    f.selection->selectModels(f.items(words(prior)));
    QSignalSpy tracking(f.selection, &MvSelectionView::isTrackingChanged);

    if (!points.isEmpty()) {
        f.selection->beginTrackArea(&f.root, points.first(), toggle);
        QVERIFY(f.selection->isTracking());
        QVERIFY(f.selection->isVisible());
        QVERIFY(f.path->isVisible());
        // The first point was already given to beginTrackArea(), so the updates start with the
        // second.
        for (qsizetype i = 1; i < points.size(); ++i)
            f.selection->updateTrackArea(&f.root, points.at(i), isRect);
        // A rectangle is kept as four corners with the first repeated to close it, however many
        // updates came before.
        if (isRect)
            QCOMPARE(f.path->polygon()->count(), 5);
    }
    const QList<MvItemModel *> result = f.selection->endTrackArea();

    QTEST(SelectionFixture::names(result), "result");
    QVERIFY(!f.selection->isTracking());
    // Once when tracking starts and once when it ends. An end without a begin must be silent.
    QCOMPARE(tracking.count(), points.isEmpty() ? 0 : 2);
    QCOMPARE(f.path->polygon()->count(), 0);
    QVERIFY(!f.path->isVisible() || points.isEmpty());
    // Tracking answers; it does not select.
    QCOMPARE(f.selected(), SelectionFixture::names(f.items(words(prior))));
    // Tracking makes the selection visible for the lasso. Afterwards it is visible again only if
    // it has members.
    QCOMPARE(f.selection->isVisible(), !prior.isEmpty());
}

void TestMvSelectionView::trackingNeedsPathAndPage()
{
    SelectionFixture f;
    addTrackingPage(f);
    // Each of the three requirements is taken away in turn: an item to map the point from, a path
    // to draw into, and a page to search.
    f.selection->beginTrackArea(nullptr, QPointF(150, 150));
    QVERIFY(!f.selection->isTracking());
    f.selection->setTrackingPathProxy(nullptr);
    f.selection->beginTrackArea(&f.root, QPointF(150, 150));
    QVERIFY(!f.selection->isTracking());
    // An update without a successful begin must add no points, because the path may already belong
    // to someone else.
    f.selection->updateTrackArea(&f.root, QPointF(170, 150));
    QCOMPARE(f.path->polygon()->count(), 0);

    f.selection->setTrackingPathProxy(f.path);
    f.selection->setPageView(nullptr);
    f.selection->beginTrackArea(&f.root, QPointF(150, 150));
    QVERIFY(!f.selection->isTracking());
}

void TestMvSelectionView::trackingBlocksEdits()
{
    SelectionFixture f;
    addTrackingPage(f);
    f.selection->selectModels(f.items({"a", "b"}));
    f.selection->beginTrackArea(&f.root, QPointF(700, 700));

    // All four ways to edit the frame are tried while tracking. The lasso uses the same item as
    // the frame, so a change of its geometry must not be taken for an edit of a and b.
    f.selection->setPosition(QPointF(0, 0));
    f.selection->setSize(QSizeF(600, 200));
    QVERIFY(!f.selection->resizeSelection(QSizeF(900, 300)));
    f.selection->setRotation(30);

    VERIFY_NEAR(geometry(f.item("a")), QRectF(100, 100, 100, 100));
    VERIFY_NEAR(geometry(f.item("b")), QRectF(300, 100, 100, 100));
    QCOMPARE(f.item("a")->rotation(), 0.0);
    QCOMPARE(f.item("b")->rotation(), 0.0);
}

// ---- moving -----------------------------------------------------------------------------------

void TestMvSelectionView::move_data()
{
    QTest::addColumn<QSizeF>("viewSize");
    QTest::addColumn<QPointF>("pageOffset");  // of the items, for a (10, 20) move of the frame
    // The expected offset is in page units: on a page drawn at half scale, 10 on screen are 20 on
    // the page.
    QTest::addColumn<int>("extra");           // squares selected besides the two items
    QTest::addColumn<bool>("gesture");        // moved while a gesture is open (isUpdating)

    QTest::newRow("page at full scale") << QSizeF(1920, 1080) << QPointF(10, 20) << 0 << false;
    QTest::newRow("page at half scale") << QSizeF(960, 540) << QPointF(20, 40) << 0 << false;
    // More members than the move reads ahead of: every one of them, the last ones too.
    QTest::newRow("forty more squares") << QSizeF(1920, 1080) << QPointF(10, 20) << 40 << false;
    // A gesture's move: the views follow at once, the models when the gesture ends.
    QTest::newRow("gesture at full scale") << QSizeF(1920, 1080) << QPointF(10, 20) << 0 << true;
    QTest::newRow("gesture at half scale") << QSizeF(960, 540) << QPointF(20, 40) << 0 << true;
    QTest::newRow("gesture of forty more squares")
        << QSizeF(1920, 1080) << QPointF(10, 20) << 40 << true;
}

void TestMvSelectionView::move()
{
    QFETCH(QSizeF, viewSize);
    QFETCH(QPointF, pageOffset);
    QFETCH(int, extra);
    QFETCH(bool, gesture);
    SelectionFixture f(viewSize);
    MvItemModel *a = f.add(QStringLiteral("a"), QRectF(100, 100, 100, 100));
    auto *line = qobject_cast<MvLineModel *>(
        f.add(QStringLiteral("line"), QRectF(100, 400, 200, 0), 0, MvModuleItem::TypeLine));
    QVERIFY(line);
    QList<MvItemModel *> members{a, line};
    QList<QPointF> squares;
    // Ten squares to a row, 30 apart. The last of forty stands at (770, 190).
    for (int i = 0; i < extra; ++i) {
        squares << QPointF(500 + (i % 10) * 30, 100 + (i / 10) * 30);
        members << f.add(QStringLiteral("s%1").arg(i), QRectF(squares.last(), QSizeF(20, 20)));
    }
    f.selection->selectModels(members);
    QSignalSpy moved(f.selection, &MvSelectionView::positionChanged);
    // Positions are set relative to this start, so the three calls of a gesture describe where the
    // frame is and not steps to be added up.
    const QPointF start = f.selection->position();

    f.selection->setIsUpdating(gesture);
    f.selection->setPosition(start + QPointF(10, 20));
    if (gesture) {
        // On screen the items are where the frame took them, in two moves as in one.
        f.selection->setPosition(start + QPointF(4, 8));
        f.selection->setPosition(start + QPointF(10, 20));
        // Mapping the view's origin to its parent includes any transform on the view, which
        // position() does not. It shows where the item really appears during the drag.
        QQuickItem *view = f.viewOf(a);
        VERIFY_NEAR(view->mapToItem(view->parentItem(), QPointF(0, 0)),
                    QPointF(100, 100) + pageOffset);
        f.selection->setIsUpdating(false);
    }

    VERIFY_NEAR(f.selection->position(), start + QPointF(10, 20));
    VERIFY_NEAR(a->position(), QPointF(100, 100) + pageOffset);
    // A line is moved by its two end points, so both are checked and not only its box.
    VERIFY_NEAR(line->startPoint(), QPointF(100, 400) + pageOffset);
    VERIFY_NEAR(line->endPoint(), QPointF(300, 400) + pageOffset);
    // The first two members are a and the line, so square i is member 2 + i.
    for (int i = 0; i < extra; ++i)
        VERIFY_NEAR(members.at(2 + i)->position(), squares.at(i) + pageOffset);
    // Every view stands where its model says, with nothing of the drag left on it.
    for (MvItemModel *member : std::as_const(members)) {
        QQuickItem *view = f.viewOf(member);
        // Both comparisons are needed: the first shows that the view's position was updated, the
        // second that no leftover transform shifts it a second time.
        VERIFY_NEAR(view->position(), member->position());
        VERIFY_NEAR(view->mapToItem(view->parentItem(), QPointF(0, 0)), member->position());
    }
    // One signal for each setPosition() call. Closing the gesture writes the models but does not
    // move the frame, so it adds none.
    QCOMPARE(moved.count(), gesture ? 3 : 1);
    QCOMPARE(moved.last().at(0).toPointF(), start + QPointF(10, 20));
    // Our own move asks for no later relayout.
    turnEventLoop();
    QCOMPARE(moved.count(), gesture ? 3 : 1);
}

void TestMvSelectionView::moveEdgeCases()
{
    SelectionFixture f;
    MvItemModel *a = f.add(QStringLiteral("a"), QRectF(100, 100, 100, 100));
    QSignalSpy moved(f.selection, &MvSelectionView::positionChanged);

    // Without a selection the frame still moves and says so.
    f.selection->setPosition(QPointF(5, 5));
    // The frame is an ordinary item too: with no members its position changes and is reported, and
    // no model is touched.
    QCOMPARE(moved.count(), 1);
    VERIFY_NEAR(a->position(), QPointF(100, 100));

    f.selection->selectModel(a);
    // Selecting laid out the frame and may have moved it, so the spy is cleared before the part
    // that counts.
    moved.clear();
    QSignalSpy itemMoved(a, &MvItemModel::positionChanged);
    f.selection->setPosition(f.selection->position());
    QCOMPARE(moved.count(), 0);
    QCOMPARE(itemMoved.count(), 0);
}

void TestMvSelectionView::gestureMoveSettles_data()
{
    QTest::addColumn<QString>("how");      // what happens while the dragged offset is pending
    QTest::addColumn<QPointF>("aMoved");   // where a then is, from (100, 100)
    QTest::addColumn<QPointF>("bMoved");   // where b then is, from (300, 100)

    QTest::newRow("the gesture ends") << "end" << QPointF(110, 120) << QPointF(310, 120);
    QTest::newRow("a reader asks for the models") << "read" << QPointF(110, 120) << QPointF(310, 120);
    QTest::newRow("settled on demand") << "settle" << QPointF(110, 120) << QPointF(310, 120);
    QTest::newRow("the selection changes") << "deselect" << QPointF(110, 120) << QPointF(310, 120);
    QTest::newRow("a view changes parent") << "reparent" << QPointF(110, 120) << QPointF(310, 120);
    QTest::newRow("the selection goes") << "destroy" << QPointF(110, 120) << QPointF(310, 120);
    // A member whose view goes keeps its model where it was; the others take the drag.
    QTest::newRow("a member's view goes") << "drop b" << QPointF(110, 120) << QPointF(300, 100);
    // The frame's own edits start from the dragged places.
    QTest::newRow("the frame is resized") << "resize" << QPointF(110, 120) << QPointF(510, 120);
    // Turned by 180 degrees about (260, 170), the centre of a goes from (160, 170) to (360, 170)
    // and that of b the other way, so the two swap places.
    QTest::newRow("the frame is rotated") << "rotate" << QPointF(310, 120) << QPointF(110, 120);
}

// A move made while a gesture is open reaches the models whenever the drag stops being the
// views' alone, and leaves every view where its model is, in the page's stacking order, with
// nothing of the drag left on it.
void TestMvSelectionView::gestureMoveSettles()
{
    QFETCH(QString, how);
    QFETCH(QPointF, aMoved);
    QFETCH(QPointF, bMoved);
    SelectionFixture f;
    MvItemModel *a = f.add(QStringLiteral("a"), QRectF(100, 100, 100, 100));
    // Not selected, and between the two members in the stacking order. It shows whether the drag
    // disturbs the order or the place of items that take no part.
    MvItemModel *between = f.add(QStringLiteral("between"), QRectF(200, 100, 100, 100));
    MvItemModel *b = f.add(QStringLiteral("b"), QRectF(300, 100, 100, 100));
    QQuickItem *layer = f.viewOf(a)->parentItem();
    const QList<QQuickItem *> stacking = layer->childItems();
    // The destroy case deletes the selection, so it is held by a pointer that turns null and is
    // checked before its last use.
    QPointer<MvSelectionView> selection = f.selection;
    selection->selectModels({a, b});
    // Opening the gesture first makes the move a pending one: the offset shows on the views while
    // the models still hold the old places.
    selection->setIsUpdating(true);
    selection->setPosition(selection->position() + QPointF(10, 20));

    if (how == QLatin1String("end")) {
        selection->setIsUpdating(false);
    } else if (how == QLatin1String("read")) {
        // Asking for the models settles the move, so a reader does not see stale positions. The
        // gesture itself stays open.
        const QList<MvItemModel *> read = selection->models();
        QCOMPARE(read.size(), 2);
        VERIFY_NEAR(read.first()->position(), aMoved);
        QVERIFY(selection->isUpdating());
    } else if (how == QLatin1String("settle")) {
        selection->settleMove();
        QVERIFY(!selection->hasPendingMove());
    } else if (how == QLatin1String("deselect")) {
        // b leaves the selection, yet it must keep the offset it was dragged by. The move has to
        // be settled for the old members before the new set takes over.
        selection->selectModels({a});
    } else if (how == QLatin1String("reparent")) {
        QQuickItem other(&f.root);
        QQuickItem *view = f.viewOf(b);
        view->setParentItem(&other);
        // Checked before the view goes back, so it is the change of parent that settled the move.
        VERIFY_NEAR(b->position(), bMoved);
        // A view returned to its parent becomes the last child. b was the last one before, so the
        // stacking order compared below is restored.
        view->setParentItem(layer);
    } else if (how == QLatin1String("destroy")) {
        delete selection.data();
    } else if (how == QLatin1String("drop b")) {
        // Only the view is deleted, the model stays on the page. Its part of the pending move has
        // nothing left to carry it and is dropped, while a still gets its own.
        delete f.viewOf(b);
        selection->setIsUpdating(false);
        QCOMPARE(f.selected(), QStringLiteral("a"));
    } else if (how == QLatin1String("resize")) {
        // Twice as wide about the frame's left edge, which stands at 110 now.
        QVERIFY(selection->resizeSelection(QSizeF(selection->width() * 2, selection->height())));
        selection->setIsUpdating(false);
        // The frame goes from 300 to 600 wide about its left edge at 110. a doubles to 200, and b,
        // which stood 200 from that edge, now stands 400 from it, at 510.
        VERIFY_NEAR(a->size(), QSizeF(200, 100));
    } else if (how == QLatin1String("rotate")) {
        // A half turn about the frame's centre, which stands at (260, 170) now.
        selection->setRotation(180);
        selection->setIsUpdating(false);
    }

    VERIFY_NEAR(a->position(), aMoved);
    VERIFY_NEAR(b->position(), bMoved);
    VERIFY_NEAR(between->position(), QPointF(200, 100));
    QCOMPARE(between->z(), 1.0);
    if (selection)
        QVERIFY(!selection->hasPendingMove());
    const QList<QQuickItem *> now = layer->childItems();
    for (QQuickItem *view : now) {
        MvItemModel *model = MvItemModel::modelOfView(view);
        QVERIFY(model);
        VERIFY_NEAR(view->position(), model->position());
        // The transform list must be empty, not merely without effect, so that nothing piles up on
        // a view from one drag to the next.
        QQmlListProperty<QQuickTransform> transforms = view->transform();
        QCOMPARE(transforms.count(&transforms), 0);
    }
    QList<QQuickItem *> expectedStacking = stacking;
    // b was added last, so its view is the last entry.
    if (how == QLatin1String("drop b"))
        expectedStacking.removeLast();
    QCOMPARE(now, expectedStacking);
}

void TestMvSelectionView::moveFollowsReparentedView()
{
    SelectionFixture f;
    MvItemModel *a = f.add(QStringLiteral("a"), QRectF(100, 100, 100, 100));
    MvItemModel *b = f.add(QStringLiteral("b"), QRectF(300, 100, 100, 100));
    f.selection->selectModels({a, b});
    const QPointF start = f.selection->position();
    // No gesture is open here, so this move reaches the models at once.
    f.selection->setPosition(start + QPointF(10, 20));
    VERIFY_NEAR(b->position(), QPointF(310, 120));

    // The view of b moves into a layer drawn at twice the scale, in the middle of the drag:
    // from then on the frame's offsets reach b halved.
    QQuickItem *view = f.viewOf(b);
    QVERIFY(view);
    QQuickItem *contentLayer = view->parentItem();
    QQuickItem layer(&f.root);
    layer.setScale(2);
    view->setParentItem(&layer);
    f.selection->setPosition(start + QPointF(30, 60));
    // The frame moves by a further (20, 40). a takes all of it, b half of it: 310 + 10 and 120 +
    // 20.
    VERIFY_NEAR(a->position(), QPointF(130, 160));
    VERIFY_NEAR(b->position(), QPointF(320, 140));
    // The layer lives on the stack and is destroyed before the fixture, so the view goes back to
    // its own layer first.
    view->setParentItem(contentLayer);
}

void TestMvSelectionView::outsideGeometryMovesItems()
{
    SelectionFixture f;
    addTrackingPage(f);
    f.selection->selectModels(f.items({"a", "b"}));
    // QQuickItem's setters are not virtual. Through this pointer the selection sees the change
    // only by the item's geometry notification, not by a setter of its own.
    QQuickItem *item = f.selection;

    // A binding or a plain setter on the item moves and resizes the items as our own do.
    item->setX(item->x() + 10);
    VERIFY_NEAR(geometry(f.item("a")), QRectF(110, 100, 100, 100));
    VERIFY_NEAR(geometry(f.item("b")), QRectF(310, 100, 100, 100));
    item->setWidth(600);
    // The width doubles from 300 to 600: a becomes 200 wide at the left edge, and b moves from 200
    // to 400 away from it, to 510. The height stays as it was.
    VERIFY_NEAR(geometry(f.item("a")), QRectF(110, 100, 200, 100));
    VERIFY_NEAR(geometry(f.item("b")), QRectF(510, 100, 200, 100));
}

// ---- resizing ---------------------------------------------------------------------------------

void TestMvSelectionView::resize_data()
{
    QTest::addColumn<QString>("limit");  // "<item> <property>", the bound is `bound`
    QTest::addColumn<QVariant>("bound");
    QTest::addColumn<bool>("withLimits");  // resizeSelection, else setSize
    QTest::addColumn<QSizeF>("newSize");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QRectF>("a");
    QTest::addColumn<QRectF>("b");

    // Frame (100, 100, 300 x 100): a at its left end, b at its right end.
    const QRectF a0(100, 100, 100, 100);
    const QRectF b0(300, 100, 100, 100);
    // Doubling keeps the frame's top left corner and doubles every distance from it: b stood 200
    // to the right and now stands 400 to the right, at 500. The halved boxes follow the same rule.
    const QRectF a2(100, 100, 200, 200);
    const QRectF b2(500, 100, 200, 200);
    const QRectF aHalf(100, 100, 50, 50);
    const QRectF bHalf(200, 100, 50, 50);
    const QVariant minSize = QSizeF(100, 100);
    QTest::newRow("without limits") << "" << QVariant() << false << QSizeF(600, 200) << true << a2 << b2;
    QTest::newRow("with limits, none set") << "" << QVariant() << true << QSizeF(600, 200) << true << a2 << b2;
    // Both items would shrink to 50 x 50, and only b forbids it. a must not shrink either: a
    // resize is done for all members or for none.
    QTest::newRow("minSize refuses the whole resize")
        << "b minSize" << minSize << true << QSizeF(150, 50) << false << a0 << b0;
    // The bound itself is allowed, so 50 x 50 passes a minimum of 50 x 50. The maxSize row below
    // shows the same for the upper end.
    QTest::newRow("minSize met exactly")
        << "b minSize" << QVariant(QSizeF(50, 50)) << true << QSizeF(150, 50) << true << aHalf << bHalf;
    // setSize() has no return value to refuse with and does not look at the limits.
    QTest::newRow("minSize ignored without limits")
        << "b minSize" << minSize << false << QSizeF(150, 50) << true << aHalf << bHalf;
    QTest::newRow("maxSize refuses the whole resize")
        << "a maxSize" << QVariant(QSizeF(150, 150)) << true << QSizeF(600, 200) << false << a0 << b0;
    QTest::newRow("maxSize allows")
        << "a maxSize" << QVariant(QSizeF(200, 200)) << true << QSizeF(600, 200) << true << a2 << b2;
    // The property can hold any value. One that is not a size is ignored, and the string is not
    // parsed.
    QTest::newRow("a bound that is no size is no bound")
        << "b minSize" << QVariant(QStringLiteral("100x100")) << true << QSizeF(150, 50) << true
        << aHalf << bHalf;
    // Returns false although no limit stands in the way, because nothing would change. The test
    // also expects no sizeChanged.
    QTest::newRow("the same size is no resize") << "" << QVariant() << true << QSizeF(300, 100) << false << a0 << b0;
}

void TestMvSelectionView::resize()
{
    QFETCH(QString, limit);
    QFETCH(QVariant, bound);
    QFETCH(bool, withLimits);
    QFETCH(QSizeF, newSize);
    QFETCH(bool, accepted);
    QFETCH(QRectF, a);
    QFETCH(QRectF, b);
    SelectionFixture f;
    addTrackingPage(f);
    if (!limit.isEmpty()) {
        // The first word names the item and the second the property. The limit is set on the view,
        // not on the model.
        const QStringList parts = words(limit);
        f.viewOf(f.item(parts.at(0)))->setProperty(qPrintable(parts.at(1)), bound);
    }
    f.selection->selectModels(f.items({"a", "b"}));
    const QRectF before = frame(f.selection);
    QSignalSpy resized(f.selection, &MvSelectionView::sizeChanged);

    if (withLimits)
        QCOMPARE(f.selection->resizeSelection(newSize), accepted);
    else
        f.selection->setSize(newSize);

    VERIFY_NEAR(geometry(f.item("a")), a);
    VERIFY_NEAR(geometry(f.item("b")), b);
    // After a refusal the frame itself must be back at, or still at, its old size, so that it goes
    // on fitting the items.
    VERIFY_NEAR(frame(f.selection), accepted ? QRectF(before.topLeft(), newSize) : before);
    QCOMPARE(resized.count(), accepted ? 1 : 0);
}

void TestMvSelectionView::resizeLine_data()
{
    QTest::addColumn<bool>("withLimits");
    QTest::newRow("setSize") << false;
    QTest::newRow("resizeSelection") << true;
}

void TestMvSelectionView::resizeLine()
{
    QFETCH(bool, withLimits);
    SelectionFixture f;
    auto *line = qobject_cast<MvLineModel *>(
        f.add(QStringLiteral("line"), QRectF(100, 100, 200, 0), 0, MvModuleItem::TypeLine));
    // The line has height 0, so a second item below it gives the frame a height that can be
    // scaled.
    MvItemModel *a = f.add(QStringLiteral("a"), QRectF(100, 200, 100, 100));
    // A line's limits do not apply: its end points move freely.
    f.viewOf(line)->setProperty("minSize", QSizeF(1000, 1000));
    f.selection->selectModels({line, a});
    VERIFY_NEAR(frame(f.selection), QRectF(100, 100, 200, 200));

    if (withLimits)
        QVERIFY(f.selection->resizeSelection(QSizeF(400, 400)));
    else
        f.selection->setSize(QSizeF(400, 400));

    // Both directions double about (100, 100). The line already lies on the top edge, so only its
    // far end moves, to 500; a stood 100 below that edge and now stands 200 below it.
    VERIFY_NEAR(line->startPoint(), QPointF(100, 100));
    VERIFY_NEAR(line->endPoint(), QPointF(500, 100));
    VERIFY_NEAR(geometry(a), QRectF(100, 300, 200, 200));
}

void TestMvSelectionView::resizeFlowableText_data()
{
    QTest::addColumn<bool>("withLimits");
    QTest::newRow("setSize") << false;
    QTest::newRow("resizeSelection") << true;
}

void TestMvSelectionView::resizeFlowableText()
{
    QFETCH(bool, withLimits);
    SelectionFixture f;
    MvItemModel *text = f.add(QStringLiteral("text"), QRectF(100, 100, 200, 100), 0,
                              MvModuleItem::TypeText);
    // Makes sure that the text item is of the kind this test is about; otherwise the heights below
    // would say nothing.
    QVERIFY(text->isContentFlowable());
    f.selection->selectModel(text);
    VERIFY_NEAR(frame(f.selection), QRectF(100, 100, 200, 100));

    if (withLimits)
        QVERIFY(f.selection->resizeSelection(QSizeF(400, 200)));
    else
        f.selection->setSize(QSizeF(400, 200));

    // Only the width is the user's; the text decides its height and the frame follows it.
    QCOMPARE(text->width(), 400.0);
    // The requested 200 does not reach the model, whose height stays at 100. The view's 50 comes
    // from laying out the text, and the frame takes the view's height.
    QCOMPARE(text->height(), 100.0);
    QCOMPARE(f.viewOf(text)->height(), 50.0);
    VERIFY_NEAR(frame(f.selection).size(), QSizeF(400, 50));
}

void TestMvSelectionView::resizeRotatedItem_data()
{
    QTest::addColumn<bool>("withLimits");
    QTest::newRow("setSize") << false;
    QTest::newRow("resizeSelection") << true;
}

void TestMvSelectionView::resizeRotatedItem()
{
    QFETCH(bool, withLimits);
    SelectionFixture f;
    MvItemModel *turned = f.add(QStringLiteral("turned"), QRectF(100, 100, 200, 100), 30);
    MvItemModel *upright = f.add(QStringLiteral("upright"), QRectF(400, 100, 100, 100));
    f.selection->selectModels({turned, upright});
    // Mixed rotations: an upright frame around the turned item's bounding box.
    const QRectF start(88.397459621556, 56.698729810778, 411.602540378444, 186.602540378444);
    // Turned by 30 degrees, the 200 x 100 box needs 200 cos 30 + 100 sin 30 = 223.205 by 186.603
    // about its centre (200, 150). It therefore starts at x 88.397, and the upright item ends the
    // frame at 500.
    VERIFY_NEAR(frame(f.selection), start);

    // The width alone is doubled, because a uneven stretch is the hard case: a turned rectangle
    // cannot follow it exactly and has to be fitted.
    const QSizeF doubleWidth(2 * start.width(), start.height());
    if (withLimits)
        QVERIFY(f.selection->resizeSelection(doubleWidth));
    else
        f.selection->setSize(doubleWidth);

    // Worked by hand: the turned item's box (0, 0, 223.205 x 186.603) doubles in width; with
    // G = (200 / 100) * (sx / sy) = 4, H = 186.603 / (4 sin 30 + cos 30) = 65.108 and W = 4 H,
    // whose turned extent 258.097 fits the box's 446.410. Its centre x 200 moves to
    // 500 + (200 - 294.199) * 2.
    VERIFY_NEAR(geometry(turned), QRectF(181.385592453248, 117.445763018701, 260.433895850392,
                                         65.108473962598));
    QCOMPARE(turned->rotation(), 30.0);
    // The upright item takes the stretch directly: its left edge goes to 88.397 + (400 - 88.397) *
    // 2 = 711.603 and its width doubles.
    VERIFY_NEAR(geometry(upright), QRectF(711.602540378444, 100, 200, 100));
}

void TestMvSelectionView::refusedResizeKeepsItemBoxes()
{
    // Two turned items and an upright one; the item visited last refuses to shrink. Whatever
    // the boxes of the turned items did during the refused pass must not show in the next
    // resize, which must give what it gives without the refusal.
    const auto run = [](bool refuseFirst) -> QList<QRectF> {
        // Each run starts from a fresh fixture, so the two results differ only by the refused
        // resize in between.
        SelectionFixture f;
        f.add(QStringLiteral("t1"), QRectF(100, 100, 200, 100), 30);
        f.add(QStringLiteral("t2"), QRectF(100, 400, 200, 100), 30);
        f.add(QStringLiteral("u"), QRectF(500, 100, 100, 100));
        f.selection->selectModels(f.items({"t1", "t2", "u"}));
        const QSizeF size = f.selection->size();
        if (refuseFirst) {
            // The limit is put on the last member, so the turned ones have already been worked on
            // when the refusal comes.
            QQuickItem *last = f.selection->viewAt(f.selection->count() - 1);
            last->setProperty("minSize", last->size());
            // The lambda returns a value, so QVERIFY cannot be used in it. An empty list stands
            // for failure and is caught by the size checks below.
            if (f.selection->resizeSelection(size * 0.5))
                return {};
            // Takes the limit away again, so that the next resize is judged without it.
            last->setProperty("minSize", QVariant());
        }
        // Width and height change by different factors, so the turned items need a new fit and
        // depend on the boxes kept for them.
        if (!f.selection->resizeSelection(QSizeF(size.width() * 1.5, size.height())))
            return {};
        QList<QRectF> result;
        for (const QString &name : {QStringLiteral("t1"), QStringLiteral("t2"), QStringLiteral("u")})
            result << geometry(f.item(name));
        return result;
    };
    const QList<QRectF> plain = run(false);
    const QList<QRectF> afterRefusal = run(true);
    QCOMPARE(plain.size(), 3);
    QCOMPARE(afterRefusal.size(), 3);
    for (qsizetype i = 0; i < plain.size(); ++i)
        VERIFY_NEAR(afterRefusal.at(i), plain.at(i));
}

void TestMvSelectionView::zeroExtents_data()
{
    QTest::addColumn<bool>("withLimits");
    QTest::newRow("setSize") << false;
    QTest::newRow("resizeSelection") << true;
}

void TestMvSelectionView::zeroExtents()
{
    QFETCH(bool, withLimits);
    const auto resize = [withLimits](MvSelectionView *selection, const QSizeF &size) {
        // setSize() returns nothing, so the comma expression makes it count as accepted. The cases
        // below can then treat both routes alike.
        return withLimits ? selection->resizeSelection(size) : (selection->setSize(size), true);
    };

    // A lone horizontal line has a frame of height 0: the height factor counts as 1.
    {
        SelectionFixture f;
        auto *line = qobject_cast<MvLineModel *>(
            f.add(QStringLiteral("line"), QRectF(100, 100, 200, 0), 0, MvModuleItem::TypeLine));
        f.selection->selectModel(line);
        QCOMPARE(f.selection->size().height(), 0.0);
        QVERIFY(resize(f.selection, QSizeF(400, 50)));
        // The frame grows from height 0 to 50 below y 100. A factor 50 / 0 does not exist, so the
        // line is not stretched in height but keeps to the middle of the frame, at 125.
        VERIFY_NEAR(line->startPoint(), QPointF(100, 125));
        VERIFY_NEAR(line->endPoint(), QPointF(500, 125));
    }
    // An item of width 0 keeps its width.
    {
        SelectionFixture f;
        MvItemModel *thin = f.add(QStringLiteral("thin"), QRectF(100, 100, 0, 100));
        f.selection->selectModel(thin);
        QVERIFY(resize(f.selection, QSizeF(50, 200)));
        // The same rule in the other direction: the width stays 0, the item sits in the middle of
        // the 50 wide frame at 125, and its height doubles.
        VERIFY_NEAR(geometry(thin), QRectF(125, 100, 0, 200));
    }
    // A turned item of height 0 has no finite fitted size: the limited resize refuses, the
    // unlimited one leaves that item alone; no model ever sees NaN.
    {
        SelectionFixture f;
        MvItemModel *flat = f.add(QStringLiteral("flat"), QRectF(100, 100, 100, 0), 30);
        MvItemModel *upright = f.add(QStringLiteral("upright"), QRectF(400, 100, 100, 100));
        f.selection->selectModels({flat, upright});
        const QSizeF size = f.selection->size();
        const bool accepted = resize(f.selection, size * 2);
        // The two routes part here: the limited resize answers false, while the other counts as
        // done.
        QCOMPARE(accepted, !withLimits);
        QVERIFY(isFinite(flat));
        QVERIFY(isFinite(upright));
        VERIFY_NEAR(geometry(flat), QRectF(100, 100, 100, 0));
        // After the refusal the upright item keeps its 100 as well. Without limits it doubles,
        // although its neighbour was left out.
        QCOMPARE(upright->width(), withLimits ? 100.0 : 200.0);
    }
}

// ---- rotating ---------------------------------------------------------------------------------

void TestMvSelectionView::rotate_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<QPointF>>("positions");

    // One item turns in place; two turn about the frame's centre (250, 150): their centres
    // (150, 150) and (350, 150) move 100 along circles by 30 degrees.
    QTest::newRow("one item") << QStringList{"a"} << QList<QPointF>{{100, 100}};
    // The centre of a goes to (250 - 86.603, 150 - 50) and that of b to (250 + 86.603, 150 + 50).
    // Half the item size, 50, is taken off to get the top left corners, (113.397, 50) and
    // (286.603, 150).
    QTest::newRow("two items") << QStringList{"a", "b"}
                               << QList<QPointF>{{250 - 100 * std::cos(M_PI / 6) - 50, 100 - 50},
                                                 {250 + 100 * std::cos(M_PI / 6) - 50, 200 - 50}};
}

void TestMvSelectionView::rotate()
{
    QFETCH(QStringList, names);
    QFETCH(QList<QPointF>, positions);
    SelectionFixture f;
    addTrackingPage(f);
    f.selection->selectModels(f.items(names));

    f.selection->setRotation(30);

    for (qsizetype i = 0; i < names.size(); ++i) {
        MvItemModel *item = f.item(names.at(i));
        QVERIFY(near(item->rotation(), 30));
        VERIFY_NEAR(item->position(), positions.at(i));
        // Turning must leave the sizes alone, also for two items that travel round the centre.
        VERIFY_NEAR(item->size(), QSizeF(100, 100));
    }
    // The group on the same page is not selected and must not turn.
    QCOMPARE(f.item("g1")->rotation(), 0.0);
}

void TestMvSelectionView::layoutEditsNothing()
{
    // Laying out turns the frame to the items' rotation and resizes it around them, under a
    // raised update depth: the items keep their rotation, place and size, now and later.
    SelectionFixture f;
    MvItemModel *a = f.add(QStringLiteral("a"), QRectF(100, 100, 100, 100), 30);
    MvItemModel *b = f.add(QStringLiteral("b"), QRectF(300, 100, 100, 100), 30);
    f.selection->selectModels({a, b});
    QCOMPARE(f.selection->rotation(), 30.0);
    // Changing the page view's width makes the selection lay itself out again later. The event
    // loop is run so that this second layout is covered as well as the one made by selecting.
    f.pageView->setWidth(1000);  // a deferred relayout
    turnEventLoop();

    for (MvItemModel *item : {a, b})
        QCOMPARE(item->rotation(), 30.0);
    VERIFY_NEAR(geometry(a), QRectF(100, 100, 100, 100));
    VERIFY_NEAR(geometry(b), QRectF(300, 100, 100, 100));

    // A rotation of the frame after that turns both by the difference only.
    f.selection->setRotation(40);
    // The frame already stood at 30, so both items turn by 10 and end at 40. If the frame's angle
    // were added in full, they would end at 70.
    QVERIFY(near(a->rotation(), 40));
    QVERIFY(near(b->rotation(), 40));
}

#include "MvTestFamily.h"
MV_TEST_MAIN(TestMvSelectionView)
#include "tst_mvselectionview.moc"
