#pragma once

#include <QList>
#include <QMap>
#include <QPointF>

#include <functional>  // for the clock

#include "MvCanvasTouchHandler.h"

// Pans and zooms the canvas's current page; the canvas's own navigate handler (space bar held,
// a second finger in select mode, unknown modes). It only writes the page's visibleRect through
// the page's fitting operations, which clamp the scale and keep the page in its limits; it
// draws nothing and records no undo step.
//
// One contact: the page follows the finger, in viewport units. Several: the contacts are split
// at the middle of their x range into a left and a right group (a contact at the middle or
// right of it is on the right); the page follows the mean move of the two group centres at
// every move, and at most once per ZoomInterval it zooms to the start scale times the ratio of
// the centres' distance to their start distance, about the start midpoint, when the distance
// changed by more than ZoomDistance since the last evaluation or the centres moved in directions
// more than ZoomAngle degrees apart. Both measures pass an outlier filter over the last
// FilterSamples evaluations. Samples and last-evaluation values carry over to the next gesture.
//
// Contacts that leave a group empty (equal x at the press) never pan or zoom; no value derived
// from an empty group or a zero start distance is stored, and a zoom to a scale that is not
// finite is skipped.
class MvNavigateHandler : public MvCanvasTouchHandler
{
public:
    // Milliseconds on a monotonic clock.
    using Clock = std::function<qint64()>;

    static constexpr qint64 ZoomInterval = 50;
    static constexpr double ZoomDistance = 50;
    static constexpr double ZoomAngle = 135;
    static constexpr int FilterSamples = 10;
    // Deviations beyond these many standard deviations count as the mean.
    static constexpr double DistanceDeviations = 0.5;
    static constexpr double AngleDeviations = 1.281;

    explicit MvNavigateHandler(MvCanvasView *canvas);
    ~MvNavigateHandler() override;

    // The clock the zoom gate reads; a monotonic one by default, so a clock set back never
    // stops zooming.
    void setClock(Clock clock);

    bool touchBegin(int id, const QPointF &pos, double width, const MvTouchContext &context) override;
    bool touchUpdate(int id, const QPointF &pos, double width, int modifiers) override;
    bool touchEnd(int id, const QPointF &pos, double width, int modifiers) override;
    bool finish(bool commit) override;

private:
    struct Contact
    {
        QPointF pos;
        bool right = false;
    };

    bool hasPage() const;
    // The means of the left and the right group; false when either group is empty.
    bool groupCentres(QPointF *a, QPointF *b) const;
    void panTo(const QPointF &translation);
    void zoom(double g);
    // Appends `value` to `samples`; from FilterSamples samples on, a value farther than
    // `deviations` standard deviations from their mean is replaced by the mean, and the oldest
    // sample goes.
    static double filtered(QList<double> &samples, double value, double deviations);

    Clock m_clock;
    QMap<int, Contact> m_points;
    QPointF m_startA;
    QPointF m_startB;
    QPointF m_startTranslation;
    double m_startScale = 1.0;
    double m_startDistance = 0;
    bool m_isMulti = false;
    QList<double> m_distanceSamples;
    QList<double> m_angleSamples;
    QPointF m_lastA;
    QPointF m_lastB;
    qint64 m_lastTime = 0;
    double m_lastDistance = 0;
};
