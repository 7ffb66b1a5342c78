/*
 * Drives NanoTessellator directly, with no window or painter, and checks the geometry it produces.
 * makeTessellator connects its fill and stroke callbacks to a Capture, which copies the vertices
 * of each draw for later inspection. Many tests are tables of functions: a Steps value issues path
 * and style commands, and for the edge cases a Measure value turns the outcome into a short text
 * to compare. Measures read either the captured draws or the tessellator's own path cache and
 * command buffer, which describe the latest path. The Capture is passed as a raw user pointer, so
 * it has to outlive the tessellator.
 */
#include "NanoTessellator.h"

#include <QtTest>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

// What the tessellator handed to its callbacks during one draw.
struct Capture
{
    // One callback invocation. fills[i] and strokes[i] come from the same path i, and an empty run
    // is kept so that the indices stay matched.
    struct Draw
    {
        bool stroke = false;
        NanoPaint paint;
        float fringe = 0;
        float width = 0;
        std::vector<std::vector<NVGvertex>> fills;
        std::vector<std::vector<NVGvertex>> strokes;
    };
    std::vector<Draw> draws;

    // A static function, because the callback is a plain function pointer; the Capture comes back
    // through user. A fill has no width of its own, so the fringe is recorded in its place.
    static void fill(void *user, const NanoPaint *paint, float fringe, const NanoPath *paths, int n)
    {
        static_cast<Capture *>(user)->add(false, *paint, fringe, fringe, paths, n);
    }
    static void stroke(void *user, const NanoPaint *paint, float fringe, float width,
                       const NanoPath *paths, int n)
    {
        static_cast<Capture *>(user)->add(true, *paint, fringe, width, paths, n);
    }
    void add(bool isStroke, const NanoPaint &paint, float fringe, float width,
             const NanoPath *paths, int n)
    {
        Draw draw{isStroke, paint, fringe, width, {}, {}};
        for (int i = 0; i < n; ++i) {
            // Copies the vertices out of the tessellator's arrays, so that later draws cannot
            // change what was recorded.
            draw.fills.emplace_back(paths[i].fill, paths[i].fill + paths[i].nfill);
            draw.strokes.emplace_back(paths[i].stroke, paths[i].stroke + paths[i].nstroke);
        }
        draws.push_back(std::move(draw));
    }
};

using Steps = std::function<void(NanoTessellator &)>;
using Measure = std::function<QString(NanoTessellator &, const Capture &)>;
// Needed for the test tables to hold these function objects as column values.
Q_DECLARE_METATYPE(Steps)
Q_DECLARE_METATYPE(Measure)

namespace {

// Keeps only the address of capture, so callers declare the Capture first and it is destroyed
// last. The frame uses a pixel ratio of 1, which makes one path unit one pixel in the expected
// numbers.
std::unique_ptr<NanoTessellator> makeTessellator(Capture &capture, bool antialias = true)
{
    NanoRenderCallbacks callbacks;
    callbacks.userPtr = &capture;
    callbacks.edgeAntiAlias = antialias;
    callbacks.renderFill = &Capture::fill;
    callbacks.renderStroke = &Capture::stroke;
    auto tess = NanoTessellator::create(callbacks);
    tess->beginFrame(100, 100, 1.0f);
    return tess;
}

// Rounds to two decimals so that float noise stays out of the expected texts: 16.6667 becomes
// "16.67" and 12.0000001 becomes "12".
QString number(double v) { return QString::number(std::round(v * 100.0) / 100.0); }

// Lengths of the flattened sub-paths that draw something, in order ("12 12 10").
QString pathLengths(NanoTessellator &tess, const Capture &)
{
    // The cache holds the path as last flattened, after dashing if a pattern was in force, so each
    // dash counts as a path of its own.
    const NanoPathCache &cache = tess.cache();
    QStringList out;
    for (int i = 0; i < cache.paths.count(); ++i) {
        const NanoPath &path = cache.paths[i];
        // A path of fewer than two points has no segment and draws nothing.
        if (path.count < 2)
            continue;
        double length = 0;
        const NanoPoint *pts = cache.points.data() + path.first;
        // len is the distance from a point to the next one. A closed path has one more segment,
        // from its last point back to the first: three points give three segments when closed and
        // two when open.
        const int segments = path.closed ? path.count : path.count - 1;
        for (int k = 0; k < segments; ++k)
            length += pts[k].len;
        out << number(length);
    }
    return out.join(QLatin1Char(' '));
}

// Spans along x of horizontal dashes ("0-4 8-12").
QString dashSpans(NanoTessellator &tess, const Capture &)
{
    const NanoPathCache &cache = tess.cache();
    QStringList out;
    for (int i = 0; i < cache.paths.count(); ++i) {
        const NanoPath &path = cache.paths[i];
        if (path.count < 2)
            continue;
        const NanoPoint *pts = cache.points.data() + path.first;
        // Taking the smaller and larger end makes the text independent of the direction of the
        // dash. y is ignored, so this suits horizontal lines only.
        const float a = std::min(pts[0].x, pts[path.count - 1].x);
        const float b = std::max(pts[0].x, pts[path.count - 1].x);
        out << number(a) + QLatin1Char('-') + number(b);
    }
    return out.join(QLatin1Char(' '));
}

// The command buffer as letters ("M B B B B").
QString commandLetters(NanoTessellator &tess, const Capture &)
{
    // The buffer is a flat run of floats, each command's code followed by its values.
    QStringList out;
    const float *c = tess.commands();
    // The loop header does not advance i; each case does, by one for the code plus its values: two
    // for a point, six for a Bezier, none for a close. A wrong step would read a coordinate as a
    // command.
    for (int i = 0; i < tess.commandCount();) {
        switch (int(c[i])) {
        case NanoTessellator::CmdMoveTo: out << QStringLiteral("M"); i += 3; break;
        case NanoTessellator::CmdLineTo: out << QStringLiteral("L"); i += 3; break;
        case NanoTessellator::CmdBezierTo: out << QStringLiteral("B"); i += 7; break;
        case NanoTessellator::CmdClose: out << QStringLiteral("Z"); i += 1; break;
        // Any other code is taken as a winding command, which carries one value.
        default: out << QStringLiteral("W"); i += 2; break;
        }
    }
    return out.join(QLatin1Char(' '));
}

// The letters, then the first control point of the first Bezier ("M L Z W B 16.67,6.67").
QString commandsAndFirstControl(NanoTessellator &tess, const Capture &capture)
{
    const float *c = tess.commands();
    // Walks with the same command sizes as commandLetters, so the two have to change together.
    for (int i = 0; i < tess.commandCount();) {
        switch (int(c[i])) {
        case NanoTessellator::CmdBezierTo:
            return commandLetters(tess, capture) + QLatin1Char(' ') + number(c[i + 1])
                + QLatin1Char(',') + number(c[i + 2]);
        case NanoTessellator::CmdMoveTo:
        case NanoTessellator::CmdLineTo: i += 3; break;
        case NanoTessellator::CmdClose: i += 1; break;
        default: i += 2; break;
        }
    }
    // Without any Bezier, the text is the letters alone.
    return commandLetters(tess, capture);
}

QString strokeWidthAndAlpha(NanoTessellator &, const Capture &capture)
{
    if (capture.draws.empty())
        return QStringLiteral("no draw");
    // Looks at the latest draw only, so a row that draws several times is judged by its last one.
    const Capture::Draw &d = capture.draws.back();
    return QStringLiteral("width=%1 alpha=%2").arg(number(d.width)).arg(d.paint.innerColor[3]);
}

QString firstPathShape(NanoTessellator &tess, const Capture &)
{
    // Requires at least one path in the cache, so the steps must already have filled or stroked.
    const NanoPath &path = tess.cache().paths[0];
    return QStringLiteral("points=%1 closed=%2").arg(path.count).arg(path.closed);
}

// Begins a new path, which discards the one before, but leaves width and dash settings alone. Rows
// can therefore set those first.
void line(NanoTessellator &t, float x0, float x1)
{
    t.beginPath();
    t.moveTo(x0, 0);
    t.lineTo(x1, 0);
}

// Checks positions and texture coordinates alike. It also returns true when nothing was captured,
// so it does not prove that anything was drawn.
bool allFinite(const Capture &capture)
{
    for (const auto &draw : capture.draws) {
        for (const auto *runs : {&draw.fills, &draw.strokes}) {
            for (const auto &run : *runs) {
                for (const NVGvertex &v : run) {
                    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.u)
                        || !std::isfinite(v.v))
                        return false;
                }
            }
        }
    }
    return true;
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

} // namespace

class TestNanoTessellator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void edgeCases_data();
    void edgeCases();
    void degenerateInputGivesFiniteVertices_data();
    void degenerateInputGivesFiniteVertices();
    void nonFiniteCommandsAreDropped_data();
    void nonFiniteCommandsAreDropped();
    void unusableDashPatternStrokesSolid_data();
    void unusableDashPatternStrokesSolid();
    void solidsAndHolesHaveOppositeOrientation();
    void convexFillHasHalfFringe();
    void drawThatCannotGrowIsSkippedWhole();
    void anyPixelRatioGivesAFiniteFringe_data();
    void anyPixelRatioGivesAFiniteFringe();
};

void TestNanoTessellator::edgeCases_data()
{
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<Measure>("measure");
    QTest::addColumn<QString>("expected");

    // Static, because the rows run after this function has returned, and the lambdas use the
    // arrays without capturing them.
    static const float pattern4[] = {4};
    static const float pattern32[] = {3, 2};
    static const float pattern12x3[] = {12, 3};

    QTest::newRow("odd pattern [4] runs as 4 on, 4 off")
        << Steps([](NanoTessellator &t) {
               t.setDashPattern(pattern4, 1);
               line(t, 0, 20);
               t.stroke();
           })
        << Measure(dashSpans) << QStringLiteral("0-4 8-12 16-20");

    // The period is 5, so -1 is the same as position 4, which lies in the gap from 3 to 5 with one
    // unit left. Dashes then begin at 1, 6 and 11, and the last is cut short by the line's end at
    // 12.
    QTest::newRow("offset -1 with [3, 2] starts with 1 unit of gap")
        << Steps([](NanoTessellator &t) {
               t.setDashPattern(pattern32, 2);
               t.setDashOffset(-1);
               line(t, 0, 12);
               t.stroke();
           })
        << Measure(dashSpans) << QStringLiteral("1-4 6-9 11-12");

    // The outline is 40 long and the period 15, so dashes begin at 0, 15 and 30. The last has only
    // 10 left, and corners do not split any of them.
    QTest::newRow("closed rectangle dashes across its corners and closing edge")
        << Steps([](NanoTessellator &t) {
               t.setDashPattern(pattern12x3, 2);
               t.beginPath();
               t.rect(0, 0, 10, 10);
               t.stroke();
           })
        << Measure(pathLengths) << QStringLiteral("12 12 10");

    // If the pattern ran on, the second rectangle would begin 40 - 30 = 10 into a period and its
    // first dash would be 2 long, not 12.
    QTest::newRow("each sub-path restarts the pattern")
        << Steps([](NanoTessellator &t) {
               t.setDashPattern(pattern12x3, 2);
               t.beginPath();
               t.rect(0, 0, 10, 10);
               t.rect(50, 50, 10, 10);
               t.stroke();
           })
        << Measure(pathLengths) << QStringLiteral("12 12 10 12 12 10");

    // The path is the same for both strokes, so reusing the cached dashes would give "4 4 4" where
    // one line of 20 is expected.
    QTest::newRow("solid stroke after a dashed one re-flattens")
        << Steps([](NanoTessellator &t) {
               t.setDashPattern(pattern4, 1);
               line(t, 0, 20);
               t.stroke();
               t.setDashPattern(nullptr, 0);
               t.stroke();
           })
        << Measure(pathLengths) << QStringLiteral("20");

    // The path is 20 + 5 = 25 long, so dashes begin at 0, 8, 16 and 24, and the last has one unit
    // left. Reusing what the fill flattened would give the undashed outline.
    QTest::newRow("dashed stroke after a fill of the same path is dashed")
        << Steps([](NanoTessellator &t) {
               line(t, 0, 20);
               t.lineTo(20, 5);
               t.fill();
               t.setDashPattern(pattern4, 1);
               t.stroke();
           })
        << Measure(pathLengths) << QStringLiteral("4 4 4 1");

    // A stroke thinner than one pixel is drawn one pixel wide and faded by the square of its
    // width, 0.25 * 0.25 = 0.0625.
    QTest::newRow("stroke 0.25 wide is drawn 1 wide with alpha x 0.0625")
        << Steps([](NanoTessellator &t) {
               t.setStrokeWidth(0.25f);
               line(t, 0, 20);
               t.stroke();
           })
        << Measure(strokeWidthAndAlpha) << QStringLiteral("width=1 alpha=0.0625");

    QTest::newRow("width 300 is clamped to 200")
        << Steps([](NanoTessellator &t) {
               t.setStrokeWidth(300);
               line(t, 0, 20);
               t.stroke();
           })
        << Measure(strokeWidthAndAlpha) << QStringLiteral("width=200 alpha=1");

    // One segment for each quarter turn.
    QTest::newRow("full clockwise circle is 4 Bezier segments")
        << Steps([](NanoTessellator &t) {
               t.beginPath();
               t.arc(0, 0, 10, 0, 6.2831855f, NanoTessellator::Clockwise);
           })
        << Measure(commandLetters) << QStringLiteral("M B B B B");

    QTest::newRow("10 degree arc is 1 Bezier segment")
        << Steps([](NanoTessellator &t) {
               t.beginPath();
               t.arc(0, 0, 10, 0, 10.0f / 180.0f * 3.1415927f, NanoTessellator::Clockwise);
           })
        << Measure(commandLetters) << QStringLiteral("M B");

    // The second leg runs straight back over the first, so no circle can touch both and no arc is
    // possible.
    QTest::newRow("arcTo with legs folding back is a line")
        << Steps([](NanoTessellator &t) {
               t.beginPath();
               t.moveTo(0, 0);
               t.arcTo(10, 0, 5, 0, 3);
           })
        << Measure(commandLetters) << QStringLiteral("M L");

    // On a right angle a circle of radius 3 touches the legs 3 units from the corner, at (7, 0)
    // and (10, 3). This gives a line to the first point and one curve to the second.
    QTest::newRow("arcTo on a right angle is an arc")
        << Steps([](NanoTessellator &t) {
               t.beginPath();
               t.moveTo(0, 0);
               t.arcTo(10, 0, 10, 10, 3);
           })
        << Measure(commandLetters) << QStringLiteral("M L B");

    // Corners this small are skipped, so the text equals that of a rectangle, without any curves.
    QTest::newRow("rounded rectangle with radii 0.05 is a plain rectangle")
        << Steps([](NanoTessellator &t) {
               t.beginPath();
               t.roundedRectVarying(0, 0, 10, 10, 0.05f, 0.05f, 0.05f, 0.05f);
           })
        << Measure(commandLetters) << QStringLiteral("M L L L Z");

    // Close and winding commands carry no point: a curve after them starts from the line's end.
    QTest::newRow("explicit close and winding keep the last command point")
        << Steps([](NanoTessellator &t) {
               t.beginPath();
               t.moveTo(0, 0);
               t.lineTo(10, 0);
               t.closePath();
               t.pathWinding(NanoPath::Hole);
               // A quadratic curve is stored as a Bezier whose first control lies two thirds of
               // the way to the given one. From (10, 0) towards (20, 10) that is 10 + 6.67 = 16.67
               // and 6.67, which comes out right only if the curve starts at the line's end.
               t.quadTo(20, 10, 30, 0);
               t.fill();
               t.stroke();
           })
        << Measure(commandsAndFirstControl) << QStringLiteral("M L Z W B 16.67,6.67");

    // (0.001, 0) merges into (0, 0) and (10, 0.005) into (10, 0), so three of the five points
    // remain.
    QTest::newRow("points within the distance tolerance of the last one merge")
        << Steps([](NanoTessellator &t) {
               t.beginPath();
               t.moveTo(0, 0);
               t.lineTo(0.001f, 0);
               t.lineTo(10, 0);
               t.lineTo(10, 0.005f);
               t.lineTo(10, 10);
               t.stroke();
           })
        << Measure(firstPathShape) << QStringLiteral("points=3 closed=0");

    // (0, 0.001) is close enough to the start to count as the same point, which leaves three
    // points and a closed path.
    QTest::newRow("last point repeating the first is dropped and closes the path")
        << Steps([](NanoTessellator &t) {
               t.beginPath();
               t.moveTo(0, 0);
               t.lineTo(10, 0);
               t.lineTo(10, 10);
               t.lineTo(0, 0.001f);
               t.fill();
           })
        << Measure(firstPathShape) << QStringLiteral("points=3 closed=1");
}

void TestNanoTessellator::edgeCases()
{
    QFETCH(Steps, steps);
    QFETCH(Measure, measure);
    QFETCH(QString, expected);

    Capture capture;
    auto tess = makeTessellator(capture);
    // Some measures read only the command buffer, so their steps build a path and never draw it.
    steps(*tess);
    QCOMPARE(measure(*tess, capture), expected);
}

void TestNanoTessellator::degenerateInputGivesFiniteVertices_data()
{
    QTest::addColumn<Steps>("path");

    // The rows add to a path that the test has already begun, so they do not call beginPath
    // themselves.
    QTest::newRow("single move") << Steps([](NanoTessellator &t) { t.moveTo(5, 5); });
    QTest::newRow("coincident points") << Steps([](NanoTessellator &t) {
        t.moveTo(5, 5);
        t.lineTo(5, 5);
        t.lineTo(5, 5.000001f);
    });
    QTest::newRow("zero-length segment inside a line") << Steps([](NanoTessellator &t) {
        t.moveTo(0, 0);
        t.lineTo(10, 0);
        t.lineTo(10, 0);
        t.lineTo(20, 0);
    });
    // Turns of almost 180 degrees, where a mitre would reach out towards infinity if nothing
    // limited it.
    QTest::newRow("line folding back on itself") << Steps([](NanoTessellator &t) {
        t.moveTo(0, 0);
        t.lineTo(10, 0);
        t.lineTo(0, 0.0001f);
        t.lineTo(10, 0.0002f);
    });
    QTest::newRow("closed two-point path") << Steps([](NanoTessellator &t) {
        t.moveTo(0, 0);
        t.lineTo(10, 0);
        t.closePath();
    });
    QTest::newRow("Bezier with all control points equal") << Steps([](NanoTessellator &t) {
        t.moveTo(3, 3);
        t.bezierTo(3, 3, 3, 3, 3, 3);
    });
    QTest::newRow("loop Bezier ending where it starts") << Steps([](NanoTessellator &t) {
        t.moveTo(0, 0);
        t.bezierTo(50, 50, -50, 50, 0, 0);
    });
    QTest::newRow("zero-size rectangle and circle") << Steps([](NanoTessellator &t) {
        t.rect(1, 1, 0, 0);
        t.circle(5, 5, 0);
        t.roundedRect(1, 1, 0, 0, 3);
    });
    QTest::newRow("sub-paths without drawing between") << Steps([](NanoTessellator &t) {
        t.moveTo(0, 0);
        t.moveTo(1, 1);
        t.closePath();
        t.pathWinding(NanoPath::Hole);
    });
    QTest::newRow("hairpin with very sharp turns") << Steps([](NanoTessellator &t) {
        t.moveTo(0, 0);
        // Forty-nine lines between x = 0 and x = 100, each only 0.01 above the last, so each turn
        // is nearly a complete reversal.
        for (int i = 1; i < 50; ++i)
            t.lineTo(i % 2 ? 100.0f : 0.0f, float(i) * 0.01f);
    });
}

void TestNanoTessellator::degenerateInputGivesFiniteVertices()
{
    QFETCH(Steps, path);

    const int caps[] = {NanoTessellator::CapButt, NanoTessellator::CapRound,
                        NanoTessellator::CapSquare};
    const int joins[] = {NanoTessellator::JoinMiter, NanoTessellator::JoinRound,
                         NanoTessellator::JoinBevel};
    // Zero width is included because normalising or dividing by the width would fail there.
    const float widths[] = {0.0f, 1.0f, 30.0f};
    static const float dashes[] = {2, 1};
    for (bool antialias : {true, false}) {
        Capture capture;
        auto tess = makeTessellator(capture, antialias);
        // The path is built once and then drawn over and over, so each stroke starts from the
        // state that the one before left behind.
        tess->beginPath();
        path(*tess);
        tess->fill();
        for (int cap : caps) {
            for (int join : joins) {
                for (float width : widths) {
                    // A count of 0 turns dashing off although the pointer is still passed.
                    // Together the loops make 3 * 3 * 3 * 2 = 54 strokes for each antialiasing
                    // setting.
                    for (int dashCount : {0, 2}) {
                        tess->setLineCap(cap);
                        tess->setLineJoin(join);
                        tess->setStrokeWidth(width);
                        tess->setDashPattern(dashes, dashCount);
                        tess->stroke();
                    }
                }
            }
        }
        // Checks the fill and all strokes at once, so a failure names the antialiasing setting but
        // not the cap, join or width.
        QVERIFY2(allFinite(capture), antialias ? "with antialiasing" : "without antialiasing");
    }
}

void TestNanoTessellator::nonFiniteCommandsAreDropped_data()
{
    QTest::addColumn<Steps>("command");

    QTest::newRow("moveTo NaN") << Steps([](NanoTessellator &t) { t.moveTo(kNaN, 1); });
    QTest::newRow("lineTo infinity") << Steps([](NanoTessellator &t) { t.lineTo(1, kInf); });
    QTest::newRow("bezier NaN control")
        << Steps([](NanoTessellator &t) { t.bezierTo(1, 1, kNaN, 2, 3, 3); });
    QTest::newRow("quadTo infinity") << Steps([](NanoTessellator &t) { t.quadTo(-kInf, 1, 2, 2); });
    QTest::newRow("arc NaN angle")
        << Steps([](NanoTessellator &t) { t.arc(0, 0, 5, 0, kNaN, NanoTessellator::Clockwise); });
    QTest::newRow("arc infinite radius")
        << Steps([](NanoTessellator &t) { t.arc(0, 0, kInf, 0, 1, NanoTessellator::Clockwise); });
    QTest::newRow("arcTo NaN radius") << Steps([](NanoTessellator &t) { t.arcTo(5, 5, 9, 0, kNaN); });
    QTest::newRow("rect infinite width") << Steps([](NanoTessellator &t) { t.rect(0, 0, kInf, 5); });
    QTest::newRow("rounded rect NaN radius")
        << Steps([](NanoTessellator &t) { t.roundedRect(0, 0, 10, 10, kNaN); });
    QTest::newRow("ellipse NaN radius") << Steps([](NanoTessellator &t) { t.ellipse(0, 0, kNaN, 2); });
    // 3e38 is still a finite float, but the largest is about 3.4e38, so sums and products with it
    // soon overflow. It has to be refused like an infinity.
    QTest::newRow("overflowing coordinate") << Steps([](NanoTessellator &t) { t.lineTo(3e38f, 0); });
    // The given point is finite and only becomes NaN through the transform, so the check has to
    // cover the transformed point.
    QTest::newRow("point through a NaN transform") << Steps([](NanoTessellator &t) {
        t.setTransform(kNaN, 0, 0, 1, 0, 0);
        t.lineTo(1, 1);
    });
}

void TestNanoTessellator::nonFiniteCommandsAreDropped()
{
    QFETCH(Steps, command);

    Capture capture;
    auto tess = makeTessellator(capture);
    tess->beginPath();
    tess->moveTo(0, 0);
    tess->lineTo(10, 0);
    tess->lineTo(10, 10);
    // The count is in floats, not commands: a move and two lines take nine. A command recorded
    // only in part would therefore show up as well.
    const int before = tess->commandCount();
    command(*tess);
    QCOMPARE(tess->commandCount(), before);

    // One row leaves a NaN transform behind, which must not reach the draws below.
    tess->resetTransform();
    tess->fill();
    tess->stroke();
    QVERIFY(allFinite(capture));
}

void TestNanoTessellator::unusableDashPatternStrokesSolid_data()
{
    // Each row strokes a line from x0 to x0 + length under the given scale. Whatever makes the
    // dashes unusable, the stroke is expected to come out solid rather than vanish or loop without
    // end.
    QTest::addColumn<QList<float>>("pattern");
    QTest::addColumn<float>("offset");
    QTest::addColumn<float>("scale");
    QTest::addColumn<float>("x0");
    QTest::addColumn<float>("length");

    QTest::newRow("all zero") << QList<float>{0, 0} << 0.0f << 1.0f << 0.0f << 100.0f;
    QTest::newRow("single zero") << QList<float>{0} << 0.0f << 1.0f << 0.0f << 100.0f;
    QTest::newRow("negative entry") << QList<float>{-1, 3} << 0.0f << 1.0f << 0.0f << 100.0f;
    QTest::newRow("negative sum") << QList<float>{-5, 1} << 0.0f << 1.0f << 0.0f << 100.0f;
    QTest::newRow("NaN entry") << QList<float>{kNaN, 1} << 0.0f << 1.0f << 0.0f << 100.0f;
    QTest::newRow("infinite entry") << QList<float>{kInf, 1} << 0.0f << 1.0f << 0.0f << 100.0f;
    QTest::newRow("NaN offset") << QList<float>{2, 1} << kNaN << 1.0f << 0.0f << 100.0f;
    // The whole period is only 0.0002 long, so each dash would merge into a single point.
    QTest::newRow("period below tolerance") << QList<float>{1e-4f, 1e-4f} << 0.0f << 1.0f << 0.0f
                                            << 100.0f;
    QTest::newRow("transform of zero scale") << QList<float>{2, 1} << 0.0f << 0.0f << 0.0f
                                             << 100.0f;
    // A period of 0.04 over 5000 units makes 125000 dashes and as many gaps.
    QTest::newRow("too many segments") << QList<float>{0.02f, 0.02f} << 0.0f << 1.0f << 0.0f
                                       << 5000.0f;
    // Near 1e8 neighbouring floats lie 8 apart, so adding a dash length of 1 gives the same number
    // again and the dash position would never move on.
    QTest::newRow("far from origin, float cannot advance")
        << QList<float>{1, 1} << 0.0f << 1.0f << 1e8f << 4000.0f;
}

void TestNanoTessellator::unusableDashPatternStrokesSolid()
{
    QFETCH(QList<float>, pattern);
    QFETCH(float, offset);
    QFETCH(float, scale);
    QFETCH(float, x0);
    QFETCH(float, length);

    Capture capture;
    auto tess = makeTessellator(capture);
    tess->setTransform(scale, 0, 0, scale, 0, 0);
    tess->setDashPattern(pattern.constData(), int(pattern.size()));
    tess->setDashOffset(offset);
    tess->beginPath();
    tess->moveTo(x0, 0);
    tess->lineTo(x0 + length, 0);
    tess->stroke();

    // A single path shows that no dashing took place, as each dash would be a path of its own.
    QCOMPARE(tess->cache().paths.count(), 1);
    // A scale of zero puts both ends on the same spot, where they merge into one point.
    QCOMPARE(tess->cache().paths[0].count, scale == 0.0f ? 1 : 2);
    QVERIFY(allFinite(capture));
}

void TestNanoTessellator::solidsAndHolesHaveOppositeOrientation()
{
    // Whatever direction the caller draws in, solids end up one way and holes the other, which
    // the fringe's inside/outside depends on.
    Capture capture;
    auto tess = makeTessellator(capture);
    tess->beginPath();
    tess->rect(0, 0, 40, 40);                 // drawn one way
    tess->moveTo(50, 0);                      // the other way
    tess->lineTo(90, 0);
    tess->lineTo(90, 40);
    tess->lineTo(50, 40);
    tess->closePath();
    tess->rect(10, 10, 10, 10);               // hole drawn like the first solid
    // Applies to the sub-path added last, so each hole is marked directly after it has been drawn.
    tess->pathWinding(NanoPath::Hole);
    tess->moveTo(60, 10);                     // hole drawn like the second solid
    tess->lineTo(70, 10);
    tess->lineTo(70, 20);
    tess->lineTo(60, 20);
    tess->closePath();
    tess->pathWinding(NanoPath::Hole);
    tess->fill();

    const NanoPathCache &cache = tess->cache();
    QCOMPARE(cache.paths.count(), 4);
    // Half the shoelace sum over the cached points, whose sign gives the direction. The second
    // solid as drawn has +1600, so the negative sign expected below shows that filling reversed
    // it.
    auto signedArea = [&](int i) {
        const NanoPath &p = cache.paths[i];
        const NanoPoint *pts = cache.points.data() + p.first;
        double area = 0;
        for (int k = 0; k < p.count; ++k) {
            const NanoPoint &a = pts[k];
            const NanoPoint &b = pts[(k + 1) % p.count];
            area += double(a.x) * b.y - double(b.x) * a.y;
        }
        return area / 2;
    };
    QVERIFY(signedArea(0) < 0);
    QVERIFY(signedArea(1) < 0);
    // The second hole was already drawn in this direction and the first was not, so both the kept
    // and the reversed case are covered.
    QVERIFY(signedArea(2) > 0);
    QVERIFY(signedArea(3) > 0);
    // Convex solid paths turn left at every point; the renderer relies on it to fan them.
    QCOMPARE(cache.paths[0].convex, 1);
    QCOMPARE(cache.paths[1].convex, 1);
}

void TestNanoTessellator::convexFillHasHalfFringe()
{
    // A lone convex path gets its fringe from the inset fill outline outwards: the inner fringe
    // vertices coincide with the fill vertices so that no seam shows.
    Capture capture;
    auto tess = makeTessellator(capture);
    tess->beginPath();
    tess->rect(10, 10, 20, 20);
    tess->fill();
    QCOMPARE(capture.draws.size(), size_t(1));
    const auto &fill = capture.draws[0].fills[0];
    const auto &fringe = capture.draws[0].strokes[0];
    QCOMPARE(fill.size(), size_t(4));
    // The fringe is a strip with an inner and an outer vertex for each corner, plus one pair
    // repeated to close the ring: 2 * 4 + 2 = 10.
    QCOMPARE(fringe.size(), size_t(2 * 4 + 2));
    for (size_t i = 0; i < fill.size(); ++i) {
        QCOMPARE(fringe[2 * i].x, fill[i].x);
        QCOMPARE(fringe[2 * i].y, fill[i].y);
        // Coverage depends on the distance of u from the middle: 0.5 is fully covered and 1 is the
        // transparent outer edge. Starting at 0.5 makes the fringe join the fill without a step.
        QCOMPARE(fringe[2 * i].u, 0.5f);
        QCOMPARE(fringe[2 * i + 1].u, 1.0f);
    }
    // The outer fringe lies half a pixel outside the rectangle.
    float minX = 1e9f;
    for (const NVGvertex &v : fringe)
        minX = std::min(minX, v.x);
    // The left side lies at 10 and the one-pixel fringe is centred on it, so it ends at 10 - 0.5.
    QCOMPARE(minX, 9.5f);
}

void TestNanoTessellator::drawThatCannotGrowIsSkippedWhole()
{
    // A zig-zag whose round joins need more vertices than one array may hold.
    Capture capture;
    auto tess = makeTessellator(capture);
    tess->setStrokeWidth(200);
    tess->setLineJoin(NanoTessellator::JoinRound);
    tess->beginPath();
    tess->moveTo(0, 0);
    for (int i = 1; i < 800000; ++i)
        tess->lineTo(float(i % 1000), (i % 2) ? 50.0f : 0.0f);
    // Has to be registered before the stroke. It also makes the test fail if the warning never
    // comes, so a silent skip would be noticed.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[FAIL\\] stroke skipped")));
    tess->stroke();
    // The callback must not run at all; a draw cut off at the limit would show up here.
    QVERIFY(capture.draws.empty());

    // The tessellator stays usable.
    tess->setStrokeWidth(2);
    // Starts a new path and so drops the zig-zag. The round join stays in force, only the width
    // has been reduced.
    line(*tess, 0, 10);
    tess->stroke();
    QCOMPARE(capture.draws.size(), size_t(1));
}

void TestNanoTessellator::anyPixelRatioGivesAFiniteFringe_data()
{
    QTest::addColumn<float>("ratio");
    // The painter's ratio is the display scale times the zoom; a denormal one made the
    // anti-aliasing fringe, and with it every fringe vertex, infinite.
    QTest::newRow("denormal") << 1.4e-45f;
    QTest::newRow("tiny") << 1e-30f;
    QTest::newRow("huge") << 1e30f;
    QTest::newRow("zero") << 0.0f;
    QTest::newRow("negative") << -2.0f;
    QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN();
}

// The fringe shrinks as the ratio grows. The reciprocal of 1.4e-45 is about 7e44, beyond the
// largest float, while zero and NaN have no usable reciprocal and a negative ratio would turn the
// fringe inside out.
void TestNanoTessellator::anyPixelRatioGivesAFiniteFringe()
{
    QFETCH(float, ratio);
    Capture capture;
    auto tess = makeTessellator(capture);
    // Replaces the ratio of 1 that makeTessellator set.
    tess->beginFrame(100, 100, ratio);
    tess->beginPath();
    tess->rect(0, 0, 10, 10);
    tess->fill();
    tess->stroke();
    // An odd ratio must not suppress drawing, so both the fill and the stroke are expected.
    // Without this check, an empty capture would pass the loop below.
    QCOMPARE(capture.draws.size(), size_t(2));
    for (const auto &draw : capture.draws) {
        QVERIFY(std::isfinite(draw.fringe));
        // Being finite is not enough, since a fringe of zero would leave no width for the soft
        // edge.
        QVERIFY(draw.fringe > 0.0f);
    }
    QVERIFY(allFinite(capture));
}

#include "MvTestFamily.h"
MV_TEST_APPLESS_MAIN(TestNanoTessellator)
#include "tst_nanotessellator.moc"
