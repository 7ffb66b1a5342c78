import QtQuick
import Mirvale
import "MVLToolPopRules.js" as Rules

// The table size pop: an 8 × 8 grid; the cells from the top-left corner to the one under the
// pointer light up, and a click reports that many rows and columns.
Item {
    id: _pop

    readonly property real unit: MVLStyle.uiScaleFactor
    property int cellWidth: 40
    property int cellHeight: 30
    property int rowCount: 8
    property int columnCount: 8
    // The size under the pointer; 0 × 0 while the pointer is off the grid.
    property int hoverRows: 0
    property int hoverColumns: 0
    readonly property alias grid: _grid

    signal sizeSelected(int r, int c)

    // The size under a point of the grid (in the grid's coordinates).
    function sizeAt(x, y) {
        return Rules.tableSize(x, y, cellWidth * unit, cellHeight * unit, rowCount, columnCount)
    }

    width: (columnCount * cellWidth + 48) * unit
    height: (rowCount * cellHeight + 48) * unit
    visible: false

    MVLToolPopBackground {
        anchors.fill: parent
    }

    Item {
        id: _grid
        objectName: "tableGrid"
        anchors.centerIn: parent
        width: _pop.columnCount * _pop.cellWidth * _pop.unit
        height: _pop.rowCount * _pop.cellHeight * _pop.unit

        Rectangle {
            objectName: "tableHighlight"
            width: _pop.hoverColumns * _pop.cellWidth * _pop.unit
            height: _pop.hoverRows * _pop.cellHeight * _pop.unit
            color: "#804a6ee4"
            visible: _pop.hoverRows > 0 && _pop.hoverColumns > 0
        }

        Repeater {
            model: _pop.rowCount + 1
            Rectangle {
                required property int index
                y: Math.min(index * _pop.cellHeight * _pop.unit, _grid.height - height)
                width: _grid.width
                height: _pop.unit
                color: "black"
            }
        }
        Repeater {
            model: _pop.columnCount + 1
            Rectangle {
                required property int index
                x: Math.min(index * _pop.cellWidth * _pop.unit, _grid.width - width)
                width: _pop.unit
                height: _grid.height
                color: "black"
            }
        }

        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            function track(mouse) {
                const size = _pop.sizeAt(mouse.x, mouse.y)
                _pop.hoverRows = size.rows
                _pop.hoverColumns = size.columns
            }
            onPositionChanged: function (mouse) { track(mouse) }
            onPressed: function (mouse) { track(mouse) }
            onExited: {
                _pop.hoverRows = 0
                _pop.hoverColumns = 0
            }
            onClicked: function (mouse) {
                const size = _pop.sizeAt(mouse.x, mouse.y)
                _pop.sizeSelected(size.rows, size.columns)
            }
        }
    }
}
