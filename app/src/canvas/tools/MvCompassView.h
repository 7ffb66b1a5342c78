#pragma once

#include "MvDrawingToolView.h"

#include <QtQml/qqmlregistration.h>

class MvCompassTurn;

// The compass: its QML draws the legs, and this item, filling the compass, turns it about the
// needle towards every pen point before the legs are read (through `needleTurn`, the transform
// the QML gives the compass), so that the pencil follows the pen. While drawing, the pencil's
// tip sweeps an arc about the needle; the press marks the needle's point with a small ring of
// its own, grouped with the arc.
class MvCompassView : public MvDrawingToolView
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLCompassView)
    Q_PROPERTY(bool isDrawing READ isDrawing WRITE setIsDrawing NOTIFY isDrawingChanged)
    Q_PROPERTY(QPointF needlePoint READ needlePoint WRITE setNeedlePoint NOTIFY needlePointChanged)
    Q_PROPERTY(QPointF pencilPoint READ pencilPoint WRITE setPencilPoint NOTIFY pencilPointChanged)
    Q_PROPERTY(double rotationAngle READ rotationAngle WRITE setRotationAngle NOTIFY rotationAngleChanged)
    Q_PROPERTY(QPointF lastPenPosition READ lastPenPosition WRITE setLastPenPosition NOTIFY
                   lastPenPositionChanged)
    Q_PROPERTY(QQuickTransform *needleTurn READ needleTurn CONSTANT)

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

    // The compass's turn about the needle, radians in [0, 2π), clockwise on the screen.
    double rotationAngle() const { return m_rotationAngle; }
    void setRotationAngle(double radians);
    // The pen point (canvas coordinates) the next turn starts from.
    QPointF lastPenPosition() const { return m_lastPenPosition; }
    void setLastPenPosition(const QPointF &pos);
    // The transform that turns the item showing the compass (this item's parent) about the needle.
    QQuickTransform *needleTurn() const;
    // Turns the compass about the needle by the angle between `from` and `to` seen from the
    // needle, all in `canvas` coordinates.
    Q_INVOKABLE void rotate(QQuickItem *canvas, const QPointF &from, const QPointF &to);

signals:
    void isDrawingChanged();
    void needlePointChanged();
    void pencilPointChanged();
    void rotationAngleChanged();
    void lastPenPositionChanged();
    // Every pen point the compass is asked about, in canvas coordinates, drawing or not.
    void touchMoved(const QPointF &pos);

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void followPen(QQuickItem *canvas, const QPointF &pos);
    void placeTurnOrigin();

    MvCompassTurn *m_turn = nullptr;
    double m_rotationAngle = 0;
    QPointF m_lastPenPosition;
    bool m_isDrawing = false;
    QPointF m_needlePoint;
    QPointF m_pencilPoint;
    double m_lastAngle = 0;
    bool m_hasLastAngle = false;
};
