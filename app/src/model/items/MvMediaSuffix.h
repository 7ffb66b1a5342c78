#pragma once

#include <QString>
#include <QStringView>
#include <QUrl>

// The link between a media item's URL and the name its file is stored under in the scene's
// data folder: a new URL whose file has another suffix than the stored name makes that name
// stale (the writer would store, say, JPEG bytes under "images/a.png"), so the item clears it
// and the writer falls back to the URL's own file name. Images, slides, vector images, audio,
// video, bookmark pictures and 3D models share this one rule.
class MvMediaSuffix
{
public:
    MvMediaSuffix() = delete;

    // The text after the last "." of the last path segment: "a.tar.gz" gives "gz", "a." and
    // "images/a" give "", "images.v2/a" gives "".
    static QString suffix(QStringView fileName);
    // Whether `fileName` may stay with `url`: the suffix of the URL's fully decoded file name
    // equals the suffix of `fileName` (exact, case-sensitive).
    static bool keepsFileName(const QUrl &url, const QString &fileName);
};
