/*
 * Keeps the views that tools draw on before they are items of the page. stageItemView makes a view
 * with its model and enters both in a map; from there a view leaves by being committed, unstaged
 * or discarded, or by its own destruction. A commit moves the models into the page and the views
 * into its content layer within one transaction, then passes the views to the handover object. The
 * factories give tool handlers a way to stage that survives the loss of the canvas.
 */
#include "MvCanvasStaging.h"

#include <QPointer>
#include <QQuickItem>

#include "KelboLineShape.h"
#include "MvCalligraphyModel.h"
#include "MvCalligraphyShape.h"
#include "MvCanvasView.h"
#include "MvCommitHandover.h"
#include "MvGuardedItems.h"
#include "MvItemModel.h"
#include "MvItemModelList.h"
#include "MvModule.h"
#include "MvPageModel.h"
#include "MvPathShape.h"
#include "MvPolylineModel.h"
#include "MvSelectionView.h"
#include "MvSolidShapeModel.h"
#include "MvVectorImageModel.h"
#include "XTransaction.h"

MvCanvasStaging::MvCanvasStaging(MvCanvasView *canvas)
    : m_canvas(canvas), m_handover(std::make_unique<MvCommitHandover>())
{
}

// Defined here because the unique_ptr needs the complete MvCommitHandover to delete it, and the
// header only declares that class.
MvCanvasStaging::~MvCanvasStaging() = default;

void MvCanvasStaging::finishHandovers()
{
    m_handover->finishAll();
}

qsizetype MvCanvasStaging::pendingHandovers() const
{
    return m_handover->pendingCount();
}

QQuickItem *MvCanvasStaging::stageItemView(MvModuleItem::Type type)
{
    // The model's z comes from the page it is drawn on: nothing is staged without one.
    MvModule *module = m_canvas->module();
    MvPageModel *page = m_canvas->pageModel();
    if (!module || !page)
        return nullptr;
    QQuickItem *view = module->createItemView(type, m_canvas->pageStagingLayer());
    if (!view)
        return nullptr;
    MvItemModel *model = module->createItemModel(type, view, QVariantMap());
    if (!model) {
        // The view is not in the map yet, so this only takes it out of the scene and deletes it.
        unstage(view);
        return nullptr;
    }
    // Defaults and z go to the model first, since applyToView then carries them to the view; in
    // the other order the view would miss them.
    applyDrawingDefaults(model);
    model->setZ(page->items()->nextZOrder());
    model->applyToView(view);
    m_stagedViews.insert(view, model);
    // A handler may delete a view itself; the map must not keep it.
    QObject::connect(view, &QObject::destroyed, m_canvas,
                     [this, view]() { m_stagedViews.remove(view); });
    return view;
}

MvItemModel *MvCanvasStaging::stagedModel(QQuickItem *view) const
{
    return view ? m_stagedViews.value(view, nullptr) : nullptr;
}

// The view leaves the map first, then the scene, so it disappears at once. deleteLater keeps the
// object alive until control returns to the event loop, so callers still on the stack can finish
// with it.
void MvCanvasStaging::unstage(QQuickItem *view)
{
    m_stagedViews.remove(view);
    if (!view)
        return;
    view->setParentItem(nullptr);
    view->deleteLater();
}

void MvCanvasStaging::commitStagedViews(const QList<QQuickItem *> &views)
{
    if (views.isEmpty())
        return;
    MvPageModel *page = m_canvas->pageModel();
    QQuickItem *content = m_canvas->pageContentLayer();
    // Stays null without a page or a content layer, so these cases and a refused transaction share
    // one way out.
    XTransaction *transaction =
        page && content ? page->createTransaction(QStringLiteral("Insert items")) : nullptr;
    if (!transaction) {
        // No page to insert into: nothing is recorded and the views go.
        for (QQuickItem *view : views)
            unstage(view);
        return;
    }

    QList<MvItemModel *> inserted;
    QList<QPointer<QQuickItem>> joined;
    for (QQuickItem *view : views) {
        if (!view)
            continue;
        // Taking the entry out of the map is what protects a committed view from
        // discardStagedViews. List each view once: a second take finds no model, and the view is
        // then unstaged.
        MvItemModel *model = m_stagedViews.take(view);
        if (!model) {
            unstage(view);
            continue;
        }
        // What the handler drew exists on the view, so it is read back into the model before the
        // page receives it.
        model->applyFromView(view);
        page->items()->append(model);
        // Two parents are set: the QObject parent owns the view, the parent item places it in the
        // scene. The staging layer must let go of both roles.
        view->setParent(content);
        view->setParentItem(content);
        model->bindView(view);
        inserted << model;
        joined << view;
    }

    // Collects the models by group name: A and B in "g1" and C without a name give one entry,
    // "g1", holding A and B.
    MvSceneCoordinator::GroupMap groups;
    for (MvItemModel *model : std::as_const(inserted)) {
        if (!model->groupName().isEmpty())
            groups[model->groupName()].first << model;
    }

    // The steps keep what they need guarded: the canvas, the items or the page may be gone
    // by the time an undo or redo runs.
    const QPointer<MvCanvasView> self(m_canvas);
    const QPointer<MvPageModel> target(page);
    const MvGuardedItems items(inserted);
    // Insertion is announced before grouping, so that the groups refer to items already reported.
    transaction->trackDone(page, [self, items, groups]() {
        if (!self)
            return;
        self->coordinator()->notifyInsertItems(items.living());
        if (!groups.isEmpty())
            self->coordinator()->notifyGroupItems(groups);
    });
    transaction->trackUndo(page, [self, items, target]() {
        if (self)
            self->coordinator()->notifyDeleteItems(items.living(), target);
    });
    // Runs for both directions. The selection is cleared before the page is refreshed, so it does
    // not hold on to items that an undo took away.
    transaction->refreshDoneUndo(page, [self, target]() {
        if (!self)
            return;
        if (MvSelectionView *selection = self->selection())
            selection->deselectAll();
        self->refreshPage(target);
    });
    transaction->commit();
    // Comes after the commit, whose callbacks may delete or move views; handOver therefore checks
    // each one again.
    handOver(joined, content);
}

void MvCanvasStaging::handOver(const QList<QPointer<QQuickItem>> &views, const QQuickItem *content)
{
    for (const QPointer<QQuickItem> &view : views) {
        // Skips a view that has died or no longer sits in the content layer it was put in.
        if (!view || view->parentItem() != content)
            continue;
        m_handover->handOver(view, MvItemModel::boundItemOf(view), m_canvas->module(),
                             m_canvas->pageStagingLayer());
    }
}

void MvCanvasStaging::discardStagedViews()
{
    // Works on a copy of the keys, as unstage changes the map too. With the map cleared first, its
    // removals find nothing.
    const QList<QQuickItem *> views = m_stagedViews.keys();
    m_stagedViews.clear();
    for (QQuickItem *view : views)
        unstage(view);
}

// Shapes, vector images and calligraphy each take the settings they have; a model of another kind
// is left as it is. With "lineColor" in `explicitKeys`, a shape keeps its colour but still takes
// the canvas's width, cap, join and dashes.
void MvCanvasStaging::applyDrawingDefaults(MvItemModel *model,
                                           const QStringList &explicitKeys) const
{
    if (!model)
        return;
    const auto unset = [&explicitKeys](const char *key) {
        return !explicitKeys.contains(QLatin1String(key));
    };
    const MvCanvasView *canvas = m_canvas;
    if (auto *shape = qobject_cast<MvShapeModel *>(model)) {
        if (unset("lineColor"))
            shape->setLineColor(canvas->lineColor());
        if (unset("lineWidth"))
            shape->setLineWidth(canvas->lineWidth(), true);
        if (unset("lineCap"))
            shape->setLineCap(canvas->lineCap());
        if (unset("lineJoin"))
            shape->setLineJoin(canvas->lineJoin());
        if (unset("dashPattern"))
            shape->setDashPattern(canvas->lineDashPattern());
        // Tips and fill depend on the kind of shape and are tested separately, on top of the
        // common line settings.
        if (auto *stroke = qobject_cast<MvStrokeShapeModel *>(model)) {
            if (unset("startTip"))
                stroke->setStartTip(canvas->lineStartTip());
            if (unset("endTip"))
                stroke->setEndTip(canvas->lineEndTip());
        }
        if (auto *solid = qobject_cast<MvSolidShapeModel *>(model)) {
            if (unset("fillColor"))
                solid->setFillColor(canvas->fillColor());
        }
    } else if (auto *vector = qobject_cast<MvVectorImageModel *>(model)) {
        if (unset("fillColor"))
            vector->setFillColor(canvas->fillColor());
        if (unset("lineColor"))
            vector->setLineColor(canvas->lineColor());
        if (unset("lineWidth"))
            vector->setLineWidth(canvas->lineWidth());
    } else if (auto *calligraphy = qobject_cast<MvCalligraphyModel *>(model)) {
        if (unset("lineColor"))
            calligraphy->setLineColor(canvas->lineColor());
    }
}

std::function<QQuickItem *()> MvCanvasStaging::viewFactory(MvModuleItem::Type type) const
{
    const QPointer<MvCanvasView> canvas(m_canvas);
    return [canvas, type]() -> QQuickItem * {
        return canvas ? canvas->stageItemView(type) : nullptr;
    };
}

// The staging object is reached through the guarded canvas at each call, so the factory holds no
// pointer to it.
std::function<MvPathShape *()> MvCanvasStaging::pathViewFactory(MvModuleItem::Type type) const
{
    const QPointer<MvCanvasView> canvas(m_canvas);
    return [canvas, type]() -> MvPathShape * {
        if (!canvas)
            return nullptr;
        MvCanvasStaging &staging = canvas->staging();
        QQuickItem *view = staging.stageItemView(type);
        auto *shape = qobject_cast<MvPathShape *>(view);
        // The cast also fails for a null view, hence the second test: only a view that was really
        // staged needs removing.
        if (!shape) {
            if (view)
                staging.unstage(view);
            return nullptr;
        }
        if (auto *polyline = qobject_cast<MvPolylineModel *>(staging.stagedModel(view)))
            polyline->setIsFreehand(true);
        return shape;
    };
}

// Checks the class at run time, where a subclass of `cls` passes as well. The static casts in the
// line and calligraphy factories rely on this check, so do not bypass it there.
QQuickItem *MvCanvasStaging::stageViewOfClass(MvModuleItem::Type type, const QMetaObject &cls)
{
    QQuickItem *view = stageItemView(type);
    if (view && !view->metaObject()->inherits(&cls)) {
        unstage(view);
        return nullptr;
    }
    return view;
}

std::function<KelboLineShape *()> MvCanvasStaging::lineViewFactory(MvModuleItem::Type type) const
{
    const QPointer<MvCanvasView> canvas(m_canvas);
    return [canvas, type]() -> KelboLineShape * {
        return canvas ? static_cast<KelboLineShape *>(canvas->staging().stageViewOfClass(
                   type, KelboLineShape::staticMetaObject))
                      : nullptr;
    };
}

std::function<MvCalligraphyShape *()>
MvCanvasStaging::calligraphyViewFactory(MvModuleItem::Type type) const
{
    const QPointer<MvCanvasView> canvas(m_canvas);
    return [canvas, type]() -> MvCalligraphyShape * {
        return canvas ? static_cast<MvCalligraphyShape *>(canvas->staging().stageViewOfClass(
                   type, MvCalligraphyShape::staticMetaObject))
                      : nullptr;
    };
}
