/*
 * Answers yes or no about addresses before they are used, and hands a link to the desktop only
 * after isWebLink() has agreed. The checks keep no state between calls, so they can be made in any
 * order.
 */
#include "MvMediaGuard.h"

#include "MvSafePath.h"

#include <QDesktopServices>
#include <QRegularExpression>

MvMediaGuard::MvMediaGuard(QObject *parent)
    : QObject(parent)
{
}

bool MvMediaGuard::isInsideFolder(const QUrl &folder, const QUrl &file) const
{
    if (!folder.isLocalFile() || !file.isLocalFile())
        return false;
    const QString folderPath = folder.toLocalFile();
    const QString filePath = file.toLocalFile();
    // The folder itself is no media file.
    return MvSafePath::isInside(folderPath, filePath)
        && !MvSafePath::isInside(filePath, folderPath);
}

bool MvMediaGuard::isWebLink(const QUrl &url) const
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

bool MvMediaGuard::openWebLink(const QUrl &url) const
{
    if (!isWebLink(url)) {
        // Logs the scheme only, not the whole address.
        qWarning() << "[SKIP] not a web link, not opened:" << url.scheme();
        return false;
    }
    return QDesktopServices::openUrl(url);
}

bool MvMediaGuard::isVideoId(const QString &id) const
{
    // Anchored to the whole text: "$" alone would also accept a trailing newline.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]{11}")));
    return pattern.match(id).hasMatch();
}
