#pragma once

#include "MvToolProcess.h"

#include <QObject>
#include <QString>

// Renders PDF pages to PNG files with poppler's rasteriser:
//   pdftoppm -png -r <dpi> [-f <first page>] [-l <last page>] -progress <source> <folder>/page
// The output names are "page-N.png", N padded to the digits of the page count, so name order is
// page order. Exit codes: 1 the PDF could not be opened (also an unwritable output folder, which
// is why callers make and check the folder first), 2 output error, 3 permission error.
//
// Usage: start(...) and wait for finished(error); progress(page, lastPage) follows every page
// written. stop() kills the run and reports nothing.
class MvPdfRasterBackend : public QObject
{
    Q_OBJECT
public:
    explicit MvPdfRasterBackend(QObject *parent = nullptr);

    static QString programName();
    static bool isAvailable();
    // The resolution as the command line carries it: general format, 6 significant digits.
    static QString dpiText(double dpi);
    // Pages from `firstPage` to `lastPage` (from 1); 0 leaves that end open.
    static QStringList arguments(double dpi, int firstPage, int lastPage, const QString &sourcePath,
                                 const QString &outputFolder);
    // An MvConvertError::Code for an exit code of a normal exit.
    static int errorOfExitCode(int exitCode);

    // Returns false, with no signal, when the rasteriser is not installed.
    bool start(double dpi, int firstPage, int lastPage, const QString &sourcePath, const QString &outputFolder);
    void stop();
    bool isRunning() const;

    void setTimeLimit(int milliseconds);

signals:
    void progress(int page, int lastPage);
    // error is an MvConvertError::Code, ErrorOK when every page was written.
    void finished(int error);

private:
    void onFinished(int exitCode, QProcess::ExitStatus status);
    void onProcessError(QProcess::ProcessError error);
    void readProgress();
    void finish(int error);

    MvToolProcess m_process;
    QByteArray m_pending;
};
