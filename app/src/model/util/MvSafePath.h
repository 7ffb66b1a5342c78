#pragma once

#include <QString>
#include <QStringView>
#include <QUrl>

// Resolves a media name taken from outside (a document, a room message, a setting) inside a
// base folder, and refuses every name that could reach a file outside it.
//
// The rules, checked in this order: the name is not empty and at most MaxNameLength
// characters; it holds no control character (NUL included), no backslash and no byte-order
// mark (U+FEFF, U+FFFE); it is not absolute ("/x") and does not start with a drive letter
// ("C:"); none of its segments is "..". The rules hold for the name as given and for its
// cleaned form.
// resolve() then follows the name through the existing folders: every symbolic link on the way
// (the last segment included) must lead to an existing file or folder inside the base folder
// once all links are followed, so a link that leaves the folder or dangles is refused, while a
// link to another place inside it is fine. Segments that do not exist yet are allowed, so a
// writer can resolve the file it is about to create.
//
// The checks run against the file system as it is at the call; a caller that hands the folder
// to other processes in between must check again. All functions are thread-safe and never log:
// the reason of a refusal goes back to the caller, which reports it in its own channel.
class MvSafePath
{
public:
    MvSafePath() = delete;

    // Longer names are refused; file systems refuse far shorter ones anyway.
    static constexpr qsizetype MaxNameLength = 1024;

    // The name cleaned to its plain relative form ("./images//a.png" gives "images/a.png"), or
    // an empty text with the reason in *error when a rule refuses it. No file system access:
    // usable for archive entry names and for names of a folder that does not exist yet.
    static QString cleanName(QStringView name, QString *error = nullptr);

    // The absolute path of the name inside baseFolder, or an empty text with the reason in
    // *error. The base folder must exist; the path keeps the base folder's own spelling (its
    // links are not resolved), only links below it are checked.
    static QString resolve(const QString &baseFolder, QStringView name, QString *error = nullptr);
    // resolve() as a local file URL; an empty URL when refused.
    static QUrl resolveUrl(const QString &baseFolder, QStringView name, QString *error = nullptr);

    // Whether the absolute path lies inside baseFolder (or is the folder itself) once all
    // symbolic links of both are followed. A path that does not exist is judged by its nearest
    // existing parent, and a dangling link is never inside. A path holding a NUL or a ".."
    // segment is never inside.
    static bool isInside(const QString &baseFolder, const QString &path);
};
