/*
 * Runs text recognition through the real main window, steering it with scripts passed to eval and
 * with mouse presses at a button's centre. One window serves the whole run: initTestCase opens it
 * and fetches the canvas, and init empties the scene before each test. A test then calls
 * insertTextPicture to get a selected image, waits for that image's ocrButton, presses it and
 * polls the page's items or the dialogs for the outcome. The chosen recognition language is state
 * that outlasts a test, since init does not touch it.
 */
#include "AppWindow.h"
#include "MvCanvasView.h"
#include "MvItemModel.h"
#include "MvItemModelList.h"
#include "MvModuleItem.h"
#include "MvPageModel.h"
#include "MvTextModel.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Text recognition as the user meets it in the real main window: the OCR button of an image's
// side toolbar puts the image's text beside it as a text item, and a long press on the button
// opens the recognition settings.
class OcrWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void imageTextBecomesTextItem();
    void longPressOpensSettings();
    void noLanguageWarnsUntilOneIsChosen();

private:
    // Needs m_app, so it works only after initTestCase has made the window and before
    // cleanupTestCase drops it.
    QVariant eval(const QString &script) const { return m_app->eval(script); }
    // Inserts the picture with the text as an image item, selects it and returns it.
    MvItemModel *insertTextPicture(const QString &text);
    QList<MvItemModel *> items(MvModuleItem::Type type) const;

    // Declared before m_app, so the folder the window was given is removed only after the window
    // is gone.
    QTemporaryDir m_home;
    std::unique_ptr<AppWindow> m_app;
    // Borrowed from the window's scripts, not owned here.
    MvCanvasView *m_canvas = nullptr;
};

// A failed check here makes Qt Test skip the test functions, so they can use m_canvas without
// testing it.
void OcrWindow::initTestCase()
{
    QVERIFY(m_home.isValid());
    m_app = std::make_unique<AppWindow>(m_home.path());
    QVERIFY2(m_app->open(QGuiApplication::primaryScreen()->size()), qPrintable(m_app->errorString()));
    m_canvas = eval(QStringLiteral("canvas")).value<MvCanvasView *>();
    QVERIFY(m_canvas);
    // The canvas may take its size from the window a little later, so this polls instead of
    // comparing once.
    QTRY_COMPARE(m_canvas->size(), QSizeF(m_app->window()->size()));
    QVERIFY2(eval(QStringLiteral("tools.ocrTool.isAvailable")).toBool(),
             "no recognition language installed (tesseract-ocr-eng)");
}

void OcrWindow::cleanupTestCase()
{
    // m_canvas must not be used after this.
    m_app.reset();
}

void OcrWindow::init()
{
    eval(QStringLiteral("finishEditing(false); toolBar.closeAllPop(); resetScene(); mode = MVLStyle.selectMode"));
    QTRY_VERIFY(m_canvas->pageModel());
    // Tests count items from zero and take item 0 for their own picture, so the page has to be
    // empty first.
    QTRY_COMPARE(m_canvas->pageModel()->items()->count(), 0);
}

// Reads the page afresh on each call and gives an empty list while there is no page, which lets
// the waiting macros poll it.
QList<MvItemModel *> OcrWindow::items(MvModuleItem::Type type) const
{
    QList<MvItemModel *> found;
    MvPageModel *page = m_canvas->pageModel();
    for (int i = 0; page && i < page->items()->count(); ++i) {
        if (page->items()->at(i)->type() == type)
            found << page->items()->at(i);
    }
    return found;
}

// Returns null on failure because QVERIFY cannot be used in a function that returns a value;
// callers check the result. It needs a page without images, as init leaves it.
MvItemModel *OcrWindow::insertTextPicture(const QString &text)
{
    QImage picture(700, 140, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    QFont font(QStringLiteral("DejaVu Sans"));
    // A size in pixels keeps the picture the same whatever the screen's resolution.
    font.setPixelSize(48);
    painter.setFont(font);
    painter.drawText(QPointF(40, 90), text);
    painter.end();
    const QString path = m_home.filePath(QStringLiteral("words.png"));
    if (!picture.save(path))
        return nullptr;
    eval(QStringLiteral("insertImage('%1', {})").arg(QUrl::fromLocalFile(path).toString()));
    if (!QTest::qWaitFor([this] { return items(MvModuleItem::TypeImage).size() == 1; }, 10000))
        return nullptr;
    MvItemModel *image = items(MvModuleItem::TypeImage).constFirst();
    // The page was empty before the insertion, so item 0 is the new image.
    eval(QStringLiteral("canvas.trySelectItems([canvas.pageModel.items.get(0)])"));
    return image;
}

void OcrWindow::imageTextBecomesTextItem()
{
    MvItemModel *image = insertTextPicture(QStringLiteral("Hello World"));
    QVERIFY(image);
    QString why;
    QQuickItem *button = m_app->readyItem(QStringLiteral("ocrButton"), &why);
    QVERIFY2(button, qPrintable(why));
    m_app->click(AppWindow::centreOf(button));

    // The result arrives some time after the click, hence the wait of up to a minute.
    QTRY_COMPARE_WITH_TIMEOUT(items(MvModuleItem::TypeText).size(), 1, 60000);
    auto *text = qobject_cast<MvTextModel *>(items(MvModuleItem::TypeText).constFirst());
    QVERIFY(text);
    const double unit = eval(QStringLiteral("unit")).toDouble();
    QCOMPARE(text->text(), QStringLiteral("Hello World "));
    // The text starts 10 units right of the image: with unit 1, an image at x 100 and 700 wide
    // puts it at 810.
    QCOMPARE(text->x(), image->x() + image->width() + 10 * unit);
    QCOMPARE(text->y(), image->y());
    QCOMPARE(text->width(), image->width());
    QCOMPARE(text->font().pixelSize(), 24);
    QCOMPARE(items(MvModuleItem::TypeImage).size(), 1);
    QVERIFY(!eval(QStringLiteral("toolBar.warningDialog.visible")).toBool());
}

void OcrWindow::longPressOpensSettings()
{
    QVERIFY(insertTextPicture(QStringLiteral("Settings")));
    QString why;
    QQuickItem *button = m_app->readyItem(QStringLiteral("ocrButton"), &why);
    QVERIFY2(button, qPrintable(why));
    const QPointF at = AppWindow::centreOf(button);
    m_app->press(at);
    // The hold has to outlast the button's long-press time, or the release would count as a click
    // and start recognition.
    QTest::qWait(1200);
    m_app->release(at);
    QTRY_VERIFY(eval(QStringLiteral("toolBar.menuBar.settings.ocrSettings.visible")).toBool());
    QCOMPARE(eval(QStringLiteral("toolBar.menuBar.settings.ocrSettings.recognizers")).toStringList(),
             QStringList{QStringLiteral("English")});
    QQuickItem *combo = m_app->readyItem(QStringLiteral("recognizerCombo"), &why);
    QVERIFY2(combo, qPrintable(why));
    QCOMPARE(combo->property("displayText").toString(), QStringLiteral("English"));
    eval(QStringLiteral("toolBar.menuBar.settings.ocrSettings.close(); toolBar.menuBar.settings.close()"));
    // Nothing was recognised on the way.
    QCOMPARE(items(MvModuleItem::TypeText).size(), 0);
}

// A stored language that is no longer installed leaves the tool without one: a request ends in the
// editor's warning instead of silence, and the language chosen on the settings page serves the
// next request.
void OcrWindow::noLanguageWarnsUntilOneIsChosen()
{
    // Index -1 stands for no language chosen, so the click below must end in the warning.
    eval(QStringLiteral("tools.ocrTool.recognizerIndex = -1"));
    QVERIFY(insertTextPicture(QStringLiteral("Chosen")));
    QString why;
    QQuickItem *button = m_app->readyItem(QStringLiteral("ocrButton"), &why);
    QVERIFY2(button, qPrintable(why));
    m_app->click(AppWindow::centreOf(button));
    QTRY_VERIFY(eval(QStringLiteral("toolBar.warningDialog.visible")).toBool());
    QCOMPARE(eval(QStringLiteral("toolBar.warningDialog.text")).toString(),
             QStringLiteral("Unable to recognize the text."));
    eval(QStringLiteral("toolBar.warningDialog.close()"));
    QCOMPARE(items(MvModuleItem::TypeText).size(), 0);

    eval(QStringLiteral("toolBar.menuBar.settingsNow().openOcrSettings()"));
    QTRY_VERIFY(eval(QStringLiteral("toolBar.menuBar.settings.ocrSettings.visible")).toBool());
    eval(QStringLiteral("toolBar.menuBar.settings.ocrSettings.choose(0)"));
    // The choice must reach both the tool's index and the stored language name.
    QCOMPARE(eval(QStringLiteral("tools.ocrTool.recognizerIndex")).toInt(), 0);
    QCOMPARE(eval(QStringLiteral("Mirvale.ocrRecognizer")).toString(), QStringLiteral("English"));
    eval(QStringLiteral("toolBar.menuBar.settings.ocrSettings.close(); toolBar.menuBar.settings.close()"));
    // The settings must be gone before the next click, so that it lands on the image's toolbar.
    QTRY_VERIFY(!eval(QStringLiteral("toolBar.menuBar.settings.visible")).toBool());

    // Selects the image again so that its side toolbar and button are there for the second
    // request.
    eval(QStringLiteral("canvas.trySelectItems([canvas.pageModel.items.get(0)])"));
    button = m_app->readyItem(QStringLiteral("ocrButton"), &why);
    QVERIFY2(button, qPrintable(why));
    m_app->click(AppWindow::centreOf(button));
    QTRY_COMPARE_WITH_TIMEOUT(items(MvModuleItem::TypeText).size(), 1, 60000);
    QCOMPARE(qobject_cast<MvTextModel *>(items(MvModuleItem::TypeText).constFirst())->text(),
             QStringLiteral("Chosen "));
}

QTEST_MAIN(OcrWindow)
#include "tst_ocrwindow.moc"
