/*
 * Checks the ready-made shape items by the pixels they paint, by how often they rebuild their
 * outline and by the names under which QML can create them. One scene, loaded at the start, holds
 * the shapes written in QML; a path shape and a counting rectangle are added from C++ before the
 * window is shown. The samples read fixed pixels of that scene, while the colour test changes only
 * the counting rectangle, which lies below the sampled row.
 */
#include "KelboPathShape.h"
#include "KelboRectShape.h"
#include "PixelWindow.h"

#include <QQmlComponent>
#include <QQuickItem>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <atomic>
#include <memory>

Q_IMPORT_QML_PLUGIN(Mirvale_ViewsPlugin)

namespace {

// The framework's shapes under their QML names, each painting what a sample below checks.
const char *const kShapeItemsScene = R"QML(
import QtQuick
import Mirvale.Views

Rectangle {
    width: 400; height: 100
    color: "white"

    MVLRectShape {
        x: 0; y: 0; width: 40; height: 40
        fillColor: "red"
        border.width: 4; border.color: "blue"
    }
    MVLOvalShape {
        x: 40; y: 0; width: 40; height: 40
        fillColor: "#00ff00"; lineWidth: 0
    }
    MVLLineShape {
        startPoint: Qt.point(80, 20); endPoint: Qt.point(120, 20)
        lineWidth: 6; lineColor: "black"
    }
    MVLStarShape {
        x: 120; y: 0; width: 40; height: 40
        fillColor: "black"; strokeColor: "transparent"
    }
    MVLRegularShape {
        x: 160; y: 0; width: 40; height: 40
        sides: 4; fillColor: "blue"; border.width: 0
    }
    MVLLineShape {
        startPoint: Qt.point(200, 20); endPoint: Qt.point(280, 20)
        lineWidth: 6; dashPattern: [2, 2]
    }
}
)QML";

// Counts full paints: a colour-only change must not build the outline again.
class CountingRect : public KelboRectShape
{
public:
    using KelboRectShape::KelboRectShape;
    // Atomic, so that the count can be raised on a rendering thread while the test reads it.
    std::atomic<int> paints{0};

protected:
    void addGeometry(NanoPainter *painter) override
    {
        ++paints;
        // The base call does the drawing; without it the count would still rise but the rectangle
        // would have no outline to fill.
        KelboRectShape::addGeometry(painter);
    }
};

class TestShapeItems : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void samples_data();
    void samples();
    void colourChangeRestylesWithoutNewOutline();
    void qmlNames_data();
    void qmlNames();

private:
    PixelWindow m_pixels;
    QQuickItem *m_root = nullptr;
    CountingRect *m_counting = nullptr;
};

} // namespace

void TestShapeItems::initTestCase()
{
    m_root = m_pixels.load(kShapeItemsScene, QUrl(QStringLiteral("qrc:/shapestest/scene.qml")));
    QVERIFY2(m_root, qPrintable(m_pixels.errorString()));

    // A path shape drawn as the tools draw: points given in another item's coordinates.
    auto *path = new KelboPathShape(m_root);
    path->setStrokeColor(Qt::red);
    path->setStrokeWidth(4);
    path->setLineJoin(Qt::RoundJoin);
    // The points are given in the coordinates of m_root and converted by the shape, so the samples
    // can use window positions directly.
    path->addPolygonFrom(m_root, {{290, 10}, {390, 10}});
    path->addPointFrom(m_root, QPointF(390, 90));

    m_counting = new CountingRect(m_root);
    m_counting->setPosition(QPointF(0, 50));
    m_counting->setSize(QSizeF(40, 40));
    m_counting->setFillColor(Qt::red);
    m_counting->setStrokeWidth(0);

    QVERIFY(m_pixels.show(QSize(400, 100)));
}

void TestShapeItems::cleanupTestCase()
{
    m_pixels.close();
    m_root = nullptr;
}

void TestShapeItems::samples_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QColor>("colour");

    QTest::newRow("rect fill") << QPoint(20, 20) << QColor(Qt::red);
    // The border is 4 wide and lies within the item, covering x from 0 to 4. One centred on the
    // edge would reach only to 2.
    QTest::newRow("rect border inside the box") << QPoint(1, 20) << QColor(Qt::blue);
    QTest::newRow("oval fill") << QPoint(60, 20) << QColor(Qt::green);
    QTest::newRow("oval leaves the box corner") << QPoint(42, 2) << QColor(Qt::white);
    QTest::newRow("line") << QPoint(100, 20) << QColor(Qt::black);
    QTest::newRow("beside the line") << QPoint(100, 26) << QColor(Qt::white);
    QTest::newRow("star centre") << QPoint(140, 20) << QColor(Qt::black);
    QTest::newRow("star leaves the box corner") << QPoint(122, 3) << QColor(Qt::white);
    // Four sides must give an upright square that fills the box. A square standing on its corner
    // would leave (162, 2) white.
    QTest::newRow("square from the regular shape") << QPoint(162, 2) << QColor(Qt::blue);
    // The pattern counts in line widths: 2 times 6 gives a dash from 200 to 212 and a gap to 224.
    QTest::newRow("first dash (12 units on)") << QPoint(206, 20) << QColor(Qt::black);
    QTest::newRow("dash gap") << QPoint(218, 20) << QColor(Qt::white);
    QTest::newRow("path, first segment") << QPoint(340, 10) << QColor(Qt::red);
    QTest::newRow("path, second segment") << QPoint(390, 50) << QColor(Qt::red);
    // (340, 50) is the middle of the straight line from the last point (390, 90) back to the first
    // (290, 10), so it shows red if the path is either closed or filled.
    QTest::newRow("path, open side") << QPoint(340, 50) << QColor(Qt::white);
}

void TestShapeItems::samples()
{
    QFETCH(QPoint, at);
    QFETCH(QColor, colour);
    const QColor seen = m_pixels.grab().pixelColor(at);
    QVERIFY2(colourNear(seen, colour), qPrintable(seen.name()));
}

void TestShapeItems::colourChangeRestylesWithoutNewOutline()
{
    QVERIFY(colourNear(m_pixels.grab().pixelColor(20, 70), Qt::red));
    const int before = m_counting->paints;
    // Guards the comparison below: with a counter that never moved, "unchanged" would prove
    // nothing.
    QVERIFY(before > 0);

    m_counting->setFillColor(Qt::blue);
    QTRY_VERIFY(colourNear(m_pixels.grab().pixelColor(20, 70), Qt::blue));
    QCOMPARE(m_counting->paints.load(), before);

    // A stroke that was not drawn before needs a full paint.
    m_counting->setStrokeWidth(6);
    m_counting->setStrokeColor(Qt::black);
    QTRY_VERIFY(colourNear(m_pixels.grab().pixelColor(1, 70), Qt::black));
    // Width and colour are set by two calls, which may lead to one paint or more, so only a rise
    // is required.
    QVERIFY(m_counting->paints > before);
}

void TestShapeItems::qmlNames_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("error");

    QTest::newRow("MVLLineShape") << "MVLLineShape" << QString();
    QTest::newRow("MVLOvalShape") << "MVLOvalShape" << QString();
    QTest::newRow("MVLRectShape") << "MVLRectShape" << QString();
    QTest::newRow("MVLRegularShape") << "MVLRegularShape" << QString();
    QTest::newRow("MVLStarShape") << "MVLStarShape" << QString();
    // This name is known to the module but can't be created from QML; the second column is text
    // that the error message has to contain.
    QTest::newRow("MVLShapeBorder") << "MVLShapeBorder" << "internal class";
}

void TestShapeItems::qmlNames()
{
    QFETCH(QString, type);
    QFETCH(QString, error);
    QQmlComponent component(&m_pixels.engine());
    // Compiles a tiny document that holds just the one type, such as "import Mirvale.Views"
    // followed by "MVLLineShape {}".
    component.setData(QStringLiteral("import Mirvale.Views\n%1 {}\n").arg(type).toUtf8(), QUrl());
    if (error.isEmpty()) {
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        // The caller owns what create() returns, so the unique_ptr deletes it at the end of the
        // block.
        std::unique_ptr<QObject> object(component.create());
        QVERIFY(object);
    } else {
        QVERIFY(component.isError());
        QVERIFY2(component.errorString().contains(error), qPrintable(component.errorString()));
    }
}

#include "MvTestFamily.h"
MV_TEST_MAIN(TestShapeItems)
#include "tst_shapeitems.moc"
