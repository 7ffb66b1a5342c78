#pragma once

#include "MvSceneCoordinator.h"
#include "XDispatch.h"

#include <QJSValue>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QMetaObject>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <functional>  // for the join's completion

class MvCanvasView;
class MvCloudManager;
class MvMember;
class MvSceneModel;
class MvSqsProcessor;
class MvUserMark;

Q_MOC_INCLUDE("MvCanvasView.h")
Q_MOC_INCLUDE("MvCloudManager.h")
Q_MOC_INCLUDE("MvMember.h")
Q_MOC_INCLUDE("MvSceneModel.h")
Q_MOC_INCLUDE("MvSqsProcessor.h")
Q_MOC_INCLUDE("MvUserMark.h")

// The canvas's coordinator while the whiteboard may be shared in a room. Bound to the canvas, it
// turns every hook call of the canvas's transactions (done, undone or redone) into one room
// message for the room client to publish, asks the room server for the items the user is about
// to change, and keeps one user mark per other member who holds items. It is also the one
// object through which QML reaches the room client; without a room client every forwarded
// operation answers at once with its failure value.
//
// Outside a room (mode ModeLocal, or no room client) it behaves exactly as the canvas's default
// coordinator: nothing is published and every acquisition is granted at once. In a room only an
// active coordinator (host or member with the editing right) publishes and asks for items.
//
// It also applies the room's events to the canvas's scene: the room event processor queues one
// action per event and the coordinator runs them one per turn of the event loop, while the
// processor is active and the coordinator is not suspended. These changes open no transaction
// and call no hook: they are neither published again nor undone locally, yet they step the
// revisions of the items and pages they touch like any other change.
//
// Main thread only.
class MvCloudCoordinator : public MvSceneCoordinator
{
    Q_OBJECT
    Q_PROPERTY(MvCanvasView *canvas READ canvas WRITE setCanvas NOTIFY canvasChanged)
    Q_PROPERTY(MvCloudManager *manager READ manager WRITE setManager NOTIFY managerChanged)
    Q_PROPERTY(MvSqsProcessor *sqs READ sqs NOTIFY managerChanged)
    Q_PROPERTY(bool isSuspended READ isSuspended NOTIFY isSuspendedChanged)
    Q_PROPERTY(bool isUsingUserMark READ isUsingUserMark WRITE setUsingUserMark NOTIFY isUsingUserMarkChanged)

public:
    explicit MvCloudCoordinator(QQuickItem *parent = nullptr);
    // Drops the coordinator's pending tasks and leaves the canvas to its default coordinator.
    ~MvCloudCoordinator() override;

    MvCanvasView *canvas() const;
    void setCanvas(MvCanvasView *canvas);
    MvCloudManager *manager() const;
    void setManager(MvCloudManager *manager);
    MvSqsProcessor *sqs() const;
    MvSceneModel *scene() const;
    bool isSuspended() const;
    bool isUsingUserMark() const;
    void setUsingUserMark(bool isUsing);

    bool isActive() const override;
    bool isAcquiring() const override;
    bool isReadOnly() const override;

    using MvSceneCoordinator::tryAcquireAll;
    using MvSceneCoordinator::tryAcquireItems;
    using MvSceneCoordinator::tryReleaseAll;
    void tryAcquireAll(MvPageModel *page, Confirm confirm) override;
    void tryAcquireItems(const QList<MvItemModel *> &items, Confirm confirm) override;
    void tryReleaseAll(MvPageModel *page, Confirm confirm) override;

    void notifyImportPages(MvPageModel *page, MvPageModel *from = nullptr, MvPageModel *to = nullptr) override;
    void notifyInsertItems(const QList<MvItemModel *> &items) override;
    void notifyUpdateItems(const QList<MvItemModel *> &items) override;
    void notifyDeleteItems(const QList<MvItemModel *> &items, MvPageModel *fromPage) override;
    void notifyGroupItems(const GroupMap &groups) override;
    void notifyUngroupItems(const GroupMap &groups) override;
    void notifyInsertPage(MvPageModel *page, MvPageModel *from = nullptr) override;
    void notifyUpdatePage(MvPageModel *page, bool pageIndexChanged) override;
    void notifyDeletePage(MvPageModel *page) override;
    void notifyResetPage(MvPageModel *page) override;
    void notifyResetScene(MvPageModel *newPage) override;
    void notifyResetRoom(MvPageModel *page) override;

    // ---- members and room controls ----
    // Asks the room to remove the member (only while active).
    Q_INVOKABLE void removeMember(const QString &memberId);
    Q_INVOKABLE MvMember *member(const QString &id) const;
    // The member's display name; "" for an unknown id or without room client.
    Q_INVOKABLE QString clientName(const QString &owner) const;
    // Whether room events wait to be applied; false without room client.
    Q_INVOKABLE bool isBusy() const;
    // Nested: room events are applied only once every suspend() is matched by a resume(). A
    // suspension also holds back the fetches of pages' cloud backgrounds that have not started.
    Q_INVOKABLE void suspend();
    Q_INVOKABLE void resume();
    // The marks on the page, in ascending order of member id.
    Q_INVOKABLE QList<MvUserMark *> userMarksForPage(MvPageModel *page) const;
    // Drops every mark and loads them again from the room server.
    Q_INVOKABLE void refreshUserMarks();
    Q_INVOKABLE void linkGoogleAccount();
    Q_INVOKABLE void cancelGoogleSignIn();
    Q_INVOKABLE void publishEditable(const QStringList &members, bool isEditable);
    Q_INVOKABLE void publishScreenFollow(MvPageModel *page, const QRectF &viewport);
    Q_INVOKABLE void publishUserMark(bool isUse);
    Q_INVOKABLE void publishForbidRaiseHand(const QStringList &memberIds);
    Q_INVOKABLE void handUp();
    Q_INVOKABLE void reconnectToRoom();
    Q_INVOKABLE void abortConnection();
    // Names every memo of the scene after its owner; no transaction, nothing published.
    Q_INVOKABLE void changeSceneOwner(MvSceneModel *sceneModel, const QString &owner = QStringLiteral("Host"));

    // ---- forwarded room client operations: callback(answer), at once without room client ----
    Q_INVOKABLE void loadServerInfo(const QJSValue &callback);
    Q_INVOKABLE void loadServerInfo() { loadServerInfo(QJSValue()); }
    Q_INVOKABLE void loadRoomHostInfo(const QJSValue &callback);
    Q_INVOKABLE void loadRoomHostInfo() { loadRoomHostInfo(QJSValue()); }
    Q_INVOKABLE void closeRoom(const QJSValue &callback);
    Q_INVOKABLE void closeRoom() { closeRoom(QJSValue()); }
    Q_INVOKABLE void loadRoomClientInfo(const QJSValue &callback);
    Q_INVOKABLE void loadRoomClientInfo() { loadRoomClientInfo(QJSValue()); }
    Q_INVOKABLE void joinRoom(const QJSValue &callback);
    Q_INVOKABLE void joinRoom() { joinRoom(QJSValue()); }
    Q_INVOKABLE void leaveRoom(const QJSValue &callback);
    Q_INVOKABLE void leaveRoom() { leaveRoom(QJSValue()); }
    Q_INVOKABLE void uploadSnapshot(const QUrl &fileUrl, bool pagesOnly, const QJSValue &callback);
    Q_INVOKABLE void uploadSnapshot(const QUrl &fileUrl, bool pagesOnly) { uploadSnapshot(fileUrl, pagesOnly, QJSValue()); }
    // Loads the room's scene for a joining member: the room's snapshot, then the messages that
    // followed it; the room's events are applied from then on. callback(ok) once both are
    // queued, before they are applied (isBusy() tells when they are).
    Q_INVOKABLE void downloadSnapshot(const QJSValue &callback);
    void downloadSnapshot(std::function<void(bool ok)> done);
    Q_INVOKABLE void requestStorageUrls(const QUrl &url, const QString &contentType, const QJSValue &callback);
    Q_INVOKABLE void uploadFile(const QUrl &url, const QString &mimeType, const QJSValue &callback);
    Q_INVOKABLE void uploadFile(const QUrl &url, const QString &mimeType) { uploadFile(url, mimeType, QJSValue()); }
    Q_INVOKABLE void getCloudFile(const QUrl &cloudStorageUrl, const QJSValue &callback);
    Q_INVOKABLE void refreshMemberList(const QJSValue &callback);
    Q_INVOKABLE void refreshMemberList() { refreshMemberList(QJSValue()); }
    Q_INVOKABLE void getMetaInfo(const QUrl &url, const QJSValue &callback);
    Q_INVOKABLE void getMetaInfo(const QUrl &url) { getMetaInfo(url, QJSValue()); }
    Q_INVOKABLE void downloadFile(const QUrl &downloadUrl, const QUrl &targetUrl, const QJSValue &callback);
    Q_INVOKABLE void downloadFile(const QUrl &downloadUrl, const QUrl &targetUrl)
    {
        downloadFile(downloadUrl, targetUrl, QJSValue());
    }
    Q_INVOKABLE void handsDown(const QString &memberId, const QJSValue &callback);
    Q_INVOKABLE void handsDown(const QString &memberId) { handsDown(memberId, QJSValue()); }

    // ---- marks (also the processor's mark messages) ----
    // A mark message of another member; fromPending when it is retried from the waiting ones.
    void applyUserMark(const QJsonObject &obj, bool fromPending = false);
    // Retries the mark messages whose items had not arrived yet (after items were added).
    void applyPendingMarks();

Q_SIGNALS:
    void canvasChanged();
    void managerChanged();
    void isSuspendedChanged();
    void aboutToResetScene(QVariantMap props);
    void aboutToDiscardPage(MvPageModel *pageModel);
    void aboutToDisplayPage(MvPageModel *pageModel);
    void aboutToLeave();
    void userMarksChanged();
    void isUsingUserMarkChanged();

private:
    struct BackgroundFetch
    {
        QPointer<MvPageModel> page;
        QUrl cloudUrl;
    };

    void updateScene();
    void updateState();
    void setActive(bool active);
    void setReadOnly(bool readOnly);
    void beginAcquiring();
    void endAcquiring();
    // Asks the room server for the items (null: the whole page); the answer replaces the held set.
    void requestItems(const QString &pageId, const QJsonValue &elementIds, const QSet<QString> &names,
                      Confirm confirm);

    // Hands one composed message to the room client; an empty one (nothing to tell) is dropped.
    void publish(const QJsonObject &message);
    // The page an item edit names: fromPage when given, else the first item's page; null when
    // the item has left its page, which is logged.
    MvPageModel *pageOfItems(const QList<MvItemModel *> &items, MvPageModel *fromPage, const char *event) const;
    void publishItems(QLatin1StringView event, const QList<MvItemModel *> &items, MvPageModel *fromPage);
    void publishGroups(QLatin1StringView event, const GroupMap &groups);

    // ---- room events ----
    void connectProcessor();
    // Posts "processAction" when room events may be applied now.
    void scheduleProcessAction();
    void processAction();
    void addItems(MvPageModel *page, const QList<int> &types, const QList<QVariantMap> &props);
    void updateItems(const QList<MvItemModel *> &items, const QList<QVariantMap> &props);
    void deleteItems(const QList<MvItemModel *> &items);
    void clearItems(MvPageModel *page, bool all);
    void groupItems(const QList<MvItemModel *> &items, const QString &groupName);
    void ungroupItems(const QList<MvItemModel *> &items, const QList<qreal> &zOrder);
    void addPage(int at, const QVariantMap &props);
    void insertPages(const QString &fromPageId, const QString &toPageId, const QString &snapshotPath);
    void copyPage(int from, int to, const QVariantMap &props);
    void movePage(int from, int to);
    void updatePage(MvPageModel *page, const QVariantMap &props);
    void clearPage(MvPageModel *page, const QVariantMap &props);
    void deletePage(int at);
    // Rebuilds the page views and asks QML to show the page.
    void displayPage(MvPageModel *page);
    // The page's background becomes the local copy of the cloud file once it is fetched.
    void fetchBackground(MvPageModel *page, const QUrl &cloudUrl);
    void postBackgroundFetches();
    // The processor applies events from now on (the join handed the room's scene over).
    void activateProcessor();

    MvPageModel *findScenePage(const QString &pageId) const;
    void setUserMark(const QString &memberId, MvPageModel *page, const QList<MvItemModel *> &items);
    void clearUserMarks();
    QJSEngine *engine() const;

    XDispatchPtr m_dispatchQueue;
    QPointer<MvCloudManager> m_manager;
    QPointer<MvSqsProcessor> m_sqs;
    QPointer<MvCanvasView> m_canvas;
    QPointer<MvSceneModel> m_scene;
    QSet<QString> m_acquiredElementIds;
    int m_suspendCount = 0;
    int m_acquiringCount = 0;
    bool m_isActive = false;
    bool m_isReadOnly = false;
    QMap<QString, MvUserMark *> m_userMarks;
    bool m_isUsingUserMark = false;
    QMap<QString, QJsonObject> m_pendingMarks;
    // Background fetches not started yet; kept over a suspension.
    QList<BackgroundFetch> m_backgroundFetches;
    // A joining member's processor runs once the join handed the room's scene over.
    bool m_isJoined = false;

    QMetaObject::Connection m_sceneConnection;
    QList<QMetaObject::Connection> m_managerConnections;
};
