#pragma once

#include <QMessageLogContext>
#include <QString>
#include <QStringList>

// Log lines while an instance lives (every category, debug included), as "<category> <text>",
// from any thread.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    QStringList lines() const;
    int count(const QString &part) const;
    void clear();

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text);
    QtMessageHandler m_previous = nullptr;
};
