// The ruler and the set square opened by their host over a real canvas on an X server: their
// painted ticks land in the frame where their layout puts them.

#include "MvRulerLayout.h"
#include "PixelWindow.h"
#include "QmlWarnings.h"
#include "TestAppContext.h"

#include <QImage>
#include <QQmlProperty>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

// The middle of each run of tick-coloured pixels along row `y` of `frame`, from x0 to x1. A
// pixel is tick-coloured when it is blue by at least `blueness` over its red, with red below
// `maxRed`: the ticks' blue (74, 110, 228), also where antialiasing halves a thin tick over a
// pale background, never the pale guide lines, the tinted band or the page.
QList<double> tickColumns(const QImage &frame, int y, int x0, int x1, int maxRed, int blueness)
{
    QList<double> columns;
    int runStart = -1;
    for (int x = std::max(0, x0); x <= std::min(frame.width() - 1, x1) + 1; ++x) {
        const QColor c = x <= std::min(frame.width() - 1, x1) ? frame.pixelColor(x, y) : QColor(Qt::white);
        const bool isTick = c.red() < maxRed && c.blue() - c.red() > blueness;
        if (isTick && runStart < 0)
            runStart = x;
        if (!isTick && runStart >= 0) {
            columns.append((runStart + x - 1) / 2.0);
            runStart = -1;
        }
    }
    return columns;
}

// The expected columns (window x) that no found column lies within `tolerance` of.
QList<double> missing(const QList<double> &expected, const QList<double> &found, double tolerance)
{
    QList<double> absent;
    for (double x : expected) {
        const bool seen = std::any_of(found.cbegin(), found.cend(),
                                      [&](double f) { return std::abs(f - x) <= tolerance; });
        if (!seen)
            absent.append(x);
    }
    return absent;
}

} // namespace

class StationeryPixels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void rulerTicks();
    void setSquareTicks();

private:
    QQuickItem *tool(const char *name) const;
    QImage openAndGrab(const char *open, const char *name);

    QTemporaryDir m_home;
    std::unique_ptr<PixelWindow> m_window;
};

void StationeryPixels::initTestCase()
{
    QVERIFY(m_home.isValid());
    installTestAppContext(m_home.path());
    m_window = std::make_unique<PixelWindow>();
    const QUrl here = QUrl::fromLocalFile(QStringLiteral(QUICK_TEST_SOURCE_DIR "/pixels.qml"));
    QVERIFY2(m_window->load("import QtQuick\nStationeryScene {}\n", here), qPrintable(m_window->errorString()));
    QVERIFY(m_window->show(QSize(1920, 1080)));
}

void StationeryPixels::cleanupTestCase()
{
    if (m_window)
        m_window->close();
    m_window.reset();
}

QQuickItem *StationeryPixels::tool(const char *name) const
{
    auto *tools = qvariant_cast<QObject *>(m_window->root()->property("tools"));
    return tools ? qvariant_cast<QQuickItem *>(tools->property(name)) : nullptr;
}

QImage StationeryPixels::openAndGrab(const char *open, const char *name)
{
    auto *tools = qvariant_cast<QObject *>(m_window->root()->property("tools"));
    if (!tools)
        return {};
    QMetaObject::invokeMethod(tools, "closeAllTools");
    QMetaObject::invokeMethod(tools, open);
    QQuickItem *item = tool(name);
    if (!item || !item->isVisible())
        return {};
    m_window->grab();  // the first frame lays the scale out
    return m_window->grab();
}

// The ruler's ticks, top edge, where its layout puts them after its first paint.
void StationeryPixels::rulerTicks()
{
    const QImage frame = openAndGrab("openRuler", "ruler");
    QVERIFY(!frame.isNull());
    QQuickItem *ruler = tool("ruler");
    const QPointF origin = ruler->mapToScene(QPointF(0, 0));
    const MvRulerLayout layout = MvRulerLayout::compute(ruler->size(), 0);
    QVERIFY(layout.hasScale());

    QList<double> expected;
    for (double x : layout.tickPositions())
        expected.append(origin.x() + x);
    // Tick 0 and the last tick sit on the margins' borders; the inner ones stand alone.
    expected = expected.mid(1, expected.size() - 2);

    const int row = int(std::round(origin.y() + 2));
    // The ruler's pale guide lines (165, 183, 242) run along the rows near its edges.
    const QList<double> found = tickColumns(frame, row, int(origin.x()), int(origin.x() + ruler->width()),
                                            150, 80);
    const QList<double> absent = missing(expected, found, 1.0);
    if (!absent.isEmpty())
        frame.save(QDir(QStringLiteral(QUICK_TEST_BINARY_DIR)).filePath(QStringLiteral("ruler-actual.png")));
    QVERIFY2(absent.isEmpty(), qPrintable(QStringLiteral("no tick near x = %1 (row %2)")
                                          .arg(QString::number(absent.value(0)), QString::number(row))));
}

// The widened set square paints its millimetre scale from the middle of its long edge, one
// millimetre being 6 units.
void StationeryPixels::setSquareTicks()
{
    const QImage frame = openAndGrab("openSetSquare", "setSquare");
    QVERIFY(!frame.isNull());
    QQuickItem *square = tool("setSquare");
    QVERIFY(QQmlProperty::read(square, QStringLiteral("canStretch")).toBool());
    const QPointF origin = square->mapToScene(QPointF(0, 0));
    const double w = square->width();
    const double unit = 6.0;
    const double limit = w * 0.975;

    // The half disc that marks the turning point covers the ticks next to the middle.
    const double disc = square->findChild<QQuickItem *>(QStringLiteral("setSquareTurningPoint"))->width() / 2;
    QList<double> expected;
    for (int j = 1; w / 2 + unit * j < limit; ++j) {
        if (unit * j <= disc + 1)
            continue;
        expected.append(origin.x() + w / 2 + unit * j);
        expected.append(origin.x() + w / 2 - unit * j);
    }
    const int row = int(std::round(origin.y() + 3));
    // One-pixel millimetre ticks on whole pixels are spread over two columns at half strength.
    const QList<double> found = tickColumns(frame, row, int(origin.x()), int(origin.x() + w), 200, 60);
    const QList<double> absent = missing(expected, found, 1.0);
    if (!absent.isEmpty())
        frame.save(QDir(QStringLiteral(QUICK_TEST_BINARY_DIR)).filePath(QStringLiteral("setsquare-actual.png")));
    QVERIFY2(absent.isEmpty(), qPrintable(QStringLiteral("no tick near x = %1 (row %2)")
                                          .arg(QString::number(absent.value(0)), QString::number(row))));
}

QTEST_MAIN(StationeryPixels)

#include "tst_stationerypixels.moc"
