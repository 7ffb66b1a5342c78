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
        // Set before the initialisation below, so that code reading the variable from there on
        // finds the temporary folder.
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
        // For "shell" the second line becomes "import Mirvale 1.0". If an import fails, create()
        // returns null and errorString() says why.
        component.setData(QStringLiteral("import QtQml\nimport %1\nQtObject {}").arg(module).toUtf8(), QUrl());
        QScopedPointer<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
    }

    void rootWindowOffersWhatStartUpCalls()
    {
        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:///qml"));
        engine.load(QUrl(QStringLiteral("qrc:///qml/Mirvale/main.qml")));
        // load() returns nothing; a failed load shows as an empty list, and stopping here keeps
        // constFirst() off it.
        QCOMPARE(engine.rootObjects().size(), 1);
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
        QVERIFY(window);

        const QUrl project = QUrl::fromLocalFile(QStringLiteral("/lessons/a.mirvale"));
        // Untyped QML function parameters are QVariants to invokeMethod, hence the wrapped URL. It
        // returns false if no such function exists.
        QVERIFY(QMetaObject::invokeMethod(window, "openProject", Q_ARG(QVariant, QVariant(project))));
        // Before the first-run questions are answered the window keeps the project for later.
        QCOMPARE(window->property("urlToRead").toUrl(), project);
        QVERIFY(QMetaObject::invokeMethod(window, "release"));
    }
};

QTEST_MAIN(TestQmlModules)
#include "tst_qmlmodules.moc"
