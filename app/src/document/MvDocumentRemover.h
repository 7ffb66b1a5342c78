#pragma once

#include <QString>
#include <QStringList>

// Deletes a document from disk without reaching beyond it.
//
// An archive (or any other single file) is removed alone. A bare document file ("content.xml"
// of IWB, "main.xml" of the own format) shares its folder with whatever else lives there, so it
// is removed together with the media it names inside its media folders (MvDocumentMedia), never
// anything it merely links to. Only a data folder that this program unpacked
// ("*.dir" in the readers' working folder) is removed as a whole.
class MvDocumentRemover
{
public:
    MvDocumentRemover() = delete;

    struct Result
    {
        QStringList warnings;
        QStringList errors;
        // Canonical paths of what went: the document file, or the whole data folder.
        QString removedFile;
        QString removedFolder;

        // Whether `path` was the removed document or lay in the removed folder.
        bool covers(const QString &path) const;
    };

    // Removes the document at the local `path`. Errors: "path is not a file: %1",
    // "can't remove dir %1", "can't remove file %1"; a medium that cannot be removed is a
    // warning ("can't remove file %1").
    static Result remove(const QString &path);

    // Whether `folder` is a data folder that the document readers unpacked.
    static bool isOwnedDataFolder(const QString &folder);
};
