#pragma once

class QQuickWindow;
class QSGTexture;

// One transparent 4 x 4 texture per window, bound where a paint samples no image. Made on the
// first request on the window's render thread and deleted when the window's scene graph is
// invalidated. Several windows render on their own threads, so the table is locked.
class NanoBlankTextures
{
public:
    NanoBlankTextures() = delete;

    // The window's blank texture, made when missing; null without a window or when the scene
    // graph cannot make one.
    static QSGTexture *forWindow(QQuickWindow *window);
    // Whether the window has one now (no texture is made).
    static bool contains(QQuickWindow *window);
};
