#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QSignalSpy>
#include <QStringList>
#include <QUrl>

#include <memory>

#include "MvModule.h"
#include "MvMvlReader.h"
#include "MvSceneModel.h"

// One read of an own-format document folder as the application does it: a reader on its own
// queue, its hand-offs run by a real event loop on the main thread. Keeps how long it took and
// what it made; the scene is deleted with the read.
class BenchOwnFormatRead
{
public:
    BenchOwnFormatRead(MvModule *module, const QString &folder)
        : m_reader(std::make_unique<MvMvlReader>())
        , m_url(QUrl::fromLocalFile(folder))
        , m_completed(m_reader.get(), &MvMvlReader::completed)
    {
        m_reader->setModule(module);
    }

    ~BenchOwnFormatRead() { delete scene(); }

    // Reads the folder and returns the nanoseconds from the start to the reader's stop.
    qint64 run()
    {
        QEventLoop loop;
        QObject::connect(m_reader.get(), &MvMvlReader::stopped, &loop, &QEventLoop::quit);
        QElapsedTimer timer;
        timer.start();
        m_reader->start(m_url, &m_context);
        loop.exec();
        return timer.nsecsElapsed();
    }

    bool succeeded() const { return !m_completed.isEmpty(); }
    MvSceneModel *scene() const
    {
        return succeeded() ? m_completed.first().at(0).value<MvSceneModel *>() : nullptr;
    }
    QStringList warnings() const
    {
        return succeeded() ? m_completed.first().at(2).toStringList() : QStringList();
    }

    // Keeps the fastest time of several reads in milliseconds (0 until the first).
    static void keepBest(double &bestMs, qint64 nanoseconds)
    {
        const double ms = double(nanoseconds) / 1e6;
        if (bestMs == 0 || ms < bestMs)
            bestMs = ms;
    }

private:
    std::unique_ptr<MvMvlReader> m_reader;
    QUrl m_url;
    QObject m_context;
    QSignalSpy m_completed;
};
