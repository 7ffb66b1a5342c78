#pragma once

#include "LoopbackHttpServer.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>

// A loopback stand-in for the room server's cloud storage: files by storage path, written with
// PUT and read with GET through presigned-looking URLs that the room server stand-in hands out
// (each carries a signature in its query that the storage checks, else 403).
//
// Failures on demand: the next uploads refused with a status, the next download of a path
// refused, served with other bytes than were stored, or announced with a length of its own
// (the rest of such a body never comes).
class StorageStandIn : public QObject
{
    Q_OBJECT

public:
    explicit StorageStandIn(QObject *parent = nullptr);

    bool listen();
    LoopbackHttpServer &http();

    // Presigned-style URLs for one storage path ("test/rooms/C1/12_<md5>_imagepng").
    QUrl uploadUrl(const QString &path);
    QUrl downloadUrl(const QString &path);

    bool contains(const QString &path) const;
    QByteArray file(const QString &path) const;
    // Stores a file as an earlier upload would have.
    void putFile(const QString &path, const QByteArray &data);
    // The path of a stored file with this md5; "" when none.
    QString pathForMd5(const QString &md5) const;

    // The next `times` uploads answer with this status and store nothing.
    void failUploads(int httpStatus, int times = 1);
    // The next download of the path answers with this status.
    void failDownload(const QString &path, int httpStatus);
    // The next download of the path sends these bytes instead of the stored ones.
    void serveWrongBody(const QString &path, const QByteArray &body);
    // The next download of the path announces this Content-Length and sends only a few bytes.
    void announceLength(const QString &path, qint64 length);

    int uploadCount() const;
    int downloadCount() const;

private:
    struct Planned
    {
        int status = 0;
        QByteArray body;
        qint64 declaredLength = -1;
        bool wrongBody = false;
    };

    static QString storageRoute(const QString &path);
    QUrl signedUrl(const QString &path);
    LoopbackHttpServer::Response handle(const QString &path, const LoopbackHttpServer::Request &request);
    LoopbackHttpServer::Response store(const QString &path, const LoopbackHttpServer::Request &request);
    LoopbackHttpServer::Response serve(const QString &path);

    LoopbackHttpServer m_http;
    QMap<QString, QByteArray> m_files;
    QMap<QString, QString> m_signatures;  // by path
    QMap<QString, Planned> m_plannedDownloads;
    int m_failingUploads = 0;
    int m_failingUploadStatus = 500;
    int m_uploads = 0;
    int m_downloads = 0;
};
