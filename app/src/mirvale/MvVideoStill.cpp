/*
 * Keeps the newest valid frame of a sink and turns it into an image only at the moment of holding.
 * Frames arrive through takeFrame, setHeld converts the last one, and setPicture repaints and
 * tells listeners. The frame and the picture take turns: frames are gathered while released, and
 * the picture exists only while held.
 */
#include "MvVideoStill.h"

#include <QPainter>

MvVideoStill::MvVideoStill(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
}

void MvVideoStill::setVideoSink(QObject *object)
{
    auto *sink = qobject_cast<QVideoSink *>(object);
    if (object && !sink)
        qWarning("[FAIL] MvVideoStill: %s is not a video sink", object->metaObject()->className());
    if (m_sink == sink)
        return;
    disconnect(m_frameConnection);
    m_sink = sink;
    m_lastFrame = QVideoFrame();
    if (m_sink) {
        // The signal reports later frames only, so the sink's present one is fetched here;
        // otherwise holding a paused video at once would show nothing.
        m_lastFrame = m_sink->videoFrame();
        m_frameConnection = connect(m_sink, &QVideoSink::videoFrameChanged, this, &MvVideoStill::takeFrame);
    }
    Q_EMIT videoSinkChanged();
}

void MvVideoStill::setHeld(bool held)
{
    if (m_held == held)
        return;
    m_held = held;
    // Held: the newest frame becomes the picture. Released: the picture goes and the item
    // follows the sink again.
    setPicture(m_held && m_lastFrame.isValid() ? m_lastFrame.toImage() : QImage());
    // Dropped on release too: holding again before another frame arrives gives no picture.
    m_lastFrame = QVideoFrame();
    Q_EMIT heldChanged();
}

void MvVideoStill::takeFrame(const QVideoFrame &frame)
{
    // A held picture ignores what comes later; an empty frame (a stop) leaves the last one.
    if (m_held || !frame.isValid())
        return;
    m_lastFrame = frame;
}

void MvVideoStill::setPicture(const QImage &picture)
{
    const bool had = hasPicture();
    m_picture = picture;
    update();
    if (had != hasPicture())
        Q_EMIT hasPictureChanged();
    Q_EMIT contentRectChanged();
}

QRectF MvVideoStill::contentRect() const
{
    if (m_picture.isNull())
        return {};
    // A 1920x1080 picture in a 400x400 item becomes 400x225 and starts at (0, 87.5).
    const QSizeF shown = QSizeF(m_picture.size()).scaled(size(), Qt::KeepAspectRatio);
    return {QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown};
}

void MvVideoStill::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        Q_EMIT contentRectChanged();
}

void MvVideoStill::paint(QPainter *painter)
{
    if (m_picture.isNull())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(contentRect(), m_picture);
}
