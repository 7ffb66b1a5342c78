// content.xml texts read by the IWB reader into a real document model, as a folder document with
// one image beside it. The read never crashes, never hangs, and ends in exactly one outcome:
// a scene with at most the page cap, or a failure with at least one error.
#include "FuzzInput.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "MvIwbFormat.h"
#include "MvIwbReader.h"
#include "MvModule.h"
#include "MvPageModelList.h"
#include "MvSceneModel.h"

Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)

namespace {

const char RegistryQml[] = R"(
import QtQuick
import Mirvale.Models
MVLModule {
    sceneModel: Component { MVLSceneModel {} }
    pageModel: Component { MVLPageModel {} }
    pageView: Component { Item {} }
    MVLModuleItem { type: MVLModuleItem.TypePolyline; model: Component { MVLPolylineModel {} } view: Component { Item {} } }
    MVLModuleItem { type: MVLModuleItem.TypePolygon; model: Component { MVLPolygonModel {} } view: Component { Item {} } }
    MVLModuleItem { type: MVLModuleItem.TypeLine; model: Component { MVLLineModel {} } view: Component { Item {} } }
    MVLModuleItem { type: MVLModuleItem.TypeRect; model: Component { MVLRectModel {} } view: Component { Item {} } }
    MVLModuleItem { type: MVLModuleItem.TypeOval; model: Component { MVLOvalModel {} } view: Component { Item {} } }
    MVLModuleItem { type: MVLModuleItem.TypeText; model: Component { MVLTextModel {} } view: Component { Item {} } }
    MVLModuleItem { type: MVLModuleItem.TypeVideo; model: Component { MVLVideoModel {} } view: Component { Item {} } }
    MVLModuleItem { type: MVLModuleItem.TypeImage; model: Component { MVLImageModel {} } view: Component { Item {} } }
    MVLModuleItem { type: MVLModuleItem.TypeAudio; model: Component { MVLAudioModel {} } view: Component { Item {} } }
}
)";

// A 1 x 1 PNG, so that image references of the input can name a file that exists.
const unsigned char Png[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,
    0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53,
    0xde, 0x00, 0x00, 0x00, 0x0c, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0x00,
    0x00, 0x03, 0x01, 0x01, 0x00, 0xc9, 0xfe, 0x92, 0xef, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e,
    0x44, 0xae, 0x42, 0x60, 0x82};

struct Harness
{
    QTemporaryDir home;
    QString folder;
    std::unique_ptr<QGuiApplication> app;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<MvModule> module;

    Harness()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("MIRVALE_HOME", home.path().toUtf8());
        static int argc = 1;
        static char name[] = "fuzz_iwbreader";
        static char *argv[] = {name, nullptr};
        app = std::make_unique<QGuiApplication>(argc, argv);
        engine = std::make_unique<QQmlEngine>();
        QQmlComponent component(engine.get());
        component.setData(RegistryQml, QUrl(QStringLiteral("qrc:/FuzzIwbReader.qml")));
        module.reset(qobject_cast<MvModule *>(component.create()));
        if (!module)
            std::fprintf(stderr, "registry: %s\n", qPrintable(component.errorString()));
        FuzzInput::require(module != nullptr, "the registry is made");
        folder = home.filePath(QStringLiteral("document"));
        QDir().mkpath(folder + QStringLiteral("/images"));
        QFile image(folder + QStringLiteral("/images/pic.png"));
        FuzzInput::require(image.open(QIODevice::WriteOnly), "the image is written");
        image.write(reinterpret_cast<const char *>(Png), sizeof(Png));
    }
};

Harness *instance = nullptr;

Harness &harness()
{
    if (!instance)
        instance = new Harness;
    return *instance;
}

// The application must go before the framework's process-wide queues, as it does when main()
// owns it: registered after the queues exist, this runs before their destructors.
void tearDown()
{
    delete instance;
    instance = nullptr;
}

} // namespace

// Text is laid out on the reader's thread, whose font engine cache (Qt's font database over
// fontconfig, FreeType and HarfBuzz) stays until the process ends: not ours to free.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libQt6Gui.so\nleak:libfreetype.so\nleak:libharfbuzz.so\nleak:libfontconfig.so\n";
}

// libFuzzer's check for leaks after single inputs is off: the QML engine that makes the items
// keeps what they refer to in its own garbage-collected heap, which LeakSanitizer cannot scan,
// so every input would look leaky. The check at exit stays on, once the engine is gone, and the
// reader's tests run under LeakSanitizer with the engine torn down.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static std::vector<char *> args(*argv, *argv + *argc);
    static char noLeakCheck[] = "-detect_leaks=0";
    args.insert(args.begin() + 1, noLeakCheck);
    args.push_back(nullptr);
    *argc = int(args.size()) - 1;
    *argv = args.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Harness &h = harness();
    QFile content(h.folder + QStringLiteral("/content.xml"));
    FuzzInput::require(content.open(QIODevice::WriteOnly | QIODevice::Truncate), "content.xml is written");
    content.write(reinterpret_cast<const char *>(data), qint64(size));
    content.close();

    MvIwbReader reader;
    static const bool tearDownRegistered = std::atexit(tearDown) == 0;
    FuzzInput::require(tearDownRegistered, "the tear-down is registered");
    reader.setModule(h.module.get());
    QObject context;
    QEventLoop loop;
    MvSceneModel *scene = nullptr;
    int completed = 0;
    int failed = 0;
    QObject::connect(&reader, &MvIwbReader::completed, [&](MvSceneModel *made) {
        scene = made;
        ++completed;
    });
    QObject::connect(&reader, &MvIwbReader::failed,
                     [&](const QUrl &, const QStringList &, const QStringList &errors) {
                         FuzzInput::require(!errors.isEmpty(), "a failure carries its errors");
                         ++failed;
                     });
    QObject::connect(&reader, &MvIwbReader::stopped, &loop, &QEventLoop::quit);
    reader.start(QUrl::fromLocalFile(h.folder), &context);
    loop.exec();

    FuzzInput::require(completed + failed == 1, "one outcome per read");
    if (scene) {
        FuzzInput::require(scene->pageCount() <= MvIwbFormat::MaxPages, "the page cap holds");
        delete scene;
    }
    // Deferred deletions of the read (items made ahead and not used) run before the next input.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
