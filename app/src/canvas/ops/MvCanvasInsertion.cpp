/*
 * Turns a request for a new canvas item into a model with a view on the shown page, recorded in a
 * transaction. The insert functions for single item types complete a copy of the caller's property
 * map with what their type needs and pass it to insertItem, directly or through insertShaped,
 * which afterwards fits an outline. Keys with the hint prefix steer size, place and selection and
 * are removed before the model is made. A size, width or height in the map keeps insertItem from
 * working out a default rectangle, so geometry written by an earlier function stands. A null
 * result means that nothing was inserted.
 */
#include "MvCanvasInsertion.h"

#include <QFileInfo>
#include <QImageReader>
#include <QQuickItem>

#include <algorithm> // for min, max
#include <cmath>     // for abs, isfinite

#include "KelboPolygon.h"
#include "MvCanvasView.h"
#include "MvItemModel.h"
#include "MvItemModelList.h"
#include "MvModule.h"
#include "MvPageModel.h"
#include "MvPolygonModel.h"
#include "MvPolylineModel.h"
#include "MvPresetOutlines.h"
#include "MvSceneModel.h"
#include "MvSelectionView.h"
#include "XS.h"
#include "XTransaction.h"

namespace {

const QString HintPrefix = QStringLiteral("hint_");

// A missing key, a value that does not convert to a number, and NaN or infinity all give the
// fallback, so the callers can calculate with the result unchecked. Range is not tested: a zero or
// negative hint comes through as it is.
double hintNumber(const QVariantMap &hints, const char *key, double fallback)
{
    const QVariant value = hints.value(QLatin1String(key));
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok && std::isfinite(number) ? number : fallback;
}

bool isPositiveSize(const QSizeF &size)
{
    // Infinity would pass the greater-than tests, so finiteness is tested on its own. The sizes
    // that pass can be divided by.
    return std::isfinite(size.width()) && std::isfinite(size.height()) && size.width() > 0
           && size.height() > 0;
}

// The same number within one part in 10^12.
bool sameRatio(double a, double b)
{
    // The tolerance scales with the larger number. Two zeros count as equal because the comparison
    // includes equality.
    return std::abs(a - b) <= 1e-12 * std::max(std::abs(a), std::abs(b));
}

// An SVG has no pixel size of its own: its nominal size is scaled to fit 1536 x 864 (a large
// share of the viewport) before it is fitted like a raster image.
QSizeF svgDisplaySize(const QSizeF &size)
{
    // The smaller factor keeps both sides within the box, and it enlarges as well as shrinks: 300
    // x 150 gives min(5.12, 5.76) = 5.12, hence 1536 x 768. Both sides must be above zero.
    const double factor = std::min(1536.0 / size.width(), 864.0 / size.height());
    return size * factor;
}

// `props` with `key` set to `value`.
QVariantMap withValue(QVariantMap props, const QString &key, const QVariant &value)
{
    props.insert(key, value);
    return props;
}

// Takes the view out of the scene at once but leaves its deletion to the event loop, so code still
// running on the view does not lose it. Null is accepted, which lets a failed insertion call this
// without knowing how far it got.
void dropView(QQuickItem *view)
{
    if (!view)
        return;
    view->setParentItem(nullptr);
    view->deleteLater();
}

} // namespace

MvCanvasInsertion::MvCanvasInsertion(MvCanvasView *canvas)
    : m_canvas(canvas)
{
}

// ---- geometry ----

QRectF MvCanvasInsertion::fitImageRect(const QSizeF &size, const QRectF &visibleRect,
                                       const QVariantMap &hints)
{
    // The null rectangle tells the caller that there is no size to work with; insertImage tests
    // for it and then leaves the geometry to insertItem.
    if (!isPositiveSize(size))
        return QRectF();
    // Without a usable view there is nothing to fit into, so the item keeps its own size at the
    // origin.
    if (!isPositiveSize(visibleRect.size()) || !std::isfinite(visibleRect.x())
        || !std::isfinite(visibleRect.y()))
        return QRectF(QPointF(0, 0), size);

    const double rmin = hintNumber(hints, "hint_size_ratio_min", 0.01);
    const double rmax = hintNumber(hints, "hint_size_ratio_max", 1.0);
    const QRectF &v = visibleRect;
    // The scale at which the item just fits into the rmin share of the view. It is a floor for
    // tiny images, not a limit for large ones.
    const double lower = std::min(v.height() * rmin / size.height(), v.width() * rmin / size.width());
    // The scale at which the item fits into the rmax share of the view; the 1.0 keeps this bound
    // from enlarging anything.
    const double upper = std::min({1.0, v.width() * rmax / size.width(),
                                   v.height() * rmax / size.height()});
    // The floor wins over the no-enlarging rule. In a 1000 x 800 view with the default ratios, a 2
    // x 2 image has lower 4 and upper 1 and becomes 8 x 8, while a 4000 x 2000 image has lower
    // 0.0025 and upper 0.25 and becomes 1000 x 500.
    const double factor = std::max(lower, upper);
    QRectF result(QPointF(0, 0), size * factor);

    const QVariant position = hints.value(QStringLiteral("hint_position"));
    if (!position.isValid() || !position.canConvert<QPointF>()) {
        result.moveCenter(v.center());
        return result;
    }
    // The hinted position is the item's centre, not its top-left corner. Only this branch needs
    // the shifts below, as they undo what an off-centre position can push out of view.
    result.moveCenter(position.toPointF());
    // The order matters: an item larger than V ends up at V's top-left.
    if (result.right() > v.right())
        result.moveRight(v.right());
    if (result.bottom() > v.bottom())
        result.moveBottom(v.bottom());
    // Runs after the right edge was handled, so it has the last word. With a view from 0 to 100
    // and an item 150 wide centred at 50, the right edge moves to 100, which puts the left edge at
    // -50, and this step brings it back to 0.
    if (result.left() < v.left())
        result.moveLeft(v.left());
    if (result.top() < v.top())
        result.moveTop(v.top());
    return result;
}

// Starts from a share of the visible rectangle, reshapes it to the aspect (width divided by
// height) and lets fitImageRect place it. An aspect of zero means that the caller has no wish, and
// the aspect hint is asked instead. In a 1000 x 800 view the default share is 300 x 240.
QRectF MvCanvasInsertion::defaultRect(const QRectF &visibleRect, const QVariantMap &hints,
                                      double aspect)
{
    QSizeF size = visibleRect.size() * hintNumber(hints, "hint_size_ratio", 0.3);
    if (std::abs(aspect) <= 1e-12)
        aspect = hintNumber(hints, "hint_size_ratio_aspect", 0.0);
    // A negative aspect has no shape to give: it keeps the visible rectangle's proportions.
    if (aspect > 1e-12) {
        // A square takes the smaller side, so 300 x 240 becomes 240 x 240. Going through the width
        // as below would give 300 x 300.
        if (sameRatio(aspect, 1.0)) {
            const double side = std::min(size.width(), size.height());
            size = QSizeF(side, side);
        } else {
            // The width is kept and the height follows, so aspect 2 turns 300 x 240 into 300 x
            // 150. A very tall shape can outgrow the view here: aspect 0.1 gives 300 x 3000, which
            // fitImageRect scales down to 80 x 800 in a 1000 x 800 view.
            size.setHeight(size.width() / aspect);
        }
    }
    return fitImageRect(size, visibleRect, hints);
}

// Asks the image reader for the size instead of loading the picture. An invalid size covers a URL
// without a local path, a path that is no file and an image whose size can't be read. On those
// paths the format argument is left untouched, and it may be null.
QSize MvCanvasInsertion::imageFileSize(const QUrl &url, QByteArray *format)
{
    const QString path = XS::resolveLocalFile(url);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return QSize();
    QImageReader reader(path);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() <= 0 || size.height() <= 0)
        return QSize();
    if (format)
        *format = reader.format();
    return size;
}

QVariantMap MvCanvasInsertion::withoutHints(const QVariantMap &props)
{
    QVariantMap result = props;
    for (auto it = result.begin(); it != result.end();) {
        // Erasing already yields the next entry, so the iterator advances only in the other
        // branch; advancing in both would skip a key after each removal.
        if (it.key().startsWith(HintPrefix, Qt::CaseSensitive))
            it = result.erase(it);
        else
            ++it;
    }
    return result;
}

// The type of the data picks the source of the outline: a string names a preset drawn into the
// rectangle, a number is the side count of a regular polygon in it, and anything else is read as
// points, for which the rectangle is not used. An unknown name is logged and gives an empty
// polygon.
QPolygonF MvCanvasInsertion::shapePolygon(const QRectF &rect, const QVariant &data)
{
    // The stored type is tested rather than convertibility, since a string such as "5" would also
    // convert to a number. It is therefore looked up as a preset name and not taken as five sides.
    if (data.metaType().id() == QMetaType::QString) {
        static const QStringList names = {
            QStringLiteral("rightTriangle"), QStringLiteral("parallelogram"),
            QStringLiteral("trapezoid"),     QStringLiteral("roundRectangle"),
            QStringLiteral("star"),          QStringLiteral("moon"),
            QStringLiteral("heart"),         QStringLiteral("lightning"),
            QStringLiteral("plus"),          QStringLiteral("minus"),
            QStringLiteral("cross"),         QStringLiteral("check"),
            QStringLiteral("direction"),     QStringLiteral("arrow"),
            QStringLiteral("doubleArrow"),
        };
        const QString name = data.toString();
        if (!names.contains(name)) {
            qInfo().noquote() << "[INFO] un-supported shape name" << name;
            return QPolygonF();
        }
        return KelboPolygon::makeClosed(MvPresetOutlines::outline(name, rect));
    }
    // A number of sides (also as a number from QML); lists and strings are no count.
    bool isCount = false;
    const int type = data.metaType().id();
    if (type == QMetaType::Int || type == QMetaType::UInt || type == QMetaType::LongLong
        || type == QMetaType::ULongLong || type == QMetaType::Double || type == QMetaType::Float
        || type == QMetaType::Short || type == QMetaType::UShort) {
        isCount = true;
    }
    if (isCount)
        return KelboPolygon::makeClosed(KelboPolygon::polygonFromRegular(rect, data.toInt()));
    return KelboPolygon::polygonFromVariant(data);
}

// ---- insertion ----

MvPageModel *MvCanvasInsertion::page() const
{
    return m_canvas ? m_canvas->pageModel() : nullptr;
}

QRectF MvCanvasInsertion::visibleRect() const
{
    MvPageModel *shown = page();
    return shown ? shown->visibleRect() : QRectF();
}

// Names are compared across all pages of the scene, not just the shown one. Without a scene only
// the shown page can be searched, and with no page either the name counts as free.
bool MvCanvasInsertion::isNameUsed(const QString &name) const
{
    MvSceneModel *scene = m_canvas ? m_canvas->sceneModel() : nullptr;
    if (!scene)
        return page() && page()->findByName(name);
    for (MvPageModel *each : scene->pages()->items()) {
        if (each && each->findByName(name))
            return true;
    }
    return false;
}

// One of the three keys is enough to switch the default geometry off. A position alone does not
// count as a size.
bool MvCanvasInsertion::hasExplicitSize(const QVariantMap &props)
{
    return props.contains(QStringLiteral("size")) || props.contains(QStringLiteral("width"))
           || props.contains(QStringLiteral("height"));
}

void MvCanvasInsertion::setGeometry(QVariantMap &props, const QRectF &rect)
{
    props.insert(QStringLiteral("position"), rect.topLeft());
    props.insert(QStringLiteral("size"), rect.size());
}

// A box with no area, for example from a click without a drag, is replaced by the default square.
// With neither a box nor a page the map stays unchanged, and insertItem then returns null for lack
// of a page.
void MvCanvasInsertion::placeInBox(QVariantMap &props, const QRectF &box) const
{
    if (!box.isEmpty())
        setGeometry(props, box);
    else if (page())
        setGeometry(props, defaultRect(visibleRect(), props, 1.0));
}

// Completes the properties, makes model and view, appends the model to the page and records what
// happens on do, undo and redo. The checks that can refuse without a trace come before the
// transaction is opened; a failure after that must abandon it. A type of none or an object name
// already in use gives null.
MvItemModel *MvCanvasInsertion::insertItem(int itemType, const QVariantMap &given)
{
    MvModule *module = m_canvas ? m_canvas->module() : nullptr;
    MvPageModel *target = page();
    if (!module || !target || itemType == MvModuleItem::TypeNone)
        return nullptr;
    const auto type = MvModuleItem::Type(itemType);
    QVariantMap props = given;

    const QString nameKey = QStringLiteral("objectName");
    if (props.contains(nameKey) && isNameUsed(props.value(nameKey).toString()))
        return nullptr;

    if (!hasExplicitSize(props) && !props.value(QStringLiteral("hint_size_implicit")).toBool()) {
        const QRectF rect = defaultRect(visibleRect(), props);
        // A coordinate given by the caller is kept and only the missing one is filled in: with x
        // given, y comes from the default rectangle. With both given, only the size is added.
        const bool hasX = props.contains(QStringLiteral("x"));
        const bool hasY = props.contains(QStringLiteral("y"));
        if (!hasX && !hasY)
            props.insert(QStringLiteral("position"), rect.topLeft());
        else if (!hasX)
            props.insert(QStringLiteral("x"), rect.x());
        else if (!hasY)
            props.insert(QStringLiteral("y"), rect.y());
        props.insert(QStringLiteral("size"), rect.size());
    }
    // Must be read before the next step, which strips this hint along with the others.
    const bool select = props.value(QStringLiteral("hint_select")).toBool();
    props = withoutHints(props);

    QQuickItem *content = m_canvas->pageContentLayer();
    if (!content) {
        qWarning("[FAIL] no page view to show a new item in");
        return nullptr;
    }
    // Inside a caller's edit this nests and joins it; abandoning it reverts only its own steps.
    XTransaction *transaction = target->createTransaction(QStringLiteral("Insert item"));
    if (!transaction)
        return nullptr;

    MvItemModel *model = module->createItemModel(type, target, props);
    QQuickItem *view = model ? module->createItemView(type, content) : nullptr;
    if (!model || !view) {
        // The registry said why; nothing of the half-made item may stay behind.
        qWarning("[FAIL] unable to insert an item of type %d", itemType);
        // Either half may be missing here, and both calls cope with null. The model was not yet
        // appended to the page, so deleting it leaves no entry in the item list.
        dropView(view);
        delete model;
        transaction->abandon();
        return nullptr;
    }

    m_canvas->applyDrawingDefaults(model, props.keys());
    // A z from the caller is kept. Otherwise the next z order is taken while the model is still
    // outside the list, so the new item does not count itself.
    if (!props.contains(QStringLiteral("z")))
        model->setZ(target->items()->nextZOrder());
    model->bindView(view);
    target->items()->append(model);

    // The steps below are kept for undo and redo and can run long after this call, when the
    // canvas, item or page may have been destroyed. Guarded pointers then read as null, which is
    // why each step tests them first.
    const QPointer<MvCanvasView> canvas(m_canvas);
    const QPointer<MvItemModel> item(model);
    const QPointer<MvPageModel> guardedPage(target);
    // Content that is ready is announced through the coordinator and selected by request. Content
    // that is not ready is not announced here; it is only selected, directly on the selection
    // view, and when no selection was asked for it gets no step but the refresh below.
    if (model->isContentValid()) {
        transaction->trackDone(target, [canvas, item, guardedPage, select]() {
            if (!canvas || !item)
                return;
            canvas->coordinator()->notifyInsertItems({item.data()});
            if (select) {
                // On redo the item is back in the list but its view is not made yet, and the
                // selection selects views.
                canvas->refreshPage(guardedPage);
                canvas->trySelectItems({item.data()});
            }
        });
        transaction->trackUndo(target, [canvas, item, guardedPage, select]() {
            if (!canvas)
                return;
            // The item may be gone while the canvas still lives. Only the notice depends on it;
            // the deselection below runs either way.
            if (item)
                canvas->coordinator()->notifyDeleteItems({item.data()}, guardedPage);
            if (select)
                canvas->tryDeselectAll();
        });
    } else if (select) {
        // Not announced yet (media still being prepared): selected without asking anyone.
        transaction->trackDone(target, [canvas, item, guardedPage]() {
            if (!canvas || !item || !canvas->selection())
                return;
            canvas->refreshPage(guardedPage);
            canvas->selection()->selectModels({item.data()}, false);
        });
        transaction->trackUndo(target, [canvas]() {
            if (canvas && canvas->selection())
                canvas->selection()->deselectAll();
        });
    }
    // After every other step: the page's views follow the item list (made on do and redo,
    // gone on undo).
    transaction->refreshDoneUndo(target, [canvas, guardedPage]() {
        if (!canvas)
            return;
        // A page that is still in the canvas is refreshed alone. When it was destroyed or is no
        // longer among the canvas's pages, the whole canvas is refreshed instead.
        if (guardedPage && canvas->indexOfPage(guardedPage) >= 0)
            canvas->refreshPage(guardedPage);
        else
            canvas->refresh();
    });
    transaction->commit();
    return model;
}

// Wraps insertItem and the fitting of the outline in one outer transaction, so that a single undo
// takes back both. The title names that outer step.
MvItemModel *MvCanvasInsertion::insertShaped(int itemType, const QString &title,
                                             const QVariant &data, const QVariantMap &given)
{
    MvPageModel *target = page();
    if (!target || !m_canvas->module())
        return nullptr;
    QVariantMap props = given;
    // Writing a square here also settles the matter for insertItem, which finds a size and does
    // not apply its own default with the view's proportions.
    if (!hasExplicitSize(props))
        setGeometry(props, defaultRect(visibleRect(), props, 1.0));
    XTransaction *transaction = target->createTransaction(title);
    if (!transaction)
        return nullptr;
    MvItemModel *model = insertItem(itemType, props);
    if (!model) {
        // No item: no empty entry on the undo stack.
        transaction->abandon();
        return nullptr;
    }
    // Read back from the finished model rather than from the map, because the geometry may have
    // been given as width and height, or only in part. The outline is built in this rectangle.
    const QRectF rect(model->position(), model->size());
    const QPolygonF outline = shapePolygon(rect, data);
    if (auto *polygon = qobject_cast<MvPolygonModel *>(model))
        polygon->fitToPoints(outline, QPointF(0, 0));
    else if (auto *polyline = qobject_cast<MvPolylineModel *>(model))
        polyline->fitToPoints(outline, QPointF(0, 0));
    transaction->commit();
    return model;
}

MvItemModel *MvCanvasInsertion::insertPolygon(const QVariant &data, const QVariantMap &props)
{
    return insertShaped(MvModuleItem::TypePolygon, QStringLiteral("Insert polygon"), data, props);
}

MvItemModel *MvCanvasInsertion::insertPolyline(const QVariant &data, const QVariantMap &props)
{
    return insertShaped(MvModuleItem::TypePolyline, QStringLiteral("Insert polyline"), data,
                        props);
}

// The two points define the line, so the implicit-size hint is set to keep insertItem from adding
// a default position and size that have nothing to do with them.
MvItemModel *MvCanvasInsertion::insertLine(const QPointF &start, const QPointF &end,
                                           const QVariantMap &given)
{
    QVariantMap props = given;
    props.insert(QStringLiteral("startPoint"), start);
    props.insert(QStringLiteral("endPoint"), end);
    props.insert(QStringLiteral("hint_size_implicit"), true);
    return insertItem(MvModuleItem::TypeLine, props);
}

MvItemModel *MvCanvasInsertion::insertRect(const QRectF &rect, const QVariantMap &given)
{
    QVariantMap props = given;
    props.insert(QStringLiteral("lineJoin"), 0);
    placeInBox(props, rect);
    return insertItem(MvModuleItem::TypeRect, props);
}

// Unlike insertRect, this leaves the line join to the caller's map; the geometry follows the same
// box rule.
MvItemModel *MvCanvasInsertion::insertOval(const QRectF &box, const QVariantMap &given)
{
    QVariantMap props = given;
    placeInBox(props, box);
    return insertItem(MvModuleItem::TypeOval, props);
}

// The text argument replaces any text entry in the map. No geometry is set here, so insertItem
// supplies the default rectangle unless the map has a size or asks for an implicit one.
MvItemModel *MvCanvasInsertion::insertText(const QString &text, const QVariantMap &given)
{
    return insertItem(MvModuleItem::TypeText, withValue(given, QStringLiteral("text"), text));
}

MvItemModel *MvCanvasInsertion::insertMemo(const QString &text, const QVariantMap &given)
{
    return insertItem(MvModuleItem::TypeMemo, withValue(given, QStringLiteral("text"), text));
}

MvItemModel *MvCanvasInsertion::insertVideo(const QUrl &url, const QVariantMap &given)
{
    return insertItem(MvModuleItem::TypeVideo, withValue(given, QStringLiteral("url"), url));
}

MvItemModel *MvCanvasInsertion::insertAudio(const QUrl &url, const QVariantMap &given)
{
    return insertItem(MvModuleItem::TypeAudio, withValue(given, QStringLiteral("url"), url));
}

// Sizes a local image from its own pixels: in a 1000 x 800 view a 400 x 300 picture keeps its size
// and a larger one is scaled down. The hints must be applied here, since insertItem skips its
// default rectangle once a size is set.
MvItemModel *MvCanvasInsertion::insertImage(const QUrl &url, const QVariantMap &given)
{
    QVariantMap props = withValue(given, QStringLiteral("url"), url);
    if (page() && !hasExplicitSize(props)
        && !props.value(QStringLiteral("hint_size_implicit")).toBool()) {
        QByteArray format;
        const QSize natural = imageFileSize(url, &format);
        // Unreadable, corrupt or empty images get the default rectangle, like remote ones.
        if (natural.isValid()) {
            QSizeF size(natural);
            // The enlarged size is still fitted afterwards: a nominal 300 x 150 becomes 1536 x 768
            // and then 1000 x 500 in a 1000 x 800 view.
            if (format == "svg")
                size = svgDisplaySize(size);
            const QRectF rect = fitImageRect(size, visibleRect(), props);
            if (!rect.isNull())
                setGeometry(props, rect);
        }
    }
    return insertItem(MvModuleItem::TypeImage, props);
}

// Takes only the proportions from the file, while the size is the usual share of the view: a 200 x
// 100 drawing becomes 300 x 150 in a 1000 x 800 view. A local file without a readable size gets a
// square; a URL without a local path is left to insertItem's default.
MvItemModel *MvCanvasInsertion::insertVectorImage(const QUrl &url, const QVariantMap &given)
{
    QVariantMap props = withValue(given, QStringLiteral("url"), url);
    if (page() && !hasExplicitSize(props)
        && !props.value(QStringLiteral("hint_size_implicit")).toBool()
        && !XS::resolveLocalFile(url).isEmpty()) {
        const QSize natural = imageFileSize(url);
        const double aspect =
            natural.isValid() ? double(natural.width()) / double(natural.height()) : 1.0;
        setGeometry(props, defaultRect(visibleRect(), props, aspect));
    }
    return insertItem(MvModuleItem::TypeVectorImage, props);
}

MvItemModel *MvCanvasInsertion::insertYoutube(const QVariantMap &props)
{
    return insertItem(MvModuleItem::TypeYoutube, props);
}

MvItemModel *MvCanvasInsertion::insertBookmark(const QVariantMap &props)
{
    return insertItem(MvModuleItem::TypeBookmark, props);
}

// Builds an even grid from the minimum cell sizes and centres it in the visible rectangle. The
// size is not fitted to the view, so a table 1200 wide in a view 1000 wide starts 100 before its
// left edge. The computed entries replace those of the same name in the map.
MvItemModel *MvCanvasInsertion::insertTable(int rows, int columns, double minCellHeight,
                                            double minCellWidth, const QVariantMap &given)
{
    // At least one row and one column keep the node lists filled, as reading their last entry
    // below requires.
    rows = std::max(rows, 1);
    columns = std::max(columns, 1);
    QVariantMap props = given;
    QList<qreal> columnNodes;
    // Nodes are running totals, not widths: three columns of 100 give 100, 200 and 300, and the
    // last one is the table's width. The row nodes work the same way.
    for (int c = 1; c <= columns; ++c)
        columnNodes << c * minCellWidth;
    QList<qreal> rowNodes;
    QList<qreal> minRowHeights;
    for (int r = 1; r <= rows; ++r) {
        rowNodes << r * minCellHeight;
        minRowHeights << minCellHeight;
    }
    const double width = columnNodes.last();
    const double height = rowNodes.last();
    const QRectF v = visibleRect();
    props.insert(QStringLiteral("lineJoin"), 0);
    props.insert(QStringLiteral("columnNodes"), QVariant::fromValue(columnNodes));
    props.insert(QStringLiteral("minCellWidth"), minCellWidth);
    props.insert(QStringLiteral("width"), width);
    props.insert(QStringLiteral("minRowHeights"), QVariant::fromValue(minRowHeights));
    props.insert(QStringLiteral("rowNodes"), QVariant::fromValue(rowNodes));
    props.insert(QStringLiteral("height"), height);
    props.insert(QStringLiteral("x"), width != 0 ? v.x() + (v.width() - width) / 2 : v.x());
    props.insert(QStringLiteral("y"), height != 0 ? v.y() + (v.height() - height) / 2 : v.y());
    QStringList texts;
    // One empty text per cell, so 2 rows and 3 columns give 6 entries.
    for (int i = 0; i < rows * columns; ++i)
        texts << QString();
    props.insert(QStringLiteral("contentTexts"), texts);
    return insertItem(MvModuleItem::TypeTable, props);
}

MvItemModel *MvCanvasInsertion::insertThreeDModel(const QUrl &url, const QVariantMap &given)
{
    return insertItem(MvModuleItem::TypeThreeD, withValue(given, QStringLiteral("url"), url));
}

// Has no box of its own, so the empty rectangle passed on selects the default square, which
// replaces a position and size in the map. The position and size ratio hints still apply, but the
// aspect hint is not consulted.
MvItemModel *MvCanvasInsertion::insertRevealer(const QVariantMap &given)
{
    QVariantMap props = given;
    props.insert(QStringLiteral("isRotatable"), false);
    props.insert(QStringLiteral("lineJoin"), 0);
    placeInBox(props, QRectF());
    return insertItem(MvModuleItem::TypeRevealer, props);
}
