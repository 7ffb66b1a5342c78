#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QMetaObject>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "MvContentLayer.h"
#include "MvPageModel.h"

class MvItemModel;
class MvScaleSettler;
class NanoPainter;
class QPropertyAnimation;

// Shows one page: one item view per item of the page in `contentLayer` (stacked in z order),
// page-background image views in `backgroundLayer`, and the page background (colour, image and
// pattern) painted by the view itself as named vector paths.
//
// Both layers carry the page-to-view transform, so a child of the content layer is positioned
// in page coordinates: the scene's viewport is letterboxed into the view (fit), then scaled by
// the page's scale and shifted so that the visible rectangle's top-left is at the viewport's.
// Nothing is laid out while the view, the viewport or the visible rectangle is empty, so no
// layer ever gets a zero, infinite or NaN transform.
//
// Painting builds the nodes "bgColor" (the whole view), "bgImage" (the background image centred
// in the viewport), one "bgStyleColor" per pattern line and one "bgStyleSpot" for all dots. A
// change of the background colour alone re-styles "bgColor" without tessellating again; the
// pattern is only repainted when the colour crosses between light and dark.
//
// The background image is read only from a resource ("qrc:") or from a regular file inside the
// scene's data folder or the application's own folders; the URL comes from documents and room
// peers, so anything else is skipped with "[SKIP]".
//
// A new layer scale (a zoom) first only scales the items' nodes; once the scale has been still
// for a moment, the items repaint for their on-screen size, those in view first and spread over
// frames (MvScaleSettler), so a zoom never waits for a full page to tessellate.
//
// A QQuickItem is already a QML parser-status object; the page view adds nothing to it.
// Main thread, except updatePaintNode (render thread, main thread blocked).
class MvPageView : public QQuickItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLPageView)
    Q_PROPERTY(MvPageModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QQuickItem *contentLayer READ contentLayer CONSTANT)
    Q_PROPERTY(QQuickItem *backgroundLayer READ backgroundLayer CONSTANT)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor NOTIFY backgroundColorChanged)
    Q_PROPERTY(MvPageModel::BackgroundStyle backgroundStyle READ backgroundStyle WRITE setBackgroundStyle NOTIFY backgroundStyleChanged)

public:
    // Pattern colours over light and dark page colours.
    static constexpr QRgb LightPatternColor = qRgba(151, 151, 151, 153);
    static constexpr QRgb DarkPatternColor = qRgba(239, 239, 239, 153);
    // The colour fade when the page's colour changes.
    static constexpr int ColorFadeMs = 200;
    // Pattern lines or dots closer on screen than this are not drawn: they would only add
    // hundreds of paths to a thumbnail without anything to see.
    static constexpr double MinPatternSpacing = 2.0;

    explicit MvPageView(QQuickItem *parent = nullptr);
    ~MvPageView() override;

    MvPageModel *model() const { return m_model; }
    void setModel(MvPageModel *model);
    QQuickItem *contentLayer() const { return m_contentLayer; }
    QQuickItem *backgroundLayer() const { return m_backgroundLayer; }
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color);
    MvPageModel::BackgroundStyle backgroundStyle() const { return m_backgroundStyle; }
    void setBackgroundStyle(MvPageModel::BackgroundStyle style);

    // The colour the pattern is drawn with: (74, 110, 228) until a background colour is set.
    QColor patternColor() const { return m_patternColor; }
    // The loaded background image (null when none, refused or unreadable).
    QImage backgroundImage() const { return m_image; }

    // The first view (content layer, then the background layer when asked) bound to the item;
    // null for a null item, without a page, or when none is.
    Q_INVOKABLE QQuickItem *findItemView(MvItemModel *itemModel, bool includingBackground) const;
    Q_INVOKABLE QQuickItem *findItemView(MvItemModel *itemModel) const;
    // Brings the content layer in line with the page's items: views of departed items go,
    // missing views are made through the page's registry and bound, and the views are stacked
    // in z order. Children that are not item views (a watermark) stay. Without a page every
    // item view of both layers goes.
    //
    // Only what changed since the last refresh is visited: the items the page's list added,
    // removed or restacked, and the children that joined or left the content layer. A new
    // page, or a change of the list's order, makes the next refresh a full one.
    Q_INVOKABLE void refresh();
    // The same from scratch: every child and every item of the page is visited.
    Q_INVOKABLE void refreshAll();
    // How often refresh() ran: benchmarks check that a bulk edit refreshes once, not per item.
    int refreshCount() const { return m_refreshCount; }

    // HSV saturation below 153 and value above 204.
    static bool isLightColor(const QColor &color);
    // The pattern colour that goes with a page colour.
    static QColor patternColorFor(const QColor &background);
    // The local path the background image may be read from ("qrc:" as ":/..."), or an empty
    // text with the reason in *reason: only resources and regular files inside one of the
    // folders (after following links) are accepted.
    static QString trustedImagePath(const QUrl &url, const QStringList &folders,
                                    QString *reason = nullptr);
    // The folders a page's background image may come from: the scene's data folder and the
    // application's temporary and home folders.
    static QStringList trustedImageFolders(const MvPageModel *page);
    // The page's background image as a URL pictures of the page may load ("qrc:" or a local
    // file), or an empty URL when this view would not read it either.
    Q_INVOKABLE QUrl trustedBackgroundImage() const;

    // Repaints the items for a new scale once it has settled.
    MvScaleSettler *scaleSettler() const { return m_scaleSettler; }

Q_SIGNALS:
    void modelChanged();
    void backgroundColorChanged();
    void backgroundStyleChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    // The full paint: colour, image and pattern into a new or reused node tree.
    virtual QSGNode *paintBackground(QSGNode *oldNode);

private:
    void connectModel();
    void disconnectModel();
    void animateBackgroundColor();
    void loadBackgroundImage();
    void sizeLayers();
    void layout();
    void positionBackgroundImages(const QRectF &visible, double scale);
    void connectItems();
    void touchItem(MvItemModel *item);
    void checkChild(QQuickItem *child);
    void onChildRemoved(QQuickItem *child);
    void onItemRemoved(MvItemModel *item);
    void needFullRefresh();
    void clearChanges();
    // Drops the views (children of the content layer; any that left it already are skipped).
    void dropViews(QList<QQuickItem *> views);
    void dropItemViews(QQuickItem *layer);
    void reconcileAll();
    void reconcileChanges();
    void placeViews(const QList<qsizetype> &ranks);
    // The places of `items` in the page's z order, ascending.
    QList<qsizetype> zRanks(const QSet<MvItemModel *> &items) const;
    QQuickItem *viewIn(MvItemModel *item, bool dropExtras);
    void adopt(MvItemModel *item, QQuickItem *child);
    // Takes the view out of the layer; only a refresh drops views, and it deletes them together
    // once it is over.
    void dropView(QQuickItem *view);
    void requestRepaint();

    void paintImage(NanoPainter &painter) const;
    void paintPattern(NanoPainter &painter) const;
    void paintLines(NanoPainter &painter, const QRectF &area, bool vertical, bool horizontal) const;
    void paintWideRuled(NanoPainter &painter, const QRectF &area) const;
    void paintDots(NanoPainter &painter, const QRectF &area) const;
    void paintTriangles(NanoPainter &painter, const QRectF &area) const;
    void strokeLine(NanoPainter &painter, const QPointF &from, const QPointF &to,
                    double width) const;
    QPointF mapPagePoint(const QPointF &page) const;

    QPointer<MvPageModel> m_model;
    int m_refreshCount = 0;
    QList<QMetaObject::Connection> m_connections;
    MvContentLayer *m_contentLayer = nullptr;
    // What changed since the last refresh: items of the list, children of the content layer
    // (unknown ones, and views of removed items, which may die before the refresh), or
    // everything. Views the refresh itself makes or drops are not recorded.
    bool m_fullRefresh = true;
    bool m_refreshing = false;
    QList<QPointer<MvItemModel>> m_changedItems;
    QSet<MvItemModel *> m_changedSet;
    QList<QPointer<QQuickItem>> m_changedChildren;
    // The views the running refresh dropped, deleted together once it is over.
    QList<QPointer<QObject>> m_dropped;
    QQuickItem *m_backgroundLayer = nullptr;
    QPropertyAnimation *m_colorAnimation = nullptr;
    MvScaleSettler *m_scaleSettler = nullptr;
    QColor m_backgroundColor;
    QImage m_image;
    MvPageModel::BackgroundStyle m_backgroundStyle = MvPageModel::StyleNone;
    QColor m_patternColor = QColor(74, 110, 228, 255);
    double m_lineWidth = 1.0;
    double m_minorLineWidth = 0.5;
    double m_dotSize = 4.0;
    bool m_laidOut = false;  // the layers carry a valid transform
    bool m_repaint = true;
    bool m_colorChanged = true;
};
