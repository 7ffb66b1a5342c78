#include "ImportWindowTest.h"
#include "MvCanvasView.h"
#include "MvImageModel.h"
#include "MvItemModel.h"
#include "MvItemModelList.h"
#include "MvModuleItem.h"
#include "MvPageModel.h"
#include "MvSceneModel.h"
#include "MvTextModel.h"
#include "PptxFixture.h"

#include <QStandardPaths>
#include <QtTest>

namespace P = PptxFixture;

namespace {

QByteArray solid(const QByteArray &rgb)
{
    return "<a:solidFill><a:srgbClr val=\"" + rgb + "\"/></a:solidFill>";
}

QByteArray noLine()
{
    return "<a:ln><a:noFill/></a:ln>";
}

} // namespace

// A PowerPoint package written by the test opened through the program's scene loader in its real
// window on a virtual X server: each slide is a page, its title, bullets, shapes and picture are
// items above the slide's picture from the office suite (which holds the table), and the first
// slide looks as reviewed.
class PptxWindow : public ImportWindowTest
{
    Q_OBJECT

public:
    PptxWindow()
        : ImportWindowTest(QStringLiteral(PPTX_REFERENCE_DIR), QStringLiteral(PPTX_OUTPUT_DIR))
    {
    }

private Q_SLOTS:
    void opensAPresentation();

private:
    static P::Package presentation();
};

P::Package PptxWindow::presentation()
{
    P::Package package;
    package.media = {{QStringLiteral("ppt/media/image1.png"), P::png(QSize(80, 60), QColor(40, 160, 60), QColor(250, 200, 40))}};
    const QByteArray picture = P::relationship("rIdImage", "image", "../media/image1.png");
    const QByteArray first = P::placeholder(2, "title", {}, P::textBody(P::paragraph("Fractions")))
                             + P::placeholder(3, {}, "1", P::textBody(P::paragraph("Halves") + P::paragraph("Quarters")))
                             + P::shape(4, "rect", QRectF(400, 150, 120, 80), solid("4F81BD") + noLine())
                             + P::shape(5, "ellipse", QRectF(560, 150, 120, 80), solid("C0504D") + noLine())
                             + P::table(6, QRectF(400, 300, 280, 120), 2, 2)
                             + P::picture(7, "rIdImage", QRectF(60, 300, 240, 180));
    const QByteArray second = P::shape(2, "rect", QRectF(100, 100, 200, 200), solid("9BBB59") + noLine());
    package.slides = {{first, {}, false, picture}, {second}};
    return package;
}

void PptxWindow::opensAPresentation()
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        QSKIP("[SKIP] soffice or pdftoppm is not installed: the slides' pictures cannot be made");
    const QString path = filePath(QStringLiteral("fractions.pptx"));
    QVERIFY(P::write(path, presentation()));
    // The office suite renders the slides' pictures: minutes on a loaded machine.
    MvSceneModel *scene = openThroughLoader(path, 20 * 60 * 1000);
    QVERIFY2(scene, "the presentation does not show");
    QCOMPARE(scene->pageCount(), 2);
    QCOMPARE(canvas()->pageIndex(), 0);

    // Bottom to top: the slide's picture, then the slide's shapes in their order.
    const QList<MvItemModel *> stacked = canvas()->pageModel()->items()->zOrder();
    QList<int> types;
    for (MvItemModel *item : stacked)
        types.append(item->type());
    QCOMPARE(types, (QList<int>{MvModuleItem::TypeImage, MvModuleItem::TypeText, MvModuleItem::TypeText,
                                MvModuleItem::TypeRect, MvModuleItem::TypeOval, MvModuleItem::TypeImage}));
    // The slide's picture covers the slide, in points.
    QCOMPARE(stacked.first()->position(), QPointF(0, 0));
    QCOMPARE(stacked.first()->size(), QSizeF(720, 540));
    QCOMPARE(stacked.at(3)->position(), QPointF(400, 150));
    auto *title = qobject_cast<MvTextModel *>(stacked.at(1));
    QVERIFY(title);
    QCOMPARE(title->text(), QStringLiteral("Fractions"));
    auto *bullets = qobject_cast<MvTextModel *>(stacked.at(2));
    QVERIFY(bullets);
    QCOMPARE(bullets->text(), QStringLiteral("\u2022Halves\r\n\u2022Quarters"));
    auto *picture = qobject_cast<MvImageModel *>(stacked.at(5));
    QVERIFY(picture);
    QCOMPARE(QImage(picture->url().toLocalFile()).size(), QSize(80, 60));

    // The frames settle once the pictures are decoded.
    QTest::mouseMove(app().window(), QPoint(20, app().window()->height() - 20));
    QTest::qWait(1500);
    QString why;
    QVERIFY2(looksAsReviewed(app().grab(), QStringLiteral("slide1"), &why), qPrintable(why));
}

QTEST_MAIN(PptxWindow)

#include "tst_pptxwindow.moc"
