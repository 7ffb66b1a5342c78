/*
 * Runs the IWB reader over fixture documents and over small documents put together in the tests,
 * and compares the scene, warnings and errors that come back. Page content is usually wrapped by
 * document(), written to disk by readXml() and passed to read(), which starts a reader and waits
 * for its end; the stop test drives a reader of its own. The registry made in initTestCase has to
 * exist before the first read, because its module is handed to each reader. Tests share one
 * temporary folder and one counter that keeps their file names apart. A scene that was read
 * belongs to the test, which deletes it.
 */
#include <QtTest>

#include <QFontDatabase>
#include <QQmlExtensionPlugin>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include <memory>

#include "DocumentJobSpy.h"
#include "DocumentModels.h"
#include "ModelFixture.h"
#include "MvAudioModel.h"
#include "MvImageModel.h"
#include "MvItemModelList.h"
#include "MvIwbFormat.h"
#include "MvIwbReader.h"
#include "MvLineModel.h"
#include "MvPageModelList.h"
#include "KelboPolygon.h"
#include "MvPolylineModel.h"
#include "MvRectModel.h"
#include "MvTextModel.h"
#include "MvVideoModel.h"
#include "XS.h"
#include "ZipFixture.h"

// A static QML plugin that nothing refers to is dropped by the linker. This macro refers to it, so
// its types get linked into the test program.
Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)

namespace {

// MV_FIXTURES_DIR has to be a string literal from the build, since it is joined to "/iwb" at
// compile time. Tests read these files in place, so a test that moves or changes files must work
// on a copy, as readsItems does.
const QString Fixtures = QStringLiteral(MV_FIXTURES_DIR "/iwb");

// One document around page content and records, in the current namespace.
QString document(const QString &pageContent, const QString &records = {},
                 const QString &svgAttributes = QStringLiteral("viewbox=\"0 0 1920 1080\""))
{
    // The three values go in with one arg() call, which replaces all markers in a single pass.
    // With chained calls, a "%2" that came in with the page content would be taken for a marker.
    // The records stand after the pages, so they can refer to items already read.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<iwb xmlns=\"http://www.imsglobal.org/xsd/iwb_v1p0\" "
               "xmlns:svg=\"http://www.w3.org/2000/svg\" "
               "xmlns:xlink=\"http://www.w3.org/1999/xlink\" version=\"1.0\">\n"
               "<svg:svg %3><svg:pageset><svg:page id=\"p1\">%1</svg:page></svg:pageset></svg:svg>\n"
               "%2</iwb>\n")
        .arg(pageContent, records, svgAttributes);
}

// Outcome of one read. The scene is a plain pointer that the receiving test has to delete, and
// copying the struct copies just the pointer. It stays null when the read failed or timed out.
struct ReadResult
{
    MvSceneModel *scene = nullptr;
    QStringList warnings;
    QStringList errors;
};

// Searches page by page in list order and returns the first item whose object name matches, which
// for items read from a document is the element's id. A null scene ends the loop before it is
// used, so null means either no scene or no such item. Tests that expect an item to be absent
// should therefore also check that the read gave no errors.
MvItemModel *findItem(MvSceneModel *scene, const QString &name)
{
    for (int p = 0; scene && p < scene->pageCount(); ++p) {
        const MvItemModelList *items = scene->pages()->at(p)->items();
        for (int i = 0; i < items->count(); ++i) {
            if (items->at(i)->objectName() == name)
                return items->at(i);
        }
    }
    return nullptr;
}

// Adds up the items of all pages. A null scene counts as 0, so a result of 0 does not prove that a
// scene was made.
int itemCount(MvSceneModel *scene)
{
    int count = 0;
    for (int p = 0; scene && p < scene->pageCount(); ++p)
        count += scene->pages()->at(p)->items()->count();
    return count;
}

// Copies the files below one folder into another, keeping their relative paths: from "full", the
// file "full/images/pic.png" lands at "images/pic.png" under the target. It visits files, not
// folders, so empty folders are not recreated. QFile::copy does not overwrite, so a file already
// present at the target makes the copy stop there and return false, with the earlier files left in
// place.
bool copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(file);
        // QFile::copy does not create missing folders, so the parent folder of each target has to
        // exist first.
        QDir().mkpath(QFileInfo(target).path());
        if (!QFile::copy(file, target))
            return false;
    }
    return true;
}

// Turns a folder into zip entries named relative to it with forward slashes, so content.xml ends
// up at the top of the archive and a picture at "images/pic.png". Hidden files are left out,
// unlike in copyTree. The order is the one the directory iterator gives, and tests should not
// count on it.
QList<ZipEntry> zipEntriesOf(const QString &folder)
{
    QList<ZipEntry> entries;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        QFile in(file);
        in.open(QIODevice::ReadOnly);
        entries.append({QDir(folder).relativeFilePath(file).toUtf8(), in.readAll()});
    }
    return entries;
}

} // namespace

// Qt Test runs the private slots as tests in the order they are declared, after initTestCase. A
// slot whose name ends in _data fills the table for the test of the same name, which then runs
// once per row.
class TestMvIwbReader : public QObject
{
    Q_OBJECT

private:
    // Set as MIRVALE_HOME in initTestCase. The folder is removed again when the test object goes.
    QTemporaryDir m_home;
    // Holds the archives and folders that tests write. Names in it must not clash, which is what
    // m_serial is for.
    QTemporaryDir m_files;
    // Readers get a raw pointer to the module in here, so the registry has to outlive each of
    // them. As a member it does.
    std::unique_ptr<QmlRegistry> m_registry;
    // Passed to start() with each read. Being a member, it outlives the readers, which are locals
    // of the functions that use them.
    QObject m_context;
    // Raised before each use and shared by the "doc", "media" and "full" names, so a run may give
    // "full1.iwb", then "doc2", then "media3". No number is used twice.
    int m_serial = 0;

    // Reads the document at path to its end.
    ReadResult read(const QString &path)
    {
        // Reader and spy are locals and end with this call, so scene, warnings and errors are
        // taken from the spy before returning. Whatever a test inspects afterwards has to stand
        // without the reader.
        MvIwbReader reader;
        reader.setModule(m_registry->module.get());
        // Made before start(), so that no signal of the job can be sent before the spy listens.
        DocumentJobSpy<MvIwbReader> spy(&reader);
        reader.start(QUrl::fromLocalFile(path), &m_context);
        ReadResult result;
        // A real event loop: the reader hands work to the main thread many times per read.
        if (!spy.stopped.wait(60000)) {
            // A read that has not stopped after 60 seconds is reported as an error, so the usual
            // check for empty errors fails and prints "timeout". The scene stays null.
            result.errors << QStringLiteral("timeout");
            return result;
        }
        result.scene = spy.scene();
        result.warnings = spy.warnings();
        result.errors = spy.errors();
        return result;
    }

    // Writes xml as content.xml of a new folder (with the media of `mediaFrom`) and reads it.
    ReadResult readXml(const QString &xml, const QString &mediaFrom = {})
    {
        // A new folder for each call keeps content or media of an earlier document from being
        // picked up by this one.
        const QString folder = m_files.filePath(QStringLiteral("doc%1").arg(++m_serial));
        QDir().mkpath(folder);
        if (!mediaFrom.isEmpty())
            copyTree(mediaFrom, folder);
        // Written after the media are copied, and the order matters. The media folder may bring a
        // content.xml of its own, as the full fixture does; truncating replaces it with the given
        // text. The other way round, copyTree would meet an existing content.xml and stop there.
        QFile file(folder + QStringLiteral("/content.xml"));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(xml.toUtf8());
        // Closing flushes the buffered text to disk before the reader opens the file.
        file.close();
        return read(folder);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid() && m_files.isValid());
        // Set before the registry is built, so that code which looks up the variable from here on
        // finds the temporary folder.
        qputenv("MIRVALE_HOME", m_home.path().toUtf8());
        // The ten item types the module is built from. They are the same ten that the rows of
        // readsItems expect, so a row for another type would need it listed here as well.
        m_registry = std::make_unique<QmlRegistry>(DocumentModels::of(
            {MvModuleItem::TypePolyline, MvModuleItem::TypePolygon, MvModuleItem::TypeLine,
             MvModuleItem::TypeRect, MvModuleItem::TypeOval, MvModuleItem::TypeText,
             MvModuleItem::TypeVideo, MvModuleItem::TypeImage, MvModuleItem::TypeVectorImage,
             MvModuleItem::TypeAudio}));
    }

    // ---- containers ----

    void readsEveryContainerForm_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("folder") << "folder";
        QTest::newRow("archive") << "archive";
        // The capitals are the whole difference between this form and the one before: they select
        // the suffix "IWB" in place of "iwb" for an otherwise equal archive.
        QTest::newRow("archive with capital suffix") << "ARCHIVE";
        QTest::newRow("bare content.xml") << "bare";
    }

    // Reads the same document as a folder, as its content.xml alone and as an archive with either
    // suffix, and expects the same two pages and the same picture each time. With the bare file,
    // media still have to be found relative to the folder it lies in.
    void readsEveryContainerForm()
    {
        QFETCH(QString, form);
        const QString source = Fixtures + QStringLiteral("/full");
        QString path;
        if (form == QLatin1String("folder")) {
            path = source;
        } else if (form == QLatin1String("bare")) {
            path = source + QStringLiteral("/content.xml");
        } else {
            path = m_files.filePath(QStringLiteral("full%1.%2").arg(++m_serial).arg(form == QLatin1String("ARCHIVE") ? "IWB" : "iwb"));
            QVERIFY(makeZip(path, zipEntriesOf(source)));
        }
        const ReadResult result = read(path);
        QVERIFY2(result.errors.isEmpty(), qPrintable(result.errors.join('\n')));
        QVERIFY(result.scene);
        QCOMPARE(result.scene->pageCount(), 2);
        auto *image = qobject_cast<MvImageModel *>(findItem(result.scene, QStringLiteral("pic")));
        QVERIFY(image);
        // The reader is gone by now, so for an archive the picture must have been unpacked to a
        // file that outlives it. The file name in the next check is still the reference within the
        // document, not the path on disk.
        QVERIFY(QFileInfo(image->url().toLocalFile()).isFile());
        QCOMPARE(image->fileName(), QStringLiteral("images/pic.png"));
        delete result.scene;
    }

    void readsWindowsMadeDocuments()
    {
        // "Content.xml" capitalised, references with backslashes and other letter case.
        const ReadResult fromFolder = read(Fixtures + QStringLiteral("/windows"));
        QVERIFY2(fromFolder.errors.isEmpty(), qPrintable(fromFolder.errors.join('\n')));
        for (const char *name : {"backslashed", "mixedcase"}) {
            auto *image = qobject_cast<MvImageModel *>(findItem(fromFolder.scene, QLatin1String(name)));
            QVERIFY2(image, name);
            // Compared as canonical paths, so that dots or symbolic links in either spelling do
            // not matter and the test asks whether both are the same file.
            QCOMPARE(QFileInfo(image->url().toLocalFile()).canonicalFilePath(),
                     QFileInfo(Fixtures + QStringLiteral("/windows/images/pic.png")).canonicalFilePath());
        }
        delete fromFolder.scene;

        // The same as an archive whose entry names use backslashes.
        const QString zip = m_files.filePath(QStringLiteral("windows.iwb"));
        // The entries are changed in memory alone: "images/pic.png" becomes "images\pic.png"
        // before zipping. The references in the content are the same as in the folder form.
        QList<ZipEntry> entries = zipEntriesOf(Fixtures + QStringLiteral("/windows"));
        for (ZipEntry &entry : entries)
            entry.name.replace('/', '\\');
        QVERIFY(makeZip(zip, entries));
        const ReadResult fromZip = read(zip);
        QVERIFY2(fromZip.errors.isEmpty(), qPrintable(fromZip.errors.join('\n')));
        QVERIFY(findItem(fromZip.scene, QStringLiteral("backslashed")));
        QVERIFY(findItem(fromZip.scene, QStringLiteral("mixedcase")));
        delete fromZip.scene;
    }

    void failsOnBrokenDocuments_data()
    {
        QTest::addColumn<QString>("path");
        // Part of the expected message, not all of it; the test looks for it within the joined
        // errors.
        QTest::addColumn<QString>("error");
        QTest::newRow("missing content.xml") << Fixtures + "/missing-content" << "can not open";
        QTest::newRow("root is not iwb") << Fixtures + "/not-iwb.xml" << "not valid iwb file";
        QTest::newRow("truncated") << Fixtures + "/truncated.xml" << "Premature end of document.";
        QTest::newRow("entity expansion") << Fixtures + "/entity-bomb.xml" << "entity expansion limit";
        // A picture given directly as the document. It has to fail with the same message as
        // well-formed XML with a wrong root, not with a parser message.
        QTest::newRow("not xml at all") << Fixtures + "/full/images/pic.png" << "not valid iwb file";
    }

    void failsOnBrokenDocuments()
    {
        QFETCH(QString, path);
        QFETCH(QString, error);
        const ReadResult result = read(path);
        // A failed read delivers no scene at all, not the pages read up to the fault, so there is
        // nothing to delete here.
        QVERIFY(!result.scene);
        QVERIFY2(result.errors.join('\n').contains(error), qPrintable(result.errors.join('\n')));
    }

    void failsOnBrokenArchive()
    {
        const QString path = m_files.filePath(QStringLiteral("broken.iwb"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Begins with the four bytes of a zip local file header, so the file looks like an archive
        // at its start, but has no directory to open. The blank after \x04 also ends the escape,
        // which would otherwise take in hex digits that follow it.
        file.write("PK\x03\x04 not really a zip");
        file.close();
        const ReadResult result = read(path);
        QVERIFY(!result.scene);
        QVERIFY2(result.errors.join('\n').contains(QLatin1String("can not open zip")),
                 qPrintable(result.errors.join('\n')));
    }

    // ---- document structure ----

    void readsTheFullFixture()
    {
        // The expected values below mirror the content.xml of the full fixture, so the two have to
        // be changed together. Other tests use the same fixture as their source of media.
        const ReadResult result = read(Fixtures + QStringLiteral("/full"));
        QVERIFY2(result.errors.isEmpty(), qPrintable(result.errors.join('\n')));
        MvSceneModel *scene = result.scene;
        QVERIFY(scene);
        QCOMPARE(scene->author(), QStringLiteral("Ada"));
        QCOMPARE(scene->description(), QStringLiteral("Every element and record"));
        QCOMPARE(scene->creator(), QStringLiteral("Hand"));
        QCOMPARE(scene->viewport(), QSizeF(1280, 720));
        MvPageModel *first = scene->pages()->at(0);
        QCOMPARE(first->objectName(), QStringLiteral("first"));
        QCOMPARE(scene->pages()->at(1)->objectName(), QStringLiteral("second"));

        // The background rectangle became the page's colour.
        QVERIFY(!findItem(scene, QStringLiteral("bg")));
        QCOMPARE(first->backgroundColor(), QColor(0x33, 0x66, 0x99));

        auto *ink = qobject_cast<MvPolylineModel *>(findItem(scene, QStringLiteral("ink")));
        QVERIFY(ink);
        QCOMPARE(ink->type(), MvModuleItem::TypePolyline);
        QVERIFY(ink->isFreehand());
        QCOMPARE(ink->endTip(), MvStrokeShapeModel::LineTipArrow);
        QCOMPARE(ink->lineCap(), MvShapeModel::LineCapRound);
        QCOMPARE(ink->lineJoin(), MvShapeModel::LineJoinRound);

        auto *marker = qobject_cast<MvPolylineModel *>(findItem(scene, QStringLiteral("marker")));
        QVERIFY(marker && marker->isMarker());
        // The expected colour is the green blended with 0.3, the value marksHighlighters expects
        // for an opaque stroke. The next check makes sure that the green channel is still full, so
        // the blending has not darkened the colour.
        QCOMPARE(marker->lineColor().rgba(), XS::blendColor(QColor(Qt::green), 0.3).rgba());
        QCOMPARE(marker->lineColor().green(), 255);

        auto *arrow = qobject_cast<MvLineModel *>(findItem(scene, QStringLiteral("arrow")));
        QVERIFY(arrow);
        QCOMPARE(arrow->startTip(), MvStrokeShapeModel::LineTipCircle);
        QCOMPARE(arrow->endTip(), MvStrokeShapeModel::LineTipBar);

        auto *box = qobject_cast<MvRectModel *>(findItem(scene, QStringLiteral("box")));
        QVERIFY(box && box->isRevealer());
        QCOMPARE(box->cornerRadius(), 12.0);
        auto *dot = findItem(scene, QStringLiteral("dot"));
        // Group names are made by the reader, so the test does not expect a certain one. It has to
        // check for a name first, because two ungrouped items would also have equal, empty names.
        QVERIFY(!box->groupName().isEmpty());
        QCOMPARE(dot->groupName(), box->groupName());

        auto *label = qobject_cast<MvTextModel *>(findItem(scene, QStringLiteral("label")));
        QVERIFY(label);
        // With a single format throughout, the text stays plain and its font and colours are
        // properties of the item. That is why they can be read from the label directly, while the
        // rich items below have to be parsed.
        QVERIFY(!label->isAreaStyle());
        QVERIFY(!label->isRichText());
        QCOMPARE(label->text(), QStringLiteral("Hello world"));
        QCOMPARE(label->textColor(), QColor(Qt::red));
        QCOMPARE(label->font().pixelSize(), 24);
        QCOMPARE(label->backgroundColor(), QColor(Qt::yellow));
        QCOMPARE(label->highlightColor(), QColor(Qt::green));
        QVERIFY(!label->isEditable());

        auto *notes = qobject_cast<MvTextModel *>(findItem(scene, QStringLiteral("notes")));
        QVERIFY(notes && notes->isAreaStyle() && notes->isRichText());
        // Rich text is held as HTML. Parsing it back into a document lets the checks look at
        // paragraphs and lists without depending on the exact markup.
        QTextDocument html;
        html.setHtml(notes->text());
        QCOMPARE(html.toPlainText(), QStringLiteral("Bold plain\nfirst\nsecond"));
        // Paragraph one is "Bold plain", two and three are the list entries. Both must belong to
        // the same list object; two lists of one entry each would show the same plain text.
        QVERIFY(html.begin().next().textList());
        QCOMPARE(html.begin().next().textList(), html.begin().next().next().textList());
        QCOMPARE(html.begin().next().textList()->format().style(), QTextListFormat::ListDisc);

        auto *listed = qobject_cast<MvTextModel *>(findItem(scene, QStringLiteral("listed")));
        QVERIFY(listed && listed->isRichText());
        // The document is used again, as setHtml replaces its former content. Here the list starts
        // with the very first paragraph and has to hold both entries.
        html.setHtml(listed->text());
        QVERIFY(html.begin().textList());
        QCOMPARE(html.begin().textList()->format().style(), QTextListFormat::ListDecimal);
        QCOMPARE(html.begin().textList()->count(), 2);

        auto *pic = qobject_cast<MvImageModel *>(findItem(scene, QStringLiteral("pic")));
        QVERIFY(pic);
        QCOMPARE(pic->type(), MvModuleItem::TypeImage);
        QCOMPARE(pic->flipMode(), MvImageModel::FlipVertical);
        QVERIFY(pic->isReplicable());
        QCOMPARE(pic->opacity(), 0.5);
        QCOMPARE(pic->size(), QSizeF(100, 80));
        QCOMPARE(findItem(scene, QStringLiteral("vector"))->type(), MvModuleItem::TypeVectorImage);

        auto *movie = qobject_cast<MvVideoModel *>(findItem(scene, QStringLiteral("movie")));
        QVERIFY(movie);
        QCOMPARE(movie->fileName(), QStringLiteral("videos/clip.mp4"));
        auto *sound = qobject_cast<MvAudioModel *>(findItem(scene, QStringLiteral("sound")));
        QVERIFY(sound);
        QCOMPARE(sound->title(), QStringLiteral("beep.mp3"));

        // Items of a linked anchor, also inside a group of it, with the external link resolved
        // against the document.
        const QUrl expected = QUrl::fromLocalFile(Fixtures + QStringLiteral("/full/")).resolved(QUrl(QStringLiteral("notes/more.html")));
        // The base URL above ends in a slash, and needs to: resolving replaces everything after
        // the last slash, so without it the link would land beside the "full" folder rather than
        // inside it.
        QCOMPARE(findItem(scene, QStringLiteral("linked"))->linkUrl().path(), expected.path());
        QCOMPARE(findItem(scene, QStringLiteral("glinked"))->linkUrl().path(), expected.path());
        auto *glinked = qobject_cast<MvLineModel *>(findItem(scene, QStringLiteral("glinked")));
        QCOMPARE(glinked->lineColor(), QColor(0xff, 0x88, 0x00));

        QVERIFY(findItem(scene, QStringLiteral("chosen")));
        QVERIFY(!findItem(scene, QStringLiteral("skipped")));
        QVERIFY(!findItem(scene, QStringLiteral("notchosen")));

        MvItemModel *lockme = findItem(scene, QStringLiteral("lockme"));
        QVERIFY(lockme->isLocked());
        QCOMPARE(lockme->rotation(), 90.0);
        QCOMPARE(lockme->position(), QPointF(5, 5));

        // Items are numbered in list order.
        const MvItemModelList *items = first->items();
        for (int i = 0; i < items->count(); ++i)
            QCOMPARE(items->at(i)->z(), double(i));
        delete scene;
    }

    void readsEarlierAndMissingNamespaces()
    {
        const ReadResult earlier = read(Fixtures + QStringLiteral("/earlier-namespace.xml"));
        QVERIFY2(earlier.errors.isEmpty(), qPrintable(earlier.errors.join('\n')));
        QCOMPARE(earlier.scene->creator(), QStringLiteral("Earlier"));
        // The lock comes from a record, so this also shows that records are understood in the
        // earlier namespace and not just the page content.
        QVERIFY(findItem(earlier.scene, QStringLiteral("r"))->isLocked());
        // "viewBox" is not the attribute: the page keeps the default frame.
        QCOMPARE(earlier.scene->pages()->at(0)->visibleRect(), QRectF(0, 0, 1920, 1080));
        QCOMPARE(earlier.scene->viewport(), QSizeF(1920, 1080));
        delete earlier.scene;

        const ReadResult none = read(Fixtures + QStringLiteral("/no-namespace.xml"));
        QVERIFY2(none.errors.isEmpty(), qPrintable(none.errors.join('\n')));
        QCOMPARE(none.scene->author(), QStringLiteral("Nobody"));
        QVERIFY(findItem(none.scene, QStringLiteral("r"))->isLocked());
        // Two containers with items give two pages, the empty one none; the last viewport wins.
        QCOMPARE(none.scene->pageCount(), 2);
        QCOMPARE(none.scene->viewport(), QSizeF(1920, 1080));
        delete none.scene;
    }

    void capsPages_data()
    {
        QTest::addColumn<bool>("pageSet");
        QTest::newRow("page set") << true;
        QTest::newRow("containers without a page set") << false;
    }

    void capsPages()
    {
        QFETCH(bool, pageSet);
        QString body;
        // One page more than the limit. Each page gets its own rectangle, r0 to the last, since a
        // page needs an item to count when there is no page set.
        for (int i = 0; i < MvIwbFormat::MaxPages + 1; ++i) {
            body += pageSet ? QStringLiteral("<svg:page id=\"p%1\"><svg:rect id=\"r%1\"/></svg:page>").arg(i)
                            : QStringLiteral("<svg:svg><svg:rect id=\"r%1\"/></svg:svg>").arg(i);
        }
        // In the page set form the pages still need their two enclosing elements; in the other
        // form each svg:svg is already complete and makes a page itself.
        if (pageSet)
            body = QStringLiteral("<svg:svg><svg:pageset>%1</svg:pageset></svg:svg>").arg(body);
        const QString xml = QStringLiteral("<iwb xmlns=\"http://www.imsglobal.org/xsd/iwb_v1p0\" "
                                           "xmlns:svg=\"http://www.w3.org/2000/svg\">%1"
                                           "<element ref=\"r0\" locked=\"true\"/></iwb>")
                                .arg(body);
        const ReadResult result = readXml(xml);
        QVERIFY2(result.errors.isEmpty(), qPrintable(result.errors.join('\n')));
        // The page count follows the constant, while the warning below has 999 written out. The
        // record refers to r0, which is on a page that was kept, so a lock on it could only come
        // from reading on after the limit.
        QCOMPARE(result.scene->pageCount(), MvIwbFormat::MaxPages);
        QCOMPARE(result.warnings, QStringList(QStringLiteral("Maximum 999 pages reached, the rest pages will be ignored.")));
        // Nothing after the cap is read, records included.
        QVERIFY(!findItem(result.scene, QStringLiteral("r0"))->isLocked());
        delete result.scene;
    }

    void warnsAndSkipsUnknownContent()
    {
        const ReadResult result = read(Fixtures + QStringLiteral("/unknown-elements.xml"));
        QVERIFY2(result.errors.isEmpty(), qPrintable(result.errors.join('\n')));
        const QStringList expected{
            QStringLiteral("unknown tag: x:extension"),
            QStringLiteral("unsupported top-level svg tag"),
            QStringLiteral("unknown iwb tag: future-record"),
            QStringLiteral("unsupported svg tag svg:path"),
            QStringLiteral("expect svg element but got x:widget"),
            QStringLiteral("unknown tag: x:note"),
            QStringLiteral("unexpected svg tag: svg:blink"),
            QStringLiteral("expect svg:page but got svg:notapage"),
            QStringLiteral("unknown reference nothing"),
            QStringLiteral("tspan nothing not found"),
            QStringLiteral("expect iwb:element but got x:member"),
        };
        // The whole list is compared, order included, so one warning more, less or in another
        // place fails the test. The entries after the first few belong to content deeper in the
        // document and to records.
        QCOMPARE(result.warnings, expected);
        QCOMPARE(itemCount(result.scene), 2);
        QCOMPARE(qobject_cast<MvTextModel *>(findItem(result.scene, QStringLiteral("t")))->text(), QStringLiteral("ac"));
        // The group of one known member is made.
        QVERIFY(!findItem(result.scene, QStringLiteral("r"))->groupName().isEmpty());
        delete result.scene;
    }

    void survivesHugeNumbers()
    {
        const ReadResult result = read(Fixtures + QStringLiteral("/huge-numbers.xml"));
        QVERIFY2(result.errors.isEmpty(), qPrintable(result.errors.join('\n')));
        QVERIFY(result.scene);
        // All six items have to be made; numbers out of range must not cost an item.
        QCOMPARE(itemCount(result.scene), 6);
        for (int i = 0; i < result.scene->pages()->at(0)->items()->count(); ++i) {
            const MvItemModel *item = result.scene->pages()->at(0)->items()->at(i);
            // isfinite turns down infinity as well as NaN, either of which can come out of
            // arithmetic on very large values and would spread through later layout sums.
            QVERIFY(std::isfinite(item->x()) && std::isfinite(item->y()));
            QVERIFY(std::isfinite(item->width()) && std::isfinite(item->height()));
            QVERIFY(std::isfinite(item->rotation()));
        }
        delete result.scene;
    }

    void refusesMediaOutsideTheDocument()
    {
        const ReadResult result = read(Fixtures + QStringLiteral("/unsafe"));
        QVERIFY2(result.errors.isEmpty(), qPrintable(result.errors.join('\n')));
        // A refused reference costs its own item and no more: the read has no errors, none of
        // these items exists, and the item "kept" in the same document does.
        for (const char *name : {"climbs", "absolute", "fileurl", "drive", "audioclimbs", "web"})
            QVERIFY2(!findItem(result.scene, QLatin1String(name)), name);
        QVERIFY(findItem(result.scene, QStringLiteral("kept")));
        const QString warnings = result.warnings.join('\n');
        QVERIFY(warnings.contains(QLatin1String("media reference refused: ../full/images/pic.png")));
        QVERIFY(warnings.contains(QLatin1String("media reference refused: /etc/hostname")));
        // This one is reported as a missing file, not as a refused reference.
        QVERIFY(warnings.contains(QLatin1String("image not exist: a.png")));
        delete result.scene;
    }

    // ---- items: element to item table ----

    void readsItems_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("type");
        // Names of item properties with the values expected of them. The test reads them by name,
        // so a row lists just what it is about. The element under test must have the id "x", as
        // that is how the item is found.
        QTest::addColumn<QVariantMap>("properties");

        QTest::newRow("opaque polyline: round cap and join")
            << "<svg:polyline id=\"x\" points=\"0,0 10,10\" stroke=\"#ff0000\"/>" << int(MvModuleItem::TypePolyline)
            << QVariantMap{{"lineCap", MvShapeModel::LineCapRound}, {"lineJoin", MvShapeModel::LineJoinRound},
                           {"lineColor", QColor(Qt::red)}};
        // Differs from the row before in the opacity alone, which is enough to change the cap from
        // round to square.
        QTest::newRow("translucent polyline: square cap")
            << "<svg:polyline id=\"x\" points=\"0,0 10,10\" stroke=\"#ff0000\" stroke-opacity=\"50%\"/>"
            << int(MvModuleItem::TypePolyline) << QVariantMap{{"lineCap", MvShapeModel::LineCapSquare}};
        // Lengths in the document are absolute, those of the item are multiples of the line width:
        // 8 and 4 at width 4 give 2 and 1.
        QTest::newRow("dashes in units of the width")
            << "<svg:line id=\"x\" x1=\"1\" y1=\"2\" x2=\"3\" y2=\"4\" stroke-width=\"4\" stroke-dasharray=\"8,4\"/>"
            << int(MvModuleItem::TypeLine)
            << QVariantMap{{"dashPattern", QVariant::fromValue(QList<qreal>{2, 1})}, {"lineWidth", 4.0},
                           {"startPoint", QPointF(1, 2)}, {"endPoint", QPointF(3, 4)},
                           {"lineCap", MvShapeModel::LineCapFlat}, {"lineJoin", MvShapeModel::LineJoinMiter}};
        QTest::newRow("blank-separated dashes")
            << "<svg:line id=\"x\" stroke-width=\"3\" stroke-dasharray=\"6 3\"/>" << int(MvModuleItem::TypeLine)
            << QVariantMap{{"dashPattern", QVariant::fromValue(QList<qreal>{2, 1})}};
        QTest::newRow("dashes without a width")
            << "<svg:line id=\"x\" stroke-dasharray=\"6 3\"/>" << int(MvModuleItem::TypeLine)
            << QVariantMap{{"dashPattern", QVariant::fromValue(QList<qreal>{6, 3})}};
        // Dividing by a width of 0 would give infinite dashes, so the lengths are kept as written,
        // 6 and 3, as in the row without a width.
        QTest::newRow("dashes with a zero width stay finite")
            << "<svg:line id=\"x\" stroke-width=\"0\" stroke-dasharray=\"6 3\"/>" << int(MvModuleItem::TypeLine)
            << QVariantMap{{"dashPattern", QVariant::fromValue(QList<qreal>{6, 3})}, {"lineWidth", 0.0}};
        // No stroke is given, so the outline has to be transparent rather than some default
        // colour.
        QTest::newRow("rect with rx")
            << "<svg:rect id=\"x\" x=\"10\" y=\"20\" width=\"30\" height=\"40\" rx=\"5\" fill=\"#00ff00\"/>"
            << int(MvModuleItem::TypeRect)
            << QVariantMap{{"cornerRadius", 5.0}, {"position", QPointF(10, 20)}, {"size", QSizeF(30, 40)},
                           {"fillColor", QColor(Qt::green)}, {"lineColor", QColor(Qt::transparent)}};
        // An rx of 0 counts as not given, and ry supplies the radius.
        QTest::newRow("rect with ry only")
            << "<svg:rect id=\"x\" width=\"30\" height=\"40\" rx=\"0\" ry=\"7\"/>" << int(MvModuleItem::TypeRect)
            << QVariantMap{{"cornerRadius", 7.0}};
        // A coordinate with a unit reads as 0 and the document is still read. An opacity with a
        // bad unit is treated otherwise: failsOnInvalidUnits expects the whole read to fail.
        QTest::newRow("rect with a unit: plain numbers read 0")
            << "<svg:rect id=\"x\" x=\"10px\" width=\"30\" height=\"40\"/>" << int(MvModuleItem::TypeRect)
            << QVariantMap{{"position", QPointF(0, 0)}};
        // Centre and radius become a box: 50 - 10 and 60 - 10 give the corner 40, 50, and twice
        // the radius gives the size 20.
        QTest::newRow("circle")
            << "<svg:circle id=\"x\" cx=\"50\" cy=\"60\" r=\"10\"/>" << int(MvModuleItem::TypeOval)
            << QVariantMap{{"position", QPointF(40, 50)}, {"size", QSizeF(20, 20)}};
        // As for the circle, but with a radius for each axis: 50 - 10 = 40 and 60 - 5 = 55, with a
        // size of 20 by 10.
        QTest::newRow("ellipse")
            << "<svg:ellipse id=\"x\" cx=\"50\" cy=\"60\" rx=\"10\" ry=\"5\"/>" << int(MvModuleItem::TypeOval)
            << QVariantMap{{"position", QPointF(40, 55)}, {"size", QSizeF(20, 10)}};
        QTest::newRow("polygon with fill opacity")
            << "<svg:polygon id=\"x\" points=\"0,0 10,0 5,5\" fill=\"#0000ff\" fill-opacity=\"0.5\"/>"
            << int(MvModuleItem::TypePolygon) << QVariantMap{{"fillColor", XS::blendColor(QColor(Qt::blue), 0.5)}};
        QTest::newRow("inner group wins")
            << "<svg:g stroke=\"#ff0000\"><svg:g stroke=\"#00ff00\"><svg:line id=\"x\"/></svg:g></svg:g>"
            << int(MvModuleItem::TypeLine) << QVariantMap{{"lineColor", QColor(Qt::green)}};
        QTest::newRow("own attribute wins")
            << "<svg:g stroke=\"#ff0000\"><svg:line id=\"x\" stroke=\"#0000ff\"/></svg:g>"
            << int(MvModuleItem::TypeLine) << QVariantMap{{"lineColor", QColor(Qt::blue)}};
        // The line break and the blanks after it fold into one blank. The item's position is the
        // point given by x and y, and without a fill the text is black.
        QTest::newRow("point text")
            << "<svg:text id=\"x\" x=\"5\" y=\"6\" font-size=\"24.9\" font-weight=\"bold\">a\n   b</svg:text>"
            << int(MvModuleItem::TypeText)
            << QVariantMap{{"text", QStringLiteral("a b")}, {"isAreaStyle", false}, {"isRichText", false},
                           {"position", QPointF(5, 6)}, {"textColor", QColor(Qt::black)},
                           {"alignment", MvTextModel::AlignLeft}};
        QTest::newRow("area text")
            << "<svg:textarea id=\"x\" width=\"100\" height=\"50\" text-align=\"center\">a</svg:textarea>"
            << int(MvModuleItem::TypeText)
            << QVariantMap{{"isAreaStyle", true}, {"alignment", MvTextModel::AlignCenter}, {"size", QSizeF(100, 50)}};
        QTest::newRow("cdata keeps white space")
            << "<svg:text id=\"x\"><![CDATA[a  b]]></svg:text>" << int(MvModuleItem::TypeText)
            << QVariantMap{{"text", QStringLiteral("a  b")}};
        QTest::newRow("white space between runs adds nothing")
            << "<svg:text id=\"x\"><svg:tspan>a</svg:tspan>\n   <svg:tspan>b</svg:tspan></svg:text>"
            << int(MvModuleItem::TypeText) << QVariantMap{{"text", QStringLiteral("ab")}};
        QTest::newRow("tbreak drops its content")
            << "<svg:text id=\"x\">a<svg:tbreak>lost</svg:tbreak>b</svg:text>" << int(MvModuleItem::TypeText)
            << QVariantMap{{"text", QStringLiteral("a\nb")}, {"isRichText", false}};
        // Plain text has one alignment for the whole item, so a second paragraph with another one
        // forces rich text even though the characters look alike.
        QTest::newRow("second paragraph aligned differently is rich")
            << "<svg:text id=\"x\">a<svg:tbreak/><svg:tspan text-align=\"center\">b</svg:tspan></svg:text>"
            << int(MvModuleItem::TypeText) << QVariantMap{{"isRichText", true}};
        QTest::newRow("image with svg suffix is a vector image")
            << "<svg:image id=\"x\" width=\"10\" height=\"10\" xlink:href=\"images/shape.svg\"/>"
            << int(MvModuleItem::TypeVectorImage) << QVariantMap{{"fileName", QStringLiteral("images/shape.svg")}};
        QTest::newRow("image with a known type")
            << "<svg:image id=\"x\" xlink:href=\"images/pic.png\" requiredExtension=\"http://www.becta.org.uk/iwb/image/png\"/>"
            << int(MvModuleItem::TypeImage) << QVariantMap{{"fileName", QStringLiteral("images/pic.png")}};
        // Neither the prefix nor the letter case of the type matters here. Together with the
        // refused "urn:x" and "image/tiff" in warnsAboutMedia, this row marks out what is
        // accepted.
        QTest::newRow("image with another spelling of a known type")
            << "<svg:image id=\"x\" xlink:href=\"images/pic.png\" requiredExtension=\"urn:other-board:image/PNG\"/>"
            << int(MvModuleItem::TypeImage) << QVariantMap{{"fileName", QStringLiteral("images/pic.png")}};
        // The file is images/pic.png, so it has to be found without its folder and in other letter
        // case. The file name property keeps the reference as written, not the path that was
        // found.
        QTest::newRow("image named without its folder")
            << "<svg:image id=\"x\" xlink:href=\"PIC.png\"/>" << int(MvModuleItem::TypeImage)
            << QVariantMap{{"fileName", QStringLiteral("PIC.png")}};
        // The test moves the clip to the top of the document, so "media/clip.mp4" points to a
        // folder that does not hold it and the file has to be found by its name.
        QTest::newRow("video named with a folder it is not in")
            << "<svg:video id=\"x\" xlink:href=\"media/clip.mp4\"/>" << int(MvModuleItem::TypeVideo)
            << QVariantMap{{"fileName", QStringLiteral("media/clip.mp4")}};
        QTest::newRow("audio with a title")
            << "<svg:audio id=\"x\" xlink:href=\"clip.mp4\" title=\"Song\"/>"
            << int(MvModuleItem::TypeAudio)
            << QVariantMap{{"title", QStringLiteral("Song")}, {"fileName", QStringLiteral("clip.mp4")}};
        QTest::newRow("audio without a title takes the file's name")
            << "<svg:audio id=\"x\" xlink:href=\"clip.mp4\"/>" << int(MvModuleItem::TypeAudio)
            << QVariantMap{{"title", QStringLiteral("clip.mp4")}};
        // Turning the square by 90 degrees about its own centre leaves it where it was. Position
        // and rotation are separate properties, so the corner stays 0, 0 as it was before turning.
        QTest::newRow("transform about the centre")
            << "<svg:rect id=\"x\" x=\"0\" y=\"0\" width=\"100\" height=\"100\" transform=\"rotate(90, 50, 50)\"/>"
            << int(MvModuleItem::TypeRect) << QVariantMap{{"position", QPointF(0, 0)}, {"rotation", 90.0}};
        // Checks the angle alone: the scaling and the shift around it must not alter the 30
        // degrees.
        QTest::newRow("translate then rotate")
            << "<svg:rect id=\"x\" x=\"0\" y=\"0\" width=\"10\" height=\"10\" transform=\"translate(100, 0) rotate(30) scale(2)\"/>"
            << int(MvModuleItem::TypeRect) << QVariantMap{{"rotation", 30.0}};
    }

    void readsItems()
    {
        QFETCH(QString, content);
        QFETCH(int, type);
        QFETCH(QVariantMap, properties);
        // A working copy, because the next step moves a file and the fixtures serve other tests.
        // readXml copies it once more, into the folder of the document, and replaces the
        // content.xml that came along.
        const QString media = m_files.filePath(QStringLiteral("media%1").arg(++m_serial));
        QVERIFY(copyTree(Fixtures + QStringLiteral("/full"), media));
        // A video at the top of the document, as some programs store media.
        QVERIFY(QFile::rename(media + QStringLiteral("/videos/clip.mp4"), media + QStringLiteral("/clip.mp4")));
        const ReadResult result = readXml(document(content), media);
        QVERIFY2(result.errors.isEmpty(), qPrintable(result.errors.join('\n')));
        // None of the rows may cause a warning, so an element that is read but complained about
        // fails too.
        QVERIFY(result.warnings.isEmpty());
        MvItemModel *item = findItem(result.scene, QStringLiteral("x"));
        QVERIFY(item);
        QCOMPARE(int(item->type()), type);
        // Media resolve to files of the document.
        const QUrl url = item->property("url").toUrl();
        if (url.isLocalFile())
            QVERIFY2(QFileInfo(url.toLocalFile()).isFile(), qPrintable(url.toString()));
        for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
            const QVariant actual = item->property(it.key().toUtf8().constData());
            // A misspelled property name gives an invalid variant, which converts to 0 and would
            // pass wherever 0 is expected. It has to be caught before the comparison.
            QVERIFY2(actual.isValid(), qPrintable(it.key()));
            const QVariant expected = it.value();
            // Values are compared by the type of the expected one. Colours go by their 8-bit rgba,
            // as QColor's own comparison also looks at how the colour is stored. qFuzzyCompare is
            // relative, so an expected 0 matches nothing but 0. Enum properties are compared as
            // integers, and the rest by the variants' own comparison.
            if (expected.typeId() == qMetaTypeId<QList<qreal>>())
                QCOMPARE(actual.value<QList<qreal>>(), expected.value<QList<qreal>>());
            else if (expected.typeId() == QMetaType::QColor)
                QCOMPARE(actual.value<QColor>().rgba(), expected.value<QColor>().rgba());
            else if (expected.typeId() == QMetaType::Double)
                QVERIFY2(qFuzzyCompare(actual.toDouble(), expected.toDouble()),
                         qPrintable(QStringLiteral("%1: %2").arg(it.key()).arg(actual.toDouble())));
            else if (expected.typeId() == QMetaType::Int)
                QCOMPARE(actual.toInt(), expected.toInt());
            else
                QVERIFY2(actual == expected, qPrintable(QStringLiteral("%1: %2").arg(it.key(), actual.toString())));
        }
        delete result.scene;
    }

    // A document as other whiteboard programs write it: text sizes in points, and a view box
    // centred on the origin. The content keeps its place in the page frame, which starts at 0, 0,
    // and every run keeps its own size.
    void readsForeignDocument()
    {
        // The view box starts at -690, -530, so each expected position below is the written one
        // plus 690 and 530. Text sizes turn from points to pixels by 4/3 and lose their fraction.
        const QString content = QStringLiteral(
            "<svg:rect id=\"corner\" x=\"-690\" y=\"-530\" width=\"200\" height=\"100\" fill=\"#ff0000\"/>"
            "<svg:rect id=\"turned\" x=\"-50\" y=\"-50\" width=\"100\" height=\"100\" transform=\"rotate(45, 0, 0)\"/>"
            "<svg:line id=\"across\" x1=\"-690\" y1=\"0\" x2=\"690\" y2=\"0\" stroke=\"#000000\"/>"
            "<svg:polygon id=\"wedge\" points=\"-690,430 -590,430 -640,530\" fill=\"#0000ff\"/>"
            "<svg:textarea id=\"runs\" x=\"-200\" y=\"0\" width=\"400\" height=\"100\" font-size=\"17pt\">"
            "<svg:tspan font-size=\"12pt\">small</svg:tspan> <svg:tspan font-size=\"22pt\">large</svg:tspan>"
            "</svg:textarea>"
            "<svg:textarea id=\"plain\" x=\"0\" y=\"100\" width=\"400\" height=\"100\" font-size=\"17pt\">one size</svg:textarea>");
        // Width and height equal the size of the view box, so the content is moved but not scaled.
        const ReadResult result = readXml(document(
            content, {}, QStringLiteral("width=\"1380\" height=\"1060\" viewbox=\"-690 -530 1380 1060\"")));
        QVERIFY2(result.errors.isEmpty(), qPrintable(result.errors.join('\n')));
        QVERIFY(result.scene);
        QCOMPARE(result.scene->viewport(), QSizeF(1380, 1060));
        QCOMPARE(result.scene->page(0)->visibleRect(), QRectF(0, 0, 1380, 1060));

        QCOMPARE(findItem(result.scene, QStringLiteral("corner"))->position(), QPointF(0, 0));
        MvItemModel *turned = findItem(result.scene, QStringLiteral("turned"));
        // The centre is compared, since the square turns about 0, 0, which is its own middle; that
        // point moves to 690, 530 and the angle is untouched.
        QCOMPARE(turned->boundingRect().center(), QPointF(690, 530));
        QVERIFY(qFuzzyCompare(turned->rotation(), 45.0));
        auto *across = qobject_cast<MvLineModel *>(findItem(result.scene, QStringLiteral("across")));
        QVERIFY(across);
        // Compared by distance with a small tolerance, as the end points may carry rounding from
        // the arithmetic on them.
        QVERIFY(QLineF(across->startPoint(), QPointF(0, 530)).length() < 1e-6);
        QVERIFY(QLineF(across->endPoint(), QPointF(1380, 530)).length() < 1e-6);
        // Centred on its points whatever margin the outline gets.
        QCOMPARE(findItem(result.scene, QStringLiteral("wedge"))->boundingRect().center(), QPointF(50, 1010));

        auto *runs = qobject_cast<MvTextModel *>(findItem(result.scene, QStringLiteral("runs")));
        QVERIFY(runs);
        // -200 + 690 = 490 and 0 + 530 = 530.
        QCOMPARE(runs->position(), QPointF(490, 530));
        QVERIFY(runs->isRichText());
        QTextDocument rich;
        rich.setHtml(runs->text());
        // Collects the pixel size of each text fragment of the first paragraph. 12pt is 16 pixels
        // and 22pt is 29.33, cut to 29; the 17pt of the surrounding element must not show. As the
        // whole map is compared, the blank between the two runs must not appear as a fragment of
        // its own.
        QMap<QString, int> sizes;
        for (QTextBlock::iterator it = rich.begin().begin(); !it.atEnd(); ++it)
            sizes.insert(it.fragment().text(), it.fragment().charFormat().font().pixelSize());
        QCOMPARE(sizes, (QMap<QString, int>{{QStringLiteral("small"), 16}, {QStringLiteral("large"), 29}}));

        auto *plain = qobject_cast<MvTextModel *>(findItem(result.scene, QStringLiteral("plain")));
        QVERIFY(plain);
        QVERIFY(!plain->isRichText());
        // 17pt is 22.67 pixels, cut to 22. With a single size the text stays plain, so the size
        // sits on the item's font.
        QCOMPARE(plain->font().pixelSize(), 22);
        QCOMPARE(plain->position(), QPointF(690, 630));
        delete result.scene;
    }

    void warnsAboutMedia_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("warning");
        // An svg picture as such is fine, as the images/shape.svg row of readsItems shows; this
        // reference is turned down and gets its own message. These messages give the last part of
        // the path, "star.svg", whereas refused addresses are quoted in full.
        QTest::newRow("vector figure") << "<svg:image xlink:href=\"images/shapes/star.svg\"/>"
                                       << "vector image not supported now: star.svg";
        QTest::newRow("unknown image type") << "<svg:image xlink:href=\"images/pic.png\" requiredExtension=\"urn:x\"/>"
                                            << "image not supported: pic.png";
        QTest::newRow("image type we do not read")
            << "<svg:image xlink:href=\"images/pic.png\" requiredExtension=\"urn:other-board:image/tiff\"/>"
            << "image not supported: pic.png";
        QTest::newRow("missing image") << "<svg:image xlink:href=\"images/gone.png\"/>" << "image not exist: gone.png";
        QTest::newRow("unknown media type") << "<svg:video xlink:href=\"videos/clip.mp4\" requiredExtension=\"urn:x\"/>"
                                            << "media not supported: clip.mp4";
        QTest::newRow("missing video") << "<svg:video xlink:href=\"videos/gone.mp4\"/>" << "video not exist: gone.mp4";
        // Sound only from files of the document, never from an outside address.
        for (const char *address : {"http://example.com/a.mp3", "https://example.com/a.mp3",
                                    "rtsp://example.com/live", "smb://server/share/a.mp3",
                                    "ftp://example.com/a.mp3"}) {
            QTest::newRow(address) << QStringLiteral("<svg:audio xlink:href=\"%1\"/>").arg(QLatin1String(address))
                                   << QStringLiteral("media reference refused: %1 (not a file of the document)")
                                          .arg(QLatin1String(address));
        }
        // A switch in which nothing fits makes no item and gives no warning itself. The image
        // after it supplies the one expected warning, which shows that reading went on behind the
        // switch.
        QTest::newRow("switch without a choice")
            << "<svg:switch><svg:rect requiredExtension=\"urn:x\"/></svg:switch><svg:image xlink:href=\"a.png\"/>"
            << "image not exist: a.png";
    }

    void warnsAboutMedia()
    {
        QFETCH(QString, content);
        QFETCH(QString, warning);
        const ReadResult result = readXml(document(content), Fixtures + QStringLiteral("/full"));
        QVERIFY2(result.errors.isEmpty(), qPrintable(result.errors.join('\n')));
        // Exactly one warning and no item for each row: media that can not be used are reported
        // once and leave nothing on the page, while the read itself succeeds.
        QCOMPARE(result.warnings, QStringList(warning));
        QCOMPARE(itemCount(result.scene), 0);
        delete result.scene;
    }

    void failsOnInvalidUnits()
    {
        // The bad unit is in a single attribute of one line, yet the whole read ends with an error
        // and without a scene.
        const ReadResult result = readXml(document(QStringLiteral("<svg:line stroke-opacity=\"12.5px\"/>")));
        QVERIFY(!result.scene);
        QCOMPARE(result.errors, QStringList(QStringLiteral("invalid unit: 12.5px")));
    }

    void listsEqualWarningsOnce()
    {
        const ReadResult result = readXml(document(QStringLiteral("<svg:path/><svg:path/><svg:rect id=\"a\"/>"),
                                                   QStringLiteral("<element ref=\"b\"/><element ref=\"b\"/>")));
        // Four faults give two messages, in the order in which each was first met.
        QCOMPARE(result.warnings, (QStringList{QStringLiteral("unsupported svg tag svg:path"),
                                              QStringLiteral("unknown reference b")}));
        delete result.scene;
    }

    // ---- ids and records ----

    void renamesRepeatedIds()
    {
        const ReadResult result = readXml(document(
            QStringLiteral("<svg:rect id=\"a\" x=\"1\"/><svg:rect id=\"a\" x=\"2\"/>"),
            QStringLiteral("<element ref=\"a\" locked=\"true\"/>")));
        const MvItemModelList *items = result.scene->pages()->at(0)->items();
        QCOMPARE(items->count(), 2);
        QCOMPARE(items->at(0)->objectName(), QStringLiteral("a"));
        // The new name is not laid down, just that it differs. The record for "a" has to reach the
        // first item, which kept the id, and leave the renamed one alone.
        QVERIFY(items->at(1)->objectName() != QLatin1String("a"));
        QVERIFY(items->at(0)->isLocked());
        QVERIFY(!items->at(1)->isLocked());
        delete result.scene;
    }

    void appliesRecordsOnlyToEarlierItems()
    {
        // Written out by hand because document() puts the records after the pages, and here the
        // record has to come first. It finds no item "a" at that point, is reported as unknown and
        // is not applied later when the item turns up.
        const QString xml = QStringLiteral(
            "<iwb xmlns=\"http://www.imsglobal.org/xsd/iwb_v1p0\" xmlns:svg=\"http://www.w3.org/2000/svg\">"
            "<element ref=\"a\" locked=\"true\"/>"
            "<svg:svg><svg:rect id=\"a\"/></svg:svg></iwb>");
        const ReadResult result = readXml(xml);
        QCOMPARE(result.warnings, QStringList(QStringLiteral("unknown reference a")));
        QVERIFY(!findItem(result.scene, QStringLiteral("a"))->isLocked());
        delete result.scene;
    }

    void groupsItems_data()
    {
        QTest::addColumn<QString>("records");
        QTest::addColumn<QString>("warning");
        // Tells whether item "a" ends up in a group. The row about the background does not use it,
        // since "a" no longer exists there.
        QTest::addColumn<bool>("grouped");
        QTest::newRow("two members") << "<group><element ref=\"a\"/><element ref=\"b\"/></group>" << "" << true;
        QTest::newRow("one member") << "<group><element ref=\"a\"/></group>" << "" << true;
        QTest::newRow("two pages") << "<group><element ref=\"a\"/><element ref=\"c\"/></group>"
                                   << "grouped items must be in the same page" << false;
        // The first record groups "b" without complaint. The second is then refused as a whole, so
        // "a" stays without a group too.
        QTest::newRow("already grouped")
            << "<group><element ref=\"b\"/></group><group><element ref=\"a\"/><element ref=\"b\"/></group>"
            << "item can't be in multiple groups" << false;
        // The record makes "a" the page background, which takes it out of the items before the
        // group is made. The group goes on with "b" alone and no warning is given.
        QTest::newRow("background member is gone")
            << "<group><element ref=\"a\" background=\"true\"/><element ref=\"b\"/></group>" << "" << false;
    }

    void groupsItems()
    {
        QFETCH(QString, records);
        QFETCH(QString, warning);
        QFETCH(bool, grouped);
        // Items "a" and "b" share the first page and "c" is on the second, which the row about two
        // pages needs. The red fill of "a" is there for the background row.
        const QString xml = QStringLiteral(
            "<iwb xmlns=\"http://www.imsglobal.org/xsd/iwb_v1p0\" xmlns:svg=\"http://www.w3.org/2000/svg\">"
            "<svg:svg><svg:pageset>"
            "<svg:page><svg:rect id=\"a\" fill=\"#ff0000\"/><svg:rect id=\"b\"/></svg:page>"
            "<svg:page><svg:rect id=\"c\"/></svg:page>"
            "</svg:pageset></svg:svg>%1</iwb>")
                                .arg(records);
        const ReadResult result = readXml(xml);
        QVERIFY2(result.errors.isEmpty(), qPrintable(result.errors.join('\n')));
        QCOMPARE(result.warnings, warning.isEmpty() ? QStringList() : QStringList(warning));
        MvItemModel *a = findItem(result.scene, QStringLiteral("a"));
        // The tag is a C string, so it is compared through QLatin1String by its characters and not
        // by its address.
        if (QTest::currentDataTag() == QLatin1String("background member is gone")) {
            QVERIFY(!a);
            QCOMPARE(result.scene->pages()->at(0)->backgroundColor(), QColor(Qt::red));
            // The group was made of the one member left.
            QVERIFY(!findItem(result.scene, QStringLiteral("b"))->groupName().isEmpty());
        } else {
            QCOMPARE(!a->groupName().isEmpty(), grouped);
        }
        delete result.scene;
    }

    void marksHighlighters_data()
    {
        QTest::addColumn<QString>("stroke");
        QTest::addColumn<double>("alpha");
        // An opaque stroke would hide what lies under a highlighter, so it is given an alpha of
        // 0.3. The next row already has 0.5, which is kept and not reduced further.
        QTest::newRow("opaque red") << "stroke=\"#ff0000\"" << 0.3;
        QTest::newRow("translucent red") << "stroke=\"#ff0000\" stroke-opacity=\"0.5\"" << 0.5;
    }

    void marksHighlighters()
    {
        QFETCH(QString, stroke);
        QFETCH(double, alpha);
        const ReadResult result = readXml(document(
            QStringLiteral("<svg:polyline id=\"x\" points=\"0,0 5,5\" %1/>").arg(stroke),
            QStringLiteral("<element ref=\"x\" highlight=\"true\"/>")));
        auto *line = qobject_cast<MvPolylineModel *>(findItem(result.scene, QStringLiteral("x")));
        QVERIFY(line && line->isMarker());
        QCOMPARE(line->lineColor().rgba(), XS::blendColor(QColor(Qt::red), alpha).rgba());
        delete result.scene;
    }

    void resolvesExternalLinks_data()
    {
        QTest::addColumn<QString>("href");
        QTest::addColumn<QString>("records");
        QTest::addColumn<bool>("resolved");
        // Both conditions are needed for resolving: a relative address and a record that calls the
        // link external. The two rows after this one each lack one of them, and the link then
        // stays as written.
        QTest::newRow("relative, external") << "more.html" << "<link ref=\"l\" file=\"external\"/>" << true;
        QTest::newRow("relative, no record") << "more.html" << "" << false;
        QTest::newRow("absolute, external") << "http://example.com/x" << "<link ref=\"l\" file=\"external\"/>" << false;
    }

    void resolvesExternalLinks()
    {
        QFETCH(QString, href);
        QFETCH(QString, records);
        QFETCH(bool, resolved);
        const ReadResult result = readXml(document(
            QStringLiteral("<svg:a id=\"l\" xlink:href=\"%1\"><svg:rect id=\"x\"/></svg:a>").arg(href), records));
        const QUrl link = findItem(result.scene, QStringLiteral("x"))->linkUrl();
        if (resolved) {
            // The document lies in a temporary folder whose path differs from run to run, so just
            // the scheme and the end of the path are checked.
            QVERIFY(link.isLocalFile());
            QVERIFY(link.path().endsWith(QLatin1String("/more.html")));
        } else {
            QCOMPARE(link, QUrl(href));
        }
        delete result.scene;
    }

    // ---- text ----

    void keepsTheFamilyAroundARun()
    {
        // Takes a family that is installed on this machine instead of naming one, and skips the
        // test where there is none.
        const QString family = QFontDatabase::families().value(0);
        if (family.isEmpty())
            QSKIP("no font families installed");
        const ReadResult result = readXml(document(QStringLiteral(
            "<svg:text id=\"x\" font-family=\"%1\"><svg:tspan font-weight=\"bold\">a</svg:tspan>b</svg:text>"
            "<svg:text id=\"y\" font-family=\"%1\"><svg:tspan id=\"s\">a</svg:tspan>b</svg:text>")
                                                       .arg(family),
                                                   QStringLiteral("<tspan ref=\"s\" background-fill=\"#ffff00\"/>")));
        // "x" gets its formatted run from an attribute and "y" from a record applied to the run by
        // id. In both, each fragment must name the family set on the text element, including the
        // "b" after the run. value(0) gives an empty string for an empty list, so a lost family
        // shows up as a failed comparison.
        for (const char *name : {"x", "y"}) {
            auto *text = qobject_cast<MvTextModel *>(findItem(result.scene, QLatin1String(name)));
            QVERIFY(text && text->isRichText());
            QTextDocument html;
            html.setHtml(text->text());
            const QTextBlock block = html.begin();
            for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
                QCOMPARE(it.fragment().charFormat().fontFamilies().toStringList().value(0), family);
        }
        delete result.scene;
    }

    void decidesPlainOrRich_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("rich");
        // A line break alone does not call for rich text. Plain text has one format for the whole
        // item, so a colour or link that covers just a part does, in whichever paragraph it
        // stands.
        QTest::newRow("one format") << "a<svg:tbreak/>b" << false;
        QTest::newRow("two formats in a paragraph") << "a<svg:tspan fill=\"#ff0000\">b</svg:tspan>" << true;
        QTest::newRow("later paragraph in another colour")
            << "a<svg:tbreak/><svg:tspan fill=\"#ff0000\">b</svg:tspan>" << true;
        // An empty paragraph in between does not hide the formatting after it.
        QTest::newRow("empty paragraph, then another colour")
            << "a<svg:tbreak/><svg:tbreak/><svg:tspan fill=\"#ff0000\">b</svg:tspan>" << true;
        QTest::newRow("empty paragraph, same format") << "a<svg:tbreak/><svg:tbreak/>b" << false;
        QTest::newRow("link") << "a<svg:a xlink:href=\"http://example.com\">b</svg:a>" << true;
    }

    void decidesPlainOrRich()
    {
        QFETCH(QString, content);
        QFETCH(bool, rich);
        const ReadResult result = readXml(document(QStringLiteral("<svg:text id=\"x\">%1</svg:text>").arg(content)));
        auto *text = qobject_cast<MvTextModel *>(findItem(result.scene, QStringLiteral("x")));
        QVERIFY(text);
        QCOMPARE(text->isRichText(), rich);
        delete result.scene;
    }

    void alignsOnlyTheRunsParagraphs()
    {
        const ReadResult result = readXml(document(QStringLiteral(
            "<svg:textarea id=\"x\" width=\"100\" height=\"100\">a<svg:tbreak/>"
            "<svg:tspan text-align=\"center\">b</svg:tspan><svg:tbreak/>c</svg:textarea>")));
        auto *text = qobject_cast<MvTextModel *>(findItem(result.scene, QStringLiteral("x")));
        QVERIFY(text && text->isRichText());
        QTextDocument html;
        html.setHtml(text->text());
        QCOMPARE(html.blockCount(), 3);
        // The mask drops the vertical flags, which would otherwise make the comparison fail. The
        // centring belongs to the run in the middle and must neither reach back to "a" nor carry
        // on to "c".
        QCOMPARE(html.findBlockByNumber(0).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
        QCOMPARE(html.findBlockByNumber(1).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QCOMPARE(html.findBlockByNumber(2).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
        delete result.scene;
    }

    void readsManyStrokes()
    {
        // More strokes than one batch of point reading, inside a link and beside other items.
        constexpr int Strokes = 1300;
        QString strokes;
        for (int i = 0; i < Strokes; ++i) {
            // Chained arg() calls work here because the inserted values are plain numbers. For
            // stroke 5 the points are 5,0 15,10 5,20.
            strokes += QStringLiteral("<svg:polyline id=\"s%1\" stroke=\"#000000\" stroke-width=\"2\" "
                                      "points=\"%1,0 %2,10 %1,20\"/>")
                           .arg(i)
                           .arg(i + 10);
        }
        const ReadResult result = readXml(document(
            QStringLiteral("<svg:a id=\"l\" xlink:href=\"http://example.com/\">%1</svg:a>"
                           "<svg:polygon id=\"shape\" points=\"0,0 40,0 20,30\"/>")
                .arg(strokes)));
        QVERIFY2(result.errors.isEmpty(), qPrintable(result.errors.join('\n')));
        // All strokes and the polygon after them; a stroke lost between two batches would show
        // here.
        QCOMPARE(itemCount(result.scene), Strokes + 1);
        // A sample spread over the whole range, as findItem searches from the start for each name.
        for (int i = 0; i < Strokes; i += 97) {
            auto *stroke = qobject_cast<MvPolylineModel *>(findItem(result.scene, QStringLiteral("s%1").arg(i)));
            QVERIFY(stroke);
            QCOMPARE(stroke->points()->polygon().size(), 3);
            // The box holds the points and half the line width around them.
            QCOMPARE(stroke->position(), QPointF(i - 1, -1));
            QCOMPARE(stroke->size(), QSizeF(12, 22));
            QCOMPARE(stroke->linkUrl(), QUrl(QStringLiteral("http://example.com/")));
        }
        // The points span 40. The outline may add a margin, so the width is given a lower bound
        // instead of an exact value.
        QVERIFY(findItem(result.scene, QStringLiteral("shape"))->width() >= 40);
        delete result.scene;
    }

    void stopsMidRead()
    {
        // Enough pages that the stop lands while items are being made and filled.
        QString pages;
        for (int page = 0; page < 400; ++page) {
            pages += QStringLiteral("<svg:page>");
            for (int i = 0; i < 30; ++i)
                pages += QStringLiteral("<svg:line x1=\"0\" y1=\"0\" x2=\"%1\" y2=\"5\" stroke=\"#000\"/>"
                                        "<svg:polyline points=\"0,0 %1,3 4,4\"/>").arg(i + 1);
            pages += QStringLiteral("</svg:page>");
        }
        const QString folder = m_files.filePath(QStringLiteral("stopped"));
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/content.xml"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("<iwb xmlns=\"http://www.imsglobal.org/xsd/iwb_v1p0\" "
                                  "xmlns:svg=\"http://www.w3.org/2000/svg\"><svg:svg><svg:pageset>%1"
                                  "</svg:pageset></svg:svg></iwb>").arg(pages).toUtf8());
        file.close();

        // Does not use read(), since that waits for the end and leaves no chance to stop on the
        // way.
        MvIwbReader reader;
        reader.setModule(m_registry->module.get());
        DocumentJobSpy<MvIwbReader> spy(&reader);
        QSignalSpy progress(&reader, &MvIwbReader::progress);
        reader.start(QUrl::fromLocalFile(folder), &m_context);
        // Waiting for the first progress signal makes sure that the read is under way. A stop
        // right after start() could arrive before any work was done and would test nothing.
        QVERIFY(progress.wait(20000));
        reader.stop();
        // The end is awaited through the signal rather than assumed when stop() returns. A stopped
        // read then counts neither as completed nor as failed, so a caller gets the stopped signal
        // alone.
        QVERIFY(spy.stopped.wait(20000));
        QVERIFY(spy.completed.isEmpty());
        QVERIFY(spy.failed.isEmpty());
        // The reader reads again after a stop.
        const ReadResult again = read(folder);
        // read() uses a second reader, while the stopped one still exists, with the same module,
        // context and folder. The stop must leave all of these fit for a full read.
        QVERIFY2(again.errors.isEmpty(), qPrintable(again.errors.join('\n')));
        QCOMPARE(again.scene->pageCount(), 400);
        // 30 lines and 30 polylines on each of the 400 pages, 24000 items together.
        QCOMPARE(itemCount(again.scene), 400 * 60);
        delete again.scene;
    }

    void survivesDeepNesting()
    {
        QString groups;
        QString runs;
        // Builds 5000 open groups and 5000 open text runs, closed again further down, so the XML
        // is well formed and depth is its one peculiarity. A reader that went one call deeper per
        // level without a limit could use up the stack.
        for (int i = 0; i < 5000; ++i) {
            groups += QStringLiteral("<svg:g>");
            runs += QStringLiteral("<svg:tspan>");
        }
        groups += QStringLiteral("<svg:rect id=\"deep\"/>");
        runs += QStringLiteral("x");
        for (int i = 0; i < 5000; ++i) {
            groups += QStringLiteral("</svg:g>");
            runs += QStringLiteral("</svg:tspan>");
        }
        const ReadResult result = readXml(document(
            groups + QStringLiteral("<svg:text id=\"t\">%1</svg:text><svg:rect id=\"after\"/>").arg(runs)));
        QVERIFY2(result.errors.isEmpty(), qPrintable(result.errors.join('\n')));
        // Nesting beyond the limit costs a warning and the content down there, not the read. The
        // rectangle at the bottom is gone, the text element is still made, and "after" shows that
        // the reader found its way back out to the page level.
        QVERIFY(result.warnings.join('\n').contains(QLatin1String("nested too deeply")));
        QVERIFY(!findItem(result.scene, QStringLiteral("deep")));
        QVERIFY(findItem(result.scene, QStringLiteral("t")));
        QVERIFY(findItem(result.scene, QStringLiteral("after")));
        delete result.scene;
    }
};

#include "MvTestFamily.h"
// The test class is declared in this .cpp file, so the code moc generates for it has to be
// included here, after the class, for its signals and slots to link.
MV_TEST_MAIN(TestMvIwbReader)
#include "tst_mviwbreader.moc"
