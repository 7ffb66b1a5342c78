#include "MvRectDetection.h"

#include <QtMath>

#include <array>
#include <cmath>
#include <vector>

namespace {

constexpr int AngleCount = 180;

// Lines at 46 … 135 degrees run closer to the horizontal than to the vertical.
bool isFlat(int angle)
{
    return angle >= 46 && angle <= 135;
}

struct Trig
{
    std::array<double, AngleCount> cosines {};
    std::array<double, AngleCount> sines {};

    Trig()
    {
        for (int angle = 0; angle < AngleCount; ++angle) {
            const double radians = angle * M_PI / 180.0;
            cosines[angle] = std::cos(radians);
            sines[angle] = std::sin(radians);
        }
    }
};

const Trig &trig()
{
    static const Trig table;
    return table;
}

// Votes of every (angle, distance) cell, one row of 2 × maxRho cells per whole degree.
class Accumulator
{
public:
    explicit Accumulator(int maxRho)
        : m_maxRho(maxRho)
        , m_rowLength(2 * maxRho)
        , m_votes(size_t(AngleCount) * size_t(m_rowLength), 0)
    {
    }

    int votes(int angle, int rho) const
    {
        return m_votes[size_t(angle) * size_t(m_rowLength) + size_t(rho + m_maxRho)];
    }

    // One vote per angle for the edge pixel (x, y).
    void vote(int x, int y)
    {
        const Trig &table = trig();
        int *row = m_votes.data();
        for (int angle = 0; angle < AngleCount; ++angle, row += m_rowLength) {
            const int rho = int(std::floor(x * table.cosines[angle] + y * table.sines[angle]));
            if (rho >= -m_maxRho && rho < m_maxRho)
                ++row[rho + m_maxRho];
        }
    }

private:
    int m_maxRho;
    int m_rowLength;
    std::vector<int> m_votes;
};

void voteEdges(const QImage &edges, Accumulator &accumulator)
{
    const QImage argb = edges.format() == QImage::Format_ARGB32
            || edges.format() == QImage::Format_ARGB32_Premultiplied
        ? edges
        : edges.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) != 0)
                accumulator.vote(x, y);
        }
    }
}

// Which side a line would be: steep lines are left or right of the picture's middle by where
// they cross its middle height, flat lines above or below by where they cross its middle
// width. (Judging by the distance from the origin alone would, in a wide picture, never let a
// level line near the bottom be the bottom side.)
MvRectDetection::Side sideOf(int angle, int rho, double width, double height)
{
    const Trig &table = trig();
    if (isFlat(angle)) {
        const double y = (rho - width / 2 * table.cosines[angle]) / table.sines[angle];
        return y < height / 2 ? MvRectDetection::Top : MvRectDetection::Bottom;
    }
    const double x = (rho - height / 2 * table.sines[angle]) / table.cosines[angle];
    return x < width / 2 ? MvRectDetection::Left : MvRectDetection::Right;
}

} // namespace

MvRectDetection MvRectDetection::detect(const QImage &edges, const QSize &itemSize)
{
    MvRectDetection result;
    const int w = edges.width();
    const int h = edges.height();
    result.maxRho = qMax(1, int(std::ceil(std::sqrt(double(w) * w + double(h) * h))));
    result.voteThreshold = qMin(w, h) / 10;
    result.lineAngles = { 0, 90, 0, 90 };
    result.lineRhos = { 0, 0, double(itemSize.width()), double(itemSize.height()) };

    Accumulator accumulator(result.maxRho);
    if (!edges.isNull())
        voteEdges(edges, accumulator);

    // A side starts on its border with the votes the border line itself has; a line replaces
    // it only with strictly more (and at least the threshold). Cells are visited from the
    // smallest distance up, angles in order within a distance, so on equal votes the line found
    // first stays.
    std::array<int, 4> held = {};
    for (int slot = 0; slot < 4; ++slot) {
        const int angle = int(result.lineAngles[slot]);
        const int rho = int(result.lineRhos[slot]);
        held[slot] = rho >= -result.maxRho && rho < result.maxRho ? accumulator.votes(angle, rho) : 0;
    }
    for (int rho = -result.maxRho; rho < result.maxRho; ++rho) {
        for (int angle = 0; angle < AngleCount; ++angle) {
            const int votes = accumulator.votes(angle, rho);
            if (votes < result.voteThreshold)
                continue;
            const int slot = sideOf(angle, rho, w, h);
            if (votes <= held[slot])
                continue;
            held[slot] = votes;
            result.lineAngles[slot] = angle;
            result.lineRhos[slot] = rho;
        }
    }

    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        result.corners.append(intersect(result.lineAngles[i], result.lineRhos[i],
                                        result.lineAngles[j], result.lineRhos[j]));
    }
    return result;
}

QPoint MvRectDetection::intersect(double angleA, double rhoA, double angleB, double rhoB)
{
    // Each side as y = m·x + c; a vertical one (θ = 0) only fixes x.
    const double radiansA = qDegreesToRadians(angleA);
    const double radiansB = qDegreesToRadians(angleB);
    const bool verticalA = std::abs(angleA) <= 1e-12;
    const bool verticalB = std::abs(angleB) <= 1e-12;
    const double slopeA = verticalA ? 0.0 : -1.0 / std::tan(radiansA);
    const double slopeB = verticalB ? 0.0 : -1.0 / std::tan(radiansB);
    const double offsetA = verticalA ? 0.0 : rhoA / std::sin(radiansA);
    const double offsetB = verticalB ? 0.0 : rhoB / std::sin(radiansB);

    double x;
    if (verticalA)
        x = rhoA;
    else if (verticalB)
        x = rhoB;
    else
        x = (offsetB - offsetA) / (slopeA - slopeB);
    const double y = verticalA ? slopeB * x + offsetB : slopeA * x + offsetA;
    return QPoint(int(std::lround(x)), int(std::lround(y)));
}
