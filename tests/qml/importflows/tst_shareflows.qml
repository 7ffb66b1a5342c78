import QtQuick
import QtTest
import Mirvale

// Pages shared by QR code and by mail through the real toolbar: uploads to the loopback sharing
// service one after another, the QR code read back by zbarimg, the mail handed to the recording
// xdg-email.
TestCase {
    id: _test

    name: "ShareFlows"
    when: windowShown
    width: 800
    height: 600

    Component {
        id: _editorComponent
        ImportEditor {}
    }

    Component {
        id: _cloudComponent
        TestCloud {}
    }

    property var editor
    property var flows

    readonly property int typePdf: 3
    readonly property int typeImage: 2

    function init() {
        editor = createTemporaryObject(_editorComponent, _test)
        flows = editor.toolBar.shareFlows
        Mirvale.cloud = createTemporaryObject(_cloudComponent, _test)
        probe.clearRequests()
        probe.takeMailRuns()
        probe.setMailExitCode(0)
        Mirvale.isFloating = false
    }

    function cleanup() {
        Mirvale.cloud = null
        Mirvale.isFloating = false
    }

    // An export as the export view leaves it: count PNG pages in a folder named by the base.
    function exportedImages(name, count) {
        const base = MVLContext.urlFolderResolved(MVLContext.tempFolder, name).toString()
        MVLContext.urlFolderDelete(base + "/")
        verify(probe.makePath(base + "/"))
        for (let i = 1; i <= count; ++i) {
            const image = probe.writeImage("p" + i + ".png", 40, 30, "red")
            MVLContext.urlFileCopy(image, base + "/p00000" + i + ".png")
        }
        return base
    }

    function link(n) {
        return "https://s.example.test/share/" + n
    }

    // The service's links for the next file, and the storage's acceptance of its upload.
    function storageReply(path, n) {
        probe.enqueueJson(path, { upload: probe.url("/upload/" + n).toString(), download: link(n) })
        probe.enqueueStatus("/upload/" + n, 200)
    }

    function requestsTo(prefix) {
        return probe.requests().filter(r => r.path.startsWith(prefix))
    }

    function waitForQrCode() {
        tryVerify(() => !flows.qrCodeDialog.isLoading, 10000)
        verify(flows.qrCodeDialog.opened)
    }

    // The QR code shown is the link it names: zbarimg reads it from the dialog's picture.
    function readShownQrCode() {
        const code = findChild(flows.qrCodeDialog.contentItem, "qrCode")
        verify(code && code.visible)
        let path = ""
        const file = MVLContext.urlFolderResolved(MVLContext.tempFolder, "qr-check.png").toString()
        verify(code.grabToImage(function(result) {
            result.saveToFile(file.replace("file://", ""))
            path = file.replace("file://", "")
        }, Qt.size(400, 400)))
        tryVerify(() => path !== "", 5000)
        return probe.decodeQrCode(path)
    }

    function test_onePageUsesTheShortEndpointAndItsOwnLink() {
        const base = exportedImages("ShareOne", 1)
        storageReply("/short", 1)
        flows.shareByQRCode(typeImage, base)
        waitForQrCode()
        compare(flows.qrCodeDialog.qrCodeText, link(1))
        compare(requestsTo("/short").length, 1)
        compare(requestsTo("/batch").length, 0)
        const uploads = requestsTo("/upload/")
        compare(uploads.length, 1)
        compare(uploads[0].method, "PUT")
        compare(readShownQrCode(), link(1))
        verify(!probe.exists(base + "/"), "the exported pages are deleted once shared")
    }

    // Several pages go up one after another; their links are gathered in an HTML page, whose
    // own link becomes the code.
    function test_severalPagesAreListedInAnHtmlPage() {
        const base = exportedImages("ShareThree", 3)
        for (let n = 1; n <= 3; ++n)
            storageReply("/batch", n)
        storageReply("/short", 4)
        flows.shareByQRCode(typeImage, base)
        waitForQrCode()
        compare(flows.qrCodeDialog.qrCodeText, link(4))
        const order = probe.requests().map(r => r.path)
        compare(order, ["/batch", "/upload/1", "/batch", "/upload/2", "/batch", "/upload/3",
                        "/short", "/upload/4"])
        const html = requestsTo("/upload/4")[0].body
        for (let n = 1; n <= 3; ++n)
            verify(html.indexOf("src=\"" + link(n) + "\"") >= 0, html)
        verify(!probe.exists(base + "/"))
    }

    function test_aPdfIsSharedAsOneFile() {
        const base = MVLContext.urlFolderResolved(MVLContext.tempFolder, "SharePdf").toString()
        verify(MVLContext.urlFileCopy(probe.writeText("doc.pdf", "%PDF-1.4 test"), base + ".pdf"))
        storageReply("/short", 7)
        flows.shareByQRCode(typePdf, base)
        waitForQrCode()
        compare(flows.qrCodeDialog.qrCodeText, link(7))
        compare(requestsTo("/upload/7")[0].body, "%PDF-1.4 test")
        verify(!probe.exists(base + ".pdf"))
    }

    // Any broken link of the chain ends the share with one message and no further request.
    function test_brokenChainFails_data() {
        return [
            { tag: "nothing exported", base: "", replies: [], requests: 0 },
            { tag: "no upload link", base: "x", replies: [{ upload: "", download: link(1) }], requests: 1 },
            { tag: "no download link", base: "x", replies: [{ upload: "up", download: "" }], requests: 1 },
            { tag: "service error", base: "x", replies: [500], requests: 1 },
            { tag: "upload refused", base: "x", replies: [{ upload: "up", download: link(1) }, "fail"], requests: 2 },
            { tag: "plain http upload link", base: "x",
              replies: [{ upload: "http://upload.example.test/x", download: link(1) }], requests: 1 },
            { tag: "plain http download link", base: "x",
              replies: [{ upload: "up", download: "http://s.example.test/1" }], requests: 1 },
        ]
    }

    function test_brokenChainFails(data) {
        const base = data.base === "" ? "" : exportedImages("ShareBroken", 2)
        data.replies.forEach(function(reply) {
            if (reply === 500)
                probe.enqueueStatus("/batch", 500)
            else if (reply === "fail")
                probe.enqueueStatus("/upload/1", 403)
            else
                probe.enqueueJson("/batch", { upload: reply.upload === "up" ? probe.url("/upload/1").toString()
                                                                            : reply.upload,
                                              download: reply.download })
        })
        flows.shareByQRCode(typeImage, base)
        tryVerify(() => editor.toolBar.warningDialog.opened, 10000)
        compare(editor.toolBar.warningDialog.text, "Generating QR code failed")
        verify(!flows.qrCodeDialog.opened)
        wait(100)
        compare(probe.requests().length, data.requests)
    }

    // Closing the dialog midway stops the chain without a word.
    function test_closedDialogStopsSilently() {
        const base = exportedImages("ShareClosed", 3)
        storageReply("/batch", 1)
        probe.enqueueHang("/batch")
        flows.shareByQRCode(typeImage, base)
        tryVerify(() => requestsTo("/batch").length === 2, 10000)
        flows.qrCodeDialog.close()
        wait(300)
        verify(!editor.toolBar.warningDialog.opened)
        compare(requestsTo("/batch").length, 2)
        compare(requestsTo("/upload/").length, 1)
    }

    function test_mailAttachesTheExportedFiles_data() {
        return [
            { tag: "pdf", type: 3, suffix: ".pdf" },
            { tag: "mirvale", type: 0, suffix: ".mirvale" },
            { tag: "iwb", type: 1, suffix: ".iwb" },
        ]
    }

    function test_mailAttachesTheExportedFiles(data) {
        const base = MVLContext.urlFolderResolved(MVLContext.tempFolder, "ShareMail").toString()
        verify(MVLContext.urlFileCopy(probe.writeText("mail" + data.suffix, "x"), base + data.suffix))
        flows.shareByMail(data.type, base)
        tryVerify(() => Mirvale.isFloating, 10000)
        const runs = probe.takeMailRuns()
        compare(runs.length, 1)
        const args = runs[0]
        const attach = args.indexOf("--attach")
        verify(attach >= 0, JSON.stringify(args))
        compare(args[attach + 1], base.replace("file://", "") + data.suffix)
        verify(!editor.toolBar.warningDialog.opened)
    }

    function test_mailOfPageImagesAttachesEachPage() {
        const base = exportedImages("ShareMailImages", 2)
        flows.shareByMail(typeImage, base)
        tryVerify(() => Mirvale.isFloating, 10000)
        const args = probe.takeMailRuns()[0]
        compare(args.filter(a => a === "--attach").length, 2)
        verify(args.some(a => a.endsWith("/ShareMailImages/p000001.png")), JSON.stringify(args))
        verify(args.some(a => a.endsWith("/ShareMailImages/p000002.png")), JSON.stringify(args))
    }

    function test_mailFailureIsTold_data() {
        return [
            { tag: "nothing exported", exported: false, exitCode: 0 },
            { tag: "mail program failed", exported: true, exitCode: 3 },
        ]
    }

    function test_mailFailureIsTold(data) {
        probe.setMailExitCode(data.exitCode)
        const base = data.exported ? exportedImages("ShareMailFail", 1) : ""
        flows.shareByMail(typeImage, base)
        tryVerify(() => editor.toolBar.warningDialog.opened, 10000)
        compare(editor.toolBar.warningDialog.text, "Fail to share by email")
        verify(!Mirvale.isFloating)
    }
}
