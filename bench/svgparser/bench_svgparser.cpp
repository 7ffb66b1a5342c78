// Reading the "points" of a polyline of one million points, as a long freehand stroke or an
// imported drawing carries them. Reports points per second ("items_per_second").

#include <benchmark/benchmark.h>

#include <QRandomGenerator>
#include <QString>

#include "MvSvgParser.h"

namespace {

constexpr int PointCount = 1'000'000;

// Coordinates as the writers produce them: page positions with a few decimals, one blank
// between the pairs.
QString polylinePoints()
{
    QRandomGenerator random(7);
    QString text;
    text.reserve(PointCount * 16);
    for (int i = 0; i < PointCount; ++i) {
        if (i > 0)
            text += u' ';
        text += QString::number(random.bounded(1920.0), 'g', 6);
        text += u',';
        text += QString::number(random.bounded(1080.0), 'g', 6);
    }
    return text;
}

void parsePoints(benchmark::State &state)
{
    const QString text = polylinePoints();
    for (auto _ : state) {
        const QPolygonF points = MvSvgParser::parsePoints(text);
        benchmark::DoNotOptimize(points.constData());
        if (points.size() != PointCount)
            state.SkipWithError("wrong point count");
    }
    state.SetItemsProcessed(state.iterations() * PointCount);
}

}  // namespace

BENCHMARK(parsePoints)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
