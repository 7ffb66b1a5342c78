#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "MvAwsClientConfiguration.h"
#include "MvAwsCredentials.h"
#include "MvAwsHttp.h"
#include "MvAwsOutcome.h"

// Builds one AWS service call: checks the endpoint and the credentials, then signs. Nothing goes
// out when the region (and so the host the credentials would be sent to) is invalid, or when
// the credentials are missing or expired; each refusal logs one "[FAIL]" line without a secret.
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

    // The outcome of a reply that came with no HTTP answer, or null-success when one came.
    static MvAwsOutcome transportOutcome(const MvAwsHttp::Reply &reply);

    // The error of a JSON-protocol reply ({"__type": "...#Code", "message": "..."}).
    static MvAwsOutcome jsonError(const MvAwsHttp::Reply &reply);
    // The error of a query-protocol reply (<ErrorResponse><Error><Code>...).
    static MvAwsOutcome xmlError(const MvAwsHttp::Reply &reply);

    // Logs one "[FAIL]" line for a reply the layer could not read, and returns its outcome.
    static MvAwsOutcome malformed(const QString &action, const QString &what, int httpStatus);
};
