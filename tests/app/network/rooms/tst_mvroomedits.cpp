// What a room promises its members: a host's edits reach a member's scene each exactly once and
// in the order they were made, while the room lives through a broker restart, credential
// refreshes, a publish whose answer was lost, a batch delete that failed (its messages come back
// after the visibility timeout) and a receive whose answer came late. Host and member are room
// clients of their own in one process, on the room server and AWS stand-ins and a private
// mosquitto; the host's edits are composed from its scene as a canvas edit is, and the member
// applies its processor's actions to a real scene one per turn of the event loop, as the
// coordinator does.
#include "AwsStandIn.h"
#include "BrokerRoomTest.h"
#include "DocumentModels.h"
#include "ModelFixture.h"
#include "MvCloudManager.h"
#include "MvElementJson.h"
#include "MvRectModel.h"
#include "MvRoomMessage.h"
#include "MvRoomMessageKeys.h"
#include "MvSqsProcessor.h"
#include "MvTestFamily.h"
#include "RoomTestFixture.h"

#include <QJsonDocument>
#include <QQmlExtensionPlugin>
#include <QQmlProperty>
#include <QSet>
#include <QTimer>
#include <QtTest>

#include <memory>

Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)

namespace {

using Keys = MvRoomMessageKeys;

const QString RoomPage = QStringLiteral("room-page");
constexpr int EditCount = 300;
// Short enough that messages whose delete failed come back while the test runs.
constexpr int VisibilitySeconds = 1;
constexpr int ReceiveDelayMs = 1500;
constexpr int EditIntervalMs = 10;

// A scene of real rectangle models whose one page has the room's page name on every member.
std::unique_ptr<SceneFixture> roomScene()
{
    auto scene = std::make_unique<SceneFixture>(DocumentModels::of({MvModuleItem::TypeRect}));
    scene->page->setObjectName(RoomPage);
    return scene;
}

// The host's side of the edits, made at a steady pace as a user's would be: each edit adds a
// rectangle or changes one, on the host's scene, and goes out as the room message the canvas's
// hook composes. Edit n leaves its item at x = n, so that a member can tell every application
// of every edit apart.
class HostEditor
{
public:
    HostEditor(MvCloudManager &host, SceneFixture &scene) : m_host(host), m_scene(scene)
    {
        m_timer.setInterval(EditIntervalMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_next >= m_target) {
                m_timer.stop();
                return;
            }
            m_next % 3 == 0 ? add(m_next) : update(m_next);
            ++m_next;
        });
    }

    // Goes on editing until `target` edits are made.
    void editUntil(int target)
    {
        m_target = target;
        m_timer.start();
    }

    // Spins the event loop until `count` edits are made.
    bool waitForEdits(int count)
    {
        return QTest::qWaitFor([this, count] { return m_next >= count; }, 20000);
    }

    int edits() const { return m_next; }

private:
    MvRoomMessage::Sender sender() const { return {m_host.roomId(), m_host.memberId(), m_host.roomToken()}; }

    void add(int n)
    {
        auto *item = qobject_cast<MvRectModel *>(m_scene.module.createItemModel(MvModuleItem::TypeRect, m_scene.page));
        QVERIFY(item);
        const double index = double(m_items.size());
        item->setObjectName(QStringLiteral("rect-%1").arg(m_items.size()));
        item->setPosition(n, 10 * index);
        item->setSize(40, 30);
        item->setZ(index);
        item->setFillColor(QColor::fromHsv(n % 360, 200, 200));
        m_scene.page->items()->append(item);
        m_items.append(item);
        publish(Keys::AddItems, item);
    }

    void update(int n)
    {
        MvRectModel *item = m_items.at((n * 7) % m_items.size());
        item->setPosition(n, item->y() + 1);
        item->setSize(40 + n % 17, 30 + n % 5);
        item->setFillColor(QColor::fromHsv(n % 360, 120, 240));
        publish(Keys::UpdateItems, item);
    }

    void publish(QLatin1StringView event, MvItemModel *item)
    {
        m_host.publishMessage(MvRoomMessage::toText(MvRoomMessage::items(event, sender(), {item}, m_scene.page)));
    }

    MvCloudManager &m_host;
    SceneFixture &m_scene;
    QTimer m_timer;
    QList<MvRectModel *> m_items;
    int m_next = 0;
    int m_target = 0;
};

// The member's side, as the coordinator will do it: after actionAvailable or activeChanged one
// action runs per turn of the event loop, and the added and updated items are applied to the
// member's scene outside any transaction. Every application of an element is recorded by the
// edit it carries (the item's x afterwards).
class MemberCanvas : public QObject
{
public:
    MemberCanvas(MvSqsProcessor &sqs, SceneFixture &scene) : m_sqs(sqs), m_scene(scene)
    {
        connect(&sqs, &MvSqsProcessor::actionAvailable, this, &MemberCanvas::schedule, Qt::QueuedConnection);
        connect(&sqs, &MvSqsProcessor::activeChanged, this, &MemberCanvas::schedule);
        connect(&sqs, &MvSqsProcessor::aboutToAddItems, this, &MemberCanvas::addItems);
        connect(&sqs, &MvSqsProcessor::aboutToUpdateItems, this, &MemberCanvas::updateItems);
    }

    // The edits applied, in the order they were applied.
    QList<int> applied() const { return m_applied; }

private:
    void schedule()
    {
        if (m_scheduled)
            return;
        m_scheduled = true;
        QMetaObject::invokeMethod(this, [this] { runOne(); }, Qt::QueuedConnection);
    }

    void runOne()
    {
        m_scheduled = false;
        if (m_sqs.isActive() && m_sqs.runOneAction())
            schedule();
    }

    void addItems(MvPageModel *page, const QList<int> &types, const QList<QVariantMap> &props)
    {
        for (qsizetype i = 0; i < types.size(); ++i) {
            MvItemModel *item = m_scene.module.createItemModel(MvModuleItem::Type(types.at(i)), page, props.at(i));
            QVERIFY(item);
            page->items()->append(item);
            m_applied.append(qRound(item->x()));
        }
    }

    void updateItems(const QList<MvItemModel *> &items, const QList<QVariantMap> &props)
    {
        for (qsizetype i = 0; i < items.size(); ++i) {
            MvItemModel *item = items.at(i);
            const bool stretchable = item->isContentStretchable();
            item->setIsContentStretchable(false);
            const QVariantMap &map = props.at(i);
            for (auto it = map.begin(); it != map.end(); ++it)
                QQmlProperty::write(item, it.key(), it.value());
            item->setIsContentStretchable(stretchable);
            m_applied.append(qRound(item->x()));
        }
    }

    MvSqsProcessor &m_sqs;
    SceneFixture &m_scene;
    bool m_scheduled = false;
    QList<int> m_applied;
};

QList<int> range(int count)
{
    QList<int> numbers;
    for (int n = 0; n < count; ++n)
        numbers.append(n);
    return numbers;
}

// Edits applied more than once, and edits never applied.
QList<int> appliedTwice(const QList<int> &applied)
{
    QList<int> twice;
    QSet<int> seen;
    for (int n : applied) {
        if (seen.contains(n) && !twice.contains(n))
            twice.append(n);
        seen.insert(n);
    }
    return twice;
}

QList<int> neverApplied(const QList<int> &applied, int count)
{
    QList<int> missing;
    for (int n = 0; n < count; ++n) {
        if (!applied.contains(n))
            missing.append(n);
    }
    return missing;
}

// The page's items as the element encoder writes them, in list order.
QStringList elements(const MvPageModel *page)
{
    QStringList texts;
    for (int i = 0; i < page->items()->count(); ++i)
        texts.append(QString::fromUtf8(QJsonDocument(elementToJson(page->items()->at(i))).toJson(QJsonDocument::Compact)));
    return texts;
}

bool hasRedelivery(const QStringList &bodies)
{
    return QSet<QString>(bodies.begin(), bodies.end()).size() < bodies.size();
}

// Whether some FIFO publish was sent again with the deduplication id of an earlier one.
bool hasRepeatedPublish(const QList<AwsStandIn::LoggedRequest> &publishes)
{
    QSet<QString> ids;
    for (const AwsStandIn::LoggedRequest &request : publishes) {
        if (request.target != RoomStack::FifoTopic)
            continue;
        const QString id = request.fields.value(QStringLiteral("MessageDeduplicationId"));
        if (ids.contains(id))
            return true;
        ids.insert(id);
    }
    return false;
}

class TestMvRoomEdits : public BrokerRoomTest
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (!brokerInstalled())
            QSKIP("[SKIP] mosquitto is not installed");
    }

    void init()
    {
        startRoomServices();
    }

    void cleanup()
    {
        stopRoomServices();
    }

    void everyEditAppliedOnceInOrder()
    {
        openAndJoin();
        MvCloudManager &host = *m_host;
        MvCloudManager &member = *m_member;
        AwsStandIn &aws = *m_stack->aws;
        const QString memberQueue = RoomStack::queueUrl(member);
        aws.createQueue(memberQueue, VisibilitySeconds);

        const std::unique_ptr<SceneFixture> hostScene = roomScene();
        const std::unique_ptr<SceneFixture> memberScene = roomScene();
        HostEditor editor(host, *hostScene);
        MemberCanvas canvas(*member.sqs(), *memberScene);
        const ReceivedBodies received(member);
        member.sqs()->setSceneModel(&memberScene->scene);
        member.sqs()->setActive(true);

        // A publish the topic took whose answer never came, twice: the network layer sends a
        // request again once by itself when its connection closes before the answer.
        AwsStandIn::Fault lost;
        lost.action = QStringLiteral("Publish");
        lost.target = RoomStack::FifoTopic;
        lost.dropAfterHandling = true;
        lost.times = 2;
        editor.editUntil(120);
        QVERIFY(editor.waitForEdits(20));
        aws.injectFault(lost);

        // Both renew their credentials while edits flow.
        QVERIFY(editor.waitForEdits(40));
        QSignalSpy hostRefreshed(&host, &MvCloudManager::refreshTokenFinished);
        QSignalSpy memberRefreshed(&member, &MvCloudManager::refreshTokenFinished);
        member.refreshToken();
        QVERIFY(editor.waitForEdits(60));
        host.refreshToken();
        QTRY_COMPARE_WITH_TIMEOUT(memberRefreshed.count(), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(hostRefreshed.count(), 1, 10000);
        QVERIFY(memberRefreshed.first().first().toBool());
        QVERIFY(hostRefreshed.first().first().toBool());
        QTRY_COMPARE_WITH_TIMEOUT(member.connectionState(), MvCloudManager::StateConnected, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(host.connectionState(), MvCloudManager::StateConnected, 10000);

        // The broker goes away and comes back while edits flow.
        editor.editUntil(editor.edits() + 60);
        m_broker->stop();
        QTRY_COMPARE_WITH_TIMEOUT(member.connectionState(), MvCloudManager::StateAborted, 10000);
        QVERIFY(m_broker->start());
        editor.editUntil(editor.edits() + 40);
        QTRY_COMPARE_WITH_TIMEOUT(member.connectionState(), MvCloudManager::StateConnected, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(host.connectionState(), MvCloudManager::StateConnected, 20000);

        // A batch delete fails: its messages come back once their visibility timeout is over.
        // Then a receive takes its messages and answers late.
        editor.editUntil(EditCount);
        aws.failNextDeleteBatch(memberQueue);
        QVERIFY(editor.waitForEdits(editor.edits() + 20));
        aws.delayNextReceive(memberQueue, ReceiveDelayMs);
        QVERIFY(editor.waitForEdits(EditCount));

        QTRY_COMPARE_WITH_TIMEOUT(host.pendingOutgoingMessages(), 0, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(member.receivedSequenceNumber(), host.publishedSequenceNumber(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!member.sqs()->hasActions(), 10000);
        // Whatever comes back late comes now, and is deleted once handed on.
        QTRY_COMPARE_WITH_TIMEOUT(aws.queueSize(memberQueue), 0, 10000);
        QTest::qWait(VisibilitySeconds * 1000 + 500);

        QVERIFY(hasRepeatedPublish(aws.requestLog(QStringLiteral("Publish"))));
        QVERIFY(hasRedelivery(received.bodies()));
        const QList<int> applied = canvas.applied();
        QCOMPARE(appliedTwice(applied), QList<int>());
        QCOMPARE(neverApplied(applied, EditCount), QList<int>());
        QCOMPARE(applied, range(EditCount));
        QCOMPARE(elements(memberScene->page), elements(hostScene->page));
    }
};

}  // namespace

MV_TEST_MAIN(TestMvRoomEdits)
#include "tst_mvroomedits.moc"
