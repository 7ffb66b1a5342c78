/*
 * Feeds a Qt 3D texture by drawing one stored picture, unscaled, from the top-left corner at each
 * repaint.
 */
#include "MvPaintedTextureImage.h"

#include <QPainter>

MvPaintedTextureImage::MvPaintedTextureImage(const QImage &image, Qt3DCore::QNode *parent)
    : Qt3DRender::QPaintedTextureImage(parent)
    , m_image(image)
{
}

MvPaintedTextureImage::~MvPaintedTextureImage() = default;

void MvPaintedTextureImage::paint(QPainter *painter)
{
    painter->drawImage(0, 0, m_image);
}
