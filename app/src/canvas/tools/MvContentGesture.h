#pragma once

#include <QMap>
#include <QPointF>
#include <QRectF>

#include "MvCornerTouchHandler.h"

// Drags the selection by its inside with one contact; an infinite-clone selection is copied on
// the first move and the copies are dragged instead. A gesture with more than one contact does
// nothing for the rest of its life.
class MvContentGesture : public MvCornerTouchHandler
{
public:
    MvContentGesture(MvCanvasView *canvas, const QString &title);

    bool touchBegin(int id, const QPointF &pos, double width, const MvTouchContext &context) override;
    bool touchUpdate(int id, const QPointF &pos, double width, int modifiers) override;
    bool touchEnd(int id, const QPointF &pos, double width, int modifiers) override;
    bool finish(bool commit) override;

private:
    struct Contact
    {
        QPointF start;    // selection's parent coordinates
        QPointF current;  // selection's parent coordinates
        QPointF page;     // the last position in page coordinates (for the copies)
    };
    QPointF toParent(const QPointF &pos) const;

    QRectF m_startRect;
    QMap<int, Contact> m_contacts;
    bool m_isMultiContact = false;
};
