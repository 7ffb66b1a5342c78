/*
 * Runs an MQTT session over a WebSocket. connectToHost() opens the socket, the opened socket
 * triggers CONNECT, and an accepted CONNACK makes the session CONNECTED; only then are requests
 * sent. Incoming binary messages go through the parser, whose signals reach the slots here by
 * queued connections. Requests wait in one map by packet identifier until their acknowledgement
 * arrives or the state becomes OFFLINE, which fails them all. The end of the socket is handled at
 * once, so slots for queued events check the state where a late arrival matters.
 */
#include "QMqttClientPrivate.h"

#include "MvMqttTestSeam.h"
#include "QMqttConnectControlPacket.h"
#include "QMqttControlPacket.h"
#include "QMqttDisconnectControlPacket.h"
#include "QMqttPacketParser.h"
#include "QMqttPingReqControlPacket.h"
#include "QMqttPubAckControlPacket.h"
#include "QMqttPubCompControlPacket.h"
#include "QMqttPubRecControlPacket.h"
#include "QMqttPublishControlPacket.h"
#include "QMqttSubscribeControlPacket.h"
#include "QMqttUnsubscribeControlPacket.h"

#include <QSslConfiguration>
#include <QWebSocket>

namespace {

// The largest message a broker can legitimately send: one packet of the largest Remaining
// Length with its fixed header. Anything bigger is refused by the socket before it is buffered.
constexpr qint64 MaxIncomingMessage = QMqttControlPacket::MaxRemainingLength + 5;

}  // namespace

QMqttClientPrivate::QMqttClientPrivate(QMqttClient *owner, const QString &id,
                                       const QSet<QSslError> &ignorable)
    : QObject(owner)
    , q(owner)
    , clientId(id)
    , socket(new QWebSocket(QString(), QWebSocketProtocol::Version13, this))
    , parser(new QMqttPacketParser(this))
    , ignorableSslErrors(ignorable)
{
    // The 5 bytes are the MQTT fixed header at its longest: one type byte and four length bytes.
    // Both limits are set because a message may come as a single frame or as several fragments.
    socket->setMaxAllowedIncomingMessageSize(quint64(MaxIncomingMessage));
    socket->setMaxAllowedIncomingFrameSize(quint64(MaxIncomingMessage));
    const QList<QSslCertificate> authorities = MvMqttTestSeam::caCertificates();
    // setCaCertificates() replaces the default list instead of adding to it. An empty list leaves
    // the socket with Qt's own configuration.
    if (!authorities.isEmpty()) {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setCaCertificates(authorities);
        socket->setSslConfiguration(configuration);
    }
}

QMqttClientPrivate::~QMqttClientPrivate()
{
    // The timer, the map and the signal connections go before the socket, so that nothing deleted
    // below can call back into this object or emit on its owner.
    keepAliveTimer.stop();
    // Requests still waiting go uncalled: their owner is going away with the client.
    pendingRequests.clear();
    // Closing the socket below must not report into a half-destroyed session.
    socket->disconnect();
    parser->disconnect();
    delete socket;
    delete parser;
}

void QMqttClientPrivate::connectToHost(const QNetworkRequest &request, const QMqttWill &newWill,
                                       const QString &newUserName, const QByteArray &newPassword)
{
    if (state != QMqttProtocol::OFFLINE) {
        qCWarning(lcMqttClient) << "Already connected.";
        return;
    }
    // Will, user name and password are kept in members because CONNECT is built later, in
    // onSocketConnected(), once the WebSocket is open.
    will.topic = newWill.topic;
    will.message = newWill.message;
    will.valid = newWill.valid;
    will.retain = newWill.retain;
    will.qos = newWill.qos;
    userName = newUserName;
    password = newPassword;
    // A tick left from an earlier session must not end this attempt.
    keepAliveTimer.stop();
    qCDebug(lcMqttClient) << "Connecting to Mqtt backend @ endpoint" << request.url();
    // The order matters: the flag is reset so that this session's end is reported, the state is
    // CONNECTING before onSocketConnected() checks it, and the signals are connected before open()
    // can raise any.
    disconnectReported = false;
    setState(QMqttProtocol::CONNECTING);
    connectSignals();
    socket->open(request);
}

void QMqttClientPrivate::disconnectFromHost()
{
    if (state == QMqttProtocol::OFFLINE)
        return;
    keepAliveTimer.stop();
    // While DISCONNECTING, new requests fail and connectToHost() is refused. Requests already
    // waiting stay in the map until OFFLINE, so an acknowledgement that still arrives completes
    // them with true.
    setState(QMqttProtocol::DISCONNECTING);
    if (socket->state() == QAbstractSocket::ConnectedState) {
        // DISCONNECT goes before the close: it tells the broker that the end is intended, so the
        // will is not published. OFFLINE follows when the socket reports disconnected.
        writeDirect(QMqttDisconnectControlPacket().serialize());
        socket->close(QWebSocketProtocol::CloseCodeNormal, QString());
        return;
    }
    // Still opening (or already gone): no close handshake to wait for.
    socket->abort();
    // abort() may already have led to onSocketDisconnected() through the direct connection; if it
    // did not, the end of the session is handled here.
    if (state != QMqttProtocol::OFFLINE)
        onSocketDisconnected();
}

void QMqttClientPrivate::publish(const QString &topic, const QByteArray &message,
                                 const Callback &callback)
{
    qCDebug(lcMqttClient) << "Publishing" << message << "to topic" << topic;
    // The lambda may capture by reference because sendRequest() calls it before returning and does
    // not keep it; only the callback is stored.
    sendRequest(
        [&](quint16 id) {
            return QMqttPublishControlPacket(topic, message, QMqttProtocol::AT_LEAST_ONCE, false,
                                             id)
                .serialize();
        },
        callback);
}

void QMqttClientPrivate::subscribe(const QString &topicFilter, QMqttProtocol::QoS qos,
                                   const Callback &callback)
{
    if (!isValidTopic(topicFilter)) {
        qCWarning(lcMqttClient) << "Invalid topic name detected:" << topicFilter;
        completeRequest(callback, false);
        return;
    }
    qCDebug(lcMqttClient) << "Subscribing to topic" << topicFilter;
    sendRequest(
        [&](quint16 id) {
            return QMqttSubscribeControlPacket(id, {{topicFilter, quint8(qos)}}).serialize();
        },
        callback);
}

void QMqttClientPrivate::unsubscribe(const QString &topicFilter, const Callback &callback)
{
    if (!isValidTopic(topicFilter)) {
        qCWarning(lcMqttClient) << "Invalid topic name detected:" << topicFilter;
        completeRequest(callback, false);
        return;
    }
    sendRequest(
        [&](quint16 id) { return QMqttUnsubscribeControlPacket(id, {topicFilter}).serialize(); },
        callback);
}

// Checks the wildcard rules of a topic filter level by level: "+" must fill a whole level, "#"
// must fill the last one. "a/+/b" and "a/#" pass; "a/#/b" fails because "#" is level 1 of 0 to 2,
// and "a+/b" fails because "+" shares its level. Empty levels, as in "a//b", pass.
bool QMqttClientPrivate::isValidTopic(const QString &topicFilter)
{
    if (topicFilter.isEmpty())
        return false;
    const QStringList levels = topicFilter.split(QLatin1Char('/'));
    for (qsizetype i = 0; i < levels.size(); ++i) {
        const QString &level = levels.at(i);
        if (level == QLatin1String("+"))
            continue;
        if (level == QLatin1String("#"))
            return i == levels.size() - 1;
        if (level.contains(QLatin1Char('+')) || level.contains(QLatin1Char('#')))
            return false;
    }
    return true;
}

void QMqttClientPrivate::completeRequest(const Callback &callback, bool result)
{
    // Deferred to the event loop so that no callback runs inside the call that made the request or
    // in the middle of a state change. The lambda holds its own copies and uses nothing of this
    // object. The callback must not be empty: calling an empty std::function throws.
    QTimer::singleShot(0, [callback, result] { callback(result); });
}

void QMqttClientPrivate::setState(QMqttProtocol::State newState)
{
    if (state == newState)
        return;
    // Stored before the signal, so slots that ask for the state see the new one. On OFFLINE the
    // waiting requests are taken out of the map first; their callbacks run later, from the event
    // loop.
    state = newState;
    if (state == QMqttProtocol::OFFLINE) {
        keepAliveTimer.stop();
        failAllPending();
    }
    Q_EMIT q->stateChanged(state);
}

bool QMqttClientPrivate::sendPacket(const QByteArray &packet)
{
    if (packet.isEmpty())
        return false;
    socket->sendBinaryMessage(packet);
    // Outgoing traffic restarts the interval, so a ping is due only after a full interval without
    // a packet sent through here. Before CONNECTED the timer must stay off.
    if (keepAlive > 0 && state == QMqttProtocol::CONNECTED)
        keepAliveTimer.start();
    return true;
}

// For CONNECT, DISCONNECT and PINGREQ, which must not restart the keep-alive timer: a ping's own
// tick has to keep its rhythm for the pong deadline to hold.
void QMqttClientPrivate::writeDirect(const QByteArray &packet)
{
    socket->sendBinaryMessage(packet);
}

// The common path of publish, subscribe and unsubscribe. Each early exit reports false through
// completeRequest(), so a caller gets its answer the same way whether the request was refused here
// or failed later.
void QMqttClientPrivate::sendRequest(const std::function<QByteArray(quint16)> &serialize,
                                     const Callback &callback)
{
    if (state != QMqttProtocol::CONNECTED) {
        qCWarning(lcMqttClient) << "Not connected: request not sent.";
        completeRequest(callback, false);
        return;
    }
    const quint16 id = nextPacketIdentifier();
    if (id == 0) {
        qCWarning(lcMqttClient) << "Every packet identifier is waiting: request not sent.";
        completeRequest(callback, false);
        return;
    }
    const QByteArray packet = serialize(id);
    if (packet.isEmpty()) {
        // Too large for MQTT; serialize() has said why.
        completeRequest(callback, false);
        return;
    }
    // Entered before sending, so the identifier counts as taken and the acknowledgement finds its
    // callback.
    pendingRequests.insert(id, callback);
    sendPacket(packet);
}

quint16 QMqttClientPrivate::nextPacketIdentifier()
{
    // Counts on from the last identifier, wraps from 65535 to 1 because MQTT forbids 0, and skips
    // those still waiting. After 65535 with 1 still waiting, the result is 2. The 65535 tries
    // cover each possible identifier once, so 0 means that none is free.
    for (int tries = 0; tries < 65535; ++tries) {
        packetIdentifier = packetIdentifier == 65535 ? 1 : quint16(packetIdentifier + 1);
        if (!pendingRequests.contains(packetIdentifier))
            return packetIdentifier;
    }
    return 0;
}

void QMqttClientPrivate::completePending(quint16 id, bool result)
{
    // An identifier that is not waiting, such as one acknowledged twice, is ignored. Erasing the
    // entry before completion is what limits a callback to one run and frees the identifier for
    // reuse.
    const auto it = pendingRequests.find(id);
    if (it == pendingRequests.end())
        return;
    const Callback callback = it.value();
    pendingRequests.erase(it);
    completeRequest(callback, result);
}

void QMqttClientPrivate::failAllPending()
{
    // The map is emptied in one step, so a late acknowledgement finds nothing to complete a second
    // time.
    const QMap<quint16, Callback> waiting = std::exchange(pendingRequests, {});
    for (const Callback &callback : waiting)
        completeRequest(callback, false);
}

void QMqttClientPrivate::connectSignals()
{
    // The socket and parser are reused for later sessions, so the connections are made once.
    // Repeating them would run every slot twice after a reconnect.
    if (signalsConnected)
        return;
    signalsConnected = true;
    connect(socket, &QWebSocket::connected, this, &QMqttClientPrivate::onSocketConnected,
            Qt::QueuedConnection);
    // Direct, so the state turns OFFLINE the moment the socket ends and requests made after that
    // are refused.
    connect(socket, &QWebSocket::disconnected, this, &QMqttClientPrivate::onSocketDisconnected,
            Qt::DirectConnection);
    // Must be direct: ignoreSslErrors() takes effect only when called while the socket is still
    // emitting sslErrors; a queued slot would come too late.
    connect(socket, &QWebSocket::sslErrors, this, &QMqttClientPrivate::onSslErrors,
            Qt::DirectConnection);
    connect(
        socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
        [this](QAbstractSocket::SocketError socketError) {
            Q_EMIT q->error(QMqttProtocol::CONNECTION_FAILED,
                            QStringLiteral("Error connecting to MQTT server: %1 (%2).")
                                .arg(int(socketError))
                                .arg(socket->errorString()));
            // Ends the session's state and fails the waiting requests, but leaves disconnected()
            // to onSocketDisconnected().
            setState(QMqttProtocol::OFFLINE);
        },
        Qt::DirectConnection);
    connect(
        socket, &QWebSocket::textMessageReceived, this,
        [this](const QString &text) {
            Q_EMIT q->error(QMqttProtocol::PROTOCOL_VIOLATION,
                            QStringLiteral("Received a text message on the MQTT connection (%1). "
                                           "This should not happen. Connection will be closed.")
                                .arg(text));
            // MQTT over WebSocket uses binary frames only, so the stream cannot be trusted after a
            // text one.
            socket->abort();
        },
        Qt::DirectConnection);
    connect(socket, &QWebSocket::binaryMessageReceived, parser, &QMqttPacketParser::parse,
            Qt::QueuedConnection);
    connect(parser, &QMqttPacketParser::connack, this, &QMqttClientPrivate::onConnackReceived,
            Qt::QueuedConnection);
    connect(parser, &QMqttPacketParser::suback, this, &QMqttClientPrivate::onSubackReceived,
            Qt::QueuedConnection);
    connect(parser, &QMqttPacketParser::publish, this, &QMqttClientPrivate::onPublishReceived,
            Qt::QueuedConnection);
    connect(parser, &QMqttPacketParser::pubrel, this, &QMqttClientPrivate::onPubRelReceived,
            Qt::QueuedConnection);
    connect(parser, &QMqttPacketParser::unsuback, this, &QMqttClientPrivate::onUnsubackReceived,
            Qt::QueuedConnection);
    connect(parser, &QMqttPacketParser::puback, this, &QMqttClientPrivate::onPubAckReceived,
            Qt::QueuedConnection);
    connect(&keepAliveTimer, &QTimer::timeout, this, &QMqttClientPrivate::onKeepAliveTimeout,
            Qt::QueuedConnection);
    connect(parser, &QMqttPacketParser::pong, this, &QMqttClientPrivate::onPongReceived,
            Qt::QueuedConnection);
    connect(parser, &QMqttPacketParser::error, q, &QMqttClient::error, Qt::QueuedConnection);
    // Queued after the error it follows, so the error is reported before the end of the session.
    connect(parser, &QMqttPacketParser::protocolViolation, this,
            &QMqttClientPrivate::onProtocolViolation, Qt::QueuedConnection);
}

void QMqttClientPrivate::onSocketDisconnected()
{
    qCDebug(lcMqttClient) << "Received QWebSocket::disconnected, close code"
                          << socket->closeCode() << "close reason" << socket->closeReason();
    // Does nothing when a socket error has already set OFFLINE; disconnected() is still emitted
    // below in that case. The flag limits it to one report per attempt, since this method is
    // called by the socket's signal and also directly after abort().
    setState(QMqttProtocol::OFFLINE);
    if (disconnectReported)
        return;
    disconnectReported = true;
    Q_EMIT q->disconnected();
}

void QMqttClientPrivate::onSocketConnected()
{
    // The signal is queued, so the attempt may have been ended by disconnectFromHost() or an error
    // in the meantime; no CONNECT is sent then.
    if (state != QMqttProtocol::CONNECTING)
        return;
    qCDebug(lcMqttClient) << "WebSockets successfully connected.";
    QMqttConnectControlPacket connect(clientId);
    connect.setWill(will);
    connect.setUserName(userName);
    connect.setPassword(password);
    const QByteArray packet = connect.serialize();
    if (packet.isEmpty()) {
        Q_EMIT q->error(QMqttProtocol::CONNECTION_FAILED,
                        QStringLiteral("CONNECT packet too large: connection closed."));
        socket->abort();
        return;
    }
    // The session stays CONNECTING until the broker's CONNACK; connected() is not emitted for the
    // open socket alone.
    writeDirect(packet);
}

void QMqttClientPrivate::onConnackReceived(QMqttProtocol::Error error, bool sessionPresent)
{
    qCDebug(lcMqttClient) << "Received connack with returncode:" << error
                          << "and session present:" << sessionPresent;
    if (state == QMqttProtocol::OFFLINE) {
        // Packets reach this slot two event-loop turns after the socket got them, while the
        // socket reports its end at once: a broker that refuses and closes at once has its
        // CONNACK arrive after the end. The refusal still says why; the session is gone.
        if (error != QMqttProtocol::CONNECTION_ACCEPTED)
            Q_EMIT q->error(error, QStringLiteral("Connection refused"));
        return;
    }
    if (state != QMqttProtocol::CONNECTING) {
        Q_EMIT q->error(QMqttProtocol::PROTOCOL_VIOLATION,
                        QStringLiteral("Received a CONNACK packet while the MQTT connection is "
                                       "already connected."));
        socket->abort();
        return;
    }
    if (error != QMqttProtocol::CONNECTION_ACCEPTED) {
        Q_EMIT q->error(error, QStringLiteral("Connection refused"));
        socket->abort();
        return;
    }
    setState(QMqttProtocol::CONNECTED);
    if (keepAlive > 0) {
        // Starts as true so that the first tick sends a ping instead of reporting a missing pong.
        pongReceived = true;
        keepAliveTimer.setInterval(keepAlive);
        keepAliveTimer.setSingleShot(false);
        keepAliveTimer.start();
    }
    Q_EMIT q->connected();
}

void QMqttClientPrivate::onSubackReceived(uint16_t id, QList<QMqttProtocol::QoS> qos)
{
    qCDebug(lcMqttClient) << "Received suback for packet with id" << id;
    // A SUBACK without a return code grants nothing.
    if (qos.isEmpty() && pendingRequests.contains(id))
        qCWarning(lcMqttClient) << "[FAIL] SUBACK for packet" << id
                                << "carries no return code: subscription failed.";
    // One refused filter among the return codes is enough to fail the whole request.
    completePending(id, !qos.isEmpty() && !qos.contains(QMqttProtocol::INVALID));
}

void QMqttClientPrivate::onPublishReceived(QMqttProtocol::QoS qos, uint16_t id,
                                           QString topicName, QByteArray message)
{
    qCDebug(lcMqttClient) << "Received publish packet with qos" << qos << "and id" << id;
    Q_EMIT q->messageReceived(topicName, message);
    // The message is handed on before it is acknowledged. QoS 0 gets no answer, QoS 1 a PUBACK,
    // and QoS 2 a PUBREC, after which the broker's PUBREL is answered in onPubRelReceived().
    if (qos == QMqttProtocol::AT_LEAST_ONCE)
        sendPacket(QMqttPubAckControlPacket(id).serialize());
    else if (qos == QMqttProtocol::EXACTLY_ONCE)
        sendPacket(QMqttPubRecControlPacket(id).serialize());
}

void QMqttClientPrivate::onPubRelReceived(uint16_t id)
{
    qCDebug(lcMqttClient) << "Received PubRel packet with id" << id;
    sendPacket(QMqttPubCompControlPacket(id).serialize());
}

void QMqttClientPrivate::onPubAckReceived(uint16_t id)
{
    qCDebug(lcMqttClient) << "Received PubAck packet with id" << id;
    completePending(id, true);
}

void QMqttClientPrivate::onUnsubackReceived(uint16_t id)
{
    qCDebug(lcMqttClient) << "Received unsuback for packet with id" << id;
    completePending(id, true);
}

void QMqttClientPrivate::onPongReceived()
{
    qCDebug(lcMqttClient) << "Received pong.";
    pongReceived = true;
}

void QMqttClientPrivate::onProtocolViolation(const QString &errorMessage)
{
    if (state == QMqttProtocol::OFFLINE)
        return;
    qCWarning(lcMqttClient).noquote()
        << "[FAIL] MQTT protocol violation by the broker, connection closed:" << errorMessage;
    socket->abort();
    // As in disconnectFromHost(), covers an abort() that did not itself bring the session to
    // OFFLINE.
    if (state != QMqttProtocol::OFFLINE)
        onSocketDisconnected();
}

void QMqttClientPrivate::onKeepAliveTimeout()
{
    // A tick queued before the session ended belongs to no session.
    if (state != QMqttProtocol::CONNECTED)
        return;
    qCDebug(lcMqttClient) << "Sending ping.";
    // Each tick either sends a ping or finds the last one unanswered. With an interval T and
    // nothing else sent, a ping goes out at T, and without a pong the tick at 2T reports TIME_OUT
    // and disconnects. A packet sent in between restarts the interval and so moves that second
    // tick back.
    if (pongReceived) {
        pongReceived = false;
        writeDirect(QMqttPingReqControlPacket().serialize());
        return;
    }
    Q_EMIT q->error(QMqttProtocol::TIME_OUT, QStringLiteral("Pong not received within expected time."));
    disconnectFromHost();
}

void QMqttClientPrivate::onSslErrors(const QList<QSslError> &errors)
{
    if (canIgnoreSslErrors(errors)) {
        qCDebug(lcMqttClient) << "Ignoring SSL errors" << errors;
        // Called without a list, this ignores all errors of the handshake, which is why
        // canIgnoreSslErrors() has to approve every one of them first.
        socket->ignoreSslErrors();
        return;
    }
    Q_EMIT q->error(QMqttProtocol::CONNECTION_FAILED,
                    QStringLiteral("SSL errors encountered: %1.").arg(sslErrorsToString(errors)));
    setState(QMqttProtocol::OFFLINE);
}

bool QMqttClientPrivate::canIgnoreSslErrors(const QList<QSslError> &errors) const
{
    if (ignorableSslErrors.isEmpty())
        return false;
    // Compares the kind of error only, not the certificate it concerns. If just
    // SelfSignedCertificate is ignorable, a list that also holds HostNameMismatch is rejected as a
    // whole.
    QSet<QSslError::SslError> kinds;
    for (const QSslError &ignorable : ignorableSslErrors)
        kinds.insert(ignorable.error());
    for (const QSslError &received : errors) {
        if (!kinds.contains(received.error()))
            return false;
    }
    return true;
}

QString QMqttClientPrivate::sslErrorsToString(const QList<QSslError> &errors)
{
    QString text;
    for (const QSslError &sslError : errors)
        text += QStringLiteral("%1 (%2)\n").arg(sslError.errorString()).arg(int(sslError.error()));
    return text;
}
