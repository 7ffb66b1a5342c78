#pragma once

#include <QColor>
#include <QList>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QStringView>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextListFormat>
#include <QTransform>

class QXmlStreamAttributes;

// The value parsers of the SVG-style document readers: attribute texts to colours, lengths,
// rectangles, point lists, transforms and text formats.
//
// Every function is static, a pure function of its arguments and safe to call from any reader
// thread at once; the name tables are built on first use with thread-safe initialisation.
// Attribute names are compared exactly (case-sensitive, without namespace).
//
// The texts come from documents, so they are untrusted. Only the length readers report a
// failure ("invalid unit: %1" through the error out-parameter; the reader turns it into a read
// error). Everything else is lenient: a value that is not a number reads as 0, an unknown name
// takes its table's fallback, an unknown colour is an invalid colour. No function ever gives a
// NaN or an infinity, and list readers stop at MvSvgValues::MaxListEntries (empty result and a
// "[FAIL]" log rather than a partial list).
class MvSvgParser
{
public:
    MvSvgParser() = delete;

    // Largest pixel size a "font-size" sets; larger sizes are clamped to it, because laying out
    // text at an absurd size costs time and memory out of all proportion.
    static constexpr int MaxFontPixelSize = 4096;

    // "" and "none" transparent; "#rgb" each digit / 15; "rgb(r,g,b)" and "rgba(r,g,b,a)" with
    // parts separated by "," (or blanks when there is no comma), each a number, a number with
    // "px", or a percentage; channels clamped to 0..1. Anything else is read by QColor, an
    // unknown name giving an invalid colour.
    static QColor parseColor(QStringView text);

    // "" 0; "50%" 0.5 * base; "12px" 12 (the number before "px" must be a whole 32-bit
    // number); otherwise a real number. A text that is none of these gives 0 and, when error
    // is given and still empty, sets it to "invalid unit: <text>".
    static qreal parseLength(QStringView text, qreal base, QString *error = nullptr);

    // The lengths of the text, split at "," when it holds a comma, else at blanks, empty parts
    // dropped; each part goes through parseLength (the first failure lands in error).
    static QList<qreal> parseLengthList(QStringView text, qreal base, QString *error = nullptr);

    // The first four values of the length list (base 1) as x, y, width, height; the null
    // rectangle when there are fewer.
    static QRectF parseRect(QStringView text, QString *error = nullptr);

    // Parts separated by white space; each "x,y" part (split at its first comma) is a point,
    // each coordinate a real number or 0; parts without a comma are skipped.
    static QPolygonF parsePoints(QStringView text);

    // A sequence of "translate(tx[,ty])" and "rotate(a[,cx,cy])", composed in SVG order;
    // reading stops at the first other operation and keeps what came before it.
    static QTransform parseTransform(QStringView text);

    // The dash pattern for a stroke: each length of the dash array in units of the line width.
    // A width that is zero, negative or not finite cannot divide: the pattern is kept as it
    // was written. A quotient that would not be finite keeps the pattern undivided as well.
    static QList<qreal> dashPattern(const QList<qreal> &lengths, qreal lineWidth);

    // The character format of the attributes "fill", "background-fill", "font-family",
    // "font-size", "font-stretch", "font-style", "font-weight" and "text-decoration". An empty
    // attribute set gives the empty format. defaultFamily is the application's default font
    // family, used when "font-family" is absent or names a family the font database lacks.
    static QTextCharFormat parseCharFormat(const QXmlStreamAttributes &attributes,
                                           const QString &defaultFamily);

    // The paragraph format of "text-align" (the empty format when it is absent).
    static QTextBlockFormat parseBlockFormat(const QXmlStreamAttributes &attributes);

    // The list format of "list-style-type" (with indent 0) and "list-style-type-fill" (the
    // marker colour).
    static QTextListFormat parseListFormat(const QXmlStreamAttributes &attributes);

    // Character data of a text element as one line: line breaks and the indentation around
    // them become single blanks, white space at the very start and end is kept as one blank,
    // and a part made only of white space adds a blank only where none is already.
    static QString normalizeSpace(QStringView text);

    // The list-style table: "disc", "circle", "square", "decimal", "lower-alpha",
    // "upper-alpha", "lower-roman", "upper-roman"; any other name is a circle.
    static QTextListFormat::Style parseListStyle(QStringView name);
    // The name of a list style; "circle" for a style the table does not name.
    static QString listStyleName(QTextListFormat::Style style);
};
