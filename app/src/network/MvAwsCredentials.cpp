/*
 * Judges a set of keys by presence and expiry; with only one of the two keys set it is neither
 * empty nor usable.
 */
#include "MvAwsCredentials.h"

bool MvAwsCredentials::isEmpty() const
{
    return accessKeyId.isEmpty() && secretKey.isEmpty();
}

bool MvAwsCredentials::isUsable(const QDateTime &now) const
{
    return !accessKeyId.isEmpty() && !secretKey.isEmpty() && !isExpired(now);
}

bool MvAwsCredentials::isExpired(const QDateTime &now) const
{
    // An unknown expiry counts as expired, and so does one equal to now.
    return !expiration.isValid() || expiration <= now;
}

void MvAwsCredentials::clear()
{
    accessKeyId.clear();
    secretKey.clear();
    sessionToken.clear();
    expiration = QDateTime();
}

bool MvAwsCredentials::operator==(const MvAwsCredentials &other) const
{
    return accessKeyId == other.accessKeyId && secretKey == other.secretKey
        && sessionToken == other.sessionToken && expiration == other.expiration;
}
