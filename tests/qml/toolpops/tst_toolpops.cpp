#include "EditorHarness.h"
#include "MvCanvasView.h"
#include "MvItemModel.h"
#include "MvItemModelList.h"
#include "MvModuleItem.h"
#include "MvPageModel.h"
#include "QmlWarnings.h"
#include "RecordingCoordinator.h"
#include "TestAppContext.h"
#include "XCommandStack.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

// The eraser, insert, shape, table and toolbox pops of the real main toolbar in the real editor,
// clicked with the mouse: what each choice does to the editor's mode and to the page.
class ToolPops : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void tableSize_data();
    void tableSize();
    void tableFromTheLowerRightCell();
    void shapes_data();
    void shapes();
    void fingerEraserWhileMembersMayEdit();
    void roomClientHasNoFingerEraserNorClearAll();
    void clearAllCancel();
    void clearAllOk();
    void toolboxHidesToolsThatDoNotWorkHere_data();
    void toolboxHidesToolsThatDoNotWorkHere();
    void toolboxOpensWidgets_data();
    void toolboxOpensWidgets();
    void shownButtonsFitTheirPop_data();
    void shownButtonsFitTheirPop();

private:
    QVariant eval(const QString &script) const { return m_harness.eval(script); }
    QQuickItem *itemNamed(const QString &name) const { return m_harness.itemNamed(name); }
    void click(const QString &name) { m_harness.click(name); }
    void clickAt(QQuickItem *item, QPointF at) { m_harness.clickAt(item, at); }
    MvPageModel *page() const { return m_canvas->pageModel(); }
    int itemCount() const { return page() ? page()->items()->count() : -1; }

    QTemporaryDir m_home;
    // Programs put on PATH for the test.
    QTemporaryDir m_bin;
    EditorHarness m_harness;
    QQuickWindow *m_window = nullptr;
    MvCanvasView *m_canvas = nullptr;
    XCommandStack *m_stack = nullptr;
    RecordingCoordinator *m_coordinator = nullptr;
};

static const char *kImports = R"(
import "qrc:/qml/Mirvale/Toolbars/MVLToolPopRules.js" as PopRules
)";

static const char *kRootMembers = R"(
    readonly property var eraserPop: _editor.toolbar.eraserPop
    readonly property var insertPop: _editor.toolbar.insertPop
    readonly property var toolsPop: _editor.toolbar.toolsPop

    function tableSize(x, y, s) { return PopRules.tableSize(x, y, 40 * s, 30 * s, 8, 8) }
    function item(i) { return editor.canvas.pageModel.items.model[i] }
    // A room as the editor reads it: mode 4 hosting, 2 a client.
    function room(mode, editable) {
        Mirvale.cloud = Qt.createQmlObject('import QtQuick; Item { property int mode: '
            + mode + '; property int editableCount: ' + editable
            + '; property bool isReadOnly: false; property bool isSuspended: false;'
            + ' property bool isUsingScreenFollow: false; signal userMarksChanged();'
            + ' function userMarksForPage(p) { return [] } }', root)
        editor.cloud = Mirvale.cloud
        return Mirvale.cloud
    }
)";

void ToolPops::initTestCase()
{
    QVERIFY(m_home.isValid());
    installTestAppContext(m_home.path());
    // A scientific calculator is installed (a script that this test never starts).
    QVERIFY(m_bin.isValid());
    QFile calculator(m_bin.filePath(QStringLiteral("galculator")));
    QVERIFY(calculator.open(QIODevice::WriteOnly));
    calculator.write("#!/bin/sh\nexit 0\n");
    calculator.close();
    QVERIFY(calculator.setPermissions(calculator.permissions() | QFileDevice::ExeOwner));
    qputenv("PATH", m_bin.path().toLocal8Bit() + ':' + qgetenv("PATH"));
    // The table button is an option of the device; this one offers it.
    XEnvironment::setVar(QStringLiteral("using.table"), true);
    QmlWarnings::instance().install();

    QVERIFY2(m_harness.load(QStringLiteral("tst_toolpops"), QString::fromLatin1(kImports),
                            QString::fromLatin1(kRootMembers)),
             qPrintable(m_harness.errorString()));
    m_window = m_harness.window();
    m_canvas = m_harness.canvas();
    m_stack = m_harness.stack();
    m_coordinator = m_harness.coordinator();
}

void ToolPops::cleanupTestCase()
{
    m_harness.unload();
}

void ToolPops::init()
{
    eval(QStringLiteral("Mirvale.cloud = null; editor.cloud = null"));
    eval(QStringLiteral("editor.toolbar.closeAllPop()"));
    eval(QStringLiteral("editor.resetScene()"));
    eval(QStringLiteral("editor.mode = MVLStyle.penMode"));
    eval(QStringLiteral("eraserPop.lastEraserMode = MVLStyle.fingerEraserMode"));
    QTRY_VERIFY(m_canvas->sceneModel() && m_canvas->pageModel());
    QTRY_VERIFY(!eval(QStringLiteral("eraserPop.visible || insertPop.visible || toolsPop.visible")).toBool());
    // The pointer rests away from the pops, so no tooltip of a former test is up.
    QTest::mouseMove(m_window, QPoint(2, 2));
    m_stack->clear();
    m_coordinator->clear();
    QmlWarnings::instance().take();
}

// The table size under a point of the grid at a 4K scale (s = 2: cells 80 × 60).
void ToolPops::tableSize_data()
{
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::newRow("first cell") << QPointF(10, 10) << 1 << 1;
    QTest::newRow("lower-right cell") << QPointF(639, 479) << 8 << 8;
    QTest::newRow("on the last line") << QPointF(640, 480) << 8 << 8;
    QTest::newRow("on the top-left corner line") << QPointF(0, 0) << 1 << 1;
    QTest::newRow("on the top line") << QPointF(300, 0) << 1 << 4;
    QTest::newRow("on the left line") << QPointF(0, 130) << 3 << 1;
    QTest::newRow("past the grid") << QPointF(900, 700) << 8 << 8;
}

void ToolPops::tableSize()
{
    QFETCH(QPointF, at);
    QFETCH(int, rows);
    QFETCH(int, columns);
    const QVariantMap size = eval(QStringLiteral("tableSize(%1, %2, 2)").arg(at.x()).arg(at.y())).toMap();
    QCOMPARE(size.value(QStringLiteral("rows")).toInt(), rows);
    QCOMPARE(size.value(QStringLiteral("columns")).toInt(), columns);
}

// Through the pops: the table button (shown with "using.table") opens the size grid, a click on
// its lower-right cell inserts an 8 × 8 table in one step and leaves the pop closed.
void ToolPops::tableFromTheLowerRightCell()
{
    eval(QStringLiteral("editor.toolbar.toggleToolPop(insertPop)"));
    eval(QStringLiteral("insertPop.toggleSubPop(insertPop.tablePop, insertPop.geoPop)"));
    QQuickItem *grid = itemNamed(QStringLiteral("tableGrid"));
    QVERIFY(grid);
    QTRY_VERIFY(grid->isVisible()
                && grid->mapRectToScene(QRectF(0, 0, grid->width(), grid->height())).width()
                       >= grid->width() - 0.5);
    clickAt(grid, QPointF(grid->width() - 2, grid->height() - 2));
    QTRY_COMPARE(itemCount(), 1);
    QCOMPARE(eval(QStringLiteral("item(0).type")).toInt(), int(MvModuleItem::TypeTable));
    QCOMPARE(eval(QStringLiteral("item(0).rowNodes.length")).toInt(), 8);
    QCOMPARE(eval(QStringLiteral("item(0).columnNodes.length")).toInt(), 8);
    QCOMPARE(m_stack->count(), 1);
    QCOMPARE(m_stack->undoTitle(), QStringLiteral("Insert table"));
    QCOMPARE(eval(QStringLiteral("editor.mode === MVLStyle.selectMode")).toBool(), true);
    QTRY_VERIFY(!eval(QStringLiteral("insertPop.visible")).toBool());
}

// A shape button of the shape pop: the item it inserts and what it must hold.
void ToolPops::shapes_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("check");
    QTest::newRow("cube") << "shape_cube" << int(MvModuleItem::TypeVectorImage) << "true";
    QTest::newRow("rectangle") << "shape_rectangle" << int(MvModuleItem::TypeRect)
                               << "item(0).lineWidth === 3";
    QTest::newRow("triangle") << "shape_triangle" << int(MvModuleItem::TypePolygon)
                              << "item(0).points.count === 4";  // closed: three corners, then the first again
    QTest::newRow("line") << "shape_line" << int(MvModuleItem::TypeLine)
                          << "item(0).lineCap === 0 && item(0).lineJoin === 0 && item(0).lineWidth === 3";
    QTest::newRow("oval") << "shape_Oval" << int(MvModuleItem::TypeOval) << "true";
    QTest::newRow("star") << "shape_star" << int(MvModuleItem::TypePolygon) << "true";
}

void ToolPops::shapes()
{
    QFETCH(QString, button);
    QFETCH(int, type);
    QFETCH(QString, check);
    eval(QStringLiteral("editor.toolbar.toggleToolPop(insertPop)"));
    click(QStringLiteral("shapesButton"));
    click(button);
    QTRY_COMPARE(itemCount(), 1);
    QCOMPARE(eval(QStringLiteral("item(0).type")).toInt(), type);
    QVERIFY2(eval(check).toBool(), qPrintable(check));
    QCOMPARE(m_stack->count(), 1);
    QCOMPARE(eval(QStringLiteral("editor.mode === MVLStyle.selectMode")).toBool(), true);
    QTRY_VERIFY(!eval(QStringLiteral("insertPop.visible || insertPop.geoPop.visible")).toBool());
}

// Hosting a room in which a member may edit takes the finger eraser away; the stroke-deleting
// eraser takes over as the current and the last eraser.
void ToolPops::fingerEraserWhileMembersMayEdit()
{
    eval(QStringLiteral("room(4, 0)"));
    eval(QStringLiteral("editor.toolbar.toggleToolPop(eraserPop)"));
    click(QStringLiteral("fingerEraserButton"));
    QCOMPARE(eval(QStringLiteral("editor.mode === MVLStyle.fingerEraserMode")).toBool(), true);
    QCOMPARE(eval(QStringLiteral("eraserPop.lastEraserMode === MVLStyle.fingerEraserMode")).toBool(), true);

    eval(QStringLiteral("Mirvale.cloud.editableCount = 1"));
    QCOMPARE(itemNamed(QStringLiteral("fingerEraserButton"))->isEnabled(), false);
    QCOMPARE(eval(QStringLiteral("editor.mode === MVLStyle.eraseMode")).toBool(), true);
    QCOMPARE(eval(QStringLiteral("eraserPop.lastEraserMode === MVLStyle.eraseMode")).toBool(), true);

    // With nobody allowed to edit again, it comes back.
    eval(QStringLiteral("Mirvale.cloud.editableCount = 0"));
    QCOMPARE(itemNamed(QStringLiteral("fingerEraserButton"))->isEnabled(), true);
}

void ToolPops::roomClientHasNoFingerEraserNorClearAll()
{
    eval(QStringLiteral("room(2, 0)"));
    eval(QStringLiteral("editor.toolbar.toggleToolPop(eraserPop)"));
    QTRY_VERIFY(itemNamed(QStringLiteral("strokeEraserButton"))->isVisible());
    QCOMPARE(itemNamed(QStringLiteral("fingerEraserButton"))->isVisible(), false);
    QCOMPARE(itemNamed(QStringLiteral("clearAllButton"))->isVisible(), false);
    // One button: 72 wide with a 10 gap on each side, at the style's scale.
    QCOMPARE(eval(QStringLiteral("eraserPop.width / MVLStyle.uiScaleFactor")).toReal(), 92.0);
}

void ToolPops::clearAllCancel()
{
    eval(QStringLiteral("editor.canvas.insertRect(Qt.rect(100, 100, 200, 100));"
                        "editor.canvas.insertRect(Qt.rect(400, 100, 200, 100))"));
    m_stack->clear();
    eval(QStringLiteral("editor.toolbar.toggleToolPop(eraserPop)"));
    click(QStringLiteral("clearAllButton"));
    QTRY_VERIFY(eval(QStringLiteral("eraserPop.clearDialog.opened")).toBool());
    QTRY_VERIFY(!eval(QStringLiteral("eraserPop.visible")).toBool());
    click(QStringLiteral("clearAllCancel"));
    QTRY_VERIFY(!eval(QStringLiteral("eraserPop.clearDialog.visible")).toBool());
    QCOMPARE(itemCount(), 2);
    QCOMPARE(m_stack->count(), 0);
}

// OK empties the page in one "Delete all" step and goes back to the last pen; undo brings the
// items back.
void ToolPops::clearAllOk()
{
    eval(QStringLiteral("editor.mode = MVLStyle.brushMode"));
    eval(QStringLiteral("editor.canvas.insertRect(Qt.rect(100, 100, 200, 100));"
                        "editor.canvas.insertRect(Qt.rect(400, 100, 200, 100))"));
    eval(QStringLiteral("editor.mode = MVLStyle.eraseMode"));
    m_stack->clear();
    eval(QStringLiteral("editor.toolbar.toggleToolPop(eraserPop)"));
    click(QStringLiteral("clearAllButton"));
    QTRY_VERIFY(eval(QStringLiteral("eraserPop.clearDialog.opened")).toBool());
    click(QStringLiteral("clearAllOk"));
    QTRY_COMPARE(itemCount(), 0);
    QCOMPARE(m_stack->count(), 1);
    QCOMPARE(m_stack->undoTitle(), QStringLiteral("Delete all"));
    QCOMPARE(eval(QStringLiteral("editor.mode === MVLStyle.brushMode")).toBool(), true);
    m_stack->undo();
    QCOMPARE(itemCount(), 2);
}

// The toolbox shows a tool only where it works: the stationery, the lesson clocks, the score
// board, the spinner wheel, the team post, the spotlight and the browser always, the scientific calculator when
// one is installed (here it is); the math input panel and the other classroom widgets not while
// they are not part of the program.
void ToolPops::toolboxHidesToolsThatDoNotWorkHere_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("shown");
    for (const char *name : {"rulerButton", "protractorButton", "compassButton", "setSquareButton",
                             "calculatorButton", "scientificCalculatorButton", "scoreboardButton",
                             "spinnerButton", "timerButton", "stopwatchButton", "teamPostButton",
                             "spotlightButton", "browserButton", "drawButton",
                             "transparentCanvasButton"})
        QTest::newRow(name) << QString::fromLatin1(name) << true;
    for (const char *name : {"mathInputButton"})
        QTest::newRow(name) << QString::fromLatin1(name) << false;
}

void ToolPops::toolboxHidesToolsThatDoNotWorkHere()
{
    QFETCH(QString, button);
    QFETCH(bool, shown);
    QTRY_VERIFY(eval(QStringLiteral("!!toolsPop")).toBool());
    eval(QStringLiteral("editor.toolbar.toggleToolPop(toolsPop)"));
    QTRY_VERIFY(itemNamed(QStringLiteral("rulerButton"))->isVisible());
    QCOMPARE(itemNamed(button)->isVisible(), shown);
    click(QStringLiteral("rulerButton"));
    QTRY_VERIFY(!eval(QStringLiteral("toolsPop.visible")).toBool());
    QCOMPARE(QmlWarnings::instance().take(), QStringList());
}

// The classroom widgets that are part of the program open from the toolbox as large cards.
void ToolPops::toolboxOpensWidgets_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("widget");
    QTest::newRow("score board") << QStringLiteral("scoreboardButton") << QStringLiteral("scoreboard");
    QTest::newRow("spinner wheel") << QStringLiteral("spinnerButton") << QStringLiteral("spinnerWheel");
}

void ToolPops::toolboxOpensWidgets()
{
    QFETCH(QString, button);
    QFETCH(QString, widget);
    const QString tool = QStringLiteral("editor.interactiveViews.") + widget;
    QTRY_VERIFY(eval(QStringLiteral("!!toolsPop")).toBool());
    eval(QStringLiteral("editor.toolbar.toggleToolPop(toolsPop)"));
    QTRY_VERIFY(itemNamed(button)->isVisible());
    click(button);
    QTRY_VERIFY(eval(tool + QStringLiteral(".visible && ") + tool + QStringLiteral(".isLargeView")).toBool());
    QTRY_VERIFY(!eval(QStringLiteral("toolsPop.visible")).toBool());
    eval(QStringLiteral("editor.interactiveViews.closeAllTools()"));
    QVERIFY(!eval(tool + QStringLiteral(".visible")).toBool());
}

// A pop is as large as the buttons it shows: each lies inside it, none is left out.
void ToolPops::shownButtonsFitTheirPop_data()
{
    QTest::addColumn<QString>("pop");
    QTest::newRow("insert pop, table offered") << "insertPop";
    QTest::newRow("toolbox") << "toolsPop";
}

void ToolPops::shownButtonsFitTheirPop()
{
    QFETCH(QString, pop);
    QTRY_VERIFY(eval(QStringLiteral("!!%1").arg(pop)).toBool());
    eval(QStringLiteral("editor.toolbar.toggleToolPop(%1)").arg(pop));
    auto *item = eval(pop).value<QQuickItem *>();
    QVERIFY(item);
    QTRY_VERIFY(item->isVisible() && qFuzzyCompare(item->scale(), 1.0));
    QQuickItem *grid = nullptr;
    for (QQuickItem *child : item->childItems()) {
        if (QByteArray(child->metaObject()->className()).contains("Grid"))
            grid = child;
    }
    QVERIFY(grid);
    const QRectF bounds(0, 0, item->width(), item->height());
    int shown = 0;
    for (QQuickItem *button : grid->childItems()) {
        if (!button->isVisible())
            continue;
        ++shown;
        const QRectF place = button->mapRectToItem(item, QRectF(0, 0, button->width(), button->height()));
        QVERIFY2(bounds.adjusted(-0.5, -0.5, 0.5, 0.5).contains(place),
                 qPrintable(button->objectName() + QStringLiteral(" lies outside its pop")));
    }
    QCOMPARE(item->property("visibleButtonCount").toInt(), shown);
    eval(QStringLiteral("editor.toolbar.closeAllPop()"));
}

QTEST_MAIN(ToolPops)
#include "tst_toolpops.moc"
