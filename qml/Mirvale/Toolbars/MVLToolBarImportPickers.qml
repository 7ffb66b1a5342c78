import QtQuick
import Qt.labs.platform as Platform
import Mirvale
import Mirvale.Controls

// The import flows' file dialogs (images, video, audio, 3D models, Office and PDF documents,
// whiteboard files), made by MVLToolBarImportFlows when it first asks for a file; `flows` is
// that owner, which takes what is chosen.
Item {
    id: _pickers

    property Item flows: null

    readonly property alias imageDialog: _imageDialog
    readonly property alias videoDialog: _videoDialog
    readonly property alias audioDialog: _audioDialog
    readonly property alias threeDDialog: _threeDDialog
    readonly property alias officeDialog: _officeDialog
    readonly property alias projectDialog: _projectDialog

    MVLFileDialog {
        id: _imageDialog

        title: qsTr("Select image:")
        fileMode: Platform.FileDialog.OpenFiles
        nameFilters: [qsTr("Image files") + " (*.jpg *.jpeg *.png *.bmp *.gif *.svg)"]
        onAccepted: {
            _pickers.flows.rememberFolder(files[0])
            _pickers.flows.fireImported("image")
            _pickers.flows.insertImages(files)
            _pickers.flows.setMode(MVLStyle.selectMode)
        }
    }

    MVLFileDialog {
        id: _videoDialog

        title: qsTr("Select video:")
        fileMode: Platform.FileDialog.OpenFile
        nameFilters: [qsTr("Video files") + " (*.avi *.mkv *.mov *.mpeg *.mpg *.wmv *.mp4 *.webm)"]
        onAccepted: {
            _pickers.flows.rememberFolder(file)
            _pickers.flows.insertVideo(file)
            _pickers.flows.setMode(MVLStyle.selectMode)
        }
    }

    MVLFileDialog {
        id: _audioDialog

        title: qsTr("Select audio:")
        fileMode: Platform.FileDialog.OpenFile
        nameFilters: [qsTr("Audio files") + " (*.mp3 *.wav)"]
        onAccepted: {
            _pickers.flows.rememberFolder(file)
            _pickers.flows.insertAudio(file)
            _pickers.flows.setMode(MVLStyle.selectMode)
        }
    }

    // A model comes with the material and texture files it names: several files may be chosen.
    MVLFileDialog {
        id: _threeDDialog

        title: qsTr("Select 3D model:")
        fileMode: Platform.FileDialog.OpenFiles
        nameFilters: [qsTr("3D model files") + " (*.obj *.fbx)"]
        onAccepted: {
            _pickers.flows.rememberFolder(files[0])
            _pickers.flows.acceptThreeDFiles(files)
        }
    }

    MVLFileDialog {
        id: _officeDialog

        title: qsTr("Select Office file:")
        fileMode: Platform.FileDialog.OpenFile
        // With Office import on, a second filter offers every kind the converter takes.
        nameFilters: _pickers.flows.isImportingOffice
                     ? [qsTr("Office files") + " (*.pdf *.ppt *.pptx *.doc *.docx *.xls *.xlsx)",
                        qsTr("All documents") + " (*.pdf *.doc *.dot *.docx *.dotx *.docm *.dotm *.rtf *.wpd *.odt"
                        + " *.ppt *.pptx *.pptm *.pps *.ppsx *.ppsm *.pot *.potx *.potm *.odp"
                        + " *.xls *.xlsx *.xlsm *.xlsb *.xlt *.xltx *.xltm *.csv *.ods *.vsd *.vsdx *.vsdm *.pub)"]
                     : [qsTr("Office files") + " (*.pdf)"]
        onAccepted: _pickers.flows.importOfficeFile(file)
    }

    MVLFileDialog {
        id: _projectDialog

        title: qsTr("Select project file:")
        fileMode: Platform.FileDialog.OpenFile
        onAccepted: {
            _pickers.flows.rememberFolder(file)
            _pickers.flows.acceptProjectFile(file)
        }
    }
}
