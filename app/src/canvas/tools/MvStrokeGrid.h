#pragma once

#include <QHash>
#include <QList>
#include <QRectF>

#include <vector>

// A uniform grid over rectangles (page coordinates) that answers which of them may meet a box
// without looking at the others: each rectangle is entered in every cell it covers. Built once
// (the wiping eraser builds it over its candidate strokes when a wipe begins), so a query costs
// the cells the box covers and the entries found there, whatever the number of rectangles.
class MvStrokeGrid
{
public:
    // Rectangles larger than this many cells are kept in one list that every query returns,
    // so that a huge stroke does not fill the grid.
    static constexpr int MaxCellsPerEntry = 4096;

    explicit MvStrokeGrid(double cellSize = 256);

    // Replaces the entries: entry i is rects[i]. Empty or non-finite rectangles are left out.
    void build(const QList<QRectF> &rects);
    // The indices of the entries whose rectangle meets `box`, each once, ascending.
    QList<int> query(const QRectF &box) const;
    int count() const { return int(m_rects.size()); }

private:
    struct CellRange
    {
        qint64 left, top, right, bottom;
        qint64 cells() const { return (right - left + 1) * (bottom - top + 1); }
    };
    CellRange cellRange(const QRectF &rect) const;
    static quint64 key(qint64 x, qint64 y);

    double m_cellSize;
    QList<QRectF> m_rects;
    QHash<quint64, QList<int>> m_cells;
    QList<int> m_large;
    // Per-query marks, so an entry found in several cells is reported once.
    mutable std::vector<quint32> m_seen;
    mutable quint32 m_stamp = 0;
};
