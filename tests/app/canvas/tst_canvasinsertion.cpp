/*
 * Checks what inserting items through the canvas does to the page, the undo stack, the selection
 * and the coordinator. Larger sets of cases are table-driven: a _data slot fills rows with an
 * Insert function or plain settings, and the slot of the same name runs once per row on a
 * CanvasFixture of its own. The image files are written once, before any table is built, because
 * rows carry their URLs. Failures are checked as strictly as successes: a null result must come
 * with no item, no command and no coordinator call.
 */
#include "CanvasFixture.h"

#include "MvCanvasInsertion.h"
#include "MvLineModel.h"
#include "MvPolygonModel.h"
#include "MvPolylineModel.h"
#include "MvSelectionView.h"
#include "MvTableModel.h"
#include "XTransaction.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <cmath>
#include <functional>

// A statically linked QML module registers its types only if its plugin is referenced from the
// program, so both modules are imported here by name.
Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)
Q_IMPORT_QML_PLUGIN(Mirvale_ViewsPlugin)

using Insert = std::function<MvItemModel *(MvCanvasView *)>;
// Lets a test table column hold an insertion as a value: addColumn and QFETCH pass their data
// through the meta-type system.
Q_DECLARE_METATYPE(Insert)

namespace {

// The hooks the coordinator heard, in order.
QStringList hooks(const RecordingCoordinator &coordinator)
{
    QStringList names;
    for (const RecordingCoordinator::Call &call : coordinator.calls())
        names << call.hook;
    return names;
}

QRectF itemGeometry(const MvItemModel *item)
{
    return QRectF(item->position(), item->size());
}

// Compares with an absolute tolerance because the expected numbers come from ratios such as 0.3,
// which a double cannot hold exactly. A difference of 1e-6 page units is far below anything these
// tables tell apart.
bool sameRect(const QRectF &a, const QRectF &b)
{
    return std::abs(a.x() - b.x()) < 1e-6 && std::abs(a.y() - b.y()) < 1e-6
           && std::abs(a.width() - b.width()) < 1e-6 && std::abs(a.height() - b.height()) < 1e-6;
}

// Image files made by the test run: raster images of given sizes, SVG drawings with a nominal
// size, and a file that claims to be a PNG but is not.
class ImageFiles
{
public:
    // Writes every file up front. The name "missing.png", which a geometry row uses, must never be
    // added here, since that row needs a path with nothing behind it.
    ImageFiles()
    {
        writePng("wide.png", QSize(3000, 1000));
        writePng("small.png", QSize(100, 100));
        writeSvg("square.svg", QSize(100, 100));
        writeSvg("wide.svg", QSize(200, 100));
        // Starts with the genuine PNG signature, so a check of the extension or of the first bytes
        // accepts it, and only real decoding shows that there is no image.
        writeBytes("corrupt.png", QByteArray("\x89PNG\r\n\x1a\n this is no image"));
        writeBytes("empty.png", QByteArray());
    }

    // Builds the URL from the name alone without looking at the disk, so it also works for a file
    // that was never written.
    QUrl url(const QString &name) const { return QUrl::fromLocalFile(m_dir.filePath(name)); }

private:
    void writePng(const QString &name, const QSize &size)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        image.save(m_dir.filePath(name));
    }

    void writeSvg(const QString &name, const QSize &size)
    {
        // Each arg() call replaces every occurrence of the lowest numbered marker left, so one
        // width fills both "%1" places and one height both "%2" places. The drawn rectangle
        // therefore covers the whole nominal size.
        writeBytes(name, QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" "
                                        "height=\"%2\"><rect width=\"%1\" height=\"%2\" "
                                        "fill=\"red\"/></svg>")
                             .arg(size.width())
                             .arg(size.height())
                             .toUtf8());
    }

    void writeBytes(const QString &name, const QByteArray &bytes)
    {
        QFile file(m_dir.filePath(name));
        // Aborts the run instead of failing one test: with a file absent or cut short, rows that
        // expect a readable image would report wrong geometry and hide the cause.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("[FAIL] cannot write the test file %s", qPrintable(name));
    }

    // Removes the folder and its files when destroyed, so URLs from url() are good only as long as
    // this object lives.
    QTemporaryDir m_dir;
};

// Qt Test calls initTestCase first, then the other slots in the order declared. A slot with a
// _data partner runs once for each row, and the row is read back with QFETCH by column name and
// exact type.
class TestCanvasInsertion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void geometry_data();
    void geometry();
    void tableLayout();
    void hintsNeverReachTheModel();
    void usedObjectNameGivesNull();
    void steps_data();
    void steps();
    void wrappers_data();
    void wrappers();
    void registryFailure_data();
    void registryFailure();

private:
    // Filled in initTestCase and kept until the test object goes, because the geometry rows open
    // the files long after their table was built.
    std::unique_ptr<ImageFiles> m_files;
};

} // namespace

void TestCanvasInsertion::initTestCase()
{
    m_files = std::make_unique<ImageFiles>();
}

// On a page showing (0, 0, 1920, 1080): the call -> the new item's rectangle.
void TestCanvasInsertion::geometry_data()
{
    QTest::addColumn<Insert>("insert");
    QTest::addColumn<QRectF>("expected");

    // Captures the properties by value: the returned function runs after geometry_data has
    // returned, when its locals no longer exist.
    const auto item = [](QVariantMap props) {
        return Insert([props](MvCanvasView *c) { return c->insertItem(MvModuleItem::TypeRect, props); });
    };
    // The URL is worked out now and copied into the returned function, so the row itself holds no
    // reference to the test object.
    const auto image = [this](const QString &file, QVariantMap props = {}) {
        const QUrl url = m_files->url(file);
        return Insert([url, props](MvCanvasView *c) { return c->insertImage(url, props); });
    };

    // 0.3 of 1920 x 1080 is 576 x 324. Centring leaves (1920 - 576) / 2 = 672 on the left and
    // (1080 - 324) / 2 = 378 above. Many rows below expect this same rectangle as their fallback.
    QTest::newRow("default: 0.3 of the visible rectangle, centred")
        << item({}) << QRectF(672, 378, 576, 324);
    QTest::newRow("aspect 1: a square of the shorter side")
        << item({{"hint_size_ratio_aspect", 1}}) << QRectF(798, 378, 324, 324);
    // The aspect is width over height, fitted into the default 576 x 324 box: the full width gives
    // a height of 576 / 2 = 288, and centring gives y = (1080 - 288) / 2 = 396.
    QTest::newRow("aspect 2") << item({{"hint_size_ratio_aspect", 2}}) << QRectF(672, 396, 576, 288);
    QTest::newRow("negative aspect keeps the page's shape")
        << item({{"hint_size_ratio_aspect", -3}}) << QRectF(672, 378, 576, 324);
    QTest::newRow("Hint_ is no hint")
        << item({{"Hint_size_ratio", 0.5}}) << QRectF(672, 378, 576, 324);
    // Each coordinate is filled in on its own: y = 7 replaces the default 378, while x keeps 672.
    QTest::newRow("only y given: x from the default")
        << item({{"y", 7}}) << QRectF(672, 7, 576, 324);
    // The hint is the wanted centre. Centred on x = 1900 the item would span 1612 to 2188, so it
    // is moved left until it ends at 1920, which puts x at 1920 - 576 = 1344. Vertically 540 - 162
    // = 378 already fits.
    QTest::newRow("position near the right edge stays inside")
        << item({{"hint_position", QPointF(1900, 540)}}) << QRectF(1344, 378, 576, 324);
    // Ratio 2 gives 3840 x 2160, within the raised maximum of 3. Centred on (1000, 600) it would
    // start at (-920, -480), and since no position can hold it inside the page, it starts at (0,
    // 0).
    QTest::newRow("larger than the page: lines up with its top-left")
        << item({{"hint_size_ratio", 2}, {"hint_size_ratio_max", 3},
                 {"hint_position", QPointF(1000, 600)}})
        << QRectF(0, 0, 3840, 2160);
    // With a size given, the default rectangle is not used at all, not even for the position: the
    // item stays at (0, 0) rather than being centred.
    QTest::newRow("explicit size wins") << item({{"size", QSizeF(10, 20)}}) << QRectF(0, 0, 10, 20);

    // The width is the tighter limit: 1920 / 3000 = 0.64, so the height becomes 640 and y is (1080
    // - 640) / 2 = 220.
    QTest::newRow("image 3000 x 1000 fits the width") << image("wide.png") << QRectF(0, 220, 1920, 640);
    QTest::newRow("image 100 x 100 is never enlarged") << image("small.png") << QRectF(910, 490, 100, 100);
    // Unlike a raster image of the same nominal size, a drawing is enlarged: 864 is 0.8 of the
    // page height 1080, the shorter side.
    QTest::newRow("SVG 100 x 100 is scaled to 864 x 864")
        << image("square.svg") << QRectF(528, 108, 864, 864);
    // The lower bound overrides the rule against enlarging. Half the page is 960 x 540, and the
    // largest square in that box has a side of 540.
    QTest::newRow("image with a lower bound above its size")
        << image("small.png", {{"hint_size_ratio_min", 0.5}}) << QRectF(690, 270, 540, 540);
    // A maximum of 2 allows up to 3840 x 2160, so 3000 x 1000 needs no scaling. Centred on (960,
    // 540) it would start at x = -540, which is moved to 0 because it is wider than the page,
    // while y = 540 - 500 = 40 stays.
    QTest::newRow("image with a ratio max above 1 keeps its size")
        << image("wide.png", {{"hint_size_ratio_max", 2}, {"hint_position", QPointF(960, 540)}})
        << QRectF(0, 40, 3000, 1000);
    QTest::newRow("corrupt image gets the default rectangle")
        << image("corrupt.png") << QRectF(672, 378, 576, 324);
    QTest::newRow("empty file gets the default rectangle")
        << image("empty.png") << QRectF(672, 378, 576, 324);
    QTest::newRow("missing file gets the default rectangle")
        << image("missing.png") << QRectF(672, 378, 576, 324);

    const QUrl wideSvg = m_files->url("wide.svg");
    // The 200 x 100 file contributes only its aspect of 2. The size still comes from the default
    // ratio, so the result equals the "aspect 2" row above.
    QTest::newRow("vector image takes the file's aspect")
        << Insert([wideSvg](MvCanvasView *c) { return c->insertVectorImage(wideSvg); })
        << QRectF(672, 396, 576, 288);
    // With no aspect to read, the vector wrapper falls back to a square, whereas insertImage gives
    // the same file the page-shaped default rectangle.
    const QUrl corrupt = m_files->url("corrupt.png");
    QTest::newRow("unreadable vector image is square")
        << Insert([corrupt](MvCanvasView *c) { return c->insertVectorImage(corrupt); })
        << QRectF(798, 378, 324, 324);
    QTest::newRow("rectangle without a box is square")
        << Insert([](MvCanvasView *c) { return c->insertRect(); }) << QRectF(798, 378, 324, 324);
    QTest::newRow("rectangle in its box")
        << Insert([](MvCanvasView *c) { return c->insertRect(QRectF(10, 20, 30, 40)); })
        << QRectF(10, 20, 30, 40);
    // The size passed in is overridden, not merged: 5 x 5 is already square, so only the expected
    // 324 shows that it was dropped.
    QTest::newRow("revealer is always square")
        << Insert([](MvCanvasView *c) { return c->insertRevealer({{"size", QSizeF(5, 5)}}); })
        << QRectF(798, 378, 324, 324);
    // The arguments are rows, columns, row height and column width: 3 x 100 = 300 wide and 2 x 40
    // = 80 high, so x is (1920 - 300) / 2 = 810 and y is (1080 - 80) / 2 = 500.
    QTest::newRow("table (2, 3, 40, 100) is centred")
        << Insert([](MvCanvasView *c) { return c->insertTable(2, 3, 40, 100); })
        << QRectF(810, 500, 300, 80);
}

void TestCanvasInsertion::geometry()
{
    QFETCH(Insert, insert);
    QFETCH(QRectF, expected);

    CanvasFixture f;
    // All expected rectangles are computed from this visible rectangle. If the fixture ever shows
    // another one, this fails first and names the real cause.
    QCOMPARE(f.page()->visibleRect(), QRectF(0, 0, 1920, 1080));
    MvItemModel *item = insert(f.canvas);
    QVERIFY(item);
    QVERIFY2(sameRect(itemGeometry(item), expected),
             qPrintable(QStringLiteral("got %1, %2, %3 x %4")
                            .arg(item->x())
                            .arg(item->y())
                            .arg(item->width())
                            .arg(item->height())));
}

void TestCanvasInsertion::tableLayout()
{
    CanvasFixture f;
    auto *table = qobject_cast<MvTableModel *>(f.canvas->insertTable(2, 3, 40, 100));
    QVERIFY(table);
    // Nodes are the running sums of the column widths, that is the far edge of each column. The
    // starting edge 0 is not listed, so there are as many nodes as columns.
    QCOMPARE(table->columnNodes(), (QList<qreal>{100, 200, 300}));
    QCOMPARE(table->rowNodes(), (QList<qreal>{40, 80}));
    QCOMPARE(table->minRowHeights(), (QList<qreal>{40, 40}));
    QCOMPARE(table->minCellWidth(), 100.0);
    QCOMPARE(table->contentTexts(), QStringList(6, QString()));

    // Counts below 1 still make one cell.
    auto *single = qobject_cast<MvTableModel *>(f.canvas->insertTable(0, -2, 40, 100));
    QVERIFY(single);
    QCOMPARE(single->columnNodes(), (QList<qreal>{100}));
    QCOMPARE(single->rowNodes(), (QList<qreal>{40}));
    QCOMPARE(single->contentTexts(), QStringList(1, QString()));
}

void TestCanvasInsertion::hintsNeverReachTheModel()
{
    CanvasFixture f;
    // A rectangle model that can hold a "hint_" property: nothing may write it.
    QQmlComponent probe(&f.engine);
    probe.setData("import Mirvale.Models\nMVLRectModel { property var hint_probe: 'unset' }",
                  QUrl(QStringLiteral("qrc:/canvastest/probe.qml")));
    QVERIFY2(probe.isReady(), qPrintable(probe.errorString()));
    // From here on the rectangle entry builds its models from the probe, so insertItem below
    // creates an object that really has a "hint_probe" property. With the ordinary model a leaked
    // hint might go unnoticed.
    f.module->items()->value(MvModuleItem::TypeRect)->setModel(&probe);

    // The opacity shows that ordinary properties from the same map are written, so an untouched
    // probe cannot be explained by the whole map being ignored.
    MvItemModel *item = f.canvas->insertItem(MvModuleItem::TypeRect,
                                             {{"hint_probe", "written"}, {"opacity", 0.5}});
    QVERIFY(item);
    QCOMPARE(item->property("hint_probe").toString(), QStringLiteral("unset"));
    QCOMPARE(item->opacity(), 0.5);

    // The prefix test is case-sensitive: "Hint_" keys are properties like any other.
    const QVariantMap kept = MvCanvasInsertion::withoutHints(
        {{"hint_select", true}, {"Hint_select", true}, {"hint", 1}, {"x", 2}});
    // QVariantMap keeps its keys sorted by character code, so the upper-case "Hint_select" comes
    // first. The plain "hint" stays because it lacks the underscore of the prefix.
    QCOMPARE(kept.keys(), (QStringList{"Hint_select", "hint", "x"}));
}

void TestCanvasInsertion::usedObjectNameGivesNull()
{
    CanvasFixture f(2);
    // The name is taken on a page other than the one inserted into, so the check has to look
    // beyond the current page.
    MvItemModel *other = f.addItem(f.page(1), MvModuleItem::TypeRect, QRectF(0, 0, 10, 10));
    other->setObjectName(QStringLiteral("taken"));
    // Taken after the setup, so that the comparison below measures only the refused insertions.
    const int commands = f.stack.count();

    QVERIFY(!f.canvas->insertItem(MvModuleItem::TypeRect, {{"objectName", "taken"}}));
    QVERIFY(!f.canvas->insertText(QStringLiteral("x"), {{"objectName", "taken"}}));
    QCOMPARE(f.page()->items()->count(), 0);
    QCOMPARE(f.stack.count(), commands);
    QVERIFY(f.coordinator.calls().isEmpty());

    // An unused name must still be accepted and applied, which shows that the refusals above come
    // from the clash and not from passing a name at all.
    MvItemModel *named = f.canvas->insertItem(MvModuleItem::TypeRect, {{"objectName", "free"}});
    QVERIFY(named);
    QCOMPARE(named->objectName(), QStringLiteral("free"));
}

// Content validity and hint_select -> what the coordinator hears and what is selected on do,
// undo and redo; one "Insert item" command.
void TestCanvasInsertion::steps_data()
{
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("select");
    QTest::addColumn<QStringList>("onDo");
    QTest::addColumn<QStringList>("onUndo");
    QTest::addColumn<bool>("selectedOnDo");

    QTest::newRow("valid") << true << false << QStringList{"notifyInsertItems"}
                           << QStringList{"notifyDeleteItems"} << false;
    // The insertion is announced before the items are acquired, and the deletion before they are
    // released. The lists are compared in order, so swapping the steps fails the row.
    QTest::newRow("valid, selected")
        << true << true << QStringList{"notifyInsertItems", "tryAcquireItems"}
        << QStringList{"notifyDeleteItems", "tryReleaseAll"} << true;
    QTest::newRow("content not valid yet") << false << false << QStringList{} << QStringList{}
                                           << false;
    // Selecting does not depend on valid content, but the coordinator hears nothing of it, neither
    // the insertion nor the acquiring.
    QTest::newRow("content not valid yet, selected")
        << false << true << QStringList{} << QStringList{} << true;
}

void TestCanvasInsertion::steps()
{
    QFETCH(bool, valid);
    QFETCH(bool, select);
    QFETCH(QStringList, onDo);
    QFETCH(QStringList, onUndo);
    QFETCH(bool, selectedOnDo);

    CanvasFixture f;
    MvSelectionView selection;
    // Sets only the visual parent, which takes no ownership, so the selection can live on the
    // stack. Being declared after the fixture, it is destroyed before the canvas it is attached
    // to.
    selection.setParentItem(f.canvas);
    f.canvas->setSelection(&selection);
    // Forgets whatever was recorded during the setup, so the hooks compared below belong to the
    // insertion alone.
    f.coordinator.clear();

    // A guarded pointer, because the test follows the model through undo: it turns null if the
    // model is deleted, which the check after the undo relies on.
    QPointer<MvItemModel> item =
        f.canvas->insertItem(MvModuleItem::TypeRect, {{"isContentValid", valid}, {"hint_select", select}});
    QVERIFY(item);
    QCOMPARE(item->isContentValid(), valid);
    QCOMPARE(f.stack.count(), 1);
    QCOMPARE(f.stack.undoTitle(), QStringLiteral("Insert item"));
    QCOMPARE(hooks(f.coordinator), onDo);
    QCOMPARE(selection.models().contains(item), selectedOnDo);
    QVERIFY(f.canvas->findItemView(item));
    if (onDo.contains("notifyInsertItems"))
        QCOMPARE(f.coordinator.calls().first().items.value(0), item);

    f.coordinator.clear();
    f.stack.undo();
    QCOMPARE(hooks(f.coordinator), onUndo);
    QCOMPARE(f.page()->items()->count(), 0);
    QVERIFY(selection.models().isEmpty());
    QVERIFY(item); // kept for redo
    QVERIFY(!f.canvas->findItemView(item));
    // The item has already left the page at this point, so the page handed to the hook is what
    // tells the coordinator where it was.
    if (onUndo.contains("notifyDeleteItems"))
        QCOMPARE(f.coordinator.calls().first().page.data(), f.page());

    f.coordinator.clear();
    f.stack.redo();
    // Redo must repeat everything the first run did, including the selection, although the undo
    // had emptied it.
    QCOMPARE(hooks(f.coordinator), onDo);
    QCOMPARE(f.page()->items()->count(), 1);
    QCOMPARE(selection.models().contains(item), selectedOnDo);
    QVERIFY(f.canvas->findItemView(item));
}

// Every typed wrapper: the kind it inserts, its undo title and what it sets.
void TestCanvasInsertion::wrappers_data()
{
    QTest::addColumn<Insert>("insert");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QVariantMap>("expected");

    const QUrl url(QStringLiteral("https://example.org/media/file"));
    const QString item = QStringLiteral("Insert item");
    // Wrapped with its enum type rather than as a plain number, so that it can be compared with
    // the variant the property returns.
    const QVariant miter = QVariant::fromValue(MvShapeModel::LineJoinMiter);
    QTest::newRow("polygon") << Insert([](MvCanvasView *c) { return c->insertPolygon("star"); })
                             << int(MvModuleItem::TypePolygon) << "Insert polygon" << QVariantMap{};
    QTest::newRow("polyline")
        << Insert([](MvCanvasView *c) { return c->insertPolyline(QVariant::fromValue(QPolygonF{{10, 10}, {50, 10}, {50, 80}})); })
        << int(MvModuleItem::TypePolyline) << "Insert polyline" << QVariantMap{};
    QTest::newRow("line")
        << Insert([](MvCanvasView *c) { return c->insertLine({10, 10}, {110, 10}); })
        << int(MvModuleItem::TypeLine) << item << QVariantMap{};
    QTest::newRow("rect") << Insert([](MvCanvasView *c) { return c->insertRect(); })
                          << int(MvModuleItem::TypeRect) << item << QVariantMap{{"lineJoin", miter}};
    QTest::newRow("oval") << Insert([](MvCanvasView *c) { return c->insertOval(); })
                          << int(MvModuleItem::TypeOval) << item << QVariantMap{};
    QTest::newRow("text") << Insert([](MvCanvasView *c) { return c->insertText("hello"); })
                          << int(MvModuleItem::TypeText) << item << QVariantMap{{"text", "hello"}};
    QTest::newRow("memo") << Insert([](MvCanvasView *c) { return c->insertMemo("note"); })
                          << int(MvModuleItem::TypeMemo) << item << QVariantMap{{"text", "note"}};
    QTest::newRow("video") << Insert([url](MvCanvasView *c) { return c->insertVideo(url); })
                           << int(MvModuleItem::TypeVideo) << item << QVariantMap{{"url", url}};
    QTest::newRow("audio") << Insert([url](MvCanvasView *c) { return c->insertAudio(url); })
                           << int(MvModuleItem::TypeAudio) << item << QVariantMap{{"url", url}};
    QTest::newRow("image") << Insert([url](MvCanvasView *c) { return c->insertImage(url); })
                           << int(MvModuleItem::TypeImage) << item << QVariantMap{{"url", url}};
    QTest::newRow("vector image")
        << Insert([url](MvCanvasView *c) { return c->insertVectorImage(url); })
        << int(MvModuleItem::TypeVectorImage) << item << QVariantMap{{"url", url}};
    QTest::newRow("youtube") << Insert([](MvCanvasView *c) { return c->insertYoutube(); })
                             << int(MvModuleItem::TypeYoutube) << item << QVariantMap{};
    QTest::newRow("bookmark") << Insert([](MvCanvasView *c) { return c->insertBookmark(); })
                              << int(MvModuleItem::TypeBookmark) << item << QVariantMap{};
    QTest::newRow("table") << Insert([](MvCanvasView *c) { return c->insertTable(1, 1, 10, 10); })
                           << int(MvModuleItem::TypeTable) << item << QVariantMap{{"lineJoin", miter}};
    QTest::newRow("3D model") << Insert([url](MvCanvasView *c) { return c->insertThreeDModel(url); })
                              << int(MvModuleItem::TypeThreeD) << item << QVariantMap{{"url", url}};
    QTest::newRow("revealer")
        << Insert([](MvCanvasView *c) { return c->insertRevealer(); })
        << int(MvModuleItem::TypeRevealer) << item
        << QVariantMap{{"isRotatable", false}, {"lineJoin", miter}};
}

void TestCanvasInsertion::wrappers()
{
    QFETCH(Insert, insert);
    QFETCH(int, type);
    QFETCH(QString, title);
    QFETCH(QVariantMap, expected);

    CanvasFixture f;
    // Set before the insertion, because the canvas applies its drawing defaults while it creates
    // the item.
    f.canvas->setLineColor(QColor(Qt::blue));
    MvItemModel *item = insert(f.canvas);
    QVERIFY(item);
    QCOMPARE(int(item->type()), type);
    QCOMPARE(item->page(), f.page());
    QCOMPARE(f.stack.count(), 1);
    QCOMPARE(f.stack.undoTitle(), title);
    QVERIFY(f.canvas->findItemView(item));
    // Checks just the properties a row names. A row with an empty map rests on the checks of kind,
    // title, page and view above.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(item->property(qPrintable(it.key())), it.value());
    // The drawing defaults apply to what the props leave open.
    if (auto *shape = qobject_cast<MvShapeModel *>(item))
        QCOMPARE(shape->lineColor(), QColor(Qt::blue));

    // The end points must come back in page coordinates, exactly as the "line" row passed them.
    if (auto *line = qobject_cast<MvLineModel *>(item)) {
        QCOMPARE(line->startPoint(), QPointF(10, 10));
        QCOMPARE(line->endPoint(), QPointF(110, 10));
    }
    if (auto *polygon = qobject_cast<MvPolygonModel *>(item)) {
        // The star is fitted into the default square.
        QVERIFY(QRectF(798, 378, 324, 324).adjusted(-1, -1, 1, 1).contains(itemGeometry(item)));
        // A collapsed outline would also lie inside the square, so containment alone is not
        // enough: the star has to fill a fair part of the 324 units.
        QVERIFY(itemGeometry(item).width() > 100);
        Q_UNUSED(polygon)
    }
    if (qobject_cast<MvPolylineModel *>(item)) {
        // Fitted around the given page points (the box grows by half the line width).
        const double half = item->property("lineWidth").toDouble() / 2;
        // The points (10, 10), (50, 10) and (50, 80) span 40 x 70 from (10, 10). With a line width
        // of 4, for example, the box would be 44 x 74 from (8, 8).
        QVERIFY(sameRect(itemGeometry(item), QRectF(10, 10, 40, 70).adjusted(-half, -half, half, half)));
    }

    // One undo removes the item, including the outline fitting.
    f.stack.undo();
    QCOMPARE(f.page()->items()->count(), 0);
    f.stack.redo();
    QCOMPARE(f.page()->items()->count(), 1);
}

// The registry makes no model or no view: null, nothing left in the page, no command and no
// coordinator call; a caller's edit around it goes on.
void TestCanvasInsertion::registryFailure_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("noModel");
    QTest::addColumn<bool>("insideEdit");

    QTest::newRow("no view") << int(MvModuleItem::TypeRect) << false << false;
    QTest::newRow("no model") << int(MvModuleItem::TypeRect) << true << false;
    // Polygons and polylines carry undo titles of their own and are fitted after creation, so
    // their wrappers are tried separately from the plain insertItem.
    QTest::newRow("no view, polygon") << int(MvModuleItem::TypePolygon) << false << false;
    QTest::newRow("no view, polyline") << int(MvModuleItem::TypePolyline) << false << false;
    QTest::newRow("no view, inside an edit") << int(MvModuleItem::TypeRect) << false << true;
}

void TestCanvasInsertion::registryFailure()
{
    QFETCH(int, type);
    QFETCH(bool, noModel);
    QFETCH(bool, insideEdit);

    CanvasFixture f;
    MvModuleItem *entry = f.module->items()->value(MvModuleItem::Type(type));
    QVERIFY(entry);
    // Only one of the two is taken away, so the "no view" rows get as far as having a model, which
    // must then be disposed of again.
    if (noModel)
        entry->setModel(nullptr);
    else
        entry->setView(nullptr);
    f.coordinator.clear();
    // Counts all child objects, not just items, so a model left parented to the page is noticed
    // even if it never entered the item list.
    const int children = f.page()->children().size();

    XTransaction *edit = insideEdit ? f.page()->createTransaction(QStringLiteral("Edit")) : nullptr;
    if (edit)
        f.page()->setBackgroundColor(QColor(Qt::red));

    // Expects the warning as well as silencing it: the test fails if no message containing [FAIL]
    // arrives.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("\\[FAIL\\]")));
    // The negative lookahead matches any warning without [FAIL], so side effects such as a QML
    // binding error during the clean-up fail the test.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^(?!.*\\[FAIL\\]).*")));
    MvItemModel *item = nullptr;
    if (type == MvModuleItem::TypePolygon)
        item = f.canvas->insertPolygon("star");
    else if (type == MvModuleItem::TypePolyline)
        item = f.canvas->insertPolyline("star");
    else
        item = f.canvas->insertItem(type);
    QVERIFY(!item);
    // Objects released with deleteLater go only when their deferred-delete event is handled. No
    // event loop runs here, so the events are sent by hand before the children are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(f.page()->items()->count(), 0);
    QCOMPARE(f.page()->children().size(), children);
    QVERIFY(f.coordinator.calls().isEmpty());

    if (edit) {
        // The failed insertion may undo its own work only. The caller's transaction must still be
        // open with its background change in place, and its commit then makes the single "Edit"
        // command.
        QVERIFY(edit->isOpen());
        QCOMPARE(f.page()->backgroundColor(), QColor(Qt::red));
        edit->commit();
        QCOMPARE(f.stack.count(), 1);
        QCOMPARE(f.stack.undoTitle(), QStringLiteral("Edit"));
    } else {
        QCOMPARE(f.stack.count(), 0);
    }
}

#include "MvTestFamily.h"
MV_TEST_MAIN(TestCanvasInsertion)
#include "tst_canvasinsertion.moc"
