// Costs of the vector image rewrite, which runs on every size or colour change of a drawing
// while the view repaints, and of the cache hit that every other repaint costs.
//
// Goals: the rewrite is linear in the input (500 KB within 12x of 50 KB; compare the two
// Rewrite rows, or their bytes_per_second), and a cache hit costs under 1/1000 of a rewrite
// of the same drawing (compare CacheHit with Rewrite/512000).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "MvSvgRecolor.h"
#include "MvVectorImageModel.h"

namespace {

// A drawing like the insert menu's figures, grown to about `bytes`: groups of outlined and
// filled paths with dashed edges, so every rule of the rewrite has work.
QByteArray drawing(qsizetype bytes)
{
    QByteArray svg = "<?xml version='1.0' encoding='UTF-8'?>\n"
                     "<svg xmlns='http://www.w3.org/2000/svg' width='320px' height='320px' "
                     "viewBox='0 0 320 320'>\n";
    int i = 0;
    while (svg.size() < bytes) {
        svg += "<g fill='#ffcc00' stroke='#000000' stroke-width='3'>\n";
        for (int k = 0; k < 4; ++k, ++i) {
            svg += "  <path d='M" + QByteArray::number(i % 300) + " 10 L100 " + QByteArray::number(k * 20)
                 + " C 20 30 40 50 60 70 Z'/>\n";
            svg += "  <path d='M10 50 L100 50' stroke-dasharray='10,8' fill='none'/>\n";
        }
        svg += "  <rect x='20' y='20' width='50' height='50' stroke='#000000' fill='#ffcc00'/>\n</g>\n";
    }
    svg += "</svg>\n";
    return svg;
}

const MvSvgRecolor::Style Style{QColor(Qt::red), QColor(0, 217, 255), 6.0, 3.0};

void Rewrite(benchmark::State &state)
{
    const QByteArray svg = drawing(state.range(0));
    for (auto _ : state) {
        MvSvgRecolor::Result result = MvSvgRecolor::rewrite(svg, QSizeF(320, 320), Style);
        benchmark::DoNotOptimize(result.bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * svg.size());
}
BENCHMARK(Rewrite)->Arg(50 * 1024)->Arg(500 * 1024)->Unit(benchmark::kMicrosecond);

// A repaint at an unchanged size with unchanged colours, on the large drawing.
void CacheHit(benchmark::State &state)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("figure.svg")));
    if (!file.open(QIODevice::WriteOnly)) {
        state.SkipWithError("cannot write the drawing");
        return;
    }
    file.write(drawing(500 * 1024));
    file.close();
    MvVectorImageModel model;
    model.setUrl(QUrl::fromLocalFile(file.fileName()));
    model.svgData(QSizeF(320, 320));
    for (auto _ : state) {
        QByteArray bytes = model.svgData(QSizeF(320, 320));
        benchmark::DoNotOptimize(bytes.constData());
    }
}
BENCHMARK(CacheHit)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
