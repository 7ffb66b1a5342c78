#pragma once

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QVariantMap>

class MvCanvasView;
class MvItemModel;
class MvMyScriptTool;
class MvPageModel;
class XTransaction;

// Handwriting recognition on the canvas: the selected pen strokes become the shapes, lines and
// texts that the recogniser finds in them, and the strokes of a page become a formula text.
//
// Elements (JSON objects from MvMyScriptTool::recognize, numbers defaulting to 0): "type"
// "Text" with "label" becomes a text over the strokes' bounds; "kind" "line" (x1, y1, x2, y2)
// and "polyedge" (edges of such lines) become lines in the style of the first selected
// polyline; "rectangle" (x, y, width, height), "circle" (cx, cy, r), "ellipse" (cx, cy, rx,
// ry) and "triangle" / "polygon" / "parallelogram" (a flat "points" list) become unfilled
// shapes. Other elements are skipped. Coordinates go through the tool's convert functions.
//
// Made on the stack by the canvas for each call. Main thread only.
class MvCanvasRecognition
{
public:
    explicit MvCanvasRecognition(MvCanvasView *canvas);

    // One "Recognition" step: the elements are inserted and the selected polylines removed.
    // When no element could be inserted the step is dropped and the strokes stay (the user's
    // ink is never erased for nothing). Nothing happens without a tool, a shown page, a
    // selection or a selected polyline.
    void recognizeSelection(MvMyScriptTool *tool);
    // The concatenated string elements recognised in the shown page's polylines ("Math");
    // empty without a tool, a page or polylines.
    QString recognizeFormula(MvMyScriptTool *tool);

private:
    // The new items of one element (several for a polyedge).
    QList<MvItemModel *> insertElement(const QJsonObject &element, MvMyScriptTool *tool,
                                       const QRectF &bounds, const QVariantMap &lineStyle);
    QVariantMap lineStyle(const QList<MvItemModel *> &selected) const;
    // Removes `polylines` from the page inside `transaction`, telling the coordinator and
    // keeping the selection in step on do, undo and redo.
    void removeStrokes(MvPageModel *page, const QList<MvItemModel *> &polylines,
                       XTransaction *transaction);

    QPointer<MvCanvasView> m_canvas;
};
