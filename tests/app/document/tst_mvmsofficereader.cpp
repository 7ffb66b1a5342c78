/*
 * Runs the PowerPoint reader on files made by the test and compares the resulting scene with short
 * text lines, file contents and pixels. A package is written to a folder of its own, start()
 * attaches the spies and begins the read, read() waits for its end, and the outcome object answers
 * questions about pages, items, failures and progress. Most structural checks hide the office
 * suite by pointing PATH at an empty folder; the checks on rendered pictures need the suite and
 * skip without it. The model registry and the home folder in the environment must be set up before
 * the first read.
 */
#include <QtTest>

#include <QImage>
#include <QQmlExtensionPlugin>
#include <QTcpServer>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "ConverterFixture.h"
#include "DocumentJobSpy.h"
#include "DocumentModels.h"
#include "LogCapture.h"
#include "ModelFixture.h"
#include "MvImageModel.h"
#include "MvItemModelList.h"
#include "MvMsOfficeReader.h"
#include "MvOvalModel.h"
#include "MvPageModel.h"
#include "MvPolygonModel.h"
#include "MvRectModel.h"
#include "MvTestFamily.h"
#include "MvTextModel.h"
#include "PptxFixture.h"
#include "XEnvironment.h"
#include "XS.h"

// Where the models' QML module is linked statically, this reference keeps its plugin in the
// program, so that its types can be found at run time.
Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)

namespace {

namespace P = PptxFixture;
using ReaderSpy = DocumentJobSpy<MvDocumentReader>;

// The office suite under a loaded machine takes minutes to start with a fresh profile.
constexpr int OfficeTimeoutMs = 20 * 60 * 1000;

// HexArgb writes the alpha first: red at 75 % opacity is 0.75 * 255 = 191, or bf, and reads
// "#bfff0000".
QString colorText(const QColor &color)
{
    return color.name(QColor::HexArgb);
}

QString number(double value)
{
    return QString::number(qRound(value * 10) / 10.0);
}

QString box(const MvItemModel *item)
{
    return number(item->position().x()) + QLatin1Char(',') + number(item->position().y()) + QLatin1Char(' ')
           + number(item->size().width()) + QLatin1Char('x') + number(item->size().height());
}

// One line per item: its kind, box and what the reader sets on it.
QString describe(const MvItemModel *item)
{
    // The kinds are tried one after the other, and the first cast that succeeds decides the form
    // of the line.
    if (const auto *text = qobject_cast<const MvTextModel *>(item)) {
        QString content = text->text();
        // Line breaks are turned into visible "\r" and "\n" marks, so an expected string can tell
        // "\r\n" from a bare "\n" and each item stays on one line.
        content.replace(QLatin1Char('\r'), QLatin1String("\\r")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
        // The content goes in last, so a "%1" inside the text cannot be taken for a placeholder by
        // a later arg(). The alignment is printed as its number: 1 is Qt::AlignLeft and 4 is
        // Qt::AlignHCenter.
        return QStringLiteral("text %1 align=%2 '%3'").arg(box(item)).arg(int(text->alignment())).arg(content);
    }
    if (qobject_cast<const MvImageModel *>(item))
        return QStringLiteral("image %1 r=%2").arg(box(item), number(item->rotation()));
    const auto *shape = qobject_cast<const MvSolidShapeModel *>(item);
    if (!shape)
        return QStringLiteral("other");
    // "polygon" is the fallback for a solid shape that is neither rectangle nor oval, so a new
    // solid kind would also read "polygon" until it gets a case here.
    const QString kind = qobject_cast<const MvRectModel *>(item)   ? QStringLiteral("rect")
                         : qobject_cast<const MvOvalModel *>(item) ? QStringLiteral("oval")
                                                                   : QStringLiteral("polygon");
    return QStringLiteral("%1 %2 r=%3 fill=%4 line=%5/%6")
        .arg(kind, box(item), number(item->rotation()), colorText(shape->fillColor()), colorText(shape->lineColor()),
             number(shape->lineWidth()));
}

// The modifiers become children of the colour element. Percentages there are in thousandths: an
// alpha of 75000 is 75 %.
QByteArray solid(const QByteArray &rgb, const QByteArray &modifiers = {})
{
    return "<a:solidFill><a:srgbClr val=\"" + rgb + "\">" + modifiers + "</a:srgbClr></a:solidFill>";
}

// The width is in EMU, 12700 to the point, so "25400" is a line of 2 points.
QByteArray line(const QByteArray &width, const QByteArray &rgb)
{
    return "<a:ln w=\"" + width + "\">" + solid(rgb) + "</a:ln>";
}

// The share of the image's pixels in `area` that are neither white nor clear.
double inkShare(const QImage &image, const QRect &area)
{
    int ink = 0;
    int all = 0;
    // Clipping keeps pixelColor() inside the image. An area wholly outside it leaves an empty
    // rectangle, the loops do not run, and the result is 0 instead of a division by zero.
    const QRect clipped = area & image.rect();
    // QRect::bottom() and right() are the last row and column inside the rectangle (top + height -
    // 1), hence the "<=" in both loops.
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            ++all;
            // One channel below 200 is enough: pure yellow (255, 255, 0) is ink through its blue
            // channel, while a pale grey of 230 is not. Pixels that are half clear or more are
            // left out, which makes a transparent background count as empty.
            if (pixel.alpha() > 128 && (pixel.red() < 200 || pixel.green() < 200 || pixel.blue() < 200))
                ++ink;
        }
    }
    return all > 0 ? double(ink) / all : 0;
}

} // namespace

// One read, its signals and its progress.
struct PptxOutcome
{
    // Declared before the spies, so it is destroyed after them; they were built on a raw pointer
    // to this reader.
    std::unique_ptr<MvMsOfficeReader> reader;
    std::unique_ptr<ReaderSpy> spy;
    // Records the overload of failed that carries an int, which failureCodes() reads back.
    std::unique_ptr<QSignalSpy> codes;
    QList<std::pair<int, int>> progress;

    // Exactly one completion and no failure: a read that completes twice, or reports both ends,
    // does not pass.
    bool completed() const { return spy->completed.count() == 1 && spy->failed.isEmpty(); }
    MvSceneModel *scene() const { return spy->scene(); }
    // Null without a scene, so stacked() and described() give empty lists after a failed read
    // instead of crashing.
    MvPageModel *page(int at = 0) const { return scene() ? scene()->page(at) : nullptr; }
    // The items of a page from the bottom up.
    QList<MvItemModel *> stacked(int page = 0) const
    {
        MvPageModel *p = this->page(page);
        return p ? p->items()->toZOrderList() : QList<MvItemModel *>();
    }
    // Items with a negative z are left out. That is where the slide's background picture lies, so
    // the expected lists name the same items whether or not the suite has rendered the slide. The
    // order is from the bottom up, which makes a comparison of the lists a check of the stacking
    // too.
    QStringList described(int page = 0) const
    {
        QStringList lines;
        for (const MvItemModel *item : stacked(page)) {
            if (item->z() >= 0)
                lines.append(describe(item));
        }
        return lines;
    }
    // Keeps the codes in the order they were signalled, so comparing with a list of one code also
    // shows that the failure was reported once.
    QList<int> failureCodes() const
    {
        QList<int> values;
        for (const QList<QVariant> &arguments : *codes)
            values.append(arguments.at(0).toInt());
        return values;
    }
};

// The PowerPoint reader against packages written part by part by the test, read through real
// read jobs into the real models; and against presentations the office suite writes from a flat
// ODF document, rendered by the suite and poppler as in the program.
class TestMvMsOfficeReader : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QTemporaryDir m_files;
    QTemporaryDir m_noSuite; // a PATH without the office suite
    // The readers get the module as a raw pointer, so the registry has to outlive them. It is made
    // in initTestCase.
    std::unique_ptr<QmlRegistry> m_registry;
    QObject m_context;
    int m_serial = 0;

    // Creates a folder for the case but not the file. The counter gives "case1/deck.pptx", then
    // "case2/deck.pptx": the same name used twice yields different URLs, and so different data
    // folders under dataFolderOf().
    QString newPath(const QString &name)
    {
        const QString folder = m_files.filePath(QStringLiteral("case%1").arg(++m_serial));
        QDir().mkpath(folder);
        return folder + QLatin1Char('/') + name;
    }

    // Repeats the naming rule the program uses for a document's working folder: the MD5 of the
    // URL's text, not of the plain path, below temp/docs in the home folder. If that rule changes,
    // this has to follow, or the check for the converted copy looks in the wrong place.
    QString dataFolderOf(const QString &path) const
    {
        return m_home.path() + QStringLiteral("/temp/docs/") + XS::md5(QUrl::fromLocalFile(path).toString())
               + QStringLiteral(".dir");
    }

    // Returns while the read is still going on, which the stop test needs. The module, the spies
    // and the progress connection are in place before start() is called; a signal sent before a
    // spy is attached would be lost to the checks.
    PptxOutcome start(const QString &path)
    {
        PptxOutcome outcome;
        outcome.reader = std::make_unique<MvMsOfficeReader>();
        outcome.reader->setModule(m_registry->module.get());
        outcome.spy = std::make_unique<ReaderSpy>(outcome.reader.get());
        outcome.codes = std::make_unique<QSignalSpy>(outcome.reader.get(), qOverload<int>(&MvMsOfficeReader::failed));
        QObject::connect(outcome.reader.get(), &MvDocumentReader::progress, outcome.reader.get(),
                         [progress = &outcome.progress](int done, int total) { progress->append({done, total}); },
                         Qt::DirectConnection);
        outcome.reader->start(QUrl::fromLocalFile(path), &m_context);
        return outcome;
    }

    // Waits for the stopped signal, which the tests expect after success, failure and a stop
    // alike. The wait runs the event loop, so queued signals arrive meanwhile. A read that does
    // not end in time only gives a warning, and the outcome is returned as it stands: the caller's
    // checks on completion have to catch it.
    PptxOutcome read(const QString &path, int timeoutMs = 60000)
    {
        PptxOutcome outcome = start(path);
        if (!QTest::qWaitFor([&] { return outcome.spy->stopped.count() > 0; }, timeoutMs))
            qWarning("read did not end: %s", qPrintable(path));
        return outcome;
    }

    // Reads a package with the office suite out of reach: items only, fast.
    PptxOutcome readWithoutSuite(const P::Package &package)
    {
        const QString path = newPath(QStringLiteral("deck.pptx"));
        if (!P::write(path, package))
            qWarning("package not written");
        // PATH names an empty folder while the read runs, so a search for soffice or pdftoppm
        // finds nothing. The read must be waited for inside this scope; with start() alone the job
        // could look for the suite after path_ is gone.
        ConverterFixture::ScopedEnv path_(("PATH"), m_noSuite.path().toUtf8());
        return read(path);
    }

    // Both tools are needed for pictures: soffice renders the slides and pdftoppm, from poppler,
    // turns PDF pages into images. Tests that need them skip when one is missing.
    static bool hasSuite()
    {
        return !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()
               && !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty();
    }

    // A null item, an item of another kind and a file that does not load all give a null image,
    // because qobject_cast passes null through. The result of backgroundOf() can therefore go
    // straight in, and one isNull() check covers every case.
    static QImage imageOf(const MvItemModel *item)
    {
        const auto *image = qobject_cast<const MvImageModel *>(item);
        return image ? QImage(image->url().toLocalFile()) : QImage();
    }

    // The page's background picture: the item below all others.
    static const MvItemModel *backgroundOf(const PptxOutcome &outcome, int page)
    {
        // The list runs from the bottom up, so looking at the first item is enough. Its z must
        // also be below zero; otherwise a page without a background would offer its lowest shape
        // instead. Null means there is no background or no item at all.
        const QList<MvItemModel *> items = outcome.stacked(page);
        return !items.isEmpty() && items.first()->z() < 0 ? items.first() : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid() && m_files.isValid() && m_noSuite.isValid());
        // Has to come before the first read, so that the reader's working files land in the
        // temporary folder that dataFolderOf() looks into.
        qputenv("MIRVALE_HOME", m_home.path().toUtf8());
        // The registry covers the five kinds of item that describe() can name; a test for a
        // further kind must add its type here.
        m_registry = std::make_unique<QmlRegistry>(DocumentModels::of(
            {MvModuleItem::TypeRect, MvModuleItem::TypeOval, MvModuleItem::TypePolygon, MvModuleItem::TypeText,
             MvModuleItem::TypeImage}));
        QVERIFY(m_registry->module);
    }

    // ---- packages written by the test, items only ----------------------------------------

    void shapesToItems_data()
    {
        QTest::addColumn<QByteArray>("shapes");
        QTest::addColumn<QStringList>("items");

        // The box is in points, as is the slide of 720 by 540: one inch from the left and top, two
        // inches wide and one high.
        const QRectF r(72, 72, 144, 72);
        // Rotation is in 60000ths of a degree, so 1800000 is 30 degrees. The alpha of 75 % gives
        // bf in the fill, and the line of 25400 EMU is 2 points wide. The text line has no
        // rotation because describe() does not print one for text.
        QTest::newRow("rectangle with text: two items, the text above")
            << P::shape(2, "rect", r, solid("FF0000", "<a:alpha val=\"75000\"/>") + line("25400", "0000FF"),
                        P::textBody(P::paragraph("Hi")), {}, " rot=\"1800000\"")
            << QStringList{"rect 72,72 144x72 r=30 fill=#bfff0000 line=#ff0000ff/2", "text 72,72 144x72 align=1 'Hi'"};
        // 1836000 / 60000 = 30.6 degrees. The oval keeps the fraction, while the polygon in the
        // next row, given the same input, has to come out at 31.
        QTest::newRow("oval with a real rotation")
            << P::shape(2, "ellipse", r, solid("00FF00") + line("12700", "000000"), {}, {}, " rot=\"1836000\"")
            << QStringList{"oval 72,72 144x72 r=30.6 fill=#ff00ff00 line=#ff000000/1"};
        QTest::newRow("polygon turns by whole degrees")
            << P::shape(2, "hexagon", r, solid("00FF00") + line("12700", "000000"), {}, {}, " rot=\"1836000\"")
            << QStringList{"polygon 72,72 144x72 r=31 fill=#ff00ff00 line=#ff000000/1"};
        // All presets go into one slide, each with an id of its own. One expected line is added
        // per shape, so the row also fails if a preset yields no item or more than one.
        QByteArray presets;
        QStringList polygons;
        int id = 2;
        for (const char *preset : {"parallelogram", "trapezoid", "octagon", "triangle", "rtTriangle", "pentagon"}) {
            presets += P::shape(id++, preset, r, solid("0000FF") + line("0", "000000"));
            polygons.append(QStringLiteral("polygon 72,72 144x72 r=0 fill=#ff0000ff line=#ff000000/0"));
        }
        QTest::newRow("every polygon preset") << presets << polygons;
        // These outlines have no item kind of their own. With the suite they remain in the slide's
        // picture; here, without it, the text of the first one is all that is left.
        QTest::newRow("rounded rectangle, diamond and a line give their text only")
            << P::shape(2, "roundRect", r, solid("FF0000"), P::textBody(P::paragraph("Round")))
                   + P::shape(3, "diamond", r, solid("FF0000")) + P::shape(4, "line", r, line("12700", "000000"))
            << QStringList{"text 72,72 144x72 align=1 'Round'"};
        QTest::newRow("a table makes no item") << P::table(2, r, 2, 2) << QStringList{};
        // The file's bullet is "-", but the item's text gets U+2022 whatever the character; the
        // list-style row below shows the same with "o". Paragraphs are joined by "\r\n", with no
        // break after the last.
        QTest::newRow("paragraphs with an unnumbered bullet")
            << P::textBox(2, r,
                          P::textBody(P::paragraph("A") + P::paragraph("B", "<a:pPr><a:buChar char=\"-\"/></a:pPr>")
                                      + P::paragraph("C")))
            << QStringList{"text 72,72 144x72 align=1 'A\\r\\n\u2022B\\r\\nC'"};
        // Both paragraphs say startAt 3, as each paragraph of one list does. The value sets where
        // the list begins and does not restart it, so the second must be numbered 4.
        QTest::newRow("numbering from 3")
            << P::textBox(2, r,
                          P::textBody(P::paragraph("X", "<a:pPr><a:buAutoNum type=\"arabicPeriod\" startAt=\"3\"/></a:pPr>")
                                      + P::paragraph("Y", "<a:pPr><a:buAutoNum type=\"arabicPeriod\" startAt=\"3\"/></a:pPr>")))
            << QStringList{"text 72,72 144x72 align=1 '3. X\\r\\n4. Y'"};
        // A text item has one alignment for all its paragraphs, and the first paragraph decides
        // it: "dist" maps to left (1), and the centring of the second paragraph is dropped.
        QTest::newRow("first paragraph distributed: left")
            << P::textBox(2, r, P::textBody(P::paragraph("D", "<a:pPr algn=\"dist\"/>") + P::paragraph("E", "<a:pPr algn=\"ctr\"/>")))
            << QStringList{"text 72,72 144x72 align=1 'D\\r\\nE'"};
        QTest::newRow("first paragraph centred")
            << P::textBox(2, r, P::textBody(P::paragraph("F", "<a:pPr algn=\"ctr\"/>")))
            << QStringList{"text 72,72 144x72 align=4 'F'"};
        QTest::newRow("bullet from the shape's list style")
            << P::textBox(2, r, P::textBody(P::paragraph("G"), "<a:lvl1pPr><a:buChar char=\"o\"/></a:lvl1pPr>"))
            << QStringList{"text 72,72 144x72 align=1 '\u2022G'"};
        // The shape has no fill or line of its own, so both come from its style: the fill colour
        // from accent2, the line colour from accent1, and the width of 2 from the theme's line
        // style that index 2 selects.
        QTest::newRow("theme colours through the shape's style")
            << P::shape(2, "rect", r, {}, {},
                        "<p:style><a:lnRef idx=\"2\"><a:schemeClr val=\"accent1\"/></a:lnRef><a:fillRef idx=\"1\">"
                        "<a:schemeClr val=\"accent2\"/></a:fillRef><a:effectRef idx=\"0\"><a:schemeClr val=\"accent1\"/>"
                        "</a:effectRef><a:fontRef idx=\"minor\"><a:schemeClr val=\"lt1\"/></a:fontRef></p:style>")
            << QStringList{"rect 72,72 144x72 r=0 fill=#ffc0504d line=#ff4f81bd/2"};
        // bg2 and tx2 are not colours of the theme itself; the master's colour map has to
        // translate them to theme colours first. The lumMod of 50000 then halves the luminance of
        // the line's colour, and must be applied after that translation.
        QTest::newRow("scheme colours through the colour map")
            << P::shape(2, "rect", r,
                        "<a:solidFill><a:schemeClr val=\"bg2\"/></a:solidFill><a:ln w=\"12700\"><a:solidFill>"
                        "<a:schemeClr val=\"tx2\"><a:lumMod val=\"50000\"/></a:schemeClr></a:solidFill></a:ln>")
            << QStringList{"rect 72,72 144x72 r=0 fill=#ffeeece1 line=#ff10253e/1"};
        // An explicit noFill gives a fully clear colour and, for the line, width 0. It must not
        // fall back to a default colour.
        QTest::newRow("no fill and no line")
            << P::shape(2, "rect", r, "<a:noFill/><a:ln><a:noFill/></a:ln>")
            << QStringList{"rect 72,72 144x72 r=0 fill=#00000000 line=#00000000/0"};
        QTest::newRow("a line weight below zero gives width 0")
            << P::shape(2, "rect", r, solid("FFFFFF") + line("-12700", "000000"))
            << QStringList{"rect 72,72 144x72 r=0 fill=#ffffffff line=#ff000000/0"};
        // The placeholder carries no box and no bullet, so this row fails if the lookup stops at
        // the slide and does not go on to what the placeholder inherits.
        QTest::newRow("body placeholder: box from the master, bullet from its text styles")
            << P::placeholder(2, {}, "1", P::textBody(P::paragraph("Point")))
            << QStringList{"text 36,126 648x356 align=1 '\u2022Point'"};
        QTest::newRow("title placeholder: centred, no bullet")
            << P::placeholder(2, "title", {}, P::textBody(P::paragraph("Title")))
            << QStringList{"text 36,20 648x90 align=4 'Title'"};
        QTest::newRow("an empty placeholder makes nothing")
            << P::placeholder(2, {}, "1", P::textBody(P::paragraph({}))) << QStringList{};
        // The child box of 400 by 200 maps onto 200 by 100 at (100, 100), a factor of 0.5. The
        // oval at (200, 100) therefore lands at 100 + 200 * 0.5 = 200 and 100 + 100 * 0.5 = 150,
        // and its size of 200 by 100 becomes 100 by 50.
        QTest::newRow("group children placed through the group's child box")
            << P::group(9, QRectF(100, 100, 200, 100), QRectF(0, 0, 400, 200),
                        P::shape(2, "rect", QRectF(0, 0, 200, 200), solid("000000") + line("0", "000000"))
                            + P::shape(3, "ellipse", QRectF(200, 100, 200, 100), solid("000000") + line("0", "000000")))
            << QStringList{"rect 100,100 100x100 r=0 fill=#ff000000 line=#ff000000/0",
                           "oval 200,150 100x50 r=0 fill=#ff000000 line=#ff000000/0"};
    }

    void shapesToItems()
    {
        QFETCH(QByteArray, shapes);
        QFETCH(QStringList, items);
        P::Package package;
        package.slides.append({shapes});
        const PptxOutcome outcome = readWithoutSuite(package);
        QVERIFY2(outcome.completed(), qPrintable(outcome.spy->errors().join(QLatin1Char('\n'))));
        QCOMPARE(outcome.described(), items);
        // The package's default slide is 10 by 7.5 inches, which is 720 by 540 points.
        QCOMPARE(outcome.scene()->viewport(), QSizeF(720, 540));
    }

    // A horizontal flip mirrors the outline of a parallelogram or right triangle; a vertical
    // flip changes nothing.
    void mirroredOutline_data()
    {
        QTest::addColumn<QByteArray>("preset");
        QTest::newRow("parallelogram") << QByteArray("parallelogram");
        QTest::newRow("right triangle") << QByteArray("rtTriangle");
    }

    void mirroredOutline()
    {
        QFETCH(QByteArray, preset);
        const QRectF r(100, 100, 200, 100);
        P::Package package;
        package.slides.append({P::shape(2, preset, r, solid("000000")) + P::shape(3, preset, r, solid("000000"), {}, {}, " flipH=\"1\"")
                               + P::shape(4, preset, r, solid("000000"), {}, {}, " flipV=\"1\"")});
        const PptxOutcome outcome = readWithoutSuite(package);
        QVERIFY(outcome.completed());
        const QList<MvItemModel *> items = outcome.stacked();
        QCOMPARE(items.size(), 3);
        // Item 0 is the plain shape, item 1 the one flipped horizontally and item 2 the one
        // flipped vertically, in the order they were written. The points are relative to the
        // item's box, which is why the mirror below needs its width alone.
        const auto points = [&](int i) { return qobject_cast<MvPolygonModel *>(items.at(i))->points()->points(); };
        // The outlines must differ first: if the flip were ignored and the outline symmetric, the
        // mirror comparison below would pass without showing anything.
        QVERIFY(points(0) != points(1));
        QCOMPARE(points(2), points(0));
        // Mirrored about the box's vertical middle line.
        QPolygonF mirrored;
        // A mirror about the vertical middle sends x to width - x: in a box 200 wide, a corner at
        // 50 goes to 150. The height stays as it is.
        for (const QPointF &point : points(1))
            mirrored.append(QPointF(items.at(1)->size().width() - point.x(), point.y()));
        // The outlines are compared as sets of points, since mirroring may change the starting
        // corner and the direction of travel. The tolerance of 0.01 points absorbs rounding.
        for (const QPointF &point : points(0)) {
            bool found = false;
            for (const QPointF &other : mirrored)
                found = found || QLineF(point, other).length() < 0.01;
            QVERIFY2(found, "the flipped outline is not the mirror image");
        }
    }

    // The items a group's shapes make, nested groups included, are one group; shapes beside it
    // stay alone.
    void groupsStayTogether()
    {
        const QByteArray filled = solid("000000") + line("0", "000000");
        P::Package package;
        package.slides.append(
            {P::group(9, QRectF(100, 100, 200, 100), QRectF(0, 0, 400, 200),
                      P::shape(2, "rect", QRectF(0, 0, 200, 200), filled, P::textBody(P::paragraph("in")))
                          + P::group(10, QRectF(200, 0, 200, 200), QRectF(0, 0, 200, 200),
                                     P::shape(3, "ellipse", QRectF(0, 0, 100, 100), filled)))
             + P::shape(4, "rect", QRectF(400, 400, 50, 50), filled)});
        const PptxOutcome outcome = readWithoutSuite(package);
        QVERIFY(outcome.completed());
        const QList<MvItemModel *> items = outcome.stacked();
        // Four shapes' worth of items from three shapes plus one text: the rectangle with text
        // makes two items, the oval and the lone rectangle one each.
        QCOMPARE(items.size(), 4);
        const QString group = items.at(0)->groupName();
        // Checked before the comparisons, because empty names would all be equal and the test
        // would pass without any grouping.
        QVERIFY(!group.isEmpty());
        QCOMPARE(items.at(1)->groupName(), group); // the rectangle's text
        QCOMPARE(items.at(2)->groupName(), group); // the oval of the inner group
        QCOMPARE(items.at(3)->groupName(), QString());
    }

    // Slides come in the order of the presentation's list, hidden ones too, with their
    // background colours; the scene takes the slide size.
    void slidesInShowOrder()
    {
        P::Package package;
        package.slideSize = QSizeF(960, 540);
        const QRectF r(10, 10, 100, 40);
        package.slides = {{P::textBox(2, r, P::textBody(P::paragraph("one"))),
                           "<p:bg><p:bgPr>" + solid("00FF00") + "<a:effectLst/></p:bgPr></p:bg>"},
                          {P::textBox(2, r, P::textBody(P::paragraph("two"))), {}, true},
                          {P::textBox(2, r, P::textBody(P::paragraph("three"))),
                           "<p:bg><p:bgRef idx=\"1001\"><a:schemeClr val=\"accent1\"/></p:bgRef></p:bg>"}};
        package.order = {2, 0, 1};
        const PptxOutcome outcome = readWithoutSuite(package);
        QVERIFY(outcome.completed());
        QCOMPARE(outcome.scene()->viewport(), QSizeF(960, 540));
        QCOMPARE(outcome.scene()->pageCount(), 3);
        // The order {2, 0, 1} lists the slides by their index in the package, so the third comes
        // first, then the first, then the hidden second.
        const QStringList texts{"three", "one", "two"};
        // In page order: the first colour comes from a background reference to accent1, the second
        // from a solid fill on the slide, and white belongs to the slide that sets no background.
        const QList<QColor> colors{QColor(0x4F81BD), QColor(0x00FF00), QColor(Qt::white)};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(outcome.described(i), QStringList{QStringLiteral("text 10,10 100x40 align=1 '%1'").arg(texts.at(i))});
            QCOMPARE(outcome.page(i)->backgroundColor(), colors.at(i));
        }
        // Without the office suite: the items, on coloured pages, and one word about it.
        QCOMPARE(outcome.spy->warnings().filter(QStringLiteral("soffice")).size(), 1);
        QVERIFY(!backgroundOf(outcome, 0));
        // Progress through the slides, to the end.
        QVERIFY(!outcome.progress.isEmpty());
        // Without the suite the last step reported is 0.7 of the total; with it, renderedPackage()
        // expects the done value to reach the total. The cast to double avoids an integer
        // division, which would give 0.
        QCOMPARE(double(outcome.progress.last().first) / outcome.progress.last().second, 0.7);
    }

    // A picture is its media part cut by its source rectangle, saved under the page's name and
    // the shape's id: the same id on two slides gives two files.
    void croppedPictures()
    {
        P::Package package;
        package.media = {{QStringLiteral("ppt/media/image1.png"), P::png(QSize(100, 50), Qt::red, Qt::blue)}};
        // The target is relative to the folder of the slide's part, so "../media" leads to the
        // ppt/media entry above. Both slides use the same relationship and the same media part.
        const QByteArray rel = P::relationship("rIdImage", "image", "../media/image1.png");
        package.slides = {{P::picture(4, "rIdImage", QRectF(50, 60, 100, 100), "<a:srcRect l=\"50000\"/>"), {}, false, rel},
                          {P::picture(4, "rIdImage", QRectF(50, 60, 200, 100)), {}, false, rel}};
        package.slides[1].shapes.replace("<a:xfrm>", "<a:xfrm rot=\"1800000\">");
        const PptxOutcome outcome = readWithoutSuite(package);
        QVERIFY(outcome.completed());
        QCOMPARE(outcome.described(0), QStringList{"image 50,60 100x100 r=0"});
        QCOMPARE(outcome.described(1), QStringList{"image 50,60 200x100 r=30"});
        const auto *first = qobject_cast<MvImageModel *>(outcome.stacked(0).first());
        const auto *second = qobject_cast<MvImageModel *>(outcome.stacked(1).first());
        // The file name joins the page's object name and the shape's id. Without the page's part,
        // the second slide's picture with id 4 would overwrite the first one's.
        QCOMPARE(first->url().fileName(), outcome.page(0)->objectName() + QStringLiteral("_4.png"));
        QCOMPARE(second->url().fileName(), outcome.page(1)->objectName() + QStringLiteral("_4.png"));
        QVERIFY(first->url() != second->url());
        // A left cut of 50000 is 50 %: of 100 by 50 pixels the right half of 50 by 50 remains. The
        // source is red on the left and blue on the right, so blue at (0, 0) shows that the
        // correct side was cut away.
        const QImage cropped(first->url().toLocalFile());
        QCOMPARE(cropped.size(), QSize(50, 50));
        QCOMPARE(cropped.pixelColor(0, 0), QColor(Qt::blue));
        // The rotated one is stored unrotated.
        const QImage whole(second->url().toLocalFile());
        QCOMPARE(whole.size(), QSize(100, 50));
        QCOMPARE(whole.pixelColor(0, 0), QColor(Qt::red));
    }

    // Parts are read only inside the package: external and escaping targets give nothing, and
    // nothing is fetched.
    void outsideReferencesIgnored()
    {
        // The address in the package belongs to a live local server, so the lack of a picture is
        // not merely the result of a dead host.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const QByteArray url = "http://127.0.0.1:" + QByteArray::number(server.serverPort()) + "/picture.png";
        // A real picture at the absolute path the package names, so that the empty result comes
        // from refusing the target and not from a missing or broken file.
        QFile outside(m_files.filePath(QStringLiteral("outside.png")));
        QVERIFY(outside.open(QIODevice::WriteOnly));
        outside.write(P::png(QSize(10, 10), Qt::red, Qt::red));
        // Closed before the read, so that the bytes are on disk and not in the file's buffer.
        outside.close();
        P::Package package;
        package.slides = {{P::picture(2, "rIdWeb", QRectF(0, 0, 50, 50)) + P::picture(3, "rIdLinked", QRectF(0, 0, 50, 50), {}, "r:link")
                               + P::picture(4, "rIdEscape", QRectF(0, 0, 50, 50)) + P::picture(5, "rIdAbsolute", QRectF(0, 0, 50, 50)),
                           {},
                           false,
                           P::relationship("rIdWeb", "image", url, true) + P::relationship("rIdLinked", "image", url, true)
                               + P::relationship("rIdEscape", "image", "../../../../outside.png")
                               + P::relationship("rIdAbsolute", "image", "file://" + outside.fileName().toUtf8())}};
        const PptxOutcome outcome = readWithoutSuite(package);
        QVERIFY(outcome.completed());
        QCOMPARE(outcome.described(), QStringList{});
        QVERIFY(!server.waitForNewConnection(200));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("error");

        QTest::newRow("not a zip") << "deck.pptx" << QByteArray("no zip at all") << int(MvMsOfficeReader::ErrorOpenSource)
                                   << "can not open zip";
        // A well-formed zip that holds a Word part and no presentation, so opening the archive
        // works and the search for the presentation fails. It is written and read back because
        // failures() takes plain bytes and stores them under its own name.
        QByteArray noPresentation;
        {
            const QString path = newPath(QStringLiteral("empty.zip"));
            P::writeZip(path, {{QStringLiteral("word/document.xml"), "<w/>"}});
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            noPresentation = file.readAll();
        }
        QTest::newRow("a zip without presentation") << "deck.pptx" << noPresentation << int(MvMsOfficeReader::ErrorOpenSource)
                                                    << "can't open powerpoint file";
        {
            const QString path = newPath(QStringLiteral("noslides.pptx"));
            P::write(path, P::Package());
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            QTest::newRow("a presentation without slides") << "deck.pptx" << file.readAll() << int(MvMsOfficeReader::ErrorOpenSource)
                                                           << "no slide could be read";
        }
        // The bytes are not a presentation, yet the error expected is the one about the missing
        // suite: for this extension that check comes before the content matters.
        QTest::newRow("ppt without the office suite") << "deck.ppt" << QByteArray("anything") << int(MvMsOfficeReader::ErrorNotSupported)
                                                      << "can't read ppt files without soffice";
    }

    // Every failure the reader signals is also an error of the read, so the loader shows a
    // message instead of an empty document.
    void failures()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(int, code);
        QFETCH(QString, error);
        const QString path = newPath(name);
        QVERIFY(ConverterFixture::writeFile(path, bytes));
        // The suite is hidden for every row, although one row alone is about it; this also keeps
        // the other rows fast.
        ConverterFixture::ScopedEnv path_("PATH", m_noSuite.path().toUtf8());
        const PptxOutcome outcome = read(path);
        QCOMPARE(outcome.spy->completed.count(), 0);
        QCOMPARE(outcome.spy->failed.count(), 1);
        // The message has to contain the expected text, not equal it, so words around it may
        // change. The exact count of failures and the code are checked separately.
        QVERIFY2(outcome.spy->errors().join(QLatin1Char('\n')).contains(error), qPrintable(outcome.spy->errors().join(QLatin1Char('\n'))));
        QCOMPARE(outcome.failureCodes(), QList<int>{code});
    }

    // ---- with the office suite --------------------------------------------------------------

    // A presentation the suite writes as ".pptx" and as ".ppt" from a flat ODF document with
    // every shape kind: the shape items, the text with bullets and numbers, the picture, and a
    // background picture beneath them that shows what made no item.
    void officeSuitePresentations_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("rects");
        QTest::newRow("pptx") << QStringLiteral("pptx") << 1;
        // The binary format keeps no mark of a text box: its box is a rectangle there.
        QTest::newRow("ppt") << QStringLiteral("ppt") << 2;
    }

    void officeSuitePresentations()
    {
        if (!hasSuite())
            QSKIP("[SKIP] soffice or pdftoppm is not installed: PowerPoint rendering is not tested");
        QFETCH(QString, format);
        QFETCH(int, rects);
        // newPath() is called for its folder alone; the file "x" is not created. The source, the
        // suite's profile and the converted file all go into that folder.
        const QString folder = QFileInfo(newPath(QStringLiteral("x"))).absolutePath();
        QVERIFY(ConverterFixture::writeFile(QDir(folder).filePath(QStringLiteral("shapes.fodp")), shapesPresentation()));
        // A profile of its own keeps this run apart from an office suite already open on the
        // machine, which would otherwise take over the request or hold the lock. The suite names
        // its output after the source, which gives "shapes.pptx" or "shapes.ppt" below.
        QVERIFY(ConverterFixture::runTool(QStringLiteral("soffice"),
                                          {QStringLiteral("--headless"),
                                           QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(folder + QStringLiteral("/profile")).toString(),
                                           QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), folder,
                                           QDir(folder).filePath(QStringLiteral("shapes.fodp"))},
                                          OfficeTimeoutMs));
        const QString path = QDir(folder).filePath(QStringLiteral("shapes.") + format);
        const PptxOutcome outcome = read(path, OfficeTimeoutMs);
        QVERIFY2(outcome.completed(), qPrintable(outcome.spy->errors().join(QLatin1Char('\n'))));
        QCOMPARE(outcome.scene()->pageCount(), 1);

        // Counted by kind and not compared line by line, because the boxes and order in a file
        // written by the suite may vary.
        QMap<QString, int> kinds;
        QStringList texts;
        for (const MvItemModel *item : outcome.stacked()) {
            if (item->z() < 0)
                continue;
            const QString line = describe(item);
            // The first word of describe()'s line is the kind: "rect 72,72 144x72 ..." counts
            // under "rect".
            kinds[line.section(QLatin1Char(' '), 0, 0)] += 1;
            if (const auto *text = qobject_cast<const MvTextModel *>(item))
                texts.append(text->text());
        }
        // Rectangle and oval; parallelogram, octagon, triangles, hexagon, pentagon as polygons;
        // the picture, and the trapezoid the suite writes as a freeform, as images.
        QCOMPARE(kinds.value(QStringLiteral("rect")), rects);
        QCOMPARE(kinds.value(QStringLiteral("oval")), 1);
        QCOMPARE(kinds.value(QStringLiteral("polygon")), 6);
        QCOMPARE(kinds.value(QStringLiteral("image")), 2);
        // Both lists sit in one text box and so make one text item. The numbers start at 1 after
        // the bullets, which shows that bulleted paragraphs do not count towards the numbering.
        QVERIFY2(texts.contains(QStringLiteral("\u2022Bullet one\r\n\u2022Bullet two\r\n1. First\r\n2. Second")),
                 qPrintable(texts.join(QLatin1String(" | "))));

        // Beneath everything, the slide's picture of the slide's size.
        const MvItemModel *background = backgroundOf(outcome, 0);
        QVERIFY(background);
        QCOMPARE(background->position(), QPointF(0, 0));
        QCOMPARE(background->size(), outcome.scene()->viewport());
        const QImage slide = imageOf(background);
        QVERIFY(!slide.isNull());
        // Pixels per point, taken from the picture itself so that the checks hold at any rendering
        // resolution: 1440 pixels for a slide of 720 points would give 2.
        const double scale = slide.width() / outcome.scene()->viewport().width();
        const auto area = [&](const QRectF &points) {
            return QRect(int(points.x() * scale), int(points.y() * scale), int(points.width() * scale), int(points.height() * scale));
        };
        // The rounded rectangle, the line and the table are there; the rectangle left for its item.
        QVERIFY(inkShare(slide, area(cm(QRectF(21.2, 6.2, 3.6, 2.6)))) > 0.8);
        // The line lies at 12 cm and is 0.1 cm thick, so it fills about half of this strip of 0.2
        // cm; 0.3 leaves room for smoothing at the edges.
        QVERIFY(inkShare(slide, area(cm(QRectF(1, 11.9, 9, 0.2)))) > 0.3);
        // A table is mostly empty cells here, so a small share of ink is enough to show that it
        // was drawn.
        QVERIFY(inkShare(slide, area(cm(QRectF(6, 14, 5, 1)))) > 0.05);
        // The first shape starts at 1 cm; the sampled box lies 0.2 cm inside it, clear of the
        // neighbours. It must be blank, or the rectangle would be seen twice, in the picture and
        // as an item.
        QVERIFY(inkShare(slide, area(cm(QRectF(1.2, 1.2, 3.6, 2.6)))) < 0.01);
        // The binary format is read through a copy converted to ".pptx", which is kept in the
        // document's data folder.
        if (format == QLatin1String("ppt"))
            QVERIFY(QFileInfo(QDir(dataFolderOf(path)).filePath(QStringLiteral("temp.pptx"))).isFile());
    }

    // A package of the test: the table stays in the slide's picture, text-only shapes keep their
    // look without their text, a hidden slide is rendered too, a freeform is drawn alone with
    // the rest left clear, and a linked picture is not fetched by the suite either.
    void renderedPackage()
    {
        if (!hasSuite())
            QSKIP("[SKIP] soffice or pdftoppm is not installed: PowerPoint rendering is not tested");
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const QByteArray url = "http://127.0.0.1:" + QByteArray::number(server.serverPort()) + "/picture.png";
        // The path joins the middles of the four sides in a space of 100 by 100, which is
        // stretched over a box of 200 by 200 points. The resulting diamond leaves the corners of
        // its box uncovered, which the transparency check below relies on.
        const QByteArray freeform =
            "<p:sp><p:nvSpPr><p:cNvPr id=\"6\" name=\"Freeform\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr>"
            + P::xfrm(QRectF(400, 300, 200, 200))
            + "<a:custGeom><a:avLst/><a:gdLst/><a:ahLst/><a:cxnLst/><a:rect l=\"0\" t=\"0\" r=\"r\" b=\"b\"/><a:pathLst>"
              "<a:path w=\"100\" h=\"100\"><a:moveTo><a:pt x=\"50\" y=\"0\"/></a:moveTo><a:lnTo><a:pt x=\"100\" y=\"50\"/></a:lnTo>"
              "<a:lnTo><a:pt x=\"50\" y=\"100\"/></a:lnTo><a:lnTo><a:pt x=\"0\" y=\"50\"/></a:lnTo><a:close/></a:path></a:pathLst>"
              "</a:custGeom>" + solid("00A000") + "<a:ln><a:noFill/></a:ln></p:spPr></p:sp>";
        P::Package package;
        package.slides = {{P::table(2, QRectF(50, 50, 300, 150), 2, 2)
                               + P::shape(3, "roundRect", QRectF(50, 300, 200, 100), solid("FFFF00") + "<a:ln><a:noFill/></a:ln>",
                                          P::textBody(P::paragraph("Kept look")))
                               + P::picture(5, "rIdWeb", QRectF(400, 50, 100, 100), {}, "r:link") + freeform,
                           {}, false, P::relationship("rIdWeb", "image", url, true)},
                          {P::shape(2, "rect", QRectF(100, 100, 200, 200), solid("0000C0")), {}, true}};
        const QString path = newPath(QStringLiteral("deck.pptx"));
        QVERIFY(P::write(path, package));
        const PptxOutcome outcome = read(path, OfficeTimeoutMs);
        QVERIFY2(outcome.completed(), qPrintable(outcome.spy->errors().join(QLatin1Char('\n'))));
        QCOMPARE(outcome.scene()->pageCount(), 2);

        const QImage first = imageOf(backgroundOf(outcome, 0));
        QVERIFY(!first.isNull());
        // 720 is the width of the package's default slide in points.
        const double scale = first.width() / 720.0;
        const auto area = [&](const QRectF &points) {
            return QRect(int(points.x() * scale), int(points.y() * scale), int(points.width() * scale), int(points.height() * scale));
        };
        QVERIFY2(inkShare(first, area(QRectF(60, 60, 280, 130))) > 0.5, "the table is not in the slide's picture");
        // The rounded rectangle keeps its look there, without its text, which is an item.
        QVERIFY(inkShare(first, area(QRectF(60, 310, 180, 80))) > 0.9);
        // The yellow fill counts as ink, so inkShare() cannot tell whether the text is gone;
        // looking for dark pixels can. The area is a little larger than the one above, to catch
        // text near the edge.
        QCOMPARE(ConverterFixture::darkPixelCount(first.copy(area(QRectF(55, 305, 190, 90)))), 0);
        // Samples the inside of the freeform's box, which spans 400 to 600 and 300 to 500 points.
        // Ink here would mean that the shape is drawn in the background as well as in its own
        // image.
        QVERIFY2(inkShare(first, area(QRectF(420, 320, 160, 160))) < 0.01, "the freeform stayed in the slide's picture");
        // Neither the table nor the linked picture makes an item. The extra parentheses keep the
        // macro from reading the comma between the two strings as the start of another argument.
        QCOMPARE(outcome.described(0), (QStringList{"text 50,300 200x100 align=1 'Kept look'", "image 400,300 200x200 r=0"}));
        // The freeform alone: its middle drawn, its corners clear.
        const QImage shape = imageOf(outcome.stacked(0).last());
        QVERIFY(!shape.isNull());
        QCOMPARE(shape.pixelColor(shape.width() / 2, shape.height() / 2).alpha(), 255);
        // Outside the diamond, whose edge runs from the top middle to the left middle. A white
        // corner instead of a clear one would cover the items beneath the image.
        QCOMPARE(shape.pixelColor(2, 2).alpha(), 0);
        // The hidden slide has its picture, without the rectangle that became an item.
        const QImage second = imageOf(backgroundOf(outcome, 1));
        QVERIFY(!second.isNull());
        QVERIFY(inkShare(second, area(QRectF(110, 110, 180, 180))) < 0.01);
        QCOMPARE(outcome.described(1).size(), 1);
        QVERIFY(!server.waitForNewConnection(100));
        // Progress ends at the whole.
        QCOMPARE(outcome.progress.last().first, outcome.progress.last().second);
    }

    // A stop while the suite renders ends it with everything it started.
    void stopEndsTheSuite()
    {
        if (!hasSuite())
            QSKIP("[SKIP] soffice is not installed: stopping the suite is not tested");
        P::Package package;
        // Twenty slides of 36 cells each give the suite enough work to be caught while it is still
        // running.
        for (int i = 0; i < 20; ++i)
            package.slides.append({P::table(2, QRectF(50, 50, 300, 150), 6, 6)});
        const QString path = newPath(QStringLiteral("deck.pptx"));
        QVERIFY(P::write(path, package));
        // start() and not read(): the test has to act in the middle of the job.
        PptxOutcome outcome = start(path);
        QList<ConverterFixture::ProcessInfo> suite;
        // Also ends when the read has stopped by itself, so a read that fails early does not use
        // up the whole time limit. The check after it tells the two cases apart.
        QVERIFY(QTest::qWaitFor([&] {
            suite = ConverterFixture::processesMentioning(QStringLiteral("-pptx-"));
            return !suite.isEmpty() || outcome.spy->stopped.count() > 0;
        }, OfficeTimeoutMs));
        QVERIFY2(!suite.isEmpty(), "the suite ended before it could be stopped");
        outcome.reader->stop();
        QVERIFY(QTest::qWaitFor([&] { return outcome.spy->stopped.count() > 0; }, 30000));
        // The process groups are taken from the list made before the stop. Helpers that the suite
        // started are found through their group even if they were not in that list.
        QSet<qint64> groups;
        for (const ConverterFixture::ProcessInfo &process : suite)
            groups.insert(process.group);
        // Waits a while, since a process that has been told to end may take a moment to disappear.
        QVERIFY2(QTest::qWaitFor([&] { return ConverterFixture::livingMembersOf(groups).isEmpty(); }, 10000),
                 qPrintable(ConverterFixture::describeProcesses(ConverterFixture::livingMembersOf(groups))));
        // A stop on request is neither a success nor an error: the stopped signal is the sole end
        // reported.
        QCOMPARE(outcome.spy->completed.count(), 0);
        QCOMPARE(outcome.spy->failed.count(), 0);
    }

    void timeLimitEndsTheSuite_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("completes");
        QTest::addColumn<QString>("message");
        // The slides' pictures are given up; the items stay.
        QTest::newRow("pptx") << "deck.pptx" << true << "slide pictures not made: took longer than";
        // Nothing to read without the converted copy.
        QTest::newRow("ppt") << "deck.ppt" << false << "can't open save as powerpoint file: took longer than";
    }

    // The environment's time limit ends a suite that takes longer, with everything it started.
    void timeLimitEndsTheSuite()
    {
        if (!hasSuite())
            QSKIP("[SKIP] soffice is not installed: its time limit is not tested");
        QFETCH(QString, name);
        QFETCH(bool, completes);
        QFETCH(QString, message);
        const QString path = newPath(name);
        P::Package package;
        package.slides.append({P::textBox(2, QRectF(10, 10, 100, 40), P::textBody(P::paragraph("kept")))});
        // Both rows write the same package; the extension alone decides whether the reader can
        // take it directly or needs a converted copy first.
        QVERIFY(P::write(path, package));
        XEnvironment::setVar(QStringLiteral("importing.time-limit"), QVariant(0.2));
        // A failing check returns from the test function at once, so the limit is reset by a guard
        // and not at the end. Left in place, it would cut short the reads of later tests.
        const auto resetLimit = qScopeGuard([] { XEnvironment::setVar(QStringLiteral("importing.time-limit"), QVariant()); });
        const PptxOutcome outcome = read(path);
        QCOMPARE(outcome.completed(), completes);
        // Warnings and errors are searched together because the same time limit is a warning where
        // the read goes on and an error where it cannot.
        const QString said = (outcome.spy->warnings() + outcome.spy->errors()).join(QLatin1Char('\n'));
        QVERIFY2(said.contains(message), qPrintable(said));
        if (completes) {
            QCOMPARE(outcome.described(), QStringList{"text 10,10 100x40 align=1 'kept'"});
            QVERIFY(!backgroundOf(outcome, 0));
        } else {
            QCOMPARE(outcome.failureCodes(), QList<int>{MvMsOfficeReader::ErrorOpenSource});
        }
        QVERIFY(QTest::qWaitFor([] { return ConverterFixture::processesMentioning(QStringLiteral("-pptx-")).isEmpty(); }, 10000));
    }

private:
    // An inch is 2.54 cm or 72 points, so 1 cm is about 28.35 points. With this the pixel checks
    // can use the same centimetres as the document that shapesPresentation() writes.
    static QRectF cm(const QRectF &centimetres)
    {
        const double points = 72 / 2.54;
        return QRectF(centimetres.x() * points, centimetres.y() * points, centimetres.width() * points,
                      centimetres.height() * points);
    }

    // Ten preset shapes in two rows of 5 cm steps, a line, a text box with bullets and numbers,
    // a picture and a table.
    static QByteArray shapesPresentation()
    {
        // A flat ODF document is a single XML file, so the picture is encoded in memory and goes
        // in as base64 text instead of as a file beside it.
        QImage picture(40, 20, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        QByteArray shapes;
        const QList<QByteArray> kinds{"rectangle",          "ellipse",        "parallelogram", "trapezoid", "octagon",
                                      "isosceles-triangle", "right-triangle", "hexagon",       "pentagon",  "round-rectangle"};
        // The column is i % 5 and the row i / 5: the rectangle (0) lies at 1 cm, 1 cm and the
        // rounded rectangle (9) at 1 + 4 * 5 = 21 cm, 1 + 1 * 5 = 6 cm. officeSuitePresentations()
        // samples these places, so the order of the kinds and the steps must change together with
        // its boxes.
        for (int i = 0; i < kinds.size(); ++i) {
            shapes += "<draw:custom-shape draw:style-name=\"gr1\" svg:x=\"" + QByteArray::number(1 + (i % 5) * 5) + "cm\" svg:y=\""
                      + QByteArray::number(1 + (i / 5) * 5) + "cm\" svg:width=\"4cm\" svg:height=\"3cm\"><draw:enhanced-geometry draw:type=\""
                      + kinds.at(i) + "\"/></draw:custom-shape>\n";
        }
        // The positions of the line (12 cm down) and the table (at 6 cm, 14 cm) are also used by
        // the pixel checks. The style names gr1, L1 and L2 have to match the definitions below.
        shapes += "<draw:line draw:style-name=\"gr1\" svg:x1=\"1cm\" svg:y1=\"12cm\" svg:x2=\"10cm\" svg:y2=\"12cm\"/>\n"
                  "<draw:frame svg:x=\"12cm\" svg:y=\"11cm\" svg:width=\"10cm\" svg:height=\"4cm\"><draw:text-box>"
                  "<text:list text:style-name=\"L1\"><text:list-item><text:p>Bullet one</text:p></text:list-item>"
                  "<text:list-item><text:p>Bullet two</text:p></text:list-item></text:list><text:list text:style-name=\"L2\">"
                  "<text:list-item><text:p>First</text:p></text:list-item><text:list-item><text:p>Second</text:p></text:list-item>"
                  "</text:list></draw:text-box></draw:frame>\n"
                  "<draw:frame svg:x=\"1cm\" svg:y=\"14cm\" svg:width=\"4cm\" svg:height=\"2cm\"><draw:image><office:binary-data>"
                  + png.toBase64() + "</office:binary-data></draw:image></draw:frame>\n"
                  "<draw:frame svg:x=\"6cm\" svg:y=\"14cm\" svg:width=\"5cm\" svg:height=\"3cm\"><table:table>"
                  "<table:table-column table:number-columns-repeated=\"2\"/><table:table-row><table:table-cell><text:p>a</text:p>"
                  "</table:table-cell><table:table-cell><text:p>b</text:p></table:table-cell></table:table-row></table:table>"
                  "</draw:frame>\n";
        const QByteArray styles =
            "<style:style style:name=\"gr1\" style:family=\"graphic\"><style:graphic-properties draw:fill=\"solid\" "
            "draw:fill-color=\"#ff0000\" svg:stroke-color=\"#0000ff\" svg:stroke-width=\"0.1cm\" draw:stroke=\"solid\"/></style:style>\n"
            "<text:list-style style:name=\"L1\"><text:list-level-style-bullet text:level=\"1\" text:bullet-char=\"\u2022\"/></text:list-style>\n"
            "<text:list-style style:name=\"L2\"><text:list-level-style-number text:level=\"1\" style:num-format=\"1\" "
            "style:num-suffix=\".\"/></text:list-style>\n";
        return ConverterFixture::flatPresentation("<draw:page draw:name=\"one\">" + shapes + "</draw:page>\n", styles);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its generated meta-object code has to be
// included after it, as is done below.
MV_TEST_MAIN(TestMvMsOfficeReader)

#include "tst_mvmsofficereader.moc"
