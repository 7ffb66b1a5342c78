#pragma once

#include <QByteArray>
#include <QColor>
#include <QSizeF>
#include <QVariantMap>

// The analysis and the streaming rewrite behind recolourable vector images. Pure functions of
// their arguments, safe on any thread. SVG is read only with QXmlStreamReader (no external
// entities, bounded entity expansion): the bytes come from documents and room peers.
//
// The rewrite makes the drawing's main fill colour `fillColor`, its main stroke colour
// `lineColor`, and keeps its strokes `lineWidth` item units wide at the requested item size:
//  - on each svg element the viewBox is grown on all sides by (V - S)/2, where the scale is the
//    smaller of (w - L/2)/(viewBox width - S/2) and (h - L/2)/(viewBox height - S/2),
//    V = L/scale is the line width in the drawing's units, L the line width, S the stroke width
//    the input carries, (w, h) the size; "width"/"height" become w and h;
//  - the first visible fill (and every fill equal to it) becomes `fillColor`; the first stroke
//    of any colour, "none" included (and every stroke equal to it), becomes `lineColor`;
//  - stroke widths z become z * V / ref, where ref is the first stroke width of the document
//    (1 before there is one); an element with a stroke or a dash list but no width gets V / ref;
//    dash lengths d become d - ref + V.
// Colour texts that do not parse (gradients "url(#g)", "currentColor", "inherit") are never a
// reference and never replaced.
//
// Where the arithmetic has no meaningful answer (no usable viewBox, an item thinner than half its
// line, a zero or non-finite reference width) only the colours are replaced: viewBox, size,
// widths and dashes are copied as they are, and `strokeWidth` is the style's S.
//
// Where the XML is broken or has no svg element, the input comes back unchanged and `rewritten`
// is false, so a caller keeps intact bytes rather than a truncated or infinity-laden document.
// The same holds for a drawing whose output would outgrow outputLimit(): a small file can
// declare an entity and use it thousands of times, and the writer spells every use out. Such a
// rewrite stops as soon as it passes the limit, warns with "[FAIL]" and sets `tooLarge`.
class MvSvgRecolor
{
public:
    MvSvgRecolor() = delete;

    struct Style
    {
        QColor fillColor;
        QColor lineColor;
        double lineWidth = 1.0;  // L, item units
        double strokeWidth = 1.0; // S, the width the input bytes carry, in their own units
    };

    struct Result
    {
        QByteArray bytes;
        double strokeWidth = 1.0; // V when the geometry was rewritten, else the style's S
        bool rewritten = false;
        bool tooLarge = false; // refused for its size; no other size or style will do better
    };

    // Rewriting adds a few attributes and longer numbers, so a sound drawing grows by a small
    // factor; more means entities multiplied the text.
    static constexpr qsizetype MaxGrowth = 4;
    static constexpr qsizetype MaxGrowthSlack = 64 * 1024;
    // The most bytes a rewrite of `inputSize` bytes may write.
    static qsizetype outputLimit(qsizetype inputSize);

    // Qt's XML reader expands every entity reference (up to 4096 characters each) and hands a
    // run of text over in one piece, so a few kilobytes of references to a declared entity
    // become gigabytes before any output limit is looked at. Bytes whose references could add
    // more than this many characters are neither analysed nor rewritten ("[FAIL]").
    static constexpr qint64 MaxEntityExpansion = 8 * 1024 * 1024;
    // The characters that the bytes' general entity references could add at most: 0 without an
    // entity declaration, else 4096 per reference other than the five predefined ones.
    static qint64 entityExpansionBound(const QByteArray &svg);

    // "viewport" (QSizeF; (-1, -1) without an svg element), "viewbox" (QRectF; empty without a
    // usable one), and only when found "fill" (first visible fill colour), "stroke" (first
    // stroke colour, "none" included) and "stroke-width" (first one, a double). A reader error
    // ends the pass; what was found so far is kept.
    static QVariantMap analyse(const QByteArray &svg);

    // The rewrite for `size` (item units); empty input gives an empty result.
    static Result rewrite(const QByteArray &svg, const QSizeF &size, const Style &style);
};
