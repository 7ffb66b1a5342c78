/*
 * Checks the JSON codec for board elements and pages in three ways: model to JSON, JSON to
 * property map, and the full trip from a model through bytes to a second model. Each data-driven
 * slot takes its rows from the slot with the same name ending in _data. The scene fixture is built
 * once in initTestCase() and shared, so page tests set the page properties they depend on in each
 * row. The importQuality setting is the other shared state, and cleanup() removes it after each
 * row.
 */
#include <QtTest>

#include <QFont>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlExtensionPlugin>
#include <QSettings>
#include <QStandardPaths>

#include <clocale>
#include <memory>

#include "DocumentModels.h"
#include "ElementValues.h"
#include "ModelFixture.h"
#include "MvElementJson.h"
#include "MvItemModel.h"
#include "MvModuleItem.h"
#include "MvPageModel.h"
#include "MvShapeModel.h"
#include "MvStrokeShapeModel.h"
#include "MvSvgValues.h"
#include "MvTextModel.h"
#include "XS.h"

// Refers to the statically linked plugin, so that the linker keeps it and its types get
// registered. It has to stand outside any namespace.
Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)

namespace {

using Type = MvModuleItem;

// The kinds that the rows below pass to make(), including the four that do not travel. A row with
// a new kind needs its kind added here as well.
std::map<int, QString> everyKind()
{
    return DocumentModels::of({Type::TypePolyline, Type::TypeCalligraphy, Type::TypePolygon, Type::TypeLine,
                               Type::TypeRect, Type::TypeOval, Type::TypeText, Type::TypeVideo, Type::TypeImage,
                               Type::TypeVectorImage, Type::TypeMemo, Type::TypeAudio, Type::TypeBookmark,
                               Type::TypeYoutube, Type::TypeSlides, Type::TypeTable, Type::TypeThreeD,
                               Type::TypeRevealer});
}

// Channels run from 0 to 255; a value outside that leaves the QColor invalid, and sameColor() then
// fails it against a valid one.
QColor rgba(int r, int g, int b, int a = 255)
{
    return QColor(r, g, b, a);
}

// Stores exactly QList<qreal>, the type ElementValues::same() looks for when it compares lists
// number by number with a tolerance.
QVariant reals(std::initializer_list<qreal> values)
{
    return QVariant::fromValue(QList<qreal>(values));
}

// The variant has to hold a QPolygonF, not a bare list of points, to reach the polygon case in
// ElementValues::same().
QVariant polygon(std::initializer_list<QPointF> points)
{
    return QVariant::fromValue(QPolygonF(QList<QPointF>(points)));
}

// Sized in pixels because the codec sends the pixel size; a size in points would leave that at -1.
QFont fontOf(const QString &family, int pixelSize, int weight = QFont::Normal)
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    return font;
}

// What the room coordinator answers for files it uploaded: local files under "/uploaded/".
QString cloudPaths(const QUrl &url)
{
    // toLocalFile() is empty for a URL that is no local file, so those get the empty answer too.
    const QString path = url.toLocalFile();
    if (!path.startsWith(QLatin1String("/uploaded/")))
        return {};
    // Only the last path segment is kept: "/uploaded/board.png" becomes "rooms/r1/board.png".
    return QStringLiteral("rooms/r1/") + path.section(u'/', -1);
}

} // namespace

// Qt Test runs the private slots of this class in the order they are declared, with initTestCase()
// before the first of them and cleanup() after each row. The helpers above the slots are not run
// as tests.
class TestMvElementJson : public QObject
{
    Q_OBJECT

    std::unique_ptr<SceneFixture> m_fixture;

    // Creates a model of the given kind with the given properties, or returns null when the module
    // makes none, which callers check with QVERIFY. The test object becomes the parent, so the
    // items live until the end of the run and no test deletes them.
    MvItemModel *make(int type, const QVariantMap &props)
    {
        MvItemModel *item = m_fixture->module.createItemModel(Type::Type(type), nullptr, props);
        if (item)
            item->setParent(this);
        return item;
    }

    // Encoded, sent as bytes and received: the object a peer decodes.
    static QJsonObject overTheWire(const QJsonObject &object)
    {
        // Serialising and parsing again catches values that survive in a QJsonObject but not as
        // text.
        const QByteArray bytes = XS::toByteArray(object);
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
        // QVERIFY returns without a value and so cannot be used in a function that returns an
        // object. A failure is logged instead, and the caller goes on with an empty object.
        if (error.error != QJsonParseError::NoError)
            qWarning() << "[FAIL] wire bytes do not parse:" << error.errorString();
        return document.object();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Test mode redirects the writable standard paths to test directories, so it is switched
        // on before settings are first touched.
        QStandardPaths::setTestModeEnabled(true);
        // A value left by an earlier run would spoil the rows that need importQuality to be unset.
        QSettings().clear();
        m_fixture = std::make_unique<SceneFixture>(everyKind());
    }

    void cleanup()
    {
        // Runs after each data row, not only after each function, so a quality set for one row
        // cannot reach the next.
        QSettings().remove(QStringLiteral("importQuality"));
    }

    // ---- encoding ------------------------------------------------------------------------------

    void encodesElements_data()
    {
        // Only the keys listed in "expected" are compared, and other keys of the object are
        // ignored. Keys in "absent" must be missing; "type" among them means the whole object must
        // be empty.
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariantMap>("props");
        QTest::addColumn<QJsonObject>("expected");
        QTest::addColumn<QStringList>("absent");

        const QVariantMap rect{{"x", 0.0}, {"y", 0.0}, {"width", 100.0}, {"height", 50.0}};
        // Copies the base map and overlays the extra values, which replace entries with the same
        // key.
        auto with = [](QVariantMap map, const QVariantMap &more) {
            for (auto it = more.cbegin(); it != more.cend(); ++it)
                map.insert(it.key(), it.value());
            return map;
        };
        QTest::newRow("rotation within 1e-12 of 0 sends no transform")
            << int(Type::TypeRect) << with(rect, {{"rotation", 1e-13}}) << QJsonObject()
            << QStringList{"transform"};
        // The pivot is the centre of the box, 0 + 100 / 2 and 0 + 50 / 2, while x and width stay
        // those of the unrotated box.
        QTest::newRow("rotation -45 about the centre")
            << int(Type::TypeRect) << with(rect, {{"rotation", -45.0}})
            << ElementValues::json("{'transform':'rotate(-45, 50, 25)','x':'0','width':'100'}") << QStringList();
        QTest::newRow("no stroke keys without width")
            << int(Type::TypeRect) << with(rect, {{"lineWidth", 0.0}, {"lineColor", rgba(255, 0, 0)}})
            << QJsonObject()
            << QStringList{"stroke", "stroke-opacity", "stroke-width", "stroke-linecap", "stroke-linejoin",
                           "stroke-dasharray"};
        // The width and dashes are set on purpose: the colour alone has to suppress the whole
        // group of stroke keys.
        QTest::newRow("no stroke keys for a transparent stroke")
            << int(Type::TypeRect)
            << with(rect, {{"lineWidth", 3.0}, {"lineColor", QColor(Qt::transparent)}, {"dashPattern", reals({2, 1})}})
            << QJsonObject()
            << QStringList{"stroke", "stroke-opacity", "stroke-width", "stroke-dasharray"};
        // 128 of 255 is 50.2%, truncated to 50%.
        QTest::newRow("translucent stroke with its opacity")
            << int(Type::TypeRect) << with(rect, {{"lineWidth", 2.0}, {"lineColor", rgba(255, 0, 0, 128)}})
            << ElementValues::json("{'stroke':'#ff0000','stroke-opacity':'50%','stroke-width':'2'}")
            << QStringList();
        // The model holds dashes in multiples of the line width, the wire in page units: 2 * 3 = 6
        // and 1 * 3 = 3. The opaque colour sends no opacity.
        QTest::newRow("dashes sent in page units")
            << int(Type::TypeRect)
            << with(rect, {{"lineWidth", 3.0}, {"lineColor", rgba(0, 0, 0)}, {"dashPattern", reals({2, 1})}})
            << ElementValues::json("{'stroke-dasharray':'6,3'}") << QStringList{"stroke-opacity"};
        QTest::newRow("transparent fill is none")
            << int(Type::TypeRect) << with(rect, {{"fillColor", QColor(Qt::transparent)}})
            << ElementValues::json("{'fill':'none'}") << QStringList{"fill-opacity"};
        QTest::newRow("opaque fill has no opacity")
            << int(Type::TypeRect) << with(rect, {{"fillColor", rgba(0, 128, 255)}})
            << ElementValues::json("{'fill':'#0080ff'}") << QStringList{"fill-opacity"};
        // The centre is 10 + 100 / 2 = 60 and 20 + 50 / 2 = 45; the radii are half the sides.
        QTest::newRow("oval by centre and radii")
            << int(Type::TypeOval) << QVariantMap{{"x", 10.0}, {"y", 20.0}, {"width", 100.0}, {"height", 50.0}}
            << ElementValues::json("{'type':'ellipse','cx':'60','cy':'45','rx':'50','ry':'25'}")
            << QStringList{"x", "y", "width", "height"};
        // Splitting at line feeds would give a third, empty entry after the last one. This row
        // pins that it is left out.
        QTest::newRow("final line feed adds no entry")
            << int(Type::TypeText) << QVariantMap{{"text", "a\nb\n"}}
            << ElementValues::json("{'content':['a','b']}") << QStringList();
        QTest::newRow("leading line feed is an empty entry")
            << int(Type::TypeText) << QVariantMap{{"text", "\na"}}
            << ElementValues::json("{'content':['','a']}") << QStringList();
        // Splitting an empty string would give one empty entry; here the array must have none.
        QTest::newRow("empty text is an empty array")
            << int(Type::TypeText) << QVariantMap{{"text", ""}}
            << ElementValues::json("{'content':[]}") << QStringList();
        // Normal weight, upright style and normal stretch are implied by the missing keys, so the
        // decoder has to supply them.
        QTest::newRow("plain font sends no weight, style or stretch")
            << int(Type::TypeText) << QVariantMap{{"font", fontOf("Sans", 20)}}
            << ElementValues::json("{'font-family':'Sans','font-size':'20'}")
            << QStringList{"font-weight", "font-style", "font-stretch", "text-decoration"};
        QTest::newRow("light weight and a size in points")
            << int(Type::TypeText) << QVariantMap{{"font", QVariant::fromValue([] {
                   QFont font(QStringLiteral("Sans"));
                   // Setting a point size makes QFont::pixelSize() return -1, and the row expects
                   // that number as the size sent.
                   font.setPointSize(14);
                   font.setWeight(QFont::Light);
                   return font;
               }())}}
            << ElementValues::json("{'font-weight':'lighter','font-size':'-1'}") << QStringList();
        // The wire carries the box of the whole source, not of the visible part. Half the source
        // is 200 wide, so all of it is 200 / 0.5 = 400 wide and starts at 0 - 0.5 * 400 = -200. No
        // resolver is passed in this test, so no cloud path may appear.
        QTest::newRow("image showing the right half of its source")
            << int(Type::TypeImage)
            << QVariantMap{{"x", 0.0}, {"y", 0.0}, {"width", 200.0}, {"height", 100.0},
                           {"sourceClipRect", QRectF(0.5, 0, 0.5, 1)}, {"fileName", "a.png"}}
            << ElementValues::json("{'x':'-200','y':'0','width':'400','height':'100',"
"                   'crop':{'scaleX':'0.5','scaleY':'0','scaleWidth':'0.5','scaleHeight':'1'},"
"                   'xlink:href':'images/a.png'}")
            << QStringList{"cloudStoragePath"};
        // The folder prefix must not be added a second time.
        QTest::newRow("image name already in the media folder")
            << int(Type::TypeImage) << QVariantMap{{"fileName", "images/b.png"}}
            << ElementValues::json("{'xlink:href':'images/b.png'}") << QStringList();
        QTest::newRow("image name from the url when there is no file name")
            << int(Type::TypeImage) << QVariantMap{{"url", QUrl::fromLocalFile("/tmp/photos/c.jpg")}}
            << ElementValues::json("{'xlink:href':'images/c.jpg'}") << QStringList();
        // The full width is the shown width divided by the clip width, which has no result for a
        // clip of 0. The box is then sent unchanged with the clip 0, 0, 1, 1.
        QTest::newRow("empty clip travels as the whole source")
            << int(Type::TypeImage)
            << QVariantMap{{"x", 10.0}, {"y", 20.0}, {"width", 200.0}, {"height", 100.0},
                           {"sourceClipRect", QRectF(0.5, 0, 0, 1)}}
            << ElementValues::json("{'x':'10','y':'20','width':'200','height':'100',"
"                   'crop':{'scaleX':'0','scaleY':'0','scaleWidth':'1','scaleHeight':'1'}}")
            << QStringList();
        // NaN makes every ordered comparison false, so a check written as "width <= 0" would let
        // it through to the division.
        QTest::newRow("clip of no number travels as the whole source")
            << int(Type::TypeImage)
            << QVariantMap{{"x", 10.0}, {"y", 20.0}, {"width", 200.0}, {"height", 100.0},
                           {"sourceClipRect", QRectF(0, 0, qQNaN(), 1)}}
            << ElementValues::json("{'x':'10','width':'200',"
"                   'crop':{'scaleX':'0','scaleY':'0','scaleWidth':'1','scaleHeight':'1'}}")
            << QStringList();
        // A negative height would turn the computed source box upside down: 100 / -0.5 = -200.
        QTest::newRow("negative clip height travels as the whole source")
            << int(Type::TypeImage)
            << QVariantMap{{"x", 10.0}, {"y", 20.0}, {"width", 200.0}, {"height", 100.0},
                           {"sourceClipRect", QRectF(0, 0.25, 1, -0.5)}}
            << ElementValues::json("{'x':'10','y':'20','width':'200','height':'100',"
"                   'crop':{'scaleX':'0','scaleY':'0','scaleWidth':'1','scaleHeight':'1'}}")
            << QStringList();
        // "type" in the absent list makes encodesElements() demand an empty object. "id" is listed
        // beside it for the reader, as the test returns before looking at single keys.
        for (const int type : {Type::TypeVideo, Type::TypeAudio, Type::TypeTable, Type::TypeThreeD}) {
            QTest::addRow("kind %d gives an empty object", type)
                << type << QVariantMap{{"x", 5.0}} << QJsonObject() << QStringList{"id", "type"};
        }
    }

    void encodesElements()
    {
        QFETCH(int, type);
        QFETCH(QVariantMap, props);
        QFETCH(QJsonObject, expected);
        QFETCH(QStringList, absent);

        MvItemModel *item = make(type, props);
        QVERIFY(item);
        const QJsonObject object = elementToJson(item);
        // These kinds have no id or type to compare, so the test ends before the checks below.
        if (absent.contains(QStringLiteral("type"))) {
            QCOMPARE(object, QJsonObject());
            return;
        }
        QCOMPARE(object.value(QStringLiteral("id")).toString(), item->objectName());
        // The expected type comes from the helper in MvSvgValues, so this shows agreement with
        // that mapping. The oval row also spells the text out.
        QCOMPARE(object.value(QStringLiteral("type")).toString(), MvSvgValues::toSvgItemType(type));
        // A missing key yields an undefined value, which differs from any expected one. Values are
        // compared exactly, so the number texts must match character by character.
        for (auto it = expected.constBegin(); it != expected.constEnd(); ++it)
            QVERIFY2(object.value(it.key()) == it.value(),
                     qPrintable(it.key() + QStringLiteral(": ") + XS::toString(object.value(it.key()))));
        for (const QString &key : absent)
            QVERIFY2(!object.contains(key), qPrintable(key));
    }

    void encodesPages_data()
    {
        // "withResolver" chooses whether pageToJson() gets a function that maps local files to
        // cloud paths.
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QUrl>("image");
        QTest::addColumn<bool>("withResolver");
        QTest::addColumn<QJsonObject>("expected");

        // Qt::transparent is black at alpha 0 and is sent as "none"; a page without an image still
        // sends a bg_image of type "none".
        QTest::newRow("transparent default")
            << QColor(Qt::transparent) << QUrl() << true
            << ElementValues::json("{'fill':'none','bg_image':{'type':'none','value':''}}");
        // Alpha 0 alone does not make a page "none": white keeps its hex text, and the alpha is
        // lost.
        QTest::newRow("white at alpha 0 keeps its colour")
            << rgba(255, 255, 255, 0) << QUrl() << true << ElementValues::json("{'fill':'#ffffff'}");
        // With no resolver a local file has no path that a peer could open, so the page is sent as
        // if it had no image.
        QTest::newRow("background without resolver")
            << rgba(10, 20, 30) << QUrl::fromLocalFile("/uploaded/board.png") << false
            << ElementValues::json("{'fill':'#0a141e','bg_image':{'type':'none','value':''}}");
        QTest::newRow("background in the cloud")
            << rgba(10, 20, 30) << QUrl::fromLocalFile("/uploaded/board.png") << true
            << ElementValues::json("{'bg_image':{'type':'cloud_path','value':'rooms/r1/board.png'}}");
        // The resolver has no answer for this path, and the file name decides:
        // "FullHD_bg_list.png" is sent as "background_list", without the resolution prefix.
        QTest::newRow("built-in background")
            << rgba(10, 20, 30) << QUrl::fromLocalFile("/home/u/temp/FullHD_bg_list.png") << true
            << ElementValues::json("{'bg_image':{'type':'default','value':'background_list'}}");
    }

    void encodesPages()
    {
        QFETCH(QColor, background);
        QFETCH(QUrl, image);
        QFETCH(bool, withResolver);
        QFETCH(QJsonObject, expected);

        // The page is shared by all rows, so both properties are set each time, even to an empty
        // image.
        MvPageModel *page = m_fixture->page;
        page->setBackgroundColor(background);
        page->setBackgroundImage(image);
        // A default-constructed resolver stands for having none.
        const QJsonObject object = pageToJson(page, withResolver ? CloudPathResolver(cloudPaths) : CloudPathResolver());
        QCOMPARE(object.value(QStringLiteral("id")).toString(), page->objectName());
        for (auto it = expected.constBegin(); it != expected.constEnd(); ++it)
            QVERIFY2(object.value(it.key()) == it.value(),
                     qPrintable(it.key() + QStringLiteral(": ") + XS::toString(object.value(it.key()))));
        // Only the presence of the two view rectangles is checked here; pageRoundTrip() compares
        // their numbers.
        QVERIFY(object.value(QStringLiteral("viewport")).isObject());
        QVERIFY(object.value(QStringLiteral("viewbox")).isObject());
    }

    // Qt installs the user's locale at start; a German desktop must still send decimal points.
    void transformTextIgnoresTheLocale()
    {
        // Copied because the string setlocale() returns may be overwritten by the next call to it.
        const QByteArray previous = std::setlocale(LC_ALL, nullptr);
        // On failure setlocale() returns null and changes nothing, so skipping here needs no
        // restore.
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
            QSKIP("[SKIP] the locale de_DE.UTF-8 is not installed (locales-all)");
        // A default-constructed QLocale holds the current default, kept for the restore below. The
        // C locale and Qt's default are separate settings, and both are made German.
        const QLocale previousDefault;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        char printed[32];
        // Printed while the German locale is set and compared only after the restore, as proof
        // that the test had the conditions it needs.
        std::snprintf(printed, sizeof printed, "%g", 960.5);
        MvItemModel *item = make(Type::TypeRect, {{"x", 900.25}, {"y", 500.0}, {"width", 120.5},
                                                  {"height", 80.0}, {"rotation", 30.5}});
        const QJsonObject object = elementToJson(item);
        // Both locales are restored before the first QCOMPARE, since a failed compare returns at
        // once and would leave the later tests running in German.
        std::setlocale(LC_ALL, previous.constData());
        QLocale::setDefault(previousDefault);
        QCOMPARE(QByteArray(printed), QByteArray("960,5")); // the locale really is active
        // The centre is 900.25 + 120.5 / 2 = 960.5 and 500 + 80 / 2 = 540. Commas as decimal signs
        // would blend with the ones between the arguments.
        QCOMPARE(object.value(QStringLiteral("transform")).toString(), QStringLiteral("rotate(30.5, 960.5, 540)"));
        QCOMPARE(object.value(QStringLiteral("x")).toString(), QStringLiteral("900.25"));
    }

    // ---- decoding ------------------------------------------------------------------------------

    void decodesElements_data()
    {
        // Here "expected" names entries of the property map that applyElementJson() returns, and
        // "absent" names entries it must not contain.
        QTest::addColumn<QJsonObject>("element");
        QTest::addColumn<QVariantMap>("expected");
        QTest::addColumn<QStringList>("absent");

        // Stroke, fill and flags get defaults even when the JSON has none, but geometry, name and
        // rotation stay out of the map, so the receiver can tell "not sent" from 0.
        QTest::newRow("only the type of a rectangle")
            << ElementValues::json("{'type':'rect'}")
            << QVariantMap{{"type", 5}, {"lineColor", QColor(Qt::transparent)}, {"lineWidth", 1.0},
                           {"lineCap", 0}, {"lineJoin", 0}, {"dashPattern", reals({})},
                           {"fillColor", QColor(Qt::transparent)}, {"isInfiniteClone", false},
                           {"isLocked", false}, {"linkUrl", QUrl()}}
            << QStringList{"x", "y", "width", "height", "objectName", "z", "rotation"};
        // The box is recomputed from the points: a stroke of width 1 reaches 0.5 beyond them, so x
        // runs from -0.5 to 10.5, which is 11 wide. The stored points are relative to the box,
        // which turns 0,0 into 0.5,0.5.
        QTest::newRow("polyline box grown by half the default width")
            << ElementValues::json("{'type':'polyline','points':'0,0 10,0'}")
            << QVariantMap{{"x", -0.5}, {"y", -0.5}, {"width", 11.0}, {"height", 1.0},
                           {"polygonData", polygon({{0.5, 0.5}, {10.5, 0.5}})}, {"lineJoin", 128}}
            << QStringList();
        // One point makes no segment. The added one lies half a unit to the right and below: (1,
        // 1) against (0.5, 0.5) within the box.
        QTest::newRow("a single point gets a second one")
            << ElementValues::json("{'type':'polyline','points':'5,5'}")
            << QVariantMap{{"x", 4.5}, {"y", 4.5}, {"polygonData", polygon({{0.5, 0.5}, {1, 1}})}}
            << QStringList();
        // The reverse of encoding: 8 / 4 = 2 and 4 / 4 = 1.
        QTest::newRow("dashes back in units of the width")
            << ElementValues::json("{'type':'rect','stroke-width':'4','stroke-dasharray':'8,4'}")
            << QVariantMap{{"lineWidth", 4.0}, {"dashPattern", reals({2, 1})}} << QStringList();
        // Dividing the dashes by a width of 0 would give infinities, so the pattern must come out
        // empty.
        QTest::newRow("dashes of a line without width stay empty")
            << ElementValues::json("{'type':'rect','stroke-width':'0','stroke-dasharray':'8,4'}")
            << QVariantMap{{"lineWidth", 0.0}, {"dashPattern", reals({})}} << QStringList();
        // 50% of 255 is 127.5. sameColor() accepts 125 to 128 here, so either rounding passes.
        QTest::newRow("stroke with opacity")
            << ElementValues::json("{'type':'line','stroke':'#ff0000','stroke-opacity':'50%'}")
            << QVariantMap{{"lineColor", rgba(255, 0, 0, 128)}, {"hint_size_implicit", true}}
            << QStringList();
        // "none" wins over the opacity; the result is not a half-transparent black.
        QTest::newRow("stroke none with an opacity")
            << ElementValues::json("{'type':'line','stroke':'none','stroke-opacity':'0.5'}")
            << QVariantMap{{"lineColor", QColor(Qt::transparent)}} << QStringList();
        // The single r serves for both radii: 10 - 5 = 5 for the corner and 2 * 5 = 10 for each
        // side.
        QTest::newRow("circle from r alone")
            << ElementValues::json("{'type':'ellipse','cx':'10','cy':'10','r':'5'}")
            << QVariantMap{{"x", 5.0}, {"y", 5.0}, {"width", 10.0}, {"height", 10.0}} << QStringList();
        // Leading empty entries are dropped, while an empty entry at the end becomes a closing
        // line feed.
        QTest::newRow("leading and trailing empty lines")
            << ElementValues::json("{'type':'textarea','content':['','a','']}")
            << QVariantMap{{"text", "a\n"}} << QStringList();
        QTest::newRow("empty line in the middle")
            << ElementValues::json("{'type':'textarea','content':['a','','b']}")
            << QVariantMap{{"text", "a\n\nb"}} << QStringList();
        // 12.9 is cut to 12, not rounded to 13. No family is given, so the application's default
        // one is expected.
        QTest::newRow("font size truncated, weight by name")
            << ElementValues::json("{'type':'memo','font-size':'12.9','font-weight':'bold'}")
            << QVariantMap{{"font", QVariant::fromValue(fontOf(QFont().family(), 12, 700))}} << QStringList();
        // The pivot 50,50 is the centre of this box, so turning moves nothing and x and y remain
        // as sent.
        QTest::newRow("rotation about the own centre keeps the place")
            << ElementValues::json("{'type':'rect','x':'0','y':'0','width':'100','height':'100',"
"                   'transform':'rotate(90, 50, 50)'}")
            << QVariantMap{{"rotation", 90.0}, {"x", 0.0}, {"y", 0.0}} << QStringList();
        QTest::newRow("translation moves the place")
            << ElementValues::json("{'type':'rect','x':'0','y':'0','width':'100','height':'100',"
"                   'transform':'translate(10, 20)'}")
            << QVariantMap{{"rotation", 0.0}, {"x", 10.0}, {"y", 20.0}} << QStringList();
        // A kind that cannot be decoded yields type 0, and the other keys of the element are not
        // read, not even the id.
        QTest::newRow("table is no kind")
            << ElementValues::json("{'type':'table','x':'1','id':'t'}") << QVariantMap{{"type", 0}}
            << QStringList{"x", "objectName"};
        QTest::newRow("missing type")
            << ElementValues::json("{'x':'1'}") << QVariantMap{{"type", 0}} << QStringList{"x"};
        // The radii become 2, 4, 4. Each point is widened by its own radius: left 10 - 2 = 8,
        // right 30 + 4 = 34, top 10 - 4 = 6 and bottom 14, hence 26 by 8.
        QTest::newRow("brush with fewer radii pads with the last")
            << ElementValues::json("{'type':'brush','points':'10,10 20,10 30,10','radii':'2 4'}")
            << QVariantMap{{"radiuses", reals({2, 4, 4})}, {"x", 8.0}, {"y", 6.0}, {"width", 26.0},
                           {"height", 8.0}}
            << QStringList();
        // The second point is added half a unit away and takes the same radius: the left edge is
        // 10 - 3 = 7, the right one 10.5 + 3 = 13.5, so the width is 6.5.
        QTest::newRow("brush tap gets a radius for its second point")
            << ElementValues::json("{'type':'brush','points':'10,10','radii':'3'}")
            << QVariantMap{{"radiuses", reals({3, 3})}, {"x", 7.0}, {"y", 7.0}, {"width", 6.5}}
            << QStringList();
        // Without any value each point gets the radius 1: from 10 - 1 = 9 to 12 + 1 = 13.
        QTest::newRow("brush without radii values")
            << ElementValues::json("{'type':'brush','points':'10,10 12,10','radii':''}")
            << QVariantMap{{"radiuses", reals({1, 1})}, {"x", 9.0}, {"width", 4.0}} << QStringList();
        // One radius per point must remain. If the 9s counted, the box would be wider than from -1
        // to 2.
        QTest::newRow("brush with extra radii drops them")
            << ElementValues::json("{'type':'brush','points':'0,0 1,0','radii':'1 1 9 9'}")
            << QVariantMap{{"radiuses", reals({1, 1})}, {"width", 3.0}} << QStringList();
        // The figure's type alone gives the file name and the resource URL. Unlike a rectangle, a
        // figure sent without a stroke gets no default line entries.
        QTest::newRow("built-in figure without its fill")
            << ElementValues::json("{'type':'polygon3d','threedimen-type':'cube','fill':'#ff0000'}")
            << QVariantMap{{"fileName", "cube.svg"}, {"url", QUrl("qrc:/image/button/Geo_3D/cube_big_normal.svg")},
                           {"fillColor", rgba(255, 0, 0)}}
            << QStringList{"lineColor", "lineWidth"};
        // With no fill in the JSON the fill colour is set to transparent, not left out of the map.
        QTest::newRow("built-in figure as sent")
            << ElementValues::json("{'type':'polygon3d','threedimen-type':'cube','stroke':'#000000','stroke-width':'3'}")
            << QVariantMap{{"fillColor", QColor(Qt::transparent)}, {"lineColor", rgba(0, 0, 0)}, {"lineWidth", 3.0}}
            << QStringList();
        QTest::newRow("non-finite numbers read as their defaults")
            << ElementValues::json("{'type':'rect','x':'nan','y':'inf','stroke-width':'-inf','z':'1e999'}")
            << QVariantMap{{"x", 0.0}, {"y", 0.0}, {"lineWidth", 1.0}, {"z", 0.0}} << QStringList();
    }

    void decodesElements()
    {
        QFETCH(QJsonObject, element);
        QFETCH(QVariantMap, expected);
        QFETCH(QStringList, absent);

        const QVariantMap map = applyElementJson(element);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            // Tested apart from the value, because a missing key yields an invalid variant that
            // can read as a default: for linkUrl it would equal the expected empty QUrl.
            QVERIFY2(map.contains(it.key()), qPrintable(it.key()));
            QVERIFY2(ElementValues::same(map.value(it.key()), it.value()),
                     qPrintable(QStringLiteral("%1: %2, expected %3")
                                    .arg(it.key(), ElementValues::show(map.value(it.key())),
                                         ElementValues::show(it.value()))));
        }
        for (const QString &key : absent)
            QVERIFY2(!map.contains(key), qPrintable(key));
    }

    void decodesPages_data()
    {
        // "quality" is the importQuality setting for the row; -1 leaves it unset.
        QTest::addColumn<QJsonObject>("page");
        QTest::addColumn<int>("quality");
        QTest::addColumn<QVariantMap>("expected");
        QTest::addColumn<QStringList>("absent");

        const QJsonObject builtIn = ElementValues::json("{'bg_image':{'type':'default','value':'background_list'}}");
        // With the setting missing, the result must be the Full HD picture, as for 0. The long
        // "absent" list shows that page keys not sent get no default entry.
        QTest::newRow("built-in background, quality unset")
            << builtIn << -1 << QVariantMap{{"backgroundImage", QUrl("qrc:/image/background/FullHD/bg_list.png")}}
            << QStringList{"objectName", "backgroundColor", "scale", "boundingRect", "visibleRect"};
        QTest::newRow("built-in background, Full HD")
            << builtIn << 0 << QVariantMap{{"backgroundImage", QUrl("qrc:/image/background/FullHD/bg_list.png")}}
            << QStringList();
        QTest::newRow("built-in background, 4K")
            << builtIn << 1 << QVariantMap{{"backgroundImage", QUrl("qrc:/image/background/4K/bg_list.png")}}
            << QStringList();
        // The path is put behind the "cloud:" scheme. The quality of 1 is there to show that it
        // does not affect cloud files.
        QTest::newRow("cloud background")
            << ElementValues::json("{'bg_image':{'type':'cloud_path','value':'rooms/r1/b.png'}}") << 1
            << QVariantMap{{"backgroundImage", QUrl("cloud:rooms/r1/b.png")}} << QStringList();
        QTest::newRow("no background adds no entry")
            << ElementValues::json("{'bg_image':{'type':'none','value':''}}") << 0 << QVariantMap()
            << QStringList{"backgroundImage"};
        // All numbers arrive as text, and the rectangles may start at negative coordinates.
        // "viewport" fills boundingRect, "viewbox" fills visibleRect.
        QTest::newRow("view state")
            << ElementValues::json("{'id':'p1','fill':'none','scale':'1.5',"
"                   'viewport':{'x':'-10','y':'0','width':'1920','height':'1080'},"
"                   'viewbox':{'x':'5','y':'6','width':'7','height':'8'}}")
            << 0
            << QVariantMap{{"objectName", "p1"}, {"backgroundColor", QColor(Qt::transparent)}, {"scale", 1.5},
                           {"boundingRect", QRectF(-10, 0, 1920, 1080)}, {"visibleRect", QRectF(5, 6, 7, 8)}}
            << QStringList();
    }

    void decodesPages()
    {
        QFETCH(QJsonObject, page);
        QFETCH(int, quality);
        QFETCH(QVariantMap, expected);
        QFETCH(QStringList, absent);

        // cleanup() has removed the setting after the previous row, so skipping the write really
        // leaves it unset.
        if (quality >= 0)
            QSettings().setValue(QStringLiteral("importQuality"), quality);
        const QVariantMap map = applyPageJson(page);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QVERIFY2(ElementValues::same(map.value(it.key()), it.value()),
                     qPrintable(it.key() + QStringLiteral(": ") + ElementValues::show(map.value(it.key()))));
        for (const QString &key : absent)
            QVERIFY2(!map.contains(key), qPrintable(key));
    }

    // ---- round trip ----------------------------------------------------------------------------

    void roundTrip_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariantMap>("props");
        // Properties that arrive as they were sent.
        QTest::addColumn<QStringList>("same");
        // Properties that arrive otherwise, by design, with the value they arrive with.
        QTest::addColumn<QVariantMap>("differ");

        // "common" is what the travelling kinds share; "box" adds the geometry. A kind whose box
        // is not expected back uses "common" alone.
        const QStringList common{"objectName", "z", "isInfiniteClone", "isLocked", "linkUrl"};
        const QStringList box = common + QStringList{"x", "y", "width", "height", "rotation"};
        // The flags are the opposite of what the decoder fills in for missing keys, so a flag lost
        // on the way cannot pass unnoticed.
        const QVariantMap flags{{"isInfiniteClone", true}, {"isLocked", true},
                                {"linkUrl", QUrl("https://example.org/a?b=1")}, {"z", 7.0}};
        auto with = [&flags](const QVariantMap &more) {
            QVariantMap map = flags;
            for (auto it = more.cbegin(); it != more.cend(); ++it)
                map.insert(it.key(), it.value());
            return map;
        };
        const QStringList stroke{"lineColor", "lineWidth", "lineCap", "lineJoin", "dashPattern"};
        // With a width of 4 the dashes travel as 12 and 6 and are divided back to 3 and 1.5. The
        // colour's alpha of 128 comes back within the tolerance of sameColor().
        const QVariantMap strokeProps{{"lineColor", rgba(200, 30, 40, 128)}, {"lineWidth", 4.0},
                                      {"lineCap", int(MvShapeModel::LineCapRound)},
                                      {"lineJoin", int(MvShapeModel::LineJoinBevel)},
                                      {"dashPattern", reals({3, 1.5})}};
        auto stroked = [&](QVariantMap map) {
            for (auto it = strokeProps.cbegin(); it != strokeProps.cend(); ++it)
                map.insert(it.key(), it.value());
            return map;
        };

        // The decoder recomputes the box from the points, so the row has to be consistent to come
        // back unchanged: the points span 100 by 30 and start at 2,2, half the line width, which
        // gives 104 by 34.
        QTest::newRow("polyline")
            << int(Type::TypePolyline)
            << stroked(with({{"x", 100.0}, {"y", 200.0}, {"width", 104.0}, {"height", 34.0}, {"rotation", 30.0},
                             {"polygonData", polygon({{2, 2}, {52, 32}, {102, 2}})},
                             {"startTip", int(MvStrokeShapeModel::LineTipArrow)},
                             {"endTip", int(MvStrokeShapeModel::LineTipBar)}}))
            << box + stroke + QStringList{"startTip", "endTip", "polygonData"} << QVariantMap();
        // The miter join is left out of the list of equal properties and expected as round under
        // "differ".
        QTest::newRow("polyline with miter join arrives round")
            << int(Type::TypePolyline)
            << with({{"x", 0.0}, {"y", 0.0}, {"width", 12.0}, {"height", 2.0}, {"lineWidth", 2.0},
                     {"lineColor", rgba(0, 0, 0)}, {"lineJoin", int(MvShapeModel::LineJoinMiter)},
                     {"polygonData", polygon({{1, 1}, {11, 1}})}})
            << box + QStringList{"lineColor", "lineWidth", "polygonData"}
            << QVariantMap{{"lineJoin", int(MvShapeModel::LineJoinRound)}};
        // With a width of 0 no stroke keys are sent, and the receiver fills in its defaults, a
        // width of 1 among them. The points start at 0.5 because the decoder places them for that
        // default width, so polygonData still matches.
        QTest::newRow("shape without visible stroke arrives with the defaults")
            << int(Type::TypePolygon)
            << with({{"x", 0.0}, {"y", 0.0}, {"width", 11.0}, {"height", 11.0}, {"lineWidth", 0.0},
                     {"lineColor", rgba(0, 0, 0)}, {"lineCap", int(MvShapeModel::LineCapSquare)},
                     {"dashPattern", reals({2, 2})}, {"fillColor", rgba(1, 2, 3)},
                     {"polygonData", polygon({{0.5, 0.5}, {10.5, 0.5}, {0.5, 10.5}, {0.5, 0.5}})}})
            << common + QStringList{"fillColor", "polygonData"}
            << QVariantMap{{"lineColor", QColor(Qt::transparent)}, {"lineWidth", 1.0}, {"lineCap", 0},
                           {"lineJoin", 0}, {"dashPattern", reals({})}};
        // The box follows from the radii: 5 - 5 = 0 on the left and top, 60 + 8 = 68 on the right,
        // 40 + 8 = 48 at the bottom.
        QTest::newRow("brush with a translucent colour")
            << int(Type::TypeCalligraphy)
            << with({{"x", 100.0}, {"y", 200.0}, {"width", 68.0}, {"height", 48.0}, {"rotation", -20.0},
                     {"polygonData", polygon({{5, 5}, {60, 40}})}, {"radiuses", reals({5, 8})},
                     {"lineColor", rgba(255, 0, 0, 128)}})
            << box + QStringList{"polygonData", "radiuses", "lineColor"} << QVariantMap();
        // The first point is repeated at the end to close the outline. The points span 50 by 40;
        // the line width of 4 makes it 54 by 44.
        QTest::newRow("polygon")
            << int(Type::TypePolygon)
            << stroked(with({{"x", 10.0}, {"y", 20.0}, {"width", 54.0}, {"height", 44.0}, {"rotation", 45.0},
                             {"fillColor", rgba(0, 255, 0, 64)},
                             {"polygonData", polygon({{2, 2}, {52, 2}, {27, 42}, {2, 2}})}}))
            << box + stroke + QStringList{"fillColor", "polygonData"} << QVariantMap();
        // No box is given here. The models derive x, y, width and height from the two end points,
        // and those derived values must agree on both sides.
        QTest::newRow("line")
            << int(Type::TypeLine)
            << stroked(with({{"startPoint", QPointF(10, 20)}, {"endPoint", QPointF(110, 70)},
                             {"startTip", int(MvStrokeShapeModel::LineTipCircle)},
                             {"endTip", int(MvStrokeShapeModel::LineTipArrow)}}))
            << common + stroke + QStringList{"startPoint", "endPoint", "startTip", "endTip", "x", "y",
                                             "width", "height", "rotation"}
            << QVariantMap();
        QTest::newRow("rect")
            << int(Type::TypeRect)
            << stroked(with({{"x", 900.5}, {"y", 500.0}, {"width", 120.0}, {"height", 80.0}, {"rotation", 30.0},
                             {"fillColor", rgba(255, 255, 0, 200)}, {"cornerRadius", 12.5}}))
            << box + stroke + QStringList{"fillColor", "cornerRadius"} << QVariantMap();
        QTest::newRow("oval")
            << int(Type::TypeOval)
            << stroked(with({{"x", 10.0}, {"y", 20.0}, {"width", 100.0}, {"height", 50.0}, {"rotation", 90.0},
                             {"fillColor", rgba(0, 0, 255)}}))
            << box + stroke + QStringList{"fillColor"} << QVariantMap();
        // isRotatable is not set in the properties; it is checked on the arrived copy only.
        QTest::newRow("revealer turns not rotatable")
            << int(Type::TypeRevealer)
            << stroked(with({{"x", 0.0}, {"y", 0.0}, {"width", 1920.0}, {"height", 300.0},
                             {"fillColor", rgba(20, 20, 20)}}))
            << box + stroke + QStringList{"fillColor"} << QVariantMap{{"isRotatable", false}};

        // Each attribute set here differs from a plain font, since the codec leaves plain ones out
        // and a loss would show up in fontText().
        QFont font(QStringLiteral("DejaVu Serif"));
        font.setPixelSize(36);
        font.setWeight(QFont::Bold);
        font.setItalic(true);
        font.setUnderline(true);
        font.setStrikeOut(true);
        font.setStretch(QFont::SemiExpanded);
        // The empty line in the middle has to survive, unlike those at the start of a text.
        const QVariantMap textProps{{"x", 50.0}, {"y", 60.0}, {"width", 300.0}, {"height", 120.0}, {"rotation", 15.0},
                                    {"text", "first line\n\nthird line"}, {"font", font},
                                    {"textColor", rgba(10, 20, 30)}, {"backgroundColor", rgba(250, 240, 230)},
                                    {"highlightColor", rgba(255, 255, 0)},
                                    {"alignment", int(MvTextModel::AlignRight)}, {"isEditable", false}};
        const QStringList textKeys{"text", "font", "textColor", "backgroundColor", "highlightColor", "alignment",
                                   "isEditable"};
        QTest::newRow("text") << int(Type::TypeText) << with(textProps) << box + textKeys << QVariantMap();
        QVariantMap memo = with(textProps);
        memo.insert(QStringLiteral("memoStyle"), QStringLiteral("pale_green"));
        memo.insert(QStringLiteral("name"), QStringLiteral("Ana"));
        QTest::newRow("memo") << int(Type::TypeMemo) << memo << box + textKeys + QStringList{"memoStyle", "name"}
                              << QVariantMap();
        // The leading line feeds are sent as empty entries and dropped by the decoder, while the
        // final one is not sent at all. The two text colours lose their alpha and arrive opaque.
        QTest::newRow("text loses leading empty lines and translucency")
            << int(Type::TypeText)
            << with({{"x", 0.0}, {"y", 0.0}, {"width", 10.0}, {"height", 10.0}, {"text", "\n\nbody\n"},
                     {"textColor", rgba(10, 20, 30, 100)}, {"highlightColor", rgba(255, 255, 0, 100)}})
            << box << QVariantMap{{"text", "body"}, {"textColor", rgba(10, 20, 30)}, {"highlightColor", rgba(255, 255, 0)}};

        // The whole source is 200 / 0.5 = 400 by 150 / 0.25 = 600 and starts at 300 - 0.25 * 400 =
        // 200 and 100 - 0.5 * 600 = -200. The decoder has to turn that back into the visible box,
        // and the local URL arrives as a cloud one.
        QTest::newRow("cropped image from the cloud")
            << int(Type::TypeImage)
            << with({{"x", 300.0}, {"y", 100.0}, {"width", 200.0}, {"height", 150.0}, {"rotation", 60.0},
                     {"url", QUrl::fromLocalFile("/uploaded/photo.png")}, {"fileName", "images/photo.png"},
                     {"sourceClipRect", QRectF(0.25, 0.5, 0.5, 0.25)}})
            << box + QStringList{"fileName", "sourceClipRect"}
            << QVariantMap{{"url", QUrl("cloud:rooms/r1/photo.png")}};
        // This file lies outside "/uploaded/", so the resolver has no cloud path for it. The name
        // is then taken from the URL and put into the media folder.
        QTest::newRow("replicable image is not replicable on arrival")
            << int(Type::TypeImage)
            << with({{"x", 1.0}, {"y", 2.0}, {"width", 3.0}, {"height", 4.0}, {"isReplicable", true},
                     {"url", QUrl::fromLocalFile("/local/only.png")}})
            << box + QStringList{"sourceClipRect"}
            << QVariantMap{{"isReplicable", false}, {"fileName", "images/only.png"}};
        // Its fill is not sent; the figure then shows in its own colours.
        QTest::newRow("vector image")
            << int(Type::TypeVectorImage)
            << with({{"x", 40.0}, {"y", 50.0}, {"width", 160.0}, {"height", 160.0}, {"rotation", 10.0},
                     {"fileName", "cube.svg"}, {"lineColor", rgba(0, 0, 0, 128)}, {"lineWidth", 3.0},
                     {"fillColor", rgba(0, 200, 0)}})
            << box + QStringList{"fileName", "lineColor", "lineWidth"}
            << QVariantMap{{"url", QUrl("qrc:/image/button/Geo_3D/cube_big_normal.svg")}};
        QTest::newRow("bookmark")
            << int(Type::TypeBookmark) << with({{"x", 1.0}, {"y", 2.0}, {"width", 300.0}, {"height", 200.0}, {"rotation", 5.0}})
            << box << QVariantMap();
        QTest::newRow("youtube")
            << int(Type::TypeYoutube) << with({{"x", 1.0}, {"y", 2.0}, {"width", 640.0}, {"height", 360.0}})
            << box << QVariantMap();
        QTest::newRow("slides")
            << int(Type::TypeSlides)
            << with({{"x", 1.0}, {"y", 2.0}, {"width", 640.0}, {"height", 360.0}, {"rotation", -90.0},
                     {"title", "Lesson 3"}, {"googleFileId", "1AbC"}, {"sourceMimeType", "application/pdf"}})
            << box + QStringList{"title", "googleFileId", "sourceMimeType"} << QVariantMap();
        // A "type" entry under "differ" tells roundTrip() to expect an empty object on the wire
        // and type 0 after decoding, without building a copy.
        for (const int type : {Type::TypeVideo, Type::TypeAudio, Type::TypeTable, Type::TypeThreeD})
            QTest::addRow("kind %d does not travel", type) << type << QVariantMap{{"x", 3.0}} << QStringList()
                                                         << QVariantMap{{"type", 0}};
    }

    void roundTrip()
    {
        QFETCH(int, type);
        QFETCH(QVariantMap, props);
        QFETCH(QStringList, same);
        QFETCH(QVariantMap, differ);

        MvItemModel *original = make(type, props);
        QVERIFY(original);
        // The resolver is passed here, unlike in encodesElements(), so images from "/uploaded/"
        // can arrive with a cloud URL.
        const QJsonObject sent = overTheWire(elementToJson(original, cloudPaths));
        const QVariantMap map = applyElementJson(sent);
        // Even an empty object decodes to a map that holds at least the type.
        QVERIFY(!map.isEmpty());
        const int arrivedType = map.value(QStringLiteral("type")).toInt();
        if (differ.contains(QStringLiteral("type"))) {
            QCOMPARE(sent, QJsonObject());
            QCOMPARE(arrivedType, differ.value(QStringLiteral("type")).toInt());
            return;
        }
        QCOMPARE(arrivedType, type);
        // The copy is built from the decoded map alone, as a receiving peer would do it.
        MvItemModel *copy = make(arrivedType, map);
        QVERIFY(copy);
        for (const QString &name : same) {
            // Values are read back from both models, not from the row, so properties a model
            // derives or adjusts are compared as well.
            const QVariant sentValue = original->property(qPrintable(name));
            const QVariant arrived = copy->property(qPrintable(name));
            QVERIFY2(ElementValues::same(arrived, sentValue),
                     qPrintable(QStringLiteral("%1: %2, sent %3")
                                    .arg(name, ElementValues::show(arrived), ElementValues::show(sentValue))));
        }
        // These are compared with the row's value, since the original holds a different one or
        // none worth comparing.
        for (auto it = differ.cbegin(); it != differ.cend(); ++it) {
            const QVariant arrived = copy->property(qPrintable(it.key()));
            QVERIFY2(ElementValues::same(arrived, it.value()),
                     qPrintable(QStringLiteral("%1: %2, expected %3")
                                    .arg(it.key(), ElementValues::show(arrived), ElementValues::show(it.value()))));
        }
    }

    void pageRoundTrip_data()
    {
        // The quality stands for the receiver's setting, which applies when the page is decoded.
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QUrl>("image");
        QTest::addColumn<int>("quality");
        QTest::addColumn<QVariantMap>("expected");

        QTest::newRow("transparent page, no background")
            << QColor(Qt::transparent) << QUrl() << 0 << QVariantMap{{"backgroundColor", QColor(Qt::transparent)}};
        QTest::newRow("transparent page, no background, 4K")
            << QColor(Qt::transparent) << QUrl() << 1 << QVariantMap{{"backgroundColor", QColor(Qt::transparent)}};
        // The fill travels as "#ffffff", which has no place for the alpha.
        QTest::newRow("white at alpha 0 arrives opaque")
            << rgba(255, 255, 255, 0) << QUrl() << 0 << QVariantMap{{"backgroundColor", rgba(255, 255, 255)}};
        QTest::newRow("built-in background, Full HD")
            << rgba(1, 2, 3) << QUrl::fromLocalFile("/w/temp/FullHD_bg_dots.png") << 0
            << QVariantMap{{"backgroundImage", QUrl("qrc:/image/background/FullHD/bg_dots.png")}};
        // The resolution of the sender's file name is not sent; the receiver's quality of 1
        // selects the 4K folder.
        QTest::newRow("built-in background, 4K")
            << rgba(1, 2, 3) << QUrl::fromLocalFile("/w/temp/4K_bg_dots.png") << 1
            << QVariantMap{{"backgroundImage", QUrl("qrc:/image/background/4K/bg_dots.png")}};
        QTest::newRow("cloud background, Full HD")
            << rgba(1, 2, 3) << QUrl::fromLocalFile("/uploaded/bg.jpg") << 0
            << QVariantMap{{"backgroundImage", QUrl("cloud:rooms/r1/bg.jpg")}};
        QTest::newRow("cloud background, 4K")
            << rgba(1, 2, 3) << QUrl::fromLocalFile("/uploaded/bg.jpg") << 1
            << QVariantMap{{"backgroundImage", QUrl("cloud:rooms/r1/bg.jpg")}};
    }

    void pageRoundTrip()
    {
        QFETCH(QColor, background);
        QFETCH(QUrl, image);
        QFETCH(int, quality);
        QFETCH(QVariantMap, expected);

        // Written for each row, so none of them depends on the behaviour with the setting missing.
        QSettings().setValue(QStringLiteral("importQuality"), quality);
        MvPageModel *page = m_fixture->page;
        page->setBackgroundColor(background);
        page->setBackgroundImage(image);
        // The rectangles differ from each other in origin and size, so a swap of "viewbox" and
        // "viewport" would be noticed.
        page->setVisibleRect(QRectF(100, 50, 960, 540));
        page->setBoundingRect(QRectF(-100, -50, 3840, 2160));
        const QVariantMap map = applyPageJson(overTheWire(pageToJson(page, cloudPaths)));
        QCOMPARE(map.value(QStringLiteral("objectName")).toString(), page->objectName());
        QVERIFY(ElementValues::same(map.value(QStringLiteral("visibleRect")), page->visibleRect()));
        QVERIFY(ElementValues::same(map.value(QStringLiteral("boundingRect")), page->boundingRect()));
        QVERIFY(ElementValues::same(map.value(QStringLiteral("scale")), page->scale()));
        // Pins the scale to a value other than 1, so that the comparison above cannot pass on a
        // default.
        QCOMPARE(page->scale(), 2.0);
        // A page without an image must give no entry at all; an empty URL in the map would fail.
        if (image.isEmpty())
            QVERIFY(!map.contains(QStringLiteral("backgroundImage")));
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QVERIFY2(ElementValues::same(map.value(it.key()), it.value()),
                     qPrintable(it.key() + QStringLiteral(": ") + ElementValues::show(map.value(it.key()))));
    }

};

#include "MvTestFamily.h"

// The moc output is included after this line because a class with Q_OBJECT is declared in a source
// file, not in a header.
MV_TEST_MAIN(TestMvElementJson)
#include "tst_mvelementjson.moc"
