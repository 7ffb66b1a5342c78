#include "MvPageView.h"

#include "KelboContext.h"
#include "MvCollectorHold.h"
#include "MvDeferredDeletion.h"
#include "MvImageModel.h"
#include "MvItemModel.h"
#include "MvItemModelList.h"
#include "MvModule.h"
#include "MvSafePath.h"
#include "MvScaleSettler.h"
#include "MvSceneModel.h"
#include "NanoPainter.h"
#include "XEnvironment.h"
#include "XS.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QPropertyAnimation>
#include <QScopedValueRollback>
#include <QSGNode>

#include <algorithm>  // for min, sort
#include <cmath>      // for ceil, fabs, fmod, isfinite, sqrt
#include <utility>    // for exchange

namespace {

const QString kColorPath = QStringLiteral("bgColor");
const QString kImagePath = QStringLiteral("bgImage");
const QString kStylePath = QStringLiteral("bgStyleColor");
const QString kSpotPath = QStringLiteral("bgStyleSpot");

constexpr double kMajorTolerance = 1e-4;
constexpr double kScaleTolerance = 1e-12;
const double kSqrt3 = std::sqrt(3.0);

bool isPositive(double value) { return std::isfinite(value) && value > 0; }

bool isUsable(const QSizeF &size) { return isPositive(size.width()) && isPositive(size.height()); }

bool isUsable(const QRectF &rect)
{
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && isUsable(rect.size());
}

// Fuzzy equality relative to the larger magnitude.
bool sameScale(double a, double b)
{
    return std::fabs(a - b) <= kScaleTolerance * std::max(std::fabs(a), std::fabs(b));
}

// Index of the first multiple of step at or after from.
double firstMultiple(double from, double step) { return std::ceil(from / step); }

// The view bound to the item that comes first among the layer's children; null when none is
// in the layer. Through the item's own views, not a visit of every child.
QQuickItem *firstViewIn(const MvItemModel *item, const QQuickItem *layer)
{
    QQuickItem *first = nullptr;
    qsizetype firstAt = -1;
    for (qsizetype i = 0; i < item->boundViewCount(); ++i) {
        QQuickItem *view = item->boundView(i);
        if (view->parentItem() != layer)
            continue;
        if (!first) {
            first = view;
            continue;
        }
        // Two views of one item in a layer (until the next refresh): the earlier child.
        const QList<QQuickItem *> children = layer->childItems();
        if (firstAt < 0)
            firstAt = children.indexOf(first);
        const qsizetype at = children.indexOf(view);
        if (at < firstAt) {
            first = view;
            firstAt = at;
        }
    }
    return first;
}

bool isMultipleOf(double value, double base)
{
    const double rest = std::fabs(std::fmod(value, base));
    return rest <= kMajorTolerance || std::fabs(rest - base) <= kMajorTolerance;
}

// The URL as it may be logged: no user, query or fragment (they can carry tokens).
QString loggable(const QUrl &url)
{
    return url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

} // namespace

MvPageView::MvPageView(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
    // The background layer is made first so that background images stay under the items.
    m_backgroundLayer = new QQuickItem(this);
    m_backgroundLayer->setTransformOrigin(QQuickItem::TopLeft);
    m_contentLayer = new MvContentLayer(this);
    connect(m_contentLayer, &MvContentLayer::childAdded, this, &MvPageView::checkChild);
    connect(m_contentLayer, &MvContentLayer::childRemoved, this, &MvPageView::onChildRemoved);
    m_colorAnimation = new QPropertyAnimation(this, "backgroundColor", this);
    m_colorAnimation->setDuration(ColorFadeMs);
    m_scaleSettler = new MvScaleSettler(this, m_contentLayer);
}

MvPageView::~MvPageView()
{
    disconnectModel();
    // The layers outlive this destructor a little; what they announce then is of no use.
    disconnect(m_contentLayer, nullptr, this, nullptr);
}

// ---- properties -----------------------------------------------------------------------------

void MvPageView::setModel(MvPageModel *model)
{
    if (model == m_model)
        return;
    disconnectModel();
    // The layer's items belong to the old page: a repaint for its scale has no point.
    m_scaleSettler->cancel();
    m_model = model;
    needFullRefresh();
    Q_EMIT modelChanged();
    update();
    connectItems();
    connectModel();
}

void MvPageView::setBackgroundColor(const QColor &color)
{
    if (color == m_backgroundColor)
        return;
    m_colorChanged = true;
    m_backgroundColor = color;
    const QColor pattern = patternColorFor(color);
    if (pattern != m_patternColor) {
        m_patternColor = pattern;
        m_repaint = true;
    }
    Q_EMIT backgroundColorChanged();
    update();
}

void MvPageView::setBackgroundStyle(MvPageModel::BackgroundStyle style)
{
    if (style == m_backgroundStyle)
        return;
    m_backgroundStyle = style;
    m_repaint = true;
    Q_EMIT backgroundStyleChanged();
    update();
}

bool MvPageView::isLightColor(const QColor &color)
{
    const QColor hsv = color.toHsv();
    return hsv.hsvSaturation() < 153 && hsv.value() > 204;
}

QColor MvPageView::patternColorFor(const QColor &background)
{
    return QColor::fromRgba(isLightColor(background) ? LightPatternColor : DarkPatternColor);
}

// ---- model binding --------------------------------------------------------------------------

void MvPageView::connectModel()
{
    if (!m_model || !m_model->scene())
        return;
    MvPageModel *page = m_model;
    m_connections << connect(page, &MvPageModel::backgroundColorChanged, this,
                             &MvPageView::animateBackgroundColor);
    m_connections << connect(page, &MvPageModel::backgroundStyleChanged, this,
                             [this, page] { setBackgroundStyle(page->backgroundStyle()); });
    m_connections << connect(page, &MvPageModel::backgroundImageChanged, this,
                             &MvPageView::loadBackgroundImage);
    m_connections << connect(page, &MvPageModel::visibleRectChanged, this, &MvPageView::layout);
    // The layout depends on the viewport too: a viewport that becomes valid must lay out.
    m_connections << connect(page->scene(), &MvSceneModel::viewportChanged, this, [this] {
        sizeLayers();
        layout();
    });

    m_colorAnimation->stop();
    setBackgroundColor(page->backgroundColor());
    setBackgroundStyle(page->backgroundStyle());
    loadBackgroundImage();
    sizeLayers();
    layout();
}

void MvPageView::connectItems()
{
    if (!m_model)
        return;
    MvItemModelList *items = m_model->items();
    m_connections << connect(items, &MvItemModelList::itemInserted, this, &MvPageView::touchItem);
    m_connections << connect(items, &MvItemModelList::itemRemoved, this,
                             &MvPageView::onItemRemoved);
    m_connections << connect(items, &MvItemModelList::itemRestacked, this,
                             &MvPageView::touchItem);
    m_connections << connect(items, &MvItemModelList::itemsReordered, this,
                             &MvPageView::needFullRefresh);
}

void MvPageView::disconnectModel()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
}

void MvPageView::animateBackgroundColor()
{
    if (!m_model)
        return;
    m_colorAnimation->stop();
    m_colorAnimation->setEndValue(m_model->backgroundColor());
    m_colorAnimation->start();
}

// ---- background image -----------------------------------------------------------------------

QString MvPageView::trustedImagePath(const QUrl &url, const QStringList &folders, QString *reason)
{
    auto refuse = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return QString();
    };
    if (url.scheme() == QLatin1String("qrc"))
        return XS::resolveLocalFile(url);
    const bool schemeLess = url.scheme().isEmpty();
    if (!url.isLocalFile() && !schemeLess)
        return refuse(QStringLiteral("not a local file or a resource"));
    const QString path = XS::resolveLocalFile(url);
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || !url.host().isEmpty())
        return refuse(QStringLiteral("not an absolute local path"));
    // Links are followed first, so the file read is the one that was checked.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return refuse(QStringLiteral("no such file"));
    if (!QFileInfo(canonical).isFile())
        return refuse(QStringLiteral("not a regular file"));
    for (const QString &folder : folders) {
        if (folder.isEmpty() || QDir(folder).isRoot() || !QFileInfo(folder).isDir())
            continue;
        if (MvSafePath::isInside(folder, canonical))
            return canonical;
    }
    return refuse(QStringLiteral("outside the scene's and the application's folders"));
}

QStringList MvPageView::trustedImageFolders(const MvPageModel *page)
{
    QStringList folders;
    if (page && page->scene()) {
        const QUrl data = page->scene()->dataFolder();
        if (data.isLocalFile())
            folders << data.toLocalFile();
    }
    if (KelboContext::hasInstance())
        folders << KelboContext::instance()->tempDir().absolutePath();
    folders << XEnvironment::homeDirPath();
    return folders;
}

QUrl MvPageView::trustedBackgroundImage() const
{
    if (!m_model || m_model->backgroundImage().isEmpty())
        return {};
    const QString path = trustedImagePath(m_model->backgroundImage(), trustedImageFolders(m_model));
    if (path.isEmpty())
        return {};
    if (path.startsWith(QLatin1Char(':')))
        return QUrl(QStringLiteral("qrc") + path);
    return QUrl::fromLocalFile(path);
}

void MvPageView::loadBackgroundImage()
{
    if (!m_model)
        return;
    const QUrl url = m_model->backgroundImage();
    if (url.isEmpty()) {
        m_image = QImage();
    } else if (!url.isValid()) {
        return;
    } else {
        QString reason;
        const QString path = trustedImagePath(url, trustedImageFolders(m_model), &reason);
        if (path.isEmpty()) {
            qWarning().noquote() << "[SKIP] background image not read:" << loggable(url) << "-"
                                 << reason;
            m_image = QImage();
        } else {
            // QImageReader keeps Qt's allocation limit, so a forged header cannot exhaust memory.
            QImageReader reader(path);
            m_image = reader.read();
            if (m_image.isNull()) {
                qWarning().noquote() << "[FAIL] unable to read background image:"
                                     << loggable(url) << "-" << reader.errorString();
            }
        }
    }
    requestRepaint();
}

// ---- layout ---------------------------------------------------------------------------------

void MvPageView::sizeLayers()
{
    if (!m_model || !m_model->scene())
        return;
    const QSizeF viewport = m_model->scene()->viewport();
    if (!isUsable(viewport))
        return;
    m_contentLayer->setSize(viewport);
    m_backgroundLayer->setSize(viewport);
}

void MvPageView::layout()
{
    if (!m_model || !m_model->scene())
        return;
    const QRectF visible = m_model->visibleRect();
    const QSizeF viewport = m_model->scene()->viewport();
    const double pageScale = m_model->scale();
    const QSizeF view = size();
    // Any empty size would give a zero, infinite or NaN layer transform: keep the last one.
    if (!isUsable(viewport) || !isUsable(visible) || !isUsable(view) || !isPositive(pageScale)) {
        m_laidOut = false;
        return;
    }
    const double fit = std::min(view.width() / viewport.width(), view.height() / viewport.height());
    const QPointF letterbox((view.width() - viewport.width() * fit) / 2,
                            (view.height() - viewport.height() * fit) / 2);
    const double layerScale = fit * pageScale;
    const QPointF position = letterbox - visible.topLeft() * layerScale;

    m_backgroundLayer->setScale(layerScale);
    m_backgroundLayer->setPosition(position);
    m_contentLayer->setPosition(position);
    if (!sameScale(m_contentLayer->scale(), layerScale)) {
        m_contentLayer->setScale(layerScale);
        // Shapes tessellate at their on-screen size, so they repaint at a new scale: not at
        // every step of a zoom, which would tessellate the whole page each frame, but once the
        // scale is still.
        m_scaleSettler->scaleChanged();
    }
    m_laidOut = true;
    positionBackgroundImages(visible, pageScale);
    if (m_backgroundStyle != MvPageModel::StyleNone || !m_image.isNull())
        requestRepaint();
}

void MvPageView::positionBackgroundImages(const QRectF &visible, double scale)
{
    const QList<QQuickItem *> children = m_backgroundLayer->childItems();
    for (QQuickItem *child : children) {
        auto *image = qobject_cast<MvImageModel *>(MvItemModel::modelOfView(child));
        if (!image || image->postureMode() == MvImageModel::PostureByPosition)
            continue;
        child->setPosition(visible.topLeft() + image->position() * scale);
        child->setSize(image->size() * scale);
    }
}

void MvPageView::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() == oldGeometry.size())
        return;
    m_repaint = true;
    layout();
    update();
}

void MvPageView::itemChange(ItemChange change, const ItemChangeData &value)
{
    // A new window or pixel ratio needs nodes built for it.
    if (change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged)
        requestRepaint();
    QQuickItem::itemChange(change, value);
}

void MvPageView::requestRepaint()
{
    m_repaint = true;
    update();
}

// ---- item views -----------------------------------------------------------------------------

QQuickItem *MvPageView::findItemView(MvItemModel *itemModel, bool includingBackground) const
{
    if (!itemModel || !m_model)
        return nullptr;
    QQuickItem *view = firstViewIn(itemModel, m_contentLayer);
    if (!view && includingBackground)
        view = firstViewIn(itemModel, m_backgroundLayer);
    return view;
}

QQuickItem *MvPageView::findItemView(MvItemModel *itemModel) const
{
    return findItemView(itemModel, false);
}

// ---- change journal ---------------------------------------------------------------------------

void MvPageView::needFullRefresh()
{
    clearChanges();
    m_fullRefresh = true;
}

void MvPageView::clearChanges()
{
    m_fullRefresh = false;
    m_changedItems.clear();
    m_changedSet.clear();
    m_changedChildren.clear();
}

void MvPageView::touchItem(MvItemModel *item)
{
    if (m_fullRefresh || m_refreshing || !item || m_changedSet.contains(item))
        return;
    // A journal longer than the page itself costs more than a full refresh, which visits every
    // item and every view: while many items leave, the views still stand for them.
    const qsizetype items = m_model ? m_model->items()->count() : 0;
    const qsizetype views = m_contentLayer ? m_contentLayer->childItems().size() : 0;
    const qsizetype limit = std::max<qsizetype>(1024, 2 * std::max(items, views));
    if (m_changedSet.size() + m_changedChildren.size() >= limit) {
        needFullRefresh();
        return;
    }
    m_changedSet.insert(item);
    m_changedItems << item;
}

void MvPageView::checkChild(QQuickItem *child)
{
    if (m_fullRefresh || m_refreshing || !child)
        return;
    m_changedChildren << child;
}

void MvPageView::onChildRemoved(QQuickItem *child)
{
    // The child may be half destroyed: only the direct link is asked, never the child.
    if (m_fullRefresh || m_refreshing)
        return;
    if (MvItemModel *item = MvItemModel::boundItemOf(child)) {
        // An item that lost its view gets a new one if it is still on the page.
        touchItem(item);
    }
}

void MvPageView::onItemRemoved(MvItemModel *item)
{
    if (m_fullRefresh || m_refreshing || !item)
        return;
    touchItem(item);
    // The item may be gone by the refresh; its views are checked then without it.
    for (qsizetype i = 0; i < item->boundViewCount(); ++i) {
        if (item->boundView(i)->parentItem() == m_contentLayer)
            checkChild(item->boundView(i));
    }
}

// ---- refresh ------------------------------------------------------------------------------------

void MvPageView::refresh()
{
    ++m_refreshCount;
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    // A refresh may make or drop thousands of views: collections wait until it is done.
    const MvCollectorHold hold(this);
    if (!m_model) {
        dropItemViews(m_contentLayer);
        dropItemViews(m_backgroundLayer);
    } else if (m_fullRefresh) {
        reconcileAll();
    } else {
        reconcileChanges();
    }
    clearChanges();
    // The views a refresh drops go together: a large page may drop thousands at once.
    MvDeferredDeletion::post(std::exchange(m_dropped, {}), this);
}

void MvPageView::refreshAll()
{
    needFullRefresh();
    refresh();
}

void MvPageView::dropView(QQuickItem *view)
{
    view->setParentItem(nullptr);
    m_dropped << view;
}

void MvPageView::dropViews(QList<QQuickItem *> views)
{
    // The layer finds a leaving child by scanning its children from the bottom: many views
    // first gather there, in their order, so that each leaves in a step, not a scan of the
    // views below it (the copies a duplication stacked on top of a full page).
    if (views.size() > 16)
        views = m_contentLayer->gatherAtBottom(views);
    for (qsizetype i = 0; i < views.size(); ++i) {
        // A view of an item that left the page may also have been a changed child.
        if (views.at(i)->parentItem() == m_contentLayer)
            dropView(views.at(i));
    }
}

void MvPageView::dropItemViews(QQuickItem *layer)
{
    const QList<QQuickItem *> children = layer->childItems();
    for (QQuickItem *child : children) {
        if (MvItemModel::isModelView(child))
            dropView(child);
    }
}

QQuickItem *MvPageView::viewIn(MvItemModel *item, bool dropExtras)
{
    QQuickItem *first = firstViewIn(item, m_contentLayer);
    if (!dropExtras || !first || item->boundViewCount() == 1)
        return first;
    // A second view of one item in the layer goes.
    for (qsizetype i = item->boundViewCount() - 1; i >= 0; --i) {
        QQuickItem *view = item->boundView(i);
        if (view != first && view->parentItem() == m_contentLayer)
            dropView(view);
    }
    return first;
}

void MvPageView::adopt(MvItemModel *item, QQuickItem *child)
{
    // A child that names the item only in its "model" property becomes its bound view.
    if (MvItemModel::boundItemOf(child) != item)
        item->bindView(child);
}

void MvPageView::reconcileAll()
{
    // Views of items that left the page (or of nothing) go; the rest stay for placing.
    const QList<QQuickItem *> children = m_contentLayer->childItems();
    for (QQuickItem *child : children) {
        MvItemModel *item = MvItemModel::modelOfView(child);
        if (item && item->page() == m_model) {
            adopt(item, child);
            continue;
        }
        if (MvItemModel::isModelView(child))
            dropView(child);
    }
    const qsizetype count = m_model->items()->zOrder().size();
    QList<qsizetype> ranks(count);
    for (qsizetype i = 0; i < count; ++i)
        ranks[i] = i;
    placeViews(ranks);
}

void MvPageView::reconcileChanges()
{
    // Children that joined the layer, and views of items that left the list: a view of an
    // item that left this page, or of nothing, goes; any other is its item's to settle.
    QList<QQuickItem *> gone;
    // The views already going: the views of a removed item were recorded as changed children
    // too, and looking at each of thousands of views again costs a trip to memory for each.
    QSet<const QQuickItem *> going;
    going.reserve(m_changedChildren.size());
    for (const QPointer<QQuickItem> &child : std::as_const(m_changedChildren)) {
        if (!child || child->parentItem() != m_contentLayer)
            continue;
        MvItemModel *item = MvItemModel::modelOfView(child);
        if (item && item->page() == m_model) {
            adopt(item, child);
            if (!m_changedSet.contains(item)) {
                m_changedSet.insert(item);
                m_changedItems << item;
            }
        } else if (item || MvItemModel::isModelView(child)) {
            gone << child;
            going.insert(child);
        }
    }

    // Items that left the page lose their views; those on it are placed in z order.
    QSet<MvItemModel *> present;
    present.reserve(m_changedItems.size());
    for (const QPointer<MvItemModel> &item : std::as_const(m_changedItems)) {
        if (!item)
            continue;
        if (item->page() == m_model) {
            present.insert(item);
            continue;
        }
        for (qsizetype i = item->boundViewCount() - 1; i >= 0; --i) {
            QQuickItem *view = item->boundView(i);
            if (!going.contains(view) && view->parentItem() == m_contentLayer)
                gone << view;
        }
    }
    dropViews(gone);
    if (present.isEmpty())
        return;
    placeViews(zRanks(present));
}

QList<qsizetype> MvPageView::zRanks(const QSet<MvItemModel *> &items) const
{
    // A few items are found by their z, so an edit on a large page does not visit the page; for
    // many, one pass over the order finds them all.
    const MvItemModelList *list = m_model->items();
    const QList<MvItemModel *> &order = list->zOrder();
    QList<qsizetype> ranks;
    ranks.reserve(items.size());
    if (items.size() * 8 < order.size()) {
        for (MvItemModel *item : items) {
            if (const qsizetype rank = list->zRank(item); rank >= 0)
                ranks << rank;
        }
        std::sort(ranks.begin(), ranks.end());
        return ranks;
    }
    for (qsizetype i = 0; i < order.size() && ranks.size() < items.size(); ++i) {
        if (items.contains(order.at(i)))
            ranks << i;
    }
    return ranks;
}

namespace {

// Where the children of a layer stand. A few lookups scan the child list, which is one pass
// over contiguous pointers; a table pays off only once many lookups share it. A restack makes
// the table stale, and a place on a large page may restack once per run of new views, so the
// lookups after a restack scan again rather than rebuild the table each time.
class ChildPositions
{
public:
    explicit ChildPositions(const QQuickItem *layer) : m_layer(layer) {}

    qsizetype of(QQuickItem *child)
    {
        if (m_table.isEmpty() && ++m_scans <= ScansBeforeTable)
            return m_layer->childItems().lastIndexOf(child);
        if (m_table.isEmpty()) {
            const QList<QQuickItem *> children = m_layer->childItems();
            m_table.reserve(children.size());
            for (qsizetype i = 0; i < children.size(); ++i)
                m_table.insert(children.at(i), i);
        }
        return m_table.value(child, -1);
    }

    void restacked()
    {
        m_table.clear();
        m_scans = 0;
    }

private:
    static constexpr int ScansBeforeTable = 16;
    const QQuickItem *m_layer;
    int m_scans = 0;
    QHash<QQuickItem *, qsizetype> m_table;
};

} // namespace

void MvPageView::placeViews(const QList<qsizetype> &ranks)
{
    // `ranks` are ascending places in the page's z order. Their items get a view first, made in
    // that order so that views made together are appended in order.
    // Each item's view is kept beside its rank: asking the item again below would visit it and
    // its view once more, which on a large page are out of the cache.
    const QList<MvItemModel *> &order = m_model->items()->zOrder();
    MvModule *module = m_model->module();
    QList<QQuickItem *> placed;
    placed.reserve(ranks.size());
    for (const qsizetype rank : ranks) {
        MvItemModel *item = order.at(rank);
        QQuickItem *view = viewIn(item, true);
        if (!view && module) {
            view = module->createItemView(item->type(), m_contentLayer);
            if (view)
                item->bindView(view);
            if (view && view->parentItem() != m_contentLayer)
                view = nullptr;
        }
        placed << view;
    }

    // The views of the other items are in order among themselves. So each of these only has
    // to lie after the nearest view below it and before the nearest view above its run of
    // consecutive ranks that is not of the run: at most one move, none when it already does.
    ChildPositions positions(m_contentLayer);
    for (qsizetype first = 0; first < ranks.size();) {
        qsizetype last = first;
        while (last + 1 < ranks.size() && ranks.at(last + 1) == ranks.at(last) + 1)
            ++last;
        QQuickItem *bound = nullptr;
        qsizetype next = last + 1;
        for (qsizetype i = ranks.at(last) + 1; i < order.size() && !bound; ++i) {
            if (next < ranks.size() && ranks.at(next) == i)
                ++next;  // placed later, and not yet in order
            else
                bound = viewIn(order.at(i), false);
        }
        // Within the run the nearest view below is the one just placed, when its item has one:
        // looking it up again would visit its item's views once more for every item of a page.
        QQuickItem *previous = nullptr;
        for (qsizetype k = first; k <= last; ++k) {
            const qsizetype rank = ranks.at(k);
            QQuickItem *view = placed.at(k);
            QQuickItem *below = std::exchange(previous, view);
            if (!view)
                continue;
            for (qsizetype i = rank - 1; i >= 0 && !below; --i)
                below = viewIn(order.at(i), false);
            const qsizetype at = positions.of(view);
            if ((below && positions.of(below) > at) || (bound && positions.of(bound) < at)) {
                if (below)
                    view->stackAfter(below);
                else
                    view->stackBefore(bound);
                positions.restacked();
            }
        }
        first = last + 1;
    }
}

// ---- painting -------------------------------------------------------------------------------

QSGNode *MvPageView::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    if (width() <= 0 || height() <= 0 || !m_model) {
        delete oldNode;
        return nullptr;
    }
    if (oldNode && !m_repaint) {
        bool restyled = true;
        if (m_colorChanged) {
            m_colorChanged = false;
            restyled = NanoPainter::updateFillStyle(this, oldNode, kColorPath,
                                                    NanoBrush(m_backgroundColor));
        }
        if (restyled)
            return oldNode;
    }
    return paintBackground(oldNode);
}

QSGNode *MvPageView::paintBackground(QSGNode *oldNode)
{
    m_repaint = false;
    m_colorChanged = false;
    NanoPainter painter(this, oldNode, 0.0f);
    painter.beginPath(kColorPath);
    painter.addRect(0, 0, width(), height());
    painter.setFillStyle(NanoBrush(m_backgroundColor.isValid() ? m_backgroundColor
                                                               : QColor(Qt::transparent)));
    painter.fill();
    // Image and pattern are placed by the layers' transform; without one there is no place.
    // A page that left its scene keeps its last layout but has no viewport to place them in.
    if (m_laidOut && m_model->scene() && isUsable(m_model->scene()->viewport())) {
        paintImage(painter);
        paintPattern(painter);
    }
    return painter.paintNode();
}

QPointF MvPageView::mapPagePoint(const QPointF &page) const
{
    return m_backgroundLayer->position() + page * m_backgroundLayer->scale();
}

void MvPageView::paintImage(NanoPainter &painter) const
{
    if (m_image.isNull())
        return;
    const QSizeF viewport = m_model->scene()->viewport();
    const QRectF visible = m_model->visibleRect();
    const double k = m_backgroundLayer->scale();
    const double fit = std::min(width() / viewport.width(), height() / viewport.height());
    // An image larger than the viewport is shrunk to it in that dimension, never enlarged.
    const double drawnWidth = std::min(m_image.width(), int(viewport.width())) * k;
    const double drawnHeight = std::min(m_image.height(), int(viewport.height())) * k;
    const double left = (viewport.width() * k - drawnWidth) / 2
        + (width() - viewport.width() * fit) / 2 - visible.x() * k;
    const double top = (viewport.height() * k - drawnHeight) / 2
        + (height() - viewport.height() * fit) / 2 - visible.y() * k;
    const QRectF drawn(left, top, drawnWidth, drawnHeight);
    painter.beginPath(kImagePath);
    painter.addRect(drawn);
    painter.setFillStyle(NanoBrush::imagePattern(m_image, drawn, 0, 1));
    painter.fill();
}

void MvPageView::paintPattern(NanoPainter &painter) const
{
    if (m_backgroundStyle == MvPageModel::StyleNone)
        return;
    // Over the visible rectangle widened to the view's aspect, so the letterbox is covered too.
    const QRectF area = m_model->mapVisibleRect(size(), m_model->visibleRect(), true);
    painter.setStrokeStyle(NanoBrush(m_patternColor));
    switch (m_backgroundStyle) {
    case MvPageModel::StyleGrid:
        paintLines(painter, area, true, true);
        break;
    case MvPageModel::StyleSpot:
        paintDots(painter, area);
        break;
    case MvPageModel::StyleHLine:
        paintLines(painter, area, false, true);
        break;
    case MvPageModel::StyleVLine:
        paintLines(painter, area, true, false);
        break;
    case MvPageModel::StyleTriangle:
        paintTriangles(painter, area);
        break;
    case MvPageModel::StyleWideRuled:
        paintWideRuled(painter, area);
        break;
    case MvPageModel::StyleNone:
        break;
    }
}

void MvPageView::strokeLine(NanoPainter &painter, const QPointF &from, const QPointF &to,
                            double width) const
{
    painter.beginPath(kStylePath);
    painter.moveTo(from);
    painter.lineTo(to);
    painter.setStrokeWidth(width);
    painter.stroke();
}

void MvPageView::paintLines(NanoPainter &painter, const QRectF &area, bool vertical,
                            bool horizontal) const
{
    const double k = m_backgroundLayer->scale();
    const double m = std::min(k, 1.0);
    const double base = width() / 24;
    const double step = k <= 0.25 ? base : k <= 0.5 ? base / 2 : k < 1 ? base / 4 : base / 5;
    if (step * k < MinPatternSpacing)
        return;
    const auto lineWidth = [&](double at) {
        return (isMultipleOf(at, base) ? m_lineWidth : m_minorLineWidth) * m;
    };
    if (vertical) {
        for (double i = firstMultiple(area.left(), step); i * step < area.right(); ++i) {
            const double x = mapPagePoint(QPointF(i * step, 0)).x();
            strokeLine(painter, QPointF(x, 0), QPointF(x, height()), lineWidth(i * step));
        }
    }
    if (horizontal) {
        for (double i = firstMultiple(area.top(), step); i * step < area.bottom(); ++i) {
            const double y = mapPagePoint(QPointF(0, i * step)).y();
            strokeLine(painter, QPointF(0, y), QPointF(width(), y), lineWidth(i * step));
        }
    }
}

void MvPageView::paintWideRuled(NanoPainter &painter, const QRectF &area) const
{
    const double k = m_backgroundLayer->scale();
    const double base = width() / 24;
    if (base * k < MinPatternSpacing)
        return;
    const double lineWidth = m_lineWidth * std::min(k, 1.0);
    for (double i = firstMultiple(area.top(), base); i * base < area.bottom(); ++i) {
        const double y = mapPagePoint(QPointF(0, i * base)).y();
        strokeLine(painter, QPointF(0, y), QPointF(width(), y), lineWidth);
    }
}

void MvPageView::paintDots(NanoPainter &painter, const QRectF &area) const
{
    const double k = m_backgroundLayer->scale();
    const double base = width() / 24;
    if (base * k < MinPatternSpacing)
        return;
    double dot = m_dotSize;
    if (k >= 0.2 && k <= 0.25)
        dot *= 1.25;
    else if (k >= 0.15 && k < 0.2)
        dot *= 1.6719;
    const double side = dot * k;
    painter.beginPath(kSpotPath);
    for (double j = firstMultiple(area.top(), base); j * base < area.bottom(); ++j) {
        for (double i = firstMultiple(area.left(), base); i * base < area.right(); ++i) {
            const QPointF centre = mapPagePoint(QPointF(i * base, j * base));
            painter.addRect(centre.x() - side / 2, centre.y() - side / 2, side, side);
        }
    }
    painter.setStrokeWidth(0);
    painter.setFillStyle(NanoBrush(m_patternColor));
    painter.fill();
}

void MvPageView::paintTriangles(NanoPainter &painter, const QRectF &area) const
{
    const double k = m_backgroundLayer->scale();
    const double lineWidth = m_lineWidth * std::min(k, 1.0);
    const double side = width() * 3 / 128;
    const double rowHeight = kSqrt3 * side / 2;
    if (rowHeight * k < MinPatternSpacing)
        return;
    for (double j = firstMultiple(area.top(), rowHeight); j * rowHeight < area.bottom(); ++j) {
        const double y = mapPagePoint(QPointF(0, j * rowHeight)).y();
        strokeLine(painter, QPointF(0, y), QPointF(width(), y), lineWidth);
    }

    // Both 60-degree families in one path: every line crosses the whole view height.
    const double h = height();
    painter.beginPath(kStylePath);
    const double fallingEnd = area.right() + area.bottom() / kSqrt3;
    for (double i = firstMultiple(area.left() + area.top() / kSqrt3, side); i * side < fallingEnd;
         ++i) {
        const QPointF p = mapPagePoint(QPointF(i * side, 0));
        const double x = p.x() + p.y() / kSqrt3;
        painter.moveTo(QPointF(x, 0));
        painter.lineTo(QPointF(x - h / kSqrt3, h));
    }
    const double risingEnd = area.right() - area.top() / kSqrt3;
    for (double i = firstMultiple(area.left() - area.bottom() / kSqrt3, side); i * side < risingEnd;
         ++i) {
        const QPointF p = mapPagePoint(QPointF(i * side, 0));
        const double x = p.x() - p.y() / kSqrt3;
        painter.moveTo(QPointF(x, 0));
        painter.lineTo(QPointF(x + h / kSqrt3, h));
    }
    painter.setStrokeWidth(lineWidth);
    painter.stroke();
}
