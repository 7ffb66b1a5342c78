#pragma once

#include "PivraMsOfficeTool.h"

#include <QtQml/qqml.h>

// The QML name of the Office and PDF converter: "MVLOfficeImportor" in the module "Mirvale".
// The class lives in the conversion library and registers in no module of its own.
struct MvOfficeImportorForeign
{
    Q_GADGET
    QML_FOREIGN(PivraMsOfficeTool)
    QML_NAMED_ELEMENT(MVLOfficeImportor)
};
