/*
 * Packs a one-page lesson into a zip, starts the built program on it as a separate process and
 * polls screenshots until enough pixels have the stroke's colour. The data rows supply the file
 * name, the zip entry, the document text and the colour, so both formats take the same path. Test
 * and program share the display and the files under m_dir, and each row gets folders of its own
 * there. Nothing is asked of the program itself: the screen is the evidence.
 */
#include <QtTest>

#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QScreen>
#include <QTemporaryDir>

#include "ZipFixture.h"

// The program started as the run command starts it, with a document named on the command line,
// on an X server of this test's own: the opened page must show on the screen.
class TestOpenProcess : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    static QByteArray ownDocument()
    {
        // A stroke across the page, and an item kind whose view is not drawn yet: the document
        // must open all the same.
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<mvl xmlns=\"http://www.mirvale.org/MirvaleDocumentSchema\" version=\"1.3\">"
               "<page id=\"p1\" fill=\"rgba(255,255,255,1.00)\" viewbox=\"0 0 1920 1080\">"
               "<rect id=\"box\" x=\"40\" y=\"40\" width=\"80\" height=\"60\" stroke=\"rgba(0,0,0,1.00)\""
               " stroke-width=\"2\" fill=\"rgba(0,0,0,0.00)\"/>"
               "<polyline id=\"ink\" points=\"100,100 1800,1000\" stroke=\"rgba(255,0,0,1.00)\""
               " stroke-width=\"30\"/>"
               "</page></mvl>\n";
    }

    static QByteArray iwbDocument()
    {
        // The same stroke as in the own format, but blue and along the other diagonal. It is about
        // 1923 units long and 30 wide, some 57,700 square units, so even a page scaled down to a
        // quarter shows about 3,600 inked pixels, above the 2000 the test asks for.
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<iwb xmlns=\"http://www.imsglobal.org/xsd/iwb_v1p0\""
               " xmlns:svg=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\""
               " version=\"1.0\"><svg:svg width=\"1920\" height=\"1080\" viewbox=\"0 0 1920 1080\">"
               "<svg:pageset><svg:page id=\"one\">"
               "<svg:polyline id=\"ink\" points=\"100,1000 1800,100\" stroke=\"#0000ff\" stroke-width=\"30\"/>"
               "</svg:page></svg:pageset></svg:svg></iwb>\n";
    }

    // Pixels of the screen close to `colour`.
    static int countNear(const QImage &image, QColor colour)
    {
        // Each channel may differ by at most 59. For red (255,0,0) that admits 196 to 255 in red
        // and 0 to 59 in green and blue, so slightly blended edge pixels still count while white
        // fails on green.
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            // Reading a line as QRgb needs 32 bits per pixel, which grabScreen() ensures by
            // converting.
            const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if (qAbs(qRed(line[x]) - colour.red()) < 60 && qAbs(qGreen(line[x]) - colour.green()) < 60
                    && qAbs(qBlue(line[x]) - colour.blue()) < 60)
                    ++count;
            }
        }
        return count;
    }

    static QImage grabScreen()
    {
        // Window 0 stands for the whole screen, so windows of other processes are in the picture
        // too.
        return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void opensTheDocumentNamedOnTheCommandLine_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QColor>("ink");
        QTest::newRow("own format") << QStringLiteral("lesson.mirvale") << QByteArray("main.xml")
                                    << ownDocument() << QColor(255, 0, 0);
        QTest::newRow("iwb") << QStringLiteral("lesson.iwb") << QByteArray("content.xml")
                             << iwbDocument() << QColor(0, 0, 255);
    }

    void opensTheDocumentNamedOnTheCommandLine()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, entry);
        QFETCH(QByteArray, document);
        QFETCH(QColor, ink);

        const QString path = m_dir.filePath(name);
        QVERIFY(makeZip(path, {ZipEntry{entry, document}}));
        // Ink that is on the screen already would let the wait below succeed without any opened
        // page, so the starting picture is checked first.
        QVERIFY2(countNear(grabScreen(), ink) < 100, "the screen shows the ink before the start");

        // Folders named after the data tag keep lock file, home and settings of one row away from
        // the next.
        const QString root = m_dir.filePath(QTest::currentDataTag());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), root + QStringLiteral("/tmp"));
        env.insert(QStringLiteral("MIRVALE_HOME"), root + QStringLiteral("/home"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
        QVERIFY(QDir().mkpath(root + QStringLiteral("/tmp")));
        {
            // First start questions answered: the agreement of this version read, analytics declined.
            QSettings seeded(root + QStringLiteral("/config/Mirvale/Mirvale.conf"), QSettings::IniFormat);
            // The settings object writes its file when this block closes, which has to happen
            // before the program starts and reads it.
            seeded.setValue(QStringLiteral("EULAUpdatedDate"), QStringLiteral("20221214"));
            seeded.setValue(QStringLiteral("agreePrivacyPolicy"), 1);
        }
        QProcess app;
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app.start(QStringLiteral(MIRVALE_APP), {path});
        QVERIFY(app.waitForStarted());

        // The window appears, the document is read and its page is drawn.
        int inked = 0;
        QImage shot;
        // At most 120 waits of 250 ms, about 30 seconds, cut short once 2000 inked pixels are
        // seen.
        for (int tries = 0; tries < 120 && inked < 2000; ++tries) {
            QTest::qWait(250);
            QVERIFY2(app.state() == QProcess::Running, "the program ended");
            shot = grabScreen();
            inked = countNear(shot, ink);
        }
        // Saved ahead of the pixel check, so a row that runs out of tries still leaves its last
        // picture, such as opened-iwb.png.
        shot.save(QDir(QCoreApplication::applicationDirPath())
                      .filePath(QStringLiteral("opened-%1.png").arg(QFileInfo(name).suffix())));
        // A polite request first, then a kill after 15 seconds. The program has to be gone before
        // the next row takes its starting picture.
        app.terminate();
        if (!app.waitForFinished(15000)) {
            app.kill();
            app.waitForFinished();
        }
        QVERIFY2(inked >= 2000, qPrintable(QStringLiteral("%1 ink pixels on screen").arg(inked)));
    }
};

QTEST_MAIN(TestOpenProcess)
#include "tst_openprocess.moc"
