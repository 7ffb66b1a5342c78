#include "MvIwbReader.h"

#include <QDebug>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QtMath>

#include <cmath>   // for isfinite, atan2
#include <utility> // for as_const, move

#include "MvAudioModel.h"
#include "MvImageModel.h"
#include "MvItemModelList.h"
#include "MvIwbFormat.h"
#include "MvLineModel.h"
#include "MvOvalModel.h"
#include "MvPageModel.h"
#include "MvPageModelList.h"
#include "MvPolygonModel.h"
#include "MvPolylineModel.h"
#include "MvRectModel.h"
#include "MvSafePath.h"
#include "MvSceneModel.h"
#include "MvModule.h"
#include "MvStrokeShapeModel.h"
#include "MvSvgParser.h"
#include "MvSvgValues.h"
#include "MvTextModel.h"
#include "MvVideoModel.h"
#include "XS.h"
#include "XXmlReader.h"

using F = MvIwbFormat;

namespace {

// Nested groups, anchors, switches and text runs deeper than this are skipped: real documents
// nest a handful of levels, and each level costs stack.
constexpr int MaxNesting = 64;
// Coordinates and sizes beyond this are clamped: no page is that large, and the models derive
// areas and unions from them that must stay finite.
constexpr double MaxCoordinate = 1e9;
// The most items made in one hand-off to the main thread, and the longest such a hand-off
// may keep it, inside one frame. Each hand-off waits for a turn of the main thread's event
// loop, which a frame being drawn can hold up for its whole length: a large document is read
// in few long hand-offs rather than many short ones, or the waits add up to most of the read.
constexpr int MaxPoolBatch = 1024;
constexpr int FirstPoolBatch = 32;
constexpr int PoolBatchGrowth = 4;
constexpr qint64 HandOffMs = 8;
// Until the first page is shown the screen holds only the busy view, whose animation draws 30
// frames a second: a hand-off may then take twice as long and still fall between two of its
// frames, and the first page waits for half as many turns of the main thread.
constexpr qint64 OpeningHandOffMs = 16;
// Strokes whose points are read on worker threads at once, at most.
constexpr qsizetype PointsBatchSize = 512;

// A plain decimal number; 0 when it is not one (a unit suffix included) or not finite.
double plainNumber(QStringView text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return 0;
    return qBound(-MaxCoordinate, value, MaxCoordinate);
}

QTextCharFormat firstCharFormat(const QTextBlock &block)
{
    const QTextBlock::iterator it = block.begin();
    if (!it.atEnd())
        return it.fragment().charFormat();
    return block.charFormat();
}

// The formats of the block's text, consecutive equal ones counted once.
int formatRangeCount(const QTextBlock &block)
{
    int count = 0;
    QTextCharFormat last;
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat format = it.fragment().charFormat();
        if (count == 0 || format != last)
            ++count;
        last = format;
    }
    return count;
}

bool sameListFormat(const QTextListFormat &a, const QTextListFormat &b)
{
    return a.style() == b.style() && a.indent() == b.indent() && a.foreground() == b.foreground();
}

// The format of a list marker: the text's format without weight and stretch.
QTextCharFormat markerFormat(QTextCharFormat format)
{
    format.clearProperty(QTextFormat::FontWeight);
    format.clearProperty(QTextFormat::FontStretch);
    return format;
}

// Counts the nesting of elements read by recursion, for the time one level is open.
class NestingGuard
{
public:
    explicit NestingGuard(int &depth)
        : m_depth(depth)
    {
        ++m_depth;
    }
    ~NestingGuard() { --m_depth; }
    NestingGuard(const NestingGuard &) = delete;
    NestingGuard &operator=(const NestingGuard &) = delete;
    bool tooDeep() const { return m_depth > MaxNesting; }

private:
    int &m_depth;
};

} // namespace

// ---- construction -------------------------------------------------------------------------------

MvIwbReader::MvIwbReader(QObject *parent)
    : MvDocumentReader(parent)
    , formatName(F::FormatName)
    , svgNamespace(F::SvgNamespace)
    , xlinkNamespace(F::XlinkNamespace)
{
}

MvIwbReader::~MvIwbReader()
{
    stopAndWait();
    waitForDeferredPoints();
    delete xmlReader;
    qDeleteAll(textDocuments);
}

QString MvIwbReader::defaultFontFamily() const
{
    if (!m_defaultFontFamily.isEmpty())
        return m_defaultFontFamily;
    return QGuiApplication::font().family();
}

void MvIwbReader::setDefaultFontFamily(const QString &family)
{
    if (m_defaultFontFamily == family)
        return;
    m_defaultFontFamily = family;
    Q_EMIT defaultFontFamilyChanged();
}

const QSet<QString> &MvIwbReader::imageTypeIds()
{
    return F::imageTypeIds();
}

const QSet<QString> &MvIwbReader::mediaTypeIds()
{
    return F::mediaTypeIds();
}

// ---- base operations ----------------------------------------------------------------------------

void MvIwbReader::onStart()
{
    QString path;
    if (!openDocument(&path) || shouldStop())
        return;
    m_documentSize = QFileInfo(path).size();
    xmlReader = new XXmlReader(path, QString());
    if (!xmlReader->hasError())
        readDocument();
    // A stream error (not well-formed, truncated, unreadable file) fails the read with the
    // stream's own text, unless the read already failed for another reason.
    if (xmlReader->hasError() && errors().isEmpty())
        addError(xmlReader->errorString());
    delete xmlReader;
    xmlReader = nullptr;
}

namespace {

// The file of `folder` named `name`, or one whose name differs only in letter case (documents
// made on Windows), or the exact path when neither exists.
QString findFileNoCase(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    if (dir.exists(name))
        return dir.absoluteFilePath(name);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.absoluteFilePath(entry);
    }
    return dir.absoluteFilePath(name);
}

} // namespace

bool MvIwbReader::openDocument(QString *path)
{
    const QFileInfo info(sourceUrl().toLocalFile());
    m_documentUrl = sourceUrl();
    if (info.isDir()) {
        const QUrl folder = XS::baseUrl(QUrl::fromLocalFile(info.absoluteFilePath()), true);
        setDataFolder(folder);
        scene()->setDataFolder(folder);
        *path = findFileNoCase(info.absoluteFilePath(), F::ContentFile);
        m_documentUrl = QUrl::fromLocalFile(*path);
        return true;
    }
    if (info.fileName().compare(F::ContentFile, Qt::CaseInsensitive) == 0) {
        const QUrl folder = XS::baseUrl(QUrl::fromLocalFile(info.absolutePath()), true);
        setDataFolder(folder);
        scene()->setDataFolder(folder);
        *path = info.absoluteFilePath();
        return true;
    }
    if (info.suffix().compare(formatName, Qt::CaseInsensitive) == 0) {
        const QString folder = dataFolder().toLocalFile();
        if (!unzip(info.absoluteFilePath(), folder))
            return false;
        *path = findFileNoCase(folder, F::ContentFile);
        return true;
    }
    *path = info.absoluteFilePath();
    return true;
}

QString MvIwbReader::locationText() const
{
    return xmlReader ? xmlReader->locationText() : QString();
}

void MvIwbReader::onReset()
{
    // No worker may still be fitting an item of the scene about to be dropped.
    waitForDeferredPoints();
    m_collectedPoints.clear();
    m_parallelPoints = parsesPointsInParallel();
    // Taken once per read, for every reader of this family: the property may change on the
    // main thread meanwhile.
    m_textFontFamily = defaultFontFamily();
    delete xmlReader;
    xmlReader = nullptr;
    m_mediaIndex.reset();
    qDeleteAll(textDocuments);
    textDocuments.clear();
    itemsById.clear();
    linkTargets.clear();
    itemTransforms.clear();
    tspanRanges.clear();
    inheritedAttributes.clear();
    iwbNamespace.clear();
    m_depth = 0;
    dropItemPool();
    // Items of a failed or stopped read that never joined a page.
    for (MvItemModel *item : std::as_const(m_detachedItems))
        discardItem(item);
    m_detachedItems.clear();
    m_pendingItems.clear();
    m_itemPages.clear();
    m_pageOrigins.clear();
    m_pendingGroups.clear();
    m_groupedItems.clear();
}

// ---- document walk ------------------------------------------------------------------------------

void MvIwbReader::readDocument()
{
    if (!xmlReader->readNextStartElement() || xmlReader->name() != F::RootElement) {
        addError(QStringLiteral("not valid %1 file").arg(formatName));
        return;
    }
    iwbNamespace.clear();
    const QXmlStreamNamespaceDeclarations declarations = xmlReader->namespaceDeclarations();
    for (const QXmlStreamNamespaceDeclaration &declaration : declarations) {
        const QStringView uri = declaration.namespaceUri();
        if (uri == F::Namespace || uri == F::EarlierNamespace) {
            iwbNamespace = uri.toString();
            break;
        }
    }
    while (!shouldStop() && xmlReader->readNextStartElement()) {
        const QStringView ns = xmlReader->namespaceUri();
        const QStringView name = xmlReader->name();
        if (ns == svgNamespace) {
            if (name == F::SvgElement) {
                if (!readSvg())
                    return;
                continue;
            }
            addWarning(QStringLiteral("unsupported top-level svg tag"));
            skipElement();
        } else if (ns == iwbNamespace) {
            // Records may read what the items' points made of them.
            finishDeferredPoints();
            bool goOn = true;
            if (name == F::MetaElement)
                goOn = readMetaRecord();
            else if (name == F::ElementRecord)
                goOn = readElementRecord();
            else if (name == F::TspanRecord)
                goOn = readTspanRecord();
            else if (name == F::LinkRecord)
                goOn = readLinkRecord();
            else if (name == F::GroupRecord)
                goOn = readGroupRecord();
            else {
                addWarning(QStringLiteral("unknown iwb tag: %1").arg(xmlReader->qualifiedName()));
                skipElement();
            }
            if (!goOn)
                return;
        } else {
            addWarning(QStringLiteral("unknown tag: %1").arg(xmlReader->qualifiedName()));
            skipElement();
        }
    }
}

bool MvIwbReader::readSvg()
{
    const QXmlStreamAttributes attributes = xmlReader->attributes();
    QRectF visibleRect = parseRect(attributes.value(F::ViewBoxAttr));
    if (!visibleRect.isValid() || visibleRect.isEmpty())
        visibleRect = F::PageFrame;
    QSizeF viewport = visibleRect.size();
    if (attributes.hasAttribute(F::WidthAttr) && attributes.hasAttribute(F::HeightAttr)) {
        const qreal width = parseLength(attributes.value(F::WidthAttr), 1);
        const qreal height = parseLength(attributes.value(F::HeightAttr), 1);
        // A size of nothing (or less) would give the scene no usable viewport.
        viewport = QSizeF(width > 0 ? qMin(width, MaxCoordinate) : F::PageFrame.width(),
                          height > 0 ? qMin(height, MaxCoordinate) : F::PageFrame.height());
    }
    if (shouldStop())
        return false;
    scene()->setViewport(viewport);
    if (!xmlReader->readNextStartElement())
        return true;
    if (xmlReader->namespaceUri() == svgNamespace && xmlReader->name() == F::PageSetElement)
        return readPageSet(visibleRect);
    return readContainerItems(visibleRect);
}

bool MvIwbReader::acceptsPage()
{
    if (scene()->pageCount() < F::MaxPages)
        return true;
    addWarning(QStringLiteral("Maximum %1 pages reached, the rest pages will be ignored.")
                   .arg(F::MaxPages));
    return false;
}

bool MvIwbReader::readPageSet(const QRectF &visibleRect)
{
    while (xmlReader->readNextStartElement()) {
        if (shouldStop())
            return false;
        if (xmlReader->namespaceUri() != svgNamespace || xmlReader->name() != F::PageElement) {
            addWarning(QStringLiteral("expect svg:page but got %1").arg(xmlReader->qualifiedName()));
            skipElement();
            continue;
        }
        if (!acceptsPage())
            return false;
        MvPageModel *page = createPage(visibleRect, xmlReader->attributes().value(F::IdAttr).toString());
        if (!page || !readPage(page))
            return false;
        reportReadProgress();
    }
    // Whatever follows the page set in its container is not read.
    skipElement();
    return true;
}

bool MvIwbReader::readContainerItems(const QRectF &visibleRect)
{
    // The same cap as for page sets: every container becomes a page, so a document of many
    // containers would otherwise grow without bound.
    if (!acceptsPage())
        return false;
    MvPageModel *page = createPage(visibleRect, QString());
    if (!page)
        return false;
    do {
        if (shouldStop() || !readElement(page))
            return false;
    } while (xmlReader->readNextStartElement());
    startDeferredPoints();
    reportReadProgress();
    return !shouldStop();
}

void MvIwbReader::reportReadProgress()
{
    // The page count is unknown until the end: the part of the file read tells how far we are.
    constexpr qint64 Unit = 1024;
    const qint64 total = qMax<qint64>(1, m_documentSize / Unit);
    reportProgress(int(qMin(total, xmlReader->characterOffset() / Unit)), int(total));
}

MvPageModel *MvIwbReader::createPage(const QRectF &visibleRect, const QString &name)
{
    // One hand-off for the page and its settings.
    MvPageModel *page = nullptr;
    MvSceneModel *target = scene();
    runOnMainQueue([&] {
        page = target->insertPage(-1, {});
        if (!page)
            return;
        if (!name.isEmpty())
            page->setObjectName(name);
        page->setVisibleRect(visibleRect.translated(-visibleRect.topLeft()));
    });
    // The page frame of a page starts at 0, 0 (views, thumbnails, exports and both writers
    // rely on it). A view box placed elsewhere, such as one centred on the origin, moves the
    // page's content by its origin instead, so the content keeps its place in the frame.
    if (page && !visibleRect.topLeft().isNull())
        m_pageOrigins.insert(page, visibleRect.topLeft());
    return page;
}

bool MvIwbReader::readPage(MvPageModel *page)
{
    while (xmlReader->readNextStartElement()) {
        if (shouldStop() || !readElement(page))
            return false;
    }
    startDeferredPoints();
    return !shouldStop();
}

void MvIwbReader::skipElement()
{
    xmlReader->skipCurrentElement();
}

bool MvIwbReader::readElement(MvPageModel *page)
{
    if (xmlReader->namespaceUri() != svgNamespace) {
        addWarning(QStringLiteral("expect svg element but got %1").arg(xmlReader->qualifiedName()));
        skipElement();
        return true;
    }
    const QStringView name = xmlReader->name();
    if (name == F::PolylineElement)
        return createItem<MvPolylineModel>(page, MvModuleItem::TypePolyline, &MvIwbReader::readPolyline);
    if (name == F::LineElement)
        return createItem<MvLineModel>(page, MvModuleItem::TypeLine, &MvIwbReader::readLine);
    if (name == F::PolygonElement)
        return createItem<MvPolygonModel>(page, MvModuleItem::TypePolygon, &MvIwbReader::readPolygon);
    if (name == F::RectElement)
        return createItem<MvRectModel>(page, MvModuleItem::TypeRect, &MvIwbReader::readRect);
    if (name == F::CircleElement || name == F::EllipseElement)
        return createItem<MvOvalModel>(page, MvModuleItem::TypeOval, &MvIwbReader::readOval);
    if (name == F::TextElement || name == F::TextAreaElement)
        return createItem<MvTextModel>(page, MvModuleItem::TypeText, &MvIwbReader::readText);
    if (name == F::ImageElement)
        return readMediaElement(page, MvModuleItem::TypeImage);
    if (name == F::VideoElement)
        return readMediaElement(page, MvModuleItem::TypeVideo);
    if (name == F::AudioElement)
        return readMediaElement(page, MvModuleItem::TypeAudio);
    if (name == F::AnchorElement || name == F::GroupElement || name == F::SwitchElement) {
        const NestingGuard guard(m_depth);
        if (guard.tooDeep()) {
            addWarning(QStringLiteral("elements nested too deeply: %1").arg(xmlReader->qualifiedName()));
            skipElement();
            return true;
        }
        if (name == F::AnchorElement)
            return readAnchor(page);
        if (name == F::GroupElement)
            return readSvgGroup(page);
        return readSwitch(page);
    }
    addWarning(QStringLiteral("unsupported svg tag %1").arg(xmlReader->qualifiedName()));
    skipElement();
    return true;
}

bool MvIwbReader::readMediaElement(MvPageModel *page, MvModuleItem::Type type)
{
    const QXmlStreamAttributes attributes = xmlReader->attributes();
    const QString reference = attributes.value(xlinkNamespace, F::HrefAttr).toString();
    const QUrl url(reference);
    const QString fileName = url.fileName();
    if (type == MvModuleItem::TypeImage && reference.startsWith(F::VectorShapesPrefix)) {
        addWarning(QStringLiteral("vector image not supported now: %1").arg(fileName));
        skipElement();
        return true;
    }
    if (type != MvModuleItem::TypeAudio) {
        const bool isImage = type == MvModuleItem::TypeImage;
        if (!acceptsRequiredExtension(isImage ? imageTypeIds() : mediaTypeIds())) {
            addWarning((isImage ? QStringLiteral("image not supported: %1")
                                : QStringLiteral("media not supported: %1"))
                           .arg(fileName));
            skipElement();
            return true;
        }
    }
    // Sound is played from what the reference names: an outside address (a web, streaming or
    // network share) would make opening a document reach out to it, so only files of the
    // document are taken, as the own format does.
    if (type == MvModuleItem::TypeAudio && !reference.isEmpty() && !isDocumentReference(url)) {
        addWarning(QStringLiteral("media reference refused: %1 (%2)")
                       .arg(reference, QStringLiteral("not a file of the document")));
        skipElement();
        return true;
    }
    bool refused = false;
    const QUrl file = isDocumentReference(url) ? resolveMediaReference(reference, &refused) : QUrl();
    if (refused) {
        skipElement();
        return true;
    }
    if (type == MvModuleItem::TypeAudio)
        return createItem<MvAudioModel>(page, type, &MvIwbReader::readAudio);
    if (!QFileInfo(file.toLocalFile()).isFile()) {
        addWarning((type == MvModuleItem::TypeImage ? QStringLiteral("image not exist: %1")
                                                    : QStringLiteral("video not exist: %1"))
                       .arg(fileName));
        skipElement();
        return true;
    }
    if (type == MvModuleItem::TypeVideo)
        return createItem<MvVideoModel>(page, type, &MvIwbReader::readVideo);
    const bool isVector = url.path().endsWith(F::VectorImageSuffix);
    return createItem<MvImageModel>(page, isVector ? MvModuleItem::TypeVectorImage : type,
                                    &MvIwbReader::readImage);
}

bool MvIwbReader::acceptsRequiredExtension(const QSet<QString> &ids) const
{
    const QStringView extension = xmlReader->attributes().value(F::RequiredExtensionAttr);
    if (extension.isEmpty() || ids.contains(extension.toString()))
        return true;
    // Other programs may spell the identifier's prefix differently: an identifier whose last
    // segment names a type we read ("…/image/png") is accepted, an unknown type is not.
    const QStringView type = extension.mid(extension.lastIndexOf(QLatin1Char('/')) + 1);
    for (const QString &id : ids) {
        if (!type.isEmpty() && id.endsWith(type, Qt::CaseInsensitive)
            && id.at(id.size() - type.size() - 1) == QLatin1Char('/'))
            return true;
    }
    return false;
}

bool MvIwbReader::createItemOfType(MvPageModel *page, MvModuleItem::Type type,
                                   const std::function<bool(MvItemModel *)> &elementReader)
{
    MvItemModel *item = takeItem(type);
    if (!item && shouldStop())
        return false;
    if (!elementReader(item))
        return false;
    if (item) {
        itemsById.insert(item->objectName(), item);
        m_pendingItems.append({page, item});
        m_itemPages.insert(item, page);
    }
    return true;
}

MvItemModel *MvIwbReader::takeItem(MvModuleItem::Type type)
{
    QList<MvItemModel *> &pool = m_itemPool[type];
    if (pool.isEmpty()) {
        // Runs of one kind are made in growing batches: one hand-off to the main thread then
        // serves many elements. The first batch is already a few dozen and each next one four
        // times larger, so that the first page of a large document, which is shown as soon as
        // it is read, waits for few turns of the main thread; a document of a handful of items
        // makes no more than that few dozen in vain.
        int &batch = m_poolBatch[type];
        batch = batch == 0 ? FirstPoolBatch : qMin(batch * PoolBatchGrowth, MaxPoolBatch);
        const int wanted = batch;
        const QPointer<MvModule> maker = module();
        QThread *readerThread = QThread::currentThread();
        QList<MvItemModel *> made;
        const qint64 budget = handOffMs();
        runOnMainQueue([&] {
            QElapsedTimer clock;
            clock.start();
            while (made.size() < wanted && maker) {
                // Without a parent, and handed to this thread: the item's own connections
                // (a line keeps its end points and its box in step) must run where it is
                // filled, not later on the main thread.
                MvItemModel *item = maker->createItemModel(type, nullptr, {});
                if (!item)
                    break;
                item->moveToThread(readerThread);
                made.append(item);
                if (clock.elapsed() >= budget)
                    break;
            }
        });
        for (MvItemModel *item : std::as_const(made))
            m_detachedItems.insert(item);
        pool = made;
        if (pool.isEmpty())
            return nullptr;
    }
    return pool.takeFirst();
}

qint64 MvIwbReader::handOffMs() const
{
    return isSceneOpened() ? HandOffMs : OpeningHandOffMs;
}

void MvIwbReader::dropItemPool()
{
    for (const QList<MvItemModel *> &pool : std::as_const(m_itemPool)) {
        for (MvItemModel *item : pool) {
            m_detachedItems.remove(item);
            discardItem(item);
        }
    }
    m_itemPool.clear();
    m_poolBatch.clear();
}

void MvIwbReader::discardItem(MvItemModel *item)
{
    // Items are made by the engine's components, so their teardown (bindings, context) must
    // run on the engine's thread: deleted here, beside the main thread's bindings, it would
    // corrupt the engine's shared state.
    item->moveToThread(QCoreApplication::instance()->thread());
    item->deleteLater();
}

MvPageModel *MvIwbReader::pageOf(MvItemModel *item) const
{
    return m_itemPages.value(item);
}

QList<MvItemModel *> MvIwbReader::pendingItemsFrom(qsizetype from) const
{
    QList<MvItemModel *> items;
    for (qsizetype i = qMax<qsizetype>(0, from); i < m_pendingItems.size(); ++i)
        items.append(m_pendingItems.at(i).item);
    return items;
}

void MvIwbReader::holdBackItem(MvItemModel *item)
{
    m_pendingItems.removeIf([item](const PendingItem &pending) { return pending.item == item; });
    m_itemPages.remove(item);
}

void MvIwbReader::putBackItem(MvPageModel *page, MvItemModel *item)
{
    m_pendingItems.append({page, item});
    m_itemPages.insert(item, page);
}

bool MvIwbReader::addPendingGroup(const QList<MvItemModel *> &members)
{
    // Groups are made once the items have joined their pages.
    for (MvItemModel *member : members) {
        if (m_groupedItems.contains(member) || !member->groupName().isEmpty())
            return false;
    }
    if (members.isEmpty() || !pageOf(members.first()))
        return true;
    m_pendingGroups.append(members);
    for (MvItemModel *member : members)
        m_groupedItems.insert(member);
    return true;
}

void MvIwbReader::joinPendingItems()
{
    // Back to the main thread, where pages and their lists live.
    QThread *mainThread = QCoreApplication::instance()->thread();
    for (const PendingItem &pending : std::as_const(m_pendingItems)) {
        m_detachedItems.remove(pending.item);
        pending.item->moveToThread(mainThread);
    }
    qsizetype next = 0;
    const qint64 budget = handOffMs();
    while (next < m_pendingItems.size()) {
        const bool ran = runOnMainQueue([&] {
            QElapsedTimer clock;
            clock.start();
            do {
                const PendingItem &pending = m_pendingItems.at(next++);
                pending.item->setParent(pending.page);
                pending.item->setZ(pending.page->items()->nextZOrder());
                pending.page->items()->append(pending.item);
            } while (next < m_pendingItems.size() && clock.elapsed() < budget);
        });
        if (!ran)
            break;
    }
    // A stop in between leaves items that no page took: they go on the main thread.
    for (; next < m_pendingItems.size(); ++next)
        m_pendingItems.at(next).item->deleteLater();
    m_pendingItems.clear();
}

void MvIwbReader::createPendingGroups()
{
    for (const QList<MvItemModel *> &members : std::as_const(m_pendingGroups)) {
        MvPageModel *page = pageOf(members.first());
        if (!runOnMainQueue([page, members] { page->createGroup(members, QString()); }))
            return;
    }
    m_pendingGroups.clear();
}

// ---- element readers ----------------------------------------------------------------------------

bool MvIwbReader::readPolyline(MvPolylineModel *item)
{
    if (!item) {
        addError(QStringLiteral("can't create polyline model"));
        return false;
    }
    const QXmlStreamAttributes attributes = readAttributes();
    if (readStrokeAttributes(attributes, item, false))
        readShapePoints(attributes, item);
    else
        skipElement();
    return !shouldStop();
}

bool MvIwbReader::readPolygon(MvPolygonModel *item)
{
    if (!item) {
        addError(QStringLiteral("can't create polygon model"));
        return false;
    }
    const QXmlStreamAttributes attributes = readAttributes();
    if (readFillAttributes(attributes, item, false))
        readShapePoints(attributes, item);
    else
        skipElement();
    return !shouldStop();
}

namespace {

// The points are handed over: the item keeps the parsed list itself instead of a copy.
template<class Shape>
void fitShape(MvItemModel *item, QPolygonF points)
{
    if (auto *shape = qobject_cast<Shape *>(item))
        shape->fitToPoints(std::move(points), QPointF());
}

void fitToPoints(MvItemModel *item, QPolygonF points)
{
    if (item->type() == MvModuleItem::TypePolygon)
        fitShape<MvPolygonModel>(item, std::move(points));
    else
        fitShape<MvPolylineModel>(item, std::move(points));
}

} // namespace

// Reading the points is most of the work of a drawing, and every stroke's are independent of
// the others': while the document walk goes on, worker threads parse them a batch at a time, and
// the reader fits the items to them when the batch is done. Only this class's own point reading
// runs there; a derived reader that reads points its own way reads them in order, through
// readPoints().
struct MvIwbReader::PointsBatch
{
    QList<DeferredPoints> work;
    QList<QPolygonF> points; // parsed by the workers, one per entry of work
    QSemaphore done;
    int parts = 0;
};

void MvIwbReader::readShapePoints(const QXmlStreamAttributes &attributes, MvItemModel *item)
{
    if (!m_parallelPoints) {
        fitToPoints(item, readPoints(attributes));
        return;
    }
    m_collectedPoints.append({item, attributes.value(F::PointsAttr).toString()});
    skipElement();
    if (m_collectedPoints.size() >= PointsBatchSize)
        startDeferredPoints();
}

void MvIwbReader::startDeferredPoints()
{
    if (m_collectedPoints.isEmpty())
        return;
    waitForDeferredPoints();
    auto batch = std::make_shared<PointsBatch>();
    batch->work = std::move(m_collectedPoints);
    m_collectedPoints.clear();
    const qsizetype count = batch->work.size();
    batch->points.resize(count);
    const qsizetype threads = qMax(1, QThread::idealThreadCount());
    batch->parts = int(qBound(qsizetype(1), count / 16, threads));
    for (int part = 0; part < batch->parts; ++part) {
        QThreadPool::globalInstance()->start([batch, part] {
            // Only the text is touched here: the items belong to the reader's thread.
            for (qsizetype i = part; i < batch->work.size(); i += batch->parts)
                batch->points[i] = MvSvgParser::parsePoints(batch->work.at(i).text);
            batch->done.release();
        });
    }
    m_runningPoints = batch;
}

void MvIwbReader::waitForDeferredPoints()
{
    if (!m_runningPoints)
        return;
    const std::shared_ptr<PointsBatch> batch = std::move(m_runningPoints);
    m_runningPoints.reset();
    batch->done.acquire(batch->parts);
    for (qsizetype i = 0; i < batch->work.size(); ++i)
        fitToPoints(batch->work.at(i).item, std::move(batch->points[i]));
}

void MvIwbReader::finishDeferredPoints()
{
    startDeferredPoints();
    waitForDeferredPoints();
}

bool MvIwbReader::readLine(MvLineModel *item)
{
    if (!item) {
        addError(QStringLiteral("can't create line model"));
        return false;
    }
    const QXmlStreamAttributes attributes = readAttributes();
    item->setStartPoint(QPointF(plainNumber(attributes.value(F::X1Attr)),
                                plainNumber(attributes.value(F::Y1Attr))));
    item->setEndPoint(QPointF(plainNumber(attributes.value(F::X2Attr)),
                              plainNumber(attributes.value(F::Y2Attr))));
    const bool ok = readStrokeAttributes(attributes, item, false);
    skipElement();
    return ok;
}

bool MvIwbReader::readRect(MvRectModel *item)
{
    if (!item) {
        addError(QStringLiteral("can't create rect model"));
        return false;
    }
    const QXmlStreamAttributes attributes = readAttributes();
    double radius = plainNumber(attributes.value(F::RxAttr));
    if (qAbs(radius) <= F::Epsilon)
        radius = plainNumber(attributes.value(F::RyAttr));
    item->setCornerRadius(radius);
    const bool ok = readFillAttributes(attributes, item, true);
    skipElement();
    return ok;
}

bool MvIwbReader::readOval(MvOvalModel *item)
{
    if (!item) {
        addError(QStringLiteral("can't create oval model"));
        return false;
    }
    const QXmlStreamAttributes attributes = readAttributes();
    const double cx = plainNumber(attributes.value(F::CxAttr));
    const double cy = plainNumber(attributes.value(F::CyAttr));
    double rx = 0;
    double ry = 0;
    if (xmlReader->name() == F::CircleElement) {
        rx = ry = plainNumber(attributes.value(F::RAttr));
    } else {
        rx = plainNumber(attributes.value(F::RxAttr));
        ry = plainNumber(attributes.value(F::RyAttr));
    }
    item->setPosition(QPointF(cx - rx, cy - ry));
    item->setSize(QSizeF(2 * rx, 2 * ry), true);
    const bool ok = readFillAttributes(attributes, item, false);
    skipElement();
    return ok;
}

bool MvIwbReader::readText(MvTextModel *item)
{
    if (!item) {
        addError(QStringLiteral("can't create text model"));
        return false;
    }
    item->setIsAreaStyle(xmlReader->name() == F::TextAreaElement);
    const QXmlStreamAttributes attributes = readAttributes();
    if (!readItemAttributes(attributes, item, true)) {
        skipElement();
        return false;
    }
    return readTextContent(attributes, item, true);
}

template<class T>
void MvIwbReader::setMediaReference(T *item, const QString &reference)
{
    const QUrl url(reference);
    if (isDocumentReference(url)) {
        item->setFileName(reference);
        item->setUrl(resolveMediaReference(reference));
    } else {
        item->setUrl(url);
    }
}

bool MvIwbReader::readImage(MvImageModel *item)
{
    if (!item) {
        addError(QStringLiteral("can't create image model"));
        return false;
    }
    const QXmlStreamAttributes attributes = readAttributes();
    if (attributes.hasAttribute(F::FillOpacityAttr))
        item->setOpacity(qBound(0.0, parseLength(attributes.value(F::FillOpacityAttr), 1), 1.0));
    setMediaReference(item, readHref(attributes));
    const bool ok = readItemAttributes(attributes, item, true);
    skipElement();
    return ok;
}

bool MvIwbReader::readVideo(MvVideoModel *item)
{
    if (!item) {
        addError(QStringLiteral("can't create video model"));
        return false;
    }
    const QXmlStreamAttributes attributes = readAttributes();
    setMediaReference(item, readHref(attributes));
    const bool ok = readItemAttributes(attributes, item, true);
    skipElement();
    return ok;
}

bool MvIwbReader::readAudio(MvAudioModel *item)
{
    if (!item) {
        addError(QStringLiteral("can't create audio model"));
        return false;
    }
    const QXmlStreamAttributes attributes = readAttributes();
    const bool ok = readItemAttributes(attributes, item, true);
    setMediaReference(item, readHref(attributes));
    QString title = attributes.value(F::TitleAttr).toString();
    if (title.isEmpty())
        title = item->url().fileName();
    item->setTitle(title);
    skipElement();
    return ok;
}

// ---- structural elements ------------------------------------------------------------------------

bool MvIwbReader::readAnchor(MvPageModel *page)
{
    const QXmlStreamAttributes attributes = xmlReader->attributes();
    const QString id = attributes.value(F::IdAttr).toString();
    const QUrl url(readHref(attributes));
    const qsizetype before = m_pendingItems.size();
    while (xmlReader->readNextStartElement()) {
        if (shouldStop() || !readElement(page))
            return false;
    }
    for (qsizetype i = before; i < m_pendingItems.size(); ++i) {
        MvItemModel *item = m_pendingItems.at(i).item;
        item->setLinkUrl(url);
        if (!id.isEmpty())
            linkTargets[id].append(item);
    }
    return !shouldStop();
}

bool MvIwbReader::readSvgGroup(MvPageModel *page)
{
    inheritedAttributes.append(xmlReader->attributes());
    bool ok = true;
    while (ok && xmlReader->readNextStartElement())
        ok = !shouldStop() && readElement(page);
    inheritedAttributes.removeLast();
    return ok && !shouldStop();
}

bool MvIwbReader::readSwitch(MvPageModel *page)
{
    while (xmlReader->readNextStartElement()) {
        if (shouldStop())
            return false;
        const QString extension = xmlReader->attributes().value(F::RequiredExtensionAttr).toString();
        const bool chosen = extension.isEmpty() || imageTypeIds().contains(extension)
                            || mediaTypeIds().contains(extension);
        if (!chosen) {
            skipElement();
            continue;
        }
        if (!readElement(page))
            return false;
        // Only the first acceptable choice is read.
        skipElement();
        return true;
    }
    return true;
}

QXmlStreamAttributes MvIwbReader::readAttributes() const
{
    QXmlStreamAttributes attributes = xmlReader->attributes();
    for (auto it = inheritedAttributes.crbegin(); it != inheritedAttributes.crend(); ++it)
        attributes.append(*it);
    return attributes;
}

// ---- media references ---------------------------------------------------------------------------

bool MvIwbReader::isDocumentReference(const QUrl &url)
{
    // A drive letter parses as a one-letter scheme; it and "file:" name local files, which a
    // document may only reach inside its own folder.
    const QString scheme = url.scheme();
    return scheme.isEmpty() || scheme.size() == 1
           || scheme.compare(QLatin1String("file"), Qt::CaseInsensitive) == 0;
}

QUrl MvIwbReader::resolveMediaReference(const QString &reference, bool *refused)
{
    if (refused)
        *refused = false;
    if (reference.isEmpty())
        return {};
    const QUrl url(reference);
    QString name = url.isLocalFile() ? url.toLocalFile()
                                     : QUrl::fromPercentEncoding(reference.toUtf8());
    // Documents made on Windows separate folders with backslashes.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString base = dataFolder().toLocalFile();
    QString reason;
    const QString path = MvSafePath::resolve(base, name, &reason);
    if (path.isEmpty()) {
        if (refused)
            *refused = true;
        addWarning(QStringLiteral("media reference refused: %1 (%2)").arg(reference, reason));
        return {};
    }
    if (QFileInfo(path).isFile())
        return QUrl::fromLocalFile(path);
    // Other programs differ in letter case, and in whether a reference names the media folder:
    // a bare file name is also looked for in the media folders, a foldered one also at the top.
    const QString clean = MvSafePath::cleanName(name);
    QStringList candidates{clean};
    if (!clean.contains(QLatin1Char('/'))) {
        candidates << QString(F::ImagesFolder + QLatin1Char('/') + clean)
                   << QString(F::VideosFolder + QLatin1Char('/') + clean);
    } else {
        candidates << clean.section(QLatin1Char('/'), -1);
    }
    // One index per document: the folder is listed once, not once for every reference.
    if (m_mediaIndex.baseFolder() != base)
        m_mediaIndex.reset(base);
    for (const QString &candidate : std::as_const(candidates)) {
        // What find() gives lies inside the data folder (links are resolved through MvSafePath).
        bool isFile = false;
        const QString found = m_mediaIndex.find(candidate, &isFile);
        if (!found.isEmpty() && isFile)
            return QUrl::fromLocalFile(found);
    }
    return QUrl::fromLocalFile(path);
}

// ---- attribute operations -----------------------------------------------------------------------

bool MvIwbReader::readCommonAttributes(const QXmlStreamAttributes &attributes, MvItemModel *item)
{
    const QString id = attributes.value(F::IdAttr).toString();
    if (!id.isEmpty() && itemsById.contains(id))
        item->setObjectName(XS::makeUniqueName(true));
    else if (!id.isEmpty())
        item->setObjectName(id);
    else if (item->objectName().isEmpty() || itemsById.contains(item->objectName()))
        // Items without an id still need a name of their own: text documents and transforms
        // are matched to items by name.
        item->setObjectName(XS::makeUniqueName(true));
    return true;
}

bool MvIwbReader::readItemAttributes(const QXmlStreamAttributes &attributes, MvItemModel *item,
                                     bool withGeometry)
{
    if (!readCommonAttributes(attributes, item))
        return false;
    if (attributes.hasAttribute(F::TransformAttr))
        itemTransforms.insert(item, parseTransform(attributes.value(F::TransformAttr)));
    if (withGeometry) {
        QPointF position = item->position();
        if (attributes.hasAttribute(F::XAttr))
            position.setX(plainNumber(attributes.value(F::XAttr)));
        if (attributes.hasAttribute(F::YAttr))
            position.setY(plainNumber(attributes.value(F::YAttr)));
        item->setPosition(position);
        QSizeF size = item->size();
        if (attributes.hasAttribute(F::WidthAttr))
            size.setWidth(plainNumber(attributes.value(F::WidthAttr)));
        if (attributes.hasAttribute(F::HeightAttr))
            size.setHeight(plainNumber(attributes.value(F::HeightAttr)));
        item->setSize(size, true);
    }
    return true;
}

bool MvIwbReader::readStrokeAttributes(const QXmlStreamAttributes &attributes, MvShapeModel *item,
                                       bool withGeometry)
{
    QColor color = attributes.hasAttribute(F::StrokeAttr)
                       ? parseColor(attributes.value(F::StrokeAttr))
                       : QColor(Qt::transparent);
    if (attributes.hasAttribute(F::StrokeOpacityAttr))
        color = XS::blendColor(color, parseLength(attributes.value(F::StrokeOpacityAttr), 1));
    item->setLineColor(color);
    double width = 1;
    if (attributes.hasAttribute(F::StrokeWidthAttr)) {
        width = qMax(0.0, plainNumber(attributes.value(F::StrokeWidthAttr)));
        item->setLineWidth(width, true);
    }
    const bool isPolyline = item->type() == MvModuleItem::TypePolyline;
    if (attributes.hasAttribute(F::StrokeLineCapAttr))
        item->setLineCap(MvShapeModel::LineCap(
            MvSvgValues::parseSvgLineCap(attributes.value(F::StrokeLineCapAttr))));
    else if (isPolyline)
        item->setLineCap(color.alpha() < 255 ? MvShapeModel::LineCapSquare : MvShapeModel::LineCapRound);
    else
        item->setLineCap(MvShapeModel::LineCapFlat);
    if (attributes.hasAttribute(F::StrokeLineJoinAttr))
        item->setLineJoin(MvShapeModel::LineJoin(
            MvSvgValues::parseSvgLineJoin(attributes.value(F::StrokeLineJoinAttr))));
    else
        item->setLineJoin(isPolyline ? MvShapeModel::LineJoinRound : MvShapeModel::LineJoinMiter);
    if (attributes.hasAttribute(F::StrokeDashArrayAttr)) {
        QList<qreal> lengths = parseLengthList(attributes.value(F::StrokeDashArrayAttr), 1);
        // Every entry costs segments when the stroke is painted.
        if (lengths.size() > MvSvgValues::MaxDashEntries)
            lengths.clear();
        // In units of the line width; a zero width keeps the pattern as written.
        item->setDashPattern(MvSvgParser::dashPattern(lengths, width));
    }
    return readItemAttributes(attributes, item, withGeometry);
}

bool MvIwbReader::readFillAttributes(const QXmlStreamAttributes &attributes,
                                     MvSolidShapeModel *item, bool withGeometry)
{
    QColor color = attributes.hasAttribute(F::FillAttr) ? parseColor(attributes.value(F::FillAttr))
                                                        : QColor(Qt::transparent);
    if (attributes.hasAttribute(F::FillOpacityAttr))
        color = XS::blendColor(color, parseLength(attributes.value(F::FillOpacityAttr), 1));
    item->setFillColor(color);
    return readStrokeAttributes(attributes, item, withGeometry);
}

QPolygonF MvIwbReader::readPoints(const QXmlStreamAttributes &attributes)
{
    const QPolygonF points = parsePoints(attributes.value(F::PointsAttr));
    skipElement();
    return points;
}

QString MvIwbReader::readHref(const QXmlStreamAttributes &attributes)
{
    return attributes.value(xlinkNamespace, F::HrefAttr).toString();
}

// ---- value parsers ------------------------------------------------------------------------------

QColor MvIwbReader::parseColor(QStringView text)
{
    return MvSvgParser::parseColor(text);
}

qreal MvIwbReader::parseLength(QStringView text, qreal base)
{
    QString error;
    const qreal value = MvSvgParser::parseLength(text, base, &error);
    if (!error.isEmpty())
        addError(error);
    return value;
}

QRectF MvIwbReader::parseRect(QStringView text)
{
    const QList<qreal> values = parseLengthList(text, 1);
    if (values.size() < 4)
        return {};
    return QRectF(values.at(0), values.at(1), values.at(2), values.at(3));
}

QPolygonF MvIwbReader::parsePoints(QStringView text)
{
    return MvSvgParser::parsePoints(text);
}

QList<qreal> MvIwbReader::parseLengthList(QStringView text, qreal base)
{
    QString error;
    const QList<qreal> values = MvSvgParser::parseLengthList(text, base, &error);
    if (!error.isEmpty())
        addError(error);
    return values;
}

QTransform MvIwbReader::parseTransform(QStringView text)
{
    return MvSvgParser::parseTransform(text);
}

QTextCharFormat MvIwbReader::parseCharFormat(const QXmlStreamAttributes &attributes)
{
    return MvSvgParser::parseCharFormat(attributes, m_textFontFamily);
}

QTextBlockFormat MvIwbReader::parseBlockFormat(const QXmlStreamAttributes &attributes)
{
    return MvSvgParser::parseBlockFormat(attributes);
}

QTextListFormat MvIwbReader::parseListFormat(const QXmlStreamAttributes &attributes)
{
    return MvSvgParser::parseListFormat(attributes);
}

QString MvIwbReader::normalizeSpace(QStringView text)
{
    return MvSvgParser::normalizeSpace(text);
}

// ---- text content -------------------------------------------------------------------------------

void MvIwbReader::PendingBlockFormat::run(QTextCursor &cursor) const
{
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.mergeBlockFormat(format);
}

QTextCharFormat MvIwbReader::runCharFormat(const QXmlStreamAttributes &attributes)
{
    QTextCharFormat format = parseCharFormat(attributes);
    // A run without a family of its own keeps the family of the text around it.
    if (!attributes.hasAttribute(F::FontFamilyAttr)) {
        format.clearProperty(QTextFormat::FontFamily);
        format.clearProperty(QTextFormat::FontFamilies);
    }
    return format;
}

bool MvIwbReader::readTextContent(const QXmlStreamAttributes &attributes, MvTextModel *item,
                                  bool normalize)
{
    return readTextDocument(attributes, item, normalize, TextBaseFormat::CursorAndFirstBlock);
}

bool MvIwbReader::readTextDocument(const QXmlStreamAttributes &attributes, MvTextModel *item,
                                   bool normalize, TextBaseFormat baseFormat)
{
    auto *document = new QTextDocument;
    document->setUndoRedoEnabled(false);
    if (item->isAreaStyle())
        document->setTextWidth(item->width());
    QTextCursor cursor(document);
    QTextBlockFormat blockFormat = cursor.blockFormat();
    blockFormat.setAlignment(Qt::AlignLeft);
    blockFormat.merge(parseBlockFormat(attributes));
    cursor.setBlockFormat(blockFormat);
    const bool firstBlockOnly = baseFormat == TextBaseFormat::FirstBlockOnly;
    QTextCharFormat charFormat = firstBlockOnly ? cursor.blockCharFormat() : cursor.charFormat();
    charFormat.setForeground(QBrush(Qt::black));
    charFormat.merge(parseCharFormat(attributes));
    if (!firstBlockOnly)
        cursor.setCharFormat(charFormat);
    cursor.setBlockCharFormat(charFormat);

    item->setFont(charFormat.font());
    item->setTextColor(charFormat.foreground().color());
    item->setAlignment(MvTextModel::Alignment(int(blockFormat.alignment() & Qt::AlignHorizontal_Mask)));

    PendingBlockFormats pending;
    startPendingLists();
    if (!readTextRuns(cursor, pending, normalize)) {
        delete document;
        return false;
    }
    for (auto it = pending.crbegin(); it != pending.crend(); ++it)
        it->run(cursor);
    applyPendingLists(document);
    delete textDocuments.take(item->objectName());
    textDocuments.insert(item->objectName(), document);
    return true;
}

bool MvIwbReader::readTextRuns(QTextCursor &cursor, PendingBlockFormats &pendingBlockFormats,
                               bool normalize)
{
    const bool checkNamespace = formatName == F::FormatName && !xmlReader->isStandaloneDocument();
    while (!shouldStop()) {
        switch (xmlReader->readNext()) {
        case QXmlStreamReader::EndElement:
        case QXmlStreamReader::EndDocument:
        case QXmlStreamReader::Invalid:
            return true;
        case QXmlStreamReader::Characters:
            if (xmlReader->isCDATA() || !normalize)
                cursor.insertText(xmlReader->text().toString());
            else
                cursor.insertText(normalizeSpace(xmlReader->text()));
            break;
        case QXmlStreamReader::EntityReference:
            cursor.insertText(xmlReader->text().toString());
            break;
        case QXmlStreamReader::StartElement: {
            if (checkNamespace && xmlReader->namespaceUri() != svgNamespace) {
                addWarning(QStringLiteral("unknown tag: %1").arg(xmlReader->qualifiedName()));
                skipElement();
                break;
            }
            const QStringView name = xmlReader->name();
            if (name == F::BreakElement) {
                cursor.insertBlock();
                skipElement();
                break;
            }
            if (name != F::SpanElement && name != F::AnchorElement) {
                addWarning(QStringLiteral("unexpected svg tag: %1").arg(xmlReader->qualifiedName()));
                skipElement();
                break;
            }
            const NestingGuard guard(m_depth);
            if (guard.tooDeep()) {
                addWarning(QStringLiteral("elements nested too deeply: %1")
                               .arg(xmlReader->qualifiedName()));
                skipElement();
                break;
            }
            const bool ok = name == F::SpanElement
                                ? readTextSpan(cursor, pendingBlockFormats, normalize)
                                : readTextAnchor(cursor, pendingBlockFormats, normalize);
            if (!ok)
                return false;
            break;
        }
        default:
            break;
        }
    }
    return true;
}

bool MvIwbReader::readTextSpan(QTextCursor &cursor, PendingBlockFormats &pendingBlockFormats,
                               bool normalize)
{
    const QXmlStreamAttributes attributes = xmlReader->attributes();
    const QTextCharFormat kept = cursor.charFormat();
    const QTextBlockFormat blockFormat = parseBlockFormat(attributes);
    const QTextCharFormat charFormat = runCharFormat(attributes);
    const int start = cursor.position();
    cursor.mergeCharFormat(charFormat);
    if (!readTextRuns(cursor, pendingBlockFormats, normalize))
        return false;
    const int end = cursor.position();
    cursor.setCharFormat(kept);
    if (blockFormat.propertyCount() > 0)
        pendingBlockFormats.append({start, end, blockFormat});
    // The own format carries a paragraph's list flags on its run rather than in a record, so a
    // list saved there comes back as a list.
    if (attributes.value(F::TypeAttr) == F::ListType)
        m_pendingLists.append({start, end, parseListFormat(attributes)});
    const QString id = attributes.value(F::IdAttr).toString();
    if (!id.isEmpty())
        tspanRanges.insert(id, {end, start, cursor.document()});
    return true;
}

bool MvIwbReader::readTextAnchor(QTextCursor &cursor, PendingBlockFormats &pendingBlockFormats,
                                 bool normalize)
{
    const QXmlStreamAttributes attributes = xmlReader->attributes();
    const QUrl target(readHref(attributes));
    const QTextCharFormat kept = cursor.charFormat();
    QTextCharFormat anchor;
    anchor.setAnchor(true);
    anchor.setAnchorHref(target.toString());
    cursor.mergeCharFormat(anchor);
    if (!readTextRuns(cursor, pendingBlockFormats, normalize))
        return false;
    cursor.setCharFormat(kept);
    return true;
}

// ---- records ------------------------------------------------------------------------------------

bool MvIwbReader::readMetaRecord()
{
    const QXmlStreamAttributes attributes = xmlReader->attributes();
    const QStringView name = attributes.value(F::NameAttr);
    const QString content = attributes.value(F::ContentAttr).toString();
    MvSceneModel *target = scene();
    const auto apply = [&] {
        if (name == F::MetaCreator)
            target->setCreator(content);
        else if (name == F::MetaOwner)
            target->setAuthor(content);
        else if (name == F::MetaDescription)
            target->setDescription(content);
    };
    // A scene already on show belongs to the main thread.
    const bool applied = isSceneOpened() ? runOnMainQueue(apply) : (apply(), true);
    skipElement();
    return applied;
}

namespace {

MvImageModel::FlipMode flipMode(QStringView name)
{
    static const QHash<QString, MvImageModel::FlipMode> table{
        {QStringLiteral("none"), MvImageModel::FlipNone},
        {QStringLiteral("horizontal"), MvImageModel::FlipHorizontal},
        {QStringLiteral("vertical"), MvImageModel::FlipVertical},
        {QStringLiteral("both"), MvImageModel::FlipBoth},
    };
    return table.value(name.toString(), MvImageModel::FlipNone);
}

bool boolAttribute(const QXmlStreamAttributes &attributes, QLatin1String name)
{
    return XS::toBool(QVariant(attributes.value(name).toString()));
}

} // namespace

bool MvIwbReader::readElementRecord()
{
    const QXmlStreamAttributes attributes = xmlReader->attributes();
    const QString ref = attributes.value(F::RefAttr).toString();
    MvItemModel *item = itemsById.value(ref);
    if (!item) {
        addWarning(QStringLiteral("unknown reference %1").arg(ref));
        skipElement();
        return true;
    }
    if (auto *image = qobject_cast<MvImageModel *>(item))
        image->setFlipMode(flipMode(attributes.value(F::FlipAttr)));
    if (auto *rect = qobject_cast<MvRectModel *>(item)) {
        rect->setIsRevealer(boolAttribute(attributes, F::RevealerAttr));
        if (boolAttribute(attributes, F::BackgroundAttr)) {
            removeBackgroundRect(ref, rect);
            skipElement();
            return true;
        }
    }
    if (auto *shape = qobject_cast<MvStrokeShapeModel *>(item)) {
        shape->setStartTip(MvStrokeShapeModel::LineTip(
            MvSvgValues::parseSvgLineTip(attributes.value(F::LineShapeStartAttr))));
        shape->setEndTip(MvStrokeShapeModel::LineTip(
            MvSvgValues::parseSvgLineTip(attributes.value(F::LineShapeEndAttr))));
    }
    if (auto *polyline = qobject_cast<MvPolylineModel *>(item)) {
        polyline->setIsFreehand(boolAttribute(attributes, F::FreehandAttr));
        const bool marker = boolAttribute(attributes, F::HighlightAttr);
        polyline->setIsMarker(marker);
        if (marker && polyline->lineColor().alpha() == 255)
            polyline->setLineColor(XS::blendColor(polyline->lineColor(), F::HighlightOpacity));
    }
    if (auto *text = qobject_cast<MvTextModel *>(item)) {
        if (attributes.hasAttribute(F::BackgroundFillAttr))
            text->setBackgroundColor(parseColor(attributes.value(F::BackgroundFillAttr)));
        if (attributes.hasAttribute(F::HighlightFillAttr))
            text->setHighlightColor(parseColor(attributes.value(F::HighlightFillAttr)));
        text->setIsEditable(!attributes.hasAttribute(F::EditableAttr)
                            || boolAttribute(attributes, F::EditableAttr));
        if (attributes.value(F::TypeAttr) == F::ListType && textDocuments.value(ref))
            applyWholeTextList(textDocuments.value(ref), attributes);
    }
    item->setIsLocked(boolAttribute(attributes, F::LockedAttr));
    item->setIsReplicable(boolAttribute(attributes, F::ReplicateAttr));
    skipElement();
    return true;
}

void MvIwbReader::removeBackgroundRect(const QString &ref, MvRectModel *rect)
{
    // The rectangle is the page's colour, not an item: no later record may reach it.
    itemsById.remove(ref);
    itemTransforms.remove(rect);
    for (QList<MvItemModel *> &targets : linkTargets)
        targets.removeAll(rect);
    m_pendingItems.removeIf([rect](const PendingItem &pending) { return pending.item == rect; });
    MvPageModel *page = m_itemPages.take(rect);
    const QColor colour = rect->fillColor();
    if (page)
        runOnMainQueue([page, colour] { page->setBackgroundColor(colour); });
    m_detachedItems.remove(rect);
    discardItem(rect);
}

void MvIwbReader::applyWholeTextList(QTextDocument *document, const QXmlStreamAttributes &attributes)
{
    const QTextListFormat listFormat = parseListFormat(attributes);
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::Start);
    const QTextCharFormat first = firstCharFormat(document->begin());
    const qreal pixelSize = first.font().pixelSize() > 0 ? first.font().pixelSize() : 0;
    const QTextCharFormat marker = markerFormat(first);
    QTextBlockFormat blockFormat;
    blockFormat.setTopMargin(pixelSize * 0.5);
    blockFormat.setLeftMargin(pixelSize);
    cursor.setBlockCharFormat(marker);
    cursor.mergeBlockFormat(blockFormat);
    QTextList *list = cursor.createList(listFormat);
    for (QTextBlock block = document->begin().next(); block.isValid(); block = block.next()) {
        QTextCursor blockCursor(block);
        blockCursor.setBlockCharFormat(marker);
        blockCursor.mergeBlockFormat(blockFormat);
        list->add(block);
    }
}

bool MvIwbReader::readGroupRecord()
{
    QList<MvItemModel *> members;
    while (xmlReader->readNextStartElement()) {
        if (shouldStop())
            return false;
        if (xmlReader->namespaceUri() != iwbNamespace || xmlReader->name() != F::ElementRecord) {
            addWarning(QStringLiteral("expect iwb:element but got %1").arg(xmlReader->qualifiedName()));
            skipElement();
            continue;
        }
        const QString ref = xmlReader->attributes().value(F::RefAttr).toString();
        readElementRecord();
        MvItemModel *item = itemsById.value(ref);
        // Naming one item twice does not make it two members.
        if (item && !members.contains(item))
            members.append(item);
    }
    if (members.isEmpty())
        return true;
    MvPageModel *page = pageOf(members.first());
    for (MvItemModel *member : std::as_const(members)) {
        if (pageOf(member) != page) {
            addWarning(QStringLiteral("grouped items must be in the same page"));
            return true;
        }
    }
    if (!addPendingGroup(members))
        addWarning(QStringLiteral("item can't be in multiple groups"));
    return true;
}

bool MvIwbReader::readLinkRecord()
{
    const QXmlStreamAttributes attributes = xmlReader->attributes();
    if (attributes.value(F::FileAttr) == F::ExternalFile) {
        const QList<MvItemModel *> items = linkTargets.value(attributes.value(F::RefAttr).toString());
        for (MvItemModel *item : items) {
            if (item->linkUrl().isRelative())
                item->setLinkUrl(m_documentUrl.resolved(item->linkUrl()));
        }
    }
    skipElement();
    return true;
}

bool MvIwbReader::readTspanRecord()
{
    const QXmlStreamAttributes attributes = xmlReader->attributes();
    const QString ref = attributes.value(F::RefAttr).toString();
    const TspanRange range = tspanRanges.value(ref);
    if (!range.document) {
        addWarning(QStringLiteral("tspan %1 not found").arg(ref));
        skipElement();
        return true;
    }
    QTextCursor cursor(range.document);
    const int last = range.document->characterCount() - 1;
    cursor.setPosition(qBound(0, range.start, last));
    cursor.setPosition(qBound(0, range.end, last), QTextCursor::KeepAnchor);
    if (attributes.hasAttribute(F::BackgroundFillAttr))
        cursor.mergeCharFormat(runCharFormat(attributes));
    if (attributes.value(F::TypeAttr) == F::ListType)
        joinList(cursor, parseListFormat(attributes));
    skipElement();
    return true;
}

void MvIwbReader::applyPendingLists(QTextDocument *document)
{
    // Only once the whole text exists: a paragraph started inside a list would join it.
    for (const PendingList &pending : std::as_const(m_pendingLists)) {
        QTextCursor paragraphs(document);
        paragraphs.setPosition(pending.start);
        paragraphs.setPosition(pending.end, QTextCursor::KeepAnchor);
        joinList(paragraphs, pending.format);
    }
    m_pendingLists.clear();
}

void MvIwbReader::joinList(QTextCursor cursor, const QTextListFormat &listFormat)
{
    cursor.setPosition(cursor.selectionStart());
    QTextCharFormat format = cursor.charFormat();
    const int pixelSize = qMax(0, format.font().pixelSize());
    format = markerFormat(format);
    QTextBlockFormat blockFormat;
    blockFormat.setTopMargin(pixelSize / 2);
    blockFormat.setLeftMargin(pixelSize);
    cursor.setBlockCharFormat(format);
    cursor.mergeBlockFormat(blockFormat);
    const QTextBlock previous = cursor.block().previous();
    QTextList *list = previous.isValid() ? previous.textList() : nullptr;
    if (list && sameListFormat(list->format(), listFormat))
        list->add(cursor.block());
    else
        cursor.createList(listFormat);
}

// ---- completion ---------------------------------------------------------------------------------

void MvIwbReader::onBeforeCompleted()
{
    // Items are filled while no page holds them, so no list or undo step sees a change from
    // this thread; they join their pages here, in document order.
    finishDeferredPoints();
    applyTextDocuments();
    applyTransforms();
    moveIntoPageFrames();
    dropItemPool();
    joinPendingItems();
    createPendingGroups();
    QList<MvPageModel *> pages;
    runOnMainQueue([&] { pages = scene()->pages()->items(); });
    renumberItems(pages);
}

void MvIwbReader::joinReadItems()
{
    finishDeferredPoints();
    applyTextDocuments();
    // Applied once: the documents and transforms of items that joined are done with.
    qDeleteAll(textDocuments);
    textDocuments.clear();
    applyTransforms();
    itemTransforms.clear();
    moveIntoPageFrames();
    QList<MvPageModel *> pages;
    for (const PendingItem &pending : std::as_const(m_pendingItems)) {
        if (pages.isEmpty() || pages.constLast() != pending.page)
            pages.append(pending.page);
    }
    joinPendingItems();
    createPendingGroups();
    renumberItems(pages);
}

void MvIwbReader::applyTextDocuments()
{
    for (auto it = textDocuments.cbegin(); it != textDocuments.cend(); ++it) {
        auto *item = qobject_cast<MvTextModel *>(itemsById.value(it.key()));
        if (!item)
            continue;
        QTextDocument *document = it.value();
        if (!item->size().isValid() || item->size().isEmpty())
            item->setSize(document->size(), true);
        const QTextBlock first = document->begin();
        const QTextBlockFormat paragraph = first.blockFormat();
        const QTextCharFormat character = firstCharFormat(first);
        if (isPlainText(document, paragraph, character)) {
            item->setIsRichText(false);
            item->setAlignment(MvTextModel::Alignment(int(paragraph.alignment() & 0x1f)));
            item->setFont(character.font());
            item->setTextColor(character.foreground().color());
            item->setText(document->toPlainText());
        } else {
            item->setIsRichText(true);
            item->setText(document->toHtml());
        }
    }
}

bool MvIwbReader::isPlainText(const QTextDocument *document, const QTextBlockFormat &paragraph,
                              const QTextCharFormat &character)
{
    bool isFirst = true;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next(), isFirst = false) {
        const int ranges = formatRangeCount(block);
        // An empty paragraph carries no text format to compare; the ones after it still count.
        if (ranges == 0)
            continue;
        if ((block.textList() && block.textList()->count() > 0) || ranges > 1)
            return false;
        if (!isFirst && (block.blockFormat() != paragraph || firstCharFormat(block) != character))
            return false;
    }
    return true;
}

void MvIwbReader::applyTransforms()
{
    for (auto it = itemsById.cbegin(); it != itemsById.cend(); ++it) {
        MvItemModel *item = it.value();
        const auto found = itemTransforms.constFind(item);
        if (!item || found == itemTransforms.cend())
            continue;
        const QTransform &transform = found.value();
        const double angle = qRadiansToDegrees(std::atan2(transform.m12(), transform.m11()));
        const QSizeF size = item->size();
        const QPointF centre = transform.map(item->position() + QPointF(size.width() / 2, size.height() / 2));
        item->setPosition(centre - QPointF(size.width() / 2, size.height() / 2));
        item->setRotation(angle + item->rotation());
    }
}

void MvIwbReader::moveIntoPageFrames()
{
    if (m_pageOrigins.isEmpty())
        return;
    for (const PendingItem &pending : std::as_const(m_pendingItems)) {
        const auto origin = m_pageOrigins.constFind(pending.page);
        if (origin != m_pageOrigins.cend())
            pending.item->setPosition(pending.item->position() - origin.value());
    }
}

void MvIwbReader::renumberItems(const QList<MvPageModel *> &pages)
{
    if (pages.isEmpty())
        return;
    // The pages are walked in hand-offs of bounded length that may span several small pages or
    // part of a large one.
    qsizetype pageIndex = 0;
    int itemIndex = -1; // -1: the page's bounding rectangle is still to be reset
    const qint64 budget = handOffMs();
    while (true) {
        bool done = false;
        const bool ran = runOnMainQueue([&] {
            QElapsedTimer clock;
            clock.start();
            while (pageIndex < pages.size()) {
                MvPageModel *page = pages.at(pageIndex);
                if (itemIndex < 0) {
                    page->resetBoundingRect();
                    itemIndex = 0;
                }
                MvItemModelList *items = page->items();
                for (; itemIndex < items->count(); ++itemIndex) {
                    items->at(itemIndex)->setZ(itemIndex);
                    if ((itemIndex & 63) == 63 && clock.elapsed() >= budget) {
                        ++itemIndex;
                        return;
                    }
                }
                ++pageIndex;
                itemIndex = -1;
                if (clock.elapsed() >= budget)
                    return;
            }
            done = true;
        });
        if (!ran || done)
            return;
    }
}
