/*
 * Derives a ruler's margins, tick step and last tick index from its size, with the margins
 * proportional to the height, then turns them into tick positions on request.
 */
#include "MvRulerLayout.h"

#include <cmath>

namespace {

constexpr double MarginPercent = 18.6335;
constexpr double TextMarginPercent = 3.7267;
constexpr double StepsBetweenMargins = 100;

} // namespace

QList<double> MvRulerLayout::tickPositions() const
{
    QList<double> positions;
    if (!hasScale())
        return positions;
    // Both ends count, hence one more position than tickCount; a kept step wider than the span
    // leaves just the tick at the left margin.
    positions.reserve(tickCount + 1);
    double x = leftMargin;
    for (int i = 0; i <= tickCount; ++i) {
        positions.append(x);
        x += tickStep;
    }
    return positions;
}

MvRulerLayout MvRulerLayout::compute(const QSizeF &size, double keptTickStep)
{
    MvRulerLayout layout;
    const double w = size.width();
    const double h = size.height();
    if (!std::isfinite(w) || !std::isfinite(h))
        return layout;
    layout.leftMargin = h * MarginPercent / 100;
    layout.rightMargin = layout.leftMargin;
    layout.textMargin = h * TextMarginPercent / 100;
    const double span = w - layout.leftMargin - layout.rightMargin;
    layout.tickStep = keptTickStep > 0 && std::isfinite(keptTickStep)
        ? keptTickStep
        : span / StepsBetweenMargins;
    // Within its margins the ruler has no scale; the step is not kept, so it is laid out anew
    // once the ruler is wide enough.
    if (!(layout.tickStep > 0) || !(span > 0)) {
        layout.tickStep = 0;
        return layout;
    }
    // A kept step of 10 in a span of 1504 gives a last index of 150. The limit is compared as a
    // double because converting a value beyond int's range is undefined.
    const double count = std::floor(span / layout.tickStep);
    layout.tickCount = count < MaxTicks ? int(count) : MaxTicks;
    return layout;
}
