#include "MvSvgRecolor.h"

#include <QRectF>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtDebug>

#include <algorithm> // for any_of, min
#include <cctype>    // for isalpha
#include <iterator>  // for begin, end
#include <cmath>     // for isfinite, abs
#include <optional>

#include "MvSvgValues.h"
#include "XS.h"

namespace {

const QString SvgNamespace = QStringLiteral("http://www.w3.org/2000/svg");

// The stroke width handed back, which the model stores: a width that is not a number draws no
// line.
double finiteWidth(double width)
{
    return std::isfinite(width) ? width : 0.0;
}

// A colour text that names a colour we can compare and replace; gradients, "currentColor" and
// unknown names parse to an invalid colour and are left alone.
std::optional<QColor> readColor(QStringView text)
{
    const QColor color = MvSvgValues::parseSvgColor(text);
    if (!color.isValid())
        return std::nullopt;
    return color;
}

// "viewBox", or "viewbox" when that one is empty, as (x, y, w, h); an empty rectangle when it
// has fewer than four numbers. `name` receives the attribute name it was found under.
QRectF readViewBox(const QXmlStreamAttributes &attributes, QString *name = nullptr)
{
    QStringView text;
    QString found = QStringLiteral("viewBox");
    for (const QXmlStreamAttribute &a : attributes) {
        if (a.name() == QLatin1String("viewBox"))
            text = a.value();
    }
    if (text.isEmpty()) {
        found = QStringLiteral("viewbox");
        for (const QXmlStreamAttribute &a : attributes) {
            if (a.name() == QLatin1String("viewbox"))
                text = a.value();
        }
    }
    if (name)
        *name = found;
    const QList<qreal> numbers = MvSvgValues::parseSvgNumberList(text);
    if (numbers.size() < 4)
        return {};
    return QRectF(numbers[0], numbers[1], numbers[2], numbers[3]);
}

// "width"/"height" of an svg element: a plain number, anything else (units included) 0.
double readPlainNumber(const QXmlStreamAttributes &attributes, QLatin1String name)
{
    for (const QXmlStreamAttribute &a : attributes) {
        if (a.name() == name) {
            bool ok = false;
            const double v = a.value().toDouble(&ok);
            return ok && std::isfinite(v) ? v : 0.0;
        }
    }
    return 0.0;
}

bool usable(double v)
{
    return std::isfinite(v) && v > 0;
}

void writeStart(QXmlStreamWriter &w, const QXmlStreamReader &r)
{
    // An element without a namespace stays unqualified (it falls under the default SVG
    // namespace); an empty namespace URI must not become a prefix declaration.
    if (r.namespaceUri().isEmpty())
        w.writeStartElement(r.name().toString());
    else
        w.writeStartElement(r.namespaceUri().toString(), r.name().toString());
    // Prefixed declarations are renewed under their own prefixes, so names such as
    // "xlink:href" keep the spelling renderers look for; the default one is ours.
    for (const QXmlStreamNamespaceDeclaration &d : r.namespaceDeclarations()) {
        if (!d.prefix().isEmpty() && !d.namespaceUri().isEmpty())
            w.writeNamespace(d.namespaceUri().toString(), d.prefix().toString());
    }
}

void writeAttribute(QXmlStreamWriter &w, const QXmlStreamAttribute &a, const QString &value)
{
    if (a.namespaceUri().isEmpty())
        w.writeAttribute(a.qualifiedName().toString(), value);
    else
        w.writeAttribute(a.namespaceUri().toString(), a.name().toString(), value);
}

QString joinNumbers(const QList<qreal> &numbers)
{
    QStringList texts;
    texts.reserve(numbers.size());
    for (qreal n : numbers)
        texts.append(XS::toString(n));
    return texts.join(QLatin1Char(' '));
}

// How one pass ended.
enum class Outcome {
    Done,
    NoGeometry, // no usable viewBox, item size or reference width: only colours can be replaced
    Broken,     // unreadable XML, no svg element, or nothing a writer can write
    TooLarge,   // the output outgrew its cap (entities expanded over and over)
};

// One streaming pass. With `geometry` the viewBox, the size and the widths are rescaled and
// the colours replaced; without it only the colours are replaced and everything else is copied.
class Rewriter
{
public:
    Rewriter(const QSizeF &size, const MvSvgRecolor::Style &style, bool geometry)
        : m_size(size), m_style(style), m_geometry(geometry), m_v(style.lineWidth)
    {
    }

    Outcome run(const QByteArray &svg, QByteArray *out, qsizetype limit)
    {
        QXmlStreamReader r(svg);
        QXmlStreamWriter w(out);
        w.writeDefaultNamespace(SvgNamespace);
        while (!r.atEnd()) {
            r.readNext();
            if (r.hasError())
                return Outcome::Broken;
            if (r.isStartElement()) {
                if (!element(r, w))
                    return Outcome::NoGeometry;
            } else if (r.isEndElement()) {
                if (!m_widthInEffect.isEmpty())
                    m_widthInEffect.removeLast();
                w.writeCurrentToken(r);
            } else if (r.tokenType() != QXmlStreamReader::NoToken) {
                w.writeCurrentToken(r);
            }
            if (out->size() > limit)
                return Outcome::TooLarge;
        }
        return m_sawSvg && !w.hasError() ? Outcome::Done : Outcome::Broken;
    }

    // V in geometry mode, else the style's S (the widths are copied as they are).
    double scaledWidth() const { return m_geometry ? m_v : finiteWidth(m_style.strokeWidth); }

private:
    // False when the geometry has no usable answer.
    bool element(const QXmlStreamReader &r, QXmlStreamWriter &w)
    {
        writeStart(w, r);
        const QXmlStreamAttributes attributes = r.attributes();
        QString viewBoxName;
        const bool isSvg = r.name() == QLatin1String("svg") && m_geometry;
        if (r.name() == QLatin1String("svg"))
            m_sawSvg = true;
        if (isSvg && !svgElement(attributes, w, &viewBoxName))
            return false;
        if (!m_geometry) {
            recolour(attributes, w);
            return true;
        }

        bool hasStroke = false;
        bool hasWidth = false;
        QStringView dashes;
        bool hasDashes = false;
        for (const QXmlStreamAttribute &a : attributes) {
            if (a.isDefault())
                continue;
            const QStringView name = a.name();
            if (isSvg
                && (name == QLatin1String("width") || name == QLatin1String("height")
                    || name == viewBoxName))
                continue;
            QString value = colourValue(a);
            if (name == QLatin1String("stroke")) {
                hasStroke = true;
            } else if (name == QLatin1String("stroke-width")) {
                hasWidth = true;
                const double z = MvSvgValues::parseSvgNumber(a.value());
                if (!m_refTaken) {
                    m_ref = z;
                    m_refTaken = true;
                }
                if (!usable(m_ref))
                    return false;
                value = XS::toString(z * m_v / m_ref);
            } else if (name == QLatin1String("stroke-dasharray")) {
                hasDashes = true;
                dashes = a.value();
                continue;
            }
            writeAttribute(w, a, value);
        }
        // A width inherited from an enclosing element is already scaled; only an element that
        // would otherwise draw at the default width 1 gets one.
        const bool inherited = !m_widthInEffect.isEmpty() && m_widthInEffect.last();
        if (!hasWidth && !inherited && (hasStroke || hasDashes))
            w.writeAttribute(QStringLiteral("stroke-width"), XS::toString(m_v / m_ref));
        m_widthInEffect.append(hasWidth || inherited);
        if (hasDashes) {
            QList<qreal> numbers = MvSvgValues::parseSvgNumberList(dashes);
            for (qreal &d : numbers)
                d = d - m_ref + m_v;
            w.writeAttribute(QStringLiteral("stroke-dasharray"), joinNumbers(numbers));
        }
        return true;
    }

    // The attributes with only the reference colours replaced.
    void recolour(const QXmlStreamAttributes &attributes, QXmlStreamWriter &w)
    {
        for (const QXmlStreamAttribute &a : attributes) {
            if (a.isDefault())
                continue;
            writeAttribute(w, a, colourValue(a));
        }
    }

    // The value of `a`, replaced when it is a fill or a stroke equal to its reference (the first
    // visible fill, the first stroke of any colour).
    QString colourValue(const QXmlStreamAttribute &a)
    {
        const QStringView name = a.name();
        if (name == QLatin1String("fill")) {
            const std::optional<QColor> c = readColor(a.value());
            if (c && !m_fillRef && c->alpha() > 0)
                m_fillRef = c;
            if (c && m_fillRef && *c == *m_fillRef)
                return MvSvgValues::toSvgColor(m_style.fillColor, true);
        } else if (name == QLatin1String("stroke")) {
            const std::optional<QColor> c = readColor(a.value());
            if (c && !m_strokeRef)
                m_strokeRef = c;
            if (c && m_strokeRef && *c == *m_strokeRef)
                return MvSvgValues::toSvgColor(m_style.lineColor, true);
        }
        return a.value().toString();
    }

    // Scale, V and the grown viewBox of an svg element; false when they are not usable.
    bool svgElement(const QXmlStreamAttributes &attributes, QXmlStreamWriter &w, QString *viewBoxName)
    {
        QRectF box = readViewBox(attributes, viewBoxName);
        const double l = m_style.lineWidth;
        const double s = m_style.strokeWidth;
        const double dx = box.width() - s / 2;
        const double dy = box.height() - s / 2;
        if (!usable(dx) || !usable(dy))
            return false;
        const double scale = std::min((m_size.width() - l / 2) / dx, (m_size.height() - l / 2) / dy);
        if (!usable(scale))
            return false;
        m_v = l / scale;
        if (!std::isfinite(m_v) || m_v < 0)
            return false;
        const double grow = (m_v - s) / 2;
        box.adjust(-grow, -grow, grow, grow);
        w.writeAttribute(QStringLiteral("width"), XS::toString(m_size.width()));
        w.writeAttribute(QStringLiteral("height"), XS::toString(m_size.height()));
        w.writeAttribute(*viewBoxName, joinNumbers({box.x(), box.y(), box.width(), box.height()}));
        return true;
    }

    const QSizeF m_size;
    const MvSvgRecolor::Style m_style;
    const bool m_geometry;
    double m_v;
    double m_ref = 1.0;
    bool m_refTaken = false;
    bool m_sawSvg = false;
    // Per open element: whether a stroke width is set on it or on an enclosing element.
    QList<bool> m_widthInEffect;
    std::optional<QColor> m_fillRef;
    std::optional<QColor> m_strokeRef;
};

} // namespace

qint64 MvSvgRecolor::entityExpansionBound(const QByteArray &svg)
{
    if (!svg.contains("<!ENTITY"))
        return 0;
    static const qint64 perReference = QXmlStreamReader().entityExpansionLimit();
    static const char *const predefined[] = {"amp;", "lt;", "gt;", "quot;", "apos;"};
    qint64 references = 0;
    const qsizetype n = svg.size();
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const char c = svg.at(i);
        if (c != '&' && c != '%')  // general, and parameter references in the declarations
            continue;
        const char next = svg.at(i + 1);
        if (!(std::isalpha(static_cast<unsigned char>(next)) || next == '_' || next == ':'))
            continue;  // character references, percentages
        const QByteArrayView rest = QByteArrayView(svg).sliced(i + 1);
        if (c == '&' && std::any_of(std::begin(predefined), std::end(predefined),
                                    [&](const char *name) { return rest.startsWith(name); })) {
            continue;
        }
        ++references;
    }
    return references * perReference;
}

QVariantMap MvSvgRecolor::analyse(const QByteArray &svg)
{
    if (entityExpansionBound(svg) > MaxEntityExpansion) {
        qWarning().noquote() << "[FAIL] SVG not analysed: its entity references could expand"
                             << "beyond" << MaxEntityExpansion << "characters";
        return {{QStringLiteral("viewport"), QSizeF(-1, -1)}, {QStringLiteral("viewbox"), QRectF()}};
    }
    QSizeF viewport(-1, -1);
    QRectF viewBox;
    std::optional<QColor> fill;
    std::optional<QColor> stroke;
    std::optional<double> strokeWidth;

    QXmlStreamReader r(svg);
    while (!r.atEnd() && !r.hasError()) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attributes = r.attributes();
        if (r.name() == QLatin1String("svg")) {
            viewBox = readViewBox(attributes);
            const double w = readPlainNumber(attributes, QLatin1String("width"));
            const double h = readPlainNumber(attributes, QLatin1String("height"));
            const bool noSize = std::abs(w) <= 1e-12 || std::abs(h) <= 1e-12;
            viewport = noSize ? viewBox.size() : QSizeF(w, h);
        }
        for (const QXmlStreamAttribute &a : attributes) {
            const QStringView name = a.name();
            if (name == QLatin1String("fill") && !fill) {
                const std::optional<QColor> c = readColor(a.value());
                if (c && c->alpha() > 0)
                    fill = c;
            } else if (name == QLatin1String("stroke") && !stroke) {
                stroke = readColor(a.value());
            } else if (name == QLatin1String("stroke-width") && !strokeWidth) {
                strokeWidth = MvSvgValues::parseSvgNumber(a.value());
            }
        }
    }

    QVariantMap result;
    result.insert(QStringLiteral("viewport"), viewport);
    result.insert(QStringLiteral("viewbox"), viewBox);
    if (fill)
        result.insert(QStringLiteral("fill"), *fill);
    if (stroke)
        result.insert(QStringLiteral("stroke"), *stroke);
    if (strokeWidth)
        result.insert(QStringLiteral("stroke-width"), *strokeWidth);
    return result;
}

qsizetype MvSvgRecolor::outputLimit(qsizetype inputSize)
{
    return inputSize * MaxGrowth + MaxGrowthSlack;
}

MvSvgRecolor::Result MvSvgRecolor::rewrite(const QByteArray &svg, const QSizeF &size,
                                           const Style &style)
{
    if (svg.isEmpty())
        return {QByteArray(), finiteWidth(style.strokeWidth), false};
    if (entityExpansionBound(svg) > MaxEntityExpansion) {
        qWarning().noquote() << "[FAIL] SVG not recoloured: its entity references could expand"
                             << "beyond" << MaxEntityExpansion << "characters";
        return {svg, finiteWidth(style.strokeWidth), false, true};
    }
    const qsizetype limit = outputLimit(svg.size());
    for (const bool geometry : {true, false}) {
        QByteArray out;
        out.reserve(svg.size() + svg.size() / 8);
        Rewriter rewriter(size, style, geometry);
        switch (rewriter.run(svg, &out, limit)) {
        case Outcome::Done:
            return {out, rewriter.scaledWidth(), true};
        case Outcome::NoGeometry:
            continue; // once more, replacing only the colours
        case Outcome::TooLarge:
            qWarning().noquote() << "[FAIL] SVG not recoloured: it expands beyond" << limit
                                 << "bytes from" << svg.size();
            return {svg, finiteWidth(style.strokeWidth), false, true};
        case Outcome::Broken:
            return {svg, finiteWidth(style.strokeWidth), false};
        }
    }
    return {svg, finiteWidth(style.strokeWidth), false};
}
