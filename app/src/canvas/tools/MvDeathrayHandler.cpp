/*
 * Marks the strokes a contact's trail crosses and deletes them once the contact ends. touchBegin
 * and touchUpdate feed the trail shape and pass each segment, in page coordinates, to checkHits,
 * which records the names of strokes that isHit confirms. finish looks those names up again among
 * the page's child views, resets their state and, on commit, requests the models from the
 * coordinator. The answer reaches the static deleteGranted, which needs nothing from the handler.
 */
#include "MvDeathrayHandler.h"

#include <QQuickItem>

#include <algorithm>
#include <cmath>

#include "KelboPolygon.h"
#include "MvCalligraphyShape.h"
#include "MvCanvasView.h"
#include "MvItemModel.h"
#include "MvItemModelList.h"
#include "MvModuleItem.h"
#include "MvPageModel.h"
#include "MvPathShape.h"
#include "MvSceneCoordinator.h"
#include "MvToolEdits.h"

namespace {

const QString ActiveState = QStringLiteral("active");

bool isStroke(const MvItemModel *model)
{
    return model->type() == MvModuleItem::TypePolyline
           || model->type() == MvModuleItem::TypeCalligraphy;
}

// The view's rectangle grown by its frame margins (item coordinates).
QRectF frameRect(const QQuickItem *view)
{
    // A view without this property yields a null point, so its frame is the plain rectangle.
    // Margins of (5, 5) on a 100 by 40 view give (-5, -5, 110, 50).
    const QPointF margins = view->property("frameMargins").toPointF();
    return QRectF(-margins.x(), -margins.y(), view->width() + 2 * margins.x(),
                  view->height() + 2 * margins.y());
}

} // namespace

MvDeathrayHandler::MvDeathrayHandler(MvCanvasView *canvas)
    : MvCanvasTouchHandler(canvas)
{
}

MvDeathrayHandler::~MvDeathrayHandler() = default;

bool MvDeathrayHandler::touchBegin(int id, const QPointF &pos, double width,
                                   const MvTouchContext &context)
{
    Q_UNUSED(width)
    Q_UNUSED(context)
    if (m_isActive || !canvas())
        return false;
    const MvSceneCoordinator *coordinator = canvas()->coordinator();
    if (coordinator->isReadOnly() || coordinator->isAcquiring())
        return false;
    MvPathShape *shape = canvas()->deathray();
    if (!shape)
        return false;
    // State is set only after every refusal above, so a refused contact leaves nothing for finish
    // to undo.
    m_isActive = true;
    m_touchId = id;
    m_trailShape = shape;
    shape->setVisible(true);
    shape->clearPoints();
    shape->addPointFrom(canvas(), pos);
    m_lastPoint = mapToPage(pos);
    // A zero-length segment, so a tap that never moves can still mark the stroke under it.
    checkHits(m_lastPoint, m_lastPoint);
    return true;
}

bool MvDeathrayHandler::touchUpdate(int id, const QPointF &pos, double width, int modifiers)
{
    Q_UNUSED(width)
    Q_UNUSED(modifiers)
    if (!m_isActive || id != m_touchId)
        return false;
    if (m_trailShape)
        m_trailShape->addPointFrom(canvas(), pos);
    const QPointF p = mapToPage(pos);
    checkHits(m_lastPoint, p);
    m_lastPoint = p;
    return true;
}

bool MvDeathrayHandler::finish(bool commit)
{
    if (!m_isActive)
        return false;
    m_isActive = false;
    if (m_trailShape) {
        m_trailShape->clearPoints();
        m_trailShape->setVisible(false);
    }
    m_trailShape.clear();
    if (!m_hitNames.isEmpty()) {
        QList<MvItemModel *> marked;
        QList<QPointer<MvItemModel>> guarded;
        if (QQuickItem *layer = pageContentLayer()) {
            // The views are found again by model name, so one that left the layer since it was
            // marked is simply not met here.
            for (QQuickItem *child : layer->childItems()) {
                MvItemModel *model = MvItemModel::modelOfView(child);
                if (!model || !m_hitNames.contains(model->objectName()))
                    continue;
                marked << model;
                guarded << model;
                // The mark is taken off with or without commit; only the request below depends on
                // commit.
                child->setState(QString());
            }
        }
        if (commit && !marked.isEmpty()) {
            const QPointer<MvCanvasView> target(canvas());
            canvas()->coordinator()->tryAcquireItems(marked, [target, guarded](bool granted) {
                deleteGranted(target, guarded, granted);
            });
        }
    }
    m_hitNames.clear();
    return true;
}

void MvDeathrayHandler::deleteGranted(const QPointer<MvCanvasView> &canvas,
                                      const QList<QPointer<MvItemModel>> &items, bool granted)
{
    if (!granted || !canvas)
        return;
    MvPageModel *page = canvas->pageModel();
    if (!page)
        return;
    QList<MvItemModel *> living;
    for (const QPointer<MvItemModel> &item : items) {
        // The null test comes first because a model may have been destroyed during the wait; the
        // page test drops strokes of a page that is no longer current.
        if (item && page->items()->contains(item))
            living << item.data();
    }
    if (living.isEmpty())
        return;
    MvToolEdits::deleteItems(canvas, living);
    canvas->tryDeselectAll();
}

void MvDeathrayHandler::checkHits(const QPointF &from, const QPointF &to)
{
    QQuickItem *layer = pageContentLayer();
    if (!layer || !m_trailShape)
        return;
    // The band is as wide as the trail in page units but not below the minimum: a mapped width of
    // 2 stays 2, while 0.04 becomes 0.1.
    const double band = std::max(MinBandWidth, mapLengthToPage(m_trailShape->strokeWidth()));
    for (QQuickItem *child : layer->childItems()) {
        MvItemModel *model = MvItemModel::modelOfView(child);
        if (!model || !isStroke(model) || model->isLocked() || !model->groupName().isEmpty())
            continue;
        // A marked stroke is not tested again, so crossing it twice neither costs a second band
        // test nor changes its mark.
        if (m_hitNames.contains(model->objectName()))
            continue;
        // Both ends go into the view's own coordinates, where its frame and its shape are tested.
        const QPointF p0 = child->mapFromItem(layer, from);
        const QPointF p1 = child->mapFromItem(layer, to);
        if (!isHit(child, model, p0, p1, band))
            continue;
        m_hitNames.insert(model->objectName());
        child->setState(ActiveState);
    }
}

bool MvDeathrayHandler::isHit(QQuickItem *child, MvItemModel *model, const QPointF &p0,
                              const QPointF &p1, double band) const
{
    // Growing the box by half the band on each side also keeps it from being empty for a tap or a
    // level line, which would never intersect. From (10, 10) to (30, 10) with band 4 it is (8, 8,
    // 24, 4).
    const QRectF box(std::min(p0.x(), p1.x()) - band / 2, std::min(p0.y(), p1.y()) - band / 2,
                     std::abs(p0.x() - p1.x()) + band, std::abs(p0.y() - p1.y()) + band);
    if (!box.intersects(frameRect(child)))
        return false;
    // Built only after the cheap box test passed, since the box of a slanting segment covers much
    // that the band itself misses.
    const QPolygonF bandPolygon = KelboPolygon::polygonFromLine(p0, p1, band);
    if (model->type() == MvModuleItem::TypeCalligraphy) {
        auto *shape = qobject_cast<MvCalligraphyShape *>(child);
        return shape && shape->intersectsLocalPolygon(bandPolygon);
    }
    auto *shape = qobject_cast<KelboPathShape *>(child);
    return shape && shape->intersectsPolygon(bandPolygon);
}
