#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQmlComponent;
class QQmlEngine;

// What every polyline view of one QML engine shares: the values they follow from the program's
// style and state (the selection handles' size, the shadow colour, whether a snapshot view is
// shown, whether the canvas's coordinator is acquiring) and the components of the extras a view
// makes only when it needs them (the translucent layer's effect, the line tips, the link and
// clone badges). One object per engine is made from MVLPolylineViewShared.qml, which binds the
// values; the views read them here instead of each holding bindings of its own.
class MvPolylineViewShared : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLPolylineViewSharedBase)

    Q_PROPERTY(qreal frameMinSize READ frameMinSize WRITE setFrameMinSize NOTIFY frameMinSizeChanged)
    Q_PROPERTY(QColor highlightedColor READ highlightedColor WRITE setHighlightedColor
                   NOTIFY highlightedColorChanged)
    Q_PROPERTY(bool isOnSnapshotView READ isOnSnapshotView WRITE setIsOnSnapshotView
                   NOTIFY isOnSnapshotViewChanged)
    Q_PROPERTY(bool coordinatorAcquiring READ coordinatorAcquiring WRITE setCoordinatorAcquiring
                   NOTIFY coordinatorAcquiringChanged)
    Q_PROPERTY(QQmlComponent *layerEffect READ layerEffect WRITE setLayerEffect)
    Q_PROPERTY(QQmlComponent *tips READ tips WRITE setTips)
    Q_PROPERTY(QQmlComponent *badges READ badges WRITE setBadges)

public:
    // The selection handles' size used before the style is known.
    static constexpr qreal DefaultFrameMinSize = 16;

    explicit MvPolylineViewShared(QObject *parent = nullptr);

    // The engine's shared object, made on first use; null for a null engine or when the QML
    // file cannot be made (reported with "[FAIL]" once per engine).
    static MvPolylineViewShared *of(QQmlEngine *engine);

    qreal frameMinSize() const { return m_frameMinSize; }
    void setFrameMinSize(qreal size);
    QColor highlightedColor() const { return m_highlightedColor; }
    void setHighlightedColor(const QColor &color);
    bool isOnSnapshotView() const { return m_isOnSnapshotView; }
    void setIsOnSnapshotView(bool on);
    bool coordinatorAcquiring() const { return m_coordinatorAcquiring; }
    void setCoordinatorAcquiring(bool acquiring);

    // The effect of a translucent stroke's layer; it reads the colour's alpha from the layer's
    // source item.
    QQmlComponent *layerEffect() const { return m_layerEffect; }
    void setLayerEffect(QQmlComponent *component) { m_layerEffect = component; }
    // The tips at a stroke's ends; made with "view" set to the stroke.
    QQmlComponent *tips() const { return m_tips; }
    void setTips(QQmlComponent *component) { m_tips = component; }
    // The link and clone badges beside a stroke; made with "view" set to the stroke.
    QQmlComponent *badges() const { return m_badges; }
    void setBadges(QQmlComponent *component) { m_badges = component; }

Q_SIGNALS:
    void frameMinSizeChanged();
    void highlightedColorChanged();
    void isOnSnapshotViewChanged();
    void coordinatorAcquiringChanged();

private:
    qreal m_frameMinSize = DefaultFrameMinSize;
    QColor m_highlightedColor = Qt::black;
    bool m_isOnSnapshotView = false;
    bool m_coordinatorAcquiring = false;
    QPointer<QQmlComponent> m_layerEffect;
    QPointer<QQmlComponent> m_tips;
    QPointer<QQmlComponent> m_badges;
};
