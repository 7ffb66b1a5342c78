#pragma once

#include <QColor>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQmlProperty>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The colour wheel's pointer and brightness slider, worked out where the pointer moves: a drag
// runs this for every move, so it keeps to plain arithmetic and tells the view only what changed.
//
// Geometry: a point (x, y) relative to the wheel square's top-left corner on a wheel of radius
// `radius`. Its clockwise screen angle from 3 o'clock, rounded up to a whole degree, is the wheel's
// hue h; its distance from the centre over the radius (scaled to 0..255, rounded up) is the
// saturation; the slider's value (0..255, rounded up) is the brightness. Points beyond the rim are
// taken on the rim along the same direction. The colour is the standard HSV colour at hue 360 - h,
// so on screen the hues run counter-clockwise from red at 3 o'clock; this is the formula the wheel
// picture is drawn with (MVLColorWheel.js), and the tests hold the two together.
class MvColorWheelPicker : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(qreal radius MEMBER m_radius NOTIFY radiusChanged)
    // The brightness slider, 0 (bottom) to 255 (top).
    Q_PROPERTY(qreal value MEMBER m_value NOTIFY valueChanged)
    // The pointer's centre in the wheel square.
    Q_PROPERTY(qreal pointerX MEMBER m_pointerX NOTIFY pointerXChanged)
    Q_PROPERTY(qreal pointerY MEMBER m_pointerY NOTIFY pointerYChanged)
    Q_PROPERTY(int hue MEMBER m_hue NOTIFY hueChanged)
    Q_PROPERTY(int saturation MEMBER m_saturation NOTIFY saturationChanged)
    Q_PROPERTY(int brightness MEMBER m_brightness NOTIFY brightnessChanged)
    Q_PROPERTY(int red MEMBER m_red NOTIFY redChanged)
    Q_PROPERTY(int green MEMBER m_green NOTIFY greenChanged)
    Q_PROPERTY(int blue MEMBER m_blue NOTIFY blueChanged)
    // "#rrggbb" in lower case.
    Q_PROPERTY(QString color READ color WRITE setColor NOTIFY colorChanged)
    // The pointer's hue and saturation at full brightness: the top of the slider.
    Q_PROPERTY(QString topColor MEMBER m_topColor NOTIFY topColorChanged)
    // The text fields (anything with a "text" property) that show red, green and blue.
    Q_PROPERTY(QObject *redField READ redField WRITE setRedField NOTIFY fieldsChanged)
    Q_PROPERTY(QObject *greenField READ greenField WRITE setGreenField NOTIFY fieldsChanged)
    Q_PROPERTY(QObject *blueField READ blueField WRITE setBlueField NOTIFY fieldsChanged)
    // A colour shown in the preview instead of `color` while it is not empty ("#rrggbb").
    Q_PROPERTY(QString previewOverride READ previewOverride WRITE setPreviewOverride NOTIFY previewOverrideChanged)
    // The preview's fill, and whether it is too light to stand out from the white around it
    // without a rim.
    Q_PROPERTY(QColor previewColor READ previewColor NOTIFY previewColorChanged)
    Q_PROPERTY(bool previewLight READ isPreviewLight NOTIFY previewLightChanged)
    // Who hears each colour the user picks, besides `picked`: the view whose `colorPicked(string)`
    // signal repeats it, and the object whose `currentSelectColor` takes it. Both are reached from
    // here so that a drag runs no script.
    Q_PROPERTY(QObject *view READ view WRITE setView NOTIFY viewChanged)
    Q_PROPERTY(QObject *colorTarget READ colorTarget WRITE setColorTarget NOTIFY colorTargetChanged)

public:
    explicit MvColorWheelPicker(QObject *parent = nullptr);

    // A press or move at (x, y) of the wheel square: pointer and colour at the slider's value.
    Q_INVOKABLE void pickAt(qreal x, qreal y);
    // The slider moved to value (clamped to 0..255): the colour at the pointer's place.
    Q_INVOKABLE void slideTo(qreal value);
    // Writes red, green and blue into the fields where they show something else. A pick does this
    // itself, without a round through the script engine, and no field hears it as typing.
    Q_INVOKABLE void showFields();
    // Tells the colour as it stands as picked by the user (the fields were typed into).
    Q_INVOKABLE void report();

    QString color() const { return m_color; }
    void setColor(const QString &color);
    QString previewOverride() const { return m_previewOverride; }
    void setPreviewOverride(const QString &color);
    QColor previewColor() const { return m_previewColor; }
    bool isPreviewLight() const { return m_previewLight; }
    QObject *view() const { return m_view; }
    void setView(QObject *view);
    QObject *colorTarget() const { return m_colorTarget; }
    void setColorTarget(QObject *target);

    QObject *redField() const { return m_redField; }
    QObject *greenField() const { return m_greenField; }
    QObject *blueField() const { return m_blueField; }
    void setRedField(QObject *field) { setField(m_redField, field); }
    void setGreenField(QObject *field) { setField(m_greenField, field); }
    void setBlueField(QObject *field) { setField(m_blueField, field); }

    struct Rgb
    {
        int red = 0;
        int green = 0;
        int blue = 0;
    };
    // The wheel's (h, s, v) (0..359, 0..255, 0..255) as red, green and blue, each truncated.
    static Rgb wheelToRgb(int h, int s, int v);
    static QString hexOf(const Rgb &rgb);

Q_SIGNALS:
    void radiusChanged();
    void valueChanged();
    void pointerXChanged();
    void pointerYChanged();
    void hueChanged();
    void saturationChanged();
    void brightnessChanged();
    void redChanged();
    void greenChanged();
    void blueChanged();
    void colorChanged();
    void topColorChanged();
    void fieldsChanged();
    void previewOverrideChanged();
    void previewColorChanged();
    void previewLightChanged();
    void viewChanged();
    void colorTargetChanged();
    // After every pick, with the colour picked.
    void picked(const QString &color);

private:
    void setField(QPointer<QObject> &slot, QObject *field);
    void updatePreview();
    template<typename T>
    void assign(T &field, const T &value, void (MvColorWheelPicker::*changed)());

    qreal m_radius = 0;
    qreal m_value = 255;
    qreal m_pointerX = 0;
    qreal m_pointerY = 0;
    int m_hue = 0;
    int m_saturation = 255;
    int m_brightness = 255;
    int m_red = 255;
    int m_green = 0;
    int m_blue = 0;
    QString m_color = QStringLiteral("#ff0000");
    QString m_topColor = QStringLiteral("#ff0000");
    QPointer<QObject> m_redField;
    QPointer<QObject> m_greenField;
    QPointer<QObject> m_blueField;
    QString m_previewOverride;
    QColor m_previewColor = QColor(0xff, 0, 0);
    bool m_previewLight = false;
    QPointer<QObject> m_view;
    QMetaObject::Connection m_viewConnection;
    QPointer<QObject> m_colorTarget;
    QQmlProperty m_targetColor;
};
