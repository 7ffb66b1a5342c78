/*
 * Holds the width and colour of the rim that MvSwatchItem draws.
 */
#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The rim of a swatch: `border.width` and `border.color`, as on a rectangle.
class MvSwatchBorder : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS

    Q_PROPERTY(qreal width READ width WRITE setWidth NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)

public:
    explicit MvSwatchBorder(QObject *parent = nullptr);

    qreal width() const { return m_width; }
    void setWidth(qreal width);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

Q_SIGNALS:
    // Shared by both properties: MvSwatchItem connects it to changeShape(), so a new colour alone
    // also marks the shape as changed.
    void changed();

private:
    qreal m_width = 0;
    QColor m_color = Qt::black;
};
