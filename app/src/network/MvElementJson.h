#pragma once

#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QtGlobal>

#include <functional> // for function

class MvItemModel;
class MvPageModel;

// The room element codec: items and pages as the flat JSON objects of SVG-like attributes that
// room members exchange and room snapshots store, and those objects back as property maps from
// which the registry makes the same items again (or which the caller writes into an existing
// item or page).
//
// Every function is pure (it reads only its arguments, the attribute value tables and, for a
// built-in page background, the picture quality setting) and may run on any thread; applying a
// property map to models is the caller's business, on the thread the models live on.
//
// Objects come from any member of a room, so the decoders take them as hostile. A number that
// is not finite reads as its default; an object that breaks one of the limits below, names a
// medium outside the data folder or a figure that is not a plain name, is refused: the decoder
// gives an empty map and logs one "[SKIP]" line with a shortened id and the reason, never the
// content. Callers drop empty maps.
class MvElementJson
{
public:
    MvElementJson() = delete;

    // Coordinates, sizes, stroke widths and radii beyond this many page units refuse the
    // object: far beyond any board, far below the values that break geometry.
    static constexpr qreal MaxCoordinate = 1e7;
    // A text item's text, in UTF-16 code units, and the lines it may arrive in.
    static constexpr qsizetype MaxTextLength = 1 << 20;
    static constexpr qsizetype MaxTextLines = 100000;
    // Ids, links, cloud storage paths and the texts of slides.
    static constexpr qsizetype MaxNameLength = 8 << 10;
    // Font pixel sizes are clamped to this range (a size below 1 keeps the font's default).
    static constexpr int MinFontPixelSize = 1;
    static constexpr int MaxFontPixelSize = 2000;
    // A built-in 3D figure's name: lower-case letters, digits and "-", at most this long.
    static constexpr qsizetype MaxFigureNameLength = 32;
};

// The path under which a local file is stored in the room's cloud storage; empty when the file
// has no cloud copy. Called synchronously on the encoding thread.
using CloudPathResolver = std::function<QString(const QUrl &)>;

// The element attribute object of one item; empty for kinds that do not travel (video, audio,
// table, 3D model) and for an item whose object is not of its type's class. Without resolver,
// images get no "cloudStoragePath".
QJsonObject elementToJson(const MvItemModel *item, const CloudPathResolver &resolver = {});
// The page attribute object of one page. Without resolver, "bg_image" is always of type "none".
QJsonObject pageToJson(const MvPageModel *page, const CloudPathResolver &resolver = {});

// The item property map of an element attribute object: at least "type" (0 for kinds without
// a decoder). Empty when the object is refused.
QVariantMap applyElementJson(const QJsonObject &element);
// The page property map of a page attribute object. Empty when the object is refused.
QVariantMap applyPageJson(const QJsonObject &page);
