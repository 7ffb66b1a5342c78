#pragma once

#include <QString>
#include <QUrl>

// The name of a file in the room server's cloud storage, and of its local copy. The storage
// path has at least four parts separated by "/"; its last part names the file:
// "<size>_<md5>_<type without "/">" for files the server names by content (images), or
// "<id>_applicationgzip" for room snapshots, whose content changes under the same name.
//
// The name comes from peers (room messages carry storage paths), so only these two forms are
// accepted, with an extension from a short list of picture types and gzip; any other name
// (a decoded "/" or "..", a path, an unknown type) is refused and never reaches the file system.
class MvCloudFileName
{
public:
    // The last part of the storage path (fully decoded), checked.
    static MvCloudFileName fromPath(const QString &cloudPath);
    // The path of a "cloud:" URL (or of any URL), fully decoded.
    static MvCloudFileName fromUrl(const QUrl &cloudUrl);

    bool isValid() const { return !m_extension.isEmpty(); }
    // "<size>_<md5>_<type>": the md5 in the name can verify the bytes.
    bool isContentAddressed() const { return !m_md5.isEmpty(); }
    QString cloudPath() const { return m_cloudPath; }
    QString name() const { return m_name; }
    // 32 lower-case hex digits for content-addressed names, else "".
    QString md5() const { return m_md5; }
    // "png", "jpeg", "svg", "gzip", ...; "" for a refused name.
    QString extension() const { return m_extension; }
    // The local copy's file name: the name, ".", the extension.
    QString localFileName() const;
    // The local copy's absolute path inside folder; "" (with the reason) when refused.
    QString localPath(const QString &folder, QString *error = nullptr) const;

    // The extension of a storage type piece ("imagepng" gives "png"); "" for one not accepted.
    static QString extensionOfType(const QString &typePiece);

private:
    QString m_cloudPath;
    QString m_name;
    QString m_md5;
    QString m_extension;
};
