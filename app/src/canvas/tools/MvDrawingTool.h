#pragma once

#include <QObject>
#include <QPointF>
#include <QPolygonF>

class QQuickItem;

// What a stationery tool (ruler, set square, protractor, compass) offers the pen and brush
// handlers: while active it takes over the points of the contact that began a stroke and answers
// with the points to draw (canvas coordinates, in `points`, which the caller empties before each
// call) and a result code telling the handler what to do with them.
class MvDrawingTool
{
public:
    enum Result {
        // `points` become a figure of their own, grouped with the stroke; after begin the
        // handler runs its move step at once for the same point.
        ResultSeparate = 0,
        // `points` replace the touch point in the stroke (filtered, not smoothed).
        ResultConstrained = 1,
        // Nothing is drawn for this step.
        ResultDiscard = 2,
        // The tool does not take this step: the raw point is drawn freehand.
        ResultNotHandled = 3,
        // From begin: the touch is declined. From move or end: nothing is drawn.
        ResultRefused = 4,
    };

    MvDrawingTool() = default;
    virtual ~MvDrawingTool() = default;

    // The tool currently takes over pen input.
    virtual bool isActive() const = 0;
    // A tool stroke is in progress (the canvas then swallows wheel events).
    virtual bool isDrawing() const = 0;
    virtual int begin(QQuickItem *canvas, const QPointF &pos, QPolygonF &points);
    virtual int move(QQuickItem *canvas, const QPointF &pos, QPolygonF &points);
    virtual int end(QQuickItem *canvas, const QPointF &pos, QPolygonF &points);
};

Q_DECLARE_INTERFACE(MvDrawingTool, "MvDrawingTool")
