#pragma once

#include <QList>
#include <QString>
#include <QtDebug>
#include <QtGlobal>

#include <cmath>   // for isfinite
#include <cstring> // for memcmp

#include "MvUndoable.h"

// Undoable lists of reals (dash patterns, table nodes, brush radii). Two lists are the same when
// they have the same length and bitwise equal elements, so -0.0 and 0.0 differ and a list never
// equals a list of another length. A list holding NaN or infinity is refused with a "[FAIL]"
// warning and the stored list stays as it was: such values would reach painters and divisions.
class MvRealList
{
public:
    MvRealList() = delete;

    static bool sameBits(const QList<qreal> &a, const QList<qreal> &b)
    {
        return a.size() == b.size()
            && (a.isEmpty() || std::memcmp(a.constData(), b.constData(), sizeof(qreal) * size_t(a.size())) == 0);
    }

    static bool isFinite(const QList<qreal> &values)
    {
        for (qreal v : values) {
            if (!std::isfinite(v))
                return false;
        }
        return true;
    }

    // The undoable setter of a list property: compares bitwise, then records (key) or applies
    // `apply(value)`. Returns whether the list was changed or recorded.
    template <typename Owner, typename Apply>
    static bool set(Owner *owner, const QString &key, const QList<qreal> &current,
                    const QList<qreal> &value, Apply apply)
    {
        if (!isFinite(value)) {
            qWarning().noquote() << "[FAIL] non-finite value ignored for" << key;
            return false;
        }
        if (sameBits(current, value))
            return false;
        XTransactionStub *stub = owner;
        stub->trackChange(
            key, [apply, current] { apply(current); }, [apply, value] { apply(value); });
        return true;
    }

    // The common form: applying assigns the member, emits `signal` and bumps the revision.
    template <typename Owner, typename Signal>
    static bool assign(Owner *owner, const QString &key, QList<qreal> Owner::*member,
                       const QList<qreal> &value, Signal signal)
    {
        return set(owner, key, owner->*member, value, [owner, member, signal](const QList<qreal> &v) {
            owner->*member = v;
            MvUndoable::emitChange(owner, signal, v);
            owner->bumpRevision();
        });
    }
};
