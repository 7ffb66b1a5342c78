// A program of its own for the stored custom colour list: it loads a real colour panel in a new
// process (settings in $XDG_CONFIG_HOME), does one thing and prints what the panel then shows.
//
//   colorlistprobe write '<JSON array>'   stores the array as QML stores it
//   colorlistprobe read                   prints the panel's list
//   colorlistprobe add <colour>           adds a colour through the panel
//   colorlistprobe delete <index>         deletes an entry through the panel (as the pen's use)
//
// The output is one JSON object: {"list": [...], "model": [...]}, the panel's list and its
// model's colours (the add cell as "AddNew").

#include "MvContext.h"
#include "XEnvironment.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExpression>

#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("MirvaleTests"));
    QCoreApplication::setApplicationName(QStringLiteral("colorlist"));
    XEnvironment::initialize(QStringLiteral("Mirvale"));
    MvContext::installFactory();
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: colorlistprobe write|read|add|delete [argument]\n");
        return 2;
    }
    const QString command = args.at(1);
    const QString argument = args.value(2);

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:///qml"));
    QQmlComponent component(&engine);
    component.setData(R"(
import QtQuick
import Mirvale

MVLColorPanel {
    width: 320
    height: 290

    function write(json) {
        MVLContext.setSetting("customColorList", JSON.parse(json))
        resetCustomColorListFromSettings()
    }

    function deleteAt(index) {
        setModeCustomizedColorIndex(penMode, index)
        updateCustomColorModel("Delete", customColorList[index])
    }

    function report() {
        const model = []
        for (let i = 0; i < customColorModel.count; ++i)
            model.push(customColorModel.get(i).elementColor)
        return JSON.stringify({ list: customColorList, model: model })
    }
}
)",
                      QUrl(QStringLiteral("qrc:/colorlistprobe.qml")));
    std::unique_ptr<QObject> panel(component.create());
    if (!panel) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    bool ok = true;
    if (command == QLatin1String("write"))
        ok = QMetaObject::invokeMethod(panel.get(), "write", Q_ARG(QVariant, argument));
    else if (command == QLatin1String("add"))
        ok = QMetaObject::invokeMethod(panel.get(), "updateCustomColorModel",
                                       Q_ARG(QVariant, QStringLiteral("Add")), Q_ARG(QVariant, argument));
    else if (command == QLatin1String("delete"))
        ok = QMetaObject::invokeMethod(panel.get(), "deleteAt", Q_ARG(QVariant, argument.toInt()));
    else if (command != QLatin1String("read"))
        ok = false;
    if (!ok) {
        std::fprintf(stderr, "command failed: %s\n", qPrintable(command));
        return 1;
    }
    QVariant report;
    QMetaObject::invokeMethod(panel.get(), "report", Q_RETURN_ARG(QVariant, report));
    std::printf("%s\n", qPrintable(report.toString()));
    return 0;
}
