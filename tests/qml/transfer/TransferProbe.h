#pragma once

#include "LoopbackHttpServer.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariantMap>

// What the transfer tests need from outside QML: a loopback server with images to fetch, the
// system clipboard, image files on disk, and drags delivered to a window as the window system
// delivers them. Handed to QML as the context property "probe".
class TransferProbe : public QObject
{
    Q_OBJECT

public:
    explicit TransferProbe(QObject *parent = nullptr);

    // The server's address of path ("/red.png": 40 x 30 red PNG; "/blue.jpg": 24 x 16 blue JPEG;
    // "/garbage.png": text sent as a PNG; "/hang.png": never answered; anything else: 404).
    Q_INVOKABLE QUrl url(const QString &path) const;
    Q_INVOKABLE int requestCount(const QString &path) const;
    Q_INVOKABLE int allRequestCount() const;
    Q_INVOKABLE void clearRequests();

    // A w x h image file of one colour in a folder of the test's own.
    Q_INVOKABLE QUrl writeImage(const QString &name, int w, int h, const QString &color);
    // {exists, width, height, color: "#rrggbb" at (x, y)} of a local image file.
    Q_INVOKABLE QVariantMap imageInfo(const QUrl &url, int x = 0, int y = 0) const;

    // The clipboard: {width, height, color at (x, y)} of its picture (width 0 without one).
    Q_INVOKABLE QVariantMap clipboardImage(int x = 0, int y = 0) const;
    Q_INVOKABLE void setClipboardImage(int w, int h, const QString &color);
    Q_INVOKABLE void setClipboardText(const QString &text);
    Q_INVOKABLE void setClipboardTextAndImage(const QString &text, int w, int h, const QString &color);
    Q_INVOKABLE void clearClipboard();

    // Drags urls and text over item at (x, y) in its coordinates and drops them there, through
    // the window system's drag and drop entry points. Whether the window accepted the drop.
    Q_INVOKABLE bool dragAndDrop(QObject *item, double x, double y, const QList<QUrl> &urls,
                                 const QString &text);

private:
    LoopbackHttpServer m_server;
    QTemporaryDir m_files;
};
