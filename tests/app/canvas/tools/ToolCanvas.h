#pragma once

#include "../CanvasFixture.h"
#include "KelboPolygon.h"
#include "MvCalligraphyModel.h"
#include "MvCanvasView.h"
#include "MvItemModelList.h"
#include "MvModule.h"
#include "MvPageModel.h"
#include "MvPageView.h"
#include "MvPathShape.h"
#include "MvPolylineModel.h"
#include "MvSceneModel.h"
#include "MvSelectionView.h"
#include "MvTouchContext.h"
#include "RecordingCoordinator.h"
#include "TestAppContext.h"
#include "XCommandStack.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

// The registry of the tool tests: the program's polyline view, a calligraphy view on the real
// brush shape, plain views for shapes and texts.
inline const char *const kToolRegistry = R"QML(
import QtQuick
import Mirvale.Models
import Mirvale.Views

MVLModule {
    component PlainView: Item {
        property QtObject model
        property point frameMargins: Qt.point(0, 0)
        function onApplyFromModel(m) {}
        function onApplyToModel(m) {}
    }
    sceneModel: Component { MVLSceneModel {} }
    pageModel: Component { MVLPageModel {} }
    pageView: Component { MVLPageView {} }
    MVLModuleItem {
        type: MVLModuleItem.TypePolyline
        model: Component { MVLPolylineModel {} }
        view: Component { MVLPolylineView {} }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeCalligraphy
        model: Component { MVLCalligraphyModel {} }
        view: Component {
            MVLCalligraphyShape {
                id: _brush
                property MVLCalligraphyModel model
                property point frameMargins: Qt.point(0, 0)
                function onApplyFromModel(m) {
                    lineColor = m.lineColor
                    radiuses = m.radiuses
                    points = m.points
                }
                function onApplyToModel(m) {}
                Connections {
                    target: _brush.model
                    function onPointsChanged() { _brush.radiuses = _brush.model.radiuses; _brush.points = _brush.model.points }
                    function onRadiusesChanged() { _brush.radiuses = _brush.model.radiuses }
                }
            }
        }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeRect
        model: Component { MVLRectModel {} }
        view: Component { PlainView {} }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeLine
        model: Component { MVLLineModel {} }
        view: Component { PlainView {} }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeText
        model: Component { MVLTextModel {} }
        view: Component { PlainView {} }
    }
}
)QML";

// The canvas dressed as the program's window dresses it: the selection with its handles
// (MVLSelection), the eraser with an oval head, the deathray and the laser pointer.
inline const char *const kToolCanvas = R"QML(
import QtQuick
import Mirvale
import Mirvale.Views

MVLCanvasView {
    selection: _selection
    eraser: _eraser
    deathray: _deathray
    laserPointer: _laser
    // Handle sizes in canvas units whatever the screen: the gestures' limits follow them.
    MVLSelection { id: _selection; cornerSize: 16; rotateCornerSize: 44 }
    MVLPathShape {
        id: _eraser
        visible: false
        strokeWidth: 32
        endItem: MVLOvalShape { width: 32; height: 32 }
    }
    MVLPathShape { id: _deathray; visible: false; strokeWidth: 4 }
    MVLPathShape {
        id: _laser
        visible: false
        strokeWidth: 8
        endItem: MVLOvalShape { width: 8; height: 8 }
    }
}
)QML";

// The canvas fixture dressed for the tools: a 960 x 540 canvas showing a one-page scene with a
// 1920 x 1080 viewport (one canvas unit is two page units), a command stack and the recording
// coordinator, in `mode`. Input goes through the canvas's pointer pipeline, so the mode table's
// own handlers receive it.
class ToolCanvas : public CanvasFixture
{
public:
    explicit ToolCanvas(int mode)
        : CanvasFixture((installAppContext(), kToolRegistry), kToolCanvas, 1, true)
    {
        canvas->setMode(mode);
        coordinator.clear();
    }

    // The selection's style reaches the application singleton, which works on the application
    // context: one in a home folder of the test program's own, installed before the first canvas.
    static void installAppContext()
    {
        static QTemporaryDir home;
        static const bool installed = (installTestAppContext(home.path()), true);
        Q_UNUSED(installed)
    }

    MvPageModel *page() const { return canvas->pageModel(); }
    MvSelectionView *selection() const { return canvas->selection(); }
    QList<MvItemModel *> items() const { return page()->items()->items(); }

    // Page point -> canvas point.
    QPointF toCanvas(const QPointF &pagePoint) const
    {
        return canvas->pageContentLayer()->mapToItem(canvas, pagePoint);
    }

    // A pen stroke through page points, named, with line width 4.
    MvPolylineModel *addStroke(const QString &name, const QPolygonF &points)
    {
        auto *stroke = qobject_cast<MvPolylineModel *>(
            module->createItemModel(MvModuleItem::TypePolyline, nullptr, {}));
        stroke->setObjectName(name);
        stroke->setLineWidth(4);
        stroke->fitToPoints(points, QPointF());
        stroke->setZ(page()->items()->nextZOrder());
        page()->items()->append(stroke);
        canvas->refreshPage(page());
        return stroke;
    }

    // A calligraphy stroke through page points, radius 3 at every point.
    MvCalligraphyModel *addBrush(const QString &name, const QPolygonF &points)
    {
        auto *brush = qobject_cast<MvCalligraphyModel *>(
            module->createItemModel(MvModuleItem::TypeCalligraphy, nullptr, {}));
        brush->setObjectName(name);
        brush->fitToPoints(points, QList<qreal>(points.size(), 3.0));
        brush->setZ(page()->items()->nextZOrder());
        page()->items()->append(brush);
        canvas->refreshPage(page());
        return brush;
    }

    MvItemModel *addItem(const QString &name, MvModuleItem::Type type, const QRectF &rect)
    {
        MvItemModel *item = module->createItemModel(type, nullptr, {});
        item->setObjectName(name);
        item->setPosition(rect.topLeft());
        item->setSize(rect.size());
        item->setZ(page()->items()->nextZOrder());
        page()->items()->append(item);
        canvas->refreshPage(page());
        return item;
    }

    // One contact drawn through page points: press, moves, release and the gesture's finish.
    void drag(const QPolygonF &pagePoints, int modifiers = 0, bool commit = true, int id = 1)
    {
        press(pagePoints.first(), modifiers, id);
        for (qsizetype i = 1; i < pagePoints.size(); ++i)
            canvas->pointMoved(id, toCanvas(pagePoints[i]), 1, modifiers);
        canvas->pointReleased(id, toCanvas(pagePoints.last()), 1, modifiers);
        canvas->finishTouch(commit);
    }

    void press(const QPointF &pagePoint, int modifiers = 0, int id = 1)
    {
        MvTouchContext context;
        context.points.insert(id, toCanvas(pagePoint));
        context.modifiers = modifiers;
        context.deviceType = 1;
        canvas->pointPressed(id, toCanvas(pagePoint), 1, context);
    }

    // Page-coordinate points of a stroke, in order.
    static QPolygonF pagePoints(const MvPolylineModel *stroke)
    {
        QPolygonF points;
        for (int i = 0; i < stroke->points()->count(); ++i)
            points << stroke->mapToPage(stroke->points()->at(i));
        return points;
    }
};
