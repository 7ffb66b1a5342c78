#include "BarsProbe.h"
#include "NullSoundServer.h"
#include "TestAppContext.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

#include <memory>

// The per-kind side toolbars on the real editor and canvas, in a home folder of the test's own,
// with a recording coordinator, a loopback web server and a null sound sink for speech.
class BarsSetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        installQuickTestContext(m_home);
        m_sound.start();
        m_probe = std::make_unique<BarsProbe>();
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        prepareQuickTestEngine(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("probe"), m_probe.get());
        // The picture comparisons run only where real frames are drawn (the X server run).
        engine->rootContext()->setContextProperty(QStringLiteral("pixelRun"),
                                                  qgetenv("QT_QPA_PLATFORM") == "xcb");
    }

    void cleanupTestCase()
    {
        m_probe.reset();
    }

private:
    QTemporaryDir m_home;
    NullSoundServer m_sound;
    std::unique_ptr<BarsProbe> m_probe;
};

QUICK_TEST_MAIN_WITH_SETUP(sidetoolbars_bars, BarsSetup)

#include "tst_bars.moc"
