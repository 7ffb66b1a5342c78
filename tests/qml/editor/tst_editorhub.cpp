#include "EditorHarness.h"
#include "LoopbackHttpServer.h"
#include "MvCanvasView.h"
#include "MvItemModel.h"
#include "MvItemModelList.h"
#include "MvPageModel.h"
#include "MvShapeModel.h"
#include "MvSceneModel.h"
#include "QmlWarnings.h"
#include "RecordingCoordinator.h"
#include "TestAppContext.h"
#include "WebEngineTestMain.h"
#include "XCommandStack.h"

#include <QImage>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

// The editor hub as the workspace creates it (the real registry, canvas, stubs of the later
// components and the transfer helper) in an offscreen window, with a recording coordinator on
// its canvas. Each edit is driven through the editor's own functions, as toolbars and keys do.
class EditorHub : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void loadsWithoutWarnings();
    void speechEngineAfterTheFrame();
    void camerasFoundOnOpeningAreNoPlug();
    void editFunctions_data();
    void editFunctions();
    void insertPageBackground_data();
    void insertPageBackground();
    void emptyTextOpensTheTextEditor();
    void shapeTags_data();
    void shapeTags();
    void imageCopy();
    void failedImageCopyLeavesNothing();
    void refusedTryDoesNothing();
    void navigationRule_data();
    void navigationRule();
    void lossOfControl();
    void memberNameIsPlainText();
    void defaultViewRect();
    void modeTable_data();
    void modeTable();
    void ocrResult();
    void stripReorderIsOneMove();
    void spotlightClosesAndGivesTheBoardBack();
    void teamPostPillStandsForTheSplitWhiteboard();
    void pageNavigatorsHideTogether();

private:
    QVariant eval(const QString &script) const { return m_harness.eval(script); }
    MvPageModel *page() const { return m_canvas->pageModel(); }
    int itemCount() const { return page() ? page()->items()->count() : -1; }
    MvItemModel *item(int at) const { return page()->items()->at(at); }
    // Only the room notifications, in call order.
    QStringList notifications() const { return m_harness.notifications(); }
    QUrl writePng(const QString &name, QSize size);
    // A room as the editor reads it, with writable state.
    void installRoom(const QString &extra = QString());

    QTemporaryDir m_home;
    QTemporaryDir m_files;
    EditorHarness m_harness;
    QQuickWindow *m_window = nullptr;
    QObject *m_root = nullptr;
    QQuickItem *m_editor = nullptr;
    MvCanvasView *m_canvas = nullptr;
    XCommandStack *m_stack = nullptr;
    RecordingCoordinator *m_coordinator = nullptr;
    QStringList m_loadWarnings;
};

static const char *kRootMembers = R"(
    property url pictureUrl
)";

// The items under `root` (in the item tree) with that object name.
static QList<QQuickItem *> itemsNamed(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> found;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (child->objectName() == name)
            found.append(child);
        found.append(itemsNamed(child, name));
    }
    return found;
}

QUrl EditorHub::writePng(const QString &name, QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    const QString path = m_files.filePath(name);
    if (!image.save(path))
        return {};
    return QUrl::fromLocalFile(path);
}

void EditorHub::installRoom(const QString &extra)
{
    eval(QStringLiteral(R"(editor.cloud = Qt.createQmlObject('
        import QtQuick
        QtObject {
            property int mode: 0
            property bool isActive: mode !== 0
            property bool isReadOnly: false
            property bool isSuspended: false
            property bool isUsingScreenFollow: false
            property bool isUsingUserMark: false
            property string memberId: "me"
            property var members: ({})
            property var marks: []
            signal userMarksChanged()
            function member(id) { return members[id] ?? null }
            function clientName(id) { return members[id] ? members[id].clientName : "" }
            function userMarksForPage(page) { return marks }
            function refreshUserMarks() { userMarksChanged() }
            function uploadFile(url, mimeType, callback) { callback(false) }
            function notifyUpdatePage(page, flag) {}
            %1
        }', root, "room"))").arg(extra));
}

void EditorHub::initTestCase()
{
    QVERIFY(m_home.isValid());
    QVERIFY(m_files.isValid());
    installTestAppContext(m_home.path());
    QmlWarnings::instance().install();

    QVERIFY2(m_harness.load(QStringLiteral("tst_editorhub"), QStringLiteral("import Mirvale.Multimedia"),
                            QString::fromLatin1(kRootMembers)),
             qPrintable(m_harness.errorString()));
    QTest::qWait(50);
    // The sound system's complaint on machines without one is not the QML's, nor are the web
    // engine module's own complaints about its value types as it registers them.
    for (const QString &warning : QmlWarnings::instance().take()) {
        const bool webEngineRegistration = warning.startsWith(QLatin1String("QWebEngine"))
            && warning.contains(QLatin1String("is neither a QObject, nor default- and copy-constructible"));
        if (!warning.startsWith(QLatin1String("PulseAudioService")) && !webEngineRegistration)
            m_loadWarnings.append(warning);
    }
    m_window = m_harness.window();
    m_root = m_harness.root();
    m_editor = m_harness.editor();
    m_canvas = m_harness.canvas();
    m_stack = m_harness.stack();
    m_coordinator = m_harness.coordinator();
}

void EditorHub::cleanupTestCase()
{
    m_harness.unload();
}

// Every test starts on a fresh scene with one page, nothing to undo and nothing recorded.
void EditorHub::init()
{
    eval(QStringLiteral("editor.cloud = null"));
    eval(QStringLiteral("editor.resetScene()"));
    eval(QStringLiteral("editor.mode = MVLStyle.selectMode"));
    m_coordinator->setAnswer(RecordingCoordinator::Answer::Grant);
    m_coordinator->setIsActive(false);
    QTRY_VERIFY(m_canvas->sceneModel() && m_canvas->pageModel());
    m_stack->clear();
    m_coordinator->clear();
    QmlWarnings::instance().take();
}

void EditorHub::loadsWithoutWarnings()
{
    QVERIFY2(m_loadWarnings.isEmpty(), qPrintable(m_loadWarnings.join(QLatin1Char('\n'))));
    // The children the rest of the QML reaches through the editor are there.
    for (const char *name : {"toolbar", "presentationToolbar", "textEditor", "memoEditor",
                             "imageEditor", "toolsView", "interactiveViews", "navigatorView",
                             "memberListView", "hostRoomIdView", "urlInputPop", "transfer",
                             "mediaVolumeController", "mediaRateController"}) {
        QVERIFY2(m_editor->property(name).value<QObject *>(), name);
    }
    // The web view, the split whiteboard and the spotlight are not made until asked for: the
    // start does not touch the network.
    QCOMPARE(eval(QStringLiteral("editor.browser.active")).toBool(), false);
    QCOMPARE(eval(QStringLiteral("editor.browser.item")).value<QObject *>(), nullptr);
    QCOMPARE(eval(QStringLiteral("editor.splittedWhiteboard.active")).toBool(), false);
    QCOMPARE(eval(QStringLiteral("editor.spotlight.active")).toBool(), false);
    // Neither the stationery nor the toolbar's shared dialogs, file dialogs and conversion pop
    // are made before their first use.
    QCOMPARE(eval(QStringLiteral(
                      "(function() { const bar = editor.toolBar; const made = {"
                      "  ruler: editor.toolsView.ruler, protractor: editor.toolsView.protractor,"
                      "  compass: editor.toolsView.compass, setSquare: editor.toolsView.setSquare,"
                      "  calculator: editor.toolsView.calculator, dialogs: bar.dialogs.dialogSet,"
                      "  saveDialog: bar.fileFlows.saveDialog, formatQuestion: bar.fileFlows.formatQuestion,"
                      "  importPickers: bar.importFlows.pickers, cancelPop: bar.importFlows.cancelPop };"
                      "  return Object.keys(made).filter(name => made[name] !== null).join(' ') })()"))
                 .toString(),
             QString());
    QCOMPARE(eval(QStringLiteral("editor.canvas.tools.length")).toInt(), 0);
    QVERIFY(m_canvas->sceneModel());
    QCOMPARE(m_canvas->pageCount(), 1);
}

// The speech engine is made once the window has shown a frame, not with the editor; ttsNow()
// hands out that same engine, which carries the text the text bar reads.
void EditorHub::speechEngineAfterTheFrame()
{
    m_window->update();
    QTRY_VERIFY(m_editor->property("tts").value<QObject *>());
    QObject *tts = m_editor->property("tts").value<QObject *>();
    QCOMPARE(eval(QStringLiteral("editor.ttsNow()")).value<QObject *>(), tts);
    eval(QStringLiteral("editor.ttsNow().text = 'read me'"));
    QCOMPARE(tts->property("text").toString(), QStringLiteral("read me"));
    QVERIFY(tts->metaObject()->indexOfMethod("say(QString)") >= 0);
}

// The cameras the media devices list as they open are the editor's starting list, not a camera
// plugged in; a later list with one camera more is, and the toolbar asks whether to show it.
void EditorHub::camerasFoundOnOpeningAreNoPlug()
{
    // The real devices are open, so their own first list cannot come in between.
    QVERIFY(eval(QStringLiteral("MVLMultimedia.devicesNow() !== null")).toBool());
    QCOMPARE(eval(QStringLiteral("editor.toolBar.warningDialog.opened")).toBool(), false);
    const QString a = QStringLiteral("({ id: 'cam-a', description: 'A' })");
    const QString b = QStringLiteral("({ id: 'cam-b', description: 'B' })");
    const QString ids = QStringLiteral("editor.availableCameras.map(c => c.id).join(',')");

    // As the devices open: the list found, then published.
    eval(QStringLiteral("MVLMultimedia.camerasFound([%1]); MVLMultimedia.availableCameras = [%1]").arg(a));
    QCOMPARE(eval(ids).toString(), QStringLiteral("cam-a"));
    QTest::qWait(50);
    QCOMPARE(eval(QStringLiteral("editor.toolBar.warningDialog.opened")).toBool(), false);

    // Plugged in later: the question, whose "OK" shows the camera window on that camera.
    QCOMPARE(eval(QStringLiteral("editor.interactiveViews.cameraView.isAvailable")).toBool(), true);
    eval(QStringLiteral("MVLMultimedia.availableCameras = [%1, %2]").arg(a, b));
    QCOMPARE(eval(ids).toString(), QStringLiteral("cam-a,cam-b"));
    QTRY_COMPARE(eval(QStringLiteral("editor.toolBar.warningDialog.opened")).toBool(), true);
    QCOMPARE(eval(QStringLiteral("editor.toolBar.dialogs.shown.objectName")).toString(),
             QStringLiteral("toolBarOpenCameraDialog"));
    QCOMPARE(eval(QStringLiteral("editor.toolBar.warningDialog.text")).toString(),
             QStringLiteral("Do you want to display external camera source?"));
    eval(QStringLiteral("editor.toolBar.dialogs.shown.accepted()"));
    QTRY_VERIFY(eval(QStringLiteral("editor.interactiveViews.cameraView.visible")).toBool());
    QCOMPARE(eval(QStringLiteral("editor.interactiveViews.cameraView.view.chosenDeviceId")).toString(),
             QStringLiteral("cam-b"));
    eval(QStringLiteral("editor.interactiveViews.cameraView.close()"));
    QTRY_VERIFY(!eval(QStringLiteral("editor.interactiveViews.cameraView.visible")).toBool());

    eval(QStringLiteral("editor.toolBar.warningDialog.close()"));
    eval(QStringLiteral("MVLMultimedia.availableCameras ="
                        " MVLMultimedia.filterCameras(MVLMultimedia.devices.videoInputs, Qt.platform.os)"));
    QTRY_COMPARE(eval(QStringLiteral("editor.toolBar.warningDialog.visible")).toBool(), false);
}

// One row per edit: what is set up first (not recorded), the edit, the title of the one command
// it leaves (empty: none), and the room notifications on do, undo and redo.
void EditorHub::editFunctions_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("onDo");
    QTest::addColumn<QStringList>("onUndo");
    QTest::addColumn<QStringList>("onRedo");
    QTest::addColumn<QString>("after");  // a check on the state after the edit; true when held

    const QString twoPages = QStringLiteral("editor.canvas.insertPage(-1); editor.canvas.pageIndex = 0");
    const QString twoRects = QStringLiteral(
        "editor.canvas.insertRect(Qt.rect(100, 100, 200, 100));"
        "editor.canvas.insertRect(Qt.rect(400, 100, 200, 100));");
    const QString selectBoth = twoRects + QStringLiteral("editor.canvas.trySelectAll()");
    const QString selectTop = twoRects + QStringLiteral(
        "editor.canvas.trySelectItems([editor.canvas.pageModel.items.model[1]])");
    const QStringList none;
    const QStringList insertPage{QStringLiteral("notifyInsertPage")};
    const QStringList deletePage{QStringLiteral("notifyDeletePage")};
    const QStringList insertItems{QStringLiteral("notifyInsertItems")};
    const QStringList deleteItems{QStringLiteral("notifyDeleteItems")};
    const QStringList updateItems{QStringLiteral("notifyUpdateItems")};

    QTest::newRow("insertPage() appends and shows it")
        << twoPages << "editor.insertPage()" << "Insert page" << insertPage << deletePage
        << insertPage << "editor.pageCount === 3 && editor.pageIndex === 2";
    QTest::newRow("insertPage(at) shows it")
        << twoPages << "editor.insertPage(1)" << "Insert page" << insertPage << deletePage
        << insertPage << "editor.pageCount === 3 && editor.pageIndex === 1";
    QTest::newRow("selectPage(current) does nothing")
        << twoPages << "editor.selectPage(0)" << "" << none << none << none
        << "editor.pageIndex === 0";
    QTest::newRow("selectPage(other)")
        << twoPages << "editor.selectPage(1)" << "Change page" << none << none << none
        << "editor.pageIndex === 1";
    QTest::newRow("movePage(from, from) does nothing")
        << twoPages << "editor.movePage(1, 1)" << "" << none << none << none << "true";
    QTest::newRow("movePage")
        << twoPages << "editor.movePage(0, 1)" << "Move page"
        << QStringList{QStringLiteral("notifyUpdatePage")}
        << QStringList{QStringLiteral("notifyUpdatePage")}
        << QStringList{QStringLiteral("notifyUpdatePage")} << "editor.pageIndex === 1";
    QTest::newRow("duplicatePage")
        << twoPages << "editor.duplicatePage(0, 1)" << "Duplicate page" << insertPage
        << deletePage << insertPage << "editor.pageCount === 3 && editor.pageIndex === 1";
    QTest::newRow("deletePage")
        << twoPages << "editor.deletePage(1)" << "Delete page" << deletePage << insertPage
        << deletePage << "editor.pageCount === 1";
    QTest::newRow("insertText")
        << "" << "editor.insertText('hello')" << "Insert text" << insertItems << deleteItems
        << insertItems
        << "editor.canvas.pageModel.items.model[0].isContentValid"
           " && editor.canvas.pageModel.items.model[0].font.pixelSize === 36";
    QTest::newRow("insertText replacing the selection")
        << selectBoth << "editor.insertText('hello', {}, true)" << "Insert text"
        << QStringList{QStringLiteral("notifyDeleteItems"), QStringLiteral("notifyInsertItems")}
        << QStringList{QStringLiteral("notifyDeleteItems"), QStringLiteral("notifyInsertItems")}
        << QStringList{QStringLiteral("notifyDeleteItems"), QStringLiteral("notifyInsertItems")}
        << "editor.canvas.pageModel.items.count === 1";
    QTest::newRow("insertMemo")
        << "" << "editor.insertMemo('note')" << "Insert memo" << insertItems << deleteItems
        << insertItems
        << "editor.canvas.pageModel.items.model[0].width === MVLStyle.memoSize";
    QTest::newRow("insertTable")
        << "" << "editor.insertTable(2, 3)" << "Insert table" << insertItems << deleteItems
        << insertItems << "editor.canvas.pageModel.items.count === 1";
    QTest::newRow("insertBookmark selects the select mode")
        << "" << "editor.mode = MVLStyle.penMode; editor.insertBookmark('https://example.org/')"
        << "Insert bookmark" << insertItems << deleteItems << insertItems
        << "editor.mode === MVLStyle.selectMode";
    QTest::newRow("moveSelectedItems")
        << selectBoth << "editor.moveSelectedItems(20, 0)" << "Move selection" << updateItems
        << updateItems << updateItems
        << "editor.canvas.pageModel.items.model[0].x === 120";
    QTest::newRow("deleteSelectedItems")
        << selectBoth << "editor.deleteSelectedItems()" << "Delete selection" << deleteItems
        << insertItems << deleteItems << "editor.canvas.pageModel.items.count === 0";
    const QStringList resetPage{QStringLiteral("notifyResetPage")};
    QTest::newRow("deleteAllItems")
        << twoRects << "editor.deleteAllItems()" << "Delete all" << resetPage << insertItems
        << resetPage << "editor.canvas.pageModel.items.count === 0";
    QTest::newRow("lockSelectedItems")
        << selectBoth << "editor.lockSelectedItems()" << "Lock selection" << updateItems
        << updateItems << updateItems
        << "editor.canvas.pageModel.items.model[0].isLocked";
    QTest::newRow("flip forward of the top item changes nothing")
        << selectTop << "editor.flipSelectedItemsForward()" << "" << none << none << none
        << "true";
    QTest::newRow("flip backward of the top item")
        << selectTop << "editor.flipSelectedItemsBackward()" << "Flip selection backward"
        << updateItems << updateItems << updateItems << "true";
    QTest::newRow("groupSelectedItems")
        << selectBoth << "editor.groupSelectedItems()" << "Group selection"
        << QStringList{QStringLiteral("notifyGroupItems")}
        << QStringList{QStringLiteral("notifyUngroupItems")}
        << QStringList{QStringLiteral("notifyGroupItems")}
        << "editor.isSelectedItemsInOneGroup()";
}

void EditorHub::editFunctions()
{
    QFETCH(QString, setup);
    QFETCH(QString, edit);
    QFETCH(QString, title);
    QFETCH(QStringList, onDo);
    QFETCH(QStringList, onUndo);
    QFETCH(QStringList, onRedo);
    QFETCH(QString, after);

    if (!setup.isEmpty())
        eval(setup);
    QTest::qWait(20);
    m_stack->clear();
    m_coordinator->clear();
    const int pageBefore = m_canvas->pageIndex();

    eval(edit);
    QTest::qWait(20);
    QCOMPARE(m_stack->count(), title.isEmpty() ? 0 : 1);
    if (!title.isEmpty())
        QCOMPARE(m_stack->undoTitle(), title);
    QCOMPARE(notifications(), onDo);
    QVERIFY2(eval(after).toBool(), qPrintable(after));
    const int pageAfter = m_canvas->pageIndex();
    if (title.isEmpty())
        return;

    m_coordinator->clear();
    m_stack->undo();
    QCOMPARE(notifications(), onUndo);
    QCOMPARE(m_canvas->pageIndex(), pageBefore);

    m_coordinator->clear();
    m_stack->redo();
    QCOMPARE(notifications(), onRedo);
    QCOMPARE(m_canvas->pageIndex(), pageAfter);
    QVERIFY2(eval(after).toBool(), qPrintable(after));
}

// A page inserted right after the current one takes its background; anywhere else the canvas's
// default colour, no style and no picture.
void EditorHub::insertPageBackground_data()
{
    QTest::addColumn<int>("at");
    QTest::addColumn<bool>("copies");
    QTest::newRow("right after the current page") << 1 << true;
    QTest::newRow("at the end, not next to it") << -1 << false;
    QTest::newRow("before it") << 0 << false;
}

void EditorHub::insertPageBackground()
{
    QFETCH(int, at);
    QFETCH(bool, copies);
    eval(QStringLiteral("editor.canvas.insertPage(-1); editor.canvas.pageIndex = 0"));
    const QUrl picture = writePng(QStringLiteral("background.png"), QSize(64, 36));
    MvPageModel *current = page();
    current->setBackgroundColor(QColor(QStringLiteral("#336699")));
    current->setBackgroundStyle(MvPageModel::StyleGrid);
    current->setBackgroundImage(picture);

    eval(QStringLiteral("editor.insertPage(%1)").arg(at));
    MvPageModel *inserted = page();
    QVERIFY(inserted != current);
    QCOMPARE(m_canvas->pageCount(), 3);
    if (copies) {
        QCOMPARE(inserted->backgroundColor(), QColor(QStringLiteral("#336699")));
        QCOMPARE(inserted->backgroundStyle(), MvPageModel::StyleGrid);
        QCOMPARE(inserted->backgroundImage(), picture);
    } else {
        QCOMPARE(inserted->backgroundColor(), m_canvas->defaultBackgroundColor());
        QCOMPARE(inserted->backgroundStyle(), MvPageModel::StyleNone);
        QVERIFY(inserted->backgroundImage().isEmpty());
    }
}

void EditorHub::emptyTextOpensTheTextEditor()
{
    eval(QStringLiteral("editor.mode = MVLStyle.textMode; editor.insertText('')"));
    QCOMPARE(itemCount(), 1);
    QCOMPARE(item(0)->property("isContentValid").toBool(), false);
    QVERIFY(eval(QStringLiteral("editor.textEditor.isOpened")).toBool());
    QCOMPARE(eval(QStringLiteral("editor.textEditor.model")).value<QObject *>(), item(0));
    // Closing it in the text mode returns to the select mode.
    eval(QStringLiteral("editor.textEditor.close()"));
    QTRY_COMPARE(eval(QStringLiteral("editor.mode === MVLStyle.selectMode")).toBool(), true);
}

void EditorHub::shapeTags_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("type");        // -1: nothing inserted
    QTest::addColumn<int>("corners");     // of a polygon; -1: not checked
    QTest::addColumn<QString>("fileName");
    QTest::newRow("oval") << "editor.insertShape('oval', 0, {})" << int(MvModuleItem::TypeOval) << -1 << "";
    QTest::newRow("polygon 4 is a rectangle") << "editor.insertShape('polygon', 4, {})"
                                              << int(MvModuleItem::TypeRect) << -1 << "";
    QTest::newRow("polygon 6") << "editor.insertShape('polygon', 6, {})"
                               << int(MvModuleItem::TypePolygon) << 6 << "";
    QTest::newRow("preset star") << "editor.insertShape('star', 0, {})"
                                 << int(MvModuleItem::TypePolygon) << -1 << "";
    QTest::newRow("drawing of the shape library") << "editor.insertShape('cube', 0, {})"
                                                  << int(MvModuleItem::TypeVectorImage) << -1
                                                  << "cube.svg";
    QTest::newRow("polygon data") << "editor.insertShape([Qt.point(0, 0), Qt.point(100, 0), Qt.point(50, 80)], -1, {})"
                                  << int(MvModuleItem::TypePolygon) << 3 << "";
    QTest::newRow("unknown tag") << "editor.insertShape('nosuchshape', 0, {})" << -1 << -1 << "";
    QTest::newRow("tag that is a path") << "editor.insertShape('../../x', 0, {})" << -1 << -1 << "";
}

void EditorHub::shapeTags()
{
    QFETCH(QString, call);
    QFETCH(int, type);
    QFETCH(int, corners);
    QFETCH(QString, fileName);

    eval(call);
    const QStringList warnings = QmlWarnings::instance().take();
    if (type < 0) {
        QCOMPARE(itemCount(), 0);
        QCOMPARE(m_stack->count(), 0);
        QVERIFY2(warnings.join(QLatin1Char('\n')).contains(QLatin1String("un-supported tag: ")),
                 qPrintable(warnings.join(QLatin1Char('\n'))));
        return;
    }
    QCOMPARE(itemCount(), 1);
    QCOMPARE(m_stack->count(), 1);
    QCOMPARE(int(item(0)->type()), type);
    QVERIFY(eval(QStringLiteral("editor.selection.count === 1")).toBool());
    if (corners >= 0) {
        const QList<QPointF> points = eval(QStringLiteral(
            "editor.canvas.pageModel.items.model[0].points.points")).value<QList<QPointF>>();
        const bool closed = points.size() > 1 && points.first() == points.last();
        QCOMPARE(points.size() - (closed ? 1 : 0), corners);
    }
    if (!fileName.isEmpty())
        QCOMPARE(item(0)->property("fileName").toString(), fileName);
}

// A picture is copied into the application's folders, scaled to the item, and the item points
// at the copy; one undo takes the whole insertion back.
void EditorHub::imageCopy()
{
    const QUrl picture = writePng(QStringLiteral("photo.png"), QSize(400, 300));
    eval(QStringLiteral("editor.insertImage('%1', {})").arg(picture.toString()));
    QCOMPARE(itemCount(), 1);
    MvItemModel *image = item(0);
    QTRY_VERIFY(image->property("isContentValid").toBool());
    const QUrl copy = image->property("url").toUrl();
    QVERIFY(copy.isLocalFile());
    QVERIFY(copy != picture);
    QVERIFY(QFileInfo::exists(copy.toLocalFile()));
    QCOMPARE(m_stack->count(), 1);
    QCOMPARE(m_stack->undoTitle(), QStringLiteral("Insert image"));
    m_stack->undo();
    QCOMPARE(itemCount(), 0);
    QVERIFY(!m_stack->canUndo());
}

// A copy that fails takes the insertion back: no item whose picture is not ours stays, and
// nothing is left to undo.
void EditorHub::failedImageCopyLeavesNothing()
{
    // A picture that is gone by the time it is copied (a removed stick, a deleted file).
    const QString notAPicture = m_files.filePath(QStringLiteral("gone.png"));

    eval(QStringLiteral("editor.insertImage('%1', {})")
             .arg(QUrl::fromLocalFile(notAPicture).toString()));
    QTRY_COMPARE(itemCount(), 0);
    QCOMPARE(m_stack->count(), 0);
    QVERIFY(!m_stack->canUndo());
    const QString warnings = QmlWarnings::instance().take().join(QLatin1Char('\n'));
    QVERIFY2(warnings.contains(QLatin1String("Insert image failed, since file copied failed.")),
             qPrintable(warnings));
    eval(QStringLiteral("editor.toolBar.warningDialog.close()"));
}

void EditorHub::refusedTryDoesNothing()
{
    eval(QStringLiteral("editor.canvas.insertRect(Qt.rect(100, 100, 200, 100));"
                        "editor.canvas.trySelectAll()"));
    m_stack->clear();
    m_coordinator->clear();
    m_coordinator->setAnswer(RecordingCoordinator::Answer::Refuse);
    for (const char *edit : {"editor.deleteSelectedItems()", "editor.moveSelectedItems(20, 0)",
                             "editor.lockSelectedItems()", "editor.deleteAllItems()",
                             "editor.deletePage(0)"}) {
        eval(QString::fromLatin1(edit));
        QVERIFY2(m_stack->count() == 0, edit);
    }
    QCOMPARE(itemCount(), 1);
    QCOMPARE(item(0)->property("x").toReal(), 100.0);
    QCOMPARE(item(0)->property("isLocked").toBool(), false);
    QCOMPARE(m_canvas->pageCount(), 1);
    QVERIFY(notifications().isEmpty());
    QVERIFY(m_coordinator->hooks().size() >= 5);  // each edit asked first
}

// Navigation is off while the image editor is open, the split whiteboard is open, a read-only
// client follows the host's screen, or the spotlight is shown; closing any of them gives it back.
void EditorHub::navigationRule_data()
{
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("close");
    QTest::newRow("image editor")
        << "editor.imageEditor.openFor(editor.canvas.insertImage(root.pictureUrl, {}))"
        << "editor.imageEditor.close()";
    QTest::newRow("split whiteboard") << "editor.splittedWhiteboard.active = true"
                                      << "editor.splittedWhiteboard.active = false";
    QTest::newRow("read-only client following the host")
        << "editor.cloud.mode = 2; editor.cloud.isReadOnly = true;"
           "editor.cloud.isUsingScreenFollow = true"
        << "editor.cloud.isUsingScreenFollow = false";
    QTest::newRow("spotlight") << "editor.spotlight.active = true"
                               << "editor.spotlight.active = false";
}

void EditorHub::navigationRule()
{
    QFETCH(QString, open);
    QFETCH(QString, close);
    installRoom();
    m_root->setProperty("pictureUrl", writePng(QStringLiteral("nav.png"), QSize(200, 100)));
    QVERIFY(m_canvas->isNavigationEnabled());
    eval(open);
    QVERIFY(!m_canvas->isNavigationEnabled());
    eval(close);
    QVERIFY(m_canvas->isNavigationEnabled());

    // The rule still holds after the spotlight was shown and closed.
    eval(QStringLiteral("editor.spotlight.active = true; editor.spotlight.active = false"));
    eval(open);
    QVERIFY(!m_canvas->isNavigationEnabled());
    eval(close);
    QVERIFY(m_canvas->isNavigationEnabled());
    eval(QStringLiteral("editor.cloud.isReadOnly = false; editor.cloud.mode = 0"));
}

// A room member who becomes read-only or suspended drops the edit in progress, leaves the
// drawing mode and keeps nothing selected; one who is becoming the host is left alone.
void EditorHub::lossOfControl()
{
    installRoom();
    eval(QStringLiteral("editor.cloud.mode = 2"));
    eval(QStringLiteral("editor.mode = MVLStyle.textMode;"
                        "editor.canvas.insertRect(Qt.rect(100, 100, 200, 100));"
                        "editor.canvas.trySelectAll()"));
    QVERIFY(m_canvas->hasSelection());
    eval(QStringLiteral("editor.cloud.isReadOnly = true"));
    QCOMPARE(eval(QStringLiteral("editor.mode === MVLStyle.selectMode")).toBool(), true);
    QTRY_VERIFY(!m_canvas->hasSelection());

    eval(QStringLiteral("editor.cloud.isReadOnly = false; editor.cloud.mode = 3;"
                        "editor.mode = MVLStyle.textMode; editor.canvas.trySelectAll();"
                        "editor.cloud.isSuspended = true"));
    QCOMPARE(eval(QStringLiteral("editor.mode === MVLStyle.textMode")).toBool(), true);
    QVERIFY(m_canvas->hasSelection());
    eval(QStringLiteral("editor.cloud.isSuspended = false; editor.cloud.mode = 0"));
}

// Member names come from other people's machines: a name with markup shows as typed and loads
// nothing.
void EditorHub::memberNameIsPlainText()
{
    LoopbackHttpServer server;
    QVERIFY(server.listen());
    const QString name = QStringLiteral("<b>x</b><img src=%1>").arg(server.url(QStringLiteral("/x.png")).toString());
    installRoom();
    eval(QStringLiteral("editor.cloud.members = { m1: { markColor: 'red', clientName: '%1' } };"
                        "editor.cloud.marks = [{ bound: Qt.rect(100, 100, 300, 200), memberId: 'm1' },"
                        "                      { bound: Qt.rect(600, 100, 300, 200), memberId: 'gone' }];"
                        "editor.cloud.isUsingUserMark = true")
             .arg(name));
    QQuickItem *marks = m_editor->property("userMarks").value<QQuickItem *>();
    QVERIFY(marks);
    QTRY_COMPARE(eval(QStringLiteral("editor.userMarks.marks.length")).toInt(), 2);
    QList<QQuickItem *> names;
    QTRY_COMPARE((names = itemsNamed(marks, QStringLiteral("userMarkName"))).size(), 2);
    QStringList texts;
    for (QQuickItem *label : names) {
        texts.append(label->property("text").toString());
        QCOMPARE(label->property("textFormat").toInt(), int(Qt::PlainText));
    }
    texts.sort();
    QCOMPARE(texts, (QStringList{name, QStringLiteral("Unknown")}));
    QTest::qWait(300);
    QVERIFY(server.requests().isEmpty());

    // The room's new marks replace the old ones.
    eval(QStringLiteral("editor.cloud.marks = [editor.cloud.marks[0]]; editor.cloud.userMarksChanged()"));
    QTRY_COMPARE(itemsNamed(marks, QStringLiteral("userMarkName")).size(), 1);

    // Turning the marks off clears them.
    eval(QStringLiteral("editor.cloud.isUsingUserMark = false"));
    QTRY_COMPARE(itemsNamed(marks, QStringLiteral("userMarkName")).size(), 0);
}

// The viewport's frame shows where the default view lies once the page is zoomed or panned.
void EditorHub::defaultViewRect()
{
    auto *frame = m_editor->property("defaultViewRect").value<QQuickItem *>();
    QVERIFY(frame);
    QVERIFY(!frame->isVisible());

    page()->setVisibleRect(QRectF(480, 270, 960, 540));
    const double s = page()->scale();
    QVERIFY(qFuzzyCompare(s, 2.0));
    QTRY_VERIFY(frame->isVisible());
    const double border = 4 * s;
    QCOMPARE(frame->x(), -480 * s - border / 2);
    QCOMPARE(frame->y(), -270 * s - border / 2);
    QCOMPARE(frame->width(), 1920 * s + border);
    QCOMPARE(frame->height(), 1080 * s + border);

    eval(QStringLiteral("Mirvale.drawAuxiliaryLine = false"));
    QVERIFY(!frame->isVisible());
    eval(QStringLiteral("Mirvale.drawAuxiliaryLine = true"));
    QVERIFY(frame->isVisible());
    installRoom();
    eval(QStringLiteral("editor.cloud.mode = 2"));
    QVERIFY(!frame->isVisible());
    eval(QStringLiteral("editor.cloud.mode = 0"));
}

void EditorHub::modeTable_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("canvasMode");
    QTest::newRow("pen") << "penMode" << int(MvCanvasView::ModePolyline);
    QTest::newRow("dual pen") << "dualPenMode" << int(MvCanvasView::ModePolyline);
    QTest::newRow("highlighter") << "highlightMode" << int(MvCanvasView::ModePolyline);
    QTest::newRow("brush") << "brushMode" << int(MvCanvasView::ModeCalligraphy);
    QTest::newRow("erase") << "eraseMode" << int(MvCanvasView::ModeDeathray);
    QTest::newRow("finger eraser") << "fingerEraserMode" << int(MvCanvasView::ModeEraser);
    QTest::newRow("laser") << "laserPointerMode" << int(MvCanvasView::ModeLaserPointer);
    QTest::newRow("select") << "selectMode" << int(MvCanvasView::ModeSelect);
    QTest::newRow("text") << "textMode" << int(MvCanvasView::ModeSelect);
    QTest::newRow("memo") << "memoMode" << int(MvCanvasView::ModeSelect);
}

void EditorHub::modeTable()
{
    QFETCH(QString, mode);
    QFETCH(int, canvasMode);
    eval(QStringLiteral("editor.mode = MVLStyle.%1").arg(mode));
    QCOMPARE(m_canvas->mode(), canvasMode);
    // The highlighter draws with square ends, everything else round.
    QCOMPARE(int(m_canvas->lineCap()), mode == QLatin1String("highlightMode")
                                           ? int(MvShapeModel::LineCapSquare)
                                           : int(MvShapeModel::LineCapRound));
}

// The OCR tool's text becomes a text item right of the recognised rectangle; nothing
// recognised is said, and inserts nothing.
void EditorHub::ocrResult()
{
    const double unit = eval(QStringLiteral("editor.unit")).toDouble();
    eval(QStringLiteral("editor.toolsView.ocrTool.ocrResultChanged('Hello', Qt.rect(100, 200, 300, 50))"));
    QCOMPARE(itemCount(), 1);
    QCOMPARE(int(item(0)->type()), int(MvModuleItem::TypeText));
    QCOMPARE(item(0)->x(), 100 + 300 + 10 * unit);
    QCOMPARE(item(0)->y(), 200.0);
    QCOMPARE(item(0)->property("text").toString(), QStringLiteral("Hello"));
    QCOMPARE(m_stack->undoTitle(), QStringLiteral("Insert text"));

    QmlWarnings::instance().take();
    eval(QStringLiteral("editor.toolsView.ocrTool.ocrResultChanged('', Qt.rect(100, 200, 300, 50))"));
    QCOMPARE(itemCount(), 1);
    QCOMPARE(m_stack->count(), 1);
    QCOMPARE(eval(QStringLiteral("editor.toolBar.warningDialog.text")).toString(),
             QStringLiteral("Unable to recognize the text."));
    eval(QStringLiteral("editor.toolBar.warningDialog.close()"));
}

// The cell of page `index` in the page strip, or null.
static QQuickItem *stripCell(QQuickItem *strip, int index)
{
    auto *grid = strip->property("grid").value<QQuickItem *>();
    auto *cells = grid ? grid->property("contentItem").value<QQuickItem *>() : nullptr;
    if (!cells)
        return nullptr;
    const QList<QQuickItem *> children = cells->childItems();
    for (QQuickItem *cell : children) {
        if (cell->property("snapshot").isValid() && cell->property("index").toInt() == index)
            return cell;
    }
    return nullptr;
}

// The toolbar's page strip moves a page by a long press and a drag, through the editor: one
// "Move page" step, the moved page current.
void EditorHub::stripReorderIsOneMove()
{
    MvSceneModel *scene = m_canvas->sceneModel();
    for (int i = 0; i < 5; ++i)
        eval(QStringLiteral("editor.insertPage(%1)").arg(scene->pageCount()));
    QCOMPARE(scene->pageCount(), 6);
    QList<MvPageModel *> pages;
    for (int i = 0; i < 6; ++i)
        pages.append(scene->page(i));
    eval(QStringLiteral("editor.selectPage(0)"));
    m_stack->clear();

    auto *strip = eval(QStringLiteral("editor.toolBar.thumbnailView")).value<QQuickItem *>();
    QVERIFY(strip);
    QMetaObject::invokeMethod(strip, "open");
    QTRY_VERIFY(strip->isVisible() && stripCell(strip, 4) && stripCell(strip, 1));
    // Open once it has grown to its full size.
    QTRY_COMPARE(strip->scale(), 1.0);

    QQuickItem *source = stripCell(strip, 4);
    QQuickItem *target = stripCell(strip, 1);
    const QPoint start = source->mapToScene(QPointF(source->width() / 2, source->height() / 2)).toPoint();
    const QPoint end = target->mapToScene(QPointF(target->width() / 2, target->height() / 4)).toPoint();
    QTest::mousePress(m_window, Qt::LeftButton, {}, start);
    QTest::qWait(700);
    // The press made page 5 current (a step of its own); the cell stays. A loaded machine may
    // deliver the long press late: look again for a while.
    QTRY_COMPARE(m_canvas->pageIndex(), 4);
    QTRY_VERIFY2((source = stripCell(strip, 4)) && source->property("held").toBool(),
                 "lifted by the long press");
    const int before = m_stack->count();
    constexpr int steps = 12;
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(m_window, start + (end - start) * i / steps, 16);
    QTest::mouseRelease(m_window, Qt::LeftButton, {}, end);

    QCOMPARE(m_stack->count(), before + 1);
    QCOMPARE(m_stack->undoTitle(), QStringLiteral("Move page"));
    QCOMPARE(scene->page(1), pages[4]);
    QCOMPARE(scene->page(2), pages[1]);
    QCOMPARE(m_canvas->pageIndex(), 1);
    QMetaObject::invokeMethod(strip, "close");
}

// The spotlight holds the board's navigation and shortcuts while it is shown; its close button
// gives them back, and the editor keeps its look for the next opening, which is centred again.
void EditorHub::spotlightClosesAndGivesTheBoardBack()
{
    QCOMPARE(eval(QStringLiteral("editor.spotlight.isAvailable")).toBool(), true);
    eval(QStringLiteral("editor.spotlight.lastOpacity = 0.5; editor.spotlight.lastShape = 1;"
                        "editor.spotlight.lastFixedRatio = false;"
                        "editor.spotlight.lastWidth = 300; editor.spotlight.lastHeight = 200"));
    eval(QStringLiteral("editor.spotlight.active = true"));
    auto *spotlight = eval(QStringLiteral("editor.spotlight.item")).value<QQuickItem *>();
    QVERIFY(spotlight);
    QVERIFY(!m_canvas->isNavigationEnabled());
    QCOMPARE(spotlight->property("blur").toDouble(), 0.5);
    QCOMPARE(spotlight->property("contourType").toInt(), 1);
    QCOMPARE(spotlight->property("widthValue").toDouble(), 300.0);
    const QRectF board(QPointF(0, 0), m_editor->size());
    auto windowOnBoard = [&] {
        return spotlight->mapRectToItem(m_editor, spotlight->property("windowRect").toRectF());
    };
    QCOMPARE(windowOnBoard().center(), board.center());

    // Moved away, then closed through its own button.
    QMetaObject::invokeMethod(spotlight, "centreAt", Q_ARG(QVariant, QVariant::fromValue(
        spotlight->mapFromItem(m_editor, QPointF(120, 120)))));
    QCOMPARE(windowOnBoard().center(), QPointF(120, 120));
    auto *sideBar = spotlight->property("sideBar").value<QQuickItem *>();
    auto *closeButton = sideBar->findChild<QQuickItem *>(QStringLiteral("spotlightCloseButton"));
    QVERIFY(closeButton);
    const QPointF closeAt = closeButton->mapToScene(QPointF(closeButton->width() / 2,
                                                            closeButton->height() / 2));
    QTest::mouseClick(m_window, Qt::LeftButton, {}, closeAt.toPoint());
    QTRY_VERIFY(!eval(QStringLiteral("editor.spotlight.active")).toBool());
    QVERIFY(m_canvas->isNavigationEnabled());
    QCOMPARE(eval(QStringLiteral("editor.spotlight.lastOpacity")).toDouble(), 0.5);
    QCOMPARE(eval(QStringLiteral("editor.spotlight.lastShape")).toInt(), 1);
    QCOMPARE(eval(QStringLiteral("editor.spotlight.lastFixedRatio")).toBool(), false);
    QCOMPARE(eval(QStringLiteral("editor.spotlight.lastHeight")).toInt(), 200);

    // Reopened: the same look, centred again.
    eval(QStringLiteral("editor.spotlight.active = true"));
    spotlight = eval(QStringLiteral("editor.spotlight.item")).value<QQuickItem *>();
    QVERIFY(spotlight);
    QCOMPARE(windowOnBoard().center(), board.center());
    QCOMPARE(spotlight->property("heightValue").toDouble(), 200.0);
    QMetaObject::invokeMethod(spotlight, "close");
    QTRY_VERIFY(!eval(QStringLiteral("editor.spotlight.active")).toBool());

    // The undo shortcut undoes again.
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    eval(QStringLiteral("editor.canvas.insertRect(Qt.rect(100, 100, 200, 100))"));
    QCOMPARE(m_canvas->pageModel()->items()->count(), 1);
    QTest::keyClick(m_window, Qt::Key_Z, Qt::ControlModifier);
    QTRY_COMPARE(m_canvas->pageModel()->items()->count(), 0);
}

// The team post card starts a split whiteboard of three teams; minimised, the card's pill stands
// for it, and a tap on the pill brings the same three panes back with their ink. Leaving the
// split view gives the board its navigation back.
void EditorHub::teamPostPillStandsForTheSplitWhiteboard()
{
    eval(QStringLiteral("editor.interactiveViews.openTriSplit()"));
    QVERIFY(eval(QStringLiteral("editor.interactiveViews.triSplit.visible")).toBool());
    eval(QStringLiteral("editor.interactiveViews.triSplit.chooseTeams(3);"
                        "editor.interactiveViews.triSplit.start()"));
    QVERIFY(eval(QStringLiteral("editor.splittedWhiteboard.active")).toBool());
    QVERIFY(!eval(QStringLiteral("editor.interactiveViews.triSplit.visible")).toBool());
    QTRY_COMPARE(eval(QStringLiteral("editor.splittedWhiteboard.item.panes.length")).toInt(), 3);
    QTRY_VERIFY(eval(QStringLiteral("editor.splittedWhiteboard.item.panes.every(p => !!p.canvas.pageModel)")).toBool());
    eval(QStringLiteral("editor.splittedWhiteboard.item.panes.forEach(p =>"
                        " p.canvas.insertRect(Qt.rect(20, 20, 80, 60)))"));

    eval(QStringLiteral("editor.splittedWhiteboard.item.minimize()"));
    QVERIFY(!eval(QStringLiteral("editor.splittedWhiteboard.item.visible")).toBool());
    QVERIFY(eval(QStringLiteral("editor.interactiveViews.triSplit.visible")).toBool());
    QVERIFY(!eval(QStringLiteral("editor.interactiveViews.triSplit.isLargeView")).toBool());

    // The pill's tap, and the toolbox's button, both bring the split view back.
    eval(QStringLiteral("editor.interactiveViews.triSplit.switchToLargeView()"));
    QVERIFY(eval(QStringLiteral("editor.splittedWhiteboard.item.visible")).toBool());
    QVERIFY(!eval(QStringLiteral("editor.interactiveViews.triSplit.visible")).toBool());
    eval(QStringLiteral("editor.splittedWhiteboard.item.minimize(); editor.interactiveViews.openTriSplit()"));
    QVERIFY(eval(QStringLiteral("editor.splittedWhiteboard.item.visible")).toBool());
    QVERIFY(!eval(QStringLiteral("editor.interactiveViews.triSplit.visible")).toBool());
    QCOMPARE(eval(QStringLiteral("editor.splittedWhiteboard.item.panes.map(p =>"
                                 " p.canvas.pageModel.items.count)")).toList().size(), 3);
    QVERIFY(eval(QStringLiteral("editor.splittedWhiteboard.item.panes.every(p =>"
                                " p.canvas.pageModel.items.count === 1)")).toBool());

    // Leaving with unsaved ink asks first; without saving, the split view ends.
    eval(QStringLiteral("editor.splittedWhiteboard.item.askToExit()"));
    QVERIFY(eval(QStringLiteral("editor.splittedWhiteboard.active")).toBool());
    eval(QStringLiteral("editor.splittedWhiteboard.item.finish()"));
    QTRY_VERIFY(!eval(QStringLiteral("editor.splittedWhiteboard.active")).toBool());
    QVERIFY(m_canvas->isNavigationEnabled());
}

// Starting a video closes the page navigator and the thumbnail strip through the editor; the
// editor tells whether either is open.
void EditorHub::pageNavigatorsHideTogether()
{
    eval(QStringLiteral("editor.toolBar.toggleThumbnails()"));
    eval(QStringLiteral("editor.navigatorView.open()"));
    auto *strip = eval(QStringLiteral("editor.toolBar.thumbnailView")).value<QQuickItem *>();
    auto *navigator = eval(QStringLiteral("editor.navigatorView")).value<QQuickItem *>();
    QVERIFY(strip && navigator);
    QTRY_VERIFY(strip->isVisible() && navigator->isVisible());
    QVERIFY(eval(QStringLiteral("editor.isPageNavigatorShown")).toBool());

    eval(QStringLiteral("editor.hidePageNavigators()"));
    QVERIFY(!eval(QStringLiteral("editor.isPageNavigatorShown")).toBool());
    QTRY_VERIFY(!strip->isVisible() && !navigator->isVisible());

    eval(QStringLiteral("editor.navigatorView.open()"));
    QVERIFY(eval(QStringLiteral("editor.isPageNavigatorShown")).toBool());
    eval(QStringLiteral("editor.hidePageNavigators()"));
    QTRY_VERIFY(!navigator->isVisible());
}

MV_WEBENGINE_TEST_MAIN(EditorHub)

#include "tst_editorhub.moc"
