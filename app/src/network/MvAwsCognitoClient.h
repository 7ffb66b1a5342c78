#pragma once

#include <QMap>
#include <QString>

#include "MvAwsClientConfiguration.h"
#include "MvAwsCredentials.h"
#include "MvAwsOutcome.h"

// Amazon Cognito Identity, the two unsigned calls that turn a signed-in member's id token into
// temporary AWS credentials (JSON 1.1 protocol). The calls are synchronous (see MvAwsHttp::send:
// never from the main or the network thread). The id token travels in the request body only and
// is never logged.
class MvAwsCognitoClient
{
public:
    // Identity provider name -> id token.
    using Logins = QMap<QString, QString>;

    struct GetIdResult
    {
        MvAwsOutcome outcome;
        QString identityId;
    };

    struct CredentialsResult
    {
        MvAwsOutcome outcome;
        QString identityId;
        MvAwsCredentials credentials;
    };

    explicit MvAwsCognitoClient(const MvAwsClientConfiguration &configuration);

    const MvAwsClientConfiguration &configuration() const;

    GetIdResult getId(const QString &identityPoolId, const Logins &logins) const;
    CredentialsResult getCredentialsForIdentity(const QString &identityId,
                                                const Logins &logins) const;

private:
    MvAwsClientConfiguration m_configuration;
};
