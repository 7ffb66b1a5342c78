#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional> // for the wait conditions

// One mirvale_peer process, seen from the test or benchmark that drives it: started with a
// folder of its own (TMPDIR for the single-instance lock, MIRVALE_HOME, XDG_CONFIG_HOME), given
// command lines, its answers and unasked "event" lines read back while the caller's event loop
// keeps turning (the stand-ins live in the caller). What the program wrote to stderr is kept for
// the failure messages.
class PeerProcess
{
public:
    explicit PeerProcess(const QString &name);
    ~PeerProcess();
    PeerProcess(const PeerProcess &) = delete;
    PeerProcess &operator=(const PeerProcess &) = delete;

    // Starts the program with --env envFile and the extra environment, and waits for
    // "event ready". False with error() when it does not come.
    bool start(const QString &program, const QString &envFile, const QProcessEnvironment &extra,
               int timeoutMs = 180000);
    // Sends one command and waits for its answer: true on "ok", with the rest of the line in
    // answer; false on "fail" (its reason in error()), on time-out or when the program ended.
    bool command(const QString &line, QString *answer = nullptr, int timeoutMs = 60000);
    // Waits for an event line starting with prefix ("added", "removed stroke-1") that came after
    // the last taken one; returns its words after "event".
    bool waitForEvent(const QString &prefix, QStringList *words = nullptr, int timeoutMs = 30000);
    // Events not taken yet, and forgetting them.
    QStringList events() const { return m_events; }
    void clearEvents() { m_events.clear(); }
    // Asks the program to quit and waits for it.
    void stop();

    QString name() const { return m_name; }
    QString error() const { return m_error; }
    // The end of what the program wrote on stderr.
    QString stderrTail(int maxBytes = 6000) const;
    // error() with the last events not taken and the program's stderr, for a failure message.
    QString report() const;

private:
    void readOutput();
    bool waitFor(const std::function<bool()> &condition, int timeoutMs);

    QString m_name;
    QTemporaryDir m_dir;
    QProcess m_process;
    QByteArray m_out;
    QByteArray m_err;
    QStringList m_answers;
    QStringList m_events;
    QString m_error;
};
