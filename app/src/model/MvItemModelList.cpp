#include "MvItemModelList.h"

#include <algorithm> // for reverse
#include <cmath>     // for floor
#include <utility>   // for exchange

MvItemModelList::MvItemModelList(QObject *parent)
    : Base(parent),
      m_zWatcher([this](MvItemModel *item, MvItemModelWatcher::Change change) {
          if (change == MvItemModelWatcher::ZValue)
              onItemZChanged(item, item->z());
      })
{
}

void MvItemModelList::onModelDataChanged()
{
    dropZOrder();
    // Every edit ends here; one that added or removed nothing only changed the order.
    const bool reordered = !std::exchange(m_itemsChanged, false);
    Q_EMIT modelDataChanged();
    if (reordered)
        Q_EMIT itemsReordered();
}

void MvItemModelList::onCountChanged()
{
    Q_EMIT countChanged();
}

void MvItemModelList::onItemAdded(MvItemModel *item)
{
    Base::onItemAdded(item);
    dropZOrder();
    m_itemsChanged = true;
    m_zWatcher.watch(item);
    Q_EMIT itemInserted(item);
}

void MvItemModelList::onItemRemoved(MvItemModel *item)
{
    Base::onItemRemoved(item);
    dropZOrder();
    m_itemsChanged = true;
    m_zWatcher.unwatch(item);
    Q_EMIT itemRemoved(item);
}

namespace {

// Items whose z differ by no more than this count as level (see sortByZOrder).
constexpr double Level = 1e-12;

} // namespace

const QList<MvItemModel *> &MvItemModelList::zOrder() const
{
    if (!m_zOrderValid) {
        m_zOrder = sortByZOrder(items(), false);
        m_zValues.resize(m_zOrder.size());
        m_zNearLevel = false;
        for (qsizetype i = 0; i < m_zOrder.size(); ++i) {
            m_zValues[i] = m_zOrder.at(i)->z();
            const double d = i > 0 ? m_zValues.at(i) - m_zValues.at(i - 1) : 0;
            if (d > 0 && d <= Level)
                m_zNearLevel = true;
        }
        m_zOrderValid = true;
    }
    m_zOrderRead = true;
    return m_zOrder;
}

void MvItemModelList::onItemZChanged(MvItemModel *item, double z)
{
    if (m_zOrderValid) {
        // Runs of z edits with no read in between (normalizeZOrder, a group restack) just
        // drop the cache once instead of moving every item.
        if (!m_zOrderRead || !moveInZOrder(item, z))
            dropZOrder();
        m_zOrderRead = false;
    }
    Q_EMIT itemRestacked(item);
}

bool MvItemModelList::moveInZOrder(MvItemModel *item, double z)
{
    if (m_zNearLevel)
        return false;
    const qsizetype from = m_zOrder.indexOf(item);
    if (from < 0)
        return false;
    m_zOrder.remove(from);
    m_zValues.remove(from);
    // The first entry above z - Level; the new z must be clear of it and of the one below, so
    // level ties (decided by list order) never need settling here.
    const auto above = std::upper_bound(m_zValues.cbegin(), m_zValues.cend(), z - Level);
    const qsizetype at = above - m_zValues.cbegin();
    if ((at < m_zValues.size() && m_zValues.at(at) - z <= Level)
        || (at > 0 && z - m_zValues.at(at - 1) <= Level))
        return false;
    m_zOrder.insert(at, item);
    m_zValues.insert(at, z);
    return true;
}

QList<MvItemModel *> MvItemModelList::toZOrderList(bool zMaxFirst) const
{
    QList<MvItemModel *> order = zOrder();
    if (zMaxFirst)
        std::reverse(order.begin(), order.end());
    return order;
}

double MvItemModelList::nextZOrder() const
{
    if (isEmpty())
        return 0;
    double top = 0;
    for (const MvItemModel *item : items())
        top = std::max(top, item->z());
    return std::floor(top) + 1;
}

void MvItemModelList::normalizeZOrder()
{
    const QList<MvItemModel *> order = zOrder();
    for (qsizetype i = 0; i < order.size(); ++i)
        order.at(i)->setZ(double(i));
}
