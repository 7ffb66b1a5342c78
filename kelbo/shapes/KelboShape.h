#pragma once

#include <QColor>
#include <QList>
#include <QQuickItem>

class NanoBrush;
class NanoPainter;

// The common part of the framework's vector shapes: the stroke and fill style and the paint
// sequence through NanoPainter. Subclasses say what the outline is (addGeometry) and how a
// point hits it (contains).
//
// Paint sequence (updatePaintNode, render thread, GUI thread blocked):
//  1. a path named "shape" is begun; stroke width, cap, join, dash pattern and offset are set;
//  2. addGeometry(painter) adds the outline (a subclass may paint other named paths first, as
//     long as it begins "shape" again before adding the outline);
//  3. the base sets its brushes (strokeBrush(), fillBrush()) and fills, then strokes "shape":
//     the fill when the fill colour is not fully transparent and the shape can be filled, the
//     stroke when the width is above 0 and the stroke colour is not fully transparent.
// A change of only the stroke or fill colour re-styles the existing nodes without new
// tessellation. The nodes are tessellated for the item's device scale (window pixel ratio times
// every ancestor's scale): an update() after a zoom tessellates again when that scale moved,
// so the anti-aliased edge stays one pixel wide. Without an update the old nodes are scaled.
// A subclass that paints other paths from those colours must mark the node dirty itself when
// they change.
//
// Style input is checked: a negative or non-finite width, an unknown cap or join, and a dash
// pattern that is too long or holds a negative or non-finite entry are refused with a "[FAIL]"
// warning and leave the old value.
class KelboShape : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QColor strokeColor READ strokeColor WRITE setStrokeColor NOTIFY strokeColorChanged)
    Q_PROPERTY(qreal strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY strokeWidthChanged)
    // Values of Qt::PenCapStyle (flat 0, square 16, round 32) and Qt::PenJoinStyle (miter 0,
    // bevel 64, round 128), as the item models keep them.
    Q_PROPERTY(int lineCap READ lineCap WRITE setLineCap NOTIFY lineCapChanged)
    Q_PROPERTY(int lineJoin READ lineJoin WRITE setLineJoin NOTIFY lineJoinChanged)
    // Dash and gap lengths in stroke widths; empty draws a solid line.
    Q_PROPERTY(QList<qreal> dashPattern READ dashPattern WRITE setDashPattern NOTIFY dashPatternChanged)
    // In stroke widths.
    Q_PROPERTY(qreal dashOffset READ dashOffset WRITE setDashOffset NOTIFY dashOffsetChanged)
    Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor NOTIFY fillColorChanged)
    // The names the item views and their models use for the stroke.
    Q_PROPERTY(QColor lineColor READ strokeColor WRITE setStrokeColor NOTIFY strokeColorChanged)
    Q_PROPERTY(qreal lineWidth READ strokeWidth WRITE setStrokeWidth NOTIFY strokeWidthChanged)

public:
    // Longest dash pattern accepted: patterns come from documents and room peers.
    static constexpr int MaxDashEntries = 64;

    explicit KelboShape(QQuickItem *parent = nullptr);
    ~KelboShape() override;

    QColor strokeColor() const { return m_strokeColor; }
    void setStrokeColor(const QColor &color);
    qreal strokeWidth() const { return m_strokeWidth; }
    void setStrokeWidth(qreal width);
    int lineCap() const { return int(m_lineCap); }
    void setLineCap(int cap);
    int lineJoin() const { return int(m_lineJoin); }
    void setLineJoin(int join);
    QList<qreal> dashPattern() const { return m_dashPattern; }
    void setDashPattern(const QList<qreal> &pattern);
    qreal dashOffset() const { return m_dashOffset; }
    void setDashOffset(qreal offset);
    QColor fillColor() const { return m_fillColor; }
    void setFillColor(const QColor &color);

    // Whether the current style paints a stroke / a fill at all.
    bool isStrokeVisible() const;
    bool isFillVisible() const;

    // The next paint tessellates again (a geometry or style change).
    void markNodeDirty();

    void classBegin() override;
    void componentComplete() override;

Q_SIGNALS:
    void strokeColorChanged();
    void strokeWidthChanged();
    void lineCapChanged();
    void lineJoinChanged();
    void dashPatternChanged();
    void dashOffsetChanged();
    void fillColorChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;

    virtual NanoBrush strokeBrush() const;
    virtual NanoBrush fillBrush() const;
    // Whether the outline encloses an area worth filling (a closed path, a box).
    virtual bool canFill() const = 0;
    // False when there is nothing to paint: the node is then dropped.
    virtual bool hasGeometry() const = 0;
    // Adds the outline to the current path, named "shape", in item coordinates.
    virtual void addGeometry(NanoPainter *painter) = 0;

private:
    // Re-styles the painted nodes with the current colours; false when a full paint is needed.
    bool restyle(QSGNode *node);
    void markColorDirty();

    QColor m_strokeColor = Qt::black;
    qreal m_strokeWidth = 1.0;
    Qt::PenCapStyle m_lineCap = Qt::FlatCap;
    Qt::PenJoinStyle m_lineJoin = Qt::MiterJoin;
    QList<qreal> m_dashPattern;
    qreal m_dashOffset = 0.0;
    QColor m_fillColor = Qt::transparent;

    bool m_nodeDirty = true;
    bool m_colorDirty = false;
    // What the last full paint drew, so a colour change knows which nodes to re-style. Written
    // on the render thread while the GUI thread is blocked.
    bool m_paintedStroke = false;
    bool m_paintedFill = false;
    float m_paintedScale = 0.0f;  // the device scale of the last full paint
};
