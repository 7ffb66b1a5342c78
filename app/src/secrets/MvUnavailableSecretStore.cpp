#include "MvUnavailableSecretStore.h"

#include <QTimer>

// Answers come on the next turn of the event loop, like a real store's.
void MvUnavailableSecretStore::read(const QString &, ReadDone done)
{
    QTimer::singleShot(0, this, [done = std::move(done)] { done(false, false, QString()); });
}

void MvUnavailableSecretStore::write(const QString &, const QString &, Done done)
{
    QTimer::singleShot(0, this, [done = std::move(done)] { done(false); });
}
