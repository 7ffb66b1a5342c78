/*
 * Receives messages from an SQS queue and deletes them in batches over the JSON protocol. For both
 * operations a body builder feeds prepareReceive() or prepareDelete(), which has the call checked
 * and signed; MvAwsServiceCall then sends it and passes the reply to the matching reader. The
 * receipt handle links the two: a received message carries it and a delete entry has to give it
 * back. An ok outcome speaks for the call as a whole, so callers also look at the dropped count
 * and the failed entries.
 */
#include "MvAwsSqsClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "MvAwsHttp.h"
#include "MvAwsServiceCall.h"

namespace {

const QString SqsService = QStringLiteral("sqs");
const QString ReceiveAction = QStringLiteral("sqs:ReceiveMessage");
const QString DeleteAction = QStringLiteral("sqs:DeleteMessageBatch");

QList<MvAwsHttp::Header> jsonHeaders(const QByteArray &operation)
{
    return MvAwsServiceCall::jsonHeaders("1.0", "AmazonSQS", operation);
}

// The limits go out as given, without a range check, so a number out of range is left for the
// service to judge.
QByteArray receiveBody(const MvAwsSqsClient::ReceiveRequest &request)
{
    return QJsonDocument(QJsonObject{
                             {QStringLiteral("QueueUrl"), request.queueUrl},
                             {QStringLiteral("MaxNumberOfMessages"), request.maxNumberOfMessages},
                             {QStringLiteral("WaitTimeSeconds"), request.waitTimeSeconds},
                         })
        .toJson(QJsonDocument::Compact);
}

// The ids are the caller's labels and come back in the reply's Successful and Failed lists, so
// they must differ within a batch to be told apart. An empty list is sent as an empty Entries
// array.
QByteArray deleteBody(const QString &queueUrl, const QList<MvAwsSqsClient::DeleteEntry> &entries)
{
    QJsonArray array;
    for (const MvAwsSqsClient::DeleteEntry &entry : entries)
        array.append(QJsonObject{{QStringLiteral("Id"), entry.id},
                                 {QStringLiteral("ReceiptHandle"), entry.receiptHandle}});
    return QJsonDocument(QJsonObject{{QStringLiteral("QueueUrl"), queueUrl},
                                     {QStringLiteral("Entries"), array}})
        .toJson(QJsonDocument::Compact);
}

// A bad entry does not fail the call: of three messages with one lacking its handle, two are
// returned, droppedMessages is 1 and the outcome stays ok.
MvAwsSqsClient::ReceiveResult readReceiveReply(const MvAwsHttp::Reply &reply)
{
    MvAwsSqsClient::ReceiveResult result;
    QJsonObject object;
    result.outcome = MvAwsServiceCall::readJsonObject(ReceiveAction, reply, object);
    if (!result.outcome.ok)
        return result;
    const QJsonValue messages = object.value(QStringLiteral("Messages"));
    // A missing or null Messages counts as an empty list, so a receive that found nothing
    // succeeds. Any other type fails the whole reply.
    if (!messages.isUndefined() && !messages.isNull() && !messages.isArray()) {
        result.outcome = MvAwsServiceCall::malformed(ReceiveAction, QStringLiteral("Messages is no list"),
                                                     reply.httpStatus);
        return result;
    }
    for (const QJsonValue &value : messages.toArray()) {
        // An entry that is no object turns into an empty one here, so the check below drops it.
        const QJsonObject message = value.toObject();
        const QJsonValue id = message.value(QStringLiteral("MessageId"));
        const QJsonValue handle = message.value(QStringLiteral("ReceiptHandle"));
        const QJsonValue body = message.value(QStringLiteral("Body"));
        // An empty body is kept, but an empty id or handle is not: without its handle a message
        // cannot be deleted. The type is tested too, as toString() would turn a number into empty
        // text.
        if (!id.isString() || id.toString().isEmpty() || !handle.isString()
            || handle.toString().isEmpty() || !body.isString()) {
            ++result.droppedMessages;
            continue;
        }
        result.messages.append({id.toString(), handle.toString(), body.toString()});
    }
    if (result.droppedMessages > 0)
        qWarning().noquote() << "[FAIL] malformed AWS reply:" << ReceiveAction
                             << QStringLiteral("dropped %1 message(s) without MessageId, "
                                               "ReceiptHandle or Body")
                                    .arg(result.droppedMessages);
    return result;
}

// Entries succeed or fail one by one: with two entries and one refused, successful and failed hold
// one each and the outcome is still ok. A missing list reads as empty.
MvAwsSqsClient::DeleteBatchResult readDeleteReply(const MvAwsHttp::Reply &reply)
{
    MvAwsSqsClient::DeleteBatchResult result;
    QJsonObject object;
    result.outcome = MvAwsServiceCall::readJsonObject(DeleteAction, reply, object);
    if (!result.outcome.ok)
        return result;
    for (const QJsonValue &value : object.value(QStringLiteral("Successful")).toArray())
        result.successful.append(value.toObject().value(QStringLiteral("Id")).toString());
    for (const QJsonValue &value : object.value(QStringLiteral("Failed")).toArray()) {
        const QJsonObject failed = value.toObject();
        // Absent fields become empty text or false, and the service's message is cut to 1000
        // characters to bound what is kept.
        result.failed.append({failed.value(QStringLiteral("Id")).toString(),
                              failed.value(QStringLiteral("Code")).toString(),
                              failed.value(QStringLiteral("Message")).toString().left(1000),
                              failed.value(QStringLiteral("SenderFault")).toBool()});
    }
    return result;
}

}  // namespace

MvAwsSqsClient::MvAwsSqsClient(const MvAwsClientConfiguration &configuration,
                               const MvAwsCredentials &credentials)
    : m_configuration(configuration)
    , m_credentials(credentials)
{
}

const MvAwsClientConfiguration &MvAwsSqsClient::configuration() const
{
    return m_configuration;
}

const MvAwsCredentials &MvAwsSqsClient::credentials() const
{
    return m_credentials;
}

// The outcome and the call belong together: send() and sendAsync() use the call only when the
// outcome is ok.
MvAwsOutcome MvAwsSqsClient::prepareReceive(const ReceiveRequest &request,
                                            MvAwsHttp::Call &call) const
{
    return MvAwsServiceCall::prepare(m_configuration, SqsService, ReceiveAction, &m_credentials,
                                     jsonHeaders("ReceiveMessage"), receiveBody(request), call);
}

MvAwsOutcome MvAwsSqsClient::prepareDelete(const QString &queueUrl,
                                           const QList<DeleteEntry> &entries,
                                           MvAwsHttp::Call &call) const
{
    return MvAwsServiceCall::prepare(m_configuration, SqsService, DeleteAction, &m_credentials,
                                     jsonHeaders("DeleteMessageBatch"),
                                     deleteBody(queueUrl, entries), call);
}

MvAwsSqsClient::ReceiveResult MvAwsSqsClient::receiveMessage(const ReceiveRequest &request) const
{
    MvAwsHttp::Call call;
    const MvAwsOutcome prepared = prepareReceive(request, call);
    // With waitTimeSeconds above zero the service may hold its reply that long while the queue is
    // empty, and the calling thread waits with it.
    return MvAwsServiceCall::send<ReceiveResult>(prepared, call, &readReceiveReply);
}

MvAwsSqsClient::DeleteBatchResult
MvAwsSqsClient::deleteMessageBatch(const QString &queueUrl,
                                   const QList<DeleteEntry> &entries) const
{
    MvAwsHttp::Call call;
    const MvAwsOutcome prepared = prepareDelete(queueUrl, entries, call);
    return MvAwsServiceCall::send<DeleteBatchResult>(prepared, call, &readDeleteReply);
}

void MvAwsSqsClient::receiveMessageAsync(const ReceiveRequest &request,
                                         ReceiveCompletion completion) const
{
    MvAwsHttp::Call call;
    const MvAwsOutcome prepared = prepareReceive(request, call);
    // The reader is a plain function without client state, so it can still run after this object
    // is gone.
    MvAwsServiceCall::sendAsync<ReceiveResult>(prepared, call, &readReceiveReply,
                                               std::move(completion));
}

void MvAwsSqsClient::deleteMessageBatchAsync(const QString &queueUrl,
                                             const QList<DeleteEntry> &entries,
                                             DeleteCompletion completion) const
{
    MvAwsHttp::Call call;
    // The entries are written into the body here, so the caller's list need not outlive this call.
    const MvAwsOutcome prepared = prepareDelete(queueUrl, entries, call);
    MvAwsServiceCall::sendAsync<DeleteBatchResult>(prepared, call, &readDeleteReply,
                                                   std::move(completion));
}
