#pragma once

#include "KelboQrCode.h"

#include <QtQml/qqmlregistration.h>

// The framework's QR code item as QML sees it.
struct MvQrCodeForeign
{
    Q_GADGET
    QML_FOREIGN(KelboQrCode)
    QML_NAMED_ELEMENT(MVLQRCode)
};
