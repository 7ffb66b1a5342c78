#include "MvTableModel.h"

#include "MvRealList.h"
#include "MvUndoable.h"

MvTableModel::MvTableModel(QObject *parent) : MvRectModel(parent) {}

void MvTableModel::setRowNodes(const QList<qreal> &nodes)
{
    MvRealList::assign(this, QStringLiteral("rowNodes"), &MvTableModel::m_rowNodes, nodes,
                       &MvTableModel::rowNodesChanged);
}

void MvTableModel::setColumnNodes(const QList<qreal> &nodes)
{
    MvRealList::assign(this, QStringLiteral("columnNodes"), &MvTableModel::m_columnNodes, nodes,
                       &MvTableModel::columnNodesChanged);
}

void MvTableModel::setContentTexts(const QStringList &texts)
{
    MvUndoable::assign(this, QStringLiteral("contentTexts"), &MvTableModel::m_contentTexts, texts,
                       &MvTableModel::contentTextsChanged, MvUndoable::Bump);
}

void MvTableModel::setMinCellWidth(double width)
{
    MvUndoable::assignUnrecorded(this, &MvTableModel::m_minCellWidth, width,
                                 &MvTableModel::minCellWidthChanged);
}

void MvTableModel::setMinRowHeights(const QList<qreal> &heights)
{
    MvRealList::assign(this, QStringLiteral("minRowHeights"), &MvTableModel::m_minRowHeights,
                       heights, &MvTableModel::minRowHeightsChanged);
}

void MvTableModel::resizeContent(const QSizeF &oldSize, const QSizeF &newSize)
{
    // A new table's size is invalid until width and height are written, so filling it in
    // never scales the nodes; with stretching off (a room update that brings the nodes with
    // it) the nodes stay as written.
    if (!isContentStretchable() || !oldSize.isValid() || !newSize.isValid())
        return;
    setColumnNodes(scaledNodes(m_columnNodes, oldSize.width(), newSize.width()));
    setRowNodes(scaledNodes(m_rowNodes, oldSize.height(), newSize.height()));
}

QList<qreal> MvTableModel::scaledNodes(const QList<qreal> &nodes, double oldExtent,
                                       double newExtent)
{
    QList<qreal> scaled(nodes.size());
    if (oldExtent > 0) {
        const double factor = newExtent / oldExtent;
        for (qsizetype i = 0; i < nodes.size(); ++i)
            scaled[i] = nodes[i] * factor;
    } else {
        // Every boundary sat at 0: ratios are lost, so the cells share the new extent evenly.
        for (qsizetype i = 0; i < nodes.size(); ++i)
            scaled[i] = newExtent * double(i + 1) / double(nodes.size());
    }
    return scaled;
}

bool MvTableModel::applyToModel(MvItemModel *model)
{
    auto *table = qobject_cast<MvTableModel *>(model);
    if (!MvRectModel::applyToModel(model) || !table)
        return false;
    table->setRowNodes(m_rowNodes);
    table->setColumnNodes(m_columnNodes);
    table->setContentTexts(m_contentTexts);
    return true;
}
