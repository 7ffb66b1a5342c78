#pragma once

#include "MvConvertError.h"
#include "MvConvertTool.h"
#include "MvPdfPageSizes.h"
#include "MvPdfRasterBackend.h"

#include <QDir>
#include <QList>
#include <QObject>
#include <QSize>
#include <QSizeF>
#include <QUrl>

class QTemporaryDir;

// Turns a PDF file into one PNG picture per page, sized so that the first page fits the bounds
// given to startConvert. The page sizes are read first (pdfinfo); then two rasteriser runs: the
// first page at 150 dpi to learn its size, then every page at the resolution that makes the
// first page fit. No page comes out larger than 100 megapixels: a page that would is drawn at a
// lower resolution of its own (with a log). Before the full run the free space of the temporary
// and the target folder is checked against an estimate of the pages' size.
//
// The runs write into a fresh private job folder inside the system's temporary folder, which is
// the only folder this tool ever deletes; the finished pages are then moved into the target
// folder (made when missing, never emptied). On construction the tool writes the rasteriser's
// configuration file "xpdfrc" into the home folder (MvXpdfConfig).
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

    // The most pixels a page picture may have.
    static constexpr double kMaxPagePixels = 100'000'000;

    explicit PivraPdfTool(QObject *parent = nullptr);
    ~PivraPdfTool() override;

    Q_INVOKABLE void startConvert(double maxWidth, double maxHeight);
    Q_INVOKABLE void stopConvert();

    bool isRunning() const;
    // Rasteriser runs still going after this long are killed and fail with ErrorUnknown.
    void setTimeLimit(int milliseconds);
    // When set, a document of a single blank page fails with ErrorOpenOutput: a workbook with
    // nothing in it comes out of the office suite that way.
    void setBlankPageRefused(bool refused);
    // Whether the last conversion failed for that reason.
    bool foundOnlyABlankPage() const;

    // The resolution that brings a first page of `firstPage` pixels, drawn at `measuredDpi`,
    // within the bounds; 0 when the size or the bounds cannot give a usable resolution.
    static double fittingDpi(const QSize &firstPage, double maxWidth, double maxHeight, double measuredDpi = 150);

private:
    // One rasteriser run over pages first..last (from 1) at one resolution.
    struct Run
    {
        int first = 0;
        int last = 0;
        double dpi = 0;
    };
    enum class Phase { Sizing, Measuring, Rendering };

    void onSizesRead(int error, const QList<QSizeF> &sizes);
    void doConvert(double dpi, bool firstPageOnly);
    QList<Run> planRuns(double dpi) const;
    bool hasRoomFor(const QList<Run> &runs);
    void startNextRun();
    void onRunFinished(int error);
    void logFailure(int error) const;
    void onProgress(int page, int lastPage);
    void continueAfterMeasuring();
    void completeWithPages();
    bool prepareJobFolder();
    void finishWithError(int error);
    void endJob();

    MvPdfPageSizes m_sizes;
    MvPdfRasterBackend m_backend;
    double m_maxWidth = 0;
    double m_maxHeight = 0;
    double m_measuringDpi = 150;
    bool m_running = false;
    bool m_blankPageRefused = false;
    bool m_foundOnlyABlankPage = false;
    Phase m_phase = Phase::Sizing;
    QList<QSizeF> m_pageSizes;  // in points
    QList<Run> m_runs;
    qsizetype m_nextRun = 0;
    QTemporaryDir *m_jobFolder = nullptr;
};
