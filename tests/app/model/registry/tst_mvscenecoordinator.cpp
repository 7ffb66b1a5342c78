/*
 * Checks the scene coordinator from C++ and from QML. The base class answers a request before the
 * call returns, refuses only a missing page, and keeps its state flags unchanged. A recording
 * subclass then shows that calls made in QML reach the virtual operations with their arguments in
 * the right places, and that delayed answers hold the acquiring state. The QML route goes through
 * one helper, which hands a coordinator to a small calling object and evaluates a line of script
 * there.
 */
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

#include "MvItemModel.h"
#include "MvPageModel.h"
#include "MvSceneCoordinator.h"
#include "RecordingCoordinator.h"

Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)

// QML that calls a coordinator the way the canvas QML does; `answers` collects confirm results.
static const char CallerQml[] = R"(
import QtQml
import Mirvale.Models
QtObject {
    property MVLSceneCoordinator coordinator
    property MVLPageModel page
    property MVLPageModel other
    property MVLItemModel item
    property var answers: []
    function run(code) { eval(code) }
    function remember(ok) { answers = answers.concat([ok]) }
}
)";

class TestMvSceneCoordinator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void baseConfirmsAtOnce_data();
    void baseConfirmsAtOnce();
    void baseConfirmsFromQml_data();
    void baseConfirmsFromQml();
    void baseStateNeverChanges();
    void notCreatableFromQml();

    void qmlFormsReachTheOperations_data();
    void qmlFormsReachTheOperations();
    void laterAnswersKeepAcquiring();

private:
    void runQml(MvSceneCoordinator *coordinator, const QString &code);

    // Declared before the caller so that the caller, which this engine made, is destroyed first.
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_caller;
    // These models live for the whole run, while the engine and the caller are rebuilt for each
    // row. The tests pass them around only as identities to compare, so no row depends on what an
    // earlier one did to them.
    MvPageModel m_page;
    MvPageModel m_other;
    MvItemModel m_item;
};

void TestMvSceneCoordinator::init()
{
    m_engine = std::make_unique<QQmlEngine>();
    QQmlComponent component(m_engine.get());
    component.setData(CallerQml, QUrl(QStringLiteral("qrc:/caller.qml")));
    m_caller.reset(component.create());
    QVERIFY2(m_caller, qPrintable(component.errorString()));
    // The scripts in the data tables refer to these objects by the property names set here.
    m_caller->setProperty("page", QVariant::fromValue(&m_page));
    m_caller->setProperty("other", QVariant::fromValue(&m_other));
    m_caller->setProperty("item", QVariant::fromValue(&m_item));
}

void TestMvSceneCoordinator::cleanup()
{
    // The caller must go while its engine still exists.
    m_caller.reset();
    m_engine.reset();
}

// Evaluates the code inside the calling object, so names such as page, item and remember resolve
// to its members. The coordinator is often a local of the test, so it must stay alive until this
// call returns.
void TestMvSceneCoordinator::runQml(MvSceneCoordinator *coordinator, const QString &code)
{
    m_caller->setProperty("coordinator", QVariant::fromValue(coordinator));
    // Cleared on each run, so the list holds only the answers to the code about to be evaluated.
    m_caller->setProperty("answers", QVariantList());
    QVERIFY(QMetaObject::invokeMethod(m_caller.get(), "run", Q_ARG(QVariant, code)));
}

// ---- the base -----------------------------------------------------------------------------------

void TestMvSceneCoordinator::baseConfirmsAtOnce_data()
{
    QTest::addColumn<QString>("operation");
    // For tryAcquireItems this column decides whether the list holds an item, since that operation
    // takes no page.
    QTest::addColumn<bool>("withPage");
    QTest::addColumn<bool>("granted");

    QTest::newRow("acquire all, page") << "tryAcquireAll" << true << true;
    QTest::newRow("acquire all, no page") << "tryAcquireAll" << false << false;
    QTest::newRow("release all, page") << "tryReleaseAll" << true << true;
    QTest::newRow("release all, no page") << "tryReleaseAll" << false << false;
    // An empty list is granted, unlike a missing page: there is nothing in it to refuse.
    QTest::newRow("acquire no items") << "tryAcquireItems" << false << true;
    QTest::newRow("acquire items") << "tryAcquireItems" << true << true;
}

void TestMvSceneCoordinator::baseConfirmsAtOnce()
{
    QFETCH(QString, operation);
    QFETCH(bool, withPage);
    QFETCH(bool, granted);

    MvSceneCoordinator coordinator;
    MvPageModel *page = withPage ? &m_page : nullptr;
    const QList<MvItemModel *> items = withPage ? QList<MvItemModel *>{&m_item}
                                                : QList<MvItemModel *>{};
    QList<bool> answers;
    auto confirm = [&answers](bool ok) { answers.append(ok); };
    if (operation == "tryAcquireAll")
        coordinator.tryAcquireAll(page, confirm);
    else if (operation == "tryReleaseAll")
        coordinator.tryReleaseAll(page, confirm);
    else
        coordinator.tryAcquireItems(items, confirm);
    // Comparing whole lists catches a missing answer and a repeated one as well as a wrong one.
    QCOMPARE(answers, QList<bool>{granted}); // once, before the call returned

    // Without a confirm nothing is called and nothing breaks.
    coordinator.tryAcquireAll(page, MvSceneCoordinator::Confirm());
    coordinator.tryAcquireItems(items, MvSceneCoordinator::Confirm());
    coordinator.tryReleaseAll(page, MvSceneCoordinator::Confirm());
}

void TestMvSceneCoordinator::baseConfirmsFromQml_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QVariantList>("answers");

    QTest::newRow("acquire all") << "coordinator.tryAcquireAll(page, remember)"
                                 << QVariantList{true};
    QTest::newRow("acquire all without page") << "coordinator.tryAcquireAll(null, remember)"
                                              << QVariantList{false};
    QTest::newRow("acquire empty list") << "coordinator.tryAcquireItems([], remember)"
                                        << QVariantList{true};
    QTest::newRow("release all") << "coordinator.tryReleaseAll(page, remember)"
                                 << QVariantList{true};
    // In this row and the two after it the confirm is a number, undefined or left out. None of
    // them can be called, so no answer is recorded, and the request must still pass quietly.
    QTest::newRow("number as confirm") << "coordinator.tryAcquireAll(page, 5)" << QVariantList{};
    QTest::newRow("undefined confirm") << "coordinator.tryAcquireItems([item], undefined)"
                                       << QVariantList{};
    QTest::newRow("no confirm") << "coordinator.tryReleaseAll(page)" << QVariantList{};
}

void TestMvSceneCoordinator::baseConfirmsFromQml()
{
    QFETCH(QString, code);
    QFETCH(QVariantList, answers);

    MvSceneCoordinator coordinator;
    // An exception in evaluated script surfaces as a QML warning, not as a failed call from C++.
    // Without this line, a row that expects no answers would pass even if its call had thrown.
    QTest::failOnWarning(QRegularExpression(".*"));
    runQml(&coordinator, code);
    QCOMPARE(m_caller->property("answers").toList(), answers);
}

void TestMvSceneCoordinator::baseStateNeverChanges()
{
    MvSceneCoordinator coordinator;
    // The spies are needed besides the final values: a flag that went on and off again during a
    // call would read false at the end but would have sent two signals.
    QSignalSpy active(&coordinator, &MvSceneCoordinator::isActiveChanged);
    QSignalSpy acquiring(&coordinator, &MvSceneCoordinator::isAcquiringChanged);
    QSignalSpy readOnly(&coordinator, &MvSceneCoordinator::isReadOnlyChanged);
    runQml(&coordinator, "coordinator.tryAcquireAll(page, remember);"
                         "coordinator.tryAcquireItems([item], remember);"
                         "coordinator.notifyInsertItems([item]);"
                         "coordinator.notifyResetScene(page)");
    // Called from C++ with one group, "g", whose first list holds the item and whose second is
    // empty.
    coordinator.notifyGroupItems({{"g", {{&m_item}, {}}}});
    QCOMPARE(coordinator.property("isActive").toBool(), false);
    QCOMPARE(coordinator.property("isAcquiring").toBool(), false);
    QCOMPARE(coordinator.property("isReadOnly").toBool(), false);
    // No count can be negative, so a sum of zero means that none of the three signals was sent.
    QCOMPARE(active.count() + acquiring.count() + readOnly.count(), 0);
}

void TestMvSceneCoordinator::notCreatableFromQml()
{
    QQmlComponent component(m_engine.get());
    component.setData("import Mirvale.Models\nMVLSceneCoordinator {}",
                      QUrl(QStringLiteral("qrc:/abstract.qml")));
    std::unique_ptr<QObject> made(component.create());
    QVERIFY(!made);
    // The text is checked too, so that a failure for another reason, such as an unknown type name,
    // does not pass for the expected refusal.
    QVERIFY2(component.errorString().contains("abstract class"), qPrintable(component.errorString()));
}

// ---- what QML calls reaches a derived coordinator ---------------------------------------------

void TestMvSceneCoordinator::qmlFormsReachTheOperations_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("hook");
    QTest::addColumn<int>("itemCount");
    QTest::addColumn<QString>("pages"); // which of page, from, to are set: "p", "o" or "-"
    QTest::addColumn<bool>("flag");

    // The three import rows leave out two, one and no arguments. An argument left out must arrive
    // as null, which the "-" stands for: "po-" means page and from are set and to is null.
    QTest::newRow("import, page only") << "coordinator.notifyImportPages(page)"
                                       << "notifyImportPages" << 0 << "p--" << false;
    QTest::newRow("import, from") << "coordinator.notifyImportPages(page, other)"
                                  << "notifyImportPages" << 0 << "po-" << false;
    QTest::newRow("import, from and to") << "coordinator.notifyImportPages(page, other, page)"
                                         << "notifyImportPages" << 0 << "pop" << false;
    // The same item is passed twice and two are expected, so the list arrives as given, with
    // duplicates kept.
    QTest::newRow("insert items") << "coordinator.notifyInsertItems([item, item])"
                                  << "notifyInsertItems" << 2 << "---" << false;
    QTest::newRow("update items") << "coordinator.notifyUpdateItems([item])"
                                  << "notifyUpdateItems" << 1 << "---" << false;
    QTest::newRow("delete items") << "coordinator.notifyDeleteItems([item], page)"
                                  << "notifyDeleteItems" << 1 << "p--" << false;
    QTest::newRow("insert page") << "coordinator.notifyInsertPage(page)"
                                 << "notifyInsertPage" << 0 << "p--" << false;
    // The second argument, the page that was copied, is expected in the recorded "from" field.
    QTest::newRow("duplicate page") << "coordinator.notifyInsertPage(page, other)"
                                    << "notifyInsertPage" << 0 << "po-" << false;
    // The one row that passes true. Elsewhere the flag must stay false, so a value that leaked in
    // from another argument would show.
    QTest::newRow("move page") << "coordinator.notifyUpdatePage(page, true)"
                               << "notifyUpdatePage" << 0 << "p--" << true;
    QTest::newRow("delete page") << "coordinator.notifyDeletePage(page)"
                                 << "notifyDeletePage" << 0 << "p--" << false;
    QTest::newRow("reset page") << "coordinator.notifyResetPage(page)"
                                << "notifyResetPage" << 0 << "p--" << false;
    QTest::newRow("reset scene") << "coordinator.notifyResetScene(page)"
                                 << "notifyResetScene" << 0 << "p--" << false;
    QTest::newRow("reset room") << "coordinator.notifyResetRoom(page)"
                                << "notifyResetRoom" << 0 << "p--" << false;
    QTest::newRow("acquire items") << "coordinator.tryAcquireItems([item], remember)"
                                   << "tryAcquireItems" << 1 << "---" << false;
}

void TestMvSceneCoordinator::qmlFormsReachTheOperations()
{
    QFETCH(QString, code);
    QFETCH(QString, hook);
    QFETCH(int, itemCount);
    QFETCH(QString, pages);
    QFETCH(bool, flag);

    RecordingCoordinator coordinator;
    runQml(&coordinator, code);
    // The whole list is compared, so a call that reached the wrong operation, or more than one,
    // fails here.
    QCOMPARE(coordinator.hooks(), QStringList{hook});
    const RecordingCoordinator::Call &call = coordinator.calls().first();
    QCOMPARE(call.items.size(), itemCount);
    // Turns a letter of the pages column into the object it stands for; any letter other than "p"
    // or "o" gives null.
    auto pageOf = [this](QChar c) -> MvPageModel * {
        return c == 'p' ? &m_page : c == 'o' ? &m_other : nullptr;
    };
    QCOMPARE(call.page.data(), pageOf(pages.at(0)));
    QCOMPARE(call.from.data(), pageOf(pages.at(1)));
    QCOMPARE(call.to.data(), pageOf(pages.at(2)));
    QCOMPARE(call.flag, flag);
}

// Two requests are left open at once, to show that the acquiring state covers the whole time in
// which an answer is outstanding.
void TestMvSceneCoordinator::laterAnswersKeepAcquiring()
{
    RecordingCoordinator coordinator;
    coordinator.setAnswer(RecordingCoordinator::Answer::Later);
    QSignalSpy acquiring(&coordinator, &MvSceneCoordinator::isAcquiringChanged);
    runQml(&coordinator, "coordinator.tryAcquireItems([item], remember);"
                         "coordinator.tryAcquireAll(page, remember)");
    QVERIFY(m_caller->property("answers").toList().isEmpty());
    QVERIFY(coordinator.property("isAcquiring").toBool());
    // Two requests but one signal: the first turns the state on, and the second finds it on
    // already.
    QCOMPARE(acquiring.count(), 1);

    // Refuses both open requests in one go and returns how many were answered. Each confirm is
    // called once, so the script's list grows to two.
    QCOMPARE(coordinator.answerPending(false), 2);
    QCOMPARE(m_caller->property("answers").toList(), (QVariantList{false, false}));
    QVERIFY(!coordinator.property("isAcquiring").toBool());
    // One signal for on and one for off. A refusal ends the acquiring state just as a grant would,
    // since what counts is that no answer is pending.
    QCOMPARE(acquiring.count(), 2);
}

#include "MvTestFamily.h"
MV_TEST_MAIN(TestMvSceneCoordinator)
#include "tst_mvscenecoordinator.moc"
