// Hit tests of the shape models as erasers and pointer lookups run them over a whole page: an
// eraser band against 2,000 strokes of 200 points, and a point against 5,000 shapes. Each is
// measured once where the bounding box rules every item out and once where every item needs
// its full test; the run ends with the ratio of the two, which must be at least 20.
#include <benchmark/benchmark.h>

#include <QMap>
#include <QPolygonF>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "KelboPolygon.h"
#include "MvLineModel.h"
#include "MvOvalModel.h"
#include "MvPolygonModel.h"
#include "MvPolylineModel.h"
#include "MvRectModel.h"

namespace {

constexpr int StrokeCount = 2000;
constexpr int StrokePoints = 200;
constexpr int ShapeCount = 5000;
constexpr double RequiredRatio = 20;

// A wavy pen stroke 400 units long; at x 200 (item-local) it runs near the top of its box.
QPolygonF wave(int points)
{
    QPolygonF stroke(points);
    for (int i = 0; i < points; ++i)
        stroke[i] = QPointF(i * 2.0, 50 + 40 * std::sin(i * 0.05));
    return stroke;
}

std::vector<std::unique_ptr<MvPolylineModel>> &strokes()
{
    static std::vector<std::unique_ptr<MvPolylineModel>> models = [] {
        std::vector<std::unique_ptr<MvPolylineModel>> made;
        const QPolygonF points = wave(StrokePoints);
        for (int i = 0; i < StrokeCount; ++i) {
            auto model = std::make_unique<MvPolylineModel>();
            model->setLineWidth(4, false);
            model->fitToPoints(points, QPointF((i % 40) * 450.0, (i / 40) * 120.0));
            made.push_back(std::move(model));
        }
        return made;
    }();
    return models;
}

// An eraser band in item-local coordinates: far outside every box, or inside each box below
// the stroke, where only the full outline test can tell it misses.
QPolygonF eraserBand(bool insideBox)
{
    return insideBox ? KelboPolygon::polygonFromLine({195, 75}, {205, 85}, 10)
                     : KelboPolygon::polygonFromLine({-900, -900}, {-890, -880}, 10);
}

void eraseOverPage(benchmark::State &state, bool insideBox)
{
    const QPolygonF band = eraserBand(insideBox);
    for (auto _ : state) {
        int hits = 0;
        for (const auto &stroke : strokes())
            hits += stroke->intersectsPolygon(band) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
        if (hits != 0)
            state.SkipWithError("the eraser band must miss every stroke");
    }
    state.SetItemsProcessed(state.iterations() * StrokeCount);
}

void BM_EraserMissByBox(benchmark::State &state) { eraseOverPage(state, false); }
void BM_EraserMissByOutline(benchmark::State &state) { eraseOverPage(state, true); }

// Strokes, polygons, ovals, rectangles and lines, each 200 x 100 units.
std::vector<std::unique_ptr<MvItemModel>> &shapes()
{
    static std::vector<std::unique_ptr<MvItemModel>> models = [] {
        std::vector<std::unique_ptr<MvItemModel>> made;
        const QPolygonF strokePoints = wave(100);
        const QPolygonF star{{100, 0}, {130, 70}, {200, 70}, {140, 100}, {60, 100}, {0, 70}, {70, 70}};
        for (int i = 0; i < ShapeCount; ++i) {
            std::unique_ptr<MvItemModel> model;
            switch (i % 5) {
            case 0: {
                auto stroke = std::make_unique<MvPolylineModel>();
                stroke->fitToPoints(strokePoints, QPointF(0, 0));
                model = std::move(stroke);
                break;
            }
            case 1: {
                auto polygon = std::make_unique<MvPolygonModel>();
                polygon->fitToPoints(star, QPointF(0, 0));
                model = std::move(polygon);
                break;
            }
            case 2:
                model = std::make_unique<MvOvalModel>();
                break;
            case 3:
                model = std::make_unique<MvRectModel>();
                break;
            default: {
                auto line = std::make_unique<MvLineModel>();
                line->setStartPoint(QPointF(0, 50));
                line->setEndPoint(QPointF(200, 50));
                model = std::move(line);
                break;
            }
            }
            if (!qobject_cast<MvLineModel *>(model.get()))
                model->setSize(QSizeF(200, 100), false);
            made.push_back(std::move(model));
        }
        return made;
    }();
    return models;
}

void pointOverShapes(benchmark::State &state, const QPointF &point)
{
    for (auto _ : state) {
        int hits = 0;
        for (const auto &shape : shapes())
            hits += shape->intersectsPoint(point) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * ShapeCount);
}

// Outside every box.
void BM_ContainsMissByBox(benchmark::State &state) { pointOverShapes(state, QPointF(-500, -500)); }
// Inside every box and next to every line: each shape runs its whole test (strokes and lines
// their outline, ovals their equation; for rectangles and polygons that is the box).
void BM_ContainsInsideBox(benchmark::State &state) { pointOverShapes(state, QPointF(100, 0.5)); }

BENCHMARK(BM_EraserMissByBox);
BENCHMARK(BM_EraserMissByOutline);
BENCHMARK(BM_ContainsMissByBox);
BENCHMARK(BM_ContainsInsideBox);

// Keeps the time per iteration of every run so the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.iterations > 0)
                times[QString::fromStdString(run.benchmark_name())] =
                    run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    QMap<QString, double> times;
};

bool printRatio(const RatioReporter &reporter, const char *what, const char *full, const char *miss)
{
    const double fullTime = reporter.times.value(QString::fromLatin1(full));
    const double missTime = reporter.times.value(QString::fromLatin1(miss));
    if (fullTime <= 0 || missTime <= 0)
        return true; // filtered out of this run
    const double ratio = fullTime / missTime;
    const bool ok = ratio >= RequiredRatio;
    std::printf("%s: a miss by box is %.1fx cheaper than the full test (goal %.0fx): %s\n", what,
                ratio, RequiredRatio, ok ? "met" : "NOT MET");
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    bool ok = printRatio(reporter, "eraser over 2,000 strokes", "BM_EraserMissByOutline",
                         "BM_EraserMissByBox");
    ok = printRatio(reporter, "point over 5,000 shapes", "BM_ContainsInsideBox",
                    "BM_ContainsMissByBox") && ok;
    return ok ? 0 : 2;
}
