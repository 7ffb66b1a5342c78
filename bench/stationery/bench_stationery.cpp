// The pen on a real canvas, move by move, as the canvas's own pen handler asks the active tool:
// raw, guided by the ruler (every point projected onto its edge) and guided by the program's
// compass (MVLCompass: every point first turns the compass about its needle, then becomes an arc
// about it). Guided ink must keep up with the hand: the goal is a guided move within 3x of a raw
// one. Also one paint of a 1,920-wide ruler.
//
//   bench_stationery [--benchmark_filter=...]   (build with -DMIRVALE_BUILD_BENCH=ON, Release)

#include "MvCanvasView.h"
#include "MvCompassView.h"
#include "MvCreatePathHandler.h"
#include "MvContext.h"
#include "MvModule.h"
#include "MvRulerView.h"
#include "MvSceneModel.h"
#include "XEnvironment.h"

#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include <benchmark/benchmark.h>

#include "BenchCanvasApp.h"
#include "BenchRatioReporter.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

// Moves of one stroke before the pen lifts and a new stroke starts.
constexpr int StrokeMoves = 400;
constexpr int Moves = 4000;
constexpr double GuidedGoal = 3.0;

const char *const StrokeView = R"QML(
            MVLPathShape {
                property QtObject model
                function onApplyToModel(m) {}
                function onApplyFromModel(m) {}
            })QML";

// The program's compass, opened as the tools' host opens it and moved so that its needle
// stands at the middle of the screen.
const char *const CompassQml = R"QML(
        import QtQuick
        import Mirvale.Stationeries
        MVLCompass {
            function openAt(needle) {
                readyToOpen()
                x = needle.x - needlePoint.x
                y = needle.y - needlePoint.y
            }
        })QML";

const QPointF Needle(960, 540);

QQmlEngine *engine = nullptr;
MvModule *registry = nullptr;

enum Guide { Raw, Ruler, Compass };

// A wavering hand: around the needle for the compass, along the ruler's top edge otherwise.
QPointF handAt(Guide guide, int i)
{
    const double wobble = 6 * std::sin(i * 0.37);
    if (guide == Compass) {
        const double a = i * 0.02;
        return Needle + (200 + wobble) * QPointF(std::cos(a), std::sin(a));
    }
    return QPointF(200 + (i % StrokeMoves) * 3.5, 420 + wobble);
}

// A 1920 x 1080 canvas showing one empty page at scale 1, with the ruler and the compass above
// it and the canvas's own pen.
struct GuidedPen
{
    explicit GuidedPen(Guide guide)
        : guide(guide)
    {
        scene = BenchCanvasApp::makeScene(registry);
        scene->insertPage(0);
        window.resize(1920, 1080);
        canvas = BenchCanvasApp::makeCanvas(engine, window);
        canvas->setModule(registry);
        canvas->setSceneModel(scene.get());
        canvas->setLineWidth(4);
        canvas->setMode(MvCanvasView::ModePolyline);
        pen = std::dynamic_pointer_cast<MvCreatePathHandler>(canvas->currentHandler());

        ruler.setParentItem(window.contentItem());
        ruler.setPosition({100, 400});
        ruler.setSize({1660, 161});
        ruler.setVisible(guide == Ruler);
        QQmlComponent component(engine);
        component.setData(CompassQml, QUrl(QStringLiteral("qrc:/BenchCompass.qml")));
        compassItem.reset(qobject_cast<QQuickItem *>(component.create()));
        if (!compassItem) {
            std::fprintf(stderr, "compass: %s\n", qPrintable(component.errorString()));
            return;
        }
        compassItem->setParentItem(window.contentItem());
        compassItem->setProperty("canvas", QVariant::fromValue<QQuickItem *>(canvas.get()));
        if (guide == Compass)
            QMetaObject::invokeMethod(compassItem.get(), "openAt", Q_ARG(QVariant, Needle));
        compass = qvariant_cast<MvCompassView *>(compassItem->property("compassView"));
        canvas->setTools({compass, &ruler});
    }

    ~GuidedPen()
    {
        if (pen)
            pen->finish(false);
        pen.reset();
        canvas.reset();
        compassItem.reset();
        BenchCanvasApp::flushDeletes();
    }

    void startStroke(int i)
    {
        // What the compass's draw button (beside the pencil) does on its press, which then
        // reaches the pen.
        if (compass && guide == Compass) {
            compass->setLastPenPosition(compass->mapToItem(canvas.get(), compass->pencilPoint()));
            compass->setIsDrawing(true);
        }
        MvTouchContext context;
        context.deviceType = 2;
        context.points.insert(1, handAt(guide, i));
        pen->touchBegin(1, handAt(guide, i), 1, context);
    }

    void endStroke(int i)
    {
        pen->touchEnd(1, handAt(guide, i), 1, 0);
        pen->finish(false);
        canvas->discardStagedViews();
        BenchCanvasApp::flushDeletes();
    }

    // The pencil lies on the ray from the needle towards the pen's last point.
    bool pencilFollows(const QPointF &pos) const
    {
        const QPointF needle = compass->mapToItem(canvas.get(), compass->needlePoint());
        const QPointF pencil = compass->mapToItem(canvas.get(), compass->pencilPoint());
        const double turn = std::atan2(pos.y() - needle.y(), pos.x() - needle.x())
            - std::atan2(pencil.y() - needle.y(), pencil.x() - needle.x());
        return std::abs(std::remainder(turn, 2 * M_PI)) < 1e-3;
    }

    Guide guide;
    QQuickWindow window;
    std::unique_ptr<MvSceneModel> scene;
    std::unique_ptr<MvCanvasView> canvas;
    std::shared_ptr<MvCreatePathHandler> pen;
    MvRulerView ruler;
    std::unique_ptr<QQuickItem> compassItem;
    MvCompassView *compass = nullptr;
};

// One pen move; every StrokeMoves moves the pen lifts (not timed) and a new stroke starts.
template<Guide guide>
void BM_PenMove(benchmark::State &state)
{
    GuidedPen rig(guide);
    if (!rig.pen || !rig.compass) {
        state.SkipWithError("no pen or no compass");
        return;
    }
    int i = 0;
    rig.startStroke(i);
    if (guide == Compass && !rig.compass->isActive()) {
        state.SkipWithError("the compass does not draw");
        return;
    }
    for (auto _ : state) {
        ++i;
        if (i % StrokeMoves == 0) {
            state.PauseTiming();
            rig.endStroke(i - 1);
            rig.startStroke(i);
            state.ResumeTiming();
            continue;
        }
        rig.pen->touchUpdate(1, handAt(guide, i), 1, 0);
    }
    if (guide == Compass && !rig.pencilFollows(handAt(guide, i)))
        state.SkipWithError("the compass did not turn towards the pen");
}

// One paint of a ruler as wide as the screen, scale and numbers included.
void BM_RulerPaint(benchmark::State &state)
{
    QQuickWindow window;
    MvRulerView ruler(window.contentItem());
    ruler.setSize({1920, 161});
    QImage image(1920, 161, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        ruler.paint(&painter);
    }
}

void printRatios(const std::map<std::string, double> &t)
{
    auto get = [&](const std::string &name) {
        const auto it = t.find(name);
        return it == t.end() ? 0.0 : it->second;
    };
    std::printf("\nGoals (ratios in this run):\n");
    const double raw = get("PenMove/raw/iterations:4000");
    for (const char *name : {"ruler", "compass"}) {
        const double guided = get(std::string("PenMove/") + name + "/iterations:4000");
        if (raw > 0 && guided > 0) {
            const double ratio = guided / raw;
            std::printf("  pen move guided by the %s vs raw: %.2fx%s\n", name, ratio,
                        ratio <= GuidedGoal ? " (goal <= 3x: met)" : " (goal <= 3x: MISSED)");
        }
    }
    const double paint = get("RulerPaint/1920");
    if (paint > 0)
        std::printf("  one paint of a 1,920-wide ruler: %.3f ms\n", paint / 1e6);
}

} // namespace

BENCHMARK_TEMPLATE(BM_PenMove, Raw)->Name("PenMove/raw")->Iterations(Moves)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_PenMove, Ruler)->Name("PenMove/ruler")->Iterations(Moves)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_PenMove, Compass)->Name("PenMove/compass")->Iterations(Moves)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RulerPaint)->Name("RulerPaint/1920")->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    BenchCanvasApp app(argc, argv, BenchCanvasApp::SoftwareRendering | BenchCanvasApp::PrivateHome);
    XEnvironment::initialize(QStringLiteral("Mirvale"));
    MvContext::installFactory();
    std::unique_ptr<MvModule> module =
        app.makeRegistry(BenchCanvasApp::registryQml("TypePolyline", "MVLPolylineModel", StrokeView));
    if (!module)
        return 1;
    engine = app.engine();
    registry = module.get();
    printRatios(BenchRatioReporter::runWithMedians(argc, argv));
    return 0;
}
