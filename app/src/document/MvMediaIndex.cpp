#include "MvMediaIndex.h"

#include <QDir>
#include <QStringList>

#include "MvSafePath.h"

void MvMediaIndex::reset(const QString &baseFolder)
{
    m_base = baseFolder;
    m_folders.clear();
}

const MvMediaIndex::Folder &MvMediaIndex::folder(const QString &relativePath)
{
    const auto found = m_folders.constFind(relativePath);
    if (found != m_folders.cend())
        return *found;
    Folder listed;
    const QString path = relativePath.isEmpty() ? m_base : m_base + QLatin1Char('/') + relativePath;
    // Sorted by code point, so that of names differing only in case the same one always wins.
    const QStringList entries =
        QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    listed.names.reserve(entries.size());
    for (const QString &entry : entries) {
        listed.names.insert(entry);
        const QString key = entry.toCaseFolded();
        if (!listed.folded.contains(key))
            listed.folded.insert(key, entry);
    }
    return *m_folders.insert(relativePath, listed);
}

QString MvMediaIndex::find(const QString &name)
{
    if (m_base.isEmpty())
        return {};
    QString relative;
    const QStringList segments = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &segment : segments) {
        const Folder &listed = folder(relative);
        QString entry = segment;
        if (!listed.names.contains(segment)) {
            entry = listed.folded.value(segment.toCaseFolded());
            if (entry.isEmpty())
                return {};
        }
        relative = relative.isEmpty() ? entry : relative + QLatin1Char('/') + entry;
    }
    if (relative.isEmpty())
        return {};
    return MvSafePath::resolve(m_base, relative);
}
