#pragma once

class QObject;
class QQmlEngine;

// QML helpers for the framework's C++ side.
class XQml
{
public:
    XQml() = delete;

    // The QML engine that owns the object, else the application context's engine; null when
    // neither exists.
    static QQmlEngine *engine(const QObject *object);
};
