#pragma once

#include "MvPaintedDrawingToolView.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QPainter;

// The set square: its QML makes it draw by pressing one of the drawing areas that lie against
// its three edges (setting lineType, drawItem and isDrawing); the stroke then follows that
// area's edge, half a pen width outside the set square. It paints its own millimetre scale only
// when it can be widened (the fixed-size picture carries its own).
class MvSetSquareView : public MvPaintedDrawingToolView
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLSetSquareView)
    Q_PROPERTY(bool stretchable READ stretchable WRITE setStretchable NOTIFY stretchableChanged)
    Q_PROPERTY(bool isDrawing READ isDrawing WRITE setIsDrawing NOTIFY isDrawingChanged)
    Q_PROPERTY(int lineType READ lineType WRITE setLineType NOTIFY lineTypeChanged)
    Q_PROPERTY(QQuickItem *drawItem READ drawItem WRITE setDrawItem NOTIFY drawItemChanged)
    Q_PROPERTY(QColor tipColor READ tipColor WRITE setTipColor NOTIFY tipColorChanged)
    Q_PROPERTY(QColor subTipColor READ subTipColor WRITE setSubTipColor NOTIFY subTipColorChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged)

public:
    enum LineType {
        TopLine = 0,
        RightLine = 1,
        LeftLine = 2,
    };
    Q_ENUM(LineType)

    // One millimetre of the scale, in item units, whatever the width.
    static constexpr double Unit = 6.0;

    explicit MvSetSquareView(QQuickItem *parent = nullptr);
    ~MvSetSquareView() override;

    // ---- drawing tool ----
    bool isActive() const override;
    bool isDrawing() const override { return m_isDrawing; }
    int begin(QQuickItem *canvas, const QPointF &pos, QPolygonF &points) override;
    int move(QQuickItem *canvas, const QPointF &pos, QPolygonF &points) override;
    int end(QQuickItem *canvas, const QPointF &pos, QPolygonF &points) override;

    bool stretchable() const { return m_stretchable; }
    void setStretchable(bool stretchable);
    void setIsDrawing(bool drawing);
    int lineType() const { return m_lineType; }
    void setLineType(int type);
    QQuickItem *drawItem() const { return m_drawItem; }
    void setDrawItem(QQuickItem *item);
    QColor tipColor() const { return m_tipColor; }
    void setTipColor(const QColor &color);
    QColor subTipColor() const { return m_subTipColor; }
    void setSubTipColor(const QColor &color);
    QFont font() const { return m_font; }
    void setFont(const QFont &font);
    double unit() const { return Unit; }

    void paint(QPainter *painter) override;

signals:
    void stretchableChanged();
    void isDrawingChanged();
    void lineTypeChanged();
    void drawItemChanged();
    void tipColorChanged();
    void subTipColorChanged();
    void fontChanged();

private:
    // The point on the drawing area's edge for a touch at `pos`; ResultNotHandled without one.
    int follow(QQuickItem *canvas, const QPointF &pos, QPolygonF &points) const;
    void paintCentimetres(QPainter *painter) const;
    void paintConstruction(QPainter *painter) const;

    bool m_stretchable = false;
    bool m_isDrawing = false;
    int m_lineType = TopLine;
    QPointer<QQuickItem> m_drawItem;
    QColor m_tipColor = QColor(74, 110, 228, 255);
    QColor m_subTipColor = QColor(165, 183, 242, 255);
    QFont m_font;
};
