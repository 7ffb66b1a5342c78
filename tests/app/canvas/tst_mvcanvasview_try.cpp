/*
 * Drives the canvas's try calls with script callbacks and checks three traces of each run: the
 * arguments the callback received, the entries on the undo stack and the hooks that reached the
 * recording coordinator. A request can be answered at once, through the answer set beforehand, or
 * held back until the test calls answerPending, which lets a test change pages or delete objects
 * in between. Two table-driven tests cover the combinations, one for edits and confirms and one
 * for what ends up selected, while the others follow a single sequence. Every test builds its own
 * CanvasFixture, so no state carries over between rows.
 */
#include "CanvasFixture.h"

#include "MvSelectionView.h"
#include "XTransaction.h"

#include <QJSEngine>
#include <QRegularExpression>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

// A statically linked QML plugin has to be referenced from the program, or the linker may drop it
// and its types would be unavailable to the engine.
Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)
Q_IMPORT_QML_PLUGIN(Mirvale_ViewsPlugin)

namespace {

// A script callback that logs its argument ("null", "true", "false", "tx:<title>"), edits
// `target[prop] = value` when it is handed a transaction, then returns as told: nothing,
// false, true, or throws.
const char *const kCallbackFactory = R"JS(
(function(log, target, prop, value, result) {
    return function(arg) {
        log.push(arg === null ? 'null'
                 : typeof arg === 'boolean' ? String(arg)
                 : arg === undefined ? 'undefined' : 'tx:' + arg.title);
        if (arg !== null && typeof arg === 'object' && target)
            target[prop] = value;
        if (result === 'false')
            return false;
        if (result === 'true')
            return true;
        if (result === 'throw')
            throw new Error('boom');
    };
})
)JS";

// In matrix(), Later, CanvasGone and ItemGone all hold the answer back and then deliver a grant.
// They differ in what happens first: nothing, the canvas is deleted, or the item is taken off the
// page and deleted. In selectionOutcomes() a Later answer is delivered as a refusal instead.
enum class Coordination { Grant, Refuse, Later, CanvasGone, ItemGone };

} // namespace

// Lets QtTest store the enum in a data column. The macro has to stand at global scope, hence after
// the unnamed namespace is closed.
Q_DECLARE_METATYPE(Coordination)

class TestMvCanvasViewTry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest pairs this table with matrix() through the _data suffix and runs matrix() once for
    // each row. Both must be private slots to be found.
    void matrix_data();
    void matrix();
    void updateItemNotifiesOnUndoAndRedo();
    void upsertAnnouncesOnce();
    void nonCallableCallbackDoesNothing();
    void groupMemberAsksForTheWholeGroup();
    void noPageRefusesSelection();
    void selectionOutcomes_data();
    void selectionOutcomes();
    void updateSelectionEditsTheShownPage();
};

// Operation x coordinator answer x callback result -> callback arguments, undo entries,
// coordinator log. Selection operations take a confirm callback whose result is ignored.
void TestMvCanvasViewTry::matrix_data()
{
    // Rows stream their values in the order of these columns, and the test fetches them by the
    // same names and types, so a new column means touching every row.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<Coordination>("coordination");
    QTest::addColumn<QString>("result");
    // The logged callback arguments joined with commas. A single expected value such as "tx:Edit
    // item" therefore also states that the callback ran exactly once.
    QTest::addColumn<QString>("args");
    QTest::addColumn<int>("depth");
    QTest::addColumn<QStringList>("hooks");

    // "undefined" matches none of the script's branches, so the function falls off its end and
    // returns nothing.
    const QStringList results{"undefined", "false", "true", "throw"};
    // Returning nothing counts as success: only an explicit false or an exception abandons the
    // edit. The expected undo depth and notifications below both follow from this.
    const auto kept = [](const QString &result) {
        return result == QLatin1String("undefined") || result == QLatin1String("true");
    };
    // What remains of an item request that is refused or whose edit is abandoned. Unlike the page
    // rows, the item rows expect no release hook after the acquire.
    const QStringList itemAcquire{"tryAcquireItems"};

    // tryUpdatePage: granted edits run in the page and the page is always given back.
    for (const QString &result : results) {
        // For "false" the callback still receives the transaction and changes the page, yet the
        // depth is 0. Both hooks are expected all the same, because the release does not depend on
        // the outcome of the edit.
        QTest::addRow("page, grant, %s", qPrintable(result))
            << "updatePage" << Coordination::Grant << result << "tx:Edit page"
            << (kept(result) ? 1 : 0) << QStringList{"tryAcquireAll", "tryReleaseAll"};
        // A late grant must end exactly like an immediate one, so these rows repeat the
        // expectations above.
        QTest::addRow("page, later, %s", qPrintable(result))
            << "updatePage" << Coordination::Later << result << "tx:Edit page"
            << (kept(result) ? 1 : 0) << QStringList{"tryAcquireAll", "tryReleaseAll"};
    }
    // A refusal reaches the callback as null. No release is expected, since nothing was acquired.
    QTest::newRow("page, refuse") << "updatePage" << Coordination::Refuse << "undefined"
                                  << "null" << 0 << QStringList{"tryAcquireAll"};
    QTest::newRow("page, canvas gone") << "updatePage" << Coordination::CanvasGone << "undefined"
                                       << "null" << 0 << QStringList{"tryAcquireAll"};

    // tryUpdateItem: a kept edit that changed a valid item is announced.
    for (const QString &result : results) {
        // The notification follows the acquire only when the edit is kept. For "true" that gives
        // tryAcquireItems then notifyUpdateItems, for "throw" just tryAcquireItems.
        const QStringList hooks = kept(result)
                                      ? QStringList{"tryAcquireItems", "notifyUpdateItems"}
                                      : itemAcquire;
        QTest::addRow("item, grant, %s", qPrintable(result))
            << "updateItem" << Coordination::Grant << result << "tx:Edit item"
            << (kept(result) ? 1 : 0) << hooks;
        QTest::addRow("item, later, %s", qPrintable(result))
            << "updateItem" << Coordination::Later << result << "tx:Edit item"
            << (kept(result) ? 1 : 0) << hooks;
        // An item whose content is already valid takes the same path through tryUpsertItem as
        // through tryUpdateItem, so the hooks are shared.
        QTest::addRow("valid upsert, grant, %s", qPrintable(result))
            << "upsertValid" << Coordination::Grant << result << "tx:Edit item"
            << (kept(result) ? 1 : 0) << hooks;
        // Never announced, nobody holds it: the coordinator is not asked.
        QTest::addRow("new upsert, %s", qPrintable(result))
            << "upsertNew" << Coordination::Grant << result << "tx:Edit item"
            << (kept(result) ? 1 : 0)
            << (kept(result) ? QStringList{"notifyInsertItems"} : QStringList());
    }
    QTest::newRow("item, refuse") << "updateItem" << Coordination::Refuse << "undefined" << "null"
                                  << 0 << itemAcquire;
    QTest::newRow("item, canvas gone") << "updateItem" << Coordination::CanvasGone << "undefined"
                                       << "null" << 0 << itemAcquire;
    // The canvas survives here, but the item is gone when the grant arrives. The callback still
    // gets its one call, with null.
    QTest::newRow("item, item gone") << "updateItem" << Coordination::ItemGone << "undefined"
                                     << "null" << 0 << itemAcquire;
    QTest::newRow("valid upsert, refuse") << "upsertValid" << Coordination::Refuse << "undefined"
                                          << "null" << 0 << itemAcquire;

    // tryUpdateSelection: nothing selected, nothing to edit.
    QTest::newRow("selection, empty") << "updateSelection" << Coordination::Grant << "undefined"
                                      << "null" << 0 << QStringList();

    // Selection operations: confirm(granted); a vanished canvas is a refusal.
    const QList<QPair<QString, QString>> selections{{"selectAll", "tryAcquireAll"},
                                                    {"selectItems", "tryAcquireItems"},
                                                    {"deselectAll", "tryReleaseAll"}};
    // The depth is 0 in all these rows, granted ones included: changing the selection is not an
    // undoable edit.
    for (const auto &[name, acquire] : selections) {
        const QByteArray tag = name.toUtf8();
        const QStringList hooks{acquire};
        QTest::addRow("%s, grant", tag.constData())
            << name << Coordination::Grant << "undefined" << "true" << 0 << hooks;
        QTest::addRow("%s, refuse", tag.constData())
            << name << Coordination::Refuse << "undefined" << "false" << 0 << hooks;
        QTest::addRow("%s, later", tag.constData())
            << name << Coordination::Later << "undefined" << "true" << 0 << hooks;
        // A release is answered by the coordinator straight to the confirm.
        QTest::addRow("%s, canvas gone", tag.constData())
            << name << Coordination::CanvasGone << "undefined"
            << (name == QLatin1String("deselectAll") ? "true" : "false") << 0 << hooks;
    }
}

// Runs one row: sets up the page and item, builds the callback, makes the call, delivers a
// withheld answer if there is one, then compares the traces. The order matters, because the answer
// must be set before the call and the objects must be deleted while the request is still pending.
void TestMvCanvasViewTry::matrix()
{
    QFETCH(QString, operation);
    QFETCH(Coordination, coordination);
    QFETCH(QString, result);
    QFETCH(QString, args);
    QFETCH(int, depth);
    QFETCH(QStringList, hooks);

    CanvasFixture f;
    MvPageModel *page = f.page();
    // Held through a QPointer because the ItemGone rows delete the item. It then reads as null,
    // and the checks at the end skip it.
    QPointer<MvItemModel> item = f.addItem(page, MvModuleItem::TypeRect, QRectF(10, 10, 100, 50));
    item->setObjectName(QStringLiteral("a"));
    // This flag is the sole difference between the two upsert operations: it marks the item as not
    // yet announced.
    if (operation == QLatin1String("upsertNew"))
        item->setIsContentValid(false);
    const QColor colourBefore = page->backgroundColor();
    const double zBefore = item->z();
    // Forgets whatever the setup recorded, so that the hooks compared at the end come from the
    // call under test.
    f.coordinator.clear();
    // CanvasGone and ItemGone fall through to Later, as their objects have to disappear before the
    // answer comes.
    f.coordinator.setAnswer(coordination == Coordination::Grant    ? RecordingCoordinator::Answer::Grant
                            : coordination == Coordination::Refuse ? RecordingCoordinator::Answer::Refuse
                                                                   : RecordingCoordinator::Answer::Later);

    QJSEngine *engine = &f.engine;
    // A QJSValue refers to the script array itself and does not copy it, so entries pushed by the
    // callback can be read back here.
    QJSValue log = engine->newArray();
    // Chooses what the callback edits: the page's backgroundColor becomes #112233, or the item's z
    // becomes 42. Selection operations pass a boolean to the callback, so the script leaves the
    // target alone.
    const bool onPage = operation == QLatin1String("updatePage");
    QJSValue callback = engine->evaluate(QString::fromUtf8(kCallbackFactory))
                            .call({log, engine->toScriptValue(onPage ? static_cast<QObject *>(page)
                                                                     : item.data()),
                                   QJSValue(onPage ? "backgroundColor" : "z"),
                                   onPage ? QJSValue("#112233") : QJSValue(42),
                                   QJSValue(result)});
    QVERIFY(callback.isCallable());
    // Has to be registered before the call. QtTest fails the row if the expected warning does not
    // show up, so this also checks that the script error is reported.
    if (result == QLatin1String("throw") && args.startsWith(QLatin1String("tx:")))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[FAIL\\].*boom")));

    MvCanvasView *canvas = f.canvas;
    if (operation == QLatin1String("updatePage"))
        canvas->tryUpdatePage(page, QStringLiteral("Edit page"), callback);
    else if (operation == QLatin1String("updateItem"))
        canvas->tryUpdateItem(item, QStringLiteral("Edit item"), callback);
    else if (operation.startsWith(QLatin1String("upsert")))
        canvas->tryUpsertItem(item, QStringLiteral("Edit item"), callback);
    else if (operation == QLatin1String("updateSelection"))
        canvas->tryUpdateSelection(QStringLiteral("Edit selection"), callback);
    else if (operation == QLatin1String("selectAll"))
        canvas->trySelectAll(callback);
    else if (operation == QLatin1String("selectItems"))
        canvas->trySelectItems({item.data()}, callback);
    else if (operation == QLatin1String("deselectAll"))
        canvas->tryDeselectAll(callback);

    if (coordination == Coordination::CanvasGone || coordination == Coordination::ItemGone) {
        // Nothing has happened yet; the late answer meets a world without the object.
        QCOMPARE(log.property(QStringLiteral("length")).toInt(), 0);
        // The page is still read after the canvas is deleted, so it must outlive the canvas.
        if (coordination == Coordination::CanvasGone) {
            delete f.canvas.data();
        } else {
            // The item leaves the page's list before it is freed, so the list keeps no pointer to
            // it.
            page->items()->takeOne(item);
            delete item.data();
        }
        f.coordinator.answerPending(true);
    } else if (coordination == Coordination::Later) {
        QCOMPARE(log.property(QStringLiteral("length")).toInt(), 0);
        // The count of 1 shows that the call left a single request waiting.
        QCOMPARE(f.coordinator.answerPending(true), 1);
    }

    QStringList logged;
    for (int i = 0; i < log.property(QStringLiteral("length")).toInt(); ++i)
        logged << log.property(i).toString();
    QCOMPARE(logged.join(QLatin1Char(',')), args);
    QCOMPARE(f.stack.count(), depth);
    // Compares order as well as content: an update notified before its acquire would fail.
    QCOMPARE(f.coordinator.hooks(), hooks);
    // An abandoned edit leaves no trace, also of what the callback did before failing.
    if (depth == 0 && item) {
        // With "false" or "throw" the script had already written #112233 or 42, so equality here
        // means the change was rolled back and not merely left off the undo stack.
        QCOMPARE(page->backgroundColor(), colourBefore);
        QCOMPARE(item->z(), zBefore);
    }
    // A kept upsert makes the item valid, and an abandoned one must leave it invalid so that a
    // later upsert still announces it as new.
    if (operation == QLatin1String("upsertNew") && item)
        QCOMPARE(item->isContentValid(), depth == 1);
}

// The notification belongs to the undoable change, not to the call that made it. Undo and redo
// therefore each notify once more, and neither asks the coordinator for the item again.
void TestMvCanvasViewTry::updateItemNotifiesOnUndoAndRedo()
{
    CanvasFixture f;
    MvItemModel *item = f.addItem(f.page(), MvModuleItem::TypeRect, QRectF(0, 0, 10, 10));
    QJSValue unchanged = f.engine.evaluate(QStringLiteral("(function(t) {})"));
    QJSValue changes = f.engine.evaluate(QString::fromUtf8(kCallbackFactory))
                           .call({f.engine.newArray(), f.engine.toScriptValue(item),
                                  QJSValue("z"), QJSValue(7), QJSValue("undefined")});

    // An edit that changes nothing is committed without telling anyone, and leaves no entry
    // to undo.
    f.coordinator.clear();
    f.canvas->tryUpdateItem(item, QStringLiteral("Nothing"), unchanged);
    QCOMPARE(f.stack.count(), 0);
    QCOMPARE(f.coordinator.hooks(), QStringList{"tryAcquireItems"});

    f.coordinator.clear();
    f.canvas->tryUpdateItem(item, QStringLiteral("Change"), changes);
    // The extra parentheses keep the comma inside the braces from being read as a separator of
    // macro arguments. The one-element lists do without them.
    QCOMPARE(f.coordinator.hooks(), (QStringList{"tryAcquireItems", "notifyUpdateItems"}));
    f.coordinator.clear();
    f.stack.undo();
    QCOMPARE(item->z(), 0.0);
    QCOMPARE(f.coordinator.hooks(), QStringList{"notifyUpdateItems"});
    f.coordinator.clear();
    f.stack.redo();
    QCOMPARE(item->z(), 7.0);
    QCOMPARE(f.coordinator.hooks(), QStringList{"notifyUpdateItems"});
}

// Follows one item through its states. Upserting an invalid item announces an insert, undo
// announces a delete and makes it invalid again, and redo announces the insert anew. The callback
// edits nothing, so the change of validity alone is what creates the undo entry.
void TestMvCanvasViewTry::upsertAnnouncesOnce()
{
    CanvasFixture f;
    MvItemModel *item = f.addItem(f.page(), MvModuleItem::TypeRect, QRectF(0, 0, 10, 10));
    item->setIsContentValid(false);
    QJSValue callback = f.engine.evaluate(QStringLiteral("(function(t) {})"));

    f.coordinator.clear();
    f.canvas->tryUpsertItem(item, QStringLiteral("Upsert"), callback);
    QVERIFY(item->isContentValid());
    QCOMPARE(f.coordinator.hooks(), QStringList{"notifyInsertItems"});

    f.coordinator.clear();
    f.stack.undo();
    QCOMPARE(f.coordinator.hooks(), QStringList{"notifyDeleteItems"});
    QCOMPARE(f.coordinator.calls().first().page.data(), f.page());
    QVERIFY(!item->isContentValid());
    f.coordinator.clear();
    f.stack.redo();
    QCOMPARE(f.coordinator.hooks(), QStringList{"notifyInsertItems"});

    // Announced: the second call asks for the item like any update.
    f.coordinator.clear();
    f.canvas->tryUpsertItem(item, QStringLiteral("Upsert"), callback);
    // The item is valid now, so the call takes the update path. The callback changes nothing,
    // which is why no notification follows the acquire.
    QCOMPARE(f.coordinator.hooks(), QStringList{"tryAcquireItems"});
}

// The edit calls have nothing to run without a function, so they stop before asking the
// coordinator. A selection call still has an effect without its confirm, so it goes ahead.
void TestMvCanvasViewTry::nonCallableCallbackDoesNothing()
{
    CanvasFixture f;
    MvItemModel *item = f.addItem(f.page(), MvModuleItem::TypeRect, QRectF(0, 0, 10, 10));
    f.coordinator.clear();
    const QJSValue notCallable(42);

    f.canvas->tryUpdatePage(f.page(), QStringLiteral("x"), notCallable);
    f.canvas->tryUpdateItem(item, QStringLiteral("x"), notCallable);
    f.canvas->tryUpsertItem(item, QStringLiteral("x"), notCallable);
    f.canvas->tryUpdateSelection(QStringLiteral("x"), notCallable);

    QVERIFY(f.coordinator.calls().isEmpty());
    QCOMPARE(f.stack.count(), 0);
    // A confirm that is not callable is only absent: the request still goes out.
    f.canvas->trySelectAll(notCallable);
    QCOMPARE(f.coordinator.hooks(), QStringList{"tryAcquireAll"});
}

// Both members share the group "g", with an ungrouped item created between them. Selecting b alone
// must ask for b and a, and leave the ungrouped item out.
void TestMvCanvasViewTry::groupMemberAsksForTheWholeGroup()
{
    CanvasFixture f;
    MvItemModel *a = f.addItem(f.page(), MvModuleItem::TypeRect, QRectF(0, 0, 10, 10), "g");
    MvItemModel *lone = f.addItem(f.page(), MvModuleItem::TypeRect, QRectF(0, 0, 10, 10));
    MvItemModel *b = f.addItem(f.page(), MvModuleItem::TypeRect, QRectF(0, 0, 10, 10), "g");
    Q_UNUSED(lone)
    f.coordinator.clear();

    f.canvas->trySelectItems({b});

    QCOMPARE(f.coordinator.hooks(), QStringList{"tryAcquireItems"});
    const QList<QPointer<MvItemModel>> asked = f.coordinator.calls().first().items;
    QCOMPARE(asked.size(), 2);
    // The item that was passed in comes first and the rest of its group follows, although a was
    // added to the page earlier.
    QCOMPARE(asked[0].data(), b);
    QCOMPARE(asked[1].data(), a);
}

// Without a page each call is answered on the spot and the coordinator is not involved. The two
// selection calls report false through their confirm, while the edit call reports null, its usual
// sign that there is no transaction.
void TestMvCanvasViewTry::noPageRefusesSelection()
{
    CanvasFixture f(0);
    QJSValue log = f.engine.newArray();
    QJSValue confirm = f.engine.evaluate(QString::fromUtf8(kCallbackFactory))
                           .call({log, QJSValue(), QJSValue(), QJSValue(), QJSValue("true")});

    f.canvas->trySelectAll(confirm);
    f.canvas->tryDeselectAll(confirm);
    f.canvas->tryUpdateSelection(QStringLiteral("x"), confirm);

    QCOMPARE(log.toVariant().toStringList(), (QStringList{"false", "false", "null"}));
    QVERIFY(f.coordinator.calls().isEmpty());
}

// What a selection request leaves selected, by the coordinator's answer.
void TestMvCanvasViewTry::selectionOutcomes_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<Coordination>("coordination");
    // Names must be listed in alphabetical order, because the test sorts what it finds before
    // comparing.
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<bool>("readOnly"); // of the video item afterwards

    QTest::newRow("all, grant") << "selectAll" << Coordination::Grant
                                << QStringList{"a", "b", "video"} << false;
    QTest::newRow("all, refuse") << "selectAll" << Coordination::Refuse << QStringList() << false;
    // The items are selected as soon as the request is made, so the empty list here means that the
    // refusal took the selection back.
    QTest::newRow("all, later refused") << "selectAll" << Coordination::Later << QStringList()
                                        << false;
    QTest::newRow("two, grant") << "selectTwo" << Coordination::Grant << QStringList{"a", "b"}
                                << false;
    QTest::newRow("two, refuse") << "selectTwo" << Coordination::Refuse << QStringList() << false;
    // A refused video stays shown, selected alone and read-only.
    QTest::newRow("video, grant") << "selectVideo" << Coordination::Grant
                                  << QStringList{"video"} << false;
    QTest::newRow("video, refuse") << "selectVideo" << Coordination::Refuse
                                   << QStringList{"video"} << true;
    QTest::newRow("video, later refused") << "selectVideo" << Coordination::Later
                                          << QStringList{"video"} << true;
    QTest::newRow("nothing given") << "selectNone" << Coordination::Grant << QStringList()
                                   << false;
}

// Makes one selection request and compares what is selected once the answer is in. No confirm is
// passed, so the outcome is read from the selection view and the models.
void TestMvCanvasViewTry::selectionOutcomes()
{
    QFETCH(QString, operation);
    QFETCH(Coordination, coordination);
    QFETCH(QStringList, selected);
    QFETCH(bool, readOnly);

    CanvasFixture f;
    MvItemModel *a = f.addItem(f.page(), MvModuleItem::TypeRect, QRectF(10, 10, 50, 50));
    MvItemModel *b = f.addItem(f.page(), MvModuleItem::TypeRect, QRectF(100, 10, 50, 50));
    MvItemModel *video = f.addItem(f.page(), MvModuleItem::TypeYoutube, QRectF(200, 10, 50, 50));
    a->setObjectName(QStringLiteral("a"));
    b->setObjectName(QStringLiteral("b"));
    video->setObjectName(QStringLiteral("video"));
    // Starting out read-only makes both directions visible: a granted selection of the video must
    // clear the flag, and a refused one must end with it set.
    video->setIsReadOnly(true);
    f.canvas->refreshPage(f.page());
    // Declared after the fixture and so destroyed before it, while the canvas it is attached to
    // still exists. The visual parent does not own it.
    MvSelectionView selection;
    selection.setParentItem(f.canvas);
    f.canvas->setSelection(&selection);
    f.coordinator.setAnswer(coordination == Coordination::Grant    ? RecordingCoordinator::Answer::Grant
                            : coordination == Coordination::Refuse ? RecordingCoordinator::Answer::Refuse
                                                                   : RecordingCoordinator::Answer::Later);

    if (operation == QLatin1String("selectAll"))
        f.canvas->trySelectAll();
    else if (operation == QLatin1String("selectTwo"))
        f.canvas->trySelectItems({a, b});
    else if (operation == QLatin1String("selectVideo"))
        f.canvas->trySelectItems({video});
    else
        f.canvas->trySelectItems({});
    if (coordination == Coordination::Later) {
        // Selected at once, while the answer is awaited.
        QVERIFY(selection.count() > 0);
        // The video becomes editable ahead of the answer. The refusal delivered next has to turn
        // that back while leaving the video selected.
        if (operation == QLatin1String("selectVideo"))
            QVERIFY(!video->isReadOnly());
        f.coordinator.answerPending(false);
    }

    QStringList names;
    for (MvItemModel *model : selection.models())
        names << model->objectName();
    names.sort();
    QCOMPARE(names, selected);
    QCOMPARE(f.canvas->hasSelection(), !selected.isEmpty());
    // Only selectVideo reads the readOnly column. For the other operations the video must still be
    // read-only as set up, even when selectAll has selected it.
    QCOMPARE(video->isReadOnly(), operation == QLatin1String("selectVideo") ? readOnly : true);
}

// Shows that the page for a selection edit is looked up when the answer arrives, not when the
// request is made. One request is answered after a move to another page, a second after the canvas
// has stopped showing any.
void TestMvCanvasViewTry::updateSelectionEditsTheShownPage()
{
    CanvasFixture f(2);
    MvItemModel *a = f.addItem(f.page(), MvModuleItem::TypeRect, QRectF(10, 10, 50, 50));
    f.canvas->refreshPage(f.page());
    MvSelectionView selection;
    selection.setParentItem(f.canvas);
    f.canvas->setSelection(&selection);
    selection.selectModels({a}, false);
    f.coordinator.setAnswer(RecordingCoordinator::Answer::Later);
    QJSValue log = f.engine.newArray();
    QJSValue callback = f.engine.evaluate(QString::fromUtf8(kCallbackFactory))
                            .call({log, f.engine.toScriptValue(a), QJSValue("z"), QJSValue(5),
                                   QJSValue("undefined")});

    f.canvas->tryUpdateSelection(QStringLiteral("Edit selection"), callback);
    // The coordinator is not cleared in this test, so the newest record is the one that belongs to
    // the edit.
    QCOMPARE(f.coordinator.calls().last().items.size(), 1);
    // The answer arrives after the user went to another page: the edit goes there.
    f.coordinator.setAnswer(RecordingCoordinator::Answer::Grant);
    // The answer was switched to Grant first, so anything asked during the page change is answered
    // at once and does not join the pending edit.
    f.canvas->setPageIndex(1);
    f.coordinator.answerPending(true);
    QCOMPARE(log.toVariant().toStringList(), QStringList{"tx:Edit selection"});
    QCOMPARE(f.stack.count(), 1);

    // With no page shown by then, there is nothing to edit in.
    f.canvas->setPageIndex(0);
    // Selected again because an empty selection would yield null at once without asking, and there
    // would be no pending request to answer.
    selection.selectModels({a}, false);
    f.coordinator.setAnswer(RecordingCoordinator::Answer::Later);
    f.canvas->tryUpdateSelection(QStringLiteral("Edit selection"), callback);
    f.canvas->setPageIndex(-1);
    f.coordinator.answerPending(true);
    // The callback and its log are reused, so the first entry comes from the earlier edit and only
    // the null is new. The stack stays at 1 for the same reason.
    QCOMPARE(log.toVariant().toStringList(), (QStringList{"tx:Edit selection", "null"}));
    QCOMPARE(f.stack.count(), 1);
}

#include "MvTestFamily.h"
// The moc include after this line supplies the meta-object code for a Q_OBJECT class defined in a
// source file. It has to come after the class definition, and linking fails without it.
MV_TEST_MAIN(TestMvCanvasViewTry)
#include "tst_mvcanvasview_try.moc"
