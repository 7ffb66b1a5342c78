/*
 * Drives the undo types from a small QML editor: script opens, fills, commits, links and abandons
 * transactions while C++ checks the item's value and the stack after each call. The stack is
 * created inside the QML root object, so it has to be handed to the document before the first
 * edit, or there would be no history to check. A second, data-driven test loads tiny QML sources
 * and expects creation to fail for types that script may hold but not make.
 */
#include <QtQml>
#include <QtTest>

#include "ToyDocument.h"
#include "XCommand.h"
#include "XCommandStack.h"

Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)

// The undo types as QML uses them: a stack declared in QML, transactions opened, committed,
// linked and given script steps from QML.
class TestUndoQml : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void editsFromQmlUndoAndRedo();
    void internalTypesAreUncreatable_data();
    void internalTypesAreUncreatable();
};

static const char *editor = R"(
import QtQml
import Mirvale.Models 1.0

QtObject {
    id: root
    property QtObject document
    property QtObject item
    property int refreshes: 0
    property MVLCommandStack stack: MVLCommandStack {}
    property MVLCommand lastCommand

    function edit(title, value) {
        var t = document.createTransaction(title)
        item.x = value
        t.refreshUndo(item, function() { root.refreshes++ })
        lastCommand = t.commit()
        return lastCommand
    }

    function editLinked(value) {
        var t = document.createTransaction("Type")
        t.link(lastCommand)
        item.x = value
        return t.commit()
    }

    function editAbandoned(value) {
        var t = document.createTransaction("Nothing")
        item.x = value
        t.abandon()
    }
}
)";

void TestUndoQml::editsFromQmlUndoAndRedo()
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(editor, QUrl("qrc:/editor.qml"));
    ToyDocument document;
    ToyItem item;
    item.setTransactionSource(&document);
    // The root is declared after the document and the item it refers to, so it is destroyed before
    // them.
    std::unique_ptr<QObject> root(component.createWithInitialProperties(
        {{"document", QVariant::fromValue<QObject *>(&document)},
         {"item", QVariant::fromValue<QObject *>(&item)}}));
    QVERIFY2(root, qPrintable(component.errorString()));
    auto *stack = root->property("stack").value<XCommandStack *>();
    QVERIFY(stack);
    document.setCommandStack(stack);

    // QML functions with untyped parameters take and return QVariant, hence the wrapped arguments
    // and the cast back to a command.
    QVariant command;
    QMetaObject::invokeMethod(root.get(), "edit", Q_RETURN_ARG(QVariant, command),
                              Q_ARG(QVariant, "Move"), Q_ARG(QVariant, 5));
    auto *first = command.value<XCommand *>();
    QVERIFY(first);
    QCOMPARE(first->title(), QString("Move"));
    QCOMPARE(item.x(), 5.0);
    QCOMPARE(root->property("refreshes").toInt(), 1);
    QVERIFY(stack->canUndo());

    // The linked edit joins the first command, so the same pointer comes back and a single undo
    // later goes from 8 straight to 0.
    QMetaObject::invokeMethod(root.get(), "editLinked", Q_RETURN_ARG(QVariant, command),
                              Q_ARG(QVariant, 8));
    QCOMPARE(command.value<XCommand *>(), first);
    QMetaObject::invokeMethod(root.get(), "editAbandoned", Q_ARG(QVariant, 13));
    QCOMPARE(item.x(), 8.0);
    QCOMPARE(stack->count(), 1);

    QVERIFY(QMetaObject::invokeMethod(stack, "undo"));
    QCOMPARE(item.x(), 0.0);
    // One run at the first commit and one at this undo make 2: the linked commit in between did
    // not run the refresh step again.
    QCOMPARE(root->property("refreshes").toInt(), 2);
    QVERIFY(!stack->canUndo());
    QVERIFY(stack->canRedo());
    QVERIFY(QMetaObject::invokeMethod(stack, "redo"));
    QCOMPARE(item.x(), 8.0);

    // Discarding from QML, and a guarded reference once the command is gone.
    QJSValue discard = engine.evaluate("(function(stack, command) { stack.discard(command); })");
    // The command is done at this point (x is 8), so discarding it also takes back its effect. The
    // QML property that held it must then read null instead of dangling.
    discard.call({engine.toScriptValue(stack), engine.toScriptValue(first)});
    QCOMPARE(item.x(), 0.0);
    QCOMPARE(root->property("lastCommand").value<QObject *>(), nullptr);
}

void TestUndoQml::internalTypesAreUncreatable_data()
{
    QTest::addColumn<QString>("type");
    QTest::newRow("command") << "MVLCommand";
    QTest::newRow("transaction") << "MVLTransaction";
}

void TestUndoQml::internalTypesAreUncreatable()
{
    QFETCH(QString, type);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(QString("import Mirvale.Models 1.0\n%1 {}\n").arg(type).toUtf8(),
                      QUrl("qrc:/uncreatable.qml"));
    std::unique_ptr<QObject> object(component.create());
    QVERIFY(!object);
    // Checking the message too keeps the test from passing for another reason, such as a failed
    // import.
    QVERIFY2(component.errorString().contains("internal class"),
             qPrintable(component.errorString()));
}

#include "MvTestFamily.h"
MV_TEST_MAIN(TestUndoQml)
#include "tst_undoqml.moc"
