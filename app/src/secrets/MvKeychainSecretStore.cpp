/*
 * Runs each read or write as one QtKeychain job and passes the outcome to the caller's callback
 * when the job finishes. Jobs are children of the store and delete themselves once done.
 */
#include "MvKeychainSecretStore.h"

#include <qt6keychain/keychain.h>

void MvKeychainSecretStore::read(const QString &name, ReadDone done)
{
    auto *job = new QKeychain::ReadPasswordJob(serviceName(), this);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(name);
    connect(job, &QKeychain::Job::finished, this, [job, done = std::move(done)] {
        switch (job->error()) {
        case QKeychain::NoError:
            done(true, true, job->textData());
            break;
        case QKeychain::EntryNotFound:
            done(true, false, QString());
            break;
        // Any other error answers ok false, so the caller can tell a failed keyring from a name it
        // does not hold.
        default:
            done(false, false, QString());
            break;
        }
    });
    job->start();
}

void MvKeychainSecretStore::write(const QString &name, const QString &value, Done done)
{
    QKeychain::Job *job = nullptr;
    // An empty text is turned into a deletion; both kinds of job then share the setup below.
    if (value.isEmpty()) {
        job = new QKeychain::DeletePasswordJob(serviceName(), this);
    } else {
        auto *writeJob = new QKeychain::WritePasswordJob(serviceName(), this);
        writeJob->setTextData(value);
        job = writeJob;
    }
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(name);
    connect(job, &QKeychain::Job::finished, this, [job, done = std::move(done)] {
        // Removing a name the keyring never held is no failure.
        done(job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound);
    });
    job->start();
}
