#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// What the desktop offers the floating tool. The tool is a frameless, stay-on-top, transparent
// window placed at global positions: that takes X11 (Wayland ignores global positions and
// stay-on-top), a window manager that keeps windows on top, and a compositor, without which a
// transparent window shows black instead of the desktop under it.
class MvFloatingDesktop : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLFloatingDesktop)
    QML_SINGLETON
    // Whether the platform is X11 at all (the setting is offered only there).
    Q_PROPERTY(bool isX11 READ isX11 CONSTANT)

public:
    explicit MvFloatingDesktop(QObject *parent = nullptr);

    bool isX11() const;
    // Empty when the floating tool can be shown now; otherwise what is missing, for the log.
    // Asked on every entry: a window manager or compositor may come and go while the program runs.
    Q_INVOKABLE QString missingSupport() const;
};
