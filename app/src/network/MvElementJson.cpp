/*
 * Translates board items and pages into JSON objects with SVG-like keys, and such objects back
 * into property maps. When encoding, elementToJson() checks the item's class and lets
 * writeCommon() and writeKind() fill one ElementWriter. When decoding, applyElementJson() wraps
 * the object in an ElementReader, and readKind() runs the readers of its kind, which fill a shared
 * QVariantMap. Their order matters, since later readers use or replace entries that earlier ones
 * put there. The first refusal is remembered while reading goes on, and a refused object ends as
 * an empty map.
 */
#include "MvElementJson.h"

#include <QFont>
#include <QJsonArray>
#include <QRegularExpression>
#include <QStringTokenizer>
#include <QtDebug>

#include <algorithm>
#include <cmath>

#include "KelboContext.h"
#include "KelboPolygon.h"
#include "MvCalligraphyModel.h"
#include "MvImageModel.h"
#include "MvImageSlidesModel.h"
#include "MvItemModel.h"
#include "MvLineModel.h"
#include "MvMemoModel.h"
#include "MvModuleItem.h"
#include "MvOvalModel.h"
#include "MvPageModel.h"
#include "MvPolygonModel.h"
#include "MvPolylineModel.h"
#include "MvRectModel.h"
#include "MvRevealerModel.h"
#include "MvSafePath.h"
#include "MvShapeModel.h"
#include "MvSolidShapeModel.h"
#include "MvStrokeShapeModel.h"
#include "MvSvgValues.h"
#include "MvTextModel.h"
#include "MvVectorImageModel.h"
#include "XS.h"

namespace {

// ================================================================================================
// Encoding
// ================================================================================================

// Rotations this close to 0 are no rotation.
constexpr double RotationEpsilon = 1e-12;

// mediaHref() puts this prefix in front of names that lack it, and readMediaName() rebuilds its
// result with it.
const QString MediaFolder = QStringLiteral("images/");

// The writers' JSON object, with the number and flag texts every key uses.
class ElementWriter
{
public:
    // Inserting a key again replaces its value, so a kind's writer can override what writeCommon()
    // wrote.
    void text(const QString &key, const QString &value) { m_object.insert(key, value); }
    // Numbers travel as text and not as JSON numbers; the reading side accepts both.
    void number(const QString &key, double value) { m_object.insert(key, XS::toString(value)); }
    void flag(const QString &key, bool value) { m_object.insert(key, XS::toString(QVariant(value))); }
    void value(const QString &key, const QJsonValue &value) { m_object.insert(key, value); }

    // The colour key, "none" for alpha 0; the opacity key only for a translucent colour.
    void colorPair(const QString &colorKey, const QString &opacityKey, const QColor &color)
    {
        // Alpha 0 gives "none" and no opacity key, alpha 255 gives the colour alone, and alpha 128
        // adds an opacity made from 128 / 255, about 0.502. ElementReader::colorPair() reads a
        // missing opacity key as the colour's own alpha.
        const int alpha = color.alpha();
        text(colorKey, alpha == 0 ? QStringLiteral("none") : MvSvgValues::toSvgColor(color, true));
        if (alpha != 0 && alpha != 255)
            text(opacityKey, MvSvgValues::toSvgPercent(float(alpha) / 255.0f));
    }

    // Moves the object out, so it has to be the last call on a writer.
    QJsonObject take() { return std::move(m_object); }

private:
    QJsonObject m_object;
};

// The kinds that send x, y, width and height as they are.
bool hasGeometryKeys(int type)
{
    // The other kinds place themselves by keys of their own: points, end points, a centre with
    // radii, or, for an image, the box of its whole source. A kind listed here needs readCommon()
    // to be called with geometry on in readKind().
    switch (type) {
    case MvModuleItem::TypeRect:
    case MvModuleItem::TypeText:
    case MvModuleItem::TypeVectorImage:
    case MvModuleItem::TypeMemo:
    case MvModuleItem::TypeBookmark:
    case MvModuleItem::TypeYoutube:
    case MvModuleItem::TypeSlides:
    case MvModuleItem::TypeRevealer:
        return true;
    default:
        return false;
    }
}

// "%g" of C, always with a decimal point and never with the user's digit grouping: Qt installs
// the user's locale at start, and C's printf would then write "960,5" on a German desktop.
QString transformNumber(double value)
{
    // Six significant digits: 960.5 stays "960.5" and 1234.5678 becomes "1234.57".
    return QString::number(value, 'g', 6);
}

QString rotationText(double angle, const QPointF &centre)
{
    // Builds for instance "rotate(90, 60, 45)", the angle in degrees followed by the centre.
    // Passing the three texts to one arg() call replaces all the markers in a single pass.
    return QStringLiteral("rotate(%1, %2, %3)")
        .arg(transformNumber(angle), transformNumber(centre.x()), transformNumber(centre.y()));
}

void writeCommon(ElementWriter &out, const MvItemModel *item, int type, const QRectF &box)
{
    // The keys shared by all kinds. Flags and the link are written only when set, because
    // readCommon() takes a missing flag as false and a missing link as empty.
    out.text(QStringLiteral("id"), item->objectName());
    out.text(QStringLiteral("type"), MvSvgValues::toSvgItemType(type));
    out.number(QStringLiteral("z"), item->z());
    if (hasGeometryKeys(type)) {
        out.number(QStringLiteral("x"), box.x());
        out.number(QStringLiteral("y"), box.y());
        out.number(QStringLiteral("width"), box.width());
        out.number(QStringLiteral("height"), box.height());
    }
    // Lines carry their angle in their end points.
    if (type != MvModuleItem::TypeLine && std::abs(item->rotation()) > RotationEpsilon)
        out.text(QStringLiteral("transform"), rotationText(item->rotation(), item->boundingRect().center()));
    if (item->isInfiniteClone())
        out.flag(QStringLiteral("infinite-clone"), true);
    if (item->isLocked())
        out.flag(QStringLiteral("locked"), true);
    if (!item->linkUrl().isEmpty())
        out.text(QStringLiteral("link"), XS::toString(QVariant(item->linkUrl())));
    if (item->isReplicable())
        out.flag(QStringLiteral("replicate"), true);
}

void writeStroke(ElementWriter &out, const MvShapeModel *shape)
{
    const QColor color = shape->lineColor();
    // The negated comparison also catches a width that is not a number. An invisible line sends no
    // stroke key at all, and readStroke() reads a missing colour as transparent.
    if (!(shape->lineWidth() > 0) || color.alpha() == 0)
        return;
    out.colorPair(QStringLiteral("stroke"), QStringLiteral("stroke-opacity"), color);
    out.number(QStringLiteral("stroke-width"), shape->lineWidth());
    if (shape->lineCap() != MvShapeModel::LineCapFlat)
        out.text(QStringLiteral("stroke-linecap"), MvSvgValues::toSvgLineCap(shape->lineCap()));
    if (shape->lineJoin() != MvShapeModel::LineJoinMiter)
        out.text(QStringLiteral("stroke-linejoin"), MvSvgValues::toSvgLineJoin(shape->lineJoin()));
    // The pattern is kept relative to the line width, hence the width passed along: the dashes
    // travel in page units.
    if (!shape->dashPattern().isEmpty())
        out.text(QStringLiteral("stroke-dasharray"),
                 MvSvgValues::toSvgDashArray(shape->dashPattern(), shape->lineWidth()));
}

void writeFill(ElementWriter &out, const MvSolidShapeModel *shape)
{
    // A transparent fill is still sent, as "none", so that the key is present for every shape with
    // a fill.
    out.colorPair(QStringLiteral("fill"), QStringLiteral("fill-opacity"), shape->fillColor());
}

// Tips are sent only when there is one; for a missing key readTips() hands an empty text to the
// parser.
void writeTips(ElementWriter &out, const MvStrokeShapeModel *shape)
{
    if (shape->startTip() != MvStrokeShapeModel::LineTipNone)
        out.text(QStringLiteral("stroke-lineshape-start"), MvSvgValues::toSvgLineTip(shape->startTip()));
    if (shape->endTip() != MvStrokeShapeModel::LineTipNone)
        out.text(QStringLiteral("stroke-lineshape-end"), MvSvgValues::toSvgLineTip(shape->endTip()));
}

// Each line feed ends an entry; what follows the last one is an entry only when not empty.
QJsonArray textLines(const QString &text)
{
    // For example "a\nb\n" gives the entries "a" and "b", a lone line feed gives one empty entry,
    // and an empty text gives an empty array.
    QJsonArray lines;
    qsizetype start = 0;
    for (qsizetype feed = text.indexOf(u'\n'); feed >= 0; feed = text.indexOf(u'\n', start)) {
        lines.append(text.mid(start, feed - start));
        start = feed + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

void writeText(ElementWriter &out, const MvTextModel *text)
{
    // Also used for memos, which add their own keys afterwards. Attributes at their normal value
    // are left out, and the reader then keeps those of a default QFont.
    const QFont font = text->font();
    out.text(QStringLiteral("fill"), MvSvgValues::toSvgColor(text->textColor(), true));
    if (text->backgroundColor().alpha() > 0)
        out.text(QStringLiteral("background-fill"), MvSvgValues::toSvgColor(text->backgroundColor(), true));
    out.text(QStringLiteral("font-family"), font.family());
    // Qt reports -1 here for a font sized in points; readText() leaves the default size in place
    // for such a value.
    out.number(QStringLiteral("font-size"), font.pixelSize());
    // Both 100 and 0 mean no stretching of the font: 0 is Qt's value for "any stretch".
    if (font.stretch() != 100 && font.stretch() != 0)
        out.text(QStringLiteral("font-stretch"), MvSvgValues::toSvgFontStretch(font.stretch()));
    if (font.style() != QFont::StyleNormal)
        out.text(QStringLiteral("font-style"), MvSvgValues::toSvgFontStyle(font.style()));
    if (font.weight() != QFont::Normal)
        out.text(QStringLiteral("font-weight"), MvSvgValues::toSvgFontWeight(font.weight()));
    out.text(QStringLiteral("text-align"), MvSvgValues::toSvgTextAlign(text->alignment()));
    const QString decoration = MvSvgValues::toSvgTextDecoration(font);
    if (!decoration.isEmpty())
        out.text(QStringLiteral("text-decoration"), decoration);
    if (text->highlightColor().alpha() > 0)
        out.text(QStringLiteral("highlight-fill"), MvSvgValues::toSvgColor(text->highlightColor(), true));
    // Sent only as false. Without the key readText() puts no "isEditable" into the map.
    if (!text->isEditable())
        out.flag(QStringLiteral("editable"), false);
    out.value(QStringLiteral("content"), textLines(text->text()));
}

// An image's visible part as fractions of its source. A clip that is empty or not finite would
// make the whole-image geometry infinite: the image then travels as its whole source.
QRectF usableClip(const QRectF &clip)
{
    const bool finite = std::isfinite(clip.x()) && std::isfinite(clip.y())
                        && std::isfinite(clip.width()) && std::isfinite(clip.height());
    // Asking for "not greater than 0" covers zero and negative sizes; writeImage() divides by
    // both.
    if (!finite || !(clip.width() > 0) || !(clip.height() > 0))
        return QRectF(0, 0, 1, 1);
    return clip;
}

QString mediaHref(const MvImageModel *image)
{
    // The file name is preferred, and the last segment of the URL's path stands in when there is
    // none. With neither, the result is the bare folder "images/", which readMediaName() passes
    // over.
    QString name = image->fileName();
    if (name.isEmpty())
        name = image->url().path().section(QLatin1Char('/'), -1);
    return name.startsWith(MediaFolder) ? name : MediaFolder + name;
}

void writeImage(ElementWriter &out, const MvImageModel *image, const CloudPathResolver &resolver)
{
    out.text(QStringLiteral("xlink:href"), mediaHref(image));
    // Without a resolver the key is left out. With one, the source's URL is asked first and the
    // image's own URL only when that gave no path. An empty path is still written, and
    // readImageRule() then sets no URL.
    if (resolver) {
        QString path = resolver(image->sourceUrl());
        if (path.isEmpty())
            path = resolver(image->url());
        out.text(QStringLiteral("cloudStoragePath"), path);
    }
    // The clip is in fractions of the source, so a scaleX of 0.25 means that the visible part
    // starts a quarter of the way in.
    const QRectF clip = usableClip(image->sourceClipRect());
    QJsonObject crop;
    crop.insert(QStringLiteral("scaleX"), XS::toString(clip.x()));
    crop.insert(QStringLiteral("scaleY"), XS::toString(clip.y()));
    crop.insert(QStringLiteral("scaleWidth"), XS::toString(clip.width()));
    crop.insert(QStringLiteral("scaleHeight"), XS::toString(clip.height()));
    out.value(QStringLiteral("crop"), crop);
    // The whole source placed so that its visible part lands on the item.
    const double width = image->width() / clip.width();
    const double height = image->height() / clip.height();
    // Take an item at x 50, 100 wide, whose clip starts at 0.25 and is 0.5 wide. The whole source
    // is then 100 / 0.5 = 200 wide and sits at 50 - 200 * 0.25 = 0, so that its visible part
    // covers 50 to 150. readImageRule() does the reverse.
    out.number(QStringLiteral("x"), image->x() - width * clip.x());
    out.number(QStringLiteral("y"), image->y() - height * clip.y());
    out.number(QStringLiteral("width"), width);
    out.number(QStringLiteral("height"), height);
}

void writeVectorImage(ElementWriter &out, const MvVectorImageModel *image)
{
    QString name = image->fileName();
    if (name.isEmpty())
        name = image->url().path(QUrl::FullyDecoded).section(QLatin1Char('/'), -1);
    // The name up to its first dot: "cube.svg" is sent as "cube", and readVectorImageRule()
    // appends ".svg" again.
    out.text(QStringLiteral("threedimen-type"), name.section(QLatin1Char('.'), 0, 0));
    const QColor color = image->lineColor();
    // As in writeStroke(), an invisible line sends nothing; cap, join and dashes are not part of
    // this kind.
    if (image->lineWidth() > 0 && color.alpha() > 0) {
        out.colorPair(QStringLiteral("stroke"), QStringLiteral("stroke-opacity"), color);
        out.number(QStringLiteral("stroke-width"), image->lineWidth());
    }
}

// The item keeps its points relative to its own box, and its position is passed along because
// readPoints() takes the list as page coordinates. An item without a polygon object sends an empty
// list.
void writePoints(ElementWriter &out, const KelboPolygon *points, const MvItemModel *item)
{
    const QPolygonF polygon = points ? points->polygon() : QPolygonF();
    out.text(QStringLiteral("points"), MvSvgValues::toSvgPoints(polygon, item->position()));
}

// The kind's groups and own keys; false when the item is not of its type's class.
bool writeKind(ElementWriter &out, const MvItemModel *item, int type, const CloudPathResolver &resolver)
{
    // The kinds handled here must stay the same as in classOf(): elementToJson() checks the class
    // there first and does not look at this function's result.
    switch (type) {
    case MvModuleItem::TypePolyline: {
        const auto *line = qobject_cast<const MvPolylineModel *>(item);
        if (!line)
            return false;
        writeStroke(out, line);
        writeTips(out, line);
        writePoints(out, line->points(), line);
        return true;
    }
    case MvModuleItem::TypeCalligraphy: {
        const auto *brush = qobject_cast<const MvCalligraphyModel *>(item);
        if (!brush)
            return false;
        // A brush has a radius per point instead of one line width, so it skips writeStroke() and
        // sends a single colour key without a separate opacity key.
        writePoints(out, brush->points(), brush);
        out.text(QStringLiteral("radii"), MvSvgValues::toSvgNumberList(brush->radiuses(), u" "));
        out.text(QStringLiteral("stroke"), XS::toString(QVariant(brush->lineColor())));
        return true;
    }
    case MvModuleItem::TypePolygon: {
        const auto *polygon = qobject_cast<const MvPolygonModel *>(item);
        if (!polygon)
            return false;
        writeStroke(out, polygon);
        writeFill(out, polygon);
        writePoints(out, polygon->points(), polygon);
        return true;
    }
    case MvModuleItem::TypeLine: {
        const auto *line = qobject_cast<const MvLineModel *>(item);
        if (!line)
            return false;
        writeStroke(out, line);
        writeTips(out, line);
        // The end points alone describe the line, so it has neither a box nor a transform.
        out.number(QStringLiteral("x1"), line->startPoint().x());
        out.number(QStringLiteral("y1"), line->startPoint().y());
        out.number(QStringLiteral("x2"), line->endPoint().x());
        out.number(QStringLiteral("y2"), line->endPoint().y());
        return true;
    }
    case MvModuleItem::TypeRect: {
        const auto *rect = qobject_cast<const MvRectModel *>(item);
        if (!rect)
            return false;
        writeStroke(out, rect);
        writeFill(out, rect);
        // The same tolerance as for rotations: a radius this close to 0 means square corners, and
        // the key is left out.
        if (std::abs(rect->cornerRadius()) > RotationEpsilon)
            out.number(QStringLiteral("rx"), rect->cornerRadius());
        return true;
    }
    case MvModuleItem::TypeOval: {
        const auto *oval = qobject_cast<const MvOvalModel *>(item);
        if (!oval)
            return false;
        writeStroke(out, oval);
        writeFill(out, oval);
        // An oval at x 10 and 40 wide is sent as cx 30 and rx 20; readOvalRule() gets back 30 - 20
        // = 10 and 2 * 20 = 40.
        out.number(QStringLiteral("cx"), oval->x() + oval->width() / 2);
        out.number(QStringLiteral("cy"), oval->y() + oval->height() / 2);
        out.number(QStringLiteral("rx"), oval->width() / 2);
        out.number(QStringLiteral("ry"), oval->height() / 2);
        return true;
    }
    case MvModuleItem::TypeText: {
        const auto *text = qobject_cast<const MvTextModel *>(item);
        if (!text)
            return false;
        writeText(out, text);
        return true;
    }
    case MvModuleItem::TypeMemo: {
        const auto *memo = qobject_cast<const MvMemoModel *>(item);
        if (!memo)
            return false;
        // A memo is a text with a style and an owner, and its text keys are those of a plain text
        // item.
        writeText(out, memo);
        out.text(QStringLiteral("background"), memo->memoStyle());
        out.text(QStringLiteral("owner"), memo->name());
        return true;
    }
    case MvModuleItem::TypeImage: {
        const auto *image = qobject_cast<const MvImageModel *>(item);
        if (!image)
            return false;
        writeImage(out, image, resolver);
        return true;
    }
    case MvModuleItem::TypeVectorImage: {
        const auto *image = qobject_cast<const MvVectorImageModel *>(item);
        if (!image)
            return false;
        writeVectorImage(out, image);
        return true;
    }
    case MvModuleItem::TypeSlides: {
        const auto *slides = qobject_cast<const MvImageSlidesModel *>(item);
        if (!slides)
            return false;
        out.text(QStringLiteral("title"), slides->title());
        out.text(QStringLiteral("googleFileId"), slides->googleFileId());
        out.text(QStringLiteral("sourceMimeType"), slides->sourceMimeType());
        return true;
    }
    case MvModuleItem::TypeRevealer: {
        const auto *revealer = qobject_cast<const MvRevealerModel *>(item);
        if (!revealer)
            return false;
        writeStroke(out, revealer);
        writeFill(out, revealer);
        return true;
    }
    // These two have no keys beyond those of writeCommon().
    case MvModuleItem::TypeBookmark:
    case MvModuleItem::TypeYoutube:
        return true;
    default:
        return false;
    }
}

// The class each travelling kind must be of; null for kinds that do not travel.
const QMetaObject *classOf(int type)
{
    // Bookmarks and YouTube items need only the base class, since nothing specific is read from
    // them. A new kind needs an entry here and in writeKind(), and a decoder in readKind().
    switch (type) {
    case MvModuleItem::TypePolyline: return &MvPolylineModel::staticMetaObject;
    case MvModuleItem::TypeCalligraphy: return &MvCalligraphyModel::staticMetaObject;
    case MvModuleItem::TypePolygon: return &MvPolygonModel::staticMetaObject;
    case MvModuleItem::TypeLine: return &MvLineModel::staticMetaObject;
    case MvModuleItem::TypeRect: return &MvRectModel::staticMetaObject;
    case MvModuleItem::TypeOval: return &MvOvalModel::staticMetaObject;
    case MvModuleItem::TypeText: return &MvTextModel::staticMetaObject;
    case MvModuleItem::TypeImage: return &MvImageModel::staticMetaObject;
    case MvModuleItem::TypeVectorImage: return &MvVectorImageModel::staticMetaObject;
    case MvModuleItem::TypeMemo: return &MvMemoModel::staticMetaObject;
    case MvModuleItem::TypeBookmark: return &MvItemModel::staticMetaObject;
    case MvModuleItem::TypeYoutube: return &MvItemModel::staticMetaObject;
    case MvModuleItem::TypeSlides: return &MvImageSlidesModel::staticMetaObject;
    case MvModuleItem::TypeRevealer: return &MvRevealerModel::staticMetaObject;
    default: return nullptr;
    }
}

// The numbers are text as everywhere in the format; readRect() is the counterpart.
QJsonObject rectObject(const QRectF &rect)
{
    QJsonObject object;
    object.insert(QStringLiteral("x"), XS::toString(rect.x()));
    object.insert(QStringLiteral("y"), XS::toString(rect.y()));
    object.insert(QStringLiteral("width"), XS::toString(rect.width()));
    object.insert(QStringLiteral("height"), XS::toString(rect.height()));
    return object;
}

QJsonObject backgroundObject(const QUrl &image, const CloudPathResolver &resolver)
{
    // Stays "none" with an empty value when there is no image or no resolver to ask.
    QString type = QStringLiteral("none");
    QString value;
    if (!image.isEmpty() && resolver) {
        value = resolver(image);
        // A path from the resolver means the picture is in the cloud storage; an empty answer is
        // taken to mean a built-in background.
        if (!value.isEmpty()) {
            type = QStringLiteral("cloud_path");
        } else {
            // A built-in background is a copy named "<quality>_bg_<name>.png".
            static const QRegularExpression prefix(QStringLiteral(".*_bg_"));
            static const QRegularExpression suffix(QStringLiteral("\\..*"));
            type = QStringLiteral("default");
            // The greedy prefix swallows everything up to the last "_bg_", folders included, so a
            // URL ending in "FullHD_bg_grid.png" becomes "background_grid.png" and then, cut at
            // the dot, "background_grid". The quality is lost on purpose of the format:
            // readBackground() picks the reader's own.
            value = image.toString().replace(prefix, QStringLiteral("background_")).remove(suffix);
        }
    }
    QJsonObject object;
    object.insert(QStringLiteral("type"), type);
    object.insert(QStringLiteral("value"), value);
    return object;
}

// ================================================================================================
// Decoding
// ================================================================================================

constexpr double Pi = 3.14159265358979323846;

// One object being decoded: typed reads of its keys with the defaults of the format, and the
// first reason to refuse it.
class ElementReader
{
public:
    explicit ElementReader(const QJsonObject &object) : m_object(object) {}

    const QJsonObject &object() const { return m_object; }
    // True for a key of any type, null included. A caller that then reads text from a number gets
    // an empty string, not a missing key.
    bool has(const QString &key) const { return m_object.contains(key); }

    // The text of a string value; "" for anything else.
    QString text(const QString &key) const { return m_object.value(key).toString(); }
    // A text refused beyond `limit` code units.
    QString boundedText(const QString &key, qsizetype limit)
    {
        // The full text is returned even when it is too long. That does no harm, because the
        // refusal makes the whole map be thrown away at the end.
        QString value = text(key);
        if (value.size() > limit)
            refuse(QStringLiteral("\"%1\" longer than %2").arg(key).arg(limit));
        return value;
    }

    // Numbers as the format writes them (text) or as JSON numbers; not finite reads as def.
    double number(const QString &key, double def = 0.0) const { return finiteOr(XS::optDouble(m_object, key, def), def); }
    // A coordinate, size, width or radius: beyond MaxCoordinate refuses the object.
    double coordinate(const QString &key, double def = 0.0)
    {
        // A value that is missing, unreadable or not finite gives the default, which goes through
        // the same range check.
        const double value = number(key, def);
        checkCoordinate(key, value);
        return value;
    }
    void checkCoordinate(const QString &what, double value)
    {
        // Written as a negated "at most", so that a value that is not a number, for which every
        // comparison is false, is refused too.
        if (!(std::abs(value) <= MvElementJson::MaxCoordinate))
            refuse(QStringLiteral("%1 out of range").arg(what));
    }
    bool flag(const QString &key) const { return XS::optBool(m_object, key, false); }

    // The colour key with its opacity key: "" and "none" transparent, else the colour with the
    // opacity as its alpha when one is given.
    QColor colorPair(const QString &colorKey, const QString &opacityKey) const
    {
        const QString color = text(colorKey);
        if (color.isEmpty() || color == QLatin1String("none"))
            return QColor(Qt::transparent);
        // The opacity key replaces the colour's own alpha. It is clamped to 0 to 1, and 1 is the
        // default handed to the number parser.
        QColor value = MvSvgValues::parseSvgColor(color);
        const QString opacity = text(opacityKey);
        if (!opacity.isEmpty())
            value.setAlphaF(float(qBound(0.0, MvSvgValues::parseSvgNumber(opacity, 1.0), 1.0)));
        return value;
    }

    // Keeps the first reason, so the log names the original cause and not a follow-up. It does not
    // stop the decoding: code that cannot go on with the value must return by itself.
    void refuse(const QString &reason)
    {
        if (m_refusal.isEmpty())
            m_refusal = reason;
    }
    bool refused() const { return !m_refusal.isEmpty(); }
    const QString &refusal() const { return m_refusal; }

    static double finiteOr(double value, double def) { return std::isfinite(value) ? value : def; }

private:
    // A reference, not a copy: the object must outlive the reader. Callers reading a nested object
    // therefore store it in a local variable first.
    const QJsonObject &m_object;
    QString m_refusal;
};

// At most this many characters of a peer's id reach the log, control characters replaced.
constexpr qsizetype LoggedIdLength = 16;

QString loggedId(const QString &id)
{
    // An id of 20 characters shows its first 16 followed by "...". A line feed in the id becomes
    // "?" and so cannot break the log line in two.
    QString shown = id.left(LoggedIdLength);
    for (QChar &c : shown) {
        if (!c.isPrint())
            c = u'?';
    }
    return id.size() > LoggedIdLength ? shown + QStringLiteral("...") : shown;
}

// Logs the refusal and returns a map without any entry. Not even "type" is left, which sets a
// refused element apart from one of a kind that has no decoder.
QVariantMap refusedMap(const char *what, const ElementReader &in)
{
    qWarning().noquote() << QStringLiteral("[SKIP] %1 %2: %3")
                                .arg(QLatin1String(what), loggedId(in.text(QStringLiteral("id"))), in.refusal());
    return {};
}

// The number of parts a list reader would read: split at "," when there is one, else at blanks.
qsizetype listPartCount(QStringView text)
{
    // Used to tell an oversized list from one that is merely empty or unreadable. "4,2,4" and "4 2
    // 4" both count 3, and empty parts are skipped.
    const QChar separator = text.contains(u',') ? u',' : u' ';
    qsizetype count = 0;
    for (QStringView part : QStringTokenizer(text, separator, Qt::SkipEmptyParts)) {
        Q_UNUSED(part);
        ++count;
    }
    return count;
}

// The number of "x,y" parts of a point list.
qsizetype pointPartCount(QStringView text)
{
    // Parts without a comma do not count: "0,0 10,5 7" gives 2.
    qsizetype count = 0;
    for (QStringView part : QStringTokenizer(text, u' ', Qt::SkipEmptyParts))
        count += part.contains(u',') ? 1 : 0;
    return count;
}

// The points of "points", page coordinates; refuses a list beyond the cap or out of range.
QPolygonF readPoints(ElementReader &in)
{
    const QString text = in.text(QStringLiteral("points"));
    QPolygonF points = MvSvgValues::parseSvgPoints(text);
    // An empty result has two meanings. With few parts the list simply holds no point, which is
    // accepted here; with more parts than the cap it was too long and is refused.
    if (points.isEmpty() && pointPartCount(text) > MvSvgValues::MaxListEntries)
        in.refuse(QStringLiteral("more than %1 points").arg(MvSvgValues::MaxListEntries));
    // All the points lie inside their bounding box, so checking its four edges covers the whole
    // list. An empty list has a box at 0 and passes.
    const QRectF box = points.boundingRect();
    in.checkCoordinate(QStringLiteral("points"), box.left());
    in.checkCoordinate(QStringLiteral("points"), box.top());
    in.checkCoordinate(QStringLiteral("points"), box.right());
    in.checkCoordinate(QStringLiteral("points"), box.bottom());
    return points;
}

void readTransform(ElementReader &in, QVariantMap &map)
{
    const QString text = in.text(QStringLiteral("transform"));
    const QTransform transform = MvSvgValues::parseSvgTransform(text);
    // For a pure rotation m11 is the cosine and m12 the sine, so a quarter turn gives atan2(1, 0),
    // which is 90 degrees. Results lie between -180 and 180: 270 comes back as -90.
    map.insert(QStringLiteral("rotation"), std::atan2(transform.m12(), transform.m11()) * 180.0 / Pi);
    // Uses the box already in the map, so the geometry has to be read first. Keys not there count
    // as 0.
    const double width = map.value(QStringLiteral("width")).toDouble();
    const double height = map.value(QStringLiteral("height")).toDouble();
    const QPointF centre(map.value(QStringLiteral("x")).toDouble() + width / 2,
                         map.value(QStringLiteral("y")).toDouble() + height / 2);
    // Only the centre is mapped, and the size is kept. A box at 10, 20 of 100 by 50 has its centre
    // at 60, 45: "rotate(90, 60, 45)" leaves it there, so x and y stay 10 and 20. A rotation
    // around another point moves the box.
    const QPointF mapped = transform.map(centre);
    const QPointF position(mapped.x() - width / 2, mapped.y() - height / 2);
    // Kinds placed by their points replace this position later; only a real box is checked.
    if (map.contains(QStringLiteral("width"))) {
        in.checkCoordinate(QStringLiteral("transform"), position.x());
        in.checkCoordinate(QStringLiteral("transform"), position.y());
    }
    map.insert(QStringLiteral("x"), position.x());
    map.insert(QStringLiteral("y"), position.y());
}

// The flags choose what a kind takes: geometry for kinds that send their box, transform for all
// but lines, whose end points hold the angle already.
void readCommon(ElementReader &in, QVariantMap &map, bool geometry, bool transform)
{
    if (in.has(QStringLiteral("id")))
        map.insert(QStringLiteral("objectName"), in.boundedText(QStringLiteral("id"), MvElementJson::MaxNameLength));
    if (in.has(QStringLiteral("z")))
        map.insert(QStringLiteral("z"), in.number(QStringLiteral("z")));
    if (geometry) {
        // A key that is absent stays absent in the map instead of becoming 0, so the receiver can
        // tell the two apart.
        for (const QString &key : {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("width"),
                                   QStringLiteral("height")}) {
            if (in.has(key))
                map.insert(key, in.coordinate(key));
        }
    }
    // After the geometry, because readTransform() computes the centre from it and then replaces x
    // and y.
    if (transform && in.has(QStringLiteral("transform")))
        readTransform(in, map);
    // Both flags are put into the map even when the keys are missing, as false.
    map.insert(QStringLiteral("isInfiniteClone"), in.flag(QStringLiteral("infinite-clone")));
    map.insert(QStringLiteral("isLocked"), in.flag(QStringLiteral("locked")));
    // A link stays text here: whoever opens it accepts http(s) only.
    map.insert(QStringLiteral("linkUrl"), QUrl(in.boundedText(QStringLiteral("link"), MvElementJson::MaxNameLength)));
}

void readStroke(ElementReader &in, QVariantMap &map, int type)
{
    map.insert(QStringLiteral("lineColor"), in.colorPair(QStringLiteral("stroke"), QStringLiteral("stroke-opacity")));
    // A missing or unreadable width counts as 1, the SVG default, and not as 0.
    const double width = in.has(QStringLiteral("stroke-width")) ? in.coordinate(QStringLiteral("stroke-width"), 1.0) : 1.0;
    map.insert(QStringLiteral("lineWidth"), width);
    map.insert(QStringLiteral("lineCap"), MvSvgValues::parseSvgLineCap(in.text(QStringLiteral("stroke-linecap"))));
    const int defaultJoin = type == MvModuleItem::TypePolyline ? int(MvShapeModel::LineJoinRound)
                                                               : int(MvShapeModel::LineJoinMiter);
    map.insert(QStringLiteral("lineJoin"), in.has(QStringLiteral("stroke-linejoin"))
                                               ? MvSvgValues::parseSvgLineJoin(in.text(QStringLiteral("stroke-linejoin")))
                                               : defaultJoin);
    const QString dashes = in.text(QStringLiteral("stroke-dasharray"));
    // The parts are counted in the raw text, so a list that is too long is noticed whatever the
    // parser returns for it.
    if (listPartCount(dashes) > MvSvgValues::MaxDashEntries)
        in.refuse(QStringLiteral("more than %1 dash entries").arg(MvSvgValues::MaxDashEntries));
    // Dashes are sent in page units; a line without width has no dash to scale back.
    const QList<qreal> pattern = width > 0 ? MvSvgValues::parseSvgDashArray(dashes, width) : QList<qreal>();
    map.insert(QStringLiteral("dashPattern"), QVariant::fromValue(pattern));
}

void readFill(ElementReader &in, QVariantMap &map)
{
    // A shape without a "fill" key becomes transparent, since the reader gives transparent for a
    // missing colour.
    map.insert(QStringLiteral("fillColor"), in.colorPair(QStringLiteral("fill"), QStringLiteral("fill-opacity")));
}

void readTips(ElementReader &in, QVariantMap &map)
{
    map.insert(QStringLiteral("startTip"), MvSvgValues::parseSvgLineTip(in.text(QStringLiteral("stroke-lineshape-start"))));
    map.insert(QStringLiteral("endTip"), MvSvgValues::parseSvgLineTip(in.text(QStringLiteral("stroke-lineshape-end"))));
}

// Polylines and polygons: the box around the points grown by half the line width, the points
// item-local inside it.
void readPointsRule(ElementReader &in, QVariantMap &map, bool closed)
{
    // An empty list is not refused here: its box is 0, and the item ends up with a box as large as
    // its line width.
    QPolygonF points = readPoints(in);
    if (closed)
        points = KelboPolygon::makeClosed(points);
    const QRectF box = points.boundingRect();
    // The line width comes from the map, so readStroke() has to run first; without it the box
    // would not be grown.
    const double lw = map.value(QStringLiteral("lineWidth"), 0.0).toDouble();
    // Points from 10, 20 to 110, 70 with a line width of 4 give a box at 8, 18 of 104 by 54, which
    // leaves room for half the line on each side. These values replace the x and y that
    // readTransform() may have set; the rotation stays.
    map.insert(QStringLiteral("x"), box.x() - lw / 2);
    map.insert(QStringLiteral("y"), box.y() - lw / 2);
    map.insert(QStringLiteral("width"), box.width() + lw);
    map.insert(QStringLiteral("height"), box.height() + lw);
    // Moves the points by the same offset: with the numbers above by -8 and -18, so the point 10,
    // 20 becomes 2, 2 inside the item.
    points.translate(lw / 2 - box.x(), lw / 2 - box.y());
    map.insert(QStringLiteral("polygonData"), QVariant::fromValue(points));
}

// One radius per point: a short list is padded with its last radius (1 without any), extra
// radii are dropped.
QList<qreal> radiiForPoints(QList<qreal> radii, qsizetype pointCount)
{
    // Taken before the list is cut. Radii 3, 5 for four points become 3, 5, 5, 5; radii 1, 2, 3
    // for two points become 1, 2.
    const qreal pad = radii.isEmpty() ? 1.0 : radii.last();
    radii.resize(std::min(radii.size(), pointCount));
    while (radii.size() < pointCount)
        radii.append(pad);
    return radii;
}

void readBrushRule(ElementReader &in, QVariantMap &map)
{
    // With either key missing the element is accepted, but it gets no points, radii or box from
    // here.
    if (!in.has(QStringLiteral("points")) || !in.has(QStringLiteral("radii")))
        return;
    const QPolygonF points = readPoints(in);
    // The return is needed because the code below reads the first point. If readPoints() refused
    // the list already, its reason is the one that stays.
    if (points.isEmpty()) {
        in.refuse(QStringLiteral("brush without points"));
        return;
    }
    const QString radiiText = in.text(QStringLiteral("radii"));
    QList<qreal> radii = MvSvgValues::parseSvgNumberList(radiiText);
    if (radii.isEmpty() && listPartCount(radiiText) > MvSvgValues::MaxListEntries)
        in.refuse(QStringLiteral("more than %1 radii").arg(MvSvgValues::MaxListEntries));
    // From here on there is one radius per point and at least one point, so first() and at() are
    // valid.
    radii = radiiForPoints(radii, points.size());
    double minX = points.first().x() - radii.first();
    double minY = points.first().y() - radii.first();
    double maxX = points.first().x() + radii.first();
    double maxY = points.first().y() + radii.first();
    // Starts at 0 although the first point already seeded the box, so that its radius passes the
    // range check too.
    for (qsizetype i = 0; i < points.size(); ++i) {
        in.checkCoordinate(QStringLiteral("radii"), radii.at(i));
        minX = std::min(minX, points.at(i).x() - radii.at(i));
        minY = std::min(minY, points.at(i).y() - radii.at(i));
        maxX = std::max(maxX, points.at(i).x() + radii.at(i));
        maxY = std::max(maxY, points.at(i).y() + radii.at(i));
    }
    map.insert(QStringLiteral("radiuses"), QVariant::fromValue(radii));
    // The box encloses the circles around all points. With radius 2 at 0, 0 and radius 3 at 10, 0
    // it runs from -2, -3 to 13, 3, so it is 15 by 6, and the points become 2, 3 and 12, 3 inside
    // it.
    map.insert(QStringLiteral("x"), minX);
    map.insert(QStringLiteral("y"), minY);
    map.insert(QStringLiteral("width"), maxX - minX);
    map.insert(QStringLiteral("height"), maxY - minY);
    map.insert(QStringLiteral("polygonData"), QVariant::fromValue(points.translated(-minX, -minY)));
}

void readLineRule(ElementReader &in, QVariantMap &map)
{
    // Missing coordinates count as 0. No box is put into the map for a line, just the two ends and
    // the flag below.
    map.insert(QStringLiteral("startPoint"), QPointF(in.coordinate(QStringLiteral("x1")), in.coordinate(QStringLiteral("y1"))));
    map.insert(QStringLiteral("endPoint"), QPointF(in.coordinate(QStringLiteral("x2")), in.coordinate(QStringLiteral("y2"))));
    map.insert(QStringLiteral("hint_size_implicit"), true);
}

void readOvalRule(ElementReader &in, QVariantMap &map)
{
    const double cx = in.coordinate(QStringLiteral("cx"));
    const double cy = in.coordinate(QStringLiteral("cy"));
    // A single "r" serves as the default of both radii, so a circle can be read as well: cx 30 and
    // r 20 give x 10 and width 40. A radius of its own for one axis overrides it there.
    const double r = in.coordinate(QStringLiteral("r"));
    const double rx = in.coordinate(QStringLiteral("rx"), r);
    const double ry = in.coordinate(QStringLiteral("ry"), r);
    map.insert(QStringLiteral("x"), cx - rx);
    map.insert(QStringLiteral("y"), cy - ry);
    map.insert(QStringLiteral("width"), 2 * rx);
    map.insert(QStringLiteral("height"), 2 * ry);
}

// The text split into the lines the content array carries.
void readText(ElementReader &in, QVariantMap &map)
{
    // Starts from the default font, and only the attributes present change it. Unlike the other
    // entries the font is put into the map whatever keys were sent.
    QFont font;
    if (in.has(QStringLiteral("fill")))
        map.insert(QStringLiteral("textColor"), MvSvgValues::parseSvgColor(in.text(QStringLiteral("fill"))));
    if (in.has(QStringLiteral("background-fill")))
        map.insert(QStringLiteral("backgroundColor"), MvSvgValues::parseSvgColor(in.text(QStringLiteral("background-fill"))));
    if (in.has(QStringLiteral("font-family")))
        font.setFamily(in.text(QStringLiteral("font-family")));
    if (in.has(QStringLiteral("font-size"))) {
        // Truncated toward zero; a size below 1 keeps the font's default.
        const double size = std::trunc(in.number(QStringLiteral("font-size")));
        // 12.9 becomes 12. The upper limit is applied while the size is still a double, so a huge
        // number is cut before the conversion to int and cannot overflow it.
        if (size >= MvElementJson::MinFontPixelSize)
            font.setPixelSize(int(std::min(size, double(MvElementJson::MaxFontPixelSize))));
    }
    if (in.has(QStringLiteral("font-stretch")))
        font.setStretch(MvSvgValues::parseSvgFontStretch(in.text(QStringLiteral("font-stretch"))));
    if (in.has(QStringLiteral("font-style")))
        font.setStyle(QFont::Style(MvSvgValues::parseSvgFontStyle(in.text(QStringLiteral("font-style")))));
    if (in.has(QStringLiteral("font-weight")))
        font.setWeight(QFont::Weight(MvSvgValues::parseSvgFontWeight(in.text(QStringLiteral("font-weight")))));
    if (in.has(QStringLiteral("text-align")))
        map.insert(QStringLiteral("alignment"), MvSvgValues::parseSvgTextAlign(in.text(QStringLiteral("text-align"))));
    if (in.has(QStringLiteral("text-decoration")))
        MvSvgValues::parseSvgTextDecoration(font, in.text(QStringLiteral("text-decoration")));
    if (in.has(QStringLiteral("highlight-fill")))
        map.insert(QStringLiteral("highlightColor"), MvSvgValues::parseSvgColor(in.text(QStringLiteral("highlight-fill"))));
    if (in.has(QStringLiteral("editable")))
        map.insert(QStringLiteral("isEditable"), in.flag(QStringLiteral("editable")));
    if (in.has(QStringLiteral("content"))) {
        // Content that is not an array reads as an empty one, which sets an empty text.
        const QJsonArray lines = in.object().value(QStringLiteral("content")).toArray();
        if (lines.size() > MvElementJson::MaxTextLines) {
            in.refuse(QStringLiteral("more than %1 lines").arg(MvElementJson::MaxTextLines));
        } else {
            QString text;
            for (const QJsonValue &line : lines) {
                const QString entry = line.toString();
                // The line feed that joins an entry to the text before it counts toward the limit:
                // "ab" and "cd" make 2 + 1 + 2 = 5.
                const qsizetype feed = text.isEmpty() ? 0 : 1;
                // Checked before appending, so the text does not grow past the limit. On a break
                // the part read so far still enters the map, but the refusal discards that map.
                if (text.size() + feed + entry.size() > MvElementJson::MaxTextLength) {
                    in.refuse(QStringLiteral("text longer than %1").arg(MvElementJson::MaxTextLength));
                    break;
                }
                if (!text.isEmpty())
                    text += u'\n';
                text += entry;
            }
            map.insert(QStringLiteral("text"), text);
        }
    }
    map.insert(QStringLiteral("font"), font);
}

// "images/" and the last segment of the name, once the name passed the path checks.
void readMediaName(ElementReader &in, QVariantMap &map)
{
    const QString href = in.text(QStringLiteral("xlink:href"));
    // "images/" alone is what a writer sends for an image without a name of its own.
    if (href.isEmpty() || href.endsWith(QLatin1Char('/')))
        return;
    QString error;
    const QString clean = MvSafePath::cleanName(href, &error);
    // An empty result means the name was rejected, and the error text says why. The whole element
    // is then refused, not just its picture.
    if (clean.isEmpty()) {
        in.refuse(QStringLiteral("media name refused: %1").arg(error));
        return;
    }
    // Subfolders are dropped: "images/a/photo.png" gives "images/photo.png".
    const QString name = clean.section(QLatin1Char('/'), -1);
    map.insert(QStringLiteral("fileName"), MediaFolder + name);
}

// A cloud storage path as a "cloud:" URL; nothing for one that does not make a valid URL.
QUrl cloudUrl(const QString &path)
{
    // The path is parsed first and given the scheme afterwards, so "boards/a.png" becomes
    // "cloud:boards/a.png" and any scheme it had is replaced. Validity is checked again because
    // the new scheme can change it.
    QUrl url(path);
    if (!url.isValid())
        return {};
    url.setScheme(QStringLiteral("cloud"));
    return url.isValid() ? url : QUrl();
}

void readImageRule(ElementReader &in, QVariantMap &map)
{
    if (in.has(QStringLiteral("xlink:href")))
        readMediaName(in, map);
    // A path that makes no valid URL leaves "url" out of the map, but the element is kept.
    if (in.has(QStringLiteral("cloudStoragePath"))) {
        const QUrl url = cloudUrl(in.boundedText(QStringLiteral("cloudStoragePath"), MvElementJson::MaxNameLength));
        if (!url.isEmpty())
            map.insert(QStringLiteral("url"), url);
    }
    // Without a crop the box read and turned by readCommon() stands as it is.
    if (!in.has(QStringLiteral("crop")))
        return;
    const QJsonObject crop = in.object().value(QStringLiteral("crop")).toObject();
    // A nested reader collects its own refusal, which is handed on with the prefix "crop: ", since
    // the element's reader is the one checked at the end.
    ElementReader clip(crop);
    const double sx = clip.coordinate(QStringLiteral("scaleX"));
    const double sy = clip.coordinate(QStringLiteral("scaleY"));
    const double sw = clip.coordinate(QStringLiteral("scaleWidth"));
    const double sh = clip.coordinate(QStringLiteral("scaleHeight"));
    if (clip.refused())
        in.refuse(QStringLiteral("crop: %1").arg(clip.refusal()));
    map.insert(QStringLiteral("sourceClipRect"), QRectF(sx, sy, sw, sh));
    // Read again from the object and not from the map: readTransform() has already moved the map's
    // x and y for the centre of the whole source, while the rotation below must act on the centre
    // of the visible part.
    const double x = in.coordinate(QStringLiteral("x"));
    const double y = in.coordinate(QStringLiteral("y"));
    const double w = in.coordinate(QStringLiteral("width"));
    const double h = in.coordinate(QStringLiteral("height"));
    // The reverse of writeImage(): a source at x 0 and 200 wide, with scaleX 0.25 and scaleWidth
    // 0.5, has its visible centre at (0.25 + 0.25) * 200 = 100. The visible part is 100 wide and
    // so starts at 50.
    QPointF centre((sx + sw / 2) * w + x, (sy + sh / 2) * h + y);
    // The rotation entry exists only when readTransform() ran, so it shows that there is a
    // transform to apply.
    if (map.contains(QStringLiteral("rotation")))
        centre = MvSvgValues::parseSvgTransform(in.text(QStringLiteral("transform"))).map(centre);
    const QRectF visible(centre.x() - w * sw / 2, centre.y() - h * sh / 2, w * sw, h * sh);
    // Needed although each input passed its own check, because the product of two values in range
    // can be out of range.
    in.checkCoordinate(QStringLiteral("crop"), visible.x());
    in.checkCoordinate(QStringLiteral("crop"), visible.y());
    in.checkCoordinate(QStringLiteral("crop"), visible.width());
    in.checkCoordinate(QStringLiteral("crop"), visible.height());
    map.insert(QStringLiteral("x"), visible.x());
    map.insert(QStringLiteral("y"), visible.y());
    map.insert(QStringLiteral("width"), visible.width());
    map.insert(QStringLiteral("height"), visible.height());
}

// A built-in figure's name: it becomes a resource path and a media file name.
bool isFigureName(const QString &name)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[a-z0-9-]{1,%1}$").arg(MvElementJson::MaxFigureNameLength));
    // Lower-case letters, digits and hyphens, at least one: neither a slash nor a dot can get into
    // the path built from the name.
    return pattern.match(name).hasMatch();
}

void readVectorImageRule(ElementReader &in, QVariantMap &map)
{
    if (in.has(QStringLiteral("threedimen-type"))) {
        const QString name = in.text(QStringLiteral("threedimen-type"));
        // Returns before any path is built from the name.
        if (!isFigureName(name)) {
            in.refuse(QStringLiteral("figure name refused"));
            return;
        }
        // "cube" gives the file name "cube.svg" and the built-in picture "cube_big_normal.svg".
        map.insert(QStringLiteral("fileName"), name + QStringLiteral(".svg"));
        map.insert(QStringLiteral("url"), QUrl(QStringLiteral("qrc:/image/button/Geo_3D/%1_big_normal.svg").arg(name)));
    }
    // Unlike in readStroke(), missing stroke keys leave the entries out instead of setting
    // defaults.
    if (in.has(QStringLiteral("stroke")))
        map.insert(QStringLiteral("lineColor"), in.colorPair(QStringLiteral("stroke"), QStringLiteral("stroke-opacity")));
    if (in.has(QStringLiteral("stroke-width")))
        map.insert(QStringLiteral("lineWidth"), in.coordinate(QStringLiteral("stroke-width")));
    // Set in every case, to transparent when the object has no fill, as writeVectorImage() sends
    // none.
    map.insert(QStringLiteral("fillColor"), in.colorPair(QStringLiteral("fill"), QStringLiteral("fill-opacity")));
}

// The kind's decoder; false for kinds that have none.
bool readKind(ElementReader &in, QVariantMap &map, int type)
{
    // The order of calls in each case is part of the rule: readCommon() comes before readers that
    // replace its position, and readStroke() before readPointsRule(), which needs the line width.
    switch (type) {
    case MvModuleItem::TypePolyline:
        readCommon(in, map, false, true);
        readStroke(in, map, type);
        readTips(in, map);
        readPointsRule(in, map, false);
        return true;
    case MvModuleItem::TypeCalligraphy:
        // Geometry is off because the box follows from the points and radii; readBrushRule() then
        // overwrites the position left by the transform.
        readCommon(in, map, false, true);
        readBrushRule(in, map);
        if (in.has(QStringLiteral("stroke")))
            map.insert(QStringLiteral("lineColor"), MvSvgValues::parseSvgColor(in.text(QStringLiteral("stroke"))));
        return true;
    case MvModuleItem::TypePolygon:
        readCommon(in, map, false, true);
        readStroke(in, map, type);
        readFill(in, map);
        readPointsRule(in, map, true);
        return true;
    case MvModuleItem::TypeLine:
        // Both flags are off: a line takes its place and its angle from its end points.
        readCommon(in, map, false, false);
        readStroke(in, map, type);
        readTips(in, map);
        readLineRule(in, map);
        return true;
    case MvModuleItem::TypeRect:
        readCommon(in, map, true, true);
        readStroke(in, map, type);
        readFill(in, map);
        if (in.has(QStringLiteral("rx")))
            map.insert(QStringLiteral("cornerRadius"), in.coordinate(QStringLiteral("rx")));
        return true;
    case MvModuleItem::TypeOval:
        // Comes before readCommon(), unlike in the other kinds: the transform needs the box, and
        // an oval's box exists only after its centre and radii were read.
        readOvalRule(in, map);
        readCommon(in, map, false, true);
        readStroke(in, map, type);
        readFill(in, map);
        return true;
    case MvModuleItem::TypeText:
        readCommon(in, map, true, true);
        readText(in, map);
        return true;
    case MvModuleItem::TypeImage:
        // The box read here is that of the whole source; readImageRule() shrinks it to the visible
        // part when there is a crop.
        readCommon(in, map, true, true);
        readImageRule(in, map);
        return true;
    case MvModuleItem::TypeVectorImage:
        readCommon(in, map, true, true);
        readVectorImageRule(in, map);
        return true;
    case MvModuleItem::TypeMemo:
        readCommon(in, map, true, true);
        readText(in, map);
        if (in.has(QStringLiteral("background")))
            map.insert(QStringLiteral("memoStyle"), in.text(QStringLiteral("background")));
        if (in.has(QStringLiteral("owner")))
            map.insert(QStringLiteral("name"), in.text(QStringLiteral("owner")));
        return true;
    case MvModuleItem::TypeBookmark:
    case MvModuleItem::TypeYoutube:
        readCommon(in, map, true, true);
        return true;
    case MvModuleItem::TypeSlides:
        readCommon(in, map, true, true);
        // Set even when the keys are missing, as empty texts.
        for (const QString &key : {QStringLiteral("title"), QStringLiteral("googleFileId"),
                                   QStringLiteral("sourceMimeType")})
            map.insert(key, in.boundedText(key, MvElementJson::MaxNameLength));
        return true;
    case MvModuleItem::TypeRevealer:
        readCommon(in, map, true, true);
        readStroke(in, map, type);
        readFill(in, map);
        // Fixed by the kind and not read from the object.
        map.insert(QStringLiteral("isRotatable"), false);
        return true;
    default:
        // Reached before anything was read, so the map still holds just the type.
        return false;
    }
}

QRectF readRect(ElementReader &in, const QString &key)
{
    // A missing or wrongly typed object gives an empty one, and with it a rectangle of zeros that
    // is not refused.
    const QJsonObject object = in.object().value(key).toObject();
    ElementReader rect(object);
    const QRectF value(rect.coordinate(QStringLiteral("x")), rect.coordinate(QStringLiteral("y")),
                       rect.coordinate(QStringLiteral("width")), rect.coordinate(QStringLiteral("height")));
    // Puts the key in front of the nested reason, for example "viewport: width out of range".
    if (rect.refused())
        in.refuse(QStringLiteral("%1: %2").arg(key, rect.refusal()));
    return value;
}

// The folder of the built-in backgrounds of the picture quality the user chose: Full HD unless
// the setting says otherwise.
QString backgroundQualityFolder()
{
    const int quality = KelboContext::instance()->setting(QStringLiteral("importQuality"), 0).toInt();
    // 0, which is also the default, means Full HD; any other number selects the 4K folder.
    return quality == 0 ? QStringLiteral("FullHD") : QStringLiteral("4K");
}

void readBackground(ElementReader &in, QVariantMap &map)
{
    const QJsonObject object = in.object().value(QStringLiteral("bg_image")).toObject();
    const QString type = object.value(QStringLiteral("type")).toString();
    const QString value = object.value(QStringLiteral("value")).toString();
    // Returns early so that no URL is built from an overlong value.
    if (value.size() > MvElementJson::MaxNameLength) {
        in.refuse(QStringLiteral("background longer than %1").arg(MvElementJson::MaxNameLength));
        return;
    }
    if (type == QLatin1String("default")) {
        // Turns the format's name back into that of the built-in file: "background_grid" becomes
        // "bg_grid", loaded from the folder of the local quality setting, such as
        // "FullHD/bg_grid.png". The copy is needed because replace() changes the string in place.
        const QString name = QString(value).replace(QStringLiteral("background_"), QStringLiteral("bg_"));
        map.insert(QStringLiteral("backgroundImage"),
                   QUrl(QStringLiteral("qrc:/image/background/%1/%2.png").arg(backgroundQualityFolder(), name)));
    } else if (type == QLatin1String("cloud_path")) {
        // An invalid path sets no background. The same goes for "none" and for unknown types,
        // which match neither branch.
        const QUrl url = cloudUrl(value);
        if (!url.isEmpty())
            map.insert(QStringLiteral("backgroundImage"), url);
    }
}

} // namespace

// Returns an empty object for a null item, for a kind that does not travel and for an item whose
// class does not fit its type number.
QJsonObject elementToJson(const MvItemModel *item, const CloudPathResolver &resolver)
{
    if (!item)
        return {};
    const int type = item->type();
    const QMetaObject *expected = classOf(type);
    // Done before anything is written, so a mismatch cannot leave an object with the common keys
    // alone. Past this point the casts in writeKind() succeed.
    if (!expected || !expected->cast(static_cast<const QObject *>(item)))
        return {};
    ElementWriter out;
    writeCommon(out, item, type, item->boundingRect());
    writeKind(out, item, type, resolver);
    return out.take();
}

// Here "viewport" holds the page's bounding rectangle and "viewbox" its visible one;
// applyPageJson() maps them back the same way.
QJsonObject pageToJson(const MvPageModel *page, const CloudPathResolver &resolver)
{
    if (!page)
        return {};
    QJsonObject object;
    object.insert(QStringLiteral("id"), page->objectName());
    object.insert(QStringLiteral("fill"), MvSvgValues::toSvgColor(page->backgroundColor(), true));
    object.insert(QStringLiteral("scale"), XS::toString(page->scale()));
    object.insert(QStringLiteral("viewport"), rectObject(page->boundingRect()));
    object.insert(QStringLiteral("viewbox"), rectObject(page->visibleRect()));
    object.insert(QStringLiteral("bg_image"), backgroundObject(page->backgroundImage(), resolver));
    return object;
}

// There are three outcomes: the full map of a decoded element, a map with just "type" for a kind
// without a decoder, and an empty map for a refused element. A caller has to tell them apart.
QVariantMap applyElementJson(const QJsonObject &element)
{
    ElementReader in(element);
    const int type = MvSvgValues::parseSvgItemType(in.text(QStringLiteral("type")));
    QVariantMap map;
    map.insert(QStringLiteral("type"), type);
    if (!readKind(in, map, type))
        return map;
    // Checked once, after all readers have run, since a refusal does not interrupt them.
    if (in.refused())
        return refusedMap("element", in);
    return map;
}

// Keys that are absent are left out of the map, so an object may carry only part of a page. One
// refused value discards the whole page, as with elements.
QVariantMap applyPageJson(const QJsonObject &page)
{
    ElementReader in(page);
    QVariantMap map;
    if (in.has(QStringLiteral("id")))
        map.insert(QStringLiteral("objectName"), in.boundedText(QStringLiteral("id"), MvElementJson::MaxNameLength));
    if (in.has(QStringLiteral("fill")))
        map.insert(QStringLiteral("backgroundColor"), MvSvgValues::parseSvgColor(in.text(QStringLiteral("fill"))));
    if (in.has(QStringLiteral("scale")))
        map.insert(QStringLiteral("scale"), in.number(QStringLiteral("scale")));
    if (in.has(QStringLiteral("viewport")))
        map.insert(QStringLiteral("boundingRect"), readRect(in, QStringLiteral("viewport")));
    if (in.has(QStringLiteral("viewbox")))
        map.insert(QStringLiteral("visibleRect"), readRect(in, QStringLiteral("viewbox")));
    if (in.has(QStringLiteral("bg_image")))
        readBackground(in, map);
    if (in.refused())
        return refusedMap("page", in);
    return map;
}
