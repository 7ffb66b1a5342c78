#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include "MvColorWheelPicker.h"

// Where the colour wheel or its brightness slider is pressed and dragged. It takes the pointer
// on a press (a touch arrives as the mouse the window makes of it) and hands every move to the
// picker itself, so that a drag runs no script.
class MvColorWheelArea : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(MvColorWheelPicker *picker READ picker WRITE setPicker NOTIFY pickerChanged)
    Q_PROPERTY(Kind kind READ kind WRITE setKind NOTIFY kindChanged)
    Q_PROPERTY(bool pressed READ isPressed NOTIFY pressedChanged)

public:
    // Wheel: a point picks the hue and saturation under it. Slider: the height picks the
    // brightness, 255 at the top and 0 at the bottom.
    enum Kind { Wheel, Slider };
    Q_ENUM(Kind)

    explicit MvColorWheelArea(QQuickItem *parent = nullptr);

    MvColorWheelPicker *picker() const { return m_picker; }
    void setPicker(MvColorWheelPicker *picker);
    Kind kind() const { return m_kind; }
    void setKind(Kind kind);
    bool isPressed() const { return m_pressed; }

Q_SIGNALS:
    void pickerChanged();
    void kindChanged();
    void pressedChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;

private:
    void pickAt(const QPointF &pos);
    void setPressed(bool pressed);

    QPointer<MvColorWheelPicker> m_picker;
    Kind m_kind = Wheel;
    bool m_pressed = false;
};
