#pragma once

#include "MvContext.h"
#include "XEnvironment.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QtDebug>

// The program's root window as the application makes it: its home in `homePath`, the context
// factory installed, main.qml loaded into `engine` and the window resized to `size` and asked
// to take the focus. Waiting for it to show is left to the caller, which knows whether it needs
// the focus or only the frames.
class RootWindow
{
public:
    RootWindow() = delete;

    // The window, or null with a "[FAIL]" warning when main.qml did not give exactly one.
    static QQuickWindow *load(QQmlApplicationEngine &engine, const QString &homePath, const QSize &size)
    {
        qputenv("MIRVALE_HOME", homePath.toLocal8Bit());
        QStandardPaths::setTestModeEnabled(true);
        XEnvironment::initialize(QStringLiteral("Mirvale"));
        MvContext::installFactory();

        engine.addImportPath(QStringLiteral("qrc:///qml"));
        engine.load(QUrl(QStringLiteral("qrc:///qml/Mirvale/main.qml")));
        if (engine.rootObjects().size() != 1) {
            qWarning() << "[FAIL] main.qml gave" << engine.rootObjects().size() << "root objects";
            return nullptr;
        }
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
        if (!window) {
            qWarning() << "[FAIL] main.qml's root is not a window";
            return nullptr;
        }
        window->resize(size);
        window->requestActivate();
        return window;
    }
};
