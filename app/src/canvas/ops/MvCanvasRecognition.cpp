/*
 * Turns pen strokes into canvas items, or into a formula string, by way of the recogniser tool
 * passed in. For a selection, the strokes are recognised first, then a page transaction is opened,
 * an item is inserted for each element that insertElement knows, and the source polylines are
 * removed last, so a failure on the way leaves the ink in place. For a formula the page is only
 * read. Both paths set the tool's type just before recognising, because that type stays on the
 * tool between calls.
 */
#include "MvCanvasRecognition.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QLineF>

#include "MvCanvasView.h"
#include "MvGeometry.h"
#include "MvItemModel.h"
#include "MvItemModelList.h"
#include "MvMyScriptTool.h"
#include "MvPageModel.h"
#include "MvPolylineModel.h"
#include "MvSelectionView.h"
#include "XTransaction.h"

namespace {

// Eight-digit colour strings put alpha first in Qt, so the leading 00 makes this fully
// transparent.
const QString Transparent = QStringLiteral("#00000000");

// A missing key, or a value that is no JSON number (the string "12", say), gives 0 instead of an
// error, so an incomplete element still yields coordinates.
double number(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toDouble(0);
}

// QList<MvItemModel *> does not convert to QList<QObject *>, so the pointers are converted one by
// one through the iterator range.
QList<QObject *> asObjects(const QList<MvItemModel *> &models)
{
    return QList<QObject *>(models.cbegin(), models.cend());
}

// Keeps the order and drops objects that have been deleted. The result holds raw pointers, so
// build it afresh at each use and do not store it.
template <typename T>
QList<T *> living(const QList<QPointer<T>> &objects)
{
    QList<T *> result;
    for (const QPointer<T> &object : objects) {
        if (object)
            result << object.data();
    }
    return result;
}

QVariantMap unfilled()
{
    return {{QStringLiteral("fillColor"), Transparent}};
}

} // namespace

MvCanvasRecognition::MvCanvasRecognition(MvCanvasView *canvas)
    : m_canvas(canvas)
{
}

// The first polyline in selection order decides: with a rectangle, a stroke of width 3 and one of
// width 8 selected, the lines get width 3. Without a polyline the canvas's current settings are
// used.
QVariantMap MvCanvasRecognition::lineStyle(const QList<MvItemModel *> &selected) const
{
    for (MvItemModel *model : selected) {
        if (auto *polyline = qobject_cast<MvPolylineModel *>(model)) {
            return {
                {QStringLiteral("lineWidth"), polyline->lineWidth()},
                {QStringLiteral("lineColor"), polyline->lineColor()},
                {QStringLiteral("lineCap"), int(polyline->lineCap())},
                {QStringLiteral("lineJoin"), int(polyline->lineJoin())},
            };
        }
    }
    return {
        {QStringLiteral("lineWidth"), m_canvas->lineWidth()},
        {QStringLiteral("lineColor"), m_canvas->lineColor()},
        {QStringLiteral("lineCap"), int(m_canvas->lineCap())},
        {QStringLiteral("lineJoin"), int(m_canvas->lineJoin())},
    };
}

QList<MvItemModel *> MvCanvasRecognition::insertElement(const QJsonObject &element,
                                                         MvMyScriptTool *tool,
                                                         const QRectF &bounds,
                                                         const QVariantMap &style)
{
    QList<MvItemModel *> made;
    // Null results are left out, since recognizeSelection adds up the size of this list to decide
    // whether anything was inserted.
    const auto add = [&made](MvItemModel *model) {
        if (model)
            made << model;
    };
    const auto addLine = [&](const QJsonObject &edge) {
        const QLineF line = tool->convertLine(
            QLineF(number(edge, "x1"), number(edge, "y1"), number(edge, "x2"), number(edge, "y2")));
        add(m_canvas->insertLine(line.p1(), line.p2(), style));
    };

    // Text is told by "type" and returns before "kind" is looked at. Its box comes from the
    // strokes themselves, not from the recogniser's output, so it is not converted; strokes 200
    // wide and 40 high give a font of 40 pixels.
    if (element.value(QStringLiteral("type")).toString() == QStringLiteral("Text")) {
        add(m_canvas->insertText(element.value(QStringLiteral("label")).toString(),
                                 {{QStringLiteral("x"), bounds.x()},
                                  {QStringLiteral("y"), bounds.y()},
                                  {QStringLiteral("width"), bounds.width()},
                                  {QStringLiteral("font.pixelSize"), bounds.height()}}));
        return made;
    }
    const QString kind = element.value(QStringLiteral("kind")).toString();
    if (kind == QStringLiteral("line")) {
        addLine(element);
    } else if (kind == QStringLiteral("polyedge")) {
        // Each edge becomes an item of its own, so three edges add three lines to the result.
        const QJsonArray edges = element.value(QStringLiteral("edges")).toArray();
        for (const QJsonValue &edge : edges)
            addLine(edge.toObject());
    } else if (kind == QStringLiteral("rectangle")) {
        const QRectF rect(number(element, "x"), number(element, "y"), number(element, "width"),
                          number(element, "height"));
        add(m_canvas->insertRect(tool->convertRect(rect), unfilled()));
    } else if (kind == QStringLiteral("triangle") || kind == QStringLiteral("polygon")
               || kind == QStringLiteral("parallelogram")) {
        const QJsonArray flat = element.value(QStringLiteral("points")).toArray();
        QPolygonF points;
        // The list alternates x and y. The test on i + 1 drops an unpaired last number: 0, 0, 10,
        // 0, 10 gives the points (0, 0) and (10, 0).
        for (qsizetype i = 0; i + 1 < flat.size(); i += 2)
            points << QPointF(flat.at(i).toDouble(0), flat.at(i + 1).toDouble(0));
        const QPolygonF outline = tool->convertPolygon(points);
        // No outline, no shape: an empty polygon would otherwise become a default-sized item.
        if (!outline.isEmpty())
            add(m_canvas->insertPolygon(QVariant::fromValue(outline), unfilled()));
    } else if (kind == QStringLiteral("circle")) {
        // An oval is inserted by its bounding box: centre (50, 40) with radius 10 becomes x 40, y
        // 30, width 20, height 20, before conversion.
        const double cx = number(element, "cx");
        const double cy = number(element, "cy");
        const double r = number(element, "r");
        add(m_canvas->insertOval(tool->convertRect(QRectF(cx - r, cy - r, 2 * r, 2 * r)),
                                 unfilled()));
    } else if (kind == QStringLiteral("ellipse")) {
        // The same box with two radii: centre (50, 40), rx 20 and ry 10 give x 30, y 30, width 40,
        // height 20.
        const double cx = number(element, "cx");
        const double cy = number(element, "cy");
        const double rx = number(element, "rx");
        const double ry = number(element, "ry");
        add(m_canvas->insertOval(tool->convertRect(QRectF(cx - rx, cy - ry, 2 * rx, 2 * ry)),
                                 unfilled()));
    }
    return made;
}

void MvCanvasRecognition::recognizeSelection(MvMyScriptTool *tool)
{
    if (!tool || !m_canvas)
        return;
    MvPageModel *page = m_canvas->pageModel();
    MvSelectionView *selection = m_canvas->selection();
    if (!page || !selection)
        return;
    const QList<MvItemModel *> selected = selection->models();
    const QList<QPolygonF> strokes = polylinePolygonsOnPage(asObjects(selected));
    if (strokes.isEmpty())
        return;

    tool->setType(QStringLiteral("Diagram"));
    const QJsonArray elements = tool->recognize(strokes);

    // Opened only after recognition and before the first insertion. Returning here on null is
    // harmless, as the page has not been changed yet.
    XTransaction *transaction = page->createTransaction(QStringLiteral("Recognition"));
    if (!transaction)
        return;
    // The union of all stroke boxes, used to place texts: boxes (0, 0, 10, 10) and (20, 5, 10, 10)
    // give (0, 0, 30, 15). A null box marks the start.
    QRectF bounds;
    for (const QPolygonF &stroke : strokes)
        bounds = bounds.isNull() ? stroke.boundingRect() : bounds.united(stroke.boundingRect());
    // Read while the strokes are still on the page and before insertions run QML.
    const QVariantMap style = lineStyle(selected);

    // Inserting runs QML (item views), which may delete the tool or the canvas.
    const QPointer<MvMyScriptTool> guardedTool(tool);
    int inserted = 0;
    // Both guards are tested before each element. If the tool goes away midway, the items made so
    // far count and the step is still committed; if the canvas goes away, the step is abandoned
    // below.
    for (const QJsonValue &element : elements) {
        if (!guardedTool || !m_canvas)
            break;
        inserted += int(insertElement(element.toObject(), guardedTool, bounds, style).size());
    }
    if (inserted == 0 || !m_canvas) {
        transaction->abandon();
        return;
    }

    // Only polylines are replaced; other selected items stay on the page.
    QList<MvItemModel *> polylines;
    for (MvItemModel *model : selected) {
        if (qobject_cast<MvPolylineModel *>(model))
            polylines << model;
    }
    removeStrokes(page, polylines, transaction);
    transaction->commit();
}

// Takes the strokes off the page at once, then registers callbacks that tell the coordinator and
// adjust the selection. It must run before the transaction is committed.
void MvCanvasRecognition::removeStrokes(MvPageModel *page, const QList<MvItemModel *> &polylines,
                                        XTransaction *transaction)
{
    QList<MvItemModel *> removed;
    for (MvItemModel *polyline : polylines) {
        // A polyline that is not in the page's list is left out, so the callbacks below never
        // report it as deleted or restored.
        if (page->items()->removeOne(polyline))
            removed << polyline;
    }
    if (removed.isEmpty())
        return;

    // The callbacks can run long after this stack-made object is gone, so they capture guarded
    // copies and not `this`.
    const QPointer<MvCanvasView> canvas(m_canvas);
    const QPointer<MvPageModel> guardedPage(page);
    const QList<QPointer<MvItemModel>> items(removed.cbegin(), removed.cend());
    MvSelectionView *selection = m_canvas->selection();
    // The whole selection is remembered, not just the strokes, so that undo can bring back other
    // chosen items too.
    const QList<MvItemModel *> chosen = selection ? selection->models() : QList<MvItemModel *>();
    const QList<QPointer<MvItemModel>> remembered(chosen.cbegin(), chosen.cend());
    transaction->trackDone(page, [canvas, items, guardedPage]() {
        if (!canvas)
            return;
        canvas->coordinator()->notifyDeleteItems(living(items), guardedPage);
        if (canvas->selection())
            canvas->selection()->deselectModels(living(items));
    });
    // The mirror of the step above: the strokes are announced as inserted before the selection
    // refers to them again.
    transaction->trackUndo(page, [canvas, items, remembered]() {
        if (!canvas)
            return;
        canvas->coordinator()->notifyInsertItems(living(items));
        if (canvas->selection())
            canvas->selection()->selectModels(living(remembered), false);
    });
    transaction->refreshDoneUndo(page, [canvas, guardedPage]() {
        if (canvas && guardedPage)
            canvas->refreshPage(guardedPage);
    });
}

// Works on all items of the shown page, whatever is selected, and opens no transaction.
QString MvCanvasRecognition::recognizeFormula(MvMyScriptTool *tool)
{
    MvPageModel *page = m_canvas ? m_canvas->pageModel() : nullptr;
    if (!tool || !page)
        return QString();
    const QList<QPolygonF> strokes = polylinePolygonsOnPage(asObjects(page->items()->model()));
    if (strokes.isEmpty())
        return QString();
    tool->setType(QStringLiteral("Math"));
    const QJsonArray elements = tool->recognize(strokes);
    QString text;
    for (const QJsonValue &element : elements) {
        // Elements that are no strings are skipped and the rest joined without a separator: "x+",
        // 5, "1" gives "x+1".
        if (element.isString())
            text += element.toString();
    }
    return text;
}
