import QtQuick
import Mirvale
import Mirvale.Models

// The view of a table: a rectangle with a grid drawn from the model's column and row nodes (the
// right and bottom edge of each column and row, item units) and a text in every cell. While the
// table is the only selected item its inner lines can be dragged; a line stops before a column
// becomes narrower than the model's minimum cell width or a row lower than its minimum height,
// and the new edge is written in one undo step when the line is released.
MVLRectView {
    id: _self

    // The right edges of the columns and the bottom edges of the rows, and the cells' texts
    // row by row, as the model holds them.
    property var rowNodes: []
    property var columnNodes: []
    property var contentTexts: []

    // The canvas that records the resize; tests give their own.
    property var canvas: Mirvale.canvas ?? null
    readonly property bool isOnlySelected: {
        const selection = canvas ? canvas.selection : null
        return !!(selection && model && selection.count === 1 && selection.models[0] === model)
    }

    // A cell took a second press that followed a first one on it within cellPressInterval.
    signal cellPressed(int row, int column)
    readonly property int cellPressInterval: 500
    // The cell of the last press passed on, and when it came (ms since the epoch).
    property int _pressedCell: -1
    property double _pressedAt: 0

    // Whether the cell `index` takes a press that comes at `now`: a first press goes on to the
    // canvas (which selects or moves the table); a second one on the same cell soon after is
    // the cell's, and the press after that starts over.
    function takeCellPress(index, now) {
        const taken = index === _pressedCell && now - _pressedAt <= cellPressInterval
        _pressedCell = taken ? -1 : index
        _pressedAt = taken ? 0 : now
        return taken
    }

    function onApplyFromModel(model) {
        cornerRadius = model.cornerRadius
        lineColor = model.lineColor
        lineWidth = model.lineWidth
        lineJoin = model.lineJoin
        dashPattern = model.dashPattern
        fillColor = model.fillColor
        rowNodes = model.rowNodes
        columnNodes = model.columnNodes
        contentTexts = model.contentTexts
    }

    function onApplyToModel(model) {
        model.cornerRadius = cornerRadius
        model.lineColor = lineColor
        model.lineWidth = lineWidth
        model.lineJoin = lineJoin
        model.dashPattern = dashPattern
        model.fillColor = fillColor
        model.rowNodes = rowNodes
        model.columnNodes = columnNodes
        model.contentTexts = contentTexts
    }

    // Where the inner line `index` of `nodes` may go when dragged to `pos`: `pos` when it stays
    // more than the minimum away from the lines (or edges) on both sides, else null.
    function allowedLinePosition(nodes, index, pos, minBefore, minAfter) {
        const before = index > 0 ? nodes[index - 1] : 0
        const after = nodes[index + 1]
        return pos - before > minBefore && after - pos > minAfter ? pos : null
    }

    function minRowHeight(row) {
        const mins = model ? model.minRowHeights : []
        return row < mins.length ? mins[row] : 0
    }

    // Drags the inner column line `index` towards `pos`; the line stays where it is when `pos`
    // is too close to a neighbour. Returns the line's position.
    function dragColumnLine(index, pos) {
        const min = model ? model.minCellWidth : 0
        const allowed = allowedLinePosition(columnNodes, index, pos, min, min)
        if (allowed !== null) {
            const nodes = Array.from(columnNodes)
            nodes[index] = allowed
            columnNodes = nodes
        }
        return columnNodes[index]
    }

    function dragRowLine(index, pos) {
        const allowed = allowedLinePosition(rowNodes, index, pos, minRowHeight(index), minRowHeight(index + 1))
        if (allowed !== null) {
            const nodes = Array.from(rowNodes)
            nodes[index] = allowed
            rowNodes = nodes
        }
        return rowNodes[index]
    }

    // Writes the dragged nodes to the model in one undo step; a refusal puts the lines back.
    function commitNodes(isColumn) {
        if (!model)
            return
        const nodes = Array.from(isColumn ? columnNodes : rowNodes)
        const title = isColumn ? "Resize cell width" : "Resize cell height"
        const done = function (transaction) {
            if (!_self.model)
                return
            if (!transaction) {
                _self.columnNodes = _self.model.columnNodes
                _self.rowNodes = _self.model.rowNodes
                return
            }
            if (isColumn)
                _self.model.columnNodes = nodes
            else
                _self.model.rowNodes = nodes
        }
        if (canvas)
            canvas.tryUpdateItem(model, title, done)
        else
            done(null)
    }

    // The cells: one text per (row, column), row by row.
    Repeater {
        model: _self.rowNodes.length * _self.columnNodes.length
        delegate: Text {
            required property int index
            readonly property int row: Math.floor(index / _self.columnNodes.length)
            readonly property int column: index % _self.columnNodes.length
            readonly property real cellLeft: column > 0 ? _self.columnNodes[column - 1] : 0
            readonly property real cellTop: row > 0 ? _self.rowNodes[row - 1] : 0
            x: cellLeft + _self.lineWidth
            y: cellTop
            width: Math.max(0, _self.columnNodes[column] - cellLeft - 2 * _self.lineWidth)
            height: Math.max(0, _self.rowNodes[row] - cellTop)
            text: index < _self.contentTexts.length ? _self.contentTexts[index] : ""
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            font.pixelSize: 36

            MouseArea {
                anchors.fill: parent
                onPressed: mouse => {
                    mouse.accepted = _self.takeCellPress(parent.index, Date.now())
                    if (mouse.accepted)
                        _self.cellPressed(parent.row, parent.column)
                }
            }
        }
    }

    // Inner column lines.
    Repeater {
        model: Math.max(0, _self.columnNodes.length - 1)
        delegate: Rectangle {
            id: _columnLine
            required property int index
            x: _self.columnNodes[index] - width / 2
            width: Math.max(1, _self.lineWidth)
            height: _self.height
            color: _self.lineColor
            opacity: _columnDrag.active ? 0.2 : 1
            DragHandler {
                id: _columnDrag
                enabled: _self.isOnlySelected
                target: null
                xAxis.enabled: true
                yAxis.enabled: false
                cursorShape: Qt.SizeHorCursor
                property real startNode: 0
                onActiveChanged: {
                    if (active)
                        startNode = _self.columnNodes[_columnLine.index]
                    else
                        _self.commitNodes(true)
                }
                onTranslationChanged: if (active) _self.dragColumnLine(_columnLine.index, startNode + translation.x)
            }
        }
    }

    // Inner row lines.
    Repeater {
        model: Math.max(0, _self.rowNodes.length - 1)
        delegate: Rectangle {
            id: _rowLine
            required property int index
            y: _self.rowNodes[index] - height / 2
            width: _self.width
            height: Math.max(1, _self.lineWidth)
            color: _self.lineColor
            opacity: _rowDrag.active ? 0.2 : 1
            DragHandler {
                id: _rowDrag
                enabled: _self.isOnlySelected
                target: null
                xAxis.enabled: false
                yAxis.enabled: true
                cursorShape: Qt.SizeVerCursor
                property real startNode: 0
                onActiveChanged: {
                    if (active)
                        startNode = _self.rowNodes[_rowLine.index]
                    else
                        _self.commitNodes(false)
                }
                onTranslationChanged: if (active) _self.dragRowLine(_rowLine.index, startNode + translation.y)
            }
        }
    }

    Connections {
        target: _self.model
        function onRowNodesChanged() { _self.rowNodes = _self.model.rowNodes }
        function onColumnNodesChanged() { _self.columnNodes = _self.model.columnNodes }
        function onContentTextsChanged() { _self.contentTexts = _self.model.contentTexts }
    }
}
