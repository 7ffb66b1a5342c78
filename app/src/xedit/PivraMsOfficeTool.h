#pragma once

#include "MvConvertError.h"
#include "MvConvertTool.h"
#include "MvOfficeBackend.h"
#include "PivraPdfTool.h"

#include <QDir>
#include <QList>
#include <QObject>
#include <QUrl>

class QTemporaryDir;

// Turns a Word, PowerPoint, Excel, Visio or Publisher document, or a PDF, into PNG page pictures.
// An Office document is first converted to PDF by the office suite (MvOfficeBackend) in a fresh
// private job folder; the PDF then goes to the owned PivraPdfTool. QML: "MVLOfficeImportor" in the
// module "Mirvale", normally through MVLOfficeTool.qml.
//
// Usage from QML:
//   MVLOfficeTool {
//       id: officeTool
//       onConvertProgress: (index, total) => busy.text = "%1/%2".arg(index + 1).arg(total)
//       onConvertCompleted: images => importView.openForImages(images)
//       onConvertFailed: error => showFailure(error === MVLOfficeImportor.ErrorPermission)
//   }
//   officeTool.source = fileUrl
//   officeTool.targetFolder = folderUrl      // where the pages go; made when missing
//   officeTool.startConvert(1920, 1080)      // bounds of the first page, in pixels
//   officeTool.stopConvert()                 // Cancel: convertFailed(ErrorAborted) at once
// Exactly one of convertCompleted / convertFailed follows each accepted startConvert; a
// startConvert while a conversion runs is refused and changes nothing. Without the office suite
// or the rasteriser installed, conversions fail with ErrorNotSupported.
class PivraMsOfficeTool : public MvConvertTool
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

    // The programs whose documents convert, by suffix, tried in this order.
    enum Application { NoApplication, Word, PowerPoint, Excel, Visio, Publisher };
    Q_ENUM(Application)

    explicit PivraMsOfficeTool(QObject *parent = nullptr);
    ~PivraMsOfficeTool() override;

    Q_INVOKABLE void startConvert(double maxWidth, double maxHeight);
    Q_INVOKABLE void stopConvert();

    bool isRunning() const;
    PivraPdfTool *pdfTool() const;
    // Time limits of the office suite and of each rasteriser run.
    void setTimeLimit(int milliseconds);

    // The application for a lower-case suffix; NoApplication when none converts it.
    static Application applicationOf(const QString &suffix);

private:
    // One job per application: the document goes through the office suite into a PDF in the
    // job folder, then to the PDF tool. Failures are logged with the application's own texts.
    void convertWord(const QString &sourcePath, const QString &jobFolder);
    void convertExcel(const QString &sourcePath, const QString &jobFolder);
    void convertPowerPoint(const QString &sourcePath, const QString &jobFolder);
    void convertPublisher(const QString &sourcePath, const QString &jobFolder);
    void convertVisio(const QString &sourcePath, const QString &jobFolder);
    void startOfficeJob(Application application, const QString &sourcePath, const QString &jobFolder);
    void logOfficeFailure(int error) const;
    void startPdfStep(const QString &pdfPath);
    void onOfficeFinished(int error, const QString &pdfPath);
    void onPdfCompleted(const QList<QUrl> &images);
    void onPdfFailed(int error);
    void finishWithError(int error);
    void endJob();

    PivraPdfTool *m_pdfTool = nullptr;
    MvOfficeBackend m_office;
    double m_maxWidth = 0;
    double m_maxHeight = 0;
    bool m_running = false;
    Application m_application = NoApplication;
    // Counts the conversions started, so a step posted for an earlier one finds it gone.
    quint64 m_generation = 0;
    QTemporaryDir *m_jobFolder = nullptr;
};
