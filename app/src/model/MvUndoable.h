#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QtDebug>
#include <QtGlobal>

#include <cmath>       // for isfinite
#include <type_traits> // for is_invocable_v, is_same_v

#include "XTransactionStub.h"

// The undoable setter of the document model, written once for every property of scenes, pages
// and items (and their subclasses):
//
//  1. compare the new value with the current one; equal → nothing is applied, emitted or
//     recorded;
//  2. with the owner's open transaction (found through its stub chain), record a keyed undo step
//     that applies the old value and a keyed redo step that applies the new one (the engine runs
//     the redo step at once and merges repeated changes per owner and key);
//  3. without one, apply the new value directly.
//
// "Apply" is one function per property (assign, emit the change signal(s), bump the revision
// where the property says so) and the same function runs on the direct path and inside undo and
// redo, so views and revision counters follow undo and redo too. Values are captured by value
// when the setter runs. Steps only run while their owner lives (the engine guards keyed steps
// by their owner).
//
// Comparisons (`Compare::ByType`, the default, picks them from the value type):
//  - double: qFuzzyCompare, so 0 equals only 0;
//  - QPointF, QSizeF: per coordinate, absolute 1e-12 when either coordinate is 0, else relative
//    (Qt's own fuzzy equality of these types);
//  - QRectF: fuzzy top-left and fuzzy size;
//  - anything else: operator== (bool, int, enumerations, QString, QUrl, QColor, QVariant).
// `Compare::Exact` forces operator== for a double that must be compared exactly (opacity).
// Non-finite reals, points, sizes and rectangles are refused with a "[FAIL]" warning: they
// would poison hit tests, unions and the view state derived from them.
//
// Adding an undoable property to a model takes one line in its setter:
//
//     void MvFooModel::setLineWidth(double w)
//     {
//         MvUndoable::assign(this, QStringLiteral("lineWidth"), &MvFooModel::m_lineWidth, w,
//                            &MvFooModel::lineWidthChanged, MvUndoable::Bump);
//     }
//
// or, when applying does more than assign and emit, `MvUndoable::set(this, key, current, value,
// applyFunction)` with a function that takes the value. Properties that are never recorded use
// `MvUndoable::assignUnrecorded` (compare, assign, emit).
//
// `Owner` is the model class: a QObject that is its own XTransactionStub and, for `Bump`, has a
// public `bumpRevision()`.
class MvUndoable
{
public:
    MvUndoable() = delete;

    enum class Compare { ByType, Exact };
    enum Revision { Keep, Bump };

    // ---- comparisons ------------------------------------------------------------------------

    // One coordinate as QPointF and QSizeF compare theirs.
    static bool sameCoordinate(double a, double b)
    {
        return (a == 0.0 || b == 0.0) ? qFuzzyIsNull(a - b) : qFuzzyCompare(a, b);
    }
    static bool same(double a, double b) { return qFuzzyCompare(a, b); }
    static bool same(const QPointF &a, const QPointF &b)
    {
        return sameCoordinate(a.x(), b.x()) && sameCoordinate(a.y(), b.y());
    }
    static bool same(const QSizeF &a, const QSizeF &b)
    {
        return sameCoordinate(a.width(), b.width()) && sameCoordinate(a.height(), b.height());
    }
    static bool same(const QRectF &a, const QRectF &b)
    {
        return same(a.topLeft(), b.topLeft()) && same(a.size(), b.size());
    }
    template <typename T>
    static bool same(const T &a, const T &b)
    {
        return a == b;
    }

    template <typename T>
    static bool equal(const T &a, const T &b, Compare compare)
    {
        if constexpr (std::is_same_v<T, double>) {
            if (compare == Compare::Exact)
                return a == b;
        }
        return same(a, b);
    }

    static bool isFinite(double v) { return std::isfinite(v); }
    static bool isFinite(const QPointF &p) { return isFinite(p.x()) && isFinite(p.y()); }
    static bool isFinite(const QSizeF &s) { return isFinite(s.width()) && isFinite(s.height()); }
    static bool isFinite(const QRectF &r) { return isFinite(r.topLeft()) && isFinite(r.size()); }
    template <typename T>
    static bool isFinite(const T &)
    {
        return true;
    }

    // ---- revision counters ------------------------------------------------------------------

    // Counts one change: 0xFFFFFFFF wraps to 1, so a counter that changed once is never 0 again.
    static void bump(quint32 &revision) { revision = revision == 0xFFFFFFFFu ? 1u : revision + 1u; }

    // ---- setters ----------------------------------------------------------------------------

    // The general form: compares `value` with `current`, then records or runs `apply(value)`
    // (see the class comment). `apply` must be copyable and take the value. Returns whether the
    // value differed (and was applied or recorded).
    template <typename Owner, typename T, typename Apply>
    static bool set(Owner *owner, const QString &key, const T &current, const T &value,
                    Apply apply, Compare compare = Compare::ByType)
    {
        if (!accept(key, value) || equal(current, value, compare))
            return false;
        XTransactionStub *stub = owner;
        // Outside a transaction nothing is recorded: applying at once spares building the two
        // steps, which a drag would otherwise allocate and free for every moved item per frame.
        if (!stub->transaction()) {
            apply(value);
            return true;
        }
        stub->trackChange(
            key, [apply, current] { apply(current); }, [apply, value] { apply(value); });
        return true;
    }

    // The common form: applying assigns `owner->*member`, emits `signal` (with the new value
    // when the signal takes one) and bumps the owner's revision when `revision` is Bump.
    template <typename Owner, typename T, typename Signal>
    static bool assign(Owner *owner, const QString &key, T Owner::*member, const T &value,
                       Signal signal, Revision revision, Compare compare = Compare::ByType)
    {
        return set(
            owner, key, owner->*member, value,
            [owner, member, signal, revision](const T &v) {
                owner->*member = v;
                emitChange(owner, signal, v);
                if (revision == Bump)
                    owner->bumpRevision();
            },
            compare);
    }

    // A property that is never recorded, whatever transaction is open: compare, assign, emit.
    template <typename Owner, typename T, typename Signal>
    static bool assignUnrecorded(Owner *owner, T Owner::*member, const T &value, Signal signal,
                                 Compare compare = Compare::ByType)
    {
        if (!accept(QString(), value) || equal(owner->*member, value, compare))
            return false;
        owner->*member = value;
        emitChange(owner, signal, value);
        return true;
    }

    // Emits a change signal with or without the new value.
    template <typename Owner, typename Signal, typename T>
    static void emitChange(Owner *owner, Signal signal, const T &value)
    {
        if constexpr (std::is_invocable_v<Signal, Owner *>)
            (owner->*signal)();
        else
            (owner->*signal)(value);
    }

private:
    template <typename T>
    static bool accept(const QString &key, const T &value)
    {
        if (isFinite(value))
            return true;
        qWarning().noquote() << "[FAIL] non-finite value ignored for" << (key.isEmpty() ? QStringLiteral("property") : key);
        return false;
    }
};
