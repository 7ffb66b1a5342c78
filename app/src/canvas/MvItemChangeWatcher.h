#pragma once

#include <QSet>

#include <functional> // for function

#include <QtQuick/private/qquickitemchangelistener_p.h>

class QQuickItem;

// Tells one function when a watched item moves, resizes, turns, changes parent or is destroyed
// (then only its address may be used). It listens through Qt Quick's item change listeners
// rather than the items' signals: a drag moves every selected view once per frame, and a
// listener call costs far less than five signal connections per view. The only place that uses
// this private interface.
class MvItemChangeWatcher : public QQuickItemChangeListener
{
public:
    enum Change { Geometry, Parent, Destroyed };
    using Handler = std::function<void(QQuickItem *item, Change change)>;

    explicit MvItemChangeWatcher(Handler handler);
    ~MvItemChangeWatcher() override;
    MvItemChangeWatcher(const MvItemChangeWatcher &) = delete;
    MvItemChangeWatcher &operator=(const MvItemChangeWatcher &) = delete;

    // Watching an item twice watches it once; a destroyed item is forgotten by itself.
    void watch(QQuickItem *item);
    void unwatch(QQuickItem *item);

private:
    void itemGeometryChanged(QQuickItem *item, QQuickGeometryChange change,
                             const QRectF &oldGeometry) override;
    void itemRotationChanged(QQuickItem *item) override;
    void itemParentChanged(QQuickItem *item, QQuickItem *parent) override;
    void itemDestroyed(QQuickItem *item) override;

    Handler m_handler;
    QSet<QQuickItem *> m_items;
};
