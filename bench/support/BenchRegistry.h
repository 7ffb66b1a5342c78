#pragma once

#include <QByteArray>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QString>
#include <QUrl>

#include <memory>  // for unique_ptr
#include <utility> // for pair
#include <vector>

#include "MvModule.h"

// The item registry of the document benchmarks: the real model types of a few kinds, declared
// in QML as the application does, with plain scenes and pages and plain items as views. The
// program using it imports the Mirvale.Models plugin (Q_IMPORT_QML_PLUGIN).
class BenchRegistry
{
public:
    // An item kind's key ("TypeRect") and the QML model type made for it.
    using Model = std::pair<const char *, const char *>;

    // The registry of `models` made in `engine`; null, with QML's reason in `error`, when it
    // cannot be made.
    static std::unique_ptr<MvModule> make(QQmlEngine *engine, const std::vector<Model> &models,
                                          QString *error)
    {
        QQmlComponent component(engine);
        component.setData(qml(models), QUrl(QStringLiteral("qrc:/BenchRegistry.qml")));
        std::unique_ptr<MvModule> module(qobject_cast<MvModule *>(component.create()));
        if (!module && error)
            *error = component.errorString();
        return module;
    }

private:
    static QByteArray qml(const std::vector<Model> &models)
    {
        QByteArray text = "import QtQuick\n"
                          "import Mirvale.Models\n"
                          "MVLModule {\n"
                          "    sceneModel: Component { MVLSceneModel {} }\n"
                          "    pageModel: Component { MVLPageModel {} }\n"
                          "    pageView: Component { Item {} }\n";
        for (const auto &[kind, model] : models) {
            text += QByteArray("    MVLModuleItem { type: MVLModuleItem.") + kind
                    + "; model: Component { " + model + " {} } view: Component { Item {} } }\n";
        }
        return text + "}\n";
    }
};
