#pragma once

#include <QPointF>

#include "MvTouchContext.h"

// The interface of every canvas tool handler. The canvas holds handlers through shared pointers
// and calls exactly one at a time: the handler of its mode, or its navigate handler while the
// user pans. Positions are in canvas item coordinates; `width` is the contact width in canvas
// units; `modifiers` is the integer value of Qt::KeyboardModifiers.
//
// The canvas uses only these answers: acceptsHover (hover events are delivered exactly when it
// is true, asked again after every finish), and click and longPress (true consumes the rest of
// the gesture: later moves and releases are dropped and the closing finish gets commit false).
// A handler answers false when a call does not concern it (unknown contact, nothing open).
//
// Handlers are plain classes, main thread only. A handler must accept finish() when no gesture
// is open (the canvas finishes at the start of every new gesture) and may be destroyed after a
// finish at any time.
class MvTouchHandler
{
public:
    MvTouchHandler() = default;
    virtual ~MvTouchHandler() = default;
    MvTouchHandler(const MvTouchHandler &) = delete;
    MvTouchHandler &operator=(const MvTouchHandler &) = delete;

    virtual bool acceptsHover() { return false; }
    virtual bool hover(const QPointF &pos, int modifiers)
    {
        Q_UNUSED(pos)
        Q_UNUSED(modifiers)
        return true;
    }
    // `pos` is the position of the last press.
    virtual bool click(const QPointF &pos, int tapCount, int modifiers)
    {
        Q_UNUSED(pos)
        Q_UNUSED(tapCount)
        Q_UNUSED(modifiers)
        return false;
    }
    virtual bool longPress(const QPointF &pos)
    {
        Q_UNUSED(pos)
        return false;
    }
    virtual bool touchBegin(int id, const QPointF &pos, double width, const MvTouchContext &context)
    {
        Q_UNUSED(id)
        Q_UNUSED(pos)
        Q_UNUSED(width)
        Q_UNUSED(context)
        return true;
    }
    virtual bool touchUpdate(int id, const QPointF &pos, double width, int modifiers)
    {
        Q_UNUSED(id)
        Q_UNUSED(pos)
        Q_UNUSED(width)
        Q_UNUSED(modifiers)
        return true;
    }
    virtual bool touchEnd(int id, const QPointF &pos, double width, int modifiers)
    {
        Q_UNUSED(id)
        Q_UNUSED(pos)
        Q_UNUSED(width)
        Q_UNUSED(modifiers)
        return true;
    }
    virtual bool finish(bool commit)
    {
        Q_UNUSED(commit)
        return true;
    }
};
