#pragma once

#include <QMutex>
#include <QStringList>
#include <QtGlobal>

// Collects every message logged from any thread while it exists (debug ones too, when their
// category is enabled), and passes each on to the handler that was in place.
class AwsLogCapture
{
public:
    AwsLogCapture();
    ~AwsLogCapture();
    AwsLogCapture(const AwsLogCapture &) = delete;
    AwsLogCapture &operator=(const AwsLogCapture &) = delete;

    QStringList messages() const;
    // Messages that start with the tag ("[FAIL]").
    QStringList tagged(const QString &tag) const;
    void clear();

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message);

    static inline AwsLogCapture *s_current = nullptr;
    static inline QtMessageHandler s_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_messages;
};
