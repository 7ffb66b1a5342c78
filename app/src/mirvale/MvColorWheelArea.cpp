/*
 * Turns presses and drags on a QML item into calls on a colour picker. A press sets m_pressed and
 * picks at once, moves pick while it is set, and a release or a lost grab clears it. One class
 * serves both wheel and slider; m_kind decides how pickAt() reads the point.
 */
#include "MvColorWheelArea.h"

#include <QMouseEvent>

#include <algorithm>

MvColorWheelArea::MvColorWheelArea(QQuickItem *parent)
    : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
}

void MvColorWheelArea::setPicker(MvColorWheelPicker *picker)
{
    if (m_picker == picker)
        return;
    m_picker = picker;
    Q_EMIT pickerChanged();
}

void MvColorWheelArea::setKind(Kind kind)
{
    if (m_kind == kind)
        return;
    m_kind = kind;
    Q_EMIT kindChanged();
}

void MvColorWheelArea::setPressed(bool pressed)
{
    if (m_pressed == pressed)
        return;
    m_pressed = pressed;
    Q_EMIT pressedChanged();
}

void MvColorWheelArea::pickAt(const QPointF &pos)
{
    if (!m_picker)
        return;
    // At height 200, y = 50 gives (1 - 0.25) * 255 = 191.25. A drag past either end leaves 0..255,
    // and slideTo() clamps it; the lower bound of 1 avoids dividing by a zero height.
    if (m_kind == Wheel)
        m_picker->pickAt(pos.x(), pos.y());
    else
        m_picker->slideTo((1 - pos.y() / std::max<qreal>(1, height())) * 255);
}

void MvColorWheelArea::mousePressEvent(QMouseEvent *event)
{
    // A flick or a scrolling parent must not take a drag that has begun here.
    setKeepMouseGrab(true);
    setPressed(true);
    pickAt(event->position());
    event->accept();
}

void MvColorWheelArea::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed) {
        event->ignore();
        return;
    }
    pickAt(event->position());
    event->accept();
}

void MvColorWheelArea::mouseReleaseEvent(QMouseEvent *event)
{
    setKeepMouseGrab(false);
    setPressed(false);
    event->accept();
}

// Without this a grab taken away mid-drag, with no release to follow, would leave the item
// pressed.
void MvColorWheelArea::mouseUngrabEvent()
{
    setKeepMouseGrab(false);
    setPressed(false);
}
