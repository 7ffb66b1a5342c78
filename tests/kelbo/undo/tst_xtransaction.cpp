/*
 * Exercises the undo engine through a document, its command stack and toy items whose setters
 * record their changes. The usual path is: give the document a stack, point the items at the
 * document, open a transaction, edit, then commit or abandon, and compare values and step logs
 * after undo and redo. Around that path the tests cover merging by key, linking, nesting,
 * suspension, discarding, destroyed owners and calls from other threads. Objects that go through
 * deferred deletion are checked after posting those deletes by hand, as no event loop runs inside
 * a test.
 */
#include <QtTest>

#include <array>
#include <functional>
#include <memory>
#include <thread>
#include <utility> // for exchange

#include "ToyDocument.h"
#include "XCommand.h"
#include "XCommandStack.h"
#include "XTransaction.h"
#include "XTransactionContext.h"

// The transaction engine through a toy document and toy items, as models use it.
class TestXTransaction : public QObject
{
    Q_OBJECT

    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

private Q_SLOTS:
    void redoStepRunsAtOnceAndOnEveryRedo();
    void doneAndKeyedStubStepsWaitAndNeedATransaction();
    void stepOrderAtCommitUndoRedo();
    void pairedStepReplaysAsItsPair_data();
    void pairedStepReplaysAsItsPair();
    void keyedChangesMergeToFirstAndLastValue_data();
    void keyedChangesMergeToFirstAndLastValue();
    void derivedContentIsRestoredExactly();
    void stepFunctionsKeepTheirCaptures_data();
    void stepFunctionsKeepTheirCaptures();
    void nothingIsRecordedWhileReplaying();
    void contextKeepsElementsForTheCommand();
    void linkedTransactionJoinsTheLatestCommand();
    void linkToAnOlderCommandMakesACommandOfItsOwn();
    void nestedTransactionsUndoInOneStep();
    void nestedEditJoinsAnEmptyOuterAndMergesWithItsLaterChanges_data();
    void nestedEditJoinsAnEmptyOuterAndMergesWithItsLaterChanges();
    void abandonRestoresStateAndLeavesNoCommand();
    void abandonOfNestedRevertsOnlyItsOwnSteps();
    void commitWithoutStepsKeepsTheHistory_data();
    void commitWithoutStepsKeepsTheHistory();
    void suspendedStackRecordsNothing();
    void discardRemovesCommandWithItsEffect();
    void commandMayBeDestroyedWhileHeld();
    void stepsOfDestroyedOwnerDoNothing();
    void stubStepsOfDestroyedOwnerDoNothing_data();
    void stubStepsOfDestroyedOwnerDoNothing();
    void ownerAtADestroyedOwnersAddressRecordsItsOwnStep();
    void unlinkedItemAppliesDirectly();
    void callsOffTheMainThreadAreRefused_data();
    void callsOffTheMainThreadAreRefused();
    void modelOutsideADocumentWorksOnAnyThread();
};

// A redo step runs when it is recorded, is skipped by the commit that follows, and runs again on
// redo: the counter reads 1 after recording and after commit, then 2 and 3 after the two redos.
void TestXTransaction::redoStepRunsAtOnceAndOnEveryRedo()
{
    ToyDocument doc;
    XCommandStack stack;
    doc.setCommandStack(&stack);
    ToyItem item;
    item.setTransactionSource(&doc);

    int runs = 0;
    XTransaction *t = doc.createTransaction("Edit");
    t->trackRedo(&item, [&runs] { ++runs; });
    QCOMPARE(runs, 1);
    item.setX(4);
    QCOMPARE(item.x(), 4.0); // the setter did not apply it; the redo step did, at once
    t->commit();
    QCOMPARE(runs, 1);

    stack.undo();
    QCOMPARE(item.x(), 0.0);
    stack.redo();
    QCOMPARE(runs, 2);
    QCOMPARE(item.x(), 4.0);
    stack.undo();
    stack.redo();
    QCOMPARE(runs, 3);
}

// Done steps are recorded without running and wait for the commit. With no open transaction the
// same calls drop their functions, so the log stays empty instead of filling at once as it would
// for a plain setter.
void TestXTransaction::doneAndKeyedStubStepsWaitAndNeedATransaction()
{
    ToyDocument doc;
    XCommandStack stack;
    doc.setCommandStack(&stack);
    ToyItem item;
    item.setTransactionSource(&doc);

    QStringList log;
    // No transaction: nothing is recorded, nothing runs.
    item.trackDone([&log] { log << "done"; });
    item.trackDone("k", [&log] { log << "keyed done"; });
    item.trackUndo("k", [&log] { log << "keyed undo"; });
    QVERIFY(log.isEmpty());

    XTransaction *t = doc.createTransaction("Edit");
    item.trackDone([&log] { log << "done"; });
    item.trackDone("k", [&log] { log << "keyed done"; });
    item.trackUndo("k", [&log] { log << "keyed undo"; });
    QVERIFY(log.isEmpty());
    t->commit();
    QCOMPARE(log, QStringList({"done", "keyed done"}));
    log.clear();
    stack.undo();
    // The unkeyed done step has no undo half, so undo logs just the keyed one, while redo runs
    // both done steps again in the order they were recorded.
    QCOMPARE(log, QStringList({"keyed undo"}));
    log.clear();
    stack.redo();
    QCOMPARE(log, QStringList({"done", "keyed done"}));
}

// Mixes the step kinds in one transaction to pin down their order. Commit runs the waiting done
// steps and then the refreshes; undo goes backwards through the undo steps; redo goes forwards
// through done and redo steps together. Refreshes come last in each case, in recorded order,
// although refresh1 was recorded before anything else.
void TestXTransaction::stepOrderAtCommitUndoRedo()
{
    ToyDocument doc;
    XCommandStack stack;
    doc.setCommandStack(&stack);
    QStringList log;
    // The text is captured by value because each returned function outlives the call that made it;
    // the log is captured by reference and must outlive the replays.
    auto note = [&log](const QString &text) { return [&log, text] { log << text; }; };

    XTransaction *t = doc.createTransaction("Edit");
    t->refreshRedoUndo(&doc, note("refresh1"));
    t->trackDone(&doc, note("done1"));
    t->trackUndo(&doc, note("undo1"));
    t->trackRedo(&doc, note("redo1"));
    t->refreshDoneUndo(&doc, note("refresh2"));
    t->trackDone(&doc, note("done2"));
    t->trackUndo(&doc, note("undo2"));
    QCOMPARE(log, QStringList({"redo1"}));
    log.clear();

    t->commit();
    // redo1 is absent because it already ran while being recorded; commit runs what has waited
    // until now.
    QCOMPARE(log, QStringList({"done1", "done2", "refresh1", "refresh2"}));
    log.clear();
    stack.undo();
    QCOMPARE(log, QStringList({"undo2", "undo1", "refresh1", "refresh2"}));
    log.clear();
    stack.redo();
    // done1 comes before redo1 here, the reverse of the first run, because redo follows the
    // recorded order and no longer the moment each step first ran.
    QCOMPARE(log, QStringList({"done1", "redo1", "done2", "refresh1", "refresh2"}));
}

// A list edit records its undo and redo as one step; with steps recorded while its redo ran
// (hooks of the edit), it must undo, redo and abandon exactly as an undo step followed by a redo
// step would: the hooks' steps are undone before the edit itself.
void TestXTransaction::pairedStepReplaysAsItsPair_data()
{
    QTest::addColumn<bool>("paired");
    QTest::newRow("undo step, then redo step") << false;
    QTest::newRow("one paired step") << true;
}

// Runs the same edit once as two separate steps and once as a single paired step, and expects
// identical logs from both. The redo function records hook steps of its own during its first run,
// so the nesting of steps inside a step is covered as well.
void TestXTransaction::pairedStepReplaysAsItsPair()
{
    QFETCH(bool, paired);
    ToyDocument doc;
    XCommandStack stack;
    doc.setCommandStack(&stack);
    ToyItem item;
    item.setTransactionSource(&doc);
    QStringList log;
    const auto record = [&] {
        bool first = true;
        XTransactionStub::Contextual undo = [&log](XTransactionContext *) { log << "undo"; };
        // The flag is copied into the function, since the local variable is gone by the time of a
        // replay. The function is mutable so that its first run can clear its own copy.
        XTransactionStub::Contextual redo = [&log, &item, first](XTransactionContext *) mutable {
            log << "redo";
            // Hooks are recorded during the first run alone. On replay the recorded hook steps run
            // by themselves, so recording them again here would be wrong.
            if (!std::exchange(first, false))
                return;
            item.trackUndo([&log](XTransactionContext *) { log << "hook undo"; });
            item.trackRedo([&log](XTransactionContext *) { log << "hook redo"; });
        };
        if (paired) {
            item.trackUndoRedo(undo, redo);
        } else {
            item.trackUndo(undo);
            item.trackRedo(redo);
        }
    };

    XTransaction *t = doc.createTransaction("Edit");
    record();
    // The hook redo is recorded from inside the running redo and itself runs at once, so it lands
    // right after "redo".
    QCOMPARE(log, QStringList({"redo", "hook redo"}));
    t->commit();
    log.clear();
    stack.undo();
    // The hook steps were recorded after the edit's undo, so going backwards takes them back
    // first, while the state they were made in still holds.
    QCOMPARE(log, QStringList({"hook undo", "undo"}));
    log.clear();
    stack.redo();
    QCOMPARE(log, QStringList({"redo", "hook redo"}));

    // A second record() call starts with a fresh flag, so the hooks are recorded again, and
    // abandoning must revert them in the same order as undo did.
    t = doc.createTransaction("Abandoned edit");
    record();
    log.clear();
    t->abandon();
    QCOMPARE(log, QStringList({"hook undo", "undo"}));
}

void TestXTransaction::keyedChangesMergeToFirstAndLastValue_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::newRow("three changes") << QList<double>{1, 2, 3};
    QTest::newRow("back to the start") << QList<double>{5, 0};
    QTest::newRow("one change") << QList<double>{7};
}

// Several changes under one key collapse into a single step that keeps the first old value and the
// last new one. For 1, 2, 3 starting at -1, undo goes from 3 to -1 and redo from -1 to 3, without
// passing through 1 or 2.
void TestXTransaction::keyedChangesMergeToFirstAndLastValue()
{
    QFETCH(QList<double>, values);
    ToyDocument doc;
    XCommandStack stack;
    doc.setCommandStack(&stack);
    ToyItem item;
    item.setTransactionSource(&doc);
    item.setX(-1); // before any transaction: applied directly, not undoable

    XTransaction *t = doc.createTransaction("Edit");
    for (double v : values)
        item.setX(v);
    t->commit();
    QCOMPARE(item.x(), values.last());

    // Recording applied each value, so the counter is reset to count replays alone: one change for
    // the undo, a second for the redo.
    item.xChanges = 0;
    stack.undo();
    QCOMPARE(item.x(), -1.0);
    QCOMPARE(item.xChanges, 1); // one merged step, not one per change
    stack.redo();
    QCOMPARE(item.x(), values.last());
    QCOMPARE(item.xChanges, 2);
}

// Content that follows from another value with rounding must come back from a recorded copy. The
// sizes 10, 3, 25 turn {3, 7, 11, 13} into {1, 2, 3, 4} and then {8, 17, 25, 33}. Scaling that
// back to 10 would give {3, 7, 10, 13}, with 10 where 11 was, so the comparison below fails if
// undo merely rescales.
void TestXTransaction::derivedContentIsRestoredExactly()
{
    ToyDocument doc;
    XCommandStack stack;
    doc.setCommandStack(&stack);
    ToyItem item;
    item.setTransactionSource(&doc);
    const QList<int> original{3, 7, 11, 13};
    item.setPoints(original);

    XTransaction *t = doc.createTransaction("Resize");
    item.setSize(3);  // 10 -> 3: rounding loses information
    item.setSize(25); // merged with the first size change, content steps too
    t->commit();
    const QList<int> resized = item.points();
    // Guards the test itself: were the content unchanged by the resize, the checks after undo
    // would prove nothing.
    QVERIFY(resized != original);

    stack.undo();
    QCOMPARE(item.size(), 10.0);
    QCOMPARE(item.points(), original);
    stack.redo();
    QCOMPARE(item.size(), 25.0);
    QCOMPARE(item.points(), resized);
    // The second undo shows that a round trip leaves the recorded copies as they were.
    stack.undo();
    QCOMPARE(item.points(), original);
}

namespace {

// A keyed change of `*value` to `to` and a pair of logging steps, each function carrying
// `Padding` more bytes of captures; the pair is handed over as copies.
template <std::size_t Padding>
void recordPaddedSteps(ToyItem &item, double *value, double to, const std::shared_ptr<int> &token,
                       QStringList *log)
{
    std::array<char, Padding + 1> pad{};
    // The last byte holds the digit of the new value, '2' for 2. The log functions read it back,
    // so captures cut short when stored or copied would show up in the log.
    pad[Padding] = char('0' + int(to));
    // Read before the change is recorded, because trackChange applies the new value at once.
    const double from = *value;
    item.trackChange(
        QStringLiteral("value"),
        [value, from, token, pad] {
            static_cast<void>(pad);
            *value = from;
        },
        [value, to, token, pad] {
            static_cast<void>(pad);
            *value = to;
        });
    // Both functions are const, so handing them over has to copy their captures; the shared token
    // then counts those copies too.
    const XTransactionStub::Contextual undo = [log, token, pad](XTransactionContext *) {
        *log << QStringLiteral("undo ") + QLatin1Char(pad[Padding]);
    };
    const XTransactionStub::Contextual redo = [log, token, pad](XTransactionContext *) {
        *log << QStringLiteral("redo ") + QLatin1Char(pad[Padding]);
    };
    item.trackUndoRedo(undo, redo);
}

} // namespace

void TestXTransaction::stepFunctionsKeepTheirCaptures_data()
{
    QTest::addColumn<bool>("large");
    QTest::newRow("captures held in the step") << false;
    QTest::newRow("captures past the step's own room") << true;
}

// Whether a step's function holds its captures in place or on the heap, undo and redo apply the
// captured values, keyed steps merge, and each capture is released once the command goes.
void TestXTransaction::stepFunctionsKeepTheirCaptures()
{
    QFETCH(bool, large);
    ToyDocument doc;
    XCommandStack stack;
    doc.setCommandStack(&stack);
    ToyItem item;
    item.setTransactionSource(&doc);
    // Both instances have the same signature, so one pointer can select either: 1 byte of padding
    // for the small case, 257 for the large one.
    const auto record = large ? &recordPaddedSteps<256> : &recordPaddedSteps<0>;
    // Each function holding the token adds to its use count, which makes a leaked or doubly
    // released capture visible at the end of the test.
    auto token = std::make_shared<int>(0);
    double value = 1;
    QStringList log;

    XTransaction *t = doc.createTransaction("Edit");
    record(item, &value, 2, token, &log);
    record(item, &value, 3, token, &log);
    QCOMPARE(value, 3.0);
    t->commit();
    QVERIFY(token.use_count() > 1);

    stack.undo();
    // The second change recorded 2 as its old value, but merging keeps the 1 of the first, so undo
    // skips the value in between.
    QCOMPARE(value, 1.0);
    stack.redo();
    QCOMPARE(value, 3.0);
    // The unkeyed pairs do not merge: each runs its redo when recorded, undo takes them backwards,
    // and redo goes forwards again.
    QCOMPARE(log, QStringList({"redo 2", "redo 3", "undo 3", "undo 2", "redo 2", "redo 3"}));

    // Clearing drops the command, and the flush delivers deletes still waiting in the event queue.
    // A count of 1 then means that just the local token is left.
    stack.clear();
    flushDeletes();
    QCOMPARE(token.use_count(), 1);
}

// While undo runs, the document reports no open transaction, so an edit made by a step is applied
// without being recorded. Otherwise the replay would add to the history it is walking through.
void TestXTransaction::nothingIsRecordedWhileReplaying()
{
    ToyDocument doc;
    XCommandStack stack;
    doc.setCommandStack(&stack);
    ToyItem item, other;
    item.setTransactionSource(&doc);
    other.setTransactionSource(&doc);

    XTransaction *t = doc.createTransaction("Edit");
    // Starts as a non-null pointer, so reading null afterwards proves both that the step ran and
    // that it saw no transaction.
    XTransaction *seen = t;
    t->trackUndo(&doc, [&] {
        seen = doc.transaction();
        other.setX(9); // an undo step that edits applies directly
    });
    t->commit();
    stack.undo();
    QCOMPARE(seen, nullptr);
    QCOMPARE(other.x(), 9.0);
    QCOMPARE(stack.count(), 1);
}

// A redo step can hand elements to its command's context, which then owns them: a kept element
// lives as long as the command and dies with it, while a reclaimed one is released from that bond.
void TestXTransaction::contextKeepsElementsForTheCommand()
{
    ToyDocument doc;
    // On the heap, so that the stack can be destroyed in the middle of the test while the document
    // is still alive.
    auto *stack = new XCommandStack;
    doc.setCommandStack(stack);
    // The first element starts as a child of the document and would outlive the stack if that
    // parent still decided its lifetime; the second has no parent. Guarded pointers show which of
    // them are gone.
    QPointer<QObject> kept = new QObject(&doc);
    QPointer<QObject> reclaimed = new QObject;

    XTransaction *t = doc.createTransaction("Drop");
    t->trackRedo(&doc, [] {});
    doc.transaction()->recordRedo(&doc, XTransactionStep::Contextual(
                                            [&](XTransactionContext *c) {
                                                c->keep(kept);
                                                c->keep(reclaimed);
                                                c->reclaim(reclaimed);
                                            }));
    QPointer<XCommand> command = t->commit();
    // Flushed before checking, so that an element merely scheduled for deletion would be noticed
    // here.
    flushDeletes();
    QVERIFY(kept);
    QVERIFY(command->context()->keeps(kept));

    delete stack; // the command, and with it what it kept
    flushDeletes();
    QVERIFY(!command);
    QVERIFY(!kept);
    QVERIFY(reclaimed);
    // Reclaiming left the element without an owner, so the test has to delete it.
    delete reclaimed;
}

// Linking to the latest command makes the commit extend that command and return the same pointer.
// x goes 0, 1, 2 over two transactions and size goes 10 to 20 in the second, yet one undo restores
// 0 and 10.
void TestXTransaction::linkedTransactionJoinsTheLatestCommand()
{
    ToyDocument doc;
    XCommandStack stack;
    doc.setCommandStack(&stack);
    ToyItem item;
    item.setTransactionSource(&doc);

    XTransaction *first = doc.createTransaction("Insert");
    item.setX(1);
    XCommand *inserted = first->commit();

    XTransaction *second = doc.createTransaction("Type");
    second->link(inserted);
    item.setX(2);
    item.setSize(20);
    QCOMPARE(second->commit(), inserted);
    QCOMPARE(stack.count(), 1);

    stack.undo();
    QCOMPARE(item.x(), 0.0);
    QCOMPARE(item.size(), 10.0);
    // With the joined command undone nothing may be left to undo; a second entry would show here.
    QVERIFY(!stack.canUndo());
    stack.redo();
    QCOMPARE(item.x(), 2.0);
    QCOMPARE(item.size(), 20.0);
}

// Joining is possible just for the latest command. B lies on top of A when C commits, so C warns
// and becomes a third command; undoing it returns x from 3 to 1 and leaves B's size of 20 alone.
void TestXTransaction::linkToAnOlderCommandMakesACommandOfItsOwn()
{
    ToyDocument doc;
    XCommandStack stack;
    doc.setCommandStack(&stack);
    ToyItem item;
    item.setTransactionSource(&doc);

    XTransaction *first = doc.createTransaction("A");
    item.setX(1);
    XCommand *a = first->commit();
    XTransaction *second = doc.createTransaction("B");
    item.setSize(20);
    second->commit();

    XTransaction *third = doc.createTransaction("C");
    third->link(a);
    item.setX(3);
    // The expected warning is announced before the call that emits it; Qt Test fails the test if
    // it does not arrive.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot join a command"));
    XCommand *c = third->commit();
    QVERIFY(c != a);
    QCOMPARE(stack.count(), 3);
    stack.undo();
    QCOMPARE(item.x(), 1.0);
    QCOMPARE(item.size(), 20.0);
}

// Transactions opened while another is open nest, and the innermost one is current. Committing a
// nested one passes its steps outwards and returns null, so three levels end as one command that
// takes x from 4 back to 0.
void TestXTransaction::nestedTransactionsUndoInOneStep()
{
    ToyDocument doc;
    XCommandStack stack;
    doc.setCommandStack(&stack);
    ToyItem item;
    item.setTransactionSource(&doc);
    QStringList log;

    XTransaction *outer = doc.createTransaction("Import document");
    item.setX(1);
    XTransaction *inner = doc.createTransaction("Insert page image");
    QCOMPARE(doc.transaction(), inner);
    XTransaction *innermost = doc.createTransaction("Insert page");
    item.setX(3);
    innermost->trackDone(&doc, [&log] { log << "page done"; });
    QCOMPARE(innermost->commit(), nullptr);
    item.setSize(20);
    QCOMPARE(inner->commit(), nullptr);
    QVERIFY(log.isEmpty()); // done steps wait for the outermost commit
    item.setX(4);
    QVERIFY(outer->commit());
    QCOMPARE(log, QStringList({"page done"}));
    QCOMPARE(stack.count(), 1);

    stack.undo();
    QCOMPARE(item.x(), 0.0);
    QCOMPARE(item.size(), 10.0);
    stack.redo();
    QCOMPARE(item.x(), 4.0);
    QCOMPARE(item.size(), 20.0);
}

// An outer edit that recorded nothing yet takes the steps of a nested one as they are; later
// changes of the same items in the outer edit still merge with them, and abandoning the outer
// edit reverts them too.
void TestXTransaction::nestedEditJoinsAnEmptyOuterAndMergesWithItsLaterChanges_data()
{
    QTest::addColumn<bool>("abandon");
    QTest::newRow("outer committed") << false;
    QTest::newRow("outer abandoned") << true;
}

// Follows two items through an inner and an outer edit. For a, x goes 0, 1, 2 and size 10, 20, 40,
// which scales its points from {10, 30} through {20, 60} to {40, 120}. The last change of each
// falls in the outer edit, after the inner one has handed over its steps, and must still merge
// with them.
void TestXTransaction::nestedEditJoinsAnEmptyOuterAndMergesWithItsLaterChanges()
{
    QFETCH(bool, abandon);
    ToyDocument doc;
    XCommandStack stack;
    doc.setCommandStack(&stack);
    ToyItem a;
    ToyItem b;
    a.setTransactionSource(&doc);
    b.setTransactionSource(&doc);
    a.setPoints({10, 30});

    XTransaction *outer = doc.createTransaction("Align selection");
    XTransaction *inner = doc.createTransaction("Align selected items");
    a.setX(1);
    b.setX(5);
    a.setSize(20);
    QCOMPARE(inner->commit(), nullptr);
    a.setX(2);
    b.setSize(30);
    a.setSize(40);
    QCOMPARE(a.points(), QList<int>({40, 120}));

    // Recording changed a's x twice; from here on the counter sees replays, one for the revert and
    // one more for the redo.
    a.xChanges = 0;
    if (abandon) {
        outer->abandon();
        QCOMPARE(stack.count(), 0);
    } else {
        QVERIFY(outer->commit());
        QCOMPARE(stack.count(), 1);
        stack.undo();
    }
    // Both rows share these checks, because abandoning the outer edit and undoing its command must
    // lead to the same state.
    QCOMPARE(a.x(), 0.0);
    QCOMPARE(a.xChanges, 1); // the outer change merged into the nested one's step
    QCOMPARE(a.size(), 10.0);
    QCOMPARE(a.points(), QList<int>({10, 30}));
    QCOMPARE(b.x(), 0.0);
    QCOMPARE(b.size(), 10.0);
    // An abandoned edit leaves no command, so there is nothing to redo.
    if (abandon)
        return;
    stack.redo();
    QCOMPARE(a.x(), 2.0);
    QCOMPARE(a.xChanges, 2);
    QCOMPARE(a.size(), 40.0);
    QCOMPARE(a.points(), QList<int>({40, 120}));
    QCOMPARE(b.x(), 5.0);
    QCOMPARE(b.size(), 30.0);
}

// Abandoning reverts what was applied and drops what still waited. The size change takes the
// points from {5, 9} to {2, 4}; scaling back would give {5, 10}, so the exact content has to come
// from the recorded copy.
void TestXTransaction::abandonRestoresStateAndLeavesNoCommand()
{
    ToyDocument doc;
    XCommandStack stack;
    doc.setCommandStack(&stack);
    ToyItem item;
    item.setTransactionSource(&doc);
    item.setPoints({5, 9});
    QStringList log;

    // Guarded because a finished transaction is deleted later: it can still be called after
    // abandon() and is gone once the deferred deletes are delivered.
    QPointer<XTransaction> t = doc.createTransaction("Edit");
    item.setX(2);
    item.setSize(4);
    t->trackDone(&doc, [&log] { log << "done"; });
    t->trackUndo(&doc, [&log] { log << "undo"; }); // other half of a done that never ran
    t->abandon();
    QCOMPARE(item.x(), 0.0);
    QCOMPARE(item.size(), 10.0);
    QCOMPARE(item.points(), QList<int>({5, 9}));
    QVERIFY(log.isEmpty());
    QCOMPARE(stack.count(), 0);
    QCOMPARE(doc.transaction(), nullptr);
    // A transaction ends once. Committing it after the abandon warns, returns null and makes no
    // command.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("is finished: commit ignored"));
    QCOMPARE(t->commit(), nullptr);
    flushDeletes();
    QVERIFY(!t);
}

// Abandoning a nested transaction stops at the state in which it was opened: x returns from 2 to
// 1, not to 0, and the outer transaction becomes current again. Its own change stays recorded, so
// undoing the final command still brings x to 0.
void TestXTransaction::abandonOfNestedRevertsOnlyItsOwnSteps()
{
    ToyDocument doc;
    XCommandStack stack;
    doc.setCommandStack(&stack);
    ToyItem item;
    item.setTransactionSource(&doc);

    XTransaction *outer = doc.createTransaction("Insert page image");
    item.setX(1);
    XTransaction *inner = doc.createTransaction("Insert page");
    item.setX(2);
    item.setSize(5);
    inner->abandon();
    QCOMPARE(item.x(), 1.0);
    QCOMPARE(item.size(), 10.0);
    QCOMPARE(doc.transaction(), outer);
    outer->commit();
    QCOMPARE(stack.count(), 1);
    stack.undo();
    QCOMPARE(item.x(), 0.0);
}

// A top-level commit that recorded nothing (an editor's transaction around an inner edit that
// gave up, say an unchanged restack) makes no command: the undo entry and the redo history stay
// as they were, and its refresh steps do not run.
void TestXTransaction::commitWithoutStepsKeepsTheHistory_data()
{
    QTest::addColumn<QString>("inner");
    QTest::newRow("no inner transaction") << "none";
    QTest::newRow("inner abandoned after a change") << "abandoned";
    QTest::newRow("inner committed empty") << "empty";
}

// Starts from two moves with the second undone, so that there is both an entry to undo and one to
// redo. A command made by the empty commit would drop the redo entry, and the redo at the end
// would no longer reach 2.
void TestXTransaction::commitWithoutStepsKeepsTheHistory()
{
    QFETCH(QString, inner);
    ToyDocument doc;
    XCommandStack stack;
    doc.setCommandStack(&stack);
    ToyItem item;
    item.setTransactionSource(&doc);

    for (double x : {1.0, 2.0}) {
        XTransaction *edit = doc.createTransaction("Move");
        item.setX(x);
        edit->commit();
    }
    stack.undo();
    QCOMPARE(item.x(), 1.0);
    // Created after the setup, so it counts signals from the empty commit alone.
    QSignalSpy changes(&stack, &XCommandStack::changed);

    int refreshes = 0;
    XTransaction *outer = doc.createTransaction("Flip selection forward");
    outer->refreshRedoUndo(&doc, [&refreshes] { ++refreshes; });
    if (inner != QLatin1String("none")) {
        XTransaction *flip = doc.createTransaction("Flip forward");
        if (inner == QLatin1String("abandoned")) {
            // The inner change is applied and then reverted by the abandon, leaving x at 1 and no
            // steps for the outer transaction.
            item.setX(7);
            flip->abandon();
        } else {
            QCOMPARE(flip->commit(), nullptr);
        }
    }
    QCOMPARE(outer->commit(), nullptr);

    QCOMPARE(item.x(), 1.0);
    QCOMPARE(refreshes, 0);
    QCOMPARE(stack.count(), 2);
    // Two commands with one of them done: the same position as before the outer transaction was
    // opened.
    QCOMPARE(stack.index(), 1);
    QCOMPARE(stack.undoTitle(), QStringLiteral("Move"));
    QCOMPARE(changes.count(), 0);
    QCOMPARE(doc.transaction(), nullptr);
    stack.redo();
    QCOMPARE(item.x(), 2.0);
}

// While the stack is suspended, edits still take effect but leave no command. Suspensions nest, so
// two calls to suspend() need two to resume(), and the signal comes once on entering and once on
// leaving, which makes 2.
void TestXTransaction::suspendedStackRecordsNothing()
{
    ToyDocument doc;
    XCommandStack stack;
    doc.setCommandStack(&stack);
    ToyItem item;
    item.setTransactionSource(&doc);
    QSignalSpy suspended(&stack, &XCommandStack::isSuspendedChanged);

    stack.suspend();
    stack.suspend(); // nests
    XTransaction *t = doc.createTransaction("Edit");
    item.setX(3);
    // The value stays applied, but nothing of this commit may linger: the guarded pointer has to
    // be null by the end of the test.
    QPointer<XCommand> dropped = t->commit();
    QCOMPARE(item.x(), 3.0);
    QCOMPARE(stack.count(), 0);
    stack.resume();
    QVERIFY(stack.isSuspended());
    doc.createTransaction("Still suspended")->commit();
    QCOMPARE(stack.count(), 0);
    stack.resume();
    QVERIFY(!stack.isSuspended());
    QCOMPARE(suspended.count(), 2);
    // A resume too many warns and leaves recording switched on, as the edit that follows shows.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("resume without suspend"));
    stack.resume();

    t = doc.createTransaction("Edit");
    item.setX(5);
    t->commit();
    QCOMPARE(stack.count(), 1);
    stack.undo();
    // Undo returns to 3, the value set during suspension, because that was the state when this
    // edit recorded its old value.
    QCOMPARE(item.x(), 3.0);
    flushDeletes();
    QVERIFY(!dropped);
}

// What discarding does depends on where the command stands. A command that is done has its effect
// reverted before it is removed, even beneath a later one; an undone command is just removed,
// since its effect is already gone.
void TestXTransaction::discardRemovesCommandWithItsEffect()
{
    ToyDocument doc;
    XCommandStack stack;
    doc.setCommandStack(&stack);
    ToyItem a, b;
    a.setTransactionSource(&doc);
    b.setTransactionSource(&doc);

    XTransaction *t = doc.createTransaction("A");
    a.setX(1);
    XCommand *first = t->commit();
    t = doc.createTransaction("B");
    b.setX(2);
    XCommand *second = t->commit();

    stack.discard(first); // not the latest: its effect goes, the later command stays
    QCOMPARE(a.x(), 0.0);
    QCOMPARE(b.x(), 2.0);
    QCOMPARE(stack.count(), 1);
    // The index drops from 2 to 1 along with the count, so the remaining command still counts as
    // done and can be undone below.
    QCOMPARE(stack.index(), 1);

    stack.undo();
    QCOMPARE(b.x(), 0.0);
    stack.discard(second); // undone: only removed
    QCOMPARE(b.x(), 0.0);
    QCOMPARE(stack.count(), 0);
    QVERIFY(!stack.canRedo());

    // A null command is answered with a warning, like one the stack does not hold.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not on the stack"));
    stack.discard(nullptr);
}

// Commands can go in three ways while someone holds a pointer to them: dropped by a new commit
// after an undo, deleted by the holder, or cleared with the stack. Holders therefore need guarded
// pointers, and the stack must forget a command deleted from outside.
void TestXTransaction::commandMayBeDestroyedWhileHeld()
{
    ToyDocument doc;
    XCommandStack stack;
    doc.setCommandStack(&stack);
    ToyItem item;
    item.setTransactionSource(&doc);
    QSignalSpy canRedo(&stack, &XCommandStack::canRedoChanged);

    XTransaction *t = doc.createTransaction("A");
    item.setX(1);
    QPointer<XCommand> held = t->commit();
    stack.undo();
    QCOMPARE(canRedo.count(), 1);

    t = doc.createTransaction("B"); // drops the undone command
    item.setX(2);
    QPointer<XCommand> later = t->commit();
    QVERIFY(!held);
    // The undo switched redo on and the new commit switched it off again, one signal for each.
    QCOMPARE(canRedo.count(), 2);

    delete later.data(); // a holder may delete it: the stack forgets it
    QVERIFY(!stack.canUndo());
    QCOMPARE(stack.count(), 0);

    t = doc.createTransaction("C");
    item.setX(3);
    held = t->commit();
    stack.clear();
    // The pointer is null without a flush, so clearing destroys commands directly and not through
    // a deferred delete.
    QVERIFY(!held);
    QVERIFY(!stack.canUndo());
}

// Replaying must skip the steps of a destroyed item and still run the others in the same command.
// The survivor shows that the command as a whole goes on working in both directions.
void TestXTransaction::stepsOfDestroyedOwnerDoNothing()
{
    ToyDocument doc;
    XCommandStack stack;
    doc.setCommandStack(&stack);
    auto *item = new ToyItem;
    item->setTransactionSource(&doc);
    ToyItem survivor;
    survivor.setTransactionSource(&doc);
    int contextRuns = 0;

    XTransaction *t = doc.createTransaction("Edit");
    item->setX(1);
    survivor.setX(1);
    // Recorded on the transaction directly, with the item named as owner; that owner alone decides
    // whether the step may still run.
    t->trackUndo(item, [&contextRuns] { ++contextRuns; });
    t->commit();
    delete item; // removed outside any transaction, as a room does

    stack.undo();
    QCOMPARE(contextRuns, 0);
    QCOMPARE(survivor.x(), 0.0);
    stack.redo();
    QCOMPARE(survivor.x(), 1.0);
}

void TestXTransaction::stubStepsOfDestroyedOwnerDoNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("undo") << "undo";
    QTest::newRow("redo") << "redo";
    QTest::newRow("done") << "done";
    QTest::newRow("undo and redo") << "undoRedo";
}

// Steps an owner records through its stub are guarded by the owner, like keyed changes: once it
// is destroyed outside any transaction, undo and redo no longer run them.
void TestXTransaction::stubStepsOfDestroyedOwnerDoNothing()
{
    // Each row records one kind of step through the item's stub, replays it while the item lives,
    // then deletes the item and expects silence from the same command.
    QFETCH(QString, kind);
    ToyDocument doc;
    XCommandStack stack;
    doc.setCommandStack(&stack);
    auto *item = new ToyItem;
    item->setTransactionSource(&doc);
    ToyItem survivor;
    survivor.setTransactionSource(&doc);
    QStringList log;
    // The two helpers make functions without and with a context argument; the paired step below
    // takes the second form.
    auto note = [&log](const char *what) { return [&log, what] { log << what; }; };
    auto noteWith = [&log](const char *what) {
        return [&log, what](XTransactionContext *) { log << what; };
    };

    XTransaction *t = doc.createTransaction("Edit");
    // The Plain wrapper names the overload, since trackUndo and trackRedo also accept functions
    // that take a context.
    if (kind == "undo")
        item->trackUndo(XTransactionStub::Plain(note("undo")));
    else if (kind == "redo")
        item->trackRedo(XTransactionStub::Plain(note("redo")));
    else if (kind == "done")
        item->trackDone(note("done"));
    else
        item->trackUndoRedo(noteWith("undo"), noteWith("redo"));
    // Gives the command a step that stays valid, so that undo and redo have a visible effect after
    // the item is gone.
    survivor.setX(1);
    t->commit();
    stack.undo();
    stack.redo();
    QVERIFY(!log.isEmpty()); // the steps ran while their owner lived
    log.clear();
    delete item;

    stack.undo();
    QCOMPARE(survivor.x(), 0.0);
    stack.redo();
    QCOMPARE(survivor.x(), 1.0);
    QCOMPARE(log, QStringList());
}

// An item made where a destroyed one lay, within one transaction: its change is a step of its
// own, not merged into the destroyed item's, and the destroyed item's step stays dead.
void TestXTransaction::ownerAtADestroyedOwnersAddressRecordsItsOwnStep()
{
    ToyDocument doc;
    XCommandStack stack;
    doc.setCommandStack(&stack);
    // Storage with the size and alignment of an item, so that both items are certain to share one
    // address, which heap allocation would not promise.
    alignas(ToyItem) unsigned char place[sizeof(ToyItem)];

    auto *first = new (place) ToyItem;
    first->setTransactionSource(&doc);
    first->setX(7); // no transaction: applies directly
    XTransaction *t = doc.createTransaction("Edit");
    first->setX(1);
    // Ends the first item's life inside the open transaction without releasing the memory, so its
    // recorded step outlives it.
    first->~ToyItem();
    auto *second = new (place) ToyItem;
    second->setTransactionSource(&doc);
    second->setX(5);
    t->commit();

    stack.undo();
    QCOMPARE(second->x(), 0.0);
    stack.redo();
    QCOMPARE(second->x(), 5.0);
    // Placement new leaves the destructor call to the test; the buffer itself needs no release.
    second->~ToyItem();
}

// An item finds its transaction by following its chain of stubs at the time of the call. The
// child's change is made while the parent leads nowhere, so it applies directly and undo leaves x
// at 2; once the parent is linked, the same child sees the open transaction.
void TestXTransaction::unlinkedItemAppliesDirectly()
{
    ToyDocument doc;
    XCommandStack stack;
    doc.setCommandStack(&stack);
    ToyItem parent;
    ToyItem child(&parent);
    XTransaction *t = doc.createTransaction("Edit");
    child.setX(2); // the chain does not reach the document
    QCOMPARE(child.transaction(), nullptr);
    parent.setTransactionSource(&doc);
    QCOMPARE(child.transaction(), t);
    t->commit();
    stack.undo();
    QCOMPARE(child.x(), 2.0);

    {
        // Destroyed at the end of the block with a transaction still open and the parent still
        // pointing at it; the child must then find no transaction instead of following a dangling
        // link.
        ToyDocument gone;
        parent.setTransactionSource(&gone);
        gone.createTransaction("Open");
    }
    QCOMPARE(child.transaction(), nullptr);
}

// The step pool, the replay depth and the element keeper are shared by the whole program: a
// reader's thread calling into a document's undo engine is refused with a warning and changes
// nothing, whichever entry point it uses.
void TestXTransaction::callsOffTheMainThreadAreRefused_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<bool>("withOpenTransaction");

    // The row names double as keys into the table of calls in the test, so both have to change
    // together.
    for (const char *call : {"commit", "abandon", "link", "keyed redo step", "done step",
                             "refresh step", "stub redo step", "stub keyed done step",
                             "item change"})
        QTest::newRow(call) << QString(call) << true;
    // "item change" occurs in both lists. The suffix keeps the row names distinct, while the
    // column keeps the bare key for the lookup.
    for (const char *call : {"createTransaction", "item change", "undo", "redo", "suspend",
                             "discard", "clear"})
        QTest::addRow("%s (none open)", call) << QString(call) << false;
}

// Makes one call from a second thread and then checks that nothing moved: no transaction or
// command made, no step run, and value, count, index and suspension as before.
void TestXTransaction::callsOffTheMainThreadAreRefused()
{
    QFETCH(QString, call);
    QFETCH(bool, withOpenTransaction);

    ToyDocument doc;
    XCommandStack stack;
    doc.setCommandStack(&stack);
    ToyItem item;
    item.setTransactionSource(&doc);
    for (double x : {1.0, 2.0}) {
        XTransaction *t = doc.createTransaction("Set");
        item.setX(x);
        t->commit();
    }
    // Leaves an entry on either side of the index, so that a wrongly accepted undo, redo, discard
    // or clear would change something checked below.
    stack.undo(); // x = 1, with a command to undo and one to redo
    QPointer<XTransaction> open = withOpenTransaction ? doc.createTransaction("Open") : nullptr;

    bool ran = false;
    auto step = [&ran] { ran = true; };
    XTransaction *made = nullptr;
    XCommand *committed = nullptr;
    const QHash<QString, std::function<void()>> calls{
        {"createTransaction", [&] { made = doc.createTransaction("Reader"); }},
        {"commit", [&] { committed = open->commit(); }},
        {"abandon", [&] { open->abandon(); }},
        {"link", [&] { open->link(stack.command(0)); }},
        {"keyed redo step", [&] { open->trackRedo(&item, "x", step); }},
        {"done step", [&] { open->trackDone(&item, step); }},
        {"refresh step", [&] { open->refreshRedoUndo(&item, step); }},
        {"stub redo step", [&] { item.trackRedo(XTransactionStub::Plain(step)); }},
        {"stub keyed done step", [&] { item.trackDone("x", step); }},
        {"item change", [&] { item.setX(7); }},
        {"undo", [&] { stack.undo(); }},
        {"redo", [&] { stack.redo(); }},
        {"suspend", [&] { stack.suspend(); }},
        {"discard", [&] { stack.discard(stack.command(0)); }},
        {"clear", [&] { stack.clear(); }},
    };
    // Stops on a mistyped key. The lookup would otherwise yield an empty function, and calling
    // that throws inside the thread, which ends the program.
    QVERIFY(calls.contains(call));
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^\\[FAIL\\] .+ refused: called off the main thread$"));
    std::thread reader(calls.value(call));
    // Joining before the checks also makes the variables written by the other thread readable here
    // without a data race.
    reader.join();

    QCOMPARE(made, nullptr);
    QCOMPARE(committed, nullptr);
    QVERIFY(!ran);
    QCOMPARE(item.x(), 1.0);
    QCOMPARE(stack.count(), 2);
    QCOMPARE(stack.index(), 1);
    QVERIFY(!stack.isSuspended());
    if (withOpenTransaction) {
        // Still open means that neither a commit nor an abandon from the other thread got through.
        // It is then abandoned here, on the main thread, before the history is tried.
        QVERIFY(open && open->isOpen());
        open->abandon();
    }
    stack.undo(); // the history is intact
    // The first move can still be undone, from 1 to 0, which a partly executed clear or discard
    // would have prevented.
    QCOMPARE(item.x(), 0.0);
    QVERIFY(!ran);
}

// A model that is not part of a document yet (a reader's) is built and set on its own thread.
void TestXTransaction::modelOutsideADocumentWorksOnAnyThread()
{
    // Turns a refusal into a test failure, since the value alone would not say whether a warning
    // was given.
    QTest::failOnWarning(QRegularExpression("refused"));
    double x = 0;
    std::thread reader([&x] {
        // Parent and child form a chain that ends without a document, so the setter applies
        // directly. Both live and die on the thread that made them; just the number is carried out
        // and read after the join.
        ToyItem parent;
        ToyItem item(&parent);
        item.setX(3);
        x = item.x();
    });
    reader.join();
    QCOMPARE(x, 3.0);
}

#include "MvTestFamily.h"
MV_TEST_GUILESS_MAIN(TestXTransaction)
#include "tst_xtransaction.moc"
