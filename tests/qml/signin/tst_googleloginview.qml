import QtQuick
import QtTest
import Mirvale

// The sign-in card over a board: it says where the sign-in goes on, holds the board's input
// while it is shown, and closes by Cancel (reporting it) or when the sign-in ends.
Item {
    id: _root

    width: 1280
    height: 800

    TestCase {
        id: _test

        name: "GoogleLoginView"
        when: windowShown

        Component {
            id: _board

            Item {
                id: _boardItem
                property int clicks: 0
                property alias view: _view
                anchors.fill: parent

                MouseArea {
                    anchors.fill: parent
                    onClicked: _boardItem.clicks += 1
                }
                MVLGoogleLoginView {
                    id: _view
                }
            }
        }

        SignalSpy {
            id: _cancelled
            signalName: "cancelled"
        }

        function openedBoard() {
            // TestCase is no visible item: the board goes beside it.
            const board = createTemporaryObject(_board, _root)
            verify(board)
            _cancelled.clear()
            _cancelled.target = board.view
            verify(board.view.open("https://accounts.example/o/oauth2/auth?state=s"))
            tryCompare(board.view, "opened", true)
            return board
        }

        function textOf(item, name) {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (child.objectName === name)
                    return child
                const found = textOf(child, name)
                if (found)
                    return found
            }
            return null
        }

        function test_saysWhereTheSignInContinues() {
            const board = openedBoard()
            const message = textOf(board.view.contentItem, "message")
            verify(message)
            compare(message.text, "continue in your browser")
            compare(message.textFormat, Text.PlainText)
            verify(message.visible)
            compare(String(board.view.url), "https://accounts.example/o/oauth2/auth?state=s")
        }

        function test_holdsTheBoardWhileShown() {
            const board = openedBoard()
            mouseClick(board, 20, 20)
            compare(board.clicks, 0)
            verify(board.view.visible)
        }

        function test_cancelClosesAndReports() {
            const board = openedBoard()
            mouseClick(board.view.cancelButton)
            compare(_cancelled.count, 1)
            tryCompare(board.view, "visible", false)
            tryCompare(board.view, "opened", false)
            mouseClick(board, 20, 20)
            compare(board.clicks, 1)
        }

        function test_endOfSignInClosesWithoutCancel() {
            const board = openedBoard()
            board.view.close()
            tryCompare(board.view, "visible", false)
            compare(_cancelled.count, 0)
        }
    }
}
