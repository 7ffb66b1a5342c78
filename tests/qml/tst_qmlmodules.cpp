#include <QtTest>

#include "MvContext.h"
#include "XEnvironment.h"

#include <QFile>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QTemporaryDir>

// The program's QML modules as the root window and later files import them.
class TestQmlModules : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("MIRVALE_HOME", m_home.path().toLocal8Bit());
        QStandardPaths::setTestModeEnabled(true);
        XEnvironment::initialize(QStringLiteral("Mirvale"));
        MvContext::installFactory();
    }

    void modulesImportAtVersionOne_data()
    {
        QTest::addColumn<QString>("module");
        QTest::newRow("shell") << "Mirvale 1.0";
        QTest::newRow("models") << "Mirvale.Models 1.0";
        QTest::newRow("views") << "Mirvale.Views 1.0";
    }

    void modulesImportAtVersionOne()
    {
        QFETCH(QString, module);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:///qml"));
        QQmlComponent component(&engine);
        component.setData(QStringLiteral("import QtQml\nimport %1\nQtObject {}").arg(module).toUtf8(), QUrl());
        QScopedPointer<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
    }

    void rootWindowOffersWhatStartUpCalls()
    {
        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:///qml"));
        engine.load(QUrl(QStringLiteral("qrc:///qml/Mirvale/main.qml")));
        QCOMPARE(engine.rootObjects().size(), 1);
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
        QVERIFY(window);

        const QUrl project = QUrl::fromLocalFile(QStringLiteral("/lessons/a.mirvale"));
        QVERIFY(QMetaObject::invokeMethod(window, "openProject", Q_ARG(QVariant, QVariant(project))));
        QCOMPARE(window->property("pendingProject").toUrl(), project);
        QVERIFY(QMetaObject::invokeMethod(window, "release"));
    }

    // A document the window cannot read leaves the new scene and says why; one it can read
    // replaces the scene.
    void projectOpensIntoWindow()
    {
        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:///qml"));
        engine.load(QUrl(QStringLiteral("qrc:///qml/Mirvale/main.qml")));
        QCOMPARE(engine.rootObjects().size(), 1);
        QObject *window = engine.rootObjects().constFirst();
        // Reads run on the event loop; the window need not draw meanwhile.
        window->setProperty("visible", false);
        QObject *board = window->property("board").value<QObject *>();
        QVERIFY(board);
        QObject *loader = board->property("sceneLoader").value<QObject *>();
        QVERIFY(loader);
        QObject *scene = loader->property("scene").value<QObject *>();
        QVERIFY(scene);
        QCOMPARE(scene->property("pageCount").toInt(), 1);

        const QString missing = m_home.filePath(QStringLiteral("missing.mirvale"));
        QVERIFY(QMetaObject::invokeMethod(window, "openProject",
                                          Q_ARG(QVariant, QVariant(QUrl::fromLocalFile(missing)))));
        QString problem = window->property("openProblem").toString();
        QVERIFY2(problem.contains(missing), qPrintable(problem));
        QVERIFY2(problem.contains(QStringLiteral("file is not readable")), qPrintable(problem));
        QCOMPARE(loader->property("scene").value<QObject *>(), scene);

        const QString corrupt = m_home.filePath(QStringLiteral("corrupt.iwb"));
        QFile file(corrupt);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("PK\x03\x04 not really a zip");
        file.close();
        window->setProperty("openProblem", QString());
        QVERIFY(QMetaObject::invokeMethod(window, "openProject",
                                          Q_ARG(QVariant, QVariant(QUrl::fromLocalFile(corrupt)))));
        QTRY_VERIFY(!window->property("openProblem").toString().isEmpty());
        QVERIFY(window->property("openProblem").toString().contains(corrupt));
        QCOMPARE(loader->property("scene").value<QObject *>(), scene);
        QCOMPARE(scene->property("pageCount").toInt(), 1);

        // Two pages of ink, the kinds of item the window's registry makes.
        const QString document = m_home.filePath(QStringLiteral("lesson/content.xml"));
        QVERIFY(QDir().mkpath(QFileInfo(document).absolutePath()));
        QFile content(document);
        QVERIFY(content.open(QIODevice::WriteOnly));
        content.write("<?xml version='1.0' encoding='UTF-8'?>"
                      "<iwb xmlns='http://www.imsglobal.org/xsd/iwb_v1p0' xmlns:svg='http://www.w3.org/2000/svg'"
                      " xmlns:xlink='http://www.w3.org/1999/xlink' version='1.0'>"
                      "<svg:svg width='1920' height='1080' viewbox='0 0 1920 1080'><svg:pageset>"
                      "<svg:page id='one'><svg:polyline id='ink' points='0,0 10,0 10,10' stroke='#ff0000' stroke-width='4'/></svg:page>"
                      "<svg:page id='two'/>"
                      "</svg:pageset></svg:svg></iwb>");
        content.close();
        QVERIFY(QMetaObject::invokeMethod(window, "openProject",
                                          Q_ARG(QVariant, QVariant(QUrl::fromLocalFile(document)))));
        QTRY_VERIFY(loader->property("scene").value<QObject *>() != scene);
        QObject *opened = loader->property("scene").value<QObject *>();
        QVERIFY(opened);
        QCOMPARE(opened->property("pageCount").toInt(), 2);
        QCOMPARE(board->property("canvas").value<QObject *>()->property("sceneModel").value<QObject *>(), opened);
        QVERIFY(QMetaObject::invokeMethod(window, "release"));
    }
};

QTEST_MAIN(TestQmlModules)
#include "tst_qmlmodules.moc"
