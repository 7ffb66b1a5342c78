#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QVariant>

// Picture comparisons for the navigation tests, in C++ because reading every pixel from QML is
// too slow. Images come from Item.grabToImage (the result's `image`).
class NavigationPixels : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Compares two pictures of the same page: `a` shows the page rectangle aPage, `b` shows
    // bPage. The page `region` is cut into cols x rows blocks; each block's mean grey level is
    // taken in both pictures. Returns the largest difference of a block (0..255), or -1 when a
    // picture or rectangle is unusable.
    Q_INVOKABLE double blockDifference(const QVariant &a, const QRectF &aPage, const QVariant &b,
                                       const QRectF &bPage, const QRectF &region, int cols,
                                       int rows) const;
    // The bounding box of the pixels that differ from `background` by more than 48 in a channel.
    Q_INVOKABLE QRectF inkBounds(const QVariant &image, const QColor &background) const;
    // The share of pixels in `area` (pixels) within 40 of `color` in every channel.
    Q_INVOKABLE double colorShare(const QVariant &image, const QRectF &area, const QColor &color) const;
    // Compares a screenshot with the reference file: the share of pixels differing by more than
    // 48 in a channel (1 when the sizes differ or the reference is missing). When the share is
    // above `tolerance`, the actual picture and a difference picture are written to the output
    // folder as <name>.actual.png and <name>.diff.png. With MIRVALE_UPDATE_REFERENCE=1 in the
    // environment the reference is (re)written instead and 0 returned.
    Q_INVOKABLE double compareWithReference(const QVariant &image, const QString &name,
                                            double tolerance) const;

    static QImage toImage(const QVariant &value);
};
