import QtQuick
import QtTest
import Mirvale
import "qrc:/qml/Mirvale/MVLColorWheel.js" as Wheel

// The colour wheel: where a colour sits and which colour a point gives, the real wheel view
// with its pointer, slider and fields, and its picture against the colour picked.
Item {
    id: _root

    width: 600
    height: 700

    Component {
        id: _wheelComponent

        MVLCustomColorWheel {
            width: 304
            height: 460
        }
    }

    TestCase {
        name: "ColorWheel"
        when: windowShown

        readonly property real radius: 100

        function makeWheel() {
            const wheel = createTemporaryObject(_wheelComponent, _root)
            verify(wheel)
            verify(wheel.radius > 50)
            return wheel
        }

        function near(a, b, tolerance) {
            return Math.abs(a - b) <= tolerance
        }

        function test_point_data() {
            const r = radius
            return [
                { tag: "3 o'clock", x: 2 * r, y: r, color: "#ff0000", px: 2 * r, py: r },
                { tag: "9 o'clock", x: 0, y: r, color: "#00ffff", px: 0, py: r },
                { tag: "6 o'clock", x: r, y: 2 * r, color: "#7f00ff", px: r, py: 2 * r },
                { tag: "centre", x: r, y: r, color: "#ffffff", px: r, py: r },
                { tag: "beyond the rim, 3 o'clock", x: 4 * r, y: r, color: "#ff0000", px: 2 * r, py: r },
                { tag: "beyond the rim, 12 o'clock", x: r, y: -3 * r, color: "#7fff00", px: r, py: 0 }
            ]
        }

        function test_point(data) {
            const picked = Wheel.pick(data.x, data.y, radius, 255)
            compare(picked.color, data.color)
            verify(near(picked.x, data.px, 1e-6) && near(picked.y, data.py, 1e-6),
                   "pointer at " + picked.x + ", " + picked.y)
        }

        function test_place_data() {
            return [
                { tag: "grey", hex: "#808080", x: radius, y: radius, brightness: 128 },
                { tag: "red", hex: "#ff0000", x: 2 * radius, y: radius, brightness: 255 },
                { tag: "cyan", hex: "#00ffff", x: 0, y: radius, brightness: 255 },
                { tag: "dark blue", hex: "#000080", x: radius - radius * Math.cos(-60 * Math.PI / 180),
                  y: radius - radius * Math.sin(-60 * Math.PI / 180), brightness: 128 }
            ]
        }

        function test_place(data) {
            const placed = Wheel.place(data.hex, radius)
            verify(near(placed.x, data.x, 1e-6) && near(placed.y, data.y, 1e-6),
                   "pointer at " + placed.x + ", " + placed.y)
            compare(placed.brightness, data.brightness)
        }

        // Every colour the wheel gives comes back within one step per channel when it is put on
        // the wheel and picked at the pointer again.
        function test_hueGridRoundTrip() {
            const failures = []
            for (let h = 0; h < 360; h += 5) {
                for (const s of [40, 128, 200, 255]) {
                    for (const v of [60, 180, 255]) {
                        const rgb = Wheel.wheelToRgb(h, s, v)
                        const hex = Wheel.hexOf(rgb[0], rgb[1], rgb[2])
                        const placed = Wheel.place(hex, 97.5)
                        const back = Wheel.pick(placed.x, placed.y, 97.5, placed.brightness)
                        if (!near(back.red, rgb[0], 1) || !near(back.green, rgb[1], 1) || !near(back.blue, rgb[2], 1))
                            failures.push(hex + " -> " + back.color)
                    }
                }
            }
            compare(failures.join(", "), "")
        }

        function test_greyGoesToTheCentre() {
            const wheel = makeWheel()
            wheel.setColor("#808080")
            verify(near(wheel.pointerX, wheel.radius, 1e-6) && near(wheel.pointerY, wheel.radius, 1e-6))
            compare(wheel.slider.value, 128)
            compare(wheel.redField.text, "128")
            compare(wheel.currentSelectColor, "#808080")
        }

        function test_pressingTheWheel() {
            const wheel = makeWheel()
            wheel.setColor("#00ff00")
            // A drag from inside the wheel out beyond its right edge (the rim), at full
            // brightness, then beyond its left.
            mousePress(wheel.wheelArea, wheel.radius, wheel.radius)
            // Whole pixels just below and above the horizontal through the centre, so that the
            // angles round up to 0 and 180 degrees.
            mouseMove(wheel.wheelArea, wheel.side + 10, Math.floor(wheel.radius))
            compare(wheel.currentSelectColor, "#ff0000")
            verify(near(wheel.pointerX, wheel.side, 0.5), wheel.pointerX)
            mouseMove(wheel.wheelArea, -40, Math.ceil(wheel.radius))
            compare(wheel.currentSelectColor, "#00ffff")
            verify(near(wheel.pointerX, 0, 0.5), wheel.pointerX)
            mouseRelease(wheel.wheelArea, -40, Math.ceil(wheel.radius))
            compare([wheel.redField.text, wheel.greenField.text, wheel.blueField.text], ["0", "255", "255"])
        }

        function test_sliderDarkens() {
            const wheel = makeWheel()
            wheel.setColor("#ff0000")
            mouseClick(wheel.slider, wheel.slider.width / 2, wheel.slider.height - 1)
            verify(wheel.slider.value < 3)
            const dark = Wheel.parseHex(wheel.currentSelectColor)
            verify(dark.red <= 3 && dark.green === 0 && dark.blue === 0, wheel.currentSelectColor)
            compare(wheel.topColor, "#ff0000")
            // Half way up: half the brightness.
            mouseClick(wheel.slider, wheel.slider.width / 2, wheel.slider.height / 2)
            const half = Wheel.parseHex(wheel.currentSelectColor)
            verify(Math.abs(half.red - 128) <= 2 && half.green === 0 && half.blue === 0, wheel.currentSelectColor)
        }

        function test_fields() {
            const wheel = makeWheel()
            wheel.setColor("#102030")
            wheel.redField.forceActiveFocus()
            compare(wheel.redField.selectedText, "16")
            keyClick(Qt.Key_2)
            keyClick(Qt.Key_5)
            keyClick(Qt.Key_6)
            compare(wheel.redField.text, "25")
            compare(wheel.currentSelectColor, "#192030")
            keyClick(Qt.Key_Backspace)
            keyClick(Qt.Key_Backspace)
            compare(wheel.redField.text, "0")
            compare(wheel.redField.selectedText, "0")
            compare(wheel.currentSelectColor, "#002030")
            keyClick(Qt.Key_Return)
            verify(!wheel.redField.activeFocus)
        }

        // The wheel view picks with the same formula the picture is drawn with, at every
        // brightness.
        function test_viewPicksAsThePicture() {
            const wheel = makeWheel()
            const failures = []
            for (const base of ["#ffffff", "#808080", "#1a1a1a"]) {
                wheel.setColor(base)
                const value = wheel.slider.value
                for (let fx = -0.1; fx <= 1.1; fx += 0.07) {
                    for (let fy = -0.1; fy <= 1.1; fy += 0.09) {
                        const x = fx * wheel.side, y = fy * wheel.side
                        wheel.pickAt(x, y)
                        const expected = Wheel.pick(x, y, wheel.radius, value)
                        if (wheel.currentSelectColor !== expected.color || wheel.topColor !== expected.topColor
                                || !near(wheel.pointerX, expected.x, 1e-9) || !near(wheel.pointerY, expected.y, 1e-9)
                                || wheel.hue !== expected.h || wheel.saturation !== expected.s)
                            failures.push(base + " at " + x + ", " + y + ": " + wheel.currentSelectColor + " vs " + expected.color)
                    }
                }
            }
            compare(failures.join("; "), "")
        }

        // A fast drag over the wheel and then the slider, released without a pause: the fields,
        // the slider's top and the preview show the colour picked last.
        function test_fastDragEndsOnTheFinalColour() {
            const wheel = makeWheel()
            wheel.setColor("#8241ff")
            const preview = findChild(wheel, "preview")
            mousePress(wheel.wheelArea, wheel.radius, wheel.radius)
            for (let i = 1; i <= 40; ++i)
                mouseMove(wheel.wheelArea, wheel.radius + Math.cos(i * 0.3) * i * 2, wheel.radius + Math.sin(i * 0.3) * i * 2)
            mouseMove(wheel.wheelArea, wheel.radius + 17, wheel.radius - 23)
            mouseRelease(wheel.wheelArea, wheel.radius + 17, wheel.radius - 23)
            mousePress(wheel.slider, wheel.slider.width / 2, 5)
            for (let j = 1; j <= 30; ++j)
                mouseMove(wheel.slider, wheel.slider.width / 2, j * wheel.slider.height / 40)
            mouseMove(wheel.slider, wheel.slider.width / 2, wheel.slider.height * 0.6)
            mouseRelease(wheel.slider, wheel.slider.width / 2, wheel.slider.height * 0.6)
            const expected = Wheel.pick(wheel.radius + 17, wheel.radius - 23, wheel.radius, wheel.slider.value)
            verify(near(wheel.slider.value, 0.4 * 255, 1), wheel.slider.value)
            compare(wheel.currentSelectColor, expected.color)
            compare([wheel.redField.text, wheel.greenField.text, wheel.blueField.text],
                    [String(expected.red), String(expected.green), String(expected.blue)])
            compare(wheel.topColor, expected.topColor)
            verify(Qt.colorEqual(wheel.slider.color, expected.topColor), wheel.slider.color)
            verify(Qt.colorEqual(preview.color, expected.color), preview.color)
        }

        // A finger does what the mouse does: it holds the wheel or the slider from the press on,
        // past the rim too, and the pointer shows it pressed until the finger lifts.
        function test_touchDrag_data() {
            return [
                { tag: "wheel, out beyond the rim", onSlider: false, from: [0.5, 0.5], to: [1.3, 0.2] },
                { tag: "wheel, inside", onSlider: false, from: [0.9, 0.9], to: [0.3, 0.6] },
                { tag: "slider, down to a quarter", onSlider: true, from: [0.5, 0.1], to: [0.5, 0.75] }
            ]
        }

        function test_touchDrag(data) {
            const wheel = makeWheel()
            wheel.setColor("#4080c0")
            const target = data.onSlider ? wheel.slider : wheel.wheelArea
            const at = (f) => [f[0] * target.width, f[1] * target.height]
            const pointX = wheel.pointerX, pointY = wheel.pointerY
            const touch = touchEvent(target)
            touch.press(0, target, ...at(data.from)).commit()
            verify(wheel.isPressing)
            // The pointer shows itself held only while the wheel is.
            const heldImage = data.onSlider ? "normal" : "select"
            verify(String(wheel.pointer.source).indexOf(heldImage) >= 0, wheel.pointer.source)
            touch.move(0, target, ...at(data.to)).commit()
            touch.release(0, target, ...at(data.to)).commit()
            verify(!wheel.isPressing)
            verify(String(wheel.pointer.source).indexOf("normal") >= 0, wheel.pointer.source)
            let expected
            if (data.onSlider) {
                verify(near(wheel.slider.value, (1 - data.to[1]) * 255, 1), wheel.slider.value)
                expected = Wheel.pick(pointX, pointY, wheel.radius, wheel.slider.value)
            } else {
                // A touch point lands on a whole pixel of the window.
                const finger = Wheel.pick(...at(data.to), wheel.radius, wheel.slider.value)
                verify(near(wheel.pointerX, finger.x, 1) && near(wheel.pointerY, finger.y, 1),
                       wheel.pointerX + ", " + wheel.pointerY)
                verify(Math.hypot(wheel.pointerX - wheel.radius, wheel.pointerY - wheel.radius) <= wheel.radius + 1e-6)
                expected = Wheel.pick(wheel.pointerX, wheel.pointerY, wheel.radius, wheel.slider.value)
            }
            compare(wheel.currentSelectColor, expected.color)
            compare(wheel.redField.text, String(expected.red))
        }

        // The preview has a rim in the style's border colour only where its colour is too light to
        // stand out; the screen picker's colour counts while it is shown.
        function test_previewRim_data() {
            return [
                { tag: "white", color: "#ffffff", override: "", lightRim: true },
                { tag: "a pale colour", color: "#e0f0d8", override: "", lightRim: true },
                { tag: "a dark colour", color: "#102030", override: "", lightRim: false },
                { tag: "a light colour from the screen on a dark one", color: "#102030", override: "#fafafa",
                  lightRim: true },
                { tag: "a saturated colour from the screen on white", color: "#ffffff", override: "#ff0000",
                  lightRim: false }
            ]
        }

        function test_previewRim(data) {
            const wheel = makeWheel()
            wheel.setColor(data.color)
            wheel.previewOverride = data.override
            const preview = findChild(wheel, "preview")
            const shown = data.override || data.color
            verify(Qt.colorEqual(preview.color, shown), preview.color)
            compare(preview.border.width, data.lightRim ? 1 : 0)
            verify(Qt.colorEqual(preview.border.color, MVLStyle.customizedWheelColorBorder), preview.border.color)
        }

        // The picture under the pointer shows the colour picked there.
        function test_pictureUnderThePointer_data() {
            return [
                { tag: "3 o'clock", fx: 0.95, fy: 0.5 },
                { tag: "upper left", fx: 0.25, fy: 0.3 },
                { tag: "lower middle", fx: 0.55, fy: 0.85 },
                { tag: "near the centre", fx: 0.52, fy: 0.47 }
            ]
        }

        function test_pictureUnderThePointer(data) {
            const wheel = makeWheel()
            wheel.setColor("#ffffff")
            mouseClick(wheel.wheelArea, data.fx * wheel.side, data.fy * wheel.side)
            wheel.pointer.visible = false
            waitForRendering(wheel)
            const image = grabImage(wheel.wheelArea)
            const pixel = image.pixel(Math.floor(wheel.pointerX), Math.floor(wheel.pointerY))
            const picked = Wheel.parseHex(wheel.currentSelectColor)
            const tolerance = 10
            verify(near(pixel.r * 255, picked.red, tolerance) && near(pixel.g * 255, picked.green, tolerance)
                   && near(pixel.b * 255, picked.blue, tolerance),
                   "picture " + pixel + " vs picked " + wheel.currentSelectColor)
        }
    }
}
