#pragma once

#include "NanoPathCache.h"
#include "NanoRenderCallbacks.h"
#include "NanoTessellatorState.h"

#include <memory>  // for unique_ptr

// Turns vector paths into triangle strips: a flat command buffer whose points are transformed
// on entry, flattening with recursive Bezier subdivision, dashing, join analysis, fill expansion
// with an anti-aliasing fringe and stroke expansion with caps and joins. Output goes only
// through the render callbacks; non-convex fills are triangulated by the renderer from
// commands(). All arithmetic is float. Not thread-safe; one per painter.
//
// Untrusted input (documents, room peers) is safe: commands with non-finite or absurdly large
// values are dropped, unusable dash patterns stroke solid, dashing is capped per path, and a
// draw whose vertices cannot be stored is skipped whole.
class NanoTessellator
{
public:
    enum LineCap { CapButt = 0, CapRound = 1, CapSquare = 2 };
    enum LineJoin { JoinRound = 1, JoinBevel = 3, JoinMiter = 4 };
    enum Direction { CounterClockwise = 1, Clockwise = 2 };
    enum CommandCode { CmdMoveTo = 0, CmdLineTo = 1, CmdBezierTo = 2, CmdClose = 3, CmdWinding = 4 };

    static constexpr int kMaxStates = 32;
    // Dash segments one sub-path may produce; a path that needs more strokes solid.
    static constexpr int kMaxDashSegments = 100000;
    // Coordinates beyond this (after the transform) are treated like non-finite ones.
    static constexpr float kMaxCoordinate = 1e15f;
    // Device pixel ratios (display scale times zoom) are kept within these bounds.
    static constexpr float kMinPixelRatio = 1e-3f;
    static constexpr float kMaxPixelRatio = 1e3f;

    // Null when the create callback fails.
    static std::unique_ptr<NanoTessellator> create(const NanoRenderCallbacks &callbacks);
    ~NanoTessellator();
    NanoTessellator(const NanoTessellator &) = delete;
    NanoTessellator &operator=(const NanoTessellator &) = delete;

    // Frame: resets the state stack to one default state and derives the tolerances from scale.
    void beginFrame(float width, float height, float devicePixelRatio);
    void endFrame();
    void setEdgeAntiAlias(bool on) { m_callbacks.edgeAntiAlias = on; }
    bool edgeAntiAlias() const { return m_callbacks.edgeAntiAlias; }

    // State (all act on the top state).
    void save();
    void restore();
    void setStrokeWidth(float width);
    void setMiterLimit(float limit);
    void setLineCap(int cap);
    void setLineJoin(int join);
    void setFillPaint(const NanoPaint &paint);
    void setStrokePaint(const NanoPaint &paint);
    void setTransform(float a, float b, float c, float d, float e, float f);
    void resetTransform();
    void setDashPattern(const float *lengths, int count);
    void setDashOffset(float offset);
    const NanoTessellatorState &state() const { return m_states[m_stateCount - 1]; }

    // Path building; points go through the top state's transform.
    void beginPath();
    void moveTo(float x, float y);
    void lineTo(float x, float y);
    void bezierTo(float c1x, float c1y, float c2x, float c2y, float x, float y);
    void quadTo(float cx, float cy, float x, float y);
    void arcTo(float x1, float y1, float x2, float y2, float radius);
    void arc(float cx, float cy, float r, float a0, float a1, int direction);
    void rect(float x, float y, float w, float h);
    void roundedRect(float x, float y, float w, float h, float r);
    void roundedRectVarying(float x, float y, float w, float h, float radTopLeft,
                            float radTopRight, float radBottomRight, float radBottomLeft);
    void ellipse(float cx, float cy, float rx, float ry);
    void circle(float cx, float cy, float r);
    void closePath();
    void pathWinding(int winding);

    // Tessellate the current path and call the fill or stroke callback.
    //
    // A fill's vertices lie half a fringe inside each sub-path. A lone convex sub-path gets
    // half a fringe, from there to half a fringe outside, so that its fan and fringe never
    // overlap; other fills get a fringe twice as wide that relies on stencilling. With
    // `halfFringes`, every sub-path gets the half fringe: for a caller that fills the area
    // enclosed by the fill vertices itself (non-crossing sub-paths), which then meets the fringe
    // edge to edge, so that edges get their true coverage and a translucent fill is not blended
    // twice along them.
    void fill(bool halfFringes = false);
    void stroke();

    const float *commands() const { return m_commands.data(); }
    int commandCount() const { return m_commands.count(); }
    const NanoPathCache &cache() const { return *m_cache; }

    float devicePixelRatio() const { return m_devicePxRatio; }
    float tessTolerance() const { return m_tessTol; }
    float distTolerance() const { return m_distTol; }
    float fringeWidth() const { return m_fringeWidth; }

    // Average scale of a transform: the mean length of its two column vectors.
    static float averageScale(const float *xform);

private:
    explicit NanoTessellator(const NanoRenderCallbacks &callbacks);

    NanoTessellatorState &top() { return m_states[m_stateCount - 1]; }
    void setDevicePixelRatio(float ratio);
    void appendCommands(float *vals, int nvals);
    void appendPoint(int code, float x, float y);

    // Flattening.
    void flattenPaths(bool dashed);
    void addPath(NanoPathCache &cache);
    void addPoint(NanoPathCache &cache, float x, float y, int flags);
    void tesselateBezier(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                         float y4, int level, int flags);
    bool dashUsable() const;
    void dashPaths();
    bool dashPath(const NanoPath &source, int startIndex, bool startOn, float startRemaining,
                  float scale);
    void copyPathSolid(const NanoPath &source);
    void finishPaths();

    // Expansion.
    void calculateJoins(float w, int lineJoin, float miterLimit);
    bool expandFill(float w, int lineJoin, float miterLimit, bool halfFringes);
    bool expandStroke(float w, float fringe, int lineCap, int lineJoin, float miterLimit);

    NanoRenderCallbacks m_callbacks;
    NanoBuffer<float> m_commands{256};
    float m_commandX = 0.0f;
    float m_commandY = 0.0f;
    NanoTessellatorState m_states[kMaxStates];
    int m_stateCount = 0;
    std::unique_ptr<NanoPathCache> m_cache;
    // The cache replaced by the last dashing, kept so that the next dashing reuses its arrays.
    std::unique_ptr<NanoPathCache> m_spareCache;
    float m_tessTol = 0.25f;
    float m_distTol = 0.01f;
    float m_fringeWidth = 1.0f;
    float m_devicePxRatio = 1.0f;
};
