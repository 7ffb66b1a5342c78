import QtQuick
import QtTest
import "qrc:/qml/Mirvale/MemberListViews/MVLMemberRules.js" as Rules

// The participants panel's rules as tables: names and avatar letters, the panel's order, the
// counters and the raise order, and the host's editing switches at the limit.
TestCase {
    name: "MemberRules"

    function test_names_data() {
        return [
            { tag: "plain", name: "Ada", shown: "Ada", letter: "A" },
            { tag: "blank", name: "   ", shown: "User", letter: "U" },
            { tag: "empty", name: "", shown: "User", letter: "U" },
            { tag: "missing", name: undefined, shown: "User", letter: "U" },
            { tag: "lower case", name: "zoë", shown: "zoë", letter: "z" },
            { tag: "emoji first", name: "\u{1F600}Sam", shown: "\u{1F600}Sam", letter: "\u{1F600}" },
            { tag: "lone high surrogate", name: "\uD83Dx", shown: "\uD83Dx", letter: "\uD83D" },
            { tag: "markup kept as text", name: "<b>Eve</b>", shown: "<b>Eve</b>", letter: "<" }
        ]
    }

    function test_names(data) {
        compare(Rules.displayName(data.name), data.shown)
        compare(Rules.initial(data.name), data.letter)
    }

    function test_roles_data() {
        return [
            { tag: "host", host: true, self: false, text: "Host" },
            { tag: "self", host: false, self: true, text: "Me" },
            { tag: "both", host: true, self: true, text: "Host, Me" },
            { tag: "neither", host: false, self: false, text: "" }
        ]
    }

    function test_roles(data) {
        compare(Rules.roleText(data.host, data.self), data.text)
    }

    function test_avatarSources_data() {
        return [
            { tag: "https", url: "https://example.org/a.png", loads: true },
            { tag: "http", url: "http://127.0.0.1:8080/a.png", loads: true },
            { tag: "upper-case scheme", url: "HTTPS://example.org/a.png", loads: true },
            { tag: "local file", url: "file:///etc/passwd", loads: false },
            { tag: "resource", url: "qrc:/image/logo_watermark.png", loads: false },
            { tag: "data", url: "data:image/png;base64,AAAA", loads: false },
            { tag: "no host", url: "https://", loads: false },
            { tag: "empty", url: "", loads: false }
        ]
    }

    function test_avatarSources(data) {
        compare(Rules.isLoadableImage(data.url), data.loads)
    }

    function member(id, props) {
        return Object.assign({ objectName: id, clientName: id, isSelf: false, isHost: false, isPinned: false,
                               isHandRaised: false, raiseHandTime: "", isCamOpened: false, isOnline: true,
                               isTeacher: false, isEditable: false }, props)
    }

    // Each row: members (with what sets them apart) and the order the panel lists them in.
    function test_order_data() {
        return [
            { tag: "self before host", members: [member("h", { isHost: true }), member("me", { isSelf: true })],
              order: ["me", "h"] },
            { tag: "host before pinned", members: [member("p", { isPinned: true }), member("h", { isHost: true })],
              order: ["h", "p"] },
            { tag: "pinned before raised hand",
              members: [member("r", { isHandRaised: true, raiseHandTime: "5" }), member("p", { isPinned: true })],
              order: ["p", "r"] },
            { tag: "earlier raise first",
              members: [member("late", { isHandRaised: true, raiseHandTime: "1700000000900" }),
                        member("early", { isHandRaised: true, raiseHandTime: "1700000000100" })],
              order: ["early", "late"] },
            { tag: "raise times compare as numbers",
              members: [member("ten", { isHandRaised: true, raiseHandTime: "10" }),
                        member("nine", { isHandRaised: true, raiseHandTime: "9" })],
              order: ["nine", "ten"] },
            { tag: "raised before camera",
              members: [member("c", { isCamOpened: true }), member("r", { isHandRaised: true, raiseHandTime: "1" })],
              order: ["r", "c"] },
            { tag: "camera before online",
              members: [member("o"), member("c", { isCamOpened: true, isOnline: false })],
              order: ["c", "o"] },
            { tag: "online before offline",
              members: [member("a", { isOnline: false }), member("z")],
              order: ["z", "a"] },
            { tag: "names in upper case",
              members: [member("b", { clientName: "bob" }), member("A", { clientName: "Carl" }),
                        member("a", { clientName: "alice" })],
              order: ["a", "b", "A"] }
        ]
    }

    function test_order(data) {
        compare(Rules.sorted(data.members).map(m => m.objectName), data.order)
    }

    function test_sections() {
        const members = [member("t1", { isTeacher: true }), member("t2", { isTeacher: true, isOnline: false }),
                         member("s1"), member("s2", { isOnline: false })]
        compare(Rules.sectionMembers(members, "All").map(m => m.objectName), ["s1", "t1"])
        compare(Rules.sectionMembers(members, "Teachers").map(m => m.objectName), ["t1", "t2"])
        compare(Rules.sectionMembers(members, "Students").map(m => m.objectName), ["s1", "s2"])
    }

    function test_counts() {
        const members = [
            member("me", { isSelf: true, isTeacher: true }),
            member("t", { isTeacher: true, isOnline: false }),
            member("s1", { isHandRaised: true, raiseHandTime: "300" }),
            member("s2", { isHandRaised: true, raiseHandTime: "100", isOnline: false }),
            member("s3", { isHandRaised: true, raiseHandTime: "200" }),
            member("s4")
        ]
        const counts = Rules.count(members)
        compare(counts.self.objectName, "me")
        compare(counts.online, 4)
        compare(counts.teachers, 2)
        compare(counts.teachersOnline, 1)
        compare(counts.students, 4)
        compare(counts.studentsOnline, 3)
        compare(counts.raised, 3)
        compare(counts.orders, { s2: 1, s3: 2, s1: 3 })
    }

    function test_countsWithoutMembers() {
        const counts = Rules.count([])
        compare(counts.self, null)
        compare(counts.online, 0)
        compare(counts.raised, 0)
        compare(counts.orders, {})
    }

    // The host and up to 250 others may all edit; one more is refused with the limit named.
    function test_editableAll_data() {
        return [
            { tag: "2 members", count: 2, refused: false },
            { tag: "251 members", count: 251, refused: false },
            { tag: "252 members", count: 252, refused: true },
            { tag: "1000 members", count: 1000, refused: true }
        ]
    }

    function test_editableAll(data) {
        const decision = Rules.editableAll(data.count)
        compare(decision.refused, data.refused)
        compare(decision.message, data.refused ? "Can not editable over 250 people" : "")
    }

    // A right can always be taken back; only grants stop at the limit; the host has no badge.
    function test_editableToggle_data() {
        return [
            { tag: "grant below limit", editable: false, host: false, count: 249, action: "grant" },
            { tag: "grant at limit", editable: false, host: false, count: 250, action: "refuse" },
            { tag: "grant over limit", editable: false, host: false, count: 260, action: "refuse" },
            { tag: "revoke below limit", editable: true, host: false, count: 3, action: "revoke" },
            { tag: "revoke at limit", editable: true, host: false, count: 250, action: "revoke" },
            { tag: "host", editable: false, host: true, count: 0, action: "none" }
        ]
    }

    function test_editableToggle(data) {
        const m = member("m", { isEditable: data.editable, isHost: data.host })
        compare(Rules.editableToggle(m, data.count), data.action)
    }
}
