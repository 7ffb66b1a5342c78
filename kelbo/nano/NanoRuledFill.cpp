#include "NanoRuledFill.h"

#include "NanoPathCache.h"
#include "NanoTessellator.h"

#include <QLineF>

#include <algorithm>  // for min
#include <cmath>      // for atan2, abs
#include <numbers>

namespace {

// Sum of the signed turns along a closed polygon: ±2π for a contour that goes round once.
double totalTurning(const QPolygonF &polygon)
{
    const qsizetype n = polygon.size();
    double total = 0;
    QPointF previous;
    bool havePrevious = false;
    for (qsizetype i = 0; i <= n; ++i) {
        const QPointF edge = polygon.at((i + 1) % n) - polygon.at(i % n);
        if (edge.isNull())
            continue;
        if (havePrevious) {
            const double cross = previous.x() * edge.y() - previous.y() * edge.x();
            const double dot = previous.x() * edge.x() + previous.y() * edge.y();
            total += std::atan2(cross, dot);
        }
        previous = edge;
        havePrevious = true;
    }
    return total;
}

// Which side of each contour is filled, under the odd-even rule (the outline's contours never
// cross, so nesting depth decides).
class SideFinder
{
public:
    explicit SideFinder(const QList<QPolygonF> &contours) : m_contours(contours)
    {
        m_bounds.reserve(contours.size());
        for (const QPolygonF &c : contours)
            m_bounds.append(c.boundingRect());
    }

    // NanoPath::Solid or NanoPath::Hole for contour `index`.
    int windingOf(qsizetype index)
    {
        const QPolygonF &own = m_contours.at(index);
        const qsizetype n = own.size();
        // The longest edge keeps the test points clear of the contour's other edges.
        qsizetype at = -1;
        double longest = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const double length = QLineF(own.at(i), own.at((i + 1) % n)).length();
            if (length > longest) {
                longest = length;
                at = i;
            }
        }
        if (at < 0)
            return NanoPath::Solid;
        const QPointF a = own.at(at);
        const QPointF b = own.at((at + 1) % n);
        const QPointF middle = (a + b) / 2;
        const QPointF normal(-(b.y() - a.y()) / longest, (b.x() - a.x()) / longest);
        const double offset = std::min(0.01, longest * 0.01);
        const QPointF left = middle + offset * normal;
        const QPointF right = middle - offset * normal;
        const bool leftFilled = filled(left);
        if (leftFilled == filled(right))
            return NanoPath::Solid;  // no boundary here after all
        const QPointF filledSide = leftFilled ? left : right;
        return (crossings(index, filledSide) & 1) ? NanoPath::Solid : NanoPath::Hole;
    }

    bool overBudget() const { return m_work > NanoRuledFill::kMaxSideWork; }

private:
    bool filled(const QPointF &q)
    {
        int total = 0;
        for (qsizetype i = 0; i < m_contours.size(); ++i)
            total += crossings(i, q);
        return (total & 1) != 0;
    }

    // Edges of contour `index` that the ray from q towards +x crosses.
    int crossings(qsizetype index, const QPointF &q)
    {
        const QRectF &bounds = m_bounds.at(index);
        if (q.y() < bounds.top() || q.y() > bounds.bottom() || q.x() > bounds.right())
            return 0;
        const QPolygonF &p = m_contours.at(index);
        const qsizetype n = p.size();
        m_work += n;
        int count = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const QPointF &a = p.at(i);
            const QPointF &b = p.at((i + 1) % n);
            if ((a.y() <= q.y()) != (b.y() <= q.y())) {
                const double x = a.x() + (q.y() - a.y()) * (b.x() - a.x()) / (b.y() - a.y());
                if (x > q.x())
                    ++count;
            }
        }
        return count;
    }

    const QList<QPolygonF> &m_contours;
    QList<QRectF> m_bounds;
    qint64 m_work = 0;
};

} // namespace

NanoRuledFill NanoRuledFill::analyse(const float *cmds, int count, Qt::FillRule rule)
{
    NanoRuledFill result;
    result.area.setFillRule(rule);
    QPolygonF contour;  // the current one, corners only: enough to tell a second turn
    auto endContour = [&] {
        if (contour.size() >= 3 && std::abs(totalTurning(contour)) > 3 * std::numbers::pi)
            result.fanSafe = false;
        contour.clear();
    };
    // Commands before the first move-to belong to no sub-path; the tessellator drops them too.
    bool started = false;
    for (int i = 0; i < count;) {
        switch (int(cmds[i])) {
        case NanoTessellator::CmdMoveTo:
            endContour();
            ++result.contours;
            started = true;
            contour << QPointF(cmds[i + 1], cmds[i + 2]);
            result.area.moveTo(contour.last());
            i += 3;
            break;
        case NanoTessellator::CmdLineTo:
            if (started) {
                contour << QPointF(cmds[i + 1], cmds[i + 2]);
                result.area.lineTo(contour.last());
            }
            i += 3;
            break;
        case NanoTessellator::CmdBezierTo:
            if (started) {
                contour << QPointF(cmds[i + 1], cmds[i + 2]) << QPointF(cmds[i + 3], cmds[i + 4])
                        << QPointF(cmds[i + 5], cmds[i + 6]);
                result.area.cubicTo(QPointF(cmds[i + 1], cmds[i + 2]),
                                    QPointF(cmds[i + 3], cmds[i + 4]),
                                    QPointF(cmds[i + 5], cmds[i + 6]));
            }
            i += 7;
            break;
        case NanoTessellator::CmdClose:
            if (started)
                result.area.closeSubpath();
            ++i;
            break;
        case NanoTessellator::CmdWinding:
            result.hadWindings = true;
            i += 2;
            break;
        default:
            ++i;
        }
    }
    endContour();
    return result;
}

NanoRuledFill::Outline NanoRuledFill::outline() const
{
    Outline result;
    // Boolean operations flatten curves and leave contours that never cross, under odd-even.
    result.contours = area.simplified().toSubpathPolygons();
    result.windings.fill(NanoPath::Solid, result.contours.size());
    if (result.contours.size() < 2)
        return result;
    SideFinder sides(result.contours);
    for (qsizetype i = 0; i < result.contours.size() && !sides.overBudget(); ++i)
        result.windings[i] = sides.windingOf(i);
    return result;
}
