/*
 * Binds a scene model to the item that shows and edits it. Setting a scene prepares and connects
 * it, rebuilds the page views and ends in showPage(), which switches the current page, its view,
 * the selection and the staging layer together. Page views exist for pages near the current one
 * and for held pages, so a lookup by page or item may find none. Input is passed to a pointer
 * pipeline, while scripted edits first ask the coordinator and then run inside a transaction that
 * is committed or abandoned. Page, item, clipboard and insertion work is forwarded to short-lived
 * helper objects, so state that must outlast one call lives elsewhere.
 */
#include "MvCanvasView.h"

#include <QGuiApplication>
#include <QHoverEvent>
#include <QJSEngine>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>

#include <algorithm> // for min, max
#include <cmath>     // for abs, round, floor, ceil

#include "MvCanvasAlignment.h"
#include "MvCanvasInsertion.h"
#include "MvCanvasPointerPipeline.h"
#include "MvCanvasRecognition.h"
#include "MvCreatePathHandler.h"
#include "KelboLineShape.h"
#include "MvCalligraphyShape.h"
#include "MvCreateBoxHandler.h"
#include "MvCreateCalligraphyHandler.h"
#include "MvCreateLineHandler.h"
#include "MvNavigateHandler.h"
#include "MvDrawingToolView.h"
#include "MvGeometry.h"
#include "MvItemModel.h"
#include "MvItemModelList.h"
#include "MvLineModel.h"
#include "MvModule.h"
#include "MvPageModel.h"
#include "MvPageModelList.h"
#include "MvFrameExclusion.h"
#include "MvPagePicture.h"
#include "MvPageView.h"
#include "MvPageViewHolds.h"
#include "MvPaintedDrawingToolView.h"
#include "MvPathShape.h"
#include "MvSceneModel.h"
#include "MvSelectionView.h"
#include "MvTouchHandler.h"
#include "XCommand.h"
#include "XQmlCallback.h"
#include "XTransaction.h"
#include "ops/MvCanvasPageOps.h"
#include "ops/MvCanvasClipboard.h"
#include "ops/MvCanvasItemOps.h"
#include "ops/MvCanvasStaging.h"

// ---- erasers, laser pointer, select ----
#include "MvDeathrayHandler.h"
#include "MvEraserHandler.h"
#include "MvLaserPointerHandler.h"
#include "MvSelectHandler.h"

namespace {

// The shape of the plain property setters: store and notify only when the value changes.
template <typename Field, typename Value>
void assignAndNotify(MvCanvasView *canvas, Field &field, const Value &value,
                     void (MvCanvasView::*changed)())
{
    if (field == value)
        return;
    // The value is stored before the signal goes out, so a slot that reads the property gets the
    // new value, and one that writes the same value back stops at the comparison above instead of
    // looping.
    field = value;
    (canvas->*changed)();
}

// Property writes treat doubles within one part in 10^12 as equal (also around zero, where
// qFuzzyCompare would never match).
bool sameDouble(double a, double b)
{
    // The tolerance scales with the larger operand: 2 and 2 + 1e-12 are equal, since 1e-12 is
    // within 2e-12, while 0 and 1e-15 differ. The "<=" matters, as two zeros give 0 <= 0. NaN
    // equals nothing, not even itself, so writing it notifies again.
    return std::abs(a - b) <= 1e-12 * std::max(std::abs(a), std::abs(b));
}

// Compares position by position, so the same numbers in another order count as a change. Two empty
// lists are equal.
bool sameDoubles(const QList<qreal> &a, const QList<qreal> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!sameDouble(a[i], b[i]))
            return false;
    }
    return true;
}

// The objects of a guarded list that still live, in order.
template <typename T>
QList<T *> living(const QList<QPointer<T>> &objects)
{
    // A result shorter than the input means that something has died since the guards were taken;
    // trySelectItems() uses exactly this comparison to turn a late grant into a refusal.
    QList<T *> result;
    result.reserve(objects.size());
    for (const QPointer<T> &object : objects) {
        if (object)
            result << object.data();
    }
    return result;
}

// Takes a view off the screen at once but destroys it later. Clearing the parent removes it from
// the page layer's child list, so the next refresh() does not meet it again; deleteLater() lets
// code further up the call stack that still uses the view finish. Null is accepted.
void deleteView(QQuickItem *view)
{
    if (!view)
        return;
    view->setParentItem(nullptr);
    view->deleteLater();
}

} // namespace

// The order of creation matters. Staging and the navigate handler must exist before the first
// createTouchHandler() call, which takes view factories from the one and may return the other. The
// layers follow, and the pointer pipeline comes last, when the canvas it serves is complete.
MvCanvasView::MvCanvasView(QQuickItem *parent)
    : QQuickItem(parent)
{
    m_staging = std::make_unique<MvCanvasStaging>(this);
    m_defaultCoordinator = new MvSceneCoordinator(this);
    m_pageViewHolds = new MvPageViewHolds(this);
    // Once a hold ends, the page may be too far from the current one to keep its view, so the set
    // of views is checked again.
    connect(m_pageViewHolds, &MvPageViewHolds::released, this, &MvCanvasView::updatePageViews);
    m_coordinator = m_defaultCoordinator;

    // This one instance serves the modes that createBuiltInTouchHandler() does not list, and is
    // kept across mode switches instead of being made anew.
    m_navigateHandler = std::make_shared<MvNavigateHandler>(this);
    m_currentHandler = createTouchHandler(m_mode);

    // The page layer is made before the staging layer because siblings of equal z are drawn in the
    // order they were added: staged items must appear above the page.
    makePageLayer();
    m_stagingLayer = new QQuickItem(this);
    // fitStagingLayer() computes a position that assumes scaling leaves the top left corner in
    // place. With the default origin, the centre, each change of scale would shift the layer as
    // well.
    m_stagingLayer->setTransformOrigin(QQuickItem::TopLeft);

    m_pointerPipeline = std::make_unique<MvCanvasPointerPipeline>(this);
}

MvCanvasView::~MvCanvasView()
{
    m_pointerPipeline->stopLongPress();
    // From here on a scene that dies can no longer reach onSceneDestroyed(), which would rebuild
    // views and emit signals from a canvas being torn down.
    disconnectScene();
    // Handlers go first, while everything they may still look at is whole.
    m_currentHandler.reset();
    m_navigateHandler.reset();
    m_touchHandlerFactory = nullptr;
    // Has to come before the pipeline is given up in the next step, as the pipeline itself does
    // this work.
    m_pointerPipeline->releaseSpaceCursor();
    m_pointerPipeline.reset();
}

// ---- properties ----

void MvCanvasView::setModule(MvModule *module)
{
    assignAndNotify(this, m_module, module, &MvCanvasView::moduleChanged);
}

void MvCanvasView::setMode(int mode)
{
    // Setting the mode already in force keeps the current handler, and with it a stroke that is
    // still being drawn.
    if (m_mode == mode)
        return;
    m_mode = mode;
    // Slots run while the previous handler is still in place; the handler for the new mode exists
    // only once setMode() is about to return. The shared navigate handler is not finished on a
    // switch, because it lives on for other modes.
    emit modeChanged();
    // The old handler is finished with commit true, so a stroke in progress is kept and the
    // handler restores what it changed (cursors); what it left staged goes with it.
    if (m_currentHandler && m_currentHandler != m_navigateHandler)
        m_currentHandler->finish(true);
    discardStagedViews();
    m_currentHandler = createTouchHandler(mode);
}

void MvCanvasView::setLineColor(const QColor &color)
{
    assignAndNotify(this, m_lineColor, color, &MvCanvasView::lineColorChanged);
}

void MvCanvasView::setLineWidth(double width)
{
    // The tolerance keeps rounding noise from counting as a change: a width of 0.1 + 0.2 written
    // over 0.3 differs by about 6e-17 and causes no signal.
    if (sameDouble(m_lineWidth, width))
        return;
    m_lineWidth = width;
    emit lineWidthChanged();
}

void MvCanvasView::setLineCap(MvShapeModel::LineCap cap)
{
    assignAndNotify(this, m_lineCap, cap, &MvCanvasView::lineCapChanged);
}

void MvCanvasView::setLineJoin(MvShapeModel::LineJoin join)
{
    assignAndNotify(this, m_lineJoin, join, &MvCanvasView::lineJoinChanged);
}

void MvCanvasView::setLineStartTip(MvStrokeShapeModel::LineTip tip)
{
    assignAndNotify(this, m_lineStartTip, tip, &MvCanvasView::lineStartTipChanged);
}

void MvCanvasView::setLineEndTip(MvStrokeShapeModel::LineTip tip)
{
    assignAndNotify(this, m_lineEndTip, tip, &MvCanvasView::lineEndTipChanged);
}

void MvCanvasView::setLineDashPattern(const QList<qreal> &pattern)
{
    if (sameDoubles(m_lineDashPattern, pattern))
        return;
    m_lineDashPattern = pattern;
    emit lineDashPatternChanged();
}

void MvCanvasView::setFillColor(const QColor &color)
{
    assignAndNotify(this, m_fillColor, color, &MvCanvasView::fillColorChanged);
}

void MvCanvasView::setDefaultBackgroundColor(const QColor &color)
{
    assignAndNotify(this, m_defaultBackgroundColor, color, &MvCanvasView::defaultBackgroundColorChanged);
}

MvSelectionView *MvCanvasView::selection() const
{
    return m_selection;
}

// Swaps the selection object and moves the canvas's wiring with it. The connections are kept in a
// list so that precisely those of the old selection can be cut, and null is a valid value that
// leaves the canvas without a selection.
void MvCanvasView::setSelection(MvSelectionView *selection)
{
    if (m_selection == selection)
        return;
    if (m_selection) {
        // The old selection lets go of the page while it is still connected, so any deselection it
        // announces in doing so still reaches onViewDeselected() and the views get their normal
        // state back.
        m_selection->setPageView(nullptr);
        for (const QMetaObject::Connection &connection : std::as_const(m_selectionConnections))
            disconnect(connection);
    }
    m_selectionConnections.clear();
    m_selection = selection;
    if (selection) {
        selection->setPageView(m_pageView);
        // Among sibling items a z of 1 draws above those left at the default 0, whatever order
        // they were created in, which keeps selection marks above page and staging layers.
        selection->setZ(1);
        m_selectionConnections = {
            connect(selection, &MvSelectionView::selectionChanged, this,
                    &MvCanvasView::onSelectionChanged),
            connect(selection, &MvSelectionView::countChanged, this,
                    &MvCanvasView::onSelectionCountChanged),
            connect(selection, &MvSelectionView::viewSelected, this,
                    &MvCanvasView::onViewSelected),
            connect(selection, &MvSelectionView::viewDeselected, this,
                    &MvCanvasView::onViewDeselected),
            // A selection destroyed behind the canvas leaves no selection.
            connect(selection, &QObject::destroyed, this,
                    [this]() {
                        // Both steps are repeated here because they settle separate things: the
                        // first announces the change, the second corrects m_hasSelection.
                        onSelectionChanged();
                        onSelectionCountChanged();
                    }),
        };
    }
    // Called by hand, since exchanging the object does not itself make the new selection emit
    // anything. The count step stays silent unless having a selection really flips.
    onSelectionChanged();
    onSelectionCountChanged();
}

QList<QQuickItem *> MvCanvasView::tools() const
{
    return living(m_tools);
}

void MvCanvasView::setTools(const QList<QQuickItem *> &tools)
{
    // The comparison uses the tools still alive. If A and B were set and B has been deleted,
    // setting just A is no change: the dead guard stays in the list, where tools() and
    // activeDrawingTool() skip it.
    if (this->tools() == tools)
        return;
    m_tools = QList<QPointer<QQuickItem>>(tools.cbegin(), tools.cend());
    emit toolsChanged();
}

MvPathShape *MvCanvasView::eraser() const
{
    return m_eraser;
}

void MvCanvasView::setEraser(MvPathShape *shape)
{
    assignAndNotify(this, m_eraser, shape, &MvCanvasView::eraserChanged);
}

MvPathShape *MvCanvasView::deathray() const
{
    return m_deathray;
}

void MvCanvasView::setDeathray(MvPathShape *shape)
{
    assignAndNotify(this, m_deathray, shape, &MvCanvasView::deathrayChanged);
}

MvPathShape *MvCanvasView::laserPointer() const
{
    return m_laserPointer;
}

void MvCanvasView::setLaserPointer(MvPathShape *shape)
{
    assignAndNotify(this, m_laserPointer, shape, &MvCanvasView::laserPointerChanged);
}

// Falls back to the canvas's own coordinator, which is made in the constructor, so the edit
// methods below can use the result without a null check.
MvSceneCoordinator *MvCanvasView::coordinator() const
{
    return m_coordinator ? m_coordinator.data() : m_defaultCoordinator;
}

void MvCanvasView::setCoordinator(MvSceneCoordinator *coordinator)
{
    // Null means "back to the default", so m_coordinator is not set to null by this setter and
    // resetting twice emits one signal.
    MvSceneCoordinator *target = coordinator ? coordinator : m_defaultCoordinator;
    if (m_coordinator == target)
        return;
    // Without this, the later death of a coordinator already replaced would put the default one in
    // charge over the coordinator set here.
    disconnect(m_coordinatorConnection);
    m_coordinator = target;
    // A coordinator destroyed while current leaves the default one in charge; say so.
    if (target != m_defaultCoordinator) {
        m_coordinatorConnection = connect(target, &QObject::destroyed, this, [this]() {
            m_coordinator = m_defaultCoordinator;
            emit coordinatorChanged();
        });
    }
    emit coordinatorChanged();
}

MvSceneModel *MvCanvasView::sceneModel() const
{
    return m_sceneModel;
}

// Rebinds the canvas in a fixed order: what hangs on the old scene is let go first, the new scene
// is made ready and connected, then m_sceneModel changes and views, scales and current page follow
// it. The two closing signals go out when all of this agrees. Null unbinds and leaves no page.
void MvCanvasView::setSceneModel(MvSceneModel *scene)
{
    if (m_sceneModel == scene)
        return;
    // Done while the old page and its views are still bound, because deselecting touches both
    // through onViewDeselected().
    if (m_selection)
        m_selection->deselectAll();
    disconnectScene();
    // Views staged for the old scene's page can never be committed.
    discardStagedViews();
    m_staging->finishHandovers();
    if (scene) {
        // Prepared before it is connected: a first page inserted here would otherwise emit
        // pageCountChanged while pageCount() still reads the old scene. That page also misses the
        // itemInserted connection and gets its scale range from applyScalesToPages() below.
        prepareScene(scene);
        connectScene(scene);
    }
    m_sceneModel = scene;
    // Reads the viewport through m_sceneModel, so it must follow the assignment.
    sizeStagingLayerToViewport();
    // m_pageModel still names a page of the old scene, which the new list does not contain. The
    // current index is therefore -1, the old views are deleted and only held pages can get one;
    // the views around the first page come with the page switch below.
    refresh();
    applyScalesToPages();
    // showPage() compares with the old page and releases the coordinator's grants on it before
    // moving on, which is why m_pageModel was not cleared earlier. A scene without pages, or no
    // scene, gives -1.
    setPageIndex(scene && scene->pageCount() > 0 ? 0 : -1);
    emit pageCountChanged();
    emit sceneModelChanged();
}

int MvCanvasView::pageCount() const
{
    return m_sceneModel ? m_sceneModel->pageCount() : 0;
}

// Switches at once when no transaction is open and otherwise hands the switch to that transaction.
// The index is not checked here: showPage() turns one that is out of range into "no page".
void MvCanvasView::setPageIndex(int index)
{
    if (!m_sceneModel) {
        showPage(-1);
        return;
    }
    XTransaction *transaction = m_sceneModel->transaction();
    if (!transaction) {
        showPage(index);
        return;
    }
    // Inside an edit the switch belongs to it: undo shows the page shown before.
    const QPointer<MvCanvasView> self(this);
    // Copied now, since m_pageIndex will have moved on by the time an undo runs.
    const int previous = m_pageIndex;
    // The history belongs to the scene and may outlive this canvas, hence the guarded pointer:
    // undo then simply does nothing here. Only the index is recorded, so undo and redo show
    // whichever page stands at that position when they run.
    transaction->trackUndo(m_sceneModel, QStringLiteral("pageIndex"), [self, previous]() {
        if (self)
            self->showPage(previous);
    });
    transaction->trackRedo(m_sceneModel, QStringLiteral("pageIndex"), [self, index]() {
        if (self)
            self->showPage(index);
    });
}

MvPageView *MvCanvasView::pageView() const
{
    return m_pageView;
}

MvPageModel *MvCanvasView::pageModel() const
{
    return m_pageModel;
}

void MvCanvasView::setMinScale(double scale)
{
    if (sameDouble(m_minScale, scale))
        return;
    m_minScale = scale;
    // The pages take the new limit before the signal, so a slot that reads a page's scale range
    // already finds it changed.
    applyScalesToPages();
    emit minScaleChanged();
}

void MvCanvasView::setMaxScale(double scale)
{
    if (sameDouble(m_maxScale, scale))
        return;
    m_maxScale = scale;
    applyScalesToPages();
    emit maxScaleChanged();
}

void MvCanvasView::setIsNavigationEnabled(bool enabled)
{
    assignAndNotify(this, m_isNavigationEnabled, enabled, &MvCanvasView::isNavigationEnabledChanged);
}

void MvCanvasView::setIsDrawingPointEnabled(bool enabled)
{
    assignAndNotify(this, m_isDrawingPointEnabled, enabled, &MvCanvasView::isDrawingPointEnabledChanged);
}

void MvCanvasView::setNonExclusivePointerGrabMode(bool on)
{
    assignAndNotify(this, m_nonExclusivePointerGrabMode, on, &MvCanvasView::nonExclusivePointerGrabModeChanged);
}

void MvCanvasView::setIsLongTapEnabled(bool enabled)
{
    assignAndNotify(this, m_isLongTapEnabled, enabled, &MvCanvasView::isLongTapEnabledChanged);
}

void MvCanvasView::setMouseWheelActive(bool active)
{
    assignAndNotify(this, m_mouseWheelActive, active, &MvCanvasView::mouseWheelActiveChanged);
}

// ---- layers and lookups ----

QQuickItem *MvCanvasView::pageContentLayer() const
{
    return m_pageView ? m_pageView->contentLayer() : nullptr;
}

QQuickItem *MvCanvasView::pageBackgroundLayer() const
{
    return m_pageView ? m_pageView->backgroundLayer() : nullptr;
}

QQuickItem *MvCanvasView::pageStagingLayer() const
{
    return m_stagingLayer;
}

QQuickItem *MvCanvasView::findItemView(MvItemModel *model, bool includingBackground) const
{
    // Null does not always mean that the item is unknown: its page may be too far away to have a
    // view at present. Callers need another way to an answer, as itemsBoundingRect() has with its
    // model-based branch.
    if (!model)
        return nullptr;
    MvPageView *view = findPageView(model->page());
    return view ? view->findItemView(model, includingBackground) : nullptr;
}

QQuickItem *MvCanvasView::findItemView(MvItemModel *model) const
{
    return findItemView(model, false);
}

// Measures each item by its view where there is one and by its model where there is none, then
// takes the bounds of all corners collected. Null entries are skipped, and a list that yields no
// corner gives an empty rectangle at the origin.
QRectF MvCanvasView::itemsBoundingRect(const QList<MvItemModel *> &items) const
{
    // Corners rather than rectangle unions: a zero-height line still counts.
    QList<QPointF> corners;
    for (MvItemModel *item : items) {
        if (!item)
            continue;
        if (QQuickItem *view = findItemView(item)) {
            const QRectF local = itemRect(view, true);
            const QRectF mapped = mapRectToParent(view, local);
            // Two opposite corners are enough here, because the mapped rectangle is already
            // upright in the parent's coordinates.
            corners << mapped.topLeft() << mapped.bottomRight();
            continue;
        }
        QRectF local(0, 0, item->width(), item->height());
        if (auto *line = qobject_cast<MvLineModel *>(item)) {
            // A line's thickness lies half on each side of its axis: with height 0 and line width
            // 4 the rectangle reaches from -2 to 2.
            const double half = line->lineWidth() / 2;
            local.adjust(0, -half, 0, half);
        }
        // All four corners are mapped one by one, since after a mapping that turns the item any of
        // them can be the outermost.
        corners << item->mapToPage(local.topLeft()) << item->mapToPage(local.topRight())
                << item->mapToPage(local.bottomLeft()) << item->mapToPage(local.bottomRight());
    }
    if (corners.isEmpty())
        return QRectF(0, 0, 0, 0);
    return pointsBoundingRect(corners);
}

// Works out the scale that fits the whole viewport into the canvas, centred, with bars on two
// sides if the proportions differ. For a canvas of 1000 x 800 and a viewport of 2000 x 1000 it is
// min(0.5, 0.8) = 0.5 with offset (0, 150). A result of 0 means that there is nothing to map, and
// the offset is then left untouched.
double MvCanvasView::viewportFactor(QPointF *offset) const
{
    const QSizeF viewport = viewportSize();
    if (viewport.width() <= 0 || viewport.height() <= 0 || width() <= 0 || height() <= 0)
        return 0.0;
    const double k = std::min(width() / viewport.width(), height() / viewport.height());
    if (offset) {
        *offset = QPointF((width() - viewport.width() * k) / 2,
                          (height() - viewport.height() * k) / 2);
    }
    return k;
}

QPointF MvCanvasView::mapFromViewport(double x, double y) const
{
    QPointF offset;
    const double k = viewportFactor(&offset);
    // Until both canvas and viewport have a size there is no mapping, and the origin is returned.
    // With the factor 0.5 and offset (0, 150), viewport point (2000, 1000) becomes (1000, 650).
    if (k <= 0)
        return QPointF(0, 0);
    return QPointF(k * x + offset.x(), k * y + offset.y());
}

QRectF MvCanvasView::mapFromViewport(double x, double y, double w, double h) const
{
    QPointF offset;
    const double k = viewportFactor(&offset);
    if (k <= 0)
        return QRectF();
    // The offset moves the corner only; width and height are scaled but not shifted.
    return QRectF(k * x + offset.x(), k * y + offset.y(), k * w, k * h);
}

QPointF MvCanvasView::mapToViewport(double x, double y) const
{
    QPointF offset;
    const double k = viewportFactor(&offset);
    // Also keeps the division below from running with a factor of 0. It undoes mapFromViewport():
    // (1000, 650) with factor 0.5 and offset (0, 150) gives (2000, 1000) again.
    if (k <= 0)
        return QPointF(0, 0);
    return QPointF((x - offset.x()) / k, (y - offset.y()) / k);
}

QRectF MvCanvasView::mapToViewport(double x, double y, double w, double h) const
{
    QPointF offset;
    const double k = viewportFactor(&offset);
    if (k <= 0)
        return QRectF();
    return QRectF((x - offset.x()) / k, (y - offset.y()) / k, w / k, h / k);
}

QSizeF MvCanvasView::viewportSize() const
{
    // A default QSizeF is -1 x -1, so without a scene the size checks in viewportFactor() fail and
    // the mappings return their empty results.
    return m_sceneModel ? m_sceneModel->viewport() : QSizeF();
}

void MvCanvasView::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    m_pageLayer->setSize(newGeometry.size());
    if (m_pagePicture)
        m_pagePicture->setSize(newGeometry.size());
    // Hidden page views are resized too, so that a switch to one of them shows it at the right
    // size without a further layout step.
    for (MvPageView *view : std::as_const(m_pageViews))
        view->setSize(newGeometry.size());
    // The staging layer is not given the canvas's size: it keeps that of the viewport, and a
    // resize only alters its position and scale.
    fitStagingLayer();
}

// The page views are drawn into a picture that the canvas shows in their place, so that a frame
// in which only the pen moves does not draw them again.
//
// With the OpenGL scene graph that picture is the layer of the page views: its renderer leaves a
// layer's items out of the frame. The software scene graph does neither: every frame it visits,
// and clips against the changed area, every node of the window's tree, including those of a
// layer's hidden items (tens of thousands on a full page), and its layer repaints the whole
// texture after any change (seconds after every committed stroke). There an MvPagePicture shows
// the page views, repainting only the changed area, and the page views sit under a holder whose
// nodes the window leaves out of its tree (see keepPageViewsOutOfFrame).
void MvCanvasView::makePageLayer()
{
    // Decided once, at construction. With other backends m_pageHolder and m_pagePicture stay
    // unset, and geometryChange() and keepPageViewsOutOfFrame() test for that.
    if (QQuickWindow::sceneGraphBackend() != QLatin1String("software")) {
        m_pageLayer = new QQuickItem(this);
        setLayerEnabled(m_pageLayer, true);
        return;
    }
    m_pageHolder = new QQuickItem(this);
    m_pageLayer = new QQuickItem(m_pageHolder);
    auto *picture = new MvPagePicture(this);
    picture->setSourceItem(m_pageLayer);
    m_pagePicture = picture;
    keepPageViewsOutOfFrame();
}

// The window leaves an item's nodes out of its tree when the item is not meant to be visible,
// and delivers input only to items that are visible. The holder is marked "not meant to be
// visible" without being hidden, so its page views keep taking input (link badges, media
// controls) and read as visible, while the window draws them only through the picture. Its
// visibility is brought in line again whenever the canvas's own changes.
void MvCanvasView::keepPageViewsOutOfFrame()
{
    if (m_pageHolder)
        MvFrameExclusion::keepOutOfFrame(m_pageHolder);
}

void MvCanvasView::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    // A new parent counts as well, because whether an item is effectively visible depends on its
    // ancestors.
    if (change == ItemVisibleHasChanged || change == ItemParentHasChanged)
        keepPageViewsOutOfFrame();
}

void MvCanvasView::setLayerEnabled(QQuickItem *item, bool enabled) const
{
    // "layer" is a grouped QML property of every item; its object carries "enabled".
    if (auto *layer = qvariant_cast<QObject *>(item->property("layer")))
        layer->setProperty("enabled", enabled);
}

// Places the staging layer so that page coordinates used inside it land where the page view shows
// them. It has to run again whenever canvas size, viewport, page, page scale or visible area
// changes. Without a page or a usable factor the layer stays as it was.
void MvCanvasView::fitStagingLayer()
{
    if (!m_pageModel)
        return;
    QPointF offset;
    const double k = viewportFactor(&offset);
    if (k <= 0)
        return;
    const double s = m_pageModel->scale();
    const QPointF topLeft = m_pageModel->visibleRect().topLeft();
    // Example: factor 0.5, offset (0, 150), page scale 2 and visible corner (100, 50) give the
    // product 1 and the position (-100, 100). The page point (100, 50) then falls on (0, 150), the
    // corner of the fitted viewport.
    m_stagingLayer->setPosition(offset - topLeft * (s * k));
    m_stagingLayer->setScale(k * s);
}

void MvCanvasView::sizeStagingLayerToViewport()
{
    // The size is in the viewport's own units; the layer's scale turns it into canvas units.
    m_stagingLayer->setSize(viewportSize());
}

// ---- scene and pages ----

void MvCanvasView::prepareScene(MvSceneModel *scene)
{
    // The module must be known before views are made, as ensurePageView() asks it first and turns
    // to the page's own module only when the canvas has none.
    setModule(scene->module());
    if (scene->viewport().isEmpty()) {
        // Before the canvas is shown it has no window; the primary screen stands in.
        QScreen *screen = window() ? window()->screen() : nullptr;
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen) {
            // The screen's size is in device-independent units, and the ratio turns it into
            // physical pixels. A fractional ratio may leave fractions, hence the rounding: 1707 x
            // 1067 at 1.5 is 2560.5 x 1600.5 and becomes 2561 x 1601.
            const QSizeF size = QSizeF(screen->size()) * screen->devicePixelRatio();
            scene->setViewport(QSizeF(std::round(size.width()), std::round(size.height())));
        } else {
            qWarning("[FAIL] no screen to take the scene's viewport from");
        }
    }
    // An empty scene gets one page, so that index 0 can be shown after binding. If the insertion
    // yields nothing, the scene stays empty and setSceneModel() goes to -1.
    if (scene->pageCount() == 0) {
        if (MvPageModel *page = scene->insertPage(scene->pageCount(), QVariantMap())) {
            page->setBackgroundColor(m_defaultBackgroundColor);
            page->setBackgroundStyle(MvPageModel::StyleNone);
        }
    }
}

void MvCanvasView::connectScene(MvSceneModel *scene)
{
    // The assignment replaces the stored handles, so disconnectScene() must have run before;
    // otherwise the old connections would stay live with no way left to cut them.
    m_sceneConnections = {
        connect(scene, &MvSceneModel::pageCountChanged, this, &MvCanvasView::pageCountChanged),
        // Pages may join after the binding (a document shown while it is still read): they
        // take the canvas's scale range like the others.
        connect(scene->pages(), &MvPageModelList::itemInserted, this,
                [this](MvPageModel *page) {
                    page->setMinScale(m_minScale);
                    page->setMaxScale(m_maxScale);
                }),
        connect(scene, &MvSceneModel::viewportChanged, this,
                [this]() {
                    // Both steps are needed: the layer's size is the viewport itself, and the
                    // fitting factor is derived from it.
                    sizeStagingLayerToViewport();
                    fitStagingLayer();
                }),
        connect(scene, &QObject::destroyed, this, &MvCanvasView::onSceneDestroyed),
    };
}

void MvCanvasView::disconnectScene()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_sceneConnections))
        disconnect(connection);
    m_sceneConnections.clear();
}

void MvCanvasView::onSceneDestroyed()
{
    // The scene is half destroyed: nothing of it is asked any more (no coordinator release),
    // the canvas only lets go of its pages and views.
    disconnectScene();
    disconnect(m_visibleRectConnection);
    discardStagedViews();
    m_staging->finishHandovers();
    // Page, index and view are cleared before refresh(). adoptCurrentPageView() then finds null on
    // both sides and returns without a signal, so pageIndexChanged goes out once, below, together
    // with the other two.
    m_pageIndex = -1;
    m_pageModel = nullptr;
    m_pageView = nullptr;
    // The selection lets go of the page view before refresh() drops the views.
    if (m_selection)
        m_selection->setPageView(nullptr);
    refresh();
    emit pageIndexChanged();
    emit pageCountChanged();
    emit sceneModelChanged();
}

void MvCanvasView::applyScalesToPages()
{
    if (!m_sceneModel)
        return;
    for (MvPageModel *page : m_sceneModel->pages()->items()) {
        page->setMinScale(m_minScale);
        page->setMaxScale(m_maxScale);
    }
}

// The one place that changes the current page. It leaves the old page while that is still current,
// sets index and model, brings the views in line, hands the new view to selection and staging
// layer, and announces the switch last.
void MvCanvasView::showPage(int index)
{
    MvPageModel *page = pageModelAt(index);
    // An index out of range becomes -1, so m_pageIndex is at least 0 exactly when a page is shown
    // after a switch.
    if (!page)
        index = -1;
    if (page == m_pageModel) {
        // The same page at another index (pages moved).
        if (index != m_pageIndex) {
            m_pageIndex = index;
            emit pageIndexChanged();
        }
        // Since no page equals no page, a second request for "none" also ends here, without
        // deselecting or touching views.
        return;
    }
    // Gives back what the coordinator granted on the page being left.
    tryDeselectAll();
    // Stand-ins are drawn where the current page is: none may show on the next one.
    m_staging->finishHandovers();
    // Otherwise scrolling or zooming a page already left would go on refitting the staging layer,
    // and the handle to that connection would be lost when it is overwritten below.
    disconnect(m_visibleRectConnection);
    m_pageIndex = index;
    // Must be set before updatePageViews(), which measures each page's distance from m_pageModel.
    m_pageModel = page;
    updatePageViews();
    // Looked up only now, because the view may have been made in the step before. It is null when
    // the registry could not make one.
    m_pageView = page ? m_pageViews.value(page, nullptr) : nullptr;
    if (m_selection)
        m_selection->setPageView(m_pageView);
    if (page) {
        fitStagingLayer();
        m_visibleRectConnection = connect(page, &MvPageModel::visibleRectChanged, this,
                                          &MvCanvasView::fitStagingLayer);
    }
    updatePageVisibility();
    // Emitted last, so that a slot finds index, page, view, selection and visibility all in
    // agreement.
    emit pageIndexChanged();
}

void MvCanvasView::updatePageVisibility()
{
    // Showing no page hides every page view, so "no page" is what the user sees too.
    for (MvPageView *view : std::as_const(m_pageViews))
        view->setVisible(view == m_pageView);
}

MvPageView *MvCanvasView::findPageView(MvPageModel *page) const
{
    return page ? m_pageViews.value(page, nullptr) : nullptr;
}

MvPageView *MvCanvasView::pageViewAt(int index) const
{
    return findPageView(pageModelAt(index));
}

MvPageModel *MvCanvasView::pageModelAt(int index) const
{
    if (!m_sceneModel || index < 0 || index >= m_sceneModel->pageCount())
        return nullptr;
    return m_sceneModel->page(index);
}

int MvCanvasView::indexOfPage(MvPageModel *page) const
{
    if (!page || !m_sceneModel)
        return -1;
    return m_sceneModel->indexOfPage(page);
}

// Rebuilds the map of page views from the page layer's children. Views whose page is still in the
// scene and near enough, or held, are reused; the others are deleted. Then the remaining pages
// that need a view get one, each view is brought in line with its page, and the current view is
// picked again.
void MvCanvasView::refresh()
{
    m_pageViews.clear();
    // The loop works on a list of its own, since deleteView() takes children out of the layer
    // while it runs.
    const QList<QQuickItem *> children = m_pageLayer->childItems();
    if (!m_sceneModel) {
        for (QQuickItem *child : children)
            deleteView(child);
        adoptCurrentPageView();
        return;
    }
    const QList<MvPageModel *> pages = m_sceneModel->pages()->items();
    // Is -1 when there is no current page or it belongs to another scene; then only held pages
    // qualify for a view.
    const int current = pages.indexOf(m_pageModel);
    for (QQuickItem *child : children) {
        auto *view = qobject_cast<MvPageView *>(child);
        if (!view)
            continue;
        MvPageModel *page = view->model();
        const int index = page ? pages.indexOf(page) : -1;
        // The first view found for a page wins. A second one for the same page, one without a page
        // and one beyond the keeping distance all go.
        if (index >= 0 && !m_pageViews.contains(page)
            && wantsPageView(page, index, current, KeptPages))
            m_pageViews.insert(page, view);
        else
            deleteView(view);
    }
    // A view that was reused is refreshed even where the page lies too far away to be given a new
    // one.
    for (int i = 0; i < pages.size(); ++i) {
        if (m_pageViews.contains(pages.at(i)) || wantsPageView(pages.at(i), i, current, NearbyPages))
            refreshPage(pages.at(i));
    }
    adoptCurrentPageView();
}

// Callers pass NearbyPages when deciding to make a view and KeptPages when deciding to keep one,
// so the two limits can differ and paging back and forth need not delete and rebuild the same
// view. With distance 2 and current page 5, pages 3 to 7 qualify; a held page qualifies at any
// distance.
bool MvCanvasView::wantsPageView(MvPageModel *page, int index, int current, int distance) const
{
    if (m_pageViewHolds->isHeld(page))
        return true;
    return current >= 0 && index >= 0 && std::abs(index - current) <= distance;
}

// The light counterpart of refresh(): it adds and removes views after a page switch or the end of
// a hold, but does not refresh those that stay.
void MvCanvasView::updatePageViews()
{
    if (!m_sceneModel)
        return;
    const QList<MvPageModel *> pages = m_sceneModel->pages()->items();
    const int current = pages.indexOf(m_pageModel);
    for (int i = 0; i < pages.size(); ++i) {
        MvPageModel *page = pages.at(i);
        if (MvPageView *view = m_pageViews.value(page, nullptr)) {
            if (!wantsPageView(page, i, current, KeptPages)) {
                // Removed from the map first, so that no lookup can return a view that is waiting
                // for its deletion.
                m_pageViews.remove(page);
                deleteView(view);
            }
        } else if (wantsPageView(page, i, current, NearbyPages)) {
            showPageView(page);
        }
    }
}

// Gives the holder a view of a page however far it is from the current one, and keeps that view
// until releasePageView(). Null means that the page is not in the scene or that no view could be
// made; in the second case the hold stays registered.
MvPageView *MvCanvasView::holdPageView(MvPageModel *page, QObject *holder)
{
    const int index = indexOfPage(page);
    if (index < 0) {
        // Asking for a page outside the scene also ends what this holder held before, so an old
        // hold does not linger.
        m_pageViewHolds->release(holder);
        return nullptr;
    }
    // Registered before the view is made, so that a check of the views in between already counts
    // the page as wanted. A view that exists is returned as it is, without a refresh.
    m_pageViewHolds->hold(page, holder);
    if (MvPageView *view = m_pageViews.value(page, nullptr))
        return view;
    return showPageView(page);
}

void MvCanvasView::releasePageView(QObject *holder)
{
    m_pageViewHolds->release(holder);
}

void MvCanvasView::refreshPage(MvPageModel *page)
{
    // A page that is not (or no longer) in the bound scene gets no view: refresh() would only
    // delete it again.
    const int index = indexOfPage(page);
    if (index < 0)
        return;
    // A far page gets its view, made from its items, when it comes near.
    if (!m_pageViews.contains(page)
        && !wantsPageView(page, index, indexOfPage(m_pageModel), NearbyPages))
        return;
    // When the current page had no view until now, the canvas has to take up the new one; if it is
    // the view already in use, adoptCurrentPageView() returns at once.
    if (showPageView(page) && page == m_pageModel)
        adoptCurrentPageView();
}

// The page's view, made if it has none, shown only when the page is the current one, and
// brought in line with the page's items.
MvPageView *MvCanvasView::showPageView(MvPageModel *page)
{
    MvPageView *view = ensurePageView(page);
    if (view) {
        // Views made ahead for neighbouring pages, or for a holder, must stay hidden, or they
        // would be drawn over the current page.
        view->setVisible(page == m_pageModel);
        view->refresh();
    }
    return view;
}

// Returns the page's view or makes one through the module's registry. It only makes and registers
// the view; matching it with the page's items is left to showPageView(). Without a page, a module
// or a usable result it returns null and leaves the map as it was.
MvPageView *MvCanvasView::ensurePageView(MvPageModel *page)
{
    if (!page)
        return nullptr;
    if (MvPageView *view = m_pageViews.value(page, nullptr))
        return view;
    MvModule *module = m_module ? m_module.data() : page->module();
    if (!module) {
        qWarning("[FAIL] no registry to make a page view for %s", qPrintable(page->objectName()));
        return nullptr;
    }
    // Created directly in the page layer, because refresh() finds the existing views as that
    // layer's children.
    QQuickItem *item = module->createPageView(m_pageLayer, QVariantMap());
    auto *view = qobject_cast<MvPageView *>(item);
    if (!view) {
        // The registry logged why it made nothing; something that is no page view is dropped.
        if (item) {
            qWarning("[FAIL] the registry's page view is no MVLPageView");
            deleteView(item);
        }
        return nullptr;
    }
    view->setModel(page);
    view->setSize(size());
    // Registered only after the checks, so the map holds nothing but real page views that have
    // their model and size.
    m_pageViews.insert(page, view);
    return view;
}

// Follows a change of the current page's view while the page itself stays the same, for instance
// after refresh() replaced or removed it. Page switches do the same work in showPage().
void MvCanvasView::adoptCurrentPageView()
{
    MvPageView *view = m_pageModel ? m_pageViews.value(m_pageModel, nullptr) : nullptr;
    if (view == m_pageView)
        return;
    m_pageView = view;
    if (m_selection)
        m_selection->setPageView(view);
    fitStagingLayer();
    updatePageVisibility();
    // The index need not have moved: the signal tells listeners that the view behind it is another
    // one.
    emit pageIndexChanged();
}

// ---- page operations ----

MvPageModel *MvCanvasView::insertPage(int at, const QVariantMap &props)
{
    // The helper lives for this one call, as in the page operations that follow, so whatever must
    // last has to be kept in the canvas or in the models.
    return MvCanvasPageOps(this).insertPage(at, props);
}

MvImageModel *MvCanvasView::insertPageImage(const QUrl &imageUrl, const QVariantMap &props)
{
    return MvCanvasPageOps(this).insertPageImage(imageUrl, props);
}

bool MvCanvasView::duplicatePage(int from, int to, const QVariantMap &props)
{
    return MvCanvasPageOps(this).duplicatePage(from, to, props);
}

bool MvCanvasView::movePage(int from, int to)
{
    return MvCanvasPageOps(this).movePage(from, to);
}

bool MvCanvasView::deletePage(int at)
{
    return MvCanvasPageOps(this).deletePage(at);
}

bool MvCanvasView::updatePage(MvPageModel *page, const QVariantMap &props)
{
    return MvCanvasPageOps(this).updatePage(page, props);
}

bool MvCanvasView::updateBackgroundColor(const QColor &color)
{
    return MvCanvasPageOps(this).updateBackgroundColor(color);
}

bool MvCanvasView::updateBackgroundStyle(int style)
{
    return MvCanvasPageOps(this).updateBackgroundStyle(style);
}

bool MvCanvasView::updateBackgroundImage(const QUrl &url)
{
    return MvCanvasPageOps(this).updateBackgroundImage(url);
}

// ---- selection wiring ----

void MvCanvasView::onSelectionChanged()
{
    emit selectionChanged();
    if (m_selection) {
        const QList<MvItemModel *> models = m_selection->models();
        // A lone selected item loses the transient mark that onViewSelected() sets; with two or
        // more selected, the marks stay. The list may hold a null entry, hence the second test.
        if (models.size() == 1 && models.first())
            models.first()->setIsContentTransient(false);
    }
}

void MvCanvasView::onSelectionCountChanged()
{
    // Only the step between none and some is announced: going from two selected items to three
    // emits nothing here.
    const bool has = m_selection && !m_selection->models().isEmpty();
    if (has == m_hasSelection)
        return;
    m_hasSelection = has;
    emit hasSelectionChanged();
}

void MvCanvasView::onViewSelected(QQuickItem *view)
{
    if (!view)
        return;
    // State and transient mark are set as a pair, and onViewDeselected() takes both back; a change
    // to one of the two methods needs its match in the other.
    view->setState(QStringLiteral("active"));
    if (MvItemModel *model = MvItemModel::modelOfView(view))
        model->setIsContentTransient(true);
}

void MvCanvasView::onViewDeselected(QQuickItem *view)
{
    if (!view)
        return;
    // An empty name returns a Qt Quick item to its base state, which undoes "active".
    view->setState(QString());
    if (MvItemModel *model = MvItemModel::modelOfView(view))
        model->setIsContentTransient(false);
}

// ---- staging ----

QQuickItem *MvCanvasView::stageItemView(MvModuleItem::Type type)
{
    return m_staging->stageItemView(type);
}

MvItemModel *MvCanvasView::stagedModel(QQuickItem *view) const
{
    return m_staging->stagedModel(view);
}

void MvCanvasView::commitStagedViews(const QList<QQuickItem *> &views)
{
    m_staging->commitStagedViews(views);
}

void MvCanvasView::discardStagedViews()
{
    m_staging->discardStagedViews();
}

qsizetype MvCanvasView::pendingHandovers() const
{
    return m_staging->pendingHandovers();
}

void MvCanvasView::applyDrawingDefaults(MvItemModel *model, const QStringList &explicitKeys) const
{
    m_staging->applyDrawingDefaults(model, explicitKeys);
}

MvDrawingTool *MvCanvasView::activeDrawingTool() const
{
    // Tools are asked in list order and the first active one wins. Two separate view classes can
    // act as a tool, so each cast is tried in turn; a tool already deleted fails both and is
    // passed over.
    for (const QPointer<QQuickItem> &item : m_tools) {
        MvDrawingTool *tool = nullptr;
        if (auto *painted = qobject_cast<MvPaintedDrawingToolView *>(item.data()))
            tool = painted;
        else if (auto *drawn = qobject_cast<MvDrawingToolView *>(item.data()))
            tool = drawn;
        if (tool && tool->isActive())
            return tool;
    }
    return nullptr;
}

std::function<QQuickItem *()> MvCanvasView::viewFactory(MvModuleItem::Type type)
{
    return m_staging->viewFactory(type);
}

std::function<MvPathShape *()> MvCanvasView::pathViewFactory(MvModuleItem::Type type)
{
    return m_staging->pathViewFactory(type);
}

std::function<KelboLineShape *()> MvCanvasView::lineViewFactory(MvModuleItem::Type type)
{
    return m_staging->lineViewFactory(type);
}

std::function<MvCalligraphyShape *()> MvCanvasView::calligraphyViewFactory(MvModuleItem::Type type)
{
    return m_staging->calligraphyViewFactory(type);
}

// ---- handlers ----

void MvCanvasView::setTouchHandlerFactory(TouchHandlerFactory factory)
{
    m_touchHandlerFactory = std::move(factory);
    // The handler for the current mode is made again at once, so the factory takes effect without
    // a mode switch. Unlike setMode(), this does not call finish() on the old handler, so it
    // belongs between gestures.
    m_currentHandler = createTouchHandler(m_mode);
}

std::shared_ptr<MvTouchHandler> MvCanvasView::createTouchHandler(int mode)
{
    // A factory may return null for modes it has no interest in; those get the built-in handler.
    // It therefore needs to know only the modes it replaces.
    if (m_touchHandlerFactory) {
        if (std::shared_ptr<MvTouchHandler> handler = m_touchHandlerFactory(this, mode))
            return handler;
    }
    return createBuiltInTouchHandler(mode);
}

std::shared_ptr<MvTouchHandler> MvCanvasView::createBuiltInTouchHandler(int mode)
{
    switch (mode) {
    case ModePolyline:
        // The pen follows the stationery tools and draws one stroke per contact.
        return std::make_shared<MvCreatePathHandler>(this, true, true,
                                                     pathViewFactory(MvModuleItem::TypePolyline));
    case ModePolygon:
        return std::make_shared<MvCreatePathHandler>(this, false, false,
                                                     pathViewFactory(MvModuleItem::TypePolygon));
    case ModeTable:
        // A table's view is no path shape: the factory yields none and the pen draws nothing.
        return std::make_shared<MvCreatePathHandler>(this, false, false,
                                                     pathViewFactory(MvModuleItem::TypeTable));
    // ---- creation ----
    case ModeRect:
        // The box-shaped items share one handler class and differ only in the view that the
        // factory makes for them.
        return std::make_shared<MvCreateBoxHandler>(this, viewFactory(MvModuleItem::TypeRect));
    case ModeOval:
        return std::make_shared<MvCreateBoxHandler>(this, viewFactory(MvModuleItem::TypeOval));
    case ModeRevealer:
        return std::make_shared<MvCreateBoxHandler>(this, viewFactory(MvModuleItem::TypeRevealer));
    case ModeLine:
        // One line at a time.
        return std::make_shared<MvCreateLineHandler>(this, false,
                                                     lineViewFactory(MvModuleItem::TypeLine));
    case ModeCalligraphy:
        // The brush follows the stationery tools and draws one stroke per contact.
        return std::make_shared<MvCreateCalligraphyHandler>(
            this, true, true, calligraphyViewFactory(MvModuleItem::TypeCalligraphy));
    // ---- erasers, laser pointer, select ----
    case ModeSelect:
        return std::make_shared<MvSelectHandler>(this);
    case ModeEraser:
        return std::make_shared<MvEraserHandler>(this);
    case ModeDeathray:
        return std::make_shared<MvDeathrayHandler>(this);
    case ModeLaserPointer:
        return std::make_shared<MvLaserPointerHandler>(this);
    default:
        // Any other value pans and zooms.
        return m_navigateHandler;
    }
}

void MvCanvasView::setNavigateHandler(std::shared_ptr<MvTouchHandler> handler)
{
    // Null is refused because the default branch of createBuiltInTouchHandler() returns this
    // handler, and modes outside the table would be left without one.
    if (!handler)
        return;
    // Modes outside the table share the navigate handler; they follow the new one.
    const bool shared = m_currentHandler == m_navigateHandler;
    // The comparison above has to come first: after this assignment m_navigateHandler names the
    // new handler and the current one would no longer be recognised as shared.
    m_navigateHandler = std::move(handler);
    if (shared)
        m_currentHandler = m_navigateHandler;
}

void MvCanvasView::setHotkeyReporter(HotkeyReporter reporter)
{
    // A call on the class and not on a pipeline object, so the reporter is not tied to a single
    // canvas.
    MvCanvasPointerPipeline::setHotkeyReporter(std::move(reporter));
}

// ---- coordinated edits ----

bool MvCanvasView::isSpecialSingleItem(MvItemModel *item)
{
    // A locked item is not special, so trySelectItems() does not lift its read-only mark.
    if (!item || item->isLocked())
        return false;
    switch (item->type()) {
    case MvModuleItem::TypeBookmark:
    case MvModuleItem::TypeYoutube:
    case MvModuleItem::TypeSlides:
        return true;
    default:
        return false;
    }
}

MvSceneCoordinator::Confirm MvCanvasView::confirmFunction(const QJSValue &confirm)
{
    // Without a function to call, the coordinator receives an empty Confirm, the same value that
    // the methods below pass when they want no answer.
    if (!confirm.isCallable())
        return {};
    return [confirm](bool granted) { callConfirm(confirm, granted); };
}

void MvCanvasView::callConfirm(const QJSValue &confirm, bool granted)
{
    XQmlCallback(confirm).callWithValues({QJSValue(granted)});
}

// The agreed sign that an edit cannot take place: the script gets null where it would otherwise
// get a transaction, and has to test for it.
void MvCanvasView::callWithNull(const QJSValue &callback)
{
    XQmlCallback(callback).callWithValues({QJSValue(QJSValue::NullValue)});
}

// Runs the script's function with the transaction and tells whether the caller may commit. On true
// the transaction is alive and open. On false it has been abandoned or was finished by the script,
// and may already be deleted, so the caller must not touch it again.
bool MvCanvasView::runEdit(const QJSValue &callback, XTransaction *transaction) const
{
    // The script can commit or abandon the transaction itself, which ends its life during the
    // call; only this guard shows that afterwards.
    const QPointer<XTransaction> guard(transaction);
    QJSEngine *engine = qjsEngine(this);
    if (!engine) {
        qWarning("[FAIL] no script engine to hand \"%s\" to its callback",
                 qPrintable(transaction->title()));
        transaction->abandon();
        return false;
    }
    // The transaction deletes itself when finished; the script must never collect it.
    QJSEngine::setObjectOwnership(transaction, QJSEngine::CppOwnership);
    QJSValue function = callback;
    const QJSValue result = function.call({engine->toScriptValue(transaction)});
    if (!guard)
        return false;
    if (result.isError()) {
        // A half-done edit is not committed as if it had succeeded.
        qWarning("[FAIL] \"%s\" abandoned: %s", qPrintable(guard->title()),
                 qPrintable(result.toString()));
        guard->abandon();
        return false;
    }
    // Only a real boolean false cancels the edit. A function that returns nothing, null or 0 has
    // its changes kept.
    if (result.isBool() && !result.toBool()) {
        guard->abandon();
        return false;
    }
    // False for a transaction that the script has closed but that still exists, which keeps the
    // caller from committing it a second time.
    return guard->isOpen();
}

void MvCanvasView::trySelectAll()
{
    trySelectAll(QJSValue());
}

// Selects first and asks afterwards, so the user sees the selection without waiting; a refusal
// takes it back. The confirm function is called with false at once when there is no page, and
// otherwise with the coordinator's answer.
void MvCanvasView::trySelectAll(const QJSValue &confirm)
{
    MvPageModel *page = m_pageModel;
    if (!page) {
        callConfirm(confirm, false);
        return;
    }
    if (m_selection)
        m_selection->selectModels(page->items()->model(), false);
    // The answer may come after this method has returned, when canvas or page can be gone. Either
    // case is reported as a refusal.
    const QPointer<MvCanvasView> self(this);
    const QPointer<MvPageModel> guardedPage(page);
    coordinator()->tryAcquireAll(page, [self, guardedPage, confirm](bool granted) {
        if (!self || !guardedPage)
            granted = false;
        if (!granted && self && self->m_selection)
            self->m_selection->deselectAll();
        callConfirm(confirm, granted);
    });
}

void MvCanvasView::trySelectItems(const QList<MvItemModel *> &items)
{
    trySelectItems(items, QJSValue());
}

void MvCanvasView::trySelectItems(const QList<MvItemModel *> &items, const QJSValue &confirm)
{
    QList<MvItemModel *> chosen = items;
    // Nulls are dropped before the test for emptiness, so a list of nothing but nulls also means
    // "deselect all".
    chosen.removeAll(nullptr);
    if (chosen.isEmpty()) {
        tryDeselectAll(confirm);
        return;
    }
    // Only an item selected alone is treated as special; the same bookmark chosen together with
    // others goes through as an ordinary item.
    MvItemModel *special = chosen.size() == 1 && isSpecialSingleItem(chosen.first())
                               ? chosen.first()
                               : nullptr;
    // Lifted before the item is selected, in the hope of a grant; a refusal sets it again in the
    // answer below.
    if (special)
        special->setIsReadOnly(false);
    if (m_selection)
        m_selection->selectModels(chosen, false);

    // The coordinator is asked for whole groups, in page order after the given items.
    QList<MvItemModel *> requested = chosen;
    MvPageModel *page = m_pageModel ? m_pageModel.data() : chosen.first()->page();
    if (page) {
        const QSet<MvItemModel *> widened = page->expandToGroups(chosen);
        // A set, not a search of the list per item: a big selection would cost its square.
        QSet<MvItemModel *> listed(chosen.cbegin(), chosen.cend());
        // Example: with B chosen from a group whose page order is A, B, C, the request becomes B,
        // A, C. The selection itself was given only the chosen items.
        for (MvItemModel *item : page->items()->items()) {
            if (widened.contains(item) && !listed.contains(item)) {
                requested << item;
                listed.insert(item);
            }
        }
    }

    const QPointer<MvCanvasView> self(this);
    // Only the items chosen by the caller are watched; a group member added to the request may
    // disappear without turning the answer into a refusal.
    const QList<QPointer<MvItemModel>> guardedItems(chosen.cbegin(), chosen.cend());
    const QPointer<MvItemModel> guardedSpecial(special);
    coordinator()->tryAcquireItems(requested, [self, guardedItems, guardedSpecial,
                                               confirm](bool granted) {
        // An item gone by the answer cannot be edited: a refusal.
        if (!self || living(guardedItems).size() != guardedItems.size())
            granted = false;
        if (!granted && self && self->m_selection) {
            self->m_selection->deselectAll();
            if (guardedSpecial) {
                // Shown, not editable.
                guardedSpecial->setIsReadOnly(true);
                // Selected anew after the read-only mark is set, so the item stays marked on
                // screen although the edit right was refused.
                self->m_selection->selectModels({guardedSpecial.data()}, false);
            }
        }
        callConfirm(confirm, granted);
    });
}

void MvCanvasView::tryDeselectAll()
{
    tryDeselectAll(QJSValue());
}

// Clears the selection at once and then gives the page back to the coordinator. It acts on
// m_pageModel, so showPage() has to call it before it moves to the next page.
void MvCanvasView::tryDeselectAll(const QJSValue &confirm)
{
    MvPageModel *page = m_pageModel;
    if (!page) {
        callConfirm(confirm, false);
        return;
    }
    if (m_selection)
        m_selection->deselectAll();
    coordinator()->tryReleaseAll(page, confirmFunction(confirm));
}

void MvCanvasView::tryUpdatePage(MvPageModel *page, const QString &title, const QJSValue &callback)
{
    // Without a function there is nobody to make the edit, so the selection and the coordinator
    // are left alone too.
    if (!callback.isCallable())
        return;
    if (m_selection)
        m_selection->deselectAll();
    if (!page) {
        callWithNull(callback);
        return;
    }
    const QPointer<MvCanvasView> self(this);
    const QPointer<MvPageModel> guardedPage(page);
    // From here the outcome is one of two: the script gets null, or it gets a transaction. A
    // refusal returns before the release at the end, since nothing was granted.
    coordinator()->tryAcquireAll(page, [self, guardedPage, title, callback](bool granted) {
        if (!self || !guardedPage) {
            callWithNull(callback);
            return;
        }
        if (!granted) {
            callWithNull(callback);
            return;
        }
        // The script may destroy canvas or page while it runs, which is why both guards are tested
        // once more before the page is given back.
        XTransaction *transaction = guardedPage->createTransaction(title);
        if (!transaction) {
            callWithNull(callback);
        } else if (self->runEdit(callback, transaction)) {
            transaction->commit();
        }
        // The page is given back whether the edit was kept or not.
        if (self && guardedPage)
            self->coordinator()->tryReleaseAll(guardedPage, MvSceneCoordinator::Confirm());
    });
}

void MvCanvasView::tryUpdateItem(MvItemModel *item, const QString &title, const QJSValue &callback)
{
    if (!callback.isCallable())
        return;
    if (!item) {
        callWithNull(callback);
        return;
    }
    const QPointer<MvCanvasView> self(this);
    const QPointer<MvItemModel> guardedItem(item);
    // The grant is not returned after the edit, in contrast to tryUpdatePage(), which releases the
    // page each time.
    coordinator()->tryAcquireItems({item}, [self, guardedItem, title, callback](bool granted) {
        if (!self || !guardedItem || !granted) {
            callWithNull(callback);
            return;
        }
        self->updateGrantedItem(guardedItem, title, callback);
    });
}

void MvCanvasView::updateGrantedItem(MvItemModel *item, const QString &title,
                                     const QJSValue &callback)
{
    // Taken before the script runs, so that a comparison afterwards shows whether it changed the
    // item at all.
    const quint32 revision = item->revision();
    XTransaction *transaction = item->createTransaction(title);
    if (!transaction) {
        callWithNull(callback);
        return;
    }
    const QPointer<MvItemModel> guardedItem(item);
    if (!runEdit(callback, transaction))
        return;
    // Others are told only about a real change to an item they already know: an edit that left the
    // revision alone, or an item whose content is not yet valid, is committed without an
    // announcement.
    if (guardedItem && guardedItem->isContentValid() && guardedItem->revision() != revision) {
        const QPointer<MvCanvasView> self(this);
        // Must be registered before commit(), after which the transaction deletes itself. The
        // closure holds guards because it may run long after this method, when canvas or item are
        // gone.
        transaction->refreshRedoUndo(item, [self, guardedItem]() {
            if (self && guardedItem)
                self->coordinator()->notifyUpdateItems({guardedItem.data()});
        });
    }
    transaction->commit();
}

void MvCanvasView::tryUpsertItem(MvItemModel *item, const QString &title, const QJSValue &callback)
{
    if (!callback.isCallable())
        return;
    if (!item) {
        callWithNull(callback);
        return;
    }
    // Valid content marks an item that has been announced, so others may hold it and the
    // coordinator must be asked. An item not yet valid takes the path for new ones.
    if (item->isContentValid()) {
        tryUpdateItem(item, title, callback);
        return;
    }
    upsertNewItem(item, title, callback);
}

void MvCanvasView::upsertNewItem(MvItemModel *item, const QString &title, const QJSValue &callback)
{
    // Not announced yet, so nobody else can hold it: the coordinator is not asked.
    XTransaction *transaction = item->createTransaction(title);
    if (!transaction) {
        callWithNull(callback);
        return;
    }
    const QPointer<MvItemModel> guardedItem(item);
    if (!runEdit(callback, transaction))
        return;
    // The script removed the item but left the transaction open, so it is closed here instead of
    // being committed for nothing.
    if (!guardedItem) {
        transaction->abandon();
        return;
    }
    // Set only after the script has succeeded: if the edit is cancelled, the item stays
    // unannounced and a later tryUpsertItem() treats it as new again.
    item->setIsContentValid(true);
    const QPointer<MvCanvasView> self(this);
    // Remembered now for the undo announcement, as the item may no longer lead to its page by
    // then.
    const QPointer<MvPageModel> page(item->page());
    transaction->trackDone(item, [self, guardedItem]() {
        if (self && guardedItem)
            self->coordinator()->notifyInsertItems({guardedItem.data()});
    });
    transaction->trackUndo(item, [self, guardedItem, page]() {
        if (self && guardedItem)
            self->coordinator()->notifyDeleteItems({guardedItem.data()}, page);
    });
    transaction->commit();
    // The item was edited without asking the coordinator. If it is selected, the whole selection
    // is requested now that others know of the item.
    if (m_selection && guardedItem && m_selection->isSelected(guardedItem))
        coordinator()->tryAcquireItems(m_selection->models(), MvSceneCoordinator::Confirm());
}

void MvCanvasView::tryUpdateSelection(const QString &title, const QJSValue &callback)
{
    if (!callback.isCallable())
        return;
    if (!m_selection || m_selection->models().isEmpty()) {
        callWithNull(callback);
        return;
    }
    const QPointer<MvCanvasView> self(this);
    coordinator()->tryAcquireItems(m_selection->models(), [self, title, callback](bool granted) {
        // The edit goes to the page shown when the answer arrives.
        MvPageModel *page = self ? self->m_pageModel.data() : nullptr;
        // A refusal, a canvas that is gone and a missing page all end in a null transaction and so
        // in the same null call. A transaction that exists therefore also proves that self is
        // alive for the lines below.
        XTransaction *transaction = granted && page ? page->createTransaction(title) : nullptr;
        if (!transaction) {
            callWithNull(callback);
            return;
        }
        if (self->runEdit(callback, transaction))
            transaction->commit();
    });
}

// ---- insertion, alignment and recognition ----

MvItemModel *MvCanvasView::insertItem(int itemType, const QVariantMap &props)
{
    // As with the page operations, each insertion builds its own helper, which is gone when the
    // call returns.
    return MvCanvasInsertion(this).insertItem(itemType, props);
}

MvItemModel *MvCanvasView::insertPolygon(const QVariant &data, const QVariantMap &props)
{
    return MvCanvasInsertion(this).insertPolygon(data, props);
}

MvItemModel *MvCanvasView::insertPolyline(const QVariant &data, const QVariantMap &props)
{
    return MvCanvasInsertion(this).insertPolyline(data, props);
}

MvItemModel *MvCanvasView::insertLine(const QPointF &start, const QPointF &end,
                                      const QVariantMap &props)
{
    return MvCanvasInsertion(this).insertLine(start, end, props);
}

MvItemModel *MvCanvasView::insertRect(const QRectF &rect, const QVariantMap &props)
{
    return MvCanvasInsertion(this).insertRect(rect, props);
}

MvItemModel *MvCanvasView::insertOval(const QRectF &box, const QVariantMap &props)
{
    return MvCanvasInsertion(this).insertOval(box, props);
}

MvItemModel *MvCanvasView::insertText(const QString &text, const QVariantMap &props)
{
    return MvCanvasInsertion(this).insertText(text, props);
}

MvItemModel *MvCanvasView::insertMemo(const QString &text, const QVariantMap &props)
{
    return MvCanvasInsertion(this).insertMemo(text, props);
}

MvItemModel *MvCanvasView::insertVideo(const QUrl &url, const QVariantMap &props)
{
    return MvCanvasInsertion(this).insertVideo(url, props);
}

MvItemModel *MvCanvasView::insertAudio(const QUrl &url, const QVariantMap &props)
{
    return MvCanvasInsertion(this).insertAudio(url, props);
}

MvItemModel *MvCanvasView::insertImage(const QUrl &url, const QVariantMap &props)
{
    return MvCanvasInsertion(this).insertImage(url, props);
}

MvItemModel *MvCanvasView::insertVectorImage(const QUrl &url, const QVariantMap &props)
{
    return MvCanvasInsertion(this).insertVectorImage(url, props);
}

MvItemModel *MvCanvasView::insertYoutube(const QVariantMap &props)
{
    return MvCanvasInsertion(this).insertYoutube(props);
}

MvItemModel *MvCanvasView::insertBookmark(const QVariantMap &props)
{
    return MvCanvasInsertion(this).insertBookmark(props);
}

MvItemModel *MvCanvasView::insertTable(int rows, int columns, double minCellHeight,
                                       double minCellWidth, const QVariantMap &props)
{
    return MvCanvasInsertion(this).insertTable(rows, columns, minCellHeight, minCellWidth, props);
}

MvItemModel *MvCanvasView::insertThreeDModel(const QUrl &url, const QVariantMap &props)
{
    return MvCanvasInsertion(this).insertThreeDModel(url, props);
}

MvItemModel *MvCanvasView::insertRevealer(const QVariantMap &props)
{
    return MvCanvasInsertion(this).insertRevealer(props);
}

QPolygonF MvCanvasView::shapePolygon(const QRectF &rect, const QVariant &data) const
{
    // A static call that needs only the rectangle and the data, so it works without a scene or a
    // current page.
    return MvCanvasInsertion::shapePolygon(rect, data);
}

bool MvCanvasView::alignSelectedItems(int rule)
{
    return MvCanvasAlignment(this).align(rule);
}

void MvCanvasView::recognizeSelectedItems(MvMyScriptTool *myscriptTool)
{
    MvCanvasRecognition(this).recognizeSelection(myscriptTool);
}

QString MvCanvasView::recognizeFormula(MvMyScriptTool *myscriptTool)
{
    return MvCanvasRecognition(this).recognizeFormula(myscriptTool);
}

// ---- item editing ----

bool MvCanvasView::deleteItem(MvItemModel *item)
{
    return MvCanvasItemOps(*this).deleteItem(item);
}

bool MvCanvasView::deleteItems(const QList<MvItemModel *> &items)
{
    return MvCanvasItemOps(*this).deleteItems(items);
}

bool MvCanvasView::deleteSelectedItems(int type)
{
    return MvCanvasItemOps(*this).deleteSelectedItems(type);
}

bool MvCanvasView::deleteAllItems(bool includingSpecialItems)
{
    return MvCanvasItemOps(*this).deleteAllItems(includingSpecialItems);
}

bool MvCanvasView::deleteAllMediaItems()
{
    return MvCanvasItemOps(*this).deleteAllMediaItems();
}

int MvCanvasView::countMediaItems() const
{
    // Static and given the canvas as const, because this query is const while the editing helpers
    // are built on a canvas they may change.
    return MvCanvasItemOps::countMediaItems(*this);
}

bool MvCanvasView::updateItem(MvItemModel *item, const QVariantMap &props)
{
    return MvCanvasItemOps(*this).updateItem(item, props);
}

bool MvCanvasView::duplicateItems(const QList<MvItemModel *> &items, double offsetX,
                                  double offsetY)
{
    return MvCanvasClipboard(*this).duplicateItems(items, offsetX, offsetY);
}

bool MvCanvasView::duplicateSelectedItems(double offsetX, double offsetY)
{
    return MvCanvasClipboard(*this).duplicateSelectedItems(offsetX, offsetY);
}

bool MvCanvasView::duplicatePageItems(MvPageModel *page)
{
    return MvCanvasClipboard(*this).duplicatePageItems(page);
}

bool MvCanvasView::copySelectedItemsToClipboard()
{
    return MvCanvasClipboard(*this).copySelectedItemsToClipboard();
}

bool MvCanvasView::pasteItemsFromClipboard(double offsetX, double offsetY)
{
    return MvCanvasClipboard(*this).pasteItemsFromClipboard(offsetX, offsetY);
}

void MvCanvasView::clearClipboardItems()
{
    MvCanvasClipboard(*this).clearClipboardItems();
}

bool MvCanvasView::beginInfiniteCloneItems()
{
    // Beginning, moving and ending each build a helper of their own, so whatever the three steps
    // share cannot be kept in the helper object.
    return MvCanvasClipboard(*this).beginInfiniteCloneItems();
}

void MvCanvasView::moveDuplicatedItems(const QPointF &move)
{
    MvCanvasClipboard(*this).moveDuplicatedItems(move);
}

bool MvCanvasView::endInfiniteCloneItems()
{
    return MvCanvasClipboard(*this).endInfiniteCloneItems();
}

bool MvCanvasView::makeSelectedItemsInfiniteClone(bool isInfiniteClone)
{
    return MvCanvasItemOps(*this).makeSelectedItemsInfiniteClone(isInfiniteClone);
}

bool MvCanvasView::groupItems(const QList<MvItemModel *> &items, const QString &groupName)
{
    return MvCanvasItemOps(*this).groupItems(items, groupName);
}

bool MvCanvasView::ungroupItems(const QList<MvItemModel *> &items)
{
    return MvCanvasItemOps(*this).ungroupItems(items);
}

bool MvCanvasView::groupSelectedItems()
{
    return MvCanvasItemOps(*this).groupSelectedItems();
}

bool MvCanvasView::ungroupSelectedItems()
{
    return MvCanvasItemOps(*this).ungroupSelectedItems();
}

bool MvCanvasView::isSelectedItemsInOneGroup() const
{
    return MvCanvasItemOps::isSelectedItemsInOneGroup(*this);
}

bool MvCanvasView::lockAllItems()
{
    return MvCanvasItemOps(*this).lockAllItems();
}

bool MvCanvasView::lockSelectedItems()
{
    return MvCanvasItemOps(*this).lockSelectedItems(true);
}

bool MvCanvasView::unlockSelectedItems()
{
    return MvCanvasItemOps(*this).lockSelectedItems(false);
}

bool MvCanvasView::flipSelectedItemsForward()
{
    return MvCanvasItemOps(*this).flipSelectedItemsForward();
}

bool MvCanvasView::flipSelectedItemsBackward()
{
    return MvCanvasItemOps(*this).flipSelectedItemsBackward();
}

bool MvCanvasView::moveSelectedItems(double offsetX, double offsetY)
{
    return MvCanvasItemOps(*this).moveSelectedItems(offsetX, offsetY);
}

XCommand *MvCanvasView::lastDuplicateCommand() const { return m_lastDuplicateCommand; }

// ---- pointer pipeline ----

void MvCanvasView::pointPressed(int id, const QPointF &pos, double size,
                                const MvTouchContext &context)
{
    // There is no pipeline until the constructor's last step, nor after the destructor has given
    // it up; a pointer call in either span is dropped.
    if (m_pointerPipeline)
        m_pointerPipeline->pointPressed(id, pos, size, context);
}

void MvCanvasView::pointMoved(int id, const QPointF &pos, double size, int modifiers)
{
    if (m_pointerPipeline)
        m_pointerPipeline->pointMoved(id, pos, size, modifiers);
}

void MvCanvasView::pointReleased(int id, const QPointF &pos, double size, int modifiers)
{
    if (m_pointerPipeline)
        m_pointerPipeline->pointReleased(id, pos, size, modifiers);
}

// The pointer handler calls this both before a new gesture, to close what an earlier one left
// open, and when it goes inactive, so it can arrive with nothing in progress. Commit is false when
// the application was not active at the end of the gesture.
void MvCanvasView::finishTouch(bool commit)
{
    if (m_pointerPipeline)
        m_pointerPipeline->finishTouch(commit);
}

void MvCanvasView::finishEditing(bool commit)
{
    if (m_pointerPipeline)
        m_pointerPipeline->finishEditing(commit);
}

bool MvCanvasView::wheelTurned(const QPointF &pos, const QPointF &pixelDelta,
                               const QPointF &angleDelta, int modifiers)
{
    // The pointer handler uses the result as the wheel event's accepted flag, so false leaves the
    // event to others.
    return m_pointerPipeline
        && m_pointerPipeline->wheelTurned(pos, pixelDelta, angleDelta, modifiers);
}

void MvCanvasView::keyPressEvent(QKeyEvent *event)
{
    // The base class is not called, and its version would ignore the event so that it passes to
    // the parent item. Whether an unused key press travels on is thus up to the pipeline.
    m_pointerPipeline->keyPressed(event);
}

void MvCanvasView::keyReleaseEvent(QKeyEvent *event)
{
    // Here the pipeline reports whether it used the key; if not, the base class lets the release
    // pass on to the parent item.
    if (!m_pointerPipeline->keyReleased(event))
        QQuickItem::keyReleaseEvent(event);
}

void MvCanvasView::hoverMoveEvent(QHoverEvent *event)
{
    m_pointerPipeline->hoverMoved(event);
}
