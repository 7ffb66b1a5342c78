#pragma once

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

// A photo-like picture: a diagonal gradient with a fixed noise pattern, so that encoding and
// decoding it cost what they cost for a real photo (a flat colour would compress to nothing).
inline QImage benchPhoto(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor(30, 90, 160));
    gradient.setColorAt(1, QColor(220, 180, 60));
    painter.fillRect(image.rect(), gradient);
    painter.end();
    for (int y = 0; y < image.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int noise = ((x * 7919 + y * 104729) % 37) - 18;
            const QRgb p = line[x];
            line[x] = qRgb(qBound(0, qRed(p) + noise, 255), qBound(0, qGreen(p) + noise, 255),
                           qBound(0, qBlue(p) + noise, 255));
        }
    }
    return image;
}
