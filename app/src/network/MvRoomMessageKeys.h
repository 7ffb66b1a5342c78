#pragma once

#include <QLatin1StringView>

// The keys and event names of room messages, shared by the code that composes messages and the
// processor that reads them, so that both sides always agree on the spelling.
//
// A room message is one JSON object: the common keys, then the keys of its event. It reaches a
// member inside a queue notification envelope, or inside an entry of the room server's delta
// reply. The names are the room's wire format, spoken by every member: never rename one.
class MvRoomMessageKeys
{
public:
    MvRoomMessageKeys() = delete;

    // ---- Common keys of every message ----

    static constexpr QLatin1StringView Event{"event"};
    // Empty when composed; the number the room gave the message, filled in transit.
    static constexpr QLatin1StringView SequenceNumber{"sequence_number"};
    static constexpr QLatin1StringView RoomId{"room_id"};
    // The sender's member id (self-declared).
    static constexpr QLatin1StringView Owner{"owner"};
    // The room token, one text for every member of the room.
    static constexpr QLatin1StringView Token{"token"};

    // ---- Element entries ("elements") ----

    static constexpr QLatin1StringView Elements{"elements"};
    static constexpr QLatin1StringView ElementId{"element_id"};
    static constexpr QLatin1StringView ElementType{"element_type"};
    // The only element type receivers apply.
    static constexpr QLatin1StringView ElementTypeObject{"object"};
    static constexpr QLatin1StringView ElementOrderNumber{"element_order_number"};
    static constexpr QLatin1StringView Attribute{"attribute"};
    // The one key of a deleted element's attribute object: its item type name.
    static constexpr QLatin1StringView AttributeType{"type"};

    // ---- Group entries ("groups") ----

    static constexpr QLatin1StringView Groups{"groups"};
    static constexpr QLatin1StringView GroupId{"group_id"};
    // Item name -> new z order as text.
    static constexpr QLatin1StringView OrderNumberChangedElements{"order_number_changed_elements"};

    // ---- Page keys ----

    static constexpr QLatin1StringView PageId{"page_id"};
    static constexpr QLatin1StringView PreviousPageId{"previous_page_id"};
    static constexpr QLatin1StringView NextPageId{"next_page_id"};
    static constexpr QLatin1StringView CopiedPageId{"copied_page_id"};
    static constexpr QLatin1StringView NewPageId{"new_page_id"};
    static constexpr QLatin1StringView NewPage{"new_page"};
    static constexpr QLatin1StringView PageIds{"pageIds"};
    static constexpr QLatin1StringView SnapshotPath{"snapshot_path"};

    // ---- Room snapshot files ----

    // {"sequence_number": text, "data": [{"page": {...}, "elements": [...], "groups": [...]}]}
    static constexpr QLatin1StringView SnapshotData{"data"};
    static constexpr QLatin1StringView SnapshotPage{"page"};
    // The page's place in the snapshot, from 1, as decimal text.
    static constexpr QLatin1StringView PageOrderNumber{"page_order_number"};

    // ---- Other keys ----

    // The member a kickOut removes.
    static constexpr QLatin1StringView MemberId{"member_id"};
    // markUserStatus: 0 removes the marking member's mark, anything else sets it.
    static constexpr QLatin1StringView Status{"status"};
    static constexpr QLatin1StringView ElementIds{"element_ids"};

    // ---- Envelopes ----

    // Queue notification envelope: the message text, its topic and, on FIFO topics, the number.
    static constexpr QLatin1StringView EnvelopeMessage{"Message"};
    static constexpr QLatin1StringView EnvelopeTopicArn{"TopicArn"};
    static constexpr QLatin1StringView EnvelopeSequenceNumber{"SequenceNumber"};
    // FIFO topics end in this, compared case-sensitively.
    static constexpr QLatin1StringView FifoTopicSuffix{".fifo"};
    // Delta reply entries: {"message": text, "sequence_number": text}.
    static constexpr QLatin1StringView DeltaMessage{"message"};

    // ---- Event names, in the order of their dispatch index ----

    static constexpr QLatin1StringView AddItems{"addItems"};
    static constexpr QLatin1StringView UpdateItems{"updateItems"};
    static constexpr QLatin1StringView DelItems{"delItems"};
    static constexpr QLatin1StringView ClearItems{"clearItems"};
    static constexpr QLatin1StringView GroupItems{"groupItems"};
    static constexpr QLatin1StringView UngroupItems{"ungroupItems"};
    static constexpr QLatin1StringView AddPage{"addPage"};
    static constexpr QLatin1StringView CopyPage{"copyPage"};
    static constexpr QLatin1StringView UpdatePage{"updatePage"};
    static constexpr QLatin1StringView InsertPage{"insertPage"};
    static constexpr QLatin1StringView ClearPage{"clearPage"};
    static constexpr QLatin1StringView DelPage{"delPage"};
    static constexpr QLatin1StringView ResetRoom{"resetRoom"};
    static constexpr QLatin1StringView KickOut{"kickOut"};
    static constexpr QLatin1StringView MarkUserStatus{"markUserStatus"};
};
