/*
 * Renders a row of small QML shapes in a real window and checks single pixels of the grabbed
 * image, then checks when a shape's paint handler runs again. The scene is loaded once and shared
 * by all slots. The handler of the solid shape raises a counter on the root item, which C++ reads
 * as a property: moving or scaling must leave it alone, while a resize, or an update after a scale
 * change, must raise it by exactly one.
 */
#include "PixelWindow.h"

#include <QQuickItem>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

// Links in the statically built QML plugin; without it the scene's import of Mirvale.Views could
// not be resolved in this program.
Q_IMPORT_QML_PLUGIN(Mirvale_ViewsPlugin)

namespace {

// Shapes side by side, each painting one thing the pixel checks sample.
const char *const kScene = R"QML(
import QtQuick
import Mirvale.Views

Rectangle {
    width: 320; height: 80
    color: "white"
    property alias solid: solid
    property int solidPaints: 0

    NanoShape {
        id: solid
        x: 0; y: 0; width: 40; height: 40
        onPaint: (p) => {
            solidPaints += 1
            p.beginPath()
            p.addRect(0, 0, width, height)
            p.setFillStyle("#ff0000")
            p.fill()
        }
    }
    NanoShape {
        x: 40; y: 0; width: 40; height: 40
        onPaint: (p) => {
            p.beginPath()
            p.addRect(0, 0, 40, 40)
            p.setFillStyle(p.linearGradient("#ff0000", "#0000ff", 0, 0, 40, 0))
            p.fill()
        }
    }
    NanoShape {
        x: 80; y: 0; width: 80; height: 40
        onPaint: (p) => {
            p.beginPath()
            p.moveTo(0, 20)
            p.lineTo(80, 20)
            p.setStrokeWidth(6)
            p.setDashPattern([2, 2])
            p.setStrokeStyle(Qt.rgba(0, 0, 0, 1))
            p.stroke()
        }
    }
    NanoShape {
        x: 160; y: 0; width: 40; height: 40
        onPaint: (p) => {
            p.beginPath()
            p.addRect(0, 0, 40, 40)
            p.addRect(10, 10, 20, 20)
            p.asInverted()
            p.setFillStyle("#00ff00")
            p.fill()
        }
    }
    NanoShape {
        x: 200; y: 0; width: 40; height: 40
        onPaint: (p) => {
            p.beginPath()
            p.addRect(10.5, 5, 20, 30)
            p.setFillStyle("#000000")
            p.fill()
        }
    }
    NanoShape {
        x: 240; y: 0; width: 40; height: 40
        onPaint: (p) => {
            p.beginPath()
            p.addRect(0, 0, 40, 40)
            p.setFillStyle(p.imagePattern("qrc:/nanotest/data/pattern4x4.png", Qt.rect(0, 0, 40, 40)))
            p.fill()
        }
    }
}
)QML";

} // namespace

// The slots share one scene and run in declared order. The move test leaves the solid shape at x =
// 2 with width 30, so later slots must not rely on its first geometry.
class TestNanoShape : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void samples_data();
    void samples();
    void antialiasedEdgeIsPartlyCovered();
    void moveDoesNotRepaintButResizeDoes();
    void zoomRecordsAgainOnUpdate();

private:
    PixelWindow m_pixels;
    QQuickItem *m_root = nullptr;
};

void TestNanoShape::initTestCase()
{
    // If a check fails in here, Qt Test skips the test slots, so they can use m_root without
    // testing it.
    m_root = m_pixels.load(kScene, QUrl(QStringLiteral("qrc:/nanotest/scene.qml")));
    QVERIFY2(m_root, qPrintable(m_pixels.errorString()));
    QVERIFY(m_pixels.show(QSize(320, 80)));
}

void TestNanoShape::cleanupTestCase()
{
    m_pixels.close();
    m_root = nullptr;
}

void TestNanoShape::samples_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QColor>("colour");

    QTest::newRow("solid fill") << QPoint(20, 20) << QColor(Qt::red);
    // Pixels 40 and 79 are the first and last columns of the shape, half a unit from the ends of
    // the gradient, so nearly pure red and blue are expected.
    QTest::newRow("gradient start") << QPoint(40, 20) << QColor(Qt::red);
    QTest::newRow("gradient end") << QPoint(79, 20) << QColor(Qt::blue);
    // Width 6 with the pattern [2, 2] gives 12 on and 12 off from x = 80: a dash to 92, a gap to
    // 104, a dash to 116. The three samples are the middles of these pieces.
    QTest::newRow("first dash (12 units on)") << QPoint(86, 20) << QColor(Qt::black);
    QTest::newRow("dashed gap") << QPoint(98, 20) << QColor(Qt::white);
    QTest::newRow("second dash") << QPoint(110, 20) << QColor(Qt::black);
    QTest::newRow("hole left open") << QPoint(180, 20) << QColor(Qt::white);
    QTest::newRow("ring around the hole") << QPoint(164, 20) << QColor(Qt::green);
    // The 4 by 4 image is stretched over 40 units, so a texel is 10 wide: x = 245 falls in the
    // first column and 275 in the last.
    QTest::newRow("image pattern, left texels") << QPoint(245, 20) << QColor(Qt::red);
    QTest::newRow("image pattern, right texels") << QPoint(275, 20) << QColor(Qt::blue);
}

void TestNanoShape::samples()
{
    QFETCH(QPoint, at);
    QFETCH(QColor, colour);
    const QColor seen = m_pixels.grab().pixelColor(at);
    QVERIFY2(colourNear(seen, colour), qPrintable(seen.name()));
}

void TestNanoShape::antialiasedEdgeIsPartlyCovered()
{
    // The rectangle's left edge runs through the middle of pixel column 210.
    const QImage image = m_pixels.grab();
    const int inside = qGray(image.pixel(220, 20));
    const int edge = qGray(image.pixel(210, 20));
    const int outside = qGray(image.pixel(205, 20));
    QCOMPARE(inside, 0);
    QCOMPARE(outside, 255);
    // Half covered black over white would be near 127; the wide limits allow for differences
    // between renderers but still rule out a hard edge.
    QVERIFY2(edge > 30 && edge < 225, qPrintable(QString::number(edge)));
}

void TestNanoShape::moveDoesNotRepaintButResizeDoes()
{
    m_pixels.grab();
    const int before = m_root->property("solidPaints").toInt();
    auto *solid = m_root->property("solid").value<QQuickItem *>();

    solid->setX(2);
    // A fixed wait is needed to show that nothing happens: QTRY_COMPARE would pass at once, before
    // a late repaint could raise the counter.
    QTest::qWait(100);  // several frames
    QCOMPARE(m_root->property("solidPaints").toInt(), before);

    solid->setWidth(30);
    // A grab before the next frame keeps showing the shape rather than blanking it.
    QVERIFY(colourNear(m_pixels.grab().pixelColor(20, 20), Qt::red));
    QTRY_COMPARE(m_root->property("solidPaints").toInt(), before + 1);
    const QImage image = m_pixels.grab();
    QVERIFY(colourNear(image.pixelColor(20, 20), Qt::red));
    // The shape now spans 2 to 32, so x = 36 was covered at the old width of 40 and must have been
    // cleared.
    QVERIFY(colourNear(image.pixelColor(36, 20), Qt::white));  // the old right part is background
}

void TestNanoShape::zoomRecordsAgainOnUpdate()
{
    // A zoom scales an ancestor: the old nodes are only scaled until the shape is updated,
    // then the handler records again for the new on-screen size.
    m_pixels.grab();
    const int before = m_root->property("solidPaints").toInt();
    m_root->setScale(2);
    QTest::qWait(100);  // several frames
    QCOMPARE(m_root->property("solidPaints").toInt(), before);

    auto *solid = m_root->property("solid").value<QQuickItem *>();
    solid->update();
    QTRY_COMPARE(m_root->property("solidPaints").toInt(), before + 1);
    // Once recorded for the scale, further updates keep the nodes.
    solid->update();
    QTest::qWait(100);
    QCOMPARE(m_root->property("solidPaints").toInt(), before + 1);

    m_root->setScale(1);
    solid->update();
    QTRY_COMPARE(m_root->property("solidPaints").toInt(), before + 2);
}

#include "MvTestFamily.h"
MV_TEST_MAIN(TestNanoShape)
#include "tst_nanoshape.moc"
