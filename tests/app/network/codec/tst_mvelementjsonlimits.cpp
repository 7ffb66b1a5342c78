/*
 * Feeds single elements and pages, as JSON objects, to applyElementJson() and applyPageJson() and
 * checks which are refused, an empty result map being the sign of refusal. Small helpers build the
 * JSON, stretching lists to a given length, and the _data() functions turn it into rows that
 * QtTest hands one at a time to the test function of the same name. Warnings a row should cause
 * are announced before the call, because QtTest fails a test whose announced message never
 * arrives. Accepted elements are also compared with the map entries their row names, while pages
 * are checked for finite numbers.
 */
#include <QtTest>

#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>
#include <QStandardPaths>

#include "ElementValues.h"
#include "MvElementJson.h"
#include "MvSvgValues.h"

namespace {

// "x,y" parts, `count` of them, inside a small page area.
QString pointList(qsizetype count)
{
    // A count of 3 gives "0,0 1,1 2,2". The modulo keeps x below 1000 and y below 7 however long
    // the list gets, so a refusal can only come from the number of points, not from a coordinate.
    // A part takes at most six characters with its space, as in "999,6 ", so the reserved eight
    // suffice.
    QString text;
    text.reserve(count * 8);
    for (qsizetype i = 0; i < count; ++i) {
        if (i)
            text += u' ';
        text += QString::number(i % 1000) + u',' + QString::number(i % 7);
    }
    return text;
}

// A count of 3 with a comma gives "2,2,2". The caller picks the separator because radii are
// written with spaces and dashes with commas.
QString numberList(qsizetype count, QChar separator)
{
    QString text;
    text.reserve(count * 2);
    for (qsizetype i = 0; i < count; ++i) {
        if (i)
            text += separator;
        text += u'2';
    }
    return text;
}

QJsonObject element(const char *type, const QJsonObject &keys)
{
    // The type argument replaces a "type" among the keys, but an "id" given by the caller is kept.
    // Rows that test the id rely on this; the others get the short "e1", which can't hit the name
    // cap itself.
    QJsonObject object = keys;
    object.insert(QStringLiteral("type"), QLatin1String(type));
    if (!object.contains(QStringLiteral("id")))
        object.insert(QStringLiteral("id"), QStringLiteral("e1"));
    return object;
}

QJsonObject imageNamed(const QString &href)
{
    return element("image", {{"xlink:href", href}});
}

QJsonArray lines(qsizetype count)
{
    QJsonArray array;
    for (qsizetype i = 0; i < count; ++i)
        array.append(QStringLiteral("l"));
    return array;
}

// One cap serves ids, links, cloud paths, slide titles and slide file ids, so a change to it moves
// the rows for all of them together.
constexpr qsizetype NameCap = MvElementJson::MaxNameLength;

} // namespace

// Elements from peers who hold the room token but not our trust: each refusal and each cap,
// with the value just inside every limit accepted.
class TestMvElementJsonLimits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // QtTest calls this once before the first test function. Test mode makes QStandardPaths
        // return test locations instead of the user's own, so it has to be on before a path is
        // looked up; clearing the settings keeps values from an earlier run out of this one.
        QStandardPaths::setTestModeEnabled(true);
        QSettings().clear();
    }

    void refusesHostileElements_data()
    {
        // QFETCH finds a column by its name and exact type, so these must agree with
        // refusesHostileElements(), and a row has to stream its values in this order. An accepted
        // row with an empty expected map only requires that the result isn't empty.
        QTest::addColumn<QJsonObject>("element");
        QTest::addColumn<bool>("refused");
        // For accepted elements: entries the map must hold.
        QTest::addColumn<QVariantMap>("expected");
        // Whether the list readers log their own cap first.
        QTest::addColumn<bool>("listCapLog");

        // Media names.
        QTest::newRow("plain media name") << imageNamed("a.png") << false
                                          << QVariantMap{{"fileName", "images/a.png"}} << false;
        // The folder in between is dropped: "images/sub/b.png" becomes "images/b.png".
        QTest::newRow("media name keeps its last segment")
            << imageNamed("images/sub/b.png") << false << QVariantMap{{"fileName", "images/b.png"}} << false;
        // The last segment, "passwd", would be a plain name by itself, so the refusal shows that
        // the segments before it are examined too.
        QTest::newRow("parent segment") << imageNamed("images/../../etc/passwd") << true << QVariantMap() << false;
        QTest::newRow("bare parent") << imageNamed("..") << true << QVariantMap() << false;
        QTest::newRow("absolute name") << imageNamed("/etc/passwd") << true << QVariantMap() << false;
        // Written with forward slashes and without a leading one, so neither the backslash rule
        // nor the absolute-path rule can account for the refusal.
        QTest::newRow("drive letter") << imageNamed("C:/Windows/a.png") << true << QVariantMap() << false;
        QTest::newRow("backslash") << imageNamed("images\\a.png") << true << QVariantMap() << false;
        QTest::newRow("control character") << imageNamed(QStringLiteral("a\u0001.png")) << true << QVariantMap() << false;
        QTest::newRow("line feed") << imageNamed(QStringLiteral("a\n.png")) << true << QVariantMap() << false;
        QTest::newRow("byte-order mark") << imageNamed(QStringLiteral("\uFEFFa.png")) << true << QVariantMap() << false;
        // The element is accepted without a file: the expected invalid QVariant is what
        // map.value() returns for a key that isn't there.
        QTest::newRow("media folder alone names no file")
            << imageNamed("images/") << false << QVariantMap{{"fileName", QVariant()}} << false;

        // Built-in figures.
        QTest::newRow("figure name") << element("polygon3d", {{"threedimen-type", "cube-2"}}) << false
                                     << QVariantMap{{"fileName", "cube-2.svg"}} << false;
        // The limit of 32 counts the name alone; with ".svg" added the resulting file name has 36
        // characters.
        QTest::newRow("figure name of 32 characters")
            << element("polygon3d", {{"threedimen-type", QString(32, u'a')}}) << false
            << QVariantMap{{"fileName", QString(32, u'a') + ".svg"}} << false;
        QTest::newRow("figure name of 33 characters")
            << element("polygon3d", {{"threedimen-type", QString(33, u'a')}}) << true << QVariantMap() << false;
        QTest::newRow("figure name with a path")
            << element("polygon3d", {{"threedimen-type", "../../x"}}) << true << QVariantMap() << false;
        QTest::newRow("figure name in capitals")
            << element("polygon3d", {{"threedimen-type", "Cube"}}) << true << QVariantMap() << false;
        QTest::newRow("empty figure name")
            << element("polygon3d", {{"threedimen-type", ""}}) << true << QVariantMap() << false;

        // List caps.
        const qsizetype maxPoints = MvSvgValues::MaxListEntries;
        QTest::newRow("points at the cap")
            << element("polyline", {{"points", pointList(maxPoints)}}) << false << QVariantMap() << false;
        QTest::newRow("points beyond the cap")
            << element("polyline", {{"points", pointList(maxPoints + 1)}}) << true << QVariantMap() << true;
        // The two points are valid, which leaves the radii as the only list over the cap. Both
        // lists share MaxListEntries.
        QTest::newRow("radii beyond the cap")
            << element("brush", {{"points", "0,0 1,1"}, {"radii", numberList(maxPoints + 1, u' ')}}) << true
            << QVariantMap() << true;
        // Three numbers without a comma make no "x,y" pair. The radii are well within their cap,
        // so the refusal comes without the list reader's own warning.
        QTest::newRow("brush without points")
            << element("brush", {{"points", "1 2 3"}, {"radii", "1 2 3"}}) << true << QVariantMap() << false;
        QTest::newRow("dashes at the cap")
            << element("rect", {{"stroke-width", "1"}, {"stroke-dasharray", numberList(MvSvgValues::MaxDashEntries, u',')}})
            << false << QVariantMap() << false;
        QTest::newRow("dashes beyond the cap")
            << element("rect", {{"stroke-width", "1"}, {"stroke-dasharray", numberList(MvSvgValues::MaxDashEntries + 1, u',')}})
            << true << QVariantMap() << true;

        // Text caps.
        QTest::newRow("lines at the cap")
            << element("textarea", {{"content", lines(MvElementJson::MaxTextLines)}}) << false << QVariantMap() << false;
        // Refused with one warning only: the line count, unlike the point, radius and dash lists,
        // has no log of its own.
        QTest::newRow("lines beyond the cap")
            << element("textarea", {{"content", lines(MvElementJson::MaxTextLines + 1)}}) << true << QVariantMap()
            << false;
        // The break between the two lines counts as a character: (MaxTextLength - 2) + 1 for the
        // break + 1 for "y" is exactly the cap. The next row has one "x" more and goes over,
        // though its letters alone would still fit.
        QTest::newRow("text at the cap")
            << element("memo", {{"content", QJsonArray{QString(MvElementJson::MaxTextLength - 2, u'x'), "y"}}})
            << false << QVariantMap() << false;
        QTest::newRow("text beyond the cap")
            << element("memo", {{"content", QJsonArray{QString(MvElementJson::MaxTextLength - 1, u'x'), "y"}}})
            << true << QVariantMap() << false;
        // Too large a size is brought down to 2000 rather than refused, unlike coordinates that
        // are out of range.
        QTest::newRow("font size clamped")
            << element("textarea", {{"font-size", "1e6"}}) << false << QVariantMap{{"font.pixelSize", 2000}} << false;
        // QFont::pixelSize() returns -1 when no pixel size was set, so -1 here means the font was
        // left alone.
        QTest::newRow("font size below one keeps the default")
            << element("textarea", {{"font-size", "0.9"}}) << false << QVariantMap{{"font.pixelSize", -1}} << false;

        // Name caps.
        const QString atCap(NameCap, u'n');
        const QString beyondCap(NameCap + 1, u'n');
        QTest::newRow("id at the cap") << element("rect", {{"id", atCap}}) << false
                                       << QVariantMap{{"objectName", atCap}} << false;
        QTest::newRow("id beyond the cap") << element("rect", {{"id", beyondCap}}) << true << QVariantMap() << false;
        QTest::newRow("link at the cap") << element("linkcard", {{"link", "https://a/" + atCap.left(NameCap - 10)}})
                                         << false << QVariantMap() << false;
        QTest::newRow("link beyond the cap")
            << element("linkcard", {{"link", "https://a/" + beyondCap.left(NameCap - 9)}}) << true << QVariantMap()
            << false;
        // The cap applies to the path as received; the "cloud:" prefix is added afterwards, so the
        // resulting URL may be longer than NameCap.
        QTest::newRow("cloud path at the cap") << element("image", {{"cloudStoragePath", atCap}}) << false
                                               << QVariantMap{{"url", QUrl("cloud:" + atCap)}} << false;
        QTest::newRow("cloud path beyond the cap")
            << element("image", {{"cloudStoragePath", beyondCap}}) << true << QVariantMap() << false;
        QTest::newRow("slide title at the cap") << element("document", {{"title", atCap}}) << false
                                                << QVariantMap{{"title", atCap}} << false;
        QTest::newRow("slide title beyond the cap")
            << element("document", {{"title", beyondCap}}) << true << QVariantMap() << false;
        QTest::newRow("slide file id beyond the cap")
            << element("document", {{"googleFileId", beyondCap}}) << true << QVariantMap() << false;

        // Coordinates.
        QTest::newRow("x at the limit") << element("rect", {{"x", "1e7"}, {"y", "-1e7"}}) << false
                                        << QVariantMap{{"x", 1e7}, {"y", -1e7}} << false;
        // Over by only a half, which a float can't hold at this size: it would round to 10000000
        // and pass. The value has to be compared as a double.
        QTest::newRow("x beyond the limit") << element("rect", {{"x", "10000000.5"}}) << true << QVariantMap() << false;
        QTest::newRow("huge width") << element("textarea", {{"width", "1e300"}}) << true << QVariantMap() << false;
        QTest::newRow("huge stroke width") << element("line", {{"stroke-width", "2e7"}}) << true << QVariantMap() << false;
        // The limit is on the magnitude, so a negative radius is refused as well.
        QTest::newRow("huge corner radius") << element("rect", {{"rx", "-2e7"}}) << true << QVariantMap() << false;
        QTest::newRow("huge oval radius") << element("ellipse", {{"r", "2e7"}}) << true << QVariantMap() << false;
        QTest::newRow("huge line end") << element("line", {{"y2", "1e8"}}) << true << QVariantMap() << false;
        // Only the y of the middle point is too large, so checking just the first or last point
        // would miss it.
        QTest::newRow("point beyond the limit")
            << element("polygon", {{"points", "0,0 10,1e8 5,5"}}) << true << QVariantMap() << false;
        QTest::newRow("radius beyond the limit")
            << element("brush", {{"points", "0,0 1,1"}, {"radii", "1 1e8"}}) << true << QVariantMap() << false;
        QTest::newRow("image source beyond the limit")
            << element("image", {{"width", "1e9"}, {"crop", QJsonObject{{"scaleWidth", "0.5"}}}}) << true
            << QVariantMap() << false;
        QTest::newRow("crop beyond the limit")
            << element("image", {{"crop", QJsonObject{{"scaleX", "1e300"}}}}) << true << QVariantMap() << false;
        // Position and size are small here; the shift inside the transform alone exceeds the
        // limit.
        QTest::newRow("translation beyond the limit")
            << element("rect", {{"width", "10"}, {"height", "10"}, {"transform", "translate(2e7, 0)"}}) << true
            << QVariantMap() << false;
        QTest::newRow("vector image stroke beyond the limit")
            << element("polygon3d", {{"stroke-width", "1e300"}}) << true << QVariantMap() << false;
        // Non-finite text isn't grounds for refusal, whereas a finite number such as 1e300 is. The
        // values fall back to 0 for x and width and to 1 for the line width.
        QTest::newRow("non-finite JSON-side numbers read as defaults")
            << element("rect", {{"x", "NaN"}, {"width", "-Infinity"}, {"stroke-width", "nan"}}) << false
            << QVariantMap{{"x", 0.0}, {"width", 0.0}, {"lineWidth", 1.0}} << false;
        // The scheme doesn't lead to refusal: the URL comes out unchanged in linkUrl, so whoever
        // reads that entry can't take it to be a web address.
        QTest::newRow("link of another scheme stays text")
            << element("rect", {{"link", "file:///etc/passwd"}}) << false
            << QVariantMap{{"linkUrl", QUrl("file:///etc/passwd")}} << false;
    }

    void refusesHostileElements()
    {
        // This local variable hides the element() helper for the rest of the function.
        QFETCH(QJsonObject, element);
        QFETCH(bool, refused);
        QFETCH(QVariantMap, expected);
        QFETCH(bool, listCapLog);

        // A list over its cap gives two warnings, one from the list reader and one for the refused
        // element, so such rows announce both. This must happen before the call, and each
        // announcement covers one message.
        if (listCapLog)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[FAIL\\] ")));
        if (refused)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[SKIP\\] element ")));
        const QVariantMap map = applyElementJson(element);
        // QCOMPARE leaves the function on a mismatch, so the loop below runs only when the verdict
        // was right. For refused rows the expected map is empty and the loop does nothing.
        QCOMPARE(map.isEmpty(), refused);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            // "font.pixelSize" isn't a key of the map but stands for the pixel size of the QFont
            // stored under "font". Other names are looked up directly, and entries the row doesn't
            // mention are not compared.
            const QVariant actual = it.key() == QLatin1String("font.pixelSize")
                                        ? QVariant(map.value(QStringLiteral("font")).value<QFont>().pixelSize())
                                        : map.value(it.key());
            QVERIFY2(ElementValues::same(actual, it.value()),
                     qPrintable(it.key() + QStringLiteral(": ") + ElementValues::show(actual)));
        }
    }

    // The log names the element by a short id and never shows its content.
    void refusalLogIsShort()
    {
        // The parent segment causes the refusal, and "secret" marks the content that must not
        // reach the log. The id has 40 letters before its line feed, so cutting it to 16 drops the
        // second line altogether.
        QJsonObject hostile = element("image", {{"xlink:href", "../secret-name.png"}});
        hostile.insert(QStringLiteral("id"), QString(40, u'a') + QStringLiteral("\nforged line"));
        // Sixteen letters and three dots must follow "element", the lookahead rejects "secret" in
        // the reason, and the last part allows no further line. A message that breaks one of these
        // doesn't match, and the test then fails for want of the announced warning.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                               "^\\[SKIP\\] element a{16}\\.\\.\\.: (?!.*secret)[^\\n]*$")));
        QVERIFY(applyElementJson(hostile).isEmpty());
    }

    void refusesHostilePages_data()
    {
        QTest::addColumn<QJsonObject>("page");
        QTest::addColumn<bool>("refused");

        QTest::newRow("view box at the limit")
            << QJsonObject{{"viewbox", QJsonObject{{"x", "-1e7"}, {"width", "1e7"}}}} << false;
        // The right edge would be -1e7 + 1.5e7 = 5e6, well inside the limit, so the width has to
        // be checked by itself and not just the edges.
        QTest::newRow("view box beyond the limit")
            << QJsonObject{{"viewbox", QJsonObject{{"x", "-1e7"}, {"width", "1.5e7"}}}} << true;
        QTest::newRow("viewport beyond the limit") << QJsonObject{{"viewport", QJsonObject{{"y", "1e300"}}}} << true;
        QTest::newRow("id beyond the cap") << QJsonObject{{"id", QString(NameCap + 1, u'p')}} << true;
        QTest::newRow("cloud background beyond the cap")
            << QJsonObject{{"bg_image", QJsonObject{{"type", "cloud_path"}, {"value", QString(NameCap + 1, u'c')}}}}
            << true;
        // The row carries no expected value; what gets checked is that the page is accepted and
        // that the doubles in its map are finite.
        QTest::newRow("non-finite scale reads as 0") << QJsonObject{{"scale", "inf"}} << false;
    }

    void refusesHostilePages()
    {
        QFETCH(QJsonObject, page);
        QFETCH(bool, refused);

        if (refused)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[SKIP\\] page ")));
        const QVariantMap map = applyPageJson(page);
        QCOMPARE(map.isEmpty(), refused);
        // Looks only at entries stored directly as double; numbers inside other value types, such
        // as rectangles, are not examined here.
        for (const QVariant &value : map) {
            if (value.metaType().id() == QMetaType::Double)
                QVERIFY(std::isfinite(value.toDouble()));
        }
    }
};

#include "MvTestFamily.h"

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file,
// and its name has to match this file's name.
MV_TEST_MAIN(TestMvElementJsonLimits)
#include "tst_mvelementjsonlimits.moc"
