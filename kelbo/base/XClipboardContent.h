#pragma once

#include <QList>
#include <QString>
#include <QUrl>

class QMimeData;

// What a paste can take from the system clipboard's data, as Qt's platforms deliver it:
// pictures as an image format ("image/png", "image/jpeg", "image/bmp"), text as "text/plain"
// (X11's UTF8_STRING, STRING and TEXT all arrive so), and files copied in a file manager as a
// "text/uri-list" or GNOME's "x-special/gnome-copied-files" list, where local image files count
// as pictures. Everything else (unknown types, lists of other files) is nothing to paste.
class XClipboardContent
{
public:
    // More files than this in one list are not looked at: every one is opened to be recognised.
    static constexpr int MaxListedFiles = 100;

    // Whether the data holds a picture, an image file or non-empty text.
    static bool isUsable(const QMimeData *data);
    static bool hasPicture(const QMimeData *data);
    // The offered text; empty when only a file list (which Qt also reads as text) is offered.
    static QString textOf(const QMimeData *data);
    // The readable local image files of the data's file lists, in list order, without repeats.
    static QList<QUrl> imageFiles(const QMimeData *data);
    // Whether the local file exists and its content is an image format Qt can read.
    static bool isImageFile(const QString &path);
    // The picture saved as a PNG named "clipboard_<unique>.png" in folder; empty with a
    // "[FAIL]" log when the data holds none or it cannot be written.
    static QUrl savePicture(const QMimeData *data, const QString &folder);

private:
    static QList<QUrl> listedUrls(const QMimeData *data);
};
