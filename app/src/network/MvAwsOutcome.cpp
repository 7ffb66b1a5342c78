/*
 * Builds the result value of an AWS call and its log text; a failure relies on ok being false by
 * default.
 */
#include "MvAwsOutcome.h"

MvAwsOutcome MvAwsOutcome::success(int httpStatus)
{
    MvAwsOutcome outcome;
    outcome.ok = true;
    outcome.httpStatus = httpStatus;
    return outcome;
}

MvAwsOutcome MvAwsOutcome::failure(const QString &code, const QString &message, int httpStatus)
{
    MvAwsOutcome outcome;
    outcome.httpStatus = httpStatus;
    outcome.errorCode = code;
    outcome.errorMessage = message;
    return outcome;
}

QString MvAwsOutcome::describe() const
{
    if (ok)
        return QStringLiteral("OK");
    // Without a message the code stands alone, with no trailing colon.
    if (errorMessage.isEmpty())
        return errorCode;
    return errorCode + QStringLiteral(": ") + errorMessage;
}
