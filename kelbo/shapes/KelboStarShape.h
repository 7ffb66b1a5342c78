#pragma once

#include "KelboSolidShape.h"

// A star stretched to the item's box: `spikes` outer vertices on the box's inscribed ellipse,
// the first at the top centre, alternating (clockwise on screen) with inner vertices on the
// ellipse scaled by `innerRatio`.
class KelboStarShape : public KelboSolidShape
{
    Q_OBJECT
    Q_PROPERTY(int spikes READ spikes WRITE setSpikes NOTIFY spikesChanged)
    Q_PROPERTY(qreal innerRatio READ innerRatio WRITE setInnerRatio NOTIFY innerRatioChanged)

public:
    static constexpr int MaxSpikes = 4096;

    explicit KelboStarShape(QQuickItem *parent = nullptr);
    ~KelboStarShape() override;

    int spikes() const { return m_spikes; }
    // Fewer than 2 or more than MaxSpikes are refused with "[FAIL]".
    void setSpikes(int spikes);
    qreal innerRatio() const { return m_innerRatio; }
    // Outside [0, 1] (or not finite) is refused with "[FAIL]".
    void setInnerRatio(qreal ratio);

    QPolygonF outlinePolygon() const override;
    // The open outline of a star in rect (2 * spikes points).
    static QPolygonF starPolygon(const QRectF &rect, int spikes, qreal innerRatio);

Q_SIGNALS:
    void spikesChanged();
    void innerRatioChanged();

protected:
    void addGeometry(NanoPainter *painter) override;

private:
    int m_spikes = 5;
    qreal m_innerRatio = 0.5;
};
