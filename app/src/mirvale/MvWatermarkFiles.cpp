/*
 * Copies a chosen picture into a folder under a time-based name and then removes the one it
 * replaces. replace checks the source, makes the folder, settles the target path, copies, and only
 * then retires the old file. Each failure before that last step logs a warning and returns an
 * empty text. A failed deletion is only logged, since the new copy is already usable.
 */
#include "MvWatermarkFiles.h"

#include "MvSafePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Copy in pieces: a picture may be large, and nothing needs it whole in memory.
constexpr qint64 CopyChunk = 256 * 1024;

// Compares canonical paths, so links and ".." do not hide that two names mean one file. The
// canonical path of a missing file is empty, so without the first test two missing files would
// count as the same.
bool sameFile(const QString &a, const QString &b)
{
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

} // namespace

QString MvWatermarkFiles::fileName(const QDateTime &time, const QString &suffix)
{
    const QString stem = QStringLiteral("watermark_") + time.toString(QStringLiteral("yyyyMMdd_hhmmss"));
    return suffix.isEmpty() ? stem : stem + QLatin1Char('.') + suffix;
}

QString MvWatermarkFiles::replace(const QString &folder, const QString &source, const QString &previous,
                                  const QDateTime &time)
{
    const QFileInfo sourceInfo(source);
    if (source.isEmpty() || !sourceInfo.isFile()) {
        qWarning().noquote() << "[FAIL] watermark picture is no file:" << source;
        return {};
    }
    if (!QDir().mkpath(folder)) {
        qWarning().noquote() << "[FAIL] can not make the watermark folder" << folder;
        return {};
    }
    QString error;
    // The suffix is what follows the last dot: "logo.v2.png" gives "png".
    const QString target = MvSafePath::resolve(folder, fileName(time, sourceInfo.suffix()), &error);
    if (target.isEmpty()) {
        qWarning().noquote() << "[FAIL] watermark name refused:" << error;
        return {};
    }
    // Choosing the copy that is already there leaves it as it is.
    if (!sameFile(source, target) && !copyInto(source, target))
        return {};
    // Must come after the copy, because source may be the previous picture itself.
    retire(folder, previous, target);
    return target;
}

// Writes the copy beside the target and moves it over the target only once it is complete, so
// a failed copy leaves whatever had the target's name before.
bool MvWatermarkFiles::copyInto(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "[FAIL] can not read the watermark picture" << source << in.errorString();
        return false;
    }
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        qWarning().noquote() << "[FAIL] can not write" << target << out.errorString();
        return false;
    }
    // A 600 KiB picture passes in three pieces: 256, 256 and 88 KiB.
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(CopyChunk);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
            qWarning().noquote() << "[FAIL] can not read the watermark picture" << source << in.errorString();
            out.cancelWriting();
            return false;
        }
        if (out.write(chunk) != chunk.size()) {
            qWarning().noquote() << "[FAIL] can not write" << target << out.errorString();
            out.cancelWriting();
            return false;
        }
    }
    // Nothing appears under the target's name before this call, and errors held back until the
    // final flush show up here.
    if (!out.commit()) {
        qWarning().noquote() << "[FAIL] can not write" << target << out.errorString();
        return false;
    }
    return true;
}

void MvWatermarkFiles::retire(const QString &folder, const QString &previous, const QString &kept)
{
    // The last test protects the new copy when the previous path leads to the same file.
    if (previous.isEmpty() || !QFileInfo(previous).isFile() || sameFile(previous, kept))
        return;
    const QString absolute = QFileInfo(previous).absoluteFilePath();
    if (!MvSafePath::isInside(folder, absolute)) {
        qInfo().noquote() << "[SKIP] previous watermark outside the watermark folder is kept:" << previous;
        return;
    }
    if (!QFile::remove(absolute))
        qWarning().noquote() << "[FAIL] can not delete the previous watermark" << absolute;
}
