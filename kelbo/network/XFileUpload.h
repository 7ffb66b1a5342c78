#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>  // for std::function

class QFile;
class QHttpMultiPart;
class QNetworkReply;

// Sends one local file to an upload URL. The file is streamed from disk (never read whole into
// memory): with a plain PUT the body is the file itself, as presigned storage URLs expect; else
// a multipart form whose part "file" carries it.
//
// Two ways to use it: the one-shot upload(), whose completion gets (code, message), or an object
// of one's own with startUpload() and the signals uploadProgress, uploadCompleted and
// uploadFailed.
//
// Codes: 0 for a 2xx answer; the HTTP status for any other answer; a negative
// QNetworkReply::NetworkError when no answer came (refused connection, timeout, TLS failure);
// CodeFileError when the file cannot be read; CodeInvalidRequest for a URL that is not http(s)
// or an upload already running.
//
// Safety: upload URLs are bearer secrets (presigned), so neither they nor their queries appear in
// any message or log; TLS errors are never ignored.
//
// Threads: made, started and deleted on the main thread. Deleting the object (or the owner of
// a one-shot upload) aborts the transfer, and the completion then never runs.
class XFileUpload : public QObject
{
    Q_OBJECT

public:
    using Callback = std::function<void(int code, const QString &message)>;

    enum Code {
        CodeOk = 0,
        CodeFileError = -1004,
        CodeInvalidRequest = -1003,
    };
    Q_ENUM(Code)

    static constexpr int DefaultTimeoutMs = 60000;

    explicit XFileUpload(QObject *parent = nullptr);
    ~XFileUpload() override;

    // Starts an upload owned by owner (the main thread's context when null); done runs once on
    // the main thread unless owner is destroyed first.
    static void upload(const QString &path, const QUrl &url, bool put, QObject *owner,
                       Callback done);

    // False, with uploadFailed emitted from the event loop, when the upload cannot start.
    bool startUpload(const QString &path, const QUrl &url, bool put = true);
    void abort();
    bool isRunning() const;
    void setTimeout(int ms) { m_timeoutMs = ms; }

Q_SIGNALS:
    void uploadProgress(qint64 sent, qint64 total);
    void uploadCompleted();
    void uploadFailed(int code, const QString &message);

private:
    void failLater(int code, const QString &message);
    void onFinished();
    void release();

    QPointer<QNetworkReply> m_reply;
    QFile *m_file = nullptr;
    QHttpMultiPart *m_multiPart = nullptr;
    int m_timeoutMs = DefaultTimeoutMs;
};
