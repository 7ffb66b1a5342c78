#include "BrowserPages.h"
#include "EditorHarness.h"
#include "MvItemPicture.h"
#include "ReferencePicture.h"
#include "TestAppContext.h"
#include "WebEngineTestMain.h"
#include "XEnvironment.h"

#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

// The browser window on a local page in the real editor, drawn on the suite's X server and
// compared with a reviewed picture: the page, the bar's buttons and the frame.
class BrowserPicture : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void browserOnALocalPage();

private:
    QTemporaryDir m_home;
    BrowserPages m_pages;
    EditorHarness m_harness;
};

void BrowserPicture::initTestCase()
{
    QVERIFY(m_home.isValid());
    installTestAppContext(m_home.path());
    QVERIFY(m_pages.listen());
    XEnvironment::setVar(QStringLiteral("browser.start-page"), m_pages.url(QStringLiteral("/home.html")));
    QVERIFY2(m_harness.load(QStringLiteral("tst_browserpicture")), qPrintable(m_harness.errorString()));
}

void BrowserPicture::cleanupTestCase()
{
    m_harness.eval(QStringLiteral("editor.interactiveViews.closeAllTools()"));
    m_harness.unload();
}

void BrowserPicture::browserOnALocalPage()
{
    QVERIFY(m_harness.eval(QStringLiteral("editor.interactiveViews.openBrowser()")).toBool());
    QTRY_COMPARE_WITH_TIMEOUT(m_harness.eval(QStringLiteral("editor.browser.item.title")).toString(),
                              QStringLiteral("Home"), 20000);
    QTRY_VERIFY(m_harness.eval(QStringLiteral("editor.browser.item.loadingCompleted")).toBool());
    // The page's frames reach the window a while after the load ends; until then the view
    // shows its bare white background.
    QQuickItem *page = m_harness.itemNamed(QStringLiteral("browserEngineView"));
    QVERIFY(page);
    const MvItemPicture pictures;
    QTRY_VERIFY_WITH_TIMEOUT(!pictures.showsOnly(page, Qt::white), 20000);

    auto *window = m_harness.editor()->property("browser").value<QQuickItem *>();
    QVERIFY(window);
    const QRect frame = window->mapRectToScene(QRectF(0, 0, window->width(), window->height())).toRect();
    QImage picture = m_harness.window()->grabWindow().copy(frame);
    QVERIFY(!picture.isNull());
    // The address holds the loopback server's port, another on every run: its field is masked.
    QQuickItem *field = m_harness.itemNamed(QStringLiteral("browserUrlField"));
    QVERIFY(field);
    const QRect fieldRect = field->mapRectToScene(QRectF(0, 0, field->width(), field->height()))
                                .toRect()
                                .translated(-frame.topLeft());
    QPainter(&picture).fillRect(fieldRect, Qt::magenta);

    const ReferencePicture reference(QStringLiteral(BROWSER_REFERENCE_DIR), QStringLiteral(BROWSER_OUTPUT_DIR));
    QVERIFY(reference.differingShare(picture, QStringLiteral("browser-local-page"), 24, 0.01) <= 0.01);
}

MV_WEBENGINE_TEST_MAIN(BrowserPicture)

#include "tst_browserpicture.moc"
