#pragma once

struct NanoPaint;
struct NanoPath;

// What a tessellator hands its output to. Every function gets `userPtr` first; a null function
// is a no-op (create then counts as success). The tessellator never creates images, so it has
// no texture functions.
struct NanoRenderCallbacks
{
    void *userPtr = nullptr;
    bool edgeAntiAlias = true;

    bool (*renderCreate)(void *userPtr) = nullptr;
    void (*renderViewport)(void *userPtr, float width, float height, float devicePixelRatio) = nullptr;
    void (*renderFill)(void *userPtr, const NanoPaint *paint, float fringe, const NanoPath *paths,
                       int npaths) = nullptr;
    void (*renderStroke)(void *userPtr, const NanoPaint *paint, float fringe, float strokeWidth,
                         const NanoPath *paths, int npaths) = nullptr;
    void (*renderFlush)(void *userPtr) = nullptr;
    void (*renderDelete)(void *userPtr) = nullptr;
};
