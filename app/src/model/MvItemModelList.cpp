#include "MvItemModelList.h"

#include <algorithm> // for reverse
#include <cmath>     // for floor, isfinite
#include <QtNumeric>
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
    // Every edit ends here; one that added or removed nothing only changed the order, which
    // decides between level items. Additions and removals were noted as they came.
    const bool reordered = !std::exchange(m_itemsChanged, false);
    if (reordered)
        dropZOrder();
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
    noteAdded(item);
    m_itemsChanged = true;
    m_zWatcher.watch(item);
    Q_EMIT itemInserted(item);
}

void MvItemModelList::onItemRemoved(MvItemModel *item)
{
    Base::onItemRemoved(item);
    noteRemoved(item);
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
    if (m_zOrderValid && (!m_zAdded.isEmpty() || !m_zRemoved.isEmpty()) && !mergeNoted())
        m_zOrderValid = false;
    if (!m_zOrderValid)
        rebuildZOrder();
    m_zOrderRead = true;
    return m_zOrder;
}

void MvItemModelList::rebuildZOrder() const
{
    m_zAdded.clear();
    m_zRemoved.clear();
    m_zOrder = sortByZOrder(items(), false);
    m_zValues.resize(m_zOrder.size());
    m_zNearLevel = false;
    m_zAllFinite = true;
    for (qsizetype i = 0; i < m_zOrder.size(); ++i) {
        m_zValues[i] = m_zOrder.at(i)->z();
        m_zAllFinite = m_zAllFinite && std::isfinite(m_zValues.at(i));
        // A level run in list order can also step down.
        const double d = i > 0 ? m_zValues.at(i) - m_zValues.at(i - 1) : 0;
        if (d != 0 && d <= Level)
            m_zNearLevel = true;
    }
    m_zOrderValid = true;
}

void MvItemModelList::dropZOrder()
{
    m_zOrderValid = false;
    m_zAdded.clear();
    m_zRemoved.clear();
}

void MvItemModelList::noteAdded(MvItemModel *item)
{
    if (!m_zOrderValid)
        return;
    m_zAdded.append(item);
    if (!item || tooManyNoted())
        dropZOrder();
}

void MvItemModelList::noteRemoved(MvItemModel *item)
{
    if (!m_zOrderValid)
        return;
    // An item added since the last read is not in the cache yet.
    if (const qsizetype at = m_zAdded.lastIndexOf(item); at >= 0)
        m_zAdded.remove(at);
    else
        m_zRemoved.insert(item);
    if (!item || tooManyNoted())
        dropZOrder();
}

bool MvItemModelList::tooManyNoted() const
{
    // Past a quarter of the page a sort costs about what the merge saves, and the notes would
    // grow with a bulk edit.
    return m_zAdded.size() + m_zRemoved.size() > std::max<qsizetype>(64, m_zOrder.size() / 4);
}

bool MvItemModelList::mergeNoted() const
{
    // Removing an item from a chain of near-level values could change how the rest of the
    // chain sorts; a level added item would need the list order to settle its place.
    if (!sortedByValue())
        return false;
    QList<std::pair<double, MvItemModel *>> added;
    added.reserve(m_zAdded.size());
    for (MvItemModel *item : std::as_const(m_zAdded)) {
        const double z = item->z();
        if (!std::isfinite(z))
            return false;
        added.append({z, item});
    }
    std::sort(added.begin(), added.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });

    QList<MvItemModel *> order;
    QList<double> values;
    const qsizetype size = m_zOrder.size() - m_zRemoved.size() + added.size();
    order.reserve(size);
    values.reserve(size);
    qsizetype next = 0;
    const auto place = [&](MvItemModel *item, double z) {
        order.append(item);
        values.append(z);
    };
    for (qsizetype i = 0; i < m_zOrder.size(); ++i) {
        const double z = m_zValues.at(i);
        for (; next < added.size() && added.at(next).first < z; ++next)
            place(added.at(next).second, added.at(next).first);
        if (!m_zRemoved.contains(m_zOrder.at(i)))
            place(m_zOrder.at(i), z);
    }
    for (; next < added.size(); ++next)
        place(added.at(next).second, added.at(next).first);
    if (order.size() != size)
        return false;  // a removal the cache did not hold

    // Each added item must be clear of both its neighbours, so that no list order decides.
    QSet<MvItemModel *> isAdded(m_zAdded.cbegin(), m_zAdded.cend());
    for (qsizetype i = 0; i < order.size(); ++i) {
        if (!isAdded.contains(order.at(i)))
            continue;
        if ((i > 0 && values.at(i) - values.at(i - 1) <= Level)
            || (i + 1 < order.size() && values.at(i + 1) - values.at(i) <= Level))
            return false;
    }
    m_zOrder = std::move(order);
    m_zValues = std::move(values);
    m_zAdded.clear();
    m_zRemoved.clear();
    return true;
}

double MvItemModelList::zAbove(double z) const
{
    zOrder();
    if (!sortedByValue()) {
        // NaN lies above nothing.
        double above = qQNaN();
        for (const double value : std::as_const(m_zValues)) {
            if (value > z && !(value >= above))
                above = value;
        }
        return above;
    }
    const auto above = std::upper_bound(m_zValues.cbegin(), m_zValues.cend(), z);
    return above == m_zValues.cend() ? qQNaN() : *above;
}

qsizetype MvItemModelList::zRank(MvItemModel *item) const
{
    const QList<MvItemModel *> &order = zOrder();
    if (!item || !sortedByValue())
        return order.indexOf(item);
    // Items of one z stand side by side, where a binary search finds them.
    const double z = item->z();
    for (auto at = std::lower_bound(m_zValues.cbegin(), m_zValues.cend(), z);
         at != m_zValues.cend() && *at == z; ++at) {
        const qsizetype i = at - m_zValues.cbegin();
        if (order.at(i) == item)
            return i;
    }
    return -1;
}

void MvItemModelList::onItemZChanged(MvItemModel *item, double z)
{
    if (m_zOrderValid) {
        // Runs of z edits with no read in between (normalizeZOrder, a group restack) just
        // drop the cache once instead of moving every item. An item added since the last read
        // is placed by its z at the next read anyway.
        if (!m_zAdded.contains(item)
            && (!m_zOrderRead || !m_zAdded.isEmpty() || !m_zRemoved.isEmpty()
                || !moveInZOrder(item, z)))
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
