#pragma once

#include <QObject>
#include <QUrl>

// Notifications of the platform layer (XPlatform::notifications()); lives on the main thread.
class XPlatformNotifications : public QObject
{
    Q_OBJECT
public:
    explicit XPlatformNotifications(QObject *parent = nullptr);

Q_SIGNALS:
    // A URL handed over by the system (command line of a second start, desktop file) that a
    // filter registered with XPlatform::requestCustomUrlHandling accepted.
    void customUrlIntent(const QUrl &url);
};
