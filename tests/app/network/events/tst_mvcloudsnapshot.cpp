// Room snapshots end to end: the host's MvCloudSnapshot writes real files from a real scene on
// its worker queue, and MvSqsProcessor::parseSnapshot reads them (and the room fixtures) on the
// "MvCloud" queue into another scene, the way a joining member loads the board.
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlExtensionPlugin>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <memory>
#include <optional>
#include <tuple>

#include "DocumentModels.h"
#include "ModelFixture.h"
#include "MvCloudManager.h"
#include "MvCloudSnapshot.h"
#include "MvElementJson.h"
#include "MvItemModelList.h"
#include "MvModuleItem.h"
#include "MvShapeModel.h"
#include "MvSqsProcessor.h"
#include "MvTestFamily.h"
#include "XGzip.h"

// Tests both directions of the room snapshot file. The writing tests build a host scene with
// makeHost, let m_snapshot write it, then check the unpacked JSON or load the file into a Member
// and compare the two boards; the reading tests give Member::load fixture files and broken ones.
// init creates the MvCloudSnapshot before each test, and makeHost then hands it the scene. Writing
// and parsing both finish asynchronously, so a test waits on a signal count or the done callback
// before it looks at a result. The written files go under the temporary directory that
// initTestCase puts in MIRVALE_HOME.
Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)

namespace {

using Type = MvModuleItem;

// Host and member scenes are both built from this one map, so a kind missing on the member's board
// was lost on the way and not refused by a smaller registry. The list matches the kinds placed in
// snapshotRebuildsTheScene; extend both together.
std::map<int, QString> everyKind()
{
    return DocumentModels::of({Type::TypePolyline, Type::TypeCalligraphy, Type::TypePolygon, Type::TypeLine,
                               Type::TypeRect, Type::TypeOval, Type::TypeText, Type::TypeVideo, Type::TypeImage,
                               Type::TypeVectorImage, Type::TypeMemo, Type::TypeBookmark, Type::TypeYoutube,
                               Type::TypeSlides, Type::TypeRevealer});
}

QString fixturePath(const QString &name)
{
    // MV_ROOM_FIXTURES has to be a string literal macro, because it is joined with "/" at compile
    // time inside QStringLiteral.
    return QStringLiteral(MV_ROOM_FIXTURES "/") + name;
}

QByteArray fixture(const QString &name)
{
    QFile file(fixturePath(name));
    // Aborts instead of returning empty bytes: refusesBadFiles takes empty content to mean "write
    // no file", so a lost fixture would silently turn its row into a second missing-file test.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

QVariant polygon(std::initializer_list<QPointF> points)
{
    return QVariant::fromValue(QPolygonF(QList<QPointF>(points)));
}

// The snapshot file's JSON text, unpacked.
QByteArray fileText(const QUrl &url)
{
    QFile file(url.toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray text;
    // 64 << 20 is 67108864, the 64 MiB bound passed for the unpacked text, far below the 536870912
    // bytes named in the reader's own warning.
    XGzip::gunzip(file.readAll(), 64 << 20, &text);
    return text;
}

QJsonObject fileObject(const QUrl &url)
{
    // Text that does not parse gives a null document, whose object() is empty. A missing or
    // damaged file therefore shows up as a failed comparison in the test, not as a crash.
    return QJsonDocument::fromJson(fileText(url)).object();
}

// The ids of a snapshot page entry's elements, in file order.
QStringList elementIds(const QJsonObject &entry)
{
    QStringList ids;
    // An entry without an "elements" key yields an undefined value, toArray() turns that into an
    // empty array, and the result is an empty list.
    for (const QJsonValue &element : entry.value("elements").toArray())
        ids.append(element.toObject().value("element_id").toString());
    return ids;
}

// The scene as the element encoder sees it: per page its attribute object (without the view
// state, which every scene sets for itself), then its items in z order with z and group.
QJsonArray encoded(const MvSceneModel &scene)
{
    QJsonArray pages;
    for (int i = 0; i < scene.pageCount(); ++i) {
        const MvPageModel *page = scene.page(i);
        QJsonObject attribute = pageToJson(page);
        for (const char *key : {"scale", "viewport", "viewbox"})
            attribute.remove(QLatin1String(key));
        QJsonArray items;
        // Walking in z order makes the result independent of the order in which items were
        // appended, which may differ between the host and a member.
        for (const MvItemModel *item : page->items()->zOrder()) {
            // Items without an encoding are left out, so a host board with a video can equal a
            // member board that never received it. outline() has no such filter, which is why its
            // caller cuts the video out by hand.
            QJsonObject object = elementToJson(item);
            if (object.isEmpty())
                continue;
            // In the file z and group travel outside the element's attribute object, as
            // element_order_number and in "groups". They are added here so that losing either one
            // makes the comparison fail.
            object.insert("z", item->z());
            object.insert("group", item->groupName());
            items.append(object);
        }
        pages.append(QJsonObject{{"page", attribute}, {"items", items}});
    }
    return pages;
}

// The scene as text: "page[item<group> item]" per page.
QString outline(const MvSceneModel &scene)
{
    QStringList pages;
    for (int i = 0; i < scene.pageCount(); ++i) {
        const MvPageModel *page = scene.page(i);
        QStringList items;
        // An item a in group g1 below an ungrouped b on page p0 reads "p0[a<g1> b]", so the text
        // changes with stacking, grouping and page membership alike.
        for (const MvItemModel *item : page->items()->zOrder())
            items.append(item->objectName() + (item->groupName().isEmpty() ? QString() : "<" + item->groupName() + ">"));
        pages.append(page->objectName() + "[" + items.join(u' ') + "]");
    }
    return pages.join(u' ');
}

// A member's scene with its event processor, whose actions it applies the way the room
// coordinator does: pages inserted and deleted, items made by the registry, groups named.
class Member
{
public:
    // Pages named as listed; "name:item" gives the page one item of that name.
    explicit Member(const QStringList &pages = {QStringLiteral("p0")})
        : scene(everyKind())
    {
        // The fixture starts with a page of its own. Removing it first means the board holds just
        // the listed pages, and an empty list gives a board with no page at all.
        scene.scene.deletePage(0);
        for (const QString &spec : pages) {
            MvPageModel *page = scene.scene.insertPage(scene.scene.pageCount());
            // For "p1:i" the page is named p1 and the item i. A spec without a colon, such as
            // "p0", leaves the page empty, which matters to the rows that expect empty pages to be
            // dropped.
            page->setObjectName(spec.section(u':', 0, 0));
            if (spec.contains(u':')) {
                scene.page = page;
                scene.addItem(QRectF(0, 0, 10, 10), 1, spec.section(u':', 1));
            }
        }
        // The processor only announces changes; the four handlers below carry them out on this
        // member's scene. They capture this, so a Member must stay where it was constructed.
        processor.setSceneModel(&scene.scene);
        QObject::connect(&processor, &MvSqsProcessor::aboutToAddPage, &processor,
                         [this](int at, const QVariantMap &props) { scene.scene.insertPage(at, props); });
        QObject::connect(&processor, &MvSqsProcessor::aboutToDeletePage, &processor,
                         [this](int at) { scene.scene.deletePage(at); });
        QObject::connect(&processor, &MvSqsProcessor::aboutToAddItems, &processor,
                         [this](MvPageModel *page, const QList<int> &types, const QList<QVariantMap> &props) {
                             // types and props are parallel lists, so a skipped kind must still
                             // use up its index; filtering types beforehand would give later items
                             // the properties of their neighbours.
                             for (int i = 0; i < types.size(); ++i) {
                                 // Kinds that do not travel arrive as type 0; the board skips them.
                                 if (types.at(i) == 0)
                                     continue;
                                 // The registry may return null for a type it can not make; such
                                 // an item is left out and the rest of the list still goes in.
                                 if (MvItemModel *item = scene.module.createItemModel(Type::Type(types.at(i)), nullptr, props.at(i)))
                                     page->items()->append(item);
                             }
                         });
        QObject::connect(&processor, &MvSqsProcessor::aboutToGroupItems, &processor,
                         [](const QList<MvItemModel *> &items, const QString &name) {
                             for (MvItemModel *item : items)
                                 item->setGroupName(name);
                         });
    }

    // Reads the file and applies its actions; what done said.
    bool load(const QUrl &url, const QString &afterPageId = QString())
    {
        // An optional tells "done not called yet" from done(false). The callback writes to this
        // local by reference, so the function must not return before the call; that is why a
        // timeout ends in qFatal and not in a false result.
        std::optional<bool> result;
        processor.parseSnapshot(url, afterPageId, [&result](bool ok) { result = ok; });
        if (!QTest::qWaitFor([&result] { return result.has_value(); }, 120000))
            qFatal("parseSnapshot never called done");
        // Parsing only queues actions. Each call runs one of them, and the loop ends when a call
        // returns false, so the scene is complete before load returns.
        while (processor.runOneAction()) {
        }
        return *result;
    }

    // Declared before processor so that it is destroyed after it: the processor holds a pointer to
    // this scene, and its handlers change it.
    SceneFixture scene;
    MvSqsProcessor processor;
};

} // namespace

class TestMvCloudSnapshot : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    // m_snapshot keeps a plain pointer to the scene owned here, so the writer has to go before the
    // scene; cleanup resets them in that order.
    std::unique_ptr<SceneFixture> m_host;
    std::unique_ptr<MvCloudSnapshot> m_snapshot;

    MvPageModel *hostPage(int at) const { return m_host->scene.page(at); }

    MvItemModel *addItem(MvPageModel *page, int type, const QString &name, QVariantMap props)
    {
        // The map is taken by value, so adding the name leaves the caller's properties, such as
        // the shared box, unchanged.
        props.insert("objectName", name);
        MvItemModel *item = m_host->module.createItemModel(Type::Type(type), nullptr, props);
        // A null result is passed on and not appended, so callers that depend on the item have to
        // check it, as snapshotRebuildsTheScene does for each kind.
        if (item)
            page->items()->append(item);
        return item;
    }

    // Pages named as given, each with the rectangles named.
    void makeHost(const QList<std::pair<QString, QStringList>> &pages)
    {
        m_host = std::make_unique<SceneFixture>(everyKind());
        m_host->scene.deletePage(0);
        for (const auto &[name, items] : pages) {
            MvPageModel *page = m_host->scene.insertPage(m_host->scene.pageCount());
            page->setObjectName(name);
            // z starts again on every page and goes up before use: items a, b, c get z 1, 2 and 3.
            // List order is therefore z order, and the expectations on file order rely on that.
            double z = 0;
            for (const QString &item : items)
                addItem(page, Type::TypeRect, item, {{"x", 10.0}, {"y", 20.0}, {"width", 30.0}, {"height", 40.0}, {"z", ++z}});
        }
        // Passes a raw pointer to a scene that is already filled. m_snapshot must exist by now, so
        // makeHost can only run after init.
        m_snapshot->setScene(&m_host->scene);
    }

    // Asks for a snapshot now and waits for it; its file.
    QUrl writeNow(QSignalSpy &updated, const QList<MvPageModel *> &pages = {}, bool pagesOnly = false)
    {
        // The spy keeps counting through the whole test, so a new file is recognised by the count
        // rising above its earlier value. Waiting for a fixed count of 1 would return at once on a
        // second call, with the previous file.
        const qsizetype before = updated.count();
        if (pagesOnly)
            m_snapshot->startForPages(pages, true);
        else
            m_snapshot->startForScene(true);
        // After ten seconds without a signal the caller gets an empty URL, which makes its next
        // check on the file fail.
        if (!QTest::qWaitFor([&] { return updated.count() > before; }, 10000))
            return {};
        // Argument 0 of updated is the file's URL; argument 1 says whether the snapshot was for
        // chosen pages only.
        return updated.last().at(0).toUrl();
    }

    static void ignoreMissingManager()
    {
        // One call covers one message, and QtTest fails a test whose announced message never
        // arrives. It must therefore be called once before each write made without a manager, and
        // left out when a manager is set.
        QTest::ignoreMessage(QtWarningMsg, "[FAIL] can not obtain snapshot sequence number from cloud manager");
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Runs before any MvCloudSnapshot is made, so files are written below m_home.
        // failedWriteIsReportedAndRetried depends on this when it replaces the temp directory
        // there.
        qputenv("MIRVALE_HOME", m_home.path().toUtf8());
    }

    void init()
    {
        // A new writer for every test function and data row, so no page JSON kept from an earlier
        // test's file can be reused in the next one.
        m_snapshot = std::make_unique<MvCloudSnapshot>();
    }

    void cleanup()
    {
        // Stops the writer before its scene is freed; the other order would leave it with a
        // dangling scene pointer.
        m_snapshot.reset();
        m_host.reset();
        // Removes the blocking file if failedWriteIsReportedAndRetried stopped early, so later
        // tests can write again. QFile::remove does not delete directories, so a normal temp
        // directory stays.
        QFile::remove(m_home.filePath("temp"));
    }

    // ---- writing -------------------------------------------------------------------------------

    // Every kind that travels, grouped and stacked, on pages whose ids and backgrounds differ,
    // written by the host and read by a member into an empty board: the same board.
    void snapshotRebuildsTheScene()
    {
        // The quote and the backslash in the page ids must be escaped in JSON; an id written raw
        // would break the file or come back changed.
        makeHost({{QStringLiteral("p\"1"), {}}, {QStringLiteral("p\\2"), {}}, {QStringLiteral("p3"), {}}});
        hostPage(1)->setBackgroundColor(QColor(10, 200, 30));
        MvPageModel *page = hostPage(0);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(30);
        const QVariantMap box{{"x", 100.0}, {"y", 200.0}, {"width", 120.0}, {"height", 80.0}, {"rotation", 15.0}};
        // Adds the common box to a kind's own properties. The box is inserted last, so it would
        // win over a key given in both places.
        auto with = [&box](QVariantMap more) {
            for (auto it = box.cbegin(); it != box.cend(); ++it)
                more.insert(it.key(), it.value());
            return more;
        };
        // The pen's points span x 2 to 102 and y 2 to 32; half its line width of 4 on each side
        // gives 0 to 104 and 0 to 34, hence 104 by 34. For the brush the last point (60, 40) with
        // radius 8 ends at 68 by 48. A box that did not fit could be changed on loading and break
        // the comparison.
        const QList<std::tuple<int, QString, QVariantMap>> kinds{
            // Strokes in boxes that fit their points and stroke, as the pen leaves them.
            {Type::TypePolyline, "pen\"1", {{"x", 100.0}, {"y", 200.0}, {"width", 104.0}, {"height", 34.0}, {"rotation", 30.0},
                                           {"polygonData", polygon({{2, 2}, {52, 32}, {102, 2}})}, {"lineWidth", 4.0},
                                           {"lineJoin", int(MvShapeModel::LineJoinRound)}}},
            {Type::TypeCalligraphy, "brush", {{"x", 100.0}, {"y", 200.0}, {"width", 68.0}, {"height", 48.0}, {"rotation", -20.0},
                                              {"polygonData", polygon({{5, 5}, {60, 40}})},
                                              {"radiuses", QVariant::fromValue(QList<qreal>{5, 8})}}},
            {Type::TypePolygon, "poly", {{"x", 10.0}, {"y", 20.0}, {"width", 54.0}, {"height", 44.0}, {"rotation", 45.0},
                                         {"polygonData", polygon({{2, 2}, {52, 2}, {27, 42}, {2, 2}})}, {"lineWidth", 4.0},
                                         {"lineJoin", int(MvShapeModel::LineJoinRound)}, {"fillColor", QColor(0, 255, 0, 64)}}},
            {Type::TypeLine, "line", {{"startPoint", QPointF(10, 20)}, {"endPoint", QPointF(110, 70)}}},
            {Type::TypeRect, "rect\\1", with({{"fillColor", QColor(255, 255, 0)}, {"cornerRadius", 12.5}})},
            {Type::TypeOval, "oval", with({{"fillColor", QColor(0, 0, 255)}})},
            {Type::TypeText, "text", with({{"text", "two\nlines"}, {"font", font}, {"textColor", QColor(10, 20, 30)}})},
            {Type::TypeMemo, "memo", with({{"text", "memo"}, {"memoStyle", "pale_green"}, {"name", "Ana"}})},
            {Type::TypeImage, "image", with({{"url", QUrl::fromLocalFile("/local/photo.png")}, {"fileName", "images/photo.png"}})},
            {Type::TypeVectorImage, "vector", with({{"fileName", "cube.svg"}, {"lineColor", QColor(0, 0, 0, 128)}, {"lineWidth", 3.0}})},
            {Type::TypeBookmark, "bookmark", box},
            {Type::TypeYoutube, "youtube", box},
            {Type::TypeSlides, "slides", with({{"title", "Lesson"}, {"googleFileId", "1AbC"}})},
            {Type::TypeRevealer, "revealer", with({{"fillColor", QColor(20, 20, 20)}})},
            // Does not travel: the file holds it, members skip it.
            {Type::TypeVideo, "video", box},
        };
        // Items are stacked at 1.5, 3, 4.5 and so on, so fractional order numbers have to survive
        // the file as well as whole ones.
        double z = 0;
        for (const auto &[type, name, props] : kinds) {
            QVariantMap stacked = props;
            stacked.insert("z", z += 1.5);
            QVERIFY2(addItem(page, type, name, stacked), qPrintable(name));
        }
        // The first group holds the pen and the oval, which are not neighbours in z order, so
        // membership can not be derived from stacking. Both group names again need escaping.
        page->findByName("pen\"1")->setGroupName("g\"1");
        page->findByName("oval")->setGroupName("g\"1");
        page->findByName("text")->setGroupName("g\\2");
        addItem(hostPage(1), Type::TypeRect, "other", box);

        QSignalSpy updated(m_snapshot.get(), &MvCloudSnapshot::updated);
        ignoreMissingManager();
        const QUrl url = writeNow(updated);
        QVERIFY(!url.isEmpty());
        QCOMPARE(updated.last().at(1).toBool(), false);
        QFile file(url.toLocalFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Two bytes are enough for the gzip signature; the content itself is checked through the
        // member below.
        QVERIFY(XGzip::hasMagic(file.read(2)));

        // The default board is a single empty page p0. Without an anchor page the loaded pages
        // take its place, so nothing of it may remain in the outline.
        Member member;
        QVERIFY(member.load(url));
        // The video has the highest z on its page and no group, so it appears as " video" at the
        // end of the item list, and removing that text with its leading space leaves the spacing
        // intact.
        QCOMPARE(outline(member.scene.scene), outline(m_host->scene).remove(QStringLiteral(" video")));
        QCOMPARE(encoded(member.scene.scene), encoded(m_host->scene));
    }

    // The file's layout: keys in order, "elements" only with items, "groups" only with group
    // names (ascending, members in z order), pages numbered from 1 in scene order.
    void fileLayout()
    {
        makeHost({{"grouped", {"a", "b", "c"}}, {"plain", {"d"}}, {"empty", {}}});
        // Names are assigned backwards, g2 before g1 and b before a, so the ascending groups and
        // the z-ordered members expected below can not simply come from the order of assignment.
        hostPage(0)->findByName("c")->setGroupName("g2");
        hostPage(0)->findByName("b")->setGroupName("g1");
        hostPage(0)->findByName("a")->setGroupName("g1");
        QSignalSpy updated(m_snapshot.get(), &MvCloudSnapshot::updated);
        ignoreMissingManager();
        const QUrl url = writeNow(updated);
        QCOMPARE(url, QUrl::fromLocalFile(MvCloudSnapshot::filePath()));

        const QByteArray text = fileText(url);
        // Key order is checked on the raw text, because QJsonObject sorts its keys and would hide
        // a different order in the file.
        QVERIFY2(text.startsWith(R"({"sequence_number":"","data":[{"page":{"page_id":"grouped","page_order_number":"1","attribute":{)"),
                 text.left(120).constData());
        QVERIFY(text.contains(R"({"element_id":"a","element_type":"object","element_order_number":"1","attribute":{)"));
        const QJsonArray data = QJsonDocument::fromJson(text).object().value("data").toArray();
        QCOMPARE(data.size(), 3);
        QStringList layout;
        for (const QJsonValue &value : data) {
            const QJsonObject entry = value.toObject();
            const QJsonObject page = entry.value("page").toObject();
            // keys() returns sorted names, so "elements,groups,page" only tells which keys are
            // present; the raw text checks above cover the order.
            layout.append(page.value("page_order_number").toString() + " " + page.value("page_id").toString() + " "
                          + entry.keys().join(u','));
        }
        QCOMPARE(layout, (QStringList{"1 grouped elements,groups,page", "2 plain elements,page", "3 empty page"}));
        QCOMPARE(data.at(0).toObject().value("groups").toArray(),
                 QJsonArray({QJsonObject{{"group_id", "g1"}, {"elements", QJsonArray{"a", "b"}}},
                             QJsonObject{{"group_id", "g2"}, {"elements", QJsonArray{"c"}}}}));
    }

    // A pages-only snapshot holds exactly the chosen pages, numbered from 1, and says so.
    void pagesOnlySnapshot()
    {
        makeHost({{"p0", {"a"}}, {"p1", {"b"}}, {"p2", {}}, {"p3", {"c"}}});
        QSignalSpy updated(m_snapshot.get(), &MvCloudSnapshot::updated);
        ignoreMissingManager();
        // The chosen pages are second and third in the scene, so numbers 1 and 2 show that
        // counting follows the selection and not the scene position.
        const QUrl url = writeNow(updated, {hostPage(1), hostPage(2)}, true);
        QCOMPARE(updated.last().at(1).toBool(), true);
        QStringList pages;
        for (const QJsonValue &value : fileObject(url).value("data").toArray()) {
            const QJsonObject page = value.toObject().value("page").toObject();
            pages.append(page.value("page_order_number").toString() + ":" + page.value("page_id").toString());
        }
        QCOMPARE(pages, (QStringList{"1:p1", "2:p2"}));
    }

    // After one edit only the edited page is encoded again; the others reuse the JSON of the
    // last file. A rename is not an edit the board counts, which makes the reuse visible: the
    // renamed item of an untouched page keeps its old id in the file.
    void onlyEditedPagesAreEncodedAgain()
    {
        makeHost({{"p0", {"a0", "b0"}}, {"p1", {"a1", "b1"}}, {"p2", {"a2", "b2"}}});
        QSignalSpy updated(m_snapshot.get(), &MvCloudSnapshot::updated);
        ignoreMissingManager();
        writeNow(updated);

        // Page 0 gets only a rename, while page 2 gets a rename and a real edit through setX. The
        // file should therefore still say a0, but show renamed2, because an edit to b2 makes the
        // whole page encode again.
        hostPage(0)->findByName("a0")->setObjectName("renamed0");
        hostPage(2)->findByName("a2")->setObjectName("renamed2");
        hostPage(2)->findByName("b2")->setX(500);
        ignoreMissingManager();
        const QJsonArray data = fileObject(writeNow(updated)).value("data").toArray();
        QCOMPARE(data.size(), 3);
        QCOMPARE(elementIds(data.at(0).toObject()), (QStringList{"a0", "b0"}));
        QCOMPARE(elementIds(data.at(1).toObject()), (QStringList{"a1", "b1"}));
        QCOMPARE(elementIds(data.at(2).toObject()), (QStringList{"renamed2", "b2"}));
        // Index 1 is b2, since a2 has z 1 and b2 has z 2. Attribute numbers are stored as text,
        // hence the string "500".
        const QJsonObject b2 = data.at(2).toObject().value("elements").toArray().at(1).toObject();
        QCOMPARE(b2.value("attribute").toObject().value("x").toString(), QStringLiteral("500"));

        // A moved page is a change of the board, though no page changed.
        m_host->scene.movePage(2, 0);
        ignoreMissingManager();
        // Uses requestUpdate because a now request writes even without a change and would prove
        // nothing here. The count reaches 3 after the two earlier writeNow calls.
        m_snapshot->requestUpdate();
        QTRY_COMPARE(updated.count(), 3);
        QCOMPARE(fileObject(updated.last().at(0).toUrl()).value("data").toArray().at(0).toObject()
                     .value("page").toObject().value("page_id").toString(), QStringLiteral("p2"));
    }

    // Requests without edits in between write nothing; a now request writes all the same.
    void requestsWithoutEditsWriteNothing()
    {
        makeHost({{"p0", {"a"}}});
        QSignalSpy updated(m_snapshot.get(), &MvCloudSnapshot::updated);
        // A short interval gives the timer repeated chances to write during the 200 ms wait below,
        // so a count that stays at 1 means the requests were really skipped.
        m_snapshot->setInterval(20);
        ignoreMissingManager();
        m_snapshot->startForScene();
        QVERIFY(m_snapshot->isRunning());
        QTRY_COMPARE(updated.count(), 1);
        QTest::qWait(200);
        QCOMPARE(updated.count(), 1);

        ignoreMissingManager();
        m_snapshot->startForScene(true);
        QTRY_COMPARE(updated.count(), 2);
        QCOMPARE(updated.last().at(1).toBool(), false);

        m_snapshot->stop();
        QVERIFY(!m_snapshot->isRunning());
        // A real edit, which would lead to a new file if the snapshot were still running; the
        // unchanged count shows that stop() ended the periodic requests.
        hostPage(0)->findByName("a")->setX(99);
        QTest::qWait(200);
        QCOMPARE(updated.count(), 2);
    }

    // The file waits until this member's own messages came back and received ones are
    // applied, and carries the number of the last one.
    void waitsForTheRoomToSettle()
    {
        makeHost({{"p0", {"a"}}});
        MvCloudManager manager;
        m_snapshot->setManager(&manager);
        // Number 15 was published but only 9 has come back, so the room is not settled. The values
        // also differ in length on purpose of comparison: as text "9" sorts after "15", and a
        // textual check would let the file out too early.
        manager.setPublishedSequenceNumber("15");
        manager.sqs()->setLastSequenceNumber("9");
        QSignalSpy updated(m_snapshot.get(), &MvCloudSnapshot::updated);
        m_snapshot->startForScene(true);
        // Even a now request has to wait here. After the received number is raised to 15 the
        // pending request completes without being asked again.
        QTest::qWait(1200);
        QCOMPARE(updated.count(), 0);

        manager.sqs()->setLastSequenceNumber("15");
        QTRY_COMPARE(updated.count(), 1);
        QCOMPARE(fileObject(updated.last().at(0).toUrl()).value("sequence_number").toString(), QStringLiteral("15"));
    }

    // A file that can not be written: updateFailed on the main thread, no updated; the next
    // snapshot writes every page again.
    void failedWriteIsReportedAndRetried()
    {
        makeHost({{"p0", {"a"}}, {"p1", {"b"}}});
        // Puts a plain file where the temp directory belongs, so the snapshot file can not be
        // created below it. removeRecursively also succeeds when the directory does not exist, so
        // the test can run alone.
        QVERIFY(QDir(m_home.filePath("temp")).removeRecursively());
        QFile blocker(m_home.filePath("temp"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QSignalSpy updated(m_snapshot.get(), &MvCloudSnapshot::updated);
        QSignalSpy failed(m_snapshot.get(), &MvCloudSnapshot::updateFailed);
        QThread *failedOn = nullptr;
        // A direct connection runs the lambda in the emitting thread. With a queued one it would
        // run in this object's thread and hide a signal sent from the worker.
        connect(m_snapshot.get(), &MvCloudSnapshot::updateFailed, this,
                [&failedOn] { failedOn = QThread::currentThread(); }, Qt::DirectConnection);
        ignoreMissingManager();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[FAIL\\] can not write snapshot file "));
        m_snapshot->startForScene(true);
        QTRY_COMPARE(failed.count(), 1);
        QCOMPARE(failedOn, QThread::currentThread());
        QCOMPARE(updated.count(), 0);

        QVERIFY(QFile::remove(m_home.filePath("temp")));
        ignoreMissingManager();
        // Nothing was edited since the failure, so a file appears only if the failed attempt was
        // not counted as written. Loading it checks that both pages are in it.
        m_snapshot->requestUpdate();
        QTRY_COMPARE(updated.count(), 1);
        Member member;
        QVERIFY(member.load(updated.last().at(0).toUrl()));
        QCOMPARE(outline(member.scene.scene), QStringLiteral("p0[a] p1[b]"));
    }

    // ---- reading -------------------------------------------------------------------------------

    // The fixture holds pages a1, b"2 (grouped items with a quote and a backslash in their ids)
    // and c3, listed out of order, and sequence number 42.
    void readsSnapshots_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("pages");
        QTest::addColumn<QString>("afterPageId");
        QTest::addColumn<QString>("numberBefore");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("numberAfter");

        // Page b"2 holds e"1 and e\2, both in group g"1, and the ungrouped f3; c3 has no items.
        // Rows add the pages that should remain around these three.
        const QString loaded = QStringLiteral("a1[x1] b\"2[e\"1<g\"1> e\\2<g\"1> f3] c3[]");
        QTest::newRow("plain, in place of the first page")
            << "snapshot-three-pages.json" << QStringList{"p0"} << QString() << "0" << loaded << "42";
        QTest::newRow("gzip, in place of the first page")
            << "snapshot-three-pages.json.gz" << QStringList{"p0"} << QString() << "0" << loaded << "42";
        // No page is called zz, so the load acts as if no anchor was given: p0 is replaced, while
        // p1 stays behind the new pages.
        QTest::newRow("unknown anchor: in place of the first page")
            << "snapshot-three-pages.json.gz" << QStringList{"p0", "p1:i"} << "zz" << "0" << loaded + " p1[i]" << "42";
        // The anchor p0 stays although it is empty; only p1 directly behind it is dropped, and p2
        // is kept for its item.
        QTest::newRow("after a page: the empty page behind it goes")
            << "snapshot-three-pages.json.gz" << QStringList{"p0", "p1", "p2:i"} << "p0" << "0"
            << "p0[] " + loaded + " p2[i]" << "42";
        QTest::newRow("after a page: a page with items behind it stays")
            << "snapshot-three-pages.json.gz" << QStringList{"p0", "p1:i"} << "p0" << "0" << "p0[] " + loaded + " p1[i]"
            << "42";
        QTest::newRow("after the last page")
            << "snapshot-three-pages.json.gz" << QStringList{"p0:i"} << "p0" << "0" << "p0[i] " + loaded << "42";
        QTest::newRow("into a board without pages")
            << "snapshot-three-pages.json" << QStringList() << QString() << "0" << loaded << "42";
        // The file's 42 must not replace 100. As text "100" sorts before "42", so this row also
        // fails if the numbers are compared as strings.
        QTest::newRow("a later number applied meanwhile stays")
            << "snapshot-three-pages.json" << QStringList{"p0"} << QString() << "100" << loaded << "100";
    }

    void readsSnapshots()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, pages);
        QFETCH(QString, afterPageId);
        QFETCH(QString, numberBefore);
        QFETCH(QString, expected);
        QFETCH(QString, numberAfter);

        Member member(pages);
        member.processor.setLastSequenceNumber(numberBefore);
        QVERIFY(member.load(QUrl::fromLocalFile(fixturePath(file)), afterPageId));
        QCOMPARE(outline(member.scene.scene), expected);
        QCOMPARE(member.processor.lastSequenceNumber(), numberAfter);
        // The outline check above returns on a mismatch, so the page and the item are known to
        // exist here. Type and z are not part of the outline and need their own checks.
        const MvItemModel *e2 = member.scene.scene.findPage("b\"2")->findByName("e\\2");
        QCOMPARE(e2->type(), Type::TypeOval);
        QCOMPARE(e2->z(), 2.5);
    }

    // Files that are not snapshots end in done(false) with a warning; the board, the number and
    // the action list stay as they were.
    void refusesBadFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("warning");

        const QByteArray gzip = fixture("snapshot-three-pages.json.gz");
        QByteArray corrupt = gzip;
        // Inverts bytes 20 to 39 and leaves the start alone, so the data still carries the gzip
        // signature and fails while being unpacked, not by being taken for plain JSON.
        for (qsizetype i = 20; i < 40; ++i)
            corrupt[i] = char(~corrupt.at(i));
        const QString invalid = QStringLiteral("^\\[FAIL\\] invalid snapshot file .*");
        // Empty content tells refusesBadFiles to create no file at all.
        QTest::newRow("missing file") << QByteArray() << QStringLiteral("^\\[FAIL\\] can not open snapshot file .*, error: .*");
        QTest::newRow("malformed JSON") << QByteArray(R"({"sequence_number":"1","data":[{"page":)") << invalid;
        QTest::newRow("not an object") << QByteArray(R"([{"sequence_number":"1","data":[]}])") << invalid;
        QTest::newRow("no sequence number") << QByteArray(R"({"data":[]})") << invalid;
        QTest::newRow("no data") << QByteArray(R"({"sequence_number":"5"})") << invalid;
        QTest::newRow("truncated gzip") << gzip.left(gzip.size() / 2) << invalid + "truncated.*";
        QTest::newRow("corrupt gzip") << corrupt << invalid;
        // 536870912 bytes is 512 MiB. The extra pattern makes sure the file is refused for its
        // unpacked size and not for some other defect.
        QTest::newRow("gzip bomb") << fixture("snapshot-bomb.json.gz") << invalid + "larger than 536870912 bytes.*";
    }

    void refusesBadFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, warning);

        QTemporaryDir dir;
        const QString path = dir.filePath("room_snapshot.gzip");
        // The file object lives only in this block, so it is flushed and closed before the reader
        // opens the same path.
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        // One page with an item and one empty page: a refused file that still inserted, replaced
        // or dropped a page would change the outline.
        Member member({"p0:i", "p1"});
        member.processor.setLastSequenceNumber("7");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
        QVERIFY(!member.load(QUrl::fromLocalFile(path)));
        QVERIFY(!member.processor.hasActions());
        QCOMPARE(outline(member.scene.scene), QStringLiteral("p0[i] p1[]"));
        QCOMPARE(member.processor.lastSequenceNumber(), QStringLiteral("7"));
    }
};

// The .moc include that follows is required because the Q_OBJECT class is defined in a source file
// and not in a header.
MV_TEST_MAIN(TestMvCloudSnapshot)
#include "tst_mvcloudsnapshot.moc"
