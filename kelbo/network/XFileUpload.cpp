/*
 * Sends a local file as the body of a PUT or as one part of a multipart POST, and turns the reply
 * into a single completed or failed signal. startUpload() opens m_file and hands it to the network
 * manager, which reads from it while the event loop runs, so the file and the multipart object
 * must live until the reply ends. onFinished() and abort() both clear m_reply, which marks a
 * running upload, and then call release().
 */
#include "XFileUpload.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QMetaObject>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>

namespace {

QNetworkAccessManager *uploadManager()
{
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    return manager;
}

bool isMainThread()
{
    // Without an application object there is no main thread to compare with, and the answer is
    // false.
    return QCoreApplication::instance()
           && QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

XFileUpload::XFileUpload(QObject *parent)
    : QObject(parent)
{
}

XFileUpload::~XFileUpload()
{
    abort();
}

void XFileUpload::upload(const QString &path, const QUrl &url, bool put, QObject *owner,
                         Callback done)
{
    auto *upload = new XFileUpload(owner ? owner : QCoreApplication::instance());
    auto finish = [upload, done](int code, const QString &message) {
        if (done)
            done(code, message);
        // finish runs inside a signal of this object, so the deletion has to wait for the event
        // loop.
        upload->deleteLater();
    };
    connect(upload, &XFileUpload::uploadCompleted, upload, [finish] { finish(CodeOk, {}); });
    connect(upload, &XFileUpload::uploadFailed, upload, finish);
    upload->startUpload(path, url, put);
}

bool XFileUpload::startUpload(const QString &path, const QUrl &url, bool put)
{
    if (!isMainThread() || isRunning()) {
        failLater(CodeInvalidRequest, QStringLiteral("upload already running or off the main thread"));
        return false;
    }
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        failLater(CodeInvalidRequest, QStringLiteral("upload URL is not http(s)"));
        return false;
    }

    m_file = new QFile(path, this);
    // isFile() turns away folders as well as missing paths. The QFile already exists at this
    // point, so a refusal must go through release() to drop it.
    if (path.isEmpty() || !QFileInfo(path).isFile() || !m_file->open(QIODevice::ReadOnly)) {
        release();
        failLater(CodeFileError, QStringLiteral("can not read the file %1").arg(QFileInfo(path).fileName()));
        return false;
    }

    QNetworkRequest request(url);
    request.setTransferTimeout(m_timeoutMs);
    const QString mimeType = QMimeDatabase().mimeTypeForFile(path).name();
    if (put) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, mimeType);
        request.setHeader(QNetworkRequest::ContentLengthHeader, m_file->size());
        // put() returns at once and takes no ownership of the device: m_file has to stay open
        // until the reply has finished.
        m_reply = uploadManager()->put(request, m_file);
    } else {
        m_multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType, this);
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentTypeHeader, mimeType);
        // The escaping keeps a double quote in the file name from ending the quoted value: a"b.txt
        // is sent as a&quot;b.txt.
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"file\"; filename=\"%1\"")
                           .arg(QFileInfo(path).fileName().toHtmlEscaped()));
        part.setBodyDevice(m_file);
        m_multiPart->append(part);
        m_reply = uploadManager()->post(request, m_multiPart);
    }
    connect(m_reply, &QNetworkReply::uploadProgress, this, &XFileUpload::uploadProgress);
    connect(m_reply, &QNetworkReply::finished, this, &XFileUpload::onFinished);
    return true;
}

void XFileUpload::abort()
{
    if (m_reply) {
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        // abort() emits finished() synchronously, so the reply is disconnected first to keep
        // onFinished() out. The file is closed only afterwards, when the reply no longer reads it.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    release();
}

bool XFileUpload::isRunning() const
{
    return m_reply != nullptr;
}

void XFileUpload::failLater(int code, const QString &message)
{
    // Queued, so the caller sees startUpload() return false before uploadFailed arrives; the call
    // is dropped if the object is destroyed in between.
    QMetaObject::invokeMethod(this, [this, code, message] { Q_EMIT uploadFailed(code, message); },
                              Qt::QueuedConnection);
}

void XFileUpload::onFinished()
{
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    if (!reply)
        return;
    reply->deleteLater();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    // Done before any signal, so that slots find the file closed. The reply can still be read
    // below, as its deletion waits for the event loop.
    release();

    // The status goes first because Qt also sets a network error for HTTP refusals: a 404 is to be
    // reported as 404, not as a negative error.
    if (status.isValid()) {
        const int http = status.toInt();
        if (http >= 200 && http < 300) {
            Q_EMIT uploadCompleted();
            return;
        }
        // The reason phrase only: the error string would carry the (secret) URL.
        Q_EMIT uploadFailed(http, QStringLiteral("upload refused with HTTP %1 %2")
                                      .arg(http)
                                      .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()));
        return;
    }
    // A refused connection (error 1) gives -1. No status and no error gives -99, since 0 would
    // mean CodeOk.
    const int code = error == QNetworkReply::NoError ? int(-QNetworkReply::UnknownNetworkError)
                                                     : -int(error);
    Q_EMIT uploadFailed(code, QStringLiteral("upload failed without an answer (network error %1)")
                                  .arg(int(error)));
}

void XFileUpload::release()
{
    // The multipart object owns nothing of ours (the file is our child); both go together.
    if (m_multiPart) {
        m_multiPart->deleteLater();
        m_multiPart = nullptr;
    }
    if (m_file) {
        m_file->close();
        m_file->deleteLater();
        m_file = nullptr;
    }
}
