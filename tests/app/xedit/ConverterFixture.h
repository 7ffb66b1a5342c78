#pragma once

#include <QDir>
#include <QFile>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// Shared by the converter tests: PDFs written with Qt's own writer, environment switches, a
// collector of log lines and a look at the running processes through /proc.
namespace ConverterFixture {

// A PDF of `pages` pages of `size`, each showing its number large, without margins.
inline bool writePdf(const QString &path, const QPageSize &size, int pages)
{
    QPdfWriter writer(path);
    writer.setPageSize(size);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(300);
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    for (int page = 1; page <= pages; ++page) {
        if (page > 1)
            writer.newPage();
        QFont font = painter.font();
        font.setPixelSize(200);
        painter.setFont(font);
        painter.drawText(QRect(0, 0, writer.width(), writer.height()), Qt::AlignCenter, QString::number(page));
    }
    return painter.end();
}

// The pixels of `image` darker than light grey: what is drawn on a white page.
inline int darkPixelCount(const QImage &image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    int dark = 0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            dark += line[x] < 160 ? 1 : 0;
    }
    return dark;
}

// A PDF whose pages have the sizes of `sizes`, in order, each showing its number.
inline bool writePdfPages(const QString &path, const QList<QPageSize> &sizes)
{
    QPdfWriter writer(path);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(300);
    writer.setPageSize(sizes.value(0, QPageSize(QPageSize::Letter)));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    for (qsizetype page = 0; page < sizes.size(); ++page) {
        if (page > 0) {
            writer.setPageSize(sizes.at(page));
            writer.newPage();
        }
        QFont font = painter.font();
        font.setPixelSize(200);
        painter.setFont(font);
        painter.drawText(QRect(0, 0, writer.width(), writer.height()), Qt::AlignCenter, QString::number(page + 1));
    }
    return painter.end();
}

// Runs a program of PATH to its end: true when it exited with 0.
inline bool runTool(const QString &program, const QStringList &arguments, int timeoutMs = 120000)
{
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return false;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(path, arguments);
    return process.waitForFinished(timeoutMs) && process.exitStatus() == QProcess::NormalExit
           && process.exitCode() == 0;
}

// A flat ODF presentation (".fodp") of the given draw:page elements, with `styles` as its
// automatic styles (graphic, paragraph and list styles the pages name).
inline QByteArray flatPresentation(const QByteArray &pages, const QByteArray &styles = {})
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
    xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
    xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"
    xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
    xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
    xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
    xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
    xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
    xmlns:xlink="http://www.w3.org/1999/xlink"
    office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.presentation">
)" + (styles.isEmpty() ? QByteArray() : "  <office:automatic-styles>\n" + styles + "  </office:automatic-styles>\n")
           + R"(  <office:body>
    <office:presentation>
)" + pages + R"(    </office:presentation>
  </office:body>
</office:document>
)";
}

inline bool writeLetterPdf(const QString &path, int pages = 1)
{
    return writePdf(path, QPageSize(QPageSize::Letter), pages);
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const QByteArray &value)
        : m_name(name)
    {
        if (qEnvironmentVariableIsSet(name))
            m_old = qgetenv(name);
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_old)
            qputenv(m_name, *m_old);
        else
            qunsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *m_name;
    std::optional<QByteArray> m_old;
};

// A folder holding links to the named programs of the real PATH only: a PATH that lacks the
// others. Returns false when a named program is not installed.
inline bool makeToolFolder(const QString &folder, const QStringList &programs)
{
    const QStringList path = qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString &program : programs) {
        bool linked = false;
        for (const QString &dir : path) {
            const QString candidate = QDir(dir).filePath(program);
            if (QFileInfo(candidate).isExecutable()) {
                linked = QFile::link(candidate, QDir(folder).filePath(program));
                break;
            }
        }
        if (!linked)
            return false;
    }
    return true;
}

struct ProcessInfo
{
    qint64 pid = 0;
    qint64 group = 0;
};

// The running processes whose command line contains `text`.
inline QList<ProcessInfo> processesMentioning(const QString &text)
{
    QList<ProcessInfo> found;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : pids) {
        bool numeric = false;
        const qint64 id = pid.toLongLong(&numeric);
        if (!numeric)
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        QByteArray line = cmdline.readAll();
        line.replace('\0', ' ');
        if (!QString::fromLocal8Bit(line).contains(text))
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid pgrp ...": the name may hold spaces, so count after the ')'.
        const QByteArray fields = stat.readAll();
        const QList<QByteArray> rest = fields.mid(fields.lastIndexOf(')') + 2).split(' ');
        if (rest.size() > 2)
            found.append({id, rest.at(2).toLongLong()});
    }
    return found;
}

// The processes of the groups in `groups`, zombies excluded.
inline QList<qint64> livingMembersOf(const QSet<qint64> &groups)
{
    QList<qint64> members;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : pids) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray fields = stat.readAll();
        const QList<QByteArray> rest = fields.mid(fields.lastIndexOf(')') + 2).split(' ');
        if (rest.size() > 2 && rest.at(0) != "Z" && groups.contains(rest.at(2).toLongLong()))
            members.append(pid.toLongLong());
    }
    return members;
}

// "pid state command line" of each process, for failure messages.
inline QString describeProcesses(const QList<qint64> &pids)
{
    QStringList lines;
    for (qint64 pid : pids) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        QByteArray state;
        if (stat.open(QIODevice::ReadOnly)) {
            const QByteArray fields = stat.readAll();
            state = fields.mid(fields.lastIndexOf(')') + 2, 1);
        }
        QByteArray line = cmdline.open(QIODevice::ReadOnly) ? cmdline.readAll() : QByteArray();
        line.replace('\0', ' ');
        lines.append(QStringLiteral("%1 %2 %3").arg(pid).arg(QString::fromLatin1(state), QString::fromLocal8Bit(line)));
    }
    return lines.join(QLatin1Char('\n'));
}

// Collects every log message while it lives.
class LogCollector
{
public:
    LogCollector()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&LogCollector::handle);
    }
    ~LogCollector()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    LogCollector(const LogCollector &) = delete;
    LogCollector &operator=(const LogCollector &) = delete;

    QStringList lines() const
    {
        QMutexLocker locker(&m_mutex);
        return m_lines;
    }
    bool contains(const QString &text) const
    {
        const QStringList all = lines();
        for (const QString &line : all) {
            if (line.contains(text))
                return true;
        }
        return false;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (LogCollector *self = s_current) {
            QMutexLocker locker(&self->m_mutex);
            self->m_lines.append(message);
        }
        if (s_current && s_current->m_previous)
            s_current->m_previous(type, context, message);
    }

    static inline LogCollector *s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_lines;
};

}  // namespace ConverterFixture
