/*
 * Checks the drawn look of freehand strokes: shadows of highlighted strokes, erased gaps,
 * smoothing, calligraphy discs and the blending of strokes that cross. QML creates most of the
 * items, and the first slot gives them their points in window coordinates before the window is
 * shown. The samples then read fixed pixels, and the later slots change single strokes and look
 * again. A brush that counts its outline builds shows which changes only restyle and which build
 * the outline anew.
 */
#include "MvCalligraphyShape.h"
#include "MvPathShape.h"
#include "PixelWindow.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <atomic>
#include <utility>

Q_IMPORT_QML_PLUGIN(Mirvale_ViewsPlugin)

namespace {

// The stroke shapes under their QML names. Points are given from C++, as the tools give them.
const char *const kStrokeScene = R"QML(
import QtQuick
import Mirvale.Views

Rectangle {
    width: 400; height: 300
    color: "white"

    MVLPathShape {
        objectName: "highlighted"
        strokeColor: Qt.rgba(0, 0, 0, 0.5)
        strokeWidth: 100
        highlighted: true
        highlightedColor: "red"
    }
    MVLPathShape {
        objectName: "smooth"
        strokeColor: "blue"
        strokeWidth: 8
        autoSmoothDrawing: true
    }
    MVLCalligraphyShape {
        objectName: "brush"
        strokeColor: "#00ff00"
        autoSimplifyPath: false
    }
    // Strokes drawn one over the other in stacking order (points from C++).
    MVLPathShape { objectName: "translucentAcross"; strokeColor: Qt.rgba(0, 0, 1, 0.5); strokeWidth: 10 }
    MVLPathShape { objectName: "translucentDown"; strokeColor: Qt.rgba(0, 0, 1, 0.5); strokeWidth: 10 }
    MVLPathShape { objectName: "redUnder"; strokeColor: "red"; strokeWidth: 10 }
    MVLPathShape { objectName: "blueBetween"; strokeColor: "blue"; strokeWidth: 10 }
    MVLPathShape { objectName: "redOver"; strokeColor: "red"; strokeWidth: 10 }
    MVLPathShape { objectName: "pen"; strokeColor: "black"; strokeWidth: 4 }
    MVLPathShape { objectName: "highlighter"; strokeColor: Qt.rgba(1, 1, 0, 0.5); strokeWidth: 20 }
}
)QML";

// Every colour check of these strokes allows 10 per channel.
bool nearColour(const QColor &c, const QColor &want)
{
    // Half alpha may round either way, 127 or 128, and a second layer adds to the error, so exact
    // equality would be too strict.
    return colourNear(c, want, 10);
}

// Counts full paints: a colour-only change must not build the outline again.
class CountingBrush : public MvCalligraphyShape
{
public:
    using MvCalligraphyShape::MvCalligraphyShape;
    std::atomic<int> paints{0};

protected:
    void addGeometry(NanoPainter *painter) override
    {
        // Counted before the base class builds the outline, so each request for geometry adds one,
        // whatever is drawn from it.
        ++paints;
        MvCalligraphyShape::addGeometry(painter);
    }
};

const QColor kWhite(Qt::white);
const QColor kShadow(255, 128, 128);  // red at half alpha over white
const QColor kStrokeOverShadow(128, 64, 64);  // black at half alpha over that

// The declared order matters: samples() expects the highlighted stroke at half alpha, and
// shadowFollowsTheStrokeAlpha() later makes it opaque for good. The paint counts are compared with
// a value read at the start of each slot, so they don't depend on earlier ones.
class TestStrokePixels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void samples_data();
    void samples();
    void simplifiedOutlinePaintsTheSameStroke();
    void colourChangeRestylesWithoutNewOutline();
    void shadowFollowsTheStrokeAlpha();
    void zoomPaintsTheOutlineAgainOnUpdate();

private:
    // Finds an item by its objectName and gives null if the name or the type doesn't match, which
    // is why initTestCase() checks each result before using it.
    template <typename T>
    T *shape(const char *name) { return m_root->findChild<T *>(QLatin1String(name)); }

    PixelWindow m_pixels;
    QQuickItem *m_root = nullptr;
    CountingBrush *m_counting = nullptr;
};

} // namespace

void TestStrokePixels::initTestCase()
{
    m_root = m_pixels.load(kStrokeScene, QUrl(QStringLiteral("qrc:/strokestest/scene.qml")));
    QVERIFY2(m_root, qPrintable(m_pixels.errorString()));

    // A wide highlighted stroke at y = 100, cut in the middle: both pieces keep their shadow.
    auto *highlighted = shape<MvPathShape>("highlighted");
    QVERIFY(highlighted);
    highlighted->addPolygonFrom(m_root, {{60, 100}, {340, 100}});
    // Unlike addPolygonFrom(), which is told whose coordinates it gets, eraseAt() takes a point of
    // the shape itself, so the position has to be mapped first.
    QVERIFY(highlighted->eraseAt(highlighted->mapFromItem(m_root, QPointF(200, 100)), 0));
    QCOMPARE(highlighted->erasePieces()->size(), 2);

    // A smoothed straight stroke of 20 points at y = 220.
    auto *smooth = shape<MvPathShape>("smooth");
    QVERIFY(smooth);
    QPolygonF points;
    for (int i = 0; i < 20; ++i)
        points << QPointF(20 + 10 * i, 220);
    smooth->addPolygonFrom(m_root, points);

    // Two overlapping discs joined to a small one: the overlap must be filled, not a hole.
    auto *brush = shape<MvCalligraphyShape>("brush");
    QVERIFY(brush);
    // One number per point, acting as a radius: the discs around 250 and 270 reach 15 to each side
    // and overlap from 255 to 265. The end disc around 330 reaches to 335, so x = 333 is still
    // green.
    brush->addPolygonFrom(m_root, {{250, 220}, {270, 220}, {330, 220}}, {15, 15, 5});

    // Along y = 270: one translucent blue over another, red under blue under red, and a
    // translucent yellow highlighter over a black pen stroke.
    const QList<std::pair<const char *, QPolygonF>> stacked = {
        {"translucentAcross", {{20, 270}, {120, 270}}},
        {"translucentDown", {{70, 250}, {70, 295}}},
        {"redUnder", {{150, 270}, {250, 270}}},
        {"blueBetween", {{200, 250}, {200, 295}}},
        {"redOver", {{150, 270}, {250, 270}}},
        {"pen", {{280, 270}, {380, 270}}},
        {"highlighter", {{330, 250}, {330, 295}}},
    };
    // The colours and widths of these strokes come from the scene and are matched by name; the
    // order of this list has no effect on which one lies on top.
    for (const auto &[name, points] : stacked) {
        auto *stroke = shape<MvPathShape>(name);
        QVERIFY2(stroke, name);
        stroke->addPolygonFrom(m_root, points);
    }

    m_counting = new CountingBrush(m_root);
    // Leaves the outline as first built, so that the counts show only the changes the tests make
    // themselves.
    m_counting->setAutoSimplifyPath(false);
    m_counting->setStrokeColor(Qt::red);
    // With radius 10 the stroke covers y from 20 to 40 and stays clear of the highlight shadow,
    // which starts at 100 - 57.5 = 42.5.
    m_counting->addPolygonFrom(m_root, {{250, 30}, {350, 30}}, {10, 10});

    QVERIFY(m_pixels.show(QSize(400, 300)));
}

void TestStrokePixels::cleanupTestCase()
{
    m_pixels.close();
    m_root = nullptr;
}

void TestStrokePixels::samples_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QColor>("colour");

    // Stroke half width 50, shadow half width 57.5.
    QTest::newRow("left piece over its shadow") << QPoint(100, 100) << kStrokeOverShadow;
    QTest::newRow("right piece over its shadow") << QPoint(300, 100) << kStrokeOverShadow;
    // The stroke ends at y = 150 and the shadow at 157.5, so 155 shows the shadow alone and 159
    // the bare page.
    QTest::newRow("shadow beside the stroke") << QPoint(100, 155) << kShadow;
    QTest::newRow("beyond the shadow") << QPoint(100, 159) << kWhite;
    QTest::newRow("wiped gap") << QPoint(200, 100) << kWhite;
    QTest::newRow("smoothed stroke") << QPoint(110, 220) << QColor(Qt::blue);
    QTest::newRow("beside the smoothed stroke") << QPoint(110, 226) << kWhite;
    QTest::newRow("calligraphy discs overlapping") << QPoint(260, 220) << QColor(Qt::green);
    QTest::newRow("calligraphy join") << QPoint(300, 220) << QColor(Qt::green);
    QTest::newRow("calligraphy small end disc") << QPoint(333, 220) << QColor(Qt::green);
    QTest::newRow("beside the calligraphy end") << QPoint(330, 228) << kWhite;
    QTest::newRow("below the calligraphy discs") << QPoint(260, 238) << kWhite;
    // Strokes of one colour may be drawn together; each must still blend over the one below.
    QTest::newRow("translucent stroke alone") << QPoint(40, 270) << QColor(128, 128, 255);
    // The second layer halves red and green once more, 255 to 128 to 64, while blue stays at 255.
    // Merging both strokes into one shape would paint the crossing once and leave 128.
    QTest::newRow("translucent over the same colour") << QPoint(70, 270) << QColor(64, 64, 255);
    QTest::newRow("red over blue over red") << QPoint(200, 270) << QColor(Qt::red);
    QTest::newRow("blue beside the reds") << QPoint(200, 290) << QColor(Qt::blue);
    QTest::newRow("red beside the blue") << QPoint(170, 270) << QColor(Qt::red);
    // Half of the yellow over black gives (128, 128, 0). Were the pen drawn last, this pixel would
    // be black.
    QTest::newRow("highlighter over the pen") << QPoint(330, 270) << QColor(128, 128, 0);
    QTest::newRow("highlighter over the page") << QPoint(330, 285) << QColor(255, 255, 128);
    QTest::newRow("pen beside the highlighter") << QPoint(300, 270) << QColor(Qt::black);
}

void TestStrokePixels::samples()
{
    QFETCH(QPoint, at);
    QFETCH(QColor, colour);
    const QColor seen = m_pixels.grab().pixelColor(at);
    QVERIFY2(nearColour(seen, colour), qPrintable(seen.name()));
}

void TestStrokePixels::simplifiedOutlinePaintsTheSameStroke()
{
    auto *brush = shape<MvCalligraphyShape>("brush");
    // The spy must exist before simplifying is switched on, or the signal could be sent before
    // anyone counts it.
    QSignalSpy simplified(brush, &MvCalligraphyShape::outlineSimplified);
    brush->setAutoSimplifyPath(true);
    QVERIFY(simplified.wait());
    // The signal comes before the new outline is on screen, so the first pixel is polled; the
    // others can then be read from one image.
    QTRY_VERIFY(nearColour(m_pixels.grab().pixelColor(260, 220), Qt::green));
    const QImage image = m_pixels.grab();
    QVERIFY(nearColour(image.pixelColor(300, 220), Qt::green));
    QVERIFY(nearColour(image.pixelColor(333, 220), Qt::green));
    QVERIFY(nearColour(image.pixelColor(260, 238), kWhite));
}

void TestStrokePixels::colourChangeRestylesWithoutNewOutline()
{
    QTRY_VERIFY(nearColour(m_pixels.grab().pixelColor(300, 30), Qt::red));
    const int before = m_counting->paints;
    QVERIFY(before > 0);

    m_counting->setStrokeColor(Qt::blue);
    QTRY_VERIFY(nearColour(m_pixels.grab().pixelColor(300, 30), Qt::blue));
    QCOMPARE(m_counting->paints.load(), before);

    // A change of the points paints again.
    m_counting->addPointFrom(m_root, QPointF(380, 30), 10);
    // The old stroke ended at 350 + 10 = 360, so x = 375 turns blue only if the new point has been
    // joined to it.
    QTRY_VERIFY(nearColour(m_pixels.grab().pixelColor(375, 30), Qt::blue));
    QVERIFY(m_counting->paints > before);
}

void TestStrokePixels::shadowFollowsTheStrokeAlpha()
{
    auto *highlighted = shape<MvPathShape>("highlighted");
    QVERIFY(nearColour(m_pixels.grab().pixelColor(100, 155), kShadow));
    highlighted->setStrokeColor(Qt::black);
    // The highlight colour is red without transparency, yet it showed at half strength; with an
    // opaque stroke colour the shadow has to become full red too.
    QTRY_VERIFY(nearColour(m_pixels.grab().pixelColor(100, 155), Qt::red));
    QVERIFY(nearColour(m_pixels.grab().pixelColor(100, 100), Qt::black));
}

void TestStrokePixels::zoomPaintsTheOutlineAgainOnUpdate()
{
    // A zoom scales an ancestor: the next update tessellates the outline for the new size,
    // once.
    m_pixels.grab();
    const int before = m_counting->paints;
    m_root->setScale(2);
    m_pixels.grab();
    // Scaling alone must not rebuild the outline, even though a new frame has been grabbed.
    QCOMPARE(m_counting->paints.load(), before);

    m_counting->update();
    m_pixels.grab();
    QCOMPARE(m_counting->paints.load(), before + 1);
    m_counting->update();
    m_pixels.grab();
    // The outline already fits the scale of 2, so a second update() keeps it. Going back to 1
    // changes the scale again and costs one more paint, hence before + 2 at the end.
    QCOMPARE(m_counting->paints.load(), before + 1);

    m_root->setScale(1);
    m_counting->update();
    m_pixels.grab();
    QCOMPARE(m_counting->paints.load(), before + 2);
}

#include "MvTestFamily.h"
MV_TEST_MAIN(TestStrokePixels)
#include "tst_strokepixels.moc"
