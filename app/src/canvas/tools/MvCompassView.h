#pragma once

#include "MvDrawingToolView.h"

#include <QtQml/qqmlregistration.h>

// The compass: its QML draws the legs and turns them about the needle as the pen moves (in
// its handler of touchMoved, which is delivered before the legs are read). While drawing, the
// pencil's tip sweeps an arc about the needle; the press marks the needle's point with a small
// ring of its own, grouped with the arc.
class MvCompassView : public MvDrawingToolView
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLCompassView)
    Q_PROPERTY(bool isDrawing READ isDrawing WRITE setIsDrawing NOTIFY isDrawingChanged)
    Q_PROPERTY(QPointF needlePoint READ needlePoint WRITE setNeedlePoint NOTIFY needlePointChanged)
    Q_PROPERTY(QPointF pencilPoint READ pencilPoint WRITE setPencilPoint NOTIFY pencilPointChanged)

public:
    explicit MvCompassView(QQuickItem *parent = nullptr);
    ~MvCompassView() override;

    // ---- drawing tool ----
    bool isActive() const override;
    bool isDrawing() const override { return m_isDrawing; }
    int begin(QQuickItem *canvas, const QPointF &pos, QPolygonF &points) override;
    int move(QQuickItem *canvas, const QPointF &pos, QPolygonF &points) override;
    int end(QQuickItem *canvas, const QPointF &pos, QPolygonF &points) override;

    void setIsDrawing(bool drawing);
    // Leg tips in the compass item's coordinates.
    QPointF needlePoint() const { return m_needlePoint; }
    void setNeedlePoint(const QPointF &point);
    QPointF pencilPoint() const { return m_pencilPoint; }
    void setPencilPoint(const QPointF &point);
    // The pencil's angle about the needle at the last drawn point (radians, canvas axes).
    double lastAngle() const { return m_lastAngle; }
    bool hasLastAngle() const { return m_hasLastAngle; }

signals:
    void isDrawingChanged();
    void needlePointChanged();
    void pencilPointChanged();
    // Every pen point the compass is asked about, in canvas coordinates, drawing or not.
    void touchMoved(const QPointF &pos);

private:
    bool m_isDrawing = false;
    QPointF m_needlePoint;
    QPointF m_pencilPoint;
    double m_lastAngle = 0;
    bool m_hasLastAngle = false;
};
