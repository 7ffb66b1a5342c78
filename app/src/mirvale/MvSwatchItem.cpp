#include "MvSwatchItem.h"

#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRectangleNode>
#include <QSGTexture>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// A stretch of the corner picture whose pixels all take the same share of fill and rim.
struct Run
{
    int start = 0;
    int length = 0;
    int fill = 0;  // 0..255
    int rim = 0;   // 0..255, fill + rim <= 255
};

// The alpha of a white rounded shape drawn with antialiasing, one byte a pixel.
std::vector<uchar> coverage(const QSize &pixels, qreal ratio, const QRectF &shape, qreal radius)
{
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    if (!shape.isEmpty()) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(shape, radius, radius);
    }
    std::vector<uchar> alpha;
    alpha.reserve(size_t(pixels.width()) * pixels.height());
    for (int y = 0; y < pixels.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x)
            alpha.push_back(uchar(qAlpha(line[x])));
    }
    return alpha;
}

QRgb blend(QRgb fill, int fillShare, QRgb rim, int rimShare)
{
    const auto mix = [&](int f, int r) { return (f * fillShare + r * rimShare + 127) / 255; };
    return qRgba(mix(qRed(fill), qRed(rim)), mix(qGreen(fill), qGreen(rim)), mix(qBlue(fill), qBlue(rim)),
                 mix(qAlpha(fill), qAlpha(rim)));
}

class SwatchNode : public QSGNode
{
public:
    // The parts are deleted here, corners included that have not joined the tree yet.
    ~SwatchNode() override
    {
        removeAllChildNodes();
        qDeleteAll(m_corners);
        qDeleteAll(m_fills);
        qDeleteAll(m_rims);
    }

    // Lays the parts out, once, for a w x h shape with corners of radius r and a rim of width rim.
    void build(QQuickWindow *window, qreal w, qreal h, int r, qreal rim, qreal ratio)
    {
        devicePixelRatio = ratio;
        const int side = int(std::lround(2 * r * ratio));
        m_picture = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
        m_picture.setDevicePixelRatio(ratio);
        makeRuns(ratio, r, rim);

        const bool round = 2 * r >= w && 2 * r >= h;
        if (r > 0 && round) {
            addCorner(window, QRectF(0, 0, w, h), QRectF(0, 0, side, side));
            return;
        }
        if (r > 0) {
            const qreal half = side / 2.0;
            addCorner(window, QRectF(0, 0, r, r), QRectF(0, 0, half, half));
            addCorner(window, QRectF(w - r, 0, r, r), QRectF(half, 0, half, half));
            addCorner(window, QRectF(0, h - r, r, r), QRectF(0, half, half, half));
            addCorner(window, QRectF(w - r, h - r, r, r), QRectF(half, half, half, half));
        }
        if (rim > 0) {
            addRect(window, m_rims, QRectF(QPointF(r, 0), QPointF(w - r, rim)));
            addRect(window, m_rims, QRectF(QPointF(r, h - rim), QPointF(w - r, h)));
            addRect(window, m_rims, QRectF(QPointF(0, std::max<qreal>(r, rim)), QPointF(rim, h - std::max<qreal>(r, rim))));
            addRect(window, m_rims, QRectF(QPointF(w - rim, std::max<qreal>(r, rim)), QPointF(w, h - std::max<qreal>(r, rim))));
        }
        const QRectF inner = QRectF(0, 0, w, h).adjusted(rim, rim, -rim, -rim);
        const qreal ir = std::max<qreal>(0, r - rim);
        if (ir <= 0) {
            addRect(window, m_fills, inner);
            return;
        }
        addRect(window, m_fills, QRectF(QPointF(inner.left() + ir, inner.top()), QPointF(inner.right() - ir, inner.bottom())));
        addRect(window, m_fills, QRectF(QPointF(inner.left(), inner.top() + ir), QPointF(inner.left() + ir, inner.bottom() - ir)));
        addRect(window, m_fills, QRectF(QPointF(inner.right() - ir, inner.top() + ir), QPointF(inner.right(), inner.bottom() - ir)));
    }

    void paint(QQuickWindow *window, const QColor &fill, const QColor &rim)
    {
        for (QSGRectangleNode *node : m_fills)
            node->setColor(fill);
        for (QSGRectangleNode *node : m_rims)
            node->setColor(rim);
        if (m_corners.empty())
            return;
        const QRgb fillPixel = qPremultiply(fill.rgba()), rimPixel = qPremultiply(rim.rgba());
        auto *pixels = reinterpret_cast<QRgb *>(m_picture.bits());
        for (const Run &run : m_runs)
            std::fill_n(pixels + run.start, run.length, blend(fillPixel, run.fill, rimPixel, run.rim));
        std::unique_ptr<QSGTexture> texture(window->createTextureFromImage(m_picture));
        for (QSGImageNode *node : m_corners) {
            node->setTexture(texture.get());
            // The software renderer looks at a node as soon as it joins the tree: a corner joins
            // once it has its picture.
            if (!node->parent())
                appendChildNode(node);
        }
        m_texture = std::move(texture);
    }

    qreal devicePixelRatio = 0;

private:
    // The corner picture as runs of equal pixels: one corner circle, filled inside the rim.
    void makeRuns(qreal ratio, int r, qreal rim)
    {
        m_runs.clear();
        const QSize pixels = m_picture.size();
        const QRectF outer(0, 0, 2 * r, 2 * r);
        const std::vector<uchar> all = coverage(pixels, ratio, outer, r);
        const std::vector<uchar> inside = rim > 0 && r > rim
            ? coverage(pixels, ratio, outer.adjusted(rim, rim, -rim, -rim), r)
            : (rim > 0 ? std::vector<uchar>(all.size(), 0) : all);
        for (size_t i = 0; i < all.size(); ++i) {
            // The fill is drawn over the rim's circle, replacing it as far as it covers.
            const int fill = inside[i];
            const int rimShare = (255 - fill) * all[i] / 255;
            if (!m_runs.empty() && m_runs.back().fill == fill && m_runs.back().rim == rimShare)
                ++m_runs.back().length;
            else
                m_runs.push_back({int(i), 1, fill, rimShare});
        }
    }

    void addCorner(QQuickWindow *window, const QRectF &rect, const QRectF &source)
    {
        QSGImageNode *node = window->createImageNode();
        node->setFiltering(QSGTexture::Linear);
        node->setRect(rect);
        node->setSourceRect(source);
        m_corners.push_back(node);
    }

    void addRect(QQuickWindow *window, std::vector<QSGRectangleNode *> &list, const QRectF &rect)
    {
        if (rect.width() <= 0 || rect.height() <= 0)
            return;
        QSGRectangleNode *node = window->createRectangleNode();
        node->setRect(rect);
        appendChildNode(node);
        list.push_back(node);
    }

    std::vector<QSGImageNode *> m_corners;
    std::vector<QSGRectangleNode *> m_fills;
    std::vector<QSGRectangleNode *> m_rims;
    std::vector<Run> m_runs;
    QImage m_picture;
    std::unique_ptr<QSGTexture> m_texture;
};

}  // namespace

MvSwatchItem::MvSwatchItem(QQuickItem *parent)
    : QQuickItem(parent)
    , m_border(new MvSwatchBorder(this))
{
    setFlag(ItemHasContents, true);
    connect(m_border, &MvSwatchBorder::changed, this, &MvSwatchItem::changeShape);
}

void MvSwatchItem::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    m_colorChanged = true;
    update();
    Q_EMIT colorChanged();
}

void MvSwatchItem::setRadius(qreal radius)
{
    if (qFuzzyCompare(m_radius, radius))
        return;
    m_radius = radius;
    changeShape();
    Q_EMIT radiusChanged();
}

void MvSwatchItem::changeShape()
{
    m_shapeChanged = true;
    update();
}

void MvSwatchItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        changeShape();
}

QSGNode *MvSwatchItem::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    auto *node = static_cast<SwatchNode *>(oldNode);
    if (width() <= 0 || height() <= 0) {
        delete node;
        m_shapeChanged = true;
        return nullptr;
    }
    if (node && (m_shapeChanged || node->devicePixelRatio != window()->effectiveDevicePixelRatio())) {
        // A new shape comes as a new node: the software renderer does not show parts that join
        // a node it already draws.
        delete node;
        node = nullptr;
    }
    if (!node) {
        node = new SwatchNode;
        // Whole pixels for the radius, as a rectangle item has on the software renderer.
        const int r = int(std::floor(std::min(std::min(width(), height()) / 2, m_radius)));
        const qreal rim = std::clamp<qreal>(m_border->width(), 0, std::min(width(), height()) / 2);
        node->build(window(), width(), height(), std::max(0, r), rim, window()->effectiveDevicePixelRatio());
        m_shapeChanged = false;
        m_colorChanged = true;
    }
    if (m_colorChanged) {
        node->paint(window(), m_color, m_border->width() > 0 ? m_border->color() : QColor(Qt::transparent));
        m_colorChanged = false;
    }
    return node;
}
