#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <memory>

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

bool near(const QColor &c, const QColor &want, int tolerance = 8)
{
    return qAbs(c.red() - want.red()) <= tolerance && qAbs(c.green() - want.green()) <= tolerance
        && qAbs(c.blue() - want.blue()) <= tolerance;
}

} // namespace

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

private:
    QImage grab() { return m_window->grabWindow(); }

    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem *m_root = nullptr;
};

void TestNanoShape::initTestCase()
{
    m_engine.addImportPath(QStringLiteral("qrc:/qml"));
    QQmlComponent component(&m_engine);
    component.setData(kScene, QUrl(QStringLiteral("qrc:/nanotest/scene.qml")));
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    m_root = qobject_cast<QQuickItem *>(component.create());
    QVERIFY(m_root);
    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(320, 80);
    m_root->setParentItem(m_window->contentItem());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestNanoShape::cleanupTestCase()
{
    delete m_root;
    m_window.reset();
}

void TestNanoShape::samples_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QColor>("colour");

    QTest::newRow("solid fill") << QPoint(20, 20) << QColor(Qt::red);
    QTest::newRow("gradient start") << QPoint(40, 20) << QColor(Qt::red);
    QTest::newRow("gradient end") << QPoint(79, 20) << QColor(Qt::blue);
    QTest::newRow("first dash (12 units on)") << QPoint(86, 20) << QColor(Qt::black);
    QTest::newRow("dashed gap") << QPoint(98, 20) << QColor(Qt::white);
    QTest::newRow("second dash") << QPoint(110, 20) << QColor(Qt::black);
    QTest::newRow("hole left open") << QPoint(180, 20) << QColor(Qt::white);
    QTest::newRow("ring around the hole") << QPoint(164, 20) << QColor(Qt::green);
    QTest::newRow("image pattern, left texels") << QPoint(245, 20) << QColor(Qt::red);
    QTest::newRow("image pattern, right texels") << QPoint(275, 20) << QColor(Qt::blue);
}

void TestNanoShape::samples()
{
    QFETCH(QPoint, at);
    QFETCH(QColor, colour);
    const QColor seen = grab().pixelColor(at);
    QVERIFY2(near(seen, colour), qPrintable(seen.name()));
}

void TestNanoShape::antialiasedEdgeIsPartlyCovered()
{
    // The rectangle's left edge runs through the middle of pixel column 210.
    const QImage image = grab();
    const int inside = qGray(image.pixel(220, 20));
    const int edge = qGray(image.pixel(210, 20));
    const int outside = qGray(image.pixel(205, 20));
    QCOMPARE(inside, 0);
    QCOMPARE(outside, 255);
    QVERIFY2(edge > 30 && edge < 225, qPrintable(QString::number(edge)));
}

void TestNanoShape::moveDoesNotRepaintButResizeDoes()
{
    grab();
    const int before = m_root->property("solidPaints").toInt();
    auto *solid = m_root->property("solid").value<QQuickItem *>();

    solid->setX(2);
    QTest::qWait(100);  // several frames
    QCOMPARE(m_root->property("solidPaints").toInt(), before);

    solid->setWidth(30);
    // A grab before the next frame keeps showing the shape rather than blanking it.
    QVERIFY(near(grab().pixelColor(20, 20), Qt::red));
    QTRY_COMPARE(m_root->property("solidPaints").toInt(), before + 1);
    const QImage image = grab();
    QVERIFY(near(image.pixelColor(20, 20), Qt::red));
    QVERIFY(near(image.pixelColor(36, 20), Qt::white));  // the old right part is background
}

QTEST_MAIN(TestNanoShape)
#include "tst_nanoshape.moc"
