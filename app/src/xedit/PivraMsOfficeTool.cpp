#include "PivraMsOfficeTool.h"

#include "MvToolProcess.h"
#include "XEnvironment.h"

#include <QDebug>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

namespace {
QString defaultOfficeTargetPath()
{
    return XEnvironment::homeDirPath() + QStringLiteral("/temp/Converted");
}
}  // namespace

PivraMsOfficeTool::PivraMsOfficeTool(QObject *parent)
    : MvConvertTool(defaultOfficeTargetPath(), parent)
    , m_pdfTool(new PivraPdfTool(this))
{
    connect(m_pdfTool, &PivraPdfTool::convertCompleted, this, &PivraMsOfficeTool::onPdfCompleted);
    connect(m_pdfTool, &PivraPdfTool::convertFailed, this, &PivraMsOfficeTool::finishWithError);
    connect(m_pdfTool, &PivraPdfTool::convertProgress, this, [this](int index, int total) {
        if (m_running)
            emit convertProgress(index, total);
    });
    connect(&m_office, &MvOfficeBackend::finished, this, &PivraMsOfficeTool::onOfficeFinished);
}

PivraMsOfficeTool::~PivraMsOfficeTool()
{
    m_office.stop();
    endJob();
}

PivraMsOfficeTool::Application PivraMsOfficeTool::applicationOf(const QString &suffix)
{
    static const QList<QPair<Application, QStringList>> table{
        {Word, {"doc", "dot", "docx", "dotx", "docm", "dotm", "rtf", "wpd", "odt"}},
        {PowerPoint, {"ppt", "pptx", "pptm", "pps", "ppsx", "ppsm", "pot", "potx", "potm", "odp"}},
        {Excel, {"xls", "xlsx", "xlsm", "xlsb", "xlt", "xltx", "xltm", "csv", "ods"}},
        {Visio, {"vsd", "vsdx", "vsdm"}},
        {Publisher, {"pub"}},
    };
    for (const auto &[application, suffixes] : table) {
        if (suffixes.contains(suffix))
            return application;
    }
    return NoApplication;
}

void PivraMsOfficeTool::startConvert(double maxWidth, double maxHeight)
{
    if (m_running) {
        // The caller still waits for the running conversion's one final signal.
        qWarning() << "[FAIL] a conversion is running already:" << m_source;
        return;
    }
    m_running = true;
    ++m_generation;
    m_maxWidth = maxWidth;
    m_maxHeight = maxHeight;
    if (!m_source.isLocalFile() || m_source.toLocalFile().isEmpty()) {
        qWarning() << "[FAIL] source url is not local file:" << m_source;
        finishWithError(ErrorOpenSource);
        return;
    }
    const QString path = m_source.toLocalFile();
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("pdf")) {
        // Posted, like the end of an office run, so every outcome reaches the caller later.
        QTimer::singleShot(0, this, [this, path, generation = m_generation] {
            if (generation == m_generation)
                startPdfStep(path);
        });
        return;
    }
    const Application application = applicationOf(suffix);
    if (application == NoApplication) {
        qWarning() << "[FAIL] no converter for the file type:" << path;
        finishWithError(ErrorNotSupported);
        return;
    }
    if (!MvOfficeBackend::isAvailable()) {
        qInfo() << "[SKIP] no office suite installed:" << MvOfficeBackend::programName() << "not found,"
                << application << "document not converted";
        finishWithError(ErrorNotSupported);
        return;
    }
    // A private folder per job: two documents named alike, or two jobs at once, never share
    // a PDF, and no other user can place one for us to pick up.
    endJob();
    m_jobFolder = new QTemporaryDir(MvToolProcess::jobFolderTemplate(QStringLiteral("office")));
    if (!m_jobFolder->isValid()) {
        qWarning() << "[FAIL] can't make a conversion folder:" << m_jobFolder->errorString();
        finishWithError(ErrorOpenOutput);
        return;
    }
    if (!m_office.start(path, m_jobFolder->path()))
        finishWithError(MvOfficeBackend::isAvailable() ? ErrorOpenOutput : ErrorNotSupported);
}

void PivraMsOfficeTool::stopConvert()
{
    // The office suite and the rasteriser end first, so a receiver of convertFailed may start
    // the next conversion at once.
    m_office.stop();
    m_pdfTool->stopConvert();
    finishWithError(ErrorAborted);
}

bool PivraMsOfficeTool::isRunning() const
{
    return m_running;
}

PivraPdfTool *PivraMsOfficeTool::pdfTool() const
{
    return m_pdfTool;
}

void PivraMsOfficeTool::setTimeLimit(int milliseconds)
{
    m_office.setTimeLimit(milliseconds);
    m_pdfTool->setTimeLimit(milliseconds);
}

void PivraMsOfficeTool::startPdfStep(const QString &pdfPath)
{
    if (!m_running)
        return;
    m_pdfTool->setSource(QUrl::fromLocalFile(pdfPath));
    m_pdfTool->setTargetFolder(targetFolder());
    m_pdfTool->startConvert(m_maxWidth, m_maxHeight);
}

void PivraMsOfficeTool::onOfficeFinished(int error, const QString &pdfPath)
{
    if (!m_running)
        return;
    if (error != ErrorOK) {
        finishWithError(error);
        return;
    }
    startPdfStep(pdfPath);
}

void PivraMsOfficeTool::onPdfCompleted(const QList<QUrl> &images)
{
    if (!m_running)
        return;
    m_running = false;
    endJob();
    emit convertCompleted(images);
}

void PivraMsOfficeTool::finishWithError(int error)
{
    if (!m_running)
        return;
    m_running = false;
    endJob();
    emit convertFailed(error);
}

void PivraMsOfficeTool::endJob()
{
    delete m_jobFolder;  // the intermediate PDF and the suite's profile go with it
    m_jobFolder = nullptr;
}
