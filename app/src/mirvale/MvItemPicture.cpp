/*
 * Both the save and the background check grab the item's window, map the item's rectangle into it
 * and pass the two to a static function that works on plain images. compose() builds the picture
 * that save() writes, while showsOnly() compares pixels. Item rectangles are in logical units and
 * the grab is in device pixels, so both functions scale by the grab's device pixel ratio first.
 */
#include "MvItemPicture.h"

#include "MvImageHelpers.h"

#include <QDebug>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>

MvItemPicture::MvItemPicture(QObject *parent)
    : QObject(parent)
{
}

bool MvItemPicture::save(QQuickItem *item, const QImage &underlay, const QUrl &url) const
{
    if (!item || !item->window() || item->width() <= 0 || item->height() <= 0) {
        qWarning() << "[FAIL] no picture of an item that is not shown:" << item;
        return false;
    }
    if (!url.isLocalFile()) {
        qWarning() << "[FAIL] a picture is written only to a local file, not to" << url;
        return false;
    }
    const QRectF inWindow = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    // A null grab does not stop the save: compose() then returns the underlay alone, or plain
    // white.
    const QImage picture = compose(item->window()->grabWindow(), inWindow, underlay);
    if (picture.isNull() || !MvImageHelpers::saveImage(picture, url.toLocalFile())) {
        qWarning() << "[FAIL] cannot write the picture to" << url.toLocalFile();
        return false;
    }
    return true;
}

bool MvItemPicture::showsOnly(QQuickItem *item, const QColor &colour) const
{
    if (!item || !item->window() || !item->isVisible() || item->width() <= 0 || item->height() <= 0)
        return false;
    const QRectF inWindow = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return showsOnly(item->window()->grabWindow(), inWindow, colour);
}

bool MvItemPicture::showsOnly(const QImage &windowPicture, const QRectF &itemInWindow, const QColor &colour)
{
    if (windowPicture.isNull() || !colour.isValid())
        return false;
    const qreal ratio = windowPicture.devicePixelRatio();
    // Rounds outwards, so partly covered edge pixels count: at ratio 1.5, x 1 and width 3 span 1.5
    // to 6, which is columns 1 to 5.
    const QRect item = QRectF(itemInWindow.topLeft() * ratio, itemInWindow.size() * ratio).toAlignedRect();
    // Clipping keeps the scan line and column indexes below inside the image.
    const QRect shown = item.intersected(QRect(QPoint(0, 0), windowPicture.size()));
    if (shown.isEmpty())
        return false;
    // RGB32 pixels and QColor::rgb() both carry alpha 255, so whole values can be compared.
    const QImage pixels = windowPicture.convertToFormat(QImage::Format_RGB32);
    const QRgb wanted = colour.rgb();
    for (int y = shown.top(); y <= shown.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        for (int x = shown.left(); x <= shown.right(); ++x) {
            if (line[x] != wanted)
                return false;
        }
    }
    return true;
}

QImage MvItemPicture::compose(const QImage &windowPicture, const QRectF &itemInWindow, const QImage &underlay)
{
    const qreal ratio = windowPicture.isNull() ? 1.0 : windowPicture.devicePixelRatio();
    const QSize size = (itemInWindow.size() * ratio).toSize();
    if (size.isEmpty())
        return {};
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    if (!underlay.isNull())
        painter.drawImage(QRect(QPoint(0, 0), size), underlay);
    if (!windowPicture.isNull()) {
        // Pixel for pixel: the painter would otherwise shrink a picture of a high-density window.
        QImage window = windowPicture;
        window.setDevicePixelRatio(1);
        const QRect item = QRectF(itemInWindow.topLeft() * ratio, itemInWindow.size() * ratio).toAlignedRect();
        const QRect shown = item.intersected(window.rect());
        // With the item at x -10 and ratio 1, shown starts at 0 and is drawn at x 10; the first
        // ten columns keep the underlay.
        if (!shown.isEmpty())
            painter.drawImage(shown.topLeft() - item.topLeft(), window, shown);
    }
    painter.end();
    return picture;
}
