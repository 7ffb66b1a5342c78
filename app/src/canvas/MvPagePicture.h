#pragma once

#include <QImage>
#include <QPointer>
#include <QQuickItem>

class QSGSoftwareRenderer;
class MvPagePictureNode;

// A picture of an item's subtree for the software scene graph, kept up to date by repainting
// only what changed in it. The item itself is hidden while the picture shows it (it still takes
// input), as a layer hides its item.
//
// The software scene graph's layer repaints its whole texture after any change in its item: on a
// page of thousands of strokes every committed stroke costs seconds. This picture keeps its
// image between frames and has a renderer of its own repaint just the changed area (a committed
// stroke costs the strokes under it, not the page).
//
// Only for the software scene graph: other renderers draw through a layer.
class MvPagePicture : public QQuickItem
{
    Q_OBJECT

public:
    explicit MvPagePicture(QQuickItem *parent = nullptr);
    ~MvPagePicture() override;

    QQuickItem *sourceItem() const { return m_source; }
    void setSourceItem(QQuickItem *source);

    // Called from the picture's node before each frame is drawn: brings the image in line with
    // the source. Whether the image changed.
    bool paintChanges();
    const QImage &image() const { return m_image; }

protected:
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;
    void releaseResources() override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void releaseSource();
    void dropRenderer();

    QPointer<QQuickItem> m_source;
    QSGSoftwareRenderer *m_renderer = nullptr;
    QImage m_image;
    bool m_needsPaint = true;
};
