// Feeds arbitrary bytes to the archive layer as a zip (listed, unpacked, one entry read) and as
// gzip data. Besides the sanitizers' findings, it aborts when anything lands outside the
// folder it unpacks into.

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

#include "MvArchive.h"

namespace {

// Small caps, so that a bomb is refused quickly rather than unpacked.
const MvArchive::Limits FuzzLimits{256, 8 << 20};

QTemporaryDir &root()
{
    static QTemporaryDir dir;
    return dir;
}

// Whether `path` holds nothing but the folders leading to `inner` (and what lies in it).
bool onlyTarget(const QString &path, const QString &inner)
{
    const QStringList entries = QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot
                                                     | QDir::Hidden | QDir::System);
    const QString first = inner.section(QLatin1Char('/'), 0, 0);
    if (entries != QStringList(first))
        return false;
    const QString rest = inner.section(QLatin1Char('/'), 1);
    return rest.isEmpty() || onlyTarget(path + QLatin1Char('/') + first, rest);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    if (!root().isValid())
        std::abort();
    // Deep enough that a name climbing a few levels out still lands inside the root.
    const QString target = root().filePath(QStringLiteral("a/b/c/target"));

    MvArchive archive;
    if (archive.openForReading(QByteArray(bytes))) {
        archive.entryNames();
        QDir(target).removeRecursively();
        QDir().mkpath(target);
        archive.extractTo(target, FuzzLimits);
        QByteArray entry;
        archive.readEntry(QStringLiteral("main.xml"), 1 << 20, &entry);
        if (!onlyTarget(root().path(), QStringLiteral("a/b/c/target")))
            std::abort();
    }
    QByteArray unpacked;
    MvArchive::gunzip(bytes, 8 << 20, &unpacked);
    return 0;
}
