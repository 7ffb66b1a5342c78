/*
 * Deletes a document and reports what went, so that callers can tell which paths are affected.
 * remove() takes one of two ways: an unpacked data folder goes as a whole, while any other file
 * goes by itself, followed by the media it names if it is a bare document. Paths and media names
 * are collected before the deletion, because neither can be read from the disk afterwards.
 */
#include "MvDocumentRemover.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "MvDocumentMedia.h"
#include "MvDocumentReader.h"
#include "MvModule.h"
#include "MvSafePath.h"

namespace {

bool isBareDocument(const QString &fileName)
{
    return fileName == QLatin1String("content.xml") || fileName == QLatin1String("main.xml");
}

// The path with links resolved when it exists, else only cleaned.
QString realPath(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist.
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace

bool MvDocumentRemover::Result::covers(const QString &path) const
{
    const QString real = realPath(path);
    if (!removedFile.isEmpty() && (real == removedFile || QDir::cleanPath(path) == removedFile))
        return true;
    // Without this test an empty folder would give the prefix "/", which matches every absolute
    // path.
    if (removedFolder.isEmpty())
        return false;
    // The slash keeps a neighbour out: "/docs/a.dir/" does not match "/docs/a.dir2/content.xml".
    const QString prefix = removedFolder + QLatin1Char('/');
    return real.startsWith(prefix) || QDir::cleanPath(path).startsWith(prefix);
}

bool MvDocumentRemover::isOwnedDataFolder(const QString &folder)
{
    const QFileInfo info(folder);
    if (!info.isDir() || info.isSymLink() || !info.fileName().endsWith(QLatin1String(".dir")))
        return false;
    const QString workingFolder = realPath(MvDocumentReader::defaultWorkingFolder().toLocalFile());
    // Only a direct child of the working folder counts. Both sides are resolved, so a link higher
    // up in the path makes no difference.
    return realPath(info.absolutePath()) == workingFolder;
}

MvDocumentRemover::Result MvDocumentRemover::remove(const QString &path)
{
    Result result;
    const QFileInfo info(path);
    if (!info.isFile()) {
        result.errors << QStringLiteral("path is not a file: %1").arg(info.absoluteFilePath());
        return result;
    }
    const QString folder = info.absolutePath();
    if (info.fileName() == QLatin1String("content.xml") && isOwnedDataFolder(folder)) {
        // Taken while the folder still exists, since links cannot be resolved afterwards.
        const QString removed = realPath(folder);
        if (!QDir(folder).removeRecursively())
            result.errors << QStringLiteral("can't remove dir %1").arg(folder);
        else
            result.removedFolder = removed;
        return result;
    }

    const QString removed = realPath(info.absoluteFilePath());
    const QStringList media = isBareDocument(info.fileName()) ? MvDocumentMedia::namedMedia(path) : QStringList();
    // The document goes first: if that fails, its media are still untouched and it stays usable.
    if (!QFile::remove(info.absoluteFilePath())) {
        result.errors << QStringLiteral("can't remove file %1").arg(info.absoluteFilePath());
        return result;
    }
    result.removedFile = removed;
    for (const QString &name : media) {
        const QString file = MvSafePath::resolve(folder, name);
        // Refused names and media that are already missing are skipped without a warning.
        if (file.isEmpty() || !QFileInfo(file).isFile())
            continue;
        if (!QFile::remove(file))
            result.warnings << QStringLiteral("can't remove file %1").arg(file);
    }
    // Media folders left empty go too, deepest first (a 3D model's files sit one folder down);
    // QDir::rmdir keeps any that still hold something.
    QDir dir(folder);
    // For "models/car/a.obj" this tries "models/car" and ends at "models", which has no slash and
    // is left to the loop below. "images/a.png" needs no step here.
    for (const QString &name : media) {
        for (QString parent = QFileInfo(name).path(); parent.contains(QLatin1Char('/'));
             parent = parent.section(QLatin1Char('/'), 0, -2))
            dir.rmdir(parent);
    }
    for (const QString &mediaFolder : MvDocumentMedia::folders())
        dir.rmdir(mediaFolder);
    return result;
}
