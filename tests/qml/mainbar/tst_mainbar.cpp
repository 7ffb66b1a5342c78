#include "TestAppContext.h"

#include <QImage>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

// The main toolbar's decisions and the toolbar in the real editor, offscreen: a home folder and
// user settings of the test's own, and a small picture file for the image editor, offered to
// the test files as `pictureUrl`.
class MainBarSetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        installQuickTestContext(m_home);
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        picture.save(m_home.filePath(QStringLiteral("picture.png")));
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        prepareQuickTestEngine(engine);
        engine->rootContext()->setContextProperty(
            QStringLiteral("pictureUrl"), QUrl::fromLocalFile(m_home.filePath(QStringLiteral("picture.png"))));
    }

private:
    QTemporaryDir m_home;
};

QUICK_TEST_MAIN_WITH_SETUP(mainbar, MainBarSetup)

#include "tst_mainbar.moc"
