#include <QtQml/qqmlextensionplugin.h>

// The QML modules are linked statically; these imports register them before main() runs.
Q_IMPORT_QML_PLUGIN(MirvalePlugin)
Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)
Q_IMPORT_QML_PLUGIN(Mirvale_ViewsPlugin)
