#include <QMetaProperty>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <memory>

#include "MediaItemFixture.h"

using UrlList = QList<QUrl>;

// One table over the item classes: for every property its default on a new item, then a write
// of another value inside a transaction (signal, revision), a repeated write (nothing), undo
// (back to the default when the property is recorded, kept otherwise) and redo.
//
// Rows of further item classes go into properties_data() (their makers into itemMakers() of
// MediaItemFixture.h); read-only properties take an invalid sample and check the default only.
// Point lists held in a KelboPolygon are given and read as QPolygonF.
class TestMvItemProperties : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void properties_data();
    void properties();
};

namespace {

// FollowsBox: the value is not recorded itself but derived from the item's recorded box, so
// undo moves it with the box (a line's end points).
enum Recording { Recorded, NotRecorded, FollowsBox };
enum Revision { Bumps, Keeps };

void row(const char *className, const char *property, const QVariant &defaultValue,
         const QVariant &sample, Recording recording = Recorded, Revision revision = Bumps)
{
    QTest::addRow("%s.%s", className, property)
        << QString::fromLatin1(className) << QByteArray(property) << defaultValue << sample
        << int(recording) << (revision == Bumps);
}

// The stroke style every shape class inherits, row by row on each concrete class, so that a
// constructor that changes an inherited default shows.
void shapeStyleRows(const char *className, bool canFill)
{
    row(className, "lineColor", QColor(Qt::black), QColor(Qt::red));
    row(className, "lineWidth", 1.0, 3.0);
    row(className, "lineCap", int(MvShapeModel::LineCapFlat), int(MvShapeModel::LineCapRound));
    row(className, "lineJoin", int(MvShapeModel::LineJoinMiter), int(MvShapeModel::LineJoinBevel));
    row(className, "dashPattern", QVariant::fromValue(QList<qreal>()),
        QVariant::fromValue(QList<qreal>{2, 1}));
    row(className, "canFill", canFill, QVariant());
    if (canFill) {
        row(className, "fillColor", QColor(Qt::black), QColor(Qt::blue));
    } else {
        row(className, "startTip", int(MvStrokeShapeModel::LineTipNone), int(MvStrokeShapeModel::LineTipArrow));
        row(className, "endTip", int(MvStrokeShapeModel::LineTipNone), int(MvStrokeShapeModel::LineTipBar));
    }
}

// Both ways of reaching a point model's points: the polygon object and the plain point data.
void pointRows(const char *className, const QPolygonF &sample)
{
    row(className, "points", QPolygonF(), sample);
    row(className, "polygonData", QPolygonF(), sample);
}

// A KelboPolygon property reads as its points.
QVariant read(const QObject *item, const char *name)
{
    const QVariant value = item->property(name);
    if (auto *polygon = value.value<KelboPolygon *>())
        return QVariant::fromValue(polygon->polygon());
    return value;
}

// A KelboPolygon property is written with a polygon object holding the sample points.
bool write(QObject *item, const QMetaProperty &meta, const QVariant &sample)
{
    if (meta.metaType() == QMetaType::fromType<KelboPolygon *>()) {
        KelboPolygon polygon(sample.value<QPolygonF>());
        return meta.write(item, QVariant::fromValue(&polygon));
    }
    return meta.write(item, sample);
}

// The read value as the expected value's type, so enumerations compare with plain numbers.
bool same(QVariant actual, const QVariant &expected)
{
    if (!expected.isValid())
        return !actual.isValid();
    if (!actual.convert(expected.metaType()))
        return false;
    return actual == expected;
}

QString show(const QVariant &v)
{
    QString text;
    QDebug(&text) << v;
    return text;
}

} // namespace

void TestMvItemProperties::properties_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("defaultValue");
    QTest::addColumn<QVariant>("sample");
    QTest::addColumn<int>("recording");
    QTest::addColumn<bool>("bumps");

    // The item base.
    row("MvItemModel", "groupName", QString(), QString("g1"));
    row("MvItemModel", "position", QPointF(0, 0), QPointF(3, 4));
    row("MvItemModel", "x", 0.0, 7.0);
    row("MvItemModel", "y", 0.0, -7.0);
    row("MvItemModel", "size", QSizeF(-1, -1), QSizeF(10, 20));
    row("MvItemModel", "width", -1.0, 30.0);
    row("MvItemModel", "height", -1.0, 40.0);
    row("MvItemModel", "z", 0.0, 2.0);
    row("MvItemModel", "rotation", 0.0, 45.0);
    row("MvItemModel", "opacity", 1.0, 0.5);
    row("MvItemModel", "linkUrl", QUrl(), QUrl("https://host/page"));
    row("MvItemModel", "isInfiniteClone", false, true);
    row("MvItemModel", "isLocked", false, true);
    row("MvItemModel", "isReadOnly", false, true);
    row("MvItemModel", "isResizable", true, false);
    row("MvItemModel", "isRotatable", true, false);
    row("MvItemModel", "isReplicable", false, true);
    row("MvItemModel", "isFixedAspectRatio", false, true);
    row("MvItemModel", "isContentFlowable", false, true);
    row("MvItemModel", "isContentValid", true, false, Recorded, Keeps);
    row("MvItemModel", "tag", QVariant(), QVariant(5), NotRecorded, Keeps);
    row("MvItemModel", "isContentTransient", false, true, NotRecorded, Keeps);
    row("MvItemModel", "isContentStretchable", true, false, NotRecorded, Keeps);

    // Images and slides.
    row("MvImageModel", "url", QUrl(), QUrl("https://host/a.png"));
    row("MvImageModel", "sourceUrl", QUrl(), QUrl("https://host/orig.png"), NotRecorded, Bumps);
    row("MvImageModel", "fileName", QString(), QString("images/a.png"));
    row("MvImageModel", "postureMode", int(MvImageModel::PostureByPosition), int(MvImageModel::PostureScaledToFit));
    row("MvImageModel", "flipMode", int(MvImageModel::FlipNone), int(MvImageModel::FlipVertical));
    row("MvImageModel", "sourceClipRect", QRectF(0, 0, 1, 1), QRectF(0.1, 0.2, 0.3, 0.4));
    row("MvImageModel", "isFixedAspectRatio", true, false);
    row("MvImageModel", "isRotatable", true, false);
    row("MvImageSlidesModel", "title", QString(), QString("Deck"));
    row("MvImageSlidesModel", "googleFileId", QString(), QString("id-1"));
    row("MvImageSlidesModel", "sourceMimeType", QString(), QString("application/pdf"));
    row("MvImageSlidesModel", "images", QVariantList(),
        QVariantList{QVariantMap{{"url", "file:///d/1.png"}, {"fileName", "1.png"}}});
    row("MvImageSlidesModel", "currentIndex", 0, 3);
    row("MvImageSlidesModel", "isRotatable", false, true);
    row("MvImageSlidesModel", "isFixedAspectRatio", true, false);
    row("MvVectorImageModel", "canFill", false, QVariant());
    row("MvVectorImageModel", "canStroke", false, QVariant());
    row("MvVectorImageModel", "fillColor", QColor(Qt::transparent), QColor(Qt::red));
    row("MvVectorImageModel", "lineColor", QColor(0, 217, 255), QColor(Qt::black));
    row("MvVectorImageModel", "lineWidth", 1.0, 4.5);
    row("MvVectorImageModel", "url", QUrl(), QUrl("https://host/a.svg"));
    row("MvVectorImageModel", "isFixedAspectRatio", true, false);

    // Text and memos.
    QFont font(QStringLiteral("Serif"));
    font.setPixelSize(40);
    row("MvTextModel", "text", QString(), QString("<b>x</b>"));
    row("MvTextModel", "font", QFont(), font);
    row("MvTextModel", "textColor", QColor(Qt::black), QColor(Qt::red));
    row("MvTextModel", "backgroundColor", QColor(Qt::transparent), QColor(Qt::yellow));
    row("MvTextModel", "highlightColor", QColor(Qt::transparent), QColor(Qt::green));
    row("MvTextModel", "alignment", int(MvTextModel::AlignCenter), int(MvTextModel::AlignLeft));
    row("MvTextModel", "isEditable", true, false);
    row("MvTextModel", "isAreaStyle", true, false);
    row("MvTextModel", "isRichText", false, true);
    row("MvTextModel", "isContentFlowable", true, false);
    row("MvTextModel", "isResizable", true, false);
    row("MvMemoModel", "memoStyle", QString("sky_blue"), QString("no_such_style"));
    row("MvMemoModel", "name", QString(), QString("Ana"));
    row("MvMemoModel", "isResizable", false, true);
    row("MvMemoModel", "alignment", int(MvTextModel::AlignCenter), int(MvTextModel::AlignJustify));
    row("MvMemoModel", "isContentFlowable", true, false);

    // Audio, video and video links.
    row("MvAudioModel", "url", QUrl(), QUrl("file:///tmp/a.mp3"));
    row("MvAudioModel", "fileName", QString(), QString("audios/a.mp3"));
    row("MvAudioModel", "title", QString(), QString("Song"));
    row("MvAudioModel", "audioSize", int(MvAudioModel::SizeM), int(MvAudioModel::SizeXS));
    row("MvAudioModel", "isResizable", false, true);
    row("MvVideoModel", "url", QUrl(), QUrl("file:///tmp/a.mp4"));
    row("MvVideoModel", "fileName", QString(), QString("videos/a.mp4"));
    row("MvVideoModel", "title", QString(), QString("Clip"));
    row("MvVideoModel", "fillMode", int(MvVideoModel::FillAll), int(MvVideoModel::FillCrop));
    row("MvVideoModel", "isFixedAspectRatio", true, false);
    row("MvVideoModel", "isRotatable", false, true);
    row("MvYoutubeModel", "title", QString(), QString("Talk"));
    row("MvYoutubeModel", "videoId", QString(), QString("abc"));
    row("MvYoutubeModel", "thumbnailUrl", QUrl(), QUrl("file:///tmp/t.jpg"));
    row("MvYoutubeModel", "isFixedAspectRatio", true, false);
    row("MvYoutubeModel", "isRotatable", false, true);

    // Bookmarks and 3D models.
    row("MvBookmarkModel", "description", QString(), QString("About"));
    row("MvBookmarkModel", "title", QString(), QString("Page"));
    row("MvBookmarkModel", "thumbFileName", QString(), QString("images/t.png"));
    row("MvBookmarkModel", "favIconFileName", QString(), QString("images/f.ico"));
    row("MvBookmarkModel", "thumbUrl", QUrl(), QUrl("file:///tmp/t.png"));
    row("MvBookmarkModel", "favIconUrl", QUrl(), QUrl("file:///tmp/f.ico"));
    row("MvBookmarkModel", "isRotatable", false, true);
    row("MvBookmarkModel", "isFixedAspectRatio", true, false);
    row("MvThreeDModel", "url", QUrl(), QUrl("file:///m/a.obj"));
    row("MvThreeDModel", "sourceUrl", QUrl(), QUrl("https://host/a.obj"), NotRecorded, Bumps);
    row("MvThreeDModel", "fileName", QString(), QString("models/a.obj"));
    row("MvThreeDModel", "assets", QVariant::fromValue(UrlList()),
        QVariant::fromValue(UrlList{QUrl("file:///m/a.obj"), QUrl("file:///m/a.mtl")}), NotRecorded, Keeps);
    // The smallest step away from the identity still counts.
    row("MvThreeDModel", "rotations", QQuaternion(), QQuaternion(std::nextafter(1.0f, 2.0f), 0, 0, 0));
    row("MvThreeDModel", "isFixedAspectRatio", true, false);
    row("MvThreeDModel", "isRotatable", true, false);

    // Lines, rectangles, ellipses and revealers.
    shapeStyleRows("MvLineModel", false);
    row("MvLineModel", "startPoint", QPointF(0, 0), QPointF(3, 4), FollowsBox);
    row("MvLineModel", "endPoint", QPointF(0, 0), QPointF(30, 40), FollowsBox);
    shapeStyleRows("MvRectModel", true);
    row("MvRectModel", "cornerRadius", 0.0, 8.0);
    row("MvRectModel", "isRevealer", false, true);
    shapeStyleRows("MvOvalModel", true);
    shapeStyleRows("MvRevealerModel", true);
    row("MvRevealerModel", "sideToolBarActivated", false, true);

    // Polylines and polygons; a polygon's points are stored closed.
    shapeStyleRows("MvPolylineModel", false);
    pointRows("MvPolylineModel", QPolygonF{{1, 2}, {5, 6}, {9, 2}});
    row("MvPolylineModel", "isFreehand", false, true);
    row("MvPolylineModel", "isMarker", false, true);
    row("MvPolylineModel", "isFixedAspectRatio", true, false);
    shapeStyleRows("MvPolygonModel", true);
    pointRows("MvPolygonModel", QPolygonF{{1, 2}, {5, 6}, {9, 2}, {1, 2}});
    row("MvPolygonModel", "isFixedAspectRatio", false, true);

    // Tables.
    shapeStyleRows("MvTableModel", true);
    row("MvTableModel", "cornerRadius", 0.0, 8.0);
    row("MvTableModel", "isRevealer", false, true);
    row("MvTableModel", "rowNodes", QVariant::fromValue(QList<qreal>()), QVariant::fromValue(QList<qreal>{40, 80}));
    row("MvTableModel", "columnNodes", QVariant::fromValue(QList<qreal>()), QVariant::fromValue(QList<qreal>{100, 200}));
    row("MvTableModel", "contentTexts", QStringList(), QStringList{"a", "", "b"});
    row("MvTableModel", "minRowHeights", QVariant::fromValue(QList<qreal>()), QVariant::fromValue(QList<qreal>{40, 40}));
    row("MvTableModel", "minCellWidth", 0.0, 100.0, NotRecorded, Keeps);

    // Calligraphy strokes.
    row("MvCalligraphyModel", "lineColor", QColor(Qt::black), QColor(Qt::red));
    pointRows("MvCalligraphyModel", QPolygonF{{2, 4}, {22, 4}});
    row("MvCalligraphyModel", "radiuses", QVariant::fromValue(QList<qreal>()), QVariant::fromValue(QList<qreal>{2, 4}));
    row("MvCalligraphyModel", "isFixedAspectRatio", true, false);
}

void TestMvItemProperties::properties()
{
    QFETCH(QString, className);
    QFETCH(QByteArray, property);
    QFETCH(QVariant, defaultValue);
    QFETCH(QVariant, sample);
    QFETCH(int, recording);
    QFETCH(bool, bumps);

    MediaScene s;
    MvItemModel *item = makeItem(className);
    QVERIFY2(item, qPrintable(className));
    s.add(item);
    const char *name = property.constData();
    const QMetaProperty meta = item->metaObject()->property(item->metaObject()->indexOfProperty(name));
    QVERIFY2(meta.isValid() && (meta.hasNotifySignal() || meta.isConstant()), name);
    QVERIFY2(same(read(item, name), defaultValue), qPrintable(show(read(item, name))));
    if (!sample.isValid()) {
        QVERIFY(!meta.isWritable());
        return;
    }

    // The recorded box of the new item, which undo brings back.
    const QPointF position = item->position();
    const QSizeF size = item->size();
    const double rotation = item->rotation();

    QSignalSpy changed(item, meta.notifySignal());
    quint32 revision = item->revision();
    s.inTransaction([&] { QVERIFY(write(item, meta, sample)); });
    QVERIFY2(same(read(item, name), sample), qPrintable(show(read(item, name))));
    QVERIFY(changed.count() >= 1);
    QCOMPARE(item->revision() != revision, bumps);

    // The current value again: no signal, no change.
    changed.clear();
    revision = item->revision();
    s.inTransaction([&] { write(item, meta, sample); });
    write(item, meta, sample);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(item->revision(), revision);

    s.stack.undo();
    s.stack.undo();
    switch (recording) {
    case Recorded:
        QVERIFY2(same(read(item, name), defaultValue), qPrintable(show(read(item, name))));
        QVERIFY(changed.count() >= 1);
        QCOMPARE(item->revision() != revision, bumps);
        break;
    case NotRecorded:
        QVERIFY(same(read(item, name), sample));
        QCOMPARE(changed.count(), 0);
        break;
    case FollowsBox:
        // The box the value moved is back, and the value left the sample with it. (That a
        // placed line gets its exact points back is a test of the line's own.)
        QCOMPARE(item->position(), position);
        QCOMPARE(item->size(), size);
        QCOMPARE(item->rotation(), rotation);
        QVERIFY(!same(read(item, name), sample));
        QVERIFY(changed.count() >= 1);
        QCOMPARE(item->revision() != revision, bumps);
        break;
    }
    s.stack.redo();
    s.stack.redo();
    QVERIFY2(same(read(item, name), sample), qPrintable(show(read(item, name))));
}

#include "MvTestFamily.h"
MV_TEST_MAIN(TestMvItemProperties)
#include "tst_mvitemproperties.moc"

#include <QtQml/qqmlextensionplugin.h>

// The registry of the fixtures is declared in QML with the model classes.
Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)
