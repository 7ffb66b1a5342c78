import QtQuick
import Mirvale
import Mirvale.Controls

// The small bar beside the spotlight's window: mode, page navigator or fit to screen, settings
// and close. The view places it.
Rectangle {
    id: _bar

    required property Item spotlight
    readonly property real unit: MVLStyle.uiScaleFactor

    width: 80 * unit
    height: _buttons.implicitHeight + 24 * unit
    radius: 16 * unit
    color: "#ffffff"

    // A press on the bar is the bar's own, never a long press for the window.
    MouseArea {
        anchors.fill: parent
    }

    Column {
        id: _buttons

        anchors.centerIn: parent
        spacing: 8 * _bar.unit

        BarButton {
            objectName: "modeButton"
            pictureName: _bar.spotlight.isRevealer ? "tool/spotlight" : "button/revealer"
            tipText: _bar.spotlight.isRevealer ? qsTr("Spotlight") : qsTr("Revealer")
            onClicked: _bar.spotlight.toggleMode()
        }
        BarButton {
            objectName: "pageButton"
            visible: !_bar.spotlight.isRevealer
            pictureName: "button/spotlight/page"
            tipText: qsTr("Page")
            selected: _bar.spotlight.pageNavigator.visible
            onClicked: {
                const show = !_bar.spotlight.pageNavigator.visible
                _bar.spotlight.closePopOuts()
                _bar.spotlight.pageNavigator.visible = show
            }
        }
        BarButton {
            objectName: "fitButton"
            visible: _bar.spotlight.isRevealer
            enabled: _bar.spotlight.canFitToScreen && !_bar.spotlight.fitToScreen
            pictureName: "button/spotlight/fit"
            tipText: qsTr("Fit to screen")
            onClicked: _bar.spotlight.coverScreen()
        }
        BarButton {
            objectName: "settingsButton"
            visible: !_bar.spotlight.isRevealer
            pictureName: "button/menu_settings"
            tipText: qsTr("Settings")
            selected: _bar.spotlight.controlToolbar.visible
            onClicked: {
                const show = !_bar.spotlight.controlToolbar.visible
                _bar.spotlight.closePopOuts()
                _bar.spotlight.controlToolbar.visible = show
            }
        }
        BarButton {
            objectName: "spotlightCloseButton"
            pictureName: "button/control/close"
            tipText: qsTr("Close")
            onClicked: _bar.spotlight.close()
        }
    }

    component BarButton: MVLButton {
        property alias pictureName: _picture.pictureName
        property bool selected: false

        width: 56 * MVLStyle.uiScaleFactor
        height: width
        radius: width / 2
        opacity: enabled ? 1 : 0.4
        color: pressed || selected ? "#e6ecfb" : "transparent"

        MVLIconImage {
            id: _picture

            anchors.centerIn: parent
            width: 32 * MVLStyle.uiScaleFactor
            height: width
            look: parent.pressed || parent.selected ? "select" : "normal"
        }
    }
}
