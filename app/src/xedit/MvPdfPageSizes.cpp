/*
 * Runs pdfinfo over a whole document and turns its text into a list of page sizes. Output gathers
 * in m_output while the program runs; when it ends, onFinished() takes what is left, checks how
 * the run ended and only then parses. A failed start and a time-out report from their own
 * handlers, with an empty list.
 */
#include "MvPdfPageSizes.h"

#include "MvConvertError.h"
#include "MvPdfRasterBackend.h"

#include <QDebug>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

namespace {
// The sizes of ten thousand pages are well under a megabyte of text; more is not a listing.
constexpr qsizetype kMaxOutput = 4 * 1024 * 1024;
constexpr int kLastPageAsked = 1000000;
}  // namespace

MvPdfPageSizes::MvPdfPageSizes(QObject *parent)
    : QObject(parent)
{
    // Only standard output is parsed, so messages on the error channel are discarded and cannot
    // mix with the listing.
    m_process.setStandardErrorFile(QProcess::nullDevice());
    connect(&m_process, &QProcess::readyReadStandardOutput, this, [this] {
        const QByteArray text = m_process.readAllStandardOutput();
        // Text past the limit is still read from the process but dropped, so m_output stays
        // bounded.
        if (m_output.size() < kMaxOutput)
            m_output += text.left(kMaxOutput - m_output.size());
    });
    connect(&m_process, &QProcess::finished, this, &MvPdfPageSizes::onFinished);
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        qWarning() << "[FAIL] tool error:" << error << "reason:" << m_process.errorString();
        // A crash also arrives through finished(), so reporting it here would give the caller two
        // results.
        if (error == QProcess::FailedToStart)
            emit finished(MvConvertError::ErrorNotSupported, {});
    });
    connect(&m_process, &MvToolProcess::timedOut, this, [this] {
        qWarning() << "[FAIL] reading the pdf's pages took too long";
        emit finished(MvConvertError::ErrorUnknown, {});
    });
}

QString MvPdfPageSizes::programName()
{
    return QStringLiteral("pdfinfo");
}

bool MvPdfPageSizes::isAvailable()
{
    return !MvToolProcess::findTool(programName()).isEmpty();
}

QList<QSizeF> MvPdfPageSizes::parse(const QByteArray &output)
{
    // Multiline mode lets ^ match at each line start, so the listing's other lines are skipped.
    // The number after "Page" is required.
    static const QRegularExpression line(
        QStringLiteral("^Page\\s+(\\d+) size:\\s+([0-9.eE+-]+) x ([0-9.eE+-]+) pts"),
        QRegularExpression::MultilineOption);
    QList<QSizeF> sizes;
    QRegularExpressionMatchIterator it = line.globalMatch(QString::fromLatin1(output));
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        bool pageOk = false;
        bool widthOk = false;
        bool heightOk = false;
        const int page = match.captured(1).toInt(&pageOk);
        const double width = match.captured(2).toDouble(&widthOk);
        const double height = match.captured(3).toDouble(&heightOk);
        // Pages must count up from 1 without a gap or repeat: after page 1 the list holds one
        // size, so a next match for page 3 fails against 2 and the whole result is dropped, not
        // just that page.
        if (!pageOk || page != sizes.size() + 1 || !widthOk || !heightOk || !std::isfinite(width)
            || !std::isfinite(height) || width <= 0 || height <= 0)
            return {};
        sizes.append(QSizeF(width, height));
    }
    return sizes;
}

bool MvPdfPageSizes::start(const QString &sourcePath)
{
    m_process.stopGroup();
    m_output.clear();
    // The page range makes pdfinfo print a numbered size line for each page; without it there is a
    // single unnumbered line, which parse() does not match.
    const QStringList args{QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                           QString::number(kLastPageAsked), QFileInfo(sourcePath).absoluteFilePath()};
    qInfo() << "[PDF]" << programName() << "args:" << args;
    return m_process.startTool(programName(), args);
}

void MvPdfPageSizes::stop()
{
    m_process.stopGroup();
}

void MvPdfPageSizes::onFinished(int exitCode, QProcess::ExitStatus status)
{
    m_output += m_process.readAllStandardOutput().left(qMax<qsizetype>(0, kMaxOutput - m_output.size()));
    if (status != QProcess::NormalExit) {
        qWarning() << "[FAIL] tool unknown error: pdfinfo crashed";
        emit finished(MvConvertError::ErrorUnknown, {});
        return;
    }
    const int error = MvPdfRasterBackend::errorOfExitCode(exitCode);
    if (error != MvConvertError::ErrorOK) {
        emit finished(error, {});
        return;
    }
    const QList<QSizeF> sizes = parse(m_output);
    // A document that lists no page has nothing to draw.
    emit finished(sizes.isEmpty() ? int(MvConvertError::ErrorUnknown) : int(MvConvertError::ErrorOK), sizes);
}
