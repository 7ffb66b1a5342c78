// Build-time tool: draws the colour wheel picture with the wheel's own script, so that the
// picture and the colour picked at a point can never disagree.
//
//   colorwheeltool <script MVLColorWheel.js> <output.png> [<side>]

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QJSEngine>
#include <QJSValue>
#include <QTextStream>

#include <cmath>
#include <cstdio>

namespace {

constexpr int DefaultSide = 480;
// Samples per pixel edge along the rim, for a smooth edge.
constexpr int RimSamples = 4;

QString readScript(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    // ".pragma library" is a QML directive, not JavaScript.
    text.replace(QStringLiteral(".pragma library"), QString());
    return text;
}

// Coverage of the pixel (x, y) by the disc of radius r centred at (r, r).
double coverage(int x, int y, double r)
{
    int inside = 0;
    for (int i = 0; i < RimSamples; ++i) {
        for (int j = 0; j < RimSamples; ++j) {
            const double dx = x + (i + 0.5) / RimSamples - r;
            const double dy = y + (j + 0.5) / RimSamples - r;
            if (dx * dx + dy * dy <= r * r)
                ++inside;
        }
    }
    return double(inside) / (RimSamples * RimSamples);
}

}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: colorwheeltool <MVLColorWheel.js> <output.png> [<side>]\n");
        return 2;
    }
    const QString script = readScript(args.at(1));
    if (script.isEmpty()) {
        std::fprintf(stderr, "can not read %s\n", qPrintable(args.at(1)));
        return 1;
    }
    const int side = args.size() > 3 ? args.at(3).toInt() : DefaultSide;
    if (side < 16 || side > 4096) {
        std::fprintf(stderr, "side out of range: %d\n", side);
        return 2;
    }

    QJSEngine engine;
    const QJSValue loaded = engine.evaluate(script, args.at(1));
    if (loaded.isError()) {
        std::fprintf(stderr, "%s\n", qPrintable(loaded.toString()));
        return 1;
    }
    QJSValue pick = engine.globalObject().property(QStringLiteral("pick"));
    if (!pick.isCallable()) {
        std::fprintf(stderr, "the script has no pick()\n");
        return 1;
    }

    const double radius = side / 2.0;
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const double cover = coverage(x, y, radius);
            if (cover <= 0)
                continue;
            // The colour picked at the pixel's centre at full brightness.
            const QJSValue picked = pick.call({x + 0.5, y + 0.5, radius, 255});
            const int red = picked.property(QStringLiteral("red")).toInt();
            const int green = picked.property(QStringLiteral("green")).toInt();
            const int blue = picked.property(QStringLiteral("blue")).toInt();
            image.setPixel(x, y, qRgba(red, green, blue, int(std::lround(cover * 255))));
        }
    }
    if (!image.save(args.at(2), "PNG")) {
        std::fprintf(stderr, "can not write %s\n", qPrintable(args.at(2)));
        return 1;
    }
    return 0;
}
