#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include "MvPresentationSource.h"

// A working copy of a presentation package for the renderer: the slides as they look without
// the shapes the reader turned into items of their own, and, after them, two slides per shape
// that only a renderer can draw, holding that shape alone, on black and then on white. The
// renderer paints every page opaque: the two pictures together give the shape's coverage.
//
// In the copy every hidden slide is shown (so page i of a rendering is slide i), shapes that
// made an item leave their slide, shapes that made only a text item lose their text and keep
// their look, and every relationship to something outside the package is dropped, so that the
// renderer fetches nothing.
class MvPresentationCopy
{
public:
    explicit MvPresentationCopy(const MvPresentationSource &source);

    // The shape made an item of its own: it leaves its slide.
    void removeShape(int slide, const MvPresentationSource::Shape &shape);
    // The shape made only a text item: its text leaves its slide.
    void removeText(int slide, const MvPresentationSource::Shape &shape);
    // Adds the two slides showing the shape alone, unrotated; returns the page number (from 1)
    // of the black one in a rendering of the copy, the white one follows it.
    int addShapeSlide(int slide, const MvPresentationSource::Shape &shape);

    // Writes the copy as a package file; false with the reason.
    bool write(const QString &path, QString *error) const;

private:
    struct ShapeSlide
    {
        int slide = 0;
        MvPresentationSource::Shape shape;
        QString background; // RRGGBB
    };

    static QString withoutSpans(const QString &text, QList<MvPresentationSource::Span> spans);
    QString slideCopy(int slide) const;
    QString shapeSlideText(const ShapeSlide &entry) const;

    const MvPresentationSource &m_source;
    QHash<int, QList<MvPresentationSource::Span>> m_removed;
    QList<ShapeSlide> m_shapeSlides;
};
