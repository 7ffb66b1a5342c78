#pragma once

#include "MvSecretStore.h"

// The desktop keyring (Secret Service or KWallet) through QtKeychain, without its insecure
// fallback to a plain settings file.
class MvKeychainSecretStore : public MvSecretStore
{
    Q_OBJECT

public:
    using MvSecretStore::MvSecretStore;

    void read(const QString &name, ReadDone done) override;
    void write(const QString &name, const QString &value, Done done) override;
};
