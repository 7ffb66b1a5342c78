#include "FileDialogDriver.h"
#include "AppWindow.h"
#include "MvDocumentFormats.h"
#include "MvModule.h"
#include "MvNotebookReader.h"
#include "QmlWarnings.h"
#include "SmallDisk.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The toolbar's open and save flows in the real window (main.qml, workspace, editor) on the
// suite's virtual X server: real documents on disk, the real loader, readers and writers, the
// application's own dialogs clicked, and file dialogs answered by typing a name and pressing
// Enter, as a person would.
class FileFlows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void loadReports_data();
    void loadReports();
    void saveOutcomes_data();
    void saveOutcomes();
    void iwbSourceAsksForFormat_data();
    void iwbSourceAsksForFormat();
    void iwbQuestionNamesLeftOutKinds_data();
    void iwbQuestionNamesLeftOutKinds();
    void foreignIwbSitsInThePageFrame();
    void saveAsNewFileProposesCorruptName();
    void saveDialogsOfferFormatAndName_data();
    void saveDialogsOfferFormatAndName();
    void fullDiskSaveSaysSoAndKeepsTheFile();
    void savePagesWritesCopies();
    void saveQuestionGuardsTheBoard_data();
    void saveQuestionGuardsTheBoard();
    void savedDocumentsReopenAsDrawn();
    void pdfExportMatchesThePage();
    void fiftyPagesShowRisingProgress();
    void firstPageShowsWhileTheRestIsRead();
    void openDialogOffersReadableFormats_data();
    void openDialogOffersReadableFormats();

private:
    QVariant eval(const QString &script);
    QObject *flows() const;
    QObject *popup(const QString &name) const;
    bool isOpen(QObject *popup) const;
    bool clickButton(QObject *popup, const QString &title);
    QFileDialog *visibleFileDialog() const;
    bool answerFileDialog(const QString &path);
    bool cancelFileDialog();
    bool waitIdle();
    void newBoard();
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString url(const QString &name) const { return QUrl::fromLocalFile(path(name)).toString(); }
    QStringList calls();
    QStringList pageItems();
    QImage canvasShot();
    void clickShown(const QString &name);

    QTemporaryDir m_dir;
    std::unique_ptr<AppWindow> m_app;
    // Callbacks and update checks of the flows are recorded here ("rec" in scripts).
    std::unique_ptr<QObject> m_recorder;
};

namespace {

// A bare own-format document with one page holding `body`.
QByteArray mvlDocument(const QByteArray &body, const QByteArray &version = "1.3")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<mvl version=\"" + version
           + "\"><page id=\"p1\">" + body + "</page></mvl>\n";
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

// The box around the pixels within `tolerance` of `colour` in every channel; empty when none.
QRect colourBox(const QImage &image, const QColor &colour, int tolerance)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) <= tolerance && qAbs(c.green() - colour.green()) <= tolerance
                && qAbs(c.blue() - colour.blue()) <= tolerance)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// The share of pixels that differ by more than `tolerance` in a channel.
double differingShare(const QImage &a, const QImage &b, int tolerance, QImage *diff)
{
    if (a.size() != b.size())
        return 1;
    *diff = QImage(a.size(), QImage::Format_RGB32);
    diff->fill(Qt::black);
    qint64 off = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            if (qAbs(p.red() - q.red()) > tolerance || qAbs(p.green() - q.green()) > tolerance
                || qAbs(p.blue() - q.blue()) > tolerance) {
                ++off;
                diff->setPixelColor(x, y, Qt::red);
            }
        }
    }
    return double(off) / double(a.width() * a.height());
}

} // namespace

QVariant FileFlows::eval(const QString &script)
{
    const QVariant result = m_app->eval(script);
    return result.userType() == qMetaTypeId<QJSValue>() ? result.value<QJSValue>().toVariant() : result;
}

QObject *FileFlows::flows() const
{
    return m_app->window()->findChild<QObject *>(QStringLiteral("toolBarFileFlows"));
}

// A dialog of the file flows by the flows' name for it ("loadFileWarning", "formatQuestion" ...).
// The dialogs are made when first needed: they are asked for first, as the flows do before they
// open one.
QObject *FileFlows::popup(const QString &name) const
{
    QObject *owner = flows();
    QObject *shared = owner ? owner->property("dialogs").value<QObject *>() : nullptr;
    if (shared)
        QMetaObject::invokeMethod(shared, "dialogsNow");
    if (owner)
        QMetaObject::invokeMethod(owner, "formatQuestionNow");
    return owner ? owner->property(name.toLatin1().constData()).value<QObject *>() : nullptr;
}

bool FileFlows::isOpen(QObject *popup) const
{
    return popup && popup->property("opened").toBool();
}

// Clicks the visible button titled `title` of an open dialog of the application.
bool FileFlows::clickButton(QObject *dialog, const QString &title)
{
    if (!dialog)
        return false;
    if (!QTest::qWaitFor([&] { return isOpen(dialog); }, 5000))
        return false;
    auto *content = dialog->property("contentItem").value<QQuickItem *>();
    if (!content)
        return false;
    QList<QQuickItem *> todo{content};
    while (!todo.isEmpty()) {
        QQuickItem *item = todo.takeFirst();
        todo += item->childItems();
        if (item->isVisible() && item->property("text").toString() == title
            && item->metaObject()->indexOfSignal("clicked()") >= 0) {
            m_app->click(AppWindow::centreOf(item));
            return true;
        }
    }
    qWarning() << "no button" << title;
    return false;
}

QFileDialog *FileFlows::visibleFileDialog() const
{
    return FileDialogDriver::visibleDialog();
}

// Types `path` into the file dialog that is up and presses Enter.
bool FileFlows::answerFileDialog(const QString &path)
{
    return FileDialogDriver::answer(path);
}

bool FileFlows::cancelFileDialog()
{
    return FileDialogDriver::cancel();
}

// Waits until no read or write runs, the busy view is gone and the canvas shows the loader's
// scene again (or a warning about a read holds it back).
bool FileFlows::waitIdle()
{
    QTest::qWait(50);
    return QTest::qWaitFor([&] {
        return eval(QStringLiteral("!sceneLoader.loading && !sceneLoader.saving && !MVLBusyView.visible"
                                   " && (canvas.sceneModel === sceneLoader.scene"
                                   "     || toolBar.fileFlows.loadFileWarning?.opened === true)")).toBool();
    }, 15000);
}

void FileFlows::newBoard()
{
    eval(QStringLiteral("resetScene(); mode = MVLStyle.penMode"));
    eval(QStringLiteral("rec.calls = []"));
}

QStringList FileFlows::calls()
{
    return eval(QStringLiteral("rec.calls")).toStringList();
}

// The items of the current page, bottom first: kind and rounded geometry.
QStringList FileFlows::pageItems()
{
    return eval(QStringLiteral(
                    "(function() { const out = []; const list = canvas.pageModel.items.toZOrderList(false);"
                    " for (let i = 0; i < list.length; ++i) { const m = list[i];"
                    "  out.push([m.type, Math.round(m.x), Math.round(m.y), Math.round(m.width),"
                    "            Math.round(m.height)].join(' ')) } return out })()"))
        .toStringList();
}

// The canvas as shown, without the toolbar.
QImage FileFlows::canvasShot()
{
    auto *canvas = eval(QStringLiteral("canvas")).value<QQuickItem *>();
    const QImage frame = m_app->grab();
    const double ratio = frame.width() / double(m_app->window()->width());
    const QRectF area = canvas->mapRectToScene(QRectF(0, 0, canvas->width(), canvas->height() * 0.8));
    return frame.copy(QRectF(area.topLeft() * ratio, area.size() * ratio).toRect());
}

// Waits until the item named `name` shows at its full size (pops grow as they open) and clicks
// its middle.
void FileFlows::clickShown(const QString &name)
{
    QString why;
    QQuickItem *item = m_app->readyItem(name, &why);
    QVERIFY2(item, qPrintable(why));
    m_app->click(AppWindow::centreOf(item));
}

void FileFlows::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(qobject_cast<QApplication *>(qApp), "file dialogs fall back to widgets only in a QApplication");
    QmlWarnings::instance().install();
    m_app = std::make_unique<AppWindow>(m_dir.path());

    // A recorder for callbacks and update checks, reachable from every script.
    QQmlComponent recorder(&m_app->engine());
    recorder.setData("import QtQml\nimport QtQuick\n"
                     "QtObject { id: rec\n"
                     "  property var calls: []\n"
                     "  property var errors: []\n"
                     "  property var reader: null\n"
                     "  property var before: null\n"
                     "  property var opened: null\n"
                     "  function note(value) { calls = calls.concat([String(value)]) }\n"
                     "  property var savedUpdate: null\n"
                     "  readonly property Item updater: Item {\n"
                     "    function needUpdate() { return false }\n"
                     "    function checkUpdate(showAlert) { rec.note('update check ' + showAlert) }\n"
                     "  }\n"
                     "}",
                     QUrl(QStringLiteral("qrc:/tst_fileflows/Recorder.qml")));
    m_recorder.reset(recorder.create());
    QVERIFY2(m_recorder, qPrintable(recorder.errorString()));
    m_app->engine().rootContext()->setContextProperty(QStringLiteral("rec"), m_recorder.get());

    QVERIFY2(m_app->open(QSize(1920, 1080)), qPrintable(m_app->errorString()));
    QVERIFY(flows());
    // Documents are written next to the test's files; a file that cannot be written lies under
    // a plain file standing where its folder should be (root ignores read-only folders).
    QVERIFY(writeFile(path(QStringLiteral("blocked")), "not a folder"));
}

void FileFlows::init()
{
    QmlWarnings::instance().take();
    newBoard();
    QVERIFY(waitIdle());
}

void FileFlows::cleanup()
{
    // A warning left up by a failed case is answered, so the board shows its scene again.
    if (isOpen(popup(QStringLiteral("loadFileWarning"))))
        clickButton(popup(QStringLiteral("loadFileWarning")), QStringLiteral("OK"));
    for (const QString &name : {QStringLiteral("threeDWarning"),
                                QStringLiteral("saveFileWarning"), QStringLiteral("formatQuestion")}) {
        if (QObject *dialog = popup(name))
            QMetaObject::invokeMethod(dialog, "close");
    }
    if (QFileDialog *dialog = visibleFileDialog())
        dialog->reject();
    eval(QStringLiteral("toolBar.menuBar.saveQuestion.close()"));
    QVERIFY(waitIdle());
    // Flows run without script errors.
    const QStringList warnings = QmlWarnings::instance().take().filter(QStringLiteral("qml"));
    QVERIFY2(warnings.filter(QStringLiteral("Error")).isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

void FileFlows::cleanupTestCase()
{
    if (m_app)
        m_app->engine().rootContext()->setContextProperty(QStringLiteral("rec"), nullptr);
    m_recorder.reset();
    m_app.reset();
}

// ---- loading ----

void FileFlows::loadReports_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    // The warning's text; "first error" for the reader's own first error, empty for none.
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<bool>("updateCheck");

    const QByteArray rect = "<rect x=\"100\" y=\"100\" width=\"300\" height=\"200\" stroke=\"#ff0000\"/>";
    QTest::newRow("good") << "good/main.xml" << mvlDocument(rect) << QString() << true << false;
    QTest::newRow("corrupt") << "corrupt.mirvale" << QByteArray("PK\x03\x04 no archive at all")
                             << "first error" << false << false;
    QTest::newRow("too new") << "new/main.xml" << mvlDocument(rect, "1.31")
                             << "The current version is out of date for the latest Mirvale file format. "
                                "Please upgrade to the latest version to improve compatibility."
                             << false << true;
    QTest::newRow("unsupported items") << "shapes/main.xml" << mvlDocument(rect + "<shape/>")
                                       << "Unsupported item(s) are found and unable to display in the whiteboard."
                                       << true << false;
    QTest::newRow("notebook") << "lesson.notebook" << QByteArray("PK\x03\x04") << "first error" << false
                              << false;
    QTest::newRow("damaged flipchart") << "lesson.flipchart" << QByteArray(" Bamboo ") << "first error" << false
                                       << false;
    QTest::newRow("missing") << "" << QByteArray() << "first error" << false << false;
}

void FileFlows::loadReports()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QFETCH(bool, replaced);
    QFETCH(bool, updateCheck);

    const QString file = name.isEmpty() ? path(QStringLiteral("nowhere/gone.mirvale")) : path(name);
    if (!name.isEmpty())
        QVERIFY(writeFile(file, content));
    eval(QStringLiteral("rec.errors = []; sceneLoader.loadFailed.connect(function(u, w, e) { rec.errors = e })"));
    eval(QStringLiteral("rec.savedUpdate = Mirvale.appUpdate; Mirvale.appUpdate = rec.updater"));
    eval(QStringLiteral("rec.before = sceneLoader.scene"));

    eval(QStringLiteral("toolBar.loadScene(%1, function(ok) { rec.note('loaded ' + ok) })")
             .arg(QString::fromLatin1("'%1'").arg(QUrl::fromLocalFile(file).toString())));
    QObject *warning = popup(QStringLiteral("loadFileWarning"));
    QVERIFY(warning);
    if (message.isEmpty()) {
        QTRY_COMPARE(calls(), QStringList{QStringLiteral("loaded true")});
        QVERIFY(!isOpen(warning));
    } else {
        QTRY_VERIFY(isOpen(warning));
        const QString expected = message == QLatin1String("first error")
                                     ? eval(QStringLiteral("rec.errors[0]")).toString() : message;
        QVERIFY(!expected.isEmpty());
        QCOMPARE(warning->property("contentText").toString(), expected);
        // Nothing shows and nothing continues until the user has read it.
        QCOMPARE(calls(), QStringList());
        QVERIFY(eval(QStringLiteral("canvas.sceneModel === null")).toBool());
        QVERIFY(clickButton(warning, QStringLiteral("OK")));
        QTRY_VERIFY(calls().contains(QStringLiteral("loaded %1").arg(replaced ? "true" : "false")));
    }
    QCOMPARE(calls().contains(QStringLiteral("update check true")), updateCheck);
    QVERIFY(eval(QStringLiteral("canvas.sceneModel === sceneLoader.scene")).toBool());
    QCOMPARE(eval(QStringLiteral("sceneLoader.scene !== rec.before")).toBool(), replaced);
    QCOMPARE(eval(QStringLiteral("mode")).toInt(), eval(QStringLiteral("MVLStyle.selectMode")).toInt());
    if (replaced)
        QCOMPARE(eval(QStringLiteral("canvas.pageModel.items.count")).toInt(), 1);
    eval(QStringLiteral("Mirvale.appUpdate = rec.savedUpdate"));
}

// ---- saving ----

void FileFlows::saveOutcomes_data()
{
    QTest::addColumn<QString>("saveType");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("content");  // "", "table" or "3D"
    QTest::addColumn<bool>("blocked");     // the folder cannot be written
    QTest::addColumn<QString>("dialog");   // the dialog shown after the save, or ""
    QTest::addColumn<bool>("continues");   // the caller's callback runs
    QTest::addColumn<bool>("written");

    for (const QString &saveType : {QStringLiteral("save"), QStringLiteral("saveAs")}) {
        for (const QString &type : {QStringLiteral("mirvale"), QStringLiteral("iwb")}) {
            const QString damaged = saveType == QLatin1String("save") ? QStringLiteral("saveFileWarning")
                                                                      : QStringLiteral("loadFileWarning");
            const QString tag = saveType + QLatin1Char(' ') + type + QLatin1Char(' ');
            QTest::newRow(qPrintable(tag + "ok")) << saveType << type << "" << false << "" << true << true;
            QTest::newRow(qPrintable(tag + "errors")) << saveType << type << "" << true << damaged << false
                                                      << false;
            // The own format keeps tables and 3D models, so neither warns; IWB leaves them out
            // after its format question, and its writer's warnings do not count.
            QTest::newRow(qPrintable(tag + "table")) << saveType << type << "table" << false << QString()
                                                     << true << true;
            QTest::newRow(qPrintable(tag + "3D")) << saveType << type << "3D" << false << QString() << true
                                                  << true;
        }
    }
}

void FileFlows::saveOutcomes()
{
    QFETCH(QString, saveType);
    QFETCH(QString, type);
    QFETCH(QString, content);
    QFETCH(bool, blocked);
    QFETCH(QString, dialog);
    QFETCH(bool, continues);
    QFETCH(bool, written);

    eval(QStringLiteral("canvas.insertRect(Qt.rect(200, 200, 400, 300), {})"));
    if (content == QLatin1String("table"))
        eval(QStringLiteral("canvas.insertItem(16, { x: 700, y: 200, width: 300, height: 200 })"));
    else if (content == QLatin1String("3D"))
        eval(QStringLiteral("canvas.insertItem(17, { x: 700, y: 200, width: 300, height: 300 })"));
    // "saveAs" leaves the scene's file alone: give it one to keep.
    const QString kept = saveType == QLatin1String("saveAs") ? url(QStringLiteral("kept.mirvale")) : QString();
    eval(QStringLiteral("sceneLoader.scene.sourceUrl = '%1'").arg(kept));

    const QString name = QStringLiteral("%1_%2_%3").arg(saveType, type, content.isEmpty() ? "plain" : content);
    const QString chosen = path(blocked ? QStringLiteral("blocked/") + name : name);
    const QString target = chosen + QLatin1Char('.') + type;
    eval(QStringLiteral("toolBar.saveScene('%1', '%2', function() { rec.note('saved') })").arg(saveType, type));
    // IWB leaves tables and 3D models out: that is asked about first.
    if (type == QLatin1String("iwb") && !content.isEmpty())
        QVERIFY(clickButton(popup(QStringLiteral("formatQuestion")), QStringLiteral("Save as IWB")));
    // A new board and "saveAs" ask for the name; the suffix is added to it.
    QVERIFY(answerFileDialog(chosen));
    QVERIFY(waitIdle());

    if (!dialog.isEmpty())
        QTRY_VERIFY2(isOpen(popup(dialog)), qPrintable(dialog));
    for (const QString &other : {QStringLiteral("loadFileWarning"), QStringLiteral("threeDWarning"),
                                 QStringLiteral("saveFileWarning")}) {
        if (other != dialog)
            QVERIFY2(!isOpen(popup(other)), qPrintable(other));
    }
    QCOMPARE(calls(), continues ? QStringList{QStringLiteral("saved")} : QStringList());
    QCOMPARE(QFileInfo::exists(target), written);
    // A "save" adopts the written file; a failed one keeps what the scene had.
    const QString source = eval(QStringLiteral("sceneLoader.scene.sourceUrl.toString()")).toString();
    if (saveType == QLatin1String("save"))
        QCOMPARE(source, written ? QUrl::fromLocalFile(target).toString() : kept);
    else
        QCOMPARE(source, kept);
}

void FileFlows::iwbSourceAsksForFormat_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("written");  // the file the board went to, or ""
    QTest::newRow("Cancel") << "Cancel" << "";
    QTest::newRow("Save as IWB") << "Save as IWB" << "board.iwb";
    QTest::newRow("Save as Mirvale") << "Save as Mirvale" << "board.mirvale";
}

void FileFlows::iwbSourceAsksForFormat()
{
    QFETCH(QString, answer);
    QFETCH(QString, written);
    const QString folder = path(QStringLiteral("format_") + QString(answer).remove(QLatin1Char(' ')));
    QVERIFY(QDir().mkpath(folder));
    const QString iwb = QUrl::fromLocalFile(folder + QStringLiteral("/board.iwb")).toString();
    eval(QStringLiteral("canvas.insertRect(Qt.rect(200, 200, 400, 300), {});"
                        "sceneLoader.scene.sourceUrl = '%1'").arg(iwb));

    // The Save button's save: the own format over a scene read from IWB.
    eval(QStringLiteral("toolBar.saveScene('save', 'mirvale', function() { rec.note('saved') })"));
    QObject *question = popup(QStringLiteral("formatQuestion"));
    QVERIFY(clickButton(question, answer));
    if (answer == QLatin1String("Save as Mirvale")) {
        // The dialog proposes the IWB file's name; a person accepts it.
        QFileDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = visibleFileDialog()) != nullptr);
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text(), QStringLiteral("board"));
        QVERIFY(answerFileDialog(folder + QStringLiteral("/board")));
    }
    QVERIFY(waitIdle());
    QTRY_VERIFY(!isOpen(question));
    QCOMPARE(calls(), written.isEmpty() ? QStringList() : QStringList{QStringLiteral("saved")});
    QCOMPARE(QDir(folder).entryList(QDir::Files), written.isEmpty() ? QStringList() : QStringList{written});
    const QString source = eval(QStringLiteral("sceneLoader.scene.sourceUrl.toString()")).toString();
    QCOMPARE(source, written.isEmpty() ? iwb : QUrl::fromLocalFile(folder + QLatin1Char('/') + written).toString());
    QVERIFY(!isOpen(popup(QStringLiteral("saveFileWarning"))));
}

void FileFlows::iwbQuestionNamesLeftOutKinds_data()
{
    QTest::addColumn<QString>("saveType");  // "save" over an IWB file, or "saveAs" IWB
    QTest::addColumn<QString>("kinds");     // item types put on the board besides a rectangle
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("named");     // the kinds the question names, or ""
    QTest::newRow("over IWB, drawing only") << "save" << "" << true << "";
    QTest::newRow("over IWB, tables and a 3D model") << "save" << "16,17,16" << true << "tables, 3D models";
    QTest::newRow("as IWB, drawing only") << "saveAs" << "" << false << "";
    QTest::newRow("as IWB, a 3D model") << "saveAs" << "17" << true << "3D models";
}

// Before the board goes to an IWB file, the question names what the file will leave out; a
// board that loses nothing is saved as IWB without a question.
void FileFlows::iwbQuestionNamesLeftOutKinds()
{
    QFETCH(QString, saveType);
    QFETCH(QString, kinds);
    QFETCH(bool, asked);
    QFETCH(QString, named);
    const QString folder = path(QStringLiteral("question_%1").arg(QString::fromLatin1(QTest::currentDataTag())).remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]"))));
    QVERIFY(QDir().mkpath(folder));
    const QString board = folder + QStringLiteral("/board.iwb");
    eval(QStringLiteral("canvas.insertRect(Qt.rect(200, 200, 400, 300), {})"));
    for (const QString &kind : kinds.split(QLatin1Char(','), Qt::SkipEmptyParts))
        eval(QStringLiteral("canvas.insertItem(%1, { x: 700, y: 200, width: 300, height: 200 })").arg(kind));
    const bool over = saveType == QLatin1String("save");
    eval(QStringLiteral("sceneLoader.scene.sourceUrl = '%1'")
             .arg(over ? QUrl::fromLocalFile(board).toString() : url(QStringLiteral("kept.mirvale"))));
    eval(QStringLiteral("toolBar.saveScene('%1', '%2', function() { rec.note('saved') })")
             .arg(saveType, over ? QStringLiteral("mirvale") : QStringLiteral("iwb")));

    QObject *question = popup(QStringLiteral("formatQuestion"));
    if (asked) {
        QTRY_VERIFY(isOpen(question));
        const QString base = question->property("baseText").toString();
        QVERIFY(!base.isEmpty());
        QCOMPARE(question->property("contentText").toString(),
                 named.isEmpty() ? base
                                 : base + QStringLiteral("\n\nThese items on this whiteboard will not be saved in the IWB file: ")
                                       + named + QLatin1Char('.'));
        QVERIFY(clickButton(question, QStringLiteral("Save as IWB")));
    }
    if (!over)
        QVERIFY(answerFileDialog(folder + QStringLiteral("/board")));
    QVERIFY(waitIdle());
    QTRY_VERIFY(!isOpen(question));
    QCOMPARE(calls(), QStringList{QStringLiteral("saved")});
    QVERIFY(QFileInfo::exists(board));
}

// An IWB file as other whiteboard programs write it, with text sizes in points and its page
// centred on the origin: its content sits in the page frame as the file placed it, and the
// page's thumbnail shows each item where it belongs.
void FileFlows::foreignIwbSitsInThePageFrame()
{
    const QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<iwb xmlns=\"http://www.imsglobal.org/xsd/iwb_v1p0\" xmlns:svg=\"http://www.w3.org/2000/svg\""
        " xmlns:xlink=\"http://www.w3.org/1999/xlink\" version=\"1.0\">"
        "<svg:svg width=\"1380\" height=\"1060\" viewbox=\"-690 -530 1380 1060\"><svg:pageset><svg:page id=\"p1\">"
        "<svg:rect id=\"red\" x=\"-690\" y=\"-530\" width=\"200\" height=\"100\" fill=\"#ff0000\"/>"
        "<svg:rect id=\"blue\" x=\"490\" y=\"430\" width=\"200\" height=\"100\" fill=\"#0000ff\"/>"
        "<svg:textarea id=\"note\" x=\"-200\" y=\"-50\" width=\"400\" height=\"100\" font-size=\"17pt\">Hello</svg:textarea>"
        "</svg:page></svg:pageset></svg:svg></iwb>\n";
    const QString file = path(QStringLiteral("foreign/content.xml"));
    QVERIFY(writeFile(file, xml));
    eval(QStringLiteral("toolBar.loadScene('%1')").arg(QUrl::fromLocalFile(file).toString()));
    QVERIFY(waitIdle());
    QVERIFY(!isOpen(popup(QStringLiteral("loadFileWarning"))));
    const QStringList items = pageItems();
    QCOMPARE(items.size(), 3);
    QCOMPARE(items.mid(0, 2), (QStringList{QStringLiteral("5 0 0 200 100"), QStringLiteral("5 1180 960 200 100")}));
    // The text's height follows its lines on the canvas; its place is the file's.
    QVERIFY2(items.at(2).startsWith(QLatin1String("7 490 480 400 ")), qPrintable(items.at(2)));
    QCOMPARE(eval(QStringLiteral("canvas.pageModel.items.toZOrderList(false)[2].font.pixelSize")).toInt(), 22);

    // The page's thumbnail, as the page strip and the page picker show it.
    eval(QStringLiteral(
        "rec.reader = Qt.createQmlObject('import QtQuick; import Mirvale.Controls;"
        " MVLSnapshotView { x: (parent.width - width) / 2; y: (parent.height * 0.8 - height) / 2; z: 100000;"
        " width: 480; height: 270 }', canvas);"
        "rec.reader.pageView = canvas.findPageView(canvas.pageModel)"));
    QTRY_VERIFY(eval(QStringLiteral("rec.reader.refreshCount > 0")).toBool());
    QTest::qWait(300);
    const QRectF source = eval(QStringLiteral("rec.reader.sourceRect")).toRectF();
    QVERIFY(source.width() > 0 && source.height() > 0);
    auto *thumb = eval(QStringLiteral("rec.reader")).value<QQuickItem *>();
    QVERIFY(thumb);
    const QImage frame = m_app->grab();
    const double ratio = frame.width() / double(m_app->window()->width());
    const QRectF area = thumb->mapRectToScene(QRectF(0, 0, thumb->width(), thumb->height()));
    const QImage picture = frame.copy(QRectF(area.topLeft() * ratio, area.size() * ratio).toRect());
    const double scale = thumb->width() / source.width();
    eval(QStringLiteral("rec.reader.destroy(); rec.reader = null"));
    // The middle of each box, from page to picture.
    const auto colourAt = [&](const QPointF &page) {
        const QPointF inThumb = (page - source.topLeft()) * scale;
        return picture.pixelColor((inThumb * ratio).toPoint());
    };
    const QColor red = colourAt(QPointF(100, 50));
    const QColor blue = colourAt(QPointF(1280, 1010));
    QVERIFY2(red.red() > 200 && red.green() < 60 && red.blue() < 60, qPrintable(red.name()));
    QVERIFY2(blue.blue() > 200 && blue.red() < 60 && blue.green() < 60, qPrintable(blue.name()));
}

// A failed save under the scene's name offers a new file named after it with "_corrupt"; the
// scene's own file stays what it was, and the suffix of "lesson.MIRVALE" is not doubled.
void FileFlows::saveAsNewFileProposesCorruptName()
{
    const QString source = QUrl::fromLocalFile(path(QStringLiteral("blocked/lesson.MIRVALE"))).toString();
    eval(QStringLiteral("canvas.insertRect(Qt.rect(200, 200, 400, 300), {});"
                        "sceneLoader.scene.sourceUrl = '%1';"
                        "toolBar.saveScene('save', 'mirvale', function() { rec.note('saved') })").arg(source));
    QObject *warning = popup(QStringLiteral("saveFileWarning"));
    QTRY_VERIFY(isOpen(warning));
    QVERIFY(clickButton(warning, QStringLiteral("Save as new file")));
    QFileDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = visibleFileDialog()) != nullptr);
    // Named after "lesson.MIRVALE", not after "lesson.MIRVALE.mirvale".
    QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text(), QStringLiteral("lesson_corrupt"));
    QCOMPARE(eval(QStringLiteral("sceneLoader.scene.sourceUrl.toString()")).toString(), source);
    QVERIFY(answerFileDialog(path(QStringLiteral("lesson_corrupt"))));
    QVERIFY(waitIdle());
    QVERIFY(QFileInfo::exists(path(QStringLiteral("lesson_corrupt.mirvale"))));
    QCOMPARE(eval(QStringLiteral("sceneLoader.scene.sourceUrl.toString()")).toString(), source);
    // The chain that asked for the save does not go on.
    QCOMPARE(calls(), QStringList());
}

// A save onto a full file system (a small tmpfs) tells the user there was no space and that the
// saved file is unchanged, which it is, byte for byte; the chain that asked for the save stops.
void FileFlows::fullDiskSaveSaysSoAndKeepsTheFile()
{
    const QString folder = path(QStringLiteral("fulldisk"));
    SmallDisk disk(folder, 1 << 20);
    if (!disk.isMounted())
        QSKIP("a tmpfs can not be mounted here");
    const QString file = folder + QStringLiteral("/lesson.mirvale");
    const QString source = QUrl::fromLocalFile(file).toString();
    eval(QStringLiteral("canvas.insertRect(Qt.rect(200, 200, 400, 300), {});"
                        "sceneLoader.scene.sourceUrl = '%1';"
                        "toolBar.saveScene('save', 'mirvale', function() { rec.note('saved') })").arg(source));
    QVERIFY(waitIdle());
    QTRY_COMPARE(calls(), QStringList{QStringLiteral("saved")});
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray original = saved.readAll();
    saved.close();
    QVERIFY(!original.isEmpty());
    // Fill the disk to its last byte.
    QVERIFY(writeFile(folder + QStringLiteral("/filler"), QByteArray(QStorageInfo(folder).bytesAvailable(), 'f')));

    eval(QStringLiteral("rec.calls = [];"
                        "canvas.insertRect(Qt.rect(700, 200, 300, 300), {});"
                        "toolBar.saveScene('save', 'mirvale', function() { rec.note('saved') })"));
    QObject *warning = popup(QStringLiteral("loadFileWarning"));
    QVERIFY(warning);
    QTRY_VERIFY(isOpen(warning));
    QCOMPARE(warning->property("contentText").toString(),
             QStringLiteral("There is not enough space to save the file. The saved file is unchanged."));
    QVERIFY(!isOpen(popup(QStringLiteral("saveFileWarning"))));
    QVERIFY(clickButton(warning, QStringLiteral("OK")));
    QCOMPARE(calls(), QStringList());
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), original);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
             QStringList({QStringLiteral("filler"), QStringLiteral("lesson.mirvale")}));
    QCOMPARE(eval(QStringLiteral("sceneLoader.scene.sourceUrl.toString()")).toString(), source);
}

// Every dialog that asks where a document or an export goes offers that format's files and
// proposes a name: the document's own, or a new board's.
void FileFlows::saveDialogsOfferFormatAndName_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("exportEntry");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("name");
    QTest::newRow("new board, own format") << QString() << QStringLiteral("toolBar.saveScene('saveAs', 'mirvale')")
                                           << QString() << QStringLiteral("Mirvale files (*.mirvale)")
                                           << QStringLiteral("Mirvale6 WB");
    QTest::newRow("named board as IWB") << QStringLiteral("lesson.mirvale")
                                        << QStringLiteral("toolBar.saveScene('saveAs', 'iwb')") << QString()
                                        << QStringLiteral("IWB files (*.iwb)") << QStringLiteral("lesson");
    QTest::newRow("menu, own format") << QString() << QString() << QStringLiteral("export_mirvale")
                                      << QStringLiteral("Mirvale files (*.mirvale)") << QStringLiteral("Mirvale6 WB");
    QTest::newRow("PDF export") << QString() << QString() << QStringLiteral("export_pdf")
                                << QStringLiteral("PDF files (*.pdf)") << QStringLiteral("Mirvale6 WB.pdf");
    QTest::newRow("named board, image export") << QStringLiteral("trip.iwb") << QString()
                                               << QStringLiteral("export_image") << QStringLiteral("PNG images (*.png)")
                                               << QStringLiteral("trip");
}

void FileFlows::saveDialogsOfferFormatAndName()
{
    QFETCH(QString, source);
    QFETCH(QString, script);
    QFETCH(QString, exportEntry);
    QFETCH(QString, filter);
    QFETCH(QString, name);
    eval(QStringLiteral("canvas.insertRect(Qt.rect(200, 200, 400, 300), {})"));
    if (!source.isEmpty())
        eval(QStringLiteral("sceneLoader.scene.sourceUrl = '%1'").arg(url(source)));
    if (!script.isEmpty()) {
        eval(script);
    } else {
        clickShown(QStringLiteral("menuButton"));
        clickShown(QStringLiteral("exportButton"));
        clickShown(exportEntry);
        if (exportEntry != QLatin1String("export_mirvale")) {
            QTRY_VERIFY(eval(QStringLiteral("toolBar.exportView.pagePicker.opened")).toBool());
            clickShown(QStringLiteral("ok"));
        }
    }
    QFileDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = visibleFileDialog()) != nullptr);
    QCOMPARE(dialog->nameFilters(), QStringList{filter});
    QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text(), name);
    QVERIFY(cancelFileDialog());
    eval(QStringLiteral("sceneLoader.scene.sourceUrl = ''"));
}

// Chosen pages go to a file of their own, in the given order, and the board is untouched.
void FileFlows::savePagesWritesCopies()
{
    eval(QStringLiteral("canvas.insertRect(Qt.rect(100, 100, 200, 100), {});"
                        "sceneLoader.scene.insertPage(1); sceneLoader.scene.insertPage(2);"
                        "sceneLoader.scene.page(2).items.append(module.createItemModel(6, sceneLoader.scene.page(2),"
                        " { x: 10, y: 10, width: 50, height: 50 }))"));
    const QString file = url(QStringLiteral("pages.mirvale"));
    eval(QStringLiteral("toolBar.savePagesToUrl([sceneLoader.scene.page(2), sceneLoader.scene.page(0)], '%1',"
                        " function(ok) { rec.note('pages ' + ok) })").arg(file));
    QTRY_COMPARE(calls(), QStringList{QStringLiteral("pages true")});
    QCOMPARE(eval(QStringLiteral("sceneLoader.scene.pageCount")).toInt(), 3);
    QCOMPARE(eval(QStringLiteral("sceneLoader.scene.sourceUrl.toString()")).toString(), QString());

    eval(QStringLiteral("rec.reader = Qt.createQmlObject('import Mirvale.Models; MVLSceneLoader {}', rec);"
                        "rec.reader.module = module;"
                        "rec.reader.load('%1', function(ok) { rec.note('read ' + ok) })").arg(file));
    QTRY_VERIFY(calls().contains(QStringLiteral("read true")));
    QCOMPARE(eval(QStringLiteral("rec.reader.scene.pageCount")).toInt(), 2);
    QCOMPARE(eval(QStringLiteral("rec.reader.scene.page(0).items.at(0).type")).toInt(), 6);
    QCOMPARE(eval(QStringLiteral("rec.reader.scene.page(1).items.at(0).type")).toInt(), 5);
    eval(QStringLiteral("rec.reader.destroy()"));
    QVERIFY(!isOpen(popup(QStringLiteral("loadFileWarning"))));
}

// ---- the save question before the board is replaced ----

void FileFlows::saveQuestionGuardsTheBoard_data()
{
    QTest::addColumn<QString>("command");  // "open", "new" or "handed over"
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("blocked");     // the scene's file cannot be written
    QTest::addColumn<bool>("replaced");

    for (const QString &command : {QStringLiteral("open"), QStringLiteral("new"), QStringLiteral("handed over")}) {
        QTest::newRow(qPrintable(command + " Cancel")) << command << "Cancel" << false << false;
        QTest::newRow(qPrintable(command + " Don't Save")) << command << "Don't Save" << false << true;
        QTest::newRow(qPrintable(command + " Save")) << command << "Save" << false << true;
        QTest::newRow(qPrintable(command + " failing Save")) << command << "Save" << true << false;
    }
}

void FileFlows::saveQuestionGuardsTheBoard()
{
    QFETCH(QString, command);
    QFETCH(QString, answer);
    QFETCH(bool, blocked);
    QFETCH(bool, replaced);

    const QString other = path(QStringLiteral("other/main.xml"));
    QVERIFY(writeFile(other, mvlDocument("<rect x=\"10\" y=\"10\" width=\"50\" height=\"50\"/>"
                                         "<rect x=\"100\" y=\"10\" width=\"50\" height=\"50\"/>")));
    const QString name = QStringLiteral("question_%1_%2%3.mirvale")
                             .arg(QString(command).remove(QLatin1Char(' ')),
                                  QString(answer).remove(QRegularExpression(QStringLiteral("\\W"))),
                                  blocked ? "_failing" : "");
    const QString source = url(blocked ? QStringLiteral("blocked/") + name : name);
    eval(QStringLiteral("canvas.insertRect(Qt.rect(200, 200, 400, 300), {});"
                        "sceneLoader.scene.sourceUrl = '%1'").arg(source));
    QVERIFY(eval(QStringLiteral("commandStack.canUndo")).toBool());
    eval(QStringLiteral("rec.before = sceneLoader.scene"));

    if (command == QLatin1String("open"))
        eval(QStringLiteral("toolBar.menuBar.openFiles()"));
    else if (command == QLatin1String("new"))
        eval(QStringLiteral("toolBar.menuBar.newWhiteboard()"));
    else
        QMetaObject::invokeMethod(m_app->window(), "openProject",
                                  Q_ARG(QVariant, QUrl::fromLocalFile(other)));
    QVERIFY(clickButton(eval(QStringLiteral("toolBar.menuBar.saveQuestion")).value<QObject *>(), answer));
    QVERIFY(waitIdle());
    if (blocked)
        QTRY_VERIFY(isOpen(popup(QStringLiteral("saveFileWarning"))));
    if (command == QLatin1String("open") && replaced)
        QVERIFY(answerFileDialog(other));
    QVERIFY(waitIdle());
    QVERIFY(!visibleFileDialog());

    QCOMPARE(eval(QStringLiteral("sceneLoader.scene !== rec.before")).toBool(), replaced);
    QCOMPARE(QFileInfo::exists(QUrl(source).toLocalFile()), answer == QLatin1String("Save") && !blocked);
    const int items = eval(QStringLiteral("canvas.pageModel.items.count")).toInt();
    if (!replaced)
        QCOMPARE(items, 1);
    else
        QCOMPARE(items, command == QLatin1String("new") ? 0 : 2);
    if (!replaced)
        QCOMPARE(eval(QStringLiteral("sceneLoader.scene.sourceUrl.toString()")).toString(), source);
}

// ---- end to end ----

// Draws, inserts a rectangle and a picture, saves the board in both formats through the file
// dialog, changes it, opens each file again (after "Don't Save"): items and pixels are back.
void FileFlows::savedDocumentsReopenAsDrawn()
{
    auto *canvas = eval(QStringLiteral("canvas")).value<QQuickItem *>();
    QVERIFY(canvas);
    // A white page (a new board's first page has no colour of its own, which documents keep as
    // the default grey), a pen stroke, a rectangle and a picture.
    eval(QStringLiteral("canvas.pageModel.backgroundColor = 'white'"));
    eval(QStringLiteral("(function() { const points = [];"
                        " for (let i = 0; i <= 20; ++i) points.push(Qt.point(300 + i * 20, 300 + i * 8 + (i % 3) * 10));"
                        " canvas.insertPolyline(points, { lineWidth: 6, lineColor: '#d03030' }) })()"));
    QTRY_COMPARE(eval(QStringLiteral("canvas.pageModel.items.count")).toInt(), 1);
    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(QColor(QStringLiteral("#3080c0")));
    QVERIFY(picture.save(path(QStringLiteral("picture.png"))));
    eval(QStringLiteral("canvas.insertRect(Qt.rect(900, 200, 300, 200), { fillColor: '#ffcc00' })"));
    eval(QStringLiteral("insertImages(['%1'])").arg(url(QStringLiteral("picture.png"))));
    QTRY_COMPARE(eval(QStringLiteral("canvas.pageModel.items.count")).toInt(), 3);
    eval(QStringLiteral("mode = MVLStyle.selectMode; canvas.tryDeselectAll()"));
    QVERIFY(waitIdle());
    QTest::qWait(300);
    const QStringList drawn = pageItems();
    const QString background = eval(QStringLiteral("String(canvas.pageModel.backgroundColor)")).toString();
    const QImage shown = canvasShot();

    // Saved as lesson.mirvale (a new board asks for the name), then as lesson.iwb.
    QVERIFY(QDir().mkpath(path(QStringLiteral("e2e"))));
    eval(QStringLiteral("toolBar.saveScene('save', 'mirvale', function() { rec.note('saved mirvale') })"));
    QVERIFY(answerFileDialog(path(QStringLiteral("e2e/lesson"))));
    QTRY_COMPARE(calls(), QStringList{QStringLiteral("saved mirvale")});
    eval(QStringLiteral("toolBar.saveScene('saveAs', 'iwb', function() { rec.note('saved iwb') })"));
    QVERIFY(answerFileDialog(path(QStringLiteral("e2e/lesson.iwb"))));
    QTRY_COMPARE(calls().size(), 2);
    QVERIFY(QFileInfo::exists(path(QStringLiteral("e2e/lesson.mirvale"))));
    QVERIFY(QFileInfo::exists(path(QStringLiteral("e2e/lesson.iwb"))));
    QCOMPARE(eval(QStringLiteral("sceneLoader.scene.sourceUrl.toString()")).toString(),
             url(QStringLiteral("e2e/lesson.mirvale")));

    for (const QString &file : {QStringLiteral("e2e/lesson.mirvale"), QStringLiteral("e2e/lesson.iwb")}) {
        // A change, then Open, "Don't Save", and the file.
        eval(QStringLiteral("canvas.insertOval(Qt.rect(100, 600, 200, 200), {})"));
        QVERIFY(eval(QStringLiteral("commandStack.canUndo")).toBool());
        eval(QStringLiteral("toolBar.menuBar.openFiles()"));
        QVERIFY(clickButton(eval(QStringLiteral("toolBar.menuBar.saveQuestion")).value<QObject *>(),
                            QStringLiteral("Don't Save")));
        QVERIFY(answerFileDialog(path(file)));
        QTRY_COMPARE(eval(QStringLiteral("sceneLoader.scene.sourceUrl.toString()")).toString(), url(file));
        QVERIFY(waitIdle());
        QVERIFY(!isOpen(popup(QStringLiteral("loadFileWarning"))));
        QCOMPARE(pageItems(), drawn);
        QCOMPARE(eval(QStringLiteral("String(canvas.pageModel.backgroundColor)")).toString(), background);
        QTest::qWait(300);
        const QImage reopened = canvasShot();
        QImage diff;
        const double share = differingShare(shown, reopened, 24, &diff);
        if (share > 0.01) {
            const QString base = QDir::temp().filePath(QStringLiteral("tst_fileflows_") + QFileInfo(file).suffix());
            shown.save(base + QStringLiteral("_before.png"));
            reopened.save(base + QStringLiteral("_after.png"));
            diff.save(base + QStringLiteral("_diff.png"));
            QFAIL(qPrintable(QStringLiteral("%1: %2 % of pixels differ; see %3_*.png")
                                 .arg(file).arg(share * 100).arg(base)));
        }
    }
}

// Page 1 exported as PDF through the menu's export entry and the export view, drawn again by
// poppler at the size the window shows the page: it looks as the page looked on the canvas.
void FileFlows::pdfExportMatchesThePage()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        QSKIP("[SKIP] pdftoppm is not installed");
    // A white page with a stroke, shapes and a picture inside a faint frame that is not centred
    // on the page, so that the content is off-centre as on most pages; a second page that must
    // stay out.
    eval(QStringLiteral("canvas.pageModel.backgroundColor = 'white'"));
    eval(QStringLiteral("canvas.insertRect(Qt.rect(120, 110, 1600, 800), { fillColor: 'transparent', lineColor: '#f0f0f0' })"));
    eval(QStringLiteral("(function() { const points = [];"
                        " for (let i = 0; i <= 30; ++i) points.push(Qt.point(200 + i * 30, 250 + (i % 4) * 40));"
                        " canvas.insertPolyline(points, { lineWidth: 12, lineColor: '#2050c0' }) })()"));
    eval(QStringLiteral("canvas.insertRect(Qt.rect(1200, 150, 420, 260), { fillColor: '#ffcc00', lineColor: '#000000' })"));
    eval(QStringLiteral("canvas.insertOval(Qt.rect(300, 480, 300, 220), { fillColor: '#30a050' })"));
    QImage picture(160, 100, QImage::Format_RGB32);
    picture.fill(QColor(QStringLiteral("#c03060")));
    QVERIFY(picture.save(path(QStringLiteral("pdfpicture.png"))));
    eval(QStringLiteral("insertImages(['%1'])").arg(url(QStringLiteral("pdfpicture.png"))));
    QTRY_COMPARE(eval(QStringLiteral("canvas.pageModel.items.count")).toInt(), 5);
    eval(QStringLiteral("sceneLoader.scene.insertPage(1); sceneLoader.scene.page(1).backgroundColor = 'black'"));
    eval(QStringLiteral("mode = MVLStyle.selectMode; canvas.tryDeselectAll()"));
    QVERIFY(waitIdle());
    QTest::qWait(300);
    const QImage shown = canvasShot();

    // Menu, Export, "Save as PDF"; page 1 alone in the picker; OK; the file's name typed.
    clickShown(QStringLiteral("menuButton"));
    clickShown(QStringLiteral("exportButton"));
    clickShown(QStringLiteral("export_pdf"));
    QTRY_VERIFY(eval(QStringLiteral("toolBar.exportView.pagePicker.opened")).toBool());
    eval(QStringLiteral("toolBar.exportView.pagePicker.indexSelection = []"));
    clickShown(QStringLiteral("entryArea"));
    QCOMPARE(eval(QStringLiteral("JSON.stringify(toolBar.exportView.pagePicker.indexSelection)")).toString(),
             QStringLiteral("[0]"));
    clickShown(QStringLiteral("ok"));
    QVERIFY(QDir().mkpath(path(QStringLiteral("pdf"))));
    const QString pdf = path(QStringLiteral("pdf/page1.pdf"));
    QVERIFY(answerFileDialog(pdf));
    QTRY_VERIFY_WITH_TIMEOUT(!eval(QStringLiteral("toolBar.exportView.visible")).toBool(), 30000);
    QVERIFY(waitIdle());
    QVERIFY(QFileInfo::exists(pdf));

    // poppler draws the one page at the resolution of its picture (the export draws pages
    // finer than the canvas by a whole factor); halved pixel by pixel, it has the size of the
    // canvas in the window, with no sub-pixel shift from resampling.
    auto *canvas = eval(QStringLiteral("canvas")).value<QQuickItem *>();
    const double ratio = m_app->grab().width() / double(m_app->window()->width());
    const QSize canvasSize = (QSizeF(canvas->width(), canvas->height()) * ratio).toSize();
    const int factor = qMax(1, qRound(eval(QStringLiteral("Mirvale.exportFactor")).toDouble()));
    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-png"), QStringLiteral("-scale-to-x"), QString::number(canvasSize.width() * factor),
                  QStringLiteral("-scale-to-y"), QString::number(canvasSize.height() * factor), pdf,
                  path(QStringLiteral("pdf/drawn"))});
    QVERIFY(render.waitForFinished(60000));
    QCOMPARE(render.exitCode(), 0);
    const QStringList drawnPages = QDir(path(QStringLiteral("pdf"))).entryList({QStringLiteral("drawn*.png")});
    QCOMPARE(drawnPages.size(), 1);
    const QImage fine = QImage(path(QStringLiteral("pdf/") + drawnPages.first())).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(fine.size(), canvasSize * factor);
    const QImage page = fine.scaled(canvasSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The same part of the page as the canvas shot: its top 80 %, above the toolbar.
    const QImage drawn = page.copy(0, 0, shown.width(), shown.height());

    // Distinct marks sit where the canvas shows them, to a pixel or two: a shift of a few
    // pixels changes too few pixels for the share below to notice.
    for (const char *mark : {"#ffcc00", "#c03060", "#30a050"}) {
        const QRect expected = colourBox(shown, QColor(QString::fromLatin1(mark)), 12);
        const QRect actual = colourBox(drawn, QColor(QString::fromLatin1(mark)), 12);
        QVERIFY2(!expected.isEmpty(), mark);
        const QString where = QStringLiteral("%1: canvas %2,%3 %4x%5, PDF %6,%7 %8x%9").arg(QString::fromLatin1(mark))
            .arg(expected.x()).arg(expected.y()).arg(expected.width()).arg(expected.height())
            .arg(actual.x()).arg(actual.y()).arg(actual.width()).arg(actual.height());
        QVERIFY2(qAbs(actual.left() - expected.left()) <= 2 && qAbs(actual.top() - expected.top()) <= 2
                     && qAbs(actual.right() - expected.right()) <= 2 && qAbs(actual.bottom() - expected.bottom()) <= 2,
                 qPrintable(where));
    }

    QImage diff;
    const double share = differingShare(shown, drawn, 24, &diff);
    if (share > 0.01) {
        const QString base = QDir::temp().filePath(QStringLiteral("tst_fileflows_pdf"));
        shown.save(base + QStringLiteral("_expected.png"));
        drawn.save(base + QStringLiteral("_actual.png"));
        diff.save(base + QStringLiteral("_diff.png"));
        QFAIL(qPrintable(QStringLiteral("%1 % of pixels differ; see %2_*.png").arg(share * 100).arg(base)));
    }
}

// A long document shows a bar that only grows while it is read, and the window keeps drawing.
void FileFlows::fiftyPagesShowRisingProgress()
{
    // 50 pages of strokes, read from a bare document and written as an archive through the
    // page copy flow.
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<mvl version=\"1.3\">";
    for (int p = 0; p < 50; ++p) {
        xml += "<page id=\"p" + QByteArray::number(p) + "\">";
        for (int s = 0; s < 30; ++s) {
            QByteArray points;
            for (int k = 0; k < 40; ++k)
                points += QByteArray::number(100 + k * 20) + ',' + QByteArray::number(100 + s * 25 + (k % 5) * 3) + ' ';
            xml += "<polyline points=\"" + points.trimmed() + "\" stroke=\"rgba(0,0,0,1.00)\" stroke-width=\"4\"/>";
        }
        xml += "</page>";
    }
    xml += "</mvl>\n";
    QVERIFY(writeFile(path(QStringLiteral("fifty/main.xml")), xml));
    eval(QStringLiteral("toolBar.loadScene('%1', function(ok) { rec.note('bare ' + ok) })")
             .arg(url(QStringLiteral("fifty/main.xml"))));
    QTRY_VERIFY_WITH_TIMEOUT(calls().contains(QStringLiteral("bare true")), 60000);
    QCOMPARE(eval(QStringLiteral("sceneLoader.scene.pageCount")).toInt(), 50);
    eval(QStringLiteral("(function() { const scene = sceneLoader.scene; const pages = [];"
                        " for (let i = 0; i < scene.pageCount; ++i) pages.push(scene.page(i));"
                        " toolBar.savePagesToUrl(pages, '%1', function(ok) { rec.note('written ' + ok) }) })()")
             .arg(url(QStringLiteral("fifty.mirvale"))));
    QTRY_VERIFY_WITH_TIMEOUT(calls().contains(QStringLiteral("written true")), 30000);
    newBoard();
    QVERIFY(waitIdle());

    // Frames are counted from the window's signal, which a threaded render loop delivers queued:
    // what the counting touches outlives this function.
    struct Watch
    {
        QList<double> seen;
        int frames = 0;
    };
    const auto watch = std::make_shared<Watch>();
    QObject *busyView = eval(QStringLiteral("MVLBusyView")).value<QObject *>();
    QVERIFY(busyView);
    auto *busy = busyView->findChild<QQuickItem *>(QStringLiteral("busyProgressFill"));
    auto *bar = busyView->findChild<QQuickItem *>(QStringLiteral("busyProgressBar"));
    QVERIFY(busy && bar);
    const QPointer<QQuickItem> fill = busy;
    const QPointer<QQuickItem> track = bar;
    const auto connection = connect(m_app->window(), &QQuickWindow::frameSwapped, this, [watch, fill, track] {
        if (!fill || !track || !track->isVisible())
            return;
        ++watch->frames;
        const double share = fill->width() / track->width();
        if (watch->seen.isEmpty() || !qFuzzyCompare(1 + watch->seen.last(), 1 + share))
            watch->seen.append(share);
    });
    eval(QStringLiteral("toolBar.loadScene('%1', function(ok) { rec.note('opened ' + ok) })")
             .arg(url(QStringLiteral("fifty.mirvale"))));
    QTRY_VERIFY_WITH_TIMEOUT(calls().contains(QStringLiteral("opened true")), 60000);
    disconnect(connection);
    const QList<double> seen = watch->seen;
    const int frames = watch->frames;
    QCOMPARE(eval(QStringLiteral("sceneLoader.scene.pageCount")).toInt(), 50);

    QStringList shares;
    for (double share : seen)
        shares << QString::number(share, 'f', 3);
    const QByteArray shown = shares.join(QLatin1Char(' ')).toLatin1();
    QVERIFY2(frames >= 3, qPrintable(QStringLiteral("%1 frames while reading").arg(frames)));
    int between = 0;
    bool firstHalf = false;
    bool secondHalf = false;
    for (int i = 0; i < seen.size(); ++i) {
        if (i > 0)
            QVERIFY2(seen[i] >= seen[i - 1], ("the bar went back: " + shown).constData());
        if (seen[i] > 0 && seen[i] < 1)
            ++between;
        firstHalf = firstHalf || (seen[i] > 0 && seen[i] < 0.5);
        secondHalf = secondHalf || (seen[i] >= 0.5 && seen[i] < 1);
    }
    QVERIFY2(between >= 2, ("distinct shares shown: " + shown).constData());
    // Frames keep coming through the whole read, not only while it starts or ends.
    QVERIFY2(firstHalf && secondHalf, ("the window drew the bar only at " + shown).constData());
}

// The open dialog offers only the formats the program reads; a format whose reader leaves the
// program leaves the dialog without more ado.
void FileFlows::firstPageShowsWhileTheRestIsRead()
{
    constexpr int Pages = 30;
    constexpr int Strokes = 40;
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<mvl version=\"1.3\">";
    for (int p = 0; p < Pages; ++p) {
        xml += "<page id=\"p" + QByteArray::number(p) + "\">";
        for (int s = 0; s < Strokes; ++s)
            xml += "<polyline points=\"10," + QByteArray::number(s * 20) + " 500," + QByteArray::number(s * 20 + 9)
                   + " 900,30\" stroke=\"rgba(0,0,0,1.00)\" stroke-width=\"3\"/>";
        xml += "</page>";
    }
    xml += "</mvl>\n";
    QVERIFY(writeFile(path(QStringLiteral("pages/main.xml")), xml));
    // What the window shows when the first page is in: recorded after the flow's own handler.
    eval(QStringLiteral("rec.opened = null;"
                        "toolBar.loadScene('%1', function(ok) { rec.note('read ' + ok) });"
                        "sceneLoader.loadOpened.connect(function(scene) { rec.opened = {"
                        " shown: canvas.sceneModel === scene && canvas.pageModel === scene.page(0),"
                        " revealed: MVLBusyView.visible && MVLBusyView.revealed,"
                        " loading: sceneLoader.loading, items: scene.page(0).items.count } })")
             .arg(url(QStringLiteral("pages/main.xml"))));
    QTRY_VERIFY_WITH_TIMEOUT(calls().contains(QStringLiteral("read true")), 60000);

    const QVariantMap opened = eval(QStringLiteral("rec.opened")).toMap();
    QCOMPARE(opened.value(QStringLiteral("shown")).toBool(), true);
    QCOMPARE(opened.value(QStringLiteral("revealed")).toBool(), true);
    QCOMPARE(opened.value(QStringLiteral("loading")).toBool(), true);
    QCOMPARE(opened.value(QStringLiteral("items")).toInt(), Strokes);
    QVERIFY(waitIdle());
    QCOMPARE(eval(QStringLiteral("sceneLoader.scene.pageCount")).toInt(), Pages);
    QCOMPARE(eval(QStringLiteral("sceneLoader.scene.page(%1).items.count").arg(Pages - 1)).toInt(), Strokes);
    // Pages arriving are no edit of the user's.
    QVERIFY(!eval(QStringLiteral("commandStack.canUndo")).toBool());
    QVERIFY(!eval(QStringLiteral("MVLBusyView.revealed")).toBool());
}

void FileFlows::openDialogOffersReadableFormats_data()
{
    QTest::addColumn<bool>("notebookReader");
    QTest::addColumn<QStringList>("filters");
    const QString mirvale = QStringLiteral("Mirvale files (*.iwb *.mirvale content.xml main.xml)");
    const QString flipchart = QStringLiteral("Flipchart files (*.flipchart)");
    const QString powerPoint = QStringLiteral("Power point files (*.ppt *.pptx)");
    QTest::newRow("the program's readers")
        << true << QStringList{QStringLiteral("All supported files (*.iwb *.mirvale *.notebook *.flipchart)"),
                               mirvale, QStringLiteral("SMART Notebook files (*.notebook)"), flipchart, powerPoint};
    QTest::newRow("without the notebook reader")
        << false << QStringList{QStringLiteral("All supported files (*.iwb *.mirvale *.flipchart)"), mirvale,
                                flipchart, powerPoint};
}

void FileFlows::openDialogOffersReadableFormats()
{
    QFETCH(bool, notebookReader);
    QFETCH(QStringList, filters);
    if (!notebookReader)
        MvDocumentFormats::setReaderMaker(MvDocumentFormats::FormatNotebook, {});
    auto restore = qScopeGuard([] {
        MvDocumentFormats::setReaderMaker(MvDocumentFormats::FormatNotebook,
                                          [](QObject *parent) -> MvDocumentReader * { return new MvNotebookReader(parent); });
    });
    eval(QStringLiteral("toolBar.menuBar.openFiles()"));
    QFileDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = visibleFileDialog()) != nullptr);
    QCOMPARE(dialog->nameFilters(), filters);
    QVERIFY(cancelFileDialog());
}

QTEST_MAIN(FileFlows)

#include "tst_fileflows.moc"
