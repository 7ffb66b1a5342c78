/*
 * Reads a storage path into a checked name, md5 and extension, and derives the local copy's name
 * and path from them. fromUrl decodes the path and hands it to fromPath, which tries the
 * content-addressed pattern first and the snapshot pattern second. A name that fits neither keeps
 * an empty extension, which isValid() reads as refused, so localPath answers with an error before
 * MvSafePath is asked.
 */
#include "MvCloudFileName.h"

#include "MvSafePath.h"

#include <QRegularExpression>

namespace {

const QRegularExpression &contentAddressedName()
{
    static const QRegularExpression pattern(QStringLiteral("^\\d+_([0-9a-f]{32})_([a-z0-9.+-]+)$"));
    return pattern;
}

const QRegularExpression &snapshotName()
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9]+_(applicationgzip)$"));
    return pattern;
}

} // namespace

MvCloudFileName MvCloudFileName::fromPath(const QString &cloudPath)
{
    MvCloudFileName result;
    result.m_cloudPath = cloudPath;
    result.m_name = cloudPath.section(QLatin1Char('/'), -1);
    QRegularExpressionMatch match = contentAddressedName().match(result.m_name);
    if (match.hasMatch()) {
        result.m_md5 = match.captured(1);
    } else {
        match = snapshotName().match(result.m_name);
        if (!match.hasMatch())
            return result;
    }
    // The last captured group is the type piece in both patterns: "imagepng" from
    // "12_<md5>_imagepng", "applicationgzip" from "abc_applicationgzip".
    result.m_extension = extensionOfType(match.captured(match.lastCapturedIndex()));
    // A well-formed name with an unlisted type is refused as a whole, so isContentAddressed() is
    // not true for an invalid name.
    if (result.m_extension.isEmpty())
        result.m_md5.clear();
    return result;
}

MvCloudFileName MvCloudFileName::fromUrl(const QUrl &cloudUrl)
{
    return fromPath(cloudUrl.path(QUrl::FullyDecoded));
}

QString MvCloudFileName::localFileName() const
{
    return isValid() ? m_name + QLatin1Char('.') + m_extension : QString();
}

QString MvCloudFileName::localPath(const QString &folder, QString *error) const
{
    if (!isValid()) {
        if (error)
            *error = QStringLiteral("not a cloud file name");
        return {};
    }
    return MvSafePath::resolve(folder, localFileName(), error);
}

// What follows the type's "image" (or, for others, "application") names the extension.
QString MvCloudFileName::extensionOfType(const QString &typePiece)
{
    QString extension = typePiece;
    if (extension.contains(QLatin1String("image")))
        extension.remove(QStringLiteral("image"));
    else
        extension.remove(QStringLiteral("application"));
    static const QStringList accepted{QStringLiteral("png"), QStringLiteral("jpeg"), QStringLiteral("jpg"),
                                      QStringLiteral("gif"), QStringLiteral("bmp"), QStringLiteral("webp"),
                                      QStringLiteral("gzip")};
    // "imagesvg+xml" leaves "svg+xml", which gets the plain extension "svg".
    if (extension == QLatin1String("svg+xml"))
        return QStringLiteral("svg");
    return accepted.contains(extension) ? extension : QString();
}
