/*
 * Runs document-to-picture conversions and checks their final signal, the pictures and what a job
 * leaves behind. initTestCase makes the input documents once, in a work folder shared by the
 * tests, by running soffice over flat ODF; without the suite or the rasteriser it returns early
 * and the tests needing those documents skip. init gives each test a fresh TMPDIR, where the tests
 * look for leftover job folders and whose path identifies a job's processes. A test sets source
 * and target, attaches Watched, starts the tool and lets the event loop run until a final signal
 * arrives.
 */
#include <QtTest>

#include "ConverterFixture.h"
#include "PivraMsOfficeTool.h"

#include <QImageReader>
#include <QPageSize>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

using namespace ConverterFixture;

namespace {

// The suite under a loaded machine takes minutes to start with a fresh profile.
constexpr int kOfficeTimeoutMs = 20 * 60 * 1000;

// The second paragraph's style forces a page break before it, so documents made from this text
// have two pages, the number the conversion tests expect.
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

// Builds one draw:page per slide and hands them to the fixture's flatPresentation for the
// surrounding document. Each slide carries text, which gives the dark pixel check something to
// find on each picture.
QByteArray threeSlidePresentation()
{
    QByteArray slides;
    for (int i = 1; i <= 3; ++i) {
        slides += "<draw:page draw:name=\"slide" + QByteArray::number(i) + "\">"
                  "<draw:frame svg:x=\"2cm\" svg:y=\"2cm\" svg:width=\"12cm\" svg:height=\"4cm\">"
                  "<draw:text-box><text:p>Slide " + QByteArray::number(i) + "</text:p></draw:text-box>"
                  "</draw:frame></draw:page>\n";
    }
    return flatPresentation(slides);
}

// A flat ODF workbook of the given sheets: each an empty sheet, or one with a few rows of text.
QByteArray workbook(const QList<bool> &sheetsWithData)
{
    QByteArray tables;
    // The position in the list gives the sheet its name: {false, true} makes a blank Sheet1 and a
    // Sheet2 with the three rows "Row 1" to "Row 3".
    for (qsizetype i = 0; i < sheetsWithData.size(); ++i) {
        tables += "<table:table table:name=\"Sheet" + QByteArray::number(i + 1) + "\">";
        if (sheetsWithData.at(i)) {
            for (int row = 1; row <= 3; ++row)
                tables += "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>Row "
                          + QByteArray::number(row) + "</text:p></table:table-cell></table:table-row>";
        } else {
            // An empty sheet still has one row with one blank cell, so it exists in the workbook
            // but has nothing to show on a page.
            tables += "<table:table-row><table:table-cell/></table:table-row>";
        }
        tables += "</table:table>\n";
    }
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
    xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
    xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
    office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
  <office:body>
    <office:spreadsheet>
)" + tables + R"(    </office:spreadsheet>
  </office:body>
</office:document>
)";
}

// A text document showing a picture linked from `url`, which a converter must not fetch.
QByteArray textWithLinkedPicture(const QByteArray &url)
{
    // LINK and XLINK are placeholders filled in by the return statement. Both are matched together
    // with their quotes; without them, the search for LINK would also hit the end of XLINK. The
    // address goes in unescaped, so it must hold no character that XML reserves, such as an
    // ampersand.
    QByteArray text = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
    xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
    xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
    xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
    xmlns:xlink="XLINK"
    office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
  <office:body>
    <office:text>
      <text:p>A picture from elsewhere:<draw:frame draw:name="picture" svg:width="4cm" svg:height="4cm"
        text:anchor-type="as-char"><draw:image xlink:href="LINK" xlink:type="simple"
        xlink:show="embed" xlink:actuate="onLoad"/></draw:frame></text:p>
    </office:text>
  </office:body>
</office:document>
)";
    // Outside the raw string: moc takes a double slash in one for a comment.
    return text.replace("\"LINK\"", "\"" + url + "\"").replace("\"XLINK\"", "\"http://www.w3.org/1999/xlink\"");
}

// The suite converting `sources` (files of `folder`) to `format` there, with a profile of its own.
std::shared_ptr<QProcess> startSuiteConversion(const QString &folder, const QString &format, const QStringList &sources)
{
    // The process is returned while still running, so that the caller can start several before
    // waiting. The shared pointer keeps it alive; destroying a running QProcess would kill it.
    auto maker = std::make_shared<QProcess>();
    maker->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    maker->setStandardOutputFile(QProcess::nullDevice());
    // Two suite instances cannot work in one user profile at a time, so the format becomes part of
    // the folder name, as in profile-docx. Two runs at once must therefore differ in format. The
    // option takes a URL, not a plain path.
    QStringList args{QStringLiteral("--headless"), QStringLiteral("--norestore"),
                     QStringLiteral("-env:UserInstallation=")
                         + QUrl::fromLocalFile(QDir(folder).filePath(QStringLiteral("profile-") + format)).toString(),
                     QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), folder};
    // The sources go into a single run, which converts them one after another to the same format.
    for (const QString &source : sources)
        args << QDir(folder).filePath(source);
    maker->start(QStandardPaths::findExecutable(QStringLiteral("soffice")), args);
    return maker;
}

// One conversion watched until its final signal.
struct Watched
{
    // The spies record what is sent after they are attached, so a Watched must be made before
    // startConvert; otherwise an outcome reported at once would be missed.
    explicit Watched(PivraMsOfficeTool *tool)
        : completed(tool, &PivraMsOfficeTool::convertCompleted)
        , failed(tool, &PivraMsOfficeTool::convertFailed)
        , progress(tool, &PivraMsOfficeTool::convertProgress)
    {
    }
    // Completed and failed are counted together: 0 means still running, 1 is the proper end, and 2
    // would mean that a job reported its outcome twice.
    int finals() const { return int(completed.size() + failed.size()); }
    // Takes the page pictures from the first completion, or an empty list when there was none, so
    // a failed job shows up as a wrong page count instead of an out-of-range access.
    QList<QUrl> images() const { return completed.isEmpty() ? QList<QUrl>() : completed.at(0).at(0).value<QList<QUrl>>(); }
    // The code of the first failure, or -1 when none was sent.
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
    void suffixesChooseTheApplication_data();
    void suffixesChooseTheApplication();
    void everyKindBecomesPagesOrSaysWhy_data();
    void everyKindBecomesPagesOrSaysWhy();
    void documentsFetchNothing();
    void documentsBecomePagesSideBySide();
    void cancelLeavesNoOfficeProcess();
    void cancelWhileDrawingLeavesNoProcess_data();
    void cancelWhileDrawingLeavesNoProcess();

private:
    QString file(const QString &name) const { return m_work.filePath(name); }
    // report.v2.docx comes from the suite run in initTestCase, which is reached when both the
    // suite and the rasteriser are available. One file can speak for the others because a failed
    // check in initTestCase keeps Qt Test from running the tests at all.
    bool haveFixtures() const { return QFile::exists(file(QStringLiteral("report.v2.docx"))); }

    QTemporaryDir m_home;
    // Holds the inputs and the target folders for the whole run. Since the tests share it, each
    // uses target names of its own, such as "linked" or "cancelled", to keep pictures of one test
    // out of another's checks.
    QTemporaryDir m_work;
    // Made anew by init for each test and each data row, so a leftover found in it belongs to the
    // job just run.
    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<ScopedEnv> m_tmpEnv;
    // Serves nothing: it counts who tries to fetch the linked picture of linked.odt.
    QTcpServer m_linkServer;
    // Raised by the handler set up in initTestCase and set back to 0 by the test that reads it.
    int m_linkConnections = 0;
};

// Prepares the inputs in order: first the files that need no suite, then the flat ODF sources,
// then the suite runs, and last the link server and the damaged copies. A failed check here stops
// the whole test program.
void TestOfficeTool::initTestCase()
{
    QVERIFY(m_home.isValid() && m_work.isValid());
    qputenv("MIRVALE_HOME", m_home.path().toLocal8Bit());
    // Test mode points the standard writable locations away from the user's own settings and data.
    QStandardPaths::setTestModeEnabled(true);
    // This PDF, the text file and the damaged document come before the availability check, because
    // the tests of outcomes without the suite use them on machines that have no suite.
    QVERIFY(writeLetterPdf(file(QStringLiteral("LETTER.PDF"))));
    QVERIFY(writeFile(file(QStringLiteral("notes.txt")), "plain text"));
    // A zip signature with nothing behind it: the suite cannot load it as any format.
    QVERIFY(writeFile(file(QStringLiteral("damaged.docx")), QByteArray("PK\x03\x04", 4) + QByteArray(200, 'x')));
    // Returning is not a failure, so the tests still run: those needing the suite see no fixtures
    // and skip, while the others do their work.
    if (!MvOfficeBackend::isAvailable() || !MvPdfRasterBackend::isAvailable())
        return;  // the conversions below say [SKIP]

    // The suite writes every kind it can write from flat ODF, two kinds at a time, each run with
    // a profile of its own; the CSV file is plain text.
    QVERIFY(writeFile(file(QStringLiteral("report.v2.fodt")), kTwoPageText));
    QVERIFY(writeFile(file(QStringLiteral("slides.fodp")), threeSlidePresentation()));
    QVERIFY(writeFile(file(QStringLiteral("sheets.fods")), workbook({false, true})));
    QVERIFY(writeFile(file(QStringLiteral("blank.fods")), workbook({false, false})));
    QVERIFY(writeFile(file(QStringLiteral("marks.csv")), "name,mark\nAda,9\nAlan,8\n"));
    // The picture's address names a port that listens only once the fixtures are made: the
    // suite making them with its usual settings tries the link, and must find nobody there
    // rather than a server that never answers while this thread waits.
    QVERIFY(m_linkServer.listen(QHostAddress::LocalHost));
    const quint16 linkPort = m_linkServer.serverPort();
    m_linkServer.close();
    QVERIFY(writeFile(file(QStringLiteral("linked.fodt")),
                      textWithLinkedPicture("http://127.0.0.1:" + QByteArray::number(linkPort) + "/picture.png")));
    // Each entry is one suite run: the format to make and its sources. The odt entry, for example,
    // yields both report.v2.odt and linked.odt.
    const QList<QPair<QString, QStringList>> jobs{
        {"docx", {"report.v2.fodt"}}, {"pptx", {"slides.fodp"}}, {"odt", {"report.v2.fodt", "linked.fodt"}},
        {"rtf", {"report.v2.fodt"}},  {"doc", {"report.v2.fodt"}}, {"odp", {"slides.fodp"}},
        {"ppt", {"slides.fodp"}},     {"xlsx", {"sheets.fods", "blank.fods"}},
        {"ods", {"sheets.fods"}},     {"xls", {"sheets.fods"}}};
    // Ten entries give five rounds of two. The std::min below lets a list of odd length end with a
    // round of one.
    for (qsizetype i = 0; i < jobs.size(); i += 2) {
        QList<std::shared_ptr<QProcess>> makers;
        for (qsizetype j = i; j < std::min(i + 2, jobs.size()); ++j)
            makers.append(startSuiteConversion(m_work.path(), jobs.at(j).first, jobs.at(j).second));
        // Both runs of a round have been started before the first wait, so they overlap, and the
        // next round begins after both have ended.
        for (const auto &maker : makers) {
            QVERIFY(maker->waitForFinished(kOfficeTimeoutMs));
            QCOMPARE(maker->exitCode(), 0);
        }
    }
    // An exit code of 0 does not prove that each source was written, so the results are looked for
    // by name.
    for (const char *made : {"report.v2.docx", "slides.pptx", "report.v2.odt", "report.v2.rtf", "report.v2.doc",
                                "slides.odp", "slides.ppt", "sheets.xlsx", "blank.xlsx", "sheets.ods", "sheets.xls"})
        QVERIFY2(QFile::exists(file(QLatin1String(made))), made);
    // The same port is opened again, since its number is already written into linked.odt.
    QVERIFY(m_linkServer.listen(QHostAddress::LocalHost, linkPort));
    connect(&m_linkServer, &QTcpServer::newConnection, this, [this] {
        // One signal can stand for several waiting connections, so the loop takes them until none
        // is left. Aborting at once keeps a client from waiting for a reply that will not come.
        while (QTcpSocket *socket = m_linkServer.nextPendingConnection()) {
            ++m_linkConnections;
            socket->abort();
            socket->deleteLater();
        }
    });
    // Damaged files of the other applications: the suite cannot load them either.
    for (const char *damaged : {"damaged.xlsx", "damaged.pptx", "damaged.vsdx", "damaged.pub"})
        QVERIFY(QFile::copy(file(QStringLiteral("damaged.docx")), file(QLatin1String(damaged))));
}

void TestOfficeTool::init()
{
    // Job folders go to a temporary folder of each test's own, so what stays behind shows.
    m_tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tmp->isValid());
    // The folder above is made while TMPDIR still has its former value, so it does not lie inside
    // a previous test's folder. Programs started from here on inherit the new value.
    m_tmpEnv = std::make_unique<ScopedEnv>("TMPDIR", m_tmp->path().toLocal8Bit());
}

void TestOfficeTool::cleanup()
{
    // Released in the reverse order of init, so the folder still exists while the variable's guard
    // goes.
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
    const QStringList rasteriserOnly{QStringLiteral("pdftoppm"), QStringLiteral("pdfinfo")};
    // A lone dash stands for a PATH with no programs on it. An empty list could not say this, as
    // it already means the real PATH.
    const QStringList nothing{QStringLiteral("-")};
    // The capital suffix must still be recognised as a PDF, and with no suite on this PATH the one
    // page can come from the rasteriser alone.
    QTest::newRow("pdf in capitals skips the suite") << "LETTER.PDF" << rasteriserOnly << 1 << 0 << false;
    QTest::newRow("office file without the suite") << "damaged.docx" << rasteriserOnly << failure
                                                   << int(PivraMsOfficeTool::ErrorNotSupported) << true;
    QTest::newRow("pdf without the rasteriser") << "LETTER.PDF" << nothing << failure
                                                << int(PivraMsOfficeTool::ErrorNotSupported) << true;
    // An unsupported suffix and a missing program share one error code; the [SKIP] log line tells
    // them apart, so none is expected here.
    QTest::newRow("text file") << "notes.txt" << realPath << failure << int(PivraMsOfficeTool::ErrorNotSupported)
                               << false;
    // The suffix is a supported one, so what fails here is the source not being a local file.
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
        // For the dash nothing is put into the folder, and PATH then names an empty folder.
        if (tools != QStringList{QStringLiteral("-")} && !makeToolFolder(toolFolder.path(), tools))
            QSKIP("[SKIP] pdftoppm is not installed");
        path = std::make_unique<ScopedEnv>("PATH", toolFolder.path().toLocal8Bit());
    }
    PivraMsOfficeTool tool;
    // A colon marks a URL, so file names in the table must not contain one.
    tool.setSource(source.contains(QLatin1Char(':')) ? QUrl(source) : QUrl::fromLocalFile(file(source)));
    tool.setTargetFolder(QUrl::fromLocalFile(file(QStringLiteral("pages"))));
    Watched watched(&tool);
    LogCollector log;

    tool.stopConvert();  // idle: nothing to report
    QCOMPARE(watched.finals(), 0);
    tool.startConvert(1920, 1080);
    // The limit is a minute, not the suite's long one, because the suite does no conversion in
    // these rows.
    QTRY_COMPARE_WITH_TIMEOUT(watched.finals(), 1, 60000);
    if (pages < 0) {
        QCOMPARE(watched.error(), error);
    } else {
        QCOMPARE(watched.failed.size(), 0);
        QCOMPARE(watched.images().size(), pages);
    }
    QCOMPARE(log.contains(QStringLiteral("[SKIP]")), skipLogged);
    // A second final signal could come late, so the event loop runs on a little before the count
    // is checked again.
    QTest::qWait(100);
    QCOMPARE(watched.finals(), 1);
}

void TestOfficeTool::suffixesChooseTheApplication_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("logText");

    // The five lists hold 32 suffixes, and each gives two rows, one in lower case and one in mixed
    // case, so 64 rows in all. A suffix the tool newly supports belongs in the list of its
    // application.
    const QList<QPair<QString, QStringList>> lists{
        {QStringLiteral("[FAIL] can't find word app"),
         {"doc", "dot", "docx", "dotx", "docm", "dotm", "rtf", "wpd", "odt"}},
        {QStringLiteral("[FAIL] can't find power point app"),
         {"ppt", "pptx", "pptm", "pps", "ppsx", "ppsm", "pot", "potx", "potm", "odp"}},
        {QStringLiteral("[FAIL] can't find excel app"),
         {"xls", "xlsx", "xlsm", "xlsb", "xlt", "xltx", "xltm", "csv", "ods"}},
        {QStringLiteral("[FAIL] can't find visio app"), {"vsd", "vsdx", "vsdm"}},
        {QStringLiteral("[FAIL] can't find publisher app"), {"pub"}},
    };
    for (const auto &[text, suffixes] : lists) {
        for (const QString &suffix : suffixes) {
            QTest::newRow(qPrintable(suffix)) << QStringLiteral("lesson.") + suffix << text;
            // Any letter case: the suffix is compared in lower case.
            QString mixed = suffix.toUpper();
            // For docx this gives DoCX, which equals neither the lower nor the upper case form. It
            // needs suffixes of at least two letters. The name report.v2.DoCX also shows that the
            // part after the last dot decides.
            mixed[1] = mixed[1].toLower();
            QTest::newRow(qPrintable(mixed)) << QStringLiteral("report.v2.") + mixed << text;
        }
    }
}

// Without the office suite on PATH each document kind still reaches its own application's job,
// which says in its own words that the application is missing.
void TestOfficeTool::suffixesChooseTheApplication()
{
    QFETCH(QString, name);
    QFETCH(QString, logText);

    QTemporaryDir toolFolder;
    // The rasteriser's programs are on PATH, so the missing office suite is what the tool has to
    // report.
    if (!makeToolFolder(toolFolder.path(), {QStringLiteral("pdftoppm"), QStringLiteral("pdfinfo")}))
        QSKIP("[SKIP] poppler-utils is not installed");
    const ScopedEnv path("PATH", toolFolder.path().toLocal8Bit());
    PivraMsOfficeTool tool;
    // The lesson names have no file behind them, so the missing application must be reported ahead
    // of a source that cannot be opened.
    tool.setSource(QUrl::fromLocalFile(file(name)));
    Watched watched(&tool);
    LogCollector log;
    tool.startConvert(1920, 1080);
    QTRY_COMPARE(watched.finals(), 1);
    QCOMPARE(watched.error(), int(PivraMsOfficeTool::ErrorNotSupported));
    // The message must appear as a whole line, and below, the messages for the other four
    // applications must not appear even as part of a line.
    QVERIFY2(log.lines().contains(logText), qPrintable(log.lines().join('\n')));
    for (const char *other : {"word", "power point", "excel", "visio", "publisher"}) {
        const QString otherText = QStringLiteral("[FAIL] can't find %1 app").arg(QLatin1String(other));
        if (otherText != logText)
            QVERIFY(!log.contains(otherText));
    }
}

void TestOfficeTool::everyKindBecomesPagesOrSaysWhy_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("pages");  // -1: a failure
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("logText");
    QTest::addColumn<bool>("landscape");

    const int failure = -1;
    QTest::newRow("docx") << "report.v2.docx" << 2 << 0 << "" << false;
    QTest::newRow("doc") << "report.v2.doc" << 2 << 0 << "" << false;
    QTest::newRow("odt") << "report.v2.odt" << 2 << 0 << "" << false;
    QTest::newRow("rtf") << "report.v2.rtf" << 2 << 0 << "" << false;
    // The slide rows are the ones expecting pictures wider than high.
    QTest::newRow("pptx") << "slides.pptx" << 3 << 0 << "" << true;
    QTest::newRow("ppt") << "slides.ppt" << 3 << 0 << "" << true;
    QTest::newRow("odp") << "slides.odp" << 3 << 0 << "" << true;
    // The first sheet is empty: the pages are the second sheet's.
    QTest::newRow("xlsx, empty first sheet") << "sheets.xlsx" << 1 << 0 << "" << false;
    QTest::newRow("xls, empty first sheet") << "sheets.xls" << 1 << 0 << "" << false;
    QTest::newRow("ods, empty first sheet") << "sheets.ods" << 1 << 0 << "" << false;
    QTest::newRow("csv") << "marks.csv" << 1 << 0 << "" << false;
    // A workbook with nothing in it comes out as one blank page: nothing to import.
    QTest::newRow("xlsx, all empty") << "blank.xlsx" << failure << int(PivraMsOfficeTool::ErrorOpenOutput)
                                     << "[FAIL] can't export excel to pdf" << false;
    QTest::newRow("damaged word") << "damaged.docx" << failure << int(PivraMsOfficeTool::ErrorOpenSource)
                                  << "[FAIL] can't open word file" << false;
    QTest::newRow("damaged excel") << "damaged.xlsx" << failure << int(PivraMsOfficeTool::ErrorOpenSource)
                                   << "[FAIL] can't open excel file" << false;
    QTest::newRow("damaged powerpoint") << "damaged.pptx" << failure << int(PivraMsOfficeTool::ErrorOpenSource)
                                        << "[FAIL] can't open powerpoint file" << false;
    QTest::newRow("damaged visio") << "damaged.vsdx" << failure << int(PivraMsOfficeTool::ErrorOpenSource)
                                   << "[FAIL] can't open visio file" << false;
    QTest::newRow("damaged publisher") << "damaged.pub" << failure << int(PivraMsOfficeTool::ErrorOpenSource)
                                       << "[FAIL] can't open publisher file" << false;
}

void TestOfficeTool::everyKindBecomesPagesOrSaysWhy()
{
    QFETCH(QString, source);
    QFETCH(int, pages);
    QFETCH(int, error);
    QFETCH(QString, logText);
    QFETCH(bool, landscape);
    if (!haveFixtures())
        QSKIP("[SKIP] the office suite or the PDF rasteriser is not installed");

    PivraMsOfficeTool tool;
    // The tool's own limit is raised to the time the test waits, so a slow suite start is not
    // taken for a failed conversion.
    tool.setTimeLimit(kOfficeTimeoutMs);
    tool.setSource(QUrl::fromLocalFile(file(source)));
    // A target folder named after the source, such as kinds/slides.odp, keeps the pictures of
    // different rows apart.
    tool.setTargetFolder(QUrl::fromLocalFile(file(QStringLiteral("kinds/") + source)));
    Watched watched(&tool);
    LogCollector log;
    tool.startConvert(1920, 1080);
    QTRY_COMPARE_WITH_TIMEOUT(watched.finals(), 1, kOfficeTimeoutMs);

    if (pages < 0) {
        QCOMPARE(watched.error(), error);
        QVERIFY2(log.contains(logText), qPrintable(log.lines().join('\n')));
    } else {
        QVERIFY2(watched.failed.isEmpty(), qPrintable(log.lines().join('\n')));
        const QList<QUrl> images = watched.images();
        QCOMPARE(images.size(), pages);
        for (const QUrl &image : images) {
            const QImage picture(image.toLocalFile());
            // Pages are fitted into the requested 1920 x 1080; the one extra pixel each way allows
            // for rounding.
            QVERIFY(picture.width() <= 1921 && picture.height() <= 1081);
            QCOMPARE(picture.width() > picture.height(), landscape);
            // A picture of the right size could still be blank, so some dark pixels are required
            // as a sign that the text was drawn.
            QVERIFY2(darkPixelCount(picture) > 0, qPrintable(image.toString()));
        }
        // The progress index counts from 0 and the second argument is the total: for three slides
        // the last signal carries 2 and 3.
        QCOMPARE(watched.progress.last().at(0).toInt() + 1, pages);
        QCOMPARE(watched.progress.last().at(1).toInt(), pages);
    }
    // Checked for failed rows as well: a job removes its folder whether it succeeds or not.
    QCOMPARE(QDir(m_tmp->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// A document's linked picture lies on a loopback server: the conversion completes without a
// single connection to it, since the suite's job profile blocks links from documents.
void TestOfficeTool::documentsFetchNothing()
{
    if (!haveFixtures())
        QSKIP("[SKIP] the office suite or the PDF rasteriser is not installed");
    // initTestCase does not look for this file by name, so it is checked here, before a missing
    // document could look like a conversion failure.
    QVERIFY(QFile::exists(file(QStringLiteral("linked.odt"))));
    m_linkConnections = 0;

    PivraMsOfficeTool tool;
    tool.setTimeLimit(kOfficeTimeoutMs);
    tool.setSource(QUrl::fromLocalFile(file(QStringLiteral("linked.odt"))));
    tool.setTargetFolder(QUrl::fromLocalFile(file(QStringLiteral("linked"))));
    Watched watched(&tool);
    tool.startConvert(1920, 1080);
    // The wait runs the event loop that serves both the tool and the link server, so a connection
    // attempt during the conversion would be counted.
    QTRY_COMPARE_WITH_TIMEOUT(watched.finals(), 1, kOfficeTimeoutMs);
    // The document must still give its one page although the picture cannot be had.
    QCOMPARE(watched.images().size(), 1);
    QCOMPARE(m_linkConnections, 0);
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
    // The tools and watchers are held by pointer because QObjects and signal spies cannot be
    // copied or moved as a vector grows. The watchers are declared second and so are destroyed
    // before the tools they watch.
    std::vector<std::unique_ptr<PivraMsOfficeTool>> tools;
    std::vector<std::unique_ptr<Watched>> watched;
    for (const Job &job : jobs) {
        tools.push_back(std::make_unique<PivraMsOfficeTool>());
        tools.back()->setTimeLimit(kOfficeTimeoutMs);
        tools.back()->setSource(QUrl::fromLocalFile(file(job.source)));
        tools.back()->setTargetFolder(QUrl::fromLocalFile(file(QStringLiteral("pages-") + job.source)));
        watched.push_back(std::make_unique<Watched>(tools.back().get()));
        // Each job starts as soon as it is set up, without waiting for the one before, which is
        // what makes them overlap.
        tools.back()->startConvert(1920, 1080);
    }
    const auto allDone = [&watched] {
        // The comparison is with exactly 1: a job that reported twice would keep this false, and
        // the test would end in a timeout.
        return std::all_of(watched.begin(), watched.end(), [](const auto &w) { return w->finals() == 1; });
    };
    QTRY_VERIFY_WITH_TIMEOUT(allDone(), kOfficeTimeoutMs);

    for (qsizetype i = 0; i < jobs.size(); ++i) {
        const Job &job = jobs.at(i);
        // Jobs, tools and watchers are matched by index, so they must be filled in the same order.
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
            // Reads the size from the picture's header without decoding the pixels, which is
            // enough for checking bounds and orientation.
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
    // True once a known group has two living members, the launcher and the program it started. A
    // final signal also ends the wait, so a job that is over too early fails at the next check
    // rather than after the full time limit.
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
    // Checked without returning to the event loop, so stopConvert must send the failure before it
    // returns.
    QCOMPARE(watched.failed.size(), 1);
    QCOMPARE(watched.error(), int(PivraMsOfficeTool::ErrorAborted));
    // The processes get up to five seconds to disappear, since a killed process may take a moment
    // to end. The groups show whether any are left, and a failure prints them.
    QTRY_VERIFY2_WITH_TIMEOUT(livingMembersOf(groups).isEmpty(),
                              qPrintable(describeProcesses(livingMembersOf(groups))), 5000);
    QCOMPARE(processesMentioning(m_tmp->path()).size(), 0);
    // A conversion that went on despite Cancel would have a second here to send a late signal or
    // write a picture.
    QTest::qWait(1000);
    QCOMPARE(watched.finals(), 1);
    // Either outcome is fine for the target folder: never made, or made but without any page
    // pictures.
    QVERIFY(!QDir(file(QStringLiteral("cancelled"))).exists()
            || QDir(file(QStringLiteral("cancelled"))).entryList({QStringLiteral("*.png")}).isEmpty());
    QCOMPARE(QDir(m_tmp->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void TestOfficeTool::cancelWhileDrawingLeavesNoProcess_data()
{
    QTest::addColumn<QList<QSizeF>>("pageInches");
    QTest::addColumn<bool>("duringMeasuring");  // else during the full run

    // A first page of 60 x 60 in keeps the measuring run busy for a while.
    QTest::newRow("measuring run") << QList<QSizeF>{QSizeF(60, 60), QSizeF(8.5, 11)} << true;
    // Forty pages leave plenty to draw when the handler cancels at the first page's progress
    // signal.
    QTest::newRow("full run") << QList<QSizeF>(40, QSizeF(8.5, 11)) << false;
}

// Cancel while the rasteriser draws: one ErrorAborted at once, no process of the job left, and
// nothing after it.
void TestOfficeTool::cancelWhileDrawingLeavesNoProcess()
{
    QFETCH(QList<QSizeF>, pageInches);
    QFETCH(bool, duringMeasuring);
    if (!MvPdfRasterBackend::isAvailable())
        QSKIP("[SKIP] pdftoppm is not installed");

    const QString pdf = file(QStringLiteral("drawn.pdf"));
    QList<QPageSize> sizes;
    for (const QSizeF &inches : pageInches)
        sizes.append(QPageSize(inches, QPageSize::Inch));
    QVERIFY(writePdfPages(pdf, sizes));
    PivraMsOfficeTool tool;
    tool.setSource(QUrl::fromLocalFile(pdf));
    tool.setTargetFolder(QUrl::fromLocalFile(file(QStringLiteral("drawn"))));
    Watched watched(&tool);
    // For the full run the cancel comes from inside the tool's own progress signal, so stopConvert
    // must cope with being called while the tool is still sending it. The spy was attached earlier
    // and has already recorded that signal.
    if (!duringMeasuring) {
        connect(&tool, &PivraMsOfficeTool::convertProgress, &tool, [&tool](int index) {
            if (index == 0)
                tool.stopConvert();
        });
    }
    // A larger target than in the other tests means more pixels per page, and so more time in
    // which to cancel.
    tool.startConvert(3840, 2160);
    if (duringMeasuring) {
        // The measuring run draws the first page alone ("-l 1") into this test's job folders.
        const auto measuring = [this] {
            // Neither search is enough alone: the job folder may also appear in a full run's
            // command line, and " -l 1 " may belong to an unrelated process. A process with the
            // same pid in both lists is the measuring run of this job.
            const QList<ProcessInfo> drawing = processesMentioning(m_tmp->path());
            const QList<ProcessInfo> firstOnly = processesMentioning(QStringLiteral(" -l 1 "));
            for (const ProcessInfo &process : drawing) {
                for (const ProcessInfo &other : firstOnly) {
                    if (other.pid == process.pid)
                        return true;
                }
            }
            return false;
        };
        // If the job ends before a measuring run is seen, the wait stops too, and the next check
        // reports it.
        QTRY_VERIFY_WITH_TIMEOUT(measuring() || watched.finals() > 0, 60000);
        QCOMPARE(watched.finals(), 0);
        tool.stopConvert();
        // No page has been reported yet, which confirms that the cancel came before the full run.
        QVERIFY(watched.progress.isEmpty());
    }
    QTRY_COMPARE_WITH_TIMEOUT(watched.finals(), 1, 60000);
    QCOMPARE(watched.error(), int(PivraMsOfficeTool::ErrorAborted));
    // Checked once, without a grace period: the job's processes must be gone by the time the
    // failure is seen.
    QCOMPARE(processesMentioning(m_tmp->path()).size(), 0);
    // The PDF lies in the work folder, outside TMPDIR, so a process that names just the source
    // would escape the search above.
    QCOMPARE(processesMentioning(pdf).size(), 0);
    // Half a second more of the event loop would show a late completion or a second failure.
    QTest::qWait(500);
    QCOMPARE(watched.finals(), 1);
    QCOMPARE(QDir(m_tmp->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

#include "MvTestFamily.h"
MV_TEST_MAIN(TestOfficeTool)
#include "tst_officetool.moc"
