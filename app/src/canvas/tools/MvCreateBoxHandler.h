#pragma once

#include <QPointF>
#include <QPointer>  // for the view, which the canvas may delete under a gesture

#include <functional>  // for the view factory

#include "MvCanvasTouchHandler.h"

class QQuickItem;

// Drags out one box-shaped item per gesture: a rectangle, an oval or a revealer cover, as the
// view factory makes them. The box spans the press point and the latest position of any contact
// (contacts are not told apart: a second finger moves the same corner), in page coordinates.
// The view is made at the first move, so a tap makes nothing. At finish the box goes to the
// canvas, which inserts its model in one "Insert items" transaction; without commit it is
// deleted. Boxes of any size are committed, however small.
//
// Refusals (answer false): no view factory; a press while a box gesture is open; a move
// without an open gesture; a factory that makes no view (the gesture is then closed, nothing is
// left staged).
class MvCreateBoxHandler : public MvCanvasTouchHandler
{
public:
    using ViewFactory = std::function<QQuickItem *()>;

    MvCreateBoxHandler(MvCanvasView *canvas, ViewFactory viewFactory);
    ~MvCreateBoxHandler() override;

    bool touchBegin(int id, const QPointF &pos, double width, const MvTouchContext &context) override;
    bool touchUpdate(int id, const QPointF &pos, double width, int modifiers) override;
    bool finish(bool commit) override;

    // The box being drawn; null before the first move. For inspection.
    QQuickItem *view() const { return m_view; }
    bool isActive() const { return m_isActive; }

private:
    ViewFactory m_viewFactory;
    QPointer<QQuickItem> m_view;
    // The press position, page coordinates.
    QPointF m_startPoint;
    bool m_isActive = false;
};
