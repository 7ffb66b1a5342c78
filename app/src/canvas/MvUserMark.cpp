/*
 * Keeps one rectangle in step with a changing set of items. Signals from the page and the items
 * lead to updateBound(), which recomputes the rectangle and passes it to setBound(), where changes
 * too small to matter end. Connection handles are stored per source, so replacing the page, the
 * canvas or the items cuts exactly the links of the old one.
 */
#include "MvUserMark.h"

#include "MvCanvasView.h"
#include "MvItemModel.h"
#include "MvPageModel.h"

#include <QQuickItem>

namespace {

// Relative comparison, with zero compared to zero absolutely (qFuzzyCompare alone never takes
// 0 for equal to a tiny value).
bool sameCoordinate(double a, double b)
{
    return (a == 0.0 || b == 0.0) ? qFuzzyIsNull(a - b) : qFuzzyCompare(a, b);
}

}  // namespace

MvUserMark::MvUserMark(QObject *parent)
    : QObject(parent)
{
}

MvUserMark::~MvUserMark()
{
    // Connections die with the mark; the pointed-at objects are not ours.
}

void MvUserMark::setMemberId(const QString &memberId)
{
    if (m_memberId == memberId)
        return;
    m_memberId = memberId;
    Q_EMIT memberIdChanged();
}

void MvUserMark::setPage(MvPageModel *page)
{
    if (m_page == page)
        return;
    // Disconnecting by handle leaves the item and canvas connections alone. The bound is not
    // recomputed here; setItems() does that once the page is set.
    for (const QMetaObject::Connection &connection : std::as_const(m_pageConnections))
        disconnect(connection);
    m_pageConnections.clear();
    m_page = page;
    Q_EMIT pageChanged();
    if (!page)
        return;
    m_pageConnections << connect(page, &MvPageModel::visibleRectChanged, this,
                                 &MvUserMark::updateBound)
                      << connect(page, &QObject::destroyed, this, &MvUserMark::onPageDestroyed);
}

void MvUserMark::setCanvas(MvCanvasView *canvas)
{
    if (m_canvas == canvas)
        return;
    disconnect(m_canvasConnection);
    m_canvas = canvas;
    if (canvas)
        m_canvasConnection = connect(canvas, &QObject::destroyed, this,
                                     &MvUserMark::onCanvasDestroyed);
    Q_EMIT canvasChanged();
}

void MvUserMark::setItems(const QList<MvItemModel *> &items)
{
    if (items == m_items)
        return;
    disconnectItems();
    m_items = items;
    // Null entries are kept in both lists, so that index i means the same item in each;
    // onItemDestroyed() relies on it.
    m_itemObjects.clear();
    for (MvItemModel *item : items)
        m_itemObjects << item;
    Q_EMIT itemsChanged();
    updateBound();
    for (MvItemModel *item : items) {
        if (!item)
            continue;
        m_itemConnections
            << connect(item, &MvItemModel::positionChanged, this, &MvUserMark::updateBound)
            << connect(item, &MvItemModel::rotationChanged, this, &MvUserMark::updateBound)
            << connect(item, &MvItemModel::sizeChanged, this, &MvUserMark::updateBound)
            << connect(item, &QObject::destroyed, this, &MvUserMark::onItemDestroyed);
    }
}

void MvUserMark::setBound(const QRectF &bound)
{
    // Within the tolerance the old value stays and no signal goes out, which spares redraws for
    // rounding noise.
    if (sameCoordinate(bound.x(), m_bound.x()) && sameCoordinate(bound.y(), m_bound.y())
        && sameCoordinate(bound.width(), m_bound.width())
        && sameCoordinate(bound.height(), m_bound.height()))
        return;
    m_bound = bound;
    Q_EMIT boundChanged();
}

void MvUserMark::updateBound()
{
    if (!m_canvas)
        return;
    QRectF united;
    bool first = true;
    for (MvItemModel *item : std::as_const(m_items)) {
        if (!item || !m_page || item->page() != m_page)
            continue;
        QQuickItem *view = m_canvas->findItemView(item);
        if (!view)
            continue;
        // The result is the upright box around the mapped view: a 100 x 100 view turned by 45
        // degrees gives about 141 x 141. Boxes (10, 10, 20, 20) and (50, 40, 10, 10) unite to (10,
        // 10, 50, 40).
        const QRectF mapped
            = view->mapRectToItem(m_canvas, QRectF(0, 0, view->width(), view->height()));
        united = first ? mapped : united.united(mapped);
        first = false;
    }
    setBound(united);
}

void MvUserMark::onPageDestroyed()
{
    // The items go first: with an empty list updateBound() resets the bound without calling into
    // any item.
    setItems({});
    setPage(nullptr);
}

void MvUserMark::onItemDestroyed(QObject *item)
{
    // Only pointers are compared: the item is already past its own destructor.
    bool removed = false;
    // Runs backwards so that a removal does not shift the indexes still to visit. An item listed
    // twice loses both entries in the first call; its second connection then finds nothing and
    // returns below.
    for (qsizetype i = m_itemObjects.size() - 1; i >= 0; --i) {
        if (m_itemObjects.at(i) == item) {
            m_itemObjects.removeAt(i);
            m_items.removeAt(i);
            removed = true;
        }
    }
    if (!removed)
        return;
    Q_EMIT itemsChanged();
    updateBound();
}

void MvUserMark::onCanvasDestroyed()
{
    // The sender is going away, so the handle is just forgotten.
    m_canvasConnection = {};
    m_canvas = nullptr;
    Q_EMIT canvasChanged();
}

void MvUserMark::disconnectItems()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_itemConnections))
        disconnect(connection);
    m_itemConnections.clear();
}
