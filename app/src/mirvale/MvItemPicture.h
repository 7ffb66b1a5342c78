#pragma once

#include <QImage>
#include <QObject>
#include <QRectF>
#include <QSize>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

// Pictures of an item as its window shows it. grabToImage renders the item again into a layer of
// its own, and a web view's contents (a texture the web engine hands to the scene graph) can be
// missing from that layer for a while after a page has been shown, although the window draws
// them; the window's own picture always holds what is on the screen.
//
// A web view's window can also show its page late: the web engine may hand the scene graph
// frames of the bare background (white) for a while after the page reports its first paint.
// showsOnly() tells whether the item, as its window shows it now, is still nothing but such a
// background, so that the caller can wait for the next frames before taking the picture.
//
// Usage from QML:
//   if (!MVLItemPicture.showsOnly(item, background))
//       item.grabToImage(result => MVLItemPicture.save(item, result.image, fileUrl))
// The window's picture gives every part of the item that lies inside the window; the part
// outside it, which nobody sees, comes from the item's own grab (`underlay`, may be null: then
// white).
class MvItemPicture : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLItemPicture)
    QML_SINGLETON

public:
    explicit MvItemPicture(QObject *parent = nullptr);

    // Writes the picture of item to the local file of url (format from the suffix). False, with
    // a "[FAIL]" log, for no item, an item outside any window or of no size, a URL that is not
    // a local file, or a failed write.
    Q_INVOKABLE bool save(QQuickItem *item, const QImage &underlay, const QUrl &url) const;

    // True when every pixel of the item's part inside its window is `colour` (alpha aside).
    // False for an item that is not shown, has no part inside its window, or shows anything else.
    Q_INVOKABLE bool showsOnly(QQuickItem *item, const QColor &colour) const;

    // The same question on a picture of the window (at its device pixel ratio).
    static bool showsOnly(const QImage &windowPicture, const QRectF &itemInWindow, const QColor &colour);

    // The item's picture: the part of windowPicture (at its device pixel ratio) that the item's
    // rectangle in the window covers, laid over underlay scaled to the item's size.
    static QImage compose(const QImage &windowPicture, const QRectF &itemInWindow, const QImage &underlay);
};
