#pragma once

#include <QObject>
#include <QString>

#include <functional>  // for std::function

// The system's store of secrets (the desktop keyring), one text per name. Operations answer
// asynchronously on the main thread; `ok` is false when the store could not be reached or
// refused, and a read of a name it does not hold answers ok with `found` false.
//
// system() is the keyring through QtKeychain when the program was built with it, otherwise a
// store that is never available. Nothing is ever kept in the clear as a fallback.
class MvSecretStore : public QObject
{
    Q_OBJECT

public:
    using ReadDone = std::function<void(bool ok, bool found, const QString &value)>;
    using Done = std::function<void(bool ok)>;

    explicit MvSecretStore(QObject *parent = nullptr);

    virtual void read(const QString &name, ReadDone done) = 0;
    // Writing an empty text removes the name.
    virtual void write(const QString &name, const QString &value, Done done) = 0;

    // The process-wide store; replaceable for tests that need a keyring where none runs.
    static MvSecretStore *system();
    static void setSystem(MvSecretStore *store);

    // The service name the secrets are filed under.
    static QString serviceName();
};
