#include "NullSoundServer.h"
#include "SpeechDispatcherServer.h"
#include "TestAppContext.h"

#include <QDir>
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtQuickTest>

// The test's speech service as QML sees it, "speechService": whether it runs, and the address
// speech clients made from now on connect to.
class SpeechService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool running READ isRunning CONSTANT)
    Q_PROPERTY(QString address READ address WRITE setAddress)

public:
    SpeechService(const SpeechDispatcherServer &server, const QString &missingSocket)
        : m_running(server.isRunning())
        , m_serverAddress(server.address())
        , m_missingAddress(QStringLiteral("unix_socket:") + missingSocket)
    {
    }

    bool isRunning() const { return m_running; }
    QString address() const { return qEnvironmentVariable("SPEECHD_ADDRESS"); }
    void setAddress(const QString &address) { qputenv("SPEECHD_ADDRESS", address.toLocal8Bit()); }

    // The test server's address, and one where nothing listens.
    Q_INVOKABLE QString serverAddress() const { return m_serverAddress; }
    Q_INVOKABLE QString missingAddress() const { return m_missingAddress; }

private:
    bool m_running;
    QString m_serverAddress;
    QString m_missingAddress;
};

// A home and settings of the test's own, where the speech client may not start a speech service
// of the user's (so an address where nothing listens stays unanswered), a null sound sink, and the
// test's speech-dispatcher on it.
class SpeechSetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        QStandardPaths::setTestModeEnabled(true);
        installQuickTestContext(m_home);
        const QString userConfig = m_home.filePath(QStringLiteral("config/speech-dispatcher"));
        QDir().mkpath(userConfig);
        QFile noSpawn(userConfig + QStringLiteral("/speechd.conf"));
        if (noSpawn.open(QIODevice::WriteOnly))
            noSpawn.write("DisableAutoSpawn\n");
        noSpawn.close();
        if (m_sound.start())
            m_speech.start();
        else
            qWarning("[SKIP] no sound server: the speech service is not started");
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        prepareQuickTestEngine(engine);
        auto *service = new SpeechService(m_speech, m_home.filePath(QStringLiteral("nobody.sock")));
        service->setParent(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("speechService"), service);
    }

private:
    QTemporaryDir m_home;
    // Declared before the speech server, so that the speech server stops first.
    NullSoundServer m_sound;
    SpeechDispatcherServer m_speech;
};

QUICK_TEST_MAIN_WITH_SETUP(speech, SpeechSetup)

#include "tst_speech.moc"
