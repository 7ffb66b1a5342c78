/*
 * Streams an HTTP(S) body into a QSaveFile while hashing it, and puts it in place only once
 * status, size and any given MD5 have passed. startDownload() sets up m_file, the hash and
 * m_reply; after that the reply's signals drive the work, with onReadyRead() storing chunks and
 * onFinished() giving the verdict. A non-null m_reply marks a running transfer, so it is cleared
 * before the signal that ends the transfer is emitted.
 */
#include "XFileDownload.h"

#include "XMainThread.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>

namespace {

QNetworkAccessManager *downloadManager()
{
    // The manager is a child of the application object and dies with it. The QPointer then turns
    // null, so a later application object gets a new manager.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    return manager;
}

} // namespace

XFileDownload::XFileDownload(QObject *parent)
    : QObject(parent)
{
}

XFileDownload::~XFileDownload()
{
    abort();
}

void XFileDownload::download(const QUrl &url, const QString &path, const QString &md5, bool replace,
                             QObject *owner, Callback done)
{
    auto *download = new XFileDownload(owner ? owner : QCoreApplication::instance());
    auto finish = [download, done](int code, const QString &message) {
        if (done)
            done(code, message);
        // Deferred, because finish runs inside a signal of this very object, which must outlive
        // the emission.
        download->deleteLater();
    };
    connect(download, &XFileDownload::downloadCompleted, download, [finish] { finish(CodeOk, {}); });
    connect(download, &XFileDownload::downloadFailed, download, finish);
    download->startDownload(url, path, md5, replace);
}

bool XFileDownload::startDownload(const QUrl &url, const QString &path, const QString &md5, bool replace)
{
    if (!XMainThread::isApplicationThread() || isRunning()) {
        failLater(CodeInvalidRequest, QStringLiteral("download already running or off the main thread"));
        return false;
    }
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        failLater(CodeInvalidRequest, QStringLiteral("download URL is not http(s)"));
        return false;
    }
    const QFileInfo target(path);
    if (path.isEmpty() || target.isDir() || (!replace && target.exists())) {
        failLater(CodeFileError, QStringLiteral("will not write the file %1").arg(target.fileName()));
        return false;
    }
    m_file = new QSaveFile(path, this);
    // The folder has to exist before open(), since QSaveFile creates its temporary file there.
    if (!QDir().mkpath(target.absolutePath()) || !m_file->open(QIODevice::WriteOnly)) {
        release();
        failLater(CodeFileError, QStringLiteral("can not write the file %1").arg(target.fileName()));
        return false;
    }
    // toHex() yields lower-case digits, so an expected sum in capitals must be lowered to match.
    // Hash and counter are cleared because an earlier transfer of this object may have stopped
    // halfway.
    m_md5 = md5.toLower();
    m_hash.reset();
    m_received = 0;

    QNetworkRequest request(url);
    request.setTransferTimeout(m_timeoutMs);
    m_reply = downloadManager()->get(request);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &XFileDownload::onMetaDataChanged);
    connect(m_reply, &QNetworkReply::readyRead, this, &XFileDownload::onReadyRead);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &XFileDownload::downloadProgress);
    connect(m_reply, &QNetworkReply::finished, this, &XFileDownload::onFinished);
    return true;
}

void XFileDownload::abort()
{
    if (m_reply) {
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        // QNetworkReply::abort() emits finished() at once; without disconnecting first,
        // onFinished() would run in the middle of this cleanup.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    release();
}

bool XFileDownload::isRunning() const
{
    return m_reply != nullptr;
}

// Queued so that startDownload() returns false before the signal comes. With this object as the
// context, the call is dropped if the object is destroyed first.
void XFileDownload::failLater(int code, const QString &message)
{
    QMetaObject::invokeMethod(this, [this, code, message] { Q_EMIT downloadFailed(code, message); },
                              Qt::QueuedConnection);
}

void XFileDownload::fail(int code, const QString &message)
{
    abort();
    Q_EMIT downloadFailed(code, message);
}

bool XFileDownload::isSuccessStatus() const
{
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 200 && status < 300;
}

void XFileDownload::onMetaDataChanged()
{
    if (!m_reply || !isSuccessStatus())
        return;
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() >= m_maxSize)
        fail(CodeTooLarge, QStringLiteral("the file is announced with %1 bytes").arg(length.toLongLong()));
}

void XFileDownload::onReadyRead()
{
    // Bodies of refusals are not the file; their status is reported when they end.
    if (!m_reply || !isSuccessStatus())
        return;
    const QByteArray data = m_reply->readAll();
    m_received += data.size();
    // Tested before the write, so the chunk that reaches the limit is not stored. With the default
    // limit of 2147483648, a total of 2147483647 bytes passes and one byte more fails.
    if (m_received >= m_maxSize) {
        fail(CodeTooLarge, QStringLiteral("the file reached %1 bytes").arg(m_received));
        return;
    }
    m_hash.addData(data);
    if (m_file->write(data) != data.size())
        fail(CodeFileError, QStringLiteral("can not write the file %1").arg(QFileInfo(m_file->fileName()).fileName()));
}

void XFileDownload::onFinished()
{
    if (!m_reply)
        return;
    // Bytes may still be buffered when finished() arrives; without this read the file and the hash
    // could lack the tail. It can end in fail(), which clears m_reply, so the pointer is fetched
    // afterwards.
    onReadyRead();
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;  // refused while reading the rest
    m_reply = nullptr;
    reply->deleteLater();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    if (!status.isValid()) {
        release();
        // UnknownNetworkError is 99, so an ending with neither status nor error gives -99 and not
        // 0, which would read as CodeOk.
        const int code = error == QNetworkReply::NoError ? int(-QNetworkReply::UnknownNetworkError)
                                                         : -int(error);
        Q_EMIT downloadFailed(code, QStringLiteral("download failed without an answer (network error %1)")
                                        .arg(int(error)));
        return;
    }
    const int http = status.toInt();
    // A 2xx status alone is not enough: a connection closed halfway through a 200 body (error 2)
    // is reported as -2, while a 404 is reported as 404.
    if (http < 200 || http >= 300 || error != QNetworkReply::NoError) {
        release();
        // The reason phrase only: the error string would carry the (secret) URL.
        Q_EMIT downloadFailed(http >= 200 && http < 300 ? -int(error) : http,
                              QStringLiteral("download refused with HTTP %1 %2")
                                  .arg(http)
                                  .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()));
        return;
    }
    const QString md5 = QString::fromLatin1(m_hash.result().toHex());
    if (!m_md5.isEmpty() && md5 != m_md5) {
        release();
        Q_EMIT downloadFailed(CodeChecksumMismatch,
                              QStringLiteral("the received file has the md5 %1, not %2").arg(md5, m_md5));
        return;
    }
    // commit() returns false if an earlier write or the final rename failed. Either way nothing is
    // left to cancel, so m_file is let go here without release().
    const bool written = m_file->commit();
    const QString name = QFileInfo(m_file->fileName()).fileName();
    m_file->deleteLater();
    m_file = nullptr;
    if (!written) {
        Q_EMIT downloadFailed(CodeFileError, QStringLiteral("can not write the file %1").arg(name));
        return;
    }
    Q_EMIT downloadCompleted();
}

void XFileDownload::release()
{
    // An unfinished file is dropped: the target keeps what it held before.
    if (m_file) {
        m_file->cancelWriting();
        m_file->deleteLater();
        m_file = nullptr;
    }
}
