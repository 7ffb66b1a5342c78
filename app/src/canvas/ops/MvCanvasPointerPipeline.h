#pragma once

#include <QPointF>
#include <QTimer>

#include <functional> // for function
#include <memory>     // for shared_ptr

class MvCanvasPointerHandler;
class MvCanvasView;
class MvTouchHandler;
class QHoverEvent;
class QKeyEvent;
struct MvTouchContext;

// The canvas's pointer pipeline: the steps its pointer handler calls for presses, moves,
// releases and the end of a gesture, the wheel, hover and key steps, tap counting and the long
// press, and panning with the space bar held.
//
// Points go to the touch handler in charge: the handler of the canvas's mode, or the navigate
// handler while the user pans (space held, or two fingers in select mode with navigation on).
// The finish step ends the gesture: the handler's finish, the stationery tools a drawing-zone
// press left drawing, and the views the handler staged but did not commit.
//
// Owned by the canvas, which makes it last in its constructor: it installs the pointer handler
// on the canvas. Main thread only.
class MvCanvasPointerPipeline
{
public:
    explicit MvCanvasPointerPipeline(MvCanvasView *canvas);

    // ---- steps (positions in canvas coordinates) ----
    void pointPressed(int id, const QPointF &pos, double size, const MvTouchContext &context);
    void pointMoved(int id, const QPointF &pos, double size, int modifiers);
    void pointReleased(int id, const QPointF &pos, double size, int modifiers);
    void finishTouch(bool commit);
    // The finish step, if a page is shown; then drops the gesture's further moves.
    void finishEditing(bool commit);
    // True when the wheel event was used (or swallowed while a tool draws).
    bool wheelTurned(const QPointF &pos, const QPointF &pixelDelta, const QPointF &angleDelta,
                     int modifiers);
    void keyPressed(QKeyEvent *event);
    // False: the event is no plain space release and goes to the item's default handling.
    bool keyReleased(QKeyEvent *event);
    void hoverMoved(QHoverEvent *event);

    void stopLongPress() { m_longPressTimer.stop(); }
    // Space panning: pushes the open-hand override cursor once (sets isSpaceHeld) and pops it
    // only while isSpaceHeld says it was pushed, so cursors of others are never taken away.
    void holdSpaceCursor();
    void releaseSpaceCursor();

    // The sink of the hotkey usage events; empty: events are dropped.
    static void setHotkeyReporter(std::function<void(const QString &name)> reporter);

private:
    static void reportHotkey(const QString &name);
    // The handler that receives the points now: the navigate handler while navigating.
    std::shared_ptr<MvTouchHandler> handlerInCharge() const;
    void longPressed();
    void startNavigationIfAsked(const MvTouchContext &context);
    void countTap(const QPointF &pos);
    void zoomByWheel(const QPointF &pos, double step);
    void panByWheel(const QPointF &pixelDelta);
    static bool isPlainSpace(const QKeyEvent *event);

    MvCanvasView *m_canvas;
    MvCanvasPointerHandler *m_pointerHandler = nullptr;
    QPointF m_lastPressPosition;
    // The last press: wall time (ms since the epoch) and on a monotonic clock (ms, 0: none).
    qint64 m_lastPressTime = 0;
    qint64 m_lastPressTick = 0;
    int m_tapCount = 0;
    QTimer m_longPressTimer;
    bool m_isGestureCancelled = false;
    bool m_isNavigating = false;
    bool m_isSpaceHeld = false;
    bool m_isFinishing = false;
    // ---- stationery tools ----
    // A press reached the canvas since the last finish: the finish then ends a gesture, and
    // tools a drawing-zone press left drawing are ended with it.
    bool m_hasOpenGesture = false;
};
