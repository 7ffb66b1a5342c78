// Idle means idle: the real program, on a virtual X server, opened on a document whose page holds
// a picture, must spend about what it spends on an empty page while nobody touches it. Each
// document is opened and left to settle (until a second costs little, at most 40 s), and the
// program's CPU time (user and system, all threads, from /proc) over ten idle seconds is read.
// Goal: the picture page within 1.5x of the empty one.
// Without a display the benchmark runs itself again under xvfb-run.

#include "BenchXvfb.h"
#include "BenchPhoto.h"
#include "MvArchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

// The start and the open are over once a second costs less than this share of a core (or, for a
// program that never comes to rest, after MaxSettleSeconds).
constexpr double SettledShare = 0.05;
constexpr int MaxSettleSeconds = 40;
constexpr int IdleSeconds = 10;

// A photo as PNG bytes, so that the page's picture costs what a real picture costs.
QByteArray photoPng()
{
    const QImage image = benchPhoto(1600, 900);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// A one-page document in the program's own format; `picture` puts a photo on the page.
bool writeDocument(const QString &path, bool picture)
{
    QByteArray page = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<mvl xmlns=\"http://www.mirvale.org/MirvaleDocumentSchema\" version=\"1.3\">"
                      "<page id=\"p1\" fill=\"rgba(255,255,255,1.00)\" viewbox=\"0 0 1920 1080\">";
    if (picture)
        page += "<image id=\"photo\" src=\"images/photo.png\" x=\"160\" y=\"90\" width=\"1600\" height=\"900\"/>";
    page += "</page></mvl>\n";
    QSaveFile file(path);
    MvArchive archive;
    bool ok = archive.openForWriting(&file) && archive.addData(QStringLiteral("main.xml"), page);
    if (ok && picture)
        ok = archive.addData(QStringLiteral("images/photo.png"), photoPng(), MvArchive::Store);
    ok = ok && archive.commit();
    if (!ok)
        std::fprintf(stderr, "[FAIL] document not written: %s\n", qPrintable(archive.errorString()));
    return ok;
}

// User and system CPU seconds of process `pid` so far, all threads; -1 when it is gone.
double cpuSeconds(qint64 pid)
{
    // The process's CPU clock counts in nanoseconds; /proc counts in ticks of 10 ms, and a
    // program at rest spends a handful of ticks in ten seconds, so one tick more or less moved
    // the ratio by a third.
    clockid_t clock;
    timespec now;
    if (clock_getcpuclockid(pid_t(pid), &clock) == 0 && clock_gettime(clock, &now) == 0)
        return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The fields after the command name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    const double ticks = fields[11].toDouble() + fields[12].toDouble(); // utime, stime
    return ticks / double(sysconf(_SC_CLK_TCK));
}

// Opens `document` in the program with a fresh home, lets it settle, and gives the CPU seconds
// of IdleSeconds idle seconds (-1 when the program ended).
double idleCpu(const QString &document, const QString &root)
{
    QDir().mkpath(root + QStringLiteral("/tmp"));
    {
        QSettings seeded(root + QStringLiteral("/config/Mirvale/Mirvale.conf"), QSettings::IniFormat);
        seeded.setValue(QStringLiteral("EULAUpdatedDate"), QStringLiteral("20221214"));
        seeded.setValue(QStringLiteral("agreePrivacyPolicy"), 1);
    }
    const QString env = root + QStringLiteral("/bench.env");
    QFile file(env);
    if (file.open(QIODevice::WriteOnly))
        file.write("<environment><option key=\"appupdate.server\">false</option></environment>");
    file.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("TMPDIR"), root + QStringLiteral("/tmp"));
    environment.insert(QStringLiteral("MIRVALE_HOME"), root + QStringLiteral("/home"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    QProcess app;
    app.setProcessEnvironment(environment);
    // The program's log is not the benchmark's output.
    app.setStandardOutputFile(QProcess::nullDevice());
    app.setStandardErrorFile(QProcess::nullDevice());
    app.start(QStringLiteral(MIRVALE_APP), {QStringLiteral("--env"), env, document});
    if (!app.waitForStarted()) {
        std::fprintf(stderr, "[FAIL] the program did not start\n");
        return -1;
    }
    QThread::sleep(3);
    for (int waited = 3; waited < MaxSettleSeconds; ++waited) {
        const double start = cpuSeconds(app.processId());
        QThread::sleep(1);
        if (start < 0 || cpuSeconds(app.processId()) - start < SettledShare)
            break;
    }
    const double before = cpuSeconds(app.processId());
    QThread::sleep(IdleSeconds);
    const double after = cpuSeconds(app.processId());
    app.terminate();
    if (!app.waitForFinished(15000)) {
        app.kill();
        app.waitForFinished();
    }
    if (before < 0 || after < 0) {
        std::fprintf(stderr, "[FAIL] the program ended while idle\n");
        return -1;
    }
    return after - before;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        QCoreApplication app(argc, argv);
        return benchRunUnderXvfb(argc, argv);
    }
    // A GUI application for the picture encoder, off screen: only the program draws.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("picture.mirvale"));
    const QString empty = dir.filePath(QStringLiteral("empty.mirvale"));
    if (!writeDocument(picture, true) || !writeDocument(empty, false))
        return 1;

    const double emptyCpu = idleCpu(empty, dir.filePath(QStringLiteral("empty")));
    const double pictureCpu = idleCpu(picture, dir.filePath(QStringLiteral("picture")));
    std::printf("CPU over %d idle seconds: empty page %.3f s (%.3f s per s), picture page %.3f s (%.3f s per s)\n",
                IdleSeconds, emptyCpu, emptyCpu / IdleSeconds, pictureCpu, pictureCpu / IdleSeconds);
    if (emptyCpu < 0 || pictureCpu < 0)
        return 1;
    // A floor of one CPU-millisecond per idle second: an empty page can cost next to nothing.
    const double ratio = pictureCpu / std::max(emptyCpu, 0.001 * IdleSeconds);
    std::printf("picture page / empty page: %.2fx (goal <= 1.5x: %s)\n", ratio, ratio <= 1.5 ? "met" : "MISSED");
    return 0;
}
