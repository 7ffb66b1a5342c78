// Attribute texts from documents and peers through every reader of the SVG value codec, and
// extreme values through its writers. Readers never give NaN or infinity; writers never write
// them; what a writer writes reads back as a finite value.
#include "FuzzInput.h"
#include "MvSvgValues.h"

#include <QFont>

namespace {

// Used on points read from raw text and on points that toSvgPoints wrote; an empty polygon passes.
bool finitePoints(const QPolygonF &points)
{
    for (const QPointF &p : points) {
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            return false;
    }
    return true;
}

// Fits lists of any length, the empty one included, and says nothing about how many entries a
// reader may give.
bool finiteNumbers(const QList<qreal> &numbers)
{
    for (const qreal v : numbers) {
        if (!std::isfinite(v))
            return false;
    }
    return true;
}

// Looks at the whole 3x3 matrix, not just the affine part, and stops at the first entry that is
// NaN or infinite.
bool finiteTransform(const QTransform &t)
{
    for (const qreal v : {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(),
                          t.m33()}) {
        if (!std::isfinite(v))
            return false;
    }
    return true;
}

// Written numbers are plain decimal texts: no "inf" or "nan" in any spelling.
bool writesOnlyFiniteNumbers(const QString &text)
{
    // This looks for substrings anywhere in the text, so it suits texts of numbers, separators and
    // units. A text holding words could fail it without any bad number.
    return !text.contains(u"inf", Qt::CaseInsensitive) && !text.contains(u"nan", Qt::CaseInsensitive);
}

// Every reader gets the same text, whatever kind of value it was meant for, so a colour reaches
// the transform reader and a path of points the font readers.
void readers(const QString &text, qreal base, QPointF offset)
{
    FuzzInput::require(std::isfinite(MvSvgValues::parseSvgNumber(text, base)), "number");
    FuzzInput::require(finiteNumbers(MvSvgValues::parseSvgNumberList(text, base)), "number list");
    FuzzInput::require(finitePoints(MvSvgValues::parseSvgPoints(text, offset)), "points");
    FuzzInput::require(finiteTransform(MvSvgValues::parseSvgTransform(text)), "transform");
    FuzzInput::require(finiteTransform(MvSvgValues::parseSvgRotate(text)), "rotate");
    FuzzInput::require(finiteNumbers(MvSvgValues::parseSvgDashArray(text, base)), "dash array");
    (void)MvSvgValues::parseSvgColor(text);
    (void)MvSvgValues::parseSvgItemType(text);
    const int stretch = MvSvgValues::parseSvgFontStretch(text);
    // Any text, an unknown word too, has to end up within QFont's limits, where 0 means that no
    // stretch is asked for.
    FuzzInput::require(stretch >= 0 && stretch <= 4000, "font stretch out of range");
    (void)MvSvgValues::parseSvgFontStyle(text);
    (void)MvSvgValues::parseSvgFontWeight(text);
    (void)MvSvgValues::parseSvgLineCap(text);
    (void)MvSvgValues::parseSvgLineJoin(text);
    (void)MvSvgValues::parseSvgLineTip(text);
    (void)MvSvgValues::parseSvgTextAlign(text);
    // The decoration reader changes a font instead of returning a value, so it gets a fresh one;
    // what it sets is not checked.
    QFont font;
    MvSvgValues::parseSvgTextDecoration(font, text);
}

// Takes its values from the input before the readers get the remaining text. Where a writer has a
// matching reader here, its output is read back at once.
void writers(FuzzInput &in)
{
    const qreal fraction = in.number<double>();
    const QString percent = MvSvgValues::toSvgPercent(fraction);
    FuzzInput::require(writesOnlyFiniteNumbers(percent), "percent writes a non-finite number");
    // The read-back asks for a finite value, not for the same one, so rounding in the writer is no
    // failure. The same holds for the points below.
    FuzzInput::require(std::isfinite(MvSvgValues::parseSvgNumber(percent)), "percent read back");

    QPolygonF polygon;
    // The count is drawn once, as the loop starts. It can be 0, so the writer also meets an empty
    // polygon, whose read-back passes as an empty list.
    for (int i = in.pick(0, 4); i > 0; --i)
        polygon.append(QPointF(in.number<double>(), in.number<double>()));
    const QPointF offset(in.number<double>(), in.number<double>());
    const QString points = MvSvgValues::toSvgPoints(polygon, offset);
    FuzzInput::require(writesOnlyFiniteNumbers(points), "points write a non-finite number");
    // Reading uses the same offset as writing, so a large offset is applied in both directions and
    // neither may leave the finite range.
    FuzzInput::require(finitePoints(MvSvgValues::parseSvgPoints(points, offset)),
                       "points read back");

    // One pattern serves two writers: toSvgDashArray, which also gets the width, and
    // toSvgNumberList, which gets the entries alone. Nothing filters the numbers before they are
    // written.
    QList<qreal> pattern;
    for (int i = in.pick(0, 4); i > 0; --i)
        pattern.append(in.number<double>());
    const qreal width = in.number<double>();
    const QString dashes = MvSvgValues::toSvgDashArray(pattern, width);
    FuzzInput::require(writesOnlyFiniteNumbers(dashes), "dash array writes a non-finite number");
    FuzzInput::require(writesOnlyFiniteNumbers(MvSvgValues::toSvgNumberList(pattern, u",")),
                       "number list writes a non-finite number");

    const QColor color = QColor::fromRgba(in.provider().ConsumeIntegral<QRgb>());
    const bool opaque = in.flag();
    // The colour can have any alpha, and the flag is drawn apart from it, so a transparent colour
    // is also written with opaque set. The result has to be a valid colour, not an equal one.
    const QColor back = MvSvgValues::parseSvgColor(MvSvgValues::toSvgColor(color, opaque));
    FuzzInput::require(back.isValid(), "written colour does not read back");

    // Any int is passed, negative ones and values outside the enums too. The list is built in full
    // before the loop body runs, so all eight writers are called; their names are then dropped.
    const int value = in.provider().ConsumeIntegral<int>();
    for (const QString &name : {MvSvgValues::toSvgItemType(value), MvSvgValues::toSvgFontStretch(value),
                                MvSvgValues::toSvgFontStyle(value), MvSvgValues::toSvgFontWeight(value),
                                MvSvgValues::toSvgLineCap(value), MvSvgValues::toSvgLineJoin(value),
                                MvSvgValues::toSvgLineTip(value), MvSvgValues::toSvgTextAlign(value)}) {
        (void)name;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The writers run first because restAsUtf8 uses up the input. With the readers in front, the
    // writers would have nothing left to draw from.
    FuzzInput in(data, size);
    const qreal base = in.number<double>();
    const QPointF offset(in.number<double>(), in.number<double>());
    writers(in);
    readers(in.restAsUtf8(), base, offset);
    return 0;
}
