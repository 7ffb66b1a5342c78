/*
 * Finds the visible QFileDialog among the application's top-level widgets and works it with key
 * events. answer() and cancel() both wait for a dialog, send their keys and then wait until none
 * is visible. The waits run the event loop, so a dialog opened from a queued event or timer can
 * appear during them.
 */
#include "FileDialogDriver.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDebug>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>

namespace {

// Applies to each wait separately: five seconds for the dialog to come and five more for it to go.
constexpr int WaitMs = 5000;

QFileDialog *waitForDialog()
{
    QFileDialog *dialog = nullptr;
    if (!QTest::qWaitFor([&] { return (dialog = FileDialogDriver::visibleDialog()) != nullptr; }, WaitMs))
        return nullptr;
    return dialog;
}

bool waitUntilGone()
{
    // Looks for any visible file dialog, so a second one opened straight after the first also
    // counts as still up.
    return QTest::qWaitFor([] { return !FileDialogDriver::visibleDialog(); }, WaitMs);
}

} // namespace

QFileDialog *FileDialogDriver::visibleDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QFileDialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

bool FileDialogDriver::answer(const QString &path)
{
    QFileDialog *dialog = waitForDialog();
    auto *edit = dialog ? dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
    if (!edit)
        return false;
    // The person looks at the dialog: it is the active window and the name field has the focus.
    dialog->activateWindow();
    QApplication::setActiveWindow(dialog);
    edit->setFocus();
    // Clears a name the dialog may have preset, which would otherwise be mixed with the typed
    // path.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, path);
    // The name completion's list may have opened over the field; it takes the first Enter.
    QTest::qWait(100);
    if (QCompleter *completer = edit->completer(); completer && completer->popup()->isVisible())
        QTest::keyClick(completer->popup(), Qt::Key_Escape);
    QTest::keyClick(edit, Qt::Key_Return);
    const bool gone = waitUntilGone();
    if (!gone)
        qWarning() << "the file dialog is still up with" << edit->text();
    return gone;
}

bool FileDialogDriver::cancel()
{
    QFileDialog *dialog = waitForDialog();
    if (!dialog)
        return false;
    QTest::keyClick(dialog, Qt::Key_Escape);
    return waitUntilGone();
}
