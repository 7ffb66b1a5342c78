/*
 * Builds flipchart files as raw bytes, runs a real read job on each and checks what comes out.
 * Bytes pass from the fixture's builders through writeFile, read and readPath into an Outcome,
 * which keeps the reader, its signal spy, the captured log and the progress reports for the
 * checks. Container, tag and value tests use GraphProbe, which stops once the object graph is
 * loaded; page, item and media tests run the full reader and inspect the scene. initTestCase has
 * to run first, as it redirects the home folder and builds the registry whose module each read is
 * given.
 */
#include <QtTest>

#include <QImage>
#include <QQmlExtensionPlugin>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "DocumentJobSpy.h"
#include "DocumentModels.h"
#include "FlipchartFixture.h"
#include "LogCapture.h"
#include "ModelFixture.h"
#include "MvFlipchartReader.h"
#include "MvImageModel.h"
#include "MvItemModelList.h"
#include "MvLineModel.h"
#include "MvPageModel.h"
#include "MvPolygonModel.h"
#include "MvPolylineModel.h"
#include "MvTextModel.h"
#include "MvVideoModel.h"
#include "XS.h"

// Pulls in the statically linked QML plugin. Without this reference a static build would not link
// the plugin's registration code, and the model types would be unknown at run time.
Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)

namespace {

using F = FlipchartFixture;
using FlipchartSpy = DocumentJobSpy<MvDocumentReader>;
using Properties = QList<std::pair<quint16, QByteArray>>;

// Reads only a container and its graph, inside a real read job, and keeps them for the test.
class GraphProbe : public MvFlipchartReader
{
public:
    // The job calls the onStart below and fills archive and context, so it has to end before this
    // destructor's body returns. After that the members and the override are gone, which makes a
    // wait in the base destructor too late.
    ~GraphProbe() override { stopAndWait(); }

    // Declared before context on purpose of lifetime: members are destroyed in reverse order, so
    // the graph loaded from the archive goes first and the archive after it.
    std::unique_ptr<FlipchartArchive> archive;
    // Stays null when the archive could not be loaded, and also when the file yields no graph
    // without an error, as in headerOnlyObjectStream. Tests that dereference it check completion
    // or the pointer first.
    std::unique_ptr<FlipchartContext> context;

    // Looks up an object by the id in its record. A null result covers both a graph that was never
    // built and an id the graph does not list, so a test can use it to show that an object is not
    // addressable.
    FlipchartObject *object(quint32 id) const { return context ? context->objects().value(id) : nullptr; }

protected:
    // Takes the place of the reader's own import, so no page or item is built and a file without
    // pages can still complete. Whether the job completes or fails then depends on the errors the
    // two load calls recorded.
    void onStart() override
    {
        // The archive is kept in the member, not in a local, because tests open entries and look
        // at sizes after the job has ended. A failed load leaves it null and skips the graph.
        archive = loadArchive(sourceUrl().toLocalFile());
        if (archive)
            context = loadContext(archive.get(), QDir(dataFolder().toLocalFile()));
    }
};

// One finished read.
template <class Reader>
struct Outcome
{
    // The reader is declared first and so destroyed last: the spy, which was built on a pointer to
    // it, is gone by then.
    std::unique_ptr<Reader> reader;
    std::unique_ptr<FlipchartSpy> spy;
    std::unique_ptr<LogCapture> log;
    // Each progress report as (done, total), in the order of emission. The last pair tells how the
    // read ended, for example (3, 3) for a document of three pages.
    QList<std::pair<int, int>> progress;

    // Demands exactly one completed signal and no failed signal, so a job that reported both, or
    // completed twice, does not count as completed. A read that ran into the timeout has neither
    // and is false as well.
    bool completed() const { return spy->completed.count() == 1 && spy->failed.isEmpty(); }
    QStringList errors() const { return spy->errors(); }
    QStringList warnings() const { return spy->warnings(); }
    MvSceneModel *scene() const { return spy->scene(); }
    // Gives null when the read produced no scene, so a check on a failed read reports a mismatch
    // in place of a crash.
    MvPageModel *page(int at = 0) const { return scene() ? scene()->page(at) : nullptr; }
    QList<MvItemModel *> items(int page = 0) const
    {
        // The parameter hides the method of the same name, hence the explicit this. mid(0) copies
        // the whole list in the model's own order, which is the order of the objects in the file
        // and not their stacking; layersStack depends on that difference.
        MvPageModel *p = this->page(page);
        return p ? p->items()->mid(0) : QList<MvItemModel *>();
    }
    // The items of the page from the bottom up.
    QList<MvItemModel *> stacked(int page = 0) const
    {
        // Same lookup as items(), but sorted by stacking, so comparing the two lists shows whether
        // layers were applied.
        MvPageModel *p = this->page(page);
        return p ? p->items()->zOrder() : QList<MvItemModel *>();
    }
};

// A style object (line colour, width, dash kind, fill).
QByteArray style(const QColor &line = Qt::black, double width = 2, int dash = 0, bool fill = false,
                 const QColor &fillColor = Qt::transparent)
{
    // The id is put together from width and dash, for example 0x7000 + 30 + 0 for a solid line of
    // width 3. It need not be unique in a document, since embedded objects are not entered in the
    // graph's table of ids.
    F::Record record(50, 0x7000 + quint32(width * 10) + quint32(dash));
    record.property(3, F::real(width)).property(4, F::integer(dash)).property(7, F::color(line));
    record.property(8, F::integer(fill ? 1 : 0)).property(9, F::color(fillColor));
    return F::object(record.bytes());
}

// Key 2 is the offset, key 3 the angle in degrees and key 4 the scale. A null scale leaves key 4
// out of the record altogether, which is a different case from writing a scale of (1, 1) and tests
// the reader's default.
QByteArray transformObject(const QPointF &offset, double angle, const QPointF *scale = nullptr)
{
    F::Record record(51, 0x7100);
    record.property(2, F::point(offset)).property(3, F::real(angle));
    if (scale)
        record.property(4, F::point(*scale));
    return F::object(record.bytes());
}

// A descriptor record holding points under key 4.
QByteArray pointsDescriptor(quint32 id, const QPolygonF &points)
{
    // The same record serves ink strokes and lines: the resource kind passed beside it (5 or 7 in
    // these tests) tells the reader which of the two it belongs to.
    return F::Record(60, id).property(4, F::polygon(points)).bytes();
}

// Format 3 is expressed by leaving key 6 out, so the rows with 3 check that a descriptor without a
// format is taken as plain text. The HTML rows pass 1, which is written.
QByteArray textDescriptor(quint32 id, const QString &content, int format)
{
    F::Record record(61, id);
    record.property(5, F::text(content));
    if (format != 3)
        record.property(6, F::integer(format));
    return record.bytes();
}

// A square picture of one colour, encoded in memory. The tests choose a side of 4 pixels while the
// item rectangles are often larger, so a size taken from the picture instead of the rectangle
// would show up.
QByteArray png(int side, const QColor &color)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// The flipchart reader against files written byte by byte by FlipchartFixture (and a few
// assembled by hand in hex), read through real read jobs into the real models of the registry.
class TestMvFlipchartReader : public QObject
{
    Q_OBJECT

private:
    // Home folder of the reader during the tests; its extracted media and data folders land here.
    // It is kept apart from m_files so that a file written outside the data folder can be noticed.
    QTemporaryDir m_home;
    // Holds the input documents, one subfolder for each, and pictures made by the tests. Being a
    // temporary directory, it is removed with the test object.
    QTemporaryDir m_files;
    // Built once and shared by all reads, because each reader needs its module set before start.
    // Declared after the two folders, it is destroyed before they are removed.
    std::unique_ptr<QmlRegistry> m_registry;
    QObject m_context;
    // Number of the latest input file. writeFile raises it before use, so hostileResourceNames can
    // read it afterwards to name a target belonging to the same case.
    int m_serial = 0;

    // Where the data folders are expected, relative to the home set in initTestCase. The hostile
    // name tests list this folder to find anything written beside the data folders.
    QString docs() const { return m_home.path() + QStringLiteral("/temp/docs"); }

    // Each document gets a new folder although the file name is always the same. The data folder
    // is derived from the whole path, so two reads never share extracted files, and a picture left
    // by one case can not satisfy another. An empty path is returned when the file can not be
    // written completely; the read that follows then fails.
    QString writeFile(const QByteArray &bytes)
    {
        const QString folder = m_files.filePath(QStringLiteral("case%1").arg(++m_serial));
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/document.flipchart");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        return path;
    }

    // Repeats the reader's naming rule: the MD5 of the file's URL as text, plus ".dir". Because it
    // depends on the path alone, a test can prepare the data folder, for example with a link
    // inside, before the read starts. Use the same URL spelling as readPath, or the hash differs.
    QString dataFolderOf(const QString &path) const
    {
        return docs() + QLatin1Char('/') + XS::md5(QUrl::fromLocalFile(path).toString()) + QStringLiteral(".dir");
    }

    // Runs one job from start to end and returns everything it left behind. Reader is a template
    // parameter so that GraphProbe goes through exactly the same steps as the full reader. The
    // order matters: module and configure come before start, and so do the spy, the progress
    // connection and the log, so that no early signal or message is missed.
    template <class Reader = MvFlipchartReader>
    Outcome<Reader> readPath(const QString &path, const std::function<void(Reader *)> &configure = {})
    {
        Outcome<Reader> outcome;
        outcome.reader = std::make_unique<Reader>();
        outcome.reader->setModule(m_registry->module.get());
        // The hook runs while the job does not exist yet, which is the time to set inflate limits.
        // An empty function, the default, must not be called, hence the test.
        if (configure)
            configure(outcome.reader.get());
        outcome.spy = std::make_unique<FlipchartSpy>(outcome.reader.get());
        // A direct connection appends the pair on the emitting thread, at the moment of the
        // report. The lambda holds a pointer into the local outcome, so reports have to be over
        // when this function returns; the wait for stopped below sees to that.
        QObject::connect(outcome.reader.get(), &MvDocumentReader::progress, outcome.reader.get(),
                         [progress = &outcome.progress](int done, int total) { progress->append({done, total}); },
                         Qt::DirectConnection);
        // Starts capturing only now, after the reader is set up, so the lines belong to this read.
        // It stays in the outcome, and tests count messages after the job.
        outcome.log = std::make_unique<LogCapture>();
        outcome.reader->start(QUrl::fromLocalFile(path), &m_context);
        // The wait keeps the event loop running, which queued signals from the job need in order
        // to arrive. stopped is used as the end mark because it follows success and failure alike.
        // A timeout of 60 seconds only warns here; the caller's own checks on the signals then
        // fail.
        if (!QTest::qWaitFor([&] { return outcome.spy->stopped.count() > 0; }, 60000))
            qWarning("read did not end: %s", qPrintable(path));
        return outcome;
    }

    template <class Reader = MvFlipchartReader>
    Outcome<Reader> read(const QByteArray &bytes, const std::function<void(Reader *)> &configure = {})
    {
        // Writing and reading are separate so that a test can step in between them, or hand
        // readPath a path that does not exist.
        return readPath<Reader>(writeFile(bytes), configure);
    }

    Outcome<GraphProbe> probe(const QByteArray &bytes, const std::function<void(GraphProbe *)> &configure = {})
    {
        // Short form for tests that need no scene. The returned outcome owns the probe, so
        // pointers taken from the graph are good only as long as the outcome lives.
        return read<GraphProbe>(bytes, configure);
    }

    // A container holding one object stream with the records, and a one-node tree.
    static QByteArray streamFile(const QList<QByteArray> &records)
    {
        // The object stream needs a node tree beside it, since a container without one is refused.
        // The tree is a single node with id 1, type 1 and object id 1, which stays clear of the
        // record id 3 used by the tests.
        return F::container({{"t.in", F::nodeTree(F::openNode(1, 1, 1) + F::closeNode())},
                             {"t.ic", F::objectStream(records)}});
    }

    // A document of one page holding `record` with one resource of `kind` under `resourceId`.
    static QByteArray onePage(const F::Record &record, quint16 kind = 0, quint32 resourceId = 0,
                              const QByteArray &descriptor = {}, const QString &dataName = {},
                              const QByteArray &data = {})
    {
        // A kind of 0 means no resource is added. Otherwise the caller must write resourceId into
        // the record itself, under the key that its type uses: 38 for lines, shapes, images and
        // text, 39 for ink.
        F::Document document;
        document.page();
        document.item(record);
        if (kind != 0)
            document.resource(kind, resourceId, descriptor, dataName, data);
        return document.bytes();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A test function that fails here stops the whole run, which is wanted: without the
        // temporary home the reads would work in the user's real folder.
        QVERIFY(m_home.isValid() && m_files.isValid());
        // Has to be set before the first read, because docs() and dataFolderOf() expect the data
        // folders below this path.
        qputenv("MIRVALE_HOME", m_home.path().toUtf8());
        // Lists the item types the reader may create in these tests. A test for a further kind of
        // item needs its type added here, as the reader makes its models from this registry's
        // module.
        m_registry = std::make_unique<QmlRegistry>(DocumentModels::of(
            {MvModuleItem::TypePolyline, MvModuleItem::TypePolygon, MvModuleItem::TypeLine,
             MvModuleItem::TypeText, MvModuleItem::TypeVideo, MvModuleItem::TypeImage,
             MvModuleItem::TypeAudio}));
        QVERIFY(m_registry->module);
    }

    // ---- the writer against the byte tables -----------------------------------------------

    void writerMatchesHandAssembledBytes_data()
    {
        // Each row sets builder output beside bytes spelled out by hand, little-endian except
        // where noted. This anchors the fixture: the other tests trust its output, so a mistake
        // shared by builder and reader would otherwise go unseen. Text is UTF-16 and its length
        // counts bytes, so "Ab" has the length 4.
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QByteArray>("hex");
        QTest::newRow("flipchart string") << F::flipString("Ab") << QByteArray("0000" "04000000" "4100" "6200");
        // The version "1.0" has three characters and so the length 6. An empty comment is written
        // with length 0, while a null string is ffffffff, as the compressed entry row shows; the
        // two forms must not be mixed up.
        QTest::newRow("container header")
            << F::containerHeader("1.0", "") << QByteArray("2042616d626f6f20" "0000" "06000000" "3100" "2e00" "3000"
                                                           "00000000" "0000" "0000");
        // 4e and 6e are the letters N and n that open and close a node, and 53 is the S of a
        // reference. After N come the node id in four bytes, the type in two and the object id in
        // four.
        QTest::newRow("node tree")
            << F::nodeTree(F::openNode(1, 1, 7) + F::reference(9) + F::closeNode())
            << QByteArray("232063756c6d2023" "0100" "0000" "4e" "01000000" "0100" "07000000" "53" "09000000" "6e");
        // The property size counts the key, the value and both tag bytes: 2 + 2 + 4 + 2.
        QTest::newRow("object record")
            << F::Record(11, 5).property(38, F::integer(9)).bytes()
            << QByteArray("4f" "0b00" "05000000" "4d" "01000000" "0a000000" "6d" "50" "2600" "0200" "09000000" "70"
                          "6f");
        // A compressed entry: the first size is ignored, the second is the stored size; the
        // stored bytes start with the big-endian length.
        QTest::newRow("compressed entry")
            << F::entryRecord("a.ic", F::compress("xyz"), true).left(45)
            << QByteArray("08000000" "6100" "2e00" "6900" "6300" "ffffffff" "ffffffff" "ffffffff"
                          "0000000000000000" "01")
                   + F::i64(F::compress("xyz").size()).toHex() + QByteArray("00000003");
    }

    // The compressed row is cut to 45 bytes: 12 for the name, 12 for three null strings, 8 for the
    // first size, 1 for the flag, 8 for the stored size and 4 for the length prefix. The deflated
    // data after them is left out, as its bytes may differ from one zlib build to another.
    void writerMatchesHandAssembledBytes()
    {
        QFETCH(QByteArray, written);
        QFETCH(QByteArray, hex);
        // Compared as hex text, so a mismatch is printed in the same form as the tables above.
        QCOMPARE(written.toHex(), hex);
    }

    // A whole container assembled in hex from the tables, read without the writer.
    void readsHandAssembledContainer()
    {
        // Independent of the fixture, so an error in the builders can not hide an error in the
        // reader. The tree entry's size of 0x18 is 24: 8 bytes of magic, 4 of version fields, 11
        // for the opened node and 1 for the closing tag.
        const QByteArray hex =
            // header: magic, ignored, version "1", comment null, two values
            "2042616d626f6f20" "0000" "02000000" "3100" "ffffffff" "0000" "0000"
            // entry "t.in", three null strings, size 24, stored
            "08000000" "7400" "2e00" "6900" "6e00" "ffffffff" "ffffffff" "ffffffff" "1800000000000000" "00"
            "232063756c6d2023" "0100" "0000" "4e" "03000000" "0100" "05000000" "6e"
            // entry "t.ic", size 37, stored: O(1, 5), M [12], P key 12 text "Hi", o
            "08000000" "7400" "2e00" "6900" "6300" "ffffffff" "ffffffff" "ffffffff" "2d00000000000000" "00"
            "2042616d626f6f20" "0100" "0000" "4f" "0100" "05000000" "4d" "01000000" "10000000" "50" "0c00" "0a00"
            "0000" "04000000" "4800" "6900" "70" "6f";
        const auto outcome = probe(QByteArray::fromHex(hex));
        QVERIFY2(outcome.completed(), qPrintable(outcome.log->lines().join("\n")));
        QCOMPARE(outcome.reader->archive->version, QStringLiteral("1"));
        // The names come back sorted, though "t.in" is written before "t.ic". File order therefore
        // can not be read from this list, a point lastNodeTreeEntryWins builds on.
        QCOMPARE(outcome.reader->archive->entries(), QStringList({"t.ic", "t.in"}));
        QVERIFY(outcome.reader->context->root);
        // The node has id 3 and object id 5; different numbers are used so that mixing up the two
        // fields would fail here or in the lookup below.
        QCOMPARE(outcome.reader->context->root->id, 3u);
        FlipchartObject *object = outcome.reader->object(5);
        QVERIFY(object);
        QCOMPARE(object->type, quint16(1));
        QCOMPARE(object->properties.value(12), QVariant(QStringLiteral("Hi")));
    }

    // ---- container ------------------------------------------------------------------------

    void containerFaults_data()
    {
        // Each row gives the short error a user gets and a fragment of the log line with the
        // detail. Since many faults share the same error, the log text is what proves that the
        // intended check caught the fault.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("log");
        const QByteArray header = F::containerHeader();
        QTest::newRow("header only") << header << "invalid flipchart file" << "flipchart node tree not found";
        // The replacement is eight bytes like the real magic, so all later fields keep their place
        // and only the magic is at fault.
        QTest::newRow("wrong magic") << QByteArray(" Bambo  ") + header.mid(8) << "invalid flipchart file"
                                     << "invalid flipchart archive:";
        // Fourteen bytes are the magic (8), two bytes after it and the version's length (4), so
        // the data ends right behind that length.
        QTest::newRow("short header") << header.left(14) << "invalid flipchart file" << "while reading header";
        QTest::newRow("short entry") << header + F::string("a.ic") + F::string({}) << "invalid flipchart file"
                                     << "while reading entry";
        // A negative size would move the read backwards; one past the end would run beyond it.
        QTest::newRow("negative size")
            << header + F::string("a.ic") + F::string({}) + F::string({}) + F::string({}) + F::i64(-40) + F::u8(0)
            << "invalid flipchart file" << "while reading entry";
        // Claims 5 bytes where 4 follow, the smallest possible overrun, to catch a bound that is
        // off by one.
        QTest::newRow("size past the end")
            << header + F::string("a.ic") + F::string({}) + F::string({}) + F::string({}) + F::i64(5) + F::u8(0)
                   + "abcd"
            << "invalid flipchart file" << "while reading entry";
        // For a compressed entry the second size counts: it claims 1000 bytes while 3 follow. The
        // first size, 3, would fit, so a check of the wrong field would let this pass.
        QTest::newRow("stored size past the end")
            << header + F::string("a.ic") + F::string({}) + F::string({}) + F::string({}) + F::i64(3) + F::u8(1)
                   + F::i64(1000) + "abc"
            << "invalid flipchart file" << "while reading entry";
        QTest::newRow("node tree magic") << F::container({{"t.in", QByteArray("# cul  #", 8) + F::i16(1) + F::i16(0)}})
                                         << "invalid flipchart file" << "invalid flipchart node tree file: t.in";
        // The node inside is valid and only the version differs, 2 in place of 1, so the refusal
        // can come from nothing but the version check.
        QTest::newRow("node tree version")
            << F::container({{"t.in", F::nodeTree(F::openNode(1, 1, 1) + F::closeNode(), 2)}})
            << "invalid flipchart file" << "unsupported flipchart node tree file: t.in version: 2";
        QTest::newRow("object stream version")
            << F::container({{"t.in", F::nodeTree(F::openNode(1, 1, 1) + F::closeNode())},
                             {"t.io", F::objectStream({}, 3)}})
            << "invalid flipchart file" << "unsupported flipchart object stream file: t.io version: 3";
        // The empty bytes are not used: the test recognises this row by its tag and passes a path
        // where no file was ever written.
        QTest::newRow("missing file") << QByteArray() << "file is not readable" << "can't open flipchart archive";
    }

    void containerFaults()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        QFETCH(QString, log);
        // The comparison with a QByteArray compares the text; two plain char pointers would
        // compare addresses. Renaming the row means changing this tag too.
        const QString path = QTest::currentDataTag() == QByteArray("missing file")
                                 ? m_files.filePath(QStringLiteral("nothing.flipchart"))
                                 : writeFile(bytes);
        const auto outcome = readPath<GraphProbe>(path);
        QVERIFY(!outcome.completed());
        // Uses contains, because a fault may lead to further errors after the first one.
        QVERIFY2(outcome.errors().contains(error), qPrintable(outcome.errors().join(", ")));
        QVERIFY2(outcome.log->count(log) > 0, qPrintable(outcome.log->lines().join("\n")));
    }

    void lastNodeTreeEntryWins()
    {
        // "z.in" sorts last but is written first: the record read last decides.
        const auto outcome = probe(F::container({{"z.in", F::nodeTree(F::openNode(1, 1, 1) + F::closeNode())},
                                                 {"a.in", F::nodeTree(F::openNode(4, 1, 4) + F::closeNode())}}));
        QVERIFY(outcome.completed());
        QCOMPARE(outcome.reader->archive->nodeTreeEntry, QStringLiteral("a.in"));
        QCOMPARE(outcome.reader->context->root->id, 4u);
    }

    // Compressed payloads up to 10,000,000 stored bytes are held from the open on, larger ones
    // read when opened; both give the same bytes.
    void compressedEntriesHeldOrReadLater_data()
    {
        QTest::addColumn<qint64>("storedSize");
        QTest::addColumn<bool>("held");
        QTest::newRow("at the limit") << qint64(10000000) << true;
        QTest::newRow("one past") << qint64(10000001) << false;
    }

    void compressedEntriesHeldOrReadLater()
    {
        // Needs a payload whose compressed form has exactly the wanted size, which can only be
        // found by trying, since the overhead of zlib is not known beforehand.
        QFETCH(qint64, storedSize);
        QFETCH(bool, held);
        // Random bytes do not shrink: grow the payload until the stored form has the size.
        QByteArray payload(storedSize - 64, Qt::Uninitialized);
        // A fixed seed gives the same bytes on each run, so the search below takes the same steps
        // each time.
        QRandomGenerator random(7);
        random.fillRange(reinterpret_cast<quint32 *>(payload.data()), payload.size() / 4);
        QByteArray stored = F::compress(payload);
        // Each round adds or removes as many payload bytes as the stored size is off, then
        // compresses again. With random data a payload byte costs about one stored byte, so the
        // difference shrinks quickly. Eight rounds bound the loop, and the QCOMPARE after it fails
        // the test if the size was not met.
        for (int tries = 0; tries < 8 && stored.size() != storedSize; ++tries) {
            const qint64 change = storedSize - stored.size();
            if (change > 0) {
                QByteArray more(change, Qt::Uninitialized);
                for (char &c : more)
                    c = char(random.bounded(256));
                payload += more;
            } else {
                payload.chop(-change);
            }
            stored = F::compress(payload);
        }
        QCOMPARE(stored.size(), storedSize);
        const QByteArray bytes = F::containerHeader()
                                 + F::entryRecord("t.in", F::nodeTree(F::openNode(1, 1, 1) + F::closeNode()), false)
                                 + F::entryRecord("blob", stored, true);
        // Both caps are raised to 64 MiB, far above the payload of about 10 MB, so that only the
        // rule for holding entries is under test and not the limits.
        const auto outcome = probe(bytes, [](GraphProbe *reader) {
            reader->setInflateLimits(qint64(64) << 20, qint64(64) << 20);
        });
        QVERIFY(outcome.completed());
        const FlipchartEntry *entry = outcome.reader->archive->entry("blob");
        QVERIFY(entry);
        QCOMPARE(entry->size, storedSize);
        // Held entries have their stored bytes in data; for the others data is empty and only the
        // size is known, so openEntry has to go back to the file.
        QCOMPARE(!entry->data.isEmpty(), held);
        // Opening an entry counts against a budget, and this one belongs to the test as the job
        // has ended. It is declared before the device and so outlives it, which matters if reading
        // still charges the budget.
        FlipchartInflateBudget budget;
        outcome.reader->archive->budget = &budget;
        std::unique_ptr<QIODevice> device = outcome.reader->archive->openEntry("blob");
        QVERIFY(device);
        QVERIFY(device->readAll() == payload);
    }

    // The claimed length of a compressed entry is never what is allocated or trusted; what the
    // stream really inflates to is capped per entry and per import.
    void inflateCaps_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("completes");
        const QByteArray tree = F::entryRecord("t.in", F::nodeTree(F::openNode(1, 1, 1) + F::closeNode()), false);
        const QByteArray record = F::Record(7, 3).property(1, F::integer(5)).bytes();
        // The first four stored bytes are the big-endian length. Overwriting them with ffffffff
        // claims 4,294,967,295 bytes, while the zlib stream behind them stays valid and holds one
        // small record, which must still be read.
        QByteArray claimsFourGiB = F::compress(F::objectStream({record}));
        claimsFourGiB.replace(0, 4, QByteArray::fromHex("ffffffff"));
        QTest::newRow("claims 4 GiB, holds a record") << F::containerHeader() + tree
                                                              + F::entryRecord("a.ic", claimsFourGiB, true)
                                                       << true;
        // 64 MiB of zeros in about 64 KiB: past the 1 MiB cap of one entry.
        const QByteArray bomb = F::compress(F::objectStream({record}) + QByteArray(qint64(64) << 20, '\0'));
        QTest::newRow("zlib bomb") << F::containerHeader() + tree + F::entryRecord("a.ic", bomb, true) << false;
        // Two entries under the entry cap that pass the import's together.
        const QByteArray half = F::compress(F::objectStream({record}) + QByteArray(700 * 1024, '\0'));
        // Each entry inflates to a little over 700 KiB, below the cap of 1024 KiB, but the two
        // together need about 1400 KiB. Only a total kept across entries can refuse this.
        QTest::newRow("import cap") << F::containerHeader() + tree + F::entryRecord("a.ic", half, true)
                                              + F::entryRecord("b.ic", half, true)
                                    << false;
        QTest::newRow("not zlib") << F::containerHeader() + tree
                                         + F::entryRecord("a.ic", QByteArray::fromHex("00000010") + "garbage!", true)
                                  << false;
    }

    void inflateCaps()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, completes);
        // 1 << 20 is 1 MiB, used for the entry cap and the import cap alike. The rows are sized
        // around this number, so they have to change with it.
        const auto outcome = probe(bytes, [](GraphProbe *reader) { reader->setInflateLimits(1 << 20, 1 << 20); });
        QCOMPARE(outcome.completed(), completes);
        if (completes)
            QCOMPARE(outcome.reader->object(3)->properties.value(1), QVariant(5));
        else
            QCOMPARE(outcome.errors(), QStringList("invalid flipchart file"));
    }

    // ---- node tree ------------------------------------------------------------------------

    void nodeTree_data()
    {
        QTest::addColumn<QByteArray>("tags");
        QTest::addColumn<quint32>("root");
        QTest::addColumn<QList<quint32>>("children");
        QTest::addColumn<QStringList>("errors");
        // Uses the same number for node id and object id, as only the shape of the tree matters in
        // these rows.
        const auto N = [](quint32 id) { return F::openNode(id, 1, id); };
        const QByteArray n = F::closeNode();
        QTest::newRow("nested") << N(1) + N(2) + n + N(3) + n + n << 1u << QList<quint32>{2, 3} << QStringList();
        // The last top-level node becomes the root, so the answer is 4 although node 1 came first
        // and was closed properly.
        QTest::newRow("later top node") << N(1) + n + N(4) + n << 4u << QList<quint32>() << QStringList();
        // A node may name itself as its child: the graph holds it once.
        QTest::newRow("own child") << N(1) + N(1) + n + n << 1u << QList<quint32>{1} << QStringList();
        // Tags c and s carry no data and C is followed by four bytes. The reader has to step over
        // those bytes, or it would take them for tags and report an error.
        QTest::newRow("ignored tags") << N(1) + "cs" + QByteArray("C") + F::u32(9) + n << 1u << QList<quint32>()
                                      << QStringList();
        // Recorded once, although the unclosed node is reported too.
        QTest::newRow("unknown tag") << N(1) + "X" + n << 0u << QList<quint32>()
                                     << QStringList{"unsupported flipchart file"};
        // A closing tag with no node open is invalid data, whereas a node left open in the next
        // row is called unsupported. The two messages are distinct and are compared exactly.
        QTest::newRow("tag before node") << QByteArray("n") << 0u << QList<quint32>()
                                         << QStringList{"invalid flipchart file"};
        QTest::newRow("left open") << N(1) + N(2) + n << 0u << QList<quint32>()
                                   << QStringList{"unsupported flipchart file"};
        // A full node is 11 bytes: the tag, 4 for the id, 2 for the type and 4 for the object id.
        // Five bytes end after the id.
        QTest::newRow("truncated node") << N(1).left(5) << 0u << QList<quint32>()
                                        << QStringList{"invalid flipchart file"};
    }

    void nodeTree()
    {
        QFETCH(QByteArray, tags);
        QFETCH(quint32, root);
        QFETCH(QList<quint32>, children);
        QFETCH(QStringList, errors);
        const auto outcome = probe(F::container({{"t.in", F::nodeTree(tags)}}));
        QCOMPARE(outcome.errors(), errors);
        // Rows with errors carry 0 as a dummy root. The test returns before looking at the tree,
        // because a failed load may leave no context to look at.
        if (!errors.isEmpty())
            return;
        const FlipchartNode *top = outcome.reader->context->root;
        QCOMPARE(top->id, root);
        QList<quint32> ids;
        for (const FlipchartNode *child : top->children)
            ids.append(child->id);
        QCOMPARE(ids, children);
    }

    void nodeReferencesAndObjects()
    {
        // Node 2 of type 18 refers to nodes 3 and 4, which no tag opens, and there is no object
        // stream either. The reader must still supply nodes for the references and an object with
        // type 18 and id 20, built from the tree alone.
        const QByteArray tags = F::openNode(1, 1, 10) + F::openNode(2, 18, 20) + F::reference(3) + F::reference(4)
                                + F::closeNode() + F::closeNode();
        const auto outcome = probe(F::container({{"t.in", F::nodeTree(tags)}}));
        QVERIFY(outcome.completed());
        const FlipchartNode *group = outcome.reader->context->root->children.value(0);
        QVERIFY(group);
        QCOMPARE(group->references.size(), 2);
        QCOMPARE(group->references.at(1)->id, 4u);
        QCOMPARE(group->object->type, quint16(18));
        QCOMPARE(group->object->id, 20u);
    }

    // ---- object records -------------------------------------------------------------------

    void objectRecords_data()
    {
        QTest::addColumn<QList<QByteArray>>("records");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QStringList>("warnings");
        QTest::addColumn<QString>("log");
        // The common start of a record, type 7 and id 3. Rows append their own tags, and the
        // success check below looks up id 3.
        const QByteArray open = "O" + F::u16(7) + F::u32(3);
        // Writes the M tag: a count followed by the size of each property. Passing the sizes by
        // hand lets a row give a size that does not fit, which the fixture's Record, computing
        // them itself, would not do.
        const auto sizes = [](std::initializer_list<quint32> list) {
            QByteArray bytes = "M" + F::u32(quint32(list.size()));
            for (const quint32 size : list)
                bytes += F::u32(size);
            return bytes;
        };
        // The size counts the tag bytes P and p: 2 for the key, 2 for the type code and 1 for the
        // boolean make a body of 5, and the tags bring it to 7.
        QTest::newRow("size 7, 5-byte body") << QList<QByteArray>{open + sizes({7}) + "P" + F::u16(1) + F::boolean(true)
                                                                  + "po"}
                                             << QStringList() << QStringList() << QString();
        // Two tag bytes are part of each size, so nothing below 2 can be right. Taking them off a
        // size of 1 would give a negative body length.
        QTest::newRow("size below 2") << QList<QByteArray>{open + sizes({1}) + "P" + "po"}
                                      << QStringList{"invalid flipchart file"} << QStringList()
                                      << "proprty size is invalid, index: 1 limit: 1";
        // Without an M tag the list of sizes is empty, so even the first property, index 0, has no
        // size to be read by.
        QTest::newRow("size not listed") << QList<QByteArray>{open + "P" + F::u16(1) + F::boolean(true) + "po"}
                                         << QStringList{"invalid flipchart file"} << QStringList()
                                         << "proprty size is unknown, index: 0";
        QTest::newRow("second O") << QList<QByteArray>{open + open + "o"} << QStringList{"invalid flipchart file"}
                                  << QStringList() << "flipchart object tag is not properly closed";
        QTest::newRow("id 0") << QList<QByteArray>{"O" + F::u16(7) + F::u32(0) + "o"}
                              << QStringList{"invalid flipchart file"} << QStringList()
                              << "flipchart object tag is not opened yet";
        // A second reference is only a warning: the read completes, unlike a second O, which is an
        // error.
        QTest::newRow("second R") << QList<QByteArray>{open + "R" + F::u32(5) + "R" + F::u32(6) + "o"}
                                  << QStringList() << QStringList{"invalid flipchart reference"}
                                  << "flipchart object already has node reference";
        // Two errors, in this order: the unknown tag ends the record early, and the record then
        // counts as not closed.
        QTest::newRow("unknown tag") << QList<QByteArray>{open + "Zo"}
                                     << QStringList{"unsupported flipchart file", "invalid flipchart object"}
                                     << QStringList() << "unknown tag inside flipchart object: Z";
        QTest::newRow("not closed") << QList<QByteArray>{open + sizes({})} << QStringList{"invalid flipchart object"}
                                    << QStringList() << QString();
        // Claims 200 bytes when only a handful follow, so the body would run past the end of the
        // entry.
        QTest::newRow("body past the record")
            << QList<QByteArray>{open + sizes({200}) + "P" + F::u16(1) + F::boolean(true) + "po"}
            << QStringList{"invalid flipchart file"} << QStringList() << "invalid value";
        // A connection is read and dropped. The values in the log follow the bytes one by one,
        // source type 1 to object type 3, so a field read with the wrong width would show in the
        // text.
        QTest::newRow("skipped connection") << QList<QByteArray>{open + "C" + F::u16(1) + F::u16(1) + F::u16(0)
                                                                 + F::u16(0) + F::u32(8) + F::u16(3) + "co"}
                                            << QStringList() << QStringList()
                                            << "skip flipchart connection sourceType: 1 sinkType: 1 connectionType: 0 "
                                               "partnerType: 0 objectId: 8 objectType: 3";
    }

    void objectRecords()
    {
        QFETCH(QList<QByteArray>, records);
        QFETCH(QStringList, errors);
        QFETCH(QStringList, warnings);
        QFETCH(QString, log);
        const auto outcome = probe(streamFile(records));
        QCOMPARE(outcome.errors(), errors);
        // Checked in each row, so a fault that slides from error to warning, or adds a warning, is
        // noticed.
        QCOMPARE(outcome.warnings(), warnings);
        // An empty text means the row expects no particular message. The others must match the
        // reader's wording letter for letter.
        if (!log.isEmpty())
            QVERIFY2(outcome.log->count(log) > 0, qPrintable(outcome.log->lines().join("\n")));
        if (errors.isEmpty() && QTest::currentDataTag() == QByteArray("size 7, 5-byte body"))
            QCOMPARE(outcome.reader->object(3)->properties.value(1), QVariant(true));
    }

    // A stream holding only its header gives no graph, and records nothing.
    void headerOnlyObjectStream()
    {
        const auto outcome = probe(streamFile({}));
        QVERIFY(outcome.completed());
        QVERIFY(!outcome.reader->context);
    }

    // A value that is not understood leaves the rest of its window unread; the record goes on
    // after the window, so the next property still reads.
    void unknownValueKeepsTheRecord()
    {
        // Code 5 stands for no value the reader knows, and nine bytes of junk follow it. The
        // fixture counts them into the size of property 1, 2 + 2 + 9 + 2 = 15, and that size alone
        // tells the reader where property 2 begins.
        const QByteArray record = F::Record(7, 3)
                                      .property(1, F::i16(5) + "junk junk")
                                      .property(2, F::integer(42))
                                      .named("title", F::text("kept"))
                                      .child(4, 9)
                                      .bytes();
        const auto outcome = probe(streamFile({record}));
        QVERIFY2(outcome.completed(), qPrintable(outcome.errors().join(", ")));
        const FlipchartObject *object = outcome.reader->object(3);
        // The key gives an invalid QVariant, not a guess or a zero, so code using it sees the
        // value as absent.
        QVERIFY(!object->properties.value(1).isValid());
        QCOMPARE(object->properties.value(2), QVariant(42));
        QCOMPARE(object->namedProperties.value("title"), QVariant("kept"));
        QCOMPARE(object->children.size(), 1);
        QCOMPARE(object->children.first()->id, 4u);
        QCOMPARE(object->children.first()->type, quint16(9));
        QVERIFY(outcome.log->count("unknown variant value type: 5") > 0);
    }

    // ---- values ---------------------------------------------------------------------------

    void typedValues_data()
    {
        // Each row is one encoded value and the QVariant it must become, type included. Codes that
        // are unknown or not supported expect an invalid QVariant and, as the test requires
        // completion, no error.
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("bool") << F::boolean(true) << QVariant(true);
        QTest::newRow("int") << F::integer(-7) << QVariant(qint32(-7));
        QTest::newRow("unsigned") << F::unsignedInteger(4000000000u) << QVariant(quint32(4000000000u));
        QTest::newRow("double") << F::real(2.5) << QVariant(2.5);
        QTest::newRow("list") << F::list({F::integer(1), F::text("a")}) << QVariant(QVariantList{1, "a"});
        QTest::newRow("string") << F::text("Grüße") << QVariant(QStringLiteral("Grüße"));
        QTest::newRow("string list") << F::textList({"a", "bc"}) << QVariant(QStringList{"a", "bc"});
        QTest::newRow("bytes") << F::bytes("\x01\x02") << QVariant(QByteArray("\x01\x02"));
        QTest::newRow("time") << F::time(QTime(13, 5, 9)) << QVariant(QTime(13, 5, 9));
        QTest::newRow("date time") << F::dateTime(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58)))
                                   << QVariant(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58)));
        QTest::newRow("rect") << F::rect(QRect(1, 2, 30, 40)) << QVariant(QRect(1, 2, 30, 40));
        QTest::newRow("rectF") << F::rectF(QRectF(1.5, 2, 30, 40)) << QVariant(QRectF(1.5, 2, 30, 40));
        QTest::newRow("size") << F::size(QSize(3, 4)) << QVariant(QSize(3, 4));
        QTest::newRow("sizeF") << F::sizeF(QSizeF(3.5, 4)) << QVariant(QSizeF(3.5, 4));
        QTest::newRow("point") << F::point(QPointF(-1, 2.25)) << QVariant(QPointF(-1, 2.25));
        QTest::newRow("colour 67") << F::color(QColor(1, 2, 3, 4)) << QVariant(QColor(1, 2, 3, 4));
        // The second colour code is another way to store a colour; the expected value is fully
        // opaque, the default alpha of QColor.
        QTest::newRow("colour 4099") << F::color(QColor(9, 8, 7), 4099) << QVariant(QColor(9, 8, 7));
        QTest::newRow("unknown code") << F::i16(5) << QVariant();
        QTest::newRow("custom polygon") << F::polygon(QPolygonF({{0, 0}, {1.5, 2}}))
                                        << QVariant::fromValue(QPolygonF({{0, 0}, {1.5, 2}}));
        QTest::newRow("custom polygons")
            << F::polygons({QPolygonF({{0, 0}}), QPolygonF({{1, 1}, {2, 2}})})
            << QVariant::fromValue(QList<QPolygonF>{QPolygonF({{0, 0}}), QPolygonF({{1, 1}, {2, 2}})});
        QTest::newRow("custom rect") << F::customRect(QRectF(1, 2, 3, 4)) << QVariant(QRectF(1, 2, 3, 4));
        QTest::newRow("custom string pairs")
            << F::stringPairs({{"a", "b"}, {"c", ""}})
            << QVariant::fromValue(QList<QStringPair>{{"a", "b"}, {"c", ""}});
        QTest::newRow("custom unsupported") << F::custom(11, {}) << QVariant();
        QTest::newRow("custom unknown") << F::custom(30, {}) << QVariant();
        // The node id is 0, which is not a valid id, so the value is dropped and the object id 5
        // beside it does not matter.
        QTest::newRow("custom node without ids") << F::nodeReference(0, 5, 3) << QVariant();
    }

    void typedValues()
    {
        QFETCH(QByteArray, value);
        QFETCH(QVariant, expected);
        // A second property follows the value under test. If that value were read too short or too
        // long without its window being kept, the 1 behind it would be lost.
        const auto outcome = probe(streamFile({F::Record(7, 3).property(1, value).property(2, F::integer(1)).bytes()}));
        QVERIFY2(outcome.completed(), qPrintable(outcome.errors().join(", ")));
        const FlipchartObject *object = outcome.reader->object(3);
        QCOMPARE(object->properties.value(1), expected);
        QCOMPARE(object->properties.value(2), QVariant(1));
    }

    void resourceMapKeepsTheLastRecord()
    {
        // Id 7 appears twice. The later pair of names replaces both names of the earlier one, so
        // object entry and data entry never come from different records.
        const QByteArray map = F::resourceMap({{7, "a.obj", "a.png"}, {8, "b.obj", "b.png"}, {7, "c.obj", "c.png"}});
        const auto outcome = probe(streamFile({F::Record(7, 3).property(5, map).bytes()}));
        QVERIFY(outcome.completed());
        const auto table = outcome.reader->object(3)->properties.value(5).value<FlipchartResourceMap>();
        QCOMPARE(table.keys(), QList<uint>({7, 8}));
        QCOMPARE(table.value(7).objectEntry, QStringLiteral("c.obj"));
        QCOMPARE(table.value(7).dataEntry, QStringLiteral("c.png"));
    }

    void objectValues()
    {
        // One record is used as a value of its own and again inside a list, both with id 77. That
        // is no conflict, since embedded objects stay outside the table of ids.
        const QByteArray embedded = F::Record(50, 77).property(3, F::real(1.5)).bytes();
        const QByteArray record = F::Record(7, 3)
                                      .property(1, F::object(embedded, 12))
                                      .property(2, F::objects({embedded, F::Record(51, 78).bytes()}))
                                      .property(3, F::nodeReference(40, 41, 9))
                                      .bytes();
        const auto outcome = probe(streamFile({record}));
        QVERIFY2(outcome.completed(), qPrintable(outcome.errors().join(", ")));
        const FlipchartObject *object = outcome.reader->object(3);
        // The graph hands out plain pointers and the context keeps the objects, so these are used
        // only while outcome exists.
        const auto *single = object->properties.value(1).value<FlipchartObject *>();
        QVERIFY(single);
        QCOMPARE(single->id, 77u);
        QCOMPARE(single->properties.value(3), QVariant(1.5));
        // Embedded objects are not addressable by id.
        QVERIFY(!outcome.reader->object(77));
        const auto list = object->properties.value(2).value<QList<FlipchartObject *>>();
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(1)->type, quint16(51));
        const auto *node = object->properties.value(3).value<FlipchartNode *>();
        QVERIFY(node);
        QCOMPARE(node->id, 40u);
        QCOMPARE(node->object->id, 41u);
        // In contrast to embedded objects, the object named by a node reference is entered under
        // its id: the node and the table give the same pointer, so properties read later reach
        // both.
        QCOMPARE(node->object, outcome.reader->object(41));
    }

    void polygonData_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("log");
        // A point is two doubles, 16 bytes, so three points need 48. One byte less has to be
        // refused before any point is read.
        QTest::newRow("47 bytes for 3 points") << F::custom(1, F::u32(3) + F::byteArray(QByteArray(47, 'x')))
                                               << "invalid polygon value, count: 3 data size: 47";
        // 16 × 0x10000000 wraps to 0 in 32 bits.
        QTest::newRow("count that wraps") << F::custom(1, F::u32(0x10000000) + F::byteArray({}))
                                          << "invalid polygon value, count: 268435456 data size: 0";
    }

    void polygonData()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, log);
        const auto outcome = probe(streamFile({F::Record(7, 3).property(1, value).bytes()}));
        // A bad polygon is reported as an error, unlike an unknown value type, which is skipped
        // and logged.
        QCOMPARE(outcome.errors(), QStringList("invalid polygon data"));
        QVERIFY(outcome.log->count(log) > 0);
    }

    void nesting_data()
    {
        // The sign chooses the kind of nesting and the amount its depth: positive numbers nest
        // objects, negative ones nest lists. The limit lies between 30 and 40 for both, which
        // keeps a small file from exhausting the stack by recursion.
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("completes");
        QTest::newRow("objects 30 deep") << 30 << true;
        QTest::newRow("objects 40 deep") << 40 << false;
        QTest::newRow("lists 30 deep") << -30 << true;
        QTest::newRow("lists 40 deep") << -40 << false;
    }

    void nesting()
    {
        QFETCH(int, depth);
        QFETCH(bool, completes);
        QByteArray value = F::integer(1);
        // Builds from the inside out, wrapping the previous value at each step, so that value ends
        // up nested as many levels deep as the row says.
        for (int level = 0; level < std::abs(depth); ++level) {
            if (depth > 0)
                value = F::object(F::Record(50, quint32(1000 + level)).property(1, value).bytes());
            else
                value = F::list({value});
        }
        const auto outcome = probe(streamFile({F::Record(7, 3).property(1, value).bytes()}));
        QCOMPARE(outcome.completed(), completes);
        if (!completes)
            QVERIFY(outcome.errors().contains("invalid flipchart file"));
    }

    // The location of a failure names the device and where in it the read was.
    void locationNamesTheEntry()
    {
        // The offset can be worked out: 12 bytes of stream header, then O with type and id makes
        // 19, and the closing tag ends at 20, which is 0x14. The position in the message is thus
        // the one after the offending tag.
        const auto outcome = probe(streamFile({"O" + F::u16(7) + F::u32(0) + "o"}));
        QVERIFY(!outcome.completed());
        QVERIFY2(outcome.log->count("flipchart object tag is not opened yet (t.ic: 0x00000014)") > 0,
                 qPrintable(outcome.log->lines().join("\n")));
    }

    // ---- whole files ----------------------------------------------------------------------

    // Every shorter prefix of a valid file ends in a recorded error: never a crash, a hang or
    // a success.
    void everyPrefixFails()
    {
        // A small document with one page, one ink stroke and its points, so that the cuts fall
        // into the container, the tree, the records and the resource in turn. It is kept small
        // because each byte of it costs a complete read.
        F::Document document;
        document.page();
        document.item(F::Record(3, 500).property(7, F::rectF(QRectF(0, 0, 10, 10))).property(39, F::integer(1)));
        document.resource(5, 1, pointsDescriptor(600, QPolygonF({{0, 0}, {10, 10}})));
        const QByteArray bytes = document.bytes();
        // The whole file must succeed first. Otherwise the prefixes could all fail for some
        // unrelated reason and the loop would prove nothing.
        const auto whole = read(bytes);
        QVERIFY2(whole.completed(), qPrintable(whole.errors().join(", ")));
        QCOMPARE(whole.items().size(), 1);
        // Runs from the empty file up to one byte short of the whole. Exactly one failed signal is
        // asked for, which also rejects a read that ended without reporting.
        for (qsizetype length = 0; length < bytes.size(); ++length) {
            const auto outcome = read(bytes.left(length));
            QVERIFY2(outcome.spy->completed.isEmpty() && outcome.spy->failed.count() == 1,
                     qPrintable(QStringLiteral("prefix %1").arg(length)));
            QVERIFY(!outcome.errors().isEmpty());
        }
    }

    void noPageIsAFailure()
    {
        // The container and its graph are sound here; it is the import that refuses a scene with
        // no page. GraphProbe would not notice this, so the full reader is used.
        F::Document document;
        const auto outcome = read(document.bytes());
        QVERIFY(!outcome.completed());
        QCOMPARE(outcome.errors(), QStringList("invalid flipchart file"));
    }

    // Names of resource files from the file must be plain file names in the data folder; a
    // refused one is a missing resource, and nothing is written elsewhere.
    void hostileResourceNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("climbs out") << "../x.png";
        // Row data is made after initTestCase, so the folder exists by now. The path is one the
        // test may write to, which means that a missing file proves the refusal and not a lack of
        // permission.
        QTest::newRow("absolute") << m_files.filePath("outside.png");
        QTest::newRow("backslash") << "a\\b.png";
        // The length of 7 is given because the text holds a NUL in second place; without it the
        // name would end after the x and become a harmless one.
        QTest::newRow("NUL") << QString::fromUtf16(u"x\0y.png", 7);
        QTest::newRow("subfolder") << "sub/x.png";
        QTest::newRow("planted link") << "link.png";
    }

    void hostileResourceNames()
    {
        QFETCH(QString, name);
        const QByteArray bytes = onePage(F::Record(9, 500).property(7, F::rectF(QRectF(0, 0, 4, 4))).property(38, F::integer(2)),
                                         6, 2, {}, name, png(4, Qt::red));
        // The file is written first and read later, as the data folder's name depends on the path
        // and the link has to be in place before the read.
        const QString path = writeFile(bytes);
        // Never created by the test. For the link row it is where the link points, so a reader
        // that wrote through the link would bring this file into being.
        const QString target = m_files.filePath(QStringLiteral("target%1.png").arg(m_serial));
        if (name == "link.png") {
            QDir().mkpath(dataFolderOf(path));
            QVERIFY(QFile::link(target, dataFolderOf(path) + "/link.png"));
        }
        const auto outcome = readPath(path);
        QVERIFY(!outcome.completed());
        // Refusing the name is treated like a resource that is not there, and for an image this
        // fails the read.
        QCOMPARE(outcome.errors(), QStringList("resource not found"));
        QVERIFY(!QFileInfo::exists(target));
        QVERIFY(!QFileInfo::exists(m_files.filePath("outside.png")));
        QVERIFY(!QFileInfo::exists(dataFolderOf(path) + "/../x.png"));
        QVERIFY(!QFileInfo::exists(dataFolderOf(path) + "/sub"));
        // Looks at the whole docs folder, including what earlier reads left there. Anything that
        // is not a data folder would be a file written under a name taken from a document.
        const QStringList after = QDir(docs()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        for (const QString &entry : after)
            QVERIFY2(entry.endsWith(".dir"), qPrintable(entry));
    }

    // ---- pages and items ------------------------------------------------------------------

    void sceneAndPageProperties()
    {
        // Covers three pages: one with a size, grid and background, one with a record that yields
        // nothing, and one that is empty.
        F::Document document;
        document.sceneProperty(12, F::text("Lesson"));
        document.sceneProperty(18, F::sizeF(QSizeF(1600, 900)));
        document.page({{6, F::sizeF(QSizeF(800, 600))}, {17, F::boolean(true)}});
        F::Record background(50, 300);
        // The background colour sits in an embedded object with the same keys as a fill style: 8
        // switches it on and 9 is the colour.
        background.property(8, F::integer(1)).property(9, F::color(QColor(10, 20, 30)));
        document.item(F::Record(29, 301).property(3, F::object(background.bytes())));
        document.page();
        // A record of type 13 gives neither an item nor a warning, as the checks on page 1 and on
        // the warnings below confirm.
        document.item(F::Record(13, 302));
        document.page();
        const auto outcome = read(document.bytes());
        QVERIFY2(outcome.completed(), qPrintable(outcome.errors().join(", ")));
        QCOMPARE(outcome.scene()->description(), QStringLiteral("Lesson"));
        QCOMPARE(outcome.scene()->viewport(), QSizeF(1600, 900));
        QCOMPARE(outcome.scene()->pageCount(), 3);
        QCOMPARE(outcome.page(0)->visibleRect(), QRectF(0, 0, 800, 600));
        QCOMPARE(outcome.page(0)->backgroundStyle(), MvPageModel::StyleGrid);
        QCOMPARE(outcome.page(0)->backgroundColor(), QColor(10, 20, 30));
        QCOMPARE(outcome.page(1)->backgroundStyle(), MvPageModel::StyleNone);
        QVERIFY(outcome.items(1).isEmpty());
        // Progress has to end with done equal to total, here one step for each of the three pages.
        QCOMPARE(outcome.progress.last(), std::make_pair(3, 3));
        QVERIFY(outcome.warnings().isEmpty());
    }

    void visibility_data()
    {
        // Empty bytes mean that key 6 is not written at all, so the first row checks the default,
        // which is visible.
        QTest::addColumn<QByteArray>("visible");
        QTest::addColumn<int>("items");
        QTest::newRow("absent") << QByteArray() << 1;
        QTest::newRow("true") << F::boolean(true) << 1;
        QTest::newRow("false") << F::boolean(false) << 0;
    }

    void visibility()
    {
        QFETCH(QByteArray, visible);
        QFETCH(int, items);
        F::Record record(5, 500);
        record.property(7, F::rectF(QRectF(0, 0, 10, 10))).property(38, F::integer(1));
        if (!visible.isEmpty())
            record.property(6, visible);
        // A hidden object makes no item at all, instead of an item with its visibility off, so the
        // count alone tells the cases apart.
        const auto outcome = read(onePage(record, 7, 1, pointsDescriptor(600, QPolygonF({{0, 0}, {10, 10}}))));
        QVERIFY2(outcome.completed(), qPrintable(outcome.errors().join(", ")));
        QCOMPARE(outcome.items().size(), items);
    }

    // Layer first, then order: an item of layer 1 and order 0 ends above one of layer 0 and
    // order 5, whatever their order in the file.
    void layersStack()
    {
        F::Document document;
        document.page();
        // One resource may serve several items: both lines name id 1.
        document.resource(7, 1, pointsDescriptor(600, QPolygonF({{0, 0}, {10, 10}})));
        // Key 8 is the layer and key 9 the order in it. This record comes first in the file yet
        // has to end on top.
        document.item(F::Record(5, 500).property(8, F::integer(1)).property(9, F::real(0)).property(38, F::integer(1)));
        document.item(F::Record(5, 501).property(8, F::integer(0)).property(9, F::real(5)).property(38, F::integer(1)));
        const auto outcome = read(document.bytes());
        QVERIFY(outcome.completed());
        const QList<MvItemModel *> items = outcome.items();
        QCOMPARE(items.size(), 2);
        QCOMPARE(outcome.stacked(), QList<MvItemModel *>({items.at(1), items.at(0)}));
        // The z values are places in the stack, not the stored numbers: the item with order 5 gets
        // 0 because layer 0 lies lowest, and the one with order 0 gets 1.
        QCOMPARE(items.at(0)->z(), 1.0);
        QCOMPARE(items.at(1)->z(), 0.0);
    }

    void inkStroke()
    {
        F::Record ink(3, 500);
        // Ink names its points under key 39, while lines and shapes use key 38.
        ink.property(7, F::rectF(QRectF(0, 0, 10, 10))).property(10, style(Qt::blue, 3)).property(39, F::integer(4));
        // The two tip codes differ, so swapping start and end would be noticed. This matters
        // because the points are turned round as well.
        ink.property(47, F::integer(1)).property(48, F::integer(2));
        const auto outcome = read(onePage(ink, 5, 4, pointsDescriptor(600, QPolygonF({{0, 0}, {10, 0}, {10, 10}}))));
        QVERIFY2(outcome.completed(), qPrintable(outcome.errors().join(", ")));
        auto *polyline = qobject_cast<MvPolylineModel *>(outcome.items().value(0));
        QVERIFY(polyline);
        // The file holds (0, 0), (10, 0), (10, 10) and the model has them in reverse. Code that
        // relates a point to a tip must allow for this.
        QCOMPARE(polyline->polygonData().value<QPolygonF>(), QPolygonF({{10, 10}, {10, 0}, {0, 0}}));
        QCOMPARE(polyline->startTip(), MvStrokeShapeModel::LineTipCircle);
        QCOMPARE(polyline->endTip(), MvStrokeShapeModel::LineTipArrow);
        QVERIFY(polyline->isFreehand());
        QCOMPARE(polyline->lineColor(), QColor(Qt::blue));
        QCOMPARE(polyline->lineWidth(), 3.0);
    }

    void shapeOutlines_data()
    {
        // The number of points decides what an outline becomes: two make a line whether open or
        // not, more make a polygon or, if open, a polyline, and an empty outline makes nothing.
        QTest::addColumn<QList<QPolygonF>>("outlines");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QList<int>>("types");
        QTest::addColumn<QString>("group");
        const QPolygonF two({{0, 0}, {5, 5}});
        const QPolygonF five({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 5}});
        QTest::newRow("closed") << QList<QPolygonF>{two, five, QPolygonF()} << false
                                << QList<int>{MvModuleItem::TypeLine, MvModuleItem::TypePolygon} << "Shape500";
        QTest::newRow("open") << QList<QPolygonF>{two, five, QPolygonF()} << true
                              << QList<int>{MvModuleItem::TypeLine, MvModuleItem::TypePolyline} << "Shape500";
        // A single item gets no group name. Only a shape that falls into several items is grouped,
        // named after its object id, 500.
        QTest::newRow("one outline") << QList<QPolygonF>{five} << false << QList<int>{MvModuleItem::TypePolygon}
                                     << QString();
    }

    void shapeOutlines()
    {
        QFETCH(QList<QPolygonF>, outlines);
        QFETCH(bool, open);
        QFETCH(QList<int>, types);
        QFETCH(QString, group);
        F::Record shape(7, 500);
        // Key 42 is the flag for open outlines; it applies to the whole shape and not to single
        // outlines.
        shape.property(7, F::rectF(QRectF(0, 0, 10, 10))).property(38, F::integer(3)).property(42, F::boolean(open));
        shape.property(10, style(Qt::red, 1, 0, true, Qt::green));
        const auto outcome = read(onePage(shape, 8, 3, F::Record(60, 600).property(4, F::polygons(outlines)).bytes()));
        QVERIFY2(outcome.completed(), qPrintable(outcome.errors().join(", ")));
        QList<int> made;
        for (MvItemModel *item : outcome.items()) {
            made.append(item->type());
            QCOMPARE(item->groupName(), group);
        }
        // Comes before the first and last item are taken. A mismatch ends the test here, so the
        // list is known not to be empty below.
        QCOMPARE(made, types);
        // The open row ends in a polyline, for which the cast gives null and the fill is not
        // checked.
        if (auto *polygon = qobject_cast<MvPolygonModel *>(outcome.items().constLast()))
            QCOMPARE(polygon->fillColor(), QColor(Qt::green));
        auto *line = qobject_cast<MvLineModel *>(outcome.items().constFirst());
        if (line) {
            QCOMPARE(line->startPoint(), QPointF(0, 0));
            QCOMPARE(line->endPoint(), QPointF(5, 5));
        }
    }

    void dashKinds_data()
    {
        // Patterns alternate dash and gap lengths: kind 4 is a dash of 3, a gap of 1, a short dash
        // of 1.5 and a gap of 1. Kind 5 repeats the short dash once more.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<qreal>>("pattern");
        QTest::newRow("1 leaves it unset") << 1 << QList<qreal>();
        QTest::newRow("2") << 2 << QList<qreal>{3, 1};
        QTest::newRow("3") << 3 << QList<qreal>{1.5, 1};
        QTest::newRow("4") << 4 << QList<qreal>{3, 1, 1.5, 1};
        QTest::newRow("5") << 5 << QList<qreal>{3, 1, 1.5, 1, 1.5, 1};
    }

    void dashKinds()
    {
        QFETCH(int, kind);
        QFETCH(QList<qreal>, pattern);
        F::Record line(5, 500);
        line.property(7, F::rectF(QRectF(0, 0, 10, 10))).property(10, style(Qt::black, 2, kind)).property(38, F::integer(1));
        const auto outcome = read(onePage(line, 7, 1, pointsDescriptor(600, QPolygonF({{0, 0}, {10, 10}}))));
        QVERIFY(outcome.completed());
        auto *shape = qobject_cast<MvShapeModel *>(outcome.items().value(0));
        QVERIFY(shape);
        // Kind 1 expects an empty list, so a solid line is the absence of a pattern and not a
        // pattern with a zero gap.
        QCOMPARE(shape->dashPattern(), pattern);
    }

    // Position, size and rotation after the transform object, with exact numbers.
    void transformMaths_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<double>("angle");
        QTest::addColumn<QPointF>("scale"); // (0, 0): absent
        QTest::addColumn<QPointF>("position");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<double>("rotation");
        // Without turn or scale the offset is simply added: 10 + 5 = 15 and 20 + 6 = 26.
        QTest::newRow("offset") << QRectF(10, 20, 100, 50) << QPointF(5, 6) << 0.0 << QPointF() << QPointF(15, 26)
                                << QSizeF(100, 50) << 0.0;
        // The scale multiplies the position as well as the size: x is 10 × 2 = 20 and y is 20 × 3
        // = 60, while 100 × 50 becomes 200 × 150.
        QTest::newRow("scale") << QRectF(10, 20, 100, 50) << QPointF(0, 0) << 0.0 << QPointF(2, 3) << QPointF(20, 60)
                               << QSizeF(200, 150) << 0.0;
        // About the centre (50, 25): (0, 0) turns to (75, -25), which the offset takes back.
        QTest::newRow("quarter turn") << QRectF(0, 0, 100, 50) << QPointF(0, 0) << 90.0 << QPointF()
                                      << QPointF(-75, 25) << QSizeF(100, 50) << 90.0;
        // The centre uses the scaled size: (20 + 100, 10 + 50); (0, 0) turns to (240, 120).
        QTest::newRow("half turn, scaled") << QRectF(20, 10, 100, 50) << QPointF(1, 2) << 180.0 << QPointF(2, 2)
                                           << QPointF(40 + 1 - 240, 20 + 2 - 120) << QSizeF(200, 100) << 180.0;
        // An angle that is not a number is replaced by 0 and warned about, while the offset of the
        // same transform is still applied. Left in place, it would spread through the position.
        QTest::newRow("angle not finite") << QRectF(10, 20, 100, 50) << QPointF(5, 6)
                                          << std::numeric_limits<double>::quiet_NaN() << QPointF() << QPointF(15, 26)
                                          << QSizeF(100, 50) << 0.0;
    }

    void transformMaths()
    {
        QFETCH(QRectF, rect);
        QFETCH(QPointF, offset);
        QFETCH(double, angle);
        QFETCH(QPointF, scale);
        QFETCH(QPointF, position);
        QFETCH(QSizeF, size);
        QFETCH(double, rotation);
        F::Record image(9, 500);
        image.property(7, F::rectF(rect)).property(38, F::integer(2));
        // A scale of (0, 0) in the row becomes a null pointer, so key 4 is left out and the size
        // must stay as stored.
        image.property(2, transformObject(offset, angle, scale.isNull() ? nullptr : &scale));
        const auto outcome = read(onePage(image, 6, 2, {}, "pic.png", png(4, Qt::red)));
        QVERIFY2(outcome.completed(), qPrintable(outcome.errors().join(", ")));
        MvItemModel *item = outcome.items().value(0);
        QVERIFY(item);
        QCOMPARE(item->position(), position);
        // The picture has 4 × 4 pixels, so a match shows that the size comes from the stored
        // rectangle and the scale.
        QCOMPARE(item->size(), size);
        QCOMPARE(item->rotation(), rotation);
        // The warning must be there for the row without a finite angle and must be missing in the
        // others; one comparison checks both.
        QCOMPARE(outcome.warnings().contains("invalid flipchart number"), std::isnan(angle));
    }

    void imageFlipsAndTransparency()
    {
        F::Record transform(51, 0x7100);
        // Keys 5 and 6 of the transform are the two mirror flags. Both are set, so the result has
        // to be the combined mode and not the one handled last.
        transform.property(5, F::boolean(true)).property(6, F::boolean(true));
        F::Record image(9, 500);
        image.property(7, F::rectF(QRectF(0, 0, 4, 4))).property(38, F::integer(2)).property(2, F::object(transform.bytes()));
        // For an image key 39 switches on the transparent colour given under key 40; the same key
        // names the points of an ink stroke, so keys have a meaning only together with the record
        // type.
        image.property(39, F::boolean(true)).property(40, F::color(Qt::red));
        const auto outcome = read(onePage(image, 6, 2, {}, "pic.png", png(4, Qt::red)));
        QVERIFY2(outcome.completed(), qPrintable(outcome.errors().join(", ")));
        auto *model = qobject_cast<MvImageModel *>(outcome.items().value(0));
        QVERIFY(model);
        QCOMPARE(model->flipMode(), MvImageModel::FlipBoth);
        // The item points to a converted copy, not to the extracted picture, and the name carries
        // the colour that was removed.
        QCOMPARE(QFileInfo(model->url().toLocalFile()).fileName(), QStringLiteral("pic-t-ff0000.png"));
        QCOMPARE(QImage(model->url().toLocalFile()).pixelColor(1, 1).alpha(), 0);
    }

    // The output is named after the whole base name and the colour, so neither two images nor
    // two colours share a file.
    void makeColorTransparent()
    {
        QImage image(4, 4, QImage::Format_ARGB32);
        // Blue with two red pixels, one opaque and one half transparent. The second shows that the
        // colour is matched without regard to its alpha.
        image.fill(QColor(0, 0, 255));
        image.setPixelColor(0, 0, QColor(255, 0, 0));
        image.setPixelColor(3, 3, QColor(255, 0, 0, 128));
        const QString folder = m_files.filePath("transparent");
        QDir().mkpath(folder);
        QVERIFY(image.save(folder + "/a.b.png"));
        QVERIFY(image.save(folder + "/a.c.png"));
        // Starts as true so that the check after the call proves the function sets the flag on
        // success too, and does not merely leave it alone.
        bool failed = true;
        const QString red = MvFlipchartReader::makeColorTransparent(folder + "/a.b.png", Qt::red, &failed);
        QVERIFY(!failed);
        // "a.b" and "a.c" differ only after the first dot. A name cut at that dot would be "a" for
        // both, and the second picture would overwrite the first.
        QCOMPARE(red, folder + "/a.b-t-ff0000.png");
        const QImage result(red);
        QCOMPARE(result.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(result.pixelColor(3, 3).alpha(), 0);
        QCOMPARE(result.pixelColor(1, 1), QColor(0, 0, 255));
        QCOMPARE(MvFlipchartReader::makeColorTransparent(folder + "/a.b.png", Qt::blue), folder + "/a.b-t-0000ff.png");
        QCOMPARE(MvFlipchartReader::makeColorTransparent(folder + "/a.c.png", Qt::red), folder + "/a.c-t-ff0000.png");
        // The red pixel is still there in the blue version, so the earlier run for red wrote a new
        // file and left the source as it was.
        QCOMPARE(QImage(folder + "/a.b-t-0000ff.png").pixelColor(0, 0), QColor(255, 0, 0));
        // A picture that cannot be read stays as it is, with the failure said.
        QFile broken(folder + "/broken.png");
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a picture");
        // Closing writes out the buffered bytes; until then the function could find an empty file.
        broken.close();
        // The source path is returned on failure, so a caller always has a path it can use, and
        // has to look at the flag to learn that nothing was converted.
        QCOMPARE(MvFlipchartReader::makeColorTransparent(folder + "/broken.png", Qt::red, &failed), folder + "/broken.png");
        QVERIFY(failed);
    }

    void textOffsets_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<double>("angle");
        QTest::addColumn<QPointF>("position");
        QTest::addColumn<int>("alignment");
        // The item is made 8 wider than the stored 100. Left-aligned text stays at x = 10,
        // right-aligned text moves by the whole 8 to 2, and centred text by half of it to 6, so
        // the glyphs keep their place.
        QTest::newRow("left") << "<p>x</p>" << 0.0 << QPointF(10, 20) << int(MvTextModel::AlignLeft);
        QTest::newRow("right") << "<p align=\"right\">x</p>" << 0.0 << QPointF(2, 20) << int(MvTextModel::AlignRight);
        QTest::newRow("centre") << "<p align=\"center\">x</p>" << 0.0 << QPointF(6, 20) << int(MvTextModel::AlignCenter);
        // Half a turn about (60, 30): (0, 0) goes to (120, 60), then 4 to the left.
        QTest::newRow("rotated") << "<p align=\"right\">x</p>" << 180.0 << QPointF(10 - 120 - 4, 20 - 60)
                                 << int(MvTextModel::AlignRight);
    }

    void textOffsets()
    {
        QFETCH(QString, html);
        QFETCH(double, angle);
        QFETCH(QPointF, position);
        QFETCH(int, alignment);
        F::Record text(11, 500);
        text.property(7, F::rectF(QRectF(10, 20, 100, 20))).property(38, F::integer(3));
        // Only the rotated row has a transform at all. For it the expected position works out as
        // 10 - 120 - 4 = -114 and 20 - 60 = -40.
        if (angle != 0)
            text.property(2, transformObject(QPointF(0, 0), angle));
        const auto outcome = read(onePage(text, 9, 3, textDescriptor(600, html, 1)));
        QVERIFY2(outcome.completed(), qPrintable(outcome.errors().join(", ")));
        auto *model = qobject_cast<MvTextModel *>(outcome.items().value(0));
        QVERIFY(model);
        QCOMPARE(int(model->alignment()), alignment);
        QCOMPARE(model->position(), position);
        // The extra width is there in each row, whatever the alignment or angle; the height is not
        // changed.
        QCOMPARE(model->size(), QSizeF(108, 20));
    }

    void textContent_data()
    {
        // An empty text and a pixel size of -1 mean that the row does not check them. Rich text
        // stays HTML, which is the reader's business to word, so only the flag is compared there.
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("format");
        QTest::addColumn<QPointF>("scale");
        QTest::addColumn<bool>("rich");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pixelSize");
        QTest::newRow("plain format") << "Hello" << 3 << QPointF(1, 1) << false << "Hello" << -1;
        QTest::newRow("one block, one format")
            << "<p style=\"font-size:12pt; font-size:0pt;\">Hello</p>" << 1 << QPointF(1, 2) << false << "Hello" << 120;
        // A size of 12pt gives 240 pixels at scale 1, that is 20 for each point. With a vertical
        // scale of 2 it is 240 / 2 = 120, as in the row above, where the later size of 0pt does
        // not replace the 12pt. A scale of 0 counts as 1, which avoids a division by zero.
        QTest::newRow("scale y 0 counts as 1") << "<p style=\"font-size:12pt;\">Hi</p>" << 1 << QPointF(1, 0) << false
                                               << "Hi" << 240;
        QTest::newRow("two alignments") << "<p>one</p><p align=\"right\">two</p>" << 1 << QPointF(1, 1) << true
                                        << QString() << -1;
        // A list is kept as rich text even with a single entry, because plain text would lose its
        // marker.
        QTest::newRow("list") << "<ul><li>one</li></ul>" << 1 << QPointF(1, 1) << true << QString() << -1;
    }

    void textContent()
    {
        QFETCH(QString, content);
        QFETCH(int, format);
        QFETCH(QPointF, scale);
        QFETCH(bool, rich);
        QFETCH(QString, text);
        QFETCH(int, pixelSize);
        F::Record record(11, 500);
        // For a text record the scale is stored under key 3 of the record itself and not in a
        // transform object.
        record.property(7, F::rectF(QRectF(0, 0, 100, 20))).property(38, F::integer(3)).property(3, F::point(scale));
        const auto outcome = read(onePage(record, 9, 3, textDescriptor(600, content, format)));
        QVERIFY2(outcome.completed(), qPrintable(outcome.errors().join(", ")));
        auto *model = qobject_cast<MvTextModel *>(outcome.items().value(0));
        QVERIFY(model);
        QCOMPARE(model->isRichText(), rich);
        if (!text.isEmpty())
            QCOMPARE(model->text(), text);
        if (pixelSize > 0)
            QCOMPARE(model->font().pixelSize(), pixelSize);
    }

    void groups_data()
    {
        // Numbers are positions among the three lines made below, and the names are the group
        // expected on each line in turn.
        QTest::addColumn<QList<int>>("first");
        QTest::addColumn<QList<int>>("second");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("inside the later") << QList<int>{0, 1} << QList<int>{0, 1, 2}
                                          << QStringList{"Group901", "Group901", "Group901"};
        QTest::newRow("inside the earlier") << QList<int>{0, 1, 2} << QList<int>{0, 1}
                                            << QStringList{"Group900", "Group900", "Group900"};
        QTest::newRow("overlapping") << QList<int>{0, 1} << QList<int>{1, 2} << QStringList{"", "", ""};
    }

    void groups()
    {
        QFETCH(QList<int>, first);
        QFETCH(QList<int>, second);
        QFETCH(QStringList, names);
        F::Document document;
        document.page();
        document.resource(7, 1, pointsDescriptor(600, QPolygonF({{0, 0}, {10, 10}})));
        QList<quint32> nodes;
        for (quint32 id = 500; id < 503; ++id)
            nodes.append(document.item(F::Record(5, id).property(38, F::integer(1))));
        const auto referencesOf = [&](const QList<int> &members) {
            QList<quint32> references;
            for (const int member : members)
                references.append(nodes.at(member));
            return references;
        };
        // Each group object names its own node, whose references are its members.
        document.group(F::Record(18, 900), referencesOf(first));
        // The group with more members wins whichever comes first in the file: 901 in the first row
        // and 900 in the second.
        document.group(F::Record(18, 901), referencesOf(second));
        const auto outcome = read(document.bytes());
        QVERIFY2(outcome.completed(), qPrintable(outcome.errors().join(", ")));
        QStringList made;
        for (MvItemModel *item : outcome.items())
            made.append(item->groupName());
        QCOMPARE(made, names);
    }

    void unsupportedObjectsAreSkipped()
    {
        F::Document document;
        document.page();
        document.resource(7, 1, pointsDescriptor(600, QPolygonF({{0, 0}, {10, 10}})));
        document.resource(11, 2, F::Record(62, 601).property(4, F::text("application/x-unknown")).bytes(), "m.bin", "data");
        document.item(F::Record(40, 500));
        // A second object of the same unknown type. The log has a line for each, but the warning
        // shown to the user comes only once.
        document.item(F::Record(40, 501));
        // A media record whose resource exists but has a MIME type that matches no player. It is
        // left out with a warning of its own, and the read goes on.
        document.item(F::Record(253, 502).property(45, F::integer(2)));
        document.item(F::Record(5, 503).property(38, F::integer(1)));
        const auto outcome = read(document.bytes());
        QVERIFY2(outcome.completed(), qPrintable(outcome.errors().join(", ")));
        QCOMPARE(outcome.warnings(), QStringList({"not supoorted object", "unsupported media type"}));
        // The line placed last in the page is the one item left, so skipping the others did not
        // end the page early.
        QCOMPARE(outcome.items().size(), 1);
        QVERIFY(outcome.log->count("not supported object type: 40") == 2);
    }

    void mediaAndLinks()
    {
        F::Document document;
        document.page();
        document.resource(11, 2, F::Record(62, 601).property(4, F::text("video/mp4")).bytes(), "clip.mp4", "mp4 data");
        // A resource may be only an address: key 3 holds the URL, and there is no data file to
        // extract.
        document.resource(11, 3, F::Record(62, 602).property(3, F::text("https://example.org/a")).bytes());
        F::Record link(26, 700);
        // The link names the resource by id, so the address is found in steps: the media record's
        // child 700, then this record, then resource 3.
        link.property(2, F::integer(3));
        document.pageRecord(link);
        F::Record media(253, 502);
        // The child entry gives id and type of the link object, which is a record of the page and
        // makes no item itself.
        media.property(7, F::rectF(QRectF(5, 5, 320, 240))).property(45, F::integer(2)).child(700, 26);
        document.item(media);
        const auto outcome = read(document.bytes());
        QVERIFY2(outcome.completed(), qPrintable(outcome.errors().join(", ")));
        auto *video = qobject_cast<MvVideoModel *>(outcome.items().value(0));
        QVERIFY(video);
        QCOMPARE(QFileInfo(video->url().toLocalFile()).fileName(), QStringLiteral("clip.mp4"));
        // The clip must have been extracted below the temporary home, with its name kept.
        QVERIFY(QFileInfo(video->url().toLocalFile()).absolutePath().startsWith(docs()));
        QCOMPARE(video->linkUrl(), QUrl("https://example.org/a"));
        QCOMPARE(video->size(), QSizeF(320, 240));
    }

    void compressedDocumentReads()
    {
        F::Document document;
        // Same kind of document as in the other tests, but with its entries compressed, so the
        // tree, the records and the picture all pass through inflating.
        document.setCompressed(true);
        document.page();
        document.resource(6, 2, {}, "pic.png", png(4, Qt::red));
        document.item(F::Record(9, 500).property(7, F::rectF(QRectF(0, 0, 4, 4))).property(38, F::integer(2)));
        const auto outcome = read(document.bytes());
        QVERIFY2(outcome.completed(), qPrintable(outcome.errors().join(", ")));
        auto *image = qobject_cast<MvImageModel *>(outcome.items().value(0));
        QVERIFY(image);
        // Loading the extracted picture proves that its bytes survived: a damaged PNG would give a
        // null image with an empty size.
        QCOMPARE(QImage(image->url().toLocalFile()).size(), QSize(4, 4));
    }
};

MV_TEST_MAIN(TestMvFlipchartReader)

#include "tst_mvflipchartreader.moc"
