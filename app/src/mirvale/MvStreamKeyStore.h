#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class MvSecretStore;

// The live-stream key, a credential: kept in the system's secret store under "liveStreamKey",
// never in the settings file and never logged. A key left in the settings by an earlier version
// moves into the secret store and is deleted from the settings at once. Without a secret store
// the key lives in memory for this run only (one "[SKIP]" log says so).
class MvStreamKeyStore : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLStreamKeyStore)
    Q_PROPERTY(QString key READ key WRITE setKey NOTIFY keyChanged)
    // True once the secret store has answered the first read (or the migration is done).
    Q_PROPERTY(bool isLoaded READ isLoaded NOTIFY isLoadedChanged)
    // Whether the key last set is kept beyond this run.
    Q_PROPERTY(bool isPersistent READ isPersistent NOTIFY isPersistentChanged)

public:
    explicit MvStreamKeyStore(QObject *parent = nullptr);

    QString key() const;
    void setKey(const QString &key);
    bool isLoaded() const;
    bool isPersistent() const;

    static QString settingKey();

Q_SIGNALS:
    void keyChanged();
    void isLoadedChanged();
    void isPersistentChanged();

private:
    void migratePlainSetting(const QString &plain);
    void load();
    void store();
    void setLoaded();
    void setPersistent(bool persistent);
    void reportUnavailable();

    QPointer<MvSecretStore> m_store;
    QString m_key;
    bool m_loaded = false;
    bool m_persistent = false;
    // Set once the user chose a key: a late answer of the first read must not overwrite it.
    bool m_keyChosen = false;
    bool m_reportedUnavailable = false;
};
