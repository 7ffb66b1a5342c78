/*
 * Exercises XDispatch by posting small lambdas that record what ran, in which order and on which
 * thread. Tests on queues from create() post first, then let QTRY_COMPARE or qWait() turn the main
 * thread's event loop until the tasks have had their chance. Tests on queues from global() block
 * in wait(), remove() or sync() instead, and share state with tasks through atomics or a mutex.
 * Lambdas capture locals by reference, so a test has to see its tasks finished or dropped before
 * it returns.
 */
#include <QtTest>

#include "XDispatch.h"

#include <QThread>

#include <atomic>

// Task queues: order, thread, unique posts, removal, owners that die before their task runs.
class TestXDispatch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void childQueueRunsInOrderOnMainThread()
    {
        // With main() as parent the tasks run on this thread, so order and offMain need no lock.
        const XDispatchPtr queue = XDispatch::create(QStringLiteral("child"), XDispatch::main());
        QList<int> order;
        bool offMain = false;
        for (int i = 0; i < 100; ++i) {
            // The counter i is captured by value because the loop has ended by the time a task
            // runs.
            queue->post(QStringLiteral("step"), [&order, &offMain, i] {
                // The |= makes a single run on a wrong thread stick, whatever later tasks see.
                offMain |= QThread::currentThread() != QCoreApplication::instance()->thread();
                order << i;
            });
        }
        QVERIFY2(order.isEmpty(), "a task ran inside post()");
        QTRY_COMPARE(order.size(), 100);
        QList<int> expected;
        for (int i = 0; i < 100; ++i)
            expected << i;
        QCOMPARE(order, expected);
        QVERIFY(!offMain);
    }

    // Posted in the reverse of their due order (60 ms, 10 ms, at once), so a queue that ignored
    // the delays would give late, soon, now.
    void delayedTasksRunInDueOrder()
    {
        const XDispatchPtr queue = XDispatch::create(QStringLiteral("delays"));
        QStringList order;
        queue->postLater(QStringLiteral("late"), 60, [&order] { order << "late"; });
        queue->postLater(QStringLiteral("soon"), 10, [&order] { order << "soon"; });
        queue->post(QStringLiteral("now"), [&order] { order << "now"; });
        QTRY_COMPARE(order.size(), 3);
        QCOMPARE(order, (QStringList{"now", "soon", "late"}));
    }

    void postUniqueRunsOnce_data()
    {
        QTest::addColumn<int>("delay");
        // -1 is only a marker that selects postUnique(); it is not passed on as a delay.
        QTest::newRow("immediate") << -1;
        QTest::newRow("delayed") << 20;
    }

    void postUniqueRunsOnce()
    {
        QFETCH(int, delay);
        const XDispatchPtr queue = XDispatch::create(QStringLiteral("unique"));
        QObject owner;
        int runs = 0;
        int accepted = 0;
        // The event loop does not turn inside this loop, so the first post is still pending when
        // the other 999 arrive under the same owner and name, and those must return false.
        for (int i = 0; i < 1000; ++i) {
            const auto task = [&runs] { ++runs; };
            const bool queued = delay < 0
                ? queue->postUnique(&owner, QStringLiteral("refresh"), task)
                : queue->postUniqueLater(&owner, QStringLiteral("refresh"), delay, task);
            accepted += queued ? 1 : 0;
        }
        QCOMPARE(accepted, 1);
        QTRY_COMPARE(runs, 1);
        // Gives a wrongly queued duplicate time to show itself: 29 ms in the immediate row, 50 ms
        // in the delayed one.
        QTest::qWait(delay + 30);
        QCOMPARE(runs, 1);
        // Once it has run, the key is free again.
        QVERIFY(!queue->has(&owner, QStringLiteral("refresh")));
        QVERIFY(queue->postUnique(&owner, QStringLiteral("refresh"), [&runs] { ++runs; }));
        QTRY_COMPARE(runs, 2);
    }

    // Three tasks share the name "x" and differ only in context, with nullptr counting as a
    // context of its own. Removing one must leave the other two.
    void hasAndRemoveAreKeyedByContextAndName()
    {
        const XDispatchPtr queue = XDispatch::create(QStringLiteral("keys"));
        QObject a;
        QObject b;
        QStringList ran;
        queue->post(&a, QStringLiteral("x"), [&ran] { ran << "a.x"; });
        queue->post(&b, QStringLiteral("x"), [&ran] { ran << "b.x"; });
        queue->postLater(nullptr, QStringLiteral("x"), 10, [&ran] { ran << "null.x"; });

        QVERIFY(queue->has(&a, QStringLiteral("x")));
        QVERIFY(queue->has(nullptr, QStringLiteral("x")));  // delayed tasks are pending too
        QVERIFY(!queue->has(&a, QStringLiteral("y")));

        queue->remove(&a, QStringLiteral("x"));
        QVERIFY(!queue->has(&a, QStringLiteral("x")));
        QVERIFY(queue->has(&b, QStringLiteral("x")));

        QTRY_COMPARE(ran.size(), 2);
        // Waits past the 10 ms delay, so that a removed a.x that still ran would appear in the
        // list.
        QTest::qWait(30);
        QCOMPARE(ran, (QStringList{"b.x", "null.x"}));
        QVERIFY(!queue->has(&b, QStringLiteral("x")));
    }

    void removeAllDropsPendingTasks()
    {
        const XDispatchPtr queue = XDispatch::create(QStringLiteral("drop"));
        int runs = 0;
        // Plain post() accepts the same name repeatedly, so one removeAll() has ten equal keys and
        // a delayed task to clear.
        for (int i = 0; i < 10; ++i)
            queue->post(QStringLiteral("t"), [&runs] { ++runs; });
        queue->postLater(QStringLiteral("later"), 5, [&runs] { ++runs; });
        queue->removeAll(false);
        QVERIFY(!queue->has(nullptr, QStringLiteral("t")));
        // 40 ms is well past the 5 ms delay, so a delayed task that survived would have raised
        // runs.
        QTest::qWait(40);
        QCOMPARE(runs, 0);
        // The queue keeps working afterwards.
        queue->post(QStringLiteral("t"), [&runs] { ++runs; });
        QTRY_COMPARE(runs, 1);
    }

    void taskRemovedByAnEarlierTaskDoesNotRun()
    {
        const XDispatchPtr queue = XDispatch::create(QStringLiteral("cancel"));
        QStringList ran;
        // The removal happens while the queue is already working through its tasks, so "second"
        // must be looked up again, or be gone, when its turn comes.
        queue->post(QStringLiteral("first"), [&] {
            ran << "first";
            queue->remove(nullptr, QStringLiteral("second"));
        });
        queue->post(QStringLiteral("second"), [&ran] { ran << "second"; });
        queue->post(QStringLiteral("third"), [&ran] { ran << "third"; });
        QTRY_COMPARE(ran.size(), 2);
        // The size also reaches 2 if "second" runs before "third"; the extra wait and the full
        // comparison below tell the two cases apart.
        QTest::qWait(20);
        QCOMPARE(ran, (QStringList{"first", "third"}));
    }

    void destroyedContextDropsItsTasks_data()
    {
        QTest::addColumn<int>("delay");
        QTest::newRow("queued") << -1;
        QTest::newRow("delayed") << 10;
    }

    void destroyedContextDropsItsTasks()
    {
        QFETCH(int, delay);
        const XDispatchPtr queue = XDispatch::create(QStringLiteral("owners"));
        auto *context = new QObject;
        // Kept only as a key for has() after the delete; the test does not dereference it.
        const QObject *address = context;
        bool ran = false;
        if (delay < 0)
            queue->post(context, QStringLiteral("work"), [&ran] { ran = true; });
        else
            queue->postLater(context, QStringLiteral("work"), delay, [&ran] { ran = true; });
        // Deleted before the event loop turns, so the task is still pending in both rows.
        delete context;

        // A later object at the same address must not inherit the dead one's pending key.
        QVERIFY(!queue->has(const_cast<QObject *>(address), QStringLiteral("work")));
        QTest::qWait(delay + 30);
        QVERIFY(!ran);
    }

    void runInBackgroundThenBackToOwner()
    {
        QObject owner;
        QThread *backgroundThread = nullptr;
        QThread *contextThread = nullptr;
        // The outer lambda runs off the main thread and the inner one returns to the owner's
        // thread. backgroundThread is written before the inner call is posted, so it is set once
        // contextThread is seen to be non-null.
        XDispatch::runInBackground(&owner, [&] {
            backgroundThread = QThread::currentThread();
            XDispatch::runInContext(&owner, [&] { contextThread = QThread::currentThread(); });
        });
        QTRY_VERIFY(contextThread != nullptr);
        QVERIFY(backgroundThread != QCoreApplication::instance()->thread());
        QCOMPARE(contextThread, QCoreApplication::instance()->thread());
    }

    void runInContextUsesTheOwnersThread()
    {
        QThread worker;
        worker.start();
        auto *owner = new QObject;
        owner->moveToThread(&worker);
        // Atomic because the worker thread writes it while this thread polls it.
        std::atomic<QThread *> ranOn{nullptr};
        XDispatch::runInContext(owner, [&ranOn] { ranOn = QThread::currentThread(); });
        QTRY_VERIFY(ranOn.load() != nullptr);
        QCOMPARE(ranOn.load(), &worker);
        // The owner lives in the worker, so it is deleted there rather than from this thread.
        // quit() and wait() must follow, as a QThread must not be destroyed while it is running.
        owner->deleteLater();
        worker.quit();
        worker.wait();
    }

    void runInContextDroppedWithOwner()
    {
        auto *owner = new QObject;
        bool ran = false;
        XDispatch::runInContext(owner, [&ran] { ran = true; });
        // No event loop turn lies between the post and this delete, so the task cannot have run
        // yet.
        delete owner;
        QTest::qWait(20);
        QVERIFY(!ran);
    }

    void globalQueueIsSerialOnItsOwnThread()
    {
        const XDispatchPtr queue = XDispatch::global(QStringLiteral("tst-serial"));
        // The same name must give the same queue, not a second one with its own thread.
        QCOMPARE(XDispatch::global(QStringLiteral("tst-serial")), queue);
        std::atomic<int> active{0};
        std::atomic<bool> overlapped{false};
        QMutex mutex;
        QSet<QThread *> threads;
        QList<int> order;
        for (int i = 0; i < 50; ++i) {
            queue->post(QStringLiteral("job"), [&, i] {
                // active counts tasks inside the lambda; a value of 2 means that two ran at once.
                if (++active > 1)
                    overlapped = true;
                // Holds each task open for a moment, so that an overlap would have time to happen.
                QThread::usleep(200);
                {
                    // The lock covers only the two containers, and its scope ends before active is
                    // lowered.
                    QMutexLocker locker(&mutex);
                    threads.insert(QThread::currentThread());
                    order << i;
                }
                --active;
            });
        }
        // Blocks until the queue is drained; the tasks use locals of this function.
        QVERIFY(queue->wait(5000));
        QMutexLocker locker(&mutex);
        QCOMPARE(order.size(), 50);
        QVERIFY(!overlapped);
        QCOMPARE(threads.size(), 1);
        QVERIFY(!threads.contains(QCoreApplication::instance()->thread()));
        for (int i = 0; i < order.size(); ++i)
            QCOMPARE(order.at(i), i);
    }

    void removeWithWaitWaitsForTheRunningTask()
    {
        const XDispatchPtr queue = XDispatch::global(QStringLiteral("tst-wait"));
        std::atomic<bool> started{false};
        std::atomic<bool> finished{false};
        std::atomic<bool> secondRan{false};
        // Runs long enough for "second" to be still pending behind it when the removal comes.
        queue->post(QStringLiteral("long"), [&] {
            started = true;
            QThread::msleep(100);
            finished = true;
        });
        queue->post(QStringLiteral("second"), [&] { secondRan = true; });
        QTRY_VERIFY(started.load());
        // The last argument asks to wait: although the name given is "second", the call must not
        // return before the running "long" has ended. That is why finished can be checked straight
        // away, without polling.
        queue->remove(nullptr, QStringLiteral("second"), true);
        QVERIFY(finished.load());
        queue->removeAll(true);
        QVERIFY(!secondRan.load());
    }

    void syncRunsOnTheQueueThreadAndReturnsAfter()
    {
        const XDispatchPtr queue = XDispatch::global(QStringLiteral("tst-sync"));
        QThread *ranOn = nullptr;
        // A plain pointer is enough here, since sync() returns only after the task has written it.
        QVERIFY(queue->sync(nullptr, [&ranOn] { ranOn = QThread::currentThread(); }));
        QVERIFY(ranOn != nullptr);
        QVERIFY(ranOn != QCoreApplication::instance()->thread());
    }
};

#include "MvTestFamily.h"
// The moc output is included below because a class with Q_OBJECT is declared in this .cpp and not
// in a header.
MV_TEST_GUILESS_MAIN(TestXDispatch)
#include "tst_xdispatch.moc"
