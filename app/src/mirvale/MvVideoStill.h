#pragma once

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QVideoFrame>
#include <QVideoSink>
#include <QtQml/qqmlregistration.h>

// The last frame that reached a video sink, shown as a still picture. While `held` is false the
// item follows the sink and draws nothing; setting `held` turns the newest frame into a picture
// that stays, whatever the sink receives afterwards (a stopped capture empties its output). The
// picture fills the item keeping its aspect ratio, centred, as a video output's PreserveAspectFit.
class MvVideoStill : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT

    // A QVideoSink (a video output's videoSink); other objects are refused with a warning.
    Q_PROPERTY(QObject *videoSink READ videoSink WRITE setVideoSink NOTIFY videoSinkChanged)
    Q_PROPERTY(bool held READ isHeld WRITE setHeld NOTIFY heldChanged)
    // Whether a held picture is there to show.
    Q_PROPERTY(bool hasPicture READ hasPicture NOTIFY hasPictureChanged)
    // The part of the item the held picture covers; empty without one.
    Q_PROPERTY(QRectF contentRect READ contentRect NOTIFY contentRectChanged)

public:
    explicit MvVideoStill(QQuickItem *parent = nullptr);

    QObject *videoSink() const { return m_sink; }
    void setVideoSink(QObject *object);
    bool isHeld() const { return m_held; }
    void setHeld(bool held);
    bool hasPicture() const { return !m_picture.isNull(); }
    QRectF contentRect() const;

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void videoSinkChanged();
    void heldChanged();
    void hasPictureChanged();
    void contentRectChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void takeFrame(const QVideoFrame &frame);
    void setPicture(const QImage &picture);

    QPointer<QVideoSink> m_sink;
    QMetaObject::Connection m_frameConnection;
    // The newest frame while following; a shared handle, converted only when it is held.
    QVideoFrame m_lastFrame;
    QImage m_picture;
    bool m_held = false;
};
