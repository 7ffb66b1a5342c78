#pragma once

#include "MvContext.h"
#include "XEnvironment.h"

#include <QSettings>
#include <QStandardPaths>
#include <QString>

// The application context as the program makes it, working in a home folder of the test's own
// with empty test-mode settings. For tests that link the "mirvale" library.
inline void installTestAppContext(const QString &homePath)
{
    qputenv("MIRVALE_HOME", homePath.toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    QSettings().clear();
    XEnvironment::initialize(QStringLiteral("Mirvale"));
    MvContext::installFactory();
}
