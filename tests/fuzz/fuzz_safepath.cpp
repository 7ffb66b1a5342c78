// Media names from documents, room messages and settings through the path-safety helper, in a
// real folder holding files, a link inside and links that leave it. A name that passes is plain
// and relative, and what it resolves to lies inside the folder.
#include "FuzzInput.h"
#include "MvSafePath.h"

#include <QDir>
#include <QFile>
#include <QStringTokenizer>
#include <QTemporaryDir>

namespace {

struct Folder
{
    QTemporaryDir root;
    QString base;

    Folder()
    {
        FuzzInput::require(root.isValid(), "no temporary folder");
        base = root.filePath(QStringLiteral("base"));
        QDir(root.path()).mkpath(QStringLiteral("base/images/deep"));
        QDir(root.path()).mkpath(QStringLiteral("outside"));
        QFile(base + QStringLiteral("/images/a.png")).open(QIODevice::WriteOnly);
        QFile::link(base + QStringLiteral("/images"), base + QStringLiteral("/inner"));
        QFile::link(root.filePath(QStringLiteral("outside")), base + QStringLiteral("/out"));
        QFile::link(root.filePath(QStringLiteral("missing")), base + QStringLiteral("/dangling"));
    }
};

Folder &folder()
{
    static Folder instance;
    return instance;
}

bool hasControl(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

void checkCleanName(const QString &name)
{
    const QString clean = MvSafePath::cleanName(name);
    if (clean.isEmpty())
        return;
    FuzzInput::require(!clean.startsWith(u'/'), "clean name is absolute");
    FuzzInput::require(!hasControl(clean), "clean name holds a control character");
    FuzzInput::require(!clean.contains(u'\\'), "clean name holds a backslash");
    FuzzInput::require(clean != u"." && clean != u"..", "clean name names no file");
    for (const QStringView segment : QStringTokenizer(clean, u'/'))
        FuzzInput::require(segment != u"..", "clean name climbs out");
}

void checkResolve(const QString &name)
{
    const QString &base = folder().base;
    const QString path = MvSafePath::resolve(base, name);
    if (path.isEmpty())
        return;
    FuzzInput::require(path.startsWith(base + u'/'), "resolved path outside the base spelling");
    FuzzInput::require(MvSafePath::isInside(base, path), "resolved path not inside");
}

void checkIsInside(const QString &tail)
{
    const QString path = folder().base + u'/' + tail;
    if (path.contains(QChar(u'\0')))
        FuzzInput::require(!MvSafePath::isInside(folder().base, path), "path with NUL inside");
    else
        (void)MvSafePath::isInside(folder().base, path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    // The name as UTF-16 code units, so that byte-order marks and lone surrogates occur, or as
    // UTF-8, the form names have in JSON and XML.
    const QString name = in.flag() ? in.utf16(MvSafePath::MaxNameLength + 8) : in.restAsUtf8();
    checkCleanName(name);
    checkResolve(name);
    checkIsInside(name);
    return 0;
}
