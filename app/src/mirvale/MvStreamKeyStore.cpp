/*
 * Keeps one key in memory and mirrors it to a secret store that answers through callbacks.
 * Construction either moves a non-empty plain setting into the store or reads the store; later
 * changes come through setKey(), which signals first and writes afterwards.
 */
#include "MvStreamKeyStore.h"

#include "MvSecretStore.h"

#include <QSettings>
#include <QtDebug>

MvStreamKeyStore::MvStreamKeyStore(QObject *parent)
    : QObject(parent)
    , m_store(MvSecretStore::system())
{
    QSettings settings;
    const QString plain = settings.value(settingKey()).toString();
    if (settings.contains(settingKey())) {
        // Whatever happens next, the clear copy goes now.
        settings.remove(settingKey());
        // Writes the removal out now instead of leaving it to a later automatic sync.
        settings.sync();
    }
    // An empty leftover setting counts as no key, so the store is read instead.
    if (!plain.isEmpty())
        migratePlainSetting(plain);
    else
        load();
}

QString MvStreamKeyStore::settingKey()
{
    return QStringLiteral("liveStreamKey");
}

QString MvStreamKeyStore::key() const
{
    return m_key;
}

void MvStreamKeyStore::setKey(const QString &key)
{
    // Set before the comparison, so that choosing the value already held also counts: setKey("")
    // during the first read keeps the key empty whatever the store answers.
    m_keyChosen = true;
    if (key == m_key)
        return;
    m_key = key;
    Q_EMIT keyChanged();
    store();
}

bool MvStreamKeyStore::isLoaded() const
{
    return m_loaded;
}

bool MvStreamKeyStore::isPersistent() const
{
    return m_persistent;
}

void MvStreamKeyStore::migratePlainSetting(const QString &plain)
{
    // No keyChanged() is needed: this runs inside the constructor, before anything can connect.
    m_key = plain;
    m_keyChosen = true;
    qInfo("[INFO] the stream key moves from the settings into the secret store");
    store();
    setLoaded();
}

void MvStreamKeyStore::load()
{
    if (!m_store) {
        reportUnavailable();
        setLoaded();
        return;
    }
    // The guarded pointer lets an answer that comes after this object's destruction do nothing.
    m_store->read(settingKey(), [self = QPointer<MvStreamKeyStore>(this)](bool ok, bool found,
                                                                          const QString &value) {
        if (!self)
            return;
        if (!ok)
            self->reportUnavailable();
        else
            self->setPersistent(true);
        if (ok && found && !self->m_keyChosen && value != self->m_key) {
            self->m_key = value;
            Q_EMIT self->keyChanged();
        }
        self->setLoaded();
    });
}

void MvStreamKeyStore::store()
{
    if (!m_store) {
        reportUnavailable();
        setPersistent(false);
        return;
    }
    // Setting B before the answer for A arrives makes the comparison fail for A, so only B's
    // answer changes isPersistent.
    const QString written = m_key;
    m_store->write(settingKey(), written, [self = QPointer<MvStreamKeyStore>(this), written](bool ok) {
        if (!self)
            return;
        if (!ok)
            self->reportUnavailable();
        // Only the answer for the key still held says whether it is kept.
        if (written == self->m_key)
            self->setPersistent(ok);
    });
}

void MvStreamKeyStore::setLoaded()
{
    if (m_loaded)
        return;
    m_loaded = true;
    Q_EMIT isLoadedChanged();
}

void MvStreamKeyStore::setPersistent(bool persistent)
{
    if (m_persistent == persistent)
        return;
    m_persistent = persistent;
    Q_EMIT isPersistentChanged();
}

void MvStreamKeyStore::reportUnavailable()
{
    if (m_reportedUnavailable)
        return;
    m_reportedUnavailable = true;
    qInfo("[SKIP] no secret store: the stream key is kept in memory for this run only");
}
