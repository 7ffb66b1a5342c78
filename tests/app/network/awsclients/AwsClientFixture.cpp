#include "AwsClientFixture.h"

#include <QDir>
#include <QFileInfo>

#include "../mqtt/MqttBrokerServices.h"
#include "MvAwsHttp.h"

AwsClientFixture::AwsClientFixture()
    : m_standIn(new AwsStandIn)
{
    MvAwsHttp::initApi(QString());
}

AwsClientFixture::~AwsClientFixture()
{
    MvAwsHttp::shutdownApi();
}

QString AwsClientFixture::servicesCaFile()
{
    MqttBrokerServices services;
    if (!services.load())
        return {};
    return services.caFile();
}

bool AwsClientFixture::start(bool tls)
{
    m_standIn->createTopic(QString::fromLatin1(TopicArn));
    m_standIn->createTopic(QString::fromLatin1(StandardTopicArn));
    m_standIn->createQueue(QString::fromLatin1(QueueUrl));
    if (!tls)
        return m_standIn->listen();
    m_caFile = servicesCaFile();
    if (m_caFile.isEmpty())
        return false;
    const QDir dir = QFileInfo(m_caFile).dir();
    return m_standIn->listenTls(dir.filePath(QStringLiteral("server.crt")),
                                dir.filePath(QStringLiteral("server.key")));
}

MvAwsClientConfiguration AwsClientFixture::configuration() const
{
    MvAwsClientConfiguration configuration;
    configuration.region = m_standIn->region();
    configuration.setEndpointOverride(m_standIn->url());
    configuration.caFile = m_caFile;
    return configuration;
}

MvAwsCredentials AwsClientFixture::issueCredentials()
{
    const AwsStandIn::IssuedCredentials issued = m_standIn->issueCredentials();
    MvAwsCredentials credentials;
    credentials.accessKeyId = issued.accessKeyId;
    credentials.secretKey = issued.secretKey;
    credentials.sessionToken = issued.sessionToken;
    credentials.expiration = issued.expiration;
    return credentials;
}
