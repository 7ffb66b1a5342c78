/*
 * Renders the pages of a PDF to PNG files with pdftoppm and reports progress while it runs. The
 * error channel carries both progress lines and messages; readProgress() splits it into lines and
 * tells them apart. Each way a run can end, whether by exit code, crash, failed start or time-out,
 * is turned into an MvConvertError code and passes through finish(). m_pending holds the
 * unfinished line between reads, so start() empties it for a new run.
 */
#include "MvPdfRasterBackend.h"

#include "MvConvertError.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

namespace {
// A progress line is two numbers and a file name; a longer unfinished line is noise.
constexpr qsizetype kMaxPendingLine = 8 * 1024;
}  // namespace

MvPdfRasterBackend::MvPdfRasterBackend(QObject *parent)
    : QObject(parent)
{
    // The pages go to files and progress comes on the error channel, so nothing on standard output
    // is needed.
    m_process.setStandardOutputFile(QProcess::nullDevice());
    connect(&m_process, &QProcess::finished, this, &MvPdfRasterBackend::onFinished);
    connect(&m_process, &QProcess::errorOccurred, this, &MvPdfRasterBackend::onProcessError);
    connect(&m_process, &QProcess::readyReadStandardError, this, &MvPdfRasterBackend::readProgress);
    connect(&m_process, &MvToolProcess::timedOut, this, [this] {
        qWarning() << "[FAIL] rendering the pdf took too long";
        finish(MvConvertError::ErrorUnknown);
    });
}

QString MvPdfRasterBackend::programName()
{
    return QStringLiteral("pdftoppm");
}

bool MvPdfRasterBackend::isAvailable()
{
    return !MvToolProcess::findTool(programName()).isEmpty();
}

QString MvPdfRasterBackend::dpiText(double dpi)
{
    // Six significant digits, without trailing zeros: 150.0 becomes "150" and 72.123456 becomes
    // "72.1235".
    return QString::number(dpi, 'g', 6);
}

QStringList MvPdfRasterBackend::arguments(double dpi, int firstPage, int lastPage, const QString &sourcePath,
                                          const QString &outputFolder)
{
    QStringList args{QStringLiteral("-png"), QStringLiteral("-r"), dpiText(dpi)};
    // Zero or a negative number leaves the option out, so pdftoppm falls back to the document's
    // own first or last page.
    if (firstPage > 0)
        args << QStringLiteral("-f") << QString::number(firstPage);
    if (lastPage > 0)
        args << QStringLiteral("-l") << QString::number(lastPage);
    // "page" is a prefix, not a whole file name: pdftoppm appends the page number and the suffix.
    args << QStringLiteral("-progress") << QFileInfo(sourcePath).absoluteFilePath()
         << QDir(outputFolder).filePath(QStringLiteral("page"));
    return args;
}

// Also used by MvPdfPageSizes for pdfinfo, so a change here alters both tools. Codes not listed,
// such as 99, become ErrorUnknown.
int MvPdfRasterBackend::errorOfExitCode(int exitCode)
{
    switch (exitCode) {
    case 0:
        return MvConvertError::ErrorOK;
    case 1:
        return MvConvertError::ErrorOpenSource;
    case 2:
        return MvConvertError::ErrorOpenOutput;
    case 3:
        return MvConvertError::ErrorPermission;
    default:
        return MvConvertError::ErrorUnknown;
    }
}

bool MvPdfRasterBackend::start(double dpi, int firstPage, int lastPage, const QString &sourcePath,
                               const QString &outputFolder)
{
    m_process.stopGroup();
    m_pending.clear();
    const QStringList args = arguments(dpi, firstPage, lastPage, sourcePath, outputFolder);
    qInfo() << "[PDF]" << programName() << "args:" << args;
    return m_process.startTool(programName(), args);
}

void MvPdfRasterBackend::stop()
{
    m_process.stopGroup();
}

bool MvPdfRasterBackend::isRunning() const
{
    return m_process.state() != QProcess::NotRunning;
}

void MvPdfRasterBackend::setTimeLimit(int milliseconds)
{
    m_process.setTimeLimit(milliseconds);
}

void MvPdfRasterBackend::onFinished(int exitCode, QProcess::ExitStatus status)
{
    // Takes the last output first, so progress for the final pages is emitted before finished().
    readProgress();
    if (status != QProcess::NormalExit) {
        qWarning() << "[FAIL] tool unknown error: the rasteriser crashed";
        finish(MvConvertError::ErrorUnknown);
        return;
    }
    finish(errorOfExitCode(exitCode));
}

void MvPdfRasterBackend::onProcessError(QProcess::ProcessError error)
{
    qWarning() << "[FAIL] tool error:" << error << "reason:" << m_process.errorString();
    // Only a failed start ends the run here; a crash also ends in finished().
    if (error == QProcess::FailedToStart)
        finish(MvConvertError::ErrorNotSupported);
}

void MvPdfRasterBackend::readProgress()
{
    m_pending += m_process.readAllStandardError();
    qsizetype end;
    // One read may bring several lines or end inside one; the part after the last newline stays in
    // m_pending for the next read.
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QByteArray line = m_pending.left(end).trimmed();
        m_pending.remove(0, end + 1);
        // "<page> <last page> <file>" after every page written; anything else is a message.
        const QList<QByteArray> fields = line.split(' ');
        bool pageOk = false;
        bool lastOk = false;
        // Only the first two fields count, so spaces in the file name do no harm: "3 12
        // /out/page-03.png" emits progress(3, 12).
        const int page = fields.size() >= 2 ? fields.at(0).toInt(&pageOk) : 0;
        const int last = fields.size() >= 2 ? fields.at(1).toInt(&lastOk) : 0;
        if (pageOk && lastOk && page > 0 && last >= page)
            emit progress(page, last);
        else if (!line.isEmpty())
            qInfo() << "[PDF]" << line;
    }
    // Only an unfinished line can be left here; dropping an overlong one keeps the buffer from
    // growing without end.
    if (m_pending.size() > kMaxPendingLine)
        m_pending.clear();
}

void MvPdfRasterBackend::finish(int error)
{
    emit finished(error);
}
