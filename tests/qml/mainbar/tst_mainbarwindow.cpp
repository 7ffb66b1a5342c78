#include "AppWindow.h"
#include "MvCanvasView.h"
#include "MvItemModel.h"
#include "MvItemModelList.h"
#include "MvModuleItem.h"
#include "MvPageModel.h"
#include "MvPolylineModel.h"
#include "MvShapeModel.h"
#include "QmlWarnings.h"
#include "ReferencePicture.h"
#include "XCommand.h"
#include "XCommandStack.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

// The main toolbar in the program's real window on a virtual X server, driven only by mouse
// input on what the window shows: a session with pen, shapes, eraser and lasso checked in the
// models, the undo history and a picture; every main-bar button and pen and eraser pop entry
// with the mode it chooses and the indicator's place; the toolbar's pictures in landscape and,
// on a portrait screen, in portrait.
class MainBarWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void drawInsertEraseAndSelect();
    void buttonsChooseModes_data();
    void buttonsChooseModes();
    void landscapeToolBar();
    void portraitToolBar();
    void barsFitTheWindow_data();
    void barsFitTheWindow();

private:
    QVariant eval(const QString &script) const { return m_app->eval(script); }
    QQuickItem *shown(const QString &name) const;
    // Waits until the item named `name` shows at full size (pops grow as they open), then clicks
    // or presses its middle.
    QPointF readyCentre(const QString &name);
    void click(const QString &name);
    QList<MvItemModel *> items() const;
    QList<MvItemModel *> itemsOfType(int type) const;
    QStringList undoTitles() const;
    bool isPortraitScreen() const;
    // A picture of the window once the frames have settled.
    QImage settledGrab();

    QTemporaryDir m_home;
    std::unique_ptr<AppWindow> m_app;
    MvCanvasView *m_canvas = nullptr;
    ReferencePicture m_references{QStringLiteral(MAINBAR_REFERENCE_DIR), QStringLiteral(MAINBAR_OUTPUT_DIR)};
};

bool MainBarWindow::isPortraitScreen() const
{
    const QSize screen = QGuiApplication::primaryScreen()->size();
    return screen.height() > screen.width();
}

void MainBarWindow::initTestCase()
{
    QVERIFY(m_home.isValid());
    QmlWarnings::instance().install();
    m_app = std::make_unique<AppWindow>(m_home.path());
    // The window fills the screen: 1920 × 1080, or 1080 × 1920 on a portrait screen.
    QVERIFY2(m_app->open(QGuiApplication::primaryScreen()->size()), qPrintable(m_app->errorString()));
    m_canvas = eval(QStringLiteral("canvas")).value<MvCanvasView *>();
    QVERIFY(m_canvas);
    QTRY_COMPARE(m_canvas->size(), QSizeF(m_app->window()->size()));
}

void MainBarWindow::cleanupTestCase()
{
    m_app.reset();
}

void MainBarWindow::init()
{
    eval(QStringLiteral("finishEditing(false); toolBar.closeAllPop(); resetScene();"
                        "toolBar.penPop.currentPenMode = MVLStyle.penMode;"
                        "toolBar.eraserPop.lastEraserMode = MVLStyle.fingerEraserMode;"
                        "mode = MVLStyle.penMode"));
    QTRY_VERIFY(!eval(QStringLiteral("toolBar.isBarOpened")).toBool());
    QTRY_VERIFY(m_canvas->pageModel());
    // The pointer rests on the canvas, away from every tooltip.
    QTest::mouseMove(m_app->window(), QPoint(m_app->window()->width() / 2, m_app->window()->height() / 3));
}

QQuickItem *MainBarWindow::shown(const QString &name) const
{
    return m_app->item(name);
}

QPointF MainBarWindow::readyCentre(const QString &name)
{
    QString why;
    QQuickItem *item = m_app->readyItem(name, &why);
    [&] { QVERIFY2(item, qPrintable(why)); }();
    return item ? AppWindow::centreOf(item) : QPointF();
}

void MainBarWindow::click(const QString &name)
{
    const QPointF at = readyCentre(name);
    if (QTest::currentTestFailed())
        return;
    m_app->click(at);
}

QList<MvItemModel *> MainBarWindow::items() const
{
    QList<MvItemModel *> all;
    MvPageModel *page = m_canvas->pageModel();
    for (int i = 0; page && i < page->items()->count(); ++i)
        all << page->items()->at(i);
    return all;
}

QList<MvItemModel *> MainBarWindow::itemsOfType(int type) const
{
    QList<MvItemModel *> found;
    for (MvItemModel *item : items()) {
        if (int(item->type()) == type)
            found << item;
    }
    return found;
}

QStringList MainBarWindow::undoTitles() const
{
    auto *stack = eval(QStringLiteral("commandStack")).value<XCommandStack *>();
    QStringList titles;
    for (int i = 0; stack && i < stack->index(); ++i)
        titles << stack->command(i)->title();
    return titles;
}

QImage MainBarWindow::settledGrab()
{
    // Animations (pops, the indicator, the tool faces) end within half a second.
    QTest::qWait(600);
    return m_app->grab();
}

// A person draws a red, 12 wide stroke, inserts a rectangle and drags it aside, wipes across
// the stroke's middle and lassoes the rectangle: the page holds the two halves of the stroke and
// the moved rectangle, the history names each step, the side toolbar shows, and the window
// looks as reviewed.
void MainBarWindow::drawInsertEraseAndSelect()
{
    if (isPortraitScreen())
        QSKIP("the session is checked on a landscape screen");
    QmlWarnings::instance().take();

    // 1. Pen: red, width 12, a stroke across the upper page.
    click(QStringLiteral("penButton"));
    click(QStringLiteral("presetColor_1"));
    click(QStringLiteral("penWidth_2"));
    click(QStringLiteral("penButton"));
    QTRY_VERIFY(!eval(QStringLiteral("toolBar.penPop.visible")).toBool());
    QList<QPointF> stroke;
    for (int x = 500; x <= 1300; x += 20)
        stroke << QPointF(x, 300 + 30 * std::sin((x - 500) / 120.0));
    m_app->drag(stroke);
    QTRY_COMPARE(itemsOfType(MvModuleItem::TypePolyline).size(), 1);
    MvItemModel *line = itemsOfType(MvModuleItem::TypePolyline).constFirst();
    QCOMPARE(line->property("lineColor").value<QColor>(), QColor(QStringLiteral("#ff0000")));
    QCOMPARE(line->property("lineWidth").toDouble(), 12.0);

    // 2. Insert objects → 2D and 3D shapes → rectangle, then dragged down and to the right.
    click(QStringLiteral("insertButton"));
    click(QStringLiteral("shapesButton"));
    click(QStringLiteral("shape_rectangle"));
    QTRY_COMPARE(itemsOfType(MvModuleItem::TypeRect).size(), 1);
    MvItemModel *rect = itemsOfType(MvModuleItem::TypeRect).constFirst();
    QCOMPARE(eval(QStringLiteral("mode")).toInt(), eval(QStringLiteral("MVLStyle.selectMode")).toInt());
    QTRY_VERIFY(!eval(QStringLiteral("toolBar.isBarOpened")).toBool());
    const QPointF rectStart(rect->x(), rect->y());
    QQuickItem *rectView = m_canvas->findItemView(rect);
    QVERIFY(rectView);
    const QPointF grip = rectView->mapToScene(QPointF(rectView->width() / 2, rectView->height() / 2));
    QList<QPointF> move;
    for (int i = 0; i <= 10; ++i)
        move << grip + QPointF(30 * i, 20 * i);
    m_app->drag(move);
    QTRY_VERIFY(std::abs(rect->x() - rectStart.x() - 300) < 2 && std::abs(rect->y() - rectStart.y() - 200) < 2);

    // 3. Eraser (the finger eraser first), wiped down across the stroke's middle.
    click(QStringLiteral("eraserButton"));
    click(QStringLiteral("eraserButton"));
    QTRY_VERIFY(!eval(QStringLiteral("toolBar.eraserPop.visible")).toBool());
    QCOMPARE(m_canvas->mode(), int(MvCanvasView::ModeEraser));
    QList<QPointF> wipe;
    for (int y = 200; y <= 420; y += 10)
        wipe << QPointF(900, y);
    m_app->drag(wipe);
    QTRY_COMPARE(itemsOfType(MvModuleItem::TypePolyline).size(), 2);
    for (MvItemModel *piece : itemsOfType(MvModuleItem::TypePolyline))
        QCOMPARE(piece->property("lineColor").value<QColor>(), QColor(QStringLiteral("#ff0000")));

    // 4. Select: a lasso around the moved rectangle selects it and its side toolbar shows.
    click(QStringLiteral("mainBarSelectBtn"));
    QCOMPARE(m_canvas->mode(), int(MvCanvasView::ModeSelect));
    const QRectF around = rectView->mapRectToScene(QRectF(0, 0, rectView->width(), rectView->height()))
                              .adjusted(-40, -40, 40, 40);
    QList<QPointF> lasso;
    for (int i = 0; i <= 36; ++i) {
        const double angle = i * M_PI / 18;
        lasso << around.center() + QPointF(std::cos(angle) * around.width() * 0.75,
                                           std::sin(angle) * around.height() * 0.75);
    }
    m_app->drag(lasso);
    QTRY_COMPARE(eval(QStringLiteral("selection.count")).toInt(), 1);
    QCOMPARE(eval(QStringLiteral("selection.modelAt(0)")).value<QObject *>(), rect);
    QTRY_VERIFY(eval(QStringLiteral("controlMenu.tool !== null && controlMenu.tool.visible")).toBool());

    const QStringList titles = undoTitles();
    QVERIFY2(titles == (QStringList{QStringLiteral("Insert items"), QStringLiteral("Insert item"),
                                    QStringLiteral("Arrange item"), QStringLiteral("Wipe polyline")}),
             qPrintable(titles.join(QStringLiteral(" | "))));
    // No QML warnings (the unreachable update and analytics servers are no concern here).
    const QStringList qmlWarnings = QmlWarnings::instance().take().filter(QStringLiteral(".qml"));
    QVERIFY2(qmlWarnings.isEmpty(), qPrintable(qmlWarnings.join(QLatin1Char('\n'))));

    // The pointer leaves no tooltip behind; the picture is the reviewed one.
    QTest::mouseMove(m_app->window(), QPoint(300, 700));
    const double share = m_references.differingShare(settledGrab(), QStringLiteral("session"), 24, 0.01);
    QVERIFY2(share <= 0.01, qPrintable(QStringLiteral("%1 of the pixels differ").arg(share)));
}

void MainBarWindow::buttonsChooseModes_data()
{
    QTest::addColumn<QStringList>("presses");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("canvasMode");
    QTest::addColumn<QString>("indicated");

    const auto row = [](const char *tag, QStringList presses, const char *mode, int canvasMode,
                        const char *indicated) {
        QTest::newRow(tag) << presses << QString::fromLatin1(mode) << canvasMode << QString::fromLatin1(indicated);
    };
    const QString pen = QStringLiteral("penButton");
    const QString eraser = QStringLiteral("eraserButton");
    row("Select", {QStringLiteral("mainBarSelectBtn")}, "selectMode", MvCanvasView::ModeSelect, "mainBarSelectBtn");
    row("Pen", {pen}, "penMode", MvCanvasView::ModePolyline, "penButton");
    row("Pen pop: highlighter", {pen, QStringLiteral("penType_6")}, "highlightMode", MvCanvasView::ModePolyline, "penButton");
    row("Pen pop: calligraphy", {pen, QStringLiteral("penType_4")}, "brushMode", MvCanvasView::ModeCalligraphy, "penButton");
    row("Pen pop: normal pen", {pen, QStringLiteral("penType_6"), QStringLiteral("penType_1")}, "penMode", MvCanvasView::ModePolyline, "penButton");
    row("Eraser", {eraser}, "fingerEraserMode", MvCanvasView::ModeEraser, "eraserButton");
    row("Eraser pop: stroke eraser", {eraser, QStringLiteral("strokeEraserButton")}, "eraseMode", MvCanvasView::ModeDeathray, "eraserButton");
    // Choosing leaves the pop open; the Eraser button closes it and opens it again.
    row("Eraser pop: finger eraser", {eraser, QStringLiteral("strokeEraserButton"), eraser, eraser, QStringLiteral("fingerEraserButton")},
        "fingerEraserMode", MvCanvasView::ModeEraser, "eraserButton");
    row("Text", {QStringLiteral("textButton")}, "textMode", MvCanvasView::ModeSelect, "textButton");
    // The insert family keeps the mode; the line goes under the open pop's button.
    row("Insert objects", {QStringLiteral("insertButton")}, "penMode", MvCanvasView::ModePolyline, "insertButton");
    row("Import files", {QStringLiteral("importButton")}, "penMode", MvCanvasView::ModePolyline, "importButton");
    row("Toolbox", {QStringLiteral("toolboxButton")}, "penMode", MvCanvasView::ModePolyline, "toolboxButton");
}

void MainBarWindow::buttonsChooseModes()
{
    QFETCH(QStringList, presses);
    QFETCH(QString, mode);
    QFETCH(int, canvasMode);
    QFETCH(QString, indicated);
    for (const QString &name : presses) {
        click(name);
        if (QTest::currentTestFailed())
            return;
    }
    QTRY_COMPARE(eval(QStringLiteral("mode")).toInt(), eval(QStringLiteral("MVLStyle.") + mode).toInt());
    QCOMPARE(m_canvas->mode(), canvasMode);
    // The highlighter draws with square ends, every other tool round.
    QCOMPARE(int(m_canvas->lineCap()), mode == QLatin1String("highlightMode") ? int(MvShapeModel::LineCapSquare)
                                                                              : int(MvShapeModel::LineCapRound));
    // The line slides under the button, which alone shows itself pressed.
    QQuickItem *indicator = shown(QStringLiteral("mainBarIndicator"));
    QQuickItem *button = shown(indicated);
    QVERIFY(indicator && button);
    QTRY_VERIFY2(std::abs(AppWindow::centreOf(indicator).x() - AppWindow::centreOf(button).x()) < 1,
                 qPrintable(QStringLiteral("the line is at %1, the button at %2")
                                .arg(AppWindow::centreOf(indicator).x())
                                .arg(AppWindow::centreOf(button).x())));
    const QStringList mainButtons{QStringLiteral("mainBarSelectBtn"), QStringLiteral("penButton"),
                                  QStringLiteral("eraserButton"), QStringLiteral("textButton"),
                                  QStringLiteral("insertButton"), QStringLiteral("importButton"),
                                  QStringLiteral("toolboxButton")};
    for (const QString &name : mainButtons) {
        if (QQuickItem *other = shown(name))
            QCOMPARE(other->property("isPressed").toBool(), name == indicated);
    }
}

// The toolbar of a new board in the pen mode, cut from the window, as reviewed.
void MainBarWindow::landscapeToolBar()
{
    if (isPortraitScreen())
        QSKIP("needs a landscape screen");
    QQuickItem *toolBar = eval(QStringLiteral("toolBar")).value<QQuickItem *>();
    QVERIFY(toolBar);
    const QRect area = toolBar->mapRectToScene(QRectF(0, 0, toolBar->width(), toolBar->height()))
                           .toAlignedRect()
                           .adjusted(-16, -16, 16, 16)
                           .intersected(QRect(QPoint(0, 0), m_app->window()->size()));
    const QImage picture = settledGrab().copy(area);
    const double share = m_references.differingShare(picture, QStringLiteral("toolbar-landscape"), 24, 0.01);
    QVERIFY2(share <= 0.01, qPrintable(QStringLiteral("%1 of the pixels differ").arg(share)));
}

// On a portrait screen the left, paste and right bars sit at the top, the main bar and the
// navigation bar at the bottom, and there is no presentation button.
void MainBarWindow::portraitToolBar()
{
    if (!isPortraitScreen())
        QSKIP("needs a portrait screen (its own test runs on one)");
    QVERIFY(eval(QStringLiteral("toolBar.isPortrait")).toBool());
    QQuickItem *left = shown(QStringLiteral("leftBar"));
    QQuickItem *main = shown(QStringLiteral("mainBar"));
    QQuickItem *navigation = shown(QStringLiteral("navigationBar"));
    QVERIFY(left && main && navigation);
    QVERIFY(AppWindow::centreOf(left).y() < m_app->window()->height() / 4);
    QVERIFY(AppWindow::centreOf(main).y() > m_app->window()->height() * 3 / 4);
    QVERIFY(!shown(QStringLiteral("presentationButton")));
    QVERIFY(!shown(QStringLiteral("previewButton")));

    const double share = m_references.differingShare(settledGrab(), QStringLiteral("toolbar-portrait"), 24, 0.01);
    QVERIFY2(share <= 0.01, qPrintable(QStringLiteral("%1 of the pixels differ").arg(share)));
}

void MainBarWindow::barsFitTheWindow_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1280 x 720") << QSize(1280, 720);
    QTest::newRow("1366 x 768") << QSize(1366, 768);
    QTest::newRow("1920 x 1080") << QSize(1920, 1080);
    QTest::newRow("portrait 720 x 1280") << QSize(720, 1280);
}

// Whatever the window's size on this screen, every bar of the toolbar lies within the window and
// none covers another, also with the paste bar showing.
void MainBarWindow::barsFitTheWindow()
{
    QFETCH(QSize, size);
    QWindow *window = m_app->window();
    const QSize screenSize = window->size();
    const auto restore = qScopeGuard([&] {
        window->resize(screenSize);
        QTRY_COMPARE(m_canvas->size(), QSizeF(screenSize));
    });
    window->resize(size);
    QTRY_COMPARE(window->size(), size);
    QTRY_COMPARE(m_canvas->size(), QSizeF(size));

    for (const bool withPaste : {false, true}) {
        // Something on the canvas's clipboard brings the paste bar.
        if (withPaste) {
            eval(QStringLiteral("canvas.trySelectItems([canvas.insertRect(Qt.rect(100, 100, 200, 100), {})]);"
                                "copySelectedItemsToClipboard(); canvas.tryDeselectAll()"));
            QTRY_VERIFY(shown(QStringLiteral("pasteBar")));
        }
        QTest::qWait(300);
        const QRectF inside(QPointF(0, 0), QSizeF(size));
        QList<std::pair<QString, QRectF>> bars;
        for (const char *name : {"leftBar", "pasteBar", "mainBar", "rightBar", "navigationBar"}) {
            QQuickItem *bar = shown(QLatin1String(name));
            if (!bar || bar->width() <= 0)
                continue;
            const QRectF area = bar->mapRectToScene(QRectF(0, 0, bar->width(), bar->height()));
            QVERIFY2(inside.contains(area.adjusted(0.5, 0.5, -0.5, -0.5)),
                     qPrintable(QStringLiteral("%1 at %2,%3 %4 x %5 leaves the window")
                                    .arg(QLatin1String(name)).arg(area.x()).arg(area.y())
                                    .arg(area.width()).arg(area.height())));
            for (const auto &[other, otherArea] : std::as_const(bars))
                QVERIFY2(!area.adjusted(0.5, 0.5, -0.5, -0.5).intersects(otherArea),
                         qPrintable(QStringLiteral("%1 covers %2").arg(QLatin1String(name), other)));
            bars.append({QLatin1String(name), area});
        }
        QVERIFY(bars.size() >= 3);
    }
}

QTEST_MAIN(MainBarWindow)

#include "tst_mainbarwindow.moc"
