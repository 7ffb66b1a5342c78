// QPainter on a NanoPaintDevice: the device's metrics, and what the engine makes of painter
// calls, seen in the geometry nodes it builds for an item in a real window.

#include "NanoMaterial.h"
#include "NanoPaintDevice.h"
#include "NanoTessellator.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSGGeometryNode>
#include <QScreen>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Makes the protected metric() callable.
class ProbeDevice : public NanoPaintDevice
{
public:
    using NanoPaintDevice::NanoPaintDevice;
    // Takes a plain int so that a test can also ask for a number that is no PaintDeviceMetric,
    // such as 99.
    int value(int m) const { return metric(PaintDeviceMetric(m)); }
};

// Material names of the nodes under root, in order ("_fill", "_stroke" per draw).
QStringList drawNames(QSGNode *root)
{
    QStringList names;
    // A null root gives an empty list, so no node at all and a root without children both count as
    // nothing drawn.
    for (QSGNode *c = root ? root->firstChild() : nullptr; c; c = c->nextSibling()) {
        // The casts are unchecked: root must come from a NanoPaintDevice's painter, whose child
        // nodes are taken to be geometry nodes with a NanoMaterial.
        auto *node = static_cast<QSGGeometryNode *>(c);
        auto *material = static_cast<NanoMaterial *>(node->material());
        const QString name = material ? material->name() : QString();
        // Neighbours with the same name collapse into one entry, so a fill split over several
        // nodes reads as one "_fill". Two fills in a row would also read as one.
        if (names.isEmpty() || names.last() != name)
            names << name;
    }
    return names;
}

} // namespace

// The tests share one window and one item but build a device of their own each time. Painter calls
// reach the device's engine, and once the painter has ended, paintNode() returns the geometry,
// which drawNames() reduces to the order of fills and strokes.
class TestNanoPaintDevice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void metrics_data();
    void metrics();
    void unknownMetricIsZero();
    void paintedCalls_data();
    void paintedCalls();
    void zeroWidthPenDrawsNoStroke();

private:
    std::unique_ptr<QQuickWindow> m_window;
    // Owned by the window's content item, so it goes when m_window is reset.
    QQuickItem *m_item = nullptr;
};

void TestNanoPaintDevice::initTestCase()
{
    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(200, 200);
    m_item = new QQuickItem(m_window->contentItem());
    // The fractions tell truncating from rounding: a width of 150.7 must be reported as 150, not
    // 151.
    m_item->setSize(QSizeF(150.7, 80.2));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->grabWindow();  // the scene graph exists from here on
}

void TestNanoPaintDevice::cleanupTestCase()
{
    m_window.reset();
}

void TestNanoPaintDevice::metrics_data()
{
    QTest::addColumn<int>("metric");
    QTest::addColumn<int>("expected");
    const QScreen *screen = m_window->screen();
    // Leaves before the screen is used for the resolutions the expected values are computed from.
    QVERIFY(screen);
    const double dpiX = screen->logicalDotsPerInchX();
    const double dpiY = screen->logicalDotsPerInchY();
    QTest::newRow("width, truncated") << int(QPaintDevice::PdmWidth) << 150;
    QTest::newRow("height, truncated") << int(QPaintDevice::PdmHeight) << 80;
    // Millimetres come from the untruncated size and are rounded: at 96 dpi, 150.7 * 25.4 / 96 =
    // 39.87 gives 40.
    QTest::newRow("width in mm") << int(QPaintDevice::PdmWidthMM) << int(std::lround(150.7 * 25.4 / dpiX));
    QTest::newRow("height in mm") << int(QPaintDevice::PdmHeightMM) << int(std::lround(80.2 * 25.4 / dpiY));
    QTest::newRow("colours") << int(QPaintDevice::PdmNumColors) << -1;
    QTest::newRow("depth") << int(QPaintDevice::PdmDepth) << 32;
    QTest::newRow("dpi across") << int(QPaintDevice::PdmDpiX) << int(dpiX);
    QTest::newRow("physical dpi down") << int(QPaintDevice::PdmPhysicalDpiY) << int(screen->physicalDotsPerInchY());
    QTest::newRow("pixel ratio") << int(QPaintDevice::PdmDevicePixelRatio) << 1;
    // Qt passes this ratio as a fixed-point number scaled by 65536, so 65536 stands for the ratio
    // 1 of the row above.
    QTest::newRow("scaled pixel ratio") << int(QPaintDevice::PdmDevicePixelRatioScaled) << 65536;
}

void TestNanoPaintDevice::metrics()
{
    QFETCH(int, metric);
    QFETCH(int, expected);
    ProbeDevice device(m_item, nullptr);
    QCOMPARE(device.value(metric), expected);
}

void TestNanoPaintDevice::unknownMetricIsZero()
{
    ProbeDevice device(m_item, nullptr);
    // Has to be set up before the call, and fails the test if the warning does not come.
    QTest::ignoreMessage(QtWarningMsg, "[SKIP] NanoPaintDevice unhandled metric 99");
    QCOMPARE(device.value(99), 0);
}

void TestNanoPaintDevice::paintedCalls_data()
{
    using Paint = std::function<void(QPainter &)>;
    QTest::addColumn<Paint>("paint");
    QTest::addColumn<QStringList>("draws");

    // The lambdas run later, in paintedCalls(), when this function has returned, so they capture
    // the points by value.
    const QPolygonF zigzag{{10, 10}, {60, 50}, {110, 10}};
    // The brush is set on purpose: an open line must not be filled even when one is active.
    QTest::newRow("polyline with a brush: stroke only")
        << Paint([=](QPainter &p) {
               p.setBrush(Qt::red);
               p.setPen(QPen(Qt::blue, 3));
               p.drawPolyline(zigzag);
           })
        << QStringList{"_stroke"};
    // The order matters, since the stroke has to lie on top of the fill.
    QTest::newRow("polygon: fill, then stroke")
        << Paint([=](QPainter &p) {
               p.setBrush(Qt::red);
               p.setPen(QPen(Qt::blue, 3));
               p.drawPolygon(zigzag);
           })
        << QStringList{"_fill", "_stroke"};
    QTest::newRow("rectangle through the path route")
        << Paint([](QPainter &p) {
               // A QPainter starts with a solid black pen, which would add a stroke to the
               // expected list.
               p.setPen(Qt::NoPen);
               p.setBrush(Qt::red);
               p.drawRect(QRectF(5, 5, 40, 30));
           })
        << QStringList{"_fill"};
    QTest::newRow("no pen, no brush: nothing")
        << Paint([](QPainter &p) {
               p.setPen(Qt::NoPen);
               p.setBrush(Qt::NoBrush);
               p.drawEllipse(QRectF(5, 5, 40, 30));
           })
        << QStringList{};
    QTest::newRow("fully transparent by opacity: nothing")
        << Paint([](QPainter &p) {
               // Brush and pen are both set, so only the opacity can be the reason that nothing is
               // drawn.
               p.setOpacity(0);
               p.setBrush(Qt::red);
               p.setPen(QPen(Qt::blue, 3));
               p.drawEllipse(QRectF(5, 5, 40, 30));
           })
        << QStringList{};
    QTest::newRow("pixmap and image: dropped")
        << Paint([](QPainter &p) {
               QImage image(4, 4, QImage::Format_ARGB32);
               image.fill(Qt::red);
               p.drawImage(QPointF(1, 1), image);
               p.drawTiledPixmap(QRectF(0, 0, 20, 20), QPixmap::fromImage(image));
           })
        << QStringList{};
}

void TestNanoPaintDevice::paintedCalls()
{
    QFETCH(std::function<void(QPainter &)>, paint);
    QFETCH(QStringList, draws);
    NanoPaintDevice device(m_item, nullptr);
    QPainter painter(&device);
    paint(painter);
    // The painter is ended before the nodes are collected, so that the drawing is complete.
    painter.end();
    // No scene graph takes this node over, so the test owns it; deleting the root deletes its
    // children too.
    std::unique_ptr<QSGNode> root(device.engine().painter().paintNode());
    QCOMPARE(drawNames(root.get()), draws);
}

void TestNanoPaintDevice::zeroWidthPenDrawsNoStroke()
{
    NanoPaintDevice device(m_item, nullptr);
    QPainter painter(&device);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::blue, 0));
    // An uneven scale, so that a width derived from either axis would show; zero has to stay zero.
    painter.scale(3, 2);
    painter.drawLine(QLineF(0, 0, 50, 20));
    // Read after the line is drawn, when both the pen and the scale have reached the engine.
    QCOMPARE(device.engine().painter().tessellator()->state().strokeWidth, 0.0f);
    painter.end();
    std::unique_ptr<QSGNode> root(device.engine().painter().paintNode());
    QCOMPARE(drawNames(root.get()), QStringList{});
}

#include "MvTestFamily.h"
MV_TEST_MAIN(TestNanoPaintDevice)
#include "tst_nanopaintdevice.moc"
