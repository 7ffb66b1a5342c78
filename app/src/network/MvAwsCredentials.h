#pragma once

#include <QDateTime>
#include <QString>

// Temporary AWS credentials as the identity service hands them out. They live in memory only:
// never written to settings, files or logs.
class MvAwsCredentials
{
public:
    QString accessKeyId;
    QString secretKey;
    QString sessionToken;
    QDateTime expiration;  // UTC; invalid when unknown

    // No key at all (what a reset leaves).
    bool isEmpty() const;
    // Usable for signing at the instant: a key is set and the expiry lies after it.
    bool isUsable(const QDateTime &now = QDateTime::currentDateTimeUtc()) const;
    bool isExpired(const QDateTime &now = QDateTime::currentDateTimeUtc()) const;
    // Empties every field (the expiry becomes invalid).
    void clear();

    bool operator==(const MvAwsCredentials &other) const;
    bool operator!=(const MvAwsCredentials &other) const { return !(*this == other); }
};
