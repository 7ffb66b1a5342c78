// Random command streams, states, dash patterns and transforms through the tessellator. Every
// fill and stroke must end, stay inside its buffers and hand out finite vertices only.
#include "FuzzInput.h"
#include "NanoPaint.h"
#include "NanoPathCache.h"
#include "NanoTessellator.h"

#include <deque>
#include <vector>

namespace {

// Draws per input and operations per input stay bounded so that one input cannot take minutes.
constexpr int MaxOperations = 200;

// Walks each path by its own nfill and nstroke, so a path with a count of zero passes unchecked.
// Reading every vertex up to those counts also lets a memory sanitizer notice a count that runs
// past its buffer.
void requireFiniteVertices(const NanoPath *paths, int count)
{
    for (int i = 0; i < count; ++i) {
        const NanoPath &path = paths[i];
        for (int k = 0; k < path.nfill; ++k) {
            // isfinite is false for NaN as well as for both infinities, so one test per coordinate
            // covers them.
            FuzzInput::require(std::isfinite(path.fill[k].x) && std::isfinite(path.fill[k].y),
                               "fill vertex not finite");
        }
        for (int k = 0; k < path.nstroke; ++k) {
            FuzzInput::require(std::isfinite(path.stroke[k].x) && std::isfinite(path.stroke[k].y),
                               "stroke vertex not finite");
        }
    }
}

// Matches the signature of renderFill; the paint and the float are left unnamed because the check
// needs just the paths.
void onFill(void *, const NanoPaint *, float, const NanoPath *paths, int count)
{
    requireFiniteVertices(paths, count);
}

void onStroke(void *, const NanoPaint *, float, float, const NanoPath *paths, int count)
{
    requireFiniteVertices(paths, count);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    NanoRenderCallbacks callbacks;
    // Read before create, which receives the callbacks, so one input runs with a single edge
    // setting from start to end.
    callbacks.edgeAntiAlias = in.flag();
    callbacks.renderFill = &onFill;
    callbacks.renderStroke = &onStroke;
    // Each input gets a new tessellator, so no path, state or transform carries over and a failing
    // input can be replayed alone.
    const std::unique_ptr<NanoTessellator> t = NanoTessellator::create(callbacks);
    FuzzInput::require(t != nullptr, "create failed");

    // Opens the first frame before any command. Case 27 closes and reopens a frame in one step,
    // and the call after the loop closes the last, so begins and ends stay paired.
    t->beginFrame(in.number<float>(), in.number<float>(), in.number<float>());
    // The tessellator borrows dash patterns, and saved states keep pointing at the pattern that
    // was current when they were saved: every pattern stays alive until the input ends.
    std::deque<std::vector<float>> dashPatterns;
    // With one command per turn, an input makes at most 200 fill or stroke calls.
    for (int op = 0; op < MaxOperations && !in.empty(); ++op) {
        switch (in.pick(0, 27)) {
        case 0: t->beginPath(); break;
        case 1: t->moveTo(in.number<float>(), in.number<float>()); break;
        case 2: t->lineTo(in.number<float>(), in.number<float>()); break;
        case 3:
            t->bezierTo(in.number<float>(), in.number<float>(), in.number<float>(),
                        in.number<float>(), in.number<float>(), in.number<float>());
            break;
        case 4:
            t->quadTo(in.number<float>(), in.number<float>(), in.number<float>(), in.number<float>());
            break;
        case 5:
            t->arcTo(in.number<float>(), in.number<float>(), in.number<float>(), in.number<float>(),
                     in.number<float>());
            break;
        case 6:
            t->arc(in.number<float>(), in.number<float>(), in.number<float>(), in.number<float>(),
                   in.number<float>(), in.pick(0, 3));
            break;
        case 7:
            t->rect(in.number<float>(), in.number<float>(), in.number<float>(), in.number<float>());
            break;
        case 8:
            t->roundedRect(in.number<float>(), in.number<float>(), in.number<float>(),
                           in.number<float>(), in.number<float>());
            break;
        case 9:
            t->roundedRectVarying(in.number<float>(), in.number<float>(), in.number<float>(),
                                  in.number<float>(), in.number<float>(), in.number<float>(),
                                  in.number<float>(), in.number<float>());
            break;
        case 10:
            t->ellipse(in.number<float>(), in.number<float>(), in.number<float>(), in.number<float>());
            break;
        case 11:
            t->circle(in.number<float>(), in.number<float>(), in.number<float>());
            break;
        case 12: t->closePath(); break;
        // The range starts at -1 so that a negative value reaches the setter; the cap and join
        // cases do the same.
        case 13: t->pathWinding(in.pick(-1, 3)); break;
        case 14: t->fill(); break;
        case 15: t->stroke(); break;
        case 16: t->setStrokeWidth(in.number<float>()); break;
        case 17: t->setMiterLimit(in.number<float>()); break;
        case 18: t->setLineCap(in.pick(-1, 3)); break;
        case 19: t->setLineJoin(in.pick(-1, 5)); break;
        case 20:
            t->setTransform(in.number<float>(), in.number<float>(), in.number<float>(),
                            in.number<float>(), in.number<float>(), in.number<float>());
            break;
        case 21: t->resetTransform(); break;
        case 22: {
            // Creates the vector with its final size, then overwrites the zeros. Its buffer must
            // not be resized later, because the tessellator holds a pointer into it; adding to the
            // end of a deque leaves earlier vectors where they are. A pick of 0 passes a length of
            // 0, possibly with a null pointer.
            std::vector<float> &dashes = dashPatterns.emplace_back(size_t(in.pick(0, 8)));
            for (float &length : dashes)
                length = in.number<float>();
            t->setDashPattern(dashes.data(), int(dashes.size()));
            break;
        }
        case 23: t->setDashOffset(in.number<float>()); break;
        // Saves and restores are picked independently, so a restore can come with nothing saved
        // and saves can pile up, even across a frame change.
        case 24: t->save(); break;
        case 25: t->restore(); break;
        case 26: {
            // Works on a copy, so the current state changes only through the setters below. Fields
            // not overwritten here keep the values of the current fill paint, also when the result
            // becomes the stroke paint.
            NanoPaint paint = t->state().fill;
            for (float &value : paint.xform)
                value = in.number<float>();
            paint.extent[0] = in.number<float>();
            paint.extent[1] = in.number<float>();
            paint.radius = in.number<float>();
            paint.feather = in.number<float>();
            in.flag() ? t->setFillPaint(paint) : t->setStrokePaint(paint);
            break;
        }
        case 27:
            // The new frame gets fresh numbers, while the path, states and dash pattern left by
            // earlier commands are not reset here.
            t->endFrame();
            t->beginFrame(in.number<float>(), in.number<float>(), in.number<float>());
            break;
        }
    }
    // Runs while the dash patterns are still alive, as they are destroyed only when the function
    // returns.
    t->endFrame();
    return 0;
}
