/*
 * Exercises NanoPainter inside a real Qt Quick window, checking both the scene graph nodes it
 * builds and the pixels that come out. A test stores a lambda in the item's draw and calls
 * render(), which marks the item dirty and grabs the window. The grab makes Qt call
 * updatePaintNode, where the lambda runs against a NanoPainter and the resulting child nodes are
 * noted, so nodes and image belong to the same frame. The window and item are made anew for each
 * test function or data row, so nothing carries over between them. The noted pointers refer to
 * live scene graph objects, and a later frame may delete them.
 */
#include "NanoBlankTextures.h"
#include "NanoMaterial.h"
#include "NanoMaterialShader.h"
#include "NanoPainter.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSGGeometryNode>
#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

// An item that paints in direct mode, as the canvas's shapes do, and notes what it built.
class PaintItem : public QQuickItem
{
public:
    // Mode, counts and ownership are copied when noted, while the three pointers still belong to
    // the scene graph. A copy kept across renders is fit for comparing addresses, but should not
    // be dereferenced once its node may be gone.
    struct NodeInfo
    {
        QSGGeometryNode *node;
        QSGGeometry *geometry;
        NanoMaterial *material;
        // Mirrors QSGNode::OwnsMaterial: a node with the flag deletes its material when it is
        // destroyed. Where two nodes share a material, only one may carry it, or the material
        // would be freed twice.
        bool ownsMaterial;
        int drawingMode;
        int vertexCount;
        int indexCount;
    };

    // Runs inside updatePaintNode, not where it is assigned, so whatever it captures by reference
    // must outlive the render() that uses it. When empty, the painter still runs but gets no
    // commands.
    std::function<void(NanoPainter &)> draw;
    // When set, the next update only re-styles this name's fill instead of painting.
    QString restyleName;
    NanoBrush restyleBrush;
    // Written only by a re-styling update, so it keeps its last value through ordinary paints.
    bool restyleResult = false;
    std::vector<NodeInfo> nodes;
    QSGNode *root = nullptr;

    explicit PaintItem(QQuickItem *parent)
        : QQuickItem(parent)
    {
        // Without this flag the scene graph does not call updatePaintNode at all.
        setFlag(ItemHasContents, true);
        // On by default here; tests that expect a single node per fill switch it off so that no
        // fringe node is added.
        setAntialiasing(true);
    }

protected:
    // oldNode is what the previous call returned, or null on the item's first update. Both
    // branches hand a root back to Qt: re-styling changes materials under the old root and returns
    // it, painting returns whatever root the painter settled on.
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *) override
    {
        QSGNode *result = oldNode;
        if (!restyleName.isEmpty()) {
            restyleResult = NanoPainter::updateFillStyle(this, oldNode, restyleName, restyleBrush);
            // Clearing the name makes a re-style last for one update; the next render() paints
            // through draw again.
            restyleName.clear();
        } else {
            // Handing over the old root is what lets the painter reuse its children rather than
            // build new ones.
            NanoPainter painter(this, oldNode, 0.0f);
            if (draw)
                draw(painter);
            result = painter.paintNode();
        }
        note(result);
        return result;
    }

private:
    // Reads direct children only. The casts are unchecked, so each child must be a QSGGeometryNode
    // carrying a NanoMaterial. A null node leaves the list empty.
    void note(QSGNode *node)
    {
        root = node;
        nodes.clear();
        for (QSGNode *child = node ? node->firstChild() : nullptr; child;
             child = child->nextSibling()) {
            auto *g = static_cast<QSGGeometryNode *>(child);
            nodes.push_back({g, g->geometry(), static_cast<NanoMaterial *>(g->material()),
                             bool(g->flags() & QSGNode::OwnsMaterial),
                             int(g->geometry()->drawingMode()), g->geometry()->vertexCount(),
                             g->geometry()->indexCount()});
        }
    }
};

namespace {

// The name given to the path comes back in the material's name with a suffix: "box" filled here
// yields "box_fill". It is also the name that a later re-style looks up.
void fillRect(NanoPainter &p, const QString &name, const QRectF &r, const NanoBrush &brush)
{
    p.beginPath(name);
    p.addRect(r);
    p.setFillStyle(brush);
    p.fill();
}

} // namespace

class TestNanoSceneGraph : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void convexFillIsFanAndFringeSharingOneMaterial();
    void holeIsTriangulatedAndLeftOpen();
    void overlappingConvexPathsBlendTwice();
    void nodesAreReusedInOrder();
    void restyleByNameKeepsNodes();
    void singularPaintTransformUsesIdentity();
    void compositeStylesOutsideTheTableBlendSourceOver_data();
    void compositeStylesOutsideTheTableBlendSourceOver();
    void blankTextureFollowsTheWindowsSceneGraph();
    void materialsCompareEqualOnlyWhenTheyDrawAlike_data();
    void materialsCompareEqualOnlyWhenTheyDrawAlike();
    void batchedStrokesKeepTheirStackingOrder();

private:
    QImage render();

    // Owns the item through its content item, so m_item dangles as soon as the window is
    // destroyed.
    std::unique_ptr<QQuickWindow> m_window;
    PaintItem *m_item = nullptr;
};

// QtTest calls this before each test function and data row. The item covers the whole 100 by 100
// window, so item coordinates serve as pixel positions in the grabbed image, provided the device
// pixel ratio is 1.
void TestNanoSceneGraph::init()
{
    m_window = std::make_unique<QQuickWindow>();
    m_window->setColor(Qt::white);
    m_window->resize(100, 100);
    m_item = new PaintItem(m_window->contentItem());
    m_item->setSize(QSizeF(100, 100));
    m_window->show();
    // Waits until the window is on screen, so that the first grab has a working scene graph behind
    // it.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestNanoSceneGraph::cleanup()
{
    // Destroying the window takes the item with it, so the bare pointer is cleared as well.
    m_window.reset();
    m_item = nullptr;
}

QImage TestNanoSceneGraph::render()
{
    // Without update() Qt would keep the existing node and skip updatePaintNode, so neither a
    // changed draw nor a pending re-style would take effect.
    m_item->update();
    return m_window->grabWindow();
}

// A rectangle is convex, so its interior needs no triangulation: it becomes one strip, with a
// second strip around it for the soft edge.
void TestNanoSceneGraph::convexFillIsFanAndFringeSharingOneMaterial()
{
    m_item->draw = [](NanoPainter &p) {
        fillRect(p, QStringLiteral("box"), QRectF(10, 10, 30, 30), NanoBrush(Qt::red));
    };
    const QImage image = render();
    QCOMPARE(m_item->nodes.size(), size_t(2));
    const auto &fan = m_item->nodes[0];
    const auto &fringe = m_item->nodes[1];
    QCOMPARE(fan.drawingMode, int(QSGGeometry::DrawTriangleStrip));
    QCOMPARE(fringe.drawingMode, int(QSGGeometry::DrawTriangleStrip));
    // Both nodes belong to one fill, so they share one material by address, and only the first is
    // responsible for freeing it.
    QCOMPARE(fan.material, fringe.material);
    QVERIFY(fan.ownsMaterial);
    QVERIFY(!fringe.ownsMaterial);
    QCOMPARE(fan.material->name(), QStringLiteral("box_fill"));

    // The box spans 10 to 40 on both axes, so (25, 25) is well inside it and (60, 60) is clear of
    // its soft edge.
    QCOMPARE(image.pixelColor(25, 25), QColor(Qt::red));
    QCOMPARE(image.pixelColor(60, 60), QColor(Qt::white));
}

void TestNanoSceneGraph::holeIsTriangulatedAndLeftOpen()
{
    // With antialiasing off there is no fringe, which leaves exactly one node to examine.
    m_item->setAntialiasing(false);
    m_item->draw = [](NanoPainter &p) {
        p.beginPath(QStringLiteral("frame"));
        p.addRect(QRectF(10, 10, 60, 60));
        p.addRect(QRectF(30, 30, 20, 20));
        // Applies to the rectangle added last, 30 to 50 on both axes, and turns it into a hole in
        // the outer one. A frame is not convex, hence the indexed triangles expected below instead
        // of a strip.
        p.asInverted();
        p.setFillStyle(NanoBrush(Qt::blue));
        p.fill();
    };
    const QImage image = render();
    QCOMPARE(m_item->nodes.size(), size_t(1));
    QCOMPARE(m_item->nodes[0].drawingMode, int(QSGGeometry::DrawTriangles));
    QVERIFY(m_item->nodes[0].indexCount > 0);
    QCOMPARE(image.pixelColor(15, 15), QColor(Qt::blue));
    QCOMPARE(image.pixelColor(40, 40), QColor(Qt::white));  // the hole
}

// The squares cover 10 to 50 and 30 to 70, so (40, 40) lies in both and (15, 15) only in the
// first. Both go into a single strip node, yet their overlap must be blended twice.
void TestNanoSceneGraph::overlappingConvexPathsBlendTwice()
{
    m_item->setAntialiasing(false);
    m_item->draw = [](NanoPainter &p) {
        p.beginPath(QStringLiteral("pair"));
        p.addRect(QRectF(10, 10, 40, 40));
        p.addRect(QRectF(30, 30, 40, 40));
        p.setFillStyle(NanoBrush(QColor(0, 0, 0, 128)));
        p.fill();
    };
    const QImage image = render();
    QCOMPARE(m_item->nodes.size(), size_t(1));
    QCOMPARE(m_item->nodes[0].drawingMode, int(QSGGeometry::DrawTriangleStrip));
    const int once = qGray(image.pixel(15, 15));
    const int twice = qGray(image.pixel(40, 40));
    // Black at alpha 128 over white leaves a grey of about 127 after one pass and about 63 after
    // two. A gap of 20 tells these apart without depending on exact rounding.
    QVERIFY2(twice < once - 20, qPrintable(QStringLiteral("once %1 twice %2").arg(once).arg(twice)));
}

void TestNanoSceneGraph::nodesAreReusedInOrder()
{
    int draws = 3;
    // Captures the count by reference, so changing draws alters the next frame without replacing
    // the lambda.
    m_item->draw = [&draws](NanoPainter &p) {
        for (int i = 0; i < draws; ++i) {
            p.beginPath(QStringLiteral("line%1").arg(i));
            p.moveTo(QPointF(10, 10 + 10 * i));
            p.lineTo(QPointF(90, 10 + 10 * i));
            p.setStrokeWidth(3);
            p.stroke();
        }
    };
    render();
    // A copy is needed, because the next render() clears and refills the item's own list.
    const auto first = m_item->nodes;
    QCOMPARE(first.size(), size_t(3));

    render();  // the same draws again: nothing new
    const auto second = m_item->nodes;
    QCOMPARE(second.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        // Equal addresses show that node, geometry and material were all kept; a rebuilt frame
        // could look identical and still fail here.
        QCOMPARE(second[i].node, first[i].node);
        QCOMPARE(second[i].geometry, first[i].geometry);
        QCOMPARE(second[i].material, first[i].material);
        QVERIFY(second[i].ownsMaterial);
    }

    draws = 1;  // fewer: the surplus goes
    render();
    QCOMPARE(m_item->nodes.size(), size_t(1));
    QCOMPARE(m_item->nodes[0].node, first[0].node);
    QCOMPARE(m_item->root->childCount(), 1);

    draws = 4;  // more: appended after the reused one
    const QImage image = render();
    QCOMPARE(m_item->nodes.size(), size_t(4));
    QCOMPARE(m_item->nodes[0].node, first[0].node);
    // The fourth stroke has i = 3, and stroking adds "_stroke" to the path's name.
    QCOMPARE(m_item->nodes[3].material->name(), QStringLiteral("line3_stroke"));
    // That stroke lies at y = 10 + 10 * 3 = 40. No stroke style is set, so black is the painter's
    // default colour.
    QCOMPARE(image.pixelColor(50, 40), QColor(Qt::black));
}

void TestNanoSceneGraph::restyleByNameKeepsNodes()
{
    m_item->draw = [](NanoPainter &p) {
        fillRect(p, QStringLiteral("bgColor"), QRectF(0, 0, 100, 100), NanoBrush(Qt::red));
    };
    QCOMPARE(render().pixelColor(50, 50), QColor(Qt::red));
    const auto before = m_item->nodes;

    // A name that matches no fill must report false and leave the red picture as it was, even
    // though a green brush was supplied.
    m_item->restyleName = QStringLiteral("missing");
    m_item->restyleBrush = NanoBrush(Qt::green);
    QCOMPARE(render().pixelColor(50, 50), QColor(Qt::red));
    QVERIFY(!m_item->restyleResult);

    // The green brush is still set from the step above; only the name was used up.
    m_item->restyleName = QStringLiteral("bgColor");
    const QImage image = render();
    QVERIFY(m_item->restyleResult);
    QCOMPARE(image.pixelColor(50, 50), QColor(Qt::green));
    QCOMPARE(m_item->nodes.size(), before.size());
    // The same node and geometry show that only the material changed and nothing was tessellated
    // again.
    QCOMPARE(m_item->nodes[0].node, before[0].node);
    QCOMPARE(m_item->nodes[0].geometry, before[0].geometry);
}

// A paint transform this close to singular has no usable inverse, so the shader's matrix must fall
// back to identity rather than hold huge or infinite values.
void TestNanoSceneGraph::singularPaintTransformUsesIdentity()
{
    NanoPaint paint = NanoBrush::boxGradient(Qt::red, Qt::blue, QRectF(0, 0, 10, 10), 0, 1).paint();
    paint.xform[0] = paint.xform[3] = 1e-7f;  // determinant 1e-14
    m_item->draw = [paint](NanoPainter &p) {
        fillRect(p, QStringLiteral("flat"), QRectF(0, 0, 50, 50), NanoBrush(paint));
    };
    render();
    QVERIFY(!m_item->nodes.empty());
    const float *m = m_item->nodes[0].material->uniforms().paintMatrix;
    // Three columns of three values, each padded to four floats, so the ones sit at indices 0, 5
    // and 10.
    const float identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    for (int i = 0; i < 12; ++i)
        QCOMPARE(m[i], identity[i]);
}

void TestNanoSceneGraph::compositeStylesOutsideTheTableBlendSourceOver_data()
{
    QTest::addColumn<int>("style");
    // Values on both sides of the table's range: two above it and one below.
    QTest::newRow("99") << 99;
    QTest::newRow("-1") << -1;
    QTest::newRow("11") << 11;
}

void TestNanoSceneGraph::compositeStylesOutsideTheTableBlendSourceOver()
{
    QFETCH(int, style);
    using F = QSGMaterialShader::GraphicsPipelineState::BlendFactor;
    F src, dst, overSrc, overDst;
    NanoMaterialShader::blendFactors(style, &src, &dst);
    // Style 0 is source-over. Asking for its factors keeps the expectation tied to the shader's
    // own table instead of repeating it here.
    NanoMaterialShader::blendFactors(0, &overSrc, &overDst);
    QCOMPARE(src, overSrc);
    QCOMPARE(dst, overDst);

    // And it draws like source-over.
    m_item->draw = [style](NanoPainter &p) {
        // Has to come before the fill, which is drawn with the style current at that moment.
        p.setCompositeStyle(style);
        fillRect(p, QStringLiteral("c"), QRectF(0, 0, 50, 50), NanoBrush(QColor(255, 0, 0, 128)));
    };
    const QColor c = render().pixelColor(25, 25);
    // Red at alpha 128 over white keeps red at 255 and lowers green to 255 * 127 / 255 = 127; the
    // small tolerances absorb rounding.
    QVERIFY2(qAbs(c.red() - 255) <= 2 && qAbs(c.green() - 127) <= 3,
             qPrintable(c.name(QColor::HexArgb)));
}

void TestNanoSceneGraph::blankTextureFollowsTheWindowsSceneGraph()
{
    const auto plain = [](NanoPainter &p) {
        fillRect(p, QStringLiteral("plain"), QRectF(0, 0, 50, 50), NanoBrush(Qt::red));
    };
    m_item->draw = plain;
    render();
    // After cleanup() this points to a destroyed window, so it serves only as a lookup key and
    // must not be dereferenced.
    QQuickWindow *first = m_window.get();
    QVERIFY(NanoBlankTextures::contains(first));

    // Destroying the window invalidates its scene graph: the table lets go of it.
    cleanup();
    QVERIFY(!NanoBlankTextures::contains(first));

    // A new window may be allocated at the old one's address, where a leftover entry could be
    // taken for its own. The item is new too, so draw has to be set again.
    init();
    m_item->draw = plain;
    QCOMPARE(render().pixelColor(25, 25), QColor(Qt::red));
    QVERIFY(NanoBlankTextures::contains(m_window.get()));
}

namespace {

// One stroke across the item at height y, as a pen stroke is drawn.
struct StrokeStyle
{
    // The struct is an aggregate with defaults, so StrokeStyle{red} means width 4 and composite
    // style 0.
    NanoBrush brush;
    double width = 4;
    int compositeStyle = 0;
};

// Sets composite style, width and brush every time, so none of them leaks in from the stroke
// before. Cap and join stay as the painter has them.
void strokeAcross(NanoPainter &p, const QString &name, double y, const StrokeStyle &style)
{
    p.setCompositeStyle(style.compositeStyle);
    p.beginPath(name);
    p.moveTo(QPointF(10, y));
    p.lineTo(QPointF(90, y));
    p.setStrokeWidth(style.width);
    p.setStrokeStyle(style.brush);
    p.stroke();
}

// Reduces a comparison result to -1, 0 or 1, since only its sign has a meaning: 7 gives 1 - 0 = 1
// and -3 gives 0 - 1 = -1.
int sign(int v)
{
    return (v > 0) - (v < 0);
}

} // namespace

// Lets the test table store StrokeStyle values. The macro has to stand at global scope, outside
// the unnamed namespace.
Q_DECLARE_METATYPE(StrokeStyle)

void TestNanoSceneGraph::materialsCompareEqualOnlyWhenTheyDrawAlike_data()
{
    QTest::addColumn<StrokeStyle>("first");
    QTest::addColumn<StrokeStyle>("second");
    QTest::addColumn<bool>("equal");

    const NanoBrush red(Qt::red);
    const NanoBrush halfRed(QColor(255, 0, 0, 128));
    const NanoBrush gradient =
        NanoBrush::linearGradient(Qt::red, Qt::blue, QPointF(0, 0), QPointF(100, 0));
    QImage picture(4, 4, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::green);
    const NanoBrush pattern = NanoBrush::imagePattern(picture, QRectF(0, 0, 4, 4), 0, 1);

    QTest::newRow("same colour and width") << StrokeStyle{red} << StrokeStyle{red} << true;
    QTest::newRow("same translucent colour") << StrokeStyle{halfRed} << StrokeStyle{halfRed} << true;
    QTest::newRow("other colour") << StrokeStyle{red} << StrokeStyle{NanoBrush(Qt::blue)} << false;
    QTest::newRow("other alpha") << StrokeStyle{red} << StrokeStyle{halfRed} << false;
    QTest::newRow("other width") << StrokeStyle{red, 4} << StrokeStyle{red, 12} << false;
    QTest::newRow("other composite style")
        << StrokeStyle{red, 4, 0} << StrokeStyle{red, 4, 8} << false;
    // Placed in the node's own coordinates: never shared, even when alike.
    QTest::newRow("same gradient") << StrokeStyle{gradient} << StrokeStyle{gradient} << false;
    QTest::newRow("same image") << StrokeStyle{pattern} << StrokeStyle{pattern} << false;
}

void TestNanoSceneGraph::materialsCompareEqualOnlyWhenTheyDrawAlike()
{
    QFETCH(StrokeStyle, first);
    QFETCH(StrokeStyle, second);
    QFETCH(bool, equal);
    m_item->draw = [&](NanoPainter &p) {
        // The strokes lie 40 units apart, so they never touch, and distinct names keep them apart
        // as two draws.
        strokeAcross(p, QStringLiteral("a"), 30, first);
        strokeAcross(p, QStringLiteral("b"), 70, second);
    };
    render();
    QCOMPARE(m_item->nodes.size(), size_t(2));
    const NanoMaterial *a = m_item->nodes[0].material;
    const NanoMaterial *b = m_item->nodes[1].material;
    // Two separate objects, so a result of 0 below comes from comparing contents and not from one
    // shared pointer.
    QVERIFY(a != b);
    QCOMPARE(a->compare(b) == 0, equal);
    // An order, as the renderer may sort by it: the reverse comparison has the other sign.
    QCOMPARE(sign(b->compare(a)), -sign(a->compare(b)));
}

void TestNanoSceneGraph::batchedStrokesKeepTheirStackingOrder()
{
    // Red, blue, red across one spot: the two reds may share a batch, but the blue between
    // them overlaps both, so the last red must still come out on top, and a translucent red
    // over itself must blend twice.
    m_item->setAntialiasing(false);
    m_item->draw = [](NanoPainter &p) {
        const StrokeStyle red{NanoBrush(Qt::red), 10};
        strokeAcross(p, QStringLiteral("under"), 50, red);
        // Crosses the red strokes at right angles: it covers x from 45 to 55, they cover y from 45
        // to 55, so all three meet at (50, 50). The composite style is still 0 from strokeAcross.
        p.beginPath(QStringLiteral("between"));
        p.moveTo(QPointF(50, 10));
        p.lineTo(QPointF(50, 90));
        p.setStrokeWidth(10);
        p.setStrokeStyle(NanoBrush(Qt::blue));
        p.stroke();
        strokeAcross(p, QStringLiteral("over"), 50, red);
        // This pair uses translucent black, so each extra layer shows as a drop in grey. "once"
        // covers y from 15 to 25, and "twice" crosses it at x from 15 to 25.
        const StrokeStyle half{NanoBrush(QColor(0, 0, 0, 128)), 10};
        strokeAcross(p, QStringLiteral("once"), 20, half);
        p.beginPath(QStringLiteral("twice"));
        p.moveTo(QPointF(20, 10));
        p.lineTo(QPointF(20, 30));
        p.setStrokeWidth(10);
        p.setStrokeStyle(half.brush);
        p.stroke();
    };
    const QImage image = render();
    QCOMPARE(image.pixelColor(50, 50), QColor(Qt::red));
    // Clear of the horizontal strokes, so this shows that the blue one was drawn at all.
    QCOMPARE(image.pixelColor(50, 70), QColor(Qt::blue));
    const int once = qGray(image.pixel(60, 20));
    // (20, 20) lies in both translucent strokes and (60, 20) in the first only, giving greys of
    // about 63 and 127.
    const int twice = qGray(image.pixel(20, 20));
    QVERIFY2(twice < once - 20, qPrintable(QStringLiteral("once %1 twice %2").arg(once).arg(twice)));
}

#include "MvTestFamily.h"
MV_TEST_MAIN(TestNanoSceneGraph)
#include "tst_nanoscenegraph.moc"
