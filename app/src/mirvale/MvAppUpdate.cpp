/*
 * Asks an update service whether something newer is on offer and turns its JSON answer into one
 * callback: an offer with version, link and checksum, or a state. onCheckUpdate builds the request
 * and hands both callbacks to the network call; when the answer arrives, decide reads the result
 * code through resultOf and picks the callback. Each path through decide calls exactly one of the
 * two, once.
 */
#include "MvAppUpdate.h"

#include "XEnvironment.h"
#include "XNetworkCall.h"
#include "XS.h"

#include <QDebug>
#include <QJsonValue>

#include <cmath>
#include <limits>

MvAppUpdate::MvAppUpdate(QObject *parent)
    : KelboAppUpdate(parent)
{
}

// Only an absent "result_code" leads to the second spelling; one that is present but null or a
// text gives -1. So 9906.0 gives 9906, while 9906.5 and "9906" give -1. Neither 0 nor -1 has a
// case in decide, so both end as errors there.
int MvAppUpdate::resultOf(const QJsonObject &reply)
{
    QJsonValue value = reply.value(QLatin1String("result_code"));
    if (value.isUndefined())
        value = reply.value(QLatin1String("ResultCode"));
    if (value.isUndefined())
        return 0;
    if (!value.isDouble())
        return -1;
    const double number = value.toDouble();
    // The range is tested before the cast, because converting a double that does not fit into an
    // int is undefined behaviour.
    if (std::floor(number) != number || number < std::numeric_limits<int>::min()
        || number > std::numeric_limits<int>::max())
        return -1;
    return int(number);
}

void MvAppUpdate::onCheckUpdate(AvailableCallback onAvailable, StateCallback onState)
{
    const QString channel
        = XEnvironment::varChoice(QStringLiteral("appupdate.token"), QStringLiteral("target"))
              .toString();
    const QUrl api(XEnvironment::varChoice(QStringLiteral("appupdate.api"),
                                           QStringLiteral("server.location"))
                       .toString());
    // Tested before a call exists, so nothing is sent to a refused address. The state callback
    // then runs before this method returns, not later as with an answer.
    if (!isAcceptedLink(api)) {
        qWarning().noquote() << "[FAIL] fail to check update, error: update service is not https:"
                             << XNetworkCall::redactedUrl(api);
        onState(StateFailed);
        return;
    }

    auto *call = new XNetworkCall(api, this);
    call->setHeader(QStringLiteral("Action"), QStringLiteral("CheckAndroidVerInfo"));
    call->setHeader(QStringLiteral("APIVersion"), QStringLiteral("1.0"));
    call->setOption(QStringLiteral("packageName"), channel);
    // The service gets the version code times 100: 12 goes out as 1200.
    call->setOption(QStringLiteral("versionCode"), XEnvironment::versionCode() * 100);
    // The call is a child of the updater: destroying the updater drops a pending answer.
    call->setAutoDelete(true);
    // The lambda holds its own copies of the callbacks and does not capture the updater, which is
    // why decide is static.
    call->execute([onAvailable, onState](int code, const QString &error, const QJsonObject &reply) {
        if (XNetworkCall::isVerbose())
            qDebug().noquote() << XS::toString(QJsonValue(XNetworkCall::redacted(reply)), true);
        decide(code, error, reply, onAvailable, onState);
    });
}

// The result code in the reply decides first; the transport's code and error text count only when
// no case matches. An empty reply gives 0 and so takes that last path.
void MvAppUpdate::decide(int code, const QString &error, const QJsonObject &reply,
                         const AvailableCallback &onAvailable, const StateCallback &onState)
{
    const int result = resultOf(reply);
    switch (result) {
    case ResultNewVersion: {
        const QJsonObject offer = reply.value(QLatin1String("getUpdateList")).toObject();
        const QString version = offer.value(QLatin1String("versionName")).toString().trimmed();
        const QString link = offer.value(QLatin1String("downloadLink")).toString();
        // The link is percent-decoded before it is parsed, so "a%2Fb" is read as "a/b". Strict
        // mode makes a malformed link invalid instead of repairing it, and the test below then
        // refuses it.
        const QUrl url(QUrl::fromPercentEncoding(link.toUtf8()), QUrl::StrictMode);
        // An offer that cannot be downloaded is a failed check, not an update.
        if (version.isEmpty() || !url.isValid() || !isAcceptedLink(url)) {
            qWarning().noquote() << "[FAIL] fail to check update, error:" << result << ":"
                                 << "unusable offer, version" << version << "link"
                                 << XNetworkCall::redactedUrl(url);
            onState(StateFailed);
            return;
        }
        // The checksum is passed on as received; it is empty when the reply has none.
        onAvailable(version, url, offer.value(QLatin1String("fileMd5")).toString());
        return;
    }
    case ResultUpToDate:
        onState(StateUpToDate);
        return;
    case 9901:
    case 9902:
    case 9903:
    case 9999:
        onState(StateNothingOffered);
        return;
    default:
        break;
    }
    // The service's own message is preferred for the log; the transport's error text fills in when
    // there is none.
    QString message = reply.value(QLatin1String("message")).toString();
    if (message.isEmpty())
        message = error;
    qWarning().noquote() << "[FAIL] fail to check update, error:" << result << ":" << message;
    onState(XNetworkCall::toNetworkError(code) ? StateNetworkError : StateFailed);
}
