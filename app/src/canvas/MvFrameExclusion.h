#pragma once

class QQuickItem;

// Leaves an item's nodes out of the window's frame while the item still reads as visible and
// takes input. The window builds its frame only from children meant to be visible; input and
// `visible` follow the effective visibility, which an excluded item keeps as a shown one.
//
// The page picture draws the page holder's views this way, and a freshly committed view waits
// out one frame this way. The one place that touches Qt's private item state for it.
class MvFrameExclusion
{
public:
    // To be called again whenever the visibility of the item's parent changes, which would
    // work out the item's visibility from its flag and hide it.
    static void keepOutOfFrame(QQuickItem *item);
    // Back into the frame, with its visibility worked out from its parent again.
    static void bringIntoFrame(QQuickItem *item);
    // Back to a plain shown item's flag, without touching the frame: for an item off every
    // layer, whose next parent works out its visibility from the flag.
    static void forget(QQuickItem *item);
    static bool isOutOfFrame(const QQuickItem *item);
};
