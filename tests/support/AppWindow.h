#pragma once

#include <QImage>
#include <QPointF>
#include <QQmlEngine>
#include <QSize>
#include <QString>
#include <QVariant>

#include <memory>

class QQuickItem;
class QQuickWindow;

// The program's main window as the application makes it (main.qml with its workspace and
// editor), for end-to-end tests: its home and settings in `homePath`, the first-run questions
// answered, no splash. Scripts run in the editor's scope; the mouse goes to what the window
// shows, found by object name. Checks are left to the caller.
class AppWindow
{
public:
    explicit AppWindow(const QString &homePath);
    ~AppWindow();
    AppWindow(const AppWindow &) = delete;
    AppWindow &operator=(const AppWindow &) = delete;

    // Loads and shows the window at `size` and waits for the editor and its first page; false
    // (with errorString()) when anything is missing.
    bool open(const QSize &size);
    QString errorString() const { return m_error; }

    QQuickWindow *window() const { return m_window.get(); }
    QObject *editor() const { return m_editor; }
    QQmlEngine &engine() { return m_engine; }

    // Evaluates `script` with the editor as its scope ("canvas", "mode", "toolBar" ...), and
    // the Mirvale modules imported; a script error is logged as a warning.
    QVariant eval(const QString &script) const;

    // The first visible item named `name` under the window's content, searched depth first
    // (with `within` only under that item); null when none shows.
    QQuickItem *item(const QString &name, QQuickItem *within = nullptr) const;
    // Waits until the item named `name` shows, is enabled and has finished growing (pops grow as
    // they open); null after `timeoutMs`, with what it was still waiting for in `why`.
    QQuickItem *readyItem(const QString &name, QString *why = nullptr, int timeoutMs = 15000) const;
    // The centre of `item` in window coordinates.
    static QPointF centreOf(const QQuickItem *item);
    // The children of `item` that a search through the window may visit. A web engine view's
    // children are left out: they are the engine's own items, compiled without run-time type
    // information, so any call on them through a QQuickItem pointer fails the undefined
    // behaviour sanitizer's type check; the page holds nothing a search by name could find.
    static QList<QQuickItem *> searchableChildren(const QQuickItem *item);

    // Mouse input at window coordinates.
    void press(QPointF at);
    void release(QPointF at);
    void click(QPointF at);
    // Presses at the first point, moves through the others and releases at the last.
    void drag(const QList<QPointF> &points);

    QImage grab() const;

private:
    QString m_home;
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QObject> m_reacher;
    QObject *m_editor = nullptr;
    QString m_error;
};
