/*
 * Runs the office converter from QML: a small component is compiled from a string, its convert()
 * function is invoked from C++, and the outcome is read back from properties of the root object.
 * One test expects the C++ converter behind the QML type, the other an item that a file selector
 * puts in its place. Both start from the two-page letter.pdf that initTestCase() writes into the
 * shared temporary folder, and each uses an engine of its own.
 */
#include <QtTest>

#include "ConverterFixture.h"
#include "PivraMsOfficeTool.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlFileSelector>
#include <QTemporaryDir>

using namespace ConverterFixture;

namespace {

// A toolbar's use of the converter: its outcome lands in `pages` or `error`.
const char *const kToolbarUse = R"(import QtQuick
import Mirvale
Item {
    property var pages: []
    property int error: -1
    property var progress: []
    readonly property int permissionCode: MVLOfficeImportor.ErrorPermission
    property alias tool: officeTool
    MVLOfficeTool {
        id: officeTool
        onConvertCompleted: images => pages = images
        onConvertFailed: code => error = code
        onConvertProgress: (index, total) => progress = progress.concat([(index + 1) + "/" + total])
    }
    function convert(file, folder) {
        officeTool.source = file
        officeTool.targetFolder = folder
        officeTool.startConvert(320, 240)
    }
}
)";

}  // namespace

// MVLOfficeTool as the toolbar declares it, with the converter and with the stand-in of the
// file selector "no_importor".
class TestOfficeToolQml : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void convertsThroughQml();
    void standInFailsAsNotSupported();

private:
    std::unique_ptr<QObject> create(QQmlEngine &engine);

    QTemporaryDir m_work;
};

void TestOfficeToolQml::initTestCase()
{
    QVERIFY(m_work.isValid());
    // Set before the first engine or tool exists, so nothing created by the tests can see the real
    // home folder in this variable.
    qputenv("MIRVALE_HOME", m_work.filePath(QStringLiteral("home")).toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(writeLetterPdf(m_work.filePath(QStringLiteral("letter.pdf")), 2));
}

// Returns null if the component does not compile. A file selector must already be on the engine,
// because types are resolved while the component is built. Callers declare the engine before the
// returned object, so that the object is destroyed first.
std::unique_ptr<QObject> TestOfficeToolQml::create(QQmlEngine &engine)
{
    engine.addImportPath(QStringLiteral("qrc:/qml"));
    QQmlComponent component(&engine);
    // No file of this name has to exist: the URL only serves as the base for relative references
    // and as the location in error messages.
    component.setData(kToolbarUse, QUrl::fromLocalFile(m_work.filePath(QStringLiteral("ToolbarUse.qml"))));
    std::unique_ptr<QObject> object(component.create());
    if (!object)
        qWarning() << component.errorString();
    return object;
}

void TestOfficeToolQml::convertsThroughQml()
{
    if (!MvPdfRasterBackend::isAvailable())
        QSKIP("[SKIP] pdftoppm is not installed");
    QQmlEngine engine;
    std::unique_ptr<QObject> root = create(engine);
    QVERIFY(root);
    QVERIFY(qobject_cast<PivraMsOfficeTool *>(root->property("tool").value<QObject *>()));
    QCOMPARE(root->property("permissionCode").toInt(), 5);

    // The parameters of an untyped QML function are QVariants, so even URLs have to be passed as
    // such or the method is not found.
    QMetaObject::invokeMethod(root.get(), "convert",
                              Q_ARG(QVariant, QUrl::fromLocalFile(m_work.filePath(QStringLiteral("letter.pdf")))),
                              Q_ARG(QVariant, QUrl::fromLocalFile(m_work.filePath(QStringLiteral("pages")))));
    // Either outcome ends the wait, so a failed conversion shows its error code in the next check
    // instead of using up the minute.
    QTRY_VERIFY_WITH_TIMEOUT(root->property("pages").toList().size() == 2 || root->property("error").toInt() >= 0, 60000);
    QCOMPARE(root->property("error").toInt(), -1);
    const QVariantList pages = root->property("pages").toList();
    QCOMPARE(pages.at(0).toUrl().fileName(), QStringLiteral("page-1.png"));
    QVERIFY(QFile::exists(pages.at(1).toUrl().toLocalFile()));
    // The signal counts from zero and the QML handler adds one: (0, 2) becomes "1/2" and (1, 2)
    // becomes "2/2".
    QCOMPARE(root->property("progress").toStringList(), (QStringList{"1/2", "2/2"}));
}

void TestOfficeToolQml::standInFailsAsNotSupported()
{
    QQmlEngine engine;
    auto *selector = new QQmlFileSelector(&engine, &engine);
    selector->setExtraSelectors({QStringLiteral("no_importor")});
    std::unique_ptr<QObject> root = create(engine);
    QVERIFY(root);
    QObject *tool = root->property("tool").value<QObject *>();
    QVERIFY(tool);
    QVERIFY(!qobject_cast<PivraMsOfficeTool *>(tool));
    QCOMPARE(tool->property("width").toDouble(), 0.0);
    QCOMPARE(tool->property("height").toDouble(), 0.0);

    QMetaObject::invokeMethod(root.get(), "convert",
                              Q_ARG(QVariant, QUrl::fromLocalFile(m_work.filePath(QStringLiteral("letter.pdf")))),
                              Q_ARG(QVariant, QUrl::fromLocalFile(m_work.filePath(QStringLiteral("stand-in")))));
    QCOMPARE(root->property("error").toInt(), int(PivraMsOfficeTool::ErrorNotSupported));
    QVERIFY(root->property("pages").toList().isEmpty());
    QVERIFY(!QDir(m_work.filePath(QStringLiteral("stand-in"))).exists());
}

#include "MvTestFamily.h"
MV_TEST_MAIN(TestOfficeToolQml)
#include "tst_officetool_qml.moc"
