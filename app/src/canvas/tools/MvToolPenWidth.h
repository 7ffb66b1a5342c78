#pragma once

#include <optional>

class QQuickItem;

// The canvas's pen width (its lineWidth, in page units) measured in `target`'s coordinates,
// which is how far a stationery tool keeps a stroke off its edge. Nothing when `canvas` is no
// canvas or shows no page: a tool then leaves the stroke to the pen.
std::optional<double> toolPenWidth(const QQuickItem *canvas, const QQuickItem *target);
