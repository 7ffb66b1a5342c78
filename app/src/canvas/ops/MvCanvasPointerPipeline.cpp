#include "MvCanvasPointerPipeline.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHoverEvent>
#include <QKeyEvent>
#include <QStyleHints>
#include <QtQuick/private/qquickitem_p.h>

#include <cmath>   // for floor, ceil
#include <utility> // for exchange

#include "MvCanvasPointerHandler.h"
#include "MvCanvasView.h"
#include "MvDrawingTool.h"
#include "MvGeometry.h"
#include "MvPageModel.h"
#include "MvStrandedToolRelease.h"
#include "MvTouchContext.h"
#include "MvTouchHandler.h"

namespace {

std::function<void(const QString &name)> &hotkeyReporter()
{
    static std::function<void(const QString &name)> reporter;
    return reporter;
}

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

MvCanvasPointerPipeline::MvCanvasPointerPipeline(MvCanvasView *canvas)
    : m_canvas(canvas)
{
    m_longPressTimer.setSingleShot(true);
    QObject::connect(&m_longPressTimer, &QTimer::timeout, canvas, [this]() { longPressed(); });

    // Leaving the application loses the space key's release: drop the panning state with it.
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, canvas,
                     [this](Qt::ApplicationState state) {
                         if (state != Qt::ApplicationActive)
                             releaseSpaceCursor();
                     });

    // Registered directly, as appending to the "data" list would do: going through the list from
    // the constructor would attach QML data to this item that the QML engine then replaces and
    // never frees.
    m_pointerHandler = new MvCanvasPointerHandler(canvas);
    QQuickItemPrivate::get(canvas)->addPointerHandler(m_pointerHandler);
}

void MvCanvasPointerPipeline::setHotkeyReporter(std::function<void(const QString &name)> reporter)
{
    hotkeyReporter() = std::move(reporter);
}

void MvCanvasPointerPipeline::reportHotkey(const QString &name)
{
    if (hotkeyReporter())
        hotkeyReporter()(name);
}

void MvCanvasPointerPipeline::holdSpaceCursor()
{
    if (m_isSpaceHeld)
        return;
    m_isSpaceHeld = true;
    QGuiApplication::setOverrideCursor(Qt::OpenHandCursor);
}

void MvCanvasPointerPipeline::releaseSpaceCursor()
{
    if (!m_isSpaceHeld)
        return;
    m_isSpaceHeld = false;
    QGuiApplication::restoreOverrideCursor();
}

std::shared_ptr<MvTouchHandler> MvCanvasPointerPipeline::handlerInCharge() const
{
    return m_isNavigating ? m_canvas->navigateHandler() : m_canvas->currentHandler();
}

void MvCanvasPointerPipeline::pointPressed(int id, const QPointF &pos, double size,
                                           const MvTouchContext &context)
{
    m_isFinishing = false;
    m_hasOpenGesture = true;
    startNavigationIfAsked(context);
    m_canvas->setAcceptHoverEvents(false);
    if (const auto handler = handlerInCharge())
        handler->touchBegin(id, pos, size, context);
    emit m_canvas->userInteraction();
    countTap(pos);
    m_longPressTimer.start(QGuiApplication::styleHints()->mousePressAndHoldInterval());
}

void MvCanvasPointerPipeline::startNavigationIfAsked(const MvTouchContext &context)
{
    if (m_isNavigating)
        return;
    const bool twoFingerPan = m_canvas->isNavigationEnabled()
        && m_canvas->mode() == MvCanvasView::ModeSelect && context.isMultiTouch();
    if (!m_isSpaceHeld && !twoFingerPan)
        return;
    if (const auto handler = m_canvas->currentHandler())
        handler->finish(false);
    m_isNavigating = true;
    if (m_isSpaceHeld)
        QGuiApplication::changeOverrideCursor(Qt::ClosedHandCursor);
}

void MvCanvasPointerPipeline::countTap(const QPointF &pos)
{
    const qint64 now = monotonicMs();
    const QStyleHints *hints = QGuiApplication::styleHints();
    int count = 1;
    if (m_lastPressTick > 0 && m_lastPressTick + hints->mouseDoubleClickInterval() >= now) {
        const bool near =
            pointDistance(m_lastPressPosition, pos) <= hints->touchDoubleTapDistance();
        count = near ? m_tapCount + 1 : 1;
    }
    m_tapCount = count;
    m_lastPressTime = QDateTime::currentMSecsSinceEpoch();
    m_lastPressTick = now;
    m_lastPressPosition = pos;
}

void MvCanvasPointerPipeline::pointMoved(int id, const QPointF &pos, double size, int modifiers)
{
    if (m_isFinishing || m_isGestureCancelled)
        return;
    if (const auto handler = handlerInCharge())
        handler->touchUpdate(id, pos, size, modifiers);
    // The platform's distance is asked for only while a tap can still be counted: once the
    // contact has moved away, the rest of the drag's moves skip it.
    if (m_lastPressTime > 0
        && pointDistance(m_lastPressPosition, pos)
               > QGuiApplication::styleHints()->touchDoubleTapDistance()) {
        m_lastPressTime = 0;
        m_lastPressTick = 0;
        m_tapCount = 0;
    }
}

void MvCanvasPointerPipeline::pointReleased(int id, const QPointF &pos, double size,
                                            int modifiers)
{
    if (m_isGestureCancelled)
        return;
    const auto handler = handlerInCharge();
    if (handler) {
        handler->touchEnd(id, pos, size, modifiers);
        if (m_canvas->pageView() && m_tapCount > 0
            && handler->click(m_lastPressPosition, m_tapCount, modifiers))
            m_isGestureCancelled = true;
    }
    m_isFinishing = false;
}

void MvCanvasPointerPipeline::longPressed()
{
    if (!m_canvas->pageView() || m_tapCount != 1 || !m_canvas->isLongTapEnabled())
        return;
    const auto handler = handlerInCharge();
    if (handler && handler->longPress(m_lastPressPosition))
        m_isGestureCancelled = true;
}

void MvCanvasPointerPipeline::finishTouch(bool commit)
{
    m_longPressTimer.stop();
    if (m_isGestureCancelled) {
        m_isGestureCancelled = false;
        commit = false;
    }
    if (const auto handler = handlerInCharge())
        handler->finish(commit);
    // ---- stationery tools ----
    // Only the finish of a gesture, not the one that closes nothing before the next press
    // (whose drawing-zone press has just made a tool draw).
    if (std::exchange(m_hasOpenGesture, false))
        MvStrandedToolRelease::endDrawingTools(m_canvas, m_canvas->tools(), m_lastPressPosition);
    const auto current = m_canvas->currentHandler();
    m_canvas->setAcceptHoverEvents(current && current->acceptsHover());
    // Views the handler staged but did not commit would otherwise stay on the canvas for good.
    m_canvas->discardStagedViews();
    if (m_isNavigating) {
        m_isNavigating = false;
        if (m_isSpaceHeld) {
            QGuiApplication::changeOverrideCursor(Qt::OpenHandCursor);
            reportHotkey(QStringLiteral("spacebar"));
        }
    }
    m_isFinishing = false;
}

void MvCanvasPointerPipeline::finishEditing(bool commit)
{
    if (m_canvas->pageModel())
        finishTouch(commit);
    // Set after the finish step (which clears it): the rest of the gesture's moves must not
    // reach a handler that was just finished, until the next press or release.
    m_isFinishing = true;
}

bool MvCanvasPointerPipeline::wheelTurned(const QPointF &pos, const QPointF &pixelDelta,
                                          const QPointF &angleDelta, int modifiers)
{
    if (!m_canvas->pageModel() || !m_canvas->isNavigationEnabled())
        return false;
    if (const MvDrawingTool *tool = m_canvas->activeDrawingTool(); tool && tool->isDrawing())
        return true;
    if (pixelDelta.isNull() || (modifiers & Qt::ControlModifier))
        zoomByWheel(pos, angleDelta.y() / WheelAnglePerScaleStep);
    else
        panByWheel(pixelDelta);
    return true;
}

void MvCanvasPointerPipeline::zoomByWheel(const QPointF &pos, double step)
{
    // A wheel turned only sideways has no zoom step (and a zero step has no grid to snap to).
    if (qFuzzyIsNull(step))
        return;
    MvPageModel *page = m_canvas->pageModel();
    m_canvas->setMouseWheelActive(true);
    QQuickItem *layer = m_canvas->pageContentLayer();
    const QPointF pivot = layer ? m_canvas->mapToItem(layer, pos)
                                : page->mapFromScene(m_canvas->mapToViewport(pos.x(), pos.y()));
    double target = page->scale() + step;
    // Land on a multiple of the step, so that notches from any scale meet the same grid.
    if (step > 0)
        target = std::floor(target / step + 0.00001) * step;
    else
        target = std::ceil(target / step - 0.00001) * step;
    page->setVisibleRect(page->bestVisibleRectForScale(m_canvas->size(), target, pivot));
    m_canvas->setMouseWheelActive(false);
}

void MvCanvasPointerPipeline::panByWheel(const QPointF &pixelDelta)
{
    MvPageModel *page = m_canvas->pageModel();
    const QPointF translation = page->translation() + pixelDelta * page->scale();
    page->setVisibleRect(page->bestVisibleRectForTranslation(m_canvas->size(), translation));
}

void MvCanvasPointerPipeline::keyPressed(QKeyEvent *event)
{
    if (!m_canvas->pageModel() || !m_canvas->isNavigationEnabled()) {
        event->ignore();
        return;
    }
    if (isPlainSpace(event))
        holdSpaceCursor();
}

bool MvCanvasPointerPipeline::keyReleased(QKeyEvent *event)
{
    if (!isPlainSpace(event))
        return false;
    // A gesture already handed to the navigate handler keeps it until its finish step.
    releaseSpaceCursor();
    return true;
}

bool MvCanvasPointerPipeline::isPlainSpace(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return event->key() == Qt::Key_Space && !event->isAutoRepeat() && modifiers == Qt::NoModifier;
}

void MvCanvasPointerPipeline::hoverMoved(QHoverEvent *event)
{
    if (!m_canvas->pageModel()) {
        event->ignore();
        return;
    }
    if (const auto handler = handlerInCharge())
        handler->hover(event->position(), int(event->modifiers()));
    event->accept();
}
