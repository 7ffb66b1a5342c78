/*
 * Runs the functions of MvSvgParser on short texts and compares the colours, lengths, lists,
 * shapes, transforms and text formats they return. Most tests come in pairs: the slot ending in
 * _data fills a table, and Qt Test then calls the slot of the same name once per row, where QFETCH
 * reads the cells by column name. Tests of text formats build their input with makeAttributes and
 * check whether a property is set as well as its value, so a 0, -1 or invalid colour in a table
 * stands for "must stay unset". The class has no fields, so no test depends on another having run
 * before it.
 */
#include <QtTest>

#include <QFontDatabase>
#include <QXmlStreamAttributes>

#include "MvSvgParser.h"
#include "MvSvgValues.h"

#include <cmath>

using Attributes = QList<std::pair<QString, QString>>;

// Makes the list type known to Qt's meta-type system, through which addColumn and QFETCH pass the
// cells. The alias is needed for the macro too: the comma inside std::pair would otherwise split
// its argument in two.
Q_DECLARE_METATYPE(Attributes)

namespace {

// Keeps the order of the pairs and any repeated name, because append does not look for duplicates.
// parseCharFormatFirstAttributeWins relies on both.
QXmlStreamAttributes makeAttributes(const Attributes &pairs)
{
    QXmlStreamAttributes attributes;
    for (const auto &[name, value] : pairs)
        attributes.append(name, value);
    return attributes;
}

// The family expected back when the attributes name no font or an unknown one. It is only compared
// as text, so no such font has to be installed.
const QString DefaultFamily = QStringLiteral("Mirvale Default Family");

// Looks at all nine elements, since one infinite or NaN element is enough to spoil the points
// mapped through the matrix.
bool allFinite(const QTransform &t)
{
    for (const qreal v : {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(),
                          t.m32(), t.m33()}) {
        if (!std::isfinite(v))
            return false;
    }
    return true;
}

}  // namespace

// The attribute value parsers of the document readers, as tables of texts and the values they
// must give, with the hostile and malformed forms next to the ordinary ones.
class TestMvSvgParser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A broken component does not make the whole colour invalid: it is read as 0 or limited to its
    // range, and the others keep their values. "none" and the empty text give transparent, which
    // is a valid QColor and so differs from the result for an unknown name.
    void parseColor_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("empty") << "" << QColor(Qt::transparent);
        QTest::newRow("none") << "none" << QColor(Qt::transparent);
        QTest::newRow("short-hex") << "#f80" << QColor(0xff, 0x88, 0x00);
        // Each short digit is doubled, and z counts as 0, so f, z, 0 become ff, 00, 00.
        QTest::newRow("short-hex-bad-digit") << "#fz0" << QColor(0xff, 0x00, 0x00);
        QTest::newRow("long-hex") << "#ff8800" << QColor(0xff, 0x88, 0x00);
        QTest::newRow("name") << "red" << QColor(Qt::red);
        QTest::newRow("rgb") << "rgb(255,128,0)" << QColor(255, 128, 0);
        QTest::newRow("rgb-blanks") << "rgb(255 128 0)" << QColor(255, 128, 0);
        QTest::newRow("rgb-px") << "rgb(255px,128,0)" << QColor(255, 128, 0);
        QTest::newRow("rgb-not-number") << "rgb(x,128,0)" << QColor(0, 128, 0);
        // Components left out at the end are 0.
        QTest::newRow("rgb-missing") << "rgb(255)" << QColor(255, 0, 0);
        QTest::newRow("rgba") << "rgba(255,0,0,0.5)" << QColor::fromRgbF(1, 0, 0, 0.5f);
        // Numbers above the range stop at 255, so 300 and 999 both give 255.
        QTest::newRow("rgb-too-high") << "rgb(300,999,0)" << QColor(255, 255, 0);
        QTest::newRow("rgb-negative") << "rgb(-5,128,0)" << QColor(0, 128, 0);
        // Alpha runs from 0 to 1, so 7 is limited to 1 and the colour is opaque.
        QTest::newRow("rgba-alpha-too-high") << "rgba(0,0,255,7)" << QColor(0, 0, 255);
        // 1e308 is still a finite double and is limited to 255, while 1e309 overflows and nan is
        // no number, so both of those read as 0.
        QTest::newRow("rgb-huge") << "rgb(1e308,1e309,nan)" << QColor(255, 0, 0);
    }

    void parseColor()
    {
        QFETCH(QString, text);
        QFETCH(QColor, expected);
        const QColor color = MvSvgParser::parseColor(text);
        // Validity needs its own check, because rgba() returns a number for an invalid colour too
        // and could hide the failure.
        QVERIFY(color.isValid());
        // Comparing rgba() compares eight bits per channel, so it does not matter whether a colour
        // was built from integers or from floating-point parts such as the 0.5 alpha.
        QCOMPARE(color.rgba(), expected.rgba());
    }

    // 50% of 255 is 127.5, which is not the 128 of the numeric form, so the channels may differ by
    // less than one step of 1/255.
    void parseColorPercentagesMatchNumbers()
    {
        const QColor numbers = MvSvgParser::parseColor(u"rgb(255,128,0)");
        const QColor percent = MvSvgParser::parseColor(u"rgb(100%,50%,0%)");
        QVERIFY(std::abs(numbers.redF() - percent.redF()) < 1.0 / 255);
        QVERIFY(std::abs(numbers.greenF() - percent.greenF()) < 1.0 / 255);
        QVERIFY(std::abs(numbers.blueF() - percent.blueF()) < 1.0 / 255);
    }

    void parseColorUnknownNameIsInvalid()
    {
        QVERIFY(!MvSvgParser::parseColor(u"no-such-colour").isValid());
        // Without the closing parenthesis the text is not taken as an rgb() form at all, unlike a
        // bad component inside a complete one.
        QVERIFY(!MvSvgParser::parseColor(u"rgb(1,2,3").isValid());
    }

    // The base is what 100% stands for, so 50% with base 255 gives 127.5. A text that cannot be
    // read gives 0 and an error that quotes it in full; the empty text gives 0 with no error.
    void parseLength_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qreal>("base");
        QTest::addColumn<qreal>("expected");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty") << "" << 1.0 << 0.0 << "";
        QTest::newRow("number") << "12.5" << 1.0 << 12.5 << "";
        QTest::newRow("negative") << "-3" << 1.0 << -3.0 << "";
        QTest::newRow("exponent") << "1e2" << 1.0 << 100.0 << "";
        QTest::newRow("percent") << "50%" << 1.0 << 0.5 << "";
        QTest::newRow("percent-base") << "50%" << 255.0 << 127.5 << "";
        QTest::newRow("pixels") << "12px" << 1.0 << 12.0 << "";
        // The px form takes whole numbers only: 12px is read as 12, but 12.5px is refused although
        // 12.5 without a unit is accepted.
        QTest::newRow("fractional-pixels") << "12.5px" << 1.0 << 0.0 << "invalid unit: 12.5px";
        // 4294967296 is 2 to the power of 32, one more than an unsigned 32-bit integer can hold.
        QTest::newRow("pixels-out-of-range")
            << "4294967296px" << 1.0 << 0.0 << "invalid unit: 4294967296px";
        QTest::newRow("em") << "3em" << 1.0 << 0.0 << "invalid unit: 3em";
        QTest::newRow("word") << "abc" << 1.0 << 0.0 << "invalid unit: abc";
        QTest::newRow("bad-percent") << "x%" << 1.0 << 0.0 << "invalid unit: x%";
        QTest::newRow("infinity") << "inf" << 1.0 << 0.0 << "invalid unit: inf";
        QTest::newRow("nan") << "nan" << 1.0 << 0.0 << "invalid unit: nan";
        QTest::newRow("overflow") << "1e999" << 1.0 << 0.0 << "invalid unit: 1e999";
        // The percentage itself is readable, but 1e306 times 1e300 overflows a double. The result
        // falls back to 0, and as the text is well formed no error is set.
        QTest::newRow("percent-overflows-base") << "1e308%" << 1e300 << 0.0 << "";
    }

    void parseLength()
    {
        QFETCH(QString, text);
        QFETCH(qreal, base);
        QFETCH(qreal, expected);
        QFETCH(QString, error);
        QString actualError;
        // The error string starts out empty, so the next check also proves that a good text leaves
        // it untouched. QCOMPARE on qreal allows a small relative difference, but an expected 0 is
        // met only by 0.
        QCOMPARE(MvSvgParser::parseLength(text, base, &actualError), expected);
        QCOMPARE(actualError, error);
        // Without an error out-parameter the value is the same.
        QCOMPARE(MvSvgParser::parseLength(text, base), expected);
    }

    // A bad entry stays in the list as 0, so the entries after it keep their positions. With base
    // 10 the plain 1 stays 1 and 50% becomes 5. Both 2em and 3pt fail, and the error must still
    // name the first.
    void parseLengthListKeepsFirstError()
    {
        QString error;
        const QList<qreal> values = MvSvgParser::parseLengthList(u"1, 2em, 3pt, 50%", 10, &error);
        // The parentheses around the list keep the preprocessor from splitting QCOMPARE's
        // arguments at the commas inside the braces.
        QCOMPARE(values, (QList<qreal>{1, 0, 0, 5}));
        QCOMPARE(error, QStringLiteral("invalid unit: 2em"));
    }

    // Commas and white space both separate entries, alone or mixed. Parts with nothing in them are
    // dropped rather than read as 0, so ",,8,,4," gives two entries.
    void parseLengthList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<qreal>>("expected");
        QTest::newRow("empty") << "" << QList<qreal>{};
        QTest::newRow("blanks") << "6 3" << QList<qreal>{6, 3};
        QTest::newRow("white-space") << " 6\t\n3 " << QList<qreal>{6, 3};
        QTest::newRow("commas") << "8,4" << QList<qreal>{8, 4};
        QTest::newRow("commas-and-blanks") << "8, 4 ,2" << QList<qreal>{8, 4, 2};
        QTest::newRow("empty-parts") << ",,8,,4," << QList<qreal>{8, 4};
        QTest::newRow("blank-parts") << "8, ,4 , " << QList<qreal>{8, 4};
        QTest::newRow("percent-before-comma") << "50% , 10px" << QList<qreal>{0.5, 10};
        QTest::newRow("pixels") << "8px 4px" << QList<qreal>{8, 4};
    }

    void parseLengthList()
    {
        QFETCH(QString, text);
        QFETCH(QList<qreal>, expected);
        QString error;
        QCOMPARE(MvSvgParser::parseLengthList(text, 1, &error), expected);
        QVERIFY(error.isEmpty());
    }

    // A list over the limit is rejected whole instead of being cut short, so the result is empty
    // and not the first MaxListEntries values.
    void parseLengthListIsCapped()
    {
        QString text;
        const qsizetype count = MvSvgValues::MaxListEntries + 1;
        text.reserve(count * 2);
        for (qsizetype i = 0; i < count; ++i)
            text += QStringLiteral("1 ");
        QVERIFY(MvSvgParser::parseLengthList(text, 1).isEmpty());
        // Removes one "1 " entry, which brings the text from one over the limit to exactly the
        // limit; that length must still be accepted.
        text.chop(2);
        QCOMPARE(MvSvgParser::parseLengthList(text, 1).size(), MvSvgValues::MaxListEntries);
    }

    // The first four numbers are x, y, width and height, and further ones are ignored. With fewer
    // than four the result is a null rectangle, not one filled up with zeros.
    void parseRect_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRectF>("expected");
        QTest::newRow("blanks") << "0 0 1920 1080" << QRectF(0, 0, 1920, 1080);
        QTest::newRow("commas") << "10,20,30,40" << QRectF(10, 20, 30, 40);
        QTest::newRow("extra") << "1 2 3 4 5" << QRectF(1, 2, 3, 4);
        QTest::newRow("too-few") << "1 2 3" << QRectF();
        QTest::newRow("empty") << "" << QRectF();
    }

    void parseRect()
    {
        QFETCH(QString, text);
        QFETCH(QRectF, expected);
        QCOMPARE(MvSvgParser::parseRect(text), expected);
    }

    // The error of a single entry must come through parseRect to the caller, with the same wording
    // as from parseLength.
    void parseRectReportsBadUnit()
    {
        QString error;
        MvSvgParser::parseRect(u"0 0 10em 10", &error);
        QCOMPARE(error, QStringLiteral("invalid unit: 10em"));
    }

    // White space separates the points and a comma separates x from y within one. A coordinate
    // that cannot be read becomes 0 and its point stays, but a part with no comma is left out.
    void parsePoints_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QPolygonF>("expected");
        QTest::newRow("empty") << "" << QPolygonF();
        QTest::newRow("two") << "0,0 10,0" << QPolygonF({{0, 0}, {10, 0}});
        QTest::newRow("single-point-stays-single") << "5,6" << QPolygonF({{5, 6}});
        // The last two parts, "10" and "10", have no comma, so each is skipped; they are not
        // joined into a point.
        QTest::newRow("part-without-comma-skipped")
            << "0,0 10,0 10 10" << QPolygonF({{0, 0}, {10, 0}});
        // Only the first comma splits the part: x is "1", and y is "2,3", which is not a number
        // and so becomes 0.
        QTest::newRow("first-comma-splits") << "1,2,3" << QPolygonF({{1, 0}});
        QTest::newRow("not-numbers") << "a,b 1.5,-2.5" << QPolygonF({{0, 0}, {1.5, -2.5}});
        QTest::newRow("line-breaks-and-tabs")
            << "\n\t1,2\n\t3,4\r\n" << QPolygonF({{1, 2}, {3, 4}});
        // Infinite, NaN and overflowing coordinates become 0 one by one, so 1e999,2 still keeps
        // its y of 2.
        QTest::newRow("not-finite") << "inf,nan 1e999,2" << QPolygonF({{0, 0}, {0, 2}});
        QTest::newRow("exponents") << "1e2,-1E1" << QPolygonF({{100, -10}});
    }

    void parsePoints()
    {
        QFETCH(QString, text);
        QFETCH(QPolygonF, expected);
        QCOMPARE(MvSvgParser::parsePoints(text), expected);
    }

    // Coordinates take a quick path for plain ASCII decimals; it must read every text exactly
    // as Qt's C-locale reading does, which stays the reference.
    void parsePointsReadsNumbersAsQtDoes_data()
    {
        QTest::addColumn<QString>("number");
        // The texts sit at the edges of what a hand-written number reader handles: doubled signs,
        // missing digits, unfinished exponents, overflow and underflow, hexadecimal, and more
        // digits than a double can hold. Each text also serves as its row's name.
        for (const char *text : {"0", "-0", "+1.5", "+-1", "-+1", "++1", "+", "-", ".5", "5.",
                                 ".", "1e3", "1E-3", "1e", "1e+", "1e400", "-1e400", "1e-400",
                                 "0x10", "1_000", "007", "inf", "-inf", "nan", "infinity",
                                 "1.7976931348623157e308", "4.9e-324", "12px", "1.5.5",
                                 "123456789012345678901234567890123456789012345"}) {
            QTest::newRow(text) << QString::fromLatin1(text);
        }
        // QChar::isDigit accepts these characters as digits although they are not ASCII, so a
        // quick path that tested digits that way would show up here.
        QTest::newRow("arabic-digit") << QStringLiteral("\u0661");
        QTest::newRow("full-width-digit") << QStringLiteral("\uff11");
    }

    void parsePointsReadsNumbersAsQtDoes()
    {
        QFETCH(QString, number);
        bool ok = false;
        const double qtValue = number.toDouble(&ok);
        // A reading that Qt refuses, or one that is not finite, counts as 0, which is the rule
        // parsePoints follows for bad coordinates.
        const qreal expected = ok && std::isfinite(qtValue) ? qtValue : 0.0;
        const QPolygonF points = MvSvgParser::parsePoints(number + QStringLiteral(",0"));
        // The appended ",0" makes the text a single point. The size is checked before first() is
        // called, because first() must not be used on an empty polygon.
        QCOMPARE(points.size(), 1);
        QCOMPARE(points.first().x(), expected);
    }

    // As with the length lists, one point too many empties the result instead of shortening it.
    void parsePointsIsCapped()
    {
        QString text;
        const qsizetype count = MvSvgValues::MaxListEntries + 1;
        text.reserve(count * 4);
        for (qsizetype i = 0; i < count; ++i)
            text += QStringLiteral("1,2 ");
        QVERIFY(MvSvgParser::parsePoints(text).isEmpty());
    }

    // Each row maps one point through the parsed matrix, which shows the order of the steps
    // without spelling out matrix elements. Reading stops at the first function that is not
    // supported or has no arguments, and what was read before it stays in force.
    void parseTransform_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QPointF>("expected");
        QTest::newRow("empty") << "" << QPointF(3, 4) << QPointF(3, 4);
        QTest::newRow("translate") << "translate(10, 20)" << QPointF(1, 1) << QPointF(11, 21);
        QTest::newRow("translate-one-argument") << "translate(10)" << QPointF(1, 1)
                                                << QPointF(11, 1);
        QTest::newRow("translate-blanks") << "  translate (10 20)  " << QPointF(0, 0)
                                          << QPointF(10, 20);
        QTest::newRow("rotate") << "rotate(90)" << QPointF(1, 0) << QPointF(0, 1);
        // The point lies 50 to the right of the centre (50, 50); a quarter turn puts it 50 further
        // along y, at (50, 100).
        QTest::newRow("rotate-about-centre") << "rotate(90, 50, 50)" << QPointF(100, 50)
                                             << QPointF(50, 100);
        // The translation applies after the rotation to the point: rotate, then move.
        QTest::newRow("translate-then-rotate") << "translate(10) rotate(90)" << QPointF(1, 0)
                                               << QPointF(10, 1);
        // The point is moved to (10, 0) first and then turned, which gives (0, 10). The opposite
        // order would give (10, 0).
        QTest::newRow("rotate-then-translate") << "rotate(90) translate(10)" << QPointF(0, 0)
                                               << QPointF(0, 10);
        // If the scale were applied, the result would be (0, 2).
        QTest::newRow("scale-stops") << "rotate(90) scale(2)" << QPointF(1, 0)
                                     << QPointF(0, 1);
        // The unsupported function comes first, so not even the translate after it takes effect
        // and the matrix stays the identity.
        QTest::newRow("unknown-first") << "matrix(1,0,0,1,5,5) translate(3)" << QPointF(0, 0)
                                       << QPointF(0, 0);
        QTest::newRow("percent-argument") << "translate(50%)" << QPointF(0, 0)
                                          << QPointF(0.5, 0);
        QTest::newRow("empty-arguments-stop") << "translate() translate(5)" << QPointF(0, 0)
                                              << QPointF(0, 0);
    }

    void parseTransform()
    {
        QFETCH(QString, text);
        QFETCH(QPointF, point);
        QFETCH(QPointF, expected);
        const QPointF mapped = MvSvgParser::parseTransform(text).map(point);
        // An absolute tolerance is used because the sine and cosine of a rotation can leave a tiny
        // remainder where 0 is expected.
        QVERIFY2(std::abs(mapped.x() - expected.x()) < 1e-9
                     && std::abs(mapped.y() - expected.y()) < 1e-9,
                 qPrintable(QStringLiteral("mapped to %1, %2").arg(mapped.x()).arg(mapped.y())));
    }

    void parseTransformKeepsRotationBeforeScale()
    {
        const QTransform t = MvSvgParser::parseTransform(u"rotate(30) scale(2)");
        // For a pure rotation m11 is the cosine and m12 the sine, so atan2 gives back the angle.
        // The length of the pair is the scale along x, which would be 2 if scale(2) had been
        // applied.
        QVERIFY(std::abs(qRadiansToDegrees(std::atan2(t.m12(), t.m11())) - 30) < 1e-9);
        QVERIFY(std::abs(std::hypot(t.m11(), t.m12()) - 1) < 1e-9);
    }

    void parseTransformStaysFinite()
    {
        // Two moves of 1e308 add up to 2e308, above the largest double of about 1.8e308. The test
        // asks only for a finite matrix, not for a particular one.
        QVERIFY(allFinite(MvSvgParser::parseTransform(u"translate(1e308,1e308) translate(1e308)")));
        QVERIFY(allFinite(MvSvgParser::parseTransform(u"rotate(1e308, 1e308, 1e308)")));
    }

    // QPen measures dashes in multiples of the pen width, so lengths are divided by it: 6 and 3 at
    // width 3 become 2 and 1. When the width cannot be used as a divisor the lengths come back as
    // they are.
    void dashPattern_data()
    {
        QTest::addColumn<QList<qreal>>("lengths");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<QList<qreal>>("expected");
        QTest::newRow("divided") << QList<qreal>{6, 3} << 3.0 << QList<qreal>{2, 1};
        QTest::newRow("width-one") << QList<qreal>{8, 4} << 1.0 << QList<qreal>{8, 4};
        QTest::newRow("zero-width-undivided") << QList<qreal>{6, 3} << 0.0 << QList<qreal>{6, 3};
        QTest::newRow("negative-width-undivided")
            << QList<qreal>{6, 3} << -2.0 << QList<qreal>{6, 3};
        // Comparisons with NaN are false, so a plain "width <= 0" test would let this width
        // through to the division.
        QTest::newRow("nan-width-undivided") << QList<qreal>{6, 3} << qQNaN()
                                             << QList<qreal>{6, 3};
        // 1e308 divided by 1e-300 overflows. The whole list then stays undivided, including the 1
        // whose own quotient would be finite, so the dashes keep their proportions.
        QTest::newRow("quotient-overflows-undivided")
            << QList<qreal>{1e308, 1} << 1e-300 << QList<qreal>{1e308, 1};
        QTest::newRow("empty") << QList<qreal>{} << 2.0 << QList<qreal>{};
    }

    void dashPattern()
    {
        QFETCH(QList<qreal>, lengths);
        QFETCH(qreal, width);
        QFETCH(QList<qreal>, expected);
        QCOMPARE(MvSvgParser::dashPattern(lengths, width), expected);
    }

    // With no attributes at all not even the default family is set. One unrelated attribute is
    // enough to bring it in, as the "absent" row of the family table shows.
    void parseCharFormatEmptyAttributes()
    {
        QVERIFY(MvSvgParser::parseCharFormat({}, DefaultFamily).properties().isEmpty());
    }

    void parseCharFormatFamily_data()
    {
        QTest::addColumn<Attributes>("attributes");
        QTest::addColumn<QStringList>("families");
        // The installed fonts differ between machines, so the rows for a known family use
        // whichever comes first and are left out if there is none.
        const QStringList known = QFontDatabase::families();
        QTest::newRow("absent") << Attributes{{"fill", "red"}} << QStringList{DefaultFamily};
        QTest::newRow("unknown") << Attributes{{"font-family", "No Such Family 42"}}
                                 << QStringList{DefaultFamily};
        // An empty name is not treated as an unknown one: it sets no family, so the default is not
        // used either.
        QTest::newRow("empty-sets-nothing") << Attributes{{"font-family", ""}} << QStringList{};
        if (!known.isEmpty()) {
            QTest::newRow("known") << Attributes{{"font-family", known.first()}}
                                   << QStringList{known.first()};
            // A changed ending must not match the installed family, so the default is used.
            QTest::newRow("near-miss") << Attributes{{"font-family", known.first().toUpper()
                                                                           + "x"}}
                                          << QStringList{DefaultFamily};
        }
    }

    void parseCharFormatFamily()
    {
        QFETCH(Attributes, attributes);
        QFETCH(QStringList, families);
        const QTextCharFormat format =
            MvSvgParser::parseCharFormat(makeAttributes(attributes), DefaultFamily);
        // For a format without families the variant converts to an empty list, so this one
        // comparison covers the unset case too.
        QCOMPARE(format.fontFamilies().toStringList(), families);
    }

    // Absolute units are converted at 96 pixels per inch, so a point is 4/3 pixel, and the result
    // is cut to a whole number: 17pt is 22.67 and gives 22. A size that ends below 1 is not set.
    void parseCharFormatSize_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<int>("pixelSize");  // 0: not set
        QTest::newRow("whole") << "24" << 24;
        QTest::newRow("truncated") << "24.9" << 24;
        QTest::newRow("pixels") << "24px" << 24;
        QTest::newRow("points") << "12pt" << 16;
        QTest::newRow("points-truncated") << "17pt" << 22;
        QTest::newRow("points-fraction") << "10.5pt" << 14;
        QTest::newRow("unit-in-capitals") << "22PT" << 29;
        QTest::newRow("picas") << "1pc" << 16;
        QTest::newRow("inch") << "0.5in" << 48;
        QTest::newRow("relative-unit") << "2em" << 0;
        QTest::newRow("unit-only") << "pt" << 0;
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("below-one") << "0.9" << 0;
        QTest::newRow("negative") << "-12" << 0;
        QTest::newRow("not-number") << "big" << 0;
        // A finite size that is too large is limited to the maximum, while "inf" below is refused
        // and sets nothing.
        QTest::newRow("huge-clamped") << "1e300" << int(MvSvgParser::MaxFontPixelSize);
        QTest::newRow("infinite") << "inf" << 0;
    }

    void parseCharFormatSize()
    {
        QFETCH(QString, size);
        QFETCH(int, pixelSize);
        const QTextCharFormat format =
            MvSvgParser::parseCharFormat(makeAttributes({{"font-size", size}}), DefaultFamily);
        QCOMPARE(format.hasProperty(QTextFormat::FontPixelSize), pixelSize > 0);
        if (pixelSize > 0)
            QCOMPARE(format.intProperty(QTextFormat::FontPixelSize), pixelSize);
    }

    // An attribute with an unknown value still sets its property, to the normal value: weight 400,
    // not italic, stretch 100. Only a missing attribute leaves the property unset, which the table
    // marks with -1.
    void parseCharFormatWeightStyleStretch_data()
    {
        QTest::addColumn<Attributes>("attributes");
        QTest::addColumn<int>("weight");   // -1: not set
        QTest::addColumn<int>("italic");   // -1: not set
        QTest::addColumn<int>("stretch");  // -1: not set
        QTest::newRow("bold") << Attributes{{"font-weight", "bold"}} << 700 << -1 << -1;
        // The relative words map to fixed weights, 700 and 300, whatever the weight of the
        // surrounding text.
        QTest::newRow("bolder") << Attributes{{"font-weight", "bolder"}} << 700 << -1 << -1;
        QTest::newRow("lighter") << Attributes{{"font-weight", "lighter"}} << 300 << -1 << -1;
        QTest::newRow("600") << Attributes{{"font-weight", "600"}} << 600 << -1 << -1;
        QTest::newRow("950") << Attributes{{"font-weight", "950"}} << 400 << -1 << -1;
        QTest::newRow("Bold-case") << Attributes{{"font-weight", "Bold"}} << 400 << -1 << -1;
        QTest::newRow("italic") << Attributes{{"font-style", "italic"}} << -1 << 1 << -1;
        QTest::newRow("oblique") << Attributes{{"font-style", "oblique"}} << -1 << 1 << -1;
        QTest::newRow("normal-style") << Attributes{{"font-style", "normal"}} << -1 << 0 << -1;
        QTest::newRow("unknown-style") << Attributes{{"font-style", "slanted"}} << -1 << 0 << -1;
        QTest::newRow("stretch-name") << Attributes{{"font-stretch", "condensed"}} << -1 << -1
                                      << 75;
        QTest::newRow("stretch-percent") << Attributes{{"font-stretch", "80%"}} << -1 << -1
                                         << 80;
        QTest::newRow("stretch-number") << Attributes{{"font-stretch", "80"}} << -1 << -1 << 80;
        QTest::newRow("stretch-unknown") << Attributes{{"font-stretch", "wide"}} << -1 << -1
                                         << 100;
        // The number does not fit in a 32-bit integer, so it is handled like an unknown word and
        // gives 100.
        QTest::newRow("stretch-too-large") << Attributes{{"font-stretch", "99999999999%"}} << -1
                                           << -1 << 100;
    }

    void parseCharFormatWeightStyleStretch()
    {
        QFETCH(Attributes, attributes);
        QFETCH(int, weight);
        QFETCH(int, italic);
        QFETCH(int, stretch);
        const QTextCharFormat format =
            MvSvgParser::parseCharFormat(makeAttributes(attributes), DefaultFamily);
        // Presence is checked before the value because the getters return a default for an unset
        // property: fontItalic() is false both for "normal" and for no font-style at all.
        QCOMPARE(format.hasProperty(QTextFormat::FontWeight), weight >= 0);
        if (weight >= 0)
            QCOMPARE(format.fontWeight(), weight);
        QCOMPARE(format.hasProperty(QTextFormat::FontItalic), italic >= 0);
        if (italic >= 0)
            QCOMPARE(format.fontItalic(), italic == 1);
        QCOMPARE(format.hasProperty(QTextFormat::FontStretch), stretch >= 0);
        if (stretch >= 0)
            QCOMPARE(format.fontStretch(), stretch);
    }

    // Words may be separated by more than one blank, and an unknown word is skipped without
    // affecting the others.
    void parseCharFormatDecoration_data()
    {
        QTest::addColumn<QString>("words");
        QTest::addColumn<bool>("underline");
        QTest::addColumn<bool>("overline");
        QTest::addColumn<bool>("strikeOut");
        QTest::newRow("underline-and-line-through") << "underline  line-through" << true << false
                                                    << true;
        QTest::newRow("overline") << "overline" << false << true << false;
        QTest::newRow("none") << "none" << false << false << false;
        QTest::newRow("unknown-word") << "blink underline" << true << false << false;
    }

    void parseCharFormatDecoration()
    {
        QFETCH(QString, words);
        QFETCH(bool, underline);
        QFETCH(bool, overline);
        QFETCH(bool, strikeOut);
        const QTextCharFormat format = MvSvgParser::parseCharFormat(
            makeAttributes({{"text-decoration", words}}), DefaultFamily);
        // The underline is always stated, so a run can switch off the underline around it.
        QVERIFY(format.hasProperty(QTextFormat::TextUnderlineStyle));
        QCOMPARE(format.fontUnderline(), underline);
        // Overline and strike-out are compared by value alone, so unset and false count as the
        // same here.
        QCOMPARE(format.fontOverline(), overline);
        QCOMPARE(format.fontStrikeOut(), strikeOut);
    }

    // "none" acts differently on the two brushes: as a fill it leaves the foreground unset, as a
    // background it sets a transparent brush. A colour name that cannot be read sets no
    // foreground.
    void parseCharFormatColours_data()
    {
        QTest::addColumn<Attributes>("attributes");
        QTest::addColumn<QColor>("foreground");  // invalid: not set
        QTest::addColumn<QColor>("background");  // invalid: not set
        QTest::newRow("fill") << Attributes{{"fill", "#f80"}} << QColor(0xff, 0x88, 0x00)
                              << QColor();
        QTest::newRow("fill-none") << Attributes{{"fill", "none"}} << QColor() << QColor();
        QTest::newRow("fill-unknown") << Attributes{{"fill", "blurple"}} << QColor() << QColor();
        QTest::newRow("background") << Attributes{{"background-fill", "rgb(0,0,255)"}}
                                    << QColor() << QColor(Qt::blue);
        QTest::newRow("background-none") << Attributes{{"background-fill", "none"}} << QColor()
                                         << QColor(Qt::transparent);
    }

    void parseCharFormatColours()
    {
        QFETCH(Attributes, attributes);
        QFETCH(QColor, foreground);
        QFETCH(QColor, background);
        const QTextCharFormat format =
            MvSvgParser::parseCharFormat(makeAttributes(attributes), DefaultFamily);
        QCOMPARE(format.hasProperty(QTextFormat::ForegroundBrush), foreground.isValid());
        if (foreground.isValid()) {
            // A brush can carry the right colour and still paint nothing if its style is NoBrush,
            // so the style is checked too.
            QCOMPARE(format.foreground().style(), Qt::SolidPattern);
            QCOMPARE(format.foreground().color().rgba(), foreground.rgba());
        }
        QCOMPARE(format.hasProperty(QTextFormat::BackgroundBrush), background.isValid());
        if (background.isValid())
            QCOMPARE(format.background().color().rgba(), background.rgba());
    }

    void parseCharFormatNamesAreCaseSensitive()
    {
        const QTextCharFormat format = MvSvgParser::parseCharFormat(
            makeAttributes({{"Font-Weight", "bold"}, {"FILL", "red"}}), DefaultFamily);
        QVERIFY(!format.hasProperty(QTextFormat::FontWeight));
        QVERIFY(!format.hasProperty(QTextFormat::ForegroundBrush));
    }

    // Both entries are valid, so the result shows which one was used: 700 from the first, where
    // the second would give 300.
    void parseCharFormatFirstAttributeWins()
    {
        // The reader puts an element's own attributes before the inherited ones.
        const QTextCharFormat format = MvSvgParser::parseCharFormat(
            makeAttributes({{"font-weight", "bold"}, {"font-weight", "lighter"}}), DefaultFamily);
        QCOMPARE(format.fontWeight(), 700);
    }

    // A text-align that is present but unknown gives left, while a missing one leaves the
    // alignment unset. The flags are compared as a whole, so center must be AlignHCenter with no
    // vertical flag added.
    void parseBlockFormat_data()
    {
        QTest::addColumn<Attributes>("attributes");
        QTest::addColumn<int>("alignment");  // -1: not set
        QTest::newRow("absent") << Attributes{{"fill", "red"}} << -1;
        QTest::newRow("start") << Attributes{{"text-align", "start"}} << int(Qt::AlignLeft);
        QTest::newRow("end") << Attributes{{"text-align", "end"}} << int(Qt::AlignRight);
        QTest::newRow("center") << Attributes{{"text-align", "center"}}
                                << int(Qt::AlignHCenter);
        QTest::newRow("justify") << Attributes{{"text-align", "justify"}}
                                 << int(Qt::AlignJustify);
        QTest::newRow("unknown") << Attributes{{"text-align", "middle"}} << int(Qt::AlignLeft);
    }

    void parseBlockFormat()
    {
        QFETCH(Attributes, attributes);
        QFETCH(int, alignment);
        const QTextBlockFormat format = MvSvgParser::parseBlockFormat(makeAttributes(attributes));
        QCOMPARE(format.hasProperty(QTextFormat::BlockAlignment), alignment >= 0);
        if (alignment >= 0)
            QCOMPARE(int(format.alignment()), alignment);
    }

    void parseListFormat_data()
    {
        QTest::addColumn<Attributes>("attributes");
        QTest::addColumn<int>("style");
        QTest::addColumn<QColor>("marker");  // invalid: not set
        QTest::newRow("disc") << Attributes{{"list-style-type", "disc"}}
                              << int(QTextListFormat::ListDisc) << QColor();
        QTest::newRow("upper-roman") << Attributes{{"list-style-type", "upper-roman"}}
                                     << int(QTextListFormat::ListUpperRoman) << QColor();
        // The names are case-sensitive, so "Disc" is unknown and falls back to the circle, not to
        // the disc.
        QTest::newRow("unknown") << Attributes{{"list-style-type", "Disc"}}
                                 << int(QTextListFormat::ListCircle) << QColor();
        QTest::newRow("marker") << Attributes{{"list-style-type", "decimal"},
                                              {"list-style-type-fill", "#00ff00"}}
                                << int(QTextListFormat::ListDecimal) << QColor(Qt::green);
        // For the marker, "none" sets no brush at all, unlike the transparent brush it gives a
        // text background.
        QTest::newRow("marker-none") << Attributes{{"list-style-type", "square"},
                                                   {"list-style-type-fill", "none"}}
                                     << int(QTextListFormat::ListSquare) << QColor();
    }

    void parseListFormat()
    {
        QFETCH(Attributes, attributes);
        QFETCH(int, style);
        QFETCH(QColor, marker);
        const QTextListFormat format = MvSvgParser::parseListFormat(makeAttributes(attributes));
        QCOMPARE(int(format.style()), style);
        // A new QTextListFormat starts with an indent of 1, so the parser has to set 0 itself.
        QCOMPARE(format.indent(), 0);
        QCOMPARE(format.hasProperty(QTextFormat::ForegroundBrush), marker.isValid());
        if (marker.isValid())
            QCOMPARE(format.foreground().color().rgba(), marker.rgba());
    }

    // Each name must survive parseListStyle and listStyleName, so the two mappings have to be
    // changed together.
    void listStyleNamesRoundTrip()
    {
        for (const char *name : {"disc", "circle", "square", "decimal", "lower-alpha",
                                 "upper-alpha", "lower-roman", "upper-roman"}) {
            const QString text = QString::fromLatin1(name);
            QCOMPARE(MvSvgParser::listStyleName(MvSvgParser::parseListStyle(text)), text);
        }
        // Style 0 is Qt's undefined list style and has no name of its own; it gets the circle, the
        // same fallback as an unknown name.
        QCOMPARE(MvSvgParser::listStyleName(QTextListFormat::Style(0)), u"circle");
    }

    // White space around a line break, indentation included, shrinks to one blank between words,
    // while blanks inside a line are kept. A run at the very start or end of a text with words
    // shrinks to one blank, and a text of white space alone becomes empty.
    void normalizeSpace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("plain") << "Hello" << "Hello";
        QTest::newRow("inner-blanks-kept") << "a  b" << "a  b";
        // The text opens with a line break, so no blank comes before Hello, but the white space
        // after world leaves one at the end.
        QTest::newRow("indented-lines") << "\n    Hello\n    world\n  " << "Hello world ";
        QTest::newRow("lines-no-indent") << "one\ntwo\nthree" << "one two three";
        QTest::newRow("only-white-space") << "\n      " << "";
        QTest::newRow("single-blank") << " " << "";
        QTest::newRow("leading-blank-first-line") << "  Hello" << " Hello";
        QTest::newRow("trailing-blank-last-line") << "Hello  " << "Hello ";
        QTest::newRow("blank-lines-between") << "a\n\n\nb" << "a b";
        // The tabs at both ends turn into one blank each, and the tab, line break and tab between
        // x and y become a single blank.
        QTest::newRow("tabs") << "\tx\t\n\ty\t" << " x y ";
        QTest::newRow("carriage-returns") << "a\r\nb" << "a b";
    }

    void normalizeSpace()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(MvSvgParser::normalizeSpace(text), expected);
    }
};

#include "MvTestFamily.h"
// The generated moc file is included below because a Q_OBJECT class defined in a source file needs
// its meta-object code compiled here, after the full class definition.
MV_TEST_MAIN(TestMvSvgParser)
#include "tst_mvsvgparser.moc"
