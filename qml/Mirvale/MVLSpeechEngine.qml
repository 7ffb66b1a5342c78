import QtQuick
import Mirvale

// The editor's speech engine, with the text the text bar reads aloud. The engine is the desktop's
// speech service when it answers, else the built-in English voices (MvTextToSpeech).
MVLTextToSpeech {
    property string text
}
