// Recording costs what ffmpeg costs: 30 s of a 1920 x 1080 virtual screen with moving content
// are recorded through MvScreenRecorder, then by the same ffmpeg command alone, in one run. The
// CPU time of all processes (this one, which also draws the moving content, and ffmpeg) is
// compared. Goals: the recorder within 1.1x of ffmpeg alone; ffmpeg's "speed=" at least 1.0
// (run it on two cores: taskset -c 0,1); no process started while the recorder records (ffmpeg
// is the only child).
// Usage: bench_recorder [--seconds N]. Without a display it runs itself again under xvfb-run.

#include "BenchCpuTime.h"
#include "BenchXvfb.h"
#include "MvCaptureBackend.h"
#include "MvScreenRecorder.h"
#include "XEnvironment.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QRasterWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Bars that move across the whole screen, 25 times a second.
class MovingBars : public QRasterWindow
{
public:
    MovingBars()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            ++m_step;
            update();
        });
        m_timer.start(40);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(0, 0, width(), height(), QColor(250, 250, 250));
        for (int x = (m_step * 12) % 160 - 160; x < width(); x += 160)
            painter.fillRect(x, 0, 80, height(), QColor(30, 60, 160));
        painter.setPen(Qt::black);
        painter.setFont(QFont(QStringLiteral("Sans"), 48));
        painter.drawText(100, 200, QString::number(m_step));
    }

private:
    QTimer m_timer;
    int m_step = 0;
};

// The ids of this process's children now.
QSet<QString> children()
{
    QSet<QString> ids;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(::getpid()));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks.filePath(task + QStringLiteral("/children")));
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray &id : file.readAll().simplified().split(' '))
                if (!id.isEmpty())
                    ids.insert(QString::fromLatin1(id));
        }
    }
    return ids;
}

// Waits while the event loop runs, noting every child seen.
void waitNoting(int ms, QSet<QString> *seen)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        *seen += children();
        QThread::msleep(50);
    }
}

bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    return done();
}

struct Run
{
    double cpu = -1;
    int childrenSeen = 0;
    double speed = -1;
};

Run throughRecorder(int seconds)
{
    Run run;
    MvScreenRecorder recorder;
    recorder.setType(MvScreenRecorder::Record);
    recorder.setAudioInput(MvScreenRecorder::noAudioInput());
    int offered = 0;
    QObject::connect(&recorder, &MvScreenRecorder::aboutToSave, [&offered] { ++offered; });
    const double before = benchCpuSeconds();
    recorder.start();
    if (!waitFor([&] { return !recorder.isBusy(); }, 30000) || !recorder.isRecording()) {
        std::fprintf(stderr, "[FAIL] the recorder did not start\n");
        return run;
    }
    QSet<QString> seen;
    waitNoting(seconds * 1000, &seen);
    recorder.stop();
    if (!waitFor([&] { return offered > 0; }, 60000)) {
        std::fprintf(stderr, "[FAIL] the recording did not end\n");
        return run;
    }
    run.cpu = benchCpuSeconds() - before;
    run.childrenSeen = int(seen.size());
    QFile::remove(recorder.workFile());
    return run;
}

Run ffmpegAlone(int seconds, const QString &file)
{
    Run run;
    const QStringList arguments = MvCaptureBackend::captureArguments(
        MvCaptureBackend::display(), MvCaptureBackend::screenArea(QGuiApplication::primaryScreen()), QString(), file);
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray output;
    QObject::connect(&ffmpeg, &QProcess::readyRead, [&] { output += ffmpeg.readAll(); });
    const double before = benchCpuSeconds();
    ffmpeg.start(MvCaptureBackend::program(), arguments);
    if (!waitFor([&] { return output.contains(MvCaptureBackend::captureStartedText()); }, 30000)) {
        std::fprintf(stderr, "[FAIL] ffmpeg did not start: %s\n", output.right(2000).constData());
        return run;
    }
    QSet<QString> seen;
    waitNoting(seconds * 1000, &seen);
    ffmpeg.write("q");
    if (!waitFor([&] { return ffmpeg.state() == QProcess::NotRunning; }, 60000)) {
        std::fprintf(stderr, "[FAIL] ffmpeg did not end\n");
        return run;
    }
    run.cpu = benchCpuSeconds() - before;
    run.childrenSeen = int(seen.size());
    // The last progress line's "speed=1.01x".
    const QRegularExpression speed(QStringLiteral("speed=\\s*([0-9.]+)x"));
    for (auto match = speed.globalMatch(QString::fromUtf8(output)); match.hasNext();)
        run.speed = match.next().captured(1).toDouble();
    QFile::remove(file);
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        QCoreApplication app(argc, argv);
        return benchRunUnderXvfb(argc, argv);
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    int seconds = 30;
    const QStringList arguments = app.arguments();
    const qsizetype at = arguments.indexOf(QStringLiteral("--seconds"));
    if (at > 0 && at + 1 < arguments.size())
        seconds = qMax(1, arguments.at(at + 1).toInt());

    QTemporaryDir home;
    qputenv("MIRVALE_HOME", home.path().toLocal8Bit());
    XEnvironment::initialize(QStringLiteral("Mirvale"));
    if (MvCaptureBackend::program().isEmpty()) {
        std::fprintf(stderr, "[SKIP] no ffmpeg\n");
        return 0;
    }

    MovingBars bars;
    bars.setFlags(Qt::FramelessWindowHint);
    bars.setGeometry(QGuiApplication::primaryScreen()->geometry());
    bars.show();
    waitFor([] { return false; }, 1000);

    const Run recorded = throughRecorder(seconds);
    const Run alone = ffmpegAlone(seconds, home.filePath(QStringLiteral("alone.mkv")));
    if (recorded.cpu < 0 || alone.cpu < 0)
        return 1;
    const QSize size = MvCaptureBackend::screenArea(QGuiApplication::primaryScreen()).size();
    std::printf("%d s of a %dx%d screen: through the recorder %.2f CPU s, ffmpeg alone %.2f CPU s\n", seconds,
                size.width(), size.height(), recorded.cpu, alone.cpu);
    const double ratio = recorded.cpu / alone.cpu;
    std::printf("recorder / ffmpeg alone: %.3fx (goal <= 1.1x: %s)\n", ratio, ratio <= 1.1 ? "met" : "MISSED");
    std::printf("ffmpeg speed: %.2fx (goal >= 1.0x: %s)\n", alone.speed, alone.speed >= 1.0 ? "met" : "MISSED");
    // ffmpeg itself is the one child a recording has.
    const int started = recorded.childrenSeen - 1;
    std::printf("processes started while recording besides ffmpeg: %d (goal 0: %s)\n", started,
                started == 0 ? "met" : "MISSED");
    return 0;
}
