#pragma once

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include "XPlatformNotifications.h"

#include <functional>  // for std::function

class QGuiApplication;
class QObject;
class QQmlEngine;
class QQuickWindow;
class QScreen;
class QWindow;

// The platform layer: start-up hooks and the few system services the application asks for.
// This is the Linux implementation; services Linux lacks answer as documented per function.
class XPlatform
{
public:
    XPlatform() = delete;

    // Before the application object exists: application attributes.
    static void initializePlatform(int &argc, char **argv);
    // After the application object and XEnvironment::initialize; does not create the context.
    static void initializeApplication(QGuiApplication *app, QVariantMap &options);
    // Asks the context for its QML file selectors (KelboContext::onQmlFeatures) and installs
    // them on the engine.
    static void initializeQmlEngine(QQmlEngine *engine, QVariantMap &options);
    static void initializeWindow(QQuickWindow *window, QVariantMap &options);

    // <application dir>/<name>.
    static QString applicationResPath(const QString &name);
    static QString applicationFile();

    // Keeps the display awake (org.freedesktop.ScreenSaver over the session bus). False when no
    // session bus or screen saver service answers; waits at most about a second.
    static bool requestKeepAwake(bool keepAwake);

    // Registers a filter for URLs handed over by the system; the scheme is informative on Linux
    // (files come as arguments). deliverUrl() emits customUrlIntent when a filter accepts.
    static bool requestCustomUrlHandling(const QString &scheme,
                                         std::function<bool(const QUrl &)> filter);
    static XPlatformNotifications *notifications();
    // Hands a URL over as the system would. Dropped when no filter accepts it or the context
    // blocks it (KelboContext::onBlockIntent). Returns whether customUrlIntent was emitted.
    static bool deliverUrl(const QUrl &url);

    // Shows, raises and activates the window.
    static void requestActivate(QWindow *window);
    // The screen named by KelboContext::preferredScreen when a context exists and such a screen
    // is attached, else the primary screen.
    static QScreen *preferredScreen();

    // DMI product name and vendor, trimmed; "" when absent. Read once.
    static QString deviceModel();
    static QString deviceManufacturer();
    // "linux".
    static QString platform();

    // The system draws no touch contacts on Linux: nothing to switch off.
    static void disableTouchFeedback(QWindow *window);

    // Linux needs no grant for cameras: answers true, from the event loop of the context's thread
    // (the main thread when context is null); dropped when the context is destroyed first.
    static void requestCameraPermission(QObject *context, std::function<void(bool granted)> done);

    // ---- hardware usage and logs ----
    // Byte counts: "memory_total_space" (physical memory, from /proc/meminfo) and
    // "disk_left_space" (free space for the user on the home folder's disk). A key is missing
    // when its value cannot be read.
    static QVariantMap queryHardwareUsage();
    // The same map, handed to done on the calling thread before this returns.
    static void queryHardwareUsage(const std::function<void(const QVariantMap &usage)> &done);

    // Packs a folder into a zip file; true when the file was written whole.
    using LogPacker = std::function<bool(const QString &folder, const QString &zipPath)>;
    // The folder the application writes its logs into, and the packer takeLog uses (the
    // framework has no archive format of its own; the application gives it one).
    static void setLogFolder(const QString &folder);
    static QString logFolder();
    static void setLogPacker(LogPacker packer);
    // Packs the log folder into zipPath off the main thread; done(ok) runs on the main thread,
    // unless context (when given) is destroyed first. False without a log folder or packer, or
    // for an empty or relative zipPath.
    static void takeLog(const QString &zipPath, QObject *context, std::function<void(bool ok)> done);
};
