/*
 * Builds the small site the browser tests load, entirely from strings and one image made in
 * memory. Starting the server comes first, then each path gets a fixed default response, most of
 * them through one helper that wraps title, body and optional script in HTML. The tests wait for a
 * page's title to know it has arrived, so the titles differ from page to page.
 */
#include "BrowserPages.h"

#include <QBuffer>
#include <QColor>
#include <QImage>

bool BrowserPages::listen()
{
    if (!m_server.listen())
        return false;
    // The QByteArray makes + join text, as two plain char pointers cannot be added. The block
    // spans x 40 to 240 and y 40 to 160, so its centre is (140, 100), the point the screenshot
    // test samples.
    addPage(QStringLiteral("/home.html"), "Home",
            QByteArray("<div style='position:absolute;inset:0;background:") + HomeColour + "'></div>"
            "<div style='position:absolute;left:40px;top:40px;width:200px;height:120px;"
            "background:#f4a261'></div>");
    // Records what the page's own scripts can reach and every press it gets.
    addPage(QStringLiteral("/page.html"), "Page",
            "<input id='field' style='width:300px'>"
            "<p id='words' style='font-size:32px'>Words to copy</p>",
            "window.seen = typeof qt + ',' + typeof QWebChannel + ',' + typeof mirvaleKeyboard;"
            "window.downs = 0;"
            "document.addEventListener('mousedown', function() { window.downs++; });");
    addPage(QStringLiteral("/opener.html"), "Opener",
            "<a id='out' href='/target.html' target='_blank'>elsewhere</a>");
    addPage(QStringLiteral("/target.html"), "Target", "<p>arrived</p>");
    // The picture fills (0, 0) to (300, 200) and the words start below it at y 260, so a right
    // click at (150, 100) hits only the picture.
    addPage(QStringLiteral("/picture.html"), "Picture",
            "<img id='pic' src='/picture.png' style='position:absolute;left:0;top:0;"
            "width:300px;height:200px'>"
            "<p id='words' style='position:absolute;left:0;top:260px;font-size:32px'>"
            "Words to copy</p>");
    addPage(QStringLiteral("/permissions.html"), "Permissions", "<p>asking</p>");
    addPage(QStringLiteral("/blank.html"), "Blank", "");

    QImage picture(60, 40, QImage::Format_RGB32);
    picture.fill(QColor(QLatin1String(PictureColour)));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    m_server.setDefaultResponse(QStringLiteral("/picture.png"),
                                LoopbackHttpServer::Response::text(png, 200, "image/png"));

    m_server.setDefaultResponse(QStringLiteral("/search"),
                                LoopbackHttpServer::Response::text(
                                    "<html><head><title>Search</title></head><body></body></html>",
                                    200, "text/html"));
    LoopbackHttpServer::Response download = LoopbackHttpServer::Response::text(
        QByteArray(4096, 'x'), 200, "application/octet-stream");
    // The attachment header makes the engine treat the reply as a download instead of a page to
    // show.
    download.headers.append(qMakePair(QByteArray("Content-Disposition"), QByteArray("attachment; filename=\"lesson.bin\"")));
    m_server.setDefaultResponse(QStringLiteral("/lesson.bin"), download);
    return true;
}

// Title, body and script go in unescaped, so they must be valid HTML already. The script follows
// the body, so its elements exist when it runs.
void BrowserPages::addPage(const QString &path, const QByteArray &title, const QByteArray &body,
                           const QByteArray &script)
{
    const QByteArray html = "<html><head><title>" + title + "</title></head>"
                            "<body style='margin:0'>" + body
                            + (script.isEmpty() ? QByteArray() : "<script>" + script + "</script>")
                            + "</body></html>";
    m_server.setDefaultResponse(path, LoopbackHttpServer::Response::text(html, 200, "text/html"));
}
