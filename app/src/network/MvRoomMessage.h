#pragma once

#include "MvElementJson.h"

#include <QJsonObject>
#include <QLatin1StringView>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

class MvItemModel;
class MvPageModel;

// Composes the room messages that tell the other members of an edit of this member's scene.
// Each function gives one whole message: the common keys of the sender, then the keys of its
// event (names in MvRoomMessageKeys); toText makes the compact text the room client publishes.
// Every id is put into the JSON as a value, so quotes and backslashes in peers' ids are escaped
// like any other text. Main thread (it reads the models).
class MvRoomMessage
{
public:
    MvRoomMessage() = delete;

    // Who sends: the room id, this member's id and the room token.
    struct Sender
    {
        QString roomId;
        QString memberId;
        QString token;
    };

    // Group name -> (the group's members, the items whose z order the edit changed).
    using Groups = QMap<QString, QPair<QList<MvItemModel *>, QList<MvItemModel *>>>;

    // The common keys alone, "sequence_number" empty.
    static QJsonObject header(QLatin1StringView event, const Sender &sender);

    // "addItems" and "updateItems": full element entries; "delItems": element id and type name.
    // The page is fromPage when given, else the first item's page. Empty for no items.
    static QJsonObject items(QLatin1StringView event, const Sender &sender, const QList<MvItemModel *> &items,
                             const MvPageModel *fromPage = nullptr, const CloudPathResolver &resolver = {});
    // "groupItems" and "ungroupItems", one entry per group in name order. A group without
    // members is left out of "groupItems" with a warning; empty when no group is left.
    static QJsonObject groups(QLatin1StringView event, const Sender &sender, const Groups &groups);

    // "addPage" and "updatePage": the page's attributes and, with neighbours, the ids of the
    // pages before and after it (null at either end and without neighbours).
    static QJsonObject page(QLatin1StringView event, const Sender &sender, const MvPageModel *page,
                            bool withNeighbours, const CloudPathResolver &resolver = {});
    // "copyPage": the page `from` was duplicated into `page`.
    static QJsonObject copyPage(const Sender &sender, const MvPageModel *page, const MvPageModel *from);
    // "clearPage" and "resetRoom": the page that remains, its attributes without cloud paths.
    static QJsonObject newPage(QLatin1StringView event, const Sender &sender, const MvPageModel *page);
    static QJsonObject deletePage(const Sender &sender, const MvPageModel *page);
    static QJsonObject clearItems(const Sender &sender, const MvPageModel *page);
    // "insertPage": the run of imported pages `from` .. `to`, stored at snapshotPath.
    static QJsonObject insertPages(const Sender &sender, const MvPageModel *from, const MvPageModel *to,
                                   const QString &snapshotPath);
    static QJsonObject kickOut(const Sender &sender, const QString &memberId);

    // The compact UTF-8 JSON text of a message.
    static QString toText(const QJsonObject &message);
};
