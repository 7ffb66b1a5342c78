#pragma once

#include <QString>

// The outcome of one AWS call: success, or the error the service (or the layer) reported.
// Error messages come from the service's error body or the layer itself and never carry
// credentials or tokens.
class MvAwsOutcome
{
public:
    // Codes the layer uses itself; services report their own ("SignatureDoesNotMatch",
    // "NotAuthorizedException", "ExpiredToken", ...).
    static constexpr const char *NetworkError = "NetworkError";
    static constexpr const char *MalformedReply = "MalformedReply";
    static constexpr const char *InvalidConfiguration = "InvalidConfiguration";
    static constexpr const char *MissingCredentials = "MissingCredentials";
    static constexpr const char *ExpiredCredentials = "ExpiredCredentials";
    // Credentials or a scope that cannot be written into a header (control characters).
    static constexpr const char *InvalidCredentials = "InvalidCredentials";
    static constexpr const char *WrongThread = "WrongThread";
    static constexpr const char *LayerStopped = "LayerStopped";

    bool ok = false;
    int httpStatus = 0;  // 0 when no HTTP answer came
    QString errorCode;
    QString errorMessage;

    bool isSuccess() const { return ok; }
    static MvAwsOutcome success(int httpStatus = 200);
    static MvAwsOutcome failure(const QString &code, const QString &message, int httpStatus = 0);
    // "<code>: <message>" for logs.
    QString describe() const;
};
