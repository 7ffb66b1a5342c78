// A generated drawing of 1,000 paths (curves, polygons, ellipses, rounded rectangles, filled and
// stroked) painted by Qt's SVG renderer through the Nano paint engine into scene-graph nodes, as
// the vector image view paints it, against the same renderer rasterising into an image of the
// same size, and of three times the size (what a raster picture would cost at zoom 3).
//
//   bench_vectorimage [--benchmark_filter=...]     (build with -DMIRVALE_BUILD_BENCH=ON)

#include "NanoPaintDevice.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QSGNode>
#include <QSvgRenderer>

#include <benchmark/benchmark.h>

#include "BenchRatioReporter.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kPaths = 1000;

QString colour(QRandomGenerator &random)
{
    return QStringLiteral("#%1").arg(random.bounded(0x1000000), 6, 16, QLatin1Char('0'));
}

QByteArray generatedSvg()
{
    QRandomGenerator random(31);
    auto at = [&](int limit) { return random.bounded(limit); };
    QString body;
    for (int i = 0; i < kPaths; ++i) {
        const int x = at(kWidth - 60) + 30;
        const int y = at(kHeight - 60) + 30;
        switch (i % 10) {
        case 0: case 1: case 2: case 3:  // pen-like curves
            body += QStringLiteral(R"(<path d="M%1 %2 C%3 %4 %5 %6 %7 %8 S%9 %10 %11 %12" fill="none" stroke="%13" stroke-width="%14" stroke-linecap="round"/>)")
                        .arg(x).arg(y).arg(x + at(60) - 30).arg(y - at(60)).arg(x + at(80)).arg(y + at(60))
                        .arg(x + at(60)).arg(y + at(20)).arg(x + at(90)).arg(y - at(40))
                        .arg(x + at(120) - 20).arg(y + at(30)).arg(colour(random)).arg(1 + at(6));
            break;
        case 4: case 5: case 6: {  // concave polygons
            QString points;
            for (int k = 0; k < 7; ++k) {
                const double r = (k % 2 ? 12 : 28) + at(10);
                const double a = k * 2 * 3.14159265 / 7;
                points += QStringLiteral("%1,%2 ").arg(x + r * std::cos(a)).arg(y + r * std::sin(a));
            }
            body += QStringLiteral(R"(<polygon points="%1" fill="%2" stroke="%3" stroke-width="2"/>)")
                        .arg(points, colour(random), colour(random));
            break;
        }
        case 7: case 8:  // ellipses
            body += QStringLiteral(R"(<ellipse cx="%1" cy="%2" rx="%3" ry="%4" fill="%5" stroke="%6" stroke-width="3"/>)")
                        .arg(x).arg(y).arg(5 + at(30)).arg(5 + at(20)).arg(colour(random), colour(random));
            break;
        default:  // rounded rectangles
            body += QStringLiteral(R"(<rect x="%1" y="%2" width="%3" height="%4" rx="6" fill="%5" fill-opacity="0.7"/>)")
                        .arg(x - 20).arg(y - 15).arg(10 + at(40)).arg(10 + at(30)).arg(colour(random));
        }
    }
    return QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" width="%1" height="%2" viewBox="0 0 %1 %2">%3</svg>)")
        .arg(kWidth).arg(kHeight).arg(body).toUtf8();
}

const QByteArray &drawing()
{
    static const QByteArray svg = generatedSvg();
    return svg;
}

// The engine to nodes, as the view's repaint does it: the nodes of the previous frame are
// reused.
void BM_Engine_ToNodes(benchmark::State &state)
{
    QQuickWindow window;
    window.resize(kWidth, kHeight);
    QQuickItem item(window.contentItem());
    item.setSize(QSizeF(kWidth, kHeight));
    item.setAntialiasing(true);
    window.show();
    window.grabWindow();  // the scene graph exists from here on
    QSvgRenderer renderer(drawing());
    QSGNode *root = nullptr;
    for (auto _ : state) {
        NanoPaintDevice device(&item, root);
        QPainter painter(&device);
        renderer.render(&painter, QRectF(0, 0, kWidth, kHeight));
        painter.end();
        root = device.engine().painter().paintNode();
        benchmark::DoNotOptimize(root);
    }
    state.counters["nodes"] = root ? root->childCount() : 0;
    delete root;
}

void BM_Raster(benchmark::State &state)
{
    const int scale = int(state.range(0));
    QSvgRenderer renderer(drawing());
    QImage image(kWidth * scale, kHeight * scale, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter, QRectF(0, 0, kWidth * scale, kHeight * scale));
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void printRatios(const std::map<std::string, double> &t)
{
    auto get = [&](const std::string &name) {
        const auto it = t.find(name);
        return it == t.end() ? 0.0 : it->second;
    };
    const double engine = get("Engine_ToNodes");
    const double same = get("Raster/1");
    const double triple = get("Raster/3");
    if (engine <= 0 || same <= 0 || triple <= 0)
        return;
    std::printf("\nGoals (ratios in this run, %d paths):\n", kPaths);
    std::printf("  engine to nodes / raster same size: %.2fx%s\n", engine / same,
                engine / same <= 2.0 ? " (goal <= 2x: met)" : " (goal <= 2x: MISSED)");
    std::printf("  engine to nodes / raster 3x size:   %.2fx%s\n", engine / triple,
                engine / triple < 1.0 ? " (goal < 1x: met)" : " (goal < 1x: MISSED)");
}

} // namespace

BENCHMARK(BM_Engine_ToNodes)->Name("Engine_ToNodes")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Raster)->Name("Raster")->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Nodes need a window and a scene graph; off screen with the software backend builds them.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    printRatios(BenchRatioReporter::runWithMedians(argc, argv));
    return 0;
}
