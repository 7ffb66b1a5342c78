#include "PivraPdfTool.h"

#include "MvToolProcess.h"
#include "MvXpdfConfig.h"
#include "XEnvironment.h"
#include "XPlatform.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <cmath>

namespace {
constexpr double kMeasuringDpi = 150;
// A first page smaller than a business card is not meant to be blown up to full screen: the
// cap keeps a tiny first page from making every later page enormous.
constexpr double kMaxDpi = 1200;
// What a page picture is expected to take on disk, per pixel. Drawn documents compress to a
// fraction of a byte per pixel; photographs to a few bytes. Used only to refuse a conversion
// that plainly cannot fit.
constexpr double kEstimatedBytesPerPixel = 0.5;

QString defaultTargetPath()
{
    return XEnvironment::homeDirPath() + QStringLiteral("/temp/PDF");
}

double pixelsAt(const QSizeF &pagePoints, double dpi)
{
    return std::ceil(pagePoints.width() / 72 * dpi) * std::ceil(pagePoints.height() / 72 * dpi);
}

// The highest resolution (at most `dpi`) at which a page stays within the pixel limit. Kept a
// little under the exact bound: the rasteriser rounds the picture's sides up.
double dpiWithinPixelLimit(const QSizeF &pagePoints, double dpi)
{
    if (pixelsAt(pagePoints, dpi) <= PivraPdfTool::kMaxPagePixels)
        return dpi;
    const double area = pagePoints.width() / 72 * pagePoints.height() / 72;
    return std::floor(std::sqrt(PivraPdfTool::kMaxPagePixels / area) * 0.999 * 1000) / 1000;
}

// The folder itself, or its nearest ancestor that exists: what a folder yet to be made lives on.
QString existingAncestor(const QString &folder)
{
    QFileInfo info(folder);
    while (!info.exists() && !info.isRoot()) {
        const QString parent = info.absolutePath();
        if (parent == info.absoluteFilePath())
            break;
        info = QFileInfo(parent);
    }
    return info.absoluteFilePath();
}

bool isOneColour(const QImage &image)
{
    if (image.isNull())
        return false;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QRgb first = rgb.pixel(0, 0);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            if (line[x] != first)
                return false;
        }
    }
    return true;
}
}  // namespace

PivraPdfTool::PivraPdfTool(QObject *parent)
    : MvConvertTool(defaultTargetPath(), parent)
{
    connect(&m_sizes, &MvPdfPageSizes::finished, this, &PivraPdfTool::onSizesRead);
    connect(&m_backend, &MvPdfRasterBackend::finished, this, &PivraPdfTool::onRunFinished);
    connect(&m_backend, &MvPdfRasterBackend::progress, this, &PivraPdfTool::onProgress);
    if (!MvXpdfConfig::write(MvXpdfConfig::defaultPath(), XPlatform::applicationResPath(QString())))
        qWarning() << "[FAIL] can't write the rasteriser's configuration:" << MvXpdfConfig::defaultPath();
}

PivraPdfTool::~PivraPdfTool()
{
    m_sizes.stop();
    m_backend.stop();
    endJob();
}

void PivraPdfTool::startConvert(double maxWidth, double maxHeight)
{
    if (m_running) {
        // The caller still waits for the running conversion's one final signal.
        qWarning() << "[FAIL] a conversion is running already:" << m_source;
        return;
    }
    m_maxWidth = maxWidth;
    m_maxHeight = maxHeight;
    m_running = true;
    m_outOfSpace = false;
    m_foundOnlyABlankPage = false;
    m_pageSizes.clear();
    m_phase = Phase::Sizing;
    if (!m_source.isLocalFile() || m_source.toLocalFile().isEmpty()) {
        qWarning() << "[FAIL] source url is not local file:" << m_source;
        finishWithError(ErrorOpenSource);
        return;
    }
    if (!MvPdfRasterBackend::isAvailable() || !MvPdfPageSizes::isAvailable()) {
        qInfo() << "[SKIP] no PDF rasteriser installed:" << MvPdfRasterBackend::programName() << "or"
                << MvPdfPageSizes::programName() << "not found";
        finishWithError(ErrorNotSupported);
        return;
    }
    if (!m_sizes.start(m_source.toLocalFile()))
        finishWithError(ErrorNotSupported);
}

void PivraPdfTool::stopConvert()
{
    // The runs are killed first, so a receiver of convertFailed may start the next conversion.
    m_sizes.stop();
    m_backend.stop();
    finishWithError(ErrorAborted);
}

bool PivraPdfTool::isRunning() const
{
    return m_running;
}

void PivraPdfTool::setTimeLimit(int milliseconds)
{
    m_backend.setTimeLimit(milliseconds);
}

void PivraPdfTool::setBlankPageRefused(bool refused)
{
    m_blankPageRefused = refused;
}

bool PivraPdfTool::foundOnlyABlankPage() const
{
    return m_foundOnlyABlankPage;
}

double PivraPdfTool::fittingDpi(const QSize &firstPage, double maxWidth, double maxHeight, double measuredDpi)
{
    if (firstPage.width() <= 0 || firstPage.height() <= 0)
        return 0;
    const double dpi = measuredDpi * std::min(maxWidth / firstPage.width(), maxHeight / firstPage.height());
    if (!std::isfinite(dpi) || dpi <= 0)
        return 0;
    return std::min(dpi, kMaxDpi);
}

void PivraPdfTool::onSizesRead(int error, const QList<QSizeF> &sizes)
{
    if (!m_running)
        return;
    if (error != ErrorOK) {
        logFailure(error);
        finishWithError(error);
        return;
    }
    m_pageSizes = sizes;
    // Even the measuring run stays within the pixel limit: a huge first page is measured smaller.
    m_measuringDpi = dpiWithinPixelLimit(sizes.first(), kMeasuringDpi);
    doConvert(m_measuringDpi, true);
}

void PivraPdfTool::doConvert(double dpi, bool firstPageOnly)
{
    m_phase = firstPageOnly ? Phase::Measuring : Phase::Rendering;
    m_runs = firstPageOnly ? QList<Run>{{0, 1, dpi}} : planRuns(dpi);
    m_nextRun = 0;
    if (!firstPageOnly && !hasRoomFor(m_runs)) {
        m_outOfSpace = true;
        finishWithError(ErrorOpenOutput);
        return;
    }
    if (!prepareJobFolder()) {
        finishWithError(ErrorOpenOutput);
        return;
    }
    startNextRun();
}

QList<PivraPdfTool::Run> PivraPdfTool::planRuns(double dpi) const
{
    // Neighbouring pages drawn at the same resolution share a run; a document without an
    // oversized page is a single run over every page.
    QList<Run> runs;
    for (int page = 1; page <= m_pageSizes.size(); ++page) {
        const QSizeF size = m_pageSizes.at(page - 1);
        const double pageDpi = dpiWithinPixelLimit(size, dpi);
        if (pageDpi < dpi) {
            qWarning().noquote() << QStringLiteral("[PDF] page %1 (%2 x %3 pt) would exceed %4 pixels at %5 dpi: drawn at %6 dpi")
                                        .arg(page)
                                        .arg(size.width())
                                        .arg(size.height())
                                        .arg(kMaxPagePixels, 0, 'f', 0)
                                        .arg(MvPdfRasterBackend::dpiText(dpi), MvPdfRasterBackend::dpiText(pageDpi));
        }
        if (!runs.isEmpty() && runs.last().dpi == pageDpi)
            runs.last().last = page;
        else
            runs.append({page, page, pageDpi});
    }
    if (runs.size() == 1)
        runs.first() = {0, 0, runs.first().dpi};
    return runs;
}

bool PivraPdfTool::hasRoomFor(const QList<Run> &runs)
{
    double pixels = 0;
    for (const Run &run : runs) {
        const int first = run.first > 0 ? run.first : 1;
        const int last = run.last > 0 ? run.last : int(m_pageSizes.size());
        for (int page = first; page <= last; ++page)
            pixels += pixelsAt(m_pageSizes.at(page - 1), run.dpi);
    }
    const double needed = pixels * kEstimatedBytesPerPixel;
    // The pages are drawn in the temporary folder, then moved to the target.
    for (const QString &folder : {QDir::tempPath(), existingAncestor(m_targetFolder.absolutePath())}) {
        const QStorageInfo storage(folder);
        if (storage.isValid() && double(storage.bytesAvailable()) < needed) {
            qWarning().noquote() << QStringLiteral("[FAIL] not enough free space in %1: about %2 MB needed, %3 MB free")
                                        .arg(folder)
                                        .arg(needed / 1048576, 0, 'f', 1)
                                        .arg(double(storage.bytesAvailable()) / 1048576, 0, 'f', 1);
            return false;
        }
    }
    return true;
}

void PivraPdfTool::startNextRun()
{
    const Run run = m_runs.at(m_nextRun++);
    if (!m_backend.start(run.dpi, run.first, run.last, m_source.toLocalFile(), m_jobFolder->path()))
        finishWithError(ErrorNotSupported);
}

bool PivraPdfTool::prepareJobFolder()
{
    // Each run starts in an empty folder of its own; the last run's folder is the only thing
    // deleted, and only because this tool made it.
    endJob();
    m_jobFolder = new QTemporaryDir(MvToolProcess::jobFolderTemplate(QStringLiteral("pdf")));
    if (m_jobFolder->isValid() && QFileInfo(m_jobFolder->path()).isWritable())
        return true;
    qWarning() << "[FAIL] can't write images to dir:" << m_jobFolder->path() << m_jobFolder->errorString();
    return false;
}

void PivraPdfTool::onRunFinished(int error)
{
    if (!m_running)
        return;
    if (error != ErrorOK) {
        logFailure(error);
        finishWithError(error);
        return;
    }
    if (m_phase == Phase::Measuring)
        continueAfterMeasuring();
    else if (m_nextRun < m_runs.size())
        startNextRun();
    else
        completeWithPages();
}

void PivraPdfTool::logFailure(int error) const
{
    const QString sourcePath = m_source.toLocalFile();
    switch (error) {
    case ErrorOpenSource:
        qWarning() << "[FAIL] can't open source:" << sourcePath;
        break;
    case ErrorOpenOutput:
        qWarning() << "[FAIL] can't write images to dir:" << (m_jobFolder ? m_jobFolder->path() : QString());
        break;
    case ErrorPermission:
        qWarning() << "[FAIL] access permission error:" << sourcePath << "->" << m_targetFolder.absolutePath();
        break;
    case ErrorNotSupported:
        break;  // logged where the start failed
    default:
        qWarning() << "[FAIL] tool unknown error:" << sourcePath << "->" << m_targetFolder.absolutePath();
        break;
    }
}

void PivraPdfTool::onProgress(int page, int lastPage)
{
    Q_UNUSED(lastPage)  // a run's last page; the document's count comes from the page sizes
    if (m_running && m_phase == Phase::Rendering)
        emit convertProgress(page - 1, int(m_pageSizes.size()));
}

void PivraPdfTool::continueAfterMeasuring()
{
    const QStringList pages = QDir(m_jobFolder->path()).entryList({QStringLiteral("*.png")}, QDir::Files | QDir::Readable, QDir::Name);
    if (pages.isEmpty()) {
        // A PDF without a page (or none the rasteriser could draw) has nothing to import.
        qWarning() << "[FAIL] no page rendered from:" << m_source.toLocalFile();
        finishWithError(ErrorOpenSource);
        return;
    }
    const QString firstPage = QDir(m_jobFolder->path()).filePath(pages.first());
    if (m_blankPageRefused && m_pageSizes.size() == 1 && isOneColour(QImage(firstPage))) {
        qWarning() << "[FAIL] the only page is blank:" << m_source.toLocalFile();
        m_foundOnlyABlankPage = true;
        finishWithError(ErrorOpenOutput);
        return;
    }
    const QSize size = QImageReader(firstPage).size();
    const double dpi = fittingDpi(size, m_maxWidth, m_maxHeight, m_measuringDpi);
    if (dpi <= 0) {
        qWarning() << "[FAIL] tool unknown error: first page" << size << "can't fit" << m_maxWidth << m_maxHeight;
        finishWithError(ErrorUnknown);
        return;
    }
    doConvert(dpi, false);
}

void PivraPdfTool::completeWithPages()
{
    const QDir job(m_jobFolder->path());
    const QStringList pages = job.entryList({QStringLiteral("*.png")}, QDir::Files | QDir::Readable, QDir::Name);
    if (pages.isEmpty()) {
        qWarning() << "[FAIL] no page rendered from:" << m_source.toLocalFile();
        finishWithError(ErrorOpenSource);
        return;
    }
    const QString target = m_targetFolder.absolutePath();
    if (!QDir().mkpath(target) || !QFileInfo(target).isWritable()) {
        qWarning() << "[FAIL] can't write images to dir:" << target;
        finishWithError(ErrorOpenOutput);
        return;
    }
    QList<QUrl> images;
    images.reserve(pages.size());
    for (const QString &page : pages) {
        const QString from = job.filePath(page);
        const QString to = m_targetFolder.filePath(page);
        // A page of an earlier run into the same folder gives way; nothing else is touched.
        QFile::remove(to);
        if (!QFile::rename(from, to) && !QFile::copy(from, to)) {
            qWarning() << "[FAIL] can't write images to dir:" << target << "page:" << page;
            finishWithError(ErrorOpenOutput);
            return;
        }
        images.append(QUrl::fromLocalFile(to));
    }
    qInfo() << "[DONE] convert completed:" << m_source.toLocalFile() << "->" << target;
    m_running = false;
    endJob();
    emit convertCompleted(images);
}

void PivraPdfTool::finishWithError(int error)
{
    if (!m_running)
        return;
    m_running = false;
    endJob();
    emit convertFailed(error);
}

void PivraPdfTool::endJob()
{
    delete m_jobFolder;  // removes the folder with whatever the runs left in it
    m_jobFolder = nullptr;
}
