#include "AnalyticsFixture.h"
#include "LoopbackHttpServer.h"
#include "MvDataCollection.h"
#include "MvLocationLookup.h"
#include "TestAppContext.h"
#include "XEnvironment.h"
#include "XMatomoAnalyticsService.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QSettings>
#include <QTemporaryDir>
#include <QtQuickTest>

// The analytics events that reached the loopback server, for the QML tests to read.
class AnalyticsEvents : public QObject
{
    Q_OBJECT

public:
    explicit AnalyticsEvents(LoopbackHttpServer *server)
        : m_server(server)
    {
    }

    // Every event so far, in arrival order, as key → value.
    Q_INVOKABLE QVariantList events() const
    {
        QVariantList list;
        for (const QVariantMap &event : AnalyticsFixture::trackedEvents(*m_server))
            list.append(event);
        return list;
    }

    Q_INVOKABLE void clear() { m_server->clearRequests(); }

private:
    LoopbackHttpServer *m_server;
};

// The colour components and the pen pop in a real engine: settings in a folder of the test's
// own, and the analytics sent to a loopback server that the tests read as `analytics`.
class ColorSetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        installQuickTestContext(m_home);
        QSettings().clear();
        QSettings().setValue(QStringLiteral("agreePrivacyPolicy"), 2);
        if (!m_server.listen())
            qFatal("no loopback analytics server");
        m_server.setDefaultResponse(AnalyticsFixture::trackingPath, LoopbackHttpServer::Response::json({}));
        XEnvironment::setVar(QStringLiteral("server.location"), QVariant());
        XEnvironment::setVar(QStringLiteral("analytics.matomo.api"),
                             m_server.url(AnalyticsFixture::trackingPath).toString());
        XEnvironment::setVar(QStringLiteral("analytics.matomo.idsite"), 15);
        XEnvironment::setVar(QStringLiteral("analytics.openstreetmap.api.reverse"),
                             m_server.url(AnalyticsFixture::reversePath).toString());
        // No position: events leave as soon as they are fired.
        MvLocationLookup::setSourceFactory([](QObject *) { return nullptr; });
        MvDataCollection::instance()->service()->setFlushDelay(0);
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        prepareQuickTestEngine(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("analytics"), &m_events);
    }

private:
    QTemporaryDir m_home;
    LoopbackHttpServer m_server;
    AnalyticsEvents m_events{&m_server};
};

QUICK_TEST_MAIN_WITH_SETUP(color, ColorSetup)

#include "tst_color.moc"
