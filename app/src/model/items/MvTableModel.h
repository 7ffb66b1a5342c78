#pragma once

#include <QList>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "MvRectModel.h"

// A table: a rectangle divided into rows and columns, one text per cell. In item-local
// coordinates `columnNodes[c]` is the right boundary of column c and `rowNodes[r]` the lower
// boundary of row r, both increasing, the last node equal to the width or the height. Texts are
// row-major (row r, column c at r * columns + c); a missing entry is an empty cell.
//
// The nodes, texts and minimum row heights are undoable (keys as the property names) and bump
// the revision; `minCellWidth`, the narrowest a dragged column may become, is never recorded.
class MvTableModel : public MvRectModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLTableModel)

    Q_PROPERTY(QList<qreal> rowNodes READ rowNodes WRITE setRowNodes NOTIFY rowNodesChanged)
    Q_PROPERTY(QList<qreal> columnNodes READ columnNodes WRITE setColumnNodes NOTIFY columnNodesChanged)
    Q_PROPERTY(QStringList contentTexts READ contentTexts WRITE setContentTexts NOTIFY contentTextsChanged)
    Q_PROPERTY(double minCellWidth READ minCellWidth WRITE setMinCellWidth NOTIFY minCellWidthChanged)
    Q_PROPERTY(QList<qreal> minRowHeights READ minRowHeights WRITE setMinRowHeights NOTIFY minRowHeightsChanged)

public:
    explicit MvTableModel(QObject *parent = nullptr);

    QList<qreal> rowNodes() const { return m_rowNodes; }
    void setRowNodes(const QList<qreal> &nodes);
    QList<qreal> columnNodes() const { return m_columnNodes; }
    void setColumnNodes(const QList<qreal> &nodes);
    QStringList contentTexts() const { return m_contentTexts; }
    void setContentTexts(const QStringList &texts);
    double minCellWidth() const { return m_minCellWidth; }
    void setMinCellWidth(double width);
    QList<qreal> minRowHeights() const { return m_minRowHeights; }
    void setMinRowHeights(const QList<qreal> &heights);

    // Copies the nodes and texts after the rectangle (not the minimums); false unless `model`
    // is a table.
    bool applyToModel(MvItemModel *model) override;

Q_SIGNALS:
    void rowNodesChanged();
    void columnNodesChanged();
    void contentTextsChanged();
    void minCellWidthChanged();
    void minRowHeightsChanged();

protected:
    // Scales the nodes with the box (recorded through the node setters) while the content is
    // stretchable and both sizes are valid. An axis that had no extent spreads its nodes evenly
    // over the new one.
    void resizeContent(const QSizeF &oldSize, const QSizeF &newSize) override;

private:
    static QList<qreal> scaledNodes(const QList<qreal> &nodes, double oldExtent, double newExtent);

    QList<qreal> m_rowNodes;
    QList<qreal> m_columnNodes;
    QStringList m_contentTexts;
    double m_minCellWidth = 0;
    QList<qreal> m_minRowHeights;
};
