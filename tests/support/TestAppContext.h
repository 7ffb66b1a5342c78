#pragma once

#include "MvContext.h"
#include "XEnvironment.h"

#include "QmlWarnings.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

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

// The application context of a Quick Test program: working folders in `<home>/home`, the user's
// settings in `<home>/config`, and the Basic style the program forces.
inline void installQuickTestContext(const QTemporaryDir &home)
{
    qputenv("MIRVALE_HOME", home.filePath(QStringLiteral("home")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    XEnvironment::initialize(QStringLiteral("Mirvale"));
    MvContext::installFactory();
}

// A Quick Test engine that finds the program's QML modules and offers the shared warning
// collector to the test files as `qmlWarnings`.
inline void prepareQuickTestEngine(QQmlEngine *engine)
{
    engine->addImportPath(QStringLiteral("qrc:///qml"));
    engine->rootContext()->setContextProperty(QStringLiteral("qmlWarnings"), &QmlWarnings::instance());
}
