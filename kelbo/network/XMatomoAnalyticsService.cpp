/*
 * Turns posted analytics events into encoded query strings, queues them and posts them in batches,
 * one request at a time. onEventPosted() fills m_pending and starts the timer, flush() moves a
 * batch from the queue into a request, and onBatchReply() ends the batch or puts it back and sets
 * the next timer. m_call blocks a second request, m_usable blocks queueing and sending without a
 * valid configuration, and m_generation tells a late reply whether its events were discarded
 * meanwhile.
 */
#include "XMatomoAnalyticsService.h"

#include "KelboAnalytics.h"
#include "XEnvironment.h"
#include "XNetworkCall.h"
#include "XS.h"

#include <QJsonArray>
#include <QSettings>
#include <QTimer>

namespace {

const QString locationChoice = QStringLiteral("server.location");

// An "&" or "=" inside a value cannot start a new pair: key "e_n" with value "a&b" gives
// "e_n=a%26b".
QByteArray queryPair(const QString &key, const QString &value)
{
    // Everything but unreserved characters is encoded ("+" too: servers read it as a space).
    return QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
}

QString parameterText(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::Double || value.metaType().id() == QMetaType::Float)
        return XS::toString(value.toDouble());
    return XS::toString(value);
}

}  // namespace

XMatomoAnalyticsService::XMatomoAnalyticsService(QObject *parent)
    : QObject(parent)
    , m_flushTimer(new QTimer(this))
{
    m_flushTimer->setSingleShot(true);
    connect(m_flushTimer, &QTimer::timeout, this, &XMatomoAnalyticsService::flush);
}

XMatomoAnalyticsService::~XMatomoAnalyticsService() = default;

QString XMatomoAnalyticsService::uuidSettingsKey()
{
    return QStringLiteral("Analytics/uuid");
}

QString XMatomoAnalyticsService::uuid()
{
    return QSettings().value(uuidSettingsKey()).toString();
}

void XMatomoAnalyticsService::setRunning(bool running)
{
    // A repeated start must not connect again, or each event would be queued twice.
    if (running == m_running)
        return;
    m_running = running;
    KelboAnalytics *sink = KelboAnalytics::instance();
    if (!running) {
        disconnect(sink, nullptr, this, nullptr);
        discardPending();
        return;
    }
    QSettings settings;
    QString id = settings.value(uuidSettingsKey()).toString().trimmed();
    // The identifier is stored whole and only shortened in memory: a stored "01234567-89AB-CDEF-…"
    // is reported as "0123456789abcdef". One shorter than 16 characters is replaced by a new one.
    if (id.size() < 16) {
        id = XS::makeUuid();
        settings.setValue(uuidSettingsKey(), id);
    }
    // Matomo's visitor id is exactly 16 hex digits.
    m_visitorId = id.remove(u'-').left(16).toLower();
    // Read before connecting, so that m_usable is settled when the first event arrives. Later
    // configuration changes count only after a stop and a new start.
    readConfiguration();
    connect(sink, &KelboAnalytics::eventPosted, this, &XMatomoAnalyticsService::onEventPosted);
    connect(sink, &KelboAnalytics::pendingDiscarded, this,
            &XMatomoAnalyticsService::discardPending);
}

bool XMatomoAnalyticsService::isRunning() const
{
    return m_running;
}

void XMatomoAnalyticsService::readConfiguration()
{
    const QString address =
        XEnvironment::varChoice(QStringLiteral("analytics.matomo.api"), locationChoice).toString();
    m_apiUrl = QUrl(address.trimmed());
    m_siteId = XEnvironment::varChoice(QStringLiteral("analytics.matomo.idsite"), locationChoice, 0)
                   .toInt();
    m_usable = false;
    if (address.trimmed().isEmpty())
        qInfo().noquote() << "[SKIP] no analytics address: events are not sent";
    else if (!XNetworkCall::isSecureOrLoopback(m_apiUrl))
        qWarning().noquote() << "[FAIL] analytics address refused, it is not https:"
                             << XNetworkCall::redactedUrl(m_apiUrl);
    else if (m_siteId <= 0)
        qWarning().noquote() << "[FAIL] no analytics site number: events are not sent";
    else
        m_usable = true;
}

QUrl XMatomoAnalyticsService::apiUrl() const
{
    return m_apiUrl;
}

int XMatomoAnalyticsService::siteId() const
{
    return m_siteId;
}

void XMatomoAnalyticsService::setFlushDelay(int ms)
{
    // Negative delays become 0. A timer already running keeps its old delay.
    m_flushDelayMs = qMax(0, ms);
}

int XMatomoAnalyticsService::flushDelay() const
{
    return m_flushDelayMs;
}

void XMatomoAnalyticsService::setRetryDelay(int ms)
{
    m_retryDelayMs = qMax(0, ms);
}

int XMatomoAnalyticsService::retryDelay() const
{
    return m_retryDelayMs;
}

int XMatomoAnalyticsService::pendingCount() const
{
    return int(m_pending.size());
}

QString XMatomoAnalyticsService::trackingQuery(const QString &category, const QString &action,
                                               const QString &name,
                                               const QVariantMap &properties) const
{
    QByteArray query = queryPair(QStringLiteral("idsite"), QString::number(m_siteId));
    const auto add = [&query](const QString &key, const QString &value) {
        query += '&' + queryPair(key, value);
    };
    add(QStringLiteral("rec"), QStringLiteral("1"));
    add(QStringLiteral("apiv"), QStringLiteral("1"));
    add(QStringLiteral("send_image"), QStringLiteral("0"));
    add(QStringLiteral("_id"), m_visitorId);
    add(QStringLiteral("e_c"), category);
    add(QStringLiteral("e_a"), action);
    // An "e_n" among the properties wins over name; adding both would send the key twice.
    if (!name.isEmpty() && !properties.contains(QStringLiteral("e_n")))
        add(QStringLiteral("e_n"), name);
    for (auto it = properties.begin(); it != properties.end(); ++it) {
        // Tracking needs no token; one slipped into the parameters is not sent either.
        if (it.key() == QLatin1String("token_auth"))
            continue;
        add(it.key(), parameterText(it.value()));
    }
    return QString::fromLatin1(query);
}

void XMatomoAnalyticsService::onEventPosted(const QString &category, const QString &action,
                                            const QString &name, const QVariantMap &properties)
{
    if (!m_usable)
        return;
    // Making room before appending keeps the queue at 500. The warning comes once, until a
    // delivered batch clears the flag.
    if (m_pending.size() >= MaxPending) {
        if (!m_overflowLogged)
            qWarning().noquote() << "[FAIL] analytics queue full: the oldest events are dropped";
        m_overflowLogged = true;
        m_pending.removeFirst();
    }
    m_pending.append(trackingQuery(category, action, name, properties));
    // An active timer is left alone, so the first event of a burst sets the deadline: with a delay
    // of 500 ms, events at 0, 200 and 400 ms leave together at 500. This also keeps new events
    // from cutting a retry wait short. During a call, onBatchReply() does the scheduling.
    if (!m_call && !m_flushTimer->isActive())
        scheduleFlush(m_flushDelayMs);
}

void XMatomoAnalyticsService::scheduleFlush(int ms)
{
    m_flushTimer->start(ms);
}

void XMatomoAnalyticsService::flush()
{
    if (m_call || m_pending.isEmpty() || !m_usable)
        return;
    m_flushTimer->stop();
    // The batch leaves the queue now and lives on in the reply callback, which can put it back.
    // 120 waiting events go out as 50, 50 and 20.
    const QStringList batch = m_pending.mid(0, MaxBatch);
    m_pending.remove(0, batch.size());
    QJsonArray requests;
    for (const QString &query : batch)
        requests.append(QStringLiteral("?") + query);

    auto *call = new XNetworkCall(m_apiUrl, QStringLiteral("POST"), this);
    call->setAutoDelete(true);
    call->setOption(QStringLiteral("requests"), requests);
    m_call = call;
    call->execute([this, batch, generation = m_generation](int code, const QString &error,
                                                           const QJsonObject &) {
        onBatchReply(batch, generation, code, error);
    });
}

void XMatomoAnalyticsService::onBatchReply(const QStringList &batch, int generation, int code,
                                           const QString &error)
{
    // Cleared first, because flush() does nothing while m_call is set, even when called from a
    // batchFinished slot.
    m_call.clear();
    const int status = XNetworkCall::toHttpStatus(code);
    const bool retry = XNetworkCall::toNetworkError(code) || status == 429 || status >= 500;
    if (code == XNetworkCall::CodeOk) {
        m_currentRetryMs = 0;
        m_overflowLogged = false;
        Q_EMIT batchFinished(true, int(batch.size()));
    } else if (retry && m_running && generation == m_generation) {
        qWarning().noquote() << "[FAIL] analytics not delivered, retried later. Http result code:"
                             << status << "error:" << error;
        // The returned batch holds the oldest events, so it goes in front, and trimming takes from
        // it first: 50 returned plus 480 waiting make 530, and 30 of the returned ones are
        // dropped.
        m_pending = batch + m_pending;
        while (m_pending.size() > MaxPending)
            m_pending.removeFirst();
        // With the default delay the waits are 30, 60, 120, 240 and 480 seconds, then 600 each
        // time, until a delivery or a discard resets them.
        m_currentRetryMs = m_currentRetryMs == 0 ? m_retryDelayMs
                                                 : qMin(m_currentRetryMs * 2, MaxRetryDelayMs);
        scheduleFlush(m_currentRetryMs);
        return;
    } else {
        // Failures worth a retry also end here if the service was stopped or the queue discarded
        // after the batch was sent.
        qWarning().noquote() << "[FAIL] analytics server refused" << batch.size()
                             << "events. Http result code:" << status << "error:" << error;
        Q_EMIT batchFinished(false, int(batch.size()));
    }
    // A backlog drains at once; the flush delay only gathers fresh bursts.
    if (!m_pending.isEmpty())
        scheduleFlush(0);
}

// A request already on its way is not aborted. The new generation number only makes onBatchReply()
// give its events up on failure, even if the service has been started again by then.
void XMatomoAnalyticsService::discardPending()
{
    m_pending.clear();
    m_flushTimer->stop();
    ++m_generation;
    m_currentRetryMs = 0;
}
