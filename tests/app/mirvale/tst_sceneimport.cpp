/*
 * Drives the MvSceneImport singleton against a real canvas, scene and command stack, and judges
 * the outcome by page identity, names, image urls and undo steps. Page tests go through
 * importPages, which reports how often the callback ran before the call returned. Document tests
 * go through startDocument, then poll documentCalls and read documentPages, because that import
 * finishes from the event loop. Both kinds keep their counters as globals of the fixture's
 * JavaScript engine, so each fixture starts afresh. The singleton itself is shared by the tests,
 * so the helpers hand it the fixture's canvas on each call.
 */
#include <QtTest>

#include "TestAppContext.h"
#include "CanvasFixture.h"
#include "MvContext.h"
#include "MvImageModel.h"
#include "MvSceneImport.h"
#include "XEnvironment.h"
#include "XTransaction.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

// Imports into a real canvas and scene made by the real registry: pages of a second scene
// (as a document reader hands them over), page images, image copies, and the CSV lists.
class TestSceneImport : public QObject
{
    Q_OBJECT

private:
    // Home folder of the application context; it has to outlive the context's use in the tests, so
    // it is a member and not a local of initTestCase.
    QTemporaryDir m_home;
    // Source images and CSV files live here, apart from the context's temporary folder where image
    // copies land, so a url tells an original from its copy.
    QTemporaryDir m_files;

    // Absolute, so that it compares equal with QFileInfo::absolutePath() of a copied file.
    QString tempPath() const { return KelboContext::instance()->tempDir().absolutePath(); }

    // Saves an 8 x 8 image of one colour and returns its path; the suffix in the name picks the
    // file format. A failed save ends the run through qFatal, as QVERIFY is meant for functions
    // that return void.
    QString writePng(const QString &name, const QColor &color = Qt::green)
    {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(color);
        const QString path = m_files.filePath(name);
        if (!image.save(path))
            qFatal("[FAIL] fixture %s", qPrintable(name));
        return path;
    }

    // A second scene with a page per name, each holding one rectangle, as a reader makes them.
    static MvSceneModel *sourceScene(CanvasFixture &f, const QStringList &names)
    {
        // The caller owns the scene; the tests put it in a unique_ptr at once.
        MvSceneModel *scene = f.module->createSceneModel(nullptr, {});
        for (const QString &name : names) {
            // Inserting at pageCount() appends, so the page order follows the order of the names.
            MvPageModel *page = scene->insertPage(scene->pageCount());
            page->setObjectName(name);
            f.addItem(page, MvModuleItem::TypeRect, QRectF(10, 10, 50, 50));
        }
        return scene;
    }

    // Call this before the import: importing takes the pages out of their scene, and page(i) would
    // no longer find them there.
    static QList<MvPageModel *> pagesOf(MvSceneModel *scene)
    {
        QList<MvPageModel *> pages;
        for (int i = 0; i < scene->pageCount(); ++i)
            pages.append(scene->page(i));
        return pages;
    }

    // Flattens the item names page by page. Called with the same page pointers before and after an
    // import, it shows whether the items were renamed.
    static QStringList itemNames(const QList<MvPageModel *> &pages)
    {
        QStringList names;
        for (MvPageModel *page : pages)
            for (int k = 0; k < page->items()->count(); ++k)
                names.append(page->items()->at(k)->objectName());
        return names;
    }

    // importPages with a callback that counts its calls.
    static int importPages(CanvasFixture &f, const QList<MvPageModel *> &pages, bool autoFit = false)
    {
        // The function only adds to a global, so C++ can read the count afterwards. The global has
        // to be set before the first call, because += on an undeclared name throws in JavaScript.
        QJSValue counter = f.engine.evaluate(QStringLiteral("(function() { __imported += 1; })"));
        f.engine.globalObject().setProperty(QStringLiteral("__imported"), 0);
        MvSceneImport *import = MvSceneImport::instance();
        import->setCanvas(f.canvas);
        import->importPages(pages, autoFit, counter);
        // Read as soon as importPages returns: 1 means the callback ran once and synchronously, 0
        // that it did not run.
        return f.engine.globalObject().property(QStringLiteral("__imported")).toInt();
    }

    // importDocument with a callback that keeps the pages it gets and counts its calls.
    static void startDocument(CanvasFixture &f, const QList<QUrl> &urls, const QString &folder)
    {
        // Set to 0 before the import starts, so a test can tell "not called yet" from a finished
        // import.
        f.engine.globalObject().setProperty(QStringLiteral("__documentCalls"), 0);
        QJSValue keep = f.engine.evaluate(
            QStringLiteral("(function(pages) { __documentCalls += 1; __documentPages = pages; })"));
        MvSceneImport *import = MvSceneImport::instance();
        import->setCanvas(f.canvas);
        import->importDocument(urls, folder, true, false, true, keep);
    }

    static int documentCalls(CanvasFixture &f)
    {
        return f.engine.globalObject().property(QStringLiteral("__documentCalls")).toInt();
    }

    // Until the callback has run, the global is undefined, its length reads as 0 and the list
    // comes back empty, so callers wait for documentCalls() first.
    static QList<MvPageModel *> documentPages(CanvasFixture &f)
    {
        const QJSValue array = f.engine.globalObject().property(QStringLiteral("__documentPages"));
        QList<MvPageModel *> pages;
        const int length = array.property(QStringLiteral("length")).toInt();
        // The quint32 cast picks the QJSValue::property overload for array indexes instead of the
        // one taking a name. An element that is not a page would end up as a null entry.
        for (int i = 0; i < length; ++i)
            pages.append(qobject_cast<MvPageModel *>(array.property(quint32(i)).toQObject()));
        return pages;
    }

    // Sets the url outside any transaction, on a page of the source scene, so it adds no step to
    // the stack that the tests count.
    MvImageModel *addImage(CanvasFixture &f, MvPageModel *page, const QUrl &url)
    {
        auto *image = qobject_cast<MvImageModel *>(
            f.addItem(page, MvModuleItem::TypeImage, QRectF(0, 0, 80, 60)));
        image->setUrl(url);
        return image;
    }

private Q_SLOTS:
    // Runs before the other slots; if a check fails here, Qt Test does not run them, so they can
    // rely on the context being there.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        installTestAppContext(m_home.path());
        QVERIFY(KelboContext::instance());
    }

    // An empty current page is replaced: three pages imported into a scene of one leave three, not
    // four. The first imported page takes index 0 and also the name of the page it replaces, so
    // "a" becomes "blank" while "b" keeps its name.
    void pagesReplaceEmptyCurrentPage()
    {
        CanvasFixture f(1);
        MvPageModel *empty = f.page(0);
        empty->setObjectName(QStringLiteral("blank"));
        std::unique_ptr<MvSceneModel> source(sourceScene(f, {"a", "b", "c"}));
        const QList<MvPageModel *> pages = pagesOf(source.get());
        // Taken now because the import renames the items in place, on the same page objects.
        const QStringList oldItemNames = itemNames(pages);

        QCOMPARE(importPages(f, pages), 1);
        // The pages are moved and not copied: the source scene ends up empty, and the same
        // pointers turn up in the target scene.
        QCOMPARE(source->pageCount(), 0);
        QCOMPARE(f.scene->pageCount(), 3);
        QCOMPARE(f.scene->page(0), pages.at(0));
        QCOMPARE(f.scene->page(0)->objectName(), QStringLiteral("blank"));
        QCOMPARE(f.scene->page(1)->objectName(), QStringLiteral("b"));
        QCOMPARE(f.scene->page(2), pages.at(2));
        QCOMPARE(f.canvas->pageIndex(), 0);
        QCOMPARE(f.canvas->pageModel(), pages.at(0));
        // Each new name is checked against all the old ones, so items that merely swapped names
        // would fail too.
        for (const QString &name : itemNames(pages))
            QVERIFY2(!oldItemNames.contains(name), qPrintable(name));
        QCOMPARE(f.stack.count(), 1);
        QCOMPARE(f.stack.undoTitle(), QStringLiteral("Import Pages"));

        f.stack.undo();
        QCOMPARE(f.scene->pageCount(), 1);
        // The same object has to come back, not an equal page, so the replaced page must stay
        // alive while the step is on the stack.
        QCOMPARE(f.scene->page(0), empty);
        QCOMPARE(f.canvas->pageModel(), empty);
        f.stack.redo();
        QCOMPARE(f.scene->pageCount(), 3);
        QCOMPARE(f.canvas->pageModel(), pages.at(0));
    }

    // A current page that holds items stays, and the imported pages go directly behind it: a, next
    // becomes a, first import, x, next. The canvas then moves to the first imported page, index 1.
    void pagesGoAfterCurrentPageWithItems()
    {
        CanvasFixture f(2);
        MvPageModel *current = f.page(0);
        MvPageModel *next = f.page(1);
        current->setObjectName(QStringLiteral("a"));
        f.addItem(current, MvModuleItem::TypeRect, QRectF(0, 0, 10, 10));
        // The insert position follows the canvas's current page, so it is pinned to the first page
        // instead of relying on what the fixture leaves selected.
        f.canvas->setPageIndex(0);
        std::unique_ptr<MvSceneModel> source(sourceScene(f, {"a", "x"}));
        const QList<MvPageModel *> pages = pagesOf(source.get());

        QCOMPARE(importPages(f, pages), 1);
        QCOMPARE(f.scene->pageCount(), 4);
        QCOMPARE(f.scene->page(0), current);
        QCOMPARE(f.scene->page(1), pages.at(0));
        QCOMPARE(f.scene->page(2), pages.at(1));
        QCOMPARE(f.scene->page(3), next);
        // The clashing name was replaced; the other kept.
        QVERIFY(pages.at(0)->objectName() != QStringLiteral("a"));
        QCOMPARE(pages.at(1)->objectName(), QStringLiteral("x"));
        QCOMPARE(f.canvas->pageIndex(), 1);

        f.stack.undo();
        QCOMPARE(f.scene->pageCount(), 2);
        QCOMPARE(f.canvas->pageModel(), current);
    }

    // A page that belongs to no scene can be imported as well; the import makes it part of the
    // target scene, and undo takes it out again.
    void pageOfNoSceneIsImported()
    {
        CanvasFixture f(1);
        // The rectangle keeps page 0 from counting as empty; without it the loose page would
        // replace it instead of landing at index 1.
        f.addItem(f.page(0), MvModuleItem::TypeRect, QRectF(0, 0, 10, 10));
        MvPageModel *loose = f.module->createPageModel(nullptr);
        loose->setObjectName(QStringLiteral("loose"));
        QCOMPARE(importPages(f, {loose}), 1);
        QCOMPARE(f.scene->pageCount(), 2);
        QCOMPARE(f.scene->page(1), loose);
        QCOMPARE(loose->scene(), f.scene.data());
        f.stack.undo();
        QCOMPARE(f.scene->pageCount(), 1);
    }

    // Copies are made after importPages has returned, so the test polls for them. A readable file
    // is swapped for a copy in the temporary folder; a file that does not exist leaves the url as
    // it was and is reported through insertImageFailed.
    void importedImagesGetWorkingCopies()
    {
        CanvasFixture f(1);
        std::unique_ptr<MvSceneModel> source(sourceScene(f, {"p"}));
        const QUrl good = QUrl::fromLocalFile(writePng(QStringLiteral("good.png")));
        const QUrl missing = QUrl::fromLocalFile(m_files.filePath(QStringLiteral("missing.png")));
        MvImageModel *image = addImage(f, source->page(0), good);
        MvImageModel *lost = addImage(f, source->page(0), missing);
        // Created before the import starts, so that a failure reported early is counted too.
        QSignalSpy failed(MvSceneImport::instance(), &MvSceneImport::insertImageFailed);

        importPages(f, pagesOf(source.get()));
        QTRY_VERIFY(image->url() != good);
        QCOMPARE(QFileInfo(image->url().toLocalFile()).absolutePath(), tempPath());
        // The stored name follows the copy's file name, not the original's, with "images/" in
        // front.
        QCOMPARE(image->fileName(), QStringLiteral("images/") + image->url().fileName());
        QTRY_COMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).toUrl(), missing);
        QCOMPARE(lost->url(), missing);

        // The copy belongs to the import: one step, undone and redone together.
        QCOMPARE(f.stack.count(), 1);
        // Kept so that redo can be checked to bring back this very copy rather than make another.
        const QUrl copy = image->url();
        f.stack.undo();
        QCOMPARE(image->url(), good);
        f.stack.redo();
        QCOMPARE(image->url(), copy);
    }

    // Once the history is cleared there is no import step left for the copy to join, so the result
    // is dropped: the image keeps its original url and no new step appears.
    void copyAfterHistoryClearedIsDropped()
    {
        CanvasFixture f(1);
        std::unique_ptr<MvSceneModel> source(sourceScene(f, {"p"}));
        const QUrl good = QUrl::fromLocalFile(writePng(QStringLiteral("cleared.png")));
        MvImageModel *image = addImage(f, source->page(0), good);

        importPages(f, pagesOf(source.get()));
        f.stack.clear();  // before the copy can have come back
        // A fixed wait, because the expected result is that nothing changes and there is nothing
        // to poll for. It runs the event loop, so a copy that finishes meanwhile gets its chance
        // to be applied.
        QTest::qWait(300);
        QCOMPARE(image->url(), good);
        QCOMPARE(f.stack.count(), 0);
    }

    // When another step lies on top of the import, a late copy is set without being recorded. The
    // stack holds two steps, the import and "Move", and the copy adds no third.
    void lateCopyAfterAnotherEditIsUnrecorded()
    {
        CanvasFixture f(1);
        std::unique_ptr<MvSceneModel> source(sourceScene(f, {"p"}));
        const QUrl good = QUrl::fromLocalFile(writePng(QStringLiteral("late.png")));
        MvImageModel *image = addImage(f, source->page(0), good);

        importPages(f, pagesOf(source.get()));
        // A gesture is under way when the copy comes back: the copy waits for it to end.
        XTransaction *move = f.scene->createTransaction(QStringLiteral("Move"));
        image->setX(200);
        // Gives the copy time to come back while the transaction is still open; the unchanged url
        // then shows that it was held back.
        QTest::qWait(300);
        QCOMPARE(image->url(), good);
        move->commit();
        QTRY_VERIFY(image->url() != good);
        const QUrl copy = image->url();
        QCOMPARE(f.stack.count(), 2);
        QCOMPARE(f.stack.undoTitle(), QStringLiteral("Move"));
        // Undoing the later edit must not bring the outside file back.
        f.stack.undo();
        QCOMPARE(image->x(), 0.0);
        QCOMPARE(image->url(), copy);
    }

    // Takes the route of QML code: the singleton by its QML name, canvas and pages through var
    // properties, and a JavaScript function as the callback.
    void qmlImportsThroughTheSingleton()
    {
        CanvasFixture f(1);
        f.addItem(f.page(0), MvModuleItem::TypeRect, QRectF(0, 0, 10, 10));
        std::unique_ptr<MvSceneModel> source(sourceScene(f, {"q1", "q2"}));
        QQmlComponent component(&f.engine);
        // The component is built from this text; the url only names it in error messages and for
        // relative imports, and no file is read from it.
        component.setData("import QtQml\nimport Mirvale 1.0\n"
                          "QtObject {\n"
                          "  property var canvas\n  property var pages\n  property int done: 0\n"
                          "  property var singleton: MVLSceneImport\n"
                          "  function run() {\n"
                          "    MVLSceneImport.canvas = canvas\n"
                          "    MVLSceneImport.importPages(pages, true, function() { done += 1 })\n"
                          "  }\n"
                          "}\n",
                          QUrl(QStringLiteral("qrc:/sceneimporttest/run.qml")));
        std::unique_ptr<QObject> object(component.create());
        // create() returns null when the QML does not compile or load, and errorString() then says
        // why.
        QVERIFY2(object, qPrintable(component.errorString()));
        // The QML name has to lead to the same object as instance(), or a canvas set from one side
        // would be unknown to the other.
        QCOMPARE(object->property("singleton").value<QObject *>(), MvSceneImport::instance());
        object->setProperty("canvas", QVariant::fromValue<QObject *>(f.canvas));
        // The pages travel as a list of plain QObject pointers and have to be turned back into
        // pages on the way into importPages.
        object->setProperty("pages", QVariant::fromValue(QList<QObject *>{source->page(0), source->page(1)}));
        QVERIFY(QMetaObject::invokeMethod(object.get(), "run"));
        // Checked without waiting: the callback has already run when run() returns.
        QCOMPARE(object->property("done").toInt(), 1);
        // The page with the rectangle stays, so one page plus two makes three, and the first
        // imported one is current.
        QCOMPARE(f.scene->pageCount(), 3);
        QCOMPARE(f.canvas->pageIndex(), 1);
    }

    // Covers two refusals: a callback that is not a function (the number 1), and a canvas without
    // a scene. A refused import must leave the pages where they are, so the source scene still has
    // its page at the end.
    void importNeedsCanvasSceneAndCallback()
    {
        CanvasFixture f(1);
        std::unique_ptr<MvSceneModel> source(sourceScene(f, {"p"}));
        MvSceneImport *import = MvSceneImport::instance();
        import->setCanvas(f.canvas);
        import->importPages(pagesOf(source.get()), false, QJSValue(1));
        QCOMPARE(f.scene->pageCount(), 1);
        f.canvas->setSceneModel(nullptr);
        QCOMPARE(importPages(f, pagesOf(source.get())), 0);
        QCOMPARE(source->pageCount(), 1);
    }

    // Four images become four pages with one locked image each, all in a single undo step. The
    // scene ends with four pages and not five, because the empty current page is used for the
    // first image.
    void documentPagesInOneStep()
    {
        CanvasFixture f(1);
        MvPageModel *empty = f.page(0);
        QList<QUrl> urls;
        // Pads the number to six digits, giving p000001.png to p000004.png.
        for (int i = 1; i <= 4; ++i)
            urls.append(QUrl::fromLocalFile(writePng(QStringLiteral("p%1.png").arg(i, 6, 10, QLatin1Char('0')))));

        startDocument(f, urls, QStringLiteral("doc"));
        QTRY_VERIFY(documentCalls(f) == 1);
        const QList<MvPageModel *> pages = documentPages(f);
        QCOMPARE(pages.size(), 4);
        QCOMPARE(f.scene->pageCount(), 4);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(pages.at(i), f.scene->page(i));
            QCOMPARE(pages.at(i)->items()->count(), 1);
            auto *image = qobject_cast<MvImageModel *>(pages.at(i)->items()->at(0));
            QVERIFY(image);
            // Unlike in importPages, the images go on pointing at the given files; only the stored
            // name gets the folder in front, as in doc/p000001.png.
            QCOMPARE(image->url(), urls.at(i));
            QCOMPARE(image->fileName(), QStringLiteral("doc/") + urls.at(i).fileName());
            QVERIFY(image->isLocked());
        }
        QCOMPARE(pages.at(0), empty);  // the empty page took the first image
        QCOMPARE(f.canvas->pageIndex(), 0);
        QCOMPARE(f.stack.count(), 1);
        QCOMPARE(f.stack.undoTitle(), QStringLiteral("Import document"));

        // Has to remove the three added pages and also take the image off the page that was there
        // before.
        f.stack.undo();
        QCOMPARE(f.scene->pageCount(), 1);
        QCOMPARE(f.scene->page(0)->items()->count(), 0);
        f.stack.redo();
        QCOMPARE(f.scene->pageCount(), 4);
        QCOMPARE(f.canvas->pageIndex(), 0);
    }

    // Starting another document import ends the running one: the pages it was making are gone, and
    // only the second import leaves a page and a step. One page with a rectangle plus one imported
    // page makes two.
    void secondDocumentReplacesRunningOne()
    {
        CanvasFixture f(1);
        f.addItem(f.page(0), MvModuleItem::TypeRect, QRectF(0, 0, 10, 10));
        const QList<QUrl> first = {QUrl::fromLocalFile(writePng("a1.png")), QUrl::fromLocalFile(writePng("a2.png")),
                                   QUrl::fromLocalFile(writePng("a3.png"))};
        const QList<QUrl> second = {QUrl::fromLocalFile(writePng("b1.png", Qt::blue))};
        // The second call comes while the first one's edit is open and its pages are queued.
        startDocument(f, first, QStringLiteral("a"));
        // importDocument returns with its transaction still open. The test depends on that state,
        // so it is checked before the second call.
        QVERIFY(f.scene->transaction());
        // Writes to a global of its own, so that the calls of the two imports can be told apart.
        QJSValue recordSecond = f.engine.evaluate(QStringLiteral("(function(p) { __second = p.length; })"));
        MvSceneImport::instance()->importDocument(second, QStringLiteral("b"), false, false, false, recordSecond);
        QTRY_VERIFY(f.engine.globalObject().property(QStringLiteral("__second")).toInt() == 1);
        // Runs the event loop a little longer, so that pages left queued by the first import would
        // show up in the counts below.
        QTest::qWait(50);
        QCOMPARE(documentCalls(f), 0);  // the first import never calls back
        QCOMPARE(f.scene->pageCount(), 2);
        auto *image = qobject_cast<MvImageModel *>(f.scene->page(1)->items()->at(0));
        QCOMPARE(image->url(), second.at(0));
        QCOMPARE(f.stack.count(), 1);
        QVERIFY(!f.scene->transaction());
        f.stack.undo();
        QCOMPARE(f.scene->pageCount(), 1);
    }

    // Giving the canvas another scene, or deleting the singleton, stops a running document import:
    // its transaction is closed, the scene is as it was before, and the callback does not run.
    void documentImportAbandonedOnSceneChangeOrShutDown()
    {
        CanvasFixture f(1);
        const QList<QUrl> urls = {QUrl::fromLocalFile(writePng("c1.png")), QUrl::fromLocalFile(writePng("c2.png"))};
        startDocument(f, urls, QStringLiteral("c"));
        // Declared after the fixture, so it is destroyed first; the canvas gets its own scene back
        // before that happens.
        std::unique_ptr<MvSceneModel> other(f.module->createSceneModel(nullptr, {}));
        other->insertPage(0);
        f.canvas->setSceneModel(other.get());
        QTest::qWait(100);
        QCOMPARE(documentCalls(f), 0);
        QCOMPARE(f.scene->pageCount(), 1);
        QCOMPARE(f.page(0)->items()->count(), 0);
        QVERIFY(!f.scene->transaction());
        // The rest of the import must not carry on in the scene that the canvas shows now.
        QCOMPARE(other->page(0)->items()->count(), 0);

        // The singleton's end leaves no edit open either.
        f.canvas->setSceneModel(f.scene);
        startDocument(f, urls, QStringLiteral("c"));
        // The CSV tests below call instance() again, so after this delete it has to hand out a new
        // object.
        delete MvSceneImport::instance();
        QVERIFY(!f.scene->transaction());
        QTest::qWait(100);
        QCOMPARE(documentCalls(f), 0);
        QCOMPARE(f.scene->pageCount(), 1);
        // Neither of the two abandoned imports may leave a step behind.
        QCOMPARE(f.stack.count(), 0);
    }

    // The newline column is the number of fields per line. loadCSV returns only the first field of
    // each line, so a list survives the round trip whole only with one field per line.
    void csvRoundTrip_data()
    {
        QTest::addColumn<QStringList>("data");
        QTest::addColumn<int>("newline");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("readBack");
        // Each field is followed by a newline if it fills its line and by a comma otherwise: "a,",
        // then "b" and a newline, then "c,". Reading back gives a and c.
        QTest::newRow("two per line") << QStringList{"a", "b", "c"} << 2 << QByteArray("a,b\nc,")
                                      << QStringList{"a", "c"};
        QTest::newRow("one per line") << QStringList{"Ann", "Bo"} << 1 << QByteArray("Ann\nBo\n")
                                      << QStringList{"Ann", "Bo"};
        QTest::newRow("no line length: one per line") << QStringList{"x", "y"} << 0
                                                      << QByteArray("x\ny\n") << QStringList{"x", "y"};
        // A field with a comma or a quote is wrapped in quotes, and quotes inside it are doubled.
        QTest::newRow("commas and quotes kept")
            << QStringList{"Smith, Ann", "say \"hi\""} << 1
            << QByteArray("\"Smith, Ann\"\n\"say \"\"hi\"\"\"\n") << QStringList{"Smith, Ann", "say \"hi\""};
    }

    void csvRoundTrip()
    {
        QFETCH(QStringList, data);
        QFETCH(int, newline);
        QFETCH(QByteArray, text);
        QFETCH(QStringList, readBack);
        // The rows share one file, so text left over from an earlier, longer row would show in the
        // comparison.
        const QUrl url = QUrl::fromLocalFile(m_files.filePath(QStringLiteral("list.csv")));
        MvSceneImport::instance()->saveCSV(url, data, newline);
        QFile file(url.toLocalFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), text);
        QCOMPARE(MvSceneImport::instance()->loadCSV(url), readBack);
    }

    // An empty line counts as an entry with an empty string, so entries keep matching line
    // numbers, while the newline at the end of the file adds none: four lines give four entries.
    void csvReadsFirstFields()
    {
        const QString path = m_files.filePath(QStringLiteral("old.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("alpha,1\nbeta\n\ngamma,2,3\n");
        // Closing flushes the text to disk before loadCSV opens the same path.
        file.close();
        QCOMPARE(MvSceneImport::instance()->loadCSV(QUrl::fromLocalFile(path)),
                 (QStringList{"alpha", "beta", "", "gamma"}));
        // A file that does not exist gives an empty list.
        QCOMPARE(MvSceneImport::instance()->loadCSV(QUrl::fromLocalFile(m_files.filePath("none.csv"))),
                 QStringList());
    }
};

#include "MvTestFamily.h"
MV_TEST_MAIN(TestSceneImport)
#include "tst_sceneimport.moc"
