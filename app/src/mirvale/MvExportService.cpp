/*
 * Writes page images to a single image file or a PDF, builds an HTML list of image links, and
 * passes uploads and log archives on to XFileUpload and XPlatform. Both save methods check their
 * urls first, write through a QSaveFile and commit last, so an early return leaves an older target
 * as it was. saveAsPdf hands the sorted page names to writePdfPages and calls removeSourceFolder
 * only once the commit has succeeded. The temporary folder path is the only state kept between
 * calls: it decides what may be deleted and is where the HTML list goes.
 */
#include "MvExportService.h"

#include "MvSafePath.h"
#include "XFileUpload.h"
#include "XPlatform.h"
#include "XS.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QtDebug>

#include <cmath>

namespace {

// In the pixels of the image, not of the device: on a PDF page the painter's window scales the
// margin along with the page.
constexpr int TimestampMargin = 32;

// An empty Fail is allowed; calling an empty std::function would throw.
void report(const MvExportService::Fail &fail, const QString &message)
{
    if (fail)
        fail(message);
}

// Whole points, half away from zero, never 0 (a page of no size cannot be written).
QSize pagePoints(const QSize &pixels, int factor)
{
    // The factor must not be 0, which saveAsPdf ensures. At factor 2, 1920 x 1080 pixels become
    // 960 x 540 points and 3 pixels become 2 points; at factor 4 a single pixel gives 0.25, rounds
    // to 0 and is raised to 1.
    const auto points = [factor](int value) {
        return qMax(1, int(std::lround(double(value) / factor)));
    };
    return {points(pixels.width()), points(pixels.height())};
}

// Compares lower case only; saveAsImage lowers the suffix before asking.
bool isJpegFormat(const QByteArray &format)
{
    return format == "jpg" || format == "jpeg";
}

} // namespace

MvExportService::MvExportService(const QString &tempFolder, QObject *parent)
    : QObject(parent)
    , m_tempFolder(tempFolder)
{
}

QColor MvExportService::timestampColor(const QColor &background)
{
    // Converted first, so that a colour held as HSV is judged by its red, green and blue too. One
    // channel at 200 or less is enough for the white stamp: (255, 255, 200) counts as dark, the
    // default background with 217 in each channel as light.
    const QColor rgb = background.toRgb();
    const bool light = rgb.red() > 200 && rgb.green() > 200 && rgb.blue() > 200;
    return light ? QColor(0x59, 0x59, 0x59) : QColor(0xff, 0xff, 0xff);
}

void MvExportService::paintTimestamp(QPainter *painter, const QSize &imageSize, const QColor &background)
{
    // writePdfPages uses one painter for the whole document, so the stamp's font, pen and opacity
    // must not leak into the next page.
    painter->save();
    QFont font = painter->font();
    // Integer arithmetic: a height of 1080 gives 48, 720 gives 32, and 10 gives 0, which is raised
    // to 1 because a font cannot have a pixel size of 0.
    font.setPixelSize(qMax(1, imageSize.height() * 48 / 1080));
    painter->setFont(font);
    painter->setPen(timestampColor(background));
    painter->setOpacity(0.6);
    // The area starts at the top left corner and is shortened only at the right and bottom: for
    // 1920 x 1080 it is 1888 x 1048, and the text sits in its lower right corner.
    const QRect area(0, 0, imageSize.width() - TimestampMargin, imageSize.height() - TimestampMargin);
    painter->drawText(area, Qt::AlignRight | Qt::AlignBottom,
                      QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm")));
    painter->restore();
}

bool MvExportService::saveAsImage(const QUrl &output, const QImage &image, bool showTimestamp,
                                  const QColor &background, const Fail &fail) const
{
    // toLocalFile() gives an empty path for any other kind of url, so this has to be settled
    // before a path is built.
    if (!output.isLocalFile()) {
        qWarning() << "[FAIL] can not save to non-local url:" << output;
        report(fail, QStringLiteral("incapability of savingng dirs at %1").arg(output.path()));
        return false;
    }
    const QFileInfo file(output.toLocalFile());
    const QString folder = file.absolutePath();
    // QSaveFile does not create missing folders, so they must exist before it is opened.
    if (!XS::makePath(folder)) {
        qWarning() << "[FAIL] can not create dirs:" << folder;
        report(fail, QStringLiteral("incapability of creating dirs at %1").arg(folder));
        return false;
    }

    // The suffix alone chooses the encoder and the JPEG branch below: "Page.JPG" gives "jpg".
    const QByteArray format = file.suffix().toLower().toLatin1();
    QImage page = image;
    // JPEG holds no alpha: transparent parts would turn black, so they take the background.
    if (isJpegFormat(format) && page.hasAlphaChannel()) {
        // A new opaque image is painted rather than the given one converted, so the caller's image
        // keeps its alpha.
        QImage flat(page.size(), QImage::Format_RGB32);
        flat.fill(background.isValid() ? background : DefaultBackground);
        QPainter painter(&flat);
        painter.drawImage(0, 0, page);
        page = flat;
    }
    if (showTimestamp) {
        // QPainter cannot paint on these palette formats, so the stamp needs a 32-bit image first.
        if (page.format() == QImage::Format_Indexed8 || page.format() == QImage::Format_Mono)
            page = page.convertToFormat(QImage::Format_ARGB32);
        // Painting detaches the page from the pixels it shares with the caller's image, and the
        // end of this block closes the painter before the page is encoded.
        QPainter painter(&page);
        paintTimestamp(&painter, page.size(), background.isValid() ? background : DefaultBackground);
    }

    // Written beside the target and renamed at the end: a failed save keeps an older file whole.
    QSaveFile target(file.absoluteFilePath());
    // A null page skips the open, so no temporary file is made for it.
    bool saved = !page.isNull() && target.open(QIODevice::WriteOnly);
    if (saved) {
        QImageWriter writer(&target, format);
        // The commit runs only after a complete write; without it QSaveFile discards its temporary
        // file and the old target stays.
        saved = writer.write(page) && target.commit();
    }
    if (!saved) {
        qWarning() << "[FAIL] can not save image to path:" << file.absoluteFilePath();
        report(fail, QStringLiteral("incapability of saving image to path at %1").arg(folder));
    }
    return saved;
}

bool MvExportService::saveAsPdf(const QUrl &output, const QUrl &sourceFolder, bool showTimestamp,
                                int resolutionFactor, const QList<QColor> &colors,
                                const Fail &fail) const
{
    if (!sourceFolder.isLocalFile()) {
        qWarning() << "[FAIL] can not load from non-local url:" << sourceFolder;
        report(fail, QStringLiteral("incapability of loading from non-local url at %1").arg(sourceFolder.path()));
        return false;
    }
    if (!output.isLocalFile()) {
        qWarning() << "[FAIL] can not save to non-local url:" << output;
        report(fail, QStringLiteral("incapability of saving to non-local url at %1").arg(output.path()));
        return false;
    }
    const QString path = output.toLocalFile();
    // Unlike saveAsImage, this creates no folders: a missing output folder ends in the failed open
    // below.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning() << "[FAIL] can not open PDF file:" << path;
        report(fail, QStringLiteral("incapability of opening PDF file: %1").arg(path));
        return false;
    }

    const QString folder = sourceFolder.toLocalFile();
    // This order is the page order and also the order of the colors list. Names are compared as
    // text, so "10.png" comes before "2.png"; numbered pages need leading zeros to stay in
    // sequence.
    const QStringList pages = QDir(folder).entryList({QStringLiteral("*.png")},
                                                     QDir::Files | QDir::Readable | QDir::NoSymLinks,
                                                     QDir::Name);
    if (pages.isEmpty()) {
        // Nothing to join: an empty PDF would report a failed export as done.
        qWarning() << "[FAIL] no page image in:" << folder;
        report(fail, QStringLiteral("incapability of finding page images at %1").arg(folder));
        return false;  // QSaveFile drops what it opened; an older PDF stays
    }

    // Zero and negative factors count as 1, one point per pixel, which also keeps pagePoints from
    // dividing by 0.
    const int factor = resolutionFactor > 0 ? resolutionFactor : 1;
    bool written = false;
    {
        // The writer lives in its own block so that it is gone, and writes nothing more to the
        // file, before the commit.
        QPdfWriter writer(&file);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        written = writePdfPages(&writer, pages, folder, showTimestamp, factor, colors, fail);
    }
    // writePdfPages has already reported its own failures, so only a failing commit is reported
    // here and the caller gets one message per export.
    if (written && !file.commit()) {
        qWarning() << "[FAIL] can not write PDF file:" << path;
        report(fail, QStringLiteral("incapability of writing PDF file: %1").arg(path));
        written = false;
    }
    if (!written)
        return false;
    // Must stay after the commit: until then the page images are still needed for another try.
    removeSourceFolder(folder);
    return true;
}

// One painter spans all pages. Any failure ends it and returns false with the message already
// reported, and the caller then drops the unfinished file; true means that painter.end() succeeded
// as well.
bool MvExportService::writePdfPages(QPdfWriter *writer, const QStringList &pages,
                                    const QString &folder, bool showTimestamp, int factor,
                                    const QList<QColor> &colors, const Fail &fail) const
{
    QPainter painter;
    const QDir dir(folder);
    // One page image in memory at a time, so the export does not grow with the page count. Pages
    // of one size are read into the same image: a page-sized image comes as fresh memory, whose
    // first writing costs more than the reading itself.
    QImage image;
    for (qsizetype index = 0; index < pages.size(); ++index) {
        const QString pagePath = dir.filePath(pages.at(index));
        QImageReader reader(pagePath, "png");
        if (!reader.read(&image) || image.isNull()) {
            qWarning() << "[FAIL] can not read page image:" << pagePath << reader.errorString();
            report(fail, QStringLiteral("incapability of loading image at %1").arg(pagePath));
            if (painter.isActive())
                painter.end();
            return false;
        }
        const QPageSize size(pagePoints(image.size(), factor), QPageSize::Point, QString(),
                             QPageSize::FuzzyMatch);
        // The page size applies to the page started next, so it must be set before begin() or
        // newPage(). begin() itself opens the first page; calling newPage() for index 0 as well
        // would leave a blank one in front.
        writer->setPageSize(size);
        const bool pageReady = index == 0 ? painter.begin(writer) : writer->newPage();
        if (!pageReady) {
            qWarning() << "[FAIL] can not start PDF page" << index + 1;
            report(fail, QStringLiteral("incapability of writing PDF page %1").arg(index + 1));
            if (painter.isActive())
                painter.end();
            return false;
        }
        // Each page is drawn in its own image's pixels, whatever the sizes of the others.
        painter.setViewport(QRect(0, 0, writer->width(), writer->height()));
        // Window and viewport together map image pixels to the device. A 1920 x 1080 image at
        // factor 2 is a page of 960 x 540 points, 16000 x 9000 device units at QPdfWriter's
        // default 1200 dpi. Both are set again on each page because page sizes may differ.
        painter.setWindow(image.rect());
        painter.setOpacity(1.0);
        painter.drawImage(0, 0, image);
        // The colour is looked up by page index; a list shorter than the pages falls back to the
        // default background.
        if (showTimestamp)
            paintTimestamp(&painter, image.size(), colors.value(index, DefaultBackground));
    }
    // Ending the painter completes the document, so a failure here makes the whole export fail.
    if (!painter.end()) {
        qWarning() << "[FAIL] can not finish the PDF";
        report(fail, QStringLiteral("incapability of finishing PDF file"));
        return false;
    }
    return true;
}

void MvExportService::removeSourceFolder(const QString &folder) const
{
    // The folder comes from QML: delete it only when it is one of ours, below the temporary
    // folder, never the temporary folder itself.
    const QString cleaned = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // Without a temporary folder nothing is deleted. Canonical paths resolve symbolic links, so
    // the temporary folder is recognised even when reached through one; if neither path exists,
    // both are empty, compare equal, and nothing is deleted either.
    const bool ours = !m_tempFolder.isEmpty() && MvSafePath::isInside(m_tempFolder, cleaned)
                      && QFileInfo(cleaned).canonicalFilePath() != QFileInfo(m_tempFolder).canonicalFilePath();
    // Keeping the folder is not an error: the PDF is already committed and saveAsPdf still returns
    // true.
    if (!ours) {
        qInfo() << "[SKIP] page folder outside the temporary folder is kept:" << folder;
        return;
    }
    QDir(cleaned).removeRecursively();
}

QUrl MvExportService::generateImageListHtml(const QList<QUrl> &urls) const
{
    QString html = QStringLiteral("<html><body>");
    for (const QUrl &url : urls) {
        // The links come from the sharing server: only web links, escaped as attribute values.
        const QString scheme = url.scheme().toLower();
        // One unsuitable link is skipped and the rest are still listed; with none left the page is
        // written with an empty body.
        if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
            qWarning() << "[SKIP] image link that is not http(s) left out";
            continue;
        }
        html += QStringLiteral("<img src=\"%1\" alt=\"Nature\" class=\"responsive\"/><p>")
                    .arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped());
    }
    html += QStringLiteral("</body></html>");
    // The name is fixed, so each call replaces the list written by the call before.
    const QString path = QDir(m_tempFolder).filePath(QStringLiteral("temp.html"));
    if (!XS::saveData(path, html.toUtf8())) {
        qWarning() << "[FAIL] can not write:" << path;
        return {};
    }
    return QUrl::fromLocalFile(path);
}

void MvExportService::uploadFile(const QUrl &url, const QUrl &fileUrl, QObject *owner,
                                 const Done &done) const
{
    XFileUpload::upload(XS::resolveLocalFile(fileUrl), url, true, owner,
                        [done](int code, const QString &message) {
                            // The callback holds its own copy of done, which therefore outlives
                            // this call. Code 0 is success; done gets only the yes or no, while
                            // the message goes to the log.
                            if (code != 0)
                                qWarning() << "[FAIL]" << message;
                            if (done)
                                done(code == 0);
                        });
}

void MvExportService::takeLog(const QUrl &zipUrl, QObject *owner, const Done &done) const
{
    XPlatform::takeLog(XS::resolveLocalFile(zipUrl), owner, done);
}
