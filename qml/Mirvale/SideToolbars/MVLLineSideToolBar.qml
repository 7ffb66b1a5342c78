import QtQuick
import Mirvale
import Mirvale.Controls

// The side toolbar of lines: line colour, width and style (dash pattern and arrow tips), Lock,
// Delete and More.
MVLStrokeColorEdits {
    id: _bar

    readonly property alias lineStyle: _lineStyle
    readonly property alias lineStylePop: _lineStylePop
    readonly property alias thicknessPop: _thicknessPopItem

    preferredWidth: 360 * unit
    // Lines keep every button in presentation mode.
    compactInPresentation: false
    showLock: true
    showDelete: true
    usesShapeAnalytics: false
    moreTipText: qsTr("Select")
    colorPop: _colorPop

    function toggleThickness() {
        _thickness.currentThickness = model ? Math.round(model.lineWidth) : 0
        placeSubPop(_thicknessPopItem, _widthButton)
        toggleSubPop(_thicknessPopItem)
    }

    function toggleLineStyle() {
        placeSubPop(_lineStylePop, _styleButton)
        toggleSubPop(_lineStylePop)
    }

    MVLSideColorButton {
        id: _lineButton

        objectName: "lineColorButton"
        tipText: qsTr("Line color")
        isOutline: true
        swatchColor: _bar.model ? _bar.model.lineColor : "transparent"
        checked: _bar.isPopOpen(_colorPop)
        onClicked: _bar.toggleColorPop(false, MVLStyle.standardColorModel, _lineButton)
    }
    MVLSideToolButton {
        id: _widthButton

        objectName: "lineWeightButton"
        iconName: "stroke"
        tipText: qsTr("Line weight")
        selected: _bar.isPopOpen(_thicknessPopItem)
        onClicked: _bar.toggleThickness()
    }
    MVLSideToolButton {
        id: _styleButton

        objectName: "lineStyleButton"
        iconName: "edit_menu_line_style"
        tipText: qsTr("Line style")
        selected: _bar.isPopOpen(_lineStylePop)
        onClicked: _bar.toggleLineStyle()
    }
    MVLSideSeparator {
    }

    pops: [
        MVLSideColorPop {
            id: _colorPop

            objectName: "colorPop"
            onColorChosen: (color, isCloseNeeded) => _bar.applyColor(color, isCloseNeeded)
        },
        MVLAnimatedItem {
            id: _thicknessPopItem

            objectName: "thicknessPop"
            width: 306 * _bar.unit
            height: 64 * _bar.unit

            Rectangle {
                anchors.fill: parent
                radius: height / 2
                color: "white"
                border.color: "#19000000"
            }
            MVLThicknessToolbar {
                id: _thickness

                anchors.fill: parent
                onSelectedThincknessChanged: thickness => {
                    _bar.applyLineWidth(thickness)
                    _bar.closePop(_thicknessPopItem)
                }
            }
        },
        MVLAnimatedItem {
            id: _lineStylePop

            objectName: "lineStylePop"
            width: 232 * _bar.unit
            height: 128 * _bar.unit

            Rectangle {
                anchors.fill: parent
                radius: height / 8
                color: "white"
                border.color: "#19000000"
            }
            // Stays open after a choice, so that dash and tips can be set one after the other.
            MVLLineStyleToolbar {
                id: _lineStyle

                anchors.fill: parent
                currentDashPattern: _bar.model ? _bar.model.dashPattern : []
                currentStartShapeType: _bar.model ? _bar.model.startTip : 0
                currentEndShapeType: _bar.model ? _bar.model.endTip : 0
                onSelectedDashPatternChanged: pattern => _bar.applyDashPattern(pattern)
                onSelectedArrowTypeChanged: (startTip, endTip) => _bar.applyTips(startTip, endTip)
            }
        }
    ]
}
