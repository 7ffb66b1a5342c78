#pragma once

#include "NanoPaint.h"

#include <QColor>
#include <QImage>
#include <QMetaType>
#include <QPointF>
#include <QRectF>
#include <QVariant>

#include <memory>  // for unique_ptr

// What a fill or a stroke is painted with: a colour, a linear, box or radial gradient, or an
// image pattern. A value type: copies deep-copy the paint record and share the image.
class NanoBrush
{
public:
    NanoBrush();  // Qt::transparent
    NanoBrush(const QColor &color);
    NanoBrush(Qt::GlobalColor color);
    NanoBrush(const NanoPaint &paint, const QImage &image = QImage());
    NanoBrush(const NanoBrush &other);
    NanoBrush(NanoBrush &&other) noexcept;
    NanoBrush &operator=(const NanoBrush &other);
    NanoBrush &operator=(NanoBrush &&other) noexcept;
    ~NanoBrush();

    void swap(NanoBrush &other) noexcept;

    const NanoPaint &paint() const { return *m_paint; }
    const QImage &image() const { return m_image; }

    bool operator==(const NanoBrush &other) const;
    bool operator!=(const NanoBrush &other) const { return !(*this == other); }

    static NanoBrush linearGradient(const QColor &start, const QColor &end, const QPointF &from,
                                    const QPointF &to);
    static NanoBrush boxGradient(const QColor &inner, const QColor &outer, const QRectF &box,
                                 double radius, double feather);
    static NanoBrush radialGradient(const QColor &inner, const QColor &outer, const QPointF &centre,
                                    double innerRadius, double outerRadius);
    // An empty part spans the whole image; rotation in degrees.
    static NanoBrush imagePattern(const QImage &image, const QRectF &part, double rotation,
                                  double opacity);
    // A brush, else a colour, else a colour named by the value's text ("red", "#ff0000").
    static NanoBrush fromVariant(const QVariant &value);

private:
    std::unique_ptr<NanoPaint> m_paint;
    QImage m_image;
};

Q_DECLARE_METATYPE(NanoBrush)
