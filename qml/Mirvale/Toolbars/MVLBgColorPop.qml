import QtQuick
import QtQuick.Controls.Basic
import Mirvale
import Mirvale.Controls
import Mirvale.GraphicalEffects
import Mirvale.Models

// The page background pop: the background styles, the fixed and the user's own colours, and the
// way to the background images. Every choice goes through the editor, so it is recorded and
// shared like any other edit, and closes the pop.
MVLAnimatedItem {
    id: _pop

    property var editor: Mirvale.editor
    readonly property real _unit: MVLStyle.uiScaleFactor
    property alias model: _swatches.customBgColorModel
    property alias customBgColorModel: _swatches.customBgColorModel
    property alias customBgColorList: _swatches.customBgColorList
    property alias maxCustomizedCount: _swatches.maxCustomizedCount
    property alias swatches: _swatches
    property alias imageImportView: _imageView
    readonly property var styleList: [
        { style: MVLPageModel.StyleNone, icon: "StyleNone.svg" },
        { style: MVLPageModel.StyleGrid, icon: "StyleGrid.svg" },
        { style: MVLPageModel.StyleWideRuled, icon: "StyleWideRuled.svg" },
        { style: MVLPageModel.StyleHLine, icon: "StyleHLine.svg" },
        { style: MVLPageModel.StyleSpot, icon: "StyleSpot.svg" },
        { style: MVLPageModel.StyleTriangle, icon: "StyleTriangle.svg" }
    ]

    function hide() {
        _swatches.customColorPop.closeCustomColorPop()
        close()
    }

    function chooseStyle(style) {
        if (editor)
            editor.updateBackgroundStyle(style)
        hide()
    }

    function chooseColor(color) {
        if (editor)
            editor.updateBackgroundColor(color)
        hide()
    }

    function openImageChooser() {
        _swatches.customColorPop.closeCustomColorPop()
        _imageView.open()
    }

    width: 328 * _unit
    height: 300 * _unit
    onVisibleChanged: {
        if (visible)
            _swatches.rebuild()
    }

    DropShadow {
        anchors.fill: _background
        source: _background
        radius: 16
        samples: 33
        color: "#33000000"
    }

    Rectangle {
        id: _background

        anchors.fill: parent
        radius: 16 * _pop._unit
        color: "white"
    }

    // A press anywhere on the pop outside the custom colour pop closes that pop.
    MouseArea {
        anchors.fill: parent
        onPressed: (mouse) => {
            mouse.accepted = false
            if (_swatches.customColorPop.visible)
                _swatches.closeColorPop()
        }
    }

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 16 * _pop._unit
        spacing: 8 * _pop._unit

        Grid {
            anchors.horizontalCenter: parent.horizontalCenter
            columns: 5

            Repeater {
                model: _pop.styleList

                delegate: Item {
                    id: _styleCell

                    required property var modelData

                    objectName: "style_" + modelData.icon.replace(".svg", "")
                    width: 56 * _pop._unit
                    height: 52 * _pop._unit

                    Image {
                        anchors.centerIn: parent
                        source: "qrc:/image/background/bg_icon_" + _styleCell.modelData.icon
                        sourceSize: Qt.size(36 * _pop._unit, 36 * _pop._unit)
                    }

                    MouseArea {
                        anchors.fill: parent
                        acceptedButtons: Qt.LeftButton | Qt.RightButton
                        // A right click (a pen's long press) does nothing here.
                        onClicked: (mouse) => {
                            if (mouse.button === Qt.LeftButton)
                                _pop.chooseStyle(_styleCell.modelData.style)
                        }
                    }
                }
            }
        }

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 280 * _pop._unit
            height: 1
            color: MVLStyle.penPopLineBorderColor
        }

        MVLBgColorSwatches {
            id: _swatches

            anchors.horizontalCenter: parent.horizontalCenter
            colorPopSide: "left"
            onColorChosen: (value) => _pop.chooseColor(value)
        }

        XRoundColorButton {
            objectName: "selectImage"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 264 * _pop._unit
            height: 44 * _pop._unit
            style: styles.defaultBlue
            text: qsTr("Select image")
            onClicked: _pop.openImageChooser()
        }
    }

    MVLBgImageImportView {
        id: _imageView

        title: qsTr("Background Image")
        editor: _pop.editor
        onAboutToSelect: (url, isDefaultBgImage) => {
            if (_pop.editor)
                _pop.editor.updateBackgroundImage(url, isDefaultBgImage)
            _pop.hide()
        }
        onAboutToLeave: _pop.hide()
    }
}
