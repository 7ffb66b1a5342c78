/*
 * Asks the X server whether the desktop can show the floating tool. missingSupport runs its tests
 * from the outside in, namely platform, connection, screen, window manager, compositor, and
 * returns the text of the first that fails, since each test needs what the one before it found.
 * Nothing is cached, and each server query waits for its reply.
 */
#include "MvFloatingDesktop.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace {

// xcb allocates replies with malloc and leaves them to the caller, so they need free, not delete.
// A failed request gives a null reply, which the helpers below test before reading.
template<typename T>
using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

// The 1 means "only if it exists": a name that no client has registered gives XCB_ATOM_NONE and is
// not created by asking. A failed request gives the same result.
xcb_atom_t atomNamed(xcb_connection_t *connection, const QByteArray &name)
{
    const auto cookie = xcb_intern_atom(connection, 1, quint16(name.size()), name.constData());
    XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// A window manager that follows the desktop conventions names its check window on the root.
bool hasWindowManager(xcb_connection_t *connection, xcb_window_t root)
{
    const xcb_atom_t check = atomNamed(connection, "_NET_SUPPORTING_WM_CHECK");
    if (check == XCB_ATOM_NONE)
        return false;
    const auto cookie = xcb_get_property(connection, 0, root, check, XCB_ATOM_WINDOW, 0, 1);
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    // A missing property comes back as a reply without a type, so the type is checked as well. The
    // length counts bytes: one window id takes 4.
    return reply && reply->type == XCB_ATOM_WINDOW && xcb_get_property_value_length(reply.get()) >= 4;
}

// A compositing manager owns the selection "_NET_WM_CM_S<screen>".
bool hasCompositor(xcb_connection_t *connection, int screenNumber)
{
    // For screen 0 the name is "_NET_WM_CM_S0".
    const xcb_atom_t selection = atomNamed(connection, "_NET_WM_CM_S" + QByteArray::number(screenNumber));
    if (selection == XCB_ATOM_NONE)
        return false;
    const auto cookie = xcb_get_selection_owner(connection, selection);
    XcbReply<xcb_get_selection_owner_reply_t> reply(xcb_get_selection_owner_reply(connection, cookie, nullptr),
                                                    &std::free);
    return reply && reply->owner != XCB_WINDOW_NONE;
}

// The setup data offers only an iterator, so the screens are counted off; a number beyond the last
// gives XCB_WINDOW_NONE.
xcb_window_t rootWindow(xcb_connection_t *connection, int screenNumber)
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; it.rem > 0; ++i, xcb_screen_next(&it)) {
        if (i == screenNumber)
            return it.data->root;
    }
    return XCB_WINDOW_NONE;
}

}  // namespace

MvFloatingDesktop::MvFloatingDesktop(QObject *parent)
    : QObject(parent)
{
}

bool MvFloatingDesktop::isX11() const
{
    return QGuiApplication::platformName() == QStringLiteral("xcb");
}

QString MvFloatingDesktop::missingSupport() const
{
    if (!isX11())
        return QStringLiteral("the platform is %1, not X11").arg(QGuiApplication::platformName());
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return QStringLiteral("no connection to the X server");
    // Qt opens one X screen per display; its number is the one the connection was opened for.
    const QByteArray display = qgetenv("DISPLAY");
    // Only a dot after the last colon starts a screen number: ":0.1" gives 1, ":0" gives 0, and in
    // "my.host:0" the dot belongs to the host name, so the result is 0.
    const qsizetype dot = display.lastIndexOf('.');
    const qsizetype colon = display.lastIndexOf(':');
    const int screenNumber = dot > colon ? display.mid(dot + 1).toInt() : 0;
    const xcb_window_t root = rootWindow(connection, screenNumber);
    if (root == XCB_WINDOW_NONE)
        return QStringLiteral("no X screen %1").arg(screenNumber);
    if (!hasWindowManager(connection, root))
        return QStringLiteral("no window manager runs");
    if (!hasCompositor(connection, screenNumber))
        return QStringLiteral("no compositor runs");
    return {};
}
