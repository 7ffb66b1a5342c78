#pragma once

#include <QPointF>
#include <QQuickItem>

// The compass's turn about its needle, as a transform of the item that shows the compass. It is
// set from C++ while the pen moves the compass, so a pen move runs no QML to turn it.
class MvCompassTurn : public QQuickTransform
{
    Q_OBJECT

public:
    explicit MvCompassTurn(QObject *parent = nullptr);
    ~MvCompassTurn() override;

    // The point turned about, in the coordinates of the item the transform is applied to.
    QPointF origin() const { return m_origin; }
    void setOrigin(const QPointF &origin);
    // Clockwise on the screen, in radians.
    double angle() const { return m_angle; }
    void setAngle(double radians);

    void applyTo(QMatrix4x4 *matrix) const override;

private:
    QPointF m_origin;
    double m_angle = 0;
};
