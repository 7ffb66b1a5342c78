#include "MvSafePath.h"

#include <QDir>
#include <QFileInfo>
#include <QStringTokenizer>

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

bool isControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

bool hasParentSegment(QStringView path)
{
    for (QStringView segment : QStringTokenizer(path, QChar(u'/'), Qt::SkipEmptyParts)) {
        if (segment == u"..")
            return true;
    }
    return false;
}

// Whether the canonical path is the canonical folder or lies below it.
bool isBelow(const QString &canonicalFolder, const QString &canonicalPath)
{
    if (canonicalPath == canonicalFolder)
        return true;
    const QString prefix = canonicalFolder.endsWith(u'/') ? canonicalFolder
                                                          : canonicalFolder + u'/';
    return canonicalPath.startsWith(prefix);
}

// Whether the clean absolute path ends up inside the canonical folder once links are followed.
// The nearest existing ancestor decides: below it nothing exists, so nothing can lead away,
// except a dangling link, which would make a writer create its target wherever it points.
bool staysInside(const QString &canonicalFolder, const QString &cleanAbsolutePath)
{
    QString path = cleanAbsolutePath;
    while (true) {
        const QFileInfo info(path);
        if (info.exists())
            return isBelow(canonicalFolder, info.canonicalFilePath());
        if (info.isSymLink())
            return false;
        const qsizetype slash = path.lastIndexOf(u'/');
        if (slash <= 0)
            return false;  // not even the root exists: nothing to judge by
        path.truncate(slash);
    }
}

QString canonicalFolder(const QString &folder)
{
    if (folder.isEmpty())
        return {};
    const QFileInfo info(folder);
    return info.isDir() ? info.canonicalFilePath() : QString();
}

bool isByteOrderMark(QChar c)
{
    return c.unicode() == 0xfeff || c.unicode() == 0xfffe;
}

// The rules on the characters and segments of a name; false with the reason in *error.
bool followsRules(QStringView name, QString *error)
{
    for (const QChar c : name) {
        if (isControl(c)) {
            setError(error, QStringLiteral("control character in name"));
            return false;
        }
        if (c == u'\\') {
            setError(error, QStringLiteral("backslash in name"));
            return false;
        }
        // Invisible in a name, and QDir::cleanPath may drop it or swap the bytes of everything
        // after it (turning harmless characters into "." and "/").
        if (isByteOrderMark(c)) {
            setError(error, QStringLiteral("byte-order mark in name"));
            return false;
        }
    }
    if (name.startsWith(u'/')) {
        setError(error, QStringLiteral("absolute path"));
        return false;
    }
    if (name.size() >= 2 && isAsciiLetter(name[0]) && name[1] == u':') {
        setError(error, QStringLiteral("drive letter"));
        return false;
    }
    if (hasParentSegment(name)) {
        setError(error, QStringLiteral("\"..\" in name"));
        return false;
    }
    return true;
}

}  // namespace

QString MvSafePath::cleanName(QStringView name, QString *error)
{
    if (name.isEmpty()) {
        setError(error, QStringLiteral("empty name"));
        return {};
    }
    if (name.size() > MaxNameLength) {
        setError(error, QStringLiteral("name longer than %1 characters").arg(MaxNameLength));
        return {};
    }
    if (!followsRules(name, error))
        return {};
    const QString clean = QDir::cleanPath(name.toString());
    // Cleaning should only drop "." segments and doubled slashes, but QDir::cleanPath has
    // changed characters before (a byte-order mark left at the start after dropping "./"):
    // what is handed out must pass the rules itself.
    if (!followsRules(clean, error))
        return {};
    if (clean.isEmpty() || clean == u".") {
        setError(error, QStringLiteral("name names no file"));
        return {};
    }
    return clean;
}

QString MvSafePath::resolve(const QString &baseFolder, QStringView name, QString *error)
{
    const QString clean = cleanName(name, error);
    if (clean.isEmpty())
        return {};
    const QString canonicalBase = canonicalFolder(baseFolder);
    if (canonicalBase.isEmpty()) {
        setError(error, QStringLiteral("base folder missing"));
        return {};
    }
    const QString path = QDir::cleanPath(QDir(baseFolder).absolutePath() + u'/' + clean);
    if (!staysInside(canonicalBase, path)) {
        setError(error, QStringLiteral("symbolic link leaves the base folder"));
        return {};
    }
    return path;
}

QUrl MvSafePath::resolveUrl(const QString &baseFolder, QStringView name, QString *error)
{
    const QString path = resolve(baseFolder, name, error);
    return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
}

bool MvSafePath::isInside(const QString &baseFolder, const QString &path)
{
    // No file name holds a NUL: the system would read such a path only up to it.
    if (!QDir::isAbsolutePath(path) || path.contains(QChar(u'\0')) || hasParentSegment(path))
        return false;
    const QString clean = QDir::cleanPath(path);
    if (hasParentSegment(clean))
        return false;
    const QString canonicalBase = canonicalFolder(baseFolder);
    return !canonicalBase.isEmpty() && staysInside(canonicalBase, clean);
}
