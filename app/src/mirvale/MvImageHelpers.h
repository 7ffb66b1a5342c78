#pragma once

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

class QScreen;
class QTextDocument;

// The image work behind the context's image helpers: reading untrusted image files safely,
// cropping, shrinking and re-encoding, copying into the temporary folder, screen capture and a
// few checks. Every function is stateless and, apart from the screen grabs, thread-safe, so the
// context runs them on background tasks and calls back on the main thread.
//
// Image files come from documents, rooms and the user's disk: sizes are read from the header
// first, images over MaxPixels are refused, images that would not fit the reader's allocation
// limit are decoded at a smaller size, and EXIF orientation is applied.
class MvImageHelpers
{
public:
    MvImageHelpers() = delete;

    // The most pixels an image file may claim before it is refused unread.
    static constexpr qint64 MaxPixels = 100'000'000;
    // SVG drawings are never rasterised larger than this (aspect ratio kept).
    static constexpr int MaxSvgWidth = 3840;
    static constexpr int MaxSvgHeight = 2160;

    // Text style enumerators as MvContext::TextStyle numbers them.
    enum TextStyle {
        TextStyleItalic = 0,
        TextStyleBold = 1,
        TextStyleUnderline = 2,
        TextStyleColor = 3,
        TextStyleBgColor = 4,
        TextStyleFontSize = 5,
        TextStyleAlignment = 6,
    };

    // ---- reading ------------------------------------------------------------------------------

    // The image of the file, oriented as its EXIF data says. With a valid fitInto, an image
    // larger than it is decoded at the largest size that fits (aspect ratio kept, rounded half
    // away from zero). Null, with the reason in *error, for unreadable files and for images
    // whose header claims more than MaxPixels. An image too large for the reader's allocation
    // limit is decoded scaled down to what the limit allows.
    static QImage readImage(const QString &path, const QSizeF &fitInto = {}, QString *error = nullptr);
    // The displayed size of the image (EXIF orientation applied) from its header alone; invalid
    // when unreadable.
    static QSize imageSize(const QString &path);

    // ---- files made in the temporary folder ---------------------------------------------------

    // Reserves a new file "<stem>.<suffix>" in dir, or "<stem>_<n>.<suffix>" with the smallest
    // n from 2 when that exists; the file is created empty so that a concurrent caller cannot
    // take the same name. Empty when the folder cannot be written.
    static QString reserveFile(const QDir &dir, const QString &stem, const QString &suffix);
    // "<prefix>_yyyyMMdd_hhmmss", the local time now.
    static QString timedStem(const QString &prefix);
    // Writes the image into the reserved file (format from its suffix, default quality). JPEG
    // has no alpha: transparent parts are laid on white first. The file is removed on failure.
    static bool saveImage(const QImage &image, const QString &path);
    // The suffix a re-encoded image is written with: "png" for none or one no writer supports.
    static QString writableSuffix(const QString &suffix);

    // ---- operations ---------------------------------------------------------------------------

    // Crop by fractions of the image size. Returns the path of the new PNG, the input path when
    // the rectangle is the whole image, or empty on failure ("[FAIL]" logged).
    static QString cropImage(const QString &path, const QRectF &fractions, const QDir &tempDir);
    // cropImage for a URL: non-local URLs are refused ("[FAIL]"); the input URL itself when
    // nothing is cut.
    static QUrl cropImageUrl(const QUrl &image, const QRectF &fractions, const QDir &tempDir);
    // Shrinks to fit maxSize and re-encodes: "jpeg" when the file is larger than a positive
    // sizeLimit, else the source suffix. The new file's path, or empty on failure.
    static QString compressImage(const QString &path, const QSizeF &maxSize, qint64 sizeLimit,
                                 const QDir &tempDir);
    // Whether an image must go through compressImage: never for GIF (any case); over a positive
    // sizeLimit in bytes; or larger than importLimit in either dimension.
    static bool isCompressImageRequired(const QString &path, qint64 sizeLimit,
                                        const QSize &importLimit);
    // The SVG drawn over a transparent image of `size` (rounded), clamped to MaxSvgWidth x
    // MaxSvgHeight with its aspect ratio; the drawing's own size when size is empty or invalid.
    // Null when the file is no SVG. Uses the GUI font machinery: call on the main thread.
    static QImage rasteriseSvg(const QString &path, const QSizeF &size);
    // Copies the file into dir under a fresh unique name with the source suffix; the new path,
    // or empty on failure.
    static QString copyIntoFolder(const QString &path, const QDir &dir);

    // ---- screen -------------------------------------------------------------------------------

    // Grabs the desktop area through the screen; null when no screen or the grab failed.
    static QImage grabScreen(QScreen *screen, const QRect &area);
    static QColor grabScreenColor(const QPoint &pos);

    // ---- checks and text ----------------------------------------------------------------------

    static bool isLightColor(const QColor &color);
    // At least 7 GiB of memory in a hardware-usage map (XPlatform::queryHardwareUsage); false without "memory_total_space".
    static bool hasEnoughMemory(const QVariantMap &usage);
    // Enough free disk: true without "disk_left_space" or when it is at least limit.
    static bool hasEnoughDisk(const QVariantMap &usage, qint64 limit);
    // The id of a video link on the video service's own hosts (exact host or a subdomain);
    // empty for other hosts and for ids outside [A-Za-z0-9_-]{1,64}.
    static QString parseYoutubeId(const QUrl &url);
    // The HTML of a clone of the document with the style applied to posStart..posEnd; a null
    // value toggles after the character at posStart.
    static QString updateTextStyle(const QTextDocument *doc, int posStart, int posEnd,
                                   TextStyle style, const QVariant &newValue);
};
