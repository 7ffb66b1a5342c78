#pragma once

#include <QByteArray>
#include <QPointF>
#include <QPointer>
#include <QPolygonF>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

class MvCanvasView;
class MvItemModel;
class MvPageModel;

// The canvas's item insertion: one new item on the shown page, with a default geometry worked
// out from the page's visible rectangle and the insertion hints of the properties, the canvas's
// drawing defaults, and one undo step whose do, undo and redo reach the scene coordinator.
//
// Insertion hints are the property keys that begin with "hint_" (case-sensitive); they steer
// the geometry and the selection and never reach the model:
//   hint_select (false)            select the new item
//   hint_size_implicit (false)     keep the item's own size when no size is given
//   hint_size_ratio (0.3)          default size as a fraction of the visible rectangle
//   hint_size_ratio_aspect (0)     width / height of the default size; 0 (or less) keeps the
//                                  visible rectangle's proportions
//   hint_size_ratio_min (0.01)     lower bound of a fitted size, fraction of the visible rect
//   hint_size_ratio_max (1)        upper bound of a fitted size, fraction of the visible rect
//   hint_position (none)           centre of the new item, kept inside the visible rectangle
//
// Made on the stack by the canvas for each call; holds nothing but the canvas. Main thread only.
class MvCanvasInsertion
{
public:
    explicit MvCanvasInsertion(MvCanvasView *canvas);

    // ---- geometry (pure) ----
    // A natural size fitted into the visible rectangle: scaled by
    //   max(min(V.h rmin / h, V.w rmin / w), min(1, V.w rmax / w, V.h rmax / h))
    // (rmin, rmax from hint_size_ratio_min / _max), so it is never enlarged except to reach the
    // lower bound. Centred on hint_position, then pushed inside V (right, bottom, left, top
    // edge in that order, so a result larger than V lines up with its top-left); without
    // hint_position centred on V. A size that is not positive and finite gives the null
    // rectangle; a visible rectangle that is not gives (0, 0, size).
    static QRectF fitImageRect(const QSizeF &size, const QRectF &visibleRect,
                               const QVariantMap &hints);
    // The default rectangle of a new item: hint_size_ratio of the visible rectangle, shaped by
    // `aspect` (or, when it is 0, by hint_size_ratio_aspect; 1 makes a square of the shorter
    // side, another positive value sets height = width / aspect, 0 or less keeps V's shape),
    // then fitted as above.
    static QRectF defaultRect(const QRectF &visibleRect, const QVariantMap &hints,
                              double aspect = 0);
    // The pixel size that the image reader reports for a local file URL (and its format in
    // `format`); an invalid size for a URL that is no local file, an unreadable or corrupt
    // image, or a size that is not positive. Reads the header only.
    static QSize imageFileSize(const QUrl &url, QByteArray *format = nullptr);
    // The props without any "hint_" key.
    static QVariantMap withoutHints(const QVariantMap &props);
    // The outline that insertPolygon and insertPolyline fit their item to, in the coordinates
    // of `rect`: a preset shape name gives its outline fitted to rect, closed ("rightTriangle",
    // "parallelogram", "trapezoid", "roundRectangle", "star", "moon", "heart", "lightning",
    // "plus", "minus", "cross", "check", "direction", "arrow", "doubleArrow"; another name logs
    // "[INFO] un-supported shape name" and gives an empty polygon); a number gives the regular
    // polygon with that many sides in rect, closed; anything else is read as polygon data
    // (point lists, flat number lists) and taken as it is.
    static QPolygonF shapePolygon(const QRectF &rect, const QVariant &data);

    // ---- insertion ----
    // Null without a registry, a shown page (and its view) or for TypeNone; null when another
    // item of the scene already has the "objectName" of props. Reuses an open transaction of
    // the page (the insertion joins it), else records one titled "Insert item". When the
    // registry makes no model or view, whatever was made is deleted, only the insertion's own
    // steps are reverted and the result is null.
    MvItemModel *insertItem(int itemType, const QVariantMap &props);
    // Fitted to shapePolygon(the item's rectangle, data) in one "Insert polygon" / "Insert
    // polyline" step; nothing recorded when the item cannot be made.
    MvItemModel *insertPolygon(const QVariant &data, const QVariantMap &props);
    MvItemModel *insertPolyline(const QVariant &data, const QVariantMap &props);
    MvItemModel *insertLine(const QPointF &start, const QPointF &end, const QVariantMap &props);
    MvItemModel *insertRect(const QRectF &rect, const QVariantMap &props);
    MvItemModel *insertOval(const QRectF &box, const QVariantMap &props);
    MvItemModel *insertText(const QString &text, const QVariantMap &props);
    MvItemModel *insertMemo(const QString &text, const QVariantMap &props);
    MvItemModel *insertVideo(const QUrl &url, const QVariantMap &props);
    MvItemModel *insertAudio(const QUrl &url, const QVariantMap &props);
    // Geometry from the file's natural size (an SVG first scaled to fit 1536 x 864), fitted
    // into the visible rectangle; the default rectangle for anything unreadable.
    MvItemModel *insertImage(const QUrl &url, const QVariantMap &props);
    // The default rectangle with the file's aspect (1 when unreadable).
    MvItemModel *insertVectorImage(const QUrl &url, const QVariantMap &props);
    MvItemModel *insertYoutube(const QVariantMap &props);
    MvItemModel *insertBookmark(const QVariantMap &props);
    // rows x columns cells of minCellHeight x minCellWidth (both counts at least 1), centred.
    MvItemModel *insertTable(int rows, int columns, double minCellHeight, double minCellWidth,
                             const QVariantMap &props);
    MvItemModel *insertThreeDModel(const QUrl &url, const QVariantMap &props);
    MvItemModel *insertRevealer(const QVariantMap &props);

private:
    MvPageModel *page() const;
    QRectF visibleRect() const;
    bool isNameUsed(const QString &name) const;
    // True when props give the size ("size", "width" or "height").
    static bool hasExplicitSize(const QVariantMap &props);
    // Writes `rect` as the geometry of props: "position" and "size".
    static void setGeometry(QVariantMap &props, const QRectF &rect);
    // Writes `box` as the geometry of props; for an empty box, the default square in view when
    // there is a page.
    void placeInBox(QVariantMap &props, const QRectF &box) const;
    MvItemModel *insertShaped(int itemType, const QString &title, const QVariant &data,
                              const QVariantMap &props);

    QPointer<MvCanvasView> m_canvas;
};
