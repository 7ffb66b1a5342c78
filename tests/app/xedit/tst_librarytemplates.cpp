/*
 * Opens each bundled template through the program's own QML scene loader and decodes each
 * illustration compiled into the resources. For a template, a small QML document supplies the
 * loader with its registry, command stack and viewport, and exposes the page figures that the test
 * reads once loading has ended. Both tests also hold the libraries to their numbering, so a gap or
 * an extra file fails.
 */
#include <QtTest>

#include <QImageReader>
#include <QQmlComponent>
#include <QQmlEngine>

#include "MvSceneLoader.h"

namespace {

// A registry and a scene loader as the import flow makes them for a template.
const char *const kLoader = R"(import QtQuick
import Mirvale
import Mirvale.Models
Item {
    property alias loader: sceneLoader
    readonly property int pageCount: sceneLoader.scene ? sceneLoader.scene.pageCount : 0
    readonly property int firstPageItems: pageCount > 0 ? sceneLoader.scene.page(0).items.count : 0
    MirvaleModule { id: registry }
    MVLCommandStack { id: commands }
    MVLSceneLoader {
        id: sceneLoader
        module: registry
        commandStack: commands
        viewport: Qt.size(1920, 1080)
    }
}
)";

}  // namespace

// The libraries built with the program: the templates beside it and the illustration pictures.
class TestLibraryTemplates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void templatesOpenWithoutWarnings();
    void everyIllustrationIsAPicture();
};

void TestLibraryTemplates::templatesOpenWithoutWarnings()
{
    QTemporaryDir home;
    qputenv("MIRVALE_HOME", home.path().toLocal8Bit());
    const QDir folder(QStringLiteral(MV_TEMPLATES_DIR));
    const QStringList files = folder.entryList({QStringLiteral("*.mirvale")}, QDir::Files, QDir::Name);
    QVERIFY2(files.size() >= 3, qPrintable(folder.path()));

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qml"));
    // The library lists the N-th template as the file named template<N>_<title>.mirvale.
    for (int n = 1; n <= files.size(); ++n) {
        // Exactly one file may carry each number: files numbered 1, 2 and 4 fail at n = 3. The
        // underscore after the number keeps template1_ from matching template10_.
        const QStringList named = files.filter(QRegularExpression(QStringLiteral("^template%1_.+\\.mirvale$").arg(n)));
        QCOMPARE(named.size(), 1);

        QQmlComponent component(&engine);
        component.setData(kLoader, QUrl(QStringLiteral("qrc:/TemplateLoader.qml")));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *loader = qobject_cast<MvSceneLoader *>(root->property("loader").value<QObject *>());
        QVERIFY(loader);
        // The spies come before load(), so a signal sent from inside that call is counted too.
        QSignalSpy completed(loader, &MvSceneLoader::loadCompleted);
        QSignalSpy failed(loader, &MvSceneLoader::loadFailed);
        loader->load(QUrl::fromLocalFile(folder.filePath(named.first())));
        // Waiting for the sum ends the wait on failure as well, and the next check then prints the
        // loader's messages.
        QTRY_COMPARE_WITH_TIMEOUT(completed.size() + failed.size(), 1, 30000);
        QVERIFY2(failed.isEmpty(), qPrintable(named.first() + QLatin1Char(' ')
                                              + failed.value(0).value(2).toStringList().join(QLatin1Char(';'))));
        // A load can complete and still carry warnings in its third argument; the list must be
        // empty.
        QVERIFY2(completed.at(0).at(2).toStringList().isEmpty(),
                 qPrintable(completed.at(0).at(2).toStringList().join(QLatin1Char(';'))));
        QCOMPARE(root->property("pageCount").toInt(), 1);
        QVERIFY(root->property("firstPageItems").toInt() >= 4);
    }
}

void TestLibraryTemplates::everyIllustrationIsAPicture()
{
    const QList<QPair<QString, int>> categories{{"math", 48},    {"biology", 42}, {"art", 47},
                                                {"chemistry", 38}, {"physics", 37}, {"music", 50},
                                                {"social_science", 48}, {"geography", 47}};
    int count = 0;
    for (const auto &[category, images] : categories) {
        // The loop goes one past the count: math has 48 pictures, so math_49.svg must be absent.
        // Adding a picture means raising the number in the table and the total below.
        for (int n = 1; n <= images + 1; ++n) {
            const QString path = QStringLiteral(":/image/illustration/%1_%2.svg").arg(category).arg(n);
            // One past the last number does not exist.
            QCOMPARE(QFile::exists(path), n <= images);
            if (n <= images) {
                QVERIFY2(!QImageReader(path).read().isNull(), qPrintable(path));
                ++count;
            }
        }
    }
    QCOMPARE(count, 357);
}

#include "MvTestFamily.h"
MV_TEST_MAIN(TestLibraryTemplates)
#include "tst_librarytemplates.moc"
