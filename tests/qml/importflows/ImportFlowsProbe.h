#pragma once

#include "LoopbackHttpServer.h"
#include "RecordingCoordinator.h"
#include "SmallDisk.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <vector>

// What the import and share flow tests need from outside QML: files on disk (images, sparse
// files of a given size), environment options, the loopback sharing service, a scene
// coordinator that records the room hooks, zbarimg to read QR codes back and the log of the
// recording xdg-email placed first in PATH. Handed to QML as the context property "probe".
class ImportFlowsProbe : public QObject
{
    Q_OBJECT

public:
    explicit ImportFlowsProbe(QObject *parent = nullptr);

    // The folder holding the recording xdg-email; to be put first in PATH before anything runs.
    QString toolFolder() const;

    Q_INVOKABLE QUrl url(const QString &path) const;
    // Answers the next request to path with the JSON object (or an empty body with status).
    Q_INVOKABLE void enqueueJson(const QString &path, const QVariantMap &object, int status = 200);
    Q_INVOKABLE void enqueueStatus(const QString &path, int status);
    Q_INVOKABLE void enqueueHang(const QString &path);
    // The requests that reached the server: {method, path, contentType, body (text)}.
    Q_INVOKABLE QVariantList requests() const;
    Q_INVOKABLE void clearRequests();

    Q_INVOKABLE void setEnv(const QString &key, const QVariant &value);

    // A w x h image file of one colour in a folder of the test's own ("a.png", "b.jpg", "c.gif").
    Q_INVOKABLE QUrl writeImage(const QString &name, int w, int h, const QString &color);
    // A file of `bytes` bytes (sparse) or with the given text.
    Q_INVOKABLE QUrl writeSizedFile(const QString &name, qint64 bytes);
    Q_INVOKABLE QUrl writeText(const QString &name, const QString &text);
    // A short silent PCM WAV file.
    Q_INVOKABLE QUrl writeWav(const QString &name);
    // A PDF whose pages have the given sizes in inches ({width, height} each), each showing
    // its number.
    Q_INVOKABLE QUrl writePdf(const QString &name, const QVariantList &pageInches);
    // Copies of a PDF made by qpdf: encrypted with a user password, and one without pages; an
    // empty URL when qpdf fails.
    Q_INVOKABLE QUrl encryptPdf(const QUrl &pdf, const QString &name);
    Q_INVOKABLE QUrl writeEmptyPdf(const QString &name);
    // Mounts a tmpfs of `bytes` bytes on `folder` until unmountDisks(); false where mounting
    // is refused.
    Q_INVOKABLE bool mountSmallDisk(const QUrl &folder, qint64 bytes);
    Q_INVOKABLE void unmountDisks();
    Q_INVOKABLE QUrl folder(const QString &name);
    Q_INVOKABLE bool exists(const QUrl &url) const;
    Q_INVOKABLE bool makePath(const QUrl &folder) const;
    Q_INVOKABLE QStringList entries(const QUrl &folder) const;
    Q_INVOKABLE QString readText(const QUrl &url) const;

    // The text zbarimg reads from the picture, or "" when it finds none.
    Q_INVOKABLE QString decodeQrCode(const QString &imagePath) const;
    // The arguments of each xdg-email run, one list per run; clears them.
    Q_INVOKABLE QVariantList takeMailRuns();
    // Makes the recording xdg-email end with this exit code from now on.
    Q_INVOKABLE void setMailExitCode(int code);

    Q_INVOKABLE QObject *coordinator() { return &m_coordinator; }
    // The hooks the coordinator heard, with the page arguments of notifyImportPages.
    Q_INVOKABLE QVariantList coordinatorCalls() const;
    Q_INVOKABLE void clearCoordinator() { m_coordinator.clear(); }

private:
    void writeMailTool(int exitCode);

    LoopbackHttpServer m_server;
    std::vector<std::unique_ptr<SmallDisk>> m_disks;
    QTemporaryDir m_files;
    RecordingCoordinator m_coordinator;
};
