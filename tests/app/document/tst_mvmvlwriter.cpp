/*
 * Saves small scenes with MvMvlWriter and inspects the archives that result. Each case is a
 * SceneSetup callable; save() runs it on a new SceneFixture, waits for the writer to stop, then
 * reads main.xml and the entry names back through MvArchive. The mainXml rows match the text
 * against regular expressions, while the cycle test loads the archive with MvMvlReader and
 * compares item properties over two rounds. The slots share m_root for scratch folders and m_home,
 * which initTestCase() must publish in the environment before a reader runs.
 */
#include <QtTest>

#include <QQmlExtensionPlugin>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

#include "DocumentJobSpy.h"
#include "DocumentModels.h"
#include "ModelFixture.h"
#include "MvArchive.h"
#include "MvAudioModel.h"
#include "MvBookmarkModel.h"
#include "MvCalligraphyModel.h"
#include "MvImageModel.h"
#include "MvImageSlidesModel.h"
#include "MvMemoModel.h"
#include "MvOvalModel.h"
#include "MvTextModel.h"
#include "MvMvlReader.h"
#include "MvMvlWriter.h"
#include "MvPolylineModel.h"
#include "MvRectModel.h"
#include "MvRevealerModel.h"
#include "MvTableModel.h"
#include "MvThreeDModel.h"
#include "MvVectorImageModel.h"
#include "MvYoutubeModel.h"
#include "XEnvironment.h"
#include "ZipFixture.h"

// A statically linked QML plugin has to be imported by name, or the linker may leave it out and
// its types are never registered.
Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)

namespace {

using WriterSpy = DocumentJobSpy<MvDocumentWriter>;

// Builds the scene of one case; `folder` is a scratch folder for media files.
using SceneSetup = std::function<void(SceneFixture &fixture, const QString &folder)>;

// The same map goes to SceneFixture when a scene is built and to QmlRegistry when it is read back,
// so both sides work with one set of kinds. A case that adds a new kind needs its type in this
// list.
const std::map<int, QString> Models = DocumentModels::of(
    {MvModuleItem::TypePolyline, MvModuleItem::TypeRect, MvModuleItem::TypeOval,
     MvModuleItem::TypeText, MvModuleItem::TypeCalligraphy, MvModuleItem::TypeRevealer,
     MvModuleItem::TypeYoutube, MvModuleItem::TypeImage, MvModuleItem::TypeVectorImage,
     MvModuleItem::TypeMemo, MvModuleItem::TypeAudio, MvModuleItem::TypeBookmark,
     MvModuleItem::TypeSlides, MvModuleItem::TypeTable, MvModuleItem::TypeThreeD});

// A small drawing with one fill and one stroke, as users insert them.
const QByteArray StarSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\" width=\"100\" "
    "height=\"100\"><path d=\"M50 5 L61 39 L97 39 L68 61 L79 95 L50 74 L21 95 L32 61 L3 39 "
    "L39 39 Z\" fill=\"#ffcc00\" stroke=\"#333333\" stroke-width=\"2\"/></svg>";

// The name may contain folders, so the parent folder is created first. Returns an empty string
// when writing fails. The bytes need not be a real picture or sound for cases that check just
// names and entries, which is why many pass a few letters.
QString writeMedia(const QString &folder, const QString &name, const QByteArray &data)
{
    const QString path = folder + QLatin1Char('/') + name;
    QDir().mkpath(QFileInfo(path).path());
    return writeAll(path, data) ? path : QString();
}

// Returns the line so that a caller can chain the one property its case is about.
MvPolylineModel *addPolyline(SceneFixture &fixture, const QString &name)
{
    auto *line = fixture.add(new MvPolylineModel, MvModuleItem::TypePolyline);
    line->setObjectName(name);
    line->setPolygon(QPolygonF({{0, 0}, {10, 10}}));
    return line;
}

// The name, place, size and style are fixed here because the memo rows spell them out in their
// patterns; changing a value means changing those rows as well.
MvMemoModel *addMemo(SceneFixture &fixture)
{
    auto *memo = fixture.add(new MvMemoModel, MvModuleItem::TypeMemo);
    memo->setObjectName(QStringLiteral("memo-1"));
    memo->setPosition(QPointF(10, 20));
    memo->setSize(QSizeF(300, 300));
    memo->setMemoStyle(QStringLiteral("sky_blue"));
    return memo;
}

// The name given to the model and the file on disk differ on purpose: the files are slide1.png,
// slide2.png and so on, whatever the names say. An archive entry therefore shows which of the two
// the writer used.
void addSlides(SceneFixture &fixture, const QString &folder, const QStringList &names)
{
    auto *slides = fixture.add(new MvImageSlidesModel, MvModuleItem::TypeSlides);
    slides->setObjectName(QStringLiteral("slides-1"));
    slides->setSize(QSizeF(400, 300));
    QVariantList images;
    int n = 0;
    for (const QString &name : names) {
        const QString path = writeMedia(folder, QStringLiteral("slide%1.png").arg(++n), "png");
        images.append(QVariantMap{{QStringLiteral("fileName"), name},
                                  {QStringLiteral("url"), QUrl::fromLocalFile(path).toString()}});
    }
    slides->setImages(images);
}

}  // namespace

// Lets a std::function be stored in a QVariant and so in a test data column. The macro has to
// stand outside the namespace, as it specialises a Qt template.
Q_DECLARE_METATYPE(SceneSetup)

// The own-format writer against real archives: what main.xml says and which entries the zip
// holds, read back with the archive layer.
class TestMvMvlWriter : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    QTemporaryDir m_home;
    // Counts up for each scratch folder, so archives that share the name doc.mirvale, and media
    // files with equal names, never overwrite one another between saves.
    int m_serial = 0;
    // Passed to the reader on each load; as a member it outlives the readers, which are local to
    // one cycle.
    QObject m_context;

    QString newFolder()
    {
        const QString folder = m_root.filePath(QString::number(++m_serial));
        QDir().mkpath(folder);
        return folder;
    }

    // Fields stay empty from the point where save() gave up. A save that runs out of time reports
    // no errors either, so an empty error list alone is no proof of success, and callers also look
    // at the text or the entries.
    struct Saved
    {
        QString xml;
        QStringList entries;
        QStringList warnings;
        QStringList errors;
        QString archive;
    };

    // Saves the scene the setup builds into a new ".mirvale" archive and reads it back.
    Saved save(const SceneSetup &setup)
    {
        Saved saved;
        // Declared before the writer, so that on return the writer is destroyed first and never
        // outlives the scene it was given.
        SceneFixture fixture(Models);
        // Named before the setup runs, so every row can rely on "page-1" in its patterns.
        fixture.page->setObjectName(QStringLiteral("page-1"));
        const QString folder = newFolder();
        setup(fixture, folder);
        MvMvlWriter writer;
        WriterSpy spy(&writer);
        saved.archive = folder + QStringLiteral("/doc.mirvale");
        writer.start(&fixture.scene, QUrl::fromLocalFile(saved.archive));
        // Waiting runs the event loop, which lets the job's signals arrive. It waits for the stop,
        // and success and failure are told apart afterwards.
        if (!QTest::qWaitFor([&] { return spy.stopped.count() > 0; }, 20000))
            return saved;
        saved.errors = spy.errors();
        // Warnings are the third argument of the completed signal. Without the check, first()
        // would be called on an empty list after a failed save.
        if (!spy.completed.isEmpty())
            saved.warnings = spy.completed.first().at(2).toStringList();
        MvArchive archive;
        if (!archive.openForReading(saved.archive))
            return saved;
        saved.entries = archive.entryNames();
        QByteArray xml;
        if (archive.readEntry(QStringLiteral("main.xml"), 1 << 24, &xml))
            saved.xml = QString::fromUtf8(xml);
        return saved;
    }

    // Fetches the bytes of one entry after save() has returned; the result is empty if the archive
    // cannot be opened.
    static QByteArray entryData(const QString &archivePath, const QString &entry)
    {
        MvArchive archive;
        QByteArray data;
        if (archive.openForReading(archivePath))
            archive.readEntry(entry, 1 << 24, &data);
        return data;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // QtTest calls this slot once before the others and skips them if it fails, so no case
        // runs without its temporary folders.
        QVERIFY(m_root.isValid() && m_home.isValid());
        // The reader unpacks documents into data folders under the application's home.
        qputenv("MIRVALE_HOME", m_home.path().toUtf8());
    }

    // Each case: fragments main.xml must hold (regular expressions), fragments it must not,
    // and archive entries that must be there.
    void mainXml_data()
    {
        // The setup is just stored here and runs later inside save(). Patterns may match anywhere
        // in the text. Brackets of colours are escaped since they are regular expressions, and
        // \\s* between tags leaves the indentation open.
        QTest::addColumn<SceneSetup>("setup");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::addColumn<QStringList>("entries");

        // An empty scene pins the frame: root element, then meta, then the page. The editor text
        // must contain "linux v", so this row depends on the platform name the writer puts there.
        QTest::newRow("root")
            << SceneSetup([](SceneFixture &, const QString &) {})
            << QStringList{"<mvl xmlns=\"http://www.mirvale.org/MirvaleDocumentSchema\" version=\"1.3\">\\s*<meta editor=\"[^\"]* linux v[^\"]*\" device=\"[^\"]*\"/>\\s*<page id=\"page-1\""}
            << QStringList{"<group", "<element", "<a ", "<link"} << QStringList{"main.xml"};

        // A page without colour is written as the word "transparent", unlike the fill in the table
        // row further down, which keeps the rgba form with alpha 0.00.
        QTest::newRow("transparent-page-fill")
            << SceneSetup([](SceneFixture &f, const QString &) {
                   f.page->setBackgroundColor(Qt::transparent);
                   f.page->setVisibleRect(QRectF(0, 0, 1920, 1080));
               })
            << QStringList{"<page id=\"page-1\" fill=\"transparent\" viewbox=\"0 0 1920 1080\""}
            << QStringList{"rgba\\(0,0,0,0\\.00\\)"} << QStringList{};

        // Neither vertical lines nor a web address as background leaves an attribute on the page.
        // The save must still succeed, as mainXml() accepts no errors.
        QTest::newRow("vertical-lines-and-web-background")
            << SceneSetup([](SceneFixture &f, const QString &) {
                   f.page->setBackgroundStyle(MvPageModel::StyleVLine);
                   f.page->setBackgroundImage(QUrl(QStringLiteral("https://example.org/bg.png")));
               })
            << QStringList{"<page id=\"page-1\""}
            << QStringList{"background-pattern", "background-image"} << QStringList{};

        // The spot style is written as "dot". The local picture is packed under images/ with its
        // upper-case suffix, and the attribute names the entry exactly as stored.
        QTest::newRow("dot-pattern-and-local-background")
            << SceneSetup([](SceneFixture &f, const QString &folder) {
                   f.page->setBackgroundStyle(MvPageModel::StyleSpot);
                   f.page->setBackgroundImage(
                       QUrl::fromLocalFile(writeMedia(folder, "paper.PNG", "png")));
               })
            << QStringList{"background-pattern=\"dot\" background-image=\"images/paper.PNG\""}
            << QStringList{} << QStringList{"images/paper.PNG"};

        // The angle is brought into the positive range, -90 + 360 = 270, and is followed by the
        // centre of the shape: 10 + 100 / 2 = 60 and 20 + 50 / 2 = 45.
        QTest::newRow("negative-rotation")
            << SceneSetup([](SceneFixture &f, const QString &) {
                   auto *rect = f.add(new MvRectModel, MvModuleItem::TypeRect);
                   rect->setObjectName("rect-1");
                   rect->setPosition(QPointF(10, 20));
                   rect->setSize(QSizeF(100, 50));
                   rect->setRotation(-90);
               })
            << QStringList{"<rect id=\"rect-1\" x=\"10\" y=\"20\" width=\"100\" height=\"50\" rotate=\"270,60,45\""}
            << QStringList{"transform="} << QStringList{};

        // Both items get an opacity of 0.5, but just the text may carry the attribute; the
        // polyline is there to show that it is left out.
        QTest::newRow("opacity-on-texts-only")
            << SceneSetup([](SceneFixture &f, const QString &) {
                   auto *text = f.add(new MvTextModel, MvModuleItem::TypeText);
                   text->setObjectName("text-1");
                   text->setText(QStringLiteral("hi"));
                   text->setOpacity(0.5);
                   addPolyline(f, "line-1")->setOpacity(0.5);
               })
            << QStringList{"<textarea id=\"text-1\"[^>]* opacity=\"0.5\"[^>]*><tspan>hi</tspan></textarea>"}
            << QStringList{"<polyline[^>]*opacity="} << QStringList{};

        // Equal width and height would allow a circle, yet the item stays an ellipse with both
        // radii written: 100 / 2 = 50 for rx and ry.
        QTest::newRow("ellipse-never-circle")
            << SceneSetup([](SceneFixture &f, const QString &) {
                   auto *oval = f.add(new MvOvalModel, MvModuleItem::TypeOval);
                   oval->setObjectName("oval-1");
                   oval->setSize(QSizeF(100, 100));
               })
            << QStringList{"<ellipse id=\"oval-1\" cx=\"50\" cy=\"50\" rx=\"50\" ry=\"50\" stroke="}
            << QStringList{"<circle"} << QStringList{};

        // An alpha of 128 becomes 128 / 255 = 0.50196, while full alpha is written as 1.00. The
        // brush has one radius for each point, in the same order: 1.5 for "0,0" and 2 for "4,2".
        QTest::newRow("own-kinds")
            << SceneSetup([](SceneFixture &f, const QString &) {
                   auto *brush = f.add(new MvCalligraphyModel, MvModuleItem::TypeCalligraphy);
                   brush->setObjectName("brush-1");
                   brush->setLineColor(QColor(255, 0, 0, 128));
                   brush->setPolygon(QPolygonF({{0, 0}, {4, 2}}));
                   brush->setRadiuses({1.5, 2});
                   auto *revealer = f.add(new MvRevealerModel, MvModuleItem::TypeRevealer);
                   revealer->setObjectName("revealer-1");
                   revealer->setSize(QSizeF(300, 200));
                   revealer->setFillColor(Qt::black);
                   auto *video = f.add(new MvYoutubeModel, MvModuleItem::TypeYoutube);
                   video->setObjectName("youtube-1");
                   video->setSize(QSizeF(320, 180));
                   video->setTitle(QStringLiteral("Clip"));
                   video->setThumbnailUrl(QUrl(QStringLiteral("https://img.example.org/t.jpg")));
               })
            << QStringList{"<brush id=\"brush-1\" stroke=\"rgba\\(255,0,0,0.50196\\)\" points=\"0,0 4,2\" radii=\"1.5 2\"/>",
                           "<revealer id=\"revealer-1\" x=\"0\" y=\"0\" width=\"300\" height=\"200\" fill=\"rgba\\(0,0,0,1.00\\)\"/>",
                           "<youtube id=\"youtube-1\"[^>]* title=\"Clip\" thumbnail=\"https://img.example.org/t.jpg\"/>"}
            << QStringList{"unsupported"} << QStringList{};

        // Dashes are stored in units of length, so the pattern 2,1 is multiplied by the line width
        // 2 to give "4,2". Nodes are running offsets: the last row node equals the height 60, the
        // last column node the width 200. Cells follow the list of texts and not the grid: a 2 by
        // 2 table with three texts writes three cells, the blank one in the middle included so
        // that later texts keep their place.
        QTest::newRow("table")
            << SceneSetup([](SceneFixture &f, const QString &) {
                   auto *table = f.add(new MvTableModel, MvModuleItem::TypeTable);
                   table->setObjectName("table-1");
                   table->setPosition(QPointF(10, 20));
                   table->setSize(QSizeF(200, 60));
                   table->setColumnNodes({80, 200});
                   table->setRowNodes({30, 60});
                   table->setMinCellWidth(40);
                   table->setMinRowHeights({30, 30});
                   table->setContentTexts({QStringLiteral("a"), QString(), QStringLiteral("x < y")});
                   table->setLineColor(Qt::black);
                   table->setLineWidth(2);
                   table->setDashPattern({2, 1});
                   table->setFillColor(Qt::transparent);
               })
            << QStringList{"<table id=\"table-1\" x=\"10\" y=\"20\" width=\"200\" height=\"60\" "
                           "stroke=\"rgba\\(0,0,0,1.00\\)\" stroke-width=\"2\" fill=\"rgba\\(0,0,0,0.00\\)\" "
                           "stroke-dasharray=\"4,2\" row-nodes=\"30 60\" column-nodes=\"80 200\" "
                           "min-row-heights=\"30 30\" min-cell-width=\"40\">\\s*<cell>a</cell>\\s*<cell/>"
                           "\\s*<cell>x &lt; y</cell>\\s*</table>"}
            << QStringList{"unsupported", "stroke-linecap", "rx="} << QStringList{};

        // The files go into a folder named after the item, with their letter case kept. The main
        // file appears both as src and among the assets. QQuaternion takes its scalar first, so
        // -0.5 in second place is x and the written order is scalar, x, y, z.
        QTest::newRow("model3d")
            << SceneSetup([](SceneFixture &f, const QString &folder) {
                   auto *model = f.add(new MvThreeDModel, MvModuleItem::TypeThreeD);
                   model->setObjectName("model-1");
                   model->setSize(QSizeF(300, 300));
                   const QUrl obj = QUrl::fromLocalFile(writeMedia(folder, "Cube.OBJ", "v 0 0 0\n"));
                   const QUrl mtl = QUrl::fromLocalFile(writeMedia(folder, "cube.mtl", "newmtl a\n"));
                   model->setUrl(obj);
                   model->setAssets({obj, mtl});
                   model->setRotations(QQuaternion(0.5f, -0.5f, 0.5f, 0.5f));
               })
            << QStringList{"<model3d id=\"model-1\" x=\"0\" y=\"0\" width=\"300\" height=\"300\" "
                           "src=\"models/model-1/Cube.OBJ\" rotations=\"0.5,-0.5,0.5,0.5\">"
                           "\\s*<asset src=\"models/model-1/Cube.OBJ\"/>"
                           "\\s*<asset src=\"models/model-1/cube.mtl\"/>\\s*</model3d>"}
            << QStringList{} << QStringList{"models/model-1/Cube.OBJ", "models/model-1/cube.mtl"};

        // An item name that is no plain folder name gives its files a folder of their own.
        QTest::newRow("model3d-hostile-name")
            << SceneSetup([](SceneFixture &f, const QString &folder) {
                   auto *model = f.add(new MvThreeDModel, MvModuleItem::TypeThreeD);
                   model->setObjectName("../../evil");
                   const QUrl obj = QUrl::fromLocalFile(writeMedia(folder, "a.obj", "v 0 0 0\n"));
                   model->setUrl(obj);
                   model->setAssets({obj});
               })
            << QStringList{"<model3d id=\"../../evil\"[^>]* src=\"models/[^/\"]+/a.obj\""}
            << QStringList{"evil/a.obj"} << QStringList{};

        // The newline turns into a tbreak between two tspans. addMemo() sets a size of 300 by 300,
        // so the absent patterns show that it is left out on purpose and not for lack of a value.
        QTest::newRow("memo-plain")
            << SceneSetup([](SceneFixture &f, const QString &) {
                   addMemo(f)->setText(QStringLiteral("one\ntwo"));
               })
            << QStringList{"<memo id=\"memo-1\" x=\"10\" y=\"20\" background=\"sky_blue\"",
                           "<tspan>one</tspan><tbreak/><tspan>two</tspan></memo>"}
            << QStringList{"<memo[^>]*width=", "<memo[^>]*height="} << QStringList{};

        // The HTML has to be taken apart into styled spans. An escaped "<" in the output would
        // mean that the markup was stored as plain text.
        QTest::newRow("memo-rich")
            << SceneSetup([](SceneFixture &f, const QString &) {
                   MvMemoModel *memo = addMemo(f);
                   memo->setIsRichText(true);
                   memo->setText(QStringLiteral("<p>plain <b>bold</b></p>"));
               })
            << QStringList{"<tspan font-weight=\"bold\">bold</tspan>"}
            << QStringList{"&lt;", "<tspan>&lt;"} << QStringList{};

        // A reader on a case-sensitive file system would not find Photo.jpg, so the attribute and
        // the entry must both keep the suffix as it is.
        QTest::newRow("image-suffix-case-kept")
            << SceneSetup([](SceneFixture &f, const QString &folder) {
                   auto *image = f.add(new MvImageModel, MvModuleItem::TypeImage);
                   image->setObjectName("image-1");
                   image->setSize(QSizeF(100, 100));
                   image->setUrl(QUrl::fromLocalFile(writeMedia(folder, "Photo.JPG", "jpeg")));
                   image->setFileName(QStringLiteral("images/Photo.JPG"));
               })
            << QStringList{"<image id=\"image-1\"[^>]* src=\"images/Photo.JPG\""}
            << QStringList{"Photo.jpg"} << QStringList{"images/Photo.JPG"};

        // No file name is set on the model, so the entry takes its name from the file on disk and
        // goes under audios/. The size is written as its letter.
        QTest::newRow("audio-size")
            << SceneSetup([](SceneFixture &f, const QString &folder) {
                   auto *audio = f.add(new MvAudioModel, MvModuleItem::TypeAudio);
                   audio->setObjectName("audio-1");
                   audio->setPosition(QPointF(5, 6));
                   audio->setUrl(QUrl::fromLocalFile(writeMedia(folder, "talk.mp3", "mp3")));
                   audio->setTitle(QStringLiteral("Talk"));
                   audio->setAudioSize(MvAudioModel::SizeL);
               })
            << QStringList{"<audio id=\"audio-1\" x=\"5\" y=\"6\" title=\"Talk\" src=\"audios/talk.mp3\" size=\"L\"/>"}
            << QStringList{} << QStringList{"audios/talk.mp3"};

        // Names that are plain relative paths are used as entry names unchanged, and the attribute
        // lists them in slide order, separated by commas.
        QTest::newRow("slides")
            << SceneSetup([](SceneFixture &f, const QString &folder) {
                   addSlides(f, folder, {"slides/a.png", "slides/b.png"});
               })
            << QStringList{"document-page=\"slides/a.png,slides/b.png\""} << QStringList{}
            << QStringList{"slides/a.png", "slides/b.png"};

        // A name that climbs out with ".." or starts at the root is replaced by images/ plus the
        // name of the file on disk, hence slide1.png and slide2.png. The third name is harmless
        // and is kept, although its file is slide3.png.
        QTest::newRow("slides-hostile-names")
            << SceneSetup([](SceneFixture &f, const QString &folder) {
                   addSlides(f, folder, {"../../evil.png", "/etc/abs.png", "ok/c.png"});
               })
            << QStringList{"document-page=\"images/slide1.png,images/slide2.png,ok/c.png\""}
            << QStringList{"\\.\\./", "document-page=\"/"}
            << QStringList{"images/slide1.png", "images/slide2.png", "ok/c.png"};

        // A bookmark stores its target in url, other items in link. The address without a scheme
        // is dropped: the last pattern wants points straight after the id, which leaves no room
        // for a link attribute.
        QTest::newRow("links")
            << SceneSetup([](SceneFixture &f, const QString &) {
                   auto *card = f.add(new MvBookmarkModel, MvModuleItem::TypeBookmark);
                   card->setObjectName("card-1");
                   card->setLinkUrl(QUrl(QStringLiteral("https://example.org/a")));
                   addPolyline(f, "line-1")->setLinkUrl(QUrl(QStringLiteral("https://example.org/b")));
                   addPolyline(f, "line-2")->setLinkUrl(QUrl(QStringLiteral("example.org/c")));
               })
            << QStringList{"<linkcard id=\"card-1\"[^>]* url=\"https://example.org/a\"",
                           "<polyline id=\"line-1\" link=\"https://example.org/b\"",
                           "<polyline id=\"line-2\" points="}
            << QStringList{"example.org/c"} << QStringList{};

        // The figure is recognised by its resource address: "cube_big_normal.svg" gives the type
        // "cube", and a polygon3d element is written in place of an image.
        QTest::newRow("built-in-figure")
            << SceneSetup([](SceneFixture &f, const QString &) {
                   auto *figure = f.add(new MvVectorImageModel, MvModuleItem::TypeVectorImage);
                   figure->setObjectName("figure-1");
                   figure->setSize(QSizeF(200, 200));
                   figure->setUrl(QUrl(QStringLiteral("qrc:/image/button/Geo_3D/cube_big_normal.svg")));
                   figure->setFileName(QStringLiteral("cube.svg"));
               })
            << QStringList{"<polygon3d threedimen-type=\"cube\" id=\"figure-1\""}
            << QStringList{"<image "} << QStringList{};

        // Counterpart of the row above: the file is also called cube.svg, but it lies in the
        // user's folder, so it must be stored as an image with its own entry.
        QTest::newRow("user-drawing")
            << SceneSetup([](SceneFixture &f, const QString &folder) {
                   auto *drawing = f.add(new MvVectorImageModel, MvModuleItem::TypeVectorImage);
                   drawing->setObjectName("drawing-1");
                   drawing->setSize(QSizeF(100, 100));
                   drawing->setUrl(QUrl::fromLocalFile(writeMedia(folder, "cube.svg", StarSvg)));
                   drawing->setFileName(QStringLiteral("images/cube.svg"));
               })
            << QStringList{"<image id=\"drawing-1\"[^>]* src=\"images/cube.svg\"/>"}
            << QStringList{"polygon3d", "threedimen-type"} << QStringList{"images/cube.svg"};
    }

    void mainXml()
    {
        QFETCH(SceneSetup, setup);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        QFETCH(QStringList, entries);
        const Saved saved = save(setup);
        // Checked first, so that a failed save shows the writer's own messages and not just a
        // pattern that did not match.
        QVERIFY2(saved.errors.isEmpty(), qPrintable(saved.errors.join('\n')));
        QVERIFY(!saved.xml.isEmpty());
        for (const QString &pattern : present) {
            QVERIFY2(QRegularExpression(pattern).match(saved.xml).hasMatch(),
                     qPrintable(pattern + QStringLiteral("\nnot in:\n") + saved.xml));
        }
        for (const QString &pattern : absent) {
            QVERIFY2(!QRegularExpression(pattern).match(saved.xml).hasMatch(),
                     qPrintable(pattern + QStringLiteral("\nfound in:\n") + saved.xml));
        }
        for (const QString &entry : entries)
            QVERIFY2(saved.entries.contains(entry), qPrintable(saved.entries.join(' ')));
        // Applies to the archive of each row, not just those with odd names. The path is split so
        // that ".." counts only as a whole level; a name such as "a..b.png" would pass.
        for (const QString &entry : saved.entries) {
            QVERIFY2(!entry.startsWith(u'/') && !entry.split(u'/').contains(u".."),
                     qPrintable(entry));
        }
    }

    // Tables and 3D models are written like every other kind: a save of them warns of nothing
    // lost (the save flow offers "Save as new file" on any warning).
    void everyKindIsWritten()
    {
        // The table and the model get little more than a name, so this also covers items whose
        // other properties are left at their defaults.
        const Saved saved = save([](SceneFixture &f, const QString &folder) {
            f.add(new MvTableModel, MvModuleItem::TypeTable)->setObjectName("table-1");
            auto *model = f.add(new MvThreeDModel, MvModuleItem::TypeThreeD);
            model->setObjectName("model-1");
            model->setUrl(QUrl::fromLocalFile(writeMedia(folder, "a.obj", "v 0 0 0\n")));
            addPolyline(f, "line-1");
        });
        QVERIFY(saved.errors.isEmpty());
        // Compared with an empty list and not merely tested for emptiness, so that a failure
        // prints the warning that turned up.
        QCOMPARE(saved.warnings, QStringList());
        QVERIFY(saved.xml.contains("<polyline id=\"line-1\""));
        QVERIFY(saved.xml.contains("<table id=\"table-1\""));
        QVERIFY(saved.xml.contains("<model3d id=\"model-1\""));
    }

    // The drawing stored for a vector image is the drawing as shown, so it reloads as the
    // user left it; saving it twice keeps it a drawing.
    void userDrawingIsStoredAsShown()
    {
        QString source;
        // Capturing by reference is fine here, because save() runs the setup before it returns and
        // does not keep it.
        const Saved saved = save([&source](SceneFixture &f, const QString &folder) {
            auto *drawing = f.add(new MvVectorImageModel, MvModuleItem::TypeVectorImage);
            drawing->setObjectName("drawing-1");
            drawing->setSize(QSizeF(100, 100));
            source = writeMedia(folder, "star.svg", StarSvg);
            drawing->setUrl(QUrl::fromLocalFile(source));
            // The source file is filled with #ffcc00. Finding #123456 in the entry therefore
            // proves that the drawing was written with its changed colour and not copied from
            // disk.
            drawing->setFillColor(QColor(0x12, 0x34, 0x56));
        });
        QVERIFY(saved.errors.isEmpty());
        const QByteArray stored = entryData(saved.archive, QStringLiteral("images/star.svg"));
        QVERIFY2(stored.contains("<svg"), stored.constData());
        QVERIFY2(stored.contains("#123456"), stored.constData());

        // Saved again from the stored drawing (as after a reload): still an image of it.
        const QString reloaded = newFolder() + QStringLiteral("/star.svg");
        QVERIFY(writeAll(reloaded, stored));
        const Saved again = save([&reloaded](SceneFixture &f, const QString &) {
            auto *drawing = f.add(new MvVectorImageModel, MvModuleItem::TypeVectorImage);
            drawing->setObjectName("drawing-1");
            drawing->setSize(QSizeF(100, 100));
            drawing->setUrl(QUrl::fromLocalFile(reloaded));
            drawing->setFileName(QStringLiteral("images/star.svg"));
        });
        QVERIFY(again.xml.contains("src=\"images/star.svg\""));
        QVERIFY(!again.xml.contains("polygon3d"));
        QVERIFY(entryData(again.archive, QStringLiteral("images/star.svg")).contains("#123456"));
    }

    // Written and read back by the own-format reader, then written again from what it read:
    // a user's drawing stays a drawing, a medium with an upper-case suffix is found again, a
    // rich note stays rich, and a link survives.
    void survivesSaveLoadCycles()
    {
        const Saved first = save([](SceneFixture &f, const QString &folder) {
            auto *drawing = f.add(new MvVectorImageModel, MvModuleItem::TypeVectorImage);
            drawing->setObjectName("drawing-1");
            drawing->setSize(QSizeF(100, 100));
            drawing->setUrl(QUrl::fromLocalFile(writeMedia(folder, "star.svg", StarSvg)));
            drawing->setFillColor(QColor(0x12, 0x34, 0x56));
            auto *image = f.add(new MvImageModel, MvModuleItem::TypeImage);
            image->setObjectName("image-1");
            image->setSize(QSizeF(100, 100));
            QImage pixels(4, 4, QImage::Format_ARGB32);
            pixels.fill(Qt::red);
            const QString photo = folder + QStringLiteral("/Photo.PNG");
            // The format is named outright, so writing the picture does not hang on the upper-case
            // suffix that this item is meant to carry through.
            pixels.save(photo, "PNG");
            image->setUrl(QUrl::fromLocalFile(photo));
            MvMemoModel *memo = addMemo(f);
            memo->setIsRichText(true);
            memo->setText(QStringLiteral("<p>plain <b>bold</b></p>"));
            MvPolylineModel *line = addPolyline(f, "line-1");
            line->setLinkUrl(QUrl(QStringLiteral("https://example.org/b")));
            // One line has a tip at its start, the other a different tip at its end. Mixing up the
            // ends, or giving a tip to both, would show in the checks below.
            line->setStartTip(MvStrokeShapeModel::LineTipArrow);
            addPolyline(f, "line-2")->setEndTip(MvStrokeShapeModel::LineTipBar);
        });
        QVERIFY2(first.errors.isEmpty(), qPrintable(first.errors.join('\n')));

        // The first round reads the archive saved above and writes cycle1.mirvale; the second
        // reads that file and stops after the checks. Losses that appear only when a loaded scene
        // is saved again come to light in round two.
        for (int cycle = 1; cycle <= 2; ++cycle) {
            // Created anew for each round and before the reader, so that the module is still alive
            // when the reader is destroyed.
            QmlRegistry registry(Models);
            MvMvlReader reader;
            reader.setModule(registry.module.get());
            DocumentJobSpy<MvDocumentReader> spy(&reader);
            const QString archive = cycle == 1 ? first.archive : m_root.filePath("cycle1.mirvale");
            reader.start(QUrl::fromLocalFile(archive), &m_context);
            QVERIFY(QTest::qWaitFor([&] { return spy.stopped.count() > 0; }, 60000));
            QVERIFY2(spy.scene(), qPrintable(spy.errors().join('\n')));
            MvPageModel *page = spy.scene()->page(0);
            QVERIFY(page);
            // Items are looked up by object name, so the checks do not depend on their order on
            // the page. Names must be unique, since a later item would replace an earlier one with
            // the same name.
            QMap<QString, MvItemModel *> items;
            for (int i = 0; i < page->items()->count(); ++i)
                items.insert(page->items()->at(i)->objectName(), page->items()->at(i));

            // A missing name yields a null pointer, which qobject_cast passes on, so an absent
            // item and one of the wrong kind both fail at the next check. The message then lists
            // the names that were found.
            auto *drawing = qobject_cast<MvVectorImageModel *>(items.value("drawing-1"));
            QVERIFY2(drawing, qPrintable(QStringList(items.keys()).join(' ')));
            QVERIFY(drawing->url().isLocalFile());
            // The colour is looked for in the unpacked file and not in a property of the model,
            // since the stored drawing is what carries it.
            QVERIFY(readAll(drawing->url().toLocalFile()).contains("#123456"));
            auto *image = qobject_cast<MvImageModel *>(items.value("image-1"));
            QVERIFY(image);
            QVERIFY2(QFileInfo::exists(image->url().toLocalFile()), qPrintable(image->url().toString()));
            QVERIFY(image->url().toLocalFile().endsWith("Photo.PNG"));
            auto *memo = qobject_cast<MvMemoModel *>(items.value("memo-1"));
            QVERIFY(memo);
            QVERIFY(memo->isRichText());
            // Bold text comes back as the style "font-weight:700" and not as the b tag that was
            // set, so the check looks for the weight.
            QVERIFY2(memo->text().contains("font-weight:700"), qPrintable(memo->text()));
            QVERIFY(items.value("line-1"));
            QCOMPARE(items.value("line-1")->linkUrl(), QUrl("https://example.org/b"));
            // Tips chosen for a drawn line come back; the others stay none.
            auto *line = qobject_cast<MvPolylineModel *>(items.value("line-1"));
            auto *other = qobject_cast<MvPolylineModel *>(items.value("line-2"));
            QVERIFY(line && other);
            QCOMPARE(line->startTip(), MvStrokeShapeModel::LineTipArrow);
            QCOMPARE(line->endTip(), MvStrokeShapeModel::LineTipNone);
            QCOMPARE(other->startTip(), MvStrokeShapeModel::LineTipNone);
            QCOMPARE(other->endTip(), MvStrokeShapeModel::LineTipBar);

            if (cycle == 2)
                break;
            // Saved again from the scene the reader made.
            MvMvlWriter writer;
            WriterSpy writerSpy(&writer);
            // The scene still belongs to this round's load, so the writer has to stop before the
            // iteration ends and the spy and reader go away.
            writer.start(spy.scene(), QUrl::fromLocalFile(m_root.filePath("cycle1.mirvale")));
            QVERIFY(QTest::qWaitFor([&] { return writerSpy.stopped.count() > 0; }, 20000));
            QVERIFY2(writerSpy.failed.isEmpty(), qPrintable(writerSpy.errors().join('\n')));
        }
    }

    void builtInFigureNames_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("figure");
        // The name is what precedes "_big_normal.svg" in the resource address. A hyphen is part of
        // it, as in tri-column, and a drawing in the same folder that is no known figure, such as
        // star, is not accepted.
        QTest::newRow("qrc-cube") << "qrc:/image/button/Geo_3D/cube_big_normal.svg" << ""
                                  << "cube";
        QTest::newRow("qrc-tri-column") << "qrc:/image/button/Geo_3D/tri-column_big_normal.svg"
                                        << "tri-column.svg" << "tri-column";
        QTest::newRow("qrc-unknown-figure") << "qrc:/image/button/Geo_3D/star_big_normal.svg"
                                            << "" << "";
        // Without an address a bare "sphere.svg" is enough to name the figure. A local file
        // address overrules such a name, and a folder in front, as in images/cube.svg, marks a
        // packed user drawing.
        QTest::newRow("stored-name-only") << "" << "sphere.svg" << "sphere";
        QTest::newRow("users-file-named-cube") << "file:///home/u/cube.svg" << "cube.svg" << "";
        QTest::newRow("users-file-in-images") << "" << "images/cube.svg" << "";
    }

    void builtInFigureNames()
    {
        QFETCH(QString, url);
        QFETCH(QString, fileName);
        QFETCH(QString, figure);
        // The lookup reads just the address and the file name, so a bare model will do, with no
        // scene, writer or archive around it.
        MvVectorImageModel image;
        image.setUrl(QUrl(url));
        image.setFileName(fileName);
        QCOMPARE(MvMvlWriter::builtInFigure(&image), figure);
    }
};

#include "MvTestFamily.h"
MV_TEST_MAIN(TestMvMvlWriter)
#include "tst_mvmvlwriter.moc"
