/*
 * Translates between canvas and page coordinates for the tools, and resolves, groups and commits
 * the views they make. The layer is asked for on each call and not kept, so a mapping follows the
 * page shown at that moment. Grouping goes through the same model lookup as other callers, which
 * lets it work on views whose models are still staged.
 */
#include "MvCanvasTouchHandler.h"

#include <QQuickItem>

#include "MvCanvasView.h"
#include "MvGeometry.h"
#include "MvItemModel.h"
#include "XS.h"

MvCanvasTouchHandler::MvCanvasTouchHandler(MvCanvasView *canvas)
    : m_canvas(canvas)
{
}

MvCanvasTouchHandler::~MvCanvasTouchHandler() = default;

QQuickItem *MvCanvasTouchHandler::pageContentLayer() const
{
    return m_canvas ? m_canvas->pageContentLayer() : nullptr;
}

QPointF MvCanvasTouchHandler::mapToPage(const QPointF &pos) const
{
    QQuickItem *layer = pageContentLayer();
    return layer ? layer->mapFromItem(m_canvas, pos) : QPointF();
}

QPointF MvCanvasTouchHandler::mapFromPage(const QPointF &pos) const
{
    QQuickItem *layer = pageContentLayer();
    return layer ? layer->mapToItem(m_canvas, pos) : QPointF();
}

double MvCanvasTouchHandler::mapLengthToPage(double length) const
{
    const QQuickItem *layer = pageContentLayer();
    return layer ? mapLengthToItem(layer, m_canvas, length) : 0.0;
}

QPointF MvCanvasTouchHandler::mapToViewport(const QPointF &pos) const
{
    return m_canvas ? m_canvas->mapToViewport(pos.x(), pos.y()) : QPointF();
}

void MvCanvasTouchHandler::commitViews(const QList<QQuickItem *> &views) const
{
    if (m_canvas)
        m_canvas->commitStagedViews(views);
}

MvItemModel *MvCanvasTouchHandler::modelOfView(QQuickItem *view) const
{
    if (!view)
        return nullptr;
    // The staged model wins over the one the view reports itself.
    if (m_canvas) {
        if (MvItemModel *staged = m_canvas->stagedModel(view))
            return staged;
    }
    return MvItemModel::modelOfView(view);
}

void MvCanvasTouchHandler::joinGroup(QQuickItem *first, QQuickItem *second) const
{
    MvItemModel *a = modelOfView(first);
    MvItemModel *b = modelOfView(second);
    if (!a || !b)
        return;
    // Only the two models given are renamed. With names "A" and "B" the last branch puts the
    // second into "A", while other members of "B" keep their name.
    if (a->groupName().isEmpty() && b->groupName().isEmpty()) {
        const QString name = XS::makeUniqueName(true);
        a->setGroupName(name);
        b->setGroupName(name);
    } else if (a->groupName().isEmpty()) {
        a->setGroupName(b->groupName());
    } else {
        b->setGroupName(a->groupName());
    }
}
