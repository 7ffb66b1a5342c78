import QtQuick
import Mirvale.GraphicalEffects
import Mirvale.Views

// Straightens a picture of a board seen at an angle. Laid over the item the picture shows, given
// the picture and a callback, then activated, it turns the picture into an edge map on the
// graphics card (greyscale, blur, Sobel edges), lets the rectangle detector find the board's
// sides in it and stretch the board's corners onto their bounding box, and hands a grab of that
// to the callback. Then it goes back to rest, dropping the picture and the callback.
//
// A correction that cannot finish (no picture, a picture that does not load, a failed grab or
// detection) calls back with null, so the caller can go on with the picture as it is.
Item {
    id: _keystone

    // The picture to straighten and the function that receives the straightened picture (an
    // ItemGrabResult, or null when the picture could not be straightened). The result belongs to
    // the pipeline, which is unloaded right after the call: save or copy its picture there.
    property url imageUrl
    property var callback: null
    property alias active: _loader.active

    // Ends the correction: back to rest first, so that the callback may start another one.
    function _finish(result) {
        if (!active)
            return
        const done = callback
        active = false
        imageUrl = ""
        callback = null
        if (typeof done === "function")
            done(result)
    }

    function _fail(reason) {
        console.warn("[FAIL] MVLKeystoneCorrector:", reason)
        _finish(null)
    }

    Loader {
        id: _loader

        anchors.fill: parent
        active: false

        sourceComponent: Item {
            id: _pipeline

            property bool _started: false

            width: _keystone.width
            height: _keystone.height

            // Starts the detection once the picture is there; fails when it will never be.
            function _start() {
                if (_started)
                    return
                if (_picture.status === Image.Ready && _picture.sourceSize.width > 0) {
                    _started = true
                    _detector.requestUpdate()
                } else if (_picture.status !== Image.Loading) {
                    _started = true
                    // Not while the loader is still making this pipeline: end it from the event loop.
                    Qt.callLater(_keystone._fail, String(_keystone.imageUrl) === ""
                                 ? "no picture" : "cannot load " + _keystone.imageUrl)
                }
            }

            Image {
                id: _picture

                anchors.fill: parent
                source: _keystone.imageUrl
                cache: false
                visible: false
                layer.enabled: true

                onStatusChanged: {
                    if (_pipeline._completed)
                        _pipeline._start()
                }
            }

            property bool _completed: false

            Colorize {
                id: _grey

                anchors.fill: parent
                source: _picture
                hue: 0
                saturation: 0
                lightness: 0
                visible: false
            }

            GaussianBlur {
                id: _blur

                anchors.fill: parent
                source: _grey
                radius: 4
                visible: false
            }

            ShaderEffectSource {
                id: _blurred

                sourceItem: _blur
                visible: false
            }

            ShaderEffect {
                id: _edges

                property var source: _blurred
                property real w: 1 / Math.max(1, width)
                property real h: 1 / Math.max(1, height)
                property real threshold: 0.5

                anchors.fill: parent
                fragmentShader: "qrc:/qml/Mirvale/shaders/KeystoneCorrector.frag.qsb"
            }

            // Shown over the edge map: an item out of sight draws nothing, not even in a grab.
            MVLRectDetector {
                id: _detector

                anchors.fill: parent
                source: _edges
                originalImage: _picture

                onRectDetected: {
                    // The edge map goes out of sight first: the grab is to show the picture alone.
                    _edges.visible = false
                    const grabbing = grabToImage(function(result) { _keystone._finish(result) })
                    if (!grabbing)
                        _keystone._fail("cannot grab the straightened picture")
                }
                onDetectionFailed: _keystone._fail("no rectangle detected")
            }

            // Once the loader has put the pipeline into the scene: the grab needs its window.
            Component.onCompleted: {
                _completed = true
                Qt.callLater(_start)
            }
        }
    }
}
