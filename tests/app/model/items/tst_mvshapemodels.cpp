/*
 * Tests the shape models as the undo stack, the hit tests and QML see them. Data rows name a model
 * kind and often a property as strings, so one test body serves many classes through Qt's
 * meta-object system. Tests of recording put the model in a ShapeScene, set it up, make the change
 * inside inTransaction(), then step f.stack back and forth while they check values, notify signals
 * or the revision. Tests of plain geometry, hits and copies use bare models without a scene. The
 * last test creates the types from QML and reads them back in C++.
 */
#include <QColor>
#include <QMetaEnum>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QtQml>
#include <QtTest>

#include <limits>

#include "MvCalligraphyModel.h"
#include "MvLineModel.h"
#include "MvOvalModel.h"
#include "MvPolygonModel.h"
#include "MvPolylineModel.h"
#include "MvRealList.h"
#include "MvRectModel.h"
#include "MvRevealerModel.h"
#include "MvTableModel.h"
#include "ShapeFixture.h"

// Links the static QML module into this binary; without it the import of Mirvale.Models in
// qmlTypes() would find no such module.
Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)

namespace {

// Turns the kind strings of the data tables into models. The result is a fresh object that the
// caller must take charge of, with a unique_ptr or by adding it to a scene. A kind without a
// branch here gives nullptr, so a new string in a table needs its own branch first.
MvItemModel *makeModel(const QString &kind)
{
    if (kind == "rect")
        return new MvRectModel;
    if (kind == "oval")
        return new MvOvalModel;
    if (kind == "revealer")
        return new MvRevealerModel;
    if (kind == "table")
        return new MvTableModel;
    if (kind == "line")
        return new MvLineModel;
    if (kind == "polyline")
        return new MvPolylineModel;
    if (kind == "polygon")
        return new MvPolygonModel;
    if (kind == "calligraphy")
        return new MvCalligraphyModel;
    return nullptr;
}

// Looks the property up on the object's real class, so properties of subclasses are found too. An
// unknown name gives index -1 and from that an invalid QMetaProperty, which callers can test with
// isValid().
QMetaProperty metaProperty(const QObject *object, const char *name)
{
    return object->metaObject()->property(object->metaObject()->indexOfProperty(name));
}

} // namespace

class TestMvShapeModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaults_data();
    void defaults();
    void storedEnumerationValues_data();
    void storedEnumerationValues();
    void propertyEditsUndoAndRedo_data();
    void propertyEditsUndoAndRedo();
    void propertyComparison_data();
    void propertyComparison();
    void lineWidthHookRunsOnDoUndoAndRedo();

    void lineGeometryFromPoints_data();
    void lineGeometryFromPoints();
    void lineRotationUndoRestoresPoints();
    void linePointsNeverRecorded();

    void hitTests_data();
    void hitTests();
    void ovalQueries();
    void revealerContains_data();
    void revealerContains();
    void revealerFitIsUndoable();

    void applyToModel_data();
    void applyToModel();
    void qmlTypes();
};

// ---- defaults and values ----------------------------------------------------------------------

void TestMvShapeModels::defaults_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("canFill");
    QTest::addColumn<bool>("fixedAspectRatio");
    // These five can be filled and do not hold their aspect ratio. The two open strokes below
    // cannot be filled, and of all seven kinds only the polyline keeps its ratio.
    for (const char *kind : {"rect", "oval", "revealer", "table", "polygon"})
        QTest::newRow(kind) << kind << true << false;
    QTest::newRow("line") << "line" << false << false;
    QTest::newRow("polyline") << "polyline" << false << true;
}

void TestMvShapeModels::defaults()
{
    QFETCH(QString, kind);
    QFETCH(bool, canFill);
    QFETCH(bool, fixedAspectRatio);

    // No scene is involved, so the values checked are those the constructor leaves.
    std::unique_ptr<MvItemModel> item(makeModel(kind));
    auto *shape = qobject_cast<MvShapeModel *>(item.get());
    QVERIFY(shape);
    QCOMPARE(shape->lineColor(), QColor(Qt::black));
    QCOMPARE(shape->lineWidth(), 1.0);
    QCOMPARE(shape->lineCap(), MvShapeModel::LineCapFlat);
    QCOMPARE(shape->lineJoin(), MvShapeModel::LineJoinMiter);
    QVERIFY(shape->dashPattern().isEmpty());
    // canFill is readable on every shape, through the property as the style panels read it.
    QCOMPARE(shape->property("canFill").toBool(), canFill);
    QCOMPARE(shape->isFixedAspectRatio(), fixedAspectRatio);
    // Fill and tips belong to separate branches of the class tree, so each is checked only where
    // the cast succeeds; a line has no fill to compare and a rect has no tips.
    if (auto *solid = qobject_cast<MvSolidShapeModel *>(shape))
        QCOMPARE(solid->fillColor(), QColor(Qt::black));
    if (auto *stroke = qobject_cast<MvStrokeShapeModel *>(shape)) {
        QCOMPARE(stroke->startTip(), MvStrokeShapeModel::LineTipNone);
        QCOMPARE(stroke->endTip(), MvStrokeShapeModel::LineTipNone);
    }
}

// The values are stored in documents and room messages: they must never be renumbered.
void TestMvShapeModels::storedEnumerationValues_data()
{
    QTest::addColumn<QString>("enumeration");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("value");
    // Caps use the values 0, 16 and 32 and joins 0, 64 and 128, the same numbers as Qt's pen
    // styles. Their bits do not overlap, so a cap and a join can share one integer: round with
    // round is 32 + 128 = 160.
    QTest::newRow("flat cap") << "LineCap" << "LineCapFlat" << 0;
    QTest::newRow("square cap") << "LineCap" << "LineCapSquare" << 16;
    QTest::newRow("round cap") << "LineCap" << "LineCapRound" << 32;
    QTest::newRow("miter join") << "LineJoin" << "LineJoinMiter" << 0;
    QTest::newRow("bevel join") << "LineJoin" << "LineJoinBevel" << 64;
    QTest::newRow("round join") << "LineJoin" << "LineJoinRound" << 128;
    QTest::newRow("no tip") << "LineTip" << "LineTipNone" << 0;
    QTest::newRow("arrow tip") << "LineTip" << "LineTipArrow" << 1;
    QTest::newRow("circle tip") << "LineTip" << "LineTipCircle" << 2;
    QTest::newRow("bar tip") << "LineTip" << "LineTipBar" << 3;
}

void TestMvShapeModels::storedEnumerationValues()
{
    QFETCH(QString, enumeration);
    QFETCH(QString, key);
    QFETCH(int, value);
    // The tips are declared on the stroke class, caps and joins on the common base. Asking the
    // base for LineTip would give an invalid enumerator.
    const QMetaObject &meta = enumeration == "LineTip" ? MvStrokeShapeModel::staticMetaObject
                                                        : MvShapeModel::staticMetaObject;
    const QMetaEnum e = meta.enumerator(meta.indexOfEnumerator(enumeration.toUtf8().constData()));
    QVERIFY(e.isValid());
    bool ok = false;
    // Looking the key up by its text guards the name as well as the number: a renamed key gives -1
    // and leaves ok false.
    QCOMPARE(e.keyToValue(key.toUtf8().constData(), &ok), value);
    QVERIFY(ok);
}

// ---- recording --------------------------------------------------------------------------------

void TestMvShapeModels::propertyEditsUndoAndRedo_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("value");
    // recorded says that undo takes the edit back; bumps says that the edit moves the item's
    // revision. Each value must differ from the property's default, or the test could not tell an
    // edit from no edit.
    QTest::addColumn<bool>("recorded");
    QTest::addColumn<bool>("bumps");

    const QVariant dashes = QVariant::fromValue(QList<qreal>{2, 1});
    QTest::newRow("rect lineColor") << "rect" << "lineColor" << QVariant(QColor(Qt::red)) << true << true;
    QTest::newRow("rect lineWidth") << "rect" << "lineWidth" << QVariant(3.0) << true << true;
    // Enumerations travel as plain integers here; writing through the meta property converts them
    // to the enumeration type.
    QTest::newRow("rect lineCap") << "rect" << "lineCap" << QVariant(int(MvShapeModel::LineCapRound)) << true << true;
    QTest::newRow("rect lineJoin") << "rect" << "lineJoin" << QVariant(int(MvShapeModel::LineJoinBevel)) << true << true;
    QTest::newRow("rect dashPattern") << "rect" << "dashPattern" << dashes << true << true;
    QTest::newRow("rect fillColor") << "rect" << "fillColor" << QVariant(QColor(Qt::blue)) << true << true;
    QTest::newRow("rect cornerRadius") << "rect" << "cornerRadius" << QVariant(8.0) << true << true;
    QTest::newRow("rect isRevealer") << "rect" << "isRevealer" << QVariant(true) << true << true;
    QTest::newRow("oval fillColor") << "oval" << "fillColor" << QVariant(QColor(Qt::green)) << true << true;
    QTest::newRow("revealer sideToolBarActivated") << "revealer" << "sideToolBarActivated" << QVariant(true) << true << true;
    QTest::newRow("line startTip") << "line" << "startTip" << QVariant(int(MvStrokeShapeModel::LineTipArrow)) << true << true;
    QTest::newRow("line endTip") << "line" << "endTip" << QVariant(int(MvStrokeShapeModel::LineTipBar)) << true << true;
    QTest::newRow("polyline isFreehand") << "polyline" << "isFreehand" << QVariant(true) << true << true;
    QTest::newRow("polyline isMarker") << "polyline" << "isMarker" << QVariant(true) << true << true;
    QTest::newRow("table rowNodes") << "table" << "rowNodes" << QVariant::fromValue(QList<qreal>{40, 80}) << true << true;
    QTest::newRow("table columnNodes") << "table" << "columnNodes" << QVariant::fromValue(QList<qreal>{100}) << true << true;
    QTest::newRow("table contentTexts") << "table" << "contentTexts" << QVariant(QStringList{"a", "b"}) << true << true;
    QTest::newRow("table minRowHeights") << "table" << "minRowHeights" << QVariant::fromValue(QList<qreal>{40}) << true << true;
    // The one row with both flags off: the setter changes the value and emits its signal, but
    // leaves the undo stack and the revision alone.
    QTest::newRow("table minCellWidth is never recorded") << "table" << "minCellWidth" << QVariant(100.0) << false << false;
    QTest::newRow("calligraphy lineColor") << "calligraphy" << "lineColor" << QVariant(QColor(Qt::red)) << true << true;
    QTest::newRow("calligraphy radiuses") << "calligraphy" << "radiuses" << QVariant::fromValue(QList<qreal>{2, 3}) << true << true;
}

void TestMvShapeModels::propertyEditsUndoAndRedo()
{
    QFETCH(QString, kind);
    QFETCH(QString, property);
    QFETCH(QVariant, value);
    QFETCH(bool, recorded);
    QFETCH(bool, bumps);

    ShapeScene f;
    MvItemModel *item = f.add(makeModel(kind));
    const QMetaProperty meta = metaProperty(item, property.toUtf8().constData());
    QVERIFY(meta.isValid());
    // Taken from the untouched model, so this is the default that undo has to bring back.
    const QVariant before = meta.read(item);
    // The spy is built from the property's own notify signal, so the test needs no signal name in
    // its rows.
    QSignalSpy changed(item, meta.notifySignal());
    const quint32 revision = item->revision();

    // A failing QVERIFY leaves only the lambda, not the test, but the failure still counts.
    f.inTransaction([&] { QVERIFY(meta.write(item, value)); });
    QVERIFY(meta.read(item) != before);
    QCOMPARE(changed.count(), 1);
    // Compares only whether the revision moved, not by how much.
    QCOMPARE(item->revision() != revision, bumps);

    f.stack.undo();
    // For a property that is not recorded, undo must neither change the value nor emit again.
    // There is nothing to redo, so the test ends here.
    if (!recorded) {
        QVERIFY(meta.read(item) != before);
        QCOMPARE(changed.count(), 1);
        return;
    }
    QCOMPARE(meta.read(item), before);
    // One signal for the edit and one for the undo; the redo below makes it three. A setter that
    // emits twice or an undo that stays silent breaks the count.
    QCOMPARE(changed.count(), 2);
    f.stack.redo();
    QCOMPARE(changed.count(), 3);
    QVERIFY(meta.read(item) != before);
}

void TestMvShapeModels::propertyComparison_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("from");
    QTest::addColumn<QVariant>("to");
    QTest::addColumn<bool>("changes");

    auto reals = [](QList<qreal> list) { return QVariant::fromValue(list); };
    // The two widths lie on either side of the relative limit of 1e-12 that qFuzzyCompare uses for
    // doubles: 1e-13 is 5e-14 of 2.0, while 1e-9 is 5e-10 of it.
    QTest::newRow("width within fuzzy tolerance") << "lineWidth" << QVariant(2.0) << QVariant(2.0 + 1e-13) << false;
    QTest::newRow("width beyond tolerance") << "lineWidth" << QVariant(2.0) << QVariant(2.0 + 1e-9) << true;
    QTest::newRow("same dashes") << "dashPattern" << reals({3, 1}) << reals({3, 1}) << false;
    QTest::newRow("longer dashes") << "dashPattern" << reals({3, 1}) << reals({3, 1, 3, 1}) << true;
    // 0.0 == -0.0 holds for doubles, so only a comparison of the bits sees a change here.
    QTest::newRow("dashes compared bit for bit") << "dashPattern" << reals({0.0}) << reals({-0.0}) << true;
    QTest::newRow("dashes to none") << "dashPattern" << reals({3, 1}) << reals({}) << true;
    QTest::newRow("NaN dash refused") << "dashPattern" << reals({3, 1})
                                      << reals({std::numeric_limits<qreal>::quiet_NaN()}) << false;
    QTest::newRow("infinite width refused") << "lineWidth" << QVariant(2.0)
                                            << QVariant(std::numeric_limits<double>::infinity()) << false;
}

void TestMvShapeModels::propertyComparison()
{
    QFETCH(QString, property);
    QFETCH(QVariant, from);
    QFETCH(QVariant, to);
    QFETCH(bool, changes);

    ShapeScene f;
    auto *rect = f.add(new MvRectModel);
    // Set before the spy and the revision are taken, so that only the second write is counted.
    rect->setProperty(property.toUtf8().constData(), from);
    const QMetaProperty meta = metaProperty(rect, property.toUtf8().constData());
    QSignalSpy changed(rect, meta.notifySignal());
    const quint32 revision = rect->revision();
    // The expected warning must be announced before the write that causes it, and Qt Test fails
    // the row if it does not come. This check serves the dash lists, the next one the single
    // doubles.
    if (!changes && !MvRealList::isFinite(to.value<QList<qreal>>()))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("\\[FAIL\\] non-finite"));
    if (!changes && to.typeId() == QMetaType::Double && !std::isfinite(to.toDouble()))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("\\[FAIL\\] non-finite"));
    f.inTransaction([&] { rect->setProperty(property.toUtf8().constData(), to); });
    // A refused or equal value has to be silent in full: no signal and no new revision.
    QCOMPARE(changed.count(), changes ? 1 : 0);
    QCOMPARE(rect->revision() != revision, changes);
    // Undo brings the first value back whether or not anything was recorded.
    f.stack.undo();
    QCOMPARE(meta.read(rect), from);
}

// A polyline whose points move with the width shows whether the hook ran: with the content
// update the points follow on do, undo and redo; without it they never move.
void TestMvShapeModels::lineWidthHookRunsOnDoUndoAndRedo()
{
    ShapeScene f;
    auto *stroke = f.add(new MvPolylineModel);
    // With a width of 1 the points (0, 0) and (10, 10) get a box of 11 x 11, half a width wider on
    // each side. In the box's own coordinates they become (0.5, 0.5) and (10.5, 10.5).
    stroke->fitToPoints(QPolygonF{{0, 0}, {10, 10}}, QPointF(0, 0));
    const QPolygonF original = stroke->points()->polygon();

    // With false the width changes without the content update. The undo below must skip it as
    // well: the width returns to 1 and the points have not moved at any step.
    f.inTransaction([&] { stroke->setLineWidth(5, false); });
    QCOMPARE(stroke->points()->polygon(), original);
    f.stack.undo();
    QCOMPARE(stroke->lineWidth(), 1.0);
    QCOMPARE(stroke->points()->polygon(), original);

    f.inTransaction([&] { stroke->setLineWidth(5, true); });
    // The free span shrinks from 11 - 1 = 10 to 11 - 5 = 6, so the far point goes from 0.5 + 10 to
    // 2.5 + 6 = 8.5.
    const QPolygonF widened = stroke->points()->polygon();
    // The band inset by 0.5 in the 11 x 11 box becomes the band inset by 2.5.
    QVERIFY(samePoints(widened, QPolygonF{{2.5, 2.5}, {8.5, 8.5}}, 1e-12));
    f.stack.undo();
    QCOMPARE(stroke->lineWidth(), 1.0);
    QCOMPARE(stroke->points()->polygon(), original);
    f.stack.redo();
    QCOMPARE(stroke->points()->polygon(), widened);
}

// ---- lines ------------------------------------------------------------------------------------

void TestMvShapeModels::lineGeometryFromPoints_data()
{
    QTest::addColumn<QPointF>("start");
    QTest::addColumn<QPointF>("end");
    QTest::addColumn<QPointF>("position");
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<double>("rotation");

    // A line's box is as wide as the line is long and has no height; the direction lives in the
    // rotation about the centre. In the second row the centre is (10, 60) and the length 100, so
    // the unturned box starts at x = 10 - 50 = -40.
    QTest::newRow("horizontal") << QPointF(10, 10) << QPointF(110, 10) << QPointF(10, 10) << QSizeF(100, 0) << 0.0;
    QTest::newRow("downwards") << QPointF(10, 10) << QPointF(10, 110) << QPointF(-40, 60) << QSizeF(100, 0) << 90.0;
    QTest::newRow("backwards") << QPointF(110, 10) << QPointF(10, 10) << QPointF(10, 10) << QSizeF(100, 0) << 180.0;
    // Without a length there is no direction, and the rotation must come out as 0.
    QTest::newRow("equal points") << QPointF(5, 7) << QPointF(5, 7) << QPointF(5, 7) << QSizeF(0, 0) << 0.0;
}

void TestMvShapeModels::lineGeometryFromPoints()
{
    QFETCH(QPointF, start);
    QFETCH(QPointF, end);
    QFETCH(QPointF, position);
    QFETCH(QSizeF, size);
    QFETCH(double, rotation);

    MvLineModel line;
    line.setStartPoint(start);
    line.setEndPoint(end);
    QCOMPARE(line.position(), position);
    QCOMPARE(line.size(), size);
    QCOMPARE(line.rotation(), rotation);
    // The points stay as set: deriving the box does not feed back into them.
    QCOMPARE(line.startPoint(), start);
    QCOMPARE(line.endPoint(), end);
    // And the box maps back onto them.
    QCOMPARE(line.mapToPage(QPointF(0, 0)), start);
    // Traced for the downwards line: (100, 0) in the box lies 50 right of the centre (10, 60), and
    // turned by 90 degrees that is 50 below it, at (10, 110).
    QCOMPARE(line.mapToPage(QPointF(line.width(), 0)), end);
}

void TestMvShapeModels::lineRotationUndoRestoresPoints()
{
    ShapeScene f;
    auto *line = f.add(new MvLineModel);
    line->setStartPoint(QPointF(10, 10));
    line->setEndPoint(QPointF(110, 10));
    // Created after both points are set, so it counts only the moves caused by the rotation and
    // its undo.
    QSignalSpy endMoved(line, &MvLineModel::endPointChanged);

    f.inTransaction([&] { line->setRotation(90); });
    // The line turns about its centre (60, 10). The start lies 50 to the left of it and a quarter
    // turn takes it 50 above, to (60, -40); the end goes 50 below, to (60, 60).
    QCOMPARE(line->startPoint(), QPointF(60, -40));
    QCOMPARE(line->endPoint(), QPointF(60, 60));
    f.stack.undo();
    QCOMPARE(line->startPoint(), QPointF(10, 10));
    QCOMPARE(line->endPoint(), QPointF(110, 10));
    QCOMPARE(endMoved.count(), 2);
}

void TestMvShapeModels::linePointsNeverRecorded()
{
    ShapeScene f;
    auto *line = f.add(new MvLineModel);
    line->setStartPoint(QPointF(0, 0));
    line->setEndPoint(QPointF(100, 0));
    // Only the end point is written, yet position and rotation follow from it: from (0, 0) to (0,
    // 100) the line points down, which is 90 degrees.
    f.inTransaction([&] { line->setEndPoint(QPointF(0, 100)); });
    QCOMPARE(line->rotation(), 90.0);
    // The box it derived is recorded, and undoing it moves the point back.
    f.stack.undo();
    QCOMPARE(line->rotation(), 0.0);
    QCOMPARE(line->endPoint(), QPointF(100, 0));
    f.stack.redo();
    QCOMPARE(line->endPoint(), QPointF(0, 100));
}

// ---- hit tests --------------------------------------------------------------------------------

void TestMvShapeModels::hitTests_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("test");
    QTest::addColumn<QPolygonF>("probe"); // a point, or a rectangle's top-left and bottom-right
    QTest::addColumn<bool>("hits");

    // Items are 100 x 50 boxes at the page's origin; probes are item-local.
    QTest::newRow("oval centre") << "oval" << "point" << QPolygonF{{50, 25}} << true;
    QTest::newRow("oval box corner misses") << "oval" << "point" << QPolygonF{{5, 3}} << false;
    QTest::newRow("rect box corner hits") << "rect" << "point" << QPolygonF{{5, 3}} << true;
    // The far edge does not belong to the item: x = 100 misses, while (99, 49) in the next row
    // still hits.
    QTest::newRow("rect right edge is outside") << "rect" << "point" << QPolygonF{{100, 25}} << false;
    QTest::newRow("revealer inside") << "revealer" << "point" << QPolygonF{{99, 49}} << true;
    QTest::newRow("oval rect in corner misses") << "oval" << "rect" << QPolygonF{{0, 0}, {6, 4}} << false;
    // Most of this probe lies above the box, but its lower part reaches y = 2 around x = 50, where
    // the oval's top edge is at y = 0.
    QTest::newRow("oval rect over edge") << "oval" << "rect" << QPolygonF{{45, -10}, {55, 2}} << true;
    QTest::newRow("rect rect in corner") << "rect" << "rect" << QPolygonF{{0, 0}, {6, 4}} << true;
    QTest::newRow("rect rect outside") << "rect" << "rect" << QPolygonF{{101, 0}, {120, 10}} << false;
    // The line runs from (0, 25) to (100, 25) in page coordinates, 4 wide.
    QTest::newRow("line on stroke") << "line" << "point" << QPolygonF{{50, 1}} << true;
    // In the line's own coordinates the stroke is centred on y = 0 and reaches from -2 to 2, so y
    // = 1 hits and y = 4 misses. The rectangle starting at y = 3 misses for the same reason.
    QTest::newRow("line beside stroke") << "line" << "point" << QPolygonF{{50, 4}} << false;
    QTest::newRow("line rect crossing") << "line" << "rect" << QPolygonF{{40, -10}, {45, 10}} << true;
    QTest::newRow("line rect beside") << "line" << "rect" << QPolygonF{{40, 3}, {45, 10}} << false;
}

void TestMvShapeModels::hitTests()
{
    QFETCH(QString, kind);
    QFETCH(QString, test);
    QFETCH(QPolygonF, probe);
    QFETCH(bool, hits);

    std::unique_ptr<MvItemModel> item(makeModel(kind));
    // A line derives its box from its end points, so it is placed through them; the other kinds
    // take position and size directly.
    if (auto *line = qobject_cast<MvLineModel *>(item.get())) {
        line->setLineWidth(4);
        line->setStartPoint(QPointF(0, 25));
        line->setEndPoint(QPointF(100, 25));
    } else {
        item->setPosition(QPointF(0, 0));
        item->setSize(QSizeF(100, 50));
    }
    if (test == "point")
        QCOMPARE(item->intersectsPoint(probe[0]), hits);
    else
        QCOMPARE(item->intersectsRect(QRectF(probe[0], probe[1])), hits);
}

void TestMvShapeModels::ovalQueries()
{
    MvOvalModel oval;
    oval.setSize(QSizeF(80, 80));
    QVERIFY(oval.isCircle());
    QCOMPARE(oval.radiusX(), 40.0);
    // Only the height changes, so the width of 80 no longer matches it and the vertical radius is
    // half of 30.
    oval.setHeight(30);
    QVERIFY(!oval.isCircle());
    QCOMPARE(oval.radiusY(), 15.0);
}

void TestMvShapeModels::revealerContains_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<bool>("contained");
    QTest::newRow("own box") << QRectF(10, 20, 300, 200) << true;
    // The bottom edge ends about 1e-12 beyond the revealer's 220. Rounding of that size must not
    // count as sticking out, whereas the row starting at x = 9 is a whole unit off.
    QTest::newRow("fuzzy-equal sides") << QRectF(10 + 1e-13, 20, 300, 200 + 1e-12) << true;
    QTest::newRow("inside") << QRectF(50, 50, 10, 10) << true;
    // The revealer spans 10 to 310 in x; this rectangle ends at 50 + 300 = 350.
    QTest::newRow("sticks out right") << QRectF(50, 50, 300, 10) << false;
    QTest::newRow("starts left of it") << QRectF(9, 20, 10, 10) << false;
}

void TestMvShapeModels::revealerContains()
{
    QFETCH(QRectF, rect);
    QFETCH(bool, contained);
    MvRevealerModel revealer;
    revealer.setPosition(QPointF(10, 20));
    revealer.setSize(QSizeF(300, 200));
    QCOMPARE(revealer.contains(rect), contained);
}

void TestMvShapeModels::revealerFitIsUndoable()
{
    ShapeScene f;
    auto *revealer = f.add(new MvRevealerModel);
    revealer->setPosition(QPointF(10, 20));
    revealer->setSize(QSizeF(300, 200));
    const QRectF visible(-100, -50, 1920, 1080);
    f.inTransaction([&] { revealer->tryFitToRect(visible); });
    QCOMPARE(revealer->boundingRect(), visible);
    QVERIFY(revealer->contains(visible));
    // The fit changes both position and size, and a single undo step has to bring back both.
    f.stack.undo();
    QCOMPARE(revealer->boundingRect(), QRectF(10, 20, 300, 200));
}

// ---- copies -----------------------------------------------------------------------------------

void TestMvShapeModels::applyToModel_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("copies");
    QTest::newRow("rect to rect") << "rect" << "rect" << true;
    // A copy may cross classes: a table takes what a rect has to give. Being a shape is not
    // enough, though, as the oval, revealer and polyline rows show.
    QTest::newRow("rect to table") << "rect" << "table" << true;
    QTest::newRow("rect to oval") << "rect" << "oval" << false;
    QTest::newRow("oval to oval") << "oval" << "oval" << true;
    QTest::newRow("oval to revealer") << "oval" << "revealer" << false;
    QTest::newRow("revealer to revealer") << "revealer" << "revealer" << true;
    QTest::newRow("revealer to rect") << "revealer" << "rect" << false;
    QTest::newRow("line to line") << "line" << "line" << true;
    QTest::newRow("line to polyline") << "line" << "polyline" << false;
}

void TestMvShapeModels::applyToModel()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, copies);

    std::unique_ptr<MvItemModel> source(makeModel(from));
    std::unique_ptr<MvItemModel> target(makeModel(to));
    auto *shape = qobject_cast<MvShapeModel *>(source.get());
    // The style values here differ from the defaults checked in defaults(), so a target that
    // merely kept its own defaults cannot pass for a copy.
    shape->setLineColor(Qt::red);
    shape->setLineWidth(3);
    shape->setLineCap(MvShapeModel::LineCapRound);
    shape->setLineJoin(MvShapeModel::LineJoinBevel);
    shape->setDashPattern({4, 2});
    if (auto *solid = qobject_cast<MvSolidShapeModel *>(shape))
        solid->setFillColor(Qt::blue);
    if (auto *rect = qobject_cast<MvRectModel *>(shape))
        rect->setCornerRadius(6);
    // Position, size and rotation of a line follow from its points; for the points (1, 2) and (30,
    // 40) the loop below compares all of them.
    if (auto *line = qobject_cast<MvLineModel *>(shape)) {
        line->setStartPoint(QPointF(1, 2));
        line->setEndPoint(QPointF(30, 40));
        line->setEndTip(MvStrokeShapeModel::LineTipArrow);
    } else {
        shape->setPosition(QPointF(5, 6));
        shape->setSize(QSizeF(70, 80));
    }

    QCOMPARE(source->applyToModel(target.get()), copies);
    // For a pair that does not match, the return value is the only thing checked.
    if (!copies)
        return;
    for (const char *name : {"lineColor", "lineWidth", "lineCap", "lineJoin", "dashPattern",
                             "fillColor", "cornerRadius", "startPoint", "endPoint", "endTip",
                             "position", "size", "rotation"}) {
        // One list of names serves all kinds: a name the source's class lacks is skipped. A name
        // the source has but the target lacks fails, since property() then gives an invalid value.
        if (source->metaObject()->indexOfProperty(name) >= 0)
            QCOMPARE(target->property(name), source->property(name));
    }
}

void TestMvShapeModels::qmlTypes()
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // The names in QML are not all those of the C++ classes: MVLPolylineModel comes back as an
    // MvPolylineModel below, while MvStrokeShapeModel keeps its spelling. Changing a registered
    // name breaks this text.
    component.setData(R"(
import QtQml
import Mirvale.Models 1.0
QtObject {
    property MVLPolylineModel stroke: MVLPolylineModel {
        lineCap: MVLShapeModel.LineCapRound
        lineJoin: MVLShapeModel.LineJoinRound
        endTip: MvStrokeShapeModel.LineTipArrow
        dashPattern: [2, 1]
        polygonData: "0,0 10,0 10,10"
    }
    property MVLRectModel rect: MVLRectModel { fillColor: "red" }
    property bool strokeCanFill: stroke.canFill
    property bool rectCanFill: rect.canFill
    property int lineCapValue: stroke.lineCap
}
)",
                      QUrl());
    // create() gives null when the text does not compile, and the component then holds the reason,
    // which the next line prints.
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    auto *stroke = root->property("stroke").value<MvPolylineModel *>();
    // The conversion gives null if the property holds another class, so this check guards the
    // calls that follow.
    QVERIFY(stroke);
    QCOMPARE(stroke->lineCap(), MvShapeModel::LineCapRound);
    QCOMPARE(stroke->lineJoin(), MvShapeModel::LineJoinRound);
    QCOMPARE(stroke->endTip(), MvStrokeShapeModel::LineTipArrow);
    QCOMPARE(stroke->dashPattern(), (QList<qreal>{2, 1}));
    // A polyline stays open: three pairs give three points, with no closing point added as the
    // polygon model does.
    QCOMPARE(stroke->points()->count(), 3);
    QCOMPARE(root->property("strokeCanFill").toBool(), false);
    QCOMPARE(root->property("rectCanFill").toBool(), true);
    // 32 is the stored value of LineCapRound, so QML hands out the same number that documents
    // hold.
    QCOMPARE(root->property("lineCapValue").toInt(), 32);

    // Two of these served above as the scope for enumeration values. QML must know the names but
    // refuse to create an object of them, and the text has to say why.
    for (const char *abstract : {"MVLShapeModel", "MvSolidShapeModel", "MvStrokeShapeModel"}) {
        QQmlComponent refused(&engine);
        refused.setData(QStringLiteral("import Mirvale.Models 1.0\n%1 {}").arg(abstract).toUtf8(), QUrl());
        QVERIFY(refused.isError());
        QVERIFY2(refused.errorString().contains("abstract class"), qPrintable(refused.errorString()));
    }
}

#include "MvTestFamily.h"
MV_TEST_MAIN(TestMvShapeModels)
#include "tst_mvshapemodels.moc"
