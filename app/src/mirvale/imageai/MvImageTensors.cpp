/*
 * Converts between Qt pictures and the float arrays of image networks, and applies masks to
 * pictures. The shorter imageToFloats() overloads end in the one that takes a row count;
 * floatsToImage() and maskImage() go the other way and share tensorByte() for truncation and
 * limits. Buffers too short for the stated size, or a mask of the wrong size, give an empty array
 * or a null image, so callers must check the result.
 */
#include "MvImageTensors.h"

#include <algorithm>  // for clamp, min
#include <cmath>      // for lround

namespace {

int tensorByte(float value)
{
    // Truncation toward zero as the networks' consumers expect; NaN counts as 0.
    if (!(value > 0.f))
        return 0;
    // 0.5 gives 127.5 and so 127. The comparison has to come before the cast, because converting a
    // float too large for int is undefined; infinity ends here as 255.
    const float scaled = value * 255.f;
    return scaled >= 255.f ? 255 : static_cast<int>(scaled);
}

} // namespace

std::vector<float> MvImageTensors::imageToFloats(const QImage &image)
{
    return imageToFloats(image, image.height(), Normalisation());
}

std::vector<float> MvImageTensors::imageToFloats(const QImage &image, const Normalisation &norm)
{
    return imageToFloats(image, image.height(), norm);
}

std::vector<float> MvImageTensors::imageToFloats(const QImage &image, int rows, const Normalisation &norm)
{
    // RGB32 stores each pixel as one QRgb, which the cast of the scan line below relies on.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const int height = std::clamp(rows, 0, rgb.height());
    std::vector<float> values;
    values.reserve(size_t(rgb.width()) * size_t(height) * 3);
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const int channels[3] = {qRed(line[x]), qGreen(line[x]), qBlue(line[x])};
            // With mean 0.5 and std 0.5, a channel of 255 becomes 1 and one of 0 becomes -1. The
            // std must not be 0; MvModelDescription::read() refuses such a value.
            for (int c = 0; c < 3; ++c)
                values.push_back((float(channels[c]) / 255.f - norm.mean[c]) / norm.std[c]);
        }
    }
    return values;
}

std::vector<float> MvImageTensors::toChannelsFirst(const std::vector<float> &interleaved, int width, int height)
{
    const size_t plane = size_t(width) * size_t(height);
    std::vector<float> planar(plane * 3);
    if (interleaved.size() < plane * 3)
        return {};
    // Two pixels r0 g0 b0 r1 g1 b1 become r0 r1 g0 g1 b0 b1: for c = 1 and i = 1 the value moves
    // from index 4 to index 3.
    for (size_t i = 0; i < plane; ++i) {
        for (size_t c = 0; c < 3; ++c)
            planar[c * plane + i] = interleaved[i * 3 + c];
    }
    return planar;
}

QImage MvImageTensors::floatsToImage(const float *values, qsizetype count, int width, int height)
{
    if (width <= 0 || height <= 0 || count < qsizetype(width) * height * 3)
        return {};
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const float *row = values + qsizetype(y) * width * 3;
        for (int x = 0; x < width; ++x)
            line[x] = qRgb(tensorByte(row[x * 3]), tensorByte(row[x * 3 + 1]), tensorByte(row[x * 3 + 2]));
    }
    return image;
}

int MvImageTensors::maskGrey(float value)
{
    return tensorByte(value);
}

QImage MvImageTensors::maskImage(const float *values, qsizetype count, int size)
{
    if (size <= 0 || count != qsizetype(size) * size)
        return {};
    QImage mask(size, size, QImage::Format_Grayscale8);
    for (int y = 0; y < size; ++y) {
        // Rows of an 8-bit image are padded to a multiple of four bytes, so each is found through
        // scanLine() and not by counting widths.
        uchar *line = mask.scanLine(y);
        for (int x = 0; x < size; ++x)
            line[x] = uchar(maskGrey(values[qsizetype(y) * size + x]));
    }
    return mask;
}

QImage MvImageTensors::applyMask(const QImage &source, const QImage &mask)
{
    if (source.isNull() || mask.size() != source.size())
        return {};
    QImage result = source.convertToFormat(QImage::Format_ARGB32);
    const QImage grey = mask.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < result.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
        const uchar *weights = grey.constScanLine(y);
        for (int x = 0; x < result.width(); ++x) {
            const int m = weights[x];
            const auto scale = [m](int channel) { return std::min(255, channel * m / 255); };
            // A channel of 200 under a mask of 128 becomes 25600 / 255 = 100; 255 leaves the
            // channel unchanged and 0 clears it.
            line[x] = qRgba(scale(qRed(line[x])), scale(qGreen(line[x])), scale(qBlue(line[x])),
                            scale(qAlpha(line[x])));
        }
    }
    return result;
}

QSize MvImageTensors::cappedSize(const QSize &size, int maxSide)
{
    const int longSide = std::max(size.width(), size.height());
    if (longSide <= maxSide || longSide <= 0)
        return size;
    // 4000 x 3000 capped at 1024 gives a factor of 0.256 and 1024 x 768. The lower limit of 1
    // keeps a very thin picture from vanishing: the height of 5000 x 1 would round to 0.
    const double factor = double(maxSide) / longSide;
    return QSize(std::max(1, int(std::lround(size.width() * factor))),
                 std::max(1, int(std::lround(size.height() * factor))));
}
