#pragma once

#include <QMutex>
#include <QString>

#include <memory>  // for std::shared_ptr

// The room server's access token of one room client: set by the room-right replies, cleared when
// the client leaves, read by every signed request. Replies and requests run on different threads
// in a process that holds a host and a member at once, so the text is kept under a lock.
class MvAccessToken
{
public:
    using Ptr = std::shared_ptr<MvAccessToken>;

    static Ptr create();

    QString value() const;
    void setValue(const QString &value);

private:
    mutable QMutex m_mutex;
    QString m_value;
};
