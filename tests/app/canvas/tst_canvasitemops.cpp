#include "CanvasFixture.h"

#include "MvImageModel.h"
#include "MvSelectionView.h"
#include "XCommand.h"
#include "XTransaction.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)
Q_IMPORT_QML_PLUGIN(Mirvale_ViewsPlugin)

namespace {

// The canvas fixture with a selection on the canvas, as the editor has it.
class OpsFixture : public CanvasFixture
{
public:
    explicit OpsFixture(int pageCount = 1, bool recording = true)
        : CanvasFixture(pageCount, recording)
    {
        selection.setParentItem(canvas);
        canvas->setSelection(&selection);
    }

    MvItemModel *rect(const QRectF &r, const QString &group = QString())
    {
        return addItem(page(), MvModuleItem::TypeRect, r, group);
    }

    // The notification hooks recorded since the last call, then forgotten.
    QStringList takeNotifications()
    {
        QStringList names;
        for (const QString &hook : coordinator.hooks()) {
            if (hook.startsWith(QLatin1String("notify")))
                names << hook;
        }
        coordinator.clear();
        return names;
    }

    QList<MvItemModel *> items() const { return page()->items()->items(); }

    MvSelectionView selection;
};

QList<MvItemModel *> living(const QList<QPointer<MvItemModel>> &items)
{
    QList<MvItemModel *> result;
    for (const QPointer<MvItemModel> &item : items) {
        if (item)
            result << item.data();
    }
    return result;
}

} // namespace

class TestCanvasItemOps : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void deleting_data();
    void deleting();
    void deletingRefusals();
    void deleteAllMediaIsOneStep();
    void duplicateGivesEachSourceGroupAFreshName();
    void infiniteCloneIsOneUndoStep();
    void infiniteCloneEndsAfterTheHistoryWasCleared();

private:
    QTemporaryDir m_home;
};

void TestCanvasItemOps::initTestCase()
{
    // Clipboard media go under the home folder's temporary folder: keep them in the test's own.
    QVERIFY(m_home.isValid());
    qputenv("MIRVALE_HOME", m_home.path().toUtf8());
}

// Each delete operation on a page of five items: a and b plain (b a polyline), c locked, d an
// infinite clone, e not content-valid. The selection holds a and b.
void TestCanvasItemOps::deleting_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("remaining");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("done");
    QTest::addColumn<QStringList>("undone");
    QTest::addColumn<int>("selectedAfterUndo");

    const QStringList deleted{"notifyDeleteItems"};
    const QStringList inserted{"notifyInsertItems"};
    const QStringList reset{"notifyResetPage"};
    // deleteItem drops the item's view at once, and the selection the item with it.
    QTest::newRow("deleteItem") << "deleteItem" << "bcde" << "Delete item" << deleted << inserted
                                << 1;
    QTest::newRow("deleteItems") << "deleteItems" << "bde" << "Delete items" << deleted
                                 << inserted << 2;
    QTest::newRow("deleteSelectedItems") << "deleteSelectedItems" << "cde" << "Delete selection"
                                         << deleted << inserted << 2;
    QTest::newRow("deleteSelectedItems of one type")
        << "deleteSelectedPolylines" << "acde" << "Delete selection" << deleted << inserted << 2;
    QTest::newRow("deleteAllItems") << "deleteAllItems" << "cde" << "Delete all" << reset
                                    << inserted << 2;
    QTest::newRow("deleteAllItems with special items")
        << "deleteAllItemsSpecial" << "" << "Delete all" << reset << inserted << 2;
}

void TestCanvasItemOps::deleting()
{
    QFETCH(QString, operation);
    QFETCH(QString, remaining);
    QFETCH(QString, title);
    QFETCH(QStringList, done);
    QFETCH(QStringList, undone);
    QFETCH(int, selectedAfterUndo);

    OpsFixture f;
    QMap<QChar, MvItemModel *> named;
    named['a'] = f.rect({0, 0, 10, 10});
    named['b'] = f.addItem(f.page(), MvModuleItem::TypePolyline, {20, 0, 10, 10});
    named['c'] = f.rect({40, 0, 10, 10});
    named['d'] = f.rect({60, 0, 10, 10});
    named['e'] = f.rect({80, 0, 10, 10});
    named['c']->setIsLocked(true);
    named['d']->setIsInfiniteClone(true);
    named['e']->setIsContentValid(false);
    f.canvas->refresh();
    const QList<MvItemModel *> all = f.items();
    f.selection.selectModels({named['a'], named['b']}, false);
    QCOMPARE(f.selection.count(), 2);
    f.coordinator.clear();

    bool result = false;
    if (operation == "deleteItem")
        result = f.canvas->deleteItem(named['a']);
    else if (operation == "deleteItems")
        result = f.canvas->deleteItems({named['a'], named['c']});
    else if (operation == "deleteSelectedItems")
        result = f.canvas->deleteSelectedItems();
    else if (operation == "deleteSelectedPolylines")
        result = f.canvas->deleteSelectedItems(MvModuleItem::TypePolyline);
    else if (operation == "deleteAllItems")
        result = f.canvas->deleteAllItems();
    else if (operation == "deleteAllItemsSpecial")
        result = f.canvas->deleteAllItems(true);
    QVERIFY(result);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const auto names = [&f, &named]() {
        QString text;
        for (MvItemModel *item : f.items())
            text += named.key(item);
        return text;
    };
    const auto hasView = [&f](MvItemModel *item) { return f.canvas->findItemView(item) != nullptr; };
    QCOMPARE(names(), remaining);
    QCOMPARE(f.stack.count(), 1);
    QCOMPARE(f.stack.undoTitle(), title);
    QCOMPARE(f.takeNotifications(), done);
    for (MvItemModel *item : all)
        QCOMPARE(hasView(item), f.items().contains(item));
    for (MvItemModel *item : f.selection.models())
        QVERIFY(f.items().contains(item));

    f.stack.undo();
    QCOMPARE(f.items(), all);
    QCOMPARE(f.takeNotifications(), undone);
    for (MvItemModel *item : all)
        QVERIFY(hasView(item));
    QCOMPARE(f.selection.count(), selectedAfterUndo);

    f.stack.redo();
    QCOMPARE(names(), remaining);
    QCOMPARE(f.takeNotifications(), done);
    for (MvItemModel *item : all)
        QCOMPARE(hasView(item), f.items().contains(item));
}

void TestCanvasItemOps::deletingRefusals()
{
    OpsFixture f;
    QVERIFY(!f.canvas->deleteItem(nullptr));
    QVERIFY(f.canvas->deleteItems({})); // nothing to do is done
    QVERIFY(!f.canvas->deleteSelectedItems());
    QVERIFY(!f.canvas->deleteAllItems(true)); // empty page
    MvItemModel *loose = f.module->createItemModel(MvModuleItem::TypeRect, nullptr, {});
    QVERIFY(!f.canvas->deleteItems({loose}));
    delete loose;
    QCOMPARE(f.stack.count(), 0);
    QVERIFY(f.takeNotifications().isEmpty());
}

// Video, audio and 3D items of every page go in one step; video links stay.
void TestCanvasItemOps::deleteAllMediaIsOneStep()
{
    OpsFixture f(3);
    MvItemModel *video = f.addItem(f.page(0), MvModuleItem::TypeVideo, {0, 0, 10, 10});
    MvItemModel *youtube = f.addItem(f.page(0), MvModuleItem::TypeYoutube, {0, 0, 10, 10});
    MvItemModel *audio = f.addItem(f.page(1), MvModuleItem::TypeAudio, {0, 0, 10, 10});
    MvItemModel *model3d = f.addItem(f.page(1), MvModuleItem::TypeThreeD, {0, 0, 10, 10});
    MvItemModel *rect = f.addItem(f.page(2), MvModuleItem::TypeRect, {0, 0, 10, 10});
    QCOMPARE(f.canvas->countMediaItems(), 3);

    QVERIFY(f.canvas->deleteAllMediaItems());
    QCOMPARE(f.canvas->countMediaItems(), 0);
    QCOMPARE(f.page(0)->items()->items(), QList<MvItemModel *>({youtube}));
    QVERIFY(f.page(1)->items()->isEmpty());
    QCOMPARE(f.page(2)->items()->items(), QList<MvItemModel *>({rect}));
    QCOMPARE(f.stack.count(), 1);
    QCOMPARE(f.stack.undoTitle(), QStringLiteral("Delete all media"));
    // One page reset for each page that had media, none for the third.
    QList<MvPageModel *> resetPages;
    for (const RecordingCoordinator::Call &call : f.coordinator.calls()) {
        if (call.hook == "notifyResetPage")
            resetPages << call.page;
    }
    QCOMPARE(resetPages, QList<MvPageModel *>({f.page(0), f.page(1)}));
    f.coordinator.clear();

    f.stack.undo();
    QCOMPARE(f.canvas->countMediaItems(), 3);
    QVERIFY(f.page(0)->items()->contains(video));
    QCOMPARE(f.page(1)->items()->items(), QList<MvItemModel *>({audio, model3d}));
    QCOMPARE(f.takeNotifications(), QStringList({"notifyInsertItems", "notifyInsertItems"}));
    f.stack.redo();
    QCOMPARE(f.canvas->countMediaItems(), 0);
}

// Two members of group A and one of group B: copies in two new groups with fresh names, z from
// the page's next z order in stacking order, moved by the offset and selected.
void TestCanvasItemOps::duplicateGivesEachSourceGroupAFreshName()
{
    OpsFixture f;
    MvItemModel *a1 = f.rect({0, 0, 10, 10}, "A");
    MvItemModel *b = f.rect({20, 0, 10, 10}, "B");
    MvItemModel *a2 = f.rect({40, 0, 10, 10}, "A");
    MvItemModel *plain = f.rect({60, 0, 10, 10});
    a2->setIsInfiniteClone(true);
    f.canvas->refresh();
    f.coordinator.clear();

    QVERIFY(f.canvas->duplicateItems({a2, b, a1, plain}, 100, 50));
    const QList<MvItemModel *> copies = f.canvas->lastDuplicates();
    QCOMPARE(copies.size(), 4);
    QCOMPARE(f.items().mid(4), copies);
    // Stacking order of the sources (a1, b, a2, plain), from z 4 up.
    const QList<MvItemModel *> sources{a1, b, a2, plain};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(copies[i]->z(), 4.0 + i);
        QCOMPARE(copies[i]->position(), sources[i]->position() + QPointF(100, 50));
        QVERIFY(!copies[i]->isInfiniteClone());
    }
    const QString newA = copies[0]->groupName();
    const QString newB = copies[1]->groupName();
    QVERIFY(!newA.isEmpty() && !newB.isEmpty());
    QVERIFY(newA != newB && newA != "A" && newA != "B" && newB != "A" && newB != "B");
    QCOMPARE(copies[2]->groupName(), newA);
    QVERIFY(copies[3]->groupName().isEmpty());
    const MvSceneCoordinator::GroupMap groups = f.canvas->lastDuplicateGroups();
    QCOMPARE(groups.keys().size(), 2);
    QCOMPARE(groups.value(newA).first, QList<MvItemModel *>({copies[0], copies[2]}));
    QCOMPARE(groups.value(newB).first, QList<MvItemModel *>({copies[1]}));

    QCOMPARE(f.stack.undoTitle(), QStringLiteral("Duplicate items"));
    QCOMPARE(f.canvas->lastDuplicateCommand(), f.stack.command(0));
    QCOMPARE(f.takeNotifications(), QStringList({"notifyInsertItems", "notifyGroupItems"}));
    QCOMPARE(f.selection.models().size(), 4);
    for (MvItemModel *copy : copies)
        QVERIFY(f.selection.containsModel(copy));

    const QList<QPointer<MvItemModel>> guarded(copies.cbegin(), copies.cend());
    f.stack.undo();
    QCOMPARE(f.items(), QList<MvItemModel *>({a1, b, a2, plain}));
    QCOMPARE(f.takeNotifications(), QStringList({"notifyDeleteItems"}));
    QCOMPARE(f.selection.count(), 0);
    f.stack.redo();
    QCOMPARE(f.items().mid(4), living(guarded));
    QCOMPARE(f.takeNotifications(), QStringList({"notifyInsertItems", "notifyGroupItems"}));
    for (MvItemModel *copy : living(guarded))
        QVERIFY(f.canvas->findItemView(copy));
}

// Begin, drag and end of an infinite clone: the copy is announced once, at the end, and the
// whole gesture is one undo step.
void TestCanvasItemOps::infiniteCloneIsOneUndoStep()
{
    OpsFixture f;
    MvItemModel *stamp = f.rect({10, 10, 20, 20});
    stamp->setIsInfiniteClone(true);
    f.canvas->refresh();
    f.selection.selectModels({stamp}, false);
    QVERIFY(f.selection.isInfiniteClone());
    f.coordinator.clear();

    QVERIFY(f.canvas->beginInfiniteCloneItems());
    QVERIFY(f.canvas->isCloningInfinitely());
    QVERIFY(!f.canvas->beginInfiniteCloneItems()); // one drag at a time
    QCOMPARE(f.canvas->lastDuplicates().size(), 1);
    QPointer<MvItemModel> copy = f.canvas->lastDuplicates().first();
    QVERIFY(f.takeNotifications().isEmpty());
    f.canvas->moveDuplicatedItems({30, 0});
    f.canvas->moveDuplicatedItems({0, 40});
    QCOMPARE(copy->position(), QPointF(40, 50));
    QCOMPARE(stamp->position(), QPointF(10, 10));

    QVERIFY(f.canvas->endInfiniteCloneItems());
    QVERIFY(!f.canvas->isCloningInfinitely());
    QVERIFY(f.canvas->lastDuplicates().isEmpty());
    QVERIFY(!f.canvas->lastDuplicateCommand());
    QCOMPARE(f.stack.count(), 1);
    QCOMPARE(f.takeNotifications(), QStringList({"notifyInsertItems", "notifyGroupItems"}));
    QVERIFY(f.canvas->findItemView(copy));

    f.stack.undo();
    QCOMPARE(f.items(), QList<MvItemModel *>({stamp}));
    QVERIFY(!f.canvas->findItemView(copy));
    QCOMPARE(f.takeNotifications(), QStringList({"notifyDeleteItems"}));
    QVERIFY(!f.stack.canUndo());
    f.stack.redo();
    QVERIFY(copy);
    QCOMPARE(f.items(), QList<MvItemModel *>({stamp, copy.data()}));
    QCOMPARE(copy->position(), QPointF(40, 50));
    QCOMPARE(f.takeNotifications(), QStringList({"notifyInsertItems", "notifyGroupItems"}));
}

// The duplication's command is gone before the drag ends: the end answers false, and the drag
// is over all the same, so the next one can begin.
void TestCanvasItemOps::infiniteCloneEndsAfterTheHistoryWasCleared()
{
    OpsFixture f;
    MvItemModel *stamp = f.rect({10, 10, 20, 20});
    stamp->setIsInfiniteClone(true);
    f.canvas->refresh();
    f.selection.selectModels({stamp}, false);

    QVERIFY(f.canvas->beginInfiniteCloneItems());
    f.stack.clear();
    QVERIFY(!f.canvas->endInfiniteCloneItems());
    QVERIFY(!f.canvas->isCloningInfinitely());
    QVERIFY(f.canvas->lastDuplicates().isEmpty());
    QCOMPARE(f.stack.count(), 0);

    QVERIFY(f.canvas->beginInfiniteCloneItems());
    QVERIFY(f.canvas->endInfiniteCloneItems());
    QCOMPARE(f.stack.count(), 1);
}

QTEST_MAIN(TestCanvasItemOps)
#include "tst_canvasitemops.moc"
