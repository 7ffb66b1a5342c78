import QtQuick
import Mirvale

// The image-tools button at the top-left of an image view, shown while exactly this image is
// selected and the classroom widgets that hold the image tools are part of the program: a click
// opens them for the image.
Item {
    id: _self

    property Item modelView: parent
    readonly property var itemModel: modelView ? modelView.model : null
    readonly property url imageUrl: itemModel && itemModel.url !== undefined ? itemModel.url : ""
    readonly property var selection: Mirvale.canvas ? Mirvale.canvas.selection : null
    readonly property var widgets: Mirvale.editor ? Mirvale.editor.interactiveViews : null
    readonly property bool hasImageTools: !!widgets && !!widgets.aiFunction
                                         && widgets.aiFunction.isAvailable === true
    readonly property bool isOnlySelected: {
        if (!itemModel || !selection || selection.count !== 1)
            return false
        return selection.models[0].objectName === itemModel.objectName
    }
    readonly property real margin: modelView
        ? Math.min(modelView.width * 0.06667, modelView.height * 0.06667, 6.667) : 0
    readonly property real buttonSize: modelView
        ? Math.max(0, Math.min(modelView.width - margin, modelView.height - margin, 32)) : 0

    visible: hasImageTools && !Mirvale.isPresentationMode && String(imageUrl) !== "" && isOnlySelected
    x: margin
    y: margin
    width: buttonSize
    height: buttonSize

    Rectangle {
        anchors.fill: parent
        radius: width / 4
        color: _hover.hovered ? "#26ffffff" : "transparent"
    }
    Image {
        anchors.fill: parent
        sourceSize: Qt.size(64, 64)
        source: "qrc:/image/button/icon_ai.svg"
    }
    HoverHandler { id: _hover }
    TapHandler {
        onTapped: _self.widgets.openAIFunction(_self.imageUrl, _self.selection.size)
    }
}
