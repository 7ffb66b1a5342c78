/*
 * Turns the signals of one manager into lines of text that a test can compare, count or slice. The
 * constructor makes all the connections; each handler formats its arguments and ends in record(),
 * which appends under the mutex. The readers copy the lists under the same mutex, so a test may
 * read while another thread still records. Lines stand in the order the handlers ran.
 */
#include "AwsSignalLog.h"

#include "MvAwsManager.h"

#include <QJsonDocument>

namespace {

// QMap iterates in key order, so the text does not depend on insertion order: b=0 inserted before
// a=1 still gives {a=1,b=0}.
QString mapText(const QMap<QString, int> &map)
{
    QStringList parts;
    for (auto it = map.begin(); it != map.end(); ++it)
        parts.append(it.key() + QLatin1Char('=') + QString::number(it.value()));
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

QString jsonText(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

}  // namespace

// The manager becomes the parent and deletes the log with itself, so nobody else may own it.
AwsSignalLog::AwsSignalLog(MvAwsManager *aws) : QObject(aws)
{
    // Direct handlers run in the emitting thread, at the moment of the signal. The connections
    // without this argument are automatic: a signal emitted in another thread is recorded only
    // once the log's own thread runs its event loop.
    const auto direct = Qt::DirectConnection;
    connect(aws, &MvAwsManager::authFinished, this, [this](bool ok) { record(QStringLiteral("authFinished ") + flag(ok)); }, direct);
    connect(aws, &MvAwsManager::refreshTokenFinished, this,
            [this](bool ok) { record(QStringLiteral("refreshTokenFinished ") + flag(ok)); }, direct);
    connect(aws, &MvAwsManager::sqsMessageReceived, this, [this](const QStringList &bodies) {
        {
            // The inner scope releases the mutex before record() locks it again; QMutex is not
            // recursive, so holding it would deadlock. Storing the bodies first means that whoever
            // sees the event also finds its bodies.
            QMutexLocker locker(&m_mutex);
            m_bodies.append(bodies);
        }
        record(QStringLiteral("sqsMessageReceived %1").arg(bodies.size()));
    }, direct);
    connect(aws, &MvAwsManager::screenFollowChanged, this,
            [this](const QJsonObject &obj) { record(QStringLiteral("screenFollowChanged ") + jsonText(obj)); });
    connect(aws, &MvAwsManager::raiseHandChanged, this,
            [this](const QJsonObject &obj) { record(QStringLiteral("raiseHandChanged ") + jsonText(obj)); });
    connect(aws, &MvAwsManager::allHandsDown, this, [this] { record(QStringLiteral("allHandsDown")); });
    connect(aws, &MvAwsManager::forbiddenHandUpChanged, this,
            [this](const QJsonObject &obj) { record(QStringLiteral("forbiddenHandUpChanged ") + jsonText(obj)); });
    connect(aws, &MvAwsManager::membersOnlineStateChanged, this, [this](const QMap<QString, int> &map) {
        record(QStringLiteral("membersOnlineStateChanged ") + mapText(map));
    });
    connect(aws, &MvAwsManager::membersEditableChanged, this, [this](const QMap<QString, int> &map) {
        record(QStringLiteral("membersEditableChanged ") + mapText(map));
    });
    connect(aws, &MvAwsManager::hostFound, this, [this](const QString &host) { record(QStringLiteral("hostFound ") + host); });
    connect(aws, &MvAwsManager::subscribedTopicDeleted, this, [this] { record(QStringLiteral("subscribedTopicDeleted")); });
    connect(aws, &MvAwsManager::isUsingUserMarkChanged, this,
            [this](bool on) { record(QStringLiteral("isUsingUserMarkChanged ") + flag(on)); });
    connect(aws, &MvAwsManager::iotConnected, this, [this] { record(QStringLiteral("iotConnected")); });
    connect(aws, &MvAwsManager::iotDisconnected, this, [this] { record(QStringLiteral("iotDisconnected")); });
}

void AwsSignalLog::record(const QString &event)
{
    QMutexLocker locker(&m_mutex);
    m_events.append(event);
}

QStringList AwsSignalLog::events() const
{
    QMutexLocker locker(&m_mutex);
    return m_events;
}

QStringList AwsSignalLog::eventsFrom(int index) const
{
    return events().mid(index);
}

// A prefix without the argument counts every outcome: "authFinished" matches both "authFinished
// true" and "authFinished false".
int AwsSignalLog::count(const QString &prefix) const
{
    int n = 0;
    for (const QString &event : events()) {
        if (event.startsWith(prefix))
            ++n;
    }
    return n;
}

QStringList AwsSignalLog::receivedBodies() const
{
    QMutexLocker locker(&m_mutex);
    return m_bodies;
}
