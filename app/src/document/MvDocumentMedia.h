#pragma once

#include <QString>
#include <QStringList>

class QIODevice;

// The media files a bare document (IWB's "content.xml", the own format's "main.xml") names
// beside it: every image, video, audio, thumbnail, favicon, page background, slide and 3D model
// reference that lies in one of the media folders ("images", "videos", "audios", "models"), as a
// plain relative name. Links to other documents, absolute and outward references are never part
// of it. Documents are untrusted: malformed XML ends the scan, and the list is capped.
class MvDocumentMedia
{
public:
    MvDocumentMedia() = delete;

    static constexpr int MaxNames = 100000;

    // "images", "videos", "audios" and "models".
    static const QStringList &folders();

    // Each name once, in document order.
    static QStringList namedMedia(QIODevice *document);
    static QStringList namedMedia(const QString &path);
};
