/*
 * Runs an MvCanvasView from CanvasFixture through aligning and spreading selected items, building
 * preset shape polygons, and turning selected strokes into shapes, text or a formula. The
 * alignment and recognition tests follow one path: put items on the page, refresh it, hand the
 * canvas a selection view, call the canvas method, then compare item geometry, the calls the
 * coordinator recorded and the undo stack. Recognition gets its answers from a recogniser with
 * fixed output, so the results depend only on how the canvas reads that output. The coordinator's
 * record is cleared after the setup and before an undo or redo whose calls are counted, because
 * the setup steps may be recorded too.
 */
#include "CanvasFixture.h"

#include "KelboPolygon.h"
#include "MvLineModel.h"
#include "MvMyScriptTool.h"
#include "MvPolylineModel.h"
#include "MvPresetOutlines.h"
#include "MvSelectionView.h"
#include "MvSolidShapeModel.h"
#include "MvTextModel.h"
#include "XTransaction.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <cmath>

// Static QML plugins are linked in and registered only when something refers to them, so without
// these imports the types of both modules could be unavailable to the fixture.
Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)
Q_IMPORT_QML_PLUGIN(Mirvale_ViewsPlugin)

namespace {

// A recogniser that answers canned elements in page coordinates and remembers what it was
// asked.
class CannedRecognizer : public MvMyScriptTool
{
public:
    explicit CannedRecognizer(const QJsonArray &elements)
        : m_elements(elements)
    {
    }

    // Records the strokes and the tool type at the moment of the call, since the canvas sets the
    // type before it asks and a later look at type() would not prove that order.
    QJsonArray recognize(const QList<QPolygonF> &strokes) override
    {
        asked << strokes;
        typeWhenAsked = type();
        return m_elements;
    }
    // The three conversions are identities, so the numbers in a canned element are already page
    // coordinates and can be compared directly with the inserted items. The base class answers
    // null lines and empty shapes here, as toolTypeSignalsOnChange checks.
    QLineF convertLine(const QLineF &line) const override { return line; }
    QRectF convertRect(const QRectF &rect) const override { return rect; }
    QPolygonF convertPolygon(const QPolygonF &polygon) const override { return polygon; }

    // One entry per call, each holding the strokes passed in that call. Its size therefore tells
    // how often the canvas asked, and an empty list means it never did.
    QList<QList<QPolygonF>> asked;
    QString typeWhenAsked;

private:
    QJsonArray m_elements;
};

// Text that does not parse gives a null document, whose array() is empty. A typing slip in canned
// elements would therefore look like a recogniser that found nothing.
QJsonArray json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).array();
}

// Position and size as the model stores them, without the frame margins that a view may add.
QRectF alignedGeometry(const MvItemModel *item)
{
    return QRectF(item->position(), item->size());
}

// A polyline through page points, with a style of its own.
MvItemModel *addStroke(CanvasFixture &f, const QPolygonF &points)
{
    // The item is appended directly, outside a titled edit, and leaves nothing on the undo stack:
    // recognize() expects a count of exactly 1 after its own step. The width of 6 and the dark
    // green differ from the canvas's pen, so that a test can tell whose style a new line took.
    MvItemModel *item = f.module->createItemModel(MvModuleItem::TypePolyline, nullptr, {});
    auto *polyline = qobject_cast<MvPolylineModel *>(item);
    polyline->setLineWidth(6, false);
    polyline->setLineColor(QColor(Qt::darkGreen));
    polyline->fitToPoints(points, QPointF(0, 0));
    polyline->setZ(f.page()->items()->nextZOrder());
    f.page()->items()->append(polyline);
    return polyline;
}

} // namespace

// QtTest runs these private slots as tests. A slot ending in _data is not a test itself but fills
// the table for the slot it is named after, which then runs once per row. The test functions that
// use a canvas build their own CanvasFixture, so no items, undo steps or recorded calls carry over
// from row to row.
class TestCanvasAlignment : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void align_data();
    void align();
    void alignNeedsTwoItems();
    void shapePolygon_data();
    void shapePolygon();
    void toolTypeSignalsOnChange();
    void recognize_data();
    void recognize();
    void recognizeWithoutStrokes();
    void formula();
};

using Frames = QList<QRectF>;
using Groups = QStringList;

// Frames (x, y, w, h), groups, z order, rule -> positions after the move. Items whose view is
// removed first align by their rectangle on the page.
void TestCanvasAlignment::align_data()
{
    QTest::addColumn<Frames>("frames");
    QTest::addColumn<Groups>("groups");
    QTest::addColumn<QList<int>>("zs");
    QTest::addColumn<int>("rule");
    QTest::addColumn<bool>("dropFirstView");
    QTest::addColumn<QList<QPointF>>("expected");
    // A null point leaves the view's margins untouched.
    QTest::addColumn<QPointF>("firstMargins");  // "frameMargins" given to the first view

    // Rows with fewer than four frames use only the leading values, because align() indexes this
    // list by frame.
    const QList<int> inOrder{1, 2, 3, 4};
    // The centres 5, 55 and 35 give only the order; the spacing comes from equal gaps. The span 0
    // to 60 less the widths 10, 30 and 10 leaves 10, so two gaps of 5, and the wide item starts at
    // 10 + 5 = 15. The outermost items stay where they are.
    QTest::newRow("spread horizontally by centres")
        << Frames{{0, 0, 10, 10}, {50, 0, 10, 10}, {20, 0, 30, 10}} << Groups{"", "", ""}
        << inOrder << int(MvCanvasView::DistHUniform) << false
        << QList<QPointF>{{0, 0}, {50, 0}, {15, 0}} << QPointF();
    // The group's block starts at 100 and the leftmost edge is 30, so both members move by -70,
    // which keeps the 50 between them: 100 becomes 30 and 150 becomes 80.
    QTest::newRow("a group moves as one block")
        << Frames{{100, 5, 10, 10}, {150, 40, 20, 10}, {30, 0, 10, 10}} << Groups{"g", "g", ""}
        << inOrder << int(MvCanvasView::AlignLeft) << false
        << QList<QPointF>{{30, 5}, {80, 40}, {30, 0}} << QPointF();
    // The group spans 40 to 60 and counts as one item of width 20. The span of 110 less 10, 20 and
    // 10 leaves two gaps of 35, so the block starts at 45 and both members move by 5.
    QTest::newRow("a group spreads as one block between single items")
        << Frames{{0, 0, 10, 10}, {40, 0, 10, 10}, {100, 0, 10, 10}, {55, 0, 5, 10}}
        << Groups{"", "g", "", "g"} << inOrder << int(MvCanvasView::DistHUniform) << false
        << QList<QPointF>{{0, 0}, {45, 0}, {100, 0}, {60, 0}} << QPointF();
    // Alignment counts blocks, not items. Two members of one group make a single block, which has
    // nothing to line up with.
    QTest::newRow("one group: nothing moves")
        << Frames{{100, 5, 10, 10}, {150, 40, 20, 10}} << Groups{"g", "g"} << inOrder
        << int(MvCanvasView::AlignLeft) << false << QList<QPointF>{{100, 5}, {150, 40}} << QPointF();
    // The target is the middle of the common bounds, not of one item: the items reach from 0 to
    // 40, so both centres go to 20, giving tops of 15 and 10.
    QTest::newRow("vertical centres meet")
        << Frames{{0, 0, 10, 10}, {30, 20, 10, 20}} << Groups{"", ""} << inOrder
        << int(MvCanvasView::AlignVCenter) << false << QList<QPointF>{{0, 15}, {30, 10}} << QPointF();
    // The second and third items share the centre 50, so z decides and the third, with z 2, comes
    // first. The span of 110 less widths of 50 leaves three gaps of 20: the third lands at 10 + 20
    // = 30 and the second at 40 + 20 = 60. Equal gaps differ from equal centre distances here,
    // because the widths differ.
    QTest::newRow("equal centres: smaller z first")
        << Frames{{0, 0, 10, 10}, {40, 0, 20, 10}, {45, 0, 10, 10}, {100, 0, 10, 10}}
        << Groups{"", "", "", ""} << QList<int>{1, 3, 2, 4} << int(MvCanvasView::DistHUniform)
        << false << QList<QPointF>{{0, 0}, {60, 0}, {30, 0}, {100, 0}} << QPointF();
    QTest::newRow("right edges meet")
        << Frames{{0, 0, 10, 10}, {50, 30, 20, 10}} << Groups{"", ""} << inOrder
        << int(MvCanvasView::AlignRight) << false << QList<QPointF>{{60, 0}, {50, 30}} << QPointF();
    QTest::newRow("bottoms meet")
        << Frames{{0, 0, 10, 10}, {50, 30, 20, 10}} << Groups{"", ""} << inOrder
        << int(MvCanvasView::AlignBottom) << false << QList<QPointF>{{0, 30}, {50, 30}} << QPointF();
    // The common bounds run from 0 to 70, so the centres meet at 35: 35 - 5 = 30 and 35 - 10 = 25.
    // The y values stay as they were.
    QTest::newRow("horizontal centres meet")
        << Frames{{0, 0, 10, 10}, {50, 30, 20, 10}} << Groups{"", ""} << inOrder
        << int(MvCanvasView::AlignHCenter) << false << QList<QPointF>{{30, 0}, {25, 30}} << QPointF();
    // The same rule on the other axis: a span of 100 less three heights of 10 leaves two gaps of
    // 35, so the middle item starts at 10 + 35 = 45. The frames are listed out of order to show
    // that the centres decide the sequence.
    QTest::newRow("spread vertically")
        << Frames{{0, 0, 10, 10}, {0, 90, 10, 10}, {0, 20, 10, 10}} << Groups{"", "", ""}
        << inOrder << int(MvCanvasView::DistVUniform) << false
        << QList<QPointF>{{0, 0}, {0, 90}, {0, 45}} << QPointF();
    QTest::newRow("an item without a view counts with its page rectangle")
        << Frames{{200, 0, 10, 10}, {50, 30, 20, 10}} << Groups{"", ""} << inOrder
        << int(MvCanvasView::AlignLeft) << true << QList<QPointF>{{50, 0}, {50, 30}} << QPointF();
    // The margins widen the view's frame on each side: its item lines up 5 further in.
    QTest::newRow("a view's frame margins count")
        << Frames{{100, 0, 10, 10}, {50, 30, 20, 10}} << Groups{"", ""} << inOrder
        << int(MvCanvasView::AlignLeft) << false << QList<QPointF>{{55, 0}, {50, 30}}
        << QPointF(5, 5);
    // With a margin of 20 the first frame reaches from -20 to 30. The span of 130 less 50, 10 and
    // 10 leaves two gaps of 30, so the middle item starts at 30 + 30 = 60; without the margin it
    // would be 50.
    QTest::newRow("frame margins in a spread")
        << Frames{{0, 0, 10, 10}, {100, 0, 10, 10}, {30, 0, 10, 10}} << Groups{"", "", ""}
        << inOrder << int(MvCanvasView::DistHUniform) << false
        << QList<QPointF>{{0, 0}, {100, 0}, {60, 0}} << QPointF(20, 0);
    // The group's block reaches from the first member's margin to the later member's edge;
    // both members move by the block's offset from where they stood.
    QTest::newRow("a group with a widened member spreads as one block")
        << Frames{{100, 0, 10, 10}, {0, 0, 10, 10}, {130, 0, 10, 10}, {200, 0, 10, 10}}
        << Groups{"g", "", "g", ""} << inOrder << int(MvCanvasView::DistHUniform) << false
        << QList<QPointF>{{87.5, 0}, {0, 0}, {117.5, 0}, {200, 0}} << QPointF(5, 5);
}

void TestCanvasAlignment::align()
{
    QFETCH(Frames, frames);
    QFETCH(Groups, groups);
    QFETCH(QList<int>, zs);
    QFETCH(int, rule);
    QFETCH(bool, dropFirstView);
    QFETCH(QList<QPointF>, expected);
    QFETCH(QPointF, firstMargins);

    CanvasFixture f;
    QList<MvItemModel *> items;
    for (qsizetype i = 0; i < frames.size(); ++i) {
        items << f.addItem(f.page(), MvModuleItem::TypeRect, frames[i], groups[i]);
        items.last()->setZ(zs[i]);
    }
    f.canvas->refreshPage(f.page());
    MvSelectionView selection;
    // This sets only the visual parent, so the canvas does not own the selection view. Being
    // declared after the fixture, the view is destroyed before it.
    selection.setParentItem(f.canvas);
    f.canvas->setSelection(&selection);
    selection.selectModels(items, false);
    // Guards the setup: were an item missing from the selection, the positions below would be
    // judged for a smaller set.
    QCOMPARE(selection.models().size(), items.size());
    if (!firstMargins.isNull())
        f.canvas->findItemView(items.first())->setProperty("frameMargins", firstMargins);
    if (dropFirstView) {
        // Taken off the page view behind the selection's back: the model has no view there.
        f.canvas->findItemView(items.first())->setParentItem(nullptr);
        QVERIFY(!f.canvas->findItemView(items.first()));
        QCOMPARE(selection.models().size(), items.size());
    }
    f.coordinator.clear();

    QList<QPointF> before;
    for (const QRectF &frame : std::as_const(frames))
        before << frame.topLeft();
    // Derived from the table, so a row whose expected positions equal its frames, such as the one
    // with a single group, also demands a false return value and an empty undo stack.
    const bool moves = expected != before;

    // As the editor does it: inside one titled edit of the page, abandoned when nothing moved.
    XTransaction *edit = f.page()->createTransaction(QStringLiteral("Align selection"));
    // The return value tells the caller whether to commit the edit or abandon it. It has to match
    // what really happened, or an empty step would land on the undo stack or a real move would be
    // dropped.
    QCOMPARE(f.canvas->alignSelectedItems(rule), moves);
    if (moves)
        edit->commit();
    else
        edit->abandon();

    for (qsizetype i = 0; i < items.size(); ++i)
        QCOMPARE(items[i]->position(), expected[i]);
    // The coordinator hears once, of every selected item, when something moved; an alignment
    // that changes nothing leaves no command.
    if (!moves) {
        QVERIFY(f.coordinator.calls().isEmpty());
        QCOMPARE(f.stack.count(), 0);
        return;
    }
    QCOMPARE(f.coordinator.calls().size(), 1);
    QCOMPARE(f.coordinator.calls().first().hook, QStringLiteral("notifyUpdateItems"));
    // Items that kept their place are reported too. When right edges meet, only the first item
    // moves, yet the call carries both.
    QCOMPARE(f.coordinator.calls().first().items.size(), items.size());

    // One undo puts every item back, and the room hears of the items again once they are back.
    f.coordinator.clear();
    f.stack.undo();
    for (qsizetype i = 0; i < items.size(); ++i)
        QCOMPARE(items[i]->position(), frames[i].topLeft());
    QCOMPARE(f.coordinator.calls().size(), 1);
    QCOMPARE(f.coordinator.calls().first().hook, QStringLiteral("notifyUpdateItems"));
    f.coordinator.clear();
    f.stack.redo();
    for (qsizetype i = 0; i < items.size(); ++i) {
        QCOMPARE(items[i]->position(), expected[i]);
        // Neither the alignment nor its undo and redo may change the stacking order.
        QCOMPARE(items[i]->z(), double(zs[i]));
    }
    QCOMPARE(f.coordinator.calls().size(), 1);
}

// The page holds two items throughout, so what counts is the number selected, not the number
// present.
void TestCanvasAlignment::alignNeedsTwoItems()
{
    CanvasFixture f;
    MvItemModel *one = f.addItem(f.page(), MvModuleItem::TypeRect, QRectF(10, 10, 10, 10));
    f.addItem(f.page(), MvModuleItem::TypeRect, QRectF(50, 50, 10, 10));
    f.canvas->refreshPage(f.page());
    f.coordinator.clear();
    QVERIFY(!f.canvas->alignSelectedItems(MvCanvasView::AlignLeft)); // no selection view

    MvSelectionView selection;
    selection.setParentItem(f.canvas);
    f.canvas->setSelection(&selection);
    selection.selectModels({one}, false);
    QVERIFY(!f.canvas->alignSelectedItems(MvCanvasView::AlignLeft));
    QCOMPARE(one->position(), QPointF(10, 10));
    QVERIFY(f.coordinator.calls().isEmpty());
}

void TestCanvasAlignment::shapePolygon_data()
{
    QTest::addColumn<QVariant>("data");
    QTest::addColumn<QPolygonF>("expected");

    const QRectF rect(10, 20, 100, 50);
    QTest::newRow("a number of sides")
        << QVariant(6) << KelboPolygon::makeClosed(KelboPolygon::polygonFromRegular(rect, 6));
    QTest::newRow("a number from script") << QVariant(4.0)
        << KelboPolygon::makeClosed(KelboPolygon::polygonFromRegular(rect, 4));
    QTest::newRow("point data is taken as it is")
        << QVariant::fromValue(QPolygonF{{1, 2}, {3, 4}, {5, 0}}) << QPolygonF{{1, 2}, {3, 4}, {5, 0}};
    QTest::newRow("unknown name") << QVariant(QStringLiteral("hexagon")) << QPolygonF();
    // The single point (-1, -1) marks a preset row. The test function then compares with the
    // palette outline instead of a polygon from the table, while an empty expected polygon really
    // means that nothing is returned.
    for (const char *name : {"rightTriangle", "parallelogram", "trapezoid", "roundRectangle", "star",
                             "moon", "heart", "lightning", "plus", "minus", "cross", "check",
                             "direction", "arrow", "doubleArrow"}) {
        QTest::addRow("%s", name) << QVariant(QString::fromLatin1(name)) << QPolygonF{{-1, -1}};
    }
}

void TestCanvasAlignment::shapePolygon()
{
    QFETCH(QVariant, data);
    QFETCH(QPolygonF, expected);

    CanvasFixture f;
    const QRectF rect(10, 20, 100, 50);
    // The expectation must be set before the call that logs. QtTest also fails the test if the
    // message never arrives, so this checks that an unknown name is reported.
    if (data.toString() == QStringLiteral("hexagon"))
        QTest::ignoreMessage(QtInfoMsg, "[INFO] un-supported shape name hexagon");
    const QPolygonF polygon = f.canvas->shapePolygon(rect, data);
    if (expected != QPolygonF{{-1, -1}}) {
        QCOMPARE(polygon, expected);
        return;
    }
    // A preset: its palette outline (unmirrored) in the rectangle, closed.
    QVERIFY(polygon.size() > 3);
    QVERIFY(KelboPolygon::isClosed(polygon));
    // The outline is closed before the comparison, because shapePolygon returns closed presets.
    // Point data in the table above is passed through without being closed.
    QCOMPARE(polygon, KelboPolygon::makeClosed(MvPresetOutlines::outline(data.toString(), rect)));
}

void TestCanvasAlignment::toolTypeSignalsOnChange()
{
    MvMyScriptTool tool;
    QSignalSpy changed(&tool, &MvMyScriptTool::typeChanged);
    tool.setType(QStringLiteral("Diagram"));
    // Setting the same type again must not emit, so the count stays at 1.
    tool.setType(QStringLiteral("Diagram"));
    QCOMPARE(changed.count(), 1);
    tool.setType(QStringLiteral("Math"));
    QCOMPARE(changed.count(), 2);
    // This build recognises nothing.
    QVERIFY(tool.recognize({QPolygonF{{0, 0}, {1, 1}}}).isEmpty());
    QCOMPARE(tool.convertLine(QLineF(1, 2, 3, 4)), QLineF(0, 0, 0, 0));
    QVERIFY(tool.convertRect(QRectF(1, 2, 3, 4)).isNull());
    QVERIFY(tool.convertPolygon(QPolygonF{{1, 2}}).isEmpty());
}

// Elements -> inserted kinds and their geometry; a step that inserts nothing keeps the strokes.
void TestCanvasAlignment::recognize_data()
{
    QTest::addColumn<QByteArray>("elements");
    QTest::addColumn<QList<int>>("types");
    QTest::addColumn<QList<QRectF>>("rects");

    using T = MvModuleItem::Type;
    // The type "Text" wins over the kind "line". The element has no geometry, so the text takes
    // the bounds of the two strokes that recognize() draws: x from 100 to 300 and y from 100 to
    // 150.
    QTest::newRow("text over the strokes")
        << QByteArray(R"([{"type": "Text", "kind": "line", "label": "hi"}])")
        << QList<int>{T::TypeText} << QList<QRectF>{{100, 100, 200, 50}};
    // With no rectangle in the table, only the kind, the number of items and the line style are
    // checked.
    QTest::newRow("line") << QByteArray(R"([{"kind": "line", "x1": 10, "y1": 20, "x2": 110, "y2": 20}])")
                          << QList<int>{T::TypeLine} << QList<QRectF>{};
    // Each edge becomes a line item of its own, so one element gives two items.
    QTest::newRow("polyedge")
        << QByteArray(R"([{"kind": "polyedge", "edges": [{"x1": 0, "y1": 0, "x2": 50, "y2": 0},
                                                        {"x1": 50, "y1": 0, "x2": 50, "y2": 60}]}])")
        << QList<int>{T::TypeLine, T::TypeLine} << QList<QRectF>{};
    QTest::newRow("rectangle")
        << QByteArray(R"([{"kind": "rectangle", "x": 10, "y": 20, "width": 30, "height": 40}])")
        << QList<int>{T::TypeRect} << QList<QRectF>{{10, 20, 30, 40}};
    QTest::newRow("triangle")
        << QByteArray(R"([{"kind": "triangle", "points": [0, 0, 100, 0, 50, 80]}])")
        << QList<int>{T::TypePolygon} << QList<QRectF>{};
    QTest::newRow("parallelogram")
        << QByteArray(R"([{"kind": "parallelogram", "points": [0, 0, 100, 0, 120, 50, 20, 50]}])")
        << QList<int>{T::TypePolygon} << QList<QRectF>{};
    // Centre and radius become a bounding rectangle: 50 - 10 = 40 for the corner and 2 * 10 = 20
    // for the sides.
    QTest::newRow("circle") << QByteArray(R"([{"kind": "circle", "cx": 50, "cy": 50, "r": 10}])")
                            << QList<int>{T::TypeOval} << QList<QRectF>{{40, 40, 20, 20}};
    QTest::newRow("ellipse")
        << QByteArray(R"([{"kind": "ellipse", "cx": 50, "cy": 50, "rx": 20, "ry": 10}])")
        << QList<int>{T::TypeOval} << QList<QRectF>{{30, 40, 40, 20}};
    // Entries that are not objects are passed over like unknown kinds, and the elements after them
    // are still used.
    QTest::newRow("unknown kinds are skipped")
        << QByteArray(R"([{"kind": "spiral"}, 7, "x", {"kind": "circle", "cx": 5, "cy": 5, "r": 5}])")
        << QList<int>{T::TypeOval} << QList<QRectF>{{0, 0, 10, 10}};
    QTest::newRow("nothing found keeps the strokes") << QByteArray("[]") << QList<int>{}
                                                     << QList<QRectF>{};
    QTest::newRow("only unknown kinds keep the strokes")
        << QByteArray(R"([{"kind": "spiral"}])") << QList<int>{} << QList<QRectF>{};
}

void TestCanvasAlignment::recognize()
{
    QFETCH(QByteArray, elements);
    QFETCH(QList<int>, types);
    QFETCH(QList<QRectF>, rects);

    CanvasFixture f;
    // Differs from the strokes' width of 6, so the style check below can tell the two sources
    // apart.
    f.canvas->setLineWidth(2);
    // A selected item that is not a polyline. It must be neither sent to the recogniser nor
    // removed with the strokes.
    MvItemModel *image = f.addItem(f.page(), MvModuleItem::TypeRect, QRectF(500, 500, 10, 10));
    MvItemModel *first = addStroke(f, QPolygonF{{100, 100}, {300, 120}});
    MvItemModel *second = addStroke(f, QPolygonF{{120, 150}, {200, 130}});
    f.canvas->refreshPage(f.page());
    MvSelectionView selection;
    selection.setParentItem(f.canvas);
    f.canvas->setSelection(&selection);
    selection.selectModels({image, first, second}, false);
    f.coordinator.clear();

    CannedRecognizer tool(json(elements.constData()));
    f.canvas->recognizeSelectedItems(&tool);

    // Asked for a diagram with the two strokes in page coordinates.
    QCOMPARE(tool.typeWhenAsked, QStringLiteral("Diagram"));
    QCOMPARE(tool.asked.size(), 1);
    QCOMPARE(tool.asked.first().size(), 2);
    QCOMPARE(tool.asked.first().first().first(), QPointF(100, 100));

    const QList<MvItemModel *> all = f.page()->items()->model();
    // When nothing usable was recognised, the strokes have to survive, and neither an undo step
    // nor a coordinator call may result.
    if (types.isEmpty()) {
        QCOMPARE(all, (QList<MvItemModel *>{image, first, second}));
        QCOMPARE(f.stack.count(), 0);
        QVERIFY(f.coordinator.calls().isEmpty());
        return;
    }

    // The strokes are gone, the other item stays, the elements are new items.
    QCOMPARE(f.stack.count(), 1);
    QCOMPARE(f.stack.undoTitle(), QStringLiteral("Recognition"));
    QVERIFY(all.contains(image));
    QVERIFY(!all.contains(first) && !all.contains(second));
    // The untouched rectangle was added first and keeps the front place, so what follows it are
    // the new items in element order.
    const QList<MvItemModel *> made = all.mid(1);
    QCOMPARE(made.size(), types.size());
    for (qsizetype i = 0; i < made.size(); ++i) {
        QCOMPARE(int(made[i]->type()), types[i]);
        if (i < rects.size() && made[i]->type() != MvModuleItem::TypeText)
            QCOMPARE(alignedGeometry(made[i]), rects[i]);
        // Recognised shapes are outlines: a fully transparent fill keeps what lies beneath them
        // visible.
        if (auto *solid = qobject_cast<MvSolidShapeModel *>(made[i]))
            QCOMPARE(solid->fillColor(), QColor(0, 0, 0, 0));
        if (auto *line = qobject_cast<MvLineModel *>(made[i])) {
            // The first selected stroke's style, not the canvas's.
            QCOMPARE(line->lineWidth(), 6.0);
            QCOMPARE(line->lineColor(), QColor(Qt::darkGreen));
        }
        if (auto *text = qobject_cast<MvTextModel *>(made[i])) {
            QCOMPARE(text->text(), QStringLiteral("hi"));
            QCOMPARE(text->position(), rects[i].topLeft());
            QCOMPARE(text->width(), rects[i].width());
            // The font is sized to the height of the strokes' bounds, here 50 pixels.
            QCOMPARE(text->font().pixelSize(), int(rects[i].height()));
        }
    }
    const QStringList heard = [&f]() {
        QStringList names;
        for (const auto &call : f.coordinator.calls())
            names << call.hook;
        return names;
    }();
    // Every new item is announced in a call of its own, whereas both strokes go in one delete call
    // that comes last.
    QCOMPARE(heard.count(QStringLiteral("notifyInsertItems")), types.size());
    QCOMPARE(heard.last(), QStringLiteral("notifyDeleteItems"));
    QCOMPARE(f.coordinator.calls().last().items.size(), 2);

    // One undo brings the strokes back and removes every new item.
    f.coordinator.clear();
    f.stack.undo();
    // The lists compare pointers, so undo must bring back the same model objects in the same
    // order, not copies of them.
    QCOMPARE(f.page()->items()->model(), (QList<MvItemModel *>{image, first, second}));
    QVERIFY(f.canvas->findItemView(first));
    QVERIFY(f.coordinator.calls().size() >= 1);

    f.stack.redo();
    QCOMPARE(f.page()->items()->count(), 1 + types.size());
}

void TestCanvasAlignment::recognizeWithoutStrokes()
{
    CanvasFixture f;
    MvItemModel *rect = f.addItem(f.page(), MvModuleItem::TypeRect, QRectF(0, 0, 10, 10));
    f.canvas->refreshPage(f.page());
    CannedRecognizer tool(json(R"([{"kind": "circle", "cx": 5, "cy": 5, "r": 5}])"));

    // No selection view, then nothing selected, then no polyline selected: never asked.
    f.canvas->recognizeSelectedItems(&tool);
    MvSelectionView selection;
    selection.setParentItem(f.canvas);
    f.canvas->setSelection(&selection);
    f.canvas->recognizeSelectedItems(&tool);
    selection.selectModels({rect}, false);
    f.canvas->recognizeSelectedItems(&tool);
    f.canvas->recognizeSelectedItems(nullptr);

    QVERIFY(tool.asked.isEmpty());
    // The type is still empty, which shows that the canvas sets it only once it has strokes to
    // send.
    QCOMPARE(tool.type(), QString());
    QCOMPARE(f.page()->items()->count(), 1);
    QCOMPARE(f.stack.count(), 0);
}

void TestCanvasAlignment::formula()
{
    CanvasFixture f;
    // Only the string entries are joined, in order. The number and the object are passed over,
    // which gives "x+1".
    CannedRecognizer tool(json(R"(["x", 2, {"kind": "line"}, "+1"])"));
    // Without strokes on the page the result is empty and the recogniser is not asked.
    QCOMPARE(f.canvas->recognizeFormula(&tool), QString());
    QVERIFY(tool.asked.isEmpty());

    f.addItem(f.page(), MvModuleItem::TypeRect, QRectF(0, 0, 10, 10));
    addStroke(f, QPolygonF{{0, 0}, {10, 10}});
    addStroke(f, QPolygonF{{20, 0}, {30, 10}});
    // No selection view is set here: the formula is read from the polylines on the page, and the
    // rectangle is left out, so two strokes are sent.
    QCOMPARE(f.canvas->recognizeFormula(&tool), QStringLiteral("x+1"));
    QCOMPARE(tool.typeWhenAsked, QStringLiteral("Math"));
    QCOMPARE(tool.asked.first().size(), 2);
    QCOMPARE(f.canvas->recognizeFormula(nullptr), QString());
}

#include "MvTestFamily.h"
MV_TEST_MAIN(TestCanvasAlignment)
#include "tst_canvasalignment.moc"
