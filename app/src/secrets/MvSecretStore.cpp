/*
 * Creates the process-wide store on first use, choosing the class at build time, unless
 * setSystem() has put one in place.
 */
#include "MvSecretStore.h"

#include "MvUnavailableSecretStore.h"
#ifdef MIRVALE_HAS_KEYCHAIN
#include "MvKeychainSecretStore.h"
#endif

#include <QCoreApplication>
#include <QPointer>

namespace {

QPointer<MvSecretStore> &installed()
{
    // The QPointer turns null when the store is destroyed, and system() then creates a new one.
    static QPointer<MvSecretStore> store;
    return store;
}

} // namespace

MvSecretStore::MvSecretStore(QObject *parent)
    : QObject(parent)
{
}

MvSecretStore *MvSecretStore::system()
{
    QPointer<MvSecretStore> &store = installed();
    if (!store) {
#ifdef MIRVALE_HAS_KEYCHAIN
        store = new MvKeychainSecretStore(QCoreApplication::instance());
#else
        store = new MvUnavailableSecretStore(QCoreApplication::instance());
#endif
    }
    return store;
}

void MvSecretStore::setSystem(MvSecretStore *store)
{
    // The previous store is not deleted here.
    installed() = store;
}

QString MvSecretStore::serviceName()
{
    return QStringLiteral("Mirvale");
}
