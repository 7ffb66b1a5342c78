import QtQuick
import QtTest
import Mirvale
import Mirvale.Views

// The export and sharing calls as QML makes them: JavaScript callbacks and URLs converted by the
// context, the QR code item as QML names it.
Item {
    id: _root

    width: 320
    height: 180

    MVLQRCode {
        id: _qr

        y: 10
        width: 100
        height: 100
        qrCodeText: "https://share.example/d/1"
    }

    TestCase {
        name: "Export"
        when: windowShown

        function test_qrCodeItem() {
            verify(_qr.valid)
            _qr.qrCodeText = ""
            verify(!_qr.valid)
        }

        function test_failureCallsBackOnce() {
            var messages = []
            ignoreWarning(/^\[FAIL\] can not load from non-local url/)
            verify(!MVLContext.saveAsPdf(MVLContext.tempFolder + "remote.pdf", "https://example.com/pages",
                                         false, 1, [], function(message) { messages.push(message) }))
            compare(messages, ["incapability of loading from non-local url at /pages"])
        }

        function test_imageListPage() {
            var page = MVLContext.generateImageListHtml(["https://share.example/a.png"])
            verify(page.toString().endsWith("/temp.html"))
        }

        function test_mailWithMissingFileAnswersFalse() {
            var answers = []
            ignoreWarning(/^\[FAIL\] mail attachments/)
            MVLContext.sendFilesByMail([MVLContext.tempFolder + "missing.png"],
                                       function(ok) { answers.push(ok) })
            tryCompare(answers, "length", 1)
            compare(answers[0], false)
        }

        function test_mobileSharingDoesNothing() {
            verify(!MVLContext.shareFiles([MVLContext.tempFolder + "a.png"]))
            verify(!MVLContext.exportFile(MVLContext.tempFolder + "a.png", function() {}))
        }
    }
}
