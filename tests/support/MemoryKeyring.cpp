/*
 * Answers from zero-delay timers, so reachable and the entries are looked up when the callback
 * runs, not when the call is made.
 */
#include "MemoryKeyring.h"

#include <QTimer>

void MemoryKeyring::read(const QString &name, ReadDone done)
{
    QTimer::singleShot(0, this, [this, name, done] {
        done(reachable, reachable && entries.contains(name), entries.value(name));
    });
}

void MemoryKeyring::write(const QString &name, const QString &value, Done done)
{
    QTimer::singleShot(0, this, [this, name, value, done] {
        if (reachable) {
            // Writing an empty text deletes the entry, so a later read reports it as not found.
            if (value.isEmpty())
                entries.remove(name);
            else
                entries.insert(name, value);
        }
        done(reachable);
    });
}
