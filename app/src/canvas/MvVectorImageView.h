#pragma once

#include <QByteArray>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include "MvVectorImageModel.h"

class QSvgRenderer;

// The view of a vector-image item: the model's SVG, recoloured for the item's size, drawn as
// vector paths of the canvas's renderer (QSvgRenderer painting on a NanoPaintDevice), so the
// picture stays sharp at every zoom and zooming alone never paints it again.
//
// Repaints are coalesced: any number of requests before the next frame paint once. They come
// from a model change, the model's colour and width signals, a size, window, antialiasing or
// pixel-ratio change. The SVG is parsed again only when its bytes change, after its <image>
// elements are removed (MvSvgSanitizer).
//
// Threads: updatePaintNode runs in the scene graph's synchronisation (on the render thread with
// the threaded loop, the GUI thread blocked); the renderer, the last bytes and the applied model
// are read only there or while the GUI thread owns them. Models are held by guarded pointers.
// Without an applied model the view draws nothing.
class MvVectorImageView : public QQuickItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLVectorImageView)

    Q_PROPERTY(MvVectorImageModel *model READ model WRITE setModel NOTIFY modelChanged)

public:
    explicit MvVectorImageView(QQuickItem *parent = nullptr);
    ~MvVectorImageView() override;

    MvVectorImageModel *model() const { return m_model; }
    void setModel(MvVectorImageModel *model);
    // The model whose drawing is painted.
    MvVectorImageModel *appliedModel() const { return m_appliedModel; }

    // The view protocol: a model copied into the view. Only the drawn model changes; the model
    // property and its connections stay.
    Q_INVOKABLE void onApplyFromModel(const QVariant &model);
    // Nothing to write back: the view holds no state of its own.
    Q_INVOKABLE void onApplyToModel(const QVariant &model);

Q_SIGNALS:
    void modelChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void requestRepaint();
    // Loads `svg` into the renderer when it differs from the bytes loaded last.
    void loadIfChanged(const QByteArray &svg);

    QPointer<MvVectorImageModel> m_model;
    QPointer<MvVectorImageModel> m_appliedModel;
    QSvgRenderer *m_svgRenderer;
    QByteArray m_lastSvgData;
    bool m_dirty = true;
};
