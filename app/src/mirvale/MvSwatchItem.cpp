#include "MvSwatchItem.h"

#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRendererInterface>
#include <QSGTexture>
#include <QtQuick/private/qquickitem_p.h>
#include <QtQuick/private/qsgadaptationlayer_p.h>
#include <QtQuick/private/qsgcontext_p.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// A stretch of the picture whose pixels all take the same share of fill and rim.
struct Run
{
    int start = 0;
    int length = 0;
    int shares = 0;  // index into the distinct shares
};

// A pixel's share of the fill and of the rim, each 0..255, together at most 255.
struct Shares
{
    int fill = 0;
    int rim = 0;
    bool operator==(const Shares &other) const { return fill == other.fill && rim == other.rim; }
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
        if (radius > 0)
            painter.drawRoundedRect(shape, radius, radius);
        else
            painter.drawRect(shape);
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

// The whole swatch as one picture. Flat parts as rectangle nodes would paint for less, but the
// software renderer cuts what lies beneath around every opaque node, and that costs every frame
// more than blending the picture.
class SwatchNode : public QSGNode
{
public:
    // Lays the picture out, once, for a w x h shape with corners of radius r and a rim of width
    // rim.
    void build(QQuickWindow *window, int w, int h, int r, qreal rim, qreal ratio)
    {
        devicePixelRatio = ratio;
        m_picture = QImage(int(std::lround(w * ratio)), int(std::lround(h * ratio)), QImage::Format_ARGB32_Premultiplied);
        m_picture.setDevicePixelRatio(ratio);
        makeRuns(ratio, QRectF(0, 0, w, h), r, rim);
        m_image.reset(window->createImageNode());
        m_image->setFiltering(QSGTexture::Nearest);
        m_image->setRect(QRectF(0, 0, w, h));
        m_image->setSourceRect(QRectF(QPointF(0, 0), m_picture.size()));
    }

    void paint(QQuickWindow *window, const QColor &fill, const QColor &rim)
    {
        const QRgb fillPixel = qPremultiply(fill.rgba()), rimPixel = qPremultiply(rim.rgba());
        // Far fewer distinct shares than runs: each is blended once.
        m_colors.resize(m_shares.size());
        for (size_t i = 0; i < m_shares.size(); ++i)
            m_colors[i] = blend(fillPixel, m_shares[i].fill, rimPixel, m_shares[i].rim);
        auto *pixels = reinterpret_cast<QRgb *>(m_picture.bits());
        for (const Run &run : m_runs)
            std::fill_n(pixels + run.start, run.length, m_colors[run.shares]);
        std::unique_ptr<QSGTexture> texture(window->createTextureFromImage(m_picture));
        m_image->setTexture(texture.get());
        // The software renderer looks at a node as soon as it joins the tree: the picture joins
        // once it has its texture.
        if (!m_image->parent())
            appendChildNode(m_image.get());
        m_texture = std::move(texture);
    }

    ~SwatchNode() override
    {
        if (m_image && m_image->parent())
            removeChildNode(m_image.get());
    }

    qreal devicePixelRatio = 0;

private:
    // The picture as runs of equal pixels: the rim's shape, filled inside the rim.
    void makeRuns(qreal ratio, const QRectF &box, int r, qreal rim)
    {
        m_runs.clear();
        const QSize pixels = m_picture.size();
        const std::vector<uchar> all = coverage(pixels, ratio, box, r);
        const QRectF inner = box.adjusted(rim, rim, -rim, -rim);
        const std::vector<uchar> inside = rim > 0 ? coverage(pixels, ratio, inner, std::max<qreal>(0, r - rim)) : all;
        m_shares.clear();
        for (size_t i = 0; i < all.size(); ++i) {
            // The fill is drawn over the rim's shape, replacing it as far as it covers.
            const Shares shares{inside[i], (255 - inside[i]) * all[i] / 255};
            if (!m_runs.empty() && m_shares[m_runs.back().shares] == shares) {
                ++m_runs.back().length;
                continue;
            }
            auto known = std::find(m_shares.begin(), m_shares.end(), shares);
            if (known == m_shares.end())
                known = m_shares.insert(m_shares.end(), shares);
            m_runs.push_back({int(i), 1, int(known - m_shares.begin())});
        }
    }

    std::unique_ptr<QSGImageNode> m_image;
    std::vector<Run> m_runs;
    std::vector<Shares> m_shares;
    std::vector<QRgb> m_colors;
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
    if (window()->rendererInterface()->graphicsApi() != QSGRendererInterface::Software)
        return updateRectangleNode(oldNode);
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
        // Whole pixels for the size and the radius, as a rectangle item has on the software
        // renderer: parts on fractions of a pixel are painted through a far slower path.
        const QSize box = boundingRect().toAlignedRect().size();
        const int r = int(std::floor(std::min(std::min(box.width(), box.height()) / 2.0, m_radius)));
        const qreal rim = std::clamp<qreal>(m_border->width(), 0, std::min(box.width(), box.height()) / 2.0);
        node->build(window(), box.width(), box.height(), std::max(0, r), rim, window()->effectiveDevicePixelRatio());
        m_shapeChanged = false;
        m_colorChanged = true;
    }
    if (m_colorChanged) {
        node->paint(window(), m_color, m_border->width() > 0 ? m_border->color() : QColor(Qt::transparent));
        m_colorChanged = false;
    }
    return node;
}

QSGNode *MvSwatchItem::updateRectangleNode(QSGNode *oldNode)
{
    // Elsewhere a rectangle's own node takes a new colour as cheaply as anything, and looks as a
    // rectangle item does.
    auto *node = static_cast<QSGInternalRectangleNode *>(oldNode);
    if (!node)
        node = QQuickItemPrivate::get(this)->sceneGraphContext()->createInternalRectangleNode();
    node->setRect(QRectF(0, 0, width(), height()));
    node->setRadius(m_radius);
    node->setAntialiasing(m_radius > 0 || antialiasing());
    node->setColor(m_color);
    node->setPenWidth(m_border->width());
    node->setPenColor(m_border->color());
    node->update();
    m_shapeChanged = false;
    m_colorChanged = false;
    return node;
}
