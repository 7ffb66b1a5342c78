/*
 * Turns writes to the stroke style into undoable changes and copies the style between shapes.
 * Width differs from the rest: it passes through applyLineWidth, which can let a subclass adjust
 * its content first.
 */
#include "MvShapeModel.h"

#include "MvRealList.h"
#include "MvUndoable.h"

MvShapeModel::MvShapeModel(QObject *parent) : MvItemModel(parent) {}

void MvShapeModel::setLineColor(const QColor &color)
{
    MvUndoable::assign(this, QStringLiteral("lineColor"), &MvShapeModel::m_lineColor, color,
                       &MvShapeModel::lineColorChanged, MvUndoable::Bump);
}

void MvShapeModel::setLineWidth(double width, bool updateContent)
{
    // The same lambda serves either direction: going from 2 to 5 calls the hook with (2, 5), and
    // undoing it with (5, 2).
    MvUndoable::set(this, QStringLiteral("lineWidth"), m_lineWidth, width,
                    [this, updateContent](double w) { applyLineWidth(w, updateContent); });
}

void MvShapeModel::applyLineWidth(double width, bool updateContent)
{
    // Must precede the assignment, because m_lineWidth still supplies the old width here.
    if (updateContent)
        adjustToLineWidth(m_lineWidth, width);
    m_lineWidth = width;
    Q_EMIT lineWidthChanged();
    bumpRevision();
}

void MvShapeModel::pinLineWidth()
{
    // Captured by value, so both steps restore this width even if the member changes later.
    const double width = m_lineWidth;
    const QString key = QStringLiteral("lineWidth");
    XTransactionStub *stub = this;
    stub->trackDone(key, [this, width] { applyLineWidth(width, false); });
    stub->trackUndo(key, [this, width] { applyLineWidth(width, false); });
}

void MvShapeModel::setLineCap(LineCap cap)
{
    MvUndoable::assign(this, QStringLiteral("lineCap"), &MvShapeModel::m_lineCap, cap,
                       &MvShapeModel::lineCapChanged, MvUndoable::Bump);
}

void MvShapeModel::setLineJoin(LineJoin join)
{
    MvUndoable::assign(this, QStringLiteral("lineJoin"), &MvShapeModel::m_lineJoin, join,
                       &MvShapeModel::lineJoinChanged, MvUndoable::Bump);
}

void MvShapeModel::setDashPattern(const QList<qreal> &pattern)
{
    // The list helper refuses NaN or infinity and ignores a bitwise equal pattern, so neither
    // emits a signal.
    MvRealList::assign(this, QStringLiteral("dashPattern"), &MvShapeModel::m_dashPattern, pattern,
                       &MvShapeModel::dashPatternChanged);
}

void MvShapeModel::adjustToLineWidth(double, double) {}

bool MvShapeModel::applyToModel(MvItemModel *model)
{
    auto *shape = qobject_cast<MvShapeModel *>(model);
    if (!MvItemModel::applyToModel(model) || !shape)
        return false;
    shape->setLineColor(m_lineColor);
    // Passing true lets the target's content adjust from its own old width.
    shape->setLineWidth(m_lineWidth, true);
    shape->setLineCap(m_lineCap);
    shape->setLineJoin(m_lineJoin);
    shape->setDashPattern(m_dashPattern);
    return true;
}
