#pragma once

#include <QGuiApplication>
#include <QStandardPaths>

// The application object of a fuzz target whose unit needs a GUI application (fonts, colours,
// page settings) but no screen. It lives for the whole run, as libFuzzer never returns.
class OffscreenFuzzApp
{
public:
    static void start(int *argc, char ***argv)
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Settings read by the units stay out of the user's own.
        QStandardPaths::setTestModeEnabled(true);
        new QGuiApplication(*argc, *argv);
    }
};
