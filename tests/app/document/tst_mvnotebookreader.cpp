/*
 * Runs a notebook reader over small archives written on the spot and compares the scene, warnings,
 * errors and progress with what each case expects. A test packs page markup or a list of files
 * into a new archive in a temporary directory, hands its path to read() and inspects the
 * NotebookRead that comes back. That result is shared state: read() deletes the previous scene, so
 * references and item pointers from one read end with the next. The registry made in
 * initTestCase() must exist before the first read. Items are found by the page's name and their
 * own id joined by an underscore, as in p_shape.
 */
#include <QtTest>

#include <QGuiApplication>
#include <QImage>
#include <QQmlExtensionPlugin>
#include <QScreen>
#include <QTemporaryDir>

#include <memory>

#include "DocumentJobSpy.h"
#include "DocumentModels.h"
#include "KelboPolygon.h"
#include "ModelFixture.h"
#include "MvImageModel.h"
#include "MvItemModelList.h"
#include "MvLineModel.h"
#include "MvNotebookReader.h"
#include "MvOvalModel.h"
#include "MvPageModelList.h"
#include "MvPolygonModel.h"
#include "MvPolylineModel.h"
#include "MvTextModel.h"
#include "NotebookFixture.h"

// A statically linked QML plugin has to be imported by name, or the linker may leave it out and
// its types would be unknown at run time.
Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)

Q_DECLARE_METATYPE(NotebookFixture::File)

namespace {

using File = NotebookFixture::File;

// The points of a shape on the page.
QPolygonF pagePoints(MvItemModel *item)
{
    // Polygons and polylines keep their points relative to the item, so the item's position is
    // added: point (0, 0) of an item at (100, 600) becomes (100, 600). Other kinds of item give an
    // empty polygon. The item must not be null, as its position is read whatever the casts say.
    QPolygonF points;
    if (auto *polygon = qobject_cast<MvPolygonModel *>(item))
        points = polygon->points()->polygon();
    else if (auto *polyline = qobject_cast<MvPolylineModel *>(item))
        points = polyline->points()->polygon();
    return points.translated(item->position());
}

// Compares point by point and in order, so the same outline started at another corner counts as
// different. A repeated closing point counts as a point of its own.
bool samePoints(const QPolygonF &a, const QPolygonF &b)
{
    // Must come before the loop, which indexes both polygons with the size of the first.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        // Points come from adding a position to local coordinates, so the distance may be off by a
        // rounding error of up to 1e-6.
        if (QLineF(a.at(i), b.at(i)).length() > 1e-6)
            return false;
    }
    return true;
}

} // namespace

// One read's outcome.
struct NotebookRead
{
    // Null after a refused file or a timeout. The struct does not own it: read() and
    // cleanupTestCase() delete it.
    MvSceneModel *scene = nullptr;
    // Problems the reader passed over while still delivering a scene, in contrast to errors. Tests
    // compare the text and mostly the number too, so an extra warning makes them fail.
    QStringList warnings;
    QStringList errors;
    // The arguments of each progress signal in the order of emission, one inner list per signal.
    QList<QList<QVariant>> progress;

    // Only the missing scene is caught here; the index goes to the page list as it is.
    MvPageModel *page(int index) const { return scene ? scene->pages()->at(index) : nullptr; }
    // Searches the pages in order and returns the first item of that name, or null when there is
    // none. A missing scene also gives null, since the loop condition tests it before asking for
    // the page count.
    MvItemModel *item(const QString &name) const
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
    // Sums the items of all pages; 0 without a scene.
    int itemCount() const
    {
        int count = 0;
        for (int p = 0; scene && p < scene->pageCount(); ++p)
            count += scene->pages()->at(p)->items()->count();
        return count;
    }
};

class TestMvNotebookReader : public QObject
{
    Q_OBJECT

private:
    // Removed with everything in it when the test object is destroyed, so nothing is left behind
    // in the user's own home.
    QTemporaryDir m_home;
    // Holds the notebooks, and also the files placed next to them that a notebook must not be able
    // to reach.
    QTemporaryDir m_files;
    // Supplies the module handed to each reader. It is built in initTestCase() because the home
    // variable has to be set first.
    std::unique_ptr<QmlRegistry> m_registry;
    // Passed to each start() call. As a member it outlasts the reader, which is local to read().
    QObject m_context;
    // Counts up for each new path, so no test or data row finds a file that an earlier one wrote.
    int m_serial = 0;
    // Kept in a member so that read() can return a reference to it. Replacing the pointer frees
    // the struct alone, hence the separate delete of the scene wherever it is replaced or reset.
    std::unique_ptr<NotebookRead> m_last;

    QString newPath(const QString &suffix = QStringLiteral("notebook"))
    {
        // The counter is raised before use, so the first path ends in lesson1.notebook.
        return m_files.filePath(QStringLiteral("lesson%1.%2").arg(++m_serial).arg(suffix));
    }

    // Reads the file at path to its end; the scene lives until the next read.
    const NotebookRead &read(const QString &path)
    {
        // Has to happen before m_last is replaced, as the struct holds the last pointer to the old
        // scene.
        if (m_last)
            delete m_last->scene;
        m_last = std::make_unique<NotebookRead>();
        MvNotebookReader reader;
        reader.setModule(m_registry->module.get());
        // Both spies are connected before start(), so that nothing emitted from within start() is
        // lost. Declared after the reader, they are destroyed before it.
        DocumentJobSpy<MvNotebookReader> spy(&reader);
        QSignalSpy progress(&reader, &MvDocumentReader::progress);
        reader.start(QUrl::fromLocalFile(path), &m_context);
        // Runs the event loop for up to 60 seconds. On a timeout the scene stays null and the one
        // error text makes the tests that expect no errors fail with a readable message.
        if (!spy.stopped.wait(60000)) {
            m_last->errors << QStringLiteral("timeout");
            return *m_last;
        }
        m_last->scene = spy.scene();
        m_last->warnings = spy.warnings();
        m_last->errors = spy.errors();
        // A QSignalSpy is itself a list of argument lists, so the recorded signals are copied out
        // before the spy goes away.
        m_last->progress = progress;
        return *m_last;
    }

    // A notebook of one page with `body` (and the lesson's pictures), read to its end.
    const NotebookRead &readPage(const QString &body,
                                 const QString &svgAttributes = QStringLiteral(
                                     "width=\"1000\" height=\"750\" xml:id=\"p\""))
    {
        const QString path = newPath();
        // Leaves out the first four entries of the lesson's file list and packs the rest, which
        // page bodies refer to by paths such as images/photo.png.
        QList<File> pictures = NotebookFixture::lesson().mid(4);
        // QVERIFY returns without a value and so can't be used in a function that returns a
        // reference; qFatal ends the program instead.
        if (!NotebookFixture::writeNotebook(path, {NotebookFixture::page(body, svgAttributes)},
                                            pictures))
            qFatal("the notebook is written");
        return read(path);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Without both directories the later paths would be of no use, so this is checked before
        // anything is built on them.
        QVERIFY(m_home.isValid() && m_files.isValid());
        // Set before the registry and the first reader exist, so that code asking for the home
        // directory from then on gets the temporary one.
        qputenv("MIRVALE_HOME", m_home.path().toUtf8());
        // Lists the item types that the pages in these tests can produce.
        m_registry = std::make_unique<QmlRegistry>(DocumentModels::of(
            {MvModuleItem::TypePolyline, MvModuleItem::TypePolygon, MvModuleItem::TypeLine,
             MvModuleItem::TypeOval, MvModuleItem::TypeText, MvModuleItem::TypeImage,
             MvModuleItem::TypeVectorImage}));
    }

    void cleanupTestCase()
    {
        // The last scene has no following read() to delete it. It is deleted here while the
        // registry is still alive.
        if (m_last)
            delete m_last->scene;
        m_last.reset();
    }

    // ---- a whole lesson ----

    void readsEveryKindOfContent()
    {
        const QString path = newPath();
        QVERIFY(NotebookFixture::writeLesson(path));
        const NotebookRead &result = read(path);
        QVERIFY2(result.errors.isEmpty(), qPrintable(result.errors.join('\n')));
        QVERIFY2(result.warnings.isEmpty(), qPrintable(result.warnings.join('\n')));
        QVERIFY(result.scene);
        QCOMPARE(result.scene->pageCount(), 3);

        // Pages: their names, frames and backgrounds.
        QCOMPARE(result.page(0)->objectName(), QStringLiteral("shapes"));
        // The page's declared size becomes its frame, starting at the origin.
        QCOMPARE(result.page(0)->visibleRect(), QRectF(0, 0, 1000, 750));
        QCOMPARE(result.page(0)->backgroundColor(), QColor(0xd9, 0xd9, 0xd9));
        QCOMPARE(result.page(1)->backgroundColor(), QColor(Qt::white));
        QCOMPARE(result.page(2)->backgroundColor(), QColor(0xff, 0xee, 0xdd));
        // The last page has no size: the screen's decides the scene's viewport.
        const QSizeF screen = QGuiApplication::primaryScreen()->size();
        QCOMPARE(result.page(2)->visibleRect(), QRectF(QPointF(), screen));
        QCOMPARE(result.scene->viewport(), screen);

        // The texture lies under everything else of its page, and is no item of the defs.
        const MvItemModelList *first = result.page(0)->items();
        // The exact count catches a texture that is added twice or also shows up as an ordinary
        // picture. Index 0 is the lowest item in the stack.
        QCOMPARE(first->count(), 10);
        auto *paper = qobject_cast<MvImageModel *>(first->at(0));
        QVERIFY(paper);
        QCOMPARE(paper->objectName(), QStringLiteral("shapes_paperImage"));
        QCOMPARE(paper->size(), QSizeF(1000, 750));

        // Shapes, named after their page, with what the foreground group hands down.
        auto *rule = qobject_cast<MvLineModel *>(result.item(QStringLiteral("shapes_rule")));
        QVERIFY(rule);
        QCOMPARE(rule->lineColor(), QColor(Qt::blue));
        QCOMPARE(rule->lineWidth(), 6.0);
        auto *stroke = qobject_cast<MvPolylineModel *>(result.item(QStringLiteral("shapes_stroke")));
        QVERIFY(stroke);
        QCOMPARE(stroke->lineColor(), QColor(Qt::red));
        // An open stroke keeps its three points, while the triangle below repeats its first point
        // at the end and so has four.
        QVERIFY(samePoints(pagePoints(stroke), QPolygonF({{100, 600}, {200, 650}, {300, 600}})));
        auto *triangle = qobject_cast<MvPolygonModel *>(result.item(QStringLiteral("shapes_triangle")));
        QVERIFY(triangle);
        QCOMPARE(triangle->fillColor(), QColor(0x00, 0xaa, 0x00));
        QVERIFY(samePoints(pagePoints(triangle),
                           QPolygonF({{600, 500}, {800, 500}, {700, 650}, {600, 500}})));
        auto *sun = qobject_cast<MvOvalModel *>(result.item(QStringLiteral("shapes_sun")));
        QVERIFY(sun);
        // The expected rectangle has its centre at (770 + 80, 90 + 60) = (850, 150), with radii of
        // 80 and 60.
        QCOMPARE(QRectF(sun->position(), sun->size()), QRectF(770, 90, 160, 120));

        // A text box of the width the program edits it in, centred, where its transform puts it.
        auto *title = qobject_cast<MvTextModel *>(result.item(QStringLiteral("shapes_title")));
        QVERIFY(title);
        QVERIFY(title->isAreaStyle());
        QCOMPARE(title->text(), QStringLiteral("Fractions"));
        QCOMPARE(title->size(), QSizeF(400, 60));
        QCOMPARE(title->position(), QPointF(300, 80));
        QCOMPARE(title->alignment(), MvTextModel::Alignment(Qt::AlignHCenter));

        // Pictures from the archive, raster and vector.
        auto *photo = qobject_cast<MvImageModel *>(result.item(QStringLiteral("shapes_photo")));
        QVERIFY(photo);
        QCOMPARE(photo->type(), MvModuleItem::TypeImage);
        QCOMPARE(photo->fileName(), QStringLiteral("images/photo.png"));
        // The file keeps its own 60 by 40 pixels; the display size of 300 by 200 belongs to the
        // item alone.
        QCOMPARE(QImage(photo->url().toLocalFile()).size(), QSize(60, 40));
        QCOMPARE(QRectF(photo->position(), photo->size()), QRectF(80, 150, 300, 200));
        MvItemModel *badge = result.item(QStringLiteral("shapes_badge"));
        QVERIFY(badge);
        QCOMPARE(badge->type(), MvModuleItem::TypeVectorImage);

        // The group of two.
        MvItemModel *left = result.item(QStringLiteral("shapes_left"));
        MvItemModel *right = result.item(QStringLiteral("shapes_right"));
        QVERIFY(left && right);
        // Tested first, because two items without a group would also have equal, empty names.
        QVERIFY(!left->groupName().isEmpty());
        QCOMPARE(right->groupName(), left->groupName());
        QVERIFY(photo->groupName().isEmpty());

        // Page 2: the masked half of a picture, and a locked shape with its web link.
        auto *half = qobject_cast<MvImageModel *>(result.item(QStringLiteral("masks_half")));
        QVERIFY(half);
        QCOMPARE(QRectF(half->position(), half->size()), QRectF(300, 100, 200, 200));
        // The clip is given in fractions of the picture: it starts halfway across, is half as wide
        // and has the full height, which means the right half.
        QCOMPARE(half->sourceClipRect(), QRectF(0.5, 0, 0.5, 1));
        // The item keeps both files: sourceUrl names the whole picture and url the cut one.
        QCOMPARE(half->sourceUrl().fileName(), QStringLiteral("halves.png"));
        const QImage cropped(half->url().toLocalFile());
        QCOMPARE(cropped.size(), QSize(20, 20));
        // Two opposite corners are blue, so the cut took the blue half and no column of the red
        // one.
        QCOMPARE(cropped.pixelColor(0, 0), QColor(Qt::blue));
        QCOMPARE(cropped.pixelColor(19, 19), QColor(Qt::blue));
        MvItemModel *arrow = result.item(QStringLiteral("masks_arrow"));
        QVERIFY(arrow);
        QVERIFY(arrow->isLocked());
        QCOMPARE(arrow->linkUrl(), QUrl(QStringLiteral("https://example.org/lesson")));
        QCOMPARE(result.page(2)->items()->count(), 0);

        // Progress runs through the pages to the end.
        QVERIFY(!result.progress.isEmpty());
        // Compares the two arguments of the final signal, the value reached and the value to
        // reach, without fixing how many signals there are.
        const QList<QVariant> last = result.progress.constLast();
        QCOMPARE(last.at(0).toInt(), last.at(1).toInt());
    }

    // ---- the page content's edge cases ----

    void readsPageContent_data()
    {
        // Each row gives a page body, the number of items it must produce and its one warning. An
        // empty warning means that the reader must give none.
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("items");
        QTest::addColumn<QString>("warning");

        // In this row and the next the path data is plain; the extra attribute alone makes the
        // reader leave the path out with a warning.
        QTest::newRow("curved path") << "<path d=\"M 0 0 L 10 0\" lineType=\"curve\"/>" << 0
                                     << "unsupported svg tag path";
        QTest::newRow("arc path") << "<path d=\"M 0 0 L 10 0\" sweepAngle=\"90\"/>" << 0
                                  << "unsupported svg tag path";
        QTest::newRow("unknown tag") << "<circle cx=\"5\" cy=\"5\" r=\"5\"/>" << 0
                                     << "unsupported svg tag circle";
        // A title is skipped silently, unlike an unknown tag, and the line after it is still read.
        QTest::newRow("title") << "<title>Page</title><line x1=\"0\" y1=\"0\" x2=\"5\" y2=\"5\"/>"
                               << 1 << "";
        // The whole group is left out, so the line inside it doesn't count. The metafile group in
        // the next row does let its line through.
        QTest::newRow("other group class")
            << "<g class=\"annotation\"><line x1=\"0\" y1=\"0\" x2=\"5\" y2=\"5\"/></g>" << 0
            << "unsupported notebook class annotation";
        QTest::newRow("metafile group")
            << "<g class=\"metafile\"><line x1=\"0\" y1=\"0\" x2=\"5\" y2=\"5\"/></g>" << 1 << "";
        // Only the link is dropped; the ellipse itself stays.
        QTest::newRow("relative shortcut")
            << "<ellipse cx=\"5\" cy=\"5\" rx=\"5\" ry=\"5\" shortcut=\"page2.notebook\"/>" << 1
            << "unsupported link url scheme";
        // Two textures, each shown by its own rectangle, still give a single item and no warning.
        // The row doesn't say which of the two pictures it is.
        QTest::newRow("two patterns in defs")
            << "<defs><pattern id=\"a\" class=\"st_texture\"><image xlink:href=\"images/paper.png\" "
               "width=\"10\" height=\"10\"/></pattern><pattern id=\"b\" class=\"st_texture\">"
               "<image xlink:href=\"images/photo.png\" width=\"10\" height=\"10\"/></pattern></defs>"
               "<rect style=\"fill:url(#a);\"/><rect style=\"fill:url(#b);\"/>"
            << 1 << "";
        // The second rectangle with the same pattern adds no second item.
        QTest::newRow("pattern shown once")
            << "<defs><pattern id=\"a\" class=\"st_texture\"><image xlink:href=\"images/paper.png\" "
               "width=\"10\" height=\"10\"/></pattern></defs>"
               "<rect style=\"fill:url(#a);\"/><rect style=\"fill:url(#a);\"/>"
            << 1 << "";
        // Defining a pattern is not enough: without a rectangle filled with it there is no item.
        QTest::newRow("pattern never shown")
            << "<defs><pattern id=\"a\" class=\"st_texture\"><image xlink:href=\"images/paper.png\" "
               "width=\"10\" height=\"10\"/></pattern></defs>"
            << 0 << "";
        // A hundred open groups must lead to one warning and not to one per level, and the line at
        // the bottom is not reached. The outer QString turns the joined parts into the exact type
        // of the column.
        QTest::newRow("groups nested beyond reason")
            << QString(QStringLiteral("<g>").repeated(100) + QStringLiteral("<line/>")
                       + QStringLiteral("</g>").repeated(100))
            << 0 << "elements nested too deeply: g";
    }

    void readsPageContent()
    {
        QFETCH(QString, body);
        QFETCH(int, items);
        QFETCH(QString, warning);
        const NotebookRead &result = readPage(body);
        QVERIFY2(result.errors.isEmpty(), qPrintable(result.errors.join('\n')));
        QCOMPARE(result.scene->pageCount(), 1);
        QCOMPARE(result.itemCount(), items);
        // Compares the whole list, so a repeated or additional warning fails as well.
        QCOMPARE(result.warnings, warning.isEmpty() ? QStringList() : QStringList(warning));
    }

    void readsPathData_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QPolygonF>("points");
        // Three different points with a closing z give four points, the first one repeated.
        QTest::newRow("closed") << "M 0 0 L 10 0 L 10 10 z"
                                << QPolygonF({{0, 0}, {10, 0}, {10, 10}, {0, 0}});
        // With only two points the z adds nothing, as there is no area to close.
        QTest::newRow("two points stay open") << "M 0 0 L 10 0 z" << QPolygonF({{0, 0}, {10, 0}});
        // The pair "10,5" is not split at its comma and drops out, leaving (0, 0), (20, 0) and
        // (20, 20). There is no z, yet the filled shape is closed with a fourth point.
        QTest::newRow("pair without a blank skipped")
            << "M 0 0 L 10,5 L 20 0 L 20 20" << QPolygonF({{0, 0}, {20, 0}, {20, 20}, {0, 0}});
        // Only the bad number is replaced, not the pair: "inf 0" becomes (0, 0) and "5 nan"
        // becomes (5, 0). The closing point follows.
        QTest::newRow("infinite numbers are 0") << "M 0 0 L inf 0 L 5 nan"
                                                << QPolygonF({{0, 0}, {0, 0}, {5, 0}, {0, 0}});
    }

    void readsPathData()
    {
        QFETCH(QString, data);
        QFETCH(QPolygonF, points);
        // The fill matters: the result is expected to be a polygon, not a polyline, even for two
        // points.
        const NotebookRead &result = readPage(
            QStringLiteral("<path xml:id=\"shape\" d=\"%1\" fill=\"#ff0000\"/>").arg(data));
        QVERIFY2(result.errors.isEmpty(), qPrintable(result.errors.join('\n')));
        auto *shape = qobject_cast<MvPolygonModel *>(result.item(QStringLiteral("p_shape")));
        QVERIFY(shape);
        const QPolygonF read = pagePoints(shape);
        QVERIFY2(samePoints(read, points), qPrintable(QDebug::toString(read)));
    }

    void flipsImages_data()
    {
        QTest::addColumn<QString>("transform");
        QTest::addColumn<int>("flip");
        QTest::addColumn<QPointF>("position");
        // The image stands at (10, 20). With the flip its translation by 100 is ignored, so it
        // stays there and doesn't move to (110, 20).
        QTest::newRow("mirrored, its translation dropped")
            << "translate(100,0) scale(-1,1)" << int(MvImageModel::FlipHorizontal) << QPointF(10, 20);
        QTest::newRow("upside down") << "scale(1,-1)" << int(MvImageModel::FlipVertical) << QPointF(10, 20);
        // The scales multiply: horizontally -1 times -1 is 1, which cancels out, and vertically -1
        // times 1 is -1, which leaves one vertical flip.
        QTest::newRow("both, twice horizontally") << "scale(-1,-1) scale(-1,1)"
                                                  << int(MvImageModel::FlipVertical) << QPointF(10, 20);
        // Without a flip the translation counts: (10 + 5, 20 + 5) = (15, 25). The factor 2 changes
        // neither the flip nor the position.
        QTest::newRow("scale alone ignored") << "translate(5,5) scale(2,2)"
                                             << int(MvImageModel::FlipNone) << QPointF(15, 25);
    }

    void flipsImages()
    {
        QFETCH(QString, transform);
        QFETCH(int, flip);
        QFETCH(QPointF, position);
        // The second image proves that the dropped translation was the flipped image's alone.
        const NotebookRead &result = readPage(
            QStringLiteral("<image xml:id=\"pic\" xlink:href=\"images/photo.png\" x=\"10\" y=\"20\" "
                           "width=\"60\" height=\"40\" transform=\"%1\"/>"
                           "<image xml:id=\"next\" xlink:href=\"images/photo.png\" x=\"0\" y=\"0\" "
                           "width=\"60\" height=\"40\" transform=\"translate(7,8)\"/>")
                .arg(transform));
        QVERIFY2(result.errors.isEmpty(), qPrintable(result.errors.join('\n')));
        auto *image = qobject_cast<MvImageModel *>(result.item(QStringLiteral("p_pic")));
        QVERIFY(image);
        QCOMPARE(int(image->flipMode()), flip);
        QCOMPARE(image->position(), position);
        // The second image starts at (0, 0), so its position is its own translation and nothing
        // carried over.
        QCOMPARE(result.item(QStringLiteral("p_next"))->position(), QPointF(7, 8));
    }

    void readsLinks_data()
    {
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<QUrl>("link");
        QTest::addColumn<bool>("warned");
        // Web addresses are kept as links without a warning. The rows for a relative name, a local
        // file and a script expect an empty link and a warning.
        QTest::newRow("https") << "https://example.org/a" << QUrl("https://example.org/a") << false;
        QTest::newRow("http") << "http://example.org/b" << QUrl("http://example.org/b") << false;
        QTest::newRow("other notebook") << "page2.notebook" << QUrl() << true;
        QTest::newRow("local file") << "file:///etc/passwd" << QUrl() << true;
        QTest::newRow("script") << "javascript:alert(1)" << QUrl() << true;
    }

    void readsLinks()
    {
        QFETCH(QString, shortcut);
        QFETCH(QUrl, link);
        QFETCH(bool, warned);
        const NotebookRead &result = readPage(
            QStringLiteral("<ellipse xml:id=\"o\" rx=\"5\" ry=\"5\" shortcut=\"%1\"/>").arg(shortcut));
        MvItemModel *item = result.item(QStringLiteral("p_o"));
        // The ellipse must exist in every row, as a refused link costs the item nothing but its
        // link.
        QVERIFY(item);
        QCOMPARE(item->linkUrl(), link);
        QCOMPARE(result.warnings.contains(QStringLiteral("unsupported link url scheme")), warned);
    }

    void groupsNestedGroupsOnce()
    {
        const NotebookRead &result = readPage(QStringLiteral(
            "<g class=\"group\">"
            "  <line xml:id=\"a\" x1=\"0\" y1=\"0\" x2=\"5\" y2=\"5\"/>"
            "  <g class=\"group\">"
            "    <line xml:id=\"b\" x1=\"0\" y1=\"0\" x2=\"5\" y2=\"5\"/>"
            "    <line xml:id=\"c\" x1=\"0\" y1=\"0\" x2=\"5\" y2=\"5\"/>"
            "  </g>"
            "</g>"));
        // An item belongs to one group at most. The outer group would take b and c a second time,
        // so it is given up altogether: b and c keep the inner group's name and a stays ungrouped.
        // The exact list also shows that the warning comes once, not once per item.
        QCOMPARE(result.warnings, QStringList(QStringLiteral("item can't be in multiple groups")));
        MvItemModel *a = result.item(QStringLiteral("p_a"));
        MvItemModel *b = result.item(QStringLiteral("p_b"));
        MvItemModel *c = result.item(QStringLiteral("p_c"));
        QVERIFY(a && b && c);
        QVERIFY(!b->groupName().isEmpty());
        QCOMPARE(c->groupName(), b->groupName());
        QVERIFY(a->groupName().isEmpty());
    }

    void alignsByJustification_data()
    {
        QTest::addColumn<QString>("justification");
        QTest::addColumn<int>("alignment");
        QTest::newRow("center") << "center" << int(Qt::AlignHCenter);
        QTest::newRow("end") << "end" << int(Qt::AlignRight);
        // An unlisted name falls back to the left, even though this one sounds like a direction.
        QTest::newRow("right is no name of the table") << "right" << int(Qt::AlignLeft);
    }

    void alignsByJustification()
    {
        QFETCH(QString, justification);
        QFETCH(int, alignment);
        const NotebookRead &result = readPage(
            QStringLiteral("<text xml:id=\"t\" editwidth=\"200\" justification=\"%1\">"
                           "<tspan>Hello</tspan></text>")
                .arg(justification));
        auto *text = qobject_cast<MvTextModel *>(result.item(QStringLiteral("p_t")));
        QVERIFY(text);
        QCOMPARE(int(text->alignment()), alignment);
        // The box takes its width from editwidth, not from the length of the text.
        QCOMPARE(text->width(), 200.0);
    }

    void cropsMaskedImages_data()
    {
        // Each row continues an opened image tag: it supplies the remaining attributes, the
        // closing bracket and the mask, while the test adds the end tag.
        QTest::addColumn<QString>("image");
        QTest::addColumn<bool>("cropped");
        // The mask starts at 200 of 400 and is 200 wide, so the right half of the picture remains.
        QTest::newRow("half of it")
            << "x=\"0\" y=\"0\" width=\"400\" height=\"200\"><mask><rect x=\"200\" y=\"0\" "
               "width=\"200\" height=\"200\"/></mask>"
            << true;
        // A mask over the full image cuts nothing, so the item keeps using the original file.
        QTest::newRow("all of it")
            << "x=\"0\" y=\"0\" width=\"400\" height=\"200\"><mask><rect x=\"0\" y=\"0\" "
               "width=\"400\" height=\"200\"/></mask>"
            << false;
        // A mask's share of the image is its size divided by the image's. With a width of 0 there
        // is no such share, so the picture has to stay whole.
        QTest::newRow("image of no width")
            << "x=\"0\" y=\"0\" width=\"0\" height=\"200\"><mask><rect x=\"10\" y=\"0\" "
               "width=\"20\" height=\"20\"/></mask>"
            << false;
        QTest::newRow("image of negative height")
            << "x=\"0\" y=\"0\" width=\"400\" height=\"-5\"><mask><rect x=\"10\" y=\"0\" "
               "width=\"20\" height=\"20\"/></mask>"
            << false;
        // The mask begins at 1e300 while the image ends at 1, so they don't meet. Numbers of this
        // size don't fit an integer pixel position either.
        QTest::newRow("mask far outside")
            << "x=\"0\" y=\"0\" width=\"1\" height=\"1\"><mask><rect x=\"1e300\" y=\"-1e300\" "
               "width=\"1e300\" height=\"1e300\"/></mask>"
            << false;
        QTest::newRow("empty mask") << "x=\"0\" y=\"0\" width=\"400\" height=\"200\"><mask/>" << false;
    }

    void cropsMaskedImages()
    {
        QFETCH(QString, image);
        QFETCH(bool, cropped);
        // Two masked images of one picture: each keeps its own cut.
        const NotebookRead &result = readPage(
            QStringLiteral("<image xml:id=\"a\" xlink:href=\"images/halves.png\" %1</image>"
                           "<image xml:id=\"b\" xlink:href=\"images/halves.png\" x=\"0\" y=\"0\" "
                           "width=\"400\" height=\"200\"><mask><rect x=\"0\" y=\"0\" width=\"200\" "
                           "height=\"200\"/></mask></image>")
                .arg(image));
        QVERIFY2(result.errors.isEmpty(), qPrintable(result.errors.join('\n')));
        auto *a = qobject_cast<MvImageModel *>(result.item(QStringLiteral("p_a")));
        auto *b = qobject_cast<MvImageModel *>(result.item(QStringLiteral("p_b")));
        QVERIFY(a && b);
        // A cut picture gets a file with a name of its own, so a different file name is the sign
        // that a cut was made.
        QCOMPARE(a->url().fileName() != QStringLiteral("halves.png"), cropped);
        // The second image always shows the left, red half, whatever the first one's mask did.
        QCOMPARE(QImage(b->url().toLocalFile()).pixelColor(0, 0), QColor(Qt::red));
        if (cropped) {
            // Both cuts come from the same picture. If they shared a file, the later one would
            // replace the earlier.
            QVERIFY(a->url() != b->url());
            QCOMPARE(QImage(a->url().toLocalFile()).pixelColor(0, 0), QColor(Qt::blue));
        }
    }

    // ---- documents ----

    void capsPageCount()
    {
        // 1,200 pages listed, all the same small file.
        const QString path = newPath();
        // The manifest may list one archive entry many times, which keeps the archive small while
        // the page count goes past the limit.
        QStringList listed;
        for (int i = 0; i < 1200; ++i)
            listed << QStringLiteral("page.svg");
        QVERIFY(NotebookFixture::write(
            path, {{QStringLiteral("imsmanifest.xml"), NotebookFixture::manifest(listed)},
                   {QStringLiteral("page.svg"), NotebookFixture::page(QString())}}));
        const NotebookRead &result = read(path);
        QVERIFY2(result.errors.isEmpty(), qPrintable(result.errors.join('\n')));
        QCOMPARE(result.scene->pageCount(), 999);
        // The 201 pages beyond the limit share a single warning.
        QCOMPARE(result.warnings,
                 QStringList(QStringLiteral("Maximum 999 pages reached, the rest pages will be ignored.")));
    }

    void readsManifestWithoutPages()
    {
        const QString path = newPath();
        QVERIFY(NotebookFixture::writeNotebook(path, {}));
        const NotebookRead &result = read(path);
        // An empty manifest is still a valid notebook: it gives a scene with no pages, not an
        // error.
        QVERIFY(result.scene);
        QCOMPARE(result.scene->pageCount(), 0);
        QVERIFY(result.warnings.isEmpty());
    }

    void stopsAtBrokenPages_data()
    {
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<QString>("warning");
        // Cells of this column are spelled out as QByteArray, because a plain literal would be
        // stored as a QString and not match the column.
        QTest::newRow("no svg") << QByteArray("<html/>") << "expect notebook Page but got incorrect file";
        QTest::newRow("empty") << QByteArray() << "expect notebook Page but got incorrect file";
        // Its line is read; the page breaks off where its end should be.
        QTest::newRow("cut off")
            << NotebookFixture::page(QStringLiteral("<line x1=\"0\" y1=\"0\" x2=\"5\" y2=\"5\"/>")).chopped(8)
            << "notebook page page2.svg is broken: ";
    }

    void stopsAtBrokenPages()
    {
        QFETCH(QByteArray, second);
        QFETCH(QString, warning);
        const QString path = newPath();
        const QByteArray good = NotebookFixture::page(QStringLiteral("<line x1=\"0\" y1=\"0\" x2=\"5\" y2=\"5\"/>"));
        QVERIFY(NotebookFixture::writeNotebook(path, {good, second, good}));
        const NotebookRead &result = read(path);
        QVERIFY2(result.errors.isEmpty(), qPrintable(result.errors.join('\n')));
        // The page made for the broken file stays; the pages after it are not read.
        QCOMPARE(result.scene->pageCount(), 2);
        QCOMPARE(result.warnings.size(), 1);
        // Only the beginning is compared, so whatever detail follows it doesn't matter.
        QVERIFY2(result.warnings.first().startsWith(warning), qPrintable(result.warnings.first()));
    }

    void refusesFilesThatAreNoNotebook_data()
    {
        QTest::addColumn<QList<File>>("files");
        QTest::addColumn<QString>("error");
        const QByteArray page = NotebookFixture::page(QString());
        // The archive does hold a readable page. What makes it unacceptable is the lack of a
        // manifest.
        QTest::newRow("zip without manifest")
            << QList<File>{{QStringLiteral("page1.svg"), page}} << "not a manifest file";
        QTest::newRow("manifest of another kind")
            << QList<File>{{QStringLiteral("imsmanifest.xml"), QByteArray("<package><resources/></package>")},
                           {QStringLiteral("page1.svg"), page}}
            << "not a manifest file";
        // The entry's path makes imsmanifest.xml a directory, so the name exists in the archive
        // without being a file that can be read.
        QTest::newRow("manifest is a folder")
            << QList<File>{{QStringLiteral("imsmanifest.xml/page1.svg"), page}} << "not a manifest file";
    }

    void refusesFilesThatAreNoNotebook()
    {
        QFETCH(QList<File>, files);
        QFETCH(QString, error);
        const QString path = newPath();
        QVERIFY(NotebookFixture::write(path, files));
        const NotebookRead &result = read(path);
        // Here the reading fails as a whole, with one error and no scene, whereas a broken page
        // costs only a warning and the pages from there on.
        QVERIFY(!result.scene);
        QCOMPARE(result.errors, QStringList(error));
    }

    void refusesPagesOutsideTheDocument_data()
    {
        QTest::addColumn<QString>("reference");
        // The same path that the test function writes to before each read, right beside the
        // notebooks.
        const QString outside = m_files.filePath(QStringLiteral("outside.svg"));
        QTest::newRow("climbing out") << "../outside.svg";
        QTest::newRow("climbing out further") << "pages/../../../outside.svg";
        QTest::newRow("absolute path") << outside;
        QTest::newRow("file URL") << QUrl::fromLocalFile(outside).toString();
        QTest::newRow("web address") << "http://127.0.0.1:9/page.svg";
        QTest::newRow("device") << "/dev/zero";
        // This row and the next stay inside the document but lead to no page file: one names
        // nothing, the other the directory that the packed photo creates.
        QTest::newRow("missing") << "page9.svg";
        QTest::newRow("folder") << "images";
    }

    void refusesPagesOutsideTheDocument()
    {
        QFETCH(QString, reference);
        // A page a reader could reach outside the document, with a line on it.
        const QByteArray foreign = NotebookFixture::page(
            QStringLiteral("<line xml:id=\"foreign\" x1=\"0\" y1=\"0\" x2=\"5\" y2=\"5\"/>"));
        QFile outside(m_files.filePath(QStringLiteral("outside.svg")));
        // Truncating gives every row the same fresh file. It really exists, so a refusal can't be
        // mistaken for a file that wasn't found.
        QVERIFY(outside.open(QIODevice::WriteOnly | QIODevice::Truncate));
        outside.write(foreign);
        outside.close();

        const QString path = newPath();
        const QByteArray own = NotebookFixture::page(
            QStringLiteral("<line xml:id=\"own\" x1=\"0\" y1=\"0\" x2=\"5\" y2=\"5\"/>"));
        // The tested reference is listed first and the notebook's own page second, which shows
        // that reading goes on after a refusal, unlike after a broken page.
        QVERIFY(NotebookFixture::write(
            path, {{QStringLiteral("imsmanifest.xml"),
                    NotebookFixture::manifest({reference, QStringLiteral("page1.svg")})},
                   {QStringLiteral("page1.svg"), own},
                   {QStringLiteral("images/photo.png"), NotebookFixture::png(QSize(4, 4), Qt::red)}}));
        const NotebookRead &result = read(path);
        QVERIFY2(result.errors.isEmpty(), qPrintable(result.errors.join('\n')));
        // The refused page is left out with a warning; the document's own page is read.
        QCOMPARE(result.scene->pageCount(), 1);
        // The own page is named after its file here, so its line is found under page1.
        QVERIFY(result.item(QStringLiteral("page1_own")));
        QCOMPARE(result.warnings.size(), 1);
        QVERIFY2(result.warnings.first().startsWith(QStringLiteral("page reference refused: ")),
                 qPrintable(result.warnings.first()));
    }

    void refusesPicturesOutsideTheDocument_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("warning");
        const QString outside = m_files.filePath(QStringLiteral("outside.png"));
        // There are two kinds of warning: a reference leading out of the document is refused,
        // while one that stays inside but finds no picture is reported as not existing, with the
        // last part of its path.
        QTest::newRow("climbing out") << "../outside.png" << "media reference refused: ";
        QTest::newRow("absolute path") << outside << "media reference refused: ";
        QTest::newRow("file URL") << QUrl::fromLocalFile(outside).toString() << "media reference refused: ";
        QTest::newRow("web address") << "http://127.0.0.1:9/outside.png" << "media reference refused: ";
        QTest::newRow("device") << "/dev/zero" << "media reference refused: ";
        QTest::newRow("missing") << "images/none.png" << "image not exist: none.png";
        // The directory exists, since readPage() packs the lesson's pictures into it, but it is no
        // picture.
        QTest::newRow("folder") << "images" << "image not exist: images";
    }

    void refusesPicturesOutsideTheDocument()
    {
        QFETCH(QString, reference);
        QFETCH(QString, warning);
        QFile outside(m_files.filePath(QStringLiteral("outside.png")));
        QVERIFY(outside.open(QIODevice::WriteOnly | QIODevice::Truncate));
        outside.write(NotebookFixture::png(QSize(4, 4), Qt::green));
        outside.close();
        const NotebookRead &result = readPage(
            QStringLiteral("<image xml:id=\"pic\" xlink:href=\"%1\" width=\"4\" height=\"4\"/>"
                           "<image xml:id=\"own\" xlink:href=\"images/photo.png\" width=\"4\" height=\"4\"/>")
                .arg(reference.toHtmlEscaped()));
        // The reference is escaped above because it stands in an XML attribute, where a quote or
        // an ampersand would break the page itself.
        QVERIFY2(result.errors.isEmpty(), qPrintable(result.errors.join('\n')));
        // A refused picture leaves no empty item behind, and the picture after it is still read.
        QVERIFY(!result.item(QStringLiteral("p_pic")));
        QVERIFY(result.item(QStringLiteral("p_own")));
        QCOMPARE(result.warnings.size(), 1);
        QVERIFY2(result.warnings.first().startsWith(warning), qPrintable(result.warnings.first()));
    }
};

#include "MvTestFamily.h"
// The class with Q_OBJECT is declared in this source file, so the moc output is included below,
// after the full declaration.
MV_TEST_MAIN(TestMvNotebookReader)
#include "tst_mvnotebookreader.moc"
