/*
 * Decides whether two QVariants mean the same value and turns them into text for failure messages.
 * same() is the entry point: the type held by the expected value picks the comparison and the
 * actual value is read as that type, so the two arguments cannot be swapped. It rests on the
 * smaller comparisons for reals, points, colours and fonts, and show() reads polygons and fonts
 * through the same helpers. All functions are static and keep no state between calls.
 */
#pragma once

#include <QColor>
#include <QFont>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <cmath>

#include "KelboPolygon.h"

// Comparison of the values property maps and models hold, for the element codec's tests: reals
// within a relative 1e-9 (the codec's texts read back exactly, but geometry is recomputed),
// colours by their 8-bit channels (the alpha as precise as a percentage), fonts by what travels,
// polygons point by point.
class ElementValues
{
public:
    // JSON written with single quotes, which read easier in a C++ string.
    static QJsonObject json(const char *text)
    {
        QJsonParseError error;
        // Every single quote is replaced, so a test string cannot hold an apostrophe inside a
        // value.
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text).replace('\'', '"'), &error);
        if (error.error != QJsonParseError::NoError)
            qFatal("test JSON does not parse: %s: %s", text, qPrintable(error.errorString()));
        // A document whose top level is an array gives an empty object here.
        return document.object();
    }

    static bool sameReal(double a, double b)
    {
        // The plain equality lets equal infinities pass, whose difference is NaN. The 1.0 in the
        // maximum makes the tolerance absolute for small numbers: 0 and 1e-10 are the same, while
        // around 1920 a difference up to 1.92e-6 passes. NaN equals nothing, itself included.
        return a == b || std::abs(a - b) <= 1e-9 * std::max({1.0, std::abs(a), std::abs(b)});
    }

    static bool samePoint(const QPointF &a, const QPointF &b)
    {
        return sameReal(a.x(), b.x()) && sameReal(a.y(), b.y());
    }

    // Opacity travels as a whole percentage, truncated: alpha may come back up to 3 of 255 lower.
    static bool sameColor(const QColor &a, const QColor &e)
    {
        // rgb() leaves the alpha out, so that is judged separately below.
        if (a.isValid() != e.isValid() || a.rgb() != e.rgb())
            return false;
        // One percent is 2.55 steps of 255, hence the 3. An alpha of 200 is 78.4%, travels as 78%
        // and returns as about 199; a higher alpha than expected fails.
        return a.alpha() <= e.alpha() && e.alpha() - a.alpha() <= 3;
    }

    static QPolygonF polygonOf(const QVariant &value)
    {
        // A variant that holds no such pointer, or a null one, falls through to the plain polygon.
        if (auto *polygon = value.value<KelboPolygon *>())
            return polygon->polygon();
        return value.value<QPolygonF>();
    }

    static QList<qreal> realsOf(const QVariant &value)
    {
        QList<qreal> reals;
        // Going through toList() accepts a list of variants as well as a list of reals.
        for (const QVariant &entry : value.toList())
            reals.append(entry.toDouble());
        return reals;
    }

    // What a text of the font says on the wire.
    static QString fontText(const QFont &font)
    {
        // pixelSize() is -1 for a font sized in points, so such fonts compare equal in size
        // whatever their point size.
        return QStringLiteral("%1/%2px/w%3/s%4/st%5/u%6o%7x%8")
            .arg(font.family())
            .arg(font.pixelSize())
            .arg(int(font.weight()))
            .arg(int(font.style()))
            .arg(font.stretch())
            .arg(font.underline())
            .arg(font.overline())
            .arg(font.strikeOut());
    }

    static bool same(const QVariant &actual, const QVariant &expected)
    {
        switch (expected.metaType().id()) {
        case QMetaType::Double:
        case QMetaType::Float:
            // The canConvert() test makes an invalid variant fail instead of reading as 0.
            return actual.canConvert<double>() && sameReal(actual.toDouble(), expected.toDouble());
        case QMetaType::QColor:
            return sameColor(actual.value<QColor>(), expected.value<QColor>());
        case QMetaType::QFont:
            return fontText(actual.value<QFont>()) == fontText(expected.value<QFont>());
        case QMetaType::QPointF:
            return samePoint(actual.toPointF(), expected.toPointF());
        case QMetaType::QRectF: {
            const QRectF a = actual.toRectF();
            const QRectF e = expected.toRectF();
            // Comparing corners rather than sizes puts the tolerance on the right and bottom
            // edges.
            return samePoint(a.topLeft(), e.topLeft()) && samePoint(a.bottomRight(), e.bottomRight());
        }
        case QMetaType::QPolygonF: {
            const QPolygonF a = polygonOf(actual);
            const QPolygonF e = polygonOf(expected);
            if (a.size() != e.size())
                return false;
            for (qsizetype i = 0; i < a.size(); ++i) {
                if (!samePoint(a.at(i), e.at(i)))
                    return false;
            }
            return true;
        }
        case QMetaType::QUrl:
            return actual.toUrl() == expected.toUrl();
        default:
            break;
        }
        // List and pointer types registered by template have no constant for a case label, so they
        // are compared by meta type after the switch.
        if (expected.metaType() == QMetaType::fromType<QList<qreal>>()) {
            const QList<qreal> a = realsOf(actual);
            const QList<qreal> e = expected.value<QList<qreal>>();
            if (a.size() != e.size())
                return false;
            for (qsizetype i = 0; i < a.size(); ++i) {
                if (!sameReal(a.at(i), e.at(i)))
                    return false;
            }
            return true;
        }
        // The polygon is unwrapped to a QPolygonF, so the second call ends in the case above.
        if (expected.metaType() == QMetaType::fromType<KelboPolygon *>())
            return same(actual, QVariant::fromValue(polygonOf(expected)));
        // Lets an enum property match the plain int a row expects. convert() changes the variant
        // in place, hence the copy.
        if (actual.metaType() != expected.metaType() && actual.canConvert(expected.metaType())) {
            QVariant converted = actual;
            converted.convert(expected.metaType());
            return converted == expected;
        }
        return actual == expected;
    }

    static QString show(const QVariant &value)
    {
        // HexArgb keeps the alpha visible, without which two colours differing only in opacity
        // would print alike.
        if (value.metaType().id() == QMetaType::QColor)
            return value.value<QColor>().name(QColor::HexArgb);
        if (value.metaType().id() == QMetaType::QFont)
            return fontText(value.value<QFont>());
        if (value.metaType().id() == QMetaType::QPolygonF || value.metaType() == QMetaType::fromType<KelboPolygon *>()) {
            QStringList points;
            for (const QPointF &p : polygonOf(value))
                points << QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y());
            return points.join(u' ');
        }
        if (value.metaType() == QMetaType::fromType<QList<qreal>>()) {
            QStringList reals;
            for (qreal r : value.value<QList<qreal>>())
                reals << QString::number(r);
            return QStringLiteral("[%1]").arg(reals.join(u','));
        }
        return QDebug::toString(value);
    }
};
