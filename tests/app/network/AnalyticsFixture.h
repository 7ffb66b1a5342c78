#pragma once

#include "LoopbackHttpServer.h"

#include <QGeoPositionInfoSource>
#include <QPointer>
#include <QVariantMap>

// A position source the test drives: it reports what the test tells it to, when it is told.
class FakePositionSource : public QGeoPositionInfoSource
{
    Q_OBJECT

public:
    explicit FakePositionSource(QObject *parent)
        : QGeoPositionInfoSource(parent)
    {
    }

    bool isUpdating() const { return m_updating; }
    int startCount() const { return m_starts; }

    void sendFix(double latitude, double longitude)
    {
        Q_EMIT positionUpdated(QGeoPositionInfo(QGeoCoordinate(latitude, longitude),
                                                QDateTime::currentDateTime()));
    }
    void sendError(Error error) { Q_EMIT errorOccurred(error); }

    QGeoPositionInfo lastKnownPosition(bool) const override { return {}; }
    PositioningMethods supportedPositioningMethods() const override
    {
        return AllPositioningMethods;
    }
    int minimumUpdateInterval() const override { return 0; }
    Error error() const override { return NoError; }
    void startUpdates() override
    {
        m_updating = true;
        ++m_starts;
    }
    void stopUpdates() override { m_updating = false; }
    void requestUpdate(int) override {}

private:
    bool m_updating = false;
    int m_starts = 0;
};

// The analytics server and the reverse-geocoding service on one loopback server, read as the
// services would read the requests.
namespace AnalyticsFixture {

inline const QString trackingPath = QStringLiteral("/matomo.php");
inline const QString reversePath = QStringLiteral("/reverse");

// Every event that reached the tracking path, in arrival order, as key → value.
QList<QVariantMap> trackedEvents(const LoopbackHttpServer &server);

// A reverse-geocoding answer naming a place.
QJsonObject placeReply(const QJsonObject &address, const QString &displayName = QString(),
                       qint64 osmId = 240109189);

}  // namespace AnalyticsFixture
