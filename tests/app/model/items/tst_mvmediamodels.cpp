/*
 * Runs Qt Test functions on the media item models and checks behaviour that involves more than one
 * property or more than one object. Where a function has a table, its _data partner supplies the
 * rows, and each row starts from a freshly built item. The undo tests put the item in a
 * MediaScene, make their changes inside inTransaction() and then step the scene's stack, comparing
 * the values after each step. Tests that need neither undo nor the item registry work on a bare
 * item. The test class has no fields, so nothing carries over from one function or row to the
 * next.
 */
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QSignalSpy>
#include <QtQml>
#include <QtTest>

#include <cmath>
#include <memory>

#include "MediaItemFixture.h"

// Pulls the statically linked QML module plugin into the executable. Without this reference the
// linker may drop the plugin, and the import written by qmlTypes() would then find no model types.
Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)

using UrlList = QList<QUrl>;

// The media items: the URL and file-name pairing, slide lists, copies, text fonts and the QML
// types. Property defaults, recording and undo of every property are in tst_mvitemproperties.
class TestMvMediaModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls the private slots in declaration order and treats a slot ending in _data as
    // the row source of the slot with the same stem. The two names of a pair therefore have to
    // change together.
    void suffixRule_data();
    void suffixRule();
    void urlUndoRestoresFileName_data();
    void urlUndoRestoresFileName();
    void bookmarkPicturesKeepTheirOwnNames();
    void setImageFiles_data();
    void setImageFiles();
    void setImageFilesIsNotRecorded();
    void copies_data();
    void copies();
    void copyToAnotherClassFails();
    void groupedFontWritesRecordOneFontStep();
    void qmlTypes_data();
    void qmlTypes();
};

// ---- suffix rule ----------------------------------------------------------------------------

void TestMvMediaModels::suffixRule_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QByteArray>("urlProperty");
    QTest::addColumn<QByteArray>("fileNameProperty");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<bool>("kept");

    // An item property pair under test: writing the url member's property may clear the fileName
    // member's property. MvBookmarkModel appears twice because it has two independent pairs.
    struct Pair { const char *className, *url, *fileName; };
    const Pair pairs[] = {
        {"MvImageModel", "url", "fileName"},
        {"MvImageSlidesModel", "url", "fileName"},
        {"MvAudioModel", "url", "fileName"},
        {"MvVideoModel", "url", "fileName"},
        {"MvThreeDModel", "url", "fileName"},
        {"MvBookmarkModel", "thumbUrl", "thumbFileName"},
        {"MvBookmarkModel", "favIconUrl", "favIconFileName"},
    };
    // The file name is what the item holds before the URL is written; kept tells whether it
    // survives. The rule is that the two suffixes must be equal, with case counting, and that a
    // missing suffix equals an empty one. So a.tar.gz against b.gz compares gz with gz and is
    // kept, while a.png against b.PNG is cleared.
    struct Case { const char *name, *fileName, *url; bool kept; };
    const Case cases[] = {
        {"same suffix", "images/a.png", "file:///tmp/b.png", true},
        {"other suffix", "images/a.png", "file:///tmp/b.jpg", false},
        {"suffix case differs", "images/a.png", "file:///tmp/b.PNG", false},
        {"url without suffix clears", "images/a.png", "file:///tmp/b", false},
        {"url without suffix keeps an empty name", "", "file:///tmp/b", true},
        {"last suffix only", "a.tar.gz", "file:///tmp/b.gz", true},
        {"trailing dot is an empty suffix", "images/a.", "file:///tmp/b", true},
        {"trailing dot against a suffix", "images/a.png", "file:///tmp/b.", false},
        {"dot in a folder is no suffix", "images.v2/a", "file:///tmp/b", true},
        {"suffix read from the decoded name", "images/a.png", "file:///tmp/b%2Epng", true},
        {"query is not part of the name", "images/a.png", "https://host/b.png?size=2.jpg", true},
        {"audio mp3 to mp3", "audios/a.mp3", "file:///tmp/b.mp3", true},
        {"audio mp3 to wav", "audios/a.mp3", "file:///tmp/b.wav", false},
    };
    // Crosses 7 property pairs with 13 cases, giving 91 rows. The audio cases run on every class
    // too, since the rule looks at the suffix and not at the kind of medium.
    for (const Pair &p : pairs) {
        for (const Case &c : cases) {
            QTest::addRow("%s.%s: %s", p.className, p.url, c.name)
                << QString::fromLatin1(p.className) << QByteArray(p.url) << QByteArray(p.fileName)
                << QString::fromLatin1(c.fileName) << QUrl(QString::fromLatin1(c.url)) << c.kept;
        }
    }
}

// Works on an item outside any scene, so the rule is shown to hold for plain property writes
// without a transaction.
void TestMvMediaModels::suffixRule()
{
    QFETCH(QString, className);
    QFETCH(QByteArray, urlProperty);
    QFETCH(QByteArray, fileNameProperty);
    QFETCH(QString, fileName);
    QFETCH(QUrl, url);
    QFETCH(bool, kept);

    std::unique_ptr<MvItemModel> item(makeItem(className));
    // The name has to be in place before the URL, because it is the URL write that compares
    // suffixes and clears. In the opposite order the name would be written last and nothing would
    // be left to test.
    QVERIFY(item->setProperty(fileNameProperty.constData(), fileName));
    item->setProperty(urlProperty.constData(), url);
    QCOMPARE(item->property(urlProperty.constData()).toUrl(), url);
    // QString compares a null string equal to an empty one, so a cleared name matches QString()
    // whether the model stores null or empty.
    QCOMPARE(item->property(fileNameProperty.constData()).toString(), kept ? fileName : QString());
}

// Inside a transaction the clearing is a step of its own: undo brings the old URL and the old
// name back, redo clears the name again.
void TestMvMediaModels::urlUndoRestoresFileName_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("urlProperty");
    QTest::addColumn<QByteArray>("fileNameProperty");
    QTest::newRow("image") << "MvImageModel" << int(TypeImage) << QByteArray("url") << QByteArray("fileName");
    QTest::newRow("audio") << "MvAudioModel" << int(TypeAudio) << QByteArray("url") << QByteArray("fileName");
    QTest::newRow("video") << "MvVideoModel" << int(TypeVideo) << QByteArray("url") << QByteArray("fileName");
    QTest::newRow("3d") << "MvThreeDModel" << int(TypeThreeD) << QByteArray("url") << QByteArray("fileName");
    QTest::newRow("bookmark thumbnail") << "MvBookmarkModel" << int(TypeBookmark) << QByteArray("thumbUrl") << QByteArray("thumbFileName");
}

// One undo has to restore two properties, although the test writes just one of them inside the
// transaction.
void TestMvMediaModels::urlUndoRestoresFileName()
{
    QFETCH(QString, className);
    QFETCH(int, type);
    QFETCH(QByteArray, urlProperty);
    QFETCH(QByteArray, fileNameProperty);

    MediaScene s;
    MvItemModel *item = s.add(makeItem(className), type);
    const QUrl png(QStringLiteral("file:///data/images/a.png"));
    const QUrl jpg(QStringLiteral("file:///tmp/a.jpg"));
    // Written before the transaction, so the undo below returns to this URL and name and not to
    // the empty defaults. The name goes in after the URL and so cannot be cleared by it.
    item->setProperty(urlProperty.constData(), png);
    item->setProperty(fileNameProperty.constData(), QStringLiteral("images/a.png"));

    // The suffix changes from png to jpg, so the URL write also clears images/a.png, and both
    // changes land in the same transaction.
    s.inTransaction([&] { item->setProperty(urlProperty.constData(), jpg); });
    QCOMPARE(item->property(fileNameProperty.constData()).toString(), QString());

    // The signal is picked by a name built at run time. The leading 2 is the code that Qt's
    // SIGNAL() macro puts before a signature, so fileName gives 2fileNameChanged(). The spy starts
    // after the transaction and therefore leaves out the signal of the clearing.
    QSignalSpy names(item, QByteArray("2" + fileNameProperty + "Changed()").constData());
    s.stack.undo();
    QCOMPARE(item->property(urlProperty.constData()).toUrl(), png);
    QCOMPARE(item->property(fileNameProperty.constData()).toString(), QStringLiteral("images/a.png"));
    // Exactly one signal: undo must bring the name back in one go, without first passing through
    // another value that QML bindings would see.
    QCOMPARE(names.count(), 1);

    s.stack.redo();
    QCOMPARE(item->property(urlProperty.constData()).toUrl(), jpg);
    QCOMPARE(item->property(fileNameProperty.constData()).toString(), QString());
    // A second undo after the redo shows that the redone step still holds the old name and can be
    // reversed again.
    s.stack.undo();
    QCOMPARE(item->property(fileNameProperty.constData()).toString(), QStringLiteral("images/a.png"));
}

// A bookmark has two URL and name pairs in one object. Each URL may clear its own name only, so
// the first write must leave the icon's name and its signal untouched, and the second must then
// clear it.
void TestMvMediaModels::bookmarkPicturesKeepTheirOwnNames()
{
    MvBookmarkModel item;
    item.setThumbFileName(QStringLiteral("images/t.png"));
    item.setFavIconFileName(QStringLiteral("images/f.ico"));
    QSignalSpy favIconName(&item, &MvBookmarkModel::favIconFileNameChanged);

    item.setThumbUrl(QUrl(QStringLiteral("file:///tmp/t.jpg")));
    QCOMPARE(item.thumbFileName(), QString());
    QCOMPARE(item.favIconFileName(), QStringLiteral("images/f.ico"));
    QCOMPARE(favIconName.count(), 0);

    item.setFavIconUrl(QUrl(QStringLiteral("file:///tmp/f.png")));
    QCOMPARE(item.favIconFileName(), QString());
}

// ---- slides ---------------------------------------------------------------------------------

void TestMvMediaModels::setImageFiles_data()
{
    // names is the input to setImageFiles(); urls and fileNames are the entries expected in the
    // list, in step with each other; warnings is how many log messages are expected for dropped
    // names.
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("urls");
    QTest::addColumn<QStringList>("fileNames");
    QTest::addColumn<int>("warnings");

    QTest::newRow("empty") << QStringList() << QStringList() << QStringList() << 0;
    // An entry that already has a scheme is left out without a warning, so two names give one
    // slide.
    QTest::newRow("relative and absolute")
        << QStringList{"slides/p1.png", "file:///elsewhere/p2.png"}
        << QStringList{"file:///data/doc/slides/p1.png"} << QStringList{"slides/p1.png"} << 0;
    QTest::newRow("order kept") << QStringList{"b.png", "a.png"}
                                << QStringList{"file:///data/doc/b.png", "file:///data/doc/a.png"}
                                << QStringList{"b.png", "a.png"} << 0;
    // The two results differ in form: the URL keeps the escape %20, while the stored file name is
    // the decoded one with a real space.
    QTest::newRow("escaped name") << QStringList{"slides/p%201.png"}
                                  << QStringList{"file:///data/doc/slides/p%201.png"}
                                  << QStringList{"slides/p 1.png"} << 0;
    QTest::newRow("drive letter reads as a scheme") << QStringList{"C:/secret.png"}
                                                    << QStringList() << QStringList() << 0;
    // Names that would reach files outside the data folder are dropped with a warning.
    QTest::newRow("parent folder") << QStringList{"../secret.png", "ok.png"}
                                   << QStringList{"file:///data/doc/ok.png"} << QStringList{"ok.png"} << 1;
    // The first .. only cancels slides, and the second one leaves the data folder. A check of the
    // beginning of the name alone would let this through.
    QTest::newRow("nested parent folder") << QStringList{"slides/../../secret.png"}
                                          << QStringList() << QStringList() << 1;
    // %2e%2e decodes to .., so the check has to hold for the decoded name and not just for the
    // text as given.
    QTest::newRow("escaped parent folder") << QStringList{"%2e%2e/secret.png"}
                                           << QStringList() << QStringList() << 1;
    QTest::newRow("absolute path") << QStringList{"/etc/passwd"} << QStringList() << QStringList() << 1;
    QTest::newRow("backslash") << QStringList{"..\\secret.png"} << QStringList() << QStringList() << 1;
    // Resolved against a file URL, a name starting with two slashes replaces the host as well as
    // the path and would point to another machine.
    QTest::newRow("network path") << QStringList{"//host/share/a.png"} << QStringList()
                                  << QStringList() << 1;
}

void TestMvMediaModels::setImageFiles()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, urls);
    QFETCH(QStringList, fileNames);
    QFETCH(int, warnings);

    MvImageSlidesModel slides;
    // Starts with one old slide, so that even the row with no names changes the list and the
    // single imagesChanged expected below holds for every row.
    slides.setImages({QVariantMap{{"url", "file:///old.png"}, {"fileName", "old.png"}}});
    // Read after setImages(), which moves the revision itself; only the effect of setImageFiles()
    // is to be compared.
    const quint32 revision = slides.revision();
    QSignalSpy changed(&slides, &MvImageSlidesModel::imagesChanged);
    // Messages must be announced before the call that logs them. Each announcement covers one
    // message, and Qt Test fails the row if an announced message never comes.
    for (int i = 0; i < warnings; ++i)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[FAIL\\] slide image skipped"));
    slides.setImageFiles(QUrl(QStringLiteral("file:///data/doc/")), names);

    // One signal for the whole list, however many entries were added or dropped, and no new
    // revision.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(slides.revision(), revision);
    QStringList gotUrls, gotNames;
    for (const QVariant &entry : slides.images()) {
        const QVariantMap map = entry.toMap();
        // The entry must hold its url as a string and not as a QUrl. The type is compared directly
        // because toString() would also convert a QUrl and hide the difference.
        QCOMPARE(map.value("url").metaType(), QMetaType::fromType<QString>());
        gotUrls.append(map.value("url").toString());
        gotNames.append(map.value("fileName").toString());
    }
    QCOMPARE(gotUrls, urls);
    QCOMPARE(gotNames, fileNames);
}

// The index is recorded and the file list is not, although both are set in the same transaction.
// The index write also gives the undo something to take back: its return from 2 to 0 proves that
// the undo ran, while the two images stay.
void TestMvMediaModels::setImageFilesIsNotRecorded()
{
    MediaScene s;
    auto *slides = s.add(new MvImageSlidesModel, TypeSlides);
    s.inTransaction([&] {
        slides->setCurrentIndex(2);
        slides->setImageFiles(QUrl(QStringLiteral("file:///d/")), {"a.png", "b.png"});
    });
    s.stack.undo();
    QCOMPARE(slides->currentIndex(), 0);
    QCOMPARE(slides->images().size(), 2);
}

// ---- copies ---------------------------------------------------------------------------------

// Each row fills an item with values other than the defaults, clones it through the registry
// and compares the copy's properties with the expected ones (the source's unless given).
void TestMvMediaModels::copies_data()
{
    // A QVariantMap iterates in key order, whatever the order in these lists, so copies() writes
    // fileName before url and thumbFileName before thumbUrl. The URL write clears a name with
    // another suffix, so both values of a pair need the same suffix here, as with a.png and a.png.
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QVariantMap>("expected");

    // x and width are there to check that the copy also takes over the geometry of the item base
    // and not just the image's own properties.
    const QVariantMap image{{"fileName", "images/a.png"},
                            {"url", QUrl("https://host/a.png")},
                            {"sourceUrl", QUrl("https://host/orig.png")},
                            {"postureMode", int(MvImageModel::PostureRepeated)},
                            {"flipMode", int(MvImageModel::FlipBoth)},
                            {"sourceClipRect", QRectF(0.1, 0.2, 0.5, 0.6)},
                            {"x", 10.0}, {"width", 200.0}};
    QTest::newRow("image") << int(TypeImage) << image << image;

    const QVariantMap slides{{"title", "Deck"}, {"googleFileId", "g-1"},
                             {"sourceMimeType", "application/pdf"},
                             {"images", QVariantList{QVariantMap{{"url", "file:///d/1.png"}, {"fileName", "1.png"}},
                                                     QVariantMap{{"url", "file:///d/2.png"}, {"fileName", "2.png"}}}},
                             {"currentIndex", 1}};
    QTest::newRow("slides") << int(TypeSlides) << slides << slides;

    QFont font(QStringLiteral("Serif"), 31);
    font.setBold(true);
    const QVariantMap text{{"text", "<b>hi</b>"}, {"font", font}, {"textColor", QColor(Qt::red)},
                           {"backgroundColor", QColor(Qt::yellow)}, {"highlightColor", QColor(Qt::green)},
                           {"alignment", int(MvTextModel::AlignJustify)}, {"isEditable", false},
                           {"isAreaStyle", false}, {"isRichText", true}};
    QTest::newRow("text") << int(TypeText) << text << text;
    // A memo carries every property of the text row plus its own two, so the row fails if a memo's
    // copy leaves out the shared text part.
    QVariantMap memo = text;
    memo.insert({{"memoStyle", "pink"}, {"name", "Ana"}});
    QTest::newRow("memo") << int(TypeMemo) << memo << memo;

    const QVariantMap audio{{"fileName", "audios/a.mp3"}, {"url", QUrl("https://host/a.mp3")},
                            {"title", "Song"}, {"audioSize", int(MvAudioModel::SizeXL)}};
    QTest::newRow("audio") << int(TypeAudio) << audio << audio;
    // The title goes with the copy like those of audio and video links.
    const QVariantMap video{{"fileName", "videos/a.mp4"}, {"url", QUrl("https://host/a.mp4")},
                            {"title", "Clip"}, {"fillMode", int(MvVideoModel::FillCrop)}};
    QTest::newRow("video") << int(TypeVideo) << video << video;
    const QVariantMap youtube{{"title", "Talk"}, {"videoId", "abc"},
                              {"thumbnailUrl", QUrl("file:///tmp/t.jpg")}};
    QTest::newRow("youtube") << int(TypeYoutube) << youtube << youtube;

    const QVariantMap bookmark{{"description", "About"}, {"title", "Page"},
                               {"thumbUrl", QUrl("file:///tmp/t.png")},
                               {"favIconUrl", QUrl("file:///tmp/f.ico")},
                               {"thumbFileName", "images/t.png"},
                               {"favIconFileName", "images/f.ico"}};
    // The one row whose expected map differs from its source: a copied bookmark keeps both picture
    // URLs but starts with empty file names.
    QVariantMap bookmarkCopy = bookmark;
    bookmarkCopy["thumbFileName"] = QString();
    bookmarkCopy["favIconFileName"] = QString();
    QTest::newRow("bookmark without file names") << int(TypeBookmark) << bookmark << bookmarkCopy;

    const QVariantMap threeD{{"assets", QVariant::fromValue(UrlList{QUrl("file:///m/a.obj"), QUrl("file:///m/a.mtl")})},
                             {"fileName", "models/a.obj"}, {"url", QUrl("file:///m/a.obj")},
                             {"sourceUrl", QUrl("https://host/a.obj")},
                             {"rotations", QQuaternion::fromEulerAngles(10, 20, 30)}};
    QTest::newRow("3d") << int(TypeThreeD) << threeD << threeD;
}

void TestMvMediaModels::copies()
{
    QFETCH(int, type);
    QFETCH(QVariantMap, values);
    QFETCH(QVariantMap, expected);

    MediaScene s;
    // The item comes from the scene's registry rather than makeItem(), so that creating and
    // cloning are tested on the same path.
    MvItemModel *item = s.module.createItemModel(MvModuleItem::Type(type), nullptr, {});
    s.add(item);
    // setProperty() returns false for a property the class does not declare, so a misspelled key
    // fails here with its name instead of passing unnoticed.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        QVERIFY2(item->setProperty(it.key().toUtf8().constData(), it.value()), qPrintable(it.key()));

    // The clone has no parent, so the unique_ptr is its only owner.
    std::unique_ptr<MvItemModel> copy(item->clone(nullptr));
    QVERIFY(copy);
    // Comparing meta-objects demands the very same class; a copy made as a base class would fail
    // even if its values matched.
    QCOMPARE(copy->metaObject(), item->metaObject());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        // Enumeration properties read back as their own type while the table holds plain int, so
        // the value is converted before comparing. A property missing from the copy reads as
        // invalid and fails the conversion.
        QVariant got = copy->property(it.key().toUtf8().constData());
        QVERIFY(got.convert(it.value().metaType()));
        QVERIFY2(got == it.value(), qPrintable(it.key()));
    }
}

// applyToModel() reports a wrong target by returning false. That includes a memo applied to a text
// item, although the two share the text properties, and a null target.
void TestMvMediaModels::copyToAnotherClassFails()
{
    MvImageModel image;
    MvVideoModel video;
    MvTextModel text;
    MvMemoModel memo;
    QVERIFY(!image.applyToModel(&video));
    QVERIFY(!video.applyToModel(&image));
    QVERIFY(!memo.applyToModel(&text));
    QVERIFY(!image.applyToModel(nullptr));
}

// ---- text -----------------------------------------------------------------------------------

// Editors write grouped keys ("font.pixelSize"); each write replaces the whole font, so one
// transaction leaves one step that restores the whole previous font.
void TestMvMediaModels::groupedFontWritesRecordOneFontStep()
{
    // The grouped font keys are Qt Quick's value type, known once Qt Quick is loaded.
    QQmlEngine engine;
    QQmlComponent quick(&engine);
    quick.setData("import QtQuick\nItem {}", QUrl());
    // Creating the component is what makes the engine load Qt Quick; the item itself is not used
    // any further.
    std::unique_ptr<QObject> loaded(quick.create());
    QVERIFY(loaded);

    MediaScene s;
    auto *text = s.add(new MvTextModel, TypeText);
    // Italic is set here and not touched by the grouped writes, so finding it afterwards shows
    // that they keep the rest of the font. Setting the font before the transaction makes it the
    // state that undo returns to.
    QFont before(QStringLiteral("Serif"));
    before.setPixelSize(12);
    before.setItalic(true);
    text->setFont(before);

    // Each grouped write reads the current font, changes one key and writes the whole font back,
    // so the second starts from the 40 pixels set by the first. A failing QVERIFY leaves only the
    // lambda, and the test goes on after the transaction.
    s.inTransaction([&] {
        QVERIFY(QQmlProperty::write(text, QStringLiteral("font.pixelSize"), 40));
        QVERIFY(QQmlProperty::write(text, QStringLiteral("font.bold"), true));
    });
    QCOMPARE(text->font().pixelSize(), 40);
    QVERIFY(text->font().bold());
    QVERIFY(text->font().italic());

    QSignalSpy fonts(text, &MvTextModel::fontChanged);
    // A single undo must skip the state between the two writes, 40 pixels without bold, and emit
    // one signal for the whole font.
    s.stack.undo();
    QCOMPARE(text->font(), before);
    QCOMPARE(fonts.count(), 1);
}

// ---- QML ------------------------------------------------------------------------------------

// Each type is creatable from QML under its name and shows its defaults there.
void TestMvMediaModels::qmlTypes_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("expected");

    // The expected value is a plain number, so the row also pins the number behind the enumerator
    // as QML sees it.
    QTest::newRow("image") << "MVLImageModel { postureMode: MVLImageModel.PostureScaledToFit }"
                           << QByteArray("postureMode") << QVariant(1);
    QTest::newRow("slides") << "MVLImageSlidesModel {}" << QByteArray("isRotatable") << QVariant(false);
    QTest::newRow("vector image") << "MVLVectorImageModel {}" << QByteArray("lineColor")
                                  << QVariant(QColor(0, 217, 255));
    // The expected font is a default QFont with only its pixel size changed, so the grouped key
    // must leave all other font attributes alone.
    QTest::newRow("text") << "MVLTextModel { font.pixelSize: 33 }" << QByteArray("font")
                          << QVariant([] { QFont f; f.setPixelSize(33); return f; }());
    QTest::newRow("memo") << "MVLMemoModel {}" << QByteArray("memoStyle") << QVariant("sky_blue");
    QTest::newRow("audio") << "MVLAudioModel { audioSize: MVLAudioModel.SizeXS }"
                           << QByteArray("audioSize") << QVariant(0);
    QTest::newRow("video") << "MVLVideoModel { fillMode: MVLVideoModel.FillFit }"
                           << QByteArray("fillMode") << QVariant(1);
    QTest::newRow("youtube") << "MVLYoutubeModel { videoId: 'x1' }" << QByteArray("videoId")
                             << QVariant("x1");
    QTest::newRow("bookmark") << "MVLBookmarkModel {}" << QByteArray("isFixedAspectRatio")
                              << QVariant(true);
    // Qt.quaternion() and QQuaternion both take the scalar first and then x, y and z, so the same
    // four numbers describe the same rotation.
    QTest::newRow("3d") << "MVLThreeDModel { rotations: Qt.quaternion(0, 1, 0, 0) }"
                        << QByteArray("rotations") << QVariant(QQuaternion(0, 1, 0, 0));
}

void TestMvMediaModels::qmlTypes()
{
    QFETCH(QString, source);
    QFETCH(QByteArray, property);
    QFETCH(QVariant, expected);

    // Declared before the object, so the engine is destroyed after it.
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(("import QtQuick\nimport Mirvale.Models\n" + source).toUtf8(), QUrl());
    std::unique_ptr<QObject> object(component.create());
    // create() returns null when the source does not compile or a type is unknown, and
    // errorString() then gives the reason.
    QVERIFY2(object, qPrintable(component.errorString()));
    QVERIFY(qobject_cast<MvItemModel *>(object.get()));
    QVariant got = object->property(property.constData());
    // Turns an enumeration value into the int of the table; QCOMPARE on two variants would
    // otherwise also compare their types.
    QVERIFY(got.convert(expected.metaType()));
    QCOMPARE(got, expected);
}

#include "MvTestFamily.h"
MV_TEST_MAIN(TestMvMediaModels)
#include "tst_mvmediamodels.moc"
