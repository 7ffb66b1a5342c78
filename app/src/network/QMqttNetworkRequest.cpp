/*
 * Sets the subprotocol header before a subclass constructor body runs.
 */
#include "QMqttNetworkRequest.h"

QMqttNetworkRequest::QMqttNetworkRequest()
{
    setRawHeader("Sec-WebSocket-Protocol", "mqttv3.1");
}
