/*
 * Erases the parts of strokes that the eraser head passes over, while a laser pointer handler
 * draws the trail. touchBegin collects the erasable views once and indexes their page rectangles
 * in a grid; every move then wipes the segment from the last point, asking the grid for nearby
 * candidates and erasing in each view's own coordinates. The views change at once, but finish
 * hands the result to a MvWipeCommit, which commits only if the coordinator grants the strokes.
 * The grid and the index lists refer to positions in m_candidates, so that list must keep its
 * order during a gesture.
 */
#include "MvEraserHandler.h"

#include <QQuickItem>

#include <algorithm>
#include <cmath>

#include "KelboOvalShape.h"
#include "MvCalligraphyShape.h"
#include "MvCanvasView.h"
#include "MvGeometry.h"
#include "MvItemModel.h"
#include "MvLaserPointerHandler.h"
#include "MvModuleItem.h"
#include "MvPathShape.h"
#include "MvSceneCoordinator.h"
#include "MvWipeCommit.h"
#include "XEnvironment.h"
#include "XS.h"

MvEraserHandler::MvEraserHandler(MvCanvasView *canvas)
    : MvCanvasTouchHandler(canvas)
    , m_trail(std::make_unique<MvLaserPointerHandler>(canvas))
{
    if (canvas)
        m_trail->setTrailShape(canvas->eraser());
    // Read once here, so a later change of the setting does not reach this handler.
    m_usingCalligraphyEraser =
        XS::toBool(XEnvironment::varDeviceChoice(QStringLiteral("using.calligraphy.eraser")));
}

MvEraserHandler::~MvEraserHandler() = default;

// An oval head counts with half its width. Any other head gets the mean of its inscribed and
// circumscribed radii: 30 by 40 gives (15 + 25) / 2 = 20. Without a head the radius is 0.
double MvEraserHandler::headRadius(const QQuickItem *head)
{
    if (!head)
        return 0;
    const double w = head->width() / 2;
    const double h = head->height() / 2;
    if (qobject_cast<const KelboOvalShape *>(head))
        return w;
    return (std::min(w, h) + std::hypot(w, h)) / 2;
}

bool MvEraserHandler::touchBegin(int id, const QPointF &pos, double width,
                                 const MvTouchContext &context)
{
    if (!canvas() || m_isActive)
        return false;
    // While the room decides on an earlier wipe (or another request) the strokes may change
    // hands: no new wipe until it has answered.
    const MvSceneCoordinator *coordinator = canvas()->coordinator();
    if (coordinator->isReadOnly() || coordinator->isAcquiring())
        return false;
    // The head is checked before the trail starts: a trail begun for a refused wipe would
    // renew its dot for ever and refuse every later contact.
    MvPathShape *eraser = canvas()->eraser();
    QQuickItem *head = eraser ? eraser->endItem() : nullptr;
    if (!head)
        return false;
    m_trail->setTrailShape(eraser);
    if (!m_trail->touchBegin(id, pos, width, context))
        return false;
    m_eraserHead = head;
    m_isActive = true;
    m_touchId = id;
    // Must precede the first wipe, which works from the grid built here. Strokes added to the page
    // later are not part of this gesture.
    collectCandidates();
    m_lastPoint = mapToPage(pos);
    wipe(m_lastPoint, m_lastPoint);
    return true;
}

bool MvEraserHandler::touchUpdate(int id, const QPointF &pos, double width, int modifiers)
{
    if (!m_isActive || id != m_touchId)
        return false;
    if (!m_trail->touchUpdate(id, pos, width, modifiers))
        return false;
    const QPointF p = mapToPage(pos);
    wipe(m_lastPoint, p);
    m_lastPoint = p;
    return true;
}

bool MvEraserHandler::finish(bool commit)
{
    Q_UNUSED(commit)  // a wipe shown on screen is kept whatever ended the gesture
    if (!m_isActive)
        return false;
    m_trail->finish(commit);
    m_isActive = false;

    QList<MvWipeCommit::Stroke> wiped;
    QList<QPointer<QQuickItem>> touched;
    QList<QPointer<QQuickItem>> calligraphies;
    // Touched views are passed on even when nothing was erased from them; only those with a real
    // change join the wiped strokes.
    for (int i : std::as_const(m_touched)) {
        const Candidate &candidate = m_candidates.at(i);
        touched << candidate.view;
        if (candidate.isWiped)
            wiped << MvWipeCommit::Stroke{candidate.view, candidate.model, candidate.isCalligraphy};
    }
    for (int i : std::as_const(m_calligraphies))
        calligraphies << m_candidates.at(i).view;
    m_touched.clear();
    m_calligraphies.clear();

    auto wipeCommit = std::make_shared<MvWipeCommit>(canvas(), canvas()->pageModel(), wiped,
                                                     touched, calligraphies);
    // With nothing to commit the coordinator is not asked, and the commit is released straight
    // away.
    if (wipeCommit->isEmpty()) {
        wipeCommit->release(false);
        return true;
    }
    // The strokes are taken from the room first; the answer may come after this handler is
    // gone, so it works on the commit's guarded pointers only.
    canvas()->coordinator()->tryAcquireItems(wipeCommit->models(), [wipeCommit](bool granted) {
        const bool committed = granted && wipeCommit->commit();
        // Runs on refusal and on a failed commit too, with true whenever the wipe was not
        // committed. The shared pointer in the lambda keeps the commit alive until then.
        wipeCommit->release(!committed);
    });
    return true;
}

void MvEraserHandler::collectCandidates()
{
    m_candidates.clear();
    m_touched.clear();
    m_calligraphies.clear();
    QList<QRectF> pageRects;
    QQuickItem *layer = pageContentLayer();
    if (layer) {
        for (QQuickItem *child : layer->childItems()) {
            MvItemModel *model = MvItemModel::modelOfView(child);
            if (!model || model->isLocked() || !model->groupName().isEmpty())
                continue;
            const bool isPolyline = model->type() == MvModuleItem::TypePolyline
                                    && qobject_cast<MvPathShape *>(child);
            auto *brush = qobject_cast<MvCalligraphyShape *>(child);
            const bool isCalligraphy = model->type() == MvModuleItem::TypeCalligraphy && brush
                                       && m_usingCalligraphyEraser;
            if (!isPolyline && !isCalligraphy)
                continue;
            if (isCalligraphy) {
                // Switched off on every calligraphy candidate, touched or not, which is why all of
                // them are listed for the commit and not just the wiped ones.
                brush->setAutoSimplifyPath(false);
                m_calligraphies << int(m_candidates.size());
            }
            Candidate candidate;
            candidate.view = child;
            candidate.model = model;
            candidate.frame = itemRect(child, true);
            candidate.isCalligraphy = isCalligraphy;
            m_candidates << candidate;
            // One rectangle per candidate in the same order, so an index returned by the grid is
            // also the index into m_candidates.
            pageRects << child->mapRectToItem(layer, candidate.frame);
        }
    }
    m_grid.build(pageRects);
}

void MvEraserHandler::wipe(const QPointF &from, const QPointF &to)
{
    QQuickItem *layer = pageContentLayer();
    if (!layer || !m_eraserHead)
        return;
    const double radius = mapLengthToPage(headRadius(m_eraserHead));
    // One canvas unit in page units, but at least MinStep, so that strong magnification cannot
    // make the steps tiny and their number huge.
    const double step = std::max(MinStep, mapLengthToPage(1));
    // Normalizing matters when the contact moves left or up, as the rectangle would otherwise have
    // a negative size. From (10, 10) to (4, 20) with radius 3 the band spans x 1 to 13 and y 7 to
    // 23.
    const QRectF band = QRectF(from, to).normalized().adjusted(-radius, -radius, radius, radius);
    const QList<int> near = m_grid.query(band);
    // Pen strokes first, then calligraphy strokes.
    for (const bool calligraphyPass : {false, true}) {
        for (int i : near) {
            Candidate &candidate = m_candidates[i];
            if (candidate.isCalligraphy != calligraphyPass || !candidate.view)
                continue;
            const QPointF a = candidate.view->mapFromItem(layer, from);
            const QPointF b = candidate.view->mapFromItem(layer, to);
            const bool wasTouched = candidate.isTouched;
            // The flag is only ever raised here, so a later pass that erases nothing does not lose
            // an earlier change.
            if (wipeView(candidate, a, b, radius, step))
                candidate.isWiped = true;
            // Listed on the first touch only, which keeps each index in m_touched once.
            if (candidate.isTouched && !wasTouched)
                m_touched << i;
        }
    }
}

bool MvEraserHandler::wipeView(Candidate &candidate, const QPointF &a, const QPointF &b,
                               double radius, double step)
{
    const QRectF box(std::min(a.x(), b.x()) - radius, std::min(a.y(), b.y()) - radius,
                     std::abs(a.x() - b.x()) + 2 * radius, std::abs(a.y() - b.y()) + 2 * radius);
    if (!box.intersects(candidate.frame))
        return false;
    // Touched means that the box met the frame, whether or not anything gets erased below.
    candidate.isTouched = true;
    auto *path = candidate.isCalligraphy ? nullptr : qobject_cast<MvPathShape *>(candidate.view.data());
    auto *brush = candidate.isCalligraphy ? qobject_cast<MvCalligraphyShape *>(candidate.view.data())
                                          : nullptr;
    auto eraseAt = [&](const QPointF &centre) {
        return path ? path->eraseAt(centre, radius) : brush && brush->eraseAt(centre, radius);
    };
    const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
    // A very short move is erased once at its end; this also keeps a zero length out of the
    // division below.
    if (length <= TapLength)
        return eraseAt(b);
    bool changed = false;
    // From the new position back towards the previous one, every `step` units.
    for (double t = length; t >= 0; t -= step)
        changed = eraseAt(a + (b - a) * (t / length)) || changed;
    return changed;
}
