/*
 * Compiles short QML texts and the files named in the compiled-in qmldir descriptions, then
 * compares errors, meta-objects, pointers and header lines with fixed expectations. Nearly every
 * test builds its own engine through makeEngine, so types loaded by one test are not left over in
 * the next. initTestCase must run first, because it installs the environment and the context
 * factory that later tests rely on. The last test leaves this process and runs a copied program
 * beside a prepared folder, judging it by its exit code and its error output.
 */
#include <QtTest>

#include "KelboContext.h"
#include "MvContext.h"
#include "MvDataCollection.h"
#include "MvSceneImport.h"
#include "XEnvironment.h"

#include <QDirIterator>
#include <QPointer>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>

#include <memory>

// How the program's classes and QML files reach QML: names, kinds and reasons per module, the
// C++ singletons, every module's description and files as the resources hold them, and the
// resources winning over a "qml" folder on disk.
class TestQmlRegistration : public QObject
{
    Q_OBJECT

private:
    // A member rather than a local, so the folder that MIRVALE_HOME points to stays until the last
    // test has run; its destructor then removes it.
    QTemporaryDir m_home;

    // The import path makes "import Mirvale.Views 1.0" resolve to the qmldir under
    // :/qml/Mirvale/Views. The caller owns the engine and must declare it before its components
    // and objects, so that they are destroyed first.
    static std::unique_ptr<QQmlEngine> makeEngine()
    {
        auto engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:///qml"));
        return engine;
    }

    // Compiles a QML text without creating it; the component keeps the errors.
    static void compile(QQmlComponent &component, const QString &imports, const QString &body,
                        const QString &fileName = QStringLiteral("Probe.qml"))
    {
        // The URL only serves as the base address and name of the text in messages; no such file
        // has to exist. The line break ends the last import, so callers pass imports without one.
        component.setData((imports + QLatin1Char('\n') + body).toUtf8(),
                          QUrl(QStringLiteral("file:///registration/") + fileName));
    }

    // One file line of a qmldir, without its version. For "singleton Foo 1.0 Foo.qml" the name is
    // Foo, the file Foo.qml and singleton is true.
    struct QmldirEntry
    {
        QString name;
        QString file;
        bool singleton = false;
    };

    // A qmldir split into its two kinds of lines, so that a header can be compared as a whole
    // while the files are walked one at a time.
    struct Qmldir
    {
        QStringList header; // every line that is not a file line, in order
        QList<QmldirEntry> files;
    };

    // Sorts each line by its shape, not by its keyword. A file that cannot be opened gives an
    // empty result, which callers notice as a header that does not match or as an empty module
    // name.
    static Qmldir readQmldir(const QString &path)
    {
        Qmldir result;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return result;
        // Empty lines are dropped here. A line holding just spaces still yields one empty word
        // below, so constFirst() has something to return.
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString &line : lines) {
            const QStringList words = line.simplified().split(QLatin1Char(' '));
            // The optional first word is taken off before the three-word test. "singleton Foo 1.0
            // Foo.qml" has four words, of which three remain, and so passes as a file line just
            // like "Foo 1.0 Foo.qml".
            const bool singleton = words.constFirst() == QLatin1String("singleton");
            const QStringList rest = singleton ? words.mid(1) : words;
            // A file line: name, version and a file ending in .qml or .js.
            if (rest.size() == 3 && (rest.at(2).endsWith(QLatin1String(".qml")) || rest.at(2).endsWith(QLatin1String(".js"))))
                result.files.append({rest.at(0), rest.at(2), singleton});
            else
                result.header.append(line.simplified());
        }
        return result;
    }

    // Every folder under the resources' QML root that describes a module, the root included.
    static QStringList moduleFolders()
    {
        // The root module is stored as an empty string, the form that resourceFolder turns back
        // into the root path.
        QStringList folders;
        if (QFileInfo::exists(QStringLiteral(":/qml/Mirvale/qmldir")))
            folders.append(QString());
        // The iterator looks at direct subfolders and does not descend, so a qmldir two levels
        // down would not be found. Folders without a qmldir are passed over.
        QDirIterator it(QStringLiteral(":/qml/Mirvale"), QDir::Dirs | QDir::NoDotAndDotDot);
        while (it.hasNext()) {
            const QString folder = QFileInfo(it.next()).fileName();
            if (QFileInfo::exists(QStringLiteral(":/qml/Mirvale/%1/qmldir").arg(folder)))
                folders.append(folder);
        }
        // Sorting makes the order of the checks and of their messages independent of the iterator;
        // the root, being empty, comes first.
        folders.sort();
        return folders;
    }

    // The result ends in a slash in both cases, so callers append a file name directly: an empty
    // folder gives ":/qml/Mirvale/", and "Views" gives ":/qml/Mirvale/Views/".
    static QString resourceFolder(const QString &folder)
    {
        return folder.isEmpty() ? QStringLiteral(":/qml/Mirvale/") : QStringLiteral(":/qml/Mirvale/%1/").arg(folder);
    }

private Q_SLOTS:
    // Qt Test calls this once before the other tests. The variable and the test mode are set
    // before XEnvironment::initialize, and the factory is installed before any test asks for
    // KelboContext::instance(). Keep that order when adding steps.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("MIRVALE_HOME", m_home.path().toLocal8Bit());
        // Test mode moves the writable standard locations to separate test folders, which keeps
        // the user's own settings and data out of the run.
        QStandardPaths::setTestModeEnabled(true);
        XEnvironment::initialize(QStringLiteral("Mirvale"));
        MvContext::installFactory();
    }

    // Qt Test runs the function of the same name once for each row. The reason must match the
    // registered text exactly, so a changed wording needs a change here too.
    void uncreatableTypesGiveTheirReason_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("reason");
        const QString internal = QStringLiteral("internal class");
        const QString abstract = QStringLiteral("abstract class");
        QTest::newRow("module item map") << "Mirvale.Models" << "MvModuleItemMap" << internal;
        QTest::newRow("page list") << "Mirvale.Models" << "MvPageModelList" << internal;
        QTest::newRow("scene coordinator") << "Mirvale.Models" << "MVLSceneCoordinator" << abstract;
        QTest::newRow("shape model") << "Mirvale.Models" << "MVLShapeModel" << abstract;
        QTest::newRow("solid shape model") << "Mirvale.Models" << "MvSolidShapeModel" << abstract;
        QTest::newRow("stroke shape model") << "Mirvale.Models" << "MvStrokeShapeModel" << abstract;
        QTest::newRow("command") << "Mirvale.Models" << "MVLCommand" << internal;
        QTest::newRow("transaction") << "Mirvale.Models" << "MVLTransaction" << internal;
        QTest::newRow("shape border") << "Mirvale.Views" << "MVLShapeBorder" << internal;
        QTest::newRow("nano painter") << "Mirvale.Views" << "NanoShapePainter" << internal;
    }

    // Both probes stop at compiling. The first tries to create the type in a property value and
    // has to fail; the second only names it as a property type and has to succeed. Together they
    // tell a type that is registered as uncreatable from one that is unknown.
    void uncreatableTypesGiveTheirReason()
    {
        QFETCH(QString, module);
        QFETCH(QString, type);
        QFETCH(QString, reason);
        auto engine = makeEngine();
        QQmlComponent component(engine.get());
        compile(component, QStringLiteral("import QtQml\nimport %1 1.0").arg(module),
                QStringLiteral("QtObject { property var probe: %1 {} }").arg(type));
        // Checked before the list is read, so constFirst() below is reached just when there is an
        // error. Exactly one is expected: a failed import or a second complaint would also mean
        // that the probe went wrong.
        QVERIFY(component.isError());
        const QList<QQmlError> errors = component.errors();
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.constFirst().description(), reason);

        // The name itself is known to the module: it still serves as a property type.
        QQmlComponent typed(engine.get());
        // With null as the value nothing has to be created, so the ban on creation does not come
        // into play.
        compile(typed, QStringLiteral("import QtQml\nimport %1 1.0").arg(module),
                QStringLiteral("QtObject { property %1 probe: null }").arg(type));
        QVERIFY2(typed.isReady(), qPrintable(typed.errorString()));
    }

    // Creatable types come out as the class that the module promises under that name.
    void creatableTypesAreTheirClasses_data()
    {
        // The last column is the C++ class name that the meta-object reports. It may differ from
        // the QML name: MVLQRCode, for example, must turn out to be a KelboQrCode.
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("className");
        QTest::newRow("app update") << "Mirvale" << "MVLAppUpdate" << QByteArray("MvAppUpdate");
        QTest::newRow("recogniser") << "Mirvale" << "MVLMyScriptTool" << QByteArray("MvMyScriptTool");
        QTest::newRow("item") << "Mirvale.Models" << "MVLItemModel" << QByteArray("MvItemModel");
        QTest::newRow("page") << "Mirvale.Models" << "MVLPageModel" << QByteArray("MvPageModel");
        QTest::newRow("scene") << "Mirvale.Models" << "MVLSceneModel" << QByteArray("MvSceneModel");
        QTest::newRow("registry") << "Mirvale.Models" << "MVLModule" << QByteArray("MvModule");
        QTest::newRow("registry item") << "Mirvale.Models" << "MVLModuleItem" << QByteArray("MvModuleItem");
        QTest::newRow("scene loader") << "Mirvale.Models" << "MVLSceneLoader" << QByteArray("MvSceneLoader");
        QTest::newRow("rect") << "Mirvale.Models" << "MVLRectModel" << QByteArray("MvRectModel");
        QTest::newRow("table") << "Mirvale.Models" << "MVLTableModel" << QByteArray("MvTableModel");
        QTest::newRow("youtube") << "Mirvale.Models" << "MVLYoutubeModel" << QByteArray("MvYoutubeModel");
        QTest::newRow("command stack") << "Mirvale.Models" << "MVLCommandStack" << QByteArray("XCommandStack");
        QTest::newRow("polygon") << "Mirvale.Models" << "MVLPolygon" << QByteArray("KelboPolygon");
        QTest::newRow("canvas") << "Mirvale.Views" << "MVLCanvasView" << QByteArray("MvCanvasView");
        QTest::newRow("page view") << "Mirvale.Views" << "MVLPageView" << QByteArray("MvPageView");
        QTest::newRow("selection") << "Mirvale.Views" << "MVLSelectionView" << QByteArray("MvSelectionView");
        QTest::newRow("path shape") << "Mirvale.Views" << "MVLPathShape" << QByteArray("MvPathShape");
        QTest::newRow("user mark") << "Mirvale.Views" << "MVLUserMark" << QByteArray("MvUserMark");
        QTest::newRow("nano shape") << "Mirvale.Views" << "NanoShape" << QByteArray("NanoShape");
        QTest::newRow("line shape") << "Mirvale.Views" << "MVLLineShape" << QByteArray("KelboLineShape");
        QTest::newRow("star shape") << "Mirvale.Views" << "MVLStarShape" << QByteArray("KelboStarShape");
        QTest::newRow("qr code") << "Mirvale.Views" << "MVLQRCode" << QByteArray("KelboQrCode");
    }

    // Creates a real object, since only its meta-object tells which class stands behind the QML
    // name. The object is declared after the engine and the component and is therefore destroyed
    // before them.
    void creatableTypesAreTheirClasses()
    {
        QFETCH(QString, module);
        QFETCH(QString, type);
        QFETCH(QByteArray, className);
        auto engine = makeEngine();
        QQmlComponent component(engine.get());
        compile(component, QStringLiteral("import QtQuick\nimport %1 1.0").arg(module),
                QStringLiteral("%1 {}").arg(type));
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        // The file's root gets a QML meta-object of its own over the registered class.
        const QMetaObject *meta = object->metaObject();
        // Meta-objects made by the QML engine carry "_QMLTYPE_" in their names. The loop climbs
        // over them to the first class without that mark and stops at null if there is none, which
        // the next check catches.
        while (meta && QByteArray(meta->className()).contains("_QMLTYPE_"))
            meta = meta->superClass();
        QVERIFY(meta);
        QCOMPARE(QByteArray(meta->className()), className);
    }

    // The singletons that hand out the program's own objects: the same object in every file and
    // engine, and still alive after an engine that used them is gone.
    void programSingletonsAreOneObject()
    {
        const QString imports = QStringLiteral("import QtQuick\nimport Mirvale 1.0");
        const QString properties = QStringLiteral(
            "property QtObject context: MVLContext; property QtObject collection: MVLDataCollection;"
            " property QtObject sceneImport: MVLSceneImport");
        // The instances are fetched from C++ before any engine exists in this test. This list, the
        // names below and the values that read returns share one order: context, collection, scene
        // import.
        const QList<QObject *> expected = {KelboContext::instance(), MvDataCollection::instance(),
                                           MvSceneImport::instance()};
        const char *names[] = {"context", "collection", "sceneImport"};
        // Creates a throwaway object whose three properties hold the singletons and returns the
        // pointers found. If creation fails it returns three null pointers, so the callers'
        // comparisons fail with a message instead of crashing. The object is gone on return; the
        // pointers refer to the singletons, not to it.
        const auto read = [&](QQmlEngine *engine, const QString &root, const QString &fileName) {
            QQmlComponent component(engine);
            compile(component, imports, QStringLiteral("%1 { %2 }").arg(root, properties), fileName);
            std::unique_ptr<QObject> object(component.create());
            QList<QObject *> found;
            for (const char *name : names)
                found.append(object ? object->property(name).value<QObject *>() : nullptr);
            return found;
        };

        // A QPointer becomes null when its object is destroyed. Plain pointers would keep their
        // old value and could not show whether the singletons outlived the engine.
        QList<QPointer<QObject>> seen;
        {
            auto engine = makeEngine();
            // Two files with different names and root types share one engine here, which covers
            // the "every file" half of the promise; the engine created after the block covers the
            // other half.
            const QList<QObject *> first = read(engine.get(), QStringLiteral("QtObject"), QStringLiteral("First.qml"));
            const QList<QObject *> second = read(engine.get(), QStringLiteral("Item"), QStringLiteral("Second.qml"));
            for (int i = 0; i < 3; ++i) {
                QVERIFY2(first.at(i), names[i]);
                QCOMPARE(first.at(i), expected.at(i));
                QCOMPARE(second.at(i), expected.at(i));
                seen.append(first.at(i));
            }
        }
        // The engine is gone; the objects it used are the program's and stay.
        for (int i = 0; i < 3; ++i)
            QVERIFY2(seen.at(i), names[i]);

        // A new engine after the first one's end must hand out the same three objects, not merely
        // objects that are still alive.
        auto engine = makeEngine();
        QCOMPARE(read(engine.get(), QStringLiteral("QtObject"), QStringLiteral("Third.qml")), expected);
    }

    // One import gives a file both the registered item classes and the item-view files.
    void viewsModuleOffersClassesAndFiles()
    {
        // The views stand inside Component blocks, so their names must resolve when the text
        // compiles but no view is created. Being ready is therefore the whole check.
        auto engine = makeEngine();
        QQmlComponent component(engine.get());
        compile(component, QStringLiteral("import QtQuick\nimport Mirvale.Views 1.0"),
                QStringLiteral("Item { property Component page: Component { MVLPageView {} }\n"
                               "       property Component rect: Component { MVLRectView {} }\n"
                               "       property Component polyline: Component { MVLPolylineView {} } }"));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    }

    // The description of every module as the resources hold it: the lines before the files.
    void modulesDescribeThemselves_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("header");
        // Builds the six header lines from the module name. For "Mirvale.Views" the flat form is
        // Mirvale_Views, the target mod_Mirvale_Views and the class name Mirvale_ViewsPlugin. The
        // folder is passed with its closing slash, or empty for the root, so that the "prefer"
        // line ends in one slash either way.
        const auto withPlugin = [](const QString &uri, const QString &folder) {
            QString flat = uri;
            flat.replace(QLatin1Char('.'), QLatin1Char('_'));
            const QString target = QStringLiteral("mod_") + flat;
            return QStringList{QStringLiteral("module ") + uri,
                               QStringLiteral("linktarget ") + target,
                               QStringLiteral("optional plugin ") + target,
                               QStringLiteral("classname %1Plugin").arg(flat),
                               QStringLiteral("typeinfo %1.qmltypes").arg(target),
                               QStringLiteral("prefer :/qml/Mirvale/%1").arg(folder)};
        };
        // Modules without a plugin have three lines: no link target, plugin or class name. Unlike
        // withPlugin, this one adds the closing slash itself, so it takes "Controls" and not
        // "Controls/".
        const auto filesOnly = [](const QString &folder) {
            return QStringList{QStringLiteral("module Mirvale.") + folder,
                               QStringLiteral("typeinfo mod_Mirvale_%1.qmltypes").arg(folder),
                               QStringLiteral("prefer :/qml/Mirvale/%1/").arg(folder)};
        };
        QTest::newRow("Mirvale") << QString() << withPlugin(QStringLiteral("Mirvale"), QString());
        QTest::newRow("Mirvale.Models") << "Models" << withPlugin(QStringLiteral("Mirvale.Models"), QStringLiteral("Models/"));
        QTest::newRow("Mirvale.Views") << "Views" << withPlugin(QStringLiteral("Mirvale.Views"), QStringLiteral("Views/"));
        // A new module made up of files alone needs its folder here, and also in the required list
        // of everyModuleFileCompiles.
        for (const char *folder : {"Controls", "GraphicalEffects", "Multimedia", "Toolbars", "SideToolbars",
                                   "Stationeries", "InteractiveTools", "MemberListViews"}) {
            const QString name = QString::fromLatin1(folder);
            QTest::newRow(qPrintable(QStringLiteral("Mirvale.") + name)) << name << filesOnly(name);
        }
    }

    // The header is compared as an ordered list, so an extra, missing or moved line fails. File
    // lines are left out and may change without touching this test.
    void modulesDescribeThemselves()
    {
        QFETCH(QString, folder);
        QFETCH(QStringList, header);
        const QString path = resourceFolder(folder) + QStringLiteral("qmldir");
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        QCOMPARE(readQmldir(path).header, header);
    }

    // Every file that any module lists compiles, whoever added it; singletons are declared as
    // such on both sides.
    void everyModuleFileCompiles()
    {
        // The folders come from the resources themselves, so an added module is tested without a
        // change here. The fixed list guards the other direction: a module that vanished would
        // otherwise just go untested.
        const QStringList folders = moduleFolders();
        for (const char *required : {"", "Models", "Views", "Controls", "GraphicalEffects", "Multimedia", "Toolbars",
                                     "SideToolbars", "Stationeries", "InteractiveTools", "MemberListViews"})
            QVERIFY2(folders.contains(QString::fromLatin1(required)), required);

        auto engine = makeEngine();
        // Problems are collected rather than checked one by one, so a single run names every file
        // that fails.
        QStringList failures;
        for (const QString &folder : folders) {
            const QString base = resourceFolder(folder);
            const Qmldir qmldir = readQmldir(base + QStringLiteral("qmldir"));
            // Takes what follows the first space of the first header line: "module Mirvale.Views"
            // gives "Mirvale.Views". The module line must therefore stay first; value(0) yields an
            // empty text when there is no header.
            const QString uri = qmldir.header.value(0).section(QLatin1Char(' '), 1);
            for (const QmldirEntry &entry : qmldir.files) {
                const QString path = base + entry.file;
                QFile source(path);
                if (!source.open(QIODevice::ReadOnly)) {
                    failures.append(path + QStringLiteral(": listed but missing"));
                    continue;
                }
                const bool pragmaSingleton = QString::fromUtf8(source.readAll()).contains(QLatin1String("pragma Singleton"));
                if (pragmaSingleton != entry.singleton)
                    failures.append(path + QStringLiteral(": singleton in only one of file and qmldir"));
                // Script files leave here, after the checks for presence and singleton, because
                // QQmlComponent compiles QML documents only.
                if (!entry.file.endsWith(QLatin1String(".qml")))
                    continue;
                // A singleton file is no component of its own: a file that names it compiles it.
                QQmlComponent component(engine.get());
                if (entry.singleton)
                    compile(component, QStringLiteral("import QtQml\nimport %1 1.0").arg(uri),
                            QStringLiteral("QtObject { property var probe: %1 }").arg(entry.name));
                else
                    component.loadUrl(QUrl(QStringLiteral("qrc") + path), QQmlComponent::PreferSynchronous);
                // Loading may finish later even in synchronous mode, and the errors are complete
                // only then. The macro keeps the event loop running for up to 10 seconds; on a
                // timeout it ends the test at once, without printing the failures collected so
                // far.
                QTRY_VERIFY_WITH_TIMEOUT(!component.isLoading(), 10000);
                if (component.isError())
                    failures.append(path + QStringLiteral(": ") + component.errorString().trimmed());
            }
        }
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    }

    // A "qml" folder next to the program comes first among the import paths; a stale or broken
    // copy of a module there must not replace the module in the resources.
    void resourcesWinOverFolderOnDisk()
    {
        // Holds the program copy, its "qml" folder, the root file and the home and settings
        // folders, and removes them all at the end.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString bin = dir.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(bin));
        const QString program = QDir(bin).filePath(QStringLiteral("startup_fixture"));
        // The program is copied so that the folder beside it belongs to this test; nothing is
        // written next to the built one.
        QVERIFY(QFile::copy(QStringLiteral(STARTUP_FIXTURE), program));
        // Adds the owner's right to run the copy and keeps the other permissions as they were.
        QVERIFY(QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner));

        // Writes below the program's folder and creates missing parent folders. It returns false
        // when the file cannot be opened or takes fewer bytes than given, so each call is wrapped
        // in QVERIFY.
        const auto write = [&](const QString &relative, const QByteArray &text) {
            const QString path = QDir(bin).filePath(relative);
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile file(path);
            return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
        };
        // The text fails to parse, and its wording is searched for in the output below. Change
        // both together.
        const QByteArray broken = "import QtQuick\nItem { this is not QML\n";
        QVERIFY(write(QStringLiteral("qml/Mirvale/Views/qmldir"),
                      "module Mirvale.Views\nMVLRectView 1.0 MVLRectView.qml\n"));
        QVERIFY(write(QStringLiteral("qml/Mirvale/Views/MVLRectView.qml"), broken));
        QVERIFY(write(QStringLiteral("qml/Mirvale/qmldir"), "module Mirvale\nMVLSelection 1.0 MVLSelection.qml\n"));
        QVERIFY(write(QStringLiteral("qml/Mirvale/MVLSelection.qml"), broken));
        // A module that only the folder holds shows that the folder is searched at all.
        QVERIFY(write(QStringLiteral("qml/DiskProbe/qmldir"), "module DiskProbe\nProbe 1.0 Probe.qml\n"));
        // Logs as soon as it is created, which leaves a trace in the output that the last checks
        // look for.
        QVERIFY(write(QStringLiteral("qml/DiskProbe/Probe.qml"),
                      "import QtQml\nQtObject { Component.onCompleted: console.log(\"probe from disk\") }\n"));

        const QString root = dir.filePath(QStringLiteral("Root.qml"));
        QFile rootFile(root);
        QVERIFY(rootFile.open(QIODevice::WriteOnly));
        // The two Mirvale types sit in Component blocks, so they must compile without being
        // created, whereas Probe is created and logs. The timer ends the program after 50 ms, once
        // the window is up.
        rootFile.write("import QtQuick\nimport Mirvale 1.0\nimport Mirvale.Views 1.0\nimport DiskProbe 1.0\n"
                       "Window {\n"
                       "    property Component rect: Component { MVLRectView {} }\n"
                       "    property Component selection: Component { MVLSelection {} }\n"
                       "    property QtObject probe: Probe {}\n"
                       "    Timer { interval: 50; running: true; onTriggered: Qt.quit() }\n"
                       "}\n");
        // Closing flushes the text to disk before the other process reads it.
        rootFile.close();

        // Starts from the current environment so that library paths survive, then points the
        // folders into the temporary directory. The offscreen platform lets the window open
        // without a display.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("TMPDIR"), dir.path());
        env.insert(QStringLiteral("MIRVALE_HOME"), dir.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("MIRVALE_TEST_ROOT"), root);
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(program, {});
        // Also false if the program never started. The limit is two minutes, far above the 50 ms
        // timer, to leave room for a slow start.
        QVERIFY(process.waitForFinished(120000));
        const QString err = QString::fromLocal8Bit(process.readAllStandardError());
        // Comes before the exit code, which means something only after a normal exit.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QVERIFY2(process.exitCode() == 0, qPrintable(err));
        // Without this line in the output the test would prove nothing: the broken copies might
        // have stayed unused simply because the folder was never searched.
        QVERIFY2(err.contains(QLatin1String("probe from disk")), qPrintable(err));
        QVERIFY2(!err.contains(QLatin1String("this is not QML")) && !err.contains(QLatin1String("Syntax error")),
                 qPrintable(err));
    }
};

// The class is declared in a .cpp file, so the generated .moc has to be included after it; without
// that its meta-object code would be missing at link time.
QTEST_MAIN(TestQmlRegistration)
#include "tst_qmlregistration.moc"
