/*
 * Supplies image files for use as backgrounds: built-in drawings rendered to PNG on first demand,
 * and copies of the user's pictures that can be listed, added and deleted. The member functions
 * that need a folder look it up through folderPath and pass it to static forms, which do the file
 * work. No state is kept between calls, so what lies on disk decides what happens next. Failures
 * are logged and answered with an empty value or a DeleteResult, and an empty folder path makes
 * the static forms leave the disk alone.
 */
#include "MvBackgroundTemplates.h"

#include "KelboContext.h"
#include "MvSafePath.h"
#include "MvTemplatePainter.h"
#include "XS.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUuid>

namespace {

const QSize FullHdSize(1920, 1080);
const QSize UhdSize(3840, 2160);

// A suffix taken over from a file of the user: letters and digits only, short.
QString safeSuffix(const QString &suffix)
{
    // A suffix that does not fit is dropped whole, not cleaned up: "PNG" gives "png", but "jpeg~1"
    // gives an empty string and the copy then has no suffix.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
    return plain.match(suffix).hasMatch() ? suffix.toLower() : QString();
}

// Asks the reader for the pixel format without decoding the picture, then lets a one-pixel image
// of that format tell whether it has an alpha channel. This says nothing about whether a pixel is
// really transparent. A file whose format the reader can't tell counts as having no alpha.
bool imageHasAlpha(const QString &path)
{
    QImageReader reader(path);
    const QImage::Format format = reader.imageFormat();
    return format != QImage::Format_Invalid && QImage(1, 1, format).hasAlphaChannel();
}

} // namespace

MvBackgroundTemplates::MvBackgroundTemplates(QObject *parent)
    : QObject(parent)
{
}

QStringList MvBackgroundTemplates::names()
{
    return MvTemplatePainter::names();
}

bool MvBackgroundTemplates::hasAlpha(const QString &name) const
{
    return MvTemplatePainter::hasAlpha(name);
}

QString MvBackgroundTemplates::qualityFolder(int importQuality) const
{
    // templatePath makes the same choice for its file names, so the two must change together.
    return importQuality == 0 ? QStringLiteral("FullHD") : QStringLiteral("4K");
}

QUrl MvBackgroundTemplates::templateFile(const QString &name, int importQuality) const
{
    const QString path = templatePath(folderPath("tempFolder"), name, importQuality);
    return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
}

QString MvBackgroundTemplates::templatePath(const QString &tempFolder, const QString &name, int importQuality)
{
    // The name becomes part of a file name below, so only names the painter knows get past this
    // point.
    if (!MvTemplatePainter::isTemplate(name) || tempFolder.isEmpty()) {
        qWarning().noquote() << "[FAIL] no background template" << name;
        return {};
    }
    const QString folder = importQuality == 0 ? QStringLiteral("FullHD") : QStringLiteral("4K");
    // The quality is part of the file name, so both sizes of one template can lie side by side.
    const QString path = QDir(tempFolder).filePath(folder + QLatin1Char('_') + name + QStringLiteral(".png"));
    // Made once per run and quality; later choices take the file as it is.
    if (QFileInfo(path).isFile())
        return path;
    if (!QDir().mkpath(tempFolder)) {
        qWarning().noquote() << "[FAIL] can not make" << tempFolder;
        return {};
    }
    const QImage image = MvTemplatePainter::render(name, importQuality == 0 ? FullHdSize : UhdSize);
    QSaveFile out(path);
    QImageWriter writer(&out, "png");
    // Line drawings compress well already at a low level; a higher one costs seconds at 4K.
    writer.setCompression(1);
    // The order matters: a null image stops before a file is opened, and QSaveFile puts the file
    // in place only on commit. A failed write therefore leaves no partial PNG at the path, which
    // the isFile test above would take as finished on the next call.
    if (image.isNull() || !out.open(QIODevice::WriteOnly) || !writer.write(image) || !out.commit()) {
        qWarning().noquote() << "[FAIL] can not write the background template" << path;
        return {};
    }
    return path;
}

QVariantList MvBackgroundTemplates::existingCustomImages(const QVariant &stored, int max) const
{
    QVariantList result;
    const QVariantList entries = stored.toList();
    // The limit counts entries looked at, not entries kept: with five stored, a limit of 3 and the
    // second file gone, the result has two.
    for (qsizetype i = 0; i < entries.size() && i < max; ++i) {
        const QVariantMap entry = entries.at(i).toMap();
        const QUrl url(entry.value(QStringLiteral("name")).toString());
        if (!url.isLocalFile() || !QFileInfo(url.toLocalFile()).isFile())
            continue;
        // The entry is rebuilt from these three keys, so anything else stored in it is left
        // behind.
        result.append(QVariantMap{{QStringLiteral("name"), url.toString()},
                                  {QStringLiteral("displayName"), entry.value(QStringLiteral("displayName")).toString()},
                                  {QStringLiteral("hasAlpha"), entry.value(QStringLiteral("hasAlpha")).toBool()}});
    }
    return result;
}

QVariantMap MvBackgroundTemplates::addCustomImage(const QUrl &source) const
{
    return addCustomImage(folderPath("templateFolder"), XS::resolveLocalFile(source), QDateTime::currentDateTime());
}

QVariantMap MvBackgroundTemplates::addCustomImage(const QString &templateFolder, const QString &source,
                                                  const QDateTime &now)
{
    const QFileInfo sourceInfo(source);
    if (source.isEmpty() || !sourceInfo.isFile()) {
        qWarning().noquote() << "[FAIL] background image is no file:" << source;
        return {};
    }
    if (templateFolder.isEmpty() || !QDir().mkpath(templateFolder)) {
        qWarning().noquote() << "[FAIL] can not make the template folder" << templateFolder;
        return {};
    }
    // The time names the image for the user; the file name must also be unique, since two images
    // can come within one second, or at the same date and time a year apart.
    const QString displayName = now.toString(QStringLiteral("MMdd_hhmmss"));
    const QString suffix = safeSuffix(sourceInfo.suffix());
    QString target;
    // Each attempt draws a new random part, 12 hex digits of a UUID, after the time. If no
    // candidate is both accepted by MvSafePath and free within eight attempts, the target stays
    // empty and the copy below is not tried.
    for (int attempt = 0; attempt < 8 && target.isEmpty(); ++attempt) {
        const QString stem = now.toString(QStringLiteral("yyyyMMdd_hhmmss_")) +
                             QUuid::createUuid().toString(QUuid::Id128).left(12);
        const QString candidate = MvSafePath::resolve(templateFolder, suffix.isEmpty() ? stem : stem + QLatin1Char('.') + suffix);
        if (!candidate.isEmpty() && !QFileInfo::exists(candidate))
            target = candidate;
    }
    // QFile::copy writes a temporary file and renames it: a failed copy leaves nothing behind.
    if (target.isEmpty() || !QFile::copy(sourceInfo.absoluteFilePath(), target)) {
        qWarning().noquote() << "[FAIL] can not copy the background image" << source << "into" << templateFolder;
        return {};
    }
    // The name is stored as the text of a file URL, the form existingCustomImages parses and
    // deleteCustomImage takes. Alpha is read from the copy, the file that will be used from now
    // on.
    return {{QStringLiteral("name"), QUrl::fromLocalFile(target).toString()},
            {QStringLiteral("displayName"), displayName},
            {QStringLiteral("hasAlpha"), imageHasAlpha(target)}};
}

int MvBackgroundTemplates::deleteCustomImage(const QUrl &file) const
{
    if (!file.isLocalFile()) {
        qWarning().noquote() << "[FAIL] custom background is no local file, dropped from the list:" << file.toString();
        return Dropped;
    }
    return deleteCustomImage(folderPath("templateFolder"), file.toLocalFile());
}

MvBackgroundTemplates::DeleteResult MvBackgroundTemplates::deleteCustomImage(const QString &templateFolder,
                                                                             const QString &file)
{
    const QFileInfo info(file);
    // exists() follows links and is false for a link whose target is gone. The second test lets
    // such a link go on to the refusal below, where it is logged.
    if (!info.exists() && !info.isSymLink())
        return Dropped;
    const QString canonical = info.canonicalFilePath();
    // Both paths are made canonical before they are compared, so ".." and linked folders can't
    // hide the real place: with the folder /data/t, the file /data/t/../x.png becomes /data/x.png
    // and is refused. A path that does not exist gives an empty string, which is refused too.
    const QString folder = QFileInfo(templateFolder).canonicalFilePath();
    // A link is refused even when its target lies inside the folder, since the canonical path
    // names the target and that file would be removed in its place.
    if (info.isSymLink() || !info.isFile() || canonical.isEmpty() || folder.isEmpty() ||
        canonical == folder || !MvSafePath::isInside(folder, canonical)) {
        qWarning().noquote() << "[FAIL] custom background outside the template folder is not deleted, dropped from the list:"
                             << file;
        return Dropped;
    }
    // The path removed is the very one that was checked, not the text handed in.
    if (!QFile::remove(canonical)) {
        qWarning().noquote() << "[FAIL] can not delete the custom background" << canonical;
        return Kept;
    }
    return Deleted;
}

// A missing context, an unset property or a URL that isn't local all give an empty string, which
// the static forms treat as having no folder.
QString MvBackgroundTemplates::folderPath(const char *property)
{
    KelboContext *context = KelboContext::instance();
    const QUrl url = context ? context->property(property).toUrl() : QUrl();
    return url.isLocalFile() ? url.toLocalFile() : QString();
}
