#pragma once

#include <QMap>
#include <QString>

// The loopback broker that scripts/services.sh started: its ports and test CA, read from the
// services.env it wrote into the build folder.
class MqttBrokerServices
{
public:
    // False (with the reason in error()) when the file is missing or incomplete.
    bool load();
    QString error() const;

    int wsPort() const;
    int wssPort() const;
    int mqttPort() const;
    int noAnonymousWsPort() const;
    QString caFile() const;

    static QString servicesFile();

private:
    QMap<QString, QString> m_values;
    QString m_error;
};
