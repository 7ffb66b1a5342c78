#pragma once

#include <QString>

class QObject;

// The data folders that documents still open are using: their images and videos point into
// them, so pruning must leave them alone and a second read of the same document must unpack
// elsewhere. A folder is held for as long as its owner (the scene) lives. Thread-safe.
class MvDataFolderRegistry
{
public:
    MvDataFolderRegistry() = delete;

    // Holds `folder` until `owner` is destroyed. Call on the owner's thread.
    static void hold(const QString &folder, QObject *owner);
    static bool isHeld(const QString &folder);
};
