/*
 * Checks how polyline and polygon models store points, fit their box to them, rescale them, undo
 * edits and answer hit tests. Most cases build a model in a ShapeScene through the helpers
 * stroke() or polygon(), change it, and read its points back in item-local coordinates. One
 * geometry rule underlies the expected numbers: a box fitted to points is their bounds grown by
 * the line width, so the points lie half a width inside each side. Undo cases wrap the change in
 * inTransaction() and then step the scene's stack, so setup must come before the transaction that
 * is undone.
 */
#include <QSignalSpy>
#include <QtTest>

#include <limits>

#include "MvPolygonModel.h"
#include "MvPolylineModel.h"
#include "ShapeFixture.h"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// A stretchable polyline of the given width whose box is exactly the points' band.
MvPolylineModel *stroke(ShapeScene &f, const QPolygonF &points, double lineWidth)
{
    // The width has to be set before fitToPoints(), because the fit adds it to the box: points
    // spanning 10 x 10 with width 2 give a 12 x 12 box with local points from 1 to 11. Reversing
    // the two calls would size the box for the default width.
    auto *model = f.add(new MvPolylineModel);
    model->setLineWidth(lineWidth, false);
    model->fitToPoints(points, QPointF(0, 0));
    return model;
}

// Works like stroke(), but the polygon model closes its ring, so three distinct input points come
// back as four, the last equal to the first. Expected lists in the tests must include that extra
// point.
MvPolygonModel *polygon(ShapeScene &f, const QPolygonF &points, double lineWidth)
{
    auto *model = f.add(new MvPolygonModel);
    model->setLineWidth(lineWidth, false);
    model->fitToPoints(points, QPointF(0, 0));
    return model;
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in declaration order. A
// slot whose name ends in _data fills the table for the slot with the same base name, which then
// runs once per row, so both must be renamed together. Each QFETCH must match a column's name and
// type.
class TestMvPolygonModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void setPolygonClosesOnlyPolygons_data();
    void setPolygonClosesOnlyPolygons();
    void fitToPoints();
    void fitDropsNonFinitePoints();
    void refitKeepsRotatedStrokeInPlace();
    void pointEditUndoneWithoutNewRecording();
    void polygonDataRoundTrip();

    void polylineDoubleSizeAndUndo();
    void resizeUndoIsExact_data();
    void resizeUndoIsExact();
    void dotStaysDot_data();
    void dotStaysDot();
    void polygonResizeKeepsWidth();
    void polygonWidthClamping_data();
    void polygonWidthClamping();
    void notStretchableKeepsPoints();
    void degenerateBoxesStayFinite_data();
    void degenerateBoxesStayFinite();
    void hostileSizeRatioKeepsTheStroke_data();
    void hostileSizeRatioKeepsTheStroke();

    void polylineHitTests_data();
    void polylineHitTests();
    void polygonHitTests_data();
    void polygonHitTests();
    void applyToModelCopiesPoints();
};

// ---- points -----------------------------------------------------------------------------------

void TestMvPolygonModels::setPolygonClosesOnlyPolygons_data()
{
    QTest::addColumn<bool>("isPolygon");
    QTest::addColumn<QPolygonF>("points");
    QTest::addColumn<int>("stored");
    const QPolygonF triangle{{0, 0}, {10, 0}, {10, 10}};
    QTest::newRow("polygon triangle closed") << true << triangle << 4;
    // Two points enclose no area, so no closing point is added and the count stays 2. The
    // comparison of last and first is skipped for this row, since the ends differ.
    QTest::newRow("polygon segment left open") << true << QPolygonF{{0, 0}, {10, 0}} << 2;
    QTest::newRow("polygon already closed") << true << QPolygonF{{0, 0}, {10, 0}, {10, 10}, {0, 0}} << 4;
    // The last point is off by 1e-13, below the 1e-12 under which Qt's fuzzy comparison takes a
    // double as zero. It therefore counts as the closing point: no fifth point is expected, and
    // last still compares equal to first.
    QTest::newRow("polygon nearly closed") << true << QPolygonF{{0, 0}, {10, 0}, {10, 10}, {1e-13, 0}} << 4;
    QTest::newRow("polyline never closed") << false << triangle << 3;
}

// The polyline branch compares the whole list with the input instead of using the stored count, so
// it also catches reordered or shifted points.
void TestMvPolygonModels::setPolygonClosesOnlyPolygons()
{
    QFETCH(bool, isPolygon);
    QFETCH(QPolygonF, points);
    QFETCH(int, stored);
    if (isPolygon) {
        MvPolygonModel model;
        model.setPolygon(points);
        QCOMPARE(model.points()->count(), stored);
        if (stored > 2)
            QCOMPARE(model.points()->polygon().last(), model.points()->polygon().first());
    } else {
        MvPolylineModel model;
        model.setPolygon(points);
        QCOMPARE(model.points()->polygon(), points);
    }
}

void TestMvPolygonModels::fitToPoints()
{
    ShapeScene f;
    auto *line = f.add(new MvPolylineModel);
    line->setLineWidth(4);
    line->fitToPoints(QPolygonF{{10, 20}, {30, 60}}, QPointF(100, 100));
    // The position is offset plus top left minus half the width: 100 + 10 - 2 = 108 and 100 + 20 -
    // 2 = 118. The size is the span plus a full width: 20 + 4 = 24 and 40 + 4 = 44.
    QCOMPARE(line->position(), QPointF(108, 118));
    QCOMPARE(line->size(), QSizeF(24, 44));
    QCOMPARE(line->points()->polygon(), (QPolygonF{{2, 2}, {22, 42}}));

    auto *shape = f.add(new MvPolygonModel);
    shape->setLineWidth(4);
    // The third point lies within the bounds of the first two, so the position matches the
    // polyline's. The difference is the closing point (2, 2) at the end of the stored list.
    shape->fitToPoints(QPolygonF{{10, 20}, {30, 60}, {10, 60}}, QPointF(100, 100));
    QCOMPARE(shape->position(), QPointF(108, 118));
    QCOMPARE(shape->points()->polygon(), (QPolygonF{{2, 2}, {22, 42}, {2, 42}, {2, 2}}));
}

void TestMvPolygonModels::fitDropsNonFinitePoints()
{
    MvPolylineModel line;
    // The expected message must be registered before the call that logs it, and Qt Test fails the
    // case if it never arrives.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("\\[FAIL\\] non-finite point dropped"));
    line.fitToPoints(QPolygonF{{0, 0}, {NaN, 5}, {10, 10}}, QPointF(0, 0));
    QCOMPARE(line.points()->count(), 2);
    // The box comes from the two remaining points only: a span of 10 plus the default width of 1
    // gives 11. A NaN that reached the bounds would spoil the size.
    QCOMPARE(line.size(), QSizeF(11, 11));

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("\\[FAIL\\] polyline not fitted"));
    // Here the points are finite but the offset is not, so the whole fit is refused. The size
    // stays 11 x 11 from the previous fit; a fit of the new points would have given 4 x 4.
    line.fitToPoints(QPolygonF{{0, 0}, {3, 3}}, QPointF(std::numeric_limits<double>::infinity(), 0));
    QCOMPARE(line.size(), QSizeF(11, 11));
}

// The eraser cuts a rotated stroke: the piece that is left keeps its place on the page.
void TestMvPolygonModels::refitKeepsRotatedStrokeInPlace()
{
    ShapeScene f;
    auto *line = stroke(f, QPolygonF{{0, 0}, {40, 0}, {40, 20}, {80, 20}}, 2);
    line->setRotation(30);
    // Fitting with width 2 moved the input by 1 in both directions, so these are the last three
    // stroke points as stored: (40, 0) became (41, 1), and so on.
    const QPolygonF piece{{41, 1}, {41, 21}, {81, 21}}; // item-local, a part of the stroke
    // The page positions have to be taken before the refit, because mapToPage() depends on the
    // item's current geometry, which the refit changes.
    QPolygonF pageBefore;
    for (const QPointF &p : piece)
        pageBefore.append(line->mapToPage(p));

    // The box shrinks from 82 x 22 to 42 x 22 and the points get new local coordinates. On the
    // rotated item the position must change to match, or the piece would jump on the page.
    line->refitToPoints(piece);
    QCOMPARE(line->size(), QSizeF(42, 22));
    QCOMPARE(line->rotation(), 30.0);
    QPolygonF pageAfter;
    for (const QPointF &p : line->points()->polygon())
        pageAfter.append(line->mapToPage(p));
    QVERIFY(samePoints(pageAfter, pageBefore, 1e-9));
}

void TestMvPolygonModels::pointEditUndoneWithoutNewRecording()
{
    ShapeScene f;
    auto *shape = polygon(f, QPolygonF{{0, 0}, {10, 0}, {10, 10}}, 1);
    // A copy of the points, so the later edits to the polygon object do not alter the reference.
    const QPolygonF before = shape->points()->polygon();
    QSignalSpy changed(shape, &MvPolygonModel::pointsChanged);

    // Edited through the polygon object, as a tool or QML would.
    f.inTransaction([&] { shape->points()->translate(5, 0); shape->points()->translate(0, 5); });
    // Both translations emit their own signal although they share one transaction. The undo below
    // restores them together, so it adds just one more and the count becomes 3.
    QCOMPARE(changed.count(), 2);
    const QPolygonF after = shape->points()->polygon();
    const int commands = f.stack.count();

    f.stack.undo();
    QCOMPARE(shape->points()->polygon(), before);
    QCOMPARE(changed.count(), 3);
    // Replaying recorded nothing: redo still leads to the edited points and nothing else.
    QCOMPARE(f.stack.count(), commands);
    f.stack.redo();
    QCOMPARE(shape->points()->polygon(), after);
    QVERIFY(!f.stack.canRedo());
}

void TestMvPolygonModels::polygonDataRoundTrip()
{
    MvPolylineModel line;
    line.setPolygonData(QStringLiteral("0,0 10,5 20,0"));
    QCOMPARE(line.points()->polygon(), (QPolygonF{{0, 0}, {10, 5}, {20, 0}}));
    MvPolylineModel copy;
    // The text goes straight from one model into the other, so this checks that writing and
    // parsing agree without fixing the exact format that polygonData() writes.
    copy.setPolygonData(line.polygonData());
    QCOMPARE(copy.points()->polygon(), line.points()->polygon());
}

// ---- rescaling --------------------------------------------------------------------------------

void TestMvPolygonModels::polylineDoubleSizeAndUndo()
{
    ShapeScene f;
    // Width 2, box 12 x 12: the points fill the band 1..11.
    auto *line = stroke(f, QPolygonF{{0, 0}, {10, 10}, {0, 10}}, 2);
    QCOMPARE(line->size(), QSizeF(12, 12));
    const QPolygonF before = line->points()->polygon();

    // Both sides double, so the width goes from 2 to 4. The band for the points grows from 12 - 2
    // = 10 to 24 - 4 = 20, which maps 1 to 2 and 11 to (11 - 1) * 2 + 2 = 22.
    f.inTransaction([&] { line->setSize(QSizeF(24, 24)); });
    QCOMPARE(line->lineWidth(), 4.0);
    QCOMPARE(line->points()->polygon(), (QPolygonF{{2, 2}, {22, 22}, {2, 22}}));

    f.stack.undo();
    QCOMPARE(line->lineWidth(), 2.0);
    QCOMPARE(line->size(), QSizeF(12, 12));
    QCOMPARE(line->points()->polygon(), before);
    f.stack.redo();
    QCOMPARE(line->lineWidth(), 4.0);
    QCOMPARE(line->points()->polygon(), (QPolygonF{{2, 2}, {22, 22}, {2, 22}}));
}

// Scaling back does not give the same bits for most factors; undo must restore the points and
// width exactly, also after a drag of many sizes in one transaction.
void TestMvPolygonModels::resizeUndoIsExact_data()
{
    QTest::addColumn<bool>("isPolygon");
    QTest::addColumn<QList<QSizeF>>("sizes");
    // The fitted box is 16.6 x 23.8 (spans 13.6 and 20.8 plus width 3). For the polygon, whose
    // width stays 3, a width of 37.3 scales x by 34.3 / 13.6, a factor that does not divide out
    // evenly.
    QTest::newRow("polyline once") << false << QList<QSizeF>{{37.3, 91.1}};
    QTest::newRow("polyline drag") << false << QList<QSizeF>{{30, 20}, {31.7, 23.3}, {77.7, 13.1}};
    QTest::newRow("polygon once") << true << QList<QSizeF>{{37.3, 91.1}};
    QTest::newRow("polygon drag") << true << QList<QSizeF>{{30, 20}, {31.7, 23.3}, {77.7, 13.1}};
}

void TestMvPolygonModels::resizeUndoIsExact()
{
    QFETCH(bool, isPolygon);
    QFETCH(QList<QSizeF>, sizes);

    ShapeScene f;
    const QPolygonF points{{0.1, 0.3}, {13.7, 3.3}, {7.9, 21.1}};
    MvShapeModel *shape = isPolygon ? static_cast<MvShapeModel *>(polygon(f, points, 3))
                                    : stroke(f, points, 3);
    // The shape is held by its base type, so the points are read through the Qt property that both
    // models have. Each call returns a fresh copy, which keeps before and after independent.
    auto pointsOf = [shape] { return shape->property("points").value<KelboPolygon *>()->polygon(); };
    const QPolygonF before = pointsOf();
    const QSizeF sizeBefore = shape->size();

    // All sizes go into one transaction, so a single undo must return to the state before the
    // first size, not to the one before the last.
    f.inTransaction([&] {
        for (const QSizeF &size : sizes)
            shape->setSize(size);
    });
    const QPolygonF after = pointsOf();
    const double widthAfter = shape->lineWidth();
    // Guards the test itself: if the resize left the points alone, the undo checks below would
    // pass without proving anything.
    QVERIFY(after != before);

    f.stack.undo();
    QCOMPARE(shape->size(), sizeBefore);
    QCOMPARE(shape->lineWidth(), 3.0);
    QCOMPARE(pointsOf(), before);
    f.stack.redo();
    QCOMPARE(shape->lineWidth(), widthAfter);
    QCOMPARE(pointsOf(), after);
}

void TestMvPolygonModels::dotStaysDot_data()
{
    QTest::addColumn<QSizeF>("newSize");
    QTest::newRow("grown") << QSizeF(50, 50);
    QTest::newRow("stretched") << QSizeF(90, 7);
    QTest::newRow("shrunk") << QSizeF(1, 1);
}

void TestMvPolygonModels::dotStaysDot()
{
    QFETCH(QSizeF, newSize);
    ShapeScene f;
    auto *dot = f.add(new MvPolylineModel);
    dot->setLineWidth(6, false);
    dot->fitToPoints(QPolygonF{{0, 0}, {0.3, 0}}, QPointF(100, 100));
    dot->setSize(newSize);
    const QPolygonF points = dot->points()->polygon();
    QCOMPARE(points.size(), 2);
    // The second point sits at a fixed (0.5, 0.5) from the first whatever the new size is. It is
    // neither the (0.3, 0) that was passed in nor an offset scaled with the box.
    QCOMPARE(points[1], points[0] + QPointF(0.5, 0.5));
}

void TestMvPolygonModels::polygonResizeKeepsWidth()
{
    ShapeScene f;
    // Width 2, box 12 x 12, points on the band 1..11.
    auto *shape = polygon(f, QPolygonF{{0, 0}, {10, 0}, {10, 10}}, 2);
    // Only the box width changes, from 12 to 22. The x band grows from 10 to 20, so x = 11 moves
    // to 21, while y stays between 1 and 11.
    shape->setSize(QSizeF(22, 12));
    QCOMPARE(shape->lineWidth(), 2.0);
    QCOMPARE(shape->points()->polygon(), (QPolygonF{{1, 1}, {21, 1}, {21, 11}, {1, 1}}));
}

void TestMvPolygonModels::polygonWidthClamping_data()
{
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<double>("pointWidth"); // the width the points are laid out for afterwards
    // Box 12 x 22: the smaller side is 12.
    QTest::newRow("ordinary") << 2.0 << 4.0 << 4.0;
    // The layout width is capped just below the smaller side, at 11.999, so the band keeps a width
    // of 0.001 instead of vanishing or turning inside out. The points then span x from 5.9995 to
    // 6.0005, yet lineWidth() still reports 15.
    QTest::newRow("new width fills the box") << 2.0 << 15.0 << 12 - 0.001;
    // The points stay laid out for the original width 2, because setting 13 with false in the
    // setup does not move them either.
    QTest::newRow("both fill the box: unchanged") << 13.0 << 20.0 << 2.0;
}

void TestMvPolygonModels::polygonWidthClamping()
{
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(double, pointWidth);

    ShapeScene f;
    auto *shape = polygon(f, QPolygonF{{0, 0}, {10, 0}, {10, 20}}, 2); // box 12 x 22
    if (from != 2.0)
        shape->setLineWidth(from, false);
    const QPolygonF before = shape->points()->polygon();
    shape->setLineWidth(to, true);
    QCOMPARE(shape->lineWidth(), to);
    // The points sit on the band inset by pointWidth / 2 (or stayed where they were).
    const QRectF bounds = shape->points()->boundingRect();
    // With both widths at or above the smaller side of 12, the points must not move at all, so
    // they are compared with the earlier copy and pointWidth is not used.
    if (from >= 12 && to >= 12) {
        QCOMPARE(shape->points()->polygon(), before);
    } else {
        QVERIFY(qAbs(bounds.left() - pointWidth / 2) < 1e-9);
        QVERIFY(qAbs(bounds.right() - (12 - pointWidth / 2)) < 1e-9);
        QVERIFY(qAbs(bounds.bottom() - (22 - pointWidth / 2)) < 1e-9);
    }
}

void TestMvPolygonModels::notStretchableKeepsPoints()
{
    ShapeScene f;
    auto *line = stroke(f, QPolygonF{{0, 0}, {10, 10}}, 2);
    auto *shape = polygon(f, QPolygonF{{0, 0}, {10, 0}, {10, 10}}, 2);
    for (MvShapeModel *model : {static_cast<MvShapeModel *>(line), static_cast<MvShapeModel *>(shape)}) {
        // Turning stretching off must stop both ways of moving points: the new size and the new
        // line width.
        model->setIsContentStretchable(false);
        const QPolygonF before = model->property("points").value<KelboPolygon *>()->polygon();
        model->setSize(QSizeF(50, 30));
        model->setLineWidth(5, true);
        QCOMPARE(model->property("points").value<KelboPolygon *>()->polygon(), before);
    }
    // Only the polyline's width follows its box (recorded like any width change).
    QCOMPARE(line->lineWidth(), 5.0);
}

// Boxes as wide as the line (a straight vertical stroke) and lines wider than the box would
// divide by zero or mirror the points: the points stay finite, in their order, and inside the
// box whenever the line fits it.
void TestMvPolygonModels::degenerateBoxesStayFinite_data()
{
    QTest::addColumn<bool>("isPolygon");
    QTest::addColumn<QPolygonF>("points");
    // Selects which setter runs: "size" uses the size column and "width" uses lineWidth. The other
    // column holds a placeholder that is not read for that row.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<double>("lineWidth");
    // All points on one vertical line: with width 4 the box is exactly as wide as the line.
    const QPolygonF vertical{{0, 0}, {0, 20}, {0, 30}};
    // Nearly vertical: 5 wide, so a band of 1 is left beside the line.
    const QPolygonF slanted{{0, 0}, {1, 20}, {0.5, 30}};
    QTest::newRow("vertical polyline resized") << false << vertical << "size" << QSizeF(20, 60) << 0.0;
    QTest::newRow("vertical polygon resized") << true << vertical << "size" << QSizeF(20, 60) << 0.0;
    QTest::newRow("polyline squeezed under its new line") << false << slanted << "size" << QSizeF(4.5, 200) << 0.0;
    QTest::newRow("polygon squeezed under its line") << true << slanted << "size" << QSizeF(3, 200) << 0.0;
    QTest::newRow("vertical polyline widened") << false << vertical << "width" << QSizeF() << 6.0;
    QTest::newRow("polyline line wider than box") << false << slanted << "width" << QSizeF() << 40.0;
    QTest::newRow("vertical polygon widened") << true << vertical << "width" << QSizeF() << 6.0;
}

void TestMvPolygonModels::degenerateBoxesStayFinite()
{
    QFETCH(bool, isPolygon);
    QFETCH(QPolygonF, points);
    QFETCH(QString, change);
    QFETCH(QSizeF, size);
    QFETCH(double, lineWidth);

    ShapeScene f;
    MvShapeModel *shape = isPolygon ? static_cast<MvShapeModel *>(polygon(f, points, 4))
                                    : stroke(f, points, 4);
    if (change == "size")
        shape->setSize(size);
    else
        shape->setLineWidth(lineWidth, true);

    const QPolygonF result = shape->property("points").value<KelboPolygon *>()->polygon();
    QVERIFY(allFinite(result));
    QVERIFY(std::isfinite(shape->lineWidth()));
    // The order of the points across and along the stroke is kept (nothing mirrored).
    QVERIFY(result[0].y() < result[1].y() && result[1].y() < result[2].y());
    // Equality is allowed across the stroke because the points of a vertical line share one x.
    // Along the stroke the order is strict, as no two of the three points have the same y.
    QVERIFY(result[0].x() <= result[1].x());
    // A line wider than the smaller side cannot fit, so the containment checks do not apply. The
    // polygon squeezed to 3 x 200 keeps its width of 4 and stops here, after the checks for finite
    // values and order.
    if (shape->lineWidth() > std::min(shape->width(), shape->height()))
        return;
    for (const QPointF &p : result) {
        QVERIFY2(p.x() >= 0 && p.x() <= shape->width(), qPrintable(QString::number(p.x())));
        QVERIFY2(p.y() >= 0 && p.y() <= shape->height(), qPrintable(QString::number(p.y())));
    }
}

// A size ratio that overflows (sizes from documents and room messages) leaves width and points
// as they were, with a warning, instead of letting the polygon drop every infinite point.
void TestMvPolygonModels::hostileSizeRatioKeepsTheStroke_data()
{
    QTest::addColumn<bool>("isPolygon");
    QTest::addColumn<QString>("warning");
    QTest::newRow("polyline") << false << "[FAIL] non-finite rescale of polyline ignored";
    QTest::newRow("polygon") << true << "[FAIL] non-finite rescale of points ignored";
}

void TestMvPolygonModels::hostileSizeRatioKeepsTheStroke()
{
    QFETCH(bool, isPolygon);
    QFETCH(QString, warning);
    ShapeScene f;
    const QPolygonF points{{0, 0}, {10, 5}, {20, 0}};
    MvShapeModel *shape = isPolygon ? static_cast<MvShapeModel *>(polygon(f, points, 2))
                                    : stroke(f, points, 2);
    // The same polygon object is read before the change, after it and after the undo, so it must
    // live on while its points are rescaled.
    KelboPolygon *stored = shape->property("points").value<KelboPolygon *>();
    const QPolygonF before = stored->polygon();
    // Prepares the tiny starting box. The reference points were taken before this call, so it too
    // must leave points and width as they are. Growing to 1e200 then needs a ratio of 1e400,
    // beyond the range of a double, which becomes infinite.
    shape->setSize(QSizeF(1e-200, 1e-200), false);
    QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    f.inTransaction([&] { shape->setSize(QSizeF(1e200, 1e200)); });
    QCOMPARE(stored->polygon(), before);
    QCOMPARE(shape->lineWidth(), 2.0);
    // Undoing the size rescales the other way, where the ratio is finite (zero): width and
    // points still come back as they were.
    f.stack.undo();
    // The size itself is still recorded and undone, even though the rescale of the content was
    // refused.
    QCOMPARE(shape->size(), QSizeF(1e-200, 1e-200));
    QCOMPARE(stored->polygon(), before);
    QCOMPARE(shape->lineWidth(), 2.0);
}

// ---- hit tests --------------------------------------------------------------------------------

void TestMvPolygonModels::polylineHitTests_data()
{
    QTest::addColumn<QString>("test");
    QTest::addColumn<QPolygonF>("probe");
    QTest::addColumn<bool>("hits");
    // An L-shaped stroke 4 wide: (2, 2) -> (102, 2) -> (102, 52) item-local, box 104 x 54.
    QTest::newRow("on the stroke") << "point" << QPolygonF{{50, 3}} << true;
    // Inside the 104 x 54 box but well below the horizontal leg, which covers y from 0 to 4, and
    // left of the vertical leg, which covers x from 100 to 104. The box alone must not count as a
    // hit.
    QTest::newRow("in the box, off the stroke") << "point" << QPolygonF{{50, 30}} << false;
    QTest::newRow("outside the box") << "point" << QPolygonF{{-5, 2}} << false;
    QTest::newRow("rect across the stroke") << "rect" << QPolygonF{{90, 20}, {110, 25}} << true;
    // The rectangle ends at x = 90 and starts at y = 10, so it touches neither leg although it
    // fills most of the box.
    QTest::newRow("rect in the inner corner") << "rect" << QPolygonF{{10, 10}, {90, 50}} << false;
    QTest::newRow("polygon crossing") << "polygon" << QPolygonF{{50, -10}, {55, 10}, {45, 10}} << true;
    QTest::newRow("polygon beside") << "polygon" << QPolygonF{{50, 10}, {55, 30}, {45, 30}} << false;
    QTest::newRow("polygon far away") << "polygon" << QPolygonF{{500, 500}, {505, 510}, {495, 510}} << false;
}

void TestMvPolygonModels::polylineHitTests()
{
    QFETCH(QString, test);
    QFETCH(QPolygonF, probe);
    QFETCH(bool, hits);
    ShapeScene f;
    auto *line = stroke(f, QPolygonF{{0, 0}, {100, 0}, {100, 50}}, 4);
    if (test == "point")
        QCOMPARE(line->intersectsPoint(probe[0]), hits);
    else if (test == "rect")
        QCOMPARE(line->intersectsRect(QRectF(probe[0], probe[1])), hits);
    else
        QCOMPARE(line->intersectsPolygon(probe), hits);
}

void TestMvPolygonModels::polygonHitTests_data()
{
    QTest::addColumn<QString>("test");
    QTest::addColumn<QPolygonF>("probe");
    QTest::addColumn<bool>("hits");
    // A right triangle (1, 1) (101, 1) (101, 101) item-local, box 102 x 102.
    QTest::newRow("point is the box test") << "point" << QPolygonF{{10, 90}} << true;
    // The filled part is where x is greater than y. This rectangle lies wholly inside it without
    // touching an edge, so the interior has to count as well as the outline. By contrast, the
    // point test above hits at (10, 90), in the empty half, because it checks only the box.
    QTest::newRow("rect inside the triangle") << "rect" << QPolygonF{{80, 10}, {90, 20}} << true;
    QTest::newRow("rect in the empty half") << "rect" << QPolygonF{{5, 80}, {15, 90}} << false;
    QTest::newRow("polygon in the empty half") << "polygon" << QPolygonF{{5, 80}, {15, 90}, {5, 90}} << false;
    // The slanted edge runs along y = x. The corner (40, 50) lies outside the triangle and (60,
    // 50) inside, so the probe straddles that edge.
    QTest::newRow("polygon over the edge") << "polygon" << QPolygonF{{40, 50}, {60, 50}, {50, 40}} << true;
}

void TestMvPolygonModels::polygonHitTests()
{
    QFETCH(QString, test);
    QFETCH(QPolygonF, probe);
    QFETCH(bool, hits);
    ShapeScene f;
    auto *shape = polygon(f, QPolygonF{{0, 0}, {100, 0}, {100, 100}}, 2);
    if (test == "point")
        QCOMPARE(shape->intersectsPoint(probe[0]), hits);
    else if (test == "rect")
        QCOMPARE(shape->intersectsRect(QRectF(probe[0], probe[1])), hits);
    else
        QCOMPARE(shape->intersectsPolygon(probe), hits);
}

void TestMvPolygonModels::applyToModelCopiesPoints()
{
    ShapeScene f;
    auto *line = stroke(f, QPolygonF{{0, 0}, {30, 10}}, 3);
    line->setIsFreehand(true);
    line->setIsMarker(true);
    // The target is a bare model that was never added to the scene, so copying must work without
    // one.
    std::unique_ptr<MvPolylineModel> copy(new MvPolylineModel);
    QVERIFY(line->applyToModel(copy.get()));
    QCOMPARE(copy->points()->polygon(), line->points()->polygon());
    QCOMPARE(copy->size(), line->size());
    QCOMPARE(copy->lineWidth(), 3.0);
    QVERIFY(copy->isFreehand());
    QVERIFY(copy->isMarker());

    auto *shape = polygon(f, QPolygonF{{0, 0}, {10, 0}, {10, 10}}, 1);
    MvPolygonModel shapeCopy;
    QVERIFY(shape->applyToModel(&shapeCopy));
    QCOMPARE(shapeCopy.points()->polygon(), shape->points()->polygon());
    // A polygon cannot be applied to a polyline: the call reports the type mismatch by returning
    // false.
    QVERIFY(!shape->applyToModel(copy.get()));
}

#include "MvTestFamily.h"
// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file.
// Without it the class's meta-object code would be missing at link time.
MV_TEST_MAIN(TestMvPolygonModels)
#include "tst_mvpolygonmodels.moc"

#include <QtQml/qqmlextensionplugin.h>

// The registry of the fixtures is declared in QML with the model classes.
Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)
