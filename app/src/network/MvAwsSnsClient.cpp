/*
 * Publishes a message to an SNS topic with a form-encoded body and reads the XML reply. publish()
 * and publishAsync() share one path: preparePublish() builds the body and has the call checked and
 * signed, then MvAwsServiceCall sends it and hands the reply to readPublishReply(). Whether the
 * topic is FIFO is worked out from the ARN before sending, because the check on the reply's
 * SequenceNumber depends on it.
 */
#include "MvAwsSnsClient.h"

#include <QXmlStreamReader>

#include "MvAwsHttp.h"
#include "MvAwsServiceCall.h"

namespace {

const QString SnsService = QStringLiteral("sns");
const QString Action = QStringLiteral("sns:Publish");

// Only the value is encoded, so the name must need no encoding. A value "a&b" becomes "a%26b" and
// cannot start a new field.
QByteArray formField(const char *name, const QString &value)
{
    return QByteArray(name) + '=' + value.toUtf8().toPercentEncoding();
}

QByteArray publishBody(const MvAwsSnsClient::PublishRequest &request)
{
    QList<QByteArray> fields{
        "Action=Publish",
        "Version=2010-03-31",
        formField("TopicArn", request.topicArn),
        formField("Message", request.message),
    };
    if (!request.messageGroupId.isEmpty())
        fields.append(formField("MessageGroupId", request.messageGroupId));
    if (!request.messageDeduplicationId.isEmpty())
        fields.append(formField("MessageDeduplicationId", request.messageDeduplicationId));
    return fields.join('&');
}

bool isDecimal(const QString &text)
{
    // The text is never converted, so numbers past 64 bits pass; the 64 here counts characters,
    // not bits.
    if (text.isEmpty() || text.size() > 64)
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// Checks go from the outside in: no answer, then a status other than 200, then the XML. A reply
// that fails the last check gives back no ids.
MvAwsSnsClient::PublishResult readPublishReply(const MvAwsHttp::Reply &reply, bool fifo)
{
    MvAwsSnsClient::PublishResult result;
    result.outcome = MvAwsServiceCall::transportOutcome(reply);
    if (!result.outcome.ok)
        return result;
    if (reply.httpStatus != 200) {
        result.outcome = MvAwsServiceCall::xmlError(reply);
        return result;
    }
    QXmlStreamReader xml(reply.body);
    bool inResult = false;
    // A body cut short ends as a reader error, so ids read before the break are thrown away below.
    // readElementText() also raises an error on a nested element.
    while (!xml.atEnd() && !xml.hasError()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("PublishResult"))
            inResult = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("PublishResult"))
            inResult = true;
        else if (inResult && xml.name() == QLatin1String("MessageId"))
            result.messageId = xml.readElementText().trimmed();
        else if (inResult && xml.name() == QLatin1String("SequenceNumber"))
            result.sequenceNumber = xml.readElementText().trimmed();
    }
    QString problem;
    // For a sequence number "12a" a FIFO topic reports "no SequenceNumber" and a standard one
    // "SequenceNumber is no number"; a standard topic without the field passes.
    if (xml.hasError())
        problem = QStringLiteral("broken XML");
    else if (result.messageId.isEmpty())
        problem = QStringLiteral("no MessageId");
    else if (fifo && !isDecimal(result.sequenceNumber))
        problem = QStringLiteral("no SequenceNumber");
    else if (!result.sequenceNumber.isEmpty() && !isDecimal(result.sequenceNumber))
        problem = QStringLiteral("SequenceNumber is no number");
    if (!problem.isEmpty()) {
        // Taken out first, as the reset wipes the outcome along with the ids.
        const int status = result.outcome.httpStatus;
        result = {};
        result.outcome = MvAwsServiceCall::malformed(Action, problem, status);
    }
    return result;
}

}  // namespace

MvAwsSnsClient::MvAwsSnsClient(const MvAwsClientConfiguration &configuration,
                               const MvAwsCredentials &credentials)
    : m_configuration(configuration)
    , m_credentials(credentials)
{
}

const MvAwsClientConfiguration &MvAwsSnsClient::configuration() const
{
    return m_configuration;
}

const MvAwsCredentials &MvAwsSnsClient::credentials() const
{
    return m_credentials;
}

bool MvAwsSnsClient::isFifoTopic(const QString &topicArn)
{
    return topicArn.endsWith(QLatin1String(".fifo"));
}

QString MvAwsSnsClient::standardTopicArn(const QString &topicArn)
{
    // Cuts at the first dot whether or not the topic is FIFO: "a:b:orders.fifo" gives
    // "a:b:orders".
    const qsizetype dot = topicArn.indexOf(QLatin1Char('.'));
    return dot < 0 ? topicArn : topicArn.left(dot);
}

MvAwsOutcome MvAwsSnsClient::preparePublish(const PublishRequest &request,
                                            MvAwsHttp::Call &call) const
{
    return MvAwsServiceCall::prepare(
        m_configuration, SnsService, Action, &m_credentials,
        {{"Content-Type", "application/x-www-form-urlencoded; charset=utf-8"}},
        publishBody(request), call);
}

MvAwsSnsClient::PublishResult MvAwsSnsClient::publish(const PublishRequest &request) const
{
    MvAwsHttp::Call call;
    const MvAwsOutcome prepared = preparePublish(request, call);
    const bool fifo = isFifoTopic(request.topicArn);
    return MvAwsServiceCall::send<PublishResult>(
        prepared, call, [fifo](const MvAwsHttp::Reply &reply) { return readPublishReply(reply, fifo); });
}

void MvAwsSnsClient::publishAsync(const PublishRequest &request,
                                  PublishCompletion completion) const
{
    MvAwsHttp::Call call;
    const MvAwsOutcome prepared = preparePublish(request, call);
    // The reader captures this flag by value and not the request or the client, either of which
    // may be gone when the reply arrives.
    const bool fifo = isFifoTopic(request.topicArn);
    MvAwsServiceCall::sendAsync<PublishResult>(
        prepared, call,
        [fifo](const MvAwsHttp::Reply &reply) { return readPublishReply(reply, fifo); },
        std::move(completion));
}
