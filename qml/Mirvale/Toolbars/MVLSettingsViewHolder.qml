import QtQuick

// Holds the settings dialog: a popup is no item, and the menu makes its parts as items.
Item {
    readonly property alias view: _settingsView

    MVLSettingsView {
        id: _settingsView
    }
}
