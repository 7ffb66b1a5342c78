#pragma once

#include "MvItemModel.h"
#include "MvPageModel.h"
#include "MvSceneModel.h"
#include "XDispatch.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <atomic>     // for the active flag
#include <deque>      // for the action list
#include <functional> // for the actions

// The room event processor: turns the room's messages into requests on the local scene.
//
// Messages arrive as batches of queue notification bodies (any thread) and as the entries of a
// delta reply. On the process-wide "MvCloud" queue the processor parses them, orders the queue's
// messages by sequence number, drops those it has applied already, those of other rooms or with
// another room token and this member's own, and prepares one or more actions per message. The
// main thread runs the actions one per runOneAction call: each looks its pages and items up in
// the scene at that moment and emits one of the aboutTo signals, which the coordinator applies.
//
// Messages come from any member of the room (and "owner" and "token" are self-declared and
// shared by the room), so they are taken as hostile: bodies, entries per message and waiting
// actions are capped, and the events that act on the whole room (resetRoom, insertPage,
// kickOut) apply only when they name the room's host as their sender.
//
// Threads: the pending message list and the room identity belong to the queue; the last
// sequence number, the host id and the action list are shared under the mutex, which is never
// held while an action runs or a signal is emitted.
class MvSqsProcessor : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLSqsProcessor)
    QML_UNCREATABLE("owned by the room client")
    Q_PROPERTY(MvSceneModel *sceneModel READ sceneModel NOTIFY sceneModelChanged)
    Q_PROPERTY(bool active READ isActive NOTIFY activeChanged)

public:
    using Action = std::function<void()>;
    using Done = std::function<void(bool done)>;

    // A queue body or delta message above this many bytes is dropped unread.
    static constexpr qsizetype MaxBodyBytes = 512 * 1024;
    // A message with more element, group or page entries (or item names) is dropped.
    static constexpr int MaxEntries = 10000;
    // Actions waiting for the main thread at most: a message whose actions do not fit is dropped.
    static constexpr int MaxActions = 100000;
    // Messages waiting (while inactive) at most; the oldest go first.
    static constexpr int MaxPendingMessages = 10000;
    // A snapshot file larger than this is refused, and so is one whose gzip content unpacks
    // to more.
    static constexpr qint64 MaxSnapshotBytes = qint64(512) << 20;

    explicit MvSqsProcessor(QObject *parent = nullptr);
    // Drops the waiting jobs and waits for the running one.
    ~MvSqsProcessor() override;

    MvSceneModel *sceneModel() const;
    void setSceneModel(MvSceneModel *scene);
    bool isActive() const;
    // Becoming active applies the messages that arrived meanwhile.
    void setActive(bool active);

    // The room whose messages apply, its token and this member's id (stored by a queue job).
    void setRoom(const QString &roomId, const QString &roomToken, const QString &memberId);
    // The member who hosts the room: the only sender of resetRoom, insertPage and kickOut that
    // is obeyed. Empty while unknown.
    void setHostId(const QString &memberId);
    QString hostId() const;

    // One batch of queue notification bodies, in the order received (any thread).
    void processSqsMessages(const QStringList &bodies);
    // The entries of a delta reply, applied in their order after the messages already applied;
    // done(true) runs as an action after theirs (at once for no entries).
    void applyDelta(const QJsonArray &entries, Done done);

    // Reads a room snapshot file (gzip, or plain JSON) on the queue and queues the actions that
    // load it: its pages go after the page named afterPageId (an empty page right after that
    // one is dropped first), or in place of the scene's first page when afterPageId names none;
    // then each page's items and groups. The snapshot's number becomes the last sequence number
    // unless a later one was applied already. done(ok) runs on the processor's thread once the
    // actions are queued, before they run; done(false) leaves everything as it was.
    void parseSnapshot(const QUrl &fileUrl, const QString &afterPageId, Done done);

    // Runs the first waiting action (main thread); whether more were waiting.
    bool runOneAction();
    bool hasActions() const;

    // The sequence number of the last applied message: "0" until one is applied.
    QString lastSequenceNumber() const;
    void setLastSequenceNumber(const QString &sequenceNumber);

    // Back to the state of a new processor, for the next room: the waiting jobs, the messages
    // and the actions of this room are dropped.
    void reset();

    // The dispatch index of an event name; 15 for names that are not events.
    static int eventIndex(const QString &event);
    // The item property map of an element entry; empty when the decoder refused its attributes.
    static QVariantMap elementProps(const QJsonObject &entry);
    // The page property map of a page object, named by its value under idKey.
    static QVariantMap pageProps(const QJsonObject &object, const QString &idKey);

Q_SIGNALS:
    void sceneModelChanged();
    void activeChanged();
    // Emitted on the queue's thread whenever an action was added.
    void actionAvailable();
    void aboutToAddItems(MvPageModel *page, QList<int> types, QList<QVariantMap> props);
    void aboutToUpdateItems(QList<MvItemModel *> items, QList<QVariantMap> props);
    void aboutToDeleteItems(QList<MvItemModel *> items);
    void aboutToClearItems(MvPageModel *page);
    void aboutToGroupItems(QList<MvItemModel *> items, QString groupName);
    void aboutToUngroupItems(QList<MvItemModel *> items, QList<qreal> zOrder);
    void aboutToAddPage(int at, QVariantMap props);
    void aboutToInsertPage(QString fromPageId, QString toPageId, QString snapshotPath);
    void aboutToCopyPage(int from, int to, QVariantMap props);
    void aboutToMovePage(int from, int to);
    void aboutToUpdatePage(MvPageModel *page, QVariantMap props);
    void aboutToClearPage(MvPageModel *page, QVariantMap props);
    void aboutToDeletePage(int at);
    void aboutToResetScene(QVariantMap props);
    void aboutToLeave();
    void aboutToMark(QJsonObject obj);

private:
    void readBatch(const QStringList &bodies);
    void processPendingMessages();
    // Prepares the actions of one message; false for a message that is not of this room.
    bool doProcessSqsMessage(const QJsonObject &message);
    void prepareActions(int event, const QJsonObject &message);
    void prepareItemActions(int event, const QString &pageId, const QJsonObject &message);
    void prepareGroupActions(int event, const QString &pageId, const QJsonObject &message);
    void preparePageActions(int event, const QString &pageId, const QJsonObject &message);
    void prepareRoomActions(int event, const QJsonObject &message);
    // The snapshot's JSON object; empty (logged) for a file that is not a snapshot.
    static QJsonObject readSnapshot(const QString &path);
    // Queues the actions of a snapshot's page entries; false (logged) when they do not fit.
    bool prepareSnapshotActions(const QJsonArray &data, const QString &afterPageId);
    // Whether the message's sender hosts the room; logs the refusal when not (main thread).
    bool isFromHost(const QString &owner, const QString &event) const;
    // Appends under the mutex and tells the watchers.
    void postAction(Action action);
    qsizetype waitingActions() const;
    // The page of that name in the scene; null without scene.
    MvPageModel *findPage(const QString &name) const;

    XDispatchPtr m_queue;
    QPointer<MvSceneModel> m_sceneModel;
    std::atomic_bool m_active{false};

    // The queue's own.
    QList<QJsonObject> m_pending;
    QString m_roomId;
    QString m_roomToken;
    QString m_memberId;

    // Under m_mutex.
    mutable QMutex m_mutex;
    QString m_lastSequenceNumber = QStringLiteral("0");
    QString m_hostId;
    std::deque<Action> m_actions;
};
