#pragma once

#include <QString>

#include <functional>  // for std::function

class QObject;

// Runs file work off the main thread and hands its text result back on the main
// thread. The completion stays on the main thread from start to end (JavaScript callbacks must
// never be copied or released elsewhere): only the result text crosses threads. The completion
// is dropped, unrun, when the owner is destroyed first.
class MvBackgroundJob
{
public:
    MvBackgroundJob() = delete;

    // Call on the main thread; owner lives on it.
    static void run(QObject *owner, std::function<QString()> work,
                    std::function<void(const QString &result)> done);
};
