/*
 * Holds a page's items, background and view state, and derives zooming, panning, hit testing and
 * grouping from them. View changes end in setVisibleRect, whose apply step derives scale and
 * translation and then, through a signal, grows the bounding rectangle; the best-rectangle helpers
 * only compute a candidate and leave the state alone. Item changes arrive through invalidate,
 * which sets two dirty flags and, inside a scene, queues the tasks that recompute the content and
 * bounding rectangles. The page must join a scene with a valid viewport before a visible rectangle
 * is accepted, because scale is measured against that viewport.
 */
#include "MvPageModel.h"

#include <algorithm> // for min, max
#include <cmath>     // for isfinite, abs

#include "KelboPolygon.h"
#include "MvModelFactory.h"
#include "MvModelTypes.h"
#include "MvSceneModel.h"
#include "MvUndoable.h"
#include "XS.h"
#include "XTransaction.h"

namespace {

// Below this a scale counts as zero in the page <-> scene maps.
constexpr double ScaleEpsilon = 1e-12;

// The refresh tasks are posted under these names, and setBoundingRect removes its task by name, so
// posting and removing must share the same constant.
const QString UpdateContentRect = QStringLiteral("updateContentRect");
const QString UpdateBoundingRect = QStringLiteral("updateBoundingRect");

// False for zero, negative numbers, NaN and infinities, so a value that passes can be used as a
// divisor.
bool isPositive(double v)
{
    return std::isfinite(v) && v > 0;
}

bool isUsableSize(const QSizeF &s)
{
    return isPositive(s.width()) && isPositive(s.height());
}

bool isUsableRect(const QRectF &r)
{
    // Stricter than a plain emptiness test: the position must be finite too, since one NaN
    // coordinate would spread into translation and from there into every mapped point.
    return MvUndoable::isFinite(r.topLeft()) && isUsableSize(r.size());
}

// The rectangle scaled by f about the pivot p.
QRectF scaledAbout(const QRectF &r, const QPointF &p, double f)
{
    // The pivot keeps its place while the distances to it grow by f. Example: (0, 0, 100, 50)
    // about (50, 25) with f = 2 gives (-50, -25, 200, 100).
    return QRectF((r.x() - p.x()) * f + p.x(), (r.y() - p.y()) * f + p.y(), r.width() * f,
                  r.height() * f);
}

} // namespace

MvPageModel::MvPageModel(QObject *parent)
    : XQmlDataModel(parent),
      XTransactionStub(this),
      m_items(new MvItemModelList(this)),
      m_dispatch(XDispatch::create(QStringLiteral("MvPageModel"), XDispatch::main()))
{
    withDelegate(m_items);
    m_items->setTransactionStub(this);
    connect(m_items, &MvItemModelList::modelDataChanged, this, &MvPageModel::itemsChanged);
    connect(m_items, &MvItemModelList::itemInserted, this, &MvPageModel::onItemInserted);
    connect(m_items, &MvItemModelList::itemRemoved, this, &MvPageModel::onItemRemoved);
    // Each change of the visible rectangle widens the bounding rectangle to cover it, so setters
    // of the view need not do so themselves.
    connect(this, &MvPageModel::visibleRectChanged, this,
            [this] { updateBoundingRect(m_visibleRect); });
}

MvPageModel::~MvPageModel()
{
    // The posted tasks capture this page, so they must leave the queue before its members are
    // destroyed.
    m_dispatch->removeAll();
}

// ---- place in the document --------------------------------------------------------------------

void MvPageModel::setModule(MvModule *module)
{
    if (m_module == module)
        return;
    m_module = module;
    Q_EMIT moduleChanged();
}

MvSceneModel *MvPageModel::scene() const
{
    return m_scene;
}

void MvPageModel::setScene(MvSceneModel *scene)
{
    if (m_scene == scene)
        return;
    m_scene = scene;
    Q_EMIT sceneChanged();
    // The items' scene is the page's.
    for (MvItemModel *item : m_items->items())
        Q_EMIT item->sceneChanged();
    // Leaving a scene keeps the last view state; only joining one resets it.
    if (!scene)
        return;
    // The bounding rectangle comes last: a changed visibleRect has by then already grown the old
    // bounds through its signal, and resetBoundingRect drops that result and starts again from the
    // content.
    resetMaxVisibleRect();
    resetVisibleRect();
    resetBoundingRect();
}

void MvPageModel::bumpRevision()
{
    MvUndoable::bump(m_revision);
}

XTransaction *MvPageModel::transaction() const
{
    return XTransactionStub::transaction();
}

XTransaction *MvPageModel::createTransaction(const QString &title) const
{
    return XTransactionStub::createTransaction(title);
}

// ---- background -------------------------------------------------------------------------------

void MvPageModel::setBackgroundColor(const QColor &color)
{
    MvUndoable::assign(this, QStringLiteral("backgroundColor"), &MvPageModel::m_backgroundColor,
                       color, &MvPageModel::backgroundColorChanged, MvUndoable::Bump);
}

void MvPageModel::setBackgroundImage(const QUrl &url)
{
    MvUndoable::assign(this, QStringLiteral("backgroundImage"), &MvPageModel::m_backgroundImage,
                       url, &MvPageModel::backgroundImageChanged, MvUndoable::Bump);
}

void MvPageModel::setBackgroundStyle(BackgroundStyle style)
{
    MvUndoable::assign(this, QStringLiteral("backgroundStyle"), &MvPageModel::m_backgroundStyle,
                       style, &MvPageModel::backgroundStyleChanged, MvUndoable::Bump);
}

// ---- view state -------------------------------------------------------------------------------

QSizeF MvPageModel::viewport() const
{
    return m_scene ? m_scene->viewport() : QSizeF();
}

bool MvPageModel::hasViewport() const
{
    // The scene's viewport may itself be unset, so having a scene is not enough for the divisions
    // that rely on this check.
    return m_scene && isUsableSize(m_scene->viewport());
}

void MvPageModel::setVisibleRect(const QRectF &rect)
{
    // A scene without a valid viewport would derive a negative or infinite scale.
    if (!hasViewport() || !isUsableRect(rect))
        return;
    MvUndoable::set(this, QStringLiteral("visibleRect"), m_visibleRect, rect,
                    [this](const QRectF &r) { applyVisibleRect(r); });
}

void MvPageModel::applyVisibleRect(const QRectF &rect)
{
    // Checked again although the setter did so: this runs as the callback handed to
    // MvUndoable::set, and the division below needs a valid viewport and width at the moment it
    // runs.
    if (!hasViewport() || !isUsableRect(rect))
        return;
    // Scale follows from the widths alone; the height plays no part. A viewport 1920 wide showing
    // 960 page units gives scale 2.
    const double s = viewport().width() / rect.width();
    if (!MvUndoable::same(s, m_scale)) {
        m_scale = s;
        Q_EMIT scaleChanged();
    }
    // Chosen so that the rectangle's top-left corner maps to the scene origin. With top-left (100,
    // 50) and scale 2 the translation is (-200, -100), and 100 * 2 - 200 = 0.
    const QPointF t = -rect.topLeft() * s;
    if (!MvUndoable::same(t, m_translation)) {
        m_translation = t;
        Q_EMIT translationChanged();
    }
    // Stored and announced last, so handlers of visibleRectChanged find scale, translation and
    // rectangle in agreement. Handlers of the two earlier signals still read the previous
    // rectangle.
    m_visibleRect = rect;
    Q_EMIT visibleRectChanged();
    bumpRevision();
}

void MvPageModel::resetVisibleRect()
{
    if (m_scene)
        setVisibleRect(QRectF(QPointF(0, 0), viewport()));
}

void MvPageModel::setMaxVisibleRect(const QRectF &rect)
{
    if (!isUsableRect(rect))
        return;
    MvUndoable::set(this, QStringLiteral("maxVisibleRect"), m_maxVisibleRect, rect,
                    [this](const QRectF &r) { applyMaxVisibleRect(r); });
}

void MvPageModel::applyMaxVisibleRect(const QRectF &rect)
{
    // The effective minimum depends on the rectangle replaced below, so it has to be read first to
    // tell whether it changed.
    const double before = minScale();
    m_maxVisibleRect = rect;
    Q_EMIT maxVisibleRectChanged();
    if (!MvUndoable::same(before, minScale()))
        Q_EMIT minScaleChanged();
}

void MvPageModel::resetMaxVisibleRect()
{
    if (!m_scene)
        return;
    const QSizeF v = viewport();
    // For a 1920 x 1080 viewport this gives x = -(15360 - 1920) / 2 = -6720 and y = -(8640 - 1080)
    // / 2 = -3780, the same margin on opposite sides.
    setMaxVisibleRect(QRectF(-(MaxVisibleWidth - v.width()) / 2,
                             -(MaxVisibleHeight - v.height()) / 2, MaxVisibleWidth,
                             MaxVisibleHeight));
}

double MvPageModel::minScale() const
{
    if (!hasViewport() || !isPositive(m_maxVisibleRect.width()))
        return m_minScale;
    // With a viewport 1920 wide and the default maximum width, 1920 / 15360 = 0.125 lies below the
    // stored 0.2, so 0.2 applies. A maximum width of 3840 would raise the limit to 0.5.
    return std::max(m_minScale, viewport().width() / m_maxVisibleRect.width());
}

void MvPageModel::setMinScale(double scale)
{
    if (!std::isfinite(scale) || MvUndoable::same(scale, m_minScale))
        return;
    const double before = minScale();
    m_minScale = scale;
    // The signal reports the effective limit, not the stored one. If maxVisibleRect already forces
    // 0.5, going from 0.2 to 0.3 is stored but changes nothing a reader sees.
    if (!MvUndoable::same(before, minScale()))
        Q_EMIT minScaleChanged();
}

void MvPageModel::setMaxScale(double scale)
{
    MvUndoable::assignUnrecorded(this, &MvPageModel::m_maxScale, scale,
                                 &MvPageModel::maxScaleChanged);
}

double MvPageModel::clampScale(double scale) const
{
    // The minimum wins when the limits cross.
    return std::max(std::min(scale, m_maxScale), minScale());
}

QRectF MvPageModel::contentRect()
{
    // Outside a scene the last known rectangle is returned and the dirty flag stays set, so the
    // first read after joining a scene recomputes it.
    if (!m_scene || !m_contentDirty)
        return m_contentRect;
    QRectF united;
    const QList<MvItemModel *> &all = m_items->items();
    if (!all.isEmpty()) {
        united = all.first()->boundingRect();
        for (qsizetype i = 1; i < all.size(); ++i)
            united = united.united(all.at(i)->boundingRect());
    }
    // Cleared before the signal below, so a handler that reads contentRect again gets the stored
    // value and does not start another computation. An empty page yields a null rectangle here.
    m_contentDirty = false;
    if (!MvUndoable::same(united, m_contentRect)) {
        m_contentRect = united;
        Q_EMIT contentRectChanged();
    }
    return m_contentRect;
}

void MvPageModel::setBoundingRect(const QRectF &rect)
{
    // An explicit value replaces whatever the queued task would have computed, so flag and task
    // are both dropped. The posted marker is cleared as well; otherwise invalidate would believe a
    // refresh is still queued and never post one again.
    m_boundingDirty = false;
    m_dispatch->remove(this, UpdateBoundingRect);
    m_refreshPosted = false;
    MvUndoable::assign(this, QStringLiteral("boundingRect"), &MvPageModel::m_boundingRect, rect,
                       &MvPageModel::boundingRectChanged, MvUndoable::Keep);
}

void MvPageModel::resetBoundingRect()
{
    // Replaces the old bounds instead of uniting with them, which is how the rectangle can shrink.
    // The 16:9 widening happens in the second call, so with an empty visibleRect the bounds stay
    // equal to the content.
    setBoundingRect(contentRect());
    updateBoundingRect(m_visibleRect);
}

void MvPageModel::updateBoundingRect(const QRectF &rect)
{
    if (rect.isEmpty() || !MvUndoable::isFinite(rect))
        return;
    // Uniting first means the bounds only grow here. Example: bounds (0, 0, 1920, 1080) and rect
    // (0, 0, 1920, 2160) unite to 1920 x 2160, which is widened about its centre to (-960, 0,
    // 3840, 2160).
    setBoundingRect(mapVisibleRect(QSizeF(BoundingAspectWidth, BoundingAspectHeight),
                                   m_boundingRect.united(rect), true));
}

void MvPageModel::pushTransform()
{
    // The rectangle alone is enough to restore the view, as scale and translation are derived from
    // it again on popping.
    m_transforms.append(m_visibleRect);
}

void MvPageModel::popTransform()
{
    if (!m_transforms.isEmpty())
        setVisibleRect(m_transforms.takeLast());
}

// ---- content and bounding rectangles ----------------------------------------------------------

void MvPageModel::onItemInserted(MvItemModel *item)
{
    // The item learns its page before anything is refreshed or announced, so handlers of the
    // signals below find it attached.
    item->setPage(this);
    invalidate();
    // The list already contains the new item, so a count of 1 means the page was empty before; on
    // removal a count of 0 marks the opposite change.
    if (m_items->count() == 1)
        Q_EMIT isEmptyChanged();
    bumpRevision();
}

void MvPageModel::onItemRemoved(MvItemModel *item)
{
    item->setPage(nullptr);
    invalidate();
    if (m_items->count() == 0)
        Q_EMIT isEmptyChanged();
    bumpRevision();
}

void MvPageModel::invalidate()
{
    m_contentDirty = true;
    m_boundingDirty = true;
    // Without a scene, or on another thread, nothing is queued: readers are notified at once and
    // the flags wait for a later read or refresh.
    if (m_scene && m_dispatch->isCurrentThread()) {
        // A drag moves every selected item once per frame: while the refresh is queued, the
        // dirty flags alone carry the change, without a queue lookup per item.
        if (m_refreshPosted)
            return;
        m_refreshPosted = true;
        // The content task is posted first and the bounding task second. The latter clears
        // m_refreshPosted, so reversing them would reopen posting while the content task is still
        // waiting.
        m_dispatch->postUnique(this, UpdateContentRect, [this] { updateContentRectTask(); });
        m_dispatch->postUnique(this, UpdateBoundingRect, [this] { updateBoundingRectTask(); });
    } else {
        Q_EMIT contentRectChanged();
    }
}

void MvPageModel::updateContentRectTask()
{
    // Called for its side effect: it recomputes the rectangle and emits contentRectChanged if it
    // differs, even when nobody reads the property.
    contentRect();
}

void MvPageModel::updateBoundingRectTask()
{
    // The last of the two refresh tasks: the next change queues them again.
    m_refreshPosted = false;
    // Unites with the current bounds, so removing an item or moving it inwards does not shrink
    // them; resetBoundingRect does that.
    if (m_boundingDirty)
        updateBoundingRect(contentRect());
}

// ---- mapping ----------------------------------------------------------------------------------

QPointF MvPageModel::mapToScene(const QPointF &pos) const
{
    if (std::abs(m_scale) <= ScaleEpsilon)
        return QPointF(0, 0);
    return pos * m_scale + m_translation;
}

QPointF MvPageModel::mapFromScene(const QPointF &pos) const
{
    if (std::abs(m_scale) <= ScaleEpsilon)
        return QPointF(0, 0);
    // Exact inverse of mapToScene. With scale 2 and translation (-200, -100), page point (150, 75)
    // maps to (100, 50), and (100 + 200) / 2 leads back to 150.
    return (pos - m_translation) / m_scale;
}

QPointF MvPageModel::mapToPage(MvPageModel *page, const QPointF &pos) const
{
    // Skips the round trip through the scene, which could add rounding errors and would return (0,
    // 0) at a scale near zero.
    if (page == this)
        return pos;
    const QPointF inScene = mapToScene(pos);
    return page ? page->mapFromScene(inScene) : inScene;
}

QPointF MvPageModel::mapFromPage(MvPageModel *page, const QPointF &pos) const
{
    if (page == this)
        return pos;
    return mapFromScene(page ? page->mapToScene(pos) : pos);
}

QRectF MvPageModel::mapVisibleRect(const QSizeF &viewport, const QRectF &rect, bool expand) const
{
    if (!isUsableSize(viewport) || !isUsableRect(rect))
        return rect;
    const double a = viewport.width() / viewport.height();
    const double w = rect.width(), h = rect.height();
    const double e = w / h;
    if (MvUndoable::same(e, a))
        return rect;
    double w2 = w, h2 = h;
    // One side is kept and the other recomputed. Width changes when expanding a rectangle that is
    // too narrow or shrinking one that is too wide; otherwise height does. For a 100 x 100
    // rectangle and a 16:9 viewport, expanding gives about 177.8 x 100 and shrinking gives 100 x
    // 56.25.
    if (expand == (a >= e))
        w2 = a * h;
    else
        h2 = w / a;
    return QRectF(rect.x() - (w2 - w) / 2, rect.y() - (h2 - h) / 2, w2, h2);
}

QRectF MvPageModel::bestVisibleRect(const QSizeF &canvas, const QRectF &rect) const
{
    if (!hasViewport() || !isUsableSize(canvas) || !MvUndoable::isFinite(rect))
        return rect;
    const QSizeF v = viewport();
    // An empty rectangle still carries a position, so it is taken as a request to show that corner
    // at scale 1.
    const QRectF r = rect.isEmpty() ? QRectF(rect.topLeft(), v) : rect;
    QRectF c = mapVisibleRect(canvas, r, true);
    const QRectF e = mapVisibleRect(canvas, QRectF(QPointF(0, 0), v), true);
    if (!isUsableRect(c))
        return rect;

    // e is what the canvas shows at scale 1 and c what it would show now, both in the canvas
    // aspect, so their ratio is the scale c stands for.
    const double s = std::min(e.width() / c.width(), e.height() / c.height());
    const double g = clampScale(s);
    // Visible size is inversely proportional to scale. A 192 x 108 request on a 1920 x 1080
    // viewport means s = 10; clamped to 3, it grows by 10 / 3 to 640 x 360.
    if (!MvUndoable::same(g, s))
        c = scaledAbout(c, c.center(), s / g);

    const QRectF m = m_maxVisibleRect;
    if (isUsableRect(m)) {
        // Shrinking must come before the moves below: once c fits inside m, correcting one edge
        // cannot push the opposite edge out.
        if (c.width() > m.width() || c.height() > m.height())
            c = scaledAbout(c, c.center(), std::min(m.width() / c.width(), m.height() / c.height()));
        if (c.left() < m.left())
            c.moveLeft(m.left());
        else if (c.right() > m.right())
            c.moveRight(m.right());
        if (c.top() < m.top())
            c.moveTop(m.top());
        else if (c.bottom() > m.bottom())
            c.moveBottom(m.bottom());
    }
    // Shrinks rather than expands, so the result stays inside c and therefore inside the limits
    // already applied.
    return mapVisibleRect(v, c, false);
}

QRectF MvPageModel::bestVisibleRectForTranslation(const QSizeF &canvas,
                                                  const QPointF &translation) const
{
    if (!std::isfinite(m_scale) || std::abs(m_scale) <= ScaleEpsilon
        || !MvUndoable::isFinite(translation))
        return m_visibleRect;
    // Translation is minus the top-left corner times scale, hence the old value minus the new one.
    // At scale 2, going from (0, 0) to (-200, 0) moves the view 100 page units to the right.
    const QPointF d = (m_translation - translation) / m_scale;
    return bestVisibleRect(canvas, m_visibleRect.translated(d));
}

QRectF MvPageModel::bestVisibleRectForScale(const QSizeF &canvas, double scale) const
{
    return bestVisibleRectForScale(canvas, scale, m_visibleRect.center());
}

QRectF MvPageModel::bestVisibleRectForScale(const QSizeF &canvas, double scale,
                                            const QPointF &pivot) const
{
    const double x = clampScale(scale);
    // A NaN scale passes through clampScale, because comparisons with NaN are false, and is caught
    // here before the division.
    if (!isPositive(x) || !MvUndoable::isFinite(pivot))
        return m_visibleRect;
    // Doubling the scale halves the rectangle, and the pivot keeps its relative place in it, so
    // the point under a pinch or cursor stays put unless bestVisibleRect has to shift the view.
    return bestVisibleRect(canvas, scaledAbout(m_visibleRect, pivot, m_scale / x));
}

void MvPageModel::fitToViewport(const QSizeF &canvas)
{
    fitToViewport(canvas, QRectF(QPointF(0, 0), viewport()));
}

void MvPageModel::fitToViewport(const QSizeF &canvas, const QRectF &viewportArea)
{
    fitToViewport(canvas, viewportArea, contentRect());
}

void MvPageModel::fitToViewport(const QSizeF &canvas, const QRectF &viewportArea,
                                const QRectF &content)
{
    if (!hasViewport())
        return;
    // Written as a negated test so that a NaN size also counts as empty and resets the view.
    if (!(content.width() > 0 && content.height() > 0)) {
        resetTransform();
        return;
    }
    if (!isUsableRect(viewportArea) || !MvUndoable::isFinite(content))
        return;
    const QSizeF v = viewport();
    // k is the number of page units per viewport unit, the inverse of the scale. The larger ratio
    // makes both sides fit, and the floor of 1.0 keeps small content from being magnified.
    const double k = std::max({content.width() / viewportArea.width(),
                               content.height() / viewportArea.height(), 1.0});
    // Places the content's centre on the area's centre. For a 1920 x 1080 viewport, area (100, 0,
    // 960, 1080) and content (0, 0, 1920, 1080), k is 2 and r is (-200, -540, 3840, 2160); at
    // scale 0.5 the content centre x = 960 lands on 580, the middle of the area.
    const QRectF r(content.x() + (content.width() - viewportArea.width() * k) / 2
                       - viewportArea.x() * k,
                   content.y() + (content.height() - viewportArea.height() * k) / 2
                       - viewportArea.y() * k,
                   v.width() * k, v.height() * k);
    setVisibleRect(bestVisibleRect(canvas, r));
}

// ---- lookup -----------------------------------------------------------------------------------

MvItemModel *MvPageModel::findByName(const QString &name) const
{
    return m_items->findObject(name);
}

MvItemModel *MvPageModel::findByPoint(const QPointF &pos) const
{
    // The cached back-to-front order walked from the front: no sort per press or hover.
    const QList<MvItemModel *> order = m_items->zOrder();
    for (qsizetype i = order.size() - 1; i >= 0; --i) {
        MvItemModel *item = order.at(i);
        // The hit test works in the item's own coordinates, so the page point is converted
        // separately for each candidate.
        if (item->intersectsPoint(item->mapFromPage(pos)))
            return item;
    }
    return nullptr;
}

QList<MvItemModel *> MvPageModel::findByRect(const QRectF &rect) const
{
    return findByPolygon(KelboPolygon::polygonFromRect(rect));
}

QList<MvItemModel *> MvPageModel::findByPolygon(KelboPolygon *polygon) const
{
    if (!polygon)
        return {};
    return findByPolygon(polygon->polygon());
}

QList<MvItemModel *> MvPageModel::findByPolygon(const QPolygonF &polygon) const
{
    QList<MvItemModel *> found;
    if (polygon.isEmpty())
        return found;
    // One buffer serves all items; its points are overwritten in full before each test.
    QPolygonF local(polygon.size());
    for (MvItemModel *item : m_items->items()) {
        for (qsizetype i = 0; i < polygon.size(); ++i)
            local[i] = item->mapFromPage(polygon.at(i));
        if (item->intersectsPolygon(local))
            found.append(item);
    }
    return found;
}

// ---- groups -----------------------------------------------------------------------------------

QList<MvItemModel *> MvPageModel::group(const QString &groupName) const
{
    QList<MvItemModel *> members;
    for (MvItemModel *item : m_items->items()) {
        if (item->groupName() == groupName)
            members.append(item);
    }
    return members;
}

QString MvPageModel::createGroup(const QList<MvItemModel *> &items, const QString &groupName)
{
    return createGroup(items, groupName, nullptr);
}

QString MvPageModel::createGroup(const QList<MvItemModel *> &items, const QString &groupName,
                                 QList<MvItemModel *> *restacked)
{
    const QString name = groupName.isEmpty() ? XS::makeUniqueName(true) : groupName;
    QList<MvItemModel *> members;
    for (MvItemModel *item : items) {
        if (item) {
            item->setGroupName(name);
            members.append(item);
        }
    }
    const QList<MvItemModel *> s = sortByZOrder(members, false);
    // Order taken before any z changes below; the search for neighbours relies on this snapshot.
    const QList<MvItemModel *> a = m_items->zOrder();
    // Walks down from the topmost member while each next member lies directly beneath. At the
    // first gap all remaining members move together, so the loop ends there.
    for (qsizetype i = s.size() - 1; i > 0; --i) {
        const qsizetype at = a.indexOf(s.at(i));
        // A member off this page, or the lowest item of the page (level z values listed in
        // another order): nothing lies directly below it, so there is nothing to restack.
        if (at <= 0)
            break;
        if (s.at(i - 1) == a.at(at - 1))
            continue;
        const double d = a.at(at - 1)->z();
        const double c = s.at(i)->z();
        for (qsizetype k = 0; k < i; ++k) {
            // Spreads the i lower members evenly between d, the z just below member i, and c, its
            // own z. Example: items at z 1, 2, 3, 4 with the first, second and fourth grouped give
            // d = 3 and c = 4, so the lower two move to about 3.33 and 3.67, still in order.
            s.at(k)->setZ((c - d) / double(i + 1) * double(k + 1) + d);
            if (restacked)
                restacked->append(s.at(k));
        }
        break;
    }
    return name;
}

void MvPageModel::removeGroup(const QList<MvItemModel *> &items)
{
    removeGroup(items, {});
}

void MvPageModel::removeGroup(const QList<MvItemModel *> &items, const QList<double> &zList)
{
    // The index also counts null entries, so zList must line up with items as passed, nulls
    // included.
    for (qsizetype k = 0; k < items.size(); ++k) {
        MvItemModel *item = items.at(k);
        if (!item)
            continue;
        item->setGroupName(QString());
        if (k < zList.size())
            item->setZ(zList.at(k));
    }
}

QMap<QString, QList<MvItemModel *>> MvPageModel::groupsByName() const
{
    QMap<QString, QList<MvItemModel *>> groups;
    for (MvItemModel *item : m_items->items()) {
        if (!item->groupName().isEmpty())
            groups[item->groupName()].append(item);
    }
    return groups;
}

QSet<MvItemModel *> MvPageModel::expandToGroups(const QList<MvItemModel *> &items) const
{
    // Starts from the input as given, so entries that are null or belong to another page remain in
    // the result; only this page is searched for further members.
    QSet<MvItemModel *> result(items.cbegin(), items.cend());
    QSet<QString> names;
    for (const MvItemModel *item : items) {
        if (item && !item->groupName().isEmpty())
            names.insert(item->groupName());
    }
    if (names.isEmpty())
        return result;
    for (MvItemModel *item : m_items->items()) {
        if (names.contains(item->groupName()))
            result.insert(item);
    }
    return result;
}

// ---- copies -----------------------------------------------------------------------------------

MvPageModel *MvPageModel::clone(QObject *parent)
{
    return clone(parent, nullptr);
}

MvPageModel *MvPageModel::clone(QObject *parent, QList<ItemPair> *pairs)
{
    // The registry creates the copy, so a page whose module is unset or already destroyed cannot
    // be cloned.
    MvModelFactory *factory = m_module.data();
    if (!factory)
        return nullptr;
    MvPageModel *copy = factory->createPageModel(parent, {});
    if (!copy)
        return nullptr;
    copy->setBackgroundColor(m_backgroundColor);
    copy->setBackgroundStyle(m_backgroundStyle);
    copy->setBackgroundImage(m_backgroundImage);
    // Passes the effective limit, not the stored one: a page without a scene has no viewport to
    // derive the limit from and reports just what it stores.
    copy->setMinScale(minScale());
    copy->setMaxScale(m_maxScale);
    copy->setBoundingRect(m_boundingRect);
    copy->setMaxVisibleRect(m_maxVisibleRect);
    copy->setVisibleRect(m_visibleRect);
    for (MvItemModel *item : m_items->items()) {
        if (!item->isContentValid())
            continue;
        MvItemModel *itemCopy = item->clone(copy);
        if (!itemCopy)
            continue;
        copy->items()->append(itemCopy);
        // Recorded only after the copy has joined the new page, so skipped or failed items leave
        // no half-filled pair.
        if (pairs)
            pairs->append(std::make_pair(item, itemCopy));
    }
    return copy;
}
