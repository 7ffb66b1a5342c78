import QtQuick
import Mirvale
import "MVLMemberRules.js" as Rules

// One section of the participants panel: a title that may fold the section and a row per
// member, in the panel's order.
Column {
    id: _section

    enum Characters {
        All,
        Teachers,
        Students
    }

    property string titleText: ""
    property bool canFold: false
    property bool isFolded: false
    property int character: MVLMemberSection.All
    // The room's members (MVLMember list) this section picks from.
    property var model: []
    property Item listView: null

    readonly property real _unit: MVLStyle.uiScaleFactor
    readonly property var members: Rules.sectionMembers(model ? model : [],
        character === MVLMemberSection.Teachers ? "Teachers"
        : character === MVLMemberSection.Students ? "Students" : "All")
    readonly property alias rows: _rows

    width: 400 * _unit

    Item {
        width: parent.width
        height: 40 * _section._unit
        visible: _section.titleText !== ""

        Text {
            objectName: "sectionTitle"
            anchors.verticalCenter: parent.verticalCenter
            text: (_section.canFold ? (_section.isFolded ? "\u25B8 " : "\u25BE ") : "") + _section.titleText
            font.pixelSize: 16 * _section._unit
            color: "#595959"
        }

        TapHandler {
            enabled: _section.canFold
            onTapped: _section.isFolded = !_section.isFolded
        }
    }

    Repeater {
        id: _rows

        model: _section.isFolded ? [] : _section.members

        MVLMemberInfo {
            required property var modelData
            model: modelData
            listView: _section.listView
        }
    }
}
