/*
 * Runs scripted edits on a plain and an undoable list model and checks the contents, the order of
 * hooks, who owns each element, and what undo and redo restore. Fixture turns text such as "takeAt
 * 1 p" into calls and keeps elements by name in guarded pointers, so a test can see that one was
 * deleted. TestedList builds the list and exposes the log that Recording fills. Deletions are
 * deferred, so flushDeletes() has to run before an element's fate is checked. Further tests cover
 * script callbacks, a map model and calls from another thread.
 */
#include <QtTest>

#include <QJSEngine>

#include <thread>

#include "XCommandStack.h"
#include "XQmlListModel.h"
#include "XQmlMapModel.h"
#include "XTransaction.h"
#include "XTransactionHost.h"
#include "XTransactionalListModel.h"

// An element that, like items and pages, is itself a link of the transaction chain.
class Elem : public QObject, public XTransactionStub
{
    Q_OBJECT
public:
    explicit Elem(const QString &name = QString()) : XTransactionStub(this) { setObjectName(name); }
    // The values have gaps and do not start at 0, so the map test can tell a key from a position:
    // the square has key 4 but sits at position 1.
    enum Kind { Circle = 1, Square = 4, Star = 9 };
    Q_ENUM(Kind)
    Kind kind = Circle;
};

class Document : public QObject, public XTransactionHost
{
public:
    Document() : XTransactionHost(this) {}
};

// Both lists log their hooks as "added:x", "removed:x", "dispose:x", "data", "count".
template <typename List>
class Recording : public List
{
public:
    // Grows with every hook; tests clear it after filling the list, so that it holds only the
    // edits under test.
    QStringList log;

protected:
    void onModelDataChanged() override { log << "data"; }
    void onCountChanged() override { log << "count"; }
    void onItemAdded(Elem *e) override
    {
        List::onItemAdded(e);
        log << "added:" + e->objectName();
    }
    void onItemRemoved(Elem *e) override
    {
        List::onItemRemoved(e);
        log << "removed:" + e->objectName();
    }
    void onDisposeItem(Elem *e) override
    {
        // Logged before the base call, unlike the other hooks, because that call may dispose of
        // the element whose name is needed.
        log << "dispose:" + e->objectName();
        List::onDisposeItem(e);
    }
};

using PlainList = Recording<XQmlListModel<Elem>>;
using UndoList = Recording<XTransactionalListModel<Elem>>;

// Elements by name, made on first use; the list under test and a parent for takes.
struct Fixture
{
    // A deleted element leaves its name here with a null pointer, which is how the tests recognise
    // a deletion.
    QHash<QString, QPointer<Elem>> elems;
    // Elements taken with "p" become its children and are deleted with it.
    QObject newParent;

    Elem *elem(const QString &name)
    {
        if (name == "-")
            return nullptr;
        // A name whose element was deleted still counts as present, so elem() returns null for it
        // rather than making a second element under the same name.
        if (!elems.contains(name))
            elems.insert(name, new Elem(name));
        return elems.value(name);
    }

    // Joins the names without a separator, so the comparisons are clear only with one-letter
    // names.
    static QString names(const XQmlListModel<Elem> &list)
    {
        QString text;
        for (Elem *e : list.items())
            text += e->objectName();
        return text;
    }

    // Runs one edit written as "op arg...": takeAt 1 p, takeOne b -, replace 1 x, append x,
    // appendList x y, insert 0 x, removeAt 1, removeOne b, move 0 2, clear, sort.
    void run(XQmlListModel<Elem> &list, const QString &edit)
    {
        const QStringList w = edit.split(' ', Qt::SkipEmptyParts);
        const QString &op = w.at(0);
        // Only "p" names a parent; "-" passes null, which hands the element to QML.
        auto parentOf = [this](const QString &arg) { return arg == "p" ? &newParent : nullptr; };
        if (op == "takeAt")
            list.takeAt(w.at(1).toInt(), parentOf(w.at(2)));
        else if (op == "takeOne")
            list.takeOne(elem(w.at(1)), parentOf(w.at(2)));
        else if (op == "replace")
            list.replace(w.at(1).toInt(), elem(w.at(2)));
        else if (op == "append")
            list.append(elem(w.at(1)));
        else if (op == "appendList")
            list.append(QList<Elem *>{elem(w.at(1)), elem(w.at(2))});
        else if (op == "insert")
            list.insert(w.at(1).toInt(), elem(w.at(2)));
        else if (op == "removeAt")
            list.removeAt(w.at(1).toInt());
        else if (op == "removeOne")
            list.removeOne(elem(w.at(1)));
        else if (op == "move")
            list.move(w.at(1).toInt(), w.at(2).toInt());
        else if (op == "clear")
            list.clear();
        else if (op == "sort")
            list.sort([](Elem *a, Elem *b) { return a->objectName() > b->objectName(); });
        else
            QFAIL(qPrintable("unknown edit " + op));
    }

    // Runs the edits in order on the same list: "append x;append y" on "ab" gives "abxy".
    void runAll(XQmlListModel<Elem> &list, const QString &edits)
    {
        for (const QString &edit : edits.split(';', Qt::SkipEmptyParts))
            run(list, edit);
    }
};

// The list under test: a plain one, or one whose edits join `doc`'s transactions; with its log
// of hooks and, for the transactional one, its link into the chain.
struct TestedList
{
    // Owns the list; hooks and stub point into the same object and are valid only as long as it
    // lives.
    std::unique_ptr<XQmlListModel<Elem>> owned;
    QStringList *hooks = nullptr;
    XTransactionStub *stub = nullptr;

    // The log and the stub belong to the derived types, so they are fetched before only the base
    // pointer is left. For a plain list stub stays null, and verifyMembers() then skips the check
    // of the chain.
    TestedList(bool plain, Document &doc)
    {
        if (plain) {
            auto *list = new PlainList;
            owned.reset(list);
            hooks = &list->log;
        } else {
            auto *list = new UndoList;
            // Connects the list to the document, so that edits made while one of its transactions
            // is open can be undone.
            list->setTransactionSource(&doc);
            owned.reset(list);
            hooks = &list->log;
            stub = list;
        }
    }
};

// The tests run no event loop of their own, so an object given to deleteLater() goes only when
// this is called. The null receiver stands for all objects.
static void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Every element in the list is owned by it and linked into its chain.
static void verifyMembers(XQmlListModel<Elem> &list, XTransactionStub *stub)
{
    for (Elem *e : list.items()) {
        QCOMPARE(e->parent(), &list);
        // With C++ ownership the script engine's garbage collector leaves the element alone while
        // the list holds it.
        QCOMPARE(QJSEngine::objectOwnership(e), QJSEngine::CppOwnership);
        if (stub)
            QCOMPARE(e->transactionStub(), stub);
    }
}

class TestXQmlListModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void edits_data();
    void edits();
    void undoAfterOutsideEditsTouchesOnlyItsOwnElements_data();
    void undoAfterOutsideEditsTouchesOnlyItsOwnElements();
    void abandonedEditsRestoreTheList();
    void editsOfADestroyedListReplayNothing();
    void listPropertyRefusesOtherTypes();
    void forEachVisitsElementsInOrder();
    void mapEditsAndForEach();
    void editsOffTheMainThreadAreRefused_data();
    void editsOffTheMainThreadAreRefused();
};

// Each row holds a starting list, a script of edits and what they should lead to. Elements are
// single letters, so "abc" is a list of three.
void TestXQmlListModel::edits_data()
{
    QTest::addColumn<bool>("plain");       // XQmlListModel instead of the transactional list
    QTest::addColumn<bool>("transaction"); // an open transaction around the edits
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("edits");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("log");     // hooks of the edits
    QTest::addColumn<QString>("undoLog"); // hooks of the undo
    QTest::addColumn<QString>("fates");   // what became of elements that left: name=fate
    QTest::addColumn<QString>("warning");

    // Columns left out default to empty: no hooks on undo, no elements to follow, no warning
    // expected.
    auto row = [](const char *name, bool plain, bool tx, const char *initial, const char *edits,
                  const char *after, const char *log, const char *undoLog = "",
                  const char *fates = "", const char *warning = "") {
        QTest::newRow(name) << plain << tx << QString(initial) << QString(edits) << QString(after)
                            << QString(log) << QString(undoLog) << QString(fates)
                            << QString(warning);
    };
    // Each of these rows runs twice on the undoable list, bare and inside a transaction. The undo
    // log is compared only in the second case; where the fate of an element differs, the row
    // chooses it by tx.
    for (bool tx : {false, true}) {
        const QByteArray suffix = tx ? " (transaction)" : "";
        auto r = [&](const char *name, auto... rest) {
            row(QByteArray(name + suffix).constData(), false, tx, rest...);
        };
        r("takeAt to parent", "abc", "takeAt 1 p", "ac", "removed:b data count",
          "added:b data count", "b=p");
        // While the command may undo the take, it holds the element against the collector.
        r("takeAt to QML", "abc", "takeAt 1 -", "ac", "removed:b data count",
          "added:b data count", tx ? "b=held" : "b=js");
        r("takeAt out of range", "abc", "takeAt 3 p", "abc", "");
        r("takeOne", "abc", "takeOne c p", "ab", "removed:c data count", "added:c data count",
          "c=p");
        r("takeOne absent", "abc", "takeOne x p", "abc", "");
        // The number of elements stays at three, so no "count" is logged. The replaced element is
        // not disposed of: it stays a child of the list.
        r("replace", "abc", "replace 1 x", "axc", "removed:b added:x data",
          "removed:x added:b data", "b=list");
        r("replace by the same", "abc", "replace 1 b", "abc", "");
        // Undo logs "dispose:x", yet redo needs x again. edits() flushes deletions between the
        // two, so the row passes only if the command keeps x alive.
        r("append", "abc", "append x", "abcx", "added:x data count",
          "removed:x data count dispose:x");
        // The undoable list reports every element on its own, and undo goes backwards, y before x.
        // The plain list, in its own row below, reports the whole batch once.
        r("append list", "ab", "appendList x y", "abxy",
          "added:x data count added:y data count",
          "removed:y data count dispose:y removed:x data count dispose:x");
        r("insert at front", "abc", "insert 0 x", "xabc", "added:x data count",
          "removed:x data count dispose:x");
        // An index equal to the count is still valid and appends; 4 in a list of three is refused,
        // as the next row shows.
        r("insert at count appends", "abc", "insert 3 x", "abcx", "added:x data count",
          "removed:x data count dispose:x");
        r("insert past count", "abc", "insert 4 x", "abc", "", "", "",
          "attempt to insert item at wrong index 4 count: 3");
        r("insert before start", "abc", "insert -1 x", "abc", "", "", "",
          "attempt to insert item at wrong index -1 count: 3");
        r("append null", "abc", "append -", "abc", "", "", "", "attempt to add a null item");
        // Unlike a take, a removal disposes of the element. Outside a transaction b is deleted;
        // inside one the command keeps it so that undo can return the same object.
        r("removeAt", "abc", "removeAt 1", "ac", "removed:b data count dispose:b",
          "added:b data count", tx ? "b=kept" : "b=deleted");
        r("removeAt out of range", "abc", "removeAt 3", "abc", "");
        r("removeOne", "abc", "removeOne a", "bc", "removed:a data count dispose:a",
          "added:a data count", tx ? "a=kept" : "a=deleted");
        // The second index is the place where the element ends up: a goes from 0 to 2, giving
        // "bca". Only "data" is logged, since the count stays the same.
        r("move forward", "abc", "move 0 2", "bca", "data", "data");
        r("move backward", "abcd", "move 3 1", "adbc", "data", "data");
        // A move to the same place changes nothing but still logs "data", in undo as well.
        r("move in place", "abc", "move 1 1", "abc", "data", "data");
        // The target has to be an existing position, so 3 is refused in a list of three, although
        // insert accepts it.
        r("move past the end", "abc", "move 0 3", "abc", "", "", "",
          "attempt to move item from wrong index 0 to 3 count: 3");
        r("move from before the start", "abc", "move -1 0", "abc", "", "", "",
          "attempt to move item from wrong index -1 to 0 count: 3");
        // Clearing reports "data" and "count" once at the end, while undo adds the elements back
        // one by one and reports each.
        r("clear", "abc", "clear", "",
          "removed:a dispose:a removed:b dispose:b removed:c dispose:c data count",
          "added:a data count added:b data count added:c data count",
          tx ? "a=kept b=kept c=kept" : "a=deleted b=deleted c=deleted");
        // The undoable list stays silent here; the plain one logs "data count" even when it was
        // empty, as its own row states.
        r("clear of an empty list", "", "clear", "", "");
        // run() sorts by descending name, so "acb" becomes "cba".
        r("sort", "acb", "sort", "cba", "data", "data");
        r("sort of one element", "a", "sort", "a", "");
        r("two appends", "ab", "append x;append y", "abxy",
          "added:x data count added:y data count",
          "removed:y data count dispose:y removed:x data count dispose:x");
        // The first move makes "bca" of "abc", the second brings c from 1 to 0 and gives "cba".
        r("two moves", "abc", "move 0 2;move 1 0", "cba", "data data", "data data");
        // Undo first reverts the removal, which adds x, and then the insertion, which removes and
        // disposes of it. The log therefore reads the same in both directions.
        r("insert then remove", "ab", "insert 1 x;removeOne x", "ab",
          "added:x data count removed:x data count dispose:x",
          "added:x data count removed:x data count dispose:x", tx ? "x=kept" : "x=deleted");
    }
    row("plain: append list", true, false, "ab", "appendList x y", "abxy",
        "added:x added:y data count");
    row("plain: clear of an empty list", true, false, "", "clear", "", "data count");
    row("plain: replace out of range", true, false, "abc", "replace 3 x", "abc", "", "", "",
        "attempt to replace non-existent item at 3 count: 3");
    row("replace out of range", false, false, "abc", "replace 3 x", "abc", "", "", "",
        "attempt to replace non-existent item at 3 count: 3");
    // Inside a transaction this refusal lists no warning, so the two cases are separate rows
    // instead of one call of r().
    row("replace out of range (transaction)", false, true, "abc", "replace 3 x", "abc", "");
}

void TestXQmlListModel::edits()
{
    QFETCH(bool, plain);
    QFETCH(bool, transaction);
    QFETCH(QString, initial);
    QFETCH(QString, edits);
    QFETCH(QString, after);
    QFETCH(QString, log);
    QFETCH(QString, undoLog);
    QFETCH(QString, fates);
    QFETCH(QString, warning);

    Fixture f;
    Document doc;
    XCommandStack stack;
    doc.setCommandStack(&stack);
    TestedList tested(plain, doc);
    XQmlListModel<Elem> &list = *tested.owned;
    QStringList *hooks = tested.hooks;
    XTransactionStub *stub = tested.stub;
    // Filled before any transaction opens, so this is not part of what undo reverts; the log is
    // cleared for the same reason.
    for (QChar c : initial)
        list.append(f.elem(c));
    hooks->clear();

    // Has to be set before the edits run. It also makes the test fail when the warning does not
    // come.
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));
    XTransaction *t = transaction ? doc.createTransaction("Edit") : nullptr;
    f.runAll(list, edits);
    // Contents and hooks are compared before the commit, so the log shows what the edits alone
    // caused.
    QCOMPARE(Fixture::names(list), after);
    QCOMPARE(hooks->join(' '), log);
    verifyMembers(list, stub);
    if (t)
        t->commit();

    // What became of the elements that left the list.
    auto verifyFates = [&] {
        // Elements waiting for deferred deletion have to be gone before their pointers are read.
        flushDeletes();
        for (const QString &entry : fates.split(' ', Qt::SkipEmptyParts)) {
            // An entry such as "b=held" gives the name "b" and the fate "held"; a row without
            // entries checks nothing here.
            const QString name = entry.section('=', 0, 0), fate = entry.section('=', 1);
            Elem *e = f.elems.value(name);
            if (fate == "deleted") {
                QVERIFY2(!e, qPrintable(name));
                continue;
            }
            QVERIFY2(e, qPrintable(name));
            QVERIFY(!list.contains(e));
            QCOMPARE(e->transactionStub(), nullptr);
            if (fate == "p") {
                QCOMPARE(e->parent(), &f.newParent);
                QCOMPARE(QJSEngine::objectOwnership(e), QJSEngine::CppOwnership);
            } else if (fate == "js") {
                QCOMPARE(e->parent(), nullptr);
                QCOMPARE(QJSEngine::objectOwnership(e), QJSEngine::JavaScriptOwnership);
            } else if (fate == "held") {
                QCOMPARE(e->parent(), nullptr);
                QCOMPARE(QJSEngine::objectOwnership(e), QJSEngine::CppOwnership);
            } else { // "list" (replaced, stays a child) or "kept" (by the command)
                QCOMPARE(e->parent(), &list);
            }
        }
    };
    verifyFates();
    if (!transaction) {
        // Edits outside a transaction leave no command behind.
        QCOMPARE(stack.count(), 0);
    } else {
        // Undo returns the list to its prior state, redo to the later one, same objects.
        hooks->clear();
        stack.undo();
        QCOMPARE(Fixture::names(list), initial);
        QCOMPARE(hooks->join(' '), undoLog);
        verifyMembers(list, stub);
        // Runs pending deletions between undo and redo, so an element the command failed to keep
        // would be missing from the redo.
        flushDeletes();
        // Compares pointers, so undo has to bring back the same objects and not copies. Looking up
        // the position by letter needs distinct letters in the starting list.
        for (QChar c : initial)
            QCOMPARE(list.at(initial.indexOf(c)), f.elems.value(c).data());
        stack.redo();
        QCOMPARE(Fixture::names(list), after);
        verifyMembers(list, stub);
        verifyFates();

        // The command keeps what it dropped until it is destroyed.
        stack.clear();
        flushDeletes();
        for (const QString &entry : fates.split(' ', Qt::SkipEmptyParts)) {
            Elem *e = f.elems.value(entry.section('=', 0, 0));
            if (entry.endsWith("=kept"))
                QVERIFY(!e);
            // Once nothing can undo the take, an element no script refers to goes.
            if (entry.endsWith("=held"))
                QVERIFY(!e);
        }
    }
    // Elements without a parent, such as one refused by the list or taken for QML, have no owner
    // to delete them. The others go with the list or with newParent.
    for (const QPointer<Elem> &e : std::as_const(f.elems)) {
        if (e && !e->parent())
            delete e.data();
    }
}

void TestXQmlListModel::undoAfterOutsideEditsTouchesOnlyItsOwnElements_data()
{
    QTest::addColumn<QString>("recorded"); // edits in a transaction
    QTest::addColumn<QString>("outside");  // edits outside any transaction afterwards
    QTest::addColumn<QString>("afterUndo");
    QTest::addColumn<QString>("afterRedo");

    // The insertion gives "xab" and the outside edit takes x away again. Undo finds nothing of its
    // own to remove, and redo does not bring x back.
    QTest::newRow("inserted element removed outside") << "insert 0 x" << "removeOne x"
                                                      << "ab" << "ab";
    // After the removal and the outside insertion the list is "zb". Undo puts a back at index 0,
    // giving "azb", and redo removes a again without touching z.
    QTest::newRow("removed element's place taken") << "removeAt 0" << "insert 0 z"
                                                   << "azb" << "zb";
    // The list goes from "xb" to "bz". With x gone there is nothing to swap back, so a does not
    // return.
    QTest::newRow("replaced element removed outside") << "replace 0 x" << "removeOne x;append z"
                                                      << "bz" << "bz";
    // The recorded move gives "ba". Once a is removed outside, undo and redo have no element to
    // move and leave "zb" as it is.
    QTest::newRow("moved element removed outside") << "move 0 1" << "removeOne a;insert 0 z"
                                                   << "zb" << "zb";
    // Undo adds a and b behind z instead of at their old indexes, and redo removes just those two.
    QTest::newRow("cleared list refilled outside") << "clear" << "append z"
                                                   << "zab" << "z";
    // The sort gives "ba", the outside edits "az". Undo does not bring b back and leaves z at the
    // end.
    QTest::newRow("sorted list edited outside") << "sort" << "removeOne b;append z"
                                                << "az" << "az";
    // Undo returns b to index 1, between a and the new z; redo takes it out again.
    QTest::newRow("taken element's place taken") << "takeAt 1 p" << "append z"
                                                 << "abz" << "az";
}

void TestXQmlListModel::undoAfterOutsideEditsTouchesOnlyItsOwnElements()
{
    QFETCH(QString, recorded);
    QFETCH(QString, outside);
    QFETCH(QString, afterUndo);
    QFETCH(QString, afterRedo);

    Fixture f;
    Document doc;
    XCommandStack stack;
    doc.setCommandStack(&stack);
    UndoList list;
    list.setTransactionSource(&doc);
    list.append(f.elem("a"));
    list.append(f.elem("b"));

    XTransaction *t = doc.createTransaction("Local edit");
    f.runAll(list, recorded);
    t->commit();
    f.runAll(list, outside); // as a room applies a peer's edit
    // Deletions caused by the outside edits take effect now, so undo and redo run against their
    // final result.
    flushDeletes();

    stack.undo();
    QCOMPARE(Fixture::names(list), afterUndo);
    verifyMembers(list, &list);
    stack.redo();
    QCOMPARE(Fixture::names(list), afterRedo);
    verifyMembers(list, &list);
    stack.clear();
    flushDeletes();
}

void TestXQmlListModel::abandonedEditsRestoreTheList()
{
    Fixture f;
    Document doc;
    XCommandStack stack;
    doc.setCommandStack(&stack);
    UndoList list;
    list.setTransactionSource(&doc);
    f.runAll(list, "append a;append b;append c");

    XTransaction *t = doc.createTransaction("Edit");
    // Passes through "bc", "bcx" and "cxb" to "xcb", so the abandoned transaction has four
    // different kinds of edit to revert.
    f.runAll(list, "removeAt 0;append x;move 0 2;sort");
    t->abandon();
    QCOMPARE(Fixture::names(list), QString("abc"));
    QCOMPARE(stack.count(), 0);
    flushDeletes();
    QVERIFY(!f.elems.value("x")); // made in the abandoned edit, dropped with it
    verifyMembers(list, &list);
}

// A page's list deleted outside any transaction (as a room deletes a page) while the history
// still holds its edits: undo and redo leave alone what the list no longer owns.
void TestXQmlListModel::editsOfADestroyedListReplayNothing()
{
    Fixture f;
    Document doc;
    XCommandStack stack;
    doc.setCommandStack(&stack);
    auto *list = new UndoList;
    list->setTransactionSource(&doc);
    f.runAll(*list, "append a;append b;append c");

    XTransaction *t = doc.createTransaction("Edit");
    // Goes from "abc" over "bc", "bcx", "ycx", "cyx" and "yx" to "zyx", so the history holds one
    // command part of each kind when the list is deleted.
    f.runAll(*list, "takeAt 0 p;append x;replace 0 y;move 0 1;removeAt 0;insert 0 z");
    t->commit();
    QCOMPARE(Fixture::names(*list), QString("zyx"));
    delete list;
    flushDeletes();

    stack.undo();
    flushDeletes();
    // Undoing the take would normally return a to the list. The list is gone, so a has to stay
    // with the parent that took it, and likewise after redo.
    QCOMPARE(f.elems.value("a")->parent(), &f.newParent);
    stack.redo();
    flushDeletes();
    QCOMPARE(f.elems.value("a")->parent(), &f.newParent);
    stack.clear();
    flushDeletes();
    for (const char *name : {"b", "c", "x", "y", "z"})
        QVERIFY2(!f.elems.value(name), name);
    delete f.elems.value("a").data();
}

void TestXQmlListModel::listPropertyRefusesOtherTypes()
{
    Fixture f;
    UndoList list;
    // The test calls the property's functions directly, the way the QML engine does when it fills
    // a list property.
    QQmlListProperty<Elem> property = list.contentData();
    property.append(&property, f.elem("a"));
    QObject stranger;
    QTest::ignoreMessage(QtWarningMsg, "[FAIL] unable to add item to list property");
    // The cast gets an object of another class past the compiler, so the refusal depends on a
    // check of its real type at run time. The count of 1 below shows that it was not added.
    property.append(&property, reinterpret_cast<Elem *>(&stranger));
    QCOMPARE(property.count(&property), 1);
    QCOMPARE(property.at(&property, 0), f.elems.value("a").data());
    // An index past the end gives null.
    QCOMPARE(property.at(&property, 1), nullptr);
    property.clear(&property);
    QCOMPARE(list.count(), 0);
}

void TestXQmlListModel::forEachVisitsElementsInOrder()
{
    Fixture f;
    QJSEngine engine;
    UndoList list;
    f.runAll(list, "append a;append b;append c");
    engine.globalObject().setProperty("list", engine.newQObject(&list));
    // newQObject() may hand an object without a parent to the script engine. This list lives on
    // the stack, so the garbage collector must not delete it.
    QJSEngine::setObjectOwnership(&list, QJSEngine::CppOwnership);

    QStringList seen;
    // The outer function binds the result array, and the inner one is the callback. Its first call
    // removes c at index 2; later calls find only two elements, so removeAt(2) does nothing.
    QJSValue visit = engine.evaluate("(function(seen) { return function(e, i) {"
                                     " seen.push(e.objectName + i); list.removeAt(2); } })");
    QJSValue collected = engine.newArray();
    list.forEach(visit.call({collected}));
    // Elements present at the start are visited even when the callback drops them.
    QCOMPARE(collected.toVariant().toStringList(), QStringList({"a0", "b1", "c2"}));

    QTest::ignoreMessage(QtWarningMsg, "[FAIL] forEach callback is not callable");
    list.forEach(QJSValue(42));
}

void TestXQmlListModel::mapEditsAndForEach()
{
    QJSEngine engine;
    // The map gets the key of an inserted element from this function.
    XQmlMapModel<Elem::Kind, Elem> map([](Elem *e) { return e->kind; });
    engine.newQObject(&map);
    // The map is a local variable too, so the engine must not own it.
    QJSEngine::setObjectOwnership(&map, QJSEngine::CppOwnership);
    auto make = [](const char *name, Elem::Kind kind) {
        auto *e = new Elem(name);
        e->kind = kind;
        return e;
    };
    map.insert(make("star", Elem::Star));
    map.insert(make("circle", Elem::Circle));
    // A guarded pointer, so that the deletion of the replaced element can be seen below.
    QPointer<Elem> oldSquare = make("square", Elem::Square);
    map.insert(oldSquare);
    map.insert(Elem::Square, make("square2", Elem::Square)); // replaces, disposes the old one
    flushDeletes();
    QVERIFY(!oldSquare);
    QCOMPARE(map.count(), 3);
    // Positions follow ascending keys and not the order of insertion: star came first but is last,
    // and key 4 is at position 1.
    QCOMPARE(map.at(1)->objectName(), QString("square2"));

    QJSValue collected = engine.newArray();
    QJSValue visit = engine.evaluate(
        "(function(out) { return function(e, k) { out.push(e.objectName + '=' + k); } })");
    map.forEach(visit.call({collected}));
    QCOMPARE(collected.toVariant().toStringList(),
             QStringList({"circle=1", "square2=4", "star=9"}));

    QTest::ignoreMessage(QtWarningMsg, "[FAIL] forEach callback is not callable");
    map.forEach(QJSValue("no function"));
}

// Adopting an element touches the undo engine's program-wide keeper and a transaction's steps,
// so a reader's thread must not edit a list: each edit is refused with a warning and changes
// nothing, with or without a transaction open on the main thread.
void TestXQmlListModel::editsOffTheMainThreadAreRefused_data()
{
    QTest::addColumn<bool>("plain");
    QTest::addColumn<bool>("transaction");
    QTest::addColumn<QString>("edit");

    // Each of these edits would change a list "abc" if it were carried out; "sort", for one, would
    // give "cba". An unchanged list therefore shows the refusal.
    const QStringList edits{"takeAt 0 p", "takeOne a -", "replace 0 x", "append x",
                            "appendList x y", "insert 0 x", "removeAt 0", "removeOne a",
                            "move 0 1", "clear", "sort", "forEach"};
    // The plain list records nothing, so it is paired with no transaction and the undoable one
    // with an open transaction. The extra row after the loop covers the undoable list without one.
    for (const QString &edit : edits) {
        QTest::addRow("%s (plain list)", qPrintable(edit)) << true << false << edit;
        QTest::addRow("%s (transaction)", qPrintable(edit)) << false << true << edit;
    }
    QTest::addRow("append x (no transaction)") << false << false << "append x";
}

void TestXQmlListModel::editsOffTheMainThreadAreRefused()
{
    QFETCH(bool, plain);
    QFETCH(bool, transaction);
    QFETCH(QString, edit);

    Fixture f;
    Document doc;
    XCommandStack stack;
    doc.setCommandStack(&stack);
    TestedList tested(plain, doc);
    XQmlListModel<Elem> &list = *tested.owned;
    QStringList *hooks = tested.hooks;
    f.runAll(list, "append a;append b;append c");
    // Made here: only the edit runs on the other thread.
    f.elem("x");
    f.elem("y");
    hooks->clear();
    QJSEngine engine;
    engine.newQObject(&list);
    QJSEngine::setObjectOwnership(&list, QJSEngine::CppOwnership);
    // Renames each element it visits, so a callback that ran would show up in the comparison of
    // names.
    const QJSValue visit = engine.evaluate("(function(e) { e.objectName = 'visited' })");

    XTransaction *t = transaction ? doc.createTransaction("Edit") : nullptr;
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^\\[FAIL\\] .+ refused: called off the main thread$"));
    std::thread reader([&] {
        if (edit == "forEach")
            list.forEach(visit);
        else
            f.run(list, edit);
    });
    // The thread has ended before the main thread reads the list, so the two do not use it at the
    // same time.
    reader.join();
    if (t)
        t->commit();

    QCOMPARE(Fixture::names(list), QString("abc"));
    QCOMPARE(hooks->join(' '), QString());
    verifyMembers(list, tested.stub);
    // A refused edit must not have adopted the element it was given.
    QCOMPARE(f.elems.value("x")->parent(), nullptr);
    stack.undo(); // nothing was recorded either
    QCOMPARE(Fixture::names(list), QString("abc"));
    flushDeletes();
    for (const QPointer<Elem> &e : std::as_const(f.elems)) {
        // No element may have been deleted by a refused edit. x and y have no parent and are
        // deleted here, while a, b and c go with the list.
        QVERIFY(e);
        if (!e->parent())
            delete e.data();
    }
}

// Creates a QCoreApplication, which is enough for the posted deletions; no display is needed.
QTEST_GUILESS_MAIN(TestXQmlListModel)
#include "tst_xqmllistmodel.moc"
