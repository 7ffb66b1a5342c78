/*
 * Finds a QML engine for an object, falling back to the application context's engine.
 */
#include "XQml.h"

#include "KelboContext.h"

#include <QQmlEngine>

QQmlEngine *XQml::engine(const QObject *object)
{
    if (object) {
        if (QQmlEngine *own = qmlEngine(object))
            return own;
    }
    return KelboContext::hasInstance() ? KelboContext::instance()->engine() : nullptr;
}
