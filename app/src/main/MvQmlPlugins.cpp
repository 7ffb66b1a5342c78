#include <QtQml/qqmlextensionplugin.h>

// The QML modules with C++ types are linked statically; these imports register their plugins
// before main() runs. The modules made of QML files only have no plugin: their qmldir and files
// come with the resources that linking their libraries brings in.
Q_IMPORT_QML_PLUGIN(MirvalePlugin)
Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)
Q_IMPORT_QML_PLUGIN(Mirvale_ViewsPlugin)
