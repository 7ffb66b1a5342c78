import QtQuick
import QtTest
import Mirvale

Item {
    id: _root

    width: 800
    height: 600

    // Parses a colour the way every colour property does.
    property color probe

    Item {
        id: _refer
    }
    Item {
        id: _toolbar
    }
    Item {
        id: _referToolbar
    }
    Item {
        id: _referButton
    }

    TestCase {
        name: "MVLStyle"

        property rect savedGeometry
        property bool savedPortrait

        function init() {
            savedGeometry = MVLStyle.screenGeometry
            savedPortrait = MVLStyle.isPortrait
            qmlWarnings.take()
        }

        function cleanup() {
            MVLStyle.screenGeometry = savedGeometry
            MVLStyle.isPortrait = savedPortrait
            compare(qmlWarnings.take(), [])
        }

        function useScreen(width, height, portrait) {
            MVLStyle.screenGeometry = Qt.rect(0, 0, width, height)
            MVLStyle.isPortrait = portrait
        }

        function test_uiScaleFactor_data() {
            return [
                { tag: "4K landscape", w: 3840, h: 2160, portrait: false, factor: 2 },
                { tag: "16:10 limited by width", w: 1920, h: 1200, portrait: false, factor: 1 },
                { tag: "limited by height", w: 2560, h: 1080, portrait: false, factor: 1 },
                { tag: "full HD portrait", w: 1080, h: 1920, portrait: true, factor: 1.0546875 },
                { tag: "4K portrait", w: 2160, h: 3840, portrait: true, factor: 2.109375 }
            ]
        }

        function test_uiScaleFactor(data) {
            useScreen(data.w, data.h, data.portrait)
            fuzzyCompare(MVLStyle.uiScaleFactor, data.factor, 1e-9)
            // Scaled sizes follow a change of screen.
            fuzzyCompare(MVLStyle.selectionCornerSize, 16 * data.factor, 1e-9)
            compare(MVLStyle.fingerEraserWidth, Math.floor(32 * data.factor))
            fuzzyCompare(MVLStyle.stationeryFactor, Math.max(data.w, data.h) / 1920, 1e-9)
            fuzzyCompare(MVLStyle.minScale, data.w / 15360, 1e-9)
        }

        function test_relativeSizes_data() {
            return [
                { tag: "thin line kept visible", parent: 100, percent: 0.1, size: 0.1, line: 1 },
                { tag: "zero percent", parent: 100, percent: 0, size: 0, line: 1 },
                { tag: "wide line", parent: 200, percent: 5, size: 10, line: 10 }
            ]
        }

        function test_relativeSizes(data) {
            fuzzyCompare(MVLStyle.relativeSize(data.parent, data.percent), data.size, 1e-9)
            fuzzyCompare(MVLStyle.relativeLineWidth(data.parent, data.percent), data.line, 1e-9)
        }

        // Without an editor the canvas is the screen: 1920 x 1080 at scale 1 here.
        function test_alignToolbarBottom_data() {
            return [
                { tag: "fits below", referY: 100, referHeight: 50, toolbarHeight: 200, y: 50 },
                { tag: "fits exactly", referY: 814, referHeight: 50, toolbarHeight: 200, y: 50 },
                { tag: "too low: above", referY: 815, referHeight: 50, toolbarHeight: 200, y: -232 }
            ]
        }

        function test_alignToolbarBottom(data) {
            useScreen(1920, 1080, false)
            _refer.y = data.referY
            _refer.height = data.referHeight
            _toolbar.height = data.toolbarHeight
            compare(MVLStyle.alignToolbarBottom(_toolbar, _refer), data.y)
        }

        function test_alignToolbarLeft_data() {
            return [
                { tag: "centred under the button", barX: 300, buttonX: 100, buttonWidth: 60, width: 200, x: 30 },
                { tag: "would cross the left edge", barX: 50, buttonX: 0, buttonWidth: 60, width: 200, x: -50 },
                { tag: "would start at the left edge", barX: 70, buttonX: 0, buttonWidth: 60, width: 200, x: -70 }
            ]
        }

        function test_alignToolbarLeft(data) {
            useScreen(1920, 1080, false)
            _referToolbar.x = data.barX
            _referButton.x = data.buttonX
            _referButton.width = data.buttonWidth
            _toolbar.width = data.width
            compare(MVLStyle.alignToolbarLeft(_toolbar, _referButton, _referToolbar), data.x)
        }

        function test_isStandardColor_data() {
            return [
                { tag: "first entry", color: "#ff5f3e", standard: true },
                { tag: "upper case", color: "#FF5F3E", standard: true },
                { tag: "colour value", color: Qt.rgba(1, 0, 0, 1), standard: true },
                { tag: "opaque alpha written", color: "#ffffffff", standard: true },
                { tag: "last entry", color: "#000000", standard: true },
                { tag: "translucent white", color: "#80ffffff", standard: false },
                { tag: "near miss", color: "#902a71", standard: false },
                { tag: "transparent", color: "transparent", standard: false },
                { tag: "empty", color: "", standard: false },
                { tag: "undefined", color: undefined, standard: false }
            ]
        }

        function test_isStandardColor(data) {
            compare(MVLStyle.isStandardColor(data.color), data.standard)
        }

        function test_highlightAndNormalColor_data() {
            return [
                { tag: "text", color: "#4a6ee4" },
                { tag: "translucent text", color: "#804a6ee4" },
                { tag: "colour value", color: Qt.rgba(0.2, 0.4, 0.6, 0.5) }
            ]
        }

        function test_highlightAndNormalColor(data) {
            _root.probe = data.color
            const expectedRgb = { r: _root.probe.r, g: _root.probe.g, b: _root.probe.b }
            const highlight = MVLStyle.toHighlightColor(data.color)
            const normal = MVLStyle.toNormalColor(highlight)
            verify(Qt.colorEqual(highlight, Qt.rgba(expectedRgb.r, expectedRgb.g, expectedRgb.b, 0.3)),
                   String(highlight))
            verify(Qt.colorEqual(normal, Qt.rgba(expectedRgb.r, expectedRgb.g, expectedRgb.b, 1)),
                   String(normal))
        }

        function test_palettes() {
            compare(MVLStyle.standardColorModel.count, 24)
            compare(MVLStyle.fillColorModel.count, 24)
            const unfilled = MVLStyle.fillColorModel.get(23)
            verify(Qt.colorEqual(unfilled.elementColor, "transparent"))
            compare(unfilled.elementImage, "qrc:/image/button/colorpalette_unfilled.svg")
            for (let i = 0; i < 23; ++i)
                verify(!Qt.colorEqual(MVLStyle.fillColorModel.get(i).elementColor, "#902a70"))
            compare(MVLStyle.standardLaserPointerColorModel.count, 4)
            const customs = [MVLStyle.customColorModel1, MVLStyle.customColorModel2,
                             MVLStyle.customColorModel3, MVLStyle.customColorModel4,
                             MVLStyle.customColorModel5, MVLStyle.customColorModel6,
                             MVLStyle.customColorModel7, MVLStyle.customColorModel8]
            for (const model of customs)
                compare(model.count, 8)
        }

        function test_localEditingAllowsAllPages() {
            compare(MVLStyle.maxPages, 999)
            compare(MVLStyle.maxSharedPages, 30)
        }
    }
}
