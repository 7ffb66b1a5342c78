/*
 * Builds the object that carries the platform layer's signals to listeners.
 */
#include "XPlatformNotifications.h"

XPlatformNotifications::XPlatformNotifications(QObject *parent)
    : QObject(parent)
{
}
