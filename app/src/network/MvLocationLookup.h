#pragma once

#include <QGeoCoordinate>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>  // for std::function

class QGeoPositionInfo;
class QGeoPositionInfoSource;
class QTimer;
class XNetworkCall;

// Finds where the device is, once: the first fix of a position source, then the country and city
// of that position from an OpenStreetMap reverse-geocoding service. Ends with finished(), found
// or not: when no position source exists, when the source fails, when no fix comes within the
// time limit, or when the service fails or knows no place. The caller decides when the lookup may
// start (the position leaves the device only through the reverse geocoding).
//
// Main thread only.
class MvLocationLookup : public QObject
{
    Q_OBJECT

public:
    struct Place
    {
        QString country;
        QString countryCode;
        QString city;
        QString state;
    };
    // Makes the position source; null when the platform has none.
    using SourceFactory = std::function<QGeoPositionInfoSource *(QObject *parent)>;

    static constexpr int DefaultTimeoutMs = 30000;

    explicit MvLocationLookup(QObject *parent = nullptr);
    ~MvLocationLookup() override;

    // The platform's default source unless set (tests give a source of their own).
    static void setSourceFactory(SourceFactory factory);

    // The service address; an address that is not https (or loopback http) is refused and the
    // lookup ends without a place.
    void setReverseUrl(const QUrl &url);
    QUrl reverseUrl() const;
    // Time allowed for the first fix and, separately, for the service's answer.
    void setTimeout(int ms);
    int timeout() const;

    // Starts unless running or finished.
    void start();
    // Stops a running lookup without finishing it; start() begins again.
    void stop();
    bool isRunning() const;
    bool isFinished() const;
    Place place() const;
    QGeoCoordinate coordinate() const;

    // The place in a reverse-geocoding reply; false when the reply names none ("osm_id" 0 or
    // missing). The city falls back to the town, then to the third part from the end of the
    // display name when it has more than two parts.
    static bool parseReply(const QJsonObject &reply, Place &place);

Q_SIGNALS:
    void finished();

private:
    void onPositionUpdated(const QGeoPositionInfo &info);
    void requestCity();
    void onCityReply(int code, const QString &error, const QJsonObject &reply);
    void end();
    void dropSource();

    QUrl m_reverseUrl;
    int m_timeoutMs = DefaultTimeoutMs;
    bool m_running = false;
    bool m_finished = false;
    Place m_place;
    QGeoCoordinate m_coordinate;
    QPointer<QGeoPositionInfoSource> m_source;
    QPointer<XNetworkCall> m_call;
    QTimer *m_timer = nullptr;
};
