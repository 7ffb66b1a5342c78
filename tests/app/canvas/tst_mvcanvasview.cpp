/*
 * Checks the canvas view from outside: tests drive it through its public calls and signals, then
 * read back its pages, staged views, undo stack and the hook calls a recording coordinator wrote
 * down. Tests share no state, as each builds its own fixture or bare canvas, and many take their
 * cases from a _data table. The canvas deletes views and models through deferred deletes, so a
 * test flushes these before it checks that an object is gone. Most tests look at objects alone;
 * the last two show a window and check its pixels or send it clicks.
 */
#include "CanvasFixture.h"

#include "MvCanvasTouchHandler.h"
#include "MvDrawingToolView.h"
#include "MvPaintedDrawingToolView.h"
#include "MvCalligraphyModel.h"
#include "MvLineModel.h"
#include "MvPathShape.h"
#include "MvPolylineModel.h"
#include "MvRectModel.h"
#include "MvSelectionView.h"
#include "MvVectorImageModel.h"
#include "XCommand.h"
#include "XTransaction.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <cmath>

// A statically linked QML plugin is registered only if something refers to it. Without these two
// lines the QML imports of the modules could fail at run time although everything links.
Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)
Q_IMPORT_QML_PLUGIN(Mirvale_ViewsPlugin)

namespace {

// A handler that writes down the calls that concern these tests.
class LoggingHandler : public MvCanvasTouchHandler
{
public:
    // The handler keeps the mode it was created for, as the log must tell which handler was
    // finished, not which mode the canvas has by then. The log belongs to the caller.
    LoggingHandler(MvCanvasView *canvas, int mode, QStringList *log)
        : MvCanvasTouchHandler(canvas), m_mode(mode), m_log(log)
    {
    }
    bool finish(bool commit) override
    {
        // The bool is written as a number, so a handler made for mode 0 and finished with commit
        // true logs "finish 0 1".
        m_log->append(QStringLiteral("finish %1 %2").arg(m_mode).arg(commit));
        return true;
    }

private:
    int m_mode;
    QStringList *m_log;
};

// Turns recorded items into names that a test can compare as one list, order included. A destroyed
// item keeps its place as "<gone>", so a comparison fails with a readable text instead of a null
// dereference.
QStringList itemNames(const QList<QPointer<MvItemModel>> &items)
{
    QStringList names;
    for (const QPointer<MvItemModel> &item : items)
        names << (item ? item->objectName() : QStringLiteral("<gone>"));
    return names;
}

// Walks the item tree with an explicit stack. A page view is counted but not entered, so its own
// children cost nothing; all other items are opened until nothing is pending. The order of the
// walk has no effect on the count.
int pageViewCount(MvCanvasView *canvas)
{
    // Every page view under the canvas, however deep its layers put them.
    int count = 0;
    QList<QQuickItem *> pending = canvas->childItems();
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeLast();
        if (qobject_cast<MvPageView *>(item))
            ++count;
        else
            pending << item->childItems();
    }
    return count;
}

// The canvas registry whose plain item views are red boxes that count the presses they take.
QByteArray pressCountingRegistry()
{
    // Works on a copy, so the shared registry text stays as it is. The search text has to match
    // the registry exactly: if it is not found, replace() changes nothing and the red boxes and
    // the presses property are missing. The new text leaves the Rectangle's brace open, because
    // the rest of the original component body and its closing brace follow it.
    return QByteArray(kCanvasRegistry)
        .replace("component PlainView: Item {",
                 "component PlainView: Rectangle {\n"
                 "        color: \"#e01010\"\n"
                 "        property int presses: 0\n"
                 "        MouseArea { anchors.fill: parent; onPressed: ++parent.presses }");
}

// The boxes are #e01010, that is 224, 16, 16, which passes the limits of 200, 80 and 80 with room
// for small rendering differences. A white pixel fails on green and blue.
bool isRed(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) < 80 && qBlue(pixel) < 80;
}

// Stationery whose activity the test sets.
class DrawnTool : public MvDrawingToolView
{
public:
    bool isActive() const override { return active; }
    bool isDrawing() const override { return false; }
    bool active = false;
};

// The same switchable tool on the painted base class. Together with DrawnTool it shows that the
// canvas finds the active tool through the MvDrawingTool interface, whichever of the two bases an
// item comes from.
class PaintedTool : public MvPaintedDrawingToolView
{
public:
    bool isActive() const override { return active; }
    bool isDrawing() const override { return false; }
    // Nothing is drawn, as the test only asks the tool whether it is active.
    void paint(QPainter *) override {}
    bool active = false;
};

// processEvents() alone does not deliver deferred deletes, so these are sent explicitly, for all
// objects. The second call then runs the events that the deletions left in the queue. A check that
// a QPointer has become null needs this call first, or it may see an object that is only waiting
// to be deleted.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

// Qt Test runs the private slots as tests, in the order declared here. A slot whose name ends in
// _data is not a test itself: it runs before its namesake and fills the table, and the namesake
// then runs once per row. A new test has to be declared here as a slot, or it is not run.
class TestMvCanvasView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void coordinatorWrites_data();
    void coordinatorWrites();
    void modeWrites_data();
    void modeWrites();
    void modeChangeDropsWhatTheOldHandlerStaged();
    void scalesReachEveryPage();
    void viewSelectionWiring();
    void singleSelectionIsNotTransient();
    void selectionFollowsTheShownPage();
    void activeDrawingTool();
    void stagedViewsCommitAsOneEdit_data();
    void stagedViewsCommitAsOneEdit();
    void noPageStagesAndRecordsNothing();
    void discardDeletesStagedViewsAndModels();
    void pathViewFactory_data();
    void pathViewFactory();
    void drawingDefaults_data();
    void drawingDefaults();
    void viewportMaps_data();
    void viewportMaps();
    void stagingLayerCoincidesWithPage_data();
    void stagingLayerCoincidesWithPage();
    void emptySceneGetsOnePage();
    void emptyViewportTakesTheScreen();
    void pageIndexWrites_data();
    void pageIndexWrites();
    void pageIndexInsideAnEditIsUndone();
    void refreshKeepsOneViewPerPage();
    void farPagesHaveNoViewsUntilShown();
    void heldPageKeepsItsView();
    void registryWithoutPageViewIsRefused();
    void sceneDestroyedLeavesNoPage();
    void itemsBoundingRect_data();
    void itemsBoundingRect();
    void shownPageFollowsEdits_data();
    void shownPageFollowsEdits();
    void pageItemsTakeInput();
};

// ---- coordinator ----

void TestMvCanvasView::coordinatorWrites_data()
{
    // The writes are carried out in order on one canvas; the signal count covers the whole
    // sequence.
    QTest::addColumn<QStringList>("writes");
    QTest::addColumn<QString>("effective");
    QTest::addColumn<int>("signalCount");

    QTest::newRow("null while default") << QStringList{"null"} << "default" << 0;
    QTest::newRow("reset while default") << QStringList{"reset"} << "default" << 0;
    QTest::newRow("other") << QStringList{"other"} << "other" << 1;
    QTest::newRow("other twice") << QStringList{"other", "other"} << "other" << 1;
    // Two real changes: default to other, then back to default, so two signals. In the row above,
    // the second write sets what is already there and adds none.
    QTest::newRow("null after other") << QStringList{"other", "null"} << "default" << 2;
    QTest::newRow("reset after other") << QStringList{"other", "reset"} << "default" << 2;
    // Destroying the coordinator in use counts as a change too: the canvas falls back to its
    // default and signals, so no dangling pointer stays behind.
    QTest::newRow("other destroyed") << QStringList{"other", "destroy"} << "default" << 2;
}

// Null, the property's reset and the destruction of the coordinator all have to lead back to the
// same default object. That object is remembered before the first write and compared by address at
// the end.
void TestMvCanvasView::coordinatorWrites()
{
    QFETCH(QStringList, writes);
    QFETCH(QString, effective);
    QFETCH(int, signalCount);

    // With false the canvas starts on its own default coordinator. The first two rows depend on
    // it, since they expect null and reset to change nothing.
    CanvasFixture f(1, false);
    MvSceneCoordinator *defaultCoordinator = f.canvas->coordinator();
    QVERIFY(defaultCoordinator);
    auto other = std::make_unique<RecordingCoordinator>();
    QSignalSpy spy(f.canvas, &MvCanvasView::coordinatorChanged);

    for (const QString &write : writes) {
        if (write == QLatin1String("null"))
            f.canvas->setCoordinator(nullptr);
        else if (write == QLatin1String("reset"))
            QVERIFY(f.canvas->property("coordinator").isValid()
                    && f.canvas->metaObject()
                           ->property(f.canvas->metaObject()->indexOfProperty("coordinator"))
                           .reset(f.canvas));
        else if (write == QLatin1String("other"))
            f.canvas->setCoordinator(other.get());
        else if (write == QLatin1String("destroy"))
            other.reset();
    }

    // After "destroy" other.get() is null, but that row expects the default, so the null is not
    // what gets compared.
    QCOMPARE(f.canvas->coordinator(),
             effective == QLatin1String("default") ? defaultCoordinator : other.get());
    QCOMPARE(spy.count(), signalCount);
}

// ---- modes and handlers ----

void TestMvCanvasView::modeWrites_data()
{
    // newHandler tells whether the write replaces the handler and signals; navigates tells whether
    // the handler in use afterwards is the canvas's navigate handler.
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("newHandler");
    QTest::addColumn<bool>("navigates");

    QTest::newRow("same mode") << int(MvCanvasView::ModeSelect) << false << false;
    QTest::newRow("rect") << int(MvCanvasView::ModeRect) << true << false;
    QTest::newRow("polyline") << int(MvCanvasView::ModePolyline) << true << false;
    QTest::newRow("revealer") << int(MvCanvasView::ModeRevealer) << true << false;
    // A mode without an entry is still stored and signalled as it was given, so mode() returns -1
    // here. Only the handler falls back, to the navigate handler.
    QTest::newRow("below the table") << -1 << true << true;
    QTest::newRow("above the table") << 12 << true << true;
}

void TestMvCanvasView::modeWrites()
{
    QFETCH(int, mode);
    QFETCH(bool, newHandler);
    QFETCH(bool, navigates);

    CanvasFixture f;
    QCOMPARE(f.canvas->mode(), int(MvCanvasView::ModeSelect));
    // Holding the shared pointer keeps the old handler alive during the test. Its address can't be
    // reused by a new handler, so a different pointer later means a real replacement and an equal
    // one means none.
    const std::shared_ptr<MvTouchHandler> before = f.canvas->currentHandler();
    QVERIFY(before);
    QSignalSpy spy(f.canvas, &MvCanvasView::modeChanged);

    f.canvas->setMode(mode);

    QCOMPARE(f.canvas->mode(), mode);
    QCOMPARE(spy.count(), newHandler ? 1 : 0);
    QCOMPARE(f.canvas->currentHandler() != before, newHandler);
    QCOMPARE(f.canvas->currentHandler() == f.canvas->navigateHandler(), navigates);
}

// Follows one staged rect through a mode change. The logging handler commits nothing when it is
// finished, so whatever happens to the staged view afterwards is the canvas's own doing.
void TestMvCanvasView::modeChangeDropsWhatTheOldHandlerStaged()
{
    CanvasFixture f;
    QStringList log;
    f.canvas->setTouchHandlerFactory([&log](MvCanvasView *canvas, int mode) {
        return std::make_shared<LoggingHandler>(canvas, mode, &log);
    });
    f.canvas->setMode(MvCanvasView::ModeRect);
    QPointer<QQuickItem> staged = f.canvas->stageItemView(MvModuleItem::TypeRect);
    QVERIFY(staged);
    QPointer<MvItemModel> model = f.canvas->stagedModel(staged);
    QVERIFY(model);
    // Drops what the switch to the rect mode may have logged, so that the next check sees the
    // calls of the second switch only.
    log.clear();

    // The old handler is finished with commit true before the new one takes over.
    f.canvas->setMode(MvCanvasView::ModeOval);
    // Compares the whole log: one call, on the handler made for the rect mode (0), with commit
    // true (1). The oval handler has just been made and must not have been finished.
    QCOMPARE(log, QStringList{QStringLiteral("finish 0 1")});

    // What it left staged is not a ghost on the canvas.
    QVERIFY(!f.canvas->stagedModel(staged));
    // The staged model can't be looked up any more right after the mode change, but the view and
    // the model themselves go by deferred delete, hence the flush between the checks.
    flushDeletes();
    QVERIFY(!staged);
    QVERIFY(!model);
    // Neither the page nor the undo stack may show a trace: a view that was left staged is
    // dropped, not committed, even though the handler was finished with commit true.
    QCOMPARE(f.page()->items()->count(), 0);
    QCOMPARE(f.stack.count(), 0);
}

// The pages exist before the limits are set, so the canvas has to pass new limits on to all of
// them, not only to the shown page 0.
void TestMvCanvasView::scalesReachEveryPage()
{
    CanvasFixture f(3);
    f.canvas->setMinScale(0.5);
    f.canvas->setMaxScale(4.0);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(f.page(i)->minScale(), 0.5);
        QCOMPARE(f.page(i)->maxScale(), 4.0);
    }
}

// ---- selection ----

void TestMvCanvasView::viewSelectionWiring()
{
    // The selection's signals are emitted by hand here, without models being selected. This tests
    // only what the canvas does on them: set the view's state and, if the view has a model, its
    // transient flag.
    CanvasFixture f;
    MvItemModel *item = f.addItem(f.page(), MvModuleItem::TypeRect, QRectF(10, 10, 50, 50));
    f.canvas->refreshPage(f.page());
    QQuickItem *view = f.canvas->findItemView(item);
    QVERIFY(view);
    QQuickItem bare; // a view without a model

    MvSelectionView selection;
    f.canvas->setSelection(&selection);
    QCOMPARE(f.canvas->selection(), &selection);
    QCOMPARE(selection.z(), 1.0);

    emit selection.viewSelected(view);
    QCOMPARE(view->state(), QStringLiteral("active"));
    QVERIFY(item->isContentTransient());
    // A view without a model takes the state all the same; the canvas has to skip the model part
    // instead of using a null model.
    emit selection.viewSelected(&bare);
    QCOMPARE(bare.state(), QStringLiteral("active"));

    emit selection.viewDeselected(view);
    QCOMPARE(view->state(), QString());
    QVERIFY(!item->isContentTransient());
    emit selection.viewDeselected(&bare);
    QCOMPARE(bare.state(), QString());

    // A replaced selection is let go: no page view, no more wiring.
    MvSelectionView second;
    f.canvas->setSelection(&second);
    // The old selection still exists and can emit. The state stays empty only if the canvas
    // disconnected from it when the second one was set.
    emit selection.viewSelected(view);
    QCOMPARE(view->state(), QString());
}

// Unlike the wiring test, this one selects real models, so the number of selected items matters:
// with two, both are transient; with one, the item stays active but is not transient. The step
// from two to one therefore has to change the item that remains, not only the one that leaves.
void TestMvCanvasView::singleSelectionIsNotTransient()
{
    CanvasFixture f;
    MvItemModel *a = f.addItem(f.page(), MvModuleItem::TypeRect, QRectF(10, 10, 50, 50));
    MvItemModel *b = f.addItem(f.page(), MvModuleItem::TypeRect, QRectF(100, 10, 50, 50));
    f.canvas->refreshPage(f.page());
    MvSelectionView selection;
    selection.setParentItem(f.canvas);
    f.canvas->setSelection(&selection);
    QSignalSpy changed(f.canvas, &MvCanvasView::selectionChanged);
    QSignalSpy has(f.canvas, &MvCanvasView::hasSelectionChanged);
    QVERIFY(!f.canvas->hasSelection());

    selection.selectModels({a, b}, false);
    QVERIFY(f.canvas->hasSelection());
    // Two models selected in one call flip hasSelection once. For selectionChanged only a lower
    // bound is checked, so the number of its signals is left open.
    QCOMPARE(has.count(), 1);
    QVERIFY(changed.count() >= 1);
    QVERIFY(a->isContentTransient());
    QVERIFY(b->isContentTransient());
    QCOMPARE(f.canvas->findItemView(a)->state(), QStringLiteral("active"));

    // Down to one: the remaining item is edited in place, not as a transient copy.
    selection.deselectModels({b});
    QVERIFY(!b->isContentTransient());
    QVERIFY(!a->isContentTransient());
    QCOMPARE(f.canvas->findItemView(a)->state(), QStringLiteral("active"));
    QCOMPARE(f.canvas->findItemView(b)->state(), QString());
    QVERIFY(f.canvas->hasSelection());

    selection.deselectAll();
    QVERIFY(!f.canvas->hasSelection());
    // One signal for false to true and one for true to false. Going from two items to one adds
    // none, as there was a selection before and after.
    QCOMPARE(has.count(), 2);
}

void TestMvCanvasView::selectionFollowsTheShownPage()
{
    CanvasFixture f(2);
    MvSelectionView selection;
    f.canvas->setSelection(&selection);
    QCOMPARE(selection.pageView(), f.canvas->pageView());

    f.canvas->setPageIndex(1);
    QCOMPARE(selection.pageView(), f.canvas->pageViewAt(1));
    f.canvas->setPageIndex(7);
    // The scene has two pages, so index 7 shows none, and the selection must not keep the view of
    // the page that was left.
    QVERIFY(!selection.pageView());

    // A selection that is replaced lets go of the page view.
    f.canvas->setPageIndex(0);
    MvSelectionView second;
    f.canvas->setSelection(&second);
    // Page 0 was shown again before the replacement, so the old selection had a page view to give
    // up. With index 7 still set, it would have been null already and the check would prove
    // nothing.
    QVERIFY(!selection.pageView());
    QCOMPARE(second.pageView(), f.canvas->pageView());
}

// ---- stationery ----

void TestMvCanvasView::activeDrawingTool()
{
    // A bare canvas is enough, as the list of tools needs neither a scene nor a page.
    MvCanvasView canvas;
    auto *ruler = new PaintedTool;
    auto *compass = new DrawnTool;
    QQuickItem plain;
    QSignalSpy spy(&canvas, &MvCanvasView::toolsChanged);

    canvas.setTools({&plain, compass, ruler});
    canvas.setTools({&plain, compass, ruler});
    // The second call passes an equal list, which is no change and gives no signal.
    QCOMPARE(spy.count(), 1);
    QVERIFY(!canvas.activeDrawingTool());

    ruler->active = true;
    // The canvas returns the tool as an MvDrawingTool, so the expected pointer is converted to
    // that base class before the two are compared.
    QCOMPARE(canvas.activeDrawingTool(), static_cast<MvDrawingTool *>(ruler));
    compass->active = true; // the first active one in list order wins
    QCOMPARE(canvas.activeDrawingTool(), static_cast<MvDrawingTool *>(compass));

    // A destroyed tool is skipped and no longer listed.
    delete compass;
    QCOMPARE(canvas.activeDrawingTool(), static_cast<MvDrawingTool *>(ruler));
    QCOMPARE(canvas.tools(), (QList<QQuickItem *>{&plain, ruler}));
    canvas.setTools({&plain, ruler});
    // The destroyed compass had already left the list, so this write equals what the canvas holds.
    // The count of 1 also shows that the destruction itself gave no signal.
    QCOMPARE(spy.count(), 1);
    delete ruler;
}

// ---- staging and commit ----

void TestMvCanvasView::stagedViewsCommitAsOneEdit_data()
{
    // One group name for each of the two staged items, in staging order; an empty name means no
    // group.
    QTest::addColumn<QStringList>("groups");

    QTest::newRow("ungrouped") << QStringList{QString(), QString()};
    QTest::newRow("one group") << QStringList{QStringLiteral("g1"), QStringLiteral("g1")};
    QTest::newRow("one grouped, one not") << QStringList{QStringLiteral("g1"), QString()};
}

// Takes two views through their whole life: staged, drawn, committed, undone and redone. The
// commit has to be one step on the undo stack, including the grouping, and the coordinator has to
// hear of each direction.
void TestMvCanvasView::stagedViewsCommitAsOneEdit()
{
    QFETCH(QStringList, groups);

    CanvasFixture f;
    MvPageModel *page = f.page();
    QList<QQuickItem *> views;
    QList<QPointer<MvItemModel>> models;
    for (int i = 0; i < 2; ++i) {
        QQuickItem *view = f.canvas->stageItemView(i ? MvModuleItem::TypeOval : MvModuleItem::TypeRect);
        QVERIFY(view);
        // Until the commit the view sits in the staging layer and its model is not among the
        // page's items.
        QCOMPARE(view->parentItem(), f.canvas->pageStagingLayer());
        MvItemModel *model = f.canvas->stagedModel(view);
        QVERIFY(model);
        model->setObjectName(QStringLiteral("m%1").arg(i));
        model->setGroupName(groups[i]);
        // Handlers draw on the view; the commit reads the geometry back from it.
        view->setPosition(QPointF(100 + 300 * i, 200));
        view->setSize(QSizeF(40, 30));
        views << view;
        models << model;
    }
    // Each staged model takes the page's next z at staging time.
    QCOMPARE(models[0]->z(), 0.0);
    // An item in the staging layer without a staged model. It goes between the two real views, so
    // the commit has to drop it and still carry on with the view after it.
    QPointer<QQuickItem> orphan = new QQuickItem(f.canvas->pageStagingLayer());
    views.insert(1, orphan);

    f.canvas->commitStagedViews(views);

    // One step, however many views were passed and whether or not they are grouped, so that a
    // single undo takes back the whole insertion.
    QCOMPARE(f.stack.count(), 1);
    QCOMPARE(f.stack.undoTitle(), QStringLiteral("Insert items"));
    QCOMPARE(page->items()->count(), 2);
    QCOMPARE(models[0]->position(), QPointF(100, 200));
    QCOMPARE(models[1]->size(), QSizeF(40, 30));
    // The orphan was put at index 1, so the real views are at 0 and 2 and belong to models 0 and
    // 1.
    for (int i : {0, 2}) {
        // The commit moves the staged view itself into the content layer and doesn't make a new
        // one. The view keeps its model, while the canvas no longer counts it as staged.
        QCOMPARE(views[i]->parentItem(), f.canvas->pageContentLayer());
        QCOMPARE(MvItemModel::modelOfView(views[i]), models[i ? 1 : 0].data());
        QVERIFY(!f.canvas->stagedModel(views[i]));
    }
    flushDeletes();
    QVERIFY(!orphan);

    // The expected groups are built from the row: two times "g1" gives one entry with m0 and m1,
    // "g1" and an empty name gives one entry with m0, and two empty names give an empty map, for
    // which no group hook is expected.
    MvSceneCoordinator::GroupMap expectedGroups;
    if (!groups[0].isEmpty())
        expectedGroups[QStringLiteral("g1")].first << models[0];
    if (!groups[1].isEmpty())
        expectedGroups[QStringLiteral("g1")].first << models[1];
    const QStringList done = expectedGroups.isEmpty()
                                 ? QStringList{QStringLiteral("notifyInsertItems")}
                                 : QStringList{QStringLiteral("notifyInsertItems"),
                                               QStringLiteral("notifyGroupItems")};

    // The list is compared as a whole, so a missing, additional or repeated hook fails, and so
    // does a group notice that comes before the insert notice.
    QCOMPARE(f.coordinator.hooks(), done);
    QCOMPARE(itemNames(f.coordinator.calls().first().items), (QStringList{"m0", "m1"}));
    if (!expectedGroups.isEmpty())
        QCOMPARE(f.coordinator.calls().last().groups, expectedGroups);

    f.coordinator.clear();
    f.stack.undo();
    QCOMPARE(page->items()->count(), 0);
    // Undo reports the deletion only; there is no separate notice for the groups.
    QCOMPARE(f.coordinator.hooks(), QStringList{QStringLiteral("notifyDeleteItems")});
    // The names are read after the undo. They are still m0 and m1, not "<gone>", because the
    // models have to live on for the redo to bring them back.
    QCOMPARE(itemNames(f.coordinator.calls().first().items), (QStringList{"m0", "m1"}));
    QCOMPARE(f.coordinator.calls().first().page.data(), page);

    f.coordinator.clear();
    f.stack.redo();
    QCOMPARE(page->items()->count(), 2);
    // Redo has to report the same hooks in the same order as the first commit, or a coordinator
    // would lose track of the groups.
    QCOMPARE(f.coordinator.hooks(), done);
    QCOMPARE(itemNames(f.coordinator.calls().first().items), (QStringList{"m0", "m1"}));
    // The page view shows the items again after the redo.
    QVERIFY(f.canvas->findItemView(models[0]));
    QVERIFY(f.canvas->findItemView(models[1]));
}

void TestMvCanvasView::noPageStagesAndRecordsNothing()
{
    CanvasFixture f(0);
    QVERIFY(!f.canvas->pageModel());
    // Gives the canvas its registry although no scene is bound, so that staging is refused for the
    // lack of a page and not for the lack of a module.
    f.canvas->setModule(f.module.get());

    QVERIFY(!f.canvas->stageItemView(MvModuleItem::TypeRect));
    QCOMPARE(f.canvas->pageStagingLayer()->childItems().size(), 0);

    QPointer<QQuickItem> stray = new QQuickItem(f.canvas->pageStagingLayer());
    // Without a page there is nowhere to commit to. The views passed in are deleted all the same,
    // so they don't stay visible in the staging layer, and neither an edit nor a hook call
    // results.
    f.canvas->commitStagedViews({stray});
    flushDeletes();
    QVERIFY(!stray);
    QCOMPARE(f.stack.count(), 0);
    QVERIFY(f.coordinator.calls().isEmpty());
}

// Commits one of two staged views and then discards. The commit takes only the views it is given,
// and the discard only what is still staged, so the committed one has to survive with its item on
// the page.
void TestMvCanvasView::discardDeletesStagedViewsAndModels()
{
    CanvasFixture f;
    QPointer<QQuickItem> kept = f.canvas->stageItemView(MvModuleItem::TypeRect);
    QPointer<QQuickItem> dropped = f.canvas->stageItemView(MvModuleItem::TypeRect);
    QPointer<MvItemModel> droppedModel = f.canvas->stagedModel(dropped);
    f.canvas->commitStagedViews({kept});

    f.canvas->discardStagedViews();
    flushDeletes();

    QVERIFY(kept);
    QVERIFY(!dropped);
    QVERIFY(!droppedModel);
    QCOMPARE(f.page()->items()->count(), 1);
    QCOMPARE(f.canvas->pageStagingLayer()->childItems().size(), 0);
}

void TestMvCanvasView::pathViewFactory_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("made");

    QTest::newRow("polyline") << int(MvModuleItem::TypePolyline) << true;
    QTest::newRow("table, no path shape") << int(MvModuleItem::TypeTable) << false;
}

void TestMvCanvasView::pathViewFactory()
{
    QFETCH(int, type);
    QFETCH(bool, made);

    CanvasFixture f;
    // The canvas hands out a function, and the view is staged when that function is called. An
    // unsuitable type shows up as a null result of the call, not of pathViewFactory() itself.
    const auto factory = f.canvas->pathViewFactory(MvModuleItem::Type(type));
    MvPathShape *shape = factory();

    QCOMPARE(shape != nullptr, made);
    if (made) {
        auto *polyline = qobject_cast<MvPolylineModel *>(f.canvas->stagedModel(shape));
        QVERIFY(polyline);
        // Shapes made this way are drawn by hand, so their polyline starts out as freehand.
        QVERIFY(polyline->isFreehand());
    } else {
        // A type whose view is no path shape must leave nothing staged. The flush lets a view go
        // that was already made and then given up with a deferred delete.
        flushDeletes();
        QCOMPARE(f.canvas->pageStagingLayer()->childItems().size(), 0);
    }
}

void TestMvCanvasView::drawingDefaults_data()
{
    // The kind picks the model class, and explicitKeys names the properties the caller has set
    // itself, which the defaults must not overwrite.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("explicitKeys");
    // The properties that must take the canvas's value; every other one checked keeps the
    // model's own.
    QTest::addColumn<QStringList>("taken");

    const QStringList solid{"lineColor", "lineWidth", "lineCap", "lineJoin", "dashPattern",
                            "fillColor"};
    QTest::newRow("rect") << "rect" << QStringList() << solid;
    QTest::newRow("rect, colours explicit")
        << "rect" << QStringList{"lineColor", "fillColor"}
        << QStringList{"lineWidth", "lineCap", "lineJoin", "dashPattern"};
    QTest::newRow("line") << "line" << QStringList()
                          << QStringList{"lineColor", "lineWidth", "lineCap", "lineJoin",
                                         "dashPattern", "startTip", "endTip"};
    QTest::newRow("polyline, start tip explicit")
        << "polyline" << QStringList{"startTip"}
        << QStringList{"lineColor", "lineWidth", "lineCap", "lineJoin", "dashPattern", "endTip"};
    // Calligraphy takes the colour only. Where the model also has one of the other checked
    // properties, such as a width, it has to keep its own value.
    QTest::newRow("calligraphy") << "calligraphy" << QStringList() << QStringList{"lineColor"};
    QTest::newRow("vector image") << "vector" << QStringList()
                                  << QStringList{"fillColor", "lineColor", "lineWidth"};
    QTest::newRow("vector image, width explicit")
        << "vector" << QStringList{"lineWidth"} << QStringList{"fillColor", "lineColor"};
}

// Takes the values of a model before and after the defaults are applied. This checks both
// directions: the listed properties have the canvas's value, and the others are unchanged, not
// merely different from the canvas.
void TestMvCanvasView::drawingDefaults()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, explicitKeys);
    QFETCH(QStringList, taken);

    MvCanvasView canvas;
    // A taken value can be told from a kept one only where the canvas and the model differ, so a
    // new value here should not be one the models start with.
    canvas.setLineColor(QColor(0x12, 0x34, 0x56));
    canvas.setLineWidth(7);
    canvas.setLineCap(MvShapeModel::LineCapSquare);
    canvas.setLineJoin(MvShapeModel::LineJoinBevel);
    canvas.setLineStartTip(MvStrokeShapeModel::LineTipArrow);
    canvas.setLineEndTip(MvStrokeShapeModel::LineTipCircle);
    canvas.setLineDashPattern({2, 1});
    canvas.setFillColor(QColor(0x65, 0x43, 0x21));
    // The keys are the model's property names, which the loops below look up. Enum values are
    // stored as int, so the later comparison has to convert the model's enum to int.
    const QVariantMap canvasValues{
        {"lineColor", canvas.lineColor()},
        {"lineWidth", canvas.lineWidth()},
        {"lineCap", int(canvas.lineCap())},
        {"lineJoin", int(canvas.lineJoin())},
        {"dashPattern", QVariant::fromValue(canvas.lineDashPattern())},
        {"startTip", int(canvas.lineStartTip())},
        {"endTip", int(canvas.lineEndTip())},
        {"fillColor", canvas.fillColor()},
    };

    std::unique_ptr<MvItemModel> model;
    if (kind == QLatin1String("rect"))
        model = std::make_unique<MvRectModel>();
    else if (kind == QLatin1String("line"))
        model = std::make_unique<MvLineModel>();
    else if (kind == QLatin1String("polyline"))
        model = std::make_unique<MvPolylineModel>();
    else if (kind == QLatin1String("calligraphy"))
        model = std::make_unique<MvCalligraphyModel>();
    else
        model = std::make_unique<MvVectorImageModel>();

    // Taken before the call, as the reference for the properties that must stay. A property the
    // model lacks gives an invalid variant here and is skipped in the check.
    QVariantMap before;
    for (auto it = canvasValues.cbegin(); it != canvasValues.cend(); ++it)
        before[it.key()] = model->property(qPrintable(it.key()));

    canvas.applyDrawingDefaults(model.get(), explicitKeys);

    for (auto it = canvasValues.cbegin(); it != canvasValues.cend(); ++it) {
        const QVariant now = model->property(qPrintable(it.key()));
        if (!now.isValid())
            continue; // the model has no such property
        const QVariant expected = taken.contains(it.key()) ? it.value() : before[it.key()];
        QVariant comparable = now;
        // An expected value from the canvas may have another type than the property, as with int
        // and enum, and is made comparable by converting the model's value. One from the earlier
        // reading already has the property's type.
        if (expected.metaType() != now.metaType())
            QVERIFY(comparable.convert(expected.metaType()));
        QVERIFY2(comparable == expected,
                 qPrintable(it.key() + QStringLiteral(": ") + now.toString()));
    }
}

// ---- viewport maps and staging fit ----

void TestMvCanvasView::viewportMaps_data()
{
    QTest::addColumn<QSizeF>("canvasSize");
    QTest::addColumn<QSizeF>("viewport");
    QTest::addColumn<QPointF>("viewportPoint");
    QTest::addColumn<QPointF>("canvasPoint");

    // The viewport is scaled evenly to fit the canvas and centred in it. Here the scale is 960 /
    // 1920 = 0.5 and no margin is left, so (100, 200) becomes (50, 100).
    QTest::newRow("half size") << QSizeF(960, 540) << QSizeF(1920, 1080) << QPointF(100, 200)
                               << QPointF(50, 100);
    // The height decides: 270 / 1080 = 0.25. The viewport is then 480 wide in a canvas of 1000,
    // which leaves (1000 - 480) / 2 = 260 on each side.
    QTest::newRow("wider canvas") << QSizeF(1000, 270) << QSizeF(1920, 1080) << QPointF(0, 0)
                                  << QPointF(260, 0);
    // The width decides: 480 / 1920 = 0.25. The viewport is then 270 high, the margin above is
    // (1000 - 270) / 2 = 365, and the lower right corner lands at 365 + 270 = 635.
    QTest::newRow("taller canvas") << QSizeF(480, 1000) << QSizeF(1920, 1080)
                                   << QPointF(1920, 1080) << QPointF(480, 635);
    // With an empty canvas or viewport there is no usable scale. The maps then give zero points
    // and empty rects.
    QTest::newRow("empty canvas") << QSizeF(0, 0) << QSizeF(1920, 1080) << QPointF(10, 10)
                                  << QPointF(0, 0);
    QTest::newRow("empty viewport") << QSizeF(960, 540) << QSizeF(0, 0) << QPointF(10, 10)
                                    << QPointF(0, 0);
}

void TestMvCanvasView::viewportMaps()
{
    QFETCH(QSizeF, canvasSize);
    QFETCH(QSizeF, viewport);
    QFETCH(QPointF, viewportPoint);
    QFETCH(QPointF, canvasPoint);

    CanvasFixture f;
    f.canvas->setSize(canvasSize);
    f.scene->setViewport(viewport);
    const bool mapped = !canvasSize.isEmpty() && !viewport.isEmpty();

    const QPointF there = f.canvas->mapFromViewport(viewportPoint.x(), viewportPoint.y());
    QCOMPARE(there, canvasPoint);
    const QRectF rect = f.canvas->mapFromViewport(viewportPoint.x(), viewportPoint.y(), 100, 50);
    QCOMPARE(rect.isEmpty(), !mapped);
    // An empty viewport or canvas would make a plain division yield infinity or NaN, which could
    // pass for a rect in later arithmetic. Finite values are required in every row.
    QVERIFY(std::isfinite(rect.x()) && std::isfinite(rect.width()));
    if (!mapped) {
        QCOMPARE(f.canvas->mapToViewport(5, 5), QPointF(0, 0));
        QVERIFY(f.canvas->mapToViewport(5, 5, 10, 10).isEmpty());
        return;
    }
    // Round trips return what went in.
    const QPointF back = f.canvas->mapToViewport(there.x(), there.y());
    // The way back divides by the scale, so the result may differ in the last digits; the limit
    // allows for rounding only.
    QVERIFY(std::abs(back.x() - viewportPoint.x()) < 1e-9);
    QVERIFY(std::abs(back.y() - viewportPoint.y()) < 1e-9);
    const QRectF rectBack = f.canvas->mapToViewport(rect.x(), rect.y(), rect.width(), rect.height());
    QVERIFY(std::abs(rectBack.width() - 100) < 1e-9 && std::abs(rectBack.height() - 50) < 1e-9);
    QVERIFY(std::abs(rectBack.x() - viewportPoint.x()) < 1e-9);
}

// What is drawn in the staging layer uses page coordinates and must not jump when it is committed.
// Hence the same page point has to land on the same canvas point through both layers, whatever
// part of the page is visible.
void TestMvCanvasView::stagingLayerCoincidesWithPage_data()
{
    QTest::addColumn<QSizeF>("canvasSize");
    QTest::addColumn<QRectF>("visibleRect");

    QTest::newRow("whole page") << QSizeF(960, 540) << QRectF(0, 0, 1920, 1080);
    QTest::newRow("zoomed and panned") << QSizeF(960, 540) << QRectF(400, 300, 960, 540);
    // The hardest case: 640 x 360 in a canvas of 1000 x 400 leaves bars at the sides, and the
    // visible part starts 200 left of the page's origin. Margin, scale and offset all have to be
    // right at once.
    QTest::newRow("letterboxed, zoomed") << QSizeF(1000, 400) << QRectF(-200, 100, 640, 360);
}

void TestMvCanvasView::stagingLayerCoincidesWithPage()
{
    QFETCH(QSizeF, canvasSize);
    QFETCH(QRectF, visibleRect);

    CanvasFixture f;
    f.canvas->setSize(canvasSize);
    f.page()->setVisibleRect(visibleRect);
    QQuickItem *content = f.canvas->pageContentLayer();
    QVERIFY(content);

    // The three points don't lie on one line. Two transforms made of moves, scales and rotations
    // that agree on them agree on the whole page, so no more points are needed.
    for (const QPointF &pagePoint : {QPointF(0, 0), QPointF(500, 250), QPointF(1900, 1000)}) {
        const QPointF viaContent = content->mapToItem(f.canvas, pagePoint);
        const QPointF viaStaging = f.canvas->pageStagingLayer()->mapToItem(f.canvas, pagePoint);
        QVERIFY2(QLineF(viaContent, viaStaging).length() < 1e-6,
                 qPrintable(QStringLiteral("(%1, %2) vs (%3, %4)")
                                .arg(viaContent.x()).arg(viaContent.y())
                                .arg(viaStaging.x()).arg(viaStaging.y())));
    }
}

// ---- scene binding and pages ----

void TestMvCanvasView::emptySceneGetsOnePage()
{
    // The fixture's scene has no pages and isn't bound yet. The background colour is set before
    // the binding, because the page is made during it and takes the colour then.
    CanvasFixture f(0);
    f.canvas->setDefaultBackgroundColor(QColor(10, 20, 30));
    QSignalSpy pageCount(f.canvas, &MvCanvasView::pageCountChanged);
    QSignalSpy sceneChanged(f.canvas, &MvCanvasView::sceneModelChanged);
    QSignalSpy pageIndex(f.canvas, &MvCanvasView::pageIndexChanged);

    f.canvas->setSceneModel(f.scene);

    QCOMPARE(f.scene->pageCount(), 1);
    QCOMPARE(f.page()->backgroundColor(), QColor(10, 20, 30));
    QCOMPARE(f.page()->backgroundStyle(), MvPageModel::StyleNone);
    QCOMPARE(f.canvas->module(), f.module.get());
    QCOMPARE(f.canvas->pageIndex(), 0);
    QCOMPARE(f.canvas->pageModel(), f.page());
    QVERIFY(f.canvas->pageView());
    QVERIFY(f.canvas->pageView()->isVisible());
    QCOMPARE(f.canvas->pageCount(), 1);
    // Binding may pass through more than one page count, so only a lower bound is checked here,
    // while the scene itself must be reported exactly once.
    QVERIFY(pageCount.count() >= 1);
    QCOMPARE(sceneChanged.count(), 1);
    QVERIFY(pageIndex.count() >= 1);
    // No edit was recorded for the page the canvas added.
    QCOMPARE(f.stack.count(), 0);

    // Unbinding shows nothing and leaves no page views.
    f.canvas->setSceneModel(nullptr);
    // The views are dropped by deferred delete, so they are flushed before the tree is searched
    // for any that remain.
    flushDeletes();
    QCOMPARE(f.canvas->pageIndex(), -1);
    QVERIFY(!f.canvas->pageModel());
    QVERIFY(!f.canvas->pageView());
    QCOMPARE(pageViewCount(f.canvas), 0);
}

void TestMvCanvasView::emptyViewportTakesTheScreen()
{
    CanvasFixture f(0);
    // Not yet in a window: the primary screen is the one that will show it.
    f.canvas->setParentItem(nullptr);
    // The viewport has to be empty before the scene is bound, as the canvas fills it in while
    // binding.
    f.scene->setViewport(QSizeF());
    QScreen *screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    // The screen's size is in logical pixels and the viewport in device pixels. A screen of 1280 x
    // 720 with a ratio of 1.5 gives 1920 x 1080. The rounding matters for ratios that don't give
    // whole numbers.
    const QSizeF expected(std::round(screen->size().width() * screen->devicePixelRatio()),
                          std::round(screen->size().height() * screen->devicePixelRatio()));

    f.canvas->setSceneModel(f.scene);

    QCOMPARE(f.scene->viewport(), expected);
    QCOMPARE(f.canvas->pageStagingLayer()->size(), expected);
}

void TestMvCanvasView::pageIndexWrites_data()
{
    // The scene has three pages and page 0 is shown at first, so each row is exactly one change.
    // An index outside 0 to 2 is stored as -1, not as it was written.
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("shown");

    QTest::newRow("last page") << 2 << 2;
    QTest::newRow("beyond the last") << 5 << -1;
    QTest::newRow("none") << -1 << -1;
    QTest::newRow("negative") << -7 << -1;
}

void TestMvCanvasView::pageIndexWrites()
{
    QFETCH(int, index);
    QFETCH(int, shown);

    CanvasFixture f(3);
    QSignalSpy spy(f.canvas, &MvCanvasView::pageIndexChanged);
    // Forgets what was recorded while the scene was bound, so that the hooks checked below come
    // from the page change alone.
    f.coordinator.clear();

    f.canvas->setPageIndex(index);

    QCOMPARE(f.canvas->pageIndex(), shown);
    QCOMPARE(spy.count(), 1);
    MvPageModel *page = shown >= 0 ? f.page(shown) : nullptr;
    QCOMPARE(f.canvas->pageModel(), page);
    // Also holds for the rows that show no page: the lookup of a null page and the current view
    // are then both null.
    QCOMPARE(f.canvas->pageView(), f.canvas->findPageView(page));
    // Far pages have no view; of the others only the shown one is visible.
    for (int i = 0; i < 3; ++i) {
        if (MvPageView *view = f.canvas->pageViewAt(i))
            QCOMPARE(view->isVisible(), i == shown);
    }
    // Leaving a page gives back what the coordinator granted on it.
    QCOMPARE(f.coordinator.hooks(), QStringList{QStringLiteral("tryReleaseAll")});
    QCOMPARE(f.coordinator.calls().first().page.data(), f.page(0));
}

// A page change made while a transaction is open becomes part of that edit. Outside one it records
// nothing: the far page test changes the page after a deletion, and its next undo still brings the
// deleted item back.
void TestMvCanvasView::pageIndexInsideAnEditIsUndone()
{
    CanvasFixture f(3);
    XTransaction *transaction = f.scene->createTransaction(QStringLiteral("Change page"));
    f.canvas->setPageIndex(2);
    QCOMPARE(f.canvas->pageIndex(), 2); // applied at once by the edit
    // The page has already changed; the commit only closes the edit and puts it on the stack as
    // one step.
    transaction->commit();
    QCOMPARE(f.stack.count(), 1);

    f.stack.undo();
    QCOMPARE(f.canvas->pageIndex(), 0);
    QCOMPARE(f.canvas->pageModel(), f.page(0));
    f.stack.redo();
    QCOMPARE(f.canvas->pageIndex(), 2);
    QCOMPARE(f.canvas->pageModel(), f.page(2));
}

void TestMvCanvasView::refreshKeepsOneViewPerPage()
{
    CanvasFixture f(3);
    // The middle page shown: every page is its neighbour or itself.
    f.canvas->setPageIndex(1);
    flushDeletes();
    QCOMPARE(pageViewCount(f.canvas), 3);
    QList<QPointer<MvPageView>> views;
    for (int i = 0; i < 3; ++i)
        views << f.canvas->pageViewAt(i);

    // Refreshes twice, since a view that is added on each refresh instead of reused would show in
    // the count and in the pointers.
    f.canvas->refresh();
    f.canvas->refresh();
    flushDeletes();
    QCOMPARE(pageViewCount(f.canvas), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(f.canvas->pageViewAt(i), views[i].data());

    // A page that left the scene loses its view; a new page gets one.
    QPointer<MvPageModel> gone = f.page(2);
    // The new page takes the same index as the deleted one. The refresh has to go by the page and
    // not by its index, or the old view would be kept for a new page.
    f.scene->deletePage(2);
    MvPageModel *added = f.scene->insertPage(2);
    f.canvas->refresh();
    flushDeletes();
    QVERIFY(!views[2]);
    QCOMPARE(pageViewCount(f.canvas), 3);
    QVERIFY(f.canvas->findPageView(added));
    QCOMPARE(f.canvas->indexOfPage(added), 2);
    // A page that left the scene has no index, whether its object still lives or the pointer is
    // null by now.
    QCOMPARE(f.canvas->indexOfPage(gone), -1);
    QVERIFY(!f.canvas->pageModelAt(3));
    QVERIFY(!f.canvas->pageViewAt(-1));
}

// Only the shown page and its neighbours have views: a far page's views are dropped and made
// again from its items when it is shown, and edits and their undo across pages still reach
// the page and what it shows.
void TestMvCanvasView::farPagesHaveNoViewsUntilShown()
{
    CanvasFixture f(6);
    MvSelectionView selection;
    selection.setParentItem(f.canvas);
    f.canvas->setSelection(&selection);
    QList<MvItemModel *> items;
    for (int i = 0; i < 6; ++i)
        items << f.addItem(f.page(i), MvModuleItem::TypeRect, QRectF(10 * i, 10, 40, 40));
    f.canvas->refresh();
    // Gives one character per page, v for a page with a view. With page 0 shown the result is
    // "vv----", with page 5 "----vv", so one comparison covers all six pages.
    const auto viewed = [&f]() {
        QString text;
        for (int i = 0; i < 6; ++i)
            text += f.canvas->pageViewAt(i) ? QLatin1Char('v') : QLatin1Char('-');
        return text;
    };
    QCOMPARE(viewed(), QStringLiteral("vv----"));
    QPointer<MvPageView> first = f.canvas->pageViewAt(0);

    // Delete on page 0, then show the far end: page 0's views go.
    QVERIFY(f.canvas->deleteItems({items[0]}));
    f.canvas->setPageIndex(5);
    flushDeletes();
    QCOMPARE(viewed(), QStringLiteral("----vv"));
    QVERIFY(!first);
    QVERIFY(f.canvas->findItemView(items[5]));
    QVERIFY(!f.canvas->findItemView(items[1]));

    // Undo on a page without views changes the page; its view shows it once it is shown.
    f.stack.undo();
    // The undo puts back the same model object and not a copy, so the pointers kept in the list
    // stay usable. It also leaves page 5 shown.
    QCOMPARE(f.page(0)->items()->items(), QList<MvItemModel *>{items[0]});
    QCOMPARE(f.canvas->pageIndex(), 5);
    f.canvas->setPageIndex(0);
    flushDeletes();
    QCOMPARE(viewed(), QStringLiteral("vv----"));
    QQuickItem *view = f.canvas->findItemView(items[0]);
    QVERIFY(view);
    QCOMPARE(view->position(), items[0]->position());
    // The empty string means no difference: the view made anew from the items equals what a full
    // refresh of it would give.
    QCOMPARE(differenceFromFullRefresh(f.canvas->pageView()), QString());
    // Selection works on the rebuilt page.
    f.canvas->trySelectItems({items[0]});
    QCOMPARE(selection.models(), QList<MvItemModel *>{items[0]});
    QCOMPARE(selection.pageView(), f.canvas->pageView());

    // Redo while away: the page's rebuilt view no longer shows the item.
    f.canvas->setPageIndex(3);
    // Page 3 is shown, with 2 and 4 as neighbours, so page 0 has no view while the redo deletes
    // its item. The view made afterwards has to be built from the items as they are then.
    f.stack.redo();
    QVERIFY(f.page(0)->items()->isEmpty());
    f.canvas->setPageIndex(0);
    flushDeletes();
    QVERIFY(!f.canvas->findItemView(items[0]));
    QCOMPARE(stackedItemViews(f.canvas->pageView()).size(), 0);
}

// A picture of a far page holds its view, which stays while the picture lives, whatever page
// is shown.
void TestMvCanvasView::heldPageKeepsItsView()
{
    // Page 4 is neither shown nor next to page 0, so it has no view of its own. Whatever view it
    // gets in this test exists because of the hold.
    CanvasFixture f(6);
    MvItemModel *item = f.addItem(f.page(4), MvModuleItem::TypeRect, QRectF(10, 10, 40, 40));
    f.canvas->refresh();
    QVERIFY(!f.canvas->pageViewAt(4));

    auto *holder = new QObject;
    QPointer<MvPageView> held = f.canvas->holdPageView(f.page(4), holder);
    QVERIFY(held);
    QCOMPARE(f.canvas->pageViewAt(4), held.data());
    // Holding a view doesn't show it; it must stay hidden or it would appear over the page that is
    // shown.
    QVERIFY(!held->isVisible());
    QVERIFY(held->findItemView(item));
    // Holding nothing lets go: the far page's view goes; holding it again makes a new one.
    QVERIFY(!f.canvas->holdPageView(nullptr, holder));
    flushDeletes();
    QVERIFY(!held);
    held = f.canvas->holdPageView(f.page(4), holder);
    QVERIFY(held);
    // Changing pages is what drops far views. Page 4 is a neighbour of neither page 1 nor page 0,
    // so only the hold keeps its view over both changes.
    f.canvas->setPageIndex(1);
    f.canvas->setPageIndex(0);
    flushDeletes();
    QCOMPARE(f.canvas->pageViewAt(4), held.data());

    // Released with its holder: a far page's view goes.
    delete holder;
    // No release call is needed: the hold ends when the holder is destroyed, and the flush then
    // carries out the deletion of the view.
    flushDeletes();
    QVERIFY(!held);
    QVERIFY(!f.canvas->pageViewAt(4));
}

void TestMvCanvasView::registryWithoutPageViewIsRefused()
{
    CanvasFixture f(0);
    f.module->setPageView(nullptr);
    // Has to come before the binding that triggers the warning. Qt Test also fails the test if the
    // expected message does not appear, so this line checks the report as well.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[FAIL\\]")));
    f.canvas->setSceneModel(f.scene);

    // The page is current although it can't be shown: the model side of the canvas works on, while
    // the view and its content layer are null.
    QCOMPARE(f.canvas->pageModel(), f.page());
    QVERIFY(!f.canvas->pageView());
    QVERIFY(!f.canvas->pageContentLayer());
    QPointer<QQuickItem> staged = f.canvas->stageItemView(MvModuleItem::TypeRect);
    // Without a content layer nothing can be committed. Whether or not the staging gave a view,
    // none may remain, and neither an item nor an edit may result.
    f.canvas->commitStagedViews({staged});
    flushDeletes();
    QVERIFY(!staged);
    QCOMPARE(f.page()->items()->count(), 0);
    QCOMPARE(f.stack.count(), 0);
}

void TestMvCanvasView::sceneDestroyedLeavesNoPage()
{
    CanvasFixture f(2);
    QSignalSpy spy(f.canvas, &MvCanvasView::sceneModelChanged);
    // Deletes the scene directly instead of unbinding it. The canvas has to notice and end up in
    // the same state as after setSceneModel(nullptr), with one signal and no views of pages that
    // no longer exist.
    delete f.scene.data();
    flushDeletes();

    QVERIFY(!f.canvas->sceneModel());
    QVERIFY(!f.canvas->pageModel());
    QVERIFY(!f.canvas->pageView());
    QCOMPARE(f.canvas->pageIndex(), -1);
    QCOMPARE(f.canvas->pageCount(), 0);
    QCOMPARE(pageViewCount(f.canvas), 0);
    QCOMPARE(spy.count(), 1);
}

// ---- item lookups ----

void TestMvCanvasView::itemsBoundingRect_data()
{
    QTest::addColumn<QList<QRectF>>("rects");
    QTest::addColumn<QList<double>>("rotations");
    // If true, the items are on the shown page and have views; if false, they have none and the
    // box has to come from the models. Both ways have to give the same result.
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("line");
    QTest::addColumn<QRectF>("expected");

    QTest::newRow("nothing") << QList<QRectF>() << QList<double>() << true << false
                             << QRectF(0, 0, 0, 0);
    QTest::newRow("one view") << QList<QRectF>{QRectF(100, 100, 200, 100)} << QList<double>{0}
                              << true << false << QRectF(100, 100, 200, 100);
    // The union runs from x 100 to 510 and from y 50 to 200, so it is 410 wide and 150 high.
    QTest::newRow("two views") << QList<QRectF>{QRectF(100, 100, 200, 100), QRectF(500, 50, 10, 10)}
                               << QList<double>{0, 0} << true << false
                               << QRectF(100, 50, 410, 150);
    // The item turns about its centre (200, 150). After 90 degrees the 200 x 100 box is 100 x 200,
    // so it starts at (150, 50).
    QTest::newRow("rotated view") << QList<QRectF>{QRectF(100, 100, 200, 100)}
                                  << QList<double>{90} << true << false
                                  << QRectF(150, 50, 100, 200);
    QTest::newRow("rotated, no view") << QList<QRectF>{QRectF(100, 100, 200, 100)}
                                      << QList<double>{90} << false << false
                                      << QRectF(150, 50, 100, 200);
    // A line's box has no height; its width of 10 counts half above, half below.
    QTest::newRow("flat line, no view") << QList<QRectF>{QRectF(100, 100, 200, 0)}
                                        << QList<double>{0} << false << true
                                        << QRectF(100, 95, 200, 10);
}

void TestMvCanvasView::itemsBoundingRect()
{
    QFETCH(QList<QRectF>, rects);
    QFETCH(QList<double>, rotations);
    QFETCH(bool, shown);
    QFETCH(bool, line);
    QFETCH(QRectF, expected);

    CanvasFixture f(2);
    // Page 1's view does not exist when the canvas is bound to another scene: use a page of a
    // scene the canvas does not show for the items without views.
    std::unique_ptr<MvSceneModel> other(f.module->createSceneModel(nullptr, {}));
    MvPageModel *page = shown ? f.page() : other->insertPage(0);
    QList<MvItemModel *> items;
    for (qsizetype i = 0; i < rects.size(); ++i) {
        MvItemModel *item =
            f.addItem(page, line ? MvModuleItem::TypeLine : MvModuleItem::TypeRect, rects[i]);
        item->setRotation(rotations[i]);
        if (auto *lineModel = qobject_cast<MvLineModel *>(item))
            lineModel->setLineWidth(10, false);
        items << item;
    }
    // Makes the views for items that were added to the shown page. Items in the other scene are
    // not touched by it, as the next check confirms.
    f.canvas->refreshPage(f.page());
    if (!items.isEmpty())
        QCOMPARE(f.canvas->findItemView(items.first()) != nullptr, shown);

    const QRectF rect = f.canvas->itemsBoundingRect(items);
    // A limit is used because a rotation by 90 degrees goes through sine and cosine and need not
    // give whole numbers.
    QVERIFY2(std::abs(rect.x() - expected.x()) < 1e-6 && std::abs(rect.y() - expected.y()) < 1e-6
                 && std::abs(rect.width() - expected.width()) < 1e-6
                 && std::abs(rect.height() - expected.height()) < 1e-6,
             qPrintable(QStringLiteral("%1 %2 %3 %4").arg(rect.x()).arg(rect.y())
                            .arg(rect.width()).arg(rect.height())));
    QVERIFY(!f.canvas->findItemView(nullptr));
}

// The window shows the page's items as they are after each edit: what was drawn of an item
// that left or moved is gone, at the place it left.
void TestMvCanvasView::shownPageFollowsEdits_data()
{
    // The row "none" changes nothing and checks that a refresh alone keeps the picture as it was.
    QTest::addColumn<QString>("edit");
    QTest::addColumn<bool>("shownAtFirstPlace");
    QTest::addColumn<bool>("shownAtSecondPlace");
    QTest::newRow("none") << QString() << true << false;
    QTest::newRow("removed") << QStringLiteral("remove") << false << false;
    QTest::newRow("moved") << QStringLiteral("move") << false << true;
    QTest::newRow("second added") << QStringLiteral("add") << true << true;
}

void TestMvCanvasView::shownPageFollowsEdits()
{
    QFETCH(QString, edit);
    QFETCH(bool, shownAtFirstPlace);
    QFETCH(bool, shownAtSecondPlace);
    // The fixture gets a bare pointer to these bytes, so the array is kept in a variable that
    // outlives it.
    const QByteArray registry = pressCountingRegistry();
    CanvasFixture f(registry.constData(), kPlainCanvas, 1, true);
    f.window.show();
    // Waits until the window is on screen, as a picture grabbed earlier may not hold the scene
    // yet.
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    // The 960 x 540 canvas shows the 1920 x 1080 page at half size.
    const QRectF first(200, 200, 400, 200);
    const QRectF second(1200, 600, 400, 200);
    // The centre of each item at half size: (400, 300) on the page becomes (200, 150), and (1400,
    // 700) becomes (700, 350). Testing the centre keeps clear of blurred edges.
    const QPoint firstInWindow(200, 150);
    const QPoint secondInWindow(700, 350);
    MvItemModel *item = f.addItem(f.page(), MvModuleItem::TypeRect, first);
    f.canvas->refresh();
    QImage shot = f.window.grabWindow();
    QVERIFY(isRed(shot.pixel(firstInWindow)));
    // Makes sure that the second place is empty before the edit, so that red there later can only
    // come from it.
    QVERIFY(!isRed(shot.pixel(secondInWindow)));

    if (edit == QLatin1String("remove"))
        f.page()->items()->removeOne(item);
    else if (edit == QLatin1String("move"))
        item->setPosition(second.topLeft());
    else if (edit == QLatin1String("add"))
        f.addItem(f.page(), MvModuleItem::TypeRect, second);
    f.canvas->refresh();
    // The view of a removed item goes by deferred delete, so it is flushed before the second
    // picture is taken.
    flushDeletes();
    shot = f.window.grabWindow();
    QCOMPARE(isRed(shot.pixel(firstInWindow)), shownAtFirstPlace);
    QCOMPARE(isRed(shot.pixel(secondInWindow)), shownAtSecondPlace);
}

// The items of the shown page take presses and read as visible, also after the canvas was
// hidden and shown again.
void TestMvCanvasView::pageItemsTakeInput()
{
    const QByteArray registry = pressCountingRegistry();
    CanvasFixture f(registry.constData(), kPlainCanvas, 1, true);
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    f.addItem(f.page(), MvModuleItem::TypeRect, QRectF(200, 200, 400, 200));
    f.canvas->refresh();
    // The same view is used in both rounds, so it must not be replaced while the canvas is hidden.
    QQuickItem *view = f.canvas->findItemView(f.page()->items()->at(0));
    QVERIFY(view);
    for (int round = 1; round <= 2; ++round) {
        QVERIFY(view->isVisible());
        QTest::mouseClick(&f.window, Qt::LeftButton, {}, QPoint(200, 150));
        // The count goes on over both rounds, so it equals the round only if each click arrived
        // exactly once. The click hits the item's centre, (400, 300) on the page at half size.
        QCOMPARE(view->property("presses").toInt(), round);
        f.canvas->setVisible(false);
        // isVisible() includes the parents, so hiding the canvas alone has to make the item read
        // as hidden, with its own setting untouched.
        QVERIFY(!view->isVisible());
        f.canvas->setVisible(true);
    }
}

#include "MvTestFamily.h"
// The moc file is included after this because the Q_OBJECT class is defined in a source file and
// not in a header; without it the class would lack its meta-object code and not link.
MV_TEST_MAIN(TestMvCanvasView)
#include "tst_mvcanvasview.moc"
