#pragma once

#include "MvToolProcess.h"

#include <QObject>
#include <QString>

// Turns an Office document into a PDF with the office suite run headless:
//   soffice --headless ... -env:UserInstallation=<job>/profile --convert-to pdf --outdir <job>/out <source>
// Every run gets its own profile inside the job folder, so runs never share a lock or a profile
// with each other or with an office window the user has open. The profile is written before the
// suite starts: macros never run and links are never updated or fetched, so converting a
// document neither runs its code nor reaches the network. The suite may exit with 0 having
// converted nothing; only a PDF found in the output folder counts as success.
//
// Usage: start(source, jobFolder) with a fresh private folder, then wait for finished(error,
// pdfPath); stop() ends the suite with everything it forked and reports nothing.
class MvOfficeBackend : public QObject
{
    Q_OBJECT
public:
    explicit MvOfficeBackend(QObject *parent = nullptr);

    static QString programName();
    static bool isAvailable();
    // The suite's command line for one conversion (without the program) into `format`, a
    // suffix the suite writes ("pdf", "pptx", ...).
    static QStringList arguments(const QString &sourcePath, const QString &jobFolder,
                                 const QString &format = QStringLiteral("pdf"));
    // The settings of a job's profile (the suite's registrymodifications.xcu).
    static QByteArray profileSettings();
    // The folder of a job where the output appears.
    static QString outputFolder(const QString &jobFolder);

    // Starts converting `sourcePath` (absolute) inside `jobFolder`. Returns false, with no
    // signal, when the suite is not installed.
    bool start(const QString &sourcePath, const QString &jobFolder, const QString &format = QStringLiteral("pdf"));
    void stop();
    bool isRunning() const;
    // For callers on a thread without an event loop: waits up to `milliseconds` for the run to
    // end, delivering finished() from inside; true once it ended.
    bool waitForFinished(int milliseconds);

    void setTimeLimit(int milliseconds);
    qint64 groupId() const;

signals:
    // error is an MvConvertError::Code; pdfPath (the output, whatever its format) is set only
    // with ErrorOK.
    void finished(int error, const QString &pdfPath);

private:
    static bool writeProfile(const QString &jobFolder);
    void onFinished(int exitCode, QProcess::ExitStatus status);
    void onProcessError(QProcess::ProcessError error);
    void finish(int error, const QString &pdfPath = {});

    MvToolProcess m_process;
    QString m_sourcePath;
    QString m_jobFolder;
    QString m_format;
    QByteArray m_errorOutput;
};
