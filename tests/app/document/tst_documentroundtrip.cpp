/*
 * Checks that a scene saved by a writer and reopened by the reader of the same format comes back
 * as it was, for IWB and for the app's own format. Small media files are written once per run, and
 * a fresh two-page scene is built before each test row; a test may extend it and then hands it to
 * roundTrip(), which saves it, reads it back and returns the read scene, or null. compareScenes()
 * walks both scenes side by side: propertiesOf() picks what counts for an item, valueOf() fetches
 * it and sameValue() judges it. The other tests look closely at single aspects: brush outlines,
 * rich text, page colours and a second save.
 */
#include <QtTest>

#include <QCryptographicHash>
#include <QImage>
#include <QQmlExtensionPlugin>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include <cmath>
#include <memory>

#include "DocumentJobSpy.h"
#include "DocumentModels.h"
#include "ModelFixture.h"
#include "MvAudioModel.h"
#include "MvCalligraphyModel.h"
#include "MvImageModel.h"
#include "MvItemModelList.h"
#include "MvIwbReader.h"
#include "MvIwbWriter.h"
#include "MvLineModel.h"
#include "MvMemoModel.h"
#include "MvMvlReader.h"
#include "MvMvlWriter.h"
#include "MvOvalModel.h"
#include "MvPageModel.h"
#include "MvPageModelList.h"
#include "MvPolygonModel.h"
#include "MvPolylineModel.h"
#include "MvRectModel.h"
#include "MvSceneModel.h"
#include "MvTableModel.h"
#include "MvTextModel.h"
#include "MvThreeDModel.h"
#include "MvVideoModel.h"

// For a statically linked QML plugin this reference is what pulls it into the program; without it
// the linker may drop the plugin and its types. The macro declares a global symbol, so it stays
// outside the namespace below.
Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)

namespace {

using ReaderSpy = DocumentJobSpy<MvDocumentReader>;
using WriterSpy = DocumentJobSpy<MvDocumentWriter>;

std::map<int, QString> roundTripModels()
{
    return DocumentModels::of({MvModuleItem::TypePolyline, MvModuleItem::TypeCalligraphy,
                               MvModuleItem::TypePolygon, MvModuleItem::TypeLine,
                               MvModuleItem::TypeRect, MvModuleItem::TypeOval,
                               MvModuleItem::TypeText, MvModuleItem::TypeVideo,
                               MvModuleItem::TypeImage, MvModuleItem::TypeMemo,
                               MvModuleItem::TypeAudio, MvModuleItem::TypeTable,
                               MvModuleItem::TypeThreeD});
}

// The tolerance is relative to `a` but never below 1e-6: for 1200 it is 0.0012, for 0.1 it is
// 0.000001. Callers pass the written value as `a`.
bool near(double a, double b) { return std::abs(a - b) <= 1e-6 * std::max(1.0, std::abs(a)); }

// Points are compared in order, so the same outline started at another corner counts as different.
bool samePolygon(const QPolygonF &a, const QPolygonF &b)
{
    // Must come first: the loop indexes `b` with positions checked only against the size of `a`.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!near(a[i].x(), b[i].x()) || !near(a[i].y(), b[i].y()))
            return false;
    }
    return true;
}

// A property compared after the round trip, as text for the failure message.
QString describe(const QVariant &value)
{
    // With the alpha digits, since two colours may differ in nothing else.
    if (value.metaType() == QMetaType::fromType<QColor>())
        return value.value<QColor>().name(QColor::HexArgb);
    if (value.metaType() == QMetaType::fromType<QPolygonF>()) {
        QStringList points;
        for (const QPointF &p : value.value<QPolygonF>())
            points << QStringLiteral("%1,%2").arg(p.x()).arg(p.y());
        return points.join(QLatin1Char(' '));
    }
    if (value.metaType() == QMetaType::fromType<QFont>()) {
        const QFont font = value.value<QFont>();
        // Shows four of the six attributes sameValue() compares; when only underline or strike-out
        // differ, both texts in the failure message look alike.
        return QStringLiteral("%1 %2px w%3 i%4").arg(font.family()).arg(font.pixelSize())
            .arg(font.weight()).arg(font.italic());
    }
    if (value.metaType() == QMetaType::fromType<QList<qreal>>()) {
        QStringList numbers;
        for (qreal n : value.value<QList<qreal>>())
            numbers << QString::number(n);
        return numbers.join(QLatin1Char(','));
    }
    if (value.metaType() == QMetaType::fromType<QStringList>())
        return value.toStringList().join(QLatin1Char(','));
    if (value.metaType() == QMetaType::fromType<QPointF>())
        return QStringLiteral("(%1, %2)").arg(value.toPointF().x()).arg(value.toPointF().y());
    if (value.metaType() == QMetaType::fromType<QSizeF>())
        return QStringLiteral("%1x%2").arg(value.toSizeF().width()).arg(value.toSizeF().height());
    if (value.metaType() == QMetaType::fromType<QQuaternion>()) {
        const QQuaternion q = value.value<QQuaternion>();
        // Nine significant digits tell any two different floats apart, so a difference in the last
        // bit, which sameValue() rejects, is visible in the message.
        return QStringLiteral("(%1; %2, %3, %4)")
            .arg(q.scalar(), 0, 'g', 9).arg(q.x(), 0, 'g', 9).arg(q.y(), 0, 'g', 9).arg(q.z(), 0, 'g', 9);
    }
    // Plain values such as numbers, booleans and texts. A type that has no conversion to text
    // shows as an empty text here, though the comparison itself still works.
    return value.toString();
}

// The first line where two texts differ, for a readable failure.
QString firstDifference(const QString &a, const QString &b)
{
    const QStringList x = a.split(QLatin1Char('\n'));
    const QStringList y = b.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < std::min(x.size(), y.size()); ++i) {
        if (x[i] != y[i])
            return QStringLiteral("line %1:\n  %2\n  %3").arg(i + 1).arg(x[i], y[i]);
    }
    // Reached when the shorter text is the beginning of the longer one, or when they are equal; an
    // empty result means equal.
    return x.size() == y.size() ? QString() : QStringLiteral("line counts differ");
}

// Judges by the type of `a`, the written value: numbers and geometry may differ by the tolerance
// of near(), the rest must match exactly. If `b` holds a type that cannot be converted, value()
// yields a default one, which then normally differs from `a`.
bool sameValue(const QVariant &a, const QVariant &b)
{
    // QQuaternion's own equality is fuzzy; an orientation must come back to the last bit.
    if (a.metaType() == QMetaType::fromType<QQuaternion>()) {
        const QQuaternion x = a.value<QQuaternion>();
        const QQuaternion y = b.value<QQuaternion>();
        return x.scalar() == y.scalar() && x.x() == y.x() && x.y() == y.y() && x.z() == y.z();
    }
    if (a.metaType() == QMetaType::fromType<double>())
        return near(a.toDouble(), b.toDouble());
    if (a.metaType() == QMetaType::fromType<QPointF>())
        return near(a.toPointF().x(), b.toPointF().x()) && near(a.toPointF().y(), b.toPointF().y());
    if (a.metaType() == QMetaType::fromType<QSizeF>())
        return near(a.toSizeF().width(), b.toSizeF().width())
               && near(a.toSizeF().height(), b.toSizeF().height());
    if (a.metaType() == QMetaType::fromType<QPolygonF>())
        return samePolygon(a.value<QPolygonF>(), b.value<QPolygonF>());
    if (a.metaType() == QMetaType::fromType<QList<qreal>>()) {
        const auto x = a.value<QList<qreal>>();
        const auto y = b.value<QList<qreal>>();
        // The sizes are checked first because this form of std::equal reads as many elements from
        // `y` as `x` has.
        return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(), near);
    }
    if (a.metaType() == QMetaType::fromType<QFont>()) {
        const QFont x = a.value<QFont>();
        const QFont y = b.value<QFont>();
        // QFont's own equality looks at more attributes than a document is expected to keep, so
        // only these six are compared.
        return x.family() == y.family() && x.pixelSize() == y.pixelSize()
               && x.weight() == y.weight() && x.italic() == y.italic()
               && x.underline() == y.underline() && x.strikeOut() == y.strikeOut();
    }
    // Colours, texts, text lists, booleans and the integers that valueOf() makes of enumerations
    // end here and must be equal exactly.
    return a == b;
}

// Declared ahead because valueOf() hashes asset files with it.
QByteArray fileBytes(const QUrl &url);

// Fetches one compared value of an item. Four names are not read as properties but computed:
// "assetFiles", "assetFolders", "pagePoints" and "groupMates". Any other name goes to
// QObject::property(), which gives an invalid value for an unknown name; as two invalid values are
// equal, a name in the lists below must be spelled exactly as the model declares it.
QVariant valueOf(const MvItemModel *item, const char *property)
{
    // A 3D model's files are stored in the document anew: what must survive is each file's
    // name and bytes, and that they all lie in one folder, where the names inside the model
    // file find them.
    if (qstrcmp(property, "assetFiles") == 0 || qstrcmp(property, "assetFolders") == 0) {
        const auto *model = qobject_cast<const MvThreeDModel *>(item);
        if (!model)
            return {};
        QStringList files;
        // Starts with the folder of the model file itself, so the count is 1 only if every asset
        // lies beside the model. The test's own Cube.obj and Cube.mtl share one folder and give 1.
        QSet<QString> folders{QFileInfo(model->url().toLocalFile()).absolutePath()};
        for (const QUrl &asset : model->assets()) {
            const QFileInfo info(asset.toLocalFile());
            // One entry reads like "Cube.obj:" followed by the MD5 of its bytes in hex. The
            // entries keep the order of assets(), so that order has to survive as well.
            files << info.fileName() + QLatin1Char(':')
                         + QCryptographicHash::hash(fileBytes(asset), QCryptographicHash::Md5).toHex();
            folders.insert(info.absolutePath());
        }
        if (qstrcmp(property, "assetFolders") == 0)
            return int(folders.size());
        return files;
    }
    // A stroke's box follows its points and line width, so readers may place it anew: what
    // must survive is where its points lie on the page.
    if (qstrcmp(property, "pagePoints") == 0) {
        const KelboPolygon *points = nullptr;
        if (auto *p = qobject_cast<const MvPolylineModel *>(item))
            points = p->points();
        else if (auto *p = qobject_cast<const MvPolygonModel *>(item))
            points = p->points();
        else if (auto *p = qobject_cast<const MvCalligraphyModel *>(item))
            points = p->points();
        // Adds the item's position to its local points: the pen at (10.25, 20.5) with the point
        // (33.3, 40) gives (43.55, 60.5), and a box placed elsewhere gives the same if its local
        // points shift the other way. Rotation is not applied here; it is compared as a property
        // of its own.
        return points ? QVariant::fromValue(points->polygon().translated(item->position()))
                      : QVariant();
    }
    // Group names are made anew by some formats: what must survive is who is grouped with whom.
    if (qstrcmp(property, "groupMates") == 0) {
        QStringList mates;
        // An item without a group gives an empty list. One with a group lists itself too, so a
        // group that lost its other members still differs from no group at all. For the pen the
        // result is "pen", "triangle", in stacking order.
        if (!item->groupName().isEmpty()) {
            for (const MvItemModel *other : item->page()->items()->toZOrderList()) {
                if (other->groupName() == item->groupName())
                    mates << other->objectName();
            }
        }
        return mates;
    }
    const QVariant value = item->property(property);
    // Enumerations compare by number.
    if (value.metaType().flags() & QMetaType::IsEnumeration)
        return value.toInt();
    return value;
}

// A file that cannot be opened gives the same empty result as an empty file, which is why
// compareScenes() asks for non-empty bytes before it compares them.
QByteArray fileBytes(const QUrl &url)
{
    QFile file(url.toLocalFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Properties every written item keeps, and those of each kind.
const QList<const char *> Common = {"type", "rotation", "groupMates", "isLocked"};
// For the items whose box is stored as such; propertiesOf() leaves it out for strokes and takes
// only the position of notes and sounds.
const QList<const char *> Box = {"position", "size"};
const QList<const char *> Stroke = {"lineColor", "lineWidth", "lineCap", "lineJoin", "dashPattern"};

// The text of a rich text item run by run, with the character formats a user can see, and each
// paragraph's alignment and list membership.
// A paragraph without an alignment of its own shows in the item's alignment.
QStringList visibleRuns(const QString &text, bool isRich, const QFont &base, int itemAlignment)
{
    QTextDocument document;
    // Runs that name no font of their own resolve against the default font, so the item's font has
    // to be in place for them to be listed as they are seen.
    document.setDefaultFont(base);
    if (isRich)
        document.setHtml(text);
    else
        document.setPlainText(text);
    QStringList runs;
    // A paragraph without text has no fragments but still adds its own entry, so a lost or
    // additional empty paragraph shows up in the comparison.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Alignment and list style are written as Qt's numbers: a centred paragraph has align=4,
        // an entry of a bullet list has list=-1, and 0 stands for no list, as Qt's predefined list
        // styles are negative.
        runs << QStringLiteral("[paragraph align=%1 list=%2]")
                    .arg(block.blockFormat().hasProperty(QTextFormat::BlockAlignment)
                             ? int(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask)
                             : itemAlignment)
                    .arg(block.textList() ? int(block.textList()->format().style()) : 0);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat f = fragment.charFormat();
            const QFont font = f.font();
            // The colour is the run's own brush and not the item's text colour: a run without one
            // is listed with the default brush's black, in the original as in the copy.
            runs << QStringLiteral("%1|%2|w%3|i%4|u%5|%6")
                        .arg(fragment.text(), font.family())
                        .arg(font.weight())
                        .arg(font.italic())
                        .arg(font.underline())
                        .arg(f.foreground().color().name(QColor::HexArgb));
        }
    }
    return runs;
}

} // namespace

// Scenes with every item kind written by the real writers and read back by the real readers of
// the same format: what a user saves is what they reopen.
class TestDocumentRoundTrip : public QObject
{
    Q_OBJECT

private:
    // Holds the original media files for the whole run. The scene's items point into it and
    // compareScenes() reads the originals from it again, so it must outlive each scene.
    QTemporaryDir m_files;
    // Replaced by buildScene(), which ends the old scene: pointers to its items must not be kept
    // across that call.
    std::unique_ptr<SceneFixture> m_scene;
    QObject m_context;
    QString m_photo;
    QString m_clip;
    QString m_sound;
    QString m_model;
    QString m_material;

    template <typename T>
    T *add(int type, const QString &name, MvPageModel *page, double z)
    {
        // Type, name and stacking place are set before the item joins the page, so the page's list
        // receives a finished item. Names have to be unique on a page because the read items are
        // looked up by name.
        auto *item = new T;
        item->setType(MvModuleItem::Type(type));
        item->setObjectName(name);
        item->setZ(z);
        page->items()->append(item);
        return item;
    }

    // Holds only kinds that both formats keep, as the IWB test compares this scene in full; kinds
    // beyond that go into addOwnKinds(). The two pages have different background colours, so
    // swapped pages are noticed.
    void buildScene()
    {
        m_scene = std::make_unique<SceneFixture>(roundTripModels());
        MvPageModel *first = m_scene->page;
        first->setObjectName(QStringLiteral("page-1"));
        first->setBackgroundColor(QColor(250, 240, 200));
        // Counted up before each item, so the items are stacked in the order written here, from
        // the pen at 1 to the clip at 8.
        double z = 0;

        auto *pen = add<MvPolylineModel>(MvModuleItem::TypePolyline, "pen", first, ++z);
        // Positions and points with fractions, so a format that rounds to whole units fails the
        // comparison. The points span exactly the size set below: x from 0 to 100 and y from 0 to
        // 40.
        pen->setPosition(QPointF(10.25, 20.5));
        pen->setSize(QSizeF(100, 40));
        pen->setPolygon(QPolygonF({QPointF(0, 0), QPointF(33.3, 40), QPointF(100, 0.1)}));
        pen->setLineColor(QColor(200, 10, 30));
        pen->setLineWidth(4);
        pen->setLineCap(MvShapeModel::LineCapRound);
        pen->setLineJoin(MvShapeModel::LineJoinRound);
        pen->setGroupName(QStringLiteral("g1"));

        auto *polygon = add<MvPolygonModel>(MvModuleItem::TypePolygon, "triangle", first, ++z);
        polygon->setPosition(QPointF(300, 300));
        polygon->setSize(QSizeF(80, 60));
        polygon->setPolygon(QPolygonF({QPointF(0, 60), QPointF(40, 0), QPointF(80, 60)}));
        polygon->setLineColor(QColor(0, 0, 255));
        polygon->setLineWidth(2);
        polygon->setFillColor(QColor(0, 255, 0));
        // The same group as the pen, which gives both items the mates "pen" and "triangle".
        polygon->setGroupName(QStringLiteral("g1"));

        auto *line = add<MvLineModel>(MvModuleItem::TypeLine, "line", first, ++z);
        line->setStartPoint(QPointF(500, 100));
        line->setEndPoint(QPointF(700, 250));
        line->setLineColor(QColor(10, 20, 30));
        line->setLineWidth(3);
        line->setDashPattern({3, 2});
        // Two different tips, so a line whose ends are swapped on the way does not pass.
        line->setStartTip(MvStrokeShapeModel::LineTipCircle);
        line->setEndTip(MvStrokeShapeModel::LineTipArrow);

        auto *rect = add<MvRectModel>(MvModuleItem::TypeRect, "box", first, ++z);
        rect->setPosition(QPointF(100, 500));
        rect->setSize(QSizeF(200, 100));
        // The one turned and the one locked item of the basic scene; the others check that these
        // two properties stay off.
        rect->setRotation(30);
        rect->setLineColor(QColor(255, 128, 0));
        rect->setLineWidth(5);
        rect->setFillColor(QColor(255, 255, 0));
        rect->setIsLocked(true);

        auto *oval = add<MvOvalModel>(MvModuleItem::TypeOval, "oval", first, ++z);
        oval->setPosition(QPointF(800, 500));
        oval->setSize(QSizeF(120, 80));
        oval->setLineColor(QColor(128, 0, 128));
        oval->setLineWidth(2);
        oval->setFillColor(QColor(0, 128, 128));

        auto *text = add<MvTextModel>(MvModuleItem::TypeText, "text", first, ++z);
        text->setPosition(QPointF(100, 800));
        text->setSize(QSizeF(400, 60));
        QFont font(QStringLiteral("DejaVu Serif"));
        font.setPixelSize(28);
        font.setWeight(QFont::Bold);
        text->setFont(font);
        text->setTextColor(QColor(20, 40, 60));
        text->setAlignment(MvTextModel::AlignRight);
        // The line break and the two blanks in a row are the point here: read as HTML they would
        // shrink to single blanks.
        text->setText(QStringLiteral("First line\nsecond  line"));

        auto *image = add<MvImageModel>(MvModuleItem::TypeImage, "photo", first, ++z);
        image->setUrl(QUrl::fromLocalFile(m_photo));
        image->setPosition(QPointF(1200, 100));
        image->setSize(QSizeF(320, 240));

        auto *video = add<MvVideoModel>(MvModuleItem::TypeVideo, "clip", first, ++z);
        video->setUrl(QUrl::fromLocalFile(m_clip));
        video->setPosition(QPointF(1200, 500));
        video->setSize(QSizeF(320, 180));

        // Follows the fixture's first page and is therefore page(1), the index that addOwnKinds()
        // and the brush test use.
        MvPageModel *second = m_scene->scene.insertPage();
        second->setObjectName(QStringLiteral("page-2"));
        second->setBackgroundColor(QColor(20, 60, 20));
        auto *marker = add<MvPolylineModel>(MvModuleItem::TypePolyline, "marker", second, 1);
        marker->setPosition(QPointF(50, 50));
        marker->setSize(QSizeF(10, 10));
        marker->setPolygon(QPolygonF({QPointF(0, 0), QPointF(10, 10)}));
        marker->setLineColor(QColor(0, 0, 0));
        // Wider than the stroke's box of 10 by 10, so a box that takes the line width into account
        // differs clearly from the one set here; only the points on the page are compared.
        marker->setLineWidth(12);
        // As the pen draws them.
        marker->setLineCap(MvShapeModel::LineCapRound);
        marker->setLineJoin(MvShapeModel::LineJoinRound);
    }

    // The kinds only the own format holds.
    void addOwnKinds()
    {
        // Needs the second page from buildScene(). The stacking values 2 to 6 continue above the
        // marker at 1.
        MvPageModel *second = m_scene->scene.page(1);
        auto *memo = add<MvMemoModel>(MvModuleItem::TypeMemo, "memo", second, 2);
        memo->setPosition(QPointF(400, 400));
        memo->setSize(QSizeF(300, 300));
        memo->setMemoStyle(QStringLiteral("sky_blue"));
        memo->setText(QStringLiteral("Remember"));
        auto *audio = add<MvAudioModel>(MvModuleItem::TypeAudio, "sound", second, 3);
        audio->setUrl(QUrl::fromLocalFile(m_sound));
        audio->setTitle(QStringLiteral("Bell"));
        audio->setPosition(QPointF(900, 400));
        audio->setSize(QSizeF(100, 100));
        auto *brush = add<MvCalligraphyModel>(MvModuleItem::TypeCalligraphy, "brush", second, 4);
        brush->setPosition(QPointF(100, 700));
        brush->setSize(QSizeF(200, 50));
        brush->setPolygon(QPolygonF({QPointF(0, 0), QPointF(100, 50), QPointF(200, 0)}));
        // One radius for each of the three points.
        brush->setRadiuses({2, 6, 3});
        brush->setLineColor(QColor(0, 0, 0));

        // A table in every style a table has, with texts that XML treats specially.
        auto *table = add<MvTableModel>(MvModuleItem::TypeTable, "table", second, 5);
        table->setPosition(QPointF(600, 650));
        table->setSize(QSizeF(400, 90));
        // The last nodes, 400 and 90, equal the width and height set above. The steps between the
        // column nodes, 75.5, 124.5 and 100, stay above the minimum cell width of 50, so no limit
        // forces a column to change.
        table->setColumnNodes({100, 175.5, 300, 400});
        table->setRowNodes({36, 90});
        table->setMinCellWidth(50);
        table->setMinRowHeights({36, 30});
        // Each text has its own trap: an empty one must keep its place, outer blanks must stay,
        // text that looks like markup must come back unchanged, the emoji takes two UTF-16 units,
        // and a tab or line break turns into a blank when it stands unescaped in an XML attribute.
        table->setContentTexts({QStringLiteral("Name"), QString(), QStringLiteral("  two blanks  "),
                                QStringLiteral("line one\nline two"),
                                QStringLiteral("<b>&amp; not markup</b>"),
                                QStringLiteral("emoji \U0001F600\ttab")});
        table->setLineColor(QColor(0, 0, 255, 128));
        table->setLineWidth(3);
        table->setLineCap(MvShapeModel::LineCapRound);
        table->setLineJoin(MvShapeModel::LineJoinBevel);
        table->setDashPattern({2, 1});
        table->setFillColor(QColor(255, 250, 200, 77));
        table->setCornerRadius(8);
        table->setRotation(15);
        table->setGroupName(QStringLiteral("g2"));

        auto *model = add<MvThreeDModel>(MvModuleItem::TypeThreeD, "model", second, 6);
        model->setPosition(QPointF(1300, 600));
        model->setSize(QSizeF(300, 300));
        model->setUrl(QUrl::fromLocalFile(m_model));
        // The model file is listed among its own assets, together with the material file it refers
        // to by name.
        model->setAssets({QUrl::fromLocalFile(m_model), QUrl::fromLocalFile(m_material)});
        // Uneven angles give components that use the full precision of a float; the comparison
        // allows no rounding of them.
        model->setRotations(QQuaternion::fromEulerAngles(12.5f, -40.25f, 7.0f));
        model->setGroupName(QStringLiteral("g2"));
    }

    // Collects the names by class. The casts also match base classes, so an item gathers the names
    // of each class it derives from. The result holds bare pointers, so only string literals may
    // be added, each one a name that valueOf() computes or a property the model declares.
    QList<const char *> propertiesOf(const MvItemModel *item) const
    {
        QList<const char *> names = Common;
        const bool isStroke = qobject_cast<const MvPolylineModel *>(item)
                              || qobject_cast<const MvPolygonModel *>(item)
                              || qobject_cast<const MvCalligraphyModel *>(item);
        if (isStroke)
            names << "pagePoints";
        // Notes and sounds take their size from their style, not from the document.
        else if (qobject_cast<const MvMemoModel *>(item) || qobject_cast<const MvAudioModel *>(item))
            names << "position";
        else
            names += Box;
        // Independent of the choice above: a shape has its line attributes compared whether its
        // place is given by a box or by points.
        if (qobject_cast<const MvShapeModel *>(item))
            names += Stroke;
        if (qobject_cast<const MvSolidShapeModel *>(item))
            names << "fillColor";
        if (qobject_cast<const MvLineModel *>(item))
            names << "startPoint" << "endPoint" << "startTip" << "endTip";
        if (qobject_cast<const MvCalligraphyModel *>(item))
            names << "radiuses";
        if (qobject_cast<const MvTextModel *>(item))
            names << "text" << "font" << "textColor" << "alignment";
        if (qobject_cast<const MvMemoModel *>(item))
            names << "memoStyle";
        if (qobject_cast<const MvTableModel *>(item))
            names << "cornerRadius" << "rowNodes" << "columnNodes" << "contentTexts"
                  << "minCellWidth" << "minRowHeights";
        if (qobject_cast<const MvThreeDModel *>(item))
            names << "rotations" << "assetFiles" << "assetFolders";
        return names;
    }

    // Writes the scene with W into target and reads it back with R.
    template <typename W, typename R>
    MvSceneModel *roundTrip(const QString &target, std::unique_ptr<R> &reader,
                            std::unique_ptr<ReaderSpy> &readerSpy)
    {
        return roundTrip<W>(&m_scene->scene, target, reader, readerSpy);
    }

    // `W` is named by the caller and `R` follows from the reader pointer, as in
    // roundTrip<MvIwbWriter>(target, reader, spy). Reader and spy are handed out through the
    // references so that they live on in the caller while it works with the returned scene.
    // Returns null if the save or the reading fails or takes longer than a minute.
    template <typename W, typename R>
    MvSceneModel *roundTrip(MvSceneModel *scene, const QString &target, std::unique_ptr<R> &reader,
                            std::unique_ptr<ReaderSpy> &readerSpy)
    {
        W writer;
        // Connected before start(), so no signal of the job can be missed. The same order is kept
        // for the reader.
        WriterSpy writerSpy(&writer);
        writer.start(scene, QUrl::fromLocalFile(target));
        // Waits for the end of the job and not for its success, then tells the two apart by
        // completed(). After a time-out the printed list of errors is empty.
        if (!QTest::qWaitFor([&] { return writerSpy.stopped.count() > 0; }, 60000)
            || writerSpy.completed.isEmpty()) {
            qWarning() << "save failed:" << writerSpy.errors();
            return nullptr;
        }
        reader = std::make_unique<R>();
        // The reader has to create its items from the registry of the scene under test, so that
        // they are the real model classes; set before start().
        reader->setModule(m_scene->registry.module.get());
        readerSpy = std::make_unique<ReaderSpy>(reader.get());
        reader->start(QUrl::fromLocalFile(target), &m_context);
        if (!QTest::qWaitFor([&] { return readerSpy->stopped.count() > 0; }, 60000)) {
            qWarning() << "read did not end";
            return nullptr;
        }
        if (!readerSpy->failed.isEmpty())
            qWarning() << "read failed:" << readerSpy->errors();
        // A failed reading has only printed its errors so far. Without a completion scene() is
        // null, and the caller's QVERIFY(read) ends the test.
        return readerSpy->scene();
    }

    // Every written item comes back on its page, in its stacking order, with its properties and
    // its media bytes; the pages keep their background colours.
    void compareScenes(MvSceneModel *read, const QSet<int> &unwritten)
    {
        // The QCOMPARE and QVERIFY2 below leave only this function when they fail, so a test calls
        // it as its last step. Kinds in `unwritten` are expected to be absent from the read scene
        // and are not compared.
        MvSceneModel *original = &m_scene->scene;
        // Checked first because the loop asks the read scene for each page index of the original.
        QCOMPARE(read->pageCount(), original->pageCount());
        for (int p = 0; p < original->pageCount(); ++p) {
            MvPageModel *before = original->page(p);
            MvPageModel *after = read->page(p);
            QCOMPARE(after->backgroundColor(), before->backgroundColor());
            QStringList expectedOrder;
            for (MvItemModel *item : before->items()->toZOrderList()) {
                if (!unwritten.contains(item->type()))
                    expectedOrder << item->objectName();
            }
            QStringList readOrder;
            for (MvItemModel *item : after->items()->toZOrderList())
                readOrder << item->objectName();
            // Names in stacking order: a lost, additional, doubled or restacked item fails here.
            // The stacking values themselves are not compared, so a format may number them anew.
            QCOMPARE(readOrder, expectedOrder);
            for (MvItemModel *item : before->items()->toZOrderList()) {
                if (unwritten.contains(item->type()))
                    continue;
                MvItemModel *back = after->items()->findObject(item->objectName());
                QVERIFY2(back, qPrintable(item->objectName()));
                for (const char *property : propertiesOf(item)) {
                    const QVariant was = valueOf(item, property);
                    const QVariant is = valueOf(back, property);
                    // The written value goes first, since it decides the kind of comparison and
                    // the size of the tolerance.
                    QVERIFY2(sameValue(was, is),
                             qPrintable(QStringLiteral("%1.%2: wrote %3, read %4")
                                            .arg(item->objectName(), QLatin1String(property),
                                                 describe(was), describe(is))));
                }
                // Kinds without a "url" property give an invalid value and are passed over. The
                // bytes are compared and not the URLs, because the reopened media lie in another
                // place than the originals.
                const QVariant url = item->property("url");
                if (url.isValid() && !url.toUrl().isEmpty()) {
                    const QByteArray bytes = fileBytes(back->property("url").toUrl());
                    QVERIFY2(!bytes.isEmpty() && bytes == fileBytes(url.toUrl()),
                             qPrintable(item->objectName() + QStringLiteral(": media bytes")));
                }
            }
        }
    }

private Q_SLOTS:
    // Qt Test runs this once before all tests, whereas init() runs before each data row. The files
    // must exist before the first scene is built, because its items refer to them.
    void initTestCase()
    {
        QVERIFY(m_files.isValid());
        m_photo = m_files.filePath(QStringLiteral("Photo.PNG"));
        QImage image(16, 12, QImage::Format_ARGB32);
        image.fill(QColor(10, 200, 30));
        QVERIFY(image.save(m_photo, "PNG"));
        // The smallest model a 3D view shows, with the material file it names.
        m_model = m_files.filePath(QStringLiteral("Cube.obj"));
        m_material = m_files.filePath(QStringLiteral("Cube.mtl"));
        // The model names its material as "Cube.mtl", the file name given above: the two belong
        // together, which is why the names of the assets must survive a save.
        for (const auto &[path, text] : {std::pair{m_model, QByteArray("mtllib Cube.mtl\nv 0 0 0\n"
                                                                       "v 1 0 0\nv 0 1 0\nf 1 2 3\n")},
                                         std::pair{m_material, QByteArray("newmtl white\nKd 1 1 1\n")}}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text);
        }
        m_clip = m_files.filePath(QStringLiteral("clip.mp4"));
        m_sound = m_files.filePath(QStringLiteral("sound.mp3"));
        for (const QString &path : {m_clip, m_sound}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Not playable media, just bytes to carry. The path is part of them, so the clip and
            // the sound differ and one stored in place of the other is noticed. Each file is
            // closed, and so written out, at the end of its turn.
            file.write(QByteArray("media bytes of ") + path.toUtf8());
        }
    }

    void init() { buildScene(); }

    void iwb_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("archive") << QStringLiteral("doc.iwb");
        // The slash at the end marks a folder as the target; without it the writer makes an
        // archive.
        QTest::newRow("folder") << QStringLiteral("folder/");
    }

    void iwb()
    {
        QFETCH(QString, target);
        std::unique_ptr<MvIwbReader> reader;
        std::unique_ptr<ReaderSpy> spy;
        QTemporaryDir out;
        MvSceneModel *read = roundTrip<MvIwbWriter>(out.filePath(target), reader, spy);
        QVERIFY(read);
        compareScenes(read, {});
    }

    // IWB has no brush stroke: the stroke goes out as the polygon of its outline, filled with
    // its colour, and comes back as such a polygon covering what the stroke covered.
    void iwbKeepsBrushOutlines_data()
    {
        QTest::addColumn<QPolygonF>("centres"); // page coordinates, before turning
        QTest::addColumn<QList<qreal>>("radiuses");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<double>("rotation");
        QTest::addColumn<QPointF>("uncovered"); // a page point near the stroke, before turning

        const QPolygonF wave{QPointF(100, 100), QPointF(200, 150), QPointF(300, 100)};
        // At x = 200 the stroke's centre is at y = 150 with radius 10, far below the tested point
        // at y = 105. That point lies inside the triangle of the three centres, so an outline
        // closed straight from the last point to the first would wrongly cover it.
        QTest::newRow("stroke") << wave << QList<qreal>{4, 10, 6} << QColor(200, 30, 40) << 0.0
                                << QPointF(200, 105);
        QTest::newRow("translucent and turned") << wave << QList<qreal>{4, 10, 6} << QColor(20, 90, 200, 128)
                                                << 30.0 << QPointF(200, 105);
        // A closed ring: the middle stays empty.
        QPolygonF ring;
        // 25 points in steps of 15 degrees. The remainder turns i = 24 into 0, so the last point
        // is exactly the first one, (700, 400), and not a rounded neighbour.
        for (int i = 0; i <= 24; ++i) {
            const double a = 2 * M_PI * (i % 24) / 24;
            ring << QPointF(600 + 100 * std::cos(a), 400 + 100 * std::sin(a));
        }
        // One radius per point, 25 in all. With discs of radius 8 on a circle of radius 100 the
        // centre of the ring stays about 92 away from the stroke.
        QTest::newRow("ring") << ring << QList<qreal>(ring.size(), 8.0) << QColor(0, 0, 0) << 0.0
                              << QPointF(600, 400);
    }

    void iwbKeepsBrushOutlines()
    {
        QFETCH(QPolygonF, centres);
        QFETCH(QList<qreal>, radiuses);
        QFETCH(QColor, color);
        QFETCH(double, rotation);
        QFETCH(QPointF, uncovered);
        auto *brush = add<MvCalligraphyModel>(MvModuleItem::TypeCalligraphy, "brush", m_scene->scene.page(1), 9);
        // Takes page coordinates and gives the item its box, so no position or size is set by
        // hand.
        brush->fitToPoints(centres, radiuses);
        brush->setLineColor(color);
        // The point relative to the item, which mapToPage() later turns together with the stroke;
        // the page point of the data row is only valid for the unturned one.
        const QPointF uncoveredLocal = uncovered - brush->position();
        brush->setRotation(rotation);

        std::unique_ptr<MvIwbReader> reader;
        std::unique_ptr<ReaderSpy> spy;
        QTemporaryDir out;
        MvSceneModel *read = roundTrip<MvIwbWriter>(out.filePath(QStringLiteral("brush.iwb")), reader, spy);
        QVERIFY(read);
        // Null both when the item is missing and when it came back as something other than a
        // polygon.
        auto *back = qobject_cast<MvPolygonModel *>(read->page(1)->items()->findObject(QStringLiteral("brush")));
        QVERIFY(back);
        QCOMPARE(int(back->type()), int(MvModuleItem::TypePolygon));
        QCOMPARE(back->fillColor().rgb(), color.rgb());
        // Alpha may be off by one step, so 128 may return as 127 or 129; red, green and blue must
        // be exact.
        QVERIFY2(std::abs(back->fillColor().alpha() - color.alpha()) <= 1, qPrintable(describe(back->fillColor())));
        // A visible border would widen the outline beyond the stroke.
        QCOMPARE(back->lineColor().alpha(), 0);

        // The outline on the page covers every disc centre, and not the point beside the stroke.
        const QPolygonF local = back->points()->polygon();
        QPolygonF outline;
        for (const QPointF &point : local)
            outline << back->mapToPage(point);
        const QPolygonF brushPoints = brush->points()->polygon();
        // Tested with both fill rules: where an outline crosses itself, the odd-even rule can
        // leave a hole that the winding rule fills. Passing both means the centre is covered
        // whichever rule paints the polygon.
        for (const QPointF &point : brushPoints) {
            const QPointF centre = brush->mapToPage(point);
            QVERIFY2(outline.containsPoint(centre, Qt::WindingFill) && outline.containsPoint(centre, Qt::OddEvenFill),
                     qPrintable(QStringLiteral("%1,%2").arg(centre.x()).arg(centre.y())));
        }
        const QPointF beside = brush->mapToPage(uncoveredLocal);
        QVERIFY(!outline.containsPoint(beside, Qt::WindingFill));
        QVERIFY(!outline.containsPoint(beside, Qt::OddEvenFill));

        // It has the stroke's extent, turned as the stroke was.
        const QRectF bounds = local.boundingRect();
        // Compares the boxes in local coordinates, where the rotation does not enlarge them. The
        // margin of 1.5 units leaves room for round ends drawn with straight edges.
        QVERIFY2(std::abs(bounds.width() - brush->width()) < 1.5 && std::abs(bounds.height() - brush->height()) < 1.5,
                 qPrintable(QStringLiteral("%1 x %2").arg(bounds.width()).arg(bounds.height())));
        // The vector between the two middles on the page; its length, taken below, is how far the
        // outline has moved.
        const QPointF middle = back->mapToPage(bounds.center())
                               - brush->mapToPage(QPointF(brush->width() / 2, brush->height() / 2));
        QVERIFY(std::hypot(middle.x(), middle.y()) < 1.5);
        QVERIFY(std::abs(back->rotation() - rotation) < 1e-6);
    }

    void own_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("archive") << QStringLiteral("doc.mirvale");
        QTest::newRow("folder") << QStringLiteral("folder/");
    }

    void own()
    {
        QFETCH(QString, target);
        // Before the save, on top of the scene init() has just built.
        addOwnKinds();
        std::unique_ptr<MvMvlReader> reader;
        std::unique_ptr<ReaderSpy> spy;
        QTemporaryDir out;
        MvSceneModel *read = roundTrip<MvMvlWriter>(out.filePath(target), reader, spy);
        QVERIFY(read);
        compareScenes(read, {});
    }

    // Rich texts keep every run's family, weight, slant, underline and colour, and each
    // paragraph's alignment and list, in both formats.
    void richText_data()
    {
        QTest::addColumn<QString>("html");
        QTest::newRow("bold word") << QStringLiteral("plain <b>bold</b> plain");
        QTest::newRow("italic word in a text not italic")
            << QStringLiteral("<i>slanted</i> upright upright");
        QTest::newRow("coloured word in another family")
            << QStringLiteral("a <span style=\"color:#ff0000; font-family:'DejaVu Sans Mono'\">red</span> b");
        QTest::newRow("underlined run") << QStringLiteral("x <u>under</u> y");
        // The first paragraph names no alignment and is listed with the item's, the second one
        // brings its own, so both ways are covered.
        QTest::newRow("centred paragraph")
            << QStringLiteral("<p>left</p><p align=\"center\">middle</p>");
        // The paragraph after the list must not be drawn into it.
        QTest::newRow("bullet list")
            << QStringLiteral("<ul><li>one</li><li>two</li></ul><p>after</p>");
        QTest::newRow("empty middle paragraph")
            << QStringLiteral("<p>first</p><p></p><p><span style=\"color:#0000ff\">third</span></p>");
    }

    void richText()
    {
        QFETCH(QString, html);
        for (const bool own : {false, true}) {
            // A new scene for each format; otherwise the second pass would hold two items named
            // "rich", and the search by name could find the wrong one.
            buildScene();
            auto *text = add<MvTextModel>(MvModuleItem::TypeText, "rich", m_scene->page, 100);
            text->setPosition(QPointF(10, 10));
            text->setSize(QSizeF(600, 200));
            QFont font(QStringLiteral("DejaVu Serif"));
            font.setPixelSize(20);
            text->setFont(font);
            text->setAlignment(MvTextModel::AlignLeft);
            text->setIsRichText(true);
            text->setText(html);
            QTemporaryDir out;
            // Takes over the reader of either branch, whose own pointer ends with that branch, so
            // that the reader still exists while the scene is compared. It is declared before the
            // spy and thus destroyed after it.
            std::unique_ptr<MvDocumentReader> keep;
            std::unique_ptr<ReaderSpy> spy;
            MvSceneModel *read = nullptr;
            if (own) {
                std::unique_ptr<MvMvlReader> reader;
                read = roundTrip<MvMvlWriter>(out.filePath("t.mirvale"), reader, spy);
                keep = std::move(reader);
            } else {
                std::unique_ptr<MvIwbReader> reader;
                read = roundTrip<MvIwbWriter>(out.filePath("t.iwb"), reader, spy);
                keep = std::move(reader);
            }
            QVERIFY(read);
            auto *back = qobject_cast<MvTextModel *>(read->page(0)->items()->findObject("rich"));
            QVERIFY(back);
            // Compares what can be seen and not the HTML itself, which a format may write
            // differently for the same look. Each side uses its own font and alignment as the
            // base, so a default that was lost shows as well.
            const QStringList before =
                visibleRuns(text->text(), true, text->font(), text->alignment());
            const QStringList after =
                visibleRuns(back->text(), back->isRichText(), back->font(), back->alignment());
            QCOMPARE(after, before);
        }
    }

    // A page's colour comes back as it was, and stays so through a second save of the
    // reopened document: a white or transparent page never turns into the default grey.
    void ownPageColours_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::newRow("white") << QColor(Qt::white);
        QTest::newRow("default grey") << QColor(217, 217, 217);
        QTest::newRow("transparent black, the colour of a page made without one")
            << QColor(Qt::transparent);
        QTest::newRow("transparent white") << QColor(255, 255, 255, 0);
        QTest::newRow("half transparent") << QColor(10, 20, 30, 128);
        // The two ends of the alpha range that coarse storage loses: as whole percents, 1 of 255
        // is 0.39 and would become 0, and 254 of 255 is 99.6 and would become 100.
        QTest::newRow("one step of alpha") << QColor(250, 245, 235, 1);
        QTest::newRow("nearly opaque") << QColor(55, 55, 55, 254);
        QTest::newRow("black") << QColor(Qt::black);
    }

    void ownPageColours()
    {
        QFETCH(QColor, colour);
        m_scene->page->setBackgroundColor(colour);
        QTemporaryDir out;
        std::unique_ptr<MvMvlReader> firstReader;
        std::unique_ptr<ReaderSpy> firstSpy;
        MvSceneModel *first = roundTrip<MvMvlWriter>(out.filePath("one.mirvale"), firstReader, firstSpy);
        QVERIFY(first);
        QCOMPARE(first->page(0)->backgroundColor(), colour);
        std::unique_ptr<MvMvlReader> secondReader;
        std::unique_ptr<ReaderSpy> secondSpy;
        // Saves the scene that was read, so `firstReader` has to stay until this is done. The
        // second file has its own name and cannot be confused with the first.
        MvSceneModel *second =
            roundTrip<MvMvlWriter>(first, out.filePath("two.mirvale"), secondReader, secondSpy);
        QVERIFY(second);
        QCOMPARE(second->page(0)->backgroundColor(), colour);
    }

    // A second save of a reopened document writes the same document again.
    void ownSavedTwice()
    {
        addOwnKinds();
        QTemporaryDir out;
        std::unique_ptr<MvMvlReader> reader;
        std::unique_ptr<ReaderSpy> spy;
        MvSceneModel *read = roundTrip<MvMvlWriter>(out.filePath("one.mirvale"), reader, spy);
        QVERIFY(read);
        MvMvlWriter writer;
        WriterSpy writerSpy(&writer);
        // Into a folder, so that main.xml can be opened directly without unpacking an archive.
        writer.start(read, QUrl::fromLocalFile(out.filePath("two/")));
        QVERIFY(QTest::qWaitFor([&] { return writerSpy.stopped.count() > 0; }, 60000));
        QCOMPARE(writerSpy.errors(), QStringList());
        MvMvlWriter first;
        WriterSpy firstSpy(&first);
        // The original is saved once more, as a folder this time, to have a text to compare with.
        // The folder "one/" stands beside the archive "one.mirvale" from above.
        first.start(&m_scene->scene, QUrl::fromLocalFile(out.filePath("one/")));
        QVERIFY(QTest::qWaitFor([&] { return firstSpy.stopped.count() > 0; }, 60000));
        QFile a(out.filePath("one/main.xml"));
        QFile b(out.filePath("two/main.xml"));
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        // The texts must be equal line by line, so the order of the records and the names in them
        // must also be the same for the original and the reopened scene.
        const QString difference =
            firstDifference(QString::fromUtf8(a.readAll()), QString::fromUtf8(b.readAll()));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
};

#include "MvTestFamily.h"
MV_TEST_MAIN(TestDocumentRoundTrip)
#include "tst_documentroundtrip.moc"
