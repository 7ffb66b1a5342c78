#pragma once

#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QSharedPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QQuickItemGrabResult;
class QSGTexture;

// Straightens a picture of a rectangular surface seen at an angle. `source` is an edge map of
// the picture (its opaque pixels are edges), `originalImage` a texture provider holding the
// picture itself. requestUpdate() grabs the edge map; the next paint finds the surface's four
// sides in it (MvRectDetection) and draws the picture with the four corners where the sides
// meet stretched onto their bounding box, as two triangles (affine, not a perspective mapping).
//
// rectDetected() follows every drawn detection; detectionFailed() follows a request that cannot
// end in one (no source, no grab, an empty grab, no picture to draw), after a "[FAIL]" log, so a
// caller waiting for the result is never left waiting.
//
// Main thread, except updatePaintNode (render thread, main thread blocked): the detection runs
// there, and both signals may be emitted from there (queued to the main thread's receivers).
class MvRectDetector : public QQuickItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLRectDetector)
    Q_PROPERTY(QQuickItem *source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QQuickItem *originalImage READ originalImage WRITE setOriginalImage NOTIFY originalImageChanged)
    Q_PROPERTY(QVariantList corners READ corners NOTIFY rectDetected)

public:
    explicit MvRectDetector(QQuickItem *parent = nullptr);
    ~MvRectDetector() override;

    QQuickItem *source() const;
    void setSource(QQuickItem *source);
    QQuickItem *originalImage() const;
    void setOriginalImage(QQuickItem *image);

    // The corners of the last detection (top-left, top-right, bottom-right, bottom-left, as
    // points in item coordinates); empty before the first.
    QVariantList corners() const;

    // Grabs `source` at the detector's size; its arrival schedules a new detection.
    Q_INVOKABLE void requestUpdate();

signals:
    void sourceChanged();
    void originalImageChanged();
    void rectDetected();
    void detectionFailed();

protected:
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;

private:
    void takeEdgeImage(const QImage &image);
    void fail(const char *reason);
    QSGTexture *pictureTexture() const;

    QPointer<QQuickItem> m_source;
    QPointer<QQuickItem> m_originalImage;
    QImage m_edgeImage;
    QSharedPointer<QQuickItemGrabResult> m_grab;
    QList<QPoint> m_corners;
};
