import QtQuick
import Mirvale
import Mirvale.Controls
import Mirvale.Models
import "MVLToolPopRules.js" as Rules

// The insert pop: sticky notes, shapes (through the shape pop), the illustration and 3D
// libraries, templates, tables (through the table size pop) and revealers.
MVLAnimatedItem {
    id: _pop

    property Item editor: Mirvale.editor
    readonly property real unit: MVLStyle.uiScaleFactor
    readonly property bool isRoomClient: !!editor && editor.isRoomClient === true
    readonly property bool usingThreeD: envFlag("using.threeD")
    readonly property bool usingTable: envFlag("using.table")
    readonly property alias geoPop: _geoPop
    readonly property alias tablePop: _tablePop
    readonly property int columns: 5
    // Counted from the buttons themselves, so a button's condition is written once.
    readonly property int visibleButtonCount: Rules.shownCount(_grid.children)

    signal aboutToOpenTemplateFiles()
    signal aboutToOpenIllustrationLibrary()
    signal aboutToOpenThreeDModel()

    width: Math.min(columns, visibleButtonCount) * 72 * unit
           + (Math.min(columns, visibleButtonCount) + 1) * 12 * unit
    height: Rules.gridRows(visibleButtonCount, columns) * 72 * unit
            + (Rules.gridRows(visibleButtonCount, columns) + 1) * 12 * unit

    function envFlag(key) {
        const value = MVLContext.envDeviceChoice(key, false)
        return value === true || String(value).toLowerCase() === "true"
    }

    function hideSubPops() {
        _geoPop.visible = false
        _tablePop.visible = false
    }

    function toggleSubPop(pop, other) {
        other.visible = false
        pop.x = (width - pop.width) / 2
        pop.y = -pop.height - 16 * unit
        pop.visible = !pop.visible
    }

    function insertMemo() {
        hideSubPops()
        if (editor.memoEditor && editor.memoEditor.visible)
            return
        editor.closeAllPop()
        editor.mode = MVLStyle.memoMode
        editor.insertMemo()
    }

    function insertRevealer() {
        close()
        editor.mode = MVLStyle.selectMode
        editor.insertRevealer({
            lineWidth: 3,
            lineColor: "black",
            fillColor: "black",
            lineCap: MVLShapeModel.LineCapRound,
            lineJoin: MVLShapeModel.LineJoinRound
        })
    }

    function insertShape(tag, edges) {
        close()
        editor.mode = MVLStyle.selectMode
        if (tag === "line") {
            return editor.insertLine({
                lineWidth: MVLStyle.widthArray[0],
                lineColor: "black",
                lineCap: MVLShapeModel.LineCapFlat,
                lineJoin: MVLShapeModel.LineJoinMiter
            })
        }
        return editor.insertShape(tag, edges, {
            lineWidth: MVLStyle.widthArray[0],
            lineColor: "black",
            fillColor: "transparent",
            lineCap: MVLShapeModel.LineCapRound,
            lineJoin: MVLShapeModel.LineJoinRound
        })
    }

    function insertTable(rows, columns) {
        close()
        editor.mode = MVLStyle.selectMode
        return editor.insertTable(rows, columns)
    }

    onIsOpenChanged: {
        if (!isOpen)
            hideSubPops()
    }
    onVisibleChanged: {
        if (!visible)
            hideSubPops()
    }

    MVLToolPopBackground {
        anchors.fill: parent
    }

    Grid {
        id: _grid
        anchors.centerIn: parent
        columns: _pop.columns
        spacing: 12 * _pop.unit

        MVLToolPopButton {
            objectName: "memoButton"
            iconName: "memo"
            tipText: qsTr("Sticky notes")
            onClicked: _pop.insertMemo()
        }
        MVLToolPopButton {
            objectName: "shapesButton"
            iconName: "Geo_2D"
            tipText: qsTr("2D and 3D shapes")
            selected: _geoPop.visible
            onClicked: _pop.toggleSubPop(_geoPop, _tablePop)
        }
        MVLToolPopButton {
            objectName: "illustrationButton"
            iconName: "illustration_library"
            tipText: qsTr("illustration library")
            onClicked: {
                _pop.close()
                _pop.aboutToOpenIllustrationLibrary()
            }
        }
        MVLToolPopButton {
            objectName: "threeDLibraryButton"
            iconName: "3d_library"
            tipText: qsTr("3D Library")
            shown: _pop.usingThreeD
            enabled: Mirvale.isLocalEditing
            onClicked: {
                _pop.close()
                _pop.aboutToOpenThreeDModel()
            }
        }
        MVLToolPopButton {
            objectName: "templatesButton"
            iconName: "import_template"
            tipText: qsTr("Templates")
            shown: !_pop.isRoomClient
            onClicked: {
                _pop.close()
                _pop.aboutToOpenTemplateFiles()
            }
        }
        MVLToolPopButton {
            objectName: "tableButton"
            iconName: "import_table"
            shown: _pop.usingTable
            selected: _tablePop.visible
            onClicked: _pop.toggleSubPop(_tablePop, _geoPop)
        }
        MVLToolPopButton {
            objectName: "revealerButton"
            iconName: "revealer"
            tipText: qsTr("Revealer")
            onClicked: _pop.insertRevealer()
        }
    }

    MVLToolInsertGeoPop {
        id: _geoPop
        objectName: "insertGeoPop"
        onShapeSelected: function (tag, edges) { _pop.insertShape(tag, edges) }
    }

    MVLToolInsertTablePop {
        id: _tablePop
        objectName: "insertTablePop"
        onSizeSelected: function (r, c) { _pop.insertTable(r, c) }
    }
}
