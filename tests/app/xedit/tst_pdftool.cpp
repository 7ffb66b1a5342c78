/*
 * Drives the PDF tool through real conversions and judges it by its signals, the PNG files it
 * writes, its log and what stays on disk. The usual path is to write a PDF into the shared m_work
 * folder, set source and target, attach signal spies, call startConvert() and run the event loop
 * until a completed or failed signal arrives. Around each test init() and cleanup() give TMPDIR a
 * fresh folder, so a leftover job folder shows up in a plain directory listing. The configuration
 * tests compare generated text instead and start no conversion.
 */
#include <QtTest>

#include "ConverterFixture.h"
#include "MvXpdfConfig.h"
#include "PivraPdfTool.h"
#include "SmallDisk.h"
#include "XEnvironment.h"

#include <QImageReader>
#include <QScopeGuard>
#include <QTemporaryDir>

using namespace ConverterFixture;

namespace {

// A hand-made PDF whose page tree holds no page.
QByteArray pdfWithoutPages()
{
    const QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"};
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so it is the byte position where "1 0 obj" or "2 0
        // obj" begins. The first is 9, the length of the header line with its newline.
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // The table has three entries: the free entry 0 and the two objects. The 3 is written out here
    // and again as /Size, so both must change if an object is added. An entry is exactly 20 bytes
    // long, which is why a blank stands before the newline; offset 9 becomes "0000000009 00000 n
    // ".
    pdf += "xref\n0 3\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size 3 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// A file that cannot be opened gives the same empty array as an empty file, so a caller that must
// tell them apart needs a check of its own.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Chinese text in a font the PDF only names (STSong-Light, a standard CID font): a reader draws
// it only with the character maps and a CJK font of the system.
const char *const kCjkScript = R"(
import sys
from reportlab.pdfgen import canvas
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.cidfonts import UnicodeCIDFont
pdfmetrics.registerFont(UnicodeCIDFont('STSong-Light'))
page = canvas.Canvas(sys.argv[1], pagesize=(792, 612))
page.setFont('STSong-Light', 96)
page.drawString(72, 300, '\u4e2d\u6587\u6d4b\u8bd5')
page.save()
)";

}  // namespace

// The PDF tool with the real rasteriser: page sizes, page order, progress, failures, stopping,
// and what it leaves behind in the target and the temporary folder.
class TestPdfTool : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    // A slot ending in _data fills the table for the slot of the same name, which then runs once
    // per row, with init() and cleanup() around each row.
    void firstPageFitsTheBounds_data();
    void firstPageFitsTheBounds();
    void pagesArriveInOrderAndOnlyJobFoldersAreDeleted();
    void laterPagesKeepTheFirstPagesResolution_data();
    void laterPagesKeepTheFirstPagesResolution();
    void failuresEndWithOneSignal_data();
    void failuresEndWithOneSignal();
    void cjkTextWithoutItsFontIsDrawn();
    void configurationNamesTheResourceMaps_data();
    void configurationNamesTheResourceMaps();
    void everyToolRewritesTheConfiguration();
    void stopDuringTheFullRunAbortsOnce();
    void missingRasteriserIsNotSupported();
    void targetFolderTakesOnlyLocalFolders();

private:
    // Only builds the path and creates nothing. The folder lives for the whole run, so tests that
    // must not see each other's files need different names.
    QString file(const QString &name) const { return m_work.filePath(name); }

    // Serves as the program's home for the whole run: the generated xpdfrc and the default target
    // folder are expected beneath it.
    QTemporaryDir m_home;
    QTemporaryDir m_work;
    // Filled by init() and emptied by cleanup(). The variable points into the folder, so the
    // folder is created first and released last.
    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<ScopedEnv> m_tmpEnv;
};

void TestPdfTool::initTestCase()
{
    QVERIFY(m_home.isValid() && m_work.isValid());
    qputenv("MIRVALE_HOME", m_home.path().toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    // A skip in initTestCase() skips the whole class, including the tests that only compare
    // configuration text.
    if (!MvPdfRasterBackend::isAvailable())
        QSKIP("[SKIP] pdftoppm is not installed");
}

void TestPdfTool::init()
{
    // Job folders go to a temporary folder of each test's own, so what stays behind shows.
    m_tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tmp->isValid());
    m_tmpEnv = std::make_unique<ScopedEnv>("TMPDIR", m_tmp->path().toLocal8Bit());
}

void TestPdfTool::cleanup()
{
    m_tmpEnv.reset();
    m_tmp.reset();
}

void TestPdfTool::firstPageFitsTheBounds_data()
{
    QTest::addColumn<QSizeF>("pageInches");
    QTest::addColumn<QSizeF>("bounds");
    // The resolution as the log prints it, with six significant digits. It follows from the page's
    // pixels at 150 dpi and the side that limits it: 150 * 1080 / 1650 = 98.1818 for Letter, and
    // 150 * 1080 / 844 = 191.943 for the wide page.
    QTest::addColumn<QString>("dpiText");
    QTest::addColumn<QSize>("firstPage");

    // Letter is 1275 x 1650 at 150 dpi: the height decides.
    QTest::newRow("letter into full HD") << QSizeF(8.5, 11) << QSizeF(1920, 1080) << "98.1818" << QSize(835, 1080);
    // Doubled bounds double the resolution: 150 * 2160 / 1650 = 196.364, at which 8.5 inches are
    // about 1669 pixels.
    QTest::newRow("letter into 4K") << QSizeF(8.5, 11) << QSizeF(3840, 2160) << "196.364" << QSize(1670, 2160);
    // 1500 x 844 at 150 dpi: enlarged until the height fits.
    QTest::newRow("wide page enlarged") << QSizeF(10, 5.627) << QSizeF(1920, 1080) << "191.943" << QSize(1919, 1080);
}

void TestPdfTool::firstPageFitsTheBounds()
{
    QFETCH(QSizeF, pageInches);
    QFETCH(QSizeF, bounds);
    QFETCH(QString, dpiText);
    QFETCH(QSize, firstPage);

    const QString pdf = file(QStringLiteral("fit.pdf"));
    QVERIFY(writePdf(pdf, QPageSize(pageInches, QPageSize::Inch), 1));
    PivraPdfTool tool;
    tool.setSource(QUrl::fromLocalFile(pdf));
    tool.setTargetFolder(QUrl::fromLocalFile(file(QStringLiteral("fit"))));
    QSignalSpy completed(&tool, &PivraPdfTool::convertCompleted);
    QSignalSpy failed(&tool, &PivraPdfTool::convertFailed);

    // Must exist before startConvert(), or the line with the chosen resolution could be missed.
    LogCollector log;
    tool.startConvert(bounds.width(), bounds.height());
    // Waiting for the sum of both signals ends the wait on a failure too, and the next check then
    // tells which of the two it was.
    QTRY_COMPARE_WITH_TIMEOUT(completed.size() + failed.size(), 1, 60000);
    QCOMPARE(failed.size(), 0);

    // The quotes belong to the searched text, so 98.1818 cannot match as part of a longer number.
    // On a failure the whole log is printed.
    QVERIFY2(log.contains(QStringLiteral("\"%1\"").arg(dpiText)), qPrintable(log.lines().join('\n')));
    const QList<QUrl> images = completed.at(0).at(0).value<QList<QUrl>>();
    QCOMPARE(images.size(), 1);
    const QSize size = QImageReader(images.first().toLocalFile()).size();
    // Two pixels of tolerance leave room for rounding: 8.5 inches at 98.1818 dpi are 834.5 pixels,
    // expected here as 835.
    QVERIFY2(qAbs(size.width() - firstPage.width()) <= 2 && qAbs(size.height() - firstPage.height()) <= 2,
             qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
    // Checked apart from the expected size, because a result within its tolerance could still
    // exceed the bounds; one pixel of rounding is allowed.
    QVERIFY(size.width() <= bounds.width() + 1 && size.height() <= bounds.height() + 1);
}

void TestPdfTool::pagesArriveInOrderAndOnlyJobFoldersAreDeleted()
{
    const QString pdf = file(QStringLiteral("twelve.pdf"));
    // Twelve pages make the page numbers two digits long, so both the zero padding and the order
    // across page-09 and page-10 are covered.
    QVERIFY(writeLetterPdf(pdf, 12));
    // The target already holds the user's files and a page of an earlier, longer document.
    const QString target = file(QStringLiteral("pages"));
    QVERIFY(QDir().mkpath(target + QStringLiteral("/notes")));
    QVERIFY(writeFile(target + QStringLiteral("/keep.txt"), "mine"));
    QVERIFY(writeFile(target + QStringLiteral("/notes/keep.txt"), "mine too"));
    QVERIFY(writeFile(target + QStringLiteral("/page-99.png"), "old"));

    PivraPdfTool tool;
    tool.setSource(QUrl::fromLocalFile(pdf));
    tool.setTargetFolder(QUrl::fromLocalFile(target));
    QSignalSpy completed(&tool, &PivraPdfTool::convertCompleted);
    QSignalSpy failed(&tool, &PivraPdfTool::convertFailed);
    QSignalSpy progress(&tool, &PivraPdfTool::convertProgress);

    tool.startConvert(320, 240);
    tool.startConvert(320, 240);  // refused: the first conversion goes on alone
    QTRY_COMPARE_WITH_TIMEOUT(completed.size() + failed.size(), 1, 60000);
    QCOMPARE(failed.size(), 0);

    const QList<QUrl> images = completed.at(0).at(0).value<QList<QUrl>>();
    QCOMPARE(images.size(), 12);
    for (int i = 0; i < images.size(); ++i) {
        // The number is padded to the width of the page count: index 0 is page-01.png and index 11
        // is page-12.png. The list has to be in page order, not merely complete.
        QCOMPARE(images.at(i).fileName(), QStringLiteral("page-%1.png").arg(i + 1, 2, 10, QLatin1Char('0')));
        QCOMPARE(QFileInfo(images.at(i).toLocalFile()).absolutePath(), QDir(target).absolutePath());
        QVERIFY(!QImageReader(images.at(i).toLocalFile()).size().isEmpty());
    }
    // One report per page, rising to the last.
    QCOMPARE(progress.size(), 12);
    for (int i = 0; i < progress.size(); ++i) {
        QCOMPARE(progress.at(i).at(0).toInt(), i);
        QCOMPARE(progress.at(i).at(1).toInt(), 12);
    }

    QVERIFY(QFile::exists(target + QStringLiteral("/keep.txt")));
    QVERIFY(QFile::exists(target + QStringLiteral("/notes/keep.txt")));
    // This name fits the pattern of the tool's own pages, so clearing the target by pattern would
    // delete it. The document ends at page 12, so this run does not write it either.
    QVERIFY(QFile::exists(target + QStringLiteral("/page-99.png")));
    QCOMPARE(QDir(m_tmp->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    // Gives a second signal, for instance one caused by the refused start, time to arrive before
    // the count is checked again.
    QTest::qWait(200);
    QCOMPARE(completed.size() + failed.size(), 1);
}

void TestPdfTool::laterPagesKeepTheFirstPagesResolution_data()
{
    QTest::addColumn<QSizeF>("secondPageInches");
    // Expected from the first page's resolution: 11 * 98.1818 = 1080 and 17 * 98.1818 = 1669.1.
    // The height exceeds the 1080 passed to startConvert(), because the bounds fix the resolution
    // by the first page and do not limit later ones.
    QTest::addColumn<QSize>("secondPage");
    // For the square page, 11782 * 11782 is about 138.8 million pixels, while the expected 9990 *
    // 9990 is about 99.8 million.
    QTest::addColumn<bool>("reduced");  // drawn at a lower resolution of its own, with a log

    // Letter first: every page at 98.1818 dpi.
    QTest::newRow("larger second page") << QSizeF(11, 17) << QSize(1080, 1670) << false;
    // 120 x 120 in would be 11782 pixels square: cut down to just under 100 megapixels.
    QTest::newRow("100-megapixel second page") << QSizeF(120, 120) << QSize(9990, 9990) << true;
}

void TestPdfTool::laterPagesKeepTheFirstPagesResolution()
{
    QFETCH(QSizeF, secondPageInches);
    QFETCH(QSize, secondPage);
    QFETCH(bool, reduced);

    const QString pdf = file(QStringLiteral("three.pdf"));
    // Letter stands on both sides of the varying page: the first sets the resolution, the third
    // shows whether it is kept afterwards.
    QVERIFY(writePdfPages(pdf, {QPageSize(QPageSize::Letter), QPageSize(secondPageInches, QPageSize::Inch),
                                QPageSize(QPageSize::Letter)}));
    PivraPdfTool tool;
    tool.setSource(QUrl::fromLocalFile(pdf));
    tool.setTargetFolder(QUrl::fromLocalFile(file(QStringLiteral("three"))));
    QSignalSpy completed(&tool, &PivraPdfTool::convertCompleted);
    QSignalSpy failed(&tool, &PivraPdfTool::convertFailed);
    QSignalSpy progress(&tool, &PivraPdfTool::convertProgress);
    LogCollector log;
    tool.startConvert(1920, 1080);
    QTRY_COMPARE_WITH_TIMEOUT(completed.size() + failed.size(), 1, 120000);
    QVERIFY2(failed.isEmpty(), qPrintable(log.lines().join('\n')));

    const QList<QUrl> images = completed.at(0).at(0).value<QList<QUrl>>();
    QCOMPARE(images.size(), 3);
    // A reduction of the second page must not carry over to the third, so both Letter pages are
    // held to the same 835 x 1080.
    for (int page : {0, 2}) {
        const QSize size = QImageReader(images.at(page).toLocalFile()).size();
        QVERIFY2(qAbs(size.width() - 835) <= 2 && qAbs(size.height() - 1080) <= 2, qPrintable(images.at(page).toString()));
    }
    // The size comes from the image's header, so a page of almost 100 megapixels does not have to
    // be decoded.
    const QSize size = QImageReader(images.at(1).toLocalFile()).size();
    QVERIFY2(qAbs(size.width() - secondPage.width()) <= 3 && qAbs(size.height() - secondPage.height()) <= 3,
             qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
    // The limit itself has no tolerance, unlike the expected size above.
    QVERIFY(double(size.width()) * size.height() <= PivraPdfTool::kMaxPagePixels);
    // The blank after the number keeps "page 2 " from matching a longer page number. The line has
    // to appear for a reduced page and be absent otherwise.
    QCOMPARE(log.contains(QStringLiteral("[PDF] page 2 ")), reduced);
    QCOMPARE(log.contains(QStringLiteral("[PDF] page 1 ")) || log.contains(QStringLiteral("[PDF] page 3 ")), false);
    // Progress counts the document's pages, also across the runs of a reduced page.
    QCOMPARE(progress.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(progress.at(i).at(0).toInt(), i);
        QCOMPARE(progress.at(i).at(1).toInt(), 3);
    }
}

void TestPdfTool::failuresEndWithOneSignal_data()
{
    // The rows carry the documents as bytes, because the temporary folders in which they are made
    // are gone before the first row runs.
    QTest::addColumn<QByteArray>("bytes");
    // Empty means the local file that the test writes from the bytes; otherwise this is the URL to
    // use instead.
    QTest::addColumn<QString>("source");
    // Relative to m_work; an empty text stands for the folder "out".
    QTest::addColumn<QString>("target");
    QTest::addColumn<QSizeF>("bounds");
    QTest::addColumn<int>("error");
    QTest::addColumn<double>("timeLimit");  // seconds; 0: the default
    QTest::addColumn<bool>("outOfSpace");   // the target lies on a disk of 512 KiB

    QByteArray letter;
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("letter.pdf"));
        QVERIFY(writeLetterPdf(path, 2));
        QFile pdf(path);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        letter = pdf.readAll();
    }
    QByteArray encrypted;
    QByteArray empty;
    QByteArray forty;
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("letter.pdf"));
        QVERIFY(writeLetterPdf(path, 2));
        // A user password: nothing can be read without it.
        QVERIFY(runTool(QStringLiteral("qpdf"), {"--encrypt", "secret", "owner", "256", "--", path,
                                                 dir.filePath(QStringLiteral("encrypted.pdf"))}));
        // With no input file, qpdf writes a document without pages. It complements the hand-made
        // one from pdfWithoutPages(), and both rows expect the same error.
        QVERIFY(runTool(QStringLiteral("qpdf"), {"--empty", dir.filePath(QStringLiteral("empty.pdf"))}));
        QVERIFY(writeLetterPdf(dir.filePath(QStringLiteral("forty.pdf")), 40));
        encrypted = readAll(dir.filePath(QStringLiteral("encrypted.pdf")));
        empty = readAll(dir.filePath(QStringLiteral("empty.pdf")));
        forty = readAll(dir.filePath(QStringLiteral("forty.pdf")));
    }
    const QSizeF hd(1920, 1080);
    // The first 100 bytes keep the start of the file but lose the cross-reference table and the
    // trailer at its end.
    QTest::newRow("truncated") << letter.left(100) << "" << "" << hd << int(PivraPdfTool::ErrorOpenSource) << 0.0 << false;
    QTest::newRow("not a pdf") << QByteArray("hello") << "" << "" << hd << int(PivraPdfTool::ErrorOpenSource) << 0.0 << false;
    // A document that can be read but has no page ends in ErrorUnknown, whereas the unreadable
    // ones around it end in ErrorOpenSource.
    QTest::newRow("no page") << pdfWithoutPages() << "" << "" << hd << int(PivraPdfTool::ErrorUnknown) << 0.0 << false;
    QTest::newRow("empty pdf") << empty << "" << "" << hd << int(PivraPdfTool::ErrorUnknown) << 0.0 << false;
    QTest::newRow("encrypted") << encrypted << "" << "" << hd << int(PivraPdfTool::ErrorOpenSource) << 0.0 << false;
    QTest::newRow("remote source") << letter << "https://example.invalid/a.pdf" << "" << hd
                                   << int(PivraPdfTool::ErrorOpenSource) << 0.0 << false;
    QTest::newRow("missing source") << QByteArray() << "file:///nonexistent/a.pdf" << "" << hd
                                    << int(PivraPdfTool::ErrorOpenSource) << 0.0 << false;
    // A folder cannot be made beneath a file.
    QTest::newRow("unwritable target") << letter << "" << "blocker/pages" << hd << int(PivraPdfTool::ErrorOpenOutput)
                                       << 0.0 << false;
    // The document is the same good one as in other rows; only the bounds of 0 x 0 make this row
    // fail.
    QTest::newRow("no bounds") << letter << "" << "" << QSizeF(0, 0) << int(PivraPdfTool::ErrorUnknown) << 0.0 << false;
    // Forty pages at 4K take seconds: far beyond a fifth of a second.
    QTest::newRow("time limit") << forty << "" << "" << QSizeF(3840, 2160) << int(PivraPdfTool::ErrorUnknown) << 0.2
                                << false;
    // Two full HD pages are estimated at about 0.9 MB.
    QTest::newRow("too little space") << letter << "" << "small/pages" << hd << int(PivraPdfTool::ErrorOpenOutput)
                                      << 0.0 << true;
}

void TestPdfTool::failuresEndWithOneSignal()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(QSizeF, bounds);
    QFETCH(int, error);
    QFETCH(double, timeLimit);
    QFETCH(bool, outOfSpace);

    const QString pdf = file(QStringLiteral("failing.pdf"));
    QVERIFY(writeFile(pdf, bytes));
    // Being a plain file, it makes "blocker/pages" impossible to create. It is written for every
    // row, though only one row uses it.
    QVERIFY(writeFile(file(QStringLiteral("blocker")), "a file, not a folder"));
    // Declared before the tool, so that it outlives the tool and whatever the tool still has open
    // on the disk.
    std::unique_ptr<SmallDisk> disk;
    if (outOfSpace) {
        // 512 * 1024 is 524288 bytes, less than the roughly 0.9 MB estimated for the two pages, so
        // the row does not depend on how full the real disk is.
        disk = std::make_unique<SmallDisk>(file(QStringLiteral("small")), 512 * 1024);
        if (!disk->isMounted())
            QSKIP("[SKIP] no small disk can be mounted here");
    }
    XEnvironment::setVar(QStringLiteral("importing.time-limit"), timeLimit > 0 ? QVariant(timeLimit) : QVariant());
    // A failing check returns from the function at once, so the reset is tied to the scope.
    // Otherwise the limit of 0.2 seconds could stay in force for later tests. An invalid QVariant,
    // not 0, stands for the default.
    const auto resetLimit = qScopeGuard([] { XEnvironment::setVar(QStringLiteral("importing.time-limit"), QVariant()); });
    PivraPdfTool tool;
    tool.setSource(source.isEmpty() ? QUrl::fromLocalFile(pdf) : QUrl(source));
    tool.setTargetFolder(QUrl::fromLocalFile(file(target.isEmpty() ? QStringLiteral("out") : target)));
    QSignalSpy completed(&tool, &PivraPdfTool::convertCompleted);
    QSignalSpy failed(&tool, &PivraPdfTool::convertFailed);

    tool.startConvert(bounds.width(), bounds.height());
    QTRY_COMPARE_WITH_TIMEOUT(completed.size() + failed.size(), 1, 60000);
    QCOMPARE(completed.size(), 0);
    QCOMPARE(failed.at(0).at(0).toInt(), error);
    // Two rows end in ErrorOpenOutput, and only this flag tells a full disk from a folder that
    // cannot be made.
    QCOMPARE(tool.isOutOfSpace(), outOfSpace);
    QVERIFY(!tool.isRunning());
    // No process that names the document may outlive the failure signal. This matters most for the
    // time limit, which strikes while pages are being drawn.
    QCOMPARE(processesMentioning(pdf).size(), 0);
    // A second failure signal would arrive within this time and break the count below.
    QTest::qWait(100);
    QCOMPARE(failed.size(), 1);
    QCOMPARE(QDir(m_tmp->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// Without poppler's character maps or a CJK font the page comes out blank.
void TestPdfTool::cjkTextWithoutItsFontIsDrawn()
{
    const QString pdf = file(QStringLiteral("cjk.pdf"));
    // Debian's own interpreter, which the Debian package of reportlab serves.
    const QString python = QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                 : QStringLiteral("python3");
    // The raw string hands its backslash-u escapes to Python unchanged, so the script is plain
    // ASCII and fromLatin1() is enough. With -c, the first argument after the script is
    // sys.argv[1], the path to write. Any failure of the script leads to the skip.
    if (!runTool(python, {QStringLiteral("-c"), QString::fromLatin1(kCjkScript), pdf}))
        QSKIP("[SKIP] python3-reportlab is not installed");
    // Embedded font programs are stored under keys that begin with FontFile, such as FontFile2 and
    // FontFile3, so one search covers them.
    QVERIFY(!readAll(pdf).contains("FontFile"));  // the font really is not embedded
    PivraPdfTool tool;
    tool.setSource(QUrl::fromLocalFile(pdf));
    tool.setTargetFolder(QUrl::fromLocalFile(file(QStringLiteral("cjk"))));
    QSignalSpy completed(&tool, &PivraPdfTool::convertCompleted);
    QSignalSpy failed(&tool, &PivraPdfTool::convertFailed);
    tool.startConvert(1920, 1080);
    QTRY_COMPARE_WITH_TIMEOUT(completed.size() + failed.size(), 1, 60000);
    QCOMPARE(failed.size(), 0);
    const QList<QUrl> images = completed.at(0).at(0).value<QList<QUrl>>();
    // A blank page would pass the checks up to here, so the drawn text has to be proved by
    // counting dark pixels.
    QCOMPARE(images.size(), 1);
    // Four characters of 96 pt at about 176 dpi: tens of thousands of dark pixels.
    QVERIFY2(darkPixelCount(QImage(images.first().toLocalFile())) > 10000, qPrintable(images.first().toString()));
}

void TestPdfTool::configurationNamesTheResourceMaps_data()
{
    QTest::addColumn<QStringList>("present");  // folders and fonts in the resource folder
    QTest::addColumn<QStringList>("lines");    // expected, with R for the resource folder

    const QStringList korean{
        "# korean support",
        R"(cidToUnicode Adobe-Korea1 "R/xpdf/korean/Adobe-Korea1.cidToUnicode")",
        R"(cidToUnicode Adobe-KR "R/xpdf/korean/Adobe-KR.cidToUnicode")",
        R"(unicodeMap ISO-2022-KR "R/xpdf/korean/ISO-2022-KR.unicodeMap")",
        R"(cMapDir Adobe-Korea1 "R/xpdf/korean/CMap")",
        R"(cMapDir Adobe-KR "R/xpdf/korean/CMap")",
        R"(toUnicodeDir "R/xpdf/korean/CMap")",
    };
    // Completes the Korean section with the font for both character collections. The empty string
    // at the end becomes the blank line that closes a section.
    const auto koreanWith = [&korean](const QString &font) {
        return korean + QStringList{QStringLiteral(R"(fontFileCC Adobe-Korea1 "R/fonts/%1")").arg(font),
                                    QStringLiteral(R"(fontFileCC Adobe-KR "R/fonts/%1")").arg(font), QString()};
    };
    QTest::newRow("korean with its font") << QStringList{"xpdf/korean", "fonts/NotoSansCJKkr-Regular.otf"}
                                          << koreanWith("NotoSansCJKkr-Regular.otf");
    // Without a Korean font the traditional Chinese one is named, ahead of the simplified one that
    // the next row expects when neither is there.
    QTest::newRow("korean with the traditional font")
        << QStringList{"xpdf/korean", "fonts/NotoSansCJKtc-Regular.otf"} << koreanWith("NotoSansCJKtc-Regular.otf");
    // No Korean and no traditional font: the simplified one stands in for both.
    QTest::newRow("korean without fonts") << QStringList{"xpdf/korean"} << koreanWith("NotoSansCJKsc-Regular.otf");
    // Japanese is listed first among the folders but expected last in the text: the order of
    // sections is fixed and does not follow the input. With no Japanese font present, that section
    // also names the traditional Chinese one.
    QTest::newRow("japanese and traditional")
        << QStringList{"xpdf/japanese", "xpdf/chinese-traditional", "fonts/NotoSansCJKtc-Regular.otf"}
        << QStringList{"# traditional chinese support",
                       R"(cidToUnicode Adobe-CNS1 "R/xpdf/chinese-traditional/Adobe-CNS1.cidToUnicode")",
                       R"(unicodeMap Big5 "R/xpdf/chinese-traditional/Big5.unicodeMap")",
                       R"(unicodeMap Big5ascii "R/xpdf/chinese-traditional/Big5ascii.unicodeMap")",
                       R"(cMapDir Adobe-CNS1 "R/xpdf/chinese-traditional/CMap")",
                       R"(toUnicodeDir "R/xpdf/chinese-traditional/CMap")",
                       R"(fontFileCC Adobe-CNS1 "R/fonts/NotoSansCJKtc-Regular.otf")",
                       "",
                       "# japanese support",
                       R"(cidToUnicode Adobe-Japan1 "R/xpdf/japanese/Adobe-Japan1.cidToUnicode")",
                       R"(unicodeMap ISO-2022-JP "R/xpdf/japanese/ISO-2022-JP.unicodeMap")",
                       R"(unicodeMap EUC-JP "R/xpdf/japanese/EUC-JP.unicodeMap")",
                       R"(unicodeMap Shift-JIS "R/xpdf/japanese/Shift-JIS.unicodeMap")",
                       R"(cMapDir Adobe-Japan1 "R/xpdf/japanese/CMap")",
                       R"(toUnicodeDir "R/xpdf/japanese/CMap")",
                       R"(fontFileCC Adobe-Japan1 "R/fonts/NotoSansCJKtc-Regular.otf")",
                       ""};
    // Without any resource folder the text is empty, with neither a heading nor a blank line.
    QTest::newRow("nothing") << QStringList{} << QStringList{};
}

void TestPdfTool::configurationNamesTheResourceMaps()
{
    QFETCH(QStringList, present);
    QFETCH(QStringList, lines);

    QTemporaryDir resources;
    for (const QString &entry : present) {
        // Fonts become small dummy files and the other entries empty folders. The maps named in
        // the expected lines are never created, so the text has to follow from which folders and
        // fonts exist, not from the maps themselves.
        if (entry.endsWith(QLatin1String(".otf"))) {
            QVERIFY(QDir().mkpath(QFileInfo(resources.filePath(entry)).absolutePath()));
            QVERIFY(writeFile(resources.filePath(entry), "font"));
        } else {
            QVERIFY(QDir().mkpath(resources.filePath(entry)));
        }
    }
    QString expected;
    // The quote before R/ is part of the pattern, so the R in names such as Adobe-KR stays. The
    // copy is needed because replace() changes the string it is called on. Each line gets a
    // newline, which turns an empty entry into a blank line.
    for (const QString &line : lines)
        expected += QString(line).replace(QLatin1String("\"R/"), QLatin1String("\"") + resources.path() + QLatin1Char('/')) + QLatin1Char('\n');
    QCOMPARE(QString::fromUtf8(MvXpdfConfig::text(resources.path())), expected);
}

void TestPdfTool::everyToolRewritesTheConfiguration()
{
    const QString path = m_home.filePath(QStringLiteral("xpdfrc"));
    // The old content is long on purpose: if the file were overwritten without being cut to its
    // new length, a tail of # characters would remain and the comparison below would fail.
    QVERIFY(writeFile(path, QByteArray(4096, '#')));
    // Constructing the tool has to be enough to rewrite the file; no conversion is started here.
    PivraPdfTool tool;
    QCOMPARE(MvXpdfConfig::defaultPath(), path);
    // The test program's folder holds no character maps: nothing is left of the old file.
    QCOMPARE(readAll(path), MvXpdfConfig::text(QCoreApplication::applicationDirPath()));
}

void TestPdfTool::stopDuringTheFullRunAbortsOnce()
{
    const QString pdf = file(QStringLiteral("long.pdf"));
    QVERIFY(writeLetterPdf(pdf, 40));
    const QString target = file(QStringLiteral("stopped"));
    PivraPdfTool tool;
    tool.setSource(QUrl::fromLocalFile(pdf));
    tool.setTargetFolder(QUrl::fromLocalFile(target));
    QSignalSpy completed(&tool, &PivraPdfTool::convertCompleted);
    QSignalSpy failed(&tool, &PivraPdfTool::convertFailed);

    tool.stopConvert();  // idle: nothing to report
    QCOMPARE(failed.size(), 0);

    // Stops from within the tool's own progress signal, so stopConvert() has to cope with being
    // called while the tool is still reporting. Index 0 is the first page, with 39 of the 40 still
    // to come.
    connect(&tool, &PivraPdfTool::convertProgress, &tool, [&tool](int index) {
        if (index == 0)
            tool.stopConvert();
    });
    tool.startConvert(3840, 2160);
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 60000);
    QCOMPARE(failed.at(0).at(0).toInt(), int(PivraPdfTool::ErrorAborted));
    QCOMPARE(completed.size(), 0);
    // Searches for the temporary folder instead of the document, which finds processes that name a
    // job folder beneath it.
    QCOMPARE(processesMentioning(m_tmp->path()).size(), 0);
    // Leaves time for pages that were already under way to cause a late completion or a second
    // failure.
    QTest::qWait(500);
    QCOMPARE(failed.size() + completed.size(), 1);
    // Not even the first page, already reported as progress, may stay in the target. The listing
    // is also empty if the folder was never created.
    QVERIFY(QDir(target).entryList({QStringLiteral("*.png")}, QDir::Files).isEmpty());
    QCOMPARE(QDir(m_tmp->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void TestPdfTool::missingRasteriserIsNotSupported()
{
    const QString pdf = file(QStringLiteral("letter.pdf"));
    QVERIFY(writeLetterPdf(pdf));
    QTemporaryDir emptyPath;
    // With PATH naming an empty folder, no pdftoppm can be found through it. It has to be set
    // before startConvert(), and it is declared after the folder so that it goes first.
    const ScopedEnv path("PATH", emptyPath.path().toLocal8Bit());
    PivraPdfTool tool;
    tool.setSource(QUrl::fromLocalFile(pdf));
    QSignalSpy completed(&tool, &PivraPdfTool::convertCompleted);
    QSignalSpy failed(&tool, &PivraPdfTool::convertFailed);

    LogCollector log;
    tool.startConvert(1920, 1080);
    // The default timeout is enough, since there is no rasteriser to wait for.
    QTRY_COMPARE(failed.size(), 1);
    QCOMPARE(failed.at(0).at(0).toInt(), int(PivraPdfTool::ErrorNotSupported));
    QCOMPARE(completed.size(), 0);
    QVERIFY(log.contains(QStringLiteral("[SKIP]")));
}

void TestPdfTool::targetFolderTakesOnlyLocalFolders()
{
    PivraPdfTool tool;
    QSignalSpy changed(&tool, &PivraPdfTool::targetFolderChanged);
    const QUrl before = tool.targetFolder();
    // Pages never go to the user's pictures: the default lies in the program's own folder.
    QVERIFY(before.toLocalFile().startsWith(m_home.path()));

    // A refused URL has to leave the old folder in place and send no change signal.
    tool.setTargetFolder(QUrl(QStringLiteral("https://example.invalid/pages")));
    QCOMPARE(tool.targetFolder(), before);
    QCOMPARE(changed.size(), 0);

    tool.setTargetFolder(QUrl::fromLocalFile(file(QStringLiteral("a"))));
    // Setting the same folder again is no change, so the two calls together may send only one
    // signal.
    tool.setTargetFolder(QUrl::fromLocalFile(file(QStringLiteral("a"))));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(tool.targetFolder(), QUrl::fromLocalFile(file(QStringLiteral("a"))));
}

#include "MvTestFamily.h"
MV_TEST_MAIN(TestPdfTool)
#include "tst_pdftool.moc"
