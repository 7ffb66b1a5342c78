#include "MvShadowDocuments.h"

#include "XS.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {

const QString ThingsPrefix = QStringLiteral("$aws/things/");
const QString ShadowInfix = QStringLiteral("/shadow/");
const QString GetAccepted = QStringLiteral("get/accepted");
const QString UpdateDelta = QStringLiteral("update/delta");
const QString DeleteAccepted = QStringLiteral("delete/accepted");

// A JSON value read as the room server writes numbers, with a default for anything else.
int intOf(const QJsonValue &value, int def)
{
    return XS::optInt(QJsonObject{{QStringLiteral("v"), value}}, QStringLiteral("v"), def);
}

MvShadowDocuments::MemberMap memberMapOf(const QJsonValue &value)
{
    MvShadowDocuments::MemberMap map;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it)
        map.insert(it.key(), intOf(it.value(), 0));
    return map;
}

QString roomKindThing(const char *kind, const QString &environment, const QString &roomId)
{
    return QStringLiteral("varo-mvl-%1-%2-%3").arg(QLatin1String(kind), environment, roomId);
}

}  // namespace

bool MvShadowDocuments::isValidRoomThing(const QString &roomThing)
{
    for (const QChar c : roomThing) {
        if (c == QLatin1Char('/') || c == QLatin1Char('+') || c == QLatin1Char('#') || c.isNull())
            return false;
    }
    const QStringList fields = roomThing.split(QLatin1Char('-'), Qt::KeepEmptyParts);
    if (fields.size() != 5)
        return false;
    for (const QString &field : fields) {
        if (field.isEmpty())
            return false;
    }
    return true;
}

QString MvShadowDocuments::environmentOf(const QString &roomThing)
{
    return roomThing.section(QLatin1Char('-'), 3, 3);
}

QString MvShadowDocuments::roomIdOf(const QString &roomThing)
{
    return roomThing.section(QLatin1Char('-'), 4, 4);
}

QString MvShadowDocuments::roomGroupThing(const QString &roomThing, int group)
{
    return roomThing + QLatin1Char('-') + QString::number(group);
}

QString MvShadowDocuments::collaborationThing(const QString &environment, const QString &roomId)
{
    return roomKindThing("collaboration", environment, roomId);
}

QString MvShadowDocuments::screenFollowThing(const QString &environment, const QString &roomId)
{
    return roomKindThing("screen_follow", environment, roomId);
}

QString MvShadowDocuments::raiseHandThing(const QString &environment, const QString &roomId)
{
    return roomKindThing("raise_hand", environment, roomId);
}

QString MvShadowDocuments::forbiddenHandUpThing(const QString &environment, const QString &roomId)
{
    return roomKindThing("forbidden_hand_up", environment, roomId);
}

QString MvShadowDocuments::updateTopic(const QString &thing)
{
    return ThingsPrefix + thing + QStringLiteral("/shadow/update");
}

QString MvShadowDocuments::getTopic(const QString &thing)
{
    return ThingsPrefix + thing + QStringLiteral("/shadow/get");
}

QString MvShadowDocuments::getAcceptedTopic(const QString &thing)
{
    return getTopic(thing) + QStringLiteral("/accepted");
}

QString MvShadowDocuments::deltaTopic(const QString &thing)
{
    return ThingsPrefix + thing + QStringLiteral("/shadow/update/delta");
}

QString MvShadowDocuments::deleteAcceptedTopic(const QString &thing)
{
    return ThingsPrefix + thing + QStringLiteral("/shadow/delete/accepted");
}

QString MvShadowDocuments::thingOfTopic(const QString &topic)
{
    if (!topic.startsWith(ThingsPrefix))
        return {};
    const qsizetype end = topic.indexOf(ShadowInfix, ThingsPrefix.size());
    if (end < 0)
        return {};
    return topic.mid(ThingsPrefix.size(), end - ThingsPrefix.size());
}

bool MvShadowDocuments::parseState(const QByteArray &payload, QJsonObject *state)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(payload, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject object = document.object();
    const QJsonValue inner = object.value(QStringLiteral("state"));
    if (inner.isUndefined()) {
        *state = object;
        return true;
    }
    // A "state" that is no object carries nothing a decoder could read.
    if (!inner.isObject())
        return false;
    *state = inner.toObject();
    return true;
}

MvShadowDocuments::MemberMap MvShadowDocuments::parseCoCreation(const QJsonObject &document)
{
    return memberMapOf(document.value(QStringLiteral("co_creation")));
}

MvShadowDocuments::MemberMap MvShadowDocuments::parseMembers(const QJsonObject &document)
{
    return memberMapOf(document.value(QStringLiteral("members")));
}

QList<int> MvShadowDocuments::parseShadowGroup(const QJsonObject &document)
{
    QList<int> groups;
    const QJsonArray array = document.value(QStringLiteral("shadow_group")).toArray();
    for (const QJsonValue &element : array) {
        const int group = intOf(element, -1);
        // Negative numbers name no group; skipping them keeps thing names well formed.
        if (group >= 0)
            groups.append(group);
    }
    return groups;
}

QByteArray MvShadowDocuments::makeShadowUpdate(const QJsonObject &document, bool withReported)
{
    QJsonObject state{{QStringLiteral("desired"), document}};
    if (withReported)
        state.insert(QStringLiteral("reported"), document);
    return QJsonDocument(QJsonObject{{QStringLiteral("state"), state}}).toJson(QJsonDocument::Compact);
}

QJsonObject MvShadowDocuments::editableDocument(const QStringList &memberIds, bool editable)
{
    if (memberIds.isEmpty())
        return {{QStringLiteral("co_creation"), 0}};
    QJsonObject map;
    for (const QString &id : memberIds)
        map.insert(id, editable ? 1 : 0);
    return {{QStringLiteral("co_creation"), map}};
}

QJsonObject MvShadowDocuments::editableClearingDocument(const QStringList &memberIds)
{
    QJsonObject map;
    for (const QString &id : memberIds)
        map.insert(id, QJsonValue::Null);
    return {{QStringLiteral("co_creation"), map}};
}

QJsonObject MvShadowDocuments::forbiddenDocument(const QStringList &memberIds)
{
    return {{QStringLiteral("forbidden"), QJsonArray::fromStringList(memberIds)}};
}

QJsonObject MvShadowDocuments::userMarkDocument(bool isUsingUserMark)
{
    return {{QStringLiteral("user_mark"), isUsingUserMark ? 1 : 0}};
}

QJsonObject MvShadowDocuments::screenFollowDocument(const QString &pageId, double x, double y,
                                                    double width, double height, bool hasRect)
{
    QJsonValue rect = 0;
    if (hasRect) {
        rect = QJsonObject{{QStringLiteral("x"), x},
                           {QStringLiteral("y"), y},
                           {QStringLiteral("width"), width},
                           {QStringLiteral("height"), height}};
    }
    const QJsonObject follow{{QStringLiteral("current_page_id"), pageId},
                             {QStringLiteral("visible_rect"), rect}};
    return {{QStringLiteral("screen_follow"), follow}};
}

QJsonObject MvShadowDocuments::selectedDocument(const QString &topic, const QJsonObject &state)
{
    if (topic.contains(GetAccepted))
        return state.value(QStringLiteral("desired")).toObject();
    return state;
}

bool MvShadowDocuments::isRoomGroupZeroTopic(const QString &topic, const QString &roomThing)
{
    return !roomThing.isEmpty() && thingOfTopic(topic) == roomGroupThing(roomThing, 0);
}

void MvShadowDocuments::handleCollaborationShadow(const QString &topic, const QJsonObject &state,
                                                  const Handlers &handlers)
{
    if (handlers.membersEditableChanged)
        handlers.membersEditableChanged(parseCoCreation(selectedDocument(topic, state)));
}

void MvShadowDocuments::handleScreenFollowShadow(const QString &topic, const QJsonObject &state,
                                                 const Handlers &handlers)
{
    const QJsonObject document = selectedDocument(topic, state);
    if (handlers.screenFollowChanged)
        handlers.screenFollowChanged(document.value(QStringLiteral("screen_follow")).toObject());
}

void MvShadowDocuments::handleRaiseHandShadow(const QString &topic, const QJsonObject &state,
                                              const Handlers &handlers)
{
    const QJsonObject document = selectedDocument(topic, state);
    const QJsonValue raiseHand = document.value(QStringLiteral("raise_hand"));
    if (!raiseHand.isUndefined() && handlers.raiseHandChanged)
        handlers.raiseHandChanged(raiseHand.toObject());
    if (intOf(document.value(QStringLiteral("status")), 0) == 1 && handlers.allHandsDown)
        handlers.allHandsDown();
}

void MvShadowDocuments::handleForbiddenHandUpShadow(const QString &topic, const QJsonObject &state,
                                                    const Handlers &handlers)
{
    if (handlers.forbiddenHandUpChanged)
        handlers.forbiddenHandUpChanged(selectedDocument(topic, state));
}

void MvShadowDocuments::handleRoomShadow(const QString &topic, const QJsonObject &state,
                                         const QString &roomThing, const Handlers &handlers)
{
    QJsonObject document;
    if (topic.contains(GetAccepted)) {
        document = state.value(QStringLiteral("desired")).toObject();
        if (isRoomGroupZeroTopic(topic, roomThing)) {
            const QJsonObject reported = state.value(QStringLiteral("reported")).toObject();
            const QString hostId = XS::optString(reported, QStringLiteral("host"), QString());
            if (handlers.hostFound)
                handlers.hostFound(hostId);
            // A room without a host is not open yet: its groups and members mean nothing.
            if (hostId.isEmpty())
                return;
            if (handlers.shadowGroupsFound)
                handlers.shadowGroupsFound(parseShadowGroup(document));
        }
    } else if (topic.contains(UpdateDelta)) {
        document = state;
        if (isRoomGroupZeroTopic(topic, roomThing) && handlers.shadowGroupsFound)
            handlers.shadowGroupsFound(parseShadowGroup(document));
    } else {
        if (topic.contains(DeleteAccepted) && handlers.roomDeleted)
            handlers.roomDeleted();
        return;
    }
    if (handlers.membersOnlineStateChanged)
        handlers.membersOnlineStateChanged(parseMembers(document));
    const QJsonValue userMark = document.value(QStringLiteral("user_mark"));
    if (!userMark.isUndefined() && handlers.isUsingUserMarkChanged)
        handlers.isUsingUserMarkChanged(intOf(userMark, 0) == 1);
}
