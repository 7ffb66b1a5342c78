#pragma once

#include <QColor>
#include <QJSValue>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QRectF>
#include <QSizeF>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>
#include <QPolygonF>
#include <QtQml/qqmlregistration.h>

#include <functional> // for function
#include <memory>     // for shared_ptr, unique_ptr

#include "MvModuleItem.h"
#include "MvSceneCoordinator.h"
#include "MvShapeModel.h"
#include "MvStrokeShapeModel.h"
#include "ops/MvGuardedItems.h"

class KelboLineShape;
class MvCalligraphyShape;
class MvCanvasPageOps;
class MvCanvasPointerPipeline;
class MvCanvasStaging;
class MvDrawingTool;
class MvImageModel;
class MvItemModel;
class MvModule;
class MvMyScriptTool;
class MvPageModel;
class MvPageView;
class MvPageViewHolds;
class MvPathShape;
class MvSceneModel;
class MvSelectionView;
class MvTouchHandler;
struct MvTouchContext;
class XCommand;
class XTransaction;

Q_MOC_INCLUDE("MvModule.h")
Q_MOC_INCLUDE("MvPageModel.h")
Q_MOC_INCLUDE("MvPageView.h")
Q_MOC_INCLUDE("MvPathShape.h")
Q_MOC_INCLUDE("MvSceneModel.h")
Q_MOC_INCLUDE("MvSelectionView.h")
Q_MOC_INCLUDE("MvItemModel.h")
Q_MOC_INCLUDE("MvImageModel.h")
Q_MOC_INCLUDE("MvMyScriptTool.h")

// The whiteboard: shows the current page of a scene through one page view per page, stages the
// views that tool handlers draw before they become items, and routes pointer, wheel, hover and
// key input to the touch handler of the current mode (or to the navigate handler while the user
// pans).
//
// Every edit runs in a titled transaction whose steps also tell the scene coordinator, so that
// undo and redo reach a shared room exactly like the edit itself. The coordinator is never null:
// a default one, owned by the canvas, stands in whenever QML sets none.
//
// Layers, bottom to top: the page layer (one page view per page, only the current one visible)
// and the staging layer, transformed so that page coordinates drawn in it coincide with the
// current page view. Staged views belong to the canvas until they are committed or discarded:
// whatever the handler did not commit is deleted at the end of the gesture. The staging
// (MvCanvasStaging) and the pointer pipeline (MvCanvasPointerPipeline) are classes of their
// own; the canvas is their face to QML and to the handlers.
//
// Operations that need a scene, a page, a registry or a selection do nothing (null, false) when
// it is missing. Main thread only.
class MvCanvasView : public QQuickItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLCanvasView)
    Q_PROPERTY(MvModule *module READ module WRITE setModule NOTIFY moduleChanged)
    Q_PROPERTY(int mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(QColor lineColor READ lineColor WRITE setLineColor NOTIFY lineColorChanged)
    Q_PROPERTY(double lineWidth READ lineWidth WRITE setLineWidth NOTIFY lineWidthChanged)
    Q_PROPERTY(MvShapeModel::LineCap lineCap READ lineCap WRITE setLineCap NOTIFY lineCapChanged)
    Q_PROPERTY(MvShapeModel::LineJoin lineJoin READ lineJoin WRITE setLineJoin NOTIFY lineJoinChanged)
    Q_PROPERTY(MvStrokeShapeModel::LineTip lineStartTip READ lineStartTip WRITE setLineStartTip NOTIFY lineStartTipChanged)
    Q_PROPERTY(MvStrokeShapeModel::LineTip lineEndTip READ lineEndTip WRITE setLineEndTip NOTIFY lineEndTipChanged)
    Q_PROPERTY(QList<qreal> lineDashPattern READ lineDashPattern WRITE setLineDashPattern NOTIFY lineDashPatternChanged)
    Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor NOTIFY fillColorChanged)
    Q_PROPERTY(QColor defaultBackgroundColor READ defaultBackgroundColor WRITE setDefaultBackgroundColor NOTIFY defaultBackgroundColorChanged)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY hasSelectionChanged)
    Q_PROPERTY(MvSelectionView *selection READ selection WRITE setSelection NOTIFY selectionChanged)
    Q_PROPERTY(QList<QQuickItem *> tools READ tools WRITE setTools NOTIFY toolsChanged)
    Q_PROPERTY(MvPathShape *eraser READ eraser WRITE setEraser NOTIFY eraserChanged)
    Q_PROPERTY(MvPathShape *deathray READ deathray WRITE setDeathray NOTIFY deathrayChanged)
    Q_PROPERTY(MvPathShape *laserPointer READ laserPointer WRITE setLaserPointer NOTIFY laserPointerChanged)
    Q_PROPERTY(MvSceneCoordinator *coordinator READ coordinator WRITE setCoordinator RESET resetCoordinator NOTIFY coordinatorChanged)
    Q_PROPERTY(MvSceneModel *sceneModel READ sceneModel WRITE setSceneModel NOTIFY sceneModelChanged)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY pageCountChanged)
    Q_PROPERTY(int pageIndex READ pageIndex WRITE setPageIndex NOTIFY pageIndexChanged)
    Q_PROPERTY(MvPageView *pageView READ pageView NOTIFY pageIndexChanged)
    Q_PROPERTY(MvPageModel *pageModel READ pageModel NOTIFY pageIndexChanged)
    Q_PROPERTY(double minScale READ minScale WRITE setMinScale NOTIFY minScaleChanged)
    Q_PROPERTY(double maxScale READ maxScale WRITE setMaxScale NOTIFY maxScaleChanged)
    Q_PROPERTY(bool mouseWheelActive READ mouseWheelActive NOTIFY mouseWheelActiveChanged)
    Q_PROPERTY(bool isNavigationEnabled READ isNavigationEnabled WRITE setIsNavigationEnabled NOTIFY isNavigationEnabledChanged)
    Q_PROPERTY(bool isDrawingPointEnabled READ isDrawingPointEnabled WRITE setIsDrawingPointEnabled NOTIFY isDrawingPointEnabledChanged)
    Q_PROPERTY(bool nonExclusivePointerGrabMode READ nonExclusivePointerGrabMode WRITE setNonExclusivePointerGrabMode NOTIFY nonExclusivePointerGrabModeChanged)
    Q_PROPERTY(bool hasClipboardItems READ hasClipboardItems NOTIFY hasClipboardItemsChanged)
    Q_PROPERTY(bool isLongTapEnabled READ isLongTapEnabled WRITE setIsLongTapEnabled NOTIFY isLongTapEnabledChanged)

public:
    // The canvas modes; each has its touch handler (createTouchHandler). Any other value hands
    // the input to the navigate handler.
    enum Mode {
        ModeRect = 0,
        ModeOval = 1,
        ModeLine = 2,
        ModePolyline = 3,
        ModePolygon = 4,
        ModeSelect = 5,
        ModeEraser = 6,
        ModeDeathray = 7,
        ModeLaserPointer = 8,
        ModeCalligraphy = 9,
        ModeTable = 10,
        ModeRevealer = 11,
    };
    Q_ENUM(Mode)

    // How selected items are aligned or spread.
    enum Alignment {
        AlignLeft = 0,
        AlignHCenter = 1,
        AlignRight = 2,
        AlignTop = 3,
        AlignVCenter = 4,
        AlignBottom = 5,
        DistHUniform = 6,
        DistVUniform = 7,
    };
    Q_ENUM(Alignment)

    using TouchHandlerFactory =
        std::function<std::shared_ptr<MvTouchHandler>(MvCanvasView *canvas, int mode)>;
    using HotkeyReporter = std::function<void(const QString &name)>;

    explicit MvCanvasView(QQuickItem *parent = nullptr);
    ~MvCanvasView() override;

    // ---- properties ----
    MvModule *module() const { return m_module; }
    void setModule(MvModule *module);
    int mode() const { return m_mode; }
    // Finishes the current handler (commit true: a stroke in progress is kept), deletes views it
    // left staged, then makes the handler of the new mode.
    void setMode(int mode);
    QColor lineColor() const { return m_lineColor; }
    void setLineColor(const QColor &color);
    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double width);
    MvShapeModel::LineCap lineCap() const { return MvShapeModel::LineCap(m_lineCap); }
    void setLineCap(MvShapeModel::LineCap cap);
    MvShapeModel::LineJoin lineJoin() const { return MvShapeModel::LineJoin(m_lineJoin); }
    void setLineJoin(MvShapeModel::LineJoin join);
    MvStrokeShapeModel::LineTip lineStartTip() const
    {
        return MvStrokeShapeModel::LineTip(m_lineStartTip);
    }
    void setLineStartTip(MvStrokeShapeModel::LineTip tip);
    MvStrokeShapeModel::LineTip lineEndTip() const
    {
        return MvStrokeShapeModel::LineTip(m_lineEndTip);
    }
    void setLineEndTip(MvStrokeShapeModel::LineTip tip);
    QList<qreal> lineDashPattern() const { return m_lineDashPattern; }
    void setLineDashPattern(const QList<qreal> &pattern);
    QColor fillColor() const { return m_fillColor; }
    void setFillColor(const QColor &color);
    QColor defaultBackgroundColor() const { return m_defaultBackgroundColor; }
    void setDefaultBackgroundColor(const QColor &color);
    bool hasSelection() const { return m_hasSelection; }
    MvSelectionView *selection() const;
    void setSelection(MvSelectionView *selection);
    // The tools that still exist, in list order.
    QList<QQuickItem *> tools() const;
    void setTools(const QList<QQuickItem *> &tools);
    MvPathShape *eraser() const;
    void setEraser(MvPathShape *shape);
    MvPathShape *deathray() const;
    void setDeathray(MvPathShape *shape);
    MvPathShape *laserPointer() const;
    void setLaserPointer(MvPathShape *shape);
    // Never null: the default coordinator when none is set.
    MvSceneCoordinator *coordinator() const;
    // Null selects the default coordinator.
    void setCoordinator(MvSceneCoordinator *coordinator);
    void resetCoordinator() { setCoordinator(nullptr); }
    MvSceneModel *sceneModel() const;
    void setSceneModel(MvSceneModel *scene);
    int pageCount() const;
    int pageIndex() const { return m_pageIndex; }
    // Inside an open scene transaction the switch is recorded (and undone) with it.
    void setPageIndex(int index);
    MvPageView *pageView() const;
    MvPageModel *pageModel() const;
    double minScale() const { return m_minScale; }
    void setMinScale(double scale);
    double maxScale() const { return m_maxScale; }
    void setMaxScale(double scale);
    bool mouseWheelActive() const { return m_mouseWheelActive; }
    bool isNavigationEnabled() const { return m_isNavigationEnabled; }
    void setIsNavigationEnabled(bool enabled);
    bool isDrawingPointEnabled() const { return m_isDrawingPointEnabled; }
    void setIsDrawingPointEnabled(bool enabled);
    bool nonExclusivePointerGrabMode() const { return m_nonExclusivePointerGrabMode; }
    void setNonExclusivePointerGrabMode(bool on);
    bool hasClipboardItems() const { return m_hasClipboardItems; }
    bool isLongTapEnabled() const { return m_isLongTapEnabled; }
    void setIsLongTapEnabled(bool enabled);

    // ---- layers and lookups ----
    // The current page view's content layer (page coordinates), null without a page view.
    Q_INVOKABLE QQuickItem *pageContentLayer() const;
    Q_INVOKABLE QQuickItem *pageBackgroundLayer() const;
    Q_INVOKABLE QQuickItem *pageStagingLayer() const;
    // The view of `model` in the page view of its page; null for null or a page without view.
    Q_INVOKABLE QQuickItem *findItemView(MvItemModel *model, bool includingBackground) const;
    Q_INVOKABLE QQuickItem *findItemView(MvItemModel *model) const;
    // The union of the items' rectangles in page coordinates (rotation widens them); (0,0,0,0)
    // for an empty list.
    Q_INVOKABLE QRectF itemsBoundingRect(const QList<MvItemModel *> &items) const;
    // Viewport (scene) coordinates <-> canvas coordinates, letterboxed. (0, 0) and an empty
    // rectangle without a scene, or with an empty canvas or viewport.
    Q_INVOKABLE QPointF mapFromViewport(double x, double y) const;
    Q_INVOKABLE QRectF mapFromViewport(double x, double y, double w, double h) const;
    Q_INVOKABLE QPointF mapToViewport(double x, double y) const;
    Q_INVOKABLE QRectF mapToViewport(double x, double y, double w, double h) const;

    // ---- pages (display) ----
    Q_INVOKABLE MvPageView *findPageView(MvPageModel *page) const;
    Q_INVOKABLE MvPageView *pageViewAt(int index) const;
    Q_INVOKABLE MvPageModel *pageModelAt(int index) const;
    Q_INVOKABLE int indexOfPage(MvPageModel *page) const;
    // Rebuilds the page views from the scene: views of pages that left it are deleted, missing
    // ones made, every one refreshed. Only the shown page and those within NearbyPages of it
    // get a view (and held pages); views of pages further than KeptPages go. A page's view is
    // made again, from its items, when the page comes near.
    Q_INVOKABLE void refresh();
    // Makes sure the page has a view when it should have one (only the current one is
    // visible) and refreshes it.
    Q_INVOKABLE void refreshPage(MvPageModel *page);
    // A view of the page for `holder` (the picture of a page) while the holder lives, until it
    // holds another page or is released: made at once when the page has none, and kept however
    // far the page is. Null for a page outside the scene.
    Q_INVOKABLE MvPageView *holdPageView(MvPageModel *page, QObject *holder);
    Q_INVOKABLE void releasePageView(QObject *holder);
    static constexpr int NearbyPages = 1;
    static constexpr int KeptPages = 2;

    // ---- page operations ----
    // Each is one undo step whose do, undo and redo reach the coordinator (MvCanvasPageOps).
    Q_INVOKABLE MvPageModel *insertPage(int at = -1, const QVariantMap &props = {});
    Q_INVOKABLE MvImageModel *insertPageImage(const QUrl &imageUrl, const QVariantMap &props = {});
    Q_INVOKABLE bool duplicatePage(int from, int to = -1, const QVariantMap &props = {});
    Q_INVOKABLE bool movePage(int from, int to);
    Q_INVOKABLE bool deletePage(int at);
    Q_INVOKABLE bool updatePage(MvPageModel *page, const QVariantMap &props);
    Q_INVOKABLE bool updateBackgroundColor(const QColor &color);
    Q_INVOKABLE bool updateBackgroundStyle(int style);
    Q_INVOKABLE bool updateBackgroundImage(const QUrl &url);

    // ---- coordinated edits ----
    // Each asks the coordinator first and acts on its answer, which may come later; objects
    // gone by then count as a refusal. Confirm callbacks get (granted); edit callbacks get the
    // transaction to edit in, or null when refused. An edit callback returning false abandons
    // the transaction, one that throws abandons it with a "[FAIL]" log, anything else commits.
    Q_INVOKABLE void trySelectAll();
    Q_INVOKABLE void trySelectAll(const QJSValue &confirm);
    Q_INVOKABLE void trySelectItems(const QList<MvItemModel *> &items);
    Q_INVOKABLE void trySelectItems(const QList<MvItemModel *> &items, const QJSValue &confirm);
    Q_INVOKABLE void tryDeselectAll();
    Q_INVOKABLE void tryDeselectAll(const QJSValue &confirm);
    Q_INVOKABLE void tryUpdatePage(MvPageModel *page, const QString &title,
                                   const QJSValue &callback);
    Q_INVOKABLE void tryUpdateItem(MvItemModel *item, const QString &title,
                                   const QJSValue &callback);
    Q_INVOKABLE void tryUpsertItem(MvItemModel *item, const QString &title,
                                   const QJSValue &callback);
    Q_INVOKABLE void tryUpdateSelection(const QString &title, const QJSValue &callback);

    // ---- insertion, alignment and recognition ----
    // One new item on the shown page with default geometry, insertion hints ("hint_" keys,
    // never passed on) and the drawing defaults, recorded as one step (MvCanvasInsertion).
    // Each returns the new model, or null (no page, registry or item made).
    Q_INVOKABLE MvItemModel *insertItem(int itemType, const QVariantMap &props = {});
    Q_INVOKABLE MvItemModel *insertPolygon(const QVariant &data, const QVariantMap &props = {});
    Q_INVOKABLE MvItemModel *insertPolyline(const QVariant &data, const QVariantMap &props = {});
    Q_INVOKABLE MvItemModel *insertLine(const QPointF &start, const QPointF &end,
                                        const QVariantMap &props = {});
    Q_INVOKABLE MvItemModel *insertRect(const QRectF &rect = QRectF(), const QVariantMap &props = {});
    Q_INVOKABLE MvItemModel *insertOval(const QRectF &box = QRectF(), const QVariantMap &props = {});
    Q_INVOKABLE MvItemModel *insertText(const QString &text, const QVariantMap &props = {});
    Q_INVOKABLE MvItemModel *insertMemo(const QString &text, const QVariantMap &props = {});
    Q_INVOKABLE MvItemModel *insertVideo(const QUrl &url, const QVariantMap &props = {});
    Q_INVOKABLE MvItemModel *insertAudio(const QUrl &url, const QVariantMap &props = {});
    Q_INVOKABLE MvItemModel *insertImage(const QUrl &url, const QVariantMap &props = {});
    Q_INVOKABLE MvItemModel *insertVectorImage(const QUrl &url, const QVariantMap &props = {});
    Q_INVOKABLE MvItemModel *insertYoutube(const QVariantMap &props = {});
    Q_INVOKABLE MvItemModel *insertBookmark(const QVariantMap &props = {});
    Q_INVOKABLE MvItemModel *insertTable(int rows, int columns, double minCellHeight,
                                         double minCellWidth, const QVariantMap &props = {});
    Q_INVOKABLE MvItemModel *insertThreeDModel(const QUrl &url, const QVariantMap &props = {});
    Q_INVOKABLE MvItemModel *insertRevealer(const QVariantMap &props = {});
    // The outline of a preset shape name, a number of sides or polygon data in `rect`.
    Q_INVOKABLE QPolygonF shapePolygon(const QRectF &rect, const QVariant &data) const;
    // Lines up or spreads the selected items (an Alignment), groups as one block
    // (MvCanvasAlignment); false without a page, a selection or two selected items.
    Q_INVOKABLE bool alignSelectedItems(int rule);
    // Replaces the selected strokes by what the recogniser finds in them, as one
    // "Recognition" step (MvCanvasRecognition); strokes stay when it finds nothing.
    Q_INVOKABLE void recognizeSelectedItems(MvMyScriptTool *myscriptTool);
    // The recogniser's text for the strokes of the shown page; empty when there are none.
    Q_INVOKABLE QString recognizeFormula(MvMyScriptTool *myscriptTool);

    // ---- staging ----
    // A new view and model of `type` in the staging layer, with the drawing defaults and the
    // page's next z. Null (and nothing left behind) without a page, registry, view or model.
    QQuickItem *stageItemView(MvModuleItem::Type type);
    // The staged model of `view`; null when the view is not staged.
    MvItemModel *stagedModel(QQuickItem *view) const;
    // Inserts the staged models of `views` into the current page in one "Insert items"
    // transaction; views without a staged model are deleted. Without a page every view is
    // deleted and nothing is recorded.
    void commitStagedViews(const QList<QQuickItem *> &views);
    // Deletes every view still staged (never committed) and forgets the staging map. Run after
    // every handler finish and on a scene change.
    void discardStagedViews();
    // Committed views not drawn on the page yet: stand-ins show them until the frame after
    // the next one (see MvCanvasStaging::commitStagedViews).
    qsizetype pendingHandovers() const;
    // Sets the drawing defaults on `model`, except the properties named in `explicitKeys`.
    void applyDrawingDefaults(MvItemModel *model, const QStringList &explicitKeys = {}) const;
    // The first tool of `tools` whose drawing-tool interface is active; null if none.
    MvDrawingTool *activeDrawingTool() const;

    // ---- view factories bound to the canvas and an item type ----
    std::function<QQuickItem *()> viewFactory(MvModuleItem::Type type);
    // Returns the staged view as a path shape; a staged view that is no path shape (tables) is
    // unstaged and deleted and the factory returns null. A staged MvPolylineModel is marked
    // freehand (isFreehand true).
    std::function<MvPathShape *()> pathViewFactory(MvModuleItem::Type type);

    // ---- creation ----
    // Like pathViewFactory for lines and brush strokes: a staged view of another class is
    // unstaged and deleted and the factory returns null.
    std::function<KelboLineShape *()> lineViewFactory(MvModuleItem::Type type);
    std::function<MvCalligraphyShape *()> calligraphyViewFactory(MvModuleItem::Type type);

    // ---- handlers ----
    // Replaces how handlers are made (tests install recording handlers; a null factory restores
    // the built-in table) and makes the current handler anew for the current mode.
    void setTouchHandlerFactory(TouchHandlerFactory factory);
    std::shared_ptr<MvTouchHandler> createTouchHandler(int mode);
    std::shared_ptr<MvTouchHandler> currentHandler() const { return m_currentHandler; }
    std::shared_ptr<MvTouchHandler> navigateHandler() const { return m_navigateHandler; }
    // Null keeps the current navigate handler.
    void setNavigateHandler(std::shared_ptr<MvTouchHandler> handler);

    // The sink of the hotkey usage events ("spacebar"); the application installs it so that
    // the canvas does not depend on the analytics service. Empty: events are dropped.
    static void setHotkeyReporter(HotkeyReporter reporter);

    // ---- pointer pipeline steps (positions in canvas coordinates) ----
    void pointPressed(int id, const QPointF &pos, double size, const MvTouchContext &context);
    void pointMoved(int id, const QPointF &pos, double size, int modifiers);
    void pointReleased(int id, const QPointF &pos, double size, int modifiers);
    void finishTouch(bool commit);
    bool wheelTurned(const QPointF &pos, const QPointF &pixelDelta, const QPointF &angleDelta,
                     int modifiers);
    Q_INVOKABLE void finishEditing(bool commit = true);

    // ---- item editing ----
    // Deleting, updating, duplicating, the canvas clipboard, the infinite-clone drag, grouping,
    // locking, restacking and moving: each one titled undo step that reports to the
    // coordinator (MvCanvasItemOps, MvCanvasClipboard).
    Q_INVOKABLE bool deleteItem(MvItemModel *item);
    Q_INVOKABLE bool deleteItems(const QList<MvItemModel *> &items);
    Q_INVOKABLE bool deleteSelectedItems(int type = 0);
    Q_INVOKABLE bool deleteAllItems(bool includingSpecialItems = false);
    Q_INVOKABLE bool deleteAllMediaItems();
    Q_INVOKABLE int countMediaItems() const;
    Q_INVOKABLE bool updateItem(MvItemModel *item, const QVariantMap &props);
    Q_INVOKABLE bool duplicateItems(const QList<MvItemModel *> &items, double offsetX = 100,
                                    double offsetY = 100);
    Q_INVOKABLE bool duplicateSelectedItems(double offsetX = 100, double offsetY = 100);
    Q_INVOKABLE bool duplicatePageItems(MvPageModel *page);
    Q_INVOKABLE bool copySelectedItemsToClipboard();
    Q_INVOKABLE bool pasteItemsFromClipboard(double offsetX = 100, double offsetY = 100);
    Q_INVOKABLE void clearClipboardItems();
    Q_INVOKABLE bool beginInfiniteCloneItems();
    Q_INVOKABLE void moveDuplicatedItems(const QPointF &move);
    Q_INVOKABLE bool endInfiniteCloneItems();
    Q_INVOKABLE bool makeSelectedItemsInfiniteClone(bool isInfiniteClone);
    Q_INVOKABLE bool groupItems(const QList<MvItemModel *> &items,
                                const QString &groupName = QString());
    Q_INVOKABLE bool ungroupItems(const QList<MvItemModel *> &items);
    Q_INVOKABLE bool groupSelectedItems();
    Q_INVOKABLE bool ungroupSelectedItems();
    Q_INVOKABLE bool isSelectedItemsInOneGroup() const;
    Q_INVOKABLE bool lockAllItems();
    Q_INVOKABLE bool lockSelectedItems();
    Q_INVOKABLE bool unlockSelectedItems();
    Q_INVOKABLE bool flipSelectedItemsForward();
    Q_INVOKABLE bool flipSelectedItemsBackward();
    Q_INVOKABLE bool moveSelectedItems(double offsetX, double offsetY);
    // The clipboard copies (children of the canvas) and their bounding rectangle.
    QList<MvItemModel *> clipboardItems() const { return m_clipboardItems; }
    QRectF clipboardRect() const { return m_clipboardRect; }
    // The last duplication (copy and paste included) until an infinite-clone drag ends: its
    // copies and groups that still exist, and its command while that exists (null as well
    // when the duplication was nested in another edit).
    QList<MvItemModel *> lastDuplicates() const { return m_lastDuplicates.living(); }
    MvSceneCoordinator::GroupMap lastDuplicateGroups() const
    {
        return m_lastDuplicateGroups.living();
    }
    XCommand *lastDuplicateCommand() const;
    bool isCloningInfinitely() const { return m_isCloningInfinitely; }

Q_SIGNALS:
    void moduleChanged();
    void sceneModelChanged();
    void pageModelChanged();
    void pageViewChanged();
    void pageCountChanged();
    void pageIndexChanged();
    void modeChanged();
    void lineColorChanged();
    void lineWidthChanged();
    void lineCapChanged();
    void lineJoinChanged();
    void lineStartTipChanged();
    void lineEndTipChanged();
    void lineDashPatternChanged();
    void fillColorChanged();
    void defaultBackgroundColorChanged();
    void hasSelectionChanged();
    void selectionChanged();
    void hasClipboardItemsChanged();
    void onlyHasThreeDItemsChanged();
    void coordinatorChanged();
    void toolsChanged();
    void eraserChanged();
    void deathrayChanged();
    void laserPointerChanged();
    void aboutToOpenItem(MvItemModel *model);
    void userInteraction();
    void minScaleChanged();
    void maxScaleChanged();
    void isDrawingPointEnabledChanged();
    void isNavigationEnabledChanged();
    void nonExclusivePointerGrabModeChanged();
    void mouseWheelActiveChanged();
    void isLongTapEnabledChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void hoverMoveEvent(QHoverEvent *event) override;

private:
    // ---- page operations ----
    // They switch pages in their undo and redo steps.
    friend class MvCanvasPageOps;

    // ---- staging and the pointer pipeline ----
    // The staging's view factories reach it through the canvas; the pipeline sets the wheel
    // state.
    friend class MvCanvasStaging;
    friend class MvCanvasPointerPipeline;
    MvCanvasStaging &staging() { return *m_staging; }
    void setMouseWheelActive(bool active);

    // ---- construction and layers ----
    std::shared_ptr<MvTouchHandler> createBuiltInTouchHandler(int mode);
    void makePageLayer();
    void keepPageViewsOutOfFrame();
    void setLayerEnabled(QQuickItem *item, bool enabled) const;
    void fitStagingLayer();
    void sizeStagingLayerToViewport();

    // ---- scene and pages ----
    void connectScene(MvSceneModel *scene);
    void disconnectScene();
    void prepareScene(MvSceneModel *scene);
    void onSceneDestroyed();
    void showPage(int index);
    void applyScalesToPages();
    MvPageView *ensurePageView(MvPageModel *page);
    MvPageView *showPageView(MvPageModel *page);
    // Whether the page at `index` gets a view (or keeps one) with the page at `current` shown.
    bool wantsPageView(MvPageModel *page, int index, int current, int distance) const;
    // Makes the views of pages come near and drops those of pages gone far.
    void updatePageViews();
    // Takes the current page's view from the page views when it changed (made late, deleted).
    void adoptCurrentPageView();
    void updatePageVisibility();
    QSizeF viewportSize() const;
    double viewportFactor(QPointF *offset) const;

    // ---- selection wiring ----
    void onSelectionChanged();
    void onSelectionCountChanged();
    void onViewSelected(QQuickItem *view);
    void onViewDeselected(QQuickItem *view);

    // ---- coordinated edits ----
    static bool isSpecialSingleItem(MvItemModel *item);
    // The coordinator's form of a QML confirm callback; empty when it is not callable.
    static MvSceneCoordinator::Confirm confirmFunction(const QJSValue &confirm);
    static void callConfirm(const QJSValue &confirm, bool granted);
    static void callWithNull(const QJSValue &callback);
    // Runs callback(transaction). Abandons the transaction and returns false when the callback
    // returns false or throws; true: the caller adds its steps and commits.
    bool runEdit(const QJSValue &callback, XTransaction *transaction) const;
    void updateGrantedItem(MvItemModel *item, const QString &title, const QJSValue &callback);
    void upsertNewItem(MvItemModel *item, const QString &title, const QJSValue &callback);

    QPointer<MvModule> m_module;
    QPointer<MvSceneModel> m_sceneModel;
    QPointer<MvSelectionView> m_selection;
    QList<QPointer<QQuickItem>> m_tools;
    friend class MvCanvasClipboard;
    QPointer<XCommand> m_lastDuplicateCommand;
    MvGuardedItems m_lastDuplicates;
    MvGuardedGroups m_lastDuplicateGroups;
    QPointer<MvSceneCoordinator> m_coordinator;
    MvSceneCoordinator *m_defaultCoordinator = nullptr;
    QList<MvItemModel *> m_clipboardItems;
    QRectF m_clipboardRect;
    QPointer<MvPathShape> m_eraser;
    QPointer<MvPathShape> m_deathray;
    QPointer<MvPathShape> m_laserPointer;
    int m_mode = ModeSelect;
    std::shared_ptr<MvTouchHandler> m_currentHandler;
    std::shared_ptr<MvTouchHandler> m_navigateHandler;
    TouchHandlerFactory m_touchHandlerFactory;
    QColor m_defaultBackgroundColor = Qt::transparent;
    QColor m_lineColor = Qt::black;
    QColor m_fillColor = Qt::gray;
    double m_lineWidth = 1.0;
    int m_lineCap = MvShapeModel::LineCapRound;
    int m_lineJoin = MvShapeModel::LineJoinRound;
    int m_lineStartTip = MvStrokeShapeModel::LineTipNone;
    int m_lineEndTip = MvStrokeShapeModel::LineTipNone;
    QList<qreal> m_lineDashPattern;
    int m_pageIndex = -1;
    // Guarded: a page or page view deleted behind the canvas's back reads as none.
    QPointer<MvPageModel> m_pageModel;
    QPointer<MvPageView> m_pageView;
    QMap<MvPageModel *, MvPageView *> m_pageViews;
    MvPageViewHolds *m_pageViewHolds = nullptr;
    double m_minScale = 0.2;
    double m_maxScale = 3.0;
    QQuickItem *m_pageLayer = nullptr;
    // The parent of m_pageLayer where the software scene graph draws (see makePageLayer).
    QQuickItem *m_pageHolder = nullptr;
    // The picture showing m_pageLayer where the software scene graph draws (see makePageLayer).
    QQuickItem *m_pagePicture = nullptr;
    QQuickItem *m_stagingLayer = nullptr;
    bool m_hasSelection = false;
    bool m_isNavigationEnabled = true;
    bool m_mouseWheelActive = false;
    bool m_isDrawingPointEnabled = true;
    bool m_nonExclusivePointerGrabMode = false;
    bool m_hasClipboardItems = false;
    bool m_isLongTapEnabled = true;
    bool m_isCloningInfinitely = false;
    std::unique_ptr<MvCanvasStaging> m_staging;
    // Made last in the constructor and reset at the end of the destructor, so that a late call
    // of the pointer handler during the item's teardown finds no pipeline rather than a
    // destroyed one.
    std::unique_ptr<MvCanvasPointerPipeline> m_pointerPipeline;
    QList<QMetaObject::Connection> m_sceneConnections;
    QMetaObject::Connection m_visibleRectConnection;
    QList<QMetaObject::Connection> m_selectionConnections;
    QMetaObject::Connection m_coordinatorConnection;
};
