#pragma once

#include <QString>

class MvItemModel;

// Media files of the canvas's clipboard copies. A copied image, video, audio, 3D model, slide
// set or bookmark picture points into the data folder of the scene it was copied from, which
// the reader prunes or deletes when that scene goes, while the clipboard outlives the scene.
// So each copy gets the files themselves: they are copied into a folder of its own under the
// application's temporary folder (emptied at every start), and the copy's URLs point there.
// Relative names (`fileName`) stay, so a document saved later stores the media as before.
//
// Files are never deleted here: items pasted from the clipboard keep referring to them after
// the clipboard is cleared. Main thread only.
class MvClipboardMedia
{
public:
    MvClipboardMedia() = delete;

    // A new, empty folder for one copy ("clipboard/<unique name>" in the temporary folder);
    // empty with a "[FAIL]" log when it cannot be made.
    static QString makeFolder();

    // Copies every existing local file the item's URLs name (its media properties, a 3D
    // model's assets, the slides' images; not the link URL) into the subfolder `slot` of
    // `folder` and points the URLs at the copies. Missing files, remote URLs and resources are
    // left as they are; a file that cannot be copied keeps its URL with a "[FAIL]" log.
    static void copyInto(MvItemModel *item, const QString &folder, int slot);
};
