#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

class MvSecretStore;

// The tokens of one OAuth sign-in: held in memory and written to the system's secret store as
// one JSON text under "<group>/tokens", never to the settings and never logged. Without a secret
// store they live in memory for this run only (one "[SKIP]" log says so). Nothing is read back
// at start: every sign-in begins by discarding the stored tokens (clear()), so a read would only
// reach into the keyring, and perhaps ask the user to unlock it, each time a room client is made.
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
    bool m_reportedUnavailable = false;
};
