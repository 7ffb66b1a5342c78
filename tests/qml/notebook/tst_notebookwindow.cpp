#include "AppWindow.h"
#include "MvCanvasView.h"
#include "MvImageModel.h"
#include "MvItemModel.h"
#include "MvItemModelList.h"
#include "MvModuleItem.h"
#include "MvPageModel.h"
#include "MvSceneModel.h"
#include "MvTextModel.h"
#include "NotebookFixture.h"
#include "QmlWarnings.h"
#include "ReferencePicture.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// A notebook file written by the test opened through the program's scene loader in its real
// window on a virtual X server: the lesson's pages and items arrive, and the first page looks
// as reviewed.
class NotebookWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void opensALessonFile();

private:
    QVariant eval(const QString &script) const { return m_app->eval(script); }

    QTemporaryDir m_home;
    QTemporaryDir m_files;
    std::unique_ptr<AppWindow> m_app;
    MvCanvasView *m_canvas = nullptr;
    ReferencePicture m_references{QStringLiteral(NOTEBOOK_REFERENCE_DIR), QStringLiteral(NOTEBOOK_OUTPUT_DIR)};
};

void NotebookWindow::initTestCase()
{
    QVERIFY(m_home.isValid() && m_files.isValid());
    QmlWarnings::instance().install();
    m_app = std::make_unique<AppWindow>(m_home.path());
    QVERIFY2(m_app->open(QSize(1920, 1080)), qPrintable(m_app->errorString()));
    m_canvas = eval(QStringLiteral("canvas")).value<MvCanvasView *>();
    QVERIFY(m_canvas);
}

void NotebookWindow::cleanupTestCase()
{
    m_app.reset();
}

void NotebookWindow::opensALessonFile()
{
    const QString path = m_files.filePath(QStringLiteral("lesson.notebook"));
    QVERIFY(NotebookFixture::writeLesson(path));
    const QUrl url = QUrl::fromLocalFile(path);
    eval(QStringLiteral("toolBar.loadScene('%1', function(ok) {})").arg(url.toString()));
    QTRY_VERIFY_WITH_TIMEOUT(m_canvas->pageModel() && m_canvas->pageModel()->scene()
                                 && m_canvas->pageModel()->scene()->sourceUrl() == url,
                             30000);
    MvSceneModel *scene = m_canvas->pageModel()->scene();
    QCOMPARE(scene->pageCount(), 3);
    QCOMPARE(m_canvas->pageIndex(), 0);

    // The first page's items, bottom to top: the paper texture, then the file's order.
    const QList<MvItemModel *> stacked = m_canvas->pageModel()->items()->zOrder();
    QList<int> types;
    for (MvItemModel *item : stacked)
        types.append(item->type());
    QCOMPARE(types, (QList<int>{MvModuleItem::TypeImage, MvModuleItem::TypeLine, MvModuleItem::TypePolyline,
                                MvModuleItem::TypePolygon, MvModuleItem::TypeOval, MvModuleItem::TypeText,
                                MvModuleItem::TypeImage, MvModuleItem::TypeVectorImage, MvModuleItem::TypeOval,
                                MvModuleItem::TypeOval}));
    auto *text = qobject_cast<MvTextModel *>(stacked.at(5));
    QVERIFY(text);
    QCOMPARE(text->text(), QStringLiteral("Fractions"));
    QVERIFY(!stacked.at(8)->groupName().isEmpty());
    QCOMPARE(stacked.at(9)->groupName(), stacked.at(8)->groupName());

    // The frames settle once the pictures are decoded.
    QTest::mouseMove(m_app->window(), QPoint(m_app->window()->width() / 2, m_app->window()->height() / 3));
    QTest::qWait(1500);
    const double share = m_references.differingShare(m_app->grab(), QStringLiteral("lesson-page1"), 24, 0.01);
    QVERIFY2(share <= 0.01, qPrintable(QStringLiteral("%1 of the pixels differ").arg(share)));
}

QTEST_MAIN(NotebookWindow)

#include "tst_notebookwindow.moc"
