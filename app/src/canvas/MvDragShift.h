#pragma once

#include <QPointF>
#include <QQuickItem>

class QMatrix4x4;

// One translation shared by the views of a selection while it is dragged: the views move as
// one by a single write of the offset, without writing each view's position (and its model's)
// on every pointer move. Appended last to a view's transform list, it acts in the view's
// parent coordinates, after the view's own transforms.
//
// Destroying the shift takes it off every view that still carries it.
class MvDragShift : public QQuickTransform
{
    Q_OBJECT

public:
    explicit MvDragShift(QObject *parent = nullptr);

    QPointF offset() const { return m_offset; }
    // Marks every carrying view's transform dirty once; an unchanged offset does nothing.
    void setOffset(const QPointF &offset);

    void applyTo(QMatrix4x4 *matrix) const override;

private:
    QPointF m_offset;
};
