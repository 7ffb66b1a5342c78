#pragma once

#include "MvToolProcess.h"

#include <QList>
#include <QObject>
#include <QSizeF>
#include <QString>

// Reads the size of every page of a PDF, in points, with poppler's pdfinfo:
//   pdfinfo -f 1 -l <a page count no document reaches> <source>
// Its exit codes are the rasteriser's: 1 the PDF could not be opened (also a wrong password),
// 3 permission error, 99 anything else (a document without a page among them).
//
// Usage: start(source), then wait for finished(error, sizes); stop() kills the run and reports
// nothing.
class MvPdfPageSizes : public QObject
{
    Q_OBJECT
public:
    explicit MvPdfPageSizes(QObject *parent = nullptr);

    static QString programName();
    static bool isAvailable();
    // The page sizes in pdfinfo's output ("Page    2 size: 612 x 792 pts (letter)"), in page
    // order; empty when a page between is missing or a size is not a positive number.
    static QList<QSizeF> parse(const QByteArray &output);

    // Returns false, with no signal, when pdfinfo is not installed.
    bool start(const QString &sourcePath);
    void stop();

signals:
    // error is an MvConvertError::Code; sizes is set only with ErrorOK.
    void finished(int error, const QList<QSizeF> &sizes);

private:
    void onFinished(int exitCode, QProcess::ExitStatus status);

    MvToolProcess m_process;
    QByteArray m_output;
};
