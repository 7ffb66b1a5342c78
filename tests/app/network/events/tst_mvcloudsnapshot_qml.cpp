// The room snapshot as the room view and the tool bar use it: "MVLCloudSnapshot" made in QML in an
// offscreen engine, started for chosen pages from QML, its signals handled in QML on the main
// thread, also when the file can not be written.
#include "MvCloudSnapshot.h"
#include "MvPageModel.h"
#include "MvSceneModel.h"
#include "MvTestFamily.h"
#include "XGzip.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const char *const SnapshotQml = R"(
import QtQml
import Mirvale

MVLCloudSnapshot {
    interval: 60000
    property string seen: ""
    property int failures: 0
    onUpdated: (fileUrl, pagesOnly) => seen += (pagesOnly ? "pages " : "scene ") + fileUrl + ";"
    onUpdateFailed: failures++
    function exportSecondPage() { startForPages([scene.page(1)], true) }
    function exportAll() { startForScene(true) }
}
)";

} // namespace

class TestMvCloudSnapshotQml : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("MIRVALE_HOME", m_home.path().toUtf8());
    }

    // Pages chosen in QML reach the snapshot as its page list; the file holds exactly those,
    // and a failed write reaches the QML handler.
    void startedAndHandledFromQml()
    {
        MvSceneModel scene;
        for (const char *name : {"first", "second", "third"}) {
            auto *page = new MvPageModel(&scene);
            page->setObjectName(QLatin1String(name));
            scene.pages()->append(page);
        }
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:///qml"));
        QQmlComponent component(&engine);
        component.setData(SnapshotQml, QUrl(QStringLiteral("qrc:/SnapshotTest.qml")));
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        auto *snapshot = qobject_cast<MvCloudSnapshot *>(object.get());
        QVERIFY(snapshot);
        QCOMPARE(snapshot->interval(), 60000);
        snapshot->setScene(&scene);

        QTest::ignoreMessage(QtWarningMsg, "[FAIL] can not obtain snapshot sequence number from cloud manager");
        QVERIFY(QMetaObject::invokeMethod(object.get(), "exportSecondPage"));
        QVERIFY(snapshot->isRunning());
        const QString url = QUrl::fromLocalFile(MvCloudSnapshot::filePath()).toString();
        QTRY_COMPARE(object->property("seen").toString(), "pages " + url + ";");
        QFile file(MvCloudSnapshot::filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray text;
        QVERIFY(XGzip::gunzip(file.readAll(), 1 << 20, &text));
        const QJsonArray data = QJsonDocument::fromJson(text).object().value("data").toArray();
        QCOMPARE(data.size(), 1);
        QCOMPARE(data.at(0).toObject().value("page").toObject().value("page_id").toString(), QStringLiteral("second"));

        QVERIFY(QFile::remove(MvCloudSnapshot::filePath()));
        QVERIFY(QDir(m_home.filePath("temp")).removeRecursively());
        QFile blocker(m_home.filePath("temp"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QTest::ignoreMessage(QtWarningMsg, "[FAIL] can not obtain snapshot sequence number from cloud manager");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[FAIL\\] can not write snapshot file "));
        QVERIFY(QMetaObject::invokeMethod(object.get(), "exportAll"));
        QTRY_COMPARE(object->property("failures").toInt(), 1);
        QCOMPARE(object->property("seen").toString(), "pages " + url + ";");
        QVERIFY(QFile::remove(m_home.filePath("temp")));
    }
};

MV_TEST_MAIN(TestMvCloudSnapshotQml)
#include "tst_mvcloudsnapshot_qml.moc"
