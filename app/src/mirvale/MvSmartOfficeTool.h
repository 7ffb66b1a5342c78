#pragma once

#include "MvConvertError.h"
#include "MvConvertTool.h"

#include <QtQml/qqmlregistration.h>

class MvSmartOfficeToolPrivate;

// The front of the second office converter, which the main toolbar takes instead of the regular
// one when the environment option "using.smartoffice" is true. It has the regular converter's
// interface (source, target folder, the signals of a run); its engine does not exist on this
// platform, so every conversion fails at once with ErrorNotSupported, which the toolbar reports
// as a file it cannot read.
//
// Usage from QML:
//   MVLSmartOfficeTool {
//       onConvertFailed: error => showFailure(error)   // ErrorNotSupported, during startConvert
//   }
//
// The target folder starts as "office" in the application's temp folder; only a local folder is
// taken (anything else is refused with a "[FAIL]" log and changes nothing).
class MvSmartOfficeTool : public MvConvertTool
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLSmartOfficeTool)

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

    explicit MvSmartOfficeTool(QObject *parent = nullptr);
    ~MvSmartOfficeTool() override;

    // Emits convertFailed(ErrorNotSupported) before it returns.
    Q_INVOKABLE void startConvert(double maxWidth, double maxHeight);
    // Nothing runs, so nothing is stopped.
    Q_INVOKABLE void stopConvert();

private:
    MvSmartOfficeToolPrivate *d = nullptr;
};
