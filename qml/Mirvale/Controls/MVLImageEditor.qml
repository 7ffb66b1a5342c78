import QtQuick
import QtQuick.Shapes
import Mirvale
import Mirvale.Models

// Crops a picture item in place: the whole source picture is shown so that the current clip
// lies exactly over the item, with a frame on the clip that eight handles resize. Confirming
// crops the source picture to the frame and writes the result in one undo step; a frame that
// still covers the whole picture (no new file) changes nothing.
Item {
    id: _self

    property MVLImageModel model
    readonly property bool isOpened: model !== null && visible
    property var canvas: Mirvale.canvas ?? null
    // The crop frame, in the editor's coordinates (the editor spans the whole source picture).
    property rect frame: Qt.rect(0, 0, 0, 0)
    readonly property real handleSize: 18
    property bool isCropping: false

    property Item _view: null
    property Item _home: null

    signal closed()

    visible: false

    function _selection() { return canvas ? canvas.selection : null }

    function openFor(model) {
        if (!model || (isOpened && model === _self.model))
            return
        const view = canvas ? canvas.findItemView(model) : null
        if (!view)
            return
        if (String(model.sourceUrl) === "") {
            model.sourceClipRect = Qt.rect(0, 0, 1, 1)
            model.sourceUrl = model.url
        }
        _self.model = model
        _view = view
        // The staging layer shares the page's coordinates, so the editor lies over the item.
        _home = parent
        parent = canvas.pageStagingLayer()
        view.visible = false
        const selection = _selection()
        if (selection)
            selection.visible = false
        // The whole picture at the item's scale, shifted so that the clip covers the item.
        const clip = model.sourceClipRect
        const w = view.width / clip.width
        const h = view.height / clip.height
        const origin = view.parent.mapToItem(parent, view.x - clip.x * w, view.y - clip.y * h)
        x = origin.x
        y = origin.y
        width = w
        height = h
        transformOrigin = Item.TopLeft
        rotation = model.rotation
        frame = Qt.rect(clip.x * w, clip.y * h, clip.width * w, clip.height * h)
        visible = true
    }

    // The frame after dragging `handle` ("l", "t", "r", "b" or two of them, e.g. "lt") by
    // (dx, dy); the change is ignored when the frame would become smaller than two handles or
    // larger than the picture, and the result is clamped to the picture.
    function draggedFrame(current, handle, dx, dy) {
        let left = current.x, top = current.y
        let right = current.x + current.width, bottom = current.y + current.height
        if (handle.indexOf("l") >= 0 && left + dx >= 0)
            left += dx
        if (handle.indexOf("t") >= 0 && top + dy >= 0)
            top += dy
        if (handle.indexOf("r") >= 0)
            right += dx
        if (handle.indexOf("b") >= 0)
            bottom += dy
        const minSize = 2 * handleSize
        if (right - left < minSize || bottom - top < minSize || right - left > width || bottom - top > height)
            return current
        left = Math.max(0, left)
        top = Math.max(0, top)
        right = Math.min(width, right)
        bottom = Math.min(height, bottom)
        return Qt.rect(left, top, right - left, bottom - top)
    }

    function confirm() {
        if (!isOpened || isCropping)
            return
        const target = model
        const view = _view
        const clip = Qt.rect(frame.x / width, frame.y / height,
                             Math.min(1, frame.width / width), Math.min(1, frame.height / height))
        const topLeft = mapToItem(view.parent, frame.x, frame.y)
        const rect = Qt.rect(topLeft.x, topLeft.y, frame.width, frame.height)
        isCropping = true
        _busyTask.restart()
        view.sourceClipRect = clip
        const source = target.sourceUrl
        MVLContext.cropImage(source, clip.x, clip.y, clip.width, clip.height, function (result) {
            _self.isCropping = false
            if (String(result ?? "") !== "" && String(result) !== String(target.url) && _self.canvas) {
                _self.canvas.tryUpdateItem(target, "Crop image", function (transaction) {
                    if (!transaction)
                        return
                    target.url = result
                    target.fileName = String(result).split("/").pop()
                    target.position = Qt.point(rect.x, rect.y)
                    target.size = Qt.size(rect.width, rect.height)
                    target.sourceClipRect = clip
                    _self.canvas.trySelectItems([target])
                    MVLDataCollection.fire(MVLDataCollection.B_SELECT, MVLDataCollection.CROP,
                                           String(source).split("/").pop().replace(/\.[^.]*$/, ""))
                })
            }
            _self.close()
        })
    }

    function close() {
        if (!model)
            return
        if (_view)
            _view.visible = true
        visible = false
        _busyTask.stop()
        if (_busyTask.busyShown) {
            _busyTask.busyShown = false
            MVLBusyView.close()
        }
        closed()
        if (_home)
            parent = _home
        model = null
        _view = null
        const selection = _selection()
        if (selection && selection.enabled && selection.count > 0)
            selection.visible = true
    }

    // A crop that takes long shows the busy view.
    Timer {
        id: _busyTask
        property bool busyShown: false
        interval: 2000
        onTriggered: {
            busyShown = true
            MVLBusyView.open()
        }
    }

    Image {
        anchors.fill: parent
        source: _self.model ? _self.model.sourceUrl : ""
        asynchronous: true
    }

    // The veil outside the frame.
    Rectangle { x: 0; y: 0; width: parent.width; height: _self.frame.y; color: "#80595959" }
    Rectangle { x: 0; y: _self.frame.y + _self.frame.height; width: parent.width; height: parent.height - y; color: "#80595959" }
    Rectangle { x: 0; y: _self.frame.y; width: _self.frame.x; height: _self.frame.height; color: "#80595959" }
    Rectangle { x: _self.frame.x + _self.frame.width; y: _self.frame.y; width: parent.width - x; height: _self.frame.height; color: "#80595959" }

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeColor: MVLStyle.mainVisualColor
            strokeWidth: 3
            strokeStyle: ShapePath.DashLine
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            PathPolyline {
                path: [Qt.point(_self.frame.x, _self.frame.y),
                       Qt.point(_self.frame.x + _self.frame.width, _self.frame.y),
                       Qt.point(_self.frame.x + _self.frame.width, _self.frame.y + _self.frame.height),
                       Qt.point(_self.frame.x, _self.frame.y + _self.frame.height),
                       Qt.point(_self.frame.x, _self.frame.y)]
            }
        }
    }

    Repeater {
        // Handle name and its place as fractions of the frame.
        model: [["lt", 0, 0], ["t", 0.5, 0], ["rt", 1, 0], ["r", 1, 0.5],
                ["rb", 1, 1], ["b", 0.5, 1], ["lb", 0, 1], ["l", 0, 0.5]]
        delegate: Rectangle {
            required property var modelData
            width: _self.handleSize
            height: _self.handleSize
            radius: width * 0.222222
            color: "white"
            border.color: MVLStyle.mainVisualColor
            x: _self.frame.x + modelData[1] * _self.frame.width - width / 2
            y: _self.frame.y + modelData[2] * _self.frame.height - height / 2
            DragHandler {
                target: null
                property point last
                onActiveChanged: last = Qt.point(0, 0)
                onTranslationChanged: {
                    const dx = translation.x - last.x
                    const dy = translation.y - last.y
                    last = translation
                    _self.frame = _self.draggedFrame(_self.frame, parent.modelData[0], dx, dy)
                }
            }
        }
    }

    Connections {
        target: _self.isOpened ? _self._selection() : null
        ignoreUnknownSignals: true
        function onSelectionChanged() {
            if (Mirvale.isUserControlled)
                _self.confirm()
            else
                _self.close()
        }
    }
}
