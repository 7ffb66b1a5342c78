// The rectangle detection runs inside a scene-graph update, with the GUI thread waiting: its cost
// should grow with the number of edge pixels and no faster. Edge maps of 1920 x 1080 with 2 % and
// 10 % of their pixels set, scattered at random (a fixed seed), are searched as a whole.

#include "BenchRatioReporter.h"
#include "keystone/MvRectDetection.h"

#include <QGuiApplication>
#include <QImage>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

QImage edgeMap(int percent)
{
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QRandomGenerator random(31);
    const qsizetype wanted = qsizetype(image.width()) * image.height() * percent / 100;
    qsizetype set = 0;
    while (set < wanted) {
        const int x = random.bounded(image.width());
        const int y = random.bounded(image.height());
        QRgb *pixel = reinterpret_cast<QRgb *>(image.scanLine(y)) + x;
        if (*pixel != 0)
            continue;
        *pixel = qRgba(255, 0, 0, 255);
        ++set;
    }
    return image;
}

void BM_Detect(benchmark::State &state)
{
    const QImage edges = edgeMap(int(state.range(0)));
    for (auto _ : state) {
        const MvRectDetection detection = MvRectDetection::detect(edges, edges.size());
        benchmark::DoNotOptimize(detection.corners.data());
    }
}

void printRatios(const std::map<std::string, double> &t)
{
    auto get = [&](const std::string &name) {
        const auto it = t.find(name);
        return it == t.end() ? 0.0 : it->second;
    };
    std::printf("\nGoals (ratios in this run):\n");
    const double few = get("KeystoneDetect/2/iterations:3");
    const double many = get("KeystoneDetect/10/iterations:3");
    if (few > 0 && many > 0) {
        std::printf("  detection at 10 %% vs 2 %% edge pixels (5x the pixels): %.2fx%s\n", many / few,
                    many / few <= 6.0 ? " (goal <= 6x: met)" : " (goal <= 6x: MISSED)");
        std::printf("  detection at 2 %%: %.1f ms, at 10 %%: %.1f ms\n", few / 1e6, many / 1e6);
    }
}

} // namespace

BENCHMARK(BM_Detect)->Name("KeystoneDetect")->Arg(2)->Arg(10)->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    printRatios(BenchRatioReporter::runWithMedians(argc, argv));
    return 0;
}
