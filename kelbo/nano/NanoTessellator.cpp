/*
 * Turns path commands into anti-aliased triangle vertices for a renderer reached through
 * callbacks. Path calls transform their points with the state on top of the stack and append them
 * to one flat float array; fill() and stroke() flatten that array into points, give the points
 * directions and join flags, expand them into vertices and pass the result to the renderer. Fill
 * and stroke share the flattened points of a path while the cache is not marked as dashed, and
 * beginPath() is what discards them. The transform therefore has to be set before the path calls
 * it should affect, and beginPath() has to come before a new shape.
 */
#include "NanoTessellator.h"

#include <QtGlobal>  // for qWarning

#include <algorithm>  // for min, max, swap
#include <cmath>      // for sqrtf, atan2f, acosf, ...

namespace {

constexpr float kPi = 3.14159265358979323846264338327f;
constexpr float kKappa90 = 0.5522847493f;  // length of the control arm of a quarter circle

// A NaN passes through unchanged because both comparisons are false for it, so callers that may
// hold one have to test the result themselves, as stroke() does.
float clampf(float a, float lo, float hi) { return a < lo ? lo : (a > hi ? hi : a); }

// Scales the vector to unit length in place and returns the length it had before. A vector of at
// most 1e-6 is left as it is, which avoids a division by zero for coincident points.
float normalize(float &x, float &y)
{
    const float d = std::sqrt(x * x + y * y);
    if (d > 1e-6f) {
        const float id = 1.0f / d;
        x *= id;
        y *= id;
    }
    return d;
}

// Compares squared distances to save the root. The test is strict, so with a tolerance of 0 even
// identical points count as different.
bool ptEquals(float x1, float y1, float x2, float y2, float tol)
{
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    return dx * dx + dy * dy < tol * tol;
}

// Returns the squared distance from (x, y) to the segment p-q, so callers must compare it with a
// squared tolerance. For the point (0, 3) and the segment (-1, 0) to (1, 0), t is 2 / 4 = 0.5, the
// nearest point is (0, 0) and the result is 9.
float distPtSeg(float x, float y, float px, float py, float qx, float qy)
{
    const float pqx = qx - px;
    const float pqy = qy - py;
    float dx = x - px;
    float dy = y - py;
    const float d = pqx * pqx + pqy * pqy;
    float t = pqx * dx + pqy * dy;
    // A segment of zero length skips the division; t is then 0 and the distance is measured to p.
    if (d > 0)
        t /= d;
    t = clampf(t, 0.0f, 1.0f);
    dx = px + t * pqx - x;
    dy = py + t * pqy - y;
    return dx * dx + dy * dy;
}

// Positive when the second direction turns left of the first with y pointing down: (1, 0) followed
// by (0, -1) gives 0 * 0 - 1 * -1 = 1. The LeftTurn flag and the arc direction in arcTo() both
// depend on this sign.
float cross(float dx0, float dy0, float dx1, float dy1) { return dx1 * dy0 - dx0 * dy1; }

bool finite(float v) { return std::isfinite(v); }

template <typename... T>
bool allFinite(T... values)
{
    return (std::isfinite(float(values)) && ...);
}

// Twice the signed area of the triangle, positive for the orientation that solids are turned to.
float triarea2(float ax, float ay, float bx, float by, float cx, float cy)
{
    const float abx = bx - ax;
    const float aby = by - ay;
    const float acx = cx - ax;
    const float acy = cy - ay;
    return acx * aby - abx * acy;
}

// Sums a fan of signed triangles around the first point, so concave outlines come out right as
// well. Fewer than three points give 0.
float polyArea(const NanoPoint *pts, int npts)
{
    float area = 0;
    for (int i = 2; i < npts; ++i)
        area += triarea2(pts[0].x, pts[0].y, pts[i - 1].x, pts[i - 1].y, pts[i].x, pts[i].y);
    return area * 0.5f;
}

// Direction (unit) and distance from p to next, computed in locals and stored once: stores
// through the point would make the compiler load its coordinates again.
inline void setDirection(NanoPoint &p, const NanoPoint &next)
{
    float dx = next.x - p.x;
    float dy = next.y - p.y;
    const float len = normalize(dx, dy);
    p.dx = dx;
    p.dy = dy;
    p.len = len;
}

// Moves whole points, flags included. A direction and length stored in a point refer to its
// successor, so the reversal has to happen before setDirection() fills them in.
void polyReverse(NanoPoint *pts, int npts)
{
    for (int i = 0, j = npts - 1; i < j; ++i, --j)
        std::swap(pts[i], pts[j]);
}

// The source coordinates are taken by value, so the outputs may be the same variables as the
// inputs; appendCommands() transforms its array in place that way.
void transformPoint(float &dx, float &dy, const float *t, float sx, float sy)
{
    dx = sx * t[0] + sy * t[2] + t[4];
    dy = sx * t[1] + sy * t[3] + t[5];
}

// Sets t to "t first, then s". With t a shift by 10 along x and s a scale by 2, the new t[4] is 10
// * 2 = 20.
void transformMultiply(float *t, const float *s)
{
    // The new t[0], t[2] and t[4] wait in locals because the lines for t[1], t[3] and t[5] still
    // need the old values.
    const float t0 = t[0] * s[0] + t[1] * s[2];
    const float t2 = t[2] * s[0] + t[3] * s[2];
    const float t4 = t[4] * s[0] + t[5] * s[2] + s[4];
    t[1] = t[0] * s[1] + t[1] * s[3];
    t[3] = t[2] * s[1] + t[3] * s[3];
    t[5] = t[4] * s[1] + t[5] * s[3] + s[5];
    t[0] = t0;
    t[2] = t2;
    t[4] = t4;
}

int curveDivs(float r, float arc, float tol)
{
    // A chord that spans the angle da strays from the arc by about tol. For r = 10, tol = 0.25 and
    // a half circle, da is about 0.443 and pi / 0.443 = 7.1 rounds up to 8. The minimum of two
    // also keeps the ncap - 1 divisor of the round caps above zero.
    const float da = std::acos(r / (r + tol)) * 2.0f;
    const float divs = std::ceil(arc / da);
    // r == 0 gives da == 0: the fan then takes its minimum.
    return (divs >= 2.0f && divs < 1e6f) ? int(divs) : 2;
}

// Writes one vertex and returns the next write position. There is no bounds check: expandFill()
// and expandStroke() reserve the room for the worst case before the first call.
inline NVGvertex *vset(NVGvertex *v, float x, float y, float u, float w)
{
    v->x = x;
    v->y = y;
    v->u = u;
    v->v = w;
    return v + 1;
}

// The two ends of a join's bevel edge at width w: on the two segment normals for an inner
// bevel, else both at the extrusion point.
struct BevelEnds
{
    float x0, y0, x1, y1;
};

// Returned by value and inlined: through out-pointers the ends went to the stack and back at
// every join of a stroke.
inline BevelEnds chooseBevel(bool bevel, const NanoPoint *p0, const NanoPoint *p1, float w)
{
    // The left normal of a direction (dx, dy) is (dy, -dx). p0 carries the direction of the
    // segment that arrives at p1, and p1 that of the segment that leaves it. Right turns pass a
    // negative w to get the ends on the other side.
    if (bevel)
        return {p1->x + p0->dy * w, p1->y - p0->dx * w, p1->x + p1->dy * w, p1->y - p1->dx * w};
    const float x = p1->x + p1->dmx * w;
    const float y = p1->y + p1->dmy * w;
    return {x, y, x, y};
}

// cosTwoSteps = cos(2 pi / ncap): turns with a larger cosine sweep at most two fan steps, whose
// rim points lie on the two normals themselves, so they need no trigonometry (the common case of
// a densely sampled pen stroke).
NVGvertex *roundJoin(NVGvertex *dst, const NanoPoint *p0, const NanoPoint *p1, float lw, float rw,
                     float lu, float ru, int ncap, float cosTwoSteps)
{
    // Copied once: the vertex stores could alias the point's floats, which the compiler would
    // otherwise load again after every vertex.
    const float px = p1->x;
    const float py = p1->y;
    // (dlx0, dly0) is the left normal of the arriving segment and (dlx1, dly1) that of the leaving
    // one.
    const float dlx0 = p0->dy;
    const float dly0 = -p0->dx;
    const float dlx1 = p1->dy;
    const float dly1 = -p1->dx;
    // The dot product of the two unit normals is the cosine of the turn. With ncap = 8 the limit
    // is cos(45 degrees) = 0.707, so turns of up to 45 degrees take the short way.
    const bool twoSteps = dlx0 * dlx1 + dly0 * dly1 >= cosTwoSteps;

    // On a left turn the left side is the inner one: it gets the bevel ends, while the fan sweeps
    // around the right side. The other branch mirrors this.
    if (p1->flags & NanoPoint::LeftTurn) {
        const auto [lx0, ly0, lx1, ly1] =
            chooseBevel(p1->flags & NanoPoint::InnerBevel, p0, p1, lw);
        dst = vset(dst, lx0, ly0, lu, 1);
        dst = vset(dst, px - dlx0 * rw, py - dly0 * rw, ru, 1);
        // Emits the same eight vertices as the general way below with n = 2: an opening pair,
        // centre and rim twice, and a closing pair.
        if (twoSteps) {
            dst = vset(dst, px, py, 0.5f, 1);
            dst = vset(dst, px - dlx0 * rw, py - dly0 * rw, ru, 1);
            dst = vset(dst, px, py, 0.5f, 1);
            dst = vset(dst, px - dlx1 * rw, py - dly1 * rw, ru, 1);
            dst = vset(dst, lx1, ly1, lu, 1);
            return vset(dst, px - dlx1 * rw, py - dly1 * rw, ru, 1);
        }
        const float a0 = std::atan2(-dly0, -dlx0);
        float a1 = std::atan2(-dly1, -dlx1);
        // A left turn sweeps towards smaller angles, so an end angle above the start is brought
        // down by a full turn. With a0 = -3 and a1 = 3 the end becomes -3.28 and the sweep 0.28
        // instead of 6.
        if (a1 > a0)
            a1 -= kPi * 2;
        // The steps are the turn's share of a half circle: a turn of 1 radian with ncap = 8 gives
        // 2.55, hence 3. The upper bound of ncap must hold, because expandStroke() reserves ncap +
        // 2 vertex pairs for a round join: the fan plus the opening and closing pair.
        const int n = std::clamp(int(std::ceil(((a0 - a1) / kPi) * ncap)), 2, ncap);
        for (int i = 0; i < n; ++i) {
            // Dividing by n - 1 puts the last step exactly on a1, so the fan meets the outgoing
            // segment without a gap.
            const float u = i / float(n - 1);
            const float a = a0 + u * (a1 - a0);
            dst = vset(dst, px, py, 0.5f, 1);
            dst = vset(dst, px + std::cos(a) * rw, py + std::sin(a) * rw, ru, 1);
        }
        dst = vset(dst, lx1, ly1, lu, 1);
        dst = vset(dst, px - dlx1 * rw, py - dly1 * rw, ru, 1);
    } else {
        const auto [rx0, ry0, rx1, ry1] =
            chooseBevel(p1->flags & NanoPoint::InnerBevel, p0, p1, -rw);
        dst = vset(dst, px + dlx0 * rw, py + dly0 * rw, lu, 1);
        dst = vset(dst, rx0, ry0, ru, 1);
        if (twoSteps) {
            dst = vset(dst, px + dlx0 * lw, py + dly0 * lw, lu, 1);
            dst = vset(dst, px, py, 0.5f, 1);
            dst = vset(dst, px + dlx1 * lw, py + dly1 * lw, lu, 1);
            dst = vset(dst, px, py, 0.5f, 1);
            dst = vset(dst, px + dlx1 * rw, py + dly1 * rw, lu, 1);
            return vset(dst, rx1, ry1, ru, 1);
        }
        const float a0 = std::atan2(dly0, dlx0);
        float a1 = std::atan2(dly1, dlx1);
        // A right turn sweeps towards larger angles, so here the end is raised above the start.
        if (a1 < a0)
            a1 += kPi * 2;
        const int n = std::clamp(int(std::ceil(((a1 - a0) / kPi) * ncap)), 2, ncap);
        for (int i = 0; i < n; ++i) {
            const float u = i / float(n - 1);
            const float a = a0 + u * (a1 - a0);
            dst = vset(dst, px + std::cos(a) * lw, py + std::sin(a) * lw, lu, 1);
            dst = vset(dst, px, py, 0.5f, 1);
        }
        dst = vset(dst, px + dlx1 * rw, py + dly1 * rw, lu, 1);
        dst = vset(dst, rx1, ry1, ru, 1);
    }
    return dst;
}

// Joins two segments with a flat cut, or with a pointed outer corner when just the inner side had
// to be bevelled. It writes eight vertices for the cut and ten for the point, which is the limit
// of five pairs that both expand methods reserve for a bevelled point.
NVGvertex *bevelJoin(NVGvertex *dst, const NanoPoint *p0, const NanoPoint *p1, float lw, float rw,
                     float lu, float ru)
{
    const float dlx0 = p0->dy;
    const float dly0 = -p0->dx;
    const float dlx1 = p1->dy;
    const float dly1 = -p1->dx;

    if (p1->flags & NanoPoint::LeftTurn) {
        const auto [lx0, ly0, lx1, ly1] =
            chooseBevel(p1->flags & NanoPoint::InnerBevel, p0, p1, lw);
        dst = vset(dst, lx0, ly0, lu, 1);
        dst = vset(dst, p1->x - dlx0 * rw, p1->y - dly0 * rw, ru, 1);
        // With Bevel set the outer corner is cut straight from one normal to the other. Without it
        // the join came here because of InnerBevel, and the outer side keeps its miter point.
        if (p1->flags & NanoPoint::Bevel) {
            dst = vset(dst, lx0, ly0, lu, 1);
            dst = vset(dst, p1->x - dlx0 * rw, p1->y - dly0 * rw, ru, 1);
            dst = vset(dst, lx1, ly1, lu, 1);
            dst = vset(dst, p1->x - dlx1 * rw, p1->y - dly1 * rw, ru, 1);
        } else {
            // The miter point on the outer side, opposite to the extrusion vector. It is written
            // twice below, so the strip passes through triangles of zero area there and fills the
            // corner as two wedges around p1.
            const float rx0 = p1->x - p1->dmx * rw;
            const float ry0 = p1->y - p1->dmy * rw;
            dst = vset(dst, p1->x, p1->y, 0.5f, 1);
            dst = vset(dst, p1->x - dlx0 * rw, p1->y - dly0 * rw, ru, 1);
            dst = vset(dst, rx0, ry0, ru, 1);
            dst = vset(dst, rx0, ry0, ru, 1);
            dst = vset(dst, p1->x, p1->y, 0.5f, 1);
            dst = vset(dst, p1->x - dlx1 * rw, p1->y - dly1 * rw, ru, 1);
        }
        dst = vset(dst, lx1, ly1, lu, 1);
        dst = vset(dst, p1->x - dlx1 * rw, p1->y - dly1 * rw, ru, 1);
    } else {
        const auto [rx0, ry0, rx1, ry1] =
            chooseBevel(p1->flags & NanoPoint::InnerBevel, p0, p1, -rw);
        dst = vset(dst, p1->x + dlx0 * lw, p1->y + dly0 * lw, lu, 1);
        dst = vset(dst, rx0, ry0, ru, 1);
        if (p1->flags & NanoPoint::Bevel) {
            dst = vset(dst, p1->x + dlx0 * lw, p1->y + dly0 * lw, lu, 1);
            dst = vset(dst, rx0, ry0, ru, 1);
            dst = vset(dst, p1->x + dlx1 * lw, p1->y + dly1 * lw, lu, 1);
            dst = vset(dst, rx1, ry1, ru, 1);
        } else {
            // The mirrored case: in a right turn the left side is the outer one, and the miter
            // point lies along the extrusion vector.
            const float lx0 = p1->x + p1->dmx * lw;
            const float ly0 = p1->y + p1->dmy * lw;
            dst = vset(dst, p1->x + dlx0 * lw, p1->y + dly0 * lw, lu, 1);
            dst = vset(dst, p1->x, p1->y, 0.5f, 1);
            dst = vset(dst, lx0, ly0, lu, 1);
            dst = vset(dst, lx0, ly0, lu, 1);
            dst = vset(dst, p1->x + dlx1 * lw, p1->y + dly1 * lw, lu, 1);
            dst = vset(dst, p1->x, p1->y, 0.5f, 1);
        }
        dst = vset(dst, p1->x + dlx1 * lw, p1->y + dly1 * lw, lu, 1);
        dst = vset(dst, rx1, ry1, ru, 1);
    }
    return dst;
}

// End of the run of line commands that starts at i.
int lineRunEnd(const float *cmds, int i, int n)
{
    // A line command takes three floats: its code, x and y.
    while (i < n && int(cmds[i]) == NanoTessellator::CmdLineTo)
        i += 3;
    return i;
}

// The line commands [begin, end) added as addPoint() adds them one by one (a point within tol of
// the last one only adds its corner flag), with the path and the room for the run looked up once:
// a pen stroke is one move and thousands of lines. False, with nothing added, when there is no
// path or no room for the whole run.
bool appendLineRun(NanoPathCache &cache, const float *cmds, int begin, int end, float tol)
{
    NanoPath *path = cache.paths.last();
    // Reserves for the case that no point is merged, so the loop can write without further checks.
    if (!path || !cache.points.reserve((end - begin) / 3))
        return false;
    NanoPoint *pts = cache.points.data();
    int count = cache.points.count();
    int pathCount = path->count;
    for (int i = begin; i < end; i += 3) {
        const float x = cmds[i + 1];
        const float y = cmds[i + 2];
        // The count of the path is tested too, so that the first point of a path cannot merge into
        // the last point of the path before it.
        if (pathCount > 0 && count > 0 && ptEquals(pts[count - 1].x, pts[count - 1].y, x, y, tol)) {
            pts[count - 1].flags |= NanoPoint::Corner;
            continue;
        }
        NanoPoint &pt = pts[count++];
        pt.x = x;
        pt.y = y;
        pt.flags = NanoPoint::Corner;
        ++pathCount;
    }
    // The counts live in locals during the loop and are published together here; a new early exit
    // from the loop would have to store them as well.
    cache.points.setCount(count);
    path->count = pathCount;
    return true;
}

// The joins along a stroke, with the join style fixed for the whole walk so that the loop
// over the points tests only each point's flags.
struct StrokeJoins
{
    // w is half the stroke's width with half a fringe added; u0 and u1 are the texture coordinates
    // of the left and right edge.
    float w, u0, u1;
    int ncap;
    float cosTwoSteps;

    // Walks n points from p1 (p0 its predecessor); both are left on the last pair walked.
    template <int Join>
    NVGvertex *walk(NVGvertex *dst, const NanoPoint *&p0, const NanoPoint *&p1, int n) const
    {
        for (int j = 0; j < n; ++j) {
            // A bevel on either side needs extra vertices. Other points get by with one pair.
            if (p1->flags & (NanoPoint::Bevel | NanoPoint::InnerBevel)) {
                if constexpr (Join == NanoTessellator::JoinRound)
                    dst = roundJoin(dst, p0, p1, w, w, u0, u1, ncap, cosTwoSteps);
                else
                    dst = bevelJoin(dst, p0, p1, w, w, u0, u1);
            } else {
                // The extrusion vector is long enough to reach the crossing of the two offset
                // edges, so this pair serves both segments.
                const float x = p1->x;
                const float y = p1->y;
                const float dmx = p1->dmx;
                const float dmy = p1->dmy;
                dst = vset(dst, x + dmx * w, y + dmy * w, u0, 1);
                dst = vset(dst, x - dmx * w, y - dmy * w, u1, 1);
            }
            // For a closed path the last step leaves p1 one past the final point. It must not be
            // read then, and expandStroke() reads it after the walk for open paths only.
            p0 = p1++;
        }
        return dst;
    }
};

// Starts a strip with an edge that fades over the length aa, from v = 0 outside to v = 1. d shifts
// the solid pair backwards from the end point; a negative d pulls it into the line.
NVGvertex *buttCapStart(NVGvertex *dst, const NanoPoint *p, float dx, float dy, float w, float d,
                        float aa, float u0, float u1)
{
    const float px = p->x - dx * d;
    const float py = p->y - dy * d;
    const float dlx = dy;
    const float dly = -dx;
    // The faded pair comes first and the solid pair second, so the body of the stroke continues
    // from the solid one.
    dst = vset(dst, px + dlx * w - dx * aa, py + dly * w - dy * aa, u0, 0);
    dst = vset(dst, px - dlx * w - dx * aa, py - dly * w - dy * aa, u1, 0);
    dst = vset(dst, px + dlx * w, py + dly * w, u0, 1);
    dst = vset(dst, px - dlx * w, py - dly * w, u1, 1);
    return dst;
}

// Mirrors buttCapStart(): the solid pair joins the body, and the faded pair lies aa further out.
NVGvertex *buttCapEnd(NVGvertex *dst, const NanoPoint *p, float dx, float dy, float w, float d,
                      float aa, float u0, float u1)
{
    const float px = p->x + dx * d;
    const float py = p->y + dy * d;
    const float dlx = dy;
    const float dly = -dx;
    dst = vset(dst, px + dlx * w, py + dly * w, u0, 1);
    dst = vset(dst, px - dlx * w, py - dly * w, u1, 1);
    dst = vset(dst, px + dlx * w + dx * aa, py + dly * w + dy * aa, u0, 0);
    dst = vset(dst, px - dlx * w + dx * aa, py - dly * w + dy * aa, u1, 0);
    return dst;
}

// Sweeps a half circle from the right edge around the back to the left edge. Rim and centre
// alternate, which makes the strip act as a fan. The cap takes 2 * ncap + 2 vertices, the number
// expandStroke() reserves.
NVGvertex *roundCapStart(NVGvertex *dst, const NanoPoint *p, float dx, float dy, float w, int ncap,
                         float u0, float u1)
{
    const float px = p->x;
    const float py = p->y;
    const float dlx = dy;
    const float dly = -dx;
    for (int i = 0; i < ncap; ++i) {
        const float a = i / float(ncap - 1) * kPi;
        const float ax = std::cos(a) * w;
        const float ay = std::sin(a) * w;
        dst = vset(dst, px - dlx * ax - dx * ay, py - dly * ax - dy * ay, u0, 1);
        dst = vset(dst, px, py, 0.5f, 1);
    }
    // The closing pair restores the left-right order that the joins continue from.
    dst = vset(dst, px + dlx * w, py + dly * w, u0, 1);
    dst = vset(dst, px - dlx * w, py - dly * w, u1, 1);
    return dst;
}

// Opens with the left-right pair that ends the body, then sweeps around the front. The centre
// comes before the rim here, the reverse of roundCapStart().
NVGvertex *roundCapEnd(NVGvertex *dst, const NanoPoint *p, float dx, float dy, float w, int ncap,
                       float u0, float u1)
{
    const float px = p->x;
    const float py = p->y;
    const float dlx = dy;
    const float dly = -dx;
    dst = vset(dst, px + dlx * w, py + dly * w, u0, 1);
    dst = vset(dst, px - dlx * w, py - dly * w, u1, 1);
    for (int i = 0; i < ncap; ++i) {
        const float a = i / float(ncap - 1) * kPi;
        const float ax = std::cos(a) * w;
        const float ay = std::sin(a) * w;
        dst = vset(dst, px, py, 0.5f, 1);
        dst = vset(dst, px - dlx * ax + dx * ay, py - dly * ax + dy * ay, u0, 1);
    }
    return dst;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Life cycle and frame

std::unique_ptr<NanoTessellator> NanoTessellator::create(const NanoRenderCallbacks &callbacks)
{
    std::unique_ptr<NanoTessellator> tess(new NanoTessellator(callbacks));
    if (!tess->m_commands.data() || !tess->m_cache->points.data() || !tess->m_cache->paths.data()
        || !tess->m_cache->verts.data())
        return nullptr;
    // A missing renderCreate counts as success; a result of false makes create() return null.
    if (callbacks.renderCreate && !callbacks.renderCreate(callbacks.userPtr)) {
        tess->m_callbacks.renderDelete = nullptr;  // nothing was created to delete
        return nullptr;
    }
    return tess;
}

NanoTessellator::NanoTessellator(const NanoRenderCallbacks &callbacks)
    : m_callbacks(callbacks)
    , m_cache(std::make_unique<NanoPathCache>())
{
    // One state exists from the start, so the setters work even before the first beginFrame().
    m_stateCount = 1;
    setDevicePixelRatio(1.0f);
}

NanoTessellator::~NanoTessellator()
{
    if (m_callbacks.renderDelete)
        m_callbacks.renderDelete(m_callbacks.userPtr);
}

void NanoTessellator::setDevicePixelRatio(float ratio)
{
    // A zero, negative or non-finite scale would make every tolerance meaningless, and one far
    // outside any real display and zoom (a denormal ratio makes the fringe infinite) would
    // push vertices out of the float range.
    if (!(ratio > 0.0f) || !finite(ratio))
        ratio = 1.0f;
    ratio = clampf(ratio, kMinPixelRatio, kMaxPixelRatio);
    m_devicePxRatio = ratio;
    // Lengths are in units of which one spans ratio device pixels, so the tolerances shrink as the
    // ratio grows. With a ratio of 2 the fringe is 0.5 units, which is one device pixel, and
    // points closer than 0.005 units merge.
    m_tessTol = 0.25f / ratio;
    m_distTol = 0.01f / ratio;
    m_fringeWidth = 1.0f / ratio;
}

void NanoTessellator::beginFrame(float width, float height, float devicePixelRatio)
{
    // With an empty stack save() installs a default state instead of copying the top one. This
    // also drops whatever states the previous frame left on the stack.
    m_stateCount = 0;
    save();
    setDevicePixelRatio(devicePixelRatio);
    if (m_callbacks.renderViewport)
        m_callbacks.renderViewport(m_callbacks.userPtr, width, height, devicePixelRatio);
}

void NanoTessellator::endFrame()
{
    if (m_callbacks.renderFlush)
        m_callbacks.renderFlush(m_callbacks.userPtr);
}

// ---------------------------------------------------------------------------------------------
// State

void NanoTessellator::save()
{
    // A full stack ignores the call, which keeps the write below inside m_states.
    if (m_stateCount >= kMaxStates)
        return;
    if (m_stateCount > 0)
        m_states[m_stateCount] = m_states[m_stateCount - 1];
    else
        m_states[0] = NanoTessellatorState();
    ++m_stateCount;
}

void NanoTessellator::restore()
{
    // The bottom state stays, so top() and state() have an entry to refer to.
    if (m_stateCount > 1)
        --m_stateCount;
}

void NanoTessellator::setStrokeWidth(float width)
{
    // A non-finite width is ignored and the previous one stays. Negative widths are stored and
    // become 0 in stroke().
    if (finite(width))
        top().strokeWidth = width;
}

void NanoTessellator::setMiterLimit(float limit)
{
    if (finite(limit))
        top().miterLimit = limit;
}

// expandStroke() tests for the square and round caps; other values draw a butt cap.
void NanoTessellator::setLineCap(int cap) { top().lineCap = cap; }

// calculateJoins() tests for the bevel and round joins; with other values corners stay pointed up
// to the miter limit.
void NanoTessellator::setLineJoin(int join) { top().lineJoin = join; }

void NanoTessellator::setFillPaint(const NanoPaint &paint)
{
    NanoTessellatorState &s = top();
    s.fill = paint;
    // The paint's own transform is combined with the current one at this moment. A later
    // setTransform() does not move the paint, so the transform has to be set first.
    transformMultiply(s.fill.xform, s.xform);
}

void NanoTessellator::setStrokePaint(const NanoPaint &paint)
{
    NanoTessellatorState &s = top();
    s.stroke = paint;
    // As for the fill paint, the transform in force now is baked in.
    transformMultiply(s.stroke.xform, s.xform);
}

void NanoTessellator::setTransform(float a, float b, float c, float d, float e, float f)
{
    // Replaces the current transform instead of multiplying into it. Points map as x' = a * x + c
    // * y + e and y' = b * x + d * y + f. Points that were already recorded keep the transform
    // they were added with.
    float *t = top().xform;
    t[0] = a;
    t[1] = b;
    t[2] = c;
    t[3] = d;
    t[4] = e;
    t[5] = f;
}

void NanoTessellator::resetTransform() { setTransform(1, 0, 0, 1, 0, 0); }

void NanoTessellator::setDashPattern(const float *lengths, int count)
{
    NanoTessellatorState &s = top();
    // The pointer is kept, not the numbers: the caller's array has to stay alive and unchanged
    // until the strokes that use it are done. States copied by save() share the same array.
    s.dashPattern = count > 0 ? lengths : nullptr;
    // A null pattern or a count of 0 or less gives a count of 0, which dashUsable() treats as a
    // solid line.
    s.dashCount = (lengths && count > 0) ? count : 0;
}

void NanoTessellator::setDashOffset(float offset) { top().dashOffset = offset; }

// One scale factor for widths and dash lengths, the mean of the two axis scales: a scale of 2 by 4
// gives 3. A pure rotation gives 1.
float NanoTessellator::averageScale(const float *t)
{
    const float sx = std::sqrt(t[0] * t[0] + t[2] * t[2]);
    const float sy = std::sqrt(t[1] * t[1] + t[3] * t[3]);
    return (sx + sy) * 0.5f;
}

// ---------------------------------------------------------------------------------------------
// Path cache

void NanoTessellator::addPath(NanoPathCache &cache)
{
    NanoPath path{};
    // A path is a run of consecutive points from here on, so its points have to be added before
    // the next path is opened.
    path.first = cache.points.count();
    path.winding = NanoPath::Solid;
    cache.paths.append(path);
}

inline void NanoTessellator::addPoint(NanoPathCache &cache, float x, float y, int flags)
{
    NanoPath *path = cache.paths.last();
    if (!path)
        return;
    // Merging is limited to points of the same path; a new path may start exactly where the last
    // one ended.
    if (path->count > 0 && cache.points.count() > 0) {
        NanoPoint *pt = cache.points.last();
        if (ptEquals(pt->x, pt->y, x, y, m_distTol)) {
            // The dropped point still passes on its flags, so a corner that falls on the end of a
            // curve stays a corner.
            pt->flags |= uint8_t(flags);
            return;
        }
    }
    if (!cache.points.reserve(1))
        return;
    // Directions, lengths and extrusions are filled in by finishPaths() and calculateJoins().
    NanoPoint &pt = cache.points[cache.points.count()];
    pt.x = x;
    pt.y = y;
    pt.flags = uint8_t(flags);
    cache.points.setCount(cache.points.count() + 1);
    ++path->count;
}

// ---------------------------------------------------------------------------------------------
// Commands

void NanoTessellator::appendCommands(float *vals, int nvals)
{
    const NanoTessellatorState &s = state();
    // The last command point is the end point (before the transform) of a move, line or
    // Bezier; close and winding commands carry no point and leave it as it is.
    const int code = int(vals[0]);
    const bool hasPoint = code != CmdClose && code != CmdWinding;
    // The point is kept in the caller's coordinates because quadTo() and arcTo() compute with it
    // before the transform is applied.
    const float lastX = hasPoint ? vals[nvals - 2] : m_commandX;
    const float lastY = hasPoint ? vals[nvals - 1] : m_commandY;

    // Transforms the points in place and steps over each command by its own size.
    for (int i = 0; i < nvals;) {
        switch (int(vals[i])) {
        case CmdMoveTo:
        case CmdLineTo:
            transformPoint(vals[i + 1], vals[i + 2], s.xform, vals[i + 1], vals[i + 2]);
            i += 3;
            break;
        case CmdBezierTo:
            transformPoint(vals[i + 1], vals[i + 2], s.xform, vals[i + 1], vals[i + 2]);
            transformPoint(vals[i + 3], vals[i + 4], s.xform, vals[i + 3], vals[i + 4]);
            transformPoint(vals[i + 5], vals[i + 6], s.xform, vals[i + 5], vals[i + 6]);
            i += 7;
            break;
        case CmdWinding:
            i += 2;
            break;
        default:
            ++i;
        }
    }
    // Non-finite or absurd values (from a document, a peer or a singular transform) would
    // poison every vertex of the path: the whole command is dropped instead.
    for (int i = 0; i < nvals; ++i) {
        if (!finite(vals[i]) || std::fabs(vals[i]) > kMaxCoordinate)
            return;
    }
    // The command point and the array change only after the checks and the reservation have
    // passed, so a dropped command leaves both untouched.
    if (!m_commands.reserve(nvals))
        return;

    m_commandX = lastX;
    m_commandY = lastY;
    std::copy(vals, vals + nvals, m_commands.data() + m_commands.count());
    m_commands.setCount(m_commands.count() + nvals);
}

void NanoTessellator::beginPath()
{
    // Emptying the paths is what makes flattenPaths() do its work again; clearing the commands
    // alone would keep the old outline in use.
    m_commands.clear();
    m_cache->points.clear();
    m_cache->paths.clear();
}

// The common commands skip the generic walk of appendCommands(); same checks, same result.
inline void NanoTessellator::appendPoint(int code, float x, float y)
{
    const float *t = state().xform;
    const float tx = x * t[0] + y * t[2] + t[4];
    const float ty = x * t[1] + y * t[3] + t[5];
    // Also false for NaN.
    if (!(std::fabs(tx) <= kMaxCoordinate && std::fabs(ty) <= kMaxCoordinate))
        return;
    if (!m_commands.reserve(3))
        return;
    float *dst = m_commands.data() + m_commands.count();
    dst[0] = float(code);
    dst[1] = tx;
    dst[2] = ty;
    m_commands.setCount(m_commands.count() + 3);
    m_commandX = x;
    m_commandY = y;
}

void NanoTessellator::moveTo(float x, float y) { appendPoint(CmdMoveTo, x, y); }

void NanoTessellator::lineTo(float x, float y) { appendPoint(CmdLineTo, x, y); }

void NanoTessellator::bezierTo(float c1x, float c1y, float c2x, float c2y, float x, float y)
{
    float vals[] = {float(CmdBezierTo), c1x, c1y, c2x, c2y, x, y};
    appendCommands(vals, 7);
}

void NanoTessellator::quadTo(float cx, float cy, float x, float y)
{
    // Writes the quadratic curve as the cubic with the same shape, whose control points lie two
    // thirds of the way from each end to the given one. From (0, 0) over (3, 3) to (6, 0) they are
    // (2, 2) and (4, 2).
    const float x0 = m_commandX;
    const float y0 = m_commandY;
    const float k = 2.0f / 3.0f;
    float vals[] = {float(CmdBezierTo), x0 + k * (cx - x0), y0 + k * (cy - y0),
                    x + k * (cx - x), y + k * (cy - y), x, y};
    appendCommands(vals, 7);
}

void NanoTessellator::arcTo(float x1, float y1, float x2, float y2, float radius)
{
    // Without an earlier command there is no start point to round from, so nothing is added.
    if (m_commands.count() == 0 || !allFinite(x1, y1, x2, y2, radius))
        return;
    const float x0 = m_commandX;
    const float y0 = m_commandY;

    // Degenerate legs or radius: a straight line to the corner.
    if (ptEquals(x0, y0, x1, y1, m_distTol) || ptEquals(x1, y1, x2, y2, m_distTol)
        || distPtSeg(x1, y1, x0, y0, x2, y2) < m_distTol * m_distTol || radius < m_distTol) {
        lineTo(x1, y1);
        return;
    }

    // Unit vectors from the corner back to the start point and on to the second point.
    float dx0 = x0 - x1;
    float dy0 = y0 - y1;
    float dx1 = x2 - x1;
    float dy1 = y2 - y1;
    normalize(dx0, dy0);
    normalize(dx1, dy1);
    const float a = std::acos(dx0 * dx1 + dy0 * dy1);
    // The distance from the corner to the two points where the circle touches the legs. A right
    // angle with radius 5 gives tan(45 degrees) = 1 and so 5. It grows without limit as the legs
    // fold onto each other, which the next test cuts off.
    const float d = radius / std::tan(a / 2.0f);

    if (!(d <= 10000.0f)) {  // also catches NaN from folded-back legs
        lineTo(x1, y1);
        return;
    }

    float cx, cy, a0, a1;
    int dir;
    // The sign tells on which side of the corner the centre lies. From (0, 0) over (10, 0) to (10,
    // 10) with radius 5 it is 1: the centre is (5, 5) and the arc runs clockwise from -90 to 0
    // degrees, from (5, 0) to (10, 5).
    if (cross(dx0, dy0, dx1, dy1) > 0.0f) {
        cx = x1 + dx0 * d + dy0 * radius;
        cy = y1 + dy0 * d + -dx0 * radius;
        a0 = std::atan2(dx0, -dy0);
        a1 = std::atan2(-dx1, dy1);
        dir = Clockwise;
    } else {
        cx = x1 + dx0 * d + -dy0 * radius;
        cy = y1 + dy0 * d + dx0 * radius;
        a0 = std::atan2(-dx0, dy0);
        a1 = std::atan2(dx1, -dy1);
        dir = CounterClockwise;
    }
    arc(cx, cy, radius, a0, a1, dir);
}

void NanoTessellator::arc(float cx, float cy, float r, float a0, float a1, int dir)
{
    // Non-finite angles would reach the segment count as int(NaN).
    if (!allFinite(cx, cy, r, a0, a1))
        return;
    // An arc in a path that already has commands is joined to it by a straight line; otherwise it
    // starts the path.
    const int move = m_commands.count() > 0 ? CmdLineTo : CmdMoveTo;
    const float twoPi = 6.2831855f;

    float da = a1 - a0;
    // Clockwise means growing angles. The sweep is brought to the sign of the direction and held
    // to one full turn. The loops run at most once, since the sweep is already shorter than a full
    // turn there.
    if (dir == Clockwise) {
        if (std::fabs(da) >= twoPi) {
            da = twoPi;
        } else {
            while (da < 0.0f)
                da += twoPi;
        }
    } else {
        if (std::fabs(da) >= twoPi) {
            da = -twoPi;
        } else {
            while (da > 0.0f)
                da -= twoPi;
        }
    }

    // About one curve per quarter turn: a half circle gives int(2.5) = 2 and a full one int(4.5) =
    // 4. The bound of 5 matches the size of vals below.
    const int ndivs = std::max(1, std::min(int(std::fabs(da) / 1.5707964f + 0.5f), 5));
    const float hda = (da / float(ndivs)) / 2.0f;
    // Length of a control arm for a radius of 1. For a quarter circle hda is 45 degrees and the
    // result 4 / 3 * 0.4142 = 0.5523.
    float kappa = std::fabs(4.0f / 3.0f * (1.0f - std::cos(hda)) / std::sin(hda));
    // Tangents are computed for growing angles, so the other direction flips them through the
    // sign.
    if (dir == CounterClockwise)
        kappa = -kappa;

    float vals[3 + 5 * 7];
    int nvals = 0;
    float px = 0, py = 0, ptanx = 0, ptany = 0;
    for (int i = 0; i <= ndivs; ++i) {
        const float a = a0 + da * (i / float(ndivs));
        const float dx = std::cos(a);
        const float dy = std::sin(a);
        const float x = cx + dx * r;
        const float y = cy + dy * r;
        const float tanx = -dy * r * kappa;
        const float tany = dx * r * kappa;
        if (i == 0) {
            vals[nvals++] = float(move);
            vals[nvals++] = x;
            vals[nvals++] = y;
        } else {
            // The first control point follows the tangent of the previous end, the second one goes
            // back along the tangent of this end, so neighbouring curves meet smoothly.
            vals[nvals++] = float(CmdBezierTo);
            vals[nvals++] = px + ptanx;
            vals[nvals++] = py + ptany;
            vals[nvals++] = x - tanx;
            vals[nvals++] = y - tany;
            vals[nvals++] = x;
            vals[nvals++] = y;
        }
        px = x;
        py = y;
        ptanx = tanx;
        ptany = tany;
    }
    // The arc is handed over as one block, so one bad value drops it as a whole and leaves no
    // partial outline.
    appendCommands(vals, nvals);
}

void NanoTessellator::rect(float x, float y, float w, float h)
{
    // Runs down the left side first, which gives a positive area for a positive width and height.
    // That is the orientation of solids, so finishPaths() need not reverse it.
    float vals[] = {float(CmdMoveTo), x, y,
                    float(CmdLineTo), x, y + h,
                    float(CmdLineTo), x + w, y + h,
                    float(CmdLineTo), x + w, y,
                    float(CmdClose)};
    appendCommands(vals, 13);
}

void NanoTessellator::roundedRect(float x, float y, float w, float h, float r)
{
    roundedRectVarying(x, y, w, h, r, r, r, r);
}

void NanoTessellator::roundedRectVarying(float x, float y, float w, float h, float radTopLeft,
                                         float radTopRight, float radBottomRight,
                                         float radBottomLeft)
{
    // An infinite radius would otherwise be capped to half a side and drawn. The position and size
    // are checked in appendCommands().
    if (!allFinite(radTopLeft, radTopRight, radBottomRight, radBottomLeft))
        return;
    if (radTopLeft < 0.1f && radTopRight < 0.1f && radBottomRight < 0.1f && radBottomLeft < 0.1f) {
        rect(x, y, w, h);
        return;
    }
    // Radii are capped at half of each side so that two corners cannot overlap: a width of 10
    // turns a radius of 8 into 5 along x. The signs carry the corners along when the width or
    // height is negative.
    const float halfw = std::fabs(w) * 0.5f;
    const float halfh = std::fabs(h) * 0.5f;
    const float sx = w < 0 ? -1.0f : 1.0f;
    const float sy = h < 0 ? -1.0f : 1.0f;
    const float rxBL = std::min(radBottomLeft, halfw) * sx;
    const float ryBL = std::min(radBottomLeft, halfh) * sy;
    const float rxBR = std::min(radBottomRight, halfw) * sx;
    const float ryBR = std::min(radBottomRight, halfh) * sy;
    const float rxTR = std::min(radTopRight, halfw) * sx;
    const float ryTR = std::min(radTopRight, halfh) * sy;
    const float rxTL = std::min(radTopLeft, halfw) * sx;
    const float ryTL = std::min(radTopLeft, halfh) * sy;
    // The control points are measured from the corner of the rectangle rather than from the end of
    // the arc, hence 1 minus the arm length. With a radius of 10 they lie 4.48 from the corner and
    // 5.52 from the arc's end.
    const float k = 1.0f - kKappa90;
    float vals[] = {
        float(CmdMoveTo), x, y + ryTL,
        float(CmdLineTo), x, y + h - ryBL,
        float(CmdBezierTo), x, y + h - ryBL * k, x + rxBL * k, y + h, x + rxBL, y + h,
        float(CmdLineTo), x + w - rxBR, y + h,
        float(CmdBezierTo), x + w - rxBR * k, y + h, x + w, y + h - ryBR * k, x + w, y + h - ryBR,
        float(CmdLineTo), x + w, y + ryTR,
        float(CmdBezierTo), x + w, y + ryTR * k, x + w - rxTR * k, y, x + w - rxTR, y,
        float(CmdLineTo), x + rxTL, y,
        float(CmdBezierTo), x + rxTL * k, y, x, y + ryTL * k, x, y + ryTL,
        float(CmdClose)};
    appendCommands(vals, int(sizeof(vals) / sizeof(vals[0])));
}

void NanoTessellator::ellipse(float cx, float cy, float rx, float ry)
{
    // Arm length of a quarter circle for a radius of 1. Scaling it by rx and ry separately turns
    // the four quarters into an ellipse, in the same orientation as rect().
    const float k = 0.5522848f;
    float vals[] = {
        float(CmdMoveTo), cx - rx, cy,
        float(CmdBezierTo), cx - rx, cy + ry * k, cx - rx * k, cy + ry, cx, cy + ry,
        float(CmdBezierTo), cx + rx * k, cy + ry, cx + rx, cy + ry * k, cx + rx, cy,
        float(CmdBezierTo), cx + rx, cy - ry * k, cx + rx * k, cy - ry, cx, cy - ry,
        float(CmdBezierTo), cx - rx * k, cy - ry, cx - rx, cy - ry * k, cx - rx, cy,
        float(CmdClose)};
    appendCommands(vals, int(sizeof(vals) / sizeof(vals[0])));
}

void NanoTessellator::circle(float cx, float cy, float r) { ellipse(cx, cy, r, r); }

void NanoTessellator::closePath()
{
    // Adds no point. The flattening marks the path as closed, and the edge back to the first point
    // follows from that mark.
    float vals[] = {float(CmdClose)};
    appendCommands(vals, 1);
}

void NanoTessellator::pathWinding(int winding)
{
    // Applies to the path that is current at this place in the command list, so it belongs after
    // that path's moveTo(). A later winding command for the same path replaces it.
    float vals[] = {float(CmdWinding), float(winding)};
    appendCommands(vals, 2);
}

// ---------------------------------------------------------------------------------------------
// Flattening

void NanoTessellator::tesselateBezier(float x1, float y1, float x2, float y2, float x3, float y3,
                                      float x4, float y4, int level, int flags)
{
    // Bounds the recursion: one curve yields at most 2^10 = 1024 points.
    if (level > 10)
        return;

    const float x12 = (x1 + x2) * 0.5f;
    const float y12 = (y1 + y2) * 0.5f;
    const float x23 = (x2 + x3) * 0.5f;
    const float y23 = (y2 + y3) * 0.5f;
    const float x34 = (x3 + x4) * 0.5f;
    const float y34 = (y3 + y4) * 0.5f;
    const float x123 = (x12 + x23) * 0.5f;
    const float y123 = (y12 + y23) * 0.5f;

    const float dx = x4 - x1;
    const float dy = y4 - y1;
    // d2 and d3 are the distances of the two control points from the chord, multiplied by the
    // chord's length.
    const float d2 = std::fabs((x2 - x4) * dy - (y2 - y4) * dx);
    const float d3 = std::fabs((x3 - x4) * dy - (y3 - y4) * dx);

    // Comparing with the squared chord avoids a division and a root. With a chord of 10 and both
    // control points 0.2 away, (2 + 2)^2 = 16 is below 0.25 * 100 = 25, so the piece counts as
    // flat. The strict test makes a curve that ends where it starts split further instead of
    // vanishing.
    if ((d2 + d3) * (d2 + d3) < m_tessTol * (dx * dx + dy * dy)) {
        addPoint(*m_cache, x4, y4, flags);
        return;
    }

    const float x234 = (x23 + x34) * 0.5f;
    const float y234 = (y23 + y34) * 0.5f;
    const float x1234 = (x123 + x234) * 0.5f;
    const float y1234 = (y123 + y234) * 0.5f;

    // Splits at the middle. The inner end point gets no Corner flag, since the curve is smooth
    // there and needs no bevel or round join; the flags go to the curve's real end.
    tesselateBezier(x1, y1, x12, y12, x123, y123, x1234, y1234, level + 1, 0);
    tesselateBezier(x1234, y1234, x234, y234, x34, y34, x4, y4, level + 1, flags);
}

void NanoTessellator::flattenPaths(bool dashed)
{
    NanoPathCache &cache = *m_cache;
    if (cache.paths.count() > 0) {
        // Dashed outlines are rebuilt each time, because the pattern, offset or scale may have
        // changed and the cache then holds dashes instead of the path.
        if (!dashed && !cache.dashed)
            return;  // the flattening of this path is still valid
        cache.points.clear();
        cache.paths.clear();
    }

    const float *cmds = m_commands.data();
    const int n = m_commands.count();
    for (int i = 0; i < n;) {
        switch (int(cmds[i])) {
        case CmdMoveTo:
            addPath(cache);
            addPoint(cache, cmds[i + 1], cmds[i + 2], NanoPoint::Corner);
            i += 3;
            break;
        case CmdLineTo: {
            const int end = lineRunEnd(cmds, i, n);
            // When the fast way refuses, the points are added one at a time, as far as a path and
            // room for them exist.
            if (!appendLineRun(cache, cmds, i, end, m_distTol)) {
                for (; i < end; i += 3)
                    addPoint(cache, cmds[i + 1], cmds[i + 2], NanoPoint::Corner);
            }
            i = end;
            break;
        }
        case CmdBezierTo: {
            const NanoPath *path = cache.paths.last();
            // A curve needs a start point; without one it is skipped.
            if (path && path->count > 0) {
                const NanoPoint *last = cache.points.last();
                // The start coordinates are passed by value, which matters because adding points
                // may move the array that last points into.
                tesselateBezier(last->x, last->y, cmds[i + 1], cmds[i + 2], cmds[i + 3],
                                cmds[i + 4], cmds[i + 5], cmds[i + 6], 0, NanoPoint::Corner);
            }
            i += 7;
            break;
        }
        case CmdClose:
            if (NanoPath *path = cache.paths.last())
                path->closed = 1;
            ++i;
            break;
        case CmdWinding:
            if (NanoPath *path = cache.paths.last())
                path->winding = int(cmds[i + 1]);
            i += 2;
            break;
        default:
            ++i;
        }
    }

    // Dashing comes before finishPaths(), because it makes new points that need directions of
    // their own. dashPaths() also exchanges m_cache, so the local reference must not be used after
    // it.
    if (dashed)
        dashPaths();
    finishPaths();
}

bool NanoTessellator::dashUsable() const
{
    // A pattern from a document or a peer must never stall rendering: anything that cannot
    // advance along the path (zero or negative sum, negative or non-finite entries, a scaled
    // period below the distance tolerance) strokes solid.
    const NanoTessellatorState &s = state();
    if (s.dashCount <= 0 || !s.dashPattern)
        return false;
    float sum = 0.0f;
    for (int i = 0; i < s.dashCount; ++i) {
        const float v = s.dashPattern[i];
        if (!finite(v) || v < 0.0f)
            return false;
        sum += v;
    }
    // The points are already transformed, so the pattern has to be scaled before it is compared
    // with the tolerance.
    const float scale = averageScale(s.xform);
    return finite(sum) && sum > 0.0f && finite(s.dashOffset) && finite(scale)
        && scale * sum >= m_distTol;
}

void NanoTessellator::dashPaths()
{
    // Relies on dashUsable() having returned true: a sum of zero would break the fmod below.
    const NanoTessellatorState &s = state();
    const float *p = s.dashPattern;
    const int n = s.dashCount;
    const float scale = averageScale(s.xform);

    float sum = 0.0f;
    for (int i = 0; i < n; ++i)
        sum += p[i];
    if (n % 2 == 1)
        sum *= 2.0f;  // an odd pattern runs twice so that on and off alternate

    // fmod keeps the sign of the offset, so a negative one is moved up by a period. With the
    // pattern 4, 2 and an offset of -1, f becomes 5: the dash of 4 is used up, and the line starts
    // 1 into the gap with 1 left.
    float f = std::fmod(s.dashOffset, sum);
    if (f < 0.0f)
        f += sum;
    int j = 0;
    bool on = true;
    // Bounded: one full period (2n entries at most) consumes any f below sum.
    for (int guard = 0; f > p[j] && guard <= 2 * n; ++guard) {
        f -= p[j];
        j = (j + 1) % n;
        on = !on;
    }

    if (!m_spareCache)
        m_spareCache = std::make_unique<NanoPathCache>();
    NanoPathCache &dst = *m_spareCache;
    dst.points.clear();
    dst.paths.clear();
    dst.dashed = 1;

    const NanoPathCache &src = *m_cache;
    for (int i = 0; i < src.paths.count(); ++i) {
        const NanoPath &path = src.paths[i];
        if (path.count <= 0)
            continue;
        // The marks allow the half-built dashes of this path to be taken back without touching
        // those of the paths before it.
        const int pointMark = dst.points.count();
        const int pathMark = dst.paths.count();
        // The same starting phase is used for each path, so the pattern begins anew on every one
        // of them.
        const float startRemaining = std::max(0.0f, (p[j] - f) * scale);
        if (!dashPath(path, j, on, startRemaining, scale)) {
            // Too many segments (or no progress in float): this path strokes solid.
            dst.points.setCount(pointMark);
            dst.paths.setCount(pathMark);
            copyPathSolid(path);
        }
    }
    // The dashes become the current cache, and the old one serves as the spare next time, so both
    // keep their memory.
    std::swap(m_cache, m_spareCache);
}

bool NanoTessellator::dashPath(const NanoPath &source, int startIndex, bool startOn,
                               float startRemaining, float scale)
{
    const NanoTessellatorState &s = state();
    const float *p = s.dashPattern;
    const int n = s.dashCount;
    NanoPathCache &dst = *m_spareCache;
    const NanoPoint *pts = m_cache->points.data() + source.first;

    float remaining = startRemaining;
    float run = 0.0f;
    int index = startIndex;
    bool on = startOn;
    int segments = 0;

    // A path is opened even when the line starts inside a gap. It then holds a single point, which
    // expandStroke() skips.
    addPath(dst);
    float cx = pts[0].x;
    float cy = pts[0].y;
    addPoint(dst, cx, cy, NanoPoint::Corner);

    // A closed path also walks the edge back to its start: with four points k runs from 1 to 4,
    // and 4 % 4 is point 0 again.
    const int visits = source.closed ? source.count : source.count - 1;
    for (int k = 1; k <= visits; ++k) {
        const NanoPoint &t = pts[k % source.count];
        for (;;) {
            const float ex = t.x - cx;
            const float ey = t.y - cy;
            const float len = std::sqrt(ex * ex + ey * ey);
            // run is the length already used of the current dash or gap, which lasts for
            // remaining. The entry ends inside this segment when the rest of the segment does not
            // fit.
            if (run + len > remaining) {
                if (++segments > kMaxDashSegments)
                    return false;
                // The end of a gap is the start of a dash, so a new path begins here. While
                // drawing, the point added below ends the dash instead.
                if (!on)
                    addPath(dst);
                // With 4 remaining, 1 used and a segment of 10, the cut lies at (4 - 1) / 10 = 0.3
                // of the segment. The condition above ensures that len is not zero.
                const float u = (remaining - run) / len;
                cx += u * ex;
                cy += u * ey;
                addPoint(dst, cx, cy, NanoPoint::Corner);
                index = (index + 1) % n;
                on = !on;
                remaining = scale * p[index];
                run = 0.0f;
                continue;  // the same target again
            }
            cx = t.x;
            cy = t.y;
            if (on)
                addPoint(dst, cx, cy, NanoPoint::Corner);
            // The target was reached within the entry; what was used is carried over, so dashes
            // bend around corners.
            run += len;
            break;
        }
    }
    return true;
}

void NanoTessellator::copyPathSolid(const NanoPath &source)
{
    NanoPathCache &dst = *m_spareCache;
    addPath(dst);
    NanoPath *path = dst.paths.last();
    if (!path)
        return;
    path->closed = source.closed;
    path->winding = source.winding;
    // Reads from m_cache and writes to the spare, so it has to run before dashPaths() swaps the
    // two.
    const NanoPoint *pts = m_cache->points.data() + source.first;
    for (int k = 0; k < source.count; ++k)
        addPoint(dst, pts[k].x, pts[k].y, pts[k].flags);
}

void NanoTessellator::finishPaths()
{
    NanoPathCache &cache = *m_cache;
    for (int j = 0; j < cache.paths.count(); ++j) {
        NanoPath &path = cache.paths[j];
        NanoPoint *pts = cache.points.data() + path.first;
        if (path.count <= 0)
            continue;

        // A last point that repeats the first closes the path.
        const NanoPoint &last = pts[path.count - 1];
        if (path.count > 1 && ptEquals(last.x, last.y, pts[0].x, pts[0].y, m_distTol)) {
            // The repeated point is dropped, as it would leave a closing edge of almost no length
            // and thus without a usable direction.
            --path.count;
            path.closed = 1;
        }

        // Solids run one way, holes the other.
        if (path.count > 2) {
            // Reversing the points turns the left normals to the filled side. expandFill() relies
            // on that to tell the inside from the outside.
            const float area = polyArea(pts, path.count);
            if ((path.winding == NanoPath::Solid && area < 0.0f)
                || (path.winding == NanoPath::Hole && area > 0.0f)) {
                polyReverse(pts, path.count);
            }
        }

        // Each point's direction to the next one, the last one's to the first (in this order).
        const int count = path.count;
        // Open paths get the closing direction too; their joins are walked over the inner points
        // only and do not use it.
        setDirection(pts[count - 1], pts[0]);
        for (int i = 0; i + 1 < count; ++i)
            setDirection(pts[i], pts[i + 1]);
    }
}

// ---------------------------------------------------------------------------------------------
// Expansion

void NanoTessellator::calculateJoins(float w, int lineJoin, float miterLimit)
{
    NanoPathCache &cache = *m_cache;
    // The inverse width turns segment lengths into multiples of w; a width of 0 makes the inner
    // limit fall back to its minimum.
    const float iw = w > 0.0f ? 1.0f / w : 0.0f;

    for (int i = 0; i < cache.paths.count(); ++i) {
        NanoPath &path = cache.paths[i];
        NanoPoint *pts = cache.points.data() + path.first;
        path.nbevel = 0;
        path.convex = 0;
        if (path.count <= 0)
            continue;
        // The predecessor's direction and length are carried in locals: the stores into the
        // current point would otherwise make the compiler load them again.
        const NanoPoint &last = pts[path.count - 1];
        float dx0 = last.dx;
        float dy0 = last.dy;
        float len0 = last.len;
        const bool bevelJoins = lineJoin == JoinBevel || lineJoin == JoinRound;
        int nleft = 0;
        int nbevel = 0;

        for (int j = 0; j < path.count; ++j) {
            NanoPoint &p1 = pts[j];
            const float dx1 = p1.dx;
            const float dy1 = p1.dy;
            const float len1 = p1.len;
            // The mean of the two left normals, (dy, -dx).
            float dmx = (dy0 + dy1) * 0.5f;
            float dmy = (-dx0 + -dx1) * 0.5f;
            // The squared length of the mean normal, which is the squared cosine of half the turn:
            // 1 for a straight line, near 0 for a turn back.
            const float dmr2 = dmx * dmx + dmy * dmy;
            if (dmr2 > 0.000001f) {
                // Dividing by the squared length stretches the vector until it reaches the
                // crossing of both offset edges. For a right angle the mean is (0.5, -0.5), its
                // squared length 0.5, and the result (1, -1). The cap of 600 and the test above
                // keep near-reversals from shooting far away.
                const float scale = std::min(600.0f, 1.0f / dmr2);
                dmx *= scale;
                dmy *= scale;
            }
            p1.dmx = dmx;
            p1.dmy = dmy;

            // Corner alone survives. The other flags depend on the width, and a fill and a stroke
            // may use the same points with different ones.
            uint8_t flags = (p1.flags & NanoPoint::Corner) ? NanoPoint::Corner : 0;

            if (cross(dx0, dy0, dx1, dy1) > 0.0f) {
                ++nleft;
                flags |= NanoPoint::LeftTurn;
            }

            // The inner miter point must not overshoot the shorter neighbour segment. With w = 5
            // and a right angle, a segment of 10 gives a limit of 2 and 0.5 * 4 = 2, no bevel; a
            // segment of 5 gives 1.01 and 0.51, so the inner side is bevelled.
            const float limit = std::max(1.01f, std::min(len0, len1) * iw);
            if (dmr2 * limit * limit < 1.0f)
                flags |= NanoPoint::InnerBevel;

            // A corner is cut when its miter would be longer than miterLimit times w, or when the
            // join style bevels or rounds corners anyway. Points inside a curve lack Corner and
            // are not cut.
            if ((flags & NanoPoint::Corner)
                && (dmr2 * miterLimit * miterLimit < 1.0f || bevelJoins)) {
                flags |= NanoPoint::Bevel;
            }

            if (flags & (NanoPoint::Bevel | NanoPoint::InnerBevel))
                ++nbevel;
            p1.flags = flags;

            dx0 = dx1;
            dy0 = dy1;
            len0 = len1;
        }
        path.nbevel = nbevel;
        // Set when all points are strict left turns. A point on a straight edge has a cross
        // product of 0 and is enough to clear it.
        path.convex = nleft == path.count ? 1 : 0;
    }
}

// Writes a fan for the inside and, with a fringe, a strip along the edge for each path. Returns
// false, with no vertices written, when the room cannot be reserved.
bool NanoTessellator::expandFill(float w, int lineJoin, float miterLimit, bool halfFringes)
{
    NanoPathCache &cache = *m_cache;
    const float aa = m_fringeWidth;
    const bool fringe = w > 0.0f;

    calculateJoins(w, lineJoin, miterLimit);

    // Counted in 64 bits, since the sum over many long paths could exceed an int. A bevelled point
    // takes at most two fan vertices and five more strip pairs; the added 1 in the strip is the
    // closing pair.
    int64_t cverts = 0;
    for (int i = 0; i < cache.paths.count(); ++i) {
        const NanoPath &path = cache.paths[i];
        cverts += path.count + path.nbevel + 1;
        if (fringe)
            cverts += (int64_t(path.count) + path.nbevel * 5 + 1) * 2;
    }
    // The full room is reserved before the first vertex, because the paths keep pointers into the
    // array and a later growth would leave them dangling.
    if (!cache.verts.reserveTotal(cverts))
        return false;

    NVGvertex *verts = cache.verts.data();
    const bool convex = halfFringes || (cache.paths.count() == 1 && cache.paths[0].convex);

    for (int i = 0; i < cache.paths.count(); ++i) {
        NanoPath &path = cache.paths[i];
        NanoPoint *pts = cache.points.data() + path.first;
        // Set before the test for short paths, so that a skipped path shows empty ranges instead
        // of those of an earlier expansion.
        path.fill = verts;
        path.nfill = 0;
        path.stroke = verts;
        path.nstroke = 0;
        // Fewer than three points enclose nothing.
        if (path.count < 3)
            continue;

        // The fan is pulled half a fringe to the inside and the strip reaches half a fringe
        // outside, which centres the soft edge on the outline.
        const float woff = 0.5f * aa;
        NVGvertex *dst = verts;
        if (fringe) {
            const NanoPoint *p0 = &pts[path.count - 1];
            const NanoPoint *p1 = &pts[0];
            for (int j = 0; j < path.count; ++j) {
                if (p1->flags & NanoPoint::Bevel) {
                    const float dlx0 = p0->dy;
                    const float dly0 = -p0->dx;
                    const float dlx1 = p1->dy;
                    const float dly1 = -p1->dx;
                    // On a left turn the inside is the short side of the corner and one vertex is
                    // enough. On a right turn it is the long side, and the cut needs a vertex on
                    // each normal.
                    if (p1->flags & NanoPoint::LeftTurn) {
                        dst = vset(dst, p1->x + p1->dmx * woff, p1->y + p1->dmy * woff, 0.5f, 1);
                    } else {
                        dst = vset(dst, p1->x + dlx0 * woff, p1->y + dly0 * woff, 0.5f, 1);
                        dst = vset(dst, p1->x + dlx1 * woff, p1->y + dly1 * woff, 0.5f, 1);
                    }
                } else {
                    dst = vset(dst, p1->x + p1->dmx * woff, p1->y + p1->dmy * woff, 0.5f, 1);
                }
                p0 = p1++;
            }
        } else {
            for (int j = 0; j < path.count; ++j)
                dst = vset(dst, pts[j].x, pts[j].y, 0.5f, 1);
        }
        path.nfill = int(dst - verts);
        verts = dst;

        if (fringe) {
            // With a fringe of 1 the strip runs from 1.5 inside (u = 0) to 0.5 outside (u = 1), so
            // its middle, u = 0.5, lies on the edge of the fan.
            float lw = w + woff;
            const float rw = w - woff;
            float lu = 0.0f;
            const float ru = 1.0f;
            dst = verts;
            path.stroke = dst;
            // Only half a fringe for a convex shape, so that it draws without stencilling.
            if (convex) {
                // The strip now begins on the edge of the fan at u = 0.5 and covers just the outer
                // half, so fan and strip share an edge without overlapping.
                lw = woff;
                lu = 0.5f;
            }
            const NanoPoint *p0 = &pts[path.count - 1];
            const NanoPoint *p1 = &pts[0];
            for (int j = 0; j < path.count; ++j) {
                if (p1->flags & (NanoPoint::Bevel | NanoPoint::InnerBevel)) {
                    dst = bevelJoin(dst, p0, p1, lw, rw, lu, ru);
                } else {
                    dst = vset(dst, p1->x + p1->dmx * lw, p1->y + p1->dmy * lw, lu, 1);
                    dst = vset(dst, p1->x - p1->dmx * rw, p1->y - p1->dmy * rw, ru, 1);
                }
                p0 = p1++;
            }
            // Repeats the first pair exactly, so the strip closes without a seam. verts still
            // points at the start of the strip here.
            dst = vset(dst, verts[0].x, verts[0].y, lu, 1);
            dst = vset(dst, verts[1].x, verts[1].y, ru, 1);
            path.nstroke = int(dst - verts);
            verts = dst;
        }
    }
    cache.verts.setCount(int(verts - cache.verts.data()));
    return true;
}

// w is half the stroke width. Each path becomes one strip: a cap, the joins and a cap, or for a
// closed path the joins and a repeat of the first pair.
bool NanoTessellator::expandStroke(float w, float fringe, int lineCap, int lineJoin,
                                   float miterLimit)
{
    NanoPathCache &cache = *m_cache;
    const float aa = fringe;
    float u0 = 0.0f;
    float u1 = 1.0f;
    const int ncap = curveDivs(w, kPi, m_tessTol);  // divisions per half circle

    // Half a fringe is added on both sides, so the soft edge is centred on the stroke's true
    // border.
    w += aa * 0.5f;
    if (aa == 0.0f) {  // no anti-aliasing gradient across the stroke
        u0 = 0.5f;
        u1 = 0.5f;
    }

    calculateJoins(w, lineJoin, miterLimit);
    const float cosTwoSteps = std::cos(2.0f * kPi / float(ncap));

    int64_t cverts = 0;
    for (int i = 0; i < cache.paths.count(); ++i) {
        const NanoPath &path = cache.paths[i];
        // Vertex pairs per bevelled point: the fan of a round join plus two, or the longest form
        // of bevelJoin().
        const int64_t perBevel = lineJoin == JoinRound ? ncap + 2 : 5;
        cverts += (path.count + path.nbevel * perBevel + 1) * 2;
        // Two round caps of 2 * ncap + 2 vertices; the flat ones need 4 each and have room for 6.
        if (!path.closed)
            cverts += lineCap == CapRound ? (ncap * 2 + 2) * 2 : (3 + 3) * 2;
    }
    if (!cache.verts.reserveTotal(cverts))
        return false;

    NVGvertex *verts = cache.verts.data();
    for (int i = 0; i < cache.paths.count(); ++i) {
        NanoPath &path = cache.paths[i];
        NanoPoint *pts = cache.points.data() + path.first;
        path.fill = nullptr;
        path.nfill = 0;
        path.stroke = verts;
        path.nstroke = 0;
        // A single point (a dash that begins inside a gap, a lone move) draws nothing.
        if (path.count < 2)
            continue;

        const bool loop = path.closed;
        NVGvertex *dst = verts;
        const NanoPoint *p0;
        const NanoPoint *p1;
        int s, e;
        // A closed path joins all its points, beginning with the last one as predecessor. An open
        // path joins the inner points, since its ends get caps; with two points the walk is empty
        // and p0 and p1 stay on the one segment.
        if (loop) {
            p0 = &pts[path.count - 1];
            p1 = &pts[0];
            s = 0;
            e = path.count;
        } else {
            p0 = &pts[0];
            p1 = &pts[1];
            s = 1;
            e = path.count - 1;
        }

        if (!loop) {
            float dx = p1->x - p0->x;
            float dy = p1->y - p0->y;
            normalize(dx, dy);
            // For a stroke of 10 with a fringe of 1, w is 5.5. A square cap fades from 5.5 to 4.5
            // beyond the end, centred on half the width; a butt cap fades from 0.5 beyond to 0.5
            // inside, centred on the end itself.
            if (lineCap == CapSquare)
                dst = buttCapStart(dst, p0, dx, dy, w, w - aa, aa, u0, u1);
            else if (lineCap == CapRound)
                dst = roundCapStart(dst, p0, dx, dy, w, ncap, u0, u1);
            else
                dst = buttCapStart(dst, p0, dx, dy, w, -aa * 0.5f, aa, u0, u1);
        }

        const StrokeJoins joins{w, u0, u1, ncap, cosTwoSteps};
        // Miter joins take the bevel walk: calculateJoins() has flagged just the corners beyond
        // the miter limit, and the others get their plain pair there.
        if (lineJoin == JoinRound)
            dst = joins.walk<JoinRound>(dst, p0, p1, e - s);
        else
            dst = joins.walk<JoinBevel>(dst, p0, p1, e - s);

        if (loop) {
            dst = vset(dst, verts[0].x, verts[0].y, u0, 1);
            dst = vset(dst, verts[1].x, verts[1].y, u1, 1);
        } else {
            // The walk has left p0 and p1 on the last segment, which gives the direction of the
            // end cap.
            float dx = p1->x - p0->x;
            float dy = p1->y - p0->y;
            normalize(dx, dy);
            if (lineCap == CapSquare)
                dst = buttCapEnd(dst, p1, dx, dy, w, w - aa, aa, u0, u1);
            else if (lineCap == CapRound)
                dst = roundCapEnd(dst, p1, dx, dy, w, ncap, u0, u1);
            else
                dst = buttCapEnd(dst, p1, dx, dy, w, -aa * 0.5f, aa, u0, u1);
        }

        path.nstroke = int(dst - verts);
        verts = dst;
    }
    cache.verts.setCount(int(verts - cache.verts.data()));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Drawing

void NanoTessellator::fill(bool halfFringes)
{
    const NanoTessellatorState &s = state();
    flattenPaths(false);
    // Without anti-aliasing the width is 0, and expandFill() then writes the plain outline with no
    // strip.
    const float w = m_callbacks.edgeAntiAlias ? m_fringeWidth : 0.0f;
    if (!expandFill(w, JoinMiter, 2.4f, halfFringes)) {
        qWarning("[FAIL] fill skipped: its vertices (%d paths) do not fit in memory",
                 m_cache->paths.count());
        return;
    }
    if (m_callbacks.renderFill) {
        // The renderer gets pointers into the cache. The next fill or stroke writes over these
        // arrays, so what it needs later has to be copied during the call.
        m_callbacks.renderFill(m_callbacks.userPtr, &s.fill, m_fringeWidth, m_cache->paths.data(),
                               m_cache->paths.count());
    }
}

void NanoTessellator::stroke()
{
    const NanoTessellatorState &s = state();
    const float scale = averageScale(s.xform);
    // The points are already transformed, so the width is scaled to match them, and the limit of
    // 200 applies after scaling. A NaN survives the clamp and is turned into 0 by the next test.
    float strokeWidth = clampf(s.strokeWidth * scale, 0.0f, 200.0f);
    if (!finite(strokeWidth))
        strokeWidth = 0.0f;
    // A copy, because the alpha change below must not alter the paint in the state.
    NanoPaint paint = s.stroke;
    if (strokeWidth < m_fringeWidth) {
        // Thinner than a pixel: emulate coverage with alpha (coverage is an area, hence squared).
        const float alpha = clampf(strokeWidth / m_fringeWidth, 0.0f, 1.0f);
        // A line half as wide as the fringe gets 0.5 * 0.5 = 0.25 of its alpha and is drawn one
        // fringe wide.
        paint.innerColor[3] *= alpha * alpha;
        paint.outerColor[3] *= alpha * alpha;
        strokeWidth = m_fringeWidth;
    }

    // An unusable pattern gives false and the line is drawn solid, which also lets it use the
    // points a fill has already flattened.
    flattenPaths(dashUsable());
    const float fringe = m_callbacks.edgeAntiAlias ? m_fringeWidth : 0.0f;
    if (!expandStroke(strokeWidth * 0.5f, fringe, s.lineCap, s.lineJoin, s.miterLimit)) {
        qWarning("[FAIL] stroke skipped: its vertices (%d points) do not fit in memory",
                 m_cache->points.count());
        return;
    }
    if (m_callbacks.renderStroke) {
        m_callbacks.renderStroke(m_callbacks.userPtr, &paint, m_fringeWidth, strokeWidth,
                                 m_cache->paths.data(), m_cache->paths.count());
    }
}
