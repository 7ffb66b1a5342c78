/*
 * Turns an unpacked notebook archive into scene pages. onStart unzips, the manifest gives the page
 * list, and each page's SVG is walked by readChildren and readNotebookElement, which hand elements
 * to item readers here or in the base class. They share one cursor, xmlReader, and each element
 * reader must leave it at the end tag of its own element, or the loop of the parent stops early. A
 * return of true means "go on", even for a skipped element, while false ends the whole read.
 * inheritedAttributes works as a stack that enclosing elements push to and pop from.
 */
#include "MvNotebookReader.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>

#include <cmath> // for isfinite

#include "MvImageModel.h"
#include "MvItemModel.h"
#include "MvIwbFormat.h"
#include "MvLineModel.h"
#include "MvOvalModel.h"
#include "MvPageModel.h"
#include "MvPolygonModel.h"
#include "MvPolylineModel.h"
#include "MvSafePath.h"
#include "MvSceneModel.h"
#include "MvSvgValues.h"
#include "MvTextModel.h"
#include "XPlatform.h"
#include "XS.h"
#include "XXmlReader.h"

namespace {

// Groups and containers nested deeper than this are skipped: each level costs stack.
constexpr int MaxGroupNesting = 64;
// Coordinates beyond this are clamped, as the IWB reader does.
constexpr double MaxPageCoordinate = 1e9;

// A decimal number; 0 when the text is none or not finite.
double plainValue(QStringView text)
{
    // The whole trimmed text must be a number, so "12px" and "50%" give 0, and "2e12" is clamped
    // to 1e9.
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return 0;
    return qBound(-MaxPageCoordinate, value, MaxPageCoordinate);
}

// Group 1 holds the factors, so "scale(-1, 1)" captures "-1, 1". readImageElement reads the signs
// from it and parseTransform uses the same pattern to cut scales out. The trailing blanks belong
// to the match, so removing it leaves no gap.
const QRegularExpression &scalePattern()
{
    static const QRegularExpression pattern(QStringLiteral("scale *\\(([^)]+)\\) *"));
    return pattern;
}

const QRegularExpression &translatePattern()
{
    // Static so that the pattern is built once, not for each transform parsed.
    static const QRegularExpression pattern(QStringLiteral("translate *\\(([^)]+)\\) *"));
    return pattern;
}

// The id a style such as "fill:url(#p1);" refers to: the text after the first "#" up to the
// next "#", cut at the first ")".
QString styleReference(QStringView style)
{
    // For "fill:url(#p1);" the text after the hash is "p1);", and the cut at the bracket leaves
    // "p1". A style without a hash gives an empty id.
    const qsizetype hash = style.indexOf(u'#');
    if (hash < 0)
        return {};
    QStringView id = style.mid(hash + 1);
    const qsizetype nextHash = id.indexOf(u'#');
    if (nextHash >= 0)
        id = id.left(nextHash);
    const qsizetype bracket = id.indexOf(u')');
    if (bracket >= 0)
        id = id.left(bracket);
    return id.toString();
}

} // namespace

MvNotebookReader::MvNotebookReader(QObject *parent)
    : MvIwbReader(parent)
{
    // Set in the body because these members belong to the base class, whose constructor has
    // already run by now.
    formatName = FormatName;
    // Notebook pages are matched by plain names, whatever namespaces they declare.
    iwbNamespace.clear();
    svgNamespace.clear();
    xlinkNamespace.clear();
}

MvNotebookReader::~MvNotebookReader()
{
    // The read calls overrides of this class and uses its members, which exist only until this
    // destructor is done. It therefore has to end here and can't be left to the base destructor.
    stopAndWait();
}

// ---- read step ----------------------------------------------------------------------------------

void MvNotebookReader::onStart()
{
    // Nothing is parsed unless the archive was unpacked and no stop was asked for meanwhile.
    if (!unzip(sourceUrl().toLocalFile(), dataFolder().toLocalFile()) || shouldStop())
        return;
    readPages();
}

void MvNotebookReader::onReset()
{
    MvIwbReader::onReset();
    // The textures themselves went with the base's unused items.
    patterns.clear();
    // An image whose transform was never parsed can leave this set, and the first transform of the
    // next read would then lose its translation.
    skipNextTranslate = false;
    m_pageName.clear();
    m_depth = 0;
    m_cropCount = 0;
}

// xmlReader is created for one file at a time and is null in between, so the element readers may
// be called only while a file is open here.
void MvNotebookReader::readPages()
{
    const QString folder = dataFolder().toLocalFile();
    const QString manifest = QDir(folder).filePath(ManifestFile);
    // Any zip renamed ".notebook" would otherwise open as an empty document.
    if (!QFileInfo(manifest).isFile()) {
        addError(QStringLiteral("not a manifest file"));
        return;
    }
    xmlReader = new XXmlReader(manifest, QString());
    // An unusable manifest gives an empty list, and the page loop below then does nothing.
    const QStringList pageFiles = readManifest();
    delete xmlReader;
    xmlReader = nullptr;
    if (shouldStop())
        return;

    const int total = int(pageFiles.size());
    for (int index = 0; index < total; ++index) {
        reportProgress(index, total);
        if (shouldStop())
            break;
        // Tested before a page is created, so the scene stops at exactly MaxPages. Refused
        // references create no page and don't count.
        if (scene()->pageCount() >= MvIwbFormat::MaxPages) {
            addWarning(QStringLiteral("Maximum %1 pages reached, the rest pages will be ignored.")
                           .arg(MvIwbFormat::MaxPages));
            break;
        }
        // A refused reference costs only its own page and the loop goes on, whereas a page that
        // fails to read ends the loop.
        const QString path = pageFilePath(pageFiles.at(index));
        if (path.isEmpty())
            continue;
        xmlReader = new XXmlReader(path, QString());
        // The page joins the scene before its file is read, which is why a broken file still
        // leaves a page with the items read so far.
        MvPageModel *page = createPageModel(scene());
        const bool read = page && readNotebookPage(page);
        // A page that breaks off keeps what was read of it, and ends the document.
        if (read && xmlReader->hasError())
            addWarning(QStringLiteral("notebook page %1 is broken: %2")
                           .arg(pageFiles.at(index), xmlReader->errorString()));
        // Worked out before the reader is deleted, since the error state goes with it.
        const bool goOn = read && !xmlReader->hasError();
        delete xmlReader;
        xmlReader = nullptr;
        if (!goOn)
            break;
    }
    // Also reached after a break, so the progress ends at total of total however many pages were
    // read.
    reportProgress(total, total);
}

// Walks manifest, resources, the element whose identifier is "pages", and then its children, each
// of which gives one href. The order in the manifest becomes the page order. Each loop ends at the
// end tag of its parent, so whatever isn't wanted must be skipped as a whole to keep the levels in
// step.
QStringList MvNotebookReader::readManifest()
{
    if (!xmlReader->readNextStartElement() || xmlReader->name() != u"manifest") {
        addError(QStringLiteral("not a manifest file"));
        return {};
    }
    QStringList pageFiles;
    while (!shouldStop() && xmlReader->readNextStartElement()) {
        if (xmlReader->name() != u"resources") {
            xmlReader->skipCurrentElement();
            continue;
        }
        while (xmlReader->readNextStartElement()) {
            if (xmlReader->attributes().value(QLatin1String("identifier")) != u"pages") {
                xmlReader->skipCurrentElement();
                continue;
            }
            while (xmlReader->readNextStartElement()) {
                pageFiles.append(xmlReader->attributes().value(QLatin1String("href")).toString());
                xmlReader->skipCurrentElement();
            }
        }
    }
    return pageFiles;
}

QString MvNotebookReader::pageFilePath(const QString &reference)
{
    // The manifest names files of the archive: nothing outside the data folder, and nothing but
    // regular files (a device would never end the read).
    QString reason;
    // An empty result means the reference was refused, and reason then goes into the warning.
    const QString path = MvSafePath::resolve(dataFolder().toLocalFile(), reference, &reason);
    if (path.isEmpty()) {
        addWarning(QStringLiteral("page reference refused: %1 (%2)").arg(reference, reason));
        return {};
    }
    if (!QFileInfo(path).isFile()) {
        addWarning(QStringLiteral("page reference refused: %1 (%2)")
                       .arg(reference, QStringLiteral("not a file of the document")));
        return {};
    }
    return path;
}

// Sets up the page from the root element's attributes and then reads the children. False for a
// wrong root element makes readPages stop with the document, not just with this page.
bool MvNotebookReader::readNotebookPage(MvPageModel *page)
{
    if (xmlReader->hasError() || !xmlReader->readNextStartElement() || xmlReader->name() != u"svg") {
        addWarning(QStringLiteral("expect notebook Page but got incorrect file"));
        return false;
    }
    // Taken as a copy, because moving the cursor on to the children replaces the reader's current
    // attributes.
    const QXmlStreamAttributes attributes = xmlReader->attributes();
    const double width = plainValue(attributes.value(QLatin1String("width")));
    const double height = plainValue(attributes.value(QLatin1String("height")));
    // Prefixes the item ids of this page in readCommonAttributes, so that equal ids on two pages
    // stay apart. A page without an id gets a generated name for the same purpose.
    m_pageName = attributes.value(QLatin1String("xml:id")).toString();
    if (m_pageName.isEmpty())
        m_pageName = XS::makeUniqueName(true);
    const bool plainBackground = !attributes.hasAttribute(QLatin1String("style"));
    MvSceneModel *target = scene();
    const QString name = m_pageName;
    // The lambda refers to local variables, so it relies on runOnMainQueue not returning before
    // the lambda has run or been dropped. If it did not run, the page isn't read further.
    const bool ran = runOnMainQueue([&] {
        QSizeF viewport(width, height);
        if (width <= 0 || height <= 0) {
            // One missing or unreadable side replaces both: a width of 800 with a height of 0
            // gives the full screen size, or the format's page frame when there is no screen.
            const QScreen *screen = XPlatform::preferredScreen();
            viewport = screen ? QSizeF(screen->size()) : MvIwbFormat::PageFrame.size();
        }
        // Every page sets it: the last page read decides.
        target->setViewport(viewport);
        page->setObjectName(name);
        page->setVisibleRect(QRectF(QPointF(), viewport));
        if (plainBackground)
            page->setBackgroundColor(QColor::fromRgba(DefaultPageColor));
    });
    return ran && readChildren(page);
}

// Used for the page root and for groups alike. A syntax error ends the loop just as the parent's
// end tag does and still returns true, so readPages asks the reader for errors afterwards.
bool MvNotebookReader::readChildren(MvPageModel *page)
{
    while (xmlReader->readNextStartElement()) {
        if (shouldStop() || !readNotebookElement(page))
            return false;
    }
    return !shouldStop();
}

// Picks the reader by tag name. The base's createItem makes the model and passes it to the given
// step, which reads the element to its end.
bool MvNotebookReader::readNotebookElement(MvPageModel *page)
{
    const QStringView name = xmlReader->name();
    if (name == u"defs")
        return readDefs(page);
    if (name == u"rect")
        return readBackgroundRect(page);
    if (name == u"line")
        return createItem<MvLineModel>(page, MvModuleItem::TypeLine, &MvNotebookReader::readLine);
    if (name == u"polyline")
        return createItem<MvPolylineModel>(page, MvModuleItem::TypePolyline,
                                           &MvNotebookReader::readPolyline);
    // Only straight-edged paths become polygons. Curves and arcs fall through to the warning below
    // and are skipped, as parsePoints understands no curve steps.
    if (name == u"path" && xmlReader->attributes().value(QLatin1String("lineType")) != u"curve"
        && !xmlReader->attributes().hasAttribute(QLatin1String("sweepAngle")))
        return createItem<MvPolygonModel>(page, MvModuleItem::TypePolygon,
                                          &MvNotebookReader::readPolygon);
    if (name == u"ellipse")
        return createItem<MvOvalModel>(page, MvModuleItem::TypeOval, &MvNotebookReader::readOval);
    if (name == u"text")
        return createItem<MvTextModel>(page, MvModuleItem::TypeText,
                                       [this](MvTextModel *item) { return readTextElement(item); });
    if (name == u"image")
        return readImage(page);
    if (name == u"g")
        return readGroup(page);
    // A title is expected and carries nothing to show, so it is skipped without a warning.
    if (name != u"title")
        addWarning(QStringLiteral("unsupported svg tag %1").arg(xmlReader->qualifiedName()));
    xmlReader->skipCurrentElement();
    return true;
}

bool MvNotebookReader::readDefs(MvPageModel *page)
{
    // Only the first child counts; the rest of the defs is skipped.
    if (!xmlReader->readNextStartElement())
        return true;
    const QXmlStreamAttributes attributes = xmlReader->attributes();
    const QString id = attributes.value(QLatin1String("id")).toString();
    if (xmlReader->name() == u"pattern" && !id.isEmpty()) {
        // Pushed so that the image inside the pattern inherits the pattern's attributes. It is
        // popped below before the failure return, which keeps the stack balanced on both ways out.
        inheritedAttributes.append(attributes);
        const bool texture = attributes.value(QLatin1String("class")) == u"st_texture";
        bool ok = true;
        if (texture && xmlReader->readNextStartElement()) {
            if (xmlReader->name() == u"image") {
                // A refused or missing picture also returns true but adds no item, so only a grown
                // count proves that there is a texture to take.
                const qsizetype before = pendingItemCount();
                ok = readNotebookElement(page);
                if (ok && pendingItemCount() > before) {
                    auto *image = qobject_cast<MvImageModel *>(pendingItemsFrom(before).constLast());
                    // The texture leaves the pending items and the name index together.
                    // readBackgroundRect restores both when a rect asks for it.
                    holdBackItem(image);
                    itemsById.remove(image->objectName());
                    // A later pattern of the same id replaces this one, which then shows nowhere.
                    patterns.insert(id, image);
                }
            } else {
                xmlReader->skipCurrentElement();
            }
            if (ok)
                xmlReader->skipCurrentElement(); // the rest of the pattern
        } else if (!texture) {
            // Patterns of another class are skipped unread, so a rect that refers to one finds no
            // texture.
            xmlReader->skipCurrentElement();
        }
        inheritedAttributes.removeLast();
        if (!ok)
            return false;
    } else {
        xmlReader->skipCurrentElement();
    }
    xmlReader->skipCurrentElement(); // the rest of the defs
    return true;
}

// A fill colour wins over a style. Taking the texture out of the map means that a second rect with
// the same reference finds nothing and leaves the page as it is.
bool MvNotebookReader::readBackgroundRect(MvPageModel *page)
{
    // A rect is the page's background, never an item of its own.
    const QXmlStreamAttributes attributes = readAttributes();
    if (attributes.hasAttribute(QLatin1String("fill"))) {
        const QColor color = parseColor(attributes.value(QLatin1String("fill")));
        runOnMainQueue([page, color] { page->setBackgroundColor(color); });
    } else if (attributes.hasAttribute(QLatin1String("style"))) {
        // A texture shows once, on the page of the first rect that names it.
        MvImageModel *texture = patterns.take(styleReference(attributes.value(QLatin1String("style"))));
        if (texture) {
            // Undoes both steps of readDefs: the image becomes an item of this page and can be
            // found by name again.
            putBackItem(page, texture);
            itemsById.insert(texture->objectName(), texture);
        }
    }
    xmlReader->skipCurrentElement();
    return true;
}

bool MvNotebookReader::readGroup(MvPageModel *page)
{
    ++m_depth;
    // Counts the level down on each of the returns below. The 64th nested group is still read and
    // the 65th is skipped with its content.
    const auto leave = qScopeGuard([this] { --m_depth; });
    if (m_depth > MaxGroupNesting) {
        addWarning(QStringLiteral("elements nested too deeply: %1").arg(xmlReader->qualifiedName()));
        xmlReader->skipCurrentElement();
        return true;
    }
    const QXmlStreamAttributes attributes = xmlReader->attributes();
    const QStringView kind = attributes.value(QLatin1String("class"));
    if (!attributes.hasAttribute(QLatin1String("class")) || kind == u"foreground"
        || kind == u"metafile") {
        // These groups only pass their attributes on to their children and form no group in the
        // scene.
        inheritedAttributes.append(attributes);
        const bool ok = readChildren(page);
        inheritedAttributes.removeLast();
        return ok;
    }
    if (kind != u"group") {
        addWarning(QStringLiteral("unsupported notebook class %1").arg(kind));
        xmlReader->skipCurrentElement();
        return true;
    }
    // Items added from this index on are the members: with 5 items pending before and 3 read
    // inside, the group takes those at 5 to 7. Items of an inner group fall into the outer range
    // too. If the base turns the group down, the items stay and only a warning is added.
    const qsizetype first = pendingItemCount();
    if (!readChildren(page))
        return false;
    if (!addPendingGroup(pendingItemsFrom(first)))
        addWarning(QStringLiteral("item can't be in multiple groups"));
    return true;
}

// A picture that can't be used leaves file empty. The element is then skipped without creating an
// item, and the page goes on.
bool MvNotebookReader::readImage(MvPageModel *page)
{
    // Only pictures of the document: an outside address would make opening the file reach out
    // to it, and a local path could show any file of the computer.
    const QString reference = readAttributes().value(QLatin1String("xlink:href")).toString();
    // Both forms are needed: the URL shows a scheme or host, while the raw text shows an absolute
    // path that carries no scheme.
    const QUrl url(reference);
    QUrl file;
    if (!isDocumentReference(url) || url.isLocalFile() || QDir::isAbsolutePath(reference)) {
        addWarning(QStringLiteral("media reference refused: %1 (%2)")
                       .arg(reference, QStringLiteral("not a file of the document")));
    } else {
        bool refused = false;
        file = resolveMediaReference(reference, &refused);
        // A reference that was refused doesn't get the missing-file warning as well.
        if (!refused && !QFileInfo(file.toLocalFile()).isFile()) {
            addWarning(QStringLiteral("image not exist: %1").arg(url.fileName()));
            file.clear();
        }
    }
    if (file.isEmpty()) {
        xmlReader->skipCurrentElement();
        return true;
    }
    // Looks at the path alone, so a query or fragment after ".svg" doesn't hide the ending.
    const bool isVector = url.path().endsWith(QLatin1String(".svg"));
    return createItem<MvImageModel>(
        page, isVector ? MvModuleItem::TypeVectorImage : MvModuleItem::TypeImage,
        [this, &reference, &file](MvImageModel *item) { return readImageElement(item, reference, file); });
}

// Order matters here: the flip is worked out first, since parsing the attributes uses
// skipNextTranslate, and the mask comes last, since it needs the position and size set by those
// attributes.
bool MvNotebookReader::readImageElement(MvImageModel *item, const QString &reference, const QUrl &file)
{
    if (!item) {
        addError(QStringLiteral("can't create image model"));
        return false;
    }
    const QXmlStreamAttributes attributes = readAttributes();
    item->setFileName(reference);
    item->setUrl(file);

    bool horizontal = false;
    bool vertical = false;
    if (attributes.hasAttribute(QLatin1String("transform"))) {
        const QString transform = attributes.value(QLatin1String("transform")).toString();
        // Each negative factor toggles its direction, so two mirrorings along the same axis cancel
        // out.
        QRegularExpressionMatchIterator it = scalePattern().globalMatch(transform);
        while (it.hasNext()) {
            const QList<qreal> factors = parseLengthList(it.next().capturedView(1), 1);
            if (!factors.isEmpty() && factors.at(0) < 0)
                horizontal = !horizontal;
            if (factors.size() > 1 && factors.at(1) < 0)
                vertical = !vertical;
        }
    }
    // Horizontal counts 1 and vertical 2: "scale(-1, 1)" gives 1, "scale(1, -1)" gives 2 and
    // "scale(-1, -1)" gives 3. The cast relies on the enum keeping these values.
    item->setFlipMode(MvImageModel::FlipMode(int(vertical) * 2 + int(horizontal)));
    // The flip stands for the mirroring; the translation that went with it must not move the
    // picture as well.
    if (horizontal || vertical)
        skipNextTranslate = true;
    if (!readItemAttributes(attributes, item, true)) {
        xmlReader->skipCurrentElement();
        return false;
    }

    if (!xmlReader->readNextStartElement())
        return true; // no child: at the image's end
    if (xmlReader->name() == u"mask") {
        // A mask without a child leaves the cursor at the mask's end tag, so the last skip below
        // still closes the image and not something outside it.
        if (xmlReader->readNextStartElement()) {
            const QXmlStreamAttributes shape = xmlReader->attributes();
            applyMask(item, QRectF(plainValue(shape.value(QLatin1String("x"))),
                                   plainValue(shape.value(QLatin1String("y"))),
                                   plainValue(shape.value(QLatin1String("width"))),
                                   plainValue(shape.value(QLatin1String("height")))));
            xmlReader->skipCurrentElement(); // the mask's child
            xmlReader->skipCurrentElement(); // the mask
        }
    } else {
        xmlReader->skipCurrentElement(); // the first child
    }
    xmlReader->skipCurrentElement(); // the image
    return !shouldStop();
}

// Converts the mask from page units to fractions of the displayed image. An image at (100, 100) of
// size 200 x 100 with a mask at (150, 100) of size 100 x 50 gives x 0.25, y 0, width 0.5 and
// height 0.5.
void MvNotebookReader::applyMask(MvImageModel *item, const QRectF &mask)
{
    const QPointF position = item->position();
    const QSizeF size = item->size();
    // Fractions of an image of no size would be infinite.
    if (size.width() <= 0 || size.height() <= 0)
        return;
    const QRectF fractions((mask.x() - position.x()) / size.width(),
                           (mask.y() - position.y()) / size.height(), mask.width() / size.width(),
                           mask.height() / size.height());
    const QUrl url = item->url();
    // Getting the same URL back means that nothing was cut, and the item then keeps its full
    // picture, position and size.
    const QUrl cropped = cropImage(url, fractions);
    if (cropped == url)
        return;
    // The uncut picture and the fractions are kept beside the cut one, so the item still knows
    // what it was cut from. The item itself shrinks to the mask's rectangle.
    item->setSourceUrl(url);
    item->setUrl(cropped);
    item->setPosition(mask.topLeft());
    item->setSize(mask.size(), true);
    item->setSourceClipRect(fractions);
}

QUrl MvNotebookReader::cropImage(const QUrl &image, const QRectF &fractions)
{
    QImageReader reader(image.toLocalFile());
    const QImage source = reader.read();
    if (source.isNull()) {
        addWarning(QStringLiteral("image can't be cropped: %1 (%2)")
                       .arg(image.fileName(), reader.errorString()));
        return image;
    }
    // Far outside the picture there is nothing to show: the cut stays within a few sizes of it.
    const QRectF bounded = fractions.intersected(QRectF(-1, -1, 3, 3));
    // Fractions become pixels of the stored picture, not of its displayed size: x 0.25, y 0, width
    // 0.5 and height 0.5 of an 800 x 400 picture give the rectangle 200, 0, 400 x 200.
    const QRect rect(qRound(source.width() * bounded.x()), qRound(source.height() * bounded.y()),
                     qRound(source.width() * bounded.width()),
                     qRound(source.height() * bounded.height()));
    // A mask over exactly the whole picture needs no new file, and one that misses it or rounds to
    // no pixels would produce an empty image.
    if (rect == source.rect() || rect.isEmpty())
        return image;
    // Each cut gets a file of its own: several masks of one picture must not share one.
    const QDir folder(dataFolder().toLocalFile());
    QString path;
    // The counter keeps cuts of this read apart, and the existence test also steps over files
    // unpacked from the archive, so "photo_cropped_1.png" in there is not overwritten.
    do {
        path = folder.filePath(QStringLiteral("%1_cropped_%2.png")
                                   .arg(QFileInfo(image.toLocalFile()).completeBaseName())
                                   .arg(++m_cropCount));
    } while (QFileInfo::exists(path));
    // Parts of the rectangle outside the picture come out transparent where the image format has
    // alpha, which PNG keeps.
    if (!source.copy(rect).save(path, "PNG")) {
        addWarning(QStringLiteral("image can't be cropped: %1").arg(image.fileName()));
        return image;
    }
    return QUrl::fromLocalFile(path);
}

bool MvNotebookReader::readTextElement(MvTextModel *item)
{
    if (!item) {
        addError(QStringLiteral("can't create text model"));
        return false;
    }
    item->setIsAreaStyle(true);
    // Remembered so that the resize at the end brings the stack back to this size, even if reading
    // the text runs left entries on it.
    const qsizetype depth = inheritedAttributes.size();
    // Kept apart from the merged attributes so that the edit size comes from this element only and
    // is never inherited from a group.
    const QXmlStreamAttributes own = xmlReader->attributes();
    inheritedAttributes.append(own);
    const QXmlStreamAttributes attributes = readAttributes();
    // Read without geometry, because the size comes from the edit attributes below.
    bool ok = readItemAttributes(attributes, item, false);
    if (ok) {
        // An absent size is 0: the after-read pass sizes such a text by its content.
        const double editWidth = plainValue(own.value(QLatin1String("editwidth")));
        // Each call changes one side and passes the current value of the other.
        item->setSize(QSizeF(editWidth, item->height()), true);
        const double editHeight = plainValue(own.value(QLatin1String("editheight")));
        item->setSize(QSizeF(item->width(), editHeight), true);
        ok = readTextContent(attributes, item, true);
    } else {
        xmlReader->skipCurrentElement();
    }
    inheritedAttributes.resize(depth);
    return ok && !shouldStop();
}

// ---- attribute operations -----------------------------------------------------------------------

bool MvNotebookReader::readCommonAttributes(const QXmlStreamAttributes &attributes, MvItemModel *item)
{
    const QStringView id = attributes.value(QLatin1String("xml:id"));
    // Id "7" on page "page1" becomes "page1_7". Without an id, the name the item already has is
    // tried.
    QString name = id.isEmpty() ? item->objectName() : m_pageName + QLatin1Char('_') + id.toString();
    // Texts and transforms are matched to items by name: every item needs one of its own.
    if (name.isEmpty() || itemsById.contains(name))
        name = XS::makeUniqueName(true);
    item->setObjectName(name);
    return true;
}

// Handles the attributes particular to notebooks first and leaves the rest to the base.
bool MvNotebookReader::readItemAttributes(const QXmlStreamAttributes &attributes, MvItemModel *item,
                                          bool withGeometry)
{
    if (attributes.hasAttribute(QLatin1String("shortcut"))) {
        // A relative link is resolved against the notebook's own location and so becomes a file
        // URL, which the scheme test turns down. Only web links are kept.
        const QUrl link = sourceUrl().resolved(QUrl(attributes.value(QLatin1String("shortcut")).toString()));
        const QString scheme = link.scheme().toLower();
        if (link.isValid() && (scheme == u"http" || scheme == u"https")) {
            item->setLinkUrl(link);
        } else {
            addWarning(QStringLiteral("unsupported link url scheme"));
            item->setLinkUrl(QUrl());
        }
    }
    if (attributes.hasAttribute(QLatin1String("locked")))
        item->setIsLocked(true);
    return MvIwbReader::readItemAttributes(attributes, item, withGeometry);
}

// Takes the place of the base's fill step. A style without a fill makes the shape transparent, and
// with neither attribute the fill colour stays as it is.
bool MvNotebookReader::readFillAttributes(const QXmlStreamAttributes &attributes,
                                          MvSolidShapeModel *item, bool withGeometry)
{
    if (attributes.hasAttribute(QLatin1String("fill")))
        item->setFillColor(parseColor(attributes.value(QLatin1String("fill"))));
    else if (attributes.hasAttribute(QLatin1String("style")))
        item->setFillColor(Qt::transparent);
    return readStrokeAttributes(attributes, item, withGeometry);
}

QPolygonF MvNotebookReader::readPoints(const QXmlStreamAttributes &attributes)
{
    QPolygonF points;
    if (xmlReader->name() == u"polyline")
        points = MvIwbReader::parsePoints(attributes.value(QLatin1String("points")));
    else if (xmlReader->name() == u"path")
        points = parsePoints(attributes.value(QLatin1String("d")));
    // Must follow the tag tests above, since skipping moves the cursor and with it the name. Tags
    // other than the two give no points.
    xmlReader->skipCurrentElement();
    return points;
}

// "M 10 20 L 30 20 L 30 40 z" splits into three pairs, and the "z" repeats the first point as a
// fourth. Two points are not closed, as that would only retrace the line. A part without a blank
// between two numbers is dropped.
QPolygonF MvNotebookReader::parsePoints(QStringView text)
{
    static const QRegularExpression steps(QStringLiteral("[MLz]"));
    QPolygonF points;
    const QList<QStringView> parts = text.split(steps, Qt::SkipEmptyParts);
    for (QStringView part : parts) {
        part = part.trimmed();
        const qsizetype blank = part.indexOf(u' ');
        if (blank < 0)
            continue;
        points.append(QPointF(plainValue(part.left(blank)), plainValue(part.mid(blank + 1))));
    }
    if (text.trimmed().endsWith(u'z') && points.size() > 2)
        points.append(points.first());
    return points;
}

// For a flipped image "translate(200,0) scale(-1,1) rotate(30,5,5)" is reduced to
// "rotate(30,5,5)", while without the flag the translation stays. Scales are dropped either way.
QTransform MvNotebookReader::parseTransform(QStringView text)
{
    QString rest = text.toString();
    if (skipNextTranslate) {
        rest.remove(translatePattern());
        rest = rest.trimmed();
        // Holds for one transform only, so the next item keeps its translation.
        skipNextTranslate = false;
    }
    rest.remove(scalePattern());
    return MvIwbReader::parseTransform(rest.trimmed());
}

QTextBlockFormat MvNotebookReader::parseBlockFormat(const QXmlStreamAttributes &attributes)
{
    // The base's format comes first, so that a justification overrides the alignment set there.
    QTextBlockFormat format = MvIwbReader::parseBlockFormat(attributes);
    if (attributes.hasAttribute(QLatin1String("justification")))
        format.setAlignment(
            Qt::Alignment::fromInt(MvSvgValues::parseSvgTextAlign(attributes.value(QLatin1String("justification")))));
    return format;
}
