#pragma once

// What the document reader targets share: an offscreen application, a registry of real model
// types declared in QML, a document folder with a small image in it, and one whole read that
// must end in exactly one outcome. Included by the one source of a reader target, it also
// supplies the target's LLVMFuzzerInitialize and its LeakSanitizer suppressions.
#include "FuzzInput.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "MvIwbFormat.h"
#include "MvModule.h"
#include "MvSceneModel.h"

class ReaderFuzzHarness
{
    // The application's arguments; they outlive it.
    QByteArray m_program;
    int m_argc = 1;
    char *m_argv[2] = {nullptr, nullptr};

public:
    // An item kind's key ("TypeRect") and the QML model type the registry makes for it.
    using Model = std::pair<const char *, const char *>;

    // Starts the application as `program`, runs `beforeRegistry` (settings the registry or the
    // reads depend on), makes the registry of `models` and the document folder.
    ReaderFuzzHarness(const char *program, const std::vector<Model> &models,
                      const std::function<void()> &beforeRegistry = {})
        : m_program(program)
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("MIRVALE_HOME", home.path().toUtf8());
        m_argv[0] = m_program.data();
        app = std::make_unique<QGuiApplication>(m_argc, m_argv);
        if (beforeRegistry)
            beforeRegistry();
        engine = std::make_unique<QQmlEngine>();
        QQmlComponent component(engine.get());
        component.setData(registryQml(models), QUrl(QStringLiteral("qrc:/FuzzRegistry.qml")));
        module.reset(qobject_cast<MvModule *>(component.create()));
        if (!module)
            std::fprintf(stderr, "registry: %s\n", qPrintable(component.errorString()));
        FuzzInput::require(module != nullptr, "the registry is made");
        folder = home.filePath(QStringLiteral("document"));
        writeDocumentFile(QStringLiteral("images/pic.png"), png());
    }

    // The harness of the process, made by `make` on first use.
    static ReaderFuzzHarness &instance(ReaderFuzzHarness *(*make)())
    {
        if (!s_instance)
            s_instance = make();
        return *s_instance;
    }

    // `bytes` as the file at `path` inside the document folder.
    void writeDocumentFile(const QString &path, const QByteArray &bytes)
    {
        const QString file = folder + QLatin1Char('/') + path;
        QDir().mkpath(file.section(QLatin1Char('/'), 0, -2));
        QFile out(file);
        FuzzInput::require(out.open(QIODevice::WriteOnly | QIODevice::Truncate),
                           "a harness file is written");
        out.write(bytes);
    }

    // Reads the document folder (or the file at `path`) with a new Reader, set up by
    // `configure`, to its end: exactly one outcome, a scene within the page cap or a failure
    // that carries its errors.
    template <class Reader>
    void read(const QString &path = {}, const std::function<void(Reader &)> &configure = {})
    {
        Reader reader;
        if (configure)
            configure(reader);
        // Registered once the framework's process-wide queues exist (the first reader makes
        // them), so it runs before their destructors: the application must go first, as it
        // does when main() owns it.
        static const bool tearDownRegistered = std::atexit(tearDown) == 0;
        FuzzInput::require(tearDownRegistered, "the tear-down is registered");
        reader.setModule(module.get());
        QObject context;
        QEventLoop loop;
        MvSceneModel *scene = nullptr;
        int completed = 0;
        int failed = 0;
        QObject::connect(&reader, &Reader::completed, [&](MvSceneModel *made) {
            scene = made;
            ++completed;
        });
        QObject::connect(&reader, &Reader::failed,
                         [&](const QUrl &, const QStringList &, const QStringList &errors) {
                             FuzzInput::require(!errors.isEmpty(), "a failure carries its errors");
                             ++failed;
                         });
        QObject::connect(&reader, &Reader::stopped, &loop, &QEventLoop::quit);
        reader.start(QUrl::fromLocalFile(path.isEmpty() ? folder : path), &context);
        loop.exec();

        FuzzInput::require(completed + failed == 1, "one outcome per read");
        if (scene) {
            FuzzInput::require(scene->pageCount() <= MvIwbFormat::MaxPages, "the page cap holds");
            delete scene;
        }
        // Deferred deletions of the read (items made ahead and not used) run before the next
        // input.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QTemporaryDir home;
    QString folder;
    std::unique_ptr<QGuiApplication> app;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<MvModule> module;

private:
    static QByteArray registryQml(const std::vector<Model> &models)
    {
        QByteArray qml = "import QtQuick\n"
                         "import Mirvale.Models\n"
                         "MVLModule {\n"
                         "    sceneModel: Component { MVLSceneModel {} }\n"
                         "    pageModel: Component { MVLPageModel {} }\n"
                         "    pageView: Component { Item {} }\n";
        for (const auto &[kind, model] : models) {
            qml += QByteArray("    MVLModuleItem { type: MVLModuleItem.") + kind
                   + "; model: Component { " + model + " {} } view: Component { Item {} } }\n";
        }
        return qml + "}\n";
    }

    // A 1 x 1 PNG, so that image references of the input can name a file that exists.
    static QByteArray png()
    {
        static const unsigned char bytes[] = {
            0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
            0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00,
            0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00, 0x0c, 0x49, 0x44, 0x41, 0x54, 0x78,
            0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0xc9, 0xfe, 0x92,
            0xef, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
        return QByteArray(reinterpret_cast<const char *>(bytes), sizeof(bytes));
    }

    static void tearDown()
    {
        delete s_instance;
        s_instance = nullptr;
    }

    inline static ReaderFuzzHarness *s_instance = nullptr;
};

// Text is laid out on the reader's thread, whose font engine cache (Qt's font database over
// fontconfig, FreeType and HarfBuzz) stays until the process ends: not ours to free.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libQt6Gui.so\nleak:libfreetype.so\nleak:libharfbuzz.so\nleak:libfontconfig.so\n";
}

// libFuzzer's check for leaks after single inputs is off: the QML engine that makes the items
// keeps what they refer to in its own garbage-collected heap, which LeakSanitizer cannot scan,
// so every input would look leaky. The check at exit stays on, once the engine is gone, and the
// readers' tests run under LeakSanitizer with the engine torn down.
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
