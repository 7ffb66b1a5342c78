/*
 * Tests the recolouring of SVG drawings at two levels: MvSvgRecolor's analyse() and rewrite() on
 * raw bytes, and MvVectorImageModel, which loads a drawing from a URL and hands out rewritten
 * bytes through svgData(). The rewrite tests are table driven: a row gives the SVG, the item size
 * and a style, the output is parsed back into a flat element list, and expectations address
 * elements by index. The model tests write fixtures to a temporary directory, load them, change
 * colours, widths or sizes, and compare either parsed attributes or buffer addresses. Equal
 * addresses show that held bytes were reused, not rebuilt.
 */
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <cmath>
#include <limits>
#include <thread>

#include "MediaItemFixture.h"
#include "MvSvgRecolor.h"
#include "MvSvgValues.h"

namespace {

// A 3D figure as the insert menu has them: sized in px (which reads as no size, so the
// viewBox gives the viewport), an unfilled group with a black 3-unit outline, one dashed edge.
const QByteArray Cube = "<?xml version='1.0' encoding='UTF-8'?>\n"
    "<svg xmlns='http://www.w3.org/2000/svg' width='320px' height='320px' viewBox='0 0 320 320'>\n"
    "  <g fill='none' stroke='#000000' stroke-width='3'>\n"
    "    <path d='M10 10 L100 10'/>\n"
    "    <path d='M10 50 L100 50' stroke-dasharray='10,8'/>\n"
    "    <rect x='20' y='20' width='50' height='50' stroke='#000000'/>\n"
    "  </g>\n"
    "</svg>\n";

// A filled drawing with its own size and a 2-unit outline at half scale.
const QByteArray Filled = "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100' viewBox='0 0 400 200'>\n"
    "  <rect fill='#ff0000' stroke='#0000ff' stroke-width='4' width='10' height='10'/>\n"
    "</svg>\n";

// One element of a parsed SVG: its local name and its attributes by qualified name.
struct Element
{
    QString name;
    // Keyed by the name as written, prefix included, such as "xlink:href". value() gives an empty
    // string for an absent key, so a check for absence has to use contains().
    QMap<QString, QString> attributes;
};

// Flattens the document into start tags in document order, so index 0 is the root and a parent
// comes before its children. Cube gives svg 0, g 1, path 2, dashed path 3, rect 4. On broken XML
// the list holds what was read before the error.
QList<Element> elements(const QByteArray &svg)
{
    QList<Element> result;
    QXmlStreamReader r(svg);
    while (!r.atEnd()) {
        // End tags, text and the DTD are passed over. After an error atEnd() turns true, so the
        // loop also ends on broken input.
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        // The reader's names and values are views into its own buffer, which the next readNext()
        // may overwrite, hence the toString() copies.
        Element e{r.name().toString(), {}};
        for (const QXmlStreamAttribute &a : r.attributes())
            e.attributes.insert(a.qualifiedName().toString(), a.value().toString());
        result.append(e);
    }
    // An error only prints a warning here. Callers notice a cut-off document by comparing the
    // element count with that of the input.
    if (r.hasError())
        qWarning() << "unreadable output:" << r.errorString();
    return result;
}

// Compares a written attribute with expected numbers, within 1e-3 each.
bool numbersClose(const QString &text, const QList<qreal> &expected)
{
    const QList<qreal> got = MvSvgValues::parseSvgNumberList(text);
    // Comparing the counts first keeps both lists in range in the loop, and makes a dropped or
    // extra number a failure.
    if (got.size() != expected.size())
        return false;
    for (qsizetype i = 0; i < got.size(); ++i) {
        if (std::abs(got[i] - expected[i]) > 1e-3)
            return false;
    }
    return true;
}

// A small drawing that declares one entity and uses it `uses` times: each use is spelt out in
// full by anything that writes the document again.
QByteArray entityBomb(int uses)
{
    // The entity holds 2000 characters and a use costs three bytes. With 1000 uses a file of about
    // 5 KB spells out to 2,000,000 characters, with 3 uses to only 6000. The rect comes before the
    // text, so it is element 1.
    QByteArray svg = "<?xml version='1.0'?>\n<!DOCTYPE svg [<!ENTITY e '" + QByteArray(2000, 'A')
        + "'>]>\n<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'>"
          "<rect fill='#ff0000' width='10' height='10'/><text>";
    for (int i = 0; i < uses; ++i)
        svg += "&e;";
    return svg + "</text></svg>\n";
}

// Takes the widths first and the colours as defaults, because most rows vary only the widths.
// lineWidth is the wanted width in item units, strokeWidth the width the drawing's own outline has
// in viewBox units. The default line colour is written out as #00d9ff.
MvSvgRecolor::Style style(double lineWidth, double strokeWidth, QColor fill = Qt::transparent,
                          QColor line = QColor(0, 217, 255))
{
    // The struct's own order is fill, line, lineWidth, strokeWidth, unlike the parameters.
    // Swapping the two doubles would still compile.
    return {fill, line, lineWidth, strokeWidth};
}

} // namespace

using Numbers = QList<qreal>;
// (element index, attribute, expected text or numbers)
struct Expectation
{
    // Position in the list from elements(), where 0 is the root svg.
    int element;
    QString attribute;
    QVariant value; // QString: exact text; Numbers: within tolerance; invalid: absent
};
// Makes the struct known to Qt's metatype system, through which addColumn and QFETCH carry the
// lists of expectations. The macro has to stand at global scope, after the full definition of the
// type.
Q_DECLARE_METATYPE(Expectation)
using Expectations = QList<Expectation>;

// Each expectation against the written elements; a failure is left for the caller's test.
static void verifyExpectations(const QList<Element> &out, const Expectations &expected)
{
    // The QtTest macros return from this function only, so the first failure ends the checks here.
    // at() needs valid indices, which is why callers compare the element counts beforehand.
    for (const Expectation &e : expected) {
        const auto &attributes = out.at(e.element).attributes;
        const QString where = QStringLiteral("%1 of element %2").arg(e.attribute).arg(e.element);
        // An invalid QVariant demands that the attribute is not there at all. Comparing values
        // would not do, as an absent attribute and an empty one both read as an empty string.
        if (!e.value.isValid()) {
            QVERIFY2(!attributes.contains(e.attribute), qPrintable(where));
        } else if (e.value.metaType() == QMetaType::fromType<QString>()) {
            // Exact text is for cases where the spelling matters, such as "10 8" for rewritten
            // dashes against "10,8" for dashes left as they were.
            QCOMPARE(attributes.value(e.attribute), e.value.toString());
        } else {
            QVERIFY2(numbersClose(attributes.value(e.attribute), e.value.value<Numbers>()),
                     qPrintable(where + ": " + attributes.value(e.attribute)));
        }
    }
}

// QtTest runs the private slots in the order of declaration, with a fresh call for each data row.
// A slot called X_data is not a test itself: it fills the table for X and is found by that name,
// so the two must be renamed together.
class TestMvVectorImageModel : public QObject
{
    Q_OBJECT

private:
    // Shared by all tests of the run and deleted with its files when the test object goes. Tests
    // that reuse a name such as cube.svg write the same bytes to it.
    QTemporaryDir m_dir;

    // Writes a fixture and returns its local file URL. Opening with WriteOnly truncates, so
    // writing a name a second time replaces the earlier file.
    QUrl file(const QString &name, const QByteArray &bytes)
    {
        QFile f(m_dir.filePath(name));
        // qFatal ends the whole run, since a test going on without its file would fail for an
        // unrelated reason.
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write fixture");
        f.write(bytes);
        // The QFile is flushed and closed by its destructor on return, so the bytes are on disk
        // before a caller passes the URL to setUrl().
        return QUrl::fromLocalFile(f.fileName());
    }

private Q_SLOTS:
    void analysis();
    void rewrite_data();
    void rewrite();
    void unusableGeometryStillRecolours_data();
    void unusableGeometryStillRecolours();
    void unusableInputComesBackUnchanged_data();
    void unusableInputComesBackUnchanged();
    void entityExpansionIsCapped();
    void widthThatIsNoNumberComesBackAsZero_data();
    void widthThatIsNoNumberComesBackAsZero();
    void recolouringStartsFromTheFileEveryTime();
    void loadingTakesTheDrawingsStyleAndSize();
    void colourWrittenBeforeTheUrlWins();
    void svgDataFollowsTheLineWidth();
    void cacheHitReturnsTheSameBytes();
    void unusableSizeIsRememberedNotRetried();
    void fillChangeWithoutFillDoesNotRegenerate();
    void emptyUrlEmptiesTheBytesAndKeepsColours();
    void urlUndoReloadsTheOldDrawing();
    void copyCarriesColoursAndFlags();
    void svgDataFromAWritersThread();
};

void TestMvVectorImageModel::analysis()
{
    const QVariantMap cube = MvSvgRecolor::analyse(Cube);
    QCOMPARE(cube.value("viewport").toSizeF(), QSizeF(320, 320));
    QCOMPARE(cube.value("viewbox").toRectF(), QRectF(0, 0, 320, 320));
    // A fill of none is left out of the map, not reported as transparent. For the same drawing the
    // model answers false from canFill().
    QVERIFY(!cube.contains("fill"));
    QCOMPARE(cube.value("stroke").value<QColor>(), QColor(Qt::black));
    QCOMPARE(cube.value("stroke-width").toDouble(), 3.0);

    const QVariantMap filled = MvSvgRecolor::analyse(Filled);
    // The drawing's own width and height win over its 400 x 200 viewBox. The ratio of the two,
    // 0.5, is what turns a 4-unit outline into 2 item units when the model loads it.
    QCOMPARE(filled.value("viewport").toSizeF(), QSizeF(200, 100));
    QCOMPARE(filled.value("fill").value<QColor>(), QColor(Qt::red));

    const QVariantMap none = MvSvgRecolor::analyse("not xml at all");
    // (-1, -1) is Qt's invalid default size. toSizeF() gives it for an absent key too, so callers
    // can test the value without asking whether the key exists.
    QCOMPARE(none.value("viewport").toSizeF(), QSizeF(-1, -1));
    QVERIFY(none.value("viewbox").toRectF().isEmpty());
    QVERIFY(!none.contains("stroke"));
}

// The expected numbers follow from scale = (size - lineWidth / 2) / (viewBox - strokeWidth / 2)
// and V = lineWidth / scale. For Cube at width 6 that is (320 - 3) / (320 - 1.5) = 0.9953, so V =
// 6.0284. The growth V - 3 = 3.0284 is added to each dash and gap, giving 13.0284 and 11.0284, and
// to the viewBox size, giving 323.0284, with half of it moving the origin to -1.5142.
void TestMvVectorImageModel::rewrite_data()
{
    // The values streamed into a row must follow the order and the exact types of these columns,
    // and rewrite() fetches them by the same names.
    QTest::addColumn<QByteArray>("svg");
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<MvSvgRecolor::Style>("style");
    // In the first row the numbers keep their values but not their spelling: 320px becomes 320 and
    // the comma between dashes a blank. Elements 3 and 4 inherit the group's width and must not
    // gain one, and the rect's own width attribute is geometry, not a line width, so it stays 50.
    QTest::addColumn<Expectations>("expected");

    // Elements of Cube: 0 svg, 1 g, 2 path, 3 dashed path, 4 rect.
    QTest::newRow("cube at its own width is unchanged")
        << Cube << QSizeF(320, 320) << style(3, 3)
        << Expectations{{0, "viewBox", QVariant::fromValue(Numbers{0, 0, 320, 320})},
                        {0, "width", QString("320")},
                        {1, "stroke-width", QVariant::fromValue(Numbers{3})},
                        {3, "stroke-dasharray", QString("10 8")},
                        {3, "stroke-width", QVariant()},
                        {4, "stroke-width", QVariant()},
                        {4, "width", QString("50")}};
    // scale 317/318.5, V = 6.028, the viewBox grows by 1.514 on each side.
    QTest::newRow("cube at double width")
        << Cube << QSizeF(320, 320) << style(6, 3)
        << Expectations{{0, "viewBox", QVariant::fromValue(Numbers{-1.5142, -1.5142, 323.0284, 323.0284})},
                        {1, "stroke-width", QVariant::fromValue(Numbers{6.0284})},
                        {3, "stroke-dasharray", QVariant::fromValue(Numbers{13.0284, 11.0284})},
                        {3, "stroke-width", QVariant()},
                        {4, "stroke-width", QVariant()},
                        {1, "stroke", QString("#00d9ff")},
                        {4, "stroke", QString("#00d9ff")},
                        {1, "fill", QString("none")}};
    // The axes give different scales, 638.5 / 318.5 = 2.005 across and 318.5 / 318.5 = 1 down. The
    // smaller one counts, so V = 3 / 1 = 3 and the viewBox does not grow.
    QTest::newRow("larger item thins the drawing's line")
        << Cube << QSizeF(640, 320) << style(3, 3)
        << Expectations{{0, "width", QString("640")},
                        {0, "height", QString("320")},
                        {0, "viewBox", QVariant::fromValue(Numbers{0, 0, 320, 320})},
                        {1, "stroke-width", QVariant::fromValue(Numbers{3})}};

    // The none is skipped and #ff0000 becomes the reference. Only fills equal to it change,
    // compared as colours, so red matches as well. The green fill and the gradient keep their
    // text.
    const QByteArray laterFill = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'>\n"
    "<rect fill='none'/><rect fill='#ff0000'/><rect fill='red'/><rect fill='#00ff00'/><rect fill='url(#g)'/></svg>";
    QTest::newRow("first visible fill is the reference")
        << laterFill << QSizeF(10, 10) << style(0, 0, Qt::blue)
        << Expectations{{1, "fill", QString("none")},
                        {2, "fill", QString("#0000ff")},
                        {3, "fill", QString("#0000ff")},
                        {4, "fill", QString("#00ff00")},
                        {5, "fill", QString("url(#g)")}};
    // A gradient reference and currentColor do not parse as colours, so the search goes on to the
    // third rect. Taking the first fill blindly would leave nothing to replace.
    const QByteArray gradientFirst = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'>\n"
    "<rect fill='url(#g)'/><rect fill='currentColor'/><rect fill='#ff0000'/></svg>";
    QTest::newRow("unreadable colours are no reference")
        << gradientFirst << QSizeF(10, 10) << style(0, 0, Qt::blue)
        << Expectations{{1, "fill", QString("url(#g)")},
                        {2, "fill", QString("currentColor")},
                        {3, "fill", QString("#0000ff")}};
    // Strokes differ from fills here: a leading none is itself the reference, so both none strokes
    // turn green and the red one between them stays.
    const QByteArray noneStroke = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'>\n"
    "<path stroke='none'/><path stroke='#ff0000'/><path stroke='none'/></svg>";
    QTest::newRow("a none stroke is the reference")
        << noneStroke << QSizeF(10, 10) << style(1, 1, Qt::transparent, Qt::green)
        << Expectations{{1, "stroke", QString("#00ff00")},
                        {2, "stroke", QString("#ff0000")},
                        {3, "stroke", QString("#00ff00")}};
    // V = 2 / ((20 - 1) / (10 - 0.5)) = 1; the missing width is V / 1. Inside a group with a
    // width of its own the width is inherited and nothing is added.
    const QByteArray noWidth = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'>\n"
    "<path stroke='#000'/><path fill='#000'/><path stroke-dasharray='2 2'/>"
    "<g stroke-width='1'><path stroke='#000'/></g><path stroke='#000'/></svg>";
    // Element 2 has only a fill and gets no width, while element 3 gets one because of its dashes
    // alone. The group is element 4, so its path is 5 and the last path 6. With V equal to the old
    // width of 1 the dashes stay 2 2.
    QTest::newRow("stroke without width gets one")
        << noWidth << QSizeF(20, 20) << style(2, 1)
        << Expectations{{1, "stroke-width", QVariant::fromValue(Numbers{1})},
                        {2, "stroke-width", QVariant()},
                        {3, "stroke-width", QVariant::fromValue(Numbers{1})},
                        {3, "stroke-dasharray", QVariant::fromValue(Numbers{2, 2})},
                        {5, "stroke-width", QVariant()},
                        {6, "stroke-width", QVariant::fromValue(Numbers{1})}};
    // The result has to be written back under the attribute name whose numbers were used, so the
    // check looks for the lower-case key.
    const QByteArray lowerViewbox = "<svg xmlns='http://www.w3.org/2000/svg' viewbox='0 0 10 10' viewBox=''><path/></svg>";
    QTest::newRow("lower-case viewbox is kept under its name")
        << lowerViewbox << QSizeF(10, 10) << style(1, 1)
        << Expectations{{0, "viewbox", QVariant::fromValue(Numbers{0, 0, 10, 10})}};
    // The use element has index 3, after svg, defs and the path inside defs.
    const QByteArray xlink = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' viewBox='0 0 10 10'>\n"
    "<defs><path id='p'/></defs><use xlink:href='#p'/></svg>";
    // The reader expands the entity to #ff0000 before colours are compared, so this fill is an
    // ordinary reference and turns blue.
    const QByteArray entityColour = "<!DOCTYPE svg [<!ENTITY red '#ff0000'>]>\n"
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'><rect fill='&red;'/></svg>";
    QTest::newRow("entity in a colour is resolved")
        << entityColour << QSizeF(10, 10) << style(1, 1, Qt::blue)
        << Expectations{{1, "fill", QString("#0000ff")}};
    QTest::newRow("prefixed attributes keep their prefix")
        << xlink << QSizeF(10, 10) << style(1, 1)
        << Expectations{{3, "xlink:href", QString("#p")}};
}

void TestMvVectorImageModel::rewrite()
{
    QFETCH(QByteArray, svg);
    QFETCH(QSizeF, size);
    QFETCH(MvSvgRecolor::Style, style);
    QFETCH(Expectations, expected);

    const MvSvgRecolor::Result result = MvSvgRecolor::rewrite(svg, size, style);
    QVERIFY(result.rewritten);
    const QList<Element> out = elements(result.bytes);
    // Equal counts mean that no element was lost or added, so the indices in the expectations
    // point at the same elements in input and output.
    QCOMPARE(out.size(), elements(svg).size());
    QCOMPARE(out.first().name, QStringLiteral("svg"));
    verifyExpectations(out, expected);
}

// Where the arithmetic has no answer, the drawing keeps its own geometry (viewBox, size, widths
// and dashes as written) but still takes the colours.
void TestMvVectorImageModel::unusableGeometryStillRecolours_data()
{
    QTest::addColumn<QByteArray>("svg");
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<MvSvgRecolor::Style>("style");
    QTest::addColumn<Expectations>("expected");

    // The item size in the rows that use this style is a valid one, so it is the viewBox that
    // stops the geometry there.
    const MvSvgRecolor::Style blueGreen = style(1, 2, Qt::blue, Qt::green);
    // The item is 20 wide, yet the root keeps its width of 10: without a viewBox, changing the
    // size would not scale the content.
    QTest::newRow("no viewBox")
        << QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                      "<path fill='#ff0000' stroke='#000' stroke-width='2'/></svg>")
        << QSizeF(20, 20) << blueGreen
        << Expectations{{0, "width", QString("10")},
                        {1, "fill", QString("#0000ff")},
                        {1, "stroke", QString("#00ff00")},
                        {1, "stroke-width", QString("2")}};
    // Three numbers lack a height, so the text is left exactly as it stands. The root has no xmlns
    // here, which shows that svg is recognised without its namespace.
    QTest::newRow("three viewBox numbers")
        << QByteArray("<svg viewBox='0 0 10'><path fill='#ff0000'/></svg>") << QSizeF(10, 10)
        << blueGreen
        << Expectations{{0, "viewBox", QString("0 0 10")}, {1, "fill", QString("#0000ff")}};
    // 1 - 4 / 2 = -1 leaves no positive extent to divide by. The path also gets no stroke-width,
    // although it has a stroke without one, because added widths belong to the geometry.
    QTest::newRow("viewBox thinner than the line")
        << QByteArray("<svg viewBox='0 0 1 10'><path fill='#ff0000' stroke='#000'/></svg>")
        << QSizeF(10, 10) << style(1, 4, Qt::blue, Qt::green)
        << Expectations{{0, "viewBox", QString("0 0 1 10")},
                        {1, "fill", QString("#0000ff")},
                        {1, "stroke", QString("#00ff00")},
                        {1, "stroke-width", QVariant()}};
    // The spellings 320px and 10,8 are the telltale: a geometry pass would have written 320 and 10
    // 8 even for equal numbers.
    const Expectations cubeKept{{0, "viewBox", QString("0 0 320 320")},
                                {0, "width", QString("320px")},
                                {1, "stroke", QString("#00ff00")},
                                {1, "stroke-width", QString("3")},
                                {3, "stroke-dasharray", QString("10,8")}};
    // 2 - 6 / 2 = -1, so the item has no room left for its line.
    QTest::newRow("item thinner than half its line")
        << Cube << QSizeF(2, 2) << style(6, 3, Qt::blue, Qt::green) << cubeKept;
    // 0 - 1 / 2 = -0.5, the same dead end as the row above but from the size alone. The invalid
    // size below gives -1 - 3 / 2 = -2.5.
    QTest::newRow("empty item") << Cube << QSizeF(0, 0) << style(1, 3, Qt::blue, Qt::green)
                                << cubeKept;
    QTest::newRow("invalid size") << Cube << QSizeF(-1, -1) << style(3, 3, Qt::blue, Qt::green)
                                  << cubeKept;
    // With an old width of 0 there is no ratio by which the drawing's other widths could be
    // scaled, so the second path keeps its 2 instead of following the new line width.
    QTest::newRow("zero first stroke width")
        << QByteArray("<svg viewBox='0 0 10 10'><path fill='#ff0000' stroke-width='0'/>"
                      "<path stroke='#000' stroke-width='2'/></svg>")
        << QSizeF(10, 10) << style(1, 0, Qt::blue, Qt::green)
        << Expectations{{0, "viewBox", QString("0 0 10 10")},
                        {1, "fill", QString("#0000ff")},
                        {1, "stroke-width", QString("0")},
                        {2, "stroke", QString("#00ff00")},
                        {2, "stroke-width", QString("2")}};
}

void TestMvVectorImageModel::unusableGeometryStillRecolours()
{
    QFETCH(QByteArray, svg);
    QFETCH(QSizeF, size);
    QFETCH(MvSvgRecolor::Style, style);
    QFETCH(Expectations, expected);

    const MvSvgRecolor::Result result = MvSvgRecolor::rewrite(svg, size, style);
    QVERIFY(result.rewritten);
    // No width was rescaled, so the caller gets back the stroke width it passed in and can use it
    // for the next attempt.
    QCOMPARE(result.strokeWidth, style.strokeWidth);
    const QList<Element> out = elements(result.bytes);
    QCOMPARE(out.size(), elements(svg).size());
    verifyExpectations(out, expected);
}

// Where the XML is broken or no svg element exists, the bytes stay as they were.
void TestMvVectorImageModel::unusableInputComesBackUnchanged_data()
{
    QTest::addColumn<QByteArray>("svg");
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<MvSvgRecolor::Style>("style");

    // Well-formed XML with a stroke to replace, but without an svg element the stroke is left
    // alone.
    QTest::newRow("no svg element") << QByteArray("<html><path stroke='#000'/></html>")
                                    << QSizeF(10, 10) << style(1, 1);
    // The explicit length keeps the three trailing zero bytes, at the first of which a plain
    // string constructor would stop.
    QTest::newRow("not xml") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 11) << QSizeF(10, 10) << style(1, 1);
    // The error comes only after the root and a stroke have been read, so output begun by then has
    // to be dropped in favour of the input.
    QTest::newRow("truncated") << QByteArray("<svg viewBox='0 0 10 10'><g stroke='#000'><path")
                               << QSizeF(10, 10) << style(1, 1);
    QTest::newRow("undeclared prefix") << QByteArray("<svg viewBox='0 0 10 10'><a:b/></svg>")
                                       << QSizeF(10, 10) << style(1, 1);
}

void TestMvVectorImageModel::unusableInputComesBackUnchanged()
{
    QFETCH(QByteArray, svg);
    QFETCH(QSizeF, size);
    QFETCH(MvSvgRecolor::Style, style);

    const MvSvgRecolor::Result result = MvSvgRecolor::rewrite(svg, size, style);
    QVERIFY(!result.rewritten);
    // Separates broken input from a drawing refused for its expanded size. Both come back
    // unchanged, but only the latter sets tooLarge.
    QVERIFY(!result.tooLarge);
    QCOMPARE(result.bytes, svg);
    QCOMPARE(result.strokeWidth, style.strokeWidth);
}

// An entity used many times would multiply a small file in the rewrite: refused with a warning
// before the output is built, the input coming back as it is. A few uses are fine.
void TestMvVectorImageModel::widthThatIsNoNumberComesBackAsZero_data()
{
    // The value goes in as the style's strokeWidth, the drawing's old width. The wanted line width
    // stays at an ordinary 1.
    QTest::addColumn<double>("width");
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity();
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN();
}

// Found by the recolouring's fuzz target: the width handed back is stored by the model, so it
// is a number even when the style's was not (the colours are still replaced).
void TestMvVectorImageModel::widthThatIsNoNumberComesBackAsZero()
{
    QFETCH(double, width);
    const MvSvgRecolor::Result result = MvSvgRecolor::rewrite(Cube, QSizeF(50, 50),
                                                              style(1, width, Qt::blue, Qt::green));
    QVERIFY(result.rewritten);
    // A finite width would come back as it was given, even with unusable geometry. Infinity and
    // NaN are replaced by 0, since a stored NaN would spread through later calculations.
    QCOMPARE(result.strokeWidth, 0.0);
    QCOMPARE(elements(result.bytes).at(1).attributes.value("stroke"), QStringLiteral("#00ff00"));
}

void TestMvVectorImageModel::entityExpansionIsCapped()
{
    const QByteArray few = entityBomb(3);
    const MvSvgRecolor::Result fine = MvSvgRecolor::rewrite(few, QSizeF(10, 10), style(1, 1, Qt::blue));
    QVERIFY(fine.rewritten);
    QCOMPARE(elements(fine.bytes).at(1).attributes.value("fill"), QStringLiteral("#0000ff"));

    const QByteArray bomb = entityBomb(1000);
    // The expectation must be set before the call that warns, and it covers a single message. If
    // the warning does not come, QtTest fails the test.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[FAIL\\] SVG not recoloured: it expands beyond"));
    const MvSvgRecolor::Result refused = MvSvgRecolor::rewrite(bomb, QSizeF(10, 10), style(1, 1, Qt::blue));
    QVERIFY(!refused.rewritten);
    QVERIFY(refused.tooLarge);
    QCOMPARE(refused.bytes, bomb);

    // The item shows the file as it is and does not try again at other sizes or colours.
    MvVectorImageModel item;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[FAIL\\] SVG not recoloured: it expands beyond"));
    item.setUrl(file("bomb.svg", bomb));
    // The model shows the refused file byte for byte, so the drawing still appears in its own
    // colours.
    const QByteArray shown = item.svgData(item.size());
    QCOMPARE(shown, bomb);
    item.setFillColor(Qt::green);
    // The fill and the size have both changed, yet the address is the same: the refused bytes are
    // handed out again without another pass.
    QCOMPARE(item.svgData(QSizeF(20, 20)).constData(), shown.constData());
}

// Each rewrite starts from the file: a colour made transparent and back, or a width and a size
// changed and restored, give the drawing exactly as a first rewrite does.
void TestMvVectorImageModel::recolouringStartsFromTheFileEveryTime()
{
    MvVectorImageModel item;
    item.setUrl(file("filled.svg", Filled));
    const QSizeF size = item.size();
    const QByteArray first = item.svgData(size);

    item.setFillColor(Qt::transparent);
    // A transparent fill is written as none. Had the next rewrite started from this output, the
    // red reference would be gone and green could not be put in its place.
    QCOMPARE(elements(item.svgData(size)).at(1).attributes.value("fill"), QStringLiteral("none"));
    item.setFillColor(Qt::green);
    QCOMPARE(elements(item.svgData(size)).at(1).attributes.value("fill"), QStringLiteral("#00ff00"));
    item.setLineColor(Qt::red); // the fill's old colour
    item.setLineWidth(6);
    // The results are thrown away on purpose: the calls make the model rewrite at other sizes, so
    // that any rounding carried from one pass to the next would show in the final comparison.
    item.svgData(size * 3);
    item.svgData(size / 2);

    item.setFillColor(Qt::red);
    item.setLineColor(Qt::blue);
    // 2 is the width that loading derived, 4 units at half scale. With red and blue this restores
    // the state in which the first bytes were made, so the comparison can be exact.
    item.setLineWidth(2);
    QCOMPARE(item.svgData(size), first);
}

void TestMvVectorImageModel::loadingTakesTheDrawingsStyleAndSize()
{
    MvVectorImageModel item;
    // The spy has to exist before setUrl(), as it records only signals emitted after it was
    // connected.
    QSignalSpy canStroke(&item, &MvVectorImageModel::canStrokeChanged);
    item.setUrl(file("cube.svg", Cube));
    QCOMPARE(item.size(), QSizeF(320, 320));
    QCOMPARE(item.lineColor(), QColor(Qt::black));
    QCOMPARE(item.lineWidth(), 3.0);
    QCOMPARE(item.fillColor(), QColor(Qt::transparent));
    QVERIFY(item.canStroke());
    QVERIFY(!item.canFill());
    QCOMPARE(canStroke.count(), 1);

    // 200 x 100 showing a 400-unit viewBox: the 4-unit outline is 2 item units.
    MvVectorImageModel filled;
    // Only the negative side counts as unset: the width of 50 stays and the height comes from the
    // drawing as 100. The aspect ratio is not kept.
    filled.setSize(QSizeF(50, -1));
    filled.setUrl(file("filled.svg", Filled));
    QCOMPARE(filled.size(), QSizeF(50, 100));
    // The width comes from the drawing's own size, 4 * 200 / 400 = 2. The item's width of 50 plays
    // no part, or the result would be 0.5.
    QCOMPARE(filled.lineWidth(), 2.0);
    QCOMPARE(filled.fillColor(), QColor(Qt::red));
    QVERIFY(filled.canFill());
    QVERIFY(filled.canStroke());
}

void TestMvVectorImageModel::colourWrittenBeforeTheUrlWins()
{
    MvVectorImageModel before;
    before.setFillColor(Qt::green);
    before.setLineWidth(5);
    // Loading fills in only what nobody has set: fill and line width keep the values written
    // before, while the untouched line colour takes the drawing's blue.
    before.setUrl(file("filled.svg", Filled));
    QCOMPARE(before.fillColor(), QColor(Qt::green));
    QCOMPARE(before.lineWidth(), 5.0);
    QCOMPARE(before.lineColor(), QColor(Qt::blue));
    QCOMPARE(elements(before.svgData(before.size())).at(1).attributes.value("fill"), QStringLiteral("#00ff00"));

    MvVectorImageModel after;
    after.setUrl(file("filled.svg", Filled));
    after.setFillColor(Qt::green);
    QCOMPARE(after.fillColor(), QColor(Qt::green));
    QCOMPARE(elements(after.svgData(after.size())).at(1).attributes.value("fill"), QStringLiteral("#00ff00"));
}

void TestMvVectorImageModel::svgDataFollowsTheLineWidth()
{
    MvVectorImageModel item;
    item.setUrl(file("cube.svg", Cube));
    QList<Element> out = elements(item.svgData(QSizeF(320, 320)));
    QVERIFY(numbersClose(out.at(0).attributes.value("viewBox"), {0, 0, 320, 320}));
    QCOMPARE(out.at(3).attributes.value("stroke-dasharray"), QStringLiteral("10 8"));

    // The size stays the same from here on, so only the changed width can cause the new bytes. The
    // numbers come out right only if the old width used is the file's 3.
    item.setLineWidth(6);
    out = elements(item.svgData(QSizeF(320, 320)));
    QVERIFY(numbersClose(out.at(0).attributes.value("viewBox"), {-1.5142, -1.5142, 323.0284, 323.0284}));
    QVERIFY(numbersClose(out.at(1).attributes.value("stroke-width"), {6.0284}));
    QVERIFY(numbersClose(out.at(3).attributes.value("stroke-dasharray"), {13.0284, 11.0284}));
}

// A repaint at the same size with nothing changed hands out the held bytes: the very same
// buffer, so no pass ran.
void TestMvVectorImageModel::cacheHitReturnsTheSameBytes()
{
    MvVectorImageModel item;
    item.setUrl(file("cube.svg", Cube));
    const QByteArray first = item.svgData(QSizeF(300, 300));
    const QByteArray second = item.svgData(QSizeF(300, 300));
    QCOMPARE(second, first);
    // Copies of a QByteArray share one buffer and constData() does not detach it. As first is
    // still alive, its address cannot be given to a new allocation, so equal pointers mean that
    // the bytes were reused.
    QCOMPARE(second.constData(), first.constData());
    // The width differs by about 3e-11, a distinct double but equal under Qt's fuzzy comparison,
    // so noise of layout arithmetic must not cost another pass.
    const QByteArray fuzzy = item.svgData(QSizeF(300 * (1 + 1e-13), 300));
    QCOMPARE(fuzzy.constData(), first.constData());

    const QByteArray resized = item.svgData(QSizeF(310, 300));
    QVERIFY(resized.constData() != first.constData());
    QCOMPARE(elements(resized).at(0).attributes.value("width"), QStringLiteral("310"));

    item.setLineColor(Qt::red);
    const QByteArray recoloured = item.svgData(QSizeF(310, 300));
    QCOMPARE(elements(recoloured).at(1).attributes.value("stroke"), QStringLiteral("#ff0000"));
    // After a change of size and colour, the new result is held in its turn.
    QCOMPARE(item.svgData(QSizeF(310, 300)).constData(), recoloured.constData());
}

void TestMvVectorImageModel::unusableSizeIsRememberedNotRetried()
{
    MvVectorImageModel item;
    item.setUrl(file("cube.svg", Cube));
    // A successful rewrite comes first, so that the model holds rewritten bytes which the failed
    // geometry below must not hand out again.
    item.svgData(QSizeF(320, 320));
    item.setLineWidth(6);
    // Too small for a 6-unit line: the drawing keeps the file's own geometry.
    const QByteArray thin = item.svgData(QSizeF(2, 2));
    QCOMPARE(elements(thin).at(0).attributes.value("viewBox"), QStringLiteral("0 0 320 320"));
    QCOMPARE(elements(thin).at(1).attributes.value("stroke-width"), QStringLiteral("3"));
    // The outcome for an unusable size is held like any other, so repaints at 2 x 2 do not parse
    // the file again.
    QCOMPARE(item.svgData(QSizeF(2, 2)).constData(), thin.constData());
    // A usable size later rewrites again.
    QVERIFY(numbersClose(elements(item.svgData(QSizeF(320, 320))).at(1).attributes.value("stroke-width"), {6.0284}));
}

void TestMvVectorImageModel::fillChangeWithoutFillDoesNotRegenerate()
{
    MvVectorImageModel item;
    item.setUrl(file("cube.svg", Cube));
    QVERIFY(!item.canFill());
    const QByteArray before = item.svgData(QSizeF(320, 320));
    // The drawing has no fill to replace, so the new colour cannot alter the output and the held
    // bytes stay valid.
    item.setFillColor(Qt::red);
    QCOMPARE(item.svgData(QSizeF(320, 320)).constData(), before.constData());
}

void TestMvVectorImageModel::emptyUrlEmptiesTheBytesAndKeepsColours()
{
    MvVectorImageModel item;
    item.setUrl(file("filled.svg", Filled));
    QVERIFY(!item.svgData(item.size()).isEmpty());
    // A remote URL yields no bytes. The colours and flags of the last drawing stay, so the item
    // does not lose its style along with its content.
    item.setUrl(QUrl(QStringLiteral("https://host/remote.svg")));
    QVERIFY(item.svgData(item.size()).isEmpty());
    QCOMPARE(item.fillColor(), QColor(Qt::red));
    QVERIFY(item.canFill());
}

void TestMvVectorImageModel::urlUndoReloadsTheOldDrawing()
{
    MediaScene s;
    auto *item = s.add(new MvVectorImageModel, TypeVectorImage);
    item->setUrl(file("cube.svg", Cube));
    // The change is made inside a transaction so that the undo stack has one step to take back.
    s.inTransaction([&] { item->setUrl(QUrl(QStringLiteral("https://host/remote.svg"))); });
    QVERIFY(item->svgData(item->size()).isEmpty());
    s.stack.undo();
    // Undo restores the URL, and the bytes have to follow it. Equal element counts show that the
    // whole drawing is back.
    QCOMPARE(elements(item->svgData(item->size())).size(), elements(Cube).size());
}

void TestMvVectorImageModel::copyCarriesColoursAndFlags()
{
    MediaScene s;
    auto *item = s.add(new MvVectorImageModel, TypeVectorImage);
    item->setUrl(file("filled.svg", Filled));
    item->setFillColor(Qt::yellow);
    item->setLineWidth(7);
    // The clone has no parent, so the unique_ptr owns it, and copy below is only a typed view of
    // the same object.
    std::unique_ptr<MvItemModel> made(item->clone(nullptr));
    auto *copy = qobject_cast<MvVectorImageModel *>(made.get());
    QVERIFY(copy);
    QCOMPARE(copy->url(), item->url());
    QCOMPARE(copy->fillColor(), QColor(Qt::yellow));
    QCOMPARE(copy->lineColor(), QColor(Qt::blue));
    // 7 was set by hand, so the copy must not fall back to the 2 that loading this drawing would
    // give. The blue line colour was never set and still has to arrive.
    QCOMPARE(copy->lineWidth(), 7.0);
    QVERIFY(copy->canFill());
    QVERIFY(copy->canStroke());
    QCOMPARE(copy->svgData(copy->size()), item->svgData(item->size()));
}

// A writer asks for the item's bytes on its own queue while the view repaints at another size:
// every answer is a whole drawing for one of the two sizes.
void TestMvVectorImageModel::svgDataFromAWritersThread()
{
    MvVectorImageModel item;
    item.setUrl(file("cube.svg", Cube));
    // Filled by the writer alone until join(), as painted is by this thread alone, so the item is
    // the only object the two threads use at once.
    QList<QByteArray> written;
    std::thread writer([&] {
        for (int i = 0; i < 300; ++i)
            written.append(item.svgData(QSizeF(100, 100)));
    });
    QList<QByteArray> painted;
    for (int i = 0; i < 300; ++i)
        painted.append(item.svgData(QSizeF(200, 200)));
    // The lists may be read only after this. The checks also have to come later: a failing one
    // returns from the test, and destroying a thread that was not joined ends the program.
    writer.join();

    for (const QList<QByteArray> &answers : {written, painted}) {
        for (const QByteArray &bytes : answers) {
            const QList<Element> out = elements(bytes);
            // A mixture of two answers would break the XML or change the count. The width check
            // then rules out the file's own 320px, which would mean that bytes were shown without
            // a rewrite.
            QCOMPARE(out.size(), elements(Cube).size());
            const QString width = out.first().attributes.value("width");
            QVERIFY2(width == "100" || width == "200", qPrintable(width));
        }
    }
}

#include "MvTestFamily.h"
// The .moc include that follows is needed because a class with Q_OBJECT is defined in a .cpp, and
// it must come after that class.
MV_TEST_MAIN(TestMvVectorImageModel)
#include "tst_mvvectorimagemodel.moc"

#include <QtQml/qqmlextensionplugin.h>

// The registry of the fixtures is declared in QML with the model classes.
Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)
