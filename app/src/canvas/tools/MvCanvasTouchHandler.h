#pragma once

#include <QList>
#include <QPointF>

#include "MvTouchHandler.h"

class MvCanvasView;
class MvItemModel;
class QQuickItem;

// A handler bound to a canvas, with the helpers every concrete tool handler uses. Page
// coordinates are those of the canvas's current page content layer. The canvas outlives its
// handlers; every helper also copes with a null canvas or no page shown (points map to (0, 0),
// lengths to 0, commits do nothing), so a handler can be exercised on its own.
class MvCanvasTouchHandler : public MvTouchHandler
{
public:
    explicit MvCanvasTouchHandler(MvCanvasView *canvas);
    ~MvCanvasTouchHandler() override;

    MvCanvasView *canvas() const { return m_canvas; }

    // The content layer of the canvas's current page view; null without one.
    QQuickItem *pageContentLayer() const;
    // Canvas point -> page point; (0, 0) without a content layer.
    QPointF mapToPage(const QPointF &pos) const;
    // Page point -> canvas point; (0, 0) without a content layer.
    QPointF mapFromPage(const QPointF &pos) const;
    // The canvas length `length` (along x) measured in page units, with its sign; 0 without a
    // content layer.
    double mapLengthToPage(double length) const;
    // The canvas point in the scene's viewport coordinates.
    QPointF mapToViewport(const QPointF &pos) const;
    // Hands finished views to the canvas, which inserts their staged models into the current
    // page in one "Insert items" transaction and deletes views that have no staged model.
    void commitViews(const QList<QQuickItem *> &views) const;
    // The model the canvas staged for the view, else the model the view shows.
    MvItemModel *modelOfView(QQuickItem *view) const;
    // Puts the models of both views into one group: a new unique name when neither has one,
    // else the first's name (or the second's when only it has one) on both. Nothing when either
    // view has no model.
    void joinGroup(QQuickItem *first, QQuickItem *second) const;

private:
    MvCanvasView *m_canvas;
};
