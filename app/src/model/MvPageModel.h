#pragma once

#include <QColor>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QPointer>
#include <QPolygonF>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <utility> // for pair

#include "MvItemModel.h"
#include "MvItemModelList.h"
#include "XDispatch.h"
#include "XQmlDataModel.h"
#include "XTransactionStub.h"

class KelboPolygon;
class MvSceneModel;
class XTransaction;

Q_MOC_INCLUDE("MvSceneModel.h")
Q_MOC_INCLUDE("KelboPolygon.h")

// One page of a scene: its items (in `items`, also the page's default QML list), a background
// and the view state.
//
// View state, all in page coordinates: `visibleRect` is the part of the page shown in the
// scene's viewport, and `scale` (viewport width / visible width) and `translation` follow from
// it; `maxVisibleRect` bounds panning and zooming out (and so the effective `minScale`);
// `contentRect` is the union of the item rectangles; `boundingRect` everything ever shown or
// drawn, widened to 16:9. The view state needs a scene (its viewport): a page outside one
// ignores `visibleRect` and leaves the helpers' input unchanged.
//
// `contentRect` and `boundingRect` are lazy: item moves only set dirty flags and post the unique
// tasks "updateContentRect" and "updateBoundingRect" on the page's own queue, so any number of
// moves in one event-loop turn cost one recomputation.
//
// Recorded properties (MvUndoable): the background (bumps the revision), `visibleRect` (bumps),
// `maxVisibleRect` and `boundingRect` (do not). `minScale` and `maxScale` are never recorded.
// The revision also counts every item change and every item entering or leaving the page.
//
// The visible-rectangle helpers return their input (or change nothing) when a size they divide
// by is zero, negative or not finite, and the setters refuse non-finite rectangles.
class MvPageModel : public XQmlDataModel, public XTransactionStub
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLPageModel)

    Q_PROPERTY(MvModule *module READ module NOTIFY moduleChanged)
    Q_PROPERTY(MvSceneModel *scene READ scene NOTIFY sceneChanged)
    Q_PROPERTY(QPointF translation READ translation NOTIFY translationChanged)
    Q_PROPERTY(double scale READ scale NOTIFY scaleChanged)
    Q_PROPERTY(MvItemModelList *items READ items NOTIFY itemsChanged)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor NOTIFY backgroundColorChanged)
    Q_PROPERTY(QUrl backgroundImage READ backgroundImage WRITE setBackgroundImage NOTIFY backgroundImageChanged)
    Q_PROPERTY(BackgroundStyle backgroundStyle READ backgroundStyle WRITE setBackgroundStyle NOTIFY backgroundStyleChanged)
    Q_PROPERTY(QRectF contentRect READ contentRect NOTIFY contentRectChanged)
    Q_PROPERTY(QRectF boundingRect READ boundingRect WRITE setBoundingRect RESET resetBoundingRect NOTIFY boundingRectChanged)
    Q_PROPERTY(QRectF visibleRect READ visibleRect WRITE setVisibleRect RESET resetVisibleRect NOTIFY visibleRectChanged)
    Q_PROPERTY(QRectF maxVisibleRect READ maxVisibleRect WRITE setMaxVisibleRect RESET resetMaxVisibleRect NOTIFY maxVisibleRectChanged)
    Q_PROPERTY(double minScale READ minScale WRITE setMinScale NOTIFY minScaleChanged)
    Q_PROPERTY(double maxScale READ maxScale WRITE setMaxScale NOTIFY maxScaleChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY isEmptyChanged)

public:
    enum BackgroundStyle {
        StyleNone = 0,
        StyleGrid = 1,
        StyleSpot = 2,
        StyleHLine = 3,
        StyleVLine = 4,
        StyleTriangle = 5,
        StyleWideRuled = 6,
    };
    Q_ENUM(BackgroundStyle)

    // A source item and its copy, as clone() pairs them.
    using ItemPair = std::pair<MvItemModel *, MvItemModel *>;

    // Size of the default maximum visible rectangle, centred on the viewport.
    static constexpr double MaxVisibleWidth = 15360;
    static constexpr double MaxVisibleHeight = 8640;
    // The aspect the bounding rectangle is widened to.
    static constexpr double BoundingAspectWidth = 1920;
    static constexpr double BoundingAspectHeight = 1080;

    explicit MvPageModel(QObject *parent = nullptr);
    ~MvPageModel() override;

    // ---- place in the document --------------------------------------------------------------

    MvModule *module() const { return m_module; }
    void setModule(MvModule *module);
    MvSceneModel *scene() const;
    // Called by the scene when the page enters (scene) or leaves (null) its page list. Joining
    // a scene resets maxVisibleRect, visibleRect and boundingRect, in that order.
    void setScene(MvSceneModel *scene);
    MvItemModelList *items() const { return m_items; }
    bool isEmpty() const { return m_items->isEmpty(); }

    // Change counter (internal to the document model).
    quint32 revision() const { return m_revision; }
    void bumpRevision();
    // Called by an item of this page when it moved or was resized: the content and bounding
    // rectangles are refreshed later (a direct call rather than a connection per item, since a
    // drag moves every selected item once per frame).
    void itemGeometryChanged() { invalidate(); }

    Q_INVOKABLE XTransaction *transaction() const;
    Q_INVOKABLE XTransaction *createTransaction(const QString &title) const;

    // ---- background ---------------------------------------------------------------------------

    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color);
    QUrl backgroundImage() const { return m_backgroundImage; }
    void setBackgroundImage(const QUrl &url);
    BackgroundStyle backgroundStyle() const { return m_backgroundStyle; }
    void setBackgroundStyle(BackgroundStyle style);

    // ---- view state ---------------------------------------------------------------------------

    QPointF translation() const { return m_translation; }
    double scale() const { return m_scale; }

    QRectF visibleRect() const { return m_visibleRect; }
    // Ignored without a scene (or with a scene whose viewport is not a valid size), for an
    // empty or non-finite rectangle, and when fuzzy-equal to the current one.
    void setVisibleRect(const QRectF &rect);
    // (0, 0, viewport); nothing without a scene.
    Q_INVOKABLE void resetVisibleRect();
    Q_INVOKABLE void resetTransform() { resetVisibleRect(); }

    QRectF maxVisibleRect() const { return m_maxVisibleRect; }
    // Ignored for an empty, non-finite or fuzzy-equal rectangle.
    void setMaxVisibleRect(const QRectF &rect);
    // 15360 x 8640 centred on the viewport; nothing without a scene.
    Q_INVOKABLE void resetMaxVisibleRect();

    // The effective minimum: the stored one, raised so that maxVisibleRect never shows smaller
    // than the viewport.
    double minScale() const;
    void setMinScale(double scale);
    double maxScale() const { return m_maxScale; }
    void setMaxScale(double scale);

    // Computed on reading when items changed (and the page is in a scene).
    QRectF contentRect();
    QRectF boundingRect() const { return m_boundingRect; }
    // Cancels a pending bounding update first.
    void setBoundingRect(const QRectF &rect);
    // boundingRect = contentRect, then grown to cover visibleRect.
    Q_INVOKABLE void resetBoundingRect();
    // Grows boundingRect to cover rect, keeping it 16:9; an empty rect changes nothing.
    Q_INVOKABLE void updateBoundingRect(const QRectF &rect);

    Q_INVOKABLE void pushTransform();
    // Back to the last pushed visibleRect; nothing when none was pushed.
    Q_INVOKABLE void popTransform();

    // ---- mapping ------------------------------------------------------------------------------

    // Page <-> scene: pos * scale + translation; (0, 0) when the scale is (nearly) 0.
    Q_INVOKABLE QPointF mapToScene(const QPointF &pos) const;
    Q_INVOKABLE QPointF mapFromScene(const QPointF &pos) const;
    // Between pages through the scene; a null page stands for the scene itself.
    Q_INVOKABLE QPointF mapToPage(MvPageModel *page, const QPointF &pos) const;
    Q_INVOKABLE QPointF mapFromPage(MvPageModel *page, const QPointF &pos) const;

    // rect given the viewport's aspect about its centre: the smallest such rectangle around it
    // (expand) or the largest inside it.
    Q_INVOKABLE QRectF mapVisibleRect(const QSizeF &viewport, const QRectF &rect,
                                      bool expand = true) const;
    // The visible rectangle that best shows rect on a canvas of that size: the canvas aspect,
    // the scale within [minScale, maxScale], inside maxVisibleRect, then the viewport's aspect.
    Q_INVOKABLE QRectF bestVisibleRect(const QSizeF &canvas, const QRectF &rect) const;
    // visibleRect panned to `translation`, then fitted.
    Q_INVOKABLE QRectF bestVisibleRectForTranslation(const QSizeF &canvas,
                                                     const QPointF &translation) const;
    // visibleRect zoomed about pivot (default: its centre) to `scale` within the limits, then
    // fitted.
    Q_INVOKABLE QRectF bestVisibleRectForScale(const QSizeF &canvas, double scale) const;
    Q_INVOKABLE QRectF bestVisibleRectForScale(const QSizeF &canvas, double scale,
                                               const QPointF &pivot) const;
    // Shows `content` (default contentRect) centred in `viewportArea` (viewport units, default
    // the whole viewport), never zooming in beyond 1. Empty content resets the view. Nothing
    // without a scene.
    Q_INVOKABLE void fitToViewport(const QSizeF &canvas);
    Q_INVOKABLE void fitToViewport(const QSizeF &canvas, const QRectF &viewportArea);
    Q_INVOKABLE void fitToViewport(const QSizeF &canvas, const QRectF &viewportArea,
                                   const QRectF &content);

    // ---- lookup -------------------------------------------------------------------------------

    Q_INVOKABLE MvItemModel *findByName(const QString &name) const;
    // The frontmost item hit at pos (page coordinates); on level z the later item in the list.
    Q_INVOKABLE MvItemModel *findByPoint(const QPointF &pos) const;
    // The items (list order) whose shape meets the rectangle or polygon; a null polygon finds
    // nothing.
    Q_INVOKABLE QList<MvItemModel *> findByRect(const QRectF &rect) const;
    Q_INVOKABLE QList<MvItemModel *> findByPolygon(KelboPolygon *polygon) const;
    QList<MvItemModel *> findByPolygon(const QPolygonF &polygon) const;

    // ---- groups -------------------------------------------------------------------------------

    // The items (list order) with exactly this group name; "" gives the ungrouped items.
    Q_INVOKABLE QList<MvItemModel *> group(const QString &groupName) const;
    // Names the items as one group (a new unique name when groupName is empty) and restacks the
    // members directly below the topmost one, keeping their order. Returns the name.
    Q_INVOKABLE QString createGroup(const QList<MvItemModel *> &items,
                                    const QString &groupName = QString());
    // Same; `restacked` collects the members whose z changed.
    QString createGroup(const QList<MvItemModel *> &items, const QString &groupName,
                        QList<MvItemModel *> *restacked);
    // Clears the items' group names.
    Q_INVOKABLE void removeGroup(const QList<MvItemModel *> &items);
    // Also sets item k's z to zList[k] for the entries that exist (a shorter list leaves the
    // other items' z alone).
    void removeGroup(const QList<MvItemModel *> &items, const QList<double> &zList);
    // Group name (sorted) -> its items in list order; ungrouped items are left out.
    QMap<QString, QList<MvItemModel *>> groupsByName() const;
    // The items plus every item sharing a non-empty group name with one of them.
    QSet<MvItemModel *> expandToGroups(const QList<MvItemModel *> &items) const;

    // ---- copies -------------------------------------------------------------------------------

    // A page made by the registry with `parent`, with this page's background, scale limits and
    // rectangles and a copy of every item whose content is valid. Items whose copy fails are
    // left out. The copy is in no scene. Null without a registry or when making it fails.
    Q_INVOKABLE virtual MvPageModel *clone(QObject *parent);
    // Same, and appends each (source item, copy) pair to `pairs`.
    MvPageModel *clone(QObject *parent, QList<ItemPair> *pairs);

Q_SIGNALS:
    void moduleChanged();
    void sceneChanged();
    void translationChanged();
    void scaleChanged();
    void itemsChanged();
    void backgroundColorChanged();
    void backgroundImageChanged();
    void backgroundStyleChanged();
    // Declared for QML; the page itself never emits it.
    void backgroundsChanged();
    void contentRectChanged();
    void boundingRectChanged();
    void visibleRectChanged();
    void maxVisibleRectChanged();
    void minScaleChanged();
    void maxScaleChanged();
    void isEmptyChanged();

private:
    void applyVisibleRect(const QRectF &rect);
    void applyMaxVisibleRect(const QRectF &rect);
    void onItemInserted(MvItemModel *item);
    void onItemRemoved(MvItemModel *item);
    void invalidate();
    void updateContentRectTask();
    void updateBoundingRectTask();
    QSizeF viewport() const;
    bool hasViewport() const;
    double clampScale(double scale) const;

    QPointer<MvModule> m_module;
    QPointer<MvSceneModel> m_scene;
    MvItemModelList *m_items;
    XDispatchPtr m_dispatch;
    // The content and bounding refresh tasks are queued (cleared when the last one runs).
    bool m_refreshPosted = false;
    QColor m_backgroundColor = Qt::transparent;
    BackgroundStyle m_backgroundStyle = StyleNone;
    QUrl m_backgroundImage;
    QPointF m_translation;
    double m_scale = 1.0;
    double m_minScale = 0.2;
    double m_maxScale = 3.0;
    quint32 m_revision = 0;
    QRectF m_contentRect;
    QRectF m_boundingRect;
    QRectF m_visibleRect;
    QRectF m_maxVisibleRect;
    QList<QRectF> m_transforms;
    bool m_contentDirty = true;
    bool m_boundingDirty = true;
};
