import QtQuick

// The participants panel while rooms are not part of the program: an empty, hidden list. The
// dialogs it would show say so in the log; a question is answered as cancelled.
Item {
    id: _memberListView

    // The room's members (the editor binds the cloud's list) and the own member.
    property var memberList: null
    property QtObject model: null
    readonly property bool isGoogleClassroom: false
    readonly property bool isHostMode: false
    readonly property bool isLiveAvailable: false
    property var raiseHandForbiddens: []
    readonly property int editableUpperLimit: 250
    readonly property int onlineNumber: 0
    readonly property int teacherNumber: 0
    readonly property int teacherOnlineNumber: 0
    readonly property int studentNumber: 0
    readonly property int studentOnlineNumber: 0
    readonly property int raiseHandNumber: 0

    visible: false

    function showMessage(message) {
        console.info("[SKIP] MVLMemberListView.showMessage: not built yet")
    }

    // The question is never shown, so its "OK" never runs callback.
    function checkAction(message, callback) {
        console.info("[SKIP] MVLMemberListView.checkAction: not built yet")
        return false
    }
}
