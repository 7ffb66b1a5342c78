/*
 * Turns scene edits into JSON objects for the other room members. Each composer starts from
 * header, which fills the common keys, then inserts the keys of its event, and toText turns the
 * finished object into text. Ids are the models' object names, and a page's neighbours are looked
 * up in its scene at the time of the call, so a page must be in its final place before its message
 * is composed. An empty object from items or groups means there is nothing to send.
 */
#include "MvRoomMessage.h"

#include "MvItemModel.h"
#include "MvPageModel.h"
#include "MvRoomMessageKeys.h"
#include "MvSceneModel.h"
#include "MvSvgValues.h"
#include "XS.h"

#include <QJsonArray>
#include <QJsonValue>

namespace {

using Keys = MvRoomMessageKeys;

// The id of the page at `at` of the page's scene; null outside the list.
QJsonValue pageIdAt(const MvPageModel *page, int at)
{
    const MvSceneModel *scene = page ? page->scene() : nullptr;
    const MvPageModel *found = scene ? scene->page(at) : nullptr;
    return found ? QJsonValue(found->objectName()) : QJsonValue(QJsonValue::Null);
}

// Gives -1 for a null page or one without a scene. The const_cast only satisfies the parameter
// type of indexOfPage.
int indexOf(const MvPageModel *page)
{
    const MvSceneModel *scene = page ? page->scene() : nullptr;
    return scene ? scene->indexOfPage(const_cast<MvPageModel *>(page)) : -1;
}

QJsonObject elementEntry(QLatin1StringView event, const MvItemModel *item, const CloudPathResolver &resolver)
{
    QJsonObject entry{{Keys::ElementId, item->objectName()}};
    // A deletion returns early with only the id and type name, so neither the z order nor the full
    // attributes are built.
    if (event == Keys::DelItems) {
        entry.insert(Keys::Attribute, QJsonObject{{Keys::AttributeType, MvSvgValues::toSvgItemType(item->type())}});
        return entry;
    }
    entry.insert(Keys::ElementType, Keys::ElementTypeObject);
    entry.insert(Keys::ElementOrderNumber, XS::toString(item->z()));
    entry.insert(Keys::Attribute, elementToJson(item, resolver));
    return entry;
}

QJsonObject pageObject(const MvPageModel *page)
{
    return QJsonObject{{Keys::PageId, page->objectName()}, {Keys::Attribute, pageToJson(page)}};
}

}  // namespace

QJsonObject MvRoomMessage::header(QLatin1StringView event, const Sender &sender)
{
    return QJsonObject{{Keys::Event, event},
                       {Keys::SequenceNumber, QString()},
                       {Keys::RoomId, sender.roomId},
                       {Keys::Owner, sender.memberId},
                       {Keys::Token, sender.token}};
}

QJsonObject MvRoomMessage::items(QLatin1StringView event, const Sender &sender, const QList<MvItemModel *> &items,
                                 const MvPageModel *fromPage, const CloudPathResolver &resolver)
{
    if (items.isEmpty())
        return {};
    // One page id covers the whole message, so without fromPage the items are expected to share
    // the first one's page.
    const MvPageModel *page = fromPage ? fromPage : items.first()->page();
    QJsonArray elements;
    for (const MvItemModel *item : items)
        elements.append(elementEntry(event, item, resolver));
    QJsonObject message = header(event, sender);
    message.insert(Keys::PageId, page ? page->objectName() : QString());
    message.insert(Keys::Elements, elements);
    return message;
}

QJsonObject MvRoomMessage::groups(QLatin1StringView event, const Sender &sender, const Groups &groups)
{
    // True for groupItems only; ungroupItems entries carry no member names and may come from empty
    // groups.
    const bool listsMembers = event == Keys::GroupItems;
    QJsonArray entries;
    const MvPageModel *page = nullptr;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        const QList<MvItemModel *> &members = it.value().first;
        if (listsMembers && members.isEmpty()) {
            qWarning().noquote() << "[Fail] invalid group element in:" << it.key();
            continue;
        }
        // The page comes from the first group that has members. With an empty group a and a group
        // b on page p2, ungroupItems lists both under p2, while groupItems has already skipped a.
        if (!page && !members.isEmpty())
            page = members.first()->page();
        QJsonObject entry{{Keys::GroupId, it.key()}};
        if (listsMembers) {
            QJsonArray names;
            for (const MvItemModel *item : members)
                names.append(item->objectName());
            entry.insert(Keys::Elements, names);
        }
        QJsonObject orders;
        // Up to six significant digits without trailing zeros: 2.5 gives "2.5" and 1.23456789
        // gives "1.23457".
        for (const MvItemModel *item : it.value().second)
            orders.insert(item->objectName(), QString::number(item->z(), 'g', 6));
        entry.insert(Keys::OrderNumberChangedElements, orders);
        entries.append(entry);
    }
    if (entries.isEmpty())
        return {};
    QJsonObject message = header(event, sender);
    message.insert(Keys::PageId, page ? page->objectName() : QString());
    message.insert(Keys::Groups, entries);
    return message;
}

QJsonObject MvRoomMessage::page(QLatin1StringView event, const Sender &sender, const MvPageModel *page,
                                bool withNeighbours, const CloudPathResolver &resolver)
{
    QJsonObject message = header(event, sender);
    // The page must not be null: unlike the lookup helpers above, this dereferences it directly.
    message.insert(Keys::PageId, page->objectName());
    message.insert(Keys::Attribute, pageToJson(page, resolver));
    // An index of -1 makes both neighbours null. The check on at matters for the next page, since
    // -1 + 1 would otherwise name the first page. In a scene of three pages, index 0 gives null
    // and page 1, and index 2 gives page 1 and null.
    const int at = withNeighbours ? indexOf(page) : -1;
    message.insert(Keys::PreviousPageId, at > 0 ? pageIdAt(page, at - 1) : QJsonValue(QJsonValue::Null));
    message.insert(Keys::NextPageId, at >= 0 ? pageIdAt(page, at + 1) : QJsonValue(QJsonValue::Null));
    return message;
}

QJsonObject MvRoomMessage::copyPage(const Sender &sender, const MvPageModel *page, const MvPageModel *from)
{
    QJsonObject message = header(Keys::CopyPage, sender);
    message.insert(Keys::CopiedPageId, from->objectName());
    message.insert(Keys::NewPageId, page->objectName());
    // The neighbours are those of the copy, not of the source, so the copy must already be in the
    // scene.
    const int at = indexOf(page);
    message.insert(Keys::PreviousPageId, at > 0 ? pageIdAt(page, at - 1) : QJsonValue(QJsonValue::Null));
    message.insert(Keys::NextPageId, at >= 0 ? pageIdAt(page, at + 1) : QJsonValue(QJsonValue::Null));
    return message;
}

QJsonObject MvRoomMessage::newPage(QLatin1StringView event, const Sender &sender, const MvPageModel *page)
{
    QJsonObject message = header(event, sender);
    message.insert(Keys::NewPage, pageObject(page));
    return message;
}

QJsonObject MvRoomMessage::deletePage(const Sender &sender, const MvPageModel *page)
{
    QJsonObject message = header(Keys::DelPage, sender);
    message.insert(Keys::PageIds, QJsonArray{page->objectName()});
    return message;
}

QJsonObject MvRoomMessage::clearItems(const Sender &sender, const MvPageModel *page)
{
    QJsonObject message = header(Keys::ClearItems, sender);
    message.insert(Keys::PageId, page->objectName());
    return message;
}

QJsonObject MvRoomMessage::insertPages(const Sender &sender, const MvPageModel *from, const MvPageModel *to,
                                       const QString &snapshotPath)
{
    // Both ends belong to the run. For pages at indexes 2 to 4 the neighbours are those at 1 and
    // 5, the pages that enclose the run once it is in the scene.
    const int first = indexOf(from);
    const int last = indexOf(to);
    QJsonObject message = header(Keys::InsertPage, sender);
    message.insert(Keys::PreviousPageId, first > 0 ? pageIdAt(from, first - 1) : QJsonValue(QJsonValue::Null));
    message.insert(Keys::NextPageId, last >= 0 ? pageIdAt(to, last + 1) : QJsonValue(QJsonValue::Null));
    message.insert(Keys::SnapshotPath, snapshotPath);
    return message;
}

QJsonObject MvRoomMessage::kickOut(const Sender &sender, const QString &memberId)
{
    QJsonObject message = header(Keys::KickOut, sender);
    message.insert(Keys::MemberId, memberId);
    return message;
}

QString MvRoomMessage::toText(const QJsonObject &message)
{
    return QString::fromUtf8(XS::toByteArray(QJsonValue(message), false));
}
