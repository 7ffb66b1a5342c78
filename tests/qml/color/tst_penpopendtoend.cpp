// The pen pop from end to end: the program's root window, the pen pop of its toolbar clicked
// with the mouse, and strokes drawn on the canvas with the chosen pen type, colour and width.

#include "MvItemModel.h"
#include "MvShapeModel.h"
#include "RootCanvasTest.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QtTest>

class TestPenPopEndToEnd : public RootCanvasTest
{
    Q_OBJECT

private:
    QQuickItem *m_penPop = nullptr;

    // An item of the pop by its object name, in the item tree (delegates of views and
    // repeaters are no object children of the pop).
    static QQuickItem *itemNamed(QQuickItem *root, const QString &name)
    {
        const QList<QQuickItem *> children = root->childItems();
        for (QQuickItem *child : children) {
            if (child->objectName() == name)
                return child;
            if (QQuickItem *found = itemNamed(child, name))
                return found;
        }
        return nullptr;
    }

    QQuickItem *child(const QString &name) const { return itemNamed(m_penPop, name); }

    void clickChild(const QString &name)
    {
        QQuickItem *item = child(name);
        QVERIFY2(item, qPrintable(name));
        QVERIFY2(item->isVisible(), qPrintable(name));
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }

    // The toolbar's Pen button: opens or closes the pop.
    void togglePop(bool open)
    {
        QVERIFY(QMetaObject::invokeMethod(m_penPop->parentItem(), "togglePenPop"));
        if (open)
            QTRY_VERIFY(m_penPop->isVisible() && m_penPop->scale() == 1.0);
        else
            QTRY_VERIFY(!m_penPop->isVisible());
    }

    void drawStroke(int y)
    {
        QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, QPoint(200, y));
        for (int i = 1; i <= 20; ++i)
            QTest::mouseMove(m_window, QPoint(200 + 15 * i, y + (i % 2) * 6));
        QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, QPoint(500, y));
    }

    // The screen-colour picker's window while it is shown.
    QQuickWindow *pickerWindow() const
    {
        const QList<QWindow *> windows = QGuiApplication::topLevelWindows();
        for (QWindow *window : windows) {
            auto *quick = qobject_cast<QQuickWindow *>(window);
            if (quick && quick != m_window && quick->isVisible()
                && quick->windowState() == Qt::WindowFullScreen)
                return quick;
        }
        return nullptr;
    }

    static QColor opaque(QColor color)
    {
        color.setAlpha(255);
        return color;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // On X11 (the eyedropper's run) no window manager hands out the focus.
        openWindow(QGuiApplication::platformName() == QLatin1String("xcb") ? Wait::Exposed : Wait::Active);
        if (QTest::currentTestFailed())
            return;
        attachToCanvas();
        if (QTest::currentTestFailed())
            return;
        m_penPop = m_window->findChild<QQuickItem *>(QStringLiteral("penPop"));
        QVERIFY(m_penPop);
        removeAllItems();
    }

    void highlighterThenBackToThePen()
    {
        togglePop(true);
        clickChild(QStringLiteral("presetColor_17"));  // a blue of the standard list
        clickChild(QStringLiteral("penWidth_2"));
        QCOMPARE(m_canvas->property("lineColor").value<QColor>(), QColor("#004fbe"));
        QCOMPARE(m_canvas->property("lineWidth").toDouble(), 12.0);

        clickChild(QStringLiteral("penType_6"));
        togglePop(false);
        drawStroke(120);
        QTRY_COMPARE(items().size(), 1);
        auto *highlight = qobject_cast<MvShapeModel *>(items().at(0));
        QVERIFY(highlight);
        QCOMPARE(opaque(highlight->lineColor()), QColor("#ffed00"));
        QVERIFY2(std::abs(highlight->lineColor().alphaF() - 0.3) < 0.01,
                 qPrintable(QString::number(highlight->lineColor().alphaF())));
        QCOMPARE(highlight->lineCap(), MvShapeModel::LineCapSquare);
        QCOMPARE(highlight->lineWidth(), 36.0);

        togglePop(true);
        clickChild(QStringLiteral("penType_1"));
        togglePop(false);
        drawStroke(220);
        QTRY_COMPARE(items().size(), 2);
        auto *pen = qobject_cast<MvShapeModel *>(items().at(1));
        QVERIFY(pen);
        QCOMPARE(pen->lineColor(), QColor("#004fbe"));
        QCOMPARE(pen->lineWidth(), 12.0);
        QCOMPARE(pen->lineCap(), MvShapeModel::LineCapRound);
    }

    // The custom colour pop's eyedropper: the root window's picker covers the screen, and the
    // colour where the pointer lets go becomes the pop's colour.
    void eyedropperPicksAScreenColour()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("the screen is read on X11 only");
        removeAllItems();
        const QColor known("#3a7bd5");
        m_canvas->pageModel()->setBackgroundColor(known);
        togglePop(true);
        QObject *panel = m_penPop->property("colorPanel").value<QObject *>();
        QVERIFY(panel);
        // The custom colour pop is made in idle time after the panel.
        QObject *colorPop = nullptr;
        QTRY_VERIFY((colorPop = panel->property("customColorPop").value<QObject *>()));
        QVERIFY(QMetaObject::invokeMethod(colorPop, "action", Q_ARG(QVariant, QStringLiteral("Add")),
                                          Q_ARG(QVariant, QStringLiteral("#8241ff"))));
        QVERIFY(colorPop->property("canPickScreen").toBool());
        QVariant started;
        QVERIFY(QMetaObject::invokeMethod(colorPop, "pickScreenColor", Q_RETURN_ARG(QVariant, started)));
        QVERIFY(started.toBool());

        QQuickWindow *picker = nullptr;
        QTRY_VERIFY(picker = pickerWindow());
        // Full screen is the window manager's to grant; the virtual X server has none.
        picker->setGeometry(picker->screen()->geometry());
        QTRY_VERIFY(picker->isExposed());
        // A point of the page's background, clear of the toolbar and the pop.
        const QPoint global = m_window->mapToGlobal(QPoint(60, 60));
        const QPoint local = picker->mapFromGlobal(global);
        QTest::mouseMove(picker, local);
        QTest::mousePress(picker, Qt::LeftButton, Qt::NoModifier, local);
        QTest::mouseRelease(picker, Qt::LeftButton, Qt::NoModifier, local);
        QTRY_COMPARE(colorPop->property("currentSelectColor").toString(), known.name());
        QObject *wheel = colorPop->property("wheel").value<QObject *>();
        QCOMPARE(wheel->property("currentSelectColor").toString(), known.name());
        QVERIFY(!colorPop->property("isPicking").toBool());
        togglePop(false);
    }

    void cleanupTestCase() { closeWindow(); }
};

QTEST_MAIN(TestPenPopEndToEnd)
#include "tst_penpopendtoend.moc"
