#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>

class QApplication;

// Start-up and shut-down of the program: the single-instance lock, the command line, the QML
// engine and root window, projects handed over by the system, and the tear-down in reverse order.
class MvStartup
{
public:
    MvStartup() = delete;

    // Runs the program with the given root QML file; returns main()'s exit code.
    static int run(int argc, char *argv[], const QUrl &rootUrl);

    // Brings a project (a QUrl or a text) into the running window through the main queue's task
    // "openProject". While one such task is pending, further requests are dropped.
    static void openProject(const QVariant &project);

    // The URL that a project value names; empty when there is none or its scheme is refused.
    static QUrl projectUrl(const QVariant &project);

    // Whether a URL handed over by the system is a document this program opens.
    static bool acceptsHandOver(const QUrl &url);

    // Where the single-instance lock lives: a per-user temporary folder.
    static QString lockFilePath();

private:
    enum class ParseResult { Run, ExitSuccess, ExitFailure };

    static ParseResult parseCommandLine(const QApplication &application, QVariantMap &options);
    static void requestPermissions();
};
