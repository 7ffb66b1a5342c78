#include <QCoreApplication>
#include <QJSEngine>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

#include <memory>
#include <optional>

#include "MvCollectorHold.h"
#include "MvTestFamily.h"

// The collector is watched through a sentinel: an object owned by JavaScript that nothing
// refers to, which the engine deletes when it collects.
class TestMvCollectorHold : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void allocationCollectsWithoutHold();
    void releaseCollectsOnceTheEventIsHandled();
    void releaseWithNothingDueCollectsNothing();
    void nestedHoldsReleaseWithTheOutermost();
    void engineGoneBeforeItsPostedCollection();
    void runawayAllocationCollectsWhileHeld();
    void objectOutsideQmlHoldsNothing();

private:
    // A sentinel for the collector, referred to by nothing.
    void plantSentinel();
    // Makes about `megabytes` of JavaScript garbage in small objects.
    void makeGarbage(int megabytes);
    // Whether the sentinel was collected (its deletion, once posted, has been run).
    bool sentinelCollected();
    // Runs what was posted to the event loop, as it would once the current event is handled.
    static void runPostedEvents();

    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_context;
    QPointer<QObject> m_sentinel;
};

void TestMvCollectorHold::init()
{
    m_engine = std::make_unique<QQmlEngine>();
    QQmlComponent component(m_engine.get());
    component.setData("import QtQml\nQtObject {}", QUrl());
    m_context.reset(component.create());
    QVERIFY2(m_context, qPrintable(component.errorString()));
    // Whatever the set-up left behind goes first, so that the figures start settled.
    m_engine->collectGarbage();
    plantSentinel();
}

void TestMvCollectorHold::cleanup()
{
    m_context.reset();
    m_engine.reset();
}

void TestMvCollectorHold::plantSentinel()
{
    auto *sentinel = new QObject;
    QJSEngine::setObjectOwnership(sentinel, QJSEngine::JavaScriptOwnership);
    m_engine->newQObject(sentinel);
    m_sentinel = sentinel;
}

void TestMvCollectorHold::makeGarbage(int megabytes)
{
    // Each object takes a few slots of 32 bytes and a property array.
    const int count = megabytes * 8 * 1024;
    const QJSValue result = m_engine->evaluate(
        QStringLiteral("(function (n) { var last; for (var i = 0; i < n; ++i) last = { a: i, b: [i] };"
                       " return last.a; })(%1)")
            .arg(count));
    QVERIFY2(!result.isError(), qPrintable(result.toString()));
}

bool TestMvCollectorHold::sentinelCollected()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return m_sentinel.isNull();
}

void TestMvCollectorHold::allocationCollectsWithoutHold()
{
    // The control: this much garbage makes the engine collect on its own.
    makeGarbage(16);
    QVERIFY(sentinelCollected());
}

void TestMvCollectorHold::runPostedEvents()
{
    QCoreApplication::sendPostedEvents();
}

void TestMvCollectorHold::releaseCollectsOnceTheEventIsHandled()
{
    {
        const MvCollectorHold hold(m_context.get());
        makeGarbage(16);
        QVERIFY(!sentinelCollected());
    }
    // Not at the release itself, which may be deep in an edit, but once control returns to
    // the event loop, with no allocation needed to start it.
    QVERIFY(!sentinelCollected());
    runPostedEvents();
    QVERIFY(sentinelCollected());
}

void TestMvCollectorHold::releaseWithNothingDueCollectsNothing()
{
    {
        const MvCollectorHold hold(m_context.get());
    }
    runPostedEvents();
    QVERIFY(!sentinelCollected());
}

void TestMvCollectorHold::nestedHoldsReleaseWithTheOutermost()
{
    {
        const MvCollectorHold outer(m_context.get());
        {
            const MvCollectorHold inner(m_context.get());
            makeGarbage(8);
        }
        makeGarbage(8);
        runPostedEvents();
        QVERIFY(!sentinelCollected());
    }
    runPostedEvents();
    QVERIFY(sentinelCollected());
}

void TestMvCollectorHold::engineGoneBeforeItsPostedCollection()
{
    {
        const MvCollectorHold hold(m_context.get());
        makeGarbage(16);
    }
    cleanup();
    runPostedEvents();
    // The next engine (perhaps at the same address) still gets its own collection.
    init();
    {
        const MvCollectorHold hold(m_context.get());
        makeGarbage(16);
    }
    runPostedEvents();
    QVERIFY(sentinelCollected());
}

void TestMvCollectorHold::runawayAllocationCollectsWhileHeld()
{
    const MvCollectorHold hold(m_context.get());
    // Well past the allowance: the engine collects anyway.
    makeGarbage(3 * int(MvCollectorHold::AllowanceBytes / (1024 * 1024)));
    QVERIFY(sentinelCollected());
}

void TestMvCollectorHold::objectOutsideQmlHoldsNothing()
{
    QObject plain;
    std::optional<MvCollectorHold> hold;
    hold.emplace(&plain);
    makeGarbage(16);
    QVERIFY(sentinelCollected());
    hold.reset();
    const MvCollectorHold none(nullptr);
}

MV_TEST_MAIN(TestMvCollectorHold)
#include "tst_mvcollectorhold.moc"
