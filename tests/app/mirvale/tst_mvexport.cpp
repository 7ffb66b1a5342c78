/*
 * Makes small images and files, sends them through the export, mail, upload, log and QR code
 * classes, and judges the result from outside: by other programs, a local server or the saved
 * pixels. Two folders matter: what lies under m_temp belongs to the application and may be deleted
 * after use, while the rest of m_dir plays the user's own disk. Callbacks append to lists, so a
 * missing or repeated answer shows in the size. Expected log lines are announced before the call
 * that causes them. PATH, HOME and the message handler belong to the whole process, so tests that
 * replace them put them back.
 */
#include <QtTest>

#include "KelboQrCode.h"
#include "LoopbackHttpServer.h"
#include "MvArchive.h"
#include "MvExportService.h"
#include "MvMailSender.h"
#include "MvMessageLog.h"
#include "XFileUpload.h"
#include "XPlatform.h"

#include <QImage>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTcpServer>
#include <QTemporaryDir>

// Export and sharing through real files and real programs: PDFs read back by pdfinfo and
// pdftoppm, QR codes read by zbarimg, mail through a recording xdg-email on PATH, uploads to a
// loopback server, the log folder packed into a zip that is read back.
class TestMvExport : public QObject
{
    Q_OBJECT

private:
    // Holds whatever the tests write, m_temp included, and is removed with the test object. Files
    // stay between tests, so each test uses names of its own or overwrites.
    QTemporaryDir m_dir;
    QString m_temp;  // the application's temporary folder for the service

    static QImage solid(int width, int height, const QColor &color)
    {
        // RGB32 has no alpha channel, which makes later pixel comparisons exact. The fill is
        // needed because a new QImage starts with undefined contents.
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(color);
        return image;
    }

    // A folder of page images "p000001.png"… inside base.
    static QString pageFolder(const QString &base, const QString &name, const QList<QImage> &pages)
    {
        const QString folder = QDir(base).filePath(name);
        QDir().mkpath(folder);
        // Six digits with leading zeros make name order equal page order: p000010 sorts after
        // p000009, whereas p10 would sort before p9. An empty list leaves an empty folder.
        for (int index = 0; index < pages.size(); ++index)
            pages.at(index).save(QDir(folder).filePath(QStringLiteral("p%1.png").arg(index + 1, 6, 10, QLatin1Char('0'))));
        return folder;
    }

    // Returns the standard output, or an empty string when the program does not start or takes
    // longer than a minute. In that case exitCode is left untouched, so a caller who needs it has
    // to preset a failing value.
    static QString run(const QString &program, const QStringList &arguments, int *exitCode = nullptr)
    {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(60000))
            return {};
        if (exitCode)
            *exitCode = process.exitCode();
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // "Page    2 size: 1920 x 1080 pts" lines of pdfinfo, as "1920x1080" per page.
    static QStringList pdfPageSizes(const QString &pdf)
    {
        // The page range makes pdfinfo print one size line for each page instead of a single one
        // for the document. Pages after the hundredth would not be listed.
        const QString info = run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                               QStringLiteral("-l"), QStringLiteral("100"), pdf});
        QStringList sizes;
        static const QRegularExpression line(QStringLiteral("Page +\\d+ size: +([\\d.]+) x ([\\d.]+) pts"));
        for (auto it = line.globalMatch(info); it.hasNext();) {
            const auto match = it.next();
            // pdfinfo may print fractions, so 595.28 x 841.89 becomes "595x842". An unreadable PDF
            // gives no matching line and thus an empty list.
            sizes << QStringLiteral("%1x%2").arg(qRound(match.captured(1).toDouble())).arg(qRound(match.captured(2).toDouble()));
        }
        return sizes;
    }

    // The page rendered by pdftoppm at a low resolution.
    static QImage renderPage(const QString &pdf, int page, int dpi)
    {
        // Removed on return; the image has been read into memory by then.
        QTemporaryDir out;
        const QString prefix = out.filePath(QStringLiteral("page"));
        run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                                         QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                         QString::number(page), QStringLiteral("-singlefile"), pdf, prefix});
        // With -singlefile pdftoppm adds only the extension to the prefix and no page number. If
        // it wrote nothing, the returned image is null.
        return QImage(prefix + QStringLiteral(".png"));
    }

    // Bounding box of the pixels that differ from the original.
    static QRect changedPixels(const QImage &before, const QImage &after)
    {
        // A null rectangle united with a pixel gives that pixel, so the first difference starts
        // the box, and equal images leave it empty. Both images must have the same size. right()
        // and bottom() of the result are the last changed column and row, not one past them.
        QRect box;
        for (int y = 0; y < before.height(); ++y)
            for (int x = 0; x < before.width(); ++x)
                if (before.pixel(x, y) != after.pixel(x, y))
                    box = box.united(QRect(x, y, 1, 1));
        return box;
    }

    // Rendering rounds colours a little.
    static bool closeTo(const QColor &actual, const QColor &wanted)
    {
        // Each channel may be off by at most 29, which still keeps pure red, green and blue far
        // apart.
        return qAbs(actual.red() - wanted.red()) < 30 && qAbs(actual.green() - wanted.green()) < 30
               && qAbs(actual.blue() - wanted.blue()) < 30;
    }

    static void writeScript(const QString &path, const QByteArray &body)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + body);
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_temp = m_dir.filePath(QStringLiteral("temp"));
        QDir().mkpath(m_temp);
        // A missing tool fails the run at the start and is named in the message, instead of
        // showing up later as empty output in several tests.
        for (const char *tool : {"pdfinfo", "pdftoppm", "zbarimg"})
            QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(), tool);
    }

    // ---- time stamp ----

    void timestampColour_data()
    {
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("stamp");
        QTest::newRow("white page") << QColor(255, 255, 255) << QColor("#595959");
        // Sits on the edge of the choice: two channels at 201 are not enough when the third is
        // exactly 200, so the page counts as dark and gets the white stamp.
        QTest::newRow("one channel at 200") << QColor(201, 201, 200) << QColor("#ffffff");
        QTest::newRow("default background") << MvExportService::DefaultBackground << QColor("#595959");
        QTest::newRow("dark page") << QColor(20, 20, 20) << QColor("#ffffff");
    }

    void timestampColour()
    {
        QFETCH(QColor, background);
        QFETCH(QColor, stamp);
        QCOMPARE(MvExportService::timestampColor(background), stamp);
    }

    // The stamp lands in the bottom-right corner, 32 px in, about 48 px high on a 1080 page, and
    // its pixels move towards the stamp colour chosen from the background.
    void timestampPlacement_data()
    {
        QTest::addColumn<QColor>("page");
        QTest::addColumn<bool>("darker");
        QTest::newRow("white page, grey stamp") << QColor(Qt::white) << true;
        QTest::newRow("dark page, white stamp") << QColor(30, 30, 30) << false;
    }

    void timestampPlacement()
    {
        QFETCH(QColor, page);
        QFETCH(bool, darker);
        MvExportService service(m_temp);
        const QImage image = solid(1920, 1080, page);
        // Neither stamp nor nested exists yet, so saving has to create the folders. PNG is
        // lossless, which means that any changed pixel comes from the stamp.
        const QString path = m_dir.filePath(QStringLiteral("stamp/nested/page.png"));
        QVERIFY(service.saveAsImage(QUrl::fromLocalFile(path), image, true, page, {}));
        const QImage saved = QImage(path).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(saved.size(), image.size());

        const QRect box = changedPixels(image, saved);
        QVERIFY(!box.isEmpty());
        // The 32 px margin puts the limits at 1920 - 32 = 1888 and 1080 - 32 = 1048. Letters need
        // not fill their text box, so the last changed pixel may lie somewhat before the limit,
        // and the lower bounds allow for that.
        QVERIFY2(box.right() <= 1888 && box.right() > 1700, qPrintable(QString::number(box.right())));
        QVERIFY2(box.bottom() <= 1048 && box.bottom() > 1000, qPrintable(QString::number(box.bottom())));
        // The painted strokes are lower than the text line of about 48 px, hence a range and not
        // one value.
        QVERIFY2(box.height() >= 20 && box.height() <= 60, qPrintable(QString::number(box.height())));
        QVERIFY(box.left() > 1300);  // a short text, not a band across the page
        int moved = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) {
                // Negative where the saved pixel is darker than the page. Only pixels that moved
                // in the direction wanted by the row are counted, so a stamp in the wrong colour
                // does not reach 100 even though its box would fit.
                const int delta = qGray(saved.pixel(x, y)) - qGray(image.pixel(x, y));
                moved += darker ? (delta < 0) : (delta > 0);
            }
        QVERIFY(moved > 100);
    }

    void saveAsImageWithoutStampKeepsPixels()
    {
        MvExportService service(m_temp);
        const QImage image = solid(64, 32, QColor(10, 120, 200));
        const QString path = m_dir.filePath(QStringLiteral("plain/page.png"));
        // An invalid colour is acceptable here: no stamp has to be matched to the page and no
        // transparency has to be filled.
        QVERIFY(service.saveAsImage(QUrl::fromLocalFile(path), image, false, QColor(), {}));
        QCOMPARE(QImage(path).convertToFormat(QImage::Format_RGB32), image);
    }

    void saveAsImageJpegFlattensTransparencyOnBackground()
    {
        MvExportService service(m_temp);
        QImage image(40, 40, QImage::Format_ARGB32);
        // JPEG cannot store transparency, and these pixels have colour values of zero, so without
        // flattening they would come out black. The white background passed to saveAsImage has to
        // show instead.
        image.fill(Qt::transparent);
        const QString path = m_dir.filePath(QStringLiteral("flat/page.jpg"));
        QVERIFY(service.saveAsImage(QUrl::fromLocalFile(path), image, false, QColor(Qt::white), {}));
        const QColor pixel = QImage(path).pixelColor(20, 20);
        // JPEG is lossy, so nearly white is accepted.
        QVERIFY2(pixel.red() > 240 && pixel.green() > 240 && pixel.blue() > 240,
                 qPrintable(pixel.name()));
    }

    void saveAsImageFailures_data()
    {
        QTest::addColumn<QUrl>("output");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("logged");  // "[FAIL]" lines, the folder helper's own included
        // The message is built from the path of the URL alone, so the host does not appear in it.
        QTest::newRow("remote") << QUrl(QStringLiteral("https://example.com/a.png"))
                                << QStringLiteral("incapability of savingng dirs at /a.png") << 1;
        // /dev/null is a file, so no folder can be made below it. Two log lines are expected: one
        // from the folder helper and one from the service.
        QTest::newRow("folder is a file") << QUrl::fromLocalFile(QStringLiteral("/dev/null/a.png"))
                                          << QStringLiteral("incapability of creating dirs at /dev/null") << 2;
        // The folder can be created here, but no image format belongs to the ending. The message
        // names the folder and not the file. %1 becomes the test folder once the row runs.
        QTest::newRow("unknown format") << QUrl::fromLocalFile(QStringLiteral("%1/bad/a.nope"))
                                        << QStringLiteral("incapability of saving image to path at %1/bad") << 1;
    }

    void saveAsImageFailures()
    {
        QFETCH(QUrl, output);
        QFETCH(QString, message);
        QFETCH(int, logged);
        if (output.isLocalFile())
            output = QUrl::fromLocalFile(output.toLocalFile().arg(m_dir.path()));
        message = message.contains(QLatin1String("%1")) ? message.arg(m_dir.path()) : message;
        MvExportService service(m_temp);
        QStringList messages;
        // Each call announces one line, and an announced line that never comes fails the test. Two
        // lines therefore need two calls.
        for (int line = 0; line < logged; ++line)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[FAIL\\]")));
        QVERIFY(!service.saveAsImage(output, solid(8, 8, Qt::red), false, QColor(),
                                     [&](const QString &text) { messages << text; }));
        // Compared right after the call, so the callback has to run before saveAsImage returns,
        // and exactly once.
        QCOMPARE(messages, QStringList{message});
    }

    // ---- PDF ----

    // Factor 2 with 4K pages: 1920 x 1080 pt pages in file order, the folder of the pages gone.
    void saveAsPdfJoinsPagesInNameOrder()
    {
        MvExportService service(m_temp);
        const QString folder = pageFolder(m_temp, QStringLiteral("pages"),
                                          {solid(3840, 2160, Qt::red), solid(3840, 2160, Qt::green),
                                           solid(3840, 2160, Qt::blue)});
        const QString pdf = m_dir.filePath(QStringLiteral("pages.pdf"));
        // The factor divides pixels into points: 3840 / 2 = 1920 and 2160 / 2 = 1080. The pages
        // lie below m_temp, so a successful export also removes their folder.
        QVERIFY(service.saveAsPdf(QUrl::fromLocalFile(pdf), QUrl::fromLocalFile(folder), true, 2, {}, {}));
        QCOMPARE(pdfPageSizes(pdf), QStringList({"1920x1080", "1920x1080", "1920x1080"}));
        const QList<QColor> expected{Qt::red, Qt::green, Qt::blue};
        for (int page = 1; page <= 3; ++page) {
            // At 4 dpi a page of 1920 x 1080 pt is about 107 x 60 pixels, so (50, 30) lies near
            // the middle, well away from the edges. The colours prove the order, since all three
            // pages have the same size.
            const QColor centre = renderPage(pdf, page, 4).pixelColor(50, 30);
            const QColor want = expected.at(page - 1);
            QVERIFY2(closeTo(centre, want), qPrintable(QStringLiteral("page %1: %2").arg(page).arg(centre.name())));
        }
        QVERIFY(!QFileInfo::exists(folder));
    }

    // Each page is drawn in its own pixels: a larger second page is filled to its corners.
    void saveAsPdfPagesOfOtherSizes()
    {
        MvExportService service(m_temp);
        const QString folder = pageFolder(m_temp, QStringLiteral("mixed"),
                                          {solid(200, 100, Qt::red), solid(400, 300, Qt::blue)});
        const QString pdf = m_dir.filePath(QStringLiteral("mixed.pdf"));
        // Factor 0 counts as 1; a colour list shorter than the pages takes the default.
        QVERIFY(service.saveAsPdf(QUrl::fromLocalFile(pdf), QUrl::fromLocalFile(folder), true, 0,
                                  {QColor(Qt::white)}, {}));
        QCOMPARE(pdfPageSizes(pdf), QStringList({"200x100", "400x300"}));
        const QImage second = renderPage(pdf, 2, 36);  // half a pixel per point
        QVERIFY(!second.isNull());
        // 400 x 300 pt at 36 dpi gives 200 x 150 pixels, so the two points are (1, 1) and (198,
        // 148). They stay one pixel inside because the outermost row may be blended with the
        // paper. If the first page's size were used for drawing, the second corner would not be
        // blue.
        for (const QPoint corner : {QPoint(1, 1), QPoint(second.width() - 2, second.height() - 2)})
            QVERIFY2(closeTo(second.pixelColor(corner), Qt::blue), qPrintable(second.pixelColor(corner).name()));
    }

    void saveAsPdfKeepsFolderOutsideTemporaryFolder()
    {
        MvExportService service(m_temp);
        // Lies beside m_temp and not inside it, so it counts as the user's folder. The export must
        // succeed, report with a [SKIP] line that it leaves the folder alone, and keep the page
        // image.
        const QString folder = pageFolder(m_dir.path(), QStringLiteral("mine"), {solid(50, 50, Qt::red)});
        const QString pdf = m_dir.filePath(QStringLiteral("mine.pdf"));
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^\\[SKIP\\]")));
        QVERIFY(service.saveAsPdf(QUrl::fromLocalFile(pdf), QUrl::fromLocalFile(folder), false, 1, {}, {}));
        QCOMPARE(pdfPageSizes(pdf).size(), 1);
        QVERIFY(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("p000001.png"))));
    }

    // Nothing to join or a page that cannot be read: false, the folder and an older PDF kept.
    void saveAsPdfFailureKeepsEverything_data()
    {
        QTest::addColumn<bool>("withPages");
        QTest::addColumn<bool>("brokenPage");
        QTest::newRow("no page image") << false << false;
        QTest::newRow("unreadable page image") << true << true;
    }

    void saveAsPdfFailureKeepsEverything()
    {
        QFETCH(bool, withPages);
        QFETCH(bool, brokenPage);
        MvExportService service(m_temp);
        // The row name becomes part of the folder name because the folder survives a failed export
        // and would otherwise bring its pages into the next row.
        const QString folder = pageFolder(m_temp, QStringLiteral("broken-%1").arg(QTest::currentDataTag()),
                                          withPages ? QList<QImage>{solid(20, 20, Qt::red)} : QList<QImage>{});
        // The first page is readable and only the second is not, so the failure comes when part of
        // the work could already be done. Even then nothing of the new document may reach the old
        // file.
        if (brokenPage) {
            QFile broken(QDir(folder).filePath(QStringLiteral("p000002.png")));
            QVERIFY(broken.open(QIODevice::WriteOnly));
            broken.write("not a png at all");
        }
        const QString pdf = m_dir.filePath(QStringLiteral("old.pdf"));
        // Plays an earlier export under the same name. It is read back at the end and must match
        // byte for byte, so the target may not be truncated before the export is known to succeed.
        QFile old(pdf);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("older export");
        old.close();

        QStringList messages;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[FAIL\\]")));
        QVERIFY(!service.saveAsPdf(QUrl::fromLocalFile(pdf), QUrl::fromLocalFile(folder), false, 1, {},
                                   [&](const QString &text) { messages << text; }));
        QCOMPARE(messages.size(), 1);
        QVERIFY(QFileInfo(folder).isDir());
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("older export"));
    }

    void saveAsPdfRemoteSourceCallsBackOnce()
    {
        MvExportService service(m_temp);
        QStringList messages;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[FAIL\\] can not load from non-local url")));
        QVERIFY(!service.saveAsPdf(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("r.pdf"))),
                                   QUrl(QStringLiteral("https://example.com/pages")), false, 1, {},
                                   [&](const QString &text) { messages << text; }));
        // One message in the list means one callback, although both the loading and the export as
        // a whole have failed. As with images, only the path of the URL is named.
        QCOMPARE(messages, QStringList{QStringLiteral("incapability of loading from non-local url at /pages")});
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("r.pdf"))));
    }

    // ---- image list page ----

    void imageListHtml_data()
    {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<QString>("html");
        QTest::newRow("empty") << QList<QUrl>{} << QStringLiteral("<html><body></body></html>");
        // The & between the query items has to come out as &amp; because it stands inside an HTML
        // attribute.
        QTest::newRow("two links")
            << QList<QUrl>{QUrl(QStringLiteral("https://share.example/a.png")), QUrl(QStringLiteral("http://share.example/b.png?x=1&y=2"))}
            << QStringLiteral("<html><body><img src=\"https://share.example/a.png\" alt=\"Nature\" class=\"responsive\"/><p>"
                              "<img src=\"http://share.example/b.png?x=1&amp;y=2\" alt=\"Nature\" class=\"responsive\"/><p></body></html>");
        // The quote is percent-encoded as %22, so it cannot end the src attribute early.
        QTest::newRow("quote cannot leave the attribute")
            << QList<QUrl>{QUrl(QStringLiteral("https://share.example/a\".png"))}
            << QStringLiteral("<html><body><img src=\"https://share.example/a%22.png\" alt=\"Nature\" class=\"responsive\"/><p></body></html>");
        QTest::newRow("not a web link")
            << QList<QUrl>{QUrl(QStringLiteral("javascript:alert(1)")), QUrl::fromLocalFile(QStringLiteral("/etc/passwd"))}
            << QStringLiteral("<html><body></body></html>");
    }

    void imageListHtml()
    {
        QFETCH(QList<QUrl>, urls);
        QFETCH(QString, html);
        MvExportService service(m_temp);
        // The number of dropped links follows from the expected page: two URLs and no <img means
        // two [SKIP] lines to announce. Rows that keep each link announce none.
        for (qsizetype dropped = urls.size() - html.count(QLatin1String("<img")); dropped > 0; --dropped)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[SKIP\\]")));
        const QUrl page = service.generateImageListHtml(urls);
        // The page has one fixed name in the temporary folder, so each call replaces the page of
        // the call before.
        QCOMPARE(page, QUrl::fromLocalFile(QDir(m_temp).filePath(QStringLiteral("temp.html"))));
        QFile file(page.toLocalFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), html);
    }

    // ---- mail ----

    // xdg-email gets the subject and one --attach per file, absolute paths, as separate
    // arguments; its exit code is the answer.
    void mailThroughRecordingXdgEmail_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("ok");
        QTest::newRow("mail opened") << 0 << true;
        QTest::newRow("no mail program") << 3 << false;
    }

    void mailThroughRecordingXdgEmail()
    {
        QFETCH(int, exitCode);
        QFETCH(bool, ok);
        QTemporaryDir bin;
        const QString record = bin.filePath(QStringLiteral("args"));
        // The script writes one argument per line, so a path with a space still shows as a single
        // line and a wrongly split one would show as two. It then ends with the exit code of the
        // row. arg() fills only %1 and %2 and leaves the %s for printf alone.
        writeScript(bin.filePath(QStringLiteral("xdg-email")),
                    QStringLiteral("for a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1'; done\nexit %2\n")
                        .arg(record).arg(exitCode).toUtf8());
        const QString first = m_dir.filePath(QStringLiteral("mail a.png"));
        // A name with a leading dash would look like an option if it were passed bare; as an
        // absolute path it starts with a slash.
        const QString second = m_dir.filePath(QStringLiteral("-b.pdf"));
        for (const QString &path : {first, second}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
        const QByteArray oldPath = qgetenv("PATH");
        // With only this folder on PATH, the recording script is found and not an installed
        // xdg-email.
        qputenv("PATH", bin.path().toLocal8Bit());
        MvMailSender mail;
        QList<bool> answers;
        if (!ok)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[FAIL\\] xdg-email")));
        mail.send(QStringLiteral("Share file from Mirvale 6"),
                  {QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)},
                  [&](bool answer) { answers << answer; });
        // send() has started the program by now, and a running program keeps its own copy of the
        // environment, so PATH can go back before the answer arrives.
        qputenv("PATH", oldPath);
        // The answer comes through the event loop, which this wait keeps running. A size of 1 is
        // required, since send() has to answer once for the whole mail and not once for each file.
        QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 1, 10000);
        QCOMPARE(answers.first(), ok);
        QFile args(record);
        QVERIFY(args.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(args.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 QStringList({"--subject", "Share file from Mirvale 6", "--attach", first, "--attach", second}));
    }

    void mailRefusesMissingFilesWithoutRunning()
    {
        QTemporaryDir bin;
        const QString record = bin.filePath(QStringLiteral("ran"));
        writeScript(bin.filePath(QStringLiteral("xdg-email")), QStringLiteral("touch '%1'\n").arg(record).toUtf8());
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", bin.path().toLocal8Bit());
        MvMailSender mail;
        QList<bool> answers;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[FAIL\\] mail attachments")));
        mail.send(QStringLiteral("s"), {QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("missing.png")))},
                  [&](bool answer) { answers << answer; });
        qputenv("PATH", oldPath);
        // A refusal is reported through the same callback as a failed program, so callers have
        // only one path to handle.
        QTRY_COMPARE(answers.size(), 1);
        QCOMPARE(answers.first(), false);
        QVERIFY(!QFileInfo::exists(record));
    }

    // The desktop's own xdg-email on a machine without any mail program answers false.
    void mailWithRealXdgEmailAndNoClient()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xdg-email")).isEmpty())
            QSKIP("xdg-utils is not installed");
        QTemporaryDir home;
        const QString file = m_dir.filePath(QStringLiteral("real.png"));
        QVERIFY(solid(4, 4, Qt::red).save(file));
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldPath = qgetenv("PATH");
        // An empty home folder keeps the user's own mail settings out of the result, and the fixed
        // PATH leaves only the system's programs.
        qputenv("HOME", home.path().toLocal8Bit());
        qputenv("PATH", "/usr/bin:/bin");
        MvMailSender mail;
        QList<bool> answers;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[FAIL\\] xdg-email")));
        mail.send(QStringLiteral("s"), {QUrl::fromLocalFile(file)}, [&](bool answer) { answers << answer; });
        qputenv("HOME", oldHome);
        qputenv("PATH", oldPath);
        QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 1, 30000);
        QCOMPARE(answers.first(), false);
    }

    // ---- upload ----

    // The file arrives whole as the PUT body; the answer table maps to the completion codes.
    void uploadReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("code");
        // Success statuses become 0, while an HTTP error is passed on as its own number.
        QTest::newRow("created") << 201 << 0;
        QTest::newRow("ok") << 200 << 0;
        QTest::newRow("forbidden") << 403 << 403;
        QTest::newRow("server error") << 500 << 500;
    }

    void uploadReplies()
    {
        QFETCH(int, status);
        QFETCH(int, code);
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        server.enqueue(QStringLiteral("/bucket/page.png"), LoopbackHttpServer::Response::text({}, status));
        // Larger than any single read, so streaming in chunks must still deliver every byte.
        QByteArray data(3 * 1024 * 1024 + 7, '\0');
        // The pattern runs through all 256 byte values before it repeats, because 31 is odd. The
        // seven extra bytes keep the length from being a round multiple, so a lost or swapped
        // piece shows up in the comparison.
        for (int i = 0; i < data.size(); ++i)
            data[i] = char(i * 31 + 7);
        const QString path = m_dir.filePath(QStringLiteral("upload.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(data);
        file.close();

        QList<int> codes;
        QString message;
        QUrl url = server.url(QStringLiteral("/bucket/page.png"));
        // The query plays the signature of an upload link. The completion message may be logged or
        // shown, so the value must not appear in it, whatever the status.
        url.setQuery(QStringLiteral("X-Signature=secret-value"));
        XFileUpload::upload(path, url, true, this, [&](int result, const QString &text) {
            codes << result;
            message = text;
        });
        QTRY_COMPARE_WITH_TIMEOUT(codes.size(), 1, 20000);
        QCOMPARE(codes.first(), code);
        QVERIFY(!message.contains(QLatin1String("secret-value")));
        const auto requests = server.requests(QStringLiteral("/bucket/page.png"));
        // One request even for 403 and 500: a refused upload is not sent again.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().method, QByteArray("PUT"));
        QVERIFY(requests.first().body == data);
    }

    void uploadFailsWithoutServerOrFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("refused connection") << QStringLiteral("refused");
        QTest::newRow("missing file") << QStringLiteral("file");
        QTest::newRow("not a web URL") << QStringLiteral("scheme");
    }

    void uploadFailsWithoutServerOrFile()
    {
        QFETCH(QString, kind);
        // Listening first makes the system pick a free port. Once it is closed again, a connection
        // to that port is refused at once instead of running into a timeout.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        QUrl url(QStringLiteral("http://127.0.0.1:%1/x").arg(closed.serverPort()));
        closed.close();  // nothing listens on that port any more
        QString path = m_dir.filePath(QStringLiteral("small.png"));
        QVERIFY(solid(2, 2, Qt::red).save(path));
        // Network errors are reported as negative numbers, which keeps them apart from HTTP
        // statuses: ConnectionRefusedError is 1 and arrives as -1, while a refused request would
        // arrive as 403.
        int expected = -int(QNetworkReply::ConnectionRefusedError);
        if (kind == QLatin1String("file")) {
            path = m_dir.filePath(QStringLiteral("nothing-here.png"));
            expected = XFileUpload::CodeFileError;
        } else if (kind == QLatin1String("scheme")) {
            // The scheme alone makes the request invalid; the local file exists in this row.
            url = QUrl(QStringLiteral("ftp://127.0.0.1/x"));
            expected = XFileUpload::CodeInvalidRequest;
        }
        QList<int> codes;
        XFileUpload::upload(path, url, true, this, [&](int code, const QString &) { codes << code; });
        QTRY_COMPARE_WITH_TIMEOUT(codes.size(), 1, 10000);
        QCOMPARE(codes.first(), expected);
    }

    // The service's form answers a boolean, and a form upload sends a multipart body.
    void uploadFileAnswersBoolean()
    {
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        // A default response answers as often as it is asked, which is needed because two uploads
        // go to the same path.
        server.setDefaultResponse(QStringLiteral("/up"), LoopbackHttpServer::Response::text({}, 200));
        const QString path = m_dir.filePath(QStringLiteral("form.png"));
        QVERIFY(solid(3, 3, Qt::green).save(path));
        MvExportService service(m_temp);
        QList<bool> answers;
        service.uploadFile(server.url(QStringLiteral("/up")), QUrl::fromLocalFile(path), this,
                           [&](bool ok) { answers << ok; });
        QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 1, 10000);
        QVERIFY(answers.first());

        XFileUpload form;
        // Watches from before the start, so a completion cannot slip by unnoticed.
        QSignalSpy completed(&form, &XFileUpload::uploadCompleted);
        QVERIFY(form.startUpload(path, server.url(QStringLiteral("/up")), false));
        QVERIFY(completed.wait(10000));
        // The server has recorded both uploads by now; the last one is the form.
        const auto last = server.requests(QStringLiteral("/up")).constLast();
        QCOMPARE(last.method, QByteArray("POST"));
        QVERIFY(last.headers.value("content-type").startsWith("multipart/form-data"));
        // The form carries the bare file name and not the local path, and the file's bytes stand
        // in the body unencoded.
        QVERIFY(last.body.contains("name=\"file\"; filename=\"form.png\""));
        QFile sent(path);
        QVERIFY(sent.open(QIODevice::ReadOnly));
        QVERIFY(last.body.contains(sent.readAll()));
    }

    // Destroying the owner aborts the upload and its completion never runs.
    void uploadOwnerGoneDropsCompletion()
    {
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        // The server never answers, so the upload is certain to be still open when its owner is
        // deleted.
        server.setDefaultResponse(QStringLiteral("/slow"), LoopbackHttpServer::Response::hanging());
        const QString path = m_dir.filePath(QStringLiteral("slow.png"));
        QVERIFY(solid(3, 3, Qt::green).save(path));
        auto *owner = new QObject;
        bool called = false;
        XFileUpload::upload(path, server.url(QStringLiteral("/slow")), true, owner,
                            [&](int, const QString &) { called = true; });
        // Waits until the request has reached the server. Deleting the owner earlier would only
        // test an upload that had not really begun.
        QVERIFY(server.waitForRequests(1));
        delete owner;
        // Gives the event loop time to deliver a completion that might already be queued; without
        // the wait the check would pass too early.
        QTest::qWait(200);
        QVERIFY(!called);
    }

    // ---- log folder ----

    // The folder never grows past its cap, and takeLog packs what is in it into a zip.
    void logFolderRotatesAndPacks()
    {
        const QString folder = m_dir.filePath(QStringLiteral("log"));
        // The test framework's own handler comes back at the end.
        const QtMessageHandler testHandler = qInstallMessageHandler(nullptr);
        MvMessageLog::install();
        // Three files of 4096 bytes hold at most 12,288 bytes. The 400 lines below have about 40
        // characters each, close to 16,000 in all, so the log has to rotate and drop its oldest
        // lines.
        QVERIFY(MvMessageLog::openFolder(folder, 4096, 3));
        for (int line = 0; line < 400; ++line)
            qInfo("[INFO] log line %d of the rotation test", line);
        qInfo("[INFO] the last line");
        const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
        QCOMPARE(files.size(), 3);
        for (const QFileInfo &file : files)
            QVERIFY2(file.size() <= 4096, qPrintable(file.fileName()));

        const QString zip = m_dir.filePath(QStringLiteral("log.zip"));
        QList<bool> answers;
        // takeLog is not told which folder to pack; it works on the one that is open, so
        // closeFolder() has to come after this.
        XPlatform::takeLog(zip, this, [&](bool ok) { answers << ok; });
        QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 1, 10000);
        QVERIFY(answers.first());
        MvArchive archive;
        QVERIFY(archive.openForReading(zip));
        QCOMPARE(archive.entryNames().size(), 3);
        QByteArray current;
        // File 0 is the one being written and so holds the newest line. File 2 is the oldest that
        // is kept, and it must still contain whole lines of the loop.
        QVERIFY(archive.readEntry(MvMessageLog::fileName(0), 1 << 20, &current));
        QVERIFY(current.contains("the last line"));
        QByteArray older;
        QVERIFY(archive.readEntry(MvMessageLog::fileName(2), 1 << 20, &older));
        QVERIFY(older.contains("of the rotation test"));

        MvMessageLog::closeFolder();
        // Has to happen before the next ignoreMessage, because announced messages are matched only
        // by the test framework's own handler.
        qInstallMessageHandler(testHandler);

        QList<bool> relative;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[FAIL\\] can not take the log")));
        // The same file name without a folder: a relative target is refused with a log line and
        // the answer false.
        XPlatform::takeLog(QStringLiteral("log.zip"), this, [&](bool ok) { relative << ok; });
        QTRY_COMPARE(relative.size(), 1);
        QVERIFY(!relative.first());
    }

    // ---- QR code ----

    // What the item paints is read back by a real scanner.
    void qrCodeReadByScanner_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("download link") << QStringLiteral("https://share.example/d/8f1c2e?sig=a%2Fb&x=1");
        QTest::newRow("room id") << QStringLiteral("Mirvale room 123 456");
        QTest::newRow("non-latin") << QStringLiteral("Whiteboard \u00e9t\u00e9 \u4f60\u597d");
    }

    void qrCodeReadByScanner()
    {
        QFETCH(QString, text);
        KelboQrCode item;
        // Wider than high, so the code has to fit the shorter side and stay square to be readable.
        item.setSize(QSizeF(300, 260));
        QSignalSpy valid(&item, &KelboQrCode::validChanged);
        item.setQrCodeText(text);
        QVERIFY(item.isValid());
        // Going from no code to a valid one is one change, so the signal comes once.
        QCOMPARE(valid.size(), 1);
        // The image is deliberately not filled: the item has to paint its own light background, or
        // the scanner would meet undefined pixels.
        QImage image(300, 260, QImage::Format_RGB32);
        QPainter painter(&image);
        item.paint(&painter);
        painter.end();
        const QString path = m_dir.filePath(QStringLiteral("qr.png"));
        QVERIFY(image.save(path));
        // Preset to a failure, because run() leaves it untouched if the scanner cannot be started.
        int exitCode = -1;
        // --raw prints the bare text without the code type in front, so the output can be compared
        // once the final line break is trimmed.
        const QString decoded = run(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), path}, &exitCode);
        QCOMPARE(exitCode, 0);
        QCOMPARE(decoded.trimmed(), text);
    }

    void qrCodeTooLongFails()
    {
        KelboQrCode item;
        // Starts from a valid code, so the text that is too long has to take validity away again
        // and not merely fail to set it.
        item.setQrCodeText(QStringLiteral("short"));
        QVERIFY(item.isValid());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[FAIL\\] text can not be encoded")));
        // The largest QR code holds 2953 bytes, and lower-case letters need a full byte each, so
        // 8000 of them cannot fit.
        item.setQrCodeText(QString(8000, QLatin1Char('x')));
        QVERIFY(!item.isValid());
        QVERIFY(KelboQrCode::encode(QString()).isNull());
        // Painting an invalid code draws the background only.
        item.setSize(QSizeF(40, 40));
        QImage image(40, 40, QImage::Format_RGB32);
        // Red, so that a white pixel in the middle proves that paint() has filled the background.
        image.fill(Qt::red);
        QPainter painter(&image);
        item.paint(&painter);
        painter.end();
        QCOMPARE(image.pixelColor(20, 20), QColor(Qt::white));
    }

    // ---- hardware ----

    void hardwareUsageInBytes()
    {
        const QVariantMap usage = XPlatform::queryHardwareUsage();
        // 64 << 20 is 67,108,864. A total given in another unit would usually fall below that: 8
        // GiB in kilobytes is only 8,388,608.
        QVERIFY(usage.value(QStringLiteral("memory_total_space")).toLongLong() > (qint64(64) << 20));
        // Checked separately, because a missing key would read as 0 and pass the next line, where
        // 0 is allowed for a full disk.
        QVERIFY(usage.contains(QStringLiteral("disk_left_space")));
        QVERIFY(usage.value(QStringLiteral("disk_left_space")).toLongLong() >= 0);
        QVariantMap answered;
        XPlatform::queryHardwareUsage([&](const QVariantMap &map) { answered = map; });
        // Only the keys are compared, since the free space can change between the two calls.
        QCOMPARE(answered.keys(), usage.keys());  // answered before the call returned
    }
};

#include "MvTestFamily.h"
MV_TEST_MAIN(TestMvExport)
#include "tst_mvexport.moc"
