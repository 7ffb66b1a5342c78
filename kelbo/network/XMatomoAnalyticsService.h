#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

class QTimer;
class XNetworkCall;

// Delivers the events of KelboAnalytics to a Matomo server through its HTTP tracking API, in
// bulk: the events gathered during flushDelay() go as one POST of {"requests": ["?idsite=…", …]}
// to the tracking address. Each event is the query "idsite, rec=1, apiv=1, send_image=0, _id,
// e_c, e_a, e_n (when named)" followed by the event's parameters in key order. No access token is
// ever sent: tracking needs none.
//
// Configuration, read when the service starts: the environment options "analytics.matomo.api"
// (the tracking address) and "analytics.matomo.idsite", each chosen by "server.location". An
// address that is neither https nor loopback http is refused: events carry personal data.
//
// Delivery: one request at a time, at most MaxBatch events each. A batch that fails without an
// answer, or with status 429 or 5xx, goes back to the front of the queue and is retried after
// retryDelay(), doubled at each failure up to MaxRetryDelayMs; any other answer ends the batch
// (a refused one with a "[FAIL]" log). At most MaxPending events wait; the oldest give way.
//
// Main thread only.
class XMatomoAnalyticsService : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxPending = 500;
    static constexpr int MaxBatch = 50;
    static constexpr int DefaultFlushDelayMs = 500;
    static constexpr int DefaultRetryDelayMs = 30000;
    static constexpr int MaxRetryDelayMs = 600000;

    explicit XMatomoAnalyticsService(QObject *parent = nullptr);
    ~XMatomoAnalyticsService() override;

    // Starting reads the configuration, makes sure the visitor identifier exists in the settings
    // and listens to KelboAnalytics. Stopping stops listening and drops the events not sent yet.
    void setRunning(bool running);
    bool isRunning() const;

    // The settings key of the identifier this installation reports as its visitor.
    static QString uuidSettingsKey();
    // The identifier stored under uuidSettingsKey() in the application's default settings
    // store; made (32 hex digits) and stored when the service starts without one.
    static QString uuid();

    QUrl apiUrl() const;
    int siteId() const;

    void setFlushDelay(int ms);
    int flushDelay() const;
    void setRetryDelay(int ms);
    int retryDelay() const;

    int pendingCount() const;
    // Sends the next batch now, unless one is on its way.
    void flush();
    void discardPending();

    // The tracking query of one event, without the leading "?".
    QString trackingQuery(const QString &category, const QString &action, const QString &name,
                          const QVariantMap &properties) const;

Q_SIGNALS:
    // A batch ended: delivered, or given up (refused or malformed answer). Retried batches do
    // not end.
    void batchFinished(bool delivered, int count);

private:
    void readConfiguration();
    void onEventPosted(const QString &category, const QString &action, const QString &name,
                       const QVariantMap &properties);
    void scheduleFlush(int ms);
    void onBatchReply(const QStringList &batch, int generation, int code, const QString &error);

    bool m_running = false;
    QUrl m_apiUrl;
    int m_siteId = 0;
    bool m_usable = false;
    QString m_visitorId;
    QStringList m_pending;
    bool m_overflowLogged = false;
    QPointer<XNetworkCall> m_call;
    QTimer *m_flushTimer = nullptr;
    int m_flushDelayMs = DefaultFlushDelayMs;
    int m_retryDelayMs = DefaultRetryDelayMs;
    int m_currentRetryMs = 0;
    // Grows at each discard, so that a batch sent before it is never queued again.
    int m_generation = 0;
};
