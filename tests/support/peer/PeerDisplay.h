#pragma once

#include <QList>
#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>

// An X server of one peer's own (Xvfb, without a window manager), and the hands that work the
// program on it the way a person does: pointer clicks and typed keys go in through the server
// (xdotool's XTEST input), so they reach the program as any other input would.
class PeerDisplay
{
public:
    PeerDisplay() = default;
    ~PeerDisplay();
    PeerDisplay(const PeerDisplay &) = delete;
    PeerDisplay &operator=(const PeerDisplay &) = delete;

    // Whether Xvfb and xdotool are installed.
    static bool toolsInstalled();

    // Starts the server on a free display number. False with error() when it does not come up.
    bool start(int width = 1920, int height = 1080);
    void stop();
    // ":<n>", for the DISPLAY of the program shown on it.
    QString display() const { return m_display; }
    QString error() const { return m_error; }

    // Gives the keyboard to the window (an X window id).
    bool focus(const QString &windowId);
    // Moves the pointer there and clicks the left button.
    bool click(const QPoint &point);
    // Presses the left button at the first point, moves through the others and releases at the
    // last, as a hand drawing with the mouse.
    bool drag(const QList<QPoint> &points);
    // Types the text into the window that has the keyboard.
    bool type(const QString &text);
    // Presses a key by its X name ("Return", "Escape", "ctrl+a").
    bool key(const QString &name);
    // Windows whose title contains the text, as X window ids.
    QStringList windowsNamed(const QString &title);

private:
    bool xdotool(const QStringList &arguments, QString *output = nullptr);

    QProcess m_server;
    QString m_display;
    QString m_error;
};
