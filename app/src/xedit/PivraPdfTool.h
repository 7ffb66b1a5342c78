#pragma once

#include "MvConvertError.h"
#include "MvConvertTool.h"
#include "MvPdfRasterBackend.h"

#include <QDir>
#include <QList>
#include <QObject>
#include <QSize>
#include <QUrl>

class QTemporaryDir;

// Turns a PDF file into one PNG picture per page, sized so that the first page fits the bounds
// given to startConvert. Two rasteriser runs: the first page at 150 dpi to learn its size, then
// every page at the resolution that makes the first page fit.
//
// The runs write into a fresh private job folder inside the system's temporary folder, which is
// the only folder this tool ever deletes; the finished pages are then moved into the target
// folder (made when missing, never emptied).
//
// Usage (normally through PivraMsOfficeTool):
//   tool.setSource(QUrl::fromLocalFile("/path/file.pdf"));
//   tool.setTargetFolder(QUrl::fromLocalFile("/path/pages"));
//   tool.startConvert(1920, 1080);
//   -> convertProgress(index, total)* then exactly one of convertCompleted(images) (file URLs in
//      page order) or convertFailed(error) (an Error value); stopConvert() ends a run with
//      convertFailed(ErrorAborted).
class PivraPdfTool : public MvConvertTool
{
    Q_OBJECT
public:
    enum Error {
        ErrorOK = MvConvertError::ErrorOK,
        ErrorNotSupported = MvConvertError::ErrorNotSupported,
        ErrorAborted = MvConvertError::ErrorAborted,
        ErrorOpenSource = MvConvertError::ErrorOpenSource,
        ErrorOpenOutput = MvConvertError::ErrorOpenOutput,
        ErrorPermission = MvConvertError::ErrorPermission,
        ErrorUnknown = MvConvertError::ErrorUnknown,
    };
    Q_ENUM(Error)

    explicit PivraPdfTool(QObject *parent = nullptr);
    ~PivraPdfTool() override;

    Q_INVOKABLE void startConvert(double maxWidth, double maxHeight);
    Q_INVOKABLE void stopConvert();

    bool isRunning() const;
    // Rasteriser runs still going after this long are killed and fail with ErrorUnknown.
    void setTimeLimit(int milliseconds);

    // The resolution that brings a first page of `firstPage` pixels at 150 dpi within the
    // bounds; 0 when the size or the bounds cannot give a usable resolution.
    static double fittingDpi(const QSize &firstPage, double maxWidth, double maxHeight);

private:
    void doConvert(double dpi, bool firstPageOnly);
    void onRunFinished(int error);
    void onProgress(int page, int lastPage);
    void continueAfterMeasuring();
    void completeWithPages();
    bool prepareJobFolder();
    void finishWithError(int error);
    void endJob();

    MvPdfRasterBackend m_backend;
    double m_maxWidth = 0;
    double m_maxHeight = 0;
    bool m_firstPageOnly = true;
    bool m_running = false;
    QTemporaryDir *m_jobFolder = nullptr;
};
