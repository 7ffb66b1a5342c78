#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QProcess;
class QTimer;

// The scientific calculator of the stationery tools: the desktop's galculator (else
// gnome-calculator), started by us as a child process and kept above the board.
//
// Its window is found by the child's process id (xdotool search --pid) within 5000 ms of the
// open, polled from the event loop so the board never blocks; it is then kept above (wmctrl)
// and, for galculator, switched to its scientific mode by a keystroke sent to that window only.
// Show, hide and close act only while our child runs and its window is known; nothing else is
// ever touched or terminated. With no calculator installed, open() logs
// "[SKIP] no calculator: install galculator" and does nothing.
class MvCalculator : public QObject
{
    Q_OBJECT

public:
    static constexpr int CatchWindowMs = 5000;
    static constexpr int PollMs = 100;
    static constexpr int ModeKeyDelayMs = 500;
    static constexpr int CloseGraceMs = 2000;

    explicit MvCalculator(QObject *parent = nullptr);
    // Ends our calculator (closing its window, then terminating the child).
    ~MvCalculator() override;

    void open();
    void show();
    void hide();
    void close();

    bool isRunning() const;
    // The X window id of our calculator once found, else 0.
    quint64 windowId() const { return m_window; }
    qint64 processId() const;

    // The first of galculator, gnome-calculator found on PATH, else empty.
    static QString findProgram();

Q_SIGNALS:
    void windowFound(quint64 window);
    void finished();

private:
    bool isShowable() const;
    void pollWindow();
    void onWindowFound(quint64 window);
    void keepAbove();
    void sendModeKey();
    // Runs a helper tool (xdotool, wmctrl) with an argument list; its output goes to done.
    void runTool(const QString &tool, const QStringList &arguments,
                 std::function<void(const QByteArray &output)> done = {});

    QPointer<QProcess> m_process;
    QString m_program;
    quint64 m_window = 0;
    QElapsedTimer m_sinceOpen;
    QTimer *m_poll = nullptr;
    bool m_searching = false;
};
