/*
 * Filters and smooths one contact's points into the polygon points a view should show. extend
 * takes the new input, drops steps that are too short, and fits a curve through the last three
 * kept points with controlPoint, curvePoint and appendSamples. recentPoints and recentIndices
 * carry the state from call to call and must match the view's polygon; seed rebuilds them from the
 * polygon's tail.
 */
#include "MvPathStroke.h"

#include "MvGeometry.h"

#include <cmath>  // for abs, trunc

QPointF MvPathStroke::controlPoint(const QPointF &p0, const QPointF &p1, const QPointF &p2,
                                   qreal s)
{
    // Solves the Bezier equation for its control point: (0,0), (10,10) and (20,0) with s = 0.5
    // give (10,20).
    const qreal r = 1 - s;
    return (p1 - r * r * p0 - s * s * p2) / (2 * s * r);
}

QPointF MvPathStroke::curvePoint(const QPointF &p0, const QPointF &c, const QPointF &p2, qreal x)
{
    const qreal r = 1 - x;
    return r * r * p0 + 2 * x * r * c + x * x * p2;
}

int MvPathStroke::appendSamples(QPolygonF &out, const QPointF &p0, const QPointF &c,
                                const QPointF &p2, qreal from, qreal length, qreal total)
{
    // A length of 17 gives m = 3 and two samples; the ends are left to the caller, which appends
    // t, u and r itself.
    const int m = int(std::trunc(length / SampleStep));
    if (m < 2)
        return 0;
    const qreal step = length / m;
    for (int i = 1; i < m; ++i)
        out.append(curvePoint(p0, c, p2, (step * i + from) / total));
    return m - 1;
}

void MvPathStroke::seed(const QPolygonF &polygon, int count)
{
    recentPoints.clear();
    recentIndices.clear();
    const qsizetype first = polygon.size() > 4 ? polygon.size() - 4 : 0;
    // With count 10 and six points the offset is 4, so the last four points get the indices 6 to
    // 9.
    const int offset = count - int(polygon.size());
    for (qsizetype i = first; i < polygon.size(); ++i) {
        recentPoints.append(polygon.at(i));
        recentIndices.append(offset + int(i));
    }
}

int MvPathStroke::extend(const QPolygonF &input, bool smooth, int base, QPolygonF &out)
{
    out.clear();
    int next = base;  // the polygon index the next new point gets
    int replaceFrom = -1;
    for (const QPointF &p : input) {
        if (recentPoints.isEmpty()) {
            recentPoints.append(p);
            recentIndices.append(next++);
            out.append(p);
            continue;
        }
        const qreal h = pointDistance(recentPoints.last(), p);
        if (h < MinStep)
            continue;
        if (recentPoints.size() == 4) {
            recentPoints.remove(0);
            recentIndices.remove(0);
        }
        recentPoints.append(p);
        recentIndices.append(next);
        const qsizetype k = recentPoints.size();
        if (!smooth || k < 3) {
            ++next;
            out.append(p);
            continue;
        }

        const QPointF t = recentPoints[k - 3];
        const QPointF u = recentPoints[k - 2];
        const QPointF r = p;
        const qreal cross = (u.x() - t.x()) * (r.y() - u.y()) - (r.x() - u.x()) * (u.y() - t.y());
        if (std::abs(cross) <= CollinearEpsilon) {
            ++next;
            out.append(r);
            continue;
        }

        // From t on, everything is computed again: t's index is where the new run starts.
        const int ti = recentIndices[k - 3];
        // A t before base lies among points the view already holds, so what out has gathered is
        // dropped and rebuilt from t; otherwise only out's own tail from t on is cut off.
        if (ti < base && replaceFrom < 0) {
            replaceFrom = ti;
            out.clear();
        } else {
            const int origin = replaceFrom < 0 ? base : replaceFrom;
            out.resize(ti - origin);
        }

        const qreal d = pointDistance(t, u);
        const qreal total = d + h;
        const QPointF c = controlPoint(t, u, r, d / total);
        const qsizetype start = out.size();
        out.append(t);
        const int samplesTu = appendSamples(out, t, c, r, 0, d, total);
        // With t at 8, one sample before u and two before r, u gets index 10 and r gets 13.
        recentIndices[k - 2] = ti + int(out.size() - start);
        out.append(u);
        appendSamples(out, t, c, r, d, h, total);
        recentIndices[k - 1] = ti + int(out.size() - start);
        out.append(r);
        next = recentIndices[k - 1] + 1;

        // The samples between t and u start on the curve drawn before (through e, t, u) and
        // end on the new one, so the stroke does not kink where the two curves meet.
        if (k == 4 && samplesTu > 0) {
            const QPointF e = recentPoints[0];
            const qreal f = pointDistance(e, t);
            const QPointF c2 = controlPoint(e, t, u, f / (f + d));
            // The same m as in appendSamples, so sample i lies equally far along the chord on both
            // curves; for m = 3 the new curve weighs 1/3, then 2/3.
            const int m = samplesTu + 1;
            const qreal step = d / m;
            for (int i = 1; i < m; ++i) {
                const qreal w = qreal(i) / m;
                const QPointF before = curvePoint(e, c2, u, (step * i + f) / (f + d));
                QPointF &sample = out[start + i];
                sample = (1 - w) * before + w * sample;
            }
        }
    }
    return replaceFrom;
}
