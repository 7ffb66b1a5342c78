/*
 * Builds a one-page lesson in memory, with a freshly encoded video clip inside it, writes it to
 * disk and opens it through the loader inherited from the base class. Control runs from the clip
 * to the encoded bytes, to the file, to the loaded scene. The models are compared first, since the
 * picture check needs the video model to find the area it must paint over. Numbers in the encoded
 * lesson and in the assertions are tied together, so a change to a position, order or id on one
 * side has to be carried to the other.
 */
#include "FlipchartFixture.h"
#include "ImportWindowTest.h"
#include "MvCanvasView.h"
#include "MvImageModel.h"
#include "MvItemModel.h"
#include "MvItemModelList.h"
#include "MvLineModel.h"
#include "MvModuleItem.h"
#include "MvPageModel.h"
#include "MvPolygonModel.h"
#include "MvPolylineModel.h"
#include "MvSceneModel.h"
#include "MvTextModel.h"
#include "MvVideoModel.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

// A flipchart file written by the test opened through the program's scene loader in its real
// window on a virtual X server: the page's models are the file's ink, line, shape, image, text,
// video and group, and the page looks as reviewed.
class FlipchartWindow : public ImportWindowTest
{
    Q_OBJECT

public:
    // Both directories are macros that the build must define as string literals, because
    // QStringLiteral works only on a literal.
    FlipchartWindow()
        : ImportWindowTest(QStringLiteral(FLIPCHART_REFERENCE_DIR), QStringLiteral(FLIPCHART_OUTPUT_DIR))
    {
    }

private Q_SLOTS:
    // Being a private slot is what makes Qt Test run this as a test function; the helpers below
    // stay outside the slots section so they are not run as tests.
    void opensALessonFile();

private:
    // A one-second clip of one colour made by ffmpeg; empty when ffmpeg cannot make it.
    QByteArray makeClip() const;
    // Returns the whole encoded file; the clip bytes are embedded in it as resource 16.
    QByteArray lesson(const QByteArray &clip) const;
};

QByteArray FlipchartWindow::makeClip() const
{
    const QString path = filePath(QStringLiteral("clip.mp4"));
    QProcess ffmpeg;
    // The frame size of 320x240 equals the video item's rectangle in the lesson, so the clip is
    // shown unscaled in proportion. The -y option lets ffmpeg replace a clip left from an earlier
    // run.
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                  QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("color=c=0x3060a0:size=320x240:rate=25"),
                  QStringLiteral("-t"), QStringLiteral("1"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
                  QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), path});
    // waitForFinished also returns false when ffmpeg is not installed and cannot start, so a
    // missing program, a timeout of 60 seconds, a crash and an error code all end in the same
    // empty result.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0)
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray FlipchartWindow::lesson(const QByteArray &clip) const
{
    using F = FlipchartFixture;
    // A 40 × 30 picture: green with a white band that is made transparent.
    QImage picture(40, 30, QImage::Format_ARGB32);
    picture.fill(QColor(40, 160, 60));
    for (int y = 10; y < 20; ++y) {
        for (int x = 0; x < 40; ++x)
            picture.setPixelColor(x, y, Qt::white);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");

    // Builds the nested stroke and fill object that items carry as property 10. The fill flag is
    // written as 1 or 0 and the fill colour is written even when the flag is 0. The ids 9000 to
    // 9003 stay apart from the item ids 500 to 506.
    const auto style = [](quint32 id, const QColor &line, double width, bool fill, const QColor &fillColor) {
        F::Record record(50, id);
        record.property(3, F::real(width)).property(7, F::color(line)).property(8, F::integer(fill ? 1 : 0));
        record.property(9, F::color(fillColor));
        return F::object(record.bytes());
    };

    F::Document document;
    document.sceneProperty(12, F::text("lesson"));
    document.page({{6, F::sizeF(QSizeF(1920, 1080))}});
    // The points span x 100 to 400 and y 200 to 300, which is exactly the rectangle given to item
    // 500. The last point, (100, 200), is that rectangle's top left corner, and the test expects
    // it to come out first as (0, 0).
    document.resource(5, 11, F::Record(60, 11).property(4, F::polygon(QPolygonF({{400, 300}, {300, 200}, {200, 300}, {100, 200}}))).bytes());
    document.resource(7, 12, F::Record(60, 12).property(4, F::polygon(QPolygonF({{100, 450}, {600, 450}}))).bytes());
    // Two outlines in one shape: a four-point square and a two-point segment below it. They load
    // as two models, a polygon and a line, which is why six drawn records give seven items.
    // Together they reach from y 150 to 380, hence the height of 230 in item 502.
    document.resource(8, 13, F::Record(60, 13)
                                 .property(4, F::polygons({QPolygonF({{700, 150}, {900, 150}, {900, 350}, {700, 350}}),
                                                           QPolygonF({{720, 380}, {880, 380}})}))
                                 .bytes());
    // The picture has an empty record; its name and PNG bytes travel beside it.
    document.resource(6, 14, {}, "picture.png", png);
    document.resource(9, 15, F::Record(61, 15).property(5, F::text("Fractions")).bytes());
    document.resource(11, 16, F::Record(62, 16).property(4, F::text("video/mp4")).bytes(), "clip.mp4", clip);

    // Property 9 holds the stacking order, 1 here and up to 6 for the video. Property 39 names the
    // resource, 11, but property numbers depend on the record: the line names its resource in 38
    // and the video in 45.
    const quint32 ink = document.item(F::Record(3, 500)
                                          .property(7, F::rectF(QRectF(100, 200, 300, 100)))
                                          .property(8, F::integer(0))
                                          .property(9, F::real(1))
                                          .property(10, style(9000, QColor(200, 30, 30), 8, false, Qt::transparent))
                                          .property(39, F::integer(11)));
    const quint32 line = document.item(F::Record(5, 501)
                                           .property(7, F::rectF(QRectF(100, 450, 500, 0)))
                                           .property(9, F::real(2))
                                           .property(10, style(9001, QColor(20, 20, 160), 6, false, Qt::transparent))
                                           .property(38, F::integer(12))
                                           .property(40, F::integer(2)));
    document.item(F::Record(7, 502)
                      .property(7, F::rectF(QRectF(700, 150, 200, 230)))
                      .property(9, F::real(3))
                      .property(10, style(9002, QColor(0, 0, 0), 4, true, QColor(250, 200, 40)))
                      .property(38, F::integer(13)));
    // Here 39 is a boolean and 40 the colour to make transparent, white, matching the band painted
    // in rows 10 to 19.
    document.item(F::Record(9, 503)
                      .property(7, F::rectF(QRectF(1000, 150, 400, 300)))
                      .property(9, F::real(4))
                      .property(38, F::integer(14))
                      .property(39, F::boolean(true))
                      .property(40, F::color(Qt::white)));
    document.item(F::Record(11, 504)
                      .property(7, F::rectF(QRectF(100, 600, 400, 60)))
                      .property(9, F::real(5))
                      .property(10, style(9003, QColor(0, 0, 0), 1, false, Qt::transparent))
                      .property(38, F::integer(15)));
    document.item(F::Record(253, 505)
                      .property(7, F::rectF(QRectF(1000, 550, 320, 240)))
                      .property(9, F::real(6))
                      .property(45, F::integer(16)));
    // The group refers to the values returned when the two items were added, so it has to come
    // after them.
    document.group(F::Record(18, 506), {ink, line});
    return document.bytes();
}

void FlipchartWindow::opensALessonFile()
{
    const QByteArray clip = makeClip();
    if (clip.isEmpty())
        QSKIP("[SKIP] ffmpeg could not make the video clip");
    const QString path = filePath(QStringLiteral("lesson.flipchart"));
    {
        // The inner scope closes the file, flushing the bytes to disk before the loader reads it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(lesson(clip));
    }
    MvSceneModel *scene = openThroughLoader(path);
    QVERIFY2(scene, "the lesson does not show");
    QCOMPARE(scene->description(), QStringLiteral("lesson"));
    QCOMPARE(scene->pageCount(), 1);

    MvItemModelList *items = canvas()->pageModel()->items();
    QCOMPARE(items->count(), 7);
    // Stacked as in the file: layer 0, orders 1 to 6.
    QList<int> types;
    for (MvItemModel *item : items->zOrder())
        types.append(item->type());
    // QCOMPARE leaves the function on a mismatch, so the lookups at positions 0 to 6 below run
    // only with seven items of these types in this order.
    QCOMPARE(types, (QList<int>{MvModuleItem::TypePolyline, MvModuleItem::TypeLine, MvModuleItem::TypePolygon,
                                MvModuleItem::TypeLine, MvModuleItem::TypeImage, MvModuleItem::TypeText,
                                MvModuleItem::TypeVideo}));
    const QList<MvItemModel *> stacked = items->zOrder();
    auto *ink = qobject_cast<MvPolylineModel *>(stacked.at(0));
    QVERIFY(ink);
    QCOMPARE(ink->polygonData().value<QPolygonF>().first(), QPointF(0, 0)); // (100, 200) stored last
    QCOMPARE(ink->groupName(), QStringLiteral("Group506"));
    auto *line = qobject_cast<MvLineModel *>(stacked.at(1));
    QCOMPARE(line->groupName(), QStringLiteral("Group506"));
    QCOMPARE(line->endTip(), MvStrokeShapeModel::LineTipArrow);
    auto *polygon = qobject_cast<MvPolygonModel *>(stacked.at(2));
    QCOMPARE(polygon->groupName(), QStringLiteral("Shape502"));
    QCOMPARE(polygon->fillColor(), QColor(250, 200, 40));
    // Both parts of item 502 share one group name made from its id, so they stay together although
    // the file has no group for them.
    QCOMPARE(stacked.at(3)->groupName(), QStringLiteral("Shape502"));
    auto *image = qobject_cast<MvImageModel *>(stacked.at(4));
    QVERIFY(image->url().toLocalFile().endsWith(QStringLiteral("picture-t-ffffff.png")));
    // Row 15 lies inside the white band, so the pixel must have become fully transparent; the file
    // name carries the same colour, ffffff.
    QCOMPARE(QImage(image->url().toLocalFile()).pixelColor(5, 15).alpha(), 0);
    auto *text = qobject_cast<MvTextModel *>(stacked.at(5));
    QCOMPARE(text->text(), QStringLiteral("Fractions"));
    // The window fits the height to the text; the width keeps the frame's 8 units.
    QCOMPARE(text->width(), 408.0);
    auto *video = qobject_cast<MvVideoModel *>(stacked.at(6));
    QVERIFY(video->url().toLocalFile().endsWith(QStringLiteral("clip.mp4")));

    // The frames settle once the pictures are decoded. Whether the video's picture shows its
    // first frame yet is the media backend's timing: that area is left out, its controls stay.
    QTest::qWait(1500);
    QImage picture = app().grab();
    QQuickItem *videoView = canvas()->findItemView(video);
    QVERIFY(videoView);
    // The temporary painter is destroyed at the end of this statement, so painting has ended
    // before the picture is compared. Covering the area in a fixed colour makes it the same in
    // each run, whatever frame the video shows.
    QPainter(&picture).fillRect(videoView->mapRectToScene(QRectF(QPointF(0, 0), video->size())), Qt::magenta);
    QString why;
    QVERIFY2(looksAsReviewed(picture, QStringLiteral("lesson-page1"), &why), qPrintable(why));
}

QTEST_MAIN(FlipchartWindow)

#include "tst_flipchartwindow.moc"
