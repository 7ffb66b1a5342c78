#pragma once

#include <QImage>
#include <QSize>

#include <array>   // for the per-channel normalisation
#include <vector>  // for the float buffers

// The pixel conversions of the image models: pictures to float arrays and back. Pure functions,
// no state; all float arrays are row by row, left to right.
class MvImageTensors
{
public:
    // How a model wants its channel values: (channel / 255 - mean) / std per red, green, blue.
    struct Normalisation
    {
        std::array<float, 3> mean{0.f, 0.f, 0.f};
        std::array<float, 3> std{1.f, 1.f, 1.f};
    };

    // Three floats per pixel (red, green, blue), each normalised; alpha is ignored.
    static std::vector<float> imageToFloats(const QImage &image);
    static std::vector<float> imageToFloats(const QImage &image, const Normalisation &norm);
    // The first `rows` rows only (fewer when the image has fewer).
    static std::vector<float> imageToFloats(const QImage &image, int rows, const Normalisation &norm);
    // Pixel-interleaved floats (RGBRGB…) of a width x height picture to channels first: all red,
    // then all green, then all blue.
    static std::vector<float> toChannelsFirst(const std::vector<float> &interleaved, int width, int height);
    // An opaque 32-bit RGB picture from width x height x 3 floats in 0..1; each channel is
    // truncate(value x 255) clamped to 0..255. Null when the array is shorter than the picture.
    static QImage floatsToImage(const float *values, qsizetype count, int width, int height);
    // One grey byte for a mask value: truncate(value x 255) clamped to 0..255.
    static int maskGrey(float value);
    // The 8-bit grey picture of size x size mask values; null when the array has another length.
    static QImage maskImage(const float *values, qsizetype count, int size);
    // The source with every channel (alpha included) of each pixel multiplied by the mask's grey
    // value / 255 (truncated): background turns fully transparent. The mask must have the
    // source's size.
    static QImage applyMask(const QImage &source, const QImage &mask);
    // The width rounded up to a multiple of 4, as the style network wants it.
    static int roundedWidth(int width) { return (width + 3) / 4 * 4; }
    // `size` shrunk to fit maxSide on its long side, aspect ratio kept; unchanged when it fits.
    static QSize cappedSize(const QSize &size, int maxSide);
};
