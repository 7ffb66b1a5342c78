pragma Singleton
import QtQuick

// Sizes, colours, editor modes and palettes shared by every view. Sizes in "units" are multiplied
// by uiScaleFactor at the place of use; page units and bare numbers are not.
QtObject {
    id: _style

    // ---- screen and scale ----

    // The geometry the interface is laid out for: the primary screen's size at start, until the
    // root window binds it to the preferred screen.
    property rect screenGeometry
    property bool isPortrait: _primaryScreen ? _primaryScreen.height > _primaryScreen.width : false
    readonly property real uiScaleFactor: scaleFactorFor(screenGeometry.width, screenGeometry.height,
                                                         isPortrait)
    // Stationery keeps its size when the orientation changes, hence the long edge.
    readonly property real stationeryFactor: Math.max(screenGeometry.width, screenGeometry.height) / 1920

    readonly property var _primaryScreen: Qt.application.screens.length > 0 ? Qt.application.screens[0]
                                                                            : null

    // ---- editor modes (the editor's own numbering, unrelated to the canvas view's modes) ----

    readonly property int selectMode: 0
    readonly property int penMode: 1
    readonly property int eraseMode: 2
    readonly property int textMode: 3
    readonly property int brushMode: 4
    readonly property int dualPenMode: 5
    readonly property int highlightMode: 6
    readonly property int fingerEraserMode: 7
    readonly property int memoMode: 8
    readonly property int laserPointerMode: 9

    // ---- sizes and limits ----

    readonly property int dualPenWidthBound: 17
    readonly property int fingerEraserWidth: 32 * uiScaleFactor
    readonly property real maxScale: 3
    readonly property real minScale: screenGeometry.width / maxCanvasWidth
    readonly property int maxCanvasWidth: 15360
    readonly property int maxCanvasHeight: 8640
    readonly property int mainBarLineDuration: 200
    readonly property int popOpenDuration: 250
    readonly property int popCloseDuration: 100
    readonly property var widthArray: [3, 6, 12, 20, 28, 36]
    readonly property var laserPointerwidthArray: [12, 20, 28, 36]
    readonly property var penWidthOuterArray: [28.57, 42.85, 57.1, 71.42, 85.71, 100]
    readonly property var penWidthInnerArray: [50, 66.7, 75, 80, 83.33, 85.7]
    readonly property var laserPointerWidthOuterArray: [57.1, 71.42, 85.71, 100]
    readonly property var laserPointerWidthInnerArray: [75, 80, 83.33, 85.7]
    readonly property var splittedPenWidthOuterArray: [11.111, 22.222, 33.333]
    readonly property var splittedPenWidthInnerArray: [50, 75, 83.333]
    readonly property var fontSizeModel: [10, 12, 14, 18, 24, 36, 48, 64, 72, 96, 144, 288]
    readonly property real radioButtonRadius: 30 * uiScaleFactor
    readonly property real selectionCornerSize: 16 * uiScaleFactor
    readonly property real selectionRotateCornerSize: 44 * uiScaleFactor
    readonly property real selectionBorderWidth: 3 * uiScaleFactor
    readonly property real selectionBorderOffset: selectionBorderWidth
    readonly property real selectionPathWidth: 4 * uiScaleFactor
    readonly property real pointerTailWidth: 24 * uiScaleFactor
    readonly property real pointerShadowWidth: 6 * uiScaleFactor
    readonly property real linkUrlWidth: 68 * uiScaleFactor
    readonly property real linkUrlHeight: 68 * uiScaleFactor
    // Item sizes in page units.
    readonly property size minVideoSize: Qt.size(372, 237)
    readonly property size audioSize: Qt.size(516, 104)
    readonly property size youtubeSize: Qt.size(640, 600)
    readonly property size bookmarkLargeSize: Qt.size(604, 224)
    readonly property size threeDModelSize: Qt.size(400, 400)
    readonly property real tableCellMinWidth: 100 * uiScaleFactor
    readonly property real tableCellDefaultHeight: 36 * uiScaleFactor
    readonly property real memoSize: 204
    readonly property real memoSpacingX: 48
    readonly property real memoSpacingY: 24
    readonly property point memoDefaultOffset: Qt.point(116, 72)
    readonly property var memoBgStyle: ["cool_grey", "snow", "sky_blue", "pale_green", "pale_yellow",
                                        "orange", "pink", "lilac"]
    readonly property int maxSharedPages: 30
    readonly property int maxImportSharedPages: 3
    readonly property int maxPages: _isLocalEditing() ? 999 : maxSharedPages

    // ---- colours ----

    readonly property color buttonDefaultColor: "#dadada"
    readonly property color buttonPressedColor: "#FFff8559"
    readonly property color defaultBgColor: "#d9d9d9"
    readonly property color lineWidthColor: "#555555"
    readonly property color lightGrayColor: "#cbcbcb"
    readonly property color grayColor: "#999999"
    readonly property color redColor: "#ff0000"
    readonly property color defaultRedColor: "#ffe74c4c"
    readonly property color selectionColor: "#a5b7f2"
    readonly property color selectionShadowColor: "#a0202020"
    readonly property color cornerColor: "#cc202020"
    readonly property color dialogTextColor: "#595959"
    readonly property color wiperColor: "#b2b2b2"
    readonly property color wiperTailColor: "#49b2b2b2"
    readonly property color pointerHeadColor: "#ff0000"
    readonly property color pointerShadowColor: "#7eff0000"
    readonly property color pointerTailColor: "#80e02020"
    readonly property color mainVisualColor: "#ff4a6ee4"
    // The button icons' line colour, normal and selected, and light for dark or blue faces; the
    // build draws the icons with these.
    readonly property color iconNormalColor: "#595959"
    readonly property color iconSelectedColor: "#ff4a6ee4"
    readonly property color iconLightColor: "#ffffff"
    readonly property color whitePenColorBorder: "#979797"
    readonly property color customizedColorBorder: "#afafaf"
    readonly property color customizedWheelColorBorder: "#d9d9d9"
    readonly property color defaultPenColor: "#ff4a6ee4"
    readonly property color defaultHLPenColor: "#ffed00"
    readonly property color defaultBrushPenColor: "#ff4a6ee4"
    readonly property color defaultLaserPointerPenColor: "#fffd2e3a"
    readonly property color customizedDefaultColor: "#8241ff"
    readonly property color penPopLineBorderColor: "#ececec"
    readonly property color colorWheelTextColor: "#595959"
    readonly property color colorWheelTextBorder: "#e2e2e2"
    readonly property color colorWheelTextBackground: "#f4f4f4"
    readonly property color comboBoxVisualColor: "#595959"
    readonly property color comboBoxHLColor: "#a5b7f2"
    readonly property color separatorColor: "#7f979797"
    readonly property color splashVersionColor: "#8b95b2"
    readonly property color splashStateColor: "#a5b7f2"
    readonly property color rulerBorderColor: "#a5b7f2"

    // ---- palettes (list models with the role elementColor; the unfilled entry adds elementImage) ----

    readonly property var _standardColors: [
        "#ff5f3e", "#ff0000", "#ae1919", "#fd9400", "#c27020", "#8e4e00", "#fffb7e", "#ffed00",
        "#ffd100", "#b9f571", "#85d91e", "#449f09", "#98f1ff", "#00d9ff", "#00a0c6", "#a5b7f2",
        "#4a6ee4", "#004fbe", "#f577fd", "#e051b4", "#902a70", "#ffffff", "#777777", "#000000"]
    readonly property string unfilledColorImage: "qrc:/image/button/colorpalette_unfilled.svg"

    readonly property ListModel standardColorModel: ListModel {}
    readonly property ListModel standardLaserPointerColorModel: ListModel {}
    readonly property ListModel fillColorModel: ListModel {}
    readonly property ListModel customColorModel1: ListModel {}
    readonly property ListModel customColorModel2: ListModel {}
    readonly property ListModel customColorModel3: ListModel {}
    readonly property ListModel customColorModel4: ListModel {}
    readonly property ListModel customColorModel5: ListModel {}
    readonly property ListModel customColorModel6: ListModel {}
    readonly property ListModel customColorModel7: ListModel {}
    readonly property ListModel customColorModel8: ListModel {}

    Component.onCompleted: {
        screenGeometry = Qt.rect(0, 0, _primaryScreen ? _primaryScreen.width : 1920,
                                 _primaryScreen ? _primaryScreen.height : 1080)
        _fill(standardColorModel, _standardColors)
        _fill(standardLaserPointerColorModel, ["#fd2e3a", "#85d91e", "#00d9ff", "#ffed00"])
        _fill(fillColorModel, _standardColors.filter(c => c !== "#902a70"))
        fillColorModel.append({ elementColor: "#00000000", elementImage: unfilledColorImage })
        // Light to dark: reds, oranges, yellows, greens, blues, violets, magentas, greys.
        _fill(customColorModel1, ["#f4a9a7", "#f88885", "#f56e64", "#eb4132", "#d21414", "#aa0a0a", "#780f0f", "#500505"])
        _fill(customColorModel2, ["#f9bda1", "#ffa073", "#ff8c46", "#f67a2d", "#e26800", "#bc5100", "#8c3c00", "#642d0a"])
        _fill(customColorModel3, ["#fff1c1", "#ffe99e", "#ffde6c", "#ffd241", "#ffb900", "#d79b00", "#a07800", "#6e5000"])
        _fill(customColorModel4, ["#e9f8a7", "#dcf082", "#c8e63c", "#afd20a", "#96af00", "#6e8700", "#4b5a00", "#374100"])
        _fill(customColorModel5, ["#c3eafb", "#a5e1fa", "#78cdf5", "#00aaee", "#0091cd", "#0073b4", "#005a91", "#004169"])
        _fill(customColorModel6, ["#c5aaf7", "#b48cff", "#9664ff", "#8241ff", "#641eff", "#5014d7", "#4114a0", "#281464"])
        _fill(customColorModel7, ["#fba6e4", "#fe89f1", "#f56ef0", "#dc50dc", "#d232cd", "#af1eaa", "#781478", "#550f55"])
        _fill(customColorModel8, ["#ebebeb", "#dddddd", "#c8c8c8", "#a1a1a1", "#878787", "#747474", "#595959", "#2d2d2d"])
    }

    // ---- functions ----

    // landscape: fit 1920 x 1080; portrait: fit 1024 x 768 by the long and short edge, at 3/4.
    function scaleFactorFor(width, height, portrait) {
        if (!(width > 0) || !(height > 0))
            return 1
        if (portrait)
            return Math.min(Math.max(width, height) / 1024, Math.min(width, height) / 768) * 0.75
        return Math.min(width / 1920, height / 1080)
    }

    function relativeSize(parentSize, percent) {
        return parentSize * percent / 100
    }

    // A line never gets thinner than one pixel, or it would vanish.
    function relativeLineWidth(parentSize, percent) {
        return Math.max(1, relativeSize(parentSize, percent))
    }

    function toNormalColor(c) {
        return _withAlpha(c, 1)
    }

    function toHighlightColor(c) {
        return _withAlpha(c, 0.3)
    }

    function isStandardColor(c) {
        if (c === undefined || c === null || c === "")
            return false
        return _standardColors.some(s => Qt.colorEqual(s, c))
    }

    // The y of a toolbar opened from refer: below it, or above it when it would leave the canvas.
    function alignToolbarBottom(toolbar, refer) {
        const space = 16 * uiScaleFactor
        if (refer.y + refer.height + toolbar.height + space > _canvasRect().height)
            return -(toolbar.height + 32 * uiScaleFactor)
        return refer.height
    }

    // The x of a toolbar (a child of referToolbar) centred under referButton, or pushed to the
    // canvas's left edge when centring would start it at or left of that edge.
    function alignToolbarLeft(toolbar, referButton, referToolbar) {
        const x = referButton.x + referButton.width / 2 - toolbar.width / 2
        if (referToolbar.x + x <= _canvasRect().x)
            return -referToolbar.x
        return x
    }

    // ---- internals ----

    // A colour given as text or colour value, with another alpha. Qt.tint with a transparent
    // tint hands back the base colour parsed, and writes nothing: these functions run inside
    // bindings, where writing a shared property would make every such binding depend on it.
    function _withAlpha(c, alpha) {
        const v = Qt.tint(c, "transparent")
        return Qt.rgba(v.r, v.g, v.b, alpha)
    }

    function _fill(model, colors) {
        for (const c of colors)
            model.append({ elementColor: c, elementImage: "" })
    }

    // The application singleton, when the program provides one: without it the style is used on
    // its own (local editing, the screen as canvas).
    function _app() {
        try {
            return Mirvale
        } catch (e) {
            return null
        }
    }

    function _isLocalEditing() {
        const app = _app()
        return !app || app.isLocalEditing !== false
    }

    function _canvasRect() {
        const app = _app()
        const canvas = app ? app.canvas : null
        if (canvas)
            return Qt.rect(canvas.x, canvas.y, canvas.width, canvas.height)
        return Qt.rect(0, 0, screenGeometry.width, screenGeometry.height)
    }
}
