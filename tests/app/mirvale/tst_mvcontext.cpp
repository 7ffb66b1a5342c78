/*
 * Exercises one process-wide context object, mostly through the singleton that the rest of the
 * program would use. initTestCase points the home folder, the settings and the built-in options at
 * private places, plants leftover files and installs the factory, and the tests then fetch the
 * context through KelboContext::instance(). Options, settings, PATH and the current folder belong
 * to the whole process, so what one test changes can reach the next, and the declaration order of
 * the tests matters for the settings. cleanupTestCase destroys the context while the home folder
 * still exists.
 */
#include <QtTest>

#include "LogCapture.h"
#include "MvContext.h"
#include "XEnvironment.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSettings>
#include <QTemporaryDir>

// The application context built on a private home folder with the built-in environment options.
class TestMvContext : public QObject
{
    Q_OBJECT

private:
    // Home folder for the whole run. It is removed together with the test object, which is after
    // cleanupTestCase has destroyed the context that uses it.
    QTemporaryDir m_home;

    QString homeFile(const QString &relative) const { return m_home.filePath(relative); }

    // Creates missing parent folders first, so callers can name nested paths such as
    // temp/old/left.png. A failing QVERIFY in here marks the test as failed but returns only from
    // this helper; the caller goes on.
    static void writeFile(const QString &path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Has to be set before a context can be built, so that the context and homeFile() mean the
        // same folder.
        qputenv("MIRVALE_HOME", m_home.path().toLocal8Bit());
        // From here on QStandardPaths answers with its test locations, which keeps the run away
        // from the user's own folders.
        QStandardPaths::setTestModeEnabled(true);
        QSettings().clear(); // settings written by an earlier run of this test
        XEnvironment::initialize(QStringLiteral("Mirvale"));
        // Leftovers of an earlier run, before the context exists.
        writeFile(homeFile(QStringLiteral("temp/old/left.png")));
        // Unlike the file under temp, these two must survive the start of the context;
        // temporaryFolderStartsEmptyOthersKeepTheirFiles checks both sides.
        writeFile(homeFile(QStringLiteral("template/board.png")));
        writeFile(homeFile(QStringLiteral("watermark/logo.png")));
        MvContext::installFactory();
    }

    void factoryInstalledTwiceMakesOneContext()
    {
        MvContext::installFactory();
        auto *context = qobject_cast<MvContext *>(KelboContext::instance());
        QVERIFY(context);
        QCOMPARE(KelboContext::instance(), context);
    }

    void temporaryFolderStartsEmptyOthersKeepTheirFiles()
    {
        // Makes sure the context exists even when this test function is run on its own, because
        // emptying the temporary folder is part of its start.
        KelboContext::instance();
        QVERIFY(QFileInfo(homeFile(QStringLiteral("temp"))).isDir());
        QVERIFY(!QFileInfo::exists(homeFile(QStringLiteral("temp/old/left.png"))));
        QVERIFY(QFileInfo::exists(homeFile(QStringLiteral("template/board.png"))));
        QVERIFY(QFileInfo::exists(homeFile(QStringLiteral("watermark/logo.png"))));
    }

    void folderUrlsEndWithSlash()
    {
        auto *context = qobject_cast<MvContext *>(KelboContext::instance());
        // The slash lets QML append a bare file name to the text. With it, "page.png" lands in
        // temp/page.png; without it the same text would become temppage.png in the home folder,
        // and the absolutePath comparison below would fail.
        const QUrl temp = context->tempFolder();
        QVERIFY(temp.toString().endsWith(QLatin1Char('/')));
        const QUrl file(temp.toString() + QStringLiteral("page.png"));
        QCOMPARE(QFileInfo(file.toLocalFile()).absolutePath(), QFileInfo(homeFile(QStringLiteral("temp"))).absoluteFilePath());
        QCOMPARE(context->tempDir().absolutePath(), QFileInfo(homeFile(QStringLiteral("temp"))).absoluteFilePath());
        QVERIFY(context->templateFolder().toString().endsWith(QLatin1String("/template/")));
        QVERIFY(context->watermarkFolder().toString().endsWith(QLatin1String("/watermark/")));
    }

    // The shipped libraries lie beside the program: their paths are under its folder, never
    // at the root of the file system.
    void applicationResourceFolderIsBesideTheProgram()
    {
        auto *context = qobject_cast<MvContext *>(KelboContext::instance());
        const QUrl folder = context->applicationResourceFolder();
        QVERIFY(folder.isLocalFile());
        QVERIFY(folder.toString().endsWith(QLatin1Char('/')));
        QCOMPARE(QDir(folder.toLocalFile()).absolutePath(), QDir(QCoreApplication::applicationDirPath()).absolutePath());

        QQmlEngine engine;
        QQmlComponent component(&engine);
        // Builds paths in both ways open to QML: templates through urlFolderResolved, model by
        // plain text joining, which relies on the folder's trailing slash. Only the resulting
        // paths are compared, so neither the folder nor the model has to exist.
        component.setData("import QtQml\nimport Mirvale 1.0\nQtObject {"
                          " property url templates: MVLContext.urlFolderResolved(MVLContext.applicationResourceFolder, 'default-templates/');"
                          " property string model: MVLContext.applicationResourceFolder + 'default-3DModels/math_1_clock.fbx' }",
                          QUrl());
        QScopedPointer<QObject> paths(component.create());
        QVERIFY2(paths, qPrintable(component.errorString()));
        const QString programFolder = QCoreApplication::applicationDirPath();
        QCOMPARE(QFileInfo(paths->property("templates").toUrl().toLocalFile()).absoluteFilePath(),
                 QDir(programFolder).absoluteFilePath(QStringLiteral("default-templates/")));
        QCOMPARE(QUrl(paths->property("model").toString()).toLocalFile(),
                 QDir(programFolder).absoluteFilePath(QStringLiteral("default-3DModels/math_1_clock.fbx")));
    }

    // The scientific calculator is there when galculator or gnome-calculator is on PATH.
    void scientificCalculatorFoundOnPath_data()
    {
        QTest::addColumn<QStringList>("programs");
        QTest::addColumn<bool>("available");
        QTest::newRow("galculator") << QStringList{QStringLiteral("galculator")} << true;
        QTest::newRow("gnome-calculator") << QStringList{QStringLiteral("gnome-calculator")} << true;
        QTest::newRow("another calculator") << QStringList{QStringLiteral("kcalc")} << false;
        QTest::newRow("none") << QStringList() << false;
    }

    void scientificCalculatorFoundOnPath()
    {
        QFETCH(QStringList, programs);
        QFETCH(bool, available);
        // This folder becomes the whole PATH during the lookup, so a calculator installed on the
        // machine cannot influence any row.
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        for (const QString &name : programs) {
            QFile program(bin.filePath(name));
            QVERIFY(program.open(QIODevice::WriteOnly));
            program.write("#!/bin/sh\nexit 0\n");
            program.close();
            // A PATH lookup accepts only executable files, so without this bit the two positive
            // rows would find nothing.
            QVERIFY(program.setPermissions(program.permissions() | QFileDevice::ExeOwner));
        }
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", bin.path().toLocal8Bit());
        auto *context = qobject_cast<MvContext *>(KelboContext::instance());
        const bool found = context->scientificCalculatorAvailable();
        // PATH goes back before the comparison, because QCOMPARE returns from the test on failure
        // and would leave the later tests with the scratch PATH.
        qputenv("PATH", path);
        QCOMPARE(found, available);
    }

    void defaultFont_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("family");
        QTest::newRow("full locale name first") << "zh_TW" << "Noto Sans";
        QTest::newRow("language only") << "de_AT" << "Sans For German";
        QTest::newRow("neither") << "fr_FR" << "Be Vietnam Pro";
    }

    void defaultFont()
    {
        QFETCH(QString, locale);
        QFETCH(QString, family);
        // The German family is stored under the bare language, so de_AT can reach it only after
        // its full name has found nothing. fr_FR has no entry in either form and ends at the
        // default family.
        XEnvironment::setVar(QStringLiteral("font.sans-serif.de"), QStringLiteral("Sans For German"));
        QCOMPARE(MvContext::fontForLocale(locale), family);
    }

    void urlValid_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("file url with drive") << "file:///C:/a.png" << true;
        QTest::newRow("https") << "https://host/y" << true;
        // QUrl itself accepts this text as a relative URL, so urlValid has to be stricter than
        // QUrl::isValid().
        QTest::newRow("bare file name") << "a.png" << false;
        QTest::newRow("empty") << "" << false;
    }

    void urlValid()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        auto *context = qobject_cast<MvContext *>(KelboContext::instance());
        QCOMPARE(context->urlValid(text), valid);
    }

    void folderDeleteRefusesWhatIsNoFolderUrl_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::newRow("empty") << QUrl();
        QTest::newRow("remote") << QUrl(QStringLiteral("https://host/folder/"));
        QTest::newRow("relative") << QUrl(QStringLiteral("folder"));
        QTest::newRow("root") << QUrl(QStringLiteral("file:///"));
    }

    // An empty or relative path resolves against the current folder. The test therefore steps into
    // a scratch folder holding keep.txt, so a deletion that was wrongly carried out would strike
    // there and be noticed.
    void folderDeleteRefusesWhatIsNoFolderUrl()
    {
        QFETCH(QUrl, url);
        QTemporaryDir work;
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(work.path()));
        writeFile(work.filePath(QStringLiteral("keep.txt")));
        auto *context = qobject_cast<MvContext *>(KelboContext::instance());
        QVERIFY(!context->urlFolderDelete(url));
        QVERIFY(QFileInfo::exists(work.filePath(QStringLiteral("keep.txt"))));
        // Leaves the scratch folder before work goes out of scope and removes it.
        QDir::setCurrent(before);
    }

    void folderListAndDelete()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("b.png")));
        writeFile(dir.filePath(QStringLiteral("A.png")));
        writeFile(dir.filePath(QStringLiteral("c.txt")));
        auto *context = qobject_cast<MvContext *>(KelboContext::instance());
        const QUrl folder = QUrl::fromLocalFile(dir.path());
        // b.png was written first, so the expected order comes from sorting and not from creation.
        // The name filter drops c.txt, while the call without a filter below counts all three
        // files.
        QCOMPARE(context->urlFolderEntryList(folder, {QStringLiteral("*.png")}),
                 (QStringList{QStringLiteral("A.png"), QStringLiteral("b.png")}));
        QCOMPARE(context->urlFolderEntryList(folder).size(), 3);
        // The folder still holds its three files here, so the deletion has to take the contents
        // along.
        QVERIFY(context->urlFolderDelete(folder));
        QVERIFY(!QFileInfo::exists(dir.path()));
    }

    void qmlSelectors_data()
    {
        QTest::addColumn<QVariant>("pdfTool");
        QTest::addColumn<bool>("noImportor");
        // An invalid QVariant stands for an option that is not set. It must give the same result
        // as "false": only "true" keeps no_importor out of the selectors.
        QTest::newRow("absent") << QVariant() << true;
        QTest::newRow("false") << QVariant(QStringLiteral("false")) << true;
        QTest::newRow("true") << QVariant(QStringLiteral("true")) << false;
    }

    void qmlSelectors()
    {
        QFETCH(QVariant, pdfTool);
        QFETCH(bool, noImportor);
        // Only the plain key: no platform variant may answer for it in this test.
        XEnvironment::setVar(QStringLiteral("using.pdf-tool.linux"), QVariant());
        XEnvironment::setVar(QStringLiteral("using.pdf-tool"), pdfTool);
        QStringList selectors;
        KelboContext::instance()->onQmlFeatures(selectors);
        QCOMPARE(selectors.contains(QStringLiteral("no_importor")), noImportor);
    }

    // Recording grabs an X11 screen: on any other platform the recorder stays off even when the
    // option asks for it.
    void recorderNeedsX11()
    {
        // Clears the platform variant so that the plain key set below is the one that answers. The
        // outcome also depends on the test itself running on a platform other than X11.
        XEnvironment::setVar(QStringLiteral("using.screen.recorder.linux"), QVariant());
        XEnvironment::setVar(QStringLiteral("using.screen.recorder"), QStringLiteral("true"));
        // Has to exist before onQmlFeatures runs in order to see its log line. The count of 1 also
        // rules out the same notice being logged twice.
        LogCapture log;
        QStringList selectors;
        KelboContext::instance()->onQmlFeatures(selectors);
        QVERIFY(selectors.contains(QStringLiteral("no_recorder")));
        QCOMPARE(log.count(QStringLiteral("[SKIP] screen recorder off")), 1);
        // Options outlive the test function, so the recorder request is taken back for whatever
        // runs next.
        XEnvironment::setVar(QStringLiteral("using.screen.recorder"), QVariant());
    }

    void settingsCatalogueDefaults_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("quality") << "importQuality" << QVariant(0);
        QTest::newRow("guide lines") << "drawAuxiliaryLine" << QVariant(true);
        QTest::newRow("watermark at bottom") << "isWatermarkOnBottom" << QVariant(true);
        QTest::newRow("privacy") << "agreePrivacyPolicy" << QVariant(0);
        QTest::newRow("licence date") << "EULAUpdatedDate" << QVariant(QStringLiteral("0"));
        QTest::newRow("colours") << "customColorList" << QVariant(QVariantList());
        QTest::newRow("unknown key") << "noSuchSetting" << QVariant();
    }

    // Relies on the cleared settings from initTestCase and on running before
    // settingsReadBackAsTheCatalogueType, which stores other values under drawAuxiliaryLine and
    // agreePrivacyPolicy. An unknown key has no default and gives an invalid QVariant.
    void settingsCatalogueDefaults()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QCOMPARE(KelboContext::instance()->setting(key), value);
    }

    void settingsReadBackAsTheCatalogueType_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("written");
        QTest::addColumn<QVariant>("read");
        QTest::newRow("bool false") << "drawAuxiliaryLine" << QVariant(false) << QVariant(false);
        QTest::newRow("int") << "exportQuality" << QVariant(1) << QVariant(1);
        // QML numbers may arrive as double, so 2.0 is written, while the catalogue holds an
        // integer and must hand back 2.
        QTest::newRow("number from QML") << "agreePrivacyPolicy" << QVariant(2.0) << QVariant(2);
        // A list with a single element is the delicate case: QSettings can return it as a plain
        // string, yet the caller has to get a list again.
        QTest::newRow("one colour") << "customBgColorList" << QVariant(QVariantList{QStringLiteral("#ff0000")})
                                    << QVariant(QVariantList{QStringLiteral("#ff0000")});
    }

    void settingsReadBackAsTheCatalogueType()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, written);
        QFETCH(QVariant, read);
        KelboContext *context = KelboContext::instance();
        context->setSetting(key, written);
        QSettings().sync();
        const QVariant value = context->setting(key);
        // The type is compared separately because QVariant equality converts between numbers:
        // QVariant(2.0) equals QVariant(2), so the value check alone would miss a wrong type.
        QCOMPARE(value.metaType(), read.metaType());
        QCOMPARE(value, read);
    }

    void qmlSeesTheOneContext()
    {
        // This engine dies at the end of the function. QML engines can own the objects they hand
        // out, which is why cleanupTestCase checks afterwards that the context is still there.
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQml\nimport Mirvale 1.0\nQtObject { property var context: MVLContext; "
                          "property string temp: MVLContext.tempFolder }",
                          QUrl());
        QScopedPointer<QObject> first(component.create());
        // A second object from the same component shows that QML is given the existing C++
        // instance each time and not a new one for each user.
        QScopedPointer<QObject> second(component.create());
        QVERIFY2(first, qPrintable(component.errorString()));
        QCOMPARE(first->property("context").value<QObject *>(), KelboContext::instance());
        QCOMPARE(second->property("context").value<QObject *>(), KelboContext::instance());
        QVERIFY(first->property("temp").toString().endsWith(QLatin1String("/temp/")));
    }

    void cleanupTestCase()
    {
        // The engine of the last test must not have taken the context with it.
        QVERIFY(qobject_cast<MvContext *>(KelboContext::instance()));
        // Destroyed explicitly while the home folder and the application object are still alive,
        // not at some point during program exit.
        KelboContext::destroyInstance();
    }
};

#include "MvTestFamily.h"
MV_TEST_MAIN(TestMvContext)
#include "tst_mvcontext.moc"
