#include "AppWindow.h"
#include "MvCanvasView.h"
#include "QmlWarnings.h"
#include "ReferencePicture.h"

#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The office suite under a loaded machine takes minutes to start with a fresh profile.
constexpr int kOfficeTimeoutMs = 10 * 60 * 1000;

// Three pages, each with a heading of its own in a colour of its own.
const char *const kThreePages = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
    xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
    xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
    xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
    office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
  <office:automatic-styles>
    <style:style style:name="First" style:family="paragraph">
      <style:text-properties fo:font-size="48pt" fo:color="#c00000"/>
    </style:style>
    <style:style style:name="NewPage" style:family="paragraph">
      <style:paragraph-properties fo:break-before="page"/>
      <style:text-properties fo:font-size="48pt" fo:color="#0050c0"/>
    </style:style>
  </office:automatic-styles>
  <office:body>
    <office:text>
      <text:p text:style-name="First">Page one</text:p>
      <text:p>The lesson starts here.</text:p>
      <text:p text:style-name="NewPage">Page two</text:p>
      <text:p>Fractions: one half is two quarters.</text:p>
      <text:p text:style-name="NewPage">Page three</text:p>
      <text:p>Homework for Monday.</text:p>
    </office:text>
  </office:body>
</office:document>
)";

}  // namespace

// A Word document imported through the main toolbar in the program's real window on a virtual
// X server, with the real office suite and rasteriser: the picker shows its three pages, the
// user takes them all, and the board's second new page looks as reviewed.
class OfficeImportWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void threePageDocumentBecomesThreePages();

private:
    QVariant eval(const QString &script) const { return m_app->eval(script); }
    void click(const QString &name);

    QTemporaryDir m_home;
    QTemporaryDir m_files;
    std::unique_ptr<AppWindow> m_app;
    ReferencePicture m_references{QStringLiteral(OFFICE_REFERENCE_DIR), QStringLiteral(OFFICE_OUTPUT_DIR)};
};

void OfficeImportWindow::initTestCase()
{
    QVERIFY(m_home.isValid() && m_files.isValid());
    const QString suite = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (suite.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        QSKIP("[SKIP] the office suite or the PDF rasteriser is not installed");
    QFile fodt(m_files.filePath(QStringLiteral("lesson.fodt")));
    QVERIFY(fodt.open(QIODevice::WriteOnly));
    fodt.write(kThreePages);
    fodt.close();
    QProcess maker;
    maker.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    maker.start(suite, {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                        QStringLiteral("-env:UserInstallation=")
                            + QUrl::fromLocalFile(m_files.filePath(QStringLiteral("profile"))).toString(),
                        QStringLiteral("--convert-to"), QStringLiteral("docx"), QStringLiteral("--outdir"),
                        m_files.path(), fodt.fileName()});
    QVERIFY(maker.waitForFinished(kOfficeTimeoutMs));
    QVERIFY(QFile::exists(m_files.filePath(QStringLiteral("lesson.docx"))));

    QmlWarnings::instance().install();
    m_app = std::make_unique<AppWindow>(m_home.path());
    QVERIFY2(m_app->open(QGuiApplication::primaryScreen()->size()), qPrintable(m_app->errorString()));
}

void OfficeImportWindow::cleanupTestCase()
{
    m_app.reset();
}

void OfficeImportWindow::click(const QString &name)
{
    QString why;
    QQuickItem *item = m_app->readyItem(name, &why);
    QVERIFY2(item, qPrintable(why));
    m_app->click(AppWindow::centreOf(item));
}

void OfficeImportWindow::threePageDocumentBecomesThreePages()
{
    auto *canvas = eval(QStringLiteral("canvas")).value<MvCanvasView *>();
    QVERIFY(canvas);
    // A new board: one empty page, which the first imported page fills.
    QTRY_COMPARE(canvas->pageCount(), 1);

    // What the Office file dialog hands over when the user picks the file.
    const QString file = QUrl::fromLocalFile(m_files.filePath(QStringLiteral("lesson.docx"))).toString();
    eval(QStringLiteral("toolBar.importFlows.importOfficeFile(Qt.resolvedUrl(\"%1\"))").arg(file));
    QTRY_VERIFY_WITH_TIMEOUT(eval(QStringLiteral("toolBar.importFlows.importView.opened")).toBool(), kOfficeTimeoutMs);
    QCOMPARE(eval(QStringLiteral("toolBar.importFlows.importView.entries.length")).toInt(), 3);

    // All three pages chosen, then OK.
    if (eval(QStringLiteral("toolBar.importFlows.importView.selectedCount")).toInt() != 3)
        click(QStringLiteral("selectAllBox"));
    QTRY_COMPARE(eval(QStringLiteral("toolBar.importFlows.importView.selectedCount")).toInt(), 3);
    click(QStringLiteral("ok"));
    QTRY_COMPARE_WITH_TIMEOUT(canvas->pageCount(), 3, 60000);

    // The board shows the first new page; the next one is the document's second.
    const int first = canvas->pageIndex();
    canvas->setPageIndex(first + 1);
    QTRY_COMPARE(canvas->pageIndex(), first + 1);
    QTest::mouseMove(m_app->window(), QPoint(m_app->window()->width() / 2, m_app->window()->height() / 3));
    QTest::qWait(1500);  // the busy view fades out, the page's picture loads
    const double share = m_references.differingShare(m_app->grab(), QStringLiteral("office-page-2"), 24, 0.01);
    QVERIFY2(share <= 0.01, qPrintable(QStringLiteral("%1 of the pixels differ").arg(share)));
}

QTEST_MAIN(OfficeImportWindow)
#include "tst_officeimportwindow.moc"
