/*
 * Answers the HTTP calls of a room service on a loopback port so that client code can run against
 * it inside a test. Requests under the base path pass through handle(), which refuses them or runs
 * the endpoint's function, and finish() logs the outcome as a Call. The two rights endpoints open
 * or check a room and issue access tokens; the other endpoints find their room and member through
 * the token's session. AWS, shadow and storage objects are attached by setters and can be left
 * out, in which case the work that needs them is skipped or refused. Edits published on the
 * standard topic come back through a signal and fill the room's delta log.
 */
#include "RoomServerStandIn.h"

#include "AwsStandIn.h"
#include "ShadowService.h"
#include "StorageStandIn.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>  // for std::any_of

namespace {

// Endpoint names are appended directly to this, so the trailing slash has to stay.
const QString BasePath = QStringLiteral("/test/api/v1/");
const QString UrlServicePath = QStringLiteral("/url/v1/storage");

// The result code travels in the body, apart from the HTTP status: an endpoint function that
// returns 4226 here is still sent with HTTP 200 by handle(). The "message" key is left out when
// there is no text.
QJsonObject replyCode(int resultCode, const QString &message = {})
{
    QJsonObject reply{{QStringLiteral("result_code"), resultCode}};
    if (!message.isEmpty())
        reply.insert(QStringLiteral("message"), message);
    return reply;
}

// Decimal texts of any length compared as numbers (leading zeros dropped).
bool decimalGreater(QString a, QString b)
{
    // At least one character is kept, so "000" becomes "0" and not an empty text.
    auto trim = [](QString &text) {
        while (text.size() > 1 && text.startsWith(QLatin1Char('0')))
            text.remove(0, 1);
    };
    trim(a);
    trim(b);
    // Without leading zeros the longer number is the larger one, and texts of equal length sort
    // like their numbers: "0100" against "99" becomes "100" against "99" and wins by length. No
    // conversion to an integer takes place, so long sequence numbers cannot overflow. An empty
    // text counts as smaller than any digits.
    if (a.size() != b.size())
        return a.size() > b.size();
    return a > b;
}

// Options as the client sends them: the JSON body of a POST, the query of a GET.
QJsonObject optionsOf(const LoopbackHttpServer::Request &request)
{
    if (request.method != "GET")
        return request.json();
    // Query values arrive as texts, so an option read from a GET is a JSON string even when it
    // looks like a number.
    QJsonObject options;
    for (const auto &[key, value] : request.query)
        options.insert(key, value);
    return options;
}

// Builds the shadow name for one kind of room state: "raise_hand" and room "C123457" give
// "varo-mvl-raise_hand-test-C123457". Seeding, updating and deleting all go through this function,
// so the names stay the same in the three places.
QString kindThing(const char *kind, const QString &roomId)
{
    return QStringLiteral("varo-mvl-%1-%2-%3").arg(QLatin1String(kind), RoomServerStandIn::deployment(), roomId);
}

}  // namespace

RoomServerStandIn::RoomServerStandIn(QObject *parent) : QObject(parent)
{
    using Options = QJsonObject;
    // The arguments after the method are the options that must be present and whether an access
    // token is demanded. Registering only stores the handlers; listen() still has to be called
    // before requests can arrive.
    route(QStringLiteral("certificate/info"), QStringLiteral("POST"), {}, true,
          [this](const Options &o, const Session &s) { return certificateInfo(o, s); });
    // The host and client rights calls are what hands out tokens, so they cannot demand one
    // themselves. Their member_id has to be present but may be empty where the server is to
    // generate it.
    route(QStringLiteral("room/right/host"), QStringLiteral("POST"),
          {QStringLiteral("room_type"), QStringLiteral("room_id"), QStringLiteral("member_id"),
           QStringLiteral("member_name")},
          false, [this](const Options &o, const Session &) { return hostRight(o); });
    route(QStringLiteral("room/right/client"), QStringLiteral("POST"),
          {QStringLiteral("room_type"), QStringLiteral("room_id"), QStringLiteral("member_id")}, false,
          [this](const Options &o, const Session &) { return clientRight(o); });
    route(QStringLiteral("room/join"), QStringLiteral("POST"), {QStringLiteral("member_name")}, true,
          [this](const Options &o, const Session &s) { return join(o, s); });
    route(QStringLiteral("room/leave"), QStringLiteral("POST"), {}, true,
          [this](const Options &, const Session &s) { return leave(s); });
    route(QStringLiteral("room/release"), QStringLiteral("POST"), {}, true,
          [this](const Options &, const Session &s) { return release(s); });
    route(QStringLiteral("room/members"), QStringLiteral("POST"), {}, true,
          [this](const Options &, const Session &s) { return members(s); });
    route(QStringLiteral("whiteboard/delta"), QStringLiteral("POST"),
          {QStringLiteral("start_sequence_number")}, true,
          [this](const Options &o, const Session &s) { return delta(o, s); });
    route(QStringLiteral("hand/up"), QStringLiteral("POST"), {}, true,
          [this](const Options &, const Session &s) { return handUp(s); });
    route(QStringLiteral("hand/down"), QStringLiteral("POST"), {QStringLiteral("member_id")}, true,
          [this](const Options &o, const Session &s) { return handDown(o, s); });

    // One path, two methods: GET lists the holders, POST asks for tokens.
    const QString tokens = QStringLiteral("whiteboard/element/token");
    // route() ties a path to a single method, so this path is registered by hand. Whatever is not
    // a GET goes to the POST branch, where handle() refuses other methods. Both branches use the
    // same endpoint name and therefore share planned failures and the call log entry name.
    m_http.setHandler(BasePath + tokens, [this, tokens](const LoopbackHttpServer::Request &request) {
        if (request.method == "GET")
            return handle(request, tokens, QStringLiteral("GET"), {}, true,
                          [this](const QJsonObject &, const Session &s) { return elementHolders(s); });
        return handle(request, tokens, QStringLiteral("POST"),
                      {QStringLiteral("page_id"), QStringLiteral("element_ids")}, true,
                      [this](const QJsonObject &o, const Session &s) { return acquire(o, s); });
    });
    routeCloudFiles();
}

RoomServerStandIn::~RoomServerStandIn() = default;

bool RoomServerStandIn::listen()
{
    return m_http.listen();
}

QUrl RoomServerStandIn::baseUrl() const
{
    return m_http.url(BasePath);
}

quint16 RoomServerStandIn::port() const
{
    return m_http.port();
}

LoopbackHttpServer &RoomServerStandIn::http()
{
    return m_http;
}

void RoomServerStandIn::setSigningKey(const QByteArray &key)
{
    // The client has to sign with the same key. While it is empty, checkSignature() refuses
    // requests whatever they carry.
    m_signingKey = key;
}

QByteArray RoomServerStandIn::signingKey() const
{
    return m_signingKey;
}

void RoomServerStandIn::setAws(AwsStandIn *aws, const AwsSettings &settings)
{
    // Drops the earlier signal connection first; setting the same object twice would otherwise
    // record each published edit twice in the delta log.
    if (m_aws)
        m_aws->disconnect(this);
    m_aws = aws;
    // Has to be stored before the topics are created, because standardTopic() derives its name
    // from these settings.
    m_awsSettings = settings;
    if (!aws)
        return;
    aws->createTopic(settings.snsTopic);
    aws->createTopic(standardTopic());
    // Only successful publishes to the standard topic are recorded. A message also travels on the
    // FIFO topic, but that copy has another target and is passed over, so an edit enters the log
    // once, in the copy that can carry its sequence number.
    connect(aws, &AwsStandIn::requestLogged, this, [this](const AwsStandIn::LoggedRequest &request) {
        if (request.action == QLatin1String("Publish") && request.status == 200
            && request.target == standardTopic())
            recordStandardCopy(request.fields.value(QStringLiteral("Message")));
    });
}

void RoomServerStandIn::setShadows(ShadowService *shadows)
{
    m_shadows = shadows;
}

void RoomServerStandIn::setConnectionLimit(int members)
{
    m_connectionLimit = members;
}

// Plans a failure for an endpoint named without the base path, such as "room/join". Several
// planned failures for one endpoint are used up in the order they were added, and only by requests
// that pass the other checks in handle().
void RoomServerStandIn::failNext(const QString &endpoint, const Failure &failure)
{
    m_failures[endpoint].append(failure);
}

void RoomServerStandIn::clearFailures()
{
    m_failures.clear();
}

QList<RoomServerStandIn::Call> RoomServerStandIn::calls() const
{
    return m_calls;
}

QList<RoomServerStandIn::Call> RoomServerStandIn::calls(const QString &endpoint) const
{
    QList<Call> found;
    for (const Call &call : m_calls) {
        if (call.endpoint == endpoint)
            found.append(call);
    }
    return found;
}

void RoomServerStandIn::clearCalls()
{
    m_calls.clear();
}

bool RoomServerStandIn::waitForCalls(const QString &endpoint, int count, int ms)
{
    // The event loop keeps running during the wait, so requests can be served meanwhile. The count
    // is the total logged since the last clearCalls(), refused calls included, not the number of
    // new ones.
    return QTest::qWaitFor([&] { return calls(endpoint).size() >= count; }, ms);
}

QStringList RoomServerStandIn::roomIds() const
{
    return m_rooms.keys();
}

QString RoomServerStandIn::roomToken(const QString &roomId) const
{
    // value() yields a blank room for an unknown id, so asking gives an empty text and does not
    // create the room as operator[] would.
    return m_rooms.value(roomId).roomToken;
}

QString RoomServerStandIn::hostOf(const QString &roomId) const
{
    return m_rooms.value(roomId).hostId;
}

QStringList RoomServerStandIn::membersOf(const QString &roomId) const
{
    QStringList ids;
    for (const Member &member : m_rooms.value(roomId).members)
        ids.append(member.id);
    return ids;
}

QString RoomServerStandIn::queueOf(const QString &memberId) const
{
    return m_queues.value(memberId);
}

// Puts a member into a room without any request. An unknown room is created on the way, but it has
// no host, so clientRight() refuses it until hostRight() has been called for that id.
void RoomServerStandIn::addMember(const QString &roomId, const QString &memberId,
                                  const QString &name, bool isTeacher)
{
    m_rooms[roomId].members.append({memberId, name, isTeacher, {}});
}

void RoomServerStandIn::appendDelta(const QString &roomId, const QString &message,
                                    const QString &sequenceNumber)
{
    // Messages for unknown rooms are dropped here; without the test, operator[] would create a
    // room for whatever id a published message names.
    if (!m_rooms.contains(roomId))
        return;
    m_rooms[roomId].delta.append(QJsonObject{{QStringLiteral("message"), message},
                                             {QStringLiteral("sequence_number"), sequenceNumber}});
}

QString RoomServerStandIn::deployment()
{
    return QStringLiteral("test");
}

// Gives the base name only; users of the room's own shadow append "-0", as in
// "varo-mvl-room-test-C123457-0".
QString RoomServerStandIn::roomThing(const QString &roomId)
{
    return QStringLiteral("varo-mvl-room-%1-%2").arg(deployment(), roomId);
}

// The part of the FIFO topic's name before its first dot: "edits.fifo" gives "edits". The
// configured name needs such a suffix for the two topics to be different.
QString RoomServerStandIn::standardTopic() const
{
    return m_awsSettings.snsTopic.section(QLatin1Char('.'), 0, 0);
}

// ---- request checks ----

void RoomServerStandIn::route(const QString &endpoint, const QString &method,
                              const QStringList &options, bool needsToken,
                              std::function<QJsonObject(const QJsonObject &, const Session &)> work)
{
    // The handler runs long after route() has returned, so the parameters, which are references,
    // are captured by value.
    m_http.setHandler(BasePath + endpoint, [=, this](const LoopbackHttpServer::Request &request) {
        return handle(request, endpoint, method, options, needsToken, work);
    });
}

// Checks a request in a fixed order: method, options, signature, token, planned failure. The first
// check that fails decides the reply and the refusal noted in the log, so a request with both a
// missing option and a bad signature is logged as "options". The endpoint's work runs only after
// all of them, which means a refused request leaves the rooms unchanged.
RoomServerStandIn::Reply RoomServerStandIn::handle(
    const LoopbackHttpServer::Request &request, const QString &endpoint, const QString &method,
    const QStringList &options, bool needsToken,
    const std::function<QJsonObject(const QJsonObject &, const Session &)> &work)
{
    Call call;
    call.endpoint = endpoint;
    call.method = QString::fromLatin1(request.method);
    call.options = optionsOf(request);
    const QString token = QString::fromUtf8(request.headers.value("mvl-access-token"));
    // An unknown or absent token gives a blank session. Looking it up before the checks lets even
    // refused calls be logged with their member id when the token is known.
    const Session session = m_sessions.value(token);
    call.memberId = session.memberId;

    if (request.method != method.toLatin1()) {
        call.refusal = QStringLiteral("method");
        return finish(call, 400, replyCode(400, QStringLiteral("method not allowed")));
    }
    // Only the presence of the key counts. Null and empty values pass, which acquire() relies on:
    // null element_ids asks for the whole page.
    for (const QString &key : options) {
        if (!call.options.contains(key)) {
            call.refusal = QStringLiteral("options");
            return finish(call, 400, replyCode(400, QStringLiteral("missing option ") + key));
        }
    }
    if (const QString why = checkSignature(request); !why.isEmpty()) {
        call.refusal = QStringLiteral("signature");
        return finish(call, 401, replyCode(401, why));
    }
    if (needsToken && (token.isEmpty() || !m_sessions.contains(token))) {
        call.refusal = QStringLiteral("token");
        return finish(call, 401, replyCode(401, QStringLiteral("illegal access token")));
    }
    QList<Failure> &planned = m_failures[endpoint];
    if (!planned.isEmpty()) {
        // Copied, because removeFirst() below may destroy the list entry while its values are
        // still needed for the reply.
        Failure failure = planned.first();
        // An entry with times 3 fails three requests, going 2, 1, 0 and then leaving the list. A
        // count of 1 or less fails one request.
        if (--planned.first().times <= 0)
            planned.removeFirst();
        call.refusal = QStringLiteral("planned");
        if (failure.drop) {
            // A dropped request is still logged, with HTTP status 0 and result code 0, so a test
            // can see that it arrived.
            Reply reply = finish(call, 0, {});
            reply.drop = true;
            return reply;
        }
        return finish(call, failure.httpStatus, replyCode(failure.resultCode, failure.message));
    }
    // The HTTP status is 200 even if the work refuses: joining a full room is logged with
    // httpStatus 200, resultCode 4221 and no refusal text.
    return finish(call, 200, work(call.options, session));
}

// Returns the reason for refusing, or an empty text when the signature holds. The signature is the
// lower-case hex HMAC-SHA256 of the signature-time header's raw bytes, so the client must sign
// exactly the text it sends, not a reformatted number.
QString RoomServerStandIn::checkSignature(const LoopbackHttpServer::Request &request) const
{
    const QByteArray time = request.headers.value("signature-time");
    bool isNumber = false;
    const qint64 seconds = time.toLongLong(&isNumber);
    if (!isNumber)
        return QStringLiteral("no signature time");
    // Clock differences count in both directions, and a time exactly SignatureWindowSeconds away
    // is still accepted.
    if (qAbs(QDateTime::currentSecsSinceEpoch() - seconds) > SignatureWindowSeconds)
        return QStringLiteral("signature time out of window");
    const QByteArray expected =
        QMessageAuthenticationCode::hash(time, m_signingKey, QCryptographicHash::Sha256).toHex();
    if (m_signingKey.isEmpty() || request.headers.value("signature") != expected)
        return QStringLiteral("signature does not match");
    return {};
}

// The one place where calls enter the log. The call is appended before the signal goes out, so a
// slot that reads calls() already finds it there. A reply without "result_code", as for a dropped
// request, is logged as 0.
RoomServerStandIn::Reply RoomServerStandIn::finish(Call call, int httpStatus, const QJsonObject &reply)
{
    call.httpStatus = httpStatus;
    call.resultCode = reply.value(QStringLiteral("result_code")).toInt();
    m_calls.append(call);
    Q_EMIT callHandled(call);
    return Reply::json(reply, httpStatus);
}

// ---- endpoints ----

QString RoomServerStandIn::issueToken(const QString &roomId, const QString &memberId)
{
    // The random part makes a fresh token on each request for rights. Issuing one does not cancel
    // the member's earlier tokens, which keep their own session entries.
    const QString token = QStringLiteral("access-%1-%2").arg(memberId).arg(QRandomGenerator::global()->generate64(), 0, 16);
    m_sessions.insert(token, {roomId, memberId});
    return token;
}

bool RoomServerStandIn::isFull(const Room &room) const
{
    // Hosts and teachers count towards the limit: with a limit of 3, a host and two students fill
    // the room.
    return room.members.size() >= m_connectionLimit;
}

QJsonObject RoomServerStandIn::certificateInfo(const QJsonObject &options, const Session &session)
{
    const QJsonObject cognito = m_awsSettings.cognito;
    // With response_type the client only renews its Cognito token, so the reply carries that token
    // alone and no queue is touched.
    if (options.contains(QStringLiteral("response_type"))) {
        if (options.value(QStringLiteral("response_type")).toString() != QLatin1String("refresh_token"))
            return replyCode(400, QStringLiteral("unknown response type"));
        QJsonObject reply = replyCode(200);
        reply.insert(QStringLiteral("token"), cognito.value(QStringLiteral("token")));
        return reply;
    }
    // A member's queue is made on the first request and remembered, so later requests get the same
    // name without new subscriptions. It is subscribed to both topics, and it has to exist before
    // that. With no AWS object attached, a new member gets an empty queue name.
    QString queue = m_queues.value(session.memberId);
    if (queue.isEmpty() && m_aws) {
        queue = m_awsSettings.queuePrefix + session.memberId;
        m_aws->createQueue(queue, 5);
        m_aws->subscribe(m_awsSettings.snsTopic, queue);
        m_aws->subscribe(standardTopic(), queue);
        m_queues.insert(session.memberId, queue);
    }
    QJsonObject reply = replyCode(200);
    reply.insert(QStringLiteral("shadow_group"), m_awsSettings.shadowGroup);
    reply.insert(QStringLiteral("sns_topic"), m_awsSettings.snsTopic);
    reply.insert(QStringLiteral("sqs_queue"), queue);
    reply.insert(QStringLiteral("iot_endpoint"), m_awsSettings.iotEndpoint);
    reply.insert(QStringLiteral("cognito"), cognito);
    return reply;
}

QJsonObject RoomServerStandIn::hostRight(const QJsonObject &options)
{
    const QString type = options.value(QStringLiteral("room_type")).toString();
    QString roomId = options.value(QStringLiteral("room_id")).toString();
    QString memberId = options.value(QStringLiteral("member_id")).toString();
    // For type "C" the server chooses the room id and refuses one sent by the client. For other
    // types the client has to supply both ids.
    if (type == QLatin1String("C")) {
        if (!roomId.isEmpty())
            return replyCode(400, QStringLiteral("a new room has no id yet"));
        // The id is "C" and a number of at least six digits: a draw of 23456 with the counter
        // going to 1 gives C123457. The counter is shared with generated member ids and file
        // paths, so a host id made right after would be "h2".
        roomId = QStringLiteral("C%1").arg(100000 + QRandomGenerator::global()->bounded(900000) + ++m_counter);
        if (memberId.isEmpty())
            memberId = QStringLiteral("h%1").arg(++m_counter);
    } else if (roomId.isEmpty() || memberId.isEmpty()) {
        return replyCode(4226, QStringLiteral("invalid room id"));
    }
    // Opening an id that is already known reuses its Room: the delta log and the page holders
    // stay, while the host and the room token are replaced.
    Room &room = m_rooms[roomId];
    room.id = roomId;
    room.type = type;
    room.hostId = memberId;
    room.roomToken = QStringLiteral("room-token-%1").arg(QRandomGenerator::global()->generate64(), 0, 16);
    room.members.append({memberId, options.value(QStringLiteral("member_name")).toString(), true, {}});
    // Must follow the assignments above, since the seeded room shadow names room.id and
    // room.hostId.
    seedShadows(room);

    QJsonObject reply = replyCode(200);
    reply.insert(QStringLiteral("mvl-access-token"), issueToken(roomId, memberId));
    reply.insert(QStringLiteral("room-token"), room.roomToken);
    if (type == QLatin1String("C"))
        reply.insert(QStringLiteral("generated_id"), QJsonObject{{QStringLiteral("member_id"), memberId},
                                                                 {QStringLiteral("room_id"), roomId}});
    return reply;
}

QJsonObject RoomServerStandIn::clientRight(const QJsonObject &options)
{
    const QString roomId = options.value(QStringLiteral("room_id")).toString();
    // Testing contains() first keeps operator[] below from creating a room. A room without a host
    // counts as not open. An empty id is answered with 422, an unknown one with 4226.
    if (!m_rooms.contains(roomId) || m_rooms.value(roomId).hostId.isEmpty())
        return replyCode(roomId.isEmpty() ? 422 : 4226, QStringLiteral("invalid room id"));
    const Room &room = m_rooms[roomId];
    // Having the right reserves no place, because the member is added only by join(). Two clients
    // can both be admitted here for the last place, so join() tests the limit again.
    if (isFull(room))
        return replyCode(4221, QStringLiteral("the room is full"));
    QString memberId = options.value(QStringLiteral("member_id")).toString();
    if (memberId.isEmpty())
        memberId = QStringLiteral("m%1").arg(++m_counter);
    QJsonObject reply = replyCode(200);
    reply.insert(QStringLiteral("mvl-access-token"), issueToken(roomId, memberId));
    reply.insert(QStringLiteral("room-token"), room.roomToken);
    reply.insert(QStringLiteral("member_id"), memberId);
    return reply;
}

QJsonObject RoomServerStandIn::join(const QJsonObject &options, const Session &session)
{
    Room &room = m_rooms[session.roomId];
    if (isFull(room))
        return replyCode(4221, QStringLiteral("the room is full"));
    // The host is already listed by hostRight(), as are members put in by addMember(); they keep
    // their record and teacher flag. Whoever is added here is a student.
    if (!membersOf(room.id).contains(session.memberId))
        room.members.append({session.memberId, options.value(QStringLiteral("member_name")).toString(), false, {}});
    updateShadow(roomThing(room.id) + QStringLiteral("-0"),
                 {{QStringLiteral("members"), QJsonObject{{session.memberId, 1}}}});
    return replyCode(200);
}

// Takes the member off the list and reports -1 for it in the room shadow, where join() reports 1.
// Page holds and a raised hand are not touched. Leaving twice finds nothing to remove and is
// answered with 200 again.
QJsonObject RoomServerStandIn::leave(const Session &session)
{
    Room &room = m_rooms[session.roomId];
    room.members.removeIf([&](const Member &member) { return member.id == session.memberId; });
    updateShadow(roomThing(room.id) + QStringLiteral("-0"),
                 {{QStringLiteral("members"), QJsonObject{{session.memberId, -1}}}});
    return replyCode(200);
}

QJsonObject RoomServerStandIn::release(const Session &session)
{
    // For a room already released, value() gives an empty host id, which matches no member, so a
    // second release is answered with 403.
    if (m_rooms.value(session.roomId).hostId != session.memberId)
        return replyCode(403, QStringLiteral("only the host releases the room"));
    // Shadow names are built from the room id alone, so this does not need the Room entry.
    deleteShadows(session.roomId);
    m_rooms.remove(session.roomId);
    return replyCode(200);
}

QJsonObject RoomServerStandIn::members(const Session &session) const
{
    QJsonArray teachers;
    QJsonArray students;
    for (const Member &member : m_rooms.value(session.roomId).members) {
        QJsonObject record{{QStringLiteral("id"), member.id}, {QStringLiteral("name"), member.name}};
        // A member without a photo has no "profile_photo" key at all, rather than an empty one.
        if (!member.photo.isEmpty())
            record.insert(QStringLiteral("profile_photo"), member.photo);
        (member.isTeacher ? teachers : students).append(record);
    }
    QJsonObject reply = replyCode(200);
    reply.insert(QStringLiteral("teachers"), teachers);
    reply.insert(QStringLiteral("students"), students);
    return reply;
}

// Returns the logged entries strictly after the given number: with 9 and 10 in the log, start "9"
// gives only 10, which a plain text comparison would miss. Entries keep the order in which they
// were logged; nothing sorts them.
QJsonObject RoomServerStandIn::delta(const QJsonObject &options, const Session &session) const
{
    const QString start = options.value(QStringLiteral("start_sequence_number")).toString();
    QJsonArray after;
    for (const QJsonValue &entry : m_rooms.value(session.roomId).delta) {
        if (decimalGreater(entry[QStringLiteral("sequence_number")].toString(), start))
            after.append(entry);
    }
    QJsonObject reply = replyCode(200);
    reply.insert(QStringLiteral("data"), after);
    return reply;
}

QJsonObject RoomServerStandIn::elementHolders(const Session &session) const
{
    QJsonArray pages;
    // A copy held for the whole loop: calling value() separately for begin() and end() would give
    // iterators into two different temporaries.
    const Room room = m_rooms.value(session.roomId);
    for (auto page = room.holders.begin(); page != room.holders.end(); ++page) {
        // Turns "item to holder" into "holder to items": items a and c held by m1 and b held by m2
        // become m1 with a and c, and m2 with b.
        QMap<QString, QJsonArray> byMember;
        // A member holding the whole page is listed with no items of its own.
        if (!page->wholePage.isEmpty())
            byMember[page->wholePage];
        for (auto element = page->elements.begin(); element != page->elements.end(); ++element)
            byMember[element.value()].append(element.key());
        QJsonArray elements;
        for (auto it = byMember.begin(); it != byMember.end(); ++it)
            elements.append(QJsonObject{{QStringLiteral("member_id"), it.key()},
                                        {QStringLiteral("element_ids"), it.value()}});
        // A page stays listed with an empty "elements" array once everything on it has been given
        // back, since acquire() keeps its entry.
        pages.append(QJsonObject{{QStringLiteral("page_id"), page.key()}, {QStringLiteral("elements"), elements}});
    }
    QJsonObject reply = replyCode(200);
    reply.insert(QStringLiteral("data"), pages);
    return reply;
}

// Element ids [] give back what the member holds on the page, null takes the whole page, an
// array takes those items; what the member held on the page before is replaced. Nothing is taken
// while another member holds the page or one of the items (42210). The room then learns who
// marks what.
QJsonObject RoomServerStandIn::acquire(const QJsonObject &options, const Session &session)
{
    const QString pageId = options.value(QStringLiteral("page_id")).toString();
    const QJsonValue ids = options.value(QStringLiteral("element_ids"));
    if (!ids.isArray() && !ids.isNull())
        return replyCode(400, QStringLiteral("element_ids must be an array or null"));
    Room &room = m_rooms[session.roomId];
    PageHolds &holds = room.holders[pageId];
    const bool release = ids.isArray() && ids.toArray().isEmpty();
    // Giving back is never refused, so the test for other holders is skipped for an empty array.
    // It has to come before the old holds are removed, so that a refused request leaves the member
    // with what it had.
    if (!release && isHeldByOther(holds, ids, session.memberId))
        return replyCode(42210, QStringLiteral("held by another member"));

    // Old holds go before new ones are added: a member holding a and b that asks for b and c ends
    // up with b and c.
    holds.elements.removeIf([&](const auto &entry) { return entry.value() == session.memberId; });
    if (holds.wholePage == session.memberId)
        holds.wholePage.clear();
    if (ids.isNull())
        holds.wholePage = session.memberId;
    // For null, toArray() is empty and the loop does nothing, so a whole page hold records no
    // single items.
    for (const QJsonValue &id : ids.toArray())
        holds.elements.insert(id.toString(), session.memberId);
    // Status 0 tells the room that the member gave its marks back, 1 that it took some. The ids
    // are passed on as the client sent them, so null still means the whole page.
    publishMark(room, session.memberId, pageId, release ? 0 : 1, ids);
    return replyCode(200);
}

// Whether someone other than the member holds the page, or (for the whole page) any item on it,
// or one of the items asked for.
bool RoomServerStandIn::isHeldByOther(const PageHolds &holds, const QJsonValue &ids,
                                      const QString &memberId)
{
    // An empty holder means free. The lookup of an item nobody holds also gives an empty text, so
    // such items need no separate test.
    auto other = [&memberId](const QString &holder) { return !holder.isEmpty() && holder != memberId; };
    if (other(holds.wholePage))
        return true;
    // Items the member holds itself do not stand in the way of taking the whole page; a single
    // item of someone else does.
    if (ids.isNull())
        return std::any_of(holds.elements.cbegin(), holds.elements.cend(), other);
    const QJsonArray wanted = ids.toArray();
    return std::any_of(wanted.begin(), wanted.end(), [&](const QJsonValue &id) {
        return other(holds.elements.value(id.toString()));
    });
}

// The room service's own message on the room's stream, as members' messages travel: the FIFO
// copy numbered by the topic, then the standard copy carrying that number. Marks are state that
// the holders listing (GET of the same path) serves; they stay out of the delta log of edits.
void RoomServerStandIn::publishMark(const Room &room, const QString &memberId,
                                    const QString &pageId, int status, const QJsonValue &ids)
{
    if (!m_aws)
        return;
    QJsonObject mark{{QStringLiteral("event"), QStringLiteral("markUserStatus")},
                     {QStringLiteral("sequence_number"), QString()},
                     {QStringLiteral("room_id"), room.id},
                     {QStringLiteral("owner"), memberId},
                     {QStringLiteral("token"), room.roomToken},
                     {QStringLiteral("page_id"), pageId},
                     {QStringLiteral("status"), status},
                     {QStringLiteral("element_ids"), ids}};
    const QString sequenceNumber = m_aws->publishFromService(
        m_awsSettings.snsTopic, QString::fromUtf8(QJsonDocument(mark).toJson(QJsonDocument::Compact)));
    // Without a number there is nothing for the standard copy to carry, so it is not sent.
    if (sequenceNumber.isEmpty())
        return;
    mark.insert(QStringLiteral("sequence_number"), sequenceNumber);
    m_aws->publishFromService(standardTopic(),
                              QString::fromUtf8(QJsonDocument(mark).toJson(QJsonDocument::Compact)));
}

QJsonObject RoomServerStandIn::handUp(const Session &session)
{
    // One text is used for both the room's record and the shadow, so the two agree on when the
    // hand went up, in milliseconds since the epoch.
    const QString time = QString::number(QDateTime::currentMSecsSinceEpoch());
    m_rooms[session.roomId].handsUp.insert(session.memberId, time);
    updateShadow(kindThing("raise_hand", session.roomId),
                 {{QStringLiteral("status"), 0},
                  {QStringLiteral("raise_hand"),
                   QJsonObject{{QStringLiteral("hand_up"), QJsonObject{{session.memberId, time}}}}}});
    return replyCode(200);
}

// An empty member id lowers every hand.
QJsonObject RoomServerStandIn::handDown(const QJsonObject &options, const Session &session)
{
    // The hand to lower is named by the option, not taken from the session, so a member can lower
    // the hand of another.
    const QString memberId = options.value(QStringLiteral("member_id")).toString();
    Room &room = m_rooms[session.roomId];
    // Lowering all hands sets "hand_up" to null and the status to 1, and handUp() sets the status
    // back to 0. Lowering one hand writes an empty time under that member's key and leaves the
    // status alone.
    if (memberId.isEmpty()) {
        room.handsUp.clear();
        updateShadow(kindThing("raise_hand", room.id),
                     {{QStringLiteral("status"), 1},
                      {QStringLiteral("raise_hand"), QJsonObject{{QStringLiteral("hand_up"), QJsonValue::Null}}}});
    } else {
        room.handsUp.remove(memberId);
        updateShadow(kindThing("raise_hand", room.id),
                     {{QStringLiteral("raise_hand"),
                       QJsonObject{{QStringLiteral("hand_up"), QJsonObject{{memberId, QString()}}}}}});
    }
    return replyCode(200);
}

// ---- shadows and the delta log ----

void RoomServerStandIn::seedShadows(const Room &room)
{
    if (!m_shadows)
        return;
    // The host is entered as present with 1 straight away, before it has called join().
    m_shadows->seed(roomThing(room.id) + QStringLiteral("-0"),
                    {{QStringLiteral("shadow_group"), QJsonArray{0}},
                     {QStringLiteral("members"), QJsonObject{{room.hostId, 1}}},
                     {QStringLiteral("user_mark"), 0}},
                    {{QStringLiteral("host"), room.hostId}});
    m_shadows->seed(kindThing("collaboration", room.id), {{QStringLiteral("co_creation"), QJsonObject{}}});
    m_shadows->seed(kindThing("screen_follow", room.id),
                    {{QStringLiteral("screen_follow"), QJsonObject{{QStringLiteral("current_page_id"), QString()},
                                                                   {QStringLiteral("visible_rect"), 0}}}});
    m_shadows->seed(kindThing("raise_hand", room.id),
                    {{QStringLiteral("raise_hand"), QJsonObject{{QStringLiteral("hand_up"), QJsonObject{}}}},
                     {QStringLiteral("status"), 0}});
    m_shadows->seed(kindThing("forbidden_hand_up", room.id), {{QStringLiteral("forbidden"), QJsonArray{}}});
}

// Wraps the state in "desired" for the shadow service. Without a service nothing happens, so the
// endpoints that call this still work on the room itself.
void RoomServerStandIn::updateShadow(const QString &thing, const QJsonObject &desired)
{
    if (m_shadows)
        m_shadows->update(thing, {{QStringLiteral("desired"), desired}});
}

void RoomServerStandIn::deleteShadows(const QString &roomId)
{
    if (!m_shadows)
        return;
    // These have to be the same five names that seedShadows() creates; a shadow added there must
    // be added here too, or it outlives the room.
    for (const QString &thing : {kindThing("collaboration", roomId), kindThing("screen_follow", roomId),
                                 kindThing("raise_hand", roomId), kindThing("forbidden_hand_up", roomId),
                                 roomThing(roomId) + QStringLiteral("-0")})
        m_shadows->remove(thing);
}

// Keeps the published text as it came and reads only the room id and the sequence number from it.
// Text that is not a JSON object gives an empty room id, which appendDelta() drops when there is
// no room under it.
void RoomServerStandIn::recordStandardCopy(const QString &message)
{
    const QJsonObject body = QJsonDocument::fromJson(message.toUtf8()).object();
    appendDelta(body.value(QStringLiteral("room_id")).toString(), message,
                body.value(QStringLiteral("sequence_number")).toString());
}

// ---- cloud files ----

void RoomServerStandIn::setStorage(StorageStandIn *storage)
{
    m_storage = storage;
}

QUrl RoomServerStandIn::urlServiceUrl() const
{
    return m_http.url(UrlServicePath);
}

QMap<QString, QJsonObject> RoomServerStandIn::savedFiles() const
{
    return m_savedFiles;
}

void RoomServerStandIn::routeCloudFiles()
{
    using Options = QJsonObject;
    route(QStringLiteral("meta/info"), QStringLiteral("POST"), {QStringLiteral("url")}, true,
          [this](const Options &o, const Session &) { return metaInfo(o); });
    route(QStringLiteral("snapshot/upload"), QStringLiteral("POST"),
          {QStringLiteral("mime_type"), QStringLiteral("insert")}, true,
          [this](const Options &o, const Session &s) { return snapshotUpload(o, s); });
    route(QStringLiteral("file/upload"), QStringLiteral("POST"),
          {QStringLiteral("mime_type"), QStringLiteral("md5"), QStringLiteral("size")}, true,
          [this](const Options &o, const Session &s) { return fileUpload(o, s); });
    route(QStringLiteral("file/save"), QStringLiteral("POST"),
          {QStringLiteral("mime_type"), QStringLiteral("md5"), QStringLiteral("size"),
           QStringLiteral("cloud_storage_path")},
          true, [this](const Options &o, const Session &) { return fileSave(o); });
    route(QStringLiteral("file/download-url/generate"), QStringLiteral("POST"), {QStringLiteral("paths")}, true,
          [this](const Options &o, const Session &) { return downloadUrls(o); });
    // Registered directly, not through route(), so these requests skip handle(): they need no
    // token, use up no planned failures and do not appear in calls().
    m_http.setHandler(UrlServicePath, [this](const LoopbackHttpServer::Request &request) {
        return storageUrls(request);
    });
}

// Nothing is fetched. The reply is made up from the host part of the address, so a test can
// predict it.
QJsonObject RoomServerStandIn::metaInfo(const QJsonObject &options) const
{
    const QUrl page(options.value(QStringLiteral("url")).toString());
    QJsonObject reply = replyCode(200);
    reply.insert(QStringLiteral("title"), QStringLiteral("Page at ") + page.host());
    reply.insert(QStringLiteral("description"), QStringLiteral("A page for the tests"));
    reply.insert(QStringLiteral("image"), QStringLiteral("https://%1/preview.png").arg(page.host()));
    reply.insert(QStringLiteral("favicon"), QStringLiteral("https://%1/favicon.ico").arg(page.host()));
    return reply;
}

// The room's snapshot has one fixed path; the pages of an import get a path of their own each.
QJsonObject RoomServerStandIn::snapshotUpload(const QJsonObject &options, const Session &session)
{
    if (!m_storage)
        return replyCode(500, QStringLiteral("no storage"));
    // Only a JSON true counts; a text such as "true" reads as false and gives the room's fixed
    // path.
    const bool insert = options.value(QStringLiteral("insert")).toBool();
    // Room C123457 gives "test/snapshot/C123457_applicationgzip". With insert set and the counter
    // going to 8, the name becomes "C123457p8", so pages of an import do not overwrite the
    // snapshot or each other.
    const QString name = insert ? QStringLiteral("%1p%2").arg(session.roomId).arg(++m_counter) : session.roomId;
    const QString path = QStringLiteral("%1/snapshot/%2_applicationgzip").arg(deployment(), name);
    QJsonObject reply = replyCode(200);
    reply.insert(QStringLiteral("data"),
                 QJsonObject{{QStringLiteral("upload_url"), m_storage->uploadUrl(path).toString()},
                             {QStringLiteral("cloud_storage_path"), path}});
    return reply;
}

QJsonObject RoomServerStandIn::fileUpload(const QJsonObject &options, const Session &session)
{
    if (!m_storage)
        return replyCode(500, QStringLiteral("no storage"));
    const QString md5 = options.value(QStringLiteral("md5")).toString();
    // The path follows from the file's description: 2048 bytes with md5 "abc" and type image/png
    // in room C123457 give "test/rooms/C123457/2048_abc_imagepng". The same file offered again in
    // that room therefore meets the same path.
    const QString path = QStringLiteral("%1/rooms/%2/%3_%4_%5")
                             .arg(deployment(), session.roomId)
                             .arg(options.value(QStringLiteral("size")).toInteger())
                             .arg(md5, options.value(QStringLiteral("mime_type")).toString().remove(QLatin1Char('/')));
    const bool known = m_storage->contains(path);
    QJsonObject reply = replyCode(200);
    // An empty upload_url tells the client that the storage already holds the file and it can go
    // on with the path.
    reply.insert(QStringLiteral("data"),
                 QJsonObject{{QStringLiteral("upload_url"), known ? QString() : m_storage->uploadUrl(path).toString()},
                             {QStringLiteral("cloud_storage_path"), path}});
    return reply;
}

// Comes last in the sequence: file/upload gives the path, the client stores the bytes, and only
// then is the path accepted here. The options are kept whole for savedFiles(), and saving a path
// again replaces the earlier record.
QJsonObject RoomServerStandIn::fileSave(const QJsonObject &options)
{
    const QString path = options.value(QStringLiteral("cloud_storage_path")).toString();
    if (!m_storage || !m_storage->contains(path))
        return replyCode(404, QStringLiteral("no such file"));
    m_savedFiles.insert(path, options);
    return replyCode(200);
}

// Stored files only: a path the storage does not hold has no entry.
QJsonObject RoomServerStandIn::downloadUrls(const QJsonObject &options) const
{
    QJsonObject urls;
    // The result is keyed by path, so a path asked for twice appears once. Without storage, or
    // when "paths" is not an array, the reply is still 200 with an empty object.
    for (const QJsonValue &path : options.value(QStringLiteral("paths")).toArray()) {
        if (m_storage && m_storage->contains(path.toString()))
            urls.insert(path.toString(), m_storage->downloadUrl(path.toString()).toString());
    }
    QJsonObject reply = replyCode(200);
    reply.insert(QStringLiteral("download_urls"), urls);
    return reply;
}

// The URL service: unsigned, answers without "result_code".
RoomServerStandIn::Reply RoomServerStandIn::storageUrls(const LoopbackHttpServer::Request &request)
{
    const QJsonObject options = optionsOf(request);
    // Only the presence of "type" is checked; its value plays no part in the reply.
    if (!m_storage || !options.contains(QStringLiteral("type")))
        return Reply::json({}, 400);
    // Each request gets a new path, and both addresses point to it, so what is uploaded through
    // one can be read through the other.
    const QString path = QStringLiteral("share/%1").arg(++m_counter);
    return Reply::json({{QStringLiteral("upload_url"), m_storage->uploadUrl(path).toString()},
                        {QStringLiteral("download_url"), m_storage->downloadUrl(path).toString()}});
}
