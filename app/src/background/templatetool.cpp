// Build-time tool: draws the previews of the background templates, the transparency pattern and
// the background style icons as SVG files, or the full pictures as PNG files for a look at them.
//
//   templatetool <output folder>                   previews and icons
//   templatetool --png <width> <height> <folder>   every template as <folder>/<name>.png

#include "MvTemplatePainter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QSvgGenerator>
#include <QTextStream>

#include <cstdio>
#include <functional>

namespace {

const QSize PreviewSize(320, 180);
constexpr int IconSide = 36;

bool writeSvg(const QString &path, const QSize &size, const std::function<void(QPainter &)> &draw)
{
    QSvgGenerator generator;
    generator.setFileName(path);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    QPainter painter;
    if (!painter.begin(&generator)) {
        std::fprintf(stderr, "can not write %s\n", qPrintable(path));
        return false;
    }
    draw(painter);
    return painter.end();
}

int writeVectors(const QString &folder)
{
    const QDir out(folder);
    if (!out.mkpath(QStringLiteral("Preview"))) {
        std::fprintf(stderr, "can not make %s/Preview\n", qPrintable(folder));
        return 1;
    }
    bool ok = true;
    for (const QString &name : MvTemplatePainter::names()) {
        ok &= writeSvg(out.filePath(QStringLiteral("Preview/%1_s.svg").arg(name)), PreviewSize,
                       [&name](QPainter &p) { MvTemplatePainter::paint(p, name, PreviewSize); });
    }
    // One tile: the views repeat it.
    const QSize tile(48, 48);
    ok &= writeSvg(out.filePath(QStringLiteral("Preview/transparent_bg_big.svg")), tile,
                   [&tile](QPainter &p) { MvTemplatePainter::paintTransparencyPattern(p, tile); });
    for (const QString &style : MvTemplatePainter::styleNames()) {
        ok &= writeSvg(out.filePath(QStringLiteral("bg_icon_%1.svg").arg(style)), QSize(IconSide, IconSide),
                       [&style](QPainter &p) { MvTemplatePainter::paintStyleIcon(p, style, IconSide); });
    }
    return ok ? 0 : 1;
}

int writePictures(const QSize &size, const QString &folder)
{
    if (size.isEmpty() || !QDir().mkpath(folder)) {
        std::fprintf(stderr, "bad size or folder\n");
        return 1;
    }
    qint64 bytes = 0;
    QElapsedTimer timer;
    timer.start();
    for (const QString &name : MvTemplatePainter::names()) {
        const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
        if (!MvTemplatePainter::render(name, size).save(path)) {
            std::fprintf(stderr, "can not write %s\n", qPrintable(path));
            return 1;
        }
        bytes += QFileInfo(path).size();
    }
    std::printf("%lld templates, %lld bytes, %lld ms\n", static_cast<long long>(MvTemplatePainter::names().size()),
                static_cast<long long>(bytes), static_cast<long long>(timer.elapsed()));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Text needs fonts, fonts need a platform; no display is needed at build time.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 2)
        return writeVectors(args.at(1));
    if (args.size() == 5 && args.at(1) == QLatin1String("--png"))
        return writePictures(QSize(args.at(2).toInt(), args.at(3).toInt()), args.at(4));
    std::fprintf(stderr, "usage: templatetool <folder> | --png <width> <height> <folder>\n");
    return 2;
}
