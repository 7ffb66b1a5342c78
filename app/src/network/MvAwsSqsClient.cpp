#include "MvAwsSqsClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "MvAwsHttp.h"
#include "MvAwsServiceCall.h"

namespace {

const QString Service = QStringLiteral("sqs");
const QString ReceiveAction = QStringLiteral("sqs:ReceiveMessage");
const QString DeleteAction = QStringLiteral("sqs:DeleteMessageBatch");

QList<MvAwsHttp::Header> jsonHeaders(const QByteArray &operation)
{
    return {{"Content-Type", "application/x-amz-json-1.0"},
            {"X-Amz-Target", "AmazonSQS." + operation}};
}

QByteArray receiveBody(const MvAwsSqsClient::ReceiveRequest &request)
{
    return QJsonDocument(QJsonObject{
                             {QStringLiteral("QueueUrl"), request.queueUrl},
                             {QStringLiteral("MaxNumberOfMessages"), request.maxNumberOfMessages},
                             {QStringLiteral("WaitTimeSeconds"), request.waitTimeSeconds},
                         })
        .toJson(QJsonDocument::Compact);
}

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

// The reply's JSON object, or a failed outcome (service error or malformed reply).
MvAwsOutcome readJsonReply(const QString &action, const MvAwsHttp::Reply &reply,
                           QJsonObject &object)
{
    MvAwsOutcome outcome = MvAwsServiceCall::transportOutcome(reply);
    if (!outcome.ok)
        return outcome;
    if (reply.httpStatus != 200)
        return MvAwsServiceCall::jsonError(reply);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply.body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return MvAwsServiceCall::malformed(action, QStringLiteral("no JSON object"),
                                           reply.httpStatus);
    object = document.object();
    return outcome;
}

MvAwsSqsClient::ReceiveResult readReceiveReply(const MvAwsHttp::Reply &reply)
{
    MvAwsSqsClient::ReceiveResult result;
    QJsonObject object;
    result.outcome = readJsonReply(ReceiveAction, reply, object);
    if (!result.outcome.ok)
        return result;
    const QJsonValue messages = object.value(QStringLiteral("Messages"));
    if (!messages.isUndefined() && !messages.isNull() && !messages.isArray()) {
        result.outcome = MvAwsServiceCall::malformed(ReceiveAction, QStringLiteral("Messages is no list"),
                                                     reply.httpStatus);
        return result;
    }
    for (const QJsonValue &value : messages.toArray()) {
        const QJsonObject message = value.toObject();
        const QJsonValue id = message.value(QStringLiteral("MessageId"));
        const QJsonValue handle = message.value(QStringLiteral("ReceiptHandle"));
        const QJsonValue body = message.value(QStringLiteral("Body"));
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

MvAwsSqsClient::DeleteBatchResult readDeleteReply(const MvAwsHttp::Reply &reply)
{
    MvAwsSqsClient::DeleteBatchResult result;
    QJsonObject object;
    result.outcome = readJsonReply(DeleteAction, reply, object);
    if (!result.outcome.ok)
        return result;
    for (const QJsonValue &value : object.value(QStringLiteral("Successful")).toArray())
        result.successful.append(value.toObject().value(QStringLiteral("Id")).toString());
    for (const QJsonValue &value : object.value(QStringLiteral("Failed")).toArray()) {
        const QJsonObject failed = value.toObject();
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

MvAwsSqsClient::ReceiveResult MvAwsSqsClient::receiveMessage(const ReceiveRequest &request) const
{
    MvAwsHttp::Call call;
    ReceiveResult result;
    result.outcome = MvAwsServiceCall::prepare(m_configuration, Service, ReceiveAction,
                                               &m_credentials, jsonHeaders("ReceiveMessage"),
                                               receiveBody(request), call);
    if (!result.outcome.ok)
        return result;
    return readReceiveReply(MvAwsHttp::send(call));
}

MvAwsSqsClient::DeleteBatchResult
MvAwsSqsClient::deleteMessageBatch(const QString &queueUrl,
                                   const QList<DeleteEntry> &entries) const
{
    MvAwsHttp::Call call;
    DeleteBatchResult result;
    result.outcome = MvAwsServiceCall::prepare(m_configuration, Service, DeleteAction,
                                               &m_credentials, jsonHeaders("DeleteMessageBatch"),
                                               deleteBody(queueUrl, entries), call);
    if (!result.outcome.ok)
        return result;
    return readDeleteReply(MvAwsHttp::send(call));
}

void MvAwsSqsClient::receiveMessageAsync(const ReceiveRequest &request,
                                         ReceiveCompletion completion) const
{
    MvAwsHttp::Call call;
    ReceiveResult refused;
    refused.outcome = MvAwsServiceCall::prepare(m_configuration, Service, ReceiveAction,
                                                &m_credentials, jsonHeaders("ReceiveMessage"),
                                                receiveBody(request), call);
    if (!refused.outcome.ok) {
        if (completion)
            completion(refused);
        return;
    }
    MvAwsHttp::sendAsync(call, [completion](const MvAwsHttp::Reply &reply) {
        const ReceiveResult result = readReceiveReply(reply);
        if (completion)
            completion(result);
    });
}

void MvAwsSqsClient::deleteMessageBatchAsync(const QString &queueUrl,
                                             const QList<DeleteEntry> &entries,
                                             DeleteCompletion completion) const
{
    MvAwsHttp::Call call;
    DeleteBatchResult refused;
    refused.outcome = MvAwsServiceCall::prepare(m_configuration, Service, DeleteAction,
                                                &m_credentials, jsonHeaders("DeleteMessageBatch"),
                                                deleteBody(queueUrl, entries), call);
    if (!refused.outcome.ok) {
        if (completion)
            completion(refused);
        return;
    }
    MvAwsHttp::sendAsync(call, [completion](const MvAwsHttp::Reply &reply) {
        const DeleteBatchResult result = readDeleteReply(reply);
        if (completion)
            completion(result);
    });
}
