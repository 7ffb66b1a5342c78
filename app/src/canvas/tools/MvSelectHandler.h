#pragma once

#include <QMap>
#include <QPointF>

#include <memory>  // for the sub-gestures

#include "MvCanvasTouchHandler.h"

class MvItemModel;

// The handler of the select mode. It routes every contact to a sub-gesture chosen by where the
// contact lands on the selection frame: a resize handle resizes, the rotate handle rotates,
// the inside moves, anywhere else (or with the Control key) a lasso selects. A tap selects the
// item under it (Control adds it), a long press selects even a locked item, and a double tap on
// the one selected item asks the editor to open it. While the mouse hovers, the application's
// cursor shows the handle under it; the handler takes its cursor back when it finishes and
// when it is destroyed (a mode change by keyboard must not leave a resize cursor behind).
//
// Leaving the select mode (destroying the handler) disables the selection and deselects all.
class MvSelectHandler : public MvCanvasTouchHandler
{
public:
    explicit MvSelectHandler(MvCanvasView *canvas);
    ~MvSelectHandler() override;

    bool acceptsHover() override { return true; }
    bool hover(const QPointF &pos, int modifiers) override;
    bool click(const QPointF &pos, int tapCount, int modifiers) override;
    bool longPress(const QPointF &pos) override;
    bool touchBegin(int id, const QPointF &pos, double width, const MvTouchContext &context) override;
    bool touchUpdate(int id, const QPointF &pos, double width, int modifiers) override;
    bool touchEnd(int id, const QPointF &pos, double width, int modifiers) override;
    bool finish(bool commit) override;

    // The sub-gesture serving a corner value, made on first use (tests look at its kind).
    std::shared_ptr<MvTouchHandler> gestureFor(int corner);
    bool isCursorOverridden() const { return m_cursorOverridden; }

private:
    bool pick(const QPointF &pos, bool longPress, bool toggle);
    MvItemModel *itemAt(const QPointF &pos) const;
    void prepareSelection();
    int cornerAt(const QPointF &pos) const;
    void setCursorFor(int corner);
    void restoreCursor();

    QMap<int, std::shared_ptr<MvTouchHandler>> m_gestures;
    QMap<int, std::shared_ptr<MvTouchHandler>> m_gesturesByCorner;
    bool m_cursorOverridden = false;
    bool m_isPrepared = false;
};
