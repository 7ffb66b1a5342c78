#pragma once

#include <QMetaProperty>
#include <QPolygonF>
#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>

#include "../ModelFixture.h"

// A scene with one page to which the tests add the models they build, so that edits made in a
// transaction are recorded on the fixture's command stack.
using ShapeScene = SceneFixture;

// Exact comparison of point lists, with the index of the first difference in the message.
inline bool samePoints(const QPolygonF &actual, const QPolygonF &expected, double tolerance = 0)
{
    if (actual.size() != expected.size()) {
        qWarning() << "point counts differ:" << actual.size() << expected.size();
        return false;
    }
    for (qsizetype i = 0; i < actual.size(); ++i) {
        const QPointF d = actual[i] - expected[i];
        if (std::abs(d.x()) > tolerance || std::abs(d.y()) > tolerance) {
            qWarning() << "point" << i << "is" << actual[i] << "expected" << expected[i];
            return false;
        }
    }
    return true;
}

inline bool allFinite(const QPolygonF &points)
{
    for (const QPointF &p : points) {
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            return false;
    }
    return true;
}
