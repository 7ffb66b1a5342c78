/*
 * Loads a module registry from a QML file and checks three things: how its entries are keyed,
 * which objects it makes from their components, and who owns what it made. A fresh engine and
 * registry are built for each test function and each data row, so a test may insert, remove or
 * re-key entries freely. Creation runs from a kind to its entry, to the entry's component, to an
 * object whose properties are written one by one, and a failure along that path gives null.
 * Expected warnings are announced before the call that prints them, because the test fails if an
 * announced message does not arrive.
 */
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "MvItemModel.h"
#include "MvModule.h"
#include "MvPageModel.h"
#include "MvSceneModel.h"
#include "StretchProbe.h"
#include "XCommandStack.h"

// Links the statically built QML plugin into the test, so that "import Mirvale.Models" resolves in
// the registry file and in the inline QML below.
Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)

using Type = MvModuleItem::Type;

// Lets deleteLater() and the collector's deletions run.
static void settle()
{
    // Deferred deletions are sent by name because processEvents() does not handle them when no
    // event loop is running, as in a test function. The null receiver means every object of this
    // thread.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

class TestMvModule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void declaredEntriesLandUnderTheirKind();
    void entriesFollowTheirModule();
    void takeWithoutParentHandsOverToJavaScript();
    void updateKeysAfterAKindChanged();
    void declaringAnythingElseIsRefused();
    void forEachNeedsAFunction();

    void createdItemModel();
    void initialSizeDoesNotRescaleContent();
    void propsWrittenInNameOrderUnknownIgnored();
    void createItemModelFailures_data();
    void createItemModelFailures();
    void createObjectFailures_data();
    void createObjectFailures();

    void createdViewsSeeTheRegistryFile();
    void viewNamedByFileIsCompiledOnFirstUse();
    void createdScenesAndPages();
    void missingPrototypesWarn_data();
    void missingPrototypesWarn();
    void componentsAreGuardedAndSetByIdentity();

    void cppCallerWithoutParentKeepsTheObject_data();
    void cppCallerWithoutParentKeepsTheObject();
    void qmlCallerWithoutParentLeavesItToTheCollector();

    void cloneAndCopyPageThroughTheRegistry();

private:
    MvItemModel *createFromQml(const QByteArray &expression);

    // Declared before the module so that it is destroyed after it: members go in reverse order,
    // and the module was made by this engine.
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<MvModule> m_module;
};

void TestMvModule::initTestCase()
{
    // Runs once, before the first init(), so the name is already known when a registry file that
    // uses it is compiled.
    qmlRegisterType<StretchProbe>("RegistryTest", 1, 0, "StretchProbe");
}

// A failed check here keeps the test function from running, so the tests use m_module without
// checking it for null. The component may go at the end of the function: the object it created
// lives on in m_module.
void TestMvModule::init()
{
    m_engine = std::make_unique<QQmlEngine>();
    QQmlComponent component(m_engine.get(), QUrl::fromLocalFile(qEnvironmentVariable("REGISTRY_QML")));
    m_module.reset(qobject_cast<MvModule *>(component.create()));
    QVERIFY2(m_module, qPrintable(component.errorString()));
    settle(); // the replaced duplicate goes
}

void TestMvModule::cleanup()
{
    // The module must go first, while the engine that made it still exists.
    m_module.reset();
    m_engine.reset();
}

// Evaluates the expression inside a QML function, so that the registry sees a call from script and
// not from C++; ownership of the result depends on that difference. Gives null if the QML does not
// compile or the result is not an item model.
MvItemModel *TestMvModule::createFromQml(const QByteArray &expression)
{
    QQmlComponent caller(m_engine.get());
    caller.setData("import QtQml\nimport Mirvale.Models\nQtObject {\n"
                   "    property MVLModule module\n"
                   "    function make() { return " + expression + " }\n}\n",
                   QUrl(QStringLiteral("qrc:/caller.qml")));
    // The calling object dies on return, so no QML property keeps the result alive afterwards.
    std::unique_ptr<QObject> root(caller.create());
    if (!root)
        return nullptr;
    // Can be set after creation because the expression is read only when make() runs.
    root->setProperty("module", QVariant::fromValue(m_module.get()));
    QVariant result;
    // A QML function without type annotations returns a QVariant, so the return argument must have
    // exactly that type or the call is not matched.
    QMetaObject::invokeMethod(root.get(), "make", Q_RETURN_ARG(QVariant, result));
    return qobject_cast<MvItemModel *>(result.value<QObject *>());
}

// ---- the map ------------------------------------------------------------------------------------

void TestMvModule::declaredEntriesLandUnderTheirKind()
{
    MvModuleItemMap *items = m_module->items();
    // In ascending order of the stored kind numbers (1, 5, 7), whatever the order of declaration
    // in the registry file.
    const QList<Type> expected{MvModuleItem::TypePolyline, MvModuleItem::TypeRect,
                               MvModuleItem::TypeText};
    QCOMPARE(items->keys(), expected);
    QCOMPARE(items->count(), 3);
    for (int i = 0; i < items->count(); ++i) {
        QCOMPARE(items->at(i)->type(), expected.at(i));
        QCOMPARE(items->at(i)->module(), m_module.get());
        // Scripts can reach the entries through the map, so they must belong to C++; otherwise the
        // collector could free an entry that the map still lists.
        QCOMPARE(QJSEngine::objectOwnership(items->at(i)), QJSEngine::CppOwnership);
    }
    // The later declaration of a kind wins; the earlier one is gone.
    QCOMPARE(items->get(MvModuleItem::TypeText)->objectName(), QStringLiteral("text"));
    QCOMPARE(items->findObject(QStringLiteral("text, declared first")), nullptr);
    // Lookups outside the map give null instead of asserting: one before the start, one past the
    // end, and a kind that has no entry.
    QCOMPARE(items->at(-1), nullptr);
    QCOMPARE(items->at(items->count()), nullptr);
    QCOMPARE(items->get(MvModuleItem::TypeNone), nullptr);
}

void TestMvModule::entriesFollowTheirModule()
{
    auto *entry = new MvModuleItem;
    // The kind is set before the insert because the map files an entry under the kind it has at
    // that moment.
    entry->setType(MvModuleItem::TypeOval);
    QSignalSpy moduleChanged(entry, &MvModuleItem::moduleChanged);
    QSignalSpy itemsChanged(m_module.get(), &MvModule::itemsChanged);

    m_module->items()->insert(entry);
    QCOMPARE(entry->module(), m_module.get());
    // Inserting hands the entry to the map, which becomes its parent, so the test does not delete
    // it.
    QCOMPARE(entry->parent(), m_module->items());
    QCOMPARE(moduleChanged.count(), 1);
    QCOMPARE(itemsChanged.count(), 1);

    // The raw pointer is still read after remove(), which works only because the removal defers
    // the deletion; the guard then shows that the entry goes once settle() has run.
    QPointer<MvModuleItem> guard(entry);
    QVERIFY(m_module->items()->remove(MvModuleItem::TypeOval));
    QCOMPARE(entry->module(), nullptr);
    // The second signal is for the module becoming null: one change on insert, one on removal.
    QCOMPARE(moduleChanged.count(), 2);
    QCOMPARE(itemsChanged.count(), 2);
    // The kind has no entry any more, so a second removal reports false.
    QVERIFY(!m_module->items()->remove(MvModuleItem::TypeOval));
    settle();
    QVERIFY(guard.isNull()); // a removed entry is disposed of
}

void TestMvModule::takeWithoutParentHandsOverToJavaScript()
{
    MvModuleItemMap *items = m_module->items();
    const int before = items->count();
    // Unlike remove(), take() leaves the entry alive and passes it to the caller. With no parent
    // given, its ownership moves from C++ to JavaScript.
    QPointer<MvModuleItem> taken = items->take(MvModuleItem::TypeRect, nullptr);
    QVERIFY(taken);
    QCOMPARE(items->count(), before - 1);
    QCOMPARE(taken->parent(), nullptr);
    QCOMPARE(taken->module(), nullptr);
    QCOMPARE(QJSEngine::objectOwnership(taken), QJSEngine::JavaScriptOwnership);
    QCOMPARE(items->take(MvModuleItem::TypeRect, nullptr), nullptr);
    // No script has held this entry, so the collector would not free it and the test does so
    // itself.
    delete taken.data();
}

void TestMvModule::updateKeysAfterAKindChanged()
{
    MvModuleItemMap *items = m_module->items();
    MvModuleItem *rect = items->get(MvModuleItem::TypeRect);
    rect->setType(MvModuleItem::TypeCalligraphy);
    QCOMPARE(items->get(MvModuleItem::TypeRect), rect); // stays until re-keyed
    items->updateKeys();
    QCOMPARE(items->get(MvModuleItem::TypeCalligraphy), rect);
    // Calligraphy sorts between polyline (1) and text (7), so the entry sits at index 1 of the
    // three.
    QCOMPARE(items->indexOf(rect), 1); // list order follows the new kind
    QVERIFY(!items->contains(MvModuleItem::TypeRect));
}

void TestMvModule::declaringAnythingElseIsRefused()
{
    QQmlComponent component(m_engine.get());
    component.setData("import QtQml\nimport Mirvale.Models\nMVLModule { QtObject {} }\n",
                      QUrl(QStringLiteral("qrc:/refused.qml")));
    // The refusal costs only the foreign child: the module itself is still created, with an empty
    // map.
    QTest::ignoreMessage(QtWarningMsg, "[FAIL] unable to add item to list property");
    std::unique_ptr<QObject> module(component.create());
    QVERIFY(module);
    QCOMPARE(qobject_cast<MvModule *>(module.get())->items()->count(), 0);
}

void TestMvModule::forEachNeedsAFunction()
{
    QQmlComponent component(m_engine.get());
    component.setData("import QtQml\nimport Mirvale.Models\nQtObject {\n"
                      "    property MVLModule module\n"
                      "    function kinds() { var k = []; module.items.forEach(function(item, key)"
                      " { k.push(key) }); return k.join(',') }\n"
                      "    function notCallable() { module.items.forEach(5) }\n}\n",
                      QUrl(QStringLiteral("qrc:/foreach.qml")));
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    root->setProperty("module", QVariant::fromValue(m_module.get()));
    QVariant kinds;
    QMetaObject::invokeMethod(root.get(), "kinds", Q_RETURN_ARG(QVariant, kinds));
    // The callback gets the kind as its number, and the visits follow the key order of the map.
    QCOMPARE(kinds.toString(), QStringLiteral("1,5,7"));
    // A callback that cannot be called gives a warning from the map and no visit.
    QTest::ignoreMessage(QtWarningMsg, "[FAIL] forEach callback is not callable");
    QMetaObject::invokeMethod(root.get(), "notCallable");
}

// ---- item models ------------------------------------------------------------------------------

void TestMvModule::createdItemModel()
{
    // Declared before the two smart pointers so that it is destroyed last. Each model then leaves
    // its parent's child list as it is deleted; in the other order the parent would delete the
    // models first and the pointers would delete them again.
    QObject parent;
    std::unique_ptr<MvItemModel> a(m_module->createItemModel(MvModuleItem::TypeText, &parent));
    std::unique_ptr<MvItemModel> b(m_module->createItemModel(MvModuleItem::TypeText, &parent));
    QVERIFY(a && b);
    QVERIFY(!a->objectName().isEmpty());
    QVERIFY(a->objectName() != b->objectName());
    QCOMPARE(a->type(), MvModuleItem::TypeText);
    // How usage analytics and QML read the kind: as its stored number.
    QCOMPARE(a->property("type").toInt(), 7);
    QCOMPARE(a->module(), m_module.get());
    QCOMPARE(a->parent(), &parent);
    QVERIFY(a->isContentStretchable());
    // JavaScript ownership does no harm here, since the collector leaves an object alone while it
    // has a parent.
    QCOMPARE(QJSEngine::objectOwnership(a.get()), QJSEngine::JavaScriptOwnership);
}

void TestMvModule::initialSizeDoesNotRescaleContent()
{
    std::unique_ptr<MvItemModel> item(m_module->createItemModel(
        MvModuleItem::TypePolyline, nullptr, {{"width", 120.0}, {"height", 80.0}}));
    // The cast works only if the registry file uses the probe as its polyline model; the probe's
    // list then tells a first sizing from a later resize.
    auto *probe = qobject_cast<StretchProbe *>(item.get());
    QVERIFY(probe);
    QCOMPARE(probe->size(), QSizeF(120, 80));
    QVERIFY(probe->rescaledTo.isEmpty());
    // Going from 120x80 to 60x40 has a real size on both sides, so it must be recorded. This also
    // proves that the empty list above was not just a probe that records nothing.
    probe->setSize(QSizeF(60, 40));
    QCOMPARE(probe->rescaledTo, QList<QSizeF>{QSizeF(60, 40)});
}

void TestMvModule::propsWrittenInNameOrderUnknownIgnored()
{
    // Written as "height", "size", "width" (name order): the width comes last.
    std::unique_ptr<MvItemModel> item(m_module->createItemModel(
        MvModuleItem::TypeRect, nullptr,
        {{"width", 10.0}, {"size", QSizeF(30, 40)}, {"height", 20.0},
         {"hint_no_coordinator", true}, {"objectName", "named"}}));
    QVERIFY(item);
    // Traced: height makes it 20 high, size replaces both values with 30x40, then width brings the
    // 30 down to 10. In the order written above, the result would have been 30x20.
    QCOMPARE(item->size(), QSizeF(10, 40));
    QCOMPARE(item->objectName(), QStringLiteral("named"));
}

void TestMvModule::createItemModelFailures_data()
{
    // Held as a plain int so that a row can carry 99, which is not a kind at all; the warning then
    // shows the number in place of a name.
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("modelSource"); // the entry's model component; "-" for none
    QTest::addColumn<QString>("warning");

    QTest::newRow("no kind") << int(MvModuleItem::TypeNone) << QByteArray()
                             << "^\\[FAIL\\] unable to create item model, invalid item type: TypeNone$";
    QTest::newRow("kind without an entry") << int(MvModuleItem::TypeTable) << QByteArray()
                             << "invalid item type: TypeTable$";
    QTest::newRow("no such kind") << 99 << QByteArray() << "invalid item type: 99$";
    QTest::newRow("entry without a model") << int(MvModuleItem::TypeOval) << QByteArray("-")
                             << "^\\[FAIL\\] unable to create item model, component not specified$";
    // The dot does not match a line break, so the error naming the property must stand on the line
    // right below the heading.
    QTest::newRow("component with errors") << int(MvModuleItem::TypeOval)
                             << QByteArray("import Mirvale.Models\nMVLItemModel { noSuchProperty: 1 }")
                             << "^\\[FAIL\\] unable to create object:\\n.*noSuchProperty";
    QTest::newRow("not an item model") << int(MvModuleItem::TypeOval)
                             << QByteArray("import QtQml\nQtObject {}")
                             << "^\\[FAIL\\] unable to create object, type mismatch, expect "
                                "MvItemModel but got QObject from";
}

void TestMvModule::createItemModelFailures()
{
    QFETCH(int, type);
    QFETCH(QByteArray, modelSource);
    QFETCH(QString, warning);

    QQmlComponent component(m_engine.get());
    // Three cases: an empty source inserts no entry, "-" inserts an entry without a model, and
    // other text becomes the entry's component. The component is declared outside the block
    // because the entry refers to it during the call below.
    if (!modelSource.isEmpty()) {
        auto *entry = new MvModuleItem;
        entry->setType(Type(type));
        if (modelSource != "-") {
            component.setData(modelSource, QUrl(QStringLiteral("qrc:/entry.qml")));
            entry->setModel(&component);
        }
        m_module->items()->insert(entry);
    }
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
    // A component that failed to compile prints a warning of its own when asked to create, in
    // addition to the registry's. Both have to be announced.
    if (component.isError())
        QTest::ignoreMessage(QtWarningMsg, "QQmlComponent: Component is not ready");
    QObject parent;
    QCOMPARE(m_module->createItemModel(Type(type), &parent, {{"width", 5.0}}), nullptr);
    QVERIFY(parent.children().isEmpty()); // nothing half-made is left behind
}

void TestMvModule::createObjectFailures_data()
{
    QTest::addColumn<bool>("withModule");
    QTest::addColumn<bool>("withComponent");
    QTest::addColumn<bool>("initAccepts");
    QTest::addColumn<QString>("warning"); // empty: silent

    // Without a component the function returns null and prints nothing, whereas a missing module
    // does warn.
    QTest::newRow("no component") << true << false << true << QString();
    QTest::newRow("no module") << false << true << true
                               << "^\\[FAIL\\] unable to create object, module not specified$";
    QTest::newRow("init refuses") << true << true << false << QString();
    QTest::newRow("made") << true << true << true << QString();
}

// Calls createObject() directly, with an init callback that can refuse the new object. The order
// under test is create, init, then properties, with the object deleted if init says no.
void TestMvModule::createObjectFailures()
{
    QFETCH(bool, withModule);
    QFETCH(bool, withComponent);
    QFETCH(bool, initAccepts);
    QFETCH(QString, warning);

    QQmlComponent component(m_engine.get());
    component.setData("import Mirvale.Models\nMVLItemModel { objectName: \"made\" }",
                      QUrl(QStringLiteral("qrc:/made.qml")));
    // Rows without an expected text must stay silent, so there any warning at all fails the test.
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
    else
        QTest::failOnWarning(QRegularExpression(".*"));
    // A guarded pointer, so it turns null by itself when the object that init saw is deleted.
    QPointer<QObject> seen;
    bool propsWritten = false;
    QObject parent;
    QObject *made = createObject(withModule ? m_module.get() : nullptr,
                                 MvItemModel::staticMetaObject,
                                 withComponent ? &component : nullptr, {{"x", 3.0}}, &parent,
                                 [&](QObject *object) {
                                     seen = object;
                                     // Sampled inside the callback, since a check after the call
                                     // could not tell which step came first.
                                     propsWritten = object->property("x").toDouble() == 3.0;
                                     return initAccepts;
                                 });
    const bool expectMade = withModule && withComponent && initAccepts;
    QCOMPARE(made != nullptr, expectMade);
    QVERIFY(!propsWritten); // init runs before the properties are written
    if (expectMade) {
        QCOMPARE(made->parent(), &parent);
        QCOMPARE(made->property("x").toDouble(), 3.0);
    } else if (withModule && withComponent) {
        // No settle() comes before this check, so the refused object must be deleted during the
        // call and not through deleteLater().
        QVERIFY(seen.isNull()); // the refused object was deleted
    }
}

// ---- views, scenes and pages --------------------------------------------------------------------

void TestMvModule::createdViewsSeeTheRegistryFile()
{
    QQuickItem parent;
    QQuickItem *view = m_module->createItemView(MvModuleItem::TypePolyline, &parent);
    QVERIFY(view);
    // A view needs both parents: the visual one puts it in the scene, the QObject one deletes it.
    // That is why the test never deletes the view.
    QCOMPARE(view->parentItem(), &parent);
    QCOMPARE(view->parent(), &parent);
    QCOMPARE(view->property("marker").toString(), QStringLiteral("from the registry file"));

    // Its page view prototype is a plain item: refused, since only a page view will do (the
    // canvas tests make real page views through the registry).
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^\\[FAIL\\] unable to create object, type "
                                            "mismatch, expect MvPageView but got QQuickItem"));
    QCOMPARE(m_module->createPageView(&parent, {{"width", 300.0}}), nullptr);

    QTest::ignoreMessage(QtWarningMsg,
                         "[FAIL] unable to create item view, invalid item type: TypeVideo");
    // The registry has no entry for this kind, so the failure is reported as an invalid kind and
    // not as a missing view.
    QCOMPARE(m_module->createItemView(MvModuleItem::TypeVideo, &parent), nullptr);
}

// A view named by its file is read when the first view of its kind is made: the file may
// appear after the registry was loaded, and a file that cannot be loaded fails that kind alone.
void TestMvModule::viewNamedByFileIsCompiledOnFirstUse()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QQmlComponent registry(m_engine.get());
    // The text is compiled in memory, but its URL lies in the temporary directory, so the relative
    // viewSource names resolve to files there. Neither view file exists yet, and loading must
    // succeed all the same.
    registry.setData("import QtQuick\nimport Mirvale.Models\nMVLModule {\n"
                     "    MVLModuleItem { type: MVLModuleItem.TypeAudio; viewSource: \"LateView.qml\" }\n"
                     "    MVLModuleItem { type: MVLModuleItem.TypeVideo; viewSource: \"Missing.qml\" }\n}\n",
                     QUrl::fromLocalFile(dir.filePath(QStringLiteral("registry.qml"))));
    std::unique_ptr<MvModule> module(qobject_cast<MvModule *>(registry.create()));
    QVERIFY2(module, qPrintable(registry.errorString()));
    MvModuleItem *audio = module->items()->value(MvModuleItem::TypeAudio);
    QVERIFY(audio);
    QCOMPARE(audio->viewSource(), QUrl::fromLocalFile(dir.filePath(QStringLiteral("LateView.qml"))));
    // Still null after loading: the file has only been named, not compiled.
    QCOMPARE(audio->view(), nullptr);

    QFile file(dir.filePath(QStringLiteral("LateView.qml")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("import QtQuick\nItem { property string marker: \"made from its file\" }\n");
    // Closing writes the buffered text to disk; the engine reads the file in the next steps.
    file.close();

    // Declared after the module, so the views it owns are deleted before the module that made
    // them.
    QQuickItem parent;
    QQuickItem *view = module->createItemView(MvModuleItem::TypeAudio, &parent);
    QVERIFY(view);
    QCOMPARE(view->parentItem(), &parent);
    QCOMPARE(view->property("marker").toString(), QStringLiteral("made from its file"));
    QVERIFY(audio->view());
    // A second view of the same kind must also succeed once the component has been loaded.
    QVERIFY(module->createItemView(MvModuleItem::TypeAudio, &parent));

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[FAIL\\] unable to load item view .*Missing\\.qml"));
    QCOMPARE(module->createItemView(MvModuleItem::TypeVideo, &parent), nullptr);
}

void TestMvModule::createdScenesAndPages()
{
    QObject parent;
    MvSceneModel *scene = m_module->createSceneModel(&parent, {{"author", "Ada"}});
    QVERIFY(scene);
    QCOMPARE(scene->module(), m_module.get());
    QCOMPARE(scene->author(), QStringLiteral("Ada"));
    QVERIFY(!scene->objectName().isEmpty());
    QCOMPARE(scene->property("isWatermarkVisible").toBool(), false);

    // The scene makes its pages through its own module. The watermark flag shows which prototype
    // was used: off for the scene, on for the page.
    MvPageModel *page = scene->insertPage();
    QVERIFY(page);
    QCOMPARE(page->module(), m_module.get());
    QVERIFY(!page->objectName().isEmpty());
    QCOMPARE(page->property("isWatermarkVisible").toBool(), true);
    QVERIFY(page->objectName() != scene->objectName());
}

void TestMvModule::missingPrototypesWarn_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("scene") << "scene model";
    QTest::newRow("page") << "page model";
    QTest::newRow("page view") << "page view";
}

void TestMvModule::missingPrototypesWarn()
{
    QFETCH(QString, what);
    // A module built in C++ without a registry file, so none of its prototypes is set.
    MvModule module;
    QQuickItem parent;
    QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral(
                             "[FAIL] unable to create %1, component not specified").arg(what)));
    // The casts give the branches a common pointer type; a page view is the remaining case.
    QObject *made = what == "scene model"  ? static_cast<QObject *>(module.createSceneModel(&parent))
                    : what == "page model" ? static_cast<QObject *>(module.createPageModel(&parent))
                                           : module.createPageView(&parent);
    QCOMPARE(made, nullptr);
}

void TestMvModule::componentsAreGuardedAndSetByIdentity()
{
    MvModule module;
    QSignalSpy changed(&module, &MvModule::sceneModelChanged);
    auto *component = new QQmlComponent(m_engine.get());
    module.setSceneModel(component);
    // Setting the same component again is no change, so the signal count stays at one.
    module.setSceneModel(component);
    QCOMPARE(changed.count(), 1);
    delete component;
    // The module follows the component without keeping it alive: once it is deleted elsewhere, the
    // getter gives null and creation fails as if nothing had been set.
    QCOMPARE(module.sceneModel(), nullptr);
    QTest::ignoreMessage(QtWarningMsg,
                         "[FAIL] unable to create scene model, component not specified");
    QCOMPARE(module.createSceneModel(nullptr), nullptr);
}

// ---- ownership ----------------------------------------------------------------------------------

void TestMvModule::cppCallerWithoutParentKeepsTheObject_data()
{
    QTest::addColumn<bool>("throughClone");
    QTest::newRow("createItemModel") << false;
    QTest::newRow("clone") << true;
}

void TestMvModule::cppCallerWithoutParentKeepsTheObject()
{
    QFETCH(bool, throughClone);
    // Guarded pointers, since the question is whether the collector deletes these objects behind
    // the caller's back.
    QPointer<MvItemModel> source = m_module->createItemModel(MvModuleItem::TypeText, nullptr);
    QVERIFY(source);
    QPointer<MvItemModel> made = throughClone ? source->clone(nullptr) : source.data();
    QVERIFY(made);
    // QML sees the objects for a while (a property, a binding) and lets go of them.
    QQmlComponent holder(m_engine.get());
    holder.setData("import QtQml\nQtObject { property QtObject held; property QtObject other }",
                   QUrl(QStringLiteral("qrc:/holder.qml")));
    std::unique_ptr<QObject> root(holder.create());
    root->setProperty("held", QVariant::fromValue<QObject *>(made));
    root->setProperty("other", QVariant::fromValue<QObject *>(source));
    // The holder goes before the collection, so no QML property protects the objects and only
    // their ownership can.
    root.reset();
    m_engine->collectGarbage();
    settle();
    QVERIFY(made);
    QVERIFY(source);
    // In the createItemModel row both pointers name one object. Deleting it clears both guards,
    // and the second delete then gets null, which does nothing.
    delete made.data();
    delete source.data();
}

void TestMvModule::qmlCallerWithoutParentLeavesItToTheCollector()
{
    // The counterpart to the C++ caller: here a script asked for the object, nobody holds it and
    // it has no parent, so one collection must free it.
    QPointer<MvItemModel> dropped = createFromQml("module.createItemModel(MVLModuleItem.TypeText, null)");
    QVERIFY(dropped);
    m_engine->collectGarbage();
    settle();
    QVERIFY(dropped.isNull());
}

// ---- copies through the registry ------------------------------------------------------------------

void TestMvModule::cloneAndCopyPageThroughTheRegistry()
{
    // Declared before the scene so that it outlives it; the scene is given a plain pointer to it.
    XCommandStack stack;
    std::unique_ptr<MvSceneModel> scene(m_module->createSceneModel(nullptr));
    scene->setCommandStack(&stack);
    MvPageModel *page = scene->insertPage(-1, {{"objectName", "p1"}});
    MvItemModel *stroke = m_module->createItemModel(MvModuleItem::TypePolyline, nullptr,
                                                    {{"objectName", "s@p1"},
                                                     {"width", 40.0},
                                                     {"height", 20.0},
                                                     {"groupName", "g@p1"}});
    page->items()->append(stroke);

    MvPageModel *copy = scene->copyPage(0, -1, {{"objectName", "p2"}});
    QVERIFY(copy);
    QCOMPARE(copy->module(), m_module.get());
    QCOMPARE(copy->property("isWatermarkVisible").toBool(), true); // made from the prototype
    QCOMPARE(copy->items()->count(), 1);
    auto *copied = qobject_cast<StretchProbe *>(copy->items()->at(0));
    QVERIFY(copied); // the kind's own component made it
    QCOMPARE(copied->type(), MvModuleItem::TypePolyline);
    // The names carry the page after the "@". The copy is called "p2", so "s@p1" becomes "s@p2"
    // and the group "g@p1" becomes "g@p2", which keeps names on the two pages apart.
    QCOMPARE(copied->objectName(), QStringLiteral("s@p2"));
    QCOMPARE(copied->groupName(), QStringLiteral("g@p2"));
    QCOMPARE(copied->size(), QSizeF(40, 20));
}

#include "MvTestFamily.h"
MV_TEST_MAIN(TestMvModule)
#include "tst_mvmodule.moc"
