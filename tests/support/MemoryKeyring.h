#pragma once

#include "MvSecretStore.h"

#include <QHash>
#include <QString>

// A keyring for the runs that need one (the test machine runs no secret service): names to
// texts in memory, answering on the next turn of the event loop like the real one. `reachable`
// false makes it fail like a keyring that does not answer.
class MemoryKeyring : public MvSecretStore
{
    Q_OBJECT

public:
    using MvSecretStore::MvSecretStore;

    QHash<QString, QString> entries;
    bool reachable = true;

    void read(const QString &name, ReadDone done) override;
    void write(const QString &name, const QString &value, Done done) override;
};
