#pragma once

#include <QNetworkRequest>

// The WebSocket upgrade request of an MQTT connection: offers the subprotocol "mqttv3.1".
// Subclasses fill in the URL and further headers.
class QMqttNetworkRequest : public QNetworkRequest
{
public:
    QMqttNetworkRequest();
};
