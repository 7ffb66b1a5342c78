#pragma once

#include <QString>

class QFileDialog;

// The Qt file dialog (the one the platform dialogs fall back to in a QApplication), answered as
// a person would: by typing into it and pressing keys.
class FileDialogDriver
{
public:
    // The file dialog that is up; null when none is.
    static QFileDialog *visibleDialog();
    // Types `path` into the dialog that comes up and presses Enter; false when no dialog came
    // within five seconds or it stayed up.
    static bool answer(const QString &path);
    // Closes the dialog that comes up with Escape; false when none came or it stayed up.
    static bool cancel();
};
