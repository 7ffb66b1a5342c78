import QtQuick
import QtQuick.Controls.Basic
import Mirvale
import Mirvale.Models
import Mirvale.Multimedia
import "MVLMediaTime.js" as MediaTime

// The view of a video item: the picture above a control bar (times and a position slider; volume,
// rewind, play or pause, fast forward, snapshot and speed). Only files in the application's
// temporary folder are played: documents name their media there once unpacked.
Item {
    id: _self

    property MVLVideoModel model
    property point frameMargins: Qt.point(0, 0)
    // Mirrored from the model.
    property url url
    property int fillMode: MVLVideoModel.FillAll

    readonly property alias video: _video
    readonly property bool isPlaying: _video.playbackState === MVLMultimedia.PlayingState
    readonly property bool isDamaged: _damaged.visible
    readonly property real barHeight: 104
    readonly property alias stillVisible: _still.visible
    readonly property alias speedText: _speedText.text
    property alias host: _host

    function onApplyFromModel(model) {
        url = model.url
        fillMode = model.fillMode
    }

    function onApplyToModel(model) {
        model.url = url
        model.fillMode = fillMode
    }

    function play() {
        _video.play()
        _host.hideNavigators()
        MVLDataCollection.fire(MVLDataCollection.B_VIDEO, MVLDataCollection.VIDEO, "play")
    }

    // Pausing keeps the current frame as a still picture in the video's place.
    function pause() {
        if (_video.playbackState !== MVLMultimedia.PlayingState)
            return
        _video.pause()
        _keepStill()
        MVLDataCollection.fire(MVLDataCollection.B_VIDEO, MVLDataCollection.VIDEO, "pause")
    }

    function seek(position) {
        _video.seek(position)
        if (_video.playbackState !== MVLMultimedia.PlayingState)
            MVLContext.postUniqueLater(_self, "update snapshot", 100, _self._keepStill)
    }

    function volumeChangeEnded(volume) {
        MVLDataCollection.fire(MVLDataCollection.B_VIDEO, MVLDataCollection.VIDEO_VOLUME,
                               Math.round(volume * 100))
    }

    function closePops() {
        for (const pop of [_host.rateController(), _host.volumeController()]) {
            if (pop && pop.currentView === _self)
                pop.close()
        }
    }

    function _togglePop(pop, button) {
        if (!pop)
            return
        if (pop.currentView === _self) {
            pop.close()
            return
        }
        closePops()
        pop.openFor(_video, _self, button.mapToItem(_self, button.width / 2, 0))
    }

    function _keepStill() {
        _still.scheduleUpdate()
        _still.visible = true
    }

    function _takeSource() {
        if (url.toString() === "") {
            _video.source = ""
        } else if (MVLMediaGuard.isInsideFolder(MVLContext.tempFolder, url)) {
            _video.source = url
        } else {
            console.warn("[SKIP] media outside the temporary folder:", url)
            _video.source = ""
        }
    }

    // Sizes a newly inserted item once the clip's metadata is known.
    function _sizeFromMetaData() {
        if (!model || (model.width >= 0 && model.height >= 0))
            return
        const page = model.page
        const visible = page ? page.visibleRect : Qt.rect(0, 0, 1920, 1080)
        const minimum = typeof MVLStyle !== "undefined" ? MVLStyle.minVideoSize : Qt.size(372, 237)
        const size = MediaTime.fittedVideoSize(_video.resolution, _video.hasResolution, barHeight,
                                               visible, minimum)
        model.size = size
        model.position = Qt.point(visible.x + (visible.width - size.width) / 2,
                                  visible.y + (visible.height - size.height) / 2)
    }

    onUrlChanged: _takeSource()
    onWidthChanged: closePops()
    onRotationChanged: closePops()
    onVisibleChanged: if (!visible) pause()

    MVLMediaHost {
        id: _host
        function hideNavigators() {
            if (theEditor)
                theEditor.hidePageNavigators()
        }
    }

    // The page navigator or a thumbnail strip opening pauses the video on its current frame.
    Connections {
        target: _host.theEditor
        function onIsPageNavigatorShownChanged() {
            if (_host.theEditor.isPageNavigatorShown)
                _self.pause()
        }
    }

    Connections {
        target: _self.model
        function onUrlChanged() { _self.url = _self.model.url }
        function onFillModeChanged() { _self.fillMode = _self.model.fillMode }
    }

    Connections {
        target: _host.theCanvas
        ignoreUnknownSignals: true
        function onPageIndexChanged() { _self.pause() }
    }

    Rectangle {
        id: _area
        objectName: "videoArea"
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: _bar.top }
        color: "#595959"
        clip: true

        Video {
            id: _video
            anchors.fill: parent
            fillMode: _self.fillMode
            property bool _rateSet: false
            onStatusChanged: {
                if (!_rateSet && (status === MVLMultimedia.Loaded || status === MVLMultimedia.Buffered)) {
                    _rateSet = true
                    playbackRate = 1
                }
                // The picture size may follow the loaded status: wait for it a little.
                if (status === MVLMultimedia.Loaded || status === MVLMultimedia.Buffered)
                    MVLContext.postUniqueLater(_self, "size video", 300, _self._sizeFromMetaData)
            }
            onHasResolutionChanged: {
                if (hasResolution)
                    _self._sizeFromMetaData()
            }
            onPlaybackStateChanged: {
                if (playbackState === MVLMultimedia.PlayingState)
                    _still.visible = false
            }
            onErrorOccurred: (error, errorString) => {
                // A player may report one broken file more than once: warn once.
                if ((error === MVLMultimedia.ResourceError || error === MVLMultimedia.FormatError)
                        && !_damaged.visible) {
                    _damaged.visible = true
                    _host.markImportError()
                    _host.showMediaWarning("The file is unsupported by the device!\nCannot play the media.")
                }
            }
        }

        // The frame at the last pause, drawn over the video until playback resumes.
        ShaderEffectSource {
            id: _still
            objectName: "stillPicture"
            anchors.fill: parent
            sourceItem: _video
            live: false
            hideSource: false
            visible: false
        }

        Rectangle {
            id: _damaged
            objectName: "damagedPicture"
            anchors.fill: parent
            color: "#80595959"
            visible: false
            Image {
                anchors.centerIn: parent
                width: 80 * Math.min(_area.width, _area.height) / 300
                height: width
                source: parent.visible ? "qrc:/image/import_damaged_file.svg" : ""
                sourceSize: Qt.size(width, height)
            }
        }
    }

    Rectangle {
        id: _bar
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: _self.barHeight
        color: "#ffffff"

        Row {
            id: _timeRow
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 8 }
            height: 32
            spacing: 8
            Text {
                objectName: "positionText"
                anchors.verticalCenter: parent.verticalCenter
                text: MediaTime.format(_video.position)
                textFormat: Text.PlainText
                font.pixelSize: 16
                color: "#ff4a6ee4"
            }
            Slider {
                id: _slider
                objectName: "positionSlider"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, _timeRow.width - 2 * 64 - 2 * _timeRow.spacing)
                from: 0
                to: Math.max(1, _video.duration)
                value: pressed ? value : _video.position
                onMoved: _self.seek(value)
            }
            Text {
                objectName: "durationText"
                anchors.verticalCenter: parent.verticalCenter
                text: MediaTime.format(_video.duration)
                textFormat: Text.PlainText
                font.pixelSize: 16
                color: "#ff4a6ee4"
            }
        }

        Row {
            id: _buttonRow
            anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 4 }
            height: 60
            spacing: 16
            MVLMediaButton {
                id: _volumeButton
                objectName: "volumeButton"
                pictureName: "button/media/volume"
                onClicked: _self._togglePop(_host.volumeController(), _volumeButton)
            }
            MVLMediaButton {
                objectName: "rewindButton"
                pictureName: "button/media/rewind"
                onClicked: _self.seek(Math.max(0, _video.position - 15000))
            }
            MVLMediaButton {
                objectName: "playButton"
                size: 60
                pictureName: _self.isPlaying ? "button/media/pause" : "button/media/play"
                onClicked: _self.isPlaying ? _self.pause() : _self.play()
            }
            MVLMediaButton {
                objectName: "forwardButton"
                pictureName: "button/media/forward"
                onClicked: _self.seek(Math.min(_video.duration, _video.position + 15000))
            }
            MVLMediaButton {
                objectName: "snapshotButton"
                pictureName: "button/media/snapshot"
                onClicked: {
                    if (_host.theEditor && _host.theEditor.takeItemSnapshot)
                        _host.theEditor.takeItemSnapshot(_area)
                    MVLDataCollection.fire(MVLDataCollection.B_VIDEO, MVLDataCollection.VIDEO_TAKEPHOTO)
                }
            }
            MVLMediaButton {
                id: _speedButton
                objectName: "speedButton"
                width: 64
                tipText: qsTr("Playback speed")
                onClicked: _self._togglePop(_host.rateController(), _speedButton)
                Text {
                    id: _speedText
                    anchors.centerIn: parent
                    text: _speedButton.rateText(_video.playbackRate) + " X"
                    textFormat: Text.PlainText
                    font.pixelSize: 16
                    color: "#595959"
                }
                function rateText(rate) {
                    return Number.isInteger(rate) ? rate.toFixed(1) : String(rate)
                }
            }
        }
    }

    Connections {
        target: _video
        function onPlaybackRateChanged() {
            if (_video._rateSet)
                MVLDataCollection.fire(MVLDataCollection.B_VIDEO, MVLDataCollection.VIDEO_SPEED,
                                       _video.playbackRate)
        }
    }
}
