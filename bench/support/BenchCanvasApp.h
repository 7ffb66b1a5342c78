#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSizeF>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>
#include <memory> // for unique_ptr

#include "MvCanvasView.h"
#include "MvModule.h"
#include "MvSceneModel.h"
#include "XCommandStack.h"

// The process set-up of the canvas benchmarks: the offscreen platform (unless one is chosen), a
// GUI application and a QML engine that finds the program's modules, and the pieces every
// canvas benchmark builds from it: a registry of one item kind on the real page view, a scene
// with the 1920 x 1080 viewport and a canvas made in QML as the program makes it. The program
// using it imports the Mirvale.Models and Mirvale.Views plugins (Q_IMPORT_QML_PLUGIN).
// Members go in reverse order: the engine before the application, both before the home folder.
class BenchCanvasApp
{
public:
    enum Option {
        Plain = 0,
        // The software scene graph, for benchmarks that render (unless a backend is chosen).
        SoftwareRendering = 1,
        // A throw-away home folder, for benchmarks whose code keeps working files there.
        PrivateHome = 2,
    };

    BenchCanvasApp(int &argc, char **argv, int options = Plain)
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        if ((options & SoftwareRendering) && qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
            qputenv("QT_QUICK_BACKEND", "software");
        if (options & PrivateHome) {
            m_home = std::make_unique<QTemporaryDir>();
            qputenv("MIRVALE_HOME", m_home->path().toUtf8());
        }
        m_app = std::make_unique<QGuiApplication>(argc, argv);
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qml"));
    }

    QQmlEngine *engine() const { return m_engine.get(); }

    // An item view that shows nothing, so that the time is the models', the edits' and the page
    // view's, not painting.
    static constexpr const char *PlainItemView = R"QML(
            Item {
                property QtObject model
                property point frameMargins: Qt.point(0, 0)
                function onApplyFromModel(m) {}
                function onApplyToModel(m) {}
            })QML";

    // A registry of the item kind `kind` ("TypeRect") with the QML model type `model` shown by
    // the QML object `view`, on the real scene, page and page view types.
    static QByteArray registryQml(const char *kind, const char *model, const QByteArray &view)
    {
        return QByteArray("import QtQuick\n"
                          "import Mirvale.Models\n"
                          "import Mirvale.Views\n"
                          "\n"
                          "MVLModule {\n"
                          "    sceneModel: Component { MVLSceneModel {} }\n"
                          "    pageModel: Component { MVLPageModel {} }\n"
                          "    pageView: Component { MVLPageView {} }\n"
                          "    MVLModuleItem {\n"
                          "        type: MVLModuleItem.")
               + kind + "\n        model: Component { " + model + " {} }\n        view: Component {"
               + view + "\n        }\n    }\n}\n";
    }

    // The registry `qml` made in `engine`; null, with QML's reason in `error`, when it cannot be
    // made.
    static std::unique_ptr<MvModule> makeRegistry(QQmlEngine *engine, const QByteArray &qml,
                                                  QString *error)
    {
        QQmlComponent component(engine);
        component.setData(qml, QUrl(QStringLiteral("qrc:/BenchCanvasRegistry.qml")));
        std::unique_ptr<MvModule> module(qobject_cast<MvModule *>(component.create()));
        if (!module && error)
            *error = component.errorString();
        return module;
    }

    // The registry `qml` in this engine; null, with the reason printed, when it cannot be made.
    std::unique_ptr<MvModule> makeRegistry(const QByteArray &qml) const
    {
        QString error;
        std::unique_ptr<MvModule> module = makeRegistry(engine(), qml, &error);
        if (!module)
            std::fprintf(stderr, "registry: %s\n", qPrintable(error));
        return module;
    }

    // An empty scene of `registry` with the 1920 x 1080 viewport, recording its edits in `stack`
    // when one is given.
    static std::unique_ptr<MvSceneModel> makeScene(MvModule *registry, XCommandStack *stack = nullptr)
    {
        std::unique_ptr<MvSceneModel> scene(registry->createSceneModel(nullptr, {}));
        scene->setViewport(QSizeF(1920, 1080));
        if (stack)
            scene->setCommandStack(stack);
        return scene;
    }

    // A canvas made in QML in `engine` as the program makes it, owned by the caller, placed in
    // `window` at `size`; null, with the reason printed, when it cannot be made.
    static std::unique_ptr<MvCanvasView> makeCanvas(QQmlEngine *engine, QQuickWindow &window,
                                                    QSizeF size = QSizeF(1920, 1080))
    {
        QQmlComponent component(engine);
        component.setData("import Mirvale.Views\nMVLCanvasView {}",
                          QUrl(QStringLiteral("qrc:/BenchCanvas.qml")));
        std::unique_ptr<MvCanvasView> canvas(qobject_cast<MvCanvasView *>(component.create()));
        if (!canvas) {
            std::fprintf(stderr, "canvas: %s\n", qPrintable(component.errorString()));
            return canvas;
        }
        QQmlEngine::setObjectOwnership(canvas.get(), QQmlEngine::CppOwnership);
        canvas->setParentItem(window.contentItem());
        canvas->setSize(size);
        return canvas;
    }

    // Runs the deletions objects asked for, so that the next step does not pay for them.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // What the event loop would have done between two edits: posted calls and due timers run,
    // then what was released is deleted. Without it the posted events of every iteration pile
    // up, and each later flush walks a longer queue.
    static void settle()
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        flushDeletes();
    }

private:
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<QGuiApplication> m_app;
    std::unique_ptr<QQmlEngine> m_engine;
};
