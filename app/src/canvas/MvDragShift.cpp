#include "MvDragShift.h"

#include <QMatrix4x4>
#include <QtQuick/private/qquickitem_p.h>

MvDragShift::MvDragShift(QObject *parent) : QQuickTransform(parent) {}

void MvDragShift::setOffset(const QPointF &offset)
{
    if (offset == m_offset)
        return;
    m_offset = offset;
    // What update() does, with the memory of the views ahead asked for: marking a view dirty
    // reads its private part, and with hundreds of views each mark waited for it in turn. In
    // two stages, since a view's private part is found through the view.
    const QList<QQuickItem *> &views = QQuickTransformPrivate::get(this)->items;
    constexpr qsizetype Step = 6;
    const qsizetype count = views.size();
    for (qsizetype i = 0; i < count; ++i) {
        if (i + 2 * Step < count)
            __builtin_prefetch(views.at(i + 2 * Step));
        if (i + Step < count) {
            const char *ahead = reinterpret_cast<const char *>(QQuickItemPrivate::get(views.at(i + Step)));
            for (int line = 0; line < 4; ++line)
                __builtin_prefetch(ahead + 64 * line);
        }
        QQuickItemPrivate::get(views.at(i))->dirty(QQuickItemPrivate::Transform);
    }
}

void MvDragShift::applyTo(QMatrix4x4 *matrix) const
{
    if (!m_offset.isNull())
        matrix->translate(float(m_offset.x()), float(m_offset.y()), 0);
}
