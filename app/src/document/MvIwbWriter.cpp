/*
 * Turns a scene into the XML text of an IWB document and stores it together with the media it
 * uses. onStart() builds the whole text in memory through m_xml; the item writers put out SVG
 * elements at once and queue what belongs in the records as callbacks keyed by element id. After
 * the pages, writeRecords() runs those callbacks, so they capture their values by copy, and
 * itemId() has to give an item the same id both times. Media files met on the way get their entry
 * names from addMedia() and are copied last, once the text is stored. The ids, records and media
 * names gathered meanwhile belong to one save, and onReset() empties them.
 */
#include "MvIwbWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaEnum>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>

#include <algorithm>
#include <cmath>
#include <limits>

#include "MvCalligraphyModel.h"
#include "MvImageModel.h"
#include "MvIwbFormat.h"
#include "MvItemModelList.h"
#include "MvLineModel.h"
#include "MvModuleItem.h"
#include "MvOvalModel.h"
#include "MvPageModel.h"
#include "MvPolygonModel.h"
#include "MvPolylineModel.h"
#include "MvRectModel.h"
#include "MvSafePath.h"
#include "MvSceneModel.h"
#include "MvSvgValues.h"
#include "MvTextModel.h"
#include "MvVideoModel.h"
#include "XS.h"
#include "XXmlWriter.h"

namespace {

const QString ImagesFolder = MvIwbFormat::ImagesFolder;
const QString VideosFolder = MvIwbFormat::VideosFolder;
// Page content is written in the SVG namespace, references in the XLink one.
const QString SvgElementPrefix = QString(MvIwbFormat::SvgPrefix) + QLatin1Char(':');
// The prefix is part of the attribute name as plain text, so it has to be the one that
// writeDocument() declares for the XLink namespace.
const QString XlinkHref = QString(MvIwbFormat::XlinkPrefix) + QLatin1Char(':') + MvIwbFormat::HrefAttr;

// Rotations and radii this close to 0 are not written.
constexpr double NegligibleValue = MvIwbFormat::Epsilon;
// Renaming a clashing media entry gives up after this many tries and takes a unique name.
constexpr int MaxEntryRenames = 10000;

// Rich text from documents and peers must not make the writer read files or the network: a
// style sheet link to a device or a huge file would hang the save.
class ResourceFreeDocument : public QTextDocument
{
public:
    using QTextDocument::QTextDocument;

protected:
    // With an invalid value for every resource, a style sheet the HTML links to adds no formats;
    // only what the HTML string itself says shapes the text.
    QVariant loadResource(int, const QUrl &) override { return {}; }
};

// The properties of `common` that `other` does not hold with the same value are dropped:
// a property stays common only when every format has it, and has it equally.
void keepCommonProperties(QTextFormat &common, const QTextFormat &other)
{
    // The loop runs over a copy because clearProperty() changes `common` underneath it. For
    // example, bold at 16 px against bold at 20 px leaves only bold.
    const QMap<int, QVariant> properties = common.properties();
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        if (!other.hasProperty(it.key()) || other.property(it.key()) != it.value())
            common.clearProperty(it.key());
    }
}

// A style without a name here gives a null string; writeListAttributes() then still marks the text
// as a list but leaves the style type out.
QString listStyleText(int style)
{
    switch (style) {
    case QTextListFormat::ListDisc:
        return QStringLiteral("disc");
    case QTextListFormat::ListCircle:
        return QStringLiteral("circle");
    case QTextListFormat::ListSquare:
        return QStringLiteral("square");
    case QTextListFormat::ListDecimal:
        return QStringLiteral("decimal");
    case QTextListFormat::ListLowerAlpha:
        return QStringLiteral("lower-alpha");
    case QTextListFormat::ListUpperAlpha:
        return QStringLiteral("upper-alpha");
    case QTextListFormat::ListLowerRoman:
        return QStringLiteral("lower-roman");
    case QTextListFormat::ListUpperRoman:
        return QStringLiteral("upper-roman");
    default:
        return {};
    }
}

// Rounded half away from zero; sizes beyond the int range are clamped, non-finite ones are 0.
int roundedSize(double value)
{
    if (!std::isfinite(value))
        return 0;
    // The clamp has to come before the cast, since converting a double beyond the int range is
    // undefined. In range, 2.5 gives 3 and -2.5 gives -3.
    const double clamped = std::clamp(value, double(std::numeric_limits<int>::min()),
                                      double(std::numeric_limits<int>::max()));
    return int(std::round(clamped));
}

QString typeKey(int type)
{
    // valueToKey() gives null for a number that is no enumerator, so such a type is named by its
    // number instead.
    const char *key = QMetaEnum::fromType<MvModuleItem::Type>().valueToKey(type);
    return key ? QString::fromLatin1(key) : QString::number(type);
}

// The file a local URL names, for telling two media files apart.
QString sourceIdentity(const QUrl &url)
{
    // The canonical path resolves symbolic links, so two links to one file count as one source. It
    // is empty for a file that does not exist; the cleaned absolute path then still tells two
    // missing files apart.
    const QString path = url.toLocalFile();
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : canonical;
}

} // namespace

MvIwbWriter::MvIwbWriter(QObject *parent)
    : MvDocumentWriter(parent)
    , m_formatSuffix(MvIwbFormat::FileSuffix)
    , m_elementPrefix(SvgElementPrefix)
    , m_documentName(MvIwbFormat::ContentFile)
{
}

MvIwbWriter::~MvIwbWriter()
{
    // The job calls this class's virtual functions and uses its members, so it has to be over
    // before they are destroyed. Waiting in the base destructor would be too late.
    stopAndWait();
}

// ---- the job --------------------------------------------------------------------------------

void MvIwbWriter::onStart()
{
    const QString path = targetUrl().toLocalFile();
    // Only the target's suffix is put in lower case, so m_formatSuffix has to be lower case
    // itself, and without the dot, which suffix() leaves out.
    const QFileInfo target(path);
    if (!isFolderTarget() && target.suffix().toLower() == m_formatSuffix)
        openZip(target.absoluteFilePath());

    m_xml = std::make_unique<XXmlWriter>();
    m_xml->setAutoFormatting(true);
    writeDocument();
    const bool complete = !m_xml->hasError();
    // The error flag and the bytes are taken before the writer goes. From the reset on m_xml is
    // null, so nothing that writes XML may be called after it.
    const QByteArray text = m_xml->data();
    m_xml.reset();

    // The document is produced in full even when an error or a stop came in meanwhile; then
    // nothing is stored.
    if (shouldStop())
        return;
    if (!complete) {
        addError(QStringLiteral("can't write target file: ") + m_documentName);
        return;
    }
    // A document that was not stored fails the save (writeFile() mostly says why itself).
    if (!writeFile(m_documentName, text)) {
        // A stop also makes the store fail, but it is no error of the document and is not reported
        // as one.
        if (!shouldStop())
            addError(QStringLiteral("can't write target file: ") + m_documentName);
        return;
    }
    // addMedia() registers files while the text is being produced, so the list is complete only
    // now. A failed or stopped save returns above and copies nothing.
    copyFiles();
}

void MvIwbWriter::onReset()
{
    m_elementRecords.clear();
    m_spanRecords.clear();
    m_linkRecords.clear();
    m_mediaSources.clear();
    m_mediaEntries.clear();
    // Ids are kept by item address. An entry left from an earlier save could match a new item that
    // happens to live at the same address and give it a foreign id.
    m_itemIds.clear();
    m_usedItemIds.clear();
    // Derived classes drop the records they gather themselves here, together with the ones above.
    onRecordsCleared();
}

// Runs while the root's start tag is still open and the version attribute is yet to come, so an
// override may add attributes or namespaces but no child elements.
void MvIwbWriter::onDocumentStarted()
{
}

// Runs with the SVG content closed and the root still open, before writeRecords(). Records added
// here are therefore still written.
bool MvIwbWriter::onPagesWritten()
{
    return true;
}

void MvIwbWriter::onRecordsCleared()
{
}

// ---- document and pages ---------------------------------------------------------------------

void MvIwbWriter::writeDocument()
{
    XXmlWriter *out = m_xml.get();
    out->writeStartDocument();
    // Declared before the root so that they land on it.
    out->writeDefaultNamespace(MvIwbFormat::Namespace);
    out->writeNamespace(MvIwbFormat::SvgNamespace, MvIwbFormat::SvgPrefix);
    out->writeNamespace(MvIwbFormat::XlinkNamespace, MvIwbFormat::XlinkPrefix);
    out->writeStartElement(MvIwbFormat::RootElement);
    onDocumentStarted();
    // An attribute can only be added while the start tag is open, so this has to come before the
    // first child element, which may be a meta element.
    out->writeAttribute(MvIwbFormat::VersionAttr, MvIwbFormat::Version);

    MvSceneModel *model = scene();
    writeMeta(MvIwbFormat::MetaOwner, model->author());
    writeMeta(MvIwbFormat::MetaDescription, model->description());
    writeMeta(MvIwbFormat::MetaCreator, model->creator());

    writeStartElement(MvIwbFormat::SvgElement);
    writeAttribute(out, MvIwbFormat::WidthAttr, roundedSize(model->viewport().width()));
    writeAttribute(out, MvIwbFormat::HeightAttr, roundedSize(model->viewport().height()));
    // Width and height are the scene's viewport rounded to whole numbers, while the view box is
    // the page frame, the coordinates that the page backgrounds are written in.
    writeAttribute(out, MvIwbFormat::ViewBoxAttr, rectText(pageFrame()));
    writeStartElement(MvIwbFormat::PageSetElement);
    for (int i = 0; i < model->pageCount(); ++i)
        writePage(model->page(i));
    writeEndElement();
    writeEndElement();
    onPagesWritten();

    // Has to follow the pages: the item writers fill the element, span and link records while they
    // run.
    writeRecords();

    out->writeEndElement();
    out->writeEndDocument();
}

void MvIwbWriter::writeMeta(const QString &name, const QString &content)
{
    if (content.isEmpty())
        return;
    // Started on m_xml directly, without m_elementPrefix, so the element falls into the default
    // namespace declared on the root and not into that of the page content.
    m_xml->writeStartElement(MvIwbFormat::MetaElement);
    writeAttribute(m_xml.get(), MvIwbFormat::NameAttr, name);
    writeAttribute(m_xml.get(), MvIwbFormat::ContentAttr, content);
    m_xml->writeEndElement();
}

bool MvIwbWriter::writePage(MvPageModel *page)
{
    writeStartElement(MvIwbFormat::PageElement);
    writeAttribute(m_xml.get(), MvIwbFormat::IdAttr, page->objectName());
    // In SVG a later element is painted over an earlier one, so the colour goes first, the image
    // over it and the items on top of both.
    writeBackgroundRect(page);
    writeBackgroundImage(page);

    // Consecutive items with one link share one anchor.
    QUrl currentLink;
    for (MvItemModel *item : page->items()->toZOrderList(false)) {
        // An anchor is opened or closed only where the link changes. Items linked A, A, none, B
        // give one anchor around the first two, a bare item and an anchor for B. `currentLink`
        // starts empty, so leading items without a link open nothing.
        if (item->linkUrl() != currentLink) {
            if (!currentLink.isEmpty())
                writeEndElement();
            currentLink = item->linkUrl();
            if (!currentLink.isEmpty()) {
                writeStartElement(MvIwbFormat::AnchorElement);
                if (!currentLink.isRelative()) {
                    // An absolute link gets an id and a link record besides its href. One to a
                    // local file is first expressed relative to the target.
                    const QUrl link = currentLink.isLocalFile()
                                          ? XS::relativeUrl(currentLink, targetUrl())
                                          : currentLink;
                    const QString id = XS::makeUniqueName(true);
                    m_linkRecords.insert(id, link);
                    writeAttribute(m_xml.get(), MvIwbFormat::IdAttr, id);
                    writeHref(link.toString());
                } else {
                    // A link typed without a scheme is kept as the user wrote it.
                    writeHref(currentLink.toString());
                }
            }
        }
        writeItem(item);
    }
    // The loop closes an anchor only when a next item differs, so one that reaches the last item
    // is still open here.
    if (!currentLink.isEmpty())
        writeEndElement();
    writeEndElement();
    return true;
}

void MvIwbWriter::writeBackgroundRect(MvPageModel *page)
{
    const QColor color = page->backgroundColor();
    // A fully transparent background gets no rectangle at all.
    if (color.alpha() <= 0)
        return;
    // The rectangle stands for no item, so itemId() cannot supply its id. The record queued under
    // this id marks it as the page's background; without it, it would read as an ordinary
    // rectangle.
    const QString id = XS::makeUniqueName(true);
    const QRectF frame = pageFrame();
    writeStartElement(MvIwbFormat::RectElement);
    writeAttribute(m_xml.get(), MvIwbFormat::IdAttr, id);
    writeAttribute(m_xml.get(), MvIwbFormat::XAttr, frame.x());
    writeAttribute(m_xml.get(), MvIwbFormat::YAttr, frame.y());
    writeAttribute(m_xml.get(), MvIwbFormat::WidthAttr, frame.width());
    writeAttribute(m_xml.get(), MvIwbFormat::HeightAttr, frame.height());
    writeAttribute(m_xml.get(), MvIwbFormat::FillAttr, colorText(color));
    writeEndElement();
    addRecord(id, [this] { writeAttribute(m_xml.get(), MvIwbFormat::BackgroundAttr, true); });
}

void MvIwbWriter::writeBackgroundImage(MvPageModel *page)
{
    const QUrl url = page->backgroundImage();
    if (!url.isValid() || url.isEmpty())
        return;
    // A stand-in item that only lives while it is written.
    MvImageModel image;
    image.setType(MvModuleItem::TypeImage);
    image.setObjectName(XS::makeUniqueName(true));
    image.setUrl(url);
    // With an empty name mediaPath() uses the URL's own file name, so an image sky.png is asked
    // for as sky.png inside the images folder.
    image.setFileName(mediaPath(ImagesFolder, QString(), url));
    image.setSize(pageFrame().size(), false);
    image.setPosition(QPointF(0, 0));
    writeImage(&image);
    // The next page's stand-in may live at the same address; its id stays taken.
    m_itemIds.remove(&image);
}

// An item that is left out is no failure: invalid content is skipped silently, an unsupported kind
// with a warning, and both give true. writePage() does not look at the result, so an item writer
// that fails has to report it through addError().
bool MvIwbWriter::writeItem(MvItemModel *item)
{
    if (!item->isContentValid())
        return true;
    if (!holdsType(item->type())) {
        addWarning(QStringLiteral("unsupported item type: %1").arg(typeKey(item->type())));
        return true;
    }
    switch (item->type()) {
    case MvModuleItem::TypePolyline:
        return writePolyline(item);
    case MvModuleItem::TypePolygon:
        return writePolygon(item);
    case MvModuleItem::TypeLine:
        return writeLine(item);
    case MvModuleItem::TypeRect:
        return writeRect(item);
    case MvModuleItem::TypeOval:
        return writeOval(item);
    case MvModuleItem::TypeText:
        return writeText(item, false, false);
    case MvModuleItem::TypeVideo:
        return writeVideo(item);
    case MvModuleItem::TypeImage:
        return writeImage(item);
    case MvModuleItem::TypeCalligraphy:
        return writeCalligraphy(item);
    default:
        // holdsType() names the kinds of this switch; a kind added there only is left out.
        addWarning(QStringLiteral("unsupported item type: %1").arg(typeKey(item->type())));
        return true;
    }
}

// Has to agree with what writeItem() puts out: writeGroupRecords() names a member only when its
// kind is written according to this.
bool MvIwbWriter::isWrittenType(int type) const
{
    return holdsType(type);
}

QStringList MvIwbWriter::leftOutKinds(const MvSceneModel *scene)
{
    // A set, because each kind is listed once however many items have it. A null scene ends the
    // loop at once and gives an empty list.
    QSet<int> found;
    for (int p = 0; scene && p < scene->pageCount(); ++p) {
        const MvItemModelList *items = scene->page(p)->items();
        for (int i = 0; i < items->count(); ++i) {
            const MvItemModel *item = items->at(i);
            if (item->isContentValid() && item->type() != MvModuleItem::TypeNone
                && !holdsType(item->type()))
                found.insert(item->type());
        }
    }
    // QSet has no defined order, so the kinds are sorted by number to give the same list each
    // time.
    QList<int> types(found.cbegin(), found.cend());
    std::sort(types.begin(), types.end());
    QStringList kinds;
    for (const int type : std::as_const(types))
        kinds.append(typeKey(type));
    return kinds;
}

// The kinds here and the cases in writeItem() have to be kept in step. Calligraphy counts as held
// although it goes out as a polygon.
bool MvIwbWriter::holdsType(int type)
{
    switch (type) {
    case MvModuleItem::TypePolyline:
    case MvModuleItem::TypeCalligraphy:
    case MvModuleItem::TypePolygon:
    case MvModuleItem::TypeLine:
    case MvModuleItem::TypeRect:
    case MvModuleItem::TypeOval:
    case MvModuleItem::TypeText:
    case MvModuleItem::TypeVideo:
    case MvModuleItem::TypeImage:
        return true;
    default:
        return false;
    }
}

// An empty result means no flip, and writeImage() then adds no record.
QString MvIwbWriter::flipText(int flip)
{
    switch (flip) {
    case MvImageModel::FlipHorizontal:
        return QStringLiteral("horizontal");
    case MvImageModel::FlipVertical:
        return QStringLiteral("vertical");
    case MvImageModel::FlipBoth:
        return QStringLiteral("both");
    default:
        return {};
    }
}

// ---- item writers ---------------------------------------------------------------------------

bool MvIwbWriter::writePolyline(MvItemModel *item)
{
    auto *model = qobject_cast<MvPolylineModel *>(item);
    if (!model) {
        addError(QStringLiteral("invalid polyline model"));
        return false;
    }
    writeStartElement(MvIwbFormat::PolylineElement);
    // No x, y, width or height: the points themselves carry the place and the size.
    writeStrokeShapeAttributes(model, true);
    writePointsAttribute(model, model->points()->polygon());
    // Freehand and marker are not written on the polyline but queued under its id, and come out on
    // its element record after the pages.
    if (model->isFreehand())
        addItemRecord(model, [this] { writeAttribute(m_xml.get(), MvIwbFormat::FreehandAttr, true); });
    if (model->isMarker())
        addItemRecord(model, [this] { writeAttribute(m_xml.get(), MvIwbFormat::HighlightAttr, true); });
    writeEndElement();
    return true;
}

bool MvIwbWriter::writePolygon(MvItemModel *item)
{
    auto *model = qobject_cast<MvPolygonModel *>(item);
    if (!model) {
        addError(QStringLiteral("invalid polygon model"));
        return false;
    }
    writeStartElement(MvIwbFormat::PolygonElement);
    // Called without geometry for the same reason as in writePolyline(): the points say where the
    // polygon lies.
    writeFillAttributes(model, false);
    writePointsAttribute(model, model->points()->polygon());
    writeEndElement();
    return true;
}

bool MvIwbWriter::writeCalligraphy(MvItemModel *item)
{
    auto *model = qobject_cast<MvCalligraphyModel *>(item);
    if (!model) {
        addError(QStringLiteral("invalid calligraphy model"));
        return false;
    }
    // IWB has no brush stroke: its outline goes out as a polygon filled with the brush's
    // colour, which every IWB reader draws.
    const QPolygonF outline = outlinePolygon(
        MvCalligraphyModel::outline(model->points()->polygon(), model->radiuses()));
    // Fewer than three corners enclose nothing, so the stroke is left out, and that is no error.
    if (outline.size() < 3)
        return true;
    writeStartElement(MvIwbFormat::PolygonElement);
    // Only the common attributes are written, no stroke: the brush's line colour becomes the fill
    // below, and an outline as well would make the stroke thicker.
    writeCommonAttributes(model, false, true);
    const QColor color = model->lineColor();
    // An alpha of 0 has to be said as "none", because SVG fills a shape in black when it names no
    // fill.
    if (color.alpha() < 1) {
        writeAttribute(m_xml.get(), MvIwbFormat::FillAttr, "none");
    } else {
        writeAttribute(m_xml.get(), MvIwbFormat::FillAttr, colorText(color));
        if (color.alpha() != 255)
            writeAttribute(m_xml.get(), MvIwbFormat::FillOpacityAttr, percentText(color.alphaF()));
    }
    writePointsAttribute(model, outline);
    writeEndElement();
    return true;
}

QPolygonF MvIwbWriter::outlinePolygon(const QPainterPath &path)
{
    // The merged outline: one ring around each separate part, one around each hole.
    const QList<QPolygonF> rings = path.simplified().toSubpathPolygons();
    QList<QPolygonF> kept;
    for (QPolygonF ring : rings) {
        // A closed ring repeats its first point at the end. That point is dropped so that each
        // corner counts once: a triangle comes as four points and is kept as three.
        if (ring.size() > 1 && ring.isClosed())
            ring.removeLast();
        if (ring.size() >= 3)
            kept.append(ring);
    }
    if (kept.isEmpty())
        return {};
    // Rings inside an odd number of others are holes. Outer rings turn one way and holes the
    // other, so the polygon fills the same under the non-zero and the even-odd rule.
    for (qsizetype i = 0; i < kept.size(); ++i) {
        // The rings of a simplified path do not cross, so one point of a ring tells whether all of
        // it lies inside another. For a ring-shaped stroke with a dot in its middle the depths are
        // 0 for the outside, 1 for the hole and 2 for the dot.
        int depth = 0;
        for (qsizetype j = 0; j < kept.size(); ++j) {
            if (i != j && kept.at(j).containsPoint(kept.at(i).first(), Qt::OddEvenFill))
                ++depth;
        }
        // Even depths get a positive area and odd ones a negative one. A hole at depth 1 with area
        // +100 compares true with false, which differ, so it is reversed to -100.
        if ((signedArea(kept.at(i)) > 0) != (depth % 2 == 0))
            std::reverse(kept[i].begin(), kept[i].end());
    }
    // One polygon: the first ring, then each other ring reached from the first ring's start
    // and left back to it along the same line, so the connecting lines enclose nothing.
    const QPointF anchor = kept.first().first();
    QPolygonF polygon = kept.first();
    for (qsizetype i = 1; i < kept.size(); ++i) {
        // Goes from the anchor to the ring, around it, back to its first point, and the next pass
        // or the last line returns to the anchor. With corners A0 to A3 and a hole B0 to B3 the
        // result is A0 A1 A2 A3, A0, B0 B1 B2 B3, B0, A0: eleven points.
        polygon << anchor << kept.at(i) << kept.at(i).first();
    }
    // The way back from the last ring. A single ring needs none, since a polygon closes itself.
    if (kept.size() > 1)
        polygon << anchor;
    return polygon;
}

double MvIwbWriter::signedArea(const QPolygonF &ring)
{
    // The shoelace formula; the modulo joins the last corner to the first. For (0,0), (10,0),
    // (10,10), (0,10) the terms are 0, 100, 100, 0, so the area is 100. With y pointing down, a
    // positive area means clockwise on the screen.
    double twice = 0;
    for (qsizetype i = 0; i < ring.size(); ++i) {
        const QPointF &a = ring.at(i);
        const QPointF &b = ring.at((i + 1) % ring.size());
        twice += a.x() * b.y() - b.x() * a.y();
    }
    return twice / 2;
}

bool MvIwbWriter::writeLine(MvItemModel *item)
{
    auto *model = qobject_cast<MvLineModel *>(item);
    if (!model) {
        addError(QStringLiteral("invalid line model"));
        return false;
    }
    writeStartElement(MvIwbFormat::LineElement);
    // Neither geometry nor a transform goes out for a line; its two end points alone say where it
    // lies.
    writeStrokeShapeAttributes(model, false);
    writeAttribute(m_xml.get(), MvIwbFormat::X1Attr, model->startPoint().x());
    writeAttribute(m_xml.get(), MvIwbFormat::Y1Attr, model->startPoint().y());
    writeAttribute(m_xml.get(), MvIwbFormat::X2Attr, model->endPoint().x());
    writeAttribute(m_xml.get(), MvIwbFormat::Y2Attr, model->endPoint().y());
    writeEndElement();
    return true;
}

bool MvIwbWriter::writeRect(MvItemModel *item)
{
    auto *model = qobject_cast<MvRectModel *>(item);
    if (!model) {
        addError(QStringLiteral("invalid rect model"));
        return false;
    }
    writeStartElement(MvIwbFormat::RectElement);
    writeFillAttributes(model, true);
    if (std::abs(model->cornerRadius()) > NegligibleValue)
        writeAttribute(m_xml.get(), MvIwbFormat::RxAttr, model->cornerRadius());
    if (model->isRevealer())
        addItemRecord(model, [this] { writeAttribute(m_xml.get(), MvIwbFormat::RevealerAttr, true); });
    writeEndElement();
    return true;
}

bool MvIwbWriter::writeOval(MvItemModel *item)
{
    auto *model = qobject_cast<MvOvalModel *>(item);
    if (!model) {
        addError(QStringLiteral("invalid oval model"));
        return false;
    }
    // The element needs centre and radii where the model has a corner and a size: x 10 and width
    // 40 give cx 30 and a radius of 20.
    const double a = model->width() / 2;
    const double b = model->height() / 2;
    const bool circle = qFuzzyCompare(a, b);
    writeStartElement(circle ? MvIwbFormat::CircleElement : MvIwbFormat::EllipseElement);
    // Without geometry, because circle and ellipse take their place from cx, cy and the radii
    // below.
    writeFillAttributes(model, false);
    writeAttribute(m_xml.get(), MvIwbFormat::CxAttr, model->x() + a);
    writeAttribute(m_xml.get(), MvIwbFormat::CyAttr, model->y() + b);
    if (circle) {
        writeAttribute(m_xml.get(), MvIwbFormat::RAttr, a);
    } else {
        writeAttribute(m_xml.get(), MvIwbFormat::RxAttr, a);
        writeAttribute(m_xml.get(), MvIwbFormat::RyAttr, b);
    }
    writeEndElement();
    return true;
}

bool MvIwbWriter::writeText(MvItemModel *item, bool forceArea, bool spans)
{
    auto *model = qobject_cast<MvTextModel *>(item);
    if (!model) {
        addError(QStringLiteral("invalid text model"));
        return false;
    }
    // Only the area element gets the alignment further down, so any text that is not aligned left
    // has to be an area even when its style is not.
    const bool area = forceArea || model->isAreaStyle() || model->alignment() != MvTextModel::AlignLeft;
    writeStartElement(area ? MvIwbFormat::TextAreaElement : MvIwbFormat::TextElement);
    writeCommonAttributes(model, area, true);

    const QColor highlight = model->highlightColor();
    if (highlight.alpha() > 0) {
        const QString text = colorText(highlight);
        // The text is captured by value: the callback runs in writeRecords(), long after this
        // function's locals are gone.
        addItemRecord(model, [this, text] {
            writeAttribute(m_xml.get(), MvIwbFormat::HighlightFillAttr, text);
        });
    }
    // Only the exception is recorded; a text without this record counts as editable.
    if (!model->isEditable())
        addItemRecord(model, [this] { writeAttribute(m_xml.get(), MvIwbFormat::EditableAttr, false); });

    QTextBlockFormat blockFormat;
    if (area) {
        blockFormat.setAlignment(Qt::Alignment(QFlag(int(model->alignment()))));
    } else {
        writeAttribute(m_xml.get(), MvIwbFormat::XAttr, model->x());
        writeAttribute(m_xml.get(), MvIwbFormat::YAttr, model->y());
    }
    QTextCharFormat charFormat;
    charFormat.setForeground(model->textColor());
    // hasBackground() asks whether the property is there, not whether it can be seen, so a
    // transparent background must not be set at all.
    if (model->backgroundColor().alpha() > 0)
        charFormat.setBackground(model->backgroundColor());
    // Sets every font property, including those at their default. writeCharAttributes() then
    // leaves normal stretch, style and weight out at element level.
    charFormat.setFont(model->font(), QTextCharFormat::FontPropertiesAll);

    // No white space may be added inside the text.
    m_xml->setAutoFormatting(false);
    const bool ok = model->isRichText() ? writeRichText(model, blockFormat, charFormat, spans)
                                        : writePlainText(model, blockFormat, charFormat, spans);
    writeEndElement();
    // Only after the end tag, so that no line break or indentation slips into the text, while the
    // elements that follow are laid out again.
    m_xml->setAutoFormatting(true);
    return ok;
}

bool MvIwbWriter::writeVideo(MvItemModel *item)
{
    auto *model = qobject_cast<MvVideoModel *>(item);
    if (!model) {
        addError(QStringLiteral("invalid video model"));
        return false;
    }
    writeStartElement(MvIwbFormat::VideoElement);
    writeCommonAttributes(model, true, true);
    // The title goes out only where elements carry no prefix; with the SVG prefix that the
    // constructor sets it is left out.
    if (m_elementPrefix.isEmpty())
        writeAttribute(m_xml.get(), MvIwbFormat::TitleAttr, model->title());
    writeMediaReference(VideosFolder, model->fileName(), model->url());
    writeEndElement();
    return true;
}

bool MvIwbWriter::writeImage(MvItemModel *item)
{
    auto *model = qobject_cast<MvImageModel *>(item);
    if (!model) {
        addError(QStringLiteral("invalid image model"));
        return false;
    }
    writeStartElement(MvIwbFormat::ImageElement);
    // An image placed by position writes its geometry unchanged through the common attributes.
    // Otherwise they leave it out and the scaled values below take its place, so x and y are never
    // written twice.
    const bool byPosition = model->postureMode() == MvImageModel::PostureByPosition;
    writeCommonAttributes(model, byPosition, true);
    if (!byPosition) {
        // Scaled from the viewport into the page frame; a viewport without a usable width
        // leaves the geometry as it is.
        const double viewportWidth = scene() ? scene()->viewport().width() : 0.0;
        // The one factor, taken from the widths, also scales y and height, which keeps the
        // proportions. With a page frame 800 wide and a viewport 1600 wide k is 0.5, and x 100
        // goes out as 50.
        const double k = (std::isfinite(viewportWidth) && viewportWidth > 0)
                             ? pageFrame().width() / viewportWidth
                             : 1.0;
        writeAttribute(m_xml.get(), MvIwbFormat::XAttr, k * model->x());
        writeAttribute(m_xml.get(), MvIwbFormat::YAttr, k * model->y());
        writeAttribute(m_xml.get(), MvIwbFormat::WidthAttr, k * model->width());
        writeAttribute(m_xml.get(), MvIwbFormat::HeightAttr, k * model->height());
    }
    if (!qFuzzyCompare(model->opacity(), 1.0))
        writeAttribute(m_xml.get(), MvIwbFormat::FillOpacityAttr, model->opacity());
    const QString flip = flipText(model->flipMode());
    if (!flip.isEmpty())
        addItemRecord(model, [this, flip] { writeAttribute(m_xml.get(), MvIwbFormat::FlipAttr, flip); });
    writeMediaReference(ImagesFolder, model->fileName(), model->url());
    writeEndElement();
    return true;
}

// ---- attributes -----------------------------------------------------------------------------

bool MvIwbWriter::writeCommonAttributes(MvItemModel *item, bool withGeometry, bool withTransform)
{
    XXmlWriter *out = m_xml.get();
    // Usually the call that settles the item's id. Records and groups ask itemId() later and have
    // to name this same one.
    writeAttribute(out, MvIwbFormat::IdAttr, itemId(item));
    if (withGeometry) {
        writeAttribute(out, MvIwbFormat::XAttr, item->x());
        writeAttribute(out, MvIwbFormat::YAttr, item->y());
        writeAttribute(out, MvIwbFormat::WidthAttr, item->width());
        writeAttribute(out, MvIwbFormat::HeightAttr, item->height());
    }
    // The rotation turns about the centre of the bounding rectangle; one that is practically 0 is
    // left out, and a reader then sees no transform.
    if (withTransform && std::abs(item->rotation()) > NegligibleValue)
        writeAttribute(out, MvIwbFormat::TransformAttr,
                       rotateText(item->rotation(), item->boundingRect()));
    // Flags are recorded only when set, so an item without any gets no element record of its own.
    if (item->isLocked())
        addItemRecord(item, [this] { writeAttribute(m_xml.get(), MvIwbFormat::LockedAttr, true); });
    if (item->isReplicable())
        addItemRecord(item, [this] { writeAttribute(m_xml.get(), MvIwbFormat::ReplicateAttr, true); });
    return true;
}

bool MvIwbWriter::writeStrokeAttributes(MvShapeModel *shape, bool withGeometry, bool withTransform)
{
    if (!writeCommonAttributes(shape, withGeometry, withTransform))
        return false;
    const QColor color = shape->lineColor();
    const double width = shape->lineWidth();
    // Written as a negation so that a width that is not a number is caught too. Without a stroke
    // attribute SVG draws no outline. The result is still true, since the caller has the fill to
    // write.
    if (!(width > 0) || color.alpha() <= 0)
        return true;
    XXmlWriter *out = m_xml.get();
    writeAttribute(out, MvIwbFormat::StrokeAttr, colorText(color));
    writeAttribute(out, MvIwbFormat::StrokeWidthAttr, width);
    if (color.alpha() != 255)
        writeAttribute(out, MvIwbFormat::StrokeOpacityAttr, percentText(color.alphaF()));
    // A flat cap and a miter join are the SVG defaults and are left out.
    if (shape->lineCap() != MvShapeModel::LineCapFlat)
        writeAttribute(out, MvIwbFormat::StrokeLineCapAttr, MvSvgValues::toSvgLineCap(shape->lineCap()));
    if (shape->lineJoin() != MvShapeModel::LineJoinMiter)
        writeAttribute(out, MvIwbFormat::StrokeLineJoinAttr,
                       MvSvgValues::toSvgLineJoin(shape->lineJoin()));
    const QList<qreal> pattern = shape->dashPattern();
    if (!pattern.isEmpty()) {
        // The model's dash lengths are multiples of the line width while SVG wants plain lengths:
        // the pattern 3, 2 at width 4 goes out as 12,8.
        QList<qreal> dashes;
        dashes.reserve(pattern.size());
        for (const qreal entry : pattern)
            dashes.append(entry * width);
        writeAttribute(out, MvIwbFormat::StrokeDashArrayAttr, numberListText(dashes, QStringLiteral(",")));
    }
    return true;
}

bool MvIwbWriter::writeStrokeShapeAttributes(MvStrokeShapeModel *shape, bool withTransform)
{
    if (!writeStrokeAttributes(shape, false, withTransform))
        return false;
    // Line tips go into records under the shape's id. lineTipText() is empty for a plain end,
    // which adds nothing.
    const QString start = lineTipText(shape->startTip());
    if (!start.isEmpty())
        addItemRecord(shape, [this, start] {
            writeAttribute(m_xml.get(), MvIwbFormat::LineShapeStartAttr, start);
        });
    const QString end = lineTipText(shape->endTip());
    if (!end.isEmpty())
        addItemRecord(shape, [this, end] {
            writeAttribute(m_xml.get(), MvIwbFormat::LineShapeEndAttr, end);
        });
    return true;
}

bool MvIwbWriter::writeFillAttributes(MvSolidShapeModel *shape, bool withGeometry)
{
    if (!writeStrokeAttributes(shape, withGeometry, true))
        return false;
    const QColor fill = shape->fillColor();
    // The fill has to be named even when there is none: SVG paints a shape without the attribute
    // black.
    if (fill.alpha() < 1) {
        writeAttribute(m_xml.get(), MvIwbFormat::FillAttr, "none");
        return true;
    }
    writeAttribute(m_xml.get(), MvIwbFormat::FillAttr, colorText(fill));
    if (fill.alpha() != 255)
        writeAttribute(m_xml.get(), MvIwbFormat::FillOpacityAttr, percentText(fill.alphaF()));
    return true;
}

// The item's position goes in with the points because these elements are written without x and y.
bool MvIwbWriter::writePointsAttribute(MvItemModel *item, const QPolygonF &points)
{
    // Numbers only: nothing to clean.
    m_xml->writeAttribute(MvIwbFormat::PointsAttr, MvSvgValues::toSvgPoints(points, item->position()));
    return true;
}

void MvIwbWriter::writeHref(const QString &reference)
{
    writeAttribute(m_xml.get(), XlinkHref, reference);
}

QString MvIwbWriter::colorText(const QColor &color) const
{
    return MvSvgValues::toSvgColor(color, true);
}

// ---- text attributes ------------------------------------------------------------------------

bool MvIwbWriter::writeCharAttributes(const QTextFormat &format, bool elementLevel)
{
    XXmlWriter *out = m_xml.get();
    if (format.hasProperty(QTextFormat::ForegroundBrush))
        writeAttribute(out, MvIwbFormat::FillAttr, colorText(format.brushProperty(QTextFormat::ForegroundBrush).color()));

    // The list of families goes before the single family property, and only the first family is
    // written.
    QStringList families = format.property(QTextFormat::FontFamilies).toStringList();
    if (families.isEmpty() && format.hasProperty(QTextFormat::FontFamily))
        families.append(format.stringProperty(QTextFormat::FontFamily));
    if (!families.isEmpty() && !families.first().isEmpty())
        writeAttribute(out, MvIwbFormat::FontFamilyAttr, families.first());

    // The pixel size itself: a size that went through a division could read back one less.
    if (format.hasProperty(QTextFormat::FontPixelSize))
        writeAttribute(out, MvIwbFormat::FontSizeAttr, format.intProperty(QTextFormat::FontPixelSize));

    if (format.hasProperty(QTextFormat::FontStretch)) {
        // Both 100 and 0 count as unstretched; 0 is Qt's value for "any stretch".
        const int stretch = format.intProperty(QTextFormat::FontStretch);
        if (!elementLevel || (stretch != 100 && stretch != 0))
            writeAttribute(out, MvIwbFormat::FontStretchAttr, MvSvgValues::toSvgFontStretch(stretch));
    }
    if (format.hasProperty(QTextFormat::FontItalic)) {
        if (format.boolProperty(QTextFormat::FontItalic))
            writeAttribute(out, MvIwbFormat::FontStyleAttr, "italic");
        else if (!elementLevel)
            writeAttribute(out, MvIwbFormat::FontStyleAttr, "normal");
    }
    if (format.hasProperty(QTextFormat::FontWeight)) {
        const int weight = format.intProperty(QTextFormat::FontWeight);
        if (!elementLevel || weight != 400)
            writeAttribute(out, MvIwbFormat::FontWeightAttr, MvSvgValues::toSvgFontWeight(weight));
    }

    const QTextCharFormat charFormat = format.toCharFormat();
    // SVG has one attribute for all the lines, so they are joined: an underlined and struck out
    // text gives "underline line-through".
    QStringList decorations;
    if (charFormat.fontUnderline())
        decorations.append(QStringLiteral("underline"));
    if (charFormat.fontOverline())
        decorations.append(QStringLiteral("overline"));
    if (charFormat.fontStrikeOut())
        decorations.append(QStringLiteral("line-through"));
    if (!decorations.isEmpty())
        writeAttribute(out, MvIwbFormat::TextDecorationAttr, decorations.join(QLatin1Char(' ')));
    return true;
}

bool MvIwbWriter::writeBlockAttributes(const QTextFormat &format, bool elementLevel)
{
    if (!format.hasProperty(QTextFormat::BlockAlignment))
        return true;
    // The mask keeps the horizontal alignment flags only. With a vertical flag left in, a left
    // aligned paragraph would not compare equal to Qt::AlignLeft.
    const int alignment = format.intProperty(QTextFormat::BlockAlignment) & 0x1f;
    if (!elementLevel || alignment != Qt::AlignLeft)
        writeAttribute(m_xml.get(), MvIwbFormat::TextAlignAttr, MvSvgValues::toSvgTextAlign(alignment));
    return true;
}

bool MvIwbWriter::hasBackground(const QTextFormat &format)
{
    // Presence alone counts, whatever the colour, so a format that should have no background must
    // not hold the property.
    return format.hasProperty(QTextFormat::BackgroundBrush);
}

bool MvIwbWriter::writeBackgroundAttribute(const QTextFormat &format)
{
    // Run here from queued callbacks, when a record element is open, so the attribute lands on the
    // record and not on the text.
    if (hasBackground(format))
        writeAttribute(m_xml.get(), MvIwbFormat::BackgroundFillAttr,
                       colorText(format.brushProperty(QTextFormat::BackgroundBrush).color()));
    return true;
}

bool MvIwbWriter::writeListAttributes(const QTextFormat &format)
{
    // An absent property reads as 0, which is also the undefined style; neither makes a list.
    const int style = format.intProperty(QTextFormat::ListStyle);
    if (!format.hasProperty(QTextFormat::ListStyle) || style == 0)
        return true;
    XXmlWriter *out = m_xml.get();
    writeAttribute(out, MvIwbFormat::TypeAttr, QString(MvIwbFormat::ListType));
    // A list style without a name still counts as a list: its type is written above and only the
    // style's name is left out.
    const QString name = listStyleText(style);
    if (!name.isEmpty())
        writeAttribute(out, MvIwbFormat::ListStyleTypeAttr, name);
    if (format.hasProperty(QTextFormat::ForegroundBrush))
        writeAttribute(out, MvIwbFormat::ListStyleTypeFillAttr,
                       colorText(format.brushProperty(QTextFormat::ForegroundBrush).color()));
    return true;
}

// ---- text content ---------------------------------------------------------------------------

bool MvIwbWriter::writePlainText(MvTextModel *item, const QTextBlockFormat &blockFormat,
                                 const QTextCharFormat &charFormat, bool spans)
{
    // All attributes have to be out before the first character or break, since those close the
    // start tag.
    writeCharAttributes(charFormat, true);
    writeBlockAttributes(blockFormat, true);
    if (hasBackground(charFormat)) {
        // `charFormat` is a reference to a local of writeText(), which is gone when the callback
        // runs, so the callback keeps its own copy.
        const QTextFormat copy = charFormat;
        addItemRecord(item, [this, copy] { writeBackgroundAttribute(copy); });
    }
    const QString text = item->text();
    if (text.isEmpty())
        return true;
    // Lines become text parted by break elements. "a\nb\n" splits into "a", "b" and "", and gives
    // a, break, b, break.
    const QStringList lines = text.split(QLatin1Char('\n'));
    bool ok = true;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            writeEmptyElement(MvIwbFormat::BreakElement);
        // A text ending in a line feed ends with the break, not with an empty line.
        if (i > 0 && i + 1 == lines.size() && lines.at(i).isEmpty())
            break;
        if (spans)
            writeStartElement(MvIwbFormat::SpanElement);
        // The write stands before `ok` in the condition, so the remaining lines go out even after
        // one has failed.
        ok = writeCharacters(lines.at(i)) && ok;
        if (spans)
            writeEndElement();
    }
    return ok;
}

bool MvIwbWriter::writeRichText(MvTextModel *item, const QTextBlockFormat &blockFormat,
                                const QTextCharFormat &charFormat, bool spans)
{
    ResourceFreeDocument document;
    document.setHtml(item->text());

    // What every block and every fragment has, equally, is said once on the element; a
    // fragment without a property keeps it from being common, so nothing that only some of
    // the text has spreads to the rest on reading.
    QTextFormat commonBlock;
    // A first pass finds what all the text shares and a second one writes it. Bold red followed by
    // bold blue gives a bold element whose parts name only their colours.
    QTextFormat commonChar;
    bool firstBlock = true;
    bool firstFragment = true;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // The first block seeds the common format as a whole, since starting from an empty one
        // would leave nothing in common. The first fragment does the same for the characters.
        if (firstBlock) {
            commonBlock = block.blockFormat();
            firstBlock = false;
        } else {
            keepCommonProperties(commonBlock, block.blockFormat());
        }
        // An empty paragraph has no fragments, so it does not narrow the common character format.
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            if (firstFragment) {
                commonChar = fragment.charFormat();
                firstFragment = false;
            } else {
                keepCommonProperties(commonChar, fragment.charFormat());
            }
        }
    }

    QTextBlockFormat elementBlock = blockFormat;
    // On merging, what the HTML says everywhere wins over the item's own setting, which fills in
    // only what the HTML leaves open.
    elementBlock.merge(commonBlock);
    QTextCharFormat elementChar = charFormat;
    elementChar.merge(commonChar);

    writeCharAttributes(elementChar, true);
    writeBlockAttributes(elementBlock, true);
    if (hasBackground(elementChar)) {
        const QTextFormat copy = elementChar;
        addItemRecord(item, [this, copy] { writeBackgroundAttribute(copy); });
    }
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Breaks stand between paragraphs only, so three paragraphs have two.
        if (block != document.begin())
            writeEmptyElement(MvIwbFormat::BreakElement);
        writeTextBlock(block, elementBlock, elementChar, spans);
    }
    // False only after a stop, in which case onStart() stores nothing.
    return !shouldStop();
}

bool MvIwbWriter::writeTextBlock(const QTextBlock &block, const QTextBlockFormat &blockFormat,
                                 const QTextCharFormat &charFormat, bool spans)
{
    // An empty paragraph writes nothing here; its line comes from the break elements that
    // writeRichText() puts around it.
    const QList<QTextLayout::FormatRange> ranges = block.textFormats();
    if (ranges.isEmpty())
        return true;

    // As for the whole text: common to the block only when every run has it equally.
    QTextFormat commonChar = ranges.first().format;
    for (qsizetype i = 1; i < ranges.size(); ++i)
        keepCommonProperties(commonChar, ranges.at(i).format);

    QTextListFormat listFormat;
    // A new QTextListFormat already holds an indent. It is cleared for a paragraph outside any
    // list, so that "no properties" below can mean "no list".
    if (QTextList *list = block.textList())
        listFormat = list->format();
    else
        listFormat.clearProperty(QTextFormat::ListIndent);

    // Only what differs from the enclosing element goes on the span, because a reader inherits the
    // rest.
    const QTextFormat ownBlock = formatDifference(block.blockFormat(), blockFormat);
    const QTextFormat ownChar = formatDifference(commonChar, charFormat);

    const bool blockSpan = !ownBlock.properties().isEmpty() || !ownChar.properties().isEmpty()
                           || !listFormat.properties().isEmpty();
    if (blockSpan) {
        writeStartElement(MvIwbFormat::SpanElement);
        // Background and list style go into a span record. addSpanRecord() writes the id attribute
        // at once, so it has to be called while the start tag is open, before any text.
        if (!listFormat.properties().isEmpty() || hasBackground(ownChar)) {
            const QTextFormat charCopy = ownChar;
            const QTextFormat listCopy = listFormat;
            addSpanRecord([this, charCopy, listCopy] {
                writeBackgroundAttribute(charCopy);
                writeListAttributes(listCopy);
            });
        }
        writeCharAttributes(ownChar, false);
        writeBlockAttributes(ownBlock, false);
    }

    // A run is compared with everything around it, the element and the paragraph's span. In a
    // black 16 px element with a red paragraph, a bold red run names only its weight.
    QTextCharFormat runBase = charFormat;
    runBase.merge(ownChar);
    const QString text = block.text();
    for (const QTextLayout::FormatRange &range : ranges) {
        if (range.length <= 0)
            continue;
        const QTextFormat own = formatDifference(range.format, runBase);
        bool runSpan = false;
        if (!own.properties().isEmpty()) {
            writeStartElement(MvIwbFormat::SpanElement);
            runSpan = true;
            if (hasBackground(own)) {
                const QTextFormat copy = own;
                addSpanRecord([this, copy] { writeBackgroundAttribute(copy); });
            }
            writeCharAttributes(own, false);
        } else if (!blockSpan && spans) {
            // The caller wants every run inside a span, and this one has neither a format of its
            // own nor a paragraph span around it.
            writeStartElement(MvIwbFormat::SpanElement);
            runSpan = true;
        }
        writeCharacters(text.mid(range.start, range.length));
        if (runSpan)
            writeEndElement();
    }
    if (blockSpan)
        writeEndElement();
    return !shouldStop();
}

bool MvIwbWriter::writeCharacters(const QString &text)
{
    if (text.isEmpty())
        return true;
    // Cleaned before the test for double spaces, because dropping a control character that stood
    // between two spaces brings them together.
    const QString clean = cleanText(text);
    bool doubleSpace = false;
    for (qsizetype i = 1; i < clean.size() && !doubleSpace; ++i)
        doubleSpace = clean.at(i).isSpace() && clean.at(i - 1).isSpace();
    // The reader collapses white space in character data but keeps CDATA as it is.
    if (doubleSpace)
        m_xml->writeCDATA(clean);
    else
        m_xml->writeCharacters(clean);
    return !shouldStop();
}

// ---- records --------------------------------------------------------------------------------

void MvIwbWriter::addRecord(const QString &key, const RecordWriter &writer)
{
    // Callbacks for one id gather in one list: an item that is locked and replicable gets a single
    // record element with both attributes.
    m_elementRecords[key].append(writer);
}

void MvIwbWriter::addItemRecord(MvItemModel *item, const RecordWriter &writer)
{
    addRecord(itemId(item), writer);
}

void MvIwbWriter::addSpanRecord(const RecordWriter &writer)
{
    // Each call makes a new id and writes it on the open element, so a span may have one call at
    // most; everything it needs has to go into that one callback.
    const QString id = XS::makeUniqueName(true);
    writeAttribute(m_xml.get(), MvIwbFormat::IdAttr, id);
    m_spanRecords[id].append(writer);
}

void MvIwbWriter::writeRecords()
{
    // Groups come first because they take their members' records out of m_elementRecords. The loop
    // after it then writes only those of items in no group and repeats none.
    writeGroupRecords();
    for (auto it = m_elementRecords.cbegin(); it != m_elementRecords.cend(); ++it)
        writeRecordElement(MvIwbFormat::ElementRecord, it.key(), it.value());
    for (auto it = m_spanRecords.cbegin(); it != m_spanRecords.cend(); ++it)
        writeRecordElement(MvIwbFormat::TspanRecord, it.key(), it.value());
    for (auto it = m_linkRecords.cbegin(); it != m_linkRecords.cend(); ++it) {
        // The record names the anchor only by its id; the address itself already stands in the
        // anchor's href.
        m_xml->writeStartElement(MvIwbFormat::LinkRecord);
        m_xml->writeAttribute(MvIwbFormat::RefAttr, it.key());
        m_xml->writeAttribute(MvIwbFormat::FileAttr, MvIwbFormat::ExternalFile);
        m_xml->writeEndElement();
    }
}

void MvIwbWriter::writeGroupRecords()
{
    MvSceneModel *model = scene();
    for (int i = 0; i < model->pageCount(); ++i) {
        const QMap<QString, QList<MvItemModel *>> groups = model->page(i)->groupsByName();
        for (auto group = groups.cbegin(); group != groups.cend(); ++group) {
            // Only members that are in the document: a reference to an item that no page
            // holds would name nothing on reading.
            QList<MvItemModel *> members;
            for (MvItemModel *item : group.value()) {
                // The same two tests by which writeItem() leaves an item out.
                if (item->isContentValid() && isWrittenType(item->type()))
                    members.append(item);
            }
            // Leaving members out can shrink a group, and a single item is no group. Its record
            // stays in the map and is written with the ungrouped ones.
            if (members.size() < 2)
                continue;
            m_xml->writeStartElement(MvIwbFormat::GroupRecord);
            for (MvItemModel *member : members) {
                const QString id = itemId(member);
                // take() gives an empty list for a member without flags, and the element is then a
                // bare reference that only states the membership.
                writeRecordElement(MvIwbFormat::ElementRecord, id, m_elementRecords.take(id));
            }
            m_xml->writeEndElement();
        }
    }
}

void MvIwbWriter::writeRecordElement(const QString &element, const QString &ref,
                                     const QList<RecordWriter> &writers)
{
    m_xml->writeStartElement(element);
    m_xml->writeAttribute(MvIwbFormat::RefAttr, ref);
    // The queued callbacks run here, with the record's start tag open, so they may write
    // attributes but no content.
    for (const RecordWriter &writer : writers)
        writer();
    m_xml->writeEndElement();
}

// ---- elements and values --------------------------------------------------------------------

void MvIwbWriter::writeStartElement(const QString &name)
{
    // Page content takes the prefix, while records and meta elements are started on m_xml
    // directly. With an empty prefix both fall into the default namespace.
    m_xml->writeStartElement(m_elementPrefix + name);
}

void MvIwbWriter::writeEmptyElement(const QString &name)
{
    m_xml->writeEmptyElement(m_elementPrefix + name);
}

void MvIwbWriter::writeEndElement()
{
    m_xml->writeEndElement();
}

// This overload has to exist: without it a literal such as "none" would choose the bool overload,
// since a pointer converts to bool before it converts to QString.
void MvIwbWriter::writeAttribute(QXmlStreamWriter *xml, const QString &name, const char *value)
{
    xml->writeAttribute(name, QString::fromUtf8(value));
}

void MvIwbWriter::writeAttribute(QXmlStreamWriter *xml, const QString &name, int value)
{
    xml->writeAttribute(name, QString::number(value));
}

void MvIwbWriter::writeAttribute(QXmlStreamWriter *xml, const QString &name, double value)
{
    xml->writeAttribute(name, XS::toString(value));
}

void MvIwbWriter::writeAttribute(QXmlStreamWriter *xml, const QString &name, const QString &value)
{
    // Names, titles and links come from documents and peers; XML cannot carry every character.
    xml->writeAttribute(name, cleanText(value));
}

void MvIwbWriter::writeAttribute(QXmlStreamWriter *xml, const QString &name, const QUrl &value)
{
    xml->writeAttribute(name, XS::toString(QVariant(value)));
}

void MvIwbWriter::writeAttribute(QXmlStreamWriter *xml, const QString &name, bool value)
{
    xml->writeAttribute(name, XS::toString(QVariant(value)));
}

QString MvIwbWriter::percentText(double fraction)
{
    return MvSvgValues::toSvgPercent(fraction);
}

QString MvIwbWriter::pointsText(const QPolygonF &points)
{
    return MvSvgValues::toSvgPoints(points);
}

QString MvIwbWriter::numberListText(const QList<qreal> &numbers, const QString &separator)
{
    return MvSvgValues::toSvgNumberList(numbers, separator);
}

QString MvIwbWriter::rectText(const QRectF &rect)
{
    // The order that a view box wants: a page frame of 800 by 600 at the origin gives "0 0 800
    // 600".
    return QStringLiteral("%1 %2 %3 %4")
        .arg(XS::toString(rect.x()), XS::toString(rect.y()), XS::toString(rect.width()),
             XS::toString(rect.height()));
}

QString MvIwbWriter::lineTipText(int tip)
{
    // The bar is spelled "line" in the document. Any other tip gives an empty string, and the
    // callers then add no record.
    switch (tip) {
    case MvStrokeShapeModel::LineTipArrow:
        return QStringLiteral("arrow");
    case MvStrokeShapeModel::LineTipCircle:
        return QStringLiteral("circle");
    case MvStrokeShapeModel::LineTipBar:
        return QStringLiteral("line");
    default:
        return {};
    }
}

QString MvIwbWriter::rotateText(double angle, const QRectF &rect)
{
    // The centre is given in page coordinates: an angle of 90 on a rectangle at 10, 20 of size 100
    // by 40 gives rotate(90, 60, 40).
    return QStringLiteral("rotate(%1, %2, %3)")
        .arg(angle)
        .arg(rect.x() + rect.width() / 2)
        .arg(rect.y() + rect.height() / 2);
}

QString MvIwbWriter::cleanText(const QString &text)
{
    // Any surrogate counts as unfit here, even one of a valid pair. That only sends the text to
    // the slower loop below, which keeps whole pairs.
    const auto unfit = [](char16_t u) {
        return (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xFFFE || u == 0xFFFF
               || QChar::isSurrogate(u);
    };
    // Most texts are fine as they are and are shared, not copied.
    if (std::none_of(text.cbegin(), text.cend(), [&](QChar c) { return unfit(c.unicode()); }))
        return text;
    QString clean;
    clean.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r')
            continue;
        if (u == 0xFFFE || u == 0xFFFF)
            continue;
        // Characters beyond the 16-bit range come as a high and a low half. Both are copied
        // together and the index steps over the second; a high half without its partner is
        // dropped.
        if (c.isHighSurrogate()) {
            if (i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                clean.append(c);
                clean.append(text.at(++i));
            }
            continue;
        }
        // A low half that belongs to a pair was consumed above, so one met here stands alone.
        if (c.isLowSurrogate())
            continue;
        clean.append(c);
    }
    return clean;
}

QTextFormat MvIwbWriter::formatDifference(const QTextFormat &a, const QTextFormat &b)
{
    // Starts from all of `a` and drops what `b` holds equally: bold and red against bold and black
    // leaves red. A property that only `b` has does not show up, and the text simply inherits it.
    QTextFormat difference = a;
    const QMap<int, QVariant> properties = a.properties();
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        if (b.hasProperty(it.key()) && b.property(it.key()) == it.value())
            difference.clearProperty(it.key());
    }
    return difference;
}

QString MvIwbWriter::itemId(MvItemModel *item)
{
    // The first request settles the id; later ones for attributes, records and groups get the
    // same, even if the item is renamed meanwhile.
    const auto known = m_itemIds.constFind(item);
    if (known != m_itemIds.cend())
        return known.value();
    QString id = cleanText(item->objectName());
    // Of two items named "pic" the first keeps the name and the second gets a fresh one. A name
    // that cleaning leaves empty is replaced too.
    if (id.isEmpty() || m_usedItemIds.contains(id))
        id = XS::makeUniqueName(true);
    m_itemIds.insert(item, id);
    m_usedItemIds.insert(id);
    return id;
}

// ---- media ----------------------------------------------------------------------------------

QString MvIwbWriter::mediaPath(const QString &folder, const QString &name, const QUrl &url)
{
    // Decoded, so that a file whose URL says my%20photo.png is named with a real space.
    const QString file = name.isEmpty() ? url.fileName(QUrl::FullyDecoded) : name;
    const QString prefix = folder + QLatin1Char('/');
    // A name that already starts with the folder is kept, so that it does not get the folder
    // twice.
    return file.startsWith(prefix) ? file : prefix + file;
}

QString MvIwbWriter::addMedia(const QString &folder, const QString &name, const QUrl &url)
{
    const QString source = sourceIdentity(url);
    const QString asked = mediaPath(folder, name, url);
    // The same file asked for under the same name gives its existing entry and is not registered
    // again; under another name it gets an entry of its own. The line feed keeps the two parts of
    // the key apart.
    const QString key = source + QLatin1Char('\n') + asked;
    const auto known = m_mediaEntries.constFind(key);
    if (known != m_mediaEntries.cend())
        return known.value();

    QString entry = MvSafePath::cleanName(asked);
    if (entry.isEmpty()) {
        // A name that climbs out of the folder or is otherwise unusable: keep its last
        // segment, or else the source's own file name, or else make one up.
        const QString last = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')).section(QLatin1Char('/'), -1);
        // "." and ".." name folders and are passed over. Each other candidate has to survive
        // cleanName() with the folder in front.
        for (const QString &candidate : {last, url.fileName(QUrl::FullyDecoded)}) {
            if (candidate.isEmpty() || candidate == QLatin1String(".") || candidate == QLatin1String(".."))
                continue;
            entry = MvSafePath::cleanName(QString(folder + QLatin1Char('/') + candidate));
            if (!entry.isEmpty())
                break;
        }
        // With a made-up name only the suffix of the source is kept, so that the kind of file can
        // still be told.
        if (entry.isEmpty()) {
            const QString suffix = QFileInfo(url.fileName(QUrl::FullyDecoded)).suffix();
            entry = folder + QLatin1Char('/') + XS::makeUniqueName(true)
                    + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
        }
    }
    entry = freeMediaEntry(entry, source);
    // Held in lower case, so that Photo.png and photo.png clash and cannot overwrite each other
    // where the file system ignores case.
    m_mediaSources.insert(entry.toLower(), source);
    m_mediaEntries.insert(key, entry);
    addFile(entry, url);
    return entry;
}

QString MvIwbWriter::freeMediaEntry(const QString &entry, const QString &source) const
{
    const auto holder = m_mediaSources.constFind(entry.toLower());
    // An entry held by the same source is no clash: both references may share it.
    if (holder == m_mediaSources.cend() || holder.value() == source)
        return entry;
    const QFileInfo info(entry);
    const QString folder = info.path() == QLatin1String(".") ? QString() : info.path() + QLatin1Char('/');
    // Splits at the last dot only: photo.tar.gz becomes photo.tar and .gz, and its first new name
    // is photo.tar_2.gz.
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    // Counting starts at 2, the unnumbered entry being the first. A candidate that the same source
    // already holds is taken again.
    for (int n = 2; n < MaxEntryRenames; ++n) {
        const QString candidate = QStringLiteral("%1%2_%3%4").arg(folder, base).arg(n).arg(suffix);
        const auto taken = m_mediaSources.constFind(candidate.toLower());
        if (taken == m_mediaSources.cend() || taken.value() == source)
            return candidate;
    }
    return folder + XS::makeUniqueName(true) + suffix;
}

void MvIwbWriter::writeMediaReference(const QString &folder, const QString &name, const QUrl &url)
{
    // Only a local file becomes an entry of the document. Any other address is written as it is
    // and nothing is copied for it.
    if (url.isLocalFile())
        writeHref(addMedia(folder, name, url));
    else
        writeHref(url.toString());
}
