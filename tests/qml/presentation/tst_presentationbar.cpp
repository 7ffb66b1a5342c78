// The presentation toolbar of the real editor, driven with the mouse: dragging the bar, where its
// pops open, paging, the tool buttons and their indicator, the pen pop's laser widths, and the
// turn to portrait that ends presentation mode. On an X server (the "pixelLook" run) the bar is
// also compared with a reviewed picture; a picture that differs is kept beside the test with its
// difference, and MIRVALE_UPDATE_REFERENCE=1 writes a new reference instead.

#include "EditorHarness.h"
#include "MvCanvasView.h"
#include "QmlWarnings.h"
#include "TestAppContext.h"
#include "XCommandStack.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace {

const char *const kReference = MIRVALE_SOURCE_DIR "/tests/qml/presentation/data/presentation_bar.png";
// A pixel differs when a channel is off by more than this; a frame may have this share of them.
constexpr int PixelTolerance = 24;
constexpr double DifferentShare = 0.01;

const char *const kRootMembers = R"(
    property url pictureUrl
    readonly property var bar: _editor.presentationToolbar
    readonly property real s: MVLStyle.uiScaleFactor
)";

}  // namespace

class PresentationBar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void dragStaysInside_data();
    void dragStaysInside();
    void popsOpenAboveOrBelow_data();
    void popsOpenAboveOrBelow();
    void pagingWithoutAddingPages();
    void toolButtons_data();
    void toolButtons();
    void laserWidthsAndLeavingWithTheLaser();
    void portraitEndsPresentationMode();
    void pressWhileImageEditorIsOpenOnlyConfirms_data();
    void pressWhileImageEditorIsOpenOnlyConfirms();
    void pixelLook();

private:
    QVariant eval(const QString &script) const { return m_harness.eval(script); }
    bool isTrue(const QString &script) { return eval(script).toBool(); }
    qreal number(const QString &script) { return eval(script).toReal(); }
    QQuickItem *itemNamed(const QString &name, const QString &within = QString()) const;
    QQuickItem *editor() const { return m_harness.editor(); }
    void click(const QString &name, const QString &within = QString());
    QPointF dragBarBy(QPointF delta);
    QRectF barRect() const;
    QRectF rectInEditor(QQuickItem *item) const;
    void enterPresentationMode();

    QTemporaryDir m_home;
    QTemporaryDir m_files;
    EditorHarness m_harness;
    QQuickWindow *m_window = nullptr;
    MvCanvasView *m_canvas = nullptr;
    XCommandStack *m_stack = nullptr;
    qreal m_s = 1;
};

// The item of that name, inside the item named `within` when given (both toolbars have pen pops
// with the same buttons).
QQuickItem *PresentationBar::itemNamed(const QString &name, const QString &within) const
{
    QQuickItem *root = within.isEmpty() ? nullptr : m_harness.itemNamed(within);
    if (!within.isEmpty() && !root)
        return nullptr;
    return m_harness.itemNamed(name, root);
}

// Where an item lies in the editor, by its own place (a pop's opening scale left out).
QRectF PresentationBar::rectInEditor(QQuickItem *item) const
{
    const QPointF at = item->parentItem()->mapToItem(editor(), item->position());
    return QRectF(at, item->size());
}

QRectF PresentationBar::barRect() const
{
    return rectInEditor(itemNamed(QStringLiteral("presentationMainBar")));
}

// A real click in the middle of a shown, enabled item, once its pop has fully opened.
void PresentationBar::click(const QString &name, const QString &within)
{
    QQuickItem *root = within.isEmpty() ? nullptr : m_harness.itemNamed(within);
    QVERIFY2(within.isEmpty() || root, qPrintable(within));
    m_harness.click(name, root);
}

// Drags the bar's handle by `delta`, in a few steps as a hand would, with the pointer kept in the
// window; returns how far the pointer went.
QPointF PresentationBar::dragBarBy(QPointF delta)
{
    QQuickItem *handle = itemNamed(QStringLiteral("presentationDragButton"));
    if (!handle)
        return {};
    const QPointF from = handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2));
    // QTest sends a pointer at (0, 0) to the window's middle: stay one pixel off the corner.
    const QPointF to(std::clamp(from.x() + delta.x(), 1.0, m_window->width() - 1.0),
                     std::clamp(from.y() + delta.y(), 1.0, m_window->height() - 1.0));
    delta = to - from;
    QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, from.toPoint());
    constexpr int Steps = 5;
    for (int i = 1; i <= Steps; ++i)
        QTest::mouseMove(m_window, (from + delta * i / Steps).toPoint(), 10);
    QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, (from + delta).toPoint(), 10);
    return delta;
}

void PresentationBar::enterPresentationMode()
{
    eval(QStringLiteral("Mirvale.isPresentationMode = true"));
    QTRY_VERIFY(itemNamed(QStringLiteral("presentationMainBar"))->isVisible());
}

void PresentationBar::initTestCase()
{
    QVERIFY(m_home.isValid());
    QVERIFY(m_files.isValid());
    installTestAppContext(m_home.path());
    QmlWarnings::instance().install();

    QVERIFY2(m_harness.load(QStringLiteral("tst_presentationbar"), QStringLiteral("import Mirvale.Views"),
                            QString::fromLatin1(kRootMembers)),
             qPrintable(m_harness.errorString()));
    m_window = m_harness.window();
    m_window->setColor(Qt::white);
    m_canvas = m_harness.canvas();
    m_stack = m_harness.stack();
    m_s = number(QStringLiteral("s"));
    QVERIFY(m_s > 0);

    // The bar is made by the first switch into presentation mode, and its pen pop takes over the
    // editor's pen as it does on every later switch.
    QVERIFY(isTrue(QStringLiteral("bar.content === null && bar.penPop === null")));
    QTRY_VERIFY(m_canvas->sceneModel() && m_canvas->pageModel());
    eval(QStringLiteral("editor.mode = MVLStyle.penMode; editor.lineWidth = 20; editor.lineColor = '#00ff00'"));
    enterPresentationMode();
    QCOMPARE(eval(QStringLiteral("bar.penPop.currentWidthIndex")).toInt(), 3);
    QVERIFY(isTrue(QStringLiteral("Qt.colorEqual(bar.penPop.currentSelectColor, '#00ff00')")));
    QCOMPARE(number(QStringLiteral("editor.lineWidth")), 20.0);
    eval(QStringLiteral("Mirvale.isPresentationMode = false"));
}

void PresentationBar::cleanupTestCase()
{
    m_harness.unload();
}

void PresentationBar::init()
{
    eval(QStringLiteral("Mirvale.isPresentationMode = false"));
    eval(QStringLiteral("editor.resetScene()"));
    eval(QStringLiteral("editor.mode = MVLStyle.penMode"));
    QTRY_VERIFY(m_canvas->sceneModel() && m_canvas->pageModel());
    // The pointer rests away from the bar, so no tooltip of a former test is up.
    QTest::mouseMove(m_window, QPoint(2, 2));
    m_stack->clear();
    enterPresentationMode();
    QmlWarnings::instance().take();
}

void PresentationBar::cleanup()
{
    eval(QStringLiteral("bar.closeAllPop()"));
    QTRY_VERIFY(!isTrue(QStringLiteral("bar.isBarOpened")));
    const QStringList warnings = QmlWarnings::instance().take();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

// A drag moves the bar by the pointer's movement as long as it stays inside the editor; past an
// edge it stops there. Each row names where the bar must end: its home moved by the drag, or
// flush with an edge.
void PresentationBar::dragStaysInside_data()
{
    QTest::addColumn<QPointF>("delta");
    QTest::addColumn<QString>("endX");  // "moved", "left" or "right"
    QTest::addColumn<QString>("endY");  // "moved", "top" or "bottom"
    QTest::newRow("inside") << QPointF(-200, -300) << "moved" << "moved";
    QTest::newRow("top-left corner") << QPointF(-3000, -3000) << "left" << "top";
    QTest::newRow("bottom-right corner") << QPointF(3000, 3000) << "right" << "bottom";
    QTest::newRow("past the left edge") << QPointF(-3000, -100) << "left" << "moved";
    QTest::newRow("past the top edge") << QPointF(150, -3000) << "moved" << "top";
}

void PresentationBar::dragStaysInside()
{
    QFETCH(QPointF, delta);
    QFETCH(QString, endX);
    QFETCH(QString, endY);
    const QRectF home = barRect();
    const QSizeF bounds = editor()->size();
    // Home: centred across the editor, 24 × s above its bottom.
    QCOMPARE(home.center().x(), bounds.width() / 2);
    QCOMPARE(home.bottom(), bounds.height() - 24 * m_s);

    delta = dragBarBy(delta);
    const QRectF moved = barRect();
    const qreal wantX = endX == QLatin1String("left") ? 0
                        : endX == QLatin1String("right") ? bounds.width() - home.width()
                                                         : home.x() + delta.x();
    const qreal wantY = endY == QLatin1String("top") ? 0
                        : endY == QLatin1String("bottom") ? bounds.height() - home.height()
                                                          : home.y() + delta.y();
    QCOMPARE(moved.x(), wantX);
    QCOMPARE(moved.y(), wantY);
    QVERIFY(QRectF(QPointF(0, 0), bounds).contains(moved));

    // Presentation mode entered again starts at home.
    click(QStringLiteral("presentationCloseButton"));
    QTRY_VERIFY(!isTrue(QStringLiteral("Mirvale.isPresentationMode")));
    enterPresentationMode();
    QCOMPARE(barRect(), home);
}

// Each pop of the bar opens centred on its button 24 × s above the bar, or 24 × s below it once
// the bar has been dragged to the top; a bar at an edge keeps its pops inside the editor.
void PresentationBar::popsOpenAboveOrBelow_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("pop");
    QTest::addColumn<QPointF>("drag");
    QTest::addColumn<bool>("below");
    const QPointF top(0, -3000), topLeft(-3000, -3000), left(-3000, 0);
    QTest::newRow("pen, home") << "presentationPenButton" << "presentationPenPop" << QPointF() << false;
    QTest::newRow("pen, top") << "presentationPenButton" << "presentationPenPop" << top << true;
    QTest::newRow("pen, top-left") << "presentationPenButton" << "presentationPenPop" << topLeft << true;
    QTest::newRow("eraser, top") << "presentationEraserButton" << "presentationEraserPop" << top << true;
    QTest::newRow("toolbox, home") << "presentationToolsButton" << "presentationToolsPop" << QPointF() << false;
    QTest::newRow("toolbox, top") << "presentationToolsButton" << "presentationToolsPop" << top << true;
    QTest::newRow("pages, left") << "presentationPageIndicator" << "presentationThumbView" << left << false;
    QTest::newRow("pages, top") << "presentationPageIndicator" << "presentationThumbView" << top << true;
}

void PresentationBar::popsOpenAboveOrBelow()
{
    QFETCH(QString, button);
    QFETCH(QString, pop);
    QFETCH(QPointF, drag);
    QFETCH(bool, below);
    if (!drag.isNull())
        dragBarBy(drag);
    const QRectF bar = barRect();
    click(button);
    QQuickItem *popItem = itemNamed(pop);
    QVERIFY(popItem);
    QTRY_COMPARE(popItem->scale(), 1.0);
    const QRectF place = rectInEditor(popItem);
    if (below)
        QCOMPARE(place.top(), bar.bottom() + 24 * m_s);
    else
        QCOMPARE(place.bottom(), bar.top() - 24 * m_s);
    // Centred on the button unless that would pass an edge of the editor.
    const QRectF buttonRect = rectInEditor(itemNamed(button));
    const qreal centred = buttonRect.center().x() - place.width() / 2;
    const qreal widest = editor()->width() - place.width();
    QCOMPARE(place.x(), std::clamp(centred, 0.0, widest));
    QVERIFY(place.left() >= 0 && place.right() <= editor()->width());
    QVERIFY(isTrue(QStringLiteral("bar.isBarOpened")));
    QVERIFY(!m_canvas->isDrawingPointEnabled());
}

// The bar pages through the document but never adds a page: on the last page Next is off.
void PresentationBar::pagingWithoutAddingPages()
{
    eval(QStringLiteral("editor.insertPage(); editor.insertPage(); editor.selectPage(2)"));
    QTRY_COMPARE(eval(QStringLiteral("editor.pageIndex")).toInt(), 2);
    QQuickItem *next = itemNamed(QStringLiteral("presentationNextPageButton"));
    QQuickItem *previous = itemNamed(QStringLiteral("presentationPreviousPageButton"));
    QCOMPARE(next->isVisible(), true);
    QCOMPARE(next->isEnabled(), false);
    QCOMPARE(eval(QStringLiteral("editor.pageCount")).toInt(), 3);
    const QPoint nextAt = next->mapToScene(QPointF(next->width() / 2, next->height() / 2)).toPoint();
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, nextAt);
    QCOMPARE(eval(QStringLiteral("editor.pageCount")).toInt(), 3);
    QCOMPARE(eval(QStringLiteral("editor.pageIndex")).toInt(), 2);

    click(QStringLiteral("presentationPreviousPageButton"));
    QTRY_COMPARE(eval(QStringLiteral("editor.pageIndex")).toInt(), 1);
    click(QStringLiteral("presentationPreviousPageButton"));
    QTRY_COMPARE(eval(QStringLiteral("editor.pageIndex")).toInt(), 0);
    QCOMPARE(previous->isEnabled(), false);
    QQuickItem *indicator = itemNamed(QStringLiteral("presentationPageIndicator"));
    QCOMPARE(indicator->property("contentItem").value<QQuickItem *>()->property("text").toString(),
             QStringLiteral("1/3"));
    click(QStringLiteral("presentationNextPageButton"));
    QTRY_COMPARE(eval(QStringLiteral("editor.pageIndex")).toInt(), 1);
    QCOMPARE(eval(QStringLiteral("editor.pageCount")).toInt(), 3);
}

// The tool buttons set the editor's mode and open their pops; the indicator line sits under the
// Toolbox while its pop is open, else under the tool of the mode, and exactly that button shows
// itself pressed.
void PresentationBar::toolButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("startMode");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("pop");
    QTest::addColumn<QString>("underline");
    QTest::newRow("select") << "presentationSelectButton" << "penMode" << "selectMode" << ""
                            << "presentationSelectButton";
    QTest::newRow("pen") << "presentationPenButton" << "selectMode" << "penMode" << "presentationPenPop"
                         << "presentationPenButton";
    QTest::newRow("eraser") << "presentationEraserButton" << "penMode" << "fingerEraserMode"
                            << "presentationEraserPop" << "presentationEraserButton";
    QTest::newRow("toolbox, in a pen mode") << "presentationToolsButton" << "highlightMode" << "highlightMode"
                                            << "presentationToolsPop" << "presentationToolsButton";
    QTest::newRow("toolbox, in select") << "presentationToolsButton" << "selectMode" << "selectMode"
                                        << "presentationToolsPop" << "presentationToolsButton";
}

void PresentationBar::toolButtons()
{
    QFETCH(QString, button);
    QFETCH(QString, startMode);
    QFETCH(QString, mode);
    QFETCH(QString, pop);
    QFETCH(QString, underline);
    eval(QStringLiteral("editor.mode = MVLStyle.%1").arg(startMode));
    click(button);
    QCOMPARE(isTrue(QStringLiteral("editor.mode === MVLStyle.%1").arg(mode)), true);
    if (!pop.isEmpty())
        QTRY_COMPARE(itemNamed(pop)->scale(), 1.0);

    QQuickItem *line = itemNamed(QStringLiteral("presentationIndicator"));
    QQuickItem *under = itemNamed(underline);
    QTRY_COMPARE(line->mapToItem(editor(), QPointF(line->width() / 2, 0)).x(),
                 under->mapToItem(editor(), QPointF(under->width() / 2, 0)).x());
    for (const char *name : {"presentationSelectButton", "presentationPenButton", "presentationEraserButton",
                             "presentationToolsButton"}) {
        QCOMPARE(itemNamed(QString::fromLatin1(name))->property("isPressed").toBool(),
                 underline == QLatin1String(name));
    }
    // A second press on a pop's button closes it; the line goes back to the mode's tool.
    if (!pop.isEmpty()) {
        click(button);
        QTRY_VERIFY(!itemNamed(pop)->isVisible());
        QCOMPARE(isTrue(QStringLiteral("editor.mode === MVLStyle.%1").arg(mode)), true);
        if (button == QLatin1String("presentationToolsButton")) {
            const QString tool = mode == QLatin1String("selectMode") ? QStringLiteral("presentationSelectButton")
                                                                    : QStringLiteral("presentationPenButton");
            QTRY_VERIFY(itemNamed(tool)->property("isPressed").toBool());
        }
    }
}

// In presentation mode the pen pop offers the laser pointer with its own four widths; the bar's
// pen pop starts from what the editor used, and leaving presentation mode with the laser goes
// back to the normal pen in both pen pops.
void PresentationBar::laserWidthsAndLeavingWithTheLaser()
{
    eval(QStringLiteral("Mirvale.isPresentationMode = false"));
    QTRY_VERIFY(!itemNamed(QStringLiteral("presentationMainBar"))->isVisible());
    eval(QStringLiteral("editor.mode = MVLStyle.penMode; editor.lineWidth = 12; editor.lineColor = '#ff0000'"));
    enterPresentationMode();
    QCOMPARE(eval(QStringLiteral("bar.penPop.currentWidthIndex")).toInt(), 2);
    QVERIFY(isTrue(QStringLiteral("Qt.colorEqual(bar.penPop.currentSelectColor, '#ff0000')")));

    click(QStringLiteral("presentationPenButton"));
    const QString pop = QStringLiteral("presentationPenPop");
    click(QStringLiteral("penType_9"), pop);
    QVERIFY(isTrue(QStringLiteral("editor.mode === MVLStyle.laserPointerMode")));
    // The laser is never the pen that "Clear all" goes back to.
    QVERIFY(isTrue(QStringLiteral("editor.lastPenMode === MVLStyle.penMode")));
    QTRY_VERIFY(itemNamed(QStringLiteral("penWidth_3"), pop));
    QVERIFY(!itemNamed(QStringLiteral("penWidth_4"), pop));
    click(QStringLiteral("penWidth_1"), pop);
    QCOMPARE(number(QStringLiteral("editor.lineWidth")), 20.0);
    click(QStringLiteral("penWidth_3"), pop);
    QCOMPARE(number(QStringLiteral("editor.lineWidth")), 36.0);
    QCOMPARE(number(QStringLiteral("editor.canvas.mode")), number(QStringLiteral("MVLCanvasView.ModeLaserPointer")));

    // Back on the normal pen its own width holds again.
    click(QStringLiteral("penType_1"), pop);
    QCOMPARE(number(QStringLiteral("editor.lineWidth")), 12.0);
    click(QStringLiteral("penType_9"), pop);
    QCOMPARE(number(QStringLiteral("editor.lineWidth")), 36.0);

    click(QStringLiteral("presentationCloseButton"));
    QTRY_VERIFY(!isTrue(QStringLiteral("Mirvale.isPresentationMode")));
    QVERIFY(isTrue(QStringLiteral("editor.mode === MVLStyle.penMode")));
    QCOMPARE(number(QStringLiteral("editor.lineWidth")), 3.0);
    QVERIFY(isTrue(QStringLiteral("editor.toolbar.penPop.currentPenMode === MVLStyle.penMode")));
    QVERIFY(isTrue(QStringLiteral("bar.penPop.currentPenMode === MVLStyle.penMode")));
}

// Turning the screen to portrait leaves presentation mode and brings the main toolbar back.
void PresentationBar::portraitEndsPresentationMode()
{
    QVERIFY(isTrue(QStringLiteral("editor.toolbar.visible === false")));
    click(QStringLiteral("presentationPenButton"));
    QObject *penPop = eval(QStringLiteral("bar.penPop")).value<QObject *>();
    QVERIFY(penPop);
    QSignalSpy closed(penPop, SIGNAL(closed()));
    auto *root = qobject_cast<QQuickItem *>(m_harness.root());
    m_window->resize(1080, 1920);
    root->setSize(QSizeF(1080, 1920));
    QTRY_VERIFY(!isTrue(QStringLiteral("Mirvale.isPresentationMode")));
    QVERIFY(!itemNamed(QStringLiteral("presentationMainBar"))->isVisible());
    QVERIFY(isTrue(QStringLiteral("editor.toolbar.visible")));
    QTRY_VERIFY(!itemNamed(QStringLiteral("presentationPenPop"))->isVisible());
    // The hidden bar hides the pop at once; the pop's own closing ends a moment later, and the
    // next test must not find it still closing.
    QTRY_COMPARE(closed.count(), 1);
    m_window->resize(1920, 1080);
    root->setSize(QSizeF(1920, 1080));
    QVERIFY(!isTrue(QStringLiteral("Mirvale.isPresentationMode")));
}

// While the image editor is open, a press on the bar only confirms the picture's edit: the
// button under it does nothing.
void PresentationBar::pressWhileImageEditorIsOpenOnlyConfirms_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("unchanged");
    QTest::newRow("pen") << "presentationPenButton" << "!bar.penPop.visible";
    QTest::newRow("toolbox") << "presentationToolsButton" << "!(bar.toolsPop && bar.toolsPop.visible)";
    QTest::newRow("close") << "presentationCloseButton" << "Mirvale.isPresentationMode";
}

void PresentationBar::pressWhileImageEditorIsOpenOnlyConfirms()
{
    QFETCH(QString, button);
    QFETCH(QString, unchanged);
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QString path = m_files.filePath(QStringLiteral("picture.png"));
    QVERIFY(picture.save(path));
    m_harness.root()->setProperty("pictureUrl", QUrl::fromLocalFile(path));
    eval(QStringLiteral("editor.imageEditor.openFor(editor.canvas.insertImage(root.pictureUrl, {}))"));
    QTRY_VERIFY(isTrue(QStringLiteral("editor.imageEditor.isOpened")));
    click(button);
    QTRY_VERIFY(!isTrue(QStringLiteral("editor.imageEditor.isOpened")));
    QVERIFY2(isTrue(unchanged), qPrintable(unchanged));
    // Once confirmed, the bar works again.
    click(button);
    QTRY_VERIFY2(!isTrue(unchanged), qPrintable(unchanged));
}

// The bar as it first shows, on the X server's OpenGL, against a reviewed picture.
void PresentationBar::pixelLook()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("pictures are compared on the X server only");
    eval(QStringLiteral("editor.mode = MVLStyle.selectMode"));
    // The select face's animation has played to its end.
    QTest::qWait(1000);
    const QRectF bar = barRect().adjusted(-16, -16, 16, 16);
    const QImage actual = m_window->grabWindow().copy(bar.toAlignedRect()).convertToFormat(QImage::Format_RGB32);
    if (qEnvironmentVariableIntValue("MIRVALE_UPDATE_REFERENCE")) {
        QVERIFY(actual.save(QString::fromUtf8(kReference)));
        QSKIP("reference written");
    }
    const QImage reference = QImage(QString::fromUtf8(kReference)).convertToFormat(QImage::Format_RGB32);
    QVERIFY2(!reference.isNull(), kReference);
    QCOMPARE(actual.size(), reference.size());
    QImage difference(actual.size(), QImage::Format_RGB32);
    difference.fill(Qt::black);
    qint64 different = 0;
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            const QColor a = actual.pixelColor(x, y), r = reference.pixelColor(x, y);
            const int d = std::max({std::abs(a.red() - r.red()), std::abs(a.green() - r.green()),
                                    std::abs(a.blue() - r.blue())});
            if (d > PixelTolerance) {
                ++different;
                difference.setPixelColor(x, y, Qt::red);
            }
        }
    }
    const double share = double(different) / (actual.width() * actual.height());
    if (share > DifferentShare) {
        actual.save(QDir::current().filePath(QStringLiteral("presentation_bar-actual.png")));
        difference.save(QDir::current().filePath(QStringLiteral("presentation_bar-difference.png")));
        QFAIL(qPrintable(QStringLiteral("%1 % of the pixels differ; see %2").arg(share * 100)
                             .arg(QDir::current().filePath(QStringLiteral("presentation_bar-*.png")))));
    }
}

QTEST_MAIN(PresentationBar)
#include "tst_presentationbar.moc"
