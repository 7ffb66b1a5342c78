#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>  // for std::function

#include "MvAwsClientConfiguration.h"

class QThread;

// The network thread of the AWS layer: one QNetworkAccessManager on a thread of its own serves
// every AWS client, so TLS sessions and keep-alive connections are shared by all calls. (Calls
// that name a different CA bundle get an access manager of their own: an open connection keeps
// the trust store it was verified with.) Redirects are never followed and no proxy is used
// unless the configuration names one.
//
// initApi() starts the thread and the layer's file log; every initApi() is matched by one
// shutdownApi(), and the thread stops when the last user is gone (calls then in flight end with
// LayerStopped). The file log gets one line per call: action, HTTP status and error code, never
// a header, body, key or token.
//
// send() blocks its caller until the reply came and is meant for a background queue: it refuses
// (with a "[FAIL]" log) the application's main thread, which it would freeze, and the network
// thread, which it would deadlock. sendAsync() returns at once; its completion runs on the
// network thread.
class MvAwsHttp
{
public:
    using Header = QPair<QByteArray, QByteArray>;

    // One HTTP exchange. action names it in logs ("sns:Publish").
    struct Call
    {
        QString action;
        QByteArray method = "POST";
        QUrl url;
        QList<Header> headers;
        QByteArray body;
        MvAwsClientConfiguration configuration;
    };

    struct Reply
    {
        int httpStatus = 0;  // 0 when no HTTP answer came
        QByteArray body;
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        QString errorString;
        // The layer refused or dropped the call (wrong thread, stopped layer, reply too large).
        QString layerError;

        bool hasHttpAnswer() const { return httpStatus > 0; }
    };

    using Completion = std::function<void(const Reply &)>;

    // Replies are read up to this size; a larger one is aborted as malformed.
    static constexpr qint64 MaxReplyBytes = 16 * 1024 * 1024;

    MvAwsHttp() = delete;

    // Starts the layer for one more user; the file log goes to files named
    // logFilePrefix + "yyyy-MM-dd.log" (an empty prefix: no file log). Safe from any thread.
    static void initApi(const QString &logFilePrefix);
    // Ends one user's share; the last one stops the thread.
    static void shutdownApi();
    static bool isRunning();
    static bool isNetworkThread();
    // The thread of the network layer, null when stopped.
    static QThread *thread();

    static Reply send(const Call &call);
    static void sendAsync(const Call &call, Completion completion);

    // Appends a line to the layer's file log (no secrets: callers pass actions and codes only).
    static void logToFile(const QString &line);
    static QString logFilePath();
};
