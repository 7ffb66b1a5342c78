#include "MvCanvasView.h"
#include "MvItemModel.h"
#include "MvItemModelList.h"
#include "MvModuleItem.h"
#include "MvPageModel.h"
#include "QmlWarnings.h"
#include "RecordingCoordinator.h"
#include "TestAppContext.h"
#include "XCommandStack.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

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
    void toolboxHidesToolsThatDoNotWorkHere();

private:
    QVariant eval(const QString &script);
    QQuickItem *itemNamed(const QString &name) const;
    void click(const QString &name);
    void clickAt(QQuickItem *item, QPointF at);
    MvPageModel *page() const { return m_canvas->pageModel(); }
    int itemCount() const { return page() ? page()->items()->count() : -1; }

    QTemporaryDir m_home;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QObject *m_root = nullptr;
    MvCanvasView *m_canvas = nullptr;
    XCommandStack *m_stack = nullptr;
    RecordingCoordinator *m_coordinator = nullptr;
};

static const char *kHarness = R"(
import QtQuick
import Mirvale
import "qrc:/qml/Mirvale/Toolbars/MVLToolPopRules.js" as PopRules

Item {
    id: root
    width: 1920
    height: 1080
    property alias editor: _editor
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

    MirvaleModule { id: _module }
    MVLEditor {
        id: _editor
        anchors.fill: parent
        module: _module
    }
    Component.onCompleted: {
        Mirvale.module = _module
        Mirvale.editor = _editor
        Mirvale.canvas = _editor.canvas
        Mirvale.selection = _editor.selection
    }
}
)";

QVariant ToolPops::eval(const QString &script)
{
    QQmlExpression expression(qmlContext(m_root), m_root, script);
    const QVariant result = expression.evaluate();
    if (expression.hasError())
        qWarning().noquote() << "script failed:" << script << expression.error().toString();
    return result;
}

static QQuickItem *findNamed(QQuickItem *root, const QString &name)
{
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = findNamed(child, name))
            return found;
    }
    return nullptr;
}

QQuickItem *ToolPops::itemNamed(const QString &name) const
{
    return findNamed(m_window->contentItem(), name);
}

void ToolPops::clickAt(QQuickItem *item, QPointF at)
{
    QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, item->mapToScene(at).toPoint());
}

// A real click in the middle of a shown item, once its pop has fully opened.
void ToolPops::click(const QString &name)
{
    QQuickItem *item = itemNamed(name);
    QVERIFY2(item, qPrintable(name));
    QTRY_VERIFY2(item->isVisible() && item->isEnabled(), qPrintable(name));
    QTRY_VERIFY2(item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).width()
                     >= item->width() - 0.5,
                 qPrintable(name));
    clickAt(item, QPointF(item->width() / 2, item->height() / 2));
}

void ToolPops::initTestCase()
{
    QVERIFY(m_home.isValid());
    installTestAppContext(m_home.path());
    // The table button is an option of the device; this one offers it.
    XEnvironment::setVar(QStringLiteral("using.table"), true);
    QmlWarnings::instance().install();

    m_engine = std::make_unique<QQmlEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:///qml"));
    QQmlComponent component(m_engine.get());
    component.setData(kHarness, QUrl(QStringLiteral("qrc:/tst_toolpops/Harness.qml")));
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));

    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(1920, 1080);
    m_root = component.create();
    QVERIFY2(m_root, qPrintable(component.errorString()));
    qobject_cast<QQuickItem *>(m_root)->setParentItem(m_window->contentItem());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));

    auto *editor = m_root->property("editor").value<QQuickItem *>();
    QVERIFY(editor);
    m_canvas = qobject_cast<MvCanvasView *>(editor->property("canvas").value<QObject *>());
    QVERIFY(m_canvas);
    m_stack = qobject_cast<XCommandStack *>(editor->property("commandStack").value<QObject *>());
    QVERIFY(m_stack);
    m_coordinator = new RecordingCoordinator(m_canvas);
    m_canvas->setCoordinator(m_coordinator);
}

void ToolPops::cleanupTestCase()
{
    delete m_root;
    m_root = nullptr;
    m_window.reset();
    m_engine.reset();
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
    QTest::mouseMove(m_window.get(), QPoint(2, 2));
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

// The scientific calculator and the math input panel show only while their tools report that
// they work here; the other tools always show.
void ToolPops::toolboxHidesToolsThatDoNotWorkHere()
{
    eval(QStringLiteral("editor.toolbar.toggleToolPop(toolsPop)"));
    QTRY_VERIFY(itemNamed(QStringLiteral("rulerButton"))->isVisible());
    const bool calculator = eval(QStringLiteral("editor.toolsView.isScientificCalculatorAvailable === true")).toBool();
    const bool math = eval(QStringLiteral("!!editor.toolsView.mathInputControl"
                                          " && editor.toolsView.mathInputControl.isAvailable === true")).toBool();
    QCOMPARE(itemNamed(QStringLiteral("scientificCalculatorButton"))->isVisible(), calculator);
    QCOMPARE(itemNamed(QStringLiteral("mathInputButton"))->isVisible(), math);
    click(QStringLiteral("rulerButton"));
    QTRY_VERIFY(!eval(QStringLiteral("toolsPop.visible")).toBool());
}

QTEST_MAIN(ToolPops)
#include "tst_toolpops.moc"
