import QtQuick
import QtTest
import Mirvale.GraphicalEffects

Item {
    id: _root

    width: 400
    height: 400

    Rectangle {
        id: _source

        width: 50
        height: 50
        color: "red"
        visible: false
    }

    Component { id: _brightnessContrast; BrightnessContrast { source: _source; brightness: 0.2; contrast: 0.1 } }
    Component { id: _colorOverlay; ColorOverlay { source: _source; color: "#804a6ee4" } }
    Component { id: _colorize; Colorize { source: _source; hue: 0.5; saturation: 1; lightness: 0 } }
    Component { id: _opacityMask; OpacityMask { source: _source; maskSource: _source } }
    Component { id: _dropShadow; DropShadow { source: _source; radius: 8; samples: 17; color: "#80000000" } }
    Component { id: _gaussianBlur; GaussianBlur { source: _source; radius: 8; samples: 17; deviation: 3 } }
    Component { id: _innerShadow; InnerShadow { source: _source; radius: 8; samples: 17; fast: true; color: "#80000000" } }

    TestCase {
        name: "GraphicalEffects"
        when: windowShown

        function init() {
            qmlWarnings.take()
        }

        function cleanup() {
            compare(qmlWarnings.take(), [])
        }

        // Views written against the effects' usual properties load through the wrappers.
        function test_wrappersLoad_data() {
            return [
                { tag: "BrightnessContrast", component: _brightnessContrast },
                { tag: "ColorOverlay", component: _colorOverlay },
                { tag: "Colorize", component: _colorize },
                { tag: "OpacityMask", component: _opacityMask },
                { tag: "DropShadow", component: _dropShadow, transparentBorder: true },
                { tag: "GaussianBlur", component: _gaussianBlur },
                { tag: "InnerShadow", component: _innerShadow }
            ]
        }

        function test_wrappersLoad(data) {
            const effect = createTemporaryObject(data.component, _root, { width: 50, height: 50 })
            verify(effect, data.tag)
            compare(effect.source, _source)
            if (data.transparentBorder !== undefined)
                compare(effect.transparentBorder, data.transparentBorder)
            waitForRendering(_root)
        }
    }
}
