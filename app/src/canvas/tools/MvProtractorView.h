#pragma once

#include "MvDrawingToolView.h"

#include <QtQml/qqmlregistration.h>

class MvCanvasView;

// The protractor: its QML draws the dial and makes it draw by a press on the rim zone (a free
// arc that follows the finger's angle) or on a figure button (the arc between the two angle
// lines, the angle as two rays, or a filled sector the QML inserts from getSectorPoints). The
// pen runs half a pen width outside the rim.
class MvProtractorView : public MvDrawingToolView
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLProtractorView)
    Q_PROPERTY(bool isDrawing READ isDrawing WRITE setIsDrawing NOTIFY isDrawingChanged)
    Q_PROPERTY(QPointF center READ center WRITE setCenter NOTIFY centerChanged)
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(double hDegree READ hDegree WRITE setHDegree NOTIFY hDegreeChanged)
    Q_PROPERTY(double vDegree READ vDegree WRITE setVDegree NOTIFY vDegreeChanged)
    Q_PROPERTY(DrawingType autoDrawingType READ autoDrawingType WRITE setAutoDrawingType
                   NOTIFY autoDrawingTypeChanged)

public:
    enum DrawingType {
        None = 0,
        Arc = 1,
        Angle = 2,
        Sector = 3,
    };
    Q_ENUM(DrawingType)

    explicit MvProtractorView(QQuickItem *parent = nullptr);
    ~MvProtractorView() override;

    // ---- drawing tool ----
    bool isActive() const override;
    bool isDrawing() const override { return m_isDrawing; }
    int begin(QQuickItem *canvas, const QPointF &pos, QPolygonF &points) override;
    int move(QQuickItem *canvas, const QPointF &pos, QPolygonF &points) override;
    int end(QQuickItem *canvas, const QPointF &pos, QPolygonF &points) override;

    // The filled sector between the angle lines: along the arc, to the centre and back to the
    // start, in the page's coordinates. Empty when the canvas shows no page.
    Q_INVOKABLE QPolygonF getSectorPoints(MvCanvasView *canvas) const;

    void setIsDrawing(bool drawing);
    QPointF center() const { return m_center; }
    void setCenter(const QPointF &center);
    double radius() const { return m_radius; }
    void setRadius(double radius);
    double hDegree() const { return m_hDegree; }
    void setHDegree(double degree);
    double vDegree() const { return m_vDegree; }
    void setVDegree(double degree);
    DrawingType autoDrawingType() const { return m_autoDrawingType; }
    void setAutoDrawingType(DrawingType type);
    // Angle of the last free-drawing point, in radians.
    double lastAngle() const { return m_lastAngle; }

    // Points on the circle about `center` of radius r from angle a to b (radians, clockwise on
    // screen): at least 16 and at most 160 segments per turn, the end point always last. With
    // shortWay the turn is taken the short way round.
    static QPolygonF arcPoints(const QPointF &center, double r, double a, double b,
                               bool shortWay, bool withFirst);

signals:
    void isDrawingChanged();
    void centerChanged();
    void radiusChanged();
    void hDegreeChanged();
    void vDegreeChanged();
    void autoDrawingTypeChanged();

private:
    int track(QQuickItem *canvas, const QPointF &pos, QPolygonF &points, bool continuing);
    // The rim the pen follows: the dial's radius plus half the pen width, in canvas units.
    std::optional<double> drawingRadius(const QQuickItem *canvas) const;
    double lowAngle() const;
    double highAngle() const;

    bool m_isDrawing = false;
    QPointF m_center;
    double m_radius = 0;
    double m_hDegree = 0;
    double m_vDegree = 0;
    DrawingType m_autoDrawingType = None;
    double m_lastAngle = 0;
};
