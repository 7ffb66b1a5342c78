/*
 * Takes an update from offer to opened installer folder as a small state machine, in which
 * m_checking and m_reply mark the running step and shut out the other. A check ends in
 * onAvailable, which stores the offer that the later steps use, or in onState. A download streams
 * its chunks into both m_hash and a QSaveFile, and onDownloadFinished compares the digest before
 * it commits. Once a request runs, failure and cancelling both end in failDownload, which keeps
 * the offer so that startDownload can be tried again.
 */
#include "KelboAppUpdate.h"

#include "XEnvironment.h"
#include "XNetworkCall.h"
#include "XS.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

bool isMd5Text(const QString &text)
{
    static const QRegularExpression md5(QStringLiteral("^[0-9a-fA-F]{32}$"));
    return md5.match(text).hasMatch();
}

}  // namespace

KelboAppUpdate::KelboAppUpdate(QObject *parent)
    : QObject(parent)
{
}

KelboAppUpdate::~KelboAppUpdate()
{
    if (m_reply) {
        // abort() emits finished, so the reply is disconnected first; otherwise onDownloadFinished
        // would run on an object being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
    }
    if (m_file)
        m_file->cancelWriting();
}

QString KelboAppUpdate::downloadFolder() const
{
    if (!m_downloadFolder.isEmpty())
        return m_downloadFolder;
    return XEnvironment::homeDirPath() + QStringLiteral("/update");
}

void KelboAppUpdate::setDownloadFolder(const QString &folder)
{
    if (m_downloadFolder == folder)
        return;
    m_downloadFolder = folder;
    Q_EMIT downloadFolderChanged();
}

bool KelboAppUpdate::checkUpdate()
{
    if (m_checking || isDownloading()) {
        qInfo().noquote() << "[SKIP] update check while another check or a download runs";
        return false;
    }
    m_checking = true;
    // The check is numbered and marked as running before the request, because onCheckUpdate may
    // answer before it returns, as the base version does. checkUpdate then still returns true,
    // with the outcome already in the status.
    const quint64 check = ++m_check;
    setStatus(StatusChecking);
    QPointer<KelboAppUpdate> self(this);
    onCheckUpdate(
        [self, check](const QString &versionName, const QUrl &downloadUrl, const QString &md5) {
            if (self)
                self->onAvailable(check, versionName, downloadUrl, md5);
        },
        [self, check](int state) {
            if (self)
                self->onState(check, state);
        });
    return true;
}

void KelboAppUpdate::onCheckUpdate(AvailableCallback, StateCallback onState)
{
    qInfo().noquote() << "[SKIP] no update service";
    onState(StateFailed);
}

void KelboAppUpdate::onAvailable(quint64 check, const QString &versionName,
                                 const QUrl &downloadUrl, const QString &fileMd5)
{
    // The first answer clears m_checking, so a second one to the same check is dropped, as is one
    // with an old number: with m_check at 3, an answer to check 2 ends here.
    if (check != m_check || !m_checking)
        return;
    m_checking = false;
    // An offer that cannot be fetched safely or checked afterwards is no offer.
    if (versionName.trimmed().isEmpty() || !downloadUrl.isValid()
        || !isAcceptedLink(downloadUrl) || !isMd5Text(fileMd5)) {
        qWarning().noquote() << "[FAIL] unusable update offer, version:" << versionName
                             << "link:" << XNetworkCall::redactedUrl(downloadUrl);
        setStatus(StatusOtherError);
        return;
    }
    m_versionName = versionName.trimmed();
    m_downloadUrl = downloadUrl;
    m_fileMd5 = fileMd5.toLower();
    m_downloadedFile.clear();
    // installerPath() is built from the link and version, so both are stored first. A file of that
    // name with another digest does not count as downloaded; a later successful download replaces
    // it.
    const QString path = installerPath();
    if (QFileInfo(path).isFile() && fileMd5Of(path) == m_fileMd5) {
        m_downloadedFile = QUrl::fromLocalFile(path);
        setStatus(StatusNewVersionDownloaded);
        return;
    }
    setStatus(StatusNewVersionAvailable);
}

void KelboAppUpdate::onState(quint64 check, int state)
{
    if (check != m_check || !m_checking)
        return;
    m_checking = false;
    switch (state) {
    case StateUpToDate:
    case StateNothingOffered:
        setStatus(StatusUpToDate);
        break;
    case StateNetworkError:
        setStatus(StatusNetworkError);
        break;
    default:
        setStatus(StatusOtherError);
        break;
    }
}

bool KelboAppUpdate::startDownload()
{
    if (isDownloading() || m_checking) {
        qInfo().noquote() << "[SKIP] update download while a check or a download runs";
        return false;
    }
    if (m_downloadUrl.isEmpty() || !isAcceptedLink(m_downloadUrl)) {
        qWarning().noquote() << "[FAIL] no update to download";
        return false;
    }
    const QString path = installerPath();
    if (!XS::makePath(QFileInfo(path).absolutePath())) {
        qWarning().noquote() << "[FAIL] can not create update folder:" << downloadFolder();
        return false;
    }
    m_file = new QSaveFile(path, this);
    // Opened before the request starts, so an unwritable folder returns false with the status
    // unchanged and no downloadFailed signal.
    if (!m_file->open(QIODevice::WriteOnly)) {
        qWarning().noquote() << "[FAIL] can not write update file:" << path
                             << m_file->errorString();
        delete m_file;
        m_file = nullptr;
        return false;
    }
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(m_downloadUrl);
    // Redirects may not leave https (nor loopback http for local services).
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    // A stalled transfer ends as a failed download instead of waiting for ever.
    request.setTransferTimeout(StallTimeoutMs);
    m_hash.reset();
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &KelboAppUpdate::onDownloadReadyRead);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &KelboAppUpdate::downloadProgress);
    connect(m_reply, &QNetworkReply::finished, this, &KelboAppUpdate::onDownloadFinished);
    // Cleared before setStatus, because statusChanged is also what tells QML to read
    // downloadedFile again.
    m_downloadedFile.clear();
    setStatus(StatusDownloading);
    return true;
}

void KelboAppUpdate::cancelDownload()
{
    if (!isDownloading())
        return;
    failDownload(DownloadCancelled, QStringLiteral("cancelled"));
}

bool KelboAppUpdate::isDownloading() const
{
    return m_reply != nullptr;
}

void KelboAppUpdate::onDownloadReadyRead()
{
    if (!m_reply || !m_file)
        return;
    // The hash and the file get the same bytes in the same order. A short write ends the download
    // and deletes m_file, so a caller must test m_file again afterwards.
    const QByteArray chunk = m_reply->readAll();
    m_hash.addData(chunk);
    if (m_file->write(chunk) != chunk.size())
        failDownload(DownloadWriteFailed, m_file->errorString());
}

void KelboAppUpdate::onDownloadFinished()
{
    if (!m_reply || !m_file)
        return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (m_reply->error() != QNetworkReply::NoError) {
        // An HTTP error keeps its positive status, such as 404. Otherwise the Qt error is negated,
        // so ConnectionRefusedError (1) becomes -1 and the two ranges cannot meet.
        const int code = status >= 400 ? status : -int(m_reply->error());
        failDownload(code, m_reply->errorString());
        return;
    }
    // Takes in bytes still buffered in the reply, which must reach the hash before result() is
    // read.
    onDownloadReadyRead();
    if (!m_file)
        return;
    const QString digest = QString::fromLatin1(m_hash.result().toHex());
    if (digest != m_fileMd5) {
        failDownload(DownloadChecksumMismatch,
                     QStringLiteral("MD5 %1 instead of %2").arg(digest, m_fileMd5));
        return;
    }
    // The path comes from the open file, since the download folder may have been changed during
    // the transfer.
    const QString path = m_file->fileName();
    const bool written = m_file->commit();
    const QString writeError = m_file->errorString();
    delete m_file;
    m_file = nullptr;
    if (!written) {
        failDownload(DownloadWriteFailed, writeError);
        return;
    }
    endDownload();
    m_downloadedFile = QUrl::fromLocalFile(path);
    qInfo().noquote() << "[DONE] update downloaded:" << path;
    setStatus(StatusNewVersionDownloaded);
    Q_EMIT downloadFinished(m_downloadedFile);
}

void KelboAppUpdate::failDownload(int error, const QString &reason)
{
    if (error != DownloadCancelled)
        qWarning().noquote() << "[FAIL] update download failed:" << error << reason;
    // Runs before the signals below, so a slot on downloadFailed finds isDownloading() false and
    // can start a new download at once.
    endDownload();
    if (m_file) {
        m_file->cancelWriting();
        delete m_file;
        m_file = nullptr;
    }
    setStatus(StatusNewVersionAvailable);
    Q_EMIT downloadFailed(error, reason);
}

void KelboAppUpdate::endDownload()
{
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    // m_reply is emptied and the signals are cut before abort(), whose finished signal would
    // otherwise re-enter onDownloadFinished. The reply is deleted later because this can run
    // inside one of its own signals.
    m_reply = nullptr;
    reply->disconnect(this);
    if (reply->isRunning())
        reply->abort();
    reply->deleteLater();
}

bool KelboAppUpdate::installUpdate()
{
    const QString path = m_downloadedFile.toLocalFile();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        qWarning().noquote() << "[FAIL] no downloaded update to install";
        return false;
    }
    // An unreadable file gives an empty digest, which counts as a mismatch too.
    if (fileMd5Of(path) != m_fileMd5) {
        qWarning().noquote() << "[FAIL] downloaded update changed since its check, removed:"
                             << path;
        QFile::remove(path);
        m_downloadedFile.clear();
        setStatus(StatusNewVersionAvailable);
        return false;
    }
    return onInstallUpdate(path);
}

bool KelboAppUpdate::onInstallUpdate(const QString &installerPath)
{
    const QString folder = QFileInfo(installerPath).absolutePath();
    if (!QProcess::startDetached(QStringLiteral("xdg-open"), {folder})) {
        qWarning().noquote() << "[FAIL] can not open the update folder:" << folder;
        return false;
    }
    qInfo().noquote() << "[OPEN] update folder:" << folder;
    return true;
}

void KelboAppUpdate::setStatus(Status status)
{
    // A check passes through StatusChecking, so a second offer that ends in the same status still
    // emits statusChanged and QML reads the new version and link.
    if (m_status == status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

QString KelboAppUpdate::installerPath() const
{
    return QDir(downloadFolder()).filePath(safeFileName(m_downloadUrl, m_versionName));
}

bool KelboAppUpdate::isAcceptedLink(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    // QHostAddress parses numeric addresses without a name lookup, so plain http needs a literal
    // loopback address and the name localhost is refused.
    return scheme == QLatin1String("http") && QHostAddress(url.host()).isLoopback();
}

QString KelboAppUpdate::safeFileName(const QUrl &url, const QString &versionName)
{
    QString name = QFileInfo(url.path()).fileName();
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]"));
    name.replace(unsafe, QStringLiteral("_"));
    // A last segment "..setup v2.run" has become "..setup_v2.run" and now turns into
    // "setup_v2.run". A name of dots alone ends up empty and takes the version instead: 1.2/3
    // gives "update-1.2_3".
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    if (name.isEmpty()) {
        QString version = versionName;
        version.replace(unsafe, QStringLiteral("_"));
        name = QStringLiteral("update-%1").arg(version.isEmpty() ? QStringLiteral("new") : version);
    }
    // The name is plain ASCII by now, so 200 characters are 200 bytes, which leaves room for the
    // suffix of QSaveFile's temporary file under the usual 255-byte limit.
    return name.left(200);
}

QString KelboAppUpdate::fileMd5Of(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Md5);
    // Reads the open file to its end; a read error gives an empty text, which equals no accepted
    // digest.
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}
