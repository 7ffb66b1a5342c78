/*
 * Sorts clipboard data into pictures, image files and text, and can write a picture to disk.
 * isUsable combines the three tests, while imageFiles filters the raw URLs gathered by listedUrls
 * down to files that isImageFile accepts. The methods are static and keep no state between calls.
 */
#include "XClipboardContent.h"

#include "XS.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QSet>

namespace {

const QString kGnomeCopiedFiles = QStringLiteral("x-special/gnome-copied-files");

}  // namespace

bool XClipboardContent::isUsable(const QMimeData *data)
{
    if (!data)
        return false;
    // File contents are examined only when no picture is offered, and text only when neither is
    // found.
    if (hasPicture(data) || !imageFiles(data).isEmpty())
        return true;
    return !textOf(data).isEmpty();
}

QString XClipboardContent::textOf(const QMimeData *data)
{
    // QMimeData::hasText() and text() also take a file list for text; only offered text counts.
    if (!data || !data->hasFormat(QStringLiteral("text/plain")))
        return {};
    return data->text();
}

bool XClipboardContent::hasPicture(const QMimeData *data)
{
    // Qt reports an image when one of the offered formats is an image type it can decode.
    return data && data->hasImage();
}

// Needs non-null data, which imageFiles checks first. A file manager may offer both formats, so
// the same file can appear twice here; imageFiles drops the repeats.
QList<QUrl> XClipboardContent::listedUrls(const QMimeData *data)
{
    QList<QUrl> urls;
    if (data->hasUrls())
        urls = data->urls();
    if (data->hasFormat(kGnomeCopiedFiles)) {
        // "copy" or "cut" on the first line, then one URL per line.
        const QList<QByteArray> lines = data->data(kGnomeCopiedFiles).split('\n');
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            if (!line.isEmpty())
                urls << QUrl::fromEncoded(line);
        }
    }
    return urls;
}

QList<QUrl> XClipboardContent::imageFiles(const QMimeData *data)
{
    if (!data)
        return {};
    const QList<QUrl> urls = listedUrls(data);
    if (urls.size() > MaxListedFiles)
        qInfo().noquote() << "[SKIP] clipboard lists" << urls.size() << "files; looking at the first"
                          << MaxListedFiles;
    QList<QUrl> files;
    QSet<QString> seen;
    // The limit counts entries before repeats are removed: 60 files offered in both formats make
    // 120 entries, and the first 100 still cover all 60.
    for (const QUrl &url : urls.mid(0, MaxListedFiles)) {
        if (!url.isValid() || !url.isLocalFile())
            continue;
        const QString path = QFileInfo(url.toLocalFile()).absoluteFilePath();
        // The cheap lookup comes first, so that an accepted file listed again is not opened twice.
        if (seen.contains(path) || !isImageFile(path))
            continue;
        seen.insert(path);
        files << QUrl::fromLocalFile(path);
    }
    return files;
}

bool XClipboardContent::isImageFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return false;
    // The content decides, not the suffix; only the header is read.
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return reader.canRead();
}

// The picture is decoded before the folder is made, so undecodable data leaves nothing on disk.
// The unique name keeps earlier pictures from being overwritten.
QUrl XClipboardContent::savePicture(const QMimeData *data, const QString &folder)
{
    if (!hasPicture(data)) {
        qWarning().noquote() << "[FAIL] no picture on the clipboard";
        return {};
    }
    // hasPicture has already ruled out null data, but an offered image may still fail to decode
    // and then arrives as a null QImage.
    const QImage image = qvariant_cast<QImage>(data->imageData());
    if (image.isNull()) {
        qWarning().noquote() << "[FAIL] clipboard picture can not be decoded";
        return {};
    }
    if (!XS::makePath(folder)) {
        qWarning().noquote() << "[FAIL] can not create folder for clipboard picture:" << folder;
        return {};
    }
    const QString path = QDir(folder).filePath(QStringLiteral("clipboard_%1.png")
                                                   .arg(XS::makeUniqueName(true)));
    if (!image.save(path, "PNG")) {
        qWarning().noquote() << "[FAIL] can not save clipboard picture:" << path;
        return {};
    }
    return QUrl::fromLocalFile(path);
}
