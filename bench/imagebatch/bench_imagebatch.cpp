// A batch of pictures dropped on the board must not freeze it: the main toolbar's image batch
// (readability check or background compression, load, insert) of 20 JPEG photos of 12 MP
// (4000 x 3000, above the import size, so each is compressed) runs in the real toolbar with the
// program's QML modules, and the longest time the main thread is kept from its event loop is
// compared with the time of the whole batch. Goal: the longest stall under 1/10 of the batch.
// The batch starts once the toolbar has finished what it makes in the turns after it shows
// (its pops, the media devices): a stall of the start-up is not one of the batch.

#include "BenchPhoto.h"
#include "BenchRatioReporter.h"
#include "BenchStallClock.h"

#include "MvContext.h"
#include "XEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlIncubationController>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <cstdio>

// Tells the clock that the batch is over (QML calls finish()).
class BatchSignal : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE void finish() { Q_EMIT finished(); }

Q_SIGNALS:
    void finished();
};

namespace {

constexpr int BatchSize = 20;

// The toolbar with an editor that only counts what it is given; done() once the batch is over.
constexpr char BatchQml[] = R"(
import QtQuick
import Mirvale
import Mirvale.Toolbars

Item {
    id: root

    property int inserted: 0

    function run(files) {
        inserted = 0
        bar.insertImages(files)
    }

    width: 1920
    height: 1080

    QtObject {
        id: editorStandIn

        property Item navigatorView: null
        property Item memberListView: null

        function finishEditing() {
        }

        function insertImage(url, props) {
            ++root.inserted
        }
    }

    MVLToolBar {
        id: bar

        anchors.fill: parent
        editor: editorStandIn
        onInsertImageCountChanged: if (insertImageCount === 0) batchSignal.finish()
    }
}
)";

struct BatchSetup
{
    QTemporaryDir home;
    QTemporaryDir files;
    QVariantList urls;
    QQuickView view;
    BatchSignal doneSignal;
    QQuickItem *root = nullptr;

    BatchSetup()
    {
        qputenv("MIRVALE_HOME", home.filePath(QStringLiteral("home")).toLocal8Bit());
        QStandardPaths::setTestModeEnabled(true);
        QSettings().clear();
        XEnvironment::initialize(QStringLiteral("Mirvale"));
        XEnvironment::setVar(QStringLiteral("warning.image-size"), 10485760);
        MvContext::installFactory();
        writePhotos();
        view.engine()->addImportPath(QStringLiteral("qrc:///qml"));
        view.engine()->rootContext()->setContextProperty(QStringLiteral("batchSignal"), &doneSignal);
        const QString qml = files.filePath(QStringLiteral("Batch.qml"));
        QFile file(qml);
        file.open(QIODevice::WriteOnly);
        file.write(BatchQml);
        file.close();
        view.setSource(QUrl::fromLocalFile(qml));
        root = view.rootObject();
        if (!root)
            std::fprintf(stderr, "[FAIL] the batch QML did not load\n");
    }

    // Photo-like content (gradients and noise) so that JPEG decoding costs what it costs for
    // real pictures.
    void writePhotos()
    {
        const QImage image = benchPhoto(4000, 3000);
        for (int i = 0; i < BatchSize; ++i) {
            const QString path = files.filePath(QStringLiteral("photo%1.jpg").arg(i));
            image.save(path, "JPEG", 90);
            urls.append(QUrl::fromLocalFile(path));
        }
    }
};

BatchSetup *setup = nullptr;

void waitUntilSettled(QQmlEngine *engine)
{
    QQmlIncubationController *incubation = engine->incubationController();
    QElapsedTimer quiet;
    QElapsedTimer total;
    quiet.start();
    total.start();
    while (quiet.elapsed() < 500 && total.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (incubation && incubation->incubatingObjectCount() > 0)
            quiet.restart();
    }
}
double lastStall = 0;
double lastBatch = 0;

void BM_ImageBatch(benchmark::State &state)
{
    if (!setup->root) {
        state.SkipWithError("no toolbar");
        return;
    }
    // One picture first: loading the image plugins and starting the worker threads belongs to
    // the program's start, not to the batch.
    BenchStallClock::run(&setup->doneSignal, &BatchSignal::finished, [] {
        QMetaObject::invokeMethod(setup->root, "run", Q_ARG(QVariant, QVariant(setup->urls.mid(0, 1))));
    });
    // The toolbar makes its pops and opens the media devices in the turns after it shows: that
    // is the program's start too. The batch starts once nothing is left incubating for a while.
    waitUntilSettled(setup->view.engine());
    for (auto _ : state) {
        const auto [seconds, stall] = BenchStallClock::run(&setup->doneSignal, &BatchSignal::finished, [] {
            QMetaObject::invokeMethod(setup->root, "run", Q_ARG(QVariant, QVariant(setup->urls)));
        });
        lastBatch = seconds;
        lastStall = stall;
        state.SetIterationTime(seconds);
        state.counters["stall_ms"] = stall * 1000;
        state.counters["inserted"] = setup->root->property("inserted").toInt();
    }
}

} // namespace

BENCHMARK(BM_ImageBatch)->Name("ImageBatch20x12MP")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    BatchSetup batch;
    setup = &batch;
    benchmark::Initialize(&argc, argv);
    BenchRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nGoal (ratio in this run):\n");
    if (lastBatch > 0) {
        const double ratio = lastStall / lastBatch;
        std::printf("  longest main-thread stall %.1f ms in a batch of %.0f ms: %.3f of the batch%s\n",
                    lastStall * 1000, lastBatch * 1000, ratio,
                    ratio < 0.1 ? " (goal < 0.1: met)" : " (goal < 0.1: MISSED)");
    }
    setup = nullptr;
    return 0;
}

#include "bench_imagebatch.moc"
