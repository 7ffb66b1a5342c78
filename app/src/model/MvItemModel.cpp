#include "MvItemModel.h"

#include <QHash>
#include <QQuickItem>
#include <QtDebug>
#include <QtMath>
#include <QtQuick/private/qquickitem_p.h>
#include <QtQuick/private/qquickitemchangelistener_p.h>

#include <algorithm> // for sort, reverse, min, none_of
#include <cmath>     // for cos, sin, abs
#include <utility>   // for pair, exchange

#include "KelboPolygon.h"
#include "MvItemModelWatcher.h"
#include "MvModelFactory.h"
#include "MvPageModel.h"
#include "MvSceneModel.h"
#include "MvUndoable.h"
#include "XTransaction.h"

namespace {

// Below this a rotation (degrees) maps as a plain translation.
constexpr double RotationEpsilon = 1e-12;

// Every bound view and the item it is bound to: the view-to-item half of the link whose other
// half is each item's list of bound views. Views live on the main thread only, and so does
// binding, so no lock is needed. Never destroyed: views that outlive the statics (held by
// other statics until the program's exit) still unbind from it.
QHash<const QObject *, MvItemModel *> &boundItems()
{
    static auto *items = new QHash<const QObject *, MvItemModel *>;
    return *items;
}

// While setPositions() moves its items, the pages that hear of the moves at its end. Per
// thread, since readers fill models off the main thread.
thread_local QList<QPointer<MvPageModel>> *batchPages = nullptr;

void forgetBoundItem(const QObject *view, const MvItemModel *item)
{
    auto found = boundItems().find(view);
    if (found != boundItems().end() && found.value() == item)
        boundItems().erase(found);
}

} // namespace

// One listener for the bound views of every item, told by the view itself as it is destroyed:
// a connection to each view's destroyed signal cost a few hundred bytes of heap per view, for
// thousands of views on a large page. Never destroyed, like the table of bound items.
class MvItemModel::DestroyedViewListener final : public QQuickItemChangeListener
{
public:
    static DestroyedViewListener *instance()
    {
        static auto *listener = new DestroyedViewListener;
        return listener;
    }

    void listenTo(QQuickItem *view)
    {
        QQuickItemPrivate::get(view)->addItemChangeListener(this, QQuickItemPrivate::Destroyed);
    }

    void stopListeningTo(QQuickItem *view)
    {
        QQuickItemPrivate::get(view)->removeItemChangeListener(this, QQuickItemPrivate::Destroyed);
    }

    // The view stops being moved; it is half destroyed, so only its address is used.
    void itemDestroyed(QQuickItem *view) override
    {
        const auto found = boundItems().find(view);
        if (found == boundItems().end())
            return;
        MvItemModel *item = found.value();
        boundItems().erase(found);
        const qsizetype at = item->boundViewIndex(view);
        if (at >= 0)
            item->m_boundViews.remove(at);
    }
};

MvItemModel::MvItemModel(QObject *parent) : XQmlDataModel(parent), XTransactionStub(this) {}

MvItemModel::~MvItemModel()
{
    // A watcher lets the item go as it hears of it, so the list is copied first.
    const QVarLengthArray<MvItemModelWatcher *, 2> watchers = std::exchange(m_watchers, {});
    for (MvItemModelWatcher *watcher : watchers)
        watcher->notify(this, MvItemModelWatcher::Destroyed);
    // Views outliving their item fall back to their "model" property, which QML clears.
    for (QQuickItem *view : std::as_const(m_boundViews)) {
        forgetBoundItem(view, this);
        DestroyedViewListener::instance()->stopListeningTo(view);
    }
}

// ---- place in the document --------------------------------------------------------------------

void MvItemModel::setModule(MvModule *module)
{
    if (m_module == module)
        return;
    m_module = module;
    Q_EMIT moduleChanged();
}

void MvItemModel::setPage(MvPageModel *page)
{
    if (m_page == page)
        return;
    MvPageModel *const old = m_page;
    m_page = page;
    const bool sameScene = old && page && old->scene() == page->scene();
    if (!sameScene)
        Q_EMIT sceneChanged();
    Q_EMIT pageChanged();
    if (page)
        setModule(page->module());
}

MvPageModel *MvItemModel::page() const
{
    return m_page;
}

MvSceneModel *MvItemModel::scene() const
{
    return m_page ? m_page->scene() : nullptr;
}

void MvItemModel::bumpRevision()
{
    MvUndoable::bump(m_revision);
    if (m_page)
        m_page->bumpRevision();
}

XTransaction *MvItemModel::transaction() const
{
    return XTransactionStub::transaction();
}

XTransaction *MvItemModel::createTransaction(const QString &title) const
{
    return XTransactionStub::createTransaction(title);
}

// ---- properties -------------------------------------------------------------------------------

void MvItemModel::setTag(const QVariant &tag)
{
    MvUndoable::assignUnrecorded(this, &MvItemModel::m_tag, tag, &MvItemModel::tagChanged);
}

void MvItemModel::setGroupName(const QString &groupName)
{
    MvUndoable::assign(this, QStringLiteral("group"), &MvItemModel::m_groupName, groupName,
                       &MvItemModel::groupNameChanged, MvUndoable::Bump);
}

void MvItemModel::setX(double x)
{
    setPosition(QPointF(x, m_position.y()));
}

void MvItemModel::setY(double y)
{
    setPosition(QPointF(m_position.x(), y));
}

void MvItemModel::setPosition(const QPointF &position)
{
    MvUndoable::set(this, QStringLiteral("position"), m_position, position,
                    [this](const QPointF &p) { applyPosition(p); });
}

void MvItemModel::setPosition(double x, double y)
{
    setPosition(QPointF(x, y));
}

void MvItemModel::setPositions(const QList<MvItemModel *> &items, const QList<QPointF> &positions)
{
    const qsizetype count = std::min(items.size(), positions.size());
    const QString key = QStringLiteral("position");
    // Every page whose items move in the batch (also through listeners of the moves) hears
    // once, at the end: a page that hears of a move re-derives its bounds.
    QList<QPointer<MvPageModel>> pages;
    QList<QPointer<MvPageModel>> *const outerPages = std::exchange(batchPages, &pages);
    const MvPageModel *lastPage = nullptr;
    XTransaction *transaction = nullptr;
    for (qsizetype i = 0; i < count; ++i) {
        MvItemModel *item = items.at(i);
        const QPointF &position = positions.at(i);
        if (!item)
            continue;
        if (!MvUndoable::isFinite(position) || MvUndoable::same(item->m_position, position)) {
            item->setPosition(position);  // refused with its warning, or nothing to do
            continue;
        }
        // Items of one page find one transaction; an item outside a page asks on its own.
        MvPageModel *page = item->m_page.data();
        if (!page || page != lastPage) {
            transaction = item->XTransactionStub::transaction();
            lastPage = page;
        }
        if (!transaction) {
            item->applyPosition(position);
            continue;
        }
        const QPointF old = item->m_position;
        item->XTransactionStub::trackChange(
            transaction, key, [item, old] { item->applyPosition(old); },
            [item, position] { item->applyPosition(position); });
    }
    batchPages = outerPages;
    for (const QPointer<MvPageModel> &page : std::as_const(pages)) {
        if (page)
            page->itemGeometryChanged();
    }
}

void MvItemModel::applyPosition(const QPointF &position)
{
    const QPointF old = m_position;
    m_position = position;
    // The views follow first, so that whoever hears the signals finds them in place.
    // By index: a view's own listeners may unbind views while it moves.
    for (qsizetype i = 0; i < m_boundViews.size(); ++i)
        m_boundViews.at(i)->setPosition(position);
    if (!MvUndoable::sameCoordinate(old.x(), position.x()))
        Q_EMIT xChanged(position.x());
    if (!MvUndoable::sameCoordinate(old.y(), position.y()))
        Q_EMIT yChanged(position.y());
    Q_EMIT positionChanged(position);
    if (MvPageModel *page = m_page.data()) {
        if (!batchPages)
            page->itemGeometryChanged();
        else if (std::none_of(batchPages->cbegin(), batchPages->cend(),
                              [page](const QPointer<MvPageModel> &p) { return p.data() == page; }))
            batchPages->append(page);
    }
    bumpRevision();
}

void MvItemModel::setWidth(double width)
{
    setSize(QSizeF(width, m_size.height()), true);
}

void MvItemModel::setHeight(double height)
{
    setSize(QSizeF(m_size.width(), height), true);
}

void MvItemModel::setSize(const QSizeF &size, bool updateContent)
{
    MvUndoable::set(this, QStringLiteral("size"), m_size, size,
                    [this, updateContent](const QSizeF &s) { applySize(s, updateContent); });
}

void MvItemModel::setSize(double width, double height, bool updateContent)
{
    setSize(QSizeF(width, height), updateContent);
}

void MvItemModel::applySize(const QSizeF &size, bool updateContent)
{
    const QSizeF old = m_size;
    if (updateContent)
        resizeContent(old, size);
    m_size = size;
    // The views follow first, as they do for the position.
    for (qsizetype i = 0; i < m_boundViews.size(); ++i)
        applyViewSize(m_boundViews.at(i));
    if (!MvUndoable::sameCoordinate(old.width(), size.width()))
        Q_EMIT widthChanged(size.width());
    if (!MvUndoable::sameCoordinate(old.height(), size.height()))
        Q_EMIT heightChanged(size.height());
    Q_EMIT sizeChanged(size);
    if (MvPageModel *page = m_page.data())
        page->itemGeometryChanged();
    bumpRevision();
}

void MvItemModel::setZ(double z)
{
    MvUndoable::set(this, QStringLiteral("z"), m_z, z, [this](double v) {
        applyViewValue(&MvItemModel::m_z, v, &QQuickItem::setZ, &MvItemModel::zChanged);
    });
}

void MvItemModel::setRotation(double rotation)
{
    MvUndoable::set(this, QStringLiteral("rotation"), m_rotation, rotation, [this](double v) {
        applyViewValue(&MvItemModel::m_rotation, v, &QQuickItem::setRotation,
                       &MvItemModel::rotationChanged);
    });
}

void MvItemModel::setOpacity(double opacity)
{
    MvUndoable::set(
        this, QStringLiteral("opacity"), m_opacity, opacity,
        [this](double v) {
            applyViewValue(&MvItemModel::m_opacity, v, &QQuickItem::setOpacity,
                           &MvItemModel::opacityChanged);
        },
        MvUndoable::Compare::Exact);
}

void MvItemModel::applyViewValue(double MvItemModel::*member, double value,
                                 void (QQuickItem::*viewSetter)(qreal),
                                 void (MvItemModel::*signal)(double))
{
    this->*member = value;
    // By index: a view's own listeners may unbind views while it changes.
    for (qsizetype i = 0; i < m_boundViews.size(); ++i)
        (m_boundViews.at(i)->*viewSetter)(value);
    Q_EMIT(this->*signal)(value);
    // The item's list keeps its z order through a watcher: told where a connection of its own
    // would have run, before the revision moves.
    if (member == &MvItemModel::m_z)
        notifyWatchers(MvItemModelWatcher::ZValue);
    bumpRevision();
}

void MvItemModel::notifyWatchers(MvItemModelWatcher::Change change)
{
    // A watcher may stop watching as it hears.
    const QVarLengthArray<MvItemModelWatcher *, 2> watchers = m_watchers;
    for (MvItemModelWatcher *watcher : watchers)
        watcher->notify(this, change);
}

void MvItemModel::setLinkUrl(const QUrl &url)
{
    MvUndoable::assign(this, QStringLiteral("linkUrl"), &MvItemModel::m_linkUrl, url,
                       &MvItemModel::linkUrlChanged, MvUndoable::Bump);
}

void MvItemModel::setIsInfiniteClone(bool on)
{
    MvUndoable::set(this, QStringLiteral("isInfiniteClone"), m_isInfiniteClone, on,
                    [this](bool v) {
                        applyLockFlag(&MvItemModel::m_isInfiniteClone, v,
                                      &MvItemModel::isInfiniteCloneChanged);
                    });
}

void MvItemModel::setIsLocked(bool on)
{
    MvUndoable::set(this, QStringLiteral("isLocked"), m_isLocked, on, [this](bool v) {
        applyLockFlag(&MvItemModel::m_isLocked, v, &MvItemModel::isLockedChanged);
    });
}

void MvItemModel::applyLockFlag(bool MvItemModel::*member, bool value,
                                void (MvItemModel::*signal)())
{
    this->*member = value;
    Q_EMIT(this->*signal)();
    bumpRevision();
    notifyWatchers(MvItemModelWatcher::LockFlags);
}

void MvItemModel::addWatcher(MvItemModelWatcher *watcher)
{
    if (!m_watchers.contains(watcher))
        m_watchers.append(watcher);
}

void MvItemModel::removeWatcher(MvItemModelWatcher *watcher)
{
    m_watchers.removeAll(watcher);
}

void MvItemModel::setIsReadOnly(bool on)
{
    MvUndoable::assign(this, QStringLiteral("isReadOnly"), &MvItemModel::m_isReadOnly, on,
                       &MvItemModel::isReadOnlyChanged, MvUndoable::Bump);
}

void MvItemModel::setIsResizable(bool on)
{
    MvUndoable::assign(this, QStringLiteral("isResizable"), &MvItemModel::m_isResizable, on,
                       &MvItemModel::isResizableChanged, MvUndoable::Bump);
}

void MvItemModel::setIsRotatable(bool on)
{
    MvUndoable::assign(this, QStringLiteral("isRotatable"), &MvItemModel::m_isRotatable, on,
                       &MvItemModel::isRotatableChanged, MvUndoable::Bump);
}

void MvItemModel::setIsReplicable(bool on)
{
    MvUndoable::assign(this, QStringLiteral("isReplicable"), &MvItemModel::m_isReplicable, on,
                       &MvItemModel::isReplicableChanged, MvUndoable::Bump);
}

void MvItemModel::setIsFixedAspectRatio(bool on)
{
    MvUndoable::assign(this, QStringLiteral("isFixedAspectRatio"),
                       &MvItemModel::m_isFixedAspectRatio, on,
                       &MvItemModel::isFixedAspectRatioChanged, MvUndoable::Bump);
}

void MvItemModel::setIsContentFlowable(bool on)
{
    MvUndoable::assign(this, QStringLiteral("isContentFlowable"),
                       &MvItemModel::m_isContentFlowable, on,
                       &MvItemModel::isContentFlowableChanged, MvUndoable::Bump);
}

void MvItemModel::setIsContentTransient(bool on)
{
    MvUndoable::assignUnrecorded(this, &MvItemModel::m_isContentTransient, on,
                                 &MvItemModel::isContentTransientChanged);
}

void MvItemModel::setIsContentStretchable(bool on)
{
    MvUndoable::assignUnrecorded(this, &MvItemModel::m_isContentStretchable, on,
                                 &MvItemModel::isContentStretchableChanged);
}

void MvItemModel::setIsContentValid(bool on)
{
    MvUndoable::assign(this, QStringLiteral("isContentValid"), &MvItemModel::m_isContentValid, on,
                       &MvItemModel::isContentValidChanged, MvUndoable::Keep);
}

// ---- geometry ---------------------------------------------------------------------------------

QRectF MvItemModel::boundingRect() const
{
    return QRectF(m_position, m_size);
}

QPointF MvItemModel::mapToPage(const QPointF &pos) const
{
    if (std::abs(m_rotation) <= RotationEpsilon)
        return pos + m_position;
    const double a = qDegreesToRadians(m_rotation);
    const double c = std::cos(a), s = std::sin(a);
    const double w2 = m_size.width() / 2, h2 = m_size.height() / 2;
    const double dx = pos.x() - w2, dy = pos.y() - h2;
    return QPointF(dx * c - dy * s + w2 + m_position.x(), dy * c + dx * s + h2 + m_position.y());
}

QPointF MvItemModel::mapFromPage(const QPointF &pos) const
{
    if (std::abs(m_rotation) <= RotationEpsilon)
        return pos - m_position;
    const double a = qDegreesToRadians(m_rotation);
    const double c = std::cos(a), s = std::sin(a);
    const double w2 = m_size.width() / 2, h2 = m_size.height() / 2;
    const double dx = pos.x() - m_position.x() - w2, dy = pos.y() - m_position.y() - h2;
    return QPointF(dx * c + dy * s + w2, dy * c - dx * s + h2);
}

QPointF MvItemModel::mapToPage(MvPageModel *page, const QPointF &pos) const
{
    if (page == m_page)
        return mapToPage(pos);
    return page ? page->mapFromScene(mapToScene(pos)) : mapToScene(pos);
}

QPointF MvItemModel::mapFromPage(MvPageModel *page, const QPointF &pos) const
{
    if (page == m_page)
        return mapFromPage(pos);
    return mapFromScene(page ? page->mapToScene(pos) : pos);
}

QPointF MvItemModel::mapToScene(const QPointF &pos) const
{
    const QPointF onPage = mapToPage(pos);
    return m_page ? m_page->mapToScene(onPage) : onPage;
}

QPointF MvItemModel::mapFromScene(const QPointF &pos) const
{
    return mapFromPage(m_page ? m_page->mapFromScene(pos) : pos);
}

QPointF MvItemModel::mapToItem(MvItemModel *item, const QPointF &pos) const
{
    if (item == this)
        return pos;
    if (!item)
        return mapToScene(pos);
    if (item->m_page == m_page)
        return item->mapFromPage(mapToPage(pos));
    return item->mapFromScene(mapToScene(pos));
}

QPointF MvItemModel::mapFromItem(MvItemModel *item, const QPointF &pos) const
{
    if (item == this)
        return pos;
    if (!item)
        return mapFromScene(pos);
    if (item->m_page == m_page)
        return mapFromPage(item->mapToPage(pos));
    return mapFromScene(item->mapToScene(pos));
}

bool MvItemModel::intersectsPoint(const QPointF &local) const
{
    return local.x() >= 0 && local.x() < m_size.width() && local.y() >= 0
        && local.y() < m_size.height();
}

bool MvItemModel::intersectsPoint(double x, double y) const
{
    return intersectsPoint(QPointF(x, y));
}

bool MvItemModel::intersectsRect(const QRectF &local) const
{
    // QRectF::intersects normalises negative sizes, which would make the unsized (-1, -1) item
    // hit to the left of its corner.
    if (!(m_size.width() > 0 && m_size.height() > 0))
        return false;
    return QRectF(QPointF(0, 0), m_size).intersects(local);
}

bool MvItemModel::intersectsPolygon(const QPolygonF &local) const
{
    if (!(m_size.width() > 0 && m_size.height() > 0))
        return false;
    return KelboPolygon::intersects(local,
                                    KelboPolygon::polygonFromRect(QRectF(QPointF(0, 0), m_size)));
}

bool MvItemModel::intersectsPolygon(KelboPolygon *polygon) const
{
    return polygon && intersectsPolygon(polygon->polygon());
}

// ---- views ------------------------------------------------------------------------------------

void MvItemModel::bindView(QQuickItem *view)
{
    if (!view)
        return;
    MvItemModel *const current = modelOfView(view);
    // A view that only names this item in its "model" property is bound all the same.
    if (current == this && boundViewIndex(view) >= 0)
        return;
    if (current && current != this)
        current->unbindView(view);
    applyToView(view);
    onBindView(view);
    setModelOfView(view, this);
}

void MvItemModel::unbindView(QQuickItem *view)
{
    if (!view || modelOfView(view) != this)
        return;
    onUnbindView(view);
    setModelOfView(view, nullptr);
}

void MvItemModel::applyToView(QQuickItem *view)
{
    if (!view || onApplyToView(view))
        return;
    if (!callView(view, "onApplyFromModel(QVariant)"))
        qWarning() << "[FAIL] need to implement Q_INVOKABLE void onApplyFromModel(QVariant) for"
                   << view << "\nqml function with the same name will also work";
}

void MvItemModel::applyFromView(QQuickItem *view)
{
    if (!view || onApplyFromView(view))
        return;
    if (!callView(view, "onApplyToModel(QVariant)"))
        qWarning() << "[FAIL] need to implement Q_INVOKABLE void onApplyToModel(QVariant) for"
                   << view << "\nqml function with the same name will also work";
}

bool MvItemModel::callView(QQuickItem *view, const char *signature)
{
    // Looked up first: a view without the function is our warning, not Qt's.
    const int index = view->metaObject()->indexOfMethod(signature);
    if (index < 0)
        return false;
    return view->metaObject()->method(index).invoke(view, Qt::DirectConnection,
                                                    Q_ARG(QVariant, QVariant::fromValue(this)));
}

MvItemModel *MvItemModel::modelOfView(QObject *view)
{
    if (!view)
        return nullptr;
    if (MvItemModel *bound = boundItemOf(view))
        return bound;
    return qobject_cast<MvItemModel *>(view->property("model").value<QObject *>());
}

MvItemModel *MvItemModel::boundItemOf(const QObject *view)
{
    return view ? boundItems().value(view, nullptr) : nullptr;
}

void MvItemModel::setModelOfView(QObject *view, MvItemModel *model)
{
    if (view)
        view->setProperty("model", QVariant::fromValue(model));
}

bool MvItemModel::isModelView(QObject *object)
{
    if (!object)
        return false;
    return boundItems().contains(object) || object->property("model").isValid();
}

void MvItemModel::onBindView(QQuickItem *view)
{
    // A view destroyed while bound stops being moved.
    m_boundViews.append(view);
    boundItems().insert(view, this);
    DestroyedViewListener::instance()->listenTo(view);
}

void MvItemModel::onUnbindView(QQuickItem *view)
{
    forgetBoundItem(view, this);
    const qsizetype at = boundViewIndex(view);
    if (at >= 0) {
        DestroyedViewListener::instance()->stopListeningTo(view);
        m_boundViews.remove(at);
    }
}

qsizetype MvItemModel::boundViewIndex(const QObject *view) const
{
    for (qsizetype i = 0; i < m_boundViews.size(); ++i) {
        if (m_boundViews.at(i) == view)
            return i;
    }
    return -1;
}

void MvItemModel::applyViewSize(QQuickItem *view) const
{
    // Flowing content decides its own height, unless it is only passing through.
    if (m_isContentFlowable && !m_isContentTransient)
        view->setWidth(m_size.width());
    else
        view->setSize(m_size);
}

bool MvItemModel::onApplyToView(QQuickItem *view)
{
    view->setPosition(m_position);
    view->setRotation(m_rotation);
    view->setZ(m_z);
    view->setOpacity(m_opacity);
    if (m_isContentFlowable)
        view->setWidth(m_size.width());
    else
        view->setSize(m_size);
    return false;
}

bool MvItemModel::onApplyFromView(QQuickItem *view)
{
    setPosition(view->position());
    setSize(view->size(), true);
    setRotation(view->rotation());
    setZ(view->z());
    setOpacity(view->opacity());
    return false;
}

void MvItemModel::resizeContent(const QSizeF &oldSize, const QSizeF &newSize)
{
    Q_UNUSED(oldSize)
    Q_UNUSED(newSize)
}

// ---- copies -----------------------------------------------------------------------------------

bool MvItemModel::applyToModel(MvItemModel *model)
{
    if (!model)
        return false;
    model->setPosition(m_position);
    model->setSize(m_size, true);
    model->setRotation(m_rotation);
    model->setZ(m_z);
    model->setOpacity(m_opacity);
    model->setLinkUrl(m_linkUrl);
    model->setIsInfiniteClone(m_isInfiniteClone);
    model->setIsLocked(m_isLocked);
    model->setGroupName(m_groupName);
    model->setIsContentFlowable(m_isContentFlowable);
    model->setIsContentValid(m_isContentValid);
    return true;
}

bool MvItemModel::applyFromModel(MvItemModel *model)
{
    return model && model->applyToModel(this);
}

MvItemModel *MvItemModel::clone(QObject *parent)
{
    MvModelFactory *factory = m_module.data();
    if (!factory)
        return nullptr;
    MvItemModel *copy = factory->createItemModel(m_type, parent, {});
    if (!copy)
        return nullptr;
    if (!applyToModel(copy)) {
        copy->deleteLater();
        return nullptr;
    }
    return copy;
}

// ---- stacking order ---------------------------------------------------------------------------

QList<MvItemModel *> sortByZOrder(const QList<MvItemModel *> &items, bool zMaxFirst)
{
    constexpr double Level = 1e-12;
    // Exact (z, index) order first: a strict order, so the sort is safe for any input. Then
    // runs of level items (each within 1e-12 of the one before) are put back in list order,
    // which a comparison with a tolerance could not do consistently inside std::sort.
    using Entry = std::pair<double, qsizetype>;
    QList<Entry> order;
    order.reserve(items.size());
    // Lists are mostly in stacking order already (a page's items as they were added, a
    // selection): then the (z, index) order is the list order and level runs are too, so a
    // large list costs one pass rather than a sort.
    bool ascending = true;
    for (qsizetype i = 0; i < items.size(); ++i) {
        order.append({items.at(i) ? items.at(i)->z() : 0.0, i});
        ascending = ascending && (i == 0 || order.at(i).first >= order.at(i - 1).first);
    }
    if (ascending) {
        QList<MvItemModel *> sorted = items;
        if (zMaxFirst)
            std::reverse(sorted.begin(), sorted.end());
        return sorted;
    }
    std::sort(order.begin(), order.end());
    for (qsizetype start = 0; start < order.size();) {
        qsizetype end = start + 1;
        while (end < order.size() && order.at(end).first - order.at(end - 1).first <= Level)
            ++end;
        if (end - start > 1)
            std::sort(order.begin() + start, order.begin() + end,
                      [](const Entry &a, const Entry &b) { return a.second < b.second; });
        start = end;
    }
    QList<MvItemModel *> sorted;
    sorted.reserve(items.size());
    for (const Entry &e : order)
        sorted.append(items.at(e.second));
    if (zMaxFirst)
        std::reverse(sorted.begin(), sorted.end());
    return sorted;
}
