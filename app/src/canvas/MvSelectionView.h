#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

#include <functional>  // for the fit visitor
#include <memory>      // for the dispatcher's shared pointer

#include "MvItemModel.h"
#include "MvPageModel.h"
#include "MvPageView.h"
#include "MvPathShape.h"

class MvDragShift;
class MvItemChangeWatcher;
class MvItemModelWatcher;
class XDispatch;

// The canvas's selection: the selected item views of the page shown in `pageView` together with
// their item models, laid out as the frame around them, the common flags of the selected items,
// the handle items ("corner proxies") that the QML places around the frame, lasso and rectangle
// tracking, and the edits that follow the frame: moving (`position`), resizing (`size`,
// resizeSelection()) and rotating (the item's own `rotation`).
//
// Sets and rules:
//  - the selected views, the selected models and the model map always describe the same items,
//    one view per model, each view a child of the page view's content layer bound to its model;
//    only the commit changes them, except that a destroyed member is dropped at once;
//  - items that share a non-empty group name are selected and deselected together;
//  - a locked (or infinite-clone) item joins a selection only alone or with its whole locked
//    (infinite-clone) group;
//  - without a page model nothing can be selected; deselecting still works.
//
// The selection opens no transaction: it writes the item models directly, so its edits are
// recorded only when the caller has a transaction open.
//
// Dragging: while `isUpdating` (a gesture is open), moving the selection moves its views as one
// by a shared translation and keeps the offset pending; the item models take it in one pass when
// the move settles: when the gesture ends (isUpdating turns false), before the selection changes,
// resizes, rotates or lays out its frame, when a view changes parent, when models() or
// modelAt() is asked, and on settleMove().
//
// Update depth: while the selection moves, resizes or lays itself out the depth is raised, and
// its own geometry and rotation notifications are not turned into item edits. Work that bursts
// of notifications trigger (view geometry, page view size, lock flags, destroyed members) is
// posted once as a unique task on the selection's own queue and runs on the next turn of the
// event loop.
//
// Geometry: `position`, `size` and the frame centre are in the parent item's coordinates; item
// views are positioned in their parent's (the content layer's page coordinates). Points pass
// between the two by item mapping, so the selection may sit anywhere in the item tree.
//
// Main thread only.
class MvSelectionView : public QQuickItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLSelectionView)

    Q_PROPERTY(MvPageView *pageView READ pageView WRITE setPageView NOTIFY pageViewChanged)
    Q_PROPERTY(MvPageModel *pageModel READ pageModel NOTIFY pageModelChanged)
    Q_PROPERTY(QPointF position READ position WRITE setPosition NOTIFY positionChanged)
    Q_PROPERTY(QSizeF size READ size WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QList<QQuickItem *> views READ views NOTIFY selectionChanged)
    Q_PROPERTY(QList<MvItemModel *> models READ models NOTIFY selectionChanged)
    Q_PROPERTY(bool isFixedAspectRatio READ isFixedAspectRatio NOTIFY isFixedAspectRatioChanged)
    Q_PROPERTY(bool isReadOnly READ isReadOnly NOTIFY isReadOnlyChanged)
    Q_PROPERTY(bool isResizable READ isResizable NOTIFY isResizableChanged)
    Q_PROPERTY(bool isRotatable READ isRotatable NOTIFY isRotatableChanged)
    Q_PROPERTY(bool isRecognizable READ isRecognizable NOTIFY isRecognizableChanged)
    Q_PROPERTY(bool isSingleLine READ isSingleLine NOTIFY isSingleLineChanged)
    Q_PROPERTY(bool isInfiniteClone READ isInfiniteClone WRITE setIsInfiniteClone NOTIFY isInfiniteCloneChanged)
    Q_PROPERTY(bool isLocked READ isLocked WRITE setIsLocked NOTIFY isLockedChanged)
    Q_PROPERTY(bool isUpdating READ isUpdating WRITE setIsUpdating NOTIFY isUpdatingChanged)
    Q_PROPERTY(bool isTracking READ isTracking NOTIFY isTrackingChanged)
    Q_PROPERTY(QQuickItem *cornerTopLeftProxy READ cornerTopLeftProxy WRITE setCornerTopLeftProxy NOTIFY cornerTopLeftProxyChanged)
    Q_PROPERTY(QQuickItem *cornerTopProxy READ cornerTopProxy WRITE setCornerTopProxy NOTIFY cornerTopProxyChanged)
    Q_PROPERTY(QQuickItem *cornerTopRightProxy READ cornerTopRightProxy WRITE setCornerTopRightProxy NOTIFY cornerTopRightProxyChanged)
    Q_PROPERTY(QQuickItem *cornerLeftProxy READ cornerLeftProxy WRITE setCornerLeftProxy NOTIFY cornerLeftProxyChanged)
    Q_PROPERTY(QQuickItem *cornerRightProxy READ cornerRightProxy WRITE setCornerRightProxy NOTIFY cornerRightProxyChanged)
    Q_PROPERTY(QQuickItem *cornerBottomLeftProxy READ cornerBottomLeftProxy WRITE setCornerBottomLeftProxy NOTIFY cornerBottomLeftProxyChanged)
    Q_PROPERTY(QQuickItem *cornerBottomProxy READ cornerBottomProxy WRITE setCornerBottomProxy NOTIFY cornerBottomProxyChanged)
    Q_PROPERTY(QQuickItem *cornerBottomRightProxy READ cornerBottomRightProxy WRITE setCornerBottomRightProxy NOTIFY cornerBottomRightProxyChanged)
    Q_PROPERTY(QQuickItem *cornerRotateProxy READ cornerRotateProxy WRITE setCornerRotateProxy NOTIFY cornerRotateProxyChanged)
    Q_PROPERTY(MvPathShape *trackingPathProxy READ trackingPathProxy WRITE setTrackingPathProxy NOTIFY trackingPathProxyChanged)

public:
    // The handles. The values are bit sets that the gestures read: 0x20 top edge, 0x40 bottom
    // edge, 0x80 middle row; 0x01 left, 0x02 right, 0x04 middle column.
    enum Corner {
        CornerNone = 0,
        CornerContent = 0x2010,
        CornerRotate = 0x1010,
        CornerLeft = 0x81,
        CornerRight = 0x82,
        CornerTopLeft = 0x21,
        CornerTop = 0x24,
        CornerTopRight = 0x22,
        CornerBottomLeft = 0x41,
        CornerBottom = 0x44,
        CornerBottomRight = 0x42,
    };
    Q_ENUM(Corner)

    // Rotations closer than this (relative) count as equal.
    static constexpr double RotationTolerance = 1e-12;

    // Gets a model, where the item goes (resize position, line start point) and its size (for
    // a line: end point - start point); false refuses the whole pass.
    using FitVisitor = std::function<bool(MvItemModel *, const QPointF &, const QSizeF &)>;

    explicit MvSelectionView(QQuickItem *parent = nullptr);
    ~MvSelectionView() override;

    MvPageView *pageView() const { return m_pageView; }
    void setPageView(MvPageView *pageView);
    MvPageModel *pageModel() const { return m_pageModel; }

    // The item's position; writing it moves the selected items by the same offset.
    QPointF position() const { return QQuickItem::position(); }
    void setPosition(const QPointF &position);
    // The item's size; writing it resizes the selected items without their limits.
    QSizeF size() const { return QQuickItem::size(); }
    void setSize(const QSizeF &size);

    int count() const { return int(m_selectedViews.size()); }
    // Same order as models(): views().at(i) shows models().at(i).
    QList<QQuickItem *> views() const;
    // Whoever asks for the models reads their geometry next: a move pending on the views
    // settles first.
    QList<MvItemModel *> models() const;

    bool isFixedAspectRatio() const { return m_isFixedAspectRatio; }
    bool isReadOnly() const { return m_isReadOnly; }
    bool isResizable() const { return m_isResizable; }
    bool isRotatable() const { return m_isRotatable; }
    bool isRecognizable() const { return m_isRecognizable; }
    bool isSingleLine() const { return m_isSingleLine; }
    bool isInfiniteClone() const { return m_isInfiniteClone; }
    // Writes the flag to every selected model too.
    void setIsInfiniteClone(bool isInfiniteClone);
    bool isLocked() const { return m_isLocked; }
    // Writes the flag to every selected model too.
    void setIsLocked(bool isLocked);
    bool isUpdating() const { return m_isUpdating; }
    void setIsUpdating(bool isUpdating);
    bool isTracking() const { return m_isTracking; }

    QQuickItem *cornerTopLeftProxy() const { return cornerProxy(CornerTopLeft); }
    void setCornerTopLeftProxy(QQuickItem *view) { setCornerProxy(CornerTopLeft, view); }
    QQuickItem *cornerTopProxy() const { return cornerProxy(CornerTop); }
    void setCornerTopProxy(QQuickItem *view) { setCornerProxy(CornerTop, view); }
    QQuickItem *cornerTopRightProxy() const { return cornerProxy(CornerTopRight); }
    void setCornerTopRightProxy(QQuickItem *view) { setCornerProxy(CornerTopRight, view); }
    QQuickItem *cornerLeftProxy() const { return cornerProxy(CornerLeft); }
    void setCornerLeftProxy(QQuickItem *view) { setCornerProxy(CornerLeft, view); }
    QQuickItem *cornerRightProxy() const { return cornerProxy(CornerRight); }
    void setCornerRightProxy(QQuickItem *view) { setCornerProxy(CornerRight, view); }
    QQuickItem *cornerBottomLeftProxy() const { return cornerProxy(CornerBottomLeft); }
    void setCornerBottomLeftProxy(QQuickItem *view) { setCornerProxy(CornerBottomLeft, view); }
    QQuickItem *cornerBottomProxy() const { return cornerProxy(CornerBottom); }
    void setCornerBottomProxy(QQuickItem *view) { setCornerProxy(CornerBottom, view); }
    QQuickItem *cornerBottomRightProxy() const { return cornerProxy(CornerBottomRight); }
    void setCornerBottomRightProxy(QQuickItem *view) { setCornerProxy(CornerBottomRight, view); }
    QQuickItem *cornerRotateProxy() const { return cornerProxy(CornerRotate); }
    void setCornerRotateProxy(QQuickItem *view) { setCornerProxy(CornerRotate, view); }

    MvPathShape *trackingPathProxy() const { return m_trackingPathProxy; }
    // The old shape is only unparented; the new one becomes a child item of the selection.
    void setTrackingPathProxy(MvPathShape *proxy);

    // ---- selecting ----------------------------------------------------------------------------

    // For an item model: whether it is selected; for any other Quick item: whether that view is
    // selected; otherwise false.
    Q_INVOKABLE bool isSelected(QObject *obj) const;
    // isSelected() for a model.
    Q_INVOKABLE bool containsModel(MvItemModel *model) const;

    // The selection operations widen models to their groups, apply the lock rules and commit.
    // Views without a model and models whose view is not in the page view's content layer drop
    // out. `append` adds to the selection instead of replacing it.
    Q_INVOKABLE void selectView(QQuickItem *item, bool append);
    Q_INVOKABLE void selectView(QQuickItem *item);
    Q_INVOKABLE void selectModel(MvItemModel *item, bool append);
    Q_INVOKABLE void selectModel(MvItemModel *item);
    Q_INVOKABLE void selectViews(const QList<QQuickItem *> &views, bool append);
    Q_INVOKABLE void selectViews(const QList<QQuickItem *> &views);
    Q_INVOKABLE void selectModels(const QList<MvItemModel *> &models, bool append);
    Q_INVOKABLE void selectModels(const QList<MvItemModel *> &models);
    Q_INVOKABLE void deselectView(QQuickItem *item);
    Q_INVOKABLE void deselectModel(MvItemModel *item);
    Q_INVOKABLE void deselectViews(const QList<QQuickItem *> &views);
    Q_INVOKABLE void deselectModels(const QList<MvItemModel *> &models);
    Q_INVOKABLE void deselectAll();

    // The selected view of the model, or null.
    Q_INVOKABLE QQuickItem *findView(MvItemModel *model) const;
    // The model any view holds, selected or not.
    Q_INVOKABLE MvItemModel *findModel(QQuickItem *view) const;
    // Index into models(); null out of range.
    Q_INVOKABLE QQuickItem *viewAt(int at) const;
    Q_INVOKABLE MvItemModel *modelAt(int at) const;

    // ---- tracking -----------------------------------------------------------------------------

    // Starts a lasso or rectangle at pos (in `from`'s coordinates). Needs `from`, the page view,
    // its model and the tracking path proxy. With toggle, endTrackArea() answers the symmetric
    // difference with the current selection.
    Q_INVOKABLE void beginTrackArea(QQuickItem *from, const QPointF &pos, bool toggle);
    Q_INVOKABLE void beginTrackArea(QQuickItem *from, const QPointF &pos);
    // Adds a lasso point, or with isRect redraws the rectangle from the first point to pos.
    Q_INVOKABLE void updateTrackArea(QQuickItem *from, const QPointF &pos, bool isRect);
    Q_INVOKABLE void updateTrackArea(QQuickItem *from, const QPointF &pos);
    // Ends tracking and answers the models inside the area (fewer than 3 points: the topmost
    // item under the first point), widened to their groups. The selection is not changed.
    // Without tracking: the current models.
    Q_INVOKABLE QList<MvItemModel *> endTrackArea();

    // ---- handles ------------------------------------------------------------------------------

    // The handle under pos (selection coordinates): the first visible proxy in ascending Corner
    // value that contains it, else CornerContent inside the frame, else CornerNone. CornerNone
    // while tracking or invisible.
    Q_INVOKABLE MvSelectionView::Corner findCorner(const QPointF &pos) const;
    // Null when none is registered or it was destroyed.
    Q_INVOKABLE QQuickItem *cornerProxy(MvSelectionView::Corner corner) const;
    // Registers the handle item of a corner and makes it a child item of the selection. The
    // previous one is deleted when the selection is its QObject parent, else only unparented.
    Q_INVOKABLE void setCornerProxy(MvSelectionView::Corner corner, QQuickItem *view);

    // ---- geometry -----------------------------------------------------------------------------

    // Writes a move still pending on the views (see the class comment) to the item models.
    Q_INVOKABLE void settleMove();
    // Whether a drag's offset is pending on the views and not yet in the models.
    bool hasPendingMove() const;

    // Resizes the frame to `size` (same position) and the selected items with it when every item
    // accepts its new geometry (a view's "minSize" and "maxSize"). All or nothing: false, and no
    // item or cache touched, when an item refuses, while tracking or when the size is unchanged.
    bool resizeSelection(const QSizeF &size);

Q_SIGNALS:
    void pageViewChanged();
    void pageModelChanged();
    void positionChanged(const QPointF &position);
    void sizeChanged(const QSizeF &size);
    void countChanged();
    void selectionChanged();
    void viewSelected(QQuickItem *view);
    void viewDeselected(QQuickItem *view);
    void isFixedAspectRatioChanged();
    void isReadOnlyChanged();
    void isResizableChanged();
    void isRotatableChanged();
    void isRecognizableChanged();
    void isSingleLineChanged();
    void isInfiniteCloneChanged();
    void isLockedChanged();
    void isUpdatingChanged();
    void isTrackingChanged();
    void cornerTopLeftProxyChanged();
    void cornerTopProxyChanged();
    void cornerTopRightProxyChanged();
    void cornerLeftProxyChanged();
    void cornerRightProxyChanged();
    void cornerBottomLeftProxyChanged();
    void cornerBottomProxyChanged();
    void cornerBottomRightProxyChanged();
    void cornerRotateProxyChanged();
    void trackingPathProxyChanged();

protected:
    // Geometry set from elsewhere (a binding, setX, setWidth) moves and resizes the items,
    // unless the update depth is raised.
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    // Whether locked and infinite-clone candidates may stay in a selection.
    struct LockFlags
    {
        bool keepLocked = false;
        bool keepInfiniteClones = false;
    };
    // One selected item handed to the commit.
    struct Member
    {
        MvItemModel *model = nullptr;
        QQuickItem *view = nullptr;
    };

    // Raises the update depth for its lifetime.
    class UpdateGuard
    {
    public:
        explicit UpdateGuard(int &depth) : m_depth(depth) { ++m_depth; }
        ~UpdateGuard() { --m_depth; }
        UpdateGuard(const UpdateGuard &) = delete;
        UpdateGuard &operator=(const UpdateGuard &) = delete;

    private:
        int &m_depth;
    };

    void setPageModel(MvPageModel *pageModel);
    QQuickItem *contentLayer() const;
    // Selecting needs the page model (groups) and the page view (views); logs when missing.
    bool canSelect() const;
    // The models plus every item sharing a non-empty group name with one of them: through the
    // page model, else among the selected models (deselecting works without a page).
    QSet<MvItemModel *> widenToGroups(const QList<MvItemModel *> &models) const;
    // The models of the views (views without one are skipped); *grouped tells whether any of
    // them has a group name.
    QList<MvItemModel *> modelsOfViews(const QList<QQuickItem *> &views, bool *grouped) const;

    static LockFlags lockFlags(const QList<MvItemModel *> &models);
    static bool passesLockRules(const MvItemModel *model, const LockFlags &flags);
    void applyModels(const QSet<MvItemModel *> &models);
    void applyViews(const QSet<QQuickItem *> &views);
    QList<QQuickItem *> inStackingOrder(const QSet<QQuickItem *> &views) const;
    void commitSelection(const QList<Member> &members, const LockFlags &flags);

    void updateFrame();
    // Moves, sizes and rotates the item itself without editing any selected item.
    void placeFrame(const QPointF &position, const QSizeF &size, double rotation);
    void watchMembers();
    // A member is watched as what it is: asking an object for its class on every change of a
    // selection of thousands reads each of them once more.
    void watchModel(MvItemModel *model);
    void watchView(QQuickItem *view);
    void unwatchModel(MvItemModel *model);
    void unwatchView(QQuickItem *view);

    void onViewChanged(QQuickItem *view);
    void invalidateViewParents();
    const QList<const QQuickItem *> &viewParents();
    void refreshLater();
    void syncStates();
    void onObjectDestroyed(QObject *object);
    void postRefresh(const QString &key, const std::function<void()> &work);

    void moveSelected(const QPointF &oldPosition, const QPointF &newPosition);
    // The move of a gesture: the views take the offset by the shared translation, the models
    // later (settleMove). False when the views do not share one parent; they then move one by
    // one with their models.
    bool shiftViews(const QPointF &oldPosition, const QPointF &newPosition);
    // Asks for the memory of the members after `index` that a move will touch.
    void prefetchMembers(qsizetype index) const;
    // Asks for what selecting or deselecting the pair at `index` of two lists that stand side by
    // side (or of one list and an empty one) touches, a few pairs ahead.
    static void prefetchPairs(const QList<MvItemModel *> &models,
                              const QList<QQuickItem *> &views, qsizetype index);
    // Visits every selected item with its geometry for the frame resized from oldSize to
    // newSize; see resizeSelection(). *flowableMet tells whether a visited item flows its
    // content. The frame cache takes the pass's new entries only when every item was visited
    // and accepted, so a refused pass leaves it as it was.
    bool fitSelected(const QSizeF &oldSize, const QSizeF &newSize, const FitVisitor &visitor,
                     bool *flowableMet);
    // The new size of a view rotated by `turn` degrees against the frame, from its bounding
    // rect in `cache` (selection coordinates), which is scaled by (sx, sy) in place.
    QSizeF fitRotated(QQuickItem *view, double turn, double sx, double sy,
                      QHash<QQuickItem *, QRectF> &cache) const;
    void resizeSelected(const QSizeF &oldSize, const QSizeF &newSize);
    void rotateSelected(double oldRotation, double newRotation);
    void onRotationChanged();

    void changeFlag(bool &flag, bool value, void (MvSelectionView::*signal)());
    void emitCornerProxyChanged(Corner corner);

    std::shared_ptr<XDispatch> m_dispatch;
    QPointer<MvPageView> m_pageView;
    QPointer<MvPageModel> m_pageModel;
    QList<QMetaObject::Connection> m_pageViewConnections;
    QList<QMetaObject::Connection> m_pageModelConnections;

    QSet<QQuickItem *> m_selectedViews;
    QSet<MvItemModel *> m_selectedModels;
    QList<MvItemModel *> m_modelList;
    // The view of each entry of the model list, at the same index: the gestures walk the pairs
    // on every pointer move, and two flat lists cost fewer cache misses than the map's nodes.
    QList<QQuickItem *> m_viewList;
    // The parent of each view of the view list, at the same index; rebuilt when the list or a
    // parent changed. A drag maps its offset per parent, and reading the parents from the views
    // would touch every view once more per frame.
    QList<const QQuickItem *> m_viewParents;
    bool m_viewParentsDirty = true;
    // The translation the views carry while a gesture's move is pending; null when none is.
    MvDragShift *m_dragShift = nullptr;
    // Reports the selected views' geometry, rotation and parent changes.
    std::unique_ptr<MvItemChangeWatcher> m_viewWatcher;
    // Reports the selected models' lock flag changes and their destruction.
    std::unique_ptr<MvItemModelWatcher> m_modelWatcher;
    // The view of each selected model. Unordered: the lists above keep the members' order.
    QHash<MvItemModel *, QQuickItem *> m_modelMap;
    QMap<Corner, QPointer<QQuickItem>> m_cornerProxies;
    // Bounding rect (selection coordinates) of each item rotated against the frame during a
    // resize; emptied at every commit.
    QHash<QQuickItem *, QRectF> m_frameCache;
    // Every selected model and view, mapped to the model it stands for; the key alone is used
    // when a member is destroyed.
    QHash<QObject *, MvItemModel *> m_watched;

    double m_lastRotation = 0;
    int m_updateDepth = 0;
    // A frame refresh for changed views is posted and has not run yet.
    bool m_frameRefreshPending = false;
    QPointer<MvPathShape> m_trackingPathProxy;
    QPointF m_trackStart;

    bool m_isTracking = false;
    bool m_isToggle = false;
    bool m_isUpdating = false;
    bool m_isFixedAspectRatio = false;
    bool m_isResizable = true;
    bool m_isRotatable = true;
    bool m_isRecognizable = false;
    bool m_isSingleLine = false;
    bool m_isInfiniteClone = false;
    bool m_isLocked = false;
    bool m_isReadOnly = false;
};
