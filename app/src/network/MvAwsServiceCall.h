#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>  // for std::function

#include "MvAwsClientConfiguration.h"
#include "MvAwsCredentials.h"
#include "MvAwsHttp.h"
#include "MvAwsOutcome.h"

// Builds one AWS service call: checks the endpoint and the credentials, then signs. Nothing goes
// out when the region (and so the host the credentials would be sent to) is invalid, or when
// the credentials are missing, expired or hold control characters (which would inject headers);
// each refusal logs one "[FAIL]" line without a secret.
class MvAwsServiceCall
{
public:
    // service: the signing name and host prefix ("sns", "sqs", "cognito-identity").
    // credentials: null for unsigned calls.
    static MvAwsOutcome prepare(const MvAwsClientConfiguration &configuration,
                                const QString &service, const QString &action,
                                const MvAwsCredentials *credentials,
                                const QList<MvAwsHttp::Header> &headers, const QByteArray &body,
                                MvAwsHttp::Call &call);

    // The headers of a JSON-protocol call: the protocol's content type
    // ("application/x-amz-json-<version>") and the target "<targetPrefix>.<operation>".
    static QList<MvAwsHttp::Header> jsonHeaders(const QByteArray &version,
                                                const QByteArray &targetPrefix,
                                                const QByteArray &operation);

    // The outcome of a reply that came with no HTTP answer, or null-success when one came.
    static MvAwsOutcome transportOutcome(const MvAwsHttp::Reply &reply);

    // The error of a JSON-protocol reply ({"__type": "...#Code", "message": "..."}).
    static MvAwsOutcome jsonError(const MvAwsHttp::Reply &reply);
    // The error of a query-protocol reply (<ErrorResponse><Error><Code>...).
    static MvAwsOutcome xmlError(const MvAwsHttp::Reply &reply);

    // The object of a JSON-protocol reply; otherwise the failure (no answer, the service's
    // error, or a body that is no JSON object).
    static MvAwsOutcome readJsonObject(const QString &action, const MvAwsHttp::Reply &reply,
                                       QJsonObject &object);

    // Logs one "[FAIL]" line for a reply the layer could not read, and returns its outcome.
    static MvAwsOutcome malformed(const QString &action, const QString &what, int httpStatus);

    // Sends a call that prepare() answered with `prepared` and reads the reply with `read`
    // (Result read(const MvAwsHttp::Reply &)). A refused call gives a Result holding only the
    // refusal. Synchronous (see MvAwsHttp::send).
    template<typename Result, typename Read>
    static Result send(const MvAwsOutcome &prepared, const MvAwsHttp::Call &call, Read read)
    {
        if (!prepared.ok)
            return refusal<Result>(prepared);
        return read(MvAwsHttp::send(call));
    }

    // As send(), completing on the network thread; a refused call completes at once, on the
    // calling thread. The completion may run after the client that made the call is gone, so
    // `read` must hold copies only.
    template<typename Result, typename Read>
    static void sendAsync(const MvAwsOutcome &prepared, const MvAwsHttp::Call &call, Read read,
                          std::function<void(const Result &)> completion)
    {
        if (!prepared.ok) {
            if (completion)
                completion(refusal<Result>(prepared));
            return;
        }
        MvAwsHttp::sendAsync(call, [read, completion](const MvAwsHttp::Reply &reply) {
            const Result result = read(reply);
            if (completion)
                completion(result);
        });
    }

private:
    template<typename Result>
    static Result refusal(const MvAwsOutcome &outcome)
    {
        Result result;
        result.outcome = outcome;
        return result;
    }
};
