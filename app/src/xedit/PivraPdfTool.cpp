#include "PivraPdfTool.h"

#include "MvToolProcess.h"
#include "XEnvironment.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

#include <cmath>

namespace {
constexpr double kMeasuringDpi = 150;
// A first page smaller than a business card is not meant to be blown up to full screen: the
// cap keeps a tiny first page from making every later page enormous.
constexpr double kMaxDpi = 1200;

QString defaultTargetPath()
{
    return XEnvironment::homeDirPath() + QStringLiteral("/temp/PDF");
}
}  // namespace

PivraPdfTool::PivraPdfTool(QObject *parent)
    : MvConvertTool(defaultTargetPath(), parent)
{
    connect(&m_backend, &MvPdfRasterBackend::finished, this, &PivraPdfTool::onRunFinished);
    connect(&m_backend, &MvPdfRasterBackend::progress, this, &PivraPdfTool::onProgress);
}

PivraPdfTool::~PivraPdfTool()
{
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
    doConvert(kMeasuringDpi, true);
}

void PivraPdfTool::stopConvert()
{
    // The run is killed first, so a receiver of convertFailed may start the next conversion.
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

double PivraPdfTool::fittingDpi(const QSize &firstPage, double maxWidth, double maxHeight)
{
    if (firstPage.width() <= 0 || firstPage.height() <= 0)
        return 0;
    const double dpi = kMeasuringDpi * std::min(maxWidth / firstPage.width(), maxHeight / firstPage.height());
    if (!std::isfinite(dpi) || dpi <= 0)
        return 0;
    return std::min(dpi, kMaxDpi);
}

void PivraPdfTool::doConvert(double dpi, bool firstPageOnly)
{
    m_firstPageOnly = firstPageOnly;
    if (!m_source.isLocalFile() || m_source.toLocalFile().isEmpty()) {
        qWarning() << "[FAIL] source url is not local file:" << m_source;
        finishWithError(ErrorOpenSource);
        return;
    }
    if (!MvPdfRasterBackend::isAvailable()) {
        qInfo() << "[SKIP] no PDF rasteriser installed:" << MvPdfRasterBackend::programName() << "not found";
        finishWithError(ErrorNotSupported);
        return;
    }
    if (!prepareJobFolder()) {
        finishWithError(ErrorOpenOutput);
        return;
    }
    if (!m_backend.start(dpi, firstPageOnly, m_source.toLocalFile(), m_jobFolder->path()))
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
    const QString sourcePath = m_source.toLocalFile();
    switch (error) {
    case ErrorOK:
        if (m_firstPageOnly)
            continueAfterMeasuring();
        else
            completeWithPages();
        return;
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
    finishWithError(error);
}

void PivraPdfTool::onProgress(int page, int lastPage)
{
    if (m_running && !m_firstPageOnly)
        emit convertProgress(page - 1, lastPage);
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
    const QSize size = QImageReader(QDir(m_jobFolder->path()).filePath(pages.first())).size();
    const double dpi = fittingDpi(size, m_maxWidth, m_maxHeight);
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
