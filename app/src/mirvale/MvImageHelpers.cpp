/*
 * Reads, shrinks, crops and saves image files, with stand-alone helpers for SVG, screen colours,
 * memory and disk figures, YouTube ids and text styles. readImage is the centre: cropImage and
 * compressImage decode through it, claim a file name with reserveFile and write with saveImage. A
 * JPEG that has to shrink goes through decodeJpegShrunk and RowShrinker, and whatever these cannot
 * handle falls back to QImageReader. Calls share no changing state, and failures come back as null
 * images, empty strings or invalid values.
 */
#include "MvImageHelpers.h"

#include "XPlatform.h"
#include "XS.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>
#include <QSvgRenderer>
#include <QTextCursor>
#include <QTextDocument>
#include <QTransform>
#include <QUrlQuery>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <memory>  // for unique_ptr
#include <vector>

#include <jpeglib.h>

namespace {

// Bytes per decoded pixel of the formats the readers produce (32-bit ARGB at most).
constexpr qint64 BytesPerPixel = 4;
// Bounds the search in reserveFile, which gives up with an empty path once all these names are
// taken.
constexpr int MaxNameTries = 10000;

// In Qt's flags a turn by 270 degrees contains the 90 degree bit, so this one test finds every
// orientation that swaps width and height.
bool isRotated(const QImageReader &reader)
{
    return reader.transformation() & QImageIOHandler::TransformationRotate90;
}

// The largest pixel count the reader may allocate; 0 when it has no limit.
qint64 decodeBudget()
{
    // The limit is in megabytes: 256 gives 268435456 bytes, or 67108864 pixels.
    const int megabytes = QImageReader::allocationLimit();
    return megabytes > 0 ? qint64(megabytes) * 1024 * 1024 / BytesPerPixel : 0;
}

// Neither side falls to 0: 4000 x 3 at a scale of 0.1 gives 400 x 1.
QSize scaledBy(const QSize &size, double scale)
{
    return QSize(qMax(1, int(std::lround(size.width() * scale))),
                 qMax(1, int(std::lround(size.height() * scale))));
}

bool isJpeg(const QString &suffix)
{
    const QString lower = suffix.toLower();
    return lower == QLatin1String("jpeg") || lower == QLatin1String("jpg");
}

// manager must stay the first member: libjpeg keeps a pointer to it, and leaveJpeg casts that
// pointer back to the whole struct to reach the jump buffer.
struct JpegError
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// Stands in for libjpeg's own error exit, which would end the program. It must not return to
// libjpeg, so it jumps to the setjmp in decodeJpegShrunk.
[[noreturn]] void leaveJpeg(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegError *>(info->err)->jump, 1);
}

// Keeps libjpeg's messages off the standard error stream.
void quietJpeg(j_common_ptr) {}

// Rows of the scaled decode, averaged into the target as they arrive (a box filter): the full
// image never exists in memory, only the target and one decoded row.
class RowShrinker
{
public:
    // The source must be at least as wide and as high as the target, or some target columns or
    // rows would receive nothing.
    RowShrinker(int sourceWidth, int sourceHeight, QImage *target)
        : m_sourceHeight(sourceHeight)
        , m_target(target)
        , m_column(size_t(sourceWidth))
        , m_columnCount(size_t(target->width()), 0)
        , m_sum(size_t(target->width()) * 3, 0)
    {
        for (int x = 0; x < sourceWidth; ++x) {
            // Fixes the target column of each source column once for all rows. From 1000 to 400
            // columns, sources 0 to 2 go to column 0 and sources 3 and 4 to column 1, so the
            // counts differ and each column needs its own divisor.
            m_column[size_t(x)] = int(qint64(x) * target->width() / sourceWidth);
            ++m_columnCount[size_t(m_column[size_t(x)])];
        }
    }

    // Rows must arrive from top to bottom: the first row of a new target row writes out the one
    // before. Nothing follows the last target row, so the caller has to call flush() after the
    // loop.
    void addRow(int y, const uchar *bgrx)
    {
        const int targetRow = int(qint64(y) * m_target->height() / m_sourceHeight);
        if (targetRow != m_row)
            flush();
        m_row = targetRow;
        ++m_rows;
        for (size_t x = 0; x < m_column.size(); ++x) {
            // Three sums per target pixel in the order blue, green, red; the fourth source byte is
            // padding and is skipped.
            quint32 *sum = &m_sum[size_t(m_column[x]) * 3];
            sum[0] += bgrx[x * 4];
            sum[1] += bgrx[x * 4 + 1];
            sum[2] += bgrx[x * 4 + 2];
        }
    }

    void flush()
    {
        // Nothing has been collected before the first row or right after a flush, so an extra call
        // does no harm.
        if (m_rows == 0 || m_row < 0)
            return;
        auto *line = reinterpret_cast<QRgb *>(m_target->scanLine(m_row));
        for (int x = 0; x < m_target->width(); ++x) {
            // The number of source pixels in the box: 3 columns over 2 rows divide each sum by 6.
            // Red is the third sum, hence the reversed order in qRgb.
            const quint32 n = quint32(m_columnCount[size_t(x)]) * quint32(m_rows);
            const quint32 *sum = &m_sum[size_t(x) * 3];
            line[x] = n ? qRgb(int(sum[2] / n), int(sum[1] / n), int(sum[0] / n)) : qRgb(0, 0, 0);
        }
        std::fill(m_sum.begin(), m_sum.end(), 0);
        m_rows = 0;
    }

private:
    int m_sourceHeight;
    QImage *m_target;
    std::vector<int> m_column;
    std::vector<int> m_columnCount;
    std::vector<quint32> m_sum;
    // Starts at -1 so that row 0 already counts as a change of row.
    int m_row = -1;
    int m_rows = 0;
};

// Decodes a JPEG straight to `target` pixels: libjpeg scales by n/8 while decoding, and the
// rows are averaged down as they come. Null when the file is no JPEG libjpeg can turn into
// RGB here (the caller then takes the general path).
QImage decodeJpegShrunk(const QString &path, const QSize &target)
{
#ifdef JCS_EXTENSIONS
    FILE *file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!file)
        return {};
    jpeg_decompress_struct info{};
    JpegError error{};
    // jpeg_std_error fills in all the default handlers, so the two replacements must come after
    // it, and before jpeg_create_decompress, which can itself fail.
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = leaveJpeg;
    error.manager.output_message = quietJpeg;
    // Everything libjpeg's jump may cross lives on the heap, made before the jump point: its
    // state is what was last written when the jump lands.
    struct Decode
    {
        QImage image;
        std::unique_ptr<RowShrinker> shrinker;
        std::vector<uchar> row;
    };
    const auto decode = std::make_unique<Decode>();
    // Every libjpeg error and every leaveJpeg call below lands here, so the decoder and the file
    // are released in one place. info starts zeroed, which lets the destroy call cope with a
    // decoder that was never set up.
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        std::fclose(file);
        return {};
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    // Must follow jpeg_read_header, which sets its own default colour space. A source that libjpeg
    // cannot convert to this layout, such as CMYK, raises an error and ends at the jump point.
    info.out_color_space = JCS_EXT_BGRX;
    info.scale_denom = 8;
    // Finds the smallest n/8 that still covers the target. For 4000 x 3000 down to 900 x 675, 1/8
    // gives 500 x 375, too small, and 2/8 gives 1000 x 750, so the loop stops at 2. If none fits,
    // scale_num ends at 8, the full size.
    for (info.scale_num = 1; info.scale_num < 8; ++info.scale_num) {
        jpeg_calc_output_dimensions(&info);
        if (int(info.output_width) >= target.width() && int(info.output_height) >= target.height())
            break;
    }
    jpeg_start_decompress(&info);
    decode->image = QImage(target, QImage::Format_RGB32);
    // The file's header may give a smaller size than the caller expected; RowShrinker needs a
    // source that covers the target, so such a file is left to the general path.
    if (decode->image.isNull() || int(info.output_width) < target.width()
        || int(info.output_height) < target.height())
        leaveJpeg(reinterpret_cast<j_common_ptr>(&info));
    // The shrinker keeps a plain pointer to the image; both live in the same Decode, so the image
    // must not be moved out before the last flush.
    decode->shrinker = std::make_unique<RowShrinker>(int(info.output_width),
                                                     int(info.output_height), &decode->image);
    decode->row.resize(size_t(info.output_width) * 4);
    while (info.output_scanline < info.output_height) {
        // Taken before the read, because jpeg_read_scanlines advances output_scanline.
        const int y = int(info.output_scanline);
        JSAMPROW rows[] = {decode->row.data()};
        if (jpeg_read_scanlines(&info, rows, 1) != 1)
            leaveJpeg(reinterpret_cast<j_common_ptr>(&info));
        decode->shrinker->addRow(y, decode->row.data());
    }
    // Writes the last target row, which no later row pushes out.
    decode->shrinker->flush();
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return std::move(decode->image);
#else
    Q_UNUSED(path);
    Q_UNUSED(target);
    return {};
#endif
}

// The turns EXIF data asks for, applied to an image decoded without them; false for mirrored
// orientations, which the general path handles.
bool applyTurn(QImage &image, QImageIOHandler::Transformations turn)
{
    // Runs after shrinking, because the target size is given in the file's stored orientation.
    // Returning false leaves the image as it was, and the caller discards it.
    switch (turn) {
    case QImageIOHandler::TransformationNone:
        return true;
    case QImageIOHandler::TransformationRotate90:
        image = image.transformed(QTransform().rotate(90));
        return true;
    case QImageIOHandler::TransformationRotate180:
        // Mirroring both ways is the same as half a turn.
        image = image.mirrored(true, true);
        return true;
    case QImageIOHandler::TransformationRotate270:
        image = image.transformed(QTransform().rotate(270));
        return true;
    default:
        return false;
    }
}

} // namespace

QImage MvImageHelpers::readImage(const QString &path, const QSizeF &fitInto, QString *error)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // Read from the header before any pixel is decoded, so an image that claims too many pixels is
    // refused without allocating it. This is the stored size, before any EXIF turn. Formats that
    // cannot tell their size up front fail here.
    const QSize raw = reader.size();
    if (!raw.isValid()) {
        if (error)
            *error = reader.errorString();
        return {};
    }
    const qint64 pixels = qint64(raw.width()) * raw.height();
    if (pixels > MaxPixels) {
        if (error)
            *error = QStringLiteral("image claims %1 x %2 pixels").arg(raw.width()).arg(raw.height());
        return {};
    }

    double scale = 1.0;
    if (fitInto.width() > 0 && fitInto.height() > 0) {
        // fitInto refers to the image as shown, while the target below is in stored orientation. A
        // 4000 x 3000 file with a quarter turn shows as 3000 x 4000; fitted into 900 x 1200 the
        // scale is 0.3, the target is 1200 x 900, and the turn makes it 900 x 1200. The scale
        // never exceeds 1, so small images are not enlarged.
        QSizeF shown = raw;
        if (isRotated(reader))
            shown.transpose();
        scale = qMin(1.0, qMin(fitInto.width() / shown.width(), fitInto.height() / shown.height()));
    }
    // Over the allocation limit the reader would refuse the image: decode what the limit allows.
    const qint64 budget = decodeBudget();
    // The square root turns a ratio of areas into one of sides, and 0.99 leaves room for rounding
    // up. With a budget of 67108864 pixels, 10000 x 10000 gives about 0.811, so 8110 x 8110. This
    // applies even when no fitInto is given.
    if (budget > 0 && pixels * scale * scale > double(budget))
        scale = std::sqrt(double(budget) / double(pixels)) * 0.99;
    if (scale < 1.0) {
        const QSize target = scaledBy(raw, scale);
        const QImageIOHandler::Transformations turn = reader.transformation();
        // The short cut opens the file by itself and does not touch the reader, so after a failure
        // or a mirrored orientation the reader can still decode from the start.
        if (reader.format() == "jpeg") {
            QImage shrunk = decodeJpegShrunk(path, target);
            if (!shrunk.isNull() && applyTurn(shrunk, turn))
                return shrunk;
        }
        // Also in stored orientation; the reader applies the EXIF turn after scaling.
        reader.setScaledSize(target);
    }

    QImage image = reader.read();
    if (image.isNull() && error)
        *error = reader.errorString();
    return image;
}

// Reads only the header and gives the size as shown, sides swapped for a quarter turn; an
// unreadable file gives an invalid size.
QSize MvImageHelpers::imageSize(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QSize size = reader.size();
    if (size.isValid() && isRotated(reader))
        size.transpose();
    return size;
}

// Claims a free name by creating an empty file, which the caller then overwrites or removes. For
// stem "a" and suffix "png" the tries are "a.png", "a_2.png", "a_3.png".
QString MvImageHelpers::reserveFile(const QDir &dir, const QString &stem, const QString &suffix)
{
    const QString dot = suffix.isEmpty() ? QString() : QStringLiteral(".") + suffix;
    for (int n = 1; n <= MaxNameTries; ++n) {
        const QString name = n == 1 ? stem + dot : QStringLiteral("%1_%2%3").arg(stem).arg(n).arg(dot);
        const QString path = dir.absoluteFilePath(name);
        QFile file(path);
        // NewOnly fails when the file exists, atomically: two writers never share a name.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return path;
        // The open failed although no such file exists, so the folder is missing or not writable,
        // and further names would fail as well.
        if (!file.exists())
            return {};
    }
    return {};
}

// Exact only to the second: two calls within one second give the same stem, which reserveFile then
// tells apart by number.
QString MvImageHelpers::timedStem(const QString &prefix)
{
    return prefix + QLatin1Char('_')
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss"));
}

bool MvImageHelpers::saveImage(const QImage &image, const QString &path)
{
    const QString suffix = QFileInfo(path).suffix();
    QImage output = image;
    if (isJpeg(suffix) && image.hasAlphaChannel()) {
        // JPEG stores no alpha; left to the encoder, transparent parts would turn black.
        output = QImage(image.size(), QImage::Format_RGB32);
        // Must match the source, or drawImage would draw at another scale: at ratio 2 an image 200
        // pixels wide covers 100 units, and the copy has to count the same way.
        output.setDevicePixelRatio(image.devicePixelRatio());
        output.fill(Qt::white);
        QPainter painter(&output);
        painter.drawImage(0, 0, image);
    }
    QFile file(path);
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (ok) {
        QImageWriter writer(&file, suffix.toLower().toLatin1());
        ok = writer.write(output);
        // Closed before the error is read, because buffered data may reach the disk only now and a
        // full disk would show up no earlier.
        file.close();
        ok = ok && file.error() == QFileDevice::NoError;
    }
    // Removes a half-written file, and with it the empty one that reserveFile left at this path.
    if (!ok)
        QFile::remove(path);
    return ok;
}

// A suffix that Qt can write is returned in its own spelling, so "JPG" stays "JPG"; an empty or
// unknown one becomes "png".
QString MvImageHelpers::writableSuffix(const QString &suffix)
{
    if (suffix.isEmpty()
        || !QImageWriter::supportedImageFormats().contains(suffix.toLower().toLatin1()))
        return QStringLiteral("png");
    return suffix;
}

// Returns the given path when the crop covers the whole image, a new PNG in tempDir otherwise, and
// an empty string on failure. A caller that deletes the result must therefore compare it with its
// input first.
QString MvImageHelpers::cropImage(const QString &path, const QRectF &fractions, const QDir &tempDir)
{
    QString error;
    const QImage image = readImage(path, {}, &error);
    if (image.isNull()) {
        qWarning() << "[FAIL] image is invalid:" << path << error;
        return {};
    }
    const int W = image.width();
    const int H = image.height();
    // Fractions of the image as shown, cut down to whole pixels: x 0.1, y 0.2, width 0.5 and
    // height 0.5 of 1000 x 500 give a 500 x 250 rectangle at (100, 100).
    const QRect rect(int(W * fractions.x()), int(H * fractions.y()),
                     int(W * fractions.width()), int(H * fractions.height()));
    if (rect == QRect(0, 0, W, H))
        return path;

    const QImage copy = image.copy(rect);
    if (copy.isNull()) {
        qWarning() << "[FAIL] can not crop image:" << path << "x:" << rect.x() << "y:" << rect.y()
                   << "w:" << rect.width() << "h:" << rect.height() << "from:" << image.size();
        return {};
    }
    const QString target = reserveFile(tempDir, timedStem(QStringLiteral("cropped_image")),
                                       QStringLiteral("png"));
    if (target.isEmpty() || !saveImage(copy, target)) {
        qWarning() << "[FAIL] can not save crop image to:" << target;
        return {};
    }
    return target;
}

QUrl MvImageHelpers::cropImageUrl(const QUrl &image, const QRectF &fractions, const QDir &tempDir)
{
    if (!image.isLocalFile()) {
        qWarning() << "[FAIL] can not crop non-local image:" << image;
        return {};
    }
    const QString out = cropImage(image.toLocalFile(), fractions, tempDir);
    if (out.isEmpty())
        return {};
    // An uncropped image gives back the very url passed in, not one rebuilt from the path.
    return out == image.toLocalFile() ? image : QUrl::fromLocalFile(out);
}

QString MvImageHelpers::compressImage(const QString &path, const QSizeF &maxSize, qint64 sizeLimit,
                                      const QDir &tempDir)
{
    QString error;
    const QImage image = readImage(path, maxSize, &error);
    if (image.isNull()) {
        qWarning() << "[FAIL] can not compress image:" << path << error;
        return {};
    }
    // A file over the limit is written as JPEG whatever it was before; a limit of 0 or less turns
    // this off. Otherwise the format stays if Qt can write it.
    const bool tooLarge = sizeLimit > 0 && QFileInfo(path).size() > sizeLimit;
    const QString suffix = tooLarge ? QStringLiteral("jpeg") : writableSuffix(QFileInfo(path).suffix());
    const QString target = reserveFile(tempDir, XS::makeUniqueName(true), suffix);
    if (target.isEmpty() || !saveImage(image, target)) {
        qWarning() << "[FAIL] can not save compressed image to:" << target;
        return {};
    }
    return target;
}

bool MvImageHelpers::isCompressImageRequired(const QString &path, qint64 sizeLimit,
                                             const QSize &importLimit)
{
    // GIFs keep their animation only when left as they are.
    if (QFileInfo(path).fileName().endsWith(QLatin1String(".gif"), Qt::CaseInsensitive))
        return false;
    // The cheap look at the file size comes first, before the image header has to be read.
    if (sizeLimit > 0 && QFileInfo(path).size() > sizeLimit)
        return true;
    const QSize size = imageSize(path);
    // An image whose size cannot be read is left alone, since compressImage could not decode it
    // either.
    if (!size.isValid())
        return false;
    return size.width() > importLimit.width() || size.height() > importLimit.height();
}

QImage MvImageHelpers::rasteriseSvg(const QString &path, const QSizeF &size)
{
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return {};
    QSizeF target = size;
    // Zero, negative, NaN and infinite sizes fall back to the size the SVG itself states; the
    // comparisons are written so that NaN fails them.
    if (!(target.width() > 0 && target.height() > 0) || !std::isfinite(target.width())
        || !std::isfinite(target.height()))
        target = renderer.defaultSize();
    if (target.isEmpty())
        return {};
    // Sizes come from documents and rooms: never allocate more than a 4K image.
    const double fit = qMin(MaxSvgWidth / target.width(), MaxSvgHeight / target.height());
    // One factor for both sides keeps the proportions, and sizes already within the bounds are not
    // enlarged.
    if (fit < 1.0)
        target *= fit;
    // A very flat drawing may round to 0 in one direction, and an image needs at least one pixel
    // there.
    const QSize pixels(qMax(1, qRound(target.width())), qMax(1, qRound(target.height())));

    QImage image(pixels, QImage::Format_ARGB32);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    return image;
}

// QFile::copy does not overwrite an existing file, so a name already taken gives an empty result
// instead of replacing that file.
QString MvImageHelpers::copyIntoFolder(const QString &path, const QDir &dir)
{
    if (!QFileInfo(path).isFile())
        return {};
    const QString suffix = QFileInfo(path).suffix();
    QString name = XS::makeUniqueName(true);
    if (!suffix.isEmpty())
        name += QLatin1Char('.') + suffix;
    const QString target = dir.absoluteFilePath(name);
    return QFile::copy(path, target) ? target : QString();
}

QImage MvImageHelpers::grabScreen(QScreen *screen, const QRect &area)
{
    if (!screen)
        return {};
    // Window 0 stands for the whole screen, with the area counted from that screen's top left
    // corner.
    return screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

QColor MvImageHelpers::grabScreenColor(const QPoint &pos)
{
    // On a scaled display one unit may come back as several pixels; the top left one is taken. A
    // failed grab gives an invalid colour.
    const QImage pixel = grabScreen(XPlatform::preferredScreen(), QRect(pos, QSize(1, 1)));
    return pixel.isNull() ? QColor() : pixel.pixelColor(0, 0);
}

bool MvImageHelpers::isLightColor(const QColor &color)
{
    // Both values run from 0 to 255. White (saturation 0, value 255) is light; pure yellow is just
    // as bright but has saturation 255, so it is not.
    return color.hsvSaturation() < 153 && color.value() > 204;
}

bool MvImageHelpers::hasEnoughMemory(const QVariantMap &usage)
{
    const QVariant total = usage.value(QStringLiteral("memory_total_space"));
    if (!total.isValid())
        return false;
    // In units of 2^30 bytes: 7.5 passes and 6.8 does not. A missing figure counts as too little
    // memory.
    const double gib = total.toDouble() / double(1LL << 30);
    qWarning().nospace() << "The computer has " << gib << "GB memory";
    return gib >= 7.0;
}

bool MvImageHelpers::hasEnoughDisk(const QVariantMap &usage, qint64 limit)
{
    const QVariant left = usage.value(QStringLiteral("disk_left_space"));
    // A missing figure counts as enough space here, the opposite of hasEnoughMemory.
    return !left.isValid() || left.toLongLong() >= limit;
}

QString MvImageHelpers::parseYoutubeId(const QUrl &url)
{
    const QString host = url.host(QUrl::FullyDecoded).toLower();
    const QString path = url.path(QUrl::FullyDecoded).toLower();
    if (host.isEmpty() && path.isEmpty())
        return {};
    // The host itself or a subdomain of it; "notyoutube.com" is someone else's.
    const auto onDomain = [&host](QLatin1String domain) {
        return host == domain || host.endsWith(QStringLiteral(".") + QString(domain));
    };
    // Taken from the url itself, not from the lowered path, because video ids distinguish upper
    // and lower case; the lowered path serves only to find "embed" and "watch".
    const QString fileName = url.fileName(QUrl::FullyDecoded);
    QString id;
    if (onDomain(QLatin1String("youtube.com"))) {
        if (path.contains(QLatin1String("embed")))
            id = fileName;
        else if (path.contains(QLatin1String("watch")))
            id = QUrlQuery(url).queryItemValue(QStringLiteral("v"), QUrl::FullyDecoded);
        else
            id = fileName;
    } else if (onDomain(QLatin1String("youtu.be")) || onDomain(QLatin1String("youtube-nocookie.com"))) {
        id = fileName;
    } else {
        return {};
    }
    // The id reaches the player page: only the characters video ids are made of.
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return valid.match(id).hasMatch() ? id : QString();
}

QString MvImageHelpers::updateTextStyle(const QTextDocument *doc, int posStart, int posEnd,
                                        TextStyle style, const QVariant &newValue)
{
    if (!doc)
        return {};
    // Only the clone is edited; the given document stays as it is and the result is returned as
    // HTML.
    std::unique_ptr<QTextDocument> clone(doc->clone());
    // The last valid cursor position is characterCount() - 1 (the final paragraph separator).
    const int last = qMax(0, clone->characterCount() - 1);
    posStart = qBound(0, posStart, last);
    posEnd = qBound(0, posEnd, last);

    QVariant value = newValue;
    // Without a new value the style is worked out from the text: italic, bold and underline are
    // toggled, while the others take the value already in force.
    if (value.isNull()) {
        QTextCursor probe(clone.get());
        // charFormat() describes the character before the cursor, so the probe stands one past the
        // start to read the first selected character. That character decides for the whole
        // selection: if it is italic, all of it becomes upright.
        probe.setPosition(qMin(posStart + 1, last));
        const QTextCharFormat format = probe.charFormat();
        switch (style) {
        case TextStyleItalic:
            value = !format.fontItalic();
            break;
        case TextStyleBold: {
            // Text without a weight of its own counts as 400. Only exactly 700 counts as bold, so
            // a weight of 600 becomes 700 rather than 400.
            const int weight = format.hasProperty(QTextFormat::FontWeight) ? format.fontWeight() : 400;
            value = weight != 700;
            break;
        }
        case TextStyleUnderline:
            value = !format.fontUnderline();
            break;
        case TextStyleColor:
            value = QVariant::fromValue(format.foreground());
            break;
        case TextStyleBgColor:
            value = QVariant::fromValue(format.background());
            break;
        case TextStyleFontSize:
            value = clone->defaultFont().pixelSize();
            break;
        case TextStyleAlignment:
            value = int(clone->defaultTextOption().alignment());
            break;
        }
    }

    const auto colorOf = [](const QVariant &v) {
        // Values read from the format above are brushes, while a caller may pass a colour or
        // something that converts to one.
        return v.metaType().id() == QMetaType::QBrush ? v.value<QBrush>().color() : v.value<QColor>();
    };
    QTextCharFormat charFormat;
    QTextBlockFormat blockFormat;
    switch (style) {
    case TextStyleItalic:
        charFormat.setFontItalic(value.toBool());
        break;
    case TextStyleBold:
        charFormat.setFontWeight(value.toBool() ? 700 : 400);
        break;
    case TextStyleUnderline:
        charFormat.setUnderlineStyle(value.toBool() ? QTextCharFormat::SingleUnderline
                                                    : QTextCharFormat::NoUnderline);
        break;
    case TextStyleColor:
        charFormat.setForeground(QBrush(colorOf(value)));
        break;
    case TextStyleBgColor:
        charFormat.setBackground(QBrush(colorOf(value)));
        break;
    case TextStyleFontSize: {
        // Only the pixel size is set on this font, and merging just the specified properties
        // leaves the text's family, weight and slant alone.
        QFont font;
        font.setPixelSize(qMax(1, value.toInt()));
        charFormat.setFont(font, QTextCharFormat::FontPropertiesSpecifiedOnly);
        break;
    }
    case TextStyleAlignment:
        blockFormat.setAlignment(Qt::Alignment(value.toInt()));
        break;
    }

    QTextCursor cursor(clone.get());
    cursor.setPosition(posStart);
    cursor.setPosition(posEnd, QTextCursor::KeepAnchor);
    // Both merges run for every style; the format that the switch did not fill is empty and
    // changes nothing. Alignment applies to each paragraph the selection touches, not just the
    // selected part.
    cursor.mergeBlockFormat(blockFormat);
    cursor.mergeCharFormat(charFormat);
    return clone->toHtml();
}
