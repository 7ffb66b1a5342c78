#pragma once

#include "MvMyScriptTool.h"

#include <QtQml/qqml.h>

// The QML name of the handwriting recogniser: "MVLMyScriptTool" in the module "Mirvale". The
// class lives in the canvas library, which calls it, and registers in no module of its own.
struct MvMyScriptToolForeign
{
    Q_GADGET
    QML_FOREIGN(MvMyScriptTool)
    QML_NAMED_ELEMENT(MVLMyScriptTool)
};
