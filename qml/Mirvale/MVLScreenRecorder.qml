import QtQuick
import Mirvale

// The screen recorder the views drive. Where recording is switched off or cannot work, the file
// selector "no_recorder" puts a stand-in with the same interface in its place.
MVLScreenRecorderImpl {
    readonly property bool isAvailable: true
}
