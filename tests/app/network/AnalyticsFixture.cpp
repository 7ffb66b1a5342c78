/*
 * Turns the tracking requests a loopback server received back into one key-value map per event,
 * and builds the JSON answer of a reverse-geocoding service.
 */
#include "AnalyticsFixture.h"

#include <QJsonArray>

namespace AnalyticsFixture {

QList<QVariantMap> trackedEvents(const LoopbackHttpServer &server)
{
    QList<QVariantMap> events;
    for (const LoopbackHttpServer::Request &request : server.requests(trackingPath)) {
        const QJsonArray entries = request.json().value(QStringLiteral("requests")).toArray();
        for (const QJsonValue &entry : entries) {
            QString query = entry.toString();
            if (query.startsWith(u'?'))
                query.remove(0, 1);
            QVariantMap event;
            // insert() overwrites, so a key repeated within one query would keep its last value.
            for (const auto &[key, value] : LoopbackHttpServer::parseQuery(query.toUtf8()))
                event.insert(key, value);
            events.append(event);
        }
    }
    return events;
}

QJsonObject placeReply(const QJsonObject &address, const QString &displayName, qint64 osmId)
{
    // The id passes through a double, which is exact for integers up to 2^53.
    QJsonObject reply{{"osm_id", double(osmId)}, {"address", address}};
    if (!displayName.isEmpty())
        reply.insert(QStringLiteral("display_name"), displayName);
    return reply;
}

}  // namespace AnalyticsFixture
