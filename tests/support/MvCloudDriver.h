#pragma once

#include "XDispatch.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>  // for the polling flag

class MvAwsManager;

// What the cloud-room manager does with its AWS manager, for tests until the room layer exists:
// it owns one MvAwsManager, runs its blocking calls on the "MvCloud" queue, loads the room
// server's certificate reply, publishes queued room messages one at a time, polls the queue
// every 200 ms, joins the room's things, refreshes the token and leaves the room. Every signal
// of the AWS manager is recorded in order, as text, on the driver's thread.
class MvCloudDriver : public QObject
{
    Q_OBJECT

public:
    static constexpr int PollIntervalMs = 200;

    explicit MvCloudDriver(QObject *parent = nullptr);
    // Waits for the jobs this driver queued on "MvCloud".
    ~MvCloudDriver() override;

    MvAwsManager *aws() const;
    XDispatchPtr cloudQueue() const;

    // Posts initApi on "MvCloud", then emits initFinished.
    void initAws();
    // The certificate reply ({"result_code", "cognito", "sns_topic", ...}); posts auth on
    // "MvCloud". False when its result code is not 200.
    bool loadServerInfo(const QJsonObject &reply, bool isRefresh);
    // Joins the room's things: "varo-mvl-room-<env>-<roomId>" and the client id from it.
    void subscribeRoom();
    void startMessaging();
    // Queued; sent one message at a time on "MvCloud".
    void publishMessage(const QString &message);
    // The refresh timer's work: reset, disconnect(true), load the new token with a refresh.
    void refreshToken(const QJsonObject &reply);
    void leaveRoom();

    // Room settings.
    QString apiUrl = QStringLiteral("https://api.test.example/");
    QString roomId;
    QString memberId;
    QString snsTopic;
    QString sqsQueue;
    QString iotEndpoint;
    int shadowGroup = -1;

    // What happened, in order ("authFinished true", "hostFound m1", ...).
    QStringList events() const;
    int count(const QString &prefix) const;
    // Bodies handed on by sqsMessageReceived, in order.
    QStringList receivedBodies() const;
    // Sequence numbers of the messages published, in order.
    QStringList sequenceNumbers() const;
    int pendingMessages() const;
    QString roomThing() const;

Q_SIGNALS:
    void initFinished();
    void authFinished(bool ok);
    void refreshTokenFinished(bool ok);
    void roomDeleted();
    void eventRecorded(const QString &event);

private:
    void connectSignals();
    void record(const QString &event);
    void postPublishJob();
    void publishNext();
    void schedulePoll();
    void poll();

    MvAwsManager *m_aws;
    XDispatchPtr m_cloud;
    std::atomic<bool> m_polling = false;

    mutable QMutex m_mutex;
    QStringList m_events;
    QStringList m_bodies;
    QStringList m_sequenceNumbers;
    QStringList m_outgoing;
};
