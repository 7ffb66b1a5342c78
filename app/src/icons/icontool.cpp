// Build-time tool: writes the button icons named in the icon list as SVG files, each in the
// normal and the selected colour of the style (or once, in the normal colour; or also in the
// light colour, for faces that are dark or blue in some state), from one source:
//
//   shape:<kind>[:<argument>]   the outline the shape pop inserts, drawn by the same code
//                               (polygon:<sides>, oval, line, or preset:<MvPresetOutlines name>)
//   set:<name>                  a line icon of the installed icon set (outline/<name>.svg)
//   own:<name>                  one of our own drawings (<own folder>/<name>.svg)
//
// Every source draws in "currentColor" on a 24 x 24 grid with a 1.8 stroke, round caps and
// joins, as the main toolbar's icons do; the tool puts the style's colours in and checks that
// each written file is a valid, non-empty picture.
//
//   icontool <icon list> <MVLStyle.qml> <icon set folder> <own folder> <output folder>

#include "KelboPolygon.h"
#include "MvPresetOutlines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTextStream>

#include <cstdio>
#include <optional>

namespace {

// The grid of every icon and the box a shape outline is fitted into.
const QString SvgHead = QStringLiteral(
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\" "
    "fill=\"none\" stroke=\"currentColor\" stroke-width=\"1.8\" stroke-linecap=\"round\" "
    "stroke-linejoin=\"round\">");
const QRectF ShapeBox(3, 3, 18, 18);

struct IconEntry
{
    QString target; // under the output folder, without the state and ".svg"
    QString source;
    bool plain = false; // one file, "<target>.svg", in the normal colour
    bool light = false; // also "<target>_light.svg", in the light colour
    int line = 0;
};

struct StyleColors
{
    QString normal;
    QString selected;
    QString light;
};

void fail(const QString &message)
{
    std::fprintf(stderr, "icontool: %s\n", qPrintable(message));
}

std::optional<QString> readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

// "#ff4a6ee4" (QML's #AARRGGBB) or "#4a6ee4" as "#4a6ee4"; opaque colours only.
QString styleColor(const QString &style, const QString &name)
{
    const QRegularExpression re(QStringLiteral("property color %1:\\s*\"#(?:ff)?([0-9a-fA-F]{6})\"")
                                    .arg(name));
    const QRegularExpressionMatch match = re.match(style);
    return match.hasMatch() ? QLatin1Char('#') + match.captured(1).toLower() : QString();
}

std::optional<StyleColors> readColors(const QString &stylePath)
{
    const std::optional<QString> style = readText(stylePath);
    if (!style) {
        fail(QStringLiteral("can not read %1").arg(stylePath));
        return std::nullopt;
    }
    StyleColors colors{styleColor(*style, QStringLiteral("iconNormalColor")),
                       styleColor(*style, QStringLiteral("iconSelectedColor")),
                       styleColor(*style, QStringLiteral("iconLightColor"))};
    if (colors.normal.isEmpty() || colors.selected.isEmpty() || colors.light.isEmpty()) {
        fail(QStringLiteral("%1 names no opaque iconNormalColor, iconSelectedColor and iconLightColor")
                 .arg(stylePath));
        return std::nullopt;
    }
    return colors;
}

std::optional<QList<IconEntry>> readList(const QString &path)
{
    const std::optional<QString> text = readText(path);
    if (!text) {
        fail(QStringLiteral("can not read %1").arg(path));
        return std::nullopt;
    }
    QList<IconEntry> entries;
    const QStringList lines = text->split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).section(QLatin1Char('#'), 0, 0).trimmed();
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split(QRegularExpression(QStringLiteral("\\s+")));
        const bool plain = fields.size() == 3 && fields.at(2) == QLatin1String("plain");
        const bool light = fields.size() == 3 && fields.at(2) == QLatin1String("light");
        if ((fields.size() != 2 && !plain && !light) || fields.at(0).contains(QLatin1String(".."))) {
            fail(QStringLiteral("%1:%2: expected \"<target> <source> [plain|light]\"").arg(path).arg(i + 1));
            return std::nullopt;
        }
        entries.append({fields.at(0), fields.at(1), plain, light, i + 1});
    }
    return entries;
}

QString number(qreal value)
{
    return QString::number(value, 'f', 2);
}

QString polygonSvg(const QPolygonF &outline)
{
    QString d;
    for (qsizetype i = 0; i < outline.size(); ++i) {
        d += (i == 0 ? QStringLiteral("M") : QStringLiteral(" L")) + number(outline.at(i).x())
             + QLatin1Char(' ') + number(outline.at(i).y());
    }
    return SvgHead + QStringLiteral("<path d=\"%1 Z\"/></svg>\n").arg(d);
}

// The outline of a shape of the shape pop in the icon's box, as the canvas makes it.
std::optional<QString> shapeSvg(const QString &spec)
{
    const QString kind = spec.section(QLatin1Char(':'), 0, 0);
    const QString argument = spec.section(QLatin1Char(':'), 1);
    if (kind == QLatin1String("oval")) {
        return SvgHead + QStringLiteral("<ellipse cx=\"%1\" cy=\"%2\" rx=\"%3\" ry=\"%4\"/></svg>\n")
                             .arg(number(ShapeBox.center().x()), number(ShapeBox.center().y()),
                                  number(ShapeBox.width() / 2), number(ShapeBox.height() * 0.4));
    }
    if (kind == QLatin1String("line")) {
        return SvgHead + QStringLiteral("<path d=\"M%1 %2 L%3 %4\"/></svg>\n")
                             .arg(number(ShapeBox.left()), number(ShapeBox.bottom()),
                                  number(ShapeBox.right()), number(ShapeBox.top()));
    }
    QPolygonF outline;
    if (kind == QLatin1String("polygon"))
        outline = KelboPolygon::polygonFromRegular(ShapeBox, argument.toInt());
    else if (kind == QLatin1String("preset"))
        outline = MvPresetOutlines::outline(argument, ShapeBox);
    if (KelboPolygon::isClosed(outline))
        outline.removeLast();
    if (outline.size() < 2)
        return std::nullopt;
    return polygonSvg(outline);
}

// An icon of the set, brought onto our grid: its invisible sizing box, classes and own stroke
// width go; its currentColor stays for the state colours.
QString fromIconSet(QString svg)
{
    svg.remove(QRegularExpression(QStringLiteral("<path stroke=\"none\" d=\"M0 0h24v24H0z\" fill=\"none\"\\s*/>")));
    svg.remove(QRegularExpression(QStringLiteral("\\s+class=\"[^\"]*\"")));
    svg.replace(QRegularExpression(QStringLiteral("stroke-width=\"[0-9.]+\"")),
                QStringLiteral("stroke-width=\"1.8\""));
    return svg;
}

std::optional<QString> sourceSvg(const IconEntry &entry, const QDir &iconSet, const QDir &own)
{
    const QString kind = entry.source.section(QLatin1Char(':'), 0, 0);
    const QString name = entry.source.section(QLatin1Char(':'), 1);
    if (kind == QLatin1String("shape"))
        return shapeSvg(name);
    if (kind == QLatin1String("set")) {
        const std::optional<QString> svg = readText(iconSet.filePath(name + QStringLiteral(".svg")));
        return svg ? std::optional<QString>(fromIconSet(*svg)) : std::nullopt;
    }
    if (kind == QLatin1String("own"))
        return readText(own.filePath(name + QStringLiteral(".svg")));
    return std::nullopt;
}

// Valid, and it leaves paint on a 48-pixel square.
bool isDrawable(const QByteArray &svg)
{
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return false;
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
        }
    }
    return false;
}

bool writeIcon(const QString &path, const QString &svg, const QString &color)
{
    QString painted = svg;
    painted.replace(QLatin1String("currentColor"), color);
    const QByteArray bytes = painted.toUtf8();
    if (!isDrawable(bytes)) {
        fail(QStringLiteral("%1 would not be a drawable picture").arg(path));
        return false;
    }
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        fail(QStringLiteral("can not write %1").arg(path));
        return false;
    }
    return true;
}

bool writeEntry(const IconEntry &entry, const QString &svg, const StyleColors &colors, const QDir &out)
{
    const QString base = out.filePath(entry.target);
    if (entry.plain)
        return writeIcon(base + QStringLiteral(".svg"), svg, colors.normal);
    return writeIcon(base + QStringLiteral("_normal.svg"), svg, colors.normal)
           && writeIcon(base + QStringLiteral("_select.svg"), svg, colors.selected)
           && (!entry.light || writeIcon(base + QStringLiteral("_light.svg"), svg, colors.light));
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6) {
        fail(QStringLiteral("usage: icontool <icon list> <MVLStyle.qml> <icon set folder> "
                            "<own folder> <output folder>"));
        return 2;
    }
    const QDir iconSet(args.at(3));
    if (!iconSet.exists()) {
        fail(QStringLiteral("the icon set is not installed at %1 (scripts/install-deps.sh installs it)")
                 .arg(args.at(3)));
        return 1;
    }
    const std::optional<QList<IconEntry>> entries = readList(args.at(1));
    const std::optional<StyleColors> colors = readColors(args.at(2));
    if (!entries || !colors)
        return 1;
    const QDir own(args.at(4));
    const QDir out(args.at(5));
    bool ok = true;
    for (const IconEntry &entry : *entries) {
        const std::optional<QString> svg = sourceSvg(entry, iconSet, own);
        if (!svg) {
            fail(QStringLiteral("%1:%2: no picture for %3 from %4")
                     .arg(args.at(1)).arg(entry.line).arg(entry.target, entry.source));
            ok = false;
            continue;
        }
        ok &= writeEntry(entry, *svg, *colors, out);
    }
    return ok ? 0 : 1;
}
