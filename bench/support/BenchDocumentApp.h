#pragma once

#include <QGuiApplication>
#include <QQmlEngine>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <memory> // for unique_ptr
#include <vector>

#include "BenchRegistry.h"

// The process set-up of the document benchmarks: the offscreen platform, a private home folder
// (where the readers keep their working folders), a GUI application and the item registry of
// `models`. Members go in reverse order: the registry before its engine, both before the
// application.
class BenchDocumentApp
{
public:
    BenchDocumentApp(int &argc, char **argv, const std::vector<BenchRegistry::Model> &models)
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("MIRVALE_HOME", m_home.path().toUtf8());
        m_app = std::make_unique<QGuiApplication>(argc, argv);
        m_engine = std::make_unique<QQmlEngine>();
        QString error;
        m_registry = BenchRegistry::make(m_engine.get(), models, &error);
        if (!m_registry)
            std::fprintf(stderr, "registry: %s\n", qPrintable(error));
    }

    // Null when the registry could not be made (the reason is printed).
    MvModule *registry() const { return m_registry.get(); }
    QString homePath() const { return m_home.path(); }
    QString homeFilePath(const QString &name) const { return m_home.filePath(name); }

private:
    QTemporaryDir m_home;
    std::unique_ptr<QGuiApplication> m_app;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<MvModule> m_registry;
};
