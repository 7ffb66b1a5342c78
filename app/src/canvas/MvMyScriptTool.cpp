/*
 * Stores the requested type and announces its changes; recognition and the conversions ignore
 * their arguments and return empty values.
 */
#include "MvMyScriptTool.h"

MvMyScriptTool::MvMyScriptTool(QQuickItem *parent)
    : QQuickItem(parent)
{
}

MvMyScriptTool::~MvMyScriptTool() = default;

void MvMyScriptTool::setType(const QString &type)
{
    if (m_type == type)
        return;
    // Stored before the signal, so that a handler reading type() gets the new value.
    m_type = type;
    emit typeChanged();
}

QJsonArray MvMyScriptTool::recognize(const QList<QPolygonF> &strokes)
{
    Q_UNUSED(strokes)
    return QJsonArray();
}

QLineF MvMyScriptTool::convertLine(const QLineF &line) const
{
    Q_UNUSED(line)
    return QLineF(QPointF(0, 0), QPointF(0, 0));
}

QRectF MvMyScriptTool::convertRect(const QRectF &rect) const
{
    Q_UNUSED(rect)
    return QRectF();
}

QPolygonF MvMyScriptTool::convertPolygon(const QPolygonF &polygon) const
{
    Q_UNUSED(polygon)
    return QPolygonF();
}
