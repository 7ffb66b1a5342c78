#pragma once

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRectF>

#include <memory>  // for the inner trail handler

#include "MvCanvasTouchHandler.h"
#include "MvStrokeGrid.h"

class MvItemModel;
class MvLaserPointerHandler;
class QQuickItem;

// The wiping eraser: one contact wipes the parts of pen strokes (and, with the environment
// option "using.calligraphy.eraser", of calligraphy strokes) that its head passes over. During
// the wipe only the stroke views change (their erase pieces); at finish, whatever the commit
// flag, the room is asked for the wiped strokes and, once it grants them, the pieces become
// model changes in one "Wipe polyline" transaction (MvWipeCommit). A refusal drops the wipe.
// The trail and head are drawn by an inner laser-pointer handler on the canvas's eraser shape.
//
// Refusals: a read-only or acquiring coordinator, a wipe already open, no eraser head.
//
// Candidates are fixed when the wipe begins (unlocked, ungrouped strokes among the page's
// views) and indexed by their page rectangles, so a move visits only the strokes near the
// eraser: its cost does not grow with the page.
class MvEraserHandler : public MvCanvasTouchHandler
{
public:
    // The shortest wiping step (page units).
    static constexpr double MinStep = 0.25;
    // Steps closer than this count as a tap.
    static constexpr double TapLength = 1e-12;

    explicit MvEraserHandler(MvCanvasView *canvas);
    ~MvEraserHandler() override;

    bool touchBegin(int id, const QPointF &pos, double width, const MvTouchContext &context) override;
    bool touchUpdate(int id, const QPointF &pos, double width, int modifiers) override;
    bool finish(bool commit) override;

    bool isActive() const { return m_isActive; }
    bool usesCalligraphyEraser() const { return m_usingCalligraphyEraser; }
    void setUsesCalligraphyEraser(bool on) { m_usingCalligraphyEraser = on; }
    MvLaserPointerHandler *trail() const { return m_trail.get(); }
    // The eraser radius (canvas units) of a head item: half its width for an oval head, else
    // the mean of the shorter half side and the half diagonal.
    static double headRadius(const QQuickItem *head);

private:
    struct Candidate
    {
        QPointer<QQuickItem> view;
        QPointer<MvItemModel> model;
        QRectF frame;  // item coordinates, grown by the frame margins
        bool isCalligraphy = false;
        bool isTouched = false;
        bool isWiped = false;
    };

    void collectCandidates();
    void wipe(const QPointF &from, const QPointF &to);
    bool wipeView(Candidate &candidate, const QPointF &a, const QPointF &b, double radius,
                  double step);

    std::unique_ptr<MvLaserPointerHandler> m_trail;
    QPointer<QQuickItem> m_eraserHead;
    // Fixed at begin and kept until the next begin, so that finishing costs what the wipe
    // touched, not the page.
    QList<Candidate> m_candidates;
    MvStrokeGrid m_grid;
    // Indices into m_candidates: the views the wipe cut into, and the calligraphy views.
    QList<int> m_touched;
    QList<int> m_calligraphies;
    QPointF m_lastPoint;
    int m_touchId = 0;
    bool m_isActive = false;
    bool m_usingCalligraphyEraser = false;
};
