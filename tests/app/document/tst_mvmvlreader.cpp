/*
 * Feeds hand-written documents to the reader and the scene loader and compares the resulting
 * scenes, warnings and errors with what each case expects. Small helpers build the XML, write it
 * with its media into a fresh folder or a zip, run one read to its end in the event loop and
 * return a Read that keeps the reader and its signal spy together. Most tests share one registry
 * of real models; those that need a model missing or replaced build their own. The later tests
 * drive MvSceneLoader and act on the scene while its pages are still arriving, so signal order,
 * thread and object lifetime matter there as much as values.
 */
#include <QtTest>

#include <QImage>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QTemporaryDir>
#include <QTextDocument>

#include <map>
#include <memory>

#include "DocumentJobSpy.h"
#include "DocumentModels.h"
#include "ModelFixture.h"
#include "MvAudioModel.h"
#include "MvBookmarkModel.h"
#include "MvImageModel.h"
#include "MvImageSlidesModel.h"
#include "MvItemModelList.h"
#include "MvMemoModel.h"
#include "MvMvlReader.h"
#include "MvSceneLoader.h"
#include "MvPageModel.h"
#include "MvPageModelList.h"
#include "MvPolylineModel.h"
#include "MvTableModel.h"
#include "MvTextModel.h"
#include "MvThreeDModel.h"
#include "MvVideoModel.h"
#include "MvYoutubeModel.h"
#include "XCommandStack.h"
#include "XEnvironment.h"
#include "ZipFixture.h"

// A statically linked QML plugin has to be named in the program, or the linker can leave it out
// and its model types would not be registered.
Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)

namespace {

using ReaderSpy = DocumentJobSpy<MvDocumentReader>;

// The QML model type of every item kind the format has.
std::map<int, QString> realModels()
{
    // The map comes back by value, so a test can erase or replace one kind in its own copy and
    // build a registry that differs in just that model.
    return DocumentModels::of({MvModuleItem::TypePolyline, MvModuleItem::TypeCalligraphy,
                               MvModuleItem::TypePolygon, MvModuleItem::TypeLine,
                               MvModuleItem::TypeRect, MvModuleItem::TypeOval,
                               MvModuleItem::TypeText, MvModuleItem::TypeVideo,
                               MvModuleItem::TypeImage, MvModuleItem::TypeVectorImage,
                               MvModuleItem::TypeMemo, MvModuleItem::TypeAudio,
                               MvModuleItem::TypeBookmark, MvModuleItem::TypeYoutube,
                               MvModuleItem::TypeSlides, MvModuleItem::TypeRevealer,
                               MvModuleItem::TypeTable, MvModuleItem::TypeThreeD});
}

// Wraps a page body in a complete one-page document, the page being named "p1". With only the body
// "<rect/>" given, the result is a root of version 1.3 holding one page with one rect; an empty
// rootAttributes gives a root without a version.
QByteArray document(const QByteArray &pageBody, const QByteArray &pageAttributes = {},
                    const QByteArray &rootAttributes = "version=\"1.3\"")
{
    // Body and attributes are pasted in as they stand, so callers escape them themselves. The
    // space in front of each attribute text keeps the tag well-formed whether that text is empty
    // or not.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<mvl " + rootAttributes + "><page id=\"p1\" "
           + pageAttributes + ">" + pageBody + "</page></mvl>\n";
}

// Reads a fixture from the source tree. A file that cannot be opened gives empty bytes, which the
// reader refuses as "not valid file", so a test that expects a scene stops there.
QByteArray fixture(const QString &name)
{
    // MVL_FIXTURES is joined with the "/" by the preprocessor, so the build has to define it as a
    // string literal, quotes included.
    QFile file(QStringLiteral(MVL_FIXTURES "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The result of one read.
struct Read
{
    // Members are destroyed in reverse order, so at the end of a Read the spy goes before the
    // reader it was built on.
    std::unique_ptr<MvMvlReader> reader;
    std::unique_ptr<ReaderSpy> spy;
    // The path as it was given to read(). It is a folder only when a folder was read; for an
    // archive or a bare file it is that file's path, and media paths cannot be built from it.
    QString folder;

    // Null when the read gave no scene, so tests check this first and print errors() when it
    // fails.
    MvSceneModel *scene() const { return spy->scene(); }
    QStringList warnings() const { return spy->warnings(); }
    QStringList errors() const { return spy->errors(); }
    // Guards only against a missing scene. The page number goes on to the scene unchecked, so
    // callers stay below pageCount().
    MvPageModel *page(int at) const { return scene() ? scene()->page(at) : nullptr; }
    // Gives null for a missing page or a place past the end of the list. A qobject_cast of that
    // null is null too, so the QVERIFY that follows a lookup fails cleanly instead of crashing the
    // run. A negative place is not caught.
    MvItemModel *item(int page, int at) const
    {
        MvPageModel *p = this->page(page);
        return p && at < p->items()->count() ? p->items()->at(at) : nullptr;
    }
    // Returns -1 for a missing page, which keeps it apart from a page that exists and holds 0
    // items.
    int itemCount(int page) const { return this->page(page) ? this->page(page)->items()->count() : -1; }
};

// A memo that notes the thread it is destroyed on.
class ThreadNotingMemo : public MvMemoModel
{
    Q_OBJECT

public:
    using MvMemoModel::MvMemoModel;
    // Runs on whichever thread deletes the memo. Several threads may do so at once, hence the lock
    // around the shared list.
    ~ThreadNotingMemo() override
    {
        QMutexLocker locker(&mutex);
        // currentThread() is the thread running this destructor; the object's own thread() would
        // tell where it belongs, not where it ended.
        threads.append(QThread::currentThread());
    }

    // Shared by the whole class, because the test asks about memos that no longer exist. The mutex
    // guards the list for writers and for the test that reads it.
    static inline QMutex mutex;
    static inline QList<QThread *> threads;
};

} // namespace

// The own-format reader against real documents: folders, archives and bare "main.xml" files
// written by hand, read with the real models of the QML registry.
class TestMvMvlReader : public QObject
{
    Q_OBJECT

private:
    // Becomes MIRVALE_HOME in initTestCase, so the application's working files land here and
    // leavesNoScratchFiles can look for leftovers under it.
    QTemporaryDir m_home;
    // Holds the documents, archives and save targets the tests write; it is removed with its
    // contents when the test object goes.
    QTemporaryDir m_files;
    // The registry used by reads that name no module. It is filled in initTestCase and then left
    // unchanged, so one test's missing model cannot show up in another.
    std::unique_ptr<QmlRegistry> m_registry;
    // Handed to the reader as the context of a read, and the receiver of the lambdas connected
    // below. A lambda connected through it runs on this object's thread, which is the main one.
    QObject m_context;
    // Counts up for each folder, archive and save target, so no two tests write to the same path.
    int m_serial = 0;

    // A new document folder "doc<n>" holding main.xml and a small file for each media name.
    QString newFolder(const QByteArray &xml, const QStringList &media = {})
    {
        // The number goes into the parent: the first call makes "case1/doc", the next one that
        // bumps the counter to 2 makes "case2/doc". Each document thus has a neighbourhood of its
        // own, where a test can put a file beside it without touching another case.
        const QString folder = m_files.filePath(QStringLiteral("case%1/doc").arg(++m_serial));
        QDir().mkpath(folder);
        QFile main(folder + QStringLiteral("/main.xml"));
        // A short write counts as a failure as well. The empty path tells the caller that no
        // document was written.
        if (!main.open(QIODevice::WriteOnly) || main.write(xml) != xml.size())
            return {};
        // Closing flushes the text to disk; until then another reader of the file could see it
        // incomplete.
        main.close();
        // Names are relative to the document folder and may carry subfolders, so the folder is
        // made for each of them.
        for (const QString &name : media) {
            const QString path = folder + QLatin1Char('/') + name;
            QDir().mkpath(QFileInfo(path).absolutePath());
            // The test ignores case so that "photo.PNG" becomes a real picture too. Other
            // suffixes, ".jpg" among them, get a few bytes of text, which will do where a test
            // looks at names and places and not at the content.
            if (name.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) {
                QImage image(4, 4, QImage::Format_ARGB32);
                // A new QImage holds undefined pixels until it is filled.
                image.fill(Qt::red);
                // The format is named outright, so it does not depend on how the suffix is
                // written.
                image.save(path, "PNG");
            } else {
                QFile file(path);
                if (file.open(QIODevice::WriteOnly))
                    file.write("media");
            }
        }
        return folder;
    }

    // Runs one read from start to end. Without a module of its own the read uses the shared
    // registry. The module is set and the spy attached before start(), so the first signal already
    // finds a listener.
    Read read(const QString &path, MvModule *module = nullptr)
    {
        Read result;
        // Made on the heap, so the address handed to the spy stays the same when the Read is moved
        // out to the caller.
        result.reader = std::make_unique<MvMvlReader>();
        result.reader->setModule(module ? module : m_registry->module.get());
        result.spy = std::make_unique<ReaderSpy>(result.reader.get());
        result.folder = path;
        result.reader->start(QUrl::fromLocalFile(path), &m_context);
        // Keeps the event loop turning while it waits, since the reader's work on the main thread
        // needs it. After 60 seconds without a stop it only warns and hands back the Read as it
        // stands, leaving the verdict to the caller's checks.
        if (!QTest::qWaitFor([&] { return result.spy->stopped.count() > 0; }, 60000))
            qWarning("read did not end: %s", qPrintable(path));
        return result;
    }

    // The short way for most tests: write the text and its media to a new folder, then read that
    // folder.
    Read readXml(const QByteArray &xml, const QStringList &media = {})
    {
        return read(newFolder(xml, media));
    }

    // `pages` pages of `strokes` pen strokes each; the page at `memoPage` also holds a memo.
    static QByteArray strokePages(int pages, int strokes, int memoPage = -1)
    {
        // Builds the text directly, in a form strokesOf can later compare line by line. Names,
        // points, colour and width follow from the page and stroke number, so a stroke that goes
        // missing or changes place shows up in the comparison.
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<mvl version=\"1.3\">";
        for (int page = 0; page < pages; ++page) {
            xml += "<page id=\"p" + QByteArray::number(page) + "\">";
            for (int i = 0; i < strokes; ++i) {
                const QByteArray x = QByteArray::number(i), y = QByteArray::number(page);
                // For page 2 and stroke 5 this gives id "s2-5", points "5,2 12,9 5,30", colour
                // rgba(20,40,2,1.00) and width 1 (1 + 5 % 5). The page number modulo 250 keeps the
                // blue part within 0 to 255.
                xml += "<polyline id=\"s" + y + '-' + x + "\" points=\"" + x + ',' + y + ' ' + QByteArray::number(i + 7)
                       + ",9 " + x + ",30\" stroke=\"rgba(20,40," + QByteArray::number(page % 250)
                       + ",1.00)\" stroke-width=\"" + QByteArray::number(1 + i % 5) + "\"/>";
            }
            // The memo comes after the page's strokes, so a read that cannot make memos has
            // already gone through them and the earlier pages. The default of -1 matches no page.
            if (page == memoPage)
                xml += "<memo/>";
            xml += "</page>";
        }
        return xml + "</mvl>\n";
    }

    // The strokes of a scene, page by page: name, points, colour and width of each.
    static QStringList strokesOf(MvSceneModel *scene)
    {
        // Turns a scene into text, so two scenes compare with one QCOMPARE and the first differing
        // line names the stroke.
        QStringList lines;
        // A null scene gives an empty list instead of a crash.
        for (int p = 0; scene && p < scene->pageCount(); ++p) {
            const MvItemModelList *items = scene->page(p)->items();
            // One heading per page makes the list pages * (strokes + 1) lines long when a page
            // holds nothing but strokes. The count in it also tells an empty page from a missing
            // one.
            lines << QStringLiteral("page %1: %2 items").arg(p).arg(items->count());
            for (int i = 0; i < items->count(); ++i) {
                auto *stroke = qobject_cast<MvPolylineModel *>(items->at(i));
                // Another kind of item still takes a line, so the lines after it keep their
                // places.
                if (!stroke) {
                    lines << QStringLiteral("not a stroke");
                    continue;
                }
                QStringList points;
                const QPolygonF polygon = stroke->points()->polygon();
                // Adding the item's position to its points gives the place on the page. Two
                // strokes are equal when they lie in the same place, whatever share of it is kept
                // in the position.
                for (const QPointF &point : polygon)
                    points << QStringLiteral("%1,%2").arg(point.x() + stroke->position().x())
                                                    .arg(point.y() + stroke->position().y());
                // HexArgb writes the alpha as well, so a lost transparency would be seen.
                lines << QStringLiteral("%1 %2 %3 %4")
                             .arg(stroke->objectName(), points.join(QLatin1Char(' ')),
                                  stroke->lineColor().name(QColor::HexArgb))
                             .arg(stroke->lineWidth());
            }
        }
        return lines;
    }

    // A loader as the editor has it, over the test registry, with an empty scene.
    std::unique_ptr<MvSceneLoader> newLoader(XCommandStack *stack, MvModule *module = nullptr)
    {
        // Builds the loader from C++ in the order a QML declaration would: properties first,
        // completion last. The stack is passed as a plain pointer, so callers declare it before
        // the loader and it outlives the loader.
        auto loader = std::make_unique<MvSceneLoader>();
        // A test with its own registry passes that module; the registry must then live longer than
        // the loader.
        loader->setModule(module ? module : m_registry->module.get());
        loader->setCommandStack(stack);
        loader->setViewport(QSizeF(1920, 1080));
        // In QML the engine makes this call once the properties are set. Here nobody else would,
        // and the tests count on the loader having a scene before the first load.
        loader->componentComplete();
        return loader;
    }

    // The files the item fixtures refer to. The whole set is written for each fixture, since a
    // missing image is reported as a warning and readsEachItemElement accepts none; a fixture with
    // a new reference needs its file added here.
    static QStringList allMedia()
    {
        return {QStringLiteral("images/pic.png"), QStringLiteral("images/thumb.png"),
                QStringLiteral("images/icon.png"), QStringLiteral("images/yt.jpg"),
                QStringLiteral("s1.png"), QStringLiteral("s2.png"),
                QStringLiteral("videos/clip.mp4"), QStringLiteral("audios/sound.mp3"),
                QStringLiteral("models/m1/cube.obj"), QStringLiteral("models/m1/cube.mtl")};
    }

private Q_SLOTS:
    // Qt Test runs this once before the first test. If it fails, the tests are not run.
    void initTestCase()
    {
        QVERIFY(m_home.isValid() && m_files.isValid());
        // Set before the registry and the first reader are made, so that they find this folder and
        // not the user's own.
        qputenv("MIRVALE_HOME", m_home.path().toUtf8());
        // The reader takes linkcard, document and youtube elements only with this switch on; off,
        // they end up as unsupported tags, as skipsClassworkItemsWhenSwitchedOff shows.
        XEnvironment::setVar(QStringLiteral("using.ziduvarovo"), true);
        m_registry = std::make_unique<QmlRegistry>(realModels());
    }

    // One fixture per item element: the kind made and the properties it carries.
    void readsEachItemElement_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("type");
        // The C++ type of an expected value picks the comparison: a double is compared with a
        // tolerance, an int as an integer, anything else exactly after conversion. A width has to
        // be written as 4.0, because a plain 4 would compare whole numbers and let 4.4 pass.
        QTest::addColumn<QVariantMap>("expected");
        using T = MvModuleItem;
        QTest::newRow("polyline") << "polyline.xml" << int(T::TypePolyline)
                                  << QVariantMap{{"objectName", "pl"}, {"groupName", "g1"},
                                                 {"isLocked", true}, {"lineWidth", 4.0}};
        QTest::newRow("brush") << "brush.xml" << int(T::TypeCalligraphy)
                               << QVariantMap{{"objectName", "br"}, {"rotation", 90.0}};
        QTest::newRow("polygon") << "polygon.xml" << int(T::TypePolygon)
                                 << QVariantMap{{"fillColor", QColor(0, 255, 0)}, {"lineWidth", 2.0}};
        QTest::newRow("line") << "line.xml" << int(T::TypeLine)
                              << QVariantMap{{"startTip", 2}, {"endTip", 1}, {"lineWidth", 3.0}};
        QTest::newRow("rect") << "rect.xml" << int(T::TypeRect)
                              << QVariantMap{{"position", QPointF(10, 20)}, {"size", QSizeF(200, 100)},
                                             {"isInfiniteClone", true}, {"isReplicable", false},
                                             {"fillColor", QColor(255, 255, 0)}};
        QTest::newRow("revealer") << "revealer.xml" << int(T::TypeRevealer)
                                  << QVariantMap{{"isRotatable", false}, {"size", QSizeF(1920, 300)},
                                                 {"fillColor", QColor(40, 40, 40)}};
        // The circle and ellipse elements make the same kind of item and differ only in the box
        // they give it.
        QTest::newRow("circle") << "circle.xml" << int(T::TypeOval)
                                << QVariantMap{{"position", QPointF(50, 50)}, {"size", QSizeF(100, 100)}};
        QTest::newRow("ellipse") << "ellipse.xml" << int(T::TypeOval)
                                 << QVariantMap{{"position", QPointF(20, 10)}, {"size", QSizeF(160, 80)}};
        // "plainText" is no property of the model but a key the test treats specially: it reads
        // the "text" property as HTML and compares the words in it.
        QTest::newRow("textarea") << "textarea.xml" << int(T::TypeText)
                                  << QVariantMap{{"plainText", "Hello world"}, {"opacity", 0.5},
                                                 {"isEditable", false},
                                                 {"highlightColor", QColor(255, 255, 0)}};
        QTest::newRow("image") << "image.xml" << int(T::TypeImage)
                               << QVariantMap{{"fileName", "images/pic.png"}, {"flipMode", 1},
                                              {"size", QSizeF(64, 32)}};
        // This picture comes from the program's resources, so its address is a qrc one and does
        // not point into the document folder.
        QTest::newRow("polygon3d")
            << "polygon3d.xml" << int(T::TypeVectorImage)
            << QVariantMap{{"fileName", "cube.svg"},
                           {"url", QUrl("qrc:/image/button/Geo_3D/cube_big_normal.svg")},
                           {"lineWidth", 2.0}, {"opacity", 0.5}};
        QTest::newRow("memo") << "memo.xml" << int(T::TypeMemo)
                              << QVariantMap{{"memoStyle", "pale_yellow"}, {"text", "Remember"},
                                             {"position", QPointF(300, 200)}};
        QTest::newRow("linkcard") << "linkcard.xml" << int(T::TypeBookmark)
                                  << QVariantMap{{"title", "Example"}, {"description", "A page"},
                                                 {"linkUrl", QUrl("https://example.org/page")},
                                                 {"thumbFileName", "images/thumb.png"},
                                                 {"favIconFileName", "images/icon.png"}};
        QTest::newRow("document") << "document.xml" << int(T::TypeSlides)
                                  << QVariantMap{{"googleFileId", "g123"}, {"title", "Slides"},
                                                 {"sourceMimeType", "application/pdf"}};
        QTest::newRow("youtube") << "youtube.xml" << int(T::TypeYoutube)
                                 << QVariantMap{{"title", "Clip"},
                                                {"linkUrl", QUrl("https://www.youtube.com/watch?v=abc")}};
        QTest::newRow("video") << "video.xml" << int(T::TypeVideo)
                               << QVariantMap{{"fileName", "videos/clip.mp4"}, {"size", QSizeF(320, 180)}};
        // Read as running edges, the nodes give rows of 30 and 50 and columns of 100, 150 and 50,
        // and the last node of each list matches the size of 300 by 80. The lists are wrapped with
        // fromValue so the variant holds a QList<qreal>, the type the model's value is converted
        // to.
        QTest::newRow("table")
            << "table.xml" << int(T::TypeTable)
            << QVariantMap{{"position", QPointF(100, 50)}, {"size", QSizeF(300, 80)},
                           {"lineColor", QColor(0, 0, 255, 128)}, {"lineWidth", 2.0},
                           {"fillColor", QColor(255, 255, 0)}, {"cornerRadius", 6.0},
                           {"dashPattern", QVariant::fromValue(QList<qreal>{2, 1})},
                           {"rowNodes", QVariant::fromValue(QList<qreal>{30, 80})},
                           {"columnNodes", QVariant::fromValue(QList<qreal>{100, 250, 300})},
                           {"minRowHeights", QVariant::fromValue(QList<qreal>{30, 30})},
                           {"minCellWidth", 50.0},
                           {"contentTexts", QStringList{"Name", "", "a < b", "two\nlines"}}};
        // Four halves make a unit quaternion (4 * 0.25 = 1): a turn of 120 degrees about the
        // diagonal of the three axes. With all parts equal, the row checks the values but would
        // not notice two axes swapped.
        QTest::newRow("model3d")
            << "model3d.xml" << int(T::TypeThreeD)
            << QVariantMap{{"position", QPointF(40, 30)}, {"size", QSizeF(400, 400)},
                           {"fileName", "models/m1/cube.obj"},
                           {"rotations", QQuaternion(0.5f, 0.5f, 0.5f, 0.5f)}};
        // The size is cast to int so that it takes the integer comparison, whatever enum type the
        // property has.
        QTest::newRow("audio") << "audio.xml" << int(T::TypeAudio)
                               << QVariantMap{{"fileName", "audios/sound.mp3"}, {"title", "sound.mp3"},
                                              {"audioSize", int(MvAudioModel::SizeXL)},
                                              {"position", QPointF(50, 60)}};
    }
    void readsEachItemElement()
    {
        QFETCH(QString, fixture);
        QFETCH(int, type);
        QFETCH(QVariantMap, expected);
        // The fetched column named "fixture" hides the helper function of that name, so the call
        // has to go through the global scope.
        const Read result = readXml(::fixture(fixture), allMedia());
        QVERIFY2(result.scene(), qPrintable(result.errors().join(QLatin1Char('\n'))));
        QCOMPARE(result.scene()->pageCount(), 1);
        QCOMPARE(result.page(0)->objectName(), QStringLiteral("p1"));
        // Checked before the item is fetched: one element makes one item, with no extra ones
        // beside it.
        QCOMPARE(result.itemCount(0), 1);
        MvItemModel *item = result.item(0, 0);
        QCOMPARE(int(item->type()), type);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            // The model keeps rich text. Going through a QTextDocument compares what a reader of
            // the page sees and leaves the markup free to change.
            if (it.key() == QLatin1String("plainText")) {
                QTextDocument text;
                text.setHtml(item->property("text").toString());
                QCOMPARE(text.toPlainText(), it.value().toString());
                continue;
            }
            // Properties are looked up by name at run time. An unknown name gives an invalid
            // variant, and the check after it reports the key, so a misspelt key cannot pass
            // unnoticed.
            const QVariant actual = item->property(it.key().toUtf8().constData());
            QVERIFY2(actual.isValid(), qPrintable(it.key()));
            // qFuzzyCompare allows a relative error, so it does not work against an expected 0.0;
            // rows use other numbers for their doubles.
            if (it.value().typeId() == QMetaType::Double) {
                QVERIFY2(qFuzzyCompare(actual.toDouble(), it.value().toDouble()),
                         qPrintable(it.key() + QLatin1Char('=') + actual.toString()));
            } else if (it.value().typeId() == QMetaType::Int) {
                QCOMPARE(actual.toInt(), it.value().toInt());
            } else {
                // convert() changes the variant in place, so it works on a copy and the failure
                // message can still print the value as the model gave it.
                QVariant converted = actual;
                converted.convert(it.value().metaType());
                QVERIFY2(converted == it.value(), qPrintable(it.key() + QLatin1Char('=') + actual.toString()));
            }
        }
        // Checked last, so a wrong property is reported first and a warning only when the values
        // themselves are right.
        QVERIFY2(result.warnings().isEmpty(), qPrintable(result.warnings().join(QLatin1Char('\n'))));
    }

    void readsMediaInsideTheDataFolder()
    {
        const Read result = readXml(::fixture(QStringLiteral("linkcard.xml")), allMedia());
        QVERIFY(result.scene());
        auto *card = qobject_cast<MvBookmarkModel *>(result.item(0, 0));
        QVERIFY(card);
        // The model holds a full local address, built from the folder that was read and the
        // relative name in the document.
        QCOMPARE(card->thumbUrl(), QUrl::fromLocalFile(result.folder + QStringLiteral("/images/thumb.png")));
        QCOMPARE(card->favIconUrl(), QUrl::fromLocalFile(result.folder + QStringLiteral("/images/icon.png")));

        const Read slides = readXml(::fixture(QStringLiteral("document.xml")), allMedia());
        // The lookup gives null if the read failed, so the check on the cast covers that case too.
        auto *deck = qobject_cast<MvImageSlidesModel *>(slides.item(0, 0));
        QVERIFY(deck);
        // The empty name between the commas is dropped.
        QCOMPARE(deck->images().size(), 2);
    }

    void readsTheWholeScene()
    {
        // The repair fixture also shows pages, items and the stacking order together.
        const Read result = read(newFolder(::fixture(QStringLiteral("repair.xml")),
                                           {QStringLiteral("audios/a.mp3")}));
        QVERIFY2(result.scene(), qPrintable(result.errors().join(QLatin1Char('\n'))));
        // The scene takes its size from the document. The test compares it first, as the two pages
        // after it belong to the same scene.
        QCOMPARE(result.scene()->viewport(), QSizeF(1920, 1080));
        QCOMPARE(result.scene()->pageCount(), 2);
        QCOMPARE(result.page(0)->objectName(), QStringLiteral("first"));
        QCOMPARE(result.page(1)->objectName(), QStringLiteral("second"));
        QStringList names;
        // Names are taken in list order, which is the stacking order. A missing page counts as -1,
        // so the loop would not run and the comparison would show an empty list.
        for (int i = 0; i < result.itemCount(0); ++i)
            names << result.item(0, i)->objectName();
        // The audio's content follows it as items of their own.
        QCOMPARE(names, (QStringList{"smile", "sound", "inside1", "inside2"}));
        QCOMPARE(result.item(1, 0)->objectName(), QStringLiteral("late"));
        // The split emoji references are one character again.
        QCOMPARE(result.item(0, 0)->property("text").toString(), QStringLiteral("\U0001F600"));
        QCOMPARE(result.item(0, 0)->property("memoStyle").toString(), QStringLiteral("pink"));
    }

    void refusesBrokenDocuments_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("error");
        QTest::newRow("split-high-twice") << ::fixture(QStringLiteral("broken-surrogate.xml")) << "not valid file";
        QTest::newRow("empty") << QByteArray() << "not valid file";
        QTest::newRow("truncated") << QByteArray("<mvl version=\"1.3\"><page>") << "not valid file";
        // Two errors are told apart here: text that is no complete XML document is "not valid
        // file", while sound XML with another root element is "not valid mirvale file".
        QTest::newRow("other-root") << QByteArray("<iwb><page/></iwb>") << "not valid mirvale file";
        QTest::newRow("no-element") << QByteArray("<?xml version=\"1.0\"?><!-- nothing -->")
                                    << "not valid file";
    }
    void refusesBrokenDocuments()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, error);
        const Read result = readXml(xml);
        QVERIFY(!result.scene());
        // Compares the whole list, so one fault has to give one error with no second message after
        // it.
        QCOMPARE(result.errors(), QStringList{error});
    }

    void checksTheVersion_data()
    {
        QTest::addColumn<QByteArray>("root");
        // An empty error means the document must be read; any other text is the exact error
        // expected.
        QTest::addColumn<QString>("error");
        QTest::newRow("1.3") << QByteArray("version=\"1.3\"") << QString();
        // Versions compare as decimal numbers, not part by part: 1.29 is below 1.3 and is
        // accepted, although 29 is more than 3. For the same reason 1.31 below is too new.
        QTest::newRow("1.29") << QByteArray("version=\"1.29\"") << QString();
        QTest::newRow("none") << QByteArray() << QString();
        // A version that is missing or is no number does not stop the read; only a number above
        // the supported one does.
        QTest::newRow("unreadable") << QByteArray("version=\"new\"") << QString();
        QTest::newRow("single-precision") << QByteArray("version=\"1.30000001\"") << QString();
        QTest::newRow("1.31") << QByteArray("version=\"1.31\"")
                              << "not support file version (v1.31), currently support up to (v1.3), "
                                 "please update Mirvale.";
        QTest::newRow("1.4") << QByteArray("version=\"1.4\"")
                             << "not support file version (v1.4), currently support up to (v1.3), "
                                "please update Mirvale.";
    }
    void checksTheVersion()
    {
        QFETCH(QByteArray, root);
        QFETCH(QString, error);
        // The document holds one real item, so an accepted version is also shown to be followed by
        // the reading of the content.
        const Read result = readXml(document("<rect x=\"1\" y=\"2\" width=\"3\" height=\"4\"/>", {}, root));
        if (error.isEmpty()) {
            QVERIFY2(result.scene(), qPrintable(result.errors().join(QLatin1Char('\n'))));
            QCOMPARE(result.itemCount(0), 1);
        } else {
            QVERIFY(!result.scene());
            QCOMPARE(result.errors(), QStringList{error});
            QVERIFY(result.errors().first().contains(QLatin1String("update Mirvale")));
        }
    }

    void readsPageAttributes_data()
    {
        QTest::addColumn<QByteArray>("attributes");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<int>("style");
        QTest::addColumn<QRectF>("visible");
        // The colour a page gets in place of fully transparent black.
        const QColor grey(217, 217, 217);
        // Without four numbers the page keeps the rectangle the loader fits later.
        const QRectF fitted(0, 0, 1920, 1080);
        // Transparent black written as numbers is taken as "no colour given" and becomes grey.
        // Qt::transparent is the same colour value, so the next row can differ only because the
        // reader looks at the written text.
        QTest::newRow("transparent-black") << QByteArray("fill=\"rgba(0,0,0,0.00)\"") << grey
                                           << int(MvPageModel::StyleNone) << fitted;
        // What the writer names a page that is transparent by choice stays transparent.
        QTest::newRow("named-transparent") << QByteArray("fill=\"transparent\"")
                                           << QColor(Qt::transparent) << int(MvPageModel::StyleNone)
                                           << fitted;
        // Only black is replaced: white with no opacity keeps its value.
        QTest::newRow("transparent-white") << QByteArray("fill=\"rgba(255,255,255,0.00)\"")
                                           << QColor(255, 255, 255, 0) << int(MvPageModel::StyleNone)
                                           << fitted;
        QTest::newRow("dot") << QByteArray("fill=\"rgba(10,20,30,1.00)\" background-pattern=\"dot\" "
                                           "viewbox=\"10 20 300 200\"")
                             << QColor(10, 20, 30) << int(MvPageModel::StyleSpot) << QRectF(10, 20, 300, 200);
        // Pattern names are case-sensitive. An unknown one gives a page without a pattern and
        // leaves the fill colour alone.
        QTest::newRow("Dot") << QByteArray("fill=\"rgba(10,20,30,1.00)\" background-pattern=\"Dot\"")
                             << QColor(10, 20, 30) << int(MvPageModel::StyleNone) << fitted;
        // The viewbox has three numbers where four are needed, so the whole attribute is ignored
        // and no rectangle is pieced together from it.
        QTest::newRow("wide-rule") << QByteArray("fill=\"rgba(10,20,30,1.00)\" background-pattern=\"wide_rule\" "
                                                 "viewbox=\"0 0 100\"")
                                   << QColor(10, 20, 30) << int(MvPageModel::StyleWideRuled) << fitted;
    }
    void readsPageAttributes()
    {
        QFETCH(QByteArray, attributes);
        QFETCH(QColor, fill);
        QFETCH(int, style);
        QFETCH(QRectF, visible);
        const Read result = readXml(document({}, attributes));
        QVERIFY(result.scene());
        MvPageModel *page = result.page(0);
        QCOMPARE(page->backgroundColor(), fill);
        QCOMPARE(int(page->backgroundStyle()), style);
        QCOMPARE(page->visibleRect(), visible);
    }

    void readsBackgroundImageInsideTheFolderOnly()
    {
        // The reference leads to a file below the document folder and is turned into a full local
        // address.
        const Read inside = readXml(document({}, "background-image=\"images/back.png\""),
                                    {QStringLiteral("images/back.png")});
        QVERIFY(inside.scene());
        QCOMPARE(inside.page(0)->backgroundImage(),
                 QUrl::fromLocalFile(inside.folder + QStringLiteral("/images/back.png")));

        // Starting at "case<n>/doc", this path ends above the case folder. The page is still read;
        // it loses only its background, and a warning says so.
        const Read outside = readXml(document({}, "background-image=\"../../secret.png\""));
        QVERIFY(outside.scene());
        QVERIFY(outside.page(0)->backgroundImage().isEmpty());
        QVERIFY(!outside.warnings().isEmpty());
    }

    void readsMemoStyles_data()
    {
        // Calls the static memoStyleFor directly, since the mapping from a background name to a
        // style needs no document.
        QTest::addColumn<QString>("background");
        QTest::addColumn<QString>("style");
        QTest::newRow("first") << "stickynote_01" << "cool_grey";
        QTest::newRow("third") << "stickynote_03" << "sky_blue";
        QTest::newRow("fifth") << "stickynote_05" << "pale_yellow";
        QTest::newRow("last") << "stickynote_08" << "lilac";
        // Text in front of the name does not matter; the number at the end picks the style, here
        // the seventh one.
        QTest::newRow("in-a-path") << "qrc:/memo/stickynote_07" << "pink";
        // A text that is already a style name passes through unchanged.
        QTest::newRow("name") << "pink" << "pink";
        // Numbers outside the list keep the text rather than reaching past it.
        QTest::newRow("nine") << "stickynote_09" << "stickynote_09";
        QTest::newRow("zero") << "stickynote_0" << "stickynote_0";
        QTest::newRow("letter") << "stickynote_0x" << "stickynote_0x";
        // The match is case-sensitive, so this counts as an ordinary name and comes back as it
        // was.
        QTest::newRow("capital") << "Stickynote_03" << "Stickynote_03";
        QTest::newRow("empty") << "" << "";
    }
    void readsMemoStyles()
    {
        QFETCH(QString, background);
        QFETCH(QString, style);
        QCOMPARE(MvMvlReader::memoStyleFor(background), style);
    }

    void keepsPagesUpToTheCap()
    {
        // 1000 empty pages and one with a rect make 1001, two more than the cap. The scene keeps
        // the first 999.
        QByteArray xml = "<mvl version=\"1.3\">";
        for (int i = 0; i < 1000; ++i)
            xml += "<page/>";
        xml += "<page><rect/></page></mvl>";
        const Read result = readXml(xml);
        QVERIFY(result.scene());
        QCOMPARE(result.scene()->pageCount(), 999);
        // Two pages are over the cap, yet there is one warning: it is given when the cap is
        // reached, not per page.
        QCOMPARE(result.warnings(),
                 QStringList{QStringLiteral("Maximum 999 pages reached, the rest pages will be ignored.")});
    }

    void warnsAboutUnknownElements()
    {
        // Unknown elements are skipped with what they hold: the rects inside "extra" and "g"
        // neither count as items nor give warnings. The rect after "g" shows that reading goes on
        // at the right depth, so the page ends with 2 items.
        const QByteArray xml = "<mvl version=\"1.3\"><meta editor=\"x\"/><extra><rect/></extra>"
                               "<page><rect/><shape/><g><rect/></g><rect/></page></mvl>";
        const Read result = readXml(xml);
        QVERIFY(result.scene());
        QCOMPARE(result.scene()->pageCount(), 1);
        QCOMPARE(result.itemCount(0), 2);
        // The wording tells where the element stood: "unknown tag" beside the pages, "unsupported
        // mvl tag" inside one. "meta" is known and gives no warning.
        QCOMPARE(result.warnings(), (QStringList{"unknown tag: extra", "unsupported mvl tag shape",
                                                 "unsupported mvl tag g"}));
        // The editor written into meta is not the scene's creator.
        QVERIFY(result.scene()->creator().isEmpty());
    }

    void warnsAboutMissingAndUnsupportedImages()
    {
        // Three images: one whose file is missing, one that requires a format the reader does not
        // take, and a good one. The first two are dropped one by one, and the page goes on to the
        // third.
        const Read result = readXml(document(
            "<image src=\"images/gone.png\" x=\"0\" y=\"0\" width=\"4\" height=\"4\"/>"
            "<image src=\"images/pic.png\" requiredExtension=\"image/tiff\"/>"
            "<image src=\"images/pic.png\" x=\"0\" y=\"0\" width=\"4\" height=\"4\"/>"),
            {QStringLiteral("images/pic.png")});
        QVERIFY(result.scene());
        QCOMPARE(result.itemCount(0), 1);
        // The warnings name the file without its folder, in document order.
        QCOMPARE(result.warnings(), (QStringList{"image not exist: gone.png", "image not supported: pic.png"}));
    }

    void findsMediaWhoseCaseDiffers()
    {
        // Written on a system that ignores case: the reference lower-cases the suffix.
        const Read result = readXml(document("<image src=\"images/photo.png\" width=\"4\" height=\"4\"/>"
                                             "<audio src=\"audios/voice.mp3\"/>"),
                                    {QStringLiteral("images/photo.PNG"), QStringLiteral("audios/Voice.MP3")});
        QVERIFY2(result.scene(), qPrintable(result.errors().join(QLatin1Char('\n'))));
        QCOMPARE(result.itemCount(0), 2);
        auto *image = qobject_cast<MvImageModel *>(result.item(0, 0));
        QVERIFY(image);
        // The address must carry the name as it is on disk, "photo.PNG", and not as the document
        // spells it; otherwise opening it would fail where case matters.
        QCOMPARE(image->url(), QUrl::fromLocalFile(result.folder + QStringLiteral("/images/photo.PNG")));
        auto *audio = qobject_cast<MvAudioModel *>(result.item(0, 1));
        QVERIFY(audio);
        QCOMPARE(audio->url(), QUrl::fromLocalFile(result.folder + QStringLiteral("/audios/Voice.MP3")));
    }

    void refusesHostileReferences_data()
    {
        // Each row is a media reference that does not lead to a file of the document. The element
        // has to be dropped with a warning, whichever element it is and however the address is
        // written.
        QTest::addColumn<QByteArray>("element");
        QTest::newRow("image-absolute") << QByteArray("<image src=\"/etc/passwd\" width=\"4\" height=\"4\"/>");
        QTest::newRow("image-parent") << QByteArray("<image src=\"../outside.png\" width=\"4\" height=\"4\"/>");
        // Starts with a folder of the document but resolves to the same place as "../outside.png".
        // The rule must look at the resolved path, not at how the reference begins.
        QTest::newRow("image-climbs") << QByteArray("<image src=\"images/../../outside.png\" width=\"4\"/>");
        QTest::newRow("image-file-url") << QByteArray("<image src=\"file:///etc/passwd\" width=\"4\"/>");
        QTest::newRow("image-remote") << QByteArray("<image src=\"http://example.org/a.png\" width=\"4\"/>");
        QTest::newRow("video-file-url") << QByteArray("<video src=\"file:///etc/passwd\" width=\"4\"/>");
        QTest::newRow("video-remote") << QByteArray("<video src=\"https://example.org/a.mp4\" width=\"4\"/>");
        QTest::newRow("video-parent") << QByteArray("<video src=\"../outside.png\" width=\"4\"/>");
        QTest::newRow("audio-file-url") << QByteArray("<audio src=\"file:///etc/passwd\"/>");
        QTest::newRow("audio-remote") << QByteArray("<audio src=\"http://example.org/a.mp3\"/>");
        QTest::newRow("audio-absolute") << QByteArray("<audio src=\"/etc/passwd\"/>");
        QTest::newRow("model3d-absolute") << QByteArray("<model3d src=\"/etc/passwd\" width=\"4\"/>");
        QTest::newRow("model3d-parent") << QByteArray("<model3d src=\"../outside.png\" width=\"4\"/>");
        QTest::newRow("model3d-climbs")
            << QByteArray("<model3d src=\"models/../../outside.png\" width=\"4\"/>");
        QTest::newRow("model3d-file-url") << QByteArray("<model3d src=\"file:///etc/passwd\"/>");
        QTest::newRow("model3d-remote") << QByteArray("<model3d src=\"https://example.org/a.obj\"/>");
        // A model without a source is not made, and an asset that does exist does not stand in for
        // the source.
        QTest::newRow("model3d-none") << QByteArray("<model3d width=\"4\"><asset src=\"audios/ok.mp3\"/></model3d>");
        // The src names a file that is there, yet no item is expected: the xlink:href is what
        // counts when both are given.
        QTest::newRow("audio-xlink")
            << QByteArray("<audio xmlns:xlink=\"http://www.w3.org/1999/xlink\" xlink:href=\"../outside.png\" "
                          "src=\"audios/ok.mp3\"/>");
    }
    void refusesHostileReferences()
    {
        QFETCH(QByteArray, element);
        // The good audio file is written for each row, so in the rows that name it the item is not
        // dropped for a missing file.
        const QString folder = newFolder(document(element), {QStringLiteral("audios/ok.mp3")});
        // A real file just outside the document, so only the rule can keep it out.
        QFile outside(QFileInfo(folder).absolutePath() + QStringLiteral("/outside.png"));
        // Opening for writing creates the file. It lies in "case<n>", the parent of the document
        // folder, which is where "../outside.png" leads.
        QVERIFY(outside.open(QIODevice::WriteOnly));
        outside.close();
        const Read result = read(folder);
        QVERIFY2(result.scene(), qPrintable(result.errors().join(QLatin1Char('\n'))));
        // The page itself survives; just the element is left out.
        QCOMPARE(result.itemCount(0), 0);
        QVERIFY(!result.warnings().isEmpty());
    }

    // A model's companion files come only from the document; the others are dropped with a
    // warning each, and the model keeps the rest in their order.
    void keepsOnlyModelFilesOfTheDocument()
    {
        // The source is listed again as the first asset, two assets lead elsewhere, and the last
        // is a good one. The expected list therefore holds a.obj once, followed by a.mtl.
        const QString folder = newFolder(
            document("<model3d id=\"m\" src=\"models/m/a.obj\"><asset src=\"models/m/a.obj\"/>"
                     "<asset src=\"../outside.png\"/><asset src=\"file:///etc/passwd\"/>"
                     "<asset src=\"models/m/a.mtl\"/></model3d>"),
            {QStringLiteral("models/m/a.obj"), QStringLiteral("models/m/a.mtl")});
        QFile outside(QFileInfo(folder).absolutePath() + QStringLiteral("/outside.png"));
        QVERIFY(outside.open(QIODevice::WriteOnly));
        outside.close();
        const Read result = read(folder);
        QVERIFY2(result.scene(), qPrintable(result.errors().join(QLatin1Char('\n'))));
        auto *model = qobject_cast<MvThreeDModel *>(result.item(0, 0));
        QVERIFY(model);
        const QUrl file = QUrl::fromLocalFile(folder + QStringLiteral("/models/m/a.obj"));
        QCOMPARE(model->url(), file);
        QCOMPARE(model->assets(),
                 (QList<QUrl>{file, QUrl::fromLocalFile(folder + QStringLiteral("/models/m/a.mtl"))}));
        // One warning for each of the two dropped assets; the source and the good assets give
        // none.
        QCOMPARE(result.warnings().size(), 2);
    }

    void keepsOnlyWebThumbnails()
    {
        // No media are written: web addresses are taken as they stand, without looking for a file.
        const Read result = readXml(document(
            "<linkcard url=\"https://example.org\" thumbnail=\"file:///etc/passwd\" favicon=\"https://example.org/f.ico\"/>"
            "<youtube url=\"https://example.org/v\" thumbnail=\"https://img.example.org/t.jpg\"/>"));
        QVERIFY(result.scene());
        auto *card = qobject_cast<MvBookmarkModel *>(result.item(0, 0));
        QVERIFY(card);
        // A local address as a thumbnail is left out of both the address and the file name, while
        // the card itself stays.
        QVERIFY(card->thumbUrl().isEmpty());
        QVERIFY(card->thumbFileName().isEmpty());
        QCOMPARE(card->favIconUrl(), QUrl("https://example.org/f.ico"));
        auto *video = qobject_cast<MvYoutubeModel *>(result.item(0, 1));
        QVERIFY(video);
        // An address keeps both slashes after its scheme.
        QCOMPARE(video->thumbnailUrl(), QUrl("https://img.example.org/t.jpg"));
    }

    void readsAudioWithoutItsFile()
    {
        // No existence check: a saved audio whose file went missing keeps its place.
        const Read result = readXml(document("<audio src=\"audios/gone.mp3\" title=\"Song\" size=\"S\"/>"));
        QVERIFY(result.scene());
        auto *audio = qobject_cast<MvAudioModel *>(result.item(0, 0));
        QVERIFY(audio);
        // The relative name is kept as written, and the full address is built from the folder even
        // though nothing lies there.
        QCOMPARE(audio->fileName(), QStringLiteral("audios/gone.mp3"));
        QCOMPARE(audio->url(), QUrl::fromLocalFile(result.folder + QStringLiteral("/audios/gone.mp3")));
        QCOMPARE(audio->title(), QStringLiteral("Song"));
        QCOMPARE(audio->audioSize(), MvAudioModel::SizeS);
    }

    void skipsClassworkItemsWhenSwitchedOff()
    {
        // The switch holds for the whole process, so it is off just around this one read.
        XEnvironment::setVar(QStringLiteral("using.ziduvarovo"), false);
        const QString folder = newFolder(document("<linkcard url=\"https://example.org\"/><document/>"
                                                  "<youtube url=\"https://example.org/v\"/><rect/>"));
        const Read result = read(folder);
        // Switched back on before the first check. A failing QVERIFY returns at once, and the
        // tests after it would otherwise run with the switch off.
        XEnvironment::setVar(QStringLiteral("using.ziduvarovo"), true);
        // The switch is on again by now, so the reader answers from a value it has kept since its
        // own read.
        QVERIFY(!result.reader->isClassworkEnabled());
        QVERIFY(result.scene());
        // Only the rect is left; the three other elements give one warning each, in document
        // order.
        QCOMPARE(result.itemCount(0), 1);
        QCOMPARE(result.warnings(), (QStringList{"unsupported mvl tag linkcard", "unsupported mvl tag document",
                                                 "unsupported mvl tag youtube"}));
    }

    // The module makes a plain item where the element needs its own model: the read fails with
    // an error instead of reaching into a missing model.
    void failsWhenTheModuleCannotMakeTheModel_data()
    {
        // Each row names a kind to take out of the registry and an element that needs it.
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<QString>("error");
        QTest::newRow("linkcard") << int(MvModuleItem::TypeBookmark) << QByteArray("<linkcard/>")
                                  << "can't create linkcard model";
        QTest::newRow("document") << int(MvModuleItem::TypeSlides) << QByteArray("<document/>")
                                  << "can't create document model";
        QTest::newRow("youtube") << int(MvModuleItem::TypeYoutube) << QByteArray("<youtube/>")
                                 << "can't create youtube model";
        QTest::newRow("memo") << int(MvModuleItem::TypeMemo) << QByteArray("<memo/>") << "can't create memo model";
        // The message for the brush names its model, not the element, unlike the other rows.
        QTest::newRow("brush") << int(MvModuleItem::TypeCalligraphy) << QByteArray("<brush/>")
                               << "can't create calligraphyModel model";
        QTest::newRow("audio") << int(MvModuleItem::TypeAudio) << QByteArray("<audio/>")
                               << "can't create audio model";
    }
    void failsWhenTheModuleCannotMakeTheModel()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, element);
        QFETCH(QString, error);
        std::map<int, QString> models = realModels();
        // Without this entry the module has no model for the kind. The registry is local to the
        // test, so the shared one keeps its full set.
        models.erase(type);
        QmlRegistry registry(models);
        // The registry is declared before the Read, so it outlives the reader that uses its
        // module.
        const Read result = read(newFolder(document(element)), registry.module.get());
        QVERIFY(!result.scene());
        QCOMPARE(result.errors(), QStringList{error});
    }

    // The reader makes items ahead in batches on the main thread and fills them on its own;
    // those no page took, and the whole batch of a failed read, are the engine's objects and
    // must end on its thread, or their teardown races the main thread's bindings.
    void unusedItemsEndOnTheMainThread_data()
    {
        QTest::addColumn<QByteArray>("xml");
        // The kind to take out of the registry, or -1 for none; a negative number also means that
        // the read is expected to succeed.
        QTest::addColumn<int>("missingModel");
        QTest::newRow("one memo of a batch") << document("<memo/>") << -1;
        QTest::newRow("a read that fails after a memo")
            << document("<memo/><audio/>") << int(MvModuleItem::TypeAudio);
    }
    void unusedItemsEndOnTheMainThread()
    {
        QFETCH(QByteArray, xml);
        QFETCH(int, missingModel);
        const bool succeeds = missingModel < 0;
        // Static, so the type is registered once although the test runs for each row. The call
        // returns the type's id, or -1 when it fails. The name has to match the one put into the
        // model map below.
        static const bool registered =
            qmlRegisterType<ThreadNotingMemo>("Mirvale.Models", 1, 0, "TestThreadNotingMemo") >= 0;
        QVERIFY(registered);
        std::map<int, QString> models = realModels();
        models[MvModuleItem::TypeMemo] = QStringLiteral("TestThreadNotingMemo");
        // Erasing a key that is not in the map does nothing, so the row with -1 keeps its full
        // set.
        models.erase(missingModel);
        QmlRegistry registry(models);
        {
            // Forgets what the row before noted. The block gives the lock back before the read
            // starts; held any longer, a memo's destructor on another thread would wait for it.
            QMutexLocker locker(&ThreadNotingMemo::mutex);
            ThreadNotingMemo::threads.clear();
        }
        Read result = read(newFolder(xml), registry.module.get());
        QCOMPARE(bool(result.scene()), succeeds);
        if (succeeds)
            QCOMPARE(result.itemCount(0), 1);
        // Assigning an empty Read lets go of the reader and the spy, so the items still held
        // through them can be destroyed.
        result = Read();
        // The document holds one memo, so a second note means that memos made ahead and not used
        // have ended too. Deletion may wait for the event loop, which QTRY_VERIFY keeps running;
        // the lock is taken anew for each try so destructors can get in between.
        QTRY_VERIFY([] {
            QMutexLocker locker(&ThreadNotingMemo::mutex);
            return ThreadNotingMemo::threads.size() > 1;
        }());
        // The list is now walked under the lock, and the guard releases it even if a comparison
        // fails and returns.
        QMutexLocker locker(&ThreadNotingMemo::mutex);
        for (QThread *thread : std::as_const(ThreadNotingMemo::threads))
            QCOMPARE(thread, QThread::currentThread());
    }

    void readsArchivesAndBareFiles()
    {
        // The capital suffix checks that an archive is recognised whatever the case of its name.
        const QString archive = m_files.filePath(QStringLiteral("links/Doc.MIRVALE"));
        QDir().mkpath(QFileInfo(archive).absolutePath());
        QImage image(2, 2, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        QByteArray png;
        // Encodes the picture in memory, since makeZip takes bytes and not files.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        // The text stands before the picture it refers to, and a folder entry without content lies
        // between them. The item can only be made if the reader finds a picture that unpacks after
        // the text.
        QVERIFY(makeZip(archive, {{"main.xml", document("<image src=\"images/a.png\" width=\"2\" height=\"2\" "
                                                        "link=\"notes/today.pdf\"/>")},
                                  {"images/", ""},
                                  {"images/a.png", png}}));
        const Read zipped = read(archive);
        QVERIFY2(zipped.scene(), qPrintable(zipped.errors().join(QLatin1Char('\n'))));
        QCOMPARE(zipped.itemCount(0), 1);
        // A relative link points beside the archive, not into the unpacked folder.
        QCOMPARE(zipped.item(0, 0)->linkUrl(),
                 QUrl::fromLocalFile(m_files.filePath(QStringLiteral("links/notes/today.pdf"))));
        // Where the archive was unpacked. The picture's address has to lie below it, unlike the
        // link above, which is resolved beside the archive.
        const QString dataFolder = zipped.scene()->dataFolder().toLocalFile();
        QVERIFY(qobject_cast<MvImageModel *>(zipped.item(0, 0))->url().toLocalFile().startsWith(dataFolder));

        // "main.xml" itself: its folder holds the media.
        const QString folder = newFolder(document("<image src=\"images/pic.png\" width=\"2\" height=\"2\"/>"),
                                         {QStringLiteral("images/pic.png")});
        const Read bare = read(folder + QStringLiteral("/main.xml"));
        QVERIFY(bare.scene());
        QCOMPARE(bare.itemCount(0), 1);
        // Both paths go through QDir, so a trailing slash or another spelling of the same folder
        // makes no difference.
        QCOMPARE(QDir(bare.scene()->dataFolder().toLocalFile()).absolutePath(), QDir(folder).absolutePath());

        // Any other file is read as the document itself.
        const QString other = m_files.filePath(QStringLiteral("plain.xml"));
        QFile file(other);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(document("<rect/>"));
        // Closed before the read, so the text is on disk in full.
        file.close();
        const Read plain = read(other);
        QVERIFY(plain.scene());
        QCOMPARE(plain.itemCount(0), 1);
    }

    // An archive's "main.xml" is parsed as it unpacks, stored or deflated, with media before and
    // after it; damage found on the way (a wrong checksum only known at the entry's end, a cut
    // archive) fails the read with the archive's error, whatever pages came before it.
    void readsTheMainTextAsItUnpacks_data()
    {
        // Whether main.xml is stored as it is or deflated. The damage column names what is done to
        // the finished archive's bytes.
        QTest::addColumn<bool>("store");
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("error"); // how the only error starts; empty for a read
        QTest::newRow("stored") << true << "" << "";
        QTest::newRow("deflated") << false << "" << "";
        // This row needs the stored form: the test looks for a piece of the XML in the archive's
        // bytes, and deflated text would not contain it.
        QTest::newRow("stored, changed after the first page") << true << "text" << "can not unzip";
        QTest::newRow("deflated, wrong checksum") << false << "checksum" << "can not unzip";
        QTest::newRow("cut short") << false << "cut" << "can not open zip";
    }
    void readsTheMainTextAsItUnpacks()
    {
        QFETCH(bool, store);
        QFETCH(QString, damage);
        QFETCH(QString, error);
        // 6 pages of 200 strokes make a text long enough for pages to be read before the entry's
        // end and its checksum are reached.
        constexpr int Pages = 6;
        constexpr int Strokes = 200;
        const QByteArray xml = strokePages(Pages, Strokes);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImage(2, 2, QImage::Format_ARGB32).save(&buffer, "PNG");
        const QString archive = m_files.filePath(QStringLiteral("streamed%1.mirvale").arg(++m_serial));
        ZipEntry main{"main.xml", xml};
        main.store = store;
        // One picture before the text and one after it, so unpacking has to carry on past
        // main.xml.
        QVERIFY(makeZip(archive, {{"images/a.png", png}, main, {"images/b.png", png}}));

        QFile file(archive);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        if (damage == u"text") {
            // Still well-formed: only the checksum tells.
            const qsizetype at = bytes.indexOf("id=\"s3-5\"");
            QVERIFY(at > 0);
            // Counted from the "i" of id="s3-5", offset 7 is the digit after the dash. The stroke
            // becomes a second "s3-6" on page 3, which is still sound XML of the same length.
            bytes[at + 7] = '6';
        } else if (damage == u"checksum") {
            // The same wrong checksum in the entry's local and central headers.
            const qsizetype local = bytes.indexOf("main.xml") - 30;
            // In the zip format the name follows 30 fixed bytes in a local header and 46 in a
            // central one. The central directory comes after the entries, so the last occurrence
            // of the name belongs to it; the signatures below confirm both positions.
            const qsizetype central = bytes.lastIndexOf("main.xml") - 46;
            QVERIFY(local >= 0 && bytes.mid(local, 4) == "PK\x03\x04");
            QVERIFY(central > local && bytes.mid(central, 4) == "PK\x01\x02");
            // The CRC stands at offset 14 of the local header and 16 of the central one. XOR with
            // a value other than zero is sure to change the byte, and the same change in both
            // keeps the headers in agreement, so only the unpacked text can disagree with them.
            for (const qsizetype crcAt : {local + 14, central + 16})
                bytes[crcAt] = char(bytes.at(crcAt) ^ 0x5a);
        } else if (damage == u"cut") {
            // A zip is opened through the directory at its end, which the cut takes away, so this
            // row fails on opening and not while unpacking.
            bytes.truncate(bytes.size() / 2);
        }
        // The file is emptied before it is written, so no old bytes remain behind a shorter, cut
        // archive.
        QVERIFY(file.resize(0) && file.write(bytes) == bytes.size());
        file.close();

        const Read result = read(archive);
        if (error.isEmpty()) {
            QVERIFY2(result.scene(), qPrintable(result.errors().join(QLatin1Char('\n'))));
            // The same text read from a folder is the yardstick. The temporary Read lives until
            // the end of the whole statement, so its scene can still be walked here.
            QCOMPARE(strokesOf(result.scene()), strokesOf(readXml(xml).scene()));
            // The text still lands in the data folder beside the media.
            const QDir folder(result.scene()->dataFolder().toLocalFile());
            // The unpacked copy must match byte for byte, which shows that parsing on the way
            // takes nothing from the file.
            QFile copy(folder.filePath(QStringLiteral("main.xml")));
            QVERIFY(copy.open(QIODevice::ReadOnly));
            QCOMPARE(copy.readAll(), xml);
            QVERIFY(folder.exists(QStringLiteral("images/a.png")) && folder.exists(QStringLiteral("images/b.png")));
            return;
        }
        QVERIFY(!result.scene());
        // One error and no scene, although pages may have been read before the damage was met.
        QCOMPARE(result.errors().size(), 1);
        QVERIFY2(result.errors().first().startsWith(error), qPrintable(result.errors().first()));
        if (damage != u"cut") {
            // Nothing of a damaged archive stays unpacked.
            const QString text = result.errors().first();
            // The folder name is cut out of the message between " to " (4 characters) and ",
            // error:", so this check depends on the wording of the unzip error.
            const qsizetype from = text.indexOf(QLatin1String(" to ")) + 4;
            const QString folder = text.mid(from, text.indexOf(QLatin1String(", error:")) - from);
            QVERIFY2(!folder.isEmpty() && !QFileInfo::exists(folder), qPrintable(folder));
        }
    }

    void leavesNoScratchFiles()
    {
        // One good and one broken document, both still held when the folder is searched: the
        // scratch files have to go with the end of the read, not with the reader.
        const Read done = readXml(document("<rect/>"));
        QVERIFY(done.scene());
        const Read broken = readXml(QByteArray("<mvl><page>"));
        QVERIFY(!broken.scene());
        const QDir docs(m_home.path() + QStringLiteral("/temp/docs"));
        // Without this a wrong path would give an empty list and the next check would prove
        // nothing.
        QVERIFY(docs.exists());
        // The home folder is shared by the whole run, so a file left by an earlier test would show
        // up here as well.
        QCOMPARE(docs.entryList({QStringLiteral("main-*")}, QDir::Files), QStringList());
    }

    void readsManyStrokesOnSeveralPages()
    {
        // More strokes per page than one batch of point reading, so batches span pages; every
        // tenth stroke turns about its own centre, and a brush (read in order) sits among them.
        constexpr int Pages = 3;
        // 700 strokes on each of 3 pages, with the brush in front of stroke 300. From there on a
        // stroke's place in the page is one more than its number.
        constexpr int Strokes = 700;
        constexpr int BrushAt = 300;
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<mvl version=\"1.3\">";
        for (int page = 0; page < Pages; ++page) {
            xml += "<page id=\"p" + QByteArray::number(page) + "\">";
            for (int i = 0; i < Strokes; ++i) {
                if (i == BrushAt)
                    xml += "<brush id=\"b" + QByteArray::number(page) + "\" points=\"0,0 10,10 20,0\" radii=\"1 1 1\"/>";
                const QByteArray x = QByteArray::number(i);
                // Stroke 7 has the points "7,0 17,10 7,20", so its bare box runs from 7 to 17 and
                // from 0 to 20, with its centre at (12,10).
                xml += "<polyline id=\"s" + QByteArray::number(page) + '-' + x + "\" points=\"" + x + ",0 "
                       + QByteArray::number(i + 10) + ",10 " + x + ",20\" stroke=\"rgba(0,0,0,1.00)\" stroke-width=\"2\"";
                // The turn is about (i + 5, 10), the centre worked out above; any other centre
                // would move the item and break the position check below.
                if (i % 10 == 0)
                    xml += " rotate=\"90," + QByteArray::number(i + 5) + ",10\"";
                xml += "/>";
            }
            xml += "</page>";
        }
        xml += "</mvl>\n";

        const Read result = readXml(xml);
        QVERIFY2(result.scene(), qPrintable(result.errors().join(QLatin1Char('\n'))));
        QCOMPARE(result.scene()->pageCount(), Pages);
        for (int page = 0; page < Pages; ++page) {
            // The strokes and the one brush: 701 items.
            QCOMPARE(result.itemCount(page), Strokes + 1);
            QCOMPARE(result.item(page, BrushAt)->objectName(), QStringLiteral("b%1").arg(page));
            QCOMPARE(result.item(page, BrushAt)->z(), double(BrushAt));
            // Steps of 7 keep the test quick and still meet both sorts of stroke: 0, 70 and 140
            // are turned, 7 and 14 are not.
            for (int i = 0; i < Strokes; i += 7) {
                const int index = i < BrushAt ? i : i + 1;
                MvItemModel *item = result.item(page, index);
                QCOMPARE(item->objectName(), QStringLiteral("s%1-%2").arg(page).arg(i));
                // Stacked as read: z is the place in the page's list.
                QCOMPARE(item->z(), double(index));
                auto *stroke = qobject_cast<MvPolylineModel *>(item);
                QVERIFY(stroke);
                QCOMPARE(stroke->points()->polygon().size(), 3);
                // The box holds the points and half the line width around them; a turn about
                // the box's centre leaves it in place.
                QCOMPARE(stroke->position(), QPointF(i - 1, -1));
                QCOMPARE(stroke->size(), QSizeF(12, 22));
                QCOMPARE(stroke->rotation(), i % 10 == 0 ? 90.0 : 0.0);
            }
        }
    }

    // Pages join the scene one by one as they are read, each with all its items, and the scene
    // is handed out once the first page is in: whatever shows or reads it meanwhile sees whole
    // pages only.
    void opensTheSceneWithTheFirstPageComplete()
    {
        // Drives a reader directly and not through read(), because the test has to listen while
        // the pages arrive.
        constexpr int Pages = 8;
        constexpr int Strokes = 300;
        MvMvlReader reader;
        reader.setModule(m_registry->module.get());
        ReaderSpy spy(&reader);
        // Counts the signal apart from the lambda, so a second opening would be noticed.
        QSignalSpy opened(&reader, &MvDocumentReader::opened);
        QList<int> arrivals; // the item count of each page as it is first seen in the scene
        bool completedFirst = false;
        QPointer<MvSceneModel> openedScene;
        connect(&reader, &MvDocumentReader::opened, &m_context, [&](MvSceneModel *scene) {
            // Notes whether the read had already reported its end when the scene was handed out;
            // the scene is meant to come first.
            completedFirst = !spy.completed.isEmpty();
            openedScene = scene;
            // Pages already in the scene are counted at once and later ones through itemInserted.
            // Both are set up in this one call, so no page falls between the two.
            for (int p = 0; p < scene->pageCount(); ++p)
                arrivals << scene->page(p)->items()->count();
            // The count is taken at the moment of insertion. A page that joined first and was
            // filled afterwards would show fewer than its full number of items.
            connect(scene->pages(), &MvPageModelList::itemInserted, &m_context,
                    [&](MvPageModel *page) { arrivals << page->items()->count(); });
        });
        reader.start(QUrl::fromLocalFile(newFolder(strokePages(Pages, Strokes))), &m_context);
        QVERIFY(QTest::qWaitFor([&] { return spy.stopped.count() > 0; }, 60000));

        QCOMPARE(opened.count(), 1);
        QVERIFY(!completedFirst);
        QVERIFY(spy.scene());
        QCOMPARE(openedScene.data(), spy.scene());
        // Eight entries of 300 each: a lost page would make the list shorter, a page shown too
        // early would make a number smaller.
        QCOMPARE(arrivals, QList<int>(Pages, Strokes));
        // The last stroke of the last page lies at 299, so stacking starts anew on each page.
        QCOMPARE(spy.scene()->page(Pages - 1)->items()->at(Strokes - 1)->z(), double(Strokes - 1));
    }

    // What the user does as soon as the first page shows, while the other pages are still read:
    // a save writes every page; closing (a new board, or the loader going) stops the read and
    // nothing of it arrives later.
    void actsAtOnceOnAnOpenedDocument_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("save") << "save";
        QTest::newRow("new board") << "reset";
        QTest::newRow("loader gone") << "destroy";
        QTest::newRow("other document") << "load";
    }
    void actsAtOnceOnAnOpenedDocument()
    {
        QFETCH(QString, action);
        // 12 pages of 250 strokes leave plenty to read after the first page has opened.
        constexpr int Pages = 12;
        constexpr int Strokes = 250;
        const QString source = newFolder(strokePages(Pages, Strokes)) + QStringLiteral("/main.xml");
        const QString other = newFolder(strokePages(1, 3)) + QStringLiteral("/main.xml");
        const QString target = m_files.filePath(QStringLiteral("saved%1.mirvale").arg(++m_serial));
        XCommandStack stack;
        auto loader = newLoader(&stack);
        // Becomes null when the loader is deleted, which the "destroy" row uses to see that it has
        // really gone.
        QPointer<MvSceneLoader> alive(loader.get());
        MvSceneModel *before = loader->scene();
        QPointer<MvSceneModel> opened;
        // Stays at -1 until the first opening. It ends the wait below and lets the lambda ignore
        // the second document's opening.
        int pagesAtOpen = -1;
        // A QSignalSpy keeps its record after the sender is gone, so the counts can still be read
        // in the "destroy" row.
        QSignalSpy completed(loader.get(), &MvSceneLoader::loadCompleted);
        QSignalSpy failed(loader.get(), &MvSceneLoader::loadFailed);
        QSignalSpy saved(loader.get(), &MvSceneLoader::saveCompleted);
        QSignalSpy saveFailed(loader.get(), &MvSceneLoader::saveFailed);
        // The action runs inside the loader's own signal, the earliest moment a user could act. A
        // check that fails in here ends the lambda only; the test function goes on with the
        // failure recorded.
        connect(loader.get(), &MvSceneLoader::loadOpened, &m_context, [&](MvSceneModel *scene) {
            if (pagesAtOpen >= 0)
                return; // the other document opening
            opened = scene;
            pagesAtOpen = scene->pageCount();
            QCOMPARE(alive->scene(), scene);
            QVERIFY(alive->isLoading());
            // Deleting the loader is queued, because it must not vanish while it is still sending
            // this signal; the other actions are called directly. Mind the two resets:
            // alive->reset() asks the loader for a new board, loader.reset() deletes the loader.
            if (action == u"save")
                alive->save(QUrl::fromLocalFile(target));
            else if (action == u"reset")
                alive->reset();
            else if (action == u"destroy")
                QMetaObject::invokeMethod(&m_context, [&] { loader.reset(); }, Qt::QueuedConnection);
            else
                alive->load(QUrl::fromLocalFile(other));
        });
        loader->load(QUrl::fromLocalFile(source));
        // A failed load ends the wait too, so an error shows at once and not after a minute.
        QTRY_VERIFY_WITH_TIMEOUT(pagesAtOpen >= 0 || failed.count() > 0, 60000);
        QVERIFY(pagesAtOpen >= 1);

        if (action == u"save") {
            // Waits for one outcome of the save, good or bad, and the next check tells which.
            QTRY_COMPARE_WITH_TIMEOUT(saved.count() + saveFailed.count(), 1, 60000);
            QCOMPARE(saveFailed.count(), 0);
            // By the time the save has reported, the read has completed: the save waited for the
            // pages still to come.
            QCOMPARE(completed.count(), 1);
            QVERIFY(!loader->isLoading());
            QCOMPARE(loader->scene(), opened.data());
            // Pages arriving are no edit.
            QVERIFY(!stack.canUndo());
            const Read original = read(source);
            const Read reread = read(target);
            QVERIFY2(reread.scene(), qPrintable(reread.errors().join(QLatin1Char('\n'))));
            const QStringList written = strokesOf(reread.scene());
            // Each page gives a heading and 250 strokes, so 12 * 251 = 3012 lines. A save of just
            // the pages present at the start would fall short.
            QCOMPARE(written.size(), Pages * (Strokes + 1));
            QCOMPARE(written, strokesOf(original.scene()));
            // Compares the scene still in the editor as well, so file, source and screen agree.
            QCOMPARE(strokesOf(loader->scene()), written);
            return;
        }
        // Time for a stray page or signal of the stopped read to arrive, before the checks that
        // nothing came.
        QTest::qWait(300);
        // The half-read scene must be deleted, not merely replaced.
        QTRY_VERIFY(!opened);
        // Stopping a read on purpose is not reported as a failure.
        QCOMPARE(failed.count(), 0);
        if (action == u"destroy") {
            QVERIFY(!alive);
            return;
        }
        if (action == u"reset") {
            // Resetting makes a fresh scene; the one from before the load does not come back.
            QVERIFY(loader->scene() && loader->scene() != before);
            QVERIFY(!loader->isLoading());
            QCOMPARE(completed.count(), 0);
        } else {
            // One completion, which belongs to the second document: its single page of 3 strokes
            // is what the loader shows.
            QTRY_COMPARE_WITH_TIMEOUT(completed.count(), 1, 60000);
            QVERIFY(loader->scene() != before);
            QCOMPARE(loader->scene()->pageCount(), 1);
            QCOMPARE(loader->scene()->page(0)->items()->count(), 3);
        }
    }

    // While the loader holds later pages, a read shows its first page and goes no further until
    // they are let go; what ends a read (a new board, the loader going, another document) ends a
    // held one too, without a release that may never come.
    void holdsLaterPagesUntilLetGo_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("let go") << "release";
        QTest::newRow("new board") << "reset";
        QTest::newRow("loader gone") << "destroy";
        QTest::newRow("other document") << "load";
    }
    void holdsLaterPagesUntilLetGo()
    {
        QFETCH(QString, action);
        constexpr int Pages = 5;
        constexpr int Strokes = 40;
        const QString source = newFolder(strokePages(Pages, Strokes)) + QStringLiteral("/main.xml");
        const QString other = newFolder(strokePages(2, 3)) + QStringLiteral("/main.xml");
        XCommandStack stack;
        auto loader = newLoader(&stack);
        MvSceneModel *before = loader->scene();
        // Set before the load, so the very first read already stops after its first page.
        loader->setLaterPagesHeld(true);
        QPointer<MvSceneModel> opened;
        // Counts openings, since the last row sees two of them.
        QSignalSpy openings(loader.get(), &MvSceneLoader::loadOpened);
        QSignalSpy completed(loader.get(), &MvSceneLoader::loadCompleted);
        QSignalSpy failed(loader.get(), &MvSceneLoader::loadFailed);
        connect(loader.get(), &MvSceneLoader::loadOpened, &m_context, [&](MvSceneModel *scene) {
            // Keeps the first scene while that lives; the pointer clears itself once the scene is
            // deleted.
            if (!opened)
                opened = scene;
        });
        loader->load(QUrl::fromLocalFile(source));
        QTRY_VERIFY_WITH_TIMEOUT(opened || failed.count() > 0, 60000);
        QVERIFY(opened);
        // Gives a read that ignored the hold time to show more than one page.
        QTest::qWait(300);
        QCOMPARE(opened->pageCount(), 1);
        // The one page shown is complete; holding affects the pages after it, not the items in it.
        QCOMPARE(opened->page(0)->items()->count(), Strokes);
        QVERIFY(loader->isLoading());
        QCOMPARE(completed.count() + failed.count(), 0);

        if (action == u"release") {
            // After the release the same scene is filled up to the end, and it has to equal a read
            // that was not held.
            loader->setLaterPagesHeld(false);
            QTRY_COMPARE_WITH_TIMEOUT(completed.count(), 1, 60000);
            QCOMPARE(loader->scene(), opened.data());
            QCOMPARE(strokesOf(loader->scene()), strokesOf(read(source).scene()));
            return;
        }
        if (action == u"destroy") {
            // Deletes the loader while its read is held. It is safe to do directly here, as no
            // signal of the loader is running.
            loader.reset();
            QTRY_VERIFY(!opened);
            return;
        }
        if (action == u"reset") {
            // The hold is still in force; the reset has to end the waiting read by itself.
            loader->reset();
            QTRY_VERIFY(!opened);
            QVERIFY(loader->scene() && loader->scene() != before);
            QVERIFY(!loader->isLoading());
            QCOMPARE(completed.count(), 0);
            return;
        }
        // The next read is held the same way, and goes on once let go.
        loader->load(QUrl::fromLocalFile(other));
        QTRY_VERIFY(!opened);
        // The second document's opening. It shows its first page and then waits like the one
        // before, as the hold belongs to the loader and not to one read.
        QTRY_COMPARE_WITH_TIMEOUT(openings.count(), 2, 60000);
        QTest::qWait(300);
        QCOMPARE(loader->scene()->pageCount(), 1);
        QCOMPARE(completed.count(), 0);
        loader->setLaterPagesHeld(false);
        QTRY_COMPARE_WITH_TIMEOUT(completed.count(), 1, 60000);
        // The second document has 2 pages, so both are in after the release.
        QCOMPARE(loader->scene()->pageCount(), 2);
        QCOMPARE(failed.count(), 0);
    }

    // A read that fails after its first page showed puts the earlier scene back, reports the
    // reader's error, and a save asked for meanwhile writes nothing.
    void failingAfterTheFirstPageRestoresTheScene()
    {
        // With the memo model missing, the read fails at the first memo. The document below has it
        // after the 200 strokes of its fifth page (number 4), so whole pages have been read by
        // then.
        std::map<int, QString> models = realModels();
        models.erase(int(MvModuleItem::TypeMemo));
        QmlRegistry registry(models);
        XCommandStack stack;
        auto loader = newLoader(&stack, registry.module.get());
        // Kept to see that this very scene returns, which means that the loader must not delete it
        // before the read has succeeded.
        MvSceneModel *before = loader->scene();
        QVERIFY(before);
        const QString target = m_files.filePath(QStringLiteral("never%1.mirvale").arg(++m_serial));
        QPointer<MvSceneModel> opened;
        QSignalSpy failed(loader.get(), &MvSceneLoader::loadFailed);
        QSignalSpy saveFailed(loader.get(), &MvSceneLoader::saveFailed);
        // Asks for a save while the read is still running, so the save has to wait for an end that
        // turns out to be a failure.
        connect(loader.get(), &MvSceneLoader::loadOpened, &m_context, [&](MvSceneModel *scene) {
            opened = scene;
            loader->save(QUrl::fromLocalFile(target));
        });
        loader->load(QUrl::fromLocalFile(newFolder(strokePages(6, 200, 4)) + QStringLiteral("/main.xml")));
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 60000);

        // The errors are the last argument of the signal.
        QCOMPARE(failed.first().last().toStringList(), QStringList{QStringLiteral("can't create memo model")});
        QCOMPARE(loader->scene(), before);
        QVERIFY(!loader->isLoading());
        // The waiting save is answered with a failure, not dropped in silence, and no file is made
        // for it.
        QCOMPARE(saveFailed.count(), 1);
        QVERIFY(!QFile::exists(target));
        // The scene that had already been shown is deleted in the end.
        QTRY_VERIFY(!opened);
    }

    void readsTheVersionAsSinglePrecision()
    {
        // Neighbouring floats near 1.3 lie about 0.00000012 apart. 1.30000001 therefore rounds to
        // the same float as 1.3 and is accepted, while 1.3000001 rounds to the next one up and is
        // too new. NaN is not greater than any number, so it passes; infinity is greater and does
        // not.
        QVERIFY(MvMvlReader::versionError(u"1.3").isEmpty());
        QVERIFY(MvMvlReader::versionError(u"1.30000001").isEmpty());
        QVERIFY(MvMvlReader::versionError(u"").isEmpty());
        QVERIFY(MvMvlReader::versionError(u"nan").isEmpty());
        QVERIFY(!MvMvlReader::versionError(u"1.3000001").isEmpty());
        QVERIFY(!MvMvlReader::versionError(u"inf").isEmpty());
    }
};

#include "MvTestFamily.h"
// Q_OBJECT classes defined in a .cpp file need their moc output included in that file, after the
// class definitions; hence the include at the very end.
MV_TEST_MAIN(TestMvMvlReader)
#include "tst_mvmvlreader.moc"
