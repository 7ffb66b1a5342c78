#include "MvCanvasView.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QHoverEvent>

#include "MvCanvasTouchHandler.h"
#include "MvDrawingToolView.h"
#include "MvItemModel.h"
#include "MvModule.h"
#include "MvPageModel.h"
#include "MvPageView.h"
#include "MvPaintedDrawingToolView.h"
#include "MvPathShape.h"
#include "MvSceneModel.h"
#include "MvTouchHandler.h"
#include "XTransaction.h"

namespace {

MvCanvasView::HotkeyReporter &hotkeyReporter()
{
    static MvCanvasView::HotkeyReporter reporter;
    return reporter;
}

} // namespace

MvCanvasView::MvCanvasView(QQuickItem *parent)
    : QQuickItem(parent)
{
    m_defaultCoordinator = new MvSceneCoordinator(this);
    m_coordinator = m_defaultCoordinator;

    m_navigateHandler = std::make_shared<MvCanvasTouchHandler>(this);
    m_currentHandler = createTouchHandler(m_mode);

    m_pageLayer = new QQuickItem(this);
    setLayerEnabled(m_pageLayer, true);
    m_stagingLayer = new QQuickItem(this);
    m_stagingLayer->setTransformOrigin(QQuickItem::TopLeft);

    setUpPointerInput();
}

MvCanvasView::~MvCanvasView()
{
    m_longPressTimer.stop();
}

// ---- properties ----

void MvCanvasView::setModule(MvModule *module)
{
    if (m_module == module)
        return;
    m_module = module;
    emit moduleChanged();
}

void MvCanvasView::setMode(int mode)
{
    Q_UNUSED(mode)
}

void MvCanvasView::setLineColor(const QColor &color)
{
    Q_UNUSED(color)
}

void MvCanvasView::setLineWidth(double width)
{
    Q_UNUSED(width)
}

void MvCanvasView::setLineCap(MvShapeModel::LineCap cap)
{
    Q_UNUSED(cap)
}

void MvCanvasView::setLineJoin(MvShapeModel::LineJoin join)
{
    Q_UNUSED(join)
}

void MvCanvasView::setLineStartTip(MvStrokeShapeModel::LineTip tip)
{
    Q_UNUSED(tip)
}

void MvCanvasView::setLineEndTip(MvStrokeShapeModel::LineTip tip)
{
    Q_UNUSED(tip)
}

void MvCanvasView::setLineDashPattern(const QList<qreal> &pattern)
{
    Q_UNUSED(pattern)
}

void MvCanvasView::setFillColor(const QColor &color)
{
    Q_UNUSED(color)
}

void MvCanvasView::setDefaultBackgroundColor(const QColor &color)
{
    Q_UNUSED(color)
}

MvSelectionView *MvCanvasView::selection() const
{
    return nullptr;
}

void MvCanvasView::setSelection(MvSelectionView *selection)
{
    Q_UNUSED(selection)
}

QList<QQuickItem *> MvCanvasView::tools() const
{
    return {};
}

void MvCanvasView::setTools(const QList<QQuickItem *> &tools)
{
    Q_UNUSED(tools)
}

MvPathShape *MvCanvasView::eraser() const
{
    return m_eraser;
}

void MvCanvasView::setEraser(MvPathShape *shape)
{
    Q_UNUSED(shape)
}

MvPathShape *MvCanvasView::deathray() const
{
    return m_deathray;
}

void MvCanvasView::setDeathray(MvPathShape *shape)
{
    Q_UNUSED(shape)
}

MvPathShape *MvCanvasView::laserPointer() const
{
    return m_laserPointer;
}

void MvCanvasView::setLaserPointer(MvPathShape *shape)
{
    Q_UNUSED(shape)
}

MvSceneCoordinator *MvCanvasView::coordinator() const
{
    return m_coordinator ? m_coordinator.data() : m_defaultCoordinator;
}

void MvCanvasView::setCoordinator(MvSceneCoordinator *coordinator)
{
    Q_UNUSED(coordinator)
}

MvSceneModel *MvCanvasView::sceneModel() const
{
    return m_sceneModel;
}

void MvCanvasView::setSceneModel(MvSceneModel *scene)
{
    Q_UNUSED(scene)
}

int MvCanvasView::pageCount() const
{
    return m_sceneModel ? m_sceneModel->pageCount() : 0;
}

void MvCanvasView::setPageIndex(int index)
{
    Q_UNUSED(index)
}

void MvCanvasView::setMinScale(double scale)
{
    Q_UNUSED(scale)
}

void MvCanvasView::setMaxScale(double scale)
{
    Q_UNUSED(scale)
}

void MvCanvasView::setIsNavigationEnabled(bool enabled)
{
    Q_UNUSED(enabled)
}

void MvCanvasView::setIsDrawingPointEnabled(bool enabled)
{
    Q_UNUSED(enabled)
}

void MvCanvasView::setNonExclusivePointerGrabMode(bool on)
{
    Q_UNUSED(on)
}

void MvCanvasView::setIsLongTapEnabled(bool enabled)
{
    Q_UNUSED(enabled)
}

void MvCanvasView::setMouseWheelActive(bool active)
{
    if (m_mouseWheelActive == active)
        return;
    m_mouseWheelActive = active;
    emit mouseWheelActiveChanged();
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
    Q_UNUSED(model)
    Q_UNUSED(includingBackground)
    return nullptr;
}

QQuickItem *MvCanvasView::findItemView(MvItemModel *model) const
{
    return findItemView(model, false);
}

QRectF MvCanvasView::itemsBoundingRect(const QList<MvItemModel *> &items) const
{
    Q_UNUSED(items)
    return {};
}

QPointF MvCanvasView::mapFromViewport(double x, double y) const
{
    Q_UNUSED(x)
    Q_UNUSED(y)
    return {};
}

QRectF MvCanvasView::mapFromViewport(double x, double y, double w, double h) const
{
    Q_UNUSED(x)
    Q_UNUSED(y)
    Q_UNUSED(w)
    Q_UNUSED(h)
    return {};
}

QPointF MvCanvasView::mapToViewport(double x, double y) const
{
    Q_UNUSED(x)
    Q_UNUSED(y)
    return {};
}

QRectF MvCanvasView::mapToViewport(double x, double y, double w, double h) const
{
    Q_UNUSED(x)
    Q_UNUSED(y)
    Q_UNUSED(w)
    Q_UNUSED(h)
    return {};
}

// ---- pages ----

MvPageView *MvCanvasView::findPageView(MvPageModel *page) const
{
    return m_pageViews.value(page, nullptr);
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

void MvCanvasView::refresh()
{
}

void MvCanvasView::refreshPage(MvPageModel *page)
{
    Q_UNUSED(page)
}

// ---- coordinated edits ----

void MvCanvasView::trySelectAll()
{
    trySelectAll(QJSValue());
}

void MvCanvasView::trySelectAll(const QJSValue &confirm)
{
    Q_UNUSED(confirm)
}

void MvCanvasView::trySelectItems(const QList<MvItemModel *> &items)
{
    trySelectItems(items, QJSValue());
}

void MvCanvasView::trySelectItems(const QList<MvItemModel *> &items, const QJSValue &confirm)
{
    Q_UNUSED(items)
    Q_UNUSED(confirm)
}

void MvCanvasView::tryDeselectAll()
{
    tryDeselectAll(QJSValue());
}

void MvCanvasView::tryDeselectAll(const QJSValue &confirm)
{
    Q_UNUSED(confirm)
}

void MvCanvasView::tryUpdatePage(MvPageModel *page, const QString &title, const QJSValue &callback)
{
    Q_UNUSED(page)
    Q_UNUSED(title)
    Q_UNUSED(callback)
}

void MvCanvasView::tryUpdateItem(MvItemModel *item, const QString &title, const QJSValue &callback)
{
    Q_UNUSED(item)
    Q_UNUSED(title)
    Q_UNUSED(callback)
}

void MvCanvasView::tryUpsertItem(MvItemModel *item, const QString &title, const QJSValue &callback)
{
    Q_UNUSED(item)
    Q_UNUSED(title)
    Q_UNUSED(callback)
}

void MvCanvasView::tryUpdateSelection(const QString &title, const QJSValue &callback)
{
    Q_UNUSED(title)
    Q_UNUSED(callback)
}

// ---- staging ----

QQuickItem *MvCanvasView::stageItemView(MvModuleItem::Type type)
{
    Q_UNUSED(type)
    return nullptr;
}

MvItemModel *MvCanvasView::stagedModel(QQuickItem *view) const
{
    return m_stagedViews.value(view, nullptr);
}

void MvCanvasView::commitStagedViews(const QList<QQuickItem *> &views)
{
    Q_UNUSED(views)
}

void MvCanvasView::discardStagedViews()
{
}

void MvCanvasView::applyDrawingDefaults(MvItemModel *model, const QStringList &explicitKeys) const
{
    Q_UNUSED(model)
    Q_UNUSED(explicitKeys)
}

MvDrawingTool *MvCanvasView::activeDrawingTool() const
{
    return nullptr;
}

std::function<QQuickItem *()> MvCanvasView::viewFactory(MvModuleItem::Type type)
{
    QPointer<MvCanvasView> canvas(this);
    return [canvas, type]() -> QQuickItem * {
        return canvas ? canvas->stageItemView(type) : nullptr;
    };
}

std::function<MvPathShape *()> MvCanvasView::pathViewFactory(MvModuleItem::Type type)
{
    Q_UNUSED(type)
    return []() -> MvPathShape * { return nullptr; };
}

// ---- handlers ----

void MvCanvasView::setTouchHandlerFactory(TouchHandlerFactory factory)
{
    m_touchHandlerFactory = std::move(factory);
    m_currentHandler = createTouchHandler(m_mode);
}

std::shared_ptr<MvTouchHandler> MvCanvasView::createTouchHandler(int mode)
{
    if (m_touchHandlerFactory)
        return m_touchHandlerFactory(this, mode);
    return createBuiltInTouchHandler(mode);
}

std::shared_ptr<MvTouchHandler> MvCanvasView::createBuiltInTouchHandler(int mode)
{
    if (mode < ModeRect || mode > ModeRevealer)
        return m_navigateHandler;
    return std::make_shared<MvCanvasTouchHandler>(this);
}

void MvCanvasView::setNavigateHandler(std::shared_ptr<MvTouchHandler> handler)
{
    if (handler)
        m_navigateHandler = std::move(handler);
}

void MvCanvasView::setHotkeyReporter(HotkeyReporter reporter)
{
    hotkeyReporter() = std::move(reporter);
}

void MvCanvasView::reportHotkey(const QString &name)
{
    if (hotkeyReporter())
        hotkeyReporter()(name);
}

void MvCanvasView::holdSpaceCursor()
{
}

void MvCanvasView::releaseSpaceCursor()
{
}

// ---- layers ----

void MvCanvasView::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
}

void MvCanvasView::setLayerEnabled(QQuickItem *item, bool enabled) const
{
    Q_UNUSED(item)
    Q_UNUSED(enabled)
}

void MvCanvasView::fitStagingLayer()
{
}

void MvCanvasView::sizeStagingLayerToViewport()
{
}

void MvCanvasView::connectScene(MvSceneModel *scene)
{
    Q_UNUSED(scene)
}

void MvCanvasView::disconnectScene()
{
}

void MvCanvasView::prepareScene(MvSceneModel *scene)
{
    Q_UNUSED(scene)
}

void MvCanvasView::showPage(int index)
{
    Q_UNUSED(index)
}

void MvCanvasView::applyScalesToPages()
{
}

MvPageView *MvCanvasView::ensurePageView(MvPageModel *page)
{
    Q_UNUSED(page)
    return nullptr;
}

void MvCanvasView::updatePageVisibility()
{
}

QSizeF MvCanvasView::viewportSize() const
{
    return m_sceneModel ? m_sceneModel->viewport() : QSizeF();
}

double MvCanvasView::viewportFactor(QPointF *offset) const
{
    Q_UNUSED(offset)
    return 0.0;
}

void MvCanvasView::onSelectionChanged()
{
}

void MvCanvasView::onSelectionCountChanged()
{
}

void MvCanvasView::onViewSelected(QQuickItem *view)
{
    Q_UNUSED(view)
}

void MvCanvasView::onViewDeselected(QQuickItem *view)
{
    Q_UNUSED(view)
}

void MvCanvasView::unstage(QQuickItem *view)
{
    Q_UNUSED(view)
}

bool MvCanvasView::isSpecialSingleItem(MvItemModel *item)
{
    Q_UNUSED(item)
    return false;
}

void MvCanvasView::callConfirm(const QJSValue &confirm, bool granted) const
{
    Q_UNUSED(confirm)
    Q_UNUSED(granted)
}

void MvCanvasView::callWithNull(const QJSValue &callback) const
{
    Q_UNUSED(callback)
}

bool MvCanvasView::runEdit(const QJSValue &callback, XTransaction *transaction) const
{
    Q_UNUSED(callback)
    Q_UNUSED(transaction)
    return false;
}

// ---- pointer pipeline ----
// Everything from here to the end of the file is the pointer pipeline: the press, move,
// release, finish, wheel, hover and key steps, the long press and the set-up of pointer input.
// Its includes stand here, with the code that needs them.

#include <QDateTime>
#include <QElapsedTimer>
#include <QLineF>
#include <QQmlListReference>
#include <QStyleHints>

#include <cmath> // for floor, ceil

#include "MvCanvasPointerHandler.h"

namespace {

// Milliseconds on a clock that never jumps; tap counting compares press times on it, so that
// a change of the wall clock between two presses cannot make or break a double tap. Never 0,
// which stands for "no press to count from".
qint64 monotonicMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed() + 1;
}

// One wheel notch (120 units of angle) zooms by 0.05.
constexpr double WheelAnglePerScaleStep = 2400.0;

} // namespace

void MvCanvasView::setUpPointerInput()
{
    m_longPressTimer.setSingleShot(true);
    connect(&m_longPressTimer, &QTimer::timeout, this, &MvCanvasView::longPressed);

    // Leaving the application loses the space key's release: drop the panning state with it.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state != Qt::ApplicationActive)
                    releaseSpaceCursor();
            });

    m_pointerHandler = new MvCanvasPointerHandler(this);
    QQmlListReference data(this, "data");
    data.append(m_pointerHandler);
}

std::shared_ptr<MvTouchHandler> MvCanvasView::handlerInCharge() const
{
    return m_isNavigating ? m_navigateHandler : m_currentHandler;
}

void MvCanvasView::pointPressed(int id, const QPointF &pos, double size,
                                const MvTouchContext &context)
{
    m_isFinishing = false;
    startNavigationIfAsked(context);
    setAcceptHoverEvents(false);
    if (const auto handler = handlerInCharge())
        handler->touchBegin(id, pos, size, context);
    emit userInteraction();
    countTap(pos);
    m_longPressTimer.start(QGuiApplication::styleHints()->mousePressAndHoldInterval());
}

void MvCanvasView::startNavigationIfAsked(const MvTouchContext &context)
{
    if (m_isNavigating)
        return;
    const bool twoFingerPan =
        m_isNavigationEnabled && m_mode == ModeSelect && context.isMultiTouch();
    if (!m_isSpaceHeld && !twoFingerPan)
        return;
    if (m_currentHandler)
        m_currentHandler->finish(false);
    m_isNavigating = true;
    if (m_isSpaceHeld)
        QGuiApplication::changeOverrideCursor(Qt::ClosedHandCursor);
}

void MvCanvasView::countTap(const QPointF &pos)
{
    const qint64 now = monotonicMs();
    const QStyleHints *hints = QGuiApplication::styleHints();
    int count = 1;
    if (m_lastPressTick > 0 && m_lastPressTick + hints->mouseDoubleClickInterval() >= now) {
        const bool near = QLineF(m_lastPressPosition, pos).length() <= hints->touchDoubleTapDistance();
        count = near ? m_tapCount + 1 : 1;
    }
    m_tapCount = count;
    m_lastPressTime = QDateTime::currentMSecsSinceEpoch();
    m_lastPressTick = now;
    m_lastPressPosition = pos;
}

void MvCanvasView::pointMoved(int id, const QPointF &pos, double size, int modifiers)
{
    if (m_isFinishing || m_isGestureCancelled)
        return;
    if (const auto handler = handlerInCharge())
        handler->touchUpdate(id, pos, size, modifiers);
    const double tapDistance = QGuiApplication::styleHints()->touchDoubleTapDistance();
    if (m_lastPressTime > 0 && QLineF(m_lastPressPosition, pos).length() > tapDistance) {
        m_lastPressTime = 0;
        m_lastPressTick = 0;
        m_tapCount = 0;
    }
}

void MvCanvasView::pointReleased(int id, const QPointF &pos, double size, int modifiers)
{
    if (m_isGestureCancelled)
        return;
    const auto handler = handlerInCharge();
    if (handler) {
        handler->touchEnd(id, pos, size, modifiers);
        if (m_pageView && m_tapCount > 0 && handler->click(m_lastPressPosition, m_tapCount, modifiers))
            m_isGestureCancelled = true;
    }
    m_isFinishing = false;
}

void MvCanvasView::longPressed()
{
    if (!m_pageView || m_tapCount != 1 || !m_isLongTapEnabled)
        return;
    const auto handler = handlerInCharge();
    if (handler && handler->longPress(m_lastPressPosition))
        m_isGestureCancelled = true;
}

void MvCanvasView::finishTouch(bool commit)
{
    m_longPressTimer.stop();
    if (m_isGestureCancelled) {
        m_isGestureCancelled = false;
        commit = false;
    }
    if (const auto handler = handlerInCharge())
        handler->finish(commit);
    setAcceptHoverEvents(m_currentHandler && m_currentHandler->acceptsHover());
    // Views the handler staged but did not commit would otherwise stay on the canvas for good.
    discardStagedViews();
    m_stagedViews.clear();
    if (m_isNavigating) {
        m_isNavigating = false;
        if (m_isSpaceHeld) {
            QGuiApplication::changeOverrideCursor(Qt::OpenHandCursor);
            reportHotkey(QStringLiteral("spacebar"));
        }
    }
    m_isFinishing = false;
}

void MvCanvasView::finishEditing(bool commit)
{
    if (m_pageModel)
        finishTouch(commit);
    // Set after the finish step (which clears it): the rest of the gesture's moves must not
    // reach a handler that was just finished, until the next press or release.
    m_isFinishing = true;
}

bool MvCanvasView::wheelTurned(const QPointF &pos, const QPointF &pixelDelta,
                               const QPointF &angleDelta, int modifiers)
{
    if (!m_pageModel || !m_isNavigationEnabled)
        return false;
    if (const MvDrawingTool *tool = activeDrawingTool(); tool && tool->isDrawing())
        return true;
    if (pixelDelta.isNull() || (modifiers & Qt::ControlModifier))
        zoomByWheel(pos, angleDelta.y() / WheelAnglePerScaleStep);
    else
        panByWheel(pixelDelta);
    return true;
}

void MvCanvasView::zoomByWheel(const QPointF &pos, double step)
{
    // A wheel turned only sideways has no zoom step (and a zero step has no grid to snap to).
    if (qFuzzyIsNull(step))
        return;
    setMouseWheelActive(true);
    QQuickItem *layer = pageContentLayer();
    const QPointF pivot = layer ? mapToItem(layer, pos) : m_pageModel->mapFromScene(pos);
    double target = m_pageModel->scale() + step;
    // Land on a multiple of the step, so that notches from any scale meet the same grid.
    if (step > 0)
        target = std::floor(target / step + 0.00001) * step;
    else
        target = std::ceil(target / step - 0.00001) * step;
    m_pageModel->setVisibleRect(m_pageModel->bestVisibleRectForScale(size(), target, pivot));
    setMouseWheelActive(false);
}

void MvCanvasView::panByWheel(const QPointF &pixelDelta)
{
    const QPointF translation = m_pageModel->translation() + pixelDelta * m_pageModel->scale();
    m_pageModel->setVisibleRect(m_pageModel->bestVisibleRectForTranslation(size(), translation));
}

void MvCanvasView::keyPressEvent(QKeyEvent *event)
{
    if (!m_pageModel || !m_isNavigationEnabled) {
        event->ignore();
        return;
    }
    if (isPlainSpace(event))
        holdSpaceCursor();
}

void MvCanvasView::keyReleaseEvent(QKeyEvent *event)
{
    if (!isPlainSpace(event)) {
        QQuickItem::keyReleaseEvent(event);
        return;
    }
    // A gesture already handed to the navigate handler keeps it until its finish step.
    releaseSpaceCursor();
}

bool MvCanvasView::isPlainSpace(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return event->key() == Qt::Key_Space && !event->isAutoRepeat() && modifiers == Qt::NoModifier;
}

void MvCanvasView::hoverMoveEvent(QHoverEvent *event)
{
    if (!m_pageModel) {
        event->ignore();
        return;
    }
    if (const auto handler = handlerInCharge())
        handler->hover(event->position(), int(event->modifiers()));
    event->accept();
}
