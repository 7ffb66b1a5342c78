/*
 * Counts the live owners of each folder in one process-wide hash under a mutex: hold() adds one,
 * and the owner's destroyed signal takes it off.
 */
#include "MvDataFolderRegistry.h"

#include <QDir>
#include <QHash>
#include <QMutex>
#include <QObject>

namespace {

struct Registry
{
    QMutex mutex;
    QHash<QString, int> holds; // folder -> number of live owners
};

Registry &registry()
{
    static Registry instance;
    return instance;
}

QString key(const QString &folder)
{
    // "a/../b" and "b/" become the same key; this works on the text, so symbolic links are not
    // resolved.
    return QDir::cleanPath(QDir(folder).absolutePath());
}

} // namespace

void MvDataFolderRegistry::hold(const QString &folder, QObject *owner)
{
    if (folder.isEmpty() || !owner)
        return;
    const QString path = key(folder);
    {
        QMutexLocker locker(&registry().mutex);
        ++registry().holds[path];
    }
    QObject::connect(owner, &QObject::destroyed, [path] {
        QMutexLocker locker(&registry().mutex);
        auto it = registry().holds.find(path);
        // With two owners the first to go leaves 1; at 0 the entry goes, as isHeld() only looks
        // for the key.
        if (it != registry().holds.end() && --it.value() <= 0)
            registry().holds.erase(it);
    });
}

bool MvDataFolderRegistry::isHeld(const QString &folder)
{
    const QString path = key(folder);
    QMutexLocker locker(&registry().mutex);
    return registry().holds.contains(path);
}
