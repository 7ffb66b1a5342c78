/*
 * Runs a canvas's page operations and checks the scene's page order, the shown page, the
 * coordinator's calls and the undo stack. One table feeds a generic test: callOperation turns a
 * row's operation name and arguments into a canvas call, while pageNames and notifications turn
 * the outcome into short strings that a row can spell out. Those strings rely on the pages being
 * named p0, p1 and so on before the operation runs. Separate tests cover what the table can't
 * express, such as the geometry of an inserted image and the values restored by undo. Each test
 * builds its own fixture, so scene and stack start fresh, while the image files share one
 * temporary folder.
 */
#include "CanvasFixture.h"

#include "MvImageModel.h"
#include "XCommand.h"
#include "XTransaction.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <cstdlib>  // for abs

// A statically linked QML module has to be named like this, or the linker may drop its plugin
// class. The QML text in WatermarkPage imports Mirvale.Models at run time, and no C++ reference
// stands for that import.
Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)
Q_IMPORT_QML_PLUGIN(Mirvale_ViewsPlugin)

namespace {

// Pages the test made are named p0, p1, ...; any other page (made by the operation) reads "+".
QString pageName(MvPageModel *page)
{
    // A null page gets a mark of its own, so it shows up as a readable difference in a compared
    // list instead of a crash.
    if (!page)
        return QStringLiteral("-");
    const QString name = page->objectName();
    // The name has to be exactly two characters long and start with p. So "px", the name the table
    // gives to duplicates, passes as it is, an unnamed page reads "+", and so would "p10": with
    // more than ten pages the tests could no longer tell an old page from a new one.
    return name.size() == 2 && name.startsWith(QLatin1Char('p')) ? name : QStringLiteral("+");
}

// Gives the page order as a list of strings taken from the scene at the time of the call. A stored
// result doesn't follow later edits, which lets operations() keep the order from before the edit
// and compare it after undo.
QStringList pageNames(MvSceneModel *scene)
{
    QStringList names;
    for (MvPageModel *page : scene->pages()->items())
        names << pageName(page);
    return names;
}

// The coordinator's notifications in order, e.g. "notifyInsertPage + p0" or
// "notifyDeleteItems 1 p1"; acquisitions and releases are left out.
QStringList notifications(const RecordingCoordinator &coordinator)
{
    QStringList result;
    for (const RecordingCoordinator::Call &call : coordinator.calls()) {
        if (!call.hook.startsWith(QLatin1String("notify")))
            continue;
        // The parts have a fixed order: hook, item count, page, source page, flag. A duplicate of
        // p0 named px therefore reads "notifyInsertPage px p0", the copy first. Page names are
        // looked up here and not when the call was recorded, so they show the name a page has now.
        QStringList parts{call.hook};
        if (!call.items.isEmpty())
            parts << QString::number(call.items.size());
        if (call.page)
            parts << pageName(call.page);
        if (call.from)
            parts << pageName(call.from);
        // The flag is printed for this hook alone, since expected strings for the other hooks
        // don't mention one. In the table it is true for moved pages and false for background
        // edits.
        if (call.hook == QLatin1String("notifyUpdatePage"))
            parts << (call.flag ? QStringLiteral("true") : QStringLiteral("false"));
        result << parts.join(QLatin1Char(' '));
    }
    return result;
}

// Writes a PNG of the given size; the path as a file URL.
QUrl writeImage(const QTemporaryDir &dir, const QString &name, const QSize &size)
{
    const QString path = dir.filePath(name);
    QImage image(size, QImage::Format_ARGB32);
    // QImage leaves the pixels of a new image uninitialised, so they are filled before they are
    // saved.
    image.fill(Qt::red);
    // The QtTest check macros return without a value, which a function returning a URL can't do. A
    // failed write therefore ends the program, before a test could mistake the absent file for a
    // result.
    if (!image.save(path))
        qFatal("[FAIL] cannot write %s", qPrintable(path));
    return QUrl::fromLocalFile(path);
}

// Calls one page operation on the canvas; a returned object counts as true.
bool callOperation(CanvasFixture &f, const QString &op, const QVariantList &args)
{
    MvCanvasView *canvas = f.canvas;
    // QList::at needs an index in range, hence the size check. The calls below use value(), which
    // gives an invalid variant for an argument left out: that reads as 0, an empty map or an empty
    // URL.
    const QVariantMap props = args.size() > 2 ? args.at(2).toMap() : QVariantMap();
    if (op == QLatin1String("insertPage"))
        return canvas->insertPage(args.value(0).toInt(), args.value(1).toMap()) != nullptr;
    if (op == QLatin1String("insertPageImage"))
        return canvas->insertPageImage(args.value(0).toUrl(), args.value(1).toMap()) != nullptr;
    if (op == QLatin1String("duplicatePage"))
        return canvas->duplicatePage(args.value(0).toInt(), args.value(1).toInt(), props);
    if (op == QLatin1String("movePage"))
        return canvas->movePage(args.value(0).toInt(), args.value(1).toInt());
    if (op == QLatin1String("deletePage"))
        return canvas->deletePage(args.value(0).toInt());
    // The row gives a page index, since no page exists yet when the table is built. The index is
    // resolved here, against the fixture of the running row.
    if (op == QLatin1String("updatePage"))
        return canvas->updatePage(f.page(args.value(0).toInt()), args.value(1).toMap());
    if (op == QLatin1String("updateBackgroundColor"))
        return canvas->updateBackgroundColor(args.value(0).value<QColor>());
    if (op == QLatin1String("updateBackgroundStyle"))
        return canvas->updateBackgroundStyle(args.value(0).toInt());
    if (op == QLatin1String("updateBackgroundImage"))
        return canvas->updateBackgroundImage(args.value(0).toUrl());
    // A misspelt operation in a table row stops the program. Returning false instead would let a
    // row that expects a refusal pass without having called anything.
    qFatal("[FAIL] unknown operation %s", qPrintable(op));
    return false;
}

// A page model with a property of the hint's name and the watermark flag of the program's
// pages, so that both can be seen reaching (or not reaching) the page.
const char *const WatermarkPage = R"QML(
import Mirvale.Models
MVLPageModel {
    property var hint_no_coordinator: "unset"
    property bool isWatermarkVisible: false
}
)QML";

} // namespace

// The folder belongs to the test object and outlives the fixtures, so pages can refer to image
// files for the whole of a test. Several tests write grid.png there; it has the same size and
// colour each time, so their order doesn't matter.
class TestCanvasPageOps : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void operations_data();
    void operations();
    void hintsNeverReachThePage();
    void insertPageImageContinuesTheShownPage();
    void insertPageImageGeometry_data();
    void insertPageImageGeometry();
    void insertPageImageWithoutImageModelLeavesNoPage();
    void backgroundStepsNotifyTheEditedPage();
    void backgroundValuesUndo();
    void sameColorClearsTheBackgroundImage();
    void unknownBackgroundStyleIsRefused();
    void updatePageWritesRoomKeys();
    void operationsWithoutSceneDoNothing();

private:
    // Background images are read from the scene's folder only: the test's files live there.
    void useTestFolder(CanvasFixture &f) const
    {
        // The closing slash makes the URL stand for a folder. Without it, resolving a relative
        // name against the URL would replace the last path segment instead of adding to it.
        f.scene->setDataFolder(QUrl::fromLocalFile(m_dir.path() + QLatin1Char('/')));
    }

    QTemporaryDir m_dir;
};

void TestCanvasPageOps::initTestCase()
{
    // QTemporaryDir reports a failed creation only through isValid(). When initTestCase fails,
    // QtTest runs none of the test functions, so no test writes to a folder that isn't there.
    QVERIFY(m_dir.isValid());
}

// ---- the table of operations ----

void TestCanvasPageOps::operations_data()
{
    QTest::addColumn<int>("pageCount");
    QTest::addColumn<int>("shown");
    QTest::addColumn<bool>("filledShownPage"); // an item on the shown page
    QTest::addColumn<QString>("op");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<QString>("warning"); // "[FAIL]" text expected, empty for none
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("pagesAfter");
    QTest::addColumn<int>("shownAfter");
    QTest::addColumn<QString>("title"); // empty: no undo entry
    QTest::addColumn<QStringList>("onDo");
    QTest::addColumn<QStringList>("onUndo");

    // Two characters beginning with p, so that pageName prints the name unchanged and a copy can
    // be told from p0, p1 and p2.
    const QVariantMap named{{"objectName", "px"}};
    const QStringList none;
    // Only the URL is made here. The file itself is written at the start of operations(), so it
    // exists by the time a row uses it.
    const QUrl image = QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("table.png")));

    // The shown page stays the same page, so its index moves when something is inserted before it:
    // p2 goes from 2 to 3.
    QTest::newRow("insert at 0 keeps the shown page")
        << 3 << 2 << false << "insertPage" << QVariantList{0, QVariantMap()} << QString() << true
        << QStringList{"+", "p0", "p1", "p2"} << 3 << "Insert page"
        << QStringList{"notifyInsertPage +"} << QStringList{"notifyDeletePage +"};
    // Index -1 stands for the end. The hint silences the coordinator and nothing else: the undo
    // entry is still made, while both notification lists stay empty.
    QTest::newRow("insert at the end without coordinator")
        << 3 << 0 << false << "insertPage"
        << QVariantList{-1, QVariantMap{{"hint_no_coordinator", true}}} << QString() << true
        << QStringList{"p0", "p1", "p2", "+"} << 0 << "Insert page" << none << none;
    // An empty shown page takes the image itself. No page is added, so only the item is notified
    // and the shown index stays at 1.
    QTest::newRow("image on the empty shown page")
        << 3 << 1 << false << "insertPageImage" << QVariantList{image, QVariantMap()} << QString()
        << true << QStringList{"p0", "p1", "p2"} << 1 << "Insert page image"
        << QStringList{"notifyInsertItems 1"} << QStringList{"notifyDeleteItems 1 p1"};
    // With an item on p1 the image goes to a new page right after it, at index 2, which then
    // becomes the shown page. Undo notifies in reverse, the item before its page, and both belong
    // to a single undo entry.
    QTest::newRow("image after the filled shown page")
        << 3 << 1 << true << "insertPageImage" << QVariantList{image, QVariantMap()} << QString()
        << true << QStringList{"p0", "p1", "+", "p2"} << 2 << "Insert page image"
        << QStringList{"notifyInsertPage +", "notifyInsertItems 1"}
        << QStringList{"notifyDeleteItems 1 +", "notifyDeletePage +"};
    QTest::newRow("image without coordinator")
        << 1 << 0 << true << "insertPageImage"
        << QVariantList{image, QVariantMap{{"hint_no_coordinator", true}}} << QString() << true
        << QStringList{"p0", "+"} << 1 << "Insert page image" << none << none;
    QTest::newRow("duplicate to the end")
        << 3 << 1 << false << "duplicatePage" << QVariantList{0, -1, named} << QString() << true
        << QStringList{"p0", "p1", "p2", "px"} << 1 << "Duplicate page"
        << QStringList{"notifyInsertPage px p0"} << QStringList{"notifyDeletePage px"};
    // The source index counts in the order before the insertion: index 2 is p2. The copy lands at
    // 0 and pushes the shown p1 from 1 to 2.
    QTest::newRow("duplicate before the shown page")
        << 3 << 1 << false << "duplicatePage" << QVariantList{2, 0, named} << QString() << true
        << QStringList{"px", "p0", "p1", "p2"} << 2 << "Duplicate page"
        << QStringList{"notifyInsertPage px p2"} << QStringList{"notifyDeletePage px"};
    // Valid source indexes run from 0 to the count minus one, so 3 is already refused with three
    // pages.
    QTest::newRow("duplicate from beyond")
        << 3 << 0 << false << "duplicatePage" << QVariantList{3, -1, named}
        << "[FAIL] invalid index to duplicate page from: 3 count: 3" << false
        << QStringList{"p0", "p1", "p2"} << 0 << QString() << none << none;
    QTest::newRow("duplicate to beyond")
        << 3 << 0 << false << "duplicatePage" << QVariantList{0, 4, named}
        << "[FAIL] invalid index to duplicate page to: 4 count: 3" << false
        << QStringList{"p0", "p1", "p2"} << 0 << QString() << none << none;
    QTest::newRow("move the shown page to the last index")
        << 3 << 0 << false << "movePage" << QVariantList{0, 2} << QString() << true
        << QStringList{"p1", "p2", "p0"} << 2 << "Move page"
        << QStringList{"notifyUpdatePage p0 true"} << QStringList{"notifyUpdatePage p0 true"};
    // A target equal to the page count is taken as the last index, here 3 as 2. The shown p1 isn't
    // the one moved, yet its index drops from 1 to 0 because p0 left its place before it.
    QTest::newRow("move to the page count goes to the end")
        << 3 << 1 << false << "movePage" << QVariantList{0, 3} << QString() << true
        << QStringList{"p1", "p2", "p0"} << 0 << "Move page"
        << QStringList{"notifyUpdatePage p0 true"} << QStringList{"notifyUpdatePage p0 true"};
    // Target 3 becomes 2, which is where the page already is. That counts as success but changes
    // nothing, so there is neither an undo entry nor a notification.
    QTest::newRow("move the last page to the page count")
        << 3 << 1 << false << "movePage" << QVariantList{2, 3} << QString() << true
        << QStringList{"p0", "p1", "p2"} << 1 << QString() << none << none;
    QTest::newRow("move onto itself")
        << 3 << 1 << false << "movePage" << QVariantList{1, 1} << QString() << true
        << QStringList{"p0", "p1", "p2"} << 1 << QString() << none << none;
    QTest::newRow("move to beyond the page count")
        << 3 << 1 << false << "movePage" << QVariantList{0, 4}
        << "[FAIL] invalid index to move page to: 4 count: 3" << false
        << QStringList{"p0", "p1", "p2"} << 1 << QString() << none << none;
    // As a source, -1 has no meaning of "the end", unlike the position given to insertPage and
    // duplicatePage.
    QTest::newRow("move from below")
        << 3 << 1 << false << "movePage" << QVariantList{-1, 0}
        << "[FAIL] invalid index to move page from: -1 count: 3" << false
        << QStringList{"p0", "p1", "p2"} << 1 << QString() << none << none;
    QTest::newRow("delete a page before the shown one")
        << 3 << 2 << false << "deletePage" << QVariantList{0} << QString() << true
        << QStringList{"p1", "p2"} << 1 << "Delete page"
        << QStringList{"notifyDeletePage p0"} << QStringList{"notifyInsertPage p0"};
    // The index stays at 1 and now means p2, the page that moved up. When the shown page was the
    // last one, as in the next row, the index falls back by one instead.
    QTest::newRow("delete the shown middle page")
        << 3 << 1 << false << "deletePage" << QVariantList{1} << QString() << true
        << QStringList{"p0", "p2"} << 1 << "Delete page"
        << QStringList{"notifyDeletePage p1"} << QStringList{"notifyInsertPage p1"};
    QTest::newRow("delete the shown last page")
        << 3 << 2 << false << "deletePage" << QVariantList{2} << QString() << true
        << QStringList{"p0", "p1"} << 1 << "Delete page"
        << QStringList{"notifyDeletePage p2"} << QStringList{"notifyInsertPage p2"};
    // The last remaining page isn't taken out: p0 is still there afterwards and the shown index
    // stays 0. The coordinator hears of a scene reset in both directions, not of a deleted and an
    // inserted page.
    QTest::newRow("delete the only page")
        << 1 << 0 << true << "deletePage" << QVariantList{0} << QString() << true
        << QStringList{"p0"} << 0 << "Delete page" << QStringList{"notifyResetScene p0"}
        << QStringList{"notifyResetScene p0"};
    QTest::newRow("delete beyond")
        << 3 << 0 << false << "deletePage" << QVariantList{3}
        << "[FAIL] invalid index to delete page: 3 count: 3" << false
        << QStringList{"p0", "p1", "p2"} << 0 << QString() << none << none;
    QTest::newRow("new background colour")
        << 2 << 1 << false << "updateBackgroundColor" << QVariantList{QColor(Qt::red)} << QString()
        << true << QStringList{"p0", "p1"} << 1 << "Change background color"
        << QStringList{"notifyUpdatePage p1 false"} << QStringList{"notifyUpdatePage p1 false"};
    // operations() paints the pages white beforehand, so this is no change, and the result is
    // false. Moving a page onto itself also changes nothing but returns true.
    QTest::newRow("same background colour without image")
        << 2 << 1 << false << "updateBackgroundColor" << QVariantList{QColor(Qt::white)}
        << QString() << false << QStringList{"p0", "p1"} << 1 << QString() << none << none;
    QTest::newRow("background style")
        << 2 << 0 << false << "updateBackgroundStyle" << QVariantList{int(MvPageModel::StyleGrid)}
        << QString() << true << QStringList{"p0", "p1"} << 0 << "Change background style"
        << QStringList{"notifyUpdatePage p0 false"} << QStringList{"notifyUpdatePage p0 false"};
    QTest::newRow("background image")
        << 2 << 0 << false << "updateBackgroundImage"
        << QVariantList{image} << QString() << true
        << QStringList{"p0", "p1"} << 0 << "Change background image"
        << QStringList{"notifyUpdatePage p0 false"} << QStringList{"notifyUpdatePage p0 false"};
    // One refused key doesn't stop the others from being written. The edited page 1 isn't the
    // shown one, and the coordinator is told nothing about this operation.
    QTest::newRow("update page, a refused key skipped")
        << 2 << 0 << false << "updatePage"
        << QVariantList{1, QVariantMap{{"backgroundStyle", 2}, {"scale", 2.0}}} << QString()
        << true << QStringList{"p0", "p1"} << 0 << "Update page" << none << none;
    QTest::newRow("update page with refused keys only")
        << 2 << 0 << false << "updatePage" << QVariantList{1, QVariantMap{{"scale", 2.0}}}
        << QString() << false << QStringList{"p0", "p1"} << 0 << QString() << none << none;
}

void TestCanvasPageOps::operations()
{
    QFETCH(int, pageCount);
    QFETCH(int, shown);
    QFETCH(bool, filledShownPage);
    QFETCH(QString, op);
    QFETCH(QVariantList, args);
    QFETCH(QString, warning);
    QFETCH(bool, result);
    QFETCH(QStringList, pagesAfter);
    QFETCH(int, shownAfter);
    QFETCH(QString, title);
    QFETCH(QStringList, onDo);
    QFETCH(QStringList, onUndo);

    writeImage(m_dir, QStringLiteral("table.png"), QSize(40, 30));
    CanvasFixture f(pageCount);
    useTestFolder(f);
    // Names and colours are written straight to the models. The undo checks below expect a count
    // of exactly 0 or 1, so the preparation must leave nothing on the stack.
    for (int i = 0; i < pageCount; ++i) {
        f.page(i)->setObjectName(QStringLiteral("p%1").arg(i));
        f.page(i)->setBackgroundColor(QColor(Qt::white));
    }
    if (filledShownPage)
        f.addItem(f.page(shown), MvModuleItem::TypeRect, QRectF(10, 10, 50, 50));
    f.canvas->setPageIndex(shown);
    // The page pointers are kept along with the names. Names alone couldn't show whether undo
    // returned the same objects or equal copies.
    const QList<MvPageModel *> pagesBefore = f.scene->pages()->items();
    const QStringList namesBefore = pageNames(f.scene);
    // Calls recorded during the preparation are dropped, so that the lists compared below hold the
    // operation's own.
    f.coordinator.clear();

    // An ignored message is also a required one: QtTest fails the test when it doesn't arrive.
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    // Both updatePage rows pass a "scale" key, so this message is due in each of them. A new row
    // for that operation without the key would fail here.
    if (op == QLatin1String("updatePage"))
        QTest::ignoreMessage(QtInfoMsg, "[SKIP] page key not updatable: scale");
    QCOMPARE(callOperation(f, op, args), result);

    QCOMPARE(pageNames(f.scene), pagesAfter);
    QCOMPARE(f.canvas->pageIndex(), shownAfter);
    QCOMPARE(f.canvas->pageModel(), f.page(shownAfter));
    QVERIFY(f.canvas->pageView());
    QCOMPARE(f.canvas->pageView(), f.canvas->findPageView(f.canvas->pageModel()));
    QCOMPARE(notifications(f.coordinator), onDo);
    // An empty title means that the operation was refused or had nothing to change. The stack must
    // then be empty, and there is nothing to undo or redo.
    if (title.isEmpty()) {
        QCOMPARE(f.stack.count(), 0);
        return;
    }
    QCOMPARE(f.stack.count(), 1);
    QCOMPARE(f.stack.undoTitle(), title);

    // Undo brings back the very pages (not copies) and the page shown before.
    f.coordinator.clear();
    f.stack.undo();
    QCOMPARE(f.scene->pages()->items(), pagesBefore);
    QCOMPARE(pageNames(f.scene), namesBefore);
    QCOMPARE(f.canvas->pageIndex(), shown);
    QCOMPARE(f.canvas->pageView(), f.canvas->findPageView(f.page(shown)));
    QCOMPARE(notifications(f.coordinator), onUndo);

    // Redo has to repeat the first run exactly, down to the order of the notifications, and show
    // the same page again.
    f.coordinator.clear();
    f.stack.redo();
    QCOMPARE(pageNames(f.scene), pagesAfter);
    QCOMPARE(f.canvas->pageIndex(), shownAfter);
    QCOMPARE(notifications(f.coordinator), onDo);

    // The shown page and its neighbours have a view, far pages none; only the shown one is
    // visible.
    const QList<MvPageModel *> pages = f.scene->pages()->items();
    // The two limits leave a band between them. A page within NearbyPages must have a view, one
    // beyond KeptPages must not, and one in between may have either; this is why the visibility
    // check first asks whether there is a view.
    for (int i = 0; i < pages.size(); ++i) {
        MvPageView *view = f.canvas->findPageView(pages.at(i));
        const int distance = std::abs(i - f.canvas->pageIndex());
        if (distance <= MvCanvasView::NearbyPages)
            QVERIFY(view);
        else if (distance > MvCanvasView::KeptPages)
            QVERIFY(!view);
        if (view)
            QCOMPARE(view->isVisible(), pages.at(i) == f.canvas->pageModel());
    }
}

// ---- insertion details ----

void TestCanvasPageOps::hintsNeverReachThePage()
{
    CanvasFixture f(1);
    QQmlComponent component(&f.engine);
    component.setData(WatermarkPage, QUrl(QStringLiteral("qrc:/canvastest/page.qml")));
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    f.module->setPageModel(&component);

    // Both keys match a property that the page type declares. The hint's property keeping "unset"
    // thus shows that the key was held back, not that it had nowhere to go, while the ordinary key
    // arrives.
    MvPageModel *page =
        f.canvas->insertPage(-1, {{"hint_no_coordinator", true}, {"isWatermarkVisible", true}});
    QVERIFY(page);
    QCOMPARE(page->property("hint_no_coordinator").toString(), QStringLiteral("unset"));
    QCOMPARE(page->property("isWatermarkVisible").toBool(), true);
    QCOMPARE(page->backgroundColor(), f.canvas->defaultBackgroundColor());
    QCOMPARE(page->maxScale(), f.canvas->maxScale());
    QVERIFY(notifications(f.coordinator).isEmpty());
    // The component is declared after the fixture and so is destroyed before it. The module is
    // made to let go of it first, or it would hold a dangling pointer while the fixture is taken
    // down.
    f.module->setPageModel(nullptr);
}

void TestCanvasPageOps::insertPageImageContinuesTheShownPage()
{
    CanvasFixture f(2);
    useTestFolder(f);
    MvPageModel *shown = f.page(0);
    // The item makes the shown page count as filled. On an empty page the image would go onto that
    // page, and there would be no new page to compare.
    f.addItem(shown, MvModuleItem::TypeRect, QRectF(0, 0, 10, 10));
    shown->setBackgroundColor(QColor(Qt::yellow));
    shown->setBackgroundStyle(MvPageModel::StyleSpot);
    const QUrl url = writeImage(m_dir, QStringLiteral("continue.png"), QSize(20, 10));
    shown->setBackgroundImage(url);
    shown->setVisibleRect(QRectF(100, 50, 960, 540));

    MvImageModel *image = f.canvas->insertPageImage(
        url, {{"isLocked", true}, {"isInfiniteClone", true}, {"hint_no_coordinator", false}});
    QVERIFY(image);
    // The new page sits right after the shown one and has pushed the fixture's second page to
    // index 2.
    MvPageModel *target = f.page(1);
    QVERIFY(target != shown);
    QCOMPARE(image->page(), target);
    QCOMPARE(target->items()->count(), 1);
    QCOMPARE(image->url(), url);
    QVERIFY(image->isLocked());
    QVERIFY(image->isInfiniteClone());
    QCOMPARE(target->backgroundColor(), QColor(Qt::yellow));
    QCOMPARE(target->backgroundStyle(), MvPageModel::StyleSpot);
    QCOMPARE(target->backgroundImage(), shown->backgroundImage());
    QCOMPARE(target->maxVisibleRect(), shown->maxVisibleRect());
    QCOMPARE(target->visibleRect(), shown->visibleRect());
    QCOMPARE(f.canvas->pageModel(), target);
    // The image's view exists in the shown page view.
    QVERIFY(f.canvas->findItemView(image));

    // One undo takes the page and the image away together.
    f.stack.undo();
    QCOMPARE(f.scene->pageCount(), 2);
    QCOMPARE(f.canvas->pageModel(), shown);
    QVERIFY(f.scene->indexOfPage(target) < 0);
}

void TestCanvasPageOps::insertPageImageGeometry_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content"); // written as is; empty: a PNG of `size`
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRectF>("visibleRect");
    QTest::addColumn<QVariantMap>("props");
    QTest::addColumn<QRectF>("expected");

    const QRectF full(0, 0, 1920, 1080);
    // Scaled by 1920 / 3000 = 0.64 the image becomes 1920 x 640. Centred in a height of 1080 it
    // starts at (1080 - 640) / 2 = 220.
    QTest::newRow("wide image fitted to the width")
        << "wide.png" << QByteArray() << QSize(3000, 1000) << full << QVariantMap()
        << QRectF(0, 220, 1920, 640);
    // An image that fits is not enlarged, just centred: (1920 - 100) / 2 = 910 and (1080 - 100) /
    // 2 = 490.
    QTest::newRow("small image kept, centred")
        << "small.png" << QByteArray() << QSize(100, 100) << full << QVariantMap()
        << QRectF(910, 490, 100, 100);
    // The scale is now 960 / 3000 = 0.32, giving 960 x 320. The top is the rectangle's own 100
    // plus (540 - 320) / 2, hence 210.
    QTest::newRow("fitted into the page's own visible rectangle")
        << "zoomed.png" << QByteArray() << QSize(3000, 1000) << QRectF(100, 100, 960, 540)
        << QVariantMap() << QRectF(100, 210, 960, 320);
    // Half the viewport's height is 540, so the square image grows to 540 x 540. Centred on (1900,
    // 100) it would start at (1630, -170); it is moved back inside, to 1920 - 540 = 1380 and 0.
    QTest::newRow("caller's hints")
        << "hinted.png" << QByteArray() << QSize(100, 100) << full
        << QVariantMap{{"hint_size_ratio_min", 0.5}, {"hint_position", QPointF(1900, 100)}}
        << QRectF(1380, 0, 540, 540);
    QTest::newRow("corrupt file takes the viewport")
        << "corrupt.png" << QByteArray("not an image") << QSize() << full << QVariantMap()
        << QRectF(0, 0, 1920, 1080);
    QTest::newRow("missing file takes the viewport")
        << "" << QByteArray() << QSize() << full << QVariantMap() << QRectF(0, 0, 1920, 1080);
}

void TestCanvasPageOps::insertPageImageGeometry()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QSize, size);
    QFETCH(QRectF, visibleRect);
    QFETCH(QVariantMap, props);
    QFETCH(QRectF, expected);

    // No test writes this file, so the URL stands for a missing picture unless one of the branches
    // below replaces it.
    QUrl url = QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("missing.png")));
    if (!file.isEmpty() && !content.isEmpty()) {
        // The file object goes out of scope at the end of this branch, which flushes and closes it
        // before the canvas reads the picture.
        QFile out(m_dir.filePath(file));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
        url = QUrl::fromLocalFile(out.fileName());
    } else if (!file.isEmpty()) {
        url = writeImage(m_dir, file, size);
    }
    CanvasFixture f(1);
    f.page(0)->setVisibleRect(visibleRect);
    MvImageModel *image = f.canvas->insertPageImage(url, props);
    QVERIFY(image);
    QCOMPARE(image->page(), f.page(0));
    QCOMPARE(QRectF(image->position(), image->size()), expected);
}

void TestCanvasPageOps::insertPageImageWithoutImageModelLeavesNoPage()
{
    CanvasFixture f(1);
    // Only a filled page makes the operation need a new one, so without this item the test
    // couldn't show that no empty page is left behind.
    f.addItem(f.page(0), MvModuleItem::TypeRect, QRectF(0, 0, 10, 10));
    QVERIFY(f.module->items()->remove(MvModuleItem::TypeImage));
    f.coordinator.clear();

    // Two warnings are expected and the order of these calls matters. QtTest tries the entries in
    // the order they were added and uses each once, so the broad pattern takes the first warning
    // and leaves the exact text for the second.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("\\[FAIL\\].*")));
    QTest::ignoreMessage(QtWarningMsg,
                         "[FAIL] the registry makes no image model: no page image inserted");
    QVERIFY(!f.canvas->insertPageImage(QUrl(QStringLiteral("file:///none.png")), {}));
    QCOMPARE(f.scene->pageCount(), 1);
    QCOMPARE(f.canvas->pageIndex(), 0);
    QCOMPARE(f.stack.count(), 0);
    QVERIFY(notifications(f.coordinator).isEmpty());
}

// ---- backgrounds and page maps ----

void TestCanvasPageOps::backgroundStepsNotifyTheEditedPage()
{
    CanvasFixture f(2);
    f.page(0)->setObjectName(QStringLiteral("p0"));
    f.page(1)->setObjectName(QStringLiteral("p1"));
    f.canvas->setPageIndex(1);
    QVERIFY(f.canvas->updateBackgroundStyle(MvPageModel::StyleHLine));
    // Another page is shown when the edit is undone and redone.
    f.canvas->setPageIndex(0);
    f.coordinator.clear();
    f.stack.undo();
    f.stack.redo();
    // Both calls name p1, the page that was edited, although p0 is shown by then. The undo step
    // has to remember its page and not ask the canvas for the current one.
    QCOMPARE(notifications(f.coordinator),
             (QStringList{"notifyUpdatePage p1 false", "notifyUpdatePage p1 false"}));
    QCOMPARE(f.page(1)->backgroundStyle(), MvPageModel::StyleHLine);
    QCOMPARE(f.page(0)->backgroundStyle(), MvPageModel::StyleNone);
}

void TestCanvasPageOps::backgroundValuesUndo()
{
    CanvasFixture f(1);
    useTestFolder(f);
    MvPageModel *page = f.page(0);
    const QUrl image = writeImage(m_dir, QStringLiteral("grid.png"), QSize(8, 8));
    const QUrl dots = writeImage(m_dir, QStringLiteral("dots.png"), QSize(8, 8));
    // Set directly on the model, so it isn't an undo step. The three steps to come are colour,
    // image and style.
    page->setBackgroundImage(image);
    const QColor original = page->backgroundColor();

    QVERIFY(f.canvas->updateBackgroundColor(QColor(Qt::blue)));
    QCOMPARE(page->backgroundColor(), QColor(Qt::blue));
    QVERIFY(page->backgroundImage().isEmpty());
    QVERIFY(f.canvas->updateBackgroundImage(dots));
    QVERIFY(f.canvas->updateBackgroundStyle(MvPageModel::StyleTriangle));

    f.stack.undo();
    QCOMPARE(page->backgroundStyle(), MvPageModel::StyleNone);
    // This takes back the dots. The image before them was empty, because the colour change had
    // cleared it.
    f.stack.undo();
    QVERIFY(page->backgroundImage().isEmpty());
    // The colour step restores two values, the colour and the image it removed.
    f.stack.undo();
    QCOMPARE(page->backgroundColor(), original);
    QCOMPARE(page->backgroundImage(), image);
}

void TestCanvasPageOps::sameColorClearsTheBackgroundImage()
{
    CanvasFixture f(1);
    useTestFolder(f);
    MvPageModel *page = f.page(0);
    const QUrl image = writeImage(m_dir, QStringLiteral("grid.png"), QSize(8, 8));
    page->setBackgroundImage(image);
    // The colour is already the page's own, but a background image covers it. Removing the image
    // is a change, so the result is true and there is a step to undo, unlike in the table row for
    // a page without an image.
    QVERIFY(f.canvas->updateBackgroundColor(page->backgroundColor()));
    QVERIFY(page->backgroundImage().isEmpty());
    QCOMPARE(f.stack.undoTitle(), QStringLiteral("Change background color"));
    f.stack.undo();
    QCOMPARE(page->backgroundImage(), image);
}

void TestCanvasPageOps::unknownBackgroundStyleIsRefused()
{
    CanvasFixture f(1);
    QTest::ignoreMessage(QtWarningMsg, "[FAIL] unknown background style: 99");
    QVERIFY(!f.canvas->updateBackgroundStyle(99));
    QCOMPARE(f.page(0)->backgroundStyle(), MvPageModel::StyleNone);
    QCOMPARE(f.stack.count(), 0);
}

void TestCanvasPageOps::updatePageWritesRoomKeys()
{
    CanvasFixture f(1);
    useTestFolder(f);
    QQmlComponent component(&f.engine);
    component.setData(WatermarkPage, QUrl(QStringLiteral("qrc:/canvastest/page.qml")));
    f.module->setPageModel(&component);
    MvPageModel *page = f.canvas->insertPage(-1, {});
    QVERIFY(page);
    const QUrl image = writeImage(m_dir, QStringLiteral("grid.png"), QSize(8, 8));

    // The first seven keys can be written, among them one that only the page's QML type declares.
    // The last two are refused with a message each and must leave the page's items and bounds
    // alone.
    const QVariantMap props{
        {"objectName", "renamed"},
        {"backgroundColor", QColor(Qt::green)},
        {"backgroundStyle", int(MvPageModel::StyleGrid)},
        {"backgroundImage", image},
        {"visibleRect", QRectF(10, 20, 960, 540)},
        {"maxVisibleRect", QRectF(0, 0, 3840, 2160)},
        {"isWatermarkVisible", true},
        {"items", QVariant()},
        {"boundingRect", QRectF(1, 2, 3, 4)},
    };
    QTest::ignoreMessage(QtInfoMsg, "[SKIP] page key not updatable: items");
    QTest::ignoreMessage(QtInfoMsg, "[SKIP] page key not updatable: boundingRect");
    QVERIFY(f.canvas->updatePage(page, props));
    QCOMPARE(page->objectName(), QStringLiteral("renamed"));
    QCOMPARE(page->backgroundColor(), QColor(Qt::green));
    QCOMPARE(page->backgroundStyle(), MvPageModel::StyleGrid);
    QCOMPARE(page->backgroundImage(), image);
    QCOMPARE(page->visibleRect(), QRectF(10, 20, 960, 540));
    QCOMPARE(page->maxVisibleRect(), QRectF(0, 0, 3840, 2160));
    QCOMPARE(page->property("isWatermarkVisible").toBool(), true);
    QVERIFY(page->boundingRect() != QRectF(1, 2, 3, 4));
    QVERIFY(page->items());
    QCOMPARE(f.stack.undoTitle(), QStringLiteral("Update page"));

    f.stack.undo();
    QCOMPARE(page->backgroundColor(), f.canvas->defaultBackgroundColor());
    QCOMPARE(page->backgroundStyle(), MvPageModel::StyleNone);
    QVERIFY(page->backgroundImage().isEmpty());
    QVERIFY(!f.canvas->updatePage(nullptr, props));
    f.module->setPageModel(nullptr);
}

void TestCanvasPageOps::operationsWithoutSceneDoNothing()
{
    CanvasFixture f(0);
    QVERIFY(!f.canvas->insertPage(-1, {}));
    QVERIFY(!f.canvas->insertPageImage(QUrl(), {}));
    QVERIFY(!f.canvas->updateBackgroundColor(QColor(Qt::red)));
    QVERIFY(!f.canvas->updateBackgroundStyle(MvPageModel::StyleGrid));
    QVERIFY(!f.canvas->updateBackgroundImage(QUrl()));
    // Delete and move check their index before anything else, so with no pages they report a count
    // of 0.
    QTest::ignoreMessage(QtWarningMsg, "[FAIL] invalid index to delete page: 0 count: 0");
    QVERIFY(!f.canvas->deletePage(0));
    QTest::ignoreMessage(QtWarningMsg, "[FAIL] invalid index to move page from: 0 count: 0");
    QVERIFY(!f.canvas->movePage(0, 1));
    QVERIFY(notifications(f.coordinator).isEmpty());
}

#include "MvTestFamily.h"
MV_TEST_MAIN(TestCanvasPageOps)
#include "tst_canvaspageops.moc"
