import QtQuick
import QtTest
import Mirvale

// The two drawing parts the colour wheel redraws on every move of a drag: a number drawn from
// digit pictures, which must look as the text field it stands in for, and a rounded swatch, which
// must look as a rounded rectangle, at first and after taking new colours.
Item {
    id: _root

    width: 400
    height: 300

    Rectangle {
        anchors.fill: parent
        color: "white"
    }

    Component {
        id: _fieldComponent

        TextInput {
            width: 56
            height: 32
            padding: 2
            horizontalAlignment: TextInput.AlignHCenter
            verticalAlignment: TextInput.AlignVCenter
            renderType: TextInput.NativeRendering
        }
    }

    Component {
        id: _digitsComponent

        MvDigitsItem {
            width: 56
            height: 32
            padding: 2
        }
    }

    Component {
        id: _rectangleComponent

        Rectangle {}
    }

    Component {
        id: _swatchComponent

        MvSwatchItem {}
    }

    TestCase {
        name: "WheelParts"
        when: windowShown

        // The largest difference of one channel between two pictures of the same size, and where.
        function difference(a, b) {
            let worst = { value: 0, x: -1, y: -1 }
            for (let y = 0; y < a.height; ++y) {
                for (let x = 0; x < a.width; ++x) {
                    const p = a.pixel(x, y), q = b.pixel(x, y)
                    const d = Math.max(Math.abs(p.r - q.r), Math.abs(p.g - q.g), Math.abs(p.b - q.b)) * 255
                    if (d > worst.value)
                        worst = { value: Math.round(d), x: x, y: y }
                }
            }
            return worst
        }

        function inked(image) {
            for (let y = 0; y < image.height; ++y) {
                for (let x = 0; x < image.width; ++x) {
                    if (image.pixel(x, y).r < 0.5)
                        return true
                }
            }
            return false
        }

        function test_digitsLookAsTheField_data() {
            return [
                { tag: "0", value: 0, size: 16, color: "#333333" },
                { tag: "7", value: 7, size: 16, color: "#333333" },
                { tag: "42", value: 42, size: 16, color: "#333333" },
                { tag: "128", value: 128, size: 16, color: "#333333" },
                { tag: "255 large and blue", value: 255, size: 24, color: "#1040a0" },
                { tag: "190 small", value: 190, size: 11, color: "black" }
            ]
        }

        function test_digitsLookAsTheField(data) {
            const field = createTemporaryObject(_fieldComponent, _root, {
                x: 10, y: 10, text: String(data.value), color: data.color, "font.pixelSize": data.size })
            const digits = createTemporaryObject(_digitsComponent, _root, {
                x: 10, y: 60, value: data.value, color: data.color, font: field.font })
            verify(field && digits)
            waitForRendering(digits)
            const expected = grabImage(field), actual = grabImage(digits)
            verify(inked(actual))
            const worst = difference(expected, actual)
            verify(worst.value <= 24, "differs by " + worst.value + " at " + worst.x + ", " + worst.y)
        }

        function test_digitsFollowTheValue() {
            const digits = createTemporaryObject(_digitsComponent, _root, { x: 10, y: 10, value: 255 })
            const field = createTemporaryObject(_fieldComponent, _root, { x: 10, y: 60, text: "3" })
            waitForRendering(digits)
            digits.value = 3
            waitForRendering(digits)
            compare(difference(grabImage(field), grabImage(digits)).value <= 24, true)
            // A negative number shows nothing.
            digits.value = -1
            waitForRendering(digits)
            verify(!inked(grabImage(digits)))
            digits.value = 88
            field.text = "88"
            waitForRendering(digits)
            compare(difference(grabImage(field), grabImage(digits)).value <= 24, true)
        }

        function test_swatchLooksAsARectangle_data() {
            return [
                { tag: "circle", width: 40, height: 40, radius: 20, rim: 0 },
                { tag: "circle with a rim", width: 40, height: 40, radius: 20, rim: 1 },
                { tag: "capsule", width: 12, height: 120, radius: 6, rim: 0 },
                { tag: "rounded box with a rim", width: 56, height: 32, radius: 4, rim: 1 },
                { tag: "square", width: 30, height: 20, radius: 0, rim: 2 }
            ]
        }

        // Drawn once and then recoloured: each colour must show as a rectangle of that colour.
        function test_swatchLooksAsARectangle(data) {
            const props = { width: data.width, height: data.height, radius: data.radius,
                            "border.width": data.rim, "border.color": "#c0c0c0" }
            props.x = 10
            props.y = 10
            const rectangle = createTemporaryObject(_rectangleComponent, _root, props)
            props.x = 200
            const swatch = createTemporaryObject(_swatchComponent, _root, props)
            verify(rectangle && swatch)
            for (const color of ["#ff0000", "#8241ff", "#f0f0e8", "#102030"]) {
                rectangle.color = color
                swatch.color = color
                waitForRendering(swatch)
                const worst = difference(grabImage(rectangle), grabImage(swatch))
                verify(worst.value <= 24, color + " differs by " + worst.value + " at " + worst.x + ", " + worst.y)
            }
            // A new rim redraws the corners with it.
            rectangle.border.width = data.rim + 1
            swatch.border.width = data.rim + 1
            waitForRendering(swatch)
            const worst = difference(grabImage(rectangle), grabImage(swatch))
            verify(worst.value <= 24, "new rim differs by " + worst.value + " at " + worst.x + ", " + worst.y)
        }
    }
}
