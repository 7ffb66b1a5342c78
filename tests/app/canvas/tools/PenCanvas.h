#pragma once

#include "MvCanvasView.h"
#include "MvCreatePathHandler.h"
#include "MvDrawingToolView.h"
#include "MvModule.h"
#include "MvPageModel.h"
#include "MvSceneModel.h"
#include "RecordingCoordinator.h"
#include "XCommandStack.h"

#include <QInputDevice>
#include <QList>
#include <QPointer>
#include <QPolygonF>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include <memory>

// A 960 x 540 canvas in a window of the same size, showing a one-page scene with a 1920 x 1080
// viewport (so one canvas unit is two page units), made by the program's own registry
// (MirvaleModule.qml) with the real polyline and polygon views, a command stack and a
// recording coordinator. The program imports the application's QML modules.
class PenCanvas
{
public:
    PenCanvas()
    {
        engine.addImportPath(QStringLiteral("qrc:/qml"));
        QQmlComponent registry(&engine, QUrl(QStringLiteral("qrc:/qml/Mirvale/MirvaleModule.qml")));
        module.reset(qobject_cast<MvModule *>(registry.create()));
        if (!module)
            qFatal("[FAIL] registry: %s", qPrintable(registry.errorString()));

        window.resize(960, 540);
        QQmlComponent component(&engine);
        component.setData("import Mirvale.Views\nMVLCanvasView {}", QUrl(QStringLiteral("qrc:/pentest/canvas.qml")));
        canvas = qobject_cast<MvCanvasView *>(component.create());
        if (!canvas)
            qFatal("[FAIL] canvas: %s", qPrintable(component.errorString()));
        QQmlEngine::setObjectOwnership(canvas, QQmlEngine::CppOwnership);
        canvas->setParentItem(window.contentItem());
        canvas->setSize(QSizeF(960, 540));
        canvas->setModule(module.get());
        canvas->setLineWidth(4);

        scene = module->createSceneModel(nullptr, {});
        scene->setViewport(QSizeF(1920, 1080));
        scene->setCommandStack(&stack);
        scene->insertPage(0);
        canvas->setCoordinator(&coordinator);
        canvas->setSceneModel(scene);
    }

    ~PenCanvas()
    {
        delete canvas.data();
        delete scene.data();
    }

    // The canvas's own handler for `mode`, as its mode table makes it, when that is the pen;
    // null otherwise (a broken table fails the test instead of being patched over here).
    std::shared_ptr<MvCreatePathHandler> pen(int mode = MvCanvasView::ModePolyline)
    {
        canvas->setMode(mode);
        return std::dynamic_pointer_cast<MvCreatePathHandler>(canvas->currentHandler());
    }

    MvPageModel *page() const { return canvas->pageModel(); }

    QQmlEngine engine;
    std::unique_ptr<MvModule> module;
    XCommandStack stack;
    QPointer<MvSceneModel> scene;
    QQuickWindow window;
    RecordingCoordinator coordinator;
    QPointer<MvCanvasView> canvas;
};

// A stationery tool whose answers a test scripts: per call kind, a result code and the points
// to give (canvas coordinates); every call is recorded with its position.
class ScriptedTool : public MvDrawingToolView
{
public:
    struct Answer
    {
        int code = ResultNotHandled;
        QPolygonF points;
    };

    bool isActive() const override { return active; }
    bool isDrawing() const override { return active; }

    int begin(QQuickItem *, const QPointF &pos, QPolygonF &points) override
    {
        return answer("begin", pos, onBegin, points);
    }
    int move(QQuickItem *, const QPointF &pos, QPolygonF &points) override
    {
        // A move answer may follow the pointer: points given as offsets from it.
        Answer step = onMove;
        if (moveFollowsPointer)
            step.points.translate(pos);
        return answer("move", pos, step, points);
    }
    int end(QQuickItem *, const QPointF &pos, QPolygonF &points) override
    {
        return answer("end", pos, onEnd, points);
    }

    bool active = true;
    bool moveFollowsPointer = false;
    Answer onBegin;
    Answer onMove;
    Answer onEnd;
    QStringList calls;
    QList<QPointF> positions;

private:
    int answer(const char *name, const QPointF &pos, const Answer &step, QPolygonF &points)
    {
        calls << QString::fromLatin1(name);
        positions << pos;
        points = step.points;
        return step.code;
    }
};
