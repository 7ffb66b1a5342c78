import QtQuick
import QtQuick.Controls.Basic
import PivraLottie 2.0
import Mirvale

// A borderless tool button of the main toolbars. Its face is the tool's select animation, which
// plays once when the tool becomes the current one (isPressed) and goes back to its first frame,
// the plain icon, when it stops being current; without the animation (useLottie false) it shows
// the tool's icon, or its selected icon while current or held down. A short line under the
// button (bottomLineVisible) marks the current tool for toolbars without a sliding indicator.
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
    readonly property alias icon: _icon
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
            visible: _button.useLottie
            source: _button.useLottie ? _button.lottieSource : ""
            autoPlay: false
            loops: 1
        }

        Image {
            id: _icon

            anchors.centerIn: parent
            width: parent.width * 0.666
            height: parent.height * 0.666
            visible: !_button.useLottie
            source: visible ? _button.iconSource : ""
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
