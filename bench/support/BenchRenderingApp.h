#pragma once

#include <QByteArray>
#include <QGuiApplication>
#include <QString>
#include <QTemporaryDir>

#include <memory>

#include "MvContext.h"
#include "XEnvironment.h"

// The process set-up of the benchmarks that time real frames: the X platform drawing through
// OpenGL on the basic render loop (unless the environment chooses otherwise), a GUI application,
// and the application context keeping its working files in a throw-away home folder.
// Members go in reverse order: the application before the home folder.
class BenchRenderingApp
{
public:
    BenchRenderingApp(int &argc, char **argv)
    {
        setDefault("QT_QPA_PLATFORM", "xcb");
        setDefault("QSG_RHI_BACKEND", "opengl");
        setDefault("QSG_RENDER_LOOP", "basic");
        qputenv("MIRVALE_HOME", m_home.path().toLocal8Bit());
        m_app = std::make_unique<QGuiApplication>(argc, argv);
        XEnvironment::initialize(QStringLiteral("Mirvale"));
        MvContext::installFactory();
    }

private:
    static void setDefault(const char *name, const QByteArray &value)
    {
        if (qEnvironmentVariableIsEmpty(name))
            qputenv(name, value);
    }

    QTemporaryDir m_home;
    std::unique_ptr<QGuiApplication> m_app;
};
