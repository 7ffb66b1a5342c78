#pragma once

#include <QMap>
#include <QPointingDeviceUniqueId>
#include <QTimer>

#include <utility> // for pair

// Qt Quick offers pointer handlers only through its private API; this class is the one place
// that uses it, so a change of that API stays here.
#include <QtQuick/private/qquickpointerhandler_p.h>

class MvCanvasView;
struct MvTouchContext;

// The canvas's single entry for pointer input. It filters the events that reach the canvas (a
// stylus silences the mouse that it drives), gives every event point a stable integer id and a
// contact size, and hands presses, moves and releases to the canvas, which forwards them to the
// touch handler in charge. Wheel events go to the canvas's wheel step.
//
// A gesture lasts while the handler is active: from the first point it grabs until no point of
// any device is down (or, in the canvas's non-exclusive grab mode, until its deactivation timer
// fires). Going inactive runs the canvas's finish step, committing only while the application
// is active. The handler takes no grab over from others and approves none.
//
// Main thread only. The canvas creates it as its child and puts it into its "data" list.
class MvCanvasPointerHandler : public QQuickPointerHandler
{
    Q_OBJECT

public:
    // How long a released point may wait for the rest of its gesture in the non-exclusive grab
    // mode before the handler gives up and goes inactive.
    static constexpr int DeactivationDelayMs = 500;

    explicit MvCanvasPointerHandler(MvCanvasView *canvas);
    ~MvCanvasPointerHandler() override;

    // The id the canvas and its handlers know a point by: the device's unique id when it has a
    // valid one (its numeric id), else (device type << 24) | the event's point id.
    static int pointIdFor(const QPointingDeviceUniqueId &uniqueId, int deviceType, int pointId);
    // The contact width: the ellipse width, or, when that is 0 or less and the pressure is
    // above 0, the pressure x 5.5 (devices that report pressure but no contact area).
    static double contactSizeFor(double ellipseWidth, double pressure);

protected:
    void handlePointerEventImpl(QPointerEvent *event) override;
    void onActiveChanged() override;
    void onGrabChanged(QQuickPointerHandler *grabber, QPointingDevice::GrabTransition transition,
                       QPointerEvent *event, QEventPoint &point) override;

private:
    // Devices by (system id, device type), in that order.
    using DeviceKey = std::pair<qint64, int>;

    static DeviceKey keyOf(const QInputDevice *device);
    void handleWheel(QPointerEvent *event);
    bool isSilencedByStylus(const QPointerEvent *event) const;
    // The points of a begin event that belong to the gesture (pressed ones are grabbed here).
    MvTouchContext collectActivePoints(QPointerEvent *event);
    void deliverPoint(QPointerEvent *event, QEventPoint &point, const MvTouchContext &context,
                      int &count);
    bool grabs(QPointerEvent *event, const QEventPoint &point) const;

    MvCanvasView *m_canvas;
    // Points per device still down after the last event; empty between gestures.
    QMap<DeviceKey, int> m_devicePointCounts;
    QTimer m_deactivationTimer;
    // Set while this handler gives up a grab itself, so that Qt's ungrab notice does not end the
    // gesture while other points are still down.
    bool m_isReleasingGrab = false;
};
