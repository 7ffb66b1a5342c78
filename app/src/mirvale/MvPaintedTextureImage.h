#pragma once

#include <Qt3DRender/QPaintedTextureImage>

#include <QImage>

// The texture image through which a loaded model's diffuse textures are supplied: it holds one
// picture and paints it at its own size. Callers set the texture image's size to the picture's
// size and call update() once it is in place.
class MvPaintedTextureImage : public Qt3DRender::QPaintedTextureImage
{
public:
    explicit MvPaintedTextureImage(const QImage &image, Qt3DCore::QNode *parent = nullptr);
    ~MvPaintedTextureImage() override;

    const QImage &image() const { return m_image; }

protected:
    void paint(QPainter *painter) override;

private:
    QImage m_image;
};
