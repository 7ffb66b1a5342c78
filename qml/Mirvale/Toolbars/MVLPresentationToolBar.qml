import QtQuick

// The compact toolbar of presentation mode, while its tools are not part of the program. It has
// the face the editor and the page navigator use, with nothing open.
Item {
    id: _presentationToolBar

    // Set by the editor.
    property QtObject sceneLoader: null
    property rect screenGeometry
    property Item memberListView: null
    // The toolbar owns its thumbnail strip; none yet.
    property Item thumbnailView: null
    // Focus and placement targets for the editor and the navigator.
    readonly property alias mainBarSelectBtn: _selectButton
    readonly property alias mainBar: _mainBar
    readonly property alias navigateBtn: _navigateButton
    readonly property bool isBarOpened: false
    readonly property bool isInsertPopOpened: false
    readonly property point center: Qt.point(x + width / 2, y + height / 2)

    // No pop can be open yet.
    function closeAllPop() {
    }

    // The bar the navigator is placed against: the toolbar's whole area for now.
    Item {
        id: _mainBar
        anchors.fill: parent

        // Takes the keyboard focus away from text fields when the editor asks for it.
        Item {
            id: _selectButton
            objectName: "presentationSelectButton"
        }

        Item {
            id: _navigateButton
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
