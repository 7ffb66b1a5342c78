#pragma once

#include "MvCloudManager.h"
#include "MvElementJson.h"
#include "MvPageModel.h"
#include "MvSceneModel.h"
#include "XDispatch.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory> // for shared_ptr

// The room snapshot the host keeps: the whole board (or the pages it inserts into the room) as
// one gzip-compressed JSON file, stamped with the sequence number of the last room message it
// includes, from which members who join later load the board.
//
// While running, a timer asks for a snapshot every interval; a now request asks at once. A
// request waits until this member's own published messages have come back through the room
// and no received edit is still waiting to be applied, so that the file and its number agree.
//
// Snapshots are incremental: the main thread only compares revisions with the page cache and
// clones the items that changed; the worker queue "MvCloudSnapshot" encodes the clones, joins
// them with the JSON kept from earlier snapshots and writes the file (temporary file, then
// rename, so a reader never sees half a file). The cache takes the new JSON once the file is
// written, on the main thread, which then emits updated.
//
// Ids come from room members; every text is written JSON-escaped, so an id holding a quote or
// a backslash still gives a file that every member can read.
class MvCloudSnapshot : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLCloudSnapshot)
    Q_PROPERTY(MvCloudManager *manager READ manager WRITE setManager NOTIFY managerChanged)
    Q_PROPERTY(MvSceneModel *scene READ scene WRITE setScene NOTIFY sceneChanged)
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged)
    Q_PROPERTY(bool running READ isRunning WRITE setRunning NOTIFY runningChanged)

public:
    static constexpr int DefaultInterval = 300000;
    // How long a request waits for the room's messages to settle before it asks again.
    static constexpr int SettleDelay = 500;

    explicit MvCloudSnapshot(QObject *parent = nullptr);
    // Drops the waiting jobs and waits for a write in progress.
    ~MvCloudSnapshot() override;

    MvCloudManager *manager() const;
    void setManager(MvCloudManager *manager);
    MvSceneModel *scene() const;
    void setScene(MvSceneModel *scene);
    int interval() const;
    void setInterval(int ms);
    bool isRunning() const;
    void setRunning(bool running);

    // The file every snapshot replaces: "<home>/temp/snapshot.json.gz".
    static QString filePath();

    // Snapshots of the whole scene from now on; with now, one at once even without changes.
    Q_INVOKABLE void startForScene(bool now = false);
    // Snapshots of those pages only (pages to insert into the room).
    Q_INVOKABLE void startForPages(const QList<MvPageModel *> &models, bool now = false);
    Q_INVOKABLE void stop();

    // Asks for a snapshot once the room's messages have settled (main thread).
    void requestUpdate();
    // Takes the snapshot: compares revisions, clones what changed and hands the rest to the
    // worker (main thread). Nothing is written when nothing changed, unless asked now.
    void update();

Q_SIGNALS:
    void managerChanged();
    void sceneChanged();
    void intervalChanged();
    void runningChanged();
    void selectedPageModelsChanged();
    // A new file, on the main thread.
    void updated(const QUrl &fileUrl, bool pagesOnly);
    // The file could not be written; the cache stays, so the next snapshot writes it all again.
    void updateFailed();

private:
    // One item as the last written file holds it.
    struct ItemRecord
    {
        QPointer<MvItemModel> source;
        quint32 revision = 0;
        QByteArray attribute;
        QString groupName;
        double z = 0;
    };
    using ItemCache = QSharedPointer<QHash<QString, ItemRecord>>;

    // One page as the last written file holds it, or as the next one will.
    struct PageRecord
    {
        QPointer<MvPageModel> source;
        quint32 revision = 0;
        QByteArray attribute;
        QByteArray elements;
        QByteArray groups;
        ItemCache items;
        // Changed pages only: the item names in z order, and copies of the changed items made
        // for this snapshot, which the worker reads instead of the live models.
        QStringList itemNames;
        QHash<QString, MvItemModel *> clones;
        bool changed = true;
    };

    // What one snapshot writes; deletes its clones (on their thread) when dropped.
    struct DataSet
    {
        ~DataSet();
        QStringList pageOrder;
        QHash<QString, PageRecord> pages;
        QString sequenceNumber;
        QString path;
        quint32 sceneRevision = 0;
        CloudPathResolver resolver;
        bool pagesOnly = false;
    };
    using DataSetPtr = std::shared_ptr<DataSet>;

    void updateTimer();
    // Drops the writes that have not started, after the one in progress (main thread).
    void dropWaitingWrites();
    void start(bool pagesOnly, const QList<MvPageModel *> &models, bool now);
    // Whether this member's messages are still on their way or received ones wait.
    bool isRoomSettling() const;
    // The page's record for the data set, reusing the cache's where its revision still holds.
    PageRecord recordPage(MvPageModel *page, const CloudPathResolver &resolver) const;
    CloudPathResolver resolver() const;

    // Worker side.
    void writeSnapshot(const DataSetPtr &data);
    static void encodePage(PageRecord &page, const CloudPathResolver &resolver);
    static QByteArray fileText(const DataSet &data);
    void commitSnapshot(const DataSetPtr &data);
    // The file in progress is written or failed: a request that came meanwhile runs now.
    void writeDone();

    XDispatchPtr m_worker;
    XDispatchPtr m_main;
    QTimer m_timer;
    QHash<QString, PageRecord> m_pageCache;
    QPointer<MvCloudManager> m_manager;
    QPointer<MvSceneModel> m_scene;
    bool m_running = false;
    bool m_now = false;
    bool m_pagesOnly = false;
    // A file is being written; an update asked for meanwhile waits for it.
    bool m_writing = false;
    bool m_updateWaiting = false;
    quint32 m_seenSceneRevision = 0;
    QList<QPointer<MvPageModel>> m_selectedPages;
};
