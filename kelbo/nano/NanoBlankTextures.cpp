/*
 * Keeps a locked table from window to blank texture. forWindow() fills an entry on demand and ties
 * it to the window's sceneGraphInvalidated signal, whose handler dropWindow() removes the entry
 * and deletes the texture.
 */
#include "NanoBlankTextures.h"

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QQuickWindow>
#include <QSGTexture>

namespace {

struct Entry
{
    QSGTexture *texture = nullptr;
    QMetaObject::Connection invalidated;
};

QMutex &tableLock()
{
    static QMutex lock;
    return lock;
}

QHash<QQuickWindow *, Entry> &table()
{
    static QHash<QQuickWindow *, Entry> entries;
    return entries;
}

void dropWindow(QQuickWindow *window)
{
    // take() gives an empty entry for an unknown window, and both steps after the lock then do
    // nothing. Disconnecting matters because a later forWindow() for the same window connects
    // anew.
    Entry entry;
    {
        QMutexLocker locker(&tableLock());
        entry = table().take(window);
    }
    QObject::disconnect(entry.invalidated);
    delete entry.texture;
}

} // namespace

QSGTexture *NanoBlankTextures::forWindow(QQuickWindow *window)
{
    if (!window)
        return nullptr;
    // Held from the lookup to the insertion, so a window cannot get two textures.
    QMutexLocker locker(&tableLock());
    const auto it = table().constFind(window);
    if (it != table().constEnd())
        return it->texture;

    QImage image(4, 4, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::transparent);
    QSGTexture *texture = window->createTextureFromImage(image);
    if (!texture)
        return nullptr;  // asked again at the next draw
    Entry entry;
    entry.texture = texture;
    // Direct: the signal comes on the render thread while the graphics context is current.
    entry.invalidated = QObject::connect(window, &QQuickWindow::sceneGraphInvalidated, window,
                                         [window] { dropWindow(window); }, Qt::DirectConnection);
    table().insert(window, entry);
    return texture;
}

bool NanoBlankTextures::contains(QQuickWindow *window)
{
    QMutexLocker locker(&tableLock());
    return table().contains(window);
}
