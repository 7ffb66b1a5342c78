// The pen handler on its own: no canvas, views made as plain path shapes under one root item
// (canvas coordinates are then scene coordinates). Properties of the drawn polygon rather than
// its exact numbers, except where a single number is the behaviour (the dot, the sample at the
// middle of a 10-unit half).

#include "KelboPolygon.h"
#include "MvCreatePathHandler.h"
#include "MvPathShape.h"
#include "MvPathStroke.h"

#include <QCryptographicHash>
#include <QInputDevice>
#include <QPointer>
#include <QQuickItem>
#include <QRandomGenerator>
#include "PenTestPoints.h"

#include <QtTest>

#include <algorithm>  // for any_of
#include <cmath>

namespace {

using namespace PenTestPoints;
using PenTestPoints::samePoints;

// Polygons compared to this precision are the same.
constexpr qreal SamePointsTolerance = 1e-9;

bool samePoints(const QPolygonF &a, const QPolygonF &b)
{
    return PenTestPoints::samePoints(a, b, SamePointsTolerance);
}

// A view's points where the handler drew them (canvas = scene coordinates here).
QPolygonF drawnPoints(MvPathShape *view)
{
    return KelboPolygon::mapPolygon(view, nullptr, view->polygon()->polygon());
}

// Input the way a hand gives it: a sine wave sampled with the step `step`.
QPolygonF wave(int count, qreal step, qreal amplitude = 40, qreal period = 160)
{
    QPolygonF points;
    for (int i = 0; i < count; ++i) {
        const qreal x = 100 + i * step;
        points << QPointF(x, 300 + amplitude * std::sin(2 * M_PI * x / period));
    }
    return points;
}

// A scribble with steps from 0.3 to 25 units, some of them under the filter's distance.
QPolygonF scribble(int count, quint32 seed)
{
    QRandomGenerator random(seed);
    QPolygonF points{QPointF(500, 500)};
    qreal angle = 0;
    for (int i = 1; i < count; ++i) {
        angle += random.bounded(1.6) - 0.8;
        const qreal step = 0.3 + random.bounded(24.7);
        points << points.last() + QPointF(step * std::cos(angle), step * std::sin(angle));
    }
    return points;
}

// A circle walked round and round, so the polygon keeps its curvature for any length.
QPolygonF circles(int count, qreal radius, qreal step, const QPointF &centre = QPointF(400, 400))
{
    QPolygonF points;
    const qreal turn = step / radius;
    for (int i = 0; i < count; ++i)
        points << centre + radius * QPointF(std::cos(i * turn), std::sin(i * turn));
    return points;
}

// The exact coordinates of a polygon as a short digest, so that a test can pin a long result.
QByteArray digest(const QPolygonF &points)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QPointF &p : points) {
        const double xy[2] = {p.x(), p.y()};
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(xy), sizeof xy));
    }
    return hash.result().toHex().left(24);
}

// The handler with a factory that makes path shapes under one root item.
struct PenRig
{
    explicit PenRig(bool multiStroke = true)
        : handler(nullptr, false, multiStroke, [this] { return makeView(); })
    {
    }

    MvPathShape *makeView()
    {
        if (!makesViews)
            return nullptr;
        auto *view = new MvPathShape(&root);
        view->setStrokeWidth(4);
        views << view;
        return view;
    }

    // Presses at the first point and moves through the others.
    MvPathShape *draw(int id, const QPolygonF &points, int deviceType = Touch)
    {
        if (!handler.touchBegin(id, points.first(), 1, contextFor(id, points.first(), deviceType)))
            return nullptr;
        for (qsizetype i = 1; i < points.size(); ++i)
            handler.touchUpdate(id, points[i], 1, 0);
        const MvPathStroke *stroke = handler.stroke(id);
        return stroke ? stroke->view.data() : nullptr;
    }

    QQuickItem root;
    QList<QPointer<MvPathShape>> views;
    bool makesViews = true;
    MvCreatePathHandler handler;
};

// What the smoothing makes of a whole point list handed over at once.
QPolygonF replayed(const QPolygonF &input)
{
    MvPathStroke stroke;
    QPolygonF out;
    stroke.extend(input, true, 0, out);
    return out;
}

}  // namespace

class TestMvCreatePathHandler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shortStepsAreDropped_data()
    {
        QTest::addColumn<QList<qreal>>("xs");
        QTest::addColumn<QList<qreal>>("kept");
        QTest::newRow("under 1.5 dropped") << QList<qreal>{0, 1.0, 1.4, 1.49} << QList<qreal>{0};
        QTest::newRow("1.5 kept") << QList<qreal>{0, 1.5} << QList<qreal>{0, 1.5};
        QTest::newRow("measured from the last kept point")
            << QList<qreal>{0, 1, 2, 2.5, 3.6, 4.9} << QList<qreal>{0, 2, 3.6};
        QTest::newRow("back and forth") << QList<qreal>{0, 3, 1.6, 4.4, 6} << QList<qreal>{0, 3, 6};
    }
    void shortStepsAreDropped()
    {
        QFETCH(QList<qreal>, xs);
        QFETCH(QList<qreal>, kept);
        PenRig rig;
        QPolygonF input;
        for (qreal x : xs)
            input << QPointF(200 + x, 100);
        MvPathShape *view = rig.draw(1, input);
        QVERIFY(view);
        QPolygonF expected;
        for (qreal x : kept)
            expected << QPointF(200 + x, 100);
        QVERIFY2(samePoints(drawnPoints(view), expected), (describe(drawnPoints(view))).constData());
    }

    void straightInputStaysOnTheLine_data()
    {
        QTest::addColumn<qreal>("angle");
        QTest::addColumn<QList<qreal>>("steps");
        const QList<qreal> mixed{3, 12, 27, 1.7, 40, 9.99, 10, 15};
        QTest::newRow("horizontal") << 0.0 << mixed;
        QTest::newRow("vertical") << 90.0 << mixed;
        QTest::newRow("30 degrees") << 30.0 << mixed;
        QTest::newRow("-123 degrees, long steps") << -123.0 << QList<qreal>{33, 51, 70, 22};
    }
    void straightInputStaysOnTheLine()
    {
        QFETCH(qreal, angle);
        QFETCH(QList<qreal>, steps);
        const QPointF start(700, 500);
        const QPointF direction(std::cos(qDegreesToRadians(angle)), std::sin(qDegreesToRadians(angle)));
        QPolygonF input{start};
        qreal along = 0;
        for (qreal step : steps) {
            along += step;
            input << start + along * direction;
        }
        PenRig rig;
        MvPathShape *view = rig.draw(1, input);
        QVERIFY(view);
        const QPolygonF drawn = drawnPoints(view);
        for (const QPointF &p : drawn) {
            const QPointF d = p - start;
            const qreal off = std::abs(d.x() * direction.y() - d.y() * direction.x());
            QVERIFY2(off < 1e-6, (describe(drawn)).constData());
        }
        QVERIFY(samePoints(QPolygonF{drawn.last()}, QPolygonF{input.last()}, 1e-6));
    }

    // Each half of a curve gets one sample for every full 5 units of its chord, less one.
    void samplesEveryFullFiveUnits_data()
    {
        QTest::addColumn<qreal>("d");  // chord t -> u
        QTest::addColumn<qreal>("h");  // chord u -> r
        QTest::newRow("both under 10") << 9.99 << 9.99;
        QTest::newRow("exactly 10") << 10.0 << 10.0;
        QTest::newRow("10 and 27") << 10.0 << 27.0;
        QTest::newRow("23 and 14") << 23.0 << 14.0;
        QTest::newRow("50 and 5") << 50.0 << 5.0;
    }
    void samplesEveryFullFiveUnits()
    {
        QFETCH(qreal, d);
        QFETCH(qreal, h);
        const QPointF t(300, 300);
        const QPointF u = t + QPointF(d, 0);
        // Chord lengths that are exact in floating point, so "exactly 10" is 10.
        const QPointF r = u + h * QPointF(0.6, 0.8);
        PenRig rig;
        MvPathShape *view = rig.draw(1, {t, u, r});
        QVERIFY(view);
        const QPolygonF drawn = drawnPoints(view);

        const int inFirst = std::max(int(std::floor(d / 5)) - 1, 0);
        const int inSecond = std::max(int(std::floor(h / 5)) - 1, 0);
        QCOMPARE(drawn.size(), 3 + inFirst + inSecond);
        QVERIFY2(distance(drawn.first(), t) < 1e-9, (describe(drawn)).constData());
        QVERIFY2(distance(drawn[1 + inFirst], u) < 1e-9, (describe(drawn)).constData());
        QVERIFY2(distance(drawn.last(), r) < 1e-9, (describe(drawn)).constData());

        // The curve passes through u at the parameter d / (d + h) ...
        const qreal s = d / (d + h);
        const QPointF c = MvPathStroke::controlPoint(t, u, r, s);
        QVERIFY(distance(MvPathStroke::curvePoint(t, c, r, s), u) < 1e-9);
        // ... and every sample lies on it, the one of a 10-unit half at its middle parameter.
        if (qFuzzyCompare(d, 10.0)) {
            const QPointF middle = MvPathStroke::curvePoint(t, c, r, 5 / (d + h));
            QVERIFY2(distance(drawn[1], middle) < 1e-9, (describe(drawn)).constData());
        }
    }

    // Where a new curve meets the one drawn before, the samples blend from one into the other:
    // consecutive points stay one sample step apart and near the curve the hand drew.
    void blendedStrokeHasNoJumps_data()
    {
        QTest::addColumn<qreal>("step");
        QTest::addColumn<qreal>("amplitude");
        QTest::newRow("gentle wave, 12-unit steps") << 12.0 << 30.0;
        QTest::newRow("steep wave, 19-unit steps") << 19.0 << 60.0;
    }
    void blendedStrokeHasNoJumps()
    {
        QFETCH(qreal, step);
        QFETCH(qreal, amplitude);
        const QPolygonF input = wave(60, step, amplitude, 240);
        PenRig rig;
        MvPathShape *view = rig.draw(1, input);
        QVERIFY(view);
        const QPolygonF drawn = drawnPoints(view);
        QVERIFY(drawn.size() > 2 * input.size());
        // Halves of 10 to 20 units are cut into steps of at most 7.5 units of chord.
        for (qsizetype i = 1; i < drawn.size(); ++i)
            QVERIFY2(distance(drawn[i - 1], drawn[i]) < 7.5, (describe(drawn.mid(i - 3, 6))).constData());
        for (const QPointF &p : drawn) {
            const qreal y = 300 + amplitude * std::sin(2 * M_PI * p.x() / 240);
            QVERIFY2(std::abs(p.y() - y) < 2.0, (describe(QPolygonF{p})).constData());
        }
    }

    // Each move hands the view only the tail it recomputed; the result must be the polygon that
    // the whole input gives in one go.
    void movesEqualOneReplay_data()
    {
        QTest::addColumn<QPolygonF>("input");
        QTest::newRow("wave, 7-unit steps") << wave(80, 7);
        QTest::newRow("wave, 18-unit steps") << wave(80, 18);
        QTest::newRow("scribble") << scribble(300, 11);
        QTest::newRow("another scribble") << scribble(300, 97);
        QTest::newRow("tight circles") << circles(200, 12, 9);
    }
    void movesEqualOneReplay()
    {
        QFETCH(QPolygonF, input);
        PenRig rig;
        MvPathShape *view = rig.draw(1, input);
        QVERIFY(view);
        const QPolygonF drawn = drawnPoints(view);
        const QPolygonF expected = replayed(input);
        QVERIFY2(samePoints(drawn, expected, 1e-9), (describe(drawn.first(8)) + " / " + describe(expected.first(8))).constData());
    }

    void tapLeavesADot_data()
    {
        QTest::addColumn<QPolygonF>("moves");
        QTest::newRow("no move") << QPolygonF{};
        QTest::newRow("moves under 1.5") << QPolygonF{{201, 100}, {200.5, 101}, {201.2, 100.9}};
    }
    void tapLeavesADot()
    {
        QFETCH(QPolygonF, moves);
        PenRig rig;
        const QPointF at(200, 100);
        QVERIFY(rig.handler.touchBegin(7, at, 1, contextFor(7, at, Touch)));
        for (const QPointF &p : moves)
            QVERIFY(rig.handler.touchUpdate(7, p, 1, 0));
        QVERIFY(rig.handler.touchEnd(7, moves.isEmpty() ? at : moves.last(), 1, 0));
        QCOMPARE(rig.handler.finishedViews().size(), 1);
        const QPolygonF dot = drawnPoints(rig.handler.finishedViews().first());
        QVERIFY2(samePoints(dot, {at, at + QPointF(0.5, 0.5)}), (describe(dot)).constData());
    }

    void everyContactDrawsItsOwnStroke()
    {
        PenRig rig(true);
        QVERIFY(rig.handler.touchBegin(1, {100, 100}, 1, contextFor(1, {100, 100}, Touch)));
        QVERIFY(rig.handler.touchBegin(2, {100, 400}, 1, contextFor(2, {100, 400}, Touch)));
        for (int i = 1; i <= 5; ++i) {
            QVERIFY(rig.handler.touchUpdate(1, {100.0 + 3 * i, 100}, 1, 0));
            QVERIFY(rig.handler.touchUpdate(2, {100.0 + 3 * i, 400}, 1, 0));
        }
        QVERIFY(rig.handler.touchEnd(1, {115, 100}, 1, 0));
        QVERIFY(rig.handler.touchEnd(2, {115, 400}, 1, 0));
        const QList<MvPathShape *> views = rig.handler.finishedViews();
        QCOMPARE(views.size(), 2);
        for (MvPathShape *view : views) {
            const QPolygonF drawn = drawnPoints(view);
            QCOMPARE(drawn.size(), 6);
            for (const QPointF &p : drawn)
                QCOMPARE(p.y(), drawn.first().y());
        }
    }

    void oneStrokeAtATimeRefusesSecondContact()
    {
        PenRig rig(false);
        QVERIFY(rig.handler.touchBegin(1, {100, 100}, 1, contextFor(1, {100, 100}, Touch)));
        QVERIFY(!rig.handler.touchBegin(2, {100, 400}, 1, contextFor(2, {100, 400}, Touch)));
        QVERIFY(!rig.handler.touchUpdate(2, {120, 400}, 1, 0));
        QVERIFY(rig.handler.touchUpdate(1, {120, 100}, 1, 0));
        QVERIFY(!rig.handler.touchEnd(2, {120, 400}, 1, 0));
        QCOMPARE(rig.views.size(), 1);
        QVERIFY(rig.handler.touchEnd(1, {120, 100}, 1, 0));
        // Once the first stroke ended, the next contact draws.
        QVERIFY(rig.handler.touchBegin(3, {100, 500}, 1, contextFor(3, {100, 500}, Touch)));
        QCOMPARE(rig.views.size(), 2);
    }

    // Only mouse strokes are relaxed: every inner point is pulled onto the line through its
    // neighbours, so a jittery mouse line comes out straight.
    void mouseStrokesAreRelaxed_data()
    {
        QTest::addColumn<int>("device");
        QTest::addColumn<bool>("relaxed");
        QTest::newRow("mouse") << Mouse << true;
        QTest::newRow("touch") << Touch << false;
        QTest::newRow("stylus") << Stylus << false;
    }
    void mouseStrokesAreRelaxed()
    {
        QFETCH(int, device);
        QFETCH(bool, relaxed);
        PenRig rig;
        // Halves under 10 units: the polygon is the three points themselves.
        const QPolygonF input{{100, 100}, {108, 104}, {116, 100}};
        MvPathShape *view = rig.draw(4, input, device);
        QVERIFY(view);
        QVERIFY(samePoints(drawnPoints(view), input));
        QVERIFY(rig.handler.touchEnd(4, input.last(), 1, 0));
        const QPolygonF ended = drawnPoints(view);
        if (relaxed)
            QVERIFY2(samePoints(ended, {{100, 100}, {108, 100}, {116, 100}}), (describe(ended)).constData());
        else
            QVERIFY2(samePoints(ended, input), (describe(ended)).constData());
    }

    void relaxingStraightensALongMouseStroke()
    {
        PenRig rig;
        QPolygonF input;
        for (int i = 0; i < 40; ++i)
            input << QPointF(100 + 4 * i, 200 + ((i % 2) ? 1.5 : -1.5));
        MvPathShape *view = rig.draw(1, input, Mouse);
        QVERIFY(view);
        const QPolygonF before = drawnPoints(view);
        QVERIFY(rig.handler.touchEnd(1, input.last(), 1, 0));
        const QPolygonF after = drawnPoints(view);
        QCOMPARE(after.size(), before.size());
        QVERIFY(samePoints(QPolygonF{after.first(), after.last()},
                           QPolygonF{before.first(), before.last()}));
        // The mean distance of the inner points from the line through both ends.
        auto spread = [](const QPolygonF &points) {
            const QPointF a = points.first();
            const QPointF d = points.last() - a;
            qreal sum = 0;
            for (const QPointF &p : points.mid(1, points.size() - 2)) {
                const QPointF v = p - a;
                sum += std::abs(v.x() * d.y() - v.y() * d.x()) / std::hypot(d.x(), d.y());
            }
            return sum / (points.size() - 2);
        };
        QVERIFY2(spread(after) < spread(before) / 2, (describe(after)).constData());
    }

    // A stroke that reaches the bound is simplified and goes on from the last points of what is
    // left (canvas coordinates): everything before the second-last point stays, the new curve
    // runs from there through the last point to the new one.
    void longStrokeIsSimplifiedAndContinues()
    {
        PenRig rig;
        // A wide arc with one sample per half (chords of 12 units): many of its points lie within
        // the tolerance of a longer chord.
        const QPolygonF input = circles(4400, 20000, 12, QPointF(300, 20300));
        MvPathShape *view = rig.draw(1, input.first(3900));
        QVERIFY(view);
        int moves = 3900;
        while (view->polygon()->count() < MvCreatePathHandler::SimplifyBound && moves < input.size())
            rig.handler.touchUpdate(1, input[moves++], 1, 0);
        QVERIFY(view->polygon()->count() >= MvCreatePathHandler::SimplifyBound);

        const QPolygonF before = drawnPoints(view);
        QPolygonF simplified = KelboPathShape::simplified(before, 0.01);
        if (simplified.size() >= MvCreatePathHandler::SimplifyRetryBound)
            simplified = KelboPathShape::simplified(simplified, 0.05);
        QVERIFY(simplified.size() < MvCreatePathHandler::SimplifyRetryBound);

        const QPointF next = input[moves];
        QVERIFY(rig.handler.touchUpdate(1, next, 1, 0));
        const QPolygonF after = drawnPoints(view);
        const qsizetype kept = simplified.size() - 1;
        QVERIFY2(samePoints(after.first(kept), simplified.first(kept), 1e-6), (describe(after.mid(kept - 3, 6)) + " / " + describe(simplified.last(4))).constData());
        const QPolygonF tail = after.mid(kept);
        QVERIFY2(std::any_of(tail.cbegin(), tail.cend(),
                             [&](const QPointF &p) { return distance(p, simplified.last()) < 1e-6; }), (describe(tail)).constData());
        QVERIFY(distance(after.last(), next) < 1e-6);
        QVERIFY(after.size() < simplified.size() + 20);
    }

    // A stroke that cannot be simplified below the bound is not simplified again on every move:
    // only after a further ResimplifyStep points, and then only in the points drawn since.
    void unsimplifiableStrokeIsRetriedInItsNewPoints()
    {
        PenRig rig;
        // Tight circles keep every point; a wide arc drawn after them has points to spare.
        const QPolygonF input = circles(6000, 15, 12);
        MvPathShape *view = rig.draw(1, input.first(2));
        QVERIFY(view);
        int moves = 2;
        const MvPathStroke *stroke = rig.handler.stroke(1);
        while (stroke->simplifiedCount == 0 && moves < input.size())
            rig.handler.touchUpdate(1, input[moves++], 1, 0);
        const int first = stroke->simplifiedCount;
        QVERIFY2(first >= MvCreatePathHandler::SimplifyBound, QByteArray::number(first).constData());
        const QPolygonF settled = drawnPoints(view).first(first - 2);

        // An arc follows; the next attempt waits for ResimplifyStep new points.
        QPolygonF arc = circles(2000, 20000, 12, QPointF(0, 0));
        arc.translate(input[moves - 1] + QPointF(0, -20) - arc.first());
        QPolygonF before;
        for (int i = 0; stroke->simplifiedCount == first && i < arc.size(); ++i) {
            before = drawnPoints(view);
            QVERIFY(rig.handler.touchUpdate(1, arc[i], 1, 0));
            if (stroke->simplifiedCount != first)
                QVERIFY(distance(drawnPoints(view).last(), arc[i]) < 1e-6);
        }
        QVERIFY(stroke->simplifiedCount != first);
        QVERIFY(before.size() >= first + MvCreatePathHandler::ResimplifyStep);
        const QPolygonF after = drawnPoints(view);
        QVERIFY2(after.size() < before.size() - 100,
                 (QByteArray::number(before.size()) + " -> " + QByteArray::number(after.size())).constData());
        QVERIFY(samePoints(after.first(settled.size()), settled, 1e-6));
    }

    // A long stroke passes the bound again and again: a scribble that simplifies below it, tight
    // circles that do not, then a wide arc whose new points do. What is committed is pinned point
    // for point (count and digest of the exact coordinates): the simplification may get faster,
    // but it must keep exactly the same points.
    void longStrokeCommitsTheSamePoints()
    {
        PenRig rig;
        QPolygonF input = scribble(7000, 11);
        QPolygonF loops = circles(6000, 15, 12, QPointF(0, 0));
        loops.translate(input.last() + QPointF(15, 0) - loops.first());
        input += loops.mid(1);
        QPolygonF arc = circles(3000, 20000, 12, QPointF(0, 0));
        arc.translate(input.last() + QPointF(0, -20) - arc.first());
        input += arc;

        MvPathShape *view = rig.draw(1, input.first(2));
        QVERIFY(view);
        const MvPathStroke *stroke = rig.handler.stroke(1);
        int simplifications = 0;
        int stayedLong = 0;
        int last = 0;
        for (qsizetype i = 2; i < input.size(); ++i) {
            QVERIFY(rig.handler.touchUpdate(1, input[i], 1, 0));
            if (stroke->simplifiedCount != last) {
                last = stroke->simplifiedCount;
                ++simplifications;
                stayedLong += last >= MvCreatePathHandler::SimplifyBound;
            }
        }
        // Both kinds of simplification while drawing ran.
        QVERIFY2(simplifications >= 3, QByteArray::number(simplifications).constData());
        QVERIFY2(stayedLong >= 2, QByteArray::number(stayedLong).constData());
        QVERIFY(rig.handler.touchEnd(1, input.last(), 1, 0));
        QVERIFY(rig.handler.finish(true));

        const QPolygonF committed = view->polygon()->polygon();
        QCOMPARE(committed.size(), 27401);
        QCOMPARE(digest(committed), QByteArray("da37792f90422489a6605e74"));
    }

    void factoryWithoutViewRefusesTheTouch()
    {
        PenRig rig;
        rig.makesViews = false;
        QVERIFY(!rig.handler.touchBegin(1, {100, 100}, 1, contextFor(1, {100, 100}, Touch)));
        QVERIFY(!rig.handler.stroke(1));
        QVERIFY(!rig.handler.touchUpdate(1, {120, 100}, 1, 0));
        QVERIFY(!rig.handler.touchEnd(1, {120, 100}, 1, 0));
        QVERIFY(rig.handler.finish(true));
        QVERIFY(rig.handler.finishedViews().isEmpty());
        QVERIFY(rig.root.childItems().isEmpty());
    }

    void noFactoryRefusesEveryTouch()
    {
        MvCreatePathHandler handler(nullptr, true, true, {});
        QVERIFY(!handler.touchBegin(1, {100, 100}, 1, contextFor(1, {100, 100}, Touch)));
        QVERIFY(!handler.touchUpdate(1, {120, 100}, 1, 0));
        QVERIFY(handler.finish(true));
    }

    void nonFinitePositionsDrawNothing()
    {
        PenRig rig;
        const qreal nan = std::nan("");
        QVERIFY(!rig.handler.touchBegin(1, {nan, 100}, 1, contextFor(1, {0, 0}, Touch)));
        MvPathShape *view = rig.draw(2, {{100, 100}, {110, 104}});
        QVERIFY(view);
        rig.handler.touchUpdate(2, {nan, 3}, 1, 0);
        rig.handler.touchUpdate(2, {120, 100}, 1, 0);
        QVERIFY2(samePoints(drawnPoints(view), replayed({{100, 100}, {110, 104}, {120, 100}})), (describe(drawnPoints(view))).constData());
    }

    // Views that end with fewer than two points, and every view when not committing, are
    // deleted with whatever the canvas staged for them.
    void finishDiscards_data()
    {
        QTest::addColumn<bool>("commit");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<bool>("kept");
        QTest::newRow("commit, drawn") << true << true << true;
        QTest::newRow("commit, one point still down") << true << false << false;
        QTest::newRow("no commit, drawn") << false << true << false;
    }
    void finishDiscards()
    {
        QFETCH(bool, commit);
        QFETCH(bool, moved);
        QFETCH(bool, kept);
        PenRig rig;
        QPolygonF input{{100, 100}};
        if (moved)
            input << QPointF(130, 120);
        QVERIFY(rig.draw(1, input));
        QVERIFY(rig.handler.finish(commit));
        QVERIFY(!rig.handler.stroke(1));
        QVERIFY(rig.handler.finishedViews().isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(bool(rig.views.first()), kept);
    }
};

#include "MvTestFamily.h"
MV_TEST_MAIN(TestMvCreatePathHandler)
#include "tst_mvcreatepathhandler.moc"
