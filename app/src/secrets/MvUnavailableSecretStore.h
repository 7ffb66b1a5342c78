#pragma once

#include "MvSecretStore.h"

// The secret store of a build without a keyring library: every operation fails, so secrets are
// kept in memory only by their owners.
class MvUnavailableSecretStore : public MvSecretStore
{
    Q_OBJECT

public:
    using MvSecretStore::MvSecretStore;

    void read(const QString &name, ReadDone done) override;
    void write(const QString &name, const QString &value, Done done) override;
};
