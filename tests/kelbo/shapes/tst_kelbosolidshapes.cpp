/*
 * Checks the solid shapes: which points they contain, how their border object relates to the
 * stroke, how the outline fits in the box, and which settings they refuse. The containment table
 * holds factories, and contains() gives each fresh shape the same size, border and fill before
 * testing one point. The remaining tests build their shapes on the stack and compare properties
 * directly, with expected warnings registered before each bad call.
 */
#include "KelboOvalShape.h"
#include "KelboRectShape.h"
#include "KelboRegularShape.h"
#include "KelboSolidShapeBorder.h"
#include "KelboStarShape.h"

#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

using ShapeMaker = std::function<KelboSolidShape *()>;
// Lets addColumn and QFETCH carry the factory as a table value. The table stores makers and not
// shapes, so no object is created until its row runs.
Q_DECLARE_METATYPE(ShapeMaker)

class TestKelboSolidShapes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void contains_data();
    void contains();
    void borderIsTheStroke();
    void outlineStaysInsideTheBox();
    void badInputIsRefused();
};

void TestKelboSolidShapes::contains_data()
{
    QTest::addColumn<ShapeMaker>("make");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<bool>("inside");

    // Every shape is 100 x 60 with a 4-unit border.
    const ShapeMaker rect = [] { return new KelboRectShape; };
    const ShapeMaker rounded = [] {
        auto *shape = new KelboRectShape;
        shape->setCornerRadius(20);
        return shape;
    };
    const ShapeMaker oval = [] { return new KelboOvalShape; };
    const ShapeMaker triangle = [] {
        auto *shape = new KelboRegularShape;
        shape->setSides(3);
        return shape;
    };
    const ShapeMaker star = [] { return new KelboStarShape; };

    QTest::newRow("rect: corner") << rect << QPointF(1, 1) << true;
    QTest::newRow("rect: outside the box") << rect << QPointF(101, 30) << false;
    // The corner's arc is centred at (20, 20). The point (2, 2) is about 25.5 from there, beyond
    // the radius of 20, so it is in the cut-off part.
    QTest::newRow("rounded rect: cut corner") << rounded << QPointF(2, 2) << false;
    QTest::newRow("rounded rect: straight edge") << rounded << QPointF(50, 1) << true;
    QTest::newRow("oval: centre") << oval << QPointF(50, 30) << true;
    // Measured from the centre, (45 / 50)² + (25 / 30)² is about 1.5; above 1 is outside the
    // ellipse. For (99, 30) in the next row it is about 0.96, inside and on the border.
    QTest::newRow("oval: box corner is outside") << oval << QPointF(5, 5) << false;
    QTest::newRow("oval: border on the axis") << oval << QPointF(99, 30) << true;
    QTest::newRow("triangle: top vertex region") << triangle << QPointF(50, 3) << true;
    QTest::newRow("triangle: beside the apex") << triangle << QPointF(10, 5) << false;
    QTest::newRow("star: centre") << star << QPointF(50, 30) << true;
    QTest::newRow("star: between two upper spikes") << star << QPointF(80, 8) << false;
}

void TestKelboSolidShapes::contains()
{
    QFETCH(ShapeMaker, make);
    QFETCH(QPointF, point);
    QFETCH(bool, inside);

    // The factory returns a bare new object, so the test takes ownership here.
    std::unique_ptr<KelboSolidShape> shape(make());
    shape->setSize(QSizeF(100, 60));
    shape->setStrokeWidth(4);
    // An opaque fill makes the interior count, so the rows at the centres test the outline's area
    // and not just its border.
    shape->setFillColor(Qt::red);
    QCOMPARE(shape->contains(point), inside);
}

void TestKelboSolidShapes::borderIsTheStroke()
{
    KelboRectShape shape;
    QSignalSpy widthSpy(shape.border(), &KelboSolidShapeBorder::widthChanged);
    QSignalSpy colorSpy(shape.border(), &KelboSolidShapeBorder::colorChanged);
    shape.border()->setWidth(3);
    shape.border()->setColor(Qt::blue);
    QCOMPARE(shape.strokeWidth(), 3.0);
    QCOMPARE(shape.property("lineWidth").toReal(), 3.0);
    QCOMPARE(shape.strokeColor(), QColor(Qt::blue));
    shape.setProperty("lineColor", QColor(Qt::green));  // the views' name for the same colour
    QCOMPARE(shape.border()->color(), QColor(Qt::green));
    // One width change and two colour changes. The second colour came in through the shape's
    // property, so the border must also signal changes not made through itself.
    QCOMPARE(widthSpy.count(), 1);
    QCOMPARE(colorSpy.count(), 2);
}

void TestKelboSolidShapes::outlineStaysInsideTheBox()
{
    KelboOvalShape shape;
    shape.setSize(QSizeF(40, 20));
    shape.setStrokeWidth(6);
    // The border is centred on the outline, so the outline is inset by half the width, 3 on each
    // side: 40 - 6 = 34 and 20 - 6 = 14.
    QCOMPARE(shape.outlineRect(), QRectF(3, 3, 34, 14));
    shape.setStrokeColor(Qt::transparent);  // no border drawn: the outline is the box
    QCOMPARE(shape.outlineRect(), QRectF(0, 0, 40, 20));
    shape.setStrokeColor(Qt::black);
    shape.setStrokeWidth(50);  // wider than the box: a point, never a negative size
    // Half of 50 is 25, more than half the box either way, so the inset stops at 20 and 10 and the
    // outline shrinks to the box's centre.
    QCOMPARE(shape.outlineRect(), QRectF(20, 10, 0, 0));
}

void TestKelboSolidShapes::badInputIsRefused()
{
    KelboRegularShape regular;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[FAIL\\] .*sides"));
    regular.setSides(2);
    // The defaults, here 6 sides, prove the refusal: a bad value is dropped, not moved to the
    // nearest allowed one.
    QCOMPARE(regular.sides(), 6);

    KelboStarShape star;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[FAIL\\] .*inner ratio"));
    star.setInnerRatio(1.5);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[FAIL\\] .*spikes"));
    star.setSpikes(1000000);
    QCOMPARE(star.innerRatio(), 0.5);
    QCOMPARE(star.spikes(), 5);

    KelboRectShape rect;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[FAIL\\] .*corner radius"));
    rect.setCornerRadius(qQNaN());
    QCOMPARE(rect.cornerRadius(), 0.0);
}

#include "MvTestFamily.h"
MV_TEST_MAIN(TestKelboSolidShapes)
#include "tst_kelbosolidshapes.moc"
