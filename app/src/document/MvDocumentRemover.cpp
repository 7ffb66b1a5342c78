#include "MvDocumentRemover.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUrl>
#include <QXmlStreamReader>

#include "MvDocumentReader.h"
#include "MvModule.h"
#include "MvSafePath.h"

namespace {

const QStringList MediaFolders = {QStringLiteral("images"), QStringLiteral("videos"),
                                  QStringLiteral("audios")};

// Attributes that hold one media reference, and those that hold a comma-separated list.
const QSet<QString> MediaAttributes = {QStringLiteral("href"), QStringLiteral("src"),
                                       QStringLiteral("thumbnail"), QStringLiteral("favicon"),
                                       QStringLiteral("background-image")};
const QSet<QString> MediaListAttributes = {QStringLiteral("pages"), QStringLiteral("document-page")};

bool isBareDocument(const QString &fileName)
{
    return fileName == QLatin1String("content.xml") || fileName == QLatin1String("main.xml");
}

// The path with links resolved when it exists, else only cleaned.
QString realPath(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// A reference of the document as a name inside one of its media folders, or empty.
QString mediaName(const QString &reference)
{
    const QString name = MvSafePath::cleanName(reference);
    if (name.isEmpty())
        return {};
    const QString folder = name.section(QLatin1Char('/'), 0, 0);
    if (!MediaFolders.contains(folder) || folder == name)
        return {};
    return name;
}

void addReference(const QString &reference, QStringList *names, QSet<QString> *seen)
{
    const QString decoded = QUrl::fromPercentEncoding(reference.toUtf8());
    for (const QString &candidate : {reference, decoded}) {
        const QString name = mediaName(candidate);
        if (!name.isEmpty() && !seen->contains(name)) {
            seen->insert(name);
            names->append(name);
        }
    }
}

} // namespace

bool MvDocumentRemover::Result::covers(const QString &path) const
{
    const QString real = realPath(path);
    if (!removedFile.isEmpty() && (real == removedFile || QDir::cleanPath(path) == removedFile))
        return true;
    if (removedFolder.isEmpty())
        return false;
    const QString prefix = removedFolder + QLatin1Char('/');
    return real.startsWith(prefix) || QDir::cleanPath(path).startsWith(prefix);
}

bool MvDocumentRemover::isOwnedDataFolder(const QString &folder)
{
    const QFileInfo info(folder);
    if (!info.isDir() || info.isSymLink() || !info.fileName().endsWith(QLatin1String(".dir")))
        return false;
    const QString workingFolder = realPath(MvDocumentReader::defaultWorkingFolder().toLocalFile());
    return realPath(info.absolutePath()) == workingFolder;
}

QStringList MvDocumentRemover::namedMedia(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList names;
    QSet<QString> seen;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd() && names.size() < MaxMedia) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // A link anchor points at another document, which is not part of this one.
        if (xml.name() == QLatin1String("a"))
            continue;
        for (const QXmlStreamAttribute &attribute : xml.attributes()) {
            const QString key = attribute.name().toString();
            const QString value = attribute.value().toString();
            if (MediaAttributes.contains(key)) {
                addReference(value, &names, &seen);
            } else if (MediaListAttributes.contains(key)) {
                const QStringList parts = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
                for (const QString &part : parts)
                    addReference(part.trimmed(), &names, &seen);
            }
        }
    }
    if (names.size() > MaxMedia)
        names.resize(MaxMedia);
    return names;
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
        const QString removed = realPath(folder);
        if (!QDir(folder).removeRecursively())
            result.errors << QStringLiteral("can't remove dir %1").arg(folder);
        else
            result.removedFolder = removed;
        return result;
    }

    const QString removed = realPath(info.absoluteFilePath());
    const QStringList media = isBareDocument(info.fileName()) ? namedMedia(path) : QStringList();
    if (!QFile::remove(info.absoluteFilePath())) {
        result.errors << QStringLiteral("can't remove file %1").arg(info.absoluteFilePath());
        return result;
    }
    result.removedFile = removed;
    for (const QString &name : media) {
        const QString file = MvSafePath::resolve(folder, name);
        if (file.isEmpty() || !QFileInfo(file).isFile())
            continue;
        if (!QFile::remove(file))
            result.warnings << QStringLiteral("can't remove file %1").arg(file);
    }
    // Media folders left empty go too; QDir::rmdir keeps any that still hold something.
    QDir dir(folder);
    for (const QString &mediaFolder : MediaFolders)
        dir.rmdir(mediaFolder);
    return result;
}
