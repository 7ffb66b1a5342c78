/*
 * Computes a colour from a pointer position on a wheel and a brightness value, and passes it to
 * properties, text fields, a view and a target object. pickAt() is the centre: it updates the
 * members, then calls setColor(), showFields() and report() in that order. slideTo() stores the
 * brightness and runs pickAt() again at the old pointer. Members change through assign(), so a
 * signal goes out only for a value that differs.
 */
#include "MvColorWheelPicker.h"

#include "MvImageHelpers.h"

#include <QMetaMethod>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979323846;

}  // namespace

MvColorWheelPicker::MvColorWheelPicker(QObject *parent)
    : QObject(parent)
{
}

// Each branch covers 60 degrees; c is the strongest component, x the rising or falling one, and m
// lifts all three to the brightness. For h = 90 with s and v at 255, x is 0.5, so red is 127.5,
// cut to 127, and the result is (127, 0, 255).
MvColorWheelPicker::Rgb MvColorWheelPicker::wheelToRgb(int h, int s, int v)
{
    const double sv = s / 255.0, vv = v / 255.0;
    const double c = vv * sv;
    const double x = c * (1 - std::fabs(std::fmod(h / 60.0, 2.0) - 1));
    const double m = vv - c;
    double r = 0, g = 0, b = 0;
    if (h < 60)
        r = c, b = x;
    else if (h < 120)
        r = x, b = c;
    else if (h < 180)
        g = x, b = c;
    else if (h < 240)
        g = c, b = x;
    else if (h < 300)
        r = x, g = c;
    else
        r = c, g = x;
    // The tolerance keeps a component that is whole but for rounding on its own value.
    const auto component = [m](double value) {
        return std::max(0, int(std::floor((value + m) * 255 + 1e-9)));
    };
    return {component(r), component(g), component(b)};
}

QString MvColorWheelPicker::hexOf(const Rgb &rgb)
{
    static const char digits[] = "0123456789abcdef";
    // Filled with '#' so the first character is already right; the loop overwrites the other six.
    // A value of 200 gives 'c' (12) and '8'.
    QString text(7, QLatin1Char('#'));
    const int values[3] = {rgb.red, rgb.green, rgb.blue};
    for (int i = 0; i < 3; ++i) {
        const int value = std::clamp(values[i], 0, 255);
        text[1 + 2 * i] = QLatin1Char(digits[value >> 4]);
        text[2 + 2 * i] = QLatin1Char(digits[value & 15]);
    }
    return text;
}

template<typename T>
void MvColorWheelPicker::assign(T &field, const T &value, void (MvColorWheelPicker::*changed)())
{
    if (field == value)
        return;
    field = value;
    Q_EMIT(this->*changed)();
}

void MvColorWheelPicker::pickAt(qreal px, qreal py)
{
    double dx = px - m_radius, dy = py - m_radius;
    double d = std::sqrt(dx * dx + dy * dy);
    // With radius 100, the point (300, 100) has dx = 200 and is scaled by 0.5, which puts the
    // pointer at (200, 100) with full saturation.
    if (d > m_radius) {
        const double scale = d > 0 ? m_radius / d : 0;
        dx *= scale;
        dy *= scale;
        d = m_radius;
    }
    double theta = std::atan2(dy, dx) * 180 / Pi;
    if (theta < 0)
        theta += 360;
    // The angle is rounded up to a whole degree; the tolerance keeps an angle that is whole but
    // for rounding (a point placed from a colour) on its own degree.
    const int h = int(std::ceil(theta - 1e-6)) % 360;
    const int s = m_radius > 0 ? std::min(255, int(std::ceil(d / m_radius * 255 - 1e-9))) : 0;
    const int v = std::clamp(int(std::ceil(m_value - 1e-9)), 0, 255);
    const Rgb rgb = wheelToRgb(h, s, v);
    const Rgb top = wheelToRgb(h, s, 255);

    // The colour is worked out before the first signal, but the members change one by one: a
    // listener to an early signal still reads the old color.
    assign(m_pointerX, m_radius + dx, &MvColorWheelPicker::pointerXChanged);
    assign(m_pointerY, m_radius + dy, &MvColorWheelPicker::pointerYChanged);
    assign(m_hue, h, &MvColorWheelPicker::hueChanged);
    assign(m_saturation, s, &MvColorWheelPicker::saturationChanged);
    assign(m_brightness, v, &MvColorWheelPicker::brightnessChanged);
    assign(m_red, rgb.red, &MvColorWheelPicker::redChanged);
    assign(m_green, rgb.green, &MvColorWheelPicker::greenChanged);
    assign(m_blue, rgb.blue, &MvColorWheelPicker::blueChanged);
    assign(m_topColor, hexOf(top), &MvColorWheelPicker::topColorChanged);
    setColor(hexOf(rgb));
    showFields();
    report();
}

void MvColorWheelPicker::report()
{
    // The pointer check comes first because the target may have been destroyed since m_targetColor
    // was made; a target without the property is skipped.
    if (m_colorTarget && m_targetColor.isValid())
        m_targetColor.write(m_color);
    Q_EMIT picked(m_color);
}

// Changes only the text and the preview. Pointer, hue and the three channels stay as they are, so
// a caller who sets a colour from elsewhere sets those too.
void MvColorWheelPicker::setColor(const QString &color)
{
    if (m_color == color)
        return;
    m_color = color;
    Q_EMIT colorChanged();
    if (m_previewOverride.isEmpty())
        updatePreview();
}

void MvColorWheelPicker::setPreviewOverride(const QString &color)
{
    if (m_previewOverride == color)
        return;
    m_previewOverride = color;
    Q_EMIT previewOverrideChanged();
    updatePreview();
}

void MvColorWheelPicker::updatePreview()
{
    // An empty override falls back to m_color, so clearing it brings the preview up to date with
    // picks made meanwhile.
    const QColor fill(m_previewOverride.isEmpty() ? m_color : m_previewOverride);
    if (fill != m_previewColor) {
        m_previewColor = fill;
        Q_EMIT previewColorChanged();
    }
    assign(m_previewLight, MvImageHelpers::isLightColor(fill), &MvColorWheelPicker::previewLightChanged);
}

void MvColorWheelPicker::setView(QObject *view)
{
    if (m_view == view)
        return;
    // Drops the link to the former view, which would otherwise go on repeating picks.
    disconnect(m_viewConnection);
    m_view = view;
    if (view) {
        // A view without this exact signal is still stored, just not connected.
        const int index = view->metaObject()->indexOfSignal("colorPicked(QString)");
        if (index >= 0)
            m_viewConnection = connect(this, QMetaMethod::fromSignal(&MvColorWheelPicker::picked), view,
                                       view->metaObject()->method(index));
    }
    Q_EMIT viewChanged();
}

void MvColorWheelPicker::setColorTarget(QObject *target)
{
    if (m_colorTarget == target)
        return;
    m_colorTarget = target;
    // The property is looked up once here, so report() need not search by name on every move of a
    // drag.
    m_targetColor = target ? QQmlProperty(target, QStringLiteral("currentSelectColor")) : QQmlProperty();
    Q_EMIT colorTargetChanged();
}

void MvColorWheelPicker::setField(QPointer<QObject> &slot, QObject *field)
{
    if (slot == field)
        return;
    slot = field;
    Q_EMIT fieldsChanged();
}

void MvColorWheelPicker::showFields()
{
    const auto show = [](QObject *field, int value) {
        if (!field)
            return;
        const QString text = QString::number(value);
        // Compared as text, so "007" is replaced by "7", while a field that already reads right is
        // not touched.
        if (field->property("text").toString() != text)
            field->setProperty("text", text);
    };
    show(m_redField, m_red);
    show(m_greenField, m_green);
    show(m_blueField, m_blue);
}

void MvColorWheelPicker::slideTo(qreal value)
{
    assign(m_value, std::clamp(value, 0.0, 255.0), &MvColorWheelPicker::valueChanged);
    // Hue and saturation are derived again from the pointer, not from m_hue; the tolerances in
    // pickAt() keep them from creeping up by a step.
    pickAt(m_pointerX, m_pointerY);
}
