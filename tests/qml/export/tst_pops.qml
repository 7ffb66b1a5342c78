import QtQuick
import QtTest
import Mirvale
import Mirvale.Toolbars

// The import pop offers the kinds of content the device and the room allow, in a grid of at most
// five columns, each button asking for its import; the export pop asks for the chosen export.
Item {
    id: _root

    width: 1280
    height: 720

    Component {
        id: _importComponent

        MVLToolImportPop {}
    }

    Component {
        id: _exportComponent

        MVLExportPop {}
    }

    Component {
        id: _cloudComponent

        TestCloud {}
    }

    // The program's own cloud view, as the workspace makes it.
    Component {
        id: _programCloudComponent

        MVLCloud {}
    }

    // The link input pop as the import pop sees it.
    Component {
        id: _linkPopComponent

        Item {
            property bool isYoutube: false
            property int opens: 0

            function open() { ++opens }
        }
    }

    // An editor that lists cameras, with classroom widgets that show a camera unless told
    // the camera view is not built.
    Component {
        id: _editorComponent

        Item {
            id: _editorStandIn

            property var availableCameras: []
            property bool widgetsBuilt: true
            readonly property QtObject interactiveViews: QtObject {
                readonly property bool isAvailable: true
                readonly property QtObject cameraView: QtObject {
                    readonly property bool isAvailable: _editorStandIn.widgetsBuilt
                }
            }
        }
    }

    TestCase {
        name: "ImportExportPops"
        when: windowShown

        function cleanup() {
            Mirvale.cloud = null
        }

        function shownNames(pop) {
            const names = []
            for (const b of pop.visibleButtons)
                names.push(b.name)
            return names
        }

        function test_importButtons_data() {
            return [
                { tag: "plain", names: ["image", "iwb", "video", "audio"], columns: 4, rows: 1 },
                { tag: "camera", cameras: 1, names: ["camera", "image", "iwb", "video", "audio"], columns: 5, rows: 1 },
                { tag: "camera, widgets not built", cameras: 1, widgetsBuilt: false,
                  names: ["image", "iwb", "video", "audio"], columns: 4, rows: 1 },
                { tag: "everything", cameras: 2, doc: true, threeD: true, classwork: true,
                  names: ["camera", "image", "doc", "iwb", "video", "audio", "threeD", "link", "youtube"], columns: 5, rows: 2 },
                { tag: "room member", roomMode: 2, doc: true,
                  names: ["image", "video", "audio"], columns: 3, rows: 1, mediaEnabled: false },
                { tag: "host", roomMode: 4, doc: true,
                  names: ["image", "doc", "iwb", "video", "audio"], columns: 5, rows: 1, mediaEnabled: false }
            ]
        }

        function test_importButtons(data) {
            if (data.roomMode !== undefined)
                Mirvale.cloud = createTemporaryObject(_cloudComponent, _root, { mode: data.roomMode })
            const cameras = []
            for (let i = 0; i < (data.cameras || 0); ++i)
                cameras.push({ id: "camera" + i })
            const editor = createTemporaryObject(_editorComponent, _root, {
                availableCameras: cameras, widgetsBuilt: data.widgetsBuilt !== false
            })
            const pop = createTemporaryObject(_importComponent, _root, {
                editor: editor, usingImportDoc: data.doc === true, usingThreeD: data.threeD === true,
                usingClasswork: data.classwork === true
            })
            pop.open()
            compare(shownNames(pop), data.names)
            compare(pop.columns, data.columns)
            compare(pop.rows, data.rows)
            const unit = MVLStyle.uiScaleFactor
            compare(pop.width, data.columns * 72 * unit + (data.columns + 1) * 12 * unit)
            compare(pop.height, data.rows * 72 * unit + (data.rows + 1) * 12 * unit)
            // Media come in only while editing alone.
            const video = findChild(pop, "import_video")
            compare(video.enabled, data.mediaEnabled !== false)
            compare(findChild(pop, "import_image").enabled, true)
        }

        function test_importButtonsSignal_data() {
            return [
                { tag: "camera", signalName: "aboutToImportCamera" },
                { tag: "image", signalName: "aboutToImportImage" },
                { tag: "doc", signalName: "aboutToImportDoc" },
                { tag: "iwb", signalName: "aboutToImportIwb" },
                { tag: "video", signalName: "aboutToImportVideo" },
                { tag: "audio", signalName: "aboutToImportAudio" },
                { tag: "threeD", signalName: "aboutToImportThreeD" }
            ]
        }

        function test_importButtonsSignal(data) {
            const editor = createTemporaryObject(_editorComponent, _root, { availableCameras: [{ id: "c" }] })
            const pop = createTemporaryObject(_importComponent, _root, {
                editor: editor, usingImportDoc: true, usingThreeD: true, usingClasswork: true
            })
            pop.open()
            tryVerify(() => pop.isOpen && pop.scale === 1)
            const heard = []
            for (const name of ["aboutToImportCamera", "aboutToImportImage", "aboutToImportDoc",
                                "aboutToImportIwb", "aboutToImportVideo", "aboutToImportAudio",
                                "aboutToImportThreeD"])
                pop[name].connect(() => heard.push(name))
            mouseClick(findChild(pop, "import_" + data.tag))
            compare(heard, [data.signalName])
        }

        function test_linkButtonsOpenTheLinkInput_data() {
            return [
                { tag: "link", youtube: false },
                { tag: "youtube", youtube: true }
            ]
        }

        function test_linkButtonsOpenTheLinkInput(data) {
            const link = createTemporaryObject(_linkPopComponent, _root, { isYoutube: !data.youtube })
            const pop = createTemporaryObject(_importComponent, _root, { usingClasswork: true, urlInputPop: link })
            pop.open()
            tryVerify(() => pop.isOpen && pop.scale === 1)
            mouseClick(findChild(pop, "import_" + data.tag))
            compare(link.opens, 1)
            compare(link.isYoutube, data.youtube)
            tryVerify(() => !pop.visible)
        }

        function test_exportEntries_data() {
            return [
                { tag: "qrcode" }, { tag: "mail" }, { tag: "image" }, { tag: "pdf" }, { tag: "iwb" }, { tag: "mirvale" }
            ]
        }

        function test_exportEntries(data) {
            Mirvale.cloud = createTemporaryObject(_cloudComponent, _root)
            const pop = createTemporaryObject(_exportComponent, _root, { usingMail: true })
            pop.open()
            const asked = []
            pop.aboutToExport.connect(type => asked.push(type))
            const button = findChild(pop, "export_" + data.tag)
            verify(button.visible)
            // Every entry is as wide as the widest label.
            compare(button.width, pop.labelWidth)
            mouseClick(button)
            compare(asked, [data.tag])
            verify(!pop.opened)
        }

        // Mail needs the device's option; the QR code needs a cloud that uploads, which the
        // program's own cloud view does not do yet.
        function test_sharingEntriesNeedTheirMeans_data() {
            return [
                { tag: "no mail option, uploading cloud", mail: false, cloud: _cloudComponent, shown: [false, true] },
                { tag: "mail option, program's cloud", mail: true, cloud: _programCloudComponent, shown: [true, false] },
                { tag: "mail option, no cloud", mail: true, cloud: null, shown: [true, false] }
            ]
        }

        function test_sharingEntriesNeedTheirMeans(data) {
            if (data.cloud)
                Mirvale.cloud = createTemporaryObject(data.cloud, _root)
            const pop = createTemporaryObject(_exportComponent, _root, { usingMail: data.mail })
            pop.open()
            compare([findChild(pop, "export_mail").visible, findChild(pop, "export_qrcode").visible], data.shown)
            // The pop is as high as its shown entries.
            const shownCount = pop.entries.filter(e => findChild(pop, "export_" + e.type).visible).length
            const unit = MVLStyle.uiScaleFactor
            compare(pop.height, shownCount * pop.buttonHeight + (shownCount - 1) * 24 * unit + 2 * pop.padding)
        }
    }
}
