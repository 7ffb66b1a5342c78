// Costs of the polygon hit tests that run on every pointer move of erasers and selection.
#include <benchmark/benchmark.h>

#include <QPolygonF>

#include <cmath>
#include <random>
#include <vector>

#include "KelboPolygon.h"

namespace {

// A long freehand stroke: a wavy line 5000 points long across a page.
QPolygonF longStroke(int points)
{
    QPolygonF stroke(points);
    for (int i = 0; i < points; ++i)
        stroke[i] = QPointF(i * 0.8, 200 + 60 * std::sin(i * 0.02) + 5 * std::sin(i * 0.7));
    return stroke;
}

// A short random walk, like a pen stroke of a few centimetres.
QPolygonF walk(std::mt19937 &random, const QPointF &start, int points)
{
    std::uniform_real_distribution<qreal> step(-6, 6);
    QPolygonF stroke(points);
    QPointF p = start;
    for (int i = 0; i < points; ++i) {
        p += QPointF(step(random) + 2, step(random));
        stroke[i] = p;
    }
    return stroke;
}

// A hand-drawn lasso: a wobbly loop of `points` points.
QPolygonF lasso(const QPointF &centre, qreal radius, int points)
{
    QPolygonF loop(points);
    for (int i = 0; i < points; ++i) {
        const qreal a = 2 * M_PI * i / points;
        const qreal r = radius * (1 + 0.08 * std::sin(5 * a));
        loop[i] = centre + QPointF(r * std::cos(a), r * std::sin(a));
    }
    return loop;
}

// Where the eraser band sits relative to the 5000-point stroke.
enum Placement { FarAway, InsideBoxMissing, HitAtTheEnd };

QPolygonF eraserBand(Placement placement)
{
    switch (placement) {
    case FarAway:
        return KelboPolygon::polygonFromLine({100, 900}, {110, 905}, 20);
    case InsideBoxMissing: // within the stroke's box, above its wave there
        return KelboPolygon::polygonFromLine({2000, 240}, {2010, 244}, 20);
    case HitAtTheEnd:
        return KelboPolygon::polygonFromLine({3995, 150}, {3999, 300}, 20);
    }
    return {};
}

void BM_PathIntersects_Exact(benchmark::State &state)
{
    const QPolygonF stroke = longStroke(5000);
    const QPolygonF band = eraserBand(Placement(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(KelboPolygon::pathIntersects(stroke, 4, band));
}
BENCHMARK(BM_PathIntersects_Exact)->Arg(FarAway)->Arg(InsideBoxMissing)->Arg(HitAtTheEnd);

// The piece form with the box of the target given, as a caller with its own predicate uses it.
void BM_PathIntersects_PiecesBounded(benchmark::State &state)
{
    const QPolygonF stroke = longStroke(5000);
    const QPolygonF band = eraserBand(Placement(state.range(0)));
    const QRectF box = band.boundingRect();
    for (auto _ : state) {
        benchmark::DoNotOptimize(KelboPolygon::pathIntersects(
            stroke, 4, [&](const QPolygonF &piece) { return piece.intersects(band); }, box));
    }
}
BENCHMARK(BM_PathIntersects_PiecesBounded)->Arg(FarAway)->Arg(InsideBoxMissing)->Arg(HitAtTheEnd);

// The same without a target box: every piece goes through QPolygonF::intersects. The cost a
// caller pays for not passing the box.
void BM_PathIntersects_PiecesUnbounded(benchmark::State &state)
{
    const QPolygonF stroke = longStroke(5000);
    const QPolygonF band = eraserBand(Placement(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(KelboPolygon::pathIntersects(
            stroke, 4, [&](const QPolygonF &piece) { return piece.intersects(band); }));
    }
}
BENCHMARK(BM_PathIntersects_PiecesUnbounded)->Arg(InsideBoxMissing)->Unit(benchmark::kMillisecond);

void BM_PathContains(benchmark::State &state)
{
    const QPolygonF stroke = longStroke(5000);
    for (auto _ : state)
        benchmark::DoNotOptimize(KelboPolygon::pathContains(stroke, 4, QPointF(2000, 100)));
}
BENCHMARK(BM_PathContains);

// One lasso of 200 points tested against 2000 strokes of 40 points scattered over a page,
// about a fifth of them inside or across the loop.
void BM_LassoAgainstStrokes(benchmark::State &state)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<qreal> coordinate(0, 2000);
    std::vector<QPolygonF> strokes;
    strokes.reserve(2000);
    for (int i = 0; i < 2000; ++i)
        strokes.push_back(walk(random, QPointF(coordinate(random), coordinate(random)), 40));
    const QPolygonF loop = lasso({1000, 1000}, 450, 200);
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const QPolygonF &stroke : strokes)
            hits += KelboPolygon::pathIntersects(stroke, 3, loop) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = hits;
}
BENCHMARK(BM_LassoAgainstStrokes)->Unit(benchmark::kMicrosecond);

void BM_PolygonFromOval24(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(KelboPolygon::polygonFromOval(QRectF(0, 0, 120, 80), 24));
}
BENCHMARK(BM_PolygonFromOval24);

void BM_PolygonFromLine(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(KelboPolygon::polygonFromLine({3, 4}, {120, 80}, 6));
}
BENCHMARK(BM_PolygonFromLine);

} // namespace

BENCHMARK_MAIN();
