/*
 * Tests the IWB writer from outside: a test fills the scene of a fresh fixture with items, saves
 * it to a folder, a bare document or an archive, and then reads the result back as raw text, as a
 * parsed XML tree or as archive entries. Raw text is compared where the exact spelling counts
 * (escapes, CDATA, the golden copy), the parsed tree where only values or structure do. The spy in
 * the fixture tells how a save ended, so tests look at its completed and failed counts as well as
 * at the output. Slots ending in _data supply the rows for the slot of the same name.
 */
#include <QtTest>

#include <QQmlExtensionPlugin>

#include <QMetaEnum>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "IwbWriterFixture.h"
#include "MvArchive.h"
#include "MvAudioModel.h"
#include "MvCalligraphyModel.h"
#include "MvImageModel.h"
#include "MvLineModel.h"
#include "MvMemoModel.h"
#include "MvOvalModel.h"
#include "MvPolygonModel.h"
#include "MvPolylineModel.h"
#include "MvRectModel.h"
#include "MvTextModel.h"
#include "MvVideoModel.h"

// A statically linked QML plugin is dropped by the linker unless something refers to it; this
// macro makes that reference and registers the plugin. It has to stay at global scope, outside the
// namespace below.
Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)

namespace {

// Marks an attribute that must not be written. attributeTexts() also uses it as the fallback of
// its lookups, so an expected attribute that was not written shows up in the failure text as this
// marker rather than as an empty string.
const QString Absent = QStringLiteral("<absent>");

using ItemMaker = std::function<void(IwbWriterFixture &)>;

// FIXTURES_DIR must be a string literal macro set by the build, because it is joined with the next
// literal at compile time.
QString fixturePath(const QString &name)
{
    return QStringLiteral(FIXTURES_DIR "/iwbwriter/") + name;
}

// The inner XML of the page-content element with this id, as written.
QString innerXml(const QString &document, const QString &id)
{
    // The back reference \1 ties the closing tag to the name of the opening one, so inner
    // svg:tspan or svg:tbreak tags do not end the match of an svg:text. The lazy group stops at
    // the first closing tag of that name, so the element must not contain another of its own name.
    // The id is escaped because it becomes part of a pattern.
    const QRegularExpression element(
        QStringLiteral("<svg:(\\w+) [^>]*id=\"%1\"[^>]*>(.*?)</svg:\\1>")
            .arg(QRegularExpression::escape(id)),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = element.match(document);
    // With no match the result is a text naming the id, which makes a failing comparison say that
    // the element was not found instead of showing an empty string.
    return match.hasMatch() ? match.captured(2) : QStringLiteral("<no element %1>").arg(id);
}

// Adds a text item with settings that keep it in the plain form: no area style and left alignment,
// so it is written with a position but no size. Tests that need the area form change the alignment
// afterwards. The font size is set in pixels since a point size gives no font-size attribute.
MvTextModel *addText(IwbWriterFixture &f, const QString &name, const QString &text, bool rich)
{
    auto *item = f.add<MvTextModel>(MvModuleItem::TypeText, name);
    item->setPosition(QPointF(5, 6));
    item->setSize(QSizeF(300, 40));
    item->setIsAreaStyle(false);
    item->setAlignment(MvTextModel::AlignLeft);
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans")});
    font.setPixelSize(20);
    item->setFont(font);
    item->setIsRichText(rich);
    item->setText(text);
    return item;
}

// An item of `type` with some content, of its kind's own model class where the IWB writer
// writes the kind; a negative type gives an item of that kind whose content is not valid.
MvItemModel *addKind(IwbWriterFixture &f, int type, const QString &name)
{
    // The sign only carries the validity flag, so the kind is the absolute value: -TypeMemo builds
    // a memo whose content is not valid.
    const int kind = std::abs(type);
    MvItemModel *item = nullptr;
    switch (kind) {
    case MvModuleItem::TypePolyline:
        item = f.add<MvPolylineModel>(kind, name);
        break;
    // Calligraphy and text return from inside the switch, before the shared lines at the end.
    // Their size and validity therefore stay as their own set-up leaves them, and a negative type
    // has no effect on these two kinds.
    case MvModuleItem::TypeCalligraphy: {
        auto *brush = f.add<MvCalligraphyModel>(kind, name);
        brush->fitToPoints(QPolygonF({QPointF(10, 10), QPointF(60, 30)}), {4, 6});
        return brush;
    }
    case MvModuleItem::TypePolygon:
        item = f.add<MvPolygonModel>(kind, name);
        break;
    case MvModuleItem::TypeLine:
        item = f.add<MvLineModel>(kind, name);
        break;
    case MvModuleItem::TypeRect:
        item = f.add<MvRectModel>(kind, name);
        break;
    case MvModuleItem::TypeOval:
        item = f.add<MvOvalModel>(kind, name);
        break;
    case MvModuleItem::TypeText:
        return addText(f, name, QStringLiteral("words"), false);
    case MvModuleItem::TypeVideo:
        item = f.add<MvVideoModel>(kind, name);
        break;
    case MvModuleItem::TypeImage:
        item = f.add<MvImageModel>(kind, name);
        break;
    // The remaining kinds get the plain base model. That is enough for them, as the tests only
    // expect the writer to name such items and leave them out.
    default:
        item = f.add<MvItemModel>(kind, name);
        break;
    }
    // A size that is not empty, so that an item is not passed over merely for having no extent.
    item->setSize(QSizeF(40, 30));
    item->setIsContentValid(type > 0);
    return item;
}

} // namespace

// Qt Test calls the private slots by name through the meta-object. Tests do not depend on each
// other, because init() and cleanup() give each run a fixture of its own.
class TestMvIwbWriter : public QObject
{
    Q_OBJECT

private:
    // Owns the scene, the spy and the temporary folders of the current run. It is null while a
    // _data slot runs, since Qt Test calls those before init(); data rows must therefore not touch
    // it.
    std::unique_ptr<IwbWriterFixture> m_f;

    // Creates a source file below the fixture's root, making the folders first because writing a
    // file does not create them. Separate subfolders let a test have two files of one name, as in
    // a/photo.png and b/photo.png. Returns an empty string if the file could not be written.
    QString makeFile(const QString &relative, const QByteArray &data)
    {
        const QString path = m_f->root.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        if (!writeAll(path, data))
            return {};
        return path;
    }

private Q_SLOTS:
    // Runs before each test function and again before each data row, so rows cannot see each
    // other's items or files.
    void init() { m_f = std::make_unique<IwbWriterFixture>(); }
    // Qt Test calls this after a failed test too, so the fixture is gone before the next one is
    // built.
    void cleanup() { m_f.reset(); }

    // The skeleton alone: declaration, namespaces on the root, no meta, one empty page.
    void emptyScene()
    {
        // A page with a colour would add its background to the output; a transparent one leaves
        // the page element empty.
        m_f->scene.page->setBackgroundColor(Qt::transparent);
        const QString text = m_f->saveToFolder();
        QCOMPARE(m_f->spy->completed.count(), 1);
        // The whole text is compared, so indentation, attribute order, the final line feed and the
        // lower case "viewbox" are all part of what is checked.
        QCOMPARE(text,
                 QStringLiteral(
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<iwb xmlns=\"http://www.imsglobal.org/xsd/iwb_v1p0\" "
                     "xmlns:svg=\"http://www.w3.org/2000/svg\" "
                     "xmlns:xlink=\"http://www.w3.org/1999/xlink\" version=\"1.0\">\n"
                     "    <svg:svg width=\"1920\" height=\"1080\" viewbox=\"0 0 1920 1080\">\n"
                     "        <svg:pageset>\n"
                     "            <svg:page id=\"page-1\"/>\n"
                     "        </svg:pageset>\n"
                     "    </svg:svg>\n"
                     "</iwb>\n"));
        // The text comparison shows the declarations; parsing shows that they take effect, with
        // the root in the default namespace and its child resolved through the svg prefix.
        const XmlNode root = parseXml(text);
        QCOMPARE(root.namespaceUri, QStringLiteral("http://www.imsglobal.org/xsd/iwb_v1p0"));
        QCOMPARE(root.children.first().namespaceUri, QStringLiteral("http://www.w3.org/2000/svg"));
    }

    // One document over the main paths of the writer, compared with a hand-checked copy: the
    // meta records, a page background with its record, link runs, circle and ellipse, text and
    // textarea, left-out kinds, both images, groups with and without enough written members.
    void goldenDocument()
    {
        IwbWriterFixture &f = *m_f;
        // A viewport with fractions, so that the golden copy also covers sizes that are not whole
        // numbers.
        f.scene.scene.setViewport(QSizeF(1280.4, 720.5));
        // The ampersand has to be escaped in the attribute of the meta record.
        f.scene.scene.setAuthor(QStringLiteral("Ann & Bo"));
        f.scene.scene.setCreator(QStringLiteral("Mirvale"));
        f.scene.page->setBackgroundColor(QColor(255, 0, 0));
        // Small byte strings stand in for pictures. The test later compares the stored bytes with
        // them, so the content only needs to be distinct.
        const QString photo = makeFile(QStringLiteral("x/photo.png"), "photo");
        const QString other = makeFile(QStringLiteral("y/other.png"), "other");
        QVERIFY(!photo.isEmpty() && !other.isEmpty());

        // Each item takes the next value through ++z, which gives a definite stacking order. The
        // order matters here because link runs are made of neighbouring items, and the warnings
        // are expected in this order as well.
        double z = 0;
        auto *rect = f.add<MvRectModel>(MvModuleItem::TypeRect, QStringLiteral("a-rect"));
        rect->setPosition(QPointF(10, 20));
        rect->setSize(QSizeF(100, 50));
        rect->setFillColor(QColor(0, 0, 255));
        rect->setLineColor(Qt::black);
        rect->setLineWidth(2);
        rect->setCornerRadius(4);
        // The rectangle and the circle after it carry the same link and are neighbours, so they
        // make a run of two; the ellipse has another link and makes a run of its own.
        rect->setLinkUrl(QUrl(QStringLiteral("https://a.example/x")));
        rect->setZ(++z);
        auto *circle = f.add<MvOvalModel>(MvModuleItem::TypeOval, QStringLiteral("b-circle"));
        circle->setPosition(QPointF(200, 0));
        // Equal width and height make this oval a circle, while the 100 by 60 one below is an
        // ellipse; the two take different elements.
        circle->setSize(QSizeF(100, 100));
        circle->setLineWidth(0);
        circle->setFillColor(QColor(0, 128, 0));
        circle->setLinkUrl(QUrl(QStringLiteral("https://a.example/x")));
        circle->setZ(++z);
        auto *ellipse = f.add<MvOvalModel>(MvModuleItem::TypeOval, QStringLiteral("c-ellipse"));
        ellipse->setPosition(QPointF(400, 0));
        ellipse->setSize(QSizeF(100, 60));
        ellipse->setLineWidth(0);
        ellipse->setFillColor(Qt::transparent);
        ellipse->setLinkUrl(QUrl(QStringLiteral("https://b.example/")));
        ellipse->setZ(++z);

        auto *first = f.add<MvPolylineModel>(MvModuleItem::TypePolyline, QStringLiteral("d-poly"));
        first->setLineColor(QColor(255, 0, 0));
        first->setLineWidth(3);
        first->setPosition(QPointF(10, 20));
        first->setSize(QSizeF(10, 10));
        first->setPolygon(QPolygonF({QPointF(1, 2), QPointF(3, 4)}));
        first->setIsFreehand(true);
        first->setIsLocked(true);
        // Group g1 has three members, but the memo is left out of the output, so two remain. Group
        // g2 below has two members and keeps only one after its memo is left out. The pair covers
        // both sides of the rule on how many written members a group needs.
        first->setGroupName(QStringLiteral("g1"));
        first->setZ(++z);
        auto *second = f.add<MvPolylineModel>(MvModuleItem::TypePolyline, QStringLiteral("e-poly"));
        second->setLineColor(QColor(0, 0, 0));
        second->setLineWidth(1);
        second->setPosition(QPointF(0, 0));
        second->setSize(QSizeF(10, 10));
        second->setPolygon(QPolygonF({QPointF(0, 0), QPointF(5, 5)}));
        second->setIsMarker(true);
        second->setEndTip(MvStrokeShapeModel::LineTipArrow);
        second->setGroupName(QStringLiteral("g1"));
        second->setZ(++z);
        auto *memo = f.add<MvMemoModel>(MvModuleItem::TypeMemo, QStringLiteral("f-memo"));
        memo->setGroupName(QStringLiteral("g1"));
        memo->setZ(++z);
        auto *alone = f.add<MvPolylineModel>(MvModuleItem::TypePolyline, QStringLiteral("g-poly"));
        alone->setLineWidth(0);
        alone->setSize(QSizeF(10, 10));
        alone->setPolygon(QPolygonF({QPointF(0, 0), QPointF(1, 1)}));
        alone->setIsReplicable(true);
        alone->setGroupName(QStringLiteral("g2"));
        alone->setZ(++z);
        auto *memo2 = f.add<MvMemoModel>(MvModuleItem::TypeMemo, QStringLiteral("h-memo"));
        memo2->setGroupName(QStringLiteral("g2"));
        memo2->setZ(++z);
        // A brush that was never fitted to points. It is no unsupported kind, so no warning is
        // expected for it, unlike the audio item that follows.
        f.add<MvCalligraphyModel>(MvModuleItem::TypeCalligraphy, QStringLiteral("i-brush"))->setZ(++z);
        f.add<MvAudioModel>(MvModuleItem::TypeAudio, QStringLiteral("j-audio"))->setZ(++z);

        // The line feed must become a break, and the bold weight, the larger size and the cleared
        // editable flag each differ from what addText() sets.
        auto *text = addText(f, QStringLiteral("k-text"), QStringLiteral("ab\ncd"), false);
        QFont bold = text->font();
        bold.setPixelSize(24);
        bold.setWeight(QFont::Bold);
        text->setFont(bold);
        text->setIsEditable(false);
        text->setZ(++z);
        auto *area = addText(f, QStringLiteral("l-area"), QStringLiteral("a < b"), false);
        // Centring alone turns the text into the area form, although the area style is still off.
        area->setAlignment(MvTextModel::AlignCenter);
        area->setBackgroundColor(QColor(255, 255, 0));
        area->setZ(++z);

        auto *image = f.add<MvImageModel>(MvModuleItem::TypeImage, QStringLiteral("m-photo"));
        image->setUrl(QUrl::fromLocalFile(photo));
        image->setPosition(QPointF(0, 0));
        image->setSize(QSizeF(64, 48));
        image->setFlipMode(MvImageModel::FlipVertical);
        image->setOpacity(0.5);
        image->setZ(++z);
        auto *kept = f.add<MvImageModel>(MvModuleItem::TypeImage, QStringLiteral("n-kept"));
        kept->setUrl(QUrl::fromLocalFile(other));
        // The model's own file name decides where the picture is stored: the source is other.png,
        // yet its bytes are expected in images/kept.png. The photo above has no such name and
        // keeps that of its source file.
        kept->setFileName(QStringLiteral("images/kept.png"));
        kept->setPosition(QPointF(100, 100));
        kept->setSize(QSizeF(64, 48));
        kept->setPostureMode(MvImageModel::PostureScaledToFit);
        kept->setZ(++z);

        // A second page without items or background, so that the copy also holds an empty page
        // after a full one.
        MvPageModel *second_page = f.scene.scene.insertPage();
        second_page->setObjectName(QStringLiteral("page-2"));
        second_page->setBackgroundColor(Qt::transparent);

        const QString written = f.saveToFolder();
        QCOMPARE(f.spy->failed.count(), 0);
        QCOMPARE(f.spy->completed.count(), 1);
        // One warning for each item left out, not one for each kind, hence the two equal memo
        // lines.
        QCOMPARE(f.warnings(), QStringList({QStringLiteral("unsupported item type: TypeMemo"),
                                            QStringLiteral("unsupported item type: TypeMemo"),
                                            QStringLiteral("unsupported item type: TypeAudio")}));
        // Ids made up during a save differ from run to run and cannot match a stored copy, so they
        // are normalised first. The link records are then sorted as a block, so that their order
        // does not count either.
        const QString actual = sortLineRuns(normalizeIds(written), QStringLiteral("    <link "));
        const QString expected = QString::fromUtf8(readAll(fixturePath(QStringLiteral("golden-content.xml"))));
        // QCOMPARE shortens long strings in its message. Printing the full document first gives
        // the maintainer something to compare with, or to check by hand before updating the golden
        // copy.
        if (actual != expected)
            qWarning().noquote() << "written:\n" << actual;
        QCOMPARE(actual, expected);
        QCOMPARE(readAll(f.folder + QStringLiteral("images/photo.png")), QByteArray("photo"));
        QCOMPARE(readAll(f.folder + QStringLiteral("images/kept.png")), QByteArray("other"));
    }

    // Records come after the pages in ascending order of their item names.
    void recordsInNameOrder()
    {
        // The names are added in an order that is neither ascending nor descending, so a writer
        // that merely kept or reversed the order of insertion would fail.
        for (const QString &name : {QStringLiteral("zeta"), QStringLiteral("Alpha"), QStringLiteral("beta")}) {
            auto *rect = m_f->add<MvRectModel>(MvModuleItem::TypeRect, name);
            rect->setSize(QSizeF(10, 10));
            // A plain rectangle needs no record; the locked flag is what gives each of these an
            // "element" record to look at.
            rect->setIsLocked(true);
        }
        const XmlNode root = parseXml(m_f->saveToFolder());
        QStringList refs;
        for (const XmlNode *record : root.childrenNamed(QStringLiteral("element")))
            refs.append(record->attributes.value(QStringLiteral("ref")));
        QCOMPARE(refs, QStringList({QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("zeta")}));
    }

    // Items that share a name (or have none) still get ids of their own, so that each record
    // names the one item it belongs to.
    void repeatedNamesGetDistinctIds()
    {
        // Two items named "same" sit on the second page and one on the first, which covers a
        // repeated name both within a page and across pages.
        MvPageModel *second = m_f->scene.scene.insertPage();
        for (MvPageModel *page : {m_f->scene.page, second, second}) {
            auto *rect = m_f->add<MvRectModel>(MvModuleItem::TypeRect, QStringLiteral("same"), page);
            rect->setSize(QSizeF(10, 10));
            rect->setIsLocked(true);
        }
        // An item without a name cannot lend it to the id, so one has to be made up. The
        // replicable flag gives it a record, as the locked flag does for the others.
        auto *unnamed = m_f->add<MvRectModel>(MvModuleItem::TypeRect, QString());
        unnamed->setSize(QSizeF(10, 10));
        unnamed->setIsReplicable(true);
        const XmlNode root = parseXml(m_f->saveToFolder());
        QStringList ids;
        // The path goes from the root through svg:svg and svg:pageset to the pages. Ids are
        // gathered in page order, so the first entry belongs to the first page, where the name is
        // still free and is kept unchanged.
        for (const XmlNode &page : root.children.first().children.first().children) {
            for (const XmlNode *rect : page.childrenNamed(QStringLiteral("svg:rect")))
                ids.append(rect->attributes.value(QStringLiteral("id")));
        }
        QCOMPARE(ids.size(), 4);
        QCOMPARE(ids.first(), QStringLiteral("same"));
        // A set drops duplicates, so its size equals the list's only if the ids are all distinct.
        QCOMPARE(QSet<QString>(ids.cbegin(), ids.cend()).size(), 4);
        QStringList refs;
        for (const XmlNode *record : root.childrenNamed(QStringLiteral("element")))
            refs.append(record->attributes.value(QStringLiteral("ref")));
        // Records follow the order of names and the ids follow the pages. Sorting both lists
        // leaves just the question whether they hold the same ids, each exactly once.
        std::sort(ids.begin(), ids.end());
        std::sort(refs.begin(), refs.end());
        QCOMPARE(refs, ids);
    }

    // Texts that XML cannot carry lose those characters in attributes too, and the document
    // stays readable; an item's records still find it.
    void controlCharactersInAttributes()
    {
        // U+0001 is not allowed in XML 1.0 and must go, while a tab is allowed and must stay. A
        // raw tab in an attribute value would be read back as a blank, so finding "AB\tC" also
        // shows that the tab was written as a character reference.
        m_f->scene.scene.setAuthor(QStringLiteral("A\u0001B\tC"));
        m_f->scene.page->setObjectName(QStringLiteral("p\u0002g"));
        auto *rect = m_f->add<MvRectModel>(MvModuleItem::TypeRect, QStringLiteral("it\u0003em"));
        rect->setSize(QSizeF(10, 10));
        rect->setIsLocked(true);
        rect->setLinkUrl(QUrl(QStringLiteral("https://example.org/\u0004x")));
        const XmlNode root = parseXml(m_f->saveToFolder());
        // An empty root name is how these tests recognise a text that could not be parsed.
        QVERIFY(!root.name.isEmpty());
        QCOMPARE(root.childrenNamed(QStringLiteral("meta")).first()->attributes.value(QStringLiteral("content")),
                 QStringLiteral("AB\tC"));
        QVERIFY(root.findById(QStringLiteral("pg")));
        QVERIFY(root.findById(QStringLiteral("item")));
        QCOMPARE(root.childrenNamed(QStringLiteral("element")).first()->attributes.value(QStringLiteral("ref")),
                 QStringLiteral("item"));
    }

    void attributeTexts_data()
    {
        QTest::addColumn<ItemMaker>("make");
        QTest::addColumn<QVariantMap>("expected");

        // Builds a maker instead of an item, because the rows are set up before init() has created
        // a fixture. The captures are by value since the maker runs long after this function has
        // returned. The edit comes last, so each row states only how it differs from a black line
        // of width 1 and a white fill.
        auto rect = [](QPointF at, QSizeF size, std::function<void(MvRectModel *)> edit) {
            return ItemMaker([=](IwbWriterFixture &f) {
                auto *item = f.add<MvRectModel>(MvModuleItem::TypeRect, QStringLiteral("it"));
                item->setPosition(at);
                item->setSize(size);
                item->setLineColor(Qt::black);
                item->setLineWidth(1);
                item->setFillColor(Qt::white);
                edit(item);
            });
        };
        const QPointF at(10, 20);
        const QSizeF size(100, 50);

        // The angle is not zero but far too small to show, so it must be treated like no rotation.
        // The other attributes confirm that the element itself is written as usual.
        QTest::newRow("tiny rotation writes no transform")
            << rect(at, size, [](MvRectModel *r) { r->setRotation(1e-13); })
            << QVariantMap{{"transform", Absent}, {"x", "10"}, {"width", "100"}};
        // The centre is the position plus half the size: 10 + 100 / 2 = 60 and 20 + 50 / 2 = 45.
        QTest::newRow("rotation about the centre")
            << rect(at, size, [](MvRectModel *r) { r->setRotation(90); })
            << QVariantMap{{"transform", "rotate(90, 60, 45)"}};
        // Transforms are rounded to six significant digits, so 123.456789 becomes 123.457.
        // Coordinates are not rounded like this, as the row on exact numbers shows.
        QTest::newRow("rotation with six significant digits")
            << rect(at, size, [](MvRectModel *r) { r->setRotation(123.456789); })
            << QVariantMap{{"transform", "rotate(123.457, 60, 45)"}};
        QTest::newRow("no stroke for width 0")
            << rect(at, size, [](MvRectModel *r) { r->setLineWidth(0); })
            << QVariantMap{{"stroke", Absent}, {"stroke-width", Absent}, {"stroke-opacity", Absent}};
        // The width of 3 does not matter: a line with alpha 0 cannot be seen, so none of its
        // stroke attributes are written.
        QTest::newRow("no stroke for a transparent line")
            << rect(at, size, [](MvRectModel *r) { r->setLineColor(QColor(255, 0, 0, 0)); r->setLineWidth(3); })
            << QVariantMap{{"stroke", Absent}, {"stroke-width", Absent}};
        // The colour is written without its alpha, which goes into the opacity as a whole
        // percentage: 128 / 255 is 50.2 %, written as 50%.
        QTest::newRow("half transparent line")
            << rect(at, size, [](MvRectModel *r) { r->setLineColor(QColor(255, 0, 0, 128)); r->setLineWidth(2.5); })
            << QVariantMap{{"stroke", "#ff0000"}, {"stroke-width", "2.5"}, {"stroke-opacity", "50%"}};
        // With no edit at all, this row shows that the default cap, join and dash settings are
        // left to the reader's own defaults.
        QTest::newRow("opaque line has no opacity")
            << rect(at, size, [](MvRectModel *) {})
            << QVariantMap{{"stroke", "#000000"}, {"stroke-width", "1"}, {"stroke-opacity", Absent},
                           {"stroke-linecap", Absent}, {"stroke-linejoin", Absent},
                           {"stroke-dasharray", Absent}};
        // The model holds dashes in multiples of the line width, while the document wants lengths:
        // 2 * 4 = 8 and 1 * 4 = 4.
        QTest::newRow("dashes in page units")
            << rect(at, size, [](MvRectModel *r) { r->setLineWidth(4); r->setDashPattern({2, 1}); })
            << QVariantMap{{"stroke-dasharray", "8,4"}};
        QTest::newRow("round cap and bevel join")
            << rect(at, size, [](MvRectModel *r) {
                   r->setLineCap(MvShapeModel::LineCapRound);
                   r->setLineJoin(MvShapeModel::LineJoinBevel);
               })
            << QVariantMap{{"stroke-linecap", "round"}, {"stroke-linejoin", "bevel"}};
        QTest::newRow("square cap and round join")
            << rect(at, size, [](MvRectModel *r) {
                   r->setLineCap(MvShapeModel::LineCapSquare);
                   r->setLineJoin(MvShapeModel::LineJoinRound);
               })
            << QVariantMap{{"stroke-linecap", "square"}, {"stroke-linejoin", "round"}};
        // Unlike a stroke, an invisible fill cannot just be left out, because SVG fills shapes
        // with black by default; it has to be written as "none".
        QTest::newRow("transparent fill is none")
            << rect(at, size, [](MvRectModel *r) { r->setFillColor(QColor(0, 255, 0, 0)); })
            << QVariantMap{{"fill", "none"}, {"fill-opacity", Absent}};
        QTest::newRow("opaque fill")
            << rect(at, size, [](MvRectModel *r) { r->setFillColor(QColor(0x12, 0xab, 0xef)); })
            << QVariantMap{{"fill", "#12abef"}, {"fill-opacity", Absent}};
        // 64 / 255 is 25.1 %, written as 25%.
        QTest::newRow("translucent fill")
            << rect(at, size, [](MvRectModel *r) { r->setFillColor(QColor(0, 0, 255, 64)); })
            << QVariantMap{{"fill", "#0000ff"}, {"fill-opacity", "25%"}};
        QTest::newRow("small corner radius left out")
            << rect(at, size, [](MvRectModel *r) { r->setCornerRadius(1e-13); })
            << QVariantMap{{"rx", Absent}};
        // Coordinates use the shortest text that gives the same double again. A third therefore
        // needs 16 digits, 0.1 stays short, and the very small width takes exponent form.
        QTest::newRow("numbers read back exactly")
            << rect(QPointF(0.1, 1.0 / 3.0), QSizeF(1e-7, 123456789.125), [](MvRectModel *) {})
            << QVariantMap{{"x", "0.1"}, {"y", "0.3333333333333333"}, {"width", "1e-07"},
                           {"height", "123456789.125"}};

        // The model's points are relative to the item's position: (1,2) and (3,4) at (10,20) give
        // 11,22 and 13,24. The rotation centre comes from the item's box, 10 + 5 and 20 + 5, not
        // from the points.
        QTest::newRow("polyline points in page coordinates")
            << ItemMaker([](IwbWriterFixture &f) {
                   auto *line = f.add<MvPolylineModel>(MvModuleItem::TypePolyline, QStringLiteral("it"));
                   line->setLineWidth(2);
                   line->setPosition(QPointF(10, 20));
                   line->setSize(QSizeF(10, 10));
                   line->setPolygon(QPolygonF({QPointF(1, 2), QPointF(3, 4)}));
                   line->setRotation(-30);
               })
            << QVariantMap{{"points", "11,22 13,24"}, {"x", Absent}, {"width", Absent},
                           {"transform", "rotate(-30, 15, 25)"}};
        // The first point is repeated at the end to close the outline, so three corners give four
        // pairs. The centre is 1 + 10 / 2 = 6 in both directions, and width 0 leaves the fill as
        // the only paint.
        QTest::newRow("polygon fill without geometry")
            << ItemMaker([](IwbWriterFixture &f) {
                   auto *shape = f.add<MvPolygonModel>(MvModuleItem::TypePolygon, QStringLiteral("it"));
                   shape->setLineWidth(0);
                   shape->setPosition(QPointF(1, 1));
                   shape->setSize(QSizeF(10, 10));
                   shape->setPolygon({QPointF(0, 0), QPointF(4, 0), QPointF(0, 4)});
                   shape->setFillColor(Qt::red);
                   shape->setRotation(45);
               })
            << QVariantMap{{"points", "1,1 5,1 1,5 1,1"}, {"fill", "#ff0000"}, {"x", Absent},
                           {"transform", "rotate(45, 6, 6)"}};
        // The end points are already page coordinates, so the item's position is not added to them
        // as it is for polylines.
        QTest::newRow("line ends as the model holds them, never rotated")
            << ItemMaker([](IwbWriterFixture &f) {
                   auto *line = f.add<MvLineModel>(MvModuleItem::TypeLine, QStringLiteral("it"));
                   line->setLineColor(Qt::blue);
                   line->setLineWidth(3);
                   line->setStartPoint(QPointF(50, 50));
                   line->setEndPoint(QPointF(150.5, 50));
               })
            << QVariantMap{{"x1", "50"}, {"y1", "50"}, {"x2", "150.5"}, {"y2", "50"},
                           {"stroke", "#0000ff"}, {"transform", Absent}, {"x", Absent}};
        // This row and the next have the same alpha of 0 and differ only in colour. Only
        // transparent black counts as no fill; any change to the handling of text colours must
        // keep the two apart.
        QTest::newRow("transparent black text is none")
            << ItemMaker([](IwbWriterFixture &f) {
                   addText(f, QStringLiteral("it"), QStringLiteral("t"), false)->setTextColor(QColor(0, 0, 0, 0));
               })
            << QVariantMap{{"fill", "none"}};
        QTest::newRow("transparent white text keeps its colour")
            << ItemMaker([](IwbWriterFixture &f) {
                   addText(f, QStringLiteral("it"), QStringLiteral("t"), false)->setTextColor(QColor(255, 255, 255, 0));
               })
            << QVariantMap{{"fill", "#ffffff"}};
        // The left-aligned form has no box, so width, height and alignment are not written, and
        // font properties at their normal values are left out.
        QTest::newRow("text element: position, no size")
            << ItemMaker([](IwbWriterFixture &f) { addText(f, QStringLiteral("it"), QStringLiteral("t"), false); })
            << QVariantMap{{"x", "5"}, {"y", "6"}, {"width", Absent}, {"height", Absent},
                           {"text-align", Absent}, {"font-family", "Liberation Sans"},
                           {"font-size", "20"}, {"font-weight", Absent}, {"font-style", Absent},
                           {"font-stretch", Absent}, {"text-decoration", Absent}};
        // Right alignment brings in the size of 300 that addText() set. The decorations come out
        // in a set order, with overline before line-through although strike-out is set first here.
        QTest::newRow("text area: geometry and alignment")
            << ItemMaker([](IwbWriterFixture &f) {
                   auto *text = addText(f, QStringLiteral("it"), QStringLiteral("t"), false);
                   text->setAlignment(MvTextModel::AlignRight);
                   QFont font = text->font();
                   font.setItalic(true);
                   font.setUnderline(true);
                   font.setStrikeOut(true);
                   font.setOverline(true);
                   font.setStretch(QFont::Condensed);
                   font.setWeight(QFont::Light);
                   text->setFont(font);
               })
            << QVariantMap{{"x", "5"}, {"width", "300"}, {"text-align", "end"},
                           {"font-style", "italic"}, {"font-weight", "lighter"},
                           {"font-stretch", "condensed"},
                           {"text-decoration", "underline overline line-through"}};
        // Setting a point size clears the pixel size of a QFont, which then reads -1. There is no
        // length in page units to write, so the attribute is left out.
        QTest::newRow("point sized font gives no size")
            << ItemMaker([](IwbWriterFixture &f) {
                   auto *text = addText(f, QStringLiteral("it"), QStringLiteral("t"), false);
                   QFont font = text->font();
                   font.setPointSizeF(12);
                   text->setFont(font);
               })
            << QVariantMap{{"font-size", Absent}};
        // The viewport of 960 by 540 is half the page frame of 1920 by 1080, so position and size
        // are all doubled: 10, 20, 30, 40 become 20, 40, 60, 80.
        QTest::newRow("image scaled into the page frame")
            << ItemMaker([](IwbWriterFixture &f) {
                   f.scene.scene.setViewport(QSizeF(960, 540));
                   auto *image = f.add<MvImageModel>(MvModuleItem::TypeImage, QStringLiteral("it"));
                   image->setUrl(QUrl(QStringLiteral("https://example.org/a.png")));
                   image->setPosition(QPointF(10, 20));
                   image->setSize(QSizeF(30, 40));
                   image->setPostureMode(MvImageModel::PostureStretchedToFill);
               })
            << QVariantMap{{"x", "20"}, {"y", "40"}, {"width", "60"}, {"height", "80"},
                           {"xlink:href", "https://example.org/a.png"}, {"fill-opacity", Absent}};
        // A remote address is neither copied nor changed. The expected text has a bare ampersand
        // because it is compared after parsing, when the escape has been resolved. The title has
        // no attribute in the output.
        QTest::newRow("remote video referenced as it is")
            << ItemMaker([](IwbWriterFixture &f) {
                   auto *video = f.add<MvVideoModel>(MvModuleItem::TypeVideo, QStringLiteral("it"));
                   video->setUrl(QUrl(QStringLiteral("https://example.org/v.mp4?a=1&b=2")));
                   video->setTitle(QStringLiteral("clip"));
                   video->setPosition(QPointF(1, 2));
                   video->setSize(QSizeF(3, 4));
               })
            << QVariantMap{{"x", "1"}, {"height", "4"}, {"title", Absent},
                           {"xlink:href", "https://example.org/v.mp4?a=1&b=2"}};
    }

    // The value texts of the attributes, one element at a time.
    void attributeTexts()
    {
        QFETCH(ItemMaker, make);
        QFETCH(QVariantMap, expected);
        // Only now, with a fixture in place, is the item of this row created. Its name must be
        // "it", as the element is looked up by that id.
        make(*m_f);
        const QString text = m_f->saveToFolder();
        QCOMPARE(m_f->spy->completed.count(), 1);
        const XmlNode root = parseXml(text);
        const XmlNode *element = root.findById(QStringLiteral("it"));
        QVERIFY2(element, qPrintable(text));
        // Only the attributes named in the row are checked; others may be present without failing
        // it.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            const QString want = it.value().toString();
            if (want == Absent)
                QVERIFY2(!element->attributes.contains(it.key()), qPrintable(it.key()));
            else
                QCOMPARE(element->attributes.value(it.key(), Absent), want);
        }
    }

    void plainText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("inner");

        QTest::newRow("lines") << "ab\ncd" << "ab<svg:tbreak/>cd";
        // A line feed at the end still gives a break, so the empty last line survives reading.
        QTest::newRow("final line feed") << "ab\n" << "ab<svg:tbreak/>";
        QTest::newRow("empty line") << "ab\n\ncd" << "ab<svg:tbreak/><svg:tbreak/>cd";
        // CDATA is chosen line by line: the first line has two blanks in a row and needs it, the
        // second does not and stays plain.
        QTest::newRow("double blank as CDATA") << "a  b\nc d" << "<![CDATA[a  b]]><svg:tbreak/>c d";
        QTest::newRow("tab after blank as CDATA") << "a \tb" << "<![CDATA[a \tb]]>";
        QTest::newRow("markup escaped") << "a<b&c" << "a&lt;b&amp;c";
        // A CDATA section cannot contain its own end mark, so the mark is split over two sections:
        // the first holds "x]]" and the second starts with ">". Read together they give the text
        // back unchanged.
        QTest::newRow("CDATA end in CDATA") << "x]]>  y" << "<![CDATA[x]]]]><![CDATA[>  y]]>";
        // QStringLiteral is needed here because the text contains U+0000: it takes the length from
        // the literal, while a plain C string would end at that character.
        QTest::newRow("control characters dropped")
            << QStringLiteral("a\u000cb\u0001c\u001fd\u0000e") << "abcde";
        // A high and a low surrogate stand alone on either side of "b" and are dropped. The pair
        // that forms one real character must stay whole, and U+FFFF goes because XML does not
        // allow it.
        QTest::newRow("broken surrogates dropped")
            << QString(QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b") + QChar(0xDC00)
                       + QStringLiteral("\U0001F600") + QChar(0xFFFF))
            << QStringLiteral("ab\U0001F600");
    }

    // Plain text: lines as character data with breaks between them; text whose white space the
    // reader would collapse goes into CDATA; what XML cannot carry is left out.
    void plainText()
    {
        QFETCH(QString, text);
        QFETCH(QString, inner);
        addText(*m_f, QStringLiteral("it"), text, false);
        const QString written = m_f->saveToFolder();
        QCOMPARE(m_f->spy->completed.count(), 1);
        // The raw text is compared, since a parser would turn escapes and CDATA into the same
        // characters and hide the difference.
        QCOMPARE(innerXml(written, QStringLiteral("it")), inner);
        // Matching the expected inner text does not show that the whole document is well formed,
        // so it is parsed as well.
        QVERIFY(!parseXml(written).name.isEmpty());
    }

    void richText_data()
    {
        // A row gives the source, the attributes the text element must have, those it must not
        // have, and a pattern for its content. The patterns are anchored at both ends, so extra
        // spans or breaks make them fail.
        QTest::addColumn<QString>("html");
        QTest::addColumn<QStringList>("elementHas");
        QTest::addColumn<QStringList>("elementLacks");
        QTest::addColumn<QString>("innerPattern");

        // Italic covers one word and centring one paragraph, so neither is common to the whole
        // text and both belong on spans. The break between the paragraphs stands outside the
        // spans.
        QTest::newRow("italic word, centred paragraph")
            << "<p><i>one</i><span style=\"font-style:normal\"> two</span></p>"
               "<p align=\"center\"><span style=\"font-style:normal\">three</span></p>"
            << QStringList() << QStringList({"font-style", "text-align"})
            << "^<svg:tspan font-style=\"italic\">one</svg:tspan> two<svg:tbreak/>"
               "<svg:tspan text-align=\"center\">three</svg:tspan>$";
        // The first run is italic but the second is not. A writer that took the element's style
        // from the start of the text would wrongly slant " two".
        QTest::newRow("italic only at the start stays on its run")
            << "<p><i>one</i> two</p>"
            << QStringList() << QStringList({"font-style"})
            << "^<svg:tspan font-style=\"italic\">one</svg:tspan> two$";
        // Both runs are bold, so the weight moves to the element and no span is left to write
        // around either of them.
        QTest::newRow("common bold on the element")
            << "<p><b>one</b><b> two</b></p>"
            << QStringList({"font-weight"}) << QStringList()
            << "^one two$";
        // The style property is Qt's own mark for an empty paragraph. The paragraph has no text
        // but still counts as a line, which gives two breaks in a row.
        QTest::newRow("empty middle paragraph")
            << "<p>one</p><p style=\"-qt-paragraph-type:empty;\"><br /></p><p>three</p>"
            << QStringList() << QStringList()
            << "^one<svg:tbreak/><svg:tbreak/>three$";
        // A list paragraph needs a span even without any style of its own, because its record
        // refers to the span by id. The id is made up for each save, so the pattern asks only for
        // 32 hexadecimal digits.
        QTest::newRow("bullet list")
            << "<ul><li>one</li></ul>"
            << QStringList() << QStringList()
            << "^<svg:tspan id=\"[0-9a-f]{32}\"[^>]*>one</svg:tspan>$";
        // A no-break space next to a blank counts as double white space too, so the run goes into
        // CDATA with both characters kept.
        QTest::newRow("double blank in a run")
            << "<p>a&nbsp; b</p>"
            << QStringList() << QStringList()
            << QStringLiteral("^<!\\[CDATA\\[a\u00a0 b\\]\\]>$");
    }

    // Rich text: what the whole text shares is written once on the element, the rest on spans.
    void richText()
    {
        QFETCH(QString, html);
        QFETCH(QStringList, elementHas);
        QFETCH(QStringList, elementLacks);
        QFETCH(QString, innerPattern);
        addText(*m_f, QStringLiteral("it"), html, true);
        const QString written = m_f->saveToFolder();
        QCOMPARE(m_f->spy->completed.count(), 1);
        const XmlNode root = parseXml(written);
        const XmlNode *element = root.findById(QStringLiteral("it"));
        QVERIFY(element);
        for (const QString &name : elementHas)
            QVERIFY2(element->attributes.contains(name), qPrintable(name));
        for (const QString &name : elementLacks)
            QVERIFY2(!element->attributes.contains(name), qPrintable(name));
        const QString inner = innerXml(written, QStringLiteral("it"));
        QVERIFY2(QRegularExpression(innerPattern).match(inner).hasMatch(), qPrintable(inner));
    }

    // A list paragraph and a run with a background get their flags as "tspan" records named by
    // the span ids; the text's own background goes into its "element" record.
    void richTextRecords()
    {
        auto *text = addText(*m_f, QStringLiteral("it"),
                             QStringLiteral("<ul><li>one</li></ul>"
                                            "<p>x <span style=\"background-color:#00ff00\">y</span></p>"),
                             true);
        text->setBackgroundColor(QColor(0, 0, 255));
        const QString written = m_f->saveToFolder();
        const XmlNode root = parseXml(written);
        const QList<const XmlNode *> spans = root.childrenNamed(QStringLiteral("tspan"));
        // The first paragraph brings the list span and "y" the span with a background; "x " has
        // neither and must not get a record.
        QCOMPARE(spans.size(), 2);
        // The map is keyed by the span id. Two records for the same span would fall together here
        // and then fail one of the counts below.
        QMap<QString, QMap<QString, QString>> records;
        for (const XmlNode *span : spans)
            records.insert(span->attributes.value(QStringLiteral("ref")), span->attributes);
        const XmlNode *element = root.findById(QStringLiteral("it"));
        QVERIFY(element);
        int lists = 0;
        int backgrounds = 0;
        for (auto it = records.cbegin(); it != records.cend(); ++it) {
            // The search starts from the text element and not from the root, so the span must lie
            // inside the text it belongs to.
            QVERIFY2(element->findById(it.key()), qPrintable(it.key()));
            if (it.value().value(QStringLiteral("type")) == QLatin1String("list")) {
                QCOMPARE(it.value().value(QStringLiteral("list-style-type")), QStringLiteral("disc"));
                ++lists;
            }
            if (it.value().value(QStringLiteral("background-fill")) == QLatin1String("#00ff00"))
                ++backgrounds;
        }
        QCOMPARE(lists, 1);
        QCOMPARE(backgrounds, 1);
        // The background of the whole item must not be mixed up with that of a run: it is expected
        // in the item's own record, with its own colour.
        const QList<const XmlNode *> itemRecords = root.childrenNamed(QStringLiteral("element"));
        QCOMPARE(itemRecords.size(), 1);
        QCOMPARE(itemRecords.first()->attributes.value(QStringLiteral("ref")), QStringLiteral("it"));
        QCOMPARE(itemRecords.first()->attributes.value(QStringLiteral("background-fill")),
                 QStringLiteral("#0000ff"));
    }

    // Rich text the editor never makes (tables, nested lists, pictures, frames, broken markup)
    // still gives a well-formed document with its words in it.
    void unusualRichText()
    {
        // The inputs go beyond what an editor would store: nested structures, a size of zero with
        // an extreme weight, unclosed tags, a lone surrogate and line separators. The picture
        // names a device that never ends, so loading it would keep the save from finishing.
        const QStringList sources = {
            QStringLiteral("<table><tr><td>cell<b>one</b></td><td>two</td></tr></table>"),
            QStringLiteral("<ol><li>a<ul><li>b</li></ul></li><li>c</li></ol>"),
            QStringLiteral("<p>x<img src=\"file:///dev/zero\" width=\"9\">y</p>"),
            QStringLiteral("<p><span style=\"font-size:0px; font-weight:1000\">z\u0001</span></p>"),
            QStringLiteral("<p>unclosed <b><i>tags &amp; &bogus; <"),
            QString(QChar(0xD800)) + QStringLiteral("<p>\u2028\uFFFF</p>")};
        // The index serves as id and as stacking order, so a failure can be traced back to its
        // source in the list.
        for (qsizetype i = 0; i < sources.size(); ++i)
            addText(*m_f, QStringLiteral("t%1").arg(i), sources.at(i), true)->setZ(double(i));
        const QString written = m_f->saveToFolder();
        QCOMPARE(m_f->spy->completed.count(), 1);
        const XmlNode root = parseXml(written);
        QVERIFY2(!root.name.isEmpty(), qPrintable(written));
        for (qsizetype i = 0; i < sources.size(); ++i)
            QVERIFY(root.findById(QStringLiteral("t%1").arg(i)));
        QVERIFY(innerXml(written, QStringLiteral("t0")).contains(QStringLiteral("cell")));
        QVERIFY(innerXml(written, QStringLiteral("t1")).contains(QStringLiteral("c")));
    }

    // Rich text may name style sheets and images; writing it must not read them.
    void richTextLoadsNothing()
    {
        // The style sheet names an endless device. If the import tried to read it, the save would
        // not come to an end, so a completed save is itself the evidence.
        addText(*m_f, QStringLiteral("it"),
                QStringLiteral("<html><head><link rel=\"stylesheet\" type=\"text/css\" "
                               "href=\"file:///dev/zero\"></head><body><p>safe</p></body></html>"),
                true);
        const QString written = m_f->saveToFolder();
        QCOMPARE(m_f->spy->completed.count(), 1);
        QVERIFY(innerXml(written, QStringLiteral("it")).contains(QStringLiteral("safe")));
    }

    // Media entries in the archive, read back with libzip: two different files of one name get
    // two entries, one file used twice gets one, names keep their case and never leave their
    // folder, and the document references exactly the entry names.
    void mediaEntries()
    {
        IwbWriterFixture &f = *m_f;
        const QString first = makeFile(QStringLiteral("a/photo.png"), "first");
        const QString second = makeFile(QStringLiteral("b/photo.png"), "second");
        const QString upper = makeFile(QStringLiteral("c/Photo.JPG"), "upper");
        const QString sneaky = makeFile(QStringLiteral("d/evil.png"), "evil");
        const QString clip = makeFile(QStringLiteral("e/clip.MP4"), "clip");
        const QString background = makeFile(QStringLiteral("f/paper.png"), "paper");
        // One image item for the table below. An empty file name means that the model has none and
        // the stored name must come from the source path.
        struct Media
        {
            QString name;
            QString path;
            QString fileName;
        };
        // i1 and i3 share a source and so an entry, while i2 has other content under the same name
        // and gets photo_2.png. In i5 the steps upwards are dropped, giving images/evil.png. In i6
        // the absolute path is placed below the images folder; this gives it an entry of its own
        // although i2 uses the same source.
        const QList<Media> images = {{"i1", first, {}},
                                     {"i2", second, {}},
                                     {"i3", first, {}},
                                     {"i4", upper, {}},
                                     {"i5", sneaky, "images/../../evil.png"},
                                     {"i6", second, "/abs/photo.png"}};
        double z = 0;
        for (const Media &media : images) {
            auto *image = f.add<MvImageModel>(MvModuleItem::TypeImage, media.name);
            image->setUrl(QUrl::fromLocalFile(media.path));
            image->setFileName(media.fileName);
            image->setSize(QSizeF(10, 10));
            image->setZ(++z);
        }
        auto *video = f.add<MvVideoModel>(MvModuleItem::TypeVideo, QStringLiteral("v1"));
        video->setUrl(QUrl::fromLocalFile(clip));
        video->setSize(QSizeF(10, 10));
        f.scene.page->setBackgroundImage(QUrl::fromLocalFile(background));

        // The extension is in upper case on purpose: the target must still be taken for an
        // archive.
        const QString target = f.newFolder() + QStringLiteral("/doc.IWB");
        QVERIFY(f.save(QUrl::fromLocalFile(target)));
        QCOMPARE(f.spy->errors(), QStringList());
        QCOMPARE(f.spy->completed.count(), 1);

        // The full listing is compared, folder entries included, so an unexpected extra entry or
        // one outside the media folders fails the test.
        QStringList names;
        for (const ZipListing &entry : listZip(target))
            names.append(QString::fromUtf8(entry.name));
        QCOMPARE(names, QStringList({"content.xml", "images/", "images/Photo.JPG", "images/abs/",
                                     "images/abs/photo.png", "images/evil.png", "images/paper.png",
                                     "images/photo.png", "images/photo_2.png", "videos/",
                                     "videos/clip.MP4"}));

        MvArchive archive;
        QVERIFY(archive.openForReading(target));
        QByteArray text;
        QVERIFY(archive.readEntry(QStringLiteral("content.xml"), 1 << 20, &text));
        const XmlNode root = parseXml(QString::fromUtf8(text));
        // The references in the document have to equal the entry names letter for letter, as a
        // reader finds the media through them.
        const QMap<QString, QString> hrefs = {
            {"i1", "images/photo.png"}, {"i2", "images/photo_2.png"}, {"i3", "images/photo.png"},
            {"i4", "images/Photo.JPG"}, {"i5", "images/evil.png"}, {"i6", "images/abs/photo.png"},
            {"v1", "videos/clip.MP4"}};
        for (auto it = hrefs.cbegin(); it != hrefs.cend(); ++it) {
            const XmlNode *element = root.findById(it.key());
            QVERIFY2(element, qPrintable(it.key()));
            QCOMPARE(element->attributes.value(QStringLiteral("xlink:href")), it.value());
        }
        // Names alone would not reveal two files stored under each other's entry, so the bytes of
        // each media entry are compared as well.
        const QMap<QString, QByteArray> contents = {{"images/photo.png", "first"},
                                                    {"images/photo_2.png", "second"},
                                                    {"images/Photo.JPG", "upper"},
                                                    {"images/evil.png", "evil"},
                                                    {"images/abs/photo.png", "second"},
                                                    {"images/paper.png", "paper"},
                                                    {"videos/clip.MP4", "clip"}};
        for (auto it = contents.cbegin(); it != contents.cend(); ++it) {
            QByteArray data;
            QVERIFY2(archive.readEntry(it.key(), 1000, &data), qPrintable(it.key()));
            QCOMPARE(data, it.value());
        }
        // The page background picture is an ordinary image covering the page frame.
        const XmlNode &page = root.children.first().children.first().children.first();
        // Later elements are painted over earlier ones in SVG, so the background has to be the
        // first child of the page to lie behind the items.
        const XmlNode &backgroundImage = page.children.first();
        QCOMPARE(backgroundImage.name, QStringLiteral("svg:image"));
        QCOMPARE(backgroundImage.attributes.value(QStringLiteral("xlink:href")), QStringLiteral("images/paper.png"));
        QCOMPARE(backgroundImage.attributes.value(QStringLiteral("width")), QStringLiteral("1920"));
    }

    // Every page shows its background picture through an image of its own; one picture file
    // is stored once.
    void backgroundImagesOnEveryPage()
    {
        const QString paper = makeFile(QStringLiteral("bg/paper.png"), "paper");
        m_f->scene.page->setBackgroundImage(QUrl::fromLocalFile(paper));
        // The same file is used on both pages: the pages must not share the image element, but
        // they should share the stored file.
        m_f->scene.scene.insertPage()->setBackgroundImage(QUrl::fromLocalFile(paper));
        const XmlNode root = parseXml(m_f->saveToFolder());
        QCOMPARE(m_f->spy->completed.count(), 1);
        QStringList ids;
        for (const XmlNode &page : root.children.first().children.first().children) {
            const QList<const XmlNode *> images = page.childrenNamed(QStringLiteral("svg:image"));
            QCOMPARE(images.size(), 1);
            QCOMPARE(images.first()->attributes.value(QStringLiteral("xlink:href")), QStringLiteral("images/paper.png"));
            ids.append(images.first()->attributes.value(QStringLiteral("id")));
        }
        QCOMPARE(ids.size(), 2);
        // Ids must be unique in the whole document, so the two background images may not have the
        // same one.
        QVERIFY(ids.first() != ids.last());
        // The folder listing would show a second copy, for example under a numbered name.
        QCOMPARE(QDir(m_f->folder + QStringLiteral("images")).entryList(QDir::Files),
                 QStringList({QStringLiteral("paper.png")}));
    }

    // Links: local files are made relative to the document, links without a scheme are kept
    // as typed, and only links with a scheme get a record.
    void linkReferences()
    {
        IwbWriterFixture &f = *m_f;
        const QString folder = f.newFolder();
        // A local file below the target folder, an address typed without a scheme, and no link at
        // all. The local file is never created; only its path matters for the reference.
        const QStringList links = {QUrl::fromLocalFile(folder + QStringLiteral("/notes/a.pdf")).toString(),
                                   QStringLiteral("www.example.org"), QString()};
        double z = 0;
        for (const QString &link : links) {
            // The name is built before z is raised, so the items are called r0, r1 and r2.
            auto *rect = f.add<MvRectModel>(MvModuleItem::TypeRect, QStringLiteral("r%1").arg(z));
            rect->setSize(QSizeF(10, 10));
            rect->setLinkUrl(QUrl(link));
            rect->setZ(++z);
        }
        // The folder of the saved document is the base of relative links, so the file below it
        // becomes notes/a.pdf.
        QVERIFY(f.save(QUrl::fromLocalFile(folder + QStringLiteral("/doc.iwb"))));
        QCOMPARE(f.spy->completed.count(), 1);
        MvArchive archive;
        QVERIFY(archive.openForReading(folder + QStringLiteral("/doc.iwb")));
        QByteArray text;
        QVERIFY(archive.readEntry(QStringLiteral("content.xml"), 1 << 20, &text));
        const XmlNode root = parseXml(QString::fromUtf8(text));
        const XmlNode &page = root.children.first().children.first().children.first();
        const QList<const XmlNode *> anchors = page.childrenNamed(QStringLiteral("svg:a"));
        // The item with an empty link gets no anchor, so it stands directly in the page, which the
        // last check of this test confirms.
        QCOMPARE(anchors.size(), 2);
        QCOMPARE(anchors.at(0)->attributes.value(QStringLiteral("xlink:href")), QStringLiteral("notes/a.pdf"));
        QCOMPARE(anchors.at(1)->attributes.value(QStringLiteral("xlink:href")), QStringLiteral("www.example.org"));
        // An anchor has an id only so that a link record can refer to it. This one has no record
        // and therefore no id.
        QVERIFY(!anchors.at(1)->attributes.contains(QStringLiteral("id")));
        const QList<const XmlNode *> records = root.childrenNamed(QStringLiteral("link"));
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first()->attributes.value(QStringLiteral("ref")),
                 anchors.at(0)->attributes.value(QStringLiteral("id")));
        QCOMPARE(records.first()->attributes.value(QStringLiteral("file")), QStringLiteral("external"));
        QCOMPARE(page.childrenNamed(QStringLiteral("svg:rect")).size(), 1);
    }

    // A target named content.xml is the document itself; its media go beside it.
    void bareDocumentTarget()
    {
        const QString media = makeFile(QStringLiteral("m/photo.png"), "photo");
        auto *image = m_f->add<MvImageModel>(MvModuleItem::TypeImage, QStringLiteral("i"));
        image->setUrl(QUrl::fromLocalFile(media));
        const QString folder = m_f->newFolder() + QLatin1Char('/');
        // Here the full file name is given; in the failure test below the target is a folder and
        // the writer picks the same name by itself.
        QVERIFY(m_f->save(QUrl::fromLocalFile(folder + QStringLiteral("content.xml"))));
        QCOMPARE(m_f->spy->errors(), QStringList());
        // The document must be a plain file at this path, not a folder of that name with the
        // document inside.
        QVERIFY(QFileInfo(folder + QStringLiteral("content.xml")).isFile());
        QCOMPARE(readAll(folder + QStringLiteral("images/photo.png")), QByteArray("photo"));
        const XmlNode root = parseXml(QString::fromUtf8(readAll(folder + QStringLiteral("content.xml"))));
        QCOMPARE(root.findById(QStringLiteral("i"))->attributes.value(QStringLiteral("xlink:href")),
                 QStringLiteral("images/photo.png"));
    }

    // A document that could not be stored fails the save, and nothing else is copied.
    void unwritableDocumentFails()
    {
        const QString media = makeFile(QStringLiteral("m/photo.png"), "photo");
        auto *image = m_f->add<MvImageModel>(MvModuleItem::TypeImage, QStringLiteral("i"));
        image->setUrl(QUrl::fromLocalFile(media));
        const QString folder = m_f->newFolder() + QLatin1Char('/');
        // A folder that already has the document's name keeps the file from being created, which
        // forces the failure without relying on file permissions.
        QVERIFY(QDir().mkpath(folder + QStringLiteral("content.xml")));
        // The return value only tells that the save was started; the failure is reported later
        // through the spy.
        QVERIFY(m_f->save(QUrl::fromLocalFile(folder)));
        QCOMPARE(m_f->spy->completed.count(), 0);
        QCOMPARE(m_f->spy->failed.count(), 1);
        QVERIFY2(m_f->spy->errors().join(QLatin1Char('\n')).contains(QStringLiteral("content.xml")),
                 qPrintable(m_f->spy->errors().join(QLatin1Char('\n'))));
        // The picture could have been copied without trouble, so its absence shows that the writer
        // stops once the document itself has failed.
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("images/photo.png")));
    }

    // The kinds named before an IWB save are exactly the kinds the save then leaves out.
    void leftOutKinds_data()
    {
        QTest::addColumn<QList<int>>("types");
        QTest::addColumn<QStringList>("leftOut");
        QTest::newRow("drawing and text")
            << QList<int>{MvModuleItem::TypePolyline, MvModuleItem::TypeCalligraphy, MvModuleItem::TypeRect,
                          MvModuleItem::TypeText}
            << QStringList();
        // The expected names follow the order of the enum values, not that of the items, and the
        // memo appears once although two are added.
        QTest::newRow("notes, sound, table and 3D, each named once")
            << QList<int>{MvModuleItem::TypeRect, MvModuleItem::TypeThreeD, MvModuleItem::TypeMemo,
                          MvModuleItem::TypeTable, MvModuleItem::TypeAudio, MvModuleItem::TypeMemo}
            << QStringList{QStringLiteral("TypeMemo"), QStringLiteral("TypeAudio"), QStringLiteral("TypeTable"),
                           QStringLiteral("TypeThreeD")};
        // The negative value makes a memo without valid content. Nothing would be lost by leaving
        // it out, so it must be neither named beforehand nor warned about.
        QTest::newRow("a note without content is not written anyway")
            << QList<int>{MvModuleItem::TypeRect, -MvModuleItem::TypeMemo} << QStringList();
        // Walks the enum from its first to its last kind in use, assuming no gaps. A kind added in
        // this range must be handled by the writer or listed below; one added after TypeRevealer
        // needs the upper bound moved.
        QList<int> every;
        for (int type = MvModuleItem::TypePolyline; type <= MvModuleItem::TypeRevealer; ++type)
            every << type;
        QTest::newRow("every kind")
            << every
            << QStringList{QStringLiteral("TypeVectorImage"), QStringLiteral("TypeMemo"), QStringLiteral("TypeAudio"),
                           QStringLiteral("TypeBookmark"), QStringLiteral("TypeYoutube"), QStringLiteral("TypeSlides"),
                           QStringLiteral("TypeTable"), QStringLiteral("TypeThreeD"), QStringLiteral("TypeRevealer")};
    }

    void leftOutKinds()
    {
        QFETCH(QList<int>, types);
        QFETCH(QStringList, leftOut);
        for (qsizetype i = 0; i < types.size(); ++i)
            addKind(*m_f, types.at(i), QStringLiteral("item%1").arg(i))->setZ(double(i));
        // Asked before the save, as a program would do to inform the user. The rest of the test
        // derives the same list from the warnings of a real save.
        QCOMPARE(MvIwbWriter::leftOutKinds(&m_f->scene.scene), leftOut);

        QVERIFY(!m_f->saveToFolder().isEmpty());
        QCOMPARE(m_f->spy->completed.count(), 1);
        const QString prefix = QStringLiteral("unsupported item type: ");
        // Collects each kind once, because the save warns for each item while the list asked for
        // beforehand names a kind only once.
        QList<int> warned;
        const QMetaEnum kinds = QMetaEnum::fromType<MvModuleItem::Type>();
        for (const QString &warning : m_f->warnings()) {
            QVERIFY2(warning.startsWith(prefix), qPrintable(warning));
            // The warning ends with the enum key, which the meta-enum turns back into its value;
            // an unknown key gives -1.
            const int type = kinds.keyToValue(warning.mid(prefix.size()).toLatin1().constData());
            if (!warned.contains(type))
                warned << type;
        }
        // Warnings come in the order of the items. Sorting by enum value brings them into the
        // order that leftOutKinds() uses, so the lists can be compared directly.
        std::sort(warned.begin(), warned.end());
        QStringList warnedKinds;
        for (const int type : std::as_const(warned))
            warnedKinds << QLatin1String(kinds.valueToKey(type));
        QCOMPARE(warnedKinds, leftOut);
    }

    // An item whose model is not of its kind's class is an error; the save fails and an
    // existing archive stays as it was.
    void wrongModelFails()
    {
        // Without the rectangle entry the fixture has no special model class for that kind, so the
        // item below is a rectangle by type but has only the base model.
        std::map<int, QString> models = IwbWriterFixture::kinds();
        models.erase(MvModuleItem::TypeRect);
        // Replaces the fixture from init() before anything has been added to it. Pointers into the
        // old scene would not survive this step.
        m_f = std::make_unique<IwbWriterFixture>(models);
        auto *rect = m_f->add<MvItemModel>(MvModuleItem::TypeRect, QStringLiteral("odd"));
        rect->setSize(QSizeF(10, 10));
        // A correct item beside the wrong one: it shows that one bad item fails the whole save and
        // that the rest is not stored without it.
        auto *line = m_f->add<MvPolylineModel>(MvModuleItem::TypePolyline, QStringLiteral("fine"));
        line->setSize(QSizeF(10, 10));
        const QString target = m_f->newFolder() + QStringLiteral("/doc.iwb");
        // Existing content at the target, so that a writer that replaced or emptied the file
        // before it had succeeded would be noticed.
        QVERIFY(writeAll(target, "OLD"));
        QVERIFY(m_f->save(QUrl::fromLocalFile(target)));
        QCOMPARE(m_f->spy->completed.count(), 0);
        // Exactly one error is expected, so the good polyline must not add another.
        QCOMPARE(m_f->spy->errors(), QStringList({QStringLiteral("invalid rect model")}));
        QCOMPARE(readAll(target), QByteArray("OLD"));
    }
};

#include "MvTestFamily.h"
// Supplies the main function that runs the class. The .moc include has to follow, because a class
// with Q_OBJECT defined in a .cpp file needs its generated meta-object code in the same
// translation unit.
MV_TEST_MAIN(TestMvIwbWriter)
#include "tst_mviwbwriter.moc"
