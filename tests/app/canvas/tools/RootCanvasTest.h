#pragma once

#include "MvCanvasView.h"
#include "MvItemModelList.h"
#include "MvPageModel.h"
#include "MvSceneModel.h"
#include "RecordingCoordinator.h"
#include "RootWindow.h"
#include "XCommandStack.h"

#include <QObject>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The base of the end-to-end test objects: the program's root window at 960 x 540 with its home
// in a throw-away folder, its canvas, the scene's command stack and the recording coordinator
// on the canvas. The helpers check with QVERIFY, so a failed check fails the calling test
// function; callers that go on afterwards look at QTest::currentTestFailed() first.
class RootCanvasTest : public QObject
{
protected:
    enum class Wait { Exposed, Active };

    // Loads the window, waits until it is exposed or also active, and finds its canvas.
    void openWindow(Wait wait)
    {
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_window = RootWindow::load(*m_engine, m_home.path(), QSize(960, 540));
        QVERIFY(m_window);
        if (wait == Wait::Active)
            QVERIFY(QTest::qWaitForWindowActive(m_window));
        else
            QVERIFY(QTest::qWaitForWindowExposed(m_window));
        m_canvas = m_window->findChild<MvCanvasView *>();
        QVERIFY(m_canvas);
    }

    // Once the canvas shows a page and fills the window: takes the scene's command stack and
    // installs the recording coordinator.
    void attachToCanvas()
    {
        QVERIFY(m_canvas->pageModel());
        m_stack = m_canvas->sceneModel()->commandStack();
        QVERIFY(m_stack);
        QTRY_COMPARE(m_canvas->size(), QSizeF(960, 540));
        m_canvas->setCoordinator(&m_coordinator);
    }

    // The items of the shown page, in order (none without a page).
    QList<MvItemModel *> items() const
    {
        QList<MvItemModel *> all;
        MvPageModel *page = m_canvas->pageModel();
        for (int i = 0; page && i < page->items()->count(); ++i)
            all << page->items()->at(i);
        return all;
    }

    // Takes every item off the shown page, outside the history.
    void removeAllItems()
    {
        const QList<MvItemModel *> all = items();
        for (MvItemModel *item : all)
            m_canvas->pageModel()->items()->removeOne(item);
    }

    // Takes the coordinator off the canvas and lets the window and its engine go.
    void closeWindow()
    {
        if (m_canvas)
            m_canvas->setCoordinator(nullptr);
        if (m_window)
            QVERIFY(QMetaObject::invokeMethod(m_window, "release"));
        m_engine.reset();
    }

    QTemporaryDir m_home;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
    MvCanvasView *m_canvas = nullptr;
    XCommandStack *m_stack = nullptr;
    RecordingCoordinator m_coordinator;
};
