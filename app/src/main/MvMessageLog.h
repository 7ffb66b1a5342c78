#pragma once

#include <QString>
#include <QtGlobal>

// Formats every log line with the time, the level, the source file's base name, the line and
// the function, as support reads them in collected logs. Lines go to stderr, and once a log
// folder is opened also to "mirvale.log" in it.
//
// The folder is rotated and capped: when the current file would pass maxFileBytes it becomes
// "mirvale.1.log" (older ones move up to "mirvale.<maxFiles-1>.log", the oldest is dropped), so
// the folder never holds more than about maxFiles * maxFileBytes. takeLog packs that folder.
class MvMessageLog
{
public:
    static constexpr qint64 DefaultMaxFileBytes = 1024 * 1024;
    static constexpr int DefaultMaxFiles = 5;

    MvMessageLog() = delete;

    static void install();
    // Creates the folder, appends to its current file from now on and hands the folder and its
    // packer to XPlatform::takeLog. False (stderr only) when the folder cannot be written.
    static bool openFolder(const QString &folder, qint64 maxFileBytes = DefaultMaxFileBytes,
                           int maxFiles = DefaultMaxFiles);
    // Stops writing into the folder (stderr only again).
    static void closeFolder();
    // "mirvale.log", "mirvale.1.log", …
    static QString fileName(int index);
    // Zips the regular files of the folder (flat, by name) into zipPath with our archive class.
    static bool packFolder(const QString &folder, const QString &zipPath);
};
