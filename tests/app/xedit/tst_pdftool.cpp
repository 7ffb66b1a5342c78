#include <QtTest>

#include "ConverterFixture.h"
#include "PivraPdfTool.h"

#include <QImageReader>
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
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 3\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size 3 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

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
    void firstPageFitsTheBounds_data();
    void firstPageFitsTheBounds();
    void pagesArriveInOrderAndOnlyJobFoldersAreDeleted();
    void failuresEndWithOneSignal_data();
    void failuresEndWithOneSignal();
    void stopDuringTheFullRunAbortsOnce();
    void missingRasteriserIsNotSupported();
    void targetFolderTakesOnlyLocalFolders();

private:
    QString file(const QString &name) const { return m_work.filePath(name); }

    QTemporaryDir m_home;
    QTemporaryDir m_work;
    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<ScopedEnv> m_tmpEnv;
};

void TestPdfTool::initTestCase()
{
    QVERIFY(m_home.isValid() && m_work.isValid());
    qputenv("MIRVALE_HOME", m_home.path().toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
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
    QTest::addColumn<QString>("dpiText");
    QTest::addColumn<QSize>("firstPage");

    // Letter is 1275 x 1650 at 150 dpi: the height decides.
    QTest::newRow("letter into full HD") << QSizeF(8.5, 11) << QSizeF(1920, 1080) << "98.1818" << QSize(835, 1080);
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

    LogCollector log;
    tool.startConvert(bounds.width(), bounds.height());
    QTRY_COMPARE_WITH_TIMEOUT(completed.size() + failed.size(), 1, 60000);
    QCOMPARE(failed.size(), 0);

    QVERIFY2(log.contains(QStringLiteral("\"%1\"").arg(dpiText)), qPrintable(log.lines().join('\n')));
    const QList<QUrl> images = completed.at(0).at(0).value<QList<QUrl>>();
    QCOMPARE(images.size(), 1);
    const QSize size = QImageReader(images.first().toLocalFile()).size();
    QVERIFY2(qAbs(size.width() - firstPage.width()) <= 2 && qAbs(size.height() - firstPage.height()) <= 2,
             qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
    QVERIFY(size.width() <= bounds.width() + 1 && size.height() <= bounds.height() + 1);
}

void TestPdfTool::pagesArriveInOrderAndOnlyJobFoldersAreDeleted()
{
    const QString pdf = file(QStringLiteral("twelve.pdf"));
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
    QVERIFY(QFile::exists(target + QStringLiteral("/page-99.png")));
    QCOMPARE(QDir(m_tmp->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    QTest::qWait(200);
    QCOMPARE(completed.size() + failed.size(), 1);
}

void TestPdfTool::failuresEndWithOneSignal_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QSizeF>("bounds");
    QTest::addColumn<int>("error");

    QByteArray letter;
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("letter.pdf"));
        QVERIFY(writeLetterPdf(path, 2));
        QFile pdf(path);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        letter = pdf.readAll();
    }
    const QSizeF hd(1920, 1080);
    QTest::newRow("truncated") << letter.left(100) << "" << "" << hd << int(PivraPdfTool::ErrorOpenSource);
    QTest::newRow("not a pdf") << QByteArray("hello") << "" << "" << hd << int(PivraPdfTool::ErrorOpenSource);
    QTest::newRow("no page") << pdfWithoutPages() << "" << "" << hd << int(PivraPdfTool::ErrorUnknown);
    QTest::newRow("remote source") << letter << "https://example.invalid/a.pdf" << "" << hd
                                   << int(PivraPdfTool::ErrorOpenSource);
    QTest::newRow("missing source") << QByteArray() << "file:///nonexistent/a.pdf" << "" << hd
                                    << int(PivraPdfTool::ErrorOpenSource);
    // A folder cannot be made beneath a file.
    QTest::newRow("unwritable target") << letter << "" << "blocker/pages" << hd << int(PivraPdfTool::ErrorOpenOutput);
    QTest::newRow("no bounds") << letter << "" << "" << QSizeF(0, 0) << int(PivraPdfTool::ErrorUnknown);
}

void TestPdfTool::failuresEndWithOneSignal()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(QSizeF, bounds);
    QFETCH(int, error);

    const QString pdf = file(QStringLiteral("failing.pdf"));
    QVERIFY(writeFile(pdf, bytes));
    QVERIFY(writeFile(file(QStringLiteral("blocker")), "a file, not a folder"));
    PivraPdfTool tool;
    tool.setSource(source.isEmpty() ? QUrl::fromLocalFile(pdf) : QUrl(source));
    tool.setTargetFolder(QUrl::fromLocalFile(file(target.isEmpty() ? QStringLiteral("out") : target)));
    QSignalSpy completed(&tool, &PivraPdfTool::convertCompleted);
    QSignalSpy failed(&tool, &PivraPdfTool::convertFailed);

    tool.startConvert(bounds.width(), bounds.height());
    QTRY_COMPARE_WITH_TIMEOUT(completed.size() + failed.size(), 1, 60000);
    QCOMPARE(completed.size(), 0);
    QCOMPARE(failed.at(0).at(0).toInt(), error);
    QVERIFY(!tool.isRunning());
    QTest::qWait(100);
    QCOMPARE(failed.size(), 1);
    QCOMPARE(QDir(m_tmp->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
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

    connect(&tool, &PivraPdfTool::convertProgress, &tool, [&tool](int index) {
        if (index == 0)
            tool.stopConvert();
    });
    tool.startConvert(3840, 2160);
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 60000);
    QCOMPARE(failed.at(0).at(0).toInt(), int(PivraPdfTool::ErrorAborted));
    QCOMPARE(completed.size(), 0);
    QCOMPARE(processesMentioning(m_tmp->path()).size(), 0);
    QTest::qWait(500);
    QCOMPARE(failed.size() + completed.size(), 1);
    QVERIFY(QDir(target).entryList({QStringLiteral("*.png")}, QDir::Files).isEmpty());
    QCOMPARE(QDir(m_tmp->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void TestPdfTool::missingRasteriserIsNotSupported()
{
    const QString pdf = file(QStringLiteral("letter.pdf"));
    QVERIFY(writeLetterPdf(pdf));
    QTemporaryDir emptyPath;
    const ScopedEnv path("PATH", emptyPath.path().toLocal8Bit());
    PivraPdfTool tool;
    tool.setSource(QUrl::fromLocalFile(pdf));
    QSignalSpy completed(&tool, &PivraPdfTool::convertCompleted);
    QSignalSpy failed(&tool, &PivraPdfTool::convertFailed);

    LogCollector log;
    tool.startConvert(1920, 1080);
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

    tool.setTargetFolder(QUrl(QStringLiteral("https://example.invalid/pages")));
    QCOMPARE(tool.targetFolder(), before);
    QCOMPARE(changed.size(), 0);

    tool.setTargetFolder(QUrl::fromLocalFile(file(QStringLiteral("a"))));
    tool.setTargetFolder(QUrl::fromLocalFile(file(QStringLiteral("a"))));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(tool.targetFolder(), QUrl::fromLocalFile(file(QStringLiteral("a"))));
}

#include "MvTestFamily.h"
MV_TEST_MAIN(TestPdfTool)
#include "tst_pdftool.moc"
