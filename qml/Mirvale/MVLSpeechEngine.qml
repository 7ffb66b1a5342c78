import QtQuick
import QtTextToSpeech

// The editor's speech engine, with the text the text bar reads aloud.
TextToSpeech {
    property string text
}
