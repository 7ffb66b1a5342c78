#include "MvCanvasView.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHoverEvent>
#include <QJSEngine>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QStyleHints>
#include <QtQuick/private/qquickitem_p.h>

#include <algorithm> // for min, max
#include <cmath>     // for abs, round, floor, ceil

#include "MvCalligraphyModel.h"
#include "MvCanvasAlignment.h"
#include "MvCanvasInsertion.h"
#include "MvCanvasPointerHandler.h"
#include "MvCanvasRecognition.h"
#include "MvCreatePathHandler.h"
#include "KelboLineShape.h"
#include "MvCalligraphyShape.h"
#include "MvCreateBoxHandler.h"
#include "MvCreateCalligraphyHandler.h"
#include "MvCreateLineHandler.h"
#include "MvNavigateHandler.h"
#include "MvDrawingToolView.h"
#include "MvGeometry.h"
#include "MvItemModel.h"
#include "MvItemModelList.h"
#include "MvLineModel.h"
#include "MvModule.h"
#include "MvPageModel.h"
#include "MvPageView.h"
#include "MvPageViewHolds.h"
#include "MvPaintedDrawingToolView.h"
#include "MvPathShape.h"
#include "MvPolylineModel.h"
#include "MvSceneModel.h"
#include "MvSelectionView.h"
#include "MvSolidShapeModel.h"
#include "MvStrandedToolRelease.h"
#include "MvTouchHandler.h"
#include "MvVectorImageModel.h"
#include "XCommand.h"
#include "XQmlCallback.h"
#include "XTransaction.h"
#include "ops/MvCanvasPageOps.h"
#include "ops/MvCanvasClipboard.h"
#include "ops/MvCanvasItemOps.h"

// ---- erasers, laser pointer, select ----
#include "MvDeathrayHandler.h"
#include "MvEraserHandler.h"
#include "MvLaserPointerHandler.h"
#include "MvSelectHandler.h"

namespace {

// The shape of the plain property setters: store and notify only when the value changes.
template <typename Field, typename Value>
void assignAndNotify(MvCanvasView *canvas, Field &field, const Value &value,
                     void (MvCanvasView::*changed)())
{
    if (field == value)
        return;
    field = value;
    (canvas->*changed)();
}

MvCanvasView::HotkeyReporter &hotkeyReporter()
{
    static MvCanvasView::HotkeyReporter reporter;
    return reporter;
}

// Property writes treat doubles within one part in 10^12 as equal (also around zero, where
// qFuzzyCompare would never match).
bool sameDouble(double a, double b)
{
    return std::abs(a - b) <= 1e-12 * std::max(std::abs(a), std::abs(b));
}

bool sameDoubles(const QList<qreal> &a, const QList<qreal> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!sameDouble(a[i], b[i]))
            return false;
    }
    return true;
}

// The objects of a guarded list that still live, in order.
template <typename T>
QList<T *> living(const QList<QPointer<T>> &objects)
{
    QList<T *> result;
    result.reserve(objects.size());
    for (const QPointer<T> &object : objects) {
        if (object)
            result << object.data();
    }
    return result;
}

void deleteView(QQuickItem *view)
{
    if (!view)
        return;
    view->setParentItem(nullptr);
    view->deleteLater();
}

} // namespace

MvCanvasView::MvCanvasView(QQuickItem *parent)
    : QQuickItem(parent)
{
    m_defaultCoordinator = new MvSceneCoordinator(this);
    m_pageViewHolds = new MvPageViewHolds(this);
    connect(m_pageViewHolds, &MvPageViewHolds::released, this, &MvCanvasView::updatePageViews);
    m_coordinator = m_defaultCoordinator;

    m_navigateHandler = std::make_shared<MvNavigateHandler>(this);
    m_currentHandler = createTouchHandler(m_mode);

    m_pageLayer = new QQuickItem(this);
    setLayerEnabled(m_pageLayer, true);
    m_stagingLayer = new QQuickItem(this);
    m_stagingLayer->setTransformOrigin(QQuickItem::TopLeft);

    setUpPointerInput();
}

MvCanvasView::~MvCanvasView()
{
    m_longPressTimer.stop();
    disconnectScene();
    // Handlers go first, while everything they may still look at is whole.
    m_currentHandler.reset();
    m_navigateHandler.reset();
    m_touchHandlerFactory = nullptr;
    releaseSpaceCursor();
}

// ---- properties ----

void MvCanvasView::setModule(MvModule *module)
{
    assignAndNotify(this, m_module, module, &MvCanvasView::moduleChanged);
}

void MvCanvasView::setMode(int mode)
{
    if (m_mode == mode)
        return;
    m_mode = mode;
    emit modeChanged();
    // The old handler is finished with commit true, so a stroke in progress is kept and the
    // handler restores what it changed (cursors); what it left staged goes with it.
    if (m_currentHandler && m_currentHandler != m_navigateHandler)
        m_currentHandler->finish(true);
    discardStagedViews();
    m_currentHandler = createTouchHandler(mode);
}

void MvCanvasView::setLineColor(const QColor &color)
{
    assignAndNotify(this, m_lineColor, color, &MvCanvasView::lineColorChanged);
}

void MvCanvasView::setLineWidth(double width)
{
    if (sameDouble(m_lineWidth, width))
        return;
    m_lineWidth = width;
    emit lineWidthChanged();
}

void MvCanvasView::setLineCap(MvShapeModel::LineCap cap)
{
    assignAndNotify(this, m_lineCap, cap, &MvCanvasView::lineCapChanged);
}

void MvCanvasView::setLineJoin(MvShapeModel::LineJoin join)
{
    assignAndNotify(this, m_lineJoin, join, &MvCanvasView::lineJoinChanged);
}

void MvCanvasView::setLineStartTip(MvStrokeShapeModel::LineTip tip)
{
    assignAndNotify(this, m_lineStartTip, tip, &MvCanvasView::lineStartTipChanged);
}

void MvCanvasView::setLineEndTip(MvStrokeShapeModel::LineTip tip)
{
    assignAndNotify(this, m_lineEndTip, tip, &MvCanvasView::lineEndTipChanged);
}

void MvCanvasView::setLineDashPattern(const QList<qreal> &pattern)
{
    if (sameDoubles(m_lineDashPattern, pattern))
        return;
    m_lineDashPattern = pattern;
    emit lineDashPatternChanged();
}

void MvCanvasView::setFillColor(const QColor &color)
{
    assignAndNotify(this, m_fillColor, color, &MvCanvasView::fillColorChanged);
}

void MvCanvasView::setDefaultBackgroundColor(const QColor &color)
{
    assignAndNotify(this, m_defaultBackgroundColor, color, &MvCanvasView::defaultBackgroundColorChanged);
}

MvSelectionView *MvCanvasView::selection() const
{
    return m_selection;
}

void MvCanvasView::setSelection(MvSelectionView *selection)
{
    if (m_selection == selection)
        return;
    if (m_selection) {
        m_selection->setPageView(nullptr);
        for (const QMetaObject::Connection &connection : std::as_const(m_selectionConnections))
            disconnect(connection);
    }
    m_selectionConnections.clear();
    m_selection = selection;
    if (selection) {
        selection->setPageView(m_pageView);
        selection->setZ(1);
        m_selectionConnections = {
            connect(selection, &MvSelectionView::selectionChanged, this,
                    &MvCanvasView::onSelectionChanged),
            connect(selection, &MvSelectionView::countChanged, this,
                    &MvCanvasView::onSelectionCountChanged),
            connect(selection, &MvSelectionView::viewSelected, this,
                    &MvCanvasView::onViewSelected),
            connect(selection, &MvSelectionView::viewDeselected, this,
                    &MvCanvasView::onViewDeselected),
            // A selection destroyed behind the canvas leaves no selection.
            connect(selection, &QObject::destroyed, this,
                    [this]() {
                        onSelectionChanged();
                        onSelectionCountChanged();
                    }),
        };
    }
    onSelectionChanged();
    onSelectionCountChanged();
}

QList<QQuickItem *> MvCanvasView::tools() const
{
    return living(m_tools);
}

void MvCanvasView::setTools(const QList<QQuickItem *> &tools)
{
    if (this->tools() == tools)
        return;
    m_tools = QList<QPointer<QQuickItem>>(tools.cbegin(), tools.cend());
    emit toolsChanged();
}

MvPathShape *MvCanvasView::eraser() const
{
    return m_eraser;
}

void MvCanvasView::setEraser(MvPathShape *shape)
{
    assignAndNotify(this, m_eraser, shape, &MvCanvasView::eraserChanged);
}

MvPathShape *MvCanvasView::deathray() const
{
    return m_deathray;
}

void MvCanvasView::setDeathray(MvPathShape *shape)
{
    assignAndNotify(this, m_deathray, shape, &MvCanvasView::deathrayChanged);
}

MvPathShape *MvCanvasView::laserPointer() const
{
    return m_laserPointer;
}

void MvCanvasView::setLaserPointer(MvPathShape *shape)
{
    assignAndNotify(this, m_laserPointer, shape, &MvCanvasView::laserPointerChanged);
}

MvSceneCoordinator *MvCanvasView::coordinator() const
{
    return m_coordinator ? m_coordinator.data() : m_defaultCoordinator;
}

void MvCanvasView::setCoordinator(MvSceneCoordinator *coordinator)
{
    MvSceneCoordinator *target = coordinator ? coordinator : m_defaultCoordinator;
    if (m_coordinator == target)
        return;
    disconnect(m_coordinatorConnection);
    m_coordinator = target;
    // A coordinator destroyed while current leaves the default one in charge; say so.
    if (target != m_defaultCoordinator) {
        m_coordinatorConnection = connect(target, &QObject::destroyed, this, [this]() {
            m_coordinator = m_defaultCoordinator;
            emit coordinatorChanged();
        });
    }
    emit coordinatorChanged();
}

MvSceneModel *MvCanvasView::sceneModel() const
{
    return m_sceneModel;
}

void MvCanvasView::setSceneModel(MvSceneModel *scene)
{
    if (m_sceneModel == scene)
        return;
    if (m_selection)
        m_selection->deselectAll();
    disconnectScene();
    // Views staged for the old scene's page can never be committed.
    discardStagedViews();
    if (scene) {
        prepareScene(scene);
        connectScene(scene);
    }
    m_sceneModel = scene;
    sizeStagingLayerToViewport();
    refresh();
    applyScalesToPages();
    setPageIndex(scene && scene->pageCount() > 0 ? 0 : -1);
    emit pageCountChanged();
    emit sceneModelChanged();
}

int MvCanvasView::pageCount() const
{
    return m_sceneModel ? m_sceneModel->pageCount() : 0;
}

void MvCanvasView::setPageIndex(int index)
{
    if (!m_sceneModel) {
        showPage(-1);
        return;
    }
    XTransaction *transaction = m_sceneModel->transaction();
    if (!transaction) {
        showPage(index);
        return;
    }
    // Inside an edit the switch belongs to it: undo shows the page shown before.
    const QPointer<MvCanvasView> self(this);
    const int previous = m_pageIndex;
    transaction->trackUndo(m_sceneModel, QStringLiteral("pageIndex"), [self, previous]() {
        if (self)
            self->showPage(previous);
    });
    transaction->trackRedo(m_sceneModel, QStringLiteral("pageIndex"), [self, index]() {
        if (self)
            self->showPage(index);
    });
}

MvPageView *MvCanvasView::pageView() const
{
    return m_pageView;
}

MvPageModel *MvCanvasView::pageModel() const
{
    return m_pageModel;
}

void MvCanvasView::setMinScale(double scale)
{
    if (sameDouble(m_minScale, scale))
        return;
    m_minScale = scale;
    applyScalesToPages();
    emit minScaleChanged();
}

void MvCanvasView::setMaxScale(double scale)
{
    if (sameDouble(m_maxScale, scale))
        return;
    m_maxScale = scale;
    applyScalesToPages();
    emit maxScaleChanged();
}

void MvCanvasView::setIsNavigationEnabled(bool enabled)
{
    assignAndNotify(this, m_isNavigationEnabled, enabled, &MvCanvasView::isNavigationEnabledChanged);
}

void MvCanvasView::setIsDrawingPointEnabled(bool enabled)
{
    assignAndNotify(this, m_isDrawingPointEnabled, enabled, &MvCanvasView::isDrawingPointEnabledChanged);
}

void MvCanvasView::setNonExclusivePointerGrabMode(bool on)
{
    assignAndNotify(this, m_nonExclusivePointerGrabMode, on, &MvCanvasView::nonExclusivePointerGrabModeChanged);
}

void MvCanvasView::setIsLongTapEnabled(bool enabled)
{
    assignAndNotify(this, m_isLongTapEnabled, enabled, &MvCanvasView::isLongTapEnabledChanged);
}

void MvCanvasView::setMouseWheelActive(bool active)
{
    assignAndNotify(this, m_mouseWheelActive, active, &MvCanvasView::mouseWheelActiveChanged);
}

// ---- layers and lookups ----

QQuickItem *MvCanvasView::pageContentLayer() const
{
    return m_pageView ? m_pageView->contentLayer() : nullptr;
}

QQuickItem *MvCanvasView::pageBackgroundLayer() const
{
    return m_pageView ? m_pageView->backgroundLayer() : nullptr;
}

QQuickItem *MvCanvasView::pageStagingLayer() const
{
    return m_stagingLayer;
}

QQuickItem *MvCanvasView::findItemView(MvItemModel *model, bool includingBackground) const
{
    if (!model)
        return nullptr;
    MvPageView *view = findPageView(model->page());
    return view ? view->findItemView(model, includingBackground) : nullptr;
}

QQuickItem *MvCanvasView::findItemView(MvItemModel *model) const
{
    return findItemView(model, false);
}

QRectF MvCanvasView::itemsBoundingRect(const QList<MvItemModel *> &items) const
{
    // Corners rather than rectangle unions: a zero-height line still counts.
    QList<QPointF> corners;
    for (MvItemModel *item : items) {
        if (!item)
            continue;
        if (QQuickItem *view = findItemView(item)) {
            const QRectF local = itemRect(view, true);
            const QRectF mapped = view->mapRectToItem(view->parentItem(), local);
            corners << mapped.topLeft() << mapped.bottomRight();
            continue;
        }
        QRectF local(0, 0, item->width(), item->height());
        if (auto *line = qobject_cast<MvLineModel *>(item)) {
            const double half = line->lineWidth() / 2;
            local.adjust(0, -half, 0, half);
        }
        corners << item->mapToPage(local.topLeft()) << item->mapToPage(local.topRight())
                << item->mapToPage(local.bottomLeft()) << item->mapToPage(local.bottomRight());
    }
    if (corners.isEmpty())
        return QRectF(0, 0, 0, 0);
    return pointsBoundingRect(corners);
}

double MvCanvasView::viewportFactor(QPointF *offset) const
{
    const QSizeF viewport = viewportSize();
    if (viewport.width() <= 0 || viewport.height() <= 0 || width() <= 0 || height() <= 0)
        return 0.0;
    const double k = std::min(width() / viewport.width(), height() / viewport.height());
    if (offset) {
        *offset = QPointF((width() - viewport.width() * k) / 2,
                          (height() - viewport.height() * k) / 2);
    }
    return k;
}

QPointF MvCanvasView::mapFromViewport(double x, double y) const
{
    QPointF offset;
    const double k = viewportFactor(&offset);
    if (k <= 0)
        return QPointF(0, 0);
    return QPointF(k * x + offset.x(), k * y + offset.y());
}

QRectF MvCanvasView::mapFromViewport(double x, double y, double w, double h) const
{
    QPointF offset;
    const double k = viewportFactor(&offset);
    if (k <= 0)
        return QRectF();
    return QRectF(k * x + offset.x(), k * y + offset.y(), k * w, k * h);
}

QPointF MvCanvasView::mapToViewport(double x, double y) const
{
    QPointF offset;
    const double k = viewportFactor(&offset);
    if (k <= 0)
        return QPointF(0, 0);
    return QPointF((x - offset.x()) / k, (y - offset.y()) / k);
}

QRectF MvCanvasView::mapToViewport(double x, double y, double w, double h) const
{
    QPointF offset;
    const double k = viewportFactor(&offset);
    if (k <= 0)
        return QRectF();
    return QRectF((x - offset.x()) / k, (y - offset.y()) / k, w / k, h / k);
}

QSizeF MvCanvasView::viewportSize() const
{
    return m_sceneModel ? m_sceneModel->viewport() : QSizeF();
}

void MvCanvasView::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    m_pageLayer->setSize(newGeometry.size());
    for (MvPageView *view : std::as_const(m_pageViews))
        view->setSize(newGeometry.size());
    fitStagingLayer();
}

void MvCanvasView::setLayerEnabled(QQuickItem *item, bool enabled) const
{
    // "layer" is a grouped QML property of every item; its object carries "enabled".
    if (auto *layer = qvariant_cast<QObject *>(item->property("layer")))
        layer->setProperty("enabled", enabled);
}

void MvCanvasView::fitStagingLayer()
{
    if (!m_pageModel)
        return;
    QPointF offset;
    const double k = viewportFactor(&offset);
    if (k <= 0)
        return;
    const double s = m_pageModel->scale();
    const QPointF topLeft = m_pageModel->visibleRect().topLeft();
    m_stagingLayer->setPosition(offset - topLeft * (s * k));
    m_stagingLayer->setScale(k * s);
}

void MvCanvasView::sizeStagingLayerToViewport()
{
    m_stagingLayer->setSize(viewportSize());
}

// ---- scene and pages ----

void MvCanvasView::prepareScene(MvSceneModel *scene)
{
    setModule(scene->module());
    if (scene->viewport().isEmpty()) {
        // Before the canvas is shown it has no window; the primary screen stands in.
        QScreen *screen = window() ? window()->screen() : nullptr;
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen) {
            const QSizeF size = QSizeF(screen->size()) * screen->devicePixelRatio();
            scene->setViewport(QSizeF(std::round(size.width()), std::round(size.height())));
        } else {
            qWarning("[FAIL] no screen to take the scene's viewport from");
        }
    }
    if (scene->pageCount() == 0) {
        if (MvPageModel *page = scene->insertPage(scene->pageCount(), QVariantMap())) {
            page->setBackgroundColor(m_defaultBackgroundColor);
            page->setBackgroundStyle(MvPageModel::StyleNone);
        }
    }
}

void MvCanvasView::connectScene(MvSceneModel *scene)
{
    m_sceneConnections = {
        connect(scene, &MvSceneModel::pageCountChanged, this, &MvCanvasView::pageCountChanged),
        connect(scene, &MvSceneModel::viewportChanged, this,
                [this]() {
                    sizeStagingLayerToViewport();
                    fitStagingLayer();
                }),
        connect(scene, &QObject::destroyed, this, &MvCanvasView::onSceneDestroyed),
    };
}

void MvCanvasView::disconnectScene()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_sceneConnections))
        disconnect(connection);
    m_sceneConnections.clear();
}

void MvCanvasView::onSceneDestroyed()
{
    // The scene is half destroyed: nothing of it is asked any more (no coordinator release),
    // the canvas only lets go of its pages and views.
    disconnectScene();
    disconnect(m_visibleRectConnection);
    discardStagedViews();
    m_pageIndex = -1;
    m_pageModel = nullptr;
    m_pageView = nullptr;
    if (m_selection)
        m_selection->setPageView(nullptr);
    refresh();
    emit pageIndexChanged();
    emit pageCountChanged();
    emit sceneModelChanged();
}

void MvCanvasView::applyScalesToPages()
{
    if (!m_sceneModel)
        return;
    for (MvPageModel *page : m_sceneModel->pages()->items()) {
        page->setMinScale(m_minScale);
        page->setMaxScale(m_maxScale);
    }
}

void MvCanvasView::showPage(int index)
{
    MvPageModel *page = pageModelAt(index);
    if (!page)
        index = -1;
    if (page == m_pageModel) {
        // The same page at another index (pages moved).
        if (index != m_pageIndex) {
            m_pageIndex = index;
            emit pageIndexChanged();
        }
        return;
    }
    // Gives back what the coordinator granted on the page being left.
    tryDeselectAll();
    disconnect(m_visibleRectConnection);
    m_pageIndex = index;
    m_pageModel = page;
    updatePageViews();
    m_pageView = page ? m_pageViews.value(page, nullptr) : nullptr;
    if (m_selection)
        m_selection->setPageView(m_pageView);
    if (page) {
        fitStagingLayer();
        m_visibleRectConnection = connect(page, &MvPageModel::visibleRectChanged, this,
                                          &MvCanvasView::fitStagingLayer);
    }
    updatePageVisibility();
    emit pageIndexChanged();
}

void MvCanvasView::updatePageVisibility()
{
    // Showing no page hides every page view, so "no page" is what the user sees too.
    for (MvPageView *view : std::as_const(m_pageViews))
        view->setVisible(view == m_pageView);
}

MvPageView *MvCanvasView::findPageView(MvPageModel *page) const
{
    return page ? m_pageViews.value(page, nullptr) : nullptr;
}

MvPageView *MvCanvasView::pageViewAt(int index) const
{
    return findPageView(pageModelAt(index));
}

MvPageModel *MvCanvasView::pageModelAt(int index) const
{
    if (!m_sceneModel || index < 0 || index >= m_sceneModel->pageCount())
        return nullptr;
    return m_sceneModel->page(index);
}

int MvCanvasView::indexOfPage(MvPageModel *page) const
{
    if (!page || !m_sceneModel)
        return -1;
    return m_sceneModel->indexOfPage(page);
}

void MvCanvasView::refresh()
{
    m_pageViews.clear();
    const QList<QQuickItem *> children = m_pageLayer->childItems();
    if (!m_sceneModel) {
        for (QQuickItem *child : children)
            deleteView(child);
        adoptCurrentPageView();
        return;
    }
    const QList<MvPageModel *> pages = m_sceneModel->pages()->items();
    const int current = pages.indexOf(m_pageModel);
    for (QQuickItem *child : children) {
        auto *view = qobject_cast<MvPageView *>(child);
        if (!view)
            continue;
        MvPageModel *page = view->model();
        const int index = page ? pages.indexOf(page) : -1;
        if (index >= 0 && !m_pageViews.contains(page)
            && wantsPageView(page, index, current, KeptPages))
            m_pageViews.insert(page, view);
        else
            deleteView(view);
    }
    for (int i = 0; i < pages.size(); ++i) {
        if (m_pageViews.contains(pages.at(i)) || wantsPageView(pages.at(i), i, current, NearbyPages))
            refreshPage(pages.at(i));
    }
    adoptCurrentPageView();
}

bool MvCanvasView::wantsPageView(MvPageModel *page, int index, int current, int distance) const
{
    if (m_pageViewHolds->isHeld(page))
        return true;
    return current >= 0 && index >= 0 && std::abs(index - current) <= distance;
}

void MvCanvasView::updatePageViews()
{
    if (!m_sceneModel)
        return;
    const QList<MvPageModel *> pages = m_sceneModel->pages()->items();
    const int current = pages.indexOf(m_pageModel);
    for (int i = 0; i < pages.size(); ++i) {
        MvPageModel *page = pages.at(i);
        if (MvPageView *view = m_pageViews.value(page, nullptr)) {
            if (!wantsPageView(page, i, current, KeptPages)) {
                m_pageViews.remove(page);
                deleteView(view);
            }
        } else if (wantsPageView(page, i, current, NearbyPages)) {
            if ((view = ensurePageView(page))) {
                view->setVisible(page == m_pageModel);
                view->refresh();
            }
        }
    }
}

MvPageView *MvCanvasView::holdPageView(MvPageModel *page, QObject *holder)
{
    const int index = indexOfPage(page);
    if (index < 0) {
        m_pageViewHolds->release(holder);
        return nullptr;
    }
    m_pageViewHolds->hold(page, holder);
    if (MvPageView *view = m_pageViews.value(page, nullptr))
        return view;
    MvPageView *view = ensurePageView(page);
    if (view) {
        view->setVisible(page == m_pageModel);
        view->refresh();
    }
    return view;
}

void MvCanvasView::releasePageView(QObject *holder)
{
    m_pageViewHolds->release(holder);
}

void MvCanvasView::refreshPage(MvPageModel *page)
{
    // A page that is not (or no longer) in the bound scene gets no view: refresh() would only
    // delete it again.
    const int index = indexOfPage(page);
    if (index < 0)
        return;
    // A far page gets its view, made from its items, when it comes near.
    if (!m_pageViews.contains(page)
        && !wantsPageView(page, index, indexOfPage(m_pageModel), NearbyPages))
        return;
    MvPageView *view = ensurePageView(page);
    if (!view)
        return;
    view->setVisible(page == m_pageModel);
    view->refresh();
    if (page == m_pageModel)
        adoptCurrentPageView();
}

MvPageView *MvCanvasView::ensurePageView(MvPageModel *page)
{
    if (!page)
        return nullptr;
    if (MvPageView *view = m_pageViews.value(page, nullptr))
        return view;
    MvModule *module = m_module ? m_module.data() : page->module();
    if (!module) {
        qWarning("[FAIL] no registry to make a page view for %s", qPrintable(page->objectName()));
        return nullptr;
    }
    QQuickItem *item = module->createPageView(m_pageLayer, QVariantMap());
    auto *view = qobject_cast<MvPageView *>(item);
    if (!view) {
        // The registry logged why it made nothing; something that is no page view is dropped.
        if (item) {
            qWarning("[FAIL] the registry's page view is no MVLPageView");
            deleteView(item);
        }
        return nullptr;
    }
    view->setModel(page);
    view->setSize(size());
    m_pageViews.insert(page, view);
    return view;
}

void MvCanvasView::adoptCurrentPageView()
{
    MvPageView *view = m_pageModel ? m_pageViews.value(m_pageModel, nullptr) : nullptr;
    if (view == m_pageView)
        return;
    m_pageView = view;
    if (m_selection)
        m_selection->setPageView(view);
    fitStagingLayer();
    updatePageVisibility();
    emit pageIndexChanged();
}

// ---- page operations ----

MvPageModel *MvCanvasView::insertPage(int at, const QVariantMap &props)
{
    return MvCanvasPageOps(this).insertPage(at, props);
}

MvImageModel *MvCanvasView::insertPageImage(const QUrl &imageUrl, const QVariantMap &props)
{
    return MvCanvasPageOps(this).insertPageImage(imageUrl, props);
}

bool MvCanvasView::duplicatePage(int from, int to, const QVariantMap &props)
{
    return MvCanvasPageOps(this).duplicatePage(from, to, props);
}

bool MvCanvasView::movePage(int from, int to)
{
    return MvCanvasPageOps(this).movePage(from, to);
}

bool MvCanvasView::deletePage(int at)
{
    return MvCanvasPageOps(this).deletePage(at);
}

bool MvCanvasView::updatePage(MvPageModel *page, const QVariantMap &props)
{
    return MvCanvasPageOps(this).updatePage(page, props);
}

bool MvCanvasView::updateBackgroundColor(const QColor &color)
{
    return MvCanvasPageOps(this).updateBackgroundColor(color);
}

bool MvCanvasView::updateBackgroundStyle(int style)
{
    return MvCanvasPageOps(this).updateBackgroundStyle(style);
}

bool MvCanvasView::updateBackgroundImage(const QUrl &url)
{
    return MvCanvasPageOps(this).updateBackgroundImage(url);
}

// ---- selection wiring ----

void MvCanvasView::onSelectionChanged()
{
    emit selectionChanged();
    if (m_selection) {
        const QList<MvItemModel *> models = m_selection->models();
        if (models.size() == 1 && models.first())
            models.first()->setIsContentTransient(false);
    }
}

void MvCanvasView::onSelectionCountChanged()
{
    const bool has = m_selection && !m_selection->models().isEmpty();
    if (has == m_hasSelection)
        return;
    m_hasSelection = has;
    emit hasSelectionChanged();
}

void MvCanvasView::onViewSelected(QQuickItem *view)
{
    if (!view)
        return;
    view->setState(QStringLiteral("active"));
    if (MvItemModel *model = MvItemModel::modelOfView(view))
        model->setIsContentTransient(true);
}

void MvCanvasView::onViewDeselected(QQuickItem *view)
{
    if (!view)
        return;
    view->setState(QString());
    if (MvItemModel *model = MvItemModel::modelOfView(view))
        model->setIsContentTransient(false);
}

// ---- staging ----

QQuickItem *MvCanvasView::stageItemView(MvModuleItem::Type type)
{
    // The model's z comes from the page it is drawn on: nothing is staged without one.
    if (!m_module || !m_pageModel)
        return nullptr;
    QQuickItem *view = m_module->createItemView(type, m_stagingLayer);
    if (!view)
        return nullptr;
    MvItemModel *model = m_module->createItemModel(type, view, QVariantMap());
    if (!model) {
        deleteView(view);
        return nullptr;
    }
    applyDrawingDefaults(model);
    model->setZ(m_pageModel->items()->nextZOrder());
    model->applyToView(view);
    m_stagedViews.insert(view, model);
    // A handler may delete a view itself; the map must not keep it.
    connect(view, &QObject::destroyed, this, [this, view]() { m_stagedViews.remove(view); });
    return view;
}

MvItemModel *MvCanvasView::stagedModel(QQuickItem *view) const
{
    return view ? m_stagedViews.value(view, nullptr) : nullptr;
}

void MvCanvasView::unstage(QQuickItem *view)
{
    m_stagedViews.remove(view);
    deleteView(view);
}

void MvCanvasView::commitStagedViews(const QList<QQuickItem *> &views)
{
    if (views.isEmpty())
        return;
    MvPageModel *page = m_pageModel;
    QQuickItem *content = pageContentLayer();
    XTransaction *transaction =
        page && content ? page->createTransaction(QStringLiteral("Insert items")) : nullptr;
    if (!transaction) {
        // No page to insert into: nothing is recorded and the views go.
        for (QQuickItem *view : views)
            unstage(view);
        return;
    }

    QList<MvItemModel *> inserted;
    for (QQuickItem *view : views) {
        if (!view)
            continue;
        MvItemModel *model = m_stagedViews.take(view);
        if (!model) {
            deleteView(view);
            continue;
        }
        model->applyFromView(view);
        page->items()->append(model);
        view->setParent(content);
        view->setParentItem(content);
        model->bindView(view);
        inserted << model;
    }

    MvSceneCoordinator::GroupMap groups;
    for (MvItemModel *model : std::as_const(inserted)) {
        if (!model->groupName().isEmpty())
            groups[model->groupName()].first << model;
    }

    // The steps keep what they need guarded: the canvas, the items or the page may be gone
    // by the time an undo or redo runs.
    const QPointer<MvCanvasView> self(this);
    const QPointer<MvPageModel> target(page);
    const QList<QPointer<MvItemModel>> items(inserted.cbegin(), inserted.cend());
    transaction->trackDone(page, [self, items, groups]() {
        if (!self)
            return;
        self->coordinator()->notifyInsertItems(living(items));
        if (!groups.isEmpty())
            self->coordinator()->notifyGroupItems(groups);
    });
    transaction->trackUndo(page, [self, items, target]() {
        if (self)
            self->coordinator()->notifyDeleteItems(living(items), target);
    });
    transaction->refreshDoneUndo(page, [self, target]() {
        if (!self)
            return;
        if (self->m_selection)
            self->m_selection->deselectAll();
        self->refreshPage(target);
    });
    transaction->commit();
}

void MvCanvasView::discardStagedViews()
{
    const QList<QQuickItem *> views = m_stagedViews.keys();
    m_stagedViews.clear();
    for (QQuickItem *view : views)
        deleteView(view);
}

void MvCanvasView::applyDrawingDefaults(MvItemModel *model, const QStringList &explicitKeys) const
{
    if (!model)
        return;
    const auto unset = [&explicitKeys](const char *key) {
        return !explicitKeys.contains(QLatin1String(key));
    };
    if (auto *shape = qobject_cast<MvShapeModel *>(model)) {
        if (unset("lineColor"))
            shape->setLineColor(m_lineColor);
        if (unset("lineWidth"))
            shape->setLineWidth(m_lineWidth, true);
        if (unset("lineCap"))
            shape->setLineCap(lineCap());
        if (unset("lineJoin"))
            shape->setLineJoin(lineJoin());
        if (unset("dashPattern"))
            shape->setDashPattern(m_lineDashPattern);
        if (auto *stroke = qobject_cast<MvStrokeShapeModel *>(model)) {
            if (unset("startTip"))
                stroke->setStartTip(lineStartTip());
            if (unset("endTip"))
                stroke->setEndTip(lineEndTip());
        }
        if (auto *solid = qobject_cast<MvSolidShapeModel *>(model)) {
            if (unset("fillColor"))
                solid->setFillColor(m_fillColor);
        }
    } else if (auto *vector = qobject_cast<MvVectorImageModel *>(model)) {
        if (unset("fillColor"))
            vector->setFillColor(m_fillColor);
        if (unset("lineColor"))
            vector->setLineColor(m_lineColor);
        if (unset("lineWidth"))
            vector->setLineWidth(m_lineWidth);
    } else if (auto *calligraphy = qobject_cast<MvCalligraphyModel *>(model)) {
        if (unset("lineColor"))
            calligraphy->setLineColor(m_lineColor);
    }
}

MvDrawingTool *MvCanvasView::activeDrawingTool() const
{
    for (const QPointer<QQuickItem> &item : m_tools) {
        MvDrawingTool *tool = nullptr;
        if (auto *painted = qobject_cast<MvPaintedDrawingToolView *>(item.data()))
            tool = painted;
        else if (auto *drawn = qobject_cast<MvDrawingToolView *>(item.data()))
            tool = drawn;
        if (tool && tool->isActive())
            return tool;
    }
    return nullptr;
}

std::function<QQuickItem *()> MvCanvasView::viewFactory(MvModuleItem::Type type)
{
    const QPointer<MvCanvasView> canvas(this);
    return [canvas, type]() -> QQuickItem * {
        return canvas ? canvas->stageItemView(type) : nullptr;
    };
}

std::function<MvPathShape *()> MvCanvasView::pathViewFactory(MvModuleItem::Type type)
{
    const QPointer<MvCanvasView> canvas(this);
    return [canvas, type]() -> MvPathShape * {
        if (!canvas)
            return nullptr;
        QQuickItem *view = canvas->stageItemView(type);
        auto *shape = qobject_cast<MvPathShape *>(view);
        if (!shape) {
            if (view)
                canvas->unstage(view);
            return nullptr;
        }
        if (auto *polyline = qobject_cast<MvPolylineModel *>(canvas->stagedModel(view)))
            polyline->setIsFreehand(true);
        return shape;
    };
}

// ---- creation ----

QQuickItem *MvCanvasView::stageViewOfClass(MvModuleItem::Type type, const QMetaObject &cls)
{
    QQuickItem *view = stageItemView(type);
    if (view && !view->metaObject()->inherits(&cls)) {
        unstage(view);
        return nullptr;
    }
    return view;
}

std::function<KelboLineShape *()> MvCanvasView::lineViewFactory(MvModuleItem::Type type)
{
    const QPointer<MvCanvasView> canvas(this);
    return [canvas, type]() -> KelboLineShape * {
        return canvas ? static_cast<KelboLineShape *>(
                   canvas->stageViewOfClass(type, KelboLineShape::staticMetaObject))
                      : nullptr;
    };
}

std::function<MvCalligraphyShape *()> MvCanvasView::calligraphyViewFactory(MvModuleItem::Type type)
{
    const QPointer<MvCanvasView> canvas(this);
    return [canvas, type]() -> MvCalligraphyShape * {
        return canvas ? static_cast<MvCalligraphyShape *>(
                   canvas->stageViewOfClass(type, MvCalligraphyShape::staticMetaObject))
                      : nullptr;
    };
}

// ---- handlers ----

void MvCanvasView::setTouchHandlerFactory(TouchHandlerFactory factory)
{
    m_touchHandlerFactory = std::move(factory);
    m_currentHandler = createTouchHandler(m_mode);
}

std::shared_ptr<MvTouchHandler> MvCanvasView::createTouchHandler(int mode)
{
    if (m_touchHandlerFactory) {
        if (std::shared_ptr<MvTouchHandler> handler = m_touchHandlerFactory(this, mode))
            return handler;
    }
    return createBuiltInTouchHandler(mode);
}

std::shared_ptr<MvTouchHandler> MvCanvasView::createBuiltInTouchHandler(int mode)
{
    switch (mode) {
    case ModePolyline:
        // The pen follows the stationery tools and draws one stroke per contact.
        return std::make_shared<MvCreatePathHandler>(this, true, true,
                                                     pathViewFactory(MvModuleItem::TypePolyline));
    case ModePolygon:
        return std::make_shared<MvCreatePathHandler>(this, false, false,
                                                     pathViewFactory(MvModuleItem::TypePolygon));
    case ModeTable:
        // A table's view is no path shape: the factory yields none and the pen draws nothing.
        return std::make_shared<MvCreatePathHandler>(this, false, false,
                                                     pathViewFactory(MvModuleItem::TypeTable));
    // ---- creation ----
    case ModeRect:
        return std::make_shared<MvCreateBoxHandler>(this, viewFactory(MvModuleItem::TypeRect));
    case ModeOval:
        return std::make_shared<MvCreateBoxHandler>(this, viewFactory(MvModuleItem::TypeOval));
    case ModeRevealer:
        return std::make_shared<MvCreateBoxHandler>(this, viewFactory(MvModuleItem::TypeRevealer));
    case ModeLine:
        // One line at a time.
        return std::make_shared<MvCreateLineHandler>(this, false,
                                                     lineViewFactory(MvModuleItem::TypeLine));
    case ModeCalligraphy:
        // The brush follows the stationery tools and draws one stroke per contact.
        return std::make_shared<MvCreateCalligraphyHandler>(
            this, true, true, calligraphyViewFactory(MvModuleItem::TypeCalligraphy));
    // ---- erasers, laser pointer, select ----
    case ModeSelect:
        return std::make_shared<MvSelectHandler>(this);
    case ModeEraser:
        return std::make_shared<MvEraserHandler>(this);
    case ModeDeathray:
        return std::make_shared<MvDeathrayHandler>(this);
    case ModeLaserPointer:
        return std::make_shared<MvLaserPointerHandler>(this);
    default:
        // Any other value pans and zooms.
        return m_navigateHandler;
    }
}

void MvCanvasView::setNavigateHandler(std::shared_ptr<MvTouchHandler> handler)
{
    if (!handler)
        return;
    // Modes outside the table share the navigate handler; they follow the new one.
    const bool shared = m_currentHandler == m_navigateHandler;
    m_navigateHandler = std::move(handler);
    if (shared)
        m_currentHandler = m_navigateHandler;
}

void MvCanvasView::setHotkeyReporter(HotkeyReporter reporter)
{
    hotkeyReporter() = std::move(reporter);
}

void MvCanvasView::reportHotkey(const QString &name)
{
    if (hotkeyReporter())
        hotkeyReporter()(name);
}

void MvCanvasView::holdSpaceCursor()
{
    if (m_isSpaceHeld)
        return;
    m_isSpaceHeld = true;
    QGuiApplication::setOverrideCursor(Qt::OpenHandCursor);
}

void MvCanvasView::releaseSpaceCursor()
{
    if (!m_isSpaceHeld)
        return;
    m_isSpaceHeld = false;
    QGuiApplication::restoreOverrideCursor();
}

// ---- coordinated edits ----

bool MvCanvasView::isSpecialSingleItem(MvItemModel *item)
{
    if (!item || item->isLocked())
        return false;
    switch (item->type()) {
    case MvModuleItem::TypeBookmark:
    case MvModuleItem::TypeYoutube:
    case MvModuleItem::TypeSlides:
        return true;
    default:
        return false;
    }
}

MvSceneCoordinator::Confirm MvCanvasView::confirmFunction(const QJSValue &confirm)
{
    if (!confirm.isCallable())
        return {};
    return [confirm](bool granted) { callConfirm(confirm, granted); };
}

void MvCanvasView::callConfirm(const QJSValue &confirm, bool granted)
{
    XQmlCallback(confirm).callWithValues({QJSValue(granted)});
}

void MvCanvasView::callWithNull(const QJSValue &callback)
{
    XQmlCallback(callback).callWithValues({QJSValue(QJSValue::NullValue)});
}

bool MvCanvasView::runEdit(const QJSValue &callback, XTransaction *transaction) const
{
    const QPointer<XTransaction> guard(transaction);
    QJSEngine *engine = qjsEngine(this);
    if (!engine) {
        qWarning("[FAIL] no script engine to hand \"%s\" to its callback",
                 qPrintable(transaction->title()));
        transaction->abandon();
        return false;
    }
    // The transaction deletes itself when finished; the script must never collect it.
    QJSEngine::setObjectOwnership(transaction, QJSEngine::CppOwnership);
    QJSValue function = callback;
    const QJSValue result = function.call({engine->toScriptValue(transaction)});
    if (!guard)
        return false;
    if (result.isError()) {
        // A half-done edit is not committed as if it had succeeded.
        qWarning("[FAIL] \"%s\" abandoned: %s", qPrintable(guard->title()),
                 qPrintable(result.toString()));
        guard->abandon();
        return false;
    }
    if (result.isBool() && !result.toBool()) {
        guard->abandon();
        return false;
    }
    return guard->isOpen();
}

void MvCanvasView::trySelectAll()
{
    trySelectAll(QJSValue());
}

void MvCanvasView::trySelectAll(const QJSValue &confirm)
{
    MvPageModel *page = m_pageModel;
    if (!page) {
        callConfirm(confirm, false);
        return;
    }
    if (m_selection)
        m_selection->selectModels(page->items()->model(), false);
    const QPointer<MvCanvasView> self(this);
    const QPointer<MvPageModel> guardedPage(page);
    coordinator()->tryAcquireAll(page, [self, guardedPage, confirm](bool granted) {
        if (!self || !guardedPage)
            granted = false;
        if (!granted && self && self->m_selection)
            self->m_selection->deselectAll();
        callConfirm(confirm, granted);
    });
}

void MvCanvasView::trySelectItems(const QList<MvItemModel *> &items)
{
    trySelectItems(items, QJSValue());
}

void MvCanvasView::trySelectItems(const QList<MvItemModel *> &items, const QJSValue &confirm)
{
    QList<MvItemModel *> chosen = items;
    chosen.removeAll(nullptr);
    if (chosen.isEmpty()) {
        tryDeselectAll(confirm);
        return;
    }
    MvItemModel *special = chosen.size() == 1 && isSpecialSingleItem(chosen.first())
                               ? chosen.first()
                               : nullptr;
    if (special)
        special->setIsReadOnly(false);
    if (m_selection)
        m_selection->selectModels(chosen, false);

    // The coordinator is asked for whole groups, in page order after the given items.
    QList<MvItemModel *> requested = chosen;
    MvPageModel *page = m_pageModel ? m_pageModel.data() : chosen.first()->page();
    if (page) {
        const QSet<MvItemModel *> widened = page->expandToGroups(chosen);
        for (MvItemModel *item : page->items()->items()) {
            if (widened.contains(item) && !requested.contains(item))
                requested << item;
        }
    }

    const QPointer<MvCanvasView> self(this);
    const QList<QPointer<MvItemModel>> guardedItems(chosen.cbegin(), chosen.cend());
    const QPointer<MvItemModel> guardedSpecial(special);
    coordinator()->tryAcquireItems(requested, [self, guardedItems, guardedSpecial,
                                               confirm](bool granted) {
        // An item gone by the answer cannot be edited: a refusal.
        if (!self || living(guardedItems).size() != guardedItems.size())
            granted = false;
        if (!granted && self && self->m_selection) {
            self->m_selection->deselectAll();
            if (guardedSpecial) {
                // Shown, not editable.
                guardedSpecial->setIsReadOnly(true);
                self->m_selection->selectModels({guardedSpecial.data()}, false);
            }
        }
        callConfirm(confirm, granted);
    });
}

void MvCanvasView::tryDeselectAll()
{
    tryDeselectAll(QJSValue());
}

void MvCanvasView::tryDeselectAll(const QJSValue &confirm)
{
    MvPageModel *page = m_pageModel;
    if (!page) {
        callConfirm(confirm, false);
        return;
    }
    if (m_selection)
        m_selection->deselectAll();
    coordinator()->tryReleaseAll(page, confirmFunction(confirm));
}

void MvCanvasView::tryUpdatePage(MvPageModel *page, const QString &title, const QJSValue &callback)
{
    if (!callback.isCallable())
        return;
    if (m_selection)
        m_selection->deselectAll();
    if (!page) {
        callWithNull(callback);
        return;
    }
    const QPointer<MvCanvasView> self(this);
    const QPointer<MvPageModel> guardedPage(page);
    coordinator()->tryAcquireAll(page, [self, guardedPage, title, callback](bool granted) {
        if (!self || !guardedPage) {
            callWithNull(callback);
            return;
        }
        if (!granted) {
            callWithNull(callback);
            return;
        }
        XTransaction *transaction = guardedPage->createTransaction(title);
        if (!transaction) {
            callWithNull(callback);
        } else if (self->runEdit(callback, transaction)) {
            transaction->commit();
        }
        // The page is given back whether the edit was kept or not.
        if (self && guardedPage)
            self->coordinator()->tryReleaseAll(guardedPage, MvSceneCoordinator::Confirm());
    });
}

void MvCanvasView::tryUpdateItem(MvItemModel *item, const QString &title, const QJSValue &callback)
{
    if (!callback.isCallable())
        return;
    if (!item) {
        callWithNull(callback);
        return;
    }
    const QPointer<MvCanvasView> self(this);
    const QPointer<MvItemModel> guardedItem(item);
    coordinator()->tryAcquireItems({item}, [self, guardedItem, title, callback](bool granted) {
        if (!self || !guardedItem || !granted) {
            callWithNull(callback);
            return;
        }
        self->updateGrantedItem(guardedItem, title, callback);
    });
}

void MvCanvasView::updateGrantedItem(MvItemModel *item, const QString &title,
                                     const QJSValue &callback)
{
    const quint32 revision = item->revision();
    XTransaction *transaction = item->createTransaction(title);
    if (!transaction) {
        callWithNull(callback);
        return;
    }
    const QPointer<MvItemModel> guardedItem(item);
    if (!runEdit(callback, transaction))
        return;
    if (guardedItem && guardedItem->isContentValid() && guardedItem->revision() != revision) {
        const QPointer<MvCanvasView> self(this);
        transaction->refreshRedoUndo(item, [self, guardedItem]() {
            if (self && guardedItem)
                self->coordinator()->notifyUpdateItems({guardedItem.data()});
        });
    }
    transaction->commit();
}

void MvCanvasView::tryUpsertItem(MvItemModel *item, const QString &title, const QJSValue &callback)
{
    if (!callback.isCallable())
        return;
    if (!item) {
        callWithNull(callback);
        return;
    }
    if (item->isContentValid()) {
        tryUpdateItem(item, title, callback);
        return;
    }
    upsertNewItem(item, title, callback);
}

void MvCanvasView::upsertNewItem(MvItemModel *item, const QString &title, const QJSValue &callback)
{
    // Not announced yet, so nobody else can hold it: the coordinator is not asked.
    XTransaction *transaction = item->createTransaction(title);
    if (!transaction) {
        callWithNull(callback);
        return;
    }
    const QPointer<MvItemModel> guardedItem(item);
    if (!runEdit(callback, transaction))
        return;
    if (!guardedItem) {
        transaction->abandon();
        return;
    }
    item->setIsContentValid(true);
    const QPointer<MvCanvasView> self(this);
    const QPointer<MvPageModel> page(item->page());
    transaction->trackDone(item, [self, guardedItem]() {
        if (self && guardedItem)
            self->coordinator()->notifyInsertItems({guardedItem.data()});
    });
    transaction->trackUndo(item, [self, guardedItem, page]() {
        if (self && guardedItem)
            self->coordinator()->notifyDeleteItems({guardedItem.data()}, page);
    });
    transaction->commit();
    if (m_selection && guardedItem && m_selection->isSelected(guardedItem))
        coordinator()->tryAcquireItems(m_selection->models(), MvSceneCoordinator::Confirm());
}

void MvCanvasView::tryUpdateSelection(const QString &title, const QJSValue &callback)
{
    if (!callback.isCallable())
        return;
    if (!m_selection || m_selection->models().isEmpty()) {
        callWithNull(callback);
        return;
    }
    const QPointer<MvCanvasView> self(this);
    coordinator()->tryAcquireItems(m_selection->models(), [self, title, callback](bool granted) {
        // The edit goes to the page shown when the answer arrives.
        MvPageModel *page = self ? self->m_pageModel.data() : nullptr;
        XTransaction *transaction = granted && page ? page->createTransaction(title) : nullptr;
        if (!transaction) {
            callWithNull(callback);
            return;
        }
        if (self->runEdit(callback, transaction))
            transaction->commit();
    });
}

// ---- insertion, alignment and recognition ----

MvItemModel *MvCanvasView::insertItem(int itemType, const QVariantMap &props)
{
    return MvCanvasInsertion(this).insertItem(itemType, props);
}

MvItemModel *MvCanvasView::insertPolygon(const QVariant &data, const QVariantMap &props)
{
    return MvCanvasInsertion(this).insertPolygon(data, props);
}

MvItemModel *MvCanvasView::insertPolyline(const QVariant &data, const QVariantMap &props)
{
    return MvCanvasInsertion(this).insertPolyline(data, props);
}

MvItemModel *MvCanvasView::insertLine(const QPointF &start, const QPointF &end,
                                      const QVariantMap &props)
{
    return MvCanvasInsertion(this).insertLine(start, end, props);
}

MvItemModel *MvCanvasView::insertRect(const QRectF &rect, const QVariantMap &props)
{
    return MvCanvasInsertion(this).insertRect(rect, props);
}

MvItemModel *MvCanvasView::insertOval(const QRectF &box, const QVariantMap &props)
{
    return MvCanvasInsertion(this).insertOval(box, props);
}

MvItemModel *MvCanvasView::insertText(const QString &text, const QVariantMap &props)
{
    return MvCanvasInsertion(this).insertText(text, props);
}

MvItemModel *MvCanvasView::insertMemo(const QString &text, const QVariantMap &props)
{
    return MvCanvasInsertion(this).insertMemo(text, props);
}

MvItemModel *MvCanvasView::insertVideo(const QUrl &url, const QVariantMap &props)
{
    return MvCanvasInsertion(this).insertVideo(url, props);
}

MvItemModel *MvCanvasView::insertAudio(const QUrl &url, const QVariantMap &props)
{
    return MvCanvasInsertion(this).insertAudio(url, props);
}

MvItemModel *MvCanvasView::insertImage(const QUrl &url, const QVariantMap &props)
{
    return MvCanvasInsertion(this).insertImage(url, props);
}

MvItemModel *MvCanvasView::insertVectorImage(const QUrl &url, const QVariantMap &props)
{
    return MvCanvasInsertion(this).insertVectorImage(url, props);
}

MvItemModel *MvCanvasView::insertYoutube(const QVariantMap &props)
{
    return MvCanvasInsertion(this).insertYoutube(props);
}

MvItemModel *MvCanvasView::insertBookmark(const QVariantMap &props)
{
    return MvCanvasInsertion(this).insertBookmark(props);
}

MvItemModel *MvCanvasView::insertTable(int rows, int columns, double minCellHeight,
                                       double minCellWidth, const QVariantMap &props)
{
    return MvCanvasInsertion(this).insertTable(rows, columns, minCellHeight, minCellWidth, props);
}

MvItemModel *MvCanvasView::insertThreeDModel(const QUrl &url, const QVariantMap &props)
{
    return MvCanvasInsertion(this).insertThreeDModel(url, props);
}

MvItemModel *MvCanvasView::insertRevealer(const QVariantMap &props)
{
    return MvCanvasInsertion(this).insertRevealer(props);
}

QPolygonF MvCanvasView::shapePolygon(const QRectF &rect, const QVariant &data) const
{
    return MvCanvasInsertion::shapePolygon(rect, data);
}

bool MvCanvasView::alignSelectedItems(int rule)
{
    return MvCanvasAlignment(this).align(rule);
}

void MvCanvasView::recognizeSelectedItems(MvMyScriptTool *myscriptTool)
{
    MvCanvasRecognition(this).recognizeSelection(myscriptTool);
}

QString MvCanvasView::recognizeFormula(MvMyScriptTool *myscriptTool)
{
    return MvCanvasRecognition(this).recognizeFormula(myscriptTool);
}

// ---- item editing ----

bool MvCanvasView::deleteItem(MvItemModel *item)
{
    return MvCanvasItemOps(*this).deleteItem(item);
}

bool MvCanvasView::deleteItems(const QList<MvItemModel *> &items)
{
    return MvCanvasItemOps(*this).deleteItems(items);
}

bool MvCanvasView::deleteSelectedItems(int type)
{
    return MvCanvasItemOps(*this).deleteSelectedItems(type);
}

bool MvCanvasView::deleteAllItems(bool includingSpecialItems)
{
    return MvCanvasItemOps(*this).deleteAllItems(includingSpecialItems);
}

bool MvCanvasView::deleteAllMediaItems()
{
    return MvCanvasItemOps(*this).deleteAllMediaItems();
}

int MvCanvasView::countMediaItems() const
{
    return MvCanvasItemOps::countMediaItems(*this);
}

bool MvCanvasView::updateItem(MvItemModel *item, const QVariantMap &props)
{
    return MvCanvasItemOps(*this).updateItem(item, props);
}

bool MvCanvasView::duplicateItems(const QList<MvItemModel *> &items, double offsetX,
                                  double offsetY)
{
    return MvCanvasClipboard(*this).duplicateItems(items, offsetX, offsetY);
}

bool MvCanvasView::duplicateSelectedItems(double offsetX, double offsetY)
{
    return MvCanvasClipboard(*this).duplicateSelectedItems(offsetX, offsetY);
}

bool MvCanvasView::duplicatePageItems(MvPageModel *page)
{
    return MvCanvasClipboard(*this).duplicatePageItems(page);
}

bool MvCanvasView::copySelectedItemsToClipboard()
{
    return MvCanvasClipboard(*this).copySelectedItemsToClipboard();
}

bool MvCanvasView::pasteItemsFromClipboard(double offsetX, double offsetY)
{
    return MvCanvasClipboard(*this).pasteItemsFromClipboard(offsetX, offsetY);
}

void MvCanvasView::clearClipboardItems()
{
    MvCanvasClipboard(*this).clearClipboardItems();
}

bool MvCanvasView::beginInfiniteCloneItems()
{
    return MvCanvasClipboard(*this).beginInfiniteCloneItems();
}

void MvCanvasView::moveDuplicatedItems(const QPointF &move)
{
    MvCanvasClipboard(*this).moveDuplicatedItems(move);
}

bool MvCanvasView::endInfiniteCloneItems()
{
    return MvCanvasClipboard(*this).endInfiniteCloneItems();
}

bool MvCanvasView::makeSelectedItemsInfiniteClone(bool isInfiniteClone)
{
    return MvCanvasItemOps(*this).makeSelectedItemsInfiniteClone(isInfiniteClone);
}

bool MvCanvasView::groupItems(const QList<MvItemModel *> &items, const QString &groupName)
{
    return MvCanvasItemOps(*this).groupItems(items, groupName);
}

bool MvCanvasView::ungroupItems(const QList<MvItemModel *> &items)
{
    return MvCanvasItemOps(*this).ungroupItems(items);
}

bool MvCanvasView::groupSelectedItems()
{
    return MvCanvasItemOps(*this).groupSelectedItems();
}

bool MvCanvasView::ungroupSelectedItems()
{
    return MvCanvasItemOps(*this).ungroupSelectedItems();
}

bool MvCanvasView::isSelectedItemsInOneGroup() const
{
    return MvCanvasItemOps::isSelectedItemsInOneGroup(*this);
}

bool MvCanvasView::lockAllItems()
{
    return MvCanvasItemOps(*this).lockAllItems();
}

bool MvCanvasView::lockSelectedItems()
{
    return MvCanvasItemOps(*this).lockSelectedItems(true);
}

bool MvCanvasView::unlockSelectedItems()
{
    return MvCanvasItemOps(*this).lockSelectedItems(false);
}

bool MvCanvasView::flipSelectedItemsForward()
{
    return MvCanvasItemOps(*this).flipSelectedItemsForward();
}

bool MvCanvasView::flipSelectedItemsBackward()
{
    return MvCanvasItemOps(*this).flipSelectedItemsBackward();
}

bool MvCanvasView::moveSelectedItems(double offsetX, double offsetY)
{
    return MvCanvasItemOps(*this).moveSelectedItems(offsetX, offsetY);
}

XCommand *MvCanvasView::lastDuplicateCommand() const { return m_lastDuplicateCommand; }

// ---- pointer pipeline ----
// Everything from here to the end of the file is the pointer pipeline: the press, move,
// release, finish, wheel, hover and key steps, the long press and the set-up of pointer input.

namespace {

// Milliseconds on a clock that never jumps; tap counting compares press times on it, so that
// a change of the wall clock between two presses cannot make or break a double tap. Never 0,
// which stands for "no press to count from".
qint64 monotonicMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed() + 1;
}

// One wheel notch (120 units of angle) zooms by 0.05.
constexpr double WheelAnglePerScaleStep = 2400.0;

} // namespace

void MvCanvasView::setUpPointerInput()
{
    m_longPressTimer.setSingleShot(true);
    connect(&m_longPressTimer, &QTimer::timeout, this, &MvCanvasView::longPressed);

    // Leaving the application loses the space key's release: drop the panning state with it.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state != Qt::ApplicationActive)
                    releaseSpaceCursor();
            });

    // Registered directly, as appending to the "data" list would do: going through the list from
    // the constructor would attach QML data to this item that the QML engine then replaces and
    // never frees.
    m_pointerHandler = new MvCanvasPointerHandler(this);
    QQuickItemPrivate::get(this)->addPointerHandler(m_pointerHandler);
}

std::shared_ptr<MvTouchHandler> MvCanvasView::handlerInCharge() const
{
    return m_isNavigating ? m_navigateHandler : m_currentHandler;
}

void MvCanvasView::pointPressed(int id, const QPointF &pos, double size,
                                const MvTouchContext &context)
{
    m_isFinishing = false;
    m_hasOpenGesture = true;
    startNavigationIfAsked(context);
    setAcceptHoverEvents(false);
    if (const auto handler = handlerInCharge())
        handler->touchBegin(id, pos, size, context);
    emit userInteraction();
    countTap(pos);
    m_longPressTimer.start(QGuiApplication::styleHints()->mousePressAndHoldInterval());
}

void MvCanvasView::startNavigationIfAsked(const MvTouchContext &context)
{
    if (m_isNavigating)
        return;
    const bool twoFingerPan =
        m_isNavigationEnabled && m_mode == ModeSelect && context.isMultiTouch();
    if (!m_isSpaceHeld && !twoFingerPan)
        return;
    if (m_currentHandler)
        m_currentHandler->finish(false);
    m_isNavigating = true;
    if (m_isSpaceHeld)
        QGuiApplication::changeOverrideCursor(Qt::ClosedHandCursor);
}

void MvCanvasView::countTap(const QPointF &pos)
{
    const qint64 now = monotonicMs();
    const QStyleHints *hints = QGuiApplication::styleHints();
    int count = 1;
    if (m_lastPressTick > 0 && m_lastPressTick + hints->mouseDoubleClickInterval() >= now) {
        const bool near =
            pointDistance(m_lastPressPosition, pos) <= hints->touchDoubleTapDistance();
        count = near ? m_tapCount + 1 : 1;
    }
    m_tapCount = count;
    m_lastPressTime = QDateTime::currentMSecsSinceEpoch();
    m_lastPressTick = now;
    m_lastPressPosition = pos;
}

void MvCanvasView::pointMoved(int id, const QPointF &pos, double size, int modifiers)
{
    if (m_isFinishing || m_isGestureCancelled)
        return;
    if (const auto handler = handlerInCharge())
        handler->touchUpdate(id, pos, size, modifiers);
    // The platform's distance is asked for only while a tap can still be counted: once the
    // contact has moved away, the rest of the drag's moves skip it.
    if (m_lastPressTime > 0
        && pointDistance(m_lastPressPosition, pos)
               > QGuiApplication::styleHints()->touchDoubleTapDistance()) {
        m_lastPressTime = 0;
        m_lastPressTick = 0;
        m_tapCount = 0;
    }
}

void MvCanvasView::pointReleased(int id, const QPointF &pos, double size, int modifiers)
{
    if (m_isGestureCancelled)
        return;
    const auto handler = handlerInCharge();
    if (handler) {
        handler->touchEnd(id, pos, size, modifiers);
        if (m_pageView && m_tapCount > 0 && handler->click(m_lastPressPosition, m_tapCount, modifiers))
            m_isGestureCancelled = true;
    }
    m_isFinishing = false;
}

void MvCanvasView::longPressed()
{
    if (!m_pageView || m_tapCount != 1 || !m_isLongTapEnabled)
        return;
    const auto handler = handlerInCharge();
    if (handler && handler->longPress(m_lastPressPosition))
        m_isGestureCancelled = true;
}

void MvCanvasView::finishTouch(bool commit)
{
    m_longPressTimer.stop();
    if (m_isGestureCancelled) {
        m_isGestureCancelled = false;
        commit = false;
    }
    if (const auto handler = handlerInCharge())
        handler->finish(commit);
    // ---- stationery tools ----
    // Only the finish of a gesture, not the one that closes nothing before the next press
    // (whose drawing-zone press has just made a tool draw).
    if (std::exchange(m_hasOpenGesture, false))
        MvStrandedToolRelease::endDrawingTools(this, tools(), m_lastPressPosition);
    setAcceptHoverEvents(m_currentHandler && m_currentHandler->acceptsHover());
    // Views the handler staged but did not commit would otherwise stay on the canvas for good.
    discardStagedViews();
    m_stagedViews.clear();
    if (m_isNavigating) {
        m_isNavigating = false;
        if (m_isSpaceHeld) {
            QGuiApplication::changeOverrideCursor(Qt::OpenHandCursor);
            reportHotkey(QStringLiteral("spacebar"));
        }
    }
    m_isFinishing = false;
}

void MvCanvasView::finishEditing(bool commit)
{
    if (m_pageModel)
        finishTouch(commit);
    // Set after the finish step (which clears it): the rest of the gesture's moves must not
    // reach a handler that was just finished, until the next press or release.
    m_isFinishing = true;
}

bool MvCanvasView::wheelTurned(const QPointF &pos, const QPointF &pixelDelta,
                               const QPointF &angleDelta, int modifiers)
{
    if (!m_pageModel || !m_isNavigationEnabled)
        return false;
    if (const MvDrawingTool *tool = activeDrawingTool(); tool && tool->isDrawing())
        return true;
    if (pixelDelta.isNull() || (modifiers & Qt::ControlModifier))
        zoomByWheel(pos, angleDelta.y() / WheelAnglePerScaleStep);
    else
        panByWheel(pixelDelta);
    return true;
}

void MvCanvasView::zoomByWheel(const QPointF &pos, double step)
{
    // A wheel turned only sideways has no zoom step (and a zero step has no grid to snap to).
    if (qFuzzyIsNull(step))
        return;
    setMouseWheelActive(true);
    QQuickItem *layer = pageContentLayer();
    const QPointF pivot = layer ? mapToItem(layer, pos)
                                : m_pageModel->mapFromScene(mapToViewport(pos.x(), pos.y()));
    double target = m_pageModel->scale() + step;
    // Land on a multiple of the step, so that notches from any scale meet the same grid.
    if (step > 0)
        target = std::floor(target / step + 0.00001) * step;
    else
        target = std::ceil(target / step - 0.00001) * step;
    m_pageModel->setVisibleRect(m_pageModel->bestVisibleRectForScale(size(), target, pivot));
    setMouseWheelActive(false);
}

void MvCanvasView::panByWheel(const QPointF &pixelDelta)
{
    const QPointF translation = m_pageModel->translation() + pixelDelta * m_pageModel->scale();
    m_pageModel->setVisibleRect(m_pageModel->bestVisibleRectForTranslation(size(), translation));
}

void MvCanvasView::keyPressEvent(QKeyEvent *event)
{
    if (!m_pageModel || !m_isNavigationEnabled) {
        event->ignore();
        return;
    }
    if (isPlainSpace(event))
        holdSpaceCursor();
}

void MvCanvasView::keyReleaseEvent(QKeyEvent *event)
{
    if (!isPlainSpace(event)) {
        QQuickItem::keyReleaseEvent(event);
        return;
    }
    // A gesture already handed to the navigate handler keeps it until its finish step.
    releaseSpaceCursor();
}

bool MvCanvasView::isPlainSpace(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return event->key() == Qt::Key_Space && !event->isAutoRepeat() && modifiers == Qt::NoModifier;
}

void MvCanvasView::hoverMoveEvent(QHoverEvent *event)
{
    if (!m_pageModel) {
        event->ignore();
        return;
    }
    if (const auto handler = handlerInCharge())
        handler->hover(event->position(), int(event->modifiers()));
    event->accept();
}
