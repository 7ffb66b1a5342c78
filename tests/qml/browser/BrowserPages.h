#pragma once

#include "LoopbackHttpServer.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

// The web pages the browser tests visit, served on 127.0.0.1: plain coloured pages, a blank page, a page with
// a text field and words to select, a page that opens a new window, a picture, a search page, a
// download and a page that asks for the camera, location and notifications. No test reaches
// the network.
class BrowserPages
{
public:
    // The home page's colour, which screenshots of it show.
    static constexpr const char *HomeColour = "#2a9d8f";
    static constexpr const char *PictureColour = "#e63946";

    bool listen();
    QUrl url(const QString &path) const { return m_server.url(path); }
    LoopbackHttpServer &server() { return m_server; }

private:
    void addPage(const QString &path, const QByteArray &title, const QByteArray &body,
                 const QByteArray &script = {});

    LoopbackHttpServer m_server;
};
