/*
 * Reads an MVL document, given as a folder, a "main.xml" or a packed archive, into pages and items
 * of a scene. onStart finds the text, starts a second thread that repairs it into a pipe, and
 * parses the other end of the pipe meanwhile. readMvlDocument walks the children of the root,
 * readMvlPage fills one page before it joins the scene, and readMvlElement picks the item type and
 * reader for a tag. These methods share one xmlReader, so a method has to take what it needs from
 * a tag before moving on, and a false result travels up and ends the read. References to media go
 * through readHref and then mediaUrl, which decides whether a web address is allowed.
 */
#include "MvMvlReader.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QTextCursor>
#include <QTextDocument>

#include "MvArchive.h"
#include "MvArchiveEntryStream.h"
#include "MvAudioModel.h"
#include "MvBookmarkModel.h"
#include "MvCalligraphyModel.h"
#include "MvImageModel.h"
#include "MvImageSlidesModel.h"
#include "MvIwbFormat.h"
#include "MvLineModel.h"
#include "MvMemoModel.h"
#include "MvModule.h"
#include "MvMvlFormat.h"
#include "MvMvlRepair.h"
#include "MvOvalModel.h"
#include "MvPageModel.h"
#include "MvPageModelList.h"
#include "MvPipeDevice.h"
#include "MvPolygonModel.h"
#include "MvPolylineModel.h"
#include "MvRectModel.h"
#include "MvRevealerModel.h"
#include "MvSafePath.h"
#include "MvSceneModel.h"
#include "MvSvgValues.h"
#include "MvTableModel.h"
#include "MvTextModel.h"
#include "MvThreeDModel.h"
#include "MvVectorImageModel.h"
#include "MvVideoModel.h"
#include "MvYoutubeModel.h"
#include "XEnvironment.h"
#include "XS.h"
#include "XXmlReader.h"

#include <cmath>    // for isfinite
#include <optional> // for optional

namespace {

// Read once in the constructor. While it is off, link card, document and YouTube elements fall
// through readMvlElement to the unsupported tag warning and are skipped.
constexpr QLatin1StringView ClassworkOption{"using.ziduvarovo"};
// The most repaired text waiting for the parser.
constexpr qint64 PipeCapacity = 4 * 1024 * 1024;

// A plain number attribute: 0 when absent, not a number or not finite.
qreal plainNumber(const QXmlStreamAttributes &attributes, QLatin1StringView name)
{
    bool ok = false;
    const qreal value = attributes.value(name).toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

// An absent attribute reaches XS::toBool as an empty string, the same as an empty one. The callers
// therefore test hasAttribute first and leave the model's own value alone when nothing was
// written.
bool booleanOf(const QXmlStreamAttributes &attributes, QLatin1StringView name)
{
    return XS::toBool(QVariant(attributes.value(name).toString()));
}

// Names are compared exactly, letter case included, and an empty or unknown one gives StyleNone.
// readMvlPage applies the result only when the attribute has text, so an unknown pattern sets
// StyleNone while an absent one keeps the page's own style.
MvPageModel::BackgroundStyle backgroundStyleFor(QStringView name)
{
    if (name == MvMvlFormat::PatternGrid)
        return MvPageModel::StyleGrid;
    if (name == MvMvlFormat::PatternDot)
        return MvPageModel::StyleSpot;
    if (name == MvMvlFormat::PatternLine)
        return MvPageModel::StyleHLine;
    if (name == MvMvlFormat::PatternDiagonalGrid)
        return MvPageModel::StyleTriangle;
    if (name == MvMvlFormat::PatternWideRule)
        return MvPageModel::StyleWideRuled;
    return MvPageModel::StyleNone;
}

// The size an audio "size" names, or nothing for an unknown name.
std::optional<MvAudioModel::AudioSize> audioSizeFor(QStringView name)
{
    // No size at all means M, so an audio without the attribute is set to SizeM. An unknown name
    // ends at nullopt instead, and readMvlAudio then leaves the size of the model as it is.
    if (name.isEmpty() || name == MvMvlFormat::AudioSizeM)
        return MvAudioModel::SizeM;
    if (name == MvMvlFormat::AudioSizeXS)
        return MvAudioModel::SizeXS;
    if (name == MvMvlFormat::AudioSizeS)
        return MvAudioModel::SizeS;
    if (name == MvMvlFormat::AudioSizeL)
        return MvAudioModel::SizeL;
    if (name == MvMvlFormat::AudioSizeXL)
        return MvAudioModel::SizeXL;
    return std::nullopt;
}

// The comparison is case sensitive: "both" flips both ways, while "Both" and any other unknown
// text mean no flip.
MvImageModel::FlipMode flipModeFor(QStringView name)
{
    if (name == u"horizontal")
        return MvImageModel::FlipHorizontal;
    if (name == u"vertical")
        return MvImageModel::FlipVertical;
    if (name == u"both")
        return MvImageModel::FlipBoth;
    return MvImageModel::FlipNone;
}

// "main.xml" in the folder, or a file whose name differs from it only in letter case; the exact
// path when neither exists (the read then fails as not valid).
QString mainFileIn(const QString &folder)
{
    const QDir dir(folder);
    // The exact spelling is tried first, so it wins over "MAIN.XML" where the file system lets
    // both exist in one folder.
    if (dir.exists(MvMvlFormat::MainFile))
        return dir.absoluteFilePath(MvMvlFormat::MainFile);
    // Sorting by name makes the pick repeatable when several spellings are present, and hidden
    // files are listed so that a hidden one is found too.
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &entry : entries) {
        if (entry.compare(MvMvlFormat::MainFile, Qt::CaseInsensitive) == 0)
            return dir.absoluteFilePath(entry);
    }
    return dir.absoluteFilePath(MvMvlFormat::MainFile);
}

bool isWebUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

} // namespace

MvMvlReader::MvMvlReader(QObject *parent)
    : MvIwbReader(parent)
    , m_classworkEnabled(XEnvironment::var(ClassworkOption).toBool())
{
    // This name also serves as the archive suffix in locateDocument and is put into the message
    // for a wrong root element.
    formatName = MvMvlFormat::FormatName;
}

MvMvlReader::~MvMvlReader()
{
    // A running read uses the fields and overrides of this class, so it has to end here: by the
    // time the base destructor runs they are gone.
    stopAndWait();
}

// An empty result means the version can be read, otherwise it is the message to report.
QString MvMvlReader::versionError(QStringView version)
{
    bool ok = false;
    // Text such as "1.2.3" is no number and leaves ok false. The test below is written as a
    // negated "greater", so "nan", for which any comparison is false, is accepted like an
    // unreadable version, and a version equal to the supported one passes too.
    const float value = version.toFloat(&ok);
    // An unreadable version is accepted: older writers did not always write one.
    if (!ok || !(value > MvMvlFormat::Version))
        return {};
    // Six significant digits hide the noise of widening a float to a double: 1.1f becomes
    // 1.10000002384 and is still printed as 1.1. The first number is the supported version, the
    // second the one in the document.
    return QString(MvMvlFormat::VersionTooNew)
        .arg(double(MvMvlFormat::Version), 0, 'g', 6)
        .arg(double(value), 0, 'g', 6);
}

QString MvMvlReader::memoStyleFor(QStringView background)
{
    if (background.contains(MvMvlFormat::StickyNoteMarker)) {
        // Only the last character is looked at: a final "3" picks MemoStyles[2], and a name ending
        // in "12" counts as 2. digitValue gives -1 for a character that is no digit, which fails
        // the range test like 0 or a number past the end of the table.
        const int number = background.last().digitValue();
        if (number >= 1 && number <= int(MvMvlFormat::MemoStyles.size()))
            return MvMvlFormat::MemoStyles[std::size_t(number - 1)];
    }
    // Any other text, an unknown sticky-note number included, is a style name of its own: the
    // views look it up in the resources, so an unknown one only shows no note background.
    return background.toString();
}

// ---- Locating and opening the document ----

void MvMvlReader::useOwnFolder(const QUrl &folder)
{
    // The reader and the scene have to agree on the folder, as references resolved here are also
    // used by the scene's items. Needed only for an unpacked document, whose media lie beside it;
    // an archive is unpacked into the data folder already set.
    setDataFolder(folder);
    scene()->setDataFolder(folder);
}

// Returns the path of the document text, or an empty string when the archive could not be
// unpacked. mainEntry is filled only when the text is to be read straight from the archive; the
// entry then depends on the archive, which the caller has to keep open for as long as it reads.
QString MvMvlReader::locateDocument(MvArchive *archive, std::unique_ptr<MvArchiveEntryStream> *mainEntry)
{
    const QFileInfo info(sourceUrl().toLocalFile());
    // Folders are tested before the suffix, so a folder whose name ends like an archive is still
    // opened as a folder.
    if (info.isDir()) {
        useOwnFolder(XS::baseUrl(QUrl::fromLocalFile(info.absoluteFilePath()), true));
        return mainFileIn(info.absoluteFilePath());
    }
    // Archives unpacked on Windows may spell the name in capitals.
    if (info.fileName().compare(MvMvlFormat::MainFile, Qt::CaseInsensitive) == 0) {
        useOwnFolder(XS::baseUrl(QUrl::fromLocalFile(info.absolutePath()), true));
        return info.absoluteFilePath();
    }
    if (info.suffix().compare(formatName, Qt::CaseInsensitive) == 0) {
        const QString folder = dataFolder().toLocalFile();
        // "main.xml" stays packed, to be parsed as it unpacks: the first page shows without
        // waiting for the whole text. It still lands in the folder beside the media.
        qint64 mainIndex = -1;
        // The index stays -1 unless the unpacking finds an entry with this name and holds it back.
        // Everything else is on disk when the call returns, so the items can find their media
        // while the text is still being parsed.
        if (!unzip(info.absoluteFilePath(), folder, archive, QString(MvMvlFormat::MainFile), &mainIndex))
            return {};
        // Nothing was held back under the exact name, but the text may have been unpacked under
        // another spelling, which mainFileIn finds by ignoring letter case.
        if (mainIndex < 0)
            return mainFileIn(folder);
        const QString path = QDir(folder).absoluteFilePath(MvMvlFormat::MainFile);
        *mainEntry = archive->openEntry(mainIndex);
        if (!*mainEntry || !(*mainEntry)->copyTo(path)) {
            // When the entry could not be opened there is no stream to ask, so the reason comes
            // from the archive instead.
            const QString reason = *mainEntry ? (*mainEntry)->errorString() : archive->errorString();
            addError(unzipError(info.absoluteFilePath(), folder, reason));
            // The entry is released before the folder goes, since it was to write its copy there.
            // The removal keeps a half unpacked document from staying behind, and the null entry
            // matches the empty path returned.
            mainEntry->reset();
            QDir(folder).removeRecursively();
            return {};
        }
        return path;
    }
    // Any other file is taken as the document text itself, and the data folder stays as it was set
    // before.
    return info.absoluteFilePath();
}

void MvMvlReader::onStart()
{
    m_pageCount = 0;
    // Declared before the entry so that it is destroyed after it: locals go in reverse order, and
    // the entry reads from the archive.
    MvArchive archive;
    std::unique_ptr<MvArchiveEntryStream> mainEntry; // read before the archive closes
    const QString documentPath = locateDocument(&archive, &mainEntry);
    // An empty path means the document could not be located. No thread has been started yet, so
    // leaving here needs no clean-up.
    if (shouldStop() || documentPath.isEmpty())
        return;
    // The repair pass and the parse run side by side, the one feeding the other through a
    // pipe: the first page is read (and shown) once its own part is unpacked and repaired, not
    // the whole document, and no more than the pipe's capacity of repaired text is held at a
    // time.
    auto [input, output] = MvPipeDevice::create(PipeCapacity);
    // For a packed document the declared size has to be used: the copy on disk is only written as
    // the entry is read, so its file size says nothing yet.
    setDocumentSize(mainEntry ? mainEntry->declaredSize() : QFileInfo(documentPath).size());
    // Written by the repair thread and read here only after wait() has returned, which is why it
    // needs no lock. It stays false when the entry declares more than MaxMainFileSize, so such a
    // document ends as not valid.
    bool repaired = false;
    std::unique_ptr<QThread> repair(QThread::create([&repaired, &documentPath, entry = mainEntry.get(),
                                                     writeEnd = output.get()] {
        if (!entry)
            repaired = MvMvlRepair::prepareFile(documentPath, MvMvlFormat::MaxMainFileSize, writeEnd);
        else if (entry->declaredSize() <= MvMvlFormat::MaxMainFileSize)
            repaired = MvMvlRepair::prepare(entry, entry->declaredSize(), writeEnd);
        // Reached on every path, also when the text was too large to be repaired at all. It tells
        // the reading end that nothing more will come and whether the text was sound; without it
        // the parser could not tell the end of the text from a pause.
        writeEnd->finishWriting(!repaired);
    }));
    repair->start();
    xmlReader = new XXmlReader(QString(), QString());
    xmlReader->setDevice(input.get());
    readMvlDocument();
    // Copied now because the reader is deleted next. It is reported only at the very end, and only
    // if nothing more telling was found.
    const QString parseError = xmlReader->hasError() ? xmlReader->errorString() : QString();
    delete xmlReader;
    xmlReader = nullptr;
    // A read that ended early still learns whether the text was sound: a broken document
    // reports that it is not valid, whatever the parse stumbled on first.
    char rest[16 * 1024];
    // The repair thread can wait for room in a full pipe, so what the parser left has to be taken
    // out before the thread can finish and give its verdict. A document refused for its version,
    // for example, stops the parser at the root tag with nearly all of the text still to come.
    // After a stop request the verdict does not matter and the loop is left.
    while (!isStopRequested() && input->read(rest, sizeof rest) > 0) {
    }
    // After a stop request the pipe may still be full. Cancelling releases a writer waiting for
    // room, so that the wait below can end.
    input->cancel();
    // The thread holds references to locals of this method, so no return may come before this
    // line. Only from here on may repaired and the state of the entry be read.
    repair->wait();
    // Tested before repaired, because a damaged entry normally spoils the repair as well and the
    // archive error names the real cause. A stopped read is left out, since breaking off early is
    // no damage.
    if (mainEntry && mainEntry->hasFailed() && !isStopRequested()) {
        // A damaged archive fails as it does when unpacked whole, whatever pages it gave.
        const QString folder = dataFolder().toLocalFile();
        const QString zipPath = QFileInfo(sourceUrl().toLocalFile()).absoluteFilePath();
        setOnlyError(unzipError(zipPath, folder, mainEntry->errorString()));
        QDir(folder).removeRecursively();
        return;
    }
    // Replaces whatever the parser reported, since errors found in unsound text are only
    // consequences of it.
    if (!repaired && !isStopRequested()) {
        setOnlyError(MvMvlFormat::NotValidFile);
        return;
    }
    // Added only when nothing else was reported, for instance when the text passed the repair but
    // the parser still gave up on it.
    if (!parseError.isEmpty() && errors().isEmpty())
        addError(parseError);
}

// ---- Document, pages and elements ----

void MvMvlReader::readMvlDocument()
{
    // readNextStartElement also returns false for empty or malformed text, which is therefore
    // reported in the same way as a wrong root element.
    if (!xmlReader->readNextStartElement() || xmlReader->name() != MvMvlFormat::RootElement) {
        addError(QString(MvMvlFormat::NotValidFormatFile).arg(formatName));
        return;
    }
    const QXmlStreamAttributes attributes = xmlReader->attributes();
    // Checked before any page is made, so a document that is too new leaves no pages in the scene.
    // A document without the attribute is read as usual.
    if (attributes.hasAttribute(MvMvlFormat::VersionAttribute)) {
        const QString error = versionError(attributes.value(MvMvlFormat::VersionAttribute));
        if (!error.isEmpty()) {
            addError(error);
            return;
        }
    }
    // Has to come before the first page, whose visible rectangle is applied against this viewport.
    scene()->setViewport(QSizeF(MvMvlFormat::ViewportWidth, MvMvlFormat::ViewportHeight));

    // This moves from child to child only if each branch leaves the reader at the end of its
    // element. Left on the start tag, the next call would go down into that element and take its
    // children for top-level ones. The loop ends at the closing root tag or at a parse error.
    while (xmlReader->readNextStartElement()) {
        if (shouldStop())
            return;
        const QStringView name = xmlReader->name();
        if (name == MvMvlFormat::PageElement) {
            // With a limit of N, pages 1 to N are read and the start tag of page N + 1 brings the
            // warning and ends the read. The pages already in the scene stay.
            if (m_pageCount >= MvIwbFormat::MaxPages) {
                addWarning(QStringLiteral("Maximum %1 pages reached, the rest pages will be ignored.")
                               .arg(MvIwbFormat::MaxPages));
                return;
            }
            ++m_pageCount;
            // False means a stop or a page that could not be built, and both end the whole read.
            // Progress is therefore reported only for pages that have joined the scene.
            if (!readMvlPage())
                return;
            reportReadProgress();
        } else if (name == MvMvlFormat::MetaElement) {
            if (!readMetaRecord())
                return;
        } else {
            addWarning(QString(MvMvlFormat::UnknownTopLevelTag).arg(xmlReader->qualifiedName()));
            xmlReader->skipCurrentElement();
        }
    }
}

// Works in three steps: take the attributes while the reader is still on the page tag, read the
// children into a page outside the scene, then append the page and apply the attributes in one
// call on the main thread. Returns false when the page did not make it into the scene or the read
// was stopped.
bool MvMvlReader::readMvlPage()
{
    const QXmlStreamAttributes attributes = xmlReader->attributes();
    const QString id = attributes.value(MvMvlFormat::PageId).toString();

    QColor fill;
    if (attributes.hasAttribute(MvMvlFormat::PageFill)) {
        const QStringView fillText = attributes.value(MvMvlFormat::PageFill);
        fill = parseColor(fillText);
        // Writers of old stored the default page colour as transparent black, and documents
        // keep meaning the default grey by it; a page transparent by choice is named so.
        const int grey = MvMvlFormat::TransparentFillGrey;
        // Only a colour with all four channels at zero is replaced. A transparent white has the
        // rgba value 0x00ffffff and stays as written.
        if (fill.isValid() && fill.rgba() == 0 && fillText != MvMvlFormat::TransparentFill)
            fill = QColor(grey, grey, grey);
    }
    // Without four numbers the rectangle is empty, which the page refuses: it keeps the
    // visible rectangle the loader fits later.
    const QRectF visibleRect = parseRect(attributes.value(MvMvlFormat::PageViewBox));

    const QStringView pattern = attributes.value(MvMvlFormat::PageBackgroundPattern);
    const bool hasPattern = !pattern.isEmpty();
    const MvPageModel::BackgroundStyle style = backgroundStyleFor(pattern);

    QUrl background;
    const QStringView backgroundName = attributes.value(MvMvlFormat::PageBackgroundImage);
    // With Remote::Refused a web address gives an empty URL and a warning, and the page then keeps
    // its own background.
    if (!backgroundName.isEmpty())
        background = mediaUrl(QDir::cleanPath(backgroundName.toString()), Remote::Refused);

    // A page is made and changed on the main thread only. It joins the scene once all its items
    // have joined it, so a page of the scene is always complete, even while later pages are
    // still being read; its attributes are applied as it joins, since some of them (the
    // visible rectangle) need the scene's viewport.
    MvSceneModel *scene = this->scene();
    MvModule *maker = module();
    MvPageModel *page = nullptr;
    // The page is handed back through a captured local. A null scene or module leaves it null,
    // which ends the read in the same way as a call that did not run.
    if (!runOnMainQueue([&] { page = scene && maker ? maker->createPageModel(scene, {}) : nullptr; }) || !page)
        return false;

    while (xmlReader->readNextStartElement()) {
        if (shouldStop() || !readMvlElement(page))
            return false;
    }
    if (shouldStop())
        return false;
    // Has to come before the append: items still waiting would otherwise join a page that is
    // already part of the scene.
    joinReadItems();
    const bool added = runOnMainQueue([&] {
        scene->pages()->append(page);
        scene->bumpRevision();
        // Name, colour, pattern and image are set only when the document gave a usable value, so a
        // page without them keeps the model's defaults. The rectangle is always passed on, as the
        // page itself refuses an empty one.
        if (!id.isEmpty())
            page->setObjectName(id);
        if (fill.isValid())
            page->setBackgroundColor(fill);
        page->setVisibleRect(visibleRect);
        if (hasPattern)
            page->setBackgroundStyle(style);
        if (!background.isEmpty())
            page->setBackgroundImage(background);
    });
    if (!added || shouldStop())
        return false;
    // The first page is complete: the scene may be shown while the others are read.
    openScene();
    return true;
}

// The reader stands on the start tag of the element. True means that reading may go on, also after
// an element that was skipped with a warning, so an unsupported tag costs only itself. False ends
// the page and with it the document.
bool MvMvlReader::readMvlElement(MvPageModel *page)
{
    using Type = MvModuleItem::Type;
    const QStringView name = xmlReader->name();
    if (name == MvMvlFormat::PolylineElement)
        return createItem<MvPolylineModel>(page, Type::TypePolyline,
                                           [this](MvPolylineModel *item) { return readMvlPolyline(item); });
    if (name == MvMvlFormat::BrushElement)
        return createItem<MvCalligraphyModel>(page, Type::TypeCalligraphy,
                                              [this](MvCalligraphyModel *item) { return readBrush(item); });
    if (name == MvMvlFormat::LineElement)
        return createItem<MvLineModel>(page, Type::TypeLine,
                                       [this](MvLineModel *item) { return readMvlLine(item); });
    if (name == MvMvlFormat::PolygonElement)
        return createItem<MvPolygonModel>(page, Type::TypePolygon, &MvMvlReader::readPolygon);
    if (name == MvMvlFormat::RectElement)
        return createItem<MvRectModel>(page, Type::TypeRect, &MvMvlReader::readRect);
    if (name == MvMvlFormat::RevealerElement)
        return createItem<MvRevealerModel>(page, Type::TypeRevealer,
                                           [this](MvRevealerModel *item) { return readRevealer(item); });
    // A circle needs no model of its own: both tags go to the same reader and become ovals.
    if (name == MvMvlFormat::CircleElement || name == MvMvlFormat::EllipseElement)
        return createItem<MvOvalModel>(page, Type::TypeOval, &MvMvlReader::readOval);
    if (name == MvMvlFormat::TextAreaElement)
        return createItem<MvTextModel>(page, Type::TypeText, &MvMvlReader::readText);
    if (name == MvMvlFormat::ImageElement)
        return readMvlImage(page);
    if (name == MvMvlFormat::Polygon3dElement)
        return createItem<MvVectorImageModel>(page, Type::TypeVectorImage,
                                              [this](MvVectorImageModel *item) { return readPolygon3d(item); });
    if (name == MvMvlFormat::MemoElement)
        return createItem<MvMemoModel>(page, Type::TypeMemo,
                                       [this](MvMemoModel *item) { return readMemo(item); });
    // The option is part of the condition, so with it off the tag matches nothing further down and
    // reaches the warning at the end.
    if (m_classworkEnabled && name == MvMvlFormat::LinkCardElement)
        return createItem<MvBookmarkModel>(page, Type::TypeBookmark,
                                           [this](MvBookmarkModel *item) { return readLinkCard(item); });
    if (m_classworkEnabled && name == MvMvlFormat::DocumentElement)
        return createItem<MvImageSlidesModel>(page, Type::TypeSlides,
                                              [this](MvImageSlidesModel *item) { return readSlides(item); });
    if (m_classworkEnabled && name == MvMvlFormat::YoutubeElement)
        return createItem<MvYoutubeModel>(page, Type::TypeYoutube,
                                          [this](MvYoutubeModel *item) { return readYoutube(item); });
    if (name == MvMvlFormat::VideoElement)
        return readMvlMedia(page, true);
    if (name == MvMvlFormat::AudioElement)
        return readMvlMedia(page, false);
    if (name == MvMvlFormat::TableElement)
        return createItem<MvTableModel>(page, Type::TypeTable,
                                        [this](MvTableModel *item) { return readTable(item); });
    if (name == MvMvlFormat::Model3dElement)
        return readMvlModel3d(page);

    addWarning(QString(MvMvlFormat::UnsupportedTag).arg(xmlReader->qualifiedName()));
    skipElement();
    return true;
}

bool MvMvlReader::readMvlImage(MvPageModel *page)
{
    const QString reference = readHref(xmlReader->attributes());
    const QString fileName = QUrl(reference).fileName();
    // Decided before an item is made, so that a refused image leaves no empty item on the page.
    // The element is skipped with its children and the page goes on.
    if (!acceptsRequiredExtension(MvIwbFormat::imageTypeIds())) {
        addWarning(QStringLiteral("image not supported: %1").arg(fileName));
        skipElement();
        return true;
    }
    // Images are shown only from files of the document itself.
    const QUrl file = reference.isEmpty() ? QUrl() : mediaUrl(reference, Remote::Refused);
    // mediaUrl returns a URL for a file that is not there too, so the file itself is tested here.
    // An image without its file is dropped, unlike a video or audio, which keeps its item. An
    // element without a reference ends here as well.
    if (file.isEmpty() || !QFileInfo(file.toLocalFile()).isFile()) {
        addWarning(QStringLiteral("image not exist: %1").arg(fileName));
        skipElement();
        return true;
    }
    // Only the item type depends on the suffix; the model is an MvImageModel either way. The
    // comparison is case sensitive, so a suffix in capitals gives TypeImage.
    const bool isVector = QUrl(reference).path().endsWith(MvMvlFormat::VectorImageSuffix);
    return createItem<MvImageModel>(
        page, isVector ? MvModuleItem::TypeVectorImage : MvModuleItem::TypeImage,
        [this, file](MvImageModel *item) {
            if (!readImage(item))
                return false;
            // The file found may differ from the reference in letter case.
            item->setUrl(file);
            return true;
        });
}

// An element without a reference still becomes an item, just without a file. One whose reference
// gives no URL, such as a web address, is skipped with a warning.
bool MvMvlReader::readMvlMedia(MvPageModel *page, bool isVideo)
{
    const QString reference = readHref(xmlReader->attributes());
    QUrl file;
    if (!reference.isEmpty()) {
        file = mediaUrl(reference, Remote::Refused);
        if (file.isEmpty()) {
            addWarning(QStringLiteral("%1 not exist: %2")
                           .arg(isVideo ? QLatin1StringView("video") : QLatin1StringView("audio"),
                                QUrl(reference).fileName()));
            skipElement();
            return true;
        }
    }
    if (isVideo) {
        return createItem<MvVideoModel>(page, MvModuleItem::TypeVideo, [this, file](MvVideoModel *item) {
            if (!readVideo(item))
                return false;
            if (!file.isEmpty())
                item->setUrl(file);
            return true;
        });
    }
    return createItem<MvAudioModel>(page, MvModuleItem::TypeAudio, [this, file](MvAudioModel *item) {
        if (!readMvlAudio(item))
            return false;
        if (!file.isEmpty())
            item->setUrl(file);
        return true;
    });
}

bool MvMvlReader::readMvlModel3d(MvPageModel *page)
{
    const QString reference = readHref(xmlReader->attributes());
    // Models are shown only from files of the document itself.
    const QUrl file = reference.isEmpty() ? QUrl() : mediaUrl(reference, Remote::Refused);
    // Stricter than readMvlMedia: a 3D model without a reference is dropped too, as there would be
    // nothing to show.
    if (file.isEmpty()) {
        addWarning(QStringLiteral("3D model not exist: %1").arg(QUrl(reference).fileName()));
        skipElement();
        return true;
    }
    return createItem<MvThreeDModel>(page, MvModuleItem::TypeThreeD,
                                     [this, reference, file](MvThreeDModel *item) {
                                         return readThreeDModel(item, reference, file);
                                     });
}

// ---- Attributes ----

QString MvMvlReader::readHref(const QXmlStreamAttributes &attributes)
{
    // The first attribute present decides, even if it is empty: an empty href beside a filled src
    // gives no reference at all. The thumbnail comes last, which lets elements with only a preview
    // picture use the same method.
    QString reference;
    if (attributes.hasAttribute(xlinkNamespace, MvMvlFormat::HrefAttribute))
        reference = attributes.value(xlinkNamespace, MvMvlFormat::HrefAttribute).toString();
    else if (attributes.hasAttribute(MvMvlFormat::SrcAttribute))
        reference = attributes.value(MvMvlFormat::SrcAttribute).toString();
    else if (attributes.hasAttribute(MvMvlFormat::ThumbnailAttribute))
        reference = attributes.value(MvMvlFormat::ThumbnailAttribute).toString();
    if (reference.isEmpty())
        return reference;
    // Cleaning an address would fold its "//" after the scheme: only paths are cleaned.
    const QUrl url(reference);
    // "./images//a.png" becomes "images/a.png", so different spellings of one path give the same
    // name.
    return url.isRelative() ? QDir::cleanPath(reference) : reference;
}

// The attributes of this format are applied first, so a rotation is already noted in
// itemTransforms when the base class reads the common attributes and, if asked to, the geometry.
bool MvMvlReader::readItemAttributes(const QXmlStreamAttributes &attributes, MvItemModel *item,
                                     bool withGeometry)
{
    readMvlAttributes(attributes, item);
    return MvIwbReader::readItemAttributes(attributes, item, withGeometry);
}

// Each attribute is applied only when it is present, so a model keeps its defaults for the others.
void MvMvlReader::readMvlAttributes(const QXmlStreamAttributes &attributes, MvItemModel *item)
{
    if (attributes.hasAttribute(MvMvlFormat::InfiniteCloneAttribute))
        item->setIsInfiniteClone(booleanOf(attributes, MvMvlFormat::InfiniteCloneAttribute));
    if (attributes.hasAttribute(MvMvlFormat::LockedAttribute))
        item->setIsLocked(booleanOf(attributes, MvMvlFormat::LockedAttribute));
    if (attributes.hasAttribute(MvMvlFormat::GroupIdAttribute))
        item->setGroupName(attributes.value(MvMvlFormat::GroupIdAttribute).toString());

    // When both names are present the link attribute wins and the url attribute is ignored.
    const QLatin1StringView linkName = attributes.hasAttribute(MvMvlFormat::LinkAttribute)
                                           ? MvMvlFormat::LinkAttribute
                                           : MvMvlFormat::UrlAttribute;
    if (attributes.hasAttribute(linkName)) {
        // For a document at /docs/lesson/main.xml, "notes.pdf" becomes /docs/lesson/notes.pdf. A
        // link with a scheme is kept as written, and so is an empty one, which resolving would
        // turn into the address of the document itself.
        QUrl link(attributes.value(linkName).toString());
        // Relative links point beside the document the user opened, not into its data folder.
        if (!link.isEmpty() && link.isRelative())
            link = sourceUrl().resolved(link);
        item->setLinkUrl(link);
    }
    if (attributes.hasAttribute(MvMvlFormat::OpacityAttribute))
        item->setOpacity(parseLength(attributes.value(MvMvlFormat::OpacityAttribute), 1));
    // The rotation is not applied to the item here, only remembered under it.
    if (attributes.hasAttribute(MvMvlFormat::RotateAttribute))
        itemTransforms.insert(item, MvSvgValues::parseSvgRotate(attributes.value(MvMvlFormat::RotateAttribute)));
    readRecordFlags(attributes, item);
}

// Flags that IWB keeps in records sit on the element here; reading them back keeps a saved
// document's flipped images, highlighted and read-only texts as they were.
void MvMvlReader::readRecordFlags(const QXmlStreamAttributes &attributes, MvItemModel *item)
{
    // The cast gives null for other kinds of item, so the flag has no effect on an element that is
    // no image.
    if (auto *image = qobject_cast<MvImageModel *>(item)) {
        if (attributes.hasAttribute(MvMvlFormat::FlipAttribute))
            image->setFlipMode(flipModeFor(attributes.value(MvMvlFormat::FlipAttribute)));
    }
    if (auto *text = qobject_cast<MvTextModel *>(item)) {
        if (attributes.hasAttribute(MvMvlFormat::HighlightFillAttribute)) {
            const QColor highlight = parseColor(attributes.value(MvMvlFormat::HighlightFillAttribute));
            // An unreadable colour is dropped, so the text keeps the highlight it had.
            if (highlight.isValid())
                text->setHighlightColor(highlight);
        }
        if (attributes.hasAttribute(MvMvlFormat::EditableAttribute))
            text->setIsEditable(booleanOf(attributes, MvMvlFormat::EditableAttribute));
    }
}

// ---- Element readers ----

bool MvMvlReader::readBrush(MvCalligraphyModel *item)
{
    // A null item means that no model could be made. The element readers below begin with the same
    // test, report it as an error and not a warning, and return false.
    if (!item) {
        addError(QStringLiteral("can't create calligraphyModel model"));
        return false;
    }
    const QXmlStreamAttributes attributes = readAttributes();
    // No geometry is read from the attributes, because the box of a brush stroke follows from its
    // points, fitted below.
    if (!readItemAttributes(attributes, item, false))
        return false;
    if (attributes.hasAttribute(MvMvlFormat::StrokeAttribute))
        item->setLineColor(parseColor(attributes.value(MvMvlFormat::StrokeAttribute)));
    const QPolygonF points = readPoints(attributes);
    const QList<qreal> radii = parseLengthList(attributes.value(MvMvlFormat::RadiiAttribute), 1);
    // The item joins its page only after the read, so it may be fitted here.
    item->fitToPoints(points, radii);
    return !shouldStop();
}

bool MvMvlReader::readMvlLine(MvLineModel *item)
{
    if (!item) {
        addError(QStringLiteral("can't create line model"));
        return false;
    }
    const QXmlStreamAttributes attributes = readAttributes();
    // A coordinate that is absent counts as 0: with only x2="100" written, the line runs from (0,
    // 0) to (100, 0).
    item->setStartPoint(QPointF(plainNumber(attributes, MvMvlFormat::X1Attribute),
                                plainNumber(attributes, MvMvlFormat::Y1Attribute)));
    item->setEndPoint(QPointF(plainNumber(attributes, MvMvlFormat::X2Attribute),
                              plainNumber(attributes, MvMvlFormat::Y2Attribute)));
    // The result is kept instead of returned at once, so that the tips are read and the element is
    // skipped in either case.
    const bool ok = readStrokeAttributes(attributes, item, false);
    readTipAttributes(attributes, item);
    skipElement();
    return ok;
}

bool MvMvlReader::readMvlPolyline(MvPolylineModel *item)
{
    // The tips are taken first, while the reader is still on the tag, before readPolyline reads
    // the element. A null item is passed on for readPolyline to deal with.
    if (item)
        readTipAttributes(readAttributes(), item);
    return readPolyline(item);
}

void MvMvlReader::readTipAttributes(const QXmlStreamAttributes &attributes, MvStrokeShapeModel *item)
{
    // The parsed number is cast straight to LineTip, so the values parseSvgLineTip returns and
    // those of the enum have to stay in step. Without the attribute the tip of the model is kept.
    if (attributes.hasAttribute(MvMvlFormat::LineShapeStartAttribute))
        item->setStartTip(MvStrokeShapeModel::LineTip(
            MvSvgValues::parseSvgLineTip(attributes.value(MvMvlFormat::LineShapeStartAttribute))));
    if (attributes.hasAttribute(MvMvlFormat::LineShapeEndAttribute))
        item->setEndTip(MvStrokeShapeModel::LineTip(
            MvSvgValues::parseSvgLineTip(attributes.value(MvMvlFormat::LineShapeEndAttribute))));
}

bool MvMvlReader::readRevealer(MvRevealerModel *item)
{
    if (!item) {
        addError(QStringLiteral("can't create revealer model"));
        return false;
    }
    const bool ok = readFillAttributes(readAttributes(), item, true);
    skipElement();
    // Set after the attributes, so that nothing read from them can make a revealer rotatable
    // again.
    item->setIsRotatable(false);
    return ok;
}

bool MvMvlReader::readPolygon3d(MvVectorImageModel *item)
{
    if (!item) {
        addError(QStringLiteral("can't create polygon3d model"));
        return false;
    }
    const QXmlStreamAttributes attributes = readAttributes();
    if (!readItemAttributes(attributes, item, true))
        return false;
    // Comes after readItemAttributes on purpose: when both opacities are written, the stroke
    // opacity replaces the general one.
    if (attributes.hasAttribute(MvMvlFormat::StrokeOpacityAttribute))
        item->setOpacity(parseLength(attributes.value(MvMvlFormat::StrokeOpacityAttribute), 1));
    // The shape name only ever names a resource: whatever it holds, the URL stays inside them.
    const QString shape = attributes.value(MvMvlFormat::ThreeDimenTypeAttribute).toString();
    item->setFileName(shape + MvMvlFormat::SolidShapeFileSuffix);
    item->setUrl(dataFolder().resolved(
        QUrl(MvMvlFormat::SolidShapeUrlPrefix + shape + MvMvlFormat::SolidShapeUrlSuffix)));
    // Without a stroke attribute the lines are set to transparent instead of keeping the colour of
    // the model, and an absent width becomes 0.
    QColor stroke(Qt::transparent);
    if (attributes.hasAttribute(MvMvlFormat::StrokeAttribute))
        stroke = parseColor(attributes.value(MvMvlFormat::StrokeAttribute));
    item->setLineColor(stroke);
    item->setLineWidth(plainNumber(attributes, MvMvlFormat::StrokeWidthAttribute));
    skipElement();
    return !shouldStop();
}

bool MvMvlReader::readMemo(MvMemoModel *item)
{
    if (!item) {
        addError(QStringLiteral("can't create memo model"));
        return false;
    }
    const QXmlStreamAttributes attributes = readAttributes();
    if (!readItemAttributes(attributes, item, true))
        return false;
    // The attributes are handed on because reading the text content moves the reader away from the
    // tag they came from.
    return readMemoContent(attributes, item);
}

// As the text content of a text element, except that the base character format belongs to the
// first paragraph: a memo's views take the note's font from there.
bool MvMvlReader::readMemoContent(const QXmlStreamAttributes &attributes, MvMemoModel *item)
{
    if (!readTextDocument(attributes, item, true, TextBaseFormat::FirstBlockOnly))
        return false;
    // Set only after the text was read. Without a background attribute the style becomes an empty
    // name.
    item->setMemoStyle(memoStyleFor(attributes.value(MvMvlFormat::BackgroundAttribute)));
    return true;
}

bool MvMvlReader::readLinkCard(MvBookmarkModel *item)
{
    if (!item) {
        addError(QStringLiteral("can't create linkcard model"));
        return false;
    }
    const QXmlStreamAttributes attributes = readAttributes();
    if (!readItemAttributes(attributes, item, true))
        return false;
    item->setTitle(attributes.value(MvMvlFormat::TitleAttribute).toString());
    item->setDescription(attributes.value(MvMvlFormat::DescriptionAttribute).toString());

    const QString thumbnail = readHref(attributes);
    if (!thumbnail.isEmpty()) {
        // A preview may come from the web or from the document. A reference with another scheme
        // gives an empty URL and a warning, and the card is kept without its picture.
        const QUrl url = mediaUrl(thumbnail, Remote::WebOnly);
        // The file name is stored only for a picture inside the document; a web picture is known
        // by its URL alone.
        if (!url.isEmpty() && QUrl(thumbnail).isRelative())
            item->setThumbFileName(thumbnail);
        item->setThumbUrl(url);
    }
    const QString favicon = attributes.value(MvMvlFormat::FaviconAttribute).toString();
    if (!favicon.isEmpty()) {
        // readHref does not know the favicon attribute, so the same rule is repeated here: paths
        // are cleaned and addresses are left as written.
        const QString cleaned = QUrl(favicon).isRelative() ? QDir::cleanPath(favicon) : favicon;
        const QUrl url = mediaUrl(cleaned, Remote::WebOnly);
        if (!url.isEmpty() && QUrl(cleaned).isRelative())
            item->setFavIconFileName(cleaned);
        item->setFavIconUrl(url);
    }
    skipElement();
    return !shouldStop();
}

bool MvMvlReader::readSlides(MvImageSlidesModel *item)
{
    if (!item) {
        addError(QStringLiteral("can't create document model"));
        return false;
    }
    const QXmlStreamAttributes attributes = readAttributes();
    if (!readItemAttributes(attributes, item, true))
        return false;
    if (attributes.hasAttribute(MvMvlFormat::GoogleFileIdAttribute))
        item->setGoogleFileId(attributes.value(MvMvlFormat::GoogleFileIdAttribute).toString());
    if (attributes.hasAttribute(MvMvlFormat::TitleAttribute))
        item->setTitle(attributes.value(MvMvlFormat::TitleAttribute).toString());
    if (attributes.hasAttribute(MvMvlFormat::MimeTypeAttribute))
        item->setSourceMimeType(attributes.value(MvMvlFormat::MimeTypeAttribute).toString());
    // The pages attribute is preferred and the other name is used only when it is absent, so the
    // two lists are not merged.
    const QLatin1StringView listName = attributes.hasAttribute(MvMvlFormat::PagesAttribute)
                                           ? MvMvlFormat::PagesAttribute
                                           : MvMvlFormat::DocumentPageAttribute;
    // Empty parts are dropped, so a doubled or trailing separator does not produce a slide without
    // a name. With neither attribute present the list is empty.
    const QStringList slides = attributes.value(listName).toString().split(MvMvlFormat::SlideSeparator,
                                                                          Qt::SkipEmptyParts);
    // The model keeps only names inside the data folder.
    item->setImageFiles(dataFolder(), slides);
    skipElement();
    return !shouldStop();
}

bool MvMvlReader::readYoutube(MvYoutubeModel *item)
{
    if (!item) {
        addError(QStringLiteral("can't create youtube model"));
        return false;
    }
    const QXmlStreamAttributes attributes = readAttributes();
    if (!readItemAttributes(attributes, item, true))
        return false;
    if (attributes.hasAttribute(MvMvlFormat::TitleAttribute))
        item->setTitle(attributes.value(MvMvlFormat::TitleAttribute).toString());
    const QString thumbnail = readHref(attributes);
    // A web picture is allowed here as for a link card, but only the URL is stored.
    if (!thumbnail.isEmpty())
        item->setThumbnailUrl(mediaUrl(thumbnail, Remote::WebOnly));
    skipElement();
    return !shouldStop();
}

bool MvMvlReader::readMvlAudio(MvAudioModel *item)
{
    if (!item) {
        addError(QStringLiteral("can't create audio model"));
        return false;
    }
    const QXmlStreamAttributes attributes = readAttributes();
    if (!readItemAttributes(attributes, item, true))
        return false;
    const QString reference = readHref(attributes);
    if (!reference.isEmpty()) {
        // Only references into the data folder get here (readMvlMedia refuses the others).
        item->setFileName(reference);
        item->setUrl(mediaUrl(reference, Remote::Refused));
    }
    const QString title = attributes.value(MvMvlFormat::TitleAttribute).toString();
    // The fallback needs the URL set just above: without a title, "audio/song.mp3" is shown as
    // "song.mp3".
    item->setTitle(title.isEmpty() ? item->url().fileName() : title);
    if (const auto size = audioSizeFor(attributes.value(MvMvlFormat::SizeAttribute)))
        item->setAudioSize(*size);
    skipElement();
    return !shouldStop();
}

bool MvMvlReader::readTable(MvTableModel *item)
{
    if (!item) {
        addError(QStringLiteral("can't create table model"));
        return false;
    }
    const QXmlStreamAttributes attributes = readAttributes();
    // Reads the position and size along with the fill, which gives the table its box before the
    // row and column boundaries are set.
    if (!readFillAttributes(attributes, item, true))
        return false;
    item->setCornerRadius(plainNumber(attributes, MvMvlFormat::CornerRadiusAttribute));
    // The box is set already, so the boundaries are taken as written and not scaled to it.
    item->setRowNodes(parseLengthList(attributes.value(MvMvlFormat::RowNodesAttribute), 1));
    item->setColumnNodes(parseLengthList(attributes.value(MvMvlFormat::ColumnNodesAttribute), 1));
    item->setMinRowHeights(parseLengthList(attributes.value(MvMvlFormat::MinRowHeightsAttribute), 1));
    item->setMinCellWidth(plainNumber(attributes, MvMvlFormat::MinCellWidthAttribute));

    QStringList texts;
    while (xmlReader->readNextStartElement()) {
        if (shouldStop())
            return false;
        // Other children are skipped without taking a place in the list, so they do not shift the
        // texts of the cells after them.
        if (xmlReader->name() != MvMvlFormat::TableCellElement) {
            skipElement();
            continue;
        }
        // The limit keeps a huge table from filling memory. Each further cell is skipped with a
        // warning of its own, and the texts already read are kept.
        if (texts.size() >= MvSvgValues::MaxListEntries) {
            addWarning(QStringLiteral("too many table cells: %1").arg(item->objectName()));
            xmlReader->skipCurrentElement();
            continue;
        }
        // Text inside nested tags is joined into the text of the cell instead of raising a parse
        // error. An empty cell adds an empty string and so keeps its position, and the reader is
        // left on the closing tag, ready for the next cell.
        texts.append(xmlReader->readElementText(QXmlStreamReader::IncludeChildElements));
    }
    item->setContentTexts(texts);
    return !shouldStop();
}

bool MvMvlReader::readThreeDModel(MvThreeDModel *item, const QString &reference, const QUrl &file)
{
    if (!item) {
        addError(QStringLiteral("can't create model3d model"));
        return false;
    }
    const QXmlStreamAttributes attributes = readAttributes();
    if (!readItemAttributes(attributes, item, true))
        return false;
    // Exactly four numbers are needed, otherwise the model keeps its own rotation. QQuaternion
    // takes the scalar part first, so 1, 0, 0, 0 is no turn at all.
    const QList<qreal> turn = parseLengthList(attributes.value(MvMvlFormat::RotationsAttribute), 1);
    if (turn.size() == 4)
        item->setRotations(QQuaternion(float(turn[0]), float(turn[1]), float(turn[2]), float(turn[3])));
    // Moves the reader through the children of the element, which is why the attributes were taken
    // before it.
    item->setAssets(readModelAssets());
    // The URL first: a URL whose suffix differs from the stored name's would clear the name.
    item->setUrl(file);
    item->setFileName(reference);
    return !shouldStop();
}

QList<QUrl> MvMvlReader::readModelAssets()
{
    QList<QUrl> assets;
    while (xmlReader->readNextStartElement()) {
        if (shouldStop())
            return assets;
        // Only accepted assets count towards the limit. Those beyond it are passed over without a
        // warning, as are children with another name.
        if (xmlReader->name() == MvMvlFormat::AssetElement
            && assets.size() < MvMvlFormat::MaxModelAssets) {
            const QString reference = readHref(xmlReader->attributes());
            const QUrl url = reference.isEmpty() ? QUrl() : mediaUrl(reference, Remote::Refused);
            if (!url.isEmpty())
                assets.append(url);
        }
        // Done for accepted and ignored children alike, so that the next turn of the loop finds a
        // sibling and not something nested inside this child.
        skipElement();
    }
    return assets;
}

// ---- Helpers ----

QUrl MvMvlReader::mediaUrl(const QString &reference, Remote remote)
{
    const QUrl url(reference);
    // Anything with a scheme counts as not relative, a file address included, and is refused
    // unless it is a web address and the caller allows those. The empty URL returned is what
    // callers test for.
    if (!url.isRelative()) {
        if (remote == Remote::WebOnly && isWebUrl(url))
            return url;
        addWarning(QStringLiteral("media reference refused: %1").arg(url.fileName()));
        return {};
    }
    // A missing file keeps its place in the folder, so the item shows as missing rather than
    // losing its reference.
    return resolveMediaReference(reference);
}

void MvMvlReader::skipElement()
{
    // A reader that went through its children stands on the closing tag already, and skipping from
    // there would swallow the rest of the parent. The test makes a second call for the same
    // element harmless.
    if (xmlReader->isStartElement())
        xmlReader->skipCurrentElement();
}
