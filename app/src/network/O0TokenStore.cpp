/*
 * Keeps one sign-in's tokens in memory and passes each change on to the secret store. save() and
 * clear() update the memory copy, emit tokensChanged and then call write(), which files the
 * encoded tokens under the current group key, so the group has to be set first. A missing store or
 * a failed write is only logged, and the memory copy stays in use.
 */
#include "O0TokenStore.h"

#include "MvSecretStore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtDebug>

namespace {

const QString AccessTokenKey = QStringLiteral("access_token");
const QString RefreshTokenKey = QStringLiteral("refresh_token");
const QString ExpiresAtKey = QStringLiteral("expires_at");

QString encode(const O0TokenStore::Tokens &tokens)
{
    // The access token decides: a refresh token on its own encodes as an empty text.
    if (tokens.isEmpty())
        return {};
    QJsonObject object{{AccessTokenKey, tokens.accessToken}, {RefreshTokenKey, tokens.refreshToken}};
    if (tokens.expiresAt.isValid())
        object.insert(ExpiresAtKey, tokens.expiresAt.toSecsSinceEpoch());
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

O0TokenStore::O0TokenStore(MvSecretStore *secrets, QObject *parent)
    : QObject(parent)
    , m_secrets(secrets)
{
}

QString O0TokenStore::groupKey() const
{
    return m_group;
}

void O0TokenStore::setGroupKey(const QString &group)
{
    m_group = group;
}

QString O0TokenStore::secretName() const
{
    return m_group + QStringLiteral("/tokens");
}

O0TokenStore::Tokens O0TokenStore::tokens() const
{
    return m_tokens;
}

void O0TokenStore::save(const Tokens &tokens)
{
    m_tokens = tokens;
    Q_EMIT tokensChanged();
    write();
}

void O0TokenStore::clear()
{
    const bool had = !m_tokens.isEmpty();
    m_tokens = {};
    if (had)
        Q_EMIT tokensChanged();
    // Written even when memory was already empty, because the secret store may hold an entry from
    // an earlier run.
    write();
}

void O0TokenStore::write()
{
    if (!m_secrets) {
        reportUnavailable();
        return;
    }
    // The answer may come after this object is gone, hence the guarded pointer.
    m_secrets->write(secretName(), encode(m_tokens), [self = QPointer<O0TokenStore>(this)](bool ok) {
        if (self && !ok)
            self->reportUnavailable();
    });
}

void O0TokenStore::reportUnavailable()
{
    if (m_reportedUnavailable)
        return;
    m_reportedUnavailable = true;
    qInfo().noquote() << "[SKIP] no secret store: the" << m_group
                      << "sign-in is kept in memory for this run only";
}
