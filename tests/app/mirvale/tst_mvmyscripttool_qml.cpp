/*
 * Creates the tool from inline QML, checks that the element is backed by MvMyScriptTool, then
 * counts change signals as its type is reassigned.
 */
#include <QtTest>

#include "MvMyScriptTool.h"

#include <QQmlComponent>
#include <QQmlEngine>

// The recogniser as the editor declares it: "MVLMyScriptTool" of the module "Mirvale".
class TestMvMyScriptToolQml : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void declaredInQml();
};

void TestMvMyScriptToolQml::declaredInQml()
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qml"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Mirvale\n"
                      "MVLMyScriptTool {\n"
                      "    property int changes: 0\n"
                      "    type: 'Diagram'\n"
                      "    onTypeChanged: changes++\n"
                      "}\n",
                      QUrl(QStringLiteral("qrc:/tool.qml")));
    // The caller owns what create() returns, null on failure; declared after the engine, the
    // object is destroyed before it.
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    auto *tool = qobject_cast<MvMyScriptTool *>(object.get());
    QVERIFY(tool);
    QCOMPARE(tool->type(), QStringLiteral("Diagram"));

    // The initial 'Diagram' may already have run the handler, so the count is compared with this
    // value, not zero.
    const int before = object->property("changes").toInt();
    object->setProperty("type", QStringLiteral("Math"));
    // Diagram to Math counts once; repeating Math must emit nothing, hence before + 1.
    object->setProperty("type", QStringLiteral("Math"));
    QCOMPARE(object->property("changes").toInt(), before + 1);
}

#include "MvTestFamily.h"
MV_TEST_MAIN(TestMvMyScriptToolQml)
#include "tst_mvmyscripttool_qml.moc"
