/*
 * Connects the scene on a canvas with a shared room in both directions. Local edits come in
 * through the notify hooks and, while the coordinator is active, leave as room messages through
 * the manager; events from the processor are applied to the same page and item models.
 * setManager() takes manager and processor together, and updateState() derives from the manager's
 * mode whether the board is local, editable in a room or read-only. Received actions run one per
 * task on a dispatch queue that suspend() empties and resume() fills again. A join goes through
 * downloadSnapshot(), which starts the processor only after the snapshot is parsed and the delta
 * is queued.
 */
#include "MvCloudCoordinator.h"

#include "MvCanvasView.h"
#include "MvCloudManager.h"
#include "MvDataCollection.h"
#include "MvItemModel.h"
#include "MvItemModelList.h"
#include "MvMember.h"
#include "MvMemoModel.h"
#include "MvModule.h"
#include "MvPageModel.h"
#include "MvPageModelList.h"
#include "MvRoomMessage.h"
#include "MvRoomMessageKeys.h"
#include "MvSceneModel.h"
#include "MvSqsProcessor.h"
#include "MvUserMark.h"
#include "XQmlCallback.h"

#include <QDebug>
#include <QJSEngine>
#include <QJsonArray>
#include <QQmlEngine>
#include <QQmlProperty>

#include <utility>  // for std::exchange

namespace {

using Keys = MvRoomMessageKeys;

// The task names are the keys given to postUnique(), one for each kind of work, so a waiting
// background fetch and a waiting room action do not displace each other.
const QString ProcessActionTask = QStringLiteral("processAction");
const QString FetchBackgroundsTask = QStringLiteral("fetchBackgrounds");
const QString BackgroundImage = QStringLiteral("backgroundImage");
const QString CloudScheme = QStringLiteral("cloud");

// A value that does not convert to a URL has an empty scheme and so counts as not cloud. QUrl
// keeps schemes in lower case, so one written in capitals matches too.
bool isCloudUrl(const QVariant &value)
{
    return value.toUrl().scheme() == CloudScheme;
}

// The names of the items that take part in acquisition (those already announced to the room),
// in list order without repeats; `names` gets the same as a set.
QJsonArray announcedNames(const QList<MvItemModel *> &items, QSet<QString> &names)
{
    // Null items and items whose content is not valid yet are left out. With items a, b, a where b
    // is not valid yet, both the array and the set hold just a. `names` is also the filter for
    // repeats, so it has to come in empty, as both callers pass it.
    QJsonArray ordered;
    for (const MvItemModel *item : items) {
        if (!item || !item->isContentValid() || names.contains(item->objectName()))
            continue;
        names.insert(item->objectName());
        ordered.append(item->objectName());
    }
    return ordered;
}

}  // namespace

MvCloudCoordinator::MvCloudCoordinator(QQuickItem *parent)
    : MvSceneCoordinator(parent), m_dispatchQueue(XDispatch::create(QStringLiteral("MvCloudCoordinator"), XDispatch::main()))
{
}

MvCloudCoordinator::~MvCloudCoordinator()
{
    // Waiting tasks capture `this`, so they have to be dropped before the members they use go
    // away.
    m_dispatchQueue->removeAll();
    // The canvas may have been given another coordinator since; only a link that still points here
    // is cut.
    if (m_canvas && m_canvas->coordinator() == this)
        m_canvas->setCoordinator(nullptr);
}

// ---- binding ----

MvCanvasView *MvCloudCoordinator::canvas() const
{
    return m_canvas;
}

// Moves the coordinator from one canvas to another: the old one is detached, the new one is
// watched for scene changes, and updateScene() then reads the scene anew. Null is accepted and
// leaves the coordinator without a scene.
void MvCloudCoordinator::setCanvas(MvCanvasView *canvas)
{
    if (m_canvas == canvas)
        return;
    if (m_canvas) {
        // Cut first, so that a later scene change of the old canvas no longer reaches
        // updateScene().
        disconnect(m_sceneConnection);
        if (m_canvas->coordinator() == this)
            m_canvas->setCoordinator(nullptr);
    }
    m_canvas = canvas;
    if (m_canvas) {
        m_sceneConnection = connect(m_canvas, &MvCanvasView::sceneModelChanged, this, &MvCloudCoordinator::updateScene);
        m_canvas->setCoordinator(this);
    }
    Q_EMIT canvasChanged();
    updateScene();
}

MvCloudManager *MvCloudCoordinator::manager() const
{
    return m_manager;
}

// Replaces the room client together with its processor. The connections to both are kept in one
// list, so the next change of manager can cut them all by handle, including those to lambdas,
// which have no slot to name.
void MvCloudCoordinator::setManager(MvCloudManager *manager)
{
    if (m_manager == manager)
        return;
    for (const QMetaObject::Connection &connection : std::as_const(m_managerConnections))
        disconnect(connection);
    m_managerConnections.clear();
    // The joined flag belongs to the former room client. If it were kept, updateState() would
    // activate the new processor in ModeBecomeClient before that join had handed over a scene.
    m_isJoined = false;
    m_manager = manager;
    m_sqs = manager ? manager->sqs() : nullptr;
    if (m_manager) {
        m_managerConnections << connect(m_manager, &MvCloudManager::modeChanged, this, &MvCloudCoordinator::updateState)
                             << connect(m_manager, &MvCloudManager::isReadOnlyChanged, this, &MvCloudCoordinator::updateState)
                             << connect(m_manager, &MvCloudManager::isUsingUserMarkChanged, this,
                                        &MvCloudCoordinator::setUsingUserMark)
                             // A room client that goes away leaves the coordinator local.
                             << connect(m_manager, &QObject::destroyed, this, [this] {
                                    // The processor was obtained from the manager that is going
                                    // away, so the pointer is dropped before updateScene(), which
                                    // calls setSceneModel() on a processor whenever one is set.
                                    m_sqs = nullptr;
                                    Q_EMIT managerChanged();
                                    updateScene();
                                });
    }
    if (m_sqs) {
        m_managerConnections << connect(m_sqs, &MvSqsProcessor::aboutToResetScene, this,
                                        &MvCloudCoordinator::aboutToResetScene)
                             << connect(m_sqs, &MvSqsProcessor::aboutToLeave, this, &MvCloudCoordinator::aboutToLeave)
                             << connect(m_sqs, &MvSqsProcessor::aboutToMark, this,
                                        [this](const QJsonObject &obj) { applyUserMark(obj); });
        // Adds the scene events to the same connection list. It has to run before updateScene()
        // below, which may activate the processor.
        connectProcessor();
    }
    Q_EMIT managerChanged();
    updateScene();
}

MvSqsProcessor *MvCloudCoordinator::sqs() const
{
    return m_sqs;
}

MvSceneModel *MvCloudCoordinator::scene() const
{
    return m_scene;
}

// Follows the canvas: takes its current scene, or null without a canvas, and passes it to the
// processor before updateState() can activate it, so that actions do not start on the scene shown
// before.
void MvCloudCoordinator::updateScene()
{
    m_scene = m_canvas ? m_canvas->sceneModel() : nullptr;
    if (m_sqs)
        m_sqs->setSceneModel(m_scene);
    updateState();
}

// Turns the manager's mode into the three states of the board. Local: editable, nothing published.
// In a room with the right to edit: editable and active. Reading along or still joining: read-only
// and inactive. A host with isReadOnly() false thus gets read-only false, active true; with
// isReadOnly() true it gets the reverse.
void MvCloudCoordinator::updateState()
{
    const MvCloudManager::Mode mode = m_manager ? m_manager->mode() : MvCloudManager::ModeLocal;
    const bool inRoom = mode == MvCloudManager::ModeClient || mode == MvCloudManager::ModeHost;
    // A joining member's processor stays inactive until the join has handed over the room's
    // scene and the messages that followed it, so that a live message that is also in that
    // backlog is applied once and after the scene; a later state change of the join (a right
    // told meanwhile) leaves it running.
    if (mode != MvCloudManager::ModeBecomeClient)
        m_isJoined = false;
    // Receiving does not depend on the right to edit: a read-only member in the room keeps an
    // active processor, so its board follows the others.
    if (m_sqs)
        m_sqs->setActive(inRoom || m_isJoined);
    if (mode == MvCloudManager::ModeLocal) {
        // The two properties change one after the other, here and in the branches below, so a
        // directly connected slot on isReadOnlyChanged still sees the former isActive().
        setReadOnly(false);
        setActive(false);
    } else if (inRoom && !m_manager->isReadOnly()) {
        setReadOnly(false);
        setActive(true);
    } else {
        setReadOnly(true);
        setActive(false);
    }
    // Picks up actions that were waiting for the processor to become active; the call returns at
    // once while the processor is inactive or the coordinator is suspended.
    scheduleProcessAction();
}

void MvCloudCoordinator::setActive(bool active)
{
    if (m_isActive == active)
        return;
    m_isActive = active;
    Q_EMIT isActiveChanged();
}

void MvCloudCoordinator::setReadOnly(bool readOnly)
{
    if (m_isReadOnly == readOnly)
        return;
    m_isReadOnly = readOnly;
    Q_EMIT isReadOnlyChanged();
}

bool MvCloudCoordinator::isActive() const
{
    return m_isActive;
}

bool MvCloudCoordinator::isAcquiring() const
{
    return m_acquiringCount > 0;
}

bool MvCloudCoordinator::isReadOnly() const
{
    return m_isReadOnly;
}

bool MvCloudCoordinator::isSuspended() const
{
    return m_suspendCount > 0;
}

bool MvCloudCoordinator::isUsingUserMark() const
{
    return m_isUsingUserMark;
}

void MvCloudCoordinator::setUsingUserMark(bool isUsing)
{
    if (m_isUsingUserMark == isUsing)
        return;
    m_isUsingUserMark = isUsing;
    Q_EMIT isUsingUserMarkChanged();
}

// ---- acquisition ----

void MvCloudCoordinator::beginAcquiring()
{
    // Counted because requests may overlap. Two in flight take the count through 1, 2, 1, 0, and
    // isAcquiringChanged goes out at the first begin and the last end only. Each call needs one
    // endAcquiring() to match.
    if (++m_acquiringCount == 1)
        Q_EMIT isAcquiringChanged();
}

void MvCloudCoordinator::endAcquiring()
{
    // The test for zero comes before the decrement, so an end without a begin neither makes the
    // count negative nor emits the signal.
    if (m_acquiringCount > 0 && --m_acquiringCount == 0)
        Q_EMIT isAcquiringChanged();
}

// Asks for a whole page by sending null in place of an element list; tryAcquireItems() sends an
// array of names, and tryReleaseAll() an empty array. The three must stay distinct.
void MvCloudCoordinator::tryAcquireAll(MvPageModel *page, Confirm confirm)
{
    // Inactive: exactly the default coordinator's answer.
    if (!m_isActive || !page) {
        MvSceneCoordinator::tryAcquireAll(page, std::move(confirm));
        return;
    }
    QSet<QString> names;
    announcedNames(page->items()->model(), names);
    // Holding exactly these names already is answered at once, without a request. A page without
    // announced items compares equal to an empty held set, so it is granted in the same way.
    if (names == m_acquiredElementIds) {
        if (confirm)
            confirm(true);
        return;
    }
    requestItems(page->objectName(), QJsonValue(QJsonValue::Null), names, std::move(confirm));
}

void MvCloudCoordinator::tryAcquireItems(const QList<MvItemModel *> &items, Confirm confirm)
{
    if (!m_isActive) {
        MvSceneCoordinator::tryAcquireItems(items, std::move(confirm));
        return;
    }
    // An empty selection means giving back what is held, on the page the canvas shows. Without a
    // canvas there is no page to name in the request, so the answer is false.
    if (items.isEmpty()) {
        if (m_canvas) {
            tryReleaseAll(m_canvas->pageModel(), std::move(confirm));
            return;
        }
        qWarning().noquote() << "[FAIL] try to acquire no items, and can't get info of the correct page";
        if (confirm)
            confirm(false);
        return;
    }
    QSet<QString> names;
    const QJsonArray ordered = announcedNames(items, names);
    // No names means that the items are null or not announced yet, so there is nothing to ask the
    // room for; the answer is yes and the held set stays as it is.
    if (names.isEmpty() || names == m_acquiredElementIds) {
        if (confirm)
            confirm(true);
        return;
    }
    // A request names one page, and it is read from the first item. A null first item counts as
    // being on no page.
    const MvPageModel *page = items.first() ? items.first()->page() : nullptr;
    if (!page) {
        qWarning().noquote() << "[FAIL] try to acquire items that are on no page";
        if (confirm)
            confirm(false);
        return;
    }
    requestItems(page->objectName(), ordered, names, std::move(confirm));
}

// Sends one acquisition request and records its result. It uses m_manager without a check and so
// relies on the m_isActive test in both callers: updateState() sets that flag only when a manager
// is in a room.
void MvCloudCoordinator::requestItems(const QString &pageId, const QJsonValue &elementIds, const QSet<QString> &names,
                                      Confirm confirm)
{
    beginAcquiring();
    QPointer<MvCloudCoordinator> self(this);
    m_manager->acquireItems(pageId, elementIds, [self, names, confirm = std::move(confirm)](bool granted) {
        if (self) {
            // The held set is replaced, not extended: holding {a} and then being granted {b}
            // leaves {b}. A refusal empties it, so the next attempt asks again instead of matching
            // old names. Both updates come before `confirm`, so the callback sees the new state;
            // it is also called when the coordinator is gone.
            self->m_acquiredElementIds = granted ? names : QSet<QString>();
            self->endAcquiring();
        }
        if (confirm)
            confirm(granted);
    });
}

// Gives up everything held. The caller is confirmed at once, without waiting for the room; the
// request that follows only keeps isAcquiring() true until it is answered.
void MvCloudCoordinator::tryReleaseAll(MvPageModel *page, Confirm confirm)
{
    if (!m_isActive) {
        MvSceneCoordinator::tryReleaseAll(page, std::move(confirm));
        return;
    }
    // Remembered before the set is cleared, because it decides below whether a request is needed.
    // The set is emptied before `confirm`, so a callback that acquires again starts from nothing
    // held.
    const bool held = !m_acquiredElementIds.isEmpty();
    m_acquiredElementIds.clear();
    if (confirm)
        confirm(true);
    if (!held || !page)
        return;
    beginAcquiring();
    QPointer<MvCloudCoordinator> self(this);
    m_manager->acquireItems(page->objectName(), QJsonArray(), [self](bool) {
        if (self)
            self->endAcquiring();
    });
}

// ---- hooks ----

void MvCloudCoordinator::publish(const QJsonObject &message)
{
    // An empty object means there is nothing to send.
    if (!message.isEmpty() && m_manager)
        m_manager->publishMessage(MvRoomMessage::toText(message));
}

MvPageModel *MvCloudCoordinator::pageOfItems(const QList<MvItemModel *> &items, MvPageModel *fromPage,
                                             const char *event) const
{
    // A given `fromPage` wins over the items' own page, so deleted items can be published even if
    // they no longer refer to a page. The list must not be empty unless `fromPage` is set; the
    // callers see to that.
    MvPageModel *page = fromPage ? fromPage : items.first()->page();
    if (!page)
        qWarning().noquote() << "[FAIL]" << event << "of items that are on no page:" << items.first()->objectName();
    return page;
}

void MvCloudCoordinator::publishItems(QLatin1StringView event, const QList<MvItemModel *> &items, MvPageModel *fromPage)
{
    // One null item drops the whole message: nothing is sent for the others either.
    if (!m_isActive || items.isEmpty() || items.contains(nullptr))
        return;
    if (!pageOfItems(items, fromPage, event.data()))
        return;
    const MvRoomMessage::Sender sender{m_manager->roomId(), m_manager->memberId(), m_manager->roomToken()};
    // The resolver holds a guarded pointer, so if the manager is deleted before it is called, it
    // returns an empty path instead of using a dangling pointer.
    QPointer<MvCloudManager> manager = m_manager;
    const CloudPathResolver resolver = [manager](const QUrl &url) {
        return manager ? manager->cloudPathForFile(url) : QString();
    };
    // The page found above serves only as a check. The message builder gets `fromPage` as passed
    // in, which is null for added and updated items.
    publish(MvRoomMessage::items(event, sender, items, fromPage, resolver));
}

void MvCloudCoordinator::publishGroups(QLatin1StringView event, const GroupMap &groups)
{
    if (!m_isActive || groups.isEmpty())
        return;
    // The message names the page of the first member of the first group that has members.
    for (const auto &group : groups) {
        if (group.first.isEmpty())
            continue;
        if (group.first.contains(nullptr) || group.second.contains(nullptr)
            || !pageOfItems(group.first, nullptr, event.data()))
            return;
        break;
    }
    // Room id, own member id and room token are read anew for each message, so a change of room
    // shows in the next one.
    const MvRoomMessage::Sender sender{m_manager->roomId(), m_manager->memberId(), m_manager->roomToken()};
    publish(MvRoomMessage::groups(event, sender, groups));
}

void MvCloudCoordinator::notifyImportPages(MvPageModel *page, MvPageModel *from, MvPageModel *to)
{
    Q_UNUSED(page)
    if (!m_isActive)
        return;
    const MvRoomMessage::Sender sender{m_manager->roomId(), m_manager->memberId(), m_manager->roomToken()};
    // The pages themselves are not in the message. It carries the two end pages and the path of
    // the last snapshot, which a receiver downloads and parses in insertPages(), so the pages have
    // to be in that snapshot before this hook runs.
    publish(MvRoomMessage::insertPages(sender, from, to, m_manager->lastSnapshotPath()));
}

void MvCloudCoordinator::notifyInsertItems(const QList<MvItemModel *> &items)
{
    publishItems(Keys::AddItems, items, nullptr);
}

void MvCloudCoordinator::notifyUpdateItems(const QList<MvItemModel *> &items)
{
    publishItems(Keys::UpdateItems, items, nullptr);
}

void MvCloudCoordinator::notifyDeleteItems(const QList<MvItemModel *> &items, MvPageModel *fromPage)
{
    publishItems(Keys::DelItems, items, fromPage);
}

void MvCloudCoordinator::notifyGroupItems(const GroupMap &groups)
{
    publishGroups(Keys::GroupItems, groups);
}

void MvCloudCoordinator::notifyUngroupItems(const GroupMap &groups)
{
    publishGroups(Keys::UngroupItems, groups);
}

// A page made from another one is sent as a copy that refers to its source; any other new page is
// sent with its own properties.
void MvCloudCoordinator::notifyInsertPage(MvPageModel *page, MvPageModel *from)
{
    if (!m_isActive || !page)
        return;
    const MvRoomMessage::Sender sender{m_manager->roomId(), m_manager->memberId(), m_manager->roomToken()};
    if (from) {
        publish(MvRoomMessage::copyPage(sender, page, from));
        return;
    }
    QPointer<MvCloudManager> manager = m_manager;
    // `true` stands where notifyUpdatePage() passes pageIndexChanged: for a new page the position
    // always has to be told.
    publish(MvRoomMessage::page(Keys::AddPage, sender, page, true, [manager](const QUrl &url) {
        return manager ? manager->cloudPathForFile(url) : QString();
    }));
}

void MvCloudCoordinator::notifyUpdatePage(MvPageModel *page, bool pageIndexChanged)
{
    if (!m_isActive || !page)
        return;
    const MvRoomMessage::Sender sender{m_manager->roomId(), m_manager->memberId(), m_manager->roomToken()};
    QPointer<MvCloudManager> manager = m_manager;
    publish(MvRoomMessage::page(Keys::UpdatePage, sender, page, pageIndexChanged, [manager](const QUrl &url) {
        return manager ? manager->cloudPathForFile(url) : QString();
    }));
}

void MvCloudCoordinator::notifyDeletePage(MvPageModel *page)
{
    if (!m_isActive || !page)
        return;
    const MvRoomMessage::Sender sender{m_manager->roomId(), m_manager->memberId(), m_manager->roomToken()};
    publish(MvRoomMessage::deletePage(sender, page));
}

void MvCloudCoordinator::notifyResetPage(MvPageModel *page)
{
    if (!m_isActive || !page)
        return;
    const MvRoomMessage::Sender sender{m_manager->roomId(), m_manager->memberId(), m_manager->roomToken()};
    publish(MvRoomMessage::clearItems(sender, page));
}

void MvCloudCoordinator::notifyResetScene(MvPageModel *newPage)
{
    if (!m_isActive || !newPage)
        return;
    const MvRoomMessage::Sender sender{m_manager->roomId(), m_manager->memberId(), m_manager->roomToken()};
    publish(MvRoomMessage::newPage(Keys::ClearPage, sender, newPage));
}

void MvCloudCoordinator::notifyResetRoom(MvPageModel *page)
{
    if (!m_isActive || !page)
        return;
    const MvRoomMessage::Sender sender{m_manager->roomId(), m_manager->memberId(), m_manager->roomToken()};
    publish(MvRoomMessage::newPage(Keys::ResetRoom, sender, page));
}

// ---- members and room controls ----

void MvCloudCoordinator::removeMember(const QString &memberId)
{
    // Unlike the room controls further down, this goes out as an ordinary room message and so
    // needs an active coordinator; a call from a read-only member does nothing.
    if (!m_isActive)
        return;
    const MvRoomMessage::Sender sender{m_manager->roomId(), m_manager->memberId(), m_manager->roomToken()};
    publish(MvRoomMessage::kickOut(sender, memberId));
}

MvMember *MvCloudCoordinator::member(const QString &id) const
{
    return m_manager ? m_manager->member(id) : nullptr;
}

QString MvCloudCoordinator::clientName(const QString &owner) const
{
    return m_manager ? m_manager->clientName(owner) : QString();
}

bool MvCloudCoordinator::isBusy() const
{
    return m_sqs && m_sqs->hasActions();
}

void MvCloudCoordinator::suspend()
{
    // Suspensions nest. After two calls of suspend(), the first resume() only lowers the count to
    // 1; room actions start again with the second. Emptying the queue also drops a waiting
    // processAction(), which resume() schedules again.
    if (++m_suspendCount != 1)
        return;
    Q_EMIT isSuspendedChanged();
    // The background fetches not started yet stay listed and go out again on resume().
    m_dispatchQueue->removeAll();
}

void MvCloudCoordinator::resume()
{
    // A resume() without a suspend() is ignored, as zero is tested before the decrement.
    if (m_suspendCount == 0 || --m_suspendCount > 0)
        return;
    Q_EMIT isSuspendedChanged();
    // This has to come after the count has reached zero, because both calls return without posting
    // anything while it is above zero.
    postBackgroundFetches();
    scheduleProcessAction();
}

// This control and those that follow it, up to abortConnection(), test only for a manager and not
// m_isActive, so that a member who may not edit can still use them, for instance to raise a hand.
void MvCloudCoordinator::linkGoogleAccount()
{
    if (m_manager)
        m_manager->linkGoogleAccount();
}

void MvCloudCoordinator::cancelGoogleSignIn()
{
    if (m_manager)
        m_manager->cancelGoogleSignIn();
}

void MvCloudCoordinator::publishEditable(const QStringList &members, bool isEditable)
{
    if (m_manager)
        m_manager->publishEditable(members, isEditable);
}

void MvCloudCoordinator::publishScreenFollow(MvPageModel *page, const QRectF &viewport)
{
    if (m_manager)
        m_manager->publishScreenFollow(page ? page->objectName() : QString(), viewport);
}

void MvCloudCoordinator::publishUserMark(bool isUse)
{
    if (m_manager)
        m_manager->publishUserMark(isUse);
}

void MvCloudCoordinator::publishForbidRaiseHand(const QStringList &memberIds)
{
    if (m_manager)
        m_manager->publishForbidRaiseHand(memberIds);
}

void MvCloudCoordinator::handUp()
{
    if (m_manager)
        m_manager->handUp();
}

void MvCloudCoordinator::reconnectToRoom()
{
    if (m_manager)
        m_manager->reconnectToRoom();
}

void MvCloudCoordinator::abortConnection()
{
    if (m_manager)
        m_manager->abortConnection();
}

// Writes `owner` as the name into every memo on every page. It changes the models directly and
// publishes no message itself.
void MvCloudCoordinator::changeSceneOwner(MvSceneModel *sceneModel, const QString &owner)
{
    if (!sceneModel)
        return;
    for (MvPageModel *page : sceneModel->pages()->model()) {
        for (MvItemModel *item : page->items()->model()) {
            if (auto *memo = qobject_cast<MvMemoModel *>(item))
                memo->setName(owner);
        }
    }
}

// ---- forwarded room client operations ----

QJSEngine *MvCloudCoordinator::engine() const
{
    // qjsEngine() returns null for an object that no QML engine knows, such as one created in C++
    // and never handed to QML.
    return qjsEngine(this);
}

// Wraps the script function so that the completion lambda can hold it by value until the manager
// answers. Without a manager the callback runs at once, inside this call, with false and -1. The
// forwarding methods below follow the same pattern with a failure answer of their own, so a
// waiting script is not left without one.
void MvCloudCoordinator::loadServerInfo(const QJSValue &callback)
{
    const XQmlCallback done(callback, engine());
    if (!m_manager) {
        done.call({false, -1});
        return;
    }
    m_manager->loadServerInfo(false, [done](bool ok, int code) { done.call({ok, code}); });
}

void MvCloudCoordinator::loadRoomHostInfo(const QJSValue &callback)
{
    const XQmlCallback done(callback, engine());
    if (!m_manager) {
        done.call({false, -1});
        return;
    }
    m_manager->loadRoomHostInfo([done](bool ok, int code) { done.call({ok, code}); });
}

void MvCloudCoordinator::closeRoom(const QJSValue &callback)
{
    const XQmlCallback done(callback, engine());
    if (!m_manager) {
        done.call({false, -1});
        return;
    }
    m_manager->closeRoom([done](bool ok, int code) { done.call({ok, code}); });
}

void MvCloudCoordinator::loadRoomClientInfo(const QJSValue &callback)
{
    const XQmlCallback done(callback, engine());
    if (!m_manager) {
        done.call({false, -1});
        return;
    }
    m_manager->loadRoomClientInfo([done](bool ok, int code) { done.call({ok, code}); });
}

void MvCloudCoordinator::joinRoom(const QJSValue &callback)
{
    const XQmlCallback done(callback, engine());
    if (!m_manager) {
        done.call({false, -1});
        return;
    }
    m_manager->joinRoom([done](bool ok, int code) { done.call({ok, code}); });
}

void MvCloudCoordinator::leaveRoom(const QJSValue &callback)
{
    const XQmlCallback done(callback, engine());
    if (!m_manager) {
        done.call({false, -1});
        return;
    }
    m_manager->leaveRoom([done](bool ok, int code) { done.call({ok, code}); });
}

void MvCloudCoordinator::uploadSnapshot(const QUrl &fileUrl, bool pagesOnly, const QJSValue &callback)
{
    const XQmlCallback done(callback, engine());
    if (!m_manager) {
        done.call({false});
        return;
    }
    m_manager->uploadSnapshot(fileUrl, pagesOnly, [done](bool ok) { done.call({ok}); });
}

// Goes through the coordinator's own overload instead of straight to the manager, because a join
// also has to hold back the processor and fetch the delta. That overload tests for the manager
// itself.
void MvCloudCoordinator::downloadSnapshot(const QJSValue &callback)
{
    const XQmlCallback done(callback, engine());
    downloadSnapshot([done](bool ok) { done.call({ok}); });
}

void MvCloudCoordinator::requestStorageUrls(const QUrl &url, const QString &contentType, const QJSValue &callback)
{
    const XQmlCallback done(callback, engine());
    if (!m_manager) {
        done.call({QString(), QString()});
        return;
    }
    // Both URLs reach the script as strings; two empty strings are also the answer without a
    // manager.
    m_manager->requestStorageUrls(url, contentType, [done](const QUrl &uploadUrl, const QUrl &downloadUrl) {
        done.call({uploadUrl.toString(), downloadUrl.toString()});
    });
}

void MvCloudCoordinator::uploadFile(const QUrl &url, const QString &mimeType, const QJSValue &callback)
{
    const XQmlCallback done(callback, engine());
    if (!m_manager) {
        done.call({false});
        return;
    }
    m_manager->uploadFile(url, mimeType, [done](bool ok) { done.call({ok}); });
}

void MvCloudCoordinator::getCloudFile(const QUrl &cloudStorageUrl, const QJSValue &callback)
{
    const XQmlCallback done(callback, engine());
    if (!m_manager) {
        done.call({QString()});
        return;
    }
    m_manager->getCloudFile(cloudStorageUrl, [done](const QUrl &fileUrl) { done.call({fileUrl.toString()}); });
}

void MvCloudCoordinator::refreshMemberList(const QJSValue &callback)
{
    const XQmlCallback done(callback, engine());
    if (!m_manager) {
        done.call();
        return;
    }
    // One analytics event per refresh, with the number of members online it found.
    connect(
        m_manager, &MvCloudManager::parseMemberListFinished, this,
        [](int onlineCount) {
            MvDataCollection::instance()->fire(MvDataCollection::D_CW, MvDataCollection::CW_MEMBERLIST_REFRESH,
                                               double(onlineCount));
        },
        Qt::SingleShotConnection);
    // Started after the connection is made, so that a parseMemberListFinished emitted during this
    // very call is still counted.
    m_manager->refreshMemberList([done] { done.call(); });
}

void MvCloudCoordinator::getMetaInfo(const QUrl &url, const QJSValue &callback)
{
    const XQmlCallback done(callback, engine());
    if (!m_manager) {
        done.call({false, QString()});
        return;
    }
    m_manager->getMetaInfo(url, [done](bool ok, const QVariantMap &info) { done.call({ok, info}); });
}

void MvCloudCoordinator::downloadFile(const QUrl &downloadUrl, const QUrl &targetUrl, const QJSValue &callback)
{
    const XQmlCallback done(callback, engine());
    if (!m_manager) {
        done.call({false});
        return;
    }
    m_manager->downloadFile(downloadUrl, targetUrl, [done](bool ok) { done.call({ok}); });
}

void MvCloudCoordinator::handsDown(const QString &memberId, const QJSValue &callback)
{
    const XQmlCallback done(callback, engine());
    if (!m_manager) {
        done.call({false, memberId});
        return;
    }
    // The member id is handed back with the result, so one script function can serve requests for
    // several members.
    m_manager->handsDown(memberId, [done, memberId](bool ok) { done.call({ok, memberId}); });
}

// ---- room events ----

void MvCloudCoordinator::connectProcessor()
{
    // Takes m_sqs as set by setManager(), so it must not be null here. Most signals go straight to
    // their handler; the room's clear goes through a lambda that passes false, which spares locked
    // items, whereas clearPage() passes true.
    MvSqsProcessor *sqs = m_sqs;
    m_managerConnections
        << connect(sqs, &MvSqsProcessor::activeChanged, this, &MvCloudCoordinator::scheduleProcessAction)
        // Emitted on the processor's queue.
        << connect(sqs, &MvSqsProcessor::actionAvailable, this, &MvCloudCoordinator::scheduleProcessAction,
                   Qt::QueuedConnection)
        << connect(sqs, &MvSqsProcessor::aboutToAddItems, this, &MvCloudCoordinator::addItems)
        << connect(sqs, &MvSqsProcessor::aboutToUpdateItems, this, &MvCloudCoordinator::updateItems)
        << connect(sqs, &MvSqsProcessor::aboutToDeleteItems, this, &MvCloudCoordinator::deleteItems)
        << connect(sqs, &MvSqsProcessor::aboutToClearItems, this,
                   [this](MvPageModel *page) { clearItems(page, false); })
        << connect(sqs, &MvSqsProcessor::aboutToGroupItems, this, &MvCloudCoordinator::groupItems)
        << connect(sqs, &MvSqsProcessor::aboutToUngroupItems, this, &MvCloudCoordinator::ungroupItems)
        << connect(sqs, &MvSqsProcessor::aboutToAddPage, this, &MvCloudCoordinator::addPage)
        << connect(sqs, &MvSqsProcessor::aboutToInsertPage, this, &MvCloudCoordinator::insertPages)
        << connect(sqs, &MvSqsProcessor::aboutToCopyPage, this, &MvCloudCoordinator::copyPage)
        << connect(sqs, &MvSqsProcessor::aboutToMovePage, this, &MvCloudCoordinator::movePage)
        << connect(sqs, &MvSqsProcessor::aboutToUpdatePage, this, &MvCloudCoordinator::updatePage)
        << connect(sqs, &MvSqsProcessor::aboutToClearPage, this, &MvCloudCoordinator::clearPage)
        << connect(sqs, &MvSqsProcessor::aboutToDeletePage, this, &MvCloudCoordinator::deletePage);
}

void MvCloudCoordinator::scheduleProcessAction()
{
    if (m_suspendCount > 0 || !m_sqs || !m_sqs->isActive())
        return;
    // One waiting task at most: it runs one action and posts the next, so that the event loop
    // turns between two room actions.
    m_dispatchQueue->postUnique(this, ProcessActionTask, [this] { processAction(); });
}

void MvCloudCoordinator::processAction()
{
    // The conditions are tested again, since the state may have changed between posting the task
    // and running it.
    if (m_suspendCount > 0 || !m_sqs || !m_sqs->isActive())
        return;
    // Handlers run by the action may lead to the deletion of this object, so it is checked before
    // any member is touched again.
    const QPointer<MvCloudCoordinator> self(this);
    const bool more = m_sqs->runOneAction();
    if (self && more)
        scheduleProcessAction();
}

// Creates the items a room message describes and appends them to the page. An item that is already
// there or cannot be created is skipped with a log, and the rest are still added.
void MvCloudCoordinator::addItems(MvPageModel *page, const QList<int> &types, const QList<QVariantMap> &props)
{
    if (!page || types.isEmpty())
        return;
    MvModule *module = page->module();
    if (!module) {
        qWarning().noquote() << "[FAIL] addItems on a page without module:" << page->objectName();
        return;
    }
    // The two lists run in parallel, type i with properties i; entries without a partner are
    // ignored. Three types with two property maps give two items.
    const qsizetype count = qMin(types.size(), props.size());
    for (qsizetype i = 0; i < count; ++i) {
        // A message delivered twice must not make two items of one name: every later look-up
        // by name would find only one of them.
        const QString name = props.at(i).value(QStringLiteral("objectName")).toString();
        if (!name.isEmpty() && page->findByName(name)) {
            qInfo().noquote() << "[SKIP] addItems:" << name << "is on page" << page->objectName() << "already";
            continue;
        }
        MvItemModel *item = module->createItemModel(MvModuleItem::Type(types.at(i)), page, props.at(i));
        if (!item) {
            qWarning().noquote() << "[FAIL] addItems: can't create" << name << "of type" << types.at(i);
            continue;
        }
        page->items()->append(item);
    }
    if (m_canvas)
        m_canvas->refreshPage(page);
    // Marks that arrived before their items may find them now, so they are tried again once the
    // whole batch is on the page.
    applyPendingMarks();
}

void MvCloudCoordinator::updateItems(const QList<MvItemModel *> &items, const QList<QVariantMap> &props)
{
    // Items and property maps are paired by position, as in addItems(); a surplus on either side
    // is left alone.
    const qsizetype count = qMin(items.size(), props.size());
    for (qsizetype i = 0; i < count; ++i) {
        MvItemModel *item = items.at(i);
        // The message carries the content in its new size: a resize must not stretch it again.
        const bool stretchable = item->isContentStretchable();
        // The setting is saved above and put back after the last property, so the user's own
        // resizes afterwards behave as before.
        item->setIsContentStretchable(false);
        const QVariantMap &map = props.at(i);
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            QQmlProperty::write(item, it.key(), it.value());
        item->setIsContentStretchable(stretchable);
    }
}

void MvCloudCoordinator::deleteItems(const QList<MvItemModel *> &items)
{
    // The page is taken from the first item, before anything is removed. Items on another page are
    // passed over by the test in the loop.
    MvPageModel *page = items.isEmpty() ? nullptr : items.first()->page();
    if (!page)
        return;
    for (MvItemModel *item : items) {
        if (item->page() == page)
            page->items()->removeOne(item);
    }
    if (m_canvas)
        m_canvas->refreshPage(page);
}

// Empties a page, fully when `all` is true. aboutToDiscardPage goes out first, while the items are
// still there, so listeners can let go of them.
void MvCloudCoordinator::clearItems(MvPageModel *page, bool all)
{
    if (!page)
        return;
    Q_EMIT aboutToDiscardPage(page);
    // Collected first and removed afterwards, because removing while walking through the page's
    // list would change it under the loop.
    QList<MvItemModel *> removed;
    for (MvItemModel *item : page->items()->model()) {
        // Locked items, infinite clones and items still uploading are not the room's to clear.
        if (all || (!item->isInfiniteClone() && !item->isLocked() && item->isContentValid()))
            removed.append(item);
    }
    // If nothing stays, the list is cleared in one go. With five items of which one is locked,
    // four are collected, the counts differ, and those four are removed singly.
    if (removed.size() == page->items()->count()) {
        page->items()->clear();
    } else {
        for (MvItemModel *item : std::as_const(removed))
            page->items()->removeOne(item);
    }
    page->resetTransform();
    page->resetBoundingRect();
    if (m_canvas)
        m_canvas->refreshPage(page);
}

void MvCloudCoordinator::groupItems(const QList<MvItemModel *> &items, const QString &groupName)
{
    if (MvPageModel *page = items.isEmpty() ? nullptr : items.first()->page())
        page->createGroup(items, groupName);
}

void MvCloudCoordinator::ungroupItems(const QList<MvItemModel *> &items, const QList<qreal> &zOrder)
{
    // The z-orders are optional: an empty list leaves it to removeGroup() where the items go,
    // otherwise they are passed on.
    MvPageModel *page = items.isEmpty() ? nullptr : items.first()->page();
    if (!page)
        return;
    if (zOrder.isEmpty())
        page->removeGroup(items);
    else
        page->removeGroup(items, zOrder);
}

void MvCloudCoordinator::addPage(int at, const QVariantMap &props)
{
    if (!m_scene)
        return;
    // The shown page is remembered by pointer, not by index, since an insertion shifts the
    // indexes: with page 2 shown, a page inserted at 1 makes it page 3.
    const QPointer<MvPageModel> shown = m_canvas ? m_canvas->pageModel() : nullptr;
    MvPageModel *page = m_scene->insertPage(at, props);
    // Until its file is here the page keeps the cloud URL it was given.
    if (page && isCloudUrl(props.value(BackgroundImage)))
        fetchBackground(page, props.value(BackgroundImage).toUrl());
    displayPage(shown);
}

// Receiving side of notifyImportPages(): downloads the snapshot named in the message and has the
// processor take the pages from it, starting from `fromPageId`.
void MvCloudCoordinator::insertPages(const QString &fromPageId, const QString &toPageId, const QString &snapshotPath)
{
    Q_UNUSED(toPageId)
    if (!m_manager || !m_sqs)
        return;
    const QPointer<MvCloudCoordinator> self(this);
    m_manager->getCloudFile(QUrl(snapshotPath), [self, fromPageId](const QUrl &localUrl) {
        // The download may take a while, so the coordinator, its manager and processor, and the
        // connection are all tested again before the file is used.
        if (!self || !self->m_manager || !self->m_sqs || localUrl.isEmpty() || !localUrl.isValid()
            || self->m_manager->isConnectionAborted())
            return;
        self->m_sqs->parseSnapshot(localUrl, fromPageId, {});
    });
}

void MvCloudCoordinator::copyPage(int from, int to, const QVariantMap &props)
{
    if (!m_scene)
        return;
    const QPointer<MvPageModel> shown = m_canvas ? m_canvas->pageModel() : nullptr;
    m_scene->copyPage(from, to, props);
    displayPage(shown);
}

void MvCloudCoordinator::movePage(int from, int to)
{
    if (!m_scene)
        return;
    const QPointer<MvPageModel> shown = m_canvas ? m_canvas->pageModel() : nullptr;
    m_scene->movePage(from, to);
    displayPage(shown);
}

// Applies the properties of a room message to a page by name. A message without a background image
// means that the page has none, so a sender has to include the image in every update that should
// keep it.
void MvCloudCoordinator::updatePage(MvPageModel *page, const QVariantMap &props)
{
    if (!page)
        return;
    if (!props.contains(BackgroundImage))
        page->setBackgroundImage(QUrl());
    for (auto it = props.cbegin(); it != props.cend(); ++it) {
        // The old image stays until the file of the new one is here.
        if (it.key() == BackgroundImage && isCloudUrl(it.value()))
            fetchBackground(page, it.value().toUrl());
        else
            QQmlProperty::write(page, it.key(), it.value());
    }
}

void MvCloudCoordinator::clearPage(MvPageModel *page, const QVariantMap &props)
{
    if (!page)
        return;
    Q_EMIT aboutToDiscardPage(page);
    // `true` removes locked items, infinite clones and unannounced items as well. It runs before
    // the new properties are applied, since it also resets the page's transform and bounds.
    clearItems(page, true);
    updatePage(page, props);
}

// Removes a page and works out which one to show next. An index outside the scene is ignored, so a
// message about a page that is already gone does no harm to the others.
void MvCloudCoordinator::deletePage(int at)
{
    if (!m_scene || at < 0 || at >= m_scene->pageCount())
        return;
    const int shownIndex = m_canvas ? m_canvas->pageIndex() : -1;
    QPointer<MvPageModel> shown = m_canvas ? m_canvas->pageModel() : nullptr;
    MvPageModel *page = m_scene->page(at);
    Q_EMIT aboutToDiscardPage(page);
    // Copied before the deletion, because the page object may not be used after it.
    const QString name = page->objectName();
    m_scene->deletePage(at);
    if (m_scene->pageCount() == 0) {
        // A board always has a page: the last one comes back empty, under its name.
        QVariantMap props{{QStringLiteral("objectName"), name}};
        if (m_canvas)
            props.insert(QStringLiteral("backgroundColor"), m_canvas->defaultBackgroundColor());
        shown = m_scene->insertPage(-1, props);
    } else if (at == shownIndex) {
        // After the deletion, index `at` holds the page that followed. With three pages, deleting
        // the shown page 1 shows the former page 2; deleting the shown page 2 finds nothing at 2
        // and falls back to page 1. Deleting a page that is not shown leaves `shown` as it was.
        shown = m_scene->page(at);
        if (!shown)
            shown = m_scene->page(at - 1);
    }
    displayPage(shown);
}

// Refreshes the canvas after a change to the list of pages, then announces the page to show. Null,
// as without a canvas, means no announcement.
void MvCloudCoordinator::displayPage(MvPageModel *page)
{
    if (m_canvas)
        m_canvas->refresh();
    if (page)
        Q_EMIT aboutToDisplayPage(page);
}

void MvCloudCoordinator::fetchBackground(MvPageModel *page, const QUrl &cloudUrl)
{
    // Only the page's latest background counts.
    m_backgroundFetches.removeIf([page](const BackgroundFetch &fetch) { return fetch.page == page; });
    // Replaces an entry of the same page that has not been started: if images A and B arrive
    // before the task runs, only B is fetched.
    m_backgroundFetches.append({page, cloudUrl});
    postBackgroundFetches();
}

void MvCloudCoordinator::postBackgroundFetches()
{
    // While suspended, the entries just stay listed; resume() calls this again.
    if (m_backgroundFetches.isEmpty() || m_suspendCount > 0)
        return;
    m_dispatchQueue->postUnique(this, FetchBackgroundsTask, [this] {
        // The list is taken over and emptied before the loop, so an entry added during it lands in
        // a fresh list, with a task of its own, instead of changing the one being walked.
        const QList<BackgroundFetch> fetches = std::exchange(m_backgroundFetches, {});
        for (const BackgroundFetch &fetch : fetches) {
            if (!fetch.page || !m_manager)
                continue;
            // A file that cannot be fetched leaves the page without background image.
            m_manager->getCloudFile(fetch.cloudUrl, [page = fetch.page](const QUrl &localUrl) {
                if (page)
                    page->setBackgroundImage(localUrl);
            });
        }
    });
}

void MvCloudCoordinator::activateProcessor()
{
    // The flag makes updateState() activate the processor while the mode is still
    // ModeBecomeClient. In any other mode updateState() clears it again and the mode alone
    // decides.
    m_isJoined = true;
    updateState();
}

// Runs the join in sequence: download the snapshot, parse it, ask for the messages that followed,
// queue them, activate the processor. A failure or a lost connection at any step up to the delta
// ends the chain with done(false), and the processor is then not activated from here.
void MvCloudCoordinator::downloadSnapshot(std::function<void(bool ok)> done)
{
    if (!m_manager || !m_sqs) {
        done(false);
        return;
    }
    // A new join: room events wait for its scene.
    m_isJoined = false;
    // Stops the processor in ModeBecomeClient, because the flag was just cleared. A member already
    // in the room keeps an active one.
    updateState();
    const QPointer<MvCloudCoordinator> self(this);
    // Whether the join can go on: the room client is still there and still connected.
    const auto live = [self] {
        return self && self->m_manager && self->m_sqs && !self->m_manager->isConnectionAborted();
    };
    m_manager->downloadSnapshot([self, live, done](const QUrl &snapshotUrl) {
        if (!live() || snapshotUrl.isEmpty() || !snapshotUrl.isValid()) {
            done(false);
            return;
        }
        self->m_sqs->parseSnapshot(snapshotUrl, QString(), [self, live, done](bool parsed) {
            if (!parsed || !live()) {
                done(false);
                return;
            }
            // Read only after the snapshot has been parsed, as it marks the point from which the
            // delta has to continue.
            const QString after = self->m_sqs->lastSequenceNumber();
            self->m_manager->downloadSnapshotDelta(after, [self, live, done](bool ok, const QJsonArray &entries) {
                if (!ok || !live()) {
                    done(false);
                    return;
                }
                // The delta goes on the processor's queue before it becomes active: the live
                // messages held meanwhile are then weighed against the delta's numbers, so one
                // that is in both is applied once, and after the snapshot.
                self->m_sqs->applyDelta(entries, [self, done](bool) {
                    // Marks refer to items by name, so they are fetched only after the delta has
                    // been applied and the items it brings can be found.
                    if (self && self->m_isUsingUserMark)
                        self->refreshUserMarks();
                    // The join counts as done once the delta has been worked through; the result
                    // applyDelta() reports is not looked at.
                    done(true);
                });
                self->activateProcessor();
            });
        });
    });
}

// ---- user marks ----

MvPageModel *MvCloudCoordinator::findScenePage(const QString &pageId) const
{
    if (!m_scene)
        return nullptr;
    for (MvPageModel *page : m_scene->pages()->model()) {
        if (page->objectName() == pageId)
            return page;
    }
    return nullptr;
}

// There is one mark for each member: it is created on first use, as a child of the coordinator,
// and moved afterwards. A member who goes on to another page therefore leaves no mark behind on
// the former one.
void MvCloudCoordinator::setUserMark(const QString &memberId, MvPageModel *page, const QList<MvItemModel *> &items)
{
    MvUserMark *mark = m_userMarks.value(memberId);
    if (!mark) {
        mark = new MvUserMark(this);
        m_userMarks.insert(memberId, mark);
    }
    mark->setMemberId(memberId);
    mark->setCanvas(m_canvas);
    mark->setPage(page);
    mark->setItems(items);
}

// Applies one mark message: a status of 0 removes the owner's mark, any other sets it on the named
// items. `fromPending` tells that the object comes from m_pendingMarks and has to leave it once it
// succeeds.
void MvCloudCoordinator::applyUserMark(const QJsonObject &obj, bool fromPending)
{
    if (!m_isUsingUserMark || !m_canvas || !m_scene)
        return;
    const QString owner = obj.value(Keys::Owner).toString();
    const QString pageId = obj.value(Keys::PageId).toString();
    // Only other members are marked.
    if (owner.isEmpty() || (m_manager && owner == m_manager->memberId()))
        return;
    // A missing status also reads as 0 and so removes the mark.
    if (obj.value(Keys::Status).toInt() == 0) {
        // deleteLater() lets code that still holds the pointer finish before the mark goes.
        if (MvUserMark *mark = m_userMarks.take(owner))
            mark->deleteLater();
        if (m_canvas->pageModel() && pageId == m_canvas->pageModel()->objectName())
            Q_EMIT userMarksChanged();
        return;
    }
    MvPageModel *page = findScenePage(pageId);
    if (!page)
        return;
    QList<MvItemModel *> items;
    // Names not found on the page are skipped. If a and b are there and c is not, the mark covers
    // a and b and is not kept for later; only a message with no item found at all waits.
    for (const QJsonValue &name : obj.value(Keys::ElementIds).toArray()) {
        if (MvItemModel *item = page->findByName(name.toString()))
            items.append(item);
    }
    if (items.isEmpty()) {
        // The items may come with a later "addItems".
        m_pendingMarks.insert(owner, obj);
        return;
    }
    setUserMark(owner, page, items);
    if (fromPending)
        m_pendingMarks.remove(owner);
    if (page == m_canvas->pageModel())
        Q_EMIT userMarksChanged();
}

void MvCloudCoordinator::applyPendingMarks()
{
    // A copy is walked because applyUserMark() changes m_pendingMarks: it removes an entry that
    // succeeded and stores again one whose items are still missing.
    const QMap<QString, QJsonObject> pending = m_pendingMarks;
    for (const QJsonObject &obj : pending)
        applyUserMark(obj, true);
}

void MvCloudCoordinator::clearUserMarks()
{
    for (MvUserMark *mark : std::as_const(m_userMarks))
        mark->deleteLater();
    m_userMarks.clear();
    // Without this, a mark from before the clearing could come back with the next addItems().
    m_pendingMarks.clear();
}

// Rebuilds the marks from the room's own list of who holds which items. The old ones are removed
// before the request, so a failed request leaves no marks. The request counts as acquiring until
// it is answered.
void MvCloudCoordinator::refreshUserMarks()
{
    if (!m_manager)
        return;
    clearUserMarks();
    beginAcquiring();
    QPointer<MvCloudCoordinator> self(this);
    m_manager->getElements([self](bool ok, const QJsonArray &pages) {
        if (!self)
            return;
        // Comes before the test of `ok`, so that a failed request ends its acquiring count too.
        self->endAcquiring();
        if (!ok) {
            qWarning().noquote() << "[FAIL] can't get items";
            return;
        }
        const QString own = self->m_manager ? self->m_manager->memberId() : QString();
        for (const QJsonValue &entry : pages) {
            MvPageModel *page = self->findScenePage(entry[Keys::PageId].toString());
            if (!page)
                continue;
            for (const QJsonValue &holder : entry[Keys::Elements].toArray()) {
                const QString memberId = holder[Keys::MemberId].toString();
                if (memberId.isEmpty() || memberId == own)
                    continue;
                QList<MvItemModel *> items;
                for (const QJsonValue &name : holder[Keys::ElementIds].toArray()) {
                    if (MvItemModel *item = page->findByName(name.toString()))
                        items.append(item);
                }
                // There is one mark per member, so if a member is listed on several pages, the
                // last of them stays. Unlike in applyUserMark(), an empty item list is set as well
                // and nothing is kept as pending.
                self->setUserMark(memberId, page, items);
            }
        }
        if (!pages.isEmpty())
            Q_EMIT self->userMarksChanged();
    });
}

// The marks returned still belong to the coordinator and are deleted when they are cleared, so a
// caller should ask again after userMarksChanged instead of keeping them.
QList<MvUserMark *> MvCloudCoordinator::userMarksForPage(MvPageModel *page) const
{
    QList<MvUserMark *> marks;
    for (MvUserMark *mark : m_userMarks) {
        if (mark->page() == page)
            marks.append(mark);
    }
    return marks;
}
