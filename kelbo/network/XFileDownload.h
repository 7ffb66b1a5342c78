#pragma once

#include <QCryptographicHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>  // for std::function

class QNetworkReply;
class QSaveFile;

// Fetches one URL into a local file. The body is streamed to disk beside the target and takes
// the target's name only when the whole transfer succeeded, so a failed or refused download
// never leaves a partial or wrong file behind (and keeps what was there before).
//
// Two ways to use it: the one-shot download(), whose completion gets (code, message), or an
// object of one's own with startDownload() and the signals downloadProgress, downloadCompleted
// and downloadFailed.
//
// The expected MD5 (32 hex digits; empty for none) is checked against the received bytes: a
// mismatch fails with CodeChecksumMismatch. Bodies of maxSize() bytes or more are refused
// with CodeTooLarge, as soon as the announced length or the received bytes reach it.
//
// Codes: 0 for a 2xx answer written in full; the HTTP status for any other answer; a negative
// QNetworkReply::NetworkError when no answer came; CodeTooLarge, CodeInvalidRequest (not an
// http(s) URL, empty target, already running, off the main thread), CodeFileError (the target
// cannot be written, or exists and replace is false) and CodeChecksumMismatch.
//
// Safety: download URLs are bearer secrets (presigned), so neither they nor their queries appear
// in any message; TLS errors are never ignored.
//
// Threads: made, started and deleted on the main thread. Deleting the object (or the owner of a
// one-shot download) aborts the transfer, and the completion then never runs.
class XFileDownload : public QObject
{
    Q_OBJECT

public:
    using Callback = std::function<void(int code, const QString &message)>;

    enum Code {
        CodeOk = 0,
        CodeTooLarge = -1002,
        CodeInvalidRequest = -1003,
        CodeFileError = -1004,
        CodeChecksumMismatch = -1005,
    };
    Q_ENUM(Code)

    static constexpr int DefaultTimeoutMs = 60000;
    // 2 GiB: sizes travel as 32-bit integers elsewhere.
    static constexpr qint64 DefaultMaxSize = qint64(1) << 31;

    explicit XFileDownload(QObject *parent = nullptr);
    ~XFileDownload() override;

    // Starts a download owned by owner (the main thread's context when null); done runs once on
    // the main thread unless owner is destroyed first. With replace false an existing target is
    // left alone and the download fails with CodeFileError.
    static void download(const QUrl &url, const QString &path, const QString &md5, bool replace,
                         QObject *owner, Callback done);

    // False, with downloadFailed emitted from the event loop, when the download cannot start.
    bool startDownload(const QUrl &url, const QString &path, const QString &md5 = {},
                       bool replace = true);
    void abort();
    bool isRunning() const;
    void setTimeout(int ms) { m_timeoutMs = ms; }
    qint64 maxSize() const { return m_maxSize; }
    void setMaxSize(qint64 bytes) { m_maxSize = bytes; }

Q_SIGNALS:
    void downloadProgress(qint64 received, qint64 total);
    void downloadCompleted();
    void downloadFailed(int code, const QString &message);

private:
    void failLater(int code, const QString &message);
    void fail(int code, const QString &message);
    void onMetaDataChanged();
    void onReadyRead();
    void onFinished();
    bool isSuccessStatus() const;
    void release();

    QPointer<QNetworkReply> m_reply;
    QSaveFile *m_file = nullptr;
    QCryptographicHash m_hash{QCryptographicHash::Md5};
    QString m_md5;
    qint64 m_received = 0;
    qint64 m_maxSize = DefaultMaxSize;
    int m_timeoutMs = DefaultTimeoutMs;
};
