#pragma once

#include "MvPaintedDrawingToolView.h"
#include "MvRulerLayout.h"

#include <QColor>
#include <QFont>
#include <QtQml/qqmlregistration.h>

class QPainter;

// The ruler: a painted scale whose two long edges guide the pen. It is active whenever it is
// shown; a stroke that starts on it (or within the snap tolerance above or below it) keeps to
// the edge nearer the press, half a pen width outside it, for the whole stroke.
class MvRulerView : public MvPaintedDrawingToolView
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLRulerView)
    Q_PROPERTY(bool isDrawing READ isDrawing NOTIFY isDrawingChanged)
    Q_PROPERTY(double snapTolerance READ snapTolerance WRITE setSnapTolerance
                   NOTIFY snapToleranceChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor
                   NOTIFY backgroundColorChanged)
    Q_PROPERTY(QColor rulerColor READ rulerColor WRITE setRulerColor NOTIFY rulerColorChanged)
    Q_PROPERTY(QColor tickColor READ tickColor WRITE setTickColor NOTIFY tickColorChanged)

public:
    enum Side {
        SideNone = 0,
        SideTop = 1,
        SideBottom = 2,
    };
    Q_ENUM(Side)

    explicit MvRulerView(QQuickItem *parent = nullptr);
    ~MvRulerView() override;

    // ---- drawing tool ----
    bool isActive() const override;
    bool isDrawing() const override;
    int begin(QQuickItem *canvas, const QPointF &pos, QPolygonF &points) override;
    int move(QQuickItem *canvas, const QPointF &pos, QPolygonF &points) override;
    int end(QQuickItem *canvas, const QPointF &pos, QPolygonF &points) override;

    // The stored value; 0 or less reads as a quarter of the height.
    double snapTolerance() const;
    void setSnapTolerance(double tolerance);
    QFont font() const { return m_font; }
    void setFont(const QFont &font);
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color);
    QColor rulerColor() const { return m_rulerColor; }
    void setRulerColor(const QColor &color);
    QColor tickColor() const { return m_tickColor; }
    void setTickColor(const QColor &color);

    Side side() const { return m_side; }
    // The step kept since the ruler was last shown; 0 until its first paint.
    double tickStep() const { return m_tickStep; }
    // The layout the next paint uses at the current size.
    MvRulerLayout layout() const;

    void paint(QPainter *painter) override;

signals:
    void isDrawingChanged();
    void snapToleranceChanged();
    void fontChanged();
    void backgroundColorChanged();
    void rulerColorChanged();
    void tickColorChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    struct Projection
    {
        Side side = SideNone;
        // Ruler coordinates of the touch, and the projected point in canvas coordinates.
        QPointF local;
        QPointF point;
    };
    Projection project(QQuickItem *canvas, const QPointF &pos, Side side, double penWidth) const;
    void setSide(Side side);
    void paintScale(QPainter *painter, const MvRulerLayout &layout) const;
    void paintTenth(QPainter *painter, const MvRulerLayout &layout, int i, double x) const;

    QColor m_backgroundColor = QColor(165, 183, 242, 51);
    QColor m_rulerColor = QColor(165, 183, 242, 205);
    QColor m_tickColor = QColor(74, 110, 228, 255);
    double m_snapTolerance = 0;
    QFont m_font;
    Side m_side = SideNone;
    double m_tickStep = 0;
};
