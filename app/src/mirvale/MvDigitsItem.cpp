#include "MvDigitsItem.h"

#include <QFontMetricsF>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

namespace {

// The digit pictures as textures of one window, kept with the item's node so that they go with
// the scene graph that made them.
class DigitsNode : public QSGNode
{
public:
    void useGlyphs(QQuickWindow *window, const MvDigitsItem::Glyphs &glyphs, qreal ratio)
    {
        for (size_t d = 0; d < textures.size(); ++d) {
            for (int phase = 0; phase < MvDigitsItem::Phases; ++phase)
                textures[d][phase].reset(window->createTextureFromImage(glyphs.images[d][phase]));
        }
        devicePixelRatio = ratio;
    }

    void takeTextures(DigitsNode &other)
    {
        textures = std::move(other.textures);
        devicePixelRatio = other.devicePixelRatio;
    }

    std::array<std::array<std::unique_ptr<QSGTexture>, MvDigitsItem::Phases>, 10> textures;
    qreal devicePixelRatio = 0;
};

}  // namespace

MvDigitsItem::MvDigitsItem(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

void MvDigitsItem::setValue(int value)
{
    if (value < 0)
        value = -1;
    if (m_value == value)
        return;
    m_value = value;
    update();
    Q_EMIT valueChanged();
}

void MvDigitsItem::setFont(const QFont &font)
{
    if (m_font == font)
        return;
    m_font = font;
    changeLook();
    Q_EMIT fontChanged();
}

void MvDigitsItem::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    changeLook();
    Q_EMIT colorChanged();
}

void MvDigitsItem::setPadding(qreal padding)
{
    if (qFuzzyCompare(m_padding, padding))
        return;
    m_padding = padding;
    update();
    Q_EMIT paddingChanged();
}

void MvDigitsItem::changeLook()
{
    m_lookChanged = true;
    update();
}

const MvDigitsItem::Glyphs &MvDigitsItem::glyphsFor(const QFont &font, const QColor &color, qreal ratio)
{
    static QMutex mutex;
    static std::map<QString, Glyphs> cache;
    const QString key = font.key() + QLatin1Char('|') + QString::number(color.rgba(), 16) + QLatin1Char('|')
        + QString::number(ratio);
    const QMutexLocker lock(&mutex);
    const auto found = cache.find(key);
    if (found != cache.end())
        return found->second;

    Glyphs glyphs;
    const QFontMetricsF metrics(font);
    glyphs.ascent = metrics.ascent();
    // A text line is a whole number of pixels high.
    glyphs.lineHeight = std::round(metrics.ascent() + metrics.descent());
    // Room for ink that reaches past a digit's advance, as italic or tight fonts have.
    glyphs.margin = std::ceil(metrics.height() / 8);
    glyphs.baselineRow = int(std::ceil(metrics.ascent() * ratio));
    const int rows = glyphs.baselineRow + int(std::ceil(metrics.descent() * ratio)) + 1;
    for (int d = 0; d < 10; ++d) {
        const QString digit(QChar(u'0' + d));
        glyphs.advances[d] = metrics.horizontalAdvance(digit);
        const int columns = int(std::ceil((glyphs.advances[d] + 2 * glyphs.margin) * ratio)) + 1;
        for (int phase = 0; phase < Phases; ++phase) {
            QImage image(columns, rows, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setFont(font);
            painter.setPen(color);
            painter.drawText(QPointF(glyphs.margin + phase / (Phases * ratio), glyphs.baselineRow / ratio), digit);
            painter.end();
            glyphs.images[d][phase] = image;
        }
    }
    return cache.emplace(key, std::move(glyphs)).first->second;
}

QSGNode *MvDigitsItem::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    char digits[12] = {};
    const int count = m_value < 0 ? 0 : std::snprintf(digits, sizeof digits, "%d", m_value);
    auto *node = static_cast<DigitsNode *>(oldNode);
    if (node && node->childCount() < count) {
        // More digits come as a new node: the software renderer draws parts that join a node it
        // already draws without the item's place. The digit textures move over.
        auto *grown = new DigitsNode;
        grown->takeTextures(*node);
        delete node;
        node = grown;
    }
    if (!node)
        node = new DigitsNode;
    const qreal ratio = window()->effectiveDevicePixelRatio();
    const bool newGlyphs = m_lookChanged || node->devicePixelRatio != ratio || !m_glyphs;
    if (newGlyphs) {
        // Looked up only when the look changes: the key alone costs more than the rest of a
        // number's update.
        m_glyphs = &glyphsFor(m_font, m_color, ratio);
        node->useGlyphs(window(), *m_glyphs, ratio);
        m_lookChanged = false;
    }
    const Glyphs &glyphs = *m_glyphs;

    qreal textWidth = 0;
    for (int i = 0; i < count; ++i)
        textWidth += glyphs.advances[digits[i] - '0'];
    // Placed as a centred line of a text field: its left end on the exact fraction, its baseline
    // on the nearest whole pixel.
    qreal x = (m_padding + (std::floor(width() - 2 * m_padding) - textWidth) / 2) * ratio;
    const qreal top = m_padding + (height() - 2 * m_padding - glyphs.lineHeight) / 2;
    const qreal y = (std::round((top + glyphs.ascent) * ratio) - glyphs.baselineRow) / ratio;

    QSGNode *child = node->firstChild();
    for (int i = 0; i < count; ++i) {
        const int d = digits[i] - '0';
        // The quarter pixel below, as the glyph cache picks it (with its 1/64 nudge).
        const qreal quarters = std::floor((x + 1.0 / 64) * Phases);
        const qreal left = std::floor(quarters / Phases);
        const int phase = int(quarters - left * Phases);
        QSGTexture *texture = node->textures[d][phase].get();
        const QSizeF size = texture->textureSize() / ratio;
        const QRectF rect(left / ratio - glyphs.margin, y, size.width(), size.height());
        x += glyphs.advances[d] * ratio;
        if (!child) {
            QSGImageNode *image = window()->createImageNode();
            image->setFiltering(QSGTexture::Nearest);
            image->setTexture(texture);
            image->setSourceRect(QRectF(QPointF(0, 0), texture->textureSize()));
            image->setRect(rect);
            node->appendChildNode(image);
            continue;
        }
        auto *image = static_cast<QSGImageNode *>(child);
        if (newGlyphs || image->texture() != texture) {
            image->setTexture(texture);
            image->setSourceRect(QRectF(QPointF(0, 0), texture->textureSize()));
        }
        if (image->rect() != rect)
            image->setRect(rect);
        child = image->nextSibling();
    }
    // Digits no longer needed stay, drawing nothing, for the next longer number.
    for (; child; child = child->nextSibling()) {
        auto *image = static_cast<QSGImageNode *>(child);
        if (newGlyphs)
            image->setTexture(node->textures[0][0].get());
        if (!image->rect().isEmpty())
            image->setRect(QRectF());
    }
    return node;
}
