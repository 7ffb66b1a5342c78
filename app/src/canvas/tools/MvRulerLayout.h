#pragma once

#include <QList>
#include <QSizeF>

// Where a ruler of a given size puts its unscaled ends, its ticks and the gap before its
// numbers. The ruler's paint and anything that needs to know where the ticks are (tests that
// look for them in a frame) go through this one function.
//
// The tick step is kept by the ruler from its first paint after it was shown, so a ruler the
// user lengthens keeps its spacing and shows more ticks: pass that kept step, or 0 to derive it
// from the size (a hundred steps between the margins).
struct MvRulerLayout
{
    // More ticks than this are never laid out: a step kept from a ruler first shown barely
    // wider than its margins would otherwise mean billions of ticks once it is lengthened.
    static constexpr int MaxTicks = 10000;

    double leftMargin = 0;
    double rightMargin = 0;
    // Between a long tick and its number.
    double textMargin = 0;
    double tickStep = 0;
    // The index of the last tick (ticks 0 ... tickCount); 0 when there is no scale.
    int tickCount = 0;

    // A step of 0 or less (a ruler no wider than its margins, or a size that is not finite)
    // has no scale at all.
    bool hasScale() const { return tickStep > 0; }
    // x of ticks 0 ... tickCount, accumulated step by step from the left margin as the paint
    // places them; empty without a scale.
    QList<double> tickPositions() const;

    static MvRulerLayout compute(const QSizeF &size, double keptTickStep);
};
