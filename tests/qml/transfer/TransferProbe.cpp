/*
 * Solid-colour pictures are built here in memory and sent out four ways: as server responses,
 * files, clipboard contents and dragged data made by the caller. Images that come back from a file
 * or the clipboard are reduced to a plain map that QML can compare. The server's responses are set
 * once in the constructor, while its request record grows until clearRequests(), so a test that
 * counts requests should clear them first.
 */
#include "TransferProbe.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QQuickItem>
#include <QQuickWindow>
#include <qpa/qplatformdrag.h>
#include <qpa/qwindowsysteminterface.h>

namespace {

// PNG keeps the exact colour, but JPEG is lossy, so a pixel read back from that picture may differ
// slightly from the one filled in.
QByteArray encoded(int w, int h, const QColor &color, const char *format)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QVariantMap describe(const QImage &image, int x, int y)
{
    QVariantMap info;
    info.insert(QStringLiteral("exists"), !image.isNull());
    info.insert(QStringLiteral("width"), image.width());
    info.insert(QStringLiteral("height"), image.height());
    // The key is left out for a null image or a point outside it, so QML reads undefined: in a 40
    // x 30 picture (39, 29) has a colour and (40, 0) has none.
    if (image.valid(x, y))
        info.insert(QStringLiteral("color"), image.pixelColor(x, y).name());
    return info;
}

} // namespace

TransferProbe::TransferProbe(QObject *parent)
    : QObject(parent)
{
    m_server.listen();
    m_server.setDefaultResponse(QStringLiteral("/red.png"),
        LoopbackHttpServer::Response::text(encoded(40, 30, Qt::red, "PNG"), 200, "image/png"));
    m_server.setDefaultResponse(QStringLiteral("/blue.jpg"),
        LoopbackHttpServer::Response::text(encoded(24, 16, Qt::blue, "JPEG"), 200, "image/jpeg"));
    // Status and type claim a good picture, so the failure comes from decoding the body and not
    // from the HTTP answer.
    m_server.setDefaultResponse(QStringLiteral("/garbage.png"),
        LoopbackHttpServer::Response::text("no picture here", 200, "image/png"));
    m_server.setDefaultResponse(QStringLiteral("/hang.png"), LoopbackHttpServer::Response::hanging());
}

QUrl TransferProbe::url(const QString &path) const
{
    return m_server.url(path);
}

int TransferProbe::requestCount(const QString &path) const
{
    return int(m_server.requests(path).size());
}

int TransferProbe::allRequestCount() const
{
    return int(m_server.requests().size());
}

void TransferProbe::clearRequests()
{
    m_server.clearRequests();
}

QUrl TransferProbe::writeImage(const QString &name, int w, int h, const QString &color)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(color));
    const QString path = m_files.filePath(name);
    // QImage picks the format from the suffix of name; an unknown suffix makes the save fail and
    // yields an empty URL.
    return image.save(path) ? QUrl::fromLocalFile(path) : QUrl();
}

QVariantMap TransferProbe::imageInfo(const QUrl &url, int x, int y) const
{
    return describe(QImage(url.toLocalFile()), x, y);
}

QVariantMap TransferProbe::clipboardImage(int x, int y) const
{
    return describe(QGuiApplication::clipboard()->image(), x, y);
}

void TransferProbe::setClipboardImage(int w, int h, const QString &color)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(color));
    QGuiApplication::clipboard()->setImage(image);
}

void TransferProbe::setClipboardText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}

void TransferProbe::setClipboardTextAndImage(const QString &text, int w, int h, const QString &color)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(color));
    // One object carries both formats, since a second call to set the clipboard would replace the
    // first. The clipboard takes ownership of it.
    auto *data = new QMimeData;
    data->setImageData(image);
    data->setText(text);
    QGuiApplication::clipboard()->setMimeData(data);
}

void TransferProbe::clearClipboard()
{
    QGuiApplication::clipboard()->clear();
}

bool TransferProbe::dragAndDrop(QObject *object, double x, double y, const QList<QUrl> &urls,
                                const QString &text)
{
    auto *item = qobject_cast<QQuickItem *>(object);
    QQuickWindow *window = item ? item->window() : nullptr;
    // A null object, one that is not an item, or an item outside a window ends here with false,
    // the same result as a refused drop.
    if (!window)
        return false;
    QMimeData data;
    if (!urls.isEmpty())
        data.setUrls(urls);
    if (!text.isEmpty())
        data.setText(text);
    // Rounded to whole pixels: an unscaled item at (100, 50) with x 10.4 and y 5 gives (110, 55),
    // so the drag enters at (106, 51).
    const QPoint at = item->mapToScene(QPointF(x, y)).toPoint();
    // Enter, a move inside, then the drop, as a drag from another program arrives.
    QWindowSystemInterface::handleDrag(window, &data, at - QPoint(4, 4), Qt::CopyAction,
                                       Qt::LeftButton, Qt::NoModifier);
    QWindowSystemInterface::handleDrag(window, &data, at, Qt::CopyAction, Qt::LeftButton,
                                       Qt::NoModifier);
    const QPlatformDropQtResponse response = QWindowSystemInterface::handleDrop(
        window, &data, at, Qt::CopyAction, Qt::LeftButton, Qt::NoModifier);
    return response.isAccepted();
}
