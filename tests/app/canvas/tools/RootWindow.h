#pragma once

#include "MvContext.h"
#include "XEnvironment.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSettings>
#include <QStandardPaths>
#include <QtDebug>

// The program's root window as the application makes it: its home in `homePath`, the context
// factory installed, the first-run questions answered in the settings (agreement read, analytics
// declined), main.qml loaded into `engine` without its splash, and the window shown at `size`
// and asked to take the focus. Waiting for it to show is left to the caller, which knows whether it needs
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
        answerFirstRunQuestions();

        engine.addImportPath(QStringLiteral("qrc:///qml"));
        engine.setInitialProperties({{QStringLiteral("showsSplash"), false}});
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
        window->show();
        window->requestActivate();
        return window;
    }

    // The agreement of this version was read and the analytics question answered "Disagree".
    static void answerFirstRunQuestions()
    {
        QSettings settings;
        settings.setValue(QStringLiteral("EULAUpdatedDate"), XEnvironment::var(QStringLiteral("EULA.updatedDate")).toString());
        settings.setValue(QStringLiteral("agreePrivacyPolicy"), 1);
        settings.sync();
    }
};
