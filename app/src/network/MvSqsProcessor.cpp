#include "MvSqsProcessor.h"

#include "MvElementJson.h"
#include "MvModuleItem.h"
#include "MvRoomMessageKeys.h"
#include "MvSequenceNumber.h"
#include "XGzip.h"
#include "XS.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonValue>

#include <algorithm>  // for std::stable_sort
#include <utility>    // for std::move

namespace {

using Keys = MvRoomMessageKeys;

const QString CloudQueueName = QStringLiteral("MvCloud");
const QString RoomJob = QStringLiteral("setRoom");
const QString BatchJob = QStringLiteral("processSqsMessages");
const QString PendingJob = QStringLiteral("processPendingMessages");
const QString DeltaJob = QStringLiteral("applyDelta");
const QString ResetJob = QStringLiteral("reset");
const QString SnapshotJob = QStringLiteral("parseSnapshot");

enum EventIndex {
    EventAddItems,
    EventUpdateItems,
    EventDelItems,
    EventClearItems,
    EventGroupItems,
    EventUngroupItems,
    EventAddPage,
    EventCopyPage,
    EventUpdatePage,
    EventInsertPage,
    EventClearPage,
    EventDelPage,
    EventResetRoom,
    EventKickOut,
    EventMarkUserStatus,
    EventUnknown
};

QString text(const QJsonObject &object, QLatin1StringView key)
{
    return XS::optString(object, key);
}

// The JSON object of a text; empty for anything else (and for a text over the cap, logged).
QJsonObject parseMessageText(const QString &text, const char *what)
{
    QByteArray utf8;
    if (text.size() <= MvSqsProcessor::MaxBodyBytes)
        utf8 = text.toUtf8();
    if (text.size() > MvSqsProcessor::MaxBodyBytes || utf8.size() > MvSqsProcessor::MaxBodyBytes) {
        qWarning().noquote() << "[FAIL] room" << what << "over" << MvSqsProcessor::MaxBodyBytes / 1024
                             << "KiB dropped";
        return {};
    }
    return QJsonDocument::fromJson(utf8).object();
}

// The room message of a queue notification body, with the envelope's number when its topic
// is a FIFO topic.
QJsonObject readEnvelope(const QString &body)
{
    const QJsonObject envelope = parseMessageText(body, "message body");
    QJsonObject message = QJsonDocument::fromJson(text(envelope, Keys::EnvelopeMessage).toUtf8()).object();
    if (text(envelope, Keys::EnvelopeTopicArn).endsWith(Keys::FifoTopicSuffix, Qt::CaseSensitive))
        message.insert(Keys::SequenceNumber, envelope.value(Keys::EnvelopeSequenceNumber));
    return message;
}

QString sequenceNumberOf(const QJsonObject &message)
{
    return text(message, Keys::SequenceNumber);
}

QStringList texts(const QJsonArray &array)
{
    QStringList list;
    list.reserve(array.size());
    for (const QJsonValue &value : array)
        list.append(value.isString() ? value.toString() : QString());
    return list;
}

// The element, group, page and item name entries a message carries, to hold against the cap.
qsizetype entryCount(const QJsonObject &message)
{
    qsizetype count = message.value(Keys::Elements).toArray().size();
    const QJsonArray groups = message.value(Keys::Groups).toArray();
    count += groups.size();
    for (const QJsonValue &group : groups)
        count += group.toObject().value(Keys::Elements).toArray().size();
    count += message.value(Keys::PageIds).toArray().size();
    count += message.value(Keys::ElementIds).toArray().size();
    return count;
}

// The items of the page found by those names, in the order of the names.
QList<MvItemModel *> findItems(const MvPageModel *page, const QStringList &names)
{
    QList<MvItemModel *> items;
    for (const QString &name : names) {
        if (MvItemModel *item = page->findByName(name))
            items.append(item);
    }
    return items;
}

}  // namespace

MvSqsProcessor::MvSqsProcessor(QObject *parent)
    : QObject(parent)
    , m_queue(XDispatch::create(QStringLiteral("MvSqsProcessor"), XDispatch::global(CloudQueueName)))
{
    qRegisterMetaType<QList<MvItemModel *>>("QList<MvItemModel*>");
    qRegisterMetaType<QList<QVariantMap>>("QList<QVariantMap>");
}

MvSqsProcessor::~MvSqsProcessor()
{
    m_queue->removeAll(true);
}

MvSceneModel *MvSqsProcessor::sceneModel() const
{
    return m_sceneModel;
}

void MvSqsProcessor::setSceneModel(MvSceneModel *scene)
{
    if (m_sceneModel == scene)
        return;
    m_sceneModel = scene;
    Q_EMIT sceneModelChanged();
}

bool MvSqsProcessor::isActive() const
{
    return m_active;
}

void MvSqsProcessor::setActive(bool active)
{
    if (m_active.exchange(active) == active)
        return;
    Q_EMIT activeChanged();
    if (active)
        m_queue->post(this, PendingJob, [this] { processPendingMessages(); });
}

void MvSqsProcessor::setRoom(const QString &roomId, const QString &roomToken, const QString &memberId)
{
    m_queue->post(this, RoomJob, [this, roomId, roomToken, memberId] {
        m_roomId = roomId;
        m_roomToken = roomToken;
        m_memberId = memberId;
    });
}

void MvSqsProcessor::setHostId(const QString &memberId)
{
    QMutexLocker locker(&m_mutex);
    m_hostId = memberId;
}

QString MvSqsProcessor::hostId() const
{
    QMutexLocker locker(&m_mutex);
    return m_hostId;
}

void MvSqsProcessor::processSqsMessages(const QStringList &bodies)
{
    if (bodies.isEmpty())
        return;
    m_queue->post(this, BatchJob, [this, bodies] { readBatch(bodies); });
}

void MvSqsProcessor::readBatch(const QStringList &bodies)
{
    for (const QString &body : bodies)
        m_pending.append(readEnvelope(body));
    if (m_pending.size() > MaxPendingMessages) {
        qWarning().noquote() << "[FAIL] more than" << MaxPendingMessages << "room messages waiting, the"
                             << m_pending.size() - MaxPendingMessages << "oldest dropped";
        m_pending.remove(0, m_pending.size() - MaxPendingMessages);
    }
    if (m_active)
        processPendingMessages();
}

// Newer messages apply in the order of their numbers; a number not above the last applied one
// is a duplicate (every message arrives through two topics) or came too late.
void MvSqsProcessor::processPendingMessages()
{
    if (!m_active)
        return;
    std::stable_sort(m_pending.begin(), m_pending.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return MvSequenceNumber::compare(sequenceNumberOf(a), sequenceNumberOf(b)) < 0;
    });
    QString last = lastSequenceNumber();
    while (!m_pending.isEmpty() && m_active) {
        const QJsonObject message = m_pending.takeFirst();
        const QString number = sequenceNumberOf(message);
        if (!MvSequenceNumber::isGreater(number, last))
            continue;
        // Only the room's own messages move the number: a forged one from outside the room
        // would otherwise make every later message look old.
        if (doProcessSqsMessage(message)) {
            last = MvSequenceNumber::normalized(number);
            setLastSequenceNumber(last);
        }
    }
}

void MvSqsProcessor::applyDelta(const QJsonArray &entries, Done done)
{
    if (entries.isEmpty()) {
        if (done)
            done(true);
        return;
    }
    m_queue->post(this, DeltaJob, [this, entries, done = std::move(done)] {
        QString last = lastSequenceNumber();
        for (const QJsonValue &value : entries) {
            const QJsonObject entry = value.toObject();
            const QString number = text(entry, Keys::SequenceNumber);
            // Live messages that arrived while the room loaded may be applied already.
            if (!MvSequenceNumber::isGreater(number, last))
                continue;
            if (doProcessSqsMessage(parseMessageText(text(entry, Keys::DeltaMessage), "delta message"))) {
                last = MvSequenceNumber::normalized(number);
                setLastSequenceNumber(last);
            }
        }
        // Not held to the cap: the caller waits for it.
        postAction([done] {
            if (done)
                done(true);
        });
    });
}

void MvSqsProcessor::parseSnapshot(const QUrl &fileUrl, const QString &afterPageId, Done done)
{
    m_queue->post(this, SnapshotJob, [this, fileUrl, afterPageId, done = std::move(done)] {
        const QJsonObject snapshot = readSnapshot(fileUrl.toLocalFile());
        const bool ok = !snapshot.isEmpty()
                        && prepareSnapshotActions(snapshot.value(Keys::SnapshotData).toArray(), afterPageId);
        if (ok) {
            // Never back: messages after the snapshot may have been applied while it loaded, and
            // a lower number would let their second delivery apply them again.
            const QString number = text(snapshot, Keys::SequenceNumber);
            QMutexLocker locker(&m_mutex);
            if (MvSequenceNumber::isGreater(number, m_lastSequenceNumber))
                m_lastSequenceNumber = MvSequenceNumber::normalized(number);
        }
        XDispatch::runInContext(this, [done, ok] {
            if (done)
                done(ok);
        });
    });
}

QJsonObject MvSqsProcessor::readSnapshot(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << QStringLiteral("[FAIL] can not open snapshot file %1, error: %2").arg(path, file.errorString());
        return {};
    }
    QString error;
    QByteArray content;
    if (file.size() > MaxSnapshotBytes) {
        error = QStringLiteral("larger than %1 bytes").arg(MaxSnapshotBytes);
    } else {
        content = file.readAll();
        // The room stores snapshots gzip-compressed; a plain file is read as it is.
        if (XGzip::hasMagic(content)) {
            QByteArray unpacked;
            XGzip::gunzip(content, MaxSnapshotBytes, &unpacked, &error);
            content = unpacked;
        }
    }
    QJsonParseError parseError{};
    const QJsonObject snapshot = error.isEmpty() ? QJsonDocument::fromJson(content, &parseError).object()
                                                 : QJsonObject();
    if (error.isEmpty() && parseError.error != QJsonParseError::NoError)
        error = parseError.errorString();
    if (!error.isEmpty() || !snapshot.contains(Keys::SnapshotData) || !snapshot.contains(Keys::SequenceNumber)) {
        QString warning = QStringLiteral("[FAIL] invalid snapshot file %1").arg(path);
        if (!error.isEmpty())
            warning += QStringLiteral(" (%1)").arg(error);
        qWarning().noquote() << warning;
        return {};
    }
    return snapshot;
}

bool MvSqsProcessor::prepareSnapshotActions(const QJsonArray &data, const QString &afterPageId)
{
    // One action to drop the empty page after the anchor, two per page, one per group.
    qsizetype needed = 1 + 2 * data.size();
    QList<std::pair<int, QJsonObject>> entries;
    entries.reserve(data.size());
    for (const QJsonValue &value : data) {
        const QJsonObject entry = value.toObject();
        needed += entry.value(Keys::Groups).toArray().size();
        entries.append({XS::optInt(entry.value(Keys::SnapshotPage).toObject(), Keys::PageOrderNumber), entry});
    }
    if (waitingActions() + needed > MaxActions) {
        qWarning().noquote() << "[FAIL] snapshot with more than" << MaxActions << "room actions refused";
        return false;
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });

    postAction([this, afterPageId] {
        MvPageModel *anchor = findPage(afterPageId);
        if (!anchor)
            return;
        const int next = m_sceneModel->indexOfPage(anchor) + 1;
        if (MvPageModel *page = m_sceneModel->page(next); page && page->isEmpty())
            Q_EMIT aboutToDeletePage(next);
    });
    int i = 0;
    for (const auto &[order, entry] : std::as_const(entries)) {
        const QVariantMap pageMap = pageProps(entry.value(Keys::SnapshotPage).toObject(), Keys::PageId);
        const QString pageId = pageMap.value(QStringLiteral("objectName")).toString();
        postAction([this, afterPageId, pageMap, i] {
            if (!m_sceneModel)
                return;
            MvPageModel *anchor = findPage(afterPageId);
            const int count = m_sceneModel->pageCount();
            // Within the board even when a page of the file turns out to be named as the anchor.
            const int at = qMin((anchor ? m_sceneModel->indexOfPage(anchor) + 1 : 0) + i, count);
            // Without an anchor the first page takes the place of the scene's first page.
            if (at == 0 && count > 0) {
                Q_EMIT aboutToAddPage(1, pageMap);
                Q_EMIT aboutToDeletePage(0);
                return;
            }
            Q_EMIT aboutToAddPage(at, pageMap);
        });
        QList<int> types;
        QList<QVariantMap> props;
        for (const QJsonValue &element : entry.value(Keys::Elements).toArray()) {
            QVariantMap map = elementProps(element.toObject());
            if (map.isEmpty())
                continue;
            types.append(map.take(QStringLiteral("type")).toInt());
            props.append(map);
        }
        postAction([this, pageId, types, props] {
            if (MvPageModel *page = findPage(pageId))
                Q_EMIT aboutToAddItems(page, types, props);
        });
        for (const QJsonValue &groupValue : entry.value(Keys::Groups).toArray()) {
            const QJsonObject group = groupValue.toObject();
            const QString groupId = text(group, Keys::GroupId);
            const QStringList names = texts(group.value(Keys::Elements).toArray());
            postAction([this, pageId, groupId, names] {
                MvPageModel *page = findPage(pageId);
                const QList<MvItemModel *> items = page ? findItems(page, names) : QList<MvItemModel *>();
                if (!items.isEmpty())
                    Q_EMIT aboutToGroupItems(items, groupId);
            });
        }
        ++i;
    }
    return true;
}

bool MvSqsProcessor::doProcessSqsMessage(const QJsonObject &message)
{
    if (m_roomToken.isEmpty() || text(message, Keys::Token) != m_roomToken
        || text(message, Keys::RoomId) != m_roomId) {
        qWarning().noquote() << "[FAIL] invalid sqs message";
        return false;
    }
    if (text(message, Keys::Owner) == m_memberId)
        return true;
    const QString event = text(message, Keys::Event);
    const int index = eventIndex(event);
    if (index == EventUnknown)
        return true;
    if (entryCount(message) > MaxEntries) {
        qWarning().noquote() << "[FAIL] room message" << event << "with more than" << MaxEntries
                             << "entries dropped";
        return true;
    }
    if (waitingActions() + qMax<qsizetype>(entryCount(message), 1) > MaxActions) {
        qWarning().noquote() << "[FAIL] more than" << MaxActions << "room actions waiting, message" << event
                             << "dropped";
        return true;
    }
    prepareActions(index, message);
    return true;
}

void MvSqsProcessor::prepareActions(int event, const QJsonObject &message)
{
    const QString pageId = text(message, Keys::PageId);
    switch (event) {
    case EventAddItems:
    case EventUpdateItems:
    case EventDelItems:
    case EventClearItems:
        prepareItemActions(event, pageId, message);
        break;
    case EventGroupItems:
    case EventUngroupItems:
        prepareGroupActions(event, pageId, message);
        break;
    case EventAddPage:
    case EventCopyPage:
    case EventUpdatePage:
    case EventClearPage:
    case EventDelPage:
        preparePageActions(event, pageId, message);
        break;
    default:
        prepareRoomActions(event, message);
        break;
    }
}

void MvSqsProcessor::prepareItemActions(int event, const QString &pageId, const QJsonObject &message)
{
    const QJsonArray elements = message.value(Keys::Elements).toArray();
    if (event == EventClearItems) {
        postAction([this, pageId] {
            if (MvPageModel *page = findPage(pageId))
                Q_EMIT aboutToClearItems(page);
        });
        return;
    }
    if (event == EventDelItems) {
        QStringList names;
        for (const QJsonValue &value : elements)
            names.append(text(value.toObject(), Keys::ElementId));
        postAction([this, pageId, names] {
            MvPageModel *page = findPage(pageId);
            const QList<MvItemModel *> items = page ? findItems(page, names) : QList<MvItemModel *>();
            if (!items.isEmpty())
                Q_EMIT aboutToDeleteItems(items);
        });
        return;
    }
    QList<int> types;
    QList<QVariantMap> props;
    for (const QJsonValue &value : elements) {
        const QJsonObject entry = value.toObject();
        if (text(entry, Keys::ElementType) != Keys::ElementTypeObject)
            continue;
        QVariantMap map = elementProps(entry);
        if (map.isEmpty())
            continue;
        if (event == EventUpdateItems) {
            map.remove(QStringLiteral("type"));
            map.remove(QStringLiteral("url"));
        } else {
            types.append(map.value(QStringLiteral("type")).toInt());
        }
        props.append(map);
    }
    if (props.isEmpty())
        return;
    if (event == EventAddItems) {
        postAction([this, pageId, types, props] {
            if (MvPageModel *page = findPage(pageId))
                Q_EMIT aboutToAddItems(page, types, props);
        });
        return;
    }
    postAction([this, pageId, props] {
        MvPageModel *page = findPage(pageId);
        if (!page)
            return;
        QList<MvItemModel *> items;
        QList<QVariantMap> found;
        for (const QVariantMap &map : props) {
            if (MvItemModel *item = page->findByName(map.value(QStringLiteral("objectName")).toString())) {
                items.append(item);
                found.append(map);
            }
        }
        if (!items.isEmpty())
            Q_EMIT aboutToUpdateItems(items, found);
    });
}

void MvSqsProcessor::prepareGroupActions(int event, const QString &pageId, const QJsonObject &message)
{
    for (const QJsonValue &value : message.value(Keys::Groups).toArray()) {
        const QJsonObject group = value.toObject();
        const QString groupId = text(group, Keys::GroupId);
        if (event == EventGroupItems) {
            const QStringList names = texts(group.value(Keys::Elements).toArray());
            postAction([this, pageId, groupId, names] {
                MvPageModel *page = findPage(pageId);
                const QList<MvItemModel *> items = page ? findItems(page, names) : QList<MvItemModel *>();
                if (!items.isEmpty())
                    Q_EMIT aboutToGroupItems(items, groupId);
            });
            continue;
        }
        const QJsonObject orders = group.value(Keys::OrderNumberChangedElements).toObject();
        postAction([this, pageId, groupId, orders] {
            MvPageModel *page = findPage(pageId);
            const QList<MvItemModel *> items = page ? page->group(groupId) : QList<MvItemModel *>();
            if (items.isEmpty())
                return;
            QList<qreal> zs;
            for (const MvItemModel *item : items)
                zs.append(XS::optDouble(orders, item->objectName(), item->z()));
            Q_EMIT aboutToUngroupItems(items, zs);
        });
    }
}

void MvSqsProcessor::preparePageActions(int event, const QString &pageId, const QJsonObject &message)
{
    const QString anchor = text(message, Keys::PreviousPageId);
    switch (event) {
    case EventAddPage: {
        const QVariantMap map = pageProps(message, Keys::PageId);
        postAction([this, pageId, anchor, map] {
            if (!m_sceneModel || findPage(pageId))
                return;
            // A page without a known predecessor goes first, as copies and moves do.
            MvPageModel *previous = findPage(anchor);
            Q_EMIT aboutToAddPage(previous ? m_sceneModel->indexOfPage(previous) + 1 : 0, map);
        });
        break;
    }
    case EventCopyPage: {
        const QString copied = text(message, Keys::CopiedPageId);
        const QVariantMap map{{QStringLiteral("objectName"), text(message, Keys::NewPageId)}};
        postAction([this, copied, anchor, map] {
            if (!m_sceneModel || findPage(map.value(QStringLiteral("objectName")).toString()))
                return;
            MvPageModel *source = findPage(copied);
            if (!source)
                return;
            MvPageModel *previous = findPage(anchor);
            Q_EMIT aboutToCopyPage(m_sceneModel->indexOfPage(source),
                                   (previous ? m_sceneModel->indexOfPage(previous) : -1) + 1, map);
        });
        break;
    }
    case EventUpdatePage: {
        const QString next = text(message, Keys::NextPageId);
        const QVariantMap map = pageProps(message, Keys::PageId);
        postAction([this, pageId, anchor, next, map] {
            MvPageModel *page = findPage(pageId);
            if (!page)
                return;
            const int from = m_sceneModel->indexOfPage(page);
            if ((!anchor.isEmpty() || !next.isEmpty()) && from >= 0) {
                MvPageModel *previous = findPage(anchor);
                int to = 0;
                if (previous) {
                    to = m_sceneModel->indexOfPage(previous);
                    if (to < from)
                        ++to;
                }
                if (to != from)
                    Q_EMIT aboutToMovePage(from, to);
            }
            Q_EMIT aboutToUpdatePage(page, map);
        });
        break;
    }
    case EventClearPage: {
        const QVariantMap map = pageProps(message.value(Keys::NewPage).toObject(), Keys::PageId);
        const QString name = map.value(QStringLiteral("objectName")).toString();
        postAction([this, name, map] {
            if (MvPageModel *page = findPage(name))
                Q_EMIT aboutToClearPage(page, map);
        });
        break;
    }
    case EventDelPage:
        for (const QString &name : texts(message.value(Keys::PageIds).toArray())) {
            postAction([this, name] {
                if (MvPageModel *page = findPage(name))
                    Q_EMIT aboutToDeletePage(m_sceneModel->indexOfPage(page));
            });
        }
        break;
    default:
        break;
    }
}

void MvSqsProcessor::prepareRoomActions(int event, const QJsonObject &message)
{
    const QString owner = text(message, Keys::Owner);
    switch (event) {
    case EventInsertPage: {
        const QString previous = text(message, Keys::PreviousPageId);
        const QString next = text(message, Keys::NextPageId);
        const QString path = text(message, Keys::SnapshotPath);
        postAction([this, owner, previous, next, path] {
            if (isFromHost(owner, Keys::InsertPage))
                Q_EMIT aboutToInsertPage(previous, next, path);
        });
        break;
    }
    case EventResetRoom: {
        const QVariantMap map = pageProps(message.value(Keys::NewPage).toObject(), Keys::PageId);
        postAction([this, owner, map] {
            if (isFromHost(owner, Keys::ResetRoom))
                Q_EMIT aboutToResetScene(map);
        });
        break;
    }
    case EventKickOut:
        if (m_memberId.isEmpty() || text(message, Keys::MemberId) != m_memberId)
            break;
        postAction([this, owner] {
            if (isFromHost(owner, Keys::KickOut))
                Q_EMIT aboutToLeave();
        });
        break;
    case EventMarkUserStatus:
        postAction([this, message] { Q_EMIT aboutToMark(message); });
        break;
    default:
        break;
    }
}

bool MvSqsProcessor::isFromHost(const QString &owner, const QString &event) const
{
    const QString host = hostId();
    if (!host.isEmpty() && owner == host)
        return true;
    qWarning().noquote() << "[SKIP]" << event << "from a member who does not host the room";
    return false;
}

void MvSqsProcessor::postAction(Action action)
{
    {
        QMutexLocker locker(&m_mutex);
        m_actions.push_back(std::move(action));
    }
    Q_EMIT actionAvailable();
}

qsizetype MvSqsProcessor::waitingActions() const
{
    QMutexLocker locker(&m_mutex);
    return qsizetype(m_actions.size());
}

MvPageModel *MvSqsProcessor::findPage(const QString &name) const
{
    return m_sceneModel && !name.isEmpty() ? m_sceneModel->findPage(name) : nullptr;
}

bool MvSqsProcessor::runOneAction()
{
    Action action;
    bool more = false;
    {
        QMutexLocker locker(&m_mutex);
        if (m_actions.empty())
            return false;
        action = std::move(m_actions.front());
        m_actions.pop_front();
        more = !m_actions.empty();
    }
    action();
    return more;
}

bool MvSqsProcessor::hasActions() const
{
    QMutexLocker locker(&m_mutex);
    return !m_actions.empty();
}

QString MvSqsProcessor::lastSequenceNumber() const
{
    QMutexLocker locker(&m_mutex);
    return m_lastSequenceNumber;
}

void MvSqsProcessor::setLastSequenceNumber(const QString &sequenceNumber)
{
    QMutexLocker locker(&m_mutex);
    m_lastSequenceNumber = sequenceNumber;
}

void MvSqsProcessor::reset()
{
    m_queue->removeAll(false);
    {
        // Actions of the room left behind (a resetRoom, a kickOut) must not reach the next one.
        QMutexLocker locker(&m_mutex);
        m_actions.clear();
        m_hostId.clear();
    }
    m_queue->post(this, ResetJob, [this] {
        m_active = false;
        m_pending.clear();
        m_roomId.clear();
        m_roomToken.clear();
        m_memberId.clear();
        QMutexLocker locker(&m_mutex);
        // A job that was running during reset may have added some.
        m_actions.clear();
        m_lastSequenceNumber = QStringLiteral("0");
    });
}

int MvSqsProcessor::eventIndex(const QString &event)
{
    static const QHash<QString, int> index{
        {Keys::AddItems, EventAddItems},       {Keys::UpdateItems, EventUpdateItems},
        {Keys::DelItems, EventDelItems},       {Keys::ClearItems, EventClearItems},
        {Keys::GroupItems, EventGroupItems},   {Keys::UngroupItems, EventUngroupItems},
        {Keys::AddPage, EventAddPage},         {Keys::CopyPage, EventCopyPage},
        {Keys::UpdatePage, EventUpdatePage},   {Keys::InsertPage, EventInsertPage},
        {Keys::ClearPage, EventClearPage},     {Keys::DelPage, EventDelPage},
        {Keys::ResetRoom, EventResetRoom},     {Keys::KickOut, EventKickOut},
        {Keys::MarkUserStatus, EventMarkUserStatus}};
    return index.value(event, EventUnknown);
}

QVariantMap MvSqsProcessor::elementProps(const QJsonObject &entry)
{
    QVariantMap map = applyElementJson(entry.value(Keys::Attribute).toObject());
    if (map.isEmpty())
        return map;
    if (!map.contains(QStringLiteral("rotation")) && map.value(QStringLiteral("type")).toInt() != MvModuleItem::TypeLine)
        map.insert(QStringLiteral("rotation"), 0);
    map.insert(QStringLiteral("objectName"), text(entry, Keys::ElementId));
    map.insert(QStringLiteral("z"), XS::optDouble(entry, Keys::ElementOrderNumber, 0));
    return map;
}

QVariantMap MvSqsProcessor::pageProps(const QJsonObject &object, const QString &idKey)
{
    QVariantMap map = applyPageJson(object.value(Keys::Attribute).toObject());
    map.insert(QStringLiteral("objectName"), XS::optString(object, idKey));
    map.remove(QStringLiteral("visibleRect"));
    map.remove(QStringLiteral("scale"));
    return map;
}
