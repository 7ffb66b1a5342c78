import QtQuick
import QtQuick.Controls.Basic
import Mirvale
import Mirvale.Models
import Mirvale.Multimedia
import "MVLMediaTime.js" as MediaTime

// The view of an audio item: a player card. Folded (SizeS) it shows play or pause and an unfold
// button; full (SizeM) also the title, the times, a position slider, volume and speed buttons and
// a fold button. Only files in the application's temporary folder are played.
Item {
    id: _self

    property MVLAudioModel model
    property point frameMargins: Qt.point(0, 0)
    // Mirrored from the model.
    property url url
    property string title
    property int audioSize: MVLAudioModel.SizeM

    readonly property alias audio: _audio
    readonly property bool isPlaying: _audio.playbackState === MVLMultimedia.PlayingState
    readonly property bool isFolded: audioSize === MVLAudioModel.SizeS
    readonly property bool isDamaged: _damaged.visible
    readonly property size fullSize: typeof MVLStyle !== "undefined" ? MVLStyle.audioSize : Qt.size(516, 104)
    readonly property string shownTitle: title !== "" ? title : MVLContext.urlFileName(url)
    property alias host: _host

    function onApplyFromModel(model) {
        url = model.url
        title = model.title
        audioSize = model.audioSize
        _applySize()
    }

    function onApplyToModel(model) {
        model.url = url
        model.title = title
        model.audioSize = audioSize
    }

    function play() {
        _audio.play()
        MVLDataCollection.fire(MVLDataCollection.B_AUDIO, MVLDataCollection.AUDIO, "play")
    }

    function pause() {
        if (!isPlaying)
            return
        _audio.pause()
        MVLDataCollection.fire(MVLDataCollection.B_AUDIO, MVLDataCollection.AUDIO, "pause")
    }

    function volumeChangeEnded(volume) {
        MVLDataCollection.fire(MVLDataCollection.B_AUDIO, MVLDataCollection.AUDIO_VOLUME,
                               Math.round(volume * 100))
    }

    // The card's size for a size variant: folded it keeps 24 % of the full width.
    function sizeFor(variant) {
        return variant === MVLAudioModel.SizeS ? Qt.size(Math.round(fullSize.width * 0.24), fullSize.height)
                                               : Qt.size(fullSize.width, fullSize.height)
    }

    function setFolded(folded) {
        const variant = folded ? MVLAudioModel.SizeS : MVLAudioModel.SizeM
        if (model)
            model.audioSize = variant
        else
            audioSize = variant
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
        const p = button.mapToItem(_self, button.width / 2, 0)
        pop.openFor(_audio, _self, p)
    }

    function _takeSource() {
        if (url.toString() === "") {
            _audio.source = ""
        } else if (MVLMediaGuard.isInsideFolder(MVLContext.tempFolder, url)) {
            _audio.source = url
        } else {
            console.warn("[SKIP] media outside the temporary folder:", url)
            _audio.source = ""
        }
    }

    // Every change of the size variant resizes the card and the item with it.
    function _applySize() {
        const size = sizeFor(audioSize)
        width = size.width
        height = size.height
        if (model && (model.width !== size.width || model.height !== size.height))
            model.size = size
    }

    onUrlChanged: _takeSource()
    onAudioSizeChanged: {
        closePops()
        _applySize()
    }
    onVisibleChanged: if (!visible) pause()

    MVLMediaHost {
        id: _host
    }

    Audio {
        id: _audio
        onError: (error, errorString) => {
            // A player may report one broken file more than once: warn once.
            if (_damaged.visible)
                return
            _damaged.visible = true
            _host.markImportError()
            _host.showMediaWarning("The file is unsupported by the device!\nCannot play the media.")
        }
    }

    Connections {
        target: _self.model
        function onUrlChanged() { _self.url = _self.model.url }
        function onTitleChanged() { _self.title = _self.model.title }
        function onAudioSizeChanged() { _self.audioSize = _self.model.audioSize }
    }

    // Turning the page stops the clip and rewinds it.
    Connections {
        target: _host.theCanvas
        ignoreUnknownSignals: true
        function onPageIndexChanged() {
            _self.pause()
            _audio.seek(0)
        }
    }

    Rectangle {
        id: _card
        anchors.fill: parent
        radius: Math.min(height / 2, 16)
        color: "#ffffff"
        border.color: "#d9d9d9"
        border.width: 1

        Row {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 8
            spacing: 12

            MVLMediaButton {
                objectName: "playButton"
                anchors.verticalCenter: parent.verticalCenter
                size: 60
                pictureName: _self.isPlaying ? "button/media/pause" : "button/media/play"
                onClicked: _self.isPlaying ? _self.pause() : _self.play()
            }

            Column {
                id: _middle
                visible: !_self.isFolded
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, _card.width - 60 - 3 * 40 - 7 * 12 - 24 - 2)
                spacing: 4
                Text {
                    objectName: "titleText"
                    width: parent.width
                    text: _self.shownTitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 18
                    color: "#595959"
                }
                Text {
                    objectName: "timeText"
                    text: MediaTime.format(_audio.position) + " / " + MediaTime.format(_audio.duration)
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    color: "#ff4a6ee4"
                }
                Slider {
                    objectName: "positionSlider"
                    width: parent.width
                    from: 0
                    to: Math.max(1, _audio.duration)
                    value: pressed ? value : _audio.position
                    onMoved: _audio.seek(value)
                }
            }

            MVLMediaButton {
                id: _volumeButton
                objectName: "volumeButton"
                visible: !_self.isFolded
                anchors.verticalCenter: parent.verticalCenter
                pictureName: "button/media/volume"
                onClicked: _self._togglePop(_host.volumeController(), _volumeButton)
            }
            MVLMediaButton {
                id: _speedButton
                objectName: "speedButton"
                visible: !_self.isFolded
                anchors.verticalCenter: parent.verticalCenter
                tipText: qsTr("Playback speed")
                onClicked: _self._togglePop(_host.rateController(), _speedButton)
                Text {
                    anchors.centerIn: parent
                    text: (Number.isInteger(_audio.playbackRate) ? _audio.playbackRate.toFixed(1)
                                                                 : String(_audio.playbackRate)) + " X"
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    color: "#595959"
                }
            }
            Rectangle {
                visible: !_self.isFolded
                anchors.verticalCenter: parent.verticalCenter
                width: 1
                height: parent.height * 0.5
                color: "#7f979797"
            }
            MVLMediaButton {
                objectName: _self.isFolded ? "unfoldButton" : "foldButton"
                anchors.verticalCenter: parent.verticalCenter
                size: _self.isFolded ? 24 : 40
                pictureName: _self.isFolded ? "button/media/unfold" : "button/media/fold"
                onClicked: _self.setFolded(!_self.isFolded)
            }
        }

        Rectangle {
            id: _damaged
            objectName: "damagedPicture"
            anchors.fill: parent
            radius: _card.radius
            color: "#80595959"
            visible: false
            Image {
                anchors.centerIn: parent
                width: 80 * Math.min(_card.width, _card.height) / 150
                height: width
                source: parent.visible ? "qrc:/image/import_damaged_file.svg" : ""
                sourceSize: Qt.size(width, height)
            }
        }
    }

    Connections {
        target: _audio.player
        function onPlaybackRateChanged() {
            MVLDataCollection.fire(MVLDataCollection.B_AUDIO, MVLDataCollection.AUDIO_SPEED,
                                   _audio.playbackRate)
        }
    }

    Component.onCompleted: _applySize()
}
