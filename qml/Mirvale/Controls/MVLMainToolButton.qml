import QtQuick
import QtQuick.Controls.Basic
import PivraLottie 2.0
import Mirvale

// A borderless tool button of the main toolbars. When the tool becomes the current one
// (isPressed) its select animation plays once, from the plain icon to the selected one; the
// button then rests on the selected icon, and on the plain icon again once the tool is no longer
// current. At rest the icons are shown as pictures rather than as the animation's end frames:
// the Lottie player cannot be relied on to draw a frame it has been sent back to. Without the
// animation (useLottie false) the icons change at once; either way a press held on the button
// shows the selected icon. A short line under the button (bottomLineVisible) marks the current
// tool for toolbars without a sliding indicator.
AbstractButton {
    id: _button

    // Whether the button's tool is the current one.
    property bool isPressed: false
    // The tool's name: the face is qrc:/image/lottie/<name>_select.json, the icons
    // qrc:/image/button/<name>.svg and <name>_select.svg.
    property string iconName
    property bool useLottie: true
    property bool bottomLineVisible: false
    property string tipText
    property real radius: 0
    property alias bottomLineX: _bottomLine.x

    readonly property url lottieSource: iconName === "" ? "" : "qrc:/image/lottie/" + iconName + "_select.json"
    readonly property url iconSource: iconName === "" ? ""
                                      : "qrc:/image/button/" + iconName + (isPressed || down ? "_select" : "") + ".svg"
    // The face's parts, for whoever needs to know what is shown.
    readonly property alias animation: _animation
    readonly property bool isAnimationShown: useLottie && _animation.isPlaying
    readonly property alias iconImage: _icon
    readonly property alias bottomLine: _bottomLine
    readonly property alias toolTip: _tip

    // The animation plays only while it can be seen; hidden, it waits at its first frame.
    readonly property bool _isAnimating: useLottie && isPressed && visible
    property bool _tipDismissed: false

    implicitWidth: 80 * MVLStyle.uiScaleFactor
    implicitHeight: implicitWidth
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    opacity: enabled ? 1 : 0.3

    on_IsAnimatingChanged: _updateAnimation()
    onLottieSourceChanged: _updateAnimation()
    onPressed: _tipDismissed = true
    onHoveredChanged: {
        if (!hovered)
            _tipDismissed = false
    }

    function _updateAnimation() {
        if (_isAnimating)
            _animation.start()
        else
            _animation.stop()
    }

    background: Rectangle {
        radius: _button.radius
        color: "transparent"
    }

    contentItem: Item {
        LottieAnimation {
            id: _animation

            anchors.centerIn: parent
            width: parent.width * 0.666
            height: parent.height * 0.666
            visible: _button.isAnimationShown
            source: _button.useLottie ? _button.lottieSource : ""
            autoPlay: false
            loops: 1
        }

        Image {
            id: _icon

            anchors.centerIn: parent
            width: parent.width * 0.666
            height: parent.height * 0.666
            visible: !_button.isAnimationShown
            source: _button.iconSource
            sourceSize: Qt.size(Math.max(1, width), Math.max(1, height))
            fillMode: Image.PreserveAspectFit
        }
    }

    Rectangle {
        id: _bottomLine

        width: _button.width * 0.75
        height: _button.height * 0.05
        x: (_button.width - width) / 2
        y: _button.height - height
        radius: height * 0.75
        color: MVLStyle.mainVisualColor
        visible: _button.bottomLineVisible && _button.isPressed
    }

    MVLToolTip {
        id: _tip

        contentText: _button.tipText
        visible: _button.hovered && !_button._tipDismissed && _button.tipText !== ""
    }
}
