#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

class MvSecretStore;

// The tokens of one OAuth sign-in, kept in the system's secret store as one JSON text under
// "<group>/tokens", never in the settings and never logged. Without a secret store they live in
// memory for this run only (one "[SKIP]" log says so).
class O0TokenStore : public QObject
{
    Q_OBJECT

public:
    struct Tokens
    {
        QString accessToken;
        QString refreshToken;
        QDateTime expiresAt;  // invalid when the server gave no lifetime

        bool isEmpty() const { return accessToken.isEmpty(); }
    };

    explicit O0TokenStore(MvSecretStore *secrets, QObject *parent = nullptr);

    QString groupKey() const;
    void setGroupKey(const QString &group);
    // The name the tokens are filed under in the secret store.
    QString secretName() const;

    Tokens tokens() const;
    // Reads the stored tokens; tokensChanged() follows when they differ from the ones held.
    void load();
    void save(const Tokens &tokens);
    void clear();

Q_SIGNALS:
    void tokensChanged();

private:
    void write();
    void reportUnavailable();

    QPointer<MvSecretStore> m_secrets;
    QString m_group;
    Tokens m_tokens;
    // Set once tokens were saved or cleared: a late answer of a read must not bring back older ones.
    bool m_changedLocally = false;
    bool m_reportedUnavailable = false;
};
