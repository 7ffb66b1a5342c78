/*
 * Both accessors lock the same mutex, so a reader gets a whole text, old or new.
 */
#include "MvAccessToken.h"

MvAccessToken::Ptr MvAccessToken::create()
{
    return std::make_shared<MvAccessToken>();
}

QString MvAccessToken::value() const
{
    QMutexLocker locker(&m_mutex);
    return m_value;
}

void MvAccessToken::setValue(const QString &value)
{
    QMutexLocker locker(&m_mutex);
    m_value = value;
}
