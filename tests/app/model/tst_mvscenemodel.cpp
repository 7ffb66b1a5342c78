/*
 * Checks a scene model that holds an ordered list of pages with items on them, through direct
 * calls, through undo and redo, and from QML. The test functions build their own scene, act on it,
 * then compare page order, returned pointers, the revision number and signal counts. Table-driven
 * cases take their rows from a matching data function. Edits that must be undoable run inside a
 * transaction, which becomes a step on the fixture's command stack. The last tests load the types
 * through the QML engine, so they depend on the imported plugin.
 */
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QtQml>
#include <QtTest>

#include <memory>

#include "ModelFixture.h"

// A statically linked QML plugin has to be imported by name, or the engine cannot resolve "import
// Mirvale.Models" in the QML tests at the end.
Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)

// A scene with pages "p0", "p1", "p2".
class ThreePages : public SceneFixture
{
public:
    // The fixture supplies the first page, so only two are inserted here. The names come out in
    // order because insertPage() without an index appends.
    ThreePages()
    {
        page->setObjectName("p0");
        scene.insertPage()->setObjectName("p1");
        scene.insertPage()->setObjectName("p2");
    }

    // The page's name; pages made by an operation are "new".
    static QString label(const MvPageModel *p)
    {
        // Works by object name, so a copied page shows as "new" only if it did not inherit its
        // source's name. The copy rows below rely on this.
        static const QStringList original{"p0", "p1", "p2"};
        return original.contains(p->objectName()) ? p->objectName() : QStringLiteral("new");
    }

    // The page names in order.
    QString order() const
    {
        QStringList names;
        for (MvPageModel *p : scene.pages()->items())
            names.append(label(p));
        return names.join(',');
    }
};

// QtTest runs the private slots as tests and pairs a slot with the one of the same name ending in
// _data, once per row. Renaming one of a pair means renaming the other.
class TestMvSceneModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pageOperations_data();
    void pageOperations();
    void pageOperationsUndo_data();
    void pageOperationsUndo();
    void resetInsideTransaction();
    void insertWithoutModule();
    void copyPageNames_data();
    void copyPageNames();
    void copyPageSkipsInvalidAndFailedItems();
    void metadataUndo_data();
    void metadataUndo();
    void dataFolderNormalised_data();
    void dataFolderNormalised();
    void plainProperties();
    void transactionChain();
    void declaredInQml();
    void editedFromQml();
};

// ---- page operations --------------------------------------------------------------------------

void TestMvSceneModel::pageOperations_data()
{
    QTest::addColumn<QString>("op");
    // The meaning of a and b depends on op: insert uses a as the index, move uses a as source and
    // b as target, copy uses a as source and b as the insert position (-1 appends), and delete
    // uses only a.
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<QString>("returned"); // name of the page returned, "" for null
    QTest::addColumn<QString>("order");
    QTest::addColumn<bool>("counted");     // the scene revision changed

    QTest::newRow("insert past the end appends") << "insert" << 10 << 0 << "new" << "p0,p1,p2,new" << true;
    QTest::newRow("insert at 1") << "insert" << 1 << 0 << "new" << "p0,new,p1,p2" << true;
    QTest::newRow("insert at -1 appends") << "insert" << -1 << 0 << "new" << "p0,p1,p2,new" << true;
    QTest::newRow("insert at count appends") << "insert" << 3 << 0 << "new" << "p0,p1,p2,new" << true;
    QTest::newRow("move first to last") << "move" << 0 << 2 << "p0" << "p1,p2,p0" << true;
    QTest::newRow("move last to first") << "move" << 2 << 0 << "p2" << "p2,p0,p1" << true;
    // A move onto its own index is accepted: the page is returned and the revision changes
    // although the order does not.
    QTest::newRow("move to itself") << "move" << 1 << 1 << "p1" << "p0,p1,p2" << true;
    // A move with either index out of range is refused as a whole: null is returned, and order and
    // revision stay as they were. Unlike insert, move does not read -1 as "at the end".
    QTest::newRow("move from out of range") << "move" << 5 << 0 << "" << "p0,p1,p2" << false;
    QTest::newRow("move to out of range") << "move" << 0 << 5 << "" << "p0,p1,p2" << false;
    QTest::newRow("move to -1") << "move" << 0 << -1 << "" << "p0,p1,p2" << false;
    QTest::newRow("delete middle") << "delete" << 1 << 0 << "" << "p0,p2" << true;
    QTest::newRow("delete out of range still counts") << "delete" << 7 << 0 << "" << "p0,p1,p2" << true;
    QTest::newRow("copy appends") << "copy" << 0 << -1 << "new" << "p0,p1,p2,new" << true;
    QTest::newRow("copy to front") << "copy" << 2 << 0 << "new" << "new,p0,p1,p2" << true;
    QTest::newRow("copy from out of range") << "copy" << 5 << 0 << "" << "p0,p1,p2" << false;
}

void TestMvSceneModel::pageOperations()
{
    QFETCH(QString, op);
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(QString, returned);
    QFETCH(QString, order);
    QFETCH(bool, counted);

    ThreePages f;
    // Read after the fixture has inserted its pages, so that only the operation under test can
    // make a difference. The spies below start late for the same reason.
    const quint32 revision = f.scene.revision();
    QSignalSpy count(&f.scene, &MvSceneModel::pageCountChanged);
    QSignalSpy pages(&f.scene, &MvSceneModel::pagesChanged);
    MvPageModel *result = nullptr;
    if (op == "insert")
        result = f.scene.insertPage(a);
    else if (op == "move")
        result = f.scene.movePage(a, b);
    else if (op == "copy")
        result = f.scene.copyPage(a, b);
    else
        f.scene.deletePage(a);

    QCOMPARE(f.order(), order);
    QCOMPARE(f.scene.revision() != revision, counted);
    // deletePage gives no page back, so its rows leave this column empty and the initial null
    // result is what gets compared.
    if (returned.isEmpty()) {
        QCOMPARE(result, nullptr);
    } else {
        QVERIFY(result);
        QCOMPARE(ThreePages::label(result), returned);
        QCOMPARE(result->scene(), &f.scene);
    }
    // The scene starts with 3 pages. An insert gives 4 and a delete of page 1 gives 2, each with
    // exactly one signal; a move keeps 3 and must not emit.
    const bool countChanges = f.scene.pageCount() != 3;
    QCOMPARE(count.count(), countChanges ? 1 : 0);
    // pagesChanged goes with a changed order, plus the accepted move to the same index. The
    // out-of-range delete is the opposite case: it changes the revision but must not emit this
    // signal.
    QCOMPARE(pages.count() > 0, order != "p0,p1,p2" || (op == "move" && counted));
}

void TestMvSceneModel::pageOperationsUndo_data()
{
    QTest::addColumn<QString>("op");
    QTest::newRow("insert") << "insert";
    QTest::newRow("copy") << "copy";
    QTest::newRow("move") << "move";
    QTest::newRow("delete") << "delete";
    QTest::newRow("reset") << "reset";
    // Selects the final else branch, which makes two edits, one on the scene and one on the page.
    // A single undo must revert both.
    QTest::newRow("metadata and view") << "view";
}

void TestMvSceneModel::pageOperationsUndo()
{
    QFETCH(QString, op);
    ThreePages f;
    // Gives the first page some content, so that undoing a delete or reset also has to bring the
    // page back with its item.
    f.addItem(QRectF(0, 0, 10, 10), 0, "shape@p0");
    // Holds pointers, not names, so the comparisons after undo and redo test object identity. A
    // page rebuilt with equal values would fail.
    const QList<MvPageModel *> before = f.scene.pages()->model();
    f.inTransaction([&] {
        if (op == "insert")
            f.scene.insertPage(1);
        else if (op == "copy")
            f.scene.copyPage(0, 1);
        else if (op == "move")
            f.scene.movePage(0, 2);
        else if (op == "delete")
            f.scene.deletePage(0);
        else if (op == "reset")
            f.scene.reset();
        else {
            f.scene.setDescription("changed");
            f.page->setVisibleRect(QRectF(0, 0, 960, 540));
        }
    });
    const QList<MvPageModel *> after = f.scene.pages()->model();
    // Also read after page 0 was deleted or the scene reset, so a removed page must stay alive
    // while the command stack can still restore it.
    const QRectF visibleAfter = f.page->visibleRect();
    f.stack.undo();
    QCOMPARE(f.scene.pages()->model(), before); // the same page objects, in the same order
    for (MvPageModel *p : before)
        QCOMPARE(p->scene(), &f.scene);
    QCOMPARE(f.page->visibleRect(), QRectF(0, 0, 1920, 1080));
    QCOMPARE(f.scene.description(), QString());
    QCOMPARE(f.page->items()->count(), 1);
    f.stack.redo();
    // Redo has to put back the very page that the insert or copy first made, not create another,
    // because later steps on the stack may refer to it.
    QCOMPARE(f.scene.pages()->model(), after);
    QCOMPARE(f.page->visibleRect(), visibleAfter);
}

void TestMvSceneModel::resetInsideTransaction()
{
    ThreePages f;
    const QList<MvPageModel *> before = f.scene.pages()->model();
    f.inTransaction([&] { f.scene.reset(); });
    QCOMPARE(f.scene.pageCount(), 0);
    // The revision is 0 after the reset and still 0 after the undo below: restoring the pages this
    // way does not count as a new page change.
    QCOMPARE(f.scene.revision(), 0u);
    for (MvPageModel *p : before)
        QCOMPARE(p->scene(), nullptr);
    f.stack.undo();
    QCOMPARE(f.scene.pages()->model(), before);
    QCOMPARE(f.scene.revision(), 0u);
}

void TestMvSceneModel::insertWithoutModule()
{
    // A scene with no module set cannot create pages, so insertPage returns null and leaves count,
    // revision and signals untouched.
    MvSceneModel scene;
    QSignalSpy count(&scene, &MvSceneModel::pageCountChanged);
    QCOMPARE(scene.insertPage(), nullptr);
    QCOMPARE(scene.pageCount(), 0);
    QCOMPARE(scene.revision(), 0u);
    QCOMPARE(count.count(), 0);
    auto *page = new MvPageModel;
    // Appending to the list directly gets around insertPage, which gives copyPage a valid index
    // whose page still cannot be copied.
    scene.pages()->append(page);
    QCOMPARE(scene.copyPage(0), nullptr); // the page has no registry either
    QCOMPARE(scene.indexOfPage(page), 0);
    QCOMPARE(scene.indexOfPage(nullptr), -1);
    QCOMPARE(scene.page(1), nullptr);
    QCOMPARE(scene.page(-1), nullptr);
}

// ---- copyPage ---------------------------------------------------------------------------------

void TestMvSceneModel::copyPageNames_data()
{
    // A copied name is the source name up to its first "@", then "@" and the new page's name. For
    // page "p7", "shape1@p1" becomes "shape1@p7", and "a@b@c" becomes "a@p7".
    QTest::addColumn<QString>("itemName");
    QTest::addColumn<QString>("groupName");
    QTest::addColumn<QString>("copyName");
    QTest::addColumn<QString>("copyGroup");

    QTest::newRow("suffix replaced") << "shape1@p1" << "" << "shape1@p7" << "";
    QTest::newRow("suffix added") << "shape2" << "" << "shape2@p7" << "";
    QTest::newRow("group renamed") << "s@p1" << "g@p1" << "s@p7" << "g@p7";
    QTest::newRow("group without suffix") << "s" << "g" << "s@p7" << "g@p7";
    QTest::newRow("only the first @ counts") << "a@b@c" << "x@y@z" << "a@p7" << "x@p7";
    // Empty names differ by kind: an item still gets the suffix, giving "@p7", while an empty
    // group name stays empty. Otherwise ungrouped items would all end up in one group "@p7".
    QTest::newRow("empty name") << "" << "" << "@p7" << "";
}

void TestMvSceneModel::copyPageNames()
{
    QFETCH(QString, itemName);
    QFETCH(QString, groupName);
    QFETCH(QString, copyName);
    QFETCH(QString, copyGroup);

    SceneFixture f;
    MvItemModel *item = f.addItem(QRectF(0, 0, 10, 10), 0, itemName);
    item->setGroupName(groupName);
    // The map holds properties for the new page. Its objectName must be known when the items are
    // copied, since it supplies their suffix.
    MvPageModel *copy = f.scene.copyPage(0, -1, {{"objectName", "p7"}});
    QVERIFY(copy);
    QCOMPARE(copy->objectName(), QStringLiteral("p7"));
    QCOMPARE(copy->items()->count(), 1);
    QCOMPARE(copy->items()->at(0)->objectName(), copyName);
    QCOMPARE(copy->items()->at(0)->groupName(), copyGroup);
    QCOMPARE(item->objectName(), itemName); // the source keeps its names
}

void TestMvSceneModel::copyPageSkipsInvalidAndFailedItems()
{
    SceneFixture f;
    f.page->setObjectName("p1");
    f.page->setBackgroundStyle(MvPageModel::StyleGrid);
    f.addItem(QRectF(0, 0, 10, 10), 0, "a@p1");
    f.addItem(QRectF(0, 0, 10, 10), 0, "invalid@p1")->setIsContentValid(false);
    f.addItem(QRectF(0, 0, 10, 10), 0, "failing@p1")->setType(MvModuleItem::TypeLine);
    f.addItem(QRectF(5, 5, 10, 10), 0, "d@p1");
    // Without the TypeLine entry in the module, the copy of "failing@p1" cannot be made. The entry
    // is removed only after the source items are set up.
    f.module.items()->remove(MvModuleItem::TypeLine);

    MvPageModel *copy = f.scene.copyPage(0, -1, {{"objectName", "p9"}});
    QVERIFY(copy);
    QCOMPARE(copy->backgroundStyle(), MvPageModel::StyleGrid);
    // Four items less the invalid and the failing one leaves two. A failed item is left out and
    // does not make the whole page copy fail.
    QCOMPARE(copy->items()->count(), 2);
    // Each copy is named after its own source, also after a copy that failed.
    QCOMPARE(copy->items()->at(0)->objectName(), QStringLiteral("a@p9"));
    QCOMPARE(copy->items()->at(1)->objectName(), QStringLiteral("d@p9"));
    // "d@p1" is the only source placed at (5, 5), so this proves that the item after the failed
    // one was copied with its own data.
    QCOMPARE(copy->items()->at(1)->position(), QPointF(5, 5));
    QCOMPARE(copy->visibleRect(), QRectF(0, 0, 1920, 1080)); // reset on joining the scene
}

// ---- metadata ---------------------------------------------------------------------------------

void TestMvSceneModel::metadataUndo_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("value");
    // The signature is written as indexOfSignal expects it, with parentheses. The names do not
    // always follow the property: dataFolder notifies through dataDirUrlChanged.
    QTest::addColumn<QString>("signal");
    QTest::newRow("sourceUrl") << "sourceUrl" << QVariant(QUrl("file:///tmp/a.mirvale"))
                               << "sourceUrlChanged()";
    // The trailing slash matters: the folder is stored with one, and the test compares the value
    // read back with the value set.
    QTest::newRow("dataFolder") << "dataFolder" << QVariant(QUrl("file:///tmp/data/"))
                                << "dataDirUrlChanged()";
    QTest::newRow("author") << "author" << QVariant("Ann") << "authorChanged()";
    QTest::newRow("creator") << "creator" << QVariant("Tool") << "creatorChanged()";
    QTest::newRow("description") << "description" << QVariant("Notes") << "descriptionChanged()";
    QTest::newRow("viewport") << "viewport" << QVariant(QSizeF(1280, 720)) << "viewportChanged()";
}

void TestMvSceneModel::metadataUndo()
{
    QFETCH(QString, property);
    QFETCH(QVariant, value);
    QFETCH(QString, signal);
    SceneFixture f;
    const QByteArray name = property.toUtf8();
    const QVariant before = f.scene.property(name.constData());
    const int index = f.scene.metaObject()->indexOfSignal(signal.toUtf8().constData());
    // An unknown signature gives -1, which must be caught before the index is used to look up the
    // method.
    QVERIFY(index >= 0);
    QSignalSpy changed(&f.scene, f.scene.metaObject()->method(index));
    const quint32 revision = f.scene.revision();
    f.inTransaction([&] { f.scene.setProperty(name.constData(), value); });
    QCOMPARE(f.scene.property(name.constData()), value);
    QCOMPARE(changed.count(), 1);
    f.inTransaction([&] { f.scene.setProperty(name.constData(), value); }); // unchanged
    QCOMPARE(changed.count(), 1);
    // Two undo calls match the two transactions. The second transaction changed nothing, so
    // together they add just one signal: 1 from the set plus 1 from the undo gives 2.
    f.stack.undo();
    f.stack.undo();
    QCOMPARE(f.scene.property(name.constData()), before);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(f.scene.revision(), revision); // metadata is not a page change
}

void TestMvSceneModel::dataFolderNormalised_data()
{
    QTest::addColumn<QUrl>("given");
    QTest::addColumn<QUrl>("stored");
    QTest::newRow("slash added") << QUrl("file:///a/b") << QUrl("file:///a/b/");
    QTest::newRow("slashes folded") << QUrl("file:///a/b///") << QUrl("file:///a/b/");
    QTest::newRow("already normal") << QUrl("file:///a/b/") << QUrl("file:///a/b/");
    // Not the root: media resolved against "/" would leave the document.
    QTest::newRow("empty stays empty") << QUrl() << QUrl();
}

void TestMvSceneModel::dataFolderNormalised()
{
    QFETCH(QUrl, given);
    QFETCH(QUrl, stored);
    MvSceneModel scene;
    // Starts from a different folder so that each row, the empty one included, has to replace a
    // stored value.
    scene.setDataFolder(QUrl("file:///other/"));
    scene.setDataFolder(given);
    QCOMPARE(scene.dataFolder(), stored);
    // A form that normalises to the current folder is no change.
    QSignalSpy changed(&scene, &MvSceneModel::dataDirUrlChanged);
    scene.setDataFolder(stored.isEmpty() ? QUrl() : QUrl(stored.toString() + "//"));
    QCOMPARE(changed.count(), 0);
}

void TestMvSceneModel::plainProperties()
{
    SceneFixture f;
    QSignalSpy stack(&f.scene, &MvSceneModel::commandStackChanged);
    QSignalSpy viewport(&f.scene, &MvSceneModel::viewportChanged);
    QSignalSpy module(&f.scene, &MvSceneModel::moduleChanged);
    // The fixture's scene already has these three values, so setting them again must not emit
    // anything.
    f.scene.setCommandStack(&f.stack);
    f.scene.setViewport(QSizeF(1920, 1080));
    f.scene.setModule(&f.module);
    QCOMPARE(stack.count(), 0);
    QCOMPARE(viewport.count(), 0);
    QCOMPARE(module.count(), 0);
    XCommandStack other;
    f.scene.setCommandStack(&other);
    QCOMPARE(f.scene.commandStack(), &other);
    QCOMPARE(stack.count(), 1);
    MvSceneModel fresh;
    // This is Qt's default-constructed, invalid QSizeF, meaning that no viewport has been set.
    QCOMPARE(fresh.viewport(), QSizeF(-1, -1));
    QCOMPARE(fresh.commandStack(), nullptr);
}

void TestMvSceneModel::transactionChain()
{
    SceneFixture f;
    QCOMPARE(f.scene.transaction(), nullptr);
    XTransaction *t = f.scene.createTransaction("Edit");
    QVERIFY(t);
    // While a transaction is open, the scene, its stub base class, the page list and the page all
    // report the same object, so an edit at any of these levels joins it.
    QCOMPARE(f.scene.transaction(), t);
    QCOMPARE(f.scene.XTransactionStub::transaction(), t);
    QCOMPARE(f.scene.pages()->transaction(), t);
    QCOMPARE(f.page->transaction(), t);
    MvPageModel *taken = f.scene.pages()->takeAt(0, &f.scene);
    QCOMPARE(taken, f.page);
    // The transaction is still open here. A page reaches it only through its scene, so taking the
    // page out is enough to lose it.
    QCOMPARE(f.page->transaction(), nullptr); // left the scene
    t->commit();
    QCOMPARE(f.scene.transaction(), nullptr);
}

// ---- QML --------------------------------------------------------------------------------------

void TestMvSceneModel::declaredInQml()
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // Nested objects land in the default list of the object around them: pages in the scene, items
    // in the page, and the helper in the item.
    component.setData(R"(
import QtQml
import Mirvale.Models 1.0
MVLSceneModel {
    viewport: Qt.size(1920, 1080)
    MVLPageModel {
        objectName: "p1"
        backgroundStyle: MVLPageModel.StyleGrid
        MVLItemModel { objectName: "i1"; x: 10; width: 100; height: 50
            QtObject { objectName: "helper" } }
        MVLItemModel { objectName: "i2"; z: 3 }
    }
    MVLPageModel { objectName: "p2" }
}
)",
                      QUrl());
    // Declared after the engine, so it is destroyed first; objects created from QML should not
    // outlive their engine.
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    auto *scene = qobject_cast<MvSceneModel *>(root.get());
    QVERIFY(scene);
    QCOMPARE(scene->pageCount(), 2);
    MvPageModel *p1 = scene->findPage("p1");
    QVERIFY(p1);
    QCOMPARE(p1->scene(), scene);
    QCOMPARE(p1->backgroundStyle(), MvPageModel::StyleGrid);
    QCOMPARE(p1->items()->count(), 2);
    MvItemModel *i1 = p1->findByName("i1");
    QVERIFY(i1);
    QCOMPARE(i1->page(), p1);
    // Only x, width and height are declared for this item, so y is the default 0.
    QCOMPARE(i1->boundingRect(), QRectF(10, 0, 100, 50));
    // An item's own default list keeps what is declared inside it.
    QCOMPARE(i1->onQmlListCount(), 1);
    QCOMPARE(i1->onQmlListAt(0)->objectName(), QStringLiteral("helper"));

    QQmlComponent wrong(&engine);
    wrong.setData("import QtQml\nimport Mirvale.Models 1.0\nMVLSceneModel { QtObject {} }",
                  QUrl());
    // Has to be registered before create() emits the warning. The test also fails if the message
    // never comes.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("\\[FAIL\\] unable to add item to list property"));
    std::unique_ptr<QObject> refused(wrong.create());
    // A child of the wrong type is dropped with a warning, but the scene itself is still created,
    // with no pages.
    QVERIFY(refused);
    QCOMPARE(qobject_cast<MvSceneModel *>(refused.get())->pageCount(), 0);
}

void TestMvSceneModel::editedFromQml()
{
    SceneFixture f;
    MvItemModel *item = f.addItem(QRectF(0, 0, 10, 10));
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // edit() makes all its changes between createTransaction and commit, so a single undo later
    // takes back the page style, the view and the item geometry together.
    component.setData(R"(
import QtQml
import Mirvale.Models 1.0
QtObject {
    property MVLSceneModel scene
    property MVLPageModel page
    property MVLItemModel item
    function edit() {
        var t = scene.createTransaction("From QML")
        page.backgroundStyle = MVLPageModel.StyleHLine
        page.visibleRect = Qt.rect(0, 0, 960, 540)
        item.setPosition(Qt.point(5, 6))
        item.setSize(20, 30)
        item.rotation = 15
        t.commit()
    }
    function resetView() { page.visibleRect = undefined }
    function find(x, y) { return page.findByPoint(Qt.point(x, y)) }
}
)",
                      QUrl());
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    // The script's functions work on these properties, so all three must be set before anything is
    // invoked.
    root->setProperty("scene", QVariant::fromValue(&f.scene));
    root->setProperty("page", QVariant::fromValue(f.page));
    root->setProperty("item", QVariant::fromValue(item));
    QVERIFY(QMetaObject::invokeMethod(root.get(), "edit"));
    QCOMPARE(f.page->backgroundStyle(), MvPageModel::StyleHLine);
    // Scale is viewport over visible rectangle: 1920 / 960 = 2, and likewise 1080 / 540 = 2.
    QCOMPARE(f.page->scale(), 2.0);
    QCOMPARE(item->boundingRect(), QRectF(5, 6, 20, 30));
    QCOMPARE(item->rotation(), 15.0);
    QVariant found;
    // QML functions with untyped parameters take and return QVariant, so the arguments must be
    // declared that way for the call to match. The point (10, 10) lies within the item's new
    // rectangle, which starts at (5, 6) and measures 20 by 30.
    QVERIFY(QMetaObject::invokeMethod(root.get(), "find", Q_RETURN_ARG(QVariant, found),
                                      Q_ARG(QVariant, 10), Q_ARG(QVariant, 10)));
    QCOMPARE(found.value<QObject *>(), item);
    f.stack.undo();
    QCOMPARE(f.page->backgroundStyle(), MvPageModel::StyleNone);
    QCOMPARE(item->boundingRect(), QRectF(0, 0, 10, 10));
    QCOMPARE(item->rotation(), 0.0);
    // Brings back the 960 by 540 view first, so that the reset has something to change. Assigning
    // undefined in QML calls the property's reset function, which returns the view to the full
    // viewport.
    f.stack.redo();
    QVERIFY(QMetaObject::invokeMethod(root.get(), "resetView"));
    QCOMPARE(f.page->visibleRect(), QRectF(0, 0, 1920, 1080));
}

#include "MvTestFamily.h"
// The moc output included below is needed because the test class, with its Q_OBJECT macro, is
// declared in a .cpp file.
MV_TEST_MAIN(TestMvSceneModel)
#include "tst_mvscenemodel.moc"
