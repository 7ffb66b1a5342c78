#pragma once

#include <QDateTime>
#include <QString>

// The watermark pictures the user chose, kept as copies in the watermark folder so that they
// outlive the files they were taken from.
//
// A new picture is copied under "watermark_yyyyMMdd_hhmmss.<suffix of the source>". Only once
// the copy is complete is the picture it replaces deleted, and only when that picture is a file
// inside the watermark folder: its path comes from a stored setting, which must never make the
// program delete a file of the user elsewhere. The copy itself is never deleted, even when it
// took the previous picture's name (two choices within one second).
class MvWatermarkFiles
{
public:
    MvWatermarkFiles() = delete;

    // "watermark_yyyyMMdd_hhmmss.<suffix>" for the local time; no dot without a suffix.
    static QString fileName(const QDateTime &time, const QString &suffix);

    // Copies the local file source into folder (made when missing) as fileName(time, its suffix)
    // and then deletes previous as described above. The absolute path of the copy, or an empty
    // text when nothing was copied; previous is untouched then, even when it had the copy's
    // name.
    static QString replace(const QString &folder, const QString &source, const QString &previous,
                           const QDateTime &time);

private:
    static bool copyInto(const QString &source, const QString &target);
    static void retire(const QString &folder, const QString &previous, const QString &kept);
};
