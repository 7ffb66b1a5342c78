/*
 * Finds the country and city of the device in two asynchronous steps: the first valid fix of a
 * position source, then a GET request with its coordinates to the reverse-geocoding address.
 * start() checks what is needed, a timer limits the wait for the fix, and requestCity() hands over
 * to onCityReply(). Each outcome passes through end(), which emits finished(); only stop() and
 * destruction leave without it. Fixes and replies that arrive while m_running is false are
 * ignored.
 */
#include "MvLocationLookup.h"

#include "XNetworkCall.h"
#include "XS.h"

#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>
#include <QTimer>

namespace {

// Shared by all lookups and read in start(); while empty, the platform's default source is used.
MvLocationLookup::SourceFactory sourceFactory;

// Trimmed, so that a value of blanks counts as empty in the city fallbacks.
QString addressText(const QJsonObject &address, const QString &key)
{
    return XS::optString(address, key).trimmed();
}

}  // namespace

MvLocationLookup::MvLocationLookup(QObject *parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    // Covers only the wait for a fix; the request has a time limit of its own.
    connect(m_timer, &QTimer::timeout, this, [this] {
        qInfo().noquote() << "[SKIP] no position within" << m_timeoutMs
                          << "ms: the location stays unknown";
        end();
    });
}

MvLocationLookup::~MvLocationLookup()
{
    dropSource();
}

void MvLocationLookup::setSourceFactory(SourceFactory factory)
{
    sourceFactory = std::move(factory);
}

void MvLocationLookup::setReverseUrl(const QUrl &url)
{
    m_reverseUrl = url;
}

QUrl MvLocationLookup::reverseUrl() const
{
    return m_reverseUrl;
}

void MvLocationLookup::setTimeout(int ms)
{
    // Zero and negative values become 1 ms. A timer already running keeps its old limit.
    m_timeoutMs = qMax(1, ms);
}

int MvLocationLookup::timeout() const
{
    return m_timeoutMs;
}

bool MvLocationLookup::isRunning() const
{
    return m_running;
}

bool MvLocationLookup::isFinished() const
{
    return m_finished;
}

MvLocationLookup::Place MvLocationLookup::place() const
{
    return m_place;
}

// Set by the fix, so it stays available when the service then finds no place; invalid until a
// first fix.
QGeoCoordinate MvLocationLookup::coordinate() const
{
    return m_coordinate;
}

void MvLocationLookup::start()
{
    // An object finishes once: after finished(), even without a place, another lookup needs a new
    // object.
    if (m_running || m_finished)
        return;
    m_running = true;
    // Checked before a source is made, so the position is not asked for in vain. This and the next
    // two exits emit finished() inside start(), so receivers must connect before calling it.
    if (m_reverseUrl.isEmpty()) {
        qInfo().noquote() << "[SKIP] no reverse-geocoding address: the location stays unknown";
        end();
        return;
    }
    if (!XNetworkCall::isSecureOrLoopback(m_reverseUrl)) {
        qWarning().noquote() << "[FAIL] reverse-geocoding address refused, it is not https:"
                             << XNetworkCall::redactedUrl(m_reverseUrl);
        end();
        return;
    }
    m_source = sourceFactory ? sourceFactory(this)
                             : QGeoPositionInfoSource::createDefaultSource(this);
    if (!m_source) {
        qInfo().noquote() << "[SKIP] no position source: the location stays unknown";
        end();
        return;
    }
    connect(m_source, &QGeoPositionInfoSource::positionUpdated, this,
            &MvLocationLookup::onPositionUpdated);
    connect(m_source, &QGeoPositionInfoSource::errorOccurred, this,
            [this](QGeoPositionInfoSource::Error error) {
                if (error == QGeoPositionInfoSource::NoError)
                    return;
                qInfo().noquote() << "[SKIP] position source error" << int(error)
                                  << ": the location stays unknown";
                end();
            });
    // Armed before the updates start: a source that delivers its fix within startUpdates() then
    // finds a running timer to stop. In the other order the timer would outlive the fix.
    m_timer->start(m_timeoutMs);
    m_source->startUpdates();
}

void MvLocationLookup::stop()
{
    if (!m_running)
        return;
    // m_finished stays false, which is what lets start() begin again.
    m_running = false;
    m_timer->stop();
    dropSource();
    if (m_call) {
        m_call->abort();
        m_call->deleteLater();
        m_call.clear();
    }
}

void MvLocationLookup::onPositionUpdated(const QGeoPositionInfo &info)
{
    // An invalid fix is passed over, and the source and timer keep running for the next one.
    if (!m_running || !m_source || !info.isValid())
        return;
    m_coordinate = info.coordinate();
    // Timer and source go before the request: a late timeout would end the lookup while the
    // service is answering, and a second fix would send a second request.
    m_timer->stop();
    dropSource();
    requestCity();
}

void MvLocationLookup::requestCity()
{
    auto *call = new XNetworkCall(m_reverseUrl, QStringLiteral("GET"), this);
    call->setAutoDelete(true);
    // The full limit applies again: with 30000 ms, up to 30 s for the fix and another 30 s for the
    // answer.
    call->setTimeout(m_timeoutMs);
    // Asks for place names in English, whatever the system language.
    call->setHeader(QStringLiteral("accept-language"), QStringLiteral("en"));
    call->setOption(QStringLiteral("format"), QStringLiteral("jsonv2"));
    call->setOption(QStringLiteral("lat"), m_coordinate.latitude());
    call->setOption(QStringLiteral("lon"), m_coordinate.longitude());
    m_call = call;
    call->execute([this](int code, const QString &error, const QJsonObject &reply) {
        onCityReply(code, error, reply);
    });
}

void MvLocationLookup::onCityReply(int code, const QString &error, const QJsonObject &reply)
{
    m_call.clear();
    if (!m_running)
        return;
    // The reply itself decides, not the code. A failure is only logged, m_place keeps its value,
    // and the lookup ends either way.
    if (!parseReply(reply, m_place)) {
        // The service's own error object when it sent one, else what the transport knows.
        const QJsonValue errorValue = reply.value(QStringLiteral("error"));
        QString resultCode = QString::number(XNetworkCall::toHttpStatus(code));
        QString message = error;
        // An error object replaces both code and message, an error string only the message.
        if (errorValue.isObject()) {
            const QJsonObject object = errorValue.toObject();
            resultCode = XS::toString(object.value(QStringLiteral("code")));
            message = XS::optString(object, QStringLiteral("message"));
        } else if (errorValue.isString()) {
            message = errorValue.toString();
        }
        qWarning().noquote() << "[FAIL] fail to get city Http result code:" + resultCode
                                    + " error:" + message;
    }
    end();
}

bool MvLocationLookup::parseReply(const QJsonObject &reply, Place &place)
{
    // OSM ids pass 2^31: read as a double, not an int.
    if (XS::optDouble(reply, QStringLiteral("osm_id"), 0.0) == 0.0)
        return false;
    // Without an address the reply still counts as found: these fields stay empty and the city may
    // come from the display name.
    const QJsonObject address = reply.value(QStringLiteral("address")).toObject();
    Place found;
    found.country = addressText(address, QStringLiteral("country"));
    found.countryCode = addressText(address, QStringLiteral("country_code"));
    found.state = addressText(address, QStringLiteral("state"));
    found.city = addressText(address, QStringLiteral("city"));
    if (found.city.isEmpty())
        found.city = addressText(address, QStringLiteral("town"));
    if (found.city.isEmpty()) {
        const QStringList parts =
            XS::optString(reply, QStringLiteral("display_name")).split(QStringLiteral(", "));
        // "Mill Road, Oldtown, Region, Country" has four parts, so index 1 gives "Oldtown";
        // "Region, Country" has two and leaves the city empty.
        if (parts.size() > 2)
            found.city = parts.at(parts.size() - 3).trimmed();
    }
    // Written only here, so a false return leaves the caller's place untouched.
    place = found;
    return true;
}

// The signal comes last, so that receivers already see isFinished() and the final place().
void MvLocationLookup::end()
{
    m_running = false;
    m_finished = true;
    m_timer->stop();
    dropSource();
    Q_EMIT finished();
}

void MvLocationLookup::dropSource()
{
    if (!m_source)
        return;
    // Disconnected first, so that stopping cannot call back into this object. Deletion is deferred
    // because this may run inside one of the source's own signals.
    m_source->disconnect(this);
    m_source->stopUpdates();
    m_source->deleteLater();
    m_source.clear();
}
