import QtQuick
import Mirvale
import Mirvale.Controls
import Mirvale.GraphicalEffects
import Mirvale.Views

// The alignment bar of a selection of several items: six alignments in two rows, a vertical
// separator, and the two uniform distributions (which need three items or more). It stays open
// after a choice so that several rules can follow one another.
MVLAnimatedItem {
    id: _align

    // The owning side toolbar (the parent by default).
    property Item owner: parent
    // The x of the bar's centre in the owner's coordinates.
    property real posX: 0
    readonly property real unit: MVLStyle.uiScaleFactor
    readonly property int selectedCount: Mirvale.selection ? Mirvale.selection.count : 0

    width: 240 * unit
    height: 112 * unit
    z: 10

    function choose(rule) {
        if (Mirvale.editor)
            Mirvale.editor.alignSelectedItems(rule)
    }

    function aboutToOpen() {
        const base = owner ? MVLStyle.alignToolbarBottom(_align, owner) : 0
        startX = posX - width / 2
        endX = startX
        startY = base
        endY = base + 16 * unit
        open()
    }

    function hide() {
        close()
    }

    component AlignButton: MVLSideToolButton {
        property int rule
        width: 56 * _align.unit
        height: 48 * _align.unit
        onClicked: _align.choose(rule)
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
    }

    DropShadow {
        anchors.fill: _back
        source: _back
        horizontalOffset: 3
        verticalOffset: 3
        radius: 10
        samples: 21
        color: "#19000000"
    }

    Rectangle {
        id: _back
        anchors.fill: parent
        radius: 16 * _align.unit
        color: "white"
    }

    Row {
        anchors.centerIn: parent
        spacing: 4 * _align.unit

        Grid {
            columns: 3
            spacing: 4 * _align.unit

            AlignButton {
                objectName: "alignLeftButton"
                iconName: "alignment_left"
                tipText: qsTr("Align Left")
                rule: MVLCanvasView.AlignLeft
            }
            AlignButton {
                objectName: "alignHCenterButton"
                iconName: "alignment_horizontal_center"
                tipText: qsTr("Align Horizontal Center")
                rule: MVLCanvasView.AlignHCenter
            }
            AlignButton {
                objectName: "alignRightButton"
                iconName: "alignment_right"
                tipText: qsTr("Align Right")
                rule: MVLCanvasView.AlignRight
            }
            AlignButton {
                objectName: "alignTopButton"
                iconName: "alignment_up"
                tipText: qsTr("Align Top")
                rule: MVLCanvasView.AlignTop
            }
            AlignButton {
                objectName: "alignVCenterButton"
                iconName: "alignment_vertical_center"
                tipText: qsTr("Align Vertical Center")
                rule: MVLCanvasView.AlignVCenter
            }
            AlignButton {
                objectName: "alignBottomButton"
                iconName: "alignment_bottom"
                tipText: qsTr("Align Bottom")
                rule: MVLCanvasView.AlignBottom
            }
        }

        MVLSideToolSeparator {
            height: 100 * _align.unit
        }

        Column {
            spacing: 4 * _align.unit

            AlignButton {
                objectName: "distributeHButton"
                iconName: "distribute_horizontal_spacing"
                tipText: qsTr("Distribute Horizontal Uniformly")
                rule: MVLCanvasView.DistHUniform
                enabled: _align.selectedCount > 2
            }
            AlignButton {
                objectName: "distributeVButton"
                iconName: "distribute_vertical_spacing"
                tipText: qsTr("Distribute Vertical Uniformly")
                rule: MVLCanvasView.DistVUniform
                enabled: _align.selectedCount > 2
            }
        }
    }
}
