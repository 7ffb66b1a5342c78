#include "MvCloudSnapshot.h"

#include "MvItemModelList.h"
#include "MvRoomMessageKeys.h"
#include "MvSequenceNumber.h"
#include "XEnvironment.h"
#include "XGzip.h"
#include "XS.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QSaveFile>

#include <utility> // for std::as_const

namespace {

using Keys = MvRoomMessageKeys;

const QString WorkerQueueName = QStringLiteral("MvCloudSnapshot");
const QString UpdateJob = QStringLiteral("update");
const QString WriteJob = QStringLiteral("writeSnapshot");
const QString CommitJob = QStringLiteral("commitSnapshot");

// A text as a JSON string literal, quotes included.
QByteArray quoted(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

QByteArray quoted(QLatin1StringView key)
{
    return '"' + QByteArray(key.data(), key.size()) + '"';
}

// "key":
QByteArray member(QLatin1StringView key)
{
    return quoted(key) + ':';
}

} // namespace

MvCloudSnapshot::DataSet::~DataSet()
{
    // The clones live on the main thread; the last owner may be the worker.
    for (const PageRecord &page : std::as_const(pages)) {
        for (MvItemModel *clone : page.clones)
            clone->deleteLater();
    }
}

MvCloudSnapshot::MvCloudSnapshot(QObject *parent)
    : QObject(parent)
    , m_worker(XDispatch::create(WorkerQueueName, XDispatch::global(WorkerQueueName)))
    , m_main(XDispatch::create(QStringLiteral("MvCloudSnapshotMain"), XDispatch::main()))
{
    m_timer.setInterval(DefaultInterval);
    connect(&m_timer, &QTimer::timeout, this, &MvCloudSnapshot::requestUpdate);
}

MvCloudSnapshot::~MvCloudSnapshot()
{
    // The worker first: a write that ends now posts its commit, which must go too.
    m_worker->removeAll(true);
    m_main->removeAll();
}

MvCloudManager *MvCloudSnapshot::manager() const
{
    return m_manager;
}

void MvCloudSnapshot::setManager(MvCloudManager *manager)
{
    if (m_manager == manager)
        return;
    m_manager = manager;
    Q_EMIT managerChanged();
}

MvSceneModel *MvCloudSnapshot::scene() const
{
    return m_scene;
}

void MvCloudSnapshot::setScene(MvSceneModel *scene)
{
    if (m_scene == scene)
        return;
    m_scene = scene;
    Q_EMIT sceneChanged();
    updateTimer();
}

int MvCloudSnapshot::interval() const
{
    return m_timer.interval();
}

void MvCloudSnapshot::setInterval(int ms)
{
    if (m_timer.interval() == ms)
        return;
    m_timer.stop();
    m_timer.setInterval(ms);
    Q_EMIT intervalChanged();
    updateTimer();
}

bool MvCloudSnapshot::isRunning() const
{
    return m_running;
}

void MvCloudSnapshot::setRunning(bool running)
{
    if (m_running == running)
        return;
    m_running = running;
    Q_EMIT runningChanged();
    updateTimer();
}

QString MvCloudSnapshot::filePath()
{
    return XEnvironment::homeDirPath() + QStringLiteral("/temp/snapshot.json.gz");
}

void MvCloudSnapshot::updateTimer()
{
    if (m_running && m_scene && m_timer.interval() > 0) {
        if (!m_timer.isActive())
            m_timer.start();
        return;
    }
    dropWaitingWrites();
    m_timer.stop();
}

void MvCloudSnapshot::dropWaitingWrites()
{
    // A write in progress ends first; its commit still comes, while a dropped write's never will.
    m_worker->removeAll(true);
    if (!m_main->has(this, CommitJob))
        m_writing = false;
    m_updateWaiting = false;
}

void MvCloudSnapshot::startForScene(bool now)
{
    start(false, {}, now);
}

void MvCloudSnapshot::startForPages(const QList<MvPageModel *> &models, bool now)
{
    start(true, models, now);
}

void MvCloudSnapshot::start(bool pagesOnly, const QList<MvPageModel *> &models, bool now)
{
    m_pagesOnly = pagesOnly;
    m_selectedPages.clear();
    for (MvPageModel *page : models)
        m_selectedPages.append(page);
    if (!m_running) {
        m_running = true;
        Q_EMIT runningChanged();
    }
    updateTimer();
    if (now) {
        m_now = true;
        requestUpdate();
    }
}

void MvCloudSnapshot::stop()
{
    if (m_running) {
        m_running = false;
        Q_EMIT runningChanged();
    }
    dropWaitingWrites();
    m_timer.stop();
}

bool MvCloudSnapshot::isRoomSettling() const
{
    return MvSequenceNumber::compare(m_manager->receivedSequenceNumber(), m_manager->publishedSequenceNumber()) < 0
           || m_manager->hasPendingEvents();
}

void MvCloudSnapshot::requestUpdate()
{
    if (!m_scene)
        return;
    // The file's number must cover every edit in it: this member's own edits count once they
    // came back through the room, received ones once they are applied.
    if (m_manager && isRoomSettling()) {
        m_main->postUniqueLater(this, UpdateJob, SettleDelay, [this] { requestUpdate(); });
        return;
    }
    m_main->postUnique(this, UpdateJob, [this] { update(); });
}

CloudPathResolver MvCloudSnapshot::resolver() const
{
    if (!m_manager)
        return {};
    // The worker encodes from a copy of the room client's upload records taken now, so it never
    // reaches into the client, which lives on the main thread and may go first.
    const QMap<QString, QString> uploaded = m_manager->uploadedFilePaths();
    if (uploaded.isEmpty())
        return {};
    return [uploaded](const QUrl &url) {
        const QString md5 = MvCloudManager::md5OfLocalFile(url);
        return md5.isEmpty() ? QString() : uploaded.value(md5);
    };
}

void MvCloudSnapshot::update()
{
    if (!m_scene)
        return;
    // Until the file in progress is written the cache is a file behind, and this one would
    // encode again what that one encodes: it follows once that one is done.
    if (m_writing) {
        m_updateWaiting = true;
        return;
    }
    bool changed = m_scene->revision() != m_seenSceneRevision;
    QList<MvPageModel *> pages;
    for (const QPointer<MvPageModel> &page : std::as_const(m_selectedPages)) {
        if (page)
            pages.append(page);
    }
    if (pages.isEmpty() && m_selectedPages.isEmpty()) {
        for (int i = 0; i < m_scene->pageCount(); ++i)
            pages.append(m_scene->page(i));
    }

    auto data = std::make_shared<DataSet>();
    data->resolver = resolver();
    data->pagesOnly = m_pagesOnly;
    for (MvPageModel *page : std::as_const(pages)) {
        // As with items, members find pages by id: only the first of one id can travel.
        if (data->pages.contains(page->objectName()))
            continue;
        PageRecord record = recordPage(page, data->resolver);
        changed = changed || record.changed;
        data->pageOrder.append(page->objectName());
        data->pages.insert(page->objectName(), std::move(record));
    }
    if (!std::exchange(m_now, false) && !changed)
        return;
    data->sceneRevision = m_scene->revision();
    data->path = filePath();
    if (m_manager)
        data->sequenceNumber = m_manager->receivedSequenceNumber();
    else
        qWarning().noquote() << "[FAIL] can not obtain snapshot sequence number from cloud manager";
    m_writing = true;
    m_worker->post(this, WriteJob, [this, data] { writeSnapshot(data); });
}

void MvCloudSnapshot::writeDone()
{
    m_writing = false;
    if (std::exchange(m_updateWaiting, false))
        requestUpdate();
}

MvCloudSnapshot::PageRecord MvCloudSnapshot::recordPage(MvPageModel *page, const CloudPathResolver &resolver) const
{
    PageRecord record;
    const auto cached = m_pageCache.constFind(page->objectName());
    if (cached != m_pageCache.cend() && cached->source == page) {
        record = *cached;
        if (record.revision == page->revision()) {
            record.changed = false;
            return record;
        }
        record.attribute.clear();
        record.elements.clear();
        record.groups.clear();
    }
    record.changed = true;
    record.source = page;
    record.revision = page->revision();
    record.attribute = XS::toByteArray(pageToJson(page, resolver), false);
    const ItemCache old = record.items;
    record.items = ItemCache::create();
    record.items->reserve(page->items()->count());
    for (MvItemModel *item : page->items()->zOrder()) {
        const QString name = item->objectName();
        // Members find items by id: of two items with one id on a page, only the first can
        // travel.
        if (record.items->contains(name))
            continue;
        record.itemNames.append(name);
        if (old) {
            const auto it = old->constFind(name);
            if (it != old->cend() && it->source == item && it->revision == item->revision()) {
                record.items->insert(name, *it);
                continue;
            }
        }
        ItemRecord fresh;
        fresh.source = item;
        fresh.revision = item->revision();
        record.items->insert(name, fresh);
        if (MvItemModel *clone = item->clone(nullptr)) {
            clone->setObjectName(name);
            record.clones.insert(name, clone);
        }
    }
    return record;
}

void MvCloudSnapshot::writeSnapshot(const DataSetPtr &data)
{
    for (const QString &name : std::as_const(data->pageOrder)) {
        PageRecord &page = data->pages[name];
        if (page.changed)
            encodePage(page, data->resolver);
    }
    // The old file stays until the new one replaces it whole: a reader sees one or the other.
    QDir().mkpath(QFileInfo(data->path).absolutePath());
    QSaveFile file(data->path);
    const QByteArray packed = XGzip::gzip(fileText(*data));
    if (packed.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(packed) != packed.size()
        || !file.commit()) {
        qWarning().noquote() << "[FAIL] can not write snapshot file" << data->path << file.errorString();
        // QML handlers run on the thread that emits, so the failure goes to the main thread.
        m_main->post(this, CommitJob, [this] {
            writeDone();
            Q_EMIT updateFailed();
        });
        return;
    }
    m_main->post(this, CommitJob, [this, data] { commitSnapshot(data); });
}

void MvCloudSnapshot::encodePage(PageRecord &page, const CloudPathResolver &resolver)
{
    // Group name -> member ids in z order; a map keeps the names in ascending order.
    QMap<QString, QJsonArray> groups;
    QByteArray elements = "[";
    for (const QString &name : std::as_const(page.itemNames)) {
        ItemRecord &item = (*page.items)[name];
        if (const MvItemModel *clone = page.clones.value(name)) {
            item.attribute = XS::toByteArray(elementToJson(clone, resolver), false);
            item.groupName = clone->groupName();
            item.z = clone->z();
        }
        if (elements.size() > 1)
            elements += ',';
        elements += '{' + member(Keys::ElementId) + quoted(name) + ',' + member(Keys::ElementType)
                    + quoted(Keys::ElementTypeObject) + ',' + member(Keys::ElementOrderNumber)
                    + quoted(XS::toString(item.z)) + ',' + member(Keys::Attribute)
                    + (item.attribute.isEmpty() ? QByteArray("{}") : item.attribute) + '}';
        if (!item.groupName.isEmpty())
            groups[item.groupName].append(name);
    }
    page.elements = page.itemNames.isEmpty() ? QByteArray() : elements + ']';
    page.groups.clear();
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        page.groups += page.groups.isEmpty() ? '[' : ',';
        page.groups += XS::toByteArray(QJsonObject{{Keys::GroupId, it.key()}, {Keys::Elements, it.value()}}, false);
    }
    if (!page.groups.isEmpty())
        page.groups += ']';
}

QByteArray MvCloudSnapshot::fileText(const DataSet &data)
{
    QByteArray text = '{' + member(Keys::SequenceNumber) + quoted(data.sequenceNumber) + ','
                      + member(Keys::SnapshotData) + '[';
    int order = 0;
    for (const QString &name : data.pageOrder) {
        const PageRecord &page = data.pages[name];
        if (order > 0)
            text += ',';
        text += '{' + member(Keys::SnapshotPage) + '{' + member(Keys::PageId) + quoted(name) + ','
                + member(Keys::PageOrderNumber) + quoted(QString::number(++order)) + ','
                + member(Keys::Attribute) + page.attribute + '}';
        if (!page.elements.isEmpty())
            text += ',' + member(Keys::Elements) + page.elements;
        if (!page.groups.isEmpty())
            text += ',' + member(Keys::Groups) + page.groups;
        text += '}';
    }
    return text + "]}";
}

void MvCloudSnapshot::commitSnapshot(const DataSetPtr &data)
{
    QHash<QString, PageRecord> cache;
    for (auto it = data->pages.cbegin(); it != data->pages.cend(); ++it) {
        PageRecord record;
        record.source = it->source;
        record.revision = it->revision;
        record.attribute = it->attribute;
        record.elements = it->elements;
        record.groups = it->groups;
        record.items = it->items;
        record.changed = false;
        cache.insert(it.key(), record);
    }
    m_pageCache = std::move(cache);
    // Only a written file counts: after a failed one, a page move is written with the next.
    m_seenSceneRevision = data->sceneRevision;
    writeDone();
    Q_EMIT updated(QUrl::fromLocalFile(data->path), data->pagesOnly);
}
