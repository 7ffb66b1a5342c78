#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QString>

// The device-shadow service of the tests (shadow_service.py, on paho-mqtt) on the loopback
// broker's plain MQTT port: one process per instance, driven through its standard input. Each
// command returns once the service confirmed it.
class ShadowService
{
public:
    ShadowService() = default;
    ~ShadowService();
    ShadowService(const ShadowService &) = delete;
    ShadowService &operator=(const ShadowService &) = delete;

    // False (with the reason in error()) when the service did not come up.
    bool start(int mqttPort);
    QString error() const;

    // Every reply from now on comes this much later.
    bool setDelay(int ms);
    // A document as it would stand before the test (nothing is published).
    bool seed(const QString &thing, const QJsonObject &desired, const QJsonObject &reported = {});
    // An update or a deletion by another party (the room server).
    bool update(const QString &thing, const QJsonObject &state);
    bool remove(const QString &thing);
    // The stored document ({"state": ..., "version": n}); empty when there is none.
    QJsonObject document(const QString &thing);

    static QString scriptPath();

private:
    bool command(QJsonObject command, QByteArray *answer = nullptr);

    QProcess m_process;
    QString m_error;
    int m_nextId = 1;
};
