/*
 * Runs the main window and the Mirvale singleton through preferences, the stream key, quitting,
 * floating and the opening of projects. Each test builds a fresh QML engine, sets properties or
 * calls functions by name, and then looks for the effect in the settings, the keyring, the log or
 * the window. Window tests go through openShell(), and those that open projects compare the log of
 * the workspace with the expected steps in order. Settings, the secret store and the recorded
 * messages outlive an engine, so init() resets them before each test row. A second engine plays
 * the part of the next start.
 */
#include "MemoryKeyring.h"
#include "MvContext.h"
#include "MvDataCollection.h"
#include "MvSecretStore.h"
#include "XEnvironment.h"

#include <QFontDatabase>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Every message of the process, so tests can look for a log line or make sure a secret is
// never written to the log.
QStringList &messages()
{
    // Built on first use, so it exists however early the first message arrives.
    static QStringList all;
    return all;
}

// The handler that was in place before initTestCase() put in recordMessage; cleanupTestCase() puts
// it back.
QtMessageHandler previousHandler = nullptr;

// Stores the bare text, without type or origin, and passes the message on so that the usual output
// still appears.
void recordMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    messages() << text;
    if (previousHandler)
        previousHandler(type, context, text);
}

// Distinctive enough that finding it in the settings file or the log means the key itself was
// written there.
const QString StreamKey = QStringLiteral("abcd-efgh-ijkl-mnop");

} // namespace

// The root window (main.qml) and the application singleton "Mirvale" in a real QML engine with
// the program's modules, a private settings folder, and a workspace, editor, cloud and floating
// workspace of the test's own that record what the window asks of them.
class TestRootWindow : public QObject
{
    Q_OBJECT

private:
    // Holds the settings folder, the program's home and the options file, and removes them with
    // the test object.
    QTemporaryDir m_dir;
    // The secret store is given a plain pointer to this member, so init() and cleanupTestCase()
    // take it out again before the next test or the end.
    MemoryKeyring m_keyring;

    // One engine with the window loaded around the stand-in workspace; the singleton is this
    // engine's own, so it reads the settings afresh.
    struct Shell
    {
        // Declared before the window because members are destroyed in reverse order: the window
        // has to go while its engine still lives.
        std::unique_ptr<QQmlEngine> engine;
        std::unique_ptr<QQuickWindow> window;
        // Both raw pointers are borrowed. The singleton lives as long as the engine, the workspace
        // at most as long as the window, and either is null if it could not be found.
        QObject *mirvale = nullptr;
        QObject *workspace = nullptr;
    };

    static QUrl fixture(const char *name)
    {
        return QUrl::fromLocalFile(QStringLiteral(FIXTURES_DIR "/") + QLatin1String(name));
    }

    // The import path makes "import Mirvale" resolve to the modules in the program's resources.
    // Singletons belong to an engine, so a new engine also means a new Mirvale object.
    static std::unique_ptr<QQmlEngine> makeEngine()
    {
        auto engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:///qml"));
        return engine;
    }

    // The singleton of the engine, reached the way QML files reach it.
    static QObject *singleton(QQmlEngine &engine)
    {
        // The QML is given as text; the URL serves as its base for relative paths and as its name
        // in error messages.
        QQmlComponent component(&engine);
        component.setData("import QtQml\nimport Mirvale\nQtObject { readonly property QtObject app: Mirvale }",
                          QUrl::fromLocalFile(QStringLiteral(FIXTURES_DIR "/Reach.qml")));
        // The small object is deleted on return, but the singleton it refers to stays with the
        // engine. The pointer handed back is therefore good only while that engine exists.
        std::unique_ptr<QObject> reach(component.create());
        if (!reach) {
            qWarning() << "[FAIL]" << component.errors();
            return nullptr;
        }
        return reach->property("app").value<QObject *>();
    }

    static std::unique_ptr<QObject> create(QQmlEngine &engine, const QUrl &url, const QVariantMap &properties = {})
    {
        QQmlComponent component(&engine, url);
        if (!component.isReady()) {
            qWarning() << "[FAIL]" << component.errors();
            return nullptr;
        }
        std::unique_ptr<QObject> object(component.createWithInitialProperties(properties));
        if (!object)
            qWarning() << "[FAIL]" << component.errors();
        return object;
    }

    // The window around the stand-in workspace, with the test's floating workspace unless another
    // is named.
    Shell openShell(const QUrl &floating = fixture("StandInFloating.qml"), bool splash = false)
    {
        Shell shell;
        shell.engine = makeEngine();
        shell.mirvale = singleton(*shell.engine);
        std::unique_ptr<QObject> root = create(*shell.engine, QUrl(QStringLiteral("qrc:/qml/Mirvale/main.qml")),
                                               {{QStringLiteral("workspaceSource"), fixture("StandInWorkspace.qml")},
                                                {QStringLiteral("floatingSource"), floating},
                                                {QStringLiteral("showsSplash"), splash}});
        // If creation failed or the root object is not a window, the cast gives null, and the
        // workspace stays null as well. That is why each test checks the window before anything
        // else.
        shell.window.reset(qobject_cast<QQuickWindow *>(root.release()));
        if (shell.window)
            shell.workspace = shell.window->findChild<QObject *>(QStringLiteral("standInWorkspace"));
        return shell;
    }

    // The workspace must not be null. The log keeps growing for the life of the shell, so a later
    // comparison also has to list the earlier steps.
    static QStringList workspaceLog(const Shell &shell)
    {
        return shell.workspace->property("log").toStringList();
    }

    static void clearSettings()
    {
        // The sync writes the empty state to disk at once, so a later look into the file cannot
        // find values of an earlier row.
        QSettings settings;
        settings.clear();
        settings.sync();
    }

    static bool settingsFileContains(const QString &text)
    {
        // Reads the raw file instead of asking for a key, so the text is found under whatever key
        // it was stored. The sync first brings pending changes into the file. A file that cannot
        // be opened counts as not containing the text.
        QSettings settings;
        settings.sync();
        QFile file(settings.fileName());
        if (!file.open(QIODevice::ReadOnly))
            return false;
        return QString::fromUtf8(file.readAll()).contains(text);
    }

    // Loads an options file on top of the built-in one with `key` set to `value`.
    void setEnvironmentOption(const QString &key, const QString &value)
    {
        // The same file is rewritten on each call, and truncating it keeps no tail of a longer
        // earlier text. Key and value go into the XML as they are, so they must not hold
        // characters such as "<" or "&". The option stays in force until it is set again, since
        // init() does not reset it.
        const QString path = m_dir.filePath(QStringLiteral("test.env"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QStringLiteral("<environment><option key=\"%1\">%2</option></environment>")
                       .arg(key, value).toUtf8());
        file.close();
        QVERIFY(XEnvironment::loadVars(path));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // These variables have to be set before the first QSettings object and the first engine,
        // because Qt looks up the settings folder and the controls style once and then keeps them.
        // The folder also keeps the test away from the user's own settings.
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toLocal8Bit());
        qputenv("MIRVALE_HOME", m_dir.filePath(QStringLiteral("home")).toLocal8Bit());
        qputenv("QT_QUICK_CONTROLS_STYLE", "Basic");
        XEnvironment::initialize(QStringLiteral("Mirvale"));
        MvContext::installFactory();
        previousHandler = qInstallMessageHandler(recordMessage);
    }

    // Runs before each data row, not just once per test function. The messages are cleared last,
    // so whatever the reset itself logs is not counted.
    void init()
    {
        clearSettings();
        MvSecretStore::setSystem(nullptr);
        m_keyring.entries.clear();
        m_keyring.reachable = true;
        messages().clear();
    }

    void cleanupTestCase()
    {
        MvSecretStore::setSystem(nullptr);
        qInstallMessageHandler(previousHandler);
    }

    // ---- preferences ----

    void floatingToolCombinesDeviceAndUser_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("expected");
        // The preference is on only when both sides say so: "true" with "true" gives true, the
        // other three pairs give false.
        QTest::newRow("device offers, user wants") << "true" << "true" << true;
        QTest::newRow("device offers, user does not") << "true" << "false" << false;
        QTest::newRow("device lacks, user wants") << "false" << "true" << false;
        QTest::newRow("device lacks, user does not") << "false" << "false" << false;
    }

    void floatingToolCombinesDeviceAndUser()
    {
        QFETCH(QString, device);
        QFETCH(QString, stored);
        QFETCH(bool, expected);
        setEnvironmentOption(QStringLiteral("using.floating-tool"), device);
        // Stored as text, as it would come back from a settings file, and before the engine is
        // made, because the singleton takes its values when it is created.
        QSettings().setValue(QStringLiteral("usingFloatingTool"), stored);

        auto engine = makeEngine();
        QObject *mirvale = singleton(*engine);
        QVERIFY(mirvale);
        QCOMPARE(mirvale->property("usingFloatingTool").metaType().id(), QMetaType::Bool);
        QCOMPARE(mirvale->property("usingFloatingTool").toBool(), expected);
        // The option outlives this row, so it is switched back on for the tests that follow.
        setEnvironmentOption(QStringLiteral("using.floating-tool"), QStringLiteral("true"));
    }

    // The settings file holds text; the preferences come back with their own types.
    void storedTextsReadBackTyped_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("expected");
        // The text "false" is the telling case: taken as a plain string it is not empty, and
        // JavaScript would treat it as true.
        QTest::newRow("false stays false") << "drawAuxiliaryLine" << "false" << "drawAuxiliaryLine" << QVariant(false);
        QTest::newRow("bool default true, stored false") << "isWatermarkOnBottom" << "false" << "isWatermarkOnBottom" << QVariant(false);
        QTest::newRow("bool true") << "usingWatermark" << "true" << "usingWatermark" << QVariant(true);
        QTest::newRow("quality as number") << "exportQuality" << "1" << "exportQuality" << QVariant(1);
        // The key starts with a capital while the property does not, so the two columns differ
        // here.
        QTest::newRow("capitalised key") << "WatermarkUrl" << "file:///w/a.png" << "watermarkUrl" << QVariant(QStringLiteral("file:///w/a.png"));
        // "high" cannot be read as a number, so the property has to give 0 and still be an
        // integer.
        QTest::newRow("garbage falls back to default") << "importQuality" << "high" << "importQuality" << QVariant(0);
    }

    void storedTextsReadBackTyped()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QString, property);
        QFETCH(QVariant, expected);
        QSettings().setValue(key, stored);

        auto engine = makeEngine();
        QObject *mirvale = singleton(*engine);
        QVERIFY(mirvale);
        const QVariant value = mirvale->property(qPrintable(property));
        // Two variants can compare equal across numeric types, such as the integer 1 and the real
        // 1.0, so the type is checked by itself first.
        QCOMPARE(value.metaType().id(), expected.metaType().id());
        QCOMPARE(value, expected);
    }

    void changesAreWrittenAtOnce_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("key");
        QTest::newRow("floating tool") << "usingFloatingTool" << QVariant(true) << "usingFloatingTool";
        QTest::newRow("auxiliary line off") << "drawAuxiliaryLine" << QVariant(false) << "drawAuxiliaryLine";
        QTest::newRow("watermark url") << "watermarkUrl" << QVariant(QStringLiteral("file:///w/b.png")) << "WatermarkUrl";
        QTest::newRow("import quality") << "importQuality" << QVariant(1) << "importQuality";
        QTest::newRow("stream url") << "liveStreamUrl" << QVariant(QStringLiteral("rtmp://h/live")) << "liveStreamUrl";
    }

    void changesAreWrittenAtOnce()
    {
        QFETCH(QString, property);
        QFETCH(QVariant, value);
        QFETCH(QString, key);
        auto engine = makeEngine();
        QObject *mirvale = singleton(*engine);
        QVERIFY(mirvale);
        QVERIFY(mirvale->setProperty(qPrintable(property), value));
        // Read back without waiting, which proves the write happened inside the property change.
        // Both sides are compared as text because the stored form may be a string: false and
        // "false" both give "false".
        QCOMPARE(QSettings().value(key).toString(), value.toString());

        // A new singleton (the next start) reads the value back with its type.
        auto next = makeEngine();
        QObject *restarted = singleton(*next);
        QVERIFY(restarted);
        QCOMPARE(restarted->property(qPrintable(property)), value);
    }

    void privacyAnswerDrivesAnalytics()
    {
        auto engine = makeEngine();
        QObject *mirvale = singleton(*engine);
        QVERIFY(mirvale);
        // The collection object is shared by the whole process, while the answer has just been
        // cleared by init(). The test goes from inactive to active with 2 and back with 1, and so
        // leaves the collection switched off for later tests.
        QVERIFY(!MvDataCollection::instance()->isActive());
        QVERIFY(mirvale->setProperty("agreePrivacyPolicy", 2));
        QVERIFY(MvDataCollection::instance()->isActive());
        QCOMPARE(QSettings().value(QStringLiteral("agreePrivacyPolicy")).toInt(), 2);
        QVERIFY(mirvale->setProperty("agreePrivacyPolicy", 1));
        QVERIFY(!MvDataCollection::instance()->isActive());
    }

    void supportedFontKeepsInstalledFamilies()
    {
        auto engine = makeEngine();
        QObject *mirvale = singleton(*engine);
        QVERIFY(mirvale);
        const QStringList families = QFontDatabase::families();
        QVERIFY(!families.isEmpty());

        // Whichever family comes first will do. Size 17 and bold are set to show that the
        // attributes survive together with the family.
        QFont installed(families.constFirst(), 17);
        installed.setBold(true);
        QVariant result;
        QVERIFY(QMetaObject::invokeMethod(mirvale, "supportedFont", Q_RETURN_ARG(QVariant, result),
                                          Q_ARG(QVariant, QVariant::fromValue(installed))));
        QCOMPARE(result.value<QFont>().family(), installed.family());
        QCOMPARE(result.value<QFont>().pointSize(), 17);
        QVERIFY(result.value<QFont>().bold());

        QFont unknown(QStringLiteral("No Such Family 4711"), 11);
        QVERIFY(QMetaObject::invokeMethod(mirvale, "supportedFont", Q_RETURN_ARG(QVariant, result),
                                          Q_ARG(QVariant, QVariant::fromValue(unknown))));
        // An unknown family is replaced by the default one while the size of 11 is kept. The cast
        // is valid only if the shared context really is an MvContext.
        QCOMPARE(result.value<QFont>().family(), static_cast<MvContext *>(KelboContext::instance())->defaultFont());
        QCOMPARE(result.value<QFont>().pointSize(), 11);
    }

    // ---- the stream key ----

    void plainStreamKeyMovesIntoTheKeyring()
    {
        // The store is set before the engine is created, so the singleton meets it from the start,
        // along with a key that still lies in the settings as plain text.
        MvSecretStore::setSystem(&m_keyring);
        QSettings().setValue(QStringLiteral("liveStreamKey"), StreamKey);

        auto engine = makeEngine();
        QObject *mirvale = singleton(*engine);
        QVERIFY(mirvale);
        QCOMPARE(mirvale->property("liveStreamKey").toString(), StreamKey);
        QVERIFY(!QSettings().contains(QStringLiteral("liveStreamKey")));
        QVERIFY(!settingsFileContains(StreamKey));
        // The move into the keyring may finish later than the property and the settings, which are
        // right at once, so only this check is polled.
        QTRY_COMPARE(m_keyring.entries.value(QStringLiteral("liveStreamKey")), StreamKey);

        // The next start finds it in the keyring; a change goes there, never to the settings.
        engine.reset();
        auto next = makeEngine();
        QObject *restarted = singleton(*next);
        // The first engine is gone and the settings no longer hold the key, so the value can come
        // only from the keyring, whose answer may take a moment.
        QTRY_COMPARE(restarted->property("liveStreamKey").toString(), StreamKey);
        QVERIFY(restarted->setProperty("liveStreamKey", QStringLiteral("new-key-0001")));
        QTRY_COMPARE(m_keyring.entries.value(QStringLiteral("liveStreamKey")), QStringLiteral("new-key-0001"));
        QVERIFY(!settingsFileContains(QStringLiteral("new-key-0001")));
        // Setting no key must remove the entry from the keyring, not leave one with nothing in it.
        QVERIFY(restarted->setProperty("liveStreamKey", QString()));
        QTRY_VERIFY(!m_keyring.entries.contains(QStringLiteral("liveStreamKey")));

        // Looks through everything logged since init(), over both starts, for the old key and the
        // new one.
        for (const QString &message : std::as_const(messages()))
            QVERIFY2(!message.contains(StreamKey) && !message.contains(QLatin1String("new-key-0001")),
                     qPrintable(message));
    }

    void withoutKeyringTheKeyStaysInMemory_data()
    {
        QTest::addColumn<bool>("keyringInstalled");
        QTest::newRow("the system store (none runs here)") << false;
        QTest::newRow("keyring does not answer") << true;
    }

    void withoutKeyringTheKeyStaysInMemory()
    {
        // When no keyring is installed, the store is still as init() left it. Otherwise the
        // keyring is there but marked as out of reach, and both rows must end the same way.
        QFETCH(bool, keyringInstalled);
        if (keyringInstalled) {
            m_keyring.reachable = false;
            MvSecretStore::setSystem(&m_keyring);
        }
        QSettings().setValue(QStringLiteral("liveStreamKey"), StreamKey);

        auto engine = makeEngine();
        QObject *mirvale = singleton(*engine);
        QVERIFY(mirvale);
        QCOMPARE(mirvale->property("liveStreamKey").toString(), StreamKey);
        QVERIFY(!QSettings().contains(QStringLiteral("liveStreamKey")));
        QVERIFY(!settingsFileContains(StreamKey));
        // The notice may arrive late, so it is waited for; the count of one is checked again after
        // the key has been changed.
        QTRY_VERIFY(messages().filter(QStringLiteral("[SKIP] no secret store")).size() == 1);
        QVERIFY(mirvale->setProperty("liveStreamKey", QStringLiteral("typed-key-77")));
        QCOMPARE(mirvale->property("liveStreamKey").toString(), QStringLiteral("typed-key-77"));
        // A write that must not happen cannot be polled for, so a wrong one is given 20 ms to show
        // up before the file is searched.
        QTest::qWait(20);
        QVERIFY(!settingsFileContains(QStringLiteral("typed-key-77")));
        QCOMPARE(messages().filter(QStringLiteral("[SKIP] no secret store")).size(), 1);
        for (const QString &message : std::as_const(messages()))
            QVERIFY2(!message.contains(StreamKey) && !message.contains(QLatin1String("typed-key-77")),
                     qPrintable(message));
    }

    // ---- quit protocol ----

    void closeIsRefusedOutsideQuit()
    {
        Shell shell = openShell();
        QVERIFY(shell.window);
        shell.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(shell.window.get()));
        // The close event is delivered within this call, so the window would already be hidden on
        // the next line had it accepted.
        shell.window->close();
        QVERIFY(shell.window->isVisible());
    }

    void quitHonoursAVeto_data()
    {
        QTest::addColumn<bool>("veto");
        QTest::newRow("nobody objects") << false;
        QTest::newRow("a view vetoes") << true;
    }

    void quitHonoursAVeto()
    {
        QFETCH(bool, veto);
        Shell shell = openShell();
        QVERIFY(shell.window);
        shell.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(shell.window.get()));
        // Declared after the shell, so the listener is destroyed before the engine that created
        // it.
        std::unique_ptr<QObject> listener = create(*shell.engine, fixture("QuitListener.qml"),
                                                   {{QStringLiteral("veto"), veto},
                                                    {QStringLiteral("window"), QVariant::fromValue<QObject *>(shell.window.get())}});
        QVERIFY(listener);
        // Nothing here connects the engine's quit signal to the application, so the test can count
        // it and the process carries on.
        QSignalSpy quitting(shell.engine.get(), &QQmlEngine::quit);

        QVERIFY(QMetaObject::invokeMethod(shell.mirvale, "quit"));
        // The signal is counted directly after the call: none with a veto, one without. The ready
        // flag is down again in both rows once quit has returned.
        QCOMPARE(quitting.size(), veto ? 0 : 1);
        QCOMPARE(shell.mirvale->property("isReadyToQuit").toBool(), false);
        // Closing inside the protocol is accepted unless the quit was vetoed first.
        QCOMPARE(shell.window->isVisible(), veto);
    }

    void releaseUnloadsFloatingFirst()
    {
        Shell shell = openShell();
        QVERIFY(shell.window);
        QVERIFY(shell.mirvale->setProperty("usingFloatingTool", true));
        QVERIFY(shell.mirvale->setProperty("isFloating", true));
        QObject *floating = shell.window->findChild<QObject *>(QStringLiteral("standInFloating"));
        QVERIFY(floating);
        // The floating workspace is already present and opened exactly once as soon as the
        // property is set, without waiting.
        QCOMPARE(floating->property("opened").toInt(), 1);

        QStringList gone;
        connect(floating, &QObject::destroyed, this, [&gone] { gone << QStringLiteral("floating"); });
        connect(shell.workspace, &QObject::destroyed, this, [&gone] { gone << QStringLiteral("workspace"); });
        QVERIFY(QMetaObject::invokeMethod(shell.window.get(), "release"));
        // Comparing the whole list checks the order as well as that both objects are really gone;
        // workspace first, or one of them left alive, would not match.
        QTRY_COMPARE(gone, QStringList({QStringLiteral("floating"), QStringLiteral("workspace")}));
    }

    // Floating hides the window only once the floating tool has opened: the program's own
    // floating workspace opens nothing without X11, a window manager and a compositor (here
    // offscreen), so the window is minimised instead and the program can still be reached. Its
    // setting is not offered off X11.
    void floatingHidesOnlyForAnOpenTool_data()
    {
        QTest::addColumn<QUrl>("floating");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("a floating tool that opens") << fixture("StandInFloating.qml") << true;
        QTest::newRow("the program's floating workspace")
            << QUrl(QStringLiteral("qrc:/qml/Mirvale/MVLFloatingWorkspace.qml")) << false;
    }

    //
    // As the program's window it starts full screen: on its way out it passes through the normal
    // state, which must not end the floating mode it is entering, nor may that leaving and
    // entering again soon after. Coming back from the task bar does end it.
    void floatingHidesOnlyForAnOpenTool()
    {
        QFETCH(QUrl, floating);
        QFETCH(bool, hidden);
        Shell shell = openShell(floating);
        QVERIFY(shell.window);
        KelboContext *context = KelboContext::instance();
        context->setWindow(shell.window.get());
        // The context is shared by the process and would otherwise keep pointing at a window that
        // is gone. The guard is declared after the shell, so it runs first, and it also runs when
        // a failed check leaves the test early.
        const auto release = qScopeGuard([context] { context->setWindow(nullptr); });
        // The tool is reported as unavailable here, yet the properties can still be set, which is
        // what lets both rows enter the floating mode.
        QCOMPARE(shell.mirvale->property("isFloatingToolAvailable").toBool(), false);
        shell.window->showFullScreen();
        QVERIFY(QTest::qWaitForWindowExposed(shell.window.get()));
        QVERIFY(shell.mirvale->setProperty("usingFloatingTool", true));
        const QWindow::Visibility away = hidden ? QWindow::Hidden : QWindow::Minimized;
        // The second round starts straight after the first has been left, so late notices from
        // leaving meet a mode that has just been entered again.
        for (int entry = 1; entry <= 2; ++entry) {
            QVERIFY(shell.mirvale->setProperty("isFloating", true));
            // A minimised window still counts as visible in Qt, so this is false for the second
            // row, and visibility() below tells the two cases apart.
            QCOMPARE(!shell.window->isVisible(), hidden);
            // Leaves time for the window's delayed state changes, which might end the mode by
            // mistake.
            QTest::qWait(100);
            QVERIFY2(shell.mirvale->property("isFloating").toBool(), qPrintable(QString::number(entry)));
            QCOMPARE(shell.window->visibility(), away);
            // Out and straight back in, before the window's notices have come through.
            QVERIFY(shell.mirvale->setProperty("isFloating", false));
            QCOMPARE(shell.window->visibility(), QWindow::FullScreen);
        }
        QVERIFY(shell.mirvale->setProperty("isFloating", true));
        QTest::qWait(100);
        QCOMPARE(shell.window->visibility(), away);

        // Stands for the user bringing the window back from outside. The mode has to end, and the
        // window returns to full screen, where it was before, although a normal window was asked
        // for.
        shell.window->showNormal();
        QTRY_COMPARE(shell.mirvale->property("isFloating").toBool(), false);
        QCOMPARE(shell.window->visibility(), QWindow::FullScreen);
    }

    // ---- projects handed to the window ----

    void openProject_data()
    {
        // The dialog answer is the name that gets invoked on the leave-room dialog; an empty one
        // means that the dialog must not open. The expected list is the complete log of the
        // workspace, in order.
        QTest::addColumn<int>("cloudMode");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QString>("dialogAnswer");
        QTest::addColumn<bool>("saveAnswer");
        QTest::addColumn<QStringList>("expected");

        const QString a = QStringLiteral("file:///d/a.mirvale");
        const QString b = QStringLiteral("file:///d/b.iwb");
        // Modes 3 and 1 drop the project without a question, mode 2 opens the dialog, and mode 0
        // goes straight to the save question.
        QTest::newRow("room being hosted: dropped") << 3 << true << QStringList{a} << "" << true << QStringList{};
        QTest::newRow("room being joined: dropped") << 1 << true << QStringList{a} << "" << true << QStringList{};
        QTest::newRow("in a room, cancel: stays") << 2 << true << QStringList{a} << "rejected" << true << QStringList{};
        QTest::newRow("in a room, leave: save question, load")
            << 2 << true << QStringList{a} << "accepted" << true
            << QStringList{QStringLiteral("leave room"), QStringLiteral("save question"), QStringLiteral("load ") + a};
        QTest::newRow("local and ready: save question, load")
            << 0 << true << QStringList{a} << "" << true
            << QStringList{QStringLiteral("save question"), QStringLiteral("load ") + a};
        QTest::newRow("local, save question cancelled: nothing loaded")
            << 0 << true << QStringList{a} << "" << false << QStringList{QStringLiteral("save question")};
        // Two projects arrive before the screens are known, and b replaces a. The signal is then
        // sent twice, yet the log must show a single "load" for b.
        QTest::newRow("before the screens settle: the last one, once, no question")
            << 0 << false << QStringList{a, b} << "" << true << QStringList{QStringLiteral("load ") + b};
    }

    void openProject()
    {
        QFETCH(int, cloudMode);
        QFETCH(bool, ready);
        QFETCH(QStringList, urls);
        QFETCH(QString, dialogAnswer);
        QFETCH(bool, saveAnswer);
        QFETCH(QStringList, expected);

        Shell shell = openShell();
        QVERIFY(shell.window);
        QVERIFY(shell.workspace);
        // Mode and save answer are set before the first signal or request, so that the window
        // finds them in place when it asks.
        shell.workspace->setProperty("cloudMode", cloudMode);
        shell.workspace->setProperty("saveAnswer", saveAnswer);
        if (ready)
            QVERIFY(QMetaObject::invokeMethod(shell.workspace, "screenDetected"));

        for (const QString &url : std::as_const(urls))
            QVERIFY(QMetaObject::invokeMethod(shell.window.get(), "openProject",
                                              Q_ARG(QVariant, QVariant::fromValue(QUrl(url)))));

        QObject *dialog = shell.window->findChild<QObject *>(QStringLiteral("leaveRoomDialog"));
        QVERIFY(dialog);
        QCOMPARE(dialog->property("opened").toBool(), !dialogAnswer.isEmpty());
        if (!dialogAnswer.isEmpty())
            QVERIFY(QMetaObject::invokeMethod(dialog, qPrintable(dialogAnswer)));
        if (!ready) {
            // Until the screens are detected nothing may reach the workspace, not even the save
            // question.
            QCOMPARE(workspaceLog(shell), QStringList());
            QVERIFY(QMetaObject::invokeMethod(shell.workspace, "screenDetected"));
            QVERIFY(QMetaObject::invokeMethod(shell.workspace, "screenDetected"));
        }
        QCOMPARE(workspaceLog(shell), expected);
        // A popup can stay visible for a while after it was told to close, so its disappearance is
        // polled.
        QTRY_VERIFY(!dialog->property("visible").toBool());
        if (dialogAnswer == QLatin1String("rejected"))
            QCOMPARE(shell.workspace->property("cloudMode").toInt(), 2);
    }

    // A project named at start has its later pages held while the splash is up, and let go
    // once the window has drawn a frame after it; one opened later is never held.
    void projectNamedAtStartHoldsLaterPagesUntilTheWindowShows()
    {
        // The splash is switched on here, unlike in the other tests, because holding back pages is
        // tied to it.
        Shell shell = openShell(fixture("StandInFloating.qml"), true);
        QVERIFY(shell.window);
        QVERIFY(shell.workspace);
        const QString a = QStringLiteral("file:///d/a.mirvale");
        const QString b = QStringLiteral("file:///d/b.mirvale");
        QVERIFY(QMetaObject::invokeMethod(shell.window.get(), "openProject", Q_ARG(QVariant, QVariant::fromValue(QUrl(a)))));
        QVERIFY(QMetaObject::invokeMethod(shell.workspace, "screenDetected"));
        // The hold has to come before the load, otherwise the later pages could start loading
        // first. There is no save question, as the project came before the screens had settled.
        QCOMPARE(workspaceLog(shell), (QStringList{QStringLiteral("later pages held"), QStringLiteral("load ") + a}));
        QVERIFY(!shell.window->isVisible());

        // The splash has to end and a frame be drawn first, which can take long on a slow machine,
        // hence the wait of up to 30 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(workspaceLog(shell).contains(QStringLiteral("later pages let go")), 30000);
        QVERIFY(shell.window->isVisible());

        QVERIFY(QMetaObject::invokeMethod(shell.window.get(), "openProject", Q_ARG(QVariant, QVariant::fromValue(QUrl(b)))));
        // The full log shows one hold and one release, both for the first project. The second adds
        // just a save question and its load.
        QCOMPARE(workspaceLog(shell), (QStringList{QStringLiteral("later pages held"), QStringLiteral("load ") + a,
                                                   QStringLiteral("later pages let go"),
                                                   QStringLiteral("save question"), QStringLiteral("load ") + b}));
    }
};

QTEST_MAIN(TestRootWindow)
#include "tst_rootwindow.moc"
