#include "BrowserPages.h"
#include "EditorHarness.h"
#include "MvCanvasView.h"
#include "MvItemModel.h"
#include "MvItemModelList.h"
#include "MvPageModel.h"
#include "QmlWarnings.h"
#include "TestAppContext.h"
#include "WebEngineTestMain.h"
#include "XEnvironment.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

// The built-in browser in the real editor, on a virtual X server of its own (the clipboard is
// the server's, and the test owns it), visiting pages of a loopback server: addresses and
// searches, new windows, what the pages' scripts can reach, "Copy and Paste", screenshots onto
// the board, annotation, the window's sizes and the pill, and what pages may not do.
class BrowserTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void goTo_data();
    void goTo();
    void newWindowsOpenInPlace();
    void pageScriptsReachNothing();
    void leavingAPageFieldHidesTheKeyboard();
    void copyAndPasteAPicture();
    void clipboardWaitEnds_data();
    void clipboardWaitEnds();
    void screenshotPlacement_data();
    void screenshotPlacement();
    void screenshotsInOneMomentKeepTheirOwnFiles();
    void aBlankPageIsStillPictured();
    void annotationSurvivesClosing();
    void resizeLimits_data();
    void resizeLimits();
    void gripKeepsAnAxisOutOfRange();
    void maximizeAndRestore();
    void minimizeToThePillAndBack();
    void closeAndReopenStartsAtHome();
    void downloadsAndPermissionsRefused();

private:
    QVariant eval(const QString &script) const { return m_harness.eval(script); }
    QVariant inPage(const QString &script, int world = MainWorld);
    void openBrowser();
    void visit(const QString &path, const QString &title);
    QPoint onPage(QPointF at) const;
    int itemCount() const { return m_harness.canvas()->pageModel()->items()->count(); }
    MvItemModel *lastItem() const;
    QRectF pageRectOfWindow() const;
    QRectF pageAreaOnScreen() const;

    static constexpr int MainWorld = 0;
    static constexpr int ApplicationWorld = 1;

    QTemporaryDir m_home;
    BrowserPages m_pages;
    EditorHarness m_harness;
};

namespace {

// The harness's helpers: scripts run in the page, their answer kept for the test to read.
const char *const kRootMembers = R"(
    property var jsResult
    property bool jsDone: false
    readonly property var web: editor.browser.item
    function runInPage(script, world) {
        jsDone = false
        jsResult = undefined
        web.engineView.runJavaScript(script, world, function(result) {
            jsResult = result
            jsDone = true
        })
    }
)";

QString quoted(const QString &text)
{
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

bool near(QColor a, QColor b, int tolerance = 12)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
           && qAbs(a.blue() - b.blue()) <= tolerance;
}

}  // namespace

void BrowserTest::initTestCase()
{
    QVERIFY(m_home.isValid());
    installTestAppContext(m_home.path());
    QVERIFY(m_pages.listen());
    XEnvironment::setVar(QStringLiteral("browser.start-page"), m_pages.url(QStringLiteral("/home.html")));
    XEnvironment::setVar(QStringLiteral("browser.search-page"), m_pages.url(QStringLiteral("/search")));
    QmlWarnings::instance().install();
    QVERIFY2(m_harness.load(QStringLiteral("tst_browser"), {}, QString::fromLatin1(kRootMembers)),
             qPrintable(m_harness.errorString()));
    m_harness.window()->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_harness.window(), 30000));
}

void BrowserTest::cleanupTestCase()
{
    eval(QStringLiteral("editor.interactiveViews.closeAllTools()"));
    m_harness.unload();
}

void BrowserTest::init()
{
    openBrowser();
    QmlWarnings::instance().take();
}

void BrowserTest::cleanup()
{
    eval(QStringLiteral("editor.interactiveViews.browser.close()"));
    QTRY_VERIFY(!eval(QStringLiteral("editor.browser.active")).toBool());
    eval(QStringLiteral("editor.canvas.deleteAllItems(true)"));
    const QStringList warnings = QmlWarnings::instance().take();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

QVariant BrowserTest::inPage(const QString &script, int world)
{
    eval(QStringLiteral("runInPage(%1, %2)").arg(quoted(script)).arg(world));
    if (!QTest::qWaitFor([this] { return eval(QStringLiteral("jsDone")).toBool(); }, 15000))
        return QStringLiteral("<no answer>");
    return eval(QStringLiteral("jsResult"));
}

void BrowserTest::openBrowser()
{
    QVERIFY(eval(QStringLiteral("editor.interactiveViews.openBrowser()")).toBool());
    QTRY_VERIFY(eval(QStringLiteral("!!web && web.visible && editor.browser.visible")).toBool());
    QTRY_COMPARE_WITH_TIMEOUT(eval(QStringLiteral("web.title")).toString(), QStringLiteral("Home"), 20000);
    QTRY_VERIFY(eval(QStringLiteral("web.loadingCompleted")).toBool());
}

void BrowserTest::visit(const QString &path, const QString &title)
{
    eval(QStringLiteral("web.goTo(%1)").arg(quoted(m_pages.url(path).toString())));
    QTRY_COMPARE_WITH_TIMEOUT(eval(QStringLiteral("web.title")).toString(), title, 20000);
    QTRY_VERIFY(eval(QStringLiteral("web.loadingCompleted")).toBool());
}

// A point of the page area in window coordinates.
QPoint BrowserTest::onPage(QPointF at) const
{
    QQuickItem *area = m_harness.itemNamed(QStringLiteral("browserPageArea"));
    return area ? area->mapToScene(at).toPoint() : QPoint();
}

MvItemModel *BrowserTest::lastItem() const
{
    MvItemModelList *items = m_harness.canvas()->pageModel()->items();
    return items->count() > 0 ? items->get(items->count() - 1) : nullptr;
}

// The page area's rectangle in page coordinates.
QRectF BrowserTest::pageRectOfWindow() const
{
    QQuickItem *area = m_harness.itemNamed(QStringLiteral("browserPageArea"));
    const QRectF scene = area->mapRectToScene(QRectF(0, 0, area->width(), area->height()));
    return eval(QStringLiteral("editor.canvas.pageContentLayer().mapFromItem(null, %1, %2, %3, %4)")
                    .arg(scene.x()).arg(scene.y()).arg(scene.width()).arg(scene.height()))
        .toRectF();
}

// The part of the page area inside the window, in the page area's coordinates.
QRectF BrowserTest::pageAreaOnScreen() const
{
    QQuickItem *area = m_harness.itemNamed(QStringLiteral("browserPageArea"));
    const QRectF window(QPointF(0, 0), m_harness.window()->size());
    return area->mapRectFromScene(window.intersected(area->mapRectToScene(area->boundingRect())));
}

// A word without a scheme searches for it; text that parses with a scheme is loaded as it is,
// "localhost:8080" too (its scheme reads as "localhost").
void BrowserTest::goTo_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("search");  // the words the search page gets; empty: no search
    QTest::addColumn<QString>("address");  // the address the page loads when it is no search

    QTest::newRow("a bare host") << QStringLiteral("classroom") << QStringLiteral("classroom") << QString();
    QTest::newRow("words") << QStringLiteral("  solar system ") << QStringLiteral("solar system") << QString();
    QTest::newRow("words with a query's signs") << QStringLiteral("a&b=c?d") << QStringLiteral("a&b=c?d")
                                                << QString();
    QTest::newRow("an http address") << m_pages.url(QStringLiteral("/target.html")).toString() << QString()
                                     << m_pages.url(QStringLiteral("/target.html")).toString();
    QTest::newRow("a host and port") << QStringLiteral("localhost:8080") << QString()
                                     << QStringLiteral("localhost:8080");
}

void BrowserTest::goTo()
{
    QFETCH(QString, text);
    QFETCH(QString, search);
    QFETCH(QString, address);
    m_pages.server().clearRequests();
    eval(QStringLiteral("web.goTo(%1)").arg(quoted(text)));
    if (!search.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(m_pages.server().requests(QStringLiteral("/search")).size(), 1, 20000);
        const auto request = m_pages.server().requests(QStringLiteral("/search")).first();
        QCOMPARE(request.queryValue(QStringLiteral("q")), search);
        QTRY_COMPARE(eval(QStringLiteral("web.title")).toString(), QStringLiteral("Search"));
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(eval(QStringLiteral("web.controlBar.urlField.text")).toString(), address, 20000);
        if (address.startsWith(QLatin1String("http")))
            QTRY_COMPARE_WITH_TIMEOUT(eval(QStringLiteral("web.title")).toString(), QStringLiteral("Target"), 20000);
        QVERIFY(m_pages.server().requests(QStringLiteral("/search")).isEmpty());
    }
    QCOMPARE(eval(QStringLiteral("web.controlBar.mode")).toInt(), 0);
}

void BrowserTest::newWindowsOpenInPlace()
{
    visit(QStringLiteral("/opener.html"), QStringLiteral("Opener"));
    const int windows = QGuiApplication::topLevelWindows().size();
    inPage(QStringLiteral("document.getElementById('out').click(); true"));
    QTRY_COMPARE_WITH_TIMEOUT(eval(QStringLiteral("web.title")).toString(), QStringLiteral("Target"), 20000);
    QCOMPARE(QGuiApplication::topLevelWindows().size(), windows);
    QCOMPARE(eval(QStringLiteral("web.controlBar.urlField.text")).toString(),
             m_pages.url(QStringLiteral("/target.html")).toString());
    QVERIFY(eval(QStringLiteral("web.canGoBack")).toBool());
}

// The channel and the keyboard script live in the browser's own world: the page's scripts find
// neither, while that world has both.
void BrowserTest::pageScriptsReachNothing()
{
    visit(QStringLiteral("/page.html"), QStringLiteral("Page"));
    const QString probe = QStringLiteral("typeof qt + ',' + typeof QWebChannel");
    QTRY_COMPARE(inPage(probe, ApplicationWorld).toString(), QStringLiteral("object,function"));
    QCOMPARE(inPage(QStringLiteral("window.seen")).toString(), QStringLiteral("undefined,undefined,undefined"));
    QCOMPARE(inPage(probe).toString(), QStringLiteral("undefined,undefined"));
    // Everything the channel offers a page's neighbour world.
    QCOMPARE(inPage(QStringLiteral("Object.keys(window).filter(k => /channel|keyboard|qt/i.test(k)).join()"))
                 .toString(),
             QString());
}

// A text field of the page that loses the focus gives the keyboard focus to the select button
// (the on-screen keyboard closes); the address field keeps the focus while it is typed into.
void BrowserTest::leavingAPageFieldHidesTheKeyboard()
{
    visit(QStringLiteral("/page.html"), QStringLiteral("Page"));
    QTRY_COMPARE(inPage(QStringLiteral("typeof QWebChannel"), ApplicationWorld).toString(), QStringLiteral("function"));
    eval(QStringLiteral("web.engineView.forceActiveFocus()"));
    QVERIFY(!eval(QStringLiteral("editor.toolBar.mainBarSelectBtn.activeFocus")).toBool());
    // The keyboard script listens once its channel has connected, which on a busy machine can be
    // a while after QWebChannel is there: the field is left again until the focus moves.
    const QString leaveField = QStringLiteral(
        "document.getElementById('field').focus(); document.getElementById('field').blur(); true");
    const auto selectHasFocus = [this] {
        return eval(QStringLiteral("editor.toolBar.mainBarSelectBtn.activeFocus")).toBool();
    };
    QVERIFY(QTest::qWaitFor([&] {
        inPage(leaveField);
        return QTest::qWaitFor(selectHasFocus, 500);
    }, 20000));

    eval(QStringLiteral("web.controlBar.urlField.forceActiveFocus()"));
    QCOMPARE(eval(QStringLiteral("web.controlBar.mode")).toInt(), 1);
    inPage(leaveField);
    QTest::qWait(500);
    QVERIFY(eval(QStringLiteral("web.controlBar.urlField.activeFocus")).toBool());
}

// A right click on a picture offers "Copy and Paste", which puts the picture on the board. The
// clipboard's next change, made by anyone, is not pasted again.
void BrowserTest::copyAndPasteAPicture()
{
    visit(QStringLiteral("/picture.html"), QStringLiteral("Picture"));
    QTRY_VERIFY(inPage(QStringLiteral("document.getElementById('pic').complete")).toBool());
    const int before = itemCount();
    QTest::mouseClick(m_harness.window(), Qt::RightButton, Qt::NoModifier, onPage(QPointF(150, 100)));
    QTRY_VERIFY(eval(QStringLiteral("web.copyMenu.visible")).toBool());
    m_harness.click(QStringLiteral("copyAndPasteItem"));
    QTRY_COMPARE_WITH_TIMEOUT(itemCount(), before + 1, 10000);
    MvItemModel *item = lastItem();
    QVERIFY(item);
    QTRY_VERIFY(QFileInfo::exists(item->property("url").toUrl().toLocalFile()));
    const QImage picture(item->property("url").toUrl().toLocalFile());
    QVERIFY2(!picture.isNull(), qPrintable(item->property("url").toString()));
    QVERIFY(near(picture.pixelColor(picture.width() / 2, picture.height() / 2),
                 QColor(QLatin1String(BrowserPages::PictureColour))));
    QVERIFY(!eval(QStringLiteral("web.isWaitingForClipboard")).toBool());

    eval(QStringLiteral("MVLContext.setClipboardText('copied later elsewhere')"));
    QTest::qWait(1000);
    QCOMPARE(itemCount(), before + 1);
}

// "Copy and Paste" on words whose selection is gone before the copy: nothing reaches the
// clipboard. A copy in another program soon after is taken for it, one 3 s later is not.
void BrowserTest::clipboardWaitEnds_data()
{
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<int>("pasted");
    QTest::newRow("within the wait") << 300 << 1;
    QTest::newRow("3 s later") << 3000 << 0;
}

void BrowserTest::clipboardWaitEnds()
{
    QFETCH(int, delayMs);
    QFETCH(int, pasted);
    visit(QStringLiteral("/picture.html"), QStringLiteral("Picture"));
    eval(QStringLiteral("MVLContext.clearClipboard()"));
    inPage(QStringLiteral("var r = document.createRange();"
                          "r.selectNodeContents(document.getElementById('words'));"
                          "getSelection().removeAllRanges(); getSelection().addRange(r); true"));
    QQuickItem *area = m_harness.itemNamed(QStringLiteral("browserPageArea"));
    QVERIFY(area);
    const QVariantMap box = inPage(QStringLiteral(
        "var b = document.getElementById('words').getBoundingClientRect();"
        "({x: b.left + 20, y: (b.top + b.bottom) / 2})")).toMap();
    QTest::mouseClick(m_harness.window(), Qt::RightButton, Qt::NoModifier,
                      onPage(QPointF(box.value(QStringLiteral("x")).toDouble(),
                                     box.value(QStringLiteral("y")).toDouble())));
    QTRY_VERIFY(eval(QStringLiteral("web.copyMenu.visible")).toBool());
    inPage(QStringLiteral("getSelection().removeAllRanges(); true"));
    const int before = itemCount();
    m_harness.click(QStringLiteral("copyAndPasteItem"));
    QTRY_VERIFY(!eval(QStringLiteral("web.copyMenu.visible")).toBool());
    QTest::qWait(delayMs);
    eval(QStringLiteral("MVLContext.setClipboardText('from another program')"));
    QTest::qWait(1000);
    QCOMPARE(itemCount(), before + pasted);
}

// Where the screenshot lands: beside the window, by which corner of it leaves the board's view.
void BrowserTest::screenshotPlacement_data()
{
    QTest::addColumn<QPointF>("windowAt");
    QTest::addColumn<QString>("corner");  // the window's corner the picture hangs from
    QTest::addColumn<QPointF>("offset");  // in sizes of the page area, subtracted from the corner

    QTest::newRow("top-right corner out right and above") << QPointF(1000, -200) << QStringLiteral("bottomLeft")
                                                          << QPointF(0.1, 0.9);
    QTest::newRow("bottom-right corner out right and below") << QPointF(1000, 600) << QStringLiteral("topLeft")
                                                             << QPointF(0.1, 0.1);
    QTest::newRow("bottom-left corner out left and below") << QPointF(-500, 600) << QStringLiteral("topRight")
                                                           << QPointF(0.9, 0.1);
    QTest::newRow("inside the view") << QPointF(100, 100) << QStringLiteral("bottomRight") << QPointF(0.9, 0.9);
    QTest::newRow("out right only") << QPointF(1000, 100) << QStringLiteral("bottomRight") << QPointF(0.9, 0.9);
}

void BrowserTest::screenshotPlacement()
{
    QFETCH(QPointF, windowAt);
    QFETCH(QString, corner);
    QFETCH(QPointF, offset);
    eval(QStringLiteral("editor.browser.x = %1; editor.browser.y = %2").arg(windowAt.x()).arg(windowAt.y()));
    QTest::qWait(300);
    const QRectF area = pageRectOfWindow();
    QVERIFY(area.width() > 0);
    const QPointF from = corner == QLatin1String("topLeft")      ? area.topLeft()
                         : corner == QLatin1String("topRight")   ? area.topRight()
                         : corner == QLatin1String("bottomLeft") ? area.bottomLeft()
                                                                  : area.bottomRight();
    const QPointF expected(from.x() - offset.x() * area.width(), from.y() - offset.y() * area.height());

    const int before = itemCount();
    // The bar may lie beyond the screen's edge here: its "Screenshot" is asked for directly.
    eval(QStringLiteral("web.controlBar.aboutToCapture()"));
    QTRY_COMPARE_WITH_TIMEOUT(itemCount(), before + 1, 10000);
    MvItemModel *item = lastItem();
    QVERIFY(qAbs(item->property("x").toDouble() - expected.x()) < 2);
    QVERIFY(qAbs(item->property("y").toDouble() - expected.y()) < 2);
    QVERIFY(qAbs(item->property("width").toDouble() - area.width()) < 2);
    QCOMPARE(eval(QStringLiteral("editor.mode")).toInt(), eval(QStringLiteral("MVLStyle.selectMode")).toInt());

    // The picture is the page area's, in the temporary folder, and shows the page as the window
    // does: the home page's colour, with its orange block at (40, 40) where that is on the screen.
    const QImage picture(eval(QStringLiteral("web.lastScreenshot")).toUrl().toLocalFile());
    QVERIFY(!picture.isNull());
    QCOMPARE(QFileInfo(eval(QStringLiteral("web.lastScreenshot")).toUrl().toLocalFile()).dir().canonicalPath(),
             QDir(eval(QStringLiteral("MVLContext.tempFolder")).toUrl().toLocalFile()).canonicalPath());
    QQuickItem *pageArea = m_harness.itemNamed(QStringLiteral("browserPageArea"));
    const double scale = picture.width() / pageArea->width();
    QCOMPARE(picture.size(), (pageArea->size() * scale).toSize());
    const QRectF onScreen = pageAreaOnScreen();
    QVERIFY(!onScreen.isEmpty());
    const auto colourAt = [&](QPointF at) { return picture.pixelColor((at * scale).toPoint()); };
    QVERIFY2(near(colourAt(onScreen.center()), QColor(QLatin1String(BrowserPages::HomeColour))),
             qPrintable(colourAt(onScreen.center()).name()));
    const QPointF block(140, 100);
    if (onScreen.contains(block))
        QVERIFY2(near(colourAt(block), QColor(QStringLiteral("#f4a261"))), qPrintable(colourAt(block).name()));
}

// Two screenshots asked for at once are two files, and each picture keeps its own.
void BrowserTest::screenshotsInOneMomentKeepTheirOwnFiles()
{
    const QDir temp(eval(QStringLiteral("MVLContext.tempFolder")).toUrl().toLocalFile());
    const QStringList pattern{QStringLiteral("web_*.png")};
    const QStringList before = temp.entryList(pattern, QDir::Files);
    const int items = itemCount();
    eval(QStringLiteral("web.capture(); web.capture()"));
    QTRY_COMPARE_WITH_TIMEOUT(itemCount(), items + 2, 10000);
    QStringList made = temp.entryList(pattern, QDir::Files);
    for (const QString &name : before)
        made.removeOne(name);
    QCOMPARE(made.size(), 2);
    for (const QString &name : made) {
        const QImage picture(temp.filePath(name));
        QVERIFY2(!picture.isNull(), qPrintable(name));
        const QColor shown = picture.pixelColor(pageAreaOnScreen().center().toPoint());
        QVERIFY2(near(shown, QColor(QLatin1String(BrowserPages::HomeColour))),
                 qPrintable(name + QLatin1Char(' ') + shown.name()));
    }
}

// A page that is nothing but the view's white background looks like a page not shown yet: the
// screenshot waits for it, and when the wait is over the blank page is pictured all the same.
void BrowserTest::aBlankPageIsStillPictured()
{
    visit(QStringLiteral("/blank.html"), QStringLiteral("Blank"));
    eval(QStringLiteral("web.paintWait = 1000; web.showWait = 1000"));
    const int before = itemCount();
    eval(QStringLiteral("web.capture()"));
    QTRY_COMPARE_WITH_TIMEOUT(itemCount(), before + 1, 10000);
    const QImage picture(eval(QStringLiteral("web.lastScreenshot")).toUrl().toLocalFile());
    QVERIFY(!picture.isNull());
    const QColor middle = picture.pixelColor(pageAreaOnScreen().center().toPoint());
    QVERIFY2(near(middle, Qt::white), qPrintable(middle.name()));
}

// Ink drawn over the page stays when the annotation is closed and shows again with the pen;
// while drawing, the page gets no presses.
void BrowserTest::annotationSurvivesClosing()
{
    visit(QStringLiteral("/page.html"), QStringLiteral("Page"));
    m_harness.click(QStringLiteral("browserPenButton"));
    QTRY_VERIFY(eval(QStringLiteral("!!web.annotationCanvas && web.annotationCanvas.visible")).toBool());
    QCOMPARE(eval(QStringLiteral("web.controlBar.mode")).toInt(), 2);
    QList<QPoint> stroke;
    for (int x = 100; x <= 600; x += 25)
        stroke << onPage(QPointF(x, 200 + (x % 50)));
    QTest::mousePress(m_harness.window(), Qt::LeftButton, Qt::NoModifier, stroke.first());
    for (const QPoint &p : stroke)
        QTest::mouseMove(m_harness.window(), p, 10);
    QTest::mouseRelease(m_harness.window(), Qt::LeftButton, Qt::NoModifier, stroke.last());
    QTRY_COMPARE(eval(QStringLiteral("web.annotationCanvas.pageModel.items.count")).toInt(), 1);
    QCOMPARE(inPage(QStringLiteral("window.downs")).toInt(), 0);
    QCOMPARE(itemCount(), 0);

    m_harness.click(QStringLiteral("browserCloseAnnotationButton"));
    QTRY_VERIFY(!eval(QStringLiteral("web.annotationCanvas.visible")).toBool());
    QCOMPARE(eval(QStringLiteral("web.controlBar.mode")).toInt(), 0);
    m_harness.click(QStringLiteral("browserPenButton"));
    QTRY_VERIFY(eval(QStringLiteral("web.annotationCanvas.visible")).toBool());
    QCOMPARE(eval(QStringLiteral("web.annotationCanvas.pageModel.items.count")).toInt(), 1);
}

void BrowserTest::resizeLimits_data()
{
    QTest::addColumn<QSizeF>("change");
    QTest::addColumn<QSizeF>("size");
    QTest::newRow("grows") << QSizeF(100, 50) << QSizeF(1444, 806);
    QTest::newRow("below the smallest") << QSizeF(-10000, -10000) << QSizeF(960, 540);
    QTest::newRow("one axis below the smallest") << QSizeF(-400, -100) << QSizeF(960, 656);
    QTest::newRow("beyond the screen") << QSizeF(10000, 10000) << QSizeF(1920, 1080);
}

void BrowserTest::resizeLimits()
{
    QFETCH(QSizeF, change);
    QFETCH(QSizeF, size);
    QCOMPARE(eval(QStringLiteral("Qt.size(editor.browser.width, editor.browser.height)")).toSizeF(),
             QSizeF(1344, 756));
    eval(QStringLiteral("editor.browser.resize(%1, %2)").arg(change.width()).arg(change.height()));
    QCOMPARE(eval(QStringLiteral("Qt.size(editor.browser.width, editor.browser.height)")).toSizeF(), size);
}

// The grip follows the pointer; the height that would go below the smallest stops where it was.
void BrowserTest::gripKeepsAnAxisOutOfRange()
{
    QQuickItem *grip = m_harness.itemNamed(QStringLiteral("browserResizeGrip"));
    QVERIFY(grip);
    QPoint at = grip->mapToScene(QPointF(grip->width() / 2, grip->height() / 2)).toPoint();
    QTest::mousePress(m_harness.window(), Qt::LeftButton, Qt::NoModifier, at);
    for (int step = 0; step < 20; ++step) {
        at += QPoint(10, -20);
        QTest::mouseMove(m_harness.window(), at, 10);
    }
    QTest::mouseRelease(m_harness.window(), Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(eval(QStringLiteral("Qt.size(editor.browser.width, editor.browser.height)")).toSizeF(),
             QSizeF(1544, 556));
}

void BrowserTest::maximizeAndRestore()
{
    m_harness.click(QStringLiteral("browserMaximizeButton"));
    QCOMPARE(eval(QStringLiteral("Qt.rect(editor.browser.x, editor.browser.y, editor.browser.width, "
                                 "editor.browser.height)")).toRectF(),
             QRectF(0, 0, 1920, 1080));
    QTRY_VERIFY(!m_harness.itemNamed(QStringLiteral("browserMaximizeButton"))->isVisible());
    // At full screen the screenshot goes where the editor puts new pictures.
    const int before = itemCount();
    eval(QStringLiteral("web.capture()"));
    QTRY_COMPARE_WITH_TIMEOUT(itemCount(), before + 1, 10000);
    const QPointF shot(lastItem()->property("x").toDouble(), lastItem()->property("y").toDouble());
    eval(QStringLiteral("editor.insertImage(web.lastScreenshot, {})"));
    QTRY_COMPARE(itemCount(), before + 2);
    QCOMPARE(shot, QPointF(lastItem()->property("x").toDouble(), lastItem()->property("y").toDouble()));

    m_harness.click(QStringLiteral("browserRestoreButton"));
    QCOMPARE(eval(QStringLiteral("Qt.rect(editor.browser.x, editor.browser.y, editor.browser.width, "
                                 "editor.browser.height)")).toRectF(),
             QRectF(288, 162, 1344, 756));
    QTRY_VERIFY(m_harness.itemNamed(QStringLiteral("browserMaximizeButton"))->isVisible());
    QVERIFY(!m_harness.itemNamed(QStringLiteral("browserRestoreButton"))->isVisible());
}

void BrowserTest::minimizeToThePillAndBack()
{
    m_harness.click(QStringLiteral("browserMinimizeButton"));
    QTRY_VERIFY(!eval(QStringLiteral("editor.browser.visible")).toBool());
    QTRY_VERIFY(eval(QStringLiteral("editor.interactiveViews.browser.visible")).toBool());
    QTRY_COMPARE(m_harness.itemNamed(QStringLiteral("browserPillTitle"))->property("text").toString(),
                 QStringLiteral("Home"));
    QQuickItem *pill = eval(QStringLiteral("editor.interactiveViews.browser")).value<QQuickItem *>();
    m_harness.clickAt(pill, QPointF(pill->width() / 2, pill->height() / 2));
    QTRY_VERIFY(eval(QStringLiteral("editor.browser.visible")).toBool());
    QVERIFY(!pill->isVisible());
    QCOMPARE(eval(QStringLiteral("web.title")).toString(), QStringLiteral("Home"));
}

void BrowserTest::closeAndReopenStartsAtHome()
{
    visit(QStringLiteral("/target.html"), QStringLiteral("Target"));
    m_harness.click(QStringLiteral("browserCloseButton"));
    QTRY_VERIFY(!eval(QStringLiteral("editor.browser.active")).toBool());
    QVERIFY(!eval(QStringLiteral("editor.interactiveViews.browser.visible")).toBool());
    openBrowser();
    QCOMPARE(eval(QStringLiteral("web.controlBar.urlField.text")).toString(),
             m_pages.url(QStringLiteral("/home.html")).toString());
    QVERIFY(!eval(QStringLiteral("web.canGoBack")).toBool());
}

// A download is refused (nothing is written and the page stays); location and notifications
// are refused to the page. (Without a camera here, a page's camera request ends before it asks.)
void BrowserTest::downloadsAndPermissionsRefused()
{
    QTemporaryDir downloads;
    QVERIFY(downloads.isValid());
    eval(QStringLiteral("web.engineView.profile.downloadPath = %1").arg(quoted(downloads.path())));
    visit(QStringLiteral("/permissions.html"), QStringLiteral("Permissions"));
    inPage(QStringLiteral(
        "window.answers = {};"
        "navigator.geolocation.getCurrentPosition(function() { answers.location = 'granted'; },"
        "    function(e) { answers.location = 'refused:' + e.code; });"
        "Notification.requestPermission().then(function(p) { answers.notifications = p; });"
        "true"));
    QTRY_COMPARE_WITH_TIMEOUT(inPage(QStringLiteral("JSON.stringify(answers)")).toString(),
                              QStringLiteral("{\"location\":\"refused:1\",\"notifications\":\"denied\"}"),
                              15000);

    m_pages.server().clearRequests();
    inPage(QStringLiteral("location.href = '/lesson.bin'; true"));
    QVERIFY(m_pages.server().waitForRequests(1, 10000));
    QTest::qWait(1500);
    QCOMPARE(QDir(downloads.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
    QCOMPARE(eval(QStringLiteral("web.title")).toString(), QStringLiteral("Permissions"));
}

MV_WEBENGINE_TEST_MAIN(BrowserTest)

#include "tst_browser.moc"
