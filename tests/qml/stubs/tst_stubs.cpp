#include "QmlWarnings.h"
#include "TestAppContext.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QTemporaryDir>
#include <QUrl>
#include <QtQuickTest>

#include <utility>

// Every message the QML under test logs, informational ones included: the placeholders report
// what they cannot do with "[SKIP]" notices, which Qt Quick Test's warning checks do not see.
// Handed to QML as the context property "messageLog".
class MessageLog : public QObject
{
    Q_OBJECT

public:
    static MessageLog &instance()
    {
        static MessageLog log;
        return log;
    }

    // Chains in front of the handler in place (the test logger installs its own per test case).
    Q_INVOKABLE void install()
    {
        const QtMessageHandler previous = qInstallMessageHandler(&MessageLog::handle);
        if (previous != &MessageLog::handle)
            s_previous = previous;
    }

    // The messages since the last call, as { type: "info" | "warning" | ..., text }.
    Q_INVOKABLE QVariantList take()
    {
        QMutexLocker lock(&m_mutex);
        return std::exchange(m_messages, {});
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        static const char *const names[] = {"debug", "warning", "critical", "fatal", "info"};
        if (!QmlWarnings::isPlatformNote(message)) {
            MessageLog &self = instance();
            QMutexLocker lock(&self.m_mutex);
            self.m_messages.append(QVariantMap{{QStringLiteral("type"), QString::fromLatin1(names[type])},
                                               {QStringLiteral("text"), message}});
        }
        if (s_previous)
            s_previous(type, context, message);
    }

    static inline QtMessageHandler s_previous = nullptr;
    QMutex m_mutex;
    QVariantList m_messages;
};

// Image files for the toolbar's image batch: small ones, one too wide for the import size (it
// must be compressed), and one that is no image at all.
class StubsSetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        installTestAppContext(m_home.filePath(QStringLiteral("home")));
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        writeImage(QStringLiteral("small.png"), QSize(16, 16), Qt::red);
        writeImage(QStringLiteral("second.jpg"), QSize(24, 12), Qt::blue);
        writeImage(QStringLiteral("wide.png"), QSize(4000, 100), Qt::green);
        QFile broken(m_home.filePath(QStringLiteral("images/broken.png")));
        if (broken.open(QIODevice::WriteOnly))
            broken.write("this is no picture");
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:///qml"));
        engine->rootContext()->setContextProperty(QStringLiteral("messageLog"), &MessageLog::instance());
        engine->rootContext()->setContextProperty(
            QStringLiteral("imageFolder"),
            QUrl::fromLocalFile(m_home.filePath(QStringLiteral("images")) + QLatin1Char('/')));
    }

private:
    void writeImage(const QString &name, const QSize &size, const QColor &color)
    {
        QDir().mkpath(m_home.filePath(QStringLiteral("images")));
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        image.save(m_home.filePath(QStringLiteral("images/") + name));
    }

    QTemporaryDir m_home;
};

QUICK_TEST_MAIN_WITH_SETUP(stubs, StubsSetup)

#include "tst_stubs.moc"
