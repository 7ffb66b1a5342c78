/*
 * Tests the functions that turn attribute texts into colours, numbers, points, transforms, dash
 * patterns and named values, and those that write such texts. Many slots come in pairs: a _data
 * slot fills a table, and the slot of the same name runs once for each row. The cap tests and some
 * round trips build their input in the body instead. The rows pin down how bad input is read:
 * depending on the function it gives 0, a default, an invalid colour, an empty list or the
 * identity. The tests share no state, so their order does not matter.
 */
#include <QtTest>

#include "MvSvgValues.h"

#include <QFont>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// Used only as inputs in the tables below; the expected numbers there are finite.
constexpr qreal Nan = std::numeric_limits<qreal>::quiet_NaN();
constexpr qreal Inf = std::numeric_limits<qreal>::infinity();

// A text of count copies of the unit, for the list caps.
QString repeated(const QString &unit, qsizetype count)
{
    return unit.repeated(count);
}

// The tolerance is absolute, which suits the small coordinates used here and absorbs the rounding
// of sine and cosine. Near 1e308 neighbouring doubles lie far more than 1e-9 apart, so there the
// values must be equal. A NaN coordinate makes the comparison false and so fails the test.
bool closeTo(QPointF a, QPointF b)
{
    return std::abs(a.x() - b.x()) < 1e-9 && std::abs(a.y() - b.y()) < 1e-9;
}

}  // namespace

// The attribute texts other instances and other documents send us, read and written back.
class TestMvSvgValues : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void toSvgColor_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<bool>("opaque");
        QTest::addColumn<QString>("expected");
        // Qt::transparent is black with alpha 0. Only that exact colour becomes "none"; the next
        // row shows that red with alpha 0 keeps its channels.
        QTest::newRow("transparent is none") << QColor(Qt::transparent) << true << "none";
        QTest::newRow("red with zero alpha is not none")
            << QColor(255, 0, 0, 0) << true << "#ff0000";
        QTest::newRow("lower-case hex, alpha dropped")
            << QColor(171, 205, 239, 100) << true << "#abcdef";
        QTest::newRow("small channels keep two digits") << QColor(1, 2, 3) << true << "#010203";
        // 128 of 255 is 0.50196...: "0.50" would read back as 127.5 of 255.
        QTest::newRow("alpha form half red")
            << QColor(255, 0, 0, 128) << false << "rgba(255,0,0,0.50196)";
        // One step is 1/255 = 0.00392..., which two decimals would write as 0.00, losing the alpha
        // altogether.
        QTest::newRow("alpha form of one step") << QColor(0, 0, 0, 1) << false << "rgba(0,0,0,0.00392)";
        // Zeros at the end are cut, but two decimals stay: 0.25 here, and 0.00 and 1.00 in the
        // rows below.
        QTest::newRow("alpha form of a fraction with two decimals")
            << QColor::fromRgbF(0, 1, 0, 0.25f) << false << "rgba(0,255,0,0.25)";
        QTest::newRow("alpha form of transparent is not none")
            << QColor(Qt::transparent) << false << "rgba(0,0,0,0.00)";
        QTest::newRow("alpha form opaque") << QColor(0, 0, 255) << false << "rgba(0,0,255,1.00)";
    }

    void toSvgColor()
    {
        QFETCH(QColor, color);
        QFETCH(bool, opaque);
        QFETCH(QString, expected);
        QCOMPARE(MvSvgValues::toSvgColor(color, opaque), expected);
    }

    void colorRoundTrip_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::newRow("opaque red") << QColor(255, 0, 0);
        QTest::newRow("odd channels") << QColor(17, 128, 254);
        QTest::newRow("half transparent") << QColor(10, 20, 30, 128);
        QTest::newRow("nearly transparent") << QColor(200, 100, 50, 3);
        QTest::newRow("transparent") << QColor(Qt::transparent);
        QTest::newRow("transparent white") << QColor(255, 255, 255, 0);
        QTest::newRow("one step of alpha") << QColor(0, 0, 0, 1);
        QTest::newRow("nearly opaque") << QColor(255, 255, 255, 254);
        // QColor stores 16 bits per channel. 12345/65535 is 0.188373..., and with five decimals
        // 0.18837 * 65535 = 12344.8, which still rounds to 12345. Fewer decimals could miss the
        // stored value.
        QTest::newRow("sixteen-bit alpha") << QColor::fromRgba64(0, 65535, 0, 12345);
    }

    // Colour to text to colour: the alpha form gives back the very colour (channels of 8 bits,
    // the alpha as it was); the opaque form keeps the channels and leaves the alpha to a
    // separate opacity.
    void colorRoundTrip()
    {
        QFETCH(QColor, color);
        const QColor withAlpha =
            MvSvgValues::parseSvgColor(MvSvgValues::toSvgColor(color, false));
        QCOMPARE(withAlpha, color);

        const QColor opaque = MvSvgValues::parseSvgColor(MvSvgValues::toSvgColor(color, true));
        // This one colour is written as "none" and so comes back transparent. Any other colour
        // with alpha 0, such as the transparent white row, is written as plain hex and comes back
        // opaque.
        if (color == QColor(Qt::transparent)) {
            QCOMPARE(opaque, QColor(Qt::transparent));
        } else {
            QCOMPARE(opaque.rgb(), color.rgb());
            QCOMPARE(opaque.alpha(), 255);
        }
    }

    void parseSvgColor_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("expected");  // invalid when the text gives an invalid colour
        const QColor red(255, 0, 0);
        QTest::newRow("empty") << "" << QColor(Qt::transparent);
        QTest::newRow("none") << "none" << QColor(Qt::transparent);
        QTest::newRow("short hex") << "#f00" << red;
        // Each short digit is doubled and either case is read: F gives 255, 0 gives 0, and a gives
        // 0xaa = 170.
        QTest::newRow("short hex either case") << "#F0a" << QColor(255, 0, 170);
        QTest::newRow("short hex non-digit reads 0") << "#g0f" << QColor(0, 0, 255);
        QTest::newRow("long hex") << "#ff0000" << red;
        // With eight digits the alpha comes first, as in Qt's own #AARRGGBB form: 80 is alpha 128
        // and ff0000 is red. CSS puts the alpha last.
        QTest::newRow("hex with alpha first") << "#80ff0000" << QColor(255, 0, 0, 128);
        QTest::newRow("keyword") << "red" << red;
        QTest::newRow("keyword transparent") << "transparent" << QColor(Qt::transparent);
        QTest::newRow("rgb") << "rgb(255,0,0)" << red;
        QTest::newRow("rgb with blanks") << "rgb(255 0 0)" << red;
        QTest::newRow("rgba half") << "rgba(255,0,0,0.5)" << QColor::fromRgbF(1, 0, 0, 0.5);
        QTest::newRow("rgb percentages of full intensity") << "rgb(100%,0,50%)"
                                                           << QColor::fromRgbF(1, 0, 0.5);
        // A percentage counts against the range of its own argument: 50% is 127.5 for a channel
        // but 0.5 for the alpha. One shared base would be wrong for one of them.
        QTest::newRow("rgba alpha percentage counts against 1")
            << "rgba(255,0,0,50%)" << QColor::fromRgbF(1, 0, 0, 0.5);
        QTest::newRow("alpha above 1 clamps") << "rgba(0,0,255,2)" << QColor(0, 0, 255);
        QTest::newRow("alpha below 0 clamps") << "rgba(0,0,255,-1)" << QColor(0, 0, 255, 0);
        QTest::newRow("channels clamp") << "rgb(300,-20,0)" << red;
        QTest::newRow("non-finite channels read 0")
            << "rgb(nan,inf,1e999)" << QColor(0, 0, 0);
        QTest::newRow("empty arguments are black") << "rgb()" << QColor(0, 0, 0);
        QTest::newRow("missing channels are 0") << "rgb(255)" << red;
        QTest::newRow("no closing parenthesis") << "rgb(255,0,0" << QColor();
        // The closing parenthesis stands at index 3 and the opening one at 4, so an argument
        // length taken from their distance would be negative.
        QTest::newRow("parentheses the wrong way round") << "rgb)(" << QColor();
        QTest::newRow("unknown name") << "bogus" << QColor();
        // Unlike the number reader, the colour reader does not trim blanks, so "none " is looked
        // up as a colour name and not found.
        QTest::newRow("none with a blank is a name") << "none " << QColor();
        QTest::newRow("overlong text") << QString(300, u'a') << QColor();
    }

    void parseSvgColor()
    {
        QFETCH(QString, text);
        QFETCH(QColor, expected);
        const QColor color = MvSvgValues::parseSvgColor(text);
        // An invalid result has no channels worth comparing, so there validity is the whole check.
        // Valid colours are compared as 8-bit values, which hides tiny differences in the 16-bit
        // channels after fractions such as 0.5.
        QCOMPARE(color.isValid(), expected.isValid());
        if (expected.isValid())
            QCOMPARE(color.rgba(), expected.rgba());
    }

    void toSvgPercent_data()
    {
        QTest::addColumn<qreal>("fraction");
        QTest::addColumn<QString>("expected");
        QTest::newRow("half") << 0.5 << "50%";
        // 99.9 is cut to 99, so "100%" is not shown for a value that falls short of whole.
        QTest::newRow("truncated, not rounded") << 0.999 << "99%";
        QTest::newRow("whole") << 1.0 << "100%";
        QTest::newRow("zero") << 0.0 << "0%";
        QTest::newRow("alpha 128") << qreal(128 / 255.0f) << "50%";
        QTest::newRow("alpha 254") << qreal(254 / 255.0f) << "99%";
        // 0.29 * 100 is 28.999999999999996 in doubles, and a bare truncation would give 28. The
        // cut has to forgive such noise and still turn 99.9 into 99.
        QTest::newRow("binary noise does not cost a percent") << 0.29 << "29%";
        // -0.005 * 100 = -0.5 is cut to a negative zero, which must not be printed with its sign.
        QTest::newRow("small negative is 0, not -0") << -0.005 << "0%";
        QTest::newRow("nan") << Nan << "0%";
        QTest::newRow("infinity") << Inf << "0%";
        // The input is finite but the product is not: -1e307 * 100 goes past the largest double,
        // about 1.8e308. Checking only the input for infinity would miss this row and the next.
        QTest::newRow("percentage overflowing to -infinity") << -1e307 << "0%";
        QTest::newRow("percentage overflowing to infinity") << 1.7e307 << "0%";
    }

    void toSvgPercent()
    {
        QFETCH(qreal, fraction);
        QFETCH(QString, expected);
        QCOMPARE(MvSvgValues::toSvgPercent(fraction), expected);
    }

    void parseSvgNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qreal>("base");
        QTest::addColumn<qreal>("expected");
        QTest::newRow("empty") << "" << 1.0 << 0.0;
        QTest::newRow("pixels") << "12px" << 1.0 << 12.0;
        // The base matters only for percentages: 50% of 255 is 127.5, while "12px" and plain
        // numbers ignore it.
        QTest::newRow("percent of base") << "50%" << 255.0 << 127.5;
        QTest::newRow("not a number") << "abc" << 1.0 << 0.0;
        QTest::newRow("surrounding blanks") << " 7 " << 1.0 << 7.0;
        QTest::newRow("exponent") << "1e3" << 1.0 << 1000.0;
        QTest::newRow("signed exponent") << "-2.5E-1" << 1.0 << -0.25;
        QTest::newRow("suffix is case-sensitive") << "12PX" << 1.0 << 0.0;
        // Blanks around a plain number are accepted, but a suffix is recognised only as the very
        // last characters. Here the last one is a blank, so "px" stays in the text and the number
        // cannot be read.
        QTest::newRow("suffix must end the text") << "12px " << 1.0 << 0.0;
        QTest::newRow("bare suffix") << "px" << 1.0 << 0.0;
        QTest::newRow("bare percent") << "%" << 10.0 << 0.0;
        QTest::newRow("decimal comma is not C locale") << "1,5" << 1.0 << 0.0;
        QTest::newRow("hex is not decimal") << "0x10" << 1.0 << 0.0;
        QTest::newRow("infinity reads 0") << "inf" << 1.0 << 0.0;
        QTest::newRow("nan reads 0") << "nan" << 1.0 << 0.0;
        QTest::newRow("overflow reads 0") << "1e999" << 1.0 << 0.0;
        // 1e308% is 1e306, a valid double, but times the base 1e300 it overflows. The result has
        // to be checked after the multiplication, not only after reading the digits.
        QTest::newRow("overflowing percentage reads 0") << "1e308%" << 1e300 << 0.0;
    }

    void parseSvgNumber()
    {
        QFETCH(QString, text);
        QFETCH(qreal, base);
        QFETCH(qreal, expected);
        QCOMPARE(MvSvgValues::parseSvgNumber(text, base), expected);
    }

    // Plain ASCII decimals take a quick path; it must read every text exactly as Qt's C-locale
    // reading does, which stays the reference.
    void parseSvgNumberReadsAsQtDoes_data()
    {
        QTest::addColumn<QString>("text");
        // Each text also serves as the name of its row. The list covers sign combinations, a
        // missing digit before or after the point, unfinished exponents, the largest double,
        // subnormal values, overflow and underflow, and more digits than a double can hold.
        for (const char *text : {"0", "-0", "+1.5", "+-1", "-+1", "++1", "+", "-", ".5", "5.",
                                 ".", "1e3", "1E-3", "1e", "1e+", "1e400", "-1e400", "1e-400",
                                 "0x10", "1_000", "007", "inf", "-inf", "nan", "infinity",
                                 " 2.5", "2.5\t", "1.7976931348623157e308", "4.9e-324",
                                 "2.2250738585072011e-308", "0.1000000000000000055511151231257827",
                                 "1.5.5", "123456789012345678901234567890123456789012345"}) {
            QTest::newRow(text) << QString::fromLatin1(text);
        }
        // These two are digits in Unicode but not in ASCII, and fromLatin1 in the loop above could
        // not produce them.
        QTest::newRow("arabic digit") << QStringLiteral("\u0661");
        QTest::newRow("full-width digit") << QStringLiteral("\uff11");
    }

    void parseSvgNumberReadsAsQtDoes()
    {
        QFETCH(QString, text);
        bool ok = false;
        const double qtValue = text.toDouble(&ok);
        const bool finite = ok && std::isfinite(qtValue);
        QCOMPARE(MvSvgValues::parseSvgFiniteNumber(text).has_value(), finite);
        // parseSvgNumber cannot report a failure and gives 0, while parseSvgFiniteNumber gives an
        // empty optional. The point check below needs row texts without commas or inner blanks:
        // "1,5" would become "1,5,1" and give x = 1, where 0 is expected.
        const qreal expected = finite ? qtValue : 0.0;
        // Exactly the same double, not merely a close one.
        QVERIFY(MvSvgValues::parseSvgNumber(text) == expected);
        QCOMPARE(MvSvgValues::parseSvgPoints(text + QStringLiteral(",1")).first().x(), expected);
    }

    void parseSvgNumberList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qreal>("base");
        QTest::addColumn<QList<qreal>>("expected");
        QTest::newRow("commas with blanks") << "1, 2 ,3" << 1.0 << QList<qreal>{1, 2, 3};
        // One comma anywhere stops blanks from separating. The parts are then "1 2" and "3", and
        // the first is not a number, so it reads 0.
        QTest::newRow("any comma makes commas the separator")
            << "1 2,3" << 1.0 << QList<qreal>{0, 3};
        QTest::newRow("runs of blanks") << "4 5  6" << 1.0 << QList<qreal>{4, 5, 6};
        QTest::newRow("empty") << "" << 1.0 << QList<qreal>{};
        QTest::newRow("only separators") << ",," << 1.0 << QList<qreal>{};
        QTest::newRow("only blanks") << "   " << 1.0 << QList<qreal>{};
        QTest::newRow("empty parts dropped") << "1,,2," << 1.0 << QList<qreal>{1, 2};
        QTest::newRow("exponents") << "1e2,-3.5e-1" << 1.0 << QList<qreal>{100, -0.35};
        QTest::newRow("units per part") << "10px 50%" << 200.0 << QList<qreal>{10, 100};
        // An unreadable part keeps its place as 0, while an empty part is dropped. Later numbers
        // therefore shift only after an empty part.
        QTest::newRow("garbage part reads 0") << "a,1" << 1.0 << QList<qreal>{0, 1};
    }

    void parseSvgNumberList()
    {
        QFETCH(QString, text);
        QFETCH(qreal, base);
        QFETCH(QList<qreal>, expected);
        QCOMPARE(MvSvgValues::parseSvgNumberList(text, base), expected);
    }

    void numberListCap()
    {
        // A list of exactly the cap is accepted, and the separator at its end adds no entry. One
        // entry more refuses the whole list with a warning instead of cutting it short.
        // ignoreMessage has to come before the call that warns, and it fails the test if the
        // warning does not appear.
        const qsizetype cap = MvSvgValues::MaxListEntries;
        QCOMPARE(MvSvgValues::parseSvgNumberList(repeated(QStringLiteral("1 "), cap)).size(),
                 cap);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[FAIL\\] number list"));
        QVERIFY(MvSvgValues::parseSvgNumberList(repeated(QStringLiteral("1,"), cap + 1))
                    .isEmpty());
    }

    void toSvgNumberList_data()
    {
        QTest::addColumn<QList<qreal>>("numbers");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QList<qreal>{} << "," << "";
        QTest::newRow("commas") << QList<qreal>{1, 2.5, -3} << "," << "1,2.5,-3";
        QTest::newRow("blanks") << QList<qreal>{1, 2.5, -3} << " " << "1 2.5 -3";
        // The shortest text that reads back as the same double is wanted, not
        // 0.1000000000000000055.
        QTest::newRow("single") << QList<qreal>{0.1} << "," << "0.1";
    }

    void toSvgNumberList()
    {
        QFETCH(QList<qreal>, numbers);
        QFETCH(QString, separator);
        QFETCH(QString, expected);
        QCOMPARE(MvSvgValues::toSvgNumberList(numbers, separator), expected);
    }

    // Numbers go to peers and documents and must come back bit for bit.
    void numberListRoundTrip()
    {
        // Thirds need 16 or more significant digits and 1e-7 would vanish with six fixed decimals,
        // so a writer with a fixed, short format fails here. Both separators are tried because
        // exponents and signs must not clash with either.
        const QList<qreal> numbers{1.0 / 3.0, 1e-7, 123456.789, 1e20, -0.1, 2.0 / 3.0 * 1e-12};
        for (const QString &separator : {QStringLiteral(","), QStringLiteral(" ")}) {
            const QString text = MvSvgValues::toSvgNumberList(numbers, separator);
            QCOMPARE(MvSvgValues::parseSvgNumberList(text), numbers);
        }
    }

    void parseSvgPoints_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<QPolygonF>("expected");
        // One point alone would draw nothing, so a second is added 0.5 further along both axes: 10
        // + 0.5 and 20 + 0.5. A text without any usable point stays empty.
        QTest::newRow("single point gets a second")
            << "10,20" << QPointF() << QPolygonF({{10, 20}, {10.5, 20.5}});
        QTest::newRow("part without comma skipped")
            << "10,20 30" << QPointF() << QPolygonF({{10, 20}, {10.5, 20.5}});
        QTest::newRow("offset added")
            << "1,2 3,4" << QPointF(100, 0) << QPolygonF({{101, 2}, {103, 4}});
        QTest::newRow("empty") << "" << QPointF() << QPolygonF();
        QTest::newRow("no comma at all") << "30 40" << QPointF() << QPolygonF();
        // The split is at the first comma, so x is "1" and y is "2,3". That is not a number and
        // reads 0.
        QTest::newRow("first comma splits")
            << "1,2,3 4,5" << QPointF() << QPolygonF({{1, 0}, {4, 5}});
        QTest::newRow("runs of blanks")
            << "  1,2   3,4 " << QPointF() << QPolygonF({{1, 2}, {3, 4}});
        QTest::newRow("missing x reads 0")
            << ",5" << QPointF() << QPolygonF({{0, 5}, {0.5, 5.5}});
        QTest::newRow("exponents") << "1e2,-1e-1 0,0" << QPointF()
                                   << QPolygonF({{100, -0.1}, {0, 0}});
        // 1.7e308 + 1e308 = 2.7e308 is past the largest double, so the coordinate becomes 0 and
        // not the offset. The second point stays finite: adding 1 to 1e308 does not change it.
        QTest::newRow("coordinates the offset moves past the largest double read 0")
            << "1.7e308,-1.7e308 1,1" << QPointF(1e308, -1e308)
            << QPolygonF({{0, 0}, {1e308, -1e308}});
    }

    void parseSvgPoints()
    {
        QFETCH(QString, text);
        QFETCH(QPointF, offset);
        QFETCH(QPolygonF, expected);
        QCOMPARE(MvSvgValues::parseSvgPoints(text, offset), expected);
    }

    void pointsRoundTrip()
    {
        const QPolygonF polygon({{1, 2}, {3.5, -4}, {1.0 / 3.0, 1e-9}});
        const QPointF offset(0.25, 20);
        const QString text = MvSvgValues::toSvgPoints(polygon, offset);
        // The writer adds the offset before it writes: 1 + 10 and 2 + 20 give "11,22", and 3.5 +
        // 10 and -4 + 20 give "13.5,16".
        QCOMPARE(MvSvgValues::toSvgPoints(QPolygonF({{1, 2}, {3.5, -4}}), {10, 20}),
                 QStringLiteral("11,22 13.5,16"));
        QCOMPARE(MvSvgValues::toSvgPoints(QPolygonF(), {10, 20}), QString());
        const QPolygonF back = MvSvgValues::parseSvgPoints(text);
        QCOMPARE(back.size(), polygon.size());
        // The text was read back without an offset, so the one added when writing is still in the
        // points and must be added here too.
        for (qsizetype i = 0; i < polygon.size(); ++i)
            QCOMPARE(back.at(i), polygon.at(i) + offset);
    }

    void pointListCap()
    {
        // The cap counts points, not coordinates: a text with twice that many numbers is still
        // accepted. Beyond it the whole list is refused, as with number lists.
        const qsizetype cap = MvSvgValues::MaxListEntries;
        QCOMPARE(MvSvgValues::parseSvgPoints(repeated(QStringLiteral("1,1 "), cap)).size(), cap);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[FAIL\\] point list"));
        QVERIFY(MvSvgValues::parseSvgPoints(repeated(QStringLiteral("1,1 "), cap + 1)).isEmpty());
    }

    void parseSvgTransform_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QPointF>("expected");
        const QPointF turned30(std::cos(M_PI / 6), std::sin(M_PI / 6));
        // The item written last acts first, as in SVG. The rotation takes (1,0) to (0,1), then the
        // translation gives (10,1). The other order would give (0,11).
        QTest::newRow("rotate first, then translate")
            << "translate(10) rotate(90)" << QPointF(1, 0) << QPointF(10, 1);
        // Relative to the centre the point is (0,-10). A quarter turn makes it (10,0), and adding
        // the centre back gives (20,10).
        QTest::newRow("rotate about a centre")
            << "rotate(90, 10, 10)" << QPointF(10, 0) << QPointF(20, 10);
        // In this row and the next, scale has no effect of its own and ends the reading. The
        // rotation after it is lost here, while the rotation before it counts in the next row.
        QTest::newRow("scale first keeps nothing")
            << "scale(2) rotate(30)" << QPointF(1, 0) << QPointF(1, 0);
        QTest::newRow("scale later keeps the rotation")
            << "rotate(30) scale(2)" << QPointF(1, 0) << turned30;
        QTest::newRow("blank before parenthesis") << "rotate (30)" << QPointF(1, 0) << turned30;
        QTest::newRow("keywords are case-sensitive")
            << "Rotate(30)" << QPointF(1, 0) << QPointF(1, 0);
        QTest::newRow("translate both") << "translate(10,20)" << QPointF() << QPointF(10, 20);
        QTest::newRow("blank-separated arguments")
            << "translate(1 2)" << QPointF() << QPointF(1, 2);
        QTest::newRow("surrounding blanks") << "  translate(5, 6)  " << QPointF()
                                            << QPointF(5, 6);
        QTest::newRow("empty") << "" << QPointF(3, 4) << QPointF(3, 4);
        QTest::newRow("empty arguments stop") << "translate()" << QPointF() << QPointF();
        QTest::newRow("unclosed stops") << "rotate(90" << QPointF(1, 0) << QPointF(1, 0);
        // Only blanks may stand between items. Reading stops at the comma but keeps what came
        // before, so just the translation applies: 1 + 10 = 11. The tab in the next row acts the
        // same way.
        QTest::newRow("comma between items stops")
            << "translate(10),rotate(90)" << QPointF(1, 0) << QPointF(11, 0);
        QTest::newRow("tab between items stops")
            << "translate(10)\trotate(90)" << QPointF(1, 0) << QPointF(11, 0);
        // Together the two translations would reach 2e308, which is infinite as a double. The
        // second item is dropped and the first stays in force.
        QTest::newRow("item that would overflow is dropped")
            << "translate(1e308) translate(1e308)" << QPointF() << QPointF(1e308, 0);
        QTest::newRow("non-finite arguments read 0")
            << "translate(nan, inf)" << QPointF(1, 1) << QPointF(1, 1);
    }

    void parseSvgTransform()
    {
        QFETCH(QString, text);
        QFETCH(QPointF, point);
        QFETCH(QPointF, expected);
        // Comparing a mapped point instead of the matrix lets each row state a result that can be
        // worked out by hand, and shows the order of the items.
        const QPointF mapped = MvSvgValues::parseSvgTransform(text).map(point);
        QVERIFY2(closeTo(mapped, expected),
                 qPrintable(QStringLiteral("%1,%2").arg(mapped.x()).arg(mapped.y())));
    }

    // The text holds bare arguments without the rotate keyword: an angle, or an angle and a
    // centre, separated by commas or blanks. Text that cannot be read leaves points where they
    // are.
    void parseSvgRotate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QPointF>("expected");
        QTest::newRow("angle only") << "90" << QPointF(1, 0) << QPointF(0, 1);
        QTest::newRow("about a centre") << "90, 10, 10" << QPointF(10, 0) << QPointF(20, 10);
        QTest::newRow("blank-separated") << "90 10 10" << QPointF(10, 0) << QPointF(20, 10);
        QTest::newRow("empty is identity") << "" << QPointF(1, 0) << QPointF(1, 0);
        QTest::newRow("garbage is identity") << "abc" << QPointF(1, 0) << QPointF(1, 0);
    }

    void parseSvgRotate()
    {
        QFETCH(QString, text);
        QFETCH(QPointF, point);
        QFETCH(QPointF, expected);
        QVERIFY(closeTo(MvSvgValues::parseSvgRotate(text).map(point), expected));
    }

    void parseSvgDashArray_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qreal>("lineWidth");
        QTest::addColumn<QList<qreal>>("expected");
        // Qt pens measure dashes in line widths, while the text holds page units: at width 3,
        // "6,3" becomes 6/3 = 2 and 3/3 = 1.
        QTest::newRow("page units to line widths") << "6,3" << 3.0 << QList<qreal>{2, 1};
        QTest::newRow("blank-separated") << "6 3" << 3.0 << QList<qreal>{2, 1};
        // A width that is zero, negative or NaN cannot serve as a divisor, so 1 takes its place
        // and the entries stay as written.
        QTest::newRow("zero width counts 1") << "6,3" << 0.0 << QList<qreal>{6, 3};
        QTest::newRow("negative width counts 1") << "6,3" << -2.0 << QList<qreal>{6, 3};
        QTest::newRow("nan width counts 1") << "6,3" << Nan << QList<qreal>{6, 3};
        QTest::newRow("all zero is solid") << "0,0" << 1.0 << QList<qreal>{};
        // One negative entry discards the whole pattern, and an empty list stands for a solid
        // line. The infinite entry below reads 0 instead, and its pattern survives because another
        // entry is above zero.
        QTest::newRow("negative entry is solid") << "4,-1" << 1.0 << QList<qreal>{};
        QTest::newRow("empty is solid") << "" << 2.0 << QList<qreal>{};
        QTest::newRow("infinite entry reads 0") << "1,inf" << 1.0 << QList<qreal>{1, 0};
    }

    void parseSvgDashArray()
    {
        QFETCH(QString, text);
        QFETCH(qreal, lineWidth);
        QFETCH(QList<qreal>, expected);
        QCOMPARE(MvSvgValues::parseSvgDashArray(text, lineWidth), expected);
    }

    void dashArrayCapAndRoundTrip()
    {
        // Writing multiplies by the width and reading divides by it: 2, 1, 0.5 and 1 times 4 give
        // "8,4,2,4". The same width must be used both ways to get the pattern back.
        const QList<qreal> pattern{2, 1, 0.5, 1};
        const QString text = MvSvgValues::toSvgDashArray(pattern, 4);
        QCOMPARE(text, QStringLiteral("8,4,2,4"));
        QCOMPARE(MvSvgValues::parseSvgDashArray(text, 4), pattern);

        // Dash patterns have a cap of their own, separate from the one for lists. A pattern past
        // it is refused whole and gives the same empty result as a solid line.
        const qsizetype cap = MvSvgValues::MaxDashEntries;
        QCOMPARE(MvSvgValues::parseSvgDashArray(repeated(QStringLiteral("1,"), cap), 1).size(),
                 cap);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[FAIL\\] dash pattern"));
        QVERIFY(MvSvgValues::parseSvgDashArray(repeated(QStringLiteral("1,"), cap + 1), 1)
                    .isEmpty());
    }

    void toSvgName_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("type polyline") << "type" << 1 << "polyline";
        QTest::newRow("type vector image") << "type" << 10 << "polygon3d";
        QTest::newRow("type revealer") << "type" << 18 << "revealer";
        // A type without a name gives an empty text, not a default name, so a caller can tell that
        // it has none.
        QTest::newRow("type table has no name") << "type" << 16 << "";
        QTest::newRow("type audio has no name") << "type" << 12 << "";
        QTest::newRow("weight 300 lighter") << "weight" << 300 << "lighter";
        QTest::newRow("weight 400 normal") << "weight" << 400 << "normal";
        QTest::newRow("weight 700 bold") << "weight" << 700 << "bold";
        QTest::newRow("weight 500 digits") << "weight" << 500 << "500";
        QTest::newRow("weight 100 digits") << "weight" << 100 << "100";
        // A weight outside the table falls back to "normal", although 500 and 100 above are
        // written as digits. Stretch differs: an unnamed 90 is written as "90%" and not replaced.
        QTest::newRow("weight unnamed") << "weight" << 650 << "normal";
        QTest::newRow("stretch named") << "stretch" << 100 << "normal";
        QTest::newRow("stretch narrowest") << "stretch" << 50 << "ultra-condensed";
        QTest::newRow("stretch unnamed") << "stretch" << 90 << "90%";
        QTest::newRow("style italic") << "style" << 1 << "italic";
        QTest::newRow("style unnamed") << "style" << 7 << "normal";
        // The numbers for caps, joins and alignment are the values of Qt's own enums, such as 32
        // for Qt::RoundCap and 128 for Qt::RoundJoin.
        QTest::newRow("cap round") << "cap" << 32 << "round";
        QTest::newRow("cap square") << "cap" << 16 << "square";
        QTest::newRow("cap unnamed") << "cap" << 99 << "butt";
        QTest::newRow("join round") << "join" << 128 << "round";
        QTest::newRow("join bevel") << "join" << 64 << "bevel";
        QTest::newRow("join unnamed") << "join" << 5 << "miter";
        QTest::newRow("tip bar") << "tip" << 3 << "line";
        QTest::newRow("tip circle") << "tip" << 2 << "circle";
        QTest::newRow("tip unnamed") << "tip" << 9 << "none";
        QTest::newRow("align justify") << "align" << 8 << "justify";
        QTest::newRow("align center") << "align" << 4 << "center";
        // 0x84 is Qt::AlignHCenter (4) together with Qt::AlignVCenter (0x80). The value is
        // compared as a whole, so the extra bit hides the centring and the default "start" comes
        // out.
        QTest::newRow("align with vertical bits") << "align" << 0x84 << "start";
    }

    void toSvgName()
    {
        QFETCH(QString, table);
        QFETCH(int, value);
        QFETCH(QString, expected);
        // The table name in a row picks the function, so one test body serves all eight writers. A
        // misspelt name finds an empty std::function, and calling that throws instead of failing a
        // comparison.
        const QHash<QString, std::function<QString(int)>> writers{
            {"type", MvSvgValues::toSvgItemType},     {"weight", MvSvgValues::toSvgFontWeight},
            {"stretch", MvSvgValues::toSvgFontStretch}, {"style", MvSvgValues::toSvgFontStyle},
            {"cap", MvSvgValues::toSvgLineCap},         {"join", MvSvgValues::toSvgLineJoin},
            {"tip", MvSvgValues::toSvgLineTip},         {"align", MvSvgValues::toSvgTextAlign}};
        QCOMPARE(writers.value(table)(value), expected);
    }

    void parseSvgName_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("expected");
        QTest::newRow("type ellipse") << "type" << "ellipse" << 6;
        QTest::newRow("type bookmark") << "type" << "linkcard" << 13;
        // Types use 0 for an unknown name, and the writer has no name for table either, so it
        // cannot be reached from text.
        QTest::newRow("type table unknown") << "type" << "table" << 0;
        QTest::newRow("type case-sensitive") << "type" << "Rect" << 0;
        QTest::newRow("type overlong") << "type" << QString(100, u'x') << 0;
        // Reading accepts more names than writing produces: "bolder" gives 700, which is written
        // back as "bold". Such a text changes on its way through, though the weight does not.
        QTest::newRow("weight bolder") << "weight" << "bolder" << 700;
        QTest::newRow("weight lighter") << "weight" << "lighter" << 300;
        QTest::newRow("weight 900") << "weight" << "900" << 900;
        QTest::newRow("weight case-sensitive") << "weight" << "Bold" << 400;
        // Digits count only when they match a weight in the table, so 450 gives the default 400
        // and is not rounded to a neighbour.
        QTest::newRow("weight only table digits") << "weight" << "450" << 400;
        QTest::newRow("stretch named") << "stretch" << "condensed" << 75;
        // Stretch takes free numbers besides its names, with or without one percent sign. Values
        // outside the range for fonts fall back to 100 and are not clamped.
        QTest::newRow("stretch percentage") << "stretch" << "90%" << 90;
        QTest::newRow("stretch digits") << "stretch" << "90" << 90;
        QTest::newRow("stretch unknown") << "stretch" << "wide" << 100;
        QTest::newRow("stretch empty") << "stretch" << "" << 100;
        QTest::newRow("stretch above font range") << "stretch" << "5000%" << 100;
        QTest::newRow("stretch negative") << "stretch" << "-5%" << 100;
        QTest::newRow("stretch two percent signs") << "stretch" << "90%%" << 100;
        QTest::newRow("style oblique") << "style" << "oblique" << 2;
        QTest::newRow("style case-sensitive") << "style" << "Italic" << 0;
        QTest::newRow("cap round") << "cap" << "round" << 32;
        QTest::newRow("cap square") << "cap" << "square" << 16;
        QTest::newRow("cap empty") << "cap" << "" << 0;
        QTest::newRow("join round") << "join" << "round" << 128;
        QTest::newRow("join bevel") << "join" << "bevel" << 64;
        QTest::newRow("tip line") << "tip" << "line" << 3;
        QTest::newRow("tip bar unknown") << "tip" << "bar" << 0;
        QTest::newRow("align end") << "align" << "end" << 2;
        // The names are "start" and "end", so "left" is unknown. It still gives 1, which is both
        // the default and Qt::AlignLeft.
        QTest::newRow("align left unknown") << "align" << "left" << 1;
    }

    void parseSvgName()
    {
        QFETCH(QString, table);
        QFETCH(QString, name);
        QFETCH(int, expected);
        const QHash<QString, std::function<int(QStringView)>> readers{
            {"type", MvSvgValues::parseSvgItemType},
            {"weight", MvSvgValues::parseSvgFontWeight},
            {"stretch", MvSvgValues::parseSvgFontStretch},
            {"style", MvSvgValues::parseSvgFontStyle},
            {"cap", MvSvgValues::parseSvgLineCap},
            {"join", MvSvgValues::parseSvgLineJoin},
            {"tip", MvSvgValues::parseSvgLineTip},
            {"align", MvSvgValues::parseSvgTextAlign}};
        QCOMPARE(readers.value(table)(name), expected);
    }

    // Every named item type survives the trip to a peer and back.
    void itemTypeRoundTrip()
    {
        // The loop runs past both ends of the list and also checks the gaps: 0, 12, 16, 17, 19 and
        // 20 must have no name. A type that gains a name has to be added here, or the comparison
        // fails.
        const QList<int> namedTypes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 18};
        for (int type = 0; type <= 20; ++type) {
            const QString name = MvSvgValues::toSvgItemType(type);
            const bool named = !name.isEmpty();
            QCOMPARE(named, namedTypes.contains(type));
            if (named)
                QCOMPARE(MvSvgValues::parseSvgItemType(name), type);
        }
    }

    void toSvgTextDecoration_data()
    {
        QTest::addColumn<bool>("underline");
        QTest::addColumn<bool>("overline");
        QTest::addColumn<bool>("strikeOut");
        QTest::addColumn<QString>("expected");
        // A plain font gives an empty text and not "none".
        QTest::newRow("plain") << false << false << false << "";
        QTest::newRow("underline") << true << false << false << "underline";
        QTest::newRow("over and through") << false << true << true << "overline line-through";
        QTest::newRow("all in order")
            << true << true << true << "underline overline line-through";
    }

    void toSvgTextDecoration()
    {
        QFETCH(bool, underline);
        QFETCH(bool, overline);
        QFETCH(bool, strikeOut);
        QFETCH(QString, expected);
        QFont font;
        font.setUnderline(underline);
        font.setOverline(overline);
        font.setStrikeOut(strikeOut);
        QCOMPARE(MvSvgValues::toSvgTextDecoration(font), expected);

        // Reading only adds decorations, so a fresh font is needed here; reusing the first one
        // would hide a word that was not recognised.
        QFont back;
        MvSvgValues::parseSvgTextDecoration(back, expected);
        QCOMPARE(back.underline(), underline);
        QCOMPARE(back.overline(), overline);
        QCOMPARE(back.strikeOut(), strikeOut);
    }

    void parseSvgTextDecoration_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("underline");
        QTest::addColumn<bool>("strikeOut");
        // The doubled blank between the words must not produce a word of its own or stop the
        // reading.
        QTest::newRow("adds to an overlined font") << "underline  line-through" << true << true;
        QTest::newRow("none turns nothing off") << "none" << false << false;
        QTest::newRow("case-sensitive words") << "Underline" << false << false;
        QTest::newRow("unknown words ignored") << "blink underline" << true << false;
    }

    // The font starts overlined: reading never turns a decoration off.
    void parseSvgTextDecoration()
    {
        QFETCH(QString, text);
        QFETCH(bool, underline);
        QFETCH(bool, strikeOut);
        QFont font;
        font.setOverline(true);
        MvSvgValues::parseSvgTextDecoration(font, text);
        QVERIFY(font.overline());
        QCOMPARE(font.underline(), underline);
        QCOMPARE(font.strikeOut(), strikeOut);
    }
};

#include "MvTestFamily.h"
// QFont needs a QGuiApplication, so these tests cannot run under a plain QCoreApplication. The moc
// file has to be included below because the Q_OBJECT class is declared in this .cpp file and not
// in a header.
MV_TEST_MAIN(TestMvSvgValues)
#include "tst_mvsvgvalues.moc"
