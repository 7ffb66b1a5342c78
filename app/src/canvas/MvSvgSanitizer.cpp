/*
 * Refuses, passes through or rewrites an SVG, in that order. Two size limits come first, then a
 * text search returns unaffected input as it came, and the rest is copied token by token from a
 * stream reader to a stream writer. Each refusal returns empty bytes, so a caller has one result
 * to test.
 */
#include "MvSvgSanitizer.h"

#include "MvSvgRecolor.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtDebug>

namespace {

// Bytes that need no rewrite: no element can be an image and no declaration can make one.
bool plainlySafe(const QByteArray &svg)
{
    // A match inside an id or a text merely costs the rewrite.
    return !svg.contains("image") && !svg.contains("<!DOCTYPE");
}

} // namespace

QByteArray MvSvgSanitizer::withoutImages(const QByteArray &svg)
{
    if (svg.size() > kMaxBytes) {
        qWarning().noquote() << "[FAIL] SVG not drawn:" << svg.size() << "bytes, more than"
                             << kMaxBytes;
        return {};
    }
    // Checked before the reader exists, because the reader expands entities while it parses.
    if (MvSvgRecolor::entityExpansionBound(svg) > kMaxBytes) {
        qWarning().noquote() << "[FAIL] SVG not drawn: its entity references could expand"
                             << "beyond" << kMaxBytes << "characters";
        return {};
    }
    if (plainlySafe(svg))
        return svg;

    QByteArray out;
    out.reserve(svg.size());
    QXmlStreamReader reader(svg);
    QXmlStreamWriter writer(&out);
    // SVG elements keep their plain names instead of a made-up prefix.
    writer.writeDefaultNamespace(QStringLiteral("http://www.w3.org/2000/svg"));
    int skipDepth = 0;  // > 0 inside an <image> element
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (reader.hasError())
            break;
        // For <image><title/></image> the depth goes 1, 2, 1, 0. The closing tag that brings it to
        // 0 is skipped too, so the writer gets no unmatched end.
        if (skipDepth > 0) {
            if (token == QXmlStreamReader::StartElement)
                ++skipDepth;
            else if (token == QXmlStreamReader::EndElement)
                --skipDepth;
            continue;
        }
        switch (token) {
        case QXmlStreamReader::StartElement:
            // name() is the local name, so a prefixed svg:image matches as well.
            if (reader.name() == QLatin1String("image")) {
                skipDepth = 1;
                continue;
            }
            break;
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:  // unresolved: Qt's parser fails on it too
        case QXmlStreamReader::NoToken:
        case QXmlStreamReader::Invalid:
            continue;
        default:
            break;
        }
        writer.writeCurrentToken(reader);
        // Measures the real output, which escaping can also lengthen.
        if (out.size() > kMaxBytes) {
            qWarning().noquote() << "[FAIL] SVG not drawn: its entities expand beyond"
                                 << kMaxBytes << "bytes";
            return {};
        }
    }
    // Whatever was written before the error is dropped.
    if (reader.hasError()) {
        qWarning().noquote() << "[FAIL] SVG not drawn:" << reader.errorString() << "(line:"
                             << reader.lineNumber() << "col:" << reader.columnNumber() << ")";
        return {};
    }
    return out;
}
