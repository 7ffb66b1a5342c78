/*
 * Turns a scene into the XML text of one document and registers the media files it refers to.
 * writeDocument opens the root and hands each page to writePage, which passes the page's items to
 * writeItem; that picks an item writer by type or falls back to the base class. An item writer
 * opens its element, adds the common attributes, then its own, then any children, because an
 * attribute cannot follow a child or text. Media go through mediaReference or addMedia, whose
 * result becomes the attribute text. Recoloured vector drawings pass through a scratch folder
 * shared by the whole save, which onRecordsCleared drops.
 */
#include "MvMvlWriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QTextBlockFormat>
#include <QTextCharFormat>

#include <cmath>  // for std::abs

#include "MvAudioModel.h"
#include "MvBookmarkModel.h"
#include "MvCalligraphyModel.h"
#include "MvImageSlidesModel.h"
#include "MvItemModelList.h"
#include "MvMemoModel.h"
#include "MvModuleItem.h"
#include "MvMvlFormat.h"
#include "MvOvalModel.h"
#include "MvPageModel.h"
#include "MvPolygonModel.h"
#include "MvPolylineModel.h"
#include "MvRectModel.h"
#include "MvRevealerModel.h"
#include "MvSafePath.h"
#include "MvSceneModel.h"
#include "MvSvgValues.h"
#include "MvTableModel.h"
#include "MvThreeDModel.h"
#include "MvVectorImageModel.h"
#include "MvYoutubeModel.h"
#include "XPlatform.h"
#include "XS.h"
#include "XXmlWriter.h"

namespace {

// Rotations this close to zero are no rotation.
constexpr double NegligibleAngle = 1e-12;

// Turns the Latin-1 constants of MvMvlFormat into the QString that the attribute and element calls
// are given.
QString name(QLatin1StringView text)
{
    return QString(text);
}

// A style without a pattern name here gives an empty text, which writePage takes as "write no
// pattern attribute".
QString patternName(int style)
{
    switch (style) {
    case MvPageModel::StyleGrid:
        return name(MvMvlFormat::PatternGrid);
    case MvPageModel::StyleSpot:
        return name(MvMvlFormat::PatternDot);
    case MvPageModel::StyleHLine:
        return name(MvMvlFormat::PatternLine);
    case MvPageModel::StyleTriangle:
        return name(MvMvlFormat::PatternDiagonalGrid);
    case MvPageModel::StyleWideRuled:
        return name(MvMvlFormat::PatternWideRule);
    default:
        return {};
    }
}

// Unlike patternName this never gives an empty text: a size outside the list is stored as medium,
// so an audio element gets one of the five names.
QString audioSizeName(int size)
{
    switch (size) {
    case MvAudioModel::SizeXS:
        return name(MvMvlFormat::AudioSizeXS);
    case MvAudioModel::SizeS:
        return name(MvMvlFormat::AudioSizeS);
    case MvAudioModel::SizeL:
        return name(MvMvlFormat::AudioSizeL);
    case MvAudioModel::SizeXL:
        return name(MvMvlFormat::AudioSizeXL);
    default:
        return name(MvMvlFormat::AudioSizeM);
    }
}

// The comparison is exact, letter case included, so "Cube" does not match "cube". Both tests in
// builtInFigure rely on this to keep a similarly named drawing from being taken for a figure.
bool isSolidShape(QStringView figure)
{
    for (const QLatin1StringView shape : MvMvlFormat::SolidShapes) {
        if (figure == shape)
            return true;
    }
    return false;
}

// "a,cx,cy" with six significant digits each.
QString rotateValue(double angle, const QRectF &rect)
{
    // A negative angle gets one full turn added, and the centre of the rectangle becomes the
    // pivot. For -90 degrees and a rectangle at 10,20 of size 100 x 50 the text is "270,60,45".
    return QStringLiteral("%1,%2,%3")
        .arg(angle < 0 ? angle + 360 : angle)
        .arg(rect.x() + rect.width() / 2)
        .arg(rect.y() + rect.height() / 2);
}

// The file name a drawing is stored under: the vector image's own name with an ".svg" suffix,
// so that the reader takes the reference for a vector image again.
QString drawingName(const MvVectorImageModel *image)
{
    // Tries the stored file name first, then the last part of the URL, then a fixed word, so the
    // result has a base name even for an image that has neither. Only the last suffix is cut:
    // "cat.v2.png" gives the base "cat.v2".
    QString base = QFileInfo(image->fileName()).completeBaseName();
    if (base.isEmpty())
        base = QFileInfo(image->url().fileName(QUrl::FullyDecoded)).completeBaseName();
    if (base.isEmpty())
        base = QStringLiteral("drawing");
    return base + name(MvMvlFormat::VectorImageSuffix);
}

}  // namespace

MvMvlWriter::MvMvlWriter(QObject *parent)
    : MvIwbWriter(parent)
{
    setFormatSuffix(name(MvMvlFormat::Suffix));
    // With an empty prefix the element names come out plain, which fits the default namespace that
    // writeDocument declares on the root.
    setElementPrefix(QString());
    setDocumentName(name(MvMvlFormat::MainFile));
}

// The wait belongs in this destructor and not in a base one: once this body has ended, m_scratch
// is destroyed and virtual calls no longer reach the overrides of this class.
MvMvlWriter::~MvMvlWriter()
{
    // The job may still be using the scratch folder: let it end first.
    stopAndWait();
}

// Decides between "polygon3d" and a stored drawing. The URL is looked at first; the file name
// counts only when there is no URL at all, so an image with some other URL is a drawing even if
// its file is called like a figure.
QString MvMvlWriter::builtInFigure(const MvVectorImageModel *image)
{
    const QUrl url = image->url();
    const QString text = url.toString();
    const QString prefix = name(MvMvlFormat::SolidShapeUrlPrefix);
    const QString suffix = name(MvMvlFormat::SolidShapeUrlSuffix);
    // The length test keeps prefix and suffix from overlapping in a short text. Without it the
    // length computed below could be negative, which sliced() does not allow.
    if (text.size() >= prefix.size() + suffix.size() && text.startsWith(prefix)
        && text.endsWith(suffix)) {
        const qsizetype length = text.size() - prefix.size() - suffix.size();
        const QString figure = text.sliced(prefix.size(), length);
        // A URL of the right form that names an unknown figure ends here with an empty result; the
        // file name is not tried after it.
        return isSolidShape(figure) ? figure : QString();
    }
    // A figure read back from a document before its picture was resolved: only the stored
    // "<figure>.svg" name, never a file of the user's.
    if (url.isEmpty()) {
        const QString fileName = image->fileName();
        const QString figure = QFileInfo(fileName).completeBaseName();
        // Comparing the whole name rejects anything with a folder or a second suffix.
        // "images/cube.svg" has the base name "cube" but differs from "cube.svg", so it is treated
        // as a drawing.
        if (isSolidShape(figure) && fileName == figure + name(MvMvlFormat::SolidShapeFileSuffix))
            return figure;
    }
    return {};
}

// ---- job ------------------------------------------------------------------------------------

void MvMvlWriter::onRecordsCleared()
{
    // Destroying the QTemporaryDir deletes the folder with its files, so this must not happen
    // while a registered drawing still has to be read. The counter can restart at zero because the
    // next drawing gets a new, empty folder.
    m_scratch.reset();
    m_scratchFiles = 0;
}

// Lays out the whole document: the root with namespace and version, one closed meta element, then
// the pages as its siblings. The root's attributes have to be written before meta is opened.
void MvMvlWriter::writeDocument()
{
    XXmlWriter *out = xml();
    out->writeStartDocument();
    out->writeStartElement(name(MvMvlFormat::RootElement));
    out->writeDefaultNamespace(name(MvMvlFormat::Namespace));
    // The 'g' form drops trailing zeros: a version of 2.0 is written as "2", one of 1.5 as "1.5".
    out->writeAttribute(name(MvMvlFormat::VersionAttribute),
                        QString::number(MvMvlFormat::Version, 'g', 6));

    out->writeStartElement(name(MvMvlFormat::MetaElement));
    // One arg() call with all the texts replaces the markers in a single pass, so a "%2" inside
    // the application name stays as it is. Chained calls would replace it.
    out->writeAttribute(name(MvMvlFormat::MetaEditor),
                        QStringLiteral("%1 %2 v%3")
                            .arg(QCoreApplication::applicationName(), XPlatform::platform(),
                                 QCoreApplication::applicationVersion()));
    out->writeAttribute(name(MvMvlFormat::MetaDevice),
                        QStringLiteral("%1 %2").arg(XPlatform::deviceManufacturer(),
                                                    XPlatform::deviceModel()));
    out->writeEndElement();

    MvSceneModel *model = scene();
    // The results of writePage are not looked at, so the loop goes on to the next page; an item
    // writer that fails reports it through addError.
    for (int i = 0; i < model->pageCount(); ++i)
        writePage(model->page(i));

    out->writeEndElement();
    out->writeEndDocument();
}

// Writes all attributes of the page before its first item, since the start tag is closed as soon
// as a child element begins. The result is true even when an item failed; that failure is known
// only through addError.
bool MvMvlWriter::writePage(MvPageModel *page)
{
    XXmlWriter *out = xml();
    writeStartElement(name(MvMvlFormat::PageElement));
    writeAttribute(out, name(MvMvlFormat::PageId), page->objectName());
    writeAttribute(out, name(MvMvlFormat::PageFill), pageFillText(page->backgroundColor()));
    const QString pattern = patternName(page->backgroundStyle());
    if (!pattern.isEmpty())
        writeAttribute(out, name(MvMvlFormat::PageBackgroundPattern), pattern);
    const QUrl background = page->backgroundImage();
    // Only a local background file is stored and referenced. A background with any other URL
    // leaves no attribute.
    if (!background.isEmpty() && background.isLocalFile()) {
        writeFileAttribute(name(MvMvlFormat::PageBackgroundImage),
                           addMedia(name(MvMvlFormat::ImagesFolder), QString(), background));
    }
    writeAttribute(out, name(MvMvlFormat::PageViewBox), rectText(page->visibleRect()));
    // The common attributes hold no stacking value, so the order of the elements, taken from this
    // list, is what carries it.
    for (MvItemModel *item : page->items()->toZOrderList(false))
        writeItem(item);
    writeEndElement();
    return true;
}

// Chooses the writer for one item. Polylines, polygons, rectangles and ovals have no case here
// although this class overrides their writers: they are left to the base writer's dispatch, so a
// new kind needs a case only if the base does not handle it.
bool MvMvlWriter::writeItem(MvItemModel *item)
{
    // An item without valid content is skipped without an error, and true tells the caller that
    // nothing went wrong.
    if (!item->isContentValid())
        return true;
    // The kinds only this format stores, and text, which is always an area with spans here;
    // the kinds both formats share go the base writer's way.
    switch (item->type()) {
    case MvModuleItem::TypeCalligraphy:
        return writeBrush(item);
    case MvModuleItem::TypeText:
        return writeText(item, true, true);
    case MvModuleItem::TypeVectorImage:
        return writeVectorImage(item);
    case MvModuleItem::TypeMemo:
        return writeMemo(item);
    case MvModuleItem::TypeAudio:
        return writeAudio(item);
    case MvModuleItem::TypeBookmark:
        return writeLinkCard(item);
    case MvModuleItem::TypeYoutube:
        return writeYoutube(item);
    case MvModuleItem::TypeSlides:
        return writeSlides(item);
    case MvModuleItem::TypeRevealer:
        return writeRevealer(item);
    case MvModuleItem::TypeTable:
        return writeTable(item);
    case MvModuleItem::TypeThreeD:
        return writeThreeDModel(item);
    default:
        return MvIwbWriter::writeItem(item);
    }
}

// Accepts each type but TypeNone. That is a statement about kinds only: writeItem still skips a
// single item whose content is not valid.
bool MvMvlWriter::isWrittenType(int type) const
{
    return type != MvModuleItem::TypeNone;
}

QString MvMvlWriter::pageFillText(const QColor &color) const
{
    // Readers take "rgba(0,0,0,0.00)" for the default grey, as writers of old meant it; a page
    // that is transparent black by choice (shown over the window) is named so.
    if (color.isValid() && color.rgba() == 0)
        return name(MvMvlFormat::TransparentFill);
    return colorText(color);
}

// ---- records are attributes here ------------------------------------------------------------

void MvMvlWriter::addRecord(const QString &, const RecordWriter &writer)
{
    // The key is not needed, because the writer puts its attribute on the element that is open
    // now. The call therefore has to come before that element gets any text or child.
    writer();
}

void MvMvlWriter::addSpanRecord(const RecordWriter &writer)
{
    // As in addRecord, the attributes land at once on the open element, here that of the text
    // span.
    writer();
}

// ---- attributes -----------------------------------------------------------------------------

bool MvMvlWriter::writeCommonAttributes(MvItemModel *item, bool withGeometry, bool withTransform)
{
    // Call this straight after opening the element. Callers pass withGeometry as false when they
    // state the position themselves: as points, as centre and radii, or as scaled values in
    // writeDrawing. Writing "x" here as well would put the same attribute on the element twice,
    // which XML forbids.
    XXmlWriter *out = xml();
    writeAttribute(out, name(MvMvlFormat::IdAttribute), item->objectName());
    const int type = item->type();
    if (withGeometry) {
        writeAttribute(out, name(MvMvlFormat::XAttribute), item->x());
        writeAttribute(out, name(MvMvlFormat::YAttribute), item->y());
        // Notes and audio items keep their own size.
        if (type != MvModuleItem::TypeMemo && type != MvModuleItem::TypeAudio) {
            writeAttribute(out, name(MvMvlFormat::WidthAttribute), item->width());
            writeAttribute(out, name(MvMvlFormat::HeightAttribute), item->height());
        }
    }
    // An unrotated item gets no attribute, and the threshold treats rounding residue such as 1e-15
    // the same way. The pivot is the centre of the bounding rectangle, not the item's x and y.
    if (withTransform && std::abs(item->rotation()) > NegligibleAngle) {
        writeAttribute(out, name(MvMvlFormat::RotateAttribute),
                       rotateValue(item->rotation(), item->boundingRect()));
    }
    // Only text and video state their opacity here; writeDrawing writes its own under another
    // attribute name. Full opacity is left out, while 0 differs from 1 and is written.
    if ((type == MvModuleItem::TypeText || type == MvModuleItem::TypeVideo)
        && !qFuzzyCompare(item->opacity(), 1.0)) {
        writeAttribute(out, name(MvMvlFormat::OpacityAttribute), item->opacity());
    }
    // The flags from here on are written only when set, so a missing attribute stands for "off".
    if (item->isInfiniteClone())
        writeAttribute(out, name(MvMvlFormat::InfiniteCloneAttribute), true);
    if (item->isLocked())
        writeAttribute(out, name(MvMvlFormat::LockedAttribute), true);
    if (!item->groupName().isEmpty())
        writeAttribute(out, name(MvMvlFormat::GroupIdAttribute), item->groupName());
    const QUrl link = item->linkUrl();
    // A relative link, one without a scheme such as "page2.html", is dropped along with an empty
    // one.
    if (!link.isEmpty() && !link.isRelative()) {
        // A link to a local file is expressed relative to the place the document is saved to;
        // other links are written unchanged.
        const QUrl written = link.isLocalFile() ? XS::relativeUrl(link, targetUrl()) : link;
        // For bookmarks and Youtube items the link is the content itself, so it goes under the
        // "url" name. Their own writers rely on this and do not write it again.
        const bool ownLink =
            type == MvModuleItem::TypeBookmark || type == MvModuleItem::TypeYoutube;
        writeAttribute(out, name(ownLink ? MvMvlFormat::UrlAttribute : MvMvlFormat::LinkAttribute),
                       written);
    }
    if (item->isReplicable())
        writeAttribute(out, name(MvMvlFormat::ReplicateAttribute), true);
    return true;
}

bool MvMvlWriter::writeBlockAttributes(const QTextFormat &format, bool)
{
    // A block whose format sets no alignment gets no attribute, which keeps it apart from one that
    // is aligned left on purpose.
    if (!format.hasProperty(QTextFormat::BlockAlignment))
        return true;
    // The mask keeps the horizontal alignment bits of Qt::Alignment and drops the vertical ones.
    // Centred both ways is 0x84, which becomes 0x04, horizontally centred.
    const int alignment = format.intProperty(QTextFormat::BlockAlignment) & 0x1f;
    writeAttribute(xml(), name(MvMvlFormat::TextAlignAttribute),
                   MvSvgValues::toSvgTextAlign(alignment));
    return true;
}

// Inherited writers that refer to a file through this call get the attribute name of this format
// without knowing it.
void MvMvlWriter::writeHref(const QString &reference)
{
    writeFileAttribute(name(MvMvlFormat::SrcAttribute), reference);
}

QString MvMvlWriter::colorText(const QColor &color) const
{
    return MvSvgValues::toSvgColor(color, false);
}

void MvMvlWriter::writeFileAttribute(const QString &attribute, const QString &path)
{
    // The reference names the entry exactly, letter case of the suffix included: an archive
    // unpacked on a case-sensitive file system finds the file only so.
    writeAttribute(xml(), attribute, path);
}

// A local file is registered through addMedia and referenced by the entry name that returns. Any
// other URL is written as its own text and nothing is copied; an empty URL gives an empty text.
// Callers may pass an empty file name when the item has none to offer.
QString MvMvlWriter::mediaReference(const QString &folder, const QString &fileName, const QUrl &url)
{
    if (url.isLocalFile())
        return addMedia(folder, fileName, url);
    return url.toString();
}

// ---- item writers ---------------------------------------------------------------------------

bool MvMvlWriter::writePolyline(MvItemModel *item)
{
    auto *model = qobject_cast<MvPolylineModel *>(item);
    // The type is checked before the element is opened, here and in the other item writers, so
    // that a failure leaves no half-open element behind in the document.
    if (!model) {
        addError(QStringLiteral("invalid polyline model"));
        return false;
    }
    XXmlWriter *out = xml();
    writeStartElement(name(MvMvlFormat::PolylineElement));
    // No geometry: the points written next already place the line on the page.
    writeCommonAttributes(model, false, true);
    writePointsAttribute(model, model->points()->polygon());
    writeAttribute(out, name(MvMvlFormat::StrokeAttribute), colorText(model->lineColor()));
    writeAttribute(out, name(MvMvlFormat::StrokeWidthAttribute), model->lineWidth());
    // Tips are the one style of a drawn line that is not implied by its colour and width.
    writeTipAttributes(model);
    writeEndElement();
    return true;
}

// The two ends are independent. A tip for which lineTipText gives no text leaves out its
// attribute, so a line may carry one, both or neither.
void MvMvlWriter::writeTipAttributes(MvStrokeShapeModel *shape)
{
    XXmlWriter *out = xml();
    const QString start = lineTipText(shape->startTip());
    if (!start.isEmpty())
        writeAttribute(out, name(MvMvlFormat::LineShapeStartAttribute), start);
    const QString end = lineTipText(shape->endTip());
    if (!end.isEmpty())
        writeAttribute(out, name(MvMvlFormat::LineShapeEndAttribute), end);
}

// A brush stroke has no width attribute: its thickness is held by the list of radii that goes with
// the points. As with a polyline, the points give the position.
bool MvMvlWriter::writeBrush(MvItemModel *item)
{
    auto *model = qobject_cast<MvCalligraphyModel *>(item);
    if (!model) {
        addError(QStringLiteral("invalid calligraphy model"));
        return false;
    }
    XXmlWriter *out = xml();
    writeStartElement(name(MvMvlFormat::BrushElement));
    writeCommonAttributes(model, false, true);
    writeAttribute(out, name(MvMvlFormat::StrokeAttribute), colorText(model->lineColor()));
    writePointsAttribute(model, model->points()->polygon());
    writeAttribute(out, name(MvMvlFormat::RadiiAttribute),
                   numberListText(model->radiuses(), QStringLiteral(" ")));
    writeEndElement();
    return true;
}

bool MvMvlWriter::writePolygon(MvItemModel *item)
{
    auto *model = qobject_cast<MvPolygonModel *>(item);
    if (!model) {
        addError(QStringLiteral("invalid polygon model"));
        return false;
    }
    writeStartElement(name(MvMvlFormat::PolygonElement));
    writeCommonAttributes(model, false, true);
    writeShapeColors(model);
    writePointsAttribute(model, model->points()->polygon());
    writeEndElement();
    return true;
}

// Shared by the polygon, rectangle, oval and table writers, so a change here alters all four
// elements. Revealers and solid figures write their own, smaller set of colours.
void MvMvlWriter::writeShapeColors(MvSolidShapeModel *shape)
{
    XXmlWriter *out = xml();
    writeAttribute(out, name(MvMvlFormat::StrokeAttribute), colorText(shape->lineColor()));
    writeAttribute(out, name(MvMvlFormat::StrokeWidthAttribute), shape->lineWidth());
    writeAttribute(out, name(MvMvlFormat::FillAttribute), colorText(shape->fillColor()));
}

// Of the writers here only writeTable calls this, so the cap, join and dash pattern of a
// rectangle, polygon or oval are not stored by their writers.
void MvMvlWriter::writeLineStyle(MvShapeModel *shape)
{
    XXmlWriter *out = xml();
    if (shape->lineCap() != MvShapeModel::LineCapFlat) {
        writeAttribute(out, name(MvMvlFormat::StrokeLineCapAttribute),
                       MvSvgValues::toSvgLineCap(shape->lineCap()));
    }
    if (shape->lineJoin() != MvShapeModel::LineJoinMiter) {
        writeAttribute(out, name(MvMvlFormat::StrokeLineJoinAttribute),
                       MvSvgValues::toSvgLineJoin(shape->lineJoin()));
    }
    const QList<qreal> pattern = shape->dashPattern();
    if (!pattern.isEmpty()) {
        // Readers divide page units by the width; without a width they keep the numbers.
        const double width = shape->lineWidth();
        // The model's pattern counts in line widths, the file in page units. At a width of 3 a
        // dash stored as 12 is read back as 4. A width of 0 cannot be divided by, so the bare
        // numbers are written for it.
        writeAttribute(out, name(MvMvlFormat::StrokeDashArrayAttribute),
                       width > 0 ? MvSvgValues::toSvgDashArray(pattern, width)
                                 : MvSvgValues::toSvgNumberList(pattern, u","));
    }
}

bool MvMvlWriter::writeRect(MvItemModel *item)
{
    auto *model = qobject_cast<MvRectModel *>(item);
    if (!model) {
        addError(QStringLiteral("invalid rect model"));
        return false;
    }
    writeStartElement(name(MvMvlFormat::RectElement));
    writeCommonAttributes(model, true, true);
    writeShapeColors(model);
    writeEndElement();
    return true;
}

bool MvMvlWriter::writeRevealer(MvItemModel *item)
{
    auto *model = qobject_cast<MvRevealerModel *>(item);
    if (!model) {
        addError(QStringLiteral("invalid revealer model"));
        return false;
    }
    writeStartElement(name(MvMvlFormat::RevealerElement));
    writeCommonAttributes(model, true, true);
    // A revealer is a plain cover: only the fill is stored, with no outline colour or width.
    writeAttribute(xml(), name(MvMvlFormat::FillAttribute), colorText(model->fillColor()));
    writeEndElement();
    return true;
}

bool MvMvlWriter::writeOval(MvItemModel *item)
{
    auto *model = qobject_cast<MvOvalModel *>(item);
    if (!model) {
        addError(QStringLiteral("invalid oval model"));
        return false;
    }
    XXmlWriter *out = xml();
    // The format describes an oval by centre and half axes, so x, y, width and height are
    // converted instead of being written by the common attributes. An oval at 10,20 of size 100 x
    // 60 gives cx 60, cy 50, rx 50, ry 30.
    const double a = model->width() / 2;
    const double b = model->height() / 2;
    writeStartElement(name(MvMvlFormat::EllipseElement));
    writeCommonAttributes(model, false, true);
    writeAttribute(out, QStringLiteral("cx"), model->x() + a);
    writeAttribute(out, QStringLiteral("cy"), model->y() + b);
    writeAttribute(out, QStringLiteral("rx"), a);
    writeAttribute(out, QStringLiteral("ry"), b);
    writeShapeColors(model);
    writeEndElement();
    return true;
}

// Sends the image one of two ways. A built-in figure is stored by its name alone, anything else as
// an image element with a file.
bool MvMvlWriter::writeVectorImage(MvItemModel *item)
{
    auto *model = qobject_cast<MvVectorImageModel *>(item);
    if (!model) {
        addError(QStringLiteral("invalid image model"));
        return false;
    }
    const QString figure = builtInFigure(model);
    return figure.isEmpty() ? writeDrawing(model) : writePolygon3d(model, figure);
}

// No file is registered here: the figure's name stands for the picture, together with the
// geometry, line colour and line width.
bool MvMvlWriter::writePolygon3d(MvVectorImageModel *image, const QString &figure)
{
    XXmlWriter *out = xml();
    writeStartElement(name(MvMvlFormat::Polygon3dElement));
    writeAttribute(out, name(MvMvlFormat::ThreeDimenTypeAttribute), figure);
    writeCommonAttributes(image, true, true);
    writeAttribute(out, name(MvMvlFormat::StrokeAttribute), colorText(image->lineColor()));
    writeAttribute(out, name(MvMvlFormat::StrokeWidthAttribute), image->lineWidth());
    writeEndElement();
    return true;
}

bool MvMvlWriter::writeDrawing(MvVectorImageModel *image)
{
    XXmlWriter *out = xml();
    writeStartElement(name(MvMvlFormat::ImageElement));
    // An image placed by position is already in page coordinates and takes the common geometry. In
    // the other posture modes its numbers refer to the viewport, so the common geometry is
    // switched off and scaled values are written below.
    const bool byPosition = image->postureMode() == MvImageModel::PostureByPosition;
    writeCommonAttributes(image, byPosition, true);
    if (!byPosition) {
        // As any image: scaled from the viewport into the page frame.
        const double viewportWidth = scene() ? scene()->viewport().width() : 0.0;
        // One factor serves both axes, so the proportions are kept. With a page frame 2000 wide
        // and a viewport 1000 wide, k is 2 and an x of 50 is written as 100. Without a scene, or
        // with a viewport width that is zero or not finite, the numbers stay unscaled.
        const double k = (std::isfinite(viewportWidth) && viewportWidth > 0)
                             ? pageFrame().width() / viewportWidth
                             : 1.0;
        writeAttribute(out, name(MvMvlFormat::XAttribute), k * image->x());
        writeAttribute(out, name(MvMvlFormat::YAttribute), k * image->y());
        writeAttribute(out, name(MvMvlFormat::WidthAttribute), k * image->width());
        writeAttribute(out, name(MvMvlFormat::HeightAttribute), k * image->height());
    }
    // The common attributes state opacity only for text and video, so an image has to write it
    // here.
    if (!qFuzzyCompare(image->opacity(), 1.0))
        writeAttribute(out, name(MvMvlFormat::FillOpacityAttribute), image->opacity());
    const QString flip = flipText(image->flipMode());
    if (!flip.isEmpty())
        writeAttribute(out, name(MvMvlFormat::FlipAttribute), flip);

    // The drawing as the user sees it (recoloured, at its line width) becomes the file; an image
    // whose drawing is not at hand keeps the file it came from.
    const QString fileName = drawingName(image);
    const QUrl drawing = storeDrawing(image);
    // The scratch file has a bare number as its name; passing fileName gives the stored entry the
    // name of the image instead.
    if (!drawing.isEmpty())
        writeHref(addMedia(name(MvMvlFormat::ImagesFolder), fileName, drawing));
    else
        writeHref(mediaReference(name(MvMvlFormat::ImagesFolder), image->fileName(), image->url()));
    writeEndElement();
    return true;
}

// Writes the SVG data of the image at its present size to a numbered file and returns its local
// URL. An empty URL means there is no data or the file could not be written; writeDrawing then
// refers to the image's original file.
QUrl MvMvlWriter::storeDrawing(MvVectorImageModel *image)
{
    const QByteArray data = image->svgData(image->size());
    if (data.isEmpty())
        return {};
    // The folder is made when the first drawing needs it and shared by the later ones, so a scene
    // without drawings creates none.
    if (!m_scratch) {
        m_scratch = std::make_unique<QTemporaryDir>();
        if (!m_scratch->isValid()) {
            addError(QStringLiteral("can't create a temporary folder: %1")
                         .arg(m_scratch->errorString()));
            // Resetting keeps the rule that a set m_scratch is a usable folder. The next drawing
            // then tries again to create one.
            m_scratch.reset();
            return {};
        }
    }
    // The counter, not the image's name, tells the files apart, so two images both named "cat"
    // become "1.svg" and "2.svg" and neither overwrites the other. It advances before the file is
    // opened, so a failed file's number is not used again.
    const QString path = m_scratch->filePath(QStringLiteral("%1.svg").arg(++m_scratchFiles));
    QFile file(path);
    // write() may only fill a buffer, so flush() is part of the test: a full disk can show up
    // there first. A short write counts as a failure too, since a cut-off SVG must not be stored.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.flush()) {
        addError(QStringLiteral("can't write file: %1").arg(file.errorString()));
        return {};
    }
    return QUrl::fromLocalFile(path);
}

bool MvMvlWriter::writeMemo(MvItemModel *item)
{
    auto *model = qobject_cast<MvMemoModel *>(item);
    if (!model) {
        addError(QStringLiteral("invalid memo model"));
        return false;
    }
    writeStartElement(name(MvMvlFormat::MemoElement));
    // For a memo the common attributes leave out width and height even with geometry switched on.
    writeCommonAttributes(model, true, true);
    writeAttribute(xml(), name(MvMvlFormat::BackgroundAttribute), model->memoStyle());

    // The note's alignment, colours and font are gathered in two formats that both text writers
    // receive as the base for the text.
    QTextBlockFormat blockFormat;
    blockFormat.setAlignment(Qt::Alignment(QFlag(int(model->alignment()))));
    QTextCharFormat charFormat;
    charFormat.setForeground(model->textColor());
    // A fully transparent background is left unset, so the text carries no background of its own.
    if (model->backgroundColor().alpha() > 0)
        charFormat.setBackground(model->backgroundColor());
    // FontPropertiesAll takes over each font property, including those the font object was never
    // explicitly given.
    charFormat.setFont(model->font(), QTextCharFormat::FontPropertiesAll);

    // No white space may be added inside the text. A note edited as rich text keeps its
    // formatting: its text is HTML, which as plain text would show its markup.
    xml()->setAutoFormatting(false);
    const bool ok = model->isRichText() ? writeRichText(model, blockFormat, charFormat, true)
                                        : writePlainText(model, blockFormat, charFormat, true);
    // Closed even when the text writer failed, so that the elements after this one stay at the
    // right level.
    writeEndElement();
    xml()->setAutoFormatting(true);
    return ok;
}

bool MvMvlWriter::writeAudio(MvItemModel *item)
{
    auto *model = qobject_cast<MvAudioModel *>(item);
    if (!model) {
        addError(QStringLiteral("invalid audio model"));
        return false;
    }
    XXmlWriter *out = xml();
    writeStartElement(name(MvMvlFormat::AudioElement));
    // An audio item gets a position but no width or height; the size name written below takes
    // their place.
    writeCommonAttributes(model, true, true);
    writeAttribute(out, name(MvMvlFormat::TitleAttribute), model->title());
    writeHref(mediaReference(name(MvMvlFormat::AudiosFolder), model->fileName(), model->url()));
    writeAttribute(out, name(MvMvlFormat::SizeAttribute), audioSizeName(model->audioSize()));
    writeEndElement();
    return true;
}

bool MvMvlWriter::writeLinkCard(MvItemModel *item)
{
    auto *model = qobject_cast<MvBookmarkModel *>(item);
    if (!model) {
        addError(QStringLiteral("invalid bookmark model"));
        return false;
    }
    XXmlWriter *out = xml();
    const QString images = name(MvMvlFormat::ImagesFolder);
    writeStartElement(name(MvMvlFormat::LinkCardElement));
    // This also writes the address of the card, as the "url" attribute.
    writeCommonAttributes(model, true, true);
    writeAttribute(out, name(MvMvlFormat::TitleAttribute), model->title());
    writeAttribute(out, name(MvMvlFormat::DescriptionAttribute), model->description());
    // A card without a thumbnail gets no attribute for it, and the icon below is treated alike. A
    // local picture is copied into the document, while a remote one stays a URL in the text.
    if (model->thumbUrl().isValid() && !model->thumbUrl().isEmpty()) {
        writeFileAttribute(name(MvMvlFormat::ThumbnailAttribute),
                           mediaReference(images, model->thumbFileName(), model->thumbUrl()));
    }
    if (model->favIconUrl().isValid() && !model->favIconUrl().isEmpty()) {
        writeFileAttribute(name(MvMvlFormat::FaviconAttribute),
                           mediaReference(images, model->favIconFileName(), model->favIconUrl()));
    }
    writeEndElement();
    return true;
}

bool MvMvlWriter::writeYoutube(MvItemModel *item)
{
    auto *model = qobject_cast<MvYoutubeModel *>(item);
    if (!model) {
        addError(QStringLiteral("invalid youtube model"));
        return false;
    }
    writeStartElement(name(MvMvlFormat::YoutubeElement));
    writeCommonAttributes(model, true, true);
    writeAttribute(xml(), name(MvMvlFormat::TitleAttribute), model->title());
    // The thumbnail has no stored file name, so a local one is registered with an empty name.
    // Unlike in a link card, an empty URL is not filtered out beforehand.
    writeFileAttribute(name(MvMvlFormat::ThumbnailAttribute),
                       mediaReference(name(MvMvlFormat::ImagesFolder), QString(),
                                      model->thumbnailUrl()));
    writeEndElement();
    return true;
}

bool MvMvlWriter::writeSlides(MvItemModel *item)
{
    auto *model = qobject_cast<MvImageSlidesModel *>(item);
    if (!model) {
        addError(QStringLiteral("invalid imageSlides model"));
        return false;
    }
    XXmlWriter *out = xml();
    writeStartElement(name(MvMvlFormat::DocumentElement));
    writeCommonAttributes(model, true, true);
    writeAttribute(out, name(MvMvlFormat::GoogleFileIdAttribute), model->googleFileId());
    writeAttribute(out, name(MvMvlFormat::TitleAttribute), model->title());
    writeAttribute(out, name(MvMvlFormat::MimeTypeAttribute), model->sourceMimeType());
    QStringList pages;
    // Each entry is a map with "fileName" and "url". Slides are known by their place in the joined
    // list, so one that slideEntry refuses closes the gap: with the second of three refused, the
    // third is read back as the second.
    for (const QVariant &entry : model->images()) {
        const QVariantMap slide = entry.toMap();
        const QString page = slideEntry(slide.value(QStringLiteral("fileName")).toString(),
                                        QUrl(slide.value(QStringLiteral("url")).toString()));
        if (!page.isEmpty())
            pages.append(page);
    }
    writeAttribute(out, name(MvMvlFormat::DocumentPageAttribute),
                   pages.join(name(MvMvlFormat::SlideSeparator)));
    writeEndElement();
    return true;
}

// Chooses the name a slide is listed under. A usable stored name is kept, so a slide in a folder
// of its own stays there; otherwise a local file moves to the images folder. With neither a usable
// name nor a local file the slide is refused with a warning, and writeSlides leaves it out.
QString MvMvlWriter::slideEntry(const QString &fileName, const QUrl &url)
{
    // Slide names come from documents: an entry never climbs out of the archive or starts at
    // its root. A name that cannot be used as it is goes under "images" by its file name.
    // A comma would split the name in the page list.
    const bool listable = !fileName.contains(QLatin1Char(','));
    // A name with a comma is treated like one that cleanName turns down: both give an empty entry
    // and take the branch below.
    const QString entry = listable ? MvSafePath::cleanName(fileName) : QString();
    if (entry.isEmpty()) {
        if (!url.isLocalFile()) {
            addWarning(QStringLiteral("slide file refused: %1").arg(fileName));
            return {};
        }
        return addMedia(name(MvMvlFormat::ImagesFolder), QString(), url);
    }
    // addFile is given the entry itself, so the file is stored under the name that the list will
    // contain.
    if (url.isLocalFile())
        addFile(entry, url);
    return entry;
}

// Stores the grid as attributes and the texts as child elements, so the attributes have to be
// complete before the first cell. Square corners and an empty list of minimum row heights are left
// out.
bool MvMvlWriter::writeTable(MvItemModel *item)
{
    auto *model = qobject_cast<MvTableModel *>(item);
    if (!model) {
        addError(QStringLiteral("invalid table model"));
        return false;
    }
    XXmlWriter *out = xml();
    const QString blank = QStringLiteral(" ");
    writeStartElement(name(MvMvlFormat::TableElement));
    writeCommonAttributes(model, true, true);
    writeShapeColors(model);
    writeLineStyle(model);
    if (model->cornerRadius() != 0)
        writeAttribute(out, name(MvMvlFormat::CornerRadiusAttribute), model->cornerRadius());
    writeAttribute(out, name(MvMvlFormat::RowNodesAttribute), numberListText(model->rowNodes(), blank));
    writeAttribute(out, name(MvMvlFormat::ColumnNodesAttribute),
                   numberListText(model->columnNodes(), blank));
    if (!model->minRowHeights().isEmpty()) {
        writeAttribute(out, name(MvMvlFormat::MinRowHeightsAttribute),
                       numberListText(model->minRowHeights(), blank));
    }
    writeAttribute(out, name(MvMvlFormat::MinCellWidthAttribute), model->minCellWidth());
    // Every entry, empty ones too, so that each text keeps its cell.
    for (const QString &text : model->contentTexts()) {
        writeStartElement(name(MvMvlFormat::TableCellElement));
        if (!text.isEmpty())
            out->writeCharacters(cleanText(text));
        writeEndElement();
    }
    writeEndElement();
    return true;
}

bool MvMvlWriter::writeThreeDModel(MvItemModel *item)
{
    auto *model = qobject_cast<MvThreeDModel *>(item);
    if (!model) {
        addError(QStringLiteral("invalid threeD model"));
        return false;
    }
    XXmlWriter *out = xml();
    // Asked for once and reused for all files of the model: modelFolder may make up a new name on
    // each call, and a second call could then separate the model from its textures.
    const QString folder = modelFolder(model);
    const QUrl url = model->url();
    // The model file goes under its stored name; its companions beside it under their own, so
    // that the names inside the model file (materials, textures) still find them.
    const QString modelFile = QFileInfo(model->fileName()).fileName();
    const QString modelEntry = mediaReference(folder, modelFile, url);
    writeStartElement(name(MvMvlFormat::Model3dElement));
    writeCommonAttributes(model, true, true);
    writeHref(modelEntry);
    // The order in the file is scalar first, then x, y and z. A model that is not turned gives
    // "1,0,0,0".
    const QQuaternion r = model->rotations();
    writeAttribute(out, name(MvMvlFormat::RotationsAttribute),
                   numberListText({r.scalar(), r.x(), r.y(), r.z()}, QStringLiteral(",")));
    for (const QUrl &asset : model->assets()) {
        writeStartElement(name(MvMvlFormat::AssetElement));
        // The model file can be among its own assets. It then reuses the entry from above, as
        // registering it again without its stored name could give the same file a second entry.
        writeHref(asset == url ? modelEntry : mediaReference(folder, QString(), asset));
        writeEndElement();
    }
    writeEndElement();
    return true;
}

// Gives the folder that keeps the files of one model together and apart from those of other
// models, so equal texture names do not meet.
QString MvMvlWriter::modelFolder(MvThreeDModel *model)
{
    const QString models = name(MvMvlFormat::ModelsFolder);
    const QString stored = QFileInfo(model->fileName()).path();
    // A folder from an earlier save is kept if it lies below the models folder and cleanName
    // accepts it. With "models" as that folder, "models/ab/x.glb" keeps "models/ab", while
    // "models/x.glb" has only "models" as its path and gets a folder of its own.
    if (stored.startsWith(models + QLatin1Char('/')) && !MvSafePath::cleanName(stored).isEmpty())
        return stored;
    // A folder named after the item, when its name makes one plain folder name.
    QString id = itemId(model);
    // The separators are tested on their own because a name such as "a/b" may be a clean path and
    // still make two folder levels. A name that cleanName would change is replaced as a whole by a
    // generated one, not repaired.
    if (id.contains(QLatin1Char('/')) || id.contains(QLatin1Char('\\'))
        || MvSafePath::cleanName(id) != id)
        id = XS::makeUniqueName(true);
    return models + QLatin1Char('/') + id;
}
