#pragma once

#include <QColor>
#include <QImage>
#include <QQmlEngine>
#include <QSize>
#include <QString>
#include <QUrl>

#include <memory>

class QQuickItem;
class QQuickWindow;

// A root item built from QML text and shown in a window of its own, for tests that check the
// pixels of real frames. The test builds the item, adds what it needs from C++, then shows it;
// every grab renders a fresh frame. The engine imports from qrc:/qml, where the application's
// QML modules live.
class PixelWindow
{
public:
    PixelWindow();
    ~PixelWindow();
    PixelWindow(const PixelWindow &) = delete;
    PixelWindow &operator=(const PixelWindow &) = delete;

    QQmlEngine &engine() { return m_engine; }

    // Builds the root item from `qml`, with `url` as its location; null when the text does not
    // make an item (errorString() says why).
    QQuickItem *load(const QByteArray &qml, const QUrl &url);
    QString errorString() const { return m_error; }

    // Puts the root item into a window of `size`, shows it and waits until it is exposed.
    bool show(const QSize &size);
    // Deletes the root item, then the window.
    void close();

    QQuickItem *root() const { return m_root; }
    QImage grab();

private:
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem *m_root = nullptr;
    QString m_error;
};

// True when each channel of `seen` is within `tolerance` of `want` (alpha is not compared).
bool colourNear(const QColor &seen, const QColor &want, int tolerance = 8);
