// Leaving the program from the menu in the real root window: with nothing to undo it quits at
// once; after a stroke it asks whether to save, and Cancel keeps everything, Don't Save quits,
// Save writes the document (with the stroke) and then quits.

#include "MvCanvasView.h"
#include "MvItemModelList.h"
#include "MvPageModel.h"
#include "MvSceneLoader.h"
#include "MvSceneModel.h"
#include "RootCanvasTest.h"
#include "XCommandStack.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtTest>

#include <cmath>

// The cases share one window and undo stack, opened once in initTestCase(); init() empties both
// before each case. Quitting is observed as the engine's quit signal.
class TestExitQuestion : public RootCanvasTest
{
    Q_OBJECT

private:
    // QML appends a generated suffix to the class names of its types, so the name is matched by
    // its beginning. Null when there is no menu, which callers check before using it.
    QObject *menu() const
    {
        const QList<QObject *> all = m_window->findChildren<QObject *>();
        for (QObject *object : all) {
            if (QByteArray(object->metaObject()->className()).startsWith("MVLMenuToolBar"))
                return object;
        }
        return nullptr;
    }

    // The open question dialog, if any.
    QObject *openQuestion() const
    {
        const QList<QObject *> all = m_window->findChildren<QObject *>();
        for (QObject *object : all) {
            // A closed dialog can still be in the object tree, so the class name alone is not
            // enough.
            if (QByteArray(object->metaObject()->className()).startsWith("MVLCustomDialog")
                && object->property("opened").toBool())
                return object;
        }
        return nullptr;
    }

    void drawStroke()
    {
        QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, QPoint(100, 200));
        // 29 moves, from x = 108 to x = 100 + 8 * 29 = 332, where the button is released; y stays
        // within 30 of 200.
        for (int i = 1; i < 30; ++i)
            QTest::mouseMove(m_window, QPoint(100 + 8 * i, 200 + int(30 * std::sin(i * 0.35))));
        QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, QPoint(332, 200));
        // A failed check leaves only this helper, so the caller has to look at currentTestFailed()
        // before going on.
        QTRY_COMPARE(items().size(), 1);
        QVERIFY(m_stack->canUndo());
    }

private Q_SLOTS:
    void initTestCase()
    {
        openWindow(Wait::Active);
        if (QTest::currentTestFailed())
            return;
        attachToCanvas();
    }

    void init()
    {
        removeAllItems();
        // Cleared after the removal, so that anything the removal records is dropped too and
        // canUndo() starts false.
        m_stack->clear();
    }

    void cleanupTestCase()
    {
        closeWindow();
    }

    void nothingToUndoQuitsAtOnce()
    {
        QObject *exitMenu = menu();
        QVERIFY(exitMenu);
        QSignalSpy quitting(m_engine.get(), &QQmlEngine::quit);
        QVERIFY(QMetaObject::invokeMethod(exitMenu, "requestExit"));
        // Compared without waiting: the signal has to come during the requestExit call itself.
        QCOMPARE(quitting.size(), 1);
        QVERIFY(!openQuestion());
    }

    void strokeAsksFirst_data()
    {
        // The answers are the dialog's signals for the buttons' roles.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("quits");
        QTest::newRow("Cancel keeps all") << "rejected" << false;
        QTest::newRow("Don't Save quits") << "discard" << true;
        QTest::newRow("Save writes, then quits") << "accepted" << true;
    }

    void strokeAsksFirst()
    {
        QFETCH(QString, answer);
        QFETCH(bool, quits);
        // Each row has its own file, such as exit-discard.mirvale, so the existence check below
        // cannot be met by another row's save.
        const QUrl file = QUrl::fromLocalFile(m_home.filePath(QStringLiteral("exit-%1.mirvale").arg(answer)));
        m_canvas->sceneModel()->setProperty("sourceUrl", file);
        drawStroke();
        if (QTest::currentTestFailed())
            return;

        QObject *exitMenu = menu();
        QVERIFY(exitMenu);
        QSignalSpy quitting(m_engine.get(), &QQmlEngine::quit);
        QVERIFY(QMetaObject::invokeMethod(exitMenu, "requestExit"));
        QCOMPARE(quitting.size(), 0);
        QObject *question = nullptr;
        // Retried until the dialog is open; the assignment keeps the dialog found for the steps
        // below.
        QTRY_VERIFY((question = openQuestion()));
        QVERIFY(QMetaObject::invokeMethod(question, qPrintable(answer)));
        QTRY_VERIFY(!question->property("visible").toBool());

        QTRY_COMPARE(quitting.size(), quits ? 1 : 0);
        QCOMPARE(items().size(), 1);
        // Cancel and Don't Save must leave the stroke undoable; after a save either state is
        // accepted.
        QVERIFY(m_stack->canUndo() || answer == QLatin1String("accepted"));
        QCOMPARE(QFileInfo::exists(file.toLocalFile()), answer == QLatin1String("accepted"));
        if (answer != QLatin1String("accepted"))
            return;

        // The written document holds the stroke.
        removeAllItems();
        auto *loader = m_window->findChild<MvSceneLoader *>();
        QVERIFY(loader);
        // Watching starts before load(), so a signal emitted during the call is counted too.
        QSignalSpy loaded(loader, &MvSceneLoader::loadCompleted);
        loader->load(file);
        QTRY_COMPARE(loaded.size(), 1);
        QTRY_VERIFY(m_canvas->pageModel());
        // The canvas was emptied before loading, so this one item comes from the file.
        QCOMPARE(m_canvas->pageModel()->items()->count(), 1);
    }
};

QTEST_MAIN(TestExitQuestion)
#include "tst_exitquestion.moc"
