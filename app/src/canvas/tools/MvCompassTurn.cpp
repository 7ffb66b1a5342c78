/*
 * Turns an item about a movable point; both setters call update() only on a real change, so
 * repeated values cost nothing.
 */
#include "MvCompassTurn.h"

#include <QMatrix4x4>

#include <cmath>

MvCompassTurn::MvCompassTurn(QObject *parent)
    : QQuickTransform(parent)
{
}

MvCompassTurn::~MvCompassTurn() = default;

void MvCompassTurn::setOrigin(const QPointF &origin)
{
    if (m_origin == origin)
        return;
    m_origin = origin;
    update();
}

void MvCompassTurn::setAngle(double radians)
{
    if (m_angle == radians)
        return;
    m_angle = radians;
    update();
}

void MvCompassTurn::applyTo(QMatrix4x4 *matrix) const
{
    if (m_angle == 0)
        return;
    // Points pass these steps last to first: with origin (10, 0) and a quarter turn, (12, 0)
    // becomes (2, 0), (0, 2), then (10, 2).
    matrix->translate(float(m_origin.x()), float(m_origin.y()));
    matrix->rotate(float(m_angle * 180 / M_PI), 0, 0, 1);
    matrix->translate(float(-m_origin.x()), float(-m_origin.y()));
}
