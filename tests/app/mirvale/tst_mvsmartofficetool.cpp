#include "MvSmartOfficeTool.h"
#include "MvTestFamily.h"
#include "XEnvironment.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The second office converter as the toolbar makes it: "MVLSmartOfficeTool" of the module
// "Mirvale", which fails every conversion with ErrorNotSupported and keeps its folder local.
class TestMvSmartOfficeTool : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QQmlEngine *m_engine = nullptr;

    std::unique_ptr<QObject> createTool()
    {
        QQmlComponent component(m_engine);
        component.setData("import Mirvale\n"
                          "MVLSmartOfficeTool {\n"
                          "    property int lastError: -1\n"
                          "    property int ends: 0\n"
                          "    onConvertFailed: error => { lastError = error; ends++ }\n"
                          "    onConvertCompleted: ends++\n"
                          "}\n",
                          QUrl(QStringLiteral("qrc:/smartoffice.qml")));
        std::unique_ptr<QObject> tool(component.create());
        if (!tool)
            qWarning().noquote() << component.errorString();
        return tool;
    }

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("MIRVALE_HOME", m_home.path().toLocal8Bit());
        XEnvironment::initialize(QStringLiteral("Mirvale"));
        m_engine = new QQmlEngine(this);
        m_engine->addImportPath(QStringLiteral("qrc:/qml"));
    }

    // The toolbar's road: source, a fresh target folder, startConvert; the failure arrives
    // before startConvert returns, with the value QML compares against.
    void conversionFailsAsNotSupported()
    {
        std::unique_ptr<QObject> tool = createTool();
        QVERIFY(tool);
        QCOMPARE(tool->property("targetFolder").toUrl(),
                 QUrl::fromLocalFile(QDir(m_home.path() + QStringLiteral("/temp/office")).absolutePath()));
        tool->setProperty("source", QUrl::fromLocalFile(m_home.filePath(QStringLiteral("lesson.docx"))));
        const QUrl folder = QUrl::fromLocalFile(m_home.filePath(QStringLiteral("temp/doc/1234")));
        tool->setProperty("targetFolder", folder);
        QCOMPARE(tool->property("targetFolder").toUrl(), folder);

        QVERIFY(QMetaObject::invokeMethod(tool.get(), "startConvert", Q_ARG(double, 1920), Q_ARG(double, 1080)));
        QCOMPARE(tool->property("ends").toInt(), 1);
        QCOMPARE(tool->property("lastError").toInt(), int(MvSmartOfficeTool::ErrorNotSupported));
        // Nothing runs: stopping adds no second end.
        QVERIFY(QMetaObject::invokeMethod(tool.get(), "stopConvert"));
        QTest::qWait(50);
        QCOMPARE(tool->property("ends").toInt(), 1);
    }

    // Only a local folder is taken: anything else keeps the folder it had, and says nothing.
    void targetFolderStaysLocal_data()
    {
        QTest::addColumn<QUrl>("folder");
        QTest::newRow("web address") << QUrl(QStringLiteral("https://example.org/pages/"));
        QTest::newRow("resource") << QUrl(QStringLiteral("qrc:/pages/"));
        QTest::newRow("empty") << QUrl();
    }

    void targetFolderStaysLocal()
    {
        QFETCH(QUrl, folder);
        std::unique_ptr<QObject> tool = createTool();
        QVERIFY(tool);
        const QUrl before = tool->property("targetFolder").toUrl();
        QSignalSpy changed(tool.get(), SIGNAL(targetFolderChanged()));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[FAIL\\] can't set target folder to")));
        tool->setProperty("targetFolder", folder);
        QCOMPARE(tool->property("targetFolder").toUrl(), before);
        QCOMPARE(changed.count(), 0);
    }
};

MV_TEST_MAIN(TestMvSmartOfficeTool)
#include "tst_mvsmartofficetool.moc"
