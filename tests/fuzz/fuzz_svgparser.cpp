// Attribute texts from documents through every value parser of the document readers: no
// parser crashes, hangs or gives a NaN or an infinity; only the length readers report errors,
// and only in the form the reader turns into a read error.
#include "FuzzInput.h"
#include "MvSvgParser.h"
#include "MvSvgValues.h"

#include <QGuiApplication>
#include <QXmlStreamAttributes>

namespace {

// Shared by the checkers below; false for NaN and for both infinities.
bool finite(qreal v)
{
    return std::isfinite(v);
}

// An empty list passes, so a parser may answer unusable text with no entries at all.
bool finiteNumbers(const QList<qreal> &numbers)
{
    for (const qreal v : numbers) {
        if (!finite(v))
            return false;
    }
    return true;
}

// Goes through both coordinates of each point, since one bad number is enough to spoil a polygon.
bool finitePoints(const QPolygonF &points)
{
    for (const QPointF &p : points) {
        if (!finite(p.x()) || !finite(p.y()))
            return false;
    }
    return true;
}

// All nine entries are checked, the projective column m13, m23, m33 included, because a non-finite
// value may sit in an entry that plain moves and scales leave alone.
bool finiteTransform(const QTransform &t)
{
    return finiteNumbers({t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(),
                          t.m33()});
}

// The empty string stands for no error. Otherwise just the start of the message is fixed, so the
// text after the prefix may be whatever the attribute held.
bool isLengthError(const QString &error)
{
    return error.isEmpty() || error.startsWith(u"invalid unit: ");
}

// Sends one text through the parsers in turn; base is handed to the length readers and width to
// dashPattern, both straight from the input.
void valueParsers(const QString &text, qreal base, qreal width)
{
    QString error;
    FuzzInput::require(finite(MvSvgParser::parseLength(text, base, &error)), "length");
    FuzzInput::require(isLengthError(error), "length error text");
    // Both length readers write to this string. Without the clear, a message left by parseLength
    // would be taken for one from parseLengthList.
    error.clear();
    const QList<qreal> lengths = MvSvgParser::parseLengthList(text, base, &error);
    FuzzInput::require(finiteNumbers(lengths), "length list");
    FuzzInput::require(lengths.size() <= MvSvgValues::MaxListEntries, "length list cap");
    FuzzInput::require(isLengthError(error), "length list error text");
    // The pattern is built from the lengths just parsed, so dashPattern sees what a document could
    // give it, next to a width that no parser has looked at.
    FuzzInput::require(finiteNumbers(MvSvgParser::dashPattern(lengths, width)), "dash pattern");
    const QRectF rect = MvSvgParser::parseRect(text);
    FuzzInput::require(finiteNumbers({rect.x(), rect.y(), rect.width(), rect.height()}), "rect");
    const QPolygonF points = MvSvgParser::parsePoints(text);
    FuzzInput::require(finitePoints(points), "points");
    FuzzInput::require(points.size() <= MvSvgValues::MaxListEntries, "points cap");
    FuzzInput::require(finiteTransform(MvSvgParser::parseTransform(text)), "transform");
    (void)MvSvgParser::parseColor(text);
    (void)MvSvgParser::parseListStyle(text);
    const QString normalized = MvSvgParser::normalizeSpace(text);
    FuzzInput::require(!normalized.contains(u'\n'), "normalised text keeps a line feed");
    // One character of growth is allowed: a text of 5 characters may come back with 6, but not
    // with 7.
    FuzzInput::require(normalized.size() <= text.size() + 1, "normalised text grew");
}

// The attribute names the format parsers know, and a few near misses.
const char16_t *const AttributeNames[] = {
    u"fill", u"background-fill", u"font-family", u"font-size", u"font-stretch",
    u"font-style", u"font-weight", u"text-decoration", u"text-align", u"list-style-type",
    u"list-style-type-fill", u"Fill", u"id"};

// Builds up to six attributes with names from the table and values from the input. Names are
// picked independently, so the same name can occur twice with different values.
void formatParsers(FuzzInput &in)
{
    QXmlStreamAttributes attributes;
    for (int i = in.pick(0, 6); i > 0 && !in.empty(); --i) {
        // The table has 13 names, so the highest index is 12.
        const int name = in.pick(0, int(std::size(AttributeNames)) - 1);
        attributes.append(QString::fromUtf16(AttributeNames[name]), in.utf16(24));
    }
    const QTextCharFormat chars = MvSvgParser::parseCharFormat(attributes, QStringLiteral("Sans"));
    // The range is checked just when the property is set: intProperty gives 0 for a missing one,
    // which would fail the lower bound although leaving the size out is a valid answer.
    if (chars.hasProperty(QTextFormat::FontPixelSize)) {
        const int size = chars.intProperty(QTextFormat::FontPixelSize);
        FuzzInput::require(size > 0 && size <= MvSvgParser::MaxFontPixelSize, "pixel size");
    }
    if (chars.hasProperty(QTextFormat::FontStretch)) {
        const int stretch = chars.fontStretch();
        // Zero is allowed because it is QFont's AnyStretch; 4000 is the largest stretch QFont
        // takes.
        FuzzInput::require(stretch >= 0 && stretch <= 4000, "font stretch");
    }
    (void)MvSvgParser::parseBlockFormat(attributes);
    (void)MvSvgParser::parseListFormat(attributes);
}

}  // namespace

// The font database behind "font-family" needs a GUI application.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // QGuiApplication keeps a reference to the argument count, so the copy is static and lives as
    // long as the application does.
    static int applicationArgc = *argc;
    static QGuiApplication application(applicationArgc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The draws share one input: two numbers, then the attributes, and restAsUtf8 takes what is
    // left, so it has to come last. Changing the order gives stored inputs another meaning.
    FuzzInput in(data, size);
    const qreal base = in.number<double>();
    const qreal width = in.number<double>();
    formatParsers(in);
    valueParsers(in.restAsUtf8(), base, width);
    return 0;
}
