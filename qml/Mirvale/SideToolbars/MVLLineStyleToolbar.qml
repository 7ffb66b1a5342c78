import QtQuick
import Mirvale
import "LineTips.js" as LineTips

// The line style chooser: solid or dashed in the first row, the four arrow types in the second.
// It shows the item's pattern and tips and sends what the user picks.
Item {
    id: _toolbar

    readonly property real unit: MVLStyle.uiScaleFactor
    property var currentDashPattern: []
    property int currentStartShapeType: LineTips.LineTipNone
    property int currentEndShapeType: LineTips.LineTipNone
    readonly property int arrowType: LineTips.arrowType(currentStartShapeType, currentEndShapeType)
    readonly property int noArrow: LineTips.noArrow
    readonly property int endArrow: LineTips.endArrow
    readonly property int startArrow: LineTips.startArrow
    readonly property int bothArrow: LineTips.bothArrow

    signal selectedDashPatternChanged(var dashPattern)
    signal selectedArrowTypeChanged(int startTip, int endTip)

    implicitWidth: 232 * unit
    implicitHeight: 128 * unit

    readonly property var _dashTypes: [
        { tip: qsTr("Solid"), icon: "edit_menu_line_style_solid", pattern: [] },
        { tip: qsTr("Dashed"), icon: "edit_menu_line_style_dash", pattern: [3, 2] }
    ]
    readonly property var _arrowTypes: [
        { tip: qsTr("Arrow style 1"), icon: "edit_menu_line_style_no_arrow" },
        { tip: qsTr("Arrow style 2"), icon: "edit_menu_line_style_arrow_end" },
        { tip: qsTr("Arrow style 3"), icon: "edit_menu_line_style_arrow_start" },
        { tip: qsTr("Arrow style 4"), icon: "edit_menu_line_style_arrow_both" }
    ]

    Column {
        anchors.centerIn: parent
        spacing: 8 * _toolbar.unit

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8 * _toolbar.unit

            Repeater {
                model: _toolbar._dashTypes

                MVLSideToolButton {
                    required property var modelData
                    required property int index
                    readonly property bool isCurrent: (index === 1) === LineTips.isDashed(_toolbar.currentDashPattern)

                    objectName: "dash" + index
                    source: "qrc:/image/button/" + modelData.icon + (isCurrent ? "_select" : "_normal") + ".svg"
                    tipText: modelData.tip
                    onClicked: _toolbar.selectedDashPatternChanged(modelData.pattern)
                }
            }
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8 * _toolbar.unit

            Repeater {
                model: _toolbar._arrowTypes

                MVLSideToolButton {
                    required property var modelData
                    required property int index
                    readonly property bool isCurrent: index === _toolbar.arrowType

                    objectName: "arrow" + index
                    source: "qrc:/image/button/" + modelData.icon + (isCurrent ? "_select" : "_normal") + ".svg"
                    tipText: modelData.tip
                    onClicked: {
                        const tips = LineTips.tipsOf(index)
                        _toolbar.selectedArrowTypeChanged(tips[0], tips[1])
                    }
                }
            }
        }
    }
}
