// Strokes and fills through our tessellator and through Qt's stroker and triangulator, in one run,
// with the ratios the renderer is held to printed at the end.
//
//   bench_nano [--benchmark_filter=...]          (build with -DMIRVALE_BUILD_BENCH=ON, Release)

#include "NanoPainter.h"
#include "NanoSoftwareNode.h"
#include "NanoTessellator.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPen>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGGeometryNode>
#include <QtGui/private/qtriangulatingstroker_p.h>
#include <QtGui/private/qtriangulator_p.h>
#include <QtGui/private/qvectorpath_p.h>

#include <benchmark/benchmark.h>

#include "BenchRatioReporter.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>

namespace {

constexpr float kWidth = 4.0f;
// Dashes of 2 widths on, 1 off, as pen-width units (Qt) and as path units (ours).
const QList<qreal> kDashInWidths = {2, 1};
const float kDashInUnits[] = {8, 4};

// A handwriting-like polyline: points 2 units apart along a wave.
std::vector<QPointF> strokePoints(int n)
{
    std::vector<QPointF> pts;
    pts.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        pts.emplace_back(i * 2.0, 100.0 + 30.0 * std::sin(i * 0.05) + 5.0 * std::sin(i * 0.7));
    return pts;
}

QPainterPath toPath(const std::vector<QPointF> &pts, bool close = false)
{
    QPainterPath path(pts.front());
    for (size_t i = 1; i < pts.size(); ++i)
        path.lineTo(pts[i]);
    if (close)
        path.closeSubpath();
    return path;
}

// A convex polygon (circle) and a concave one (star) of n points.
std::vector<QPointF> fillPoints(int n, bool concave)
{
    std::vector<QPointF> pts;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * M_PI * i / n;
        const double r = concave && (i % 2) ? 120.0 : 200.0;
        pts.emplace_back(250.0 + r * std::cos(a), 250.0 + r * std::sin(a));
    }
    return pts;
}

// Counts what the tessellator hands out, like a renderer that only looks at the counts.
struct VertexCounter
{
    int64_t vertices = 0;
    static void fill(void *u, const NanoPaint *, float, const NanoPath *paths, int n)
    {
        for (int i = 0; i < n; ++i)
            static_cast<VertexCounter *>(u)->vertices += paths[i].nfill + paths[i].nstroke;
    }
    static void stroke(void *u, const NanoPaint *, float, float, const NanoPath *paths, int n)
    {
        for (int i = 0; i < n; ++i)
            static_cast<VertexCounter *>(u)->vertices += paths[i].nstroke;
    }
};

QPen roundPen(bool dashed)
{
    QPen pen(Qt::black, kWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    if (dashed)
        pen.setDashPattern(kDashInWidths);
    return pen;
}

void setCounters(benchmark::State &state, int points, int64_t vertices)
{
    state.counters["vertices"] = double(vertices);
    state.counters["per_point"] = benchmark::Counter(double(points),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// --- strokes -------------------------------------------------------------------------------

void BM_Stroke_Nano(benchmark::State &state, bool dashed)
{
    const int n = int(state.range(0));
    const auto pts = strokePoints(n);
    VertexCounter counter;
    NanoRenderCallbacks callbacks;
    callbacks.userPtr = &counter;
    callbacks.renderStroke = &VertexCounter::stroke;
    auto tess = NanoTessellator::create(callbacks);
    tess->beginFrame(1000, 1000, 1.0f);
    tess->setStrokeWidth(kWidth);
    tess->setLineCap(NanoTessellator::CapRound);
    tess->setLineJoin(NanoTessellator::JoinRound);
    if (dashed)
        tess->setDashPattern(kDashInUnits, 2);
    for (auto _ : state) {
        counter.vertices = 0;
        tess->beginPath();
        tess->moveTo(float(pts[0].x()), float(pts[0].y()));
        for (int i = 1; i < n; ++i)
            tess->lineTo(float(pts[size_t(i)].x()), float(pts[size_t(i)].y()));
        tess->stroke();
        benchmark::DoNotOptimize(counter.vertices);
    }
    setCounters(state, n, counter.vertices);
}

// What Qt Quick Shapes does for a stroke: the triangulating stroker, after the dash processor.
void BM_Stroke_QtTriangulatingStroker(benchmark::State &state, bool dashed)
{
    const int n = int(state.range(0));
    const QPainterPath path = toPath(strokePoints(n));
    const QPen pen = roundPen(dashed);
    const QRectF clip(-100, -100, 100000, 1000);
    int64_t vertices = 0;
    for (auto _ : state) {
        QTriangulatingStroker stroker;
        if (!dashed) {
            stroker.process(qtVectorPathForPath(path), pen, clip, QPainter::Antialiasing);
        } else {
            QDashedStrokeProcessor dasher;
            dasher.process(qtVectorPathForPath(path), pen, clip, QPainter::Antialiasing);
            const QVectorPath dashes(dasher.points(), dasher.elementCount(), dasher.elementTypes(), 0);
            stroker.process(dashes, pen, clip, QPainter::Antialiasing);
        }
        vertices = stroker.vertexCount() / 2;
        benchmark::DoNotOptimize(vertices);
    }
    setCounters(state, n, vertices);
}

// The general route: outline the stroke, then triangulate the outline.
void BM_Stroke_QtPathStrokerTriangulate(benchmark::State &state, bool dashed)
{
    const int n = int(state.range(0));
    const QPainterPath path = toPath(strokePoints(n));
    QPainterPathStroker stroker(roundPen(dashed));
    int64_t vertices = 0;
    for (auto _ : state) {
        const QTriangleSet set = qTriangulate(stroker.createStroke(path));
        vertices = set.vertices.size() / 2;
        benchmark::DoNotOptimize(vertices);
    }
    setCounters(state, n, vertices);
}

// --- fills ---------------------------------------------------------------------------------

// Ours as the painter records it: fans for convex paths, the triangulator for concave ones.
void BM_Fill_Nano(benchmark::State &state, bool concave)
{
    const int n = int(state.range(0));
    const auto pts = fillPoints(n, concave);
    const QPolygonF polygon(QList<QPointF>(pts.begin(), pts.end()));
    NanoPainter painter(nullptr, 1.0f);
    int64_t vertices = 0;
    for (auto _ : state) {
        painter.reset(nullptr, true);
        painter.beginPath();
        painter.addPolygon(polygon);
        painter.closeSubpath();
        painter.fill();
        benchmark::DoNotOptimize(painter.recordedDrawCount());
    }
    // Vertices of the last fill: fan (or triangles) plus fringe.
    for (int i = 0; i < painter.tessellator()->cache().paths.count(); ++i) {
        const NanoPath &p = painter.tessellator()->cache().paths[i];
        vertices += (concave ? 0 : p.nfill) + p.nstroke;
    }
    if (concave)
        vertices += qTriangulate(QPainterPath(toPath(fillPoints(n, true), true))).vertices.size() / 2;
    setCounters(state, n, vertices);
}

void BM_Fill_QtTriangulate(benchmark::State &state, bool concave)
{
    const int n = int(state.range(0));
    const QPainterPath path = toPath(fillPoints(n, concave), true);
    int64_t vertices = 0;
    for (auto _ : state) {
        const QTriangleSet set = qTriangulate(path);
        vertices = set.vertices.size() / 2;
        benchmark::DoNotOptimize(vertices);
    }
    setCounters(state, n, vertices);
}

// --- node reuse ----------------------------------------------------------------------------

// A canvas-like frame: 500 short stroked lines painted in direct mode under one root. After the
// first frame every node, geometry and material must be reused.
void BM_Frame_500Lines(benchmark::State &state)
{
    QQuickWindow window;
    window.resize(200, 200);
    QQuickItem item(window.contentItem());
    item.setSize(QSizeF(200, 200));
    window.show();
    window.grabWindow();  // initialises the scene graph
    QSGNode *root = nullptr;
    auto frame = [&] {
        NanoPainter painter(&item, root, 1.0f);
        for (int i = 0; i < 500; ++i) {
            painter.beginPath(QStringLiteral("line"));
            painter.moveTo(QPointF(0, i * 0.4));
            painter.lineTo(QPointF(200, i * 0.4));
            painter.setStrokeWidth(1.5);
            painter.stroke();
        }
        root = painter.paintNode();
    };
    frame();
    std::set<void *> known;
    auto collect = [&] {
        int64_t fresh = 0;
        for (QSGNode *c = root ? root->firstChild() : nullptr; c; c = c->nextSibling()) {
            auto *g = static_cast<QSGGeometryNode *>(c);
            for (void *p : {static_cast<void *>(g), static_cast<void *>(g->geometry()),
                            static_cast<void *>(g->material())}) {
                fresh += known.insert(p).second ? 1 : 0;
            }
        }
        return fresh;
    };
    collect();
    int64_t freshObjects = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        frame();
        freshObjects += collect();
        ++frames;
    }
    state.counters["new_objects_per_frame"] = frames ? double(freshObjects) / double(frames) : 0.0;
    state.counters["nodes"] = root ? root->childCount() : 0;
    delete root;
}

// --- the software scene graph ----------------------------------------------------------------

// Pen strokes as the canvas paints them (smoothed, round caps and joins), each under a root of its
// own as every stroke item has, spread over a full-HD page: what the software scene graph paints
// when a page of strokes is shown or grabbed.
struct SoftwareStrokes
{
    static constexpr int kPoints = 200;
    QQuickWindow window;
    QQuickItem item{window.contentItem()};
    std::vector<QSGNode *> roots;

    explicit SoftwareStrokes(int count)
    {
        window.resize(200, 200);
        item.setSize(QSizeF(1920, 1080));
        item.setAntialiasing(true);  // as every stroke item is
        window.show();
        window.grabWindow();  // initialises the scene graph
        for (int i = 0; i < count; ++i) {
            NanoPainter painter(&item, nullptr, 1.0f);
            painter.setCapStyle(Qt::RoundCap);
            painter.setJoinStyle(Qt::RoundJoin);
            painter.setStrokeWidth(i % 3 == 0 ? 2.0 : 4.0);
            painter.setStrokeStyle(NanoBrush(i % 4 == 0 ? QColor(255, 255, 0, 128) : QColor(20, 40, 200)));
            painter.beginPath(QStringLiteral("shape"));
            addStroke(painter, i);
            painter.stroke();
            roots.push_back(painter.paintNode());
        }
    }
    ~SoftwareStrokes()
    {
        for (QSGNode *root : roots)
            delete root;
    }

    // Alternately a smooth wave and handwriting with sharp turns, smoothed through midpoints.
    static void addStroke(NanoPainter &painter, int i)
    {
        const QPointF origin((i * 37) % 1500 + 10, (i * 53) % 950 + 60);
        std::vector<QPointF> pts;
        for (int p = 0; p < kPoints; ++p) {
            pts.push_back(origin + (i % 2 == 0 ? QPointF(p * 1.5, 15 * std::sin((p + i) / 6.0))
                                                : QPointF(p * 2.0, 30.0 * std::sin(p * 0.05)
                                                                      + 5.0 * std::sin(p * 0.7))));
        }
        painter.moveTo(pts[0]);
        for (size_t p = 1; p + 1 < pts.size(); ++p)
            painter.quadTo(pts[p], (pts[p] + pts[p + 1]) / 2);
        painter.lineTo(pts.back());
    }
};

// Building each stroke's painted area again, as after its geometry changed.
void BM_SoftwareStrokes_Rebuild(benchmark::State &state)
{
    SoftwareStrokes strokes(int(state.range(0)));
    for (auto _ : state) {
        for (QSGNode *root : strokes.roots)
            NanoSoftwareNode::refresh(root);
    }
    state.counters["strokes_per_s"] = benchmark::Counter(double(state.range(0)),
        benchmark::Counter::kIsIterationInvariantRate);
}

// Painting every stroke into a full-HD picture, as one frame of the software scene graph does.
void BM_SoftwareStrokes_Paint(benchmark::State &state)
{
    SoftwareStrokes strokes(int(state.range(0)));
    QImage picture(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    for (auto _ : state) {
        QPainter painter(&picture);
        for (QSGNode *root : strokes.roots) {
            if (const NanoSoftwareNode *node = NanoSoftwareNode::find(root))
                node->paint(&painter, 1.0);
        }
    }
    state.counters["strokes_per_s"] = benchmark::Counter(double(state.range(0)),
        benchmark::Counter::kIsIterationInvariantRate);
}

// --- the run -------------------------------------------------------------------------------

// Keeps every result so that the ratios can be printed after the table.
void printRatios(const std::map<std::string, double> &t)
{
    auto get = [&](const std::string &name) {
        const auto it = t.find(name);
        return it == t.end() ? 0.0 : it->second;
    };
    std::printf("\nGoals (ratios in this run):\n");
    for (const char *dash : {"solid", "dashed"}) {
        for (int n : {1000, 10000}) {
            const std::string suffix = std::string(dash) + "/" + std::to_string(n);
            const double ours = get("Stroke_Nano_" + suffix);
            const double tri = get("Stroke_QtTriangulatingStroker_" + suffix);
            const double general = get("Stroke_QtPathStrokerTriangulate_" + suffix);
            if (ours <= 0)
                continue;
            std::printf("  %-14s ours %8.1f us | triangulating stroker / ours %6.2fx%s"
                        " | stroker+qTriangulate / ours %8.1fx%s\n",
                        suffix.c_str(), ours / 1000.0, tri / ours,
                        std::strcmp(dash, "solid") == 0 ? (tri / ours >= 1.0 ? " (goal >= 1: met)" : " (goal >= 1: MISSED)") : "",
                        general / ours,
                        std::strcmp(dash, "solid") == 0 ? (general / ours >= 100.0 ? " (goal >= 100: met)" : " (goal >= 100: MISSED)") : "");
        }
        const double t1k = get(std::string("Stroke_Nano_") + dash + "/1000");
        const double t10k = get(std::string("Stroke_Nano_") + dash + "/10000");
        if (t1k > 0 && t10k > 0) {
            std::printf("  %-14s 10,000 vs 1,000 points: %.2fx%s\n", dash, t10k / t1k,
                        t10k / t1k <= 12.0 ? " (goal <= 12x: met)" : " (goal <= 12x: MISSED)");
        }
    }
    const double rebuild = get("SoftwareStrokes_Rebuild/100");
    const double paint = get("SoftwareStrokes_Paint/100");
    if (rebuild > 0 && paint > 0) {
        std::printf("  software scene graph, 100 pen strokes of 200 points: area built %.0f strokes/s,"
                    " painted %.0f strokes/s, both %.0f strokes/s\n",
                    100 / (rebuild / 1e9), 100 / (paint / 1e9), 100 / ((rebuild + paint) / 1e9));
    }
}

} // namespace

BENCHMARK_CAPTURE(BM_Stroke_Nano, solid, false)->Name("Stroke_Nano_solid")->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK_CAPTURE(BM_Stroke_Nano, dashed, true)->Name("Stroke_Nano_dashed")->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK_CAPTURE(BM_Stroke_QtTriangulatingStroker, solid, false)->Name("Stroke_QtTriangulatingStroker_solid")->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK_CAPTURE(BM_Stroke_QtTriangulatingStroker, dashed, true)->Name("Stroke_QtTriangulatingStroker_dashed")->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK_CAPTURE(BM_Stroke_QtPathStrokerTriangulate, solid, false)->Name("Stroke_QtPathStrokerTriangulate_solid")->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Stroke_QtPathStrokerTriangulate, dashed, true)->Name("Stroke_QtPathStrokerTriangulate_dashed")->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Fill_Nano, convex, false)->Name("Fill_Nano_convex")->Arg(1000);
BENCHMARK_CAPTURE(BM_Fill_Nano, concave, true)->Name("Fill_Nano_concave")->Arg(1000);
BENCHMARK_CAPTURE(BM_Fill_QtTriangulate, convex, false)->Name("Fill_QtTriangulate_convex")->Arg(1000);
BENCHMARK_CAPTURE(BM_Fill_QtTriangulate, concave, true)->Name("Fill_QtTriangulate_concave")->Arg(1000);
BENCHMARK(BM_SoftwareStrokes_Rebuild)->Name("SoftwareStrokes_Rebuild")->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoftwareStrokes_Paint)->Name("SoftwareStrokes_Paint")->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame_500Lines)->Name("Frame_500Lines_direct")->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    // The frame benchmark needs a window; off screen with the software scene graph is enough
    // to build nodes.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    printRatios(BenchRatioReporter::runWithMedians(argc, argv));
    return 0;
}
