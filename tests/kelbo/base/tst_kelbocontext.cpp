/*
 * Drives the one KelboContext instance through its public calls, from C++ and from small QML
 * components, and compares what comes back. initTestCase first moves home folder and settings into
 * a temporary directory, so it has to run before anything creates the instance or a QSettings.
 * Each test fetches the instance by instance(), and cleanup destroys it, so pending posts, an
 * engine or a window do not reach the next test. The settings file does outlive a test: the
 * settings tests write to it, make Qt forget its cached values and read again.
 */
#include <QtTest>

#include "KelboContext.h"
#include "XEnvironment.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>

// The application context: typed settings across a fresh read of the settings file, the
// factory, colour texts, keyed posting and the QML-facing forms.
class TestKelboContext : public QObject
{
    Q_OBJECT

private:
    // Everything written by the tests lies below this directory: home, settings file and copied
    // files.
    QTemporaryDir m_dir;

    // A QSettings without arguments finds its file by the organisation, application, default
    // format and path set in initTestCase, so the name is right after that and not before.
    static QString settingsFile() { return QSettings().fileName(); }

    // Makes the next QSettings parse the file's text again, as the next run of the program would,
    // instead of reusing the typed values Qt keeps in memory for a file it wrote itself.
    static void forgetCachedSettings()
    {
        // The file has to be open for its time to be set; ReadWrite allows that without cutting
        // its content.
        QFile file(settingsFile());
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Qt reads a settings file again when its size or time differs from what it recorded. A
        // whole hour is a clear difference even where file times are coarse.
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                 QFileDevice::FileModificationTime));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The home folder does not exist yet; tempDirIsUnderHome expects the temporary folder
        // below this path.
        qputenv("MIRVALE_HOME", m_dir.filePath(QStringLiteral("home")).toUtf8());
        QCoreApplication::setOrganizationName(QStringLiteral("KelboTests"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_kelbocontext"));
        // These lines come before the first QSettings, since format and path apply to objects made
        // afterwards. A QSettings made earlier would use the user's own file.
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.filePath(QStringLiteral("config")));
        XEnvironment::initialize(QStringLiteral("KelboContextTest"));
        // A plain object type of our own: the tests need no QML module beyond the engine.
        qmlRegisterType<QObject>("KelboTest", 1, 0, "Holder");
    }

    // Runs after every test and every data row. A test that gives the context an engine, a window
    // or a factory still has to take it back itself, because those belong to the test function and
    // are gone before this is called.
    void cleanup() { KelboContext::destroyInstance(); }

    void settingsReadBackTyped_data()
    {
        // The type of def is the type asked for, written is what goes into the file, and expected
        // has to match in type and value.
        QTest::addColumn<QVariant>("def");
        QTest::addColumn<QVariant>("written");
        QTest::addColumn<QVariant>("expected");
        const QStringList colours{"#ff0000", "#00ff00"};
        // Default and written value differ here, so a context that just gave the default back
        // would fail. The next rows do the same.
        QTest::newRow("bool false") << QVariant(true) << QVariant(false) << QVariant(false);
        QTest::newRow("bool true") << QVariant(false) << QVariant(true) << QVariant(true);
        // Reads the text "1" with an int default; coming back as text or as a bool would fail the
        // type check.
        QTest::newRow("int 1") << QVariant(0) << QVariant(1) << QVariant(1);
        QTest::newRow("string") << QVariant(QString()) << QVariant("Be Vietnam Pro")
                                << QVariant("Be Vietnam Pro");
        QTest::newRow("colour list") << QVariant(QStringList()) << QVariant(colours) << QVariant(colours);
        // An INI file writes a list of one entry like a plain string, so it is read as a string.
        // The default's type has to turn it back into a list, which the row with two colours does
        // not show.
        QTest::newRow("one-colour list") << QVariant(QStringList()) << QVariant(QStringList{"#8241ff"})
                                         << QVariant(QStringList{"#8241ff"});
        // The same stored colours as in the list row, but the default is a QVariantList, so the
        // result has to be one too.
        QTest::newRow("variant list of colours") << QVariant(QVariantList()) << QVariant(colours)
                                                 << QVariant(QVariantList{"#ff0000", "#00ff00"});
        QTest::newRow("double") << QVariant(0.0) << QVariant(0.75) << QVariant(0.75);
        // The stored text cannot become an int, so the default 5 comes back, not the 0 of a failed
        // conversion.
        QTest::newRow("text where int expected") << QVariant(5) << QVariant("abc") << QVariant(5);
        // An invalid default names no type, so the stored value is given as it is.
        QTest::newRow("no default keeps stored text") << QVariant() << QVariant("x") << QVariant("x");
    }

    void settingsReadBackTyped()
    {
        QFETCH(QVariant, def);
        QFETCH(QVariant, written);
        QFETCH(QVariant, expected);
        KelboContext *context = KelboContext::instance();
        // The row's name is part of the key, as in "typed/int 1", so a row cannot read what
        // another one wrote.
        const QString key = QStringLiteral("typed/") + QString::fromLatin1(QTest::currentDataTag());
        context->setSetting(key, written);
        forgetCachedSettings();
        const QVariant value = context->setting(key, def);
        // Types are compared first because QVariant's equality converts between numbers: an int 1
        // and a double 1.0 would count as equal.
        QCOMPARE(value.metaType(), expected.metaType());
        QCOMPARE(value, expected);
    }

    void settingsWrittenByAnotherRun()
    {
        // The settings file as a previous run left it: every value is text.
        {
            // The inner block closes the file before its time is changed, so the later write on
            // closing cannot undo that.
            QFile file(settingsFile());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // Keys under [General] are read without a group name, which is why the calls below ask
            // for plain "usingWatermark".
            file.write("[General]\nusingWatermark=false\nimportQuality=2\n");
        }
        forgetCachedSettings();
        KelboContext *context = KelboContext::instance();
        // The default is the opposite of the stored value: the text "false" has to come back as
        // the bool false, not as the default true or as a non-empty string.
        QCOMPARE(context->setting(QStringLiteral("usingWatermark"), true), QVariant(false));
        QCOMPARE(context->setting(QStringLiteral("importQuality"), 1), QVariant(2));
        QCOMPARE(context->setting(QStringLiteral("absent"), 7), QVariant(7));
    }

    void settingsFromQml()
    {
        // Values and defaults coming from JavaScript: the stored "false" must be false in QML,
        // and an array must come back as an array.
        KelboContext *context = KelboContext::instance();
        QQmlEngine engine;
        // The name has to be known before the component is created, as the functions below look up
        // ctx. The engine does not take ownership; cleanup destroys the context.
        engine.rootContext()->setContextProperty(QStringLiteral("ctx"), context);
        QQmlComponent component(&engine);
        component.setData(QByteArray(
            "            import KelboTest\n"
            "            Holder {\n"
            "                function run() {\n"
            "                    ctx.setSetting(\"qml/flag\", false)\n"
            "                    ctx.setSetting(\"qml/colors\", [\"#112233\"])\n"
            "                    return true\n"
            "                }\n"
            "                function read() {\n"
            "                    const flag = ctx.setting(\"qml/flag\", true)\n"
            "                    const colors = ctx.setting(\"qml/colors\", [])\n"
            "                    return [flag === false, Array.isArray(colors) || typeof colors === \"object\",\n"
            "                            colors.length, colors[0]]\n"
            "                }\n"
            "            }\n"), QUrl());
        // Declared after the engine, so the object is destroyed before it.
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QVariant ok;
        // Functions without types in QML are called with QVariant results, also where they return
        // a bool or an array.
        QVERIFY(QMetaObject::invokeMethod(object.get(), "run", Q_RETURN_ARG(QVariant, ok)));
        // Stands between run and read so that the values pass through the file's text. Without it,
        // read could get the typed values still in memory.
        forgetCachedSettings();
        QVariant result;
        QVERIFY(QMetaObject::invokeMethod(object.get(), "read", Q_RETURN_ARG(QVariant, result)));
        const QVariantList values = result.toList();
        QCOMPARE(values.size(), 4);
        // The strict comparison in QML matters: a stored text "false" would be truthy there and
        // switch the flag on.
        QCOMPARE(values.at(0), QVariant(true));
        QCOMPARE(values.at(1), QVariant(true));
        // The list has one entry, which the file holds as plain text. A length of 1 shows that it
        // came back as a list; a string would give its 7 characters.
        QCOMPARE(values.at(2).toInt(), 1);
        QCOMPARE(values.at(3).toString(), QStringLiteral("#112233"));
    }

    void factoryMakesOneInstance()
    {
        // Counts the factory's calls: one for the first two instance() calls, a second one after
        // the destroy.
        int made = 0;
        KelboContext::setFactory([&made] {
            ++made;
            auto *context = new KelboContext;
            context->setObjectName(QStringLiteral("made-by-factory"));
            return context;
        });
        KelboContext *first = KelboContext::instance();
        QCOMPARE(KelboContext::instance(), first);
        QCOMPARE(made, 1);
        QCOMPARE(first->objectName(), QStringLiteral("made-by-factory"));

        KelboContext::destroyInstance();
        // Asking whether there is an instance must not create one.
        QVERIFY(!KelboContext::hasInstance());
        QVERIFY(KelboContext::instance() != nullptr);
        // Destroying the instance keeps the factory, so the next call to instance() uses it again.
        QCOMPARE(made, 2);
        // The factory holds a reference to the local counter and has to go before this function
        // ends; cleanup destroys the instance but leaves the factory.
        KelboContext::setFactory({});
    }

    void colorHex_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("expected");
        QTest::newRow("opaque") << QColor(0x82, 0x41, 0xFF) << "#8241ff";
        QTest::newRow("black") << QColor(Qt::black) << "#000000";
        // Alpha comes first when the colour is not opaque: 0x80 in front of ab, cd, ef gives
        // "#80abcdef". An opaque colour has six digits.
        QTest::newRow("half transparent") << QColor(0xAB, 0xCD, 0xEF, 0x80) << "#80abcdef";
        QTest::newRow("fully transparent") << QColor(0, 0, 0, 0) << "#00000000";
        // An invalid colour gives an empty text, which keeps it apart from black.
        QTest::newRow("invalid") << QColor() << "";
    }

    void colorHex()
    {
        QFETCH(QColor, color);
        QFETCH(QString, expected);
        KelboContext *context = KelboContext::instance();
        QCOMPARE(context->colorHex(color), expected);
        // The way back is checked for valid colours, with alpha: "#80abcdef" has to give 0x80
        // again. The empty text of an invalid colour has no colour to compare with.
        if (color.isValid())
            QCOMPARE(context->asColor(expected), color);  // the stored text reads back
    }

    void asColorOfBadText()
    {
        KelboContext *context = KelboContext::instance();
        // Two digits fit no hexadecimal colour form, so the result is invalid and not a guess.
        QVERIFY(!context->asColor(QStringLiteral("#12")).isValid());
        QVERIFY(!context->asColor(QString()).isValid());
        QCOMPARE(context->asColor(QStringLiteral("red")), QColor(Qt::red));
    }

    void uniquePostReplacesThePendingOne()
    {
        KelboContext *context = KelboContext::instance();
        // Posts are kept by owner and key together, so both posts below have to name this object
        // to meet.
        QObject owner;
        QStringList ran;
        context->postUniqueLater(&owner, QStringLiteral("save"), 10, [&ran] { ran << "first"; });
        context->postUniqueLater(&owner, QStringLiteral("save"), 10, [&ran] { ran << "second"; });
        QVERIFY(context->postContains(&owner, QStringLiteral("save")));
        // Waits for the first run, whichever function that is; the list compared below tells which
        // one it was.
        QTRY_COMPARE(ran.size(), 1);
        // Three times the delay of 10 ms: had the replaced function stayed in the queue, it would
        // have run by now and the list would have two entries.
        QTest::qWait(30);
        QCOMPARE(ran, QStringList{"second"});

        context->post(&owner, QStringLiteral("drop"), [&ran] { ran << "dropped"; });
        context->postCancel(&owner, QStringLiteral("drop"));
        QVERIFY(!context->postContains(&owner, QStringLiteral("drop")));
        // Gives the cancelled function time to run if it were still pending, since the list would
        // be unchanged right after the call in any case.
        QTest::qWait(20);
        QCOMPARE(ran, QStringList{"second"});
    }

    void qmlPostLaterCallsTheFunction()
    {
        KelboContext *context = KelboContext::instance();
        QQmlEngine engine;
        // The functions passed from QML run later through the context, which gets the engine for
        // that before the component calls it.
        context->setEngine(&engine);
        engine.rootContext()->setContextProperty(QStringLiteral("ctx"), context);
        QQmlComponent component(&engine);
        component.setData(QByteArray(
            "            import KelboTest\n"
            "            Holder {\n"
            "                id: root\n"
            "                property int calls: 0\n"
            "                function run() {\n"
            "                    ctx.postLater(root, 5, function() { calls += 1 })\n"
            "                    ctx.postLater(root, 5, 42)   // not a function: ignored\n"
            "                    ctx.postUniqueLater(root, \"k\", 5, function() { calls += 10 })\n"
            "                    ctx.postUniqueLater(root, \"k\", 5, function() { calls += 100 })\n"
            "                }\n"
            "            }\n"), QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QVERIFY(QMetaObject::invokeMethod(object.get(), "run"));
        // The amounts tell which functions ran: 1 from the plain post and 100 from the second
        // keyed one make 101. If the first keyed function were not replaced, the sum would be 111.
        QTRY_COMPARE(object->property("calls").toInt(), 101);
        // The engine is local and the context lives until cleanup, so the context must let go of
        // it here.
        context->setEngine(nullptr);
    }

    void urlHelpers()
    {
        KelboContext *context = KelboContext::instance();
        // No such file exists; these helpers work on the address alone.
        const QUrl file = QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("a/b/photo.tar.png")));
        QCOMPARE(context->urlFileName(file, true), QStringLiteral("photo.tar.png"));
        // Just the last suffix is dropped, so "photo.tar.png" becomes "photo.tar", matching the
        // suffix "png" below.
        QCOMPARE(context->urlFileName(file, false), QStringLiteral("photo.tar"));
        QCOMPARE(context->urlFileSuffix(file), QStringLiteral("png"));
        QCOMPARE(context->urlFolder(file), QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("a/b/"))));
        // The folder's address has no slash at its end. Plain URL resolving would replace its last
        // part, whereas here the relative path has to land inside the folder.
        QCOMPARE(context->urlFolderResolved(QUrl::fromLocalFile(m_dir.path()), QStringLiteral("x/y.png")),
                 QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("x/y.png"))));
        // Blanks alone give an empty address, not one with a blank host or path.
        QVERIFY(context->urlFromUserInput(QStringLiteral("   ")).isEmpty());
        QCOMPARE(context->urlFromUserInput(QStringLiteral("example.org")).host(),
                 QStringLiteral("example.org"));
    }

    void urlFileCopyAndDelete()
    {
        KelboContext *context = KelboContext::instance();
        const QString source = m_dir.filePath(QStringLiteral("source.txt"));
        {
            // Closed at the end of the block, so the content is written out before the copy reads
            // it.
            QFile file(source);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("content");
        }
        // Neither "made" nor "on" exists, so the copy has to create the folders.
        const QUrl target = QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("made/on/copy.txt")));
        QVERIFY(context->urlFileCopy(QUrl::fromLocalFile(source), target));
        // Seven bytes, the length of "content".
        QCOMPARE(context->urlFileSize(target), qint64(7));
        // QFile::copy refuses a target that exists, so replacing takes more than a bare call to
        // it.
        QVERIFY(context->urlFileCopy(QUrl::fromLocalFile(source), target));  // replaces

        // Covers one warning, the one of the refused copy below. The pattern fixes its start and
        // leaves the rest of the text open.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[FAIL\\] ")));
        QVERIFY(!context->urlFileCopy(QUrl(QStringLiteral("https://example.org/a.txt")), target));

        // Deleting only ever removes a local file: never a folder, never for a non-local URL.
        QVERIFY(!context->urlFileDelete(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("made")))));
        QVERIFY(!context->urlFileDelete(QUrl()));
        QVERIFY(context->urlFileDelete(target));
        // The refused copy and the refused deletes before this left the target in place, so it is
        // this one delete that removed it.
        QVERIFY(!context->urlFileExists(target));
        // The folder stays although its last file is gone.
        QVERIFY(QFileInfo::exists(m_dir.filePath(QStringLiteral("made/on"))));
    }

    // Presses, touches, keys and the wheel count as interaction; moving the pointer does not.
    void userInteractionFromInputEvents()
    {
        KelboContext *context = KelboContext::instance();
        QQuickWindow window;
        window.resize(200, 200);
        // The context has to know the window before the events are sent, since it counts what
        // arrives there.
        context->setWindow(&window);
        QSignalSpy interactions(context, &KelboContext::userInteration);
        QTest::mouseMove(&window, QPoint(50, 50));
        QCOMPARE(interactions.count(), 0);
        QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(50, 50));
        QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(50, 50));
        // Press and release together count once. The key click below is a press and a release as
        // well and also adds one.
        QCOMPARE(interactions.count(), 1);
        QTest::keyClick(&window, Qt::Key_A);
        QCOMPARE(interactions.count(), 2);
        // An angle of 120 is one notch of a common mouse wheel. The event is built by hand and
        // sent directly, so it is handled before the count is compared.
        QWheelEvent wheel(QPointF(50, 50), QPointF(50, 50), {}, QPoint(0, 120), Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&window, &wheel);
        QCOMPARE(interactions.count(), 3);
        // The window is local and goes before cleanup destroys the context, so the context must
        // not keep it.
        context->setWindow(nullptr);
    }

    void tempDirIsUnderHome()
    {
        const QDir temp = KelboContext::instance()->tempDir();
        // Both sides are made absolute, so that a different spelling of the same folder does not
        // count as a difference.
        QCOMPARE(temp.absolutePath(), QDir(m_dir.filePath(QStringLiteral("home/temp"))).absolutePath());
    }
};

#include "MvTestFamily.h"
MV_TEST_MAIN(TestKelboContext)
#include "tst_kelbocontext.moc"
