#include "AppWindow.h"
#include "MvCalculator.h"
#include "MvCanvasView.h"
#include "MvItemModelList.h"
#include "MvPageModel.h"
#include "QmlWarnings.h"
#include "WebEngineTestMain.h"
#include "XEnvironment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

// Every visible control of the toolbars, their pops, the menu and the settings, the side toolbars
// of each item kind and the presentation bar, pressed in the program's real window on an X
// server of the test's own, one row of a table each. The table names each control by the
// object names leading to it (presses before the last one only reach it) and what it opens or
// changes. After each press: no QML warning and no "[SKIP]" note in the log, the promised change
// shows, and once what opened is answered or closed (dialogs and file dialogs cancelled, pops
// closed) the board still takes a pen stroke, Ctrl+Z removes it and the wheel zooms. A control
// that is hidden here is skipped; one that shows but is missing from the tables fails, so no new
// button goes unswept.
namespace {

// One control of the tables.
struct Control
{
    // The presses that reach the control, the control last. Each press names a visible item by
    // its object name ("a/b": b inside a; "type:T": an item of QML type T).
    QStringList presses;
    // What the press must bring about:
    //   "shows:<name>"  an item of that name shows
    //   "hides:<name>"  the item of that name no longer shows
    //   "mode:<mode>"   the editor's mode becomes MVLStyle.<mode>
    //   "items:<n>"     the page holds n items
    //   "fileDialog"    a file dialog shows
    //   "windowAway"    the window is minimised or a floating window shows instead
    //   "quit"          the program is asked to quit
    //   "js:<script>"   the script (editor scope) becomes true
    //   "change"        anything visible changes (controls whose effect is a feature's own)
    QString opens;
    // Script run first (editor scope), to make the control reachable.
    QString setup;
    // How to answer or close what opened: "press:<name>", "restoreWindow" (the window is shown
    // again, as from the task bar) or a script; then every dialog is cancelled and every pop
    // closed in any case.
    QString close;
    // False: the control is hidden in this window and must stay so (a row that says so is only
    // a listing). True: it is swept when it shows, and skipped as hidden when it does not.
    bool shown = true;
    // The control must show here (a hidden one fails).
    bool mustShow = false;
};

using Table = QList<std::pair<QString, Control>>;

Control shown(QStringList presses, QString opens, QString setup = {}, QString close = {})
{
    return Control{std::move(presses), std::move(opens), std::move(setup), std::move(close), true};
}

Control hidden(QStringList presses)
{
    return Control{std::move(presses), {}, {}, {}, false};
}

// Selects the page's last item, the one just inserted.
const QString selectLast = QStringLiteral(
    "finishEditing(); mode = MVLStyle.selectMode;"
    "canvas.trySelectItems([canvas.pageModel.items.get(canvas.pageModel.items.count - 1)]);");

Table mainToolbarTable()
{
    const QString oneUndoable = QStringLiteral("insertShape('polygon', 4, {}); finishEditing(); canvas.tryDeselectAll()");
    return {
        {"Menu", shown({"menuButton"}, "js:toolBar.menuBar.visible")},
        {"Save", shown({"saveButton"}, "fileDialog")},
        {"Recording", shown({"recordButton"}, "shows:recordPop")},
        {"Recording: go live", shown({"recordButton", "goLiveButton"}, "shows:joinLiveStreamPop")},
        // The countdown is closed before it ends: nothing starts recording.
        {"Recording: record video", shown({"recordButton", "recordVideoButton"},
                                          "js:interactiveViews.countdownView.popup.visible", {},
                                          "interactiveViews.countdownView.close()")},
        {"Add member", shown({"addMemberButton"}, "shows:cloudPop")},
        {"Add member: join whiteboard", shown({"addMemberButton", "joinWhiteboardButton"}, "shows:joinRoomPop")},
        {"Presentation mode", shown({"presentationButton"}, "js:Mirvale.isPresentationMode",
                                    {}, "press:presentationCloseButton")},
        {"Member list", hidden({"memberListButton"})},
        {"Share screen", hidden({"shareScreenButton"})},
        {"Paste", shown({"pasteButton"}, "items:2",
                        "canvas.trySelectItems([canvas.insertRect(Qt.rect(100, 100, 200, 100), {})]);"
                        "copySelectedItemsToClipboard(); canvas.tryDeselectAll()")},
        {"Select", shown({"mainBarSelectBtn"}, "mode:selectMode")},
        {"Pen", shown({"penButton"}, "shows:penPop")},
        {"Eraser", shown({"eraserButton"}, "shows:toolEraserPop")},
        {"Text", shown({"textButton"}, "js:mode === MVLStyle.textMode && textEditor.visible")},
        {"Insert objects", shown({"insertButton"}, "shows:toolInsertPop")},
        {"Import files", shown({"importButton"}, "shows:toolImportPop")},
        {"Toolbox", shown({"toolboxButton"}, "shows:toolToolsPop")},
        {"Undo", shown({"undoButton"}, "items:0", oneUndoable)},
        {"Redo", shown({"redoButton"}, "items:1", oneUndoable + "; undo()")},
        {"Change background", shown({"backgroundButton"}, "shows:bgColorPop")},
        {"Previous page", shown({"previousPageButton"}, "js:pageIndex === 0", "insertPage()")},
        {"Page strip", shown({"pageIndicator"}, "shows:thumbView")},
        {"Next page", shown({"nextPageButton"}, "js:pageIndex === 1", "insertPage(); selectPage(0)")},
        {"Add page", shown({"addPageButton"}, "js:pageCount === 2")},
        {"Preview canvas", shown({"previewButton"}, "js:navigatorView.visible")},
        {"Preview canvas (portrait)", hidden({"portraitPreviewButton"})},
        // The window's own minimise box, with and without the floating tool.
        {"Minimize", shown({"minimizeButton"}, "windowAway", "Mirvale.usingFloatingTool = false", "restoreWindow")},
        {"Minimize with the floating tool", shown({"menuButton", "settingsButton", "floatingToggle",
                                                   "closeButton", "minimizeButton"},
                                                  "windowAway", "Mirvale.usingFloatingTool = false",
                                                  "restoreWindow")},
    };
}

Table insertPopTable()
{
    Table rows;
    const auto add = [&rows](const QString &tag, const Control &control) { rows.append({tag, control}); };
    const QString insert = QStringLiteral("insertButton");
    add("Sticky note", shown({insert, "memoButton"}, "js:memoEditor.visible"));
    add("Shapes", shown({insert, "shapesButton"}, "shows:insertGeoPop"));
    add("Illustrations", shown({insert, "illustrationButton"}, "change"));
    add("3D library", shown({insert, "threeDLibraryButton"}, "change"));
    add("Templates", shown({insert, "templatesButton"}, "change"));
    add("Table", hidden({insert, "tableButton"}));
    add("Revealer", shown({insert, "revealerButton"}, "items:1"));
    // Every shape of the shape pop inserts one item.
    for (const char *shape : {"line", "rectangle", "Oval", "triangle", "right_triangle", "parallelogram",
                              "trapezoid", "pentagon", "hexagon", "round_rectangle", "star", "moon", "heart",
                              "lightning", "plus", "minus", "cross", "check", "direction", "shape_arrow",
                              "double_arrow", "cube", "tri-column", "tri-cone", "sphere", "cone", "cylinder"}) {
        add(QStringLiteral("Shape: %1").arg(QLatin1String(shape)),
            shown({insert, "shapesButton", QStringLiteral("shape_") + QLatin1String(shape)}, "items:1"));
    }
    return rows;
}

Table importAndToolboxTable()
{
    Table rows;
    const auto add = [&rows](const QString &tag, const Control &control) { rows.append({tag, control}); };
    // Import files: each asks for a file.
    const QString import = QStringLiteral("importButton");
    // Shows only where a camera is plugged in.
    add("Import: camera", shown({import, "import_camera"}, "js:interactiveViews.cameraView.visible", {},
                                "interactiveViews.cameraView.close()"));
    for (const char *kind : {"image", "doc", "iwb", "video", "audio"})
        add(QStringLiteral("Import: %1").arg(QLatin1String(kind)),
            shown({import, QStringLiteral("import_") + QLatin1String(kind)}, "fileDialog"));
    add("Import: 3D model", shown({import, "import_threeD"}, "fileDialog"));
    add("Import: link", shown({import, "import_link"}, "change"));
    add("Import: YouTube", shown({import, "import_youtube"}, "change"));
    // Toolbox: stationery tools and classroom widgets.
    const QString tools = QStringLiteral("toolboxButton");
    const QString closeTools = QStringLiteral("toolsView.closeAllTools()");
    for (const char *tool : {"rulerButton", "protractorButton", "compassButton", "setSquareButton", "calculatorButton"})
        add(QStringLiteral("Toolbox: %1").arg(QLatin1String(tool)),
            shown({tools, QLatin1String(tool)}, "js:toolsView.toolVisible", {}, closeTools));
    // The desktop's calculator program serves the scientific calculator wherever it is installed.
    Control scientific = shown({tools, "scientificCalculatorButton"}, "change", {},
                               "MVLContext.closeScientificCalculator()");
    scientific.mustShow = !MvCalculator::findProgram().isEmpty();
    add("Toolbox: scientific calculator", scientific);
    add("Toolbox: math input", hidden({tools, "mathInputButton"}));
    for (const char *widget : {"timerButton", "stopwatchButton", "scoreboardButton", "drawButton", "teamPostButton",
                               "transparentCanvasButton", "spinnerButton", "browserButton"})
        add(QStringLiteral("Toolbox: %1").arg(QLatin1String(widget)),
            shown({tools, QLatin1String(widget)}, "change", {}, "closeAllTools()"));
    add("Toolbox: spotlight", shown({tools, "spotlightButton"}, "change", {}, "press:spotlightCloseButton"));
    // The browser window's bar.
    const QStringList browser{tools, QStringLiteral("browserButton")};
    const QString closeBrowser = QStringLiteral("closeAllTools()");
    add("Browser: minimize", shown(browser + QStringList{"browserMinimizeButton"},
                                   "js:interactiveViews.browser.visible && !browser.visible", {}, closeBrowser));
    add("Browser: maximize", shown(browser + QStringList{"browserMaximizeButton"}, "js:browser.isMaximized", {},
                                   closeBrowser));
    add("Browser: pen", shown(browser + QStringList{"browserPenButton"}, "js:browser.item.controlBar.mode === 2", {},
                              closeBrowser));
    add("Browser: screenshot", shown(browser + QStringList{"browserScreenshotButton"}, "items:1", {}, closeBrowser));
    add("Browser: close", shown(browser + QStringList{"browserCloseButton"}, "js:!browser.active", {}, closeBrowser));
    return rows;
}

Table penAndEraserTable()
{
    Table rows;
    const auto add = [&rows](const QString &tag, const Control &control) { rows.append({tag, control}); };
    const QString eraser = QStringLiteral("eraserButton");
    add("Eraser: stroke", shown({eraser, "strokeEraserButton"}, "mode:eraseMode"));
    add("Eraser: finger", shown({eraser, "strokeEraserButton", "fingerEraserButton"}, "mode:fingerEraserMode"));
    // The dialog itself is a popup with no item of its own name: its cancel button shows.
    add("Eraser: clear all", shown({eraser, "clearAllButton"}, "shows:clearAllCancel", {}, "press:clearAllCancel"));
    // Pen types: the laser pointer only in presentation mode.
    const QString pen = QStringLiteral("penButton");
    const QList<std::pair<const char *, const char *>> types{
        {"highlightMode", "6"}, {"dualPenMode", "5"}, {"brushMode", "4"}, {"penMode", "1"}};
    for (const auto &[mode, value] : types)
        add(QStringLiteral("Pen type: %1").arg(QLatin1String(mode)),
            shown({pen, QStringLiteral("penType_") + QLatin1String(value)},
                  QStringLiteral("js:toolBar.penPop.currentPenMode === MVLStyle.") + QLatin1String(mode)));
    add("Pen type: laser pointer", hidden({pen, "penType_9"}));
    // Widths: each ends chosen (the pen is drawn in its width).
    for (int i = 5; i >= 0; --i)
        add(QStringLiteral("Pen width %1").arg(i),
            shown({pen, QStringLiteral("penWidth_%1").arg(i)},
                  QStringLiteral("js:lineWidth === MVLStyle.widthArray[%1]").arg(i)));
    // Colours: a pen in another colour takes the chosen one.
    for (int i = 0; i < 24; ++i)
        add(QStringLiteral("Pen colour %1").arg(i),
            shown({pen, QStringLiteral("presetColor_%1").arg(i)}, "js:String(lineColor) !== '#123456'",
                  "lineColor = '#123456'"));
    add("Pen colours: custom tab", shown({pen, "customTab"}, "shows:addColor"));
    add("Pen colours: add custom", shown({pen, "customTab", "addColor"}, "shows:customColorPop"));
    add("Pen colours: standard tab", shown({pen, "customTab", "standardTab"}, "shows:presetColor_0"));
    return rows;
}

Table backgroundAndPagesTable()
{
    Table rows;
    const auto add = [&rows](const QString &tag, const Control &control) { rows.append({tag, control}); };
    const QString background = QStringLiteral("backgroundButton");
    // The editor's scope does not import the models' module: the styles go by their numbers.
    const QList<std::pair<const char *, MvPageModel::BackgroundStyle>> styles{
        {"StyleGrid", MvPageModel::StyleGrid}, {"StyleWideRuled", MvPageModel::StyleWideRuled},
        {"StyleHLine", MvPageModel::StyleHLine}, {"StyleSpot", MvPageModel::StyleSpot},
        {"StyleTriangle", MvPageModel::StyleTriangle}, {"StyleNone", MvPageModel::StyleNone}};
    for (const auto &[name, style] : styles) {
        const MvPageModel::BackgroundStyle other =
            style == MvPageModel::StyleNone ? MvPageModel::StyleGrid : MvPageModel::StyleNone;
        add(QStringLiteral("Background: %1").arg(QLatin1String(name)),
            shown({background, QStringLiteral("style_") + QLatin1String(name)},
                  QStringLiteral("js:canvas.pageModel.backgroundStyle === %1").arg(int(style)),
                  QStringLiteral("canvas.pageModel.backgroundStyle = %1").arg(int(other))));
    }
    for (int i = 0; i < 5; ++i)
        add(QStringLiteral("Background colour %1").arg(i),
            shown({background, QStringLiteral("fixedColor_%1").arg(i)}, "change"));
    add("Background: add colour", shown({background, "addColor"}, "shows:customColorPop"));
    // The image chooser shows the user's images and the built-in templates first.
    add("Background: image", shown({background, "selectImage"}, "shows:templateGrid"));
    // The page strip and its page menu.
    const QString strip = QStringLiteral("pageIndicator");
    add("Pages: a page", shown({strip, "cellSnapshot"}, "js:pageIndex === 0", "insertPage()"));
    add("Pages: page menu", shown({strip, "thumbView/moreButton"}, "shows:pageMenu"));
    add("Pages: close menu", shown({strip, "thumbView/moreButton", "closeMenuButton"}, "hides:pageMenu"));
    add("Pages: copy a page", shown({strip, "thumbView/moreButton", "copyPageButton"}, "js:pageCount === 2"));
    add("Pages: insert a page", shown({strip, "thumbView/moreButton", "insertPageButton"}, "js:pageCount === 2"));
    add("Pages: delete a page", shown({strip, "thumbView/moreButton", "deletePageButton"}, "js:pageCount === 1",
                                      "insertPage()"));
    return rows;
}

Table menuTable()
{
    const QString menu = QStringLiteral("menuButton");
    const QString settings = QStringLiteral("settingsButton");
    const QString stroke = QStringLiteral("insertShape('polygon', 4, {}); finishEditing()");
    Table rows = {
        {"Menu: settings", shown({menu, settings}, "js:toolBar.menuBar.settings.visible")},
        {"Menu: export", shown({menu, "exportButton"}, "js:toolBar.menuBar.exportPop.visible")},
        {"Menu: open files", shown({menu, "openFilesButton"}, "js:toolBar.menuBar.saveQuestion.opened", stroke)},
        {"Menu: new whiteboard", shown({menu, "newWhiteboardButton"}, "items:0")},
        {"Menu: exit", shown({menu, "exitButton"}, "quit")},
        {"Export: QR code", shown({menu, "exportButton", "export_qrcode", "ok"}, "shows:qrCodeDialog")},
        {"Export: e-mail", shown({menu, "exportButton", "export_mail"}, "js:toolBar.exportView.visible", {},
                                 "press:cancel")},
        {"Export: image", shown({menu, "exportButton", "export_image"}, "js:toolBar.exportView.visible", {},
                                "press:cancel")},
        {"Export: PDF", shown({menu, "exportButton", "export_pdf"}, "js:toolBar.exportView.visible", {},
                              "press:cancel")},
        {"Export: IWB", shown({menu, "exportButton", "export_iwb"}, "fileDialog")},
        {"Export: Mirvale", shown({menu, "exportButton", "export_mirvale"}, "fileDialog")},
        // The settings rows; headings and rows whose control sits at their end are only listed.
        {"Settings: import quality", shown({menu, settings, "importQuality"}, "change")},
        {"Settings: export quality", shown({menu, settings, "exportQuality"}, "change")},
        {"Settings: floating tool", shown({menu, settings, "floatingToggle"}, "js:Mirvale.usingFloatingTool === true",
                                          "Mirvale.usingFloatingTool = false")},
        {"Settings: auxiliary line", shown({menu, settings, "auxiliaryToggle"}, "js:Mirvale.drawAuxiliaryLine === false",
                                           "Mirvale.drawAuxiliaryLine = true")},
        {"Settings: watermark", shown({menu, settings, "row_6"}, "js:toolBar.menuBar.settings.watermarkView.visible")},
        {"Settings: audio input", shown({menu, settings, "row_7"}, "js:toolBar.menuBar.settings.visible")},
        {"Settings: handwriting", shown({menu, settings, "row_8"},
                                        "js:toolBar.menuBar.settings.handwritingSettings.visible")},
        {"Settings: OCR", shown({menu, settings, "row_9"}, "js:toolBar.menuBar.settings.ocrSettings.visible", {},
                                "toolBar.menuBar.settings.ocrSettings.close()")},
        {"OCR settings: add a language", shown({menu, settings, "row_9", "addLanguageText"}, "shows:languageNote", {},
                                               "toolBar.menuBar.settings.ocrSettings.close()")},
        {"OCR settings: close", shown({menu, settings, "row_9", "ocrCloseButton"},
                                      "js:!toolBar.menuBar.settings.ocrSettings.visible")},
        {"Settings: stream settings", shown({menu, settings, "row_10"}, "change")},
        {"Settings: text to speech", shown({menu, settings, "row_11"},
                                           "js:toolBar.menuBar.settings.textToSpeechSettings.visible", {},
                                           "toolBar.menuBar.settings.textToSpeechSettings.close()")},
        {"Text to speech settings: close", shown({menu, settings, "row_11", "ttsCloseButton"},
                                                 "js:!toolBar.menuBar.settings.textToSpeechSettings.visible")},
        {"Settings: copyright", shown({menu, settings, "row_12"}, "js:toolBar.menuBar.settings.copyrightView.visible")},
        {"Settings: EULA", shown({menu, settings, "row_13"}, "change")},
        {"Settings: privacy", shown({menu, settings, "row_14"}, "change")},
        {"Settings: check for updates", shown({menu, settings, "checkUpdateButton"}, "change")},
        {"Settings: report issues", shown({menu, settings, "row_16"}, "js:toolBar.menuBar.settings.logQuestion.opened")},
        {"Settings: close", shown({menu, settings, "closeButton"}, "js:!toolBar.menuBar.settings.visible")},
    };
    return rows;
}

// The settings rows that are labels only: a heading, or a row whose control sits at its end.
const QStringList settingsLabels{"row_0", "row_1", "row_2", "row_3", "row_4", "row_5", "row_15"};

// A kind of item: how one is made (then selected) and the buttons of its side toolbar besides
// the lock, delete and more buttons that every bar has.
struct ItemKind
{
    QString name;
    // A script (editor scope), or "stroke" for a pen stroke drawn with the mouse.
    QString make;
    QStringList buttons;
};

QList<ItemKind> itemKinds(const QString &imageUrl)
{
    return {
        {"stroke", "stroke", {"handwritingButton"}},
        {"shape", "insertShape('polygon', 4, { fillColor: '#ffffff', lineColor: '#000000', lineWidth: 6 })",
         {"fillColorButton", "lineColorButton", "lineWeightButton"}},
        {"line", "insertLine({ lineColor: '#000000', lineWidth: 6 })",
         {"lineColorButton", "lineWeightButton", "lineStyleButton"}},
        {"text", "insertText('sweep')",
         {"speechButton", "editTextButton", "textColorButton", "!backgroundColorButton", "fontStyleButton",
          "alignmentButton"}},
        {"note", "insertMemo('note')",
         {"editTextButton", "memoStyleButton", "textColorButton", "fontStyleButton", "alignmentButton"}},
        {"image", QStringLiteral("insertImage('%1', {})").arg(imageUrl), {"cropButton", "ocrButton", "type:MVLAIFunction"}},
        {"table", "insertTable(2, 2)", {}},
        {"revealer", "insertRevealer({ x: 300, y: 400, width: 400, height: 300 })",
         {"fillScreenButton", "forwardButton", "closeButton", "!lockButton", "!deleteButton", "!moreButton"}},
    };
}

Table presentationTable()
{
    const QString oneUndoable = QStringLiteral("insertShape('polygon', 4, {}); finishEditing(); canvas.tryDeselectAll()");
    return {
        {"Paste", shown({"presentationPasteButton"}, "items:2",
                        "canvas.trySelectItems([canvas.insertRect(Qt.rect(100, 100, 200, 100), {})]);"
                        "copySelectedItemsToClipboard(); canvas.tryDeselectAll()")},
        {"Drag", shown({"presentationDragButton"}, "change")},
        {"Select", shown({"presentationSelectButton"}, "mode:selectMode")},
        {"Pen", shown({"presentationPenButton"}, "shows:presentationPenPop")},
        {"Eraser", shown({"presentationEraserButton"}, "shows:presentationEraserPop")},
        {"Toolbox", shown({"presentationToolsButton"}, "shows:presentationToolsPop")},
        {"Undo", shown({"presentationUndoButton"}, "items:0", oneUndoable)},
        {"Redo", shown({"presentationRedoButton"}, "items:1", oneUndoable + "; undo()")},
        {"Previous page", shown({"presentationPreviousPageButton"}, "js:pageIndex === 0", "insertPage()")},
        {"Page strip", shown({"presentationPageIndicator"}, "shows:presentationThumbView")},
        {"Next page", shown({"presentationNextPageButton"}, "js:pageIndex === 1", "insertPage(); selectPage(0)")},
        {"Preview", shown({"presentationNavigateButton"}, "js:navigatorView.visible")},
        {"Close", shown({"presentationCloseButton"}, "js:!Mirvale.isPresentationMode")},
    };
}

// The QML type names of the project's buttons that are not Qt Quick Controls buttons.
const QStringList plainButtonTypes{"MVLButton", "MVLToolButton", "MVLMediaButton", "MVLAIFunction"};

bool isOfType(const QObject *object, const QString &type)
{
    for (const QMetaObject *meta = object->metaObject(); meta; meta = meta->superClass()) {
        const QString name = QString::fromLatin1(meta->className());
        if (name == type || name.startsWith(type + QLatin1String("_QML")))
            return true;
    }
    return false;
}

bool isButton(const QQuickItem *item)
{
    if (item->inherits("QQuickAbstractButton"))
        return true;
    for (const QString &type : plainButtonTypes) {
        if (isOfType(item, type))
            return true;
    }
    return item->objectName().startsWith(QLatin1String("row_"));
}

// How a button without an object name is told: its type and label.
QString describe(const QQuickItem *item)
{
    if (!item->objectName().isEmpty())
        return item->objectName();
    QString label = item->property("tipText").toString();
    if (label.isEmpty())
        label = item->property("text").toString();
    return QStringLiteral("unnamed %1 \"%2\"").arg(QString::fromLatin1(item->metaObject()->className()), label);
}

void collectButtons(QQuickItem *root, QList<QQuickItem *> &found)
{
    const QList<QQuickItem *> children = AppWindow::searchableChildren(root);
    for (QQuickItem *child : children) {
        if (!child->isVisible() || child->opacity() <= 0)
            continue;
        if (isButton(child))
            found.append(child);
        collectButtons(child, found);
    }
}

} // namespace

class ButtonSweep : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void mainToolbar_data() { addRows(mainToolbarTable()); }
    void mainToolbar() { sweep(); }
    void insertPop_data() { addRows(insertPopTable()); }
    void insertPop() { sweep(); }
    void importAndToolbox_data() { addRows(importAndToolboxTable()); }
    void importAndToolbox() { sweep(); }
    void penAndEraser_data() { addRows(penAndEraserTable()); }
    void penAndEraser() { sweep(); }
    void backgroundAndPages_data() { addRows(backgroundAndPagesTable()); }
    void backgroundAndPages() { sweep(); }
    void menuAndSettings_data() { addRows(menuTable()); }
    void menuAndSettings() { sweep(); }
    void sideToolbars_data();
    void sideToolbars() { sweep(); }
    void presentationBar_data();
    void presentationBar() { sweep(); }
    void everyShownButtonIsListed_data();
    void everyShownButtonIsListed();

private:
    QVariant eval(const QString &script) const { return m_app->eval(script); }
    static void addRows(const Table &rows);
    void sweep();
    // The item a press names, or null when it does not show.
    QQuickItem *find(const QString &press) const;
    // Waits until the item shows, is enabled and has stopped moving or growing, then clicks it.
    bool press(const QString &name);
    bool opened(const QString &opens, const QString &before);
    // A digest of what the window shows, to tell whether a press changed anything.
    QString shownState() const;
    void closeWhatOpened(const QString &close);
    void restoreWindow();
    void boardStillWorks();
    void expectCleanLog(const QString &when);
    int itemCount() const;
    QFileDialog *shownFileDialog() const;
    // Runs a row's setup: a script, or "stroke" (a pen stroke drawn and selected); an item a
    // side toolbar row needs is selected once made.
    void prepare(const QString &setup);
    Table allRows() const;
    Table sideToolbarRows() const;

    QTemporaryDir m_home;
    std::unique_ptr<AppWindow> m_app;
    MvCanvasView *m_canvas = nullptr;
    QString m_imageUrl;
    int m_quits = 0;
};

void ButtonSweep::initTestCase()
{
    QVERIFY(m_home.isValid());
    QmlWarnings::instance().install();
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(QColor(QStringLiteral("#3a7bd5")));
    const QString picturePath = m_home.filePath(QStringLiteral("picture.png"));
    QVERIFY(picture.save(picturePath));
    m_imageUrl = QUrl::fromLocalFile(picturePath).toString();

    m_app = std::make_unique<AppWindow>(m_home.path());
    // The browser opens on a page of its own: the sweep reaches no network.
    XEnvironment::setVar(QStringLiteral("browser.start-page"), QStringLiteral("about:blank"));
    QVERIFY2(m_app->open(QGuiApplication::primaryScreen()->size()), qPrintable(m_app->errorString()));
    m_canvas = eval(QStringLiteral("canvas")).value<MvCanvasView *>();
    QVERIFY(m_canvas);
    QTRY_COMPARE(m_canvas->size(), QSizeF(m_app->window()->size()));
    connect(&m_app->engine(), &QQmlEngine::quit, this, [this] { ++m_quits; });
}

void ButtonSweep::cleanupTestCase()
{
    m_app.reset();
}

void ButtonSweep::init()
{
    // A row skipped as hidden may leave the way to it open (the settings dialog, say).
    closeWhatOpened({});
    eval(QStringLiteral("finishEditing(false); closeAllPop(); closeAllTools(); Mirvale.isPresentationMode = false;"
                        "resetScene(); mode = MVLStyle.penMode"));
    QTRY_VERIFY(!eval(QStringLiteral("toolBar.isBarOpened")).toBool());
    QTRY_VERIFY(m_canvas->pageModel());
    QTRY_COMPARE(itemCount(), 0);
    QTest::mouseMove(m_app->window(), QPoint(m_app->window()->width() / 2, m_app->window()->height() / 3));
    QmlWarnings::instance().take();
    QmlWarnings::instance().takeSkipNotes();
}

// A row that failed may leave the window unusable; it gets the window back, so that the rows
// after it report their own faults.
void ButtonSweep::cleanup()
{
    if (!QTest::currentTestFailed())
        return;
    closeWhatOpened({});
    eval(QStringLiteral("spotlight.active = false; Mirvale.isPresentationMode = false"));
    restoreWindow();
}

void ButtonSweep::addRows(const Table &rows)
{
    QTest::addColumn<QStringList>("presses");
    QTest::addColumn<QString>("opens");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("close");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("mustShow");
    for (const auto &[tag, control] : rows)
        QTest::newRow(qPrintable(tag)) << control.presses << control.opens << control.setup << control.close
                                       << control.shown << control.mustShow;
}

Table ButtonSweep::sideToolbarRows() const
{
    Table rows;
    for (const ItemKind &kind : itemKinds(m_imageUrl)) {
        // "!name": hidden on this kind's bar; "type:T" is found anywhere (an item view's badge).
        const auto path = [](const QString &name) {
            const QString bare = name.startsWith(QLatin1Char('!')) ? name.mid(1) : name;
            return bare.startsWith(QLatin1String("type:")) ? bare : QStringLiteral("controlMenu/") + bare;
        };
        QStringList names = kind.buttons;
        for (const char *common : {"lockButton", "deleteButton"}) {
            if (!names.contains(QStringLiteral("!") + QLatin1String(common)))
                names.append(QLatin1String(common));
        }
        for (const QString &name : names) {
            Control control = shown({path(name)}, "change", kind.make);
            control.shown = !name.startsWith(QLatin1Char('!'));
            // The sweep's picture is one colour: its text recognition ends in the editor's warning.
            if (name == QLatin1String("ocrButton")) {
                control.opens = QStringLiteral("js:toolBar.warningDialog.visible");
                control.close = QStringLiteral("toolBar.warningDialog.close()");
            }
            rows.append({kind.name + ": " + name, control});
        }
        if (kind.buttons.contains(QStringLiteral("!moreButton")))
            continue;
        rows.append({kind.name + ": more", shown({"controlMenu/moreButton"}, "shows:bringToFrontButton", kind.make)});
        // The more pop is one and the same bar for every kind: swept with a shape.
        if (kind.name != QLatin1String("shape"))
            continue;
        for (const char *more : {"bringToFrontButton", "sendToBackButton", "copyButton", "copyPasteButton",
                                 "infiniteCloneButton", "linkButton"})
            rows.append({kind.name + ": more: " + QLatin1String(more),
                         shown({"controlMenu/moreButton", QStringLiteral("controlMenu/") + QLatin1String(more)}, "change", kind.make)});
        // Made and selected like the rows above, so that the more pop really opens on the way.
        Control moreDelete = hidden({"controlMenu/moreButton", "controlMenu/moreDeleteButton"});
        moreDelete.setup = kind.make;
        rows.append({kind.name + ": more: delete", moreDelete});
    }
    return rows;
}

void ButtonSweep::sideToolbars_data()
{
    addRows(sideToolbarRows());
}

void ButtonSweep::presentationBar_data()
{
    Table rows = presentationTable();
    for (auto &[tag, control] : rows)
        control.setup = QStringLiteral("Mirvale.isPresentationMode = true;") + control.setup;
    addRows(rows);
}

Table ButtonSweep::allRows() const
{
    return mainToolbarTable() + insertPopTable() + importAndToolboxTable() + penAndEraserTable()
           + backgroundAndPagesTable() + menuTable() + sideToolbarRows() + presentationTable();
}

void ButtonSweep::everyShownButtonIsListed_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QStringList>("presses");
    QTest::addColumn<QString>("container");
    const auto row = [](const char *tag, QString setup, QStringList presses, QString container) {
        QTest::newRow(tag) << setup << presses << container;
    };
    row("main toolbar", {}, {}, "toolBar");
    row("insert pop", {}, {"insertButton"}, "toolBar.insertPop");
    row("shape pop", {}, {"insertButton", "shapesButton"}, "toolBar.insertPop.geoPop");
    row("import pop", {}, {"importButton"}, "toolBar.importPop");
    row("toolbox pop", {}, {"toolboxButton"}, "toolBar.toolsPop");
    row("eraser pop", {}, {"eraserButton"}, "toolBar.eraserPop");
    row("pen pop", {}, {"penButton"}, "toolBar.penPop");
    row("background pop", {}, {"backgroundButton"}, "toolBar.bgColorPop");
    row("page strip", {}, {"pageIndicator"}, "toolBar.thumbnailView");
    row("menu", {}, {"menuButton"}, "toolBar.menuBar");
    row("export pop", {}, {"menuButton", "exportButton"}, "toolBar.menuBar.exportPop");
    row("settings", {}, {"menuButton", "settingsButton"}, "toolBar.menuBar.settings.contentItem");
    row("presentation bar", "Mirvale.isPresentationMode = true", {}, "presentationToolbar");
    for (const ItemKind &kind : itemKinds(m_imageUrl)) {
        QTest::newRow(qPrintable(QStringLiteral("side toolbar: ") + kind.name))
            << kind.make << QStringList() << QStringLiteral("controlMenu.tool");
        if (!kind.buttons.contains(QStringLiteral("!moreButton")))
            QTest::newRow(qPrintable(QStringLiteral("more pop: ") + kind.name))
                << kind.make << QStringList{"controlMenu/moreButton"} << QStringLiteral("controlMenu.tool");
    }
}

// Every button that shows in a swept container is a row of the tables.
void ButtonSweep::everyShownButtonIsListed()
{
    QFETCH(QString, setup);
    QFETCH(QStringList, presses);
    QFETCH(QString, container);
    prepare(setup);
    if (QTest::currentTestFailed())
        return;
    for (const QString &name : presses)
        QVERIFY2(press(name), qPrintable(name + QStringLiteral(" could not be pressed")));
    auto *root = eval(container).value<QQuickItem *>();
    QVERIFY2(root, qPrintable(container + QStringLiteral(" is missing")));
    QTRY_VERIFY2(root->isVisible(), qPrintable(container + QStringLiteral(" does not show")));
    QTest::qWait(400);

    QSet<QString> listed(settingsLabels.cbegin(), settingsLabels.cend());
    for (const auto &[tag, control] : allRows()) {
        for (const QString &press : control.presses)
            listed.insert(press.section(QLatin1Char('/'), -1));
    }
    QList<QQuickItem *> buttons;
    collectButtons(root, buttons);
    QStringList unlisted;
    for (QQuickItem *button : std::as_const(buttons)) {
        const bool known = listed.contains(button->objectName())
                           || std::any_of(plainButtonTypes.cbegin(), plainButtonTypes.cend(), [&](const QString &type) {
                                  return listed.contains(QStringLiteral("type:") + type) && isOfType(button, type);
                              });
        if (!known)
            unlisted << describe(button);
    }
    closeWhatOpened({});
    QVERIFY2(unlisted.isEmpty(), qPrintable(QStringLiteral("shown but not swept: ") + unlisted.join(QStringLiteral(", "))));
}

QQuickItem *ButtonSweep::find(const QString &press) const
{
    QQuickItem *within = nullptr;
    const QStringList steps = press.split(QLatin1Char('/'));
    for (const QString &step : steps) {
        QQuickItem *found = nullptr;
        if (step == QLatin1String("controlMenu")) {
            found = eval(QStringLiteral("controlMenu.tool")).value<QQuickItem *>();
            if (found && !found->isVisible())
                found = nullptr;
        } else if (step.startsWith(QLatin1String("type:"))) {
            const QString type = step.mid(5);
            QList<QQuickItem *> pending{within ? within : m_app->window()->contentItem()};
            while (!pending.isEmpty() && !found) {
                QQuickItem *item = pending.takeFirst();
                for (QQuickItem *child : AppWindow::searchableChildren(item)) {
                    if (!child->isVisible())
                        continue;
                    if (isOfType(child, type)) {
                        found = child;
                        break;
                    }
                    pending.append(child);
                }
            }
        } else {
            found = m_app->item(step, within);
        }
        if (!found)
            return nullptr;
        within = found;
    }
    return within;
}

// Scrolls the list that holds `item` (a settings row, say) until the item lies in its view.
static void scrollIntoView(QQuickItem *item)
{
    for (QQuickItem *list = item->parentItem(); list; list = list->parentItem()) {
        if (!list->inherits("QQuickFlickable"))
            continue;
        auto *content = list->property("contentItem").value<QQuickItem *>();
        if (!content)
            return;
        // A list whose content fits (a grid of colours in a pop still growing open, say) is
        // left alone: scrolling it would only carry its cells out of view.
        const double contentHeight = list->property("contentHeight").toDouble();
        if (contentHeight <= list->height())
            return;
        const QRectF area = item->mapRectToItem(content, QRectF(0, 0, item->width(), item->height()));
        const double top = list->property("contentY").toDouble();
        const double bottom = contentHeight - list->height();
        if (area.top() < top)
            list->setProperty("contentY", std::clamp(area.top(), 0.0, bottom));
        else if (area.bottom() > top + list->height())
            list->setProperty("contentY", std::clamp(area.bottom() - list->height(), 0.0, bottom));
        return;
    }
}

bool ButtonSweep::press(const QString &name)
{
    if (QQuickItem *target = find(name))
        scrollIntoView(target);
    QQuickItem *item = nullptr;
    QRectF last;
    // Frames come less often than the polls here, and on a loaded machine far less often: a pop
    // that is still opening looks still between two frames. The item must keep its place over
    // a few frames (asked for, as an idle window draws none) and a while.
    QElapsedTimer still;
    still.start();
    int frames = 0;
    const QMetaObject::Connection counter =
        connect(m_app->window(), &QQuickWindow::frameSwapped, this, [&frames] { ++frames; });
    const bool ready = QTest::qWaitFor([&] {
        m_app->window()->update();
        item = find(name);
        if (!item || !item->isEnabled() || item->width() <= 0) {
            still.restart();
            frames = 0;
            return false;
        }
        const QRectF area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        if (area != last) {
            last = area;
            still.restart();
            frames = 0;
        }
        return frames >= 3 && still.elapsed() >= 150;
    }, 8000);
    disconnect(counter);
    if (!ready)
        return false;
    m_app->click(AppWindow::centreOf(item));
    return true;
}

QString ButtonSweep::shownState() const
{
    QStringList named;
    QList<QQuickItem *> pending{m_app->window()->contentItem()};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeFirst();
        for (QQuickItem *child : AppWindow::searchableChildren(item)) {
            if (!child->isVisible() || child->opacity() <= 0 || isOfType(child, QStringLiteral("MVLToolTip")))
                continue;
            if (!child->objectName().isEmpty())
                named << child->objectName();
            pending.append(child);
        }
    }
    named.sort();
    for (QQuickItem *child : m_app->window()->contentItem()->childItems()) {
        if (child->inherits("QQuickOverlay")) {
            const QList<QQuickItem *> popups = child->childItems();
            named << QStringLiteral("popups %1").arg(std::count_if(popups.cbegin(), popups.cend(),
                                                                   [](QQuickItem *p) { return p->isVisible(); }));
        }
    }
    if (MvPageModel *page = m_canvas->pageModel()) {
        for (int i = 0; i < page->items()->count(); ++i) {
            const QObject *model = page->items()->at(i);
            named << QStringLiteral("%1,%2,%3,%4").arg(model->property("x").toDouble()).arg(model->property("y").toDouble())
                         .arg(model->property("width").toDouble()).arg(model->property("height").toDouble());
        }
    }
    QStringList windows;
    for (QWindow *window : QGuiApplication::topLevelWindows())
        windows << QString::number(window->isVisible());
    for (QWidget *widget : QApplication::topLevelWidgets())
        windows << QString::number(widget->isVisible());
    return named.join(QLatin1Char(',')) + QLatin1Char('|') + windows.join(QLatin1Char(','))
           + QLatin1Char('|')
           + eval(QStringLiteral("[mode, pageIndex, pageCount, canvas.pageModel ? canvas.pageModel.items.count : -1,"
                                 " selection.count, Mirvale.isPresentationMode, Mirvale.isFloating,"
                                 " Mirvale.usingFloatingTool, Mirvale.drawAuxiliaryLine, Mirvale.importQuality,"
                                 " Mirvale.exportQuality, canvas.pageModel ? canvas.pageModel.scale : 0].join()"))
                 .toString()
           + QLatin1Char('|') + QString::number(int(m_app->window()->visibility())) + QLatin1Char('|')
           + QString::number(m_quits);
}

bool ButtonSweep::opened(const QString &opens, const QString &before)
{
    const auto wait = [](const std::function<bool()> &condition) { return QTest::qWaitFor(condition, 5000); };
    if (opens == QLatin1String("change"))
        return wait([&] { return shownState() != before; });
    if (opens == QLatin1String("fileDialog"))
        return wait([&] { return shownFileDialog() != nullptr; });
    if (opens == QLatin1String("quit"))
        return wait([&] { return m_quits > 0; });
    if (opens == QLatin1String("windowAway")) {
        return wait([&] {
            if (m_app->window()->visibility() == QWindow::Minimized)
                return true;
            const QList<QWindow *> windows = QGuiApplication::topLevelWindows();
            return std::any_of(windows.cbegin(), windows.cend(), [&](QWindow *window) {
                return window != m_app->window() && window->isVisible() && window->width() > 0;
            }) && !m_app->window()->isVisible();
        });
    }
    if (opens.startsWith(QLatin1String("hides:")))
        return wait([&] { return find(opens.mid(6)) == nullptr; });
    if (opens.startsWith(QLatin1String("shows:")))
        return wait([&] { return find(opens.mid(6)) != nullptr; });
    if (opens.startsWith(QLatin1String("mode:")))
        return wait([&] { return eval(QStringLiteral("mode === MVLStyle.") + opens.mid(5)).toBool(); });
    if (opens.startsWith(QLatin1String("items:")))
        return wait([&] { return itemCount() == opens.mid(6).toInt(); });
    if (opens.startsWith(QLatin1String("js:")))
        return wait([&] { return eval(opens.mid(3)).toBool(); });
    qWarning() << "unknown expectation" << opens;
    return false;
}

void ButtonSweep::expectCleanLog(const QString &when)
{
    // The analytics and update services of the stock options are placeholders under ".example"
    // that no machine reaches.
    QStringList problems = QmlWarnings::instance().take().filter(QRegularExpression(
        QStringLiteral("\\.qml|\\.js|\\[SKIP\\]|\\[FAIL\\]|Error|script failed")));
    problems.removeIf([](const QString &message) { return message.contains(QLatin1String("mirvale.example")); });
    problems += QmlWarnings::instance().takeSkipNotes();
    // The suite's X server runs no window manager: Minimize with the floating tool on then puts
    // the window away without the floating tool and says why.
    problems.removeIf([](const QString &message) {
        return message.contains(QLatin1String("[SKIP] floating tool not shown:"));
    });
    QVERIFY2(problems.isEmpty(), qPrintable(when + QStringLiteral(":\n") + problems.join(QLatin1Char('\n'))));
}

void ButtonSweep::sweep()
{
    QFETCH(QStringList, presses);
    QFETCH(QString, opens);
    QFETCH(QString, setup);
    QFETCH(QString, close);
    QFETCH(bool, shown);
    QFETCH(bool, mustShow);

    prepare(setup);
    if (QTest::currentTestFailed())
        return;
    QTest::qWait(50);
    for (qsizetype i = 0; i + 1 < presses.size(); ++i) {
        if (press(presses[i]))
            continue;
        // A hidden control on the way hides the ones behind it too.
        QVERIFY2(find(presses[i]) == nullptr && !mustShow,
                 qPrintable(presses[i] + QStringLiteral(" could not be pressed on the way")));
        QSKIP(qPrintable(QStringLiteral("hidden on the way: ") + presses[i]));
    }
    const QString control = presses.constLast();
    QQuickItem *item = nullptr;
    // Pops grow open; a control inside shows once it has room.
    const bool shows = QTest::qWaitFor([&] { return (item = find(control)) != nullptr; }, shown ? 3000 : 600);
    if (!shown) {
        QVERIFY2(!shows, qPrintable(control + QStringLiteral(" shows, but the table has it hidden: sweep it")));
        QSKIP(qPrintable(QStringLiteral("hidden: ") + control));
    }
    QVERIFY2(shows || !mustShow, qPrintable(control + QStringLiteral(" does not show")));
    if (!shows)
        QSKIP(qPrintable(QStringLiteral("hidden: ") + control));
    expectCleanLog(QStringLiteral("before pressing ") + control);
    if (QTest::currentTestFailed())
        return;

    const QString before = shownState();
    QVERIFY2(press(control), qPrintable(control + QStringLiteral(" could not be pressed")));
    const bool didOpen = opened(opens, before);
    expectCleanLog(QStringLiteral("after pressing ") + control);
    QVERIFY2(didOpen, qPrintable(QStringLiteral("%1 did not bring about %2").arg(control, opens)));

    closeWhatOpened(close);
    expectCleanLog(QStringLiteral("after closing what ") + control + QStringLiteral(" opened"));
    boardStillWorks();
    expectCleanLog(QStringLiteral("while drawing after ") + control);
}

void ButtonSweep::prepare(const QString &setup)
{
    if (setup == QLatin1String("stroke")) {
        QList<QPointF> line;
        for (int x = 600; x <= 1100; x += 25)
            line << QPointF(x, 600 + 40 * std::sin((x - 600) / 80.0));
        m_app->drag(line);
        QTRY_COMPARE(itemCount(), 1);
        eval(selectLast);
    } else if (!setup.isEmpty()) {
        eval(setup);
    }
    const QList<ItemKind> kinds = itemKinds(m_imageUrl);
    const bool forSideToolbar = std::any_of(kinds.cbegin(), kinds.cend(),
                                            [&](const ItemKind &kind) { return kind.make == setup; });
    if (forSideToolbar && setup != QLatin1String("stroke")) {
        QTRY_VERIFY(itemCount() > 0);
        eval(selectLast);
    }
    if (forSideToolbar)
        QTRY_VERIFY2(eval(QStringLiteral("controlMenu.tool !== null && controlMenu.tool.visible")).toBool(),
                     "no side toolbar shows for the selected item");
}

QFileDialog *ButtonSweep::shownFileDialog() const
{
    const QList<QWidget *> widgets = QApplication::topLevelWidgets();
    for (QWidget *widget : widgets) {
        if (auto *dialog = qobject_cast<QFileDialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

void ButtonSweep::restoreWindow()
{
    QQuickWindow *window = m_app->window();
    if (window->visibility() != QWindow::Hidden && window->visibility() != QWindow::Minimized)
        return;
    window->showNormal();
    window->requestActivate();
    if (!QTest::qWaitForWindowActive(window, 10000))
        qWarning("the window did not become active again");
}

void ButtonSweep::closeWhatOpened(const QString &close)
{
    if (close == QLatin1String("restoreWindow"))
        restoreWindow();
    else if (close.startsWith(QLatin1String("press:"))) {
        const QString name = close.mid(6);
        // The close button of a view that has one; a view without one leaves nothing to press.
        if (QTest::qWaitFor([&] { return find(name) != nullptr; }, 1500))
            press(name);
    } else if (!close.isEmpty()) {
        eval(close);
    }
    for (int round = 0; round < 3; ++round) {
        if (QFileDialog *dialog = shownFileDialog()) {
            dialog->reject();
            if (!QTest::qWaitFor([&] { return !shownFileDialog(); }, 3000))
                qWarning("a file dialog stayed open");
        }
        // Dialogs are cancelled, other popups closed.
        QQuickItem *overlay = nullptr;
        for (QQuickItem *child : m_app->window()->contentItem()->childItems()) {
            if (child->inherits("QQuickOverlay"))
                overlay = child;
        }
        bool any = false;
        for (QQuickItem *child : overlay ? overlay->childItems() : QList<QQuickItem *>()) {
            QObject *popup = child->parent();
            if (!child->isVisible() || !popup || !popup->inherits("QQuickPopup"))
                continue;
            any = true;
            if (popup->metaObject()->indexOfSignal("rejected()") >= 0)
                QMetaObject::invokeMethod(popup, "rejected");
            if (popup->property("visible").toBool())
                QMetaObject::invokeMethod(popup, "close");
        }
        if (!any)
            break;
        QTest::qWait(100);
    }
    eval(QStringLiteral("finishEditing(false); closeAllPop(); closeAllTools(); canvas.tryDeselectAll()"));
    QTest::qWait(300);
}

void ButtonSweep::boardStillWorks()
{
    QQuickWindow *window = m_app->window();
    QVERIFY2(window->isVisible() && window->visibility() != QWindow::Minimized, "the window is gone");
    // A closed dialog gives the keyboard back to the window; with no window manager on this X
    // server nobody else does.
    if (!window->isActive()) {
        window->requestActivate();
        QVERIFY2(QTest::qWaitForWindowActive(window, 10000), "the window does not take the keyboard back");
    }
    eval(QStringLiteral("mode = MVLStyle.penMode"));
    const int before = itemCount();
    QList<QPointF> stroke;
    for (int x = 500; x <= 1300; x += 20)
        stroke << QPointF(x, 300 + 30 * std::sin((x - 500) / 120.0));
    m_app->drag(stroke);
    QTRY_VERIFY2_WITH_TIMEOUT(itemCount() == before + 1, "the board took no pen stroke", 5000);

    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    QTRY_VERIFY2_WITH_TIMEOUT(itemCount() == before, "Ctrl+Z did not take the stroke back", 5000);

    MvPageModel *page = m_canvas->pageModel();
    QVERIFY(page);
    const double scale = page->scale();
    const QPointF at(window->width() / 2.0, window->height() / 2.0);
    for (int notch = 0; notch < 2; ++notch) {
        QWheelEvent wheel(at, window->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window, &wheel);
        QTest::qWait(20);
    }
    QTRY_VERIFY2_WITH_TIMEOUT(std::abs(m_canvas->pageModel()->scale() - scale) > 1e-6,
                              "the wheel did not zoom", 5000);
}

int ButtonSweep::itemCount() const
{
    MvPageModel *page = m_canvas->pageModel();
    return page ? page->items()->count() : -1;
}

MV_WEBENGINE_TEST_MAIN(ButtonSweep)
#include "tst_buttonsweep.moc"
