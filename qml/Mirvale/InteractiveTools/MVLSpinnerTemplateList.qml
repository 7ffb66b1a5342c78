import QtQuick
import QtQuick.Controls.Basic
import Mirvale
import Mirvale.Controls

// The template chooser below the wheel: the chosen template's name, and a list of all of them
// that opens upwards; the user's templates have an edit icon, and the last entry adds one.
Item {
    id: _list

    property var spinner
    readonly property real unit: MVLStyle.uiScaleFactor
    readonly property bool isOpen: _popup.opened

    width: 480 * unit
    height: 64 * unit

    function open() {
        _popup.open()
    }

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: "#f2f2f2"
        opacity: _list.enabled ? 1 : 0.5
        Text {
            anchors.fill: parent
            anchors.leftMargin: 32 * _list.unit
            anchors.rightMargin: 32 * _list.unit
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            text: _list.spinner.currentTemplate.name
            font.pixelSize: 28 * _list.unit
            color: "#333333"
        }
        MouseArea {
            objectName: "spinnerTemplateButton"
            anchors.fill: parent
            onClicked: _popup.opened ? _popup.close() : _popup.open()
        }
    }

    Popup {
        id: _popup

        objectName: "spinnerTemplatePopup"
        width: _list.width
        height: Math.min(_entries.contentHeight, 560 * _list.unit) + 2 * padding
        y: -height - 8 * _list.unit
        padding: 8 * _list.unit
        background: Rectangle {
            radius: 16 * _list.unit
            color: "white"
            border.color: "#e0e0e0"
        }

        ListView {
            id: _entries

            anchors.fill: parent
            clip: true
            model: _list.spinner.templateData

            delegate: Item {
                id: _entry

                readonly property bool isAddEntry: index === _list.spinner.templateData.length - 1
                readonly property bool isEditable: !isAddEntry && !_list.spinner.isBuiltInName(modelData.name)

                objectName: "spinnerTemplate_" + index
                width: ListView.view.width
                height: 56 * _list.unit
                enabled: !isAddEntry || _list.spinner.templateData.length <= 10

                Rectangle {
                    anchors.fill: parent
                    radius: 8 * _list.unit
                    color: index === _list.spinner.currentTemplateIndex ? "#1a4a6ee4" : "transparent"
                }
                Text {
                    anchors.left: parent.left
                    anchors.leftMargin: 24 * _list.unit
                    anchors.right: _edit.left
                    anchors.verticalCenter: parent.verticalCenter
                    elide: Text.ElideRight
                    text: _entry.isAddEntry ? qsTr("Add template") + " +" : modelData.name
                    font.pixelSize: 24 * _list.unit
                    color: _entry.isAddEntry ? (_entry.enabled ? "#4a6ee4" : "#b3b3b3") : "#333333"
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        if (_entry.isAddEntry) {
                            _popup.close()
                            _list.spinner.openEditor("")
                        } else if (_list.spinner.selectTemplate(index)) {
                            _popup.close()
                        }
                    }
                }
                MVLIconImage {
                    id: _edit

                    objectName: "spinnerTemplateEdit_" + index
                    anchors.right: parent.right
                    anchors.rightMargin: 16 * _list.unit
                    anchors.verticalCenter: parent.verticalCenter
                    width: 32 * _list.unit
                    height: width
                    visible: _entry.isEditable
                    pictureName: "widget/list_edit"
                    MouseArea {
                        anchors.fill: parent
                        onClicked: {
                            _popup.close()
                            _list.spinner.openEditor(modelData.name)
                        }
                    }
                }
            }
        }
    }
}
