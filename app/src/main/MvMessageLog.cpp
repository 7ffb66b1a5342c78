/*
 * Sends Qt's log messages to stderr and, while a folder is open, to a size-capped set of files in
 * it. writeMessage formats each message and passes the bytes to writeToFolder, which rotates the
 * files when needed. The open folder is one shared state behind a mutex that is not recursive, so
 * nothing may log through Qt while holding it. packFolder works from the files on disk and does
 * not take that mutex.
 */
#include "MvMessageLog.h"

#include "MvArchive.h"
#include "XPlatform.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>
#include <QString>

#include <cstdio>
#include <memory>

namespace {

const char *levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return "debug";
    case QtInfoMsg: return "info";
    case QtWarningMsg: return "warning";
    case QtCriticalMsg: return "critical";
    case QtFatalMsg: return "fatal";
    }
    return "";
}

// The open log folder. Messages come from any thread, so every use holds the mutex.
struct LogFolder
{
    QMutex mutex;
    QString path;
    std::unique_ptr<QFile> file;
    qint64 maxFileBytes = MvMessageLog::DefaultMaxFileBytes;
    int maxFiles = MvMessageLog::DefaultMaxFiles;
};

LogFolder &logFolder()
{
    static LogFolder folder;
    return folder;
}

QString folderFile(const LogFolder &folder, int index)
{
    return QDir(folder.path).filePath(MvMessageLog::fileName(index));
}

bool openCurrent(LogFolder &folder)
{
    // Stored only once open, so a non-null folder.file means a file that can be written.
    auto file = std::make_unique<QFile>(folderFile(folder, 0));
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    folder.file = std::move(file);
    return true;
}

// Shifts "mirvale.<i>.log" to "<i+1>", dropping the oldest, and starts an empty current file.
void rotate(LogFolder &folder)
{
    // The file is closed before its name moves. Renaming runs from the oldest down because
    // QFile::rename does not overwrite: with maxFiles 5, file 4 is removed, then 3 becomes 4, 2
    // becomes 3, 1 becomes 2 and 0 becomes 1. With maxFiles 1 the current file is just removed.
    folder.file.reset();
    QFile::remove(folderFile(folder, folder.maxFiles - 1));
    for (int index = folder.maxFiles - 2; index >= 0; --index)
        QFile::rename(folderFile(folder, index), folderFile(folder, index + 1));
    openCurrent(folder);
}

void writeToFolder(const QByteArray &line)
{
    LogFolder &folder = logFolder();
    QMutexLocker lock(&folder.mutex);
    if (!folder.file)
        return;
    // With a cap of 1048576, a file of 1048500 bytes rotates before a 100-byte line. An empty file
    // never does, so an overlong line causes no pointless shift.
    if (folder.file->size() + line.size() > folder.maxFileBytes && folder.file->size() > 0)
        rotate(folder);
    // Checked again, since rotate() leaves no file when the new one cannot be opened.
    if (folder.file) {
        // A single line longer than a whole file is cut, so the cap holds.
        folder.file->write(line.left(folder.maxFileBytes));
        folder.file->flush();
    }
}

void writeMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QString file = context.file ? QFileInfo(QString::fromUtf8(context.file)).fileName() : QString();
    // Function and message are filled in by one last call, so a "%1" inside the message text stays
    // as it is.
    const QString line = QStringLiteral("%1 %2 %3:%4 %5: %6\n")
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss.zzz")),
                                  QLatin1String(levelName(type)), file)
                             .arg(context.line)
                             .arg(QLatin1String(context.function ? context.function : ""), message);
    const QByteArray bytes = line.toLocal8Bit();
    std::fputs(bytes.constData(), stderr);
    std::fflush(stderr);
    writeToFolder(bytes);
    if (type == QtFatalMsg)
        std::abort();
}

} // namespace

void MvMessageLog::install()
{
    qInstallMessageHandler(writeMessage);
}

QString MvMessageLog::fileName(int index)
{
    return index == 0 ? QStringLiteral("mirvale.log") : QStringLiteral("mirvale.%1.log").arg(index);
}

bool MvMessageLog::openFolder(const QString &path, qint64 maxFileBytes, int maxFiles)
{
    {
        LogFolder &folder = logFolder();
        QMutexLocker lock(&folder.mutex);
        folder.file.reset();
        folder.path = QDir::cleanPath(path);
        folder.maxFileBytes = qMax<qint64>(1024, maxFileBytes);
        folder.maxFiles = qMax(1, maxFiles);
        if (path.isEmpty() || !QDir().mkpath(folder.path) || !openCurrent(folder)) {
            folder.path.clear();
            // qWarning comes back through writeMessage to writeToFolder, which locks this same
            // mutex: still holding it here would deadlock.
            lock.unlock();
            qWarning() << "[FAIL] can not write the log folder:" << path;
            return false;
        }
        // A file left larger than the cap by an older run starts a new one.
        if (folder.file->size() >= folder.maxFileBytes)
            rotate(folder);
    }
    XPlatform::setLogFolder(QDir::cleanPath(path));
    XPlatform::setLogPacker(&MvMessageLog::packFolder);
    return true;
}

void MvMessageLog::closeFolder()
{
    LogFolder &folder = logFolder();
    QMutexLocker lock(&folder.mutex);
    folder.file.reset();
    folder.path.clear();
}

bool MvMessageLog::packFolder(const QString &folder, const QString &zipPath)
{
    // QSaveFile writes to a temporary file, so an early return leaves an existing zip untouched.
    QSaveFile file(zipPath);
    MvArchive archive;
    if (!archive.openForWriting(&file))
        return false;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo &entry : entries) {
        // The current file grows while we pack: its bytes up to now are taken as data, so the
        // entry matches what libzip reads at commit.
        QFile log(entry.absoluteFilePath());
        // A file that cannot be opened, such as one rotated away since the listing, is left out
        // and the rest are still packed.
        if (!log.open(QIODevice::ReadOnly))
            continue;
        if (!archive.addData(entry.fileName(), log.readAll()))
            return false;
    }
    return archive.commit();
}
