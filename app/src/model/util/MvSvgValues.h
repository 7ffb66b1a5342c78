#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QString>
#include <QStringView>
#include <QTransform>

#include <optional> // for the numbers that may not be there

class QFont;

// Conversions between SVG-style attribute texts and model values, in both directions.
//
// One stateless codec shared by the document readers and writers (XML attributes), the room
// element codec (JSON strings) and the vector image model. It knows nothing of XML or JSON:
// every function takes and gives plain values, is a pure function of its arguments and may run
// on any thread. The name tables are built once, with thread-safe one-time initialisation.
//
// The texts come from documents and from room peers, so they are untrusted. No function
// reports an error: unreadable input degrades to a plain value (numbers to 0, names to the
// table's fallback, colours to transparent or to an invalid colour). No reader ever yields a
// NaN or an infinity, and the list readers stop allocating at MaxListEntries, giving an empty
// result with a "[FAIL]" log instead of a partial one.
class MvSvgValues
{
public:
    MvSvgValues() = delete;

    // Upper bound of the values a number list or a point list may hold. A real stroke stays
    // far below it; the bound only stops a hostile peer from making us allocate at will.
    static constexpr qsizetype MaxListEntries = 1 << 20;
    // Upper bound of the entries of a dash pattern; SVG dash arrays are a handful of numbers,
    // and every entry costs segments when a stroke is painted.
    static constexpr qsizetype MaxDashEntries = 64;

    // ---- Writing (value to text) ----

    // opaque: "none" for Qt::transparent (compared with QColor's equality, so red with alpha 0
    // is not "none"), else "#rrggbb" in lower case; alpha is not written, callers write it as a
    // separate opacity (toSvgPercent). Not opaque: "rgba(r,g,b,a)" with the alpha as a fraction
    // of at least two decimals ("1.00", "0.00") and as many more as parseSvgColor needs to read
    // back the very same alpha ("0.50196" for 128 of 255), so colours of 8 bits per channel
    // read back equal.
    static QString toSvgColor(const QColor &color, bool opaque);
    // fraction * 100, truncated toward zero, plus "%": 0.5 "50%", 0.999 "99%". A fraction whose
    // percentage is whole up to rounding noise (0.29 is 28.999999999999996) keeps that whole
    // number. Not finite, or so large that the percentage is not, gives "0%".
    static QString toSvgPercent(qreal fraction);
    // The numbers as XS::toString writes them, the separator between them; empty list "".
    static QString toSvgNumberList(const QList<qreal> &numbers, QStringView separator);
    // "x,y x,y ..." of the points moved by offset; empty polygon "".
    static QString toSvgPoints(const QPolygonF &polygon, QPointF offset = {});
    // The dash pattern, stored in units of the line width, as page units joined by ",".
    static QString toSvgDashArray(const QList<qreal> &pattern, qreal lineWidth);

    // Reverse lookups in the name tables; values without a name give the table's fallback
    // text ("" for item types, "normal" for styles and weights, "butt", "miter", "none",
    // "start"). toSvgFontStretch writes an unnamed stretch as its digits and "%" ("90%").
    static QString toSvgItemType(int type);
    static QString toSvgFontStretch(int stretch);
    static QString toSvgFontStyle(int style);
    static QString toSvgFontWeight(int weight);
    static QString toSvgLineCap(int cap);
    static QString toSvgLineJoin(int join);
    static QString toSvgLineTip(int tip);
    static QString toSvgTextAlign(int alignment);
    // "underline", "overline", "line-through" as the font has them, in this order, joined by
    // one blank; "" for a plain font.
    static QString toSvgTextDecoration(const QFont &font);

    // ---- Reading (text to value) ----

    // "" and "none": transparent (0,0,0,0). "#rgb": each digit / 15, opaque (a digit that is not
    // hexadecimal counts 0). "rgb(...)"/"rgba(...)": the arguments as a number list with base
    // 255, red, green and blue divided by 255 and clamped to [0,1], missing ones 0; the fourth
    // value is the alpha fraction (a percentage counts against 1), clamped to [0,1], 1 when
    // absent. Anything else goes to QColor's name reader: an unknown name, an "rgb" text
    // without its parentheses or an overlong text gives an invalid colour.
    static QColor parseSvgColor(QStringView text);
    // The C-locale number of the text with surrounding white space ignored, exactly as
    // QString::toDouble reads it; nothing when it is not a number or not finite. Plain ASCII
    // decimals (point lists hold millions of them) are read without Qt's locale machinery.
    static std::optional<qreal> parseSvgFiniteNumber(QStringView text);
    // "" 0; "12px" 12; "50%" 0.5 * base; else the C-locale number of the text with surrounding
    // white space ignored. The suffixes are case-sensitive and must end the text. Not a number,
    // or not finite (inf, nan, overflow), gives 0.
    static qreal parseSvgNumber(QStringView text, qreal base = 1.0);
    // Split at "," when the text holds one anywhere, else at blanks; empty parts are dropped
    // and each part is read with parseSvgNumber: '1, 2 ,3' is 1, 2, 3 and '1 2,3' is 0, 3.
    // More than MaxListEntries values give an empty list.
    static QList<qreal> parseSvgNumberList(QStringView text, qreal base = 1.0);
    // Parts split at blanks; each "x,y" part (first comma) is a point moved by offset, parts
    // without a comma are skipped; a coordinate that the offset moves beyond the finite range
    // reads as 0. A single point gets a second one at (+0.5, +0.5) so that a tap still draws.
    // More than MaxListEntries points give an empty polygon.
    static QPolygonF parseSvgPoints(QStringView text, QPointF offset = {});
    // A list of "translate(tx[,ty])" and "rotate(a[,cx,cy])" items (case-sensitive, blanks
    // allowed before "(" and after ")"), applied in SVG transform-list order. Reading stops at
    // the first other item (scale, matrix, skew, a stray comma) and keeps what came before it;
    // it also stops before an item that would make the transform non-finite.
    static QTransform parseSvgTransform(QStringView text);
    // A bare rotate argument list, "30" or "30, 100, 50", as the rotate item above.
    static QTransform parseSvgRotate(QStringView text);
    // A dash array in page units back to a pattern in units of the line width. A width that is
    // not a positive finite number counts 1. Entries that are negative, an all-zero pattern or
    // more than MaxDashEntries entries give the empty pattern (a solid line).
    static QList<qreal> parseSvgDashArray(QStringView text, qreal lineWidth);

    // Exact, case-sensitive forward lookups with the table's fallback: 0 for item types, 0 for
    // styles, 400 for weights ('450' and 'Bold' give 400), 0 for caps, joins and tips, 1
    // (start) for alignments. parseSvgFontStretch also reads a decimal integer with one
    // optional trailing "%" ('90%', '90'); anything else, or a value outside the font's range
    // 0..4000, gives 100.
    static int parseSvgItemType(QStringView name);
    static int parseSvgFontStretch(QStringView name);
    static int parseSvgFontStyle(QStringView name);
    static int parseSvgFontWeight(QStringView name);
    static int parseSvgLineCap(QStringView name);
    static int parseSvgLineJoin(QStringView name);
    static int parseSvgLineTip(QStringView name);
    static int parseSvgTextAlign(QStringView name);
    // Turns on the underline, overline and strike-out of the font for the words "underline",
    // "overline", "line-through"; other words are ignored and nothing is turned off.
    static void parseSvgTextDecoration(QFont &font, QStringView text);
};
