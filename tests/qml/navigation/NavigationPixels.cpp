/*
 * Turns images handed over as QVariant into numbers that a test can compare: grey differences by
 * block, the bounds of drawn content, the share of a colour and the share of pixels that differ
 * from a stored picture. The public methods first pass their input through toImage, so the pixel
 * loops work on opaque 32-bit images. Page areas are mapped to pixels before measuring, which lets
 * two images at different zoom levels be compared. Channel limits absorb small differences such as
 * those from smoothing.
 */
#include "NavigationPixels.h"

#include <QDir>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace {

// The mean grey level of the pixels of `image` inside `pixels` (clipped); -1 when empty.
double meanGrey(const QImage &image, const QRectF &pixels)
{
    // Rounds outwards, so a range from 1.2 to 3.7 covers pixels 1 to 3. Neighbouring blocks can
    // thus share a row or column at their edge.
    const QRect r = pixels.toAlignedRect().intersected(image.rect());
    if (r.isEmpty())
        return -1;
    double sum = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        // Reading the line as QRgb needs a 32-bit format, which toImage provides.
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x)
            sum += qGray(line[x]);
    }
    return sum / (double(r.width()) * r.height());
}

// The pixel rectangle of `image` that shows the page rectangle `block`, given that the whole
// image shows `shown`.
QRectF pixelsOf(const QImage &image, const QRectF &shown, const QRectF &block)
{
    // An image 800 pixels wide that shows 400 page units has a factor of 2; a block at 110 with
    // the view starting at 100 then begins at pixel 20. The shown area must not be empty, as it is
    // the divisor.
    const double kx = image.width() / shown.width();
    const double ky = image.height() / shown.height();
    return QRectF((block.x() - shown.x()) * kx, (block.y() - shown.y()) * ky, block.width() * kx,
                  block.height() * ky);
}

// A difference equal to the limit still counts as the same, and alpha is ignored.
bool channelsDiffer(QRgb a, QRgb b, int limit)
{
    return std::abs(qRed(a) - qRed(b)) > limit || std::abs(qGreen(a) - qGreen(b)) > limit
           || std::abs(qBlue(a) - qBlue(b)) > limit;
}

} // namespace

// A value that holds no image comes back null, which callers must handle.
QImage NavigationPixels::toImage(const QVariant &value)
{
    QImage image = value.value<QImage>();
    if (image.isNull())
        return image;
    // Transparent parts count as white, as on a white page.
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            const int a = qAlpha(p);
            // Blends one channel over white: black at alpha 128 gives 255 * 127 / 255 = 127, full
            // alpha keeps the colour and zero alpha gives 255.
            const auto over = [a](int c) { return (c * a + 255 * (255 - a)) / 255; };
            flat.setPixel(x, y, qRgb(over(qRed(p)), over(qGreen(p)), over(qBlue(p))));
        }
    }
    return flat;
}

// Returns the largest grey difference of any block, from 0 to 255, or -1 when it cannot be
// measured. A region of 100 by 50 with 4 columns and 2 rows is compared in blocks of 25 by 25 page
// units.
double NavigationPixels::blockDifference(const QVariant &a, const QRectF &aPage, const QVariant &b,
                                         const QRectF &bPage, const QRectF &region, int cols,
                                         int rows) const
{
    const QImage ia = toImage(a);
    const QImage ib = toImage(b);
    if (ia.isNull() || ib.isNull() || aPage.isEmpty() || bPage.isEmpty() || region.isEmpty()
        || cols < 1 || rows < 1)
        return -1;
    double worst = 0;
    const double bw = region.width() / cols;
    const double bh = region.height() / rows;
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < cols; ++i) {
            const QRectF block(region.x() + i * bw, region.y() + j * bh, bw, bh);
            const double ga = meanGrey(ia, pixelsOf(ia, aPage, block));
            const double gb = meanGrey(ib, pixelsOf(ib, bPage, block));
            // One block outside either image voids the whole result, so a partly visible region
            // cannot pass as equal.
            if (ga < 0 || gb < 0)
                return -1;
            worst = std::max(worst, std::abs(ga - gb));
        }
    }
    return worst;
}

QRectF NavigationPixels::inkBounds(const QVariant &value, const QColor &background) const
{
    const QImage image = toImage(value);
    // The start values lie beyond the opposite edges, so the first differing pixel replaces all
    // four. If right is still -1, nothing differed.
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!channelsDiffer(image.pixel(x, y), background.rgb(), 48))
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0)
        return {};
    // Both edges are inclusive: columns 3 to 7 make a width of 5.
    return QRectF(left, top, right - left + 1, bottom - top + 1);
}

// Gives a share from 0 to 1 of the area's visible part; an area wholly outside the image gives 0.
double NavigationPixels::colorShare(const QVariant &value, const QRectF &area,
                                    const QColor &color) const
{
    const QImage image = toImage(value);
    const QRect r = area.toAlignedRect().intersected(image.rect());
    if (r.isEmpty())
        return 0;
    int hits = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            hits += channelsDiffer(image.pixel(x, y), color.rgb(), 40) ? 0 : 1;
    return double(hits) / (double(r.width()) * r.height());
}

double NavigationPixels::compareWithReference(const QVariant &value, const QString &name,
                                              double tolerance) const
{
    const QImage actual = toImage(value);
    const QString reference = QStringLiteral(NAVIGATION_REFERENCE_DIR "/") + name + QStringLiteral(".png");
    const QString output = QStringLiteral(NAVIGATION_OUTPUT_DIR "/") + name;
    // In update mode the image becomes the new reference and nothing is compared.
    if (qEnvironmentVariableIntValue("MIRVALE_UPDATE_REFERENCE") == 1) {
        actual.save(reference);
        return 0;
    }
    const QImage expected = QImage(reference).convertToFormat(QImage::Format_RGB32);
    // Starts at fully different, so a missing reference or another size gives 1 and leaves the
    // diff image white.
    double share = 1;
    QImage diff(actual.size(), QImage::Format_RGB32);
    diff.fill(Qt::white);
    if (!expected.isNull() && expected.size() == actual.size()) {
        int differing = 0;
        for (int y = 0; y < actual.height(); ++y) {
            for (int x = 0; x < actual.width(); ++x) {
                if (channelsDiffer(actual.pixel(x, y), expected.pixel(x, y), 48)) {
                    ++differing;
                    diff.setPixel(x, y, qRgb(255, 0, 0));
                }
            }
        }
        share = double(differing) / (double(actual.width()) * actual.height());
    }
    // The tolerance only decides whether pictures and a warning are written; the caller has to
    // judge the returned share itself.
    if (share > tolerance) {
        actual.save(output + QStringLiteral(".actual.png"));
        diff.save(output + QStringLiteral(".diff.png"));
        qWarning().noquote() << "[FAIL] screenshot differs from" << reference << "by" << share
                             << "- wrote" << output + QStringLiteral(".actual.png") << "and .diff.png";
    }
    return share;
}
