#include <QtTest>

#include "ConverterFixture.h"
#include "PivraMsOfficeTool.h"

#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>

using namespace ConverterFixture;

namespace {

// The suite under a loaded machine takes minutes to start with a fresh profile.
constexpr int kOfficeTimeoutMs = 20 * 60 * 1000;

const char *const kTwoPageText = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
    xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
    xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
    xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
    office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
  <office:automatic-styles>
    <style:style style:name="NewPage" style:family="paragraph">
      <style:paragraph-properties fo:break-before="page"/>
    </style:style>
  </office:automatic-styles>
  <office:body>
    <office:text>
      <text:p>The first page of the report.</text:p>
      <text:p text:style-name="NewPage">The second page of the report.</text:p>
    </office:text>
  </office:body>
</office:document>
)";

QByteArray threeSlidePresentation()
{
    QByteArray slides;
    for (int i = 1; i <= 3; ++i) {
        slides += "<draw:page draw:name=\"slide" + QByteArray::number(i) + "\">"
                  "<draw:frame svg:x=\"2cm\" svg:y=\"2cm\" svg:width=\"12cm\" svg:height=\"4cm\">"
                  "<draw:text-box><text:p>Slide " + QByteArray::number(i) + "</text:p></draw:text-box>"
                  "</draw:frame></draw:page>\n";
    }
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
    xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
    xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"
    xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
    xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
    office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.presentation">
  <office:body>
    <office:presentation>
)" + slides + R"(    </office:presentation>
  </office:body>
</office:document>
)";
}

// One conversion watched until its final signal.
struct Watched
{
    explicit Watched(PivraMsOfficeTool *tool)
        : completed(tool, &PivraMsOfficeTool::convertCompleted)
        , failed(tool, &PivraMsOfficeTool::convertFailed)
        , progress(tool, &PivraMsOfficeTool::convertProgress)
    {
    }
    int finals() const { return int(completed.size() + failed.size()); }
    QList<QUrl> images() const { return completed.isEmpty() ? QList<QUrl>() : completed.at(0).at(0).value<QList<QUrl>>(); }
    int error() const { return failed.isEmpty() ? -1 : failed.at(0).at(0).toInt(); }

    QSignalSpy completed;
    QSignalSpy failed;
    QSignalSpy progress;
};

}  // namespace

// The Office tool with the real office suite and rasteriser: documents the suite itself wrote
// from flat ODF, a damaged document, Cancel, and the outcomes that need no conversion at all.
class TestOfficeTool : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void outcomesWithoutTheSuiteAtWork_data();
    void outcomesWithoutTheSuiteAtWork();
    void documentsBecomePagesSideBySide();
    void cancelLeavesNoOfficeProcess();

private:
    QString file(const QString &name) const { return m_work.filePath(name); }
    bool haveFixtures() const { return QFile::exists(file(QStringLiteral("report.v2.docx"))); }

    QTemporaryDir m_home;
    QTemporaryDir m_work;
    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<ScopedEnv> m_tmpEnv;
};

void TestOfficeTool::initTestCase()
{
    QVERIFY(m_home.isValid() && m_work.isValid());
    qputenv("MIRVALE_HOME", m_home.path().toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(writeLetterPdf(file(QStringLiteral("LETTER.PDF"))));
    QVERIFY(writeFile(file(QStringLiteral("notes.txt")), "plain text"));
    // A zip signature with nothing behind it: the suite cannot load it as any format.
    QVERIFY(writeFile(file(QStringLiteral("damaged.docx")), QByteArray("PK\x03\x04", 4) + QByteArray(200, 'x')));
    if (!MvOfficeBackend::isAvailable() || !MvPdfRasterBackend::isAvailable())
        return;  // the conversions below say [SKIP]

    // The suite writes the Word and PowerPoint files from flat ODF, both at once, each with a
    // profile of its own.
    QVERIFY(writeFile(file(QStringLiteral("report.v2.fodt")), kTwoPageText));
    QVERIFY(writeFile(file(QStringLiteral("slides.fodp")), threeSlidePresentation()));
    QList<std::shared_ptr<QProcess>> makers;
    const QList<QPair<QString, QString>> jobs{{"report.v2.fodt", "docx"}, {"slides.fodp", "pptx"}};
    for (const auto &[source, format] : jobs) {
        auto maker = std::make_shared<QProcess>();
        maker->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        maker->start(QStandardPaths::findExecutable(QStringLiteral("soffice")),
                     {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                      QStringLiteral("-env:UserInstallation=") +
                          QUrl::fromLocalFile(file(QStringLiteral("profile-") + format)).toString(),
                      QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), m_work.path(),
                      file(source)});
        makers.append(maker);
    }
    for (const auto &maker : makers) {
        QVERIFY(maker->waitForFinished(kOfficeTimeoutMs));
        QCOMPARE(maker->exitCode(), 0);
    }
    QVERIFY(QFile::exists(file(QStringLiteral("report.v2.docx"))));
    QVERIFY(QFile::exists(file(QStringLiteral("slides.pptx"))));
}

void TestOfficeTool::init()
{
    // Job folders go to a temporary folder of each test's own, so what stays behind shows.
    m_tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tmp->isValid());
    m_tmpEnv = std::make_unique<ScopedEnv>("TMPDIR", m_tmp->path().toLocal8Bit());
}

void TestOfficeTool::cleanup()
{
    m_tmpEnv.reset();
    m_tmp.reset();
}

void TestOfficeTool::outcomesWithoutTheSuiteAtWork_data()
{
    QTest::addColumn<QString>("source");     // a file of the work folder, or a URL
    QTest::addColumn<QStringList>("tools");  // the programs on PATH; empty: the real PATH
    QTest::addColumn<int>("pages");          // pages expected, or -1 for a failure
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("skipLogged");

    const int failure = -1;
    const QStringList realPath;
    const QStringList rasteriserOnly{QStringLiteral("pdftoppm")};
    const QStringList nothing{QStringLiteral("-")};
    QTest::newRow("pdf in capitals skips the suite") << "LETTER.PDF" << rasteriserOnly << 1 << 0 << false;
    QTest::newRow("office file without the suite") << "damaged.docx" << rasteriserOnly << failure
                                                   << int(PivraMsOfficeTool::ErrorNotSupported) << true;
    QTest::newRow("pdf without the rasteriser") << "LETTER.PDF" << nothing << failure
                                                << int(PivraMsOfficeTool::ErrorNotSupported) << true;
    QTest::newRow("text file") << "notes.txt" << realPath << failure << int(PivraMsOfficeTool::ErrorNotSupported)
                               << false;
    QTest::newRow("remote source") << "https://example.invalid/report.docx" << realPath << failure
                                   << int(PivraMsOfficeTool::ErrorOpenSource) << false;
}

void TestOfficeTool::outcomesWithoutTheSuiteAtWork()
{
    QFETCH(QString, source);
    QFETCH(QStringList, tools);
    QFETCH(int, pages);
    QFETCH(int, error);
    QFETCH(bool, skipLogged);

    QTemporaryDir toolFolder;
    std::unique_ptr<ScopedEnv> path;
    if (!tools.isEmpty()) {
        if (tools != QStringList{QStringLiteral("-")} && !makeToolFolder(toolFolder.path(), tools))
            QSKIP("[SKIP] pdftoppm is not installed");
        path = std::make_unique<ScopedEnv>("PATH", toolFolder.path().toLocal8Bit());
    }
    PivraMsOfficeTool tool;
    tool.setSource(source.contains(QLatin1Char(':')) ? QUrl(source) : QUrl::fromLocalFile(file(source)));
    tool.setTargetFolder(QUrl::fromLocalFile(file(QStringLiteral("pages"))));
    Watched watched(&tool);
    LogCollector log;

    tool.stopConvert();  // idle: nothing to report
    QCOMPARE(watched.finals(), 0);
    tool.startConvert(1920, 1080);
    QTRY_COMPARE_WITH_TIMEOUT(watched.finals(), 1, 60000);
    if (pages < 0) {
        QCOMPARE(watched.error(), error);
    } else {
        QCOMPARE(watched.failed.size(), 0);
        QCOMPARE(watched.images().size(), pages);
    }
    QCOMPARE(log.contains(QStringLiteral("[SKIP]")), skipLogged);
    QTest::qWait(100);
    QCOMPARE(watched.finals(), 1);
}

void TestOfficeTool::documentsBecomePagesSideBySide()
{
    if (!haveFixtures())
        QSKIP("[SKIP] the office suite or the PDF rasteriser is not installed");
    // Three conversions at once, two of them of documents named alike: none sees another's PDF.
    QVERIFY(QFile::copy(file(QStringLiteral("damaged.docx")), file(QStringLiteral("report.docx"))));
    struct Job
    {
        QString source;
        int pages;
        Qt::Orientation orientation;
    };
    const QList<Job> jobs{{QStringLiteral("report.v2.docx"), 2, Qt::Vertical},
                          {QStringLiteral("slides.pptx"), 3, Qt::Horizontal},
                          {QStringLiteral("report.docx"), -1, Qt::Vertical}};
    std::vector<std::unique_ptr<PivraMsOfficeTool>> tools;
    std::vector<std::unique_ptr<Watched>> watched;
    for (const Job &job : jobs) {
        tools.push_back(std::make_unique<PivraMsOfficeTool>());
        tools.back()->setTimeLimit(kOfficeTimeoutMs);
        tools.back()->setSource(QUrl::fromLocalFile(file(job.source)));
        tools.back()->setTargetFolder(QUrl::fromLocalFile(file(QStringLiteral("pages-") + job.source)));
        watched.push_back(std::make_unique<Watched>(tools.back().get()));
        tools.back()->startConvert(1920, 1080);
    }
    const auto allDone = [&watched] {
        return std::all_of(watched.begin(), watched.end(), [](const auto &w) { return w->finals() == 1; });
    };
    QTRY_VERIFY_WITH_TIMEOUT(allDone(), kOfficeTimeoutMs);

    for (qsizetype i = 0; i < jobs.size(); ++i) {
        const Job &job = jobs.at(i);
        const Watched &w = *watched.at(size_t(i));
        if (job.pages < 0) {
            // The damaged file: the toolbar says "File read error".
            QCOMPARE(w.error(), int(PivraMsOfficeTool::ErrorOpenSource));
            continue;
        }
        QVERIFY2(w.failed.isEmpty(), qPrintable(job.source + QStringLiteral(" failed: %1").arg(w.error())));
        const QList<QUrl> images = w.images();
        QCOMPARE(images.size(), job.pages);
        for (const QUrl &image : images) {
            const QSize size = QImageReader(image.toLocalFile()).size();
            QVERIFY2(size.width() <= 1921 && size.height() <= 1081, qPrintable(image.toString()));
            QCOMPARE(size.width() > size.height(), job.orientation == Qt::Horizontal);
        }
        QVERIFY(!w.progress.isEmpty());
        QCOMPARE(w.progress.last().at(0).toInt() + 1, job.pages);
        QCOMPARE(w.progress.last().at(1).toInt(), job.pages);
    }
    // Intermediate PDFs and the suite's profiles went with their job folders.
    QCOMPARE(QDir(m_tmp->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void TestOfficeTool::cancelLeavesNoOfficeProcess()
{
    if (!haveFixtures())
        QSKIP("[SKIP] the office suite or the PDF rasteriser is not installed");
    PivraMsOfficeTool tool;
    tool.setSource(QUrl::fromLocalFile(file(QStringLiteral("report.v2.docx"))));
    tool.setTargetFolder(QUrl::fromLocalFile(file(QStringLiteral("cancelled"))));
    Watched watched(&tool);
    tool.startConvert(1920, 1080);

    // Wait until the suite's own program runs: the launcher names the job folder on its command
    // line and starts the program, which should stay in the launcher's group.
    QSet<qint64> groups;
    const auto suiteRunning = [this, &groups, &watched] {
        const QList<ProcessInfo> processes = processesMentioning(m_tmp->path());
        for (const ProcessInfo &process : processes)
            groups.insert(process.group);
        return (!groups.isEmpty() && livingMembersOf(groups).size() >= 2) || watched.finals() > 0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(suiteRunning(), kOfficeTimeoutMs);
    QCOMPARE(watched.finals(), 0);
    QVERIFY(!groups.isEmpty());

    tool.stopConvert();
    QCOMPARE(watched.failed.size(), 1);
    QCOMPARE(watched.error(), int(PivraMsOfficeTool::ErrorAborted));
    QTRY_VERIFY2_WITH_TIMEOUT(livingMembersOf(groups).isEmpty(),
                              qPrintable(describeProcesses(livingMembersOf(groups))), 5000);
    QCOMPARE(processesMentioning(m_tmp->path()).size(), 0);
    QTest::qWait(1000);
    QCOMPARE(watched.finals(), 1);
    QVERIFY(!QDir(file(QStringLiteral("cancelled"))).exists()
            || QDir(file(QStringLiteral("cancelled"))).entryList({QStringLiteral("*.png")}).isEmpty());
    QCOMPARE(QDir(m_tmp->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

#include "MvTestFamily.h"
MV_TEST_MAIN(TestOfficeTool)
#include "tst_officetool.moc"
