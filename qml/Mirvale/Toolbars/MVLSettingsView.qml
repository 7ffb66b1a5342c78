import QtQuick
import QtQuick.Controls
import Mirvale

// The settings dialog: user preferences, the tools' own settings and the information pages.
Popup {
    id: _settings

    // The tools' settings views, opened from their rows.
    readonly property Item handwritingSettings: _handwriting
    readonly property Item ocrSettings: _ocr
    readonly property Item textToSpeechSettings: _textToSpeech
    readonly property Item liveStreamSettings: _liveStream

    modal: true
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: Overlay.overlay
    width: 928
    height: 702

    MVLHandwritingView {
        id: _handwriting
    }
    MVLOcrView {
        id: _ocr
    }
    MVLTextToSpeechView {
        id: _textToSpeech
    }
    MVLLiveStreamView {
        id: _liveStream
    }
}
