#include "MvOfficeBackend.h"

#include "MvConvertError.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {
// Enough of the suite's messages to tell why nothing came out; the rest is dropped.
constexpr qsizetype kMaxErrorOutput = 64 * 1024;
}  // namespace

MvOfficeBackend::MvOfficeBackend(QObject *parent)
    : QObject(parent)
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    connect(&m_process, &QProcess::finished, this, &MvOfficeBackend::onFinished);
    connect(&m_process, &QProcess::errorOccurred, this, &MvOfficeBackend::onProcessError);
    connect(&m_process, &QProcess::readyRead, this, [this] {
        const QByteArray text = m_process.readAll();
        if (m_errorOutput.size() < kMaxErrorOutput)
            m_errorOutput += text.left(kMaxErrorOutput - m_errorOutput.size());
    });
    connect(&m_process, &MvToolProcess::timedOut, this, [this] {
        qWarning() << "[FAIL] office conversion took too long:" << m_sourcePath;
        finish(MvConvertError::ErrorUnknown);
    });
}

QString MvOfficeBackend::programName()
{
    return QStringLiteral("soffice");
}

bool MvOfficeBackend::isAvailable()
{
    return !MvToolProcess::findTool(programName()).isEmpty();
}

QStringList MvOfficeBackend::arguments(const QString &sourcePath, const QString &jobFolder, const QString &format)
{
    const QString profile = QUrl::fromLocalFile(QDir(jobFolder).filePath(QStringLiteral("profile"))).toString();
    return {QStringLiteral("--headless"),
            QStringLiteral("--invisible"),
            QStringLiteral("--norestore"),
            QStringLiteral("--nolockcheck"),
            QStringLiteral("--nodefault"),
            QStringLiteral("--nologo"),
            QStringLiteral("-env:UserInstallation=") + profile,
            QStringLiteral("--convert-to"),
            format,
            QStringLiteral("--outdir"),
            outputFolder(jobFolder),
            QFileInfo(sourcePath).absoluteFilePath()};
}

QByteArray MvOfficeBackend::profileSettings()
{
    // Macro security "very high" with macros switched off altogether; links to other files and
    // pictures from outside blocked (no document location is trusted); Writer's and Calc's links
    // never updated on loading (their "never" values differ: 0 and 1).
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="MacroSecurityLevel" oor:op="fuse"><value>3</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="DisableMacrosExecution" oor:op="fuse"><value>true</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="BlockUntrustedRefererLinks" oor:op="fuse"><value>true</value></prop></item>
<item oor:path="/org.openoffice.Office.Writer/Content/Update"><prop oor:name="Link" oor:op="fuse"><value>0</value></prop></item>
<item oor:path="/org.openoffice.Office.Calc/Content/Update"><prop oor:name="Link" oor:op="fuse"><value>1</value></prop></item>
</oor:items>
)";
}

bool MvOfficeBackend::writeProfile(const QString &jobFolder)
{
    const QString user = QDir(jobFolder).filePath(QStringLiteral("profile/user"));
    QFile settings(QDir(user).filePath(QStringLiteral("registrymodifications.xcu")));
    const QByteArray text = profileSettings();
    return QDir().mkpath(user) && settings.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && settings.write(text) == text.size() && settings.flush();
}

QString MvOfficeBackend::outputFolder(const QString &jobFolder)
{
    return QDir(jobFolder).filePath(QStringLiteral("out"));
}

bool MvOfficeBackend::start(const QString &sourcePath, const QString &jobFolder, const QString &format)
{
    m_process.stopGroup();
    m_sourcePath = sourcePath;
    m_jobFolder = jobFolder;
    // "pdf:filter_name" names the filter too; the file takes the part before the colon.
    m_format = format.section(QLatin1Char(':'), 0, 0);
    m_errorOutput.clear();
    if (!QDir().mkpath(outputFolder(jobFolder)) || !writeProfile(jobFolder)) {
        qWarning() << "[FAIL] can't make the conversion folder:" << outputFolder(jobFolder);
        return false;
    }
    // The suite's own temporary files go inside the job folder too: a stopped suite cannot
    // clean up after itself, and the job folder goes with everything in it.
    const QString temporary = QDir(jobFolder).filePath(QStringLiteral("tmp"));
    QDir().mkpath(temporary);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temporary);
    m_process.setProcessEnvironment(environment);
    const QStringList args = arguments(sourcePath, jobFolder, format);
    qInfo() << "[PDF]" << programName() << "args:" << args;
    return m_process.startTool(programName(), args);
}

void MvOfficeBackend::stop()
{
    m_process.stopGroup();
}

bool MvOfficeBackend::waitForFinished(int milliseconds)
{
    return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(milliseconds);
}

bool MvOfficeBackend::isRunning() const
{
    return m_process.state() != QProcess::NotRunning;
}

void MvOfficeBackend::setTimeLimit(int milliseconds)
{
    m_process.setTimeLimit(milliseconds);
}

qint64 MvOfficeBackend::groupId() const
{
    return m_process.groupId();
}

void MvOfficeBackend::onFinished(int exitCode, QProcess::ExitStatus status)
{
    if (status != QProcess::NormalExit) {
        qWarning() << "[FAIL] office suite crashed converting:" << m_sourcePath;
        finish(MvConvertError::ErrorUnknown);
        return;
    }
    // The suite names its output after the source up to the last dot; whatever it wrote, the
    // job folder is private, so the one output in it is this run's.
    const QFileInfoList pdfs = QDir(outputFolder(m_jobFolder))
                                   .entryInfoList({QStringLiteral("*.") + m_format}, QDir::Files, QDir::Name);
    for (const QFileInfo &pdf : pdfs) {
        if (pdf.size() > 0) {
            finish(MvConvertError::ErrorOK, pdf.absoluteFilePath());
            return;
        }
    }
    const QString output = QString::fromLocal8Bit(m_errorOutput).trimmed();
    qWarning() << "[FAIL] the office suite wrote no" << m_format << "from:" << m_sourcePath << "exit code:" << exitCode
               << "output:" << output;
    // "Error: source file could not be loaded" is how the suite says it cannot read the file.
    const bool unreadable = output.contains(QLatin1String("could not be loaded"), Qt::CaseInsensitive);
    finish(unreadable ? MvConvertError::ErrorOpenSource : MvConvertError::ErrorOpenOutput);
}

void MvOfficeBackend::onProcessError(QProcess::ProcessError error)
{
    if (error != QProcess::FailedToStart) {
        qWarning() << "[FAIL] office suite error:" << error << "reason:" << m_process.errorString();
        return;  // a crash also ends in finished()
    }
    qWarning() << "[FAIL] can't start the office suite:" << m_process.errorString();
    finish(MvConvertError::ErrorNotSupported);
}

void MvOfficeBackend::finish(int error, const QString &pdfPath)
{
    emit finished(error, pdfPath);
}
