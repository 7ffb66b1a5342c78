#include "MvCanvasPointerHandler.h"

#include <QGuiApplication>
#include <QWheelEvent>

#include "MvCanvasView.h"
#include "MvTouchContext.h"

namespace {

// Whether the point is in contact: touch points are while they exist; a mouse or a pen only
// while a button is held (a hovering pen or mouse also sends moves, which must not count as
// points of a gesture, or the gesture would never end).
bool isDown(const QPointerEvent *event, const QEventPoint &point)
{
    if (point.state() == QEventPoint::Released)
        return false;
    if (point.state() == QEventPoint::Pressed || !event->isSinglePointEvent())
        return true;
    return static_cast<const QSinglePointEvent *>(event)->buttons() != Qt::NoButton;
}

} // namespace

MvCanvasPointerHandler::MvCanvasPointerHandler(MvCanvasView *canvas)
    : QQuickPointerHandler(canvas)
    , m_canvas(canvas)
{
    setGrabPermissions(TakeOverForbidden);
    m_deactivationTimer.setSingleShot(true);
    connect(&m_deactivationTimer, &QTimer::timeout, this, [this] { setActive(false); });
}

MvCanvasPointerHandler::~MvCanvasPointerHandler() = default;

int MvCanvasPointerHandler::pointIdFor(const QPointingDeviceUniqueId &uniqueId, int deviceType,
                                       int pointId)
{
    if (uniqueId.isValid())
        return int(uniqueId.numericId());
    return (deviceType << 24) | pointId;
}

double MvCanvasPointerHandler::contactSizeFor(double ellipseWidth, double pressure)
{
    if (ellipseWidth <= 0 && pressure > 0)
        return pressure * 5.5;
    return ellipseWidth;
}

MvCanvasPointerHandler::DeviceKey MvCanvasPointerHandler::keyOf(const QInputDevice *device)
{
    if (!device)
        return {0, int(QInputDevice::DeviceType::Unknown)};
    return {device->systemId(), int(device->type())};
}

void MvCanvasPointerHandler::handlePointerEventImpl(QPointerEvent *event)
{
    QQuickPointerHandler::handlePointerEventImpl(event);
    if (!m_canvas || !event || event->pointCount() == 0)
        return;
    if (event->type() == QEvent::Wheel) {
        handleWheel(event);
        return;
    }
    if (isSilencedByStylus(event))
        return;

    MvTouchContext context;
    if (event->isBeginEvent()) {
        context = collectActivePoints(event);
        // Whatever an earlier gesture left open is closed before the new one begins.
        if (!context.points.isEmpty() && m_devicePointCounts.isEmpty())
            m_canvas->finishTouch(true);
    }

    const DeviceKey key = keyOf(event->device());
    m_devicePointCounts[key] = 0;
    if (m_canvas->nonExclusivePointerGrabMode())
        m_deactivationTimer.stop();

    int count = 0;
    for (qsizetype i = 0; i < event->pointCount(); ++i)
        deliverPoint(event, event->point(i), context, count);

    // Counts matter only while a gesture is under way; an inactive handler keeps none, so that
    // a device that was never grabbed cannot hold the next gesture open.
    if (!active() || count == 0)
        m_devicePointCounts.remove(key);
    else
        m_devicePointCounts[key] = count;
    if (active() && m_devicePointCounts.isEmpty())
        setActive(false);
}

void MvCanvasPointerHandler::handleWheel(QPointerEvent *event)
{
    if (event->allPointsAccepted())
        return;
    auto *wheel = static_cast<QWheelEvent *>(event);
    const bool used = m_canvas->wheelTurned(eventPos(event->point(0)), QPointF(wheel->pixelDelta()),
                                            QPointF(wheel->angleDelta()),
                                            int(wheel->modifiers()));
    event->setAccepted(used);
}

bool MvCanvasPointerHandler::isSilencedByStylus(const QPointerEvent *event) const
{
    const auto type = event->device() ? event->device()->type() : QInputDevice::DeviceType::Unknown;
    // Mouse moves that a pen drives duplicate the pen's own events.
    if (event->type() == QEvent::MouseMove && type == QInputDevice::DeviceType::Stylus)
        return true;
    if (type != QInputDevice::DeviceType::Mouse || event->isEndEvent())
        return false;
    for (auto it = m_devicePointCounts.cbegin(); it != m_devicePointCounts.cend(); ++it) {
        if (it.key().second == int(QInputDevice::DeviceType::Stylus) && it.value() > 0)
            return true;
    }
    return false;
}

MvTouchContext MvCanvasPointerHandler::collectActivePoints(QPointerEvent *event)
{
    MvTouchContext context;
    const int deviceType = event->device() ? int(event->device()->type()) : 0;
    context.modifiers = int(event->modifiers());
    context.deviceType = deviceType;
    for (qsizetype i = 0; i < event->pointCount(); ++i) {
        const QEventPoint &point = event->point(i);
        if (point.state() == QEventPoint::Released || !parentContains(point))
            continue;
        const bool taken = point.state() == QEventPoint::Pressed
                               ? setExclusiveGrab(event, point, true)
                               : grabs(event, point);
        if (taken)
            context.points.insert(pointIdFor(point.uniqueId(), deviceType, point.id()),
                                  eventPos(point));
    }
    return context;
}

void MvCanvasPointerHandler::deliverPoint(QPointerEvent *event, QEventPoint &point,
                                          const MvTouchContext &context, int &count)
{
    const int deviceType = event->device() ? int(event->device()->type()) : 0;
    const int id = pointIdFor(point.uniqueId(), deviceType, point.id());
    const QPointF pos = eventPos(point);
    const double size = contactSizeFor(point.ellipseDiameters().width(), point.pressure());
    const int modifiers = int(event->modifiers());

    switch (point.state()) {
    case QEventPoint::Pressed:
        if (parentContains(point) && setExclusiveGrab(event, point, true)) {
            m_canvas->pointPressed(id, pos, size, context);
            point.setAccepted(true);
            setActive(true);
        }
        ++count;
        break;
    case QEventPoint::Updated:
        if (parentContains(point) && grabs(event, point)) {
            m_canvas->pointMoved(id, pos, size, modifiers);
            point.setAccepted(true);
        }
        if (isDown(event, point))
            ++count;
        break;
    case QEventPoint::Released:
        if (m_canvas->nonExclusivePointerGrabMode())
            m_deactivationTimer.start(DeactivationDelayMs);
        if (grabs(event, point)) {
            m_canvas->pointReleased(id, pos, size, modifiers);
            m_isReleasingGrab = true;
            setExclusiveGrab(event, point, false);
            m_isReleasingGrab = false;
            point.setAccepted(true);
        }
        break;
    default:
        if (parentContains(point) && grabs(event, point))
            point.setAccepted(true);
        if (isDown(event, point))
            ++count;
        break;
    }
}

bool MvCanvasPointerHandler::grabs(QPointerEvent *event, const QEventPoint &point) const
{
    return event->exclusiveGrabber(point) == this;
}

void MvCanvasPointerHandler::onActiveChanged()
{
    if (active() || !m_canvas)
        return;
    m_devicePointCounts.clear();
    m_canvas->finishTouch(QGuiApplication::applicationState() == Qt::ApplicationActive);
}

void MvCanvasPointerHandler::onGrabChanged(QQuickPointerHandler *grabber,
                                           QPointingDevice::GrabTransition transition,
                                           QPointerEvent *event, QEventPoint &point)
{
    // Qt ends a handler's activity whenever it gives up a grab. Letting go of one released
    // point must not end a gesture in which other points are still down: the point counts
    // decide that. A grab taken away by others still ends the gesture.
    if (grabber == this && transition == QPointingDevice::UngrabExclusive && m_isReleasingGrab)
        return;
    QQuickPointerHandler::onGrabChanged(grabber, transition, event, point);
}
