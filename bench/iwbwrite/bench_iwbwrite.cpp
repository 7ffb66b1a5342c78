// Saving a synthetic scene of 50 pages x 200 polylines x 200 points (the strokes that the reading
// benchmark bench_iwbread reads) as an IWB document, the way
// the editor saves: start() takes the snapshot on the main thread, the writer's queue builds
// content.xml and stores it. Measured in wall-clock time from start() to the end of the job,
// into a zip archive and into a folder; the size of content.xml is reported as a counter.
//
//   bench_iwbwrite [--benchmark_filter=...]     (build with -DMIRVALE_BUILD_BENCH=ON, Release)

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <memory>

#include "MvIwbWriter.h"
#include "MvModule.h"
#include "MvPageModel.h"
#include "MvPolylineModel.h"
#include "MvSceneModel.h"
#include "XCommandStack.h"

Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)

namespace {

constexpr int Pages = 50;
constexpr int LinesPerPage = 200;
constexpr int PointsPerLine = 200;

const char *const RegistryQml = R"QML(
import QtQuick
import Mirvale.Models

MVLModule {
    sceneModel: Component { MVLSceneModel {} }
    pageModel: Component { MVLPageModel {} }
    pageView: Component { Item {} }
    MVLModuleItem {
        type: MVLModuleItem.TypePolyline
        model: Component { MVLPolylineModel {} }
        view: Component { Item {} }
    }
}
)QML";

QQmlEngine *engine = nullptr;

class Scene
{
public:
    Scene()
    {
        QQmlComponent component(engine);
        component.setData(RegistryQml, QUrl(QStringLiteral("qrc:/BenchIwbWrite.qml")));
        module.reset(qobject_cast<MvModule *>(component.create()));
        if (!module)
            qFatal("registry: %s", qPrintable(component.errorString()));
        scene.setViewport(QSizeF(1920, 1080));
        scene.setCommandStack(&stack);
        scene.setModule(module.get());
        for (int p = 0; p < Pages; ++p) {
            MvPageModel *page = scene.insertPage();
            page->setObjectName(QStringLiteral("page%1").arg(p));
            for (int l = 0; l < LinesPerPage; ++l) {
                auto *line = new MvPolylineModel;
                line->setType(MvModuleItem::TypePolyline);
                line->setObjectName(QStringLiteral("p%1_%2").arg(p).arg(l));
                // The strokes of the reading benchmark, so that the two times compare.
                QPolygonF points;
                for (int i = 0; i < PointsPerLine; ++i)
                    points.append(QPointF(100 + i * 7.25 + l, 50 + (i % 17) * 3.5 + l * 4));
                line->setLineColor(QColor(255, 0, 0));
                line->setLineWidth(4);
                line->fitToPoints(points, QPointF(0, 0));
                line->setZ(l);
                page->items()->append(line);
            }
        }
    }

    std::unique_ptr<MvModule> module;
    XCommandStack stack;
    MvSceneModel scene;
};

Scene *scene = nullptr;

void save(benchmark::State &state, bool zip)
{
    QTemporaryDir folder;
    const QString target = zip ? folder.filePath(QStringLiteral("doc.iwb"))
                               : folder.path() + QStringLiteral("/doc/");
    qint64 size = 0;
    for (auto _ : state) {
        MvIwbWriter writer;
        QEventLoop loop;
        bool completed = false;
        QObject::connect(&writer, &MvDocumentWriter::completed, &loop, [&] { completed = true; });
        QObject::connect(&writer, &MvDocumentWriter::stopped, &loop, &QEventLoop::quit);
        writer.start(&scene->scene, QUrl::fromLocalFile(target));
        loop.exec();
        if (!completed) {
            state.SkipWithError("save failed");
            break;
        }
        size = zip ? QFileInfo(target).size() : QFileInfo(target + QStringLiteral("content.xml")).size();
    }
    state.counters["MB"] = double(size) / (1 << 20);
}

void BM_SaveZip(benchmark::State &state)
{
    save(state, true);
}

void BM_SaveFolder(benchmark::State &state)
{
    save(state, false);
}

BENCHMARK(BM_SaveZip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);
BENCHMARK(BM_SaveFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QQmlEngine qmlEngine;
    engine = &qmlEngine;
    std::printf("scene: %d pages x %d polylines x %d points\n", Pages, LinesPerPage, PointsPerLine);
    Scene made;
    scene = &made;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
