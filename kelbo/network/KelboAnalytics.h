#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

// The process-wide analytics sink. Producers post events here; services (such as
// XMatomoAnalyticsService) listen while they run and deliver them. With no service running an
// event goes nowhere. Lives on the main thread; postEvent from another thread is forwarded there.
class KelboAnalytics : public QObject
{
    Q_OBJECT

public:
    // Made on first use, deleted with the application object.
    static KelboAnalytics *instance();

    // One event: category and action, an optional name and the event's parameters. A name given
    // here is the default of the parameter "e_n"; a parameter "e_n" wins over it.
    void postEvent(const QString &category, const QString &action, const QString &name,
                   const QVariantMap &properties);
    // Asks every service to drop the events it has not sent yet (consent withdrawn).
    void discardPending();

Q_SIGNALS:
    void eventPosted(const QString &category, const QString &action, const QString &name,
                     const QVariantMap &properties);
    void pendingDiscarded();

private:
    explicit KelboAnalytics(QObject *parent = nullptr);
};
