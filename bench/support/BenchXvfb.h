#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdio>

// Runs this benchmark again, with the same arguments, under xvfb-run on a 1920 x 1080 screen of
// its own, and gives its exit code: for benchmarks that need an X display when none is set.
inline int benchRunUnderXvfb(int argc, char **argv)
{
    QStringList arguments{QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1920x1080x24"),
                          QString::fromLocal8Bit(argv[0])};
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QProcess xvfb;
    xvfb.setProcessChannelMode(QProcess::ForwardedChannels);
    xvfb.start(QStringLiteral("xvfb-run"), arguments);
    if (!xvfb.waitForStarted() || !xvfb.waitForFinished(-1)) {
        std::fprintf(stderr, "[FAIL] xvfb-run did not run\n");
        return 1;
    }
    return xvfb.exitCode();
}
