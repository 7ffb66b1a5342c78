#pragma once

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QSet>
#include <QString>

#include "MvCanvasTouchHandler.h"

class MvItemModel;
class MvPathShape;
class QQuickItem;

// The stroke-deleting eraser: one contact draws a trail on the canvas's deathray shape, and
// every pen or calligraphy stroke the trail crosses is marked (its view's state "active").
// At finish the marks are cleared and, with commit, the coordinator is asked for the marked
// strokes; once it grants them (maybe later, after a room round trip) those still on the
// current page are deleted in one "Delete items" transaction. Locked and grouped strokes and
// every other kind of item are never marked.
//
// The grant works on guarded pointers only: the handler, the canvas and any stroke may be gone
// by the time it arrives, and whatever is gone is skipped.
//
// Cost per move: one rectangle test per child view of the page, and the band test for the
// strokes whose frame the band's box meets.
class MvDeathrayHandler : public MvCanvasTouchHandler
{
public:
    // The narrowest band tested (page units), so that a thin trail still hits.
    static constexpr double MinBandWidth = 0.1;

    explicit MvDeathrayHandler(MvCanvasView *canvas);
    ~MvDeathrayHandler() override;

    bool touchBegin(int id, const QPointF &pos, double width, const MvTouchContext &context) override;
    bool touchUpdate(int id, const QPointF &pos, double width, int modifiers) override;
    bool finish(bool commit) override;

    // The objectNames of the strokes marked so far.
    QSet<QString> hitNames() const { return m_hitNames; }

    // Deletes the granted items that are still items of the canvas's current page and clears
    // the selection; nothing when refused or when the canvas is gone.
    static void deleteGranted(const QPointer<MvCanvasView> &canvas,
                              const QList<QPointer<MvItemModel>> &items, bool granted);

private:
    void checkHits(const QPointF &from, const QPointF &to);
    bool isHit(QQuickItem *child, MvItemModel *model, const QPointF &p0, const QPointF &p1,
               double band) const;

    QPointer<MvPathShape> m_trailShape;
    QSet<QString> m_hitNames;
    QPointF m_lastPoint;
    int m_touchId = 0;
    bool m_isActive = false;
};
