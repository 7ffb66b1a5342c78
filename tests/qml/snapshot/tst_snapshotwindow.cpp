#include "AppWindow.h"
#include "MvCanvasView.h"
#include "MvItemModel.h"
#include "MvItemModelList.h"
#include "MvModuleItem.h"
#include "MvPageModel.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

// Snapshot views kept in the real main window while they show nothing (an export's page frame
// waits so between exports, a page strip's pictures hide with their strip): a pen stroke drawn
// with the mouse still becomes one polyline on the canvas's page, before and after such a view
// was made, shown and hidden; and the page views know that a snapshot shows as long as any one
// does. The program runs on an X server of its own: a second window on the same server takes
// the mouse input and loses the strokes, snapshot view or not.
class SnapshotWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void strokeReachesCanvas_data();
    void strokeReachesCanvas();

private:
    QVariant eval(const QString &script) const { return m_app->eval(script); }
    int polylineCount() const;
    // Draws a pen stroke across the upper page and waits for it to land as a polyline.
    void drawStroke(const QString &when);

    QTemporaryDir m_home;
    std::unique_ptr<AppWindow> m_app;
    MvCanvasView *m_canvas = nullptr;
    QPointer<QObject> m_extra;
};

void SnapshotWindow::initTestCase()
{
    QVERIFY(m_home.isValid());
    m_app = std::make_unique<AppWindow>(m_home.path());
    QVERIFY2(m_app->open(QGuiApplication::primaryScreen()->size()), qPrintable(m_app->errorString()));
    m_canvas = eval(QStringLiteral("canvas")).value<MvCanvasView *>();
    QVERIFY(m_canvas);
    QTRY_COMPARE(m_canvas->size(), QSizeF(m_app->window()->size()));
}

void SnapshotWindow::cleanupTestCase()
{
    m_app.reset();
}

void SnapshotWindow::init()
{
    eval(QStringLiteral("finishEditing(false); toolBar.closeAllPop(); resetScene(); mode = MVLStyle.penMode"));
    QTRY_VERIFY(!eval(QStringLiteral("toolBar.isBarOpened")).toBool());
    QTRY_VERIFY(m_canvas->pageModel());
    QTRY_COMPARE(polylineCount(), 0);
    QTest::mouseMove(m_app->window(), QPoint(m_app->window()->width() / 2, m_app->window()->height() / 3));
}

void SnapshotWindow::cleanup()
{
    delete m_extra;
}

int SnapshotWindow::polylineCount() const
{
    int count = 0;
    MvPageModel *page = m_canvas->pageModel();
    for (int i = 0; page && i < page->items()->count(); ++i)
        count += int(page->items()->at(i)->type()) == MvModuleItem::TypePolyline ? 1 : 0;
    return count;
}

void SnapshotWindow::drawStroke(const QString &when)
{
    const int before = polylineCount();
    QList<QPointF> stroke;
    for (int x = 500; x <= 1300; x += 20)
        stroke << QPointF(x, 300 + 30 * std::sin((x - 500) / 120.0));
    m_app->drag(stroke);
    QTRY_VERIFY2(polylineCount() == before + 1,
                 qPrintable(QStringLiteral("no stroke on the page %1").arg(when)));
}

void SnapshotWindow::strokeReachesCanvas_data()
{
    QTest::addColumn<QString>("view");
    // Whether a snapshot view shows while the made one exists.
    QTest::addColumn<bool>("shows");
    // How each view stays idle: hidden itself, shown without a page, or inside a hidden frame
    // off to the side of the window the way an export keeps its page frame.
    QTest::newRow("hidden") << QStringLiteral("MVLSnapshotView { visible: false }") << false;
    QTest::newRow("shown, no page") << QStringLiteral("MVLSnapshotView { x: -300; width: 200; height: 120 }")
                                    << true;
    QTest::newRow("export frame") << QStringLiteral(
        "Item { visible: false; Rectangle { x: -width - 64; width: 1920; height: 1080; color: 'white';"
        "  MVLSnapshotView { isToExport: true; canvas: null; width: 1920; height: 1080;"
        "                    textureSize: Qt.size(1920, 1080) } } }") << false;
    QTest::newRow("two, one hidden again") << QStringLiteral(
        "Item { property alias second: _second;"
        "  MVLSnapshotView { x: -300; width: 200; height: 120 }"
        "  MVLSnapshotView { id: _second; x: -300; width: 200; height: 120 } }") << true;
}

void SnapshotWindow::strokeReachesCanvas()
{
    QFETCH(QString, view);
    QFETCH(bool, shows);
    QCOMPARE(eval(QStringLiteral("Mirvale.isOnSnapshotView")).toBool(), false);
    drawStroke(QStringLiteral("before the view was made"));

    const QString make = QStringLiteral(
        "Qt.createQmlObject(\"import QtQuick\\nimport Mirvale\\nimport Mirvale.Controls\\n%1\", canvas.parent)")
        .arg(QString(view).replace(QLatin1Char('"'), QStringLiteral("\\\"")));
    m_extra = eval(make).value<QObject *>();
    QVERIFY(m_extra);
    QCOMPARE(eval(QStringLiteral("Mirvale.isOnSnapshotView")).toBool(), shows);
    QTest::qWait(100);
    drawStroke(QStringLiteral("with the idle view"));

    if (m_extra->property("second").isValid()) {
        QObject *second = m_extra->property("second").value<QObject *>();
        second->setProperty("visible", false);
        QVERIFY2(eval(QStringLiteral("Mirvale.isOnSnapshotView")).toBool(),
                 "the first view still shows");
        QTest::qWait(100);
        drawStroke(QStringLiteral("after one of two views hid again"));
    }
    m_extra->deleteLater();
    QTRY_VERIFY(!m_extra);
    QTRY_COMPARE(eval(QStringLiteral("Mirvale.isOnSnapshotView")).toBool(), false);
    QTest::qWait(100);
    drawStroke(QStringLiteral("after the view was gone"));
}

QTEST_MAIN(SnapshotWindow)
#include "tst_snapshotwindow.moc"
