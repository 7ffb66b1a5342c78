#pragma once

#include <QList>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class MvCanvasView;
class QObject;
class QQmlEngine;
class QQuickItem;
class QQuickWindow;
class RecordingCoordinator;
class XCommandStack;

// The real editor as the workspace makes it (registry, canvas, selection, toolbars and the
// components it creates) in a window of its own, with a recording coordinator on its canvas.
// A test adds its own imports and root-item members (properties, functions, extra items) to the
// harness QML, and drives the editor through eval() and real mouse input.
//
// The caller installs the test application context first (TestAppContext.h); the harness owns
// the engine, the window and the QML, and drops them in its destructor or in unload().
class EditorHarness
{
public:
    EditorHarness();
    ~EditorHarness();

    // Builds the harness named `name` (used in its URL). `imports` are extra import lines;
    // `rootMembers` goes inside the root item, whose `editor` is the MVLEditor and `module` the
    // registry. False with errorString() when the QML does not load or lacks an editor.
    bool load(const QString &name, const QString &imports = {}, const QString &rootMembers = {},
              QSize size = QSize(1920, 1080));
    void unload();
    QString errorString() const { return m_error; }

    // Runs a script in the root item's scope; a failing script prints a warning the test sees.
    QVariant eval(const QString &script) const;

    // The first item of that object name under `under` (the window's content by default). Bars
    // made once are kept hidden and several hold buttons of one name: a shown one is preferred.
    QQuickItem *itemNamed(const QString &name, QQuickItem *under = nullptr) const;
    // Waits until the named item is shown, enabled, opaque and at its full size (pops grow as
    // they open), then clicks its middle with the mouse. Fails the current test otherwise.
    void click(const QString &name, QQuickItem *under = nullptr);
    void clickAt(QQuickItem *item, QPointF at);

    // The room notifications the canvas sent, in call order.
    QStringList notifications() const;

    QQuickWindow *window() const { return m_window.get(); }
    QObject *root() const { return m_root; }
    QQuickItem *editor() const { return m_editor; }
    MvCanvasView *canvas() const { return m_canvas; }
    XCommandStack *stack() const { return m_stack; }
    RecordingCoordinator *coordinator() const { return m_coordinator; }

private:
    bool fail(const QString &error);

    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QObject *m_root = nullptr;
    QQuickItem *m_editor = nullptr;
    MvCanvasView *m_canvas = nullptr;
    XCommandStack *m_stack = nullptr;
    RecordingCoordinator *m_coordinator = nullptr;
    QString m_error;
};
