#pragma once

#include <QHash>
#include <QSet>
#include <QString>

// The files of one document's data folder, found by name without regard to letter case.
// Documents made on other systems name their media in another case than the files have; a
// lookup walks the name segment by segment, taking the entry of that exact name where one
// exists and otherwise the entry that matches it without regard to case (of several, the first
// in code-point order). Each folder is listed once, when a lookup first passes through it, so a
// document with thousands of such names reads in about the time of one whose names match.
//
// A found path that passes through a link still goes through MvSafePath::resolve(): a name
// that leaves the base folder, or passes through a link that does, is never found. A path of
// plain folders and a plain file, as the listing saw them, lies inside by construction and
// needs no further look at the disk. One index serves one document on one
// thread; reset() starts over for the next document (or after the folder changed).
class MvMediaIndex
{
public:
    void reset(const QString &baseFolder = {});
    QString baseFolder() const { return m_base; }

    // The absolute path of the entry that `name` (a clean relative name, "/"-separated) names
    // below the base folder, or an empty text when a segment matches nothing or the path is
    // refused by MvSafePath. `isFile`, when given, tells whether the entry is a file (or a link
    // to one).
    QString find(const QString &name, bool *isFile = nullptr);

private:
    struct Folder
    {
        QSet<QString> names;            // as they are on disk
        QHash<QString, QString> folded; // case-folded name to the first entry of that fold
        QSet<QString> plainFiles;       // names that are files, not links
        QSet<QString> plainFolders;     // names that are folders, not links
    };

    const Folder &folder(const QString &relativePath);

    QString m_base;
    QHash<QString, Folder> m_folders; // by path relative to the base ("" for the base itself)
};
