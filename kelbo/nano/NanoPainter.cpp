/*
 * Turns paths, styles and transforms into scene graph nodes. NanoPainter forwards path commands to
 * the tessellator, whose fill and stroke callbacks return contours to NanoPainterPrivate. In
 * direct mode those go straight to the node builder; in recording mode they are copied into
 * drawCalls, which the flush callback later replays into the builder. paintNode() closes the
 * frame, hands out the root node and resets the painter to record the next frame. Names given to
 * beginPath() end up on the draws, which lets updateFillStyle() and updateStrokeStyle() recolour
 * existing nodes without tessellating again.
 */
#include "NanoPainter.h"

#include "NanoDrawCall.h"
#include "NanoMaterial.h"
#include "NanoNodeBuilder.h"
#include "NanoRuledFill.h"
#include "NanoSoftwareNode.h"
#include "NanoTessellator.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSGGeometryNode>

#include <algorithm>  // for max
#include <cmath>      // for fabs, tan
#include <numbers>
#include <vector>

namespace {

// The painter's defaults equal the tessellator's state defaults.
constexpr double kDefaultMiterLimit = 10.0;
constexpr double kDefaultStrokeWidth = 1.0;
// A given scale this close to 0 means: take the item's device scale.
constexpr float kAutomaticScale = 1e-5f;
// Device scales closer than this (relative) tessellate alike; float noise of the ancestors'
// product stays far below it, the smallest zoom step far above.
constexpr float kScaleTolerance = 1e-3f;

} // namespace

// State shared by the public painter and the tessellator's callbacks. The callbacks hold a raw
// pointer to this object, so it must stay at one address; NanoPainter keeps it on the heap through
// a unique_ptr.
class NanoPainterPrivate
{
public:
    NanoPainterPrivate(QQuickItem *item, QSGNode *root, float scale, bool recording);

    // Render callbacks.
    static void renderFill(void *user, const NanoPaint *paint, float fringe, const NanoPath *paths,
                           int npaths);
    static void renderStroke(void *user, const NanoPaint *paint, float fringe, float strokeWidth,
                             const NanoPath *paths, int npaths);
    static void renderFlush(void *user);

    void fill(const NanoPaint &paint, float fringe, const NanoPath *paths, int npaths);
    void stroke(const NanoPaint &paint, float fringe, float strokeWidth, const NanoPath *paths,
                int npaths);
    void flush();
    QPainterPath commandsAsPath() const;
    static QPainterPath insetArea(const NanoPath *paths, int npaths);
    void writeTransform();
    void beginFrame(float ratio);
    void collect(QSGNode *root);

    std::unique_ptr<NanoTessellator> tessellator;
    QQuickItem *item;
    float scale;
    bool automaticScale;  // the scale follows the item's device scale
    bool recording;
    bool edgeAntialiasing;
    // Set by beginPath(). Draws append "_fill" or "_stroke" to it, and restyling looks nodes up by
    // that full name.
    QString pathName;
    QTransform transform;
    double miterLimit = kDefaultMiterLimit;
    Qt::PenCapStyle capStyle = Qt::FlatCap;
    Qt::PenJoinStyle joinStyle = Qt::MiterJoin;
    double strokeWidth = kDefaultStrokeWidth;
    NanoBrush strokeBrush{Qt::black};
    NanoBrush fillBrush{Qt::white};
    int compositeStyle = 0;
    double dashOffset = 0.0;
    QList<qreal> dashPattern;
    // dashPattern multiplied by strokeWidth, as the tessellator takes it. stroke() rebuilds it
    // when dashDirty is set, which a change of either factor does.
    QList<float> scaledDash;
    bool dashDirty = false;

    // Set during fill(rule): the area and windings the rule gives the current path.
    const NanoRuledFill *ruled = nullptr;
    bool ruledFanSafe = true;  // what is tessellated may take the fan route
    // What is tessellated is the area's non-crossing outline with half fringes: the area is
    // filled from the fill vertices (the outline inset by half a fringe).
    bool ruledInset = false;

    // Filled only while recording; flush() replays the calls in drawing order and then empties the
    // list.
    QList<NanoDrawCall> drawCalls;
    NanoNodeBuilder builder;
    // Scratch runs of the draw in progress, kept to avoid allocations per draw.
    std::vector<NanoNodeBuilder::Run> runs;
};

// Prepares everything except the frame itself: the public constructors call beginFrame()
// afterwards, once scaleFactor() can read this object.
NanoPainterPrivate::NanoPainterPrivate(QQuickItem *item, QSGNode *root, float scale, bool recording)
    : item(item)
    , scale(scale)
    , automaticScale(std::fabs(scale) <= kAutomaticScale)
    , recording(recording)
    , edgeAntialiasing(item ? item->antialiasing() : true)
{
    NanoRenderCallbacks callbacks;
    // The callbacks are static functions, so the object travels through this pointer and is cast
    // back in each of them.
    callbacks.userPtr = this;
    callbacks.edgeAntiAlias = edgeAntialiasing;
    callbacks.renderFill = &NanoPainterPrivate::renderFill;
    callbacks.renderStroke = &NanoPainterPrivate::renderStroke;
    callbacks.renderFlush = &NanoPainterPrivate::renderFlush;
    tessellator = NanoTessellator::create(callbacks);
    Q_ASSERT(tessellator);  // only fails when its first few kilobytes cannot be allocated
    collect(root);
}

// Without an item the frame has size 0 by 0. The ratio is the device scale curves are tessellated
// for, so it has to be settled before this call.
void NanoPainterPrivate::beginFrame(float ratio)
{
    const float w = item ? float(item->width()) : 0.0f;
    const float h = item ? float(item->height()) : 0.0f;
    tessellator->setEdgeAntiAlias(edgeAntialiasing);
    tessellator->beginFrame(w, h, ratio);
}

// Hands the builder an existing node tree, or null for none, with the antialiasing flag and window
// that go with it. The flag is the one beginFrame() gives the tessellator, so geometry and nodes
// agree on whether there are fringes.
void NanoPainterPrivate::collect(QSGNode *root)
{
    builder.collect(root);
    builder.setEdgeAntiAlias(edgeAntialiasing);
    builder.setWindow(item ? item->window() : nullptr);
}

// Copies the six affine entries only; the projective ones have no place in the tessellator's
// transform. Needed after every change to `transform`, as the tessellator keeps its own copy.
void NanoPainterPrivate::writeTransform()
{
    tessellator->setTransform(float(transform.m11()), float(transform.m12()),
                              float(transform.m21()), float(transform.m22()),
                              float(transform.dx()), float(transform.dy()));
}

// ---------------------------------------------------------------------------------------------
// Render callbacks

void NanoPainterPrivate::renderFill(void *user, const NanoPaint *paint, float fringe,
                                    const NanoPath *paths, int npaths)
{
    static_cast<NanoPainterPrivate *>(user)->fill(*paint, fringe, paths, npaths);
}

void NanoPainterPrivate::renderStroke(void *user, const NanoPaint *paint, float fringe,
                                      float strokeWidth, const NanoPath *paths, int npaths)
{
    static_cast<NanoPainterPrivate *>(user)->stroke(*paint, fringe, strokeWidth, paths, npaths);
}

void NanoPainterPrivate::renderFlush(void *user)
{
    static_cast<NanoPainterPrivate *>(user)->flush();
}

// Rebuilds a QPainterPath from the recorded commands, for filling shapes that are not simple when
// no fill rule was given. A square from 0 to 10 followed by one from 2 to 8 marked as a hole
// yields a frame.
QPainterPath NanoPainterPrivate::commandsAsPath() const
{
    // Sub-paths marked as holes are cut out of what came before; the rest are added. The
    // result keeps QPainterPath's odd-even rule.
    QPainterPath accumulated;
    QPainterPath current;
    bool hole = false;
    // A sub-path is merged only when the next one starts or the commands end, because its winding
    // command may come after its points.
    auto closeCurrent = [&] {
        if (current.isEmpty())
            return;
        if (hole)
            accumulated = accumulated.subtracted(current);
        else
            accumulated.addPath(current);
    };

    // The commands form one flat float array: a code followed by its coordinates. A move or line
    // takes 3 floats, a curve 7, a close 1 and a winding 2, and each case must advance by exactly
    // that much to land on the next code.
    const float *cmds = tessellator->commands();
    const int n = tessellator->commandCount();
    for (int i = 0; i < n;) {
        switch (int(cmds[i])) {
        case NanoTessellator::CmdMoveTo:
            closeCurrent();
            current = QPainterPath(QPointF(cmds[i + 1], cmds[i + 2]));
            // Every sub-path starts as solid; a hole mark does not carry over to the next one.
            hole = false;
            i += 3;
            break;
        case NanoTessellator::CmdLineTo:
            current.lineTo(cmds[i + 1], cmds[i + 2]);
            i += 3;
            break;
        case NanoTessellator::CmdBezierTo:
            current.cubicTo(cmds[i + 1], cmds[i + 2], cmds[i + 3], cmds[i + 4], cmds[i + 5],
                            cmds[i + 6]);
            i += 7;
            break;
        case NanoTessellator::CmdClose:
            current.closeSubpath();
            ++i;
            break;
        case NanoTessellator::CmdWinding:
            if (int(cmds[i + 1]) == NanoPath::Hole)
                hole = true;
            i += 2;
            break;
        default:
            ++i;
        }
    }
    // The last sub-path has no following move to trigger its merge.
    closeCurrent();
    return accumulated;
}

// The area enclosed by the paths' fill vertices. The contours come from a non-crossing outline
// (inset by half a fringe), so nesting alone tells solid from hole.
QPainterPath NanoPainterPrivate::insetArea(const NanoPath *paths, int npaths)
{
    QPainterPath area;
    area.setFillRule(Qt::OddEvenFill);
    for (int i = 0; i < npaths; ++i) {
        const NVGvertex *v = paths[i].fill;
        const int n = paths[i].nfill;
        // Fewer than three vertices enclose no area.
        if (n < 3)
            continue;
        area.moveTo(v[0].x, v[0].y);
        for (int k = 1; k < n; ++k)
            area.lineTo(v[k].x, v[k].y);
        area.closeSubpath();
    }
    return area;
}

// Draws the current path's interior by one of two routes. A simple shape, meaning convex solid
// contours, is emitted as triangle fans; anything else is triangulated as an area first. With
// antialiasing on, the fringe strips follow in both cases.
void NanoPainterPrivate::fill(const NanoPaint &paint, float fringe, const NanoPath *paths,
                              int npaths)
{
    if (!recording && !(item && item->window()))
        return;  // direct mode without a window: paintNode leaves the node as it is

    bool simple = true;
    int filled = 0;
    // One concave contour or one hole is enough to rule out fans for the whole path, since a fan
    // covers only a convex contour correctly. Contours without fill vertices do not count.
    for (int i = 0; i < npaths; ++i) {
        if (paths[i].nfill <= 0)
            continue;
        ++filled;
        if (!paths[i].convex || paths[i].winding != NanoPath::Solid)
            simple = false;
    }
    if (filled == 0)
        return;  // nothing encloses an area
    // Under a fill rule several sub-paths may overlap or nest, so only one contour that turns
    // round once may take the fan route.
    if (ruled && (filled > 1 || !ruledFanSafe))
        simple = false;

    const QString name = pathName + QStringLiteral("_fill");
    runs.clear();
    if (simple) {
        for (int i = 0; i < npaths; ++i) {
            if (paths[i].nfill > 0)
                runs.push_back({paths[i].fill, paths[i].nfill, true});
        }
    }
    // Marks where the fan runs end and the fringe runs begin in `runs`; both output modes below
    // split the list here. It is 0 for a triangulated fill.
    const int fanRuns = int(runs.size());
    if (edgeAntialiasing) {
        for (int i = 0; i < npaths; ++i) {
            if (paths[i].nstroke > 0)
                runs.push_back({paths[i].stroke, paths[i].nstroke, false});
        }
    }
    NanoTriangleSet triangles;
    if (!simple) {
        // The order of the choices matters, because `ruled` is also set while ruledInset is. The
        // inset area ends where the fringe strips begin, so the two meet without covering the same
        // pixels twice.
        triangles = nanoTriangulate(ruledInset ? insetArea(paths, npaths)
                                    : ruled    ? ruled->area
                                               : commandsAsPath());
    }

    if (recording) {
        // The runs only point at the tessellator's vertices, so a recorded call copies them into
        // its own parts to keep them until flush().
        NanoDrawCall call;
        call.name = name;
        call.compositeStyle = compositeStyle;
        call.paint = paint;
        call.image = fillBrush.image();
        call.fringe = fringe;
        call.strokeWidth = fringe;
        // Joins several runs into a single strip. Between two runs the last vertex of one and the
        // first of the next are repeated, which gives triangles of zero area and so an invisible
        // bridge. Every run holds at least one vertex, so back() and vertices[0] exist.
        auto joined = [&](int from, int to) {
            NanoDrawPart part;
            part.kind = NanoDrawPart::TriangleStrip;
            for (int r = from; r < to; ++r) {
                const NanoNodeBuilder::Run &run = runs[size_t(r)];
                if (r > from) {
                    part.strip.push_back(part.strip.back());
                    part.strip.push_back(run.vertices[0]);
                }
                const int n = run.count;
                for (int k = 0; k < n; ++k) {
                    // Reorders a fan as a strip by taking vertices alternately from the front and
                    // the back. Five vertices come out as 0, 4, 1, 3, 2, which covers the same
                    // convex polygon.
                    part.strip.push_back(!run.fan ? run.vertices[k]
                                         : (k % 2 == 0) ? run.vertices[k / 2]
                                                        : run.vertices[n - 1 - (k - 1) / 2]);
                }
            }
            return part;
        };
        if (simple) {
            if (fanRuns > 0)
                call.parts.append(joined(0, fanRuns));
        } else if (!triangles.indices.isEmpty()) {
            NanoDrawPart part;
            part.kind = NanoDrawPart::Triangles;
            part.triangles = std::move(triangles);
            call.parts.append(std::move(part));
        }
        // The fringe goes in as a later part than the interior, the same order as in direct mode.
        if (int(runs.size()) > fanRuns)
            call.parts.append(joined(fanRuns, int(runs.size())));
        drawCalls.append(std::move(call));
        return;
    }

    // Nothing may be appended when beginDraw() declines, and endDraw() is left out as well.
    if (!builder.beginDraw(name, compositeStyle, paint, fillBrush.image(), fringe, fringe, -1.0f))
        return;
    if (simple)
        builder.appendStrips(runs.data(), fanRuns);
    else if (!triangles.indices.isEmpty())
        builder.appendTriangles(triangles);
    builder.appendStrips(runs.data() + fanRuns, int(runs.size()) - fanRuns);
    builder.endDraw();
}

// The tessellator delivers strokes as finished strips, so unlike fill() there is no choice of
// route and no triangulation. Paths without stroke vertices are skipped, and a stroke with none at
// all adds no draw.
void NanoPainterPrivate::stroke(const NanoPaint &paint, float fringe, float width,
                                const NanoPath *paths, int npaths)
{
    if (!recording && !(item && item->window()))
        return;
    runs.clear();
    for (int i = 0; i < npaths; ++i) {
        if (paths[i].nstroke > 0)
            runs.push_back({paths[i].stroke, paths[i].nstroke, false});
    }
    if (runs.empty())
        return;
    const QString name = pathName + QStringLiteral("_stroke");

    if (recording) {
        NanoDrawCall call;
        call.name = name;
        call.compositeStyle = compositeStyle;
        call.paint = paint;
        call.image = strokeBrush.image();
        call.fringe = fringe;
        call.strokeWidth = width;
        NanoDrawPart part;
        part.kind = NanoDrawPart::TriangleStrip;
        for (size_t r = 0; r < runs.size(); ++r) {
            if (r > 0) {
                // Same zero-area bridge between strips as in fill(), which lets all sub-paths
                // share one part.
                part.strip.push_back(part.strip.back());
                part.strip.push_back(runs[r].vertices[0]);
            }
            part.strip.insert(part.strip.end(), runs[r].vertices,
                              runs[r].vertices + runs[r].count);
        }
        call.parts.append(std::move(part));
        drawCalls.append(std::move(call));
        return;
    }

    if (!builder.beginDraw(name, compositeStyle, paint, strokeBrush.image(), fringe, width, -1.0f))
        return;
    builder.appendStrips(runs.data(), int(runs.size()));
    builder.endDraw();
}

// Replays the recorded calls into the node builder. In direct mode the list is empty and this does
// nothing, since the draws have already reached the builder.
void NanoPainterPrivate::flush()
{
    for (const NanoDrawCall &call : std::as_const(drawCalls)) {
        // A recorded fill can end up with no parts, for instance when triangulation gave no
        // indices and antialiasing is off.
        if (call.parts.isEmpty())
            continue;
        if (!builder.beginDraw(call.name, call.compositeStyle, call.paint, call.image, call.fringe,
                               call.strokeWidth, call.strokeThreshold)) {
            continue;
        }
        for (const NanoDrawPart &part : call.parts) {
            if (part.kind == NanoDrawPart::Triangles) {
                builder.appendTriangles(part.triangles);
            } else if (!part.strip.empty()) {
                // Never marked as a fan: fans were already reordered into strips while recording.
                const NanoNodeBuilder::Run run{part.strip.data(), int(part.strip.size()), false};
                builder.appendStrips(&run, 1);
            }
        }
        builder.endDraw();
    }
    drawCalls.clear();
}

// ---------------------------------------------------------------------------------------------
// NanoPainter

NanoPainter::NanoPainter(QQuickItem *item, QSGNode *root, float scale)
    : d(std::make_unique<NanoPainterPrivate>(item, root, scale, false))
{
    d->beginFrame(scaleFactor());
}

// Recording mode: no node tree is needed yet, because paintNode() supplies it when the recording
// is replayed.
NanoPainter::NanoPainter(QQuickItem *item, float scale)
    : d(std::make_unique<NanoPainterPrivate>(item, nullptr, scale, true))
{
    d->beginFrame(scaleFactor());
}

NanoPainter::~NanoPainter() = default;

// Returns the given scale, or works out the automatic one. A scale computed from the item is
// stored and reused until reset() refreshes it. The fallback of 1 is not stored, so a later call
// tries again once the item has a window.
float NanoPainter::scaleFactor()
{
    if (std::fabs(d->scale) > kAutomaticScale)
        return d->scale;
    if (d->item && d->item->window()) {
        d->scale = itemDeviceScale(d->item);
        return d->scale;
    }
    return 1.0f;
}

float NanoPainter::itemDeviceScale(QQuickItem *item)
{
    if (!item || !item->window())
        return 1.0f;
    double scale = item->window()->effectiveDevicePixelRatio();
    const QQuickItem *root = item->window()->contentItem();
    for (const QQuickItem *it = item; it; it = it->parentItem()) {
        scale *= it->scale();
        if (it == root)
            break;
    }
    // The lower bound keeps items that are shrunk far down from being tessellated too coarsely: a
    // product of 0.25 is raised to 0.5.
    return float(std::max(0.5, scale));
}

// Tells whether geometry tessellated for one scale still serves another. For a painted scale of 2
// the tolerance is 0.002, so 2.001 counts as the same and 2.01 does not. A painted scale of 0 or
// less never matches.
bool NanoPainter::isSameScale(float painted, float current)
{
    return painted > 0 && std::fabs(painted - current) <= kScaleTolerance * painted;
}

// Starts a new frame with default styles. Antialiasing and scale are refreshed first because
// beginFrame() passes both to the tessellator.
void NanoPainter::reset(QSGNode *root, bool recording)
{
    d->edgeAntialiasing = d->item ? d->item->antialiasing() : true;
    // A recording made after a zoom must be tessellated for the new on-screen size.
    if (d->automaticScale && d->item && d->item->window())
        d->scale = itemDeviceScale(d->item);
    d->beginFrame(scaleFactor());
    beginPath(QString());
    d->transform = QTransform();
    // These fields are assigned directly, not through the setters, so they must equal what the
    // tessellator holds at the start of a frame. setCapStyle() and setJoinStyle() skip a value
    // that matches the stored one and would otherwise leave the two apart.
    d->capStyle = Qt::FlatCap;
    d->joinStyle = Qt::MiterJoin;
    d->miterLimit = kDefaultMiterLimit;
    d->strokeWidth = kDefaultStrokeWidth;
    d->strokeBrush = NanoBrush(Qt::black);
    d->fillBrush = NanoBrush(Qt::white);
    d->compositeStyle = 0;
    d->drawCalls.clear();
    d->recording = recording;
    d->collect(root);
}

// Discards the previous path but keeps styles and transform. The name applies to every fill and
// stroke made until the next beginPath().
void NanoPainter::beginPath(const QString &name)
{
    d->pathName = name;
    d->tessellator->beginPath();
}

void NanoPainter::moveTo(const QPointF &p) { d->tessellator->moveTo(float(p.x()), float(p.y())); }

void NanoPainter::lineTo(const QPointF &p) { d->tessellator->lineTo(float(p.x()), float(p.y())); }

void NanoPainter::quadTo(const QPointF &c, const QPointF &e)
{
    d->tessellator->quadTo(float(c.x()), float(c.y()), float(e.x()), float(e.y()));
}

void NanoPainter::bezierTo(const QPointF &c1, const QPointF &c2, const QPointF &e)
{
    d->tessellator->bezierTo(float(c1.x()), float(c1.y()), float(c2.x()), float(c2.y()),
                             float(e.x()), float(e.y()));
}

void NanoPainter::arcTo(double x1, double y1, double x2, double y2, double radius)
{
    d->tessellator->arcTo(float(x1), float(y1), float(x2), float(y2), float(radius));
}

void NanoPainter::addArc(double cx, double cy, double radius, double angle0, double angle1,
                         bool clockwise)
{
    // Angles arrive in degrees and the tessellator works in radians: 90 becomes about 1.5708.
    const float a0 = float(angle0) / 180.0f * 3.1415927f;
    const float a1 = float(angle1) / 180.0f * 3.1415927f;
    d->tessellator->arc(float(cx), float(cy), float(radius), a0, a1,
                        clockwise ? NanoTessellator::Clockwise : NanoTessellator::CounterClockwise);
}

void NanoPainter::addRect(const QRectF &r) { addRect(r.x(), r.y(), r.width(), r.height()); }

void NanoPainter::addRect(double x, double y, double width, double height)
{
    d->tessellator->rect(float(x), float(y), float(width), float(height));
}

void NanoPainter::addRoundedRect(double x, double y, double width, double height, double radius)
{
    d->tessellator->roundedRect(float(x), float(y), float(width), float(height), float(radius));
}

// The last two radii change places on the way: this method takes bottom left before bottom right,
// while the tessellator goes round the corners in order.
void NanoPainter::addRoundedRect(double x, double y, double width, double height, double topLeft,
                                 double topRight, double bottomLeft, double bottomRight)
{
    d->tessellator->roundedRectVarying(float(x), float(y), float(width), float(height),
                                       float(topLeft), float(topRight), float(bottomRight),
                                       float(bottomLeft));
}

void NanoPainter::addEllipse(double cx, double cy, double rx, double ry)
{
    d->tessellator->ellipse(float(cx), float(cy), float(rx), float(ry));
}

void NanoPainter::addEllipse(const QPointF &c, double rx, double ry)
{
    addEllipse(c.x(), c.y(), rx, ry);
}

void NanoPainter::addCircle(double cx, double cy, double radius)
{
    addEllipse(cx, cy, radius, radius);
}

// Fewer than two points add nothing. A polygon whose last point repeats the first is closed
// instead of getting a duplicate vertex, so its ends are joined like any other corner; otherwise
// it stays open.
void NanoPainter::addPolygon(const QPolygonF &polygon)
{
    const qsizetype n = polygon.size();
    if (n < 2)
        return;
    moveTo(polygon.first());
    for (qsizetype i = 1; i < n - 1; ++i)
        lineTo(polygon.at(i));
    if (polygon.first() == polygon.last())
        closeSubpath();
    else
        lineTo(polygon.last());
}

// Adds the elements to the current path under the current transform. The path's fill rule is not
// carried over; a caller who needs it passes it to fill(rule).
void NanoPainter::addPath(const QPainterPath &path)
{
    const int n = path.elementCount();
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element &e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            moveTo(e);
            break;
        case QPainterPath::LineToElement:
            lineTo(e);
            break;
        case QPainterPath::CurveToElement:
            if (i + 2 < n) {
                bezierTo(e, path.elementAt(i + 1), path.elementAt(i + 2));
                // Steps over the two data elements that hold the rest of the curve; the loop
                // itself moves past the curve element.
                i += 2;
            }
            break;
        default:
            break;  // a stray data element
        }
    }
}

void NanoPainter::closeSubpath() { d->tessellator->closePath(); }

// Marks the sub-path in progress as a hole, so it belongs after that sub-path's points and before
// the next moveTo().
void NanoPainter::asInverted() { d->tessellator->pathWinding(NanoPath::Hole); }

// Fills by the sub-paths' own solid and hole marks, with no fill rule involved.
void NanoPainter::fill() { d->tessellator->fill(); }

// Fills under an explicit rule, whatever the sub-paths' directions. If the analysis finds that the
// path can be tessellated as it stands, only the area comes from `ruled`; otherwise a non-crossing
// outline temporarily replaces the path. In both cases the caller finds its path intact
// afterwards.
void NanoPainter::fill(Qt::FillRule rule)
{
    NanoTessellator &t = *d->tessellator;
    const NanoRuledFill ruled = NanoRuledFill::analyse(t.commands(), t.commandCount(), rule);
    // Points at a local object and is read by the fill callback, so it has to be cleared again on
    // each way out of this method.
    d->ruled = &ruled;
    if (!ruled.needsOutline()) {
        d->ruledFanSafe = ruled.fanSafe;
        t.fill();
        d->ruled = nullptr;
        return;
    }

    // The tessellator fills the outline (its fringe is the one drawn); the area itself is
    // triangulated from `ruled`. The points are already transformed, so they go in under the
    // identity; afterwards the path is put back for a stroke that may follow.
    const std::vector<float> commands(t.commands(), t.commands() + t.commandCount());
    const NanoRuledFill::Outline outline = ruled.outline();
    t.resetTransform();
    // The command copy above must exist by now, because starting a new path gives up the
    // tessellator's own list.
    t.beginPath();
    for (qsizetype i = 0; i < outline.contours.size(); ++i) {
        const QPolygonF &contour = outline.contours.at(i);
        if (contour.isEmpty())
            continue;
        t.moveTo(float(contour.first().x()), float(contour.first().y()));
        for (qsizetype k = 1; k < contour.size(); ++k)
            t.lineTo(float(contour.at(k).x()), float(contour.at(k).y()));
        t.closePath();
        // The winding applies to the contour just added, so it is set before the next moveTo()
        // begins another.
        t.pathWinding(outline.windings.at(i));
    }
    d->ruledFanSafe = true;  // outline contours never cross
    d->ruledInset = true;
    t.fill(true);
    d->ruledInset = false;
    d->ruled = nullptr;

    // Replays the saved commands, windings included, still under the identity.
    t.beginPath();
    const float *c = commands.data();
    const int n = int(commands.size());
    for (int i = 0; i < n;) {
        switch (int(c[i])) {
        case NanoTessellator::CmdMoveTo:
            t.moveTo(c[i + 1], c[i + 2]);
            i += 3;
            break;
        case NanoTessellator::CmdLineTo:
            t.lineTo(c[i + 1], c[i + 2]);
            i += 3;
            break;
        case NanoTessellator::CmdBezierTo:
            t.bezierTo(c[i + 1], c[i + 2], c[i + 3], c[i + 4], c[i + 5], c[i + 6]);
            i += 7;
            break;
        case NanoTessellator::CmdClose:
            t.closePath();
            ++i;
            break;
        case NanoTessellator::CmdWinding:
            t.pathWinding(int(c[i + 1]));
            i += 2;
            break;
        default:
            ++i;
        }
    }
    // Must come after the replay. The saved points are already transformed: under a scale of 2, a
    // point given as 5 was saved as 10 and would turn into 20 if the transform were back in force
    // too early.
    d->writeTransform();
}

// Dash lengths are given in stroke widths and converted here, at the last moment, so the width and
// the pattern can be set in either order. A width of 3 with the pattern 4, 2 gives dashes of 12
// and gaps of 6.
void NanoPainter::stroke()
{
    if (d->dashDirty) {
        d->dashDirty = false;
        d->scaledDash.clear();  // keeps its capacity
        for (qreal entry : std::as_const(d->dashPattern))
            d->scaledDash.append(float(d->strokeWidth * entry));
        d->tessellator->setDashPattern(d->scaledDash.constData(), int(d->scaledDash.size()));
    }
    // Sent on every stroke, since dashDirty does not track changes of the offset.
    d->tessellator->setDashOffset(float(d->dashOffset * d->strokeWidth));
    d->tessellator->stroke();
}

void NanoPainter::setCapStyle(Qt::PenCapStyle style)
{
    if (style == d->capStyle)
        return;
    d->capStyle = style;
    // Any style other than square or round ends up as a butt cap.
    d->tessellator->setLineCap(style == Qt::SquareCap  ? NanoTessellator::CapSquare
                               : style == Qt::RoundCap ? NanoTessellator::CapRound
                                                       : NanoTessellator::CapButt);
}

void NanoPainter::setJoinStyle(Qt::PenJoinStyle style)
{
    if (style == d->joinStyle)
        return;
    d->joinStyle = style;
    // Any style other than bevel or round ends up as a miter join.
    d->tessellator->setLineJoin(style == Qt::BevelJoin   ? NanoTessellator::JoinBevel
                                : style == Qt::RoundJoin ? NanoTessellator::JoinRound
                                                         : NanoTessellator::JoinMiter);
}

void NanoPainter::setMiterLimit(double limit)
{
    d->miterLimit = limit;
    d->tessellator->setMiterLimit(float(limit));
}

void NanoPainter::setStrokeWidth(double width)
{
    d->strokeWidth = width;
    d->tessellator->setStrokeWidth(float(width));
    // Dash lengths are multiples of the width, so the scaled pattern is now out of date.
    d->dashDirty = true;
}

void NanoPainter::setDashPattern(const QList<qreal> &pattern)
{
    d->dashPattern = pattern;
    d->dashDirty = true;
}

void NanoPainter::setDashOffset(double offset) { d->dashOffset = offset; }

// The tessellator receives just the paint. The brush is kept as well because its image is needed
// when the stroke callback creates the draw. setFillStyle() works the same way.
void NanoPainter::setStrokeStyle(const NanoBrush &brush)
{
    d->strokeBrush = brush;
    d->tessellator->setStrokePaint(brush.paint());
}

void NanoPainter::setFillStyle(const NanoBrush &brush)
{
    d->fillBrush = brush;
    d->tessellator->setFillPaint(brush.paint());
}

// Read when a draw is made, so it affects later fills and strokes but not those already recorded.
void NanoPainter::setCompositeStyle(int style) { d->compositeStyle = style; }

QTransform NanoPainter::transform() const { return d->transform; }

// Affects points added from now on; those already in the path were transformed when they were
// added.
void NanoPainter::setTransform(const QTransform &transform)
{
    d->transform = transform;
    d->writeTransform();
}

void NanoPainter::resetTransform() { setTransform(QTransform()); }

// The pre methods apply the new step to points before the existing transform, the post methods
// after it. With a scale of 2 in place, preTranslate(10, 0) takes x = 1 to 22, while
// postTranslate(10, 0) takes it to 12.
void NanoPainter::preTranslate(double x, double y)
{
    d->transform.translate(x, y);
    d->writeTransform();
}

void NanoPainter::preScale(double sx, double sy)
{
    d->transform.scale(sx, sy);
    d->writeTransform();
}

void NanoPainter::preRotate(double degree)
{
    d->transform.rotate(degree, Qt::ZAxis);
    d->writeTransform();
}

// A skew is a shear by the tangent of the angle: at 45 degrees the factor is 1, so the point (0,
// 10) moves to (10, 10).
void NanoPainter::preSkewX(double degree)
{
    preShear(std::tan(degree * std::numbers::pi / 180.0), 0.0);
}

void NanoPainter::preSKewY(double degree)
{
    preShear(0.0, std::tan(degree * std::numbers::pi / 180.0));
}

void NanoPainter::preShear(double sh, double sv)
{
    d->transform.shear(sh, sv);
    d->writeTransform();
}

void NanoPainter::postTranslate(double x, double y)
{
    // Qt applies the left operand of a product first, so the new step has to stand on the right to
    // act last.
    setTransform(d->transform * QTransform::fromTranslate(x, y));
}

void NanoPainter::postScale(double sx, double sy)
{
    setTransform(d->transform * QTransform::fromScale(sx, sy));
}

void NanoPainter::postRotate(double degree)
{
    setTransform(d->transform * QTransform().rotate(degree, Qt::ZAxis));
}

void NanoPainter::postSkewX(double degree)
{
    postShear(std::tan(degree * std::numbers::pi / 180.0), 0.0);
}

void NanoPainter::postSKewY(double degree)
{
    postShear(0.0, std::tan(degree * std::numbers::pi / 180.0));
}

void NanoPainter::postShear(double sh, double sv)
{
    setTransform(d->transform * QTransform().shear(sh, sv));
}

// Finishes the frame and returns the root of the node tree. Without a window the given node comes
// back unchanged and the recorded draws stay for a later call.
QSGNode *NanoPainter::paintNode(QSGNode *node)
{
    if (!d->item || !d->item->window())
        return node;
    if (d->recording) {
        // A recording has had no tree so far; the builder needs this one before endFrame() so that
        // the replay has somewhere to go.
        d->collect(node);
    } else if (node && node != d->builder.root()) {
        // In direct mode the draws already sit under the builder's own root. A different node
        // passed in is replaced by that root, so it is deleted here.
        delete node;
    }
    d->tessellator->endFrame();
    QSGNode *root = d->builder.finish();
    // The root is fetched before this, because reset() detaches the builder from the tree. From
    // here on the painter records, even if it was created in direct mode.
    reset(nullptr, true);
    return root;
}

NanoTessellator *NanoPainter::tessellator() const { return d->tessellator.get(); }

bool NanoPainter::isRecording() const { return d->recording; }

// Counts draws waiting to be replayed. It is 0 in direct mode and after a successful paintNode().
int NanoPainter::recordedDrawCount() const { return int(d->drawCalls.size()); }

namespace {

// Changes the paint of an already built draw in place, leaving its geometry alone. Only direct
// children of `root` are searched, and false means that no draw of that name was found or that
// item, root or window is absent.
bool restyle(QQuickItem *item, QSGNode *root, const QString &fullName, const NanoBrush &brush)
{
    if (!root || !item || !item->window())
        return false;
    QSGGeometryNode *found = nullptr;
    for (QSGNode *child = root->firstChild(); child; child = child->nextSibling()) {
        if (child->type() != QSGNode::GeometryNodeType)
            continue;
        auto *node = static_cast<QSGGeometryNode *>(child);
        // The material type is compared before the cast, as the tree may hold geometry nodes with
        // other materials.
        if (node->material() && node->material()->type() == NanoMaterial::materialType()
            && static_cast<NanoMaterial *>(node->material())->name() == fullName) {
            found = node;
            break;
        }
    }
    if (!found)
        return false;
    auto *material = static_cast<NanoMaterial *>(found->material());
    NanoNodeBuilder::applyPaint(material, item->window(), brush.paint(), brush.image());
    // One draw may be spread over several nodes sharing a material, and each must be marked for
    // the change to show. Starting at `found` is enough: a node with the same material has the
    // same name, so an earlier one would have been found first.
    for (QSGNode *child = found; child; child = child->nextSibling()) {
        if (child->type() == QSGNode::GeometryNodeType
            && static_cast<QSGGeometryNode *>(child)->material() == material) {
            child->markDirty(QSGNode::DirtyMaterial);
        }
    }
    NanoSoftwareNode::refresh(root);
    return true;
}

} // namespace

// Takes the name given to beginPath(): "icon" looks for "icon_fill". An empty name is refused
// because unnamed fills are all called "_fill", and the first of them would be recoloured at
// random.
bool NanoPainter::updateFillStyle(QQuickItem *item, QSGNode *root, const QString &name,
                                  const NanoBrush &brush)
{
    if (name.isEmpty())
        return false;
    return restyle(item, root, name + QStringLiteral("_fill"), brush);
}

// Counterpart for strokes. The fill and stroke of one path carry different suffixes, so each can
// be recoloured without touching the other.
bool NanoPainter::updateStrokeStyle(QQuickItem *item, QSGNode *root, const QString &name,
                                    const NanoBrush &brush)
{
    if (name.isEmpty())
        return false;
    return restyle(item, root, name + QStringLiteral("_stroke"), brush);
}
