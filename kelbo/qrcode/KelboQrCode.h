#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QString>

// Draws qrCodeText as a QR code (libqrencode, error correction level M, 8-bit text) filling the
// item's smaller side, with a quiet zone of four modules, centred. A text too long for any QR
// version draws nothing but the background and is logged once with "[FAIL]"; `valid` tells
// QML whether a code is shown.
class KelboQrCode : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QString qrCodeText READ qrCodeText WRITE setQrCodeText NOTIFY qrCodeTextChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor NOTIFY backgroundColorChanged)
    Q_PROPERTY(bool valid READ isValid NOTIFY validChanged)

public:
    static constexpr int QuietZoneModules = 4;

    explicit KelboQrCode(QQuickItem *parent = nullptr);

    QString qrCodeText() const { return m_text; }
    void setQrCodeText(const QString &text);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor &color);
    bool isValid() const { return !m_modules.isNull(); }

    // One pixel per module, quiet zone included, black on white; null when the text cannot be
    // encoded (empty, or too long).
    static QImage encode(const QString &text);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void qrCodeTextChanged();
    void colorChanged();
    void backgroundColorChanged();
    void validChanged();

private:
    QString m_text;
    QColor m_color = Qt::black;
    QColor m_background = Qt::white;
    QImage m_modules;
};
