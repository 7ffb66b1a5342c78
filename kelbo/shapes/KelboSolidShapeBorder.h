#pragma once

#include <QColor>
#include <QObject>

class KelboSolidShape;

// The `border` group of a solid shape: its stroke colour and width under the names QML
// rectangles use. Made by the shape; QML cannot create it.
class KelboSolidShapeBorder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(qreal width READ width WRITE setWidth NOTIFY widthChanged)

public:
    explicit KelboSolidShapeBorder(KelboSolidShape *shape);
    ~KelboSolidShapeBorder() override;

    QColor color() const;
    void setColor(const QColor &color);
    qreal width() const;
    void setWidth(qreal width);

Q_SIGNALS:
    void colorChanged();
    void widthChanged();

private:
    KelboSolidShape *m_shape;
};
