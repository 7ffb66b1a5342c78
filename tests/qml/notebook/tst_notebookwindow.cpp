#include "ImportWindowTest.h"
#include "MvCanvasView.h"
#include "MvImageModel.h"
#include "MvItemModel.h"
#include "MvItemModelList.h"
#include "MvModuleItem.h"
#include "MvPageModel.h"
#include "MvSceneModel.h"
#include "MvTextModel.h"
#include "NotebookFixture.h"

#include <QtTest>

// A notebook file written by the test opened through the program's scene loader in its real
// window on a virtual X server: the lesson's pages and items arrive, and the first page looks
// as reviewed.
class NotebookWindow : public ImportWindowTest
{
    Q_OBJECT

public:
    NotebookWindow()
        : ImportWindowTest(QStringLiteral(NOTEBOOK_REFERENCE_DIR), QStringLiteral(NOTEBOOK_OUTPUT_DIR))
    {
    }

private Q_SLOTS:
    void opensALessonFile();
};

void NotebookWindow::opensALessonFile()
{
    const QString path = filePath(QStringLiteral("lesson.notebook"));
    QVERIFY(NotebookFixture::writeLesson(path));
    MvSceneModel *scene = openThroughLoader(path);
    QVERIFY2(scene, "the lesson does not show");
    QCOMPARE(scene->pageCount(), 3);
    QCOMPARE(canvas()->pageIndex(), 0);

    // The first page's items, bottom to top: the paper texture, then the file's order.
    const QList<MvItemModel *> stacked = canvas()->pageModel()->items()->zOrder();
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
    QTest::mouseMove(app().window(), QPoint(app().window()->width() / 2, app().window()->height() / 3));
    QTest::qWait(1500);
    QString why;
    QVERIFY2(looksAsReviewed(app().grab(), QStringLiteral("lesson-page1"), &why), qPrintable(why));
}

QTEST_MAIN(NotebookWindow)

#include "tst_notebookwindow.moc"
