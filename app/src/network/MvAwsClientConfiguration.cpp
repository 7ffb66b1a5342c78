/*
 * Works out the base URL for a service's calls: the override when one is set, otherwise an https
 * host made of the service, the checked region and the domain that belongs to it.
 */
#include "MvAwsClientConfiguration.h"

#include <QRegularExpression>

void MvAwsClientConfiguration::setEndpointOverride(const QUrl &baseUrl)
{
    m_endpointOverride = baseUrl;
}

QUrl MvAwsClientConfiguration::endpointOverride() const
{
    return m_endpointOverride;
}

bool MvAwsClientConfiguration::isValidRegion(const QString &region)
{
    // Compiled once and reused. "us-gov-west-1" matches as "us", "-gov", "-west", "-1"; "eu-1"
    // fails, as at least one word must stand between the letters and the number.
    static const QRegularExpression pattern(QStringLiteral("^[a-z]{2}(-[a-z]+)+-[0-9]{1,2}$"));
    return region.size() <= 32 && pattern.match(region).hasMatch();
}

QUrl MvAwsClientConfiguration::endpoint(const QString &service) const
{
    if (m_endpointOverride.isValid() && !m_endpointOverride.isEmpty()) {
        QUrl url = m_endpointOverride;
        url.setPath(QStringLiteral("/"));
        url.setQuery(QString());
        url.setFragment(QString());
        return url;
    }
    // The region becomes part of the host name, so a text that fails the check gives an empty URL
    // instead of a host.
    if (!isValidRegion(region))
        return {};
    // China regions live under their own domain.
    const QString domain = region.startsWith(QLatin1String("cn-"))
        ? QStringLiteral("amazonaws.com.cn")
        : QStringLiteral("amazonaws.com");
    return QUrl(QStringLiteral("https://%1.%2.%3/").arg(service, region, domain));
}

bool MvAwsClientConfiguration::operator==(const MvAwsClientConfiguration &other) const
{
    return region == other.region && requestTimeoutMs == other.requestTimeoutMs
        && connectTimeoutMs == other.connectTimeoutMs && caFile == other.caFile
        && proxyHost == other.proxyHost && proxyPort == other.proxyPort
        && m_endpointOverride == other.m_endpointOverride;
}
