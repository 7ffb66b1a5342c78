#pragma once

#include <QObject>

// The result codes every converter reports (Office to PDF, PDF to page images). The values are
// shared with QML and stored in analytics, so they never change.
namespace MvConvertError {
Q_NAMESPACE

enum Code {
    ErrorOK = 0,
    ErrorNotSupported = 1,  // no program for the format, or the program could not start
    ErrorAborted = 2,       // stopped by the caller
    ErrorOpenSource = 3,    // the source could not be read
    ErrorOpenOutput = 4,    // nothing could be written, or nothing came out
    ErrorPermission = 5,    // the document forbids the conversion
    ErrorUnknown = 6,       // any other end of an outside program (crash, time-out)
};
Q_ENUM_NS(Code)

}  // namespace MvConvertError
