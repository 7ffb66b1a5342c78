#pragma once

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVarLengthArray>
#include <QtQml/qqmlregistration.h>

#include "MvItemModelWatcher.h"
#include "MvModule.h"
#include "MvModuleItem.h"
#include "XQmlDataModel.h"
#include "XTransactionStub.h"

class KelboPolygon;
class MvPageModel;
class MvSceneModel;
class QQuickItem;
class XTransaction;

Q_MOC_INCLUDE("MvPageModel.h")
Q_MOC_INCLUDE("MvSceneModel.h")
Q_MOC_INCLUDE("KelboPolygon.h")
Q_MOC_INCLUDE(<QQuickItem>)

// Anything that lies on a page: the base of strokes, shapes, text, images and media. It holds
// the place and size on the page (page coordinates; rotation in degrees, clockwise on screen,
// about the centre), the stacking order, opacity, a link, a group name and behaviour flags; maps
// points between itself, its page, the scene and other items; answers hit tests; and keeps a QML
// view in step with itself.
//
// Every property change goes through MvUndoable: inside the scene's open transaction it is
// recorded (found through the item list the item is in), otherwise applied at once. `tag`,
// `isContentTransient` and `isContentStretchable` are never recorded. Applying a change (also on
// undo and redo) emits the change signals and bumps the revision, which also bumps the page's.
//
// Geometry setters refuse non-finite values ("[FAIL]" warning) and keep the old ones.
//
// Setters need no QML engine and no particular thread: readers fill models off the main thread.
class MvItemModel : public XQmlDataModel, public XTransactionStub
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLItemModel)

    Q_PROPERTY(MvModule *module READ module NOTIFY moduleChanged)
    Q_PROPERTY(MvSceneModel *scene READ scene NOTIFY sceneChanged)
    Q_PROPERTY(MvPageModel *page READ page NOTIFY pageChanged)
    Q_PROPERTY(MvModuleItem::Type type READ type)
    Q_PROPERTY(QVariant tag READ tag WRITE setTag NOTIFY tagChanged)
    Q_PROPERTY(QString groupName READ groupName WRITE setGroupName NOTIFY groupNameChanged)
    Q_PROPERTY(double x READ x WRITE setX NOTIFY xChanged)
    Q_PROPERTY(double y READ y WRITE setY NOTIFY yChanged)
    Q_PROPERTY(double z READ z WRITE setZ NOTIFY zChanged)
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(double height READ height WRITE setHeight NOTIFY heightChanged)
    Q_PROPERTY(double rotation READ rotation WRITE setRotation NOTIFY rotationChanged)
    Q_PROPERTY(QPointF position READ position WRITE setPosition NOTIFY positionChanged)
    Q_PROPERTY(QSizeF size READ size WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(double opacity READ opacity WRITE setOpacity NOTIFY opacityChanged)
    Q_PROPERTY(QUrl linkUrl READ linkUrl WRITE setLinkUrl NOTIFY linkUrlChanged)
    Q_PROPERTY(bool isInfiniteClone READ isInfiniteClone WRITE setIsInfiniteClone NOTIFY isInfiniteCloneChanged)
    Q_PROPERTY(bool isLocked READ isLocked WRITE setIsLocked NOTIFY isLockedChanged)
    Q_PROPERTY(bool isReadOnly READ isReadOnly WRITE setIsReadOnly NOTIFY isReadOnlyChanged)
    Q_PROPERTY(bool isResizable READ isResizable WRITE setIsResizable NOTIFY isResizableChanged)
    Q_PROPERTY(bool isRotatable READ isRotatable WRITE setIsRotatable NOTIFY isRotatableChanged)
    Q_PROPERTY(bool isReplicable READ isReplicable WRITE setIsReplicable NOTIFY isReplicableChanged)
    Q_PROPERTY(bool isFixedAspectRatio READ isFixedAspectRatio WRITE setIsFixedAspectRatio NOTIFY isFixedAspectRatioChanged)
    Q_PROPERTY(bool isContentFlowable READ isContentFlowable WRITE setIsContentFlowable NOTIFY isContentFlowableChanged)
    Q_PROPERTY(bool isContentTransient READ isContentTransient WRITE setIsContentTransient NOTIFY isContentTransientChanged)
    Q_PROPERTY(bool isContentStretchable READ isContentStretchable WRITE setIsContentStretchable NOTIFY isContentStretchableChanged)
    Q_PROPERTY(bool isContentValid READ isContentValid WRITE setIsContentValid NOTIFY isContentValidChanged)

public:
    explicit MvItemModel(QObject *parent = nullptr);
    ~MvItemModel() override;

    // ---- place in the document --------------------------------------------------------------

    // The registry that made the item (taken from the page when the item joins one).
    MvModule *module() const { return m_module; }
    void setModule(MvModule *module);
    MvPageModel *page() const;
    // Called by the page when the item enters (page) or leaves (null) its item list.
    void setPage(MvPageModel *page);
    // The page's scene; null without a page.
    MvSceneModel *scene() const;
    // The item kind, set by the registry.
    MvModuleItem::Type type() const { return m_type; }
    void setType(MvModuleItem::Type type) { m_type = type; }

    // Change counter (internal to the document model): bumped when a recorded property that
    // says so is applied; a bump also bumps the page's counter.
    quint32 revision() const { return m_revision; }
    void bumpRevision();

    Q_INVOKABLE XTransaction *transaction() const;
    Q_INVOKABLE XTransaction *createTransaction(const QString &title) const;

    // ---- properties ---------------------------------------------------------------------------

    QVariant tag() const { return m_tag; }
    void setTag(const QVariant &tag);
    QString groupName() const { return m_groupName; }
    void setGroupName(const QString &groupName);

    double x() const { return m_position.x(); }
    double y() const { return m_position.y(); }
    void setX(double x);
    void setY(double y);
    QPointF position() const { return m_position; }
    Q_INVOKABLE void setPosition(const QPointF &position);
    Q_INVOKABLE void setPosition(double x, double y);
    // Moves items[i] to positions[i] (the common length of the lists) as setPosition() on each
    // would, with the same steps recorded inside the open transaction (one per item, undone and
    // redone as before), but the transaction is looked up once per page rather than twice per
    // item, and each page hears of the geometry change once, after the last item moved.
    static void setPositions(const QList<MvItemModel *> &items, const QList<QPointF> &positions);

    double width() const { return m_size.width(); }
    double height() const { return m_size.height(); }
    // Both ask for the content update (the content follows the new size).
    void setWidth(double width);
    void setHeight(double height);
    QSizeF size() const { return m_size; }
    // With updateContent the content-resize hook runs before the new size is stored.
    Q_INVOKABLE void setSize(const QSizeF &size, bool updateContent = true);
    Q_INVOKABLE void setSize(double width, double height, bool updateContent = true);

    double z() const { return m_z; }
    void setZ(double z);
    double rotation() const { return m_rotation; }
    void setRotation(double rotation);
    double opacity() const { return m_opacity; }
    void setOpacity(double opacity);
    QUrl linkUrl() const { return m_linkUrl; }
    void setLinkUrl(const QUrl &url);

    bool isInfiniteClone() const { return m_isInfiniteClone; }
    void setIsInfiniteClone(bool on);
    bool isLocked() const { return m_isLocked; }
    void setIsLocked(bool on);
    bool isReadOnly() const { return m_isReadOnly; }
    void setIsReadOnly(bool on);
    bool isResizable() const { return m_isResizable; }
    void setIsResizable(bool on);
    bool isRotatable() const { return m_isRotatable; }
    void setIsRotatable(bool on);
    bool isReplicable() const { return m_isReplicable; }
    void setIsReplicable(bool on);
    bool isFixedAspectRatio() const { return m_isFixedAspectRatio; }
    void setIsFixedAspectRatio(bool on);
    bool isContentFlowable() const { return m_isContentFlowable; }
    void setIsContentFlowable(bool on);
    bool isContentTransient() const { return m_isContentTransient; }
    void setIsContentTransient(bool on);
    bool isContentStretchable() const { return m_isContentStretchable; }
    void setIsContentStretchable(bool on);
    bool isContentValid() const { return m_isContentValid; }
    void setIsContentValid(bool on);

    // ---- geometry -----------------------------------------------------------------------------

    // (position, size), rotation ignored.
    Q_INVOKABLE QRectF boundingRect() const;

    // Item-local <-> page coordinates (rotation about the centre; a plain translation when the
    // rotation is within 1e-12 of 0).
    Q_INVOKABLE QPointF mapToPage(const QPointF &pos) const;
    Q_INVOKABLE QPointF mapFromPage(const QPointF &pos) const;
    // To and from the coordinates of `page`: through the scene unless it is the own page. An
    // item without a page, and a null `page`, count as lying on a page whose coordinates are
    // the scene's (identity), so these never fail.
    Q_INVOKABLE QPointF mapToPage(MvPageModel *page, const QPointF &pos) const;
    Q_INVOKABLE QPointF mapFromPage(MvPageModel *page, const QPointF &pos) const;
    Q_INVOKABLE QPointF mapToScene(const QPointF &pos) const;
    Q_INVOKABLE QPointF mapFromScene(const QPointF &pos) const;
    // Between items: direct on one page, through the scene otherwise; a null item is the scene.
    Q_INVOKABLE QPointF mapToItem(MvItemModel *item, const QPointF &pos) const;
    Q_INVOKABLE QPointF mapFromItem(MvItemModel *item, const QPointF &pos) const;

    // Hit tests in item-local coordinates. The base item is its rectangle (0, 0, width,
    // height) with the right and bottom edges outside; an item without a positive size is hit
    // nowhere.
    Q_INVOKABLE virtual bool intersectsPoint(const QPointF &local) const;
    Q_INVOKABLE bool intersectsPoint(double x, double y) const;
    Q_INVOKABLE virtual bool intersectsRect(const QRectF &local) const;
    virtual bool intersectsPolygon(const QPolygonF &local) const;
    // False for a null polygon.
    Q_INVOKABLE bool intersectsPolygon(KelboPolygon *polygon) const;

    // ---- views --------------------------------------------------------------------------------

    // Keeps `view` in step with this item until unbound. A view bound to another item is
    // unbound from it first (so that item stops moving it); binding the same view twice does
    // nothing.
    Q_INVOKABLE void bindView(QQuickItem *view);
    // Only when the view is bound to this item.
    Q_INVOKABLE void unbindView(QQuickItem *view);
    // Writes the item to the view (the hook, else the view's onApplyFromModel(model)).
    Q_INVOKABLE void applyToView(QQuickItem *view);
    // Reads the item from the view (the hook, else the view's onApplyToModel(model)).
    Q_INVOKABLE void applyFromView(QQuickItem *view);

    // The views bound to this item, in binding order (one is the rule); the count and one by
    // index, so that the page views' lookups allocate nothing.
    qsizetype boundViewCount() const { return m_boundViews.size(); }
    QQuickItem *boundView(qsizetype index) const { return m_boundViews.at(index); }

    // The item a view shows: the item it is bound to, looked up directly (views are asked
    // this per child of a page on every refresh, and a QML property read by name costs far
    // more), else the item held in its "model" property; null for a null view or none.
    static MvItemModel *modelOfView(QObject *view);
    // The item the view is bound to; null when it is bound to none. Only the address is used,
    // so it may be asked about a view that is being destroyed.
    static MvItemModel *boundItemOf(const QObject *view);
    static void setModelOfView(QObject *view, MvItemModel *model);
    // Whether the object is bound to an item or its "model" property holds a value.
    static bool isModelView(QObject *object);

    // ---- copies -------------------------------------------------------------------------------

    // Copies this item's shared properties to `model` through its setters; false for null.
    // Overrides call the base first and return false when it fails or `model` is not of their
    // own class, then copy their own properties.
    Q_INVOKABLE virtual bool applyToModel(MvItemModel *model);
    // model->applyToModel(this); false for null.
    Q_INVOKABLE bool applyFromModel(MvItemModel *model);
    // A new item of the same type made by the registry with `parent`, with this item's shared
    // properties (and a name of its own); null without a registry or when making it fails. The
    // copy is not inserted anywhere.
    Q_INVOKABLE virtual MvItemModel *clone(QObject *parent);

Q_SIGNALS:
    void moduleChanged();
    void sceneChanged();
    void pageChanged();
    void tagChanged();
    void groupNameChanged();
    void xChanged(double x);
    void yChanged(double y);
    void zChanged(double z);
    void widthChanged(double width);
    void heightChanged(double height);
    void rotationChanged(double rotation);
    void positionChanged(const QPointF &position);
    void sizeChanged(const QSizeF &size);
    void opacityChanged(double opacity);
    void linkUrlChanged();
    void isInfiniteCloneChanged();
    void isLockedChanged();
    void isReadOnlyChanged();
    void isResizableChanged();
    void isRotatableChanged();
    void isReplicableChanged();
    void isFixedAspectRatioChanged();
    void isContentFlowableChanged();
    void isContentTransientChanged();
    void isContentStretchableChanged();
    void isContentValidChanged();

protected:
    // Called before a new size is stored when the content update is asked for (shapes rescale
    // their points here). Runs again on undo and redo of the size.
    virtual void resizeContent(const QSizeF &oldSize, const QSizeF &newSize);
    // Records the view among the bound views, which the item's position, size, rotation, z and
    // opacity setters write directly.
    virtual void onBindView(QQuickItem *view);
    // Removes the view from the bound views; the item no longer writes it.
    virtual void onUnbindView(QQuickItem *view);
    // Writes position, rotation, z, opacity and size (the width alone for flowing content);
    // returns false so the view's own onApplyFromModel runs too.
    virtual bool onApplyToView(QQuickItem *view);
    // Sets position, size, rotation, z and opacity from the view through the undoable setters;
    // returns false so the view's own onApplyToModel runs too.
    virtual bool onApplyFromView(QQuickItem *view);

private:
    friend class MvItemModelWatcher;
    // Hears of the destruction of every bound view, for all items.
    class DestroyedViewListener;

    void applyPosition(const QPointF &position);
    void applySize(const QSizeF &size, bool updateContent);
    void applyViewSize(QQuickItem *view) const;
    // Applies one of rotation, z and opacity: the member, then the bound views (before the
    // signal, as for the position), then the signal and the revision.
    void applyViewValue(double MvItemModel::*member, double value,
                        void (QQuickItem::*viewSetter)(qreal),
                        void (MvItemModel::*signal)(double));
    // Applies one of the lock flags: the member, the signal, the revision and the watchers.
    void applyLockFlag(bool MvItemModel::*member, bool value, void (MvItemModel::*signal)());
    void addWatcher(MvItemModelWatcher *watcher);
    void notifyWatchers(MvItemModelWatcher::Change change);
    void removeWatcher(MvItemModelWatcher *watcher);
    // Index of `view` among the bound views; -1 when it is not bound.
    qsizetype boundViewIndex(const QObject *view) const;
    // Calls the view's function of that signature with this item; false when it has none.
    bool callView(QQuickItem *view, const char *signature);

    QPointer<MvModule> m_module;
    QPointer<MvPageModel> m_page;
    MvModuleItem::Type m_type = MvModuleItem::TypeNone;
    QVariant m_tag;
    QString m_groupName;
    QPointF m_position;
    // The bound views, moved by a direct call when the position changes: a drag moves every
    // selected item once per frame, and a call costs less than a signal connection per view.
    // Kept beside the position so that a move touches few cache lines; one view is the rule.
    QVarLengthArray<QQuickItem *, 1> m_boundViews;
    // Who hears of lock flag changes and the destruction without a connection; rarely more
    // than the one selection.
    QVarLengthArray<MvItemModelWatcher *, 2> m_watchers;
    QSizeF m_size{-1, -1};
    double m_z = 0;
    double m_rotation = 0;
    double m_opacity = 1.0;
    QUrl m_linkUrl;
    quint32 m_revision = 0;
    bool m_isInfiniteClone = false;
    bool m_isLocked = false;
    bool m_isReadOnly = false;
    bool m_isResizable = true;
    bool m_isRotatable = true;
    bool m_isReplicable = false;
    bool m_isFixedAspectRatio = false;
    bool m_isContentFlowable = false;
    bool m_isContentTransient = false;
    bool m_isContentStretchable = true;
    bool m_isContentValid = true;

};

// A sorted copy of `items` by z: ascending, or frontmost first with zMaxFirst. Items whose z
// differ by at most 1e-12 count as level and keep their list order (earlier first ascending,
// later first with zMaxFirst), so zMaxFirst is the exact reverse of ascending. Level runs chain
// (a run lasts while each next z is within 1e-12 of the previous one), which keeps the order
// well defined for any input. O(n log n), O(n) for a list already in ascending z order; the
// input is not changed.
QList<MvItemModel *> sortByZOrder(const QList<MvItemModel *> &items, bool zMaxFirst = false);
