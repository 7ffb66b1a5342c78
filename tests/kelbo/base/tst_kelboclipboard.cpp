// The context's clipboard helpers against another program owning the X clipboard: xclip offers
// a picture, a file list, text, the PRIMARY selection or an unknown type, and reads back the
// picture the context offers. Runs on an X server of its own (xvfb-run around the test), since
// the clipboard is shared by everything on a display.

#include <QtTest>

#include "KelboContext.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Two coloured pixels in opposite corners of a white 3x2 picture make a flip, a cut edge or
// swapped red and blue channels show up in a comparison. PNG keeps the pixels exactly, so equality
// can be asked for.
QImage testPicture()
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixelColor(0, 0, QColor(200, 10, 20));
    image.setPixelColor(2, 1, QColor(10, 20, 230));
    return image;
}

}  // namespace

// initTestCase writes the files once, offer() lets xclip own a selection with one of them, and
// cleanup() ends that owner and empties the clipboard. Each row thus starts without the formats of
// the row before it.
class TestKelboClipboard : public QObject
{
    Q_OBJECT

private:
    // Holds the offered files and the home folder set in initTestCase, and is removed with the
    // test object.
    QTemporaryDir m_dir;
    // Null while no other program was started. offer() sets it and cleanup() kills, deletes and
    // resets it, so there is at most one owner per row.
    QProcess *m_owner = nullptr;
    // Tells cleanup() which selection's change to wait for, since PRIMARY and the clipboard report
    // their changes separately.
    QClipboard::Mode m_ownerMode = QClipboard::Clipboard;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // xclip owns the selection with the file's bytes as the target until the test ends it.
    void offer(const QStringList &arguments, const QString &file)
    {
        m_owner = new QProcess(this);
        m_owner->setProgram(QStringLiteral("xclip"));
        // By default xclip goes to the background and its first process ends. With -quiet it stays
        // in the foreground, so the process held here is the owner itself and killing it gives the
        // selection up.
        m_owner->setArguments(arguments + QStringList{QStringLiteral("-quiet"),
                                                      QStringLiteral("-i"), file});
        // The mode is read from the same arguments that xclip gets, so a row names its selection
        // in one place.
        m_ownerMode = arguments.contains(QStringLiteral("primary")) ? QClipboard::Selection
                                                                    : QClipboard::Clipboard;
        m_owner->start();
        // A failing check leaves offer() but not its caller: the row is marked as failed and the
        // test function goes on.
        QVERIFY2(m_owner->waitForStarted(), "xclip is missing (Debian package xclip)");
    }

    static QClipboard *board() { return QGuiApplication::clipboard(); }

private Q_SLOTS:
    void initTestCase()
    {
        // A failure or a skip in here keeps the test functions from running, so the conditions
        // come before any file is written.
        QVERIFY(m_dir.isValid());
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server of its own (run with QT_QPA_PLATFORM=xcb under xvfb-run)");
        if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
            QFAIL("xclip is missing (Debian package xclip)");
        // Set before the first KelboContext exists, so that the pictures it saves land in the
        // temporary directory and not in the user's home.
        qputenv("MIRVALE_HOME", path(QStringLiteral("home")).toUtf8());

        QVERIFY(testPicture().save(path(QStringLiteral("picture.png")), "PNG"));
        // An image file whose name does not say so: the content decides.
        QVERIFY(testPicture().save(path(QStringLiteral("picture-no-suffix")), "PNG"));
        QFile text(path(QStringLiteral("note.txt")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        // The last two bytes are the UTF-8 form of an accented e, which shows whether the text is
        // decoded as UTF-8 on its way through the clipboard.
        text.write("pasted words \xc3\xa9");
        text.close();
        const QByteArray pictureUrl = QUrl::fromLocalFile(path("picture.png")).toEncoded();
        const QByteArray bareUrl = QUrl::fromLocalFile(path("picture-no-suffix")).toEncoded();
        const QByteArray textUrl = QUrl::fromLocalFile(path("note.txt")).toEncoded();
        // The file closes as the lambda ends, so the bytes are on disk before xclip opens it.
        const auto write = [this](const QString &name, const QByteArray &bytes) {
            QFile file(path(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        // Of these five lines, two may come back: the comment, the text file and the remote
        // address are left out, and the file without a suffix counts through its content. The
        // order stays: picture.png, then picture-no-suffix.
        write("pictures.uris", "# copied\r\n" + pictureUrl + "\r\n" + textUrl + "\r\n"
                                   + "http://example.org/remote.png\r\n" + bareUrl + "\r\n");
        write("text.uris", textUrl + "\r\n");
        // This format starts with the operation, here "copy", and the addresses follow on lines of
        // their own. The last one has no line end, so a reader must not depend on it.
        write("gnome.files", "copy\n" + pictureUrl);
    }

    void cleanup()
    {
        // Runs after every row, also after the picture test, which starts no owner.
        if (m_owner) {
            // The owner's end is a change of its selection; it must have arrived before the
            // next test watches for changes.
            QSignalSpy changed(board(), &QClipboard::changed);
            m_owner->kill();
            // Waits for the process to end before the delete, since destroying a QProcess that is
            // still running warns and blocks.
            m_owner->waitForFinished();
            delete m_owner;
            m_owner = nullptr;
            const auto ownerGone = [&changed, this] {
                // The signal's argument is the selection that changed. Any change would not do:
                // one of the other selection could end the wait too early.
                for (const QList<QVariant> &arguments : std::as_const(changed)) {
                    if (arguments.at(0).value<QClipboard::Mode>() == m_ownerMode)
                        return true;
                }
                return false;
            };
            // Runs the event loop while it waits; the change comes from the X server and would not
            // be delivered otherwise.
            QTRY_VERIFY(ownerGone());
        }
        // After the picture test this process itself owns the clipboard. Without the clear, the
        // next row would find the old picture there.
        board()->clear(QClipboard::Clipboard);
        // The selection is free again once the owner is gone.
        QTRY_VERIFY(board()->mimeData(QClipboard::Clipboard)->formats().isEmpty());
    }

    void anotherProgramOffers_data()
    {
        // A row gives xclip's arguments and file, the format to wait for, and then what the
        // context has to answer.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("file");
        // The format that shows the owner's offer has arrived.
        QTest::addColumn<QString>("offered");
        // The expected answer of hasClipboardContent(), which is true just for what the context
        // can paste: the text file's address and the unknown type give false.
        QTest::addColumn<bool>("content");
        // File names expected from clipboardImages(), in order. The entry "<saved>" stands for
        // picture bytes without a file, which the context has to save itself.
        QTest::addColumn<QStringList>("images");
        QTest::addColumn<QString>("text");

        const QString clipboard = QStringLiteral("clipboard");
        const QStringList none;
        QTest::newRow("image/png") << QStringList{"-selection", clipboard, "-t", "image/png"}
                                   << "picture.png" << "image/png" << true
                                   << QStringList{"<saved>"} << QString();
        // The images are used where they lie, so the expected addresses are those of the offered
        // files and not of copies.
        QTest::newRow("uri list naming images")
            << QStringList{"-selection", clipboard, "-t", "text/uri-list"} << "pictures.uris"
            << "text/uri-list" << true << QStringList{"picture.png", "picture-no-suffix"}
            << QString();
        QTest::newRow("gnome copied files")
            << QStringList{"-selection", clipboard, "-t", "x-special/gnome-copied-files"}
            << "gnome.files" << "x-special/gnome-copied-files" << true
            << QStringList{"picture.png"} << QString();
        // Has the same format as the row of images, so the format alone must not decide: no file
        // named here is a picture, and the answer is no content.
        QTest::newRow("uri list of a text file")
            << QStringList{"-selection", clipboard, "-t", "text/uri-list"} << "text.uris"
            << "text/uri-list" << false << none << QString();
        // Without -t, xclip offers its default text target, which Qt shows as text/plain.
        QTest::newRow("plain text") << QStringList{"-selection", clipboard} << "note.txt"
                                    << "text/plain" << true << none
                                    << QString::fromUtf8("pasted words \xc3\xa9");
        QTest::newRow("unknown type")
            << QStringList{"-selection", clipboard, "-t", "application/x-mirvale-unknown"}
            << "note.txt" << "application/x-mirvale-unknown" << false << none << QString();
        // Here "primary" is no format but a mark that sends the test down its other branch. The
        // clipboard itself stays empty, hence no content and no text although xclip offers words.
        QTest::newRow("primary selection") << QStringList{"-selection", "primary"} << "note.txt"
                                           << "primary" << false << none << QString();
    }

    void anotherProgramOffers()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, file);
        QFETCH(QString, offered);
        QFETCH(bool, content);
        QFETCH(QStringList, images);
        QFETCH(QString, text);

        KelboContext context;
        // Both spies are in place before xclip starts; a change that came earlier would be missed
        // and the waits below would run out.
        QSignalSpy changed(&context, &KelboContext::clipboardChanged);
        QSignalSpy boardChanged(board(), &QClipboard::changed);
        offer(arguments, path(file));
        if (offered == QLatin1String("primary")) {
            // Proves that PRIMARY really holds the words, so the empty answers expected from the
            // context below cannot come from an offer that has not arrived.
            QTRY_VERIFY(board()->mimeData(QClipboard::Selection)->hasText());
            QCOMPARE(board()->text(QClipboard::Selection),
                     QString::fromUtf8("pasted words \xc3\xa9"));
        } else {
            // Starting xclip does not mean that it owns the selection yet, so the answers are
            // asked for after the format has shown up.
            QTRY_VERIFY(board()->mimeData(QClipboard::Clipboard)->formats().contains(offered));
        }

        QCOMPARE(context.hasClipboardContent(), content);
        QCOMPARE(context.clipboardText(), text);
        if (offered == QLatin1String("primary")) {
            // A new owner of PRIMARY is no clipboard change.
            QTRY_VERIFY(!boardChanged.isEmpty());
            // This order matters: the clipboard object has reported the change by now, so an empty
            // spy means that the context left it out and not that nothing has arrived yet.
            QVERIFY(changed.isEmpty());
        } else {
            QTRY_VERIFY(!changed.isEmpty());
        }

        const QList<QUrl> got = context.clipboardImages();
        if (images == QStringList{"<saved>"}) {
            QCOMPARE(got.size(), 1);
            const QString saved = got.first().toLocalFile();
            QCOMPARE(QFileInfo(saved).absolutePath(), context.tempDir().absolutePath());
            QVERIFY(QFileInfo(saved).fileName().endsWith(QLatin1String(".png")));
            // Both sides are brought to one format first, because QImage's comparison also tells
            // formats apart and a PNG may load in another one than it was saved from.
            QCOMPARE(QImage(saved).convertToFormat(QImage::Format_RGB32), testPicture());
            // A second paste does not overwrite the first picture.
            const QList<QUrl> again = context.clipboardImages();
            QCOMPARE(again.size(), 1);
            // The addresses must differ, so that a document using the first picture keeps it when
            // the second is pasted.
            QVERIFY(again.first() != got.first());
        } else {
            QList<QUrl> expected;
            for (const QString &name : images)
                expected << QUrl::fromLocalFile(path(name));
            // For rows without images the expected list is empty, so this also checks that text
            // and unknown types give no address.
            QCOMPARE(got, expected);
        }
    }

    void pictureReadBackByAnotherProgram()
    {
        KelboContext context;
        QSignalSpy changed(&context, &KelboContext::clipboardChanged);
        // Has to stand before the refused call. The test also fails if this exact warning does not
        // come.
        QTest::ignoreMessage(QtWarningMsg, "[FAIL] no picture to put on the clipboard");
        QVERIFY(!context.setClipboardImage(QImage()));
        QVERIFY(context.setClipboardImage(testPicture()));
        // Checked without waiting: the change has to be reported by the time setClipboardImage()
        // returns.
        QVERIFY(!changed.isEmpty());
        QVERIFY(context.hasClipboardContent());

        // xclip asks this process for the picture: the event loop must run while it reads.
        QProcess reader;
        // The spy watches from before the start, so that a quick end of xclip cannot be missed.
        QSignalSpy finished(&reader, &QProcess::finished);
        reader.start(QStringLiteral("xclip"), {"-o", "-selection", "clipboard", "-t", "image/png"});
        QVERIFY(reader.waitForStarted());
        // Waiting through the spy keeps the event loop running, and the picture is handed over
        // from there. QProcess::waitForFinished() would block this thread while xclip waits for
        // its answer.
        QVERIFY(finished.wait(10000));
        QCOMPARE(reader.exitCode(), 0);
        const QImage read = QImage::fromData(reader.readAllStandardOutput(), "PNG");
        QCOMPARE(read.convertToFormat(QImage::Format_RGB32), testPicture());
    }
};

QTEST_MAIN(TestKelboClipboard)
#include "tst_kelboclipboard.moc"
