/*
 * Sends signed JSON requests to the room server. The create functions wrap a call in a shared
 * pointer, and onNetworkRequest adds the content type, signature and token headers before it hands
 * the request to the base class. The token comes from the call's own holder if one was set, else
 * from a holder shared by the whole process, and its value is read only when the request is
 * prepared.
 */
#include "MvServerCall.h"

#include "XEnvironment.h"
#include "XS.h"

#include <QDateTime>
#include <QNetworkRequest>

MvServerCall::MvServerCall(const QUrl &url, const QString &method, QObject *parent)
    : XNetworkCall(url, method, parent)
{
}

MvServerCall::MvServerCall(const QUrl &url, QObject *parent) : XNetworkCall(url, parent) {}

QSharedPointer<MvServerCall> MvServerCall::create(const QUrl &url, const QString &method,
                                                  QObject *parent)
{
    return share(new MvServerCall(url, method, parent));
}

QSharedPointer<MvServerCall> MvServerCall::create(const QUrl &url, QObject *parent)
{
    return share(new MvServerCall(url, parent));
}

MvAccessToken::Ptr MvServerCall::processAccessToken()
{
    // Built on first use and kept until the process ends; setAccessToken changes the value inside
    // it, never the holder itself.
    static const MvAccessToken::Ptr token = MvAccessToken::create();
    return token;
}

void MvServerCall::setAccessToken(const QString &token)
{
    processAccessToken()->setValue(token);
}

QString MvServerCall::accessToken()
{
    return processAccessToken()->value();
}

void MvServerCall::setAccessTokenHolder(const MvAccessToken::Ptr &token)
{
    // A null pointer puts the call back on the process-wide token.
    m_accessToken = token;
}

QByteArray MvServerCall::signingKey()
{
    return XEnvironment::var(QLatin1String(SigningKeyOption)).toString().toUtf8();
}

QNetworkReply *MvServerCall::onNetworkRequest(QNetworkAccessManager *manager, QNetworkRequest *request)
{
    const QByteArray key = signingKey();
    if (key.isEmpty()) {
        qWarning().noquote() << "[FAIL] room server request not sent: the signing key"
                             << SigningKeyOption << "is not configured";
        // Returns before the base class is reached, so no request goes out.
        return nullptr;
    }
    const QByteArray timeText = QByteArray::number(QDateTime::currentDateTime().toSecsSinceEpoch());
    // Signs the same text that goes out as Signature-Time, so the two headers belong together;
    // reading the clock twice could make them differ.
    const QString signature = XS::hmacSha256(timeText, key);
    setContentType(QStringLiteral("application/json"));
    request->setHeader(QNetworkRequest::ContentTypeHeader, contentType());
    request->setRawHeader("Accept", "application/json");
    request->setRawHeader("Signature-Time", timeText);
    request->setRawHeader("Signature", signature.toLatin1());
    const MvAccessToken::Ptr token = m_accessToken ? m_accessToken : processAccessToken();
    // Sent also while empty (before the server handed out a token): a null value would drop the
    // header.
    QByteArray tokenValue = token->value().toUtf8();
    if (tokenValue.isNull())
        tokenValue = QByteArray("");
    request->setRawHeader("mvl-access-token", tokenValue);
    return XNetworkCall::onNetworkRequest(manager, request);
}
