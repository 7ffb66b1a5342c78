#include "MvMediaIndex.h"

#include <algorithm> // for sort

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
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
    // Listed unsorted and sorted here: QDir's own name sort looks up every entry's file
    // information first, which on a folder of many thousand media files costs more than the
    // rest of the document's read.
    // The listing's own entry types tell links, files and folders apart without a look at each.
    QStringList entries;
    QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    while (it.hasNext()) {
        const QFileInfo entry = it.nextFileInfo();
        entries.append(entry.fileName());
        if (entry.isSymLink())
            continue;
        if (entry.isFile())
            listed.plainFiles.insert(entry.fileName());
        else if (entry.isDir())
            listed.plainFolders.insert(entry.fileName());
    }
    std::sort(entries.begin(), entries.end());
    listed.names.reserve(entries.size());
    for (const QString &entry : entries) {
        listed.names.insert(entry);
        const QString key = entry.toCaseFolded();
        if (!listed.folded.contains(key))
            listed.folded.insert(key, entry);
    }
    return *m_folders.insert(relativePath, listed);
}

QString MvMediaIndex::find(const QString &name, bool *isFile)
{
    if (isFile)
        *isFile = false;
    if (m_base.isEmpty())
        return {};
    QString relative;
    bool plain = true;
    bool plainFile = false;
    const QStringList segments = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const QString &segment = segments.at(i);
        const Folder &listed = folder(relative);
        QString entry = segment;
        if (!listed.names.contains(segment)) {
            entry = listed.folded.value(segment.toCaseFolded());
            if (entry.isEmpty())
                return {};
        }
        const bool last = i == segments.size() - 1;
        plainFile = last && listed.plainFiles.contains(entry);
        plain = plain && (last ? plainFile || listed.plainFolders.contains(entry)
                               : listed.plainFolders.contains(entry));
        relative = relative.isEmpty() ? entry : relative + QLatin1Char('/') + entry;
    }
    if (relative.isEmpty())
        return {};
    if (plain) {
        if (isFile)
            *isFile = plainFile;
        return QDir::cleanPath(QDir(m_base).absolutePath() + QLatin1Char('/') + relative);
    }
    const QString resolved = MvSafePath::resolve(m_base, relative);
    if (isFile && !resolved.isEmpty())
        *isFile = QFileInfo(resolved).isFile();
    return resolved;
}
