#pragma once

#include <QByteArray>

// Makes SVG bytes from a document or a room peer safe to hand to QSvgRenderer. Qt's SVG
// parser reads the local file an <image> names, so the document would choose which path the
// process opens; raster content is never drawn by the vector image view anyway, so every
// <image> element goes, with its content. The document type declaration goes too: its
// entities are already expanded by the reader here, and character references inside entity
// values can spell out markup (an <image>) that a scan of the raw text would not see.
//
// Pure function, safe on any thread.
class MvSvgSanitizer
{
public:
    MvSvgSanitizer() = delete;

    // Larger drawings are refused: they would stall the render thread at every repaint.
    static constexpr qsizetype kMaxBytes = 8 * 1024 * 1024;

    // The drawing without <image> elements and without a DTD. Empty, after a "[FAIL]"
    // warning, when the input or the expanded output exceeds kMaxBytes or the XML is broken
    // (Qt's parser would draw nothing of it either).
    static QByteArray withoutImages(const QByteArray &svg);
};
