#include "MvSelectionView.h"

#include "MvDragShift.h"
#include "MvFrameMargins.h"
#include "MvGeometry.h"
#include "MvItemChangeWatcher.h"
#include "MvItemModelWatcher.h"
#include "MvLineModel.h"
#include "MvModuleItem.h"
#include "MvUndoable.h"
#include "XDispatch.h"

#include <QVariant>
#include <QtQuick/private/qquickitem_p.h>
#include <QtMath>  // for qDegreesToRadians
#include <QtDebug>

#include <algorithm>  // for min
#include <cmath>      // for the rotation arithmetic

namespace {

// Qt's relative comparison (one part in 10^12); equal values, zeros and infinities among them,
// compare equal too, which qFuzzyCompare alone does not promise.
bool fuzzyEqual(double a, double b)
{
    return a == b || qFuzzyCompare(a, b);
}

bool fuzzyEqual(const QPointF &a, const QPointF &b)
{
    return fuzzyEqual(a.x(), b.x()) && fuzzyEqual(a.y(), b.y());
}

bool fuzzyEqual(const QSizeF &a, const QSizeF &b)
{
    return fuzzyEqual(a.width(), b.width()) && fuzzyEqual(a.height(), b.height());
}

// new / old, or 1 when the old extent is zero: a degenerate frame or item keeps that axis
// rather than turning the geometry into infinities.
double scaleFactor(double oldExtent, double newExtent)
{
    return oldExtent == 0 ? 1.0 : newExtent / oldExtent;
}

QPointF scaledAbout(const QPointF &point, const QPointF &from, const QPointF &to, double sx,
                    double sy)
{
    const QPointF d = point - from;
    return to + QPointF(d.x() * sx, d.y() * sy);
}

// The view's "minSize" / "maxSize" when it holds a size.
bool sizeProperty(const QQuickItem *view, const char *name, QSizeF *size)
{
    const QVariant value = view->property(name);
    if (value.typeId() == QMetaType::QSizeF || value.typeId() == QMetaType::QSize) {
        *size = value.toSizeF();
        return true;
    }
    return false;
}

// Gives the model the box a resize fitted for it: a line its end points, any other item its
// position and size (a flowable item keeps its height, which its content decides).
void applyFittedGeometry(MvItemModel *model, const QPointF &position, const QSizeF &size)
{
    if (auto *line = qobject_cast<MvLineModel *>(model)) {
        line->setStartPoint(position);
        line->setEndPoint(position + QPointF(size.width(), size.height()));
        return;
    }
    model->setPosition(position);
    model->setSize(model->isContentFlowable() ? QSizeF(size.width(), model->height()) : size,
                   true);
}

QSet<MvItemModel *> symmetricDifference(const QSet<MvItemModel *> &a, const QSet<MvItemModel *> &b)
{
    QSet<MvItemModel *> result = a;
    for (MvItemModel *model : b) {
        if (!result.remove(model))
            result.insert(model);
    }
    return result;
}

// The selected views once each, in the order of `list` (the members' views, as the selection
// lists them) when it holds each of `set` once; in the set's order when a view stands in the
// list for several items.
QList<QQuickItem *> membersInOrder(const QList<QQuickItem *> &list, const QSet<QQuickItem *> &set)
{
    return list.size() == set.size() ? list : set.values();
}

// The bounding rectangle of the top-left and bottom-right corners of rectangles, as
// pointsBoundingRect() gives it for the list of those corners.
class CornerBounds
{
public:
    void add(const QRectF &rect)
    {
        add(rect.topLeft());
        add(rect.bottomRight());
    }

    QRectF rect() const
    {
        return m_empty ? QRectF() : QRectF(m_minX, m_minY, m_maxX - m_minX, m_maxY - m_minY);
    }

private:
    void add(const QPointF &point)
    {
        if (m_empty) {
            m_minX = m_maxX = point.x();
            m_minY = m_maxY = point.y();
            m_empty = false;
            return;
        }
        // As std::minmax_element compares: the first of equal minima, the last of equal maxima.
        if (point.x() < m_minX)
            m_minX = point.x();
        if (!(point.x() < m_maxX))
            m_maxX = point.x();
        if (point.y() < m_minY)
            m_minY = point.y();
        if (!(point.y() < m_maxY))
            m_maxY = point.y();
    }

    bool m_empty = true;
    double m_minX = 0;
    double m_minY = 0;
    double m_maxX = 0;
    double m_maxY = 0;
};

} // namespace

MvSelectionView::MvSelectionView(QQuickItem *parent)
    : QQuickItem(parent), m_dispatch(XDispatch::create(QStringLiteral("MvSelectionView")))
    , m_viewWatcher(std::make_unique<MvItemChangeWatcher>(
          [this](QQuickItem *view, MvItemChangeWatcher::Change change) {
              switch (change) {
              case MvItemChangeWatcher::Parent:
                  // The pending offset is in the old parent's coordinates. A view that only
                  // leaves its parent (as it does when it is destroyed) is not moved while it
                  // goes: if it lives on, its model takes the offset when the move settles.
                  if (view->parentItem())
                      settleMove();
                  invalidateViewParents();
                  break;
              case MvItemChangeWatcher::Destroyed:
                  onObjectDestroyed(view);
                  break;
              case MvItemChangeWatcher::Geometry:
                  onViewChanged(view);
                  break;
              }
          }))
    , m_modelWatcher(std::make_unique<MvItemModelWatcher>(
          [this](MvItemModel *model, MvItemModelWatcher::Change change) {
              if (change == MvItemModelWatcher::Destroyed)
                  onObjectDestroyed(model);
              else if (change == MvItemModelWatcher::LockFlags)
                  syncStates();
          }))
{
    setVisible(false);
    setEnabled(false);
    connect(this, &QQuickItem::rotationChanged, this, &MvSelectionView::onRotationChanged);
}

MvSelectionView::~MvSelectionView()
{
    m_dispatch->removeAll();
    // The items keep where they were dragged to, as when every frame moved them.
    settleMove();
}

// ---- page -------------------------------------------------------------------------------------

void MvSelectionView::setPageView(MvPageView *pageView)
{
    if (m_pageView == pageView)
        return;
    settleMove();
    for (const QMetaObject::Connection &connection : std::as_const(m_pageViewConnections))
        disconnect(connection);
    m_pageViewConnections.clear();
    m_pageView = pageView;
    emit pageViewChanged();
    if (!pageView) {
        setPageModel(nullptr);
        return;
    }
    // Taken once: the canvas sets the page view again whenever the shown page changes.
    setPageModel(pageView->model());
    m_pageViewConnections << connect(pageView, &QQuickItem::widthChanged, this,
                                     &MvSelectionView::refreshLater)
                          << connect(pageView, &QQuickItem::heightChanged, this,
                                     &MvSelectionView::refreshLater);
}

void MvSelectionView::setPageModel(MvPageModel *pageModel)
{
    if (m_pageModel == pageModel)
        return;
    for (const QMetaObject::Connection &connection : std::as_const(m_pageModelConnections))
        disconnect(connection);
    m_pageModelConnections.clear();
    m_pageModel = pageModel;
    emit pageModelChanged();
    if (!pageModel)
        return;
    m_pageModelConnections << connect(pageModel, &MvPageModel::visibleRectChanged, this,
                                      &MvSelectionView::updateFrame);
    updateFrame();
}

QQuickItem *MvSelectionView::contentLayer() const
{
    return m_pageView ? m_pageView->contentLayer() : nullptr;
}

bool MvSelectionView::canSelect() const
{
    if (m_pageModel && m_pageView)
        return true;
    qInfo() << "[SKIP] nothing can be selected without a page view and its page";
    return false;
}

// ---- properties -------------------------------------------------------------------------------

QList<QQuickItem *> MvSelectionView::views() const
{
    return m_viewList;
}

QList<MvItemModel *> MvSelectionView::models() const
{
    // Settling changes the models, not what the selection holds.
    const_cast<MvSelectionView *>(this)->settleMove();
    return m_modelList;
}

void MvSelectionView::setIsInfiniteClone(bool isInfiniteClone)
{
    if (m_isInfiniteClone == isInfiniteClone)
        return;
    m_isInfiniteClone = isInfiniteClone;
    emit isInfiniteCloneChanged();
    for (MvItemModel *model : std::as_const(m_modelList))
        model->setIsInfiniteClone(isInfiniteClone);
    emit selectionChanged();
}

void MvSelectionView::setIsLocked(bool isLocked)
{
    if (m_isLocked == isLocked)
        return;
    m_isLocked = isLocked;
    emit isLockedChanged();
    for (MvItemModel *model : std::as_const(m_modelList))
        model->setIsLocked(isLocked);
    emit selectionChanged();
}

void MvSelectionView::setIsUpdating(bool isUpdating)
{
    // The gesture's end reads the models: they take the drag first.
    if (!isUpdating)
        settleMove();
    changeFlag(m_isUpdating, isUpdating, &MvSelectionView::isUpdatingChanged);
}

void MvSelectionView::setTrackingPathProxy(MvPathShape *proxy)
{
    if (m_trackingPathProxy == proxy)
        return;
    if (m_trackingPathProxy)
        m_trackingPathProxy->setParentItem(nullptr);
    m_trackingPathProxy = proxy;
    if (proxy)
        proxy->setParentItem(this);
    emit trackingPathProxyChanged();
}

void MvSelectionView::changeFlag(bool &flag, bool value, void (MvSelectionView::*signal)())
{
    if (flag == value)
        return;
    flag = value;
    emit(this->*signal)();
}

// ---- selecting --------------------------------------------------------------------------------

bool MvSelectionView::isSelected(QObject *obj) const
{
    if (auto *model = qobject_cast<MvItemModel *>(obj))
        return m_selectedModels.contains(model);
    if (auto *view = qobject_cast<QQuickItem *>(obj))
        return m_selectedViews.contains(view);
    return false;
}

bool MvSelectionView::containsModel(MvItemModel *model) const
{
    return isSelected(model);
}

void MvSelectionView::selectView(QQuickItem *item)
{
    selectView(item, false);
}

void MvSelectionView::selectView(QQuickItem *item, bool append)
{
    MvItemModel *model = MvItemModel::modelOfView(item);
    if (!model || !canSelect())
        return;
    if (!model->groupName().isEmpty()) {
        selectModels({model}, append);
        return;
    }
    QSet<QQuickItem *> views = append ? m_selectedViews : QSet<QQuickItem *>();
    views.insert(item);
    applyViews(views);
}

void MvSelectionView::selectModel(MvItemModel *item)
{
    selectModel(item, false);
}

void MvSelectionView::selectModel(MvItemModel *item, bool append)
{
    if (!item || !canSelect())
        return;
    if (!item->groupName().isEmpty()) {
        selectModels({item}, append);
        return;
    }
    QSet<MvItemModel *> models = append ? m_selectedModels : QSet<MvItemModel *>();
    models.insert(item);
    applyModels(models);
}

void MvSelectionView::selectModels(const QList<MvItemModel *> &models)
{
    selectModels(models, false);
}

void MvSelectionView::selectModels(const QList<MvItemModel *> &models, bool append)
{
    if (!canSelect())
        return;
    const QSet<MvItemModel *> widened = widenToGroups(models);
    if (append) {
        if (m_selectedModels.contains(widened))
            updateFrame();
        else
            applyModels(m_selectedModels + widened);
        return;
    }
    if (widened == m_selectedModels)
        updateFrame();
    else
        applyModels(widened);
}

void MvSelectionView::selectViews(const QList<QQuickItem *> &views)
{
    selectViews(views, false);
}

void MvSelectionView::selectViews(const QList<QQuickItem *> &views, bool append)
{
    if (!canSelect())
        return;
    bool grouped = false;
    const QList<MvItemModel *> models = modelsOfViews(views, &grouped);
    if (grouped) {
        selectModels(models, append);
        return;
    }
    QSet<QQuickItem *> set;
    for (QQuickItem *view : views) {
        if (MvItemModel::modelOfView(view))
            set.insert(view);
    }
    if (append) {
        if (m_selectedViews.contains(set))
            updateFrame();
        else
            applyViews(m_selectedViews + set);
        return;
    }
    if (set == m_selectedViews)
        updateFrame();
    else
        applyViews(set);
}

void MvSelectionView::deselectView(QQuickItem *item)
{
    if (!item || !m_selectedViews.contains(item))
        return;
    MvItemModel *model = MvItemModel::modelOfView(item);
    if (!model)
        return;
    if (!model->groupName().isEmpty()) {
        deselectModels({model});
        return;
    }
    QSet<QQuickItem *> views = m_selectedViews;
    views.remove(item);
    applyViews(views);
}

void MvSelectionView::deselectModel(MvItemModel *item)
{
    if (!item || !m_selectedModels.contains(item))
        return;
    if (!item->groupName().isEmpty()) {
        deselectModels({item});
        return;
    }
    QSet<MvItemModel *> models = m_selectedModels;
    models.remove(item);
    applyModels(models);
}

void MvSelectionView::deselectModels(const QList<MvItemModel *> &models)
{
    const QSet<MvItemModel *> widened = widenToGroups(models);
    if (!m_selectedModels.intersects(widened))
        return;
    applyModels(m_selectedModels - widened);
}

void MvSelectionView::deselectViews(const QList<QQuickItem *> &views)
{
    bool grouped = false;
    const QList<MvItemModel *> models = modelsOfViews(views, &grouped);
    if (grouped) {
        deselectModels(models);
        return;
    }
    const QSet<QQuickItem *> set(views.begin(), views.end());
    if (m_selectedViews.intersects(set))
        applyViews(m_selectedViews - set);
}

void MvSelectionView::deselectAll()
{
    if (!m_selectedViews.isEmpty())
        applyViews({});
}

QSet<MvItemModel *> MvSelectionView::widenToGroups(const QList<MvItemModel *> &models) const
{
    QList<MvItemModel *> given;
    for (MvItemModel *model : models) {
        if (model)
            given << model;
    }
    if (m_pageModel)
        return m_pageModel->expandToGroups(given);
    QSet<MvItemModel *> widened(given.begin(), given.end());
    for (MvItemModel *model : given) {
        if (model->groupName().isEmpty())
            continue;
        for (MvItemModel *selected : m_selectedModels) {
            if (selected->groupName() == model->groupName())
                widened.insert(selected);
        }
    }
    return widened;
}

QList<MvItemModel *> MvSelectionView::modelsOfViews(const QList<QQuickItem *> &views,
                                                    bool *grouped) const
{
    QList<MvItemModel *> models;
    *grouped = false;
    for (QQuickItem *view : views) {
        MvItemModel *model = MvItemModel::modelOfView(view);
        if (!model)
            continue;
        models << model;
        if (!model->groupName().isEmpty())
            *grouped = true;
    }
    return models;
}

QQuickItem *MvSelectionView::findView(MvItemModel *model) const
{
    return m_modelMap.value(model, nullptr);
}

MvItemModel *MvSelectionView::findModel(QQuickItem *view) const
{
    return MvItemModel::modelOfView(view);
}

QQuickItem *MvSelectionView::viewAt(int at) const
{
    return at >= 0 && at < m_viewList.size() ? m_viewList.at(at) : nullptr;
}

MvItemModel *MvSelectionView::modelAt(int at) const
{
    const_cast<MvSelectionView *>(this)->settleMove();
    return at >= 0 && at < m_modelList.size() ? m_modelList.at(at) : nullptr;
}

// ---- lock rules and commit --------------------------------------------------------------------

MvSelectionView::LockFlags MvSelectionView::lockFlags(const QList<MvItemModel *> &models)
{
    QList<const MvItemModel *> counted;
    for (const MvItemModel *model : models) {
        if (model && model->isContentValid())
            counted << model;
    }
    LockFlags flags;
    if (counted.isEmpty())
        return flags;
    if (counted.size() == 1) {
        flags.keepLocked = counted.first()->isLocked();
        flags.keepInfiniteClones = counted.first()->isInfiniteClone();
        return flags;
    }
    // Several items keep the flag only as one whole group that all carry it.
    const auto wholeGroupWith = [&counted](bool (MvItemModel::*flag)() const) {
        const QString group = counted.first()->groupName();
        for (const MvItemModel *model : counted) {
            if (!(model->*flag)() || model->groupName().isEmpty() || model->groupName() != group)
                return false;
        }
        return true;
    };
    flags.keepLocked = wholeGroupWith(&MvItemModel::isLocked);
    flags.keepInfiniteClones = wholeGroupWith(&MvItemModel::isInfiniteClone);
    return flags;
}

bool MvSelectionView::passesLockRules(const MvItemModel *model, const LockFlags &flags)
{
    if (model->isLocked() && !flags.keepLocked)
        return false;
    return !model->isInfiniteClone() || flags.keepInfiniteClones;
}

void MvSelectionView::applyModels(const QSet<MvItemModel *> &models)
{
    LockFlags flags;
    if (!models.isEmpty())
        flags = lockFlags(models.values());
    QList<Member> members;
    QQuickItem *layer = contentLayer();
    if (!layer) {
        // No page shown: only a deselection gets here; the items that stay keep their views
        // and their order.
        for (qsizetype i = 0; i < m_modelList.size(); ++i) {
            MvItemModel *model = m_modelList.at(i);
            if (models.contains(model) && passesLockRules(model, flags))
                members << Member{model, m_viewList.at(i)};
        }
        commitSelection(members, flags);
        return;
    }
    QHash<MvItemModel *, qsizetype> indexOf;
    if (!models.isEmpty())
        indexOf.reserve(models.size());
    {
        const QList<QQuickItem *> children = layer->childItems();
        for (QQuickItem *child : children) {
            MvItemModel *model = MvItemModel::modelOfView(child);
            if (!model || !models.contains(model) || !passesLockRules(model, flags))
                continue;
            // A model shown twice keeps its last view.
            const auto found = indexOf.constFind(model);
            if (found != indexOf.constEnd()) {
                members[*found].view = child;
                continue;
            }
            indexOf.insert(model, members.size());
            members << Member{model, child};
        }
    }
    commitSelection(members, flags);
}

void MvSelectionView::applyViews(const QSet<QQuickItem *> &views)
{
    LockFlags flags;
    if (!views.isEmpty()) {
        bool grouped = false;
        flags = lockFlags(modelsOfViews(views.values(), &grouped));
    }
    QList<Member> members;
    for (QQuickItem *view : inStackingOrder(views)) {
        MvItemModel *model = MvItemModel::modelOfView(view);
        if (model && passesLockRules(model, flags))
            members << Member{model, view};
    }
    commitSelection(members, flags);
}

// A set's order changes from run to run; the selection lists its members as the page stacks
// them, so grouping, copying and pasting keep the items' order.
QList<QQuickItem *> MvSelectionView::inStackingOrder(const QSet<QQuickItem *> &views) const
{
    QList<QQuickItem *> ordered;
    ordered.reserve(views.size());
    if (QQuickItem *layer = contentLayer()) {
        const QList<QQuickItem *> children = layer->childItems();
        for (QQuickItem *child : children) {
            if (views.contains(child))
                ordered << child;
        }
    }
    if (ordered.size() < views.size()) {
        for (QQuickItem *view : views) {
            if (!ordered.contains(view))
                ordered << view;
        }
    }
    return ordered;
}

void MvSelectionView::commitSelection(const QList<Member> &members, const LockFlags &flags)
{
    if (m_selectedViews.isEmpty() && members.isEmpty())
        return;
    settleMove();
    const QSet<QQuickItem *> oldViews = m_selectedViews;
    const QList<QQuickItem *> oldViewList = m_viewList;
    const QList<MvItemModel *> oldModelList = m_modelList;
    const int oldCount = count();
    m_frameCache.clear();
    m_modelMap.clear();
    m_selectedModels.clear();
    m_modelList.clear();
    m_viewList.clear();
    m_selectedViews.clear();
    // Sized once: grown member by member, each table of a large selection is rebuilt a dozen
    // times on its way up.
    if (!members.isEmpty()) {
        m_modelMap.reserve(members.size());
        m_selectedModels.reserve(members.size());
        m_selectedViews.reserve(members.size());
    }

    bool recognizable = true;
    bool fixedAspectRatio = false;
    bool resizable = true;
    bool rotatable = true;
    for (const Member &member : members) {
        if (member.model->type() != MvModuleItem::TypePolyline)
            recognizable = false;
        if (!member.view)
            continue;
        if (!m_modelMap.contains(member.model))
            m_modelList << member.model;
        m_modelMap.insert(member.model, member.view);
        m_selectedModels.insert(member.model);
        m_selectedViews.insert(member.view);
        fixedAspectRatio = fixedAspectRatio || member.model->isFixedAspectRatio();
        resizable = resizable && member.model->isResizable();
        rotatable = rotatable && member.model->isRotatable();
    }
    // In the members' order, not the map's: the map orders by address.
    for (MvItemModel *model : std::as_const(m_modelList))
        m_viewList << m_modelMap.value(model);
    invalidateViewParents();

    watchMembers();
    // The views hear in the members' order: it follows the page's stacking, close to the order
    // in which the views were made and laid out in memory, where the sets' order jumps about
    // the heap for every view of a large selection.
    // Each hearing reads and writes its view and model, which in a selection of thousands are
    // far apart on the heap and out of the cache: they are asked for a few members ahead. A
    // few hundred stay in the cache, where asking only costs.
    constexpr qsizetype PrefetchFrom = 1024;
    const auto tell = [this](const QList<QQuickItem *> &views, const QList<MvItemModel *> &models,
                             const QSet<QQuickItem *> &unchanged,
                             void (MvSelectionView::*signal)(QQuickItem *)) {
        // The models stand beside the views only when the lists match.
        const QList<MvItemModel *> beside = views.size() == models.size() ? models : QList<MvItemModel *>();
        const bool prefetch = views.size() >= PrefetchFrom;
        for (qsizetype i = 0; i < views.size(); ++i) {
            if (prefetch)
                prefetchPairs(beside, views, i);
            if (!unchanged.contains(views.at(i)))
                emit (this->*signal)(views.at(i));
        }
    };
    tell(membersInOrder(oldViewList, oldViews), oldModelList, m_selectedViews,
         &MvSelectionView::viewDeselected);
    tell(membersInOrder(m_viewList, m_selectedViews), m_modelList, oldViews,
         &MvSelectionView::viewSelected);
    updateFrame();

    const MvItemModel *single = m_modelList.size() == 1 ? m_modelList.first() : nullptr;
    const bool any = !m_modelList.isEmpty();
    changeFlag(m_isFixedAspectRatio, fixedAspectRatio, &MvSelectionView::isFixedAspectRatioChanged);
    changeFlag(m_isSingleLine, single && single->type() == MvModuleItem::TypeLine,
            &MvSelectionView::isSingleLineChanged);
    changeFlag(m_isReadOnly, single && single->isReadOnly(), &MvSelectionView::isReadOnlyChanged);
    changeFlag(m_isInfiniteClone, any && flags.keepInfiniteClones,
            &MvSelectionView::isInfiniteCloneChanged);
    changeFlag(m_isLocked, any && flags.keepLocked, &MvSelectionView::isLockedChanged);
    changeFlag(m_isResizable, resizable, &MvSelectionView::isResizableChanged);
    changeFlag(m_isRotatable, rotatable, &MvSelectionView::isRotatableChanged);
    changeFlag(m_isRecognizable, recognizable, &MvSelectionView::isRecognizableChanged);

    emit selectionChanged();
    if (count() != oldCount)
        emit countChanged();
}

// ---- frame layout -----------------------------------------------------------------------------

void MvSelectionView::updateFrame()
{
    settleMove();
    if (m_modelList.isEmpty() || m_selectedViews.isEmpty()) {
        if (!m_isTracking)
            setVisible(false);
        return;
    }
    QQuickItem *parent = parentItem();
    QQuickItem *reference = *m_selectedViews.constBegin();
    const double referenceRotation = reference->rotation();
    // Corners rather than rectangle unions: a zero-size view still has a place. Only the
    // extremes are kept: lists of every corner of thousands of views were fresh memory for
    // each layout.
    CornerBounds inReference;
    CornerBounds inParent;
    bool mixed = false;
    MvFrameMargins margins;
    for (QQuickItem *view : membersInOrder(m_viewList, m_selectedViews)) {
        const QRectF rect = margins.rectOf(view);
        if (!mixed && !fuzzyEqual(view->rotation(), referenceRotation))
            mixed = true;
        if (!mixed)
            inReference.add(view->mapRectToItem(reference, rect));
        inParent.add(view->mapRectToItem(parent, rect));
    }
    if (isEnabled())
        setVisible(true);
    if (mixed) {
        const QRectF bounds = inParent.rect();
        placeFrame(bounds.topLeft(), bounds.size(), 0);
        return;
    }
    // The frame is the reference-space box turned with the items: its extents are measured
    // along the items' own axes once mapped, so any scale between the layers carries over.
    const QRectF frame = rectGeometryIn(parent, reference, inReference.rect());
    placeFrame(frame.topLeft(), frame.size(), referenceRotation);
}

void MvSelectionView::placeFrame(const QPointF &position, const QSizeF &size, double rotation)
{
    UpdateGuard guard(m_updateDepth);
    if (position != QQuickItem::position()) {
        QQuickItem::setPosition(position);
        emit positionChanged(position);
    }
    if (size != QQuickItem::size()) {
        QQuickItem::setSize(size);
        emit sizeChanged(size);
    }
    // Recorded as the last rotation without turning any item (the depth is raised).
    setRotation(rotation);
}

// ---- watching the members ---------------------------------------------------------------------

void MvSelectionView::watchMembers()
{
    // Only the members that left or joined change: a selection of thousands that gains one
    // item must not rebuild a table of all of them.
    for (auto it = m_watched.begin(); it != m_watched.end();) {
        QObject *object = it.key();
        MvItemModel *model = it.value();
        // A key is the model itself or one of its views.
        if (object == model) {
            if (m_selectedModels.contains(model)) {
                ++it;
                continue;
            }
            unwatchModel(model);
        } else {
            auto *view = static_cast<QQuickItem *>(object);
            if (m_selectedViews.contains(view)) {
                ++it;
                continue;
            }
            unwatchView(view);
        }
        it = m_watched.erase(it);
    }
    for (qsizetype i = 0; i < m_modelList.size(); ++i) {
        MvItemModel *model = m_modelList.at(i);
        QQuickItem *selected = m_viewList.at(i);
        if (!m_watched.contains(model)) {
            watchModel(model);
            m_watched.insert(model, model);
        }
        const auto view = m_watched.find(selected);
        if (view == m_watched.end()) {
            watchView(selected);
            m_watched.insert(selected, model);
        } else {
            // A view that stays selected for another item now reports for that one.
            view.value() = model;
        }
    }
}

void MvSelectionView::watchModel(MvItemModel *model)
{
    m_modelWatcher->watch(model);
}

void MvSelectionView::watchView(QQuickItem *view)
{
    // A view's destruction comes through the change watcher that follows its geometry: a
    // connection per view would cost an allocation to select it and a search to deselect it.
    m_viewWatcher->watch(view);
}

void MvSelectionView::unwatchModel(MvItemModel *model)
{
    m_modelWatcher->unwatch(model);
}

void MvSelectionView::unwatchView(QQuickItem *view)
{
    m_viewWatcher->unwatch(view);
}

// ---- deferred refreshes -----------------------------------------------------------------------

void MvSelectionView::postRefresh(const QString &key, const std::function<void()> &work)
{
    m_dispatch->postUnique(this, key, work);
}

void MvSelectionView::onViewChanged(QQuickItem *view)
{
    // Our own moves, resizes and layouts change the views too; they need no refresh.
    if (m_updateDepth > 0 || m_frameRefreshPending || !m_selectedViews.contains(view))
        return;
    // One refresh for a batch of moved views: asking the dispatcher for each of them costs a
    // locked lookup per view.
    m_frameRefreshPending = true;
    postRefresh(QStringLiteral("onViewChanged"), [this] {
        m_frameRefreshPending = false;
        updateFrame();
    });
}

void MvSelectionView::invalidateViewParents()
{
    m_viewParentsDirty = true;
}

const QList<const QQuickItem *> &MvSelectionView::viewParents()
{
    if (m_viewParentsDirty) {
        m_viewParents.clear();
        m_viewParents.reserve(m_viewList.size());
        for (const QQuickItem *view : std::as_const(m_viewList))
            m_viewParents.append(view->parentItem());
        m_viewParentsDirty = false;
    }
    return m_viewParents;
}

void MvSelectionView::refreshLater()
{
    if (!m_selectedViews.isEmpty())
        postRefresh(QStringLiteral("refreshLater"), [this] { updateFrame(); });
}

void MvSelectionView::syncStates()
{
    postRefresh(QStringLiteral("syncStates"), [this] { applyModels(m_selectedModels); });
}

void MvSelectionView::onObjectDestroyed(QObject *object)
{
    // The object is half destroyed: it is only a key here, never cast, read or called.
    MvItemModel *model = m_watched.take(object);
    if (model) {
        QQuickItem *view = m_modelMap.take(model);
        m_selectedModels.remove(model);
        const qsizetype at = m_modelList.indexOf(model);
        if (at >= 0) {
            m_modelList.removeAt(at);
            m_viewList.removeAt(at);
            invalidateViewParents();
        }
        m_selectedViews.remove(view);
        m_frameCache.remove(view);
        // The other half of the pair is alive: it stops reporting to the selection.
        if (object == model) {
            if (view) {
                m_watched.remove(view);
                unwatchView(view);
            }
        } else {
            m_watched.remove(model);
            unwatchModel(model);
        }
    }
    postRefresh(QStringLiteral("onObjectDestroyed"), [this] {
        updateFrame();
        emit selectionChanged();
        emit countChanged();
    });
}

// ---- handles ----------------------------------------------------------------------------------

MvSelectionView::Corner MvSelectionView::findCorner(const QPointF &pos) const
{
    if (m_isTracking || !isVisible())
        return CornerNone;
    for (auto it = m_cornerProxies.constBegin(); it != m_cornerProxies.constEnd(); ++it) {
        QQuickItem *proxy = it.value();
        if (proxy && proxy->isVisible() && proxy->contains(mapToItem(proxy, pos)))
            return it.key();
    }
    return contains(pos) ? CornerContent : CornerNone;
}

QQuickItem *MvSelectionView::cornerProxy(Corner corner) const
{
    return m_cornerProxies.value(corner);
}

void MvSelectionView::setCornerProxy(Corner corner, QQuickItem *view)
{
    QQuickItem *old = cornerProxy(corner);
    if (old == view)
        return;
    if (old) {
        // Handles made by our own QML go with the selection; others belong to someone else.
        if (old->parent() == this)
            old->deleteLater();
        else
            old->setParentItem(nullptr);
    }
    m_cornerProxies.insert(corner, view);
    if (view)
        view->setParentItem(this);
    emitCornerProxyChanged(corner);
}

void MvSelectionView::emitCornerProxyChanged(Corner corner)
{
    switch (corner) {
    case CornerTopLeft: emit cornerTopLeftProxyChanged(); break;
    case CornerTop: emit cornerTopProxyChanged(); break;
    case CornerTopRight: emit cornerTopRightProxyChanged(); break;
    case CornerLeft: emit cornerLeftProxyChanged(); break;
    case CornerRight: emit cornerRightProxyChanged(); break;
    case CornerBottomLeft: emit cornerBottomLeftProxyChanged(); break;
    case CornerBottom: emit cornerBottomProxyChanged(); break;
    case CornerBottomRight: emit cornerBottomRightProxyChanged(); break;
    case CornerRotate: emit cornerRotateProxyChanged(); break;
    case CornerNone:
    case CornerContent:
        break;
    }
}

// ---- tracking ---------------------------------------------------------------------------------

void MvSelectionView::beginTrackArea(QQuickItem *from, const QPointF &pos)
{
    beginTrackArea(from, pos, false);
}

void MvSelectionView::beginTrackArea(QQuickItem *from, const QPointF &pos, bool toggle)
{
    if (!from || !m_pageModel || !m_pageView || !m_trackingPathProxy)
        return;
    m_isToggle = toggle;
    changeFlag(m_isTracking, true, &MvSelectionView::isTrackingChanged);
    setVisible(true);
    m_trackingPathProxy->clearPoints();
    m_trackingPathProxy->setVisible(true);
    updateTrackArea(from, pos, false);
}

void MvSelectionView::updateTrackArea(QQuickItem *from, const QPointF &pos)
{
    updateTrackArea(from, pos, false);
}

void MvSelectionView::updateTrackArea(QQuickItem *from, const QPointF &pos, bool isRect)
{
    if (!m_isTracking || !m_trackingPathProxy)
        return;
    MvPathShape *path = m_trackingPathProxy;
    if (path->polygon()->isEmpty()) {
        path->addPointFrom(from, pos);
        m_trackStart = pos;
        return;
    }
    if (!isRect) {
        path->addPointFrom(from, pos);
        return;
    }
    const QRectF rect = pointsBoundingRect({m_trackStart, pos});
    path->setPolygonFrom(from, QPolygonF({rect.topLeft(), rect.topRight(), rect.bottomRight(),
                                          rect.bottomLeft(), rect.topLeft()}));
}

QList<MvItemModel *> MvSelectionView::endTrackArea()
{
    if (!m_isTracking)
        return m_modelList;
    changeFlag(m_isTracking, false, &MvSelectionView::isTrackingChanged);

    QSet<MvItemModel *> result;
    MvPathShape *path = m_trackingPathProxy;
    QQuickItem *layer = contentLayer();
    const QPolygonF points = path ? path->polygon()->polygon() : QPolygonF();
    if (m_pageModel && layer && points.size() >= 3) {
        const QPolygonF area = mapPolygonFromItem(layer, path, points);
        result = m_pageModel->expandToGroups(m_pageModel->findByPolygon(area));
        if (m_isToggle)
            result = symmetricDifference(m_selectedModels, result);
    } else {
        // A tap, or a lasso too short to enclose anything: the item under the first point.
        MvItemModel *hit = nullptr;
        if (m_pageModel && layer && !points.isEmpty())
            hit = m_pageModel->findByPoint(path->mapToItem(layer, points.first()));
        if (hit) {
            result = m_pageModel->expandToGroups({hit});
            if (m_isToggle)
                result = symmetricDifference(m_selectedModels, result);
        } else if (m_isToggle) {
            result = m_selectedModels;
        }
    }
    m_isToggle = false;
    if (path) {
        path->clearPoints();
        path->setVisible(false);
    }
    // Tracking kept the frame on screen; with nothing selected it goes now, since a commit of
    // an empty result changes nothing and would leave it standing.
    updateFrame();
    return QList<MvItemModel *>(result.begin(), result.end());
}

// ---- moving -----------------------------------------------------------------------------------

void MvSelectionView::setPosition(const QPointF &position)
{
    const QPointF old = QQuickItem::position();
    if (fuzzyEqual(position, old))
        return;
    UpdateGuard guard(m_updateDepth);
    QQuickItem::setPosition(position);
    moveSelected(old, position);
}

void MvSelectionView::moveSelected(const QPointF &oldPosition, const QPointF &newPosition)
{
    if (m_isTracking || fuzzyEqual(oldPosition, newPosition))
        return;
    if (m_isUpdating && shiftViews(oldPosition, newPosition)) {
        emit positionChanged(newPosition);
        return;
    }
    QQuickItem *parent = parentItem();
    // The views share one parent (the content layer): map the offset once per parent.
    const QList<const QQuickItem *> &parents = viewParents();
    const QQuickItem *lastParent = nullptr;
    QPointF offset;
    bool haveOffset = false;
    const qsizetype count = m_modelList.size();
    for (qsizetype i = 0; i < count; ++i) {
        prefetchMembers(i);
        const QQuickItem *viewParent = parents.at(i);
        if (!haveOffset || viewParent != lastParent) {
            offset = mapPointBetween(parent, viewParent, newPosition)
                     - mapPointBetween(parent, viewParent, oldPosition);
            lastParent = viewParent;
            haveOffset = true;
        }
        MvItemModel *model = m_modelList.at(i);
        model->setPosition(model->position() + offset);
    }
    emit positionChanged(newPosition);
}

bool MvSelectionView::shiftViews(const QPointF &oldPosition, const QPointF &newPosition)
{
    const QList<const QQuickItem *> &parents = viewParents();
    if (parents.isEmpty())
        return false;
    const QQuickItem *viewParent = parents.first();
    if (!m_dragShift) {
        // One translation serves views of one parent only (the content layer's, as a rule).
        if (std::any_of(parents.cbegin(), parents.cend(),
                        [viewParent](const QQuickItem *p) { return p != viewParent; }))
            return false;
        m_dragShift = new MvDragShift(this);
        for (QQuickItem *view : std::as_const(m_viewList))
            m_dragShift->appendToItem(view);
    }
    QQuickItem *parent = parentItem();
    const QPointF offset = mapPointBetween(parent, viewParent, newPosition)
                           - mapPointBetween(parent, viewParent, oldPosition);
    m_dragShift->setOffset(m_dragShift->offset() + offset);
    return true;
}

bool MvSelectionView::hasPendingMove() const
{
    return m_dragShift != nullptr;
}

void MvSelectionView::settleMove()
{
    if (!m_dragShift)
        return;
    const QPointF offset = m_dragShift->offset();
    // Deleting the translation takes it off every view that still carries it; the views then
    // follow their models' new positions.
    delete std::exchange(m_dragShift, nullptr);
    if (offset.isNull())
        return;
    UpdateGuard guard(m_updateDepth);
    QList<QPointF> positions;
    positions.reserve(m_modelList.size());
    for (const MvItemModel *model : std::as_const(m_modelList))
        positions.append(model->position() + offset);
    MvItemModel::setPositions(m_modelList, positions);
}

void MvSelectionView::prefetchMembers(qsizetype index) const
{
    // Moving a member is a few writes and signals, but to objects spread over the heap: with
    // hundreds selected each move waited for memory, and a frame cost more per item than with
    // a few dozen. What a move reads is asked for ahead, in two stages since the private parts
    // are found through the objects: the model and view objects, then their private parts.
    constexpr qsizetype Step = 6;
    const qsizetype count = std::min(m_modelList.size(), m_viewList.size());
    if (index + 2 * Step < count) {
        __builtin_prefetch(m_modelList.at(index + 2 * Step));
        __builtin_prefetch(m_viewList.at(index + 2 * Step));
    }
    if (index + Step < count) {
        __builtin_prefetch(QObjectPrivate::get(m_modelList.at(index + Step)));
        __builtin_prefetch(QQuickItemPrivate::get(m_viewList.at(index + Step)));
    }
}

void MvSelectionView::prefetchPairs(const QList<MvItemModel *> &models,
                                    const QList<QQuickItem *> &views, qsizetype index)
{
    // As for a move, in two stages, but for what a change of selection reads and writes: the
    // view's parent and states, the model's flags and the connections of both. A list that
    // does not stand beside the other (empty) is skipped.
    constexpr qsizetype Step = 6;
    const qsizetype far = index + 2 * Step;
    const qsizetype near = index + Step;
    if (far < models.size())
        __builtin_prefetch(models.at(far));
    if (far < views.size())
        __builtin_prefetch(views.at(far));
    if (near < models.size()) {
        // The model's own fields (its flags among them) span a few lines.
        const char *model = reinterpret_cast<const char *>(models.at(near));
        for (std::size_t line = 64; line < std::min<std::size_t>(sizeof(MvItemModel), 512);
             line += 64)
            __builtin_prefetch(model + line);
        __builtin_prefetch(QObjectPrivate::get(models.at(near)));
    }
    if (near < views.size()) {
        QQuickItemPrivate *d = QQuickItemPrivate::get(views.at(near));
        __builtin_prefetch(d);
        __builtin_prefetch(&d->parentItem);
        __builtin_prefetch(&d->_stateGroup);
    }
}

// ---- resizing ---------------------------------------------------------------------------------

void MvSelectionView::setSize(const QSizeF &size)
{
    const QSizeF old = QQuickItem::size();
    if (fuzzyEqual(size, old))
        return;
    if (!MvUndoable::isFinite(size)) {
        qWarning() << "[FAIL] selection size is not finite:" << size;
        return;
    }
    UpdateGuard guard(m_updateDepth);
    QQuickItem::setSize(size);
    resizeSelected(old, size);
}

bool MvSelectionView::fitSelected(const QSizeF &oldSize, const QSizeF &newSize,
                                  const FitVisitor &visitor, bool *flowableMet)
{
    *flowableMet = false;
    if (m_isTracking || fuzzyEqual(oldSize, newSize))
        return false;
    settleMove();
    if (m_selectedViews.isEmpty())
        return true;
    const double sx = scaleFactor(oldSize.width(), newSize.width());
    const double sy = scaleFactor(oldSize.height(), newSize.height());
    const QPointF topLeft = QQuickItem::position();
    const QPointF oldCentre = topLeft + QPointF(oldSize.width() / 2, oldSize.height() / 2);
    const QPointF newCentre = topLeft + QPointF(newSize.width() / 2, newSize.height() / 2);
    QQuickItem *parent = parentItem();
    // Entries change only when the whole pass is accepted: a refused resize must not leave
    // earlier items' boxes scaled, or the next resize would make them jump.
    QHash<QQuickItem *, QRectF> cache = m_frameCache;

    for (qsizetype i = 0; i < m_modelList.size(); ++i) {
        MvItemModel *model = m_modelList.at(i);
        QQuickItem *view = m_viewList.at(i);
        QQuickItem *viewParent = view->parentItem();
        if (model->isContentFlowable())
            *flowableMet = true;

        if (auto *line = qobject_cast<MvLineModel *>(model)) {
            const auto fitPoint = [&](const QPointF &point) {
                const QPointF inParent = mapPointBetween(viewParent, parent, point);
                return mapPointBetween(parent, viewParent,
                                  scaledAbout(inParent, oldCentre, newCentre, sx, sy));
            };
            const QPointF start = fitPoint(line->startPoint());
            const QPointF end = fitPoint(line->endPoint());
            if (!visitor(model, start, QSizeF(end.x() - start.x(), end.y() - start.y())))
                return false;
            continue;
        }

        QPointF centre =
            mapPointBetween(view, parent, QPointF(view->width() / 2, view->height() / 2));
        const auto cached = cache.constFind(view);
        if (*flowableMet && cached != cache.constEnd())
            centre = mapPointBetween(this, parent, cached->center());
        const QPointF itemCentre =
            mapPointBetween(parent, viewParent, scaledAbout(centre, oldCentre, newCentre, sx, sy));
        const double turn = view->rotation() - rotation();
        const QSizeF size = std::abs(turn) <= 1e-12
                                ? QSizeF(view->width() * sx, view->height() * sy)
                                : fitRotated(view, turn, sx, sy, cache);
        const QPointF position = itemCentre - QPointF(size.width() / 2, size.height() / 2);
        if (!visitor(model, position, size))
            return false;
    }
    m_frameCache = cache;
    return true;
}

QSizeF MvSelectionView::fitRotated(QQuickItem *view, double turn, double sx, double sy,
                                   QHash<QQuickItem *, QRectF> &cache) const
{
    QRectF box = cache.value(view);
    if (!(box.width() > 0))
        box = mapRectFromItem(view, QRectF(0, 0, view->width(), view->height()));
    box = QRectF(box.x() * sx, box.y() * sy, box.width() * sx, box.height() * sy);
    cache.insert(view, box);

    const double theta = qDegreesToRadians(turn);
    const double c = std::abs(std::cos(theta));
    const double s = std::abs(std::sin(theta));
    const QQuickItem *parent = parentItem();
    const QQuickItem *viewParent = view->parentItem();
    const double parentScale = parent ? parent->scale() : 1.0;
    const double viewParentScale = viewParent ? viewParent->scale() : 1.0;
    // Frame lengths (selection units) in the view's parent's units.
    const double k = parentScale / viewParentScale;
    // Near a quarter turn the item's width lies along the frame's height.
    const double u = std::fmod(turn + 180, 180);
    const double q = (u <= 45 || u >= 135) ? sx / sy : sy / sx;
    const double g = (view->width() / view->height()) * q;
    double height = box.height() * k / (g * s + c);
    double width = g * height;
    // Compared in the same units as the height: the rotated item must fit the box's width too.
    if (height * s + width * c > box.width() * k) {
        height = box.width() * k / (g * c + s);
        width = g * height;
    }
    return QSizeF(width, height);
}

void MvSelectionView::resizeSelected(const QSizeF &oldSize, const QSizeF &newSize)
{
    if (m_isTracking || fuzzyEqual(oldSize, newSize))
        return;
    if (m_selectedViews.isEmpty()) {
        emit sizeChanged(newSize);
        return;
    }
    const auto apply = [](MvItemModel *model, const QPointF &position, const QSizeF &size) {
        if (!MvUndoable::isFinite(position) || !MvUndoable::isFinite(size)) {
            qWarning() << "[SKIP] no finite geometry for" << model << "at this frame size";
            return true;
        }
        applyFittedGeometry(model, position, size);
        return true;
    };
    bool flowableMet = false;
    fitSelected(oldSize, newSize, apply, &flowableMet);
    emit sizeChanged(newSize);
    if (flowableMet && count() == 1)
        updateFrame();
}

bool MvSelectionView::resizeSelection(const QSizeF &size)
{
    if (fuzzyEqual(size, QQuickItem::size()) || !MvUndoable::isFinite(size))
        return false;
    QList<std::function<void()>> edits;
    const auto limit = [this, &edits](MvItemModel *model, const QPointF &position,
                                      const QSizeF &newSize) {
        if (!MvUndoable::isFinite(position) || !MvUndoable::isFinite(newSize))
            return false;
        // A line's box is its end points: it has no size bounds to respect.
        if (!qobject_cast<MvLineModel *>(model)) {
            const QQuickItem *view = findView(model);
            if (!view)
                return false;
            QSizeF bound;
            if (sizeProperty(view, "minSize", &bound)
                && (newSize.width() < bound.width() || newSize.height() < bound.height()))
                return false;
            if (sizeProperty(view, "maxSize", &bound)
                && (newSize.width() > bound.width() || newSize.height() > bound.height()))
                return false;
        }
        edits << [model, position, newSize] { applyFittedGeometry(model, position, newSize); };
        return true;
    };
    bool flowableMet = false;
    if (!fitSelected(QQuickItem::size(), size, limit, &flowableMet))
        return false;
    UpdateGuard guard(m_updateDepth);
    QQuickItem::setSize(size);
    for (const std::function<void()> &edit : std::as_const(edits))
        edit();
    emit sizeChanged(size);
    if (flowableMet && count() == 1)
        updateFrame();
    return true;
}

void MvSelectionView::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (m_updateDepth > 0)
        return;
    // Set from elsewhere (a binding, setX, setWidth): the items follow as for our own setters.
    UpdateGuard guard(m_updateDepth);
    if (newGeometry.topLeft() != oldGeometry.topLeft())
        moveSelected(oldGeometry.topLeft(), newGeometry.topLeft());
    if (newGeometry.size() != oldGeometry.size())
        resizeSelected(oldGeometry.size(), newGeometry.size());
}

// ---- rotating ---------------------------------------------------------------------------------

void MvSelectionView::onRotationChanged()
{
    const double now = rotation();
    if (m_updateDepth == 0) {
        UpdateGuard guard(m_updateDepth);
        rotateSelected(m_lastRotation, now);
    }
    m_lastRotation = now;
}

void MvSelectionView::rotateSelected(double oldRotation, double newRotation)
{
    if (m_isTracking || m_selectedViews.isEmpty() || fuzzyEqual(oldRotation, newRotation))
        return;
    settleMove();
    const double turn = newRotation - oldRotation;
    if (m_modelList.size() == 1) {
        MvItemModel *model = m_modelList.first();
        model->setRotation(model->rotation() + turn);
        return;
    }
    QQuickItem *parent = parentItem();
    const QPointF centre = QQuickItem::position() + QPointF(width() / 2, height() / 2);
    for (qsizetype i = 0; i < m_modelList.size(); ++i) {
        MvItemModel *model = m_modelList.at(i);
        const QQuickItem *view = m_viewList.at(i);
        const QPointF pivot = mapPointBetween(parent, view->parentItem(), centre);
        const QPointF half(view->width() / 2, view->height() / 2);
        const QPointF d = view->position() + half - pivot;
        const double radius = std::hypot(d.x(), d.y());
        const double angle = std::atan2(d.y(), d.x()) + qDegreesToRadians(turn);
        const double rotation = view->rotation() + turn;
        model->setRotation(rotation);
        model->setPosition(pivot + radius * QPointF(std::cos(angle), std::sin(angle)) - half);
    }
}
