#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QSize>

// The four sides of a rectangular surface seen in perspective, found in an edge map (every
// pixel whose alpha is not 0 is an edge) by a Hough transform over whole degrees.
//
// A side is the line x·cos θ + y·sin θ = ρ (θ in degrees, 0 … 179; y downwards). The sides are
// the strongest steep and flat lines on each side of the picture's middle; a side that no line
// supports well enough stays on the picture's border.
class MvRectDetection
{
public:
    enum Side { Left = 0, Top = 1, Right = 2, Bottom = 3 };

    // Distance range: votes count at −maxRho ≤ ρ < maxRho (the edge map's diagonal, rounded up).
    int maxRho = 1;
    // Fewest votes a line needs to become a side: a tenth of the edge map's shorter side.
    int voteThreshold = 0;
    // Angle (degrees) and distance of the left, top, right and bottom side.
    QList<double> lineAngles;
    QList<double> lineRhos;
    // Top-left, top-right, bottom-right and bottom-left corner, in item coordinates.
    QList<QPoint> corners;

    // Runs the whole detection on an edge map drawn at the size of the item (whose borders are
    // the sides nothing better replaces).
    static MvRectDetection detect(const QImage &edges, const QSize &itemSize);

    // The corner where two sides meet, rounded half away from zero.
    static QPoint intersect(double angleA, double rhoA, double angleB, double rhoB);
};
