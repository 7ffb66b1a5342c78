import QtQuick
import Mirvale
import Mirvale.Multimedia

// The list of cameras: each shown by its description and keyed by its id as text. Hidden while
// there is no camera.
MVLSettingsComboBox {
    id: _box

    // The cameras as the media devices list them.
    property var cameras: []

    model: cameras.map(camera => ({
        id: MVLMultimedia.deviceIdText(camera),
        description: String(camera[MVLMultimedia.cameraNameTag] || "")
    }))
    textRole: "description"
    valueRole: "id"
    visible: count > 0

    contentItem: Text {
        text: _box.displayText
        font: _box.font
        color: MVLStyle.dialogTextColor
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    // Selects the camera of `deviceId`; an id that is not in the list leaves the selection as it
    // is and gives false.
    function selectDevice(deviceId) {
        const index = indexOfValue(deviceId)
        if (index < 0)
            return false
        currentIndex = index
        return true
    }
}
