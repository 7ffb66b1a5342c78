#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QUrl>

#include <functional>  // for std::function

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QTimer;

// One JSON call to a REST service: a URL, a method, headers and options, sent once by execute();
// the completion gets a code, an error text and the reply's JSON object, always on the main
// thread.
//
// Where the options go: with GET, HEAD and DELETE they are appended to the URL's query (strings
// as they are, numbers in their shortest exact form, booleans "true"/"false", arrays and objects
// as compact JSON; every value percent-encoded, "+" too). With any other method they form the
// body: a JSON object, or a form when the content type is "application/x-www-form-urlencoded".
// The default method is POST.
//
// Completion codes (see Code): 0 for a 2xx answer whose body is empty or a JSON object; the HTTP
// status for any other status (the reply object is the body's JSON object, when it has one);
// a negative QNetworkReply::NetworkError when no HTTP answer came (connection refused, host not
// found, timeout, TLS failure); CodeMalformedReply, CodeReplyTooLarge and CodeInvalidRequest for
// the call's own refusals.
//
// Safety: TLS errors are never ignored (a certificate that does not verify fails the call with
// the TLS error code). Logs never carry header values, query values or body members whose names
// suggest a secret (authorization, tokens, keys, signatures, credentials, passwords, cookies),
// so presigned URLs and access tokens stay out of the log even in verbose mode. Reply bodies
// are read up to maxReplySize() bytes.
//
// Lifetime: a call is an ordinary QObject owned by its parent. Destroying it (or its parent) while
// it runs aborts the request and its completion never runs. For a call the caller does not keep,
// either setAutoDelete(true) or hold it through share(), whose last reference lets a running call
// finish before it is deleted.
//
// Threads: calls are made, executed and deleted on the main thread, which owns the one network
// manager of the process; execute() elsewhere is refused.
class XNetworkCall : public QObject
{
    Q_OBJECT

public:
    using Callback = std::function<void(int code, const QString &error, const QJsonObject &reply)>;

    enum Code {
        CodeOk = 0,
        // Below every QNetworkReply::NetworkError taken negative.
        CodeMalformedReply = -1001,  // a 2xx answer whose body is no JSON object
        CodeReplyTooLarge = -1002,   // the body passed maxReplySize()
        CodeInvalidRequest = -1003,  // bad URL, already running, wrong thread
    };
    Q_ENUM(Code)

    static constexpr int DefaultTimeoutMs = 30000;
    static constexpr qint64 DefaultMaxReplySize = 8 * 1024 * 1024;

    explicit XNetworkCall(const QUrl &url, QObject *parent = nullptr);
    XNetworkCall(const QUrl &url, const QString &method, QObject *parent = nullptr);
    // Aborts a running request; its completion does not run.
    ~XNetworkCall() override;

    // Wraps a new call in a shared pointer whose last reference deletes the call once it is no
    // longer running (and not at all when its parent deleted it first).
    template <class Call>
    static QSharedPointer<Call> share(Call *call)
    {
        QPointer<XNetworkCall> guard(call);
        return QSharedPointer<Call>(call, [guard](Call *) {
            if (guard)
                guard->release();
        });
    }

    QUrl url() const;
    QString method() const;

    // A raw request header; a later value of the same name replaces the earlier one.
    void setHeader(const QString &name, const QString &value);
    QString header(const QString &name) const;

    // An option of the request; a later value of the same key replaces the earlier one, in place.
    void setOption(const QString &key, const QJsonValue &value);
    QJsonObject options() const;

    // "application/json" unless set.
    void setContentType(const QString &type);
    QString contentType() const;

    // The whole call's time limit; 0 or less means none. DefaultTimeoutMs unless set.
    void setTimeout(int ms);
    int timeout() const;
    void setMaxReplySize(qint64 bytes);
    qint64 maxReplySize() const;

    // Deletes the call (deleteLater) after its completion has run.
    void setAutoDelete(bool autoDelete);
    bool autoDelete() const;

    // Sends the request. False, with a "[FAIL]" log, when the call is already running, the URL is
    // not a valid http(s) URL, or the thread is not the main thread; the completion then still
    // runs, later on the main thread, with CodeInvalidRequest (unless the call is already running,
    // where the earlier completion is kept and the new one dropped).
    bool execute(Callback callback = {});
    // Stops a running request without running its completion.
    void abort();
    bool isRunning() const;

    // The code and error text of the last completed execution.
    int code() const;
    QString errorString() const;

    // Verbose network logging: requests and replies are logged at debug level, redacted.
    static bool isVerbose();
    static void setVerbose(bool verbose);
    // Whether the code means that no HTTP answer came (the service was not reached).
    static bool toNetworkError(int code);
    // The HTTP status a code stands for: 200 for CodeOk, the status itself for HTTP answers, 0
    // when the call got no usable HTTP answer.
    static int toHttpStatus(int code);
    // Whether personal data may travel to the URL: https anywhere, plain http only to loopback.
    static bool isSecureOrLoopback(const QUrl &url);
    // The URL as logs may show it: query values of secret-looking keys replaced by "<redacted>",
    // user info removed.
    static QString redactedUrl(const QUrl &url);
    // The object with secret-looking members (at any depth) replaced by "<redacted>".
    static QJsonObject redacted(const QJsonObject &object);
    static bool isSecretName(const QString &name);

protected:
    // Sends the prepared request (URL with its query, headers) with the body the options make for
    // the method and content type. Subclasses add headers first and then call the base.
    virtual QNetworkReply *onNetworkRequest(QNetworkAccessManager *manager, QNetworkRequest *request);
    // Delivers the outcome; the base calls callback when it is set.
    virtual void onJsonResponse(int code, const QString &error, const QJsonObject &reply,
                                Callback callback);

private:
    void release();
    QUrl requestUrl() const;
    QByteArray requestBody() const;
    void onReplyFinished();
    void onDownloadProgress(qint64 received);
    void finish(int code, const QString &error, const QJsonObject &reply);
    void refuse(const QString &why, Callback callback);
    void logRequest(const QNetworkRequest &request, const QByteArray &body) const;

    QUrl m_url;
    QString m_method;
    QList<QPair<QString, QString>> m_headers;
    QJsonObject m_options;
    QStringList m_optionOrder;
    QString m_contentType;
    int m_timeoutMs = DefaultTimeoutMs;
    qint64 m_maxReplySize = DefaultMaxReplySize;
    bool m_autoDelete = false;
    bool m_released = false;
    QPointer<QNetworkReply> m_reply;
    QTimer *m_timer = nullptr;
    Callback m_callback;
    int m_code = CodeOk;
    QString m_error;
};
