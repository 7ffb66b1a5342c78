#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QString>
#include <QThread>

#include <memory>   // for std::unique_ptr
#include <utility>  // for std::move

#include "AwsStandIn.h"
#include "MvAwsClientConfiguration.h"
#include "MvAwsCredentials.h"

// The AWS stand-in on loopback with the network layer started, and what the client tests share:
// a configuration aimed at the stand-in, credentials it issued, and a way to make blocking calls
// from a background thread while the stand-in keeps serving on the main thread.
class AwsClientFixture
{
public:
    static constexpr const char *TopicArn = "arn:aws:sns:eu-west-1:123456789012:room-C1.fifo";
    static constexpr const char *StandardTopicArn = "arn:aws:sns:eu-west-1:123456789012:room-C1";
    static constexpr const char *QueueUrl =
        "https://sqs.eu-west-1.amazonaws.com/123456789012/room-C1-m2";

    AwsClientFixture();
    ~AwsClientFixture();

    // Starts HTTP, or HTTPS with the scripts/services.sh test CA (false when it is not there).
    bool start(bool tls = false);
    AwsStandIn &standIn() { return *m_standIn; }
    MvAwsClientConfiguration configuration() const;
    MvAwsCredentials issueCredentials();
    // The test CA and its server certificate, from the services file; empty when absent.
    static QString servicesCaFile();

    // Runs fn on a thread of its own and returns its result, keeping this thread's event loop
    // (and so the stand-in) running meanwhile.
    template <typename Fn>
    static auto offMain(Fn fn) -> decltype(fn())
    {
        using Result = decltype(fn());
        std::unique_ptr<Result> result;
        QThread *thread = QThread::create([&result, &fn] { result.reset(new Result(fn())); });
        thread->start();
        const QDeadlineTimer deadline(60000);
        while (!thread->isFinished() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        thread->wait();
        delete thread;
        return result ? std::move(*result) : Result();
    }

private:
    std::unique_ptr<AwsStandIn> m_standIn;
    QString m_caFile;
};
