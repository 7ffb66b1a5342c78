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
    void duplicatePageItemsTwiceKeepsGroupsApart();
    void copyStacksTheClipboardAboveThePage();
    void pastePlacement_data();
    void pastePlacement();
    void pasteAfterTheSourceDataFolderIsGone();
    void flip_data();
    void flip();
    void flipThatChangesNothingKeepsTheHistory();
    void lockThroughTheCoordinator_data();
    void lockThroughTheCoordinator();
    void lockAllItems();
    void moveUndoneAfterTheSelectionChanged();
    void groupAndUngroupSelection();
    void updateItemWritesPropertiesInOneStep();
    void operationsAreCallableFromScript();
    void viewsFollowEditsAsAFullRefreshWould_data();
    void viewsFollowEditsAsAFullRefreshWould();
    void manyLeavingViewsKeepTheOthersInOrder_data();
    void manyLeavingViewsKeepTheOthersInOrder();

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

// A template page inserted twice: each insertion gets its own group name and z values above
// everything on the page, so the copies neither merge nor tie.
void TestCanvasItemOps::duplicatePageItemsTwiceKeepsGroupsApart()
{
    OpsFixture f(2);
    MvItemModel *low = f.addItem(f.page(1), MvModuleItem::TypeRect, {0, 0, 10, 10}, "T");
    MvItemModel *high = f.addItem(f.page(1), MvModuleItem::TypeOval, {20, 0, 10, 10}, "T");
    low->setZ(3);
    high->setZ(7);
    // The current page shows the viewport as it is, so the copies land where the sources are.
    QCOMPARE(f.canvas->pageModel(), f.page(0));

    QVERIFY(f.canvas->duplicatePageItems(f.page(1)));
    QVERIFY(f.canvas->duplicatePageItems(f.page(1)));
    QCOMPARE(f.stack.count(), 2);
    QCOMPARE(f.stack.undoTitle(), QStringLiteral("Duplicate items in the page"));
    const QList<MvItemModel *> copies = f.items();
    QCOMPARE(copies.size(), 4);
    QList<double> zs;
    for (MvItemModel *copy : copies)
        zs << copy->z();
    QCOMPARE(zs, QList<double>({0, 1, 2, 3}));
    QCOMPARE(copies[0]->type(), MvModuleItem::TypeRect);
    QCOMPARE(copies[1]->type(), MvModuleItem::TypeOval);
    QCOMPARE(copies[1]->position(), high->position());
    QCOMPARE(copies[0]->groupName(), copies[1]->groupName());
    QCOMPARE(copies[2]->groupName(), copies[3]->groupName());
    QVERIFY(copies[0]->groupName() != copies[2]->groupName());
    QVERIFY(copies[0]->groupName() != "T");
    QCOMPARE(f.takeNotifications(), QStringList({"notifyInsertItems", "notifyGroupItems",
                                                 "notifyInsertItems", "notifyGroupItems"}));
    f.stack.undo();
    QCOMPARE(f.items(), copies.mid(0, 2));
    QCOMPARE(f.takeNotifications(), QStringList({"notifyDeleteItems"}));
    QVERIFY(!f.canvas->duplicatePageItems(f.page(0)->items()->isEmpty() ? f.page(0) : nullptr));
}

// Copies of items with z 3 and 7 on a page whose next z is 8 stack from 8 up.
void TestCanvasItemOps::copyStacksTheClipboardAboveThePage()
{
    OpsFixture f;
    MvItemModel *top = f.rect({50, 0, 10, 10});
    MvItemModel *bottom = f.rect({0, 0, 10, 10});
    top->setZ(7);
    bottom->setZ(3);
    f.canvas->refresh();
    f.selection.selectModels({top, bottom}, false);
    QSignalSpy has(f.canvas.data(), &MvCanvasView::hasClipboardItemsChanged);

    QVERIFY(f.canvas->copySelectedItemsToClipboard());
    const QList<MvItemModel *> clipboard = f.canvas->clipboardItems();
    QCOMPARE(clipboard.size(), 2);
    QCOMPARE(clipboard[0]->z(), 8.0);
    QCOMPARE(clipboard[0]->position(), bottom->position());
    QCOMPARE(clipboard[1]->z(), 9.0);
    QCOMPARE(f.canvas->clipboardRect(), QRectF(0, 0, 60, 10));
    QVERIFY(f.canvas->hasClipboardItems());
    QCOMPARE(has.count(), 1);
    QCOMPARE(f.stack.count(), 0);

    // A second copy replaces the first; clearing empties it.
    const QPointer<MvItemModel> first(clipboard[0]);
    QVERIFY(f.canvas->copySelectedItemsToClipboard());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!first);
    QCOMPARE(has.count(), 1);
    f.canvas->clearClipboardItems();
    QVERIFY(!f.canvas->hasClipboardItems());
    QCOMPARE(has.count(), 2);
    QVERIFY(!f.canvas->pasteItemsFromClipboard());
}

// Where pastes land: next to the selection while that stays in view, else centred in view, and
// shifted back into the maximum visible rectangle; a copy larger than that is refused.
void TestCanvasItemOps::pastePlacement_data()
{
    QTest::addColumn<QRectF>("copied");
    QTest::addColumn<QRectF>("visible");
    QTest::addColumn<int>("pastes");
    QTest::addColumn<bool>("keepSelection");
    QTest::addColumn<bool>("pasted");
    QTest::addColumn<QPointF>("lastTopLeft");

    const QRectF view(0, 0, 1920, 1080);
    QTest::newRow("two pastes beside the selection")
        << QRectF(100, 100, 150, 50) << view << 2 << true << true << QPointF(300, 300);
    QTest::newRow("nothing selected: centred")
        << QRectF(100, 100, 150, 50) << view << 1 << false << true << QPointF(885, 515);
    QTest::newRow("beside the selection would leave the view: centred")
        << QRectF(1800, 100, 100, 50) << view << 1 << true << true << QPointF(910, 515);
    // 3,000 units wide does not fit the view at the maximum rectangle's left edge (-6,720):
    // the paste is shifted right until it starts there.
    QTest::newRow("wider than the view at the edge: shifted inside the maximum")
        << QRectF(0, 0, 3000, 100) << QRectF(-6720, -3780, 1920, 1080) << 1 << false << true
        << QPointF(-6720, -3290);
    QTest::newRow("wider than the maximum: refused")
        << QRectF(0, 0, 16000, 100) << view << 1 << false << false << QPointF();
}

void TestCanvasItemOps::pastePlacement()
{
    QFETCH(QRectF, copied);
    QFETCH(QRectF, visible);
    QFETCH(int, pastes);
    QFETCH(bool, keepSelection);
    QFETCH(bool, pasted);
    QFETCH(QPointF, lastTopLeft);

    OpsFixture f;
    // Two items spanning `copied`.
    const QSizeF half(copied.width() / 3, copied.height());
    MvItemModel *left = f.rect(QRectF(copied.topLeft(), half));
    MvItemModel *right = f.rect(QRectF(copied.topRight() - QPointF(half.width(), 0), half));
    f.canvas->refresh();
    f.page()->setVisibleRect(visible);
    QCOMPARE(f.page()->visibleRect(), visible);
    f.selection.selectModels({left, right}, false);
    QVERIFY(f.canvas->copySelectedItemsToClipboard());
    QCOMPARE(f.canvas->clipboardRect(), copied);
    if (!keepSelection)
        f.selection.deselectAll();
    f.coordinator.clear();

    for (int i = 0; i < pastes; ++i) {
        QCOMPARE(f.canvas->pasteItemsFromClipboard(), pasted);
        if (!pasted)
            break;
        QCOMPARE(f.canvas->lastDuplicates().size(), 2);
        // The paste is selected, as the next one's anchor.
        QCOMPARE(f.selection.models(), f.canvas->lastDuplicates());
    }
    if (!pasted) {
        QCOMPARE(f.stack.count(), 0);
        QCOMPARE(f.items().size(), 2);
        return;
    }
    QCOMPARE(f.stack.count(), pastes);
    QCOMPARE(f.stack.undoTitle(), QStringLiteral("Duplicate items"));
    QCOMPARE(f.canvas->itemsBoundingRect(f.canvas->lastDuplicates()).topLeft(), lastTopLeft);
    QCOMPARE(f.canvas->clipboardItems().size(), 2); // the clipboard stays for more pastes
}

// The clipboard keeps its own copy of media files: a paste after the source scene's data
// folder was deleted still shows the image, under the same relative name.
void TestCanvasItemOps::pasteAfterTheSourceDataFolderIsGone()
{
    OpsFixture f;
    auto data = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir(data->path()).mkpath("images"));
    const QString file = data->filePath("images/a.png");
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(file));
    auto *image = qobject_cast<MvImageModel *>(
        f.addItem(f.page(), MvModuleItem::TypeImage, {0, 0, 40, 40}));
    image->setUrl(QUrl::fromLocalFile(file));
    image->setFileName(QStringLiteral("images/a.png"));
    image->setLinkUrl(QUrl::fromLocalFile(file));
    f.canvas->refresh();
    f.selection.selectModels({image}, false);
    QVERIFY(f.canvas->copySelectedItemsToClipboard());
    data.reset();
    QVERIFY(!QFile::exists(file));

    f.selection.deselectAll();
    QVERIFY(f.canvas->pasteItemsFromClipboard());
    auto *copy = qobject_cast<MvImageModel *>(f.canvas->lastDuplicates().value(0));
    QVERIFY(copy);
    QVERIFY(copy->url().isLocalFile());
    QVERIFY(copy->url() != QUrl::fromLocalFile(file));
    QCOMPARE(QImage(copy->url().toLocalFile()).pixelColor(1, 1), QColor(Qt::red));
    QVERIFY(copy->url().toLocalFile().startsWith(QDir(m_home.path()).canonicalPath())
            || copy->url().toLocalFile().startsWith(m_home.path()));
    QCOMPARE(copy->fileName(), QStringLiteral("images/a.png"));
    // A link is where the item leads, not its media: it is left alone.
    QCOMPARE(copy->linkUrl(), QUrl::fromLocalFile(file));
}

// Restacking three items a (z 0), b (1), c (2) with the selected ones moved to the top or the
// bottom, keeping their order; a selection already there changes nothing.
void TestCanvasItemOps::flip_data()
{
    QTest::addColumn<bool>("forward");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<bool>("flipped");
    QTest::addColumn<QList<double>>("z"); // of a, b, c afterwards
    QTest::addColumn<QString>("updated");

    QTest::newRow("forward, bottom item") << true << "a" << true << QList<double>{3, 1, 2} << "a";
    QTest::newRow("forward, two keep their order")
        << true << "ab" << true << QList<double>{3, 4, 2} << "ab";
    QTest::newRow("forward, top item") << true << "c" << false << QList<double>{0, 1, 2} << "";
    QTest::newRow("backward, top item") << false << "c" << true << QList<double>{0, 1, -1} << "c";
    QTest::newRow("backward, bottom item") << false << "a" << false << QList<double>{0, 1, 2}
                                           << "";
}

void TestCanvasItemOps::flip()
{
    QFETCH(bool, forward);
    QFETCH(QString, selected);
    QFETCH(bool, flipped);
    QFETCH(QList<double>, z);
    QFETCH(QString, updated);

    OpsFixture f;
    const QList<MvItemModel *> items{f.rect({0, 0, 10, 10}), f.rect({5, 0, 10, 10}),
                                     f.rect({10, 0, 10, 10})};
    f.canvas->refresh();
    QList<MvItemModel *> chosen;
    for (QChar name : selected)
        chosen << items[name.unicode() - 'a'];
    f.selection.selectModels(chosen, false);
    f.coordinator.clear();

    QCOMPARE(forward ? f.canvas->flipSelectedItemsForward() : f.canvas->flipSelectedItemsBackward(),
             flipped);
    QList<double> after;
    for (MvItemModel *item : items)
        after << item->z();
    QCOMPARE(after, z);
    QCOMPARE(f.stack.count(), flipped ? 1 : 0);
    if (!flipped) {
        QVERIFY(f.takeNotifications().isEmpty());
        return;
    }
    QCOMPARE(f.stack.undoTitle(), forward ? QStringLiteral("Flip forward")
                                          : QStringLiteral("Flip backward"));
    QCOMPARE(f.coordinator.calls().last().hook, QStringLiteral("notifyUpdateItems"));
    QString notified;
    for (MvItemModel *item : living(f.coordinator.calls().last().items))
        notified += QLatin1Char(char('a' + items.indexOf(item)));
    QCOMPARE(notified, updated);
    f.coordinator.clear();
    f.stack.undo();
    QCOMPARE(QList<double>({items[0]->z(), items[1]->z(), items[2]->z()}), QList<double>({0, 1, 2}));
    QCOMPARE(f.takeNotifications(), QStringList({"notifyUpdateItems"}));
    f.stack.redo();
    QCOMPARE(QList<double>({items[0]->z(), items[1]->z(), items[2]->z()}), z);
    QCOMPARE(f.takeNotifications(), QStringList({"notifyUpdateItems"}));
}

// The editor wraps the flip in its own transaction: when the flip changes nothing, neither
// leaves an undo entry, and what could be redone still can.
void TestCanvasItemOps::flipThatChangesNothingKeepsTheHistory()
{
    OpsFixture f;
    MvItemModel *bottom = f.rect({0, 0, 10, 10});
    MvItemModel *top = f.rect({5, 0, 10, 10});
    f.canvas->refresh();
    f.selection.selectModels({bottom}, false);
    QVERIFY(f.canvas->flipSelectedItemsForward());
    f.stack.undo();
    QVERIFY(f.stack.canRedo());

    f.selection.selectModels({top}, false);
    XTransaction *outer = f.page()->createTransaction(QStringLiteral("Flip selection forward"));
    QVERIFY(!f.canvas->flipSelectedItemsForward());
    QCOMPARE(outer->commit(), nullptr);
    QCOMPARE(f.stack.count(), 1);
    QVERIFY(f.stack.canRedo());
    QCOMPARE(f.stack.redoTitle(), QStringLiteral("Flip forward"));
}

// Locking asks the coordinator for the items when the step runs, on do and on undo: granted,
// the items are selected and flagged; refused, nothing changes but the selection empties, and
// the command stays.
void TestCanvasItemOps::lockThroughTheCoordinator_data()
{
    QTest::addColumn<bool>("recording");
    QTest::addColumn<bool>("refuse");
    QTest::newRow("default coordinator") << false << false;
    QTest::newRow("refused") << true << true;
}

void TestCanvasItemOps::lockThroughTheCoordinator()
{
    QFETCH(bool, recording);
    QFETCH(bool, refuse);

    OpsFixture f(1, recording);
    MvItemModel *a = f.rect({0, 0, 10, 10});
    MvItemModel *b = f.rect({20, 0, 10, 10});
    f.canvas->refresh();
    f.selection.selectModels({a, b}, false);
    if (refuse)
        f.coordinator.setAnswer(RecordingCoordinator::Answer::Refuse);

    QVERIFY(f.canvas->lockSelectedItems());
    QCOMPARE(f.stack.count(), 1);
    QCOMPARE(f.stack.undoTitle(), QStringLiteral("Lock selected items"));
    QCOMPARE(a->isLocked(), !refuse);
    QCOMPARE(b->isLocked(), !refuse);
    if (refuse) {
        QCOMPARE(f.selection.count(), 0);
        QVERIFY(f.takeNotifications().isEmpty());
        return;
    }
    f.stack.undo();
    QVERIFY(!a->isLocked());
    QVERIFY(!b->isLocked());
    QCOMPARE(f.selection.models(), QList<MvItemModel *>({a, b}));
    f.stack.redo();
    QVERIFY(a->isLocked() && b->isLocked());

    f.selection.selectModels({a}, false);
    QVERIFY(f.canvas->unlockSelectedItems());
    QCOMPARE(f.stack.undoTitle(), QStringLiteral("Unlock selected items"));
    QVERIFY(!a->isLocked());
    QVERIFY(b->isLocked());
    QVERIFY(f.canvas->makeSelectedItemsInfiniteClone(true));
    QCOMPARE(f.stack.undoTitle(), QStringLiteral("Infinite clone selected items"));
    QVERIFY(a->isInfiniteClone());
    f.stack.undo();
    QVERIFY(!a->isInfiniteClone());
}

void TestCanvasItemOps::lockAllItems()
{
    OpsFixture f;
    QVERIFY(!f.canvas->lockAllItems()); // empty page
    MvItemModel *a = f.rect({0, 0, 10, 10});
    MvItemModel *b = f.rect({20, 0, 10, 10});
    b->setIsLocked(true);
    f.canvas->refresh();
    f.selection.selectModels({a}, false);
    f.coordinator.clear();

    QVERIFY(f.canvas->lockAllItems());
    QVERIFY(a->isLocked());
    QCOMPARE(f.selection.count(), 0);
    QCOMPARE(f.stack.undoTitle(), QStringLiteral("Lock all items"));
    QVERIFY(f.takeNotifications().isEmpty()); // only the local split whiteboard locks all
    f.stack.undo();
    QVERIFY(!a->isLocked());
    QVERIFY(b->isLocked());
    f.stack.redo();
    QVERIFY(f.canvas->lockAllItems()); // nothing left to lock: true, no entry
    QCOMPARE(f.stack.count(), 1);
}

// The move keeps the items it moved: undone and redone after the selection changed, it moves
// and announces those, not what is selected then.
void TestCanvasItemOps::moveUndoneAfterTheSelectionChanged()
{
    OpsFixture f;
    MvItemModel *moved = f.rect({0, 0, 10, 10});
    MvItemModel *other = f.rect({50, 0, 10, 10});
    f.canvas->refresh();
    f.selection.selectModels({moved}, false);
    // The offset is the selection frame's; the canvas shows the page at half size, so a frame
    // offset of 10 is 20 page units.
    QQuickItem *content = f.canvas->pageContentLayer();
    const QPointF step = content->mapFromItem(f.canvas, QPointF(10, 0))
                         - content->mapFromItem(f.canvas, QPointF(0, 0));
    QCOMPARE(step, QPointF(20, 0));
    f.coordinator.clear();

    QVERIFY(f.canvas->moveSelectedItems(10, 0));
    QCOMPARE(moved->position(), QPointF(20, 0));
    QCOMPARE(f.stack.undoTitle(), QStringLiteral("Move selected items"));
    QCOMPARE(f.coordinator.calls().last().hook, QStringLiteral("notifyUpdateItems"));
    QCOMPARE(living(f.coordinator.calls().last().items), QList<MvItemModel *>({moved}));

    f.selection.selectModels({other}, false);
    f.coordinator.clear();
    f.stack.undo();
    QCOMPARE(moved->position(), QPointF(0, 0));
    QCOMPARE(other->position(), QPointF(50, 0));
    QCOMPARE(f.coordinator.calls().last().hook, QStringLiteral("notifyUpdateItems"));
    QCOMPARE(living(f.coordinator.calls().last().items), QList<MvItemModel *>({moved}));
    f.stack.redo();
    QCOMPARE(moved->position(), QPointF(20, 0));
    QCOMPARE(other->position(), QPointF(50, 0));
}

void TestCanvasItemOps::groupAndUngroupSelection()
{
    OpsFixture f;
    MvItemModel *a = f.rect({0, 0, 10, 10});
    MvItemModel *between = f.rect({5, 0, 10, 10});
    MvItemModel *b = f.rect({10, 0, 10, 10});
    f.canvas->refresh();

    f.selection.selectModels({a}, false);
    QVERIFY(!f.canvas->groupSelectedItems()); // one item
    f.selection.selectModels({a, b}, false);
    QVERIFY(!f.canvas->isSelectedItemsInOneGroup());
    f.coordinator.clear();
    QVERIFY(f.canvas->groupSelectedItems());
    QCOMPARE(f.stack.undoTitle(), QStringLiteral("Group items"));
    const QString name = a->groupName();
    QVERIFY(!name.isEmpty());
    QCOMPARE(b->groupName(), name);
    QVERIFY(between->groupName().isEmpty());
    QVERIFY(f.canvas->isSelectedItemsInOneGroup());
    QVERIFY(!f.canvas->groupSelectedItems()); // already one group
    // a was restacked directly below b, above the item between them.
    QVERIFY(a->z() > between->z() && a->z() < b->z());
    const RecordingCoordinator::Call grouped = f.coordinator.calls().last();
    QCOMPARE(grouped.hook, QStringLiteral("notifyGroupItems"));
    QCOMPARE(grouped.groups.keys(), QStringList({name}));
    QCOMPARE(grouped.groups.value(name).first, QList<MvItemModel *>({a, b}));
    QCOMPARE(grouped.groups.value(name).second, QList<MvItemModel *>({a}));

    f.coordinator.clear();
    f.stack.undo();
    QVERIFY(a->groupName().isEmpty());
    QCOMPARE(a->z(), 0.0);
    QCOMPARE(f.takeNotifications(), QStringList({"notifyUngroupItems"}));
    f.stack.redo();
    QCOMPARE(a->groupName(), name);

    f.coordinator.clear();
    QVERIFY(f.canvas->ungroupSelectedItems());
    QCOMPARE(f.stack.undoTitle(), QStringLiteral("Ungroup items"));
    QVERIFY(a->groupName().isEmpty() && b->groupName().isEmpty());
    const RecordingCoordinator::Call ungrouped = f.coordinator.calls().last();
    QCOMPARE(ungrouped.hook, QStringLiteral("notifyUngroupItems"));
    QCOMPARE(ungrouped.groups.value(name).first, QList<MvItemModel *>({a, b}));
    QVERIFY(ungrouped.groups.value(name).second.isEmpty());
    f.coordinator.clear();
    f.stack.undo();
    QCOMPARE(b->groupName(), name);
    QCOMPARE(f.takeNotifications(), QStringList({"notifyGroupItems"}));
}

void TestCanvasItemOps::updateItemWritesPropertiesInOneStep()
{
    OpsFixture f;
    MvItemModel *item = f.rect({0, 0, 10, 10});
    item->setIsContentStretchable(true);
    QVERIFY(!f.canvas->updateItem(nullptr, {}));
    QVERIFY(f.canvas->updateItem(item, {{"x", 30}, {"width", 40}, {"opacity", 0.5}}));
    QCOMPARE(item->position(), QPointF(30, 0));
    QCOMPARE(item->width(), 40.0);
    QCOMPARE(item->opacity(), 0.5);
    QVERIFY(item->isContentStretchable());
    QCOMPARE(f.stack.count(), 1);
    QCOMPARE(f.stack.undoTitle(), QStringLiteral("Update item"));
    f.stack.undo();
    QCOMPARE(item->position(), QPointF(0, 0));
    QCOMPARE(item->width(), 10.0);
    QCOMPARE(item->opacity(), 1.0);
}

// The QML face: list, map and point arguments and the default offsets as script passes them.
void TestCanvasItemOps::operationsAreCallableFromScript()
{
    OpsFixture f;
    MvItemModel *item = f.rect({0, 0, 10, 10});
    f.canvas->refresh();
    f.selection.selectModels({item}, false);
    QJSValue run = f.engine.evaluate(QStringLiteral(R"JS(
        (function(canvas, item) {
            var log = [];
            log.push(canvas.updateItem(item, {x: 5, y: 6}));
            log.push(canvas.duplicateItems([item]));
            canvas.moveDuplicatedItems(Qt.point(1, 2));
            log.push(canvas.groupItems([item], "g"));
            log.push(canvas.isSelectedItemsInOneGroup());
            log.push(canvas.countMediaItems());
            log.push(canvas.deleteItems([item]));
            return log.join(",");
        })
    )JS"));
    QVERIFY2(run.isCallable(), qPrintable(run.toString()));
    const QJSValue result =
        run.call({f.engine.toScriptValue(f.canvas.data()), f.engine.toScriptValue(item)});
    QVERIFY2(!result.isError(), qPrintable(result.toString()));
    QCOMPARE(result.toString(), QStringLiteral("true,true,true,false,0,true"));
    const QList<MvItemModel *> copies = f.items();
    QCOMPARE(copies.size(), 1);
    // Duplicated 100 right and below the updated item, then moved by (1, 2).
    QCOMPARE(copies[0]->position(), QPointF(106, 108));
    QCOMPARE(f.stack.count(), 4);
}

// The page view updates only what an edit, its undo or its redo touched; whatever the order
// of the steps, it must end where a full reconcile of the page would: one view per item, in z
// order, and no view made again. The page holds a, b, c, d, e (z 0 to 4), b and c grouped.
void TestCanvasItemOps::viewsFollowEditsAsAFullRefreshWould_data()
{
    QTest::addColumn<QString>("script");

    QTest::newRow("undo of a delete in the middle of the stack") << "delete c; undo";
    QTest::newRow("redo of that delete") << "delete c; undo; redo";
    QTest::newRow("undo of deleting every other item") << "delete b d; undo";
    QTest::newRow("grouped paste") << "select b c; copy; paste";
    QTest::newRow("grouped paste, undone and redone") << "select b c; copy; paste; undo; redo";
    QTest::newRow("paste over an item raised to the top")
        << "select b c; copy; select a; forward; paste; undo; undo; redo";
    QTest::newRow("duplicate from the middle") << "select c; duplicate; undo; redo";
    QTest::newRow("flip backward to the bottom, undone") << "select d; backward; undo";
    QTest::newRow("delete all, undone") << "deleteAll; undo";
    QTest::newRow("delete all, undone, redone and undone") << "deleteAll; undo; redo; undo";
    QTest::newRow("duplicate of a selection spanning the stack")
        << "select a c e; duplicate; undo; redo";
    QTest::newRow("group, then delete the group, undone") << "select d e; group; delete d e; undo";
}

void TestCanvasItemOps::viewsFollowEditsAsAFullRefreshWould()
{
    QFETCH(QString, script);

    OpsFixture f;
    QMap<QString, MvItemModel *> named;
    for (int i = 0; i < 5; ++i) {
        const QString name(QChar('a' + i));
        named[name] = f.rect({i * 20.0, 0, 10, 10}, i == 1 || i == 2 ? "g" : QString());
        named[name]->setObjectName(name);
    }
    f.canvas->refresh();
    MvPageView *pageView = f.canvas->pageView();
    QVERIFY(pageView);
    QCOMPARE(differenceFromFullRefresh(pageView), QString());

    const QStringList steps = script.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &step : steps) {
        QStringList words = step.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString verb = words.takeFirst();
        QList<MvItemModel *> items;
        for (const QString &word : std::as_const(words))
            items << named.value(word);
        bool done = true;
        if (verb == "delete")
            done = f.canvas->deleteItems(items);
        else if (verb == "select")
            f.selection.selectModels(items, false);
        else if (verb == "copy")
            done = f.canvas->copySelectedItemsToClipboard();
        else if (verb == "paste")
            done = f.canvas->pasteItemsFromClipboard();
        else if (verb == "duplicate")
            done = f.canvas->duplicateSelectedItems();
        else if (verb == "forward")
            done = f.canvas->flipSelectedItemsForward();
        else if (verb == "backward")
            done = f.canvas->flipSelectedItemsBackward();
        else if (verb == "group")
            done = f.canvas->groupSelectedItems();
        else if (verb == "deleteAll")
            done = f.canvas->deleteAllItems(true);
        else if (verb == "undo")
            f.stack.undo();
        else if (verb == "redo")
            f.stack.redo();
        else
            QFAIL(qPrintable("unknown step " + verb));
        QVERIFY2(done, qPrintable(step));
    }
    QCOMPARE(f.canvas->pageView(), pageView);
    QCOMPARE(differenceFromFullRefresh(pageView), QString());
    QCOMPARE(stackedItemViews(pageView).size(), f.items().size());
}

// Many views leaving at once (more than the page view drops one by one) from among views that
// stay: those that stay keep their very views, in z order, as a full reconcile would have them.
// The page holds `count` items (z 0 to count - 1); "odd" names the items of odd z, "all" every
// item. On the large page an edit leaves more items than the page keeps, and more changes than
// the page view's journal takes for the items alone.
void TestCanvasItemOps::manyLeavingViewsKeepTheOthersInOrder_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("count");

    QTest::newRow("delete of every other item") << "delete odd" << 40;
    QTest::newRow("delete of every other item, undone") << "delete odd; undo" << 40;
    QTest::newRow("duplicate of every other item, undone") << "select odd; duplicate; undo" << 40;
    QTest::newRow("paste of the page, undone and redone and undone")
        << "select all; copy; paste; undo; redo; undo" << 40;
    QTest::newRow("delete of a large page, undone, redone and undone")
        << "delete all; undo; redo; undo" << 1200;
    QTest::newRow("duplicate of a large selection, undone")
        << "select all; duplicate; undo" << 1200;
}

void TestCanvasItemOps::manyLeavingViewsKeepTheOthersInOrder()
{
    QFETCH(QString, script);
    QFETCH(int, count);

    OpsFixture f;
    QList<MvItemModel *> all;
    QList<MvItemModel *> odd;
    for (int i = 0; i < count; ++i) {
        MvItemModel *item = f.rect({(i % 10) * 20.0, (i / 10) * 20.0, 10, 10});
        item->setObjectName(QStringLiteral("i%1").arg(i));
        all << item;
        if (i % 2 == 1)
            odd << item;
    }
    f.canvas->refresh();
    MvPageView *pageView = f.canvas->pageView();
    QVERIFY(pageView);
    QCOMPARE(differenceFromFullRefresh(pageView), QString());
    QHash<MvItemModel *, QPointer<QQuickItem>> viewOf;
    for (QQuickItem *view : stackedItemViews(pageView))
        viewOf.insert(MvItemModel::modelOfView(view), view);

    const QStringList steps = script.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &step : steps) {
        const QStringList words = step.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QList<MvItemModel *> &items = words.value(1) == "odd" ? odd : all;
        bool done = true;
        if (words.first() == "delete")
            done = f.canvas->deleteItems(items);
        else if (words.first() == "select")
            f.selection.selectModels(items, false);
        else if (words.first() == "copy")
            done = f.canvas->copySelectedItemsToClipboard();
        else if (words.first() == "paste")
            done = f.canvas->pasteItemsFromClipboard();
        else if (words.first() == "duplicate")
            done = f.canvas->duplicateSelectedItems();
        else if (words.first() == "undo")
            f.stack.undo();
        else if (words.first() == "redo")
            f.stack.redo();
        else
            QFAIL(qPrintable("unknown step " + step));
        QVERIFY2(done, qPrintable(step));
    }
    QCOMPARE(differenceFromFullRefresh(pageView), QString());
    QCOMPARE(stackedItemViews(pageView).size(), f.items().size());
    // The views of items that never left are the ones they had.
    const QStringList first = script.section(QLatin1Char(';'), 0, 0).split(QLatin1Char(' '));
    const bool deleted = first.value(0) == "delete";
    const QList<MvItemModel *> &gone = first.value(1) == "all" ? all : odd;
    for (MvItemModel *item : std::as_const(all)) {
        if (deleted && gone.contains(item))
            continue;
        QVERIFY2(viewOf.value(item), qPrintable(item->objectName()));
        QCOMPARE(pageView->findItemView(item), viewOf.value(item).data());
    }
}

#include "MvTestFamily.h"
MV_TEST_MAIN(TestCanvasItemOps)
#include "tst_canvasitemops.moc"
