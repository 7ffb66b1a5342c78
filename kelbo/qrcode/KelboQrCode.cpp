#include "KelboQrCode.h"

#include <QPainter>
#include <QtMath>
#include <QtDebug>

#include <qrencode.h>

#include <algorithm>
#include <memory>

KelboQrCode::KelboQrCode(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
}

void KelboQrCode::setQrCodeText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    const bool wasValid = isValid();
    m_modules = encode(text);
    if (!text.isEmpty() && m_modules.isNull())
        qWarning() << "[FAIL] text can not be encoded as a QR code, length" << text.size();
    Q_EMIT qrCodeTextChanged();
    if (wasValid != isValid())
        Q_EMIT validChanged();
    update();
}

void KelboQrCode::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    Q_EMIT colorChanged();
    update();
}

void KelboQrCode::setBackgroundColor(const QColor &color)
{
    if (color == m_background)
        return;
    m_background = color;
    Q_EMIT backgroundColorChanged();
    update();
}

QImage KelboQrCode::encode(const QString &text)
{
    if (text.isEmpty())
        return {};
    const QByteArray data = text.toUtf8();
    // Text beyond ASCII is marked as UTF-8 (ECI 26); scanners otherwise read its bytes as
    // ISO 8859-1 and show mojibake.
    const bool ascii = std::all_of(data.cbegin(), data.cend(), [](char c) { return uchar(c) < 0x80; });
    std::unique_ptr<QRinput, decltype(&QRinput_free)> input(QRinput_new2(0, QR_ECLEVEL_M), &QRinput_free);
    if (!input || (!ascii && QRinput_appendECIheader(input.get(), 26) != 0)
        || QRinput_append(input.get(), QR_MODE_8, int(data.size()),
                          reinterpret_cast<const unsigned char *>(data.constData())) != 0)
        return {};
    // Version 0 lets the library pick the smallest version that holds the data; it answers null
    // when even the largest cannot.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(QRcode_encodeInput(input.get()), &QRcode_free);
    if (!code)
        return {};

    const int width = code->width;
    const int side = width + 2 * QuietZoneModules;
    QImage image(side, side, QImage::Format_Grayscale8);
    image.fill(255);
    for (int y = 0; y < width; ++y) {
        uchar *line = image.scanLine(y + QuietZoneModules) + QuietZoneModules;
        const unsigned char *modules = code->data + qsizetype(y) * width;
        for (int x = 0; x < width; ++x)
            line[x] = (modules[x] & 1) ? 0 : 255;
    }
    return image;
}

void KelboQrCode::paint(QPainter *painter)
{
    const QRectF area = boundingRect();
    painter->fillRect(area, m_background);
    if (m_modules.isNull())
        return;
    // Whole pixels per module keep every module the same size, so scanners read it reliably;
    // an item smaller than the code gets the fractional scale it has room for.
    const qreal available = qMin(area.width(), area.height());
    const int side = m_modules.width();
    qreal module = std::floor(available / side);
    if (module < 1)
        module = available / side;
    const qreal drawn = module * side;
    const QPointF origin(area.x() + (area.width() - drawn) / 2, area.y() + (area.height() - drawn) / 2);
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_color);
    for (int y = 0; y < side; ++y) {
        const uchar *line = m_modules.constScanLine(y);
        for (int x = 0; x < side; ++x) {
            if (line[x] == 0)
                painter->drawRect(QRectF(origin.x() + x * module, origin.y() + y * module, module, module));
        }
    }
}
