#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <cstring>

// The process's memory as Linux reports it in /proc/self/status: the resident size now and its
// high-water mark since the last reset. A benchmark takes the resident size, resets the mark,
// runs, and reads the mark: the difference is the peak the run added.
// Under AddressSanitizer run with ASAN_OPTIONS=quarantine_size_mb=0, or freed memory counts as if
// it were still held.
class BenchPeakMemory
{
public:
    static qint64 residentBytes() { return statusBytes(ownStatus(), "VmRSS:"); }
    static qint64 peakBytes() { return statusBytes(ownStatus(), "VmHWM:"); }
    // The high-water mark of another process (a program the benchmark started); 0 once it is gone.
    static qint64 peakBytesOf(qint64 pid)
    {
        return statusBytes(QStringLiteral("/proc/%1/status").arg(pid), "VmHWM:");
    }

    // Lowers the high-water mark to the resident size now.
    static void resetPeak()
    {
        QFile refs(QStringLiteral("/proc/self/clear_refs"));
        if (refs.open(QIODevice::WriteOnly))
            refs.write("5");
    }

    // Starts a measured stretch: the resident size now, with the mark reset.
    BenchPeakMemory()
        : m_before(residentBytes())
    {
        resetPeak();
    }

    // What the stretch added at its highest, in MiB.
    double addedMb() const { return double(peakBytes() - m_before) / (1024.0 * 1024.0); }

private:
    static QString ownStatus() { return QStringLiteral("/proc/self/status"); }

    static qint64 statusBytes(const QString &path, const char *key)
    {
        QFile status(path);
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        const QList<QByteArray> lines = status.readAll().split('\n');
        for (const QByteArray &line : lines) {
            if (line.startsWith(key))
                return line.mid(int(std::strlen(key))).trimmed().split(' ').first().toLongLong() * 1024;
        }
        return 0;
    }

    qint64 m_before;
};
