#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>  // for std::function

#include "MvAwsClientConfiguration.h"
#include "MvAwsCredentials.h"
#include "MvAwsHttp.h"
#include "MvAwsOutcome.h"

// Amazon SQS ReceiveMessage and DeleteMessageBatch (JSON 1.0 protocol, signed with Signature
// Version 4 including the session token). Requests go to the regional endpoint; the queue URL is
// a field of the body only.
//
// Asynchronous calls complete on the network thread (a call refused before sending: at once, on
// the calling thread). Each call keeps copies of what it needs, so a completion still runs (and
// may hand on what it received) after the client was deleted. Messages missing MessageId,
// ReceiptHandle or Body are dropped with one "[FAIL]" log; the others are still delivered.
class MvAwsSqsClient
{
public:
    struct Message
    {
        QString messageId;
        QString receiptHandle;
        QString body;
    };

    struct ReceiveRequest
    {
        QString queueUrl;
        int maxNumberOfMessages = 10;
        int waitTimeSeconds = 3;
    };

    struct ReceiveResult
    {
        MvAwsOutcome outcome;
        // Well-formed messages in the service's order.
        QList<Message> messages;
        // Messages dropped because MessageId, ReceiptHandle or Body was missing.
        int droppedMessages = 0;
    };

    struct DeleteEntry
    {
        QString id;
        QString receiptHandle;
    };

    struct DeleteFailure
    {
        QString id;
        QString code;
        QString message;
        bool senderFault = false;
    };

    struct DeleteBatchResult
    {
        MvAwsOutcome outcome;
        QStringList successful;  // entry ids
        QList<DeleteFailure> failed;
    };

    using ReceiveCompletion = std::function<void(const ReceiveResult &)>;
    using DeleteCompletion = std::function<void(const DeleteBatchResult &)>;

    MvAwsSqsClient(const MvAwsClientConfiguration &configuration,
                   const MvAwsCredentials &credentials);

    const MvAwsClientConfiguration &configuration() const;
    const MvAwsCredentials &credentials() const;

    // Synchronous (see MvAwsHttp::send).
    ReceiveResult receiveMessage(const ReceiveRequest &request) const;
    DeleteBatchResult deleteMessageBatch(const QString &queueUrl,
                                         const QList<DeleteEntry> &entries) const;

    // Complete on the network thread.
    void receiveMessageAsync(const ReceiveRequest &request, ReceiveCompletion completion) const;
    void deleteMessageBatchAsync(const QString &queueUrl, const QList<DeleteEntry> &entries,
                                 DeleteCompletion completion) const;

private:
    // The signed call of each operation, or the refusal (see MvAwsServiceCall::prepare).
    MvAwsOutcome prepareReceive(const ReceiveRequest &request, MvAwsHttp::Call &call) const;
    MvAwsOutcome prepareDelete(const QString &queueUrl, const QList<DeleteEntry> &entries,
                               MvAwsHttp::Call &call) const;

    MvAwsClientConfiguration m_configuration;
    MvAwsCredentials m_credentials;
};
