#include "MvSvgParser.h"

#include "MvSvgValues.h"

#include <QBrush>
#include <QDebug>
#include <QFontDatabase>
#include <QHash>
#include <QStringTokenizer>
#include <QXmlStreamAttributes>

#include <algorithm> // for std::min
#include <cmath>     // for std::isfinite, std::trunc
#include <optional>  // for the numbers that may not be there

namespace {

bool isWhiteSpace(QChar c)
{
    return c.isSpace();
}

// The next part of text from pos on, parts separated by runs of white space; an empty view
// when only white space is left. pos is moved past the part.
QStringView nextWhiteSpacePart(QStringView text, qsizetype &pos)
{
    const qsizetype size = text.size();
    while (pos < size && isWhiteSpace(text[pos]))
        ++pos;
    const qsizetype start = pos;
    while (pos < size && !isWhiteSpace(text[pos]))
        ++pos;
    return text.sliced(start, pos - start);
}

// Calls visit(part) for every non-empty part of a list: the parts are separated by "," when
// the text holds a comma anywhere, else by white space; parts are trimmed. visit returns
// false to stop.
template<typename Visit>
void forEachListPart(QStringView text, Visit visit)
{
    if (text.contains(u',')) {
        // Blanks around the commas are part of no value.
        for (QStringView part : QStringTokenizer(text, u',', Qt::SkipEmptyParts)) {
            part = part.trimmed();
            if (!part.isEmpty() && !visit(part))
                return;
        }
        return;
    }
    qsizetype pos = 0;
    for (QStringView part = nextWhiteSpacePart(text, pos); !part.isEmpty();
         part = nextWhiteSpacePart(text, pos)) {
        if (!visit(part))
            return;
    }
}

// A coordinate or size: the real number of the text, 0 when it is not one.
qreal numberOrZero(QStringView text)
{
    return MvSvgValues::parseSvgFiniteNumber(text).value_or(0.0);
}

void setError(QString *error, QStringView text)
{
    if (error && error->isEmpty())
        *error = QStringLiteral("invalid unit: %1").arg(text);
}

void logRefusedList(const char *what)
{
    qWarning().noquote() << "[FAIL]" << what << "with more than" << MvSvgValues::MaxListEntries
                         << "entries refused";
}

// A colour that can paint: an unknown colour name gives an invalid colour, which is left out
// rather than painted as whatever an invalid colour happens to hold.
bool isVisible(const QColor &color)
{
    return color.isValid() && color.alpha() > 0;
}

const QHash<QString, QTextListFormat::Style> &listStyleTable()
{
    static const QHash<QString, QTextListFormat::Style> table{
        {QStringLiteral("disc"), QTextListFormat::ListDisc},
        {QStringLiteral("circle"), QTextListFormat::ListCircle},
        {QStringLiteral("square"), QTextListFormat::ListSquare},
        {QStringLiteral("decimal"), QTextListFormat::ListDecimal},
        {QStringLiteral("lower-alpha"), QTextListFormat::ListLowerAlpha},
        {QStringLiteral("upper-alpha"), QTextListFormat::ListUpperAlpha},
        {QStringLiteral("lower-roman"), QTextListFormat::ListLowerRoman},
        {QStringLiteral("upper-roman"), QTextListFormat::ListUpperRoman},
    };
    return table;
}

// The family of a "font-family" value: the value when the font database knows it exactly,
// else the application's default.
QString fontFamily(QStringView value, const QString &defaultFamily)
{
    const QString family = value.toString();
    return QFontDatabase::families().contains(family) ? family : defaultFamily;
}

// The CSS absolute length units in pixels (96 to the inch). Other programs write text sizes
// in points ("17pt"), so a unit must not make the size go missing.
struct FontUnit
{
    QLatin1String suffix;
    qreal pixels;
};
constexpr FontUnit FontUnits[] = {
    {QLatin1String("px"), 1.0},
    {QLatin1String("pt"), 96.0 / 72.0},
    {QLatin1String("pc"), 16.0},
    {QLatin1String("in"), 96.0},
    {QLatin1String("cm"), 96.0 / 2.54},
    {QLatin1String("mm"), 96.0 / 25.4},
};

// The pixel size of a "font-size" value: a plain number is pixels, a number with an absolute
// unit is converted; truncated toward zero (a hair of slack keeps 12pt at 16 when the
// conversion lands just below), clamped to the largest size we lay out, 0 for anything else.
int fontPixelSize(QStringView value)
{
    value = value.trimmed();
    qreal factor = 1.0;
    for (const FontUnit &unit : FontUnits) {
        if (value.endsWith(unit.suffix, Qt::CaseInsensitive)) {
            value = value.chopped(unit.suffix.size()).trimmed();
            factor = unit.pixels;
            break;
        }
    }
    constexpr qreal Slack = 1e-9;
    const qreal size = std::trunc(numberOrZero(value) * factor + Slack);
    if (!(size > 0))
        return 0;
    return size > MvSvgParser::MaxFontPixelSize ? MvSvgParser::MaxFontPixelSize : int(size);
}

void applyTextDecoration(QTextCharFormat &format, QStringView value)
{
    bool underline = false;
    for (QStringView word : QStringTokenizer(value, u' ', Qt::SkipEmptyParts)) {
        if (word == u"underline")
            underline = true;
        else if (word == u"overline")
            format.setFontOverline(true);
        else if (word == u"line-through")
            format.setFontStrikeOut(true);
    }
    format.setUnderlineStyle(underline ? QTextCharFormat::SingleUnderline
                                       : QTextCharFormat::NoUnderline);
}

}  // namespace

QColor MvSvgParser::parseColor(QStringView text)
{
    return MvSvgValues::parseSvgColor(text);
}

qreal MvSvgParser::parseLength(QStringView text, qreal base, QString *error)
{
    if (text.isEmpty())
        return 0.0;
    if (text.endsWith(u'%')) {
        if (const auto percent = MvSvgValues::parseSvgFiniteNumber(text.chopped(1))) {
            const qreal value = *percent / 100.0 * base;
            return std::isfinite(value) ? value : 0.0;
        }
    } else if (text.endsWith(u"px")) {
        bool ok = false;
        const int pixels = text.chopped(2).toInt(&ok, 10);
        if (ok)
            return pixels;
    } else if (const auto number = MvSvgValues::parseSvgFiniteNumber(text)) {
        return *number;
    }
    setError(error, text);
    return 0.0;
}

QList<qreal> MvSvgParser::parseLengthList(QStringView text, qreal base, QString *error)
{
    QList<qreal> values;
    bool refused = false;
    forEachListPart(text, [&](QStringView part) {
        if (values.size() == MvSvgValues::MaxListEntries) {
            refused = true;
            return false;
        }
        values.append(parseLength(part, base, error));
        return true;
    });
    if (refused) {
        logRefusedList("length list");
        return {};
    }
    return values;
}

QRectF MvSvgParser::parseRect(QStringView text, QString *error)
{
    const QList<qreal> values = parseLengthList(text, 1.0, error);
    if (values.size() < 4)
        return {};
    return QRectF(values.at(0), values.at(1), values.at(2), values.at(3));
}

QPolygonF MvSvgParser::parsePoints(QStringView text)
{
    QPolygonF points;
    // One comma per point: the list is allocated once instead of grown step by step.
    points.reserve(std::min<qsizetype>(text.count(u','), MvSvgValues::MaxListEntries));
    qsizetype pos = 0;
    for (QStringView part = nextWhiteSpacePart(text, pos); !part.isEmpty();
         part = nextWhiteSpacePart(text, pos)) {
        const qsizetype comma = part.indexOf(u',');
        if (comma < 0)
            continue;
        if (points.size() == MvSvgValues::MaxListEntries) {
            logRefusedList("point list");
            return {};
        }
        points.append(QPointF(numberOrZero(part.first(comma)),
                              numberOrZero(part.sliced(comma + 1))));
    }
    return points;
}

QTransform MvSvgParser::parseTransform(QStringView text)
{
    return MvSvgValues::parseSvgTransform(text);
}

QList<qreal> MvSvgParser::dashPattern(const QList<qreal> &lengths, qreal lineWidth)
{
    if (!std::isfinite(lineWidth) || lineWidth <= 0)
        return lengths;
    QList<qreal> pattern;
    pattern.reserve(lengths.size());
    for (const qreal length : lengths) {
        const qreal entry = length / lineWidth;
        if (!std::isfinite(entry))
            return lengths;
        pattern.append(entry);
    }
    return pattern;
}

QTextCharFormat MvSvgParser::parseCharFormat(const QXmlStreamAttributes &attributes,
                                             const QString &defaultFamily)
{
    QTextCharFormat format;
    if (attributes.isEmpty())
        return format;

    if (attributes.hasAttribute(QLatin1String("fill"))) {
        const QColor color = parseColor(attributes.value(QLatin1String("fill")));
        if (isVisible(color))
            format.setForeground(QBrush(color));
    }
    if (attributes.hasAttribute(QLatin1String("background-fill"))) {
        const QColor color = parseColor(attributes.value(QLatin1String("background-fill")));
        if (color.isValid())
            format.setBackground(QBrush(color));
    }

    QString family = defaultFamily;
    if (attributes.hasAttribute(QLatin1String("font-family"))) {
        const QStringView value = attributes.value(QLatin1String("font-family"));
        family = value.isEmpty() ? QString() : fontFamily(value, defaultFamily);
    }
    if (!family.isEmpty())
        format.setFontFamilies(QStringList{family});

    if (attributes.hasAttribute(QLatin1String("font-size"))) {
        const int pixelSize = fontPixelSize(attributes.value(QLatin1String("font-size")));
        if (pixelSize > 0)
            format.setProperty(QTextFormat::FontPixelSize, pixelSize);
    }
    if (attributes.hasAttribute(QLatin1String("font-stretch"))) {
        const QStringView value = attributes.value(QLatin1String("font-stretch"));
        format.setFontStretch(MvSvgValues::parseSvgFontStretch(value));
    }
    if (attributes.hasAttribute(QLatin1String("font-style"))) {
        const QStringView value = attributes.value(QLatin1String("font-style"));
        format.setFontItalic(MvSvgValues::parseSvgFontStyle(value) != 0);
    }
    if (attributes.hasAttribute(QLatin1String("font-weight")))
        format.setFontWeight(
            MvSvgValues::parseSvgFontWeight(attributes.value(QLatin1String("font-weight"))));
    if (attributes.hasAttribute(QLatin1String("text-decoration")))
        applyTextDecoration(format, attributes.value(QLatin1String("text-decoration")));
    return format;
}

QTextBlockFormat MvSvgParser::parseBlockFormat(const QXmlStreamAttributes &attributes)
{
    QTextBlockFormat format;
    if (attributes.hasAttribute(QLatin1String("text-align"))) {
        const QStringView value = attributes.value(QLatin1String("text-align"));
        format.setAlignment(Qt::Alignment(MvSvgValues::parseSvgTextAlign(value)));
    }
    return format;
}

QTextListFormat MvSvgParser::parseListFormat(const QXmlStreamAttributes &attributes)
{
    QTextListFormat format;
    if (attributes.hasAttribute(QLatin1String("list-style-type"))) {
        format.setStyle(parseListStyle(attributes.value(QLatin1String("list-style-type"))));
        format.setIndent(0);
    }
    if (attributes.hasAttribute(QLatin1String("list-style-type-fill"))) {
        const QColor color = parseColor(attributes.value(QLatin1String("list-style-type-fill")));
        if (isVisible(color))
            format.setForeground(QBrush(color));
    }
    return format;
}

QString MvSvgParser::normalizeSpace(QStringView text)
{
    QString result;
    result.reserve(text.size());
    const auto endsWithSpace = [&result] { return !result.isEmpty() && result.back().isSpace(); };
    // The split keeps empty parts, so a part is the last one exactly when no line feed
    // follows it.
    qsizetype start = 0;
    bool first = true;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        const bool last = end < 0;
        if (last)
            end = text.size();
        const QStringView part = text.sliced(start, end - start);
        const QStringView trimmed = part.trimmed();
        if (trimmed.isEmpty()) {
            if (!result.isEmpty() && !endsWithSpace())
                result += u' ';
        } else {
            if (first && part.front().isSpace())
                result += u' ';
            result += trimmed;
            if (!last) {
                if (!endsWithSpace())
                    result += u' ';
            } else if (part.back().isSpace()) {
                result += u' ';
            }
        }
        first = false;
        start = end + 1;
    }
    return result;
}

QTextListFormat::Style MvSvgParser::parseListStyle(QStringView name)
{
    // No name in the table is this long; a longer text is not copied for the lookup.
    if (name.size() > 16)
        return QTextListFormat::ListCircle;
    return listStyleTable().value(name.toString(), QTextListFormat::ListCircle);
}

QString MvSvgParser::listStyleName(QTextListFormat::Style style)
{
    const auto &table = listStyleTable();
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        if (it.value() == style)
            return it.key();
    }
    return QStringLiteral("circle");
}
