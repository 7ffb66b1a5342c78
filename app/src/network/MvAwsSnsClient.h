#pragma once

#include <QString>

#include <functional>  // for std::function

#include "MvAwsClientConfiguration.h"
#include "MvAwsCredentials.h"
#include "MvAwsHttp.h"
#include "MvAwsOutcome.h"

// Amazon SNS Publish (query protocol, XML reply), signed with Signature Version 4 including the
// session token. Sequence numbers of FIFO topics are kept as the decimal text the service sent
// (they may exceed 64 bits); a reply without MessageId, or a FIFO reply without a decimal
// SequenceNumber, fails as MalformedReply with one "[FAIL]" log.
class MvAwsSnsClient
{
public:
    struct PublishRequest
    {
        QString topicArn;
        QString message;
        // FIFO topics only; left out of the request when empty.
        QString messageGroupId;
        QString messageDeduplicationId;
    };

    struct PublishResult
    {
        MvAwsOutcome outcome;
        QString messageId;
        QString sequenceNumber;  // FIFO topics only
    };

    using PublishCompletion = std::function<void(const PublishResult &)>;

    MvAwsSnsClient(const MvAwsClientConfiguration &configuration,
                   const MvAwsCredentials &credentials);

    const MvAwsClientConfiguration &configuration() const;
    const MvAwsCredentials &credentials() const;

    // Synchronous (see MvAwsHttp::send).
    PublishResult publish(const PublishRequest &request) const;
    // Completes on the network thread (a call refused before sending: at once, on the calling
    // thread).
    void publishAsync(const PublishRequest &request, PublishCompletion completion) const;

    // Whether the ARN names a FIFO topic (".fifo" suffix).
    static bool isFifoTopic(const QString &topicArn);
    // The standard topic of a FIFO topic: the ARN cut before its first "." (whole when none).
    static QString standardTopicArn(const QString &topicArn);

private:
    // The signed Publish call, or the refusal (see MvAwsServiceCall::prepare).
    MvAwsOutcome preparePublish(const PublishRequest &request, MvAwsHttp::Call &call) const;

    MvAwsClientConfiguration m_configuration;
    MvAwsCredentials m_credentials;
};
