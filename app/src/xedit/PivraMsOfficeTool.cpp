/*
 * Runs a conversion as two asynchronous steps: the office suite turns the document into a PDF
 * inside a temporary job folder, then the PDF tool draws that PDF as pictures. A source that is a
 * PDF already skips the first step. startConvert picks the path by file suffix, onOfficeFinished
 * hands over to startPdfStep, and onPdfCompleted or finishWithError ends the job. m_running is
 * shared by all of them: it is set before the first check and cleared before the final signal, and
 * the handlers ignore what arrives while it is false.
 */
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

// What the log says when an application's job fails: the suite cannot run the application, the
// document cannot be opened, or no PDF came out.
struct OfficeFailureTexts
{
    const char *findApp;
    const char *openFile;
    const char *exportPdf;
};

OfficeFailureTexts failureTextsOf(PivraMsOfficeTool::Application application)
{
    switch (application) {
    case PivraMsOfficeTool::Word:
        return {"[FAIL] can't find word app", "[FAIL] can't open word file", "[FAIL] can't export word to pdf"};
    case PivraMsOfficeTool::Excel:
        return {"[FAIL] can't find excel app", "[FAIL] can't open excel file", "[FAIL] can't export excel to pdf"};
    case PivraMsOfficeTool::PowerPoint:
        return {"[FAIL] can't find power point app", "[FAIL] can't open powerpoint file",
                "[FAIL] can't export powerpoint to pdf"};
    case PivraMsOfficeTool::Publisher:
        return {"[FAIL] can't find publisher app", "[FAIL] can't open publisher file",
                "[FAIL] can't export publisher to pdf"};
    case PivraMsOfficeTool::Visio:
        return {"[FAIL] can't find visio app", "[FAIL] can't open visio file", "[FAIL] can't export visio to pdf"};
    // Gets the neutral texts below. Without a default label the compiler can warn when a new
    // Application value has no texts here.
    case PivraMsOfficeTool::NoApplication:
        break;
    }
    return {"[FAIL] no converter", "[FAIL] can't open file", "[FAIL] can't export to pdf"};
}
}  // namespace

PivraMsOfficeTool::PivraMsOfficeTool(QObject *parent)
    : MvConvertTool(defaultOfficeTargetPath(), parent)
    , m_pdfTool(new PivraPdfTool(this))
{
    connect(m_pdfTool, &PivraPdfTool::convertCompleted, this, &PivraMsOfficeTool::onPdfCompleted);
    connect(m_pdfTool, &PivraPdfTool::convertFailed, this, &PivraMsOfficeTool::onPdfFailed);
    // The index counts from 0, so page 3 of 10 arrives as (2, 10). The check matters because
    // pdfTool() hands out this same object, and a conversion started on it directly must not show
    // up as progress here.
    connect(m_pdfTool, &PivraPdfTool::convertProgress, this, [this](int index, int total) {
        if (m_running)
            emit convertProgress(index, total);
    });
    connect(&m_office, &MvOfficeBackend::finished, this, &PivraMsOfficeTool::onOfficeFinished);
}

PivraMsOfficeTool::~PivraMsOfficeTool()
{
    // The suite works in the job folder, so it is stopped before the folder is deleted.
    m_office.stop();
    endJob();
}

PivraMsOfficeTool::Application PivraMsOfficeTool::applicationOf(const QString &suffix)
{
    // The comparison is case-sensitive: "docx" gives Word, "DOCX" gives NoApplication. Callers
    // therefore lower the suffix first, as startConvert does.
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
    // Set ahead of the checks below, because finishWithError stays silent while nothing is running
    // and the caller would get no signal for a refused source.
    m_running = true;
    m_outOfSpace = false;
    // Needed for PDF sources, which never reach startOfficeJob: a value left over from a workbook
    // would make startPdfStep refuse a blank page in them.
    m_application = NoApplication;
    ++m_generation;
    m_maxWidth = maxWidth;
    m_maxHeight = maxHeight;
    if (!m_source.isLocalFile() || m_source.toLocalFile().isEmpty()) {
        qWarning() << "[FAIL] source url is not local file:" << m_source;
        finishWithError(ErrorOpenSource);
        return;
    }
    const QString path = m_source.toLocalFile();
    // Just the part after the last dot counts: "report.v2.DOCX" gives "docx".
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("pdf")) {
        // Posted, like the end of an office run, so every outcome reaches the caller later.
        QTimer::singleShot(0, this, [this, path, generation = m_generation] {
            // If conversion 4 is stopped and conversion 5 started before this runs, the captured 4
            // no longer matches and the step is dropped. When nothing new was started the numbers
            // still match, and startPdfStep's own check of m_running stops it.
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
    // A private folder per job: two documents named alike, or two jobs at once, never share
    // a PDF, and no other user can place one for us to pick up.
    endJob();
    m_jobFolder = new QTemporaryDir(MvToolProcess::jobFolderTemplate(QStringLiteral("office")));
    if (!m_jobFolder->isValid()) {
        // Logged first, since finishWithError deletes m_jobFolder and its error text with it.
        qWarning() << "[FAIL] can't make a conversion folder:" << m_jobFolder->errorString();
        finishWithError(ErrorOpenOutput);
        return;
    }
    switch (application) {
    case Word:
        convertWord(path, m_jobFolder->path());
        break;
    case PowerPoint:
        convertPowerPoint(path, m_jobFolder->path());
        break;
    case Excel:
        convertExcel(path, m_jobFolder->path());
        break;
    case Visio:
        convertVisio(path, m_jobFolder->path());
        break;
    case Publisher:
        convertPublisher(path, m_jobFolder->path());
        break;
    // Refused further up; listed so that the switch covers the whole enum.
    case NoApplication:
        break;
    }
}

void PivraMsOfficeTool::convertWord(const QString &sourcePath, const QString &jobFolder)
{
    startOfficeJob(Word, sourcePath, jobFolder);
}

void PivraMsOfficeTool::convertExcel(const QString &sourcePath, const QString &jobFolder)
{
    // A workbook whose first sheet is empty still gives the pages of its other sheets; one with
    // nothing in any sheet comes out as a single blank page, which the PDF step refuses.
    startOfficeJob(Excel, sourcePath, jobFolder);
}

void PivraMsOfficeTool::convertPowerPoint(const QString &sourcePath, const QString &jobFolder)
{
    startOfficeJob(PowerPoint, sourcePath, jobFolder);
}

void PivraMsOfficeTool::convertPublisher(const QString &sourcePath, const QString &jobFolder)
{
    // Publisher and Visio documents open in the suite's drawing program.
    startOfficeJob(Publisher, sourcePath, jobFolder);
}

void PivraMsOfficeTool::convertVisio(const QString &sourcePath, const QString &jobFolder)
{
    startOfficeJob(Visio, sourcePath, jobFolder);
}

void PivraMsOfficeTool::startOfficeJob(Application application, const QString &sourcePath, const QString &jobFolder)
{
    // Has to come before any failure below, as logOfficeFailure picks its texts by this field, and
    // startPdfStep later decides by it whether a blank page is refused.
    m_application = application;
    if (!MvOfficeBackend::isAvailable()) {
        qInfo() << "[SKIP] no office suite installed:" << MvOfficeBackend::programName() << "not found";
        logOfficeFailure(ErrorNotSupported);
        finishWithError(ErrorNotSupported);
        return;
    }
    if (!m_office.start(sourcePath, jobFolder)) {
        // A failed start alone does not tell the cause, so the suite is looked up again: still
        // found means the output is to blame, gone in the meantime means not supported.
        const int error = MvOfficeBackend::isAvailable() ? ErrorOpenOutput : ErrorNotSupported;
        logOfficeFailure(error);
        finishWithError(error);
    }
}

void PivraMsOfficeTool::logOfficeFailure(int error) const
{
    const OfficeFailureTexts texts = failureTextsOf(m_application);
    switch (error) {
    case ErrorNotSupported:
        qWarning().noquote() << texts.findApp;
        break;
    case ErrorOpenSource:
        qWarning().noquote() << texts.openFile << m_source.toLocalFile();
        break;
    // Permission and unknown errors land here too, along with ErrorOpenOutput, the code the PDF
    // tool gives for a blank workbook.
    default:
        qWarning().noquote() << texts.exportPdf << m_source.toLocalFile();
        break;
    }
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
    // The limit holds for each run by itself, not for the sum: with 60000 the measuring run and
    // the rendering run may take a minute each, after the suite has had its own.
    m_office.setTimeLimit(milliseconds);
    m_pdfTool->setTimeLimit(milliseconds);
}

void PivraMsOfficeTool::startPdfStep(const QString &pdfPath)
{
    // A step posted by startConvert can still fire after stopConvert.
    if (!m_running)
        return;
    m_pdfTool->setSource(QUrl::fromLocalFile(pdfPath));
    m_pdfTool->setTargetFolder(targetFolder());
    // Set both ways each time, because the PDF tool keeps the flag between conversions: a Word
    // document after a workbook must switch it off again.
    m_pdfTool->setBlankPageRefused(m_application == Excel);
    m_pdfTool->startConvert(m_maxWidth, m_maxHeight);
}

void PivraMsOfficeTool::onOfficeFinished(int error, const QString &pdfPath)
{
    if (!m_running)
        return;
    if (error != ErrorOK) {
        logOfficeFailure(error);
        finishWithError(error);
        return;
    }
    // The job folder stays until the PDF step ends, since the PDF lies in it and is read by every
    // rasteriser run.
    startPdfStep(pdfPath);
}

void PivraMsOfficeTool::onPdfCompleted(const QList<QUrl> &images)
{
    if (!m_running)
        return;
    m_running = false;
    // The pictures are already in the target folder by now, so deleting the job folder does not
    // touch them.
    endJob();
    emit convertCompleted(images);
}

void PivraMsOfficeTool::onPdfFailed(int error)
{
    if (!m_running)
        return;
    // Copied before finishWithError emits, so that a receiver of convertFailed already reads the
    // right value.
    m_outOfSpace = m_pdfTool->isOutOfSpace();
    // The PDF tool logs its failures itself; a blank workbook is logged once more in the
    // application's own words.
    if (m_pdfTool->foundOnlyABlankPage())
        logOfficeFailure(error);
    finishWithError(error);
}

void PivraMsOfficeTool::finishWithError(int error)
{
    if (!m_running)
        return;
    // State and folder are cleared ahead of the signal, because a receiver may call startConvert
    // from its slot. With the signal first, that call would be refused, or endJob would delete the
    // new job's folder.
    m_running = false;
    endJob();
    emit convertFailed(error);
}

void PivraMsOfficeTool::endJob()
{
    delete m_jobFolder;  // the intermediate PDF and the suite's profile go with it
    // Makes a repeated call harmless: deleting a null pointer does nothing, and the destructor
    // calls this even after a finished job.
    m_jobFolder = nullptr;
}
