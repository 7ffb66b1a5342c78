#include "KelboContext.h"
#include "MvContext.h"
#include "NavigationPixels.h"
#include "QmlWarnings.h"
#include "TestAppContext.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

// The page navigator, the page strip and the page pictures on a real canvas in a home folder of
// the test's own; an image file for pages with pictures lies in the context's temporary folder.
class NavigationSetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable() { installTestAppContext(m_home.path()); }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:///qml"));
        auto *context = qobject_cast<MvContext *>(KelboContext::instance());
        QVERIFY(context);
        // The context empties its temporary folder when it starts: make it first, then the file.
        const QString temp = context->tempFolder().toLocalFile();
        QVERIFY(QDir().mkpath(temp));
        QImage red(400, 300, QImage::Format_RGB32);
        red.fill(QColor(230, 20, 20));
        const QString path = temp + QStringLiteral("/red.png");
        QVERIFY(red.save(path));
        QVariantMap fixtures;
        fixtures.insert(QStringLiteral("redImage"), QUrl::fromLocalFile(path));
        engine->rootContext()->setContextProperty(QStringLiteral("fixtures"), fixtures);
        engine->rootContext()->setContextProperty(QStringLiteral("pixels"), &m_pixels);
        engine->rootContext()->setContextProperty(QStringLiteral("qmlWarnings"), &QmlWarnings::instance());
    }

private:
    QTemporaryDir m_home;
    NavigationPixels m_pixels;
};

QUICK_TEST_MAIN_WITH_SETUP(navigation, NavigationSetup)

#include "tst_navigation.moc"
