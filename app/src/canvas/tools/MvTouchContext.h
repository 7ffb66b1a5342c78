#pragma once

#include <QMap>
#include <QPointF>

// What a handler learns about the pointer event in which a contact goes down.
struct MvTouchContext
{
    // Every contact of the event that belongs to the canvas's gesture, by contact id, with its
    // canvas position: the contacts pressed in this event that the canvas took and the contacts
    // it already holds that are not being released. It holds the contact being pressed.
    QMap<int, QPointF> points;
    // The event's keyboard modifiers as the integer value of Qt::KeyboardModifiers.
    int modifiers = 0;
    // The input device's type as Qt numbers it (QInputDevice::DeviceType): 1 mouse, 2 touch
    // screen, 16 stylus.
    int deviceType = 0;

    // Whether more than one contact takes part (the canvas starts panning on it in select mode).
    bool isMultiTouch() const { return points.size() > 1; }
};
