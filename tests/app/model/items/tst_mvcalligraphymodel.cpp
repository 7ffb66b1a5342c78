/*
 * Checks that a calligraphy stroke, a list of disc centres with one radius each, keeps points,
 * radii, position and size in step when it is fitted, refitted, resized, edited, undone and
 * copied. Fitting puts the item's box around the discs and stores the points relative to that box;
 * later size changes scale points and radii. Tests about undo add the stroke to the page of a
 * ShapeScene and edit it inside inTransaction, so that the edit lands on the fixture's command
 * stack. The others work on a bare model.
 */
#include <QSignalSpy>
#include <QtTest>

#include <limits>

#include "MvCalligraphyModel.h"
#include "ShapeFixture.h"

namespace {

// Goes into the input columns only; no row expects it to be stored.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

class TestMvCalligraphyModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fitToPoints();
    void untrustedDiscs_data();
    void untrustedDiscs();
    void refitKeepsRotatedStrokeInPlace();
    void resizeAndUndoAreExact_data();
    void resizeAndUndoAreExact();
    void replayRecordsNothing();
    void emptySizesDoNotScale_data();
    void emptySizesDoNotScale();
    void hostileSizeRatioKeepsTheStroke_data();
    void hostileSizeRatioKeepsTheStroke();
    void pointEditsUndoable();
    void applyToModel();
};

void TestMvCalligraphyModel::fitToPoints()
{
    ShapeScene f;
    auto *stroke = f.add(new MvCalligraphyModel);
    // The discs reach from 10 - 2 = 8 to 30 + 4 = 34 in x and from 10 - 4 = 6 to 10 + 4 = 14 in y,
    // so the box starts at (8, 6) and measures 26 x 8. The first point is stored as (10 - 8, 10 -
    // 6) = (2, 4).
    stroke->fitToPoints(QPolygonF{{10, 10}, {30, 10}}, {2, 4});
    QCOMPARE(stroke->position(), QPointF(8, 6));
    QCOMPARE(stroke->size(), QSizeF(26, 8));
    QCOMPARE(stroke->points()->polygon(), (QPolygonF{{2, 4}, {22, 4}}));
    QCOMPARE(stroke->radiuses(), (QList<qreal>{2, 4}));
    QVERIFY(stroke->isFixedAspectRatio());
}

// Lists from documents and room messages: never read out of range, never store NaN.
void TestMvCalligraphyModel::untrustedDiscs_data()
{
    QTest::addColumn<QPolygonF>("points");
    QTest::addColumn<QList<qreal>>("radiuses");
    QTest::addColumn<QPolygonF>("storedPoints"); // empty: nothing changes
    QTest::addColumn<QList<qreal>>("storedRadiuses");
    // Messages per call, not per bad entry: the row that lacks two radii still expects one.
    QTest::addColumn<int>("warnings");

    QTest::newRow("no points") << QPolygonF{} << QList<qreal>{3} << QPolygonF{} << QList<qreal>{} << 1;
    QTest::newRow("no radii: 1 each") << QPolygonF{{10, 10}, {20, 10}} << QList<qreal>{}
                                      << QPolygonF{{1, 1}, {11, 1}} << QList<qreal>{1, 1} << 1;
    QTest::newRow("short radii padded with the last")
        << QPolygonF{{10, 10}, {20, 10}, {30, 10}} << QList<qreal>{2}
        << QPolygonF{{2, 2}, {12, 2}, {22, 2}} << QList<qreal>{2, 2, 2} << 1;
    // Surplus radii are dropped without a warning, unlike missing ones.
    QTest::newRow("extra radii ignored") << QPolygonF{{10, 10}} << QList<qreal>{2, 9, 9}
                                         << QPolygonF{{2, 2}} << QList<qreal>{2} << 0;
    QTest::newRow("NaN radius takes the one before")
        << QPolygonF{{10, 10}, {20, 10}} << QList<qreal>{2, NaN}
        << QPolygonF{{2, 2}, {12, 2}} << QList<qreal>{2, 2} << 1;
    // Radius 5 must go along with its point, or 20 would get the wrong radius. The remaining discs
    // start at x = 10 - 2 = 8 and y = 10 - 3 = 7, which gives (2, 3) and (12, 3).
    QTest::newRow("NaN point dropped with its radius")
        << QPolygonF{{10, 10}, {NaN, 10}, {20, 10}} << QList<qreal>{2, 5, 3}
        << QPolygonF{{2, 3}, {12, 3}} << QList<qreal>{2, 3} << 1;
}

void TestMvCalligraphyModel::untrustedDiscs()
{
    QFETCH(QPolygonF, points);
    QFETCH(QList<qreal>, radiuses);
    QFETCH(QPolygonF, storedPoints);
    QFETCH(QList<qreal>, storedRadiuses);
    QFETCH(int, warnings);

    // On a fresh stroke, fitting and refitting have to store the same lists.
    for (bool refit : {false, true}) {
        MvCalligraphyModel stroke;
        // Each ignoreMessage call has to be answered by one matching message, otherwise Qt Test
        // fails the test.
        for (int i = 0; i < warnings; ++i)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("\\[FAIL\\] calligraphy"));
        if (refit)
            stroke.refitToPoints(points, radiuses);
        else
            stroke.fitToPoints(points, radiuses);
        QCOMPARE(stroke.points()->polygon(), storedPoints);
        QCOMPARE(stroke.radiuses(), storedRadiuses);
        // The invalid size of a model that was never given one shows that the call left the item
        // alone.
        if (storedPoints.isEmpty())
            QCOMPARE(stroke.size(), QSizeF(-1, -1));
    }
}

// refitToPoints takes points in the item's own coordinates and gives the item a new box, yet each
// point has to stay where it is on the page. With a rotation, the offset of the new box cannot
// simply be added to the position, which is why the stroke is turned first.
void TestMvCalligraphyModel::refitKeepsRotatedStrokeInPlace()
{
    ShapeScene f;
    auto *stroke = f.add(new MvCalligraphyModel);
    stroke->fitToPoints(QPolygonF{{0, 0}, {50, 0}, {50, 30}, {90, 40}}, {2, 3, 3, 5});
    stroke->setRotation(-35);
    const QPolygonF piece{{55, 5}, {55, 35}}; // item-local
    QPolygonF pageBefore;
    // Mapped while the old box is still in place; after the refit the same mapping uses the new
    // one.
    for (const QPointF &p : piece)
        pageBefore.append(stroke->mapToPage(p));
    stroke->refitToPoints(piece, {3, 3});
    // Radius 3 around x = 55 gives a width of 6; y runs from 5 - 3 = 2 to 35 + 3 = 38, a height of
    // 36.
    QCOMPARE(stroke->size(), QSizeF(6, 36));
    QPolygonF pageAfter;
    for (const QPointF &p : stroke->points()->polygon())
        pageAfter.append(stroke->mapToPage(p));
    // The tolerance absorbs the rounding of the rotation.
    QVERIFY(samePoints(pageAfter, pageBefore, 1e-9));
}

void TestMvCalligraphyModel::resizeAndUndoAreExact_data()
{
    QTest::addColumn<QList<QSizeF>>("sizes");
    QTest::newRow("100 x 50 to 200 x 50") << QList<QSizeF>{{200, 50}};
    // A drag through odd sizes in one transaction; undo must not scale back.
    QTest::newRow("drag") << QList<QSizeF>{{131.3, 47.9}, {77.7, 91.1}, {333.3, 50}};
}

void TestMvCalligraphyModel::resizeAndUndoAreExact()
{
    QFETCH(QList<QSizeF>, sizes);

    ShapeScene f;
    auto *stroke = f.add(new MvCalligraphyModel);
    stroke->fitToPoints(QPolygonF{{10, 10}, {40.3, 27.7}, {97.1, 50}}, {1.3, 2.9, 0.7});
    stroke->setSize(QSizeF(100, 50), false);
    // Read after the size was set to 100 x 50, so these lists are the baseline for both the
    // scaling and the undo checks.
    const QPolygonF points = stroke->points()->polygon();
    const QList<qreal> radii = stroke->radiuses();

    f.inTransaction([&] {
        for (const QSizeF &size : sizes)
            stroke->setSize(size);
    });
    // Each step scales x by its width ratio and the radii by the mean of its two ratios.
    double radiusFactor = 1;
    QSizeF previous(100, 50);
    for (const QSizeF &size : sizes) {
        radiusFactor *= (size.width() / previous.width() + size.height() / previous.height()) / 2;
        previous = size;
    }
    // The width ratios multiply out to last over first: 131.3/100 * 77.7/131.3 * 333.3/77.7 =
    // 333.3/100. The radius factor is a product of means that does not shorten like this, so the
    // loop above follows each step.
    const double xFactor = sizes.last().width() / 100;
    // Checks the formula itself with a row worked by hand: (200/100 + 50/50) / 2 = 1.5.
    if (sizes.size() == 1)
        QCOMPARE(radiusFactor, 1.5);
    for (qsizetype i = 0; i < radii.size(); ++i) {
        QVERIFY(qAbs(stroke->radiuses()[i] - radii[i] * radiusFactor) < 1e-9);
        QVERIFY(qAbs(stroke->points()->polygon()[i].x() - points[i].x() * xFactor) < 1e-9);
    }
    const QPolygonF resizedPoints = stroke->points()->polygon();
    const QList<qreal> resizedRadii = stroke->radiuses();

    f.stack.undo();
    QCOMPARE(stroke->size(), QSizeF(100, 50));
    QCOMPARE(stroke->points()->polygon(), points);
    QCOMPARE(stroke->radiuses(), radii);
    f.stack.redo();
    QCOMPARE(stroke->points()->polygon(), resizedPoints);
    QCOMPARE(stroke->radiuses(), resizedRadii);
}

// Undo and redo set the size again, and a size change normally rescales points and radii. During a
// replay that must not add steps of its own, so the count is compared after going back and forth.
void TestMvCalligraphyModel::replayRecordsNothing()
{
    ShapeScene f;
    auto *stroke = f.add(new MvCalligraphyModel);
    stroke->fitToPoints(QPolygonF{{0, 0}, {30, 20}}, {2, 2});
    f.inTransaction([&] { stroke->setSize(QSizeF(100, 100)); });
    const int commands = f.stack.count();
    f.stack.undo();
    f.stack.redo();
    f.stack.undo();
    // Undo and redo replayed steps without adding any: one command, undone, redo possible.
    QCOMPARE(f.stack.count(), commands);
    QVERIFY(f.stack.canRedo());
}

// Rows in which the size changes but the points and radii must not: a zero or negative old width
// gives no usable ratio (50 / 0, 50 / -1), a new height of 0 would flatten the stroke beyond
// recovery, and a stroke whose content is not stretchable ignores even a plain doubling.
void TestMvCalligraphyModel::emptySizesDoNotScale_data()
{
    QTest::addColumn<QSizeF>("from");
    QTest::addColumn<QSizeF>("to");
    QTest::addColumn<bool>("stretchable");
    QTest::newRow("from zero width") << QSizeF(0, 20) << QSizeF(50, 20) << true;
    QTest::newRow("to zero height") << QSizeF(40, 20) << QSizeF(50, 0) << true;
    QTest::newRow("from the invalid size") << QSizeF(-1, -1) << QSizeF(50, 20) << true;
    QTest::newRow("not stretchable") << QSizeF(40, 20) << QSizeF(80, 40) << false;
}

void TestMvCalligraphyModel::emptySizesDoNotScale()
{
    QFETCH(QSizeF, from);
    QFETCH(QSizeF, to);
    QFETCH(bool, stretchable);
    MvCalligraphyModel stroke;
    stroke.setPolygon(QPolygonF{{1, 2}, {3, 4}});
    stroke.setRadiuses({1, 1});
    stroke.setSize(from, false);
    stroke.setIsContentStretchable(stretchable);
    stroke.setSize(to);
    QCOMPARE(stroke.points()->polygon(), (QPolygonF{{1, 2}, {3, 4}}));
    QCOMPARE(stroke.radiuses(), (QList<qreal>{1, 1}));
}

// Sizes from documents and room messages can make the scale overflow: the stroke then keeps its
// points and radii (no infinite radius stored, no point dropped) and says why.
void TestMvCalligraphyModel::hostileSizeRatioKeepsTheStroke_data()
{
    QTest::addColumn<QSizeF>("from");
    QTest::addColumn<QSizeF>("to");
    QTest::addColumn<double>("radius");
    // 1e200 / 1e-200 is 1e400, beyond the range of a double, so the ratio itself is infinite.
    QTest::newRow("infinite ratio") << QSizeF(1e-200, 1e-200) << QSizeF(1e200, 1e200) << 1.0;
    // Here the ratio is a harmless 10, but 1e308 * 10 overflows, so the scaled radii have to be
    // checked as well as the ratio.
    QTest::newRow("radius overflows") << QSizeF(40, 20) << QSizeF(400, 200) << 1e308;
}

void TestMvCalligraphyModel::hostileSizeRatioKeepsTheStroke()
{
    QFETCH(QSizeF, from);
    QFETCH(QSizeF, to);
    QFETCH(double, radius);
    ShapeScene f;
    auto *stroke = f.add(new MvCalligraphyModel);
    stroke->setPolygon(QPolygonF{{1, 2}, {3, 4}});
    stroke->setRadiuses({radius, radius});
    stroke->setSize(from, false);
    // Registered before the resize, since ignoreMessage only covers messages that come after it.
    QTest::ignoreMessage(QtWarningMsg, "[FAIL] non-finite rescale of calligraphy ignored");
    f.inTransaction([&] { stroke->setSize(to); });
    // The new size is still taken; only the scaling of the content is skipped.
    QCOMPARE(stroke->size(), to);
    QCOMPARE(stroke->points()->polygon(), (QPolygonF{{1, 2}, {3, 4}}));
    QCOMPARE(stroke->radiuses(), (QList<qreal>{radius, radius}));
    // Undoing the size rescales the other way, where the ratio may be finite: the stroke still
    // comes back as it was.
    f.stack.undo();
    // In the second row the way back has the finite ratio 40 / 400 = 0.1; scaling by it would
    // shrink the radii to 1e307 although they never grew.
    QCOMPARE(stroke->size(), from);
    QCOMPARE(stroke->points()->polygon(), (QPolygonF{{1, 2}, {3, 4}}));
    QCOMPARE(stroke->radiuses(), (QList<qreal>{radius, radius}));
}

// Editing the point list directly, without a method of the stroke, is recorded too, and
// pointsChanged comes once for the edit and once more for its undo.
void TestMvCalligraphyModel::pointEditsUndoable()
{
    ShapeScene f;
    auto *stroke = f.add(new MvCalligraphyModel);
    stroke->fitToPoints(QPolygonF{{0, 0}, {30, 20}}, {2, 2});
    const QPolygonF before = stroke->points()->polygon();
    QSignalSpy changed(stroke, &MvCalligraphyModel::pointsChanged);
    f.inTransaction([&] { stroke->points()->append(QPointF(40, 40)); });
    QCOMPARE(changed.count(), 1);
    f.stack.undo();
    QCOMPARE(stroke->points()->polygon(), before);
    QCOMPARE(changed.count(), 2);
}

// Copies colour, points and radii onto another calligraphy model. A target of another class, here
// a plain MvItemModel, is refused with false.
void TestMvCalligraphyModel::applyToModel()
{
    ShapeScene f;
    auto *stroke = f.add(new MvCalligraphyModel);
    stroke->setLineColor(Qt::red);
    stroke->fitToPoints(QPolygonF{{0, 0}, {30, 20}}, {2, 5});
    MvCalligraphyModel copy;
    QVERIFY(stroke->applyToModel(&copy));
    QCOMPARE(copy.lineColor(), QColor(Qt::red));
    QCOMPARE(copy.points()->polygon(), stroke->points()->polygon());
    QCOMPARE(copy.radiuses(), stroke->radiuses());
    QCOMPARE(copy.boundingRect(), stroke->boundingRect());
    MvItemModel other;
    QVERIFY(!stroke->applyToModel(&other));
}

#include "MvTestFamily.h"
MV_TEST_MAIN(TestMvCalligraphyModel)
#include "tst_mvcalligraphymodel.moc"

#include <QtQml/qqmlextensionplugin.h>

// The registry of the fixtures is declared in QML with the model classes.
Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)
