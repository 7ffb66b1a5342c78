import QtQuick
import Mirvale
import Mirvale.Controls

// The side toolbar of rectangles, ovals, polygons and vector images (and, through `isTable`,
// of tables): fill and line colour, line width, Lock, Delete and More.
MVLStrokeColorEdits {
    id: _bar

    // Tables: no presentation variant, no MVCopy, and the colour pop slides from above the bar.
    property bool isTable: false
    readonly property alias fillButton: _fillButton
    readonly property alias lineButton: _lineButton
    readonly property alias thicknessPop: _thicknessPop

    preferredWidth: (canFill ? 359 : 301) * unit
    compactInPresentation: !isTable
    showLock: isTable || !isPresentationMode
    showDelete: isTable || !isPresentationMode
    showInfiniteClone: !isTable
    colorPopSlidesFromAbove: isTable
    colorPop: _colorPop

    // The outline of a fillable shape may be made transparent too.
    function linePresetModel() {
        return canFill ? MVLStyle.fillColorModel : MVLStyle.standardColorModel
    }

    function toggleThickness() {
        _thicknessPop.currentThickness = model ? Math.round(model.lineWidth) : 0
        placeSubPop(_thicknessPopItem, _widthButton)
        toggleSubPop(_thicknessPopItem)
    }

    MVLSideColorButton {
        id: _fillButton

        objectName: "fillColorButton"
        tipText: qsTr("Fill color")
        visible: _bar.canFill && (_bar.isTable || !_bar.isPresentationMode)
        swatchColor: _bar.model && _bar.canFill ? _bar.model.fillColor : "transparent"
        checked: _bar.isPopOpen(_colorPop) && _colorPop.mode === _bar.shapeFillMode
        onClicked: _bar.toggleColorPop(true, MVLStyle.fillColorModel, _fillButton)
    }
    MVLSideColorButton {
        id: _lineButton

        objectName: "lineColorButton"
        tipText: qsTr("Line color")
        isOutline: true
        visible: _bar.isTable || !_bar.isPresentationMode
        swatchColor: _bar.model ? _bar.model.lineColor : "transparent"
        checked: _bar.isPopOpen(_colorPop) && _colorPop.mode === _bar.shapeFrameMode
        onClicked: _bar.toggleColorPop(false, _bar.linePresetModel(), _lineButton)
    }
    MVLSideToolButton {
        id: _widthButton

        objectName: "lineWeightButton"
        iconName: "stroke"
        tipText: qsTr("Line weight")
        visible: _bar.isTable || !_bar.isPresentationMode
        selected: _bar.isPopOpen(_thicknessPopItem)
        onClicked: _bar.toggleThickness()
    }
    MVLSideSeparator {
        visible: _bar.isTable || !_bar.isPresentationMode
    }

    // ---- sub-pops (outside the button rows) ----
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
                id: _thicknessPop

                anchors.fill: parent
                onSelectedThincknessChanged: thickness => {
                    _bar.applyLineWidth(thickness)
                    _bar.closePop(_thicknessPopItem)
                }
            }
        }
    ]
}
