// Reading a generated Wavefront OBJ of 500,000 triangles (a rippled grid of 500 x 500 squares
// with texture coordinates and normals), in one run:
// - through MvMesh::loadModelFromFile into a Qt 3D entity tree (read, packed buffers, material,
//   camera fit), as the three-D item view does;
// - through Assimp::Importer::ReadFile alone with the same properties and steps.
// Prints after the runs:
//  - the loader / the importer alone, in CPU time (goal: within 1.5x);
//  - the peak memory the loader adds / the peak the importer alone adds (goal: within 2x).
// Peak memory is the process's high-water mark, reset before the first run of each, which counts.
// No frame is drawn: the entity tree is built and dropped, as the loader's own work ends there.
// Both run in a process that has started a second thread, as the application always has.

#include <benchmark/benchmark.h>

#include "BenchPeakMemory.h"
#include "BenchRatioReporter.h"
#include "MvContext.h"
#include "MvMesh.h"
#include "XEnvironment.h"

#include <Qt3DCore/QEntity>
#include <Qt3DRender/QCamera>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThreadPool>

#include <malloc.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int GridSide = 500;  // squares per side: 2 x 500 x 500 triangles

QString modelPath;
std::map<std::string, double> firstRunPeakMb;

bool writeModel(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray text;
    text.reserve(64 * 1024 * 1024);
    const int n = GridSide + 1;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const double h = 0.05 * std::sin(x * 0.1) * std::cos(y * 0.1);
            text += "v " + QByteArray::number(x / double(GridSide), 'f', 5) + ' '
                    + QByteArray::number(y / double(GridSide), 'f', 5) + ' ' + QByteArray::number(h, 'f', 5) + '\n';
        }
    }
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            text += "vt " + QByteArray::number(x / double(GridSide), 'f', 5) + ' '
                    + QByteArray::number(y / double(GridSide), 'f', 5) + '\n';
        }
    }
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const double dx = -0.005 * std::cos(x * 0.1) * std::cos(y * 0.1);
            const double dy = 0.005 * std::sin(x * 0.1) * std::sin(y * 0.1);
            const double length = std::sqrt(dx * dx + dy * dy + 1);
            text += "vn " + QByteArray::number(dx / length, 'f', 5) + ' ' + QByteArray::number(dy / length, 'f', 5)
                    + ' ' + QByteArray::number(1 / length, 'f', 5) + '\n';
        }
    }
    const auto corner = [n](int x, int y) {
        const QByteArray i = QByteArray::number(y * n + x + 1);
        return i + '/' + i + '/' + i;
    };
    for (int y = 0; y < GridSide; ++y) {
        for (int x = 0; x < GridSide; ++x) {
            text += "f " + corner(x, y) + ' ' + corner(x + 1, y) + ' ' + corner(x + 1, y + 1) + '\n';
            text += "f " + corner(x, y) + ' ' + corner(x + 1, y + 1) + ' ' + corner(x, y + 1) + '\n';
        }
    }
    return file.write(text) == text.size();
}

// The first run of each is measured, from a heap that gave back what earlier runs freed, so
// that neither reuses the other's pages.
std::unique_ptr<BenchPeakMemory> firstRunPeak(const std::string &name)
{
    if (firstRunPeakMb.count(name))
        return nullptr;
    malloc_trim(0);
    return std::make_unique<BenchPeakMemory>();
}

void BM_ImporterAlone(benchmark::State &state)
{
    for (auto _ : state) {
        auto peak = firstRunPeak("importer");
        Assimp::Importer importer;
        importer.SetPropertyInteger("PP_SBP_REMOVE", 3);
        importer.SetPropertyInteger("PP_SLM_TRIANGLE_LIMIT", 10000);
        importer.SetPropertyInteger("PP_FD_REMOVE", 1);
        importer.SetPropertyInteger("PP_RVC_FLAGS", 872);
        const aiScene *scene = importer.ReadFile(modelPath.toStdString(), MvMesh::ImportFlags);
        if (!scene || scene->mNumMeshes == 0 || scene->mMeshes[0]->mNumFaces != 2u * GridSide * GridSide) {
            state.SkipWithError("the importer did not read the model");
            return;
        }
        benchmark::DoNotOptimize(scene);
        if (peak)
            firstRunPeakMb["importer"] = peak->addedMb();
    }
}

void BM_Loader(benchmark::State &state)
{
    for (auto _ : state) {
        auto peak = firstRunPeak("loader");
        auto root = std::make_unique<Qt3DCore::QEntity>();
        auto *camera = new Qt3DRender::QCamera(root.get());
        MvMesh mesh;
        if (mesh.loadModelFromFile(root.get(), camera, QUrl::fromLocalFile(modelPath).toString(),
                                   {QUrl::fromLocalFile(modelPath)}) != 0) {
            state.SkipWithError("the loader did not read the model");
            return;
        }
        if (peak)
            firstRunPeakMb["loader"] = peak->addedMb();
        state.PauseTiming();
        root.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_ImporterAlone)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Loader)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir home;
    QTemporaryDir folder;
    if (!home.isValid() || !folder.isValid())
        return 1;
    qputenv("MIRVALE_HOME", home.path().toLocal8Bit());
    XEnvironment::initialize(QStringLiteral("Mirvale"));
    MvContext::installFactory();
    // The loader's debug lines would time the console, not the loader.
    qSetMessagePattern(QStringLiteral("%{if-warning}%{message}%{endif}%{if-critical}%{message}%{endif}"));
    modelPath = folder.filePath(QStringLiteral("grid.obj"));
    if (!writeModel(modelPath)) {
        std::fprintf(stderr, "bench_mesh: the model could not be written\n");
        return 1;
    }

    // The application always runs further threads (Qt Quick's, Qt 3D's), and while a second
    // thread lives the C library's allocator locks on every call, which the importer's many small
    // allocations feel. The loader's first texture paint starts Qt's pool thread: one is started
    // here, so that the importer alone is timed under the same conditions, not single-threaded.
    QThreadPool::globalInstance()->start([] {});
    QThreadPool::globalInstance()->waitForDone();
    const auto ns = BenchRatioReporter::runWithMedians(argc, argv);
    const auto median = [&ns](const std::string &name) {
        const auto it = ns.find(name + "/iterations:3_median");
        if (it != ns.end())
            return it->second;
        const auto plain = ns.find(name + "/iterations:3");
        return plain == ns.end() ? 0.0 : plain->second;
    };
    const double importer = median("BM_ImporterAlone"), loader = median("BM_Loader");
    if (importer <= 0 || loader <= 0) {
        std::fprintf(stderr, "bench_mesh: a run did not finish\n");
        return 1;
    }
    const double importerMb = firstRunPeakMb["importer"], loaderMb = firstRunPeakMb["loader"];
    std::printf("\nloader / importer alone (CPU time): %.2fx (goal: within 1.5x)\n", loader / importer);
    std::printf("loader peak %.0f MB / importer alone %.0f MB: %.2fx (goal: within 2x)\n", loaderMb, importerMb,
                importerMb > 0 ? loaderMb / importerMb : 0.0);
    return 0;
}
