#pragma once

#include <QUrl>

// Start-up and shut-down of the program.
class MvStartup
{
public:
    MvStartup() = delete;

    // Runs the program with the given root QML file; returns main()'s exit code.
    static int run(int argc, char *argv[], const QUrl &rootUrl);
};
