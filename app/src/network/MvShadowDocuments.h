#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>  // for the handlers

// The room's device shadows: thing and topic names, the update documents this program writes,
// and the decoders that turn incoming shadow documents into reports. Stateless.
//
// A room thing is "varo-mvl-room-<environment>-<room id>"; group g of the room is that name
// followed by "-g", and the room's other things are "varo-mvl-<kind>-<environment>-<room id>".
class MvShadowDocuments
{
public:
    using MemberMap = QMap<QString, int>;

    // What the decoders report; unset handlers are skipped.
    struct Handlers
    {
        std::function<void(const MemberMap &)> membersEditableChanged;
        std::function<void(const QJsonObject &)> screenFollowChanged;
        std::function<void(const QJsonObject &)> raiseHandChanged;
        std::function<void()> allHandsDown;
        std::function<void(const QJsonObject &)> forbiddenHandUpChanged;
        std::function<void(const QString &)> hostFound;
        std::function<void(const QList<int> &)> shadowGroupsFound;
        std::function<void(const MemberMap &)> membersOnlineStateChanged;
        std::function<void(bool)> isUsingUserMarkChanged;
        std::function<void()> roomDeleted;
    };

    MvShadowDocuments() = delete;

    // A room thing name splits at "-" into exactly five non-empty fields and holds nothing that
    // would change what a topic addresses ("/", "+", "#", NUL).
    static bool isValidRoomThing(const QString &roomThing);
    // The fourth and fifth field of a valid room thing name.
    static QString environmentOf(const QString &roomThing);
    static QString roomIdOf(const QString &roomThing);

    static QString roomGroupThing(const QString &roomThing, int group);
    static QString collaborationThing(const QString &environment, const QString &roomId);
    static QString screenFollowThing(const QString &environment, const QString &roomId);
    static QString raiseHandThing(const QString &environment, const QString &roomId);
    static QString forbiddenHandUpThing(const QString &environment, const QString &roomId);

    static QString updateTopic(const QString &thing);
    static QString getTopic(const QString &thing);
    static QString getAcceptedTopic(const QString &thing);
    static QString deltaTopic(const QString &thing);
    static QString deleteAcceptedTopic(const QString &thing);
    // The thing a shadow topic names ("$aws/things/<thing>/shadow/..."); empty for other topics.
    static QString thingOfTopic(const QString &topic);

    // The state of an incoming message: its "state" object when present, else the object itself.
    // False (state untouched) when the payload is not a JSON object.
    static bool parseState(const QByteArray &payload, QJsonObject *state);

    static MemberMap parseCoCreation(const QJsonObject &document);
    static MemberMap parseMembers(const QJsonObject &document);
    static QList<int> parseShadowGroup(const QJsonObject &document);

    // {"state": {"desired": D}} or, with reported, {"state": {"desired": D, "reported": D}},
    // in compact form.
    static QByteArray makeShadowUpdate(const QJsonObject &document, bool withReported);

    // Payload documents of the publishers.
    static QJsonObject editableDocument(const QStringList &memberIds, bool editable);
    // Every id mapped to null: removes the ids from the shadow.
    static QJsonObject editableClearingDocument(const QStringList &memberIds);
    static QJsonObject forbiddenDocument(const QStringList &memberIds);
    static QJsonObject userMarkDocument(bool isUsingUserMark);
    static QJsonObject screenFollowDocument(const QString &pageId, double x, double y,
                                            double width, double height, bool hasRect);

    // Decoders: topic and message state in, reports out.
    static void handleCollaborationShadow(const QString &topic, const QJsonObject &state,
                                          const Handlers &handlers);
    static void handleScreenFollowShadow(const QString &topic, const QJsonObject &state,
                                         const Handlers &handlers);
    static void handleRaiseHandShadow(const QString &topic, const QJsonObject &state,
                                      const Handlers &handlers);
    static void handleForbiddenHandUpShadow(const QString &topic, const QJsonObject &state,
                                            const Handlers &handlers);
    static void handleRoomShadow(const QString &topic, const QJsonObject &state,
                                 const QString &roomThing, const Handlers &handlers);

private:
    static QJsonObject selectedDocument(const QString &topic, const QJsonObject &state);
    static bool isRoomGroupZeroTopic(const QString &topic, const QString &roomThing);
};
