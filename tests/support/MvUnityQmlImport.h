#pragma once

// Put before every test source of a family's unity batch (mv_add_test_family). Qt's
// Q_IMPORT_QML_PLUGIN defines a class and an object named after the plugin, so two tests of one
// batch that import the same plugin would define them twice; here every import gets names of its
// own. A plugin imported by several tests is registered once per import, as it always was in a
// family whose tests import it in separate files.
#include <QtCore/qplugin.h>
#include <QtQml/qqmlextensionplugin.h>

#define MV_IMPORT_QML_PLUGIN_NUMBERED(PLUGIN, n) MV_IMPORT_QML_PLUGIN_NAMED(PLUGIN, n)
#define MV_IMPORT_QML_PLUGIN_NAMED(PLUGIN, n)                                                 \
    extern const QT_PREPEND_NAMESPACE(QStaticPlugin) qt_static_plugin_##PLUGIN();              \
    namespace {                                                                              \
    [[maybe_unused]] const bool mvQmlPluginImported##n =                                     \
        (QT_PREPEND_NAMESPACE(qRegisterStaticPluginFunction)(qt_static_plugin_##PLUGIN()), true); \
    }

#undef Q_IMPORT_QML_PLUGIN
#define Q_IMPORT_QML_PLUGIN(PLUGIN) MV_IMPORT_QML_PLUGIN_NUMBERED(PLUGIN, __COUNTER__)
