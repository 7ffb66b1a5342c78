/*
 * Paints the same node tree twice into images, once with NanoSoftwareNode and once with a slow
 * triangle-by-triangle reference, and compares them pixel by pixel. Each data row supplies a draw
 * function, a view transform and an optional clip. NanoPainter turns the draw into nodes, the node
 * under test and paintReference both read that one tree, and no colour channel may differ by more
 * than 2. The window has to be shown and grabbed once before this, since the painter needs a scene
 * graph to build nodes for.
 */
#include "NVGvertex.h"
#include "NanoMaterial.h"
#include "NanoPainter.h"
#include "NanoSoftwareNode.h"

#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGGeometryNode>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

// The software scene graph's painting of Nano geometry (NanoSoftwareNode), against the plain
// reading of what the shader shows: every triangle's part whose coverage reaches one half,
// all of a draw's parts filled together under the winding rule in one QPainter fill. The node
// joins parts and fills large areas in tiles; the pixels must come out the same.
namespace softwarenodetest {

using Draw = std::function<void(NanoPainter &)>;

// The part of triangle abc with u in [margin, 1 - margin] and v >= 1/2, as a closed polygon
// turned counter-clockwise; empty when nothing of it is covered enough.
QPolygonF coveredPart(const NVGvertex &a, const NVGvertex &b, const NVGvertex &c, float margin,
                      bool antialiased)
{
    // Clips the triangle against one limit after another, carrying u and v along with the
    // position. Each cut can add corners, so the result may have more than three.
    std::vector<NVGvertex> poly{a, b, c};
    // Keeps the side where value is zero or more. It walks the edges p to q, keeps p if it is
    // inside, and adds the crossing point where the edge changes sides. An empty polygon skips the
    // loop, so the modulo never meets a size of zero.
    const auto cut = [&](auto value) {
        std::vector<NVGvertex> out;
        for (size_t i = 0; i < poly.size(); ++i) {
            const NVGvertex &p = poly[i];
            const NVGvertex &q = poly[(i + 1) % poly.size()];
            const double vp = value(p);
            const double vq = value(q);
            if (vp >= 0)
                out.push_back(p);
            if ((vp < 0) != (vq < 0)) {
                // The signs differ here, so the divisor cannot be zero. With vp = 0.2 and vq =
                // -0.3, t is 0.2 / 0.5 = 0.4 of the way from p to q.
                const double t = vp / (vp - vq);
                // u and v are interpolated too, because the following cuts test them at these new
                // corners.
                out.push_back({float(p.x + (q.x - p.x) * t), float(p.y + (q.y - p.y) * t),
                               float(p.u + (q.u - p.u) * t), float(p.v + (q.v - p.v) * t)});
            }
        }
        // Replaced only after the loop, since p and q refer into the old polygon.
        poly = out;
    };
    // Without antialiasing there is no partial coverage to judge, so the whole triangle counts.
    if (antialiased) {
        cut([&](const NVGvertex &v) { return double(v.u) - margin; });
        cut([&](const NVGvertex &v) { return 1.0 - margin - v.u; });
        cut([](const NVGvertex &v) { return double(v.v) - 0.5; });
    }
    QPolygonF out;
    for (const NVGvertex &v : poly)
        out << QPointF(v.x, v.y);
    // The shoelace sum, twice the signed area. For (0, 0), (1, 0), (0, 1) it is 1, so positive
    // means the order wanted here.
    double area = 0;
    for (int i = 0; i < out.size(); ++i)
        area += out[i].x() * out[(i + 1) % out.size()].y() - out[(i + 1) % out.size()].x() * out[i].y();
    if (out.size() < 3 || area == 0)
        return {};
    // Triangles of a strip alternate in direction. Under the winding rule, overlapping parts of
    // opposite direction would cancel to zero and leave gaps, so all are turned the same way.
    if (area < 0)
        std::reverse(out.begin(), out.end());
    return out;
}

// Paints every draw under root as its triangles' covered parts, one winding fill per draw.
void paintReference(QPainter &painter, const QSGNode *root)
{
    const NanoMaterial *current = nullptr;
    QPainterPath area;
    QColor colour;
    bool antialiased = true;
    // Fills what has been gathered for the current material; does nothing before the first one has
    // been seen.
    const auto flush = [&] {
        if (!current)
            return;
        painter.setRenderHint(QPainter::Antialiasing, antialiased);
        painter.fillPath(area, colour);
    };
    for (const QSGNode *child = root->firstChild(); child; child = child->nextSibling()) {
        if (child->type() != QSGNode::GeometryNodeType)
            continue;
        const auto *node = static_cast<const QSGGeometryNode *>(child);
        const auto *material = static_cast<const NanoMaterial *>(node->material());
        const NanoMaterial::Uniforms &u = material->uniforms();
        // Consecutive nodes with the same material form one draw, such as a fill and its fringe.
        // Gathering them into one path keeps a translucent colour from being blended twice where
        // they meet.
        if (material != current) {
            flush();
            current = material;
            area = QPainterPath();
            area.setFillRule(Qt::WindingFill);
            // The uniform colour is premultiplied, while QColor wants it plain: half-transparent
            // red is stored as (0.5, 0, 0, 0.5), and 0.5 / 0.5 gives back 1. The draws must
            // therefore not be fully transparent.
            const float alpha = u.innerColor[3];
            colour = QColor::fromRgbF(u.innerColor[0] / alpha, u.innerColor[1] / alpha,
                                      u.innerColor[2] / alpha, alpha);
            antialiased = u.edgeAA != 0;
        }
        // The distance from either end of u at which coverage reaches the limit. With
        // strokeMultiply 2 and a threshold below 0.5 it is 0.5 / 4 = 0.125, so u from 0.125 to
        // 0.875 counts as painted.
        const float margin = std::max(0.5f, u.strokeThreshold) / (2.0f * u.strokeMultiply);
        // From 0.5 on, the two limits meet and no u is left between them. This happens with a
        // strokeMultiply of 0.5 or less.
        if (margin >= 0.5f)
            continue;
        const QSGGeometry *g = node->geometry();
        const auto *v = static_cast<const NVGvertex *>(g->vertexData());
        const auto addPart = [&](const NVGvertex &a, const NVGvertex &b, const NVGvertex &c) {
            const QPolygonF part = coveredPart(a, b, c, margin, antialiased);
            if (!part.isEmpty()) {
                area.addPolygon(part);
                area.closeSubpath();
            }
        };
        // Each vertex after the second completes a triangle with the two before it, so four
        // vertices give two triangles.
        if (g->drawingMode() == QSGGeometry::DrawTriangleStrip) {
            for (int i = 0; i + 2 < g->vertexCount(); ++i)
                addPart(v[i], v[i + 1], v[i + 2]);
        } else if (g->indexCount() > 0) {
            // The indices are read as 32-bit values, three to a triangle.
            const quint32 *index = g->indexDataAsUInt();
            for (int i = 0; i + 2 < g->indexCount(); i += 3)
                addPart(v[index[i]], v[index[i + 1]], v[index[i + 2]]);
        }
    }
    // The last draw has no following material to trigger its fill.
    flush();
}

// A handwriting-like line of n points through origin, smoothed through midpoints as the
// canvas smooths pen strokes.
void addScribble(NanoPainter &painter, QPointF origin, int n, double step)
{
    // A slow wave of height 30 with a quicker one of height 6 on top. At least one point is
    // required.
    std::vector<QPointF> pts;
    for (int p = 0; p < n; ++p)
        pts.push_back(origin + QPointF(p * step, 30 * std::sin(p * 0.05) + 6 * std::sin(p * 0.7)));
    painter.moveTo(pts[0]);
    // Each point is the control and the midpoint to the next one is the end, so neighbouring
    // curves meet with the same tangent. The final line reaches the last point, which the loop
    // leaves out.
    for (size_t p = 1; p + 1 < pts.size(); ++p)
        painter.quadTo(pts[p], (pts[p] + pts[p + 1]) / 2);
    painter.lineTo(pts.back());
}

// Changes painter state only; the caller still begins the path and strokes it.
void penStroke(NanoPainter &painter, const QColor &colour, double width)
{
    painter.setCapStyle(Qt::RoundCap);
    painter.setJoinStyle(Qt::RoundJoin);
    painter.setStrokeWidth(width);
    painter.setStrokeStyle(NanoBrush(colour));
}

} // namespace softwarenodetest

using namespace softwarenodetest;

class TestNanoSoftwareNode : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void paintsWhatTheTrianglesCover_data();
    void paintsWhatTheTrianglesCover();

private:
    QQuickWindow m_window;
    QQuickItem *m_item = nullptr;
};

// The window may be smaller than the item, because the comparison paints into images and never
// reads the window.
void TestNanoSoftwareNode::initTestCase()
{
    m_window.resize(100, 100);
    m_item = new QQuickItem(m_window.contentItem());
    m_item->setSize(QSizeF(400, 300));
    m_item->setAntialiasing(true);
    m_window.show();
    m_window.grabWindow();  // the scene graph, so that the painter builds nodes
    // Stops early under another scene graph backend, where the test would have no software node to
    // find.
    QVERIFY(NanoSoftwareNode::isSoftware(&m_window));
}

void TestNanoSoftwareNode::paintsWhatTheTrianglesCover_data()
{
    QTest::addColumn<Draw>("draw");
    QTest::addColumn<QTransform>("transform");
    QTest::addColumn<QRect>("clip");  // in picture pixels; null for none

    const Draw scribble = [](NanoPainter &p) {
        penStroke(p, QColor(20, 40, 200), 4);
        p.beginPath(QStringLiteral("shape"));
        addScribble(p, QPointF(10, 120), 180, 2.0);
        p.stroke();
    };
    // A loop that crosses itself several times, translucent: where it overlaps itself it
    // must not be painted twice.
    const Draw loops = [](NanoPainter &p) {
        // The parameter runs to 20, so the angle reaches 40 radians, a little over six turns. One
        // turn moves 44 units to the right while a loop is 80 wide, so neighbouring loops overlap.
        penStroke(p, QColor(255, 0, 0, 128), 12);
        p.beginPath(QStringLiteral("shape"));
        p.moveTo(QPointF(60, 150));
        for (int i = 1; i <= 400; ++i) {
            const double t = i * 0.05;
            p.lineTo(QPointF(60 + t * 14 + 40 * std::cos(t * 2), 150 + 60 * std::sin(t * 2)));
        }
        p.stroke();
    };
    const Draw hairline = [](NanoPainter &p) {
        // Below one unit, the tessellator widens a stroke and fades it instead; its own tests show
        // 0.25 becoming 1 wide at alpha 0.0625.
        penStroke(p, QColor(0, 0, 0), 0.4);
        p.beginPath(QStringLiteral("shape"));
        addScribble(p, QPointF(20, 60), 160, 2.2);
        p.stroke();
    };
    // Flat caps and mitred corners: the caps' fringe is cut along v.
    const Draw zigzag = [](NanoPainter &p) {
        p.setCapStyle(Qt::FlatCap);
        p.setJoinStyle(Qt::MiterJoin);
        p.setStrokeWidth(9);
        p.setStrokeStyle(NanoBrush(QColor(0, 140, 0)));
        p.beginPath(QStringLiteral("shape"));
        p.moveTo(QPointF(30, 250));
        for (int i = 1; i <= 60; ++i)
            p.lineTo(QPointF(30 + i * 5.5, i % 2 ? 200 : 250));
        p.stroke();
    };
    // A filled shape with an outline: fan and fringe of one draw, then the stroke over it.
    const Draw blob = [](NanoPainter &p) {
        p.setFillStyle(NanoBrush(QColor(250, 200, 0, 160)));
        p.beginPath(QStringLiteral("shape"));
        p.addEllipse(QPointF(200, 150), 150, 100);
        p.fill();
        penStroke(p, QColor(90, 0, 90), 6);
        // No new beginPath, so this strokes the same ellipse that was just filled.
        p.stroke();
    };

    const QTransform none;
    // Scales first and shifts afterwards: (10, 120) goes to (17 - 30.5, 204 + 12.25) = (-13.5,
    // 216.25), so the shape also runs off the left edge of the picture.
    const QTransform zoom = QTransform::fromTranslate(-30.5, 12.25).scale(1.7, 1.7);
    const QTransform small = QTransform::fromScale(0.35, 0.35);
    QTransform turned;
    // Points are rotated first and then moved, which puts the edges at slanted positions across
    // the pixel grid.
    turned.translate(120, -40).rotate(23);
    const QRect clip(57, 33, 211, 149);
    QTest::newRow("pen stroke") << scribble << none << QRect();
    QTest::newRow("pen stroke, zoomed in") << scribble << zoom << QRect();
    QTest::newRow("pen stroke, zoomed far out") << scribble << small << QRect();
    QTest::newRow("pen stroke, turned") << scribble << turned << QRect();
    QTest::newRow("pen stroke, clipped") << scribble << zoom << clip;
    QTest::newRow("translucent loops") << loops << none << QRect();
    QTest::newRow("translucent loops, zoomed in") << loops << zoom << QRect();
    QTest::newRow("translucent loops, turned and clipped") << loops << turned << clip;
    QTest::newRow("hairline") << hairline << none << QRect();
    QTest::newRow("hairline, zoomed in") << hairline << zoom << QRect();
    QTest::newRow("flat caps, mitred") << zigzag << none << QRect();
    QTest::newRow("flat caps, mitred, zoomed in") << zigzag << zoom << QRect();
    QTest::newRow("filled and outlined") << blob << none << QRect();
    QTest::newRow("filled and outlined, turned") << blob << turned << QRect();
}

void TestNanoSoftwareNode::paintsWhatTheTrianglesCover()
{
    QFETCH(Draw, draw);
    QFETCH(QTransform, transform);
    QFETCH(QRect, clip);

    // There is no old node to reuse, so the painter builds a new tree. It is never given to the
    // window, which leaves the test to delete it.
    NanoPainter painter(m_item, nullptr, 1.0f);
    draw(painter);
    QSGNode *root = painter.paintNode();
    QVERIFY(root);
    const NanoSoftwareNode *node = NanoSoftwareNode::find(root);
    QVERIFY(node);

    // Both pictures go through this, so size, background, clip and transform cannot differ between
    // them.
    const auto picture = [&](const std::function<void(QPainter &)> &paint) {
        QImage image(480, 360, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter p(&image);
        if (!clip.isNull())
            p.setClipRect(clip);
        // Set after the clip, which is why the clip rectangle is read in picture pixels and is not
        // transformed.
        p.setTransform(transform);
        paint(p);
        return image;
    };
    const QImage painted = picture([&](QPainter &p) { node->paint(&p, 1.0); });
    const QImage expected = picture([&](QPainter &p) { paintReference(p, root); });
    // The software node was found inside this tree, so both pictures have to be finished first.
    delete root;

    int inked = 0;
    int worst = 0;
    QPoint worstAt;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb a = painted.pixel(x, y);
            const QRgb b = expected.pixel(x, y);
            // Counts the reference's non-white pixels; without it, two blank pictures would pass
            // as equal.
            inked += b != qRgb(255, 255, 255) ? 1 : 0;
            // The largest difference among red, green and blue. Alpha is left out, as the
            // background is opaque white.
            const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                    std::abs(qBlue(a) - qBlue(b))});
            if (d > worst) {
                worst = d;
                worstAt = QPoint(x, y);
            }
        }
    }
    QVERIFY2(inked > 200, "the reference paints the shape");
    // Joining parts and tiling may shift the rounding of edge pixels slightly, but a seam or a
    // doubly painted overlap would differ by far more than 2.
    QVERIFY2(worst <= 2, qPrintable(QStringLiteral("pixel (%1, %2) differs by %3")
                                        .arg(worstAt.x()).arg(worstAt.y()).arg(worst)));
}

#include "MvTestFamily.h"
MV_TEST_MAIN(TestNanoSoftwareNode)
#include "tst_nanosoftwarenode.moc"
