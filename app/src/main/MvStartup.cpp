#include "MvStartup.h"

#include <QApplication>
#include <QQmlApplicationEngine>

int MvStartup::run(int argc, char *argv[], const QUrl &rootUrl)
{
    QApplication application(argc, argv);
    QQmlApplicationEngine engine;
    engine.load(rootUrl);
    if (engine.rootObjects().isEmpty())
        return 1;
    return application.exec();
}
