#pragma once

#include <QList>
#include <QPointer>
#include <QQuickItem>

class MvCanvasView;
class MvItemModel;
class MvPageModel;
class XTransaction;

// The end of one wipe of the wiping eraser: turns the erase pieces that the wiped stroke views
// hold into model changes in one "Wipe polyline" transaction on the page, then lets the views
// paint their models again. Everything is held through guarded pointers, because the commit
// may wait for the room to grant the strokes: a stroke whose view or model is gone by then is
// left out, a page or canvas that is gone commits nothing.
//
// Per wiped stroke: no piece left deletes it from the page; otherwise the model keeps the
// first piece and every further piece becomes a copy, stacked between the stroke and the item
// above it (z + l * g with g = gap / (further pieces + 1), or g = 1 for the topmost item). The
// done step refreshes the page and tells the coordinator of the inserted, deleted and updated
// items; the undo step the reverse. Cost: one pass over the page's items for the stacking,
// then O(points) per wiped stroke.
class MvWipeCommit
{
public:
    struct Stroke
    {
        QPointer<QQuickItem> view;
        QPointer<MvItemModel> model;
        bool isCalligraphy = false;
    };

    // `touched`: every view the wipe cut into (its pieces are cleared at release);
    // `calligraphies`: the calligraphy views whose outline simplification the wipe paused.
    MvWipeCommit(MvCanvasView *canvas, MvPageModel *page, QList<Stroke> wiped,
                 QList<QPointer<QQuickItem>> touched, QList<QPointer<QQuickItem>> calligraphies);

    bool isEmpty() const { return m_wiped.isEmpty(); }
    // The models of the wiped strokes that still exist.
    QList<MvItemModel *> models() const;

    // Applies the pieces to the models. False, with no model changed, when nothing is left to
    // commit or the page cannot open a transaction ("[FAIL]" logged).
    bool commit();
    // Drops the views' pieces and resumes the calligraphy simplification; with `refresh` the
    // page is refreshed too (a committed wipe has just been refreshed by its done step). Run
    // once the wipe is committed or given up.
    void release(bool refresh);

private:
    struct Result
    {
        QList<MvItemModel *> inserted;
        QList<MvItemModel *> deleted;
        QList<MvItemModel *> updated;
    };
    void applyPolyline(const Stroke &stroke, double above, Result &result);
    void applyCalligraphy(const Stroke &stroke, double above, Result &result);
    // Per stroke, the lowest z of the page above the stroke's z; NaN for the topmost.
    static QList<double> nextZAbove(MvPageModel *page, const QList<Stroke> &strokes);
    // The z step between copies of a stroke at z with `copies` copies.
    static double zStep(double z, double above, int copies);
    void registerSteps(XTransaction *transaction, const Result &result);

    QPointer<MvCanvasView> m_canvas;
    QPointer<MvPageModel> m_page;
    QList<Stroke> m_wiped;
    QList<QPointer<QQuickItem>> m_touched;
    QList<QPointer<QQuickItem>> m_calligraphies;
};
