import QtQuick
import Mirvale
import Qt5Compat.GraphicalEffects

// The menu button of a revealer cover, inside its top-right corner: a click selects the cover
// and opens or closes its side toolbar.
Item {
    id: _self

    property Item modelView: parent
    readonly property var itemModel: modelView ? modelView.model : null

    // Whether the current user may use the button: locally always, in a room when the member
    // may edit.
    function mayEdit() {
        if (Mirvale.isLocalEditing)
            return true
        const cloud = Mirvale.cloud
        const member = cloud ? cloud.member(cloud.memberId) : null
        return member ? member.isEditable : false
    }

    function activate() {
        if (!itemModel || !enabled || !mayEdit())
            return
        const canvas = Mirvale.canvas
        if (!canvas) {
            modelView.sideToolBarActivated = !modelView.sideToolBarActivated
            return
        }
        canvas.trySelectItems([itemModel], function (granted) {
            if (granted)
                _self.modelView.sideToolBarActivated = !_self.modelView.sideToolBarActivated
        })
    }

    visible: !Mirvale.isOnSnapshotView
    enabled: itemModel ? !itemModel.isLocked && itemModel.groupName === "" : false
    width: 52
    height: 52
    x: modelView ? modelView.width - width - 4 : 0
    y: 4

    Rectangle {
        id: _face
        anchors.fill: parent
        radius: width / 2
        color: "white"
        Image {
            anchors.centerIn: parent
            width: parent.width * 0.6
            height: width
            sourceSize: Qt.size(64, 64)
            source: _tap.pressed ? "qrc:/image/button/more_select.svg"
                                 : "qrc:/image/button/more_normal.svg"
        }
    }
    DropShadow {
        anchors.fill: _face
        source: _face
        z: -1
        horizontalOffset: 0
        verticalOffset: 2
        radius: 8
        color: "#33000000"
    }
    TapHandler {
        id: _tap
        onTapped: _self.activate()
    }
}
