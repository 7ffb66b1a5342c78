import QtQuick
import QtQuick.Controls.Basic
import Qt.labs.platform as Platform
import Mirvale
import Mirvale.Controls

// The image tools of an image item: repaint the picture in an artistic style, or cut its
// subject out of the background. Each tab runs its network on the GUI thread, so the request
// is posted a moment after the loading page shows. A tab whose tool has no model installed says
// so; the dialog is available while at least one tool has one.
MVLToolDialog {
    id: _ai

    property url sourceUrl
    // The selection's size on screen, which an imported result takes on the page.
    property size imageSize
    property Item editor: Mirvale.editor
    // 0: style transfer, 1: background removal.
    property int currentTab: defaultTab
    property int styleIndex: 0
    // Each tab's page: "choice", "loading" or "result".
    property var pages: ["choice", "choice"]
    // The answer of the one memory check: -1 not asked yet, 0 not enough, 1 enough.
    property int memoryAnswer: -1

    readonly property int defaultTab: _styleTransfer.isAvailable || !_removeBackground.isAvailable ? 0 : 1
    readonly property string styleFolder: "qrc:/image/styletransfer/"
    readonly property var styleNames: ["The_Green_Boathouse.jpg", "Cap_Lombard.jpg", "Head_of_a_clown.jpg",
                                       "the_scream.jpg", "Starry_Night.jpg"]
    readonly property var tools: [_styleTransfer, _removeBackground]
    readonly property alias styleTransfer: _styleTransfer
    readonly property alias removeBackground: _removeBackground
    readonly property point defaultPos: Qt.point(Math.max(0, screenWidth - 529 * unit),
                                                 Math.max(0, screenHeight - 921 * unit))

    title: qsTr("AI function")
    isAvailable: _styleTransfer.isAvailable || _removeBackground.isAvailable
    minimizeEnabled: false
    isDialogAtCenter: false
    largeSize: Qt.size(480 * unit, 805 * unit)
    largeViewPos: defaultPos

    // Back to the first page of both tabs (a new image was chosen).
    function resetPage() {
        pages = ["choice", "choice"]
    }

    function setPage(tab, page) {
        const next = pages.slice()
        next[tab] = page
        pages = next
    }

    // Starts the current tab's tool; false when the computer was found too weak for it.
    function generate() {
        if (!tools[currentTab].isAvailable)
            return false
        if (memoryAnswer < 0)
            memoryAnswer = MVLContext.hasEnoughMemory() ? 1 : 0
        if (memoryAnswer === 0) {
            _weakComputer.open()
            return false
        }
        setPage(currentTab, "loading")
        _post.tab = currentTab
        _post.restart()
        return true
    }

    function styleUrl(index) {
        return styleFolder + styleNames[index]
    }

    function saveResult(file) {
        return MVLContext.urlFileCopy(tools[currentTab].imageUrl, file)
    }

    // Puts the current tab's result on the page at the image's size, centred in the view.
    function importResult() {
        const url = tools[currentTab].imageUrl
        if (String(url) === "" || !editor)
            return false
        const page = editor.canvas ? editor.canvas.pageModel : null
        const scale = (page && page.scale > 0 ? page.scale : 1) * unit
        editor.insertImage(url, { width: imageSize.width / scale, height: imageSize.height / scale })
        return true
    }

    onClosed: {
        _post.stop()
        currentTab = Qt.binding(() => defaultTab)
        styleIndex = 0
        resetPage()
        largeViewPos = Qt.binding(() => defaultPos)
    }

    MVLStyletransfer {
        id: _styleTransfer
        onFinished: _ai.setPage(0, "result")
    }
    MVLRemovebackground {
        id: _removeBackground
        onFinished: _ai.setPage(1, "result")
    }

    // The request goes out once the loading page has painted.
    Timer {
        id: _post

        property int tab: 0

        interval: 50
        onTriggered: {
            if (tab === 0)
                _styleTransfer.predictModel(_ai.sourceUrl, MVLContext.tempFolder, _ai.styleUrl(_ai.styleIndex))
            else
                _removeBackground.predictModel(_ai.sourceUrl, MVLContext.tempFolder)
        }
    }

    content: Component {
        Item {
            id: _body

            readonly property var tool: _ai.tools[_ai.currentTab]
            readonly property string page: _ai.pages[_ai.currentTab]
            readonly property real unit: _ai.unit

            Row {
                id: _tabs

                x: 24 * unit
                y: 8 * unit
                spacing: 16 * unit

                Repeater {
                    model: [qsTr("Style"), qsTr("Background")]

                    MVLCardButton {
                        required property int index
                        required property string modelData

                        objectName: index === 0 ? "aiStyleTab" : "aiRemovalTab"
                        width: 200 * unit
                        height: 56 * unit
                        text: modelData
                        highlighted: _ai.currentTab === index
                        onClicked: _ai.currentTab = index
                    }
                }
            }

            Item {
                id: _pageArea

                anchors { top: _tabs.bottom; topMargin: 16 * unit; left: parent.left; right: parent.right
                          bottom: _actions.top; margins: 24 * unit }

                Text {
                    objectName: "aiNoModelText"
                    anchors.fill: parent
                    visible: !_body.tool.isAvailable
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.pixelSize: 24 * unit
                    color: "#666666"
                    text: qsTr("No model for this tool is installed on this computer.")
                }

                // The choice: the source picture, and for the style tab the styles to pick from.
                Column {
                    anchors.fill: parent
                    spacing: 16 * unit
                    visible: _body.tool.isAvailable && _body.page === "choice"

                    Image {
                        objectName: "aiSourceImage"
                        width: parent.width
                        height: _ai.currentTab === 0 ? parent.height * 0.45 : parent.height * 0.85
                        fillMode: Image.PreserveAspectFit
                        asynchronous: true
                        source: _ai.sourceUrl
                    }
                    Text {
                        font.pixelSize: 26 * unit
                        font.bold: true
                        text: _ai.currentTab === 0 ? qsTr("Artisitc Style") : qsTr("Remove Background")
                    }
                    GridView {
                        id: _styles

                        width: parent.width
                        height: parent.height * 0.45 - 60 * unit
                        visible: _ai.currentTab === 0
                        clip: true
                        cellWidth: width / 3
                        cellHeight: cellWidth
                        // The style pictures are read only where style transfer can use them.
                        model: _ai.styleTransfer.isAvailable ? _ai.styleNames : []
                        delegate: Item {
                            required property int index

                            objectName: "aiStyle" + index
                            width: _styles.cellWidth
                            height: _styles.cellHeight

                            Image {
                                anchors { fill: parent; margins: 6 * unit }
                                fillMode: Image.PreserveAspectCrop
                                asynchronous: true
                                source: _ai.styleUrl(index)
                            }
                            Rectangle {
                                anchors { fill: parent; margins: 4 * unit }
                                color: "transparent"
                                border.width: _ai.styleIndex === index ? 3 * unit : 0
                                border.color: MVLStyle.mainVisualColor
                            }
                            TapHandler { onTapped: _ai.styleIndex = index }
                        }
                    }
                }

                Column {
                    anchors.centerIn: parent
                    spacing: 16 * unit
                    visible: _body.tool.isAvailable && _body.page === "loading"

                    BusyIndicator {
                        anchors.horizontalCenter: parent.horizontalCenter
                        running: parent.visible
                    }
                    Text {
                        font.pixelSize: 24 * unit
                        text: qsTr("Generating…")
                    }
                }

                // The result, or what went wrong: never an old or missing picture.
                Item {
                    anchors.fill: parent
                    visible: _body.tool.isAvailable && _body.page === "result"

                    Image {
                        objectName: "aiResultImage"
                        anchors.fill: parent
                        fillMode: Image.PreserveAspectFit
                        cache: false
                        visible: String(_body.tool.imageUrl) !== ""
                        source: _body.tool.imageUrl
                    }
                    Text {
                        objectName: "aiFailureText"
                        anchors.fill: parent
                        visible: String(_body.tool.imageUrl) === ""
                        wrapMode: Text.WordWrap
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font.pixelSize: 24 * unit
                        color: "#c0392b"
                        text: _body.tool.errorString !== "" ? _body.tool.errorString
                                                            : qsTr("The picture could not be made.")
                    }
                }
            }

            Row {
                id: _actions

                anchors { bottom: parent.bottom; bottomMargin: 24 * unit; horizontalCenter: parent.horizontalCenter }
                spacing: 16 * unit
                visible: _body.tool.isAvailable

                MVLCardButton {
                    objectName: "aiGenerate"
                    visible: _body.page === "choice"
                    text: qsTr("Generate")
                    onClicked: _ai.generate()
                }
                MVLCardButton {
                    objectName: "aiResetStyle"
                    visible: _body.page === "result" && _ai.currentTab === 0
                    highlighted: false
                    text: qsTr("Reset Style")
                    onClicked: _ai.setPage(0, "choice")
                }
                MVLCardButton {
                    objectName: "aiDownload"
                    visible: _body.page === "result"
                    enabled: String(_body.tool.imageUrl) !== ""
                    highlighted: false
                    width: 130 * unit
                    text: qsTr("Download")
                    onClicked: _saveDialog.openProposing(Platform.StandardPaths.writableLocation(
                        Platform.StandardPaths.PicturesLocation) + "/Mirvale_6_AI.png")
                }
                MVLCardButton {
                    objectName: "aiImport"
                    visible: _body.page === "result"
                    enabled: String(_body.tool.imageUrl) !== ""
                    width: 130 * unit
                    text: qsTr("Import")
                    onClicked: _ai.importResult()
                }
            }
        }
    }

    MVLFileDialog {
        id: _saveDialog

        objectName: "aiSaveDialog"
        title: qsTr("Save Image File:")
        fileMode: Platform.FileDialog.SaveFile
        nameFilters: ["(*.png)"]
        defaultSuffix: "png"
        onAccepted: _ai.saveResult(file)
    }

    MVLCustomDialog {
        id: _weakComputer

        objectName: "aiWeakComputer"
        contentText: qsTr("The computer's computing power is insufficient to perform this action.")
        parent: _ai.parent
        anchors.centerIn: parent
        buttonList: [{ title: qsTr("OK"), role: DialogButtonBox.AcceptRole }]
        onAccepted: close()
    }
}
