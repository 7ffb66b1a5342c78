/*
 * Moves the selection, or the copies of an infinite clone, with a single contact. The press
 * records the selection's rectangle and each contact in two coordinate systems: the selection's
 * parent for moving the view, the page for moving copies. Updates then work from those records
 * until finish() clears them.
 */
#include "MvContentGesture.h"

#include <QQuickItem>

#include "MvCanvasView.h"
#include "MvSelectionView.h"
#include "MvToolEdits.h"

MvContentGesture::MvContentGesture(MvCanvasView *canvas, const QString &title)
    : MvCornerTouchHandler(canvas, title, 0)
{
}

QPointF MvContentGesture::toParent(const QPointF &pos) const
{
    QQuickItem *parent = selection()->parentItem();
    return parent ? parent->mapFromItem(canvas(), pos) : pos;
}

bool MvContentGesture::touchBegin(int id, const QPointF &pos, double width,
                                  const MvTouchContext &context)
{
    if (!MvCornerTouchHandler::touchBegin(id, pos, width, context))
        return false;
    m_contacts.clear();
    const MvSelectionView *view = selection();
    m_startRect = QRectF(view->x(), view->y(), view->width(), view->height());
    // The new contact is put in explicitly, replacing any entry the context has for its id.
    QMap<int, QPointF> points = context.points;
    points.insert(id, pos);
    for (auto it = points.constBegin(); it != points.constEnd(); ++it) {
        const QPointF q = toParent(it.value());
        m_contacts.insert(it.key(), {q, q, mapToPage(it.value())});
    }
    return true;
}

bool MvContentGesture::touchUpdate(int id, const QPointF &pos, double width, int modifiers)
{
    Q_UNUSED(width)
    Q_UNUSED(modifiers)
    if (!isEffective() || !m_contacts.contains(id))
        return false;
    Contact &contact = m_contacts[id];
    contact.current = toParent(pos);
    // The copies live on the page: they move by the page distance, whatever the zoom.
    const QPointF pagePos = mapToPage(pos);
    const QPointF pageDelta = pagePos - contact.page;
    // Stored before the early returns below, so each delta covers one update only.
    contact.page = pagePos;
    // Once set, this stays until finish(), so lifting the second contact does not resume the drag.
    if (m_contacts.size() != 1)
        m_isMultiContact = true;
    if (m_isMultiContact)
        return true;
    MvSelectionView *view = selection();
    if (!view->isInfiniteClone()) {
        // Measured from the press, so steps do not add up errors: a start at (100, 50) and a
        // contact going from (10, 10) to (15, 12) give (105, 52).
        view->setPosition(m_startRect.topLeft() + (contact.current - contact.start));
        return true;
    }
    // The move that makes the copies leaves them where they are.
    if (!MvToolEdits::beginInfiniteCloneItems(canvas()))
        MvToolEdits::moveDuplicatedItems(canvas(), pageDelta);
    return true;
}

bool MvContentGesture::touchEnd(int id, const QPointF &pos, double width, int modifiers)
{
    Q_UNUSED(pos)
    Q_UNUSED(width)
    Q_UNUSED(modifiers)
    return m_contacts.remove(id) > 0;
}

bool MvContentGesture::finish(bool commit)
{
    if (!MvCornerTouchHandler::finish(commit))
        return false;
    m_isMultiContact = false;
    m_contacts.clear();
    return true;
}
