#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <utility> // for pair

// Wall-clock time of work that ends with a signal, and the longest time the main thread was
// kept from its event loop meanwhile: a 1 ms precise timer whose longest gap between ticks,
// less the interval, is that stall. (A zero interval would measure the same but keep a core
// busy, slowing the work it measures.)
class BenchStallClock
{
public:
    // Starts `job`, runs the event loop until `sender` emits `done`, and gives the seconds taken
    // and the longest stall in seconds.
    template <typename Sender, typename Signal, typename Job>
    static std::pair<double, double> run(Sender *sender, Signal done, Job job)
    {
        QEventLoop loop;
        QObject::connect(sender, done, &loop, &QEventLoop::quit);
        QElapsedTimer tick;
        qint64 longestGap = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, tick.nsecsElapsed());
            tick.restart();
        });
        QElapsedTimer clock;
        clock.start();
        tick.start();
        ticker.start();
        job();
        loop.exec();
        const double seconds = clock.nsecsElapsed() / 1e9;
        ticker.stop();
        return {seconds, std::max<qint64>(0, longestGap - 1000000) / 1e9};
    }
};
