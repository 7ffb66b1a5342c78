/*
 * Registers three classes of the undo engine as QML types through separate gadget structs; of the
 * three, only the command stack can be created from QML.
 */
#pragma once

#include <QtQml/qqmlregistration.h>

#include "XCommand.h"
#include "XCommandStack.h"
#include "XTransaction.h"

// QML names of the undo engine's classes.

struct MvTransactionForeign
{
    Q_GADGET
    QML_FOREIGN(XTransaction)
    QML_NAMED_ELEMENT(MVLTransaction)
    QML_UNCREATABLE("internal class")
};

struct MvCommandStackForeign
{
    Q_GADGET
    QML_FOREIGN(XCommandStack)
    QML_NAMED_ELEMENT(MVLCommandStack)
};

struct MvCommandForeign
{
    Q_GADGET
    QML_FOREIGN(XCommand)
    QML_NAMED_ELEMENT(MVLCommand)
    QML_UNCREATABLE("internal class")
};
