/*
 * Tests a scene loader from QML's side: a small QML declaration of it records each signal and each
 * callback, and the tests compare those records with the scene, the undo stack and the files on
 * disk. Two document formats get scripted readers and writers, whose gates let a test hold a load
 * or save half way; the other formats go through the program's own readers. Argument errors and
 * removals are checked as soon as the call returns, while loads and saves that get going run in
 * the background and are awaited by counting outcomes. The command stack, the file folder and the
 * gates are shared by the tests, so each test has to leave the gates empty.
 */
#include <QtTest>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QSemaphore>
#include <QTemporaryDir>

#include <atomic>
#include <memory>

#include "FlipchartFixture.h"
#include "ModelFixture.h"
#include "NotebookFixture.h"
#include "MvDocumentFormats.h"
#include "MvDocumentReader.h"
#include "MvDocumentWriter.h"
#include "MvItemModelList.h"
#include "MvPageModel.h"
#include "MvPageModelList.h"
#include "MvSceneLoader.h"
#include "PptxFixture.h"
#include "XCommandStack.h"
#include "XTransaction.h"

// The QML text below imports Mirvale.Models. A statically linked QML plugin has to be pulled in by
// name like this, otherwise the linker may drop it and the import fails.
Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)

namespace {

// The visible rectangle an "item" page of a script document starts with: so wide that on a
// portrait canvas it only fits the largest visible rectangle once zoomed in, which a fit to the
// 16:9 viewport does not need.
const QRectF ScriptPageRect(-7000, 0, 15000, 2000);

// A line-based stand-in for a document format, read by the real reader base. Each line is one
// step: "empty" appends an empty page, "item" a page with one item and ScriptPageRect,
// "warning TEXT" and "error TEXT" record a problem, "wait" blocks until the test opens the gate
// (or the read is stopped). The reader marks the scene's description with its format's name and
// gives the scene a 1280 x 720 viewport.
class ScriptReader : public MvDocumentReader
{
public:
    ScriptReader(const QString &format, QObject *parent)
        : MvDocumentReader(parent)
        , m_format(format)
    {
    }
    // The background read calls this class's overrides and uses m_format, so it has to end here,
    // before this part of the object is destroyed. Stopping only in the base destructor would be
    // too late.
    ~ScriptReader() override { stopAndWait(); }

    // Counts permits, not an open or closed state: each release() lets one "wait" step pass. It is
    // shared by all script readers and init() does not reset it, so a permit left over would let a
    // later test's "wait" run straight through.
    static inline QSemaphore gate{0};
    // True while a reader stands in a "wait" step. Tests poll it from the main thread to know that
    // the read has got that far, hence the atomic.
    static inline std::atomic<bool> waiting{false};

protected:
    // Runs off the main thread, which is why the scene is changed through runOnMainQueue() and why
    // a "wait" step can block here while the test goes on.
    void onStart() override
    {
        QFile file(sourceUrl().toLocalFile());
        if (!file.open(QIODevice::ReadOnly)) {
            addError(QStringLiteral("can't open"));
            return;
        }
        // Empty lines are skipped, so the newline at the end of a script adds no step:
        // "item\nempty\n" gives two lines, and progress is counted out of two.
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        MvSceneModel *target = scene();
        // Pages keep a visible rectangle only in a scene with a viewport: the document's own
        // one, which the loader then replaces by its viewport.
        runOnMainQueue([&] {
            // The format name ends up in the scene's description, which is how loadsByFormat() can
            // tell which of the two registered script readers was chosen for a file name.
            target->setDescription(m_format);
            target->setViewport(QSizeF(1280, 720));
        });
        // A stop is noticed between steps here and inside "wait" by its own loop, so a stopped
        // read adds no further pages.
        for (int i = 0; i < lines.size() && !shouldStop(); ++i) {
            runStep(lines.at(i).trimmed());
            // Reported after the step is done: with three lines and the second one blocking,
            // progress stays at 1/3 until the gate opens.
            reportProgress(i + 1, int(lines.size()));
        }
    }
    void onBeforeCompleted() override {}
    void onReset() override {}

private:
    // Carries out one line. The first word selects the step and an unknown word does nothing, so a
    // misspelt script line goes by silently.
    void runStep(const QString &line)
    {
        const QString word = line.section(QLatin1Char(' '), 0, 0);
        // Everything after the first space, spaces included: "warning odd colour" gives the word
        // "warning" and the text "odd colour".
        const QString rest = line.section(QLatin1Char(' '), 1);
        if (word == QLatin1String("empty")) {
            createPageModel(scene());
        } else if (word == QLatin1String("item")) {
            // The visible rectangle is set last, and only once the page has its item. An "empty"
            // page gets no rectangle at all, which pagesFitCanvasAfterLoad() uses as the contrast.
            MvPageModel *page = createPageModel(scene());
            if (page && createItemModel(page, MvModuleItem::TypeRect))
                runOnMainQueue([page] { page->setVisibleRect(ScriptPageRect); });
        } else if (word == QLatin1String("warning")) {
            addWarning(rest);
        } else if (word == QLatin1String("error")) {
            addError(rest);
        } else if (word == QLatin1String("wait")) {
            waiting = true;
            // Tries for a permit for 5 ms at a time rather than blocking for good, so that a stop
            // request ends the wait even if no test ever opens the gate.
            while (!gate.tryAcquire(1, 5) && !shouldStop()) {
            }
            waiting = false;
        }
    }

    QString m_format;
};

// A stand-in writer through the real writer base: writes the page count as "main.xml" into a
// zip at the target, then fails when the test asks it to; while `holding`, it waits for the
// gate first.
class ScriptWriter : public MvDocumentWriter
{
public:
    explicit ScriptWriter(QObject *parent)
        : MvDocumentWriter(parent)
    {
    }
    // As with the reader, the background work has to end while onStart() and the rest of this
    // class still exist.
    ~ScriptWriter() override { stopAndWait(); }

    // Makes the writer report an error after it has written its zip. It stays set until changed,
    // so init() switches it off before each test.
    static inline std::atomic<bool> failing{false};
    static inline std::atomic<bool> holding{false};
    static inline std::atomic<bool> waiting{false};
    // Separate from the reader's gate, so that holding a save can't use up a permit meant for a
    // load. One release() lets one held save go on.
    static inline QSemaphore gate{0};

protected:
    void onStart() override
    {
        // The test has to set `holding` before it starts the save, since it is looked at once, at
        // the start.
        if (holding) {
            waiting = true;
            while (!gate.tryAcquire(1, 5) && !shouldStop()) {
            }
            waiting = false;
        }
        // Without a zip there is nothing to write, so the method ends here.
        if (!openZip(targetUrl().toLocalFile()))
            return;
        // The page count is read after the gate, at the moment of writing.
        writeFile(QStringLiteral("main.xml"), QByteArray::number(scene()->pageCount()));
        // The error comes after the data on purpose: the save then fails with a finished zip entry
        // behind it, which is the harder case for keeping the old file at the target intact.
        if (failing)
            addError(QStringLiteral("disk full"));
    }
    void onReset() override {}
};

// One outcome as the JavaScript callback saw it.
struct Outcome
{
    // The number of arguments the callback received: 3 on success (ok, url, warnings) and 4 on
    // failure, when the errors are added. Kept because a missing argument and an empty list would
    // look alike in `errors`.
    int argc = 0;
    bool ok = false;
    QUrl url;
    QStringList warnings;
    // Empty also when the callback was given no errors argument, since the QML side turns
    // undefined into an empty list.
    QStringList errors;
};

// The QML side of the tests. Signals and callbacks are stored separately, so `events` shows the
// order of the signals and `outcomes` how often the callback ran. Both lists only grow during a
// loader's life. saveSource() passes an empty URL, which stands for the scene's own source.
const char LoaderQml[] = R"(
import QtQuick
import Mirvale.Models

MVLSceneLoader {
    property var events: []
    property var outcomes: []

    function note(name) { events.push(name) }
    function callback() {
        return function(ok, url, warnings, errors) {
            outcomes.push({ argc: arguments.length, ok: ok, url: url, warnings: warnings,
                            errors: errors === undefined ? [] : errors })
        }
    }
    function loadUrl(url) { load(url, callback()) }
    function saveUrl(url) { save(url, callback()) }
    function saveSource() { save("", callback()) }
    function removeUrl(url) { remove(url, callback()) }

    onNewCompleted: note("newCompleted")
    onLoadStarted: note("loadStarted")
    onLoadStopped: note("loadStopped")
    onLoadCompleted: note("loadCompleted")
    onLoadFailed: note("loadFailed")
    onSaveStarted: note("saveStarted")
    onSaveStopped: note("saveStopped")
    onSaveCompleted: note("saveCompleted")
    onSaveFailed: note("saveFailed")
}
)";

} // namespace

// Each test makes its own loader with newLoader(), but engine, registry, command stack and file
// folder are shared. Files written by one test are still there for the next, so tests use names of
// their own or subfolders.
class TestMvSceneLoader : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QTemporaryDir m_files;
    std::unique_ptr<QmlRegistry> m_registry;
    QQmlEngine m_engine;
    // Shared by all loaders of the test. Its count tells whether an operation kept or dropped the
    // undo history: makeEdit() adds one entry, and a load that succeeds brings it back to 0.
    XCommandStack m_stack;

    // A loader declared in QML over the test registry, with the editor's viewport and stack.
    std::unique_ptr<MvSceneLoader> newLoader(bool withModule = true)
    {
        // Returns null when the QML doesn't compile or the object is no MvSceneLoader, so callers
        // check the pointer first. The object has no parent; the returned pointer owns it.
        QQmlComponent component(&m_engine);
        component.setData(LoaderQml, QUrl(QStringLiteral("qrc:/TestLoader.qml")));
        if (!component.isReady()) {
            qWarning().noquote() << component.errorString();
            return {};
        }
        // Given as initial properties, so they are in place before the declaration completes. The
        // first scene is made at completion and needs the viewport, stack and module by then.
        QVariantMap props{{QStringLiteral("viewport"), QSizeF(1920, 1080)},
                          {QStringLiteral("commandStack"), QVariant::fromValue(&m_stack)}};
        // Left out for the rows that test a loader without a module. The pointer is only lent: the
        // registry outlives the loaders.
        if (withModule)
            props.insert(QStringLiteral("module"), QVariant::fromValue(m_registry->module.get()));
        std::unique_ptr<MvSceneLoader> loader(
            qobject_cast<MvSceneLoader *>(component.createWithInitialProperties(props)));
        return loader;
    }

    // Writes a file below the test folder, making subfolders such as "keep/" on the way and
    // replacing a file of the same name. Returns its path, or an empty string if opening or
    // writing failed.
    QString writeFile(const QString &name, const QByteArray &data)
    {
        const QString path = m_files.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
            return {};
        return path;
    }

    static QStringList events(QObject *loader)
    {
        // A QML "property var" holding an array arrives as a QJSValue inside the QVariant, so it
        // has to be unwrapped before it converts to a string list.
        return loader->property("events").value<QJSValue>().toVariant().toStringList();
    }

    // Converts the whole list anew at each call, so the result is a snapshot. Outcomes stay in the
    // order the callbacks ran: after a load and a remove, the remove is at index 1.
    static QList<Outcome> outcomes(QObject *loader)
    {
        QList<Outcome> list;
        const QVariantList values = loader->property("outcomes").value<QJSValue>().toVariant().toList();
        for (const QVariant &value : values) {
            const QVariantMap map = value.toMap();
            Outcome o;
            o.argc = map.value(QStringLiteral("argc")).toInt();
            o.ok = map.value(QStringLiteral("ok")).toBool();
            o.url = map.value(QStringLiteral("url")).toUrl();
            o.warnings = map.value(QStringLiteral("warnings")).toStringList();
            o.errors = map.value(QStringLiteral("errors")).toStringList();
            list.append(o);
        }
        return list;
    }

    static void call(QObject *loader, const char *function, const QVariant &argument)
    {
        // Functions declared in QML with untyped parameters are invoked with QVariant arguments.
        // The invocation is direct, on the same thread, so whatever the loader does synchronously
        // is recorded when this returns.
        QVERIFY(QMetaObject::invokeMethod(loader, function, Q_ARG(QVariant, argument)));
    }

    // Runs the event loop until the loader has had at least `count` callbacks in its whole life,
    // not since this call, for at most 10 seconds. The second operation on a loader therefore
    // waits for 2.
    static bool waitForOutcomes(QObject *loader, int count)
    {
        return QTest::qWaitFor([&] { return outcomes(loader).size() >= count; }, 10000);
    }

    // Records one undoable edit on the loader's scene.
    void makeEdit(MvSceneLoader *loader)
    {
        // One transaction around the insertion makes it a single entry on the stack, so after n
        // calls the count is n. Each call also adds a page, which tests use to recognise the
        // edited scene.
        XTransaction *t = loader->scene()->createTransaction(QStringLiteral("Insert page"));
        loader->scene()->insertPage();
        t->commit();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid() && m_files.isValid());
        // Points the program's home at a temporary folder before the registry or any loader
        // exists, so that nothing made later starts out with the user's own.
        qputenv("MIRVALE_HOME", m_home.path().toUtf8());
        // The program's QML modules, where the application looks for them.
        m_engine.addImportPath(QStringLiteral("qrc:///qml"));
        m_registry = std::make_unique<QmlRegistry>();
        // Only these two formats are replaced. Flipchart, notebook and PowerPoint files keep the
        // program's readers, which the opens...Files tests rely on.
        MvDocumentFormats::setReaderMaker(MvDocumentFormats::FormatIwb, [](QObject *parent) {
            return new ScriptReader(QStringLiteral("iwb"), parent);
        });
        MvDocumentFormats::setReaderMaker(MvDocumentFormats::FormatMvl, [](QObject *parent) {
            return new ScriptReader(QStringLiteral("mvl"), parent);
        });
        const auto writer = [](QObject *parent) { return new ScriptWriter(parent); };
        MvDocumentFormats::setWriterMaker(MvDocumentFormats::FormatIwb, writer);
        MvDocumentFormats::setWriterMaker(MvDocumentFormats::FormatMvl, writer);
    }

    // Runs before each test function and each data row. It brings the writer's switches and the
    // shared stack back to a known state even when the test before it failed half way.
    void init()
    {
        ScriptWriter::failing = false;
        ScriptWriter::holding = false;
        m_stack.clear();
    }

    // A scene is there as soon as the declaration completes, without any call. It belongs to the
    // loader and takes over the loader's viewport and command stack.
    void completedDeclarationMakesEmptyScene()
    {
        auto loader = newLoader();
        QVERIFY(loader);
        MvSceneModel *scene = loader->scene();
        QVERIFY(scene);
        QCOMPARE(scene->parent(), loader.get());
        QCOMPARE(scene->viewport(), QSizeF(1920, 1080));
        QCOMPARE(scene->creator(), MvSceneLoader::documentCreator());
        QCOMPARE(scene->commandStack(), &m_stack);
        QCOMPARE(events(loader.get()), QStringList{QStringLiteral("newCompleted")});
    }

    void moduleChangeRenewsScene()
    {
        auto loader = newLoader();
        QVERIFY(loader);
        QPointer<MvSceneModel> first = loader->scene();
        makeEdit(loader.get());
        // Without a module the loader can't keep a scene: it lets go of it at once and empties the
        // history that referred to it. The old scene itself is deleted a little later, so its
        // QPointer is polled.
        loader->setModule(nullptr);
        QCOMPARE(loader->scene(), nullptr);
        QCOMPARE(m_stack.count(), 0);
        QTRY_VERIFY(first.isNull());
        loader->setModule(m_registry->module.get());
        QVERIFY(loader->scene());
        QCOMPARE(loader->scene()->viewport(), QSizeF(1920, 1080));
        // One event for the declaration and one for the second module. Setting the module to null
        // reports none.
        QCOMPARE(events(loader.get()), (QStringList{"newCompleted", "newCompleted"}));
    }

    void argumentErrors_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("withModule");
        QTest::addColumn<QString>("file");  // created with this name; empty: none
        QTest::addColumn<QString>("url");   // used when no file is made; "%dir" is the file folder
        QTest::addColumn<QString>("error"); // "%1": the absolute path or URL text

        QTest::newRow("load without module") << "load" << false << "a.iwb" << "" << "module not specified";
        QTest::newRow("load remote") << "load" << true << "" << "https://example.com/a.iwb"
                                     << "url is not local file: https://example.com/a.iwb";
        QTest::newRow("load folder") << "load" << true << "" << "%dir" << "file is not readable: %1";
        QTest::newRow("load missing") << "load" << true << "" << "%dir/missing.iwb"
                                      << "file is not readable: %1";
        QTest::newRow("load unknown suffix") << "load" << true << "a.txt" << ""
                                             << "file type is not supported: %1";
        // Bare documents are matched by their exact name. "Content.xml" with a capital is refused,
        // while loadsByFormat() shows that archive suffixes are accepted in any case, as in
        // "a.IWB".
        QTest::newRow("load Content.xml") << "load" << true << "C/Content.xml" << ""
                                          << "file type is not supported: %1";
        QTest::newRow("save flipchart") << "save" << true << "" << "%dir/a.flipchart"
                                        << "file type is not supported: %1";
        QTest::newRow("save without module") << "save" << false << "" << "%dir/a.iwb"
                                             << "module not specified";
        // Neither file nor url is given, so the save goes to the scene's own source. A new scene
        // has none, and the message ends with an empty URL.
        QTest::newRow("save to empty source") << "saveSource" << true << "" << ""
                                              << "url is not local file: ";
        QTest::newRow("save remote") << "save" << true << "" << "https://example.com/a.iwb"
                                     << "url is not local file: https://example.com/a.iwb";
        QTest::newRow("save main.xml") << "save" << true << "" << "%dir/M/main.xml"
                                       << "file type is not supported: %1";
        QTest::newRow("save pptx") << "save" << true << "" << "%dir/a.pptx"
                                   << "file type is not supported: %1";
    }

    void argumentErrors()
    {
        QFETCH(QString, operation);
        QFETCH(bool, withModule);
        QFETCH(QString, file);
        QFETCH(QString, url);
        QFETCH(QString, error);

        auto loader = newLoader(withModule);
        QVERIFY(loader);
        QUrl target;
        QString path;
        if (!file.isEmpty()) {
            path = writeFile(file, "item\n");
            QVERIFY(!path.isEmpty());
            target = QUrl::fromLocalFile(path);
        } else if (url.startsWith(QLatin1String("%dir"))) {
            // mid(4) cuts off "%dir": "%dir/missing.iwb" becomes the test folder plus
            // "/missing.iwb", and "%dir" alone the folder itself. Nothing is created here, so the
            // missing file stays missing.
            path = QDir::cleanPath(m_files.path() + url.mid(4));
            target = QUrl::fromLocalFile(path);
        } else if (!url.isEmpty()) {
            target = QUrl(url);
        }
        const QString expected = error.contains(QLatin1String("%1")) ? error.arg(path) : error;

        const bool isLoad = operation == QLatin1String("load");
        if (isLoad)
            call(loader.get(), "loadUrl", target);
        else if (operation == QLatin1String("save"))
            call(loader.get(), "saveUrl", target);
        else
            QVERIFY(QMetaObject::invokeMethod(loader.get(), "saveSource"));

        // Everything happened before the call returned.
        const QString kind = isLoad ? QStringLiteral("load") : QStringLiteral("save");
        QStringList expectedEvents{kind + QLatin1String("Started"), kind + QLatin1String("Failed"),
                                   kind + QLatin1String("Stopped")};
        QStringList seen = events(loader.get());
        // Dropped so that one expected list serves the rows with a module as well as those without
        // one.
        seen.removeAll(QStringLiteral("newCompleted"));
        QCOMPARE(seen, expectedEvents);
        const QList<Outcome> got = outcomes(loader.get());
        QCOMPARE(got.size(), 1);
        // Four arguments mark a failure. The outcome is read without running the event loop, so a
        // loader that reported argument errors later would fail here.
        QCOMPARE(got.first().argc, 4);
        QCOMPARE(got.first().ok, false);
        QCOMPARE(got.first().warnings, QStringList());
        QCOMPARE(got.first().errors, QStringList{expected});
        QCOMPARE(loader->isLoading(), false);
        QCOMPARE(loader->isSaving(), false);
    }

    // The scripts are the same for each row; only the file name decides the format. The rows cover
    // suffixes in odd case and the two bare names.
    void loadsByFormat_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("format");
        QTest::newRow("IWB in capitals") << "upper/a.IWB" << "iwb";
        QTest::newRow("bare content.xml") << "bare/content.xml" << "iwb";
        QTest::newRow("own archive") << "own/a.Mirvale" << "mvl";
        QTest::newRow("bare main.xml") << "own/main.xml" << "mvl";
    }

    void loadsByFormat()
    {
        QFETCH(QString, file);
        QFETCH(QString, format);
        auto loader = newLoader();
        QVERIFY(loader);
        // Watches the scene made at declaration. A QPointer turns null when its object is deleted,
        // which the last line of the test waits for.
        QPointer<MvSceneModel> before = loader->scene();
        makeEdit(loader.get());
        const QString path = writeFile(file, "item\nempty\n");
        QVERIFY(!path.isEmpty());

        call(loader.get(), "loadUrl", QUrl::fromLocalFile(path));
        // Must hold right after the call: the loading state is set before the read has done its
        // work.
        QVERIFY(loader->isLoading());
        QVERIFY(waitForOutcomes(loader.get(), 1));

        const Outcome got = outcomes(loader.get()).first();
        QCOMPARE(got.argc, 3);
        QVERIFY(got.ok);
        QCOMPARE(got.url, QUrl::fromLocalFile(path));
        QCOMPARE(got.warnings, QStringList());
        QCOMPARE(events(loader.get()), (QStringList{"newCompleted", "loadStarted", "loadCompleted", "loadStopped"}));
        MvSceneModel *scene = loader->scene();
        QVERIFY(scene && scene != before);
        QCOMPARE(scene->description(), format);
        QCOMPARE(scene->sourceUrl(), QUrl::fromLocalFile(path));
        QCOMPARE(scene->pageCount(), 2);
        QCOMPARE(scene->parent(), loader.get());
        QCOMPARE(scene->commandStack(), &m_stack);
        // The scene is handed to QML as a property, so without C++ ownership the JavaScript
        // garbage collector could come to treat it as its own to delete.
        QCOMPARE(QQmlEngine::objectOwnership(scene), QQmlEngine::CppOwnership);
        QCOMPARE(m_stack.count(), 0);
        QVERIFY(!loader->isLoading());
        QTRY_VERIFY(before.isNull()); // the replaced scene is deleted later
    }

    // Flipchart files open through the program's own reader: what the open dialogs offer leads
    // to a working import, and a damaged file to a failure with its reason.
    void opensFlipchartFiles_data()
    {
        QTest::addColumn<bool>("damaged");
        QTest::newRow("whole") << false;
        QTest::newRow("damaged") << true;
    }

    void opensFlipchartFiles()
    {
        QFETCH(bool, damaged);
        auto loader = newLoader();
        QVERIFY(loader);
        // The name is in mixed case on purpose: canRead() looks at the suffix without regard to
        // case.
        QVERIFY(loader->canRead(QStringLiteral("lesson.FlipChart")));
        FlipchartFixture::Document document;
        document.sceneProperty(12, FlipchartFixture::text("lesson"));
        document.page({{6, FlipchartFixture::sizeF(QSizeF(800, 600))}});
        document.page();
        QByteArray bytes = document.bytes();
        // Cutting off the last bytes leaves a file that starts correctly, so the reader meets the
        // damage only after it has read part of the document.
        if (damaged)
            bytes.chop(3);
        const QString path = writeFile(damaged ? "damaged.flipchart" : "lesson.flipchart", bytes);
        call(loader.get(), "loadUrl", QUrl::fromLocalFile(path));
        QVERIFY(waitForOutcomes(loader.get(), 1));
        const Outcome got = outcomes(loader.get()).first();
        QCOMPARE(got.ok, !damaged);
        if (damaged) {
            QCOMPARE(got.errors, QStringList("invalid flipchart file"));
            return;
        }
        // The text stored as a scene property comes back as the description, which shows that the
        // contents were read and not just the pages counted.
        QCOMPARE(loader->scene()->description(), QStringLiteral("lesson"));
        QCOMPARE(loader->scene()->pageCount(), 2);
        QCOMPARE(loader->scene()->sourceUrl(), QUrl::fromLocalFile(path));
    }

    // Notebook files open through the program's own reader as well; a zip that is no notebook
    // fails with the reason instead of giving an empty document.
    void opensNotebookFiles_data()
    {
        QTest::addColumn<bool>("withManifest");
        QTest::newRow("whole") << true;
        QTest::newRow("without manifest") << false;
    }

    void opensNotebookFiles()
    {
        QFETCH(bool, withManifest);
        auto loader = newLoader();
        QVERIFY(loader);
        QVERIFY(loader->canRead(QStringLiteral("lesson.NoteBook")));
        const QString path = m_files.filePath(withManifest ? "lesson.notebook" : "other.notebook");
        QList<NotebookFixture::File> files{
            {QStringLiteral("page1.svg"), NotebookFixture::page(QStringLiteral("<rect fill=\"#ffffff\"/>"))},
            {QStringLiteral("page2.svg"), NotebookFixture::page(QString())}};
        // Without the manifest the zip still holds both pages. The reader has to refuse it all the
        // same, instead of importing whatever pages it finds.
        if (withManifest) {
            files.append({QStringLiteral("imsmanifest.xml"),
                          NotebookFixture::manifest({QStringLiteral("page1.svg"), QStringLiteral("page2.svg")})});
        }
        QVERIFY(NotebookFixture::write(path, files));
        call(loader.get(), "loadUrl", QUrl::fromLocalFile(path));
        QVERIFY(waitForOutcomes(loader.get(), 1));
        const Outcome got = outcomes(loader.get()).first();
        QCOMPARE(got.ok, withManifest);
        if (!withManifest) {
            QCOMPARE(got.errors, QStringList("not a manifest file"));
            return;
        }
        QCOMPARE(loader->scene()->pageCount(), 2);
        QCOMPARE(loader->scene()->pages()->at(0)->backgroundColor(), QColor(Qt::white));
        QCOMPARE(loader->scene()->sourceUrl(), QUrl::fromLocalFile(path));
    }

    // PowerPoint files open through the program's own reader. With the office suite out of
    // reach (a PATH without it), a ".pptx" opens with its items and the warning, and a ".ppt"
    // fails with the reason, never as an empty document.
    void opensPowerPointFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("message");
        QTest::newRow("pptx") << "talk.pptx" << true << "slide pictures need soffice";
        QTest::newRow("ppt") << "talk.ppt" << false << "can't read ppt files without soffice";
    }

    void opensPowerPointFiles()
    {
        QFETCH(QString, name);
        QFETCH(bool, ok);
        QFETCH(QString, message);
        auto loader = newLoader();
        QVERIFY(loader);
        // Checked before PATH is changed, so this covers only the recognition of the two suffixes.
        QVERIFY(loader->canRead(QStringLiteral("talk.PPTX")) && loader->canRead(QStringLiteral("talk.ppt")));
        PptxFixture::Package package;
        package.slides = {{PptxFixture::textBox(2, QRectF(10, 10, 100, 40), PptxFixture::textBody(PptxFixture::paragraph("one")))},
                          {PptxFixture::shape(2, "rect", QRectF(10, 10, 100, 40))}};
        const QString path = m_files.filePath(name);
        QVERIFY(PptxFixture::write(path, package));
        QTemporaryDir noSuite;
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", noSuite.path().toUtf8());
        // PATH belongs to the whole process, and a failing QVERIFY returns early, so the guard
        // restores it on each way out. It is declared after noSuite and therefore runs before that
        // folder is removed.
        const auto restorePath = qScopeGuard([&] { qputenv("PATH", oldPath); });
        call(loader.get(), "loadUrl", QUrl::fromLocalFile(path));
        QVERIFY(waitForOutcomes(loader.get(), 1));
        const Outcome got = outcomes(loader.get()).first();
        QCOMPARE(got.ok, ok);
        // The message is a warning in one row and an error in the other, so both lists are
        // searched as one text. The same text is printed if the check fails.
        QVERIFY2((got.warnings + got.errors).join(QLatin1Char('\n')).contains(message),
                 qPrintable((got.warnings + got.errors).join(QLatin1Char('\n'))));
        if (!ok)
            return;
        QCOMPARE(loader->scene()->pageCount(), 2);
        QCOMPARE(loader->scene()->page(0)->items()->count(), 1);
        QCOMPARE(loader->scene()->page(1)->items()->count(), 1);
        QCOMPARE(loader->scene()->sourceUrl(), QUrl::fromLocalFile(path));
    }

    void warningsTravelWithSuccess()
    {
        auto loader = newLoader();
        QVERIFY(loader);
        const QString path = writeFile(QStringLiteral("warned.iwb"), "warning odd colour\nitem\n");
        call(loader.get(), "loadUrl", QUrl::fromLocalFile(path));
        QVERIFY(waitForOutcomes(loader.get(), 1));
        const Outcome got = outcomes(loader.get()).first();
        // Warnings do not turn a success into a failure: the callback still gets three arguments.
        QCOMPARE(got.argc, 3);
        QVERIFY(got.ok);
        QCOMPARE(got.warnings, QStringList{QStringLiteral("odd colour")});
    }

    void corruptFileLeavesSceneAndHistory()
    {
        auto loader = newLoader();
        QVERIFY(loader);
        MvSceneModel *scene = loader->scene();
        makeEdit(loader.get());
        // The script adds a page and a warning before the error, so the read has already built
        // part of a scene when it fails. None of that may reach the loader's scene.
        const QString path = writeFile(QStringLiteral("corrupt.mirvale"), "item\nwarning first\nerror not valid mirvale file\n");
        call(loader.get(), "loadUrl", QUrl::fromLocalFile(path));
        QVERIFY(waitForOutcomes(loader.get(), 1));

        const Outcome got = outcomes(loader.get()).first();
        QCOMPARE(got.argc, 4);
        QVERIFY(!got.ok);
        QCOMPARE(got.url, QUrl::fromLocalFile(path));
        QCOMPARE(got.warnings, QStringList{QStringLiteral("first")});
        QCOMPARE(got.errors, QStringList{QStringLiteral("not valid mirvale file")});
        QCOMPARE(events(loader.get()), (QStringList{"newCompleted", "loadStarted", "loadFailed", "loadStopped"}));
        QCOMPARE(loader->scene(), scene);
        // This is the page from makeEdit(), not the one in the file: the scene pointer is
        // unchanged and its undo entry is still on the stack.
        QCOMPARE(scene->pageCount(), 1);
        QCOMPARE(m_stack.count(), 1);
        QVERIFY(!loader->isLoading());
    }

    void secondLoadSupersedesFirst()
    {
        auto loader = newLoader();
        QVERIFY(loader);
        const QString first = writeFile(QStringLiteral("slow.mirvale"), "item\nwait\nitem\n");
        const QString second = writeFile(QStringLiteral("quick.iwb"), "empty\n");
        call(loader.get(), "loadUrl", QUrl::fromLocalFile(first));
        // Makes sure the first read is really under way and blocked before the second load starts.
        // Otherwise the first could end, or not yet have begun, and nothing would be superseded.
        QTRY_VERIFY(ScriptReader::waiting);
        call(loader.get(), "loadUrl", QUrl::fromLocalFile(second));
        QVERIFY(waitForOutcomes(loader.get(), 1));
        ScriptReader::gate.release(); // in case the first read were still waiting
        QTest::qWait(100);
        // A reader still waiting would have taken the permit during the 100 ms. Taking it back
        // here also leaves the gate empty for the tests that follow.
        QCOMPARE(ScriptReader::gate.tryAcquire(), true); // nobody waited: the first read is gone

        const QList<Outcome> got = outcomes(loader.get());
        QCOMPARE(got.size(), 1);
        QCOMPARE(got.first().url, QUrl::fromLocalFile(second));
        QCOMPARE(loader->scene()->description(), QStringLiteral("iwb"));
        QCOMPARE(loader->scene()->pageCount(), 1);
        // Two starts but one end: the superseded load reports neither completion, failure nor
        // stop, and its callback is not called.
        QCOMPARE(events(loader.get()),
                 (QStringList{"newCompleted", "loadStarted", "loadStarted", "loadCompleted", "loadStopped"}));
    }

    void loaderGoneDuringLoadStopsTheRead()
    {
        auto loader = newLoader();
        QVERIFY(loader);
        // Kept for the spy and the call only; it dangles once the loader is reset and isn't used
        // after that.
        QObject *raw = loader.get();
        QSignalSpy destroyed(raw, &QObject::destroyed);
        const QString path = writeFile(QStringLiteral("abandoned.iwb"), "item\nwait\nitem\n");
        call(raw, "loadUrl", QUrl::fromLocalFile(path));
        QTRY_VERIFY(ScriptReader::waiting);
        loader.reset(); // stops the read; its scene and callback go with it
        QCOMPARE(destroyed.count(), 1);
        // No permit is released in this test, so the reader can leave its "wait" only because the
        // loader's destruction asked it to stop.
        QTRY_VERIFY(!ScriptReader::waiting);
        QTest::qWait(50);
        QCOMPARE(ScriptReader::gate.available(), 0);
    }

    void loadReportsProgress()
    {
        auto loader = newLoader();
        QVERIFY(loader);
        QSignalSpy loading(loader.get(), &MvSceneLoader::loadingChanged);
        const QString path = writeFile(QStringLiteral("progress.iwb"), "empty\nwait\nempty\n");
        call(loader.get(), "loadUrl", QUrl::fromLocalFile(path));
        QTRY_VERIFY(ScriptReader::waiting);
        QVERIFY(loader->isLoading());
        // The first of three lines is done, the second blocks. The value is polled because the
        // reader may already be waiting when its progress reaches the loader.
        QTRY_COMPARE(loader->loadProgress(), 1.0 / 3);
        ScriptReader::gate.release();
        QVERIFY(waitForOutcomes(loader.get(), 1));
        QVERIFY(!loader->isLoading());
        QCOMPARE(loader->loadProgress(), 1.0);
        // One change to loading and one back, with none for the progress steps in between.
        QCOMPARE(loading.count(), 2);
    }

    void pagesFitCanvasAfterLoad()
    {
        auto loader = newLoader();
        QVERIFY(loader);
        const QSizeF canvas(500, 1000);
        // Set before the load, because the fit happens as part of it. The canvas is portrait on
        // purpose, unlike the 1920 x 1080 viewport.
        loader->setCanvasSize(canvas);
        const QString path = writeFile(QStringLiteral("fit.iwb"), "item\nempty\n");
        call(loader.get(), "loadUrl", QUrl::fromLocalFile(path));
        QVERIFY(waitForOutcomes(loader.get(), 1));

        MvSceneModel *scene = loader->scene();
        QCOMPARE(scene->viewport(), QSizeF(1920, 1080));
        MvPageModel *full = scene->page(0);
        MvPageModel *empty = scene->page(1);
        // Eight times the viewport in each direction (8 x 1920 = 15360, 8 x 1080 = 8640) and
        // centred on it, so the left edge is at -(15360 - 1920) / 2 = -6720 and the top at -3780.
        const QRectF maxRect(-(15360 - 1920) / 2.0, -(8640 - 1080) / 2.0, 15360, 8640);
        QCOMPARE(full->maxVisibleRect(), maxRect);
        QCOMPARE(empty->maxVisibleRect(), maxRect);
        const QRectF fitted = full->bestVisibleRect(canvas, ScriptPageRect);
        // Guards the test itself. At 16:9 a width of 15000 needs a height of 8437.5, which is
        // within 8640; at 1:2 it would need 30000. If both fits were equal, the next check
        // couldn't tell whether the canvas was used.
        QVERIFY(fitted != full->bestVisibleRect(QSizeF(1920, 1080), ScriptPageRect));
        QCOMPARE(full->visibleRect(), fitted);
        QCOMPARE(empty->visibleRect(), QRectF(0, 0, 1920, 1080));
    }

    void saveClearsHistoryOnlyOnSuccess()
    {
        auto loader = newLoader();
        QVERIFY(loader);
        makeEdit(loader.get());
        const QString path = writeFile(QStringLiteral("saved.iwb"), "old bytes");
        // Gives the scene a source, so that saving with an empty URL writes to this file.
        loader->scene()->setSourceUrl(QUrl::fromLocalFile(path));

        ScriptWriter::failing = true;
        QVERIFY(QMetaObject::invokeMethod(loader.get(), "saveSource"));
        QVERIFY(loader->isSaving());
        QVERIFY(waitForOutcomes(loader.get(), 1));
        Outcome got = outcomes(loader.get()).at(0);
        QCOMPARE(got.argc, 4);
        QVERIFY(!got.ok);
        QCOMPARE(got.url, QUrl::fromLocalFile(path));
        QCOMPARE(got.errors, QStringList{QStringLiteral("disk full")});
        QCOMPARE(m_stack.count(), 1);
        QFile old(path);
        QVERIFY(old.open(QIODevice::ReadOnly));
        // The writer had already put its entry into the zip when it failed, so this shows that a
        // failed save doesn't touch the file at the target.
        QCOMPARE(old.readAll(), QByteArray("old bytes"));
        // Closed so that the file can be replaced and the second open() reads what the next save
        // put there.
        old.close();

        ScriptWriter::failing = false;
        QVERIFY(QMetaObject::invokeMethod(loader.get(), "saveSource"));
        // Counts both saves: the outcome of the failed one is still in the list at index 0.
        QVERIFY(waitForOutcomes(loader.get(), 2));
        got = outcomes(loader.get()).at(1);
        QCOMPARE(got.argc, 3);
        QVERIFY(got.ok);
        QCOMPARE(m_stack.count(), 0);
        QVERIFY(!loader->isSaving());
        QVERIFY(old.open(QIODevice::ReadOnly));
        // "PK" are the first two bytes of a zip, so the old text has really been replaced by an
        // archive.
        QVERIFY(old.readAll().startsWith("PK"));
        QCOMPARE(loader->scene()->creator(), MvSceneLoader::documentCreator());
        QCOMPARE(events(loader.get()),
                 (QStringList{"newCompleted", "saveStarted", "saveFailed", "saveStopped", "saveStarted",
                              "saveCompleted", "saveStopped"}));
    }

    void editsDuringSaveKeepTheirHistory()
    {
        auto loader = newLoader();
        QVERIFY(loader);
        makeEdit(loader.get());
        const QString path = m_files.filePath(QStringLiteral("busy.iwb"));
        ScriptWriter::holding = true;
        call(loader.get(), "saveUrl", QUrl::fromLocalFile(path));
        // The second edit has to come after the save has started. An edit made before it would be
        // part of the saved state, and the history could rightly be cleared.
        QTRY_VERIFY(ScriptWriter::waiting);
        makeEdit(loader.get()); // not in the file being written
        ScriptWriter::gate.release();
        QVERIFY(waitForOutcomes(loader.get(), 1));
        QVERIFY(outcomes(loader.get()).first().ok);
        QVERIFY(QFileInfo::exists(path));
        // Both entries stay, the saved one too: the save succeeded, but clearing the stack would
        // also drop the edit made in the meantime.
        QCOMPARE(m_stack.count(), 2);
    }

    void takeSceneHandsItOut()
    {
        auto loader = newLoader();
        QVERIFY(loader);
        makeEdit(loader.get());
        QSignalSpy changed(loader.get(), &MvSceneLoader::sceneChanged);
        // Declared before `scene`, so it is destroyed after it. A scene still parented to the
        // holder on an early return then detaches itself and isn't deleted twice.
        QObject holder;
        std::unique_ptr<MvSceneModel> scene(loader->takeScene(&holder));
        QVERIFY(scene);
        QCOMPARE(scene->parent(), &holder);
        QCOMPARE(loader->scene(), nullptr);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(m_stack.count(), 0);
        // The loader's hold on the scene ends with the handover: the ownership it had set for the
        // engine is undone as well.
        QCOMPARE(QQmlEngine::objectOwnership(scene.get()), QQmlEngine::JavaScriptOwnership);
        // With the scene gone there is nothing more to hand out, so a second call gives null
        // instead of making a new scene.
        QCOMPARE(loader->takeScene(), nullptr);
        // Takes the scene from the holder, so that the unique_ptr is its only owner when the test
        // ends.
        scene->setParent(nullptr);
    }

    void removeErrors_data()
    {
        QTest::addColumn<QString>("url"); // "%dir": the files folder; empty: the scene's source
        QTest::addColumn<QString>("error");
        QTest::newRow("remote") << "https://example.com/a.iwb" << "url is not local file: https://example.com/a.iwb";
        QTest::newRow("no source") << "" << "url is not local file: ";
        QTest::newRow("folder") << "%dir" << "path is not a file: %1";
        QTest::newRow("missing") << "%dir/gone.iwb" << "path is not a file: %1";
    }

    void removeErrors()
    {
        QFETCH(QString, url);
        QFETCH(QString, error);
        auto loader = newLoader();
        QVERIFY(loader);
        MvSceneModel *scene = loader->scene();
        QUrl target;
        QString path;
        if (url.startsWith(QLatin1String("%dir"))) {
            path = QDir::cleanPath(m_files.path() + url.mid(4));
            target = QUrl::fromLocalFile(path);
        } else if (!url.isEmpty()) {
            target = QUrl(url);
        }
        // An empty target is sent as an empty string, which asks for the scene's own source. This
        // scene has none, so the request fails with an empty URL in its message.
        if (target.isEmpty())
            QVERIFY(QMetaObject::invokeMethod(loader.get(), "removeUrl", Q_ARG(QVariant, QString())));
        else
            call(loader.get(), "removeUrl", target);
        const QList<Outcome> got = outcomes(loader.get());
        QCOMPARE(got.size(), 1);
        QCOMPARE(got.first().argc, 4);
        QCOMPARE(got.first().errors, QStringList{error.contains(QLatin1String("%1")) ? error.arg(path) : error});
        // Removal has no signals of its own; its result comes only through the callback.
        QCOMPARE(events(loader.get()), QStringList{QStringLiteral("newCompleted")});
        QCOMPARE(loader->scene(), scene);
        // Matters for the "folder" row: a request that names a folder must not delete it.
        QVERIFY(QFileInfo::exists(m_files.path()));
    }

    void removeOpenArchiveRenewsScene()
    {
        auto loader = newLoader();
        QVERIFY(loader);
        const QString path = writeFile(QStringLiteral("open.iwb"), "item\n");
        call(loader.get(), "loadUrl", QUrl::fromLocalFile(path));
        QVERIFY(waitForOutcomes(loader.get(), 1));
        // Kept only to compare addresses below. The scene may be deleted after the removal, so it
        // must not be used through this pointer.
        MvSceneModel *opened = loader->scene();
        makeEdit(loader.get());

        // remove() without a URL takes the scene's source.
        QVERIFY(QMetaObject::invokeMethod(loader.get(), "removeUrl", Q_ARG(QVariant, QString())));
        const QList<Outcome> got = outcomes(loader.get());
        // Read without waiting, since a removal is finished when the call returns. The first
        // outcome is that of the load.
        QCOMPARE(got.size(), 2);
        QCOMPARE(got.at(1).argc, 3);
        QVERIFY(got.at(1).ok);
        QCOMPARE(got.at(1).url, QUrl::fromLocalFile(path));
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(loader->scene() != opened);
        // A fresh scene has no pages, so neither the file's page nor the one from makeEdit() has
        // been carried over.
        QCOMPARE(loader->scene()->pageCount(), 0);
        QCOMPARE(m_stack.count(), 0);
    }

    void removeOtherDocumentKeepsScene()
    {
        auto loader = newLoader();
        QVERIFY(loader);
        const QString open = writeFile(QStringLiteral("keep/open.iwb"), "item\n");
        const QString other = writeFile(QStringLiteral("keep/other.iwb"), "item\n");
        call(loader.get(), "loadUrl", QUrl::fromLocalFile(open));
        QVERIFY(waitForOutcomes(loader.get(), 1));
        MvSceneModel *scene = loader->scene();
        makeEdit(loader.get());

        // The two files share a folder, so the loader has to compare the whole path with the
        // scene's source, not just the folder.
        call(loader.get(), "removeUrl", QUrl::fromLocalFile(other));
        QVERIFY(outcomes(loader.get()).at(1).ok);
        QVERIFY(!QFileInfo::exists(other));
        QVERIFY(QFileInfo::exists(open));
        QCOMPARE(loader->scene(), scene);
        QCOMPARE(m_stack.count(), 1);
    }

    // Each document names media of its own next to things a removal must leave alone: a linked
    // document, files outside its folder and a text file. In content.xml the video is
    // percent-encoded, "v%20one.mp4" for "v one.mp4"; main.xml has the plain name. Only main.xml
    // names a model, and it names cube.obj twice.
    void removeBareDocumentTakesOnlyItsMedia_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<bool>("namesModel");
        QTest::newRow("content.xml") << "content.xml"
                                     << QByteArray("<svg xmlns:xlink='http://www.w3.org/1999/xlink'>"
                                                   "<image xlink:href='images/a.png'/>"
                                                   "<video xlink:href='videos/v%20one.mp4'/>"
                                                   "<a xlink:href='images/linked.iwb'/>"
                                                   "<image xlink:href='../outside.png'/>"
                                                   "<image xlink:href='notes.txt'/></svg>")
                                     << false;
        QTest::newRow("main.xml") << "main.xml"
                                  << QByteArray("<mvl><page background-image='images/a.png'>"
                                                "<video src='videos/v one.mp4'/>"
                                                "<link link='images/linked.iwb'/>"
                                                "<image src='/abs/outside.png'/>"
                                                "<image src='../outside.png'/>"
                                                "<image src='notes.txt'/>"
                                                "<model3d src='models/m1/cube.obj'>"
                                                "<asset src='models/m1/cube.obj'/>"
                                                "<asset src='models/m1/cube.mtl'/></model3d>"
                                                "</page></mvl>")
                                  << true;
    }

    void removeBareDocumentTakesOnlyItsMedia()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, xml);
        QFETCH(bool, namesModel);
        QTemporaryDir root;
        // One level below the temporary root, so that "../outside.png" still lies inside the root
        // and is cleaned up with it.
        const QString folder = root.filePath(QStringLiteral("Downloads"));
        // Creates a file below the folder, with its subfolders, and tells whether that worked. The
        // contents of the media don't matter, so they default to a single byte.
        const auto make = [&](const QString &relative, const QByteArray &data = "x") {
            const QString path = folder + QLatin1Char('/') + relative;
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile file(path);
            return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
        };
        QVERIFY(make(name, xml));
        QVERIFY(make(QStringLiteral("images/a.png")));
        QVERIFY(make(QStringLiteral("images/b.png"))); // not named by the document
        QVERIFY(make(QStringLiteral("images/linked.iwb")));
        QVERIFY(make(QStringLiteral("videos/v one.mp4")));
        QVERIFY(make(QStringLiteral("notes.txt")));
        QVERIFY(make(QStringLiteral("../outside.png")));
        QVERIFY(make(QStringLiteral("models/m1/cube.obj")));
        QVERIFY(make(QStringLiteral("models/m1/cube.mtl")));

        auto loader = newLoader();
        QVERIFY(loader);
        MvSceneModel *scene = loader->scene();
        // The document was never loaded, so the names of its media can't come from the scene; they
        // have to be read from the file before it is deleted.
        call(loader.get(), "removeUrl", QUrl::fromLocalFile(folder + QLatin1Char('/') + name));
        const QList<Outcome> got = outcomes(loader.get());
        QCOMPARE(got.size(), 1);
        QVERIFY(got.first().ok);
        // The references to files outside or not present, and the second mention of cube.obj, must
        // not be reported as problems.
        QCOMPARE(got.first().warnings, QStringList());

        const QDir dir(folder);
        QVERIFY(!dir.exists(name));
        QVERIFY(!dir.exists(QStringLiteral("images/a.png")));
        QVERIFY(!dir.exists(QStringLiteral("videos"))); // emptied, so gone
        // Lies beside a.png but isn't named by the document, so a removal that cleared the media
        // folder as a whole would be caught here.
        QVERIFY(dir.exists(QStringLiteral("images/b.png")));
        QVERIFY(dir.exists(QStringLiteral("images/linked.iwb")));
        QVERIFY(dir.exists(QStringLiteral("notes.txt")));
        QVERIFY(dir.exists(QStringLiteral("../outside.png")));
        // A model's folder of its own goes with its files, and so does the emptied "models".
        QCOMPARE(dir.exists(QStringLiteral("models")), !namesModel);
        QCOMPARE(loader->scene(), scene); // it was not the open document
    }

    void removeDataFolderDocumentTakesTheFolder()
    {
        const QString docs = MvDocumentReader::defaultWorkingFolder().toLocalFile();
        // Joined without a separator, so it relies on the default working folder's path ending in
        // a slash.
        const QString folder = docs + QStringLiteral("0123.dir");
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/images")));
        QFile content(folder + QStringLiteral("/content.xml"));
        QVERIFY(content.open(QIODevice::WriteOnly));
        content.write("item\n");
        // Closed so that the text is on disk before the loader reads it.
        content.close();
        QFile image(folder + QStringLiteral("/images/a.png"));
        QVERIFY(image.open(QIODevice::WriteOnly));
        image.close();

        auto loader = newLoader();
        QVERIFY(loader);
        call(loader.get(), "loadUrl", QUrl::fromLocalFile(content.fileName()));
        QVERIFY(waitForOutcomes(loader.get(), 1));
        MvSceneModel *opened = loader->scene();
        call(loader.get(), "removeUrl", QUrl::fromLocalFile(content.fileName()));
        QVERIFY(outcomes(loader.get()).at(1).ok);
        QVERIFY(!QFileInfo::exists(folder));
        // Only the document's own folder may go; the folder that holds the documents stays.
        QVERIFY(QFileInfo::exists(docs));
        // The removed document was the open one, so the loader has to replace its scene, as it
        // does for an open archive.
        QVERIFY(loader->scene() != opened);
    }
};

#include "MvTestFamily.h"
// The test class is declared in this source file, so the moc output included below has to be part
// of the same file.
MV_TEST_MAIN(TestMvSceneLoader)
#include "tst_mvsceneloader.moc"
