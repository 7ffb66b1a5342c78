/*
 * build() enters each rectangle's index in a hash of grid cells, or in a separate list when it
 * covers too many. query() gathers candidates from both and tests each against the box, since
 * sharing a cell does not prove contact. Although const, query() writes the shared marks, so two
 * threads must not query one grid at once.
 */
#include "MvStrokeGrid.h"

#include <algorithm>
#include <cmath>

namespace {

bool isUsable(const QRectF &rect)
{
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width())
           && std::isfinite(rect.height()) && rect.width() >= 0 && rect.height() >= 0;
}

} // namespace

// The size is a divisor, so zero, negative and non-finite values fall back to 256.
MvStrokeGrid::MvStrokeGrid(double cellSize)
    : m_cellSize(cellSize > 0 && std::isfinite(cellSize) ? cellSize : 256)
{
}

quint64 MvStrokeGrid::key(qint64 x, qint64 y)
{
    // Passing through quint32 stops a negative y from spreading its sign bits over x: (1, -1)
    // gives 0x00000001FFFFFFFF.
    return (quint64(quint32(qint32(x))) << 32) | quint64(quint32(qint32(y)));
}

MvStrokeGrid::CellRange MvStrokeGrid::cellRange(const QRectF &rect) const
{
    // Cells beyond +-2^31 wrap in the key; clamping keeps huge coordinates in the edge cells.
    static constexpr double Limit = 1e9;
    auto cell = [this](double v) {
        // Rounding down, not towards zero, puts -10 in cell -1 instead of sharing cell 0 with 10.
        return qint64(std::floor(std::clamp(v / m_cellSize, -Limit, Limit)));
    };
    return {cell(rect.left()), cell(rect.top()), cell(rect.right()), cell(rect.bottom())};
}

void MvStrokeGrid::build(const QList<QRectF> &rects)
{
    m_rects = rects;
    m_cells.clear();
    m_large.clear();
    m_seen.assign(size_t(rects.size()), 0);
    m_stamp = 0;
    for (int i = 0; i < rects.size(); ++i) {
        const QRectF &rect = rects.at(i);
        // A skipped rectangle keeps its place in m_rects, so the indices still match the caller's
        // list.
        if (!isUsable(rect))
            continue;
        const CellRange range = cellRange(rect);
        // 64 by 64 cells is still entered; 65 by 64 goes to the large list.
        if (range.cells() > MaxCellsPerEntry) {
            m_large << i;
            continue;
        }
        for (qint64 y = range.top; y <= range.bottom; ++y) {
            for (qint64 x = range.left; x <= range.right; ++x)
                m_cells[key(x, y)] << i;
        }
    }
}

QList<int> MvStrokeGrid::query(const QRectF &box) const
{
    QList<int> found;
    if (!isUsable(box) || m_rects.isEmpty())
        return found;
    // A new stamp makes all old marks stale without clearing them. When it wraps to 0, the value
    // of an unmarked entry, the marks are reset.
    if (++m_stamp == 0) {
        std::fill(m_seen.begin(), m_seen.end(), 0);
        m_stamp = 1;
    }
    auto take = [&](int i) {
        if (m_seen[size_t(i)] == m_stamp)
            return;
        m_seen[size_t(i)] = m_stamp;
        const QRectF &rect = m_rects.at(i);
        // Touching edges count: a stroke of zero height still meets the box around it.
        if (rect.left() <= box.right() && box.left() <= rect.right() && rect.top() <= box.bottom()
            && box.top() <= rect.bottom())
            found << i;
    };
    for (int i : m_large)
        take(i);
    const CellRange range = cellRange(box);
    if (range.cells() > qint64(m_cells.size())) {
        // A box wider than the filled cells: walking the filled cells is cheaper.
        for (auto it = m_cells.constBegin(); it != m_cells.constEnd(); ++it) {
            for (int i : it.value())
                take(i);
        }
    } else {
        for (qint64 y = range.top; y <= range.bottom; ++y) {
            for (qint64 x = range.left; x <= range.right; ++x) {
                const auto it = m_cells.constFind(key(x, y));
                if (it == m_cells.constEnd())
                    continue;
                for (int i : it.value())
                    take(i);
            }
        }
    }
    // Hash order is arbitrary, so the ascending order is made here.
    std::sort(found.begin(), found.end());
    return found;
}
