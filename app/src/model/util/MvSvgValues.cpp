#include "MvSvgValues.h"

#include "XS.h"

#include <QDebug>
#include <QFont>
#include <QMap>
#include <QStringTokenizer>

#include <algorithm>         // for std::min
#include <charconv>          // for std::from_chars
#include <cmath>             // for std::isfinite, std::trunc, std::abs
#include <initializer_list>  // for the table rows
#include <utility>           // for std::pair

namespace {

// Colour texts are a few dozen characters; anything far longer is not a colour, and QColor's
// name reader need not see it.
constexpr qsizetype MaxColorTextLength = 256;
// Names in the tables are short; a longer text cannot match and is not copied for the lookup.
constexpr qsizetype MaxNameLength = 64;
// Rotation centres this close to the origin rotate about the origin itself.
constexpr qreal CentreEpsilon = 1e-12;
// Rounding noise below this many percent does not cost a whole percent when truncating.
constexpr qreal PercentNoise = 1e-7;
// Decimals of a written alpha fraction: at least the two of the classic rgba form, at most what
// any 16-bit alpha needs to read back unchanged.
constexpr int MinAlphaDecimals = 2;
constexpr int MaxAlphaDecimals = 6;

// One name table: the forward map (name to value, names compared code unit by code unit) and
// the reverse map, built by walking the names in ascending order, a later name replacing an
// earlier one with the same value, the overrides last.
class NameTable
{
public:
    using Rows = std::initializer_list<std::pair<const char16_t *, int>>;

    NameTable(Rows rows, Rows overrides, int fallbackValue, const char16_t *fallbackText)
        : m_fallbackValue(fallbackValue), m_fallbackText(QString::fromUtf16(fallbackText))
    {
        for (const auto &[name, value] : rows)
            m_forward.insert(QString::fromUtf16(name), value);
        for (auto it = m_forward.cbegin(); it != m_forward.cend(); ++it)
            m_reverse.insert(it.value(), it.key());
        for (const auto &[name, value] : overrides)
            m_reverse.insert(value, QString::fromUtf16(name));
    }

    int value(QStringView name) const
    {
        if (name.size() > MaxNameLength)
            return m_fallbackValue;
        return m_forward.value(name.toString(), m_fallbackValue);
    }

    bool contains(QStringView name) const
    {
        return name.size() <= MaxNameLength && m_forward.contains(name.toString());
    }

    // The fallback text when the value has no name.
    QString name(int value) const { return m_reverse.value(value, m_fallbackText); }
    bool hasName(int value) const { return m_reverse.contains(value); }

private:
    QMap<QString, int> m_forward;
    QMap<int, QString> m_reverse;
    int m_fallbackValue;
    QString m_fallbackText;
};

const NameTable &itemTypeTable()
{
    static const NameTable table({{u"polyline", 1}, {u"brush", 2}, {u"polygon", 3},
                                  {u"line", 4}, {u"rect", 5}, {u"ellipse", 6},
                                  {u"textarea", 7}, {u"video", 8}, {u"image", 9},
                                  {u"polygon3d", 10}, {u"memo", 11}, {u"linkcard", 13},
                                  {u"youtube", 14}, {u"document", 15}, {u"revealer", 18}},
                                 {}, 0, u"");
    return table;
}

const NameTable &fontStretchTable()
{
    static const NameTable table({{u"ultra-condensed", 50}, {u"extra-condensed", 62},
                                  {u"condensed", 75}, {u"semi-condensed", 87},
                                  {u"normal", 100}, {u"semi-expanded", 112},
                                  {u"expanded", 125}, {u"extra-expanded", 150},
                                  {u"ultra-expanded", 200}},
                                 {}, 100, u"normal");
    return table;
}

const NameTable &fontStyleTable()
{
    static const NameTable table({{u"normal", 0}, {u"italic", 1}, {u"oblique", 2}}, {}, 0,
                                 u"normal");
    return table;
}

const NameTable &fontWeightTable()
{
    // The ascending walk lets "lighter", "normal" and "bolder" replace "300", "400" and
    // "700"; the override then makes 700 "bold".
    static const NameTable table({{u"100", 100}, {u"200", 200}, {u"300", 300}, {u"400", 400},
                                  {u"500", 500}, {u"600", 600}, {u"700", 700}, {u"800", 800},
                                  {u"900", 900}, {u"normal", 400}, {u"bold", 700},
                                  {u"bolder", 700}, {u"lighter", 300}},
                                 {{u"bold", 700}}, 400, u"normal");
    return table;
}

const NameTable &lineCapTable()
{
    static const NameTable table({{u"butt", 0}, {u"round", 32}, {u"square", 16}}, {}, 0,
                                 u"butt");
    return table;
}

const NameTable &lineJoinTable()
{
    static const NameTable table({{u"miter", 0}, {u"round", 128}, {u"bevel", 64}}, {}, 0,
                                 u"miter");
    return table;
}

const NameTable &lineTipTable()
{
    static const NameTable table({{u"none", 0}, {u"arrow", 1}, {u"circle", 2}, {u"line", 3}},
                                 {}, 0, u"none");
    return table;
}

const NameTable &textAlignTable()
{
    static const NameTable table({{u"start", 1}, {u"end", 2}, {u"center", 4},
                                  {u"justify", 8}},
                                 {}, 1, u"start");
    return table;
}

// The separator of a number list: "," when the text holds one anywhere, else a blank.
QChar listSeparator(QStringView text)
{
    return text.contains(u',') ? QChar(u',') : QChar(u' ');
}

// Numbers in attributes are short ASCII texts; longer ones take Qt's general path.
constexpr qsizetype MaxFastNumberLength = 40;

// The plain decimal number that fills the whole text, read by the standard library; nothing
// when the text is not such a number, so that the caller falls back to Qt's reading. Both
// agree on every text this accepts.
std::optional<double> plainDecimal(QStringView text)
{
    if (text.isEmpty() || text.size() > MaxFastNumberLength)
        return std::nullopt;
    char buffer[MaxFastNumberLength];
    qsizetype length = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u > 0x7f)
            return std::nullopt;
        buffer[length++] = char(u);
    }
    const char *first = buffer;
    // Qt takes an explicit plus sign; the standard reader does not.
    if (*first == '+' && length > 1 && buffer[1] != '-' && buffer[1] != '+')
        ++first;
    double value = 0;
    const auto [end, status] = std::from_chars(first, buffer + length, value);
    if (status != std::errc() || end != buffer + length)
        return std::nullopt;
    return value;
}

// The number of the text, 0 when it is not a finite number, so no NaN or infinity ever
// reaches a model.
qreal plainNumber(QStringView text)
{
    return MvSvgValues::parseSvgFiniteNumber(text).value_or(0.0);
}

// A product that overflowed (a huge percentage of a huge base) reads as 0 as well.
qreal finiteOrZero(qreal value)
{
    return std::isfinite(value) ? value : 0.0;
}

void logRefusedList(const char *what, qsizetype limit)
{
    qWarning().noquote() << "[FAIL]" << what << "with more than" << limit
                         << "entries refused";
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return 0;
}

float unitFraction(qreal value)
{
    return float(qBound<qreal>(0.0, value, 1.0));
}

// The 16-bit alpha that parseSvgColor() makes of the fourth rgba() argument.
quint16 alphaReadBack(QStringView text)
{
    const qreal fraction = MvSvgValues::parseSvgNumber(text, 1.0);
    return QColor::fromRgbF(0.0f, 0.0f, 0.0f, unitFraction(fraction)).rgba64().alpha();
}

// The alpha as a fraction with the fewest decimals (two at least) that read back to the very
// same alpha: 0 and 1 keep the classic "0.00" and "1.00", and no alpha is rounded away (two
// decimals alone hold only 101 of the 256 steps of an 8-bit alpha).
QString alphaText(const QColor &color)
{
    const quint16 alpha = color.rgba64().alpha();
    const double fraction = double(alpha) / 65535.0;
    for (int decimals = MinAlphaDecimals; decimals < MaxAlphaDecimals; ++decimals) {
        const QString text = QString::number(fraction, 'f', decimals);
        if (alphaReadBack(text) == alpha)
            return text;
    }
    return QString::number(fraction, 'f', MaxAlphaDecimals);
}

QColor colorFromFunction(QStringView text)
{
    // The arguments lie between the first "(" and the first ")"; without that order the
    // text is not an rgb() form at all.
    const qsizetype open = text.indexOf(u'(');
    const qsizetype close = text.indexOf(u')');
    if (open < 0 || close < open)
        return {};
    const QStringView arguments = text.sliced(open + 1, close - open - 1);
    qreal channels[4] = {0.0, 0.0, 0.0, 1.0};
    int index = 0;
    for (QStringView part : QStringTokenizer(arguments, listSeparator(arguments),
                                             Qt::SkipEmptyParts)) {
        if (index == 4)
            break;
        // Red, green and blue read percentages against 255; the alpha is a fraction already,
        // so its percentage counts against 1.
        channels[index] = index < 3 ? MvSvgValues::parseSvgNumber(part, 255.0) / 255.0
                                    : MvSvgValues::parseSvgNumber(part, 1.0);
        ++index;
    }
    return QColor::fromRgbF(unitFraction(channels[0]), unitFraction(channels[1]),
                            unitFraction(channels[2]), unitFraction(channels[3]));
}

bool isFinite(const QTransform &t)
{
    for (const qreal v : {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(),
                          t.m32(), t.m33()}) {
        if (!std::isfinite(v))
            return false;
    }
    return true;
}

qreal valueAt(const QList<qreal> &values, qsizetype index)
{
    return index < values.size() ? values.at(index) : 0.0;
}

// Rotation by the angle (degrees) about the centre (cx, cy) of the argument list.
void applyRotate(QTransform &transform, const QList<qreal> &arguments)
{
    const qreal angle = valueAt(arguments, 0);
    const qreal cx = valueAt(arguments, 1);
    const qreal cy = valueAt(arguments, 2);
    if (std::abs(cx) <= CentreEpsilon && std::abs(cy) <= CentreEpsilon) {
        transform.rotate(angle);
    } else {
        transform.translate(cx, cy);
        transform.rotate(angle);
        transform.translate(-cx, -cy);
    }
}

void applyTranslate(QTransform &transform, const QList<qreal> &arguments)
{
    transform.translate(valueAt(arguments, 0), valueAt(arguments, 1));
}

// Matches "<keyword> *\(([^)]+)\) *" at the start of the text. Gives the length of the match
// and its argument text, or 0 when the text does not start so.
qsizetype matchFunction(QStringView text, QStringView keyword, QStringView *arguments)
{
    if (!text.startsWith(keyword))
        return 0;
    qsizetype pos = keyword.size();
    while (pos < text.size() && text[pos] == u' ')
        ++pos;
    if (pos >= text.size() || text[pos] != u'(')
        return 0;
    const qsizetype open = pos;
    const qsizetype close = text.indexOf(u')', open + 1);
    if (close < 0 || close == open + 1)
        return 0;
    *arguments = text.sliced(open + 1, close - open - 1);
    pos = close + 1;
    while (pos < text.size() && text[pos] == u' ')
        ++pos;
    return pos;
}

}  // namespace

QString MvSvgValues::toSvgColor(const QColor &color, bool opaque)
{
    if (opaque) {
        if (color == QColor(Qt::transparent))
            return QStringLiteral("none");
        return QString::asprintf("#%02x%02x%02x", color.red(), color.green(), color.blue());
    }
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(alphaText(color));
}

QString MvSvgValues::toSvgPercent(qreal fraction)
{
    const qreal percent = fraction * 100.0;
    // A fraction beyond a hundredth of the largest double overflows here as well.
    if (!std::isfinite(percent))
        return QStringLiteral("0%");
    // Truncates toward zero but forgives the noise of binary fractions; "+ 0.0" folds -0 to 0.
    const qreal noise = PercentNoise * std::max<qreal>(1.0, std::abs(percent));
    const qreal whole = std::trunc(percent + (percent < 0 ? -noise : noise)) + 0.0;
    return QStringLiteral("%1%").arg(QString::number(whole, 'f', 0));
}

QString MvSvgValues::toSvgNumberList(const QList<qreal> &numbers, QStringView separator)
{
    QString text;
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        if (i > 0)
            text += separator;
        XS::appendNumber(text, numbers.at(i));
    }
    return text;
}

QString MvSvgValues::toSvgPoints(const QPolygonF &polygon, QPointF offset)
{
    QString text;
    text.reserve(polygon.size() * 16);
    for (qsizetype i = 0; i < polygon.size(); ++i) {
        if (i > 0)
            text += u' ';
        const QPointF point = polygon.at(i) + offset;
        XS::appendNumber(text, point.x());
        text += u',';
        XS::appendNumber(text, point.y());
    }
    return text;
}

QString MvSvgValues::toSvgDashArray(const QList<qreal> &pattern, qreal lineWidth)
{
    QList<qreal> pageUnits;
    pageUnits.reserve(pattern.size());
    for (const qreal entry : pattern)
        pageUnits.append(entry * lineWidth);
    return toSvgNumberList(pageUnits, u",");
}

QString MvSvgValues::toSvgItemType(int type)
{
    return itemTypeTable().name(type);
}

QString MvSvgValues::toSvgFontStretch(int stretch)
{
    const NameTable &table = fontStretchTable();
    if (table.hasName(stretch))
        return table.name(stretch);
    return QStringLiteral("%1%").arg(stretch);
}

QString MvSvgValues::toSvgFontStyle(int style)
{
    return fontStyleTable().name(style);
}

QString MvSvgValues::toSvgFontWeight(int weight)
{
    return fontWeightTable().name(weight);
}

QString MvSvgValues::toSvgLineCap(int cap)
{
    return lineCapTable().name(cap);
}

QString MvSvgValues::toSvgLineJoin(int join)
{
    return lineJoinTable().name(join);
}

QString MvSvgValues::toSvgLineTip(int tip)
{
    return lineTipTable().name(tip);
}

QString MvSvgValues::toSvgTextAlign(int alignment)
{
    return textAlignTable().name(alignment);
}

QString MvSvgValues::toSvgTextDecoration(const QFont &font)
{
    QStringList words;
    if (font.underline())
        words << QStringLiteral("underline");
    if (font.overline())
        words << QStringLiteral("overline");
    if (font.strikeOut())
        words << QStringLiteral("line-through");
    return words.join(u' ');
}

QColor MvSvgValues::parseSvgColor(QStringView text)
{
    if (text.isEmpty() || text == u"none")
        return QColor(Qt::transparent);
    if (text.size() > MaxColorTextLength)
        return {};
    if (text.size() == 4 && text.startsWith(u'#')) {
        return QColor::fromRgbF(hexDigit(text[1]) / 15.0f, hexDigit(text[2]) / 15.0f,
                                hexDigit(text[3]) / 15.0f, 1.0f);
    }
    if (text.startsWith(u"rgb") && text.endsWith(u')'))
        return colorFromFunction(text);
    return QColor::fromString(text);
}

std::optional<qreal> MvSvgValues::parseSvgFiniteNumber(QStringView text)
{
    if (const auto value = plainDecimal(text))
        return std::isfinite(*value) ? std::optional<qreal>(*value) : std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

qreal MvSvgValues::parseSvgNumber(QStringView text, qreal base)
{
    if (text.isEmpty())
        return 0.0;
    if (text.endsWith(u"px"))
        return plainNumber(text.chopped(2));
    if (text.endsWith(u'%'))
        return finiteOrZero(plainNumber(text.chopped(1)) / 100.0 * base);
    return plainNumber(text);
}

QList<qreal> MvSvgValues::parseSvgNumberList(QStringView text, qreal base)
{
    QList<qreal> values;
    for (QStringView part : QStringTokenizer(text, listSeparator(text), Qt::SkipEmptyParts)) {
        if (values.size() == MaxListEntries) {
            logRefusedList("number list", MaxListEntries);
            return {};
        }
        values.append(parseSvgNumber(part, base));
    }
    return values;
}

QPolygonF MvSvgValues::parseSvgPoints(QStringView text, QPointF offset)
{
    QPolygonF points;
    // One comma per point: the list is allocated once instead of grown step by step.
    points.reserve(std::min<qsizetype>(text.count(u','), MaxListEntries));
    for (QStringView part : QStringTokenizer(text, QChar(u' '), Qt::SkipEmptyParts)) {
        const qsizetype comma = part.indexOf(u',');
        if (comma < 0)
            continue;
        if (points.size() == MaxListEntries) {
            logRefusedList("point list", MaxListEntries);
            return {};
        }
        // A coordinate near the largest double overflows when moved: it reads as 0 then, like
        // any other number that is not finite.
        points.append(QPointF(finiteOrZero(parseSvgNumber(part.first(comma)) + offset.x()),
                              finiteOrZero(parseSvgNumber(part.sliced(comma + 1)) + offset.y())));
    }
    if (points.size() == 1)
        points.append(points.first() + QPointF(0.5, 0.5));
    return points;
}

QTransform MvSvgValues::parseSvgTransform(QStringView text)
{
    QTransform transform;
    QStringView rest = text.trimmed();
    while (!rest.isEmpty()) {
        QStringView arguments;
        QTransform next = transform;
        qsizetype used = matchFunction(rest, u"translate", &arguments);
        if (used > 0) {
            applyTranslate(next, parseSvgNumberList(arguments));
        } else if ((used = matchFunction(rest, u"rotate", &arguments)) > 0) {
            applyRotate(next, parseSvgNumberList(arguments));
        } else {
            // An item we do not know (scale, matrix, skewX, ...) ends the list.
            break;
        }
        if (!isFinite(next))
            break;
        transform = next;
        rest = rest.sliced(used);
    }
    return transform;
}

QTransform MvSvgValues::parseSvgRotate(QStringView text)
{
    QTransform transform;
    applyRotate(transform, parseSvgNumberList(text));
    return isFinite(transform) ? transform : QTransform();
}

QList<qreal> MvSvgValues::parseSvgDashArray(QStringView text, qreal lineWidth)
{
    const qreal width = std::isfinite(lineWidth) && lineWidth > 0 ? lineWidth : 1.0;
    QList<qreal> pattern;
    qreal sum = 0.0;
    for (QStringView part : QStringTokenizer(text, listSeparator(text), Qt::SkipEmptyParts)) {
        if (pattern.size() == MaxDashEntries) {
            logRefusedList("dash pattern", MaxDashEntries);
            return {};
        }
        const qreal entry = parseSvgNumber(part) / width;
        if (entry < 0)
            return {};
        pattern.append(entry);
        sum += entry;
    }
    // An all-zero pattern has no visible dash and would make the stroker spin.
    if (!(sum > 0) || !std::isfinite(sum))
        return {};
    return pattern;
}

int MvSvgValues::parseSvgItemType(QStringView name)
{
    return itemTypeTable().value(name);
}

int MvSvgValues::parseSvgFontStretch(QStringView name)
{
    const NameTable &table = fontStretchTable();
    if (table.contains(name))
        return table.value(name);
    const QStringView digits = name.endsWith(u'%') ? name.chopped(1) : name;
    bool ok = false;
    const int stretch = digits.toInt(&ok, 10);
    // QFont refuses stretches outside 0..4000 with a warning; refuse them here instead.
    return ok && stretch >= 0 && stretch <= 4000 ? stretch : 100;
}

int MvSvgValues::parseSvgFontStyle(QStringView name)
{
    return fontStyleTable().value(name);
}

int MvSvgValues::parseSvgFontWeight(QStringView name)
{
    return fontWeightTable().value(name);
}

int MvSvgValues::parseSvgLineCap(QStringView name)
{
    return lineCapTable().value(name);
}

int MvSvgValues::parseSvgLineJoin(QStringView name)
{
    return lineJoinTable().value(name);
}

int MvSvgValues::parseSvgLineTip(QStringView name)
{
    return lineTipTable().value(name);
}

int MvSvgValues::parseSvgTextAlign(QStringView name)
{
    return textAlignTable().value(name);
}

void MvSvgValues::parseSvgTextDecoration(QFont &font, QStringView text)
{
    for (QStringView word : QStringTokenizer(text, QChar(u' '), Qt::SkipEmptyParts)) {
        if (word == u"underline")
            font.setUnderline(true);
        else if (word == u"overline")
            font.setOverline(true);
        else if (word == u"line-through")
            font.setStrikeOut(true);
    }
}
