#include <QCoreApplication>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>

// The document types (the scene loader) form the QML module "Mirvale.Documents", built from
// this library, which sits above the models. QML reaches them through "import Mirvale.Models":
// that module imports this one as soon as the application object exists. Linking this object
// file (through the documentqml target) is all a program needs.
Q_IMPORT_QML_PLUGIN(Mirvale_DocumentsPlugin)

static void importDocumentsIntoModels()
{
    qmlRegisterModuleImport("Mirvale.Models", QQmlModuleImportModuleAny, "Mirvale.Documents",
                            QQmlModuleImportLatest);
}
Q_COREAPP_STARTUP_FUNCTION(importDocumentsIntoModels)
