#pragma once

#include <QMap>
#include <QMetaObject>
#include <QPointer>
#include <QStringList>

#include <functional> // for function
#include <memory>     // for unique_ptr

#include "MvModuleItem.h"

class KelboLineShape;
class MvCalligraphyShape;
class MvCanvasView;
class MvCommitHandover;
class MvItemModel;
class MvPathShape;
class QQuickItem;

// The views tool handlers draw before they become items. A staged view lives in the canvas's
// staging layer with a model of its own, carries the canvas's drawing defaults and the current
// page's next z, and stays the canvas's until the handler commits it (one "Insert items" step on
// the page) or the gesture ends, when whatever is left is deleted.
//
// The view factories handed to the handlers stage through the canvas they were made for and
// yield null once it is gone.
//
// Owned by the canvas, for which it keeps the staging map. Main thread only.
class MvCanvasStaging
{
public:
    explicit MvCanvasStaging(MvCanvasView *canvas);
    ~MvCanvasStaging();

    // A new view and model of `type` in the staging layer, with the drawing defaults and the
    // page's next z. Null (and nothing left behind) without a page, registry, view or model.
    QQuickItem *stageItemView(MvModuleItem::Type type);
    // The staged model of `view`; null when the view is not staged.
    MvItemModel *stagedModel(QQuickItem *view) const;
    // Forgets `view` and deletes it.
    void unstage(QQuickItem *view);
    // Inserts the staged models of `views` into the current page in one "Insert items"
    // transaction; views without a staged model are deleted. Without a page every view is
    // deleted and nothing is recorded. The views join the page's content layer at once, but
    // are drawn there only from the frame after the next one (MvCommitHandover).
    void commitStagedViews(const QList<QQuickItem *> &views);
    // Has the committed views still shown by stand-ins drawn on the page now: for a page or
    // scene about to leave the canvas.
    void finishHandovers();
    // Committed views still shown by stand-ins.
    qsizetype pendingHandovers() const;
    // Deletes every view still staged (never committed) and forgets the staging map.
    void discardStagedViews();
    // Sets the canvas's drawing defaults on `model`, except the properties named in
    // `explicitKeys`.
    void applyDrawingDefaults(MvItemModel *model, const QStringList &explicitKeys = {}) const;

    // ---- view factories bound to the canvas and an item type ----
    std::function<QQuickItem *()> viewFactory(MvModuleItem::Type type) const;
    // Returns the staged view as a path shape; a staged view that is no path shape (tables) is
    // unstaged and deleted and the factory returns null. A staged MvPolylineModel is marked
    // freehand (isFreehand true).
    std::function<MvPathShape *()> pathViewFactory(MvModuleItem::Type type) const;
    // Like pathViewFactory for lines and brush strokes: a staged view of another class is
    // unstaged and deleted and the factory returns null.
    std::function<KelboLineShape *()> lineViewFactory(MvModuleItem::Type type) const;
    std::function<MvCalligraphyShape *()> calligraphyViewFactory(MvModuleItem::Type type) const;

private:
    // Hands the views that joined `content` over to the page (MvCommitHandover).
    void handOver(const QList<QPointer<QQuickItem>> &views, const QQuickItem *content);
    // Stages a view of `type`; null (and nothing left staged) unless it is a `cls`.
    QQuickItem *stageViewOfClass(MvModuleItem::Type type, const QMetaObject &cls);

    MvCanvasView *m_canvas;
    QMap<QQuickItem *, MvItemModel *> m_stagedViews;
    std::unique_ptr<MvCommitHandover> m_handover;
};
