#pragma once

#include <QCryptographicHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>  // for std::function

class QNetworkAccessManager;
class QNetworkReply;
class QSaveFile;

// The application's updater: asks the application for a newer version (onCheckUpdate), offers
// it to QML through `status`, downloads the installer with progress and cancel, and "installs"
// it. The installer is never run by the program: installUpdate() checks its MD5 digest again and
// opens the folder that holds it (onInstallUpdate), so that the user installs it knowingly.
//
// Links are accepted only over https (plain http only to a loopback address, for local tests).
// The download is written under a temporary name and appears under its own name only when it
// is complete and its MD5 digest matches the one offered.
//
// Statuses: a check moves StatusChecking to StatusUpToDate (states 1 and 6: nothing new),
// StatusNewVersionAvailable (a version offered; StatusNewVersionDownloaded when that installer
// is already in the download folder), StatusNetworkError (state 4: the service was not
// reached) or StatusOtherError (state 0 and anything else). A download moves StatusDownloading
// to StatusNewVersionDownloaded, or back to StatusNewVersionAvailable when it fails or is
// cancelled. Main thread only.
class KelboAppUpdate : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString versionName READ versionName NOTIFY statusChanged)
    Q_PROPERTY(QUrl downloadUrl READ downloadUrl NOTIFY statusChanged)
    Q_PROPERTY(QString fileMd5 READ fileMd5 NOTIFY statusChanged)
    Q_PROPERTY(QUrl downloadedFile READ downloadedFile NOTIFY statusChanged)
    Q_PROPERTY(QString downloadFolder READ downloadFolder WRITE setDownloadFolder NOTIFY downloadFolderChanged)

public:
    enum Status {
        StatusNone,
        StatusChecking,
        StatusUpToDate,
        StatusNewVersionAvailable,
        StatusDownloading,
        StatusNewVersionDownloaded,
        StatusNetworkError,
        StatusOtherError,
    };
    Q_ENUM(Status)

    // The outcomes a check reports besides an offered version.
    enum State {
        StateFailed = 0,
        StateUpToDate = 1,
        StateNetworkError = 4,
        StateNothingOffered = 6,
    };
    Q_ENUM(State)

    // Reasons a download fails, besides a negative QNetworkReply::NetworkError or an HTTP status.
    enum DownloadError {
        DownloadCancelled = -2001,
        DownloadChecksumMismatch = -2002,
        DownloadWriteFailed = -2003,
    };
    Q_ENUM(DownloadError)

    // A download that receives nothing for this long fails.
    static constexpr int StallTimeoutMs = 60000;

    using AvailableCallback = std::function<void(const QString &versionName,
                                                 const QUrl &downloadUrl, const QString &fileMd5)>;
    using StateCallback = std::function<void(int state)>;

    explicit KelboAppUpdate(QObject *parent = nullptr);
    ~KelboAppUpdate() override;

    Status status() const { return m_status; }
    QString versionName() const { return m_versionName; }
    QUrl downloadUrl() const { return m_downloadUrl; }
    QString fileMd5() const { return m_fileMd5; }
    QUrl downloadedFile() const { return m_downloadedFile; }

    // <home>/update unless set.
    QString downloadFolder() const;
    void setDownloadFolder(const QString &folder);

    // Starts a check; false while a check or a download runs.
    Q_INVOKABLE bool checkUpdate();
    // Downloads the offered installer; false without an offer, while a download runs, or for a
    // link that is not https.
    Q_INVOKABLE bool startDownload();
    // Stops a running download (downloadFailed with DownloadCancelled); nothing otherwise.
    Q_INVOKABLE void cancelDownload();
    bool isDownloading() const;
    // Checks the downloaded installer's MD5 digest again and hands it to onInstallUpdate; false
    // when nothing is downloaded or the file no longer matches (it is then removed).
    Q_INVOKABLE bool installUpdate();

    // Whether a link may be used: https, or http to a loopback address.
    static bool isAcceptedLink(const QUrl &url);
    // A file name for the link that cannot leave the download folder.
    static QString safeFileName(const QUrl &url, const QString &versionName);
    // The MD5 digest of the file as lower-case hex; empty when unreadable.
    static QString fileMd5Of(const QString &path);

Q_SIGNALS:
    void statusChanged();
    void downloadFolderChanged();
    void downloadProgress(qint64 bytesReceived, qint64 bytesTotal);
    void downloadFinished(const QUrl &file);
    void downloadFailed(int error, const QString &reason);

protected:
    // Asks the service; exactly one of the callbacks must run, once, when the answer is known.
    // The base knows no service: it reports StateFailed.
    virtual void onCheckUpdate(AvailableCallback onAvailable, StateCallback onState);
    // Hands the checked installer to the user: opens its folder with xdg-open (argument list,
    // never a shell). The installer itself is never started.
    virtual bool onInstallUpdate(const QString &installerPath);

private:
    void setStatus(Status status);
    void onAvailable(quint64 check, const QString &versionName, const QUrl &downloadUrl,
                     const QString &fileMd5);
    void onState(quint64 check, int state);
    void onDownloadReadyRead();
    void onDownloadFinished();
    void failDownload(int error, const QString &reason);
    void endDownload();
    QString installerPath() const;

    Status m_status = StatusNone;
    QString m_versionName;
    QUrl m_downloadUrl;
    QString m_fileMd5;
    QUrl m_downloadedFile;
    QString m_downloadFolder;
    // Each check is numbered so that a late answer of an abandoned one is ignored.
    quint64 m_check = 0;
    bool m_checking = false;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QSaveFile *m_file = nullptr;
    // The digest of what has arrived, so that a bad download never replaces a file.
    QCryptographicHash m_hash{QCryptographicHash::Md5};
};
